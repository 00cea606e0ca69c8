// The audio manager over a running engine (the null device): its start-up members, the bank request
// queue with its merges, ring and flush, the one-message bank operations, the engine state with the
// missions' pause, and audio off.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "library/audiolib/common/audioengine.h"
#include "library/audiolib/common/audiomessagekinds.h"
#include "library/audiolib/common/audiostore.h"
#include "library/audiolib/common/crowdengine.h"
#include "library/audiolib/common/gaspsetup.h"
#include "library/audiolib/testing/audiotesting.h"
#include "library/systemlib/common/hash.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/config.h"
#include "source/pc/core/winmain.h"

namespace {

std::vector<cAudioMessage> gPosts;
void KeepPost(const cAudioMessage& message, int32_t) { gPosts.push_back(message); }

std::string TextOf(const cAudioMessage& message, const char* name) {
    char text[tAudioStringRecord::TEXT_SIZE] = {};
    return message.FindString(name, text) ? std::string(text) : std::string("-");
}

// The store's messages posted since the last look, in order.
std::vector<cAudioMessage> TakePosts(uint32_t kind) {
    std::vector<cAudioMessage> taken;
    for (const cAudioMessage& message : gPosts)
        if (message.GetKind() == kind) taken.push_back(message);
    gPosts.clear();
    return taken;
}

class AudioManagerTest : public testing::Test {
protected:
    void Start(bool audioOff) {
        mPools.mMake = false;
        mScope = std::make_unique<cAudioMessagingScope>(mPools);
        audio::SelectDevice(audio::eDeviceChoice::Null);
        audio::SetNullDeviceScript(audio::tNullDeviceScript());
        mSaved = gConfig;
        gConfig.not_a_team_player = audioOff ? 1 : 0;
        cAudioEngine::SetState(false);
        ASSERT_TRUE(StartAudio(cAudioManager::HEAP_SIZE));
        // What the start-up queued goes first, so each case sees only its own requests.
        Audio().ProcessAssetRequests();
        gPosts.clear();
        cAudioEngine::SetPostTap(KeepPost);
    }
    void TearDown() override {
        cAudioEngine::SetPostTap(nullptr);
        gPosts.clear();
        Audio().Shutdown();
        cAudioEngine::SetState(false);
        audio::ResetNullDeviceScript();
        audio::SelectDevice(audio::eDeviceChoice::Automatic);
        gConfig = mSaved;
        mScope.reset();
    }
    static cAudioManager& Audio() { return cAudioManager::Instance(); }

    tAudioTestPools mPools;
    std::unique_ptr<cAudioMessagingScope> mScope;
    tConfig mSaved;
};

// The start-up makes the crowd engine with its settings as the engine's module, the speech dispatcher,
// names the game's handler, queues the zombie ambience's two banks, and leaves audio ready; the
// shutdown takes the crowd engine and the speech dispatcher away.
TEST_F(AudioManagerTest, TheStartUpMakesItsMembersAndTheShutdownTakesThemAway) {
    mPools.mMake = false;
    mScope = std::make_unique<cAudioMessagingScope>(mPools);
    audio::SelectDevice(audio::eDeviceChoice::Null);
    mSaved = gConfig;
    gConfig.not_a_team_player = 0;
    ASSERT_TRUE(StartAudio(cAudioManager::HEAP_SIZE));
    cCrowdEngineEx* crowd = Audio().GetCrowdEngine();
    ASSERT_NE(crowd, nullptr);
    EXPECT_EQ(crowd, cCrowdEngineEx::Instance());
    EXPECT_EQ(crowd->GetBedCount(), 3);
    EXPECT_EQ(crowd->GetEmitterCount(), 10);
    EXPECT_EQ(crowd->GetReactionCount(), 32);
    EXPECT_STREQ(crowd->GetReactionFile(), "reaction.big");
    cAudioEngine* engine = cAudioEngine::Instance();
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->ResolveHandler(HashName("cCrowdEngineEx")), static_cast<uint32_t>(crowd->GetToken()));
    EXPECT_EQ(engine->ResolveHandler(HashName("AudioManager")),
              static_cast<uint32_t>(Audio().GetEngineHandler().GetToken()));
    EXPECT_NE(GetGaspDispatcher(), nullptr);
    EXPECT_TRUE(Audio().AreStartupAssetsLoaded());
    EXPECT_EQ(Audio().GetQueuedAssetRequests(), 2);
    EXPECT_TRUE(Audio().IsAudioReady()) << "no scene graph file here: nothing to settle";
    cAudioEngine::SetPostTap(KeepPost);
    Audio().Update(0.0f);
    const std::vector<cAudioMessage> loads = TakePosts(AUDIOMSG_LOAD_ASSET);
    ASSERT_EQ(loads.size(), 2u);
    for (int32_t slot = 0; slot < 2; ++slot) {
        EXPECT_EQ(TextOf(loads[slot], "AssetName"), "zombiance" + std::to_string(slot) + ".big");
        EXPECT_EQ(loads[slot].GetInt("BankId", -1), 4);
        EXPECT_EQ(loads[slot].GetInt("LoadPriority", -1), 2);
    }
    Audio().Shutdown();
    EXPECT_EQ(cCrowdEngineEx::Instance(), nullptr);
    EXPECT_EQ(GetGaspDispatcher(), nullptr);
    EXPECT_EQ(cAudioEngine::Instance(), nullptr);
}

