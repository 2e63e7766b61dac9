/*
 * Turns a TableState into the texts shown around the cards and into each seat's plate, so every
 * front end shows the same words. Money formats every amount, for the pot line and for the plate
 * stacks. kNames is indexed by seat, 1 to kSeatCount, and its slot 0 is never shown.
 */
#include "table_layout.h"

#include <algorithm>

namespace quorvel::demo {

namespace {

constexpr std::array<const char*, kSeatCount + 1> kNames = {
    "",      "Marlow", "Tesska", "Brindle", "Okonjo", "Vantreu",
    "Sable", "Ferro",  "Quill",  "Haddie",  "Lumen"};

} // namespace

// Amounts are whole cents; 1250 gives "$12.50" and 105 gives part 5, so ".0" then "5", "$1.05".
std::string Money(int cents, bool playMoney) {
    if (playMoney) return std::to_string(cents);
    const int part = cents % 100;
    std::string text = "$";
    text += std::to_string(cents / 100);
    text += part < 10 ? ".0" : ".";
    return text + std::to_string(part);
}

std::string Subtitle(bool playMoney) {
    return playMoney ? "Play money  No Limit Hold'em" : "$0.50/$1  No Limit Hold'em";
}

std::string HandText(const TableState& state) {
    return state.hand.number > 0 ? "Hand #" + std::to_string(state.hand.number) : "";
}

std::string PotText(const TableState& state, bool playMoney) {
    if (state.stage == Stage::None)
        return state.hand.number > 0 ? "Waiting for the next hand" : "Waiting for players";
    // The pot array is indexed by stage, so each stage shows its own total.
    return "Pot: " + Money(state.hand.pot[static_cast<int>(state.stage)], playMoney);
}

SeatView ViewOfSeat(const TableState& state, int seat, bool playMoney) {
    const Hand& hand = state.hand;
    SeatView view;
    const bool dealt = state.stage != Stage::None;
    view.hero = dealt && seat == hand.seat;
    view.inHand = dealt && (seat == hand.seat || std::find(hand.backs.begin(), hand.backs.end(),
                                                           seat) != hand.backs.end());
    view.name = view.hero ? "You" : kNames[seat];
    // Between hands every seat shows its stack, and before the first hand the stack is empty; in a
    // hand, a seat without cards reads "Folded".
    if (view.inHand || !dealt)
        view.stack = hand.number > 0 ? Money(hand.stacks[seat], playMoney) : "";
    else
        view.stack = "Folded";
    return view;
}

} // namespace quorvel::demo
