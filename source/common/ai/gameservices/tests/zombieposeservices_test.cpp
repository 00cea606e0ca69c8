// What the game answers from a zombie's pose and body: the skeleton's bones for props, the handler
// services' bone and render matrices, the pushables' bones and the zombie tank's body.
#include <gtest/gtest.h>

#include <cstdint>

#include "library/renderlib/common/animationposebuffer.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/renderobject.h"
#include "source/common/ai/gameservices/gameobjectservices.h"
#include "source/common/ai/gameservices/handlerservices.h"
#include "source/common/ai/gameservices/pushableservices.h"
#include "source/common/ai/gameservices/zombietankservices.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetmanagers/zombieassetanimmanager.h"
#include "source/common/assets/assetmanagers/zombieassetphysicsmanager.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"
#include "tools/renderdata/renderdata.h"

namespace {

// Checks the pose and body answers of the game object, handler, pushable and tank services on a
// pooled zombie and a model built from sample data. SetUp makes the model instance but does not
// install it as the skeleton, so the bone test can step from no skeleton, to a skeleton without a
// pose, to a computed pose. The body test likewise starts without a physics body and then acquires
// one. The render singleton is shared between tests, so it is cleared at both ends.
class ZombiePoseServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        cSubmitRender::Instance().Clear();
        ASSERT_TRUE(renderdata::MakeModelImage(renderdata::SampleCharacter(), &mImage));
        // The image bytes are passed by pointer; mImage is a member rather than a local so that
        // they outlast SetUp.
        const int32_t handle = cSubmitRender::Instance().CreateModel(mImage.data(), static_cast<uint32_t>(mImage.size()),
                                                                     "zombie.big", 0, 0);
        mSkeleton = cSubmitRender::Instance().CreateModelInstance(handle);
        ASSERT_NE(mSkeleton, nullptr);
        cZombieManager& zombies = Zombies();
        for (int32_t set = 0; set < cZombieManager::NUM_BODY_TYPES; ++set) zombies.SetBodyTypeLoaded(set, true);
        tZombiePoolConfig config;
        config.mTotal = 10;
        config.mPoolCount = cZombieManager::NUM_POOLS;
        // A fraction of 1.0 gives the shared pool all 10 zombies of mTotal. The pools have to be
        // allocated before CreateZombie can take from them.
        config.mFraction[cZombieManager::SHARED_POOL] = 1.0f;
        ASSERT_TRUE(zombies.AllocateZombies(config));
        tZombieCreateRequest request;
        // A position away from the origin, so that a translation read back later can be told from
        // that of an identity matrix.
        request.mPosition = COORD3(1.0f, 0.0f, 2.0f);
        mZombie = zombies.CreateZombie(request);
        ASSERT_NE(mZombie, nullptr);
    }
    // Runs even when an assertion in SetUp has failed, so mZombie may still be null here. The
    // animation manager lets go of the skeleton before it is deleted, or it would be left holding
    // a dangling pointer.
    void TearDown() override {
        if (mZombie != nullptr) mZombie->ReleaseAllResources();
        Zombies().GetAnimManager()->SetSkeleton(nullptr);
        delete mSkeleton;
        cSubmitRender::Instance().Clear();
    }
    cZombieManager& Zombies() { return *mWorld.Scene().GetZombieManager(); }

    gametest::cGameWorld mWorld;
    renderdata::tBytes mImage;
    cModel* mSkeleton = nullptr;
    cZombieInfo* mZombie = nullptr;
};

TEST_F(ZombiePoseServicesTest, TheBonesComeFromTheSkeletonAndTheZombiesPose) {
    cGameGameObjectServices objects;
    cGameHandlerServices handlers;
    cGamePushableServices pushables;
    // Before the skeleton is loaded no bone exists, so no prop attaches to one.
    EXPECT_EQ(objects.GetZombieBoneCount(*mZombie), 0);
    MATRIX44 matrix;
    EXPECT_FALSE(handlers.GetZombieBoneMatrix(mZombie, 0, &matrix));

    Zombies().GetAnimManager()->SetSkeleton(mSkeleton);
    EXPECT_EQ(objects.GetZombieBoneCount(*mZombie), 3);
    EXPECT_EQ(handlers.GetZombieBoneCount(mZombie), 3);
    // Without a pose the render matrix stands in for every bone.
    ASSERT_TRUE(handlers.GetZombieBoneMatrix(mZombie, 2, &matrix));
    // Bone 2 answers with the zombie's own place, (1, 0, 2), because no pose buffer has been
    // acquired yet.
    EXPECT_EQ(matrix.GetTranslation(), COORD3(1.0f, 0.0f, 2.0f));

    cAnimationPoseBuffer* pose = mZombie->AcquirePoseBuffer();
    ASSERT_NE(pose, nullptr);
    ASSERT_EQ(pose->GetNumBones(), 3);
    pose->ResetToRestPose();
    // The zombie's position goes in as the root matrix, so the bone positions come out in world
    // space. This has to follow the reset to the rest pose and come before a bone is read.
    pose->ComputeModelMatrices(MATRIX44::MakeTranslation(COORD3(1.0f, 0.0f, 2.0f)));
    ASSERT_TRUE(handlers.GetZombieBoneMatrix(mZombie, 1, &matrix));
    EXPECT_EQ(matrix.GetTranslation(), pose->GetBonePosition(1));
    // The sample character has three bones, so 0 to 2 are valid; one past the end and a negative
    // index must both be refused rather than answered with the render matrix.
    EXPECT_FALSE(handlers.GetZombieBoneMatrix(mZombie, 3, &matrix)) << "a bone the skeleton lacks";
    EXPECT_FALSE(handlers.GetZombieBoneMatrix(mZombie, -1, &matrix));
    COORD3 head;
    ASSERT_TRUE(pushables.GetZombieBonePosition(*mZombie, 2, head));
    EXPECT_EQ(head, pose->GetBonePosition(2));
    EXPECT_FLOAT_EQ(pushables.GetZombieRootHeight(*mZombie), pose->GetBonePosition(0).y);
}

TEST_F(ZombiePoseServicesTest, TheTankMovesAndLayersTheZombiesBody) {
    cGameZombieTankServices tank;
    cGameHandlerServices handlers;
    // Zero is the answer for a missing body as well as for a body whose filter was set to 0, as
    // happens below.
    EXPECT_EQ(tank.GetZombiePhysicsLayer(*mZombie), 0) << "no body yet";
    tZombiePhysicsEntry* body = mZombie->AcquirePhysicsBody();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(tank.GetZombiePhysicsLayer(*mZombie), static_cast<int32_t>(cZombieInfo::FILTER_ZOMBIE));
    tank.SetZombiePhysicsLayer(*mZombie, 0);
    EXPECT_EQ(body->GetCollisionFilter(), 0u);
    tank.SetZombiePosition(*mZombie, COORD3(4.0f, 0.0f, 5.0f));
    EXPECT_EQ(mZombie->GetPosition(), COORD3(4.0f, 0.0f, 5.0f));
    EXPECT_EQ(body->mPosition.x, 4.0f);
    EXPECT_EQ(body->mPosition.z, 5.0f);
    handlers.StopZombieBody(mZombie);
    handlers.PlaceZombieBody(mZombie);
    // The zombie itself was moved along with its body, so placing the body again must leave x at 4
    // and not take it back to the 1 it was created at.
    EXPECT_EQ(body->mPosition.x, 4.0f);
}

}  // namespace
