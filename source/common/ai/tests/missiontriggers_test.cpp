// The mission triggers: the timer's and the zombie-area watcher's case tables, the trigger volumes'
// triggers from their creation to their firing, the event and player-killed triggers, the level
// containers, and the children of a firing on both machines.
#include "source/common/ai/missionmanager/missiontriggers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/triggervolumeprop.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/tests/missionfixture.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/level.h"
#include "source/common/assets/levelnames.h"
#include "source/common/assets/worldobjects.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/controller.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/core/tests/twoscenesession.h"

namespace {

using missiontest::cFactoryScope;
using missiontest::Executed;
using missiontest::LoadInto;

class MissionTriggers : public testing::Test {
protected:
    void SetUp() override {
        testsupport::cAssertRecorder::Clear();
        SetLevel(LEVEL_MAIN_MENU);
        for (int32_t p = 0; p < 4; ++p)
            if (cPlayerActor* player = mWorld.Scene().GetPlayer(p)) player->SetPosition(COORD3(100.0f, 0.0f, 100.0f));
    }
    void TearDown() override {
        Missions().ClearMissions();
        mWorld.Scene().GetMissionObjectManager()->DeleteAll();
        Environment().ClearWorldObjects();
        cBroadcastManager::ClearMissionActionBatch();
        gMissionActionExecutionLevel = 0;
    }
    cMissionManager& Missions() { return *mWorld.Scene().GetAIManager()->GetMissionManager(); }
    cEnvironmentManager& Environment() { return *mWorld.Scene().GetAIManager()->GetEnvironmentManager(); }
    cMission& Mission(const char* name) {
        cMission* mission = Missions().FindMission(name);
        EXPECT_NE(mission, nullptr) << name;
        return *mission;
    }
    template <typename T>
    T& Object(const char* name) {
        auto* object = mWorld.Scene().GetMissionObjectManager()->FindByName(name, nullptr);
        EXPECT_NE(object, nullptr) << name;
        return *static_cast<T*>(object);
    }
    void SetLevel(int32_t level) { mWorld.Scene().GetAIManager()->GetLevel()->SetLevel(level, 0, 0, 0, 0); }
    // Loads the text and starts its first mission, as the MissionManage start does.
    void LoadAndStart(const char* text, const char* mission) {
        LoadInto(mWorld.Scene(), text);
        Logged([&] { Missions().StartMission(&Mission(mission)); });
    }
    template <typename F>
    std::string Logged(F&& run) {
        testing::internal::CaptureStdout();
        run();
        return testing::internal::GetCapturedStdout();
    }
    // The pending-action table's updates for that many frames of that length, with what they ran.
    std::vector<std::string> Frames(int32_t frames, float frameTime) {
        return Executed(Logged([&] {
            for (int32_t i = 0; i < frames; ++i) Missions().UpdatePendingActions(frameTime);
        }));
    }
    bool IsPending(const cMissionAction& action) {
        for (int32_t i = 0; i < cMissionManager::MAX_PENDING_ACTIONS; ++i)
            if (Missions().GetPendingAction(i) == &action) return true;
        return false;
    }
    cPlayerActor& Player(int32_t p) { return *mWorld.Scene().GetPlayer(p); }

