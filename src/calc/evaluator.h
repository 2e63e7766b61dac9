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

// Which cards the last evaluation saw: lane s (bits 16*s..16*s+12) holds suit s,
// bit 0 the two up to bit 11 the king and bit 12 the ace.
inline std::uint64_t HandGrid = 0;
// The full value of the last EvaluateHand call.
inline HandValue LastHandValue = {};

// Unmarks all 52 cells of HandGrid.
inline void ClearHandGrid() { HandGrid = 0; }

// Whether the last evaluation saw the card of rank 1..13 and suit 0..3.
bool HandGridMarked(int rank, int suit);

// Assigns the category's display name; leaves text as it was outside 1..9.
void HandCategoryName(std::int32_t category, std::string& text);

namespace detail {

// Bit of each rank code in a suit lane; codes outside 1..13 mark nothing.
inline constexpr std::uint16_t kRankBit[14] = {
    0, 1u << 12, 1u << 0, 1u << 1, 1u << 2, 1u << 3, 1u << 4,
    1u << 5, 1u << 6, 1u << 7, 1u << 8, 1u << 9, 1u << 10, 1u << 11};

// High value (2..14) of the highest set bit of a non-empty rank mask.
inline std::int32_t TopValue(std::uint32_t m) { return 33 - std::countl_zero(m); }

// Top card (5..14) of the highest straight in a rank mask, or 0.
inline std::int32_t StraightTop(std::uint32_t m) {
    // Bit 0 is the ace playing low, bit j the card of high value j + 1.
    std::uint32_t w = (m << 1) | ((m >> 12) & 1u);
    std::uint32_t runs = w & (w >> 1) & (w >> 2) & (w >> 3) & (w >> 4);
    return runs ? 36 - std::countl_zero(runs) : 0;
}

// Writes the n highest ranks of m into v[first..first+n-1], 0 where m runs out.
inline void TopValues(std::uint32_t m, HandValue& v, int first, int n) {
    for (int i = 0; i < n; ++i) {
        if (!m) return;
        int b = 31 - std::countl_zero(m);
        v[first + i] = b + 2;
        m &= ~(1u << b);
    }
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
        std::uint32_t r = static_cast<std::uint32_t>(ranks[k]);
        std::uint32_t s = static_cast<std::uint32_t>(suits[k]);
        std::uint64_t bit = (r < 14 && s < 4) ? kRankBit[r] : 0;
        grid |= bit << (16 * (s & 3));
    }
    HandGrid = grid;

    HandValue v = {};
    const std::uint32_t s0 = grid & 0x1FFF, s1 = (grid >> 16) & 0x1FFF;
    const std::uint32_t s2 = (grid >> 32) & 0x1FFF, s3 = (grid >> 48) & 0x1FFF;

    // Suit counts, all four lanes at once; a lane reaches 5 only in a flush.
    std::uint64_t c = grid - ((grid >> 1) & 0x5555555555555555ull);
    c = (c & 0x3333333333333333ull) + ((c >> 2) & 0x3333333333333333ull);
    c = (c + (c >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    c = (c + (c >> 8)) & 0x00FF00FF00FF00FFull;
    // At most seven distinct cards, so count + 3 sets bit 3 exactly when count >= 5.
    std::uint64_t flushLanes = (c + 0x0003000300030003ull) & 0x0008000800080008ull;

    if (flushLanes) {
        // Seven cards hold at most one flush, and a flush leaves no room for
        // four of a kind or a full house.
        std::uint32_t suited =
            static_cast<std::uint32_t>(grid >> (std::countr_zero(flushLanes) & ~15)) & 0x1FFF;
        if (std::int32_t top = StraightTop(suited)) {
            v[0] = 1;
            v[1] = top;
        } else {
            v[0] = 4;
            TopValues(suited, v, 1, 5);
        }
        LastHandValue = v;
        return v[0];
    }

    const std::uint32_t any = s0 | s1 | s2 | s3;
    const std::uint32_t two = (s0 & s1) | (s2 & s3) | ((s0 | s1) & (s2 | s3));
    const std::uint32_t three = (s0 & s1 & (s2 | s3)) | (s2 & s3 & (s0 | s1));
    const std::uint32_t four = s0 & s1 & s2 & s3;
    const std::uint32_t exactly3 = three & ~four;
    const std::uint32_t exactly2 = two & ~three;

    if (four) {
        v[0] = 2;
        v[1] = TopValue(four);
        TopValues(any & ~four, v, 2, 1);
    } else if (exactly3 && (two & ~(1u << (TopValue(exactly3) - 2)))) {
        // The higher three plays; a second three counts as the pair.
        std::uint32_t trips = 1u << (TopValue(exactly3) - 2);
        v[0] = 3;
        v[1] = TopValue(trips);
        v[2] = TopValue(two & ~trips);
    } else if (std::int32_t top = StraightTop(any)) {
        v[0] = 5;
        v[1] = top;
    } else if (exactly3) {
        v[0] = 6;
        v[1] = TopValue(exactly3);
        TopValues(any & ~exactly3, v, 2, 2);
    } else if (exactly2 & (exactly2 - 1)) {
        v[0] = 7;
        TopValues(exactly2, v, 1, 3);
    } else if (exactly2) {
        v[0] = 8;
        v[1] = TopValue(exactly2);
        TopValues(any & ~exactly2, v, 2, 3);
    } else {
        v[0] = 9;
        TopValues(any, v, 1, 5);
    }
    LastHandValue = v;
    return v[0];
}

} // namespace quorvel
