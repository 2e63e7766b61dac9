// Seven-card hand evaluator: category and tie values of the best five-card hand.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

    // Category in bits 32..35, lead mask in bits 16..28, kicker mask in bits 0..12;
    // masks hold high values, bit 0 the two .. bit 12 the ace.
    std::uint64_t packed = std::uint64_t{9} << 32;
    std::uint32_t category() const { return static_cast<std::uint32_t>(packed >> 32); }
    std::uint32_t lead() const { return static_cast<std::uint32_t>(packed >> 16) & 0x1FFF; }
    std::uint32_t kick() const { return static_cast<std::uint32_t>(packed) & 0x1FFF; }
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

// Grid of the slots, card by card; codes out of range mark nothing.
inline std::uint64_t GridOfSlotsPlain(const std::int32_t ranks[], const std::int32_t suits[]) {
    std::uint64_t grid = 0;
    for (int k = 0; k < kSlotCount; ++k) {
        const std::uint32_t r = static_cast<std::uint32_t>(ranks[k]);
        const std::uint32_t s = static_cast<std::uint32_t>(suits[k]);
        grid |= (r < 16 && s < 4) ? kCardBits.bit[(s << 4) | r] : 0;
    }
    return grid;
}

// Grid of the seven slots. Table indices are worked out four slots at a time
// (slots 0-3 and 3-6; marking slot 3 twice changes nothing), and codes out of
// range take the plain road.
inline std::uint64_t GridOfSlots(const std::int32_t ranks[], const std::int32_t suits[]) {
#if defined(__SSE2__)
    const __m128i rLo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ranks));
    const __m128i rHi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ranks + 3));
    const __m128i sLo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(suits));
    const __m128i sHi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(suits + 3));
    const __m128i odd = _mm_or_si128(
        _mm_andnot_si128(_mm_set1_epi32(15), _mm_or_si128(rLo, rHi)),
        _mm_andnot_si128(_mm_set1_epi32(3), _mm_or_si128(sLo, sHi)));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(odd, _mm_setzero_si128())) != 0xFFFF) [[unlikely]]
        return GridOfSlotsPlain(ranks, suits);
    alignas(16) std::uint32_t idx[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(idx), _mm_or_si128(rLo, _mm_slli_epi32(sLo, 4)));
    _mm_store_si128(reinterpret_cast<__m128i*>(idx + 4), _mm_or_si128(rHi, _mm_slli_epi32(sHi, 4)));
    return kCardBits.bit[idx[0]] | kCardBits.bit[idx[1]] | kCardBits.bit[idx[2]] |
           kCardBits.bit[idx[3]] | kCardBits.bit[idx[5]] | kCardBits.bit[idx[6]] |
           kCardBits.bit[idx[7]];
#else
    return GridOfSlotsPlain(ranks, suits);
#endif
}

// Grid bit of card number 1..52.
inline std::uint64_t CardNumberBit(int n) {
    static constexpr auto kBits = [] {
        std::array<std::uint64_t, kDeckSize + 1> bits{};
        for (int c = 1; c <= kDeckSize; ++c)
            bits[c] = CardBits{}.bit[(SuitOfCardNumber(c) << 4) | RankOfCardNumber(c)];
        return bits;
    }();
    return kBits[n];
}

// a when the condition holds, else b, without a branch.
constexpr std::uint64_t Select(bool condition, std::uint64_t a, std::uint64_t b) {
    return b ^ ((a ^ b) & (0ull - static_cast<std::uint64_t>(condition)));
}

// A hand value record's bits.
constexpr std::uint64_t Pack(std::uint64_t category, std::uint64_t lead, std::uint64_t kick) {
    return (category << 32) | (lead << 16) | kick;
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

// Evaluates the cards marked in a grid (the layout of HandGrid). Stores the grid
// as HandGrid, sets LastHandValue and returns its category (always 1..9).
inline HandCategory EvaluateGrid(std::uint64_t grid) {
    using namespace detail;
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

    // Each category's value, worst first; the best one found wins. Working them
    // all out keeps branches that random hands would mispredict to a minimum.
    std::uint64_t v = Pack(9, hAny, 0);
    v = Select(h2, Pack(8, h2, hAny & ~h2), v);
    v = Select(h2 & (h2 - 1), Pack(7, h2, 0), v);
    v = Select(h3, Pack(6, h3, hAny & ~h3), v);
    const std::uint32_t st = StraightTop(any);
    v = Select(st, Pack(5, (1u << st) >> 2, 0), v);
    // The higher three plays; a second three counts as the pair.
    const std::uint32_t h3Top = h3 ? 1u << (31 - std::countl_zero(h3)) : 0;
    const std::uint32_t hPair = HighMask(two) & ~h3Top;
    v = Select(h3Top && hPair, Pack(3, h3Top, hPair), v);
    v = Select(hFour, Pack(2, hFour, hAny & ~hFour), v);
    if (flushLanes) [[unlikely]] {
        // Seven cards hold one flush at most, and it leaves no room for four of a
        // kind or a full house.
        const std::uint32_t lane =
            static_cast<std::uint32_t>(grid >> (std::countr_zero(flushLanes) & ~15)) & 0xFFFF;
        const std::uint32_t sf = StraightTop(lane);
        v = sf ? Pack(1, (1u << sf) >> 2, 0) : Pack(4, HighMask(lane), 0);
    }
    LastHandValue.packed = v;
    return static_cast<HandCategory>(v >> 32);
}

// Evaluates the cards in the seven slots (rank 0 or out-of-range codes are empty,
// a repeated card counts once). Rebuilds HandGrid, sets LastHandValue and
// returns its category (always 1..9).
inline HandCategory EvaluateHand(const std::int32_t ranks[kSlotCount],
                                 const std::int32_t suits[kSlotCount]) {
    ClearHandGrid();
    return EvaluateGrid(detail::GridOfSlots(ranks, suits));
}

} // namespace quorvel