    cFactoryScope mFactory;
    gametest::cGameWorld mWorld;
};

// ---- The timer ----

// The interval comes from the four delta values, the last positive one in their order winning; game
// time runs 12 times real time. The timer fires just past each interval, its given number of times,
// and leaves the table on the update after its last firing; without an interval it never fires and
// leaves at its first update.
TEST_F(MissionTriggers, TheTimerHoldsItsCaseTable) {
    struct tCase {
        const char* mProperties;
        float mInterval;
        int32_t mTimes;
    };
    const tCase cases[] = {
        {"", 0.0f, 1},
        {"TriggerXTimes = 3 DeltaTimeSecondsRealTime = 10", 10.0f, 3},
        {"DeltaTimeSecondsGameTime = 120", 10.0f, 1},
        {"DeltaTimeMinutesRealTime = 0.5", 30.0f, 1},
        {"DeltaTimeSecondsRealTime = 7 DeltaTimeMinutesGameTime = 2", 10.0f, 1},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mProperties);
        const std::string text =
            std::string("cMissionDefinition Clocked { Duration = 36000 WaitUntilEnd = \"true\"\n") +
            "  cMissionTimer Tick { " + c.mProperties + " cMissionAction TickStep { } } }\n";
        LoadAndStart(text.c_str(), "Clocked");
        cMissionTimer& timer = Object<cMissionTimer>("Tick");
        EXPECT_FLOAT_EQ(timer.mInterval, c.mInterval);
        ASSERT_TRUE(IsPending(timer));
        if (c.mInterval == 0.0f) {
            EXPECT_TRUE(Frames(1, 1.0f).empty());
            EXPECT_FALSE(IsPending(timer)) << "a timer without an interval leaves at once";
            continue;
        }
        // Quarter-second frames: each firing comes with the first frame past its time.
        std::vector<float> firedAt;
        float now = 0.0f;
        for (int32_t frame = 0; frame < static_cast<int32_t>(c.mInterval * c.mTimes * 4) + 8; ++frame) {
            now += 0.25f;
            if (!Frames(1, 0.25f).empty()) firedAt.push_back(now);
        }
        ASSERT_EQ(static_cast<int32_t>(firedAt.size()), c.mTimes);
        for (int32_t n = 0; n < c.mTimes; ++n) EXPECT_FLOAT_EQ(firedAt[n], c.mInterval * (n + 1) + 0.25f) << n;
        EXPECT_FALSE(IsPending(timer));
    }
}

// The end of a mission takes its timers out of the table, except one kept alive after the end; the
// timer's state travels with the mission's.
TEST_F(MissionTriggers, AMissionsEndRemovesItsTimersUnlessKeptAliveAndTheStateIsSaved) {
    LoadAndStart(
        "cMissionDefinition Ending { Duration = 36000 WaitUntilEnd = \"true\"\n"
        "  cMissionTimer Short { DeltaTimeSecondsRealTime = 5 TriggerXTimes = 4 }\n"
        "  cMissionTimer Kept { DeltaTimeSecondsRealTime = 5 TriggerXTimes = 9\n"
        "    KeepAliveAfterMissionEnd = \"true\" } }\n",
        "Ending");
    cMissionTimer& shorter = Object<cMissionTimer>("Short");
    Frames(23, 0.5f);
    EXPECT_EQ(shorter.mTimesFired, 2);
    missiontest::cMemoryStream stream;
    uint32_t cursor = 0;
    ASSERT_TRUE(shorter.Serialise(&stream, &cursor, 0));
    EXPECT_EQ(stream.mBytes.size(), 1u + 12u) << "the done byte, then three words";
    const float elapsed = shorter.mElapsed;
    shorter.mElapsed = 0.0f;
    shorter.mTimesFired = 0;
    stream.mReading = true;
    cursor = 0;
    ASSERT_TRUE(shorter.Serialise(&stream, &cursor, 0));
    EXPECT_FLOAT_EQ(shorter.mElapsed, elapsed);
    EXPECT_EQ(shorter.mTimesFired, 2);
    EXPECT_FLOAT_EQ(shorter.mNextFiringTime, 15.0f);
    Logged([&] { Missions().EndMission(&Mission("Ending")); });
    EXPECT_FALSE(IsPending(shorter));
    EXPECT_TRUE(IsPending(Object<cMissionTimer>("Kept")));
}

// ---- The zombie-area watcher ----

