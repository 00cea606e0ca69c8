// The engine object: its start-up and stop in their order, the message each operation posts, the
// statistics request, the queue wait, the named handlers, the acoustic world and the small glue pieces
// between game objects and audio objects.
#include "library/audiolib/common/audioengine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "library/audiolib/common/audioacoustics.h"
#include "library/audiolib/common/audiocontext.h"
#include "library/audiolib/common/audiomessagekinds.h"
#include "library/audiolib/common/audioremotelink.h"
#include "library/audiolib/testing/audiotesting.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/thread.h"

namespace {

// What the engine reports: its steps, the modules' calls and every post, in one log.
std::mutex gLogLock;
// Step names and module calls share this one list, so their order relative to each other can be
// compared, such as "audio thread" coming before "module init". Access goes through gLogLock.
std::vector<std::string> gCalls;
// One post as the tap saw it. mFields holds the field names in message order, and mMessage keeps a
// copy so that a case can read values after the call has returned.
struct tPost {
    uint32_t mKind = 0;
    int32_t mDestination = 0;
    std::vector<std::string> mFields;
    cAudioMessage mMessage;
};
std::vector<tPost> gPosts;

// Messages carry field keys as hashes, so a name can be shown only if it is listed here. A field
// newly expected in a table below must be added, or it appears as "?". "BankID" and "BankId" are
// separate entries because different operations are expected to post each spelling.
const char* const KNOWN_FIELDS[] = {"AssetName",
                                    "BigFileName",
                                    "AssetHash",
                                    "FormatHint",
                                    "ReqID",
                                    "TrackID",
                                    "CatID",
                                    "BypassCatID",
                                    "Shutdown",
                                    "AssetType",
                                    "BankID",
                                    "BankId",
                                    "LoadPriority",
                                    "RefCount",
                                    "MemoryTracking",
                                    "ResponseHandler",
                                    "ExecuteTimestamp",
                                    "HeapIndex",
                                    "UnloadDeferOn",
                                    "AssetIndex",
                                    "NewDataPointer",
                                    "State",
                                    "NameHash",
                                    "OldNameHash",
                                    "NewNameHash",
                                    "Position",
                                    "Velocity",
                                    "Front",
                                    "Top",
                                    "LevelMinPoint",
                                    "LevelMaxPoint",
                                    "Name",
                                    "AbsorptionRatio",
                                    "ReflectionRatio",
                                    "ImpactRatio",
                                    "LowFreqRatio",
                                    "Room",
                                    "EnvironmentId"};

// Hashes each known name in turn and returns the first that matches the key. An unknown key gives
// "?" rather than an error, so extra fields still count towards the size of a post.
std::string FieldName(uint32_t key) {
    for (const char* name : KNOWN_FIELDS)
        if (HashName(name) == key) return name;
    return "?";
}

// Serves both as the engine's step hook and as the modules' log. The text is copied into a string,
// so the entry does not depend on how long the caller's pointer lives.
void RecordStep(const char* step) {
    std::lock_guard<std::mutex> hold(gLogLock);
    gCalls.push_back(step);
}

// The post tap. It reads the fields and copies the message before taking the lock, so the lock is
// held only for the append.
void RecordPost(const cAudioMessage& message, int32_t destination) {
    tPost post;
    post.mKind = message.GetKind();
    post.mDestination = destination;
    uint32_t key = 0;
    cAudioVariant value;
    // GetFieldAt ends the walk by returning false past the last field. The value is fetched
    // because the call requires it, but only the key is used here.
    for (int32_t i = 0; message.GetFieldAt(i, &key, &value); ++i) post.mFields.push_back(FieldName(key));
    post.mMessage = message;
    std::lock_guard<std::mutex> hold(gLogLock);
    gPosts.push_back(post);
}

// Swapping with an empty vector hands over the log and clears it under one lock. Each call
// therefore returns just what was recorded since the one before.
std::vector<std::string> TakeCalls() {
    std::lock_guard<std::mutex> hold(gLogLock);
    std::vector<std::string> calls;
    calls.swap(gCalls);
    return calls;
}

// Empties the post log as TakeCalls empties the step log. The operations table relies on this to
// see the posts of one row alone.
std::vector<tPost> TakePosts() {
    std::lock_guard<std::mutex> hold(gLogLock);
    std::vector<tPost> posts;
    posts.swap(gPosts);
    return posts;
}

// An engine module that writes its calls into the same log.
class cRecordingModule : public cAudioEngineModule {
public:
    void Init() override { RecordStep("module init"); }
    void Shutdown() override { RecordStep("module shutdown"); }
};

class cRecordingHandler : public cAudioMessageHandler {
public:
    // Keeps the kinds in order of arrival and answers each message as complete. The statistics
    // case uses the list to tell whether a report was forwarded to the game.
    void HandleMessage(cAudioMessage& message) override {
        mKinds.push_back(message.GetKind());
        message.ReplyComplete();
    }
    std::vector<uint32_t> mKinds;
};

// A running engine over the null device; the case's config and options as given.
class AudioEngineObject : public ::testing::Test {
protected:
    void SetUp() override {
        // The scope is told not to make the pools, because "message pools" is one of the engine's
        // own start-up steps.
        mPools.mMake = false;
        mScope = std::make_unique<cAudioMessagingScope>(mPools);
        // The device is chosen before any case calls Start, and the default script replaces
        // whatever an earlier case may have set.
        audio::SelectDevice(audio::eDeviceChoice::Null);
        audio::SetNullDeviceScript(audio::tNullDeviceScript());
        // Drops anything still logged, so the first TakeCalls or TakePosts of a case holds nothing
        // from before it.
        TakeCalls();
        TakePosts();
    }
    void TearDown() override {
        // The hooks go first, so the shutdown below is not written to the logs.
        cAudioEngine::SetStepHook(nullptr);
        cAudioEngine::SetPostTap(nullptr);
        TakePosts();
        // The instance may already be gone: the start-up case shuts the library down itself, and
        // then there is nothing to detach from.
        if (cAudioEngine* engine = cAudioEngine::Instance()) {
            // mGame is a member of the fixture and dies with it, so both of the engine's
            // references to it, as handler and as forward target, are withdrawn before the library
            // shuts down.
            engine->UnregisterHandler(&mGame);
            engine->GetOwnDispatcher().SetForwardTarget(nullptr);
        }
        // For the start-up case this is a second call, made when no engine exists any more, so the
        // function has to accept that.
        cAudioEngine::ShutdownAudioLibrary();
        // The presets are reached through static functions and not through an engine, so they are
        // cleared here to keep one case's reverbs and materials out of the next.
        cAudioPresets::Clear();
        audio::ResetNullDeviceScript();
        audio::SelectDevice(audio::eDeviceChoice::Automatic);
        // The messaging scope is released last, after the engine that was started within it.
        mScope.reset();
    }
    // Creates and initialises the engine, then connects mGame twice: as a registered handler and
    // as the target to which the own dispatcher forwards. The caller gets a reference and no
    // ownership; the engine goes with ShutdownAudioLibrary.
    cAudioEngine& Start(const tAudioEngineConfig& config = tAudioEngineConfig(),
                        const tAudioEngineOptions& options = tAudioEngineOptions()) {
        cAudioEngine* engine = cAudioEngine::Create(3, nullptr);
        EXPECT_NE(engine, nullptr);
        EXPECT_TRUE(engine->Init(config, options));
        engine->RegisterHandler(&mGame);
        engine->GetOwnDispatcher().SetForwardTarget(&mGame);
        return *engine;
    }

