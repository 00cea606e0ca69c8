// What the zombie creation, the safe house and the zombie hits ask of the story, answered by the game's
// services over the mission manager and the progress record of a started game scene: whether queen bees
// may be created, the missions' module and the prestige of a vehicle-launch kill.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/ai/gameservices/tests/startedscene.h"
#include "source/common/ai/missionmanager/mission.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/missionmanager/missionnpcactions.h"
#include "source/common/ai/missionmanager/missiontriggers.h"
#include "source/common/ai/safehousemanager/safehousemanager.h"
#include "source/common/ai/tests/zombiepools.h"
#include "source/common/ai/zombiedamage.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

// A spawn action that counts the runs it is sent in place of spawning.
class cCountedSpawn : public cMissionSpawnNPC {
public:
    void SendExecute(cScene*, cMission*, int32_t) override { ++mRuns; }
    int32_t mRuns = 0;
};

class StoryServicesTest : public gametest::cStartedSceneTest {
protected:
    cMissionManager* Missions() { return AI()->GetMissionManager(); }
};

// The queen infection byte of the story gates queen bees; a new game clears it.
TEST_F(StoryServicesTest, QueenBeesFollowTheStorysQueenInfectionByte) {
    ASSERT_NE(Missions(), nullptr);
    cHandlerServices& services = AI()->GetHandlerServices();
    EXPECT_FALSE(services.AllowsQueenBees());
    Missions()->mStoryBytes[1] = 1;
    EXPECT_TRUE(services.AllowsQueenBees());
    Missions()->mStoryBytes[0] = 1;
    Missions()->mStoryBytes[2] = 1;
    Missions()->mStoryBytes[1] = 0;
    EXPECT_FALSE(services.AllowsQueenBees()) << "only the second story byte allows them";
    Missions()->mStoryBytes[1] = 1;
    Missions()->ResetStory();
    EXPECT_FALSE(services.AllowsQueenBees());
}

// The safe house reads the module the missions were loaded for and marks its rescue scene in them.
TEST_F(StoryServicesTest, TheSafeHouseReadsTheMissionsModuleAndMarksItsRescueScene) {
    ASSERT_NE(Missions(), nullptr);
    cSafeHouseManager* safeHouse = AI()->GetSafeHouseManager();
    ASSERT_NE(safeHouse, nullptr);
    cSafeHouseWorld* world = safeHouse->GetWorld();
    ASSERT_NE(world, nullptr);
    for (int32_t module : {1, 2, 0}) {
        Missions()->SetCurrentModule(module);
        EXPECT_EQ(world->GetStoryModule(), module);
    }
    // The rescue sequence marks its scene in the mission manager while it plays.
    world->SetRescueScene(true);
    EXPECT_EQ(Missions()->mRescueScene, 1);
    world->SetRescueScene(false);
    EXPECT_EQ(Missions()->mRescueScene, 0);
}

