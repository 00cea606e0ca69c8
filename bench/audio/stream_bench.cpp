// What the streams and the vocal index tables cost, each beside a plain reference in the same run:
// - one update of eight looping streams playing short loose files on the null device (the read
//   completions of the audio thread's list, then each stream's update: completed packets, header and
//   binding, submission, finished buffers and new reads, the three rings), the device mixing between
//   updates outside the time; beside moving as many packet records as the streams moved through three
//   plain rings (pending, completed, ready) and back to a free list; µs per update of both and the ratio;
// - reading a 2,000-line index table of entries (both lists, the scaled float, the percentages), beside
//   tokenising the same text with NextToken; µs per table of both and the ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/tokenisepass.h"
#include "library/audiolib/common/audioinstance.h"
#include "library/audiolib/common/audiomessage.h"
#include "library/audiolib/common/audiorequest.h"
#include "library/audiolib/common/audiostore.h"
#include "library/audiolib/common/audiostream.h"
#include "library/audiolib/common/gaspindex.h"
#include "library/audiolib/xaudio2/hwoutput.h"
#include "library/audiolib/xaudio2/hwvoice.h"
#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/textscan.h"
#include "tools/audiodata/audiodata.h"

namespace {

using tClock = std::chrono::steady_clock;
constexpr int32_t STREAMS = 8;
constexpr int32_t UPDATES = 200;

// The packets' way through the stream, by plain rings of the same records.
struct tPlainRings {
    std::array<tStreamPacket, cAudioStreamEx::NUM_PACKETS> mPackets{};
    std::array<tStreamPacket*, 8> mRings[3]{};
    uint32_t mWrite[3] = {}, mRead[3] = {};
    std::array<tStreamPacket*, 8> mFree{};
    int32_t mFreeCount = 0;

    tPlainRings() {
        for (tStreamPacket& packet : mPackets) mFree[mFreeCount++] = &packet;
    }
    void Push(int32_t ring, tStreamPacket* packet) { mRings[ring][mWrite[ring]++ & 7] = packet; }
    tStreamPacket* Pop(int32_t ring) {
        return mRead[ring] == mWrite[ring] ? nullptr : mRings[ring][mRead[ring]++ & 7];
    }
    // One packet issued, delivered, made ready, submitted and given back.
    void Move(uint8_t* buffer, uint32_t size) {
        tStreamPacket* packet = mFree[--mFreeCount];
        packet->mData = buffer;
        packet->mSize = size;
        Push(0, packet);
        Push(1, Pop(0));
        Push(2, Pop(1));
        tStreamPacket* done = Pop(2);
        benchmark::DoNotOptimize(done->mData);
        done->Clear();
        mFree[mFreeCount++] = done;
    }
};

// Eight looping streams on the null device, made once for every run of the benchmark.
struct tStreamSide {
    std::unique_ptr<cAudioStreamEx> mStreams[STREAMS];
    cAudioAssetInstance* mInstances[STREAMS] = {};
    bool mPlaying = false;

