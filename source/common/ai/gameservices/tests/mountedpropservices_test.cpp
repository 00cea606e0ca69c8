// The props an actor mans, rides or throws, in a started game scene with nothing faked: a player mans
// the cannon, which aims with the main view's camera, fires from the player's position and, its shots
// spent, switches itself off through its event; a ball a rider is in rolls along the rider's heading;
// a bouncable's box phantom follows it in the physics world and lists the props inside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "library/physicslib/common/physicslib.h"
#include "library/physicslib/common/physicsobject.h"
#include "platform/physics/physics.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/bouncable.h"
#include "source/common/ai/environmentmanager/cannon.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/dynamicpropphysics.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/propcontrolword.h"
#include "source/common/ai/environmentmanager/propinstanceids.h"
#include "source/common/ai/environmentmanager/rideables.h"
#include "source/common/ai/environmentmanager/rollable.h"
#include "source/common/ai/environmentmanager/tests/propmodelbuilder.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/gameservices/zonebodies.h"
#include "source/common/ai/physics/physicsobjectfactory.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/assetfactoryobjects/item/infoitems.h"
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/render/renderview.h"

namespace {

using testsupport::MakeItem;

// Where each launch the scene sent starts, and its direction.
struct tLaunch {
    COORD3 mFrom;
    COORD3 mDirection;
    int32_t mInstanceId;
};
std::vector<tLaunch> gLaunches;

void ObserveLaunches(cScene*, const cBroadcastEvent& event) {
    if (event.mBroadcastType != cCreateAndLaunchPropBroadcastEvent::TYPE) return;
    const auto& launch = static_cast<const cCreateAndLaunchPropBroadcastEvent&>(event);
    gLaunches.push_back({launch.mRequest.mParams.mPosition, launch.mDirection, launch.mRequest.mParams.mInstanceId});
}

class MountedPropServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CreateLibPhysics(0x1100000));
        mOwnFactory = cGameObjectFactory::Instance() == nullptr;
        if (mOwnFactory) cGameObjectFactory::CreateInstance();
        mWorld = std::make_unique<gametest::cGameWorld>();
        cItemManager::SetInstance(&mItems);
        gLaunches.clear();
        mWorld->Broadcasts().SetSendObserver(ObserveLaunches);
    }
    void TearDown() override {
        mWorld->Broadcasts().SetSendObserver(nullptr);
        for (cDynamicProp* prop : mProps) {
            prop->ReleasePhysicsAndEffects(&mWorld->Scene(), true);
            prop->mModelInstance = nullptr;
            Environment()->DestroyPropByPointer(prop);
        }
        mBodies.RemoveAll();
        mWorld.reset();
        cItemManager::SetInstance(nullptr);
        if (mOwnFactory) cGameObjectFactory::DestroyInstance();
        DestroyLibPhysics();
        ResetPhysicsObjectIds();
    }
    cScene& Scene() { return mWorld->Scene(); }
    cEnvironmentManager* Environment() { return Scene().GetAIManager()->GetEnvironmentManager(); }
    // A metre box standing with its bottom at the point, its body in the world, under an id of the
    // local player's, who also controls it.
    cDynamicProp* Make(const cBaseItem* item, const char* name, const COORD3& at) {
        tDynamicPropParams params;
        params.mName = name;
        params.mItem = item;
        params.mPosition = at;
        params.mInstanceId = MakePropInstanceId(0, mNextRaw++);
        params.mControllingPlayer = 0;
        cDynamicProp* prop = Environment()->CreateDynamicProp(params);
        if (prop == nullptr) return nullptr;
        mProps.push_back(prop);
        prop->mTransform->mPosition = at;
        prop->mModelInstance = &mBoxInstance;
        // Through the prop, as the environment manager makes a prop's body: its game object first.
        if (prop->CreatePhysicsObject(&Scene(), name, 0, false) == nullptr) return nullptr;
        return prop;
    }
    // The zone's ground: a slab whose top is at height 0.
    void PlaceGround() {
        tZoneCollisionMesh ground;
        std::snprintf(ground.mName, sizeof(ground.mName), "%s", "ground_col");
        ground.mFlags = 0x21;
        ground.mVertexCount = 8;
        ground.mTriangleCount = 12;
        ASSERT_TRUE(ground.mVertices.Allocate(24));
        ASSERT_TRUE(ground.mIndices.Allocate(36));
        const COORD3 low(-40.0f, -1.0f, -40.0f), high(40.0f, 0.0f, 40.0f);
        for (int32_t corner = 0; corner < 8; ++corner) {
            ground.mVertices[corner * 3 + 0] = (corner & 1) ? high.x : low.x;
            ground.mVertices[corner * 3 + 1] = (corner & 2) ? high.y : low.y;
            ground.mVertices[corner * 3 + 2] = (corner & 4) ? high.z : low.z;
        }
        const uint32_t indices[36] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                      2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
        for (int32_t i = 0; i < 36; ++i) ground.mIndices[i] = indices[i];
        tZoneStaticBody body;
        body.mZone = 0;
        body.mMeshes = &ground;
        body.mMeshCount = 1;
        ASSERT_EQ(mBodies.Place(Scene().GetWorldPhysics()->GetObjectFactory(), body), 1);
    }
    // A frame of the scene at 30 frames a second (its physics steps in it), then the game object's
    // own update.
    void Frame(cDynamicPropExtension& object) {
        const float dt = 1.0f / 30.0f;
        Scene().Update(dt);
        object.Update(dt);
    }

    bool mOwnFactory = false;
    std::unique_ptr<gametest::cGameWorld> mWorld;
    testsupport::cBorrowedItems mItems;
    cZoneStaticBodies mBodies;
    testsupport::cPropModelBuilder mBoxBuilder;
    cModel mBoxModel = [this] {
        mBoxBuilder.DamageableMesh("COL_MAINShape", COORD3(-0.5f, 0.0f, -0.5f), COORD3(0.5f, 1.0f, 0.5f), 1, 0);
        return mBoxBuilder.Build();
    }();
    cTransModel mBoxInstance{&mBoxModel};
    std::vector<cDynamicProp*> mProps;
    int32_t mNextRaw = 100;
};

