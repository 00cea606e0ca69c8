// The aiming, vehicle, scripted and referenced components: each one's cases over the recording fake of
// the casts (the reticle's sweep in a real world is with the follow components' world cases).
#include <cmath>
#include <vector>

#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/playerweaponitem.h"
#include "source/common/camera/camerabehaviorweapon.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/physics/zombieragdoll.h"
#include "source/common/ai/weaponmanager/weaponmanager.h"
#include "source/common/camera/cameralogiccomponents.h"
#include "source/common/camera/cameralogicevaluator.h"
#include "source/common/camera/tests/cameralogictestsupport.h"
#include "source/common/core/controller.h"

using namespace cameratest;

namespace {

class CameraAimingTest : public CameraFollowTest {
protected:
    void SetUp() override {
        CameraFollowTest::SetUp();
        mSavedControllerState = cController::GetState();
        cController::SetState(FollowMovementDirection::CONTROLLER_STATE_PLAY);
    }
    void TearDown() override {
        cController::SetState(mSavedControllerState);
        CameraFollowTest::TearDown();
    }
    // The state's view: the camera 3 behind the pivot (0, 1.5, 0) along -z, looking along +z.
    void LookAlongZ() {
        mState.mPivot = COORD3(0.0f, 1.5f, 0.0f);
        mState.mHeading = PI;
        mState.mPitch = 0.0f;
        mState.mPoleLength = 3.0f;
    }
    cWeaponAim* Aim() {
        cAIManager* ai = mScene.GetAIManager();
        auto* weapons = ai != nullptr ? static_cast<cWeaponManager*>(ai->GetMember(AI_MEMBER_WEAPON_MANAGER)) : nullptr;
        return weapons != nullptr ? &weapons->GetAim() : nullptr;
    }
    uint32_t mSavedControllerState = 0;
};

// ---- Over the shoulder ----

// The side cast reaches twice the placement's side distance; a wall within half of that pulls the camera
// all the way in to 0.5 behind the actor and the actor's opacity down to 0.4, a smoothed tenth a frame.
TEST_F(CameraAimingTest, ASideWallPullsThePlacementInAndFadesTheActor) {
    const struct tCase {
        const char* mWhat;
        bool mWall;
        float mWallX;  // the wall's plane, on the side the placement leans to (-x for a +z facing)
        float mClearance, mBack, mOpacity;
    } cases[] = {
        {"touching", true, -0.01f, 0.0f, 0.5f, 0.4f},
        {"within half the reach", true, -0.4f, 0.0f, 0.5f, 0.4f},
        {"at three quarters", true, -0.75f, 0.5f, 1.75f, 0.7f},
        {"nearly clear: opaque above 0.75", true, -0.9f, 0.8f, 2.5f, 1.0f},
        {"beyond the doubled side distance", true, -1.5f, 1.0f, 3.0f, 1.0f},
        {"none", false, 0.0f, 1.0f, 3.0f, 1.0f},
    };
    for (const tCase& c : cases) {
        mCasts.mWalls.clear();
        if (c.mWall) mCasts.mWalls.push_back({COORD3(c.mWallX, 0.0f, 0.0f), COORD3(1.0f, 0.0f, 0.0f)});
        PlaceBehindActor placement;
        placement.mIdealDistance = COORD3(0.5f, 1.6f, 3.0f);
        mState.mSideClearance = 1.0f;
        mActor->mOpacityOverride = 2.0f;
        // About 20 frames bring it most of the way; 80 settle it.
        for (int32_t frame = 0; frame < 20; ++frame) placement.Update(mView, nullptr, mState);
        EXPECT_NEAR(mState.mSideClearance, 1.0f + (c.mClearance - 1.0f) * (1.0f - std::pow(0.9f, 20.0f)), 1e-3f)
            << c.mWhat;
        for (int32_t frame = 0; frame < 60; ++frame) placement.Update(mView, nullptr, mState);
        EXPECT_NEAR(mState.mSideClearance, c.mClearance, 1e-3f) << c.mWhat;
        EXPECT_NEAR(mState.mPoleLength, c.mBack, 5e-3f) << c.mWhat;
        EXPECT_FLOAT_EQ(mState.mIdealPoleLength, mState.mPoleLength) << c.mWhat;
        EXPECT_NEAR(mActor->mOpacityOverride, c.mOpacity, 1e-3f) << c.mWhat;
        // The pivot leans to the side by the clearance, over the shoulder height.
        ExpectNear(mState.mPivot, COORD3(-0.5f * mState.mSideClearance, 1.6f, 0.0f), 1e-4f, c.mWhat);
        ExpectNear(mState.mCollisionPivot, mState.mPivot, 0.0f, c.mWhat);
        EXPECT_TRUE(mState.mTargetValid) << c.mWhat;
    }
    // The cast starts at the shoulder and reaches twice the side distance.
    ASSERT_FALSE(mCasts.mRays.empty());
    ExpectNear(mCasts.mRays.back().first, COORD3(0.0f, 1.6f, 0.0f), 1e-5f, "from");
    ExpectNear(mCasts.mRays.back().second, COORD3(-1.0f, 1.6f, 0.0f), 1e-5f, "to");
}

TEST_F(CameraAimingTest, ThePlacementFollowsTheHeadingForcesPitchAndKeepsItselfWithoutAWeaponOverride) {
    mActor->SetAnimFrame(COORD3(1.0f, 0.0f, 2.0f), PI / 2.0f);  // facing +x
    PlaceBehindActor placement;
    placement.mIdealDistance = COORD3(1.0f, 2.0f, 4.0f);
    placement.mForcePitch = true;
    placement.mPitch = -0.3f;
    placement.mFocusPointProjection = true;
    // A camera of that name of another class than the throw table gives no entry.
    AddCamera(PlaceBehindActor::WEAPON_OVERRIDE_CAMERA);
    EXPECT_TRUE(placement.OnBlockEnd());
    EXPECT_NE(placement.mWeaponOverrideCamera, nullptr);
    mView.SetFieldOfView(45.0f);
    placement.Update(mView, nullptr, mState);
    EXPECT_FLOAT_EQ(mState.mPitch, -0.3f);
    EXPECT_TRUE(mState.mFocusPointProjection);
    EXPECT_FLOAT_EQ(mState.mPoleLength, 4.0f);
    EXPECT_FLOAT_EQ(mView.mFieldOfView, 45.0f);
    // Facing +x, the side (facing x up) is +z.
    ExpectNear(mState.mPivot, COORD3(1.0f, 2.0f, 3.0f), 1e-5f, "pivot");
    // No actor: nothing at all.
    mState = tCameraLogicState{};
    placement.Update(mView, nullptr, mState);
    EXPECT_FALSE(mState.mTargetValid);
}

// The held prop's item picks the throw table entry: a weapon by its class (after the 50 pickup
// entries), anything else by its pickup index. A zero offset keeps the placement; a field of view of 0
// leaves the view's.
TEST_F(CameraAimingTest, TheHeldPropsThrowTableEntryGivesThePlacementAndFieldOfView) {
    ASSERT_TRUE(Cameras().LoadText("cWeaponThrowCamData WeaponOverrideCam\n{\n"
                                   "  PositionOffset3 = \"0.25,1.5,2.5\"\n  FOV3 = 33\n  FOV4 = 36\n"
                                   "  PositionOffsetG02 = \"0.75,1.75,2\"\n}\n",
                                   "test"));
    cEnvironmentManager environment(&mScene);
    tDynamicPropParams params;
    params.mName = "Held";
    cDynamicProp* prop = environment.CreateDynamicProp(params);
    ASSERT_NE(prop, nullptr);
    cPlayerWeaponItem weapon;
    cPortableItem portable;
    cPhysicsItem plain;
    const COORD3 own(0.5f, 1.6f, 3.0f);
    const struct tCase {
        const char* mWhat;
        cBaseItem* mItem;
        int32_t mClass, mIndex;
        bool mIgnore;
        int32_t mEntry;
        COORD3 mPlacement;
        float mFov;
    } cases[] = {
        {"weapon class 2: entry 52", &weapon, 2, 3, false, 52, {0.75f, 1.75f, 2.0f}, 45.0f},
        {"weapon class 6: none", &weapon, 6, 3, false, -1, own, 45.0f},
        {"pickup index 3", &portable, -1, 3, false, 3, {0.25f, 1.5f, 2.5f}, 33.0f},
        {"pickup index 4: zero offset keeps the placement", &portable, -1, 4, false, 4, own, 36.0f},
        {"pickup index 50: none", &portable, -1, 50, false, -1, own, 45.0f},
        {"no pickup record", &plain, -1, 3, false, -1, own, 45.0f},
        {"nothing held", nullptr, -1, 3, false, -1, own, 45.0f},
        {"the override ignored", &portable, -1, 3, true, -1, own, 45.0f},
    };
    cActorStatusInfo& status = mActor->GetStatusInfo();
    for (const tCase& c : cases) {
        weapon.mThrowCameraClass = c.mClass;
        weapon.mThrowCameraIndex = c.mIndex;
        portable.mThrowCameraIndex = c.mIndex;
        prop->mItemDef = c.mItem;
        status.mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND] = c.mItem != nullptr ? tPropHandle::Of(prop) : tPropHandle{};
        PlaceBehindActor placement;
        placement.mIdealDistance = own;
        placement.mIgnoreWeaponOverride = c.mIgnore;
        ASSERT_TRUE(placement.OnBlockEnd());
        mView.SetFieldOfView(45.0f);
        mState.mSideClearance = 1.0f;
        placement.Update(mView, nullptr, mState);
        EXPECT_EQ(placement.GetEntryIndex(), c.mEntry) << c.mWhat;
        EXPECT_FLOAT_EQ(mView.mFieldOfView, c.mFov) << c.mWhat;
        EXPECT_NEAR(mState.mPoleLength, c.mPlacement.z, 1e-5f) << c.mWhat;
        ExpectNear(mState.mPivot, COORD3(-c.mPlacement.x, c.mPlacement.y, 0.0f), 1e-5f, c.mWhat);
    }
    status.mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND] = tPropHandle{};
    prop->mItemDef = nullptr;
}

