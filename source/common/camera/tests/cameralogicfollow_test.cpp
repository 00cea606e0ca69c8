// The follow camera's components: each one's cases over a recording fake of the casts, and once each
// family of casts in a real physics world, with the third-person run order following an actor past walls.
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <utility>
#include <vector>

#include "library/physicslib/common/physicslib.h"
#include "library/physicslib/common/physicsobject.h"
#include "library/physicslib/common/physicsproxyobject.h"
#include "library/systemlib/common/fade.h"
#include "library/systemlib/common/math.h"
#include "platform/physics/physics.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/camera/cameralogiccomponents.h"
#include "source/common/camera/cameralogicevaluator.h"
#include "source/common/camera/tests/cameralogictestsupport.h"
#include "source/common/camera/tests/cameratestsupport.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/controller.h"
#include "source/common/core/controlmap.h"
#include "source/common/fe/frontendoptions.h"

using namespace cameratest;

namespace {

constexpr float DEG = PI / 180.0f;

// ---- Fields of view ----

TEST_F(CameraFollowTest, TheZoomButtonsMoveTheFieldOfViewWithinItsLimitsAndACutResetsIt) {
    StaticFOV fixed;
    fixed.mFieldOfView = 60.0f;
    fixed.Update(mView, nullptr, mState);
    EXPECT_FLOAT_EQ(mView.mFieldOfView, 60.0f);

    struct tCase {
        bool mIn, mOut;
        int32_t mFrames;
        float mTarget;
    };
    const tCase cases[] = {
        {true, true, 50, 30.0f},    // both held cancel out
        {true, false, 50, 25.0f},   // 0.1 a frame
        {true, false, 500, 20.0f},  // never below the minimum
        {false, true, 500, 45.0f},  // never above the maximum
    };
    UserDrivenFOV zoom;
    for (const tCase& c : cases) {
        zoom.OnSnap(nullptr, mState);
        EXPECT_FLOAT_EQ(mState.mTargetFOV, 30.0f);
        EXPECT_FLOAT_EQ(mState.mCurrentFOV, 30.0f);
        gButtons[COMMAND_PLAYER_ZOOM_IN] = c.mIn;
        gButtons[COMMAND_PLAYER_ZOOM_OUT] = c.mOut;
        for (int32_t i = 0; i < c.mFrames; ++i) zoom.Update(mView, nullptr, mState);
        EXPECT_NEAR(mState.mTargetFOV, c.mTarget, 1e-3f) << c.mIn << c.mOut << c.mFrames;
        // The current value halves its gap each frame.
        const float before = mState.mCurrentFOV;
        gButtons.clear();
        zoom.Update(mView, nullptr, mState);
        EXPECT_NEAR(mState.mCurrentFOV - before, (mState.mTargetFOV - before) * 0.5f, 1e-4f);
        EXPECT_FLOAT_EQ(mView.mFieldOfView, mState.mCurrentFOV);
    }
}

// ---- Tracking ----

TEST_F(CameraFollowTest, ThePivotHeightGoesFromCloseToTheOffsetOverTheFirstFourMetres) {
    TrackPlayer track;
    const std::pair<float, float> cases[] = {{0.0f, 1.6f}, {2.0f, 1.3f}, {4.0f, 1.0f}, {9.0f, 1.0f}, {-1.0f, 1.6f}};
    for (const auto& [pole, height] : cases) EXPECT_NEAR(track.Height(pole), height, 1e-5f) << pole;

    // A cut puts the pivot on the ground under the tracked point, raised by that height.
    mState.mPreviousPoleLength = 2.0f;
    mCasts.mGroundY = -0.5f;
    track.OnSnap(nullptr, mState);
    EXPECT_NEAR(mState.mPivot.y, -0.5f + 1.3f, 1e-5f);
    EXPECT_NEAR(mState.mCollisionPivot.y, -0.5f, 1e-5f);
    // No ground within the probe: it lies the probe's length below the raised point.
    mCasts.mHasGround = false;
    track.OnSnap(nullptr, mState);
    EXPECT_NEAR(mState.mCollisionPivot.y, 0.2f - 2.0f, 1e-5f);

    // The low camera sits half a metre above the ground and keeps its pitch 3 degrees up.
    mCasts.mHasGround = true;
    mCasts.mGroundY = 0.0f;
    mActor->mLowCamera = true;
    BeginFrame();
    track.Update(mView, nullptr, mState);
    for (int32_t i = 0; i < 60; ++i) {
        BeginFrame();
        track.Update(mView, nullptr, mState);
    }
    EXPECT_NEAR(mState.mPivot.y, 0.5f, 1e-3f);
    EXPECT_NEAR(mState.mCollisionPivot.y, 0.5f, 1e-3f);
    ThumbStickControl stick;
    mState.mDesiredPitch = -1.0f;
    stick.Update(mView, nullptr, mState);
    EXPECT_FLOAT_EQ(mState.mMinPitch, 0.0523599f);
    EXPECT_GE(mState.mPitch, 0.0523599f - 1e-6f);
    mActor->mLowCamera = false;
}

TEST_F(CameraFollowTest, AStandingActorsPivotStaysInsideTheBandAndEasesOutOfIt) {
    TrackPlayer track;
    SetState(62);  // an idle state: the grounded mode
    // {ground step, the pivot's rise in the first frame}
    const std::pair<float, float> cases[] = {{0.04f, 0.0f}, {-0.04f, 0.0f}, {0.5f, 0.45f * 0.2f}, {-0.5f, -0.09f}};
    for (const auto& [step, rise] : cases) {
        mCasts.mGroundY = 0.0f;
        mState.mPreviousPoleLength = mState.mPoleLength = 4.0f;
        track.OnSnap(nullptr, mState);
        const float before = mState.mPivot.y;
        mActor->SetAnimFrame(COORD3(0.3f, step, 0.0f), 0.0f);  // a step up or down under it
        mCasts.mGroundY = step;
        BeginFrame();
        track.Update(mView, nullptr, mState);
        EXPECT_NEAR(mState.mPivot.y - before, rise, 1e-5f) << step;
        EXPECT_NEAR(mState.mPivot.x, 0.0f, 1e-5f) << "the standing pivot keeps its place";
        mActor->SetAnimFrame(COORD3(0.0f, 0.0f, 0.0f), 0.0f);
    }
    // Moving ground lets the pivot follow at once.
    mCasts.mGroundY = 0.0f;
    track.OnSnap(nullptr, mState);
    mCasts.mGroundY = 0.04f;
    mCasts.mGroundMoving = true;
    BeginFrame();
    track.Update(mView, nullptr, mState);
    EXPECT_GT(mState.mPivot.y, 1.0f);
}

TEST_F(CameraFollowTest, AJumpHoldsTheOldHeightForAFifthOfASecondAndState658StopsTracking) {
    TrackPlayer track;
    mState.mPreviousPoleLength = mState.mPoleLength = 4.0f;
    mCasts.mGroundY = 0.0f;
    track.OnSnap(nullptr, mState);
    ASSERT_NEAR(mState.mPivot.y, 1.0f, 1e-5f);
    mCasts.mGroundY = -1.0f;  // beyond the hysteresis, within the probe
    SetState(224);
    BeginFrame();
    track.Update(mView, nullptr, mState);
    EXPECT_NEAR(mState.mPivot.y, 1.0f, 1e-5f) << "held at 0.1 s";
    BeginFrame();
    track.Update(mView, nullptr, mState);
    EXPECT_NEAR(mState.mPivot.y, 1.0f - 0.2f, 1e-5f) << "released at 0.2 s";
    EXPECT_NEAR(mState.mHeightHoldTime, 0.2f, 1e-6f);
    // Outside the set the pivot follows at once; ground beyond the probe lies the probe's length down.
    track.OnSnap(nullptr, mState);
    ASSERT_NEAR(mState.mPivot.y, 0.0f, 1e-5f);
    mCasts.mGroundY = -2.5f;
    SetState(100);
    BeginFrame();
    track.Update(mView, nullptr, mState);
    EXPECT_NEAR(mState.mPivot.y, (0.2f - 2.0f + 1.0f) * 0.2f, 1e-5f);
    EXPECT_FLOAT_EQ(mState.mHeightHoldTime, 0.0f);
    EXPECT_TRUE(mState.mTargetValid);

    const COORD3 pivot = mState.mPivot;
    SetState(TrackPlayer::STATE_NO_TRACKING);
    mState.mTargetValid = false;
    mActor->SetAnimFrame(COORD3(5.0f, 0.0f, 0.0f), 0.0f);
    BeginFrame();
    track.Update(mView, nullptr, mState);
    EXPECT_EQ(mState.mPivot, pivot);
    EXPECT_FALSE(mState.mTargetValid);
}

TEST_F(CameraFollowTest, ASkeletonWithoutTheBoneTracksTheActorsPosition) {
    TrackPlayer track;
    track.mTargetBone = 24;  // the head
    mState.mPreviousPoleLength = 4.0f;
    // -1: no skeleton; 3: a kind the bone table has no column for (its answer 61 is no bone here).
    for (const int32_t kind : {-1, 3}) {
        mActor->mSkeletonKind = kind;
        mActor->SetAnimFrame(COORD3(2.0f, 0.0f, 1.0f), 0.0f);
        track.OnSnap(nullptr, mState);
        EXPECT_NEAR(mState.mPivot.x, 2.0f, 1e-5f) << kind;
        EXPECT_NEAR(mState.mPivot.z, 1.0f, 1e-5f) << kind;
    }
}

TEST_F(CameraFollowTest, AWallBesideThePivotPushesItToClearanceAndTheOffsetEasesBackWhenClear) {
    TrackPlayer track;
    mState.mPreviousPoleLength = mState.mPoleLength = 4.0f;
    mState.mHeading = PI;  // the camera behind, at -z: the sides are along x
    track.OnSnap(nullptr, mState);
    mCasts.mWalls.push_back({COORD3(0.4f, 0.0f, 0.0f), COORD3(-1.0f, 0.0f, 0.0f)});
    BeginFrame();
    track.Update(mView, nullptr, mState);
    // 0.7 of clearance wanted: 0.3 away from the wall, a tenth of it in the first frame.
    EXPECT_NEAR(mState.mSideOffset.x, -0.03f, 1e-4f);
    EXPECT_NEAR(mState.mPivot.x, -0.03f, 1e-4f);
    ASSERT_EQ(mCasts.mRays.size(), 2u) << "across, then back";
    for (int32_t i = 0; i < 100; ++i) {
        BeginFrame();
        track.Update(mView, nullptr, mState);
    }
    EXPECT_NEAR(mState.mSideOffset.x, -0.3f, 1e-3f);
    mCasts.mWalls.clear();
    const float offset = mState.mSideOffset.x;
    BeginFrame();
    track.Update(mView, nullptr, mState);
    EXPECT_NEAR(mState.mSideOffset.x, offset * 0.9f, 1e-5f);
}

// ---- The stick ----

TEST_F(CameraFollowTest, TheTurnRatesComeFromTheOptions) {
    ThumbStickControl stick;
    const std::pair<float, float> pad[] = {{0.5f, 40.0f}, {0.0f, 10.0f}, {1.0f, 70.0f}};
    for (const auto& [sensitivity, rate] : pad) {
        gFrontEndOptions.mCameraSensitivity = sensitivity;
        EXPECT_FLOAT_EQ(stick.PadRate(), rate) << sensitivity;
    }
    struct tMouse {
        float mValue, mMin, mMax, mRate;
    };
    const tMouse mouse[] = {
        {110.0f, 20.0f, 200.0f, 650.0f},
        {20.0f, 20.0f, 200.0f, 100.0f},
        {200.0f, 20.0f, 200.0f, 1200.0f},
        {50.0f, 50.0f, 50.0f, 650.0f},  // an empty range: the default, not a division by zero
        {50.0f, 80.0f, 20.0f, 650.0f},  // a reversed one too
    };
    for (const tMouse& m : mouse) {
        gFrontEndOptions.mMouseSensitivity = m.mValue;
        gFrontEndOptions.mMouseSensitivityMin = m.mMin;
        gFrontEndOptions.mMouseSensitivityMax = m.mMax;
        EXPECT_FLOAT_EQ(ThumbStickControl::MouseRate(), m.mRate) << m.mValue << " " << m.mMin << " " << m.mMax;
    }
}

TEST_F(CameraFollowTest, TheHeadingFollowsAtTheFullRateWithoutDampingAndHalfTheGapWithHalf) {
    const float step = 40.0f * 0.1f * DEG;  // the pad rate over one frame
    for (const float damping : {0.0f, 0.5f}) {
        ThumbStickControl stick;
        stick.mDampening = damping;
        mState.mHeading = mState.mDesiredHeading = 0.0f;
        mState.mHeadingRate = 0.0f;
        gStick[COMMAND_USER_CAM_LEFTRIGHT] = 1.0f;
        stick.Update(mView, nullptr, mState);
        EXPECT_NEAR(mState.mDesiredHeading, -step, 1e-6f);
        EXPECT_NEAR(mState.mHeading, -step * (1.0f - damping), 1e-6f) << damping;
        EXPECT_TRUE(mState.mUserSteering);
        EXPECT_FLOAT_EQ(mState.mTimeSinceUserSteered, 0.0f);
        EXPECT_TRUE(gCameraTurnValues.mPublished);
        EXPECT_FLOAT_EQ(gCameraTurnValues.mDesiredHeading, mState.mDesiredHeading);
        EXPECT_FLOAT_EQ(gCameraTurnValues.mDamping, damping);
        // Idle: the time since steering grows by the frame time, and the heading closes in.
        gStick.clear();
        mState.mUserSteering = false;
        const float gap = mState.mDesiredHeading - mState.mHeading;
        stick.Update(mView, nullptr, mState);
        EXPECT_FALSE(mState.mUserSteering);
        EXPECT_FLOAT_EQ(mState.mTimeSinceUserSteered, 0.1f);
        EXPECT_NEAR(mState.mDesiredHeading - mState.mHeading, gap * damping, 1e-6f);
    }
    // The axis flag inverts the stick.
    ThumbStickControl stick;
    mState.mHeading = mState.mDesiredHeading = mState.mHeadingRate = 0.0f;
    gFrontEndOptions.mPlayerCamX = false;
    gStick[COMMAND_USER_CAM_LEFTRIGHT] = 1.0f;
    stick.Update(mView, nullptr, mState);
    EXPECT_NEAR(mState.mHeading, step, 1e-6f);
}

TEST_F(CameraFollowTest, TheHeadingTurnsTheShortWayAcrossPi) {
    ThumbStickControl stick;
    // {heading, desired heading}: a few degrees apart across the seam, either way.
    const std::pair<float, float> cases[] = {{-PI + 0.02f, PI + 0.03f}, {PI - 0.02f, -PI - 0.03f}, {-PI + 0.02f, PI - 0.03f}};
    for (const auto& [heading, desired] : cases) {
        mState.mHeading = heading;
        mState.mDesiredHeading = desired;
        mState.mHeadingRate = 0.0f;
        stick.mDampening = 0.5f;
        stick.Update(mView, nullptr, mState);
        const float moved = std::fabs(AngleDifference(mState.mHeading, heading));
        EXPECT_LT(moved, 0.05f) << heading << " " << desired;
        EXPECT_NEAR(std::fabs(AngleDifference(desired, mState.mHeading)), moved, 1e-4f);
        EXPECT_LE(std::fabs(mState.mHeading), PI + 1e-5f);
    }
}

TEST_F(CameraFollowTest, TheMouseIsScaledSmoothedAndDampedAndAPadOrTheLockStopsIt) {
    ThumbStickControl stick;
    gStickFromMouse = true;
    gStick[COMMAND_USER_CAM_LEFTRIGHT] = 1.0f;
    stick.Update(mView, nullptr, mState);
    const float a = -650.0f * 0.1f * DEG;
    const float r = HermiteInterpolate(0.0f, 1.0f, 0.0f, 0.0f, 0.05f);  // the smooth step of the scaled input
    EXPECT_NEAR(mState.mHeadingRate, a * r * 0.9f, 1e-7f);
    EXPECT_NEAR(mState.mHeading, mState.mDesiredHeading * 0.9f, 1e-7f);
    EXPECT_FLOAT_EQ(gCameraTurnValues.mDamping, 0.1f);

    // A pad in use with the setting on: the mouse does not turn the camera.
    const float before = mState.mDesiredHeading;
    cController::SetKeyboardMouseMode(false);
    gConfig.disable_mouse_tracking_with_gamepad = true;
    stick.Update(mView, nullptr, mState);
    EXPECT_FLOAT_EQ(mState.mHeadingRate, 0.0f);
    EXPECT_FLOAT_EQ(mState.mDesiredHeading, before);

    // The actor's camera lock stops the stick.
    gConfig.disable_mouse_tracking_with_gamepad = false;
    gStickFromMouse = false;
    for (const auto& [flag, timer] : {std::pair{true, 0.0f}, std::pair{false, 0.5f}}) {
        mActor->GetStatusInfo().mCameraInputLocked = flag;
        mActor->GetStatusInfo().mCameraInputLockTimer = timer;
        mState.mHeadingRate = 0.0f;
        stick.Update(mView, nullptr, mState);
        EXPECT_FLOAT_EQ(mState.mDesiredHeading, before) << flag << timer;
    }
    mActor->GetStatusInfo().mCameraInputLocked = false;
    mActor->GetStatusInfo().mCameraInputLockTimer = 0.0f;
}

TEST_F(CameraFollowTest, TheTurnValuesAreCurrentOnlyWhileAStickControlRuns) {
    // A composite without the stick control: its frame leaves the values stale.
    CameraBehavior still;
    StaticFOV fov;
    still.AddChild(&fov);
    CameraBehavior turning;
    ThumbStickControl stick;
    turning.AddChild(&stick);
    SetCameraTargetOverride(mActor);
    mLogic.SetActiveBehavior(&turning, tCameraBlend{});
    mLogic.Evaluate(&mScene, 0.1f);
    EXPECT_TRUE(gCameraTurnValues.mPublished);
    mLogic.SetActiveBehavior(&still, tCameraBlend{});
    EXPECT_FALSE(gCameraTurnValues.mPublished) << "a camera change";
    gCameraTurnValues.mPublished = true;
    mLogic.Evaluate(&mScene, 0.1f);
    EXPECT_FALSE(gCameraTurnValues.mPublished) << "a frame without the stick";
    mLogic.SetActiveBehavior(nullptr, tCameraBlend{});
    SetCameraTargetOverride(nullptr);
    still.DetachMembers();
    turning.DetachMembers();
}

// ---- The pole length from the run direction ----

TEST_F(CameraFollowTest, ThePoleLengthFollowsTheRunDirection) {
    UpdatePoleLengthRelativeToPlayerRunDir pole;
    pole.mPoleLengthForward = 3.0f;
    pole.mPoleLengthBackwards = 6.0f;
    mView.mPosition = COORD3(0.0f, 2.0f, 4.0f);  // ahead of the actor, which faces +z
    struct tCase {
        float mHeading, mStick, mPole;
    };
    const float half = UpdatePoleLengthRelativeToPlayerRunDir::RunDirectionWeight(PI / 4.0f, 1.0f);
    const tCase cases[] = {
        {0.0f, 1.0f, 6.0f},               // towards the camera at full stick: the backwards length
        {PI, 1.0f, 3.0f},                 // away: the forward length
        {0.0f, 0.5f, 3.0f},               // inside the dead zone
        {PI / 4.0f, 1.0f, 3.0f + 3.0f * half},
    };
    for (const tCase& c : cases) {
        mActor->SetAnimFrame(COORD3(0.0f, 0.0f, 0.0f), c.mHeading);
        gStick[COMMAND_AI_MOVE_PENDULUM_Y] = c.mStick;
        pole.Update(mView, nullptr, mState);
        EXPECT_NEAR(mState.mPoleLength, c.mPole, 1e-4f) << c.mHeading << " " << c.mStick;
        EXPECT_FLOAT_EQ(mState.mIdealPoleLength, mState.mPoleLength);
        EXPECT_FLOAT_EQ(mState.mMinPoleLength, mState.mPoleLength);
    }
    // w = H(H(1) x 0.5) with H(x) = 2x^2 - x^3.
    EXPECT_NEAR(half, 2.0f * 0.25f - 0.125f, 1e-5f);
}

// ---- Collision ----

TEST_F(CameraFollowTest, TheCollisionLimitFromTheRayHasAFloorAndTheNearPlaneSphereSetsIt) {
    CollideWithEnvironment collide;
    mState.mCollisionPivot = mState.mPivot = COORD3(0.0f, 1.0f, 0.0f);
    mState.mPoleLength = mState.mMinPoleLength = 4.0f;
    mState.mHeading = PI;
    // Nothing in the way.
    collide.Update(mView, nullptr, mState);
    EXPECT_TRUE(mState.mLineOfSightClear);
    EXPECT_FLOAT_EQ(mState.mMaxPoleLength, 1000.0f);
    // The sphere: half the near plane's larger edge plus 0.7, from 1.0 in front of the camera to it.
    ASSERT_EQ(mCasts.mSpheres.size(), 1u);
    COORD3 corners[4];
    FrustumCorners(mView, GetMainViewAspect(), corners);
    const float width = 2.0f * 0.1f * std::tan(45.0f * DEG) * GetMainViewAspect();
    EXPECT_NEAR((corners[1] - corners[0]).Length(), width, 1e-5f);
    EXPECT_NEAR((corners[2] - corners[0]).Length(), 2.0f * 0.1f * std::tan(45.0f * DEG), 1e-5f);
    EXPECT_NEAR(mCasts.mRadius, width / 2.0f + 0.7f, 1e-5f);
    EXPECT_NEAR((mCasts.mSpheres[0].second - mView.mPosition).Length(), 0.0f, 1e-5f);
    EXPECT_NEAR((mCasts.mSpheres[0].first - mView.mPosition).Length(), 1.0f, 1e-5f);
    EXPECT_NEAR(mCasts.mSpheres[0].first.z, mView.mPosition.z + 1.0f, 1e-5f) << "towards the pivot";

    // {wall's distance behind the pivot, sphere casts, limit}
    struct tCase {
        float mWall;
        bool mSphere;
        float mLimit;
    };
    const tCase cases[] = {
        {0.0f, false, 0.01f},  // right at the pivot: the floor, never less
        {2.0f, false, 2.0f},   // the ray's limit alone
        {4.5f, true, 4.5f},    // behind the camera: the ray misses, the sphere touches
        {0.0f, true, 0.01f},   // the sphere touching at the pivot keeps the floor too
    };
    for (const tCase& c : cases) {
        mCasts.mWalls = {{COORD3(0.0f, 0.0f, -c.mWall), COORD3(0.0f, 0.0f, 1.0f)}};
        mCasts.mSphereHits = c.mSphere;
        mState.mMaxPoleLength = 1000.0f;
        collide.Update(mView, nullptr, mState);
        EXPECT_FALSE(mState.mLineOfSightClear) << c.mWall;
        EXPECT_NEAR(mState.mMaxPoleLength, c.mLimit, 1e-4f) << c.mWall;
    }
}

TEST_F(CameraFollowTest, TheProbeFanCastsTwentyFourRaysSkipsCeilingsAndPullsIn) {
    AnticipateEnvironmentCollisions anticipate;
    mState.mPivot = mState.mCollisionPivot = COORD3(0.0f, 0.0f, 0.0f);
    mState.mPoleLength = mState.mIdealPoleLength = mState.mMinPoleLength = 5.0f;
    mState.mHeading = 0.3f;
    mState.mPitch = 0.1f;
    anticipate.Update(mView, nullptr, mState);
    ASSERT_EQ(mCasts.mRays.size(), 24u);
    // The offsets: pitch -10, -5, 0, +5 and heading -22.5 ... +33.75 degrees, each ray the pole long.
    std::vector<std::pair<float, float>> seen;
    for (const auto& [from, to] : mCasts.mRays) {
        const COORD3 d = to - from;
        EXPECT_NEAR(d.Length(), 5.0f, 1e-4f);
        seen.push_back({std::round((std::asin(d.y / 5.0f) - 0.1f) / DEG * 4.0f) / 4.0f,
                        std::round(AngleDifference(std::atan2(d.x, d.z), 0.3f) / DEG * 4.0f) / 4.0f});
    }
    std::vector<std::pair<float, float>> wanted;
    for (const float p : {-10.0f, -5.0f, 0.0f, 5.0f})
        for (const float h : {-22.5f, -11.25f, 0.0f, 11.25f, 22.5f, 33.75f}) wanted.push_back({p, h});
    std::sort(seen.begin(), seen.end());
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(seen, wanted);

    // A ceiling alone counts nothing: the weight eases to the steering value (0), the pole stays.
    mCasts.mWalls = {{COORD3(0.0f, 0.05f, 0.0f), COORD3(0.0f, -1.0f, 0.0f)}};
    mState.mAnticipationWeight = 0.5f;
    anticipate.Update(mView, nullptr, mState);
    EXPECT_NEAR(mState.mAnticipationWeight, 0.5f * 0.85f, 1e-6f);
    EXPECT_FLOAT_EQ(mState.mPoleLength, 5.0f);

    // Every ray hitting, the hit count settled at 24, a still actor and the weight at 1: the pole drops to
    // the closest obstacle minus the margin.
    mState.mHeading = 0.0f;
    mState.mPitch = 0.0f;
    mCasts.mWalls = {{COORD3(0.0f, 0.0f, 2.0f), COORD3(0.0f, 0.0f, -1.0f)}};
    mState.mAnticipationHits = 24.0f;
    mState.mAnticipationWeight = 1.0f;
    anticipate.Update(mView, nullptr, mState);
    EXPECT_NEAR(mState.mPoleLength, 2.0f - 0.05f, 1e-4f);
    // A fresh count pulls in by 0.7 of its share of twelve.
    mState.mPoleLength = 5.0f;
    mState.mAnticipationHits = 0.0f;
    anticipate.Update(mView, nullptr, mState);
    const float f = 2.4f / 12.0f;
    EXPECT_NEAR(mState.mPoleLength, 5.0f + (1.95f - 5.0f) * 0.7f * f, 1e-4f);
    // A running actor lowers the weight by its speed over the saturation point; a point of 0 means no speed.
    tProxy proxy;
    proxy.mVelocity = COORD3(3.0f, 0.0f, 0.0f);
    mActor->mProxy = &proxy;
    mState.mAnticipationWeight = 1.0f;
    anticipate.Update(mView, nullptr, mState);
    EXPECT_NEAR(mState.mAnticipationWeight, 1.0f + (0.5f - 1.0f) * 0.15f, 1e-5f);
    anticipate.mPlayerSpeedSaturationPoint = 0.0f;
    mState.mAnticipationWeight = 1.0f;
    anticipate.Update(mView, nullptr, mState);
    EXPECT_FLOAT_EQ(mState.mAnticipationWeight, 1.0f);
}

TEST_F(CameraFollowTest, ThePoleLengthEasesToTheLimitFasterForLargerGaps) {
    SmoothPoleLength smooth;
    struct tCase {
        float mPrevious, mPole, mMax, mTowardsCamera, mResult;
    };
    const tCase cases[] = {
        {3.0f, 4.0f, 1000.0f, 0.0f, 3.1f},          // under the limit: a tenth towards the wanted length
        {2.0f, 4.0f, 3.0f, 0.0f, 2.1f},             // the limit lies ahead: a tenth towards it
        {3.0f, 3.0f, 2.99f, 0.0f, 3.0f - 0.01f * (0.1f + 0.4f * 0.01f)},  // a tiny gap: about 10 %
        {5.0f, 5.0f, 3.0f, 0.0f, 4.0f},             // a gap of 1 or more: 50 %
        {3.0f, 3.0f, 2.5f, 0.5f, 2.95f},            // the pivot coming 0.5 towards the camera: 10 %
    };
    mState.mHeading = PI;
    for (const tCase& c : cases) {
        smooth.OnSnap(nullptr, mState);
        mState.mPreviousPoleLength = c.mPrevious;
        mState.mPoleLength = c.mPole;
        mState.mMaxPoleLength = c.mMax;
        if (c.mTowardsCamera != 0.0f) {
            // Compute the look first: the camera is at -z of the pivot and looks along +z.
            mState.mPreviousPivot = COORD3(0.0f, 1.0f, 1.0f);
            mState.mPivot = COORD3(0.0f, 1.0f, 1.0f - c.mTowardsCamera);
        }
        smooth.Update(mView, nullptr, mState);
        EXPECT_NEAR(mState.mPoleLength, c.mResult, 1e-4f) << c.mPrevious << " " << c.mPole << " " << c.mMax;
    }
}

// ---- Corners ----

TEST_F(CameraFollowTest, TheCornerTurnWaitsForItsConditionsAndCastsAtMost35Rays) {
    TurnAroundCorners corners;
    tProxy proxy;
    proxy.mVelocity = COORD3(0.0f, 0.0f, 5.0f);
    mState.mPivot = COORD3(0.0f, 1.0f, 0.0f);
    mState.mPoleLength = 3.0f;
    mState.mHeading = PI;  // the camera behind the actor, which runs along +z
    mState.mPitch = 0.2f;
    cCameraLogicEvaluator::ComputeViewFromState(mView, mState, 0);
    // A wall across everything: every cast hits.
    mCasts.mWalls = {{COORD3(0.0f, 0.0f, -1.0f), COORD3(0.0f, 0.0f, 1.0f)}};
    struct tCase {
        float mActorHeading;
        bool mClear, mSteering, mProxy;
    };
    const tCase idle[] = {
        {PI, true, false, true},   // the actor faces the camera
        {0.0f, false, false, true},
        {0.0f, true, true, true},
        {0.0f, true, false, false},
    };
    for (const tCase& c : idle) {
        mActor->SetAnimFrame(COORD3(0.0f, 0.0f, 0.0f), c.mActorHeading);
        mState.mLineOfSightClear = c.mClear;
        mState.mUserSteering = c.mSteering;
        mActor->mProxy = c.mProxy ? &proxy : nullptr;
        mCasts.Clear();
        corners.Update(mView, nullptr, mState);
        EXPECT_TRUE(mCasts.mRays.empty()) << c.mActorHeading << c.mClear << c.mSteering << c.mProxy;
        EXPECT_FLOAT_EQ(mState.mHeading, PI);
    }
    mActor->SetAnimFrame(COORD3(0.0f, 0.0f, 0.0f), 0.0f);
    mState.mLineOfSightClear = true;
    mState.mUserSteering = false;
    mActor->mProxy = &proxy;
    mCasts.Clear();
    corners.Update(mView, nullptr, mState);
    EXPECT_EQ(mCasts.mRays.size(), static_cast<size_t>(TurnAroundCorners::MAX_RAYS));
    // The look-ahead eases a fifth of the way to 1.4 at speed.
    EXPECT_NEAR(mState.mCornerLookahead, 1.4f * 0.2f, 1e-5f);
}

// ---- Fading and clearance ----

TEST_F(CameraFollowTest, AHeldPropFadesOnlyWhenTheCameraIsCloseAndActorsFadeToTheOpacity) {
    // {pole length, opacity}: a held prop's target by the camera's distance.
    const std::pair<float, float> cases[] = {{1.7f, 0.55f}, {1.0f, 0.1f}, {0.5f, 0.1f}, {2.3f, 0.9357143f}};
    for (const auto& [pole, opacity] : cases)
        EXPECT_NEAR(MakePropsTransparent::HeldPropOpacity(pole), opacity, 1e-5f) << pole;
    EXPECT_FLOAT_EQ(MakePropsTransparent::HELD_FADE_POLE_LENGTH, 2.4f);

    MakePropsTransparent fade;
    cGameActor* npc = nullptr;
    for (int32_t slot = 0; slot < NUM_NPC_SLOTS && npc == nullptr; ++slot) npc = mScene.GetPlayerOrNPC(slot, 1);
    ASSERT_NE(npc, nullptr);
    auto* human = dynamic_cast<cHumanActor*>(npc);
    ASSERT_NE(human, nullptr);
    tProxy body;
    npc->mProxy = &body;
    mCasts.mTransparencyHits = {{COORD3(0.0f, 1.0f, -1.0f), 0.3f, COORD3(0.0f, 0.0f, 1.0f), &body}};
    mState.mPivot = COORD3(0.0f, 1.0f, 0.0f);
    mState.mHeading = PI;
    mState.mDeltaTime = 0.5f;
    human->mCameraFade = 1.0f;
    fade.Update(mView, nullptr, mState);
    EXPECT_NEAR(human->mCameraFade, 1.0f - gFadeRate * 0.5f, 1e-5f);
    EXPECT_TRUE(human->mCameraFading);
    fade.Update(mView, nullptr, mState);
    EXPECT_FLOAT_EQ(human->mCameraFade, 0.5f) << "no further than the opacity";
    ASSERT_EQ(mCasts.mTransparencyRays.size(), 2u) << "one ray a frame";
    EXPECT_EQ(mCasts.mTransparencyRays[0].first, mState.mPivot);
    fade.mRaysFromNeck = true;
    fade.Update(mView, nullptr, mState);
    EXPECT_EQ(mCasts.mTransparencyRays.size(), 4u) << "and one from the neck";
    npc->mProxy = nullptr;
}

TEST_F(CameraFollowTest, ACameraCloseToTheHeadShiftsTheModelAlongTheViewOrHidesIt) {
    KeepActorClearOfCamera clear;
    // The actor's head is its position without a pose: put the camera 0.2 from it.
    mState.mPivot = COORD3(0.0f, 0.0f, 0.0f);
    mState.mPoleLength = mState.mMinPoleLength = 0.2f;
    mState.mHeading = PI;
    clear.Update(mView, nullptr, mState);
    EXPECT_TRUE(mActor->mCameraOffsetSet);
    EXPECT_FALSE(mActor->mHiddenFromCamera);
    EXPECT_NEAR(mActor->mCameraOffset.z, 0.3f, 1e-5f) << "along the look, away from the camera";
    EXPECT_NEAR(mActor->mCameraOffset.Length(), 0.3f, 1e-5f);
    mActor->mCameraOffsetSet = false;
    mState.mPoleLength = mState.mMinPoleLength = 0.6f;
    clear.Update(mView, nullptr, mState);
    EXPECT_FALSE(mActor->mCameraOffsetSet) << "clear enough";
    clear.mHideActorInstead = true;
    clear.Update(mView, nullptr, mState);
    EXPECT_TRUE(mActor->mHiddenFromCamera);
    EXPECT_TRUE(mActor->mCameraOffsetSet);
    EXPECT_EQ(mActor->mCameraOffset, COORD3(0.0f, 0.0f, 0.0f));
}

// ---- In a real physics world ----

class CameraFollowWorldTest : public CameraTest {
protected:
    void SetUp() override {
        CameraTest::SetUp();
        gCameraLogicAnalog = [](int32_t, int32_t, bool* mouse) {
            if (mouse != nullptr) *mouse = false;
            return 0.0f;
        };
        ASSERT_TRUE(CreateLibPhysics(0x1100000));
        mScene = new tScene;
        ASSERT_TRUE(gLibPhysics->IsSetUp());
        mLogic.CreatePhantoms(mScene);
        ASSERT_EQ(mLogic.GetPhantomCount(), 3);
        mActor = mScene->GetPlayer(mScene->GetLocalUserPlayer());
        ASSERT_NE(mActor, nullptr);
        mActor->GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER)->mCurrentState = 100;
        mActor->SetAnimFrame(COORD3(0.0f, 0.0f, 0.0f), 0.0f);
        mSavedProxy = mActor->mProxy;
        mActor->mProxy = &mProxy;
        mState.mActor = mActor;
        mState.mScene = mScene;
        mState.mEvaluator = &mLogic;
        mState.mDeltaTime = 1.0f / 30.0f;
        // The floor, and a box the camera collides with.
        AddBox(COORD3(0.0f, -0.5f, 0.0f), COORD3(50.0f, 0.5f, 50.0f));
    }
    void TearDown() override {
        if (mActor != nullptr) mActor->mProxy = mSavedProxy;
        mLogic.ReleasePhantoms();
        for (cPhysicsObject* object : mObjects) gLibPhysics->ReleaseEntity(object, true);
        for (cPhysicsObject* object : mObjects) delete object;
        for (physics::cShape* shape : mShapes) physics::DestroyShape(shape);
        delete mScene;
        DestroyLibPhysics();
        ResetPhysicsObjectIds();
        gCameraLogicAnalog = mSavedAnalog;
        CameraTest::TearDown();
    }
    cPhysicsObject* AddBox(const COORD3& centre, const COORD3& half) {
        physics::cShape* shape = physics::CreateBoxShape({half.x, half.y, half.z});
        mShapes.push_back(shape);
        // Static world whose mask lets every camera query meet it.
        auto* object = new cPhysicsObject(1, 0x288DF3E | 0x400 | 0x400000, 0);
        gLibPhysics->CreateRigidBody(shape, centre, QUAT(), MOTION_FIXED, 0.0f, object, true, false);
        mObjects.push_back(object);
        return object;
    }
    // The evaluator's phantom box for the frame, as Evaluate sets it.
    void BoxAround(const COORD3& p, float reach) {
        mLogic.GrowPhantomBox(cCameraLogicEvaluator::PHANTOM_ENVIRONMENT, p - COORD3(reach, reach, reach),
                              p + COORD3(reach, reach, reach));
        mLogic.GrowPhantomBox(cCameraLogicEvaluator::PHANTOM_GROUND, p - COORD3(reach, reach, reach),
                              p + COORD3(reach, reach, reach));
    }

