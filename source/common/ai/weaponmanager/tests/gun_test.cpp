// Guns firing the shots every machine receives: a shot one machine sends fires the same bullet on both
// machines of a session; a stored shot fires once, with all its pellets, on the gun's next update; a second shot before then and a shot while a reload is due are refused; the item's
// counts are bounded and the clip either wraps or asks for a reload; no free bullet still counts the
// shot; a removed prop leaves the gun's record; and the "GunShotFired" handler drops a shot that names no gun or carries ends that are not
// numbers or lie too far apart; a shot sounds once and is heard flying by only near the listener, the
// ricochet sounds stay loaded while the prop asks for them, only a player's own shot wears the gun, and a
// gun's linked props written on one machine link the same props on the other.
#include "source/common/ai/environmentmanager/launchers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "library/physicslib/common/collisiongroupmanager.h"
#include "library/renderlib/common/animationposebuffer.h"
#include "library/renderlib/common/model.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/aistreams.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/bullet.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/tests/propmodelbuilder.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/gameservices/survivorworldservices.h"
#include "source/common/ai/physics/actorproxies.h"
#include "source/common/ai/physics/worldcollisionlistener.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/ai/weaponmanager/tests/scriptedshotworld.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/core/tests/twoscenesession.h"

namespace {

class GunTest : public ::testing::Test {
protected:
    void SetUp() override {
        mOwnFactory = cGameObjectFactory::Instance() == nullptr;
        if (mOwnFactory) cGameObjectFactory::CreateInstance();
        mWorld = std::make_unique<gametest::cGameWorld>();
        mPlayer = mWorld->ActivePlayer(0);
    }
    void TearDown() override {
        Environment().ResetBullets();
        Environment().DestroyAllObjects();
        mWorld.reset();
        if (mOwnFactory) cGameObjectFactory::DestroyInstance();
    }
    cEnvironmentManager& Environment() { return *mWorld->Scene().GetAIManager()->GetEnvironmentManager(); }
    // A gun nobody holds for an item of these counts; a gunship's gun starts its bullets with no holder.
    cGun* MakeGun(int32_t pellets, int32_t perClip, bool requiresReload, bool gunship = true) {
        auto item = testsupport::MakeItem<cFirearmItem>("TestGun");
        item->mNumPelletsPerShot = pellets;
        item->mMaxBulletsPerClip = perClip;
        item->mRequiresReload = requiresReload;
        item->mIsGunship = gunship;
        item->mBaseBulletDamage = 10.0f;
        cDynamicProp* prop = mWorld->MakeProp("TestGun", item.get());
        mItems.push_back(std::move(item));
        cDynamicPropExtension* behaviour = prop != nullptr ? prop->GetExtension() : nullptr;
        return behaviour != nullptr ? behaviour->AsGun() : nullptr;
    }
    bool Shoot(cGun& gun) {
        return gun.ProcessShotEvent(mPlayer, nullptr, COORD3(0.0f, 1.0f, 0.0f), COORD3(0.0f, 1.0f, 50.0f),
                                    COORD3(0.0f, 0.0f, 1.0f), 0.0f);
    }
    int32_t LiveBullets() {
        int32_t live = 0;
        for (int32_t i = 0; i < cEnvironmentManager::NUM_BULLETS; ++i)
            if (cBullet* bullet = Environment().GetBullet(i); bullet != nullptr && bullet->IsLive()) ++live;
        return live;
    }
    void Dispatch(cGunShotFiredBroadcastEvent& event) {
        tBroadcastMessage envelope;
        envelope.Init(event.TYPE, BROADCAST_NORMAL, 1, 0.0f, 0.0f, 0.0f, true);
        mWorld->Broadcasts().GetHandler(event.TYPE)(&mWorld->Scene(), envelope, &event);
    }

