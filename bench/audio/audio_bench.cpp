// What the audio messages cost, each beside a plain reference in the same run:
// - 100,000 messages of four fields posted by one thread and drained by the audio thread in batches of
//   64, beside the same payloads through a std::mutex-guarded std::deque drained the same way (a
//   consumer that takes up to 64 under the lock and sleeps its 6 ms interval when it finds nothing);
//   each time runs from the first post to the last message handled;
// - copying a message (one interlocked increment, the copy shares the fields), beside copying its four
//   fields by value.
// - loading a definition text of 2,000 blocks through LoadObjectTree (objects made by the class
//   registry, keys hashed and read), beside tokenising the same text with NextToken alone (target: at
//   most 3 times the tokenising);
// - making an object of each of the 53 registered class names by the registry's linear walk, beside a
//   std::unordered_map from class hash to create function.
// - an event posted by name into a scene graph of 1,000 objects with ten keyword actions, beside
//   HashName and a plain recursive walk over as many nodes (target: at most 2 times).
// Counters: ns per message of both sides and the ratio audio / reference (below 1: the audio side is
// cheaper).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "library/audiolib/common/audiomessage.h"
#include "library/audiolib/common/audiomessagehandler.h"
#include "library/audiolib/common/audioconfig.h"
#include "library/audiolib/common/audiokeywords.h"
#include "library/audiolib/common/audioobject.h"
#include "library/audiolib/common/audioparams.h"
#include "library/audiolib/common/audiosfx.h"
#include "library/audiolib/common/audiothread.h"
#include "library/audiolib/common/audiovariant.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/textscan.h"
#include "library/systemlib/common/timer.h"

namespace {

constexpr int32_t MESSAGES = 100000;
using tClock = std::chrono::steady_clock;

const uint32_t KEY_VOLUME = HashName("Volume");
const uint32_t KEY_LOOPS = HashName("LoopCount");
const uint32_t KEY_POSITION = HashName("Position");
const uint32_t KEY_ASSET = HashName("AssetHash");

struct tPayload {
    float mVolume;
    int32_t mLoops;
    COORD3 mPosition;
    uint32_t mAsset;
};

// Counts what it is handed and notes when the last one came.
class cCountingHandler : public cAudioMessageHandler {
public:
    void HandleMessage(cAudioMessage& message) override {
        mSum += message.GetInt(KEY_LOOPS, 0);
        if (++mCount == mExpected) {
            std::lock_guard<std::mutex> hold(mLock);
            mDone = tClock::now();
            mFinished = true;
            mWake.notify_all();
        }
    }
    void Expect(int32_t count) {
        std::lock_guard<std::mutex> hold(mLock);
        mCount = 0;
        mExpected = count;
        mFinished = false;
    }
    tClock::time_point Wait() {
        std::unique_lock<std::mutex> hold(mLock);
        mWake.wait(hold, [this] { return mFinished; });
        return mDone;
    }
    int64_t mSum = 0;

private:
    int32_t mCount = 0;
    int32_t mExpected = 0;
    bool mFinished = false;
    tClock::time_point mDone;
    std::mutex mLock;
    std::condition_variable mWake;
};

struct tAudioSide {
    cAudioMessageDispatcher mOwn;
    cAudioThread mThread;
    cCountingHandler mHandler;
};
tAudioSide* gAudio = nullptr;

double RunAudioSide() {
    gAudio->mHandler.Expect(MESSAGES);
    const int32_t token = gAudio->mHandler.GetToken();
    const tClock::time_point start = tClock::now();
    for (int32_t i = 0; i < MESSAGES; ++i) {
        cAudioMessage message(1000);
        message.SetFloat(KEY_VOLUME, -3.0f);
        message.SetInt(KEY_LOOPS, i & 7);
        message.SetCoord3(KEY_POSITION, COORD3(1.0f, 2.0f, 3.0f));
        message.SetHash(KEY_ASSET, 0x1234u);
        gAudio->mThread.PostMessage(message, token, false, AUDIO_NO_TIME_LIMIT);
    }
    const tClock::time_point done = gAudio->mHandler.Wait();
    return std::chrono::duration<double, std::nano>(done - start).count();
}

double RunReferenceSide() {
    std::mutex lock;
    std::deque<tPayload> queue;
    std::atomic<bool> finished{false};
    tClock::time_point done;
    int64_t sum = 0;
    std::thread consumer([&] {
        int32_t taken = 0;
        tPayload batch[64];
        while (taken < MESSAGES) {
            int32_t count = 0;
            {
                std::lock_guard<std::mutex> hold(lock);
                while (count < 64 && !queue.empty()) {
                    batch[count++] = queue.front();
                    queue.pop_front();
                }
            }
            if (count == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(6));
                continue;
            }
            for (int32_t i = 0; i < count; ++i) sum += batch[i].mLoops;
            taken += count;
        }
        done = tClock::now();
        finished.store(true);
    });
    const tClock::time_point start = tClock::now();
    for (int32_t i = 0; i < MESSAGES; ++i) {
        tPayload payload{-3.0f, i & 7, COORD3(1.0f, 2.0f, 3.0f), 0x1234u};
        std::lock_guard<std::mutex> hold(lock);
        queue.push_back(payload);
    }
    consumer.join();
    benchmark::DoNotOptimize(sum);
    return std::chrono::duration<double, std::nano>(done - start).count();
}

