// One stage line of the demo table's output, as both demo tables write it:
// "stage: flop hand: 3 seat: 5 backs: 2,7 cards: Ah Kd 7c 8s 9h".
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace quorvel::shown_stage {

struct Shown {
    std::string stage;
    int hand = 0;
    int seat = 0;
    std::vector<int> backs;
    std::vector<std::string> cards;
    int BoardCount() const { return stage == "none" ? 0 : static_cast<int>(cards.size()) - 2; }
};

inline Shown Parse(const std::string& line) {
    Shown s;
    std::istringstream in(line);
    std::string key, value;
    while (in >> key) {
        if (key == "cards:") {
            while (in >> value) s.cards.push_back(value);
        } else if (in >> value) {
            if (key == "stage:") s.stage = value;
            if (key == "hand:") s.hand = std::stoi(value);
            if (key == "seat:") s.seat = std::stoi(value);
            if (key == "backs:" && value != "-") {
                std::istringstream list(value);
                for (std::string n; std::getline(list, n, ',');) s.backs.push_back(std::stoi(n));
            }
        }
    }
    return s;
}

} // namespace quorvel::shown_stage
