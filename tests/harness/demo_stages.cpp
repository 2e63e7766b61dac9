/*
 * Turns log lines that begin with "stage:" into DemoStage records, and renders card lists either
 * as the padded caption or joined by single blanks.
 */
#include "demo_stages.h"

#include <sstream>

namespace quorvel::e2e {

std::optional<DemoStage> ParseStage(const Line& line) {
    std::istringstream in(line.text);
    std::string word;
    DemoStage s;
    s.time = line.time;
    s.text = line.text;
    // A line counts only when its first word is "stage:" and a stage word follows it; any other
    // line yields nothing.
    if (!(in >> word) || word != "stage:" || !(in >> s.stage)) return std::nullopt;
    // Unknown keys such as "seat:" and "backs:" are skipped word by word, and every word after
    // "cards:" becomes a card, so cards must come last.
    while (in >> word) {
        if (word == "hand:") {
            in >> s.hand;
        } else if (word == "cards:") {
            while (in >> word) s.cards.push_back(word);
        }
    }
    return s;
}

std::string CaptionOf(const std::vector<std::string>& cards) {
    std::string caption = "   ";
    for (const auto& c : cards) caption += c + " ";
    return caption;
}

std::string Join(const std::vector<std::string>& words) {
    std::string text;
    for (const auto& w : words) text += (text.empty() ? "" : " ") + w;
    return text;
}

} // namespace quorvel::e2e