    tCameraLogicAnalog mSavedAnalog = gCameraLogicAnalog;
    tScene* mScene = nullptr;
    cCameraLogicEvaluator mLogic;
    tCameraLogicState mState;
    cCameraRecord mView;
    cPlayerActor* mActor = nullptr;
    cPhysicsProxyObject* mSavedProxy = nullptr;
    tProxy mProxy;
    std::vector<cPhysicsObject*> mObjects;
    std::vector<physics::cShape*> mShapes;
};

TEST_F(CameraFollowWorldTest, TheGroundProbeTheSweepTheFanAndACornerTurnMeetRealGeometry) {
    // The ground probe finds the floor's top under the tracked point.
    BoxAround(COORD3(0.0f, 0.0f, 0.0f), 5.0f);
    TrackPlayer track;
    mState.mPreviousPoleLength = 4.0f;
    track.OnSnap(nullptr, mState);
    EXPECT_NEAR(mState.mCollisionPivot.y, 0.0f, 1e-3f);
    EXPECT_NEAR(mState.mPivot.y, 1.0f, 1e-3f);

    // A wall 2.5 behind the pivot: the sphere sweep stops the camera short of it.
    AddBox(COORD3(0.0f, 2.0f, -3.0f), COORD3(5.0f, 2.0f, 0.5f));
    mState.mHeading = PI;
    mState.mPitch = 0.0f;
    mState.mPoleLength = mState.mMinPoleLength = mState.mIdealPoleLength = 4.0f;
    mState.mCollisionPivot = mState.mPivot;
    CollideWithEnvironment collide;
    collide.Update(mView, nullptr, mState);
    EXPECT_FALSE(mState.mLineOfSightClear);
    EXPECT_NEAR(mState.mMaxPoleLength, 2.5f, 0.05f);

    // The fan sees the same wall: the pole comes in towards it.
    AnticipateEnvironmentCollisions anticipate;
    mState.mAnticipationHits = 24.0f;
    mState.mAnticipationWeight = 1.0f;
    anticipate.Update(mView, nullptr, mState);
    EXPECT_NEAR(mState.mPoleLength, 2.5f - 0.05f, 0.05f);
}

