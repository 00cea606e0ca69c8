// Game flows: the state runner's switching order, the start-up flow's steps and waits, the way from
// start-up to the front end, the main-menu level, the level sizes and the assertion reporter.
#include "source/common/flow/flow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/stringname.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/clothingmanager/clothingmanager.h"
#include "source/common/ai/safehousemanager/safehousemanager.h"
#include "source/common/ai/timemanager/timemanager.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/level.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/core/config.h"
#include "source/common/core/telemetrymanager.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/economy/economyvalues.h"
#include "source/common/fe/fesystem.h"
#include "source/common/render/renderview.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/guardedstream.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

std::vector<std::string> gCalls;

class cRecordingState : public cFlowState {
public:
    explicit cRecordingState(const char* name) : mName(name) {}
    void OnEnter() override { gCalls.push_back(mName + " enter"); }
    void OnUpdate(float) override { gCalls.push_back(mName + " update"); }
    void OnExit() override { gCalls.push_back(mName + " exit"); }
    std::string mName;
};

TEST(FlowTest, RunnerSwitchesOnlyToADifferentStateExitFirst) {
    cStateRunner runner;
    cRecordingState a("a"), b("b");
    gCalls.clear();
    runner.Request(&a);
    runner.Run(0.0f);
    runner.Request(&a);
    runner.Run(0.0f);
    runner.Request(&b);
    runner.Run(0.0f);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"a enter", "a update", "a update", "a exit", "b enter", "b update"}));
}

// A flow object without a game: the flows' own course.
class FlowCourseTest : public ::testing::Test {
protected:
    void SetUp() override {
        mSaved = gConfig;
        mFlow = new cFlow;
        cFlow::SetInstance(mFlow);
    }
    void TearDown() override {
        cFlow::SetInstance(nullptr);
        delete mFlow;
        gConfig = mSaved;
    }
    // Runs until the index changes; the number of runs it took.
    int32_t RunsUntilRequested(int32_t index, float seconds, int32_t limit) {
        for (int32_t run = 1; run <= limit; ++run) {
            mFlow->Update(seconds);
            if (mFlow->GetFlowIndex() == index) return run;
        }
        return -1;
    }
    tConfig mSaved;
    cFlow* mFlow = nullptr;
};

TEST_F(FlowCourseTest, StartupRequestsTheLegalScreenOnItsFifthUpdateWithSkipMovie) {
    gConfig.skip_movie = 1;
    mFlow->SetFlow(cFlow::FLOW_STARTUP);
    EXPECT_EQ(RunsUntilRequested(cFlow::FLOW_LEGAL_SCREEN, 0.0f, 10), 5);
    EXPECT_EQ(mFlow->GetCurrent(), mFlow->GetFlowState(cFlow::FLOW_STARTUP));
    mFlow->Update(0.0f);
    EXPECT_EQ(mFlow->GetCurrent(), mFlow->GetFlowState(cFlow::FLOW_LEGAL_SCREEN));
    EXPECT_STREQ(mFlow->GetFrontEndPack(), "startup");
}

TEST_F(FlowCourseTest, StartupWaitsAreCappedAtFourAndAHalfSeconds) {
    gConfig.skip_movie = 0;
    tFlowServices services;
    services.mIsAudioGlobalLoadDone = [](void*) { return false; };
    mFlow->SetServices(services);
    mFlow->SetFlow(cFlow::FLOW_STARTUP);
    // Steps 1, 2 and 3 take a run each; from the mark at step 3, more than 4.5 s of 0.5 s runs.
    const int32_t runs = RunsUntilRequested(cFlow::FLOW_LEGAL_SCREEN, 0.5f, 100);
    EXPECT_EQ(runs, 3 + 10 + 1);
}

