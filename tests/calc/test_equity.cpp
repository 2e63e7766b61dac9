/*
 * Checks the equity calculation against figures worked out independently. FiveCardScore and
 * SevenCardScore score hands from the rules without the library's evaluator, PlainHeadsUp counts
 * every river and opponent holding from the turn or river, and ExpectCounts requires CalcEquity's
 * exact results to match those counts. The preflop table is checked by its showdown counts, by a
 * combination-weighted mean of one half and, in optimised builds, by recounting two entries. Monte
 * Carlo figures must fall within four standard errors of exact ones, including a three-way river
 * counted through the library's hand keys, and bad input must be refused.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "equity.h"
#include "hand_tables.h"
#include "test_helpers.h"

using namespace quorvel;

namespace {

// Test text to card numbers 1..52, in the order written.
std::vector<int> Numbers(const std::string& text) {
    std::vector<int> out;
    for (const ParsedCard& c : quorvel::testing::Cards(text))
        out.push_back(CardNumber(c.suit, c.rank));
    return out;
}

// The rules of poker the plain way: five cards scored as a category and the
// ranks that break ties, in one comparable number; seven cards by their best five.
std::int64_t FiveCardScore(const std::array<int, 5>& cards) {
    // Counts are indexed by high rank, the ace at 14; the hand is a flush only if every card
    // shares the first card's suit.
    int count[15] = {};
    bool flush = true;
    for (int c : cards) {
        const int r = RankOfCardNumber(c);
        ++count[r == 1 ? 14 : r];
        flush = flush && SuitOfCardNumber(c) == SuitOfCardNumber(cards[0]);
    }
    // Ranks by (count, rank), best first: the order ties are broken in.
    std::vector<std::pair<int, int>> groups;
    for (int r = 14; r >= 2; --r)
        if (count[r]) groups.push_back({count[r], r});
    // Groups are built from the ace down, so the stable sort by count keeps equal counts in
    // falling rank: K K 7 7 4 gives (2, K), (2, 7), (1, 4).
    std::stable_sort(groups.begin(), groups.end(),
                     [](auto a, auto b) { return a.first > b.first; });
    int straightTop = 0;
    // Only five distinct ranks can make a straight: a span of four means they run in order, and
    // A-5-4-3-2 is the wheel with a top of 5.
    if (groups.size() == 5) {
        if (groups[0].second - groups[4].second == 4) straightTop = groups[0].second;
        if (groups[0].second == 14 && groups[1].second == 5) straightTop = 5; // the wheel
    }
    int category;
    if (straightTop && flush)
        category = 8;
    else if (groups[0].first == 4)
        category = 7;
    else if (groups[0].first == 3 && groups[1].first == 2)
        category = 6;
    else if (flush)
        category = 5;
    else if (straightTop)
        category = 4;
    else if (groups[0].first == 3)
        category = 3;
    else if (groups[0].first == 2 && groups[1].first == 2)
        category = 2;
    else if (groups[0].first == 2)
        category = 1;
    else
        category = 0;
    std::int64_t score = category;
    // Straights score category * 1,000,000 + top, the wheel 4,000,005; other hands put the
    // category then each group's rank in base-15 places, and the lowest flush, 7-5-4-3-2, already
    // scores 4,169,072 while any three of a kind stays under 4 * 15^5 = 3,037,500, so straights
    // land between them.
    if (straightTop) return score * 1'000'000 + straightTop;
    for (const auto& g : groups) score = score * 15 + g.second;
    // Hands with fewer groups, such as a full house's two, are padded to five places so every
    // non-straight score has its category in the same place.
    for (std::size_t i = groups.size(); i < 5; ++i) score *= 15;
    return score;
}

// Keeps the best of the 21 ways to leave out two of the seven cards.
std::int64_t SevenCardScore(const std::array<int, 7>& cards) {
    std::int64_t best = -1;
    for (int skipA = 0; skipA < 7; ++skipA)
        for (int skipB = skipA + 1; skipB < 7; ++skipB) {
            std::array<int, 5> five;
            int k = 0;
            for (int i = 0; i < 7; ++i)
                if (i != skipA && i != skipB) five[k++] = cards[i];
            best = std::max(best, FiveCardScore(five));
        }
    return best;
}

// The cards neither in the hole nor on the board.
std::vector<int> RestOfDeck(const std::vector<int>& hole, const std::vector<int>& board) {
    std::vector<int> rest;
    for (int c = 1; c <= kDeckSize; ++c)
        if (std::find(hole.begin(), hole.end(), c) == hole.end() &&
            std::find(board.begin(), board.end(), c) == board.end())
            rest.push_back(c);
    return rest;
}

// Heads-up from the turn or the river, every deal, scored the plain way.
HeadsUpCounts PlainHeadsUp(const std::vector<int>& hole, const std::vector<int>& board) {
    const std::vector<int> rest = RestOfDeck(hole, board);
    HeadsUpCounts counts;
    auto showdowns = [&](const std::vector<int>& full) {
        const std::int64_t mine =
            SevenCardScore({hole[0], hole[1], full[0], full[1], full[2], full[3], full[4]});
        for (std::size_t a = 0; a < rest.size(); ++a)
            for (std::size_t b = a + 1; b < rest.size(); ++b) {
                if (std::find(full.begin(), full.end(), rest[a]) != full.end() ||
                    std::find(full.begin(), full.end(), rest[b]) != full.end())
                    continue;
                const std::int64_t theirs =
                    SevenCardScore({rest[a], rest[b], full[0], full[1], full[2], full[3], full[4]});
                // A win needs a strictly higher score; equal scores count as splits, so wins +
                // splits never exceeds showdowns.
                counts.wins += mine > theirs;
                counts.splits += mine == theirs;
                ++counts.showdowns;
            }
    };
    // On the river the 45 cards left give 990 holdings; from the turn each of the 46 rivers is
    // dealt in turn, holdings that use it are skipped, and 46 * 990 = 45,540 showdowns result.
    if (board.size() == 5) {
        showdowns(board);
    } else {
        for (int river : rest) {
            std::vector<int> full = board;
            full.push_back(river);
            showdowns(full);
        }
    }
    return counts;
}

// Exact figures must be these counts over the showdowns, a split worth half, with no standard
// error.
void ExpectCounts(const Equity& e, const HeadsUpCounts& c) {
    const auto n = static_cast<double>(c.showdowns);
    EXPECT_TRUE(e.exact);
    EXPECT_EQ(e.deals, c.showdowns);
    EXPECT_DOUBLE_EQ(e.win, static_cast<double>(c.wins) / n);
    EXPECT_DOUBLE_EQ(e.split, static_cast<double>(c.splits) / n);
    EXPECT_DOUBLE_EQ(e.equity,
                     (static_cast<double>(c.wins) + 0.5 * static_cast<double>(c.splits)) / n);
    EXPECT_EQ(e.standardError, 0);
}

TEST(Equity, HeadsUpOnTheRiverAndTurnCountsEveryDealAsThePlainRulesDo) {
    const struct {
        const char* hole;
        const char* board;
    } cases[] = {
        {"Ah Kd", "7c 8s 9h 2c Js"}, // high card against everything
        {"5h 5d", "5c 5s Kh Kd 2c"}, // four of a kind, the kicker on the board
        {"2c 3d", "As Ks Qs Js Ts"}, // the board plays: splits
        {"Ac 2c", "3c 4c 9d Kh Qs"}, // draws to the wheel and the flush
        {"Kh Qh", "Jh Th 2c 2d"},    // the turn: straight flush draw against a paired board
        {"7s 2d", "Ac Kc Qd Jd"},    // the turn: nearly dead
    };
    for (const auto& c : cases) {
        const std::vector<int> hole = Numbers(c.hole), board = Numbers(c.board);
        const auto e = CalcEquity(hole, board, 1);
        ASSERT_TRUE(e) << c.hole << " / " << c.board;
        SCOPED_TRACE(std::string(c.hole) + " / " + c.board);
        ExpectCounts(*e, PlainHeadsUp(hole, board));
        EXPECT_EQ(e->opponents, 1);
    }
}

TEST(Equity, FlopHeadsUpCountsEveryTurnRiverAndHolding) {
    const auto e = CalcEquity(Numbers("Ah Kd"), Numbers("7c 8s 9h"), 1);
    ASSERT_TRUE(e);
    EXPECT_TRUE(e->exact);
    EXPECT_EQ(e->deals, 1'070'190); // 1081 turn and river pairs, 990 holdings each
    // The flop's equity is the mean of the turn's over the 47 turn cards.
    double sum = 0;
    // All 52 numbers are tried; the five cards already held make CalcEquity refuse a repeated
    // card, so only the 47 real turn cards add to the sum.
    for (int turn = 1; turn <= kDeckSize; ++turn) {
        const std::vector<int> board = {Numbers("7c")[0], Numbers("8s")[0], Numbers("9h")[0], turn};
        if (const auto t = CalcEquity(Numbers("Ah Kd"), board, 1)) sum += t->equity;
    }
    EXPECT_NEAR(e->equity, sum / 47, 1e-12);
}

TEST(Equity, PreflopTableHoldsTheExactCounts) {
    // Pocket aces against one random hand: 85.20%, as every equity table has it.
    const HeadsUpCounts& aces =
        kPreflopHeadsUp[StartingHandIndex(Numbers("Ah")[0], Numbers("As")[0])];
    EXPECT_EQ(aces.showdowns, 2'097'572'400); // 1225 holdings, 1,712,304 boards each
    const auto e = CalcEquity(Numbers("As Ah"), {}, 1);
    ASSERT_TRUE(e);
    EXPECT_TRUE(e->exact);
    EXPECT_NEAR(e->equity, 0.8520, 0.00005);
    // Over all 1326 starting hands every showdown is won by one side or split:
    // the equities weighted by their combinations average exactly one half.
    std::int64_t won = 0, all = 0;
    // Row and column decide the kind: the diagonal holds the 13 pairs with 6 combinations each,
    // row greater than column the suited hands with 4, and the rest the offsuit ones with 12; 13 *
    // 6 + 78 * 4 + 78 * 12 = 1326.
    for (int index = 0; index < 169; ++index) {
        const int row = index / 13, col = index % 13;
        const std::int64_t combos = row == col ? 6 : row > col ? 4 : 12;
        const HeadsUpCounts& c = kPreflopHeadsUp[index];
        ASSERT_EQ(c.showdowns, 2'097'572'400) << index;
        won += combos * (2 * c.wins + c.splits);
        all += combos * 2 * c.showdowns;
    }
    // won / all is the weighted mean equity, so a mean of one half means 2 * won == all, kept in
    // integers to hold exactly.
    EXPECT_EQ(2 * won, all);
}

TEST(Equity, PreflopTableEntriesRecomputeExactly) {
#if !defined(__OPTIMIZE__)
    GTEST_SKIP() << "2 billion showdowns an entry: left to the optimised builds";
#endif
    for (const char* hand : {"7c 2d", "Jh Th"}) {
        const std::vector<int> h = Numbers(hand);
        const HeadsUpCounts fresh = CountPreflopHeadsUp(h[0], h[1]);
        const HeadsUpCounts& kept = kPreflopHeadsUp[StartingHandIndex(h[0], h[1])];
        EXPECT_EQ(fresh.wins, kept.wins) << hand;
        EXPECT_EQ(fresh.splits, kept.splits) << hand;
        EXPECT_EQ(fresh.showdowns, kept.showdowns) << hand;
    }
}

TEST(Equity, StartingHandIndexGivesEachOfThe169ItsCombinations) {
    std::array<int, 169> combos{};
    // Every one of the 1326 two-card pairs must land in range and give the same index in either
    // order, and the tallies must match the kinds by index.
    for (int a = 1; a <= kDeckSize; ++a)
        for (int b = a + 1; b <= kDeckSize; ++b) {
            const int index = StartingHandIndex(a, b);
            ASSERT_GE(index, 0);
            ASSERT_LT(index, 169);
            EXPECT_EQ(index, StartingHandIndex(b, a));
            ++combos[index];
        }
    for (int index = 0; index < 169; ++index) {
        const int row = index / 13, col = index % 13;
        EXPECT_EQ(combos[index], row == col ? 6 : row > col ? 4 : 12) << index;
    }
    // Ace-king suited falls at row 12, column 11, and offsuit at the mirror place, row 11, column
    // 12.
    EXPECT_EQ(StartingHandIndex(Numbers("Ah")[0], Numbers("Kh")[0]), 13 * 12 + 11);
    EXPECT_EQ(StartingHandIndex(Numbers("Ah")[0], Numbers("Kd")[0]), 13 * 11 + 12);
}

// Two opponents on the river, every pair of holdings counted.
Equity ExactTwoOpponentsOnTheRiver(const std::vector<int>& hole, const std::vector<int>& board) {
    const std::vector<int> rest = RestOfDeck(hole, board);
    // A holding's strength on this board: the board's card keys plus its two cards' keys, read
    // through StrengthOf.
    auto strength = [&](int a, int b) {
        detail::HandKey h = detail::kEmptyHandKey;
        for (int c : board) h = detail::AddKeys(h, detail::CardKey(c));
        return detail::StrengthOf(
            detail::AddKeys(detail::AddKeys(h, detail::CardKey(a)), detail::CardKey(b)));
    };
    const std::uint32_t mine = strength(hole[0], hole[1]);
    std::vector<std::array<int, 2>> holdings;
    for (std::size_t a = 0; a < rest.size(); ++a)
        for (std::size_t b = a + 1; b < rest.size(); ++b) holdings.push_back({rest[a], rest[b]});
    double shares = 0, wins = 0, splits = 0, deals = 0;
    // Each ordered pair of disjoint holdings is one deal, so every unordered pair counts twice,
    // which leaves the ratios unchanged.
    for (const auto& x : holdings)
        for (const auto& y : holdings) {
            if (x[0] == y[0] || x[0] == y[1] || x[1] == y[0] || x[1] == y[1]) continue;
            const std::uint32_t best = std::max(strength(x[0], x[1]), strength(y[0], y[1]));
            const int tied = (strength(x[0], x[1]) == best) + (strength(y[0], y[1]) == best);
            deals += 1;
            if (mine > best) wins += 1, shares += 1;
            // A tie with the best takes 1 / (tied + 1) of the pot: one opponent level with it
            // gives a half, both give a third.
            if (mine == best) splits += 1, shares += 1.0 / (tied + 1);
        }
    Equity e;
    e.equity = shares / deals;
    e.win = wins / deals;
    e.split = splits / deals;
    return e;
}

TEST(Equity, MonteCarloLandsWithinFourStandardErrorsOfTheExactFigures) {
    const struct {
        const char* hole;
        const char* board;
    } cases[] = {{"As Ah", ""}, {"7c 2d", ""}, {"Ah Kd", "7c 8s 9h"}, {"Kh Qh", "Jh Th 2c 2d"}};
    for (const auto& c : cases) {
        const std::vector<int> hole = Numbers(c.hole), board = Numbers(c.board);
        const auto exact = CalcEquity(hole, board, 1);
        // kMonteCarloDeals deals from seed 2026; the standard error must stay under 0.0015 and the
        // estimate within four of them of the exact figure.
        const auto mc = MonteCarloEquity(hole, board, 1, kMonteCarloDeals, 2026);
        ASSERT_TRUE(exact && mc);
        EXPECT_FALSE(mc->exact);
        EXPECT_GT(mc->standardError, 0);
        EXPECT_LT(mc->standardError, 0.0015);
        EXPECT_NEAR(mc->equity, exact->equity, 4 * mc->standardError) << c.hole << " / " << c.board;
    }
    // Three-way pots on the river: the split shares of a many-way pot.
    const std::vector<int> hole = Numbers("Ah 5d"), board = Numbers("As Ks 9c 5h 2h");
    const Equity exact = ExactTwoOpponentsOnTheRiver(hole, board);
    // With two opponents CalcEquity must give a sampled figure of kMonteCarloDeals deals, even on
    // the river.
    const auto mc = CalcEquity(hole, board, 2);
    ASSERT_TRUE(mc);
    EXPECT_FALSE(mc->exact);
    EXPECT_EQ(mc->opponents, 2);
    EXPECT_EQ(mc->deals, kMonteCarloDeals);
    EXPECT_NEAR(mc->equity, exact.equity, 4 * mc->standardError);
    // Win and split rates are held to a fixed 0.005 rather than to the standard error.
    EXPECT_NEAR(mc->win, exact.win, 0.005);
    EXPECT_NEAR(mc->split, exact.split, 0.005);
}

TEST(Equity, MoreOpponentsLowerTheEquityAndTheSameCardsGiveTheSameFigure) {
    const std::vector<int> hole = Numbers("Qs Qd"), board = Numbers("8c 4h 2s");
    double last = 1;
    // Each added opponent must lower the equity; win <= equity <= win + split holds because a
    // split pays at most the whole pot.
    for (int opponents = 1; opponents <= kMaxOpponents; ++opponents) {
        const auto e = CalcEquity(hole, board, opponents);
        ASSERT_TRUE(e);
        EXPECT_LT(e->equity, last) << opponents;
        EXPECT_LE(e->win, e->equity);
        EXPECT_GE(e->win + e->split, e->equity);
        last = e->equity;
    }
    // The same cards in another order, with five opponents, must give the very same equity and
    // standard error.
    const auto a = CalcEquity(Numbers("Qs Qd"), Numbers("8c 4h 2s"), 5);
    const auto b = CalcEquity(Numbers("Qd Qs"), Numbers("2s 8c 4h"), 5);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->equity, b->equity) << "a figure must not change between passes";
    EXPECT_EQ(a->standardError, b->standardError);
}

TEST(Equity, RejectsWhatIsNotAHand) {
    const std::vector<int> ok = Numbers("Ah Kd");
    // Refused: one hole card, a board of two or six cards, a card twice, numbers 0 and 53 outside
    // 1..52, no opponents or more than kMaxOpponents, and a Monte Carlo run of one deal.
    EXPECT_FALSE(CalcEquity(Numbers("Ah"), {}, 1));
    EXPECT_FALSE(CalcEquity(ok, Numbers("2c 3c"), 1));
    EXPECT_FALSE(CalcEquity(ok, Numbers("2c 3c 4c 5c 6c 7c"), 1));
    EXPECT_FALSE(CalcEquity(ok, Numbers("Ah 3c 4c"), 1)) << "a card given twice";
    EXPECT_FALSE(CalcEquity(std::vector<int>{0, 5}, {}, 1));
    EXPECT_FALSE(CalcEquity(std::vector<int>{1, 53}, {}, 1));
    EXPECT_FALSE(CalcEquity(ok, {}, 0));
    EXPECT_FALSE(CalcEquity(ok, {}, kMaxOpponents + 1));
    EXPECT_FALSE(MonteCarloEquity(ok, {}, 2, 1, 1));
}

} // namespace
