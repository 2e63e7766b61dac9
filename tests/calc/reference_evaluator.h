// A plain, slow evaluator that walks a 13 x 4 grid the obvious way; the fast
// evaluator must agree with it on every hand.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace quorvel::testing {

inline std::array<std::int32_t, 6> ReferenceEvaluate(const std::int32_t ranks[7],
                                                     const std::int32_t suits[7]) {
    // Row 0 stays unused so ranks index rows directly; out-of-range ranks or suits are dropped,
    // and a card given twice marks the same square once.
    bool grid[14][4] = {};
    for (int k = 0; k < 7; ++k)
        if (ranks[k] >= 1 && ranks[k] <= 13 && suits[k] >= 0 && suits[k] <= 3)
            grid[ranks[k]][suits[k]] = true;
    auto count = [&](int r) { return grid[r][0] + grid[r][1] + grid[r][2] + grid[r][3]; };
    // Aces are rank 1 but count as 14 in the tie values.
    auto high = [](int r) { return r == 1 ? 14 : r; };
    // Ranks ordered by high value, best first.
    const int order[13] = {1, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2};
    std::array<std::int32_t, 6> v = {};

    // Straight flushes walk each suit from the king down: a run of five ending at r tops out at r
    // + 4, so 9-8-7-6-5 returns 9 and 5-4-3-2-A, ending at r = 1, returns 5; ten to king with the
    // ace returns 14 before any lower run is reached.
    for (int s = 0; s < 4; ++s) {
        int run = 0;
        for (int r = 13; r >= 1; --r) {
            run = grid[r][s] ? run + 1 : 0;
            if (run == 5) return {1, r + 4, 0, 0, 0, 0};
            if (run == 4 && r == 10 && grid[1][s]) return {1, 14, 0, 0, 0, 0};
        }
    }
    // Seven cards hold at most one four of a kind, so the first found is the only one; its kicker
    // is the best other rank present.
    for (int r = 1; r <= 13; ++r) {
        if (count(r) == 4) {
            v = {2, high(r), 0, 0, 0, 0};
            for (int o : order)
                if (o != r && count(o) > 0) {
                    v[2] = high(o);
                    break;
                }
            return v;
        }
    }
    int three = 0;
    for (int o : order)
        if (count(o) == 3) {
            three = o;
            break;
        }
    // Any second rank with two or more cards fills the house, a second three of a kind included,
    // as 9-9-9-5-5-5-K gives 9 over 5.
    if (three) {
        for (int o : order)
            if (o != three && count(o) >= 2) return {3, high(three), high(o), 0, 0, 0};
    }
    for (int s = 0; s < 4; ++s) {
        int n = 0;
        for (int r = 1; r <= 13; ++r) n += grid[r][s];
        if (n >= 5) {
            v = {4, 0, 0, 0, 0, 0};
            int place = 1;
            for (int o : order)
                if (grid[o][s] && place <= 5) v[place++] = high(o);
            return v;
        }
    }
    {
        int run = 0;
        for (int r = 13; r >= 1; --r) {
            run = count(r) ? run + 1 : 0;
            if (run == 5) return {5, r + 4, 0, 0, 0, 0};
            if (run == 4 && r == 10 && count(1)) return {5, 14, 0, 0, 0, 0};
        }
    }
    if (three) {
        v = {6, high(three), 0, 0, 0, 0};
        int place = 2;
        for (int o : order)
            if (o != three && count(o) > 0 && place <= 3) v[place++] = high(o);
        return v;
    }
    std::vector<int> pairs;
    for (int o : order)
        if (count(o) == 2) pairs.push_back(o);
    // Two pairs keep up to three pair ranks, best first, in places 1 to 3 and no kicker.
    if (pairs.size() >= 2) {
        v = {7, 0, 0, 0, 0, 0};
        for (std::size_t i = 0; i < pairs.size() && i < 3; ++i) v[i + 1] = high(pairs[i]);
        return v;
    }
    if (pairs.size() == 1) {
        v = {8, high(pairs[0]), 0, 0, 0, 0};
        int place = 2;
        for (int o : order)
            if (o != pairs[0] && count(o) > 0 && place <= 4) v[place++] = high(o);
        return v;
    }
    v = {9, 0, 0, 0, 0, 0};
    int place = 1;
    for (int o : order)
        if (count(o) > 0 && place <= 5) v[place++] = high(o);
    return v;
}

} // namespace quorvel::testing