TEST_F(FlowCourseTest, StartupLoadsTheGlobalAssetsAtStepThreeAndTheCamerasOnceTheAudioIsReady) {
    gConfig.skip_movie = 0;
    static std::vector<std::string> loads;
    static bool audioReady = false;
    loads.clear();
    audioReady = false;
    tFlowServices services;
    services.mIsAudioGlobalLoadDone = [](void*) { return audioReady; };
    services.mLoadGlobalAssets = [](void*) { loads.push_back("global assets"); };
    services.mLoadCameras = [](void*) { loads.push_back("cameras"); };
    mFlow->SetServices(services);
    mFlow->SetFlow(cFlow::FLOW_STARTUP);
    mFlow->Update(0.1f);
    mFlow->Update(0.1f);
    EXPECT_TRUE(loads.empty());
    mFlow->Update(0.1f);  // step 3
    EXPECT_EQ(loads, (std::vector<std::string>{"global assets"}));
    mFlow->Update(0.1f);
    mFlow->Update(0.1f);
    EXPECT_EQ(loads.size(), 1u);
    audioReady = true;
    mFlow->Update(0.1f);
    EXPECT_EQ(loads, (std::vector<std::string>{"global assets", "cameras"}));
    // The movie wait that follows loads nothing more.
    RunsUntilRequested(cFlow::FLOW_LEGAL_SCREEN, 0.5f, 20);
    EXPECT_EQ(loads.size(), 2u);
}

TEST_F(FlowCourseTest, StartUpReachesTheFrontEndFlowWhenEveryServiceAnswersAtOnce) {
    gConfig.skip_movie = 1;
    mFlow->SetFlow(cFlow::FLOW_STARTUP);
    ASSERT_GT(RunsUntilRequested(cFlow::FLOW_FE, 0.016f, 100), 0);
    mFlow->Update(0.016f);
    EXPECT_EQ(mFlow->GetCurrent(), mFlow->GetFlowState(cFlow::FLOW_FE));
    EXPECT_STREQ(mFlow->GetFrontEndPack(), "mainmenu");
    EXPECT_EQ(mFlow->GetFrontEndState(), 4);
    EXPECT_FALSE(mFlow->IsGameplayFlowActive());
    mFlow->SetFlow(cFlow::FLOW_GAME_SHOW);
    EXPECT_TRUE(mFlow->IsGameplayFlowActive());
    EXPECT_TRUE(mFlow->IsGameshowFlowActive());
    mFlow->SetFlow(cFlow::FLOW_GAMEPLAY);
    EXPECT_TRUE(mFlow->IsGameplayFlowActive());
    EXPECT_FALSE(mFlow->IsGameshowFlowActive());
}

// The game scene's creation makes it the subject of every view but 17: 14 draws it into the hdr
// target over the whole screen; each view starts its clocks again, unpaused; 14, 15 and 16 are resumed,
// the cascades, the environment map and the object views stay suspended.
TEST_F(FlowCourseTest, TheCreatedGameSceneIsTheSubjectOfTheListedViewsAndTheMainViewDrawsIntoTheHdrTarget) {
    gametest::cGameWorld world;
    cGame& game = world.Game();
    game.RemoveObject(&world.Scene());
    for (int32_t view = 0; view < cGame::NUM_VIEWPORTS; ++view) {
        cRenderView& v = *game.GetViewport(view);
        v.AttachSceneObject(nullptr);
        v.SetFrozen(true);
        v.mClocks[0] = v.mClocks[1] = 9;
    }
    game.DetachHdrTarget(game.GetViewport(cGame::MAIN_VIEWPORT));
    CreateGameScene();
    cScene* scene = game.GetGameScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene, &world.Scene());
    for (int32_t view = 0; view < cGame::NUM_VIEWPORTS; ++view) {
        const cRenderView& v = *game.GetViewport(view);
        const bool attached = view != 17;
        EXPECT_EQ(v.GetAttachedScene(), attached ? scene : nullptr) << view;
        // The cascades run with the scene; the environment map and the object views wait suspended.
        EXPECT_EQ(v.IsSuspended(), view >= 4 && view <= 13) << view;
        EXPECT_EQ(v.IsFrozen(), !attached) << view;
        EXPECT_EQ(v.mClocks[0], attached ? 0 : 9) << view;
    }
    const cRenderView& main = *game.GetViewport(cGame::MAIN_VIEWPORT);
    EXPECT_EQ(main.GetRenderTarget(), 57);
    EXPECT_TRUE(main.GetPostProcessFlag());
    for (int32_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(main.GetViewportRect()[i], i < 2 ? 0.0f : 1.0f) << i;
    // A game scene already there is kept.
    CreateGameScene();
    EXPECT_EQ(game.GetGameScene(), scene);
    game.RemoveObject(scene);
    delete scene;
    EXPECT_EQ(main.GetAttachedScene(), nullptr);  // a scene that is gone is no view's subject
    // Without a flow object the scene is still made; only its level has no one to start it.
    cFlow::SetInstance(nullptr);
    CreateGameScene();
    cFlow::SetInstance(mFlow);
    scene = game.GetGameScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(main.GetAttachedScene(), scene);
    game.RemoveObject(scene);
    delete scene;
    game.SetObject(&world.Scene());
}

