// What one audio-thread pass of the store's request work costs with 128 active requests, beside a plain
// reference in the same run: ProcessQueuedRequests (an empty queue), RefreshRequestTracking (eight tracked
// requests) and UpdateActiveRequests (24 of the 128 updated round-robin), against a loop that updates 24
// records of a request state's size round-robin over 128 of them; µs per pass of both and the ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "library/audiolib/common/audioinstance.h"
#include "library/audiolib/common/audiomessagekinds.h"
#include "library/audiolib/common/audiomixer.h"
#include "library/audiolib/common/audiostore.h"

namespace {

// Store() builds one audio store on first use and fills it with 128 playing requests. The
// benchmark then times three store calls per pass against a loop over plain records, with both
// sides reading the same hand-driven clock, gNow. The assets never end by themselves, so the load
// should stay constant from pass to pass, and a count after the loop confirms it. ACTIVE sizes the
// instance limit, the request ids and the record ring alike.
constexpr int32_t ACTIVE = 128;

// The inner channel's name must match the FindChannelQuiet lookup in Store(), whose result every
// play message carries as its category.
const char* const MIXER_TEXT = R"(cAudioMixer Mixer
{
    cAudioMixerChannel Master
    {
        decode_name = "Master"
        cAudioMixerChannel Bench
        {
            decode_name = "Bench"
            DefaultInstances = 256
        }
    }
}
)";

// A sound effect that plays for ever: its instances come from the store's pool and go back there.
class cBenchAsset : public cAudioAsset {
public:
    // The object deletes itself, so it must come from new, as in CreateBenchAsset.
    void Release() override { delete this; }
    int32_t GetKind() const override { return AUDIO_ASSET_SOUND_EFFECT; }
    // Returns null when the pool has no instance left. mAsset is set after Reset, so the reset
    // cannot disturb it.
    cAudioAssetInstance* CreateInstance(cAudioRequestState*) override {
        cAudioAssetInstance* instance = GetAudioAssetInstancePool().Allocate();
        if (instance == nullptr) return nullptr;
        instance->Reset();
        instance->mAsset = this;
        return instance;
    }
    bool IsReady() override { return true; }
    void ReleaseInstance(cAudioAssetInstance* instance) override {
        // Reset comes before Free, because a freed instance may be handed out again.
        instance->Reset();
        GetAudioAssetInstancePool().Free(instance);
    }
    int32_t GetChannelCountFloat(int32_t, float*) override { return AudioResult::ERROR_NOT_IMPLEMENTED; }
    int32_t GetChannelCount(int32_t, int32_t*) override { return AudioResult::ERROR_NOT_IMPLEMENTED; }
    void ResumeInstance(cAudioAssetInstance* instance) override { instance->mState = AUDIO_INSTANCE_PLAYING; }
    void PauseInstance(cAudioAssetInstance*) override {}
    void StopInstance(cAudioAssetInstance* instance, bool) override { instance->mState = AUDIO_INSTANCE_IDLE; }
    // Advancing and updating leave mState alone, so within this class only StopInstance takes an
    // instance out of playing.
    void AdvanceInstance(cAudioAssetInstance*, int32_t) override {}
    void UpdateInstance(cAudioAssetInstance*, float) override {}
};

float gNow = 10.0f;
float BenchClock() { return gNow; }

int32_t CreateBenchAsset(const tAudioAssetSource&, cAudioAsset** asset) {
    *asset = new cBenchAsset;
    return AudioResult::SUCCESS;
}