    tAudioTestPools mPools;
    // Held by pointer so that SetUp can build it after changing mPools and TearDown can choose the
    // moment it ends.
    std::unique_ptr<cAudioMessagingScope> mScope;
    cRecordingHandler mGame;
};

TEST_F(AudioEngineObject, StartUpAndShutdownRunInTheirOrder) {
    // The hook is set before Start, since the first steps are already reported while the engine is
    // being created and initialised.
    cAudioEngine::SetStepHook(&RecordStep);
    // The module is local to the case and is gone when TearDown runs. The case therefore stops the
    // engine and shuts the library down in its own body.
    cRecordingModule module;
    tAudioEngineConfig config;
    config.mModules.Add(&module);
    tAudioEngineOptions options;
    // The remote link and the curve store are optional; asking for both puts their steps into the
    // expected list.
    options.mEnableRemoteLink = true;
    options.mEnableCurveStore = true;
    cAudioEngine& engine = Start(config, options);
    // The whole list is compared, so an added, missing or moved step fails. The modules are
    // initialised after the audio thread step, and the handlers are registered after the modules.
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"watch pool", "dispatcher entry", "own queue", "back end",
                                                     "message pools", "store", "variant-map nodes", "remote link",
                                                     "sound-effect pools", "acoustics", "curve store", "audio thread",
                                                     "module init", "registrations", "own dispatcher"}));
    // What the steps left: the acoustic world a module beside the case's, the sets registered, the link
    // on the own dispatcher, the thread at 150 Hz with a queue of the list count.
    ASSERT_NE(engine.GetAcousticWorld(), nullptr);
    // Two modules: the one from the config and the acoustic world, which the engine adds itself.
    EXPECT_EQ(engine.GetAudioThread().GetModuleCount(), 2);
    EXPECT_TRUE(engine.GetAudioThread().IsRegistered(engine.GetAcousticWorld()->GetToken()));
    EXPECT_TRUE(engine.GetAudioThread().IsRegistered(engine.GetReverbSet()->GetToken()));
    EXPECT_TRUE(engine.GetAudioThread().IsRegistered(engine.GetMaterialSet()->GetToken()));
    ASSERT_NE(engine.GetRemoteLink(), nullptr);
    EXPECT_TRUE(engine.GetOwnDispatcher().IsRegistered(engine.GetRemoteLink()->GetToken()));
    EXPECT_NE(engine.GetCurveStore(), nullptr);
    // The interval is in whole milliseconds: 1000 / 150 is 6.67, and the fraction is dropped to
    // give 6.
    EXPECT_EQ(cAudioThread::GetUpdateIntervalMs(), 6);
    EXPECT_EQ(engine.GetAudioThread().GetQueueCapacity(), 1024);
    EXPECT_EQ(engine.GetOwnDispatcher().GetQueueCapacity(), 512);

    // Shutdown adds no step to the log; the operations table shows that it posts a flush marked
    // "Shutdown". The teardown steps come from Stop.
    engine.Shutdown();
    engine.UnregisterHandler(&mGame);
    engine.GetOwnDispatcher().SetForwardTarget(nullptr);
    engine.Stop();
    // The module is shut down after the audio thread's stop step and before the own queue and the
    // back end go.
    EXPECT_EQ(TakeCalls(),
              (std::vector<std::string>{"stop: loads drained", "stop: audio thread", "module shutdown",
                                        "stop: own queue", "stop: curves and acoustics", "stop: back end"}));
    // Stop removes the acoustic world and the back end, but the engine object still exists and can
    // be asked. It goes in the "library: engine" step below.
    EXPECT_EQ(engine.GetAcousticWorld(), nullptr);
    EXPECT_EQ(HWGetEngine(), nullptr);
    cAudioEngine::ShutdownAudioLibrary();
    // The shared parts outlive the engine. The message pools and the watch pool, made early at
    // start-up, go last, after the store and the engine.
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"library: store", "library: engine", "library: log channel",
                                                     "library: variant-map nodes", "library: message pools",
                                                     "library: watch pool"}));
    EXPECT_EQ(cAudioEngine::Instance(), nullptr);
    EXPECT_EQ(cAudioStore::Instance(), nullptr);
    EXPECT_EQ(GetFieldListPool(), nullptr);
}

