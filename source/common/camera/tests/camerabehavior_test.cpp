// The camera behaviours: the base evaluation, the class table and the camera file, the manual and the
// replay cameras.
#include <cmath>
#include <fstream>
#include <sstream>

#include "library/systemlib/testing/testsupport.h"
#include "source/common/animation/actiontreatment.h"
#include "source/common/assets/assetclasses.h"
#include "source/common/debugmenu/debugmenucomponents.h"
#include "source/common/camera/tests/cameratestsupport.h"
#include "source/common/core/controlmap.h"
#include "source/common/core/gamecoreops.h"

using namespace cameratest;

namespace {

using CameraBehaviorTest = CameraTest;

// Exercises the step that turns a camera's computed eye and look into a camera record, and the
// cameras and tools built on it. Evaluate clamps the field of view, asks the camera for its
// placement, then damps towards it or snaps, and hands the depth of field to the renderer.
// Definitions read from text reach the same objects through the class table and a finish step that
// repairs bad numbers. Much of the input is global: the free camera's switch and slot, the
// hand-back flag, the held commands and the renderer's tunables must be set before the evaluation
// that reads them. The action treatments exchange their cameras with a record under that same
// switch.
TEST_F(CameraBehaviorTest, TheBaseDefaultsAndWhatEachKindOfCameraAnswers) {
    cManualCam manual;
    EXPECT_FLOAT_EQ(manual.mBoomRotationDamp, 1.0f);
    EXPECT_FLOAT_EQ(manual.mBoomLengthDamp, 0.2f);
    EXPECT_FLOAT_EQ(manual.mDefaultAimHeading + manual.mDefaultAimPitch, 0.0f);
    EXPECT_FLOAT_EQ(manual.mReticleScreenPitch + manual.mReticleScreenHeading, 0.0f);
    EXPECT_FALSE(manual.mDOFEnabled);
    const float dof[] = {manual.mDOFNearBlurDepth, manual.mDOFFocalPlaneDepth, manual.mDOFFarBlurDepth,
                         manual.mDOFBlurCutoff,    manual.mDOFBlurWidth,       manual.mDOFBlurDeviation};
    const float expected[] = {2.0f, 4.4f, 50.0f, 0.9f, 5.0f, 4.0f};
    for (int32_t i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(dof[i], expected[i]) << i;
    EXPECT_EQ(manual.GetCameraTypeId(), 0);
    EXPECT_TRUE(manual.AllowsUserRotation());
    EXPECT_FALSE(manual.IsLogicCam());
    EXPECT_FLOAT_EQ(manual.GetFocusDistance(), 3.8f);
    EXPECT_EQ(manual.AsGrappleCam(), nullptr);
    EXPECT_EQ(manual.AsWeaponAttackCam(), nullptr);
}

// One camera goes through all the rows, so the changes pile up: by the third row depth of field is
// on with its plane at 12 and the damping is altered, and the focus distance is still 3.8.
TEST_F(CameraBehaviorTest, TheBaseFocusesAtItsDefaultWhateverItsStateAndAnswersTheSharedQueries) {
    cManualCam manual;
    const struct {
        const char* mName;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*mChange)(cManualCam&);
    } cases[] = {
        {"as made", [](cManualCam&) {}},
        {"depth of field on at another plane",
         [](cManualCam& c) {
             c.mDOFEnabled = true;
             c.mDOFFocalPlaneDepth = 12.0f;
         }},
        {"other damping and aim",
         [](cManualCam& c) {
             c.mBoomLengthDamp = 0.9f;
             c.mDefaultAimPitch = 1.0f;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        c.mChange(manual);
        EXPECT_FLOAT_EQ(manual.GetFocusDistance(), 3.8f);
        EXPECT_FALSE(manual.QueryValues(1.0f, 2.0f, 3.0f, 4.0f));
        EXPECT_FLOAT_EQ(manual.GetBehaviourTuning(), 1.0f);
    }
    // The query reads this global at the time of the call. It is saved and put back so that later
    // tests in the same process still find the value they expect.
    const float saved = gBehaviourTuning;
    gBehaviourTuning = 0.25f;
    EXPECT_FLOAT_EQ(manual.GetBehaviourTuning(), 0.25f);
    gBehaviourTuning = saved;
}

// The record starts at x = 5 and the recording camera asks for x = 1, so the damped row ends
// halfway, at 3, while the snapped rows land on 1.
TEST_F(CameraBehaviorTest, EvaluateDampsUnlessSnappedAndClampsTheFieldOfViewItStartsFrom) {
    const struct {
        const char* mName;
        bool mSnap;
        bool mReturnFlag;
        float mFieldOfView;
        // The field of view the camera is handed, after the record's value has been limited to the
        // range 1 to 150.
        float mSeen;
        float mEyeX;
        // How often the camera's damping was called: twice in a damped evaluation, not at all when
        // it snaps.
        int32_t mDampings;
    } cases[] = {
        {"damped halfway", false, false, 45.0f, 45.0f, 3.0f, 2},
        {"a snap lands exactly", true, false, 45.0f, 45.0f, 1.0f, 0},
        {"the free camera's hand-back snaps once", false, true, 45.0f, 45.0f, 1.0f, 0},
        {"0.5 degrees counts as 1", true, false, 0.5f, 1.0f, 1.0f, 0},
        {"170 degrees counts as 150", true, false, 170.0f, 150.0f, 1.0f, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        tRecordingCam camera;
        cCameraRecord record;
        record.mPosition = COORD3(5.0f, 2.0f, 3.0f);
        record.mFieldOfView = c.mFieldOfView;
        // Set to valid beforehand, so the check below proves that Evaluate cleared it. A matrix
        // left marked valid would go on describing the old eye.
        record.mMatrixValid = 1;
        // The flag is global and works once: it forces a snap even though mSnap is false, and
        // Evaluate clears it so that the following frame damps again.
        gCameraReturnFlag = c.mReturnFlag ? 1 : 0;
        camera.Evaluate(nullptr, nullptr, record, c.mSnap);
        EXPECT_FLOAT_EQ(record.mPosition.x, c.mEyeX);
        EXPECT_FLOAT_EQ(camera.mSeenFieldOfView, c.mSeen);
        EXPECT_EQ(camera.mDampings, c.mDampings);
        EXPECT_EQ(record.mMatrixValid, 0) << "the view matrix is out of date";
        EXPECT_EQ(gCameraReturnFlag, 0);
    }
}

TEST_F(CameraBehaviorTest, AJustSetCameraSettlesOntoItsBoomAndTheChangedFlagsClear) {
    tRecordingCam camera;
    // The eye is 4.02 from the boom's centre and the boom is 4 long. The gap of 0.02 is within the
    // 0.05 limit, so the eye is pulled to exactly 4.
    camera.mEye = COORD3(0.0f, 1.0f, 4.02f);
    cCameraRecord record;
    record.mBoomTarget.mCentre = COORD3(0.0f, 1.0f, 0.0f);
    record.mBoomTarget.mDistance = 4.0f;
    record.mCameraChanged = record.mCameraChangedAgain = true;
    camera.Evaluate(nullptr, nullptr, record, true);
    EXPECT_FLOAT_EQ(record.mPosition.z, 4.0f) << "within 0.05 of the boom: exactly on it";
    EXPECT_FALSE(record.mCameraChanged);
    EXPECT_FALSE(record.mCameraChangedAgain);
    // Further away the eye stays where computed and only the second flag clears.
    camera.mEye = COORD3(0.0f, 1.0f, 4.2f);
    // The first evaluation cleared both flags, so they are raised again. At 4.2 the gap of 0.2 is
    // over the limit, and mCameraChanged stays up because the camera has not settled yet.
    record.mCameraChanged = record.mCameraChangedAgain = true;
    camera.Evaluate(nullptr, nullptr, record, true);
    EXPECT_FLOAT_EQ(record.mPosition.z, 4.2f);
    EXPECT_TRUE(record.mCameraChanged);
    EXPECT_FALSE(record.mCameraChangedAgain);
}

TEST_F(CameraBehaviorTest, TheCamerasDepthOfFieldGoesToTheRendererUnlessACinematicHoldsIt) {
    tRecordingCam camera;
    cCameraRecord record;
    // Starts switched on, so the first evaluation has something to switch off.
    gPostProcessTunables.mDepthOfField = true;
    camera.Evaluate(nullptr, nullptr, record, true);
    EXPECT_FALSE(gPostProcessTunables.mDepthOfField) << "a camera without depth of field switches it off";
    camera.mDOFEnabled = true;
    camera.mDOFNearBlurDepth = 1.0f;
    camera.mDOFBlurDeviation = 7.0f;
    camera.Evaluate(nullptr, nullptr, record, true);
    EXPECT_TRUE(gPostProcessTunables.mDepthOfField);
    EXPECT_FLOAT_EQ(gPostProcessTunables.mDOFNear, 1.0f);
    EXPECT_FLOAT_EQ(gPostProcessTunables.mDOFBlurDeviation, 7.0f);
    // While a cinematic holds the depth of field, the camera's settings are not copied. The
    // renderer was left on by the evaluation before, so staying on shows that the camera's false
    // was ignored.
    gPostProcessTunables.mDOFCinematicControl = true;
    camera.mDOFEnabled = false;
    camera.Evaluate(nullptr, nullptr, record, true);
    EXPECT_TRUE(gPostProcessTunables.mDepthOfField);
}

TEST_F(CameraBehaviorTest, ALogicCamerasPlacementAssertsAndLeavesTheViewAlone) {
    // Supplies the type id, which is all a logic camera needs to be created here without one of
    // the concrete classes.
    struct tLogic : cLogicCam {
        uint32_t GetType() const override { return 1; }
    } logic;
    EXPECT_TRUE(logic.IsLogicCam());
    cCameraRecord record;
    record.mPosition = COORD3(1.0f, 2.0f, 3.0f);
    // Cleared before the call so that the assert found comes from this evaluation, and again
    // afterwards so that this expected assert is not left behind for others to find.
    testsupport::cAssertRecorder::Clear();
    logic.Evaluate(nullptr, nullptr, record, true);
    EXPECT_TRUE(testsupport::cAssertRecorder::Saw("false && \"do not call!\""));
    testsupport::cAssertRecorder::Clear();
    EXPECT_FLOAT_EQ(record.mPosition.y, 2.0f);
}

TEST_F(CameraBehaviorTest, TheDirectionHelpersRoundTrip) {
    COORD3 look, up;
    HeadingPitchToVectors(0.3f, 1.1f, look, up);
    // Both helpers take the pitch before the heading, despite the order in their names. The roll
    // starts at 5 so that reading 0 proves it was written.
    float pitch, heading, roll = 5.0f;
    VectorToHeadingPitch(look.x, look.y, look.z, pitch, heading, roll);
    EXPECT_NEAR(pitch, 0.3f, 1e-5f);
    EXPECT_NEAR(heading, 1.1f, 1e-5f);
    EXPECT_FLOAT_EQ(roll, 0.0f);
    // A zero dot product means that the up vector is square to the look.
    EXPECT_NEAR(look.x * up.x + look.y * up.y + look.z * up.z, 0.0f, 1e-6f);
}

TEST_F(CameraBehaviorTest, TheSampleCameraFileLoadsOnceWithTheClassesInTheirOrder) {
    // The position in this list is the class's index in the table, so a class inserted in the
    // middle shifts the ones after it and fails here by index.
    const char* const names[CAMERA_CLASS_COUNT] = {
        "cStandardCam",     "cOverShoulderCam", "cVehicleCam",          "cStationaryCam",   "cGrappleCam",
        "cAnimatedCam",     "cRollableCam",     "cCannonCam",           "cThirdPersonCam",  "cPokerCam",
        "cRangeModeCam",    "cSniperModeCam",   "cWeaponViewCam",       "cWeaponAttackCam", "cMiniGameHatTrickCam",
        "cPosterCam",       "cFirstPersonCam",  "cAxisCam",             "cAnimViewCam",     "cManualCam",
        "cUserReplayCam",   "cPropRelativeCam", "cStandardPoleCam",     "cRootRelativePoleCam",
        "cMiniGamePikeCam", "cWeaponThrowCamData", "cVehicleBehaviorCam", "cWatchCam"};
    ASSERT_EQ(Cameras().GetClassCount(), 28);
    for (int32_t i = 0; i < CAMERA_CLASS_COUNT; ++i) EXPECT_STREQ(Cameras().GetClassName(i), names[i]) << i;

    std::stringstream text;
    text << std::ifstream(GM_SAMPLE_DATA_DIR "/datafile/camera.txt").rdbuf();
    // A file that could not be opened leaves the text empty. Stopping here keeps that from showing
    // up later as a puzzling failure of the load.
    ASSERT_FALSE(text.str().empty());
    EXPECT_EQ(GetManualCamera(), nullptr) << "before the load";
    ASSERT_TRUE(Cameras().LoadText(text.str().c_str(), "camera.txt"));
    // The manual and replay cameras are made by the load itself, which is why the lookup gave null
    // just above.
    cManualCam* manual = GetManualCamera();
    cUserReplayCam* replay = GetUserReplayCamera();
    ASSERT_NE(manual, nullptr);
    ASSERT_NE(replay, nullptr);
    // A second load makes no second pair; the built-in cameras are reached directly, not by name.
    Cameras().LoadText("", "again");
    EXPECT_EQ(GetManualCamera(), manual);
    EXPECT_EQ(GetUserReplayCamera(), replay);
    EXPECT_EQ(Cameras().FindCamera("cManualCam"), nullptr);
}

TEST_F(CameraBehaviorTest, TheCameraFileRefusesUnbuiltClassesAndValuesThatAreNoNumbers) {
    testsupport::cAssertRecorder::Clear();
    // A class name the table does not know makes the load return false, and no camera is
    // registered under the name that follows it.
    EXPECT_FALSE(Cameras().LoadText("cNoSuchCam Fixed\n{\n}\n", "unbuilt"));
    EXPECT_EQ(Cameras().FindCamera("Fixed"), nullptr);
    ASSERT_TRUE(Cameras().LoadText("cUserReplayCam Wide\n{\n  DOFFarBlurDepth = 30\n}\n", "values"));
    cBaseCam* wide = Cameras().FindCamera("Wide");
    ASSERT_NE(wide, nullptr);
    EXPECT_FLOAT_EQ(wide->mDOFFarBlurDepth, 30.0f);
    // A value that is no number, however it came, keeps the default when the definition closes.
    wide->mDOFNearBlurDepth = INFINITY;
    wide->mBoomLengthDamp = NAN;
    EXPECT_TRUE(wide->Finalise());
    EXPECT_FLOAT_EQ(wide->mDOFNearBlurDepth, 2.0f);
    EXPECT_FLOAT_EQ(wide->mBoomLengthDamp, 0.2f);
    EXPECT_FLOAT_EQ(wide->mDOFFarBlurDepth, 30.0f);
    // A number too large for a float, in a definition the file breaks off before it closes: the
    // camera is still finished with its default.
    const std::string huge(60, '2');
    EXPECT_FALSE(Cameras().LoadText(("cUserReplayCam Broken\n{\n  BoomRotationDamp = " + huge + "\n  \xae\n").c_str(),
                                    "broken"));
    // Whether a broken-off definition stays registered is left open here; if it does, its damping
    // must be the default and not infinity.
    if (cBaseCam* broken = Cameras().FindCamera("Broken")) {
        EXPECT_FLOAT_EQ(broken->mBoomRotationDamp, 1.0f);
    }
    testsupport::cAssertRecorder::Clear();
}

// ---- The manual camera ----

class ManualCameraTest : public CameraTest {
protected:
    // Puts the free camera in a known state at the origin. With the switch off the manual camera
    // ignores the commands, so the tests below depend on it being on.
    void SetUp() override {
        CameraTest::SetUp();
        gDebugFreeCamera = true;
        gDebugFreeCameraSlot = 0;  // switched on from a controller: no fast factor
        // A fixed step makes the distances exact: they no longer depend on how long a frame really
        // took.
        cManualCam::SetFixedStep(0.1f);
        mRecord.mPosition = COORD3(0.0f, 0.0f, 0.0f);
    }
    // One evaluation with the commands held; the eye and the field of view it leaves.
    void Fly(std::initializer_list<std::pair<int32_t, float>> commands) {
        for (const auto& [action, value] : commands) cManualCam::HoldCommand(action, value);
        // Snapping puts the computed view into the record whole, so the tests can compare full
        // distances and turns.
        mCamera.Evaluate(nullptr, nullptr, mRecord, true);
        // Held commands are static and outlive the call; without the release they would still act
        // in the next Fly, even one given an empty list.
        cManualCam::ReleaseHeldCommands();
    }

    cManualCam mCamera;
    cCameraRecord mRecord;
};

TEST_F(ManualCameraTest, TheStickResponseHasADeadZoneAndACubicRise) {
    const struct {
        float mIn, mOut;
    } cases[] = {{0.0f, 0.0f}, {0.05f, 0.0f}, {-0.09f, 0.0f}, {0.55f, 0.125f}, {1.0f, 1.0f}, {-1.0f, -1.0f}};
    for (const auto& c : cases) EXPECT_NEAR(StickResponse(c.mIn), c.mOut, 1e-6f) << c.mIn;
}

TEST_F(ManualCameraTest, SpeedFollowsTheStepTheSlowAndFastCommandsAndTheSwitch) {
    // Forward is the negative direction of the command, so -1 gives +2 along z. Full slow scales
    // that to 0.02. Full fast makes it 22, eleven times as far, but only when the switch belongs
    // to slot 16; for slot 0 it is ignored.
    const struct {
        const char* mName;
        float mForward, mSlow, mFast;
        int32_t mOwner;
        bool mOn;
        float mDistance;
    } cases[] = {
        {"full forward: 10 x 2 x 0.1", -1.0f, 0.0f, 0.0f, 0, true, 2.0f},
        {"full back", 1.0f, 0.0f, 0.0f, 0, true, -2.0f},
        {"a small deflection does nothing", -0.05f, 0.0f, 0.0f, 0, true, 0.0f},
        {"slow held fully: one percent", -1.0f, 1.0f, 0.0f, 0, true, 0.02f},
        {"fast counts only for the menu's switch", -1.0f, 0.0f, 1.0f, 0, true, 2.0f},
        {"fast on the menu's switch", -1.0f, 0.0f, 1.0f, 16, true, 22.0f},
        {"switched off nothing moves", -1.0f, 0.0f, 0.0f, 0, false, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        gDebugFreeCamera = c.mOn;
        gDebugFreeCameraSlot = c.mOwner;
        // The movement adds to the record's position, so each row starts again from the origin.
        mRecord.mPosition = COORD3(0.0f, 0.0f, 0.0f);
        Fly({{COMMAND_DEBUGCAMERA_MOVEFORWARDBACK, c.mForward},
             {COMMAND_DEBUGCAMERA_SLOW, c.mSlow},
             {COMMAND_DEBUGCAMERA_FAST, c.mFast}});
        EXPECT_NEAR(mRecord.mPosition.z, c.mDistance, 1e-4f);
    }
    // Up and down move along the world's vertical.
    gDebugFreeCamera = true;
    mRecord.mPosition = COORD3(0.0f, 0.0f, 0.0f);
    Fly({{COMMAND_DEBUGCAMERA_AXISUP, 1.0f}});
    EXPECT_NEAR(mRecord.mPosition.y, 2.0f, 1e-4f);
    // Without a held command or a connected debug controller nothing moves.
    mRecord.mPosition = COORD3(0.0f, 0.0f, 0.0f);
    Fly({});
    EXPECT_FLOAT_EQ(mRecord.mPosition.y, 0.0f);
}

TEST_F(ManualCameraTest, TurningAndTheFieldOfViewStayWithinTheirLimits) {
    Fly({{COMMAND_DEBUGCAMERA_HEADLEFTRIGHT, 1.0f}});
    const float turn = -4.0f * 0.1f * cManualCam::TURN_RATE;
    EXPECT_NEAR(std::atan2(mRecord.mLook.x, mRecord.mLook.z), turn, 1e-4f);
    gConfig.inverted_camera_x = 1;
    // The look goes back to +z, heading 0, because the turn is applied to the current look and the
    // first one would still be in it.
    mRecord.mLook = COORD3(0.0f, 0.0f, 1.0f);
    Fly({{COMMAND_DEBUGCAMERA_HEADLEFTRIGHT, 1.0f}});
    EXPECT_NEAR(std::atan2(mRecord.mLook.x, mRecord.mLook.z), -turn, 1e-4f);
    // The field of view: 10 x a a step, never past 130 or below 1.
    mRecord.mFieldOfView = 45.0f;
    Fly({{COMMAND_DEBUGCAMERA_FOVOUT, 1.0f}});
    EXPECT_NEAR(mRecord.mFieldOfView, 49.0f, 1e-4f);
    // An unlimited step would give 129 + 4 = 133, and the one further down 2 - 4 = -2; they stop
    // at 130 and 1.
    mRecord.mFieldOfView = 129.0f;
    Fly({{COMMAND_DEBUGCAMERA_FOVOUT, 1.0f}});
    EXPECT_FLOAT_EQ(mRecord.mFieldOfView, 130.0f);
    mRecord.mFieldOfView = 2.0f;
    Fly({{COMMAND_DEBUGCAMERA_FOVIN, 1.0f}});
    EXPECT_FLOAT_EQ(mRecord.mFieldOfView, 1.0f);
}

// ---- The action treatments' camera actions ----

TEST_F(CameraBehaviorTest, TheActionTreatmentsCopyTheirCamerasIntoAndOutOfTheManualCamera) {
    cActionTreatment treatment;
    // The default count is 2 although three cameras are stored: index 2 has its own default and
    // can be copied like the others.
    EXPECT_EQ(treatment.mNumCameras, 2);
    EXPECT_FLOAT_EQ(treatment.mPlaybackRate, 1.0f);
    EXPECT_FLOAT_EQ(treatment.mActorScale, 1.0f);
    EXPECT_FLOAT_EQ(treatment.mCameras[2].mFieldOfView, 35.0f);
    EXPECT_FLOAT_EQ(treatment.mCameras[1].mView[2], 1.0f);
    EXPECT_FLOAT_EQ(treatment.mCameras[0].mUp[1], 1.0f);
    cCameraRecord record;
    record.mPosition = COORD3(1.0f, 2.0f, 3.0f);
    record.mLook = COORD3(1.0f, 0.0f, 0.0f);
    record.mFieldOfView = 50.0f;
    // The zoom adds to the field of view, so the copy further down must store 50 + 5 = 55 and not
    // the plain 50.
    record.mZoom = 5.0f;
    // With the manual camera off nothing is copied.
    EXPECT_FALSE(treatment.CopyManualCameraInto(1, &record));
    EXPECT_FLOAT_EQ(treatment.mCameras[1].mPosition[0], 0.0f);
    gDebugFreeCamera = true;
    ASSERT_TRUE(treatment.CopyManualCameraInto(1, &record));
    EXPECT_FLOAT_EQ(treatment.mCameras[1].mPosition[2], 3.0f);
    EXPECT_FLOAT_EQ(treatment.mCameras[1].mView[0], 1.0f);
    EXPECT_FLOAT_EQ(treatment.mCameras[1].mFieldOfView, 55.0f) << "the effective field of view";
    // Back into the manual camera: the vectors renormalised, a zero one keeping the view's own.
    gDebugFreeCamera = false;
    // The view (0, 0, 2) has length 2 and is scaled to (0, 0, 1). The zero up vector has no
    // direction to scale, so the record's own (0, 1, 0) stays.
    treatment.mCameras[2] = {{4.0f, 5.0f, 6.0f}, {0.0f, 0.0f, 2.0f}, {0.0f, 0.0f, 0.0f}, 70.0f};
    record.mUp = COORD3(0.0f, 1.0f, 0.0f);
    ASSERT_TRUE(treatment.CopyIntoManualCamera(2, &record));
    EXPECT_TRUE(gDebugFreeCamera) << "the copy turns the manual camera on";
    EXPECT_FLOAT_EQ(record.mPosition.y, 5.0f);
    EXPECT_FLOAT_EQ(record.mLook.z, 1.0f);
    EXPECT_FLOAT_EQ(record.mUp.y, 1.0f);
    EXPECT_FLOAT_EQ(record.mFieldOfView, 70.0f);
    // Indices run from 0 to 2; 3 is refused with false.
    EXPECT_FALSE(treatment.CopyIntoManualCamera(3, &record));
}

TEST_F(CameraBehaviorTest, TheSetUpsPreviewFromTheirTimesAndTheMenuOffersTheActionsInOrder) {
    cActionTreatment treatment;
    treatment.mAnimStartGenTime = 0.25f;
    treatment.mCameraDurations[1] = 2.0f;
    treatment.mCameraDurations[2] = 3.0f;
    treatment.mPlaybackRate = 0.5f;
    cCameraRecord record;
    // The first set-up starts at the animation's start time, 0.25. The later ones start from the
    // durations scaled by the playback rate: 2 x 0.5 = 1, then (2 + 3) x 0.5 = 2.5.
    const float times[] = {0.25f, 1.0f, 2.5f};
    for (int32_t n = 0; n < 3; ++n) {
        // The restart count is static and keeps growing, so the test compares it with the value
        // just before the call and not with a fixed number.
        const int32_t restarts = cActionTreatment::GetPreviewRestarts();
        ASSERT_TRUE(treatment.Setup(n, &record));
        EXPECT_EQ(cActionTreatment::GetPreviewRestarts(), restarts + 1);
        EXPECT_FLOAT_EQ(cActionTreatment::GetPreviewTime(), times[n]) << n;
    }
    gDebugFreeCamera = false;
    cDebugMenu menu("Treatment");
    treatment.AddDebugMenuItems(&menu);
    EXPECT_EQ(cActionTreatment::GetCurrent(), &treatment);
    EXPECT_TRUE(gDebugFreeCamera);
    const char* const expected[] = {"----------", "Playback", "CopyManualCamIntoCam1", "CopyManualCamIntoCam2",
                                    "CopyManualCamIntoCam3", "CopyCam1IntoManualCam", "CopyCam2IntoManualCam",
                                    "CopyCam3IntoManualCam", "GetActorData", "Setup 1", "Setup 2", "Setup 3",
                                    "Save/Export", "----------"};
    int32_t index = 0;
    for (const cDebugMenuComponent* item = menu.GetFirstChild(); item != nullptr; item = item->mNext, ++index) {
        // Keeps the index inside the expected list if the menu has too many items; the count after
        // the loop catches a menu with too few.
        ASSERT_LT(index, 14);
        EXPECT_STREQ(item->mName, expected[index]) << index;
    }
    EXPECT_EQ(index, 14);
    // The current treatment is a static pointer to this local object, and it would dangle once the
    // test returns.
    cActionTreatment::SetCurrent(nullptr);
}

}  // namespace
