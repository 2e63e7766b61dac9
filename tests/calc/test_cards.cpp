/*
 * Checks the card helpers: numbering and its inverse, rank and suit text, the table card's
 * unchecked fields, ParseCard's accepted forms and error wording, and how CalcContext clears its
 * slots and seen cards.
 */
#include <gtest/gtest.h>

#include "cards.h"
#include "evaluator.h"

using namespace quorvel;

TEST(Cards, CardNumbersAndBack) {
    struct Case {
        int suit, rank, number;
    } cases[] = {{0, 1, 1},  {0, 13, 13}, {1, 1, 14}, {2, 12, 38},
                 {3, 1, 40}, {3, 13, 52}, {2, 1, 27}, {1, 13, 26}};
    // Numbers run suit by suit as 13 * suit + rank, so suit 2 rank 12 is 38 and the last card,
    // suit 3 king, is 52.
    for (const auto& c : cases) {
        EXPECT_EQ(CardNumber(c.suit, c.rank), c.number);
        EXPECT_EQ(SuitOfCardNumber(c.number), c.suit) << c.number;
        EXPECT_EQ(RankOfCardNumber(c.number), c.rank) << c.number;
    }
}

TEST(Cards, RankTextAndSuitLetterLeaveTextAloneOutOfRange) {
    const char* ranks[14] = {nullptr, "A", "2", "3", "4", "5", "6",
                             "7",     "8", "9", "T", "J", "Q", "K"};
    for (int r = 1; r <= 13; ++r) {
        std::string text = "?";
        RankText(r, text);
        EXPECT_EQ(text, ranks[r]);
    }
    // Out-of-range ranks must leave the text as it was, whether empty or already holding a word.
    for (int r : {0, 14, -1}) {
        std::string text;
        RankText(r, text);
        EXPECT_EQ(text, "") << r;
        text = "kept";
        RankText(r, text);
        EXPECT_EQ(text, "kept") << r;
    }
    const char* suits[4] = {"c", "d", "h", "s"};
    for (int s = 0; s < 4; ++s) {
        std::string text;
        SuitLetter(s, text);
        EXPECT_EQ(text, suits[s]);
        EXPECT_EQ(SuitFromIndex(s), s);
    }
    std::string text = "kept";
    SuitLetter(4, text);
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(CardText(10, 1), "Td");
}

TEST(Cards, UnwrittenTableCardIsNoCard) {
    TKarta card;
    EXPECT_EQ(card.Suit, 0);
    EXPECT_EQ(card.Rank, 0);
    card.SetRank(99); // stored unchecked
    card.SetSuit(7);
    EXPECT_EQ(card.Rank, 99);
    EXPECT_EQ(card.Suit, 7);
}

TEST(Cards, ParseCardAcceptsTextFormsAndExplainsErrors) {
    struct Good {
        const char* text;
        int rank, suit;
    } good[] = {{"Ah", 1, 2}, {"td", 10, 1}, {"10c", 10, 0}, {"KS", 13, 3}, {"2c", 2, 0}};
    for (const auto& g : good) {
        auto card = ParseCard(g.text);
        ASSERT_TRUE(card) << g.text;
        EXPECT_EQ(card->rank, g.rank) << g.text;
        EXPECT_EQ(card->suit, g.suit) << g.text;
    }
    struct Bad {
        const char* text;
        const char* reason;
    } bad[] = {{"1h", "rank"}, {"Xh", "rank"},  {"Ax", "suit"}, {"A", "suit"},
               {"", "empty"},  {"Ahh", "rank"}, {"11h", "rank"}};
    // Each reason is a word looked for anywhere in the explanation; "11h" is refused as a rank
    // although "10c" is accepted.
    for (const auto& b : bad) {
        std::string why;
        EXPECT_FALSE(ParseCard(b.text, &why)) << b.text;
        EXPECT_NE(why.find(b.reason), std::string::npos) << b.text << ": " << why;
    }
}

TEST(Cards, FreshFlopFillLeavesLastSlotsEmpty) {
    CalcContext calc;
    for (int k = 0; k < kSlotCount; ++k) calc.SlotRank[k] = 5, calc.SlotSuit[k] = 2;
    // After the clear only five slots get ranks, as a flop fills them; slots 5 and 6 must still
    // read zero.
    calc.ClearSlots();
    for (int k = 0; k <= 4; ++k) calc.SlotRank[k] = k + 2;
    EXPECT_EQ(calc.SlotRank[5], 0);
    EXPECT_EQ(calc.SlotRank[6], 0);
    EXPECT_EQ(calc.SlotSuit[6], 0);
    // Seen cards are indexed by card number, so the clear must reach index 52.
    calc.SeenCards[5] = calc.SeenCards[52] = 1;
    calc.ClearSeenCards();
    for (int n = 1; n <= 52; ++n) EXPECT_EQ(calc.SeenCards[n], 0);
}
