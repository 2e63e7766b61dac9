// Seven-card hand evaluator: category and tie values of the best five-card hand.
#pragma once

#include <algorithm>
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

// Which cards the last evaluation saw: lane s (bits 16*s..16*s+15) holds suit s
// with bit r set for rank r (1..13) and the ace repeated at bit 14, so that one
// mask serves both ace-low and ace-high walks.
inline std::uint64_t HandGrid = 0;
// A hand value kept as its category and two rank masks, read out on demand:
// the tie values are the highest ranks of the lead mask, then of the kicker mask,
// as many of each as the category uses.
class HandValueRecord {
public:
    // Place 0 the category, places 1..5 the tie values.
    std::int32_t operator[](int place) const;
    // All six places.
    HandValue Values() const;
    bool operator==(const HandValue& v) const { return Values() == v; }

    std::uint32_t category = 9;
    std::uint32_t lead = 0; // high-value mask: bit 0 the two .. bit 12 the ace
    std::uint32_t kick = 0;
};
// The value of the last EvaluateHand call.
inline HandValueRecord LastHandValue;

// Unmarks all 52 cells of HandGrid.
inline void ClearHandGrid() { HandGrid = 0; }

// Whether the last evaluation saw the card of rank 1..13 and suit 0..3.
bool HandGridMarked(int rank, int suit);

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
                bit[(s << 4) | r] = (std::uint64_t{1} << (16 * s + r)) |
                                    (r == 1 ? std::uint64_t{1} << (16 * s + 14) : 0);
    }
};
inline constexpr CardBits kCardBits{};

// The grid of slots that hold codes out of range too (the rare, slow road).
inline std::uint64_t GridOfOddSlots(const std::int32_t ranks[], const std::int32_t suits[]) {
    std::uint64_t grid = 0;
    for (int k = 0; k < kSlotCount; ++k) {
        const std::uint32_t r = static_cast<std::uint32_t>(ranks[k]);
        const std::uint32_t s = static_cast<std::uint32_t>(suits[k]);
        if (r < 16 && s < 4) grid |= kCardBits.bit[(s << 4) | r];
    }
    return grid;
}

// a when the condition holds, else b, without a branch.
constexpr std::uint32_t Select(bool condition, std::uint32_t a, std::uint32_t b) {
    return b ^ ((a ^ b) & (0u - static_cast<std::uint32_t>(condition)));
}

// High-value mask (two at bit 0 .. ace at bit 12) of a grid lane.
constexpr std::uint32_t HighMask(std::uint32_t lane) { return (lane >> 2) & 0x1FFF; }

// Top card (5..14) of the highest straight in a grid lane, or 0.
inline std::uint32_t StraightTop(std::uint32_t lane) {
    // Bit v stands for the card of value v, the ace at 1 and again at 14.
    const std::uint32_t runs = lane & (lane >> 1) & (lane >> 2) & (lane >> 3) & (lane >> 4);
    return runs ? static_cast<std::uint32_t>(35 - std::countl_zero(runs)) : 0;
}

} // namespace detail

// Evaluates the cards in the seven slots (rank 0 or out-of-range codes are empty,
// a repeated card counts once). Rebuilds HandGrid, sets LastHandValue and
// returns its category (always 1..9).
inline HandCategory EvaluateHand(const std::int32_t ranks[kSlotCount],
                                 const std::int32_t suits[kSlotCount]) {
    using namespace detail;
    ClearHandGrid();
    std::uint64_t grid = 0;
    for (int k = 0; k < kSlotCount; ++k) {
        const std::uint32_t r = static_cast<std::uint32_t>(ranks[k]);
        const std::uint32_t s = static_cast<std::uint32_t>(suits[k]);
        grid |= (r < 16 && s < 4) ? kCardBits.bit[(s << 4) | r] : 0;
    }
    HandGrid = grid;

    const std::uint32_t s0 = grid & 0xFFFF, s1 = (grid >> 16) & 0xFFFF;
    const std::uint32_t s2 = (grid >> 32) & 0xFFFF, s3 = grid >> 48;
    const std::uint32_t any = s0 | s1 | s2 | s3;
    const std::uint32_t two = (s0 & s1) | (s2 & s3) | ((s0 | s1) & (s2 | s3));
    const std::uint32_t three = (s0 & s1 & (s2 | s3)) | (s2 & s3 & (s0 | s1));
    const std::uint32_t four = s0 & s1 & s2 & s3;
    const std::uint32_t hAny = HighMask(any), hFour = HighMask(four);
    const std::uint32_t h3 = HighMask(three & ~four), h2 = HighMask(two & ~three);

    // Suit counts (ranks 1..13 only), all four lanes at once; seven distinct cards
    // at most, so count + 3 sets bit 3 exactly when a suit holds five or more.
    std::uint64_t c = grid & 0x3FFE3FFE3FFE3FFEull;
    c = c - ((c >> 1) & 0x5555555555555555ull);
    c = (c & 0x3333333333333333ull) + ((c >> 2) & 0x3333333333333333ull);
    c = (c + (c >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    c = (c + (c >> 8)) & 0x00FF00FF00FF00FFull;
    const std::uint64_t flushLanes = (c + 0x0003000300030003ull) & 0x0008000800080008ull;

    // Each category's masks, worst first; the best one found wins. Working them
    // all out avoids branches that random hands would mispredict.
    std::uint32_t cat = 9, lead = hAny, kick = 0;
    auto pick = [&](bool found, std::uint32_t c2, std::uint32_t l2, std::uint32_t k2) {
        cat = Select(found, c2, cat);
        lead = Select(found, l2, lead);
        kick = Select(found, k2, kick);
    };
    pick(h2, 8, h2, hAny & ~h2);
    pick(h2 & (h2 - 1), 7, h2, 0);
    pick(h3, 6, h3, hAny & ~h3);
    const std::uint32_t st = StraightTop(any);
    pick(st, 5, (1u << st) >> 2, 0);
    // The higher three plays; a second three counts as the pair.
    const std::uint32_t h3Top = h3 ? 1u << (31 - std::countl_zero(h3)) : 0;
    const std::uint32_t hPair = HighMask(two) & ~h3Top;
    pick(h3Top && hPair, 3, h3Top, hPair);
    pick(hFour, 2, hFour, hAny & ~hFour);
    if (flushLanes) {
        // Seven cards hold one flush at most, and it leaves no room for four of a
        // kind or a full house.
        const std::uint32_t lane =
            static_cast<std::uint32_t>(grid >> (std::countr_zero(flushLanes) & ~15)) & 0xFFFF;
        const std::uint32_t sf = StraightTop(lane);
        cat = sf ? 1 : 4;
        lead = sf ? (1u << sf) >> 2 : HighMask(lane);
        kick = 0;
    }
    LastHandValue.category = cat;
    LastHandValue.lead = lead;
    LastHandValue.kick = kick;
    return static_cast<HandCategory>(cat);
}

} // namespace quorvel
