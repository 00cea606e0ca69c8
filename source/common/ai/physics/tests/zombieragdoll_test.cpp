#include "source/common/ai/physics/zombieragdoll.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "library/physicslib/common/physicslib.h"
#include "library/physicslib/common/ragdollphysicsobject.h"
#include "platform/physics/physics.h"
#include "source/common/ai/physics/physicsobjectfactory.h"
#include "source/common/ai/physics/ragdollfactory.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/core/broadcastevents.h"
#include "tools/ragdollwrite/ragdollwrite.h"

namespace {

class cRecordingServices : public cZombieRagdollServices {
public:
    int32_t GetCurrentMiniGame() override { return mMiniGame; }
    bool IsMinigameArenaActive() override { return mArena; }
    bool MiniGameListsZombie(cZombieInfo*) override { return mListed; }
    bool ProbeGround(cZombieInfo*, bool) override { return mGround; }
    void Broadcast(cBroadcastEvent& event, const char*, int32_t) override {
        if (event.mBroadcastType == cZombieStartFadeOutBroadcastEvent::TYPE) ++mFadeOuts;
    }
    void* GetRollable(cPhysicsObject* object) override { return object && object == mRollableObject ? this : nullptr; }
    void PostZombieReaction(cZombieInfo*, int32_t reaction) override { mReaction = reaction; }
    bool GetPropNodeMatrix(cDynamicProp*, int32_t node, MATRIX44& out) override {
        mNode = node;
        out = MATRIX44::MakeTranslation(COORD3(3.0f, 4.0f, 5.0f));
        return true;
    }
    bool GetActorBoneMatrix(const tActorHandle& actor, int32_t bone, MATRIX44& out) override {
        mActorBone = bone;
        mAskedActor = actor;
        ++mActorAsks;
        if (!actor.IsSet() || !mActorHasBone) return false;
        out = MATRIX44::MakeTranslation(mActorBoneAt);
        return true;
    }
    bool mActorHasBone = true;
    tActorHandle mAskedActor;
    int32_t mActorAsks = 0;
    COORD3 mActorBoneAt{1.0f, 2.0f, 3.0f};
    int32_t mActorBone = -1;
    int32_t mMiniGame = 11;
    bool mArena = false, mListed = false, mGround = false;
    int32_t mFadeOuts = 0, mReaction = -1, mNode = -1;
    cPhysicsObject* mRollableObject = nullptr;
};

// A whole-body ragdoll of the sample data in a world of the physics library, with its slot.
class ZombieRagdoll : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CreateLibPhysics(PhysicsHeapSize(false)));
        ASSERT_TRUE(gLibPhysics->Setup(false));
        mObjects = std::make_unique<cPhysicsObjectFactory>();
        SetPhysicsObjectFactory(mObjects.get());
        SetZombieRagdollServices(&mServices);
        Load(ragdollwrite::MakeZombieRagdoll(0));
    }
    void Load(const physics::tRagdollFile& file) {
        // The slot gives its physics object back as it goes.
        if (mSlot) mRagdoll = nullptr;
        mSlot.reset();
        if (mRagdoll) mObjects->ReleaseObject(mRagdoll, 0);
        mInfo.reset();
        const std::vector<uint8_t> bytes = physics::WriteRagdollFile(file);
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
        mSlot->mZombie = &mZombie;
        mSlot->mState = cZombieRagdoll::STATE_PENDING;
    }
    void TearDown() override {
        if (mSlot) mRagdoll = nullptr;
        mSlot.reset();
        if (mRagdoll) mObjects->ReleaseObject(mRagdoll, 0);
        if (mProp) {
            gLibPhysics->ReleaseEntity(mProp.get(), true);
        }
        mInfo.reset();
        mContainer.reset();  // its shapes come from the physics heap
        mObjects.reset();
        SetPhysicsObjectFactory(nullptr);
        SetZombieRagdollServices(nullptr);
        physics::DestroyShape(mPropShape);
        DestroyLibPhysics();
        ClearRagdollBoneTable();
    }
    // A box prop in the world, moving at the velocity.
    cPhysicsObject* AddProp(const COORD3& position, const COORD3& velocity) {
        mPropShape = physics::CreateBoxShape({0.3f, 0.3f, 0.3f});
        mProp = std::make_unique<cPhysicsObject>(2, 0, 0);
        mProp->mEntity = gLibPhysics->CreateRigidBody(mPropShape, position, QUAT(), MOTION_KEYFRAMED, 10.0f,
                                                      mProp.get(), true, false);
        mProp->SetLinearVelocity(velocity);
        return mProp.get();
    }

    cRecordingServices mServices;
    std::unique_ptr<cPhysicsObjectFactory> mObjects;
    std::unique_ptr<physics::cRagdollContainer> mContainer;
    std::unique_ptr<tRagdollInfo> mInfo;
    cRagdollPhysicsObject* mRagdoll = nullptr;
    std::unique_ptr<cZombieRagdoll> mSlot;
    cZombieInfo mZombie;
    std::unique_ptr<cPhysicsObject> mProp;
    physics::cShape* mPropShape = nullptr;
};

