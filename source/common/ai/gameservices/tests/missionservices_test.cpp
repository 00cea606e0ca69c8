// The game's answers about missions, in a started game scene with nothing faked: a mission result
// event reaches the mission with its release and silent flags, and the bulk actors read a mission's
// state and flag by name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/gameservices/bulkactorworld.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/tests/missionfixture.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

// GoogleTest builds a new fixture for each test, so no test sees another's missions or scene.
class MissionServicesTest : public testing::Test {
protected:
    // Runs before the members are destroyed, so the scene's managers can still be reached here.
    // The action batch and the execution level are not fixture members and would otherwise carry
    // over into the next test.
    void TearDown() override {
        Missions().ClearMissions();
        mWorld.Scene().GetMissionObjectManager()->DeleteAll();
        cBroadcastManager::ClearMissionActionBatch();
        gMissionActionExecutionLevel = 0;
    }
    cMissionManager& Missions() { return *mWorld.Scene().GetAIManager()->GetMissionManager(); }
    // Broadcasts a result for the named mission and returns what was printed to stdout meanwhile.
    // Callers search that text for "[EXECUTE]" to tell whether an action ran, so only work done
    // inside the Broadcast call is seen.
    std::string SendResult(int32_t kind, const char* name, bool silent) {
        cMissionTriggerBroadcastEvent result;
        result.SetMission(0, kind, Missions().FindMission(name), 1, silent ? 1 : 0);
        testing::internal::CaptureStdout();
        mWorld.Broadcasts().Broadcast(result, __FILE__, __LINE__);
        return testing::internal::GetCapturedStdout();
    }

    // Declared before mWorld, so it is constructed first and destroyed last, outliving the world.
    missiontest::cFactoryScope mFactory;
    gametest::cGameWorld mWorld;
};

// Kind 3 succeeds the mission, kind 4 fails it; a silent success runs none of its triggers; a second
// result changes nothing.
TEST_F(MissionServicesTest, AResultEventReachesTheMissionWithItsFlags) {
    // Loud and Hushed have the same shape, so a difference in their output comes from the silent
    // flag. Doomed has no trigger and is judged by its state alone.
    missiontest::LoadInto(
        mWorld.Scene(),
        "cMissionDefinition Loud { Duration = 36000 cMissionOnSuccess LoudWon { cMissionAction LoudStep { } } }\n"
        "cMissionDefinition Hushed { Duration = 36000 cMissionOnSuccess HushedWon { cMissionAction HushedStep { } } }\n"
        "cMissionDefinition Doomed { Duration = 36000 }\n");
    EXPECT_NE(SendResult(3, "Loud", false).find("[EXECUTE] LoudStep"), std::string::npos);
    EXPECT_EQ(Missions().FindMission("Loud")->mState, MISSION_STATE_SUCCEEDED);
    EXPECT_EQ(SendResult(3, "Hushed", true).find("[EXECUTE]"), std::string::npos) << "silent";
    EXPECT_EQ(Missions().FindMission("Hushed")->mState, MISSION_STATE_SUCCEEDED);
    SendResult(4, "Doomed", false);
    EXPECT_EQ(Missions().FindMission("Doomed")->mState, MISSION_STATE_FAILED);
    // Loud has already succeeded, so this failure must neither run LoudStep again nor replace the
    // state.
    EXPECT_EQ(SendResult(4, "Loud", false).find("[EXECUTE]"), std::string::npos);
    EXPECT_EQ(Missions().FindMission("Loud")->mState, MISSION_STATE_SUCCEEDED) << "the first result stands";
}

TEST_F(MissionServicesTest, TheBulkActorsReadAMissionsStateAndFlagByName) {
    missiontest::LoadInto(
        mWorld.Scene(),
        "cMissionDefinition Case3-2-DrillCorvane { Duration = 36000 }\n"
        "cMissionDefinition Case3-2-DrillZovuzir { Duration = 36000 REMOVE_BEFORE_SHIP = \"true\" }\n");
    cGameBulkActorWorld bulk;
    bulk.mScene = &mWorld.Scene();
    // The state is written directly, as only the lookup is under test.
    Missions().FindMission("Case3-2-DrillCorvane")->mState = MISSION_STATE_ACTIVE;
    EXPECT_EQ(bulk.GetMissionState("Case3-2-DrillCorvane"), MISSION_STATE_ACTIVE);
    EXPECT_EQ(bulk.GetMissionState("Case3-2-DrilSlotBarn"), -1) << "no such mission";
    EXPECT_FALSE(bulk.GetMissionFlag("Case3-2-DrillCorvane"));
    EXPECT_TRUE(bulk.GetMissionFlag("Case3-2-DrillZovuzir"));
    // An unknown name reads false, just like a mission without the flag; only GetMissionState's -1
    // tells them apart.
    EXPECT_FALSE(bulk.GetMissionFlag("Case3-2-DrilSlotBarn"));
}

}  // namespace
