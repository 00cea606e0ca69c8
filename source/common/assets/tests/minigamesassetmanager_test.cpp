// The minigame arena's manager on a game scene: the load sequence to idle or to ready, its wait for
// props and for the sync point, the session's transfer flag, the arena setup, the soak test's memory
// check and the KXR outfits.
#include "source/common/assets/assetmanagers/minigamesassetmanager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/memorynanny.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/telemetrymanager.h"
#include "source/common/core/tests/gametestworld.h"
#include "library/frontendlib/common/femanager.h"
#include "source/common/fe/fesynchronizer.h"
#include "source/common/online/testing/onlinetesthook.h"

namespace {

using gametest::cCallRecorder;

// Gives each test a fresh game world set to the arena level and puts back the process-wide state
// the load touches: the memory nanny's switch, the front end's messages, the active session client
// and the loading display. That state does not belong to mWorld, so without the teardown one
// test's outcome would leak into the next.
class MinigamesArena : public ::testing::Test {
protected:
    void SetUp() override {
        mSavedNanny = cMemoryNanny::IsEnabled();
        cFEManager::ClearMessages();
        // Both zone arguments are 0x10, so a requested load moves on in its first update. Tests
        // that want the load held pass 0x10 and 0x20 instead.
        Level().SetLevel(LEVEL_ARENA_MINIGAMES, 1, 0x10, 0x10, 0);
    }
    void TearDown() override {
        // The transfer flag test registers a client that is a local of its body and is gone by
        // now, so the pointer is cleared before the world is destroyed and another test starts.
        SetActiveSessionClient(nullptr);
        cFEManager::ClearMessages();
        cFESynchronizer::CloseLoadingDisplay();
        cMemoryNanny::SetEnabled(mSavedNanny);
    }
    cScene& Scene() { return mWorld.Scene(); }
    cLevel& Level() { return *Scene().GetAIManager()->GetLevel(); }
    cMiniGameManager& MiniGames() { return *Scene().GetAIManager()->GetMiniGameManager(); }
    cMinigamesAssetManager& Arena() { return *Scene().GetMinigamesAssetManager(); }
    // Steps the sequence until it rests in a state for two frames, at most twenty frames.
    std::vector<int32_t> RunLoad() {
        // States are recorded after each update, so one that is entered and left inside a single
        // update does not show up. A load that goes 2, 3, 4, 6, 8 takes six updates: five to
        // record the states and a sixth that finds 8 again and stops. A wait ends the run in the
        // same way, so callers check which state came last.
        std::vector<int32_t> states;
        // The limit makes a sequence that never rests fail its test instead of hanging it.
        for (int32_t frame = 0; frame < 20; ++frame) {
            Arena().Update(0.02f);
            if (!states.empty() && states.back() == Arena().GetState()) break;
            states.push_back(Arena().GetState());
        }
        return states;
    }

