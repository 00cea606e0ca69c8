// The story-state actions: the clock, another mission's players, the level flags and their tree walk,
// the trigger volume switches, the level request and the boss battle's wait.
#include "source/common/ai/missionmanager/missionstateactions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/triggervolumeprop.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/tests/missionfixture.h"
#include "source/common/ai/timemanager/timemanager.h"
#include "source/common/assets/level.h"
#include "source/common/assets/levelnames.h"
#include "source/common/assets/worldobjects.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using missiontest::cFactoryScope;
using missiontest::Executed;
using missiontest::LoadInto;

// The level requests the actions send, as their senders built them.
std::vector<cNegotiateOperationBroadcastEvent>& Requests() {
    static std::vector<cNegotiateOperationBroadcastEvent> requests;
    return requests;
}
void KeepRequest(cScene*, const tBroadcastMessage&, cBroadcastEvent* event) {
    Requests().push_back(*static_cast<cNegotiateOperationBroadcastEvent*>(event));
}

// A battle of the table that answers a name and reports its data and bosses as the test sets them.
class cNamedBattle : public cBattleInterface {
public:
    explicit cNamedBattle(cScene* scene) : cBattleInterface(tBattleRecord{scene, "Rooftop"}) {}
};

class MissionStateActions : public testing::Test {
protected:
    void SetUp() override { SetLevel(LEVEL_MAIN_MENU); }
    void TearDown() override {
        Missions().ClearMissions();
        mWorld.Scene().GetMissionObjectManager()->DeleteAll();
        Environment().ClearWorldObjects();
        cBroadcastManager::ClearMissionActionBatch();
        gMissionActionExecutionLevel = 0;
    }
    cMissionManager& Missions() { return *mWorld.Scene().GetAIManager()->GetMissionManager(); }
    cEnvironmentManager& Environment() { return *mWorld.Scene().GetAIManager()->GetEnvironmentManager(); }
    cTimeManager& Clock() { return *mWorld.Scene().GetAIManager()->GetTimeManager(); }
    cMission& Mission(const char* name) {
        cMission* mission = Missions().FindMission(name);
        EXPECT_NE(mission, nullptr) << name;
        return *mission;
    }
    void SetLevel(int32_t level) { mWorld.Scene().GetAIManager()->GetLevel()->SetLevel(level, 0, 0, 0, 0); }
    template <typename F>
    std::string Logged(F&& run) {
        testing::internal::CaptureStdout();
        run();
        return testing::internal::GetCapturedStdout();
    }
    // Loads the text and runs the children of its first mission's start trigger, for player 1.
    std::vector<std::string> Run(const char* text) {
        LoadInto(mWorld.Scene(), text);
        return Executed(Logged([&] { Missions().GetMission(0)->RunTriggers(1, HashName("cMissionOnEnter")); }));
    }

    cFactoryScope mFactory;
    gametest::cGameWorld mWorld;
};

// "Time" splits into hours, minutes and seconds of day 0; a negative time counts as 0. PauseClock stops
// the clock or lets it run.
TEST_F(MissionStateActions, TheClockActionsSetAndPauseTheClock) {
    struct tCase {
        int32_t mTime;
        int32_t mHours, mMinutes, mSeconds;
    };
    const tCase cases[] = {{45296, 12, 34, 56}, {0, 0, 0, 0}, {86399, 23, 59, 59}, {-5, 0, 0, 0}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mTime);
        Clock().SetClock(3, 7, 7, 7);
        Run(("cMissionDefinition Clock { cMissionOnEnter ClockStart { cMissionSetClock SetIt { Time = " +
             std::to_string(c.mTime) + " } } }\n")
                .c_str());
        EXPECT_EQ(Clock().mDays, 0);
        EXPECT_EQ(Clock().mHours, c.mHours);
        EXPECT_EQ(Clock().mMinutes, c.mMinutes);
        EXPECT_EQ(Clock().mSeconds, c.mSeconds);
    }
    Run("cMissionDefinition Hold { cMissionOnEnter HoldStart { cMissionPauseClock Stop { } } }\n");
    EXPECT_TRUE(Clock().mPaused);
    Run("cMissionDefinition Go { cMissionOnEnter GoStart { cMissionPauseClock Resume { ResumeClock = \"true\" } } }\n");
    EXPECT_FALSE(Clock().mPaused);
}

