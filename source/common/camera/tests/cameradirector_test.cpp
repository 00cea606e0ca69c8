// The camera director: the modes' cameras, the default-mode rule and the passes of a frame, the fixed
// camera's blend and exit, the view tests, the battle candidates, the shakes and the poker and microgame
// cameras.
#include <cmath>
#include <functional>
#include <string>

#include "library/renderlib/common/debugrender.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/math.h"
#include "library/systemlib/common/timer.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/camera/cameralogicevaluator.h"
#include "source/common/camera/cameramanager.h"
#include "source/common/camera/camerarecord.h"
#include "source/common/camera/tests/camerashakeprobe.h"
#include "source/common/camera/tests/cameratestsupport.h"
#include "source/common/core/config.h"
#include "source/common/core/scene.h"
#include "source/common/debugmenu/debugmenu.h"
#include "source/common/render/renderview.h"

using namespace cameratest;

namespace {

constexpr float DEGREE = PI / 180.0f;

class CameraDirectorTest : public CameraTest {
protected:
    void SetUp() override {
        CameraTest::SetUp();
        Cameras().LoadText("", "test");
        mView = new cRenderView(cRenderView::MAIN_VIEW, false);
        mDirector = new cCameraDirector(&mScene);
        mDirector->SetMainView(mView);
        mDirector->Reset();
    }
    void TearDown() override {
        delete mDirector;
        delete mView;
        CameraTest::TearDown();
    }
    cCameraManager& Manager() { return *mView->GetCameraManager(); }
    cCameraRecord& Record() { return mView->GetCamera(); }
    // The manager's camera put aside, so that a handler that sets its camera by name sets it again.
    void Elsewhere() { Manager().SetCamera("Elsewhere", false, 99, 0, tCameraBlend{}); }