// ---- The aiming reticle ----

TEST_F(CameraAimingTest, TheReticleAimsAlongTheViewFromThePlaneOfTheAimPoint) {
    LookAlongZ();
    mCasts.mWalls.clear();
    UseAimingReticle reticle;
    const struct tCase {
        const char* mWhat;
        int32_t mState;
        bool mTimedEntry;
        float mDistance;
        bool mSweeps;
    } cases[] = {
        {"no weapon, any state", 100, false, 100.0f, true},
        {"state 722", UseAimingReticle::STATE_SHORT_AIM, false, 50.0f, false},
        {"state 722 with timed entry 4", UseAimingReticle::STATE_SHORT_AIM, true, 5.0f, false},
    };
    for (const tCase& c : cases) {
        SetState(c.mState);
        for (tStatusEffect& effect : mActor->GetStatusInfo().mStatusEffects) effect = tStatusEffect{};
        if (c.mTimedEntry) {
            ASSERT_TRUE(mActor->GetStatusInfo().AddStatusEffect(4, 2.0f));
        }
        mCasts.Clear();
        reticle.Update(mView, nullptr, mState);
        const COORD3 camera(0.0f, 1.5f, -3.0f);
        ExpectNear(mActor->GetStatusInfo().mReticleAimPoint, camera + COORD3(0.0f, 0.0f, c.mDistance), 1e-4f, c.mWhat);
        if (cWeaponAim* aim = Aim()) ExpectNear(aim->mAimPoint, mActor->GetStatusInfo().mReticleAimPoint, 0.0f, c.mWhat);
        ASSERT_EQ(mCasts.mSpheres.size(), c.mSweeps ? 1u : 0u) << c.mWhat;
        if (!c.mSweeps) continue;
        // From where the line through the camera meets the plane through the aim point (z = 0 here).
        ExpectNear(mCasts.mSpheres[0].first, COORD3(0.0f, 1.5f, 0.0f), 1e-4f, c.mWhat);
        ExpectNear(mCasts.mSpheres[0].second, camera + COORD3(0.0f, 0.0f, 100.0f), 1e-4f, c.mWhat);
        EXPECT_FLOAT_EQ(mCasts.mRadius, UseAimingReticle::SWEEP_RADIUS) << c.mWhat;
    }
    // Without an actor the aim reaches 100 from the camera's near point.
    EXPECT_FLOAT_EQ(UseAimingReticle::AimDistance(nullptr, nullptr), 100.0f);
    tCameraLogicState alone = mState;
    alone.mActor = nullptr;
    mCasts.Clear();
    reticle.Update(mView, nullptr, alone);
    ASSERT_EQ(mCasts.mSpheres.size(), 1u);
    ExpectNear(mCasts.mSpheres[0].first, COORD3(0.0f, 1.5f, -2.8f), 1e-4f, "near point");
}