// Without acoustics none of the acoustic objects (nor the curves they serve) is made, and the
// operations that need them post nothing.
TEST_F(AudioEngineObject, WithoutAcousticsTheirOperationsPostNothing) {
    tAudioEngineConfig config;
    // A world size of 0 switches acoustics off. The curve store is still asked for in the options,
    // which shows that the size overrides that option.
    config.mAcousticWorldSize = 0;
    tAudioEngineOptions options;
    options.mEnableCurveStore = true;
    cAudioEngine& engine = Start(config, options);
    EXPECT_EQ(engine.GetAcousticWorld(), nullptr);
    EXPECT_EQ(engine.GetCurveStore(), nullptr);
    // The tap is set after Start, so posts made during start-up do not count.
    cAudioEngine::SetPostTap(&RecordPost);
    const COORD3 origin(0.0f, 0.0f, 0.0f);
    // These calls return 0 although nothing is sent, so the result alone does not tell a caller
    // that acoustics are missing. The empty post log is what shows it.
    EXPECT_EQ(engine.SetReverb(768, 1, tI3DL2Reverb()), 0);
    EXPECT_EQ(engine.ResetReverbs(), 0);
    EXPECT_EQ(engine.SetListener(origin, origin, origin, origin), 0);
    EXPECT_EQ(engine.SetLevelBounds(origin, origin), 0);
    EXPECT_EQ(engine.ResetAcoustics(), 0);
    EXPECT_EQ(engine.SetAcousticMaterial(816, "Wood", tAcousticMaterial()), 0);
    EXPECT_TRUE(TakePosts().empty());
    // A play with emitters is then a play with a format hint.
    cAudioEmitter emitter;
    const cAudioEmitter* emitters[] = {&emitter};
    EXPECT_GE(engine.PlayWithEmitters("a.sfx", nullptr, 2, emitters, 1, nullptr), 0);
    const std::vector<tPost> posts = TakePosts();
    // One post is required before its fields are indexed. "AssetName" comes first because no
    // emitter fields were written ahead of it; with acoustics on, the same call puts it last.
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].mFields[0], "AssetName");
    EXPECT_EQ(posts[0].mFields[1], "FormatHint");
    EXPECT_EQ(std::count(posts[0].mFields.begin(), posts[0].mFields.end(), "EnvironmentId"), 0);
}