    gametest::cGameWorld mWorld;
    bool mSavedNanny = false;
};

TEST_F(MinigamesArena, TheArenaItselfLoadsThroughTheSyncPointToIdleWithTheReadyFlagCleared) {
    // The flag is raised first, so that finding it cleared at the end proves that the load cleared
    // it.
    MiniGames().SetReadyBits(cMiniGameManager::AI_READY_TO_GO);
    // The front end's loading screen is up while the arena loads.
    cFEScreenManager frontEnd(0);
    frontEnd.ActivateLoading(0, false);
    ASSERT_TRUE(frontEnd.IsLoadingBlocking());
    Arena().SetState(cMinigamesAssetManager::STATE_LOAD_REQUESTED);
    cCallRecorder recorder;
    testing::internal::CaptureStdout();
    const std::vector<int32_t> states = RunLoad();
    const std::string log = testing::internal::GetCapturedStdout();
    // The sync point completes inside its send offline, so state 5 passes within the frame of 2.
    EXPECT_EQ(states, (std::vector<int32_t>{2, 3, 4, 6, 8}));
    EXPECT_EQ(MiniGames().GetReadyBits() & cMiniGameManager::AI_READY_TO_GO, 0u);
    EXPECT_NE(log.find("cMinigamesAssetManager - Unset AI_READY_TO_GO\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("cMinigamesAssetManager - Set AI_READY_TO_GO"), std::string::npos) << log;
    // The log shows the pass through state 5 that the per-frame record misses. The pending sync
    // lines print the count before the change: 0 when the wait is added, 1 when it is removed,
    // which leaves 0.
    for (const char* line : {"Old state:2, New State:5", "Old state:5, New State:3", "AddPendingSync - Num: 0",
                             "RemovePendingSync - Num: 1"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    EXPECT_EQ(MiniGames().GetPendingSyncs(), 0);
    const std::vector<std::string> calls = recorder.Take();
    // Gives the index of the first call with this name, or -1 when there was none.
    auto position = [&](const char* name) {
        for (size_t i = 0; i < calls.size(); ++i)
            if (calls[i] == name) return static_cast<int32_t>(i);
        return -1;
    };
    // An absent call has position -1 and would pass the next "less than" check, so the first call
    // must be shown to exist. The chain then covers the others: each later position has to exceed
    // one that is at least 0.
    EXPECT_GE(position("cEnvironmentManager::OnArenaAssetsLoaded"), 0);
    EXPECT_LT(position("cEnvironmentManager::OnArenaAssetsLoaded"), position("cZombieManager::StepPhysics"));
    EXPECT_LT(position("cZombieManager::StepPhysics"), position("cZombieManager::ChooseRenderBudget"));
    EXPECT_LT(position("cZombieManager::ChooseRenderBudget"), position("cZombieManager::PrepareZombies"));
    // Asserted rather than expected, because the checks below read message 0.
    ASSERT_EQ(cFEManager::GetMessageCount(), 1);
    EXPECT_EQ(cFEManager::GetMessage(0).mKind, cFEManager::MESSAGE_KIND_NOTICE);
    EXPECT_EQ(cFEManager::GetMessage(0).mNotice, cMinigamesAssetManager::NOTICE_ARENA_LOADED);
    EXPECT_FALSE(frontEnd.IsLoadingBlocking());
    EXPECT_EQ(frontEnd.GetLoadingState(), cFEScreenManager::LOADING_LEAVING);
    // Taking the sync point switches the nanny off, so this also shows that a later step of the
    // load switches it on again.
    EXPECT_TRUE(cMemoryNanny::IsEnabled());
}

TEST_F(MinigamesArena, AMinigameLevelEndsReadyWithTheFlagSetAndAHeldZombieTableKeepsItsBudget) {
    // The chosen level decides where the load ends: with a minigame's level it stops at ready and
    // sets the flag, with none it goes to idle and clears it.
    Arena().SetChosenArenaLevel(LEVEL_PIKE);
    // A zombie table that is already held makes the load skip choosing a render budget, while the
    // zombies are still prepared once.
    Scene().GetZombieManager()->SetHasZombieTable(true);
    Arena().SetState(cMinigamesAssetManager::STATE_LOAD_REQUESTED);
    cCallRecorder recorder;
    testing::internal::CaptureStdout();
    // RunLoad records a state after its first update, so the vector is never empty here.
    EXPECT_EQ(RunLoad().back(), cMinigamesAssetManager::STATE_READY_IN_MINIGAME);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("cMinigamesAssetManager - Set AI_READY_TO_GO\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Unset AI_READY_TO_GO"), std::string::npos) << log;
    EXPECT_EQ(MiniGames().GetReadyBits() & cMiniGameManager::AI_READY_TO_GO, cMiniGameManager::AI_READY_TO_GO);
    const std::vector<std::string> calls = recorder.Take();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "cZombieManager::ChooseRenderBudget"), 0);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "cZombieManager::PrepareZombies"), 1);
    EXPECT_FALSE(Arena().IsLoading());
}

