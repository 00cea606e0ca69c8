// What the game answers from the game scene's updating zombies: the zombie lure's list, the bulk actor
// world's built test and the AI manager's zombie density test for spawned props.
#include <gtest/gtest.h>

#include <cstdint>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/environmentmanager/zombielure.h"
#include "source/common/ai/gameservices/bulkactorworld.h"
#include "source/common/ai/gameservices/zombielureservices.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/zombieitems.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

class UpdatingZombieServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        cZombieManager& zombies = Zombies();
        for (int32_t set = 0; set < cZombieManager::NUM_BODY_TYPES; ++set) zombies.SetBodyTypeLoaded(set, true);
        tZombiePoolConfig config;
        config.mTotal = 100;
        config.mPoolCount = cZombieManager::NUM_POOLS;
        config.mFraction[cZombieManager::SHARED_POOL] = 1.0f;
        ASSERT_TRUE(zombies.AllocateZombies(config));
    }
    cZombieManager& Zombies() { return *mWorld.Scene().GetZombieManager(); }
    cZombieInfo* Add(float x, float z) {
        tZombieCreateRequest request;
        request.mPosition = COORD3(x, 0.0f, z);
        return Zombies().CreateZombie(request);
    }
    // The camera at the origin looking along +z: near zombies and those in view update.
    void Select() {
        cZombieManager::tSelectionInputs inputs;
        inputs.mFieldOfView = 90.0f;
        inputs.mAspect = 1.0f;
        Zombies().BuildZombieUpdateList(inputs);
    }
    gametest::cGameWorld mWorld;
};

TEST_F(UpdatingZombieServicesTest, TheLureAndTheBulkWorldSeeTheUpdatingList) {
    cGameZombieLureServices lure;
    cGameBulkActorWorld bulk;
    EXPECT_EQ(lure.GetNumUpdatingZombies(), 0);
    cZombieInfo* near = Add(1.0f, 2.0f);
    cZombieInfo* ahead = Add(0.0f, 40.0f);
    cZombieInfo* behind = Add(0.0f, -40.0f);
    Select();
    ASSERT_EQ(lure.GetNumUpdatingZombies(), 2);
    EXPECT_EQ(lure.GetUpdatingZombie(0), near);
    EXPECT_EQ(lure.GetUpdatingZombie(1), ahead);
    EXPECT_EQ(lure.GetUpdatingZombie(2), nullptr);
    EXPECT_EQ(lure.GetUpdatingZombie(-1), nullptr);
    EXPECT_TRUE(bulk.IsBuilt(near));
    EXPECT_TRUE(bulk.IsBuilt(ahead));
    EXPECT_FALSE(bulk.IsBuilt(behind)) << "out of view";
    EXPECT_FALSE(bulk.IsBuilt(nullptr));
    // Turned away, the one ahead stops updating.
    ahead->StorePosition(COORD3(0.0f, 0.0f, -60.0f));
    Select();
    EXPECT_EQ(lure.GetNumUpdatingZombies(), 1);
    EXPECT_FALSE(bulk.IsBuilt(ahead));
}

// An ordinary lure offers itself as a prop target to the updating zombies strictly inside its reach.
TEST_F(UpdatingZombieServicesTest, AnOrdinaryLureBecomesATargetOfTheUpdatingZombiesInReach) {
    const bool ownFactory = cGameObjectFactory::Instance() == nullptr;
    if (ownFactory) cGameObjectFactory::CreateInstance();
    ClearSharedLureFlag();
    auto item = testsupport::MakeItem<cZombieLureItem>("BoomBox");
    item->mRadiusOfInfluence = 5.0f;
    cZombieInfo* near = Add(1.0f, 2.0f);
    cZombieInfo* far = Add(0.0f, 20.0f);
    Select();
    ASSERT_EQ(GetZombieLureServices().GetNumUpdatingZombies(), 2);
    cDynamicProp* prop = mWorld.MakeProp("BoomBox", item.get());
    ASSERT_NE(prop, nullptr);
    cZombieLure* lure = prop->GetExtension() != nullptr ? prop->GetExtension()->AsZombieLure() : nullptr;
    ASSERT_NE(lure, nullptr);
    auto targets = [prop](const cZombieInfo* zombie) {
        int32_t found = 0;
        const tZombieUpdateInfo* info = zombie->GetUpdateInfo();
        for (int32_t t = 0; info != nullptr && t < info->mNumTargets; ++t)
            if (info->mTargets[t].mKind == tZombieTarget::KIND_PROP && info->mTargets[t].mObject == prop) ++found;
        return found;
    };
    mWorld.Scene().SetElapsedSeconds(1.0f);
    lure->Update(0.1f);
    EXPECT_EQ(targets(near), 1);
    EXPECT_EQ(targets(far), 0) << "out of reach";
    // Two seconds on it is offered again, and the zombie keeps one entry for it.
    mWorld.Scene().SetElapsedSeconds(3.5f);
    ClearSharedLureFlag();
    lure->Update(0.1f);
    EXPECT_EQ(targets(near), 1);
    ClearSharedLureFlag();
    // The props go before the factory that built their lure.
    mWorld.Scene().GetAIManager()->GetEnvironmentManager()->DestroyAllObjects();
    if (ownFactory) cGameObjectFactory::DestroyInstance();
}

// The density test counts each updating zombie once: near the first prop, or else near the second.
TEST_F(UpdatingZombieServicesTest, TheDensityTestCountsUpdatingZombiesNearEitherProp) {
    for (int32_t n = 0; n < 8; ++n) Add(0.5f * static_cast<float>(n), 5.0f);
    Add(0.0f, -50.0f);  // near the first prop but out of view: not updating
    Select();
    ASSERT_EQ(Zombies().GetUpdatingCount(), 8);
    struct tCase {
        COORD3 mFirst;
        float mFirstRadius;
        COORD3 mSecond;
        float mSecondRadius;
        int32_t mCount;
    };
    for (const tCase& each : {tCase{{0.0f, 0.0f, 5.0f}, 1.1f, {100.0f, 0.0f, 0.0f}, 1.0f, 3},
                              tCase{{0.0f, 0.0f, 5.0f}, 1.1f, {3.5f, 0.0f, 5.0f}, 0.6f, 5},
                              tCase{{0.0f, 0.0f, 5.0f}, 10.0f, {0.0f, 0.0f, 5.0f}, 10.0f, 8},
                              tCase{{0.0f, 0.0f, -50.0f}, 1.0f, {0.0f, 0.0f, -50.0f}, 1.0f, 0}}) {
        EXPECT_EQ(cAIManager::CountUpdatingZombiesNear(Zombies(), each.mFirst, each.mFirstRadius, each.mSecond,
                                                        each.mSecondRadius),
                  each.mCount);
    }
    // Without both props there is nothing to test.
    EXPECT_FALSE(mWorld.Scene().GetAIManager()->CanSpawnPropForZombies(nullptr, nullptr));
}

}  // namespace
