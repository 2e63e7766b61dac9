/*
 * Tests CalcContext::EvaluateHand, which returns a category from 1, straight flush, to 9, high
 * card, and leaves the tie places in LastHandValue. Worked examples run one test each; further
 * tests check slot order, repeated and out-of-range cards, the hand grid left from the last call,
 * agreement with ReferenceEvaluate on random hands, the category names, and the category counts
 * over every five- and seven-card hand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "evaluator.h"
#include "reference_evaluator.h"
#include "test_helpers.h"

using namespace quorvel;
using quorvel::testing::FillSlots;

namespace {

// value holds the category in place 0 and the tie ranks in places 1 to 5, aces as 14, unused
// places 0.
struct Example {
    const char* cards;
    HandValue value;
};

// Every worked example of the evaluator's documentation, as category then places 1..5.
const Example kExamples[] = {
    {"5c 4d 3h 2s Ac Kd 9h", {5, 5, 0, 0, 0, 0}},
    {"Ac Kd Qh Js Tc 3d 2h", {5, 14, 0, 0, 0, 0}},
    {"Kd Qh Js Tc 9d 3d 2h", {5, 13, 0, 0, 0, 0}},
    {"9h 8h 7h 6h 5h Ah Kc", {1, 9, 0, 0, 0, 0}},
    {"As Ks Qs Js Ts 2c 3d", {1, 14, 0, 0, 0, 0}},
    {"Ad 2d 3d 4d 5d Kd Qc", {1, 5, 0, 0, 0, 0}},
    {"9c 9d 9h 9s Kc 2d 3h", {2, 9, 13, 0, 0, 0}},
    {"9c 9d 9h 9s Ac 2d 3h", {2, 9, 14, 0, 0, 0}},
    {"Ac Ad Ah As Kc 2d 3h", {2, 14, 13, 0, 0, 0}},
    {"9c 9d 9h 5s 5c 5d Kh", {3, 9, 5, 0, 0, 0}},
    {"5c 5d 5h As Ac Kd 2h", {3, 5, 14, 0, 0, 0}},
    {"Ac Ad Ah 5s 5c Kd Kh", {3, 14, 13, 0, 0, 0}},
    {"Ah Kh 9h 7h 4h 2h Qc", {4, 14, 13, 9, 7, 4}},
    {"Kh Jh 9h 7h 4h 2h 3h", {4, 13, 11, 9, 7, 4}},
    {"5c 5d 5h Ks 9c 2d 3h", {6, 5, 13, 9, 0, 0}},
    {"5c 5d 5h As 9c 2d 3h", {6, 5, 14, 9, 0, 0}},
    {"Ac Ad Ah Ks 9c 2d 3h", {6, 14, 13, 9, 0, 0}},
    {"Kc Kd 7h 7s 4c 4d 2h", {7, 13, 7, 4, 0, 0}},
    {"Ac Ad Kh Ks 7c 7d 2h", {7, 14, 13, 7, 0, 0}},
    {"Ac Ad 7h 7s 4c 9d 2h", {7, 14, 7, 0, 0, 0}},
    {"8c 8d Kh 5s 3c Jd 2h", {8, 8, 13, 11, 5, 0}},
    {"8c 8d Ah 5s 3c Jd 2h", {8, 8, 14, 11, 5, 0}},
    {"Ac Ad Kh 5s 3c Jd 2h", {8, 14, 13, 11, 5, 0}},
    {"Kc Jd 9h 7s 4c 3d 2h", {9, 13, 11, 9, 7, 4}},
    {"Ac Jd 9h 7s 4c 3d 2h", {9, 14, 11, 9, 7, 4}},
    {"8c 8d Kh 5s 3c", {8, 8, 13, 5, 3, 0}},
    {"Ac Jd 9h 7s 4c", {9, 14, 11, 9, 7, 4}},
    {"Ac Ad 9h 7s 4c", {8, 14, 9, 7, 4, 0}},
    {"5c 5d 5h As 9c", {6, 5, 14, 9, 0, 0}},
    {"9h 8h 7h 6h 5h", {1, 9, 0, 0, 0, 0}},
    {"Kc Kd 7h 7s 4c 2d", {7, 13, 7, 0, 0, 0}},
    {"Ac 2d 3h 4s 5c Kd", {5, 5, 0, 0, 0, 0}},
    // Edge cases: ace-high straight over a king-high one, an off-suit ace beside
    // a king-high straight flush, quads beside a full house, three of a kind with
    // two pairs, no cards at all.
    {"Ac Kd Qh Js Tc 9d", {5, 14, 0, 0, 0, 0}},
    {"Kh Qh Jh Th 9h Ac", {1, 13, 0, 0, 0, 0}},
    {"Kh Qh Jh Th 9h Ah", {1, 14, 0, 0, 0, 0}},
    {"9c 9d 9h 9s 5c 5d 5h", {2, 9, 5, 0, 0, 0}},
    {"9c 9d 9h 5s 5c 4d 4h", {3, 9, 5, 0, 0, 0}},
    {"", {9, 0, 0, 0, 0, 0}},
};

class WorkedExample : public ::testing::TestWithParam<Example> {};

TEST_P(WorkedExample, GivesCategoryAndTieValues) {
    CalcContext calc;
    const Example& e = GetParam();
    FillSlots(calc, e.cards);
    // The returned category must equal place 0 of the value stored by the same call.
    const HandCategory category = calc.EvaluateHand(calc.SlotRank, calc.SlotSuit);
    EXPECT_EQ(category, e.value[0]) << e.cards;
    EXPECT_EQ(calc.LastHandValue.Values(), e.value) << e.cards;
}

// Names like "Hand_5c4d3h2sAcKd9h".
INSTANTIATE_TEST_SUITE_P(Evaluator, WorkedExample, ::testing::ValuesIn(kExamples),
                         [](const ::testing::TestParamInfo<Example>& info) {
                             // Spaces are dropped so the name keeps only letters and digits; the
                             // empty hand becomes plain Hand_.
                             std::string name = "Hand_";
                             for (const char* c = info.param.cards; *c; ++c)
                                 if (*c != ' ') name += *c;
                             return name;
                         });

TEST(Evaluator, ResultDoesNotDependOnSlotOrder) {
    CalcContext calc;
    FillSlots(calc, "Ac Ad 7h 7s 4c 9d 2h");
    std::int32_t ranks[7], suits[7];
    std::copy(calc.SlotRank, calc.SlotRank + 7, ranks);
    std::copy(calc.SlotSuit, calc.SlotSuit + 7, suits);
    // All 5040 orders of the seven slots must give two pair, aces and sevens, with no kicker
    // place.
    int idx[7] = {0, 1, 2, 3, 4, 5, 6};
    const HandValue expected = {7, 14, 7, 0, 0, 0};
    do {
        std::int32_t r[7], s[7];
        for (int k = 0; k < 7; ++k) r[k] = ranks[idx[k]], s[k] = suits[idx[k]];
        calc.EvaluateHand(r, s);
        ASSERT_EQ(calc.LastHandValue.Values(), expected);
    } while (std::next_permutation(idx, idx + 7));
}

TEST(Evaluator, RepeatedAndOutOfRangeCardsCountOnce) {
    CalcContext calc;
    // Three copies of the ace of hearts are one card; rank 14, rank -1 and suit 4 are nothing.
    const std::int32_t ranks[7] = {1, 1, 1, 13, 14, -1, 12};
    const std::int32_t suits[7] = {2, 2, 2, 0, 0, 1, 4};
    // Only Ah and Kc survive, so the hand is a high card with two places filled.
    EXPECT_EQ(calc.EvaluateHand(ranks, suits), 9);
    EXPECT_EQ(calc.LastHandValue.Values(), (HandValue{9, 14, 13, 0, 0, 0}));
}

TEST(Evaluator, LeavesSlotsUntouchedAndGridDescribesLastHand) {
    CalcContext calc;
    FillSlots(calc, "Ah 2d");
    calc.EvaluateHand(calc.SlotRank, calc.SlotSuit);
    FillSlots(calc, "Kc Qs");
    calc.EvaluateHand(calc.SlotRank, calc.SlotSuit);
    // After the second call only the king of clubs and queen of spades are marked, suits indexed 0
    // clubs to 3 spades as in the card text.
    EXPECT_TRUE(calc.HandGridMarked(13, 0));
    EXPECT_TRUE(calc.HandGridMarked(12, 3));
    EXPECT_FALSE(calc.HandGridMarked(1, 2)) << "marks of the previous hand must be cleared";
    EXPECT_FALSE(calc.HandGridMarked(2, 1));
    int marked = 0;
    for (int r = 1; r <= 13; ++r)
        for (int s = 0; s < 4; ++s) marked += calc.HandGridMarked(r, s);
    EXPECT_EQ(marked, 2);
    // Evaluating must not change the slots: they still hold Kc and Qs.
    EXPECT_EQ(calc.SlotRank[0], 13);
    EXPECT_EQ(calc.SlotSuit[1], 3);
    calc.ClearHandGrid();
    EXPECT_FALSE(calc.HandGridMarked(13, 0));
}

TEST(Evaluator, AgreesWithPlainGridWalkOnRandomHands) {
    CalcContext calc;
    std::mt19937 rng(12345);
    for (int i = 0; i < 300000; ++i) {
        std::int32_t ranks[7], suits[7];
        // Between 0 and 7 cards; slots past them keep rank 0, which both evaluators pass over as
        // out of range.
        const int cards = static_cast<int>(rng() % 8);
        // Every third hand draws from the top ranks only, for plenty of straights,
        // flushes and repeats; now and then a code out of range.
        const bool crowded = i % 3 == 0;
        for (int k = 0; k < 7; ++k) {
            ranks[k] =
                k < cards ? static_cast<std::int32_t>(crowded ? 9 + rng() % 5 : 1 + rng() % 13) : 0;
            suits[k] = static_cast<std::int32_t>(rng() % 4);
            // About one slot in a hundred each gets rank 14, rank -1 or suit 4, codes both
            // evaluators must pass over.
            const unsigned junk = rng() % 100;
            if (junk == 0) ranks[k] = 14;
            if (junk == 1) ranks[k] = -1;
            if (junk == 2) suits[k] = 4;
        }
        const auto expected = quorvel::testing::ReferenceEvaluate(ranks, suits);
        const HandCategory got = calc.EvaluateHand(ranks, suits);
        ASSERT_EQ(got, expected[0]) << "hand " << i;
        ASSERT_EQ(calc.LastHandValue.Values(), expected) << "hand " << i;
        // Each place is also read through the value's index operator, not only as a whole.
        for (int p = 0; p < 6; ++p) ASSERT_EQ(calc.LastHandValue[p], expected[p]) << "hand " << i;
    }
}

TEST(HandCategoryName, NamesCategoriesAndLeavesOthersAlone) {
    const char* names[10] = {nullptr,    "Str. Flush",  "4 of a Kind", "Full House", "Flush",
                             "Straight", "3 of a Kind", "2 Pairs",     "1 Pair",     "High Card"};
    // Categories 1 to 9 get names; 0, 10 and -1 leave the text as it was.
    for (int c = 1; c <= 9; ++c) {
        std::string text = "x";
        HandCategoryName(c, text);
        EXPECT_EQ(text, names[c]);
    }
    for (int c : {0, 10, -1}) {
        std::string text = "kept";
        HandCategoryName(c, text);
        EXPECT_EQ(text, "kept");
    }
}

// Counts of each category over every hand of a given size.
template <int N> std::array<long long, 10> CountAllHands() {
    CalcContext calc;
    std::array<long long, 10> counts = {};
    std::int32_t ranks[7] = {}, suits[7] = {};
    int c[N];
    // c walks every N-card combination of 0..51 in increasing order, card c being rank c % 13 + 1
    // and suit c / 13; slots past N stay rank 0 and count for nothing.
    for (int i = 0; i < N; ++i) c[i] = i;
    while (true) {
        for (int i = 0; i < N; ++i) ranks[i] = c[i] % 13 + 1, suits[i] = c[i] / 13;
        ++counts[calc.EvaluateHand(ranks, suits)];
        // Finds the last position below its highest value, 52 - N + i, raises it and restarts the
        // rest just above it: for N = 5, {0, 1, 2, 3, 51} becomes {0, 1, 2, 4, 5}; when none is
        // left, every hand has been counted.
        int i = N - 1;
        while (i >= 0 && c[i] == 52 - N + i) --i;
        if (i < 0) break;
        ++c[i];
        for (int j = i + 1; j < N; ++j) c[j] = c[j - 1] + 1;
    }
    return counts;
}

TEST(EvaluatorExhaustive, FiveCardCategoryCounts) {
    // Indexed by category, 0 unused; the counts add up to the 2,598,960 five-card hands, each
    // counted once under its best category.
    const std::array<long long, 10> expected = {0,     40,    624,    3744,    5108,
                                                10200, 54912, 123552, 1098240, 1302540};
    EXPECT_EQ(CountAllHands<5>(), expected);
}

TEST(EvaluatorExhaustive, SevenCardCategoryCounts) {
    // These add up to the 133,784,560 seven-card hands, each counted under the category of its
    // best five cards.
    const std::array<long long, 10> expected = {0,       41584,   224848,   3473184,  4047644,
                                                6180020, 6461620, 31433400, 58627800, 23294460};
    EXPECT_EQ(CountAllHands<7>(), expected);
}

} // namespace
