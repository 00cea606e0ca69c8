// A zombie ragdolled to rest on the physics kit with the sample whole-body ragdoll file: begun from
// the zombie, active, copied back each frame until it settles on a floor.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "library/physicslib/common/physicslib.h"
#include "library/physicslib/common/ragdollphysicsobject.h"
#include "library/renderlib/common/animationposebuffer.h"
#include "library/renderlib/common/model.h"
#include "platform/physics/physics.h"
#include "source/common/ai/physics/physicsobjectfactory.h"
#include "source/common/ai/physics/ragdollfactory.h"
#include "source/common/ai/physics/worldcollisionfilter.h"
#include "source/common/ai/physics/zombieragdoll.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetmanagers/zombieassetphysicsmanager.h"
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
        // The slot gives its physics object back to the factory as it goes.
        mSlot.reset();
        mRagdoll = nullptr;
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

// The zombie physics records give their ragdolls' kit objects back to the factory when they go.
TEST_F(ZombieRagdollOnTheKit, TheZombiePhysicsRecordsReleaseTheirRagdollObjects) {
    const int32_t before = mObjects->GetLiveCount();
    {
        cZombieAssetPhysicsManager records(nullptr, nullptr);
        for (int32_t k = 0; k < 2; ++k) {
            ASSERT_NE(records.GetRagdoll(k), nullptr);
            records.GetRagdoll(k)->mRagdoll = mObjects->CreateRagdollObject(*mInfo);
            ASSERT_NE(records.GetRagdoll(k)->mRagdoll, nullptr);
        }
        EXPECT_EQ(mObjects->GetLiveCount(), before + 2);
    }
    EXPECT_EQ(mObjects->GetLiveCount(), before);
}

// A drop of the standing zombie: the step length and the ragdoll's gravity factor.
struct tDrop {
    float step;
    float gravityFactor;
};

class ZombieRagdollOnTheKitDrop : public ZombieRagdollOnTheKit, public ::testing::WithParamInterface<tDrop> {};

TEST_P(ZombieRagdollOnTheKitDrop, AZombieFallsToRestOnTheFloorAndItsRagdollSettles) {
    const tDrop drop = GetParam();
    mZombie.StorePosition(COORD3(0.0f, 0.0f, 0.0f));
    mSlot->Begin(&mZombie, drop.gravityFactor);
    ASSERT_EQ(mSlot->mState, cZombieRagdoll::STATE_PENDING);
    // Posed from the standing zombie: no pose buffer, so the animation skeleton's reference pose
    // stands in for it; then set going.
    const physics::cSkeleton& anim = *mRagdoll->mAnimSkeleton;
    for (int32_t b = 0; b < anim.GetNumBones(); ++b) {
        const physics::tQsTransform& t = anim.mReferencePose[b];
        mRagdoll->SetBonePose(b, COORD3(t.translation.x, t.translation.y, t.translation.z),
                              QUAT(t.rotation.x, t.rotation.y, t.rotation.z, t.rotation.w));
    }
    mSlot->DriveFromPose(0.016f, MATRIX44::MakeTranslation(COORD3(0.0f, 0.0f, 0.0f)));
    mSlot->mPoseApplied = true;
    mSlot->Activate();
    ASSERT_EQ(mSlot->mState, cZombieRagdoll::STATE_ACTIVE);
    ASSERT_TRUE(mInfo->mInstance->IsInWorld());
    // Standing: the pelvis a metre up, the head above it.
    EXPECT_NEAR(physics::GetTransform(mInfo->mInstance->GetBody(0)).position.y, 1.0f, 1e-3f);
    EXPECT_GT(physics::GetTransform(mInfo->mInstance->GetBody(3)).position.y, 1.5f);
    const int32_t limit = static_cast<int32_t>(cZombieRagdoll::ACTIVE_TIME / drop.step) + 1;
    int32_t frames = 0;
    for (; frames < limit && mSlot->mState == cZombieRagdoll::STATE_ACTIVE; ++frames) {
        gLibPhysics->Update(drop.step);
        mSlot->Update(drop.step);
        mSlot->CopyToPose(nullptr);
    }
    // Knocked down (twice the gravity or more) it ends by coming to rest, well before its active time
    // runs out; at the world's own gravity the limbs keep rolling a little and the active time ends it.
    EXPECT_EQ(mSlot->mState, cZombieRagdoll::STATE_FREE) << frames;
    if (drop.gravityFactor >= 2.0f) {
        EXPECT_LT(static_cast<float>(frames) * drop.step, 0.8f * cZombieRagdoll::ACTIVE_TIME);
    }
    EXPECT_EQ(mSlot->mZombie, &mZombie);
    // Every body lies on the floor's top (y 0), none inside it; the zombie is where its pelvis lies,
    // a body's radius up.
    constexpr float TOLERANCE = 0.02f;
    const physics::cRagdollInstance& bodies = *mInfo->mInstance;
    for (int32_t b = 0; b < bodies.GetNumBones(); ++b) {
        const float y = physics::GetTransform(bodies.GetBody(b)).position.y;
        EXPECT_GT(y, ragdollwrite::ZOMBIE_BODY_RADIUS - TOLERANCE) << "body " << b;
        EXPECT_LT(y, 0.5f) << "body " << b;
    }
    const COORD3 at = mZombie.GetPosition();
    EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.z));
    EXPECT_NEAR(at.y, ragdollwrite::ZOMBIE_BODY_RADIUS, TOLERANCE);
}

