// Seven-card hand evaluator: category and tie values of the best five-card hand.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <string>

#include "cards.h"

namespace quorvel {

// 1 straight flush ... 9 high card; smaller is better.
using HandCategory = std::int32_t;
// Place 0 the category, places 1..5 the tie values (ace high = 14, unused = 0).
using HandValue = std::array<std::int32_t, 6>;

// A hand value kept as its category and the grid it was found in; the tie values
// are read out of the grid when asked for, since most evaluations only need the
// category.
class HandValueRecord {
  public:
    HandCategory category = 9;
    std::uint64_t grid = 0;

    // Place 0 the category, places 1..5 the tie values.
    std::int32_t operator[](int place) const;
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

    // Evaluates the cards marked in a grid (the layout of HandGrid). Stores the
    // grid as HandGrid, sets LastHandValue and returns its category (always 1..9).
    HandCategory EvaluateGrid(std::uint64_t grid) {
        return Record(grid, detail::Categorise(grid, detail::CountRanks(grid)));
    }

    // EvaluateGrid(grid | cardBit) for a card the grid does not hold, from the
    // grid's rank counts: the enumerations add one card at a time to known cards.
    HandCategory EvaluateWithCard(std::uint64_t grid, const detail::RankCounts& counts,
                                  std::uint64_t cardBit) {
        const std::uint64_t all = grid | cardBit;
        return Record(all, detail::Categorise(all, detail::AddCard(counts, cardBit)));
    }

    // Evaluates the cards in the seven slots given (rank 0 or out-of-range codes
    // are empty, a repeated card counts once). Rebuilds HandGrid, sets
    // LastHandValue and returns its category (always 1..9).
    HandCategory EvaluateHand(const std::int32_t ranks[kSlotCount],
                              const std::int32_t suits[kSlotCount]) {
        ClearHandGrid();
        return EvaluateGrid(detail::GridOfSlots(ranks, suits));
    }

  private:
    // Stores the grid and its value as the last evaluation's.
    HandCategory Record(std::uint64_t grid, HandCategory category) {
        HandGrid = grid;
        LastHandValue.category = category;
        LastHandValue.grid = grid;
        return category;
    }
};

} // namespace quorvel