TEST_F(AudioEngineObject, EachOperationPostsItsKindAndFields) {
    cAudioEngine& engine = Start();
    cAudioEngine::SetPostTap(&RecordPost);
    // The expected destinations are read from the running engine, since tokens are handed out at
    // registration. Rows with destination 0 are not addressed to one of these four handlers.
    const int32_t store = cAudioStore::GetTargetId();
    const int32_t world = engine.GetAcousticWorld()->GetToken();
    const int32_t reverbs = engine.GetReverbSet()->GetToken();
    const int32_t materials = engine.GetMaterialSet()->GetToken();
    const COORD3 p(1.0f, 2.0f, 3.0f);
    cAudioEmitter emitter;
    const cAudioEmitter* emitters[] = {&emitter};
    int32_t data = 0;
    // One operation and the post it should cause. mFields is a prefix, so a row may leave out
    // later fields, but an empty list demands a post with no fields at all.
    struct tRow {
        const char* mName;
        std::function<void()> mCall;
        uint32_t mKind;  // 0: nothing is posted
        int32_t mDestination;
        std::vector<std::string> mFields;  // the first fields, in order
    };
    // The rows run in order on one engine, and the "Shutdown" row sits in the middle. The rows
    // after it still expect posts, so Shutdown must leave the audio thread taking messages; only
    // Stop ends that.
    const std::vector<tRow> rows = {
        {"Play", [&] { engine.Play("a.sfx", "bank", nullptr); }, 256, 0, {"AssetName", "BigFileName", "AssetHash"}},
        {"PlayByHash", [&] { engine.PlayByHash(77, nullptr); }, 256, 0, {"AssetHash"}},
        {"PlayWithFormat",
         [&] { engine.PlayWithFormat("a.sfx", nullptr, 3, nullptr); },
         256,
         0,
         {"AssetName", "FormatHint"}},
        {"PlayWithEmitters none",
         [&] { engine.PlayWithEmitters("a.sfx", nullptr, 3, emitters, 0, nullptr); },
         0,
         0,
         {}},
        {"Modify", [&] { engine.Modify(9, cAudioPlayParams()); }, 257, 0, {"ReqID"}},
        {"ModifyWithEmitters",
         [&] { engine.ModifyWithEmitters(9, emitters, 1, nullptr); },
         257,
         0,
         {"ReqID", "EnvironmentId", "Position", "Velocity", "Front", "Top"}},
        {"StopRequest", [&] { engine.StopRequest(9); }, 258, 0, {"ReqID"}},
        {"StopRequestAndWait", [&] { engine.StopRequestAndWait(9); }, 258, 0, {"ReqID"}},
        {"StopTrack", [&] { engine.StopTrack(9, 2); }, 261, 0, {"ReqID", "TrackID"}},
        {"StopCategory", [&] { engine.StopCategory(4); }, 272, 0, {"CatID"}},
        {"StopCategoryAndWait", [&] { engine.StopCategoryAndWait("nothing"); }, 272, 0, {"CatID"}},
        {"FlushAll -1", [&] { engine.FlushAll(-1); }, 273, 0, {}},
        {"FlushAll 3", [&] { engine.FlushAll(3); }, 276, 0, {"BypassCatID"}},
        {"Shutdown", [&] { engine.Shutdown(); }, 273, 0, {"Shutdown"}},
        {"FlushAssets", [&] { engine.FlushAssets(2); }, 274, 0, {"AssetType"}},
        {"FlushBank", [&] { engine.FlushBank(5); }, 275, 0, {"BankID"}},
        {"WaitForQueue", [&] { engine.WaitForQueue(1.0f); }, 2304, 0, {}},
        {"LoadAsset",
         [&] { engine.LoadAsset("a.sfx", 3, 2, false, 1, 5, true); },
         512,
         store,
         {"AssetName", "BankId", "LoadPriority", "RefCount", "MemoryTracking", "ResponseHandler"}},
        {"LoadAsset no name", [&] { engine.LoadAsset("", 3); }, 0, 0, {}},
        {"UnloadAsset",
         [&] { engine.UnloadAsset("a.sfx"); },
         514,
         store,
         {"AssetName", "BankId", "ExecuteTimestamp", "RefCount"}},
        {"UnloadAssetByHash",
         [&] { engine.UnloadAssetByHash(77, 1, 0.0f, 1, 5, false); },
         514,
         store,
         {"AssetHash", "BankId", "ExecuteTimestamp", "RefCount", "ResponseHandler"}},
        {"UnloadAssetByHash 0", [&] { engine.UnloadAssetByHash(0, 1, 0.0f, 1, 5, false); }, 0, 0, {}},
        {"UnloadBank", [&] { engine.UnloadBank(4, false); }, 515, store, {"BankId"}},
        {"RelocateAsset",
         [&] { engine.RelocateAsset(4, 1, &data); },
         516,
         store,
         {"BankId", "AssetIndex", "NewDataPointer"}},
        {"RelocateAsset no data", [&] { engine.RelocateAsset(4, 1, nullptr); }, 0, 0, {}},
        {"SetBankHeap", [&] { engine.SetBankHeap(4, 2); }, 517, store, {"BankId", "HeapIndex"}},
        {"SetUnloadDefer", [&] { engine.SetUnloadDefer(true); }, 518, store, {"UnloadDeferOn"}},
        {"SetLoadPriority",
         [&] { engine.SetLoadPriority(77, 4, 2); },
         522,
         store,
         {"AssetHash", "BankId", "LoadPriority"}},
        {"SetStreamingTempHeap", [&] { engine.SetStreamingTempHeap(2); }, 523, store, {"HeapIndex"}},
        {"EnableStats", [&] { engine.EnableStats(true); }, 1537, 0, {"State"}},
        {"SetReverb 768", [&] { engine.SetReverb(768, 5, tI3DL2Reverb()); }, 768, reverbs, {"NameHash", "Room"}},
        {"SetReverb 771", [&] { engine.SetReverb(771, 5, tI3DL2Reverb()); }, 771, reverbs, {"NameHash"}},
        {"RenameReverb 772", [&] { engine.RenameReverb(772, 5, 6); }, 772, reverbs, {"OldNameHash", "NewNameHash"}},
        {"RenameReverb 771", [&] { engine.RenameReverb(771, 5, 6); }, 0, 0, {}},
        {"ResetReverbs", [&] { engine.ResetReverbs(); }, 770, reverbs, {}},
        {"SetListener", [&] { engine.SetListener(p, p, p, p); }, 805, world, {"Position", "Velocity", "Front", "Top"}},
        {"SetLevelBounds", [&] { engine.SetLevelBounds(p, p); }, 784, world, {"LevelMinPoint", "LevelMaxPoint"}},
        {"ResetAcoustics", [&] { engine.ResetAcoustics(); }, 787, world, {}},
        {"SetAcousticMaterial",
         [&] { engine.SetAcousticMaterial(817, "Wood", tAcousticMaterial()); },
         817,
         materials,
         {"Name", "AbsorptionRatio", "ReflectionRatio", "ImpactRatio", "LowFreqRatio"}},
    };
    for (const tRow& row : rows) {
        row.mCall();
        const std::vector<tPost> posts = TakePosts();
        // Refused calls, such as an empty asset name, a hash of 0, a null data pointer or no
        // emitters, must leave the log empty.
        if (row.mKind == 0) {
            EXPECT_TRUE(posts.empty()) << row.mName;
            continue;
        }
        ASSERT_EQ(posts.size(), 1u) << row.mName;
        EXPECT_EQ(posts[0].mKind, row.mKind) << row.mName;
        EXPECT_EQ(posts[0].mDestination, row.mDestination) << row.mName;
        // Taking the smaller count keeps the range inside the posted fields. A post that is too
        // short still fails: {"ReqID"} against {"ReqID", "TrackID"} compares one name with two.
        const size_t shown = std::min(posts[0].mFields.size(), row.mFields.size());
        EXPECT_EQ(std::vector<std::string>(posts[0].mFields.begin(), posts[0].mFields.begin() + shown), row.mFields)
            << row.mName;
        // With an empty row the prefix compared above is empty too and would match any post, so
        // this check is needed to rule out fields.
        if (row.mFields.empty()) EXPECT_TRUE(posts[0].mFields.empty()) << row.mName;
    }
    // A few values the table does not show.
    engine.FlushAll(3);
    EXPECT_EQ(TakePosts()[0].mMessage.GetInt("BypassCatID", -1), 3);
    engine.SetReverb(771, 5, tI3DL2Reverb());
    // Kind 771 sends the name hash alone even though a reverb is passed in. The prefix check in
    // the table would have let extra fields through.
    EXPECT_EQ(TakePosts()[0].mFields.size(), 1u);
    // A play with emitters writes the play parameters, then each emitter, then the asset.
    engine.PlayWithEmitters("a.sfx", nullptr, 3, emitters, 1, nullptr);
    const std::vector<std::string> fields = TakePosts()[0].mFields;
    // Gives the index of a field, or fields.size() if it is missing. The checks below also prove
    // presence: "AssetName" must be the last real index, and "EnvironmentId" must lie before it.
    const auto at = [&](const char* name) { return std::find(fields.begin(), fields.end(), name) - fields.begin(); };
    EXPECT_GT(at("EnvironmentId"), 0);
    EXPECT_GT(at("AssetName"), at("EnvironmentId"));
    EXPECT_EQ(static_cast<size_t>(at("AssetName")), fields.size() - 1);
    // Only a "Play" goes through PostPlay, and no play is taken while the thread does not run.
    EXPECT_EQ(engine.PostPlay(cAudioMessage(AUDIOMSG_MODIFY)), -1);
    EXPECT_GE(engine.PostPlay(cAudioMessage(AUDIOMSG_PLAY)), 0);
    // Stop comes last in this case because every operation above needs the running thread.
    engine.Stop();
    EXPECT_EQ(engine.Play("a.sfx", nullptr, nullptr), -1);
}

