// The camera manager: the stick, the choice of camera, sequences, transitions, the target and the focus.
#include <cmath>

#include "library/systemlib/common/math.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/camera/cameralogicevaluator.h"
#include "source/common/camera/tests/cameratestsupport.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/controlmap.h"
#include "source/common/render/renderview.h"

using namespace cameratest;

namespace {

// The expected angles are multiples of the manager's own constant. The table below still limits
// its value: starting at -0.05, one step must reach the lower stop of -0.0872665, so the rate must
// be at least about 0.0373, and one inverted step from 0 must not pass that stop, so it must be at
// most about 0.0872.
constexpr float RATE = cCameraManager::STICK_TURN_RATE;

// Gives each test its own scene and main view, and so a camera manager with no camera or angles
// left from the test before. The stick and the options are globals, so tests that loop over cases
// set them again on every pass.
class CameraManagerTest : public CameraTest {
protected:
    void SetUp() override {
        CameraTest::SetUp();
        Cameras().LoadText("", "test");
        // The view is made after the base set-up and deleted before the base tear-down, so it
        // lives wholly inside the base fixture's state. The references from Manager() and Record()
        // are good only until that delete.
        mView = new cRenderView(cRenderView::MAIN_VIEW, false);
        // The director's minigame mode: a mode in which the stick turns the manager's camera.
        mScene.GetCameraDirector()->SetMode(cCameraDirector::MODE_MINIGAME);
    }
    void TearDown() override {
        delete mView;
        CameraTest::TearDown();
    }
    cCameraManager& Manager() { return *mView->GetCameraManager(); }
    cCameraRecord& Record() { return mView->GetCamera(); }
    cPlayerActor* Player() { return mScene.GetActorManager()->GetPlayer(mScene.GetLocalUserPlayer()); }