// The action's player becomes the named mission's player (0) or second player (1); another value and
// an unknown mission change nothing.
TEST_F(MissionStateActions, SetMissionStateGivesTheNamedMissionTheRecordsPlayer) {
    Run("cMissionDefinition Giver { cMissionOnEnter GiverStart {\n"
        "  cMissionSetMissionState First { MissionName = \"Taker\" mMissionState = 0 }\n"
        "  cMissionSetMissionState Second { MissionName = \"Other\" mMissionState = 1 }\n"
        "  cMissionSetMissionState Neither { MissionName = \"Third\" mMissionState = 2 }\n"
        "  cMissionSetMissionState Nobody { MissionName = \"Nobody\" } } }\n"
        "cMissionDefinition Taker { }\ncMissionDefinition Other { }\ncMissionDefinition Third { }\n");
    EXPECT_EQ(Mission("Taker").mTriggerPlayer, 1);
    EXPECT_EQ(Mission("Taker").mCreditPlayer, cMission::PLAYER_NONE);
    EXPECT_EQ(Mission("Other").mCreditPlayer, 1);
    EXPECT_EQ(Mission("Other").mTriggerPlayer, cMission::PLAYER_NONE);
    EXPECT_EQ(Mission("Third").mTriggerPlayer, cMission::PLAYER_NONE);
    EXPECT_EQ(Mission("Third").mCreditPlayer, cMission::PLAYER_NONE);
}