// The watch record is in the zombie manager's list only while its level is the current one: it links
// in on the first update there (its count from 0), leaves on another level, after firing and when the
// trigger goes; with MinimumZombies 0 it fires on that first update.
TEST_F(MissionTriggers, TheZombieAreaWatchLinksOnlyInItsLevelAndFiresAtItsCount) {
    struct tCase {
        int32_t mMinimum;
        int32_t mCounted;  // what the zombie manager counts after the first update
        bool mFires;
    };
    const tCase cases[] = {{0, 0, true}, {1, 0, false}, {2, 2, true}, {3, 2, false}};
    cZombieManager& zombies = *mWorld.Scene().GetZombieManager();
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mMinimum);
        const std::string text =
            "cMissionDefinition Crowd { Duration = 36000 WaitUntilEnd = \"true\"\n"
            "  cMissionOnZombieEnterArea Gathering { CentreLocation = \"MAIN_MENU,10,0,20\" Radius = 3\n"
            "    MinimumZombies = " +
            std::to_string(c.mMinimum) + " cMissionAction GatheredStep { } } }\n";
        LoadAndStart(text.c_str(), "Crowd");
        auto& watcher = Object<cMissionOnZombieEnterArea>("Gathering");
        ASSERT_TRUE(IsPending(watcher));
        std::vector<std::string> ran = Frames(1, 0.1f);
        if (c.mMinimum == 0) {
            EXPECT_EQ(ran, (std::vector<std::string>{"GatheredStep"}));
            EXPECT_FALSE(watcher.IsWatching()) << "unlinked after firing";
            EXPECT_FALSE(IsPending(watcher));
            continue;
        }
        EXPECT_TRUE(ran.empty());
        ASSERT_TRUE(watcher.IsWatching());
        EXPECT_FLOAT_EQ(watcher.mWatch.mRadiusSq, 9.0f);
        EXPECT_FLOAT_EQ(watcher.mWatch.mCentre.z, 20.0f);
        // A sphere registered after it sits in front of it in the one list.
        cZombieManager::tZombieCountSphere mine;
        zombies.RegisterCountSphere(&mine);
        EXPECT_EQ(mine.mNext, &watcher.mWatch);
        zombies.UnregisterCountSphere(&mine);
        watcher.mWatch.mCount = c.mCounted;
        ran = Frames(1, 0.1f);
        EXPECT_EQ(!ran.empty(), c.mFires);
        EXPECT_EQ(watcher.IsWatching(), !c.mFires);
        if (c.mFires) continue;
        SetLevel(LEVEL_CROWN_POINT);
        Frames(1, 0.1f);
        EXPECT_FALSE(watcher.IsWatching()) << "another level unlinks it";
        SetLevel(LEVEL_MAIN_MENU);
        Frames(1, 0.1f);
        EXPECT_TRUE(watcher.IsWatching());
        EXPECT_EQ(watcher.mWatch.mCount, 0) << "linked again, it counts from 0";
    }
    // The last one is still watching: its destruction unlinks it.
    Missions().ClearMissions();
    mWorld.Scene().GetMissionObjectManager()->DeleteAll();
    cZombieManager::tZombieCountSphere mine;
    zombies.RegisterCountSphere(&mine);
    EXPECT_EQ(mine.mNext, nullptr);
    zombies.UnregisterCountSphere(&mine);
}

// ---- The trigger volumes' triggers ----

// The level container makes the volume in the environment manager with the trigger's shape and flags,
// linked to its trigger; a player walking in fires the trigger once, through the volume's MissionTrigger
// and its handler. A NeverFinish trigger fires on every entry and is re-armed when its level is ready
// again.
TEST_F(MissionTriggers, ALevelReadyTriggersVolumeFiresWhenAPlayerWalksIn) {
    LoadAndStart(
        "cMissionDefinition Walk { Duration = 36000 WaitUntilEnd = \"true\"\n"
        "  cMissionLevelReady WalkReady { LevelName = \"MAIN_MENU\"\n"
        "    cMissionOnTrigger Gate { Location = \"10,0,10\" Radius = 2 InnerRadius = 1 RenderSphere = \"true\"\n"
        "      cMissionAction GateStep { } }\n"
        "    cMissionOnTrigger Again { Location = \"30,0,10\" Radius = 5 NeverFinish = \"true\"\n"
        "      cMissionAction AgainStep { } } }\n"
        "  cMissionLevelReady ElsewhereReady { LevelName = \"CROWN_POINT\"\n"
        "    cMissionOnTrigger Elsewhere { Location = \"50,0,10\" } } }\n",
        "Walk");
    cTriggerVolumeProp* gate = Environment().FindTriggerVolume("Gate");
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(Environment().FindTriggerVolume("Elsewhere"), nullptr) << "only the current level's container runs";
    const cTriggerVolume* shape = gate->GetTriggerDefinition();
    ASSERT_NE(shape, nullptr);
    EXPECT_FLOAT_EQ(shape->mRadius, 4.5f) << "the radius is raised to 4.5";
    EXPECT_EQ(shape->mActionType, cTriggerVolumeProp::ACTION_MISSION_TRIGGER);
    EXPECT_FALSE(shape->mDontRenderSphere);
    EXPECT_FALSE(shape->mLineSegment) << "a mission volume is a circle";
    EXPECT_EQ(gate->mMissionObjectHash, Object<cMissionOnTrigger>("Gate").GetNameHash());
    EXPECT_TRUE(Environment().FindTriggerVolume("Again")->mRepeatAllowed);
    const auto walk = [&](const COORD3& to) {
        return Executed(Logged([&] {
            Player(0).SetPosition(to);
            Environment().Update(0.1f);
        }));
    };
    EXPECT_TRUE(walk(COORD3(16.0f, 0.0f, 10.0f)).empty());
    EXPECT_EQ(walk(COORD3(13.0f, 0.0f, 10.0f)), (std::vector<std::string>{"GateStep"}));
    EXPECT_TRUE(walk(COORD3(10.0f, 0.0f, 10.0f)).empty()) << "standing on inside";
    EXPECT_TRUE(walk(COORD3(20.0f, 0.0f, 10.0f)).empty());
    EXPECT_TRUE(walk(COORD3(10.0f, 0.0f, 10.0f)).empty()) << "once only";
    for (int32_t entry = 0; entry < 2; ++entry) {
        EXPECT_EQ(walk(COORD3(30.0f, 0.0f, 10.0f)), (std::vector<std::string>{"AgainStep"})) << entry;
        walk(COORD3(40.0f, 0.0f, 10.0f));
    }
    // The level ready again makes no second volume and re-arms only the NeverFinish trigger.
    Logged([&] { Missions().OnLevelReady(); });
    EXPECT_FALSE(Object<cMissionOnTrigger>("Again").mDone);
    EXPECT_TRUE(Object<cMissionOnTrigger>("Gate").mDone);
    int32_t gates = 0;
    for (int32_t i = 0; i < cEnvironmentManager::MAX_TRIGGER_VOLUMES; ++i)
        if (Environment().GetTriggerVolume(i) != nullptr &&
            Environment().GetTriggerVolume(i)->mNameHash == gate->mNameHash)
            ++gates;
    EXPECT_EQ(gates, 1);
}