    bool mOwnFactory = false;
    std::unique_ptr<gametest::cGameWorld> mWorld;
    cGameActor* mPlayer = nullptr;
    std::vector<std::unique_ptr<cFirearmItem>> mItems;
};

TEST_F(GunTest, AStoredShotFiresOnceWithAllItsPelletsOnTheNextUpdate) {
    cGun* gun = MakeGun(8, 4, false);
    ASSERT_NE(gun, nullptr);
    EXPECT_EQ(gun->GetPelletsPerShot(), 8);
    EXPECT_TRUE(Shoot(*gun));
    EXPECT_FALSE(Shoot(*gun)) << "a second shot before the update is refused";
    EXPECT_EQ(LiveBullets(), 0) << "nothing flies before the gun's update";
    gun->Update(1.0f / 30.0f);
    EXPECT_FALSE(gun->IsFireRequested());
    EXPECT_EQ(LiveBullets(), 8) << "one aimed bullet and seven pellets";
    EXPECT_EQ(gun->GetShotCount(), 8);
    gun->Update(1.0f / 30.0f);
    EXPECT_EQ(gun->GetShotCount(), 8) << "the stored shot fires once";
    EXPECT_TRUE(Shoot(*gun)) << "the next shot is taken once the last one fired";
}

// A gun nobody holds fires from its model's launch point pulled back along its aim, or from the prop
// itself when its model has none; a launcher launches from the same point.
TEST_F(GunTest, AnUnheldGunsMuzzleIsItsLaunchPointPulledBackAlongItsAim) {
    testsupport::cPropModelBuilder withNode;
    withNode.Bone("root", -1, COORD3(0.0f, 0.0f, 0.0f))
        .Locator(LOCATORTYPE_PROJECTILE_LAUNCH_POSITION, HashName("muzzle"), COORD3(0.0f, 0.5f, 0.5f));
    testsupport::cPropModelBuilder withoutNode;
    withoutNode.Bone("root", -1, COORD3(0.0f, 0.0f, 0.0f));
    const cModel models[2] = {withNode.Build(), withoutNode.Build()};
    struct tCase {
        const char* mWhat;
        const cModel* mModel;
        COORD3 mMuzzle;  // the prop stands at (2, 0, 3), turned a quarter about y, aiming along +x
    };
    const tCase cases[] = {
        {"a launch point", &models[0], COORD3(2.5f - cGun::UNHELD_MUZZLE_PULL_BACK, 0.5f, 3.0f)},
        {"no launch point", &models[1], COORD3(2.0f - cGun::UNHELD_MUZZLE_PULL_BACK, 0.0f, 3.0f)},
        {"no model", nullptr, COORD3(2.0f - cGun::UNHELD_MUZZLE_PULL_BACK, 0.0f, 3.0f)},
    };
    std::vector<std::unique_ptr<cTransModel>> instances;
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        cGun* gun = MakeGun(1, 12, false);
        ASSERT_NE(gun, nullptr);
        cDynamicProp* prop = gun->GetOwner();
        if (c.mModel != nullptr) {
            instances.push_back(std::make_unique<cTransModel>(c.mModel));
            prop->mModelInstance = instances.back().get();
        }
        prop->SetPosition(COORD3(2.0f, 0.0f, 3.0f));
        prop->SetRotation(QUAT::FromAxisAngle(COORD3(0.0f, 1.0f, 0.0f), 0.5f * PI, false));
        gun->mAimDirection = COORD3(1.0f, 0.0f, 0.0f);
        COORD3 muzzle, direction;
        gun->GetMuzzle(muzzle, &direction);
        EXPECT_NEAR(muzzle.x, c.mMuzzle.x, 1e-4f);
        EXPECT_NEAR(muzzle.y, c.mMuzzle.y, 1e-4f);
        EXPECT_NEAR(muzzle.z, c.mMuzzle.z, 1e-4f);
        const COORD3 launch = GetWeaponMuzzle(prop);
        EXPECT_NEAR(launch.x - muzzle.x, cGun::UNHELD_MUZZLE_PULL_BACK, 1e-4f);
        prop->mModelInstance = nullptr;
    }
}