TEST_F(FlowCourseTest, AGameModeRecordCarriesTheGameScenesAIState) {
    // Saves and the level-transition snapshot are game-mode records: with the game scene made, they
    // hold its AI manager's save order (the players' inventory, ride and health records among it).
    gametest::cGameWorld world;
    CreateGameScene();  // the world's scene is the game scene and is kept
    ASSERT_EQ(world.Game().GetGameScene(), &world.Scene());
    // A record is made in a level: one of no level (id 0) does not read back.
    ASSERT_TRUE(world.Scene().GetAIManager()->GetLevel()->SetLevel(LEVEL_MAIN_MENU, 1, -1, -1, 0));
    cGuardedStream counter = cGuardedStream::Counting();
    ASSERT_TRUE(world.Scene().GetAIManager()->SerialiseGameModeRecord(counter, cGameData::MODE_WRITE));
    cGameMode mode("GameModeSingle");
    const int32_t size = mode.GetSaveSize(cGameData::MODE_WRITE);
    EXPECT_GT(size, 0);
    EXPECT_EQ(static_cast<size_t>(size), counter.GetPosition());
    std::vector<uint8_t> bytes(static_cast<size_t>(size), 0xEE);
    EXPECT_TRUE(mode.Save(bytes.data(), bytes.size(), cGameData::MODE_WRITE));
    EXPECT_TRUE(mode.Load(bytes.data(), bytes.size(), cGameData::MODE_READ));
    EXPECT_FALSE(mode.Load(bytes.data(), bytes.size() - 1, cGameData::MODE_READ)) << "a short record fails";
    cGameData::SetSubStream(cGameData::eSubStream::AI_MANAGER, nullptr);
}

