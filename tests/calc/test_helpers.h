#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "cards.h"
#include "evaluator.h"
#include "main_core.h"

namespace quorvel::testing {

// Cards from their text form ("Ah Kd 7c"); aborts the test on a typo.
inline std::vector<ParsedCard> Cards(const std::string& text) {
    std::vector<ParsedCard> out;
    std::istringstream in(text);
    std::string token;
    while (in >> token) {
        auto card = ParseCard(token);
        if (!card) throw std::invalid_argument("bad card in test: " + token);
        out.push_back(*card);
    }
    return out;
}

// Fills the context's slots with the cards, empty slots after them.
inline void FillSlots(CalcContext& calc, const std::string& text) {
    calc.ClearSlots();
    auto cards = Cards(text);
    for (std::size_t k = 0; k < cards.size(); ++k) {
        calc.SlotRank[k] = cards[k].rank;
        calc.SlotSuit[k] = cards[k].suit;
    }
}

// Puts the cards into table cards 1.. in order.
inline void SetTableCards(MainCore& core, const std::string& text) {
    auto cards = Cards(text);
    for (std::size_t k = 0; k < cards.size(); ++k) {
        core.TableCards[k + 1].SetRank(cards[k].rank);
        core.TableCards[k + 1].SetSuit(cards[k].suit);
    }
}

} // namespace quorvel::testing
