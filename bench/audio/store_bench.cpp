// What the audio store's tables cost, each beside a plain reference in the same run:
// - FindAsset over a sorted bank of 1450 entries (the default bank's size), beside std::lower_bound over
//   a std::vector of the same (hash, asset) pairs; ns per lookup of both and the ratio store / vector;
// - registering a 1450-entry archive image with recording creators (each entry checked against the
//   image, hashed, made and entered in the bank; the bank sorted after), beside walking the same entries
//   with cBigFile alone (information and data of each); ns per entry of both and the ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "library/audiolib/common/audiomessagekinds.h"
#include "library/audiolib/common/audiostore.h"
#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/bigfilewriter.h"
#include "library/audiolib/testing/inertasset.h"

namespace {

constexpr int32_t ENTRIES = 1450;


// Ignores the source bytes and hands a new asset out through the pointer, so the registration
// benchmark measures the store's work and not the parsing of samples.
int32_t CreateBenchAsset(const tAudioAssetSource&, cAudioAsset** asset) {
    *asset = new cInertAudioAsset(AUDIO_ASSET_SAMPLE);
    return AudioResult::SUCCESS;
}

// Shared by both benchmarks. The image is passed to the store as a raw pointer and so stays here
// for the whole process; the request identifies the registered assets when they are unloaded.
struct tStoreSide {
    cAudioStore* mStore = nullptr;
    std::string mImage;
    cAudioLoadRequest mRequest;
};

tStoreSide& Side() {
    static tStoreSide side;
    // The static flag makes the setup run once, on the first call. It fills side in place, so the
    // request inside is never copied or moved.
    static const bool ready = [] {
        tStoreSide& made = side;
        CreateMessagePools(0, 64, 256, 64);
        made.mStore = cAudioStore::Create();
        tAudioStoreInit init;
        init.mMaxAssetInstances = 8;
        init.mFlags = AUDIO_STORE_FLAG_ARCHIVE_IN_HASH;
        // The bank is sized for exactly one image's entries, so each registration has to be
        // unloaded before the next one.
        init.AddBank(0, "", ENTRIES, 0, 0, 0);
        made.mStore->Init(init);
        SetAudioAssetCreator(AUDIO_FILE_SAMPLE, CreateBenchAsset);
        std::vector<std::string> names;
        for (int32_t i = 0; i < ENTRIES; ++i) names.push_back("Sample" + std::to_string(i) + ".wav");
        // Pointers are taken only after names is complete. Growing that vector later could move
        // the strings and leave the pointers dangling.
        std::vector<const char*> pointers;
        for (const std::string& name : names) pointers.push_back(name.c_str());
        const std::string path = "/tmp/gm_bench_audio_store.big";
        tBigFileConstruction* writer = BeginBigFileConstruction(path.c_str(), ENTRIES, pointers.data());
        // The text covers 20 bytes and the remaining 12 are zero. All entries carry these same 32
        // bytes, so they differ only by name.
        const char bytes[32] = "RIFF....WAVEfmt data";
        for (const std::string& name : names)
            AddDataToBigFile(writer, name.c_str(), sizeof(bytes), bytes, 16, BIG_FILE_COMPRESSION_NONE);
        EndBigFileConstruction(writer, nullptr);
        // The archive is read back whole and its file removed, so no disk access falls into the
        // timed loops.
        std::ifstream in(path, std::ios::binary);
        made.mImage.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::remove(path.c_str());
        // The same name is passed to RegisterLoadedFile in Register; keep the two in step.
        std::strcpy(made.mRequest.mAssetName, "bench.big");
        made.mRequest.mRefCount.store(1);
        return true;
    }();
    (void)ready;
    return side;
}

// Needs the image built by Side. It leaves the bank unsorted, so both callers run SortBank next,
// and both unload the request's assets when they are done.
int32_t Register(tStoreSide& side) {
    return side.mStore->RegisterLoadedFile(&side.mRequest, "bench.big", side.mImage.data(),
                                           static_cast<uint32_t>(side.mImage.size()),
                                           static_cast<uint32_t>(side.mImage.size()));
}

void BM_FindAssetBesideLowerBound(benchmark::State& state) {
    tStoreSide& side = Side();
    Register(side);
    side.mStore->SortBank(0);
    std::vector<int32_t> hashes;
    std::vector<std::pair<int32_t, cAudioAsset*>> pairs;
    // The pairs are copied in bank order, and std::lower_bound needs them ascending by hash, so
    // this has to come after SortBank.
    for (int32_t i = 0; i < side.mStore->GetBankAssetCount(0); ++i) {
        cAudioAsset* asset = side.mStore->GetAssetAt(0, i);
        hashes.push_back(asset->GetAssetHash());
        pairs.emplace_back(asset->GetAssetHash(), asset);
    }
    // Lookups run from the far end of the bank to its start, in the same order for both sides, and
    // every one of them is a hit.
    std::reverse(hashes.begin(), hashes.end());
    double store = 0.0, reference = 0.0;
    int64_t lookups = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int32_t hash : hashes) {
            // Passed by address, so it is set again for each lookup in case the previous call
            // changed it.
            int32_t bank = TRY_ALL;
            benchmark::DoNotOptimize(side.mStore->FindAsset(hash, &bank));
        }
        const auto t1 = std::chrono::steady_clock::now();
        for (int32_t hash : hashes) {
            auto at = std::lower_bound(pairs.begin(), pairs.end(), hash,
                                       [](const std::pair<int32_t, cAudioAsset*>& p, int32_t key) { return p.first < key; });
            // lower_bound gives the first entry not below the key, which may be the end or a
            // larger hash, so both are tested before the asset is taken.
            benchmark::DoNotOptimize(at != pairs.end() && at->first == hash ? at->second : nullptr);
        }
        const auto t2 = std::chrono::steady_clock::now();
        store += std::chrono::duration<double, std::nano>(t1 - t0).count();
        reference += std::chrono::duration<double, std::nano>(t2 - t1).count();
        lookups += static_cast<int64_t>(hashes.size());
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    // Empties the request's assets from the store for the next run. The pointers held in pairs are
    // not used after this.
    side.mStore->UnloadRequestAssets(&side.mRequest);
    state.counters["store_ns_per_lookup"] = store / static_cast<double>(lookups);
    state.counters["vector_ns_per_lookup"] = reference / static_cast<double>(lookups);
    state.counters["ratio"] = reference > 0.0 ? store / reference : 0.0;
}
BENCHMARK(BM_FindAssetBesideLowerBound)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_ArchiveRegistrationBesideBigFileWalk(benchmark::State& state) {
    tStoreSide& side = Side();
    double store = 0.0, reference = 0.0;
    int64_t entries = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(Register(side));
        // Sorting counts as part of the registration cost, since lookups depend on it.
        side.mStore->SortBank(0);
        const auto t1 = std::chrono::steady_clock::now();
        // Opening the archive over the image is inside the reference's time, as the store also
        // starts from the raw image.
        cBigFile archive(side.mImage.data(), side.mImage.size(), false);
        uint64_t sum = 0;
        for (int32_t i = 0; i < archive.GetNumFiles(); ++i) {
            const tBigFileInfo info = archive.GetFileInfo(i);
            uint32_t size = 0;
            const void* data = archive.GetFileData(i, &size);
            // Folding the hash, size and pointer into one sum makes every entry's information and
            // data lookups count as used.
            sum += info.mNameHash + size + (data != nullptr ? 1 : 0);
        }
        benchmark::DoNotOptimize(sum);
        const auto t2 = std::chrono::steady_clock::now();
        // Unloading happens after t2, so it is charged to neither side, yet it has to run in each
        // iteration to make room for the next registration.
        side.mStore->UnloadRequestAssets(&side.mRequest);
        store += std::chrono::duration<double, std::nano>(t1 - t0).count();
        reference += std::chrono::duration<double, std::nano>(t2 - t1).count();
        // One pass handles the whole archive, so the totals are divided by entries and not by
        // iterations.
        entries += ENTRIES;
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    state.counters["store_ns_per_entry"] = store / static_cast<double>(entries);
    state.counters["bigfile_ns_per_entry"] = reference / static_cast<double>(entries);
    state.counters["ratio"] = reference > 0.0 ? store / reference : 0.0;
}
BENCHMARK(BM_ArchiveRegistrationBesideBigFileWalk)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