// A held weapon's throw range is how far the reticle reaches, kept within 1 and 100; a held object
// that is no weapon reaches the full 100.
TEST_F(CameraAimingTest, TheHeldWeaponsRangeIsTheAimDistance) {
    SetState(100);
    cEnvironmentManager environment(&mScene);
    tDynamicPropParams params;
    params.mName = "Held";
    cDynamicProp* prop = environment.CreateDynamicProp(params);
    ASSERT_NE(prop, nullptr);
    cPlayerWeaponItem weapon;
    cPortableItem portable;
    const struct tCase {
        cBaseItem* mItem;
        float mRange, mDistance;
    } cases[] = {
        {&weapon, 30.0f, 30.0f}, {&weapon, 0.25f, 1.0f}, {&weapon, 500.0f, 100.0f}, {&portable, 30.0f, 100.0f},
    };
    cActorStatusInfo& status = mActor->GetStatusInfo();
    for (const tCase& c : cases) {
        weapon.mThrowRange = c.mRange;
        portable.mThrowRange = c.mRange;
        prop->mItemDef = c.mItem;
        status.mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND] = tPropHandle::Of(prop);
        EXPECT_FLOAT_EQ(UseAimingReticle::AimDistance(mActor, nullptr), c.mDistance) << c.mRange;
    }
    status.mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND] = tPropHandle{};
    prop->mItemDef = nullptr;
}