    void Update() {
        GetAsyncFileSystemWithCallbacks()->Update(1, true);
        for (int32_t i = 0; i < STREAMS; ++i)
            if (mInstances[i] != nullptr) mStreams[i]->Update(mInstances[i]);
    }
    int32_t PacketsInUse() const {
        int32_t count = 0;
        for (const auto& stream : mStreams) count += stream->GetPacketsInUse();
        return count;
    }
};

tStreamSide& StreamSide() {
    static tStreamSide side;
    static const bool made = [] {
        static const std::string root = "/tmp/gm_bench_audio_stream/";
        std::system(("mkdir -p " + root).c_str());
        // A tenth of a second of mono tone: each mixing pass finishes a buffer of every stream.
        std::ofstream(root + "loop.wav", std::ios::binary) << audiodata::WavePcm16(1, 4800, 440.0f);
        CreateAsyncFileSystem(288);
        audio::SelectDevice(audio::eDeviceChoice::Null);
        audio::SetNullDeviceScript(audio::tNullDeviceScript());
        HWInitialize(nullptr, tHWStartupSettings());
        cAudioStore* store = cAudioStore::Create();
        tAudioStoreInit init;
        init.mMaxAssetInstances = 16;
        init.mRootPath = root.c_str();
        init.AddBank(0, "", 16, 0, 0, 0);
        if (!store->Init(init)) return false;
        for (int32_t i = 0; i < STREAMS; ++i) {
            side.mStreams[i] = std::make_unique<cAudioStreamEx>();
            cAudioRequestState* request = store->GetRequestPool().Allocate();
            request->mReqID = 100 + i;
            request->SetLoopCount(255);
            side.mStreams[i]->SetOwner(request);
            side.mStreams[i]->AddAsset("loop.wav", "");
            side.mInstances[i] = side.mStreams[i]->CreateInstance(request);
            if (side.mInstances[i] != nullptr) request->mInstance = side.mInstances[i];
        }
        // Until every stream plays.
        for (int32_t pass = 0; pass < 4000 && !side.mPlaying; ++pass) {
            side.Update();
            side.mPlaying = true;
            for (cAudioAssetInstance* instance : side.mInstances)
                side.mPlaying = side.mPlaying && instance != nullptr && instance->mState == AUDIO_INSTANCE_PLAYING;
            if (audio::cNullEngine* engine = audio::GetNullEngine()) engine->RunPass(480);
        }
        return side.mPlaying;
    }();
    (void)made;
    return side;
}

void BM_EightStreamsUpdateBesidePlainRings(benchmark::State& state) {
    tStreamSide& side = StreamSide();
    if (!side.mPlaying) {
        state.SkipWithError("the streams did not start");
        return;
    }
    tPlainRings rings;
    static uint8_t buffer[9600];
    std::vector<float> mix;
    uint32_t channels = 0;
    double streamSeconds = 0.0, ringSeconds = 0.0;
    int64_t packets = 0;
    for (auto _ : state) {
        double seconds = 0.0;
        int32_t moved = 0;
        for (int32_t u = 0; u < UPDATES; ++u) {
            audio::cNullEngine* engine = audio::GetNullEngine();
            engine->RunPass(4800);
            const int32_t before = side.PacketsInUse();
            const auto t0 = tClock::now();
            side.Update();
            const auto t1 = tClock::now();
            seconds += std::chrono::duration<double>(t1 - t0).count();
            // A packet taken or given back is one that went its way through the rings.
            moved += std::abs(side.PacketsInUse() - before);
            // The device keeps what it mixes and what was submitted: neither may pile up.
            engine->TakeMix(&mix, &channels);
            engine->ClearCalls();
        }
        // At least one record a stream per update, as many as the streams moved when more.
        const int32_t records = std::max(moved, STREAMS * UPDATES);
        const auto r0 = tClock::now();
        for (int32_t i = 0; i < records; ++i) rings.Move(buffer, sizeof(buffer));
        const auto r1 = tClock::now();
        streamSeconds += seconds;
        ringSeconds += std::chrono::duration<double>(r1 - r0).count();
        packets += records;
        state.SetIterationTime(seconds);
    }
    const double updates = static_cast<double>(state.iterations()) * UPDATES;
    state.counters["stream_update_us"] = streamSeconds / updates * 1e6;
    state.counters["plain_rings_us"] = ringSeconds / updates * 1e6;
    state.counters["records_per_update"] = static_cast<double>(packets) / updates;
    state.counters["stream_over_rings"] = ringSeconds > 0 ? streamSeconds / ringSeconds : 0.0;
}
// The mixing between updates dominates the wall time: a fixed, small count of runs.
BENCHMARK(BM_EightStreamsUpdateBesidePlainRings)->UseManualTime()->Iterations(10)->Unit(benchmark::kMicrosecond);

// 667 entries of three lines each, and the closing line: 2,002 lines.
std::string IndexTable() {
    constexpr int32_t RECORDS = 667;
    std::string text = "*" + std::to_string(RECORDS) + " ^" + std::to_string(RECORDS * 3) + "\r\n";
    char line[160];
    for (int32_t i = 0; i < RECORDS; ++i) {
        std::snprintf(line, sizeof(line), "Rule = %d Value = %d Delay = %d.25 Once = %d #2 [ %d,%d\r\n#1 [ %d\r\n",
                      i + 1, i % 40, i % 5, i & 1, 1000 + i, 2000 + i, 3000 + i);
        text += line;
        std::snprintf(line, sizeof(line), "Repeat = %d Chance = %d\r\n", i % 3, 10 + i % 90);
        text += line;
    }
    return text + "*\r\n";
}

void BM_IndexTableBesideTokenising(benchmark::State& state) {
    const std::string text = IndexTable();
    double readSeconds = 0.0, tokenSeconds = 0.0;
    int32_t records = 0;
    for (auto _ : state) {
        const auto t0 = tClock::now();
        {
            cGaspIndexTable table;
            records = table.LoadText(text.data(), static_cast<uint32_t>(text.size()), cGaspIndexTable::KIND_ENTRY);
            benchmark::DoNotOptimize(records);
        }
        const auto t1 = tClock::now();
        TokeniseOnce(text);
        const auto t2 = tClock::now();
        readSeconds += std::chrono::duration<double>(t1 - t0).count();
        tokenSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["records"] = records;
    state.counters["table_us"] = readSeconds / runs * 1e6;
    state.counters["tokenise_us"] = tokenSeconds / runs * 1e6;
    state.counters["table_over_tokenise"] = tokenSeconds > 0 ? readSeconds / tokenSeconds : 0.0;
}
BENCHMARK(BM_IndexTableBesideTokenising)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
