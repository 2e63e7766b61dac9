/*
 * Runs the demo table's deals. Dealer::Next walks one hand through pockets, flop, turn and river,
 * then a pause at None, and calls Deal for each new hand. Every random choice comes from
 * Rng::Below in a fixed order of draws, so one seed always gives the same hands. StageLine turns
 * the current TableState into the printed line, using CardName and BoardCount to show the player's
 * cards and only the board cards face up at that stage.
 */
#include "dealer.h"

#include <algorithm>
#include <numeric>

namespace quorvel::demo {

// Pockets and None show no board, so both fall to the default of 0.
int BoardCount(Stage stage) {
    switch (stage) {
    case Stage::Flop:
        return 3;
    case Stage::Turn:
        return 4;
    case Stage::River:
        return 5;
    default:
        return 0;
    }
}

const char* StageName(Stage stage) {
    switch (stage) {
    case Stage::Pockets:
        return "pockets";
    case Stage::Flop:
        return "flop";
    case Stage::Turn:
        return "turn";
    case Stage::River:
        return "river";
    default:
        return "none";
    }
}

std::string CardName(const Card& card) {
    // Index 0 is unused, so rank 1..13 maps straight onto A..K; suit 2 with rank 10 gives "Th".
    static constexpr char kRanks[] = "?A23456789TJQK";
    static constexpr char kSuits[] = "cdhs";
    return {kRanks[card.rank], kSuits[card.suit]};
}

int Rng::Below(int n) {
    // Rejection keeps every value equally likely.
    const std::uint32_t bound = static_cast<std::uint32_t>(n);
    // limit is the largest multiple of n not above 2^32-1. For n = 10, 4294967295 % 10 = 5, so
    // limit = 4294967290, and the accepted values 0..4294967289 split into ten equal groups.
    const std::uint32_t limit = 0xFFFFFFFFu - 0xFFFFFFFFu % bound;
    std::uint32_t v;
    do v = static_cast<std::uint32_t>(engine_());
    while (v >= limit);
    return static_cast<int>(v % bound);
}

Dealer::Dealer(const DealerSettings& settings) : settings_(settings), rng_(settings.seed) {}

bool Dealer::Finished() const {
    // After the river of the last hand, Next moves to None, so the pause is shown once before this
    // turns true; hands = 0 never finishes.
    return settings_.hands > 0 && state_.stage == Stage::None &&
           state_.hand.number >= settings_.hands;
}

const TableState& Dealer::Next() {
    switch (state_.stage) {
    case Stage::None:
        state_.hand = Deal(state_.hand.number + 1);
        // Only hand 1 may skip to the river. The hand number is kept through None, so the next
        // Deal counts on from it.
        state_.stage =
            settings_.startAtRiver && state_.hand.number == 1 ? Stage::River : Stage::Pockets;
        break;
    case Stage::Pockets:
        state_.stage = Stage::Flop;
        break;
    case Stage::Flop:
        state_.stage = Stage::Turn;
        break;
    case Stage::Turn:
        state_.stage = Stage::River;
        break;
    case Stage::River:
        state_.stage = Stage::None;
        break;
    }
    return state_;
}

// The order of the draws below decides the output: moving or adding a draw changes every later
// deal for the same seed.
Hand Dealer::Deal(int number) {
    Hand hand;
    hand.number = number;
    hand.seat = settings_.fixedSeat > 0 ? settings_.fixedSeat : 1 + rng_.Below(kSeatCount);

    if (settings_.backs) {
        std::vector<int> others;
        for (int s = 1; s <= kSeatCount; ++s)
            if (s != hand.seat) others.push_back(s);
        // count is 1..9 other seats. The loop is a partial Fisher-Yates shuffle that moves count
        // distinct seats to the front, and they are then sorted.
        const int count = 1 + rng_.Below(kSeatCount - 1);
        for (int i = 0; i < count; ++i)
            std::swap(others[i], others[i + rng_.Below(static_cast<int>(others.size()) - i)]);
        hand.backs.assign(others.begin(), others.begin() + count);
        std::sort(hand.backs.begin(), hand.backs.end());
    }

    // The button moves one seat clockwise each hand from a random start.
    const int firstDealer = 1 + rng_.Below(kSeatCount);
    // Hand 1 gets firstDealer itself: with firstDealer 3, (3 + 1 - 2 + 10) % 10 + 1 = 3, and
    // number 2 would give 4.
    hand.dealer = (firstDealer + number - 2 + kSeatCount) % kSeatCount + 1;

    std::array<int, 52> deck;
    std::iota(deck.begin(), deck.end(), 0);
    // Only the first seven places are shuffled, so the seven cards are distinct. Each value 0..51
    // maps to suit = v / 13 and rank = v % 13 + 1, so 40 is the two of spades.
    for (int i = 0; i < 7; ++i) std::swap(deck[i], deck[i + rng_.Below(52 - i)]);
    for (int i = 0; i < 7; ++i) {
        const Card card{deck[i] / 13, deck[i] % 13 + 1};
        if (i < 2)
            hand.pockets[i] = card;
        else
            hand.board[i - 2] = card;
    }

    // Stacks run from 2000 to 19999 cents, and index 0 stays 0.
    for (int s = 1; s <= kSeatCount; ++s) hand.stacks[s] = 2000 + rng_.Below(18000);
    const int players = 1 + static_cast<int>(hand.backs.size());
    int pot = 150; // the blinds
    hand.pot[static_cast<int>(Stage::Pockets)] = pot;
    for (Stage stage : {Stage::Flop, Stage::Turn, Stage::River}) {
        // Each street adds 0..4 bets of 50 cents per player holding cards: 4 players and a draw of
        // 3 add 600. pot[None] stays 0.
        pot += players * 50 * rng_.Below(5);
        hand.pot[static_cast<int>(stage)] = pot;
    }
    return hand;
}

std::string StageLine(const TableState& state) {
    std::string line = std::string("stage: ") + StageName(state.stage) +
                       " hand: " + std::to_string(state.hand.number);
    // The pause line carries only the stage and the last hand's number.
    if (state.stage == Stage::None) return line;
    const Hand& hand = state.hand;
    line += " seat: " + std::to_string(hand.seat) + " backs: ";
    if (hand.backs.empty()) line += "-";
    for (std::size_t i = 0; i < hand.backs.size(); ++i) {
        if (i) line += ',';
        line += std::to_string(hand.backs[i]);
    }
    line += " cards: " + CardName(hand.pockets[0]) + " " + CardName(hand.pockets[1]);
    for (int k = 0; k < BoardCount(state.stage); ++k) {
        line += ' ';
        line += CardName(hand.board[k]);
    }
    return line;
}

} // namespace quorvel::demo
