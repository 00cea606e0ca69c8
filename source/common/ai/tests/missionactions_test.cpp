// The zombie spawns of a mission's start trigger, which the level start makes.
#include "source/common/ai/missionmanager/missionactions.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/missionmanager/missionzombieactions.h"
#include "source/common/ai/tests/zombiepools.h"
#include "source/common/assets/layoutobjects.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

// A mission as its file builds it: the definition, its start trigger and, beside the trigger, another
// child that is not started.
struct tSpawnMission {
    cMissionDefinition mDefinition;
    cMissionOnEnter mStart;
    cMissionDefinition mNotATrigger;
    cMissionSpawnZombie mSpawns[2];
    cMissionSpawnZombie mNotStarted;
    tSpawnMission() {
        mDefinition.AddChild(&mStart);
        mDefinition.AddChild(&mNotATrigger);
        for (cMissionSpawnZombie& spawn : mSpawns) mStart.AddChild(&spawn);
        mNotATrigger.AddChild(&mNotStarted);
    }
};

bool gProbeOverlaps = false;
bool ProbeAnswer(const COORD3&) { return gProbeOverlaps; }

TEST(MissionSpawnZombie, AZombieTypeNameBecomesItsBodyTypeAndAnUnknownOneTypeZero) {
    const struct {
        const char* mName;
        int32_t mType;
    } cases[] = {{"zombie_skinny", 2}, {"mercenary", 23}, {"pro_zombie_cop", 31}, {"no_such_zombie", 0}, {"", 0}};
    for (const auto& c : cases) {
        cMissionSpawnZombie spawn;
        spawn.mZombieTypeName.Set(c.mName);
        EXPECT_TRUE(spawn.Finalise());
        EXPECT_EQ(spawn.mZombieType, c.mType) << c.mName;
    }
}

// The start triggers' spawns of the kept missions make their zombies, each of its type, from the first
// pool, and the count is what the log says; spawns outside a start trigger wait for their trigger, and
// a taken point makes none.
TEST(MissionSpawnZombie, TheLevelStartMakesTheStartTriggersZombiesWhereThePointIsFree) {
    gametest::cGameWorld world;
    cZombieManager& zombies = *world.Scene().GetZombieManager();
    ASSERT_TRUE(testsupport::PrepareZombiePools(zombies));
    cMissionManager* missions = world.Scene().GetAIManager()->GetMissionManager();
    ASSERT_NE(missions, nullptr);
    tSpawnMission mission;
    mission.mSpawns[0].mZombieType = 2;
    mission.mSpawns[0].mNumberOfZombies = 2;
    mission.mSpawns[1].mZombieType = 0;
    mission.mNotStarted.mZombieType = 5;
    missions->AddMission(&mission.mDefinition);
    SetZombieSpawnProbe(&ProbeAnswer);
    gProbeOverlaps = false;
    EXPECT_EQ(missions->RunStartZombieSpawns(&world.Scene()), 3);
    int32_t skinny = 0, fat = 0, others = 0;
    for (int32_t i = 0; i < zombies.GetZombieCapacity(); ++i) {
        const cZombieInfo* zombie = zombies.GetZombieInfo(i);
        if (zombie == nullptr || !zombie->IsInUse()) continue;
        EXPECT_EQ(zombies.GetPoolOfZombie(i), 0) << i;
        (zombie->mBodyType == 2 ? skinny : zombie->mBodyType == 0 ? fat : others) += 1;
    }
    EXPECT_EQ(skinny, 2);
    EXPECT_EQ(fat, 1);
    EXPECT_EQ(others, 0) << "a spawn outside the start trigger waits for its own";
    EXPECT_EQ(zombies.GetNumAliveZombies(), 3);
    gProbeOverlaps = true;
    EXPECT_EQ(missions->RunStartZombieSpawns(&world.Scene()), 0) << "the points are taken";
    SetZombieSpawnProbe(nullptr);
    missions->ClearMissions();
    zombies.UnloadLevel();
}

}  // namespace