// A slot's load is refused whole: whichever check fails, in whichever section, the clothing, the
// first-met flags and the AI manager's record (its clock, its survivor records) stay as they were,
// though each was read before the check that failed.
TEST_F(FlowCourseTest, ASlotLoadThatFailsAnywhereLeavesEverySubStreamAsItWas) {
    gametest::cGameWorld world;
    CreateGameScene();
    cScene& scene = world.Scene();
    ASSERT_TRUE(scene.GetAIManager()->GetLevel()->SetLevel(LEVEL_MAIN_MENU, 1, -1, -1, 0));
    const bool ownClothing = cClothingManager::Instance() == nullptr;
    if (ownClothing) ASSERT_NE(cClothingManager::CreateInstance(), nullptr);
    cEconomyValues* economy = cEconomyValues::Create();
    cGameData::Create();
    cGameData& data = *cGameData::Instance();
    cPlayerDataTracker& tracker = *data.GetTracker();
    cAIManager& ai = *scene.GetAIManager();
    cTimeManager& clock = *ai.GetTimeManager();
    cSafeHouseManager& safeHouse = *ai.GetSafeHouseManager();
    cGameActor* player = scene.GetPlayer(scene.GetLocalUserPlayer());
    ASSERT_NE(player, nullptr);
    cHumanStatusInfo& status = player->GetStatusInfo();
    cNPCPersistentInfo& survivor = *safeHouse.GetPersistentInfo(3);
    // The state a save holds, and the state a refused load must leave.
    auto setState = [&](bool saved) {
        tracker.ResetAll();
        clock.SetTime(saved ? 5000 : 700);
        survivor.mMet = saved ? 1 : 0;
        survivor.mFirstMet = saved ? 1 : 0;
        if (saved)
            status.SetClothingPart(2, "Hat01", 4, 0);
        else
            status.ClearClothingPart(2);
        economy->Clear();
        gQuellixPurchaseCount = saved ? 2 : 0;
    };
    auto expectBefore = [&](const char* what) {
        EXPECT_EQ(clock.GetWholeSeconds(), 700) << what;
        EXPECT_EQ(survivor.mMet, 0) << what;
        EXPECT_EQ(survivor.mFirstMet, 0) << what;
        EXPECT_STREQ(status.GetClothingPart(2)->mSuffix, "") << what;
        EXPECT_EQ(gQuellixPurchaseCount, 0) << what;
        EXPECT_TRUE(tracker.IsValid()) << what;
    };
    struct tCase {
        const char* mWhat;
        const char* mLogged;
        void (*mSpoil)(cPlayerDataTracker& tracker, cAIManager& ai);
    } cases[] = {
        // The character section: its stats are checked after the clothing and flags were read.
        {"negative money", "out of range", [](cPlayerDataTracker& t, cAIManager&) { t.mMoney = -1; }},
        // The world section: the progress values, read before the AI manager's record.
        {"negative zombie kills", "out of range", [](cPlayerDataTracker& t, cAIManager&) { t.mRerodiKills[0] = -1; }},
        // The AI manager's record: its level comes after the clock and the survivor records.
        {"a record of no level", "outside the level table",
         [](cPlayerDataTracker&, cAIManager& a) { a.GetLevel()->SetLevel(0, 1, -1, -1, 0); }},
        // The economy record, after the AI manager's.
        {"purchases out of range", "nothing read", [](cPlayerDataTracker&, cAIManager&) { gQuellixPurchaseCount = 9; }},
    };
    std::vector<uint8_t> payload(cGameData::SlotOffset(cGameData::NUM_SLOTS));
    for (const tCase& c : cases) {
        setState(true);
        c.mSpoil(tracker, ai);
        ASSERT_TRUE(data.WriteSlot(payload.data(), payload.size(), 1)) << c.mWhat;
        ASSERT_TRUE(ai.GetLevel()->SetLevel(LEVEL_MAIN_MENU, 1, -1, -1, 0));
        setState(false);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(data.ReadSlot(payload.data(), payload.size(), 1)) << c.mWhat;
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_NE(log.find(c.mLogged), std::string::npos) << c.mWhat << ": " << log;
        expectBefore(c.mWhat);
    }
    // A whole slot still loads, every part of it.
    setState(true);
    ASSERT_TRUE(data.WriteSlot(payload.data(), payload.size(), 1));
    setState(false);
    ASSERT_TRUE(data.ReadSlot(payload.data(), payload.size(), 1));
    EXPECT_EQ(clock.GetWholeSeconds(), 5000);
    EXPECT_EQ(survivor.mMet, 1);
    EXPECT_EQ(survivor.mFirstMet, 1);
    EXPECT_STREQ(status.GetClothingPart(2)->mSuffix, "Hat01");
    EXPECT_EQ(gQuellixPurchaseCount, 2);
    cGameData::Destroy();
    cEconomyValues::Destroy();
    if (ownClothing) cClothingManager::DestroyInstance();
    cGameData::SetSubStream(cGameData::eSubStream::AI_MANAGER, nullptr);
    cGameData::SetSubStreamCommit(cGameData::eSubStream::AI_MANAGER, nullptr);
}

