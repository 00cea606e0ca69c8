// The render views on the null device: construction, the records each update writes (viewport rectangle,
// camera, field of view and the camera record's matrices), the main view's extra records while the game
// works on the main viewport, views without subjects, the kinds and their constructors, the clocks, the
// projection and the base render.
#include "source/common/render/renderview.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/scalabilityprofile.h"
#include "library/renderlib/testing/rendertesting.h"
#include "library/systemlib/testing/testsupport.h"
#include "platform/window/window.h"
#include "source/common/assets/level.h"
#include "source/common/camera/cameramanager.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/render/lightingsettings.h"
#include "source/common/render/postprocess.h"
#include "source/common/render/protoshaderconstantmanager.h"
#include "source/common/render/renderviewkinds.h"

namespace {

using testsupport::cAssertRecorder;

// An object a view's camera follows, counting the updates it is told of.
class cSubject : public cSceneBase {
public:
    int32_t GetObjectIndex() const override { return 1; }
    void OnViewUpdated(cRenderView* view) override { mUpdated.push_back(view); }
    std::vector<cRenderView*> mUpdated;
};

// A plain view whose layout a test gives directly.
class cLaidOutView : public cRenderView {
public:
    using cRenderView::cRenderView;
    void SetLayout(float x, float y, float width, float height) {
        mLayout.mX = x;
        mLayout.mY = y;
        mLayout.mWidth = width;
        mLayout.mHeight = height;
    }
};

bool SameMatrix(const MATRIX44& a, const MATRIX44& b) {
    for (int32_t i = 0; i < 16; ++i)
        if (std::fabs(a.m[i] - b.m[i]) > 1e-5f) return false;
    return true;
}

// The render object on a null display of 1280 x 720 with the targets the views write: 84 (two
// viewports), 41 and 57 with sixteen camera records each, 20 with one viewport of a 256 x 128 texture.
class RenderViews : public ::testing::Test {
protected:
    void SetUp() override {
        cDrawRender* render = nullptr;
        ASSERT_NO_FATAL_FAILURE(rendertesting::CreateNullDisplayRender(1280, 720, &render));
        ASSERT_TRUE(Render().InitViewportPools(256, cSubmitRender::MAX_DRAW_NODES, 32, 128));
        Render().InitRenderTarget(84, 2, "Default");
        for (int32_t viewport = 0; viewport < 2; ++viewport) Render().SetViewportInfo(84, viewport, 16, nullptr);
        Render().SetRenderTargetInfo(84, 0, -1);
        for (int32_t target : {41, 57, 20}) {
            Render().InitRenderTarget(target, 1, "target");
            Render().SetViewportInfo(target, 0, 16, nullptr);
        }
        Render().SetRenderTargetInfo(20, 0, Render().CreateRenderTarget(256, 128, 0, 0, 0, 0));
    }
    void TearDown() override {
        DestroyRenderObject();
        cSubmitRender::Instance().Clear();
        window::SelectDriver(window::eDriver::Automatic);
        cAssertRecorder::Clear();
    }
    static cSubmitRender& Render() { return cSubmitRender::Instance(); }
    static tLayerInfo& CameraRecord(int32_t target, int32_t viewport, int32_t camera) {
        return Render().GetViewportInfo(target, viewport)->mLayers[camera];
    }
};

TEST_F(RenderViews, ANewViewIsSuspendedOnTheBackBufferWithItsDefaults) {
    cRenderView view(17, false);
    EXPECT_TRUE(view.IsSuspended());
    EXPECT_FALSE(view.IsFrozen());
    EXPECT_FLOAT_EQ(view.GetAspect(), 1.3333334f);
    EXPECT_EQ(view.GetCameraIndex(), 0);
    EXPECT_EQ(view.GetRenderTarget(), 84);
    EXPECT_EQ(view.GetViewportIndex(), 0);
    EXPECT_FLOAT_EQ(view.GetViewportAspect(), 1280.0f / 720.0f);
    const tViewportLayout& layout = view.GetViewportLayout();
    EXPECT_FLOAT_EQ(layout.mX + layout.mY, 0.0f);
    EXPECT_FLOAT_EQ(layout.mWidth * layout.mHeight, 1.0f);
    const tRenderSettingsBlock& settings = view.GetRenderSettings();
    for (int32_t pair = 0; pair < 4; ++pair) {
        EXPECT_EQ(settings.mPairs[2 * pair], 0xFFFFFF);
        EXPECT_EQ(settings.mPairs[2 * pair + 1], -1);
    }
    for (float value : settings.mValues) EXPECT_EQ(value, 0.0f);
    EXPECT_EQ(view.GetPoseBuffer(0), nullptr);
    EXPECT_NE(view.GetCameraManager(), nullptr);
    EXPECT_NE(view.GetPostProcess(), nullptr);
    EXPECT_EQ(view.GetCullingVolume(0), nullptr);
    EXPECT_EQ(view.GetPassNumber(), -1);
    EXPECT_FLOAT_EQ(view.GetCameraManager()->GetFocusDistance(), 3.8f);
    // A new target keeps the viewport index; a new viewport takes its aspect from the stored target.
    view.SetViewport(1);
    view.SetRenderTarget(20, 0);
    EXPECT_EQ(view.GetViewportIndex(), 1);
    EXPECT_FLOAT_EQ(view.GetViewportAspect(), 2.0f);
    view.SetViewport(5);  // no such viewport: the back end's aspect of nothing
    EXPECT_FLOAT_EQ(view.GetViewportAspect(), 1.0f);
}

// Each update writes the clamped field of view and the camera into the viewport record, the layout's
// rectangle, the projection and view matrices into the camera record, and rebuilds the frustum.
TEST_F(RenderViews, AnUpdateWritesItsRecordsWithTheFieldOfViewClampedAndTheRectangleFromTheLayout) {
    struct tCase {
        const char* mWhat;
        float mFieldOfView, mZoom;
        float mLayout[4];
        float mWritten;
        float mRect[4];
    };
    const tCase cases[] = {
        {"wide", 160.0f, 0.0f, {0, 0, 1, 1}, 150.0f, {0, 0, 1, 1}},
        {"narrow", 0.5f, 0.0f, {0, 0, 1, 1}, 1.0f, {0, 0, 1, 1}},
        {"zoomed", 45.0f, 10.0f, {0, 0, 1, 1}, 55.0f, {0, 0, 1, 1}},
        {"zoomed past the top", 140.0f, 30.0f, {0, 0, 1, 1}, 150.0f, {0, 0, 1, 1}},
        {"half the width", 60.0f, 0.0f, {0.25f, 0, 0.5f, 1}, 60.0f, {0.25f, 0, 0.75f, 1}},
    };
    for (const tCase& c : cases) {
        cSubject subject;
        cLaidOutView view(17, false);
        view.SetCameraIndex(2);
        view.SetSuspended(false);
        view.AttachSceneObject(&subject);
        view.SetLayout(c.mLayout[0], c.mLayout[1], c.mLayout[2], c.mLayout[3]);
        cRenderViewCamera& camera = view.GetCamera();
        camera.mFieldOfView = c.mFieldOfView;
        camera.mZoom = c.mZoom;
        camera.mPosition = COORD3(1.0f, 2.0f, 3.0f);
        camera.mLook = COORD3(0.0f, 0.0f, 1.0f);
        camera.mMatrixValid = 0;
        view.Update();

        const cViewportInfo& record = *Render().GetViewportInfo(84, 0);
        EXPECT_FLOAT_EQ(record.mFieldOfView, c.mWritten) << c.mWhat;
        for (int32_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(record.mRect[i], c.mRect[i]) << c.mWhat << " " << i;
        EXPECT_FLOAT_EQ(record.mCameraEye.x + record.mCameraEye.y + record.mCameraEye.z, 6.0f) << c.mWhat;
        EXPECT_FLOAT_EQ(record.mCameraEye.w, 1.0f);
        EXPECT_FLOAT_EQ(record.mCameraDirection.z, 1.0f);
        EXPECT_FLOAT_EQ(record.mCameraDirection.w, 1.0f);
        const MATRIX44 projection = MATRIX44::MakePerspective(c.mWritten, 1.3333334f, camera.mNear, camera.mFar);
        EXPECT_TRUE(SameMatrix(*CameraRecord(84, 0, 2).mProjection, projection)) << c.mWhat;
        EXPECT_TRUE(SameMatrix(*CameraRecord(84, 0, 2).mView, camera.GetViewMatrix())) << c.mWhat;
        EXPECT_FLOAT_EQ(view.GetFrustum().mNear, camera.mNear);
        EXPECT_EQ(view.GetSubViewCount(), 1);
        EXPECT_EQ(subject.mUpdated.size(), 1u) << c.mWhat;
        // Only the main view keeps a culling volume.
        EXPECT_EQ(view.GetCullingVolume(0), nullptr);
    }
}

TEST_F(RenderViews, AViewWithoutSubjectsOrSuspendedWritesNothing) {
    cRenderView view(17, false);
    view.SetCameraIndex(2);
    view.GetCamera().mFieldOfView = 70.0f;
    view.SetSuspended(false);
    view.Update();  // no subject
    EXPECT_EQ(Render().GetViewportInfo(84, 0)->mFieldOfView, 0.0f);
    EXPECT_EQ(view.GetSubViewCount(), 0);
    EXPECT_EQ(view.GetCameraManager()->GetUpdateCount(), 0);
    cSubject subject;
    view.AttachSceneObject(&subject);
    view.SetSuspended(true);
    view.Update();
    EXPECT_EQ(Render().GetViewportInfo(84, 0)->mFieldOfView, 0.0f);
    EXPECT_TRUE(subject.mUpdated.empty());
    view.SetSuspended(false);
    view.Update();
    EXPECT_FLOAT_EQ(Render().GetViewportInfo(84, 0)->mFieldOfView, 70.0f);
    // A camera record beyond the viewport's is refused, the others left as they were.
    view.SetCameraIndex(16);
    view.GetCamera().mFieldOfView = 20.0f;
    view.Update();
    EXPECT_FLOAT_EQ(Render().GetViewportInfo(84, 0)->mFieldOfView, 20.0f);
}

// While the game renders the main viewport, the main view also writes camera record 8 of the back
// buffer's viewport 0 and the depth prepass's camera record 2, and keeps a culling volume from its
// frustum's six planes.
TEST_F(RenderViews, TheMainViewWritesTheBackBufferAndDepthPrepassRecordsAndItsCullingVolume) {
    gametest::cGameWorld world;
    cAssertRecorder::Clear();
    cGame& game = world.Game();
    cRenderView& main = *game.GetViewport(cRenderView::MAIN_VIEW);
    EXPECT_EQ(main.GetAttachedScene(), &world.Scene());
    EXPECT_EQ(main.GetRenderTarget(), 57);
    EXPECT_EQ(main.GetPassParameter(), gMainViewPassIdentifier);
    EXPECT_GE(gMainViewPassIdentifier, 0);
    EXPECT_EQ(game.GetViewport(17)->GetPassParameter(), -1);
    // The camera stays at the start pose, looking along +z.
    EXPECT_FLOAT_EQ(main.GetCamera().mPosition.z, MAIN_VIEW_START_POSE.mPosition.z);
    Render().SetCanDraw(true);
    game.Render(0.016f);
    const MATRIX44 projection = main.BuildProjection();
    const MATRIX44 view = main.GetCamera().GetViewMatrix();
    // The frame handed over is the draw side's now.
    for (const auto& [target, camera] : {std::pair{57, 2}, std::pair{84, 8}, std::pair{41, 2}}) {
        const tLayerInfo& record = GetDrawRenderTargetInfo(target).mViewports[0].mLayers[camera];
        EXPECT_TRUE(SameMatrix(*record.mProjection, projection)) << target;
        EXPECT_TRUE(SameMatrix(*record.mView, view)) << target;
    }
    const cRenderCamera* volume = main.GetCullingVolume(0);
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(volume->mPlaneCount, 6);
    EXPECT_FLOAT_EQ(volume->mMinimumSize, 0.1f);
    EXPECT_FLOAT_EQ(volume->mNearRadius, 13.0f);
    // Outside the game's render the main view writes only its own records.
    CameraRecord(84, 0, 8).mProjectionMatrix = MATRIX44{};
    main.Update();
    EXPECT_TRUE(SameMatrix(*CameraRecord(84, 0, 8).mProjection, MATRIX44{}));
}

TEST_F(RenderViews, TheKindsAnswerTheirKindsPassesAndConstruction) {
    cRenderView main(14, true);
    cCSMRenderView cascade(2, &main, 12.0f, 40.0f, 3);
    cEnvMapRenderView environment(4);
    cObjectRenderView object(7, 44, 64);
    cFollowerRenderView follower(15, &main, 58);
    cMirrorRenderView mirror(16, 20);
    struct tCase {
        const cRenderView* mView;
        int32_t mKind, mPass;
        bool mOption1;
    };
    const tCase cases[] = {{&main, 0, -1, true},   {&cascade, 1, -1, true}, {&environment, 2, 0, false},
                           {&mirror, 3, -1, true}, {&object, 4, 24, true},  {&follower, 5, -1, true}};
    for (const tCase& c : cases) {
        EXPECT_EQ(c.mView->GetKind(), c.mKind);
        EXPECT_EQ(c.mView->GetPassNumber(), c.mPass) << c.mKind;
        EXPECT_EQ(c.mView->GetPassOption1(), c.mOption1) << c.mKind;
        EXPECT_TRUE(c.mView->GetPassOption2()) << c.mKind;
    }
    EXPECT_FLOAT_EQ(cascade.GetCamera().mNear, 12.0f);
    EXPECT_FLOAT_EQ(cascade.GetCamera().mFar, 40.0f);
    EXPECT_EQ(cascade.GetRenderTarget(), 3);
    EXPECT_EQ(cascade.GetCascadeParent(), &main);
    EXPECT_NE(environment.GetPoseBuffer(1), nullptr);
    for (int32_t face = 0; face < 6; ++face) {
        EXPECT_EQ(environment.GetSubViewRenderTarget(face), 8 + 2 * face);
        EXPECT_EQ(environment.GetFace(face).mFace, face);
        for (int32_t set = 0; set < 2; ++set) {
            const tTexture* texture = Render().GetTexture(environment.GetFaceTexture(set, face));
            ASSERT_NE(texture, nullptr);
            EXPECT_EQ(texture->mHWTexture.mWidth, 128);
        }
    }
    EXPECT_FLOAT_EQ(environment.GetFace(1).mLook.x, -1.0f);
    EXPECT_FLOAT_EQ(environment.GetFace(5).mLook.z, -1.0f);
    // A face beyond the six answers the view's own values.
    EXPECT_EQ(environment.GetSubViewRenderTarget(9), environment.GetRenderTarget());
    EXPECT_EQ(environment.GetCullingVolume(6), nullptr);
    EXPECT_NE(environment.GetCullingVolume(5), nullptr);
    const tTexture* cube = Render().GetTexture(environment.GetCubeTexture());
    ASSERT_NE(cube, nullptr);
    EXPECT_TRUE(cube->mHWTexture.mCube);
    environment.Resume();
    EXPECT_FALSE(environment.IsSuspended());
    environment.Release();
    EXPECT_TRUE(environment.IsSuspended());
    // The object view's own square texture is its target's colour, the target cleared to depth 1.
    const tTexture* square = Render().GetTexture(object.GetTexture());
    ASSERT_NE(square, nullptr);
    EXPECT_EQ(square->mHWTexture.mWidth, 64);
    EXPECT_EQ(Render().GetRenderTargetValue(44, 0), object.GetTexture());
    EXPECT_TRUE(Render().GetRenderTargetInfo(44)->ClearDepthFlag());
    EXPECT_FLOAT_EQ(Render().GetRenderTargetInfo(44)->ClearDepth(), 1.0f);
    EXPECT_EQ(follower.GetRenderTarget(), 58);
    EXPECT_EQ(follower.GetFollowedView(), &main);
    EXPECT_EQ(mirror.GetRenderTarget(), 20);
}

TEST_F(RenderViews, TheClocksAdvanceByTheScaledStepUnlessFrozen) {
    cRenderView view(14, false);
    const float savedScale = gTimeScale;
    gTimeScale = 0.5f;
    view.UpdateClock(SecondsToTicks(1.0f));
    EXPECT_EQ(view.mClocks[0], SecondsToTicks(0.5f));
    EXPECT_EQ(view.mClocks[1], SecondsToTicks(0.5f));
    view.SetFrozen(true);
    view.UpdateClock(SecondsToTicks(1.0f));
    EXPECT_EQ(view.mClocks[0], SecondsToTicks(0.5f));
    view.SetFrozen(false);
    view.Render();  // a render restarts the time since the view last rendered
    EXPECT_EQ(view.mClocks[1], 0);
    EXPECT_EQ(view.mClocks[0], SecondsToTicks(0.5f));
    gTimeScale = savedScale;
}

}  // namespace

namespace {

// What a subject saw of the render object and the view each time it was drawn.
struct tDrawSeen {
    int32_t mTarget, mViewport, mCamera;
    uint32_t mSortKey;
    int32_t mPassParameters[6];
    MATRIX44 mCurrent, mPrevious;
    uint8_t mBytes[3];
};

class cDrawnSubject : public cSceneBase {
public:
    int32_t GetObjectIndex() const override { return 2; }
    void DrawView(cRenderView& view) override {
        cSubmitRender& render = cSubmitRender::Instance();
        tDrawSeen seen{render.GetCurrentRenderTargetNumber(),
                       render.GetCurrentViewportNumber(),
                       render.GetLayerStackTop().mLayer,
                       render.GetLayerStackTop().mSortKey,
                       {},
                       view.GetCurrentViewProjection(),
                       view.GetPreviousViewProjection(),
                       {}};
        for (int32_t i = 0; i < 6; ++i) seen.mPassParameters[i] = render.GetPassParameters()[i];
        for (int32_t i = 0; i < 3; ++i) seen.mBytes[i] = render.GetPassStateByte(i);
        mSeen.push_back(seen);
    }
    std::vector<tDrawSeen> mSeen;
};

// A base view with room for two subjects, drawing into target 57's camera record 3.
class cTwoSubjectView : public cRenderView {
public:
    cTwoSubjectView() : cRenderView(17, false) {
        SetRenderTarget(57, 0);
        SetViewport(0);
        SetCameraIndex(3);
        SetSuspended(false);
        for (int32_t i = 0; i < 6; ++i) GetRenderSettings().mPairs[i] = 100 + i;
    }
    void SetSubjects(cSceneBase* first, cSceneBase* second) {
        mSubjects[0] = first;
        mSubjects[1] = second;
        mSubjectCount = 2;
    }
};

MATRIX44 ExpectedViewProjection(cRenderView& view) {
    MATRIX44 out;
    MATRIX44::Multiply(view.BuildProjection(), view.GetCamera().GetViewMatrix(), out);
    return out;
}

}  // namespace

// The projection: the angle kept within 1 to 150 degrees, an aspect of 0 or less taken as 1 and a far
// plane not beyond the near one moved just past it (both would divide by zero), and the orthographic
// debug box scaled by the angle / 100.
TEST_F(RenderViews, TheProjectionClampsItsAngleAndSurvivesADegenerateAspectOrDepth) {
    struct tCase {
        const char* mWhat;
        float mFieldOfView, mAspect, mNear, mFar;
        bool mOrthographic;
        float mAngle, mUsedAspect, mUsedFar;
    };
    const tCase cases[] = {
        {"plain", 60.0f, 2.0f, 1.0f, 100.0f, false, 60.0f, 2.0f, 100.0f},
        {"too narrow", 0.5f, 1.0f, 1.0f, 100.0f, false, 1.0f, 1.0f, 100.0f},
        {"too wide", 170.0f, 1.0f, 1.0f, 100.0f, false, 150.0f, 1.0f, 100.0f},
        {"no aspect", 60.0f, 0.0f, 1.0f, 100.0f, false, 60.0f, 1.0f, 100.0f},
        {"negative aspect", 60.0f, -2.0f, 1.0f, 100.0f, false, 60.0f, 1.0f, 100.0f},
        {"far on near", 60.0f, 1.0f, 5.0f, 5.0f, false, 60.0f, 1.0f, 5.01f},
        {"far before near", 60.0f, 1.0f, 5.0f, 2.0f, false, 60.0f, 1.0f, 5.01f},
        {"orthographic", 100.0f, 1.0f, 1.0f, 100.0f, true, 100.0f, 1.0f, 0.0f},
        {"orthographic too narrow", 0.5f, 1.0f, 1.0f, 100.0f, true, 1.0f, 1.0f, 0.0f},
        {"orthographic too wide", 170.0f, 1.0f, 1.0f, 100.0f, true, 150.0f, 1.0f, 0.0f},
    };
    for (const tCase& c : cases) {
        cRenderView view(17, false);
        view.GetCamera().mFieldOfView = c.mFieldOfView;
        view.GetCamera().mNear = c.mNear;
        view.GetCamera().mFar = c.mFar;
        view.SetAspect(c.mAspect);
        gOrthographicDebugCamera = c.mOrthographic ? 1 : 0;
        const MATRIX44 projection = view.BuildProjection();
        gOrthographicDebugCamera = 0;
        for (float element : projection.m) EXPECT_TRUE(std::isfinite(element)) << c.mWhat;
        MATRIX44 expected;
        for (float& element : expected.m) element = 0.0f;
        if (c.mOrthographic) {
            const float s = c.mAngle * 0.01f;
            expected.m[0] = 2.0f / (640.0f * s);
            expected.m[5] = 2.0f / (360.0f * s);
            expected.m[10] = 1.0f / 4990.0f;
            expected.m[11] = 10.0f / -4990.0f;
            expected.m[15] = 1.0f;
        } else {
            const float cot = 1.0f / std::tan(c.mAngle * 0.017453294f * 0.5f);
            expected.m[0] = cot / c.mUsedAspect;
            expected.m[5] = cot;
            expected.m[10] = c.mUsedFar / (c.mUsedFar - c.mNear);
            expected.m[11] = -c.mNear * c.mUsedFar / (c.mUsedFar - c.mNear);
            expected.m[14] = 1.0f;
        }
        for (int32_t i = 0; i < 16; ++i)
            EXPECT_NEAR(projection.m[i], expected.m[i], std::fabs(expected.m[i]) * 1e-4f + 1e-6f)
                << c.mWhat << " element " << i;
    }
}

// Each subject draws with the view's pass bound (target, viewport, camera record, layer value 0) and
// its pass parameters handed over; the render leaves the parameters reset and the target unbound. The
// first render after start takes this frame's view-projection as the previous one too; later frames
// keep the last one as previous, and two subjects end the frame with both equal.
TEST_F(RenderViews, TheBaseRenderDrawsEachSubjectInTheViewsPassAndKeepsTheMotionHistory) {
    cDrawnSubject first, second;
    cTwoSubjectView view;
    view.SetSubjects(&first, nullptr);
    view.GetCamera().mPosition = COORD3(0.0f, 0.0f, -5.0f);
    view.GetCamera().mMatrixValid = 0;
    view.mClocks[1] = 1234;
    gMotionHistoryReset = 1;
    view.Render();
    const MATRIX44 frame1 = ExpectedViewProjection(view);
    ASSERT_EQ(first.mSeen.size(), 1u);
    const tDrawSeen& seen = first.mSeen[0];
    EXPECT_EQ(seen.mTarget, 57);
    EXPECT_EQ(seen.mViewport, 0);
    EXPECT_EQ(seen.mCamera, 3);
    EXPECT_EQ(seen.mSortKey, 0u);
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(seen.mPassParameters[i], 100 + i) << i;
    EXPECT_TRUE(SameMatrix(seen.mCurrent, frame1));
    EXPECT_TRUE(SameMatrix(seen.mPrevious, frame1)) << "the first render has no earlier frame";
    EXPECT_EQ(gMotionHistoryReset, 0);
    EXPECT_EQ(Render().GetCurrentRenderTargetNumber(), 84);
    EXPECT_EQ(Render().GetCurrentViewportNumber(), 0);
    const int32_t reset[6] = {0xFFFFFF, -1, 0xFFFFFF, -1, 0xFFFFFF, -1};
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(Render().GetPassParameters()[i], reset[i]) << i;
    EXPECT_EQ(view.mClocks[1], 0);

    // The camera moves: the previous view-projection is the last frame's.
    view.GetCamera().mPosition = COORD3(1.0f, 0.0f, -5.0f);
    view.GetCamera().mMatrixValid = 0;
    view.Render();
    const MATRIX44 frame2 = ExpectedViewProjection(view);
    ASSERT_FALSE(SameMatrix(frame1, frame2));
    ASSERT_EQ(first.mSeen.size(), 2u);
    EXPECT_TRUE(SameMatrix(first.mSeen[1].mCurrent, frame2));
    EXPECT_TRUE(SameMatrix(first.mSeen[1].mPrevious, frame1));

    // Two subjects: the step runs once per subject, so the frame ends with both matrices this frame's.
    view.SetSubjects(&first, &second);
    view.GetCamera().mPosition = COORD3(2.0f, 0.0f, -5.0f);
    view.GetCamera().mMatrixValid = 0;
    view.Render();
    const MATRIX44 frame3 = ExpectedViewProjection(view);
    ASSERT_EQ(second.mSeen.size(), 1u);
    EXPECT_TRUE(SameMatrix(first.mSeen[2].mPrevious, frame2));
    EXPECT_TRUE(SameMatrix(second.mSeen[0].mPrevious, frame3));
    EXPECT_TRUE(SameMatrix(view.GetCurrentViewProjection(), frame3));
    EXPECT_TRUE(SameMatrix(view.GetPreviousViewProjection(), frame3));
    gMotionHistoryReset = 1;
}

// A suspended view and empty slots draw nothing; the render still unbinds and restarts the clock.
TEST_F(RenderViews, TheBaseRenderSkipsSuspendedViewsAndEmptySlots) {
    cDrawnSubject first;
    cTwoSubjectView view;
    view.SetSubjects(nullptr, &first);
    view.Render();
    EXPECT_EQ(first.mSeen.size(), 1u) << "an empty first slot does not stop the second";
    view.SetSuspended(true);
    view.mClocks[1] = 99;
    Render().SetCurrentRenderTarget(57, 0);
    view.Render();
    EXPECT_EQ(first.mSeen.size(), 1u);
    EXPECT_EQ(Render().GetCurrentRenderTargetNumber(), 84);
    EXPECT_EQ(view.mClocks[1], 0);
}

// The shadow cascades: under a black key light (with a level) the cascades before the last draw nothing
// while the skip switch is on, and cascade 0 asks for its depth to clear to 0 (nothing in shadow) instead
// of 1; a suspended cascade 0 asks for 0 as well. The subjects draw with the first two pass state bytes
// set inside the third, which is cleared again with the target unbound.
TEST_F(RenderViews, AShadowCascadeSkipsItsDrawUnderABlackKeyLightAndAsksForItsDepthClear) {
    struct tCase {
        const char* mWhat;
        int32_t mCascade;
        bool mSkipSwitch, mBlackKey, mLevel, mSuspended;
        bool mDrawn;
        int32_t mClear;  // -1 none asked, else the depth value x 10
    };
    const tCase cases[] = {
        {"lit, cascade 0", 0, true, false, true, false, true, 10},
        {"lit, cascade 1", 1, true, false, true, false, true, -1},
        {"black, cascade 0", 0, true, true, true, false, false, 0},
        {"black, cascade 2", 2, true, true, true, false, false, -1},
        {"black, the last cascade", 3, true, true, true, false, true, -1},
        {"black without a level", 0, true, true, false, false, true, 10},
        {"black, switch off", 0, false, true, true, false, true, -1},
        {"suspended cascade 0", 0, true, false, true, true, false, 0},
        {"suspended cascade 1", 1, true, false, true, true, false, -1},
        {"suspended last cascade", 3, true, false, true, true, false, -1},
    };
    const COORD4 savedKey = gCurrentLightingSettings.mKeyLightColour;
    for (const tCase& c : cases) {
        cDrawnSubject subject;
        cCSMRenderView view(c.mCascade, nullptr, 1.0f, 50.0f, 41);
        view.SetCameraIndex(1);
        view.SetSuspended(c.mSuspended);
        view.AttachSceneObject(&subject);
        view.mClocks[1] = 7;
        gSkipShadowsUnderBlackKeyLight = c.mSkipSwitch ? 1 : 0;
        gCurrentLightingSettings.mKeyLightColour = c.mBlackKey ? COORD4(0.0f, 0.0f, 0.0f, 0.0f) : savedKey;
        cLevel level;
        cLevel::SetInstance(c.mLevel ? &level : nullptr);
        Render().SetRenderTargetDepthClear(41, false, 0.5f);
        view.Render();

        EXPECT_EQ(subject.mSeen.size(), c.mDrawn ? 1u : 0u) << c.mWhat;
        if (!subject.mSeen.empty()) {
            const tDrawSeen& seen = subject.mSeen[0];
            EXPECT_EQ(seen.mTarget, 41) << c.mWhat;
            EXPECT_EQ(seen.mCamera, 1) << c.mWhat;
            for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(seen.mBytes[i], 1) << c.mWhat << " byte " << i;
            EXPECT_EQ(Render().GetCurrentRenderTargetNumber(), 84) << c.mWhat;
            for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(Render().GetPassStateByte(i), 0) << c.mWhat << " byte " << i;
        }
        const tRenderTargetInfo& info = *Render().GetRenderTargetInfo(41);
        if (c.mClear < 0) {
            EXPECT_FALSE(info.ClearDepthFlag()) << c.mWhat;
        } else {
            EXPECT_TRUE(info.ClearDepthFlag()) << c.mWhat;
            EXPECT_FLOAT_EQ(info.ClearDepth(), static_cast<float>(c.mClear) / 10.0f) << c.mWhat;
        }
        EXPECT_EQ(view.mClocks[1], 0) << c.mWhat;
        cLevel::SetInstance(nullptr);
    }
    gSkipShadowsUnderBlackKeyLight = 1;
    gCurrentLightingSettings.mKeyLightColour = savedKey;
}

// The follower draws nothing; with the combined blur on its view constants are pushed and popped at
// once, which leaves its exposure texture with the render object for the blur. Off, or suspended, it
// only restarts its clock.
TEST_F(RenderViews, TheFollowerOnlyLeavesItsViewValuesForTheCombinedBlur) {
    cProtoShaderConstantManager::Create();
    cScalabilityProfile& profile = cScalabilityProfile::Instance();
    const int32_t saved = profile.GetOptionValue(COMBINED_BLUR);
    struct tCase {
        const char* mWhat;
        bool mCombined, mSuspended, mPushed;
    };
    const tCase cases[] = {
        {"combined blur on", true, false, true},
        {"combined blur off", false, false, false},
        {"suspended", true, true, false},
    };
    for (const tCase& c : cases) {
        cDrawnSubject subject;
        cRenderView main(14, false);
        cFollowerRenderView view(15, &main, 57);
        view.AttachSceneObject(&subject);
        view.SetSuspended(c.mSuspended);
        view.mClocks[1] = 5;
        ASSERT_TRUE(profile.ForceSelectValue(c.mCombined ? COMBINED_BLUR_ENABLED : COMBINED_BLUR_DISABLED));
        Render().mExposureTexture = 1234;
        view.Render();
        EXPECT_TRUE(subject.mSeen.empty()) << c.mWhat;
        EXPECT_EQ(Render().mExposureTexture, c.mPushed ? view.GetExposureTexture() : 1234) << c.mWhat;
        EXPECT_EQ(view.mClocks[1], 0) << c.mWhat;
    }
    profile.ForceSelectValue(saved);
    cProtoShaderConstantManager::Destroy();
}