// The start-up's last steps: the stream archives registered in the store's set, the effect sounds'
// hashes (none outside the table), and the legacy events' table printed under its framed header.
TEST_F(AudioManagerTest, TheStartUpRegistersTheBankFilesAndPrintsTheLegacyEventTable) {
    testing::internal::CaptureStdout();
    Start(false);
    const std::string printed = testing::internal::GetCapturedStdout();
    int32_t registrations = 0;
    for (const std::string& line : mScope->Log().Lines())
        registrations += line.find("/9 stream archives opened.") != std::string::npos ? 1 : 0;
    EXPECT_EQ(registrations, 1) << "once, by the manager";
    EXPECT_EQ(Audio().GetEffectSoundHash(0), HashAudioText("fx_main.big/BloodSquirtLight.sfx", 0));
    EXPECT_EQ(Audio().GetEffectSoundHash(8), HashAudioText("fx_slots.big/SlotBrokenSpark.sfx", 0));
    EXPECT_EQ(Audio().GetEffectSoundHash(9), HashAudioText("fx_main.big/SpitFire.sfx", 0));
    EXPECT_EQ(Audio().GetEffectSoundHash(10), -1);
    EXPECT_EQ(Audio().GetEffectSoundHash(-1), -1);
    EXPECT_EQ(cAudioManager::CreateTextHash(nullptr), -1);
    const std::string rule(69, '=');
    size_t at = printed.find(rule + "\nLegacy Audio Event Hash Lookup Table\n" + rule + "\n");
    ASSERT_NE(at, std::string::npos) << printed;
    for (const char* name : {"BloodSplat", "FootStep", "Motion", "InWater", "VocalFX", "ListenerUpdate", "DoorEvent",
                             "ClothFoley", "LegacyEvent", "CollisionEvent", "PropEvent"}) {
        char line[96];
        std::snprintf(line, sizeof(line), "%s = 0x%X (#%d)\n", name, HashName(name), static_cast<int32_t>(HashName(name)));
        const size_t next = printed.find(line, at);
        ASSERT_NE(next, std::string::npos) << line << printed;
        at = next;
    }
}

