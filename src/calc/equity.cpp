#include "equity.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "evaluator.h"
#include "hand_tables.h"

namespace quorvel {

namespace {

using detail::AddKeys;
using detail::CardKey;
using detail::HandKey;

// Rank index 0 (the two) .. 12 (the ace) of card number 1..52.
int RankIndex(int card) {
    const int rank = RankOfCardNumber(card);
    return rank == 1 ? 12 : rank - 2;
}

// The cards are card numbers, all different, in the counts a hand can have.
bool ValidCards(std::span<const int> hole, std::span<const int> board) {
    if (hole.size() != 2) return false;
    if (board.size() != 0 && board.size() != 3 && board.size() != 4 && board.size() != 5)
        return false;
    std::array<bool, kDeckSize + 1> seen{};
    for (std::span<const int> part : {hole, board})
        for (int c : part) {
            if (c < 1 || c > kDeckSize || seen[c]) return false;
            seen[c] = true;
        }
    return true;
}

// The cards of the deck not among the known ones, in card-number order.
int Remaining(std::span<const int> hole, std::span<const int> board,
              std::array<int, kDeckSize>& out) {
    std::array<bool, kDeckSize + 1> known{};
    for (int c : hole) known[c] = true;
    for (int c : board) known[c] = true;
    int n = 0;
    for (int c = 1; c <= kDeckSize; ++c)
        if (!known[c]) out[n++] = c;
    return n;
}

// The cards' keys added up; with the start of the suit counters when asked
// (a hand has it once: the board carries it, the hole cards add to it).
HandKey KeyOf(std::span<const int> cards, bool withStart) {
    HandKey h = withStart ? detail::kEmptyHandKey : HandKey{0, 0};
    for (int c : cards) h = AddKeys(h, CardKey(c));
    return h;
}

// Every way to complete the board from the remaining cards, and for each every
// opponent holding from what is left: the hero's wins and splits.
class HeadsUpCounter {
  public:
    HeadsUpCounter(const HandKey& hole, const int* remaining, int n)
        : hole_(hole), remaining_(remaining), n_(n) {}

    // Completes the board with `missing` more cards, each after index `from`.
    void Complete(const HandKey& board, int missing, int from, std::uint64_t taken) {
        if (missing == 0) {
            Showdowns(board, taken);
            return;
        }
        for (int i = from; i <= n_ - missing; ++i)
            Complete(AddKeys(board, CardKey(remaining_[i])), missing - 1, i + 1,
                     taken | std::uint64_t{1} << i);
    }

    HeadsUpCounts counts;

  private:
    void Showdowns(const HandKey& board, std::uint64_t taken) {
        const std::uint32_t hero = detail::StrengthOf(AddKeys(board, hole_));
        int left[kDeckSize];
        int m = 0;
        for (int i = 0; i < n_; ++i)
            if (!(taken >> i & 1)) left[m++] = remaining_[i];
        std::int64_t wins = 0, splits = 0;
        for (int a = 0; a < m - 1; ++a) {
            const HandKey withA = AddKeys(board, CardKey(left[a]));
            for (int b = a + 1; b < m; ++b) {
                const std::uint32_t theirs = detail::StrengthOf(AddKeys(withA, CardKey(left[b])));
                wins += theirs < hero;
                splits += theirs == hero;
            }
        }
        counts.wins += wins;
        counts.splits += splits;
        counts.showdowns += static_cast<std::int64_t>(m) * (m - 1) / 2;
    }

    HandKey hole_;
    const int* remaining_;
    int n_;
};

HeadsUpCounts CountHeadsUp(std::span<const int> hole, std::span<const int> board) {
    detail::EnsureHandTables();
    std::array<int, kDeckSize> remaining;
    const int n = Remaining(hole, board, remaining);
    HeadsUpCounter counter(KeyOf(hole, false), remaining.data(), n);
    counter.Complete(KeyOf(board, true), 5 - static_cast<int>(board.size()), 0, 0);
    return counter.counts;
}

Equity FromCounts(const HeadsUpCounts& c) {
    Equity e;
    e.opponents = 1;
    e.exact = true;
    e.deals = c.showdowns;
    if (c.showdowns > 0) {
        const auto n = static_cast<double>(c.showdowns);
        e.win = static_cast<double>(c.wins) / n;
        e.split = static_cast<double>(c.splits) / n;
        e.equity = (static_cast<double>(c.wins) + 0.5 * static_cast<double>(c.splits)) / n;
    }
    return e;
}

// splitmix64: a small, fast generator whose whole state is one number.
class Random {
  public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in 0..n-1 (n small: the bias is below 2^-26).
    int Below(int n) {
        return static_cast<int>(((Next() >> 32) * static_cast<std::uint64_t>(n)) >> 32);
    }

