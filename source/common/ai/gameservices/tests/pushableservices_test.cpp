// The game's answers to a pushable, in a started game scene with nothing faked: a scripted push
// places a cart in front of its pusher with its wheels on the zone's ground, found by the physics
// world's ground casts; the pusher's side, heading and animation states answer for themselves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>

#include "library/physicslib/common/physicslib.h"
#include "library/renderlib/common/model.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/pushable.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/gameservices/tests/startedscene.h"
#include "source/common/ai/gameservices/zonebodies.h"
#include "source/common/ai/gameservices/pushableservices.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/ai/tests/zombiepools.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/gameactors/tests/animstatefixture.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

constexpr float FRAME = 1.0f / 30.0f;

// The zone's ground, a slab whose top is at height 0, as a zone collision mesh wound outwards; flags
// 0x21 make it static world.
void GroundMesh(tZoneCollisionMesh& mesh) {
    const COORD3 low(-20.0f, -1.0f, -20.0f), high(20.0f, 0.0f, 20.0f);
    std::snprintf(mesh.mName, sizeof(mesh.mName), "%s", "ground_col");
    mesh.mFlags = 0x21;
    mesh.mVertexCount = 8;
    mesh.mTriangleCount = 12;
    ASSERT_TRUE(mesh.mVertices.Allocate(24));
    ASSERT_TRUE(mesh.mIndices.Allocate(36));
    for (int32_t corner = 0; corner < 8; ++corner) {
        mesh.mVertices[corner * 3 + 0] = (corner & 1) ? high.x : low.x;
        mesh.mVertices[corner * 3 + 1] = (corner & 2) ? high.y : low.y;
        mesh.mVertices[corner * 3 + 2] = (corner & 4) ? high.z : low.z;
    }
    const uint32_t indices[36] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                  2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    for (int32_t i = 0; i < 36; ++i) mesh.mIndices[i] = indices[i];
}

class PushableServicesTest : public gametest::cStartedSceneTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(CreateLibPhysics(0x1100000));
        StartScene();
        ASSERT_NE(mWorld->Scene().GetWorldPhysics(), nullptr);
        tZoneCollisionMesh ground;
        GroundMesh(ground);
        tZoneStaticBody body;
        body.mZone = 0;
        body.mMeshes = &ground;
        body.mMeshCount = 1;
        ASSERT_EQ(mBodies.Place(mWorld->Scene().GetWorldPhysics()->GetObjectFactory(), body), 1);
    }
    void TearDown() override {
        for (cDynamicProp* prop : mProps) {
            prop->mModelInstance = nullptr;
            Environment().DestroyPropByPointer(prop);
        }
        mBodies.RemoveAll();
        StopScene();
        DestroyLibPhysics();
        ResetPhysicsObjectIds();
    }
    cZoneStaticBodies mBodies;
    std::vector<cDynamicProp*> mProps;
};

TEST_F(PushableServicesTest, AScriptedPushPlacesTheCartInFrontOfItsPusherWithItsWheelsOnTheGround) {
    // A cart whose handle is a metre up at its back and whose four wheels stand at its floor.
    tModelLocator locators[5];
    const int32_t types[5] = {cPushable::LOCATOR_HANDLE, cPushable::LOCATOR_LEFT_FRONT, cPushable::LOCATOR_RIGHT_FRONT,
                              cPushable::LOCATOR_LEFT_BACK, cPushable::LOCATOR_RIGHT_BACK};
    const COORD3 places[5] = {
        {0.0f, 1.0f, -0.5f}, {-0.4f, 0.0f, 1.0f}, {0.4f, 0.0f, 1.0f}, {-0.4f, 0.0f, 0.0f}, {0.4f, 0.0f, 0.0f}};
    for (int32_t i = 0; i < 5; ++i) {
        locators[i].mType = types[i];
        locators[i].mNameHash = i == 0 ? cPushable::HANDLE_INDEX : 0;
        locators[i].mTranslation = places[i];
        locators[i].mBone = -1;
    }
    cModel model(1, 0);
    model.SetLocators(locators, 5);
    cTransModel instance(&model);
    std::unique_ptr<cPushableItem> item = testsupport::MakeItem<cPushableItem>("UtilityCart");
    item->mPushableType = 1;
    tDynamicPropParams params;
    params.mItem = item.get();
    params.mName = "UtilityCart";
    cDynamicProp* prop = Environment().CreateDynamicProp(params);
    ASSERT_NE(prop, nullptr);
    mProps.push_back(prop);
    prop->mModelInstance = &instance;
    prop->mTransform->mFlag2 |= tPropFlags::FLAG2_READY;
    cPushable* cart = prop->GetExtension() != nullptr ? prop->GetExtension()->AsPushable() : nullptr;
    ASSERT_NE(cart, nullptr);

    // The pusher walks along +x (heading a quarter turn) with its hand 0.9 m up.
    cGameActor* pusher = mWorld->Scene().GetPlayer(0);
    ASSERT_NE(pusher, nullptr);
    const float heading = 1.5707964f;
    pusher->SetHeading(heading);
    for (int32_t frame = 0; frame < 10; ++frame) {
        pusher->SetPosition(COORD3(0.1f * static_cast<float>(frame), 0.9f, 0.0f));
        cart->PlaceForPusher(FRAME, *pusher);
    }
    const COORD3 at = prop->mTransform->mPosition;
    EXPECT_NEAR(at.y, 0.0f, 0.05f) << "the back wheels stand on the ground, not 0.1 m in it";
    EXPECT_NEAR(at.x, 0.9f + 0.5f, 0.05f) << "the handle in the hand, the cart ahead of it";
    EXPECT_NEAR(at.z, 0.0f, 0.05f);
    const COORD3 forward = prop->mTransform->mRotation.RotateVector(COORD3(0.0f, 0.0f, 1.0f));
    EXPECT_NEAR(forward.x, 1.0f, 1e-3f) << "the cart faces the pusher's way";

    // What the cart asks of its pusher.
    cPushableServices& services = GetPushableServices();
    const COORD3 pushing = services.GetForwardVector(*pusher);
    EXPECT_NEAR(pushing.x, 1.0f, 1e-5f);
    EXPECT_NEAR(pushing.z, 0.0f, 1e-5f);
    EXPECT_FALSE(services.IsRemote(*pusher));
    EXPECT_EQ(services.GetLocalPlayerIndex(), mWorld->Scene().GetLocalUserPlayer());
    EXPECT_FALSE(services.IsMinigameArena());
    item->mInteractDistance = 1.75f;
    EXPECT_FLOAT_EQ(services.GetPickUpRadius(*cart), 1.75f) << "the cart's own reach";
    const struct {
        int32_t mState;
        bool mLift, mFrontLift, mRideIdle;
    } cases[] = {{595, true, false, false},
                 {607, true, false, false},
                 {601, false, true, false},
                 {602, false, false, true},
                 {598, false, false, false}};
    for (const auto& c : cases) {
        PutInAnimState(pusher, c.mState);
        EXPECT_EQ(services.IsInLiftAnimState(*pusher), c.mLift) << c.mState;
        EXPECT_EQ(services.IsInFrontLiftAnimState(*pusher), c.mFrontLift) << c.mState;
        EXPECT_EQ(services.IsInAnimState602(*pusher), c.mRideIdle) << c.mState;
    }
}

