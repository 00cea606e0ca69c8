// Game state manager: names, the queue's bound, the course of a level start as one sequence, sync
// points waited for and completed, player flags, the loading message and the statistics text.
#include "source/common/flow/gamestatemanager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "library/systemlib/common/hash.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/zonemanager/zoneasyncloader.h"
#include "source/common/camera/camerabehaviorboom.h"
#include "source/common/economy/economyvalues.h"
#include "source/common/online/onlinesession.h"
#include "source/common/online/testing/onlinetesthook.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/guardedstream.h"

namespace {

struct tRecorder {
    std::vector<std::string> mTraces;
    std::vector<uint32_t> mLoadingKinds;
    std::vector<bool> mLoadingSeconds;
    int32_t mHides = 0;
    std::vector<int32_t> mSyncPoints;
    bool mHoldSyncPoints = false;
    std::vector<int32_t> mAVEvents;
    int32_t mLevelReadies = 0;
    // What the end of a streaming raised, in order: 'R' the level restart, 'L' the level ready.
    std::string mLevelSteps;
    // When set, a level restart also notes whether it came in START LEVEL's restore step.
    const GamestateMan* mManager = nullptr;
    bool mSharedCinematic = false;
};

tGamestateWorld MakeWorld(tRecorder& recorder) {
    tGamestateWorld world;
    world.mContext = &recorder;
    world.mTrace = [](void* c, const char* text) { static_cast<tRecorder*>(c)->mTraces.push_back(text); };
    world.mActivateLoading = [](void* c, uint32_t kind, bool second) {
        static_cast<tRecorder*>(c)->mLoadingKinds.push_back(kind);
        static_cast<tRecorder*>(c)->mLoadingSeconds.push_back(second);
    };
    world.mBeginLoading = [](void* c) { ++static_cast<tRecorder*>(c)->mHides; };
    // Up on the frame after it is asked for.
    // Asked for in one frame's update, up when the next frame asks.
    world.mIsLoadingShown = [](void* c) { return !static_cast<tRecorder*>(c)->mLoadingKinds.empty(); };
    world.mSendSyncPoint = [](void* c, int32_t kind) {
        static_cast<tRecorder*>(c)->mSyncPoints.push_back(kind);
        return !static_cast<tRecorder*>(c)->mHoldSyncPoints;
    };
    world.mPostAVEvent = [](void* c, int32_t id) { static_cast<tRecorder*>(c)->mAVEvents.push_back(id); };
    world.mLevelReady = [](void* c) {
        ++static_cast<tRecorder*>(c)->mLevelReadies;
        static_cast<tRecorder*>(c)->mLevelSteps += 'L';
    };
    world.mLevelRestart = [](void* c) {
        tRecorder& recorder = *static_cast<tRecorder*>(c);
        recorder.mLevelSteps += 'R';
        if (recorder.mManager != nullptr)
            recorder.mLevelSteps +=
                recorder.mManager->GetCurrentCommand() == GS_START_LEVEL && recorder.mManager->GetStartLevelStep() == 4
                    ? "4"
                    : "?";
    };
    world.mIsSharedCinematicPlaying = [](void* c) { return static_cast<tRecorder*>(c)->mSharedCinematic; };
    return world;
}

TEST(GamestateManTest, NamesOfCommandsAndStates) {
    const char* commands[] = {
        "START LEVEL",    "FIN. START LEVEL", "SHUTDOWN LEVEL", "START CINEMATIC",      "SHUTDOWN CINEMATIC",
        "COMP. NET LOAD", "STREAMING LEVEL",  "HOST WAITING",   "DAY NIGHT TRANSITION", "LOAD PREV GAME",
        "START POKER",    "SHUTDOWN POKER",   "invalid"};
    for (int32_t i = 0; i < 13; ++i) EXPECT_STREQ(GamestateMan::GetCommandName(i), commands[i]);
    EXPECT_STREQ(GamestateMan::GetCommandName(13), "bad");
    EXPECT_STREQ(GamestateMan::GetCommandName(-1), "bad");
    const char* states[] = {
        "IDLE", "EXECUTING", "WAIT TO BEGIN", "WAIT TO END", "SHOW LOAD SCREEN", "HIDE LOAD SCREEN", "invalid"};
    for (int32_t i = 0; i < 7; ++i) EXPECT_STREQ(GamestateMan::GetSyncStateName(i), states[i]);
    EXPECT_STREQ(GamestateMan::GetSyncStateName(7), "bad");

    struct tKind {
        int32_t mCommand;
        const char* mName;
    } kinds[] = {{GS_START_LEVEL, "LevelChange"},        {GS_SHUTDOWN_LEVEL, "LevelChange"},
                 {GS_START_CINEMATIC, "CineStart"},      {GS_START_POKER, "CineStart"},
                 {GS_SHUTDOWN_CINEMATIC, "CineFinish"},  {GS_SHUTDOWN_POKER, "CineFinish"},
                 {GS_DAY_NIGHT_TRANSITION, "TimeSlate"}, {GS_STREAMING_LEVEL, nullptr}};
    for (const tKind& kind : kinds)
        EXPECT_EQ(GamestateMan::GetLoadingScreenKind(kind.mCommand), kind.mName ? HashName(kind.mName) : 0u);
}

TEST(GamestateManTest, FourCommandsWaitAndTheFifthIsRefused) {
    GamestateMan manager;
    testsupport::cAssertRecorder::Clear();
    for (int32_t i = 0; i < 4; ++i) EXPECT_TRUE(manager.QueueCommand(GS_START_POKER, nullptr, nullptr));
    EXPECT_FALSE(manager.QueueCommand(GS_START_POKER, nullptr, nullptr));
    EXPECT_TRUE(testsupport::cAssertRecorder::Saw("Overflowed game state manager event queue."));
    EXPECT_EQ(manager.GetQueuedCount(), 4);
    testsupport::cAssertRecorder::Clear();

    GamestateMan other;
    EXPECT_TRUE(other.QueueCommand(GS_SHUTDOWN_CINEMATIC, nullptr, nullptr));
    EXPECT_TRUE(other.QueueCommand(GS_SHUTDOWN_CINEMATIC, nullptr, nullptr));
    EXPECT_EQ(other.GetQueuedCount(), 1);
    EXPECT_FALSE(other.QueueCommand(GS_LOAD_PREV_GAME, nullptr, nullptr));  // nothing would move it on
    EXPECT_EQ(other.GetQueuedCount(), 1);
}

// A save read leaves its level in the user record: the next level start goes there and takes it,
// so the start after that goes where it is sent.
TEST(GamestateManTest, TheStartStepTakesASavesLevelOnce) {
    GamestateMan manager;
    tRecorder recorder;
    manager.SetWorld(MakeWorld(recorder));
    ResetLocalUserRecords();
    GetLocalUserRecord(0)->mHasStartLevel = true;
    GetLocalUserRecord(0)->mStartLevel = 40;
    for (const int32_t expected : {40, 28}) {
        SCOPED_TRACE(expected);
        manager.StartLevel(nullptr, 28, nullptr, 0);
        for (int32_t frames = 0; frames < 100 && (frames == 0 || manager.IsBusy(true)); ++frames)
            manager.Update(0.016f);
        EXPECT_EQ(manager.GetStartLevelId(), expected);
        EXPECT_FALSE(GetLocalUserRecord(0)->mHasStartLevel);
    }
    ResetLocalUserRecords();
}

TEST(GamestateManTest, StartLevelRunsItsChainUnderOneLoadingScreen) {
    GamestateMan manager;
    tRecorder recorder;
    manager.SetWorld(MakeWorld(recorder));
    EXPECT_FALSE(manager.Update(0.016f));  // nothing queued: the scene updates
    gCameraBoomSnapRequest = false;
    manager.StartLevel(nullptr, 28, "EntryZovuzir", 2);
    std::vector<int32_t> commands;
    bool holdsThroughout = true;
    int32_t frames = 0;
    for (; frames < 100 && (frames == 0 || manager.IsBusy(true)); ++frames) {
        holdsThroughout = manager.Update(0.016f) && holdsThroughout;
        if (commands.empty() || commands.back() != manager.GetCurrentCommand())
            commands.push_back(manager.GetCurrentCommand());
    }
    EXPECT_TRUE(holdsThroughout);
    EXPECT_FALSE(manager.Update(0.016f));
    std::vector<std::string> changes;
    for (const std::string& line : recorder.mTraces)
        if (line.find(" -> ") != std::string::npos) changes.push_back(line);
    EXPECT_EQ(changes,
              (std::vector<std::string>{
                  "GamestateMan invalid -> SHUTDOWN LEVEL\n", "GamestateMan SHUTDOWN LEVEL -> START LEVEL\n",
                  "GamestateMan START LEVEL -> FIN. START LEVEL\n",
                  "GamestateMan FIN. START LEVEL -> STREAMING LEVEL\n", "GamestateMan STREAMING LEVEL -> invalid\n"}));
    // Asked for once (for SHUTDOWN LEVEL, not as START LEVEL), taken down once: the hide when STREAMING
    // LEVEL ends finds it down already.
    EXPECT_EQ(recorder.mLoadingKinds, (std::vector<uint32_t>{HashName("LevelChange")}));
    EXPECT_EQ(recorder.mLoadingSeconds, (std::vector<bool>{true}));
    EXPECT_EQ(recorder.mHides, 1);
    // Begin and end points of each command, and START LEVEL's points 12 and 13, FIN. START LEVEL's 11.
    EXPECT_EQ(recorder.mSyncPoints, (std::vector<int32_t>{2, 3, 1, 12, 13, 3, 1, 11, 3, 1, 3}));
    EXPECT_EQ(manager.GetStartLevelId(), 28);
    EXPECT_TRUE(recorder.mAVEvents.empty());
    EXPECT_EQ(manager.GetSyncState(), GS_SYNC_IDLE);
    // The gameplay view starts afresh with the level: the next boom camera lands on its boom.
    EXPECT_TRUE(gCameraBoomSnapRequest);
    gCameraBoomSnapRequest = false;
}

// SHUTDOWN LEVEL puts the game's clocks back to zero once, before it broadcasts the level's shutdown and
// so before the next level starts.
TEST(GamestateManTest, TheLevelShutdownResetsTheClocksBeforeItsRecordGoesOut) {
    GamestateMan manager;
    tRecorder recorder;
    tGamestateWorld world = MakeWorld(recorder);
    static std::string steps;
    steps.clear();
    world.mResetClocks = [](void*) { steps += 'Z'; };
    world.mBroadcastLevelTransition = [](void*, const tLevelTransition& record) {
        steps += record.mAction == 1 ? 'S' : 'L';
    };
    manager.SetWorld(world);
    manager.StartLevel(nullptr, 28, nullptr, 0);
    for (int32_t frame = 0; frame < 100 && (frame == 0 || manager.IsBusy(true)); ++frame) manager.Update(0.016f);
    ASSERT_FALSE(manager.IsBusy(true));
    EXPECT_EQ(steps, "ZSL");
}

// The harness's restart starts the level last started again, with its entry point, and the world
// restarts once its shutdown has gone out, before the start; with no level started, nothing is queued.
TEST(GamestateManTest, ALevelRestartRestartsTheWorldBetweenTheLevelsShutdownAndItsStart) {
    GamestateMan manager;
    tRecorder recorder;
    tGamestateWorld world = MakeWorld(recorder);
    static std::string steps;
    static tLevelTransition started;
    steps.clear();
    world.mRestartWorld = [](void*) { steps += 'W'; };
    world.mBroadcastLevelTransition = [](void*, const tLevelTransition& record) {
        steps += record.mAction == 1 ? 'S' : 'L';
        if (record.mAction == 0) started = record;
    };
    manager.SetWorld(world);
    cScene* scene = nullptr;
    EXPECT_FALSE(manager.RestartLevel(scene));
    EXPECT_FALSE(manager.IsBusy(true));
    const auto run = [&] {
        for (int32_t frame = 0; frame < 100 && (frame == 0 || manager.IsBusy(true)); ++frame) manager.Update(0.016f);
    };
    manager.StartLevel(scene, 28, "Gate", 0);
    run();
    ASSERT_FALSE(manager.IsBusy(true));
    EXPECT_EQ(steps, "SL");
    steps.clear();
    started = tLevelTransition{};
    ASSERT_TRUE(manager.RestartLevel(scene));
    run();
    ASSERT_FALSE(manager.IsBusy(true));
    EXPECT_EQ(steps, "SWL");
    EXPECT_EQ(started.mCurrentLevel, 28);
    EXPECT_STREQ(started.mEntryPointName, "Gate");
    // A plain level change after it restarts nothing.
    steps.clear();
    manager.StartLevel(scene, 28, nullptr, 0);
    run();
    EXPECT_EQ(steps, "SL");
}

// START LEVEL waits on the level, whose load the manager steps every frame.
TEST(GamestateManTest, StartLevelWaitsWhileTheLevelLoadsAndStepsItsLoad) {
    GamestateMan manager;
    tRecorder recorder;
    tGamestateWorld world = MakeWorld(recorder);
    struct tLoad {
        int32_t mSteps = 0;
        int32_t mStepsToLoad = 0;
        bool mStarted = false;
    };
    static tLoad load;
    load = tLoad{};
    world.mUpdateLevelLoad = [](void*) {
        if (load.mStarted) ++load.mSteps;
    };
    world.mBroadcastLevelTransition = [](void*, const tLevelTransition& record) {
        if (record.mAction == 0) load = tLoad{0, 5, true};
    };
    world.mIsLevelLoaded = [](void*) { return load.mStarted && load.mSteps >= load.mStepsToLoad; };
    manager.SetWorld(world);
    manager.StartLevel(nullptr, 28, nullptr, 0);
    int32_t framesInStartLevel = 0;
    for (int32_t frame = 0; frame < 100 && (frame == 0 || manager.IsBusy(true)); ++frame) {
        manager.Update(0.016f);
        if (manager.GetCurrentCommand() == GS_START_LEVEL && manager.GetStartLevelStep() == 0) ++framesInStartLevel;
    }
    EXPECT_FALSE(manager.IsBusy(true));
    EXPECT_GE(load.mSteps, 5);
    // The level was stepped in every frame START LEVEL waited for it.
    EXPECT_GE(framesInStartLevel, 4);
}

// FIN. START LEVEL clears the missions-started flag, then waits until the missions' spawns are ready,
// stepping their pending actions each frame it waits, and only then sets the flag and sends its point.
TEST(GamestateManTest, TheLevelStartWaitsForTheMissionsSpawnsBeforeTheMissionsStart) {
    GamestateMan manager;
    tRecorder recorder;
    tGamestateWorld world = MakeWorld(recorder);
    struct tMissions {
        std::string mSteps;  // 'C' cleared, 'S' set, 'p' pending actions stepped while not ready
        int32_t mStepsToReady = 3;
        float mSeconds = 0.0f;
    };
    static tMissions missions;
    missions = tMissions{};
    world.mSetMissionsStarted = [](void*, bool started) { missions.mSteps += started ? 'S' : 'C'; };
    world.mAreLevelMissionsReady = [](void*, float seconds) {
        missions.mSeconds += seconds;
        if (missions.mStepsToReady == 0) return true;
        --missions.mStepsToReady;
        missions.mSteps += 'p';
        return false;
    };
    manager.SetWorld(world);
    manager.StartLevel(nullptr, 28, nullptr, 0);
    int32_t frames = 0;
    size_t pointsWhileWaiting = 0;
    for (; frames < 100 && (frames == 0 || manager.IsBusy(true)); ++frames) {
        manager.Update(0.25f);
        if (manager.GetCurrentCommand() == GS_FINISH_START_LEVEL && manager.GetFinishStartStep() == 2)
            pointsWhileWaiting = recorder.mSyncPoints.size();
    }
    ASSERT_FALSE(manager.IsBusy(true));
    EXPECT_EQ(missions.mSteps, "CpppS");
    EXPECT_FLOAT_EQ(missions.mSeconds, 1.0f) << "four frames of 0.25 s";
    // Point 11 goes out only once the missions have started.
    ASSERT_GT(pointsWhileWaiting, 0u);
    EXPECT_EQ(std::count(recorder.mSyncPoints.begin(), recorder.mSyncPoints.begin() + pointsWhileWaiting, 11), 0);
    EXPECT_EQ(std::count(recorder.mSyncPoints.begin(), recorder.mSyncPoints.end(), 11), 1);
}

// A level start raises the level restart once, in its restore step (the level it began has loaded; the
// progress snapshot and FIN. START LEVEL's missions come after) and so before its level-ready step; a
// later streaming (after a cinematic or a poker table) raises only the level ready.
TEST(GamestateManTest, ALevelStartRaisesTheLevelRestartOnceWhenItsLevelIsUp) {
    GamestateMan manager;
    tRecorder recorder;
    recorder.mManager = &manager;
    tGamestateWorld world = MakeWorld(recorder);
    world.mIsLevelLoaded = [](void*) { return true; };
    manager.SetWorld(world);
    manager.StartLevel(nullptr, 28, nullptr, 0);
    for (int32_t frame = 0; frame < 100 && (frame == 0 || manager.IsBusy(true)); ++frame) manager.Update(0.016f);
    ASSERT_FALSE(manager.IsBusy(true));
    EXPECT_EQ(recorder.mLevelSteps, "R4L");

    ASSERT_TRUE(manager.QueueCommand(GS_STREAMING_LEVEL, nullptr, nullptr));
    for (int32_t frame = 0; frame < 100 && (frame == 0 || manager.IsBusy(true)); ++frame) manager.Update(0.016f);
    EXPECT_EQ(recorder.mLevelSteps, "R4LL");
}

TEST(GamestateManTest, SyncPointsCompleteThroughTheCallbackAndOtherKindsAreIgnored) {
    GamestateMan manager;
    tRecorder recorder;
    recorder.mHoldSyncPoints = true;
    manager.SetWorld(MakeWorld(recorder));
    manager.EnableHaltGameUpdate("test");
    ASSERT_TRUE(manager.QueueCommand(GS_STREAMING_LEVEL, nullptr, nullptr));
    manager.Update(0.0f);  // SHOW LOAD SCREEN
    manager.Update(0.0f);  // the screen is up: the begin point goes out
    EXPECT_EQ(manager.GetSyncState(), GS_SYNC_WAIT_TO_BEGIN);
    EXPECT_TRUE(manager.IsHalted());
    for (int32_t kind : {0, 5, 10, 16, 99}) GamestateMan::OnSyncPoint(kind, &manager);
    EXPECT_EQ(manager.GetSyncState(), GS_SYNC_WAIT_TO_BEGIN);
    GamestateMan::OnSyncPoint(2, &manager);  // kinds 1 and 2 begin alike
    EXPECT_EQ(manager.GetSyncState(), GS_SYNC_EXECUTING);
    EXPECT_EQ(manager.GetCurrentCommand(), GS_STREAMING_LEVEL);
    EXPECT_FALSE(manager.IsHalted());  // cleared when the command starts executing
    manager.Update(0.0f);
    EXPECT_EQ(manager.GetSyncState(), GS_SYNC_WAIT_TO_END);
    GamestateMan::OnSyncPoint(4, &manager);  // kinds 3 and 4 end alike
    EXPECT_EQ(manager.GetSyncState(), GS_SYNC_IDLE);
    manager.Update(0.0f);
    EXPECT_EQ(manager.GetCurrentCommand(), GS_COMMAND_NONE);

    // Step points of START LEVEL.
    GamestateMan::OnSyncPoint(12, &manager);
    EXPECT_EQ(manager.GetStartLevelStep(), 2);
    GamestateMan::OnSyncPoint(13, &manager);
    EXPECT_EQ(manager.GetStartLevelStep(), 4);
}

TEST(GamestateManTest, StreamingPostsItsEventAndASharedCinematicIsSkipped) {
    GamestateMan manager;
    tRecorder recorder;
    manager.SetWorld(MakeWorld(recorder));
    const uint8_t post = 1;
    ASSERT_TRUE(manager.QueueCommand(GS_STREAMING_LEVEL, nullptr, &post));
    for (int32_t i = 0; i < 10; ++i) manager.Update(0.0f);
    EXPECT_EQ(recorder.mAVEvents, (std::vector<int32_t>{116}));
    EXPECT_EQ(recorder.mLevelReadies, 1) << "the streamed level is ready once";

    // A START CINEMATIC over a shared cinematic ends instead of waiting for ever.
    recorder.mSharedCinematic = true;
    recorder.mAVEvents.clear();
    tPlayCinematic cinematic;
    ASSERT_TRUE(manager.QueueCommand(GS_START_CINEMATIC, nullptr, &cinematic));
    int32_t frames = 0;
    while (manager.IsBusy(true) && frames < 50) {
        manager.Update(0.0f);
        ++frames;
    }
    EXPECT_LT(frames, 50);
    EXPECT_TRUE(recorder.mAVEvents.empty());
}

TEST(GamestateManTest, StreamingWaitsAreTracedAtMostEveryFiveSeconds) {
    testsupport::cFinalSwitch final(0);
    GamestateMan manager;
    tRecorder recorder;
    tGamestateWorld world = MakeWorld(recorder);
    world.mIsAIReady = [](void*) { return false; };
    manager.SetWorld(world);
    ASSERT_TRUE(manager.QueueCommand(GS_STREAMING_LEVEL, nullptr, nullptr));
    manager.Update(1.0f);
    manager.Update(1.0f);  // begins; the first wait is traced at once
    testing::internal::CaptureStdout();
    for (int32_t second = 0; second < 19; ++second) manager.Update(1.0f);
    const std::string output = testing::internal::GetCapturedStdout();
    size_t lines = 0;
    for (size_t at = output.find("WAITING: location_load = Y, ai_ready = N\n"); at != std::string::npos;
         at = output.find("WAITING: location_load = Y, ai_ready = N\n", at + 1))
        ++lines;
    // After the first, one every 5 s of the 19 that follow.
    EXPECT_EQ(lines, 3u);
    EXPECT_EQ(manager.GetCurrentCommand(), GS_STREAMING_LEVEL);
}

// While STREAMING LEVEL waits on the AI with the level loaded, the AI steps with each frame's time; it
// steps no more once the AI is ready and the command ends, nor while the level itself is still loading.
TEST(GamestateManTest, StreamingStepsTheAIWhileItWaitsOnItWithTheLevelLoaded) {
    struct tState {
        bool mLoaded = false;
        int32_t mReadyAfter = 3;
        float mStepped = 0.0f;
        int32_t mSteps = 0;
    };
    static tState state;
    state = tState{};
    GamestateMan manager;
    tRecorder recorder;
    tGamestateWorld world = MakeWorld(recorder);
    world.mIsLevelLoaded = [](void*) { return state.mLoaded; };
    world.mIsAIReady = [](void*) { return state.mSteps >= state.mReadyAfter; };
    world.mAdvanceAI = [](void*, float seconds) {
        state.mStepped += seconds;
        ++state.mSteps;
    };
    manager.SetWorld(world);
    ASSERT_TRUE(manager.QueueCommand(GS_STREAMING_LEVEL, nullptr, nullptr));
    for (int32_t frame = 0; frame < 4; ++frame) manager.Update(0.5f);
    EXPECT_EQ(state.mSteps, 0) << "the level still loads";
    state.mLoaded = true;
    for (int32_t frame = 0; frame < 10 && manager.IsBusy(true); ++frame) manager.Update(0.25f);
    EXPECT_FALSE(manager.IsBusy(true));
    EXPECT_EQ(state.mSteps, 3);
    EXPECT_FLOAT_EQ(state.mStepped, 0.75f);
    manager.Update(0.25f);
    EXPECT_EQ(state.mSteps, 3) << "ready: normal play steps it";
}

// While STREAMING LEVEL waits, the level's unloader takes a step each frame: a level whose streaming
// settles only in that step (an unloader with work below its threshold) lets the wait end, instead of
// holding the game for good; once the command ends, normal play steps it.
TEST(GamestateManTest, StreamingStepsTheLevelsUnloaderUntilItsStreamingSettles) {
    struct tState {
        int32_t mSettledAfter = 4;
        int32_t mSteps = 0;
    };
    static tState state;
    state = tState{};
    GamestateMan manager;
    tRecorder recorder;
    tGamestateWorld world = MakeWorld(recorder);
    world.mIsLevelLoaded = [](void*) { return state.mSteps >= state.mSettledAfter; };
    world.mIsAIReady = [](void*) { return true; };
    world.mStepLevelUnloader = [](void*) { ++state.mSteps; };
    manager.SetWorld(world);
    ASSERT_TRUE(manager.QueueCommand(GS_STREAMING_LEVEL, nullptr, nullptr));
    for (int32_t frame = 0; frame < 20 && manager.IsBusy(true); ++frame) manager.Update(0.25f);
    EXPECT_FALSE(manager.IsBusy(true)) << "the wait ends once the level's steps have settled it";
    EXPECT_EQ(state.mSteps, 4);
    manager.Update(0.25f);
    EXPECT_EQ(state.mSteps, 4) << "no wait: normal play steps it";
}

TEST(GamestateManTest, DayNightHoldsOneSecondAfterItsEndPoint) {
    GamestateMan manager;
    tRecorder recorder;
    manager.SetWorld(MakeWorld(recorder));
    const int32_t action = 1;
    ASSERT_TRUE(manager.QueueCommand(GS_DAY_NIGHT_TRANSITION, nullptr, &action));
    int32_t frames = 0;
    while (manager.GetCurrentCommand() != GS_DAY_NIGHT_TRANSITION && frames++ < 5) manager.Update(0.25f);
    int32_t heldFrames = 0;
    while (manager.IsBusy(true) && heldFrames < 20) {
        manager.Update(0.25f);
        ++heldFrames;
    }
    // The end point completed in the frame the command began; then 1.0 s of 0.25 s frames.
    EXPECT_EQ(heldFrames, 4);
}

TEST(GamestateManTest, PlayerFlagsHistoryAndNewGame) {
    GamestateMan manager;
    EXPECT_TRUE(manager.AreEnoughPlayersFlagged(1));  // no session
    manager.SetPlayerFlag(0, 2);
    EXPECT_FALSE(manager.IsAnyPlayerFlagged());  // only while connected
    // A fully connected session of two, published as the session layer does.
    struct cMesh : cP2PConnMesh {
        void BroadcastEventCallback(const tBroadcastMessage&, const uint8_t*, int32_t) override {}
    } mesh;
    SetOnlineSessionState(true, &mesh);
    manager.SetSessionPlayerCount(2);
    manager.SetPlayerFlag(1, 4);
    EXPECT_TRUE(manager.IsBusy(false));
    EXPECT_FALSE(manager.IsBusy(true));
    EXPECT_FALSE(manager.AreEnoughPlayersFlagged(4));
    manager.SetPlayerFlag(3, 4);
    EXPECT_TRUE(manager.AreEnoughPlayersFlagged(4));
    EXPECT_TRUE(manager.HasPlayerPassedFlag(2, 4));
    EXPECT_FALSE(manager.HasPlayerPassedFlag(4, 1));
    manager.ClearPlayerFlag(4);
    EXPECT_FALSE(manager.IsAnyPlayerFlagged());

    for (int32_t i = 0; i < GamestateMan::HISTORY_SIZE; ++i) {
        EXPECT_EQ(manager.GetHistory(i).mCommand, GS_COMMAND_NONE);
        EXPECT_EQ(manager.GetHistory(i).mSyncState, GS_SYNC_INVALID);
    }
    manager.SetupNewGame(false, true);
    EXPECT_EQ(manager.GetStartLevelId(), 18);
    manager.SetupNewGame(false, false);
    EXPECT_EQ(manager.GetStartLevelId(), 7);
    manager.SetupNewGame(true, false);
    EXPECT_STREQ(manager.GetStartEntryPoint(), "Case1-1Demo");
    SetOnlineSessionState(true, nullptr);
}

// Prices and purchases of the game before do not carry into a new one, the demo's included.
TEST(GamestateManTest, ANewGameClearsTheEconomyValues) {
    cEconomyValues* values = cEconomyValues::Create();
    for (bool demo : {false, true}) {
        values->SetValue(HashName("Katana"), 900);
        gQuellixPurchaseCount = 3;
        GamestateMan manager;
        manager.SetupNewGame(demo, false);
        EXPECT_EQ(values->GetKeyCount(), 0) << demo;
        EXPECT_EQ(values->GetValue(HashName("Katana")), 0) << demo;
        EXPECT_EQ(gQuellixPurchaseCount, 0) << demo;
    }
    cEconomyValues::Destroy();
}

TEST(GamestateManTest, LoadingMessageByLevelAndEntryPoint) {
    GamestateMan manager;
    struct tCase {
        int32_t mLevel;
        const char* mEntry;
        bool mNight;
        const char* mText;  // null: cleared
        int32_t mStringId;
    } cases[] = {
        {28, "EntryZovuzir", false, "zone_foodbarn", 891},
        {28, "EntryUnderground", false, "zone_foodbarn", 891},
        {28, "EntryOther", false, "zone_luckyspur", 888},
        {29, "", false, nullptr, 0},
        {29, "EntryArena2", true, "zone_paradisewalk_night", 847},
        {29, "EntryGlimmerHotel", false, "zone_prospectpark_day", 8},
        {29, "EntrySomewhere", true, "zone_neonstrip_night", 9},
        {40, nullptr, false, "zone_safehouse", 82004},
        {42, "EntryGlimmerPark", false, "zone_glimmercityhotel", 885},
        {42, "x", false, "zone_southplaza", 5013},
        {3, nullptr, false, nullptr, 0},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.mLevel) + " " + (c.mEntry ? c.mEntry : "(none)"));
        manager.ClearLoadingMessage();
        manager.ChooseLoadingMessage(c.mLevel, c.mEntry, c.mNight);
        EXPECT_STREQ(manager.GetLoadingMessage().mText, c.mText ? c.mText : "");
        EXPECT_EQ(manager.GetLoadingMessage().mPriority, c.mText ? 1 : 0);
        if (c.mText) {
            EXPECT_EQ(manager.GetLoadingMessage().mValues[0], c.mStringId);
        }
    }
    manager.ClearLoadingMessage();
    manager.SetLoadingMessage(3, "three", 1, 2);
    manager.SetLoadingMessage(2, "two", 5, 6);  // lower: ignored
    EXPECT_STREQ(manager.GetLoadingMessage().mText, "three");
    manager.SetLoadingMessage(3, nullptr, 7, 8);  // equal: replaces, the text stays without one
    EXPECT_STREQ(manager.GetLoadingMessage().mText, "three");
    EXPECT_EQ(manager.GetLoadingMessage().mValues[0], 7);
}

