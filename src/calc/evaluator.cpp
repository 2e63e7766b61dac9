#include "evaluator.h"

namespace quorvel {

namespace {
constexpr const char* kCategoryNames[10] = {
    nullptr,    "Str. Flush", "4 of a Kind", "Full House", "Flush",
    "Straight", "3 of a Kind", "2 Pairs",    "1 Pair",     "High Card"};
} // namespace

namespace {
// How many tie values each category takes from the lead and from the kicker mask.
constexpr int kLead[10] = {0, 1, 1, 1, 5, 1, 1, 3, 1, 5};
constexpr int kKick[10] = {0, 0, 1, 1, 0, 0, 2, 0, 3, 0};

// High value of the n-th highest rank (n from 1) of a mask, or 0.
std::int32_t NthHighest(std::uint32_t mask, int n) {
    for (; mask; --n) {
        const int b = 31 - std::countl_zero(mask);
        if (n == 1) return b + 2;
        mask &= ~(1u << b);
    }
    return 0;
}
} // namespace

std::int32_t HandValueRecord::operator[](int place) const {
    const std::uint32_t c = category();
    if (place == 0) return static_cast<std::int32_t>(c);
    if (c < 1 || c > 9 || place < 1 || place > 5) return 0;
    const int leadCount = kLead[c];
    if (place <= leadCount) return NthHighest(lead(), place);
    return place - leadCount <= kKick[c] ? NthHighest(kick(), place - leadCount) : 0;
}

HandValue HandValueRecord::Values() const {
    HandValue v;
    for (int p = 0; p < 6; ++p) v[p] = (*this)[p];
    return v;
}

bool HandGridMarked(int rank, int suit) {
    if (rank < 1 || rank > 13 || suit < 0 || suit > 3) return false;
    return (HandGrid >> (16 * suit + rank)) & 1;
}

void HandCategoryName(std::int32_t category, std::string& text) {
    if (category >= 1 && category <= 9) text = kCategoryNames[category];
}

} // namespace quorvel
