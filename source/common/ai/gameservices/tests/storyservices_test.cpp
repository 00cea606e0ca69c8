// What the zombie creation, the safe house and the zombie hits ask of the story, answered by the game's
// services over the mission manager and the progress record of a started game scene: whether queen bees
// may be created, the missions' module and the prestige of a vehicle-launch kill.
#include <gtest/gtest.h>

#include <memory>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/safehousemanager/safehousemanager.h"
#include "source/common/ai/tests/zombiepools.h"
#include "source/common/ai/zombiedamage.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

class StoryServicesTest : public ::testing::Test {
protected:
    void SetUp() override { mWorld = std::make_unique<gametest::cGameWorld>(); }
    cAIManager* AI() { return mWorld->Scene().GetAIManager(); }
    cMissionManager* Missions() { return AI()->GetMissionManager(); }

    std::unique_ptr<gametest::cGameWorld> mWorld;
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

// The safe house reads the module the missions were loaded for.
TEST_F(StoryServicesTest, TheSafeHouseReadsTheMissionsModule) {
    ASSERT_NE(Missions(), nullptr);
    cSafeHouseManager* safeHouse = AI()->GetSafeHouseManager();
    ASSERT_NE(safeHouse, nullptr);
    cSafeHouseWorld* world = safeHouse->GetWorld();
    ASSERT_NE(world, nullptr);
    for (int32_t module : {1, 2, 0}) {
        Missions()->SetCurrentModule(module);
        EXPECT_EQ(world->GetStoryModule(), module);
    }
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
