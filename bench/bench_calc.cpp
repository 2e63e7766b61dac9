// Speed of the evaluator and of the display refreshes the window runs on a stage change.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <random>
#include <vector>

#include "cards.h"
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
// values read out as well.
void BM_EvaluateCardNumbers(benchmark::State& state) {
    const bool values = state.range(0) != 0;
    const auto& hands = RandomCardNumbers();
    CalcContext calc;
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (const auto& h : hands) {
            std::uint64_t grid = 0;
            for (int c : h) grid |= detail::CardNumberBit(c);
            sum += calc.EvaluateGrid(grid);
            if (values) sum += calc.LastHandValue.Values()[5];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(hands.size()));
}
BENCHMARK(BM_EvaluateCardNumbers)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// All 133,784,560 seven-card hands in loop order, one card added at each
// level as the enumerations add them.
void BM_EvaluateAllHandsLoopOrder(benchmark::State& state) {
    CalcContext calc;
    for (auto _ : state) {
        std::int64_t sum = 0, hands = 0;
        for (int a = 1; a <= 46; ++a) {
            const std::uint64_t ga = detail::CardNumberBit(a);
            for (int b = a + 1; b <= 47; ++b) {
                const std::uint64_t gb = ga | detail::CardNumberBit(b);
                for (int c = b + 1; c <= 48; ++c) {
                    const std::uint64_t gc = gb | detail::CardNumberBit(c);
                    for (int d = c + 1; d <= 49; ++d) {
                        const std::uint64_t gd = gc | detail::CardNumberBit(d);
                        for (int e = d + 1; e <= 50; ++e) {
                            const std::uint64_t ge = gd | detail::CardNumberBit(e);
                            for (int f = e + 1; f <= 51; ++f) {
                                const std::uint64_t gf = ge | detail::CardNumberBit(f);
                                const detail::RankCounts counts = detail::CountRanks(gf);
                                for (int g = f + 1; g <= 52; ++g) {
                                    sum +=
                                        calc.EvaluateWithCard(gf, counts, detail::CardNumberBit(g));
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
// the window's texts.
void BM_FlopRefresh(benchmark::State& state) {
    MainCore core;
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
BENCHMARK(BM_FlopRefresh)->Unit(benchmark::kMicrosecond);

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

} // namespace

BENCHMARK_MAIN();