TEST_F(MountedPropServicesTest, APlayerMansTheCannonAimsWithTheMainViewFiresAndItsSpentShotsSwitchItOff) {
    auto ball = MakeItem<cPhysicsItem>("CannonBall");
    mItems.AddTopLevel(ball.get());
    auto item = MakeItem<cCannonItem>("Cannon");
    item->mItemName = cStringName("CannonBall");
    cDynamicProp* prop = Make(item.get(), "Cannon", COORD3(0.0f, 0.0f, 0.0f));
    ASSERT_NE(prop, nullptr);
    cCannon* cannon = prop->GetExtension() != nullptr ? prop->GetExtension()->AsCannon() : nullptr;
    ASSERT_NE(cannon, nullptr);
    cGameActor* player = Scene().GetPlayer(0);
    ASSERT_NE(player, nullptr);
    player->SetPosition(COORD3(1.0f, 0.0f, 2.0f));
    player->SetHeading(0.5f);
    // This world has no floor: the player's movement is locked so that it stays where it mans the cannon.
    player->GetStatusInfo().mControl.mMovementLock = 1;
    // The main view looks up at 36.87 degrees: its up axis leans back by as much.
    cRenderView* view = mWorld->Game().GetViewport(cCannon::CAMERA_VIEWPORT);
    ASSERT_NE(view, nullptr);
    cCameraRecord& camera = view->GetCamera();
    camera.mLook = COORD3(0.0f, 0.6f, 0.8f);
    camera.mUp = COORD3(0.0f, 0.8f, -0.6f);

    ASSERT_TRUE(cannon->Use(player));
    EXPECT_EQ(cannon->GetOwnerPlayer(), 0) << "the player's own index owns the manned cannon";
    Frame(*cannon);
    const QUAT expected = QUAT::FromAxisAngle(COORD3(1.0f, 0.0f, 0.0f), -std::acos(0.8f), false);
    EXPECT_NEAR(cannon->GetBarrelRotation().x, expected.x, 1e-4f);
    EXPECT_NEAR(cannon->GetBarrelRotation().w, expected.w, 1e-4f);
    const QUAT turned = QUAT::FromAxisAngle(COORD3(0.0f, 1.0f, 0.0f), 0.5f, false);
    EXPECT_NEAR(prop->mTransform->mRotation.y, turned.y, 1e-4f) << "the cannon turns with its user";

    cannon->Fire();
    ASSERT_EQ(gLaunches.size(), 1u);
    const COORD3 from = gLaunches[0].mFrom;
    EXPECT_NEAR(from.x, 1.0f, 1e-4f);
    EXPECT_NEAR(from.y, cCannon::LAUNCH_LIFT + 0.6f * cCannon::LAUNCH_AHEAD, 1e-4f);
    EXPECT_NEAR(from.z, 2.0f + 0.8f * cCannon::LAUNCH_AHEAD, 1e-4f);
    EXPECT_NEAR(gLaunches[0].mDirection.y, 0.6f, 1e-4f);
    cDynamicProp* shot = Environment()->GetDynamicPropByInstanceId(gLaunches[0].mInstanceId);
    ASSERT_NE(shot, nullptr) << "the launch made its projectile";
    EXPECT_EQ(shot->mItemDef, ball.get());

    // The second shot after the reload; once the reload after it runs out the cannon's own event
    // switches it off, accepted from its owner.
    for (int32_t frame = 0; frame < 70 && cannon->GetReload() > 0.0f; ++frame) Frame(*cannon);
    cannon->Fire();
    EXPECT_EQ(cannon->GetShots(), 0);
    EXPECT_TRUE(cannon->IsActive());
    for (int32_t frame = 0; frame < 70 && cannon->IsActive(); ++frame) Frame(*cannon);
    EXPECT_FALSE(cannon->IsActive());
    EXPECT_GT(cannon->GetRecharge(), 0.0f);
}

