#include "evaluator.h"

namespace quorvel {

namespace {

constexpr const char* kCategoryNames[10] = {nullptr,  "Str. Flush", "4 of a Kind", "Full House",
                                            "Flush",  "Straight",   "3 of a Kind", "2 Pairs",
                                            "1 Pair", "High Card"};

// Appends the high values of a rank mask (bit 0 the two .. bit 12 the ace),
// highest first, to v from place on, until place 5 or n values.
void Append(HandValue& v, int& place, std::uint32_t mask, int n) {
    for (; n > 0 && mask && place <= 5; --n) {
        const int b = 31 - std::countl_zero(mask);
        v[place++] = b + 2;
        mask &= ~(1u << b);
    }
}

} // namespace

HandValue HandValueRecord::Values() const {
    HandValue v;
    for (int place = 0; place < 6; ++place) v[place] = (*this)[place];
    return v;
}

HandValue detail::ValuesOfGrid(std::uint64_t grid) {
    HandValue v = {};
    const RankCounts c = CountRanks(grid);
    const HandCategory category = Categorise(grid, c);
    v[0] = category;
    // High-value masks: bit 0 the two .. bit 12 the ace.
    const std::uint32_t any = c.any >> 1, four = c.four >> 1;
    const std::uint32_t threes = (c.three & ~c.four) >> 1, pairs = (c.two & ~c.three) >> 1;
    int place = 1;
    switch (category) {
    case 1:
    case 5: {
        std::uint32_t lane = c.any;
        if (category == 1)
            lane =
                static_cast<std::uint32_t>(grid >> (std::countr_zero(FlushLanes(c.suits)) & ~15)) &
                0x3FFF;
        v[1] = static_cast<std::int32_t>(StraightTop(lane));
        break;
    }
    case 2:
        Append(v, place, four, 1);
        Append(v, place, any & ~four, 1);
        break;
    case 3: {
        // The higher three plays; the best other rank with two or more is the pair.
        const std::uint32_t three = 1u << (31 - std::countl_zero(threes));
        Append(v, place, three, 1);
        Append(v, place, (c.two >> 1) & ~three, 1);
        break;
    }
    case 4:
        Append(v, place,
               static_cast<std::uint32_t>(grid >> (std::countr_zero(FlushLanes(c.suits)) & ~15)) >>
                       1 &
                   0x1FFF,
               5);
        break;
    case 6:
        Append(v, place, threes, 1);
        Append(v, place, any & ~threes, 2);
        break;
    case 7:
        Append(v, place, pairs, 3);
        break;
    case 8:
        Append(v, place, pairs, 1);
        Append(v, place, any & ~pairs, 3);
        break;
    case 9:
        Append(v, place, any, 5);
        break;
    default:
        break;
    }
    return v;
}

bool CalcContext::HandGridMarked(int rank, int suit) const {
    if (rank < 1 || rank > 13 || suit < 0 || suit > 3) return false;
    return (HandGrid >> (16 * suit + (rank == 1 ? 13 : rank - 1))) & 1;
}

void HandCategoryName(std::int32_t category, std::string& text) {
    if (category >= 1 && category <= 9) text = kCategoryNames[category];
}

} // namespace quorvel