TEST_F(AudioEngineObject, StatisticsAreAskedForOnceAndKeptOnlyWhenAsked) {
    cAudioEngine& engine = Start();
    cAudioEngine::SetPostTap(&RecordPost);
    // The first request posts and returns 0. The second finds one still open, returns 1 and posts
    // nothing, which is why a single post is expected.
    EXPECT_EQ(engine.RequestStats(), 0);
    EXPECT_EQ(engine.RequestStats(), 1);
    std::vector<tPost> posts = TakePosts();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].mKind, static_cast<uint32_t>(AUDIOMSG_STATISTICS_REQUEST));
    // The answer fills the block and ends the request; a report nobody asked for goes to the game.
    cAudioMessage report(AUDIOMSG_STATISTICS);
    // Each figure has a different value, so two fields swapped on the way into the block would
    // show.
    report.SetInt("OTMemStats.Current", 10);
    report.SetInt("OTMemStats.Peak", 20);
    report.SetInt("OTMemStats.DeltaPeak", 30);
    report.SetInt("OTMemStats.Average", 40);
    report.SetInt("FPS", 150);
    // The report is built by hand and placed in the own queue; it takes effect when
    // DispatchOwnQueue runs on this thread.
    engine.PostToOwnDispatcher(report, 0);
    engine.DispatchOwnQueue();
    const tAudioStatsBlock& block = engine.GetStatsBlock();
    EXPECT_EQ(block.GetCurrent(), 10);
    EXPECT_EQ(block.GetPeak(), 20);
    EXPECT_EQ(block.GetDeltaPeak(), 30);
    EXPECT_EQ(block.GetAverage(), 40);
    EXPECT_EQ(block.GetFPS(), 150);
    EXPECT_TRUE(mGame.mKinds.empty());
    // The same report again, now with no request open, so it is passed on to mGame instead of
    // being consumed.
    engine.PostToOwnDispatcher(report, 0);
    engine.DispatchOwnQueue();
    EXPECT_EQ(mGame.mKinds, std::vector<uint32_t>{AUDIOMSG_STATISTICS});
    // The result is 0 again and not 1, because the first report closed the earlier request.
    EXPECT_EQ(engine.RequestStats(), 0);

    // The usage figures the back end adds, and the messaging counts.
    engine.AddUsage(5);
    // The current usage is the sum, 5 + 3 = 8. The delta peak is the largest single addition, so
    // it stays at 5 when the smaller 3 follows.
    engine.AddUsage(3);
    EXPECT_EQ(engine.GetAudioThread().GetStats().mCurrent, 8);
    EXPECT_EQ(engine.GetAudioThread().GetStats().mDeltaPeak, 5);
    tAudioMessagingStats stats;
    EXPECT_EQ(engine.GetMessagingStats(&stats), 0);
    // These are lower bounds because other traffic may be counted as well. The case itself made
    // one request to the thread and put two reports in the own queue.
    EXPECT_GE(stats.mPostedToThread, 1);
    EXPECT_GE(stats.mPostedToOwn, 2);
    EXPECT_GE(stats.mFieldLists, 0);
}

