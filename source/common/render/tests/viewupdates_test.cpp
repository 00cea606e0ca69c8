/*
 * Runs the environment map, mirror and object views on a null display and checks what they queue
 * and the matrices they build. The fixture creates the render object and its targets before a
 * test, and afterwards destroys them and resets the two globals that steer the views. A test
 * places the main camera or sets the view's own clock or target, calls Update, and then reads the
 * queue; where Render follows, it consumes that queue. Matrices are judged mostly by geometry:
 * small helpers recover the depth range or project a known point, so the expected numbers can be
 * worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/rendertargets.h"
#include "library/renderlib/testing/rendertesting.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/timer.h"
#include "library/systemlib/testing/testsupport.h"
#include "platform/window/window.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/render/renderviewkinds.h"

namespace {

using testsupport::cAssertRecorder;

// The render object on a null display with the targets the three kinds write: the twelve cube targets,
// the mirror's 20 and 21, and 42 of the first object view.
class ViewUpdates : public ::testing::Test {
protected:
    void SetUp() override {
        cDrawRender* render = nullptr;
        // A fatal assertion inside a helper leaves just the helper. The wrapper ends SetUp as
        // well, and googletest then skips the test body, which would otherwise run without a
        // render object.
        ASSERT_NO_FATAL_FAILURE(rendertesting::CreateNullDisplayRender(1280, 720, &render));
        ASSERT_TRUE(Render().InitViewportPools(1024, cSubmitRender::MAX_DRAW_NODES, 64, 256));
        Render().InitRenderTarget(84, 1, "Default");
        Render().SetViewportInfo(84, 0, 16, nullptr);
        Render().SetRenderTargetInfo(84, 0, -1);
        // Cube face f is drawn into target 8 + 2f and filtered into 9 + 2f, so the six faces take
        // 8 to 19, and the mirror with id n takes 20 + n.
        for (int32_t target = 8; target <= 22; ++target) {
            Render().InitRenderTarget(target, 1, "target");
            Render().SetViewportInfo(target, 0, 10, nullptr);
        }
        Render().InitRenderTarget(42, 1, "object");
        Render().SetViewportInfo(42, 0, 10, nullptr);
    }
    // Runs even when a test stops at a fatal assertion, so the globals set here and the recorded
    // asserts do not reach the next test.
    void TearDown() override {
        gEnvMapMoveTrigger = 1;
        gRoundRobinMirrorMask = 0;
        DestroyRenderObject();
        cSubmitRender::Instance().Clear();
        window::SelectDriver(window::eDriver::Automatic);
        cAssertRecorder::Clear();
    }
    static cSubmitRender& Render() { return cSubmitRender::Instance(); }
};

// The bound is absolute and inclusive. A NaN compares false, so a matrix that degenerates fails
// the check.
bool Near(float a, float b, float tolerance = 1e-4f) { return std::fabs(a - b) <= tolerance; }
// Compares axis by axis, each within the default tolerance, not by distance.
bool Near(const COORD3& a, const COORD3& b) { return Near(a.x, b.x) && Near(a.y, b.y) && Near(a.z, b.z); }

// The depth range a perspective matrix of the view kinds maps to [0, 1].
void DepthRange(const MATRIX44& p, float& nearDistance, float& farDistance) {
    // With w equal to z, the depth is (m10 * z + m11) / z, which is 0 at z = -m11 / m10. For near
    // 0.5 and far 300, m10 is about 1.00167 and m11 about -0.50083, which gives 0.5 back.
    nearDistance = -p.m[11] / p.m[10];
    // The depth is 1 where m10 * z + m11 = z, and m11 is -m10 * near. Since m10 lies close to 1,
    // the subtraction loses float digits, so the far distance needs a wider tolerance than the
    // near one.
    farDistance = p.m[10] * nearDistance / (p.m[10] - 1.0f);
}

// A point through view and projection, divided by w.
COORD3 Project(const MATRIX44& projection, const MATRIX44& view, const COORD3& point) {
    MATRIX44 both;
    // The view is applied to the point first, then the projection; swapping the two would give a
    // different matrix.
    MATRIX44::Multiply(projection, view, both);
    const COORD4 clip = both.TransformCOORD4(COORD4(point, 1.0f));
    // Under a perspective, w is 0 in the plane of the eye, so the point must lie in front of it.
    return COORD3(clip.x / clip.w, clip.y / clip.w, clip.z / clip.w);
}

// ---- The environment map ----

// The capture states frame by frame on the view's clock: the first capture's six faces at once, a
// recapture started by time or by a move, one face a frame while the old cube shows, the 2-second fade,
// the swap of the sets at its end.
TEST_F(ViewUpdates, TheEnvironmentMapCapturesAllFacesFirstThenOneAFrameAndCrossFades) {
    gametest::cGameWorld world;
    cRenderView* main = world.Game().GetViewport(cGame::MAIN_VIEWPORT);
    ASSERT_NE(main, nullptr);
    struct tStep {
        const char* mWhat;
        float mSeconds;
        float mMove;  // along x, from the start
        bool mMoveTrigger;
        int32_t mState;
        // The cube faces expected in the queue after Update, in order; empty when the frame
        // captures nothing.
        std::vector<int32_t> mFaces;
        bool mFilter;
        float mWeight;
        bool mSwap;
    };
    struct tCase {
        const char* mWhat;
        std::vector<tStep> mSteps;
    };
    const std::vector<int32_t> all = {0, 1, 2, 3, 4, 5};
    // In these tables state 1 is idle, 2 captures one face a frame and 3 fades. Exactly 5 seconds
    // is not yet enough for a recapture. The fade starts at 6 with weight 0, so at 7 the weight is
    // 1 / 2 and at 8 it reaches 1 and the sets swap. The filter is wanted from the last face to
    // the end of the fade, not while single faces are still coming in.
    const tCase cases[] = {
        {"by time",
         {{"the first capture", 0.0f, 0.0f, true, 1, all, true, 1.0f, true},
          {"idle", 5.0f, 0.0f, true, 1, {}, false, 1.0f, false},
          {"past 5 seconds", 5.5f, 0.0f, true, 2, {0}, false, 1.0f, false},
          {"face 1", 5.6f, 0.0f, true, 2, {1}, false, 1.0f, false},
          {"face 2", 5.7f, 0.0f, true, 2, {2}, false, 1.0f, false},
          {"face 3", 5.8f, 0.0f, true, 2, {3}, false, 1.0f, false},
          {"face 4", 5.9f, 0.0f, true, 2, {4}, false, 1.0f, false},
          {"the last face starts the fade", 6.0f, 0.0f, true, 3, {5}, true, 0.0f, false},
          {"halfway", 7.0f, 0.0f, true, 3, {}, true, 0.5f, false},
          {"the fade's end swaps", 8.0f, 0.0f, true, 1, {}, true, 1.0f, true},
          {"idle again", 8.5f, 0.0f, true, 1, {}, false, 1.0f, false}}},
        {"a move of 51 units with the move trigger on",
         {{"the first capture", 0.0f, 0.0f, true, 1, all, true, 1.0f, true},
          {"moved", 1.0f, 51.0f, true, 2, {0}, false, 1.0f, false}}},
        {"a move of 51 units with the move trigger off",
         {{"the first capture", 0.0f, 0.0f, false, 1, all, true, 1.0f, true},
          {"moved, still idle", 1.0f, 51.0f, false, 1, {}, false, 1.0f, false},
          {"past 5 seconds", 5.5f, 51.0f, false, 2, {0}, false, 1.0f, false}}},
        {"a move of 49 units",
         {{"the first capture", 0.0f, 0.0f, true, 1, all, true, 1.0f, true},
          {"too near", 1.0f, 49.0f, true, 1, {}, false, 1.0f, false}}},
    };
    const COORD3 start(1.0f, 2.0f, 3.0f);
    for (const tCase& c : cases) {
        // A new view per case, so its first step is again the capture of all six faces.
        cEnvMapRenderView view(4);
        view.SetSuspended(false);
        view.SetCameraIndex(2);
        // The starting set is read from the view, and the test then flips its own copy at every
        // expected swap.
        int32_t front = view.GetFrontSet();
        for (const tStep& step : c.mSteps) {
            gEnvMapMoveTrigger = step.mMoveTrigger ? 1 : 0;
            main->GetCamera().mPosition = start + COORD3(step.mMove, 0.0f, 0.0f);
            main->GetCamera().mLook = COORD3(0.0f, 0.0f, 1.0f);
            // The clock is written directly, so the seconds of a step are absolute and not added
            // to the step before.
            view.mClocks[0] = SecondsToTicks(step.mSeconds);
            view.Update();
            EXPECT_EQ(view.GetCaptureState(), step.mState) << c.mWhat << ", " << step.mWhat;
            // Fatal on a mismatch, because the loop below reads the queue up to the expected
            // count.
            ASSERT_EQ(view.GetSubViewCount(), static_cast<int32_t>(step.mFaces.size()))
                << c.mWhat << ", " << step.mWhat;
            for (size_t k = 0; k < step.mFaces.size(); ++k) {
                EXPECT_EQ(view.GetQueuedFace(static_cast<int32_t>(k)).mFace, step.mFaces[k]) << c.mWhat;
                EXPECT_EQ(view.GetSubViewRenderTarget(static_cast<int32_t>(k)), 8 + 2 * step.mFaces[k]) << c.mWhat;
            }
            EXPECT_EQ(view.IsFilterWanted(), step.mFilter) << c.mWhat << ", " << step.mWhat;
            EXPECT_TRUE(Near(view.GetBlendWeight(), step.mWeight, 1e-3f)) << c.mWhat << ", " << step.mWhat;
            EXPECT_EQ(view.IsSwapWanted(), step.mSwap) << c.mWhat << ", " << step.mWhat;
            if (!step.mFaces.empty()) {
                // The camera looks along +z, so a move of 51 from (1, 2, 3) puts the eye at (52,
                // 2, 3) and the capture point at (52, 2, 8).
                EXPECT_TRUE(Near(view.GetStoredCapturePoint(), main->GetCamera().mPosition + COORD3(0.0f, 0.0f, 5.0f)))
                    << c.mWhat << ", " << step.mWhat << ": 5 units ahead of the main camera";
            }
            // Must be read before Render, which swaps the sets when a swap is wanted. After the
            // first capture, the back set would already be the other one, and the faces would be
            // compared with the wrong textures.
            const int32_t back = view.GetBackSet();
            view.Render();
            // The faces went into the back set, and the cube's filter targets took the output cube.
            for (int32_t f : step.mFaces)
                EXPECT_EQ(Render().GetRenderTargetValue(8 + 2 * f, 0), view.GetFaceTexture(back, f)) << c.mWhat;
            if (step.mFilter) {
                for (int32_t f = 0; f < 6; ++f)
                    EXPECT_EQ(Render().GetRenderTargetValue(9 + 2 * f, 0), view.GetCubeTexture()) << c.mWhat;
            }
            if (step.mSwap) front = 1 - front;
            EXPECT_EQ(view.GetFrontSet(), front) << c.mWhat << ", " << step.mWhat;
            // Render leaves the queue empty, so the next step counts just its own faces.
            EXPECT_EQ(view.GetSubViewCount(), 0) << c.mWhat;
        }
    }
}

// A frozen view's clock stands still: neither the 5-second rule nor the fade moves on. A suspended view
// queues nothing, and resuming it captures everything again.
TEST_F(ViewUpdates, AFrozenEnvironmentMapWaitsAndAResumedOneCapturesEverything) {
    gametest::cGameWorld world;
    cEnvMapRenderView view(4);
    view.SetSuspended(false);
    // The first Update and Render complete the initial capture, which puts the view in the idle
    // state that the 5-second rule starts from.
    view.Update();
    view.Render();
    view.SetFrozen(true);
    // 6 seconds would be past the 5-second rule, but the frozen view does not count them.
    view.UpdateClock(SecondsToTicks(6.0f));
    view.Update();
    EXPECT_EQ(view.GetCaptureState(), 1);
    EXPECT_EQ(view.GetSubViewCount(), 0);
    view.SetFrozen(false);
    // The same 6 seconds now start a recapture, which shows that the freeze alone held it back.
    view.UpdateClock(SecondsToTicks(6.0f));
    view.Update();
    EXPECT_EQ(view.GetCaptureState(), 2);
    // The Update above took face 0, so five more take faces 1 to 5, and the last of them starts
    // the fade.
    for (int32_t frame = 0; frame < 5; ++frame) view.Update();
    EXPECT_EQ(view.GetCaptureState(), 3);
    view.SetFrozen(true);
    // Counted, this second would bring the 2-second fade to a weight of 0.5.
    view.UpdateClock(SecondsToTicks(1.0f));
    view.Update();
    EXPECT_TRUE(Near(view.GetBlendWeight(), 0.0f)) << "the fade waits for the clock";
    view.SetSuspended(true);
    view.Update();
    EXPECT_EQ(view.GetSubViewCount(), 0);
    // The unfinished fade is dropped. Six queued faces mark a first capture, where a recapture
    // would queue one.
    view.Resume();
    view.Update();
    EXPECT_EQ(view.GetSubViewCount(), 6);
}

// Each face's matrices: a 90-degree square projection at the main camera's depths, the view from the
// capture point along the face (faces 2 and 3 up along z, side x), 45 degrees and near 0.1 in the
// viewport record and the frustum.
TEST_F(ViewUpdates, EachCubeFaceLooksAlongItsAxisFromTheCapturePoint) {
    gametest::cGameWorld world;
    cRenderView* main = world.Game().GetViewport(cGame::MAIN_VIEWPORT);
    main->GetCamera().mPosition = COORD3(0.0f, 1.0f, 0.0f);
    main->GetCamera().mLook = COORD3(1.0f, 0.0f, 0.0f);
    main->GetCamera().mNear = 0.5f;
    main->GetCamera().mFar = 300.0f;
    cEnvMapRenderView view(4);
    view.SetSuspended(false);
    view.SetCameraIndex(2);
    view.Update();
    ASSERT_EQ(view.GetSubViewCount(), 6);
    // The capture point lies 5 units ahead of the main camera: (0, 1, 0) + 5 * (1, 0, 0).
    const COORD3 eye(5.0f, 1.0f, 0.0f);
    for (int32_t k = 0; k < 6; ++k) {
        const cEnvMapRenderView::tQueuedFace& q = view.GetQueuedFace(k);
        const cEnvMapRenderView::tFace& face = view.GetFace(q.mFace);
        float nearDistance = 0.0f, farDistance = 0.0f;
        DepthRange(q.mProjection, nearDistance, farDistance);
        // A 90-degree field of view scales by 1 / tan(45) = 1, and equal scales on both axes make
        // the picture square.
        EXPECT_TRUE(Near(q.mProjection.m[0], 1.0f) && Near(q.mProjection.m[5], 1.0f)) << k;
        EXPECT_TRUE(Near(nearDistance, 0.5f, 1e-3f) && Near(farDistance, 300.0f, 0.1f)) << k;
        // A point ahead along the face lands at the picture's centre.
        const COORD3 ahead = Project(q.mProjection, q.mView, eye + face.mLook * 10.0f);
        EXPECT_TRUE(Near(ahead.x, 0.0f) && Near(ahead.y, 0.0f)) << k;
        const COORD3 up = q.mView.TransformVector(cEnvMapRenderView::GetFaceUp(q.mFace));
        EXPECT_TRUE(Near(up, COORD3(0.0f, 1.0f, 0.0f))) << k << ": the face's up is the picture's up";
        // These two faces look along the y axis, where an up vector along y would be parallel to
        // the look and give no side. With z as up, the side has to stay x.
        if (q.mFace == 2 || q.mFace == 3) {
            EXPECT_TRUE(Near(q.mView.TransformVector(COORD3(1.0f, 0.0f, 0.0f)), COORD3(1.0f, 0.0f, 0.0f))) << k;
        }
        // The frustum has its own near distance of 0.1, although the projection uses the camera's
        // 0.5.
        EXPECT_TRUE(Near(q.mFrustum.mNear, 0.1f)) << k;
        const cViewportInfo* record = Render().GetViewportInfo(face.mRenderTarget, 0);
        ASSERT_NE(record, nullptr);
        EXPECT_TRUE(Render().GetRenderTargetInfo(face.mRenderTarget)->Active()) << k << ": the face is drawn";
    }
}

// ---- The mirror ----

// The camera behind a mirror: the eye reflected in its plane, the mirror's rectangle filling the picture
// with its centre in the middle; mirrors without area and eyes on the mirror are left out.
TEST_F(ViewUpdates, TheMirrorCameraSeesThroughTheMirrorsRectangleFromTheReflectedEye) {
    struct tCase {
        const char* mWhat;
        COORD3 mCentre, mNormal;
        float mWidth, mHeight;
        COORD3 mEye;
        bool mBuilt;
        COORD3 mReflected;
        float mFieldOfView, mAspect, mNear, mFar;
    };
    // Twice the angle of half the height over the distance to the plane: 2 * atan(0.5 / 2) is
    // about 28.0725 degrees. The factor turns radians into degrees.
    const float fov = 2.0f * std::atan(0.25f) * 57.295776f;
    // The near distance is the eye's distance to the plane plus 0.0005, and the far one is that
    // distance plus the 50 passed in: 2.0005 and 52, or 4.0005 and 54 for the panel. The distance
    // is measured to the plane, not to the centre: the eye at (1, 0.5, 2) is about 2.29 from the
    // centre but keeps the same range and field of view. The panel's normal has length 2, so a
    // normal need not be a unit vector.
    const tCase cases[] = {
        {"2 x 1 seen from 2 units",
         {0, 0, 0},
         {0, 0, 1},
         2.0f,
         1.0f,
         {0, 0, 2},
         true,
         {0, 0, -2},
         fov,
         2.0f,
         2.0005f,
         52.0f},
        {"seen from aside",
         {0, 0, 0},
         {0, 0, 1},
         2.0f,
         1.0f,
         {1, 0.5f, 2},
         true,
         {1, 0.5f, -2},
         fov,
         2.0f,
         2.0005f,
         52.0f},
        {"a wall panel",
         {3, 2, 10},
         {0, 0, -2},
         4.0f,
         2.0f,
         {3, 2, 6},
         true,
         {3, 2, 14},
         2.0f * std::atan(0.25f) * 57.295776f,
         2.0f,
         4.0005f,
         54.0f},
        {"no width", {0, 0, 0}, {0, 0, 1}, 0.0f, 1.0f, {0, 0, 2}, false, {}, 0, 0, 0, 0},
        {"a negative height", {0, 0, 0}, {0, 0, 1}, 2.0f, -1.0f, {0, 0, 2}, false, {}, 0, 0, 0, 0},
        {"the eye at its centre", {1, 1, 1}, {0, 0, 1}, 2.0f, 1.0f, {1, 1, 1}, false, {}, 0, 0, 0, 0},
        {"the eye in its plane", {0, 0, 0}, {0, 0, 1}, 2.0f, 1.0f, {3, 0, 0}, false, {}, 0, 0, 0, 0},
        {"no normal", {0, 0, 0}, {0, 0, 0}, 2.0f, 1.0f, {0, 0, 2}, false, {}, 0, 0, 0, 0},
    };
    for (const tCase& c : cases) {
        cMirrorRenderView::tStoredMirror m;
        ASSERT_EQ(cMirrorRenderView::BuildMirrorCamera(c.mCentre, c.mNormal, c.mWidth, c.mHeight, c.mEye, 50.0f, m),
                  c.mBuilt)
            << c.mWhat;
        // A refused mirror has no camera to check.
        if (!c.mBuilt) continue;
        EXPECT_TRUE(Near(m.mPosition, c.mReflected)) << c.mWhat;
        EXPECT_TRUE(Near(m.mFieldOfView, c.mFieldOfView, 1e-3f)) << c.mWhat;
        // The panel is twice as high and twice as far away, so all three built cases share this
        // angle. The literal also guards the formula used for the table.
        EXPECT_TRUE(Near(m.mFieldOfView, 28.0725f, 1e-3f)) << c.mWhat;
        EXPECT_TRUE(Near(m.mProjection.m[5] / m.mProjection.m[0], c.mAspect)) << c.mWhat;
        float nearDistance = 0.0f, farDistance = 0.0f;
        DepthRange(m.mProjection, nearDistance, farDistance);
        EXPECT_TRUE(Near(nearDistance, c.mNear, 1e-3f)) << c.mWhat << " " << nearDistance;
        EXPECT_TRUE(Near(farDistance, c.mFar, 1e-2f)) << c.mWhat << " " << farDistance;
        // From aside, the centre can stay in the middle only if the projection is shifted off its
        // axis, since the camera still faces the plane squarely.
        const COORD3 centre = Project(m.mProjection, m.mView, c.mCentre);
        EXPECT_TRUE(Near(centre.x, 0.0f) && Near(centre.y, 0.0f)) << c.mWhat << ": the centre in the middle";
        // The rectangle's corners on the picture's corners (the picture is the mirror image).
        const COORD3 n = c.mNormal * (1.0f / c.mNormal.Length());
        // The cross product gives the horizontal direction in the mirror's plane. For the first
        // case it is (-1, 0, 0), which makes the corner (-1, 0.5, 0).
        const COORD3 side = Cross(COORD3(0.0f, 1.0f, 0.0f), n * -1.0f);
        const COORD3 corner = c.mCentre + side * (0.5f * c.mWidth) + COORD3(0.0f, 0.5f * c.mHeight, 0.0f);
        const COORD3 seen = Project(m.mProjection, m.mView, corner);
        // The sign of x is left open because a mirror image swaps left and right, while the top
        // corner must stay at the top.
        EXPECT_TRUE(Near(std::fabs(seen.x), 1.0f, 1e-3f) && Near(seen.y, 1.0f, 1e-3f)) << c.mWhat;
        // The near plane starts 0.0005 behind the mirror, so the mirror's own surface is clipped
        // and cannot cover what the reflected eye sees through it.
        EXPECT_LT(centre.z, 0.0f) << c.mWhat << ": the mirror's plane itself lies before the near plane";
    }
}

// One mirror a frame: the first whose turn it is is stored, with its target 20 + id and its records; a
// mirror in the round-robin mask only in the frames whose number modulo the count is its index.
TEST_F(ViewUpdates, TheMirrorViewStoresOneMirrorAFrameInTurn) {
    gametest::cGameWorld world;
    cRenderView* main = world.Game().GetViewport(cGame::MAIN_VIEWPORT);
    main->GetCamera().mPosition = COORD3(0.0f, 1.0f, 4.0f);
    main->GetCamera().mLook = COORD3(0.0f, 0.0f, -1.0f);
    main->GetCamera().mMatrixValid = 0;
    InitMirrorViews(2);
    ASSERT_TRUE(Render().SetRenderPass(20, 0, 0, 0, 0, 0, nullptr, nullptr));
    Render().SetCameraProjectionMatrix(MATRIX44{});
    // Two mirrors of the back end, seen from the origin.
    const tSceneMirror first{{0.0f, 0.0f, -4.0f}, {0.0f, 0.0f, 1.0f}, 2.0f, 1.0f, 7};
    const tSceneMirror second{{0.0f, 0.0f, -4.0f}, {0.0f, 0.0f, 1.0f}, 2.0f, 1.0f, 8};
    // Three rows of four, with no rotation and no offset, so the mirrors stay where their
    // descriptions put them.
    const float identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    ASSERT_TRUE(Render().AddMirrorView(&first, identity));
    ASSERT_TRUE(Render().AddMirrorView(&second, identity));
    ASSERT_EQ(Render().CountMirrorViews(), 2);
    struct tCase {
        const char* mWhat;
        uint32_t mMask;
        bool mSuspended;
        int32_t mExpected[2];  // the id stored in an even and an odd frame, -1 none
    };
    // An empty mask and a mask with both bits set (1 + 2 = 3) give the same turns: mirror 0 in
    // even frames and mirror 1 in odd ones.
    const tCase cases[] = {
        {"an empty mask: each in its turn", 0u, false, {0, 1}},
        {"both in the mask", 3u, false, {0, 1}},
        {"suspended", 0u, true, {-1, -1}},
    };
    for (const tCase& c : cases) {
        gRoundRobinMirrorMask = c.mMask;
        cMirrorRenderView view(16, 20);
        view.SetSuspended(c.mSuspended);
        view.SetCameraIndex(2);
        for (int32_t parity = 0; parity < 2; ++parity) {
            // The frame number at this point depends on the frames already run, so frames are
            // passed until it has the wanted parity.
            while (static_cast<int32_t>(Render().GetFrameNumber() % 2) != parity) {
                Render().BeginFrame(0.016f);
                Render().EndFrame();
            }
            view.Update();
            const int32_t expected = c.mExpected[parity];
            // Fatal on a mismatch, since the stored mirror is read next.
            ASSERT_EQ(view.GetStoredMirrorCount(), expected >= 0 ? 1 : 0) << c.mWhat << " " << parity;
            EXPECT_EQ(view.GetSubViewCount(), view.GetStoredMirrorCount()) << c.mWhat;
            if (expected < 0) continue;
            const cMirrorRenderView::tStoredMirror& m = view.GetStoredMirror(0);
            EXPECT_EQ(m.mMirrorId, expected) << c.mWhat << " " << parity;
            EXPECT_EQ(view.GetSubViewRenderTarget(0), 20 + expected) << c.mWhat;
            EXPECT_EQ(view.GetSubViewCamera(0), 2) << c.mWhat;
            // The eye at z = 4 is 8 units in front of the plane at z = -4, so its reflection lies
            // 8 units behind it, at -12; x and y do not change.
            EXPECT_TRUE(Near(m.mPosition, COORD3(0.0f, 1.0f, -12.0f))) << c.mWhat << ": the reflected eye";
            MATRIX44 projection;
            // The view hands out the projection of the mirror it stored, not that of the main
            // camera.
            view.GetProjection(projection);
            EXPECT_TRUE(projection.Equals(m.mProjection)) << c.mWhat;
        }
    }
}

// ---- The object views ----

// What an object view shows: an object of the prop it belongs to.
class cShownObject : public cDynamicPropExtension {
public:
    // The owner is what sets the two shown objects apart; the overrides below do nothing and offer
    // no attach slots.
    explicit cShownObject(cDynamicProp* owner) : cDynamicPropExtension(owner, 0) {}
    void Reset() override {}
    void Update(float) override {}
    const char* GetTypeName() const override { return "ShownObject"; }
    int32_t GetNumAttachSlots() const override { return 0; }
    tParentLink* GetAttachSlots() override { return nullptr; }
};

// The close-up camera 2.5 units along x of the target point: the shown object in the middle, 2.2 units
// wide (4 for "srv_tundra") and 2.2 high, depth 0 to 10.
TEST_F(ViewUpdates, AnObjectViewLooksAtItsTargetPointOrthographically) {
    gametest::cGameWorld world;
    cAssertRecorder::Clear();
    cEnvironmentManager* environment = world.Scene().GetAIManager()->GetEnvironmentManager();
    ASSERT_NE(environment, nullptr);
    auto makeProp = [&](const char* name) {
        tDynamicPropParams params;
        params.mName = name;
        return environment->CreateDynamicProp(params);
    };
    cDynamicProp* tundra = makeProp("srv_tundra");
    cDynamicProp* crate = makeProp("Crate");
    ASSERT_TRUE(tundra && crate);
    // Confirms that the prop carries the hash of its name before the test relies on that item
    // being shown wider.
    ASSERT_EQ(tundra->GetItemNameHash(), HashName("srv_tundra"));
    cShownObject tundraObject(tundra), crateObject(crate);
    struct tCase {
        const char* mWhat;
        cDynamicPropExtension* mObject;
        float mHalfWidth;
    };
    // Half of the picture's width: 2.2 / 2 = 1.1 and 4 / 2 = 2. An ordinary item gets the same
    // width as no item.
    const tCase cases[] = {
        {"nothing shown", nullptr, 1.1f},
        {"any item", &crateObject, 1.1f},
        {"the wide item", &tundraObject, 2.0f},
    };
    const COORD3 target(3.0f, 1.0f, -2.0f);
    for (const tCase& c : cases) {
        cObjectRenderView view(5, 42, 64);
        view.SetSuspended(false);
        view.mTargetPoint = target;
        view.mFirstObject = c.mObject;
        view.Update();
        EXPECT_EQ(view.GetSubViewCount(), 1) << c.mWhat;
        EXPECT_TRUE(Near(view.GetCamera().mPosition, target + COORD3(2.5f, 0.0f, 0.0f))) << c.mWhat;
        const MATRIX44 projection = view.BuildProjection();
        const MATRIX44 v = view.GetCamera().GetViewMatrix();
        const COORD3 middle = Project(projection, v, target);
        EXPECT_TRUE(Near(middle.x, 0.0f) && Near(middle.y, 0.0f)) << c.mWhat;
        EXPECT_TRUE(Near(middle.z, 0.25f)) << c.mWhat << ": 2.5 of the 10 units deep";
        // The camera looks along -x, so the picture's width runs along z and its height along y.
        // The point is therefore a corner of the picture; which side it falls on is left open.
        const COORD3 edge = Project(projection, v, target + COORD3(0.0f, 1.1f, c.mHalfWidth));
        EXPECT_TRUE(Near(std::fabs(edge.x), 1.0f) && Near(edge.y, 1.0f)) << c.mWhat;
    }
    // Nothing takes this view out of suspension, unlike the views above, so its Update must queue
    // no sub-view.
    cObjectRenderView suspended(6, 42, 64);
    suspended.Update();
    EXPECT_EQ(suspended.GetSubViewCount(), 0);
}

}  // namespace
