// The demo table's game: who sits where, which cards are dealt and which stage
// of the hand is on show. Deterministic for a given seed on every platform, so
// a test can replay a run.
#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace quorvel::demo {

inline constexpr int kSeatCount = 10;

// What the table shows; a new hand starts after a pause at None.
enum class Stage { None, Pockets, Flop, Turn, River };

// Board cards face up at a stage: 0, 3, 4 or 5.
int BoardCount(Stage stage);
// "none", "pockets", "flop", "turn", "river".
const char* StageName(Stage stage);

struct Card {
    int suit = 0; // 0 clubs, 1 diamonds, 2 hearts, 3 spades
    int rank = 1; // 1 ace .. 13 king
    bool operator==(const Card&) const = default;
};

// "Ah", "Td": the form quorvel-calc reads.
std::string CardName(const Card& card);

struct Hand {
    int number = 0;         // 1 for the first hand
    int seat = 0;           // the player's seat, 1..10
    std::vector<int> backs; // other seats holding cards, ascending
    int dealer = 0;         // seat with the dealer button
    std::array<Card, 2> pockets{};
    std::array<Card, 5> board{};
    std::array<int, kSeatCount + 1> stacks{}; // cents, by seat (index 0 unused)
    std::array<int, 5> pot{};                 // cents, by Stage
};

struct TableState {
    Stage stage = Stage::None;
    Hand hand; // number 0 before the first hand
};

// mt19937's sequence is fixed by the standard but its distributions are not,
// so the bounded draw is our own: the deals must not depend on the library.
class Rng {
  public:
    explicit Rng(std::uint32_t seed) : engine_(seed) {}
    // Uniform in 0 .. n-1, n >= 1.
    int Below(int n);

  private:
    std::mt19937 engine_;
};

struct DealerSettings {
    std::uint32_t seed = 1;
    int fixedSeat = 0;         // 1..10, or 0 for a random seat each hand
    bool backs = true;         // other seats hold face-down cards
    bool startAtRiver = false; // the first hand shows up complete, at the river
    int hands = 0;             // hands to play, 0 for no end
};

class Dealer {
  public:
    explicit Dealer(const DealerSettings& settings);

    const TableState& State() const { return state_; }
    // True once the pause after the last hand has been shown.
    bool Finished() const;
    // Moves to what the table shows next: pockets, flop, turn, river, a
    // pause, then the next hand's pockets.
    const TableState& Next();

  private:
    Hand Deal(int number);

    DealerSettings settings_;
    Rng rng_;
    TableState state_;
};

// One line of the demo's output for a state, without the line end:
//   stage: none hand: 3
//   stage: flop hand: 3 seat: 5 backs: 2,7,9 cards: Ah Kd 7c 8s 9h
// "backs: -" when no other seat holds cards.
std::string StageLine(const TableState& state);

} // namespace quorvel::demo
