// The poker hand evaluator: the best five of 100,000 seeded seven-card hands, side by side in the same
// run with a plain std::sort of the same seven cards by rank. Reported: ns per hand of each and the
// ratio, the evaluator's cost over sorting.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "library/systemlib/common/timer.h"
#include "source/common/economy/poker/handevaluator.h"

namespace {

constexpr int32_t NUM_HANDS = 100000;

// Seven distinct cards a hand, from a fresh deck each time, on the seeded poker stream.
std::vector<tPokerHand> SeededHands() {
    SeedRand(3, 1);
    std::vector<tPokerHand> hands(NUM_HANDS);
    for (tPokerHand& hand : hands) {
        cPokerDeck deck;
        deck.Reset();
        hand.mCount = 7;
        for (tPokerCard& card : hand.mCards) card = deck.Draw(cPokerDeck::NEUTRAL_BIAS);
    }
    return hands;
}

const std::vector<tPokerHand>& Hands() {
    static const std::vector<tPokerHand> hands = SeededHands();
    return hands;
}

void BM_EvaluateBestFive(benchmark::State& state) {
    for (auto _ : state) {
        int64_t categories = 0;
        for (int32_t i = 0; i < NUM_HANDS; ++i) {
            tPokerHand hand = Hands()[i];
            categories += EvaluateBestFive(hand);
        }
        benchmark::DoNotOptimize(categories);
    }
    state.counters["ns_per_hand"] = benchmark::Counter(
        static_cast<double>(NUM_HANDS), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Both over the same hands in the same iteration, so that the ratio compares like with like.
void BM_SideBySideWithSort(benchmark::State& state) {
    double evaluateSeconds = 0.0, sortSeconds = 0.0;
    int64_t sink = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int32_t i = 0; i < NUM_HANDS; ++i) {
            tPokerHand hand = Hands()[i];
            sink += EvaluateBestFive(hand);
        }
        const auto t1 = std::chrono::steady_clock::now();
        for (int32_t i = 0; i < NUM_HANDS; ++i) {
            tPokerHand hand = Hands()[i];
            std::sort(hand.mCards, hand.mCards + 7,
                      [](const tPokerCard& a, const tPokerCard& b) { return a.mRank > b.mRank; });
            sink += hand.mCards[0].mRank;
        }
        const auto t2 = std::chrono::steady_clock::now();
        evaluateSeconds += std::chrono::duration<double>(t1 - t0).count();
        sortSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    benchmark::DoNotOptimize(sink);
    const double hands = static_cast<double>(NUM_HANDS) * static_cast<double>(state.iterations());
    state.counters["evaluate_ns_per_hand"] = evaluateSeconds * 1e9 / hands;
    state.counters["sort_ns_per_hand"] = sortSeconds * 1e9 / hands;
    state.counters["ratio"] = evaluateSeconds / sortSeconds;
}

}  // namespace

BENCHMARK(BM_EvaluateBestFive)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SideBySideWithSort)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
