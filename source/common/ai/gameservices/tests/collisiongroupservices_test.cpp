// The game's collision groups, in a started game scene: a thrower's proxy (or a throwing zombie's
// body) with its thrown prop, an actor's proxy with the zombie that grabs it, and a seated zombie
// with its slot machine share one group of the physics library, which keeps them apart.
#include <gtest/gtest.h>

#include <memory>

#include "library/physicslib/common/collisiongroupmanager.h"
#include "library/physicslib/common/physicsproxyobject.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/propinstanceids.h"
#include "source/common/ai/environmentmanager/slotmachine.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

bool ShareGroup(const cPhysicsObject& a, const cPhysicsObject& b) { return (a.mGroupBits & b.mGroupBits) != 0; }

class CollisionGroupServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        mOwnFactory = cGameObjectFactory::Instance() == nullptr;
        if (mOwnFactory) cGameObjectFactory::CreateInstance();
        mOldGroups = gCollisionGroupManager;
        gCollisionGroupManager = &mGroups;
        mWorld = std::make_unique<gametest::cGameWorld>();
        mCrate = testsupport::MakeItem<cPortableItem>("Crate");
        mActor = std::make_unique<cGameActor>(&Scene());
        mActor->mProxy = &mProxy;
        mZombie = std::make_unique<testsupport::cLoneZombie>(&Scene());
    }
    void TearDown() override {
        mActor->mProxy = nullptr;
        if (mProp != nullptr) {
            mProp->mPhysicsObject = nullptr;
            Environment()->DestroyPropByPointer(mProp);
        }
        mZombie.reset();
        mActor.reset();
        mWorld.reset();
        gCollisionGroupManager = mOldGroups;
        if (mOwnFactory) cGameObjectFactory::DestroyInstance();
    }
    cScene& Scene() { return mWorld->Scene(); }
    cEnvironmentManager* Environment() { return Scene().GetAIManager()->GetEnvironmentManager(); }
    cHandlerServices& Services() { return Scene().GetAIManager()->GetHandlerServices(); }
    cDynamicProp* MakeProp() {
        tDynamicPropParams params;
        params.mItem = mCrate.get();
        params.mInstanceId = MakePropInstanceId(1, 1);
        mProp = Environment()->CreateDynamicProp(params);
        if (mProp != nullptr) mProp->mPhysicsObject = &mPropBody;
        return mProp;
    }

    bool mOwnFactory = false;
    cCollisionGroupManager* mOldGroups = nullptr;
    cCollisionGroupManager mGroups;
    std::unique_ptr<gametest::cGameWorld> mWorld;
    std::unique_ptr<cPortableItem> mCrate;
    cActorProxyObject mProxy{8, 0x131F9DB, 0};
    cPhysicsObject mPropBody{1, 0, 0};
    cPhysicsObject mZombieBody{1, 0, 0};
    std::unique_ptr<cGameActor> mActor;
    std::unique_ptr<testsupport::cLoneZombie> mZombie;
    cDynamicProp* mProp = nullptr;
};

// Who a thrown prop is kept apart from: the throwing actor's proxy, else the throwing zombie's body;
// without a body on either side nothing is grouped.
TEST_F(CollisionGroupServicesTest, AThrownPropIsKeptApartFromItsThrower) {
    ASSERT_NE(MakeProp(), nullptr);
    struct tCase {
        const char* mName;
        bool mActorThrows;
        bool mZombieHasBody;
        const cPhysicsObject* mExpectGrouped;  // null: the prop's body joins no group
    };
    const tCase cases[] = {
        {"an actor throws", true, true, &mProxy},
        {"a zombie throws", false, true, &mZombieBody},
        {"a zombie without a body throws", false, false, nullptr},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        mGroups.Release(&mPropBody);
        mGroups.Release(&mProxy);
        mGroups.Release(&mZombieBody);
        mZombie->mPhysicsObject = c.mZombieHasBody ? &mZombieBody : nullptr;
        Services().GroupThrowerWithProp(c.mActorThrows ? mActor.get() : nullptr,
                                        c.mActorThrows ? nullptr : mZombie.get(), mProp, 0.4f);
        if (c.mExpectGrouped != nullptr) {
            EXPECT_TRUE(ShareGroup(mPropBody, *c.mExpectGrouped));
        } else {
            EXPECT_EQ(mPropBody.mGroupBits, 0u);
        }
        if (c.mActorThrows) {
            EXPECT_FALSE(ShareGroup(mPropBody, mZombieBody)) << "the zombie threw nothing";
        }
    }
    mZombie->mPhysicsObject = nullptr;
}

// A grabbed actor's proxy and the grabbing zombie's body share a group, which runs out with its time;
// a seated zombie shares one with its slot machine until it leaves.
TEST_F(CollisionGroupServicesTest, AGrabbedActorAndASeatedZombieShareAGroupForAsLongAsAsked) {
    mZombie->mPhysicsObject = &mZombieBody;
    Services().GroupActorWithZombie(mActor.get(), mZombie.get(), 0.5f);
    EXPECT_TRUE(ShareGroup(mProxy, mZombieBody));
    mGroups.UpdateTimers(1.0f);
    EXPECT_FALSE(ShareGroup(mProxy, mZombieBody)) << "the group's time ran out";

    ASSERT_NE(MakeProp(), nullptr);
    cSlotMachineServices& machines = GetSlotMachineServices();
    EXPECT_TRUE(machines.JoinCollisionGroup(*mZombie, *mProp));
    EXPECT_TRUE(ShareGroup(mZombieBody, mPropBody));
    mGroups.UpdateTimers(100.0f);
    EXPECT_TRUE(ShareGroup(mZombieBody, mPropBody)) << "a seat has no end";
    machines.ReleaseCollisionGroup(*mZombie, *mProp);
    EXPECT_FALSE(ShareGroup(mZombieBody, mPropBody));

    mZombie->mPhysicsObject = nullptr;
    EXPECT_FALSE(machines.JoinCollisionGroup(*mZombie, *mProp)) << "no body yet: the grouping waits";
}

}  // namespace