// What a pushable does to its pusher and to the zombies on its seats, answered by the started game:
// a head-on knock-back reaches the pusher's controller as a push, the wheelchair's points reach this
// machine's record, and a chipped zombie goes back to the zombie manager for reuse.
TEST(PushableGameAnswers, KnockBackPointsAndChippingReachTheirSubsystems) {
    const bool ownGameData = cGameData::Instance() == nullptr;
    if (ownGameData) cGameData::Create();
    cPlayerDataTracker* tracker = cGameData::Instance()->GetTracker();
    ASSERT_NE(tracker, nullptr);
    const int32_t saved = tracker->mPrestigePoints;
    {
        gametest::cGameWorld world;
        cGamePushableServices services;
        cGameActor* pusher = world.Scene().GetPlayer(world.Scene().GetLocalUserPlayer());
        ASSERT_NE(pusher, nullptr);
        services.KnockBack(*pusher, COORD3(0.0f, 0.0f, -8.0f));
        EXPECT_TRUE(pusher->GetStatusInfo().mPushVelocitySet);
        EXPECT_FLOAT_EQ(pusher->GetStatusInfo().GetPushVelocity().z, -8.0f);

        cZombieManager& zombies = *world.Scene().GetZombieManager();
        ASSERT_TRUE(testsupport::PrepareZombiePools(zombies, 0));
        cZombieInfo* zombie =
            testsupport::MakePoolZombie(zombies, &world.Scene(), COORD3(2.0f, 0.0f, 1.0f), 0, true);
        ASSERT_NE(zombie, nullptr);
        const int32_t before = tracker->mPrestigePoints;
        services.AwardPoints(*zombie, 20);
        EXPECT_GE(tracker->mPrestigePoints, before + 20) << "20 points, raised by the player's bonus";

        zombies.ClearProcessing();
        services.ChipZombie(*zombie, world.Scene().GetLocalUserPlayer());
        ASSERT_EQ(zombies.GetProcessingCount(), 1);
        EXPECT_EQ(zombies.GetProcessingEntry(0) & cZombieManager::PROCESSING_INDEX_MASK,
                  static_cast<uint16_t>(zombie->GetZombieIndex()));
    }
    tracker->mPrestigePoints = saved;
    if (ownGameData) cGameData::Destroy();
}

TEST_F(PushableServicesTest, TakingAndLettingGoOfACartAttachesItToThePusherAndDetachesIt) {
    std::unique_ptr<cPushableItem> item = testsupport::MakeItem<cPushableItem>("UtilityCart");
    item->mPushableType = 1;
    tDynamicPropParams params;
    params.mItem = item.get();
    params.mName = "UtilityCart";
    cDynamicProp* prop = Environment().CreateDynamicProp(params);
    ASSERT_NE(prop, nullptr);
    mProps.push_back(prop);
    cPushable* cart = prop->GetExtension() != nullptr ? prop->GetExtension()->AsPushable() : nullptr;
    ASSERT_NE(cart, nullptr);
    cPlayerActor* pusher = mWorld->ActivePlayer(0);
    pusher->mRole = ROLE_PLAYER;  // as its spawn makes it
    cart->SetPusher(pusher, true);
    EXPECT_EQ(pusher->GetStatusInfo().mAttachedPushable.Get(), prop) << "the attachment manager holds it for him";
    // Letting go, as the pusher's release tells of it.
    GetPushableServices().OnPushableReleased(*pusher, *cart);
    EXPECT_EQ(pusher->GetStatusInfo().mAttachedPushable.Get(), nullptr);
    // The cart goes before its definition.
    mProps.pop_back();
    Environment().DestroyPropByPointer(prop);
}

}  // namespace
