/*
 * Converts between rank and suit codes and card text such as "Ah", using two index strings: a rank
 * code is its position in the rank string plus one, and a suit code is its position in the suit
 * string. Codes out of range give empty text rather than failing, and parsing reports failure with
 * an optional reason.
 */
#include "cards.h"

#include <cctype>

namespace quorvel {

namespace {
constexpr std::string_view kRankChars = "A23456789TJQK";
constexpr std::string_view kSuitChars = "cdhs";
} // namespace

void RankText(std::int32_t rank, std::string& text) {
    if (rank >= 1 && rank <= 13) text.assign(1, kRankChars[rank - 1]);
}

void SuitLetter(std::int32_t suit, std::string& text) {
    if (suit >= 0 && suit <= 3) text.assign(1, kSuitChars[suit]);
}

std::string CardText(std::int32_t rank, std::int32_t suit) {
    std::string r, s;
    RankText(rank, r);
    SuitLetter(suit, s);
    return r + s;
}

std::optional<ParsedCard> ParseCard(std::string_view text, std::string* why) {
    auto fail = [&](const std::string& reason) -> std::optional<ParsedCard> {
        if (why) *why = reason;
        return std::nullopt;
    };
    if (text.empty()) return fail("empty card");
    std::string_view rankPart = text.substr(0, text.size() - 1);
    char suitChar = static_cast<char>(std::tolower(static_cast<unsigned char>(text.back())));
    // One-character text such as "A" fails here. Among three-character texts, only a "10" rank
    // part survives, because any other two-character rank part fails below.
    if (text.size() < 2 || text.size() > 3)
        return fail("a card is a rank (A 2-9 T J Q K) followed by a suit (c d h s)");
    ParsedCard card;
    if (rankPart == "10") {
        card.rank = 10;
    } else if (rankPart.size() == 1) {
        char r = static_cast<char>(std::toupper(static_cast<unsigned char>(rankPart[0])));
        auto pos = kRankChars.find(r);
        if (pos == std::string_view::npos)
            return fail("unknown rank '" + std::string(rankPart) + "' (use A 2-9 T J Q K)");
        // Example: "td" uppercases to 'T', which sits at index 9, so the rank is 10, the same as
        // for "10d".
        card.rank = static_cast<Rank>(pos + 1);
    } else {
        return fail("unknown rank '" + std::string(rankPart) + "' (use A 2-9 T J Q K)");
    }
    auto spos = kSuitChars.find(suitChar);
    if (spos == std::string_view::npos)
        return fail("unknown suit '" + std::string(1, text.back()) + "' (use c d h s)");
    card.suit = SuitFromIndex(static_cast<int>(spos));
    return card;
}

} // namespace quorvel