TEST_F(MinigamesArena, TheLoadWaitsForTheLevelOrASuspendedViewportAndThenForEveryProp) {
    // The zones the level needs are not in yet.
    Level().SetLevel(LEVEL_ARENA_MINIGAMES, 1, 0x10, 0x20, 0);
    Arena().SetState(cMinigamesAssetManager::STATE_LOAD_REQUESTED);
    Arena().Update(0.02f);
    EXPECT_EQ(Arena().GetState(), cMinigamesAssetManager::STATE_LOAD_REQUESTED);
    // The zones are still missing, so the suspended viewports alone let the next update leave the
    // requested state.
    mWorld.Game().SuspendAllViewports("MinigamesArena");
    cEnvironmentManager& environment = *Scene().GetAIManager()->GetEnvironmentManager();
    tDynamicPropParams params;
    params.mName = "Crate";
    cDynamicProp* prop = environment.CreateDynamicProp(params);
    ASSERT_NE(prop, nullptr);
    // Clears the ready bit by hand and keeps the transform's other flags, so this one prop holds
    // up the load until the bit is set again below.
    prop->mTransform->mFlag2 = (prop->mTransform->mFlag2 & ~cProp::FLAG2_READY) | 0x7;
    Arena().Update(0.02f);
    EXPECT_EQ(Arena().GetState(), cMinigamesAssetManager::STATE_WAITING_FOR_PROPS);
    // A second update in the same state shows a real wait, not just a step that takes one frame.
    Arena().Update(0.02f);
    EXPECT_EQ(Arena().GetState(), cMinigamesAssetManager::STATE_WAITING_FOR_PROPS);
    prop->mTransform->mFlag2 |= cProp::FLAG2_READY;
    // With the prop ready, one update sends the sync point, has it completed and lands beyond the
    // sync wait.
    Arena().Update(0.02f);
    EXPECT_EQ(Arena().GetState(), cMinigamesAssetManager::STATE_SYNCHRONISED);
}

// Calls the completion handler directly with pairs of state and kind. Only kind 6 arriving in the
// sync wait may advance the load, switch the nanny off and use up a pending sync; the other pairs
// must change none of the three.
TEST_F(MinigamesArena, OnlyTheWaitingLoadTakesTheSyncPointAndItsPendingSync) {
    struct tCase {
        int32_t mState;
        int32_t mKind;
        int32_t mExpected;
    };
    const tCase cases[] = {
        {cMinigamesAssetManager::STATE_WAITING_FOR_SYNC, 6, cMinigamesAssetManager::STATE_SYNCHRONISED},
        {cMinigamesAssetManager::STATE_WAITING_FOR_SYNC, 18, cMinigamesAssetManager::STATE_WAITING_FOR_SYNC},
        // A late completion must not start the sequence again.
        {cMinigamesAssetManager::STATE_READY_IN_MINIGAME, 6, cMinigamesAssetManager::STATE_READY_IN_MINIGAME},
        {cMinigamesAssetManager::STATE_ZOMBIES, 6, cMinigamesAssetManager::STATE_ZOMBIES},
    };
    for (const tCase& c : cases) {
        Arena().SetState(c.mState);
        // Switched on again for each case, because a completion that was taken leaves it off.
        cMemoryNanny::SetEnabled(true);
        MiniGames().AddPendingSync();
        cMinigamesAssetManager::OnArenaSyncPoint(c.mKind, &Arena());
        // No case starts in the synchronised state, so expecting that state means the completion
        // was taken.
        const bool taken = c.mExpected == cMinigamesAssetManager::STATE_SYNCHRONISED;
        EXPECT_EQ(Arena().GetState(), c.mExpected) << c.mState << " " << c.mKind;
        EXPECT_EQ(cMemoryNanny::IsEnabled(), !taken) << c.mState;
        // A completion that is not waited for leaves the other waits' pending syncs alone.
        EXPECT_EQ(MiniGames().GetPendingSyncs(), taken ? 0 : 1) << c.mState << " " << c.mKind;
        // Brings the count back to 0 for the next case. After a taken completion it is 0 already
        // and the call leaves it there.
        MiniGames().RemovePendingSync();
    }
    MiniGames().RemovePendingSync();  // never below 0
    EXPECT_EQ(MiniGames().GetPendingSyncs(), 0);
    // The completion travels by token: a received one finds this manager.
    Arena().SetState(cMinigamesAssetManager::STATE_WAITING_FOR_PROPS);
    // This update sends the sync point, which completes at once offline and moves the load on.
    // State and pending sync are therefore set back by hand, so that the received event finds a
    // manager that is waiting.
    Arena().Update(0.02f);
    Arena().SetState(cMinigamesAssetManager::STATE_WAITING_FOR_SYNC);
    MiniGames().AddPendingSync();
    cSyncPointBroadcastEvent received(cMinigamesAssetManager::SYNC_POINT_ARENA_LOADED,
                                      cMinigamesAssetManager::SYNC_POINT_TOKEN);
    EXPECT_TRUE(received.Complete());
    EXPECT_EQ(Arena().GetState(), cMinigamesAssetManager::STATE_SYNCHRONISED);
    EXPECT_EQ(MiniGames().GetPendingSyncs(), 0);
}

