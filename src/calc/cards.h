// Card vocabulary: suit and rank codes, card numbers and the table cards.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

// 0 clubs, 1 diamonds, 2 hearts, 3 spades.
using Suit = std::uint8_t;
// 1 ace, 2..9, 10 ten, 11 jack, 12 queen, 13 king; 0 no card. Never 14.
using Rank = std::int32_t;

inline constexpr int kSlotCount = 7;
inline constexpr int kDeckSize = 52;

// suit * 13 + rank: 1 (ace of clubs) to 52 (king of spades).
constexpr int CardNumber(int suit, int rank) {
    return suit * 13 + rank;
}
// Suit of card number n (1..52).
constexpr int SuitOfCardNumber(int n) {
    return (n - 1) / 13;
}
// Rank of card number n (1..52).
constexpr int RankOfCardNumber(int n) {
    return (n - 1) % 13 + 1;
}

// One card as the recogniser last read it; rank 0 means no card read yet.
class TKarta {
  public:
    std::uint8_t Suit = 0; // a Suit code
    std::int32_t Rank = 0; // a Rank code
    // Stores the value unchecked.
    void SetSuit(std::uint8_t s) { Suit = s; }
    // Stores the value unchecked.
    void SetRank(std::int32_t r) { Rank = r; }
};

// Assigns "A", "2".."9", "T", "J", "Q", "K"; leaves text as it was outside 1..13.
void RankText(std::int32_t rank, std::string& text);
// Assigns "c", "d", "h", "s" for 0..3; leaves text as it was for any other code.
void SuitLetter(std::int32_t suit, std::string& text);
// The suit code of suit index 0..3.
constexpr Suit SuitFromIndex(int index) {
    return static_cast<Suit>(index);
}

// Rank text followed by suit letter, e.g. "Ah"; empty parts for codes out of range.
std::string CardText(std::int32_t rank, std::int32_t suit);

// A card read from its text form.
struct ParsedCard {
    Rank rank = 0;
    Suit suit = 0;
};
// Parses "Ah", "td", "10c" (rank A 2-9 T J Q K or 10, suit c d h s, either case).
// On failure returns nothing and, when why is given, says what is wrong.
std::optional<ParsedCard> ParseCard(std::string_view text, std::string* why = nullptr);

} // namespace quorvel
