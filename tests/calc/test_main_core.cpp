/*
 * Drives MainCore the way the window does and checks the texts it leaves in its View. The Core
 * fixture creates the form and captures trace lines. Each Pass feeds ApplyReading a TableReading
 * built from card text, so a test's passes stand for successive ticks of the cards timer, with
 * Stage carrying the hand from one tick to the next. Later tests check the order of view refreshes
 * against trace lines, that two cores running on two threads give the same output as each run
 * alone, and the JSON form of the view.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "main_core.h"
#include "test_helpers.h"
#include <functional>
#include <span>

using namespace quorvel;
using quorvel::testing::SetTableCards;

namespace {

class Core : public ::testing::Test {
  protected:
    void SetUp() override {
        // FormCreate writes the start-up texts that StartUpState checks; every other test starts
        // from them.
        core.FormCreate();
        // Keeping trace lines lets tests search for messages such as the one logged when a hand is
        // first seen at the river.
        core.LogSink = [this](std::string_view l) { logged.emplace_back(l); };
    }
    // Starts at column 1 and row 1, so the headings in row 0 and the labels in column 0 are
    // ignored; true means no odds figures are on screen.
    bool BodyEmpty() const {
        for (int col = 1; col < kGridCols; ++col)
            for (int row = 1; row < kGridRows; ++row)
                if (!core.View.Cells(col, row).empty()) return false;
        return true;
    }
    // One pass of the cards timer in which the recogniser read the given cards.
    void Pass(const std::string& cards) {
        // The tests treat the first two cards as the pockets and the rest as the board, in order;
        // for example, pockets[1] is the second card and board[2] is the fifth.
        core.ApplyReading(ReadingOfCards(quorvel::testing::Cards(cards)));
    }
    MainCore core;
    std::vector<std::string> logged;
};

TEST_F(Core, StartUpState) {
    EXPECT_EQ(core.View.Caption, "Quorvel for PartyPoker and EmpirePoker");
    EXPECT_EQ(core.View.lblHand, "");
    EXPECT_EQ(core.View.lblInfo, "Not connected to any poker table");
    EXPECT_EQ(core.View.labPosition, "");
    EXPECT_EQ(core.View.Label1, "Label1");
    EXPECT_EQ(core.View.btnChanceSelector, "Turn");
    EXPECT_EQ(core.View.memPreflop.size(), 169u);
    const char* headings[] = {"",         "No Pair", "1 Pair",     "2 Pairs",     "3 of a Kind",
                              "Straight", "Flush",   "Full House", "4 of a Kind", "Str. Flush"};
    // Column 0 of the heading row is empty and the categories run from No Pair up to Str. Flush;
    // the Odds fixture's Col maps category 9 to column 1 and category 1 to column 9.
    for (int col = 0; col < kGridCols; ++col) EXPECT_EQ(core.View.Cells(col, 0), headings[col]);
    EXPECT_EQ(core.View.Cells(0, 1), "Outs #");
    EXPECT_EQ(core.View.Cells(0, 2), "Chance %");
    EXPECT_EQ(core.View.Cells(0, 3), "Odds 1:");
    EXPECT_TRUE(BodyEmpty());
    EXPECT_EQ(core.Stage, 0);
    // RiverSelected starts true, which is why the selector button offers "Turn".
    EXPECT_TRUE(core.RiverSelected);
    EXPECT_FALSE(core.Connected);
    EXPECT_FALSE(core.TickBusy);
    // Table cards are numbered 1 to 7, two pockets then five board cards, because SetTableCards
    // writes text card k to index k + 1.
    for (int k = 1; k <= 7; ++k) EXPECT_EQ(core.TableCards[k].Rank, 0);
}

TEST_F(Core, CardListText) {
    SetTableCards(core, "Ah Kd 7c 7s 2h Td 9c");
    // Each card is followed by a space. A count of zero or less gives an empty string, and a count
    // past 7 gives "Error!".
    EXPECT_EQ(core.CardListText(2), "Ah Kd ");
    EXPECT_EQ(core.CardListText(5), "Ah Kd 7c 7s 2h ");
    EXPECT_EQ(core.CardListText(7), "Ah Kd 7c 7s 2h Td 9c ");
    EXPECT_EQ(core.CardListText(0), "");
    EXPECT_EQ(core.CardListText(-3), "");
    EXPECT_EQ(core.CardListText(8), "Error!");
}

TEST_F(Core, HandNameFollowsStage) {
    SetTableCards(core, "Ah Kd Ac 7s 2h 7d 7c");
    struct Case {
        int stage;
        const char* name;
    } cases[] = {{0, ""}, {2, ""}, {3, "1 Pair"}, {4, "2 Pairs"}, {5, "Full House"}, {1, ""}};
    for (const auto& c : cases) {
        core.Stage = c.stage;
        core.UpdateHandName();
        EXPECT_EQ(core.View.lblHand, c.name) << c.stage;
    }
    // Button3Click evaluates the flop whatever the stage (the last case left it at 1) and appends
    // the name to Memo1.
    core.Button3Click();
    EXPECT_EQ(core.View.Memo1.back(), "1 Pair") << "the debug button always evaluates the flop";
}

TEST_F(Core, HandFollowedStreetByStreet) {
    core.Connected = true;
    core.Stage = 0;
    // While connected, stage 0 followed by a pass that was also at stage 0 shows the waiting text.
    core.FinishPass(0);
    EXPECT_EQ(core.View.lblInfo, "Waiting for new hand");

    // AK offsuit ranks 11th of the 169 starting hands. The caption lists the known cards after
    // three spaces, and the grid body stays empty before the flop.
    Pass("Ah Kd");
    EXPECT_EQ(core.Stage, 2);
    EXPECT_EQ(core.View.lblInfo, "Hand 11 of 169");
    EXPECT_EQ(core.View.Caption, "   Ah Kd ");
    EXPECT_EQ(core.View.lblHand, "");
    EXPECT_TRUE(BodyEmpty());

    // RiverSelected is still true from start-up, so the flop shows the two-card river table under
    // the "for River:" heading.
    Pass("Ah Kd Tc Js 9h");
    EXPECT_EQ(core.Stage, 3);
    EXPECT_EQ(core.View.lblHand, "High Card");
    EXPECT_EQ(core.View.Cells(0, 0), "for River:");
    EXPECT_EQ(core.View.lblInfo.rfind("Approx. Hand Value: ", 0), 0u);
    EXPECT_EQ(core.View.Caption, "   Ah Kd Tc Js 9h ");

    // The Qc completes the straight from ace down to ten.
    Pass("Ah Kd Tc Js 9h Qc");
    EXPECT_EQ(core.Stage, 4);
    EXPECT_EQ(core.View.lblHand, "Straight");
    EXPECT_EQ(core.View.Cells(0, 0), "for River:");

    // Clearing RiverSelected changes no table here; the next pass shows the heading still reads
    // "for River:".
    core.btnChanceSelectorClick(); // only matters at the flop
    Pass("Ah Kd Tc Js 9h Qc Ad");
    EXPECT_EQ(core.Stage, 5);
    EXPECT_EQ(core.View.Cells(0, 0), "for River:") << "the river keeps the heading";
    // Column 5 is Straight. At the river only the made hand is shown, with 100 as its chance.
    EXPECT_EQ(core.View.Cells(5, 2), "100");
    EXPECT_EQ(core.View.Caption, "   Ah Kd Tc Js 9h Qc Ad ");

    // The hand ends: no face-up cards at any seat.
    const int previous = core.Stage;
    // The test sets Stage to 0 itself and passes the earlier stage, so FinishPass can tell that a
    // hand ended and reset the caption, the hand name and the grid.
    core.Stage = 0;
    core.FinishPass(previous);
    EXPECT_EQ(core.View.lblInfo, "Waiting for new hand");
    EXPECT_EQ(core.View.Caption, "Quorvel for PartyPoker and EmpirePoker");
    EXPECT_EQ(core.View.lblHand, "");
    EXPECT_TRUE(BodyEmpty());
}

TEST_F(Core, HandFirstSeenAtRiverIsNotPickedUp) {
    core.Connected = true;
    // A hand first seen with all seven cards is not followed: Stage stays 0 and the message below
    // is logged.
    Pass("Ah Kd 7c 8s 9h Tc Ad");
    EXPECT_EQ(core.Stage, 0);
    EXPECT_EQ(core.View.lblInfo, "Waiting for new hand");
    EXPECT_NE(std::find(logged.begin(), logged.end(), "river, pa nismo in"), logged.end());
    EXPECT_TRUE(BodyEmpty());
}

TEST_F(Core, HandFirstSeenAtFlopGoesStraightToFlop) {
    core.Connected = true;
    // Five cards on first sight go straight to stage 3, and the preflop rank string is logged in
    // that same pass.
    Pass("Ah Kd 7c 8s 9h");
    EXPECT_EQ(core.Stage, 3);
    EXPECT_EQ(core.View.lblInfo.rfind("Approx. Hand Value: ", 0), 0u);
    EXPECT_NE(std::find(logged.begin(), logged.end(), "val str:AK "), logged.end())
        << "the preflop rank runs first in that pass";
}

TEST_F(Core, NewHandRightAfterRiverKeepsOldValueForOnePass) {
    core.Connected = true;
    Pass("Ah Kd");
    Pass("Ah Kd 7c 8s 9h");
    const std::string value = core.View.lblInfo;
    // The stage drops from 3 to 2 and the caption follows at once, but lblInfo keeps the flop's
    // hand value for this pass; only the next pass shows the rank of 2c 2d.
    Pass("2c 2d");
    EXPECT_EQ(core.Stage, 2);
    EXPECT_EQ(core.View.lblInfo, value);
    EXPECT_EQ(core.View.Caption, "   2c 2d ");
    Pass("2c 2d");
    EXPECT_EQ(core.View.lblInfo, "Hand 70 of 169");
}

TEST_F(Core, NewPocketsAtSameStageRefreshOnlyTheRank) {
    core.Connected = true;
    Pass("Ah Kd");
    // Same stage: the caption keeps the old pockets, but the rank text is updated (72 offsuit is
    // 168th).
    Pass("7c 2d");
    EXPECT_EQ(core.View.Caption, "   Ah Kd ") << "no refresh without a stage change";
    EXPECT_EQ(core.View.lblInfo, "Hand 168 of 169");
}

TEST_F(Core, BoardCountSetsStage) {
    core.Stage = 2;
    // Only board counts of 3, 4 and 5 set Stage, and they set it to the count; any other count
    // leaves Stage as it was.
    for (int count : {0, 1, 2, 6}) {
        core.SetStageFromBoardCount(count);
        EXPECT_EQ(core.Stage, 2) << count;
    }
    for (int count : {3, 4, 5}) {
        core.SetStageFromBoardCount(count);
        EXPECT_EQ(core.Stage, count);
    }
}

TEST_F(Core, MemoKeepsOnlyRecentLines) {
    std::vector<std::string> seen;
    core.MemoSink = [&](std::string_view l) { seen.emplace_back(l); };
    // With ten more lines than the limit, the ten oldest are dropped, so the first line kept is
    // "10". MemoSink still receives all of them.
    for (std::size_t i = 0; i < kMemoLineLimit + 10; ++i) core.AddMemo(std::to_string(i));
    EXPECT_EQ(core.View.Memo1.size(), kMemoLineLimit);
    EXPECT_EQ(core.View.Memo1.front(), "10");
    EXPECT_EQ(core.View.Memo1.back(), std::to_string(kMemoLineLimit + 9));
    EXPECT_EQ(seen.size(), kMemoLineLimit + 10) << "the trace sees every line";
}

// One pass over what the reader saw, case by case: what the stage becomes,
// which table cards are written and whether the display is refreshed.
TEST_F(Core, ReadingAppliedToTheStateOfTheWindow) {
    // The before passes run while connected; only the final reading uses the case's connected
    // flag. A null info skips the lblInfo check.
    struct Case {
        const char* name;
        bool connected;
        std::vector<const char*> before; // the passes before, one reading each
        std::function<TableReading()> reading;
        int stage;
        const char* caption;
        const char* info;
    };
    auto cards = [](const char* text) { return ReadingOfCards(quorvel::testing::Cards(text)); };
    const Case cases[] = {
        {"the window is gone",
         true,
         {"Ah Kd", "Ah Kd 7c 8s 9h"},
         [&] {
             // A lost window ends following: Stage returns to 0 and the not-connected text is
             // shown, even with cards in the reading.
             TableReading r = cards("Ah Kd 7c 8s 9h");
             r.lost = true;
             return r;
         },
         0,
         "Quorvel for PartyPoker and EmpirePoker",
         "Not connected to any poker table"},
        {"no seat with face-up cards",
         true,
         {"Ah Kd", "Ah Kd 7c 8s 9h"},
         [&] {
             TableReading r = cards("Ah Kd");
             // A pocketSeat of -1 means no seat showed face-up cards, which ends the hand just as
             // an empty pass does.
             r.pocketSeat = -1;
             return r;
         },
         0,
         "Quorvel for PartyPoker and EmpirePoker",
         "Waiting for new hand"},
        {"cards seen while not connected",
         false,
         {},
         [&] { return cards("Ah Kd"); },
         0,
         "Quorvel for PartyPoker and EmpirePoker",
         "Not connected to any poker table"},
        {"one pocket card recognised",
         true,
         {"Ah Kd"},
         [&] {
             TableReading r = cards("2c 2d");
             // With the second pocket unread, the stage, the caption and the preflop rank all stay
             // as they were after Ah Kd.
             r.pockets[1].reset();
             return r;
         },
         2,
         "   Ah Kd ",
         "Hand 11 of 169"},
        {"a torn reading keeps the stage",
         true,
         {"Ah Kd", "Ah Kd 7c 8s 9h Tc", "Ah Kd 7c 8s 9h Tc Js"},
         [&] {
             TableReading r = cards("Ah Kd");
             // A torn reading leaves everything from the river pass: stage 5 and the seven-card
             // caption.
             r.torn = true;
             return r;
         },
         5,
         "   Ah Kd 7c 8s 9h Tc Js ",
         nullptr},
        // A board card not read before one that was: no stage is built on the
        // card the last hand left there (it would read "   Ah Kd 7c 8s 4c ").
        {"a board with a gap keeps the stage",
         true,
         {"Qs Js", "Qs Js 2h 3d 4c", "Ah Kd"},
         [&] {
             TableReading r = cards("Ah Kd 7c 8s 2h 9h");
             r.board[2].reset();
             return r;
         },
         2,
         "   Ah Kd ",
         "Hand 11 of 169"},
        {"a board read up to its last card keeps the count's rule",
         true,
         {"Ah Kd"},
         [&] {
             // Reading board[3] and board[4] as unread leaves three read flop cards in a row, so
             // the count rule gives stage 3 and the caption ends at 2h.
             TableReading r = cards("Ah Kd 7c 8s 2h 9h 3c");
             r.board[3].reset();
             r.board[4].reset();
             return r;
         },
         3,
         "   Ah Kd 7c 8s 2h ",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh core, which needs FormCreate again for its start-up texts.
        core = MainCore();
        core.FormCreate();
        core.Connected = true;
        for (const char* pass : c.before) Pass(pass);
        core.Connected = c.connected;
        core.ApplyReading(c.reading());
        EXPECT_EQ(core.Stage, c.stage);
        EXPECT_EQ(core.View.Caption, c.caption);
        if (c.info) {
            EXPECT_EQ(core.View.lblInfo, c.info);
        }
    }
    // The one pocket card that was read is written, the other keeps its card.
    core = MainCore();
    core.FormCreate();
    core.Connected = true;
    Pass("Ah Kd");
    TableReading half = ReadingOfCards(quorvel::testing::Cards("2c 2d"));
    half.pockets[1].reset();
    // Only the pocket that was read is written: table card 1 becomes 2c, and card 2 keeps the Kd
    // from the earlier pass.
    core.ApplyReading(half);
    EXPECT_EQ(core.CardListText(2), "2c Kd ");
}

// The screen follows each step: the texts are shown before every trace line
// and once more when the operation called from outside ends, never between
// the steps of one calculation that write no trace line.
TEST_F(Core, TextsAreShownBeforeEachTraceLineAndAtTheEnd) {
    core.Connected = true;
    Pass("Ah Kd");
    std::vector<std::string> events;
    // All three sinks append to one list, so the list records the order in which refreshes and
    // lines happened.
    core.ViewSink = [&] { events.push_back("view"); };
    core.LogSink = [&](std::string_view l) { events.push_back("log: " + std::string(l)); };
    core.MemoSink = [&](std::string_view l) { events.push_back("memo: " + std::string(l)); };
    Pass("Ah Kd 7c 8s 9h");
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), "view");
    for (std::size_t i = 0; i < events.size(); ++i)
        if (events[i].rfind("log: ", 0) == 0) {
            ASSERT_GT(i, 0u);
            // Every trace line must come straight after a view refresh.
            EXPECT_EQ(events[i - 1], "view") << events[i];
        }
    const auto views = std::count(events.begin(), events.end(), "view");
    const auto logs = std::count_if(events.begin(), events.end(),
                                    [](const std::string& e) { return e.rfind("log: ", 0) == 0; });
    // One refresh comes before each trace line and one more at the end. Memo lines add no refresh.
    EXPECT_EQ(views, logs + 1) << "the memo lines of the odds and the hand value show nothing";
}

// Each core calculates in its own context: two of them working at once, on
// two threads, get exactly what each gets alone.
TEST(CalcContexts, TwoCoresCalculateSideBySide) {
    const char* hands[2][3] = {{"Ah Kd 7c 8s 9h", "Qs Qh 2c 7d Jc", "5h 6h 7h 8c Kd"},
                               {"2c 3c 4c Td Jh", "Ac As Ad 9s 9c", "Tc Jc Qd Ks 3h"}};
    // Each round loads one of three five-card hands, builds the river table, evaluates at the
    // flop, and records the view JSON plus Label1, cycling the hands over 60 rounds.
    auto run = [&](int which, std::vector<std::string>& out) {
        MainCore core;
        core.FormCreate();
        for (int round = 0; round < 60; ++round) {
            SetTableCards(core, hands[which][round % 3]);
            core.btnRiverClick();
            core.CalcHandValue(kStageFlop);
            out.push_back(ViewJson(core.View) + core.View.Label1);
        }
    };
    std::vector<std::string> alone[2], together[2];
    run(0, alone[0]);
    run(1, alone[1]);
    // std::thread copies its arguments, so std::ref is needed for the thread to fill together[0]
    // itself.
    std::thread first(run, 0, std::ref(together[0]));
    std::thread second(run, 1, std::ref(together[1]));
    first.join();
    second.join();
    // The results match only if neither core's calculation touches state the other reads.
    EXPECT_EQ(together[0], alone[0]);
    EXPECT_EQ(together[1], alone[1]);

    // And one context's evaluation leaves another's state alone.
    CalcContext a, b;
    quorvel::testing::FillSlots(a, "Ah Ad 7c 7s 2h");
    quorvel::testing::FillSlots(b, "Kc Qc Jc Tc 9c");
    a.EvaluateHand(a.SlotRank, a.SlotSuit);
    const std::uint64_t gridA = a.HandGrid;
    b.EvaluateHand(b.SlotRank, b.SlotSuit);
    EXPECT_EQ(a.HandGrid, gridA);
    // A HandValue starts with the category (7 for two pairs, 1 for a straight flush), then ranks
    // with the ace as 14. The kicker 2 of hand a does not appear in it.
    EXPECT_EQ(a.LastHandValue.Values(), (HandValue{7, 14, 7, 0, 0, 0}));
    EXPECT_EQ(b.LastHandValue.Values(), (HandValue{1, 13, 0, 0, 0, 0}));
    // Evaluating b left a's slots alone: slot 4 still holds the rank of 2h.
    EXPECT_EQ(a.SlotRank[4], 2);
}

TEST(ViewJson, GridRowsAndEscaping) {
    MainCore core;
    core.FormCreate();
    core.View.lblHand = "say \"hi\"\\";
    const std::string json = ViewJson(core.View);
    // Quotes and backslashes in a text are escaped with a backslash, and the grid is written as an
    // array of rows of strings.
    EXPECT_EQ(
        json.rfind(
            "{\"hand\": \"say \\\"hi\\\"\\\\\", \"info\": \"Not connected to any poker table\", "
            "\"caption\": \"Quorvel for PartyPoker and EmpirePoker\", \"position\": \"\", "
            "\"grid\": [[\"\", \"No Pair\", ",
            0),
        0u)
        << json;
    // Row 1 is "Outs #" followed by nine empty cells, since nothing has been calculated yet.
    EXPECT_NE(json.find("[\"Outs #\", \"\", \"\", \"\", \"\", \"\", \"\", \"\", \"\", \"\"]"),
              std::string::npos);
}

} // namespace