// At its creation the host fires the trigger for a player standing inside already, except with the use
// button; a co-operative trigger waits for a second player inside. A trigger of a finished mission
// fires only with REMOVE_BEFORE_SHIP; a MissionTrigger naming no volume of this machine does nothing.
TEST_F(MissionTriggers, APlayerInsideAtCreationFiresOnTheHostAsItsCaseTableSays) {
    struct tCase {
        const char* mProperties;
        int32_t mPlayersInside;
        bool mFires;
    };
    const tCase cases[] = {
        {"", 1, true},
        {"InteractButton = \"true\"", 1, false},
        {"Cooperative = \"true\"", 1, false},
        {"Cooperative = \"true\"", 2, true},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(std::string(c.mProperties) + " " + std::to_string(c.mPlayersInside));
        for (int32_t p = 0; p < 2; ++p)
            Player(p).SetPosition(p < c.mPlayersInside ? COORD3(10.0f, 0.0f, 10.0f) : COORD3(90.0f, 0.0f, 90.0f));
        const std::string text = std::string("cMissionDefinition Here { Duration = 36000 WaitUntilEnd = \"true\"\n") +
                                 "  cMissionLevelReady HereReady { LevelName = \"MAIN_MENU\"\n"
                                 "    cMissionOnTrigger Spot { Location = \"10,0,10\" " +
                                 c.mProperties + " cMissionAction SpotStep { } } } }\n";
        LoadInto(mWorld.Scene(), text.c_str());
        const std::vector<std::string> ran = Executed(Logged([&] { Missions().StartMission(&Mission("Here")); }));
        EXPECT_EQ(!ran.empty() && ran.back() == "SpotStep", c.mFires);
        Environment().ClearWorldObjects();
    }
    for (const bool removeBeforeShip : {false, true}) {
        LoadAndStart(removeBeforeShip
                         ? "cMissionDefinition Over { cMissionOnTrigger Late { REMOVE_BEFORE_SHIP = \"true\"\n"
                           "  cMissionAction LateStep { } } }\n"
                         : "cMissionDefinition Over { cMissionOnTrigger Late { cMissionAction LateStep { } } }\n",
                     "Over");
        Mission("Over").mState = MISSION_STATE_SUCCEEDED;
        Object<cMissionOnTrigger>("Late").mDone = false;
        cMissionTriggerBroadcastEvent entered;
        entered.SetInstance(0, HashName("Late"));
        cMissionTriggerBroadcastEvent nowhere;
        nowhere.SetInstance(0, HashName("NoSuchVolume"));
        cBroadcastManager& broadcasts = *mWorld.Scene().GetAIManager()->GetBroadcastManager();
        const std::vector<std::string> ran = Executed(Logged([&] {
            broadcasts.Broadcast(nowhere, __FILE__, __LINE__);
            broadcasts.Broadcast(entered, __FILE__, __LINE__);
        }));
        EXPECT_EQ(ran.empty(), !removeBeforeShip) << removeBeforeShip;
        Environment().ClearWorldObjects();
    }
}