// The destructor leaves nothing behind: the slot detached and free, its bodies out of the world, its
// physics object back with the factory; an object the factory no longer lists is left alone.
TEST_F(ZombieRagdoll, DestroyingTheSlotTakesItOutOfTheWorldAndReleasesItsPhysicsObject) {
    mRagdoll->AddToWorld();
    ASSERT_TRUE(physics::IsInWorld(mRagdoll->GetRagdoll()->GetBody(0)));
    const int32_t live = mObjects->GetLiveCount();
    mSlot.reset();
    mRagdoll = nullptr;
    EXPECT_EQ(mObjects->GetLiveCount(), live - 1);
    for (int32_t i = 0; i < mObjects->GetLiveCount(); ++i) EXPECT_NE(mObjects->GetLiveObject(i), nullptr);
    EXPECT_FALSE(physics::IsInWorld(mInfo->mInstance->GetBody(0)));

    // A slot whose object the factory has let go already.
    cRagdollPhysicsObject* object = mObjects->CreateRagdollObject(*mInfo);
    ASSERT_NE(object, nullptr);
    auto orphan = std::make_unique<cZombieRagdoll>(nullptr, 0, mInfo.get(), object);
    mObjects->ReleaseObject(object, 1);
    const int32_t after = mObjects->GetLiveCount();
    orphan.reset();
    EXPECT_EQ(mObjects->GetLiveCount(), after);
}

TEST_F(ZombieRagdoll, ARagdollAtRestAfterTwoSecondsEndsAtOnceWithOneFadeOut) {
    mSlot->Activate();
    EXPECT_EQ(mSlot->mState, cZombieRagdoll::STATE_ACTIVE);
    EXPECT_FLOAT_EQ(mSlot->mLifeTimer, 5.0f);
    mSlot->Update(2.0f);
    EXPECT_EQ(mSlot->mState, cZombieRagdoll::STATE_FREE);
    EXPECT_EQ(mSlot->mLifeTimer, 0.0f);
    EXPECT_EQ(mServices.mFadeOuts, 1);
    mSlot->Update(2.0f);
    EXPECT_EQ(mServices.mFadeOuts, 1);
}

TEST_F(ZombieRagdoll, AMovingRagdollLivesItsWholeLife) {
    mSlot->Activate();
    mRagdoll->AddToWorld();
    for (int32_t b = 0; b < mInfo->mInstance->GetNumBones(); ++b)
        physics::SetLinearVelocity(mInfo->mInstance->GetBody(b), {3.0f, 0.0f, 0.0f});
    mSlot->Update(2.0f);
    EXPECT_EQ(mSlot->mState, cZombieRagdoll::STATE_ACTIVE);
    EXPECT_FLOAT_EQ(mSlot->mLifeTimer, 3.0f);
    mSlot->Update(3.0f);
    EXPECT_EQ(mSlot->mState, cZombieRagdoll::STATE_FREE);
    EXPECT_EQ(mServices.mFadeOuts, 1);
}