TEST_F(CameraAimingTest, AWallUnderTheReticleTakesTheAimAndNoRagdollMeansNoReticleZombie) {
    LookAlongZ();
    SetState(100);
    mCasts.mWalls = {{COORD3(0.0f, 0.0f, 10.0f), COORD3(0.0f, 0.0f, -1.0f)}};
    UseAimingReticle reticle;
    reticle.Update(mView, nullptr, mState);
    EXPECT_NEAR(mActor->GetStatusInfo().mReticleAimPoint.z, 10.0f, 0.02f);
    EXPECT_EQ(mActor->GetStatusInfo().mReticleZombie.Get(), nullptr);
    EXPECT_EQ(GetRagdollZombie(&mScene, nullptr), nullptr);
}

TEST_F(CameraAimingTest, ThePlaneMeetingRefusesParallelAndEmptyLines) {
    COORD3 out(7.0f, 7.0f, 7.0f);
    const COORD3 n(0.0f, 0.0f, 1.0f);
    EXPECT_FALSE(UseAimingReticle::MeetPlane(COORD3(0, 0, 5), COORD3(0, 0, 5.00001f), n, COORD3(0, 0, 0), out));
    EXPECT_FALSE(UseAimingReticle::MeetPlane(COORD3(0, 0, 0), COORD3(10, 0, 0), n, COORD3(0, 0, 3), out));
    ExpectNear(out, COORD3(7.0f, 7.0f, 7.0f), 0.0f, "untouched");
    // A plane behind the camera still gives its point.
    ASSERT_TRUE(UseAimingReticle::MeetPlane(COORD3(0, 1, 10), COORD3(0, 1, 0), n, COORD3(0, 0, -2), out));
    ExpectNear(out, COORD3(0.0f, 1.0f, -2.0f), 1e-5f, "behind");
}