TEST_F(MinigamesArena, TheSessionsTransferFlagIsSetOnALoadRequestAndClearedLeavingTheSyncWait) {
    cP2PClient client;
    // The client must be active before the state is set, since SetState itself raises the flag,
    // without an update.
    SetActiveSessionClient(&client);
    Arena().SetState(cMinigamesAssetManager::STATE_LOAD_REQUESTED);
    EXPECT_TRUE(client.GetDataTransferState());
    Arena().SetState(cMinigamesAssetManager::STATE_WAITING_FOR_PROPS);
    EXPECT_TRUE(client.GetDataTransferState());
    Arena().Update(0.02f);  // props are ready: the traffic is reset and the sync point passes
    EXPECT_EQ(client.GetGameplayTrafficResets(), 1);
    EXPECT_EQ(Arena().GetState(), cMinigamesAssetManager::STATE_SYNCHRONISED);
    EXPECT_FALSE(client.GetDataTransferState());
    // The client's own readiness starts the load as well.
    Level().SetLevel(LEVEL_ARENA_MINIGAMES, 1, 0x10, 0x20, 0);
    Arena().SetState(cMinigamesAssetManager::STATE_LOAD_REQUESTED);
    Arena().Update(0.02f);
    EXPECT_EQ(Arena().GetState(), cMinigamesAssetManager::STATE_LOAD_REQUESTED);
    // The zones are still missing and the update before this one left the load where it was, so
    // only the client's readiness can explain the step that follows.
    client.SetReady(true);
    Arena().Update(0.02f);
    EXPECT_EQ(Arena().GetState(), cMinigamesAssetManager::STATE_WAITING_FOR_PROPS);
}

