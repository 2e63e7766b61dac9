// The hand-tracking loop against an in-memory table window: attaching,
// following a hand stage by stage, the lost table, errors shown once, the
// busy flag and the torn pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <unistd.h>

#include "deck.h"
#include "fake_desktop.h"
#include "fake_table.h"
#include "recording_front_end.h"
#include "table/card_library.h"
#include "tracker/hand_tracker.h"

namespace quorvel {
namespace {

using testing::FakeTable;

class Tracking : public ::testing::Test {
  protected:
    void SetUp() override {
        tracker_.FormCreate();
        tracker_.Reader.Pause = [](int) {};
    }
    void Attach() {
        tracker_.btnConnectClick();
        ASSERT_TRUE(tracker_.Core.Connected);
    }
    bool BodyEmpty() const {
        for (int col = 1; col < kGridCols; ++col)
            for (int row = 1; row < kGridRows; ++row)
                if (!tracker_.Core.View.Cells(col, row).empty()) return false;
        return true;
    }

    platform::FakeDesktop desktop_;
    FakeTable table_{desktop_};
    testing::RecordingFrontEnd frontEnd_;
    HandTracker tracker_{desktop_, frontEnd_};
};

TEST_F(Tracking, AttachStartsReadingAndArrangesWindowsButShowsNothingYet) {
    const auto before = tracker_.Core.View.lblInfo;
    Attach();
    EXPECT_TRUE(frontEnd_.cardsTimerOn);
    EXPECT_EQ(tracker_.Reader.CardLibrary.size(), 78u);
    const auto placed = desktop_.GetWindowPlacement(table_.id);
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->left, 4);
    EXPECT_EQ(placed->top, 0);
    EXPECT_EQ(placed->Width(), deck::EmptyTable().width) << "not resized";
    EXPECT_EQ(tracker_.Core.View.lblInfo, before) << "the first pass refreshes the display";
    tracker_.CardsTimerTimer();
    EXPECT_EQ(tracker_.Core.View.lblInfo, "Waiting for new hand");
}

TEST_F(Tracking, FollowsAHandStageByStage) {
    Attach();
    table_.Deal("Ah Kd");
    tracker_.CardsTimerTimer();
    EXPECT_EQ(tracker_.Core.Stage, 2);
    EXPECT_EQ(tracker_.Reader.PocketSeat, FakeTable::kPlayerSeat);
    EXPECT_EQ(tracker_.Core.View.lblInfo, "Hand 11 of 169");
    EXPECT_EQ(tracker_.Core.View.Caption, "   Ah Kd ");

    table_.Deal("Ah Kd", "Tc Js 9h");
    tracker_.CardsTimerTimer();
    EXPECT_EQ(tracker_.Core.Stage, 3);
    EXPECT_EQ(tracker_.Core.View.lblHand, "High Card");
    EXPECT_EQ(tracker_.Core.View.Cells(0, 0), "for River:");
    EXPECT_EQ(tracker_.Core.View.lblInfo.rfind("Approx. Hand Value: ", 0), 0u);

    table_.Deal("Ah Kd", "Tc Js 9h Qc");
    tracker_.CardsTimerTimer();
    EXPECT_EQ(tracker_.Core.Stage, 4);
    EXPECT_EQ(tracker_.Core.View.lblHand, "Straight");

    table_.Deal("Ah Kd", "Tc Js 9h Qc 2d");
    tracker_.CardsTimerTimer();
    EXPECT_EQ(tracker_.Core.Stage, 5);
    EXPECT_EQ(tracker_.Core.View.Caption, "   Ah Kd Tc Js 9h Qc 2d ");

    table_.Deal("");
    tracker_.CardsTimerTimer();
    EXPECT_EQ(tracker_.Core.Stage, 0);
    EXPECT_EQ(tracker_.Core.View.lblInfo, "Waiting for new hand");
    EXPECT_TRUE(BodyEmpty());
}

TEST_F(Tracking, HandFirstSeenAtTheRiverIsNotPickedUp) {
    Attach();
    table_.Deal("Ah Kd", "Tc Js 9h Qc 2d");
    tracker_.CardsTimerTimer();
    EXPECT_EQ(tracker_.Core.Stage, 0);
    EXPECT_EQ(tracker_.Core.View.lblInfo, "Waiting for new hand");
    EXPECT_TRUE(BodyEmpty());
}

TEST_F(Tracking, LostTableShowsNotConnectedAndStopsReading) {
    Attach();
    table_.Deal("Ah Kd", "Tc Js 9h");
    tracker_.CardsTimerTimer();
    desktop_.CloseWindow(table_.id);
    tracker_.CardsTimerTimer();
    EXPECT_FALSE(tracker_.Core.Connected);
    EXPECT_FALSE(frontEnd_.cardsTimerOn);
    EXPECT_EQ(tracker_.Core.Stage, 0);
    EXPECT_EQ(tracker_.Core.View.lblInfo, "Not connected to any poker table");
    EXPECT_EQ(tracker_.Core.View.lblHand, "");
    EXPECT_EQ(tracker_.Core.View.Caption, "Quorvel for PartyPoker and EmpirePoker");
    EXPECT_TRUE(BodyEmpty());
    EXPECT_EQ(tracker_.Core.View.Memo1.back(), "Disconnected.");
}

// The X server hands the id of a table window that has gone to the next new
// window, often the table restarted: another owner means the table was lost,
// and the next attempt attaches anew (pictures loaded, windows arranged).
TEST_F(Tracking, AWindowIdTakenOverByAnotherProcessIsANewTable) {
    Attach();
    table_.Deal("Ah Kd");
    tracker_.CardsTimerTimer();
    ASSERT_EQ(tracker_.Core.Stage, 2);
    const std::vector<std::string> attached = {"timer on", "move 4 461"};
    ASSERT_EQ(frontEnd_.calls, attached);

    platform::FakeWindow* w = desktop_.Window(table_.id);
    w->pid = 5151;
    w->placement = {300, 200, 300 + w->pixels.width, 200 + w->pixels.height};
    desktop_.AddProcess(5151, "quorvel-demo-table",
                        testing::FakeTableClientFolder() + "/quorvel-demo-table");
    tracker_.CardsTimerTimer();
    EXPECT_FALSE(tracker_.Core.Connected);
    EXPECT_EQ(tracker_.Core.Stage, 0);
    EXPECT_EQ(tracker_.Core.View.lblInfo, "Not connected to any poker table");
    EXPECT_EQ(tracker_.Core.View.Memo1.back(), "Disconnected.");

    tracker_.tmrConnectTimer();
    EXPECT_TRUE(tracker_.Core.Connected);
    EXPECT_EQ(tracker_.Reader.TableOwner, 5151u);
    EXPECT_EQ(frontEnd_.calls, (std::vector<std::string>{"timer on", "move 4 461", "timer off",
                                                         "timer on", "move 4 461"}));
    EXPECT_EQ(desktop_.GetWindowPlacement(table_.id)->left, 4) << "arranged again";
    tracker_.CardsTimerTimer();
    EXPECT_EQ(tracker_.Core.Stage, 2);
}

// A table closed just as it was attached, its client folder removed with it:
// the card pictures fail to load, but that is a table gone, not a broken
// client, and the program goes on looking.
TEST_F(Tracking, ATableGoneWhileItsPicturesLoadIsLostNotFatal) {
    namespace fs = std::filesystem;
    const fs::path client =
        fs::temp_directory_path() / ("quorvel-gone-" + std::to_string(::getpid()));
    fs::remove_all(client); // left by an earlier run whose process had this id
    fs::create_directories(client);
    fs::copy(testing::FakeTableClientFolder() + "/PartyPoker", client / "PartyPoker",
             fs::copy_options::recursive);
    desktop_.AddProcess(FakeTable::kPid, "quorvel-demo-table", client.generic_string() + "/poker");
    // The attach notes the client folder just before it loads the pictures.
    tracker_.Core.MemoSink = [&](std::string_view line) {
        if (line != client.generic_string() + "/") return;
        desktop_.CloseWindow(table_.id);
        fs::remove_all(client);
    };
    tracker_.btnConnectClick();
    EXPECT_TRUE(frontEnd_.libraryFailures.empty());
    EXPECT_FALSE(tracker_.Ended());
    EXPECT_FALSE(tracker_.Core.Connected);
    EXPECT_EQ(tracker_.Core.View.lblInfo, "Not connected to any poker table");
    const auto& memo = tracker_.Core.View.Memo1;
    ASSERT_GE(memo.size(), 2u);
    EXPECT_EQ(memo[memo.size() - 2].rfind("Table gone while its cards were loaded: ", 0), 0u)
        << memo[memo.size() - 2];
    EXPECT_EQ(memo.back(), "Disconnected.");

    // The next table is attached as usual.
    FakeTable next(desktop_);
    tracker_.Core.MemoSink = nullptr;
    tracker_.tmrConnectTimer();
    EXPECT_TRUE(tracker_.Core.Connected);
    EXPECT_EQ(tracker_.Reader.TableWindow, next.id);
}

TEST_F(Tracking, ErrorInAPassIsShownOnceAndTrackingGoesOn) {
    Attach();
    table_.Deal("Ah Kd");
    // A library picture of the wrong size makes every comparison fail.
    const auto library = tracker_.Reader.CardLibrary;
    tracker_.Reader.CardLibrary.front().picture = HalftonePicture(3, 3, kHalftoneWhite);
    tracker_.CardsTimerTimer();
    tracker_.CardsTimerTimer();
    ASSERT_EQ(frontEnd_.errors.size(), 1u) << "a lasting error shows one box, not one a second";
    EXPECT_EQ(frontEnd_.errors[0], "Bitmap sizes should be the same");
    EXPECT_FALSE(tracker_.Core.TickBusy);
    tracker_.Reader.CardLibrary = library;
    tracker_.CardsTimerTimer();
    EXPECT_EQ(tracker_.Core.Stage, 2) << "the next pass works again";
    EXPECT_EQ(tracker_.Core.View.lblInfo, "Hand 11 of 169");
}

TEST_F(Tracking, PassThatCatchesTheTableRepaintingIsDropped) {
    std::vector<std::string> log;
    tracker_.Core.LogSink = [&](std::string_view line) { log.emplace_back(line); };
    Attach();
    table_.Deal("Ah Kd");
    tracker_.CardsTimerTimer();
    table_.Deal("Ah Kd", "Tc Js 9h Qc 2d");
    tracker_.CardsTimerTimer();
    ASSERT_EQ(tracker_.Core.Stage, 5);
    const auto river = tracker_.Core.View;

    // The hand is cleared just after the pass read the pockets and the first
    // board card: old pockets with an empty board would read as a new hand.
    int pauses = 0;
    tracker_.Reader.Pause = [&](int) {
        if (++pauses == 1) table_.Deal("");
    };
    tracker_.CardsTimerTimer();
    EXPECT_EQ(tracker_.Core.Stage, 5);
    EXPECT_EQ(tracker_.Core.View.Caption, river.Caption) << "nothing is refreshed";
    EXPECT_EQ(tracker_.Core.View.sg, river.sg);
    EXPECT_NE(std::find(log.begin(), log.end(), "table changed while read, pass dropped"),
              log.end());

    tracker_.Reader.Pause = [](int) {};
    tracker_.CardsTimerTimer();
    EXPECT_EQ(tracker_.Core.Stage, 0);
    EXPECT_EQ(tracker_.Core.View.lblInfo, "Waiting for new hand");
}

TEST_F(Tracking, RiverHandCaughtHalfDrawnIsNotPickedUp) {
    Attach();
    tracker_.CardsTimerTimer();
    // The table finishes drawing a river hand just after the pass read its
    // board: the pass saw three board cards only, as on a flop.
    table_.Deal("Ah Kd", "Tc Js 9h");
    int pauses = 0;
    tracker_.Reader.Pause = [&](int) {
        if (++pauses == 5) table_.Deal("Ah Kd", "Tc Js 9h Qc 2d");
    };
    tracker_.CardsTimerTimer();
    EXPECT_EQ(tracker_.Core.Stage, 0);
    EXPECT_EQ(tracker_.Core.View.lblInfo, "Waiting for new hand");
    EXPECT_TRUE(BodyEmpty());
    tracker_.Reader.Pause = [](int) {};
    tracker_.CardsTimerTimer();
    EXPECT_EQ(tracker_.Core.Stage, 0) << "the settled table is a hand first seen at the river";
}

// Something laid over the third flop card while the turn is out: three board
// cards are read, but not the first three, so the pass builds no flop on the
// card the last hand left at that place.
TEST_F(Tracking, BoardReadWithAGapKeepsTheStage) {
    std::vector<std::string> log;
    tracker_.Core.LogSink = [&](std::string_view line) { log.emplace_back(line); };
    Attach();
    table_.Deal("Ah Kd");
    tracker_.CardsTimerTimer();
    ASSERT_EQ(tracker_.Core.Stage, 2);
    table_.Deal("Ah Kd", "Tc Js 9h Qc");
    platform::FakeWindow* w = desktop_.Window(table_.id);
    const ClientProfile& p = kPartyPokerProfile;
    for (int y = 0; y < p.StripHeight; ++y)
        for (int x = 0; x < p.StripWidth; ++x)
            w->pixels.At(p.BoardCardLeft[3] + x, p.BoardCardTop + y) = 0x303030;
    tracker_.CardsTimerTimer();
    EXPECT_EQ(tracker_.Core.Stage, 2);
    EXPECT_EQ(tracker_.Core.View.Caption, "   Ah Kd ") << "nothing is refreshed";
    EXPECT_NE(std::find(log.begin(), log.end(), "board read with a gap, pass dropped"), log.end());

    table_.Deal("Ah Kd", "Tc Js 9h Qc");
    tracker_.CardsTimerTimer();
    EXPECT_EQ(tracker_.Core.Stage, 4) << "the next pass reads again";
    EXPECT_EQ(tracker_.Core.View.Caption, "   Ah Kd Tc Js 9h Qc ");
}

TEST_F(Tracking, BusyTickDoesNothing) {
    Attach();
    table_.Deal("Ah Kd");
    tracker_.Core.TickBusy = true;
    tracker_.CardsTimerTimer();
    EXPECT_EQ(tracker_.Core.Stage, 0);
    EXPECT_TRUE(tracker_.Core.TickBusy);
    tracker_.Core.TickBusy = false;
}

TEST_F(Tracking, MissingCardBitmapsEndTheProgramWithTheMessage) {
    const std::string& client = testing::ClientFolderWithoutCards();
    desktop_.AddProcess(FakeTable::kPid, "quorvel-demo-table", client + "/poker");
    tracker_.btnConnectClick();
    const auto& failures = frontEnd_.libraryFailures;
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].rfind("Sorry, but an error occured. Please email following to "
                                "support@quorvel.example  [Error: ",
                                0),
              0u)
        << failures[0];
    EXPECT_NE(failures[0].find(ImageFolder(client + "/", kPartyPoker) + "Ac.bmp"),
              std::string::npos)
        << failures[0];
    EXPECT_EQ(failures[0].back(), ']');
    EXPECT_FALSE(frontEnd_.cardsTimerOn);
    EXPECT_TRUE(frontEnd_.errors.empty()) << "the failure is not a pass error";
    EXPECT_TRUE(tracker_.Ended());
}