// A bit both added and removed stays set; level 0 changes nothing; ApplyLevelFlags runs every
// level-flags action of the tree depth first in sibling order.
TEST_F(MissionStateActions, LevelFlagsRemoveThenAddAndTheTreeWalkRunsDepthFirst) {
    const int32_t plaza = LEVEL_SOUTH_PLAZA;
    Missions().SetLevelFlags(plaza, 0x0F);
    Missions().SetLevelFlags(LEVEL_NONE, 0x0F);
    Run("cMissionDefinition Flags { cMissionOnEnter FlagsStart {\n"
        "  cMissionSetLevelFlags Both { Level = \"SOUTH_PLAZA\" FlagsToAdd = 48 FlagsToRemove = 19 }\n"
        "  cMissionSetLevelFlags Nowhere { FlagsToAdd = 256 FlagsToRemove = 15 } } }\n");
    EXPECT_EQ(Missions().GetLevelFlags(plaza), 0x3C);
    EXPECT_EQ(Missions().GetLevelFlags(LEVEL_NONE), 0x0F);
    LoadInto(
        mWorld.Scene(),
        "cMissionDefinition Walked { cMissionOnEnd Outer { cMissionSetLevelFlags A { Level = \"SOUTH_PLAZA\"\n"
        "    FlagsToRemove = 255 FlagsToAdd = 1 cMissionSetLevelFlags B { Level = \"SOUTH_PLAZA\" FlagsToAdd = 2 } }\n"
        "    cMissionAction Other { } }\n"
        "  cMissionOnFail Later { cMissionSetLevelFlags C { Level = \"SOUTH_PLAZA\" FlagsToRemove = 1 } } }\n");
    EXPECT_EQ(Executed(Logged([&] { Mission("Walked").ApplyLevelFlags(); })),
              (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(Missions().GetLevelFlags(plaza), 0x2);
}

// The switches find the volume by its exact name: Disable and Enable set its enabled word, Hide without
// Show hides it and a second one with Show shows it again; a missing volume is ignored.
TEST_F(MissionStateActions, TheTriggerVolumeSwitchesFindTheirVolumeByName) {
    cTriggerVolume definition;
    definition.SetName("Porch", 5);
    definition.mDontRenderSphere = false;
    const int32_t slot = Environment().RegisterTriggerVolume(&definition, COORD3(), nullptr);
    cTriggerVolumeProp* porch = Environment().GetTriggerVolume(slot);
    ASSERT_NE(porch, nullptr);
    Run("cMissionDefinition Off { cMissionOnEnter OffStart { cMissionDisableTriggerVolume Disable { TriggerName = "
        "\"Porch\" }\n"
        "  cMissionHideTriggerVolume Hide { TriggerName = \"Porch\" }\n"
        "  cMissionDisableTriggerVolume Missing { TriggerName = \"porch\" } } }\n");
    EXPECT_FALSE(porch->mActive);
    EXPECT_TRUE(definition.mDontRenderSphere);
    Run("cMissionDefinition On { cMissionOnEnter OnStart { cMissionEnableTriggerVolume Enable { TriggerName = \"Porch\" }\n"
        "  cMissionHideTriggerVolume Show { TriggerName = \"Porch\" Show = \"true\" } } }\n");
    EXPECT_TRUE(porch->mActive);
    EXPECT_FALSE(definition.mDontRenderSphere);
    Environment().ClearWorldObjects();
}

// The level request carries the level id, operation 0 and the spawn point cut to its 64 bytes and
// terminated, for the record's player.
TEST_F(MissionStateActions, LoadLevelAsksForTheLevelWithItsSpawnPointCut) {
    cBroadcastManager& broadcasts = *mWorld.Scene().GetAIManager()->GetBroadcastManager();
    const auto saved = broadcasts.GetHandler(cNegotiateOperationBroadcastEvent::TYPE);
    broadcasts.SetHandler(cNegotiateOperationBroadcastEvent::TYPE, KeepRequest);
    Requests().clear();
    const std::string longName(80, 'S');
    Run(("cMissionDefinition Travel { cMissionOnEnter TravelStart { cMissionLoadLevel Go { Level = \"CROWN_POINT\"\n"
         "  LevelSpawnPoint = \"" +
         longName + "\" } } }\n")
            .c_str());
    broadcasts.SetHandler(cNegotiateOperationBroadcastEvent::TYPE, saved);
    ASSERT_EQ(Requests().size(), 1u);
    const cNegotiateOperationBroadcastEvent& request = Requests()[0];
    EXPECT_EQ(request.mPlayerId, 1);
    EXPECT_EQ(request.mOpType, 0);
    EXPECT_TRUE(request.mIsLevelSwitchInfoValid);
    EXPECT_EQ(request.mLevel, LEVEL_CROWN_POINT);
    EXPECT_EQ(std::string(request.mSpawnPoint), longName.substr(0, 63));
}

// A boss battle named by no battle still enters the pending-action table and runs its children at the
// first update; one of the table waits until its data has loaded and its bosses are ready.
TEST_F(MissionStateActions, ABossBattleRunsItsChildrenOnceItsBattleIsReady) {
    cBattleManager& battles = *mWorld.Scene().GetAIManager()->GetBattleManager();
    cNamedBattle rooftop(&mWorld.Scene());
    battles.mBattles[3] = &rooftop;
    Run("cMissionDefinition Fights { cMissionOnEnter FightsStart {\n"
        "  cMissionBossBattle Unnamed { BattleName = \"Nobody\" BattleEvent = 1 cMissionAction UnnamedStep { } }\n"
        "  cMissionBossBattle Named { BattleName = \"Rooftop\" BattleFile = \"rooftop.txt\" cMissionAction NamedStep { "
        "} }\n"
        "  cMissionBossBattle Told { BattleName = \"Rooftop\" BattleEvent = 2 cMissionAction ToldStep { } } } }\n");
    const auto update = [&] { return Executed(Logged([&] { Missions().UpdatePendingActions(0.1f); })); };
    EXPECT_EQ(update(), (std::vector<std::string>{"UnnamedStep"})) << "no battle: at the first update";
    EXPECT_TRUE(update().empty()) << "the named battle has not loaded";
    rooftop.mDataLoaded = true;
    EXPECT_TRUE(update().empty()) << "its bosses are not ready";
    rooftop.mReady = true;
    EXPECT_EQ(update(), (std::vector<std::string>{"NamedStep"}));
    EXPECT_TRUE(update().empty()) << "once, and the announcement waits for nothing";
    battles.mBattles[3] = nullptr;
}

}  // namespace
