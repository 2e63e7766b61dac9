#include "evaluator.h"

namespace quorvel {

namespace {
constexpr const char* kCategoryNames[10] = {
    nullptr,    "Str. Flush", "4 of a Kind", "Full House", "Flush",
    "Straight", "3 of a Kind", "2 Pairs",    "1 Pair",     "High Card"};
} // namespace

bool HandGridMarked(int rank, int suit) {
    if (rank < 1 || rank > 13 || suit < 0 || suit > 3) return false;
    return (HandGrid >> (16 * suit)) & detail::kRankBit[rank];
}

void HandCategoryName(std::int32_t category, std::string& text) {
    if (category >= 1 && category <= 9) text = kCategoryNames[category];
}

} // namespace quorvel
