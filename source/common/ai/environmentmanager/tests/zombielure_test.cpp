// Zombie lures: an ordinary lure acts every two seconds, one lure a frame, on owned zombies strictly
// inside its horizontal radius; the safe houses get a goal and a wander state; a corpse attractor
// takes ten claims and releases its zombies while its prop is not set up.
#include "source/common/ai/environmentmanager/zombielure.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/assets/assetfactoryobjects/item/zombieitems.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using testsupport::MakeItem;

// A stand-in zombie: a record in play whose answers the services give.
struct tFakeZombie : testsupport::cLoneZombie {
    COORD3 mPosition;
    int32_t mBodyType = 1;
    bool mOwnedHere = true;
    bool mActive = true;
    bool mBusy = false;
    bool mDone = false;
    bool mAttracted = false;
    // -1 stands for a state the lure never set, which the tests read as a zombie left alone.
    int32_t mDesiredState = -1;
    int32_t mLured = 0;
    COORD3 mGoal{-1.0f, -1.0f, -1.0f};
};

// Answers the lure from the fake zombies' own fields and writes its orders back into them, so a
// test sets some fields, updates a lure and reads the others.
class cFakeZombies : public cZombieLureServices {
public:
    // The cast is unchecked, so only a tFakeZombie may reach the lure in these tests. Dropping
    // const lets the reading and the writing calls share this one way in.
    static tFakeZombie& Of(const cZombieInfo& zombie) {
        return static_cast<tFakeZombie&>(const_cast<cZombieInfo&>(zombie));
    }
    int32_t GetNumUpdatingZombies() override { return static_cast<int32_t>(mZombies.size()); }
    cZombieInfo* GetUpdatingZombie(int32_t i) override { return mZombies[i]; }
    int32_t GetBodyType(const cZombieInfo& z) override { return Of(z).mBodyType; }
    bool IsOwnedHere(const cZombieInfo& z) override { return Of(z).mOwnedHere; }
    COORD3 GetPosition(const cZombieInfo& z) override { return Of(z).mPosition; }
    bool HasAIRecord(const cZombieInfo&) override { return true; }
    bool IsBusy(const cZombieInfo& z) override { return Of(z).mBusy; }
    void SetGoal(cZombieInfo& z, const COORD3& goal) override { Of(z).mGoal = goal; }
    void SetDesiredState(cZombieInfo& z, int32_t state) override { Of(z).mDesiredState = state; }
    bool GoForLure(cZombieInfo& z, cDynamicProp&) override {
        ++Of(z).mLured;
        return true;
    }
    bool IsActive(const cZombieInfo& z) override { return Of(z).mActive; }
    void SetAttractionBit(cZombieInfo& z, bool on) override { Of(z).mAttracted = on; }
    bool IsDoneWithProp(const cZombieInfo& z) override { return Of(z).mDone; }
    int32_t GetLevel() override { return mLevel; }
    std::vector<tFakeZombie*> mZombies;
    // Must differ from SAFEHOUSE_LEVEL, or the ordinary lures would set goals instead of calling
    // GoForLure.
    int32_t mLevel = 3;
};

class ZombieLureTest : public ::testing::Test {
protected:
    void SetUp() override {
        cGameObjectFactory::CreateInstance();
        // The services and the lure flag are shared by all lures and outlive a test, so both are
        // set here and put back in TearDown.
        SetZombieLureServices(&mServices);
        ClearSharedLureFlag();
        mManager = std::make_unique<cEnvironmentManager>(&mWorld.Scene());
        mItem = MakeItem<cZombieLureItem>("BoomBox");
        mItem->mRadiusOfInfluence = 5.0f;
        mCorpseItem = MakeItem<cZombieLureItem>("Corpse");
        mCorpseItem->mIsCorpseAttractor = true;
    }
    void TearDown() override {
        // The manager goes while the factory and the services it worked with still exist; the
        // services pointer must then be cleared because mServices dies with the fixture.
        mManager.reset();
        cGameObjectFactory::DestroyInstance();
        SetZombieLureServices(nullptr);
        ClearSharedLureFlag();
    }
    // The lure is not built directly: the manager creates a prop from the item, and the lure is
    // the extension that prop came with. The result is null if it has none.
    cZombieLure* MakeLure(const cZombieLureItem* item) {
        tDynamicPropParams params;
        params.mItem = item;
        cDynamicProp* prop = mManager->CreateDynamicProp(params);
        return prop->GetExtension() != nullptr ? prop->GetExtension()->AsZombieLure() : nullptr;
    }
    // Stands for the start of a frame: now is the absolute scene time, not a step, and clearing
    // the flag gives one lure its turn again.
    void Frame(float now) {
        mWorld.Scene().SetElapsedSeconds(now);
        ClearSharedLureFlag();
    }

    gametest::cGameWorld mWorld;
    cFakeZombies mServices;
    std::unique_ptr<cEnvironmentManager> mManager;
    std::unique_ptr<cZombieLureItem> mItem, mCorpseItem;
};