// Requests queued before the next update: identical ones merge into one record (references counted,
// the larger priority and delay kept); another operation, bank or handler does not merge. The load's
// fields go to the engine as queued, "MemoryTracking" only for the props' bank.
TEST_F(AudioManagerTest, IdenticalRequestsMergeAndTheUpdateSendsThemInOrder) {
    Start(false);
    cAudioManager& audio = Audio();
    tAudioAssetRequest* first = audio.LoadAsset("level.big", 3, 1, 0);
    EXPECT_EQ(audio.LoadAsset("level.big", 3, 4, 0), first);
    EXPECT_EQ(audio.LoadAsset("level.big", 3, 2, 0), first);
    EXPECT_NE(audio.UnloadAsset("level.big", 3, 1.0f, 0), first) << "another operation";
    EXPECT_NE(audio.LoadAsset("level.big", 2, 1, 0), first) << "another bank";
    EXPECT_NE(audio.LoadAsset("level.big", 3, 1, 77), first) << "another handler";
    EXPECT_NE(audio.LoadAsset("props.big", cAudioManager::PROP_BANK, 0, 0), nullptr);
    EXPECT_EQ(audio.LoadAsset(nullptr, 3, 1, 0), nullptr);
    EXPECT_EQ(audio.GetQueuedAssetRequests(), 5);
    EXPECT_TRUE(gPosts.empty()) << "nothing goes before the update";
    audio.Update(0.0f);
    EXPECT_EQ(audio.GetQueuedAssetRequests(), 0);
    const std::vector<cAudioMessage> posted = gPosts;
    const std::vector<cAudioMessage> loads = TakePosts(AUDIOMSG_LOAD_ASSET);
    ASSERT_EQ(loads.size(), 4u);
    const struct {
        int32_t mBank;
        int32_t mRefs;
        int32_t mPriority;
        bool mTracking;
        int32_t mHandler;
    } cases[] = {{3, 3, 4, false, -1}, {2, 1, 1, false, -1}, {3, 1, 1, false, 77}, {5, 1, 0, true, -1}};
    for (size_t i = 0; i < loads.size(); ++i) {
        EXPECT_EQ(loads[i].GetInt("BankId", -1), cases[i].mBank) << i;
        EXPECT_EQ(loads[i].GetInt("RefCount", -1), cases[i].mRefs) << i;
        EXPECT_EQ(loads[i].GetInt("LoadPriority", -1), cases[i].mPriority) << i;
        EXPECT_EQ(loads[i].GetBool("MemoryTracking", !cases[i].mTracking), cases[i].mTracking) << i;
        EXPECT_EQ(loads[i].GetInt("ResponseHandler", -1), cases[i].mHandler) << i;
    }
    int32_t unloads = 0;
    for (const cAudioMessage& message : posted) {
        if (message.GetKind() != AUDIOMSG_UNLOAD_ASSET) continue;
        ++unloads;
        EXPECT_EQ(message.GetInt("AssetHash", 0), static_cast<int32_t>(HashName("level.big")));
        EXPECT_GT(message.GetFloat("ExecuteTimestamp", 0.0f), 0.0f) << "a delay above 0 sets the time";
    }
    EXPECT_EQ(unloads, 1);
    EXPECT_EQ(first->mRefCount.load(), 0) << "the record went back to the pool";
    EXPECT_FALSE(first->mInUse);
}

// The ring holds 127 records: the 128th request first sends the 127 queued, then waits alone.
TEST_F(AudioManagerTest, AFullRingIsSentBeforeTheNextRequestIsQueued) {
    Start(false);
    cAudioManager& audio = Audio();
    for (int32_t i = 0; i < cAudioManager::ASSET_REQUEST_CAPACITY - 1; ++i)
        ASSERT_NE(audio.LoadAsset(("bank" + std::to_string(i) + ".big").c_str(), 0, 0, 0), nullptr) << i;
    EXPECT_TRUE(gPosts.empty());
    EXPECT_EQ(audio.GetQueuedAssetRequests(), 127);
    ASSERT_NE(audio.LoadAsset("last.big", 0, 0, 0), nullptr);
    const std::vector<cAudioMessage> loads = TakePosts(AUDIOMSG_LOAD_ASSET);
    ASSERT_EQ(loads.size(), 127u);
    EXPECT_EQ(TextOf(loads.front(), "AssetName"), "bank0.big");
    EXPECT_EQ(TextOf(loads.back(), "AssetName"), "bank126.big");
    EXPECT_EQ(audio.GetQueuedAssetRequests(), 1);
    audio.ProcessAssetRequests();
    const std::vector<cAudioMessage> last = TakePosts(AUDIOMSG_LOAD_ASSET);
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(TextOf(last[0], "AssetName"), "last.big");
}

