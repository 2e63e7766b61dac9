/*
 * Checks the 169-entry starting-hand list and MainCore's two strength reports: ShowPreflopRank for
 * two pocket cards and CalcHandValue for a flop, turn or river stage. Each case loads cards with
 * SetTableCards and calls one method. It then reads the texts MainCore leaves in View (lblInfo,
 * Label1, Memo1) and the lines sent to its LogSink. The Strength fixture runs FormCreate before
 * any such call and keeps every logged line, so logged.back() is the line from the latest call.
 * One case rebuilds the hand value by counting every opponent holding with the reference
 * evaluator.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>

#include "evaluator.h"
#include "main_core.h"
#include "reference_evaluator.h"
#include "test_helpers.h"

using namespace quorvel;
using quorvel::testing::SetTableCards;

namespace {

class Strength : public ::testing::Test {
  protected:
    void SetUp() override {
        core.FormCreate();
        // The lambda holds this, and logged lives as long as the fixture, so the sink stays valid
        // through each test.
        core.LogSink = [this](std::string_view l) { logged.emplace_back(l); };
    }
    MainCore core;
    std::vector<std::string> logged;
};

TEST(PreflopList, HoldsEveryStartingHandOnce) {
    // A set drops repeats, so a size of 169 means the list holds 169 distinct keys.
    std::set<std::string> keys(kPreflopRanking.begin(), kPreflopRanking.end());
    EXPECT_EQ(keys.size(), 169u);
    int pairs = 0, suited = 0, offsuit = 0;
    // A key is two rank letters and then 's' for suited or a blank: 13 pairs plus 13*12/2 = 78
    // suited and 78 offsuit make 169.
    for (const std::string key : kPreflopRanking) {
        ASSERT_EQ(key.size(), 3u) << key;
        if (key[0] == key[1]) {
            ++pairs;
            EXPECT_EQ(key[2], ' ') << key;
        } else if (key[2] == 's') {
            ++suited;
        } else {
            ++offsuit;
            EXPECT_EQ(key[2], ' ') << key;
        }
    }
    EXPECT_EQ(pairs, 13);
    EXPECT_EQ(suited, 78);
    EXPECT_EQ(offsuit, 78);
}

TEST_F(Strength, PreflopRankOfPocketCards) {
    struct Case {
        const char* cards;
        const char* key;
        int rank;
    } cases[] = {
        {"Ah Ac", "AA ", 1},   {"As Ks", "AKs", 4},   {"Kd Ah", "AK ", 11}, {"7c 2d", "72 ", 168},
        {"3h 2s", "32 ", 169}, {"9h Kh", "K9s", 22},  {"Kh 9h", "K9s", 22}, {"9c 9d", "99 ", 23},
        {"Tc Ac", "ATs", 9},   {"2c Ad", "A2 ", 110}, {"Jd Th", "JT ", 41},
    };
    // Card order does not change the key: "Kd Ah" and "Kh 9h" look up "AK " and "K9s", higher rank
    // first.
    for (const auto& c : cases) {
        SetTableCards(core, c.cards);
        core.ShowPreflopRank();
        EXPECT_EQ(core.View.lblInfo, "Hand " + std::to_string(c.rank) + " of 169") << c.cards;
        EXPECT_EQ(logged.back(), std::string("val str:") + c.key) << c.cards;
    }
}

TEST_F(Strength, SameCardTwiceIsNotInTheList) {
    SetTableCards(core, "Kc 9c");
    core.ShowPreflopRank();
    // Two equal cards share a suit, so the key becomes "KKs", which the list lacks. The label
    // keeps the text from the Kc 9c lookup, and Memo1 notes the miss.
    SetTableCards(core, "Kh Kh");
    core.ShowPreflopRank();
    EXPECT_EQ(core.View.lblInfo, "Hand 22 of 169") << "the label keeps its text";
    EXPECT_EQ(core.View.Memo1.back(), "can not find KKs");
}

TEST_F(Strength, HandValueTextsAndMemoLines) {
    SetTableCards(core, "Ah Kd 7c 8s 9h");
    core.CalcHandValue(3);
    ASSERT_EQ(core.View.Memo1.size(), 4u);
    EXPECT_EQ(core.View.Memo1[0], "racunamo za 3 karte: Ah Kd 7c 8s 9h ");
    EXPECT_EQ(core.View.Memo1[1], "preveri roko High Card");
    EXPECT_EQ(core.View.Memo1[2], "We have High Card, subval:14");
    EXPECT_EQ(core.View.Memo1[3], core.View.lblInfo);
    EXPECT_EQ(core.View.Label1, "9:14:13");
    EXPECT_EQ(core.View.lblInfo.rfind("Approx. Hand Value: ", 0), 0u);
    EXPECT_EQ(core.View.lblInfo.back(), '%');
}

TEST_F(Strength, HandValueAtTheExtremes) {
    // A royal flush on the board: every holding ties.
    SetTableCards(core, "2c 3d Ah Kh Qh Jh Th");
    // Both pocket cards miss a board royal flush, so every opponent holding ties and the value is
    // half of 100.
    core.CalcHandValue(5);
    EXPECT_EQ(core.View.lblInfo, "Approx. Hand Value: 50%");
    // The royal flush in hand beats everything.
    SetTableCards(core, "Ah Kh Qh Jh Th 2c 3d");
    core.CalcHandValue(5);
    EXPECT_EQ(core.View.lblInfo, "Approx. Hand Value: 100%");
    EXPECT_EQ(core.View.Label1, "1:14:0");
}

TEST_F(Strength, HandValueMatchesPlainEnumeration) {
    std::mt19937 rng(99);
    for (int round = 0; round < 15; ++round) {
        // Stage 3, 4 or 5 uses n = 5, 6 or 7 cards, leaving C(52-n, 2) opponent pairs: 1081, 1035
        // or 990.
        const int stage = 3 + round % 3, n = stage + 2;
        std::vector<int> deck(52);
        for (int i = 0; i < 52; ++i) deck[i] = i + 1;
        std::shuffle(deck.begin(), deck.end(), rng);
        std::int32_t r[7] = {}, s[7] = {};
        for (int k = 0; k < n; ++k) {
            r[k] = RankOfCardNumber(deck[k]), s[k] = SuitOfCardNumber(deck[k]);
            // TableCards starts at index 1, so deck card k goes to slot k + 1; slots 0 and 1 of r
            // and s hold the pocket cards.
            core.TableCards[k + 1].SetRank(r[k]);
            core.TableCards[k + 1].SetSuit(static_cast<Suit>(s[k]));
        }
        const auto mine = quorvel::testing::ReferenceEvaluate(r, s);
        long long wins = 0, ties = 0, tried = 0;
        for (int i = n; i < 52; ++i)
            for (int j = i + 1; j < 52; ++j) {
                r[0] = RankOfCardNumber(deck[i]), s[0] = SuitOfCardNumber(deck[i]);
                r[1] = RankOfCardNumber(deck[j]), s[1] = SuitOfCardNumber(deck[j]);
                // A lower category number ranks higher, so an opponent with a larger category or a
                // smaller first tie value loses.
                const auto theirs = quorvel::testing::ReferenceEvaluate(r, s);
                // Only the category and the first tie value are compared.
                if (theirs[0] > mine[0] || (theirs[0] == mine[0] && theirs[1] < mine[1]))
                    ++wins;
                else if (theirs[0] == mine[0] && theirs[1] == mine[1])
                    ++ties;
                ++tried;
            }
        ASSERT_EQ(tried, n == 5 ? 1081 : n == 6 ? 1035 : 990);
        const double exact = (ties * 0.5 + wins) * 100.0 / tried;
        // llround sends halves away from zero: 62.5 becomes 63, which the next step lowers to 62,
        // while 63.5 becomes 64 and stays.
        const long long rounded = std::llround(exact);
        // Exact halves go to the even neighbour.
        const long long expected =
            (std::abs(exact - std::floor(exact) - 0.5) < 1e-12 && (rounded % 2)) ? rounded - 1
                                                                                 : rounded;
        core.CalcHandValue(stage);
        EXPECT_EQ(core.View.lblInfo, "Approx. Hand Value: " + std::to_string(expected) + "%")
            << "round " << round;
    }
}

TEST_F(Strength, MissingCardKeepsLabelButStillNotesIt) {
    SetTableCards(core, "Ah Kd");
    core.ShowPreflopRank();
    // Resetting slot 5 to an empty TKarta and giving only four cards leaves the flop one card
    // short for CalcHandValue(3).
    core.TableCards[5] = TKarta{};
    SetTableCards(core, "Ah Kd 7c 8s");
    // A marker text shows whether CalcHandValue writes Label1 when a card is missing.
    core.View.Label1 = "Label1";
    core.CalcHandValue(3);
    EXPECT_EQ(core.View.lblInfo, "Hand 11 of 169");
    EXPECT_EQ(core.View.Label1, "Label1");
    ASSERT_EQ(core.View.Memo1.size(), 2u);
    EXPECT_EQ(core.View.Memo1.back(), "Hand 11 of 169");
}

} // namespace
