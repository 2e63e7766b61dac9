#include "evaluator.h"

namespace quorvel {

namespace detail {
namespace {

// The ranks of a grid by how many cards each has, as lane masks (bit 0 repeats
// the ace), and the four suit counts as 16-bit lanes.
struct RankCounts {
    std::uint32_t any, two, three, four;
    std::uint64_t suits;
};

RankCounts CountRanks(std::uint64_t grid) {
    const std::uint32_t s0 = grid & 0xFFFF, s1 = (grid >> 16) & 0xFFFF;
    const std::uint32_t s2 = (grid >> 32) & 0xFFFF, s3 = static_cast<std::uint32_t>(grid >> 48);
    // Suit counts over bits 1..13, each card once, all four lanes at once.
    std::uint64_t c = grid & 0x3FFE3FFE3FFE3FFEull;
    c = c - ((c >> 1) & 0x5555555555555555ull);
    c = (c & 0x3333333333333333ull) + ((c >> 2) & 0x3333333333333333ull);
    c = (c + (c >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    c = (c + (c >> 8)) & 0x00FF00FF00FF00FFull;
    return {s0 | s1 | s2 | s3, (s0 & s1) | (s2 & s3) | ((s0 | s1) & (s2 | s3)),
            (s0 & s1 & (s2 | s3)) | (s2 & s3 & (s0 | s1)), s0 & s1 & s2 & s3, c};
}

// Top card (5..14) of the highest straight in a lane, or 0.
std::uint32_t StraightTop(std::uint32_t lane) {
    // Bit b stands for the card of value b + 1: the ace at 0 and again at 13.
    const std::uint32_t runs = lane & (lane >> 1) & (lane >> 2) & (lane >> 3) & (lane >> 4);
    return runs ? static_cast<std::uint32_t>(36 - std::countl_zero(runs)) : 0;
}

// The suit lanes holding five cards or more (bit 3 of the lane set); there are
// at most seven distinct cards, so count + 3 reaches bit 3 only from five.
constexpr std::uint64_t FlushLanes(std::uint64_t suitCounts) {
    return (suitCounts + 0x0003000300030003ull) & 0x0008000800080008ull;
}

// The category of the cards of a grid whose ranks are counted.
HandCategory Categorise(std::uint64_t grid, const RankCounts& c) {
    if (const std::uint64_t flush = FlushLanes(c.suits)) [[unlikely]] {
        // Seven cards hold one flush at most, and it leaves no room for four of a
        // kind or a full house.
        const auto lane = static_cast<std::uint32_t>(grid >> (std::countr_zero(flush) & ~15));
        return StraightTop(lane & 0x3FFF) ? 1 : 4;
    }
    // Bit 0 repeats the ace, so rank masks are counted from bit 1.
    const std::uint32_t pairs = (c.two & ~c.three) >> 1, threes = (c.three & ~c.four) >> 1;
    HandCategory cat = 9;
    cat = pairs ? 8 : cat;
    cat = (pairs & (pairs - 1)) ? 7 : cat;
    cat = threes ? 6 : cat;
    cat = StraightTop(c.any) ? 5 : cat;
    // A three with a pair, or two threes.
    cat = (threes && ((c.two >> 1) & ((c.two >> 1) - 1))) ? 3 : cat;
    cat = c.four ? 2 : cat;
    return cat;
}

} // namespace
} // namespace detail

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
