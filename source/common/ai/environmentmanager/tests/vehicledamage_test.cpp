// Vehicle damage: mesh levels from impacts and their geometry, self-damage at speed, righting on
// request, and part animations blended into the pose.
#include "source/common/ai/environmentmanager/vehicledamage.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "library/physicslib/common/physicsobject.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/tests/propmodelbuilder.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using testsupport::MakeItem;

// The damage the vehicle's prop sends.
std::vector<float> gDamageSent;
// The cast is valid because the broadcast type is compared first; other broadcasts are dropped.
// The results go to a global because the observer is a plain function, so SetUp empties the list
// before each test.
void ObserveDamage(cScene*, const cBroadcastEvent& event) {
    if (event.mBroadcastType == cDynamicPropTakeDamageBroadcastEvent::TYPE)
        gDamageSent.push_back(static_cast<const cDynamicPropTakeDamageBroadcastEvent&>(event).mDamage);
}

class cSpeedKit : public cVehicleKit {
public:
    float GetSpeedKmh() const override { return mSpeed; }
    float mSpeed = 0.0f;
};

// Animations of a fixed length: the time stops at the end; the driven bone moves up with the time.
class cFixedLengthSampler : public cVehiclePartAnimationSampler {
public:
    // Writes its animation and time into the shared player, which lets the test see whether the
    // vehicle puts the player's own state back. The returned time is how the vehicle can tell the
    // end: with steps of 0.06 and a length of 0.1 it gives 0.06, 0.1, then 0.1 again.
    float Advance(cTransModel&, tModelAnimationPlayer& player, int32_t animation, float time, float seconds, int32_t,
                  tModelPoseJoint& pose) override {
        player.mAnimation = animation;
        const float reached = time + seconds < mLength ? time + seconds : mLength;
        player.mTime = reached;
        pose.mTranslation = COORD3(0.0f, reached, 0.0f);
        return reached;
    }
    float mLength = 0.1f;
};

class VehicleDamageTest : public ::testing::Test {
protected:
    // The model is built before the instance that points to it, and the prop exists before the
    // vehicle that is made for it. The links between them are raw pointers into the fixture's
    // members.
    void SetUp() override {
        gDamageSent.clear();
        mWorld.Broadcasts().SetSendObserver(ObserveDamage);
        mManager = std::make_unique<cEnvironmentManager>(&mWorld.Scene());
        mItem = MakeItem<cVehicleItem>("Car");
        mItem->mDurability = 100.0f;
        mItem->mNumDamageStates = 3;
        mItem->mVehicleTopSpeed = 100.0f;
        mItem->mSelfDamageMinSpeedRequired = 10.0f;
        // Door and seat share one box, so a point that hits the door also reaches the seat; the
        // last argument of 0 is what keeps the seat undamaged. The roof starts at y 2, well clear
        // of both.
        mBuilder.DamageableMesh("door", COORD3(0.0f, 0.0f, 0.0f), COORD3(1.0f, 1.0f, 1.0f), 4)
            .DamageableMesh("roof", COORD3(0.0f, 2.0f, 0.0f), COORD3(1.0f, 3.0f, 1.0f), 2)
            .DamageableMesh("seat", COORD3(0.0f, 0.0f, 0.0f), COORD3(1.0f, 1.0f, 1.0f), 4, 0)
            .Bone("root", -1, COORD3(0.0f, 0.0f, 0.0f))
            .Bone("bonnet", 0, COORD3(0.0f, 1.0f, 0.0f))
            .Flags(cModel::FLAG_ANIMATION_PLAYER);
        mModel = mBuilder.Build();
        mInstance = std::make_unique<cTransModel>(&mModel);
        tDynamicPropParams params;
        params.mItem = mItem.get();
        mProp = mManager->CreateDynamicProp(params);
        // Self-damage is 0 for a prop without this flag, so the speed tests depend on it.
        mProp->mTransform->mFlag2 |= tPropFlags::FLAG2_READY;
        mProp->mModelInstance = mInstance.get();
        mProp->mDurability = 100.0f;
        mVehicle = std::make_unique<cVehicle>(mProp);
        mVehicle->mPhysicsObject = &mBody;
        mVehicle->mItem = mItem.get();
        mVehicle->SetKit(&mKit);
    }
    // The observer, the config and the sampler are global and would leak into the next test. The
    // prop is cut loose from the instance and the vehicle before either is freed, and the manager
    // that made the prop goes last.
    void TearDown() override {
        mWorld.Broadcasts().SetSendObserver(nullptr);
        gConfig = tConfig{};
        SetVehiclePartAnimationSampler(nullptr);
        mProp->mModelInstance = nullptr;
        if (mProp->GetExtension() == mVehicle.get()) mProp->SetExtension(nullptr);
        mVehicle.reset();
        mManager.reset();
    }
    // Copies the indices of the geometries now shown. The buffer of 8 is enough because the
    // fixture's meshes have at most 4.
    std::vector<int32_t> Shown(int32_t mesh) {
        int32_t out[8] = {};
        const int32_t count = mInstance->GetShownGeometries(mesh, out, 8);
        return std::vector<int32_t>(out, out + count);
    }