TEST_F(ZombieRagdoll, MinigamesLengthenTheLifeAndDecideTheFadeOut) {
    mServices.mMiniGame = 2;
    EXPECT_FLOAT_EQ(cZombieRagdoll::GetLifeTime(), 15.0f);
    mSlot->Activate();
    EXPECT_FLOAT_EQ(mSlot->mLifeTimer, 15.0f);
    mSlot->mLifeTimer = 20.0f;
    mSlot->Activate();
    EXPECT_FLOAT_EQ(mSlot->mLifeTimer, 20.0f);
    const struct {
        bool arena, listed, ground;
        int32_t fadeOuts;
    } cases[] = {{false, false, false, 1}, {true, false, false, 1}, {true, true, false, 0}, {false, false, true, 0}};
    for (const auto& c : cases) {
        mServices.mArena = c.arena;
        mServices.mListed = c.listed;
        mServices.mGround = c.ground;
        mServices.mFadeOuts = 0;
        mSlot->mState = cZombieRagdoll::STATE_PENDING;
        mSlot->Activate();
        mSlot->Update(15.0f);
        EXPECT_EQ(mServices.mFadeOuts, c.fadeOuts) << c.arena << c.listed << c.ground;
    }
    mServices.mMiniGame = 4;
    EXPECT_FLOAT_EQ(cZombieRagdoll::GetLifeTime(), 5.0f);
}

TEST_F(ZombieRagdoll, APropBonePinHoldsTheBoneOnTheNodeForItsTime) {
    mSlot->Activate();
    mSlot->PinToPropBone(nullptr, 1.5f, 10, 4);  // l_forearm
    ASSERT_NE(mSlot->mBoneBody, nullptr);
    EXPECT_EQ(mSlot->mBoneBody, mInfo->mInstance->GetBody(5));
    EXPECT_EQ(physics::GetMotion(mSlot->mBoneBody), physics::eMotion::FIXED);
    for (int32_t frame = 0; frame < 2; ++frame) {
        mSlot->Update(0.5f);
        EXPECT_FLOAT_EQ(physics::GetTransform(mInfo->mInstance->GetBody(5)).position.y, 4.0f);
        EXPECT_NE(mSlot->mBoneBody, nullptr);
    }
    EXPECT_EQ(mServices.mNode, 4);
    mSlot->Update(0.5f);
    EXPECT_EQ(mSlot->mBoneBody, nullptr);
    EXPECT_EQ(physics::GetMotion(mInfo->mInstance->GetBody(5)), physics::eMotion::DYNAMIC);
    EXPECT_EQ(mSlot->mBone, 30);
    EXPECT_EQ(mSlot->mBoneNode, 1);
    EXPECT_FLOAT_EQ(mSlot->mLifeTimer, 5.0f) << "the life runs only for a free ragdoll";
}