TEST_F(FlowCourseTest, MainMenuLevelAndLevelSizes) {
    struct tCase {
        uint8_t mPreview;
        const char* mName;
        int32_t mLevel;
    } cases[] = {{1, "LEVEL_FOOD_BARN", 54},  {0, "LEVEL_FOOD_BARN", 28}, {0, "", 32},
                 {0, "LEVEL_NOWHERE", 32},    {0, "LEVEL_NONE", 0},       {0, "LEVEL_PROLOGUE", 14},
                 {0, "LEVEL_X_TAPE_DIE", 66}, {0, "level_prologue", 32}};
    for (const tCase& c : cases) {
        gConfig.CharacterPreviewMode = c.mPreview;
        SafeStrCopy(gConfig.main_menu_level, c.mName, sizeof(gConfig.main_menu_level));
        EXPECT_EQ(ChooseMainMenuLevel(), c.mLevel) << c.mName;
    }
    // The command line's level comes before the setting, character preview before both; a name that is
    // no level's, or none, changes nothing.
    SafeStrCopy(gConfig.main_menu_level, "LEVEL_FOOD_BARN", sizeof(gConfig.main_menu_level));
    gConfig.CharacterPreviewMode = 0;
    for (const char* refused : {"LEVEL_NOWHERE", "LEVEL_NONE", "", "level_arena_minigames"}) {
        EXPECT_FALSE(SetCommandLineLevel(refused)) << refused;
        EXPECT_EQ(ChooseMainMenuLevel(), 28) << refused;
    }
    EXPECT_TRUE(SetCommandLineLevel("LEVEL_ARENA_MINIGAMES"));
    EXPECT_EQ(ChooseMainMenuLevel(), LEVEL_ARENA_MINIGAMES);
    gConfig.CharacterPreviewMode = 1;
    EXPECT_EQ(ChooseMainMenuLevel(), 54);
    gConfig.CharacterPreviewMode = 0;
    EXPECT_TRUE(SetCommandLineLevel(nullptr));
    EXPECT_EQ(ChooseMainMenuLevel(), 28);
    gConfig.main_menu_level[0] = '\0';
    gConfig.CharacterPreviewMode = 1;
    gConfig.enable_dev_features = 1;
    EXPECT_EQ(GetStreamingWorldHeapSize(), 0x2A17000u);
    EXPECT_EQ(GetLevelHeapSize(), 0x2800000u);
    EXPECT_EQ(GetPhysicsMemorySize(), 0x1100000u);
    gConfig.CharacterPreviewMode = 0;
    gConfig.enable_dev_features = 0;
    EXPECT_EQ(GetStreamingWorldHeapSize(), 0x2817000u);
    EXPECT_EQ(GetLevelHeapSize(), 0x290E400u);
    EXPECT_EQ(GetPhysicsMemorySize(), 0x1300000u);
    EXPECT_EQ(GetCopiedDataHeapSize(), 0x53D400u);
    EXPECT_EQ(GetDefaultPropAudioHeapSize(), 0x1600000u);
    EXPECT_EQ(ONLINE_HEAP_SIZE, 0x17D000u);
}

// The front end leaves for the game through its screen sets: a set made the root is handled on the
// front end's next update, a switched set at once; only the sets that lead out of the front end
// change the flow.
TEST_F(FlowCourseTest, TheScreenSetsThatLeaveTheFrontEndLeadToTheirFlows) {
    mFlow->SetFlow(cFlow::FLOW_FE);
    cFESystem::SetScreenSet(cFESystem::SCREEN_SET_FE_TO_GAME);
    EXPECT_EQ(mFlow->GetFlowIndex(), cFlow::FLOW_FE) << "the change waits for the front end's update";
    EXPECT_EQ(cFESystem::GetPendingScreenSet(), cFESystem::SCREEN_SET_FE_TO_GAME);
    cFESystem::Update(0.016f);
    EXPECT_EQ(mFlow->GetFlowIndex(), cFlow::FLOW_FE_TO_GAME);
    EXPECT_EQ(cFESystem::GetPendingScreenSet(), cFESystem::NO_SCREEN_SET);
    // Handled once: the next update leaves a flow requested since alone.
    mFlow->SetFlow(cFlow::FLOW_LOAD_FE);
    cFESystem::Update(0.016f);
    EXPECT_EQ(mFlow->GetFlowIndex(), cFlow::FLOW_LOAD_FE);
    cFESystem::SwitchScreenSet(cFESystem::SCREEN_SET_FE_TO_GAME_SHOW);
    EXPECT_EQ(mFlow->GetFlowIndex(), cFlow::FLOW_FE_TO_GAME_SHOW);
    for (int32_t set : {cFESystem::SCREEN_SET_IN_GAME, cFESystem::SCREEN_SET_KXR_MATCH}) {
        mFlow->SetFlow(cFlow::FLOW_GAMEPLAY);
        cFESystem::SwitchScreenSet(set);
        cFESystem::SetScreenSet(set);
        cFESystem::Update(0.016f);
        EXPECT_EQ(mFlow->GetFlowIndex(), cFlow::FLOW_GAMEPLAY) << set;
        EXPECT_EQ(cFESystem::GetScreenSet(), set);
    }
    cFESystem::SwitchScreenSet(cFESystem::SCREEN_SET_IN_GAME);
}