TEST_F(MinigamesArena, SetupPlacesThePlayersAndChoosesTheZonesOnlyForArenaLevels) {
    // The players are dereferenced below, so a missing one has to stop the test here.
    for (int32_t i = 0; i < cMinigamesAssetManager::NUM_PLAYERS; ++i) ASSERT_NE(Scene().GetPlayer(i), nullptr);
    // The bike tutorial is a minigame's level but not an arena level, so the setup leaves the
    // chosen level, the zone mask and the players as they were.
    Arena().SetupArena(LEVEL_BIKETUTORIAL);
    EXPECT_EQ(Arena().GetChosenArenaLevel(), LEVEL_NONE);
    EXPECT_EQ(Level().GetLevelInfo().mZoneMask, 0x10);
    EXPECT_EQ(Scene().GetPlayer(2)->GetPosition().y, 0.0f);

    Arena().SetupArena(LEVEL_ELKHORN);
    EXPECT_EQ(Arena().GetChosenArenaLevel(), LEVEL_ELKHORN);
    EXPECT_EQ(static_cast<uint32_t>(Level().GetLevelInfo().mZoneMask), 0xFFFF0201u);  // minigame 2
    for (int32_t i = 0; i < cMinigamesAssetManager::NUM_PLAYERS; ++i) {
        // Players stand in a row along x, one unit apart: player 0 at (0, 10.7, 0), player 2 at
        // (2, 10.7, 0).
        const COORD3& position = Scene().GetPlayer(i)->GetPosition();
        EXPECT_EQ(position.x, static_cast<float>(i));
        EXPECT_EQ(position.y, 10.7f);
        EXPECT_EQ(position.z, 0.0f);
    }
    // The arena's own level drops the choice made just before but still sets the zones. Its mask
    // differs from the one above only in the lowest bit.
    Arena().SetupArena(LEVEL_ARENA_MINIGAMES);
    EXPECT_EQ(Arena().GetChosenArenaLevel(), LEVEL_NONE);
    EXPECT_EQ(static_cast<uint32_t>(Level().GetLevelInfo().mZoneMask), 0xFFFF0200u);
}

TEST_F(MinigamesArena, TheArenaIsActiveInItsLevelAndTheBikeTutorialCountsAnywhere) {
    EXPECT_TRUE(Arena().IsActive());
    EXPECT_TRUE(Arena().IsActiveOrMinigameRunning());
    Level().SetLevel(LEVEL_CORVANE_CASINO, 1, -1, -1, 0);
    EXPECT_FALSE(Arena().IsActive());
    EXPECT_FALSE(Arena().IsActiveOrMinigameRunning());
    MiniGames().SetCurrentMiniGame(cMiniGameManager::MINIGAME_BIKETUTORIAL);
    EXPECT_TRUE(Arena().IsActiveOrMinigameRunning());
    // The lawnmower does not count outside the arena, so it is the tutorial that is exempt and not
    // any running minigame.
    MiniGames().SetCurrentMiniGame(cMiniGameManager::MINIGAME_LAWNMOWER);
    EXPECT_FALSE(Arena().IsActiveOrMinigameRunning());

    Arena().ShowWaitWhileLoading();
    EXPECT_FALSE(cFESynchronizer::IsWaitDisplayShown());
    // The finish state still counts as loading. The level is the casino at this point, so the wait
    // display follows the load's state and not the level.
    Arena().SetState(cMinigamesAssetManager::STATE_FINISH);
    Arena().ShowWaitWhileLoading();
    EXPECT_TRUE(cFESynchronizer::IsWaitDisplayShown());
}