INSTANTIATE_TEST_SUITE_P(StepsAndGravity, ZombieRagdollOnTheKitDrop,
                         ::testing::Values(tDrop{1.0f / 60.0f, 2.0f}, tDrop{1.0f / 30.0f, 2.0f},
                                           tDrop{1.0f / 100.0f, 2.0f}, tDrop{1.0f / 60.0f, 1.0f},
                                           tDrop{1.0f / 30.0f, 2.7f}),
                         [](const ::testing::TestParamInfo<tDrop>& info) {
                             return "Step" + std::to_string(std::lround(1.0f / info.param.step)) + "Gravity" +
                                    std::to_string(std::lround(10.0f * info.param.gravityFactor));
                         });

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

// A model with more bones than the ragdoll maps (two past the 32, on the head): the pose it starts
// from gives the ragdoll no more than its 32, and copied back the bones past them hang in their bind
// pose from their parents.
TEST_F(ZombieRagdollOnTheKit, BonesPastTheMappedOnesTakeTheBindPoseUnderTheirParents) {
    const physics::cSkeleton& anim = *mRagdoll->mAnimSkeleton;
    constexpr int32_t EXTRA = 2;
    constexpr int32_t HEAD = 6;
    const int32_t mapped = anim.GetNumBones();
    ASSERT_EQ(mapped, cZombieRagdoll::MAX_MAPPED_BONES);
    std::vector<tModelNode> nodes(static_cast<size_t>(mapped + EXTRA));
    for (int32_t b = 0; b < mapped + EXTRA; ++b) {
        tModelNode& node = nodes[static_cast<size_t>(b)];
        node.mScale = COORD3(1.0f, 1.0f, 1.0f);
        if (b < mapped) {
            const physics::tQsTransform& t = anim.mReferencePose[b];
            node.mParent = anim.mParentIndices[b];
            node.mBindRotation = QUAT(t.rotation.x, t.rotation.y, t.rotation.z, t.rotation.w);
            node.mBindTranslation = COORD3(t.translation.x, t.translation.y, t.translation.z);
        } else {
            node.mParent = HEAD;
            node.mBindTranslation = COORD3(0.1f * static_cast<float>(b - mapped + 1), 0.2f, 0.0f);
        }
    }
    cModel model(0, mapped + EXTRA);
    model.SetNodes(nodes.data(), mapped + EXTRA);
    cAnimationPoseBuffer pose;
    ASSERT_TRUE(pose.AllocateMatrices(mapped + EXTRA));
    pose.Rebind(&model);
    ASSERT_EQ(pose.GetNumBones(), mapped + EXTRA);
    // The standing bind pose in world space.
    MATRIX44* world = pose.GetMatrices();
    for (int32_t b = 0; b < mapped + EXTRA; ++b) {
        const tModelNode& node = nodes[static_cast<size_t>(b)];
        const MATRIX44 local = MATRIX44::FromQuatTranslation(node.mBindRotation, node.mBindTranslation);
        if (node.mParent >= 0)
            MATRIX44::Multiply(world[node.mParent], local, world[b]);
        else
            world[b] = local;
    }
    mZombie.mPoseBuffer = &pose;
    mZombie.StorePosition(COORD3(0.0f, 0.0f, 0.0f));
    mSlot->Begin(&mZombie, 2.0f);
    mSlot->DriveFromPose(1.0f / 60.0f, MATRIX44::MakeTranslation(COORD3(0.0f, 0.0f, 0.0f)));
    mSlot->Activate();
    ASSERT_EQ(mSlot->mState, cZombieRagdoll::STATE_ACTIVE);
    const int32_t limit = static_cast<int32_t>(cZombieRagdoll::ACTIVE_TIME * 60.0f) + 1;
    for (int32_t frame = 0; frame < limit && mSlot->mState == cZombieRagdoll::STATE_ACTIVE; ++frame) {
        gLibPhysics->Update(1.0f / 60.0f);
        mSlot->Update(1.0f / 60.0f);
        mSlot->CopyToPose(nullptr);
    }
    mZombie.mPoseBuffer = nullptr;
    for (int32_t b = mapped; b < mapped + EXTRA; ++b) {
        const tModelNode& node = nodes[static_cast<size_t>(b)];
        MATRIX44 expected;
        MATRIX44::Multiply(world[HEAD], MATRIX44::FromQuatTranslation(node.mBindRotation, node.mBindTranslation),
                           expected);
        const COORD3 at = world[b].GetTranslation();
        const COORD3 want = expected.GetTranslation();
        EXPECT_NEAR(at.x, want.x, 1e-4f) << b;
        EXPECT_NEAR(at.y, want.y, 1e-4f) << b;
        EXPECT_NEAR(at.z, want.z, 1e-4f) << b;
    }
    // The head itself lies with its body: its copy is the ragdoll's, not the standing pose.
    EXPECT_LT(world[HEAD].GetTranslation().y, 0.5f);
}

}  // namespace