void BM_PostAndDrainBesideMutexDeque(benchmark::State& state) {
    double audio = 0.0, reference = 0.0;
    for (auto _ : state) {
        const double a = RunAudioSide();
        reference += RunReferenceSide();
        audio += a;
        state.SetIterationTime(a * 1e-9);
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["audio_ns_per_msg"] = audio / iterations / MESSAGES;
    state.counters["deque_ns_per_msg"] = reference / iterations / MESSAGES;
    state.counters["ratio"] = reference > 0.0 ? audio / reference : 0.0;
}
BENCHMARK(BM_PostAndDrainBesideMutexDeque)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CopyMessageBesideCopyingItsFields(benchmark::State& state) {
    cAudioMessage message(1000);
    message.SetFloat(KEY_VOLUME, -3.0f);
    message.SetInt(KEY_LOOPS, 2);
    message.SetCoord3(KEY_POSITION, COORD3(1.0f, 2.0f, 3.0f));
    message.SetHash(KEY_ASSET, 0x1234u);
    cAudioVariant fields[4] = {cAudioVariant::Float(-3.0f), cAudioVariant::Int(2),
                               cAudioVariant::Coord3(COORD3(1.0f, 2.0f, 3.0f)), cAudioVariant::Hash(0x1234u)};
    constexpr int32_t COPIES = 100000;
    double shared = 0.0, byValue = 0.0;
    for (auto _ : state) {
        tClock::time_point start = tClock::now();
        for (int32_t i = 0; i < COPIES; ++i) {
            cAudioMessage copy(message);
            benchmark::DoNotOptimize(copy);
        }
        const double a = std::chrono::duration<double, std::nano>(tClock::now() - start).count();
        start = tClock::now();
        for (int32_t i = 0; i < COPIES; ++i) {
            cAudioVariant copy[4] = {fields[0], fields[1], fields[2], fields[3]};
            benchmark::DoNotOptimize(copy);
        }
        byValue += std::chrono::duration<double, std::nano>(tClock::now() - start).count();
        shared += a;
        state.SetIterationTime(a * 1e-9);
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["message_ns_per_copy"] = shared / iterations / COPIES;
    state.counters["fields_ns_per_copy"] = byValue / iterations / COPIES;
    state.counters["ratio"] = byValue > 0.0 ? shared / byValue : 0.0;
}
BENCHMARK(BM_CopyMessageBesideCopyingItsFields)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A definition of 2,000 blocks of a few classes, each with a few keys.
std::string DefinitionText() {
    static const char* const CLASSES[] = {"cAudioScene", "cAudioActionPlay", "cAudioProperty", "cAudioScenario"};
    std::string text = "cAudioObject Root\n{\n";
    for (int32_t i = 0; i < 2000; ++i) {
        text += std::string(CLASSES[i % 4]) + " Block" + std::to_string(i) + "\n{\n";
        text += "Value = " + std::to_string(i % 7) + "\nPriority = 3\nAssetBankName1 = fx_main\n}\n";
    }
    return text + "}\n";
}

void BM_LoadObjectTreeBesideTokenising(benchmark::State& state) {
    const std::string text = DefinitionText();
    double load = 0.0, tokens = 0.0;
    for (auto _ : state) {
        tClock::time_point start = tClock::now();
        cAudioObject* root = cAudioObjectLoader().LoadObjectTree(text.data(), static_cast<int32_t>(text.size()));
        const double a = std::chrono::duration<double, std::nano>(tClock::now() - start).count();
        benchmark::DoNotOptimize(root);
        delete root;
        start = tClock::now();
        const char* cursor = text.c_str();
        int32_t count = 0;
        for (;;) {
            const char* token = nullptr;
            int32_t length = 0;
            cursor = NextToken(cursor, &token, &length);
            if (length <= 0) break;
            ++count;
        }
        benchmark::DoNotOptimize(count);
        tokens += std::chrono::duration<double, std::nano>(tClock::now() - start).count();
        load += a;
        state.SetIterationTime(a * 1e-9);
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["load_us"] = load / iterations / 1000.0;
    state.counters["tokenise_us"] = tokens / iterations / 1000.0;
    state.counters["ratio"] = tokens > 0.0 ? load / tokens : 0.0;
}
BENCHMARK(BM_LoadObjectTreeBesideTokenising)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_CreateEachClassBesideAHashMap(benchmark::State& state) {
    const tAudioClassEntry* registry = GetAudioClassRegistry();
    std::vector<tAudioKey> keys;
    std::unordered_map<uint32_t, cAudioObject* (*)()> map;
    for (int32_t i = 0; i < AUDIO_CLASS_COUNT; ++i) {
        keys.push_back(MakeAudioKey(registry[i].mName));
        map.emplace(registry[i].mHash, registry[i].mCreate);
    }
    double walk = 0.0, hashed = 0.0;
    for (auto _ : state) {
        tClock::time_point start = tClock::now();
        for (const tAudioKey& key : keys) delete CreateAudioObject(key);
        const double a = std::chrono::duration<double, std::nano>(tClock::now() - start).count();
        start = tClock::now();
        for (const tAudioKey& key : keys) {
            auto found = map.find(key.mNoCaseHash);
            if (found == map.end()) found = map.find(key.mHash);
            delete (found != map.end() ? found->second() : nullptr);
        }
        hashed += std::chrono::duration<double, std::nano>(tClock::now() - start).count();
        walk += a;
        state.SetIterationTime(a * 1e-9);
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["registry_ns_per_class"] = walk / iterations / AUDIO_CLASS_COUNT;
    state.counters["map_ns_per_class"] = hashed / iterations / AUDIO_CLASS_COUNT;
    state.counters["ratio"] = hashed > 0.0 ? walk / hashed : 0.0;
}
BENCHMARK(BM_CreateEachClassBesideAHashMap)->UseManualTime()->Unit(benchmark::kMicrosecond);

// One event through a loaded tree of 1,000 objects (scenes holding event filters holding scenes; an
// "exit" passes every filter) beside a plain recursive walk over as many nodes, one virtual call each.
namespace {
struct tPlainNode {
    virtual ~tPlainNode() = default;
    virtual void Visit(int32_t* count) {
        ++*count;
        for (tPlainNode* child : mChildren) child->Visit(count);
    }
    std::vector<tPlainNode*> mChildren;
};
}  // namespace

void BM_DeliverEventBesideAPlainWalk(benchmark::State& state) {
    std::string text = "cAudioScene Root\n{\n";
    int32_t objects = 1;
    for (int32_t f = 0; f < 37; ++f) {
        text += "cAudioEventFilter F" + std::to_string(f) + "\n{\n";
        for (int32_t c = 0; c < 26; ++c) text += "cAudioScene S" + std::to_string(c) + " { }\n";
        text += "}\n";
        objects += 27;
    }
    text += "}\n";
    cAudioScene root;
    cAudioObjectLoader().Load(text.data(), static_cast<int32_t>(text.size()), &root);
    std::vector<tPlainNode> nodes(static_cast<size_t>(objects));
    for (int32_t f = 0; f < 37; ++f) {
        tPlainNode& filter = nodes[static_cast<size_t>(1 + f * 27)];
        nodes[0].mChildren.push_back(&filter);
        for (int32_t c = 0; c < 26; ++c) filter.mChildren.push_back(&nodes[static_cast<size_t>(2 + f * 27 + c)]);
    }
    const cAudioMessage exitEvent(AudioKeyword::EXIT);
    double deliver = 0.0, walk = 0.0;
    constexpr int32_t ROUNDS = 100;
    for (auto _ : state) {
        tClock::time_point start = tClock::now();
        for (int32_t i = 0; i < ROUNDS; ++i) DeliverEvent(&root, exitEvent);
        const double a = std::chrono::duration<double, std::nano>(tClock::now() - start).count();
        start = tClock::now();
        int32_t count = 0;
        for (int32_t i = 0; i < ROUNDS; ++i) nodes[0].Visit(&count);
        benchmark::DoNotOptimize(count);
        walk += std::chrono::duration<double, std::nano>(tClock::now() - start).count();
        deliver += a;
        state.SetIterationTime(a * 1e-9);
    }
    const double events = static_cast<double>(state.iterations()) * ROUNDS;
    state.counters["objects"] = objects;
    state.counters["deliver_ns"] = deliver / events;
    state.counters["walk_ns"] = walk / events;
    state.counters["ratio"] = walk > 0.0 ? deliver / walk : 0.0;
}
BENCHMARK(BM_DeliverEventBesideAPlainWalk)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A parameter store's Get and Set over 16 parameters beside an unordered_map of the same keys.
void BM_ParamStoreBesideAHashMap(benchmark::State& state) {
    cAudioParamStore store;
    std::unordered_map<uint32_t, float> map;
    uint32_t keys[16];
    for (int32_t i = 0; i < 16; ++i) {
        keys[i] = HashName(("Param" + std::to_string(i)).c_str());
        store.Set(keys[i], 0.0f);
        map[keys[i]] = 0.0f;
    }
    double inStore = 0.0, inMap = 0.0;
    constexpr int32_t ROUNDS = 1000;
    for (auto _ : state) {
        float sum = 0.0f;
        tClock::time_point start = tClock::now();
        for (int32_t r = 0; r < ROUNDS; ++r)
            for (int32_t i = 0; i < 16; ++i) {
                store.Set(keys[i], static_cast<float>(r & 7));
                sum += store.Get(keys[i]);
            }
        const double a = std::chrono::duration<double, std::nano>(tClock::now() - start).count();
        start = tClock::now();
        for (int32_t r = 0; r < ROUNDS; ++r)
            for (int32_t i = 0; i < 16; ++i) {
                map[keys[i]] = static_cast<float>(r & 7);
                sum += map.find(keys[i])->second;
            }
        inMap += std::chrono::duration<double, std::nano>(tClock::now() - start).count();
        benchmark::DoNotOptimize(sum);
        inStore += a;
        state.SetIterationTime(a * 1e-9);
    }
    const double pairs = static_cast<double>(state.iterations()) * ROUNDS * 16;
    state.counters["store_ns"] = inStore / pairs;
    state.counters["map_ns"] = inMap / pairs;
    state.counters["ratio"] = inMap > 0.0 ? inStore / inMap : 0.0;
}
BENCHMARK(BM_ParamStoreBesideAHashMap)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    InitThreads();
    // Every posted message stays queued until the audio thread's next pass: room for all of them.
    CreateMessagePools(0, MESSAGES + 16, 4 * MESSAGES + 64, 64);
    CreateVariantMapNodePool(64, 0);
    cSoundEffect::CreatePools(4, 16, 4, 0);  // the registry's tracks come from their pool
    gAudio = new tAudioSide;
    gAudio->mThread.Init(cAudioThread::ENGINE_MODEL_MULTITHREADED, nullptr, 0, 150, MESSAGES + 1);
    gAudio->mThread.RegisterHandler(&gAudio->mHandler);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gAudio->mThread.Stop();
    delete gAudio;
    DestroyVariantMapNodePool();
    DestroyMessagePools();
    ShutdownThreads();
    return 0;
}

// An event posted by name as the audio manager posts it (the name hashed, the event handed to the
// scenes of the three slots) into a scene graph of 1,000 objects with ten keyword actions that fire on
// it, beside HashName and the plain recursive walk over as many nodes (target: at most 2 times).
void BM_PostEventByNameBesideHashAndPlainWalk(benchmark::State& state) {
    constexpr int32_t KEYWORD_ACTIONS = 10;
    std::string text = "cAudioSceneObject SceneGraph\n{\ncAudioScene System { }\ncAudioScene GlobalFrontEnd { }\n"
                       "cAudioScene Default\n{\n";
    int32_t objects = 4;
    for (int32_t k = 0; k < KEYWORD_ACTIONS; ++k, ++objects)
        text += "cAudioActionKeyword K" + std::to_string(k) +
                " { TriggerEvent = BenchEvent EventToFire = BenchEcho SendTo = 0 }\n";
    for (int32_t f = 0; objects + 27 <= 1000; ++f, objects += 27) {
        text += "cAudioEventFilter F" + std::to_string(f) + "\n{\n";
        for (int32_t c = 0; c < 26; ++c) text += "cAudioScene S" + std::to_string(c) + " { }\n";
        text += "}\n";
    }
    text += "}\n}\n";
    cAudioSceneGraph graph;
    graph.LoadFromText(text.data(), static_cast<int32_t>(text.size()));
    graph.QueueSceneChange(0, "System");
    graph.QueueSceneChange(1, "GlobalFrontEnd");
    graph.QueueSceneChange(2, "Default");
    graph.ExecuteAllSceneChanges();
    graph.Update(0.0f);
    if (!graph.IsSlotRunning(2)) {
        state.SkipWithError("the scene did not start");
        return;
    }
    std::vector<tPlainNode> nodes(static_cast<size_t>(objects));
    for (size_t i = 1; i < nodes.size(); ++i) nodes[(i - 1) / 8].mChildren.push_back(&nodes[i]);
    static const char* const NAME = "BenchEvent";
    double post = 0.0, walk = 0.0;
    constexpr int32_t ROUNDS = 100;
    for (auto _ : state) {
        tClock::time_point start = tClock::now();
        for (int32_t i = 0; i < ROUNDS; ++i) graph.SendToScenes(cAudioMessage(HashName(NAME)));
        const double a = std::chrono::duration<double, std::nano>(tClock::now() - start).count();
        start = tClock::now();
        int32_t count = 0;
        for (int32_t i = 0; i < ROUNDS; ++i) {
            count += static_cast<int32_t>(HashName(NAME) & 1u);
            nodes[0].Visit(&count);
        }
        benchmark::DoNotOptimize(count);
        walk += std::chrono::duration<double, std::nano>(tClock::now() - start).count();
        post += a;
        state.SetIterationTime(a * 1e-9);
    }
    const double events = static_cast<double>(state.iterations()) * ROUNDS;
    state.counters["objects"] = objects;
    state.counters["post_ns"] = post / events;
    state.counters["walk_ns"] = walk / events;
    state.counters["ratio"] = walk > 0.0 ? post / walk : 0.0;
}
BENCHMARK(BM_PostEventByNameBesideHashAndPlainWalk)->UseManualTime()->Unit(benchmark::kMicrosecond);