// A held gun is read where the hand holds it by its grip: its muzzle node in that frame, along the
// gun's forward axis, pulled back onto the holder's body line; with the own-muzzle flag it fires from
// its own nodes as an unheld gun does. Its update puts it in the hand, and its body then shares a
// collision group with the holder's proxy, so that it never pushes him.
TEST_F(GunTest, AHeldGunIsReadFromTheHandThatHoldsItAndFollowsIt) {
    cGun* gun = MakeGun(1, 12, false, false);
    ASSERT_NE(gun, nullptr);
    cDynamicProp* prop = gun->GetOwner();
    testsupport::cPropModelBuilder builder;
    builder.Bone("root", -1, COORD3(0.0f, 0.0f, 0.0f))
        .Locator(GetHoldLocatorType(0, prop->mCarryKind), prop->mAttachLocatorName, COORD3(0.0f, 0.0f, -0.15f))
        .Locator(LOCATORTYPE_PROJECTILE_LAUNCH_POSITION, HashName("muzzle"), COORD3(0.0f, 0.0f, 0.15f))
        .Flags(cModel::FLAG_AXES);
    const cModel model = builder.Build();
    cTransModel instance(&model);
    prop->mModelInstance = &instance;
    prop->mAttachBone = BONE_RIGHT_HAND_PROP;
    prop->SetPosition(COORD3(7.0f, 0.0f, 7.0f));
    gun->mAimDirection = COORD3(1.0f, 0.0f, 0.0f);
    gun->mParentLink.mParent.SetActor(mPlayer);
    // The hand is posed turned a quarter about y: the gun points along the hand, its muzzle 0.3 on
    // from the grip.
    auto* player = static_cast<cPlayerActor*>(mPlayer);
    MATRIX44 unused;
    player->GetObjectNodeWorldMatrix(unused, player->FindBoneIndex(BONE_ROOT), false, 0);
    player->mUseStoredPose = true;
    MATRIX44 pose = MatrixFromAxisAngle(COORD3(0.0f, 1.0f, 0.0f), 0.5f * PI);
    pose.SetTranslation(COORD3(1.0f, 1.2f, 0.0f));
    const int32_t bone = player->FindBoneIndex(BONE_RIGHT_HAND_PROP);
    ASSERT_NE(player->FindBoneMatrix(bone), nullptr);
    player->GetPoseBuffer()->GetMatrices()[bone] = pose;
    MATRIX44 hand;
    player->GetObjectNodeWorldMatrix(hand, bone, false, 0);
    const COORD3 along = hand.TransformVector(COORD3(0.0f, 0.0f, 1.0f));
    const COORD3 node = hand.TransformPoint(COORD3(0.0f, 0.0f, 0.3f));
    const COORD3 feet = player->GetPosition();
    const float toBody = std::hypot(node.x - feet.x, node.z - feet.z);
    struct tCase {
        const char* mWhat;
        bool mOwnMuzzle;
        COORD3 mMuzzle, mDirection;
    };
    const tCase cases[] = {
        // The node where the hand holds the gun, pulled back along the gun onto the holder's upright line.
        {"held", false, node - along * toBody, along},
        // The prop left at (7, 0, 7) unturned: its node, back along the aim.
        {"own muzzle", true, COORD3(7.0f - cGun::UNHELD_MUZZLE_PULL_BACK, 0.0f, 7.15f), COORD3(1.0f, 0.0f, 0.0f)},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        gun->SetMuzzleFromOwnNodes(c.mOwnMuzzle);
        COORD3 muzzle, direction;
        gun->GetMuzzle(muzzle, &direction);
        EXPECT_NEAR((muzzle - c.mMuzzle).Length(), 0.0f, 1e-4f) << muzzle.x << " " << muzzle.y << " " << muzzle.z;
        EXPECT_NEAR((direction - c.mDirection).Length(), 0.0f, 1e-4f);
    }
    gun->SetMuzzleFromOwnNodes(false);
    cCollisionGroupManager groups;
    gCollisionGroupManager = &groups;
    cPhysicsObject body(1, 1, 0);
    cZombieProxyObject proxy;
    prop->mPhysicsObject = &body;
    player->mProxy = &proxy;
    gun->Update(1.0f / 30.0f);
    EXPECT_NE(body.mGroupBits & proxy.mGroupBits, 0u) << "the held body leaves its holder out";
    player->mProxy = nullptr;
    // The stand-in body keeps no pose of its own: the prop's record says where the hand put it.
    prop->mPhysicsObject = nullptr;
    const COORD3 grip = prop->GetNodeWorldPosition(GetHoldLocatorType(0, prop->mCarryKind), cProp::ANY_NAME);
    EXPECT_NEAR((grip - hand.GetTranslation()).Length(), 0.0f, 1e-4f) << "the grip is in the hand";
    gCollisionGroupManager = nullptr;
    prop->mModelInstance = nullptr;
    gun->mParentLink.mParent.Clear();
}

