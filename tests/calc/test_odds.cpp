/*
 * Checks the odds tables that MainCore writes into its grid. It covers one-decimal and half-even
 * formatting, the turn, river-from-turn and two-card tables, their agreement with a plain
 * enumeration by a reference evaluator, what the CalcContext slots hold afterwards, and how an
 * unread card or the chance selector affects the grid. Row 1 of the grid holds counts, row 2 the
 * chance in percent and row 3 the odds; a category with no count shows "-" in rows 2 and 3. The
 * Odds fixture pins the numeric locale to C so decimals print with a point.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <numeric>
#include <random>

#include "evaluator.h"
#include "format.h"
#include "main_core.h"
#include "reference_evaluator.h"
#include "test_helpers.h"

using namespace quorvel;
using quorvel::testing::SetTableCards;

namespace {

class Odds : public ::testing::Test {
  protected:
    void SetUp() override {
        // DecimalSeparatorFollowsLocale changes the locale, so each test resets it here first.
        std::setlocale(LC_NUMERIC, "C");
        core.FormCreate();
    }
    // Column of a category (1 straight flush .. 9 high card).
    static int Col(int category) { return 10 - category; }
    std::string Cell(int category, int row) const { return core.View.Cells(Col(category), row); }
    // The counts over all nine categories add up to the number of candidates: 47 for the turn, 46
    // for the river from the turn, and 1081 pairs of cards for the two-card table.
    int CountSum() const {
        int sum = 0;
        for (int c = 1; c <= 9; ++c) sum += std::stoi(Cell(c, 1));
        return sum;
    }
    MainCore core;
};

TEST(OddsFormat, OneDecimalHalvesAwayFromZeroOnExactValue) {
    std::setlocale(LC_NUMERIC, "C");
    struct Case {
        long long num, den;
        const char* text;
    } cases[] = {
        // Chance count*100/N and odds (N-count)/count for the figures players see most.
        {900, 47, "19.1"},  {38, 9, "4.2"},      {4700, 47, "100.0"},   {0, 47, "0.0"},
        {100, 47, "2.1"},   {46, 1, "46.0"},     {900, 46, "19.6"},     {37, 9, "4.1"},
        {2300, 46, "50.0"}, {23, 23, "1.0"},     {400, 47, "8.5"},      {43, 4, "10.8"},
        {2000, 47, "42.6"}, {27, 20, "1.4"},     {800, 46, "17.4"},     {38, 8, "4.8"},
        {4000, 46, "87.0"}, {6, 40, "0.2"},      {4000, 2162, "1.9"},   {2122, 40, "53.1"},
        {200, 2162, "0.1"}, {2160, 2, "1080.0"}, {75600, 2162, "35.0"}, {1406, 756, "1.9"},
        {-1, 48, "0.0"},    {-1, 20, "-0.1"},
    };
    // Chance is count*100/N and odds are (N-count)/count. For example, 900/47 = 19.148 gives 19.1
    // and 38/9 = 4.22 gives 4.2. A tie such as 27/20 = 1.35 rounds away from zero to 1.4, so -1/20
    // gives -0.1, while -1/48 = -0.02 shows as 0.0 with no sign.
    for (const auto& c : cases)
        EXPECT_EQ(FormatOneDecimal(c.num, c.den), c.text) << c.num << "/" << c.den;
}

TEST(OddsFormat, RoundHalfEven) {
    struct Case {
        long long num, den, value;
    } cases[] = {{5, 2, 2},    {7, 2, 4},     {1, 2, 0}, {3, 2, 2}, {10, 4, 2},
                 {101, 2, 50}, {100, 1, 100}, {2, 3, 1}, {1, 3, 0}};
    // Ties go to the even neighbour, so 5/2 gives 2, 7/2 gives 4 and 101/2 gives 50; other values
    // go to the nearest, so 2/3 gives 1.
    for (const auto& c : cases)
        EXPECT_EQ(RoundHalfEven(c.num, c.den), c.value) << c.num << "/" << c.den;
}

TEST(OddsFormat, DecimalSeparatorFollowsLocale) {
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "de_DE.UTF-8 locale not installed";
    EXPECT_EQ(FormatOneDecimal(27, 20), "1,4");
    MainCore core;
    core.FormCreate();
    SetTableCards(core, "Ah Kh 2h 7h 9c");
    core.btnTurnClick();
    // Column 6 is the flush (category 4), the same 9 of 47 as the C-locale test below.
    EXPECT_EQ(core.View.Cells(6, 2), "19,1");
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(FormatOneDecimal(27, 20), "1.4");
}

TEST_F(Odds, TurnTableCountsOneCardOfFortySeven) {
    // Four hearts on the flop: nine hearts make the flush.
    SetTableCards(core, "Ah Kh 2h 7h 9c");
    core.btnTurnClick();
    EXPECT_EQ(core.View.labPosition, "Turn Chances");
    EXPECT_EQ(CountSum(), 47);
    EXPECT_EQ(Cell(4, 0), "Flush");
    EXPECT_EQ(Cell(4, 1), "9");
    EXPECT_EQ(Cell(4, 2), "19.1");
    EXPECT_EQ(Cell(4, 3), "4.2");
    EXPECT_EQ(Cell(1, 1), "0");
    EXPECT_EQ(Cell(1, 2), "-");
    EXPECT_EQ(Cell(1, 3), "-");
    // The table rewrites the category headings, but column 0 keeps the labels set by FormCreate.
    EXPECT_EQ(core.View.Cells(1, 0), "High Card") << "start-up's No Pair is replaced";
    EXPECT_EQ(core.View.Cells(0, 1), "Outs #") << "column 0 belongs to the window";
}

TEST_F(Odds, RiverFromTurnCountsOneCardOfFortySix) {
    SetTableCards(core, "Ah Kh 2h 7h 9c 3d");
    core.CalcRiverFromTurn();
    EXPECT_EQ(core.View.labPosition, "River Chances");
    EXPECT_EQ(CountSum(), 46);
    EXPECT_EQ(Cell(4, 1), "9");
    EXPECT_EQ(Cell(4, 2), "19.6");
    EXPECT_EQ(Cell(4, 3), "4.1");
}

TEST_F(Odds, TwoCardTableCountsPairs) {
    // Only the jack and ten of hearts together make the royal flush.
    SetTableCards(core, "Ah Kh Qh 2c 3d");
    core.btnRiverClick();
    EXPECT_EQ(core.View.labPosition, "River Chances");
    EXPECT_EQ(CountSum(), 1081);
    EXPECT_EQ(Cell(1, 1), "1");
    EXPECT_EQ(Cell(1, 2), "0.1");
    EXPECT_EQ(Cell(1, 3), "1080.0");
    // One line per known card: suit, rank and card number.
    ASSERT_GE(core.View.Memo1.size(), 5u);
    // Each line shows suit, rank and card number. In these cases the number equals suit*13 + rank:
    // Ah gives 2*13+1 = 27, and 3d gives 13+3 = 16.
    EXPECT_EQ(core.View.Memo1[0], "b 2  k 1 >27");
    EXPECT_EQ(core.View.Memo1[1], "b 2  k 13 >39");
    EXPECT_EQ(core.View.Memo1[4], "b 1  k 3 >16");
}

TEST_F(Odds, CountsMatchPlainEnumeration) {
    // The fixed seed makes every run deal the same twelve decks.
    std::mt19937 rng(7);
    for (int round = 0; round < 12; ++round) {
        std::vector<int> deck(52);
        std::iota(deck.begin(), deck.end(), 1);
        std::shuffle(deck.begin(), deck.end(), rng);
        for (int k = 1; k <= 6; ++k) {
            core.TableCards[k].SetRank(RankOfCardNumber(deck[k - 1]));
            core.TableCards[k].SetSuit(static_cast<Suit>(SuitOfCardNumber(deck[k - 1])));
        }
        // Fills the first n of the seven slots from the deck and sets the rest to rank 0 and suit
        // 0, the form of an empty slot.
        auto known = [&](int n, std::int32_t r[7], std::int32_t s[7]) {
            for (int k = 0; k < 7; ++k)
                r[k] = k < n ? RankOfCardNumber(deck[k]) : 0,
                s[k] = k < n ? SuitOfCardNumber(deck[k]) : 0;
        };
        int expectTwo[10] = {}, expectTurn[10] = {};
        std::int32_t r[7], s[7];
        known(5, r, s);
        // Every pair of the 47 cards after the flop is counted under the category that the
        // reference evaluator gives first.
        for (int i = 5; i < 52; ++i)
            for (int j = i + 1; j < 52; ++j) {
                r[5] = RankOfCardNumber(deck[i]), s[5] = SuitOfCardNumber(deck[i]);
                r[6] = RankOfCardNumber(deck[j]), s[6] = SuitOfCardNumber(deck[j]);
                ++expectTwo[quorvel::testing::ReferenceEvaluate(r, s)[0]];
            }
        known(6, r, s);
        for (int i = 6; i < 52; ++i) {
            r[6] = RankOfCardNumber(deck[i]), s[6] = SuitOfCardNumber(deck[i]);
            ++expectTurn[quorvel::testing::ReferenceEvaluate(r, s)[0]];
        }
        // btnRiverClick uses table cards 1 to 5 and CalcRiverFromTurn uses 1 to 6, matching the
        // two enumerations above. ASSERT stops at the first mismatch.
        core.btnRiverClick();
        for (int c = 1; c <= 9; ++c) ASSERT_EQ(Cell(c, 1), std::to_string(expectTwo[c])) << c;
        core.CalcRiverFromTurn();
        for (int c = 1; c <= 9; ++c) ASSERT_EQ(Cell(c, 1), std::to_string(expectTurn[c])) << c;
    }
}

TEST_F(Odds, SlotsGridAndLastValueDescribeTheLastCandidate) {
    CalcContext& calc = core.Calc;
    SetTableCards(core, "Ah Kd 7c 8s 9h 2c Js");
    for (auto op :
         {&MainCore::btnTurnClick, &MainCore::btnRiverClick, &MainCore::CalcRiverFromTurn}) {
        (core.*op)();
        const std::uint64_t grid = calc.HandGrid;
        const HandValue value = calc.LastHandValue.Values();
        // Evaluating the slots as they were left gives the same grid and value.
        calc.EvaluateHand(calc.SlotRank, calc.SlotSuit);
        EXPECT_EQ(calc.HandGrid, grid);
        EXPECT_EQ(calc.LastHandValue.Values(), value);
        EXPECT_EQ(calc.SlotRank[0], 1) << "known cards stay in their slots";
        EXPECT_EQ(calc.SlotRank[4], 9);
    }
    // After the three operations, slot 6 holds the king of spades (rank 13, suit 3), the last
    // candidate tried.
    EXPECT_EQ(calc.SlotRank[6], 13) << "the turn table tried the king of spades last";
    EXPECT_EQ(calc.SlotSuit[6], 3);
    // At the flop, CalcHandValue puts opponent holdings into slots 0 and 1 and clears slots 5 and
    // 6, so only five cards are evaluated.
    core.CalcHandValue(3);
    EXPECT_EQ(calc.SlotRank[0], 12) << "the last opponent holding: queen and king of spades";
    EXPECT_EQ(calc.SlotRank[1], 13);
    EXPECT_EQ(calc.SlotRank[5], 0);
    EXPECT_EQ(calc.SlotRank[6], 0);
    const std::uint64_t grid = calc.HandGrid;
    calc.EvaluateHand(calc.SlotRank, calc.SlotSuit);
    EXPECT_EQ(calc.HandGrid, grid);
}

TEST_F(Odds, FlushMadeOnFlopLeavesNothingBelowIt) {
    // The flush is already made, so every runout is a flush or better and the five lower
    // categories (straight to high card) get no count.
    SetTableCards(core, "Ah Kh 2h 7h 9h");
    core.btnTurnClick();
    for (int c = 5; c <= 9; ++c) {
        EXPECT_EQ(Cell(c, 1), "0") << c;
        EXPECT_EQ(Cell(c, 2), "-") << c;
        EXPECT_EQ(Cell(c, 3), "-") << c;
    }
    EXPECT_EQ(CountSum(), 47);
}

TEST_F(Odds, RiverTableShowsTheMadeHandOnly) {
    // Aces and sevens is category 7, shown with 100 and "+++"; all other categories get 0 and "-",
    // and the count row shows "-" throughout.
    SetTableCards(core, "Ah Ad 7c 7s 2h 9d Kc");
    core.View.labPosition = "Turn Chances";
    std::vector<std::string> logged;
    core.LogSink = [&](std::string_view l) { logged.emplace_back(l); };
    core.UpdateRiverTable();
    for (int c = 1; c <= 9; ++c) {
        EXPECT_EQ(Cell(c, 1), "-");
        EXPECT_EQ(Cell(c, 2), c == 7 ? "100" : "0");
        EXPECT_EQ(Cell(c, 3), c == 7 ? "+++" : "-");
    }
    EXPECT_EQ(core.View.labPosition, "Turn Chances") << "the river leaves the position label alone";
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ(logged.back(), "river table  updated");
}

TEST_F(Odds, MissingCardLeavesGridAsItWas) {
    SetTableCards(core, "Ah Kh 2h 7h 9c 3d Js");
    core.btnRiverClick();
    const auto before = core.View.sg;
    // An unread card has suit 0 and rank 0. Every table operation then returns before touching the
    // grid, but the memo still lists the cards up to and including the unread one.
    core.TableCards[4] = TKarta{}; // second flop card unread: suit 0, rank 0
    core.View.Memo1.clear();
    core.btnRiverClick();
    EXPECT_EQ(core.View.sg, before);
    EXPECT_EQ(core.View.labPosition, "River Chances");
    ASSERT_EQ(core.View.Memo1.size(), 4u) << "lines up to the unread card";
    EXPECT_EQ(core.View.Memo1.back(), "b 0  k 0 >0");

    for (auto op :
         {&MainCore::btnTurnClick, &MainCore::CalcRiverFromTurn, &MainCore::UpdateRiverTable}) {
        (core.*op)();
        EXPECT_EQ(core.View.sg, before);
    }
}

TEST_F(Odds, SelectorSwitchesFlopBetweenTables) {
    SetTableCards(core, "Ah Kd 7c 8s 9h");
    core.Connected = true;
    core.Stage = kStageFlop;
    // With RiverSelected true from start-up, the flop shows the two-card river table.
    core.Calculate();
    core.ShowGameInfo();
    EXPECT_EQ(core.View.Cells(0, 0), "for River:");
    EXPECT_EQ(core.View.labPosition, "River Chances");

    // At the flop the selector rebuilds the grid as the 47-card turn table, then back to the
    // 1081-pair river table on the second click.
    core.btnChanceSelectorClick();
    EXPECT_FALSE(core.RiverSelected);
    EXPECT_EQ(core.View.btnChanceSelector, "River");
    EXPECT_EQ(core.View.Cells(0, 0), "for Turn:");
    EXPECT_EQ(core.View.labPosition, "Turn Chances");
    EXPECT_EQ(CountSum(), 47);

    core.btnChanceSelectorClick();
    EXPECT_TRUE(core.RiverSelected);
    EXPECT_EQ(core.View.btnChanceSelector, "Turn");
    EXPECT_EQ(core.View.Cells(0, 0), "for River:");
    EXPECT_EQ(CountSum(), 1081);
}

TEST_F(Odds, SelectorAwayFromFlopOnlyFlipsAndRefreshes) {
    SetTableCards(core, "Ah Kd 7c 8s 9h 2c");
    core.Stage = kStageTurn;
    core.Calculate();
    core.ShowGameInfo();
    const auto turnGrid = core.View.sg;
    // Away from the flop the selector only flips the flag and relabels the button; the turn grid
    // and the "for River:" heading stay.
    core.btnChanceSelectorClick();
    EXPECT_FALSE(core.RiverSelected);
    EXPECT_EQ(core.View.sg, turnGrid) << "the turn table is the same either way";
    EXPECT_EQ(core.View.Cells(0, 0), "for River:");

    core.Stage = kStagePockets;
    // At the pockets stage the same click empties the grid body.
    core.btnChanceSelectorClick();
    for (int col = 1; col < 10; ++col)
        for (int row = 1; row < 4; ++row) EXPECT_EQ(core.View.Cells(col, row), "");
}

} // namespace
