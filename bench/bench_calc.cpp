// Speed of the evaluator and of the display refreshes the window runs on a stage change.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <random>
#include <vector>

#include "cards.h"
#include "equity.h"
#include "evaluator.h"
#include "main_core.h"

using namespace quorvel;

namespace {

struct SlotSet {
    std::int32_t ranks[kSlotCount];
    std::int32_t suits[kSlotCount];
};

// Random seven-card hands of distinct cards, made once.
const std::vector<SlotSet>& RandomHands() {
    static const std::vector<SlotSet> hands = [] {
        std::vector<SlotSet> out(10'000'000);
        std::mt19937_64 rng(2026);
        int deck[52];
        std::iota(deck, deck + 52, 1);
        for (auto& h : out) {
            for (int k = 0; k < kSlotCount; ++k) {
                std::swap(deck[k], deck[k + rng() % (52 - k)]);
                h.ranks[k] = RankOfCardNumber(deck[k]);
                h.suits[k] = SuitOfCardNumber(deck[k]);
            }
        }
        return out;
    }();
    return hands;
}

void BM_EvaluateHand(benchmark::State& state) {
    const auto& hands = RandomHands();
    CalcContext calc;
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (const auto& h : hands) sum += calc.EvaluateHand(h.ranks, h.suits);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(hands.size()));
}
BENCHMARK(BM_EvaluateHand)->Unit(benchmark::kMillisecond);

// The first n of those hands, a set that stays in the caches (3.5 MiB for
// 65536 hands). With few hands the branch predictor learns the sequence, so
// 4096 overstates the speed on fresh hands.
void BM_EvaluateHandCached(benchmark::State& state) {
    const auto n = static_cast<std::ptrdiff_t>(state.range(0));
    const std::vector<SlotSet> hands(RandomHands().begin(), RandomHands().begin() + n);
    CalcContext calc;
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (const auto& h : hands) sum += calc.EvaluateHand(h.ranks, h.suits);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(hands.size()));
}
BENCHMARK(BM_EvaluateHandCached)->Arg(4096)->Arg(65536);

// The same hands as card numbers 1..52, the form other evaluators take.
const std::vector<std::array<int, kSlotCount>>& RandomCardNumbers() {
    static const std::vector<std::array<int, kSlotCount>> hands = [] {
        std::vector<std::array<int, kSlotCount>> out(10'000'000);
        std::mt19937_64 rng(2026);
        int deck[52];
        std::iota(deck, deck + 52, 1);
        for (auto& h : out)
            for (int k = 0; k < kSlotCount; ++k) {
                std::swap(deck[k], deck[k + rng() % (52 - k)]);
                h[k] = deck[k];
            }
        return out;
    }();
    return hands;
}

// Random hands from card numbers: the category alone, or with the five tie
// values read out as well. Argument 2: 65,536 hands that stay in the caches
// (the rate of the evaluation itself; the 10 million hands' 280 MB stream
// from memory and cap the rate at what the memory delivers).
void BM_EvaluateCardNumbers(benchmark::State& state) {
    const bool values = state.range(0) != 0;
    const auto& all = RandomCardNumbers();
    const std::size_t n = state.range(1) ? 65536 : all.size();
    CalcContext calc;
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const auto& h = all[i];
            detail::HandKey key = detail::kEmptyHandKey;
            for (int c : h) key = detail::AddKeys(key, detail::CardKey(c));
            sum += calc.EvaluateKey(key);
            if (values) sum += calc.LastHandValue[5];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n));
}
BENCHMARK(BM_EvaluateCardNumbers)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"values", "cached"})
    ->Unit(benchmark::kMillisecond);

// The same hands as bytes, eight to a hand (the seventh card then a spare),
// the form the fastest evaluators are timed on.
const std::vector<std::array<std::uint8_t, 8>>& RandomCardBytes() {
    static const std::vector<std::array<std::uint8_t, 8>> hands = [] {
        std::vector<std::array<std::uint8_t, 8>> out(RandomCardNumbers().size());
        for (std::size_t i = 0; i < out.size(); ++i)
            for (int k = 0; k < kSlotCount; ++k)
                out[i][k] = static_cast<std::uint8_t>(RandomCardNumbers()[i][k]);
        return out;
    }();
    return hands;
}