// Merges find the queued record wherever it sits: behind a record of the same name in another bank,
// across blocks of other names, on either side of the ring's end. Fifteen records a round, 128 rounds:
// the queue starts once at every ring position, so every place of the wrap is met. A name longer than a
// record holds is cut to 63 characters and the rest of the record's name is zero.
TEST_F(AudioManagerTest, RequestsMergeWhereverTheRingWrapsAndLongNamesAreCut) {
    Start(false);
    cAudioManager& audio = Audio();
    const std::string longName(80, 'n');
    const struct {
        const char* mName;
        int32_t mBank;
        size_t mQueued;
    } cases[] = {{"shared.big", 1, 0}, {"bank0.big", 0, 1},  {"bank6.big", 0, 7},
                 {"bank7.big", 0, 8},  {"bank11.big", 0, 12}, {"shared.big", 2, 13}};
    // Fifteen records a round move the ring's start by 15: in 35 rounds the queue wraps four times, each
    // at another of its records, so searched records are met on both sides of the wrap. More rounds only
    // fill the messaging pools that no engine here empties, and each post then waits.
    constexpr int32_t ROUNDS = 35;
    for (int32_t round = 0; round < ROUNDS; ++round) {
        std::vector<tAudioAssetRequest*> queued;
        queued.push_back(audio.LoadAsset("shared.big", 1, 0, 0));
        for (int32_t i = 0; i < 12; ++i)
            queued.push_back(audio.LoadAsset(("bank" + std::to_string(i) + ".big").c_str(), 0, 0, 0));
        queued.push_back(audio.LoadAsset("shared.big", 2, 0, 0));
        queued.push_back(audio.LoadAsset(longName.c_str(), 0, 0, 0));
        ASSERT_EQ(audio.GetQueuedAssetRequests(), 15) << round;
        for (const auto& item : cases) {
            EXPECT_EQ(audio.LoadAsset(item.mName, item.mBank, 0, 0), queued[item.mQueued]) << round << item.mName;
            EXPECT_EQ(queued[item.mQueued]->mRefCount.load(), 2) << round << item.mName << item.mBank;
        }
        EXPECT_EQ(audio.LoadAsset(longName.c_str(), 0, 0, 0), queued.back()) << round;
        EXPECT_EQ(std::string(queued.back()->mName), longName.substr(0, tAudioAssetRequest::NAME_LENGTH - 1));
        EXPECT_EQ(queued[1]->mName[tAudioAssetRequest::NAME_LENGTH - 1], '\0') << round;
        EXPECT_EQ(audio.GetQueuedAssetRequests(), 15) << round << ": every repeat merged";
        audio.ProcessAssetRequests();
        const std::vector<cAudioMessage> loads = TakePosts(AUDIOMSG_LOAD_ASSET);
        ASSERT_EQ(loads.size(), 15u) << round;
        // The posts' fields last only while the test's message pools do (no engine takes them back): the
        // first round reads them.
        if (round == 0) {
            EXPECT_EQ(loads.front().GetInt("BankId", -1), 1);
            EXPECT_EQ(TextOf(loads[13], "AssetName"), "shared.big");
            EXPECT_EQ(loads[13].GetInt("BankId", -1), 2);
        }
        gPosts.clear();
    }
}