// A wait of 0 seconds has no limit; a wait with one ends when it runs out.
TEST_F(AudioEngineObject, WaitForQueue) {
    cAudioEngine& engine = Start();
    cEvent gate;
    // Holds up the audio thread until the gate is set. mDone is atomic because the handler writes
    // it on that thread while the case reads it on its own.
    struct tBlocking : cAudioMessageHandler {
        cEvent* mGate = nullptr;
        std::atomic<bool> mDone{false};
        void HandleMessage(cAudioMessage& message) override {
            mGate->Wait();
            mDone = true;
            message.ReplyComplete();
        }
    } blocking;
    blocking.mGate = &gate;
    engine.GetAudioThread().RegisterHandler(&blocking);
    // The post has to return before it is handled, since the gate that lets the handler finish is
    // opened further down.
    engine.PostMessage(cAudioMessage(500), blocking.GetToken(), false);
    // The audio thread is stuck in the handler, so the marker behind it in the queue cannot be
    // answered within 10 ms and the wait times out.
    EXPECT_EQ(engine.WaitForQueue(0.01f), AudioResult::ERROR_MSG_TIMEOUT);
    // Opens the gate from another thread after 50 ms, because the case's own thread is inside the
    // unlimited wait by then.
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        gate.Set();
    });
    // A wait that was answered returns -1. mDone being set afterwards shows that the wait lasted
    // until the earlier message was handled.
    EXPECT_EQ(engine.WaitForQueue(0.0f), -1);
    EXPECT_TRUE(blocking.mDone.load());
    opener.join();
    // The handler and the gate are locals, so the handler is unregistered before they go out of
    // scope.
    engine.GetAudioThread().UnregisterHandler(&blocking);
}

TEST_F(AudioEngineObject, NamedHandlersTakeEightDistinctNames) {
    cAudioEngine& engine = Start();
    // Fills all eight places; each new name returns 0.
    for (uint32_t name = 1; name <= 8; ++name) EXPECT_EQ(engine.RegisterNamedHandler(name, 0), 0) << name;
    struct tCase {
        uint32_t mName;
        int32_t mResult;
    };
    // A name already held gives -5 and a new name with no place left gives -6. Name 8 gives -5
    // even though the table is full, so the duplicate check comes before the check for room.
    for (const tCase& c : {tCase{3, -5}, tCase{9, -6}, tCase{8, -5}})
        EXPECT_EQ(engine.RegisterNamedHandler(c.mName, 1), c.mResult) << c.mName;
}

