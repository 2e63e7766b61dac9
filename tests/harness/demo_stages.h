// What the demo table says it shows: its "stage: " lines, and the caption
// Quorvel gives the cards of a stage.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "e2e_process.h"

namespace quorvel::e2e {

// One line of a demo table: what it shows from `time` on.
struct DemoStage {
    Clock::time_point time;
    std::string stage; // none, pockets, flop, turn, river
    int hand = 0;
    std::vector<std::string> cards;
    std::string text; // the line itself
};

// "stage: flop hand: 1 seat: 5 backs: 2,7 cards: Ah Kd 7c 8s 9h"; nothing for
// any other line.
std::optional<DemoStage> ParseStage(const Line& line);

// "   Ah Kd 7c 8s 9h ", the caption Quorvel gives those cards.
std::string CaptionOf(const std::vector<std::string>& cards);

// The words with one blank between them.
std::string Join(const std::vector<std::string>& words);

} // namespace quorvel::e2e