    tScene mScene;
    cRenderView* mView = nullptr;
};

TEST_F(CameraManagerTest, TheStickTurnsHeadingAndPitchByTheFixedRateWithinTheClamp) {
    const struct {
        const char* mName;
        float mX, mY;
        bool mInvertX, mInvertY;
        // The option's value is read as a fraction of its range, and the fraction widens the limit
        // on the stick. A stick of 3 is cut to 1 at fraction 0 and to 2.5 at fraction 1. On y the
        // full limit is 1.25, so -3 from a pitch of 0.1 gives 0.1 - 1.25 * RATE.
        float mSensitivity, mMinimum, mMaximum;
        float mStartPitch;
        float mHeading, mPitch;
    } cases[] = {
        {"full up raises the pitch", 0.0f, 1.0f, false, false, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, RATE},
        {"inverted, full up lowers it", 0.0f, 1.0f, false, true, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, -RATE},
        {"the pitch stops at 30 degrees", 0.0f, 1.0f, false, false, 0.0f, 0.0f, 1.0f, 0.5f, 0.0f, 0.5235988f},
        {"and at -5 degrees", 0.0f, 1.0f, false, true, 0.0f, 0.0f, 1.0f, -0.05f, 0.0f, -0.0872665f},
        {"full right turns the heading down", 1.0f, 0.0f, false, false, 0.0f, 0.0f, 1.0f, 0.0f, -RATE, 0.0f},
        {"inverted x turns it up", 1.0f, 0.0f, true, false, 0.0f, 0.0f, 1.0f, 0.0f, RATE, 0.0f},
        {"no sensitivity keeps x within 1", 3.0f, 0.0f, false, false, 0.0f, 0.0f, 1.0f, 0.0f, -RATE, 0.0f},
        {"full sensitivity lets x reach 2.5", 3.0f, 0.0f, false, false, 1.0f, 0.0f, 1.0f, 0.0f, -2.5f * RATE, 0.0f},
        {"full sensitivity lets y reach 1.25", 0.0f, -3.0f, false, false, 1.0f, 0.0f, 1.0f, 0.1f, 0.0f,
         0.1f - 1.25f * RATE},
        {"an empty option range counts as none", 3.0f, 0.0f, false, false, 5.0f, 2.0f, 2.0f, 0.0f, -RATE, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        gConfig.inverted_camera_x = c.mInvertX;
        gConfig.inverted_camera_y = c.mInvertY;
        // In the last row the minimum equals the maximum, so there is no range to divide by. The
        // value 5 then counts as no sensitivity, and x stays within 1.
        gCameraSensitivityOption = {c.mSensitivity, c.mMinimum, c.mMaximum, false};
        Manager().Update(&mScene, 0.0f);  // the manual camera becomes the active one
        // Every row shares one manager, so the angles are put back here, after the update and just
        // before the step under test. Otherwise a row would start from the turn of the row before.
        Manager().SetHeadingPitch(0.0f, c.mStartPitch);
        gAnalog = {{COMMAND_USER_CAM_LEFTRIGHT, c.mX}, {COMMAND_USER_CAM_UPDOWN, c.mY}};
        Manager().ApplyUserInput(&mScene);
        gAnalog.clear();
        EXPECT_NEAR(Manager().GetHeading(), c.mHeading, 1e-6f);
        EXPECT_NEAR(Manager().GetPitch(), c.mPitch, 1e-6f);
        EXPECT_TRUE(Manager().IsUserRotated());
    }
    // Set directly, the angles are not clamped.
    Manager().SetHeadingPitch(7.0f, 1.2f);
    // 1.2 radians is far above the 0.5235988 at which the stick stops. The clamp belongs to the
    // stick step, so a caller of SetHeadingPitch must keep to the range itself if it needs one.
    EXPECT_FLOAT_EQ(Manager().GetPitch(), 1.2f);
}

// An aim of 0.15 lies inside the dead zone of 0.2 and gives nothing. An aim of 0.5 at a field of
// view of 40 gives 0.5 * 40 * 0.005 = 0.1, so the pitch moves by a tenth of RATE.
TEST_F(CameraManagerTest, TheWeaponAimAxesHaveADeadZoneAndScaleWithTheFieldOfView) {
    Manager().Update(&mScene, 0.0f);
    Record().mFieldOfView = 40.0f;
    for (const float aim : {0.15f, 0.5f}) {
        SCOPED_TRACE(aim);
        Manager().SetHeadingPitch(0.0f, 0.0f);
        Manager().RequestWeaponAimInput();
        // The ordinary axis is held at full as well. If the weapon axis were added to it or
        // ignored, the pitch would move by about RATE instead of 0 or a tenth of it.
        gAnalog = {{COMMAND_USER_CAM_WEAPONAIM_UPDOWN, aim}, {COMMAND_USER_CAM_UPDOWN, 1.0f}};
        Manager().ApplyUserInput(&mScene);
        const float y = aim < 0.2f ? 0.0f : aim * 40.0f * 0.005f;
        EXPECT_NEAR(Manager().GetPitch(), RATE * y, 1e-6f);
    }
    // The request lasts one step: the next one reads the ordinary axes again.
    Manager().SetHeadingPitch(0.0f, 0.0f);
    Manager().ApplyUserInput(&mScene);
    EXPECT_NEAR(Manager().GetPitch(), RATE, 1e-6f);
}

TEST_F(CameraManagerTest, TheStickIsIgnoredInTheSkipModesAndForAPlayerWithoutCameraInput) {
    Manager().Update(&mScene, 0.0f);
    gAnalog = {{COMMAND_USER_CAM_LEFTRIGHT, 1.0f}};
    // The gameplay mode's logic camera turns itself by its stick component: the manager leaves it.
    CameraBehavior logic;
    // The behaviour is a local of this test, while the view lives until TearDown. Setting the
    // active behaviour to null further down both prepares the second half and takes the local out
    // of use before it is destroyed.
    mView->GetCameraLogicEvaluator()->SetActiveBehavior(&logic, tCameraBlend{});
    // The heading is not reset between modes. It has to stay 0 throughout, so a turn in one mode
    // would also fail the modes after it.
    for (const int32_t mode : {1, 23, 29, 39}) {
        mScene.GetCameraDirector()->SetMode(mode);
        Manager().ApplyUserInput(&mScene);
        EXPECT_FLOAT_EQ(Manager().GetHeading(), 0.0f) << mode;
    }
    // A boom camera in the gameplay mode has only the manager's heading: the stick turns it there, and
    // still not in the other three.
    mView->GetCameraLogicEvaluator()->SetActiveBehavior(nullptr, tCameraBlend{});
    for (const int32_t mode : {23, 29, 39}) {
        mScene.GetCameraDirector()->SetMode(mode);
        Manager().ApplyUserInput(&mScene);
        EXPECT_FLOAT_EQ(Manager().GetHeading(), 0.0f) << mode;
    }
    mScene.GetCameraDirector()->SetMode(cCameraDirector::MODE_GAMEPLAY);
    Manager().ApplyUserInput(&mScene);
    EXPECT_NEAR(Manager().GetHeading(), -RATE, 1e-6f);
    Manager().SetHeadingPitch(0.0f, 0.0f);
    // Mode 3 lets the stick through, as the last check shows: the same mode and stick turn the
    // heading once the player's flag is cleared. So the 0 before it comes from the flag alone.
    mScene.GetCameraDirector()->SetMode(3);
    Player()->mNoCameraInput = 1;
    Manager().ApplyUserInput(&mScene);
    EXPECT_FLOAT_EQ(Manager().GetHeading(), 0.0f);
    Player()->mNoCameraInput = 0;
    Manager().ApplyUserInput(&mScene);
    EXPECT_NEAR(Manager().GetHeading(), -RATE, 1e-6f);
}

TEST_F(CameraManagerTest, ASnapRestoresTheBaseAnglesUnlessTheCameraRefusesUserRotation) {
    tRecordingCam* fixed = AddCamera("FixedCam");
    Manager().SetCamera("FixedCam", false, 1, 0, tCameraBlend{});
    Manager().Update(&mScene, 0.0f);
    // The base angles differ from the current ones, so finding 1.0 and 0.2 afterwards proves the
    // restore. Snap() only leaves a request; the angles change in the next ApplyUserInput.
    Manager().SetBaseHeadingPitch(1.0f, 0.2f);
    Manager().Snap();
    Manager().ApplyUserInput(&mScene);
    EXPECT_FLOAT_EQ(Manager().GetHeading(), 1.0f);
    EXPECT_FLOAT_EQ(Manager().GetPitch(), 0.2f);
    // A camera that keeps its own framing consumes the snap without turning.
    fixed->mRotates = false;
    Manager().SetHeadingPitch(0.0f, 0.0f);
    Manager().Snap();
    // With the stick held too, a heading of 0 shows that a camera refusing rotation takes neither
    // the base heading of 1.0 nor a turn of -RATE.
    gAnalog = {{COMMAND_USER_CAM_LEFTRIGHT, 1.0f}};
    Manager().ApplyUserInput(&mScene);
    EXPECT_FLOAT_EQ(Manager().GetHeading(), 0.0f);
    // Rotation is allowed again and the stick released, so a snap still waiting would now show as
    // a heading of 1.0.
    fixed->mRotates = true;
    gAnalog.clear();
    Manager().ApplyUserInput(&mScene);  // nothing pending any more
    EXPECT_FLOAT_EQ(Manager().GetHeading(), 0.0f);
}

TEST_F(CameraManagerTest, SettingACameraByNameMarksAChangeOnlyForAnotherObject) {
    tRecordingCam* first = AddCamera("First");
    Manager().SetCamera("First", true, 5, 2, tCameraBlend{});
    EXPECT_EQ(Record().mCamera, first);
    EXPECT_TRUE(Record().mCameraChanged);
    EXPECT_TRUE(Record().mCameraChangedAgain);
    Manager().Update(&mScene, 0.0f);
    // The transition time grows by the scene's frame time. It has to be above 0 here, or the later
    // check for 0 could not tell a restart from a clock that never ran.
    mScene.SetFrameTime(0.25f);
    Manager().Update(&mScene, 0.0f);
    EXPECT_GT(Manager().GetTransitionTime(), 0.0f);
    // The same name again: no change, but the transition restarts and the new snap is taken.
    Manager().SetCamera("First", false, 6, 3, tCameraBlend{});
    EXPECT_FALSE(Record().mCameraChanged);
    EXPECT_FALSE(Record().mCameraChangedAgain);
    EXPECT_FLOAT_EQ(Manager().GetTransitionTime(), 0.0f);
    EXPECT_FALSE(Manager().GetSnapNext());
    EXPECT_EQ(Manager().GetCameraMode(), 6);
    // Unknown and null names give no camera.
    Manager().SetCamera("NoSuchCam", false, 1, 0, tCameraBlend{});
    // A failed lookup replaces the camera instead of keeping the old one. Going from First to none
    // counts as a change.
    EXPECT_EQ(Record().mCamera, nullptr);
    EXPECT_TRUE(Record().mCameraChanged);
    Manager().SetCamera(nullptr, false, 1, 0, tCameraBlend{});
    EXPECT_EQ(Record().mCamera, nullptr);
}

// Each row after the second drops the choice that won before it, so the next in rank must win. The
// first and last rows expect the same manual camera, reached once as the free camera and once as
// the fallback.
TEST_F(CameraManagerTest, TheCameraIsChosenFreeCameraFirstThenPreferredThenTheRecordsThenTheManual) {
    tRecordingCam* preferred = AddCamera("Preferred");
    tRecordingCam* set = AddCamera("Set");
    cRenderView other(3, false);
    const struct {
        const char* mName;
        bool mFreeCamera;
        bool mMainView;
        bool mPreferred;
        bool mSet;
        cBaseCam* mExpected;
    } cases[] = {
        {"the free camera on the main view", true, true, true, true, GetManualCamera()},
        {"the free camera only drives the main view", true, false, true, true, preferred},
        {"the preferred camera", false, true, true, true, preferred},
        {"the record's camera", false, true, false, true, set},
        {"else the manual camera", false, true, false, false, GetManualCamera()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        cRenderView& view = c.mMainView ? *mView : other;
        gDebugFreeCamera = c.mFreeCamera;
        // Null is passed on purpose when a row does not use a choice, since the main view's
        // manager still holds what the earlier rows gave it.
        view.GetCameraManager()->SetPreferredCamera(c.mPreferred ? preferred : nullptr);
        view.GetCameraManager()->SetCamera(c.mSet ? "Set" : nullptr, false, 1, 0, tCameraBlend{});
        view.GetCameraManager()->Update(&mScene, 0.0f);
        EXPECT_EQ(view.GetCameraManager()->GetActiveCamera(), c.mExpected);
    }
}

TEST_F(CameraManagerTest, TheFreeCameraFliesTheMainViewOnlyFromWhereItWas) {
    cRenderView other(3, false);
    gDebugFreeCamera = true;
    cManualCam::SetFixedStep(0.1f);
    cManualCam::HoldCommand(COMMAND_DEBUGCAMERA_MOVEFORWARDBACK, -1.0f);
    Record().SetPosition(COORD3(0.0f, 1.7f, -8.0f));
    other.GetCamera().SetPosition(COORD3(5.0f, 0.0f, 0.0f));
    // The other view goes first, with the forward command already held and a position of its own.
    // The main view must then start from its own -8 and not from a pose the shared manual camera
    // met here.
    other.GetCameraManager()->Update(&mScene, 0.0f);
    EXPECT_EQ(other.GetCameraManager()->GetActiveCamera(), GetManualCamera());
    EXPECT_FLOAT_EQ(other.GetCamera().mPosition.x, 5.0f) << "another view falls back on it and stays";
    Manager().Update(&mScene, 0.0f);
    // Forward along the look from the view's own pose: 10 x 2 x 0.1, then the override's second
    // evaluation, which moves it once more.
    EXPECT_NEAR(Record().mPosition.z, -8.0f + 2.0f * 2.0f, 1e-4f);
    EXPECT_FLOAT_EQ(Record().mPosition.y, 1.7f);
}

TEST_F(CameraManagerTest, WithNoCameraAtAllTheRecordStaysAsItIs) {
    cCameraFactory::Destroy();  // no family, so no manual camera either
    Record().SetPosition(COORD3(4.0f, 5.0f, 6.0f));
    Manager().Update(&mScene, 0.0f);
    EXPECT_EQ(Manager().GetActiveCamera(), nullptr);
    EXPECT_FLOAT_EQ(Record().mPosition.x, 4.0f);
    // The factory is reached through static calls and outlives this test, so it is built again
    // before the tear-down and the tests that follow.
    cCameraFactory::Create();
}

TEST_F(CameraManagerTest, SequencesCutHoldBlendAndClear) {
    tRecordingCam* a = AddCamera("A");
    tRecordingCam* b = AddCamera("B");
    // The eyes are 10 apart on x and neither camera damps, so the record's x divided by 10 is the
    // blend fraction itself.
    a->mEye = COORD3(0.0f, 0.0f, 0.0f);
    b->mEye = COORD3(10.0f, 0.0f, 0.0f);
    a->mDamps = b->mDamps = false;
    mScene.SetFrameTime(0.5f);

    // One cut, held 0, not kept: shown for one update, then gone.
    const tCameraSequenceEntry cut[] = {{"B", true, 0.0f, 0.0f}};
    ASSERT_TRUE(Manager().SetCameraSequence(cut, 1, 7, false));
    EXPECT_EQ(Manager().EvaluateSequence().mCut, true);
    Manager().Update(&mScene, 0.0f);
    EXPECT_EQ(b->mEvaluations, 2) << "from and to are the same cut camera";
    EXPECT_FLOAT_EQ(Record().mPosition.x, 10.0f);
    EXPECT_TRUE(Manager().HasCameraSequence());
    Manager().Update(&mScene, 0.0f);
    EXPECT_FALSE(Manager().HasCameraSequence());

    // A blend from A to B over 2 s: the fraction is time over the blend, the cut only at time 0.
    const tCameraSequenceEntry blend[] = {{"A", true, 0.0f, 0.5f}, {"B", false, 2.0f, 1.0f}};
    ASSERT_TRUE(Manager().SetCameraSequence(blend, 2, 7, true));
    Manager().Update(&mScene, 0.0f);  // A, cut, time 0 -> 0.5
    EXPECT_FLOAT_EQ(Record().mPosition.x, 0.0f);
    // EvaluateSequence is more than a query: when the current entry's time is up, it moves on to
    // the next entry. Calling it here makes the step that the following update would have made.
    cCameraManager::tSequenceStep step = Manager().EvaluateSequence();  // A is done: B starts
    EXPECT_EQ(Manager().GetSequenceIndex(), 1);
    EXPECT_EQ(step.mFrom, a);
    EXPECT_EQ(step.mTo, b);
    EXPECT_FALSE(step.mCut);
    EXPECT_FLOAT_EQ(step.mFraction, 0.0f);
    Manager().Update(&mScene, 0.0f);  // fraction 0, time -> 0.5
    Manager().Update(&mScene, 0.0f);  // fraction 0.25
    EXPECT_NEAR(Record().mPosition.x, 2.5f, 1e-4f);
    // The time in B's entry is 1.0 s by now, and eight frames of 0.5 s add 4 s. That passes the 2
    // s blend and the 1 s hold, so only the keep flag leaves the sequence in place.
    for (int32_t i = 0; i < 8; ++i) Manager().Update(&mScene, 0.0f);
    EXPECT_FLOAT_EQ(Record().mPosition.x, 10.0f);
    EXPECT_TRUE(Manager().HasCameraSequence()) << "the last entry is held";

    // A new sequence blends from the camera shown now.
    const tCameraSequenceEntry back[] = {{"A", false, 1.0f, 0.0f}};
    ASSERT_TRUE(Manager().SetCameraSequence(back, 1, 7, true));
    EXPECT_STREQ(Manager().GetCameraName(), "B");
    EXPECT_EQ(Manager().EvaluateSequence().mFrom, b);
    Manager().ClearCameraSequence();
    EXPECT_FALSE(Manager().HasCameraSequence());
}

TEST_F(CameraManagerTest, ASequenceIsACopyAndAnEmptyOrTooLongOneIsRefused) {
    char name[8] = "A";
    AddCamera("A");
    // There is one entry more than the limit, so the call that is too long still points at real
    // entries and is refused for its count alone. Exactly the limit is accepted.
    tCameraSequenceEntry entries[cCameraManager::MAX_SEQUENCE_ENTRIES + 1];
    for (tCameraSequenceEntry& entry : entries) entry = {name, true, 0.0f, 1.0f};
    EXPECT_FALSE(Manager().SetCameraSequence(nullptr, 1, 7, true));
    EXPECT_FALSE(Manager().SetCameraSequence(entries, 0, 7, true));
    EXPECT_FALSE(Manager().SetCameraSequence(entries, -3, 7, true));
    EXPECT_FALSE(Manager().SetCameraSequence(entries, cCameraManager::MAX_SEQUENCE_ENTRIES + 1, 7, true));
    EXPECT_FALSE(Manager().HasCameraSequence());
    ASSERT_TRUE(Manager().SetCameraSequence(entries, cCameraManager::MAX_SEQUENCE_ENTRIES, 7, true));
    // The caller's text may change or go: the manager kept its own.
    name[0] = 'Z';
    // No camera called Z was added, so a lookup through the caller's changed text would find
    // nothing.
    EXPECT_NE(Manager().EvaluateSequence().mTo, nullptr);
}

TEST_F(CameraManagerTest, TransitionsWeighPositionAndOrientationByKind) {
    tRecordingCam* camera = AddCamera("Cam");
    // The third and fourth arguments are the same for every kind. Only the two end weights and the
    // elapsed share of the duration differ, for example 0.5 s of 2 s gives 0.25.
    const auto hermite = [](float w0, float w1, float t) { return HermiteInterpolate(w0, w1, 0.0f, 1.0f, t); };
    const struct {
        int32_t mKind;
        float mPosition;  // the weight after 0.5 s
        float mDuration;  // of the orientation smoothing
    } cases[] = {
        {1, hermite(0.01f, 1.0f, 0.25f), 2.0f}, {2, hermite(0.05f, 0.8f, 0.25f), 2.0f},
        {3, hermite(0.1f, 1.0f, 0.5f), 1.0f},   {4, hermite(0.1f, 1.0f, 0.5f / 0.3f), 0.3f},
        {5, hermite(0.01f, 1.0f, 0.25f), 0.0f}, {6, hermite(0.05f, 0.8f, 0.25f), 0.0f},
        {7, hermite(0.1f, 1.0f, 0.5f), 0.0f},   {9, 1.0f, 0.0f},
    };
    mScene.SetFrameTime(0.5f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mKind);
        Manager().SetCamera("Cam", false, 1, c.mKind, tCameraBlend{});
        // A kind with duration 0 survives this update because the time is still 0 when it is
        // compared, and 0 is not longer than 0. The next update finds 0.5 and ends the kinds
        // lasting 0 or 0.3 s, while those of 1 and 2 s go on.
        Manager().Update(&mScene, 0.0f);  // the orientation step advances the time by the frame
        cCameraRecord from;
        COORD3 position(10.0f, 0.0f, 0.0f);
        ASSERT_NE(Manager().GetTransitionKind(), 0);
        Manager().TransitionPosition(from, position);
        EXPECT_NEAR(position.x, 10.0f * c.mPosition, 1e-4f);
        // The kind ends once its orientation smoothing has run longer than it lasts.
        Manager().Update(&mScene, 0.0f);
        EXPECT_EQ(Manager().GetTransitionKind() == 0, c.mDuration < 0.5f);
    }
    // The orientation moves by its weight the short way round, the field of view with it.
    Manager().SetCamera("Cam", false, 1, 3, tCameraBlend{});
    cCameraRecord from;
    from.mLook = COORD3(std::sin(3.0f), 0.0f, std::cos(3.0f));
    from.mFieldOfView = 40.0f;
    COORD3 look(std::sin(-3.0f), 0.0f, std::cos(-3.0f)), up(0.0f, 1.0f, 0.0f);
    float fieldOfView = 60.0f;
    Manager().TransitionOrientation(from, look, up, fieldOfView);
    const float w = hermite(0.1f, 1.0f, 0.0f);
    // From 3.0 to -3.0 the short way crosses pi and is about +0.283, not -6. At time 0 the weight
    // is 0.1, so the heading becomes about 3.028 and the field of view 42.
    const float heading = 3.0f + AngleDifference(-3.0f, 3.0f) * w;
    // Both sides go through atan2, so they are wrapped alike and can be compared even if the
    // heading passes pi.
    EXPECT_NEAR(std::atan2(look.x, look.z), std::atan2(std::sin(heading), std::cos(heading)), 1e-4f);
    EXPECT_NEAR(fieldOfView, 40.0f + 20.0f * w, 1e-4f);
    (void)camera;
}

TEST_F(CameraManagerTest, AStandingPlayersTargetMovesOnlyPastTenInches) {
    mScene.SetFrameTime(0.1f);
    Manager().ApplyUserInput(&mScene);  // a fresh player stands: its state is idle
    ASSERT_TRUE(Manager().IsPlayerStationary());
    cPlayerActor* player = Player();
    const COORD3 start = player->GetPosition();
    Manager().UpdateTargetPosition(&mScene, 1);
    const COORD3 first = Manager().GetTargetPosition();
    // Ten inches are 0.254 m, so 0.2 is inside the limit and 0.3 outside. Once past it the target
    // takes the whole 0.3, not just the part beyond the limit.
    player->SetPosition(start + COORD3(0.2f, 0.0f, 0.0f));
    Manager().UpdateTargetPosition(&mScene, 1);
    EXPECT_FLOAT_EQ(Manager().GetTargetPosition().x, first.x) << "within ten inches: kept";
    player->SetPosition(start + COORD3(0.3f, 0.0f, 0.0f));
    Manager().UpdateTargetPosition(&mScene, 1);
    EXPECT_FLOAT_EQ(Manager().GetTargetPosition().x, first.x + 0.3f);
    // The gravity test smooths the height at 3.5 a second.
    gConfig.vardo_gravity_test = 1;
    // This update runs with the test switched on but the player not yet raised, so smoothing
    // starts from the settled height. The rise of 1.0 then gives 1.0 * 3.5 * 0.1 = 0.35 in one
    // frame.
    Manager().UpdateTargetPosition(&mScene, 1);
    player->SetPosition(start + COORD3(0.3f, 1.0f, 0.0f));
    Manager().UpdateTargetPosition(&mScene, 1);
    EXPECT_NEAR(Manager().GetTargetPosition().y, first.y + 0.35f, 1e-4f);
}

TEST_F(CameraManagerTest, TheFocusIsTheCamerasOrTheDefaultAndAShakeNeedsALogicCamera) {
    // The flag starts true so that the false below must have been written by the call. The
    // distance is 3.8 both with and without a camera here, and only the flag tells the two apart.
    bool valid = true;
    EXPECT_FLOAT_EQ(Manager().GetFocusDistance(&valid), 3.8f);
    EXPECT_FALSE(valid);
    AddCamera("Cam");
    Manager().SetCamera("Cam", false, 1, 0, tCameraBlend{});
    // A value other than -1 is stored first, so that the reset made by reading the focus can be
    // seen. GetFocusDistance therefore changes the manager.
    Manager().mFocusDistance = 7.0f;
    EXPECT_FLOAT_EQ(Manager().GetFocusDistance(&valid), 3.8f);
    EXPECT_TRUE(valid);
    EXPECT_FLOAT_EQ(Manager().mFocusDistance, -1.0f) << "every path but the cast resets the focus";
    Manager().AddShake(COORD3(0.1f, 0.1f, 0.0f), 0.0f, 0.1f, 0.0f);
    Manager().AddShake(COORD3(0.1f, 0.1f, 0.0f), 1.0f, 0.1f, 0.0f);
    // No logic camera is active, so both shakes are dropped instead of being stored for a later
    // one.
    EXPECT_EQ(mView->GetCameraLogicEvaluator()->GetModifierCount(), 0);
}

}  // namespace