// The packed value (category and five tie values) of random hands: the pure
// lookup, with no evaluation context to store into.
template <typename Hands> void PackedValues(benchmark::State& state, const Hands& all) {
    const std::size_t n = state.range(0) ? 65536 : all.size();
    for (auto _ : state) {
        std::uint64_t sum = 0;
        for (std::size_t i = 0; i < n; ++i) {
            detail::HandKey key = detail::kEmptyHandKey;
            for (int k = 0; k < kSlotCount; ++k)
                key = detail::AddKeys(key, detail::CardKey(all[i][k]));
            sum += detail::PackedValueOf(key);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n));
}
void BM_PackedValueFromInts(benchmark::State& state) {
    PackedValues(state, RandomCardNumbers());
}
BENCHMARK(BM_PackedValueFromInts)->ArgName("cached")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
void BM_PackedValueFromBytes(benchmark::State& state) {
    PackedValues(state, RandomCardBytes());
}
BENCHMARK(BM_PackedValueFromBytes)
    ->ArgName("cached")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

// All 133,784,560 seven-card hands in loop order, one card added at each
// level as the enumerations add them.
void BM_EvaluateAllHandsLoopOrder(benchmark::State& state) {
    CalcContext calc;
    using detail::AddKeys;
    using detail::CardKey;
    for (auto _ : state) {
        std::int64_t sum = 0, hands = 0;
        for (int a = 1; a <= 46; ++a) {
            const detail::HandKey ka = AddKeys(detail::kEmptyHandKey, CardKey(a));
            for (int b = a + 1; b <= 47; ++b) {
                const detail::HandKey kb = AddKeys(ka, CardKey(b));
                for (int c = b + 1; c <= 48; ++c) {
                    const detail::HandKey kc = AddKeys(kb, CardKey(c));
                    for (int d = c + 1; d <= 49; ++d) {
                        const detail::HandKey kd = AddKeys(kc, CardKey(d));
                        for (int e = d + 1; e <= 50; ++e) {
                            const detail::HandKey ke = AddKeys(kd, CardKey(e));
                            for (int f = e + 1; f <= 51; ++f) {
                                const detail::HandKey kf = AddKeys(ke, CardKey(f));
                                for (int g = f + 1; g <= 52; ++g) {
                                    sum += calc.EvaluateWithCard(kf, g);
                                    ++hands;
                                }
                            }
                        }
                    }
                }
            }
        }
        benchmark::DoNotOptimize(sum);
        if (hands != 133'784'560) state.SkipWithError("not every hand was evaluated");
    }
    state.SetItemsProcessed(state.iterations() * 133'784'560LL);
}
BENCHMARK(BM_EvaluateAllHandsLoopOrder)->Unit(benchmark::kMillisecond)->Iterations(2);

void SetCards(MainCore& core, const std::vector<std::pair<int, int>>& cards) {
    for (std::size_t k = 0; k < cards.size(); ++k) {
        core.TableCards[k + 1].SetRank(cards[k].first);
        core.TableCards[k + 1].SetSuit(static_cast<Suit>(cards[k].second));
    }
}

// The costliest refresh: the flop with two cards to come, then the hand value.
void BM_FlopRefreshTwoCards(benchmark::State& state) {
    MainCore core;
    core.FormCreate();
    SetCards(core, {{1, 2}, {13, 1}, {7, 0}, {8, 3}, {9, 2}}); // Ah Kd 7c 8s 9h
    for (auto _ : state) {
        core.btnRiverClick();
        core.CalcHandValue(kStageFlop);
        core.View.Memo1.clear();
    }
}
BENCHMARK(BM_FlopRefreshTwoCards)->Unit(benchmark::kMicrosecond);