// A survivor's line of fire runs from its gun's launch point along the gun's forward axis for the range
// and meets the first thing past the shooter's own body: a zombie or an actor is named, anything else
// only stops the line.
TEST_F(GunTest, ASurvivorsLineOfFireMeetsTheFirstThingPastItsOwnBody) {
    cGun* gun = MakeGun(1, 12, false);
    ASSERT_NE(gun, nullptr);
    cDynamicProp* prop = gun->GetOwner();
    prop->SetPosition(COORD3(0.0f, 1.0f, 0.0f));
    testsupport::cLoneZombie zombie;
    zombie.Renew(&mWorld->Scene(), 0);
    cZombieProxyObject zombieBody, ownBody;
    zombieBody.mProxyOwner = &zombie;
    ownBody.mType = PLAYER_PROXY_TYPE;
    ownBody.mProxyOwner = mPlayer;
    cPhysicsObject wall;
    wall.mType = cWorldCollisionListener::TYPE_STATIC;
    struct tCase {
        const char* mWhat;
        std::vector<cPhysicsObject*> mAlong;
        bool mHit;
        bool mZombie;
    };
    const tCase cases[] = {
        {"a clear line", {}, false, false},
        {"the shooter's own body only", {&ownBody}, false, false},
        {"its own body, then the zombie", {&ownBody, &zombieBody}, true, true},
        {"a wall before the zombie", {&wall, &zombieBody}, true, false},
    };
    cGameSurvivorWorld world;
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        testsupport::cScriptedShotWorld shots;
        for (size_t n = 0; n < c.mAlong.size(); ++n) shots.Add(0.1f * static_cast<float>(n + 1), c.mAlong[n]);
        const tLineOfFireHit line = world.CastLineOfFire(mPlayer, prop, 20.0f);
        EXPECT_EQ(line.mHit, c.mHit);
        EXPECT_EQ(line.mZombie, c.mZombie ? &zombie : nullptr);
        ASSERT_EQ(shots.mRays.size(), 1u);
        EXPECT_NEAR(shots.mRays[0].mTo.z - shots.mRays[0].mFrom.z, 20.0f, 1e-4f) << "along the gun's forward axis";
    }
    // No range, no line.
    testsupport::cScriptedShotWorld shots;
    shots.Add(0.5f, &zombieBody);
    EXPECT_FALSE(world.CastLineOfFire(mPlayer, prop, 0.0f).mHit);
    EXPECT_FALSE(world.CastLineOfFire(mPlayer, prop, std::numeric_limits<float>::quiet_NaN()).mHit);
    EXPECT_TRUE(shots.mRays.empty());
}

TEST_F(GunTest, TheItemsCountsAreBoundedAndTheClipWrapsOrAsksForAReload) {
    struct tCase {
        int32_t mPellets, mPerClip;
        bool mRequiresReload;
        int32_t mExpectedPellets, mExpectedClip;
    };
    constexpr int32_t MAX = std::numeric_limits<int32_t>::max();
    const tCase cases[] = {
        {1, 3, false, 1, 3},
        {1, 3, true, 1, 3},
        {2, 2, true, 2, 4},
        {0, 2, false, 1, 2},    // no pellets still fires one
        {100, 1, true, 32, 32},  // pellets are bounded
        {1, 0, true, 1, 1},     // an empty clip holds one
        {1, -5, false, 1, 1},
        {32, MAX, false, 32, MAX},  // the product does not overflow
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mPellets << " x " << c.mPerClip << " reload " << c.mRequiresReload);
        cGun* gun = MakeGun(c.mPellets, c.mPerClip, c.mRequiresReload, false);
        ASSERT_NE(gun, nullptr);
        EXPECT_EQ(gun->GetPelletsPerShot(), c.mExpectedPellets);
        EXPECT_EQ(gun->mClipSize, c.mExpectedClip);
        EXPECT_EQ(gun->mTotalAmmunition, c.mExpectedClip);
        if (c.mExpectedClip > 64) continue;
        // A clip's worth of shots: no bullet starts for a gun nobody holds, yet each is counted.
        const int32_t shots = c.mExpectedClip / c.mExpectedPellets;
        for (int32_t shot = 0; shot < shots; ++shot) {
            ASSERT_TRUE(Shoot(*gun)) << shot;
            gun->Update(1.0f / 30.0f);
        }
        EXPECT_EQ(gun->NeedsReload(), c.mRequiresReload);
        EXPECT_EQ(gun->GetShotCount(), c.mRequiresReload ? c.mExpectedClip : 0);
        EXPECT_EQ(gun->mTotalAmmunition, c.mRequiresReload ? 0 : c.mExpectedClip);
        EXPECT_EQ(Shoot(*gun), !c.mRequiresReload) << "a due reload refuses the shot";
        gun->Update(1.0f / 30.0f);
        gun->CompleteReload();
        EXPECT_FALSE(gun->NeedsReload());
        EXPECT_EQ(gun->mTotalAmmunition, c.mExpectedClip);
        EXPECT_TRUE(Shoot(*gun));
        gun->Update(1.0f / 30.0f);
    }
}