TEST_F(MinigamesArena, HeapStatsLogTheFirstFootprintThenTheDeltasAndTrackThePhysicsHeap) {
    constexpr size_t HEAP_SIZE = 64 * 1024;
    // The size passed to aligned_alloc should be a multiple of the alignment; 64 KB is 1,024 times
    // 64.
    void* block = std::aligned_alloc(64, HEAP_SIZE);
    const int32_t heap = cMemSystem::RegisterHeap(block, HEAP_SIZE, "Physics heap", 0);
    ASSERT_GT(heap, 0);
    testing::internal::CaptureStdout();
    // The first call takes the baseline while the new heap is empty, hence the initial 0. The
    // allocation before the second call then appears as the delta.
    Arena().VerifyHeapStats();
    void* grown = cMemSystem::Allocate(1000, 0, heap, 0);
    ASSERT_NE(grown, nullptr);
    Arena().VerifyHeapStats();
    const std::string log = testing::internal::GetCapturedStdout();
    // The heap lives inside the block, so the block is freed last. Cleaning up before the checks
    // also means that a failing assertion below leaves no heap registered.
    cMemSystem::Free(grown);
    cMemSystem::UnregisterHeap(heap);
    std::free(block);
    EXPECT_NE(log.find("KXR Soak Test - Initial memory footprint"), std::string::npos) << log;
    EXPECT_NE(log.find("KXR Soak Test - VerifyHeapStats"), std::string::npos) << log;
    EXPECT_NE(log.find("Initial total requested by all heaps: "), std::string::npos) << log;
    EXPECT_NE(log.find("Initial total:"), std::string::npos) << log;
    EXPECT_NE(log.find("Physics heap                    :         0\n"), std::string::npos) << log;
    EXPECT_NE(log.find("mPhysicsAllocator.m_currentUsed : Initial: "), std::string::npos) << log;
    // The block's whole size, its header included, is the delta.
    const int32_t delta = cMinigamesAssetManager::GetTrackedPhysicsDelta();
    // The request was 1,000 bytes, which leaves less than 100 for the header and rounding.
    EXPECT_GE(delta, 1000);
    EXPECT_LT(delta, 1100);
    char line[96];
    // With a baseline of 0 the new size and the delta are the same number.
    std::snprintf(line, sizeof(line), "Physics heap                    : Initial:         0  New: %9d  Delta: %9d\n",
                  delta, delta);
    EXPECT_NE(log.find(line), std::string::npos) << log;
    const tTelemetrySample* sample = nullptr;
    for (int32_t i = 0; i < NUM_TELEMETRY_SAMPLES; ++i)
        if (std::string(GetTelemetrySample(i).mName) == "kxr_heap_tracking") sample = &GetTelemetrySample(i);
    ASSERT_NE(sample, nullptr);
    EXPECT_FLOAT_EQ(sample->mPeriod, 15.23f * 60.0f);
    // The sample holds a pointer to its value, so it reads the delta as it stands at the time of
    // sampling.
    EXPECT_EQ(*sample->mValues[0], delta);
    // The tracked delta is static and outlives this arena, so Reset has to clear it.
    Arena().Reset();
    EXPECT_EQ(cMinigamesAssetManager::GetTrackedPhysicsDelta(), 0);
}

TEST(KXRTeamOutfits, FourColoursOfSevenPartsHashedFromTheirMaterialNames) {
    // Fills the colour table and must run before an outfit is read. The indices are 0 red, 1 blue,
    // 2 green and 3 yellow; an index outside them yields null.
    InitKXRTeamOutfits();
    const uint32_t* red = GetKXRTeamOutfit(0);
    const uint32_t* yellow = GetKXRTeamOutfit(3);
    ASSERT_NE(red, nullptr);
    ASSERT_NE(yellow, nullptr);
    EXPECT_EQ(GetKXRTeamOutfit(4), nullptr);
    EXPECT_EQ(GetKXRTeamOutfit(-1), nullptr);
    EXPECT_EQ(red[0], HashTextCrc("headwear_kxr_outfit_mtl_kxrhelmetRed.pdv"));
    // Parts 1 and 2 have no material, so they hold the marker instead of a hash.
    EXPECT_EQ(red[1], KXR_OUTFIT_PART_UNUSED);
    EXPECT_EQ(red[2], KXR_OUTFIT_PART_UNUSED);
    EXPECT_EQ(red[3], HashTextCrc("chest_kxr_outfit_mtl_onesuitRed.pdv"));
    EXPECT_EQ(red[4], HashTextCrc("hands_kxr_outfit_mtl_kxrgloveRed.pdv"));
    EXPECT_EQ(red[5], HashTextCrc("leg_kxr_outfit_mtl_onesuitRed.pdv"));
    EXPECT_EQ(red[6], HashTextCrc("feet_kxr_outfit_mtl_assltbootRed.pdv"));
    EXPECT_EQ(GetKXRTeamOutfit(1)[3], HashTextCrc("chest_kxr_outfit_mtl_onesuitBlue.pdv"));
    EXPECT_EQ(GetKXRTeamOutfit(2)[0], HashTextCrc("headwear_kxr_outfit_mtl_kxrhelmetGreen.pdv"));
    EXPECT_EQ(yellow[6], HashTextCrc("feet_kxr_outfit_mtl_assltbootYellow.pdv"));
    // The plain outfit: its boots are the "over" variant, and a second glove may replace the first.
    const uint32_t* plain = GetKXROutfit();
    const uint32_t expected[NUM_KXR_OUTFIT_PARTS] = {HashTextCrc("headwear_kxr_outfit_mtl_kxrhelmet.pdv"),
                                                     KXR_OUTFIT_PART_UNUSED,
                                                     KXR_OUTFIT_PART_UNUSED,
                                                     HashTextCrc("chest_kxr_outfit_mtl_onesuit.pdv"),
                                                     HashTextCrc("hands_kxr_outfit_mtl_kxrglove.pdv"),
                                                     HashTextCrc("leg_kxr_outfit_mtl_onesuit.pdv"),
                                                     HashTextCrc("feet_kxr_outfit_over_mtl_assltboot.pdv")};
    // The whole plain outfit is compared, because its boots do not follow the coloured names with
    // the colour left out.
    for (int32_t part = 0; part < NUM_KXR_OUTFIT_PARTS; ++part) EXPECT_EQ(plain[part], expected[part]) << part;
    EXPECT_EQ(GetKXROutfitAlternativeGlove(), HashTextCrc("hands_kxr_outfit_mtl_kxrglove2.pdv"));
}