// ---- Following the movement ----

TEST_F(CameraAimingTest, TheFollowRateRisesFromTheMinimumSpeedAndAnEmptyRangeGivesTheFullRate) {
    FollowMovementDirection follow;
    const struct {
        float mMin, mMax, mSpeed, mRate;
    } cases[] = {
        {5.0f, 20.0f, 5.0f, 0.0f},   {5.0f, 20.0f, 12.5f, 0.3f}, {5.0f, 20.0f, 20.0f, 0.6f},
        {5.0f, 20.0f, 90.0f, 0.6f},  {5.0f, 5.0f, 6.0f, 0.6f},    {5.0f, 3.0f, 6.0f, 0.6f},
        {5.0f, 3.0f, 4.0f, 0.0f},
    };
    for (const auto& c : cases) {
        follow.mMinSpeed = c.mMin;
        follow.mMaxSpeed = c.mMax;
        EXPECT_NEAR(follow.Rate(c.mSpeed), c.mRate, 1e-5f) << c.mMin << " " << c.mMax << " " << c.mSpeed;
    }
}

// Behind the movement by a fraction of the remaining angle a frame whatever the frame time; not while the
// stick steered within 0.75 s, nor for a direction steeper than 30 degrees.
TEST_F(CameraAimingTest, TheFollowSwingsBehindTheMovementUnlessSteeredOrSteep) {
    const struct tCase {
        const char* mWhat;
        COORD3 mDir;
        float mSinceSteered, mDeltaTime;
        bool mTurns;
    } cases[] = {
        {"moving +x", COORD3(1.0f, 0.0f, 0.0f), 1.0f, 0.1f, true},
        {"the same at another frame time", COORD3(1.0f, 0.0f, 0.0f), 1.0f, 0.01f, true},
        {"steered 0.5 s ago", COORD3(1.0f, 0.0f, 0.0f), 0.5f, 0.1f, false},
        {"steep", COORD3(0.8f, 0.6f, 0.0f), 1.0f, 0.1f, false},
    };
    FollowMovementDirection follow;
    for (const tCase& c : cases) {
        LookAlongZ();
        mState.mDesiredHeading = PI;
        mState.mFollowSpeed = 0.0f;
        mState.mTimeSinceUserSteered = c.mSinceSteered;
        mState.mDeltaTime = c.mDeltaTime;
        cCameraLogicEvaluator::ComputeViewFromState(mView, mState, 0);
        follow.Follow(mView, mState, c.mDir, 20.0f);
        const float smoothed = c.mSinceSteered < 0.75f ? 0.0f : 10.0f;
        EXPECT_FLOAT_EQ(mState.mFollowSpeed, smoothed) << c.mWhat;
        const float k = follow.Rate(smoothed);
        // Behind +x is heading -pi/2; the look (+z) is square to the movement, so no slowing.
        const float expected = c.mTurns ? PI + AngleDifference(-PI / 2.0f, PI) * k : PI;
        EXPECT_NEAR(mState.mHeading, expected, 1e-5f) << c.mWhat;
        EXPECT_NEAR(mState.mDesiredHeading, expected, 1e-5f) << c.mWhat;
        EXPECT_NEAR(mState.mPitch, c.mTurns ? 0.2f * k : 0.0f, 1e-5f) << c.mWhat;
    }
}

