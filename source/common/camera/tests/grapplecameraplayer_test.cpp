// The grapple camera player: grapple kinds, the camera choice, the eye's fallbacks, the blend, the
// spring, the fading and the target point, then a grapple run through the director from start to end.
#include <cmath>
#include <cstring>
#include <string>

#include "library/renderlib/common/animbankmanager.h"
#include "library/renderlib/common/renderobject.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/camera/camerabehaviorboom.h"
#include "source/common/camera/camerabehaviorlogic.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/camera/cameralogicevaluator.h"
#include "source/common/camera/grapplecameraplayer.h"
#include "source/common/camera/tests/cameratestsupport.h"
#include "source/common/core/actormanager.h"
#include "source/common/render/renderview.h"
#include "tools/renderdata/renderdata.h"

using namespace cameratest;

namespace {

using tPlayer = cGrappleCameraPlayer;

// Most tests here feed hand-made values to the static steps of the grapple camera player, which
// need neither scene nor view. The two animation tests use a player object of their own, one with
// nothing to play and one with a sample bank and skeleton. The director tests then drive a whole
// grapple: OnGrappleStart, Update once per frame, OnGrappleEnd. Their fixture gives the director a
// view and swaps the global world cast for one that hits nothing, so the eye depends on geometry
// alone.
TEST(GrappleCameraPlayerSteps, GrappleStatesMapToKinds) {
    // The kinds are not one run of states each: 13 is kind 3 between 12 and 14 of kind 4, and 21
    // has no kind although 20 and 22 do. States outside the table, such as -1 and 39, give 0.
    const struct {
        int32_t mState, mKind;
    } cases[] = {{4, 1}, {7, 1}, {22, 1}, {8, 2},  {11, 2}, {13, 3}, {18, 3}, {20, 3}, {12, 4}, {14, 4},
                 {17, 4}, {23, 5}, {26, 5}, {27, 6}, {30, 6}, {31, 7}, {36, 7}, {38, 7}, {32, 8}, {35, 8},
                 {0, 0},  {3, 0},  {21, 0}, {39, 0}, {-1, 0}};
    for (const auto& c : cases) EXPECT_EQ(tPlayer::GrappleKindOf(c.mState), c.mKind) << c.mState;
}

TEST(GrappleCameraPlayerSteps, TheKindsFirstCameraIsChosenElseTheListsFirst) {
    cGrappleCam a, b, c;
    // Two cameras share type 1, so the order of the list decides between them: b stands before c
    // and wins.
    a.mGrappleType = 3;
    b.mGrappleType = 1;
    c.mGrappleType = 1;
    cGrappleCam* list[] = {&a, &b, &c};
    EXPECT_EQ(tPlayer::ChooseCamera(list, 3, 1), &b);
    EXPECT_EQ(tPlayer::ChooseCamera(list, 3, 3), &a);
    EXPECT_EQ(tPlayer::ChooseCamera(list, 3, 0), &a);  // none of kind 0: the first
    // With a count of 0 there is no first camera to fall back on, whatever the array holds.
    EXPECT_EQ(tPlayer::ChooseCamera(list, 0, 1), nullptr);
}

// A camera animation that cannot be found leaves the sampler empty and the offset at identity: no
// banks, no name, a name past the 63 characters of the file name, and a name no bank holds.
TEST(GrappleCameraPlayerSteps, AMissingCameraAnimationLeavesTheOffsetAtIdentity) {
    cAnimBankManager banks;
    const std::string longName(60, 'x');
    const struct {
        const char* mWhat;
        const char* mName;
        const cAnimBankManager* mBanks;
    } cases[] = {
        {"no banks", "SampleGrapple", nullptr},
        {"no name", "", &banks},
        {"null name", nullptr, &banks},
        {"too long", longName.c_str(), &banks},
        {"not in any bank", "SampleGrapple", &banks},
    };
    for (const auto& c : cases) {
        tPlayer player;
        // The offset starts away from identity, so the checks below prove that sampling without an
        // animation resets it rather than leaving it alone.
        player.mRotation = QUAT::FromAxisAngle(COORD3(0.0f, 1.0f, 0.0f), 0.5f, false);
        player.mTranslation = COORD3(1.0f, 2.0f, 3.0f);
        EXPECT_FALSE(player.LoadCameraAnimation(c.mName, c.mBanks, nullptr)) << c.mWhat;
        EXPECT_FALSE(player.HasCameraAnimation()) << c.mWhat;
        player.SampleCameraAnimation(0.1f);
        EXPECT_EQ(player.mRotation, QUAT()) << c.mWhat;
        ExpectNear(player.mTranslation, COORD3(0.0f, 0.0f, 0.0f), 0.0f, c.mWhat);
    }
}

// The sample bank's grapple sway plays on the camera skeleton relative to its first frame: identity at
// the start, a turn about the up axis and a lift as it sways, and identity again where it loops.
TEST(GrappleCameraPlayerSteps, TheSampleCameraAnimationPlaysRelativeToItsFirstFrame) {
    renderdata::tBytes bank, rig;
    ASSERT_TRUE(renderdata::MakeSampleDefaultBank(&bank));
    ASSERT_TRUE(renderdata::MakeModelImage(renderdata::SampleOnePartSkeleton("camera"), &rig));
    // The decompression buffers are global. They are emptied and given one pool before the bank is
    // used, and emptied again at the end so that nothing carries over to other tests.
    GetAnimDecompressionBufferManager().Clear();
    GetAnimDecompressionBufferManager().CreateSizePool(16, 4096);
    cAnimBankManager banks;
    banks.Init(tAnimBankBudgets{});
    ASSERT_TRUE(banks.Load(renderdata::SAMPLE_DEFAULT_BANK_PATH, 0, 0, 0, 0, nullptr, bank.data(),
                           static_cast<uint32_t>(bank.size()), nullptr));
    cSubmitRender& render = cSubmitRender::Instance();
    const cModel* skeleton =
        render.GetModel(render.CreateModel(rig.data(), static_cast<uint32_t>(rig.size()), "camera.big", 0, 0));
    ASSERT_NE(skeleton, nullptr);
    {
        // The player has a scope of its own, so it is gone before the skeleton, the banks and the
        // buffers it plays from are released.
        tPlayer player;
        ASSERT_TRUE(player.LoadCameraAnimation("SampleGrapple", &banks, skeleton));
        EXPECT_TRUE(player.HasCameraAnimation());
        // One player is sampled three times in a row and the values are steps, so the rows depend
        // on their order: the times reached are 0, 0.5 and 2.0.
        const struct {
            float mStep;
            bool mSwayed;
        } frames[] = {{0.0f, false}, {0.5f, true}, {1.5f, false}};
        for (const auto& f : frames) {
            player.SampleCameraAnimation(f.mStep);
            // For a turn about the up axis, y is the sine of half the angle: a turn of 0.1 gives
            // about 0.05. The absolute value is taken because a quaternion and its negative are
            // the same rotation.
            const float turn = 2.0f * std::asin(std::fabs(player.mRotation.y));
            EXPECT_NEAR(player.mRotation.x, 0.0f, 1e-4f) << f.mStep;
            EXPECT_NEAR(player.mRotation.z, 0.0f, 1e-4f) << f.mStep;
            if (f.mSwayed) {
                EXPECT_GT(turn, 0.05f);
                EXPECT_LE(turn, 0.1001f);
                EXPECT_GT(player.mTranslation.y, 0.1f);
                EXPECT_LE(player.mTranslation.y, 0.2001f);
            } else {
                EXPECT_NEAR(turn, 0.0f, 2e-3f) << f.mStep;
                EXPECT_NEAR(player.mTranslation.y, 0.0f, 2e-3f) << f.mStep;
            }
        }
    }
    // The model, then the banks, then the buffers are released, the reverse of the order in which
    // they were set up.
    render.Clear();
    banks.UnloadAll(true);
    GetAnimDecompressionBufferManager().Clear();
}

TEST(GrappleCameraPlayerSteps, TheBlendIsHermiteAndAZeroTransitionHasEnded) {
    // The weight is 3t^2 - 2t^3 with t as elapsed over transition time: for 0.25 that is 0.1875 -
    // 0.03125 = 0.15625. Past the end it stays at 1. A transition time of 0 gives 1 even at
    // elapsed 0, where the division would have no result.
    const struct {
        float mElapsed, mTime, mWeight;
    } cases[] = {{0.0f, 1.0f, 0.0f}, {0.5f, 1.0f, 0.5f}, {0.25f, 1.0f, 0.15625f}, {2.0f, 1.0f, 1.0f},
                 {0.0f, 0.0f, 1.0f}, {0.1f, 0.0f, 1.0f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(tPlayer::BlendWeight(c.mElapsed, c.mTime), c.mWeight) << c.mElapsed;
}

TEST(GrappleCameraPlayerSteps, TheSpringStepsByItsConstantsAndAZeroFrameKeepsItsState) {
    COORD3 p(0.0f, 0.0f, 0.0f), v(1.0f, 0.0f, 0.0f);
    tPlayer::SpringStep(p, v, COORD3(10.0f, 0.0f, 0.0f), 0.02f, 0.7f, 0.5f);
    // 0.2 is 0.02 of the 10 units to the target, and 0.35 is the velocity of 1 over 0.5 seconds,
    // kept at 0.7.
    EXPECT_NEAR(p.x, 0.2f + 0.35f, 1e-6f);
    // The new velocity is the distance moved over the frame time, 0.55 / 0.5 = 1.1. A frame time
    // of 0 would divide by zero, so such a step must change neither value, even with the target
    // far away at 99.
    EXPECT_NEAR(v.x, 0.55f / 0.5f, 1e-5f);
    const COORD3 heldP = p, heldV = v;
    tPlayer::SpringStep(p, v, COORD3(99.0f, 0.0f, 0.0f), 0.02f, 0.7f, 0.0f);
    EXPECT_EQ(p, heldP);
    EXPECT_EQ(v, heldV);
}

TEST(GrappleCameraPlayerSteps, ZombiesBetweenTheEyePlaneAndTheSpringPointFadeByTheCube) {
    // The look tilts down and the zombies stand 1 below the eye, so that height would show if it
    // counted: the first zombie would then be 0.5 ahead of the eye plane instead of on it.
    const COORD3 eye(0.0f, 1.0f, 0.0f), look(0.0f, -0.5f, 1.0f), spring(0.0f, 1.0f, 4.0f);
    // The opacity is the cube of the share of the way still left to the spring point's plane. At z
    // = 2 of 4 that is 0.5 cubed, or 0.125.
    const struct {
        COORD3 mZombie;
        bool mFaded;
        float mOpacity;
    } cases[] = {
        {{0.0f, 0.0f, 0.0f}, true, 1.0f},     // on the eye plane
        {{3.0f, 0.0f, 2.0f}, true, 0.125f},   // halfway, beside the line: only the plane distance counts
        {{0.0f, 0.0f, 4.0f}, true, 0.0f},     // on the spring point's plane
        {{0.0f, 0.0f, -0.1f}, false, 0.0f},   // behind the camera
        {{0.0f, 0.0f, 4.5f}, false, 0.0f},    // past the target
    };
    for (const auto& c : cases) {
        float opacity = -1.0f;
        EXPECT_EQ(tPlayer::FadeOpacity(eye, look, spring, c.mZombie, opacity), c.mFaded) << c.mZombie.z;
        if (c.mFaded) { EXPECT_NEAR(opacity, c.mOpacity, 1e-6f) << c.mZombie.z; }
    }
    float opacity = -1.0f;
    // With the eye on the spring point there is no distance to take a share of, so the answer has
    // to be false before any division.
    EXPECT_FALSE(tPlayer::FadeOpacity(eye, look, eye, eye, opacity)) << "an eye on the spring point fades none";
}

TEST(GrappleCameraPlayerSteps, TheTargetPointWeighsBothBonesAndAZeroWeightGivesThePlayers) {
    const COORD3 p(2.0f, 1.0f, 0.0f), z(4.0f, 3.0f, 0.0f), o(0.0f, -0.05f, 0.0f);
    const COORD3 mid = tPlayer::CombineTarget(p, z, 1.0f, 1.0f, o);
    EXPECT_NEAR(mid.x, 3.0f, 1e-6f);
    // The offset counts inside the weighted sum and again on the result: (-0.05 + 1 + 3) / 2 =
    // 1.975, less 0.05 gives 1.925.
    EXPECT_NEAR(mid.y, (-0.05f + 1.0f + 3.0f) / 2.0f - 0.05f, 1e-6f);
    // Weights of 0.5 and -0.5 add up to 0 and cannot be divided by. The player's point is then
    // returned as it is, without the offset.
    EXPECT_EQ(tPlayer::CombineTarget(p, z, 0.5f, -0.5f, o), p);
}

TEST(GrappleCameraPlayerSteps, TheEyeFallsBackFromThePoleToTheDistanceToTheCircleToTheOffset) {
    const COORD3 target(0.0f, 1.0f, 0.0f), look(0.0f, 0.0f, 1.0f), bone(0.0f, 1.5f, 0.0f);
    // Which lines the world leaves clear, by the eye each starts from.
    const struct {
        bool mPoleClear, mDistanceClear, mCircleClear;
        float mDistance;
        COORD3 mEye;
    } cases[] = {
        {true, false, false, 5.0f, {0.0f, 1.0f, -3.0f}},
        {false, true, false, 5.0f, {0.0f, 1.0f, -5.0f}},
        {false, true, true, 1.5f, {0.0f, 1.0f, 3.0f}},  // too near to keep: the circle, opposite e1
        {false, false, false, 5.0f, {1.0f, 2.5f, 0.0f}},
        {false, false, true, 0.0f, {1.0f, 2.5f, 0.0f}},  // e1 on the target: no circle
    };
    for (const auto& c : cases) {
        int32_t asked = 0;
        // The pole's line is known by its end at the bone, the distance's by being the second
        // call, and later calls belong to the circle. The answers therefore depend on the order
        // and number of calls PlaceEye makes.
        const tPlayer::tClearLine clear = [&](const COORD3&, const COORD3& to) {
            ++asked;
            if (to == bone) return c.mPoleClear;
            if (asked == 2) return c.mDistanceClear;
            return c.mCircleClear;
        };
        const COORD3 eye = tPlayer::PlaceEye(target, look, c.mDistance, 3.0f, bone, clear);
        ExpectNear(eye, c.mEye, 1e-5f, "eye");
    }
}

// ---- Through the director ----

bool ClearWorld(cSceneBase*, const COORD3&, const COORD3&, cRayCastHit*) { return false; }

// Sets up a scene whose director has a main view of its own and a world in which no line is
// blocked.
class GrapplePlayerDirectorTest : public CameraTest {
protected:
    void SetUp() override {
        CameraTest::SetUp();
        mView = new cRenderView(cRenderView::MAIN_VIEW, false);
        mScene.GetCameraDirector()->SetMainView(mView);
        // The cast is a global function pointer, so the old one is kept and put back in TearDown
        // for the tests that follow.
        mSavedCast = gCameraWorldCast;
        gCameraWorldCast = ClearWorld;
        mScene.SetFrameTime(0.1f);
    }
    void TearDown() override {
        gCameraWorldCast = mSavedCast;
        // The scene is a member and outlives TearDown, so its director must let go of the view
        // before the view is deleted.
        mScene.GetCameraDirector()->SetMainView(nullptr);
        delete mView;
        CameraTest::TearDown();
    }
    cPlayerActor* Player() { return mScene.GetActorManager()->GetPlayer(mScene.GetLocalUserPlayer()); }
    cCameraDirector& Director() { return *mScene.GetCameraDirector(); }

    tScene mScene;
    cRenderView* mView = nullptr;
    tCameraWorldCast mSavedCast = nullptr;
};

TEST_F(GrapplePlayerDirectorTest, AGrappleChoosesItsKindsCameraBlendsAndHandsTheHeadingBack) {
    // GrabAny is loaded first and would be the fallback, so finding GrabBack proves a match by
    // kind. Its transition time of 0 lets the test see the target view without waiting for a
    // blend.
    ASSERT_TRUE(Cameras().LoadText("cGrappleCam GrabAny\n{\n  Grapple_Type = 0\n}\n"
                                   "cGrappleCam GrabBack\n{\n  Grapple_Type = 2\n  Transition_Time = 0\n"
                                   "  FOV = 50\n  Min_Pitch = -80\n  Max_Pitch = 80\n  Min_Yaw = -180\n"
                                   "  Max_Yaw = 180\n}\n",
                                   "test"));
    cPlayerActor* player = Player();
    ASSERT_NE(player, nullptr);
    // Set before the grapple starts, because the kind that picks the camera comes from this state.
    player->GetStatusInfo().mGrapple.mInfo.mState = 9;  // kind 2
    mView->GetCamera().mPosition = COORD3(0.0f, 2.0f, -4.0f);
    Director().OnGrappleStart(player, 0);
    cGrappleCameraPlayer& grapple = Director().GetGrapplePlayer();
    ASSERT_TRUE(grapple.IsActive());
    EXPECT_EQ(Director().GetMode(), cCameraDirector::MODE_GRAPPLE);
    grapple.Update(false, 0.1f);
    ASSERT_NE(grapple.GetCamera(), nullptr);
    EXPECT_STREQ(grapple.GetCamera()->GetName(), "GrabBack");
    EXPECT_STREQ(mView->GetCameraManager()->GetCameraName(), "GrabBack");
    EXPECT_FLOAT_EQ(grapple.mTargetView.mFieldOfView, 50.0f);
    // No pose built yet: the target point is the origin, the eye the pole's end from it.
    EXPECT_EQ(grapple.mTargetPoint, COORD3(0.0f, 0.0f, 0.0f));
    // The text gives no pole length, so the 3 is the class's own default. The replaced cast
    // reports no hit, which keeps the eye at the pole's end.
    EXPECT_NEAR((grapple.mTargetView.mPosition - grapple.mTargetPoint).Length(), 3.0f, 1e-4f);
    // A transition time of 0 jumps to the target view on the next frame.
    grapple.Update(false, 0.1f);
    ExpectNear(grapple.mOutputView.mPosition, grapple.mTargetView.mPosition, 1e-5f, "jumped");
    // Read before the grapple ends, since it is the heading the manager has to take over.
    const float heading = grapple.mOutputView.GetHeading();
    Director().OnGrappleEnd(player);
    EXPECT_FALSE(grapple.IsActive());
    // Compared as an angle difference, so that two headings a full turn apart count as equal. The
    // pitch is not handed over but set to a constant.
    EXPECT_NEAR(AngleDifference(mView->GetCameraManager()->GetHeading(), heading), 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(mView->GetCameraManager()->GetPitch(), cGrappleCameraPlayer::END_PITCH);
}

TEST_F(GrapplePlayerDirectorTest, WithoutAGrappleCameraModeFourKeepsThePreviousCamera) {
    Cameras().LoadText("", "test");
    cPlayerActor* player = Player();
    ASSERT_NE(player, nullptr);
    Director().OnGrappleStart(player, 0);
    // A copy of the name, taken after the start, so the comparison below is about what Update does
    // and does not depend on the manager's own string.
    const std::string before = mView->GetCameraManager()->GetCameraName();
    Director().GetGrapplePlayer().Update(true, 0.1f);
    EXPECT_EQ(Director().GetGrapplePlayer().GetCamera(), nullptr);
    EXPECT_EQ(before, mView->GetCameraManager()->GetCameraName());
    Director().OnGrappleEnd(player);
}

}  // namespace
