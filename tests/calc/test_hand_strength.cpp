#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

#include "evaluator.h"
#include "hand_tables.h"
#include "test_helpers.h"

using namespace quorvel;

namespace {

detail::HandKey KeyOf(const std::string& text) {
    detail::HandKey h = detail::kEmptyHandKey;
    for (const ParsedCard& c : quorvel::testing::Cards(text))
        h = detail::AddKeys(h, detail::CardKey(CardNumber(c.suit, c.rank)));
    return h;
}

TEST(HandStrength, FiveCardHandsFallIntoTheStandardClassesInOrder) {
    CalcContext calc; // builds the tables
    std::array<std::set<std::uint32_t>, 10> byCategory;
    for (int a = 1; a <= 48; ++a)
        for (int b = a + 1; b <= 49; ++b)
            for (int c = b + 1; c <= 50; ++c)
                for (int d = c + 1; d <= 51; ++d)
                    for (int e = d + 1; e <= 52; ++e) {
                        detail::HandKey h = detail::kEmptyHandKey;
                        for (int n : {a, b, c, d, e}) h = detail::AddKeys(h, detail::CardKey(n));
                        byCategory[detail::PackedValueOf(h) >> 20].insert(detail::StrengthOf(h));
                    }
    // Straight flush, four of a kind, full house, flush, straight, three of a
    // kind, two pairs, one pair, high card: the 7462 classes of five-card hands.
    const std::array<std::size_t, 10> expected = {0, 10, 156, 156, 1277, 10, 858, 858, 2860, 1277};
    for (int cat = 1; cat <= 9; ++cat) {
        EXPECT_EQ(byCategory[cat].size(), expected[cat]) << "category " << cat;
        if (cat > 1 && !byCategory[cat].empty() && !byCategory[cat - 1].empty()) {
            EXPECT_LT(*byCategory[cat].rbegin(), *byCategory[cat - 1].begin())
                << "every hand of category " << cat << " loses to every hand of " << cat - 1;
        }
    }
}

TEST(HandStrength, SevenCardHandsReachTheKnownNumberOfClasses) {
    CalcContext calc;
    std::vector<bool> seen(1 << 16);
    for (int a = 1; a <= 46; ++a)
        for (int b = a + 1; b <= 47; ++b)
            for (int c = b + 1; c <= 48; ++c)
                for (int d = c + 1; d <= 49; ++d) {
                    detail::HandKey h4 = detail::kEmptyHandKey;
                    for (int n : {a, b, c, d}) h4 = detail::AddKeys(h4, detail::CardKey(n));
                    for (int e = d + 1; e <= 50; ++e) {
                        const detail::HandKey h5 = detail::AddKeys(h4, detail::CardKey(e));
                        for (int f = e + 1; f <= 51; ++f) {
                            const detail::HandKey h6 = detail::AddKeys(h5, detail::CardKey(f));
                            for (int g = f + 1; g <= 52; ++g)
                                seen[detail::StrengthOf(detail::AddKeys(h6, detail::CardKey(g)))] =
                                    true;
                        }
                    }
                }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 4824);
}

struct Showdown {
    const char* a;
    const char* b;
    int winner; // 1 a, 2 b, 0 split
};

// Showdowns the hand value's six numbers do not settle, and a few they do.
const Showdown kShowdowns[] = {
    // Two pairs play their fifth card.
    {"Ac Ad Kh Ks 7c 3d 2h", "As Ah Kc Kd 6c 3s 2d", 1},
    // Three pairs: the best two and the best card left, which may be the third pair.
    {"Kc Kd 7h 7s 6c 6d 2h", "Kh Ks 7c 7d 5c 5d 4h", 1},
    {"Kc Kd 7h 7s 4c 4d Qh", "Kh Ks 7c 7d 5c 5d Jh", 1},
    {"Kc Kd 7h 7s 4c 4d 5h", "Kh Ks 7c 7d 5c 5d 3h", 0},
    // One pair: three kickers, the fourth does not play.
    {"9c 9d Ah Ks 8c 5d 2h", "9h 9s Ac Kd 7d 4s 3c", 1},
    {"9c 9d Ah Ks 7c 5d 3h", "9h 9s Ac Kd 7d 4s 2c", 0},
    // High card: five cards play.
    {"Ac Qd 9h 7s 5c 3d 2h", "As Qc 9d 7h 4c 3s 2d", 1},
    // The wheel is the lowest straight; the six-high beats it.
    {"Ac 2d 3h 4s 5c 9d Kh", "2c 3d 4h 5s 6c 9s Jh", 2},
    // Four of a kind: the best other card plays, even from a pair.
    {"9c 9d 9h 9s Kc Kd 2h", "9c 9d 9h 9s Qc Qd Jh", 1},
    // A full house from two threes takes the higher three.
    {"Ac Ad Ah Ks Kc Kd 2h", "Ac Ad Ah Qs Qc Qd Kh", 1},
    // Flushes compare all five cards of the suit.
    {"Ah Kh 9h 7h 4h 2c 3d", "Ah Kh 9h 7h 3h 2c 3d", 1},
    // Board plays: a split.
    {"2c 3d As Ks Qs Js Ts", "4c 5d As Ks Qs Js Ts", 0},
    // Categories.
    {"9h 8h 7h 6h 5h 2c 3d", "Ac Ad Ah As Kc 2d 3s", 1},
    {"2c 3d 4h 5s 6c 9d Kh", "Ac Ad Kh Ks 7c 3d 2h", 1},
};

TEST(HandStrength, ShowdownsFollowTheRulesOfPoker) {
    CalcContext calc;
    for (const Showdown& s : kShowdowns) {
        const std::uint32_t a = detail::StrengthOf(KeyOf(s.a)), b = detail::StrengthOf(KeyOf(s.b));
        const int winner = a > b ? 1 : a < b ? 2 : 0;
        EXPECT_EQ(winner, s.winner) << s.a << " against " << s.b;
    }
}

TEST(HandStrength, KeyOfGridMatchesTheCardsAdded) {
    CalcContext calc;
    const detail::HandKey h = KeyOf("Ac Kd 7h 7s 2c");
    const detail::HandKey g = detail::KeyOfGrid(h.grid);
    EXPECT_EQ(g.key, h.key);
    EXPECT_EQ(g.grid, h.grid);
    EXPECT_EQ(detail::KeyOfGrid(0).key, detail::kEmptyHandKey.key);
}

} // namespace