TEST_F(ZombieRagdoll, AnActorBonePinKeepsTheBodysOffsetAndFollowsByItsStrength) {
    mSlot->Activate();
    // The services answer for the actor; it is never looked into here.
    const tActorHandle actor{reinterpret_cast<cGameActor*>(&mServices), 7};
    const int32_t bone = mSlot->RagdollFindBone(15);
    ASSERT_GE(bone, 0);
    physics::cBody* body = mInfo->mInstance->GetBody(bone);
    const physics::tVector start = physics::GetTransform(body).position;
    mSlot->PinToActorBone(actor, 15, 44, 0.5f);
    ASSERT_EQ(mSlot->mPinBody, body);
    EXPECT_EQ(mServices.mActorBone, 44);
    EXPECT_EQ(physics::GetMotion(body), physics::eMotion::FIXED);
    // A life past the settling check, so that the still ragdoll keeps its pin through the updates here.
    mSlot->mLifeTimer = 50.0f;
    // The bone moves 2 along x: the body, keeping its offset, goes half of the way in one update.
    mServices.mActorBoneAt = COORD3(3.0f, 2.0f, 3.0f);
    mSlot->Update(1.0f / 30.0f);
    const physics::tVector moved = physics::GetTransform(body).position;
    EXPECT_NEAR(moved.x, start.x + 1.0f, 1e-4f);
    EXPECT_NEAR(moved.y, start.y, 1e-4f);
    EXPECT_NEAR(moved.z, start.z, 1e-4f);
    EXPECT_LT(mSlot->mLifeTimer, 50.0f) << "the pinned ragdoll's life runs on";
    // Each update asks again by the handle taken at the pin, so an actor despawned meanwhile is seen.
    const int32_t asks = mServices.mActorAsks;
    mSlot->Update(1.0f / 30.0f);
    EXPECT_EQ(mServices.mActorAsks, asks + 1);
    EXPECT_EQ(mServices.mAskedActor.mActor, actor.mActor);
    EXPECT_EQ(mServices.mAskedActor.mGeneration, 7u);
    // An actor that no longer answers (gone, or without its pose) lets the body go, and asks stop.
    mServices.mActorHasBone = false;
    mSlot->Update(1.0f / 30.0f);
    EXPECT_EQ(mSlot->mPinBody, nullptr);
    EXPECT_FALSE(mSlot->mPinActor.IsSet());
    EXPECT_EQ(physics::GetMotion(body), physics::eMotion::DYNAMIC);
    const int32_t afterLetGo = mServices.mActorAsks;
    mSlot->Update(1.0f / 30.0f);
    EXPECT_EQ(mServices.mActorAsks, afterLetGo);
    // Nothing for no actor, a bone the ragdoll lacks, or an actor without the bone; a reset lets go.
    mSlot->PinToActorBone(actor, 15, 44, 0.5f);
    EXPECT_EQ(mSlot->mPinBody, nullptr);
    mServices.mActorHasBone = true;
    mSlot->PinToActorBone(tActorHandle(), 15, 44, 0.5f);
    mSlot->PinToActorBone(actor, -1, 44, 0.5f);
    EXPECT_EQ(mSlot->mPinBody, nullptr);
    mSlot->PinToActorBone(actor, 15, 44, 0.5f);
    ASSERT_NE(mSlot->mPinBody, nullptr);
    mSlot->Reset();
    EXPECT_EQ(mSlot->mPinBody, nullptr);
    EXPECT_EQ(physics::GetMotion(body), physics::eMotion::DYNAMIC);

    mSlot->mPosition = COORD3(4.0f, 5.0f, 6.0f);
    COORD3 reference;
    EXPECT_EQ(mSlot->GetReferencePoint(&reference), &reference);
    EXPECT_EQ(reference, COORD3(4.0f, 5.0f, 6.0f));
}

TEST_F(ZombieRagdoll, BonesMapToTheNearestAncestorTheRagdollHas) {
    EXPECT_EQ(mSlot->RagdollFindBone(11), 5);  // l_hand to l_forearm
    EXPECT_EQ(mSlot->RagdollFindBone(1), 0);
    EXPECT_EQ(mSlot->RagdollFindBone(0), -1);  // the root has no body above it
    EXPECT_EQ(mSlot->RagdollFindBone(32), -1);
    EXPECT_EQ(mSlot->RagdollFindBone(-1), -1);
    mSlot->PinToPropBone(nullptr, 1.0f, -1, 1);
    EXPECT_EQ(mSlot->mBoneBody, nullptr);
    const int32_t parts[][2] = {{1, 18}, {2, 24}, {3, 4}, {4, 7}, {5, 15}, {0, 2}, {6, 2}, {-1, 2}};
    for (const auto& p : parts) EXPECT_EQ(RagdollPartToBone(p[0]), p[1]) << p[0];
}