// The acoustic world's least form: the listener and its per-pass flag, the bounds, the rooms found at a
// point, the suspend switch and the reset; the preset sets file what they are sent.
TEST_F(AudioEngineObject, TheAcousticWorldAndItsSets) {
    cAudioEngine& engine = Start();
    cSurroundEnvironmentManager& world = *engine.GetAcousticWorld();
    const COORD3 p(4.0f, 0.0f, 4.0f);
    engine.SetLevelBounds(COORD3(-10.0f, 0.0f, -10.0f), COORD3(10.0f, 5.0f, 10.0f));
    engine.SetListener(p, COORD3(0.0f, 0.0f, 0.0f), COORD3(0.0f, 0.0f, 1.0f), COORD3(0.0f, 1.0f, 0.0f));
    // The first wait can end inside the pass that handles the listener. The second gives that pass
    // time to finish, and the updated flag is cleared only at its end.
    engine.WaitForQueue(0.0f);
    engine.WaitForQueue(0.0f);
    EXPECT_EQ(world.GetLevelMin().z, -10.0f);
    EXPECT_EQ(world.GetLevelMax().x, 10.0f);
    EXPECT_EQ(world.GetListener().GetPosition().x, 4.0f);
    EXPECT_FALSE(world.GetListener().IsUpdated()) << "cleared at the end of the pass";

    // Rooms come from sound behaviour; one added by hand here, and found once the world runs.
    auto room = [&](int32_t name, int32_t type, float half) {
        cAudioMessage add(785);
        add.SetInt("Name", name);
        add.SetInt("VolumeType", type);
        add.SetCoord3("Obb.C", p);
        add.SetCoord3("Obb.U0", COORD3(1.0f, 0.0f, 0.0f));
        add.SetCoord3("Obb.U1", COORD3(0.0f, 1.0f, 0.0f));
        add.SetCoord3("Obb.U2", COORD3(0.0f, 0.0f, 1.0f));
        add.SetCoord3("Obb.E", COORD3(half, half, half));
        world.HandleMessage(add);
    };
    room(1, cSurroundEnvironmentManager::VOLUME_ROOM, 1.0f);
    room(2, cSurroundEnvironmentManager::VOLUME_ROOM_INACTIVE, 2.0f);
    // The name decides, not the box: size 3 differs from the first room's size 1, yet the count
    // stays at 2.
    room(1, cSurroundEnvironmentManager::VOLUME_ROOM, 3.0f);  // a duplicate name is refused
    EXPECT_EQ(world.GetRoomCount(), 2);
    int32_t found[4] = {};
    // The world starts suspended and finds no rooms, although p is the centre of both.
    EXPECT_EQ(world.FindRoomsAt(p, found, 4, false), 0) << "suspended";
    cAudioMessage run(790);
    // State 0 lets the world run; the same query now finds both rooms.
    run.SetInt("State", 0);
    world.HandleMessage(run);
    EXPECT_EQ(world.GetState(), 0);
    EXPECT_EQ(world.FindRoomsAt(p, found, 4, false), 2);
    // The last argument limits the search to active rooms, which leaves out room 2. The result is
    // an index into the room list, so the room named 1 is reported as 0.
    EXPECT_EQ(world.FindRoomsAt(p, found, 4, true), 1);
    EXPECT_EQ(found[0], 0);
    // This point is 5 away from the centre in x and z, outside the larger box, whose half extent
    // is 2. The next line shows that a result array of size 0 yields no rooms.
    EXPECT_EQ(world.FindRoomsAt(COORD3(9.0f, 0.0f, 9.0f), found, 4, false), 0);
    EXPECT_EQ(world.FindRoomsAt(p, found, 0, false), 0);
    // A listener that moves is placed in the active rooms it stands in; the zone list is empty.
    for (const COORD3& at : {COORD3(9.0f, 0.0f, 9.0f), p}) {
        cAudioMessage move(AUDIOMSG_SET_LISTENER);
        move.SetCoord3("Position", at);
        world.HandleMessage(move);
    }
    EXPECT_EQ(world.GetCurrentRoom(0), 0);
    // The second place stays at -1: p also lies in room 2, but that room is inactive.
    EXPECT_EQ(world.GetCurrentRoom(1), -1);
    EXPECT_EQ(world.GetCurrentZone(), -1);
    engine.ResetAcoustics();
    engine.WaitForQueue(0.0f);
    EXPECT_EQ(world.GetRoomCount(), 0);

    tI3DL2Reverb hall;
    hall.mDecayTime = 4.0f;
    engine.SetReverb(768, HashName("Hall"), hall);
    // The decay time of 4 is looked up under the new name, which shows that the rename carries the
    // values along.
    engine.RenameReverb(772, HashName("Hall"), HashName("Church"));
    tAcousticMaterial wood;
    wood.mAbsorptionRatio = 0.25f;
    engine.SetAcousticMaterial(816, "Wood", wood);
    engine.WaitForQueue(0.0f);
    ASSERT_NE(cAudioPresets::FindReverb(HashName("Church")), nullptr);
    EXPECT_EQ(cAudioPresets::FindReverb(HashName("Church"))->mDecayTime, 4.0f);
    ASSERT_NE(cAudioPresets::FindMaterial(HashName("Wood")), nullptr);
    EXPECT_EQ(cAudioPresets::FindMaterial(HashName("Wood"))->mAbsorptionRatio, 0.25f);
    // Kind 771 makes a filed reverb the current one. The default reverb passed here is not sent,
    // so it does not replace the values of "Church".
    engine.SetReverb(771, HashName("Church"), tI3DL2Reverb());
    engine.WaitForQueue(0.0f);
    EXPECT_EQ(engine.GetReverbSet()->GetCurrent(), HashName("Church"));
    // The reset removes the filed reverbs and also clears the current one to 0, so no name is left
    // pointing at a removed preset.
    engine.ResetReverbs();
    engine.WaitForQueue(0.0f);
    EXPECT_EQ(cAudioPresets::FindReverb(HashName("Church")), nullptr);
    EXPECT_EQ(engine.GetReverbSet()->GetCurrent(), 0u);
}