TEST_F(MountedPropServicesTest, ABallRollsAlongItsRidersHeadingAndNotForARiderAnotherMachineDrives) {
    PlaceGround();
    auto item = MakeItem<cRollableItem>("HamsterBall");
    item->mPropType = cRollable::ENTERABLE_TYPE;
    item->mMaxSpeed = 8.0f;
    const bool savedBoost = gRollableAlwaysBoost;
    // The held boost pushes along the rider's way without a pad.
    gRollableAlwaysBoost = true;
    struct tCase {
        float mHeading;
        bool mRemote;
        float mForceX;  // the drive force's sign along x, 0 for none
        float mForceZ;
    };
    const tCase cases[] = {
        {0.5f * 3.14159265f, false, 1.0f, 0.0f},
        {3.14159265f, false, 0.0f, -1.0f},
        {0.5f * 3.14159265f, true, 0.0f, 0.0f},
    };
    float x = 0.0f;
    for (const tCase& c : cases) {
        cDynamicProp* prop = Make(item.get(), "HamsterBall", COORD3(x, 0.0f, 0.0f));
        x += 10.0f;
        ASSERT_NE(prop, nullptr);
        cRollable* ball = prop->GetExtension() != nullptr ? prop->GetExtension()->AsRollable() : nullptr;
        ASSERT_NE(ball, nullptr);
        gametest::cTestActor rider(*mWorld);
        rider.SetHeading(c.mHeading);
        rider.mNotLocallyControlled = c.mRemote;
        // The rider's player holds the ball's claim, as its use gives it.
        ASSERT_NE(prop->mControl, nullptr);
        SetRenderLayerBits(*prop->mControl, 0, 2, true);
        ASSERT_TRUE(ball->Use(&rider));
        for (int32_t frame = 0; frame < 10; ++frame) Frame(*ball);
        const auto sign = [](float v) { return v > 1.0f ? 1.0f : (v < -1.0f ? -1.0f : 0.0f); };
        EXPECT_EQ(sign(ball->GetForceX()), c.mForceX) << "heading " << c.mHeading << " remote " << c.mRemote;
        EXPECT_EQ(sign(ball->GetForceZ()), c.mForceZ) << "heading " << c.mHeading << " remote " << c.mRemote;
        if (c.mForceX > 0.0f) {
            EXPECT_GT(prop->GetLinearVelocity().x, 0.1f) << "the ball rolls off";
        }
        ball->Use(&rider);
        EXPECT_EQ(ball->GetActorInsideUs(), nullptr);
    }
    gRollableAlwaysBoost = savedBoost;
}