TEST(GamestateManTest, StatisticsTextListsTheHistoryNewestFirst) {
    GamestateMan manager;
    tRecorder recorder;
    manager.SetWorld(MakeWorld(recorder));
    ASSERT_TRUE(manager.QueueCommand(GS_SHUTDOWN_POKER, nullptr, nullptr));
    manager.Update(0.0f);
    char text[GamestateMan::STATS_TEXT_SIZE];
    manager.FormatGameStateStats(text, sizeof(text));
    EXPECT_STREQ(text,
                 "GameStateManager Stats\ninvalid:SHOW LOAD SCREEN\ninvalid:invalid\ninvalid:invalid\n"
                 "invalid:invalid\ninvalid:invalid\n");
}

TEST(GamestateManTest, LevelChangesDoNotPileUpRegions) {
    GamestateMan manager;
    tRecorder recorder;
    manager.SetWorld(MakeWorld(recorder));
    for (int32_t level = 0; level < 20; ++level) {
        manager.StartLevel(nullptr, 1, nullptr, 0);
        for (int32_t frame = 0; frame < 60 && (frame == 0 || manager.IsBusy(true)); ++frame) manager.Update(0.0f);
        EXPECT_LE(manager.GetLevelRegionDepth(), 1);
    }
}

}  // namespace