TEST_F(ZombieLureTest, AnOrdinaryLureDrawsOwnedZombiesStrictlyInsideItsRadiusEveryTwoSeconds) {
    tFakeZombie inside, edge, high, skipped, remote;
    inside.mPosition = COORD3(3.0f, 0.0f, 0.0f);
    edge.mPosition = COORD3(0.0f, 0.0f, 5.0f);   // exactly the radius
    high.mPosition = COORD3(0.0f, 40.0f, 4.0f);  // height does not count
    // These two keep the default position, which the next test shows to be within reach, so only
    // the body type and the ownership can rule them out.
    skipped.mBodyType = 24;
    remote.mOwnedHere = false;
    mServices.mZombies = {&inside, &edge, &high, &skipped, &remote};
    cZombieLure* lure = MakeLure(mItem.get());
    ASSERT_NE(lure, nullptr);
    EXPECT_STREQ(lure->GetTypeName(), "ZombieLure");
    EXPECT_NE(lure->GetOwner()->mTransform->mFlag & cZombieLure::FLAG_LURE, 0u);

    // The first update acts at once. The wait then runs on the scene clock, not on the 0.1 passed
    // to Update: 2.5 is 1.5 seconds later and too soon, 3.1 is 2.1 seconds later and due.
    Frame(1.0f);
    lure->Update(0.1f);
    EXPECT_EQ(inside.mLured, 1);
    EXPECT_EQ(edge.mLured, 0);
    EXPECT_EQ(high.mLured, 1);
    EXPECT_EQ(skipped.mLured, 0);
    EXPECT_EQ(remote.mLured, 0);
    Frame(2.5f);
    lure->Update(0.1f);
    EXPECT_EQ(inside.mLured, 1);  // within two seconds
    Frame(3.1f);
    lure->Update(0.1f);
    EXPECT_EQ(inside.mLured, 2);
}

TEST_F(ZombieLureTest, OnlyOneLureActsInAFrame) {
    tFakeZombie zombie;
    mServices.mZombies = {&zombie};
    cZombieLure* first = MakeLure(mItem.get());
    cZombieLure* second = MakeLure(mItem.get());
    Frame(1.0f);
    first->Update(0.1f);
    second->Update(0.1f);
    EXPECT_EQ(zombie.mLured, 1);
    Frame(1.1f);
    // Being refused its turn did not start the second lure's two-second wait, so it acts 0.1
    // seconds later.
    second->Update(0.1f);
    EXPECT_EQ(zombie.mLured, 2);
}

TEST_F(ZombieLureTest, InTheSafeHousesTheLurePointBecomesTheGoal) {
    tFakeZombie idle, busy;
    mServices.mZombies = {&idle, &busy};
    busy.mBusy = true;
    mServices.mLevel = cZombieLure::SAFEHOUSE_LEVEL;
    cZombieLure* lure = MakeLure(mItem.get());
    Frame(1.0f);
    lure->Update(0.1f);
    EXPECT_EQ(idle.mLured, 0);
    EXPECT_EQ(idle.mDesiredState, ZOMBIESTATE_WANDER);
    EXPECT_EQ(busy.mDesiredState, -1);
    // Facing +z by default: the point lies the radius ahead.
    EXPECT_FLOAT_EQ(idle.mGoal.z, 5.0f);
    EXPECT_FLOAT_EQ(busy.mGoal.z, 5.0f);
}

TEST_F(ZombieLureTest, ACorpseAttractorTakesTenClaimsAndReleasesThemWhileNotSetUp) {
    cZombieLure* lure = MakeLure(mCorpseItem.get());
    ASSERT_NE(lure, nullptr);
    EXPECT_EQ(lure->GetOwner()->mTransform->mFlag & cZombieLure::FLAG_LURE, 0u);
    lure->Update(0.1f);  // the one-time set-up
    tFakeZombie zombies[11];
    for (int32_t i = 0; i < 10; ++i) EXPECT_TRUE(lure->Claim(&zombies[i]));
    EXPECT_FALSE(lure->Claim(&zombies[10]));

    // Set by hand so that the release can be seen. The claim itself survives and goes back to
    // CLAIM_NEW, so the zombie is drawn again once the prop is ready.
    zombies[0].mAttracted = true;
    lure->Update(0.1f);  // the prop is not ready
    EXPECT_FALSE(zombies[0].mAttracted);
    EXPECT_EQ(lure->GetClaimState(0), cZombieLure::CLAIM_NEW);

    lure->GetOwner()->mTransform->mFlag2 |= tPropFlags::FLAG2_READY;
    // One update handles both: claim 0 moves on to feasting, and claim 1 ends, which leaves room
    // for the eleventh zombie refused above.
    zombies[1].mDone = true;
    lure->Update(0.1f);
    EXPECT_TRUE(zombies[0].mAttracted);
    EXPECT_EQ(zombies[0].mDesiredState, ZOMBIESTATE_FEASTING);
    EXPECT_EQ(lure->GetClaimState(0), cZombieLure::CLAIM_FEASTING);
    EXPECT_EQ(lure->GetClaimingZombie(1), nullptr);
    EXPECT_TRUE(lure->Claim(&zombies[10]));
}

TEST_F(ZombieLureTest, AClaimEndsWhenItsZombieIsFreedOrItsRecordReused) {
    cZombieLure* lure = MakeLure(mCorpseItem.get());
    ASSERT_NE(lure, nullptr);
    lure->Update(0.1f);
    lure->GetOwner()->mTransform->mFlag2 |= tPropFlags::FLAG2_READY;
    tFakeZombie zombies[11];
    for (int32_t i = 0; i < 10; ++i) ASSERT_TRUE(lure->Claim(&zombies[i]));
    // The record keeps its address when it is reused, so comparing pointers would take the new
    // zombie for the old one.
    zombies[2].MarkFree();
    zombies[2].TakeInUse(0, 0);
    EXPECT_EQ(lure->GetClaimingZombie(2), nullptr);
    // The lookup above already refuses the stale claim. After this update its place is free, and
    // the next claim lands there because the other nine are taken.
    lure->Update(0.1f);
    EXPECT_EQ(zombies[2].mDesiredState, -1) << "the new zombie of the record was never the lure's";
    EXPECT_EQ(lure->GetClaimState(2), cZombieLure::CLAIM_FREE);
    EXPECT_TRUE(lure->Claim(&zombies[10]));
    EXPECT_EQ(lure->GetClaimingZombie(2), &zombies[10]);
}

}  // namespace