TEST_F(CameraAimingTest, FacingAwaySlowsTheHeadingAndTheMiniGamesKeepThePitch) {
    FollowMovementDirection follow;
    LookAlongZ();
    mState.mTimeSinceUserSteered = 1.0f;
    mState.mFollowSpeed = 20.0f;
    cCameraLogicEvaluator::ComputeViewFromState(mView, mState, 0);
    // Moving towards the camera (-z): d = -1 and the heading stays, the pitch still follows.
    const COORD3 towards(0.0f, 0.0f, -1.0f);
    follow.Follow(mView, mState, COORD3(0.0f, 0.0f, -1.0f), 20.0f);
    EXPECT_NEAR(mState.mHeading, PI, 1e-5f);
    EXPECT_NEAR(mState.mPitch, 0.2f * 0.6f, 1e-5f);
    // Without the slowing the heading swings towards 0 (behind -z).
    follow.mSlowWhenFacingAway = false;
    LookAlongZ();
    follow.Follow(mView, mState, towards, 20.0f);
    EXPECT_NEAR(std::fabs(AngleDifference(mState.mHeading, PI)), PI * 0.6f, 1e-4f);

    cMiniGameManager* minigames = mScene.GetAIManager() != nullptr ? mScene.GetAIManager()->GetMiniGameManager() : nullptr;
    ASSERT_NE(minigames, nullptr);
    minigames->SetBikeTutorialMode(true);
    LookAlongZ();
    follow.Follow(mView, mState, towards, 20.0f);
    EXPECT_FLOAT_EQ(mState.mPitch, 0.0f);
    minigames->SetBikeTutorialMode(false);
}

TEST_F(CameraAimingTest, TheFollowRunsOnlyInPlayWithoutFreeLookAndUnderItsRestriction) {
    FollowMovementDirection follow;
    auto run = [&](const char* what, bool turns) {
        LookAlongZ();
        mState.mFollowSpeed = 20.0f;
        mState.mTimeSinceUserSteered = 1.0f;
        auto* proxy = new tProxy;
        proxy->mVelocity = COORD3(20.0f, 0.0f, 0.0f);
        mActor->mProxy = proxy;
        mActor->SetAnimFrame(COORD3(0.0f, 0.0f, 0.0f), PI / 2.0f);  // facing and moving +x
        follow.Update(mView, nullptr, mState);
        mActor->mProxy = nullptr;
        delete proxy;
        EXPECT_EQ(std::fabs(mState.mHeading - PI) > 1e-3f, turns) << what;
    };
    run("plain", true);
    cController::SetState(4);
    run("another controller state", false);
    cController::SetState(FollowMovementDirection::CONTROLLER_STATE_PLAY);
    gConfig.vehicle_camera_free_look = true;
    run("free look", false);
    gConfig.vehicle_camera_free_look = false;
    follow.mRestrictToAnimStates = true;
    run("restricted, switch off", true);
    gConfig.disable_Third_person_follow_cam = true;
    run("restricted, chase camera on", true);
    gFrontEndOptions.mChaseCam = false;
    run("restricted, outside the state set", false);
    SetState(23);
    run("restricted, inside the state set", true);
}

// ---- Speed effects ----