namespace {

// The zone loader's step runs while a command is under way, and while idle only when the viewports are
// suspended, a front-end movie plays or the loader has work.
TEST(GamestateManTest, ZoneLoaderStepsWhileACommandRunsOrWhileIdleWithAReason) {
    tZoneAsyncLoaderSettings settings;
    settings.mStartThreads = false;
    cZoneAsyncLoader& loader = *cZoneAsyncLoader::Create(settings);
    GamestateMan manager;
    tRecorder recorder;
    tGamestateWorld world = MakeWorld(recorder);
    static bool suspended = false;
    world.mIsViewportSuspended = [](void*) { return suspended; };
    manager.SetWorld(world);

    manager.Update(0.016f);
    EXPECT_EQ(loader.GetFrameCount(), 0) << "idle, nothing to do";
    suspended = true;
    manager.Update(0.016f);
    EXPECT_EQ(loader.GetFrameCount(), 1);
    suspended = false;
    tStreamParams params;
    ASSERT_NE(loader.QueueLoadRequest(1, 0, "zone.bin", MakeGlobalObjectId(GLOBALOBJTYPE_ZONEPIECE, 0, 1, 0), 0,
                                      nullptr, &params, 0),
              nullptr);
    manager.Update(0.016f);
    EXPECT_EQ(loader.GetFrameCount(), 2) << "the loader has work";
    loader.Shutdown();

    manager.StartLevel(nullptr, 28, "EntryZovuzir", 2);
    const int32_t before = loader.GetFrameCount();
    int32_t executingFrames = 0;
    for (int32_t frame = 0; frame < 100 && (frame == 0 || manager.IsBusy(true)); ++frame) {
        const int32_t state = manager.GetSyncState();
        manager.Update(0.016f);
        if (state == GS_SYNC_EXECUTING || state == GS_SYNC_WAIT_TO_BEGIN || state == GS_SYNC_WAIT_TO_END)
            ++executingFrames;
    }
    EXPECT_GT(executingFrames, 0);
    EXPECT_EQ(loader.GetFrameCount() - before, executingFrames);
    cZoneAsyncLoader::Destroy();
}


// The level-change snapshot carries a started level's state into the next one: the shutdown before the
// first level has none to carry, so nothing is written then and the first start restores nothing over
// the level it has just begun.
TEST(GamestateManTest, OnlyAStartedLevelsStateIsCarriedIntoTheNext) {
    const bool ownData = cGameData::Instance() == nullptr;
    if (ownData) cGameData::Create();
    struct tCounts {
        int32_t mWrites = 0;
        int32_t mReads = 0;
    };
    static tCounts counts;
    counts = tCounts{};
    cGameData::SetSubStream(cGameData::eSubStream::AI_MANAGER, [](cGuardedStream& stream, uint32_t) {
        uint8_t marker = 7;
        if (stream.IsReading()) ++counts.mReads;
        else ++counts.mWrites;
        return stream.Value(marker);
    });
    GamestateMan manager;
    tRecorder recorder;
    manager.SetWorld(MakeWorld(recorder));
    manager.AllocateProgressSnapshot();  // counts the record's size once
    counts = tCounts{};
    auto run = [&manager](int32_t level) {
        manager.StartLevel(nullptr, level, nullptr, 0);
        for (int32_t frame = 0; frame < 100 && (frame == 0 || manager.IsBusy(true)); ++frame) manager.Update(0.016f);
    };
    run(32);
    EXPECT_EQ(counts.mWrites, 0);
    EXPECT_EQ(counts.mReads, 0);
    EXPECT_FALSE(manager.IsProgressSnapshotValid());
    run(28);
    EXPECT_EQ(counts.mWrites, 1);
    EXPECT_EQ(counts.mReads, 1);
    EXPECT_TRUE(manager.IsProgressSnapshotValid());
    cGameData::SetSubStream(cGameData::eSubStream::AI_MANAGER, nullptr);
    if (ownData) cGameData::Destroy();
}

}  // namespace