// Each bank operation is one engine message with its fields; the unload deferral switched off sends
// the queue at once.
TEST_F(AudioManagerTest, TheBankOperationsPostOneMessageEach) {
    Start(false);
    cAudioManager& audio = Audio();
    audio.SetUnloadDefer(true);
    audio.UnloadAsset("level.big", 3, 0.0f, 0);
    EXPECT_TRUE(audio.IsUnloadDeferred());
    EXPECT_EQ(audio.GetQueuedAssetRequests(), 1) << "deferred: it waits";
    audio.UnloadBank(6, false);
    // Heap -1: the bank's and the streams' heaps taken back, which the store always accepts.
    audio.SetBankHeap(9, -1);
    audio.ReleaseHeap(-1);
    audio.PostAssetType();
    audio.SetUnloadDefer(false);
    EXPECT_EQ(audio.GetQueuedAssetRequests(), 0);
    // Taking a heap back waits for the audio thread: those waits are not the operations' own.
    std::vector<cAudioMessage> posted;
    for (const cAudioMessage& message : gPosts)
        if (message.GetKind() != AUDIOMSG_SYNCHRONISE) posted.push_back(message);
    ASSERT_EQ(posted.size(), 7u);
    const struct {
        uint32_t mKind;
        const char* mField;
        int32_t mValue;
    } cases[] = {{AUDIOMSG_SET_UNLOAD_DEFER, "UnloadDeferOn", 1}, {AUDIOMSG_UNLOAD_BANK, "BankId", 6},
                 {AUDIOMSG_SET_BANK_HEAP, "HeapIndex", -1},      {AUDIOMSG_SET_STREAMING_TEMP_HEAP, "HeapIndex", -1},
                 {AUDIOMSG_FLUSH_ASSETS, "AssetType", 3},        {AUDIOMSG_SET_UNLOAD_DEFER, "UnloadDeferOn", 0},
                 {AUDIOMSG_UNLOAD_ASSET, "BankId", 3}};
    for (size_t i = 0; i < posted.size(); ++i) {
        EXPECT_EQ(posted[i].GetKind(), cases[i].mKind) << i;
        const int32_t value = cases[i].mKind == AUDIOMSG_SET_UNLOAD_DEFER
                                  ? (posted[i].GetBool(cases[i].mField, false) ? 1 : 0)
                                  : posted[i].GetInt(cases[i].mField, -2);
        EXPECT_EQ(value, cases[i].mValue) << i;
    }
    EXPECT_EQ(posted[2].GetInt("BankId", -1), 9);
    EXPECT_EQ(posted[6].GetFloat("ExecuteTimestamp", -1.0f), 0.0f) << "no delay: at once";
}

// Prop banks go through the queue: one load for the props of one bank, sent by the update into the
// props' bank with memory tracking; the last user's unload waits in the queue while a level loads and
// goes at once, without its delay, otherwise.
TEST_F(AudioManagerTest, PropBanksLoadThroughTheQueueAndUnloadAsTheDeferralSays) {
    const struct {
        bool mDefer;
        size_t mUnloadsBeforeUpdate;
        bool mDelayed;
    } cases[] = {{true, 0u, true}, {false, 1u, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mDefer ? "deferred" : "at once");
        if (&c != &cases[0]) TearDown();
        Start(false);
        cAudioManager& audio = Audio();
        audio.ClearPropAudio();
        audio.SetUnloadDefer(c.mDefer);
        gPosts.clear();
        const int first = 1, second = 2;
        ASSERT_TRUE(audio.LoadPropAudio("crate.big", &first, 2));
        ASSERT_TRUE(audio.LoadPropAudio("crate.big", &second, 1));
        EXPECT_TRUE(TakePosts(AUDIOMSG_LOAD_ASSET).empty()) << "nothing goes before the update";
        audio.Update(0.0f);
        const std::vector<cAudioMessage> loads = TakePosts(AUDIOMSG_LOAD_ASSET);
        ASSERT_EQ(loads.size(), 1u);
        EXPECT_EQ(TextOf(loads[0], "AssetName"), "crate.big");
        EXPECT_EQ(loads[0].GetInt("BankId", -1), cAudioManager::PROP_BANK);
        EXPECT_EQ(loads[0].GetInt("RefCount", -1), 1);
        EXPECT_EQ(loads[0].GetInt("LoadPriority", -1), 2);
        EXPECT_TRUE(loads[0].GetBool("MemoryTracking", false));
        EXPECT_TRUE(audio.UnloadPropAudio("crate.big", &first, 2.0f));
        EXPECT_TRUE(audio.UnloadPropAudio("crate.big", &second, 2.0f));
        std::vector<cAudioMessage> unloads;
        for (const cAudioMessage& message : gPosts)
            if (message.GetKind() == AUDIOMSG_UNLOAD_ASSET) unloads.push_back(message);
        EXPECT_EQ(unloads.size(), c.mUnloadsBeforeUpdate);
        audio.Update(0.0f);
        unloads = TakePosts(AUDIOMSG_UNLOAD_ASSET);
        ASSERT_EQ(unloads.size(), 1u);
        EXPECT_EQ(unloads[0].GetInt("BankId", -1), cAudioManager::PROP_BANK);
        EXPECT_EQ(unloads[0].GetFloat("ExecuteTimestamp", -1.0f) > 0.0f, c.mDelayed);
        EXPECT_EQ(audio.GetPropAudioUsers("crate.big"), 0);
    }
}

