#include "hand_tables.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <utility>
#include <vector>

#include "evaluator.h"

namespace quorvel::detail {

HandTables gHandTables;

namespace {

// Grid bit of rank index i (0 the two .. 12 the ace) in suit s.
std::uint64_t IndexBit(int i, int s) {
    return CardBit(i == 12 ? 1 : i + 2, s);
}

PackedHandValue Pack(const HandValue& v) {
    PackedHandValue p = 0;
    for (int place = 0; place < 6; ++place) p = (p << 4) | static_cast<std::uint32_t>(v[place]);
    return p;
}

// The standard order of hands, before it is made dense: category (8 straight
// flush .. 0 high card) in bits 20..23, then up to five rank indexes + 1,
// highest first. count[i] is how many cards of rank index i; flushMask, when
// not 0, is the flush suit's ranks, which then decide alone.
std::uint32_t StandardOrder(const std::array<int, 13>& count, std::uint32_t flushMask) {
    std::uint32_t order = 0;
    int place = 0;
    auto put = [&](int index) {
        if (place < 5) order |= static_cast<std::uint32_t>(index + 1) << (16 - 4 * place++);
    };
    // Highest straight in a rank mask (the ace also plays low), as its top index.
    auto straightTop = [](std::uint32_t mask) {
        const std::uint32_t m = (mask << 1) | (mask >> 12 & 1); // bit 0 the ace played low
        const std::uint32_t runs = m & (m >> 1) & (m >> 2) & (m >> 3) & (m >> 4);
        return runs ? 31 - std::countl_zero(runs) + 3 : -1; // top of the run, as a rank index
    };
    auto topOf = [&](std::uint32_t mask, int n) {
        for (int i = 12; i >= 0 && n > 0; --i)
            if (mask >> i & 1) put(i), --n;
    };
    if (flushMask) {
        const int top = straightTop(flushMask);
        if (top >= 0) {
            put(top);
            return (8u << 20) | order;
        }
        topOf(flushMask, 5);
        return (5u << 20) | order;
    }
    std::uint32_t any = 0, pairs = 0;
    int four = -1, three = -1;
    for (int i = 12; i >= 0; --i) {
        if (count[i]) any |= 1u << i;
        if (count[i] == 4 && four < 0) four = i;
        if (count[i] == 3 && three < 0) three = i;
    }
    if (four >= 0) {
        put(four);
        topOf(any & ~(1u << four), 1);
        return (7u << 20) | order;
    }
    if (three >= 0) {
        // The best other rank with two cards or more makes the pair.
        for (int i = 12; i >= 0; --i)
            if (i != three && count[i] >= 2) {
                put(three);
                put(i);
                return (6u << 20) | order;
            }
    }
    if (const int top = straightTop(any); top >= 0) {
        put(top);
        return (4u << 20) | order;
    }
    if (three >= 0) {
        put(three);
        topOf(any & ~(1u << three), 2);
        return (3u << 20) | order;
    }
    for (int i = 12; i >= 0; --i)
        if (count[i] == 2) pairs |= 1u << i;
    if (std::popcount(pairs) >= 2) {
        const int hi = 31 - std::countl_zero(pairs);
        const int lo = 31 - std::countl_zero(pairs & ~(1u << hi));
        put(hi);
        put(lo);
        topOf(any & ~(1u << hi) & ~(1u << lo), 1);
        return (2u << 20) | order;
    }
    if (pairs) {
        const int p = 31 - std::countl_zero(pairs);
        put(p);
        topOf(any & ~(1u << p), 3);
        return (1u << 20) | order;
    }
    topOf(any, 5);
    return order;
}

struct Entry {
    std::uint32_t key;
    PackedHandValue value;
    std::uint32_t order;
};

void Build() {
    HandTables& t = gHandTables;
    // Every multiset of at most seven ranks, at most four of a rank, its cards
    // dealt round the suits so that no suit holds five: the evaluator's own
    // value, read from a grid, is the table's entry.
    std::vector<Entry> entries;
    entries.reserve(80'000);
    std::array<int, 13> count{};
    auto walk = [&](auto&& self, int index, int left) -> void {
        if (index == 13) {
            std::uint64_t grid = 0;
            std::uint32_t key = 0;
            int dealt = 0;
            for (int i = 0; i < 13; ++i)
                for (int c = 0; c < count[i]; ++c) {
                    grid |= IndexBit(i, dealt++ % 4);
                    key += kRankKeys[i];
                }
            entries.push_back({key, Pack(ValuesOfGrid(grid)), StandardOrder(count, 0)});
            return;
        }
        for (int c = 0; c <= std::min(4, left); ++c) {
            count[index] = c;
            self(self, index + 1, left - c);
        }
        count[index] = 0;
    };
    walk(walk, 0, 7);

    // Rows of keys laid over each other, the fullest first, each at the lowest
    // offset where its keys land on free slots; 64 offsets are tried at once.
    std::vector<std::vector<const Entry*>> rows(kRankRows);
    for (const Entry& e : entries) rows[e.key >> kRankRowBits].push_back(&e);
    std::vector<std::uint32_t> order(kRankRows);
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return rows[a].size() > rows[b].size();
    });
    std::vector<std::uint64_t> used((2 * kRankSlots) / 64 + 2, 0);
    auto window = [&](std::uint64_t pos) {
        const std::uint64_t w = pos >> 6, b = pos & 63;
        return b ? (used[w] >> b) | (used[w + 1] << (64 - b)) : used[w];
    };
    std::vector<std::pair<std::uint32_t, const Entry*>> placed;
    placed.reserve(entries.size());
    std::uint64_t firstFree = 0, slots = 0, lastOffset = 0;
    std::size_t lastSize = 0;
    for (std::uint32_t row : order) {
        if (rows[row].empty()) continue;
        while (used[firstFree >> 6] == ~std::uint64_t{0}) firstFree += 64;
        const std::uint32_t first = rows[row][0]->key & kRankRowMask;
        const std::uint64_t start = firstFree & ~std::uint64_t{63};
        std::uint64_t base = start > first ? start - first : 0;
        // A row rarely fits before the last row of its size: start there (the
        // check below still holds every row to the table's size).
        if (rows[row].size() == lastSize) base = std::max(base, lastOffset & ~std::uint64_t{63});
        for (;; base += 64) {
            std::uint64_t clash = 0;
            for (const Entry* e : rows[row]) {
                const std::uint64_t at = base + (e->key & kRankRowMask);
                if (at + 64 >= used.size() * 64) {
                    std::fprintf(stderr, "quorvel: the hand tables do not fit\n");
                    std::abort();
                }
                clash |= window(at);
                if (clash == ~std::uint64_t{0}) break;
            }
            if (clash == ~std::uint64_t{0}) continue;
            const std::uint64_t offset = base + std::countr_zero(~clash);
            for (const Entry* e : rows[row]) {
                const std::uint64_t at = offset + (e->key & kRankRowMask);
                used[at >> 6] |= std::uint64_t{1} << (at & 63);
                placed.push_back({static_cast<std::uint32_t>(at), e});
            }
            t.rowOffset[row] = static_cast<std::uint32_t>(offset);
            lastSize = rows[row].size();
            lastOffset = offset;
            slots = std::max(slots, offset + kRankRowMask + 1);
            break;
        }
    }
    // Every row's full width must stay inside the table, used keys or not.
    if (slots > kRankSlots) {
        std::fprintf(stderr, "quorvel: the hand tables need %llu slots, not %u\n",
                     static_cast<unsigned long long>(slots), kRankSlots);
        std::abort();
    }