// From the front end into play: the director leaves the menu's camera for its gameplay mode, the
// in-game pack loads, the flow waits for the loads and the level, and play keeps what the level made.
TEST_F(FlowCourseTest, TheWayIntoPlayPutsTheDirectorInItsGameplayModeAndKeepsTheLevelsScene) {
    gametest::cGameWorld world;
    cCameraDirector* director = world.Scene().GetCameraDirector();
    ASSERT_NE(director, nullptr);
    director->SwitchMode(cCameraDirector::MODE_MAIN_MENU);
    static bool loadsIdle = false, levelLoaded = false;
    loadsIdle = levelLoaded = false;
    tFlowServices services;
    services.mIsAsyncLoadIdle = [](void*) { return loadsIdle; };
    services.mIsLevelLoaded = [](void*) { return levelLoaded; };
    mFlow->SetServices(services);
    // A scene reset would start the frames again.
    world.Scene().cSceneBase::Update(0.016f);
    const uint32_t frames = world.Scene().GetFrameCount();
    ASSERT_GT(frames, 0u);
    mFlow->SetFlow(cFlow::FLOW_FE);
    mFlow->Update(0.016f);
    cFESystem::SetScreenSet(cFESystem::SCREEN_SET_FE_TO_GAME);
    cFESystem::Update(0.016f);
    mFlow->Update(0.016f);  // step 0
    EXPECT_EQ(mFlow->GetCurrent(), mFlow->GetFlowState(cFlow::FLOW_FE_TO_GAME));
    EXPECT_EQ(director->GetMode(), cCameraDirector::MODE_GAMEPLAY);
    EXPECT_STREQ(mFlow->GetFrontEndPack(), "ingame");
    for (int32_t i = 0; i < 3; ++i) mFlow->Update(0.016f);
    EXPECT_EQ(mFlow->GetFlowIndex(), cFlow::FLOW_FE_TO_GAME) << "the loads are not idle";
    loadsIdle = true;
    for (int32_t i = 0; i < 3; ++i) mFlow->Update(0.016f);
    EXPECT_EQ(mFlow->GetFlowIndex(), cFlow::FLOW_FE_TO_GAME) << "the level is not loaded";
    levelLoaded = true;
    mFlow->Update(0.016f);
    EXPECT_EQ(mFlow->GetFlowIndex(), cFlow::FLOW_GAMEPLAY);
    EXPECT_EQ(mFlow->GetFrontEndState(), 7);
    mFlow->Update(0.016f);
    EXPECT_EQ(mFlow->GetCurrent(), mFlow->GetFlowState(cFlow::FLOW_GAMEPLAY));
    EXPECT_EQ(director->GetMode(), cCameraDirector::MODE_GAMEPLAY);
    // The scene the level left is the one played: it was not reset under it.
    EXPECT_EQ(world.Scene().GetFrameCount(), frames);
    cFESystem::SwitchScreenSet(cFESystem::SCREEN_SET_IN_GAME);
}

// The way into play waits for the level under the loading screen, which holds the scene to its reduced
// update: the level's unloader, left with work by the front end's last frames, is stepped by the wait
// itself, or the level never reads as loaded and play is never entered.
TEST_F(FlowCourseTest, TheWayIntoPlayStepsTheLevelsUnloaderWhileItWaitsForTheLevel) {
    static int32_t unloaderSteps = 0;
    unloaderSteps = 0;
    tFlowServices services;
    services.mIsLevelLoaded = [](void*) { return unloaderSteps >= 3; };
    services.mStepLevelUnloader = [](void*) { ++unloaderSteps; };
    mFlow->SetServices(services);
    mFlow->SetFlow(cFlow::FLOW_FE);
    mFlow->Update(0.016f);
    mFlow->SetFlow(cFlow::FLOW_FE_TO_GAME);
    mFlow->Update(0.016f);
    mFlow->Update(0.016f);  // step 0
    EXPECT_EQ(unloaderSteps, 0) << "stepped before the wait on the level";
    for (int32_t update = 0; update < 10 && mFlow->GetFlowIndex() == cFlow::FLOW_FE_TO_GAME; ++update)
        mFlow->Update(0.016f);
    EXPECT_EQ(mFlow->GetFlowIndex(), cFlow::FLOW_GAMEPLAY) << unloaderSteps << " unloader steps";
    EXPECT_EQ(unloaderSteps, 3) << "stepped on after the level was loaded";
    cFESystem::SwitchScreenSet(cFESystem::SCREEN_SET_IN_GAME);
}

struct tReport {
    int32_t mKind;
    std::string mExpression, mFile, mLine, mRepeats;
};
std::vector<tReport> gReports;