// The About box, centred on a 1280 x 1024 screen, and the calculator, when a
// table is attached: the box moves off the table, below the calculator.
class BoxesOffTheTable : public Tracking {
  protected:
    void SetUp() override {
        Tracking::SetUp();
        platform::FakeWindow calculator;
        calculator.title = "Quorvel for PartyPoker and EmpirePoker";
        calculator.placement = {300, 454, 980, 570};
        calculator.pixels = platform::RgbImage(680, 116);
        frontEnd_.mainWindow = desktop_.AddWindow(std::move(calculator));
        frontEnd_.boxes = {{kBox, {437, 328, 842, 694}}};
    }
    static constexpr platform::WindowId kBox = 77;
};

TEST_F(BoxesOffTheTable, AnOpenBoxMovesOffTheTableItIsAttachedTo) {
    Attach();
    EXPECT_EQ(desktop_.GetWindowPlacement(frontEnd_.mainWindow),
              (platform::WindowRect{4, 461, 684, 577}));
    EXPECT_NE(std::find(frontEnd_.calls.begin(), frontEnd_.calls.end(), "box 77 4 578"),
              frontEnd_.calls.end());
    // The table is read as before.
    table_.Deal("Ah Kd");
    tracker_.CardsTimerTimer();
    EXPECT_EQ(tracker_.Core.Stage, 2);
}