    tScene mScene;
    cRenderView* mView = nullptr;
    cCameraDirector* mDirector = nullptr;
};

// Every mode that sets a named camera: the camera, its camera-mode number, the snap of the entry frame,
// the transition kind and the blend; and whether the handler sets it again in a later frame.
TEST_F(CameraDirectorTest, EachModeSetsItsCameraWithItsCameraModeSnapKindAndBlend) {
    const struct {
        int32_t mMode;
        const char* mCamera;
        int32_t mCameraMode;
        int32_t mKind;
        float mBlend;
        bool mEveryFrame;
        bool mSnapLater;  // the snap of a later frame's setting
    } cases[] = {
        {1, "OverShoulderCam", 1, 0, 0.0f, true, true},
        {2, "OverShoulderCamNoGround", 1, 0, 1.0f, false, false},
        {6, "minigame_transition_1", 3, 0, 0.0f, false, false},
        {8, "minigame_lockerroom_cam", 3, 0, 0.0f, true, true},
        {9, "VehicleCam", 5, 0, 0.0f, false, false},
        {10, "AlternateWeaponViewCam", 6, 0, 0.1f, true, false},
        {11, "WorkbenchCam", 7, 0, 0.0f, true, false},
        {12, "PosterCam", 8, 0, 0.0f, true, false},
        {13, "FirstPersonCam", 9, 0, 0.0f, true, false},
        {14, "WatchCam", 10, 0, 0.0f, false, false},
        {15, "AnimViewCam", 27, 0, 0.0f, true, false},
        {16, "inGameRollableCam", 11, 2, 1.0f, false, false},
        {17, "CannonCam", 12, 0, 0.0f, true, false},
        {19, "PikeOrbitCam", 14, 0, 0.0f, true, false},
        {21, "StationaryCam", 15, 0, 0.0f, true, false},
        {22, "StationaryCam", 16, 0, 0.0f, true, false},
        {23, "StationaryCam", 17, 0, 0.0f, true, false},
        {25, "moneybooth_camera", 21, 2, 1.0f, false, false},
        {26, "mechanicalbull_camera", 21, 2, 1.0f, false, false},
        {27, "GateHackCamera", 21, 2, 1.0f, false, false},
        {28, "MainMenuCam", 22, 0, 0.0f, true, false},
        {30, "RescueCam", 24, 0, 0.0f, true, false},
        {33, "golfbooth_camera", 21, 2, 1.0f, false, false},
        {34, "gyroscope_camera", 21, 2, 1.0f, false, false},
        {36, "movietheatre_camera", 21, 2, 1.0f, false, false},
        {38, "standee_camera", 21, 2, 1.0f, false, false},
        {39, "StationaryCam", 25, 0, 0.0f, true, false},
        {40, "peepshow_camera", 21, 2, 1.0f, false, false},
        {42, "PushableCam", 5, 0, 0.0f, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mMode);
        mDirector->Reset();
        Elsewhere();
        mDirector->SetMode(c.mMode);
        mDirector->Update(0.1f);
        EXPECT_STREQ(Manager().GetCameraName(), c.mCamera);
        EXPECT_EQ(Manager().GetCameraMode(), c.mCameraMode);
        EXPECT_TRUE(Manager().GetSnapNext());
        EXPECT_EQ(Manager().GetTransitionKind(), c.mKind);
        EXPECT_FLOAT_EQ(Manager().GetBlendDuration(), c.mBlend);
        EXPECT_EQ(mDirector->GetMode(), c.mMode);
        // A later frame: the same camera is left alone; another one is replaced by the every-frame modes.
        Elsewhere();
        mDirector->Update(0.1f);
        EXPECT_STREQ(Manager().GetCameraName(), c.mEveryFrame ? c.mCamera : "Elsewhere");
        if (c.mEveryFrame) { EXPECT_EQ(Manager().GetSnapNext(), c.mSnapLater); }
    }
    // The booth cameras leave the next default camera a blend of 1 s; mode 1 leaves it 0.1.
    mDirector->SetMode(25);
    mDirector->Update(0.1f);
    EXPECT_FLOAT_EQ(mDirector->GetReturnBlend(), 1.0f);
    mDirector->SetMode(1);
    mDirector->Update(0.1f);
    EXPECT_FLOAT_EQ(Manager().GetBlendDuration(), 1.0f);
    EXPECT_FLOAT_EQ(mDirector->GetReturnBlend(), 0.1f);
}

TEST_F(CameraDirectorTest, TheMinigameModeTakesTheCameraOfTheRunningMinigame) {
    const struct {
        int32_t mType;
        const char* mCamera;
    } cases[] = {{0, "ShootingGalleryCam"}, {1, "ScladcyclesCam"}, {2, "PoundOfFleshCam"},
                 {3, "OverShoulderCamMiniGame"},  // no minigame object: the chase is not known
                 {4, "HatTrickCam"},        {5, "OverShoulderCamMiniGame"}, {6, "OverShoulderCamMiniGame"},
                 {7, "TankCam"},            {8, "WheelBarrowCam"},          {9, "PikeCam"},
                 {10, "StickItCam"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mType);
        mDirector->Reset();
        mDirector->SetMinigameType(c.mType);
        mDirector->SetMode(1);  // becomes 3 while a minigame runs
        EXPECT_EQ(mDirector->GetMode(), 3);
        Record().mFlags = 0;
        mDirector->Update(0.1f);
        EXPECT_STREQ(Manager().GetCameraName(), c.mCamera);
        EXPECT_EQ(Manager().GetCameraMode(), 1);
        EXPECT_EQ(Manager().GetTransitionKind(), 1);
        EXPECT_EQ(Record().mFlags & 3u, 3u);
    }
    // A weapon view in the shooting gallery has its own camera.
    mDirector->Reset();
    mDirector->SetMinigameType(0);
    mDirector->SetMode(10);
    mDirector->Update(0.1f);
    EXPECT_STREQ(Manager().GetCameraName(), "BallBustersCam");
}

TEST_F(CameraDirectorTest, ModeChangesKeepThePreviousModeAndResetRestoresTheStart) {
    EXPECT_EQ(mDirector->GetMode(), 1);
    mDirector->SetMode(9);
    mDirector->SetMode(9);  // the same mode: the previous one stays
    EXPECT_EQ(mDirector->GetPreviousMode(), 1);
    EXPECT_EQ(mDirector->GetDefaultMode(), 1);
    mDirector->SetMinigameType(4);
    EXPECT_EQ(mDirector->GetDefaultMode(), 3);
    mDirector->SetReturnBlend(0.7f);
    mDirector->SetHoldTime(2.0f);
    mDirector->SetFixedCameraLocked(true);
    mDirector->SetHatTrickReturn(false);
    mDirector->SetHatTrickSide(1);
    Record().SetFieldOfView(61.0f);
    mDirector->Reset();
    EXPECT_EQ(mDirector->GetMode(), 1);
    EXPECT_EQ(mDirector->GetPreviousMode(), 9);
    EXPECT_EQ(mDirector->GetReturnMode(), 1);
    EXPECT_EQ(mDirector->GetMinigameType(), cCameraDirector::MINIGAME_NONE);
    EXPECT_EQ(mDirector->GetReturnBlend(), 0.0f);
    EXPECT_EQ(mDirector->GetFixedBlend(), 0.0f);
    EXPECT_EQ(mDirector->GetHoldTime(), 0.0f);
    EXPECT_FALSE(mDirector->IsFixedCameraLocked());
    EXPECT_FALSE(mDirector->IsFixedCameraInterruptible());
    EXPECT_TRUE(mDirector->GetHatTrickReturn());
    EXPECT_EQ(mDirector->GetHatTrickSide(), 0);
    EXPECT_FLOAT_EQ(mDirector->GetDefaultFov(), 61.0f);
    EXPECT_FLOAT_EQ(mDirector->GetCurrentFov(), 61.0f);
}

// A handler that changes the mode in its entry frame lets the next handler run in the same frame: the hat
// trick sets its camera and heading, then the minigame mode sets the minigame's camera.
TEST_F(CameraDirectorTest, AHandlerThatChangesTheModeRunsTheNextInTheSameFrame) {
    mDirector->SetMinigameType(4);
    mDirector->SetHatTrickSide(1);
    mDirector->SetMode(18);
    mDirector->Update(0.1f);
    EXPECT_EQ(mDirector->GetMode(), 3);
    EXPECT_EQ(mDirector->GetPreviousMode(), 3);
    EXPECT_STREQ(Manager().GetCameraName(), "HatTrickCam");
    EXPECT_FLOAT_EQ(Manager().GetHeading(), PI);
    EXPECT_FLOAT_EQ(Manager().GetPitch(), 0.33f);
    EXPECT_EQ(mDirector->GetHatTrickSide(), 0);
    // Without the return the hat-trick camera stays.
    mDirector->SetHatTrickReturn(false);
    mDirector->SetMode(18);
    mDirector->Update(0.1f);
    EXPECT_EQ(mDirector->GetMode(), 18);
    EXPECT_STREQ(Manager().GetCameraName(), "MiniGameHatTrickCam0");
    // The pike sequence without a pike minigame goes back to the minigame camera, its return mode 3.
    mDirector->SetMode(20);
    mDirector->Update(0.1f);
    EXPECT_EQ(mDirector->GetMode(), 3);
    EXPECT_EQ(mDirector->GetReturnMode(), 3);
    EXPECT_STREQ(Manager().GetCameraName(), "HatTrickCam");
}

TEST_F(CameraDirectorTest, TheTransitionTakesTheCandidateWithTheLargestPositiveTurn) {
    const struct {
        float mHeading;
        const char* mCamera;
    } cases[] = {{0.0f, "minigame_transition_4"}, {2.5f, "minigame_transition_2"}, {-2.0f, "minigame_transition_1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mHeading);
        mDirector->Reset();
        Manager().SetHeadingPitch(c.mHeading, 0.0f);
        mDirector->SetMode(5);
        mDirector->Update(0.1f);
        EXPECT_STREQ(Manager().GetCameraName(), c.mCamera);
        EXPECT_EQ(Manager().GetCameraMode(), 3);
        EXPECT_FALSE(Manager().GetSnapNext());
        EXPECT_EQ(Manager().GetTransitionKind(), 1);
    }
}

TEST_F(CameraDirectorTest, TheIntroPanIsASequenceOfTwoAndTheRescueCameraHasItsVariants) {
    for (const int32_t type : {0, 4}) {
        mDirector->Reset();
        mDirector->SetMinigameType(type);
        mDirector->SetMode(7);
        mDirector->Update(0.1f);
        ASSERT_EQ(Manager().GetSequenceCount(), 2);
        EXPECT_STREQ(Manager().GetSequenceName(0), type == 0 ? "minigame_bb_intro_pan_1" : "minigame_intro_pan_1");
        EXPECT_STREQ(Manager().GetSequenceName(1), type == 0 ? "minigame_bb_intro_pan_2" : "minigame_intro_pan_2");
        EXPECT_EQ(Manager().GetCameraMode(), 3);
        Manager().ClearCameraSequence();
    }
    const struct {
        bool mTiger, mPrologue;
        const char* mCamera;
    } cases[] = {{true, true, "RescueCam_Tiger"}, {false, true, "RescueCam_Prologue"}, {false, false, "RescueCam"}};
    for (const auto& c : cases) {
        mDirector->Reset();
        mDirector->SetRescueTiger(c.mTiger);
        gConfig.enable_prolog_experience = c.mPrologue;
        mDirector->SetMode(30);
        mDirector->Update(0.1f);
        EXPECT_STREQ(Manager().GetCameraName(), c.mCamera);
    }
}

// The fixed camera blends only from a near eye turning less than 55 degrees, never less than 0.3 s; a cut
// forces 0. Two equal directions give the 0.3 s floor, not an arc cosine past 1.
TEST_F(CameraDirectorTest, TheFixedCameraBlendsByTheTurnOfANearEye) {
    const struct {
        const char* mName;
        COORD3 mEye;
        float mTurn;  // degrees about the vertical
        bool mCut;
        float mBlend;
    } cases[] = {
        {"12 units away is a cut", {12.0f, 0.0f, 0.0f}, 5.0f, false, 0.0f},
        {"5 units turning 30 degrees", {5.0f, 0.0f, 0.0f}, 30.0f, false, 0.5235988f},
        {"turning 10 degrees", {5.0f, 0.0f, 0.0f}, 10.0f, false, 0.3f},
        {"the same direction", {1.0f, 0.0f, 0.0f}, 0.0f, false, 0.3f},
        {"turning 60 degrees", {1.0f, 0.0f, 0.0f}, 60.0f, false, 0.0f},
        {"a cut forces 0", {5.0f, 0.0f, 0.0f}, 30.0f, true, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        mDirector->Reset();
        Record().mPosition = COORD3(0.0f, 0.0f, 0.0f);
        Record().mLook = COORD3(0.0f, 0.0f, 1.0f);
        const COORD3 look(std::sin(c.mTurn * DEGREE), 0.0f, std::cos(c.mTurn * DEGREE));
        mDirector->CutToFixedCamera(c.mEye, look, COORD3(0.0f, 1.0f, 0.0f), 43.0f, 1.0f, c.mCut);
        EXPECT_NEAR(mDirector->GetFixedBlend(), c.mBlend, 1e-5f);
        EXPECT_EQ(mDirector->GetMode(), cCameraDirector::MODE_FIXED);
        EXPECT_FLOAT_EQ(mDirector->GetReturnBlend(), 1.0f);
        EXPECT_FLOAT_EQ(mDirector->GetHoldTime(), 0.1f);
        EXPECT_FLOAT_EQ(mDirector->GetFixedStage().mPosition.x, c.mEye.x);
        EXPECT_FLOAT_EQ(mDirector->GetFixedFov().mFieldOfView, 43.0f);
        // The entry hands the view's evaluator the fixed camera with that blend, used once.
        mDirector->Update(0.1f);
        EXPECT_NE(mView->GetCameraLogicEvaluator()->GetActiveBehavior(), nullptr);
        EXPECT_NEAR(mView->GetCameraLogicEvaluator()->GetBlend().mDuration, c.mBlend, 1e-5f);
        EXPECT_EQ(mDirector->GetFixedBlend(), 0.0f);
    }
}

// The fixed camera ends once it has been held, unless a microgame holds it locked; leave-after-hold ends
// it at the hold even then.
TEST_F(CameraDirectorTest, TheFixedCameraEndsAfterItsHoldUnlessLocked) {
    const struct {
        const char* mName;
        bool mLocked, mLeave;
        int32_t mFramesHeld;  // frames of 0.25 s after the entry frame still in mode 41; -1: never ends
    } cases[] = {
        {"held 1 s", false, false, 3},
        {"locked", true, false, -1},
        {"locked, leaving after the hold", true, true, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        mDirector->Reset();
        mDirector->CutToFixedCamera(COORD3(0.0f, 1.0f, 0.0f), COORD3(0.0f, 0.0f, 1.0f), COORD3(0.0f, 1.0f, 0.0f),
                                    43.0f, 1.0f, true);
        mDirector->SetHoldTime(1.0f);
        mDirector->SetFixedCameraLocked(c.mLocked);
        mDirector->SetLeaveAfterHold(c.mLeave);
        mDirector->Update(0.25f);  // the entry
        int32_t held = 0;
        for (; held < 8 && mDirector->GetMode() == cCameraDirector::MODE_FIXED; ++held) mDirector->Update(0.25f);
        if (c.mFramesHeld < 0) {
            EXPECT_EQ(mDirector->GetMode(), cCameraDirector::MODE_FIXED);
        } else {
            EXPECT_EQ(held, c.mFramesHeld + 1);
            EXPECT_EQ(mDirector->GetMode(), 1);
            EXPECT_FALSE(mDirector->IsLeaveAfterHold());
            // Back in the default mode the follow camera is set again.
            mDirector->Update(0.25f);
            EXPECT_STREQ(Manager().GetCameraName(), "OverShoulderCam");
        }
    }
}

TEST_F(CameraDirectorTest, TheFrustumCornersUseTheFullFieldOfViewInTheirOrder) {
    cCameraView view;
    view.mPosition = COORD3(0.0f, 0.0f, 0.0f);
    view.mLook = COORD3(0.0f, 0.0f, 1.0f);
    view.mUp = COORD3(0.0f, 1.0f, 0.0f);
    view.mNear = 0.1f;
    view.mFieldOfView = 45.0f;  // h = 0.1 tan 45 = 0.1
    COORD3 corners[4];
    cCameraDirector::FrustumCorners(view, 2.0f, corners);
    // The right vector is look x up, (-1, 0, 0).
    ExpectNear(corners[0], COORD3(0.2f, 0.1f, 0.1f), 1e-5f, "-r+u");
    ExpectNear(corners[1], COORD3(-0.2f, 0.1f, 0.1f), 1e-5f, "+r+u");
    ExpectNear(corners[2], COORD3(0.2f, -0.1f, 0.1f), 1e-5f, "-r-u");
    ExpectNear(corners[3], COORD3(-0.2f, -0.1f, 0.1f), 1e-5f, "+r-u");
}

// The battle camera tries candidate 2 first; with nothing in the way it is written to the manager's
// fixed eye and target. A fixed record is taken as it is.
TEST_F(CameraDirectorTest, TheBattleCameraWritesTheFirstClearCandidate) {
    const COORD3 p(1.0f, 0.0f, 2.0f);
    tBattleCameraParams params;
    mDirector->SetBattleCamera(p, COORD3(0.0f, 0.0f, 1.0f), params);
    const float yaw = params.mYawOffset;
    const COORD3 d2(std::sin(yaw), 0.0f, std::cos(yaw));
    ExpectNear(Manager().mFixedEye, p + d2 * 1.828822f + COORD3(0.0f, 0.5181663f, 0.0f), 1e-4f, "eye 2");
    ExpectNear(Manager().mFixedTarget, p + COORD3(0.0f, 0.914411f, 0.0f), 1e-4f, "target 2");
    EXPECT_EQ(mDirector->GetMode(), cCameraDirector::MODE_BATTLE);
    params.mFixed = true;
    params.mFixedEye = COORD3(5.0f, 6.0f, 7.0f);
    params.mFixedTarget = COORD3(1.0f, 1.0f, 1.0f);
    mDirector->SetBattleCamera(p, COORD3(0.0f, 0.0f, 1.0f), params);
    ExpectNear(Manager().mFixedEye, params.mFixedEye, 1e-6f, "fixed eye");
    ExpectNear(Manager().mFixedTarget, params.mFixedTarget, 1e-6f, "fixed target");
    // The battle's release goes back to the default mode from the battle modes only.
    mDirector->RestoreDefaultMode();
    EXPECT_EQ(mDirector->GetMode(), 1);
    mDirector->SetMode(9);
    mDirector->RestoreDefaultMode();
    EXPECT_EQ(mDirector->GetMode(), 9);
}

TEST_F(CameraDirectorTest, ShakePresetsAndScriptedShakes) {
    const struct {
        const char* mName;
        std::function<bool()> mShake;
        bool mShakes;
        float mAmplitude, mDuration;
    } cases[] = {
        {"preset 1", [&] { return mDirector->ShakePreset(1); }, true, 0.02f, 0.3f},
        {"preset 2", [&] { return mDirector->ShakePreset(2); }, true, 0.04f, 0.4f},
        {"preset 3", [&] { return mDirector->ShakePreset(3); }, true, 0.06f, 0.6f},
        {"preset 4", [&] { return mDirector->ShakePreset(4); }, true, 0.02f, 0.5f},
        {"preset 5", [&] { return mDirector->ShakePreset(5); }, true, 0.04f, 0.65f},
        {"preset 6", [&] { return mDirector->ShakePreset(6); }, true, 0.06f, 0.8f},
        {"preset 7", [&] { return mDirector->ShakePreset(7); }, true, 0.08f, 1.0f},
        {"preset 0", [&] { return mDirector->ShakePreset(0); }, false, 0.0f, 0.0f},
        {"preset 8", [&] { return mDirector->ShakePreset(8); }, false, 0.0f, 0.0f},
        {"scripted 18", [&] { mDirector->OnScriptedShake(18, 1.0f); return true; }, true, 0.02f, 0.5f},
        {"scripted 19", [&] { mDirector->OnScriptedShake(19, 1.0f); return true; }, true, 0.04f, 0.85f},
        {"scripted 20", [&] { mDirector->OnScriptedShake(20, 1.0f); return true; }, true, 0.05f, 0.85f},
        {"scripted 20 without a duration", [&] { mDirector->OnScriptedShake(20, 0.0f); return false; }, false, 0, 0},
        {"scripted 17", [&] { mDirector->OnScriptedShake(17, 1.0f); return false; }, false, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        cCameraShakeProbe shakes(mView);
        EXPECT_EQ(c.mShake(), c.mShakes);
        ASSERT_EQ(shakes.Count(), c.mShakes ? 1 : 0);
        if (!c.mShakes) continue;
        EXPECT_FLOAT_EQ(shakes.Last()->mPitchAmplitude, c.mAmplitude);
        EXPECT_FLOAT_EQ(shakes.Last()->mYawAmplitude, 0.0f);
        EXPECT_FLOAT_EQ(shakes.Last()->mDuration, c.mDuration);
        EXPECT_FLOAT_EQ(shakes.Last()->mPeriod, 0.1f);
    }
}

// A vehicle jolt: nothing without the jolt test; a light shake when the driver test fails; otherwise a
// heavy one whose sideways amplitude, up to 0.01 of either sign, comes from the scene's random numbers,
// none for a driver another machine drives, and none while the manual camera flies.
TEST_F(CameraDirectorTest, AVehicleJoltShakesByItsTestsWithRandomSidewaysAmplitudes) {
    cGameActor remote(&mScene);
    remote.mNotLocallyControlled = true;
    const struct {
        const char* mName;
        bool mJolted, mDriverTest;
        const cGameActor* mDriver;
        bool mFreeCamera;
        int32_t mShakes;
        float mAmplitude, mDuration, mPeriod;
    } cases[] = {
        {"no jolt", false, true, nullptr, false, 0, 0.0f, 0.0f, 0.0f},
        {"no driver", true, false, nullptr, false, 1, 0.006f, 0.135f, 0.1f},
        {"driven here", true, true, nullptr, false, 1, 0.08f, 1.0f, 0.3f},
        {"driven elsewhere", true, true, &remote, false, 0, 0.0f, 0.0f, 0.0f},
        {"the manual camera", true, false, nullptr, true, 0, 0.0f, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        cCameraShakeProbe shakes(mView);
        gDebugFreeCamera = c.mFreeCamera;
        mDirector->OnVehicleJolt(c.mJolted, c.mDriverTest, c.mDriver);
        gDebugFreeCamera = false;
        ASSERT_EQ(shakes.Count(), c.mShakes);
        if (c.mShakes == 0) continue;
        EXPECT_FLOAT_EQ(shakes.Last()->mPitchAmplitude, c.mAmplitude);
        EXPECT_FLOAT_EQ(shakes.Last()->mDuration, c.mDuration);
        EXPECT_FLOAT_EQ(shakes.Last()->mPeriod, c.mPeriod);
    }
    // The sideways amplitude is the seeded stream's: its magnitude, then its sign.
    bool positive = false, negative = false;
    for (uint32_t seed = 1; seed <= 16; ++seed) {
        SeedRand(0, seed);
        const float magnitude = RandomFloat(0.01f);
        const float sign = RandomInt(2) == 0 ? 1.0f : -1.0f;
        SeedRand(0, seed);
        cCameraShakeProbe shakes(mView);
        mDirector->OnVehicleJolt(true, true, nullptr);
        ASSERT_EQ(shakes.Count(), 1) << seed;
        EXPECT_FLOAT_EQ(shakes.Last()->mYawAmplitude, magnitude * sign) << seed;
        EXPECT_LE(std::fabs(shakes.Last()->mYawAmplitude), 0.01f) << seed;
        (sign > 0.0f ? positive : negative) = true;
    }
    EXPECT_TRUE(positive && negative);
}

// With "show_camera_info" the frame ends with five lines about the main view's camera, down the left of
// the screen; none without the setting or while logging is silenced.
TEST_F(CameraDirectorTest, TheCameraInfoLinesShowTheMainViewsCamera) {
    cDebugRender* debug = CreateDebugRender();
    ASSERT_NE(debug, nullptr);
    Record().mPosition = COORD3(1.0f, 2.0f, 3.0f);
    const struct {
        const char* mName;
        bool mSetting;
        uint8_t mFinal;
        int32_t mLines;
    } cases[] = {{"shown", true, 0, 5}, {"not asked for", false, 0, 0}, {"silenced", true, 1, 0}};
    const uint8_t savedFinal = gFinal;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        gConfig.show_camera_info = c.mSetting;
        gFinal = c.mFinal;
        const int32_t first = debug->GetBlock(0).mTextCount;
        mDirector->Update(0.1f);
        gFinal = savedFinal;
        const tDebugPrimitiveBlock& block = debug->GetBlock(0);
        ASSERT_EQ(block.mTextCount - first, c.mLines);
        static const char* const STARTS[5] = {"POSITION: x: ", "VIEW: x: ", "UP: x: ", "FOV: ", "Heading: "};
        for (int32_t n = 0; n < c.mLines; ++n) {
            const tDebugTextRecord& text = block.mTexts[first + n];
            EXPECT_FLOAT_EQ(text.mX, 0.03f);
            EXPECT_FLOAT_EQ(text.mY, 0.30f + 0.08f * static_cast<float>(n));
            EXPECT_EQ(std::string(text.mText).rfind(STARTS[n], 0), 0u) << text.mText;
        }
        if (c.mLines > 0) { EXPECT_STREQ(block.mTexts[first].mText, "POSITION: x: 1.00000, y: 2.00000, z: 3.00000"); }
    }
    gConfig.show_camera_info = false;
    DestroyDebugRender();
}

TEST_F(CameraDirectorTest, ThePokerCamerasGoByTableKindRandomSeatEventAndCloseness) {
    const struct {
        const char* mName;
        std::function<void()> mRaise;
        const char* mCamera;  // null: the camera stays
        int32_t mCameraMode;
    } cases[] = {
        {"table kind 1, r 5", [&] { mDirector->OnPokerTableView(nullptr, 1, 5); }, "pokercamera_outerview2", 18},
        {"table kind 2, r 10", [&] { mDirector->OnPokerTableView(nullptr, 2, 10); }, "pokercamera_highrolleroutside3",
         18},
        {"a negative remainder", [&] { mDirector->OnPokerTableView(nullptr, 2, -1); }, nullptr, 0},
        {"seat 1, strip, very close", [&] { mDirector->OnPokerSeatEvent(nullptr, 5, true, 2, false); },
         "PokerCameraStripVeryCloseSeat1", 18},
        {"seat 1, high rollers", [&] { mDirector->OnPokerSeatEvent(nullptr, 5, false, 3, false); },
         "PokerCameraHighRollersExtremeCloseSeat1", 18},
        {"event 7, high rollers", [&] { mDirector->OnPokerSeatEvent(nullptr, 7, false, 0, true); },
         "PokerCameraHighRollers", 18},
        {"event 12", [&] { mDirector->OnPokerSeatEvent(nullptr, 12, true, 0, false); }, "pokercamera_stripregular", 21},
        {"event 34", [&] { mDirector->OnPokerSeatEvent(nullptr, 34, true, 0, false); }, "pokercamera_stripupperbody",
         21},
        {"closeness 4", [&] { mDirector->OnPokerSeatEvent(nullptr, 6, true, 4, false); }, nullptr, 0},
        {"event 35", [&] { mDirector->OnPokerSeatEvent(nullptr, 35, true, 0, false); }, nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        mDirector->Reset();
        Elsewhere();
        c.mRaise();
        EXPECT_STREQ(Manager().GetCameraName(), c.mCamera != nullptr ? c.mCamera : "Elsewhere");
        if (c.mCamera != nullptr) {
            EXPECT_EQ(Manager().GetCameraMode(), c.mCameraMode);
            EXPECT_TRUE(Manager().GetSnapNext());
        }
        EXPECT_EQ(mDirector->GetMode(), cCameraDirector::MODE_POKER);
    }
}

TEST_F(CameraDirectorTest, MicrogamesStartAndEndTheirCameraModes) {
    const struct {
        int32_t mKind;
        int32_t mMode;
    } starts[] = {{1, 26}, {15, 26}, {2, 25}, {3, 33}, {5, 27}, {7, 34}, {12, 2}, {9, 41},
                  {13, 41}, {14, 9}, {4, 9}, {6, 9}, {16, 9}};
    for (const auto& c : starts) {
        SCOPED_TRACE(c.mKind);
        mDirector->Reset();
        mDirector->SetMode(9);
        mDirector->OnMicroGameStart(nullptr, c.mKind);
        EXPECT_EQ(mDirector->GetMode(), c.mMode);
    }
    // The booth of kind 9 is held a minute and may be left with the stick.
    mDirector->Reset();
    mDirector->OnMicroGameStart(nullptr, 9);
    EXPECT_FLOAT_EQ(mDirector->GetHoldTime(), 60.0f);
    EXPECT_TRUE(mDirector->IsFixedCameraInterruptible());
    EXPECT_FLOAT_EQ(mDirector->GetFixedFov().mFieldOfView, 61.0f);
    const struct {
        int32_t mKind;
        int32_t mMode;
    } ends[] = {{2, 1}, {12, 1}, {6, 25}, {8, 25}};
    for (const auto& c : ends) {
        SCOPED_TRACE(c.mKind);
        mDirector->Reset();
        mDirector->SetMode(25);
        mDirector->OnMicroGameEnd(c.mKind);
        EXPECT_EQ(mDirector->GetMode(), c.mMode);
    }
}

// A cut list names its first camera; its entries are that camera and the next of its numbered series.
TEST_F(CameraDirectorTest, ACutListIsTheNumberedSeriesFromItsFirstCamera) {
    mDirector->StartCutList("hamstroball_random_sequence_1", 2, 4);
    ASSERT_EQ(Manager().GetSequenceCount(), 2);
    EXPECT_STREQ(Manager().GetSequenceName(0), "hamstroball_random_sequence_1");
    EXPECT_STREQ(Manager().GetSequenceName(1), "hamstroball_random_sequence_2");
    EXPECT_EQ(Manager().GetCameraMode(), 4);
    mDirector->StartCutList("minigame_transition_2", 1, 4);
    ASSERT_EQ(Manager().GetSequenceCount(), 1);
    EXPECT_STREQ(Manager().GetSequenceName(0), "minigame_transition_2");
}

}  // namespace