// A trigger outside a LevelReady container is reported and run by the start; a cuboid's volume takes
// the four corners and the height and fires for the player found inside.
TEST_F(MissionTriggers, AStartTriggerIsReportedAndACuboidTakesItsCorners) {
    struct cReported : cMissionOnTrigger {
        void ReportError(const char* text) override { mReported = text; }
        std::string mReported;
    };
    Player(1).SetPosition(COORD3(3.0f, 1.0f, 1.0f));
    LoadAndStart(
        "cMissionDefinition Box { Duration = 36000 WaitUntilEnd = \"true\"\n"
        "  cMissionOnTriggerCuboid Crate { Location = \"2,0,2\" Height = 3 Vertex1 = \"0,0,0\"\n"
        "    Vertex2 = \"4,0,0\" Vertex3 = \"4,0,4\" Vertex4 = \"0,0,4\" cMissionAction CrateStep { } } }\n",
        "Box");
    cTriggerVolumeProp* crate = Environment().FindTriggerVolume("Crate");
    ASSERT_NE(crate, nullptr);
    const cTriggerVolume* shape = crate->GetTriggerDefinition();
    EXPECT_TRUE(shape->mLineSegment);
    EXPECT_FLOAT_EQ(shape->mHeight, 3.0f);
    EXPECT_FLOAT_EQ(shape->mVertices[2].x, 4.0f);
    EXPECT_TRUE(Object<cMissionOnTrigger>("Crate").mDone) << "player 1 stood inside";
    // The report: a stand-alone trigger under a definition, started by its mission.
    cMissionDefinition definition;
    cMission mission(&definition, &mWorld.Scene(), 0);
    cReported trigger;
    trigger.SetName("Lone", 4);
    definition.AddChild(&trigger);
    mission.Init();
    Logged([&] { mission.Start(); });
    EXPECT_EQ(trigger.mReported, "cMissionOnTrigger is NOT inside a cMissionOnLevelReady");
}

// ---- The event and player-killed triggers ----

// An event trigger takes an event of its name: without SilenceDoor the offering goes on to the next
// trigger; with it the offering ends, and the door that sent the event keeps shut. OnlyExecuteOnce takes
// one event.
TEST_F(MissionTriggers, EventTriggersTakeTheirEventsAndSilenceDoorEndsTheOffering) {
    LoadAndStart(
        "cMissionDefinition Signals { Duration = 36000 WaitUntilEnd = \"true\"\n"
        "  cMissionOnEvent Loud { EventString = \"Gate_Opened\" cMissionAction LoudStep { } }\n"
        "  cMissionOnEvent Quiet { EventString = \"Gate_Opened\" SilenceDoor = \"true\" OnlyExecuteOnce = \"true\"\n"
        "    cMissionAction QuietStep { } }\n"
        "  cMissionOnEvent Other { EventString = \"Other\" cMissionAction OtherStep { } } }\n",
        "Signals");
    bool consumed = false;
    EXPECT_EQ(Executed(Logged([&] { consumed = Missions().SendEventToMissions(HashName("Gate_Opened"), nullptr); })),
              (std::vector<std::string>{"LoudStep", "QuietStep"}));
    EXPECT_TRUE(consumed);
    EXPECT_EQ(Executed(Logged([&] { consumed = Missions().SendEventToMissions(HashName("Gate_Opened"), nullptr); })),
              (std::vector<std::string>{"LoudStep"}))
        << "the once-only trigger took its one event";
    EXPECT_FALSE(consumed);
    EXPECT_FALSE(Missions().SendEventToMissions(HashName("Nobody"), nullptr));
}

