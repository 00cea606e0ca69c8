// Finding animations by name hash: FindAnimationAnyBank over the five channel indexes filled to their
// capacities (2600, 2600, 128, 128 and 256 animations of one bank), side by side with lookups of the
// same hashes in one std::unordered_map of every animation. Half the hashes are of no animation. Both
// report ns per lookup; the ratio is the indexes' time over the map's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/render/benchclock.h"
#include "library/renderlib/common/animbankmanager.h"
#include "library/systemlib/common/hash.h"
#include "tools/renderdata/renderdata.h"

namespace {

// Builds a bank in memory, loads it through the real manager and times two loops over the same
// hashes. A failure to encode, load or fill skips the benchmark with a message, so no figures come
// from a partly filled index.
void FindAnimationAnyBankAgainstUnorderedMap(benchmark::State& state) {
    renderdata::tBytes walk;
    if (!renderdata::MakeAnimation(renderdata::SampleCharacterWalk(), &walk)) {
        state.SkipWithError("the animation does not encode");
        return;
    }
    renderdata::tAnimBankFile bank;
    std::vector<uint32_t> hashes;
    for (int32_t channel = 0; channel < NUM_ANIM_BANK_CHANNELS; ++channel) {
        for (int32_t i = 0; i < ANIM_BANK_INDEX_CAPACITIES[channel]; ++i) {
            const std::string name = "anim_" + std::to_string(channel) + "_" + std::to_string(i);
            // Every entry holds the same encoded walk under its own name, because a lookup depends
            // on the name hash and not on the animation's content.
            bank.mChannels[channel].push_back({name, walk});
            hashes.push_back(HashName(name.c_str()));
            // One hash that exists and one that does not for each animation: 5712 animations give
            // 11424 lookups per pass.
            hashes.push_back(HashName((name + "_missing").c_str()));
        }
    }
    renderdata::tBytes image;
    cAnimBankManager banks;
    banks.Init(tAnimBankBudgets());
    // Load is reached only if the image was built. The image is declared before banks, so its
    // bytes outlive the manager that was loaded from them.
    if (!renderdata::MakeAnimBankImage(bank, &image) ||
        !banks.Load("bench.big", 0, 0, 0, 0, nullptr, image.data(), static_cast<uint32_t>(image.size()), nullptr)) {
        state.SkipWithError("the bank does not load");
        return;
    }
    for (int32_t channel = 0; channel < NUM_ANIM_BANK_CHANNELS; ++channel) {
        // The used count must equal the capacity, since search time depends on how many entries an
        // index holds.
        if (banks.GetAnimationIndex(channel).GetUsed() != ANIM_BANK_INDEX_CAPACITIES[channel]) {
            state.SkipWithError("an index is not full");
            return;
        }
    }
    // The values point into the manager's indexes, so the banks must stay loaded and unchanged
    // while the map is in use. For equal hashes emplace keeps the first entry, and the map's size
    // is then below the number of animations.
    std::unordered_map<uint32_t, const tAnimBankEntry*> map;
    for (int32_t channel = 0; channel < NUM_ANIM_BANK_CHANNELS; ++channel) {
        const cAnimBankFileInfo& index = banks.GetAnimationIndex(channel);
        for (int32_t i = 0; i < index.GetUsed(); ++i)
            map.emplace(static_cast<uint32_t>(index.GetEntry(i).mNameHash), &index.GetEntry(i));
    }
    std::mt19937 random(115);
    // Hashes were pushed as hit, miss, hit, miss, channel by channel. Shuffling breaks that
    // pattern, which branch prediction could otherwise learn, and mixes the channels. The fixed
    // seed repeats the order from run to run.
    std::shuffle(hashes.begin(), hashes.end(), random);

    double indexSeconds = 0.0, mapSeconds = 0.0;
    int64_t indexFound = 0, mapFound = 0;
    for (auto _ : state) {
        auto begin = std::chrono::steady_clock::now();
        // Counting the hits gives each loop a result that is used later, so the compiler cannot
        // drop the lookups.
        for (uint32_t hash : hashes) indexFound += banks.FindAnimationAnyBank(hash) ? 1 : 0;
        indexSeconds += Seconds(begin);
        begin = std::chrono::steady_clock::now();
        for (uint32_t hash : hashes) mapFound += map.find(hash) != map.end() ? 1 : 0;
        mapSeconds += Seconds(begin);
    }
    benchmark::DoNotOptimize(indexFound);
    benchmark::DoNotOptimize(mapFound);
    // Compares the hit totals over all iterations, outside the timed loops, so the check costs
    // neither side anything.
    if (indexFound != mapFound) state.SkipWithError("the two lookups disagree");
    const double lookups = static_cast<double>(hashes.size()) * static_cast<double>(state.iterations());
    state.counters["index ns/lookup"] = indexSeconds * 1.0e9 / lookups;
    state.counters["map ns/lookup"] = mapSeconds * 1.0e9 / lookups;
    // Below 1 the indexes are faster than the map. The counter is left out when the map loop
    // measured no time, which avoids a division by zero.
    if (mapSeconds > 0.0) state.counters["ratio"] = indexSeconds / mapSeconds;
    state.counters["animations"] = static_cast<double>(map.size());
}
BENCHMARK(FindAnimationAnyBankAgainstUnorderedMap)->Unit(benchmark::kMillisecond);

}  // namespace