// A ball and a train car make their own kind of body through their prop: the body's filter is the
// train car's, the ball's body is dynamic.
TEST_F(MountedPropServicesTest, ABallAndATrainCarGetTheirBodiesThroughTheirProp) {
    auto ballItem = MakeItem<cRollableItem>("HamsterBall");
    ballItem->mPropType = cRollable::ENTERABLE_TYPE;
    cDynamicProp* ball = Make(ballItem.get(), "HamsterBall", COORD3(0.0f, 0.0f, 0.0f));
    ASSERT_NE(ball, nullptr);
    ASSERT_NE(ball->GetPhysicsObject(), nullptr);
    EXPECT_EQ(GetPropPhysicsKit().GetMotionType(*ball->GetPhysicsObject()), MOTION_DYNAMIC);
    auto carItem = MakeItem<cKCTrainItem>("KCTrainCar");
    cDynamicProp* car = Make(carItem.get(), "KCTrainCar", COORD3(5.0f, 0.0f, 0.0f));
    ASSERT_NE(car, nullptr);
    ASSERT_NE(car->GetExtension() != nullptr ? car->GetExtension()->AsKCTrain() : nullptr, nullptr);
    ASSERT_NE(car->GetPhysicsObject(), nullptr);
    EXPECT_EQ(GetPropPhysicsKit().GetFilter(*car->GetPhysicsObject()), cKCTrain::CREATED_FILTER);
}

TEST_F(MountedPropServicesTest, ABouncablesPhantomFollowsItListsThePropsInItsBoxAndLeavesWithIt) {
    physics::cWorld* world = physics::cWorld::Get();
    ASSERT_NE(world, nullptr);
    const int32_t phantoms = world->GetNumPhantoms();
    auto info = MakeItem<cBouncableInfoItem>("BounceInfo");
    info->mMaxZombiesToHit = 3;
    auto frisbee = MakeItem<cPlayerWeaponItem>("Frisbee");
    frisbee->AddChild(info.get());
    frisbee->Finalise();
    auto crate = MakeItem<cPhysicsItem>("Crate");
    cDynamicProp* near = Make(crate.get(), "Crate", COORD3(3.0f, 0.0f, 0.0f));
    cDynamicProp* far = Make(crate.get(), "Crate", COORD3(9.0f, 0.0f, 0.0f));
    cDynamicProp* prop = Make(frisbee.get(), "Frisbee", COORD3(0.0f, 0.0f, 0.0f));
    ASSERT_NE(prop, nullptr);
    cBouncable* bouncable = prop->GetExtension() != nullptr ? prop->GetExtension()->AsBouncable() : nullptr;
    ASSERT_NE(bouncable, nullptr);
    EXPECT_EQ(world->GetNumPhantoms(), phantoms + 1) << "the bouncable's box is in the world";

    Frame(*bouncable);
    // The bouncable is the only one with a phantom, so it holds the first handle.
    tBounceCollidable inside[8];
    const int32_t count = GetBouncableServices().GetPhantomOverlaps(0, inside, 8);
    std::vector<cProp*> props;
    for (int32_t i = 0; i < count; ++i) props.push_back(inside[i].mProp);
    EXPECT_NE(std::find(props.begin(), props.end(), near), props.end()) << "a crate 3 m off lies in the box";
    EXPECT_EQ(std::find(props.begin(), props.end(), far), props.end()) << "one 9 m off does not";
    tBounceCollidable hits[cBouncableServices::MAX_RAY_HITS];
    ASSERT_GE(GetBouncableServices().CastRay(0, COORD3(1.0f, 0.5f, 0.0f), COORD3(4.5f, 0.5f, 0.0f), nullptr, nullptr,
                                             hits, cBouncableServices::MAX_RAY_HITS),
              1);
    EXPECT_EQ(hits[0].mProp, near) << "a ray through the box names the crate it meets";

    // Only the machine of the player who owns the prop bounces it.
    EXPECT_FALSE(GetBouncableServices().IsOwnedLocally(*prop));
    prop->SetOwnerActor(Scene().GetPlayer(0));
    EXPECT_TRUE(GetBouncableServices().IsOwnedLocally(*prop));

    prop->ReleasePhysicsAndEffects(&Scene(), true);
    prop->mModelInstance = nullptr;
    Environment()->DestroyPropByPointer(prop);
    mProps.pop_back();
    Scene().Update(1.0f / 30.0f);
    EXPECT_EQ(world->GetNumPhantoms(), phantoms) << "the box left the world with its prop";
}

}  // namespace
