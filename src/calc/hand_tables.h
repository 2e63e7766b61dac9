// Lookup tables behind the evaluator: a hand's key is the sum of its cards'
// keys, and the key alone finds the hand's value, without counting ranks.
#pragma once

#include <bit>
#include <cstdint>

#include "cards.h"

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define QUORVEL_HAND_KEY_SSE2 1
#include <emmintrin.h>
#endif

namespace quorvel::detail {

// The cards of a hand as two sums of per-card constants. key: bits 0..31 add
// up rank constants chosen so that every multiset of up to seven ranks has its
// own sum; bits 32..47 are four suit counters that start at 3, so a counter's
// bit 3 is set once its suit holds five cards. grid: the evaluator's card grid
// (lane s holds suit s, the two at bit 1 .. the ace at bit 13 and again at bit 0);
// distinct cards never share a bit, so adding is the same as or-ing.
struct alignas(16) HandKey {
    std::uint64_t key;
    std::uint64_t grid;
};

// The key of no cards: the suit counters at their start.
inline constexpr HandKey kEmptyHandKey = {std::uint64_t{0x3333} << 32, 0};

// Rank constants, index 0 the two .. 12 the ace; the sum of any seven stays
// below 2^25.
inline constexpr std::uint32_t kRankKeys[13] = {
    1, 5, 24, 112, 521, 2247, 9244, 30823, 103066, 250154, 667453, 1526359, 3453520};

// A hand with one more card, which the hand must not hold yet.
inline HandKey AddKeys(HandKey a, HandKey b) {
#ifdef QUORVEL_HAND_KEY_SSE2
    // One 128-bit add: the evaluations that deal cards run this most.
    HandKey out;
    _mm_store_si128(reinterpret_cast<__m128i*>(&out),
                    _mm_add_epi64(_mm_load_si128(reinterpret_cast<const __m128i*>(&a)),
                                  _mm_load_si128(reinterpret_cast<const __m128i*>(&b))));
    return out;
#else
    return {a.key + b.key, a.grid + b.grid};
#endif
}

// Key of card number 1..52 (index 0 is no card: all zero).
struct CardKeyTable {
    HandKey card[kDeckSize + 1];
    constexpr CardKeyTable() : card() {
        for (int n = 1; n <= kDeckSize; ++n) {
            const int rank = RankOfCardNumber(n), suit = SuitOfCardNumber(n);
            const int index = rank == 1 ? 12 : rank - 2;
            card[n].key = kRankKeys[index] | (std::uint64_t{1} << (32 + 4 * suit));
            card[n].grid = rank == 1 ? (std::uint64_t{0x2001} << (16 * suit))
                                     : (std::uint64_t{1} << (16 * suit + rank - 1));
        }
    }
};
inline constexpr CardKeyTable kCardKeys{};

// Key of card number 1..52.
inline const HandKey& CardKey(int cardNumber) {
    return kCardKeys.card[cardNumber];
}

// Key of a card by (suit << 4) | rank for suits 0..3 and ranks 0..15; all zero
// for rank 0, 14 and 15 (no card).
struct SlotKeyTable {
    HandKey card[64];
    constexpr SlotKeyTable() : card() {
        const CardKeyTable keys;
        for (HandKey& c : card) c = {0, 0};
        for (int n = 1; n <= kDeckSize; ++n)
            card[(SuitOfCardNumber(n) << 4) | RankOfCardNumber(n)] = keys.card[n];
    }
};
inline constexpr SlotKeyTable kSlotKeys{};

// Key of the card of a rank and suit code; all zero for codes out of range.
constexpr const HandKey& SlotKey(std::int32_t rank, std::int32_t suit) {
    const auto r = static_cast<std::uint32_t>(rank), s = static_cast<std::uint32_t>(suit);
    return kSlotKeys.card[(r < 16 && s < 4) ? (s << 4) | r : 0];
}

// The rank-key table is split into rows of 2^kRankRowBits keys that are laid
// over each other at offsets where their used keys do not collide.
inline constexpr int kRankRowBits = 10;
inline constexpr std::uint32_t kRankRowMask = (1u << kRankRowBits) - 1;
inline constexpr std::uint32_t kRankRows = (18'393'157u >> kRankRowBits) + 1;
// Room for the rows once laid over each other (they take about 158,500 slots;
// the build checks that they fit).
inline constexpr std::uint32_t kRankSlots = 160'000;

// A hand value packed four bits a place: the category in bits 20..23, tie
// value k (1..5) in bits 20 - 4k .. 23 - 4k.
using PackedHandValue = std::uint32_t;

struct HandTables {
    std::uint32_t rowOffset[kRankRows];
    // Packed hand value and standard strength of hands without a flush.
    PackedHandValue value[kRankSlots];
    std::uint16_t strength[kRankSlots];
    // The same of a flush, by the flush suit's ranks (bit 0 the two .. 12 the ace).
    PackedHandValue flushValue[8192];
    std::uint16_t flushStrength[8192];
};

// Filled once, by EnsureHandTables(), and read-only after that.
extern HandTables gHandTables;

// Builds the tables on first use; safe from any thread. Every evaluation
// context calls it when made.
void EnsureHandTables();

// Slot of a hand's value when it holds no flush; the flush suit's rank mask
// when it does (flush is then true).
inline std::uint32_t HandSlot(const HandKey& h, bool& flush) {
    const std::uint64_t flushBits = (h.key >> 32) & 0x8888;
    flush = flushBits != 0;
    if (flush) [[unlikely]] {
        const int suit = std::countr_zero(flushBits) >> 2;
        return static_cast<std::uint32_t>(h.grid >> (16 * suit + 1)) & 0x1FFF;
    }
    const auto k = static_cast<std::uint32_t>(h.key);
    return gHandTables.rowOffset[k >> kRankRowBits] + (k & kRankRowMask);
}

// Packed value of the hand (category and tie values as the evaluator gives them).
inline PackedHandValue PackedValueOf(const HandKey& h) {
    bool flush;
    const std::uint32_t slot = HandSlot(h, flush);
    return flush ? gHandTables.flushValue[slot] : gHandTables.value[slot];
}

// Standard strength of the best five cards by the rules of poker, kickers in
// full: a greater number wins, equal numbers split. 1..7462 for five cards or more.
inline std::uint32_t StrengthOf(const HandKey& h) {
    bool flush;
    const std::uint32_t slot = HandSlot(h, flush);
    return flush ? gHandTables.flushStrength[slot] : gHandTables.strength[slot];
}

// Key of the cards marked in an evaluator grid.
HandKey KeyOfGrid(std::uint64_t grid);

} // namespace quorvel::detail