TEST_F(CameraAimingTest, TheSpeedEffectSettlesAtTheDeadBandAndThePoleFollowsIt) {
    VehicleSpeedEffects effects;
    const struct {
        float mSpeed, mEffect, mPole;
    } cases[] = {
        {3.0f, 0.0f, 5.0f},
        {5.0f, 0.0f, 5.0f},
        // (1 - 0.8125) x 0.8 is the dead band 0.15: the strength stops there, the pole at 2.4.
        {20.0f, 0.8125f, 2.4f},
        {40.0f, 0.8125f, 2.4f},
    };
    for (const auto& c : cases) {
        mState.mVehicleEffect = 0.0f;
        mState.mMinPitch = -PI;
        mState.mMaxPitch = PI;
        for (int32_t frame = 0; frame < 200; ++frame)
            effects.Apply(mView, mState, COORD3(0.0f, 0.0f, 1.0f), c.mSpeed, 0.0f);
        EXPECT_NEAR(mState.mVehicleEffect, c.mEffect, 1e-3f) << c.mSpeed;
        EXPECT_NEAR(mState.mPoleLength, c.mPole, 5e-3f) << c.mSpeed;
        EXPECT_FLOAT_EQ(mState.mIdealPoleLength, mState.mPoleLength) << c.mSpeed;
    }
    // The first steps: below half on the smoothed value is taken; above it only past the dead band.
    EXPECT_FLOAT_EQ(effects.SmoothEffect(0.0f, 0.5f), 0.4f);
    EXPECT_FLOAT_EQ(effects.SmoothEffect(0.0f, 1.0f), 0.65f);
    EXPECT_FLOAT_EQ(effects.SmoothEffect(0.85f, 1.0f), 0.85f);
    EXPECT_FLOAT_EQ(effects.SmoothEffect(1.0f, 0.0f), 0.2f);
    // An empty speed range gives the full curve once above the start.
    effects.mFullEffectSpeed = 5.0f;
    EXPECT_FLOAT_EQ(effects.Curve(5.5f, 5.0f), 1.0f);
    EXPECT_FLOAT_EQ(effects.Curve(5.0f, 5.0f), 0.0f);
}

TEST_F(CameraAimingTest, TheShakeDrawsFromStreamThreeAndTheRollScalesTheLean) {
    VehicleSpeedEffects effects;
    effects.mFullSpeedPivotOffset = COORD3(0.0f, 1.0f, 0.0f);
    mState.mVehicleEffect = 0.9f;  // past the dead band at full speed: it stays
    mState.mMinPitch = -PI;
    mState.mMaxPitch = PI;
    mState.mPitch = mState.mHeading = 0.0f;
    mState.mPivot = COORD3(0.0f, 0.0f, 0.0f);
    SeedRand(3, 12345);
    const float max = static_cast<float>(RandMax(3));
    const float r1 = static_cast<float>(Rand(3)) / max, r2 = static_cast<float>(Rand(3)) / max;
    SeedRand(3, 12345);
    // Facing +x: the offset turns with the vehicle's heading.
    effects.Apply(mView, mState, COORD3(1.0f, 0.0f, 0.0f), 30.0f, 0.25f);
    const float s = 0.9f;
    const float pitchShake = (2.0f * r1 - 1.0f) * 0.02f, headingShake = (2.0f * r2 - 1.0f) * 0.02f;
    // The pitch limits close towards the full-speed ones by the strength; the pitch is pulled in first.
    EXPECT_NEAR(mState.mMinPitch, -PI + (-2.0f * (PI / 180.0f) + PI) * s, 1e-5f);
    EXPECT_NEAR(mState.mPitch, pitchShake, 1e-6f);
    EXPECT_NEAR(mState.mHeading, headingShake, 1e-6f);
    EXPECT_NEAR(mState.mRoll, 1.0f * s * 0.25f, 1e-6f);
    // offset (heading shake x 0.1, s + pitch shake x 0.1, 0) turned by +90 degrees: x goes to -z.
    ExpectNear(mState.mPivot, COORD3(0.0f, s + pitchShake * 0.1f, -headingShake * 0.1f), 1e-5f, "pivot");
    // A steep vehicle leaves the pivot.
    mState.mPivot = COORD3(0.0f, 0.0f, 0.0f);
    effects.Apply(mView, mState, COORD3(0.0f, 0.8f, 0.6f), 30.0f, 0.0f);
    ExpectNear(mState.mPivot, COORD3(0.0f, 0.0f, 0.0f), 0.0f, "steep");
    // On foot the pole rests.
    mState.mPoleLength = 1.0f;
    effects.Update(mView, nullptr, mState);
    EXPECT_FLOAT_EQ(mState.mPoleLength, 5.0f);
}