cAudioStore* Store() {
    // The static initialiser runs once, so repeated benchmark runs share the same store and
    // requests.
    static cAudioStore* store = [] {
        CreateMessagePools(0, 256, 1024, 256);
        SetAudioClock(BenchClock);
        auto* mixer = new cAudioMixer;
        mixer->LoadText(MIXER_TEXT, static_cast<int32_t>(std::strlen(MIXER_TEXT)));
        mixer->Tick(0.0f);
        cAudioStore* made = cAudioStore::Create();
        tAudioStoreInit init;
        init.mMaxAssetInstances = ACTIVE;
        init.AddBank(0, "", 4, 0, 0, 0);
        made->Init(init);
        SetAudioAssetCreator(AUDIO_FILE_SOUND_EFFECT, CreateBenchAsset);
        // Static because its address is handed to RegisterAsset and must stay valid after this
        // lambda returns.
        static cAudioLoadRequest load;
        made->RegisterAsset(&load, "bench", "x", 1, 1, AUDIO_FILE_SOUND_EFFECT);
        const int32_t category = mixer->FindChannelQuiet("Bench");
        for (int32_t id = 1; id <= ACTIVE; ++id) {
            cAudioMessage play(AUDIOMSG_PLAY);
            play.SetAsset("bench", nullptr);
            play.SetInt("MixerCategory", category);
            play.SetReqID(id);
            made->HandlePlay(play);
            // Ids start at 1, so with eight slots requests 1 to 8 are tracked.
            if (id <= cAudioStore::NUM_TRACKING_SLOTS) made->EnableRequestTracking(id);
        }
        // Handles what the setup queued here, so that this work is not timed in the first pass.
        made->ProcessQueuedRequests(gNow);
        return made;
    }();
    return store;
}

// A record of a request state's size, updated as a pass updates a request: its time and a few values.
struct tPlainRecord {
    float mTime;
    float mValue;
    int32_t mCount;
    // Pads the record to the request state's size, so the plain loop strides through memory in
    // equal steps.
    uint8_t mRest[sizeof(cAudioRequestState) - 2 * sizeof(float) - sizeof(int32_t)];
};

void BM_RequestPassBesidePlainLoop(benchmark::State& state) {
    cAudioStore* store = Store();
    std::vector<tPlainRecord> records(ACTIVE);
    int32_t cursor = 0;
    double pass = 0.0;
    double reference = 0.0;
    int64_t passes = 0;
    for (auto _ : state) {
        // Time moves 6 ms per pass, before t0, however long the pass really takes.
        gNow += 0.006f;
        const auto t0 = std::chrono::steady_clock::now();
        store->ProcessQueuedRequests(gNow);
        store->RefreshRequestTracking();
        store->UpdateActiveRequests();
        const auto t1 = std::chrono::steady_clock::now();
        for (int32_t i = 0; i < cAudioStore::UPDATE_BUDGET; ++i) {
            tPlainRecord& record = records[static_cast<size_t>(cursor)];
            record.mTime = gNow - record.mTime;
            record.mValue += record.mTime * 0.5f;
            ++record.mCount;
            // The cursor carries over between passes: with 24 updates, the sixth pass covers
            // records 120 to 127, then 0 to 15.
            cursor = (cursor + 1) % ACTIVE;
        }
        // Keeps the compiler from dropping the record writes, and must stay before t2.
        benchmark::DoNotOptimize(records.data());
        const auto t2 = std::chrono::steady_clock::now();
        pass += std::chrono::duration<double, std::micro>(t1 - t0).count();
        reference += std::chrono::duration<double, std::micro>(t2 - t1).count();
        // Only the store's share, in seconds, counts as iteration time; the plain loop appears
        // just in the counters.
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        ++passes;
    }
    // Fewer active requests would make the pass look cheaper than it is, so the run is reported as
    // an error.
    if (store->GetActiveRequests().GetCount() != ACTIVE) state.SkipWithError("the requests did not all stay active");
    state.counters["pass_us"] = pass / static_cast<double>(passes);
    state.counters["plain_us"] = reference / static_cast<double>(passes);
    state.counters["ratio"] = reference > 0.0 ? pass / reference : 0.0;
}
BENCHMARK(BM_RequestPassBesidePlainLoop)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