    gametest::cGameWorld mWorld;
    std::unique_ptr<cEnvironmentManager> mManager;
    std::unique_ptr<cVehicleItem> mItem;
    testsupport::cPropModelBuilder mBuilder;
    cModel mModel;
    std::unique_ptr<cTransModel> mInstance;
    cPhysicsObject mBody;
    cSpeedKit mKit;
    cDynamicProp* mProp = nullptr;
    std::unique_ptr<cVehicle> mVehicle;
};

TEST_F(VehicleDamageTest, AnImpactDamagesTheMeshesAroundItOnceHealthIsDownTo85Percent) {
    const COORD3 onDoor(1.05f, 0.5f, 0.5f);  // within the door's box grown by 0.1
    // Health is durability over the item's durability: 90 / 100 = 0.9, still above the 0.85
    // threshold.
    mProp->mDurability = 90.0f;
    mVehicle->OnImpact(onDoor, 0.0f, 0.0f);
    EXPECT_EQ(mVehicle->GetMeshDamage(0), 0) << "health 0.9";

    // 85 / 100 is exactly 0.85, so the threshold itself already counts.
    mProp->mDurability = 85.0f;
    mVehicle->SetDamageStyle(5);
    mVehicle->OnImpact(onDoor, 0.0f, 0.0f);
    // The level comes from the item's number of damage states, 3 here, and not from the size of
    // the impact, which is 0 in both arguments.
    EXPECT_EQ(mVehicle->GetMeshDamage(0), 3);
    EXPECT_EQ(mVehicle->GetMeshDamage(1), 0) << "the roof is out of reach";
    EXPECT_EQ(mVehicle->GetMeshDamage(2), 0) << "the seat is not damageable";
    // Level 3 of a mesh with 4 geometries shows geometry 0 and the last two.
    EXPECT_EQ(Shown(0), (std::vector<int32_t>{0, 2, 3}));
    EXPECT_EQ(mInstance->GetMeshMaterialVariant(0), 5);

    // Levels never drop, and a level beyond a mesh's geometries shows all it has.
    mItem->mNumDamageStates = 2;
    mVehicle->OnImpact(onDoor, 0.0f, 0.0f);
    EXPECT_EQ(mVehicle->GetMeshDamage(0), 3);
    // The roof stores the full level 5 although it has 2 geometries; the limit applies when
    // geometries are chosen, not to the stored level.
    mItem->mNumDamageStates = 5;
    mVehicle->OnImpact(COORD3(0.5f, 2.5f, 0.5f), 0.0f, 0.0f);
    EXPECT_EQ(mVehicle->GetMeshDamage(1), 5);
    EXPECT_EQ(Shown(1), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(Shown(2), (std::vector<int32_t>{0}));

    mVehicle->mPhysicsObject = nullptr;
    // 9 states would raise the door above 3, so an unchanged 3 proves that the missing physics
    // object stopped the impact.
    mItem->mNumDamageStates = 9;
    mVehicle->OnImpact(onDoor, 0.0f, 0.0f);
    EXPECT_EQ(mVehicle->GetMeshDamage(0), 3) << "no physics object, no damage";
}

TEST_F(VehicleDamageTest, ADamageEventsWorldPointDamagesTheMeshThereInTheModelsFrame) {
    // The damage event is sent to the prop and reaches the vehicle as the prop's extension.
    mProp->SetExtension(mVehicle.get());
    mProp->mTransform->mPosition = COORD3(10.0f, 0.0f, 0.0f);
    mProp->mTransform->mRotation = QUAT::FromAxisAngle(COORD3(0.0f, 1.0f, 0.0f), PI, false);
    mProp->mDurability = 80.0f;
    // The door's (0.5, 0.5, 0.5), half a turn round and 10 along x.
    const COORD3 onDoor(9.5f, 0.5f, -0.5f);
    // Taking off the position gives (-0.5, 0.5, -0.5), and undoing the half turn about y gives
    // (0.5, 0.5, 0.5), the middle of the door. Used without conversion, x = 9.5 would miss each
    // box.
    mProp->OnDamageEvent(5.0f, &onDoor);
    EXPECT_EQ(mVehicle->GetMeshDamage(0), 3);
    EXPECT_EQ(mVehicle->GetMeshDamage(1), 0);
}

TEST_F(VehicleDamageTest, TheStoredDamageIsShownAgainWhenTheModelIsReady) {
    // The levels are written straight into the stored state, as if they had been set before the
    // model was there. The seat gets one too, to show that the damageable flag is checked again
    // when showing.
    mVehicle->mDamageStatus[0] = 2;
    mVehicle->mDamageStatus[2] = 2;
    mVehicle->SetDamageStyle(-1);
    // The recorder keeps asserts from earlier code, so it is emptied before the call under test.
    testsupport::cAssertRecorder::Clear();
    mVehicle->OnModelReady();
    // Level 2 of 4 geometries shows geometry 0 and the last one.
    EXPECT_EQ(Shown(0), (std::vector<int32_t>{0, 3}));
    EXPECT_EQ(Shown(2), (std::vector<int32_t>{0})) << "not damageable";
    EXPECT_EQ(mInstance->GetMeshMaterialVariant(0), -1) << "style -1 keeps the material";
    EXPECT_FALSE(testsupport::cAssertRecorder::Saw("Increase MAX_NUM_MESHES!"));

    testsupport::cPropModelBuilder big;
    // 65 meshes go past the limit that the assert guards; the fixture's three stay below it.
    for (int32_t i = 0; i < 65; ++i) big.DamageableMesh("part", COORD3(0, 0, 0), COORD3(1, 1, 1), 2);
    cModel bigModel = big.Build();
    cTransModel bigInstance(&bigModel);
    mProp->mModelInstance = &bigInstance;
    mVehicle->mDamageStatus[63] = 1;
    mVehicle->OnModelReady();
    EXPECT_TRUE(testsupport::cAssertRecorder::Saw("Increase MAX_NUM_MESHES!"));
    testsupport::cAssertRecorder::Clear();
    // The big instance is local to this test, so the prop gets its own instance back before the
    // local is gone.
    mProp->mModelInstance = mInstance.get();
}

TEST_F(VehicleDamageTest, SelfDamageScalesWithTheKitSpeedUpToTheTopSpeed) {
    struct tCase {
        float mSpeed;
        float mTopSpeed;
        float mExpected;
    } cases[] = {
        {9.0f, 100.0f, 0.0f},                             // below the minimum speed
        {10.0f, 100.0f, 2.0f},                            // exactly the minimum deals damage
        {50.0f, 100.0f, 10.0f}, {150.0f, 100.0f, 20.0f},  // above the top speed: the whole maximum
        {50.0f, 0.0f, 0.0f},                              // a top speed of 0 divides by nothing
    };
    // The damage is the maximum times speed over top speed, capped at the maximum: 20 * 50 / 100 =
    // 10, while 150 over 100 gives 20 and not 30.
    for (const tCase& c : cases) {
        mKit.mSpeed = c.mSpeed;
        mItem->mVehicleTopSpeed = c.mTopSpeed;
        EXPECT_FLOAT_EQ(mVehicle->GetSelfDamage(20.0f), c.mExpected) << c.mSpeed << " " << c.mTopSpeed;
    }
    // The minimum of -10 lets the speed of -5 through, so the 0 comes from the clamp; without it
    // the result would be -1.
    EXPECT_FLOAT_EQ(VehicleSelfDamage(20.0f, -5.0f, -10.0f, 100.0f), 0.0f) << "a negative speed counts as 0";
    mProp->mTransform->mFlag2 &= ~tPropFlags::FLAG2_READY;
    // The speed is still 50 from the last case, so with the top speed restored the result would be
    // 10 if the flag were set.
    mItem->mVehicleTopSpeed = 100.0f;
    EXPECT_FLOAT_EQ(mVehicle->GetSelfDamage(20.0f), 0.0f) << "not fully active";
}

TEST_F(VehicleDamageTest, HittingAZombieAtSpeedHurtsTheVehicleUnlessBlocked) {
    // This equals the top speed, so a hit deals the whole maximum of 4.
    mKit.mSpeed = 100.0f;
    mItem->mSelfDamageMaxDmgForZombies = 4.0f;
    testsupport::cLoneZombie zombie;
    tHitInfo hit;
    mVehicle->OnHitZombie(hit);
    EXPECT_TRUE(gDamageSent.empty()) << "no zombie";
    hit.mVictimZombie = &zombie;
    mVehicle->OnHitZombie(hit);
    EXPECT_EQ(gDamageSent, (std::vector<float>{4.0f}));

    zombie.mPartFlags = 0x2000;
    mVehicle->OnHitZombie(hit);
    // The flag is cleared first so that the next hit can be stopped by the config value alone.
    zombie.mPartFlags = 0;
    gConfig.infinite_prop_durability = true;
    mVehicle->OnHitZombie(hit);
    EXPECT_EQ(gDamageSent.size(), 1u) << "zombie flag 0x2000 and infinite_prop_durability";
    mItem->mSelfDamageMaxDmgForSurvivors = 3.0f;
    // The config value is still on, yet the amount is worked out in full; it blocks the zombie
    // hit's damage from being sent, not this calculation.
    EXPECT_FLOAT_EQ(mVehicle->GetSurvivorHitSelfDamage(), 3.0f);
}

TEST_F(VehicleDamageTest, TheFlipEventRightsVehiclesOnlyAndOnlyAtTheNextUpdate) {
    cHandlerServices services;
    mProp->SetExtension(nullptr);
    // The request finds the vehicle through the prop's extension, so a vehicle that merely belongs
    // to the prop is not flagged.
    services.RequestVehicleFlip(mProp);
    EXPECT_EQ(mVehicle->mVehicleFlags & cVehicle::VFLAG_NEEDS_RIGHTING, 0) << "the prop has no vehicle";
    mProp->SetExtension(mVehicle.get());
    services.RequestVehicleFlip(mProp);
    // The request does no more than set this flag; the righting itself is left to a later update.
    EXPECT_NE(mVehicle->mVehicleFlags & cVehicle::VFLAG_NEEDS_RIGHTING, 0);
    mProp->SetExtension(nullptr);

    tDynamicPropParams params;
    params.mItem = mItem.get();
    cDynamicProp* crate = mManager->CreateDynamicProp(params);
    services.RequestVehicleFlip(crate);
    services.RequestVehicleFlip(nullptr);
    EXPECT_EQ(crate->GetExtension(), nullptr);
}

TEST_F(VehicleDamageTest, APartAnimationDrivesItsBoneAndGoesTheFrameAfterItEnds) {
    cFixedLengthSampler sampler;
    SetVehiclePartAnimationSampler(&sampler);
    tModelAnimationPlayer* player = mInstance->GetAnimationPlayer();
    ASSERT_NE(player, nullptr);
    // The player is in the middle of its own animation, and the part animations borrow it for
    // sampling.
    player->mAnimation = 7;
    player->mTime = 0.5f;
    // The bone is named by its hash. Both part animations run on the same sampler and end at 0.1;
    // the last argument, 1 for the second, makes it loop.
    mVehicle->PlayPartAnimation(static_cast<int32_t>(HashName("bonnet")), 3, 0, 0);
    mVehicle->PlayPartAnimation(static_cast<int32_t>(HashName("root")), 4, 0, 1);

    EXPECT_TRUE(mVehicle->UpdateAnimation(0.06f, mInstance.get(), nullptr));
    EXPECT_FLOAT_EQ(mInstance->GetJoints()[1].mTranslation.y, 0.06f);
    EXPECT_EQ(player->mAnimation, 7) << "the player gets back its own animation";
    EXPECT_FLOAT_EQ(player->mTime, 0.5f);
    mVehicle->UpdateAnimation(0.06f, mInstance.get(), nullptr);  // reaches the end
    // The time still moved from 0.06 to 0.1 in this frame, so the ended animation is kept for one
    // more.
    EXPECT_EQ(mVehicle->GetNumPartAnimations(), 2);
    mVehicle->UpdateAnimation(0.06f, mInstance.get(), nullptr);  // no longer moves
    EXPECT_EQ(mVehicle->GetNumPartAnimations(), 1) << "the looping one stays";
    EXPECT_EQ(mVehicle->mPartAnimations[0].mAnimation, 4);
    // The bonnet keeps its end pose in the frame that drops its animation, so it does not jump
    // back.
    EXPECT_FLOAT_EQ(mInstance->GetJoints()[1].mTranslation.y, 0.1f);
}

}  // namespace