// The flop's routine alone: every turn and river card for the 1081 pairs left.
void BM_RiverClickFlop(benchmark::State& state) {
    MainCore core;
    core.FormCreate();
    SetCards(core, {{1, 2}, {13, 1}, {7, 0}, {8, 3}, {9, 2}}); // Ah Kd 7c 8s 9h
    for (auto _ : state) {
        core.btnRiverClick();
        core.View.Memo1.clear();
    }
}
BENCHMARK(BM_RiverClickFlop)->Unit(benchmark::kMicrosecond);

// Everything a stage change to the flop runs: the routine, the hand value and
// the window's texts; with the equity figure against 0 (off), 1 or 9 opponents.
void BM_FlopRefresh(benchmark::State& state) {
    MainCore core;
    core.Opponents = static_cast<int>(state.range(0));
    core.FormCreate();
    SetCards(core, {{1, 2}, {13, 1}, {7, 0}, {8, 3}, {9, 2}});
    core.Stage = kStageFlop;
    for (auto _ : state) {
        core.UpdateHandName();
        core.Calculate();
        core.ShowGameInfo();
        core.View.Memo1.clear();
    }
}
BENCHMARK(BM_FlopRefresh)
    ->ArgName("opponents")
    ->Arg(0)
    ->Arg(1)
    ->Arg(9)
    ->Unit(benchmark::kMicrosecond);

// Everything a stage change to the river runs.
void BM_RiverRefresh(benchmark::State& state) {
    MainCore core;
    core.FormCreate();
    SetCards(core, {{1, 2}, {13, 1}, {7, 0}, {8, 3}, {9, 2}, {2, 0}, {11, 3}});
    core.Stage = kStageRiver;
    for (auto _ : state) {
        core.UpdateHandName();
        core.Calculate();
        core.ShowGameInfo();
        core.View.Memo1.clear();
    }
}
BENCHMARK(BM_RiverRefresh)->Unit(benchmark::kMicrosecond);

// Equity heads-up at the flop, exact: 1081 turn and river pairs, 990
// opponent holdings each (1,070,190 showdowns).
void BM_EquityFlopHeadsUpExact(benchmark::State& state) {
    const int hole[2] = {CardNumber(2, 1), CardNumber(1, 13)};                   // Ah Kd
    const int board[3] = {CardNumber(0, 7), CardNumber(3, 8), CardNumber(2, 9)}; // 7c 8s 9h
    for (auto _ : state) benchmark::DoNotOptimize(CalcEquity(hole, board, 1));
    state.counters["showdowns/s"] =
        benchmark::Counter(1'070'190.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_EquityFlopHeadsUpExact)->Unit(benchmark::kMillisecond);

// Monte Carlo at the flop against 1..9 opponents: kMonteCarloDeals deals, each
// evaluating the hero and every opponent.
void BM_EquityMonteCarloFlop(benchmark::State& state) {
    const int opponents = static_cast<int>(state.range(0));
    const int hole[2] = {CardNumber(2, 1), CardNumber(1, 13)};
    const int board[3] = {CardNumber(0, 7), CardNumber(3, 8), CardNumber(2, 9)};
    for (auto _ : state)
        benchmark::DoNotOptimize(MonteCarloEquity(hole, board, opponents, kMonteCarloDeals, 7));
    state.counters["evaluations/s"] =
        benchmark::Counter(static_cast<double>(kMonteCarloDeals) * (opponents + 1),
                           benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_EquityMonteCarloFlop)->Arg(1)->Arg(2)->Arg(9)->Unit(benchmark::kMillisecond);

// Before the flop heads-up: a table lookup.
void BM_EquityPreflopHeadsUp(benchmark::State& state) {
    const int hole[2] = {CardNumber(2, 1), CardNumber(1, 13)};
    for (auto _ : state) benchmark::DoNotOptimize(CalcEquity(hole, {}, 1));
}
BENCHMARK(BM_EquityPreflopHeadsUp);

} // namespace

BENCHMARK_MAIN();