TEST(AssertionReporterTest, ReportsEachSourceLineOnceWithItsRepeatsAndNeverRecurses) {
    testsupport::cFinalSwitch final(0);
    gReports.clear();
    SetAssertionReportSink([](int32_t kind, const char* e, const char* f, const char* l, const char* r) {
        gReports.push_back({kind, e, f, l, r});
        // An assertion raised while reporting does not come back into the reporter.
        dbAssert(false && "inside the report");
    });
    const tAssertHook saved = gPreAssertHook;
    gPreAssertHook = ReportAssertion;
    for (int32_t i = 0; i < 3; ++i) dbAssertFailed("a", "x.cpp", 10);
    dbAssertFailed(std::string(100, 'e').c_str(), "y.cpp", 10);
    ASSERT_EQ(gReports.size(), 2u);
    EXPECT_EQ(gReports[0].mKind, 4);
    EXPECT_EQ(gReports[0].mExpression, "a");
    EXPECT_EQ(gReports[0].mLine, "10");
    EXPECT_EQ(gReports[1].mRepeats, "2");
    EXPECT_EQ(gReports[1].mExpression.size(), 63u);
    EXPECT_TRUE(testsupport::cAssertRecorder::Saw("inside the report"));
    EXPECT_EQ(gPreAssertHook, ReportAssertion);
    gPreAssertHook = saved;
    SetAssertionReportSink(nullptr);
    testsupport::cAssertRecorder::Clear();
}

// Every failure is logged, repeats too and with no sink, so that a run without a debugger shows each
// one; in the final configuration the assertion path never reaches the reporter.
TEST(AssertionReporterTest, LogsEveryFailedAssertionWithItsExpressionSourceAndLine) {
    const tAssertHook saved = gPreAssertHook;
    SetAssertionReportSink(nullptr);
    gPreAssertHook = ReportAssertion;
    std::string logged;
    {
        testsupport::cFinalSwitch final(0);
        testing::internal::CaptureStdout();
        for (int32_t i = 0; i < 2; ++i) dbAssertFailed("a > b", "x.cpp", 10);
        dbAssertFailed("0 && \"No more slot\"", "y.cpp", 7);
        logged = testing::internal::GetCapturedStdout();
    }
    {
        testsupport::cFinalSwitch final(1);
        testing::internal::CaptureStdout();
        dbAssertFailed("silent", "z.cpp", 1);
        logged += testing::internal::GetCapturedStdout();
    }
    gPreAssertHook = saved;
    EXPECT_EQ(logged, std::string(ASSERTION_REPORT_PREFIX) + "a > b at x.cpp:10\n" + ASSERTION_REPORT_PREFIX +
                          "a > b at x.cpp:10\n" + ASSERTION_REPORT_PREFIX + "0 && \"No more slot\" at y.cpp:7\n");
    testsupport::cAssertRecorder::Clear();
}

TEST(AssertionReporterTest, TheGameSinkPostsKindFourThroughTheGameScenesTelemetry) {
    gametest::cGameWorld world;
    cTelemetryManager* telemetry = world.Scene().GetAIManager()->GetTelemetryManager();
    ASSERT_NE(telemetry, nullptr);
    static std::vector<std::string> posted;
    posted.clear();
    telemetry->SetPoster([](const char* page, int32_t count, const cStringName*, const cStringName* values) {
        posted.push_back(page);
        for (int32_t i = 0; i < count; ++i) posted.push_back(values[i].GetText());
    });
    PostAssertionToTelemetry(TELEMETRY_ASSERTION_REPORT, "a > b", "x.cpp", "12", "3");
    ASSERT_GE(posted.size(), 5u);
    EXPECT_EQ(posted[0], telemetry->GetPage(TELEMETRY_ASSERTION_REPORT));
    EXPECT_EQ(posted[1], "a > b");
    EXPECT_EQ(posted[2], "x.cpp");
    EXPECT_EQ(posted[3], "12");
    // Without a game scene nothing is posted and nothing breaks.
    world.Game().RemoveObject(&world.Scene());
    posted.clear();
    PostAssertionToTelemetry(TELEMETRY_ASSERTION_REPORT, "a", "x.cpp", "1", "0");
    EXPECT_TRUE(posted.empty());
    world.Game().SetObject(&world.Scene());
}

}  // namespace