TEST_F(GunTest, AShotWithNoFreeBulletIsStillCounted) {
    cGun* gun = MakeGun(1, 12, false);
    ASSERT_NE(gun, nullptr);
    // Every bullet of the pool in flight.
    for (int32_t i = 0; i < cEnvironmentManager::NUM_BULLETS; ++i) {
        cBullet* bullet = Environment().GetBullet(i);
        tShotRay ray;
        ray.mEnd = COORD3(0.0f, 0.0f, 100.0f);
        if (bullet != nullptr && bullet->IsFree()) bullet->Start(&mWorld->Scene(), gun->GetOwner(), mPlayer, nullptr, ray, 1.0f);
    }
    ASSERT_EQ(Environment().AllocateBullet(), nullptr);
    ASSERT_TRUE(Shoot(*gun));
    gun->Update(1.0f / 30.0f);
    EXPECT_EQ(gun->GetShotCount(), 1);
    EXPECT_EQ(gun->mTotalAmmunition, 11);
    EXPECT_FALSE(gun->IsFireRequested());
}

TEST_F(GunTest, TheShotHandlerDropsAShotNamingNoGunOrCarryingNonNumbers) {
    cGun* gun = MakeGun(1, 12, false);
    ASSERT_NE(gun, nullptr);
    cDynamicProp* crate = mWorld->MakeProp("Crate");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct tCase {
        const char* mWhat;
        cDynamicProp* mProp;
        COORD3 mStart, mDirection;
        float mSpread;
        bool mStored;
    };
    const tCase cases[] = {
        {"no prop", nullptr, COORD3(0.0f, 0.0f, 0.0f), COORD3(0.0f, 0.0f, 1.0f), 0.0f, false},
        {"not a gun", crate, COORD3(0.0f, 0.0f, 0.0f), COORD3(0.0f, 0.0f, 1.0f), 0.0f, false},
        {"start not a number", gun->GetOwner(), COORD3(nan, 0.0f, 0.0f), COORD3(0.0f, 0.0f, 1.0f), 0.0f, false},
        {"direction infinite", gun->GetOwner(), COORD3(0.0f, 0.0f, 0.0f), COORD3(0.0f, inf, 1.0f), 0.0f, false},
        {"spread not a number", gun->GetOwner(), COORD3(0.0f, 0.0f, 0.0f), COORD3(0.0f, 0.0f, 1.0f), nan, false},
        {"a sound shot", gun->GetOwner(), COORD3(0.0f, 0.0f, 0.0f), COORD3(0.0f, 0.0f, 1.0f), 0.0f, true},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        cGunShotFiredBroadcastEvent event;
        event.mShooter.mKind = tEventObjectRef::KIND_ACTOR;
        event.mShooter.mActor = mPlayer;
        event.mProp = c.mProp;
        event.mShotStartPosition = c.mStart;
        event.mShotEndPosition = c.mStart + c.mDirection * 10.0f;
        event.mShotDirection = c.mDirection;
        event.mShotSpread = c.mSpread;
        Dispatch(event);
        EXPECT_EQ(gun->IsFireRequested(), c.mStored);
    }
    EXPECT_FLOAT_EQ(gun->mShotRay.mEnd.z, 10.0f) << "the stored shot is the event's";
    // Ends each a number but too far apart for their distance to be one.
    gun->Update(1.0f / 30.0f);
    cGunShotFiredBroadcastEvent far;
    far.mProp = gun->GetOwner();
    far.mShotStartPosition = COORD3(-3e38f, 0.0f, 0.0f);
    far.mShotEndPosition = COORD3(3e38f, 0.0f, 0.0f);
    far.mShotDirection = COORD3(1.0f, 0.0f, 0.0f);
    Dispatch(far);
    EXPECT_FALSE(gun->IsFireRequested()) << "a shot whose ends lie too far apart";
}