// The player-killed trigger runs once: it frees nothing here (no grapple), sets the base controller's
// state 1 and fails its mission through the MissionTrigger result.
TEST_F(MissionTriggers, APlayerKilledTriggerFailsItsMissionOnce) {
    LoadAndStart(
        "cMissionDefinition Fragile { Duration = 36000 WaitUntilEnd = \"true\"\n"
        "  cMissionOnPlayerKilled Killed { } }\n",
        "Fragile");
    cController::SetState(0);
    Missions().OnActorKilled(nullptr, nullptr, &Player(0));
    Logged([&] { Missions().UpdateActiveMissions(0.1f); });
    EXPECT_EQ(Mission("Fragile").mState, MISSION_STATE_FAILED);
    EXPECT_EQ(cController::GetState(), 1u);
    EXPECT_TRUE(Missions().mDropNextKind6Reaction);
    EXPECT_TRUE(Object<cMissionOnPlayerKilled>("Killed").mDone);
    cController::SetState(0);
    Missions().OnActorKilled(nullptr, nullptr, &Player(0));
    Logged([&] { Missions().UpdateActiveMissions(0.1f); });
    EXPECT_EQ(cController::GetState(), 0u) << "run once";
}

// ---- Two machines ----

// The host's timer and the host's walk-in fire; the client performs the children in the host's order
// and does not fire them itself.
TEST(MissionTriggersTwoMachines, TheChildrenOfAFiringRunOnTheClientInTheHostsOrder) {
    cFactoryScope factory;
    gametest::cTwoSceneSession session;
    const char* text =
        "cMissionDefinition Shared { Duration = 36000 WaitUntilEnd = \"true\"\n"
        "  cMissionLevelReady SharedReady { LevelName = \"MAIN_MENU\"\n"
        "    cMissionOnTrigger Door { Location = \"10,0,10\" cMissionAction DoorFirst { } cMissionAction DoorSecond { "
        "} } }\n"
        "  cMissionTimer Beat { DeltaTimeSecondsRealTime = 1 cMissionAction BeatFirst { } cMissionAction BeatSecond { "
        "} } }\n";
    const auto missions = [&session](int32_t machine) {
        return session.Scene(machine).GetAIManager()->GetMissionManager();
    };
    missiontest::LoadOnBothMachines(session, text);
    const auto frames = [&session](int32_t count) { return missiontest::RunBothMachines(session, count); };
    const auto named = [](const std::string& log, const char* prefix) {
        std::vector<std::string> names;
        for (const std::string& name : Executed(log))
            if (name.rfind(prefix, 0) == 0) names.push_back(name);
        return names;
    };
    // Started through the host's MissionManage on both machines; the timer runs on both, and only the
    // host's firing raises the children, which each machine performs once, in order.
    std::string log = frames(12);
    ASSERT_TRUE(missions(1)->GetActiveList().Contains(missions(1)->FindMission("Shared"))) << log;
    ASSERT_NE(session.Scene(1).GetAIManager()->GetEnvironmentManager()->FindTriggerVolume("Door"), nullptr)
        << "the volume is made on every machine";
    EXPECT_EQ(named(log, "Beat"),
              (std::vector<std::string>{"Beat", "Beat", "BeatFirst", "BeatSecond", "BeatFirst", "BeatSecond"}))
        << log;
    const auto clientRan = [&](auto&& step) {
        testing::internal::CaptureStdout();
        step();
        session.Pump();
        return testing::internal::GetCapturedStdout();
    };
    std::string out;
    // The host's player walks into the volume on the host.
    out = clientRan([&] {
        session.As(0, [&] {
            session.Scene(0).GetPlayer(session.Scene(0).GetLocalUserPlayer())->SetPosition(COORD3(10.0f, 0.0f, 10.0f));
            session.Scene(0).GetAIManager()->GetEnvironmentManager()->Update(0.1f);
        });
    });
    EXPECT_EQ(named(out, "Door"), (std::vector<std::string>{"DoorFirst", "DoorSecond", "DoorFirst", "DoorSecond"}))
        << out;
    session.As(1, [&] {
        EXPECT_TRUE(
            static_cast<cMissionAction*>(session.Scene(1).GetMissionObjectManager()->FindByName("Door", nullptr))
                ->mDone)
            << "the MissionTrigger reached the client's trigger";
    });
    for (int32_t machine : {0, 1}) {
        session.As(machine, [&] {
            missions(machine)->ClearMissions();
            session.Scene(machine).GetMissionObjectManager()->DeleteAll();
            session.Scene(machine).GetAIManager()->GetEnvironmentManager()->ClearWorldObjects();
        });
    }
}

}  // namespace