// The safe house never seats the NPCs that running missions spawn on its levels: each spawn action under
// a level trigger of level 40 or 18 names one, once; other levels, spawns outside a level trigger and
// missions that are not running name none.
TEST_F(StoryServicesTest, TheSafeHouseLeavesTheRunningMissionsOwnSurvivorsToThem) {
    cSafeHouseWorld* world = AI()->GetSafeHouseManager()->GetWorld();
    ASSERT_NE(world, nullptr);
    cMissionDefinition definition;
    cMissionLevelReady safeHouse;
    safeHouse.mLevel = 40;
    cMissionLevelLoading prologue;
    prologue.mLevel = 18;
    cMissionLevelReady elsewhere;
    elsewhere.mLevel = 5;
    cMissionAction group;
    cMissionSpawnNPC first, again, second, away, loose;
    first.mNPCName = cStringName("SampleSurvivor");
    again.mNPCName = cStringName("SampleSurvivor");
    second.mNPCName = cStringName("SampleSurvivorWithAVeryLongNameIndeed");
    away.mNPCName = cStringName("AwaySurvivor");
    loose.mNPCName = cStringName("LooseSurvivor");
    definition.AddChild(&safeHouse);
    safeHouse.AddChild(&group);
    group.AddChild(&first);  // the nearest enclosing trigger counts, however deep
    safeHouse.AddChild(&again);
    definition.AddChild(&prologue);
    prologue.AddChild(&second);
    definition.AddChild(&elsewhere);
    elsewhere.AddChild(&away);
    definition.AddChild(&loose);

    char names[10][32] = {};
    EXPECT_EQ(world->GetMissionSurvivorNames(names, 10), 0) << "no mission runs";
    Missions()->mMissionObjectsBusy = 0;
    cMission* mission = Missions()->AddMission(&definition);
    ASSERT_NE(mission, nullptr);
    Missions()->StartMission(mission);
    ASSERT_EQ(mission->mState, MISSION_STATE_ACTIVE);
    ASSERT_EQ(world->GetMissionSurvivorNames(names, 10), 2);
    EXPECT_STREQ(names[0], "SampleSurvivor");
    EXPECT_EQ(std::strlen(names[1]), 31u);
    EXPECT_EQ(std::strncmp(names[1], "SampleSurvivorWithAVeryLongNameIndeed", 31), 0);
    char one[1][32] = {};
    EXPECT_EQ(world->GetMissionSurvivorNames(one, 1), 1) << "the list holds no more than it is given";
    Missions()->EndMission(mission);
    EXPECT_EQ(world->GetMissionSurvivorNames(names, 10), 0);
    Missions()->ClearMissions();
}

// Filling area 0 runs the running missions' spawn actions of the safe-house levels again, and only them.
TEST_F(StoryServicesTest, FillingTheUpstairsRerunsTheMissionsSafeHouseSpawns) {
    cSafeHouseWorld* world = AI()->GetSafeHouseManager()->GetWorld();
    ASSERT_NE(world, nullptr);
    cMissionDefinition definition;
    cMissionLevelReady safeHouse;
    safeHouse.mLevel = 40;
    cMissionLevelReady elsewhere;
    elsewhere.mLevel = 5;
    cCountedSpawn upstairs, away, loose;
    definition.AddChild(&safeHouse);
    safeHouse.AddChild(&upstairs);
    definition.AddChild(&elsewhere);
    elsewhere.AddChild(&away);
    definition.AddChild(&loose);
    Missions()->mMissionObjectsBusy = 0;
    cMission* mission = Missions()->AddMission(&definition);
    ASSERT_NE(mission, nullptr);
    Missions()->StartMission(mission);
    world->RerunMissionSpawns();
    EXPECT_EQ(upstairs.mRuns, 1);
    EXPECT_EQ(away.mRuns, 0);
    EXPECT_EQ(loose.mRuns, 0);
    world->RemoveMissionNPCs();  // none of their NPCs exists: nothing to remove
    Missions()->EndMission(mission);
    world->RerunMissionSpawns();
    EXPECT_EQ(upstairs.mRuns, 1) << "an ended mission spawns nothing";
    Missions()->ClearMissions();
}

// A zombie that a vehicle launch killed earns the local player its points (the attribute bonus may raise
// them), and none without a scene to award them in.
TEST(StoryPrestige, AVehicleLaunchKillEarnsTheLocalPlayerItsPoints) {
    const bool ownGameData = cGameData::Instance() == nullptr;
    if (ownGameData) cGameData::Create();
    cPlayerDataTracker* tracker = cGameData::Instance()->GetTracker();
    ASSERT_NE(tracker, nullptr);
    const int32_t saved = tracker->mPrestigePoints;
    {
        gametest::cGameWorld world;
        cZombieManager& zombies = *world.Scene().GetZombieManager();
        ASSERT_TRUE(testsupport::PrepareZombiePools(zombies, 0));
        cZombieInfo* zombie = testsupport::MakePoolZombie(zombies, &world.Scene(), COORD3(3.0f, 0.0f, 2.0f), 0, true);
        ASSERT_NE(zombie, nullptr);
        const int32_t before = tracker->mPrestigePoints;
        GetZombieHitServices().AwardPoints(*zombie, 50);
        EXPECT_GE(tracker->mPrestigePoints, before + 50);
    }
    tracker->mPrestigePoints = saved;
    if (ownGameData) cGameData::Destroy();
}

}  // namespace