TEST_F(GunTest, ARemovedPropLeavesTheRecordsHitsAndTheLastHitTakesItsPlace) {
    cGun* gun = MakeGun(1, 12, false);
    ASSERT_NE(gun, nullptr);
    cDynamicProp* crates[3] = {mWorld->MakeProp("CrateA"), mWorld->MakeProp("CrateB"), mWorld->MakeProp("CrateC")};
    int zombie = 0;
    // Hits: crate A, a zombie, crate B, crate A again, crate C.
    const tShotTarget targets[] = {{SHOT_HIT_PROP, static_cast<cProp*>(crates[0])},
                                   {SHOT_HIT_ZOMBIE, &zombie},
                                   {SHOT_HIT_PROP, static_cast<cProp*>(crates[1])},
                                   {SHOT_HIT_PROP, static_cast<cProp*>(crates[0])},
                                   {SHOT_HIT_PROP, static_cast<cProp*>(crates[2])}};
    for (int32_t i = 0; i < 5; ++i) {
        gun->mShotRay.mTargets[i] = targets[i];
        gun->mShotRay.mHitPoints[i] = COORD3(0.0f, 0.0f, static_cast<float>(i + 1));
    }
    Environment().DestroyProp(crates[0]->GetSlot());
    // Crate A's first place goes to the last hit (crate C, whose slot clears); its second has no hit
    // after it and clears.
    const void* expected[] = {static_cast<cProp*>(crates[2]), &zombie, static_cast<cProp*>(crates[1]), nullptr,
                              nullptr};
    const float points[] = {5.0f, 2.0f, 3.0f, 0.0f, 0.0f};
    for (int32_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(gun->mShotRay.mTargets[i].mObject, expected[i]);
        EXPECT_EQ(gun->mShotRay.mTargets[i].mKind != SHOT_HIT_NOTHING, expected[i] != nullptr);
        EXPECT_FLOAT_EQ(gun->mShotRay.mHitPoints[i].z, points[i]);
    }
}

// ---- Two machines ----

using gametest::cTwoSceneSession;

// The listener stands where a test puts it.
class cListenerServices : public cPlayerWeaponServices {
public:
    COORD3 GetListenerPosition() override { return mListener; }
    COORD3 mListener{0.0f, 0.0f, 0.0f};
};

TEST_F(GunTest, AShotSoundsOnceAndItsBulletIsHeardOnlyPassingNearTheListener) {
    struct tCase {
        const char* mWhat;
        COORD3 mListener;
        int32_t mFlyBys;
    };
    // The shot runs from (0, 1, 0) to (0, 1, 50).
    const tCase cases[] = {
        {"beside the line halfway", COORD3(1.0f, 1.0f, 25.0f), 1},
        {"too far to the side", COORD3(3.0f, 1.0f, 25.0f), 0},
        {"behind the muzzle", COORD3(0.0f, 1.0f, -1.0f), 0},
        {"past the end", COORD3(0.0f, 1.0f, 60.0f), 0},
    };
    cListenerServices listener;
    SetPlayerWeaponServices(&listener);
    cAudioManager& audio = cAudioManager::Instance();
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        cGun* gun = MakeGun(8, 64, false);
        ASSERT_NE(gun, nullptr);
        listener.mListener = c.mListener;
        audio.ClearPostedEvents();
        ASSERT_TRUE(Shoot(*gun));
        gun->Update(1.0f / 30.0f);
        int32_t shots = 0, flyBys = 0;
        for (int32_t i = 0; i < audio.GetPostedEventCount(); ++i) {
            const std::string kind = audio.GetPostedEvent(i)->GetName();
            shots += kind == "Shot" ? 1 : 0;
            flyBys += kind == "BulletBy" ? 1 : 0;
        }
        EXPECT_EQ(shots, 1) << "eight pellets, one shot sound";
        EXPECT_EQ(flyBys, c.mFlyBys) << "one fly-by test a shot";
        Environment().ResetBullets();
    }
    SetPlayerWeaponServices(nullptr);
}