TEST_F(BoxesOffTheTable, TheBoxGoesAgainWhereAMovedTableLeavesRoom) {
    Attach();
    frontEnd_.calls.clear();
    tracker_.CardsTimerTimer();
    EXPECT_TRUE(frontEnd_.calls.empty()) << "nothing moved, nothing to do";
    // The user drags the table over the box: the next tick moves the box above
    // the table, the only place clear of it.
    desktop_.SetWindowPlacement(table_.id, {300, 500, 1100, 960});
    tracker_.CardsTimerTimer();
    EXPECT_EQ(frontEnd_.calls, std::vector<std::string>{"box 77 300 133"});
    // Even while an error box holds a pass.
    tracker_.Core.TickBusy = true;
    desktop_.SetWindowPlacement(table_.id, {4, 0, 804, 460});
    tracker_.CardsTimerTimer();
    EXPECT_EQ(frontEnd_.calls.back(), "box 77 4 578");
    tracker_.Core.TickBusy = false;
}

TEST_F(BoxesOffTheTable, NoBoxMovesWithoutATable) {
    tracker_.KeepBoxesClear();
    tracker_.CardsTimerTimer();
    for (const auto& call : frontEnd_.calls) EXPECT_NE(call.rfind("box", 0), 0u) << call;
}

} // namespace
} // namespace quorvel