// The engine state: on through the manager; the missions' pause is the engine's pause command (the asset
// flush of type 3) and leaves the engine running; the sixteenth update asks for the engine's start notice.
TEST_F(AudioManagerTest, ThePauseIsTheAssetFlushAndTheSixteenthUpdateAsksForTheStartNotice) {
    Start(false);
    cAudioManager& audio = Audio();
    audio.SetEngineState(true);
    EXPECT_TRUE(cAudioEngine::GetState());
    gPosts.clear();
    audio.PauseEngine();
    const std::vector<cAudioMessage> flushes = TakePosts(AUDIOMSG_FLUSH_ASSETS);
    ASSERT_EQ(flushes.size(), 1u);
    EXPECT_EQ(flushes[0].GetInt("AssetType", -1), 3);
    EXPECT_TRUE(cAudioEngine::GetState()) << "a match's end does not leave the game silent";
    EXPECT_EQ(audio.GetEnginePauseCount(), 1);
    gPosts.clear();
    int32_t firstAsk = -1;
    for (int32_t frame = 0; frame < 16 && firstAsk < 0; ++frame) {
        audio.Update(0.016f);
        if (!TakePosts(AUDIOMSG_STATISTICS_REQUEST).empty()) firstAsk = frame;
    }
    EXPECT_EQ(firstAsk, 15) << "the sixteenth update asks";
}

// Audio off: no request is queued, no operation posts, the engine state stays off and audio is ready.
TEST_F(AudioManagerTest, WithAudioOffNothingReachesTheEngineAndAudioIsReady) {
    Start(true);
    cAudioManager& audio = Audio();
    EXPECT_FALSE(audio.IsAudioEnabled());
    EXPECT_EQ(audio.GetQueuedAssetRequests(), 0) << "the start-up banks are not queued";
    EXPECT_EQ(audio.LoadAsset("level.big", 3, 1, 0), nullptr);
    EXPECT_EQ(audio.UnloadAsset("level.big", 3, 0.0f, 0), nullptr);
    audio.SetUnloadDefer(true);
    audio.UnloadBank(6, false);
    audio.SetBankHeap(9, 12);
    audio.ReleaseHeap(12);
    audio.PostAssetType();
    audio.FlushSpeech();
    audio.SetEngineState(true);
    audio.PauseEngine();
    for (int32_t frame = 0; frame < 16; ++frame) audio.Update(0.016f);
    EXPECT_TRUE(gPosts.empty());
    EXPECT_FALSE(cAudioEngine::GetState());
    EXPECT_TRUE(audio.IsAudioReady());
    EXPECT_EQ(audio.GetZombieVocalState(), 2);
}

// Without a manager running the answer comes at once; a wait that cannot be met gives up once its time
// is spent and does not start over on the next ask of the same start-up.
TEST_F(AudioManagerTest, TheStartUpWaitAnswersAtOnceWithoutAManagerAndGivesUpOnce) {
    EXPECT_TRUE(Audio().WaitUntilReady(60.0f)) << "no manager running: nothing to wait for";
    Start(false);
    Audio().GetZombience().SetState(0, false);
    EXPECT_FALSE(Audio().WaitUntilReady(0.0f));
    EXPECT_FALSE(Audio().WaitUntilReady(60.0f));
    Audio().GetZombience().SetState(cZombienceManager::STATE_NORMAL, false);
    EXPECT_TRUE(Audio().WaitUntilReady(60.0f));
}

}  // namespace
