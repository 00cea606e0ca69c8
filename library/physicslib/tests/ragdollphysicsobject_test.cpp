/*
 * Runs cRagdollPhysicsObject against a real physics world with small made-up ragdolls and checks
 * body state, pose transfer, motors, impulses and the collision veto hook. The fixture writes a
 * ragdoll to bytes, reads it back into a container, clones an instance from it and builds the
 * object on that instance and the container's skeletons and mappers. Poses go in through
 * SetBonePose and Update and come back through ReadPose and GetBoneTransform, while most results
 * are read straight from the instance's bodies. The last test builds its own world for each run
 * and lets the simulation alone move the bodies. In both setups the object goes before its
 * instance, and the world after both.
 */
#include "library/physicslib/common/ragdollphysicsobject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "library/physicslib/common/collisionfilter.h"
#include "platform/physics/physics.h"
#include "tools/ragdollwrite/ragdollwrite.h"

namespace {

using namespace physics;

// Three ragdoll bones under a four-bone animation chain whose last bone has no ragdoll bone.
class RagdollObject : public ::testing::Test {
protected:
    void SetUp() override {
        tWorldInfo info;
        // Without gravity, a body's velocity comes only from what the test or the object does to
        // it, so exact comparisons with zero hold.
        info.gravity = {0.0f, 0.0f, 0.0f};
        mWorld = cWorld::Create(info);
        ASSERT_NE(mWorld, nullptr);
        const std::vector<uint8_t> bytes = WriteRagdollFile(ragdollwrite::MakeChainRagdoll(4, 3, 0.3f));
        mContainer.reset(ReadRagdollFile(bytes.data(), bytes.size(), nullptr, 0));
        ASSERT_NE(mContainer, nullptr);
        mInstance = cRagdollInstance::Clone(mContainer->mRagdolls[0]);
        // Taken before the object is built, because building it replaces the inertia of the
        // bodies.
        mInertia = GetLocalInertia(mInstance->GetBody(1));
        // The object gets raw pointers into mContainer, which stays alive until the fixture itself
        // is destroyed, after TearDown.
        mObject = std::make_unique<cRagdollPhysicsObject>(mInstance, mContainer->mSkeletons[1].get(),
                                                          mContainer->mMappers[1].get(), mContainer->mMappers[0].get(),
                                                          32, 0x3801B3, 0);
    }
    void TearDown() override {
        mObject.reset();
        // GoogleTest calls TearDown even after a failed ASSERT in SetUp; mInstance is then still
        // null and the delete does nothing.
        delete mInstance;
        cWorld::Destroy();
    }
    cWorld* mWorld = nullptr;
    std::unique_ptr<cRagdollContainer> mContainer;
    cRagdollInstance* mInstance = nullptr;
    tVector mInertia;
    std::unique_ptr<cRagdollPhysicsObject> mObject;
};

TEST_F(RagdollObject, BonesAreCriticalDynamicBodiesOfTheObjectWithRoundInertia) {
    EXPECT_EQ(mObject->mEntity, mInstance->GetBody(0));
    EXPECT_EQ(mObject->AsKind6(), mObject.get());
    EXPECT_EQ(mObject->AsKind7(), mObject.get());
    for (int32_t b = 0; b < 3; ++b) {
        cBody* body = mInstance->GetBody(b);
        EXPECT_EQ(GetMotion(body), eMotion::DYNAMIC);
        EXPECT_EQ(GetQuality(body), eQuality::CRITICAL);
        EXPECT_EQ(GetUser(body), mObject.get());
        EXPECT_EQ(GetPart(body), b);
    }
    // Round inertia means the same value on all three axes: a tenth of the smallest original
    // component. An original of (0.4, 0.2, 0.4) would become 0.02 on each axis. The tolerance
    // scales with the value, so it holds for small inertias too.
    const float smallest = 0.1f * std::fmin(mInertia.x, std::fmin(mInertia.y, mInertia.z));
    const tVector inertia = GetLocalInertia(mInstance->GetBody(1));
    EXPECT_NEAR(inertia.x, smallest, smallest * 1e-4f);
    EXPECT_NEAR(inertia.y, smallest, smallest * 1e-4f);
    EXPECT_NEAR(inertia.z, smallest, smallest * 1e-4f);
}

TEST_F(RagdollObject, BonesAreFoundMappedAndCheckedByIndex) {
    EXPECT_EQ(mObject->GetNumBones(), 4);
    EXPECT_EQ(mObject->FindBone("anim2"), 2);
    EXPECT_EQ(mObject->FindBone("nobody"), -1);
    EXPECT_EQ(mObject->MapBoneByName("anim1"), 1);
    // Bone 3 is a valid animation bone without a ragdoll bone, while 4 and -1 lie outside the
    // skeleton. All three give -1, so callers can't tell the cases apart.
    EXPECT_EQ(mObject->MapBone(3), -1);
    EXPECT_EQ(mObject->MapBone(4), -1);
    EXPECT_EQ(mObject->MapBone(-1), -1);
    EXPECT_EQ(mObject->MapBoneBack(2), 2);
    EXPECT_EQ(mObject->MapBoneBack(3), -1);
    // Adjacency holds in either order of the two bones, but only for direct neighbours: 0 and 2
    // are joined through 1 and don't count. An index out of range gives false.
    EXPECT_TRUE(mObject->AreBonesAdjacent(0, 1));
    EXPECT_TRUE(mObject->AreBonesAdjacent(2, 1));
    EXPECT_FALSE(mObject->AreBonesAdjacent(0, 2));
    EXPECT_FALSE(mObject->AreBonesAdjacent(0, 7));
    EXPECT_EQ(mObject->GetBoneName(9), nullptr);
    // Index 4 is one past the last bone.
    mObject->SetBonePose(4, COORD3(1.0f, 2.0f, 3.0f), QUAT());  // ignored
    MATRIX44 m;
    mObject->GetBoneTransform(m, 9);
    EXPECT_EQ(m.GetTranslation().x, 0.0f);
    mObject->SetBonePose(1, COORD3(0.0f, 0.5f, 0.0f), QUAT());
    mObject->GetBoneTransform(m, 1);
    EXPECT_FLOAT_EQ(m.GetTranslation().y, 0.5f);
}

TEST_F(RagdollObject, TheFirstUpdatePlacesEveryBodyOnThePoseAtRestThenTheControllerDrives) {
    mObject->AddToWorld();
    // Bone poses are relative to the parent, so the offsets add up along the chain: the root at y
    // 1.0, then 1.3 and 1.6 for the next two bodies.
    for (int32_t b = 0; b < 4; ++b) mObject->SetBonePose(b, COORD3(0.0f, b == 0 ? 1.0f : 0.3f, 0.0f), QUAT());
    // Gives body 1 a speed that the first Update has to clear, as placing the bodies also stops
    // them.
    ApplyLinearImpulse(mInstance->GetBody(1), {5.0f, 0.0f, 0.0f});
    MATRIX44 world;
    world.SetTranslation(COORD3(2.0f, 0.0f, 1.0f));
    mObject->Update(1.0f / 30.0f, world);
    EXPECT_TRUE(mObject->mPoseInitialised);
    for (int32_t b = 0; b < 3; ++b) {
        const tTransform pose = GetTransform(mInstance->GetBody(b));
        EXPECT_FLOAT_EQ(pose.position.x, 2.0f);
        EXPECT_FLOAT_EQ(pose.position.y, 1.0f + 0.3f * static_cast<float>(b));
        EXPECT_FLOAT_EQ(pose.position.z, 1.0f);
        EXPECT_EQ(GetLinearVelocity(mInstance->GetBody(b)).x, 0.0f);
    }
    EXPECT_TRUE(mObject->IsAtRest());
    // The pose moves: the controller drives the bodies after it.
    world.SetTranslation(COORD3(2.5f, 0.0f, 1.0f));
    mObject->Update(1.0f / 30.0f, world);
    EXPECT_GT(GetLinearVelocity(mInstance->GetBody(0)).x, 0.0f);
    EXPECT_FLOAT_EQ(mObject->GetController().mControlData.positionGain, 0.4f);
    EXPECT_FLOAT_EQ(mObject->GetController().mControlData.snapMaxAngularDistance, 0.1f);
    // A time step too small does nothing at all.
    const tVector before = GetLinearVelocity(mInstance->GetBody(0));
    // The pose jumps 6.5 units away, so any drive at all would show up as a change of speed.
    world.SetTranslation(COORD3(9.0f, 0.0f, 1.0f));
    mObject->Update(1e-21f, world);
    EXPECT_EQ(GetLinearVelocity(mInstance->GetBody(0)).x, before.x);
    mObject->RemoveFromWorld();
    EXPECT_FALSE(mObject->mPoseInitialised);
    EXPECT_EQ(mWorld->GetNumBodies(), 0);
}

TEST_F(RagdollObject, RestIsAMeanSquaredSpeedOfAtMostOneSeventySecond) {
    // The mean is taken over three bones: v * v / 3 = 1/72 gives v of about 0.204 for a single
    // moving bone. The factors 0.999 and 1.01 stay clear of rounding at the limit itself.
    const float limit = std::sqrt(3.0f / 72.0f);  // all of it on one of three bones
    SetLinearVelocity(mInstance->GetBody(0), {limit * 0.999f, 0.0f, 0.0f});
    EXPECT_TRUE(mObject->IsAtRest());
    SetLinearVelocity(mInstance->GetBody(0), {limit * 1.01f, 0.0f, 0.0f});
    EXPECT_FALSE(mObject->IsAtRest());
}

TEST_F(RagdollObject, MotorModeChecksTheJointsOnceAndStopsAtRest) {
    mObject->AddToWorld();
    MATRIX44 world;
    // Every animation bone at the origin of its parent: the bodies start one on the other.
    mObject->Update(1.0f / 30.0f, world);
    mObject->mMotorMode = true;
    mObject->Update(1.0f / 30.0f, world);
    EXPECT_FALSE(mObject->mConstraintsChecked) << "the last joint was out by its whole length";
    // Lets the next Update place the bodies afresh, now 0.3 apart, so that the joints fit when
    // motor mode checks them.
    mObject->ResetFlags();
    for (int32_t b = 0; b < 4; ++b) mObject->SetBonePose(b, COORD3(0.0f, b == 0 ? 1.0f : 0.3f, 0.0f), QUAT());
    mObject->Update(1.0f / 30.0f, world);
    mObject->mMotorMode = true;
    // One bone at speed 1 gives a mean square of 1/3, far above 1/72, so the ragdoll counts as
    // moving and its motors stay on.
    SetLinearVelocity(mInstance->GetBody(2), {1.0f, 0.0f, 0.0f});
    mObject->Update(1.0f / 30.0f, world);
    EXPECT_TRUE(mObject->mConstraintsChecked);
    EXPECT_FALSE(mObject->mAtRest);
    EXPECT_TRUE(mWorld->IsJointMotorEnabled(mInstance->GetJointId(1)));
    SetLinearVelocity(mInstance->GetBody(2), {0.0f, 0.0f, 0.0f});
    mObject->Update(1.0f / 30.0f, world);
    EXPECT_TRUE(mObject->mAtRest);
    EXPECT_FALSE(mWorld->IsJointMotorEnabled(mInstance->GetJointId(1)));
}

TEST_F(RagdollObject, ImpulsesReachEveryBoneOrOneAndIgnoreBonesOutsideTheRagdoll) {
    mObject->ApplyLinearImpulse(COORD3(2.0f, 0.0f, 0.0f));
    // Each bone receives the whole impulse, not a third of it: 2 gives speed 1 here, just as it
    // does below for a single bone.
    for (int32_t b = 0; b < 3; ++b) EXPECT_FLOAT_EQ(GetLinearVelocity(mInstance->GetBody(b)).x, 1.0f);
    mObject->ApplyLinearImpulseToBone(COORD3(0.0f, 2.0f, 0.0f), 3);
    mObject->ApplyLinearImpulseToBone(COORD3(0.0f, 2.0f, 0.0f), -1);
    mObject->ApplyPointImpulseToBone(COORD3(0.0f, 2.0f, 0.0f), COORD3(0.0f, 0.0f, 0.0f), 3);
    // Checks y because the bodies still move along x from the first impulse.
    for (int32_t b = 0; b < 3; ++b) EXPECT_EQ(GetLinearVelocity(mInstance->GetBody(b)).y, 0.0f);
    mObject->ApplyLinearImpulseToBone(COORD3(0.0f, 2.0f, 0.0f), 2);
    EXPECT_FLOAT_EQ(GetLinearVelocity(mInstance->GetBody(2)).y, 1.0f);
}

TEST_F(RagdollObject, ReadPoseBringsTheBodiesBackOntoTheAnimationPose) {
    SetTransform(mInstance->GetBody(1), tTransform{{0.3f, 1.0f, 0.0f}, {}});
    SetTransform(mInstance->GetBody(2), tTransform{{0.6f, 1.0f, 0.0f}, {}});
    MATRIX44 world;
    mObject->ReadPose(world);
    MATRIX44 m;
    // The result is relative to bone 1: 0.6 - 0.3 = 0.3 in x and 1.0 - 1.0 = 0 in y.
    mObject->GetBoneTransform(m, 2);
    EXPECT_NEAR(m.GetTranslation().x, 0.3f, 1e-5f);
    EXPECT_NEAR(m.GetTranslation().y, 0.0f, 1e-5f);
}

TEST_F(RagdollObject, TheVetoHookIsTheOneTheCollisionFilterRegistered) {
    EXPECT_EQ(mObject->GetVetoHook(), nullptr);
    struct cNever : cCollisionVetoHook {
        bool Vetoes(cPhysicsObject*, int32_t, cPhysicsObject*, int32_t) override { return false; }
    } hook;
    // The object already exists at this point, so it has to look the hook up when asked rather
    // than keep the one from its construction.
    SetRagdollVetoHook(&hook);
    EXPECT_EQ(mObject->GetVetoHook(), &hook);
    // The registration outlives the object and the hook is a local, so leaving it set would keep a
    // dangling pointer for later tests.
    SetRagdollVetoHook(nullptr);
}

// Every sample zombie ragdoll, from the whole body to the bottom half, dropped standing onto a box floor
// and onto a level's triangle floor at a knock-down's twice the gravity and long steps: its bodies, with
// the object's round inertia, are down on the floor's top (y 0) and none sinks into it.
TEST(SampleRagdollsOnTheKit, EveryKindLiesOnTheFloorsTop) {
    const float vertices[] = {-20.0f, 0.0f, -20.0f, 20.0f, 0.0f, -20.0f, 20.0f, 0.0f, 20.0f, -20.0f, 0.0f, 20.0f};
    // Both triangles are wound so that their normals point up (+y) by the right-hand rule;
    // swapping two indices would turn a triangle face down.
    const int32_t indices[] = {0, 2, 1, 0, 3, 2};
    // The first half of the runs uses the box floor and the second the triangles. With five kinds,
    // run 7 would be kind 2 on triangles.
    for (int32_t run = 0; run < 2 * ragdollwrite::NUM_KINDS; ++run) {
        const int32_t kind = run % ragdollwrite::NUM_KINDS;
        const bool mesh = run >= ragdollwrite::NUM_KINDS;
        SCOPED_TRACE(mesh ? "triangle floor" : "box floor");
        cWorld* world = cWorld::Create(tWorldInfo{});
        ASSERT_NE(world, nullptr);
        cShape* floorShape = mesh ? CreateMeshShape(vertices, 4, indices, 2) : CreateBoxShape({20.0f, 2.0f, 20.0f});
        tBodyInfo floorInfo;
        floorInfo.shape = floorShape;
        // The box sizes are half extents, so a centre at y -2 puts its top at 0, level with the
        // triangles.
        floorInfo.transform.position = {0.0f, mesh ? 0.0f : -2.0f, 0.0f};
        cBody* floor = CreateBody(floorInfo);
        world->AddBodies(&floor, 1);
        const std::vector<uint8_t> bytes = WriteRagdollFile(ragdollwrite::MakeZombieRagdoll(kind));
        std::unique_ptr<cRagdollContainer> container(ReadRagdollFile(bytes.data(), bytes.size(), nullptr, 0));
        ASSERT_NE(container, nullptr) << kind;
        cRagdollInstance* instance = cRagdollInstance::Clone(container->mRagdolls[0]);
        auto object = std::make_unique<cRagdollPhysicsObject>(instance, container->mSkeletons[1].get(),
                                                              container->mMappers[1].get(),
                                                              container->mMappers[0].get(), 32, 0x3801B3, 0);
        object->AddToWorld();
        for (int32_t b = 0; b < instance->GetNumBones(); ++b) SetGravityFactor(instance->GetBody(b), 2.0f);
        // Four seconds of simulation. The object's Update is never called, so no pose or
        // controller holds the ragdoll up.
        for (int32_t frame = 0; frame < 120; ++frame) world->Step(1.0f / 30.0f);
        for (int32_t b = 0; b < instance->GetNumBones(); ++b) {
            const float y = GetTransform(instance->GetBody(b)).position.y;
            // A body lying on the floor has its centre one radius above it; 0.02 is allowed for
            // contact penetration. The upper bound below catches a ragdoll that is still standing
            // or propped up.
            EXPECT_GT(y, ragdollwrite::ZOMBIE_BODY_RADIUS - 0.02f) << "kind " << kind << " body " << b;
            EXPECT_LT(y, 0.5f) << "kind " << kind << " body " << b;
        }
        object.reset();
        delete instance;
        // The floor leaves the world before it is destroyed, and its shape goes after the body
        // that uses it.
        world->RemoveBodies(&floor, 1);
        DestroyBody(floor);
        DestroyShape(floorShape);
        cWorld::Destroy();
    }
}

}  // namespace