TEST(MiniGameManager, LevelsOfTheTypesAndThePendingSyncCount) {
    EXPECT_EQ(cMiniGameManager::GetMiniGameLevel(0), LEVEL_SHOOTINGGALLERY);
    EXPECT_EQ(cMiniGameManager::GetMiniGameLevel(5), LEVEL_BIKETUTORIAL);
    EXPECT_EQ(cMiniGameManager::GetMiniGameLevel(10), LEVEL_STICK_IT);
    // The types run from 0 to 10, so 11 is the first index past the table.
    EXPECT_EQ(cMiniGameManager::GetMiniGameLevel(11), cMiniGameManager::NO_MINIGAME_LEVEL);
    EXPECT_EQ(cMiniGameManager::FindMiniGameOfLevel(LEVEL_PIKE), 9);
    EXPECT_EQ(cMiniGameManager::FindMiniGameOfLevel(LEVEL_CORVANE_CASINO), cMiniGameManager::MINIGAME_NONE);
    cMiniGameManager minigames(nullptr);
    // The arena's level is where minigames are held but is not the level of one itself.
    EXPECT_EQ(minigames.GetMiniGameForLevel(LEVEL_ARENA_MINIGAMES), cMiniGameManager::MINIGAME_NONE);
    minigames.AddPendingSync();
    // The clock of a new manager starts at -1, so two updates of 0.5 bring it to 0.
    minigames.Update(0.5f);
    minigames.Update(0.5f);
    EXPECT_FLOAT_EQ(minigames.GetPendingSyncTime(), 0.0f);  // from -1 after the reset
    minigames.RemovePendingSync();
    minigames.RemovePendingSync();  // never below 0
    EXPECT_EQ(minigames.GetPendingSyncs(), 0);
    minigames.AddPendingSync();
    minigames.AddPendingSync();
    // Time passes once per update and not once per pending sync: with two waiting, the clock goes
    // from 0 to 0.5.
    minigames.Update(0.5f);
    minigames.RemovePendingSync();
    EXPECT_EQ(minigames.GetPendingSyncs(), 1);
    EXPECT_FLOAT_EQ(minigames.GetPendingSyncTime(), 0.5f);  // still waiting for one
    minigames.Update(0.25f);
    // The clock stands at 0.75 here. Removing the last pending sync sets it to 0, whereas removing
    // one of two left it running.
    minigames.RemovePendingSync();
    EXPECT_EQ(minigames.GetPendingSyncs(), 0);
    EXPECT_FLOAT_EQ(minigames.GetPendingSyncTime(), 0.0f);
}

}  // namespace