// The extended play action follows its moving context with one unwaited "Modify" per update.
TEST_F(AudioEngineObject, TheExtendedPlayActionFollowsItsContext) {
    Start();
    cAudioEngine::SetPostTap(&RecordPost);
    const uint32_t update = HashName("ContextUpdate");
    // One event sent to an action. A position stored as an integer checks the field's type as well
    // as its presence.
    struct tCase {
        const char* mName;
        int32_t mReqID;
        int32_t mPosition;  // 0 none, 1 three floats, 2 an integer
        uint32_t mKind;
        bool mPosts;
    };
    // Each of the first four rows breaks one condition: the position is missing or of the wrong
    // type, there is no request (-1), or the event is another one. The last row meets them all and
    // is the only one to post.
    const tCase cases[] = {
        {"no position", 7, 0, update, false}, {"integer position", 7, 2, update, false},
        {"no request", -1, 1, update, false}, {"another event", 7, 1, HashName("Other"), false},
        {"follows", 7, 1, update, true},
    };
    for (const tCase& c : cases) {
        cAudioActionPlayEx action;
        // The request number is set by hand, so the action behaves as if its play had already been
        // posted and no "Play" appears in the log.
        action.mReqID = c.mReqID;
        cAudioMessage event(c.mKind);
        if (c.mPosition == 1) event.SetCoord3("Position", COORD3(1.0f, 2.0f, 3.0f));
        if (c.mPosition == 2) event.SetInt("Position", 5);
        DeliverEvent(&action, event);
        const std::vector<tPost> posts = TakePosts();
        ASSERT_EQ(posts.size(), c.mPosts ? 1u : 0u) << c.mName;
        if (!c.mPosts) continue;
        EXPECT_EQ(posts[0].mKind, static_cast<uint32_t>(AUDIOMSG_MODIFY));
        // The whole field list is compared here, so the "Modify" carries the position and no other
        // play parameter.
        EXPECT_EQ(posts[0].mFields, (std::vector<std::string>{"ReqID", "Position"}));
        EXPECT_EQ(posts[0].mMessage.GetInt("ReqID", -1), 7);
        EXPECT_EQ(posts[0].mMessage.GetCoord3("Position", COORD3(0.0f, 0.0f, 0.0f)), COORD3(1.0f, 2.0f, 3.0f));
        // With no reply target in the field list, nobody is waiting for the answer, and the update
        // does not hold up the caller.
        EXPECT_EQ(posts[0].mMessage.GetFieldList()->mReplyTarget, nullptr) << "not waited for";
    }
}

// The glue's small records and readers.
TEST(AudioGlue, KeysBindingsAndDefaults) {
    cAudioMessagingScope scope;
    cAudioActionPlayEx action;
    // TRUE and true are both accepted as values, and the keys appear here in mixed letter case.
    const std::string text =
        "cAudioActionPlayEx Follow\n{\nLOOP = TRUE\nMixerCategory = Music\nPriority = 12\noneshot = true\n}\n";
    ASSERT_TRUE(cAudioObjectLoader().Load(text.data(), static_cast<int32_t>(text.size()), &action));
    EXPECT_TRUE(action.mLoop);
    // The category is kept as the hash of its name and not as text.
    EXPECT_EQ(action.mMixerCategory, HashName("Music"));
    EXPECT_EQ(action.mPriority, 12);
    EXPECT_TRUE(action.mOneShot);
    // Loaded into the same action, whose category was just set to "Music". A key without a value
    // therefore sets the category to 0 and does not leave the old one in place.
    const std::string empty = "cAudioActionPlayEx Follow\n{\nMixerCategory = \n}\n";
    ASSERT_TRUE(cAudioObjectLoader().Load(empty.data(), static_cast<int32_t>(empty.size()), &action));
    EXPECT_EQ(action.mMixerCategory, 0u);

    cAudioProximityLoader loader;
    const std::string near = "cAudioProximityLoader Near\n{\nPosition = 1, 2, 3\nLoadRadius = 25.5\n}\n";
    ASSERT_TRUE(cAudioObjectLoader().Load(near.data(), static_cast<int32_t>(near.size()), &loader));
    // 25.5 and the coordinates are exact as floats, so they can be compared without a tolerance.
    EXPECT_EQ(loader.GetLoadRadius(), 25.5f);
    EXPECT_EQ(loader.GetPosition(), COORD3(1.0f, 2.0f, 3.0f));

    tAudioParamValue value;
    // Both values start at 3 so that the reset to 0 done by Bind can be seen.
    value.mCurrent = value.mPrevious = 3.0f;
    value.Bind(FindAudioParamDef(HashName("UnboundedGeneric")), nullptr);
    EXPECT_EQ(value.mCurrent, 0.0f);
    EXPECT_EQ(value.mPrevious, 0.0f);
    // Compared by address: the value must point at the shared unbounded definition, not at an
    // equal copy.
    EXPECT_EQ(value.mDef, &GetUnboundedParamDef());

    const tAudioIdVector vector;
    // A default vector has the id -1 and all its values at 0, so an unset one can be told from one
    // with id 0.
    EXPECT_EQ(vector.mId, -1);
    for (float v : vector.mValues) EXPECT_EQ(v, 0.0f);
}

// A provider answers only the context query, and only that reaches its own answer.
TEST(AudioGlue, AProviderAnswersOnlyTheContextQuery) {
    // Counts how often its own answer is reached, so the case can tell a refusal by HandleQuery
    // from an answer that merely returned an error.
    struct tProvider : cAudioContextProvider {
        int32_t mAsked = 0;
        uint32_t GetId() const override { return HashName("Test"); }
        int32_t AnswerContextQuery(const cAudioMessage&, cAudioMessage&) override {
            ++mAsked;
            return 0;
        }
    } provider;
    cAudioMessage reply;
    // Even the kind used for the answer is refused with -3 when it arrives as a query. The count
    // of 0 below shows that AnswerContextQuery was not called for either message.
    EXPECT_EQ(provider.HandleQuery(cAudioMessage(AUDIO_MESSAGE_CONTEXT_ANSWER), reply), -3);
    EXPECT_EQ(provider.HandleQuery(cAudioMessage(256), reply), -3);
    EXPECT_EQ(provider.mAsked, 0);
    // Kind 1792 is the context query; it reaches the provider once, and the provider's 0 comes
    // back as the result.
    EXPECT_EQ(provider.HandleQuery(cAudioMessage(1792), reply), 0);
    EXPECT_EQ(provider.mAsked, 1);
}

}  // namespace