TEST_F(ZombieRagdoll, ARollablePinLetsGoBehindTheRollingPropAndLaunchesTheRagdoll) {
    mRagdoll->AddToWorld();
    mSlot->Activate();
    // The pelvis stands at 1.0; the prop rolls on along +z ahead of it, at a speed of 6.
    cPhysicsObject* prop = AddProp(COORD3(0.0f, 1.2f, 1.0f), COORD3(0.0f, 0.0f, 6.0f));
    mServices.mRollableObject = prop;
    tJointCinfo joint;
    joint.mObjectA = mRagdoll;
    joint.mObjectB = prop;
    mSlot->PinWithJoint(prop, joint, 5.0f);
    mSlot->Update(1.0f / 30.0f);
    EXPECT_EQ(mServices.mReaction, 13);
    EXPECT_EQ(mSlot->mJoint, nullptr);
    EXPECT_TRUE(mSlot->mReleased);
    EXPECT_EQ(*mRagdoll->GetValue(0), 3u);
    EXPECT_LT(mRagdoll->GetLinearVelocity().z, 0.0f);
    EXPECT_NEAR(mRagdoll->GetMaxLinearVelocity(), 12.0f, 0.5f);
    EXPECT_EQ(mObjects->GetJointCount(), 0);
}

TEST_F(ZombieRagdoll, ARagdollDeeperThanTheRollableStaysPinned) {
    mRagdoll->AddToWorld();
    mSlot->Activate();
    cPhysicsObject* prop = AddProp(COORD3(0.0f, 1.4f, 1.0f), COORD3(0.0f, 0.0f, 6.0f));
    mServices.mRollableObject = prop;
    tJointCinfo joint;
    joint.mObjectA = mRagdoll;
    joint.mObjectB = prop;
    mSlot->PinWithJoint(prop, joint, 5.0f);
    mSlot->Update(1.0f / 30.0f);
    EXPECT_NE(mSlot->mJoint, nullptr);
    EXPECT_EQ(mObjects->GetJointCount(), 1);
    EXPECT_FLOAT_EQ(mSlot->mLifeTimer, 5.0f);
    mSlot->Reset();
    EXPECT_EQ(mObjects->GetJointCount(), 0);
    EXPECT_EQ(mSlot->mState, cZombieRagdoll::STATE_FREE);
    EXPECT_FALSE(mInfo->mInstance->IsInWorld());
}

TEST_F(ZombieRagdoll, TheBoneMapStopsAtSixtyFourEntries) {
    physics::tRagdollFile file = ragdollwrite::MakeZombieRagdoll(5);
    physics::cSkeleton& anim = file.skeletons[0];
    for (int32_t b = anim.GetNumBones(); b < 70; ++b) {
        char bone[physics::BONE_NAME_SIZE];
        std::snprintf(bone, sizeof(bone), "extra%d", b);
        anim.AddBone(bone, 0, physics::tQsTransform{});
    }
    // Nodes standing for the two ragdoll bones, one of them past the row.
    const auto name = [&](int32_t bone, int32_t ragdollBone) {
        const std::string node = std::string("dummy01.") + file.skeletons[1].mBones[ragdollBone].name;
        ASSERT_LT(node.size(), sizeof(anim.mBones[bone].name));
        std::memcpy(anim.mBones[bone].name, node.c_str(), node.size() + 1);
    };
    name(40, 1);
    name(66, 0);
    Load(file);
    mSlot->mPart = 5;
    mSlot->BuildBoneMap();
    EXPECT_EQ(GetRagdollBoneKinds(), 1u << 5);
    const tRagdollBoneEntry* row = GetRagdollBoneRow(5);
    EXPECT_EQ(row[63].mIndex, 63);
    EXPECT_EQ(row[63].mSource, 1);
    EXPECT_EQ(row[40].mIndex, 1);
    EXPECT_EQ(row[40].mSource, 2);
    EXPECT_EQ(GetRagdollBoneRow(9), nullptr);
}

}  // namespace