TEST_F(CameraFollowWorldTest, ACornerTurnSwingsTheCameraWithinItsRate) {
    // The actor runs along +z past the end of a wall on its left; the camera behind-left sees the way
    // ahead blocked by the wall's end and swings round, no faster than its rate.
    AddBox(COORD3(-1.975f, 2.0f, -0.5f), COORD3(0.525f, 2.0f, 0.1f));
    BoxAround(COORD3(0.0f, 0.0f, 0.0f), 8.0f);
    mProxy.mVelocity = COORD3(0.0f, 0.0f, 5.0f);
    mState.mPivot = COORD3(0.0f, 1.0f, 0.0f);
    mState.mPoleLength = 4.0f;
    mState.mHeading = PI + 0.9f;  // behind and to the actor's left
    mState.mPitch = 0.1f;
    mState.mCornerLookahead = 1.4f;
    cCameraLogicEvaluator::ComputeViewFromState(mView, mState, 0);
    TurnAroundCorners corners;
    const float before = mState.mHeading;
    float turned = 0.0f;
    for (int32_t i = 0; i < 10 && std::fabs(turned) < 1e-4f; ++i) {
        corners.Update(mView, nullptr, mState);
        turned = AngleDifference(mState.mHeading, before);
    }
    EXPECT_GT(std::fabs(turned), 1e-4f) << "the wall's end makes the camera turn";
    EXPECT_LE(std::fabs(turned), mState.mDeltaTime * TurnAroundCorners::TURN_RATE + 1e-4f);
}

