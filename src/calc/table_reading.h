// What one look at the table saw, as the card reader hands it to the window's
// state: the seat with the player's face-up cards and the cards recognised.
#pragma once

#include <array>
#include <optional>
#include <span>

#include "cards.h"

namespace quorvel {

struct TableReading {
    // The table window could not be read any more: it has gone.
    bool lost = false;
    // The seat (1..10) with the player's face-up cards, or -1 for none.
    int pocketSeat = -1;
    // The pocket cards (table cards 1 and 2) and board cards (3..7) that were
    // recognised; a position that was not recognised is empty. The board is
    // only looked at once both pocket cards are recognised.
    std::array<std::optional<TKarta>, 2> pockets;
    std::array<std::optional<TKarta>, 5> board;
    // The table changed while it was read, so the cards may come from two
    // different pictures.
    bool torn = false;
};

// A reading at seat 1 in which every card was recognised: the two pocket cards,
// then the board cards in order (at most five).
TableReading ReadingOfCards(std::span<const ParsedCard> cards);

} // namespace quorvel
