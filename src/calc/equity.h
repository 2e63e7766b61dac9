// Equity: the share of the pot a hand wins against random opponents, the rest
// of the board dealt at random. Pure functions; each call keeps its own state.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quorvel {

inline constexpr int kMaxOpponents = 9;
// Deals of one Monte Carlo figure: a standard error near 0.1 points.
inline constexpr std::int64_t kMonteCarloDeals = 200'000;

// The number of opponents a command line gives as text ("3"): 1..kMaxOpponents,
// nothing for anything else.
std::optional<int> OpponentsFromText(std::string_view text);
// Why a --opponents value was refused, in the words every program uses.
std::string BadOpponentsMessage(std::string_view text);

struct Equity {
    int opponents = 0;
    // Fractions of 1: equity = win + the shares of split pots (1/2 of a
    // two-way split, 1/3 of a three-way split...); split is the chance of any split.
    double equity = 0, win = 0, split = 0;
    // Counted over every deal, or estimated from kMonteCarloDeals random deals.
    bool exact = false;
    // Standard error of the equity (0 when exact).
    double standardError = 0;
    // Showdowns counted (exact) or deals made (Monte Carlo).
    std::int64_t deals = 0;
};

// Index 0..168 of a starting hand: 13 * high + low for a suited hand, 13 *
// low + high for an offsuit hand and 14 * rank for a pair, rank indexes 0
// (the two) .. 12 (the ace). Cards are card numbers 1..52.
int StartingHandIndex(int first, int second);

// Exact counts of a starting hand against one random hand before the flop:
// every opponent holding and board.
struct HeadsUpCounts {
    std::int64_t wins = 0, splits = 0, showdowns = 0;
};
// The table of all 169, by StartingHandIndex, made by quorvel-preflop-table.
extern const HeadsUpCounts kPreflopHeadsUp[169];

// Counts one starting hand (card numbers) against every holding and board,
// the way kPreflopHeadsUp was made; 2,097,572,400 showdowns.
HeadsUpCounts CountPreflopHeadsUp(int first, int second);

// Equity of the two hole cards with 0, 3, 4 or 5 board cards (card numbers
// 1..52, all different) against 1..kMaxOpponents opponents. Exact heads-up
// (the 169-hand table before the flop, every deal after it); Monte Carlo with
// a seed taken from the cards otherwise, so the same cards give the same
// figure. Nothing for cards or counts out of range.
std::optional<Equity> CalcEquity(std::span<const int> hole, std::span<const int> board,
                                 int opponents);

// The Monte Carlo estimate whatever the number of opponents, with its seed:
// the tests hold it against the exact figures.
std::optional<Equity> MonteCarloEquity(std::span<const int> hole, std::span<const int> board,
                                       int opponents, std::int64_t deals, std::uint64_t seed);

} // namespace quorvel
