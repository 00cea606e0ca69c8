// What the props, the survivors, the NPC manager and the fall logic ask of the story and the world,
// answered in a started game scene by the mission manager, the level and the game's own services.
#include <gtest/gtest.h>

#include <memory>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/commonai/assignments/aifalllogic.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/gameservices/tests/handlertestprops.h"
#include "source/common/ai/gameservices/tests/startedscene.h"
#include "source/common/ai/missionmanager/missionactions.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/npcmanager/npcmanager.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/assetfactoryobjects/item/survivorbehaviours/survivorworld.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/layoutobjects.h"
#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

class StoryWorldAnswers : public gametest::cStartedSceneTest {
protected:
    void SetUp() override {
        StartScene();
        mProps = std::make_unique<handlertest::cPropKeeper>(Scene());
    }
    // The keeper's props go before the scene's objects do.
    void TearDown() override {
        mProps.reset();
        StopScene();
    }
    cMissionManager& Missions() { return *AI()->GetMissionManager(); }

    std::unique_ptr<handlertest::cPropKeeper> mProps;
    std::unique_ptr<cPortableItem> mCrate = testsupport::MakeItem<cPortableItem>("Crate");
};

// A bill paid out of a prop leaves it at the prop and settles as a dispensed item does.
TEST_F(StoryWorldAnswers, MoneyPaidOutOfAPropLeavesItAtThePropAndSettles) {
    cDynamicProp* safe = mProps->Make(mCrate.get(), COORD3(4.0f, 1.0f, -2.0f), 60);
    cDynamicProp* bill = mProps->Make(mCrate.get(), COORD3(0.0f, 0.0f, 0.0f), 61);
    ASSERT_NE(safe, nullptr);
    ASSERT_NE(bill, nullptr);
    bill->mSettleTime = 0.0f;
    GetDynamicPropServices().SpawnMoneyFromProp(*safe, *bill);
    EXPECT_FLOAT_EQ(bill->mTransform->mPosition.x, 4.0f);
    EXPECT_FLOAT_EQ(bill->mTransform->mPosition.z, -2.0f);
    EXPECT_GT(bill->mSettleTime, Scene().GetElapsedSeconds());
}

// A survivor's precious item is the prop of the name its definition gives; no name, no precious item.
TEST_F(StoryWorldAnswers, APreciousItemIsAPropOfTheItemTheSurvivorNames) {
    cNPCActor* survivor = Scene().GetNPC(0);
    ASSERT_NE(survivor, nullptr);
    cNPCItem* own = survivor->GetSpawnCharacter();
    auto definition = testsupport::MakeItem<cSurvivorItem>("srv_keeper");
    survivor->SetSpawnCharacter(definition.get());
    auto teddyItem = testsupport::MakeItem<cPortableItem>("TeddyBear");
    cDynamicProp* teddy = mProps->Make(teddyItem.get(), COORD3(1.0f, 0.0f, 0.0f), 63, 10.0f, "TeddyBear");
    cDynamicProp* crate = mProps->Make(mCrate.get(), COORD3(2.0f, 0.0f, 0.0f), 64, 10.0f, "Crate");
    ASSERT_NE(teddy, nullptr);
    ASSERT_NE(crate, nullptr);
    cSurvivorWorld& world = cSurvivorWorld::Get();
    EXPECT_FALSE(world.IsPreciousItemOf(teddy, survivor)) << "the survivor names none";
    definition->mPreciousItem = cStringName("TeddyBear");
    EXPECT_TRUE(world.IsPreciousItemOf(teddy, survivor));
    EXPECT_FALSE(world.IsPreciousItemOf(crate, survivor));
    EXPECT_FALSE(world.IsPreciousItemOf(nullptr, survivor));
    EXPECT_FALSE(world.IsPreciousItemOf(teddy, nullptr));
    survivor->SetSpawnCharacter(own);
}

// The NPC manager's occlusion rule reads the slot of the story mission that runs now.
TEST_F(StoryWorldAnswers, TheCurrentMissionIdIsTheSlotOfTheCurrentStoryMission) {
    cNPCManagerWorld world;
    EXPECT_EQ(world.GetCurrentMissionId(&Scene()), -1) << "no mission";
    EXPECT_EQ(world.GetCurrentMissionId(nullptr), -1);
    cMissionDefinition first, second;
    Missions().mMissionObjectsBusy = 0;
    cMission* one = Missions().AddMission(&first);
    cMission* two = Missions().AddMission(&second);
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    Missions().SetCurrentStoryMission(two);
    EXPECT_EQ(world.GetCurrentMissionId(&Scene()), 1);
    Missions().SetCurrentStoryMission(one);
    EXPECT_EQ(world.GetCurrentMissionId(&Scene()), 0);
    Missions().SetCurrentStoryMission(nullptr);
    EXPECT_EQ(world.GetCurrentMissionId(&Scene()), -1);
    Missions().ClearMissions();
}

// A player that came down on the safety floor goes back to the level's "Start" marker, facing its way;
// without the marker it stays where it landed.
TEST_F(StoryWorldAnswers, APlayerBackFromTheSafetyFloorStandsAtTheStartMarker) {
    struct cFall : cAIFallLogic {
        using cAIFallLogic::cAIFallLogic;
        using cAIFallLogic::PlaceAtStart;
    } fall(&Scene(), 22);
    cGameActor* player = mWorld->ActivePlayer(Scene().GetLocalUserPlayer());
    ASSERT_NE(player, nullptr);
    player->SetPosition(COORD3(300.0f, -99.0f, 5.0f));
    fall.PlaceAtStart(*player);
    EXPECT_FLOAT_EQ(player->GetPosition().x, 300.0f) << "no marker";
    auto* start = static_cast<cSpawnPoint*>(Scene().GetLayoutObjectManager()->Create("Start", "cSpawnPoint"));
    ASSERT_NE(start, nullptr);
    start->mLocation[0] = COORD3(3.0f, 1.0f, 4.0f);
    start->mRotation[0] = 90.0f;
    fall.PlaceAtStart(*player);
    EXPECT_NEAR((player->GetPosition() - COORD3(3.0f, 1.0f, 4.0f)).Length(), 0.0f, 1e-5f);
    EXPECT_NEAR(player->GetHeading(), 90.0f * 0.017453292f, 1e-5f);
}

}  // namespace
