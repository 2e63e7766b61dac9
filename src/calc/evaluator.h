// Seven-card hand evaluator: category and tie values of the best five-card hand.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <string>

#include "cards.h"
#include "hand_tables.h"

namespace quorvel {

// 1 straight flush ... 9 high card; smaller is better.
using HandCategory = std::int32_t;
// Place 0 the category, places 1..5 the tie values (ace high = 14, unused = 0).
using HandValue = std::array<std::int32_t, 6>;

// A hand value kept packed, four bits a place; the places are read out when asked for.
class HandValueRecord {
  public:
    // Category in bits 20..23, tie value k (1..5) in bits 20 - 4k .. 23 - 4k.
    std::uint32_t packed = 9u << 20;

    // The category, 1..9.
    HandCategory category() const { return static_cast<HandCategory>(packed >> 20); }
    // Place 0 the category, places 1..5 the tie values; 0 for other places.
    std::int32_t operator[](int place) const {
        return place >= 0 && place <= 5 ? static_cast<std::int32_t>(packed >> (20 - 4 * place) & 15)
                                        : 0;
    }
    // All six places.
    HandValue Values() const;
};
// Assigns the category's display name; leaves text as it was outside 1..9.
void HandCategoryName(std::int32_t category, std::string& text);

namespace detail {

// Grid bit of a card by (suit << 4) | rank for suits 0..3 and ranks 0..15; 0 for
// ranks outside 1..13.
struct CardBits {
    std::uint64_t bit[64];
    constexpr CardBits() : bit() {
        for (int s = 0; s < 4; ++s)
            for (int r = 1; r <= 13; ++r)
                bit[(s << 4) | r] = r == 1 ? (std::uint64_t{0x2001} << (16 * s))
                                           : (std::uint64_t{1} << (16 * s + r - 1));
    }
};
inline constexpr CardBits kCardBits{};

// Grid bit of a card; 0 for codes out of range.
constexpr std::uint64_t CardBit(std::int32_t rank, std::int32_t suit) {
    const auto r = static_cast<std::uint32_t>(rank), s = static_cast<std::uint32_t>(suit);
    return (r < 16 && s < 4) ? kCardBits.bit[(s << 4) | r] : 0;
}

// Grid bit of card number 1..52.
inline std::uint64_t CardNumberBit(int n) {
    static constexpr auto kBits = [] {
        std::array<std::uint64_t, kDeckSize + 1> bits{};
        for (int c = 1; c <= kDeckSize; ++c)
            bits[c] = CardBit(RankOfCardNumber(c), SuitOfCardNumber(c));
        return bits;
    }();
    return kBits[n];
}

// Grid of the seven slots, card by card; codes out of range mark nothing.
inline std::uint64_t GridOfSlots(const std::int32_t ranks[], const std::int32_t suits[]) {
    std::uint64_t grid = 0;
    for (int k = 0; k < kSlotCount; ++k) grid |= CardBit(ranks[k], suits[k]);
    return grid;
}

// The ranks of a grid by how many cards each has, as lane masks (bit 0 repeats
// the ace), and the four suit counts as 16-bit lanes.
struct RankCounts {
    std::uint32_t any, two, three, four;
    std::uint64_t suits;
};

inline RankCounts CountRanks(std::uint64_t grid) {
    const std::uint32_t s0 = grid & 0xFFFF, s1 = (grid >> 16) & 0xFFFF;
    const std::uint32_t s2 = (grid >> 32) & 0xFFFF, s3 = static_cast<std::uint32_t>(grid >> 48);
    // Suit counts over bits 1..13, each card once, all four lanes at once.
    std::uint64_t c = grid & 0x3FFE3FFE3FFE3FFEull;
    c = c - ((c >> 1) & 0x5555555555555555ull);
    c = (c & 0x3333333333333333ull) + ((c >> 2) & 0x3333333333333333ull);
    c = (c + (c >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    c = (c + (c >> 8)) & 0x00FF00FF00FF00FFull;
    return {s0 | s1 | s2 | s3, (s0 & s1) | (s2 & s3) | ((s0 | s1) & (s2 | s3)),
            (s0 & s1 & (s2 | s3)) | (s2 & s3 & (s0 | s1)), s0 & s1 & s2 & s3, c};
}

// The counts after one more card that the grid does not hold yet.
inline RankCounts AddCard(RankCounts c, std::uint64_t cardBit) {
    const int lane = std::countr_zero(cardBit) & ~15;
    const auto b = static_cast<std::uint32_t>(cardBit >> lane);
    c.four |= c.three & b;
    c.three |= c.two & b;
    c.two |= c.any & b;
    c.any |= b;
    c.suits += std::uint64_t{1} << lane;
    return c;
}

// Top card (5..14) of the highest straight in a lane, or 0.
inline std::uint32_t StraightTop(std::uint32_t lane) {
    // Bit b stands for the card of value b + 1: the ace at 0 and again at 13.
    const std::uint32_t runs = lane & (lane >> 1) & (lane >> 2) & (lane >> 3) & (lane >> 4);
    return runs ? static_cast<std::uint32_t>(36 - std::countl_zero(runs)) : 0;
}

// The suit lanes holding five cards or more (bit 3 of the lane set); there are
// at most seven distinct cards, so count + 3 reaches bit 3 only from five.
constexpr std::uint64_t FlushLanes(std::uint64_t suitCounts) {
    return (suitCounts + 0x0003000300030003ull) & 0x0008000800080008ull;
}

// The category of the cards of a grid whose ranks are counted.
inline HandCategory Categorise(std::uint64_t grid, const RankCounts& c) {
    if (const std::uint64_t flush = FlushLanes(c.suits)) [[unlikely]] {
        // Seven cards hold one flush at most, and it leaves no room for four of a
        // kind or a full house.
        const auto lane = static_cast<std::uint32_t>(grid >> (std::countr_zero(flush) & ~15));
        return StraightTop(lane & 0x3FFF) ? 1 : 4;
    }
    // Bit 0 repeats the ace, so rank masks are counted from bit 1.
    const std::uint32_t pairs = (c.two & ~c.three) >> 1, threes = (c.three & ~c.four) >> 1;
    HandCategory cat = 9;
    cat = pairs ? 8 : cat;
    cat = (pairs & (pairs - 1)) ? 7 : cat;
    cat = threes ? 6 : cat;
    cat = StraightTop(c.any) ? 5 : cat;
    // A three with a pair, or two threes.
    cat = (threes && ((c.two >> 1) & ((c.two >> 1) - 1))) ? 3 : cat;
    cat = c.four ? 2 : cat;
    return cat;
}

// Category and tie values of the cards marked in a grid, worked out from the
// grid by counting ranks: the hand tables are built from this.
HandValue ValuesOfGrid(std::uint64_t grid);

} // namespace detail

// The evaluator's working state, one per calculation: the slots it reads, the
// enumerations' seen cards, the grid and the last value. Two contexts share
// nothing, so two calculations can run side by side.
struct CalcContext {
    // The evaluator's input: slot k holds table card k + 1; rank 0 is an empty slot.
    std::int32_t SlotSuit[kSlotCount] = {};
    std::int32_t SlotRank[kSlotCount] = {};
    // 1 where card number n (1..52) is taken; index 0 is never a card.
    std::int32_t SeenCards[kDeckSize + 1] = {};
    // Which cards the last evaluation saw: lane s (bits 16*s..16*s+13) holds
    // suit s, the two at bit 1 up to the ace at bit 13, and the ace again at
    // bit 0, so that one mask serves both ace-high and ace-low walks.
    std::uint64_t HandGrid = 0;
    // The value of the last evaluation.
    HandValueRecord LastHandValue;

    // Puts every card back into the deck.
    void ClearSeenCards() {
        for (auto& f : SeenCards) f = 0;
    }
    // Empties all seven slots (suit 0, rank 0).
    void ClearSlots() {
        for (int k = 0; k < kSlotCount; ++k) SlotSuit[k] = SlotRank[k] = 0;
    }
    // Unmarks all 52 cells of HandGrid.
    void ClearHandGrid() { HandGrid = 0; }
    // Whether the last evaluation saw the card of rank 1..13 and suit 0..3.
    bool HandGridMarked(int rank, int suit) const;

    CalcContext() { detail::EnsureHandTables(); }

    // Evaluates the cards marked in a grid (the layout of HandGrid). Stores the
    // grid as HandGrid, sets LastHandValue and returns its category (always 1..9).
    HandCategory EvaluateGrid(std::uint64_t grid) { return Record(detail::KeyOfGrid(grid)); }

    // Evaluates a hand given by its key (detail::CardKey sums); the enumerations
    // add one card at a time to the known cards' key.
    HandCategory EvaluateKey(const detail::HandKey& hand) { return Record(hand); }

    // EvaluateKey of the known cards and card number 1..52, which they must not hold.
    HandCategory EvaluateWithCard(const detail::HandKey& known, int cardNumber) {
        return Record(detail::AddKeys(known, detail::CardKey(cardNumber)));
    }

    // Evaluates the cards in the seven slots given (rank 0 or out-of-range codes
    // are empty, a repeated card counts once). Rebuilds HandGrid, sets
    // LastHandValue and returns its category (always 1..9).
    HandCategory EvaluateHand(const std::int32_t ranks[kSlotCount],
                              const std::int32_t suits[kSlotCount]) {
        ClearHandGrid();
        return Record(KeyOfSlots(ranks, suits));
    }

    // Key of the cards in the slots given, each card once; codes out of range add nothing.
    static detail::HandKey KeyOfSlots(const std::int32_t ranks[kSlotCount],
                                      const std::int32_t suits[kSlotCount]) {
        detail::HandKey h = detail::kEmptyHandKey;
        for (int k = 0; k < kSlotCount; ++k) {
            const auto r = static_cast<std::uint32_t>(ranks[k]);
            const auto s = static_cast<std::uint32_t>(suits[k]);
            const bool valid = r >= 1 && r <= 13 && s < 4;
            const detail::HandKey& card =
                detail::CardKey(valid ? CardNumber(static_cast<int>(s), static_cast<int>(r)) : 0);
            // A card already in the hand adds nothing.
            const std::uint64_t keep = (h.grid & card.grid) ? 0 : ~std::uint64_t{0};
            h.key += card.key & keep;
            h.grid |= card.grid;
        }
        return h;
    }

  private:
    // Looks the hand up and stores its grid and value as the last evaluation's.
    HandCategory Record(const detail::HandKey& hand) {
        HandGrid = hand.grid;
        LastHandValue.packed = detail::PackedValueOf(hand);
        return static_cast<HandCategory>(LastHandValue.packed >> 20);
    }
};

} // namespace quorvel