// ---- Views placed directly ----

TEST_F(CameraAimingTest, AStageShotIsAValidTargetWithinTwentyOfTheActor) {
    Stage stage;
    stage.mLook = COORD3(0.0f, 0.0f, 1.0f);
    stage.mUp = COORD3(0.0f, 1.0f, 0.0f);
    const struct {
        COORD3 mPosition;
        bool mActor, mValid;
    } cases[] = {
        {COORD3(0.0f, 1.2f, 19.9f), true, true},
        {COORD3(0.0f, 1.2f, 20.1f), true, false},
        {COORD3(0.0f, 1.2f, 1.0f), false, false},
    };
    for (const auto& c : cases) {
        stage.mPosition = c.mPosition;
        mState.mActor = c.mActor ? mActor : nullptr;
        stage.Update(mView, nullptr, mState);
        ExpectNear(mView.mPosition, c.mPosition, 0.0f, "position");
        ExpectNear(mView.mLook, stage.mLook, 0.0f, "look");
        EXPECT_TRUE(mState.mViewPlaced);
        EXPECT_EQ(mState.mTargetValid, c.mValid) << c.mPosition.z;
        if (c.mActor) ExpectNear(mState.mPivot, COORD3(0.0f, 1.2f, 0.0f), 0.0f, "pivot");
    }
}

TEST_F(CameraAimingTest, AFixedPositionLooksAtThePivotAndAReferenceRunsOnlyWhatItResolved) {
    FixedPosition fixed;
    fixed.mPosition = COORD3(0.0f, 5.0f, -5.0f);
    mState.mPivot = COORD3(0.0f, 0.0f, 0.0f);
    fixed.Update(mView, nullptr, mState);
    ExpectNear(mView.mPosition, fixed.mPosition, 0.0f, "position");
    ExpectNear(mView.mLook, COORD3(0.0f, -0.70710677f, 0.70710677f), 1e-5f, "look");
    EXPECT_TRUE(mState.mViewPlaced);

    ReferenceBehavior reference;
    EXPECT_FALSE(reference.OnBlockEnd());  // the registry's tree is empty
    mView.mFieldOfView = 45.0f;
    reference.Update(mView, nullptr, mState);
    EXPECT_FLOAT_EQ(mView.mFieldOfView, 45.0f);
    StaticFOV wide;
    wide.mFieldOfView = 70.0f;
    reference.mResolved = &wide;
    reference.Update(mView, nullptr, mState);
    EXPECT_FLOAT_EQ(mView.mFieldOfView, 70.0f);
}

TEST_F(CameraAimingTest, AWatchedPropIsTakenOnlyOnACutAndNoneWatchedPlacesNothing) {
    PropTarget target;
    mView.mPosition = COORD3(1.0f, 2.0f, 3.0f);
    target.Update(mView, nullptr, mState);
    EXPECT_FALSE(mState.mViewPlaced);
    ExpectNear(mView.mPosition, COORD3(1.0f, 2.0f, 3.0f), 0.0f, "untouched");
    // The evaluator's watch target reaches the state on a cut, not before.
    tPropHandle handle;
    handle.mSlot = 3;
    mLogic.SetWatchTarget(handle);
    EXPECT_EQ(mState.mWatchedObject.mSlot, -1);
    target.OnSnap(nullptr, mState);
    EXPECT_EQ(mState.mWatchedObject.mSlot, 3);
}

}  // namespace