TEST_F(GunTest, ThePropsFlagsKeepTheRicochetSoundsLoadedWhileBothAreSet) {
    cGun* gun = MakeGun(1, 12, false);
    ASSERT_NE(gun, nullptr);
    cAudioManager& audio = cAudioManager::Instance();
    const int32_t before = audio.GetPropAudioUsers(cGun::RICOCHET_BANK);
    tPropTransform& record = *gun->GetOwner()->mTransform;
    // The prop's own update sets 0x10 once it stands; 0x20 is the prop's to give.
    const uint32_t steps[] = {0, 0x20, 0x20, 0};
    const bool loaded[] = {false, true, true, false};
    for (size_t i = 0; i < std::size(steps); ++i) {
        record.mFlag2 = (record.mFlag2 & ~cGun::FLAG2_RICOCHETS) | steps[i];
        gun->Update(1.0f / 30.0f);
        ASSERT_NE(record.mFlag2 & 0x10, 0u);
        EXPECT_EQ(gun->IsRicochetBankLoaded(), loaded[i]) << i;
        EXPECT_EQ(audio.GetPropAudioUsers(cGun::RICOCHET_BANK), before + (loaded[i] ? 1 : 0)) << i;
    }
}

TEST_F(GunTest, OnlyALocalPlayersOwnShotWearsTheGunAndTheHUDShowsThePlayersWear) {
    struct tCase {
        const char* mWhat;
        bool mHeld, mGunship;
        int32_t mHolderKind;
        bool mUsesDurability, mWears;
    };
    const tCase cases[] = {
        {"a player's gun", true, false, 0, true, true},
        {"a gunship's gun nobody holds", false, true, 0, false, false},
        {"a gunship's gun in a player's hands", true, true, 0, false, false},
        {"a gun nobody holds", false, false, 0, false, false},
        {"a gun in the hands of the unworn holder kind", true, false, cGun::UNWORN_HOLDER_KIND, false, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        cGun* gun = MakeGun(1, 12, false, c.mGunship);
        ASSERT_NE(gun, nullptr);
        if (c.mHeld) gun->mParentLink.mParent.SetActor(mPlayer);
        mPlayer->mActorKind = c.mHolderKind;
        EXPECT_EQ(gun->UsesDurability(), c.mUsesDurability);
        EXPECT_EQ(gun->ShotWearsGun(), c.mWears);
        gun->mParentLink.mParent.Clear();
    }
    mPlayer->mActorKind = 0;
}

TEST(GunTwoMachines, AShotSentOnOneMachineFiresTheSameBulletOnBoth) {
    const bool ownFactory = cGameObjectFactory::Instance() == nullptr;
    if (ownFactory) cGameObjectFactory::CreateInstance();
    {
        cTwoSceneSession session;
        const int32_t machines[] = {cTwoSceneSession::HOST, cTwoSceneSession::CLIENT};
        auto item = testsupport::MakeItem<cFirearmItem>("TestGunship");
        item->mIsGunship = true;
        item->mNumPelletsPerShot = 1;
        item->mMaxBulletsPerClip = 10;
        cGun* guns[2] = {};
        auto environment = [&session](int32_t machine) -> cEnvironmentManager& {
            return *session.Scene(machine).GetAIManager()->GetEnvironmentManager();
        };
        const int32_t raw = environment(cTwoSceneSession::HOST).PeekNextInstanceId(0);
        for (int32_t machine : machines) {
            session.As(machine, [&] {
                environment(machine).Init();
                environment(machine).SetLocalPlayerIndex(cTwoSceneSession::UserOf(machine));
                tDynamicPropParams params;
                params.mName = "TestGunship";
                params.mItem = item.get();
                params.mInstanceId = environment(machine).AllocateInstanceId(0, raw);
                cDynamicProp* prop = environment(machine).CreateDynamicProp(params);
                cDynamicPropExtension* behaviour = prop != nullptr ? prop->GetExtension() : nullptr;
                guns[machine] = behaviour != nullptr ? behaviour->AsGun() : nullptr;
            });
            ASSERT_NE(guns[machine], nullptr) << machine;
        }
        cGunShotFiredBroadcastEvent event;
        event.mShooter.mKind = tEventObjectRef::KIND_ACTOR;
        event.mShooter.mActor = session.Scene(cTwoSceneSession::HOST).GetActorManager()->GetPlayer(0);
        event.mProp = guns[cTwoSceneSession::HOST]->GetOwner();
        event.mShotStartPosition = COORD3(1.0f, 2.0f, 3.0f);
        event.mShotEndPosition = COORD3(1.0f, 2.0f, 33.0f);
        event.mShotDirection = COORD3(0.0f, 0.0f, 1.0f);
        session.Send(cTwoSceneSession::HOST, event);
        session.Pump();
        float flight[2] = {-1.0f, -1.0f};
        for (int32_t machine : machines) {
            SCOPED_TRACE(machine);
            cGun& gun = *guns[machine];
            EXPECT_TRUE(gun.IsFireRequested());
            EXPECT_FLOAT_EQ(gun.mShotRay.mEnd.z, 33.0f);
            session.As(machine, [&] { gun.Update(1.0f / 30.0f); });
            EXPECT_EQ(gun.GetShotCount(), 1);
            int32_t live = 0;
            for (int32_t i = 0; i < cEnvironmentManager::NUM_BULLETS; ++i) {
                const cBullet* bullet = environment(machine).GetBullet(i);
                if (bullet == nullptr || !bullet->IsLive()) continue;
                ++live;
                flight[machine] = bullet->GetFlightTime();
                EXPECT_FLOAT_EQ(bullet->GetPosition().z, 3.0f);
            }
            EXPECT_EQ(live, 1);
            environment(machine).ResetBullets();
        }
        EXPECT_FLOAT_EQ(flight[cTwoSceneSession::HOST], flight[cTwoSceneSession::CLIENT]);
        EXPECT_GT(flight[cTwoSceneSession::HOST], 0.0f);
        for (int32_t machine : machines) session.As(machine, [&] { environment(machine).DestroyAllObjects(); });
    }
    if (ownFactory) cGameObjectFactory::DestroyInstance();
}

TEST(GunTwoMachines, AGunsLinkedPropsWrittenOnOneMachineLinkTheSamePropsOnTheOther) {
    const bool ownFactory = cGameObjectFactory::Instance() == nullptr;
    if (ownFactory) cGameObjectFactory::CreateInstance();
    {
        cTwoSceneSession session;
        const int32_t machines[] = {cTwoSceneSession::HOST, cTwoSceneSession::CLIENT};
        auto item = testsupport::MakeItem<cFirearmItem>("TestLinkedGun");
        auto environment = [&session](int32_t machine) -> cEnvironmentManager& {
            return *session.Scene(machine).GetAIManager()->GetEnvironmentManager();
        };
        // The gun, its child and its partner, made alike with the same ids on both machines.
        constexpr int32_t NUM_PROPS = 3;
        cDynamicProp* props[2][NUM_PROPS] = {};
        for (int32_t machine : machines) {
            session.As(machine, [&] {
                environment(machine).Init();
                for (int32_t i = 0; i < NUM_PROPS; ++i) {
                    tDynamicPropParams params;
                    params.mName = "TestLinkedGun";
                    params.mItem = item.get();
                    props[machine][i] = environment(machine).CreateDynamicProp(params);
                    if (props[machine][i] != nullptr) props[machine][i]->mTransform->mInstanceId = 0x500 + i;
                }
            });
            for (cDynamicProp* prop : props[machine]) ASSERT_TRUE(prop != nullptr && prop->GetExtension() != nullptr);
        }
        auto gunOf = [&props](int32_t machine) { return props[machine][0]->GetExtension()->AsGun(); };
        ASSERT_NE(gunOf(cTwoSceneSession::HOST), nullptr);
        gunOf(cTwoSceneSession::HOST)->SetLinkedPropB(props[cTwoSceneSession::HOST][1]);
        gunOf(cTwoSceneSession::HOST)->SetHeldProp(props[cTwoSceneSession::HOST][2]);
        uint8_t bytes[128] = {};
        uint32_t written = 0;
        session.As(cTwoSceneSession::HOST, [&] {
            cAIMemoryStream writing(bytes, sizeof(bytes), false);
            EXPECT_TRUE(gunOf(cTwoSceneSession::HOST)->SerializeChildren(writing, written, 0));
        });
        session.As(cTwoSceneSession::CLIENT, [&] {
            cAIMemoryStream reading(bytes, written, true);
            uint32_t cursor = 0;
            EXPECT_TRUE(gunOf(cTwoSceneSession::CLIENT)->SerializeChildren(reading, cursor, 0));
            EXPECT_EQ(cursor, written);
        });
        cGun* client = gunOf(cTwoSceneSession::CLIENT);
        EXPECT_EQ(client->GetLinkedPropB(), props[cTwoSceneSession::CLIENT][1]);
        EXPECT_EQ(client->GetHeldProp(), props[cTwoSceneSession::CLIENT][2]);
        EXPECT_EQ(client->GetLinkedPropA(), nullptr);
        for (int32_t machine : machines) session.As(machine, [&] { environment(machine).DestroyAllObjects(); });
    }
    if (ownFactory) cGameObjectFactory::DestroyInstance();
}

}  // namespace
