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

// Grid bit of a card; 0 for codes out of range.
constexpr std::uint64_t CardBit(std::int32_t rank, std::int32_t suit) {
    return SlotKey(rank, suit).grid;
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
        std::uint64_t key = detail::kEmptyHandKey.key, grid = 0;
        int cards = 0;
        for (int k = 0; k < kSlotCount; ++k) {
            const detail::HandKey& card = detail::SlotKey(ranks[k], suits[k]);
            key += card.key;
            grid |= card.grid;
            cards += card.key != 0;
        }
        // A card given twice has added its key twice: rare, so the key is then
        // made again from the grid, which holds each card once (bit 0 of a lane
        // repeats the ace and is not counted).
        if (std::popcount(grid & 0xFFFEFFFEFFFEFFFEull) != cards) [[unlikely]]
            return detail::KeyOfGrid(grid);
        return {key, grid};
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