// The aiming reticle's sweep meets a real wall and passes over the tracked actor's own body.
TEST_F(CameraFollowWorldTest, TheReticleSweepStopsAtARealWall) {
    AddBox(COORD3(0.0f, 2.0f, 12.5f), COORD3(5.0f, 2.0f, 0.5f));
    mState.mPivot = COORD3(0.0f, 1.5f, 0.0f);
    mState.mHeading = PI;
    mState.mPoleLength = 3.0f;
    UseAimingReticle reticle;
    reticle.Update(mView, nullptr, mState);
    EXPECT_NEAR(mActor->GetStatusInfo().mReticleAimPoint.z, 12.0f, 0.05f);
    EXPECT_EQ(mActor->GetStatusInfo().mReticleZombie.Get(), nullptr);
    // Nothing in the way: the far point, 100 along the view.
    mState.mHeading = 0.0f;
    reticle.Update(mView, nullptr, mState);
    EXPECT_NEAR(mActor->GetStatusInfo().mReticleAimPoint.z, -100.0f + 3.0f, 0.05f);
}

TEST_F(CameraFollowWorldTest, TheThirdPersonRunOrderFollowsAnActorWithoutEnteringAWall) {
    // A corridor along +z, two metres wide, closed at z = -3 and z = 12.
    AddBox(COORD3(-1.5f, 2.0f, 5.0f), COORD3(0.5f, 2.0f, 9.0f));
    AddBox(COORD3(1.5f, 2.0f, 5.0f), COORD3(0.5f, 2.0f, 9.0f));
    AddBox(COORD3(0.0f, 2.0f, 12.5f), COORD3(2.5f, 2.0f, 0.5f));
    AddBox(COORD3(0.0f, 2.0f, -3.5f), COORD3(2.5f, 2.0f, 0.5f));

    StaticFOV fov;
    ThumbStickControl stick;
    UpdatePoleLengthRelativeToPlayerRunDir pole;
    TrackPlayer track;
    FollowMovementDirection follow;
    TurnAroundCorners corners;
    CollideWithEnvironment collide;
    AnticipateEnvironmentCollisions anticipate;
    SmoothPoleLength smooth;
    MakePropsTransparent fade;
    KeepActorClearOfCamera clear;
    CameraBehavior composite;
    for (CameraBehaviorComponent* member : std::initializer_list<CameraBehaviorComponent*>{
             &fov, &stick, &pole, &track, &follow, &corners, &collide, &anticipate, &smooth, &fade, &clear})
        composite.AddChild(member);
    ASSERT_EQ(composite.GetMemberCount(), 11);
    pole.mPoleLengthForward = pole.mPoleLengthBackwards = 4.0f;

    cCameraLogicEvaluator& logic = mLogic;
    SetCameraTargetOverride(mActor);
    logic.SetActiveBehavior(&composite, tCameraBlend{});
    // Behind and to the left: the unclamped camera would stand in the left wall.
    logic.SetHeadingPitch(PI + 0.6f, 0.3f);
    // The actor runs up the corridor close to its right wall and back; once the pole has eased in from
    // the cut, the camera stays inside the corridor, clear of the walls.
    float heading = 0.0f;
    COORD3 position(0.5f, 0.0f, 2.0f);
    int32_t limited = 0;
    for (int32_t frame = 0; frame < 240; ++frame) {
        if (position.z > 10.0f) heading = PI;
        if (position.z < 2.0f) heading = 0.0f;
        position = position + COORD3(std::sin(heading), 0.0f, std::cos(heading)) * (4.0f / 30.0f);
        mActor->SetAnimFrame(position, heading);
        mProxy.mVelocity = COORD3(std::sin(heading), 0.0f, std::cos(heading)) * 4.0f;
        logic.Evaluate(mScene, 1.0f / 30.0f);
        limited += logic.GetState().mMaxPoleLength < 1000.0f ? 1 : 0;
        if (frame < 30) continue;
        const COORD3 eye = logic.GetView().mPosition;
        ASSERT_GT(eye.x, -1.0f) << frame;
        ASSERT_LT(eye.x, 1.0f) << frame;
        ASSERT_LT(eye.z, 12.0f) << frame;
        ASSERT_GT(eye.z, -3.0f) << frame;
        ASSERT_GT(eye.y, 0.0f) << frame;
    }
    EXPECT_TRUE(logic.GetState().mTargetValid);
    EXPECT_GT(limited, 200) << "the walls limit the pole";
    SetCameraTargetOverride(nullptr);
    logic.SetActiveBehavior(nullptr, tCameraBlend{});
    composite.DetachMembers();
}

}  // namespace
