// A zombie ragdolled to rest on the physics kit with the sample whole-body ragdoll file: begun from
// the zombie, active, copied back each frame until it settles on a floor.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "library/physicslib/common/physicslib.h"
#include "library/physicslib/common/ragdollphysicsobject.h"
#include "platform/physics/physics.h"
#include "source/common/ai/physics/physicsobjectfactory.h"
#include "source/common/ai/physics/ragdollfactory.h"
#include "source/common/ai/physics/worldcollisionfilter.h"
#include "source/common/ai/physics/zombieragdoll.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/ai/zombieinfo.h"
#include "tools/ragdollwrite/ragdollwrite.h"

namespace {

class ZombieRagdollOnTheKit : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CreateLibPhysics(PhysicsHeapSize(false)));
        ASSERT_TRUE(gLibPhysics->Setup(false));
        mObjects = std::make_unique<cPhysicsObjectFactory>();
        SetPhysicsObjectFactory(mObjects.get());
        const std::vector<uint8_t> bytes = physics::WriteRagdollFile(ragdollwrite::MakeZombieRagdoll(0));
        mContainer.reset(physics::ReadRagdollFile(bytes.data(), bytes.size(), nullptr, 0));
        ASSERT_NE(mContainer, nullptr);
        mInfo = std::make_unique<tRagdollInfo>();
        mInfo->mInstance = physics::cRagdollInstance::Clone(mContainer->mRagdolls[0]);
        mInfo->mSkeleton = mContainer->mRagdolls[0].skeleton;
        mInfo->mMapperToRagdoll = mContainer->mMappers[0].get();
        mInfo->mMapperToAnim = mContainer->mMappers[1].get();
        mRagdoll = mObjects->CreateRagdollObject(*mInfo);
        ASSERT_NE(mRagdoll, nullptr);
        mSlot = std::make_unique<cZombieRagdoll>(nullptr, 0, mInfo.get(), mRagdoll);
        mFloorShape = physics::CreateBoxShape({20.0f, 2.0f, 20.0f});
        mFloor = std::make_unique<cPhysicsObject>(cWorldCollisionFilter::TYPE_STATIC, 0xFFFFFFFFu, 0);
        mFloor->mEntity = gLibPhysics->CreateRigidBody(mFloorShape, COORD3(0.0f, -2.0f, 0.0f), QUAT(), MOTION_FIXED,
                                                       0.0f, mFloor.get(), true, false);
        mZombie.mUpdateInfo = &mUpdate;
        mZombie.mAnimInfo = &mAnim;
    }
    void TearDown() override {
        mZombie.mUpdateInfo = nullptr;
        mZombie.mAnimInfo = nullptr;
        mSlot.reset();
        if (mRagdoll) mObjects->ReleaseObject(mRagdoll, 0);
        if (mFloor) gLibPhysics->ReleaseEntity(mFloor.get(), true);
        mInfo.reset();
        mContainer.reset();
        mObjects.reset();
        SetPhysicsObjectFactory(nullptr);
        physics::DestroyShape(mFloorShape);
        DestroyLibPhysics();
        ClearRagdollBoneTable();
    }

    std::unique_ptr<cPhysicsObjectFactory> mObjects;
    std::unique_ptr<physics::cRagdollContainer> mContainer;
    std::unique_ptr<tRagdollInfo> mInfo;
    cRagdollPhysicsObject* mRagdoll = nullptr;
    std::unique_ptr<cZombieRagdoll> mSlot;
    std::unique_ptr<cPhysicsObject> mFloor;
    physics::cShape* mFloorShape = nullptr;
    testsupport::cLoneZombie mZombie;
    tZombieUpdateInfo mUpdate;
    tZombieAnimInfo mAnim;
};

TEST_F(ZombieRagdollOnTheKit, AZombieFallsToRestOnTheFloorAndItsRagdollSettles) {
    mZombie.StorePosition(COORD3(0.0f, 0.0f, 0.0f));
    mSlot->Begin(&mZombie, 2.0f);
    ASSERT_EQ(mSlot->mState, cZombieRagdoll::STATE_PENDING);
    // Posed from the standing zombie (no pose buffer: the file's reference pose), then set going.
    mSlot->DriveFromPose(0.016f, MATRIX44::MakeTranslation(COORD3(0.0f, 0.0f, 0.0f)));
    mSlot->mPoseApplied = true;
    mSlot->Activate();
    ASSERT_EQ(mSlot->mState, cZombieRagdoll::STATE_ACTIVE);
    ASSERT_TRUE(mInfo->mInstance->IsInWorld());
    constexpr float DT = 1.0f / 60.0f;
    int32_t frames = 0;
    for (; frames < 600 && mSlot->mState == cZombieRagdoll::STATE_ACTIVE; ++frames) {
        gLibPhysics->Update(DT);
        mSlot->Update(DT);
        mSlot->CopyToPose(nullptr);
    }
    EXPECT_EQ(mSlot->mState, cZombieRagdoll::STATE_FREE) << frames;
    // The zombie lies where its pelvis came to rest: brought down from its standing 1 m and held by the
    // floor (the kit's soft contacts let the small bodies sink into it, never through its 4 m).
    const COORD3 at = mZombie.GetPosition();
    EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z));
    EXPECT_GT(at.y, -1.5f);
    EXPECT_LT(at.y, 0.5f);
    EXPECT_EQ(mSlot->mZombie, &mZombie);
}

TEST_F(ZombieRagdollOnTheKit, TheNearestBoneIsABodyBoneFromTwoUp) {
    mSlot->Begin(&mZombie, 2.0f);
    // Near the head (bone 6 stands at 1.65), near the pelvis (bone 1: not a nearest bone) and far away.
    const int32_t head = mSlot->FindNearestBone(COORD3(0.0f, 1.7f, 0.0f));
    EXPECT_EQ(head, 6);
    const int32_t pelvis = mSlot->FindNearestBone(COORD3(0.0f, 1.0f, 0.0f));
    EXPECT_GE(pelvis, 2);
    EXPECT_LE(pelvis, cZombieRagdoll::NO_NEAREST_BONE);
    for (int32_t bone = 0; bone < 32; ++bone) {
        const int32_t found = mSlot->FindNearestBone(COORD3(0.1f * bone, 0.1f * bone, 0.0f));
        EXPECT_GE(found, 2) << bone;
        EXPECT_TRUE(found == cZombieRagdoll::NO_NEAREST_BONE || mSlot->IsBodyBone(found)) << found;
    }
}

}  // namespace