  private:
    std::uint64_t state_;
};

// The same cards give the same seed, in whatever order they come.
std::uint64_t SeedOf(std::span<const int> hole, std::span<const int> board, int opponents) {
    std::array<int, 2> h = {hole[0], hole[1]};
    std::sort(h.begin(), h.end());
    // Missing board cards are 0 and sort first; the count is in the seed too.
    std::array<int, 5> b{};
    std::copy(board.begin(), board.end(), b.begin());
    std::sort(b.begin(), b.end());
    std::uint64_t seed = 0x51A7E5EEDull + static_cast<std::uint64_t>(opponents);
    for (int c : h) seed = seed * 131 + static_cast<std::uint64_t>(c);
    seed = seed * 131 + board.size();
    for (int c : b) seed = seed * 131 + static_cast<std::uint64_t>(c);
    return Random(seed).Next();
}

} // namespace

std::optional<int> OpponentsFromText(std::string_view text) {
    int n = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (error != std::errc() || end != text.data() + text.size() || n < 1 || n > kMaxOpponents)
        return std::nullopt;
    return n;
}

std::string BadOpponentsMessage(std::string_view text) {
    return "--opponents takes a number of opponents from 1 to 9, not '" + std::string(text) + "'";
}

int StartingHandIndex(int first, int second) {
    const int a = RankIndex(first), b = RankIndex(second);
    const int high = std::max(a, b), low = std::min(a, b);
    if (a == b) return 14 * a;
    return SuitOfCardNumber(first) == SuitOfCardNumber(second) ? 13 * high + low : 13 * low + high;
}

HeadsUpCounts CountPreflopHeadsUp(int first, int second) {
    const int hole[2] = {first, second};
    return CountHeadsUp(hole, {});
}

std::optional<Equity> MonteCarloEquity(std::span<const int> hole, std::span<const int> board,
                                       int opponents, std::int64_t deals, std::uint64_t seed) {
    if (!ValidCards(hole, board) || opponents < 1 || opponents > kMaxOpponents || deals < 2)
        return std::nullopt;
    detail::EnsureHandTables();
    std::array<int, kDeckSize> deck;
    const int n = Remaining(hole, board, deck);
    const int missing = 5 - static_cast<int>(board.size());
    const int dealt = missing + 2 * opponents;
    const HandKey holeKey = KeyOf(hole, false), boardKey = KeyOf(board, true);
    Random random(seed);
    std::int64_t wins = 0, splits = 0;
    double shares = 0, squares = 0;
    for (std::int64_t deal = 0; deal < deals; ++deal) {
        // The first `dealt` places of the deck, shuffled: any order of the
        // deck before gives uniform deals.
        for (int k = 0; k < dealt; ++k) std::swap(deck[k], deck[k + random.Below(n - k)]);
        HandKey full = boardKey;
        for (int k = 0; k < missing; ++k) full = AddKeys(full, CardKey(deck[k]));
        const std::uint32_t hero = detail::StrengthOf(AddKeys(full, holeKey));
        std::uint32_t best = 0;
        int tied = 0;
        for (int o = 0; o < opponents; ++o) {
            const int* cards = &deck[missing + 2 * o];
            const std::uint32_t theirs =
                detail::StrengthOf(AddKeys(AddKeys(full, CardKey(cards[0])), CardKey(cards[1])));
            tied = theirs > best ? 0 : tied;
            best = std::max(best, theirs);
            tied += theirs == best;
        }
        if (hero > best) {
            ++wins;
            shares += 1;
            squares += 1;
        } else if (hero == best) {
            ++splits;
            const double share = 1.0 / (tied + 1);
            shares += share;
            squares += share * share;
        }
    }
    Equity e;
    e.opponents = opponents;
    e.deals = deals;
    const auto d = static_cast<double>(deals);
    e.win = static_cast<double>(wins) / d;
    e.split = static_cast<double>(splits) / d;
    e.equity = shares / d;
    const double variance = std::max(0.0, squares / d - e.equity * e.equity) * d / (d - 1);
    e.standardError = std::sqrt(variance / d);
    return e;
}

std::optional<Equity> CalcEquity(std::span<const int> hole, std::span<const int> board,
                                 int opponents) {
    if (!ValidCards(hole, board) || opponents < 1 || opponents > kMaxOpponents) return std::nullopt;
    if (opponents == 1) {
        if (board.empty()) return FromCounts(kPreflopHeadsUp[StartingHandIndex(hole[0], hole[1])]);
        return FromCounts(CountHeadsUp(hole, board));
    }
    return MonteCarloEquity(hole, board, opponents, kMonteCarloDeals,
                            SeedOf(hole, board, opponents));
}

} // namespace quorvel