    // Flushes: the flush suit's ranks decide alone (seven cards leave no room
    // for four of a kind or a full house beside a flush).
    std::vector<std::pair<std::uint32_t, std::uint32_t>> flushOrder; // mask, order
    for (std::uint32_t mask = 0; mask < 8192; ++mask) {
        if (std::popcount(mask) < 5) continue;
        std::uint64_t grid = 0;
        for (int i = 0; i < 13; ++i)
            if (mask >> i & 1) grid |= IndexBit(i, 0);
        t.flushValue[mask] = Pack(ValuesOfGrid(grid));
        flushOrder.push_back({mask, StandardOrder({}, mask)});
    }

    // Strength: the standard order made dense, 1 the weakest.
    std::vector<std::uint32_t> orders;
    for (const Entry& e : entries) orders.push_back(e.order);
    for (const auto& f : flushOrder) orders.push_back(f.second);
    std::sort(orders.begin(), orders.end());
    orders.erase(std::unique(orders.begin(), orders.end()), orders.end());
    auto dense = [&](std::uint32_t o) {
        return static_cast<std::uint16_t>(std::lower_bound(orders.begin(), orders.end(), o) -
                                          orders.begin() + 1);
    };
    for (const auto& [at, e] : placed) {
        t.value[at] = e->value;
        t.strength[at] = dense(e->order);
    }
    for (const auto& [mask, o] : flushOrder) t.flushStrength[mask] = dense(o);
}

} // namespace

void EnsureHandTables() {
    static const bool built = (Build(), true);
    (void)built;
}

HandKey KeyOfGrid(std::uint64_t grid) {
    HandKey h = kEmptyHandKey;
    for (int s = 0; s < 4; ++s) {
        // Bits 1..13 of the lane: the two .. the ace, each card once.
        std::uint32_t lane = static_cast<std::uint32_t>(grid >> (16 * s + 1)) & 0x1FFF;
        while (lane) {
            const int i = std::countr_zero(lane);
            lane &= lane - 1;
            h.key += kRankKeys[i] | (std::uint64_t{1} << (32 + 4 * s));
            h.grid |= IndexBit(i, s);
        }
    }
    return h;
}

} // namespace quorvel::detail
