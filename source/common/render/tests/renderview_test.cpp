// The render views on the null device: construction, the records each update writes (viewport rectangle,
// camera, field of view and the camera record's matrices), the main view's extra records while the game
// works on the main viewport, views without subjects, the kinds and their constructors, the clocks, the
// projection and the base render.
#include "source/common/render/renderview.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "library/renderlib/common/dynamictextureset.h"
#include "library/renderlib/common/gfx.h"
#include "library/renderlib/common/particleeffectmanager.h"
#include "library/renderlib/common/particleemitter.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/rendertargets.h"
#include "library/renderlib/common/scalabilityprofile.h"
#include "library/renderlib/testing/rendertesting.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/testing/testsupport.h"
#include "platform/window/window.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/pushable.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/level.h"
#include "source/common/camera/cameramanager.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/render/lightingsettings.h"
#include "source/common/render/postprocess.h"
#include "source/common/render/protoshaderconstantmanager.h"
#include "source/common/render/renderviewkinds.h"
#include "source/common/render/scenelighting.h"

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
        cCameraRecord& camera = view.GetCamera();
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
                           {&mirror, 3, -1, true}, {&object, 4, 24, true},  {&follower, 5, 4, true}};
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

TEST_F(RenderViews, TargetHandlesAreTheMainTargetForTheMainViewAndTheCascadeOverTheBaseHandle) {
    const int32_t savedMain = gMainTargetHandle;
    gMainTargetHandle = 57;
    cRenderView main(14, false);
    cRenderView before(13, false);
    cRenderView after(15, false);
    cCSMRenderView first(0, &main, 0.1f, 7.5f, gCascadeTargetBaseHandle);
    cCSMRenderView last(3, &main, 20.0f, 60.0f, gCascadeTargetBaseHandle + 3);
    cEnvMapRenderView environment(4);
    const struct {
        const cRenderView* mView;
        int32_t mHandle;
    } cases[] = {{&main, 57},
                 {&before, -1},
                 {&after, -1},
                 {&environment, -1},
                 {&first, gCascadeTargetBaseHandle},
                 {&last, gCascadeTargetBaseHandle + 3}};
    for (const auto& c : cases) EXPECT_EQ(c.mView->GetTargetHandle(), c.mHandle) << c.mView->GetViewNumber();
    // A cascade's target handle is the target it draws into.
    EXPECT_EQ(last.GetTargetHandle(), last.GetRenderTarget());
    main.GetCamera().mFieldOfView = 70.0f;
    EXPECT_FLOAT_EQ(main.GetCameraScalar(), 70.0f);
    gMainTargetHandle = savedMain;
}

TEST_F(RenderViews, ANewCubeViewAnswersTheIdentityAndItsViewProjectionAppliesTheViewFirst) {
    cEnvMapRenderView environment(4);
    MATRIX44 view;
    view.m[0] = 5.0f;
    environment.GetViewMatrix(view);
    EXPECT_TRUE(SameMatrix(view, MATRIX44()));
    EXPECT_TRUE(SameMatrix(environment.GetViewProjection(), MATRIX44()));
    MATRIX44 projection;
    environment.GetProjection(projection);
    EXPECT_TRUE(SameMatrix(projection, MATRIX44()));

    // The plain view answers its camera's view matrix.
    cRenderView plain(16, false);
    plain.GetCamera().SetPosition(COORD3(1.0f, 2.0f, 3.0f));
    MATRIX44 plainView;
    plain.GetViewMatrix(plainView);
    EXPECT_TRUE(SameMatrix(plainView, plain.GetCamera().GetViewMatrix()));
    EXPECT_EQ(plain.ClearPassState(), nullptr);
}

TEST_F(RenderViews, ClearingTheCubeViewsPassStateEmptiesTheFaceQueueAndRestartsTheFaceCursor) {
    cEnvMapRenderView environment(4);
    environment.Resume();
    // The first capture queues all six faces; a recapture then steps its cursor one face a frame.
    environment.Update();
    ASSERT_EQ(environment.GetSubViewCount(), 6);
    EXPECT_EQ(environment.ClearPassState(), nullptr);
    EXPECT_EQ(environment.GetSubViewCount(), 0);
    EXPECT_EQ(environment.GetNextFace(), 0);
    environment.mClocks[0] = SecondsToTicks(6.0f);
    environment.Update();
    environment.Update();
    ASSERT_EQ(environment.GetNextFace(), 2);
    environment.ClearFaceState();
    EXPECT_EQ(environment.GetNextFace(), 0);
    EXPECT_EQ(environment.GetSubViewCount(), 1) << "the face state alone leaves the queue";
}

TEST_F(RenderViews, TheCascadeViewProjectionMultipliesItsMatrixByTheNextAndTheLastTakesTheIdentityOnce) {
    cRenderView main(14, false);
    main.GetCamera().SetPosition(COORD3(0.0f, 2.0f, 0.0f));
    main.GetCamera().SetOrientation(COORD3(0.0f, 0.0f, 1.0f), COORD3(0.0f, 1.0f, 0.0f));
    cCSMRenderView cascade(1, &main, 7.5f, 12.0f, 41);
    cascade.SetSuspended(false);
    cascade.PostUpdate();
    ASSERT_FALSE(SameMatrix(cascade.GetMatrix(1), MATRIX44())) << "the fit has a projection";
    MATRIX44 product;
    MATRIX44::Multiply(cascade.GetMatrix(1), cascade.GetMatrix(0), product);
    EXPECT_EQ(cascade.GetMatrixIndex(), 0);
    EXPECT_TRUE(SameMatrix(cascade.GetViewProjection(), product));
    EXPECT_TRUE(SameMatrix(cascade.GetViewProjection(), cascade.GetFit().mViewProjection));

    const struct {
        int32_t mIndex;
        MATRIX44 mExpected;
    } cases[] = {{1, cascade.GetMatrix(1)}, {2, MATRIX44()}, {-1, MATRIX44()}};
    testing::internal::CaptureStderr();
    for (const auto& c : cases) {
        cascade.SetMatrixIndex(c.mIndex);
        EXPECT_TRUE(SameMatrix(cascade.GetViewProjection(), c.mExpected)) << c.mIndex;
        EXPECT_TRUE(SameMatrix(cascade.GetViewProjection(), c.mExpected)) << c.mIndex;
    }
    const std::string log = testing::internal::GetCapturedStderr();
    const std::string line = "has no matrix after it; the identity stands in";
    const size_t first = log.find(line);
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(line, first + 1), std::string::npos) << "logged once: " << log;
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
    COORD3 mEye, mLook, mUp;
    int32_t mReflection;  // the texture "gReflectionTexture" names, -2 without a texture set builder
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
                       {},
                       view.GetCamera().mPosition,
                       view.GetCamera().mLook,
                       view.GetCamera().mUp,
                       -2};
        for (int32_t i = 0; i < 6; ++i) seen.mPassParameters[i] = render.GetPassParameters()[i];
        for (int32_t i = 0; i < 3; ++i) seen.mBytes[i] = render.GetPassStateByte(i);
        if (const cDynamicTextureSetBuilder* builder = render.GetDynamicTextureSetBuilder())
            seen.mReflection = builder->FindTexture(builder->GetTopNode(), HashTextCrc("gReflectionTexture"));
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

// The debug texture shows after every drawn subject of a base view, one overlay draw each, and the
// target is unbound after it; the handle -1 shows nothing.
TEST_F(RenderViews, TheBaseRenderShowsTheDebugTextureAfterEachDrawnSubject) {
    struct tCase {
        const char* mWhat;
        bool mTexture;
        bool mSecondSubject;
        int32_t mOverlays;
    };
    const tCase cases[] = {
        {"off", false, true, 0},
        {"one subject", true, false, 1},
        {"two subjects", true, true, 2},
    };
    const int32_t texture = Render().GetSystemTexture(2);
    ASSERT_NE(texture, -1);
    // The overlay draws into the configured overlay target (2, layer 9).
    Render().InitRenderTarget(2, 1, "overlay");
    Render().SetViewportInfo(2, 0, 10, nullptr);
    const int32_t numbers[4] = {2, 0, 8, 9};
    for (int32_t i = 0; i < 4; ++i) Render().SetConfiguredNumber(i, numbers[i]);
    ASSERT_TRUE(cGFX::Init());
    for (const tCase& c : cases) {
        cDrawnSubject first, second;
        cTwoSubjectView view;
        view.SetSubjects(&first, c.mSecondSubject ? &second : nullptr);
        gDebugTextureHandle = c.mTexture ? texture : -1;
        const int32_t before = Render().GetDrawNodeCount();
        view.Render();
        gDebugTextureHandle = -1;
        EXPECT_EQ(Render().GetDrawNodeCount() - before, c.mOverlays) << c.mWhat;
        EXPECT_EQ(first.mSeen.size() + second.mSeen.size(), c.mSecondSubject ? 2u : 1u) << c.mWhat;
        EXPECT_EQ(Render().GetCurrentRenderTargetNumber(), 84) << c.mWhat;
    }
    cGFX::Shutdown();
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

namespace {

// A holder of many link slots, more than the 25 an object view reads.
class cLinkHolder : public cDynamicPropExtension {
public:
    static constexpr int32_t NUM_SLOTS = 30;
    explicit cLinkHolder(cDynamicProp* owner) : cDynamicPropExtension(owner, 0) {}
    void Reset() override {}
    void Update(float) override {}
    const char* GetTypeName() const override { return "LinkHolder"; }
    int32_t GetNumAttachSlots() const override { return NUM_SLOTS; }
    tParentLink* GetAttachSlots() override { return mHasList ? mSlots : nullptr; }
    tParentLink mSlots[NUM_SLOTS];
    bool mHasList = true;
};

// Game objects that count their draws with the passes and mask they were given.
struct tObjectDraw {
    void* mPasses;
    int32_t mMask;
};
class cCountedVehicle : public cVehicle {
public:
    using cVehicle::cVehicle;
    void Render(void* passes, int32_t mask, float) override { mDraws.push_back({passes, mask}); }
    std::vector<tObjectDraw> mDraws;
};
class cCountedPushable : public cPushable {
public:
    using cPushable::cPushable;
    void Render(void* passes, int32_t mask, float) override { mDraws.push_back({passes, mask}); }
    std::vector<tObjectDraw> mDraws;
};

// The quadratic form of (0, 1, 0, 1): the sum of the y and w rows' y and w entries.
float AtUp(const MATRIX44& m) { return m.At(1, 1) + m.At(1, 3) + m.At(3, 1) + m.At(3, 3); }

int32_t gVolumeQueries = 0;
int32_t gVolumeAnswer = -1;
int32_t CountingVolumeQuery(const float (&)[6]) {
    ++gVolumeQueries;
    return gVolumeAnswer;
}

}  // namespace

// The mirror draws each stored mirror with its camera into render target 20 + its id, sets that target's
// rendered flag and its bit of the mask, and hands the draw side the reflection under the mirror's
// identifier. Ids at or past the render object's mirror views (one) are not drawn. The storage empties
// whether or not anything drew; a suspended mirror leaves the last mask.
TEST_F(RenderViews, TheMirrorDrawsItsStoredMirrorIntoItsTargetAndPublishesTheMask) {
    InitMirrorViews(1);
    // The back end's record of mirror 0, identifier 7, seen from the origin.
    ASSERT_TRUE(Render().SetRenderPass(20, 0, 0, 0, 0, 0, nullptr, nullptr));
    Render().SetCameraProjectionMatrix(MATRIX44{});
    const tSceneMirror record{{0.0f, 0.0f, -4.0f}, {0.0f, 0.0f, 1.0f}, 2.0f, 3.0f, 7};
    const float identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    ASSERT_TRUE(Render().AddMirrorView(&record, identity));
    struct tCase {
        const char* mWhat;
        int32_t mStored, mId;
        bool mSuspended, mDrawn;
        uint32_t mMask;
    };
    const tCase cases[] = {
        {"one mirror", 1, 0, false, true, 1u},
        {"none stored", 0, 0, false, false, 0u},
        {"an id past the mirror views", 1, 1, false, false, 0u},
        {"a negative id", 1, -1, false, false, 0u},
        {"suspended", 1, 0, true, false, 0xABCDu},
    };
    for (const tCase& c : cases) {
        cDrawnSubject subject;
        cMirrorRenderView view(16, 20);
        view.SetSuspended(c.mSuspended);
        view.AttachSceneObject(&subject);
        view.mClocks[1] = 3;
        gMirrorsDrawnMask = 0xABCDu;
        Render().SetRenderTargetFlag(20, true);
        cMirrorRenderView::tStoredMirror mirror;
        mirror.mPosition = COORD3(1.0f, 2.0f, 3.0f);
        mirror.mLook = COORD3(0.0f, 0.0f, -1.0f);
        mirror.mMirrorId = c.mId;
        for (int32_t i = 0; i < c.mStored; ++i) EXPECT_TRUE(view.StoreMirror(mirror)) << c.mWhat;
        if (c.mStored == 1) {
            EXPECT_FALSE(view.StoreMirror(mirror)) << c.mWhat << ": one mirror a frame";
        }
        view.Render();

        ASSERT_EQ(subject.mSeen.size(), c.mDrawn ? 1u : 0u) << c.mWhat;
        if (c.mDrawn) {
            EXPECT_EQ(subject.mSeen[0].mTarget, 20) << c.mWhat;
            EXPECT_EQ(subject.mSeen[0].mEye, mirror.mPosition) << c.mWhat;
            EXPECT_EQ(subject.mSeen[0].mLook, mirror.mLook) << c.mWhat;
        }
        EXPECT_EQ(Render().IsRenderTargetActive(20), c.mDrawn) << c.mWhat;
        EXPECT_EQ(gMirrorsDrawnMask, c.mMask) << c.mWhat;
        EXPECT_EQ(view.GetStoredMirrorCount(), 0) << c.mWhat;
        EXPECT_EQ(view.mClocks[1], 0) << c.mWhat;
        EXPECT_EQ(Render().GetCurrentRenderTargetNumber(), 84) << c.mWhat;
    }
    // The first case's reflection is what the draw side finds for identifier 7 in the next frame.
    Render().BeginFrame(0.016f);
    cMirrorRenderView view(16, 20);
    view.SetSuspended(false);
    cMirrorRenderView::tStoredMirror mirror;
    ASSERT_TRUE(view.StoreMirror(mirror));
    view.Render();
    Render().EndFrame();
    EXPECT_EQ(Render().FindDrawFramePair(7), Render().GetRenderTargetValue(20, 0));
    gMirrorsDrawnMask = 0;
}

// The object view draws what its shown objects hold in their first 25 link slots: an actor by its own
// render, a vehicle or pushable game object by its render of the view with no pass mask; a prop, an
// empty slot and an object without a list draw nothing. With link drawing off it renders as a plain view.
TEST_F(RenderViews, AnObjectViewDrawsTheLinkedActorsAndGameObjectsOfItsShownObjects) {
    gametest::cGameWorld world;
    cAssertRecorder::Clear();
    cScene& scene = world.Scene();
    cEnvironmentManager* environment = scene.GetAIManager()->GetEnvironmentManager();
    ASSERT_NE(environment, nullptr);
    auto makeProp = [&](const char* name) {
        tDynamicPropParams params;
        params.mName = name;
        return environment->CreateDynamicProp(params);
    };
    cDynamicProp* holderProp = makeProp("Holder");
    cDynamicProp* vehicleProp = makeProp("Car");
    cDynamicProp* pushableProp = makeProp("Cart");
    cDynamicProp* plainProp = makeProp("Crate");
    ASSERT_TRUE(holderProp && vehicleProp && pushableProp && plainProp);
    cLinkHolder holder(holderProp);
    cCountedVehicle vehicle(vehicleProp);
    cCountedPushable pushable(pushableProp);
    vehicleProp->SetExtension(&vehicle);
    pushableProp->SetExtension(&pushable);
    cPlayerActor actor(&scene, 0, 0);

    struct tCase {
        const char* mWhat;
        int32_t mSlot, mKind;
        int32_t mActorDraws, mVehicleDraws, mPushableDraws;
    };
    const tCase cases[] = {
        {"an actor", 0, tObjectReference::KIND_ACTOR, 1, 0, 0},
        {"a prop", 3, tObjectReference::KIND_PROP, 0, 0, 0},
        {"a vehicle", 1, tObjectReference::KIND_VEHICLE, 0, 1, 0},
        {"a pushable in the last slot read", 24, tObjectReference::KIND_PUSHABLE, 0, 0, 1},
        {"an actor past the 25 slots", 25, tObjectReference::KIND_ACTOR, 0, 0, 0},
        {"an empty slot", 2, tObjectReference::KIND_NONE, 0, 0, 0},
    };
    for (const tCase& c : cases) {
        for (tParentLink& link : holder.mSlots) link.Clear();
        tObjectReference& linked = holder.mSlots[c.mSlot].mChild;
        if (c.mKind == tObjectReference::KIND_ACTOR) linked.SetActor(&actor);
        if (c.mKind == tObjectReference::KIND_PROP) linked.SetProp(plainProp);
        if (c.mKind == tObjectReference::KIND_VEHICLE) linked.SetGameObject(c.mKind, &vehicle);
        if (c.mKind == tObjectReference::KIND_PUSHABLE) linked.SetGameObject(c.mKind, &pushable);
        vehicle.mDraws.clear();
        pushable.mDraws.clear();
        const int32_t actorDraws = actor.mRenderCount;
        cObjectRenderView view(5, 57, 64);
        view.SetSuspended(false);
        view.mFirstObject = &holder;
        view.mClocks[1] = 4;
        view.Render();
        EXPECT_EQ(actor.mRenderCount - actorDraws, c.mActorDraws) << c.mWhat;
        ASSERT_EQ(static_cast<int32_t>(vehicle.mDraws.size()), c.mVehicleDraws) << c.mWhat;
        ASSERT_EQ(static_cast<int32_t>(pushable.mDraws.size()), c.mPushableDraws) << c.mWhat;
        for (const std::vector<tObjectDraw>* draws : {&vehicle.mDraws, &pushable.mDraws}) {
            for (const tObjectDraw& draw : *draws) {
                EXPECT_EQ(draw.mPasses, &view) << c.mWhat;
                EXPECT_EQ(draw.mMask, 0) << c.mWhat;
            }
        }
        EXPECT_EQ(view.mClocks[1], 0) << c.mWhat;
    }

    // Both shown objects draw; without a list, suspended or with link drawing off no link draws, and off
    // the view's subject draws instead.
    for (tParentLink& link : holder.mSlots) link.Clear();
    holder.mSlots[0].mChild.SetActor(&actor);
    cDrawnSubject subject;
    cObjectRenderView view(5, 57, 64);
    view.SetSuspended(false);
    view.AttachSceneObject(&subject);
    view.mFirstObject = &holder;
    view.mSecondObject = &holder;
    int32_t draws = actor.mRenderCount;
    view.Render();
    EXPECT_EQ(actor.mRenderCount - draws, 2);
    EXPECT_TRUE(subject.mSeen.empty());
    gObjectLinkDrawing = 0;
    draws = actor.mRenderCount;
    view.Render();
    gObjectLinkDrawing = 1;
    EXPECT_EQ(actor.mRenderCount, draws);
    EXPECT_EQ(subject.mSeen.size(), 1u) << "a plain view's render";
    holder.mHasList = false;
    view.Render();
    EXPECT_EQ(actor.mRenderCount, draws);
    holder.mHasList = true;
    view.SetSuspended(true);
    view.mClocks[1] = 4;
    view.Render();
    EXPECT_EQ(actor.mRenderCount, draws);
    EXPECT_EQ(view.mClocks[1], 0);

    vehicleProp->SetExtension(nullptr);
    pushableProp->SetExtension(nullptr);
    for (cDynamicProp* prop : {holderProp, vehicleProp, pushableProp, plainProp})
        environment->DestroyPropByPointer(prop);
}

// A face draws from the capture point along its look into its own target with the matrices and frustum
// stored for its queue position, the faces along y taking z as their up axis; the reflection the
// subjects see is the neutral white texture.
TEST_F(RenderViews, AFaceRendersFromTheCapturePointWithItsUpAxisAndTheNeutralReflection) {
    for (int32_t target = 8; target < 20; ++target) {
        Render().InitRenderTarget(target, 1, "face");
        Render().SetViewportInfo(target, 0, 3, nullptr);
        Render().SetRenderTargetInfo(target, 0, 1);  // a colour surface, as the view's render binds one
    }
    const COORD3 ups[cEnvMapRenderView::NUM_FACES] = {{0, 1, 0}, {0, 1, 0}, {0, 0, -1},
                                                      {0, 0, 1}, {0, 1, 0}, {0, 1, 0}};
    cEnvMapRenderView view(4);
    view.SetSuspended(false);
    cDrawnSubject subject;
    view.AttachSceneObject(&subject);
    view.SetCameraIndex(2);
    view.SetCapturePoint(COORD3(1.0f, 2.0f, 3.0f));
    cEnvMapRenderView::tQueuedFace queued;
    queued.mProjection.m[0] = 3.0f;
    queued.mView.m[3] = 5.0f;
    queued.mFrustum.mNear = 0.25f;
    view.SetQueuedFace(1, queued);
    const int32_t neutral = Render().GetSystemTexture(cSubmitRender::WHITE_SYSTEM_TEXTURE);
    for (int32_t face = 0; face < cEnvMapRenderView::NUM_FACES; ++face) {
        const cEnvMapRenderView::tFace& record = view.GetFace(face);
        Render().SetRenderTargetFlag(record.mRenderTarget, false);
        view.RenderFace(record, 1);
        ASSERT_EQ(subject.mSeen.size(), static_cast<size_t>(face + 1));
        const tDrawSeen& seen = subject.mSeen.back();
        EXPECT_EQ(seen.mTarget, record.mRenderTarget) << face;
        EXPECT_EQ(seen.mCamera, 2) << face;
        EXPECT_EQ(seen.mEye, COORD3(1.0f, 2.0f, 3.0f)) << face;
        EXPECT_EQ(seen.mLook, record.mLook) << face;
        EXPECT_EQ(seen.mUp, ups[face]) << face;
        EXPECT_EQ(seen.mReflection, neutral != -1 ? neutral : Render().GetMissingTexture()) << face;
        EXPECT_TRUE(Render().IsRenderTargetActive(record.mRenderTarget)) << face;
        EXPECT_EQ(view.GetRenderTarget(), record.mRenderTarget) << face;
        EXPECT_EQ(view.GetViewportIndex(), 0) << face;
        EXPECT_EQ(Render().GetCurrentRenderTargetNumber(), 84) << face;
    }
    EXPECT_TRUE(SameMatrix(view.BuildProjection(), queued.mProjection));
    EXPECT_FLOAT_EQ(view.GetFrustum().mNear, 0.25f);
    EXPECT_NE(view.GetCullingVolume(-1), nullptr) << "the view keeps the face's culling volume";
}

// The particles' ambient is the lighting matrices seen from above; the key light is its colour by how
// much the light shines down, never below the minimum, the minimum kept within 0 to 1.
TEST_F(RenderViews, ParticleLightingTakesTheAmbientFromAboveAndTheKeyLightByItsHeight) {
    const cLightingSettings saved = gCurrentLightingSettings;
    cLightingSettings& settings = gCurrentLightingSettings;
    settings.mSHRenderMatrixRed = MATRIX44{};
    settings.mSHRenderMatrixRed.At(1, 3) = 0.25f;
    MATRIX44 zero;
    for (float& element : zero.m) element = 0.0f;
    settings.mSHRenderMatrixGreen = zero;
    settings.mSHRenderMatrixBlue = zero;
    settings.mSHRenderMatrixBlue.At(3, 3) = 0.5f;
    settings.mKeyLightColour = COORD4(2.0f, 4.0f, 6.0f, 1.0f);
    struct tCase {
        const char* mWhat;
        COORD3 mDirection;
        float mMinimum, mK;
    };
    const tCase cases[] = {
        {"straight down", {0.0f, -3.0f, 0.0f}, 0.0f, 1.0f},      {"slanted", {0.0f, -1.0f, -1.0f}, 0.0f, 0.70710677f},
        {"horizontal", {1.0f, 0.0f, 0.0f}, 0.25f, 0.25f},        {"from below", {0.0f, 1.0f, 0.0f}, 0.0f, 0.0f},
        {"no direction", {0.0f, 0.0f, 0.0f}, 0.5f, 0.5f},        {"a minimum above 1", {1.0f, 0.0f, 0.0f}, 3.0f, 1.0f},
        {"a negative minimum", {0.0f, 1.0f, 0.0f}, -1.0f, 0.0f},
    };
    for (const tCase& c : cases) {
        settings.mKeyLightDirection = c.mDirection;
        gMinimumParticleKeyLight = c.mMinimum;
        tParticleEffectInstance effect;
        COORD3 ambient, key;
        cParticleLighting::LightingCallback(effect, 0.0f, ambient, key);
        EXPECT_FLOAT_EQ(ambient.x, AtUp(settings.mSHRenderMatrixRed)) << c.mWhat;
        EXPECT_FLOAT_EQ(ambient.x, 2.25f) << c.mWhat;
        EXPECT_FLOAT_EQ(ambient.y, 0.0f) << c.mWhat;
        EXPECT_FLOAT_EQ(ambient.z, 0.5f) << c.mWhat;
        EXPECT_NEAR(key.x, 2.0f * c.mK, 1e-5f) << c.mWhat;
        EXPECT_NEAR(key.y, 4.0f * c.mK, 1e-5f) << c.mWhat;
        EXPECT_NEAR(key.z, 6.0f * c.mK, 1e-5f) << c.mWhat;
    }
    gMinimumParticleKeyLight = 0.0f;
    gCurrentLightingSettings = saved;
}

// An effect keeps the light volume it found while it stays within 5 units of where it started; beyond,
// or without a volume found, every call asks again.
TEST_F(RenderViews, ParticleLightingAsksForTheLightVolumeOnceWhileTheEffectStaysNearItsStart) {
    cParticleLighting::SetVolumeQuery(CountingVolumeQuery);
    struct tCase {
        const char* mWhat;
        COORD3 mPosition;
        int32_t mAnswer, mQueries;
    };
    const tCase cases[] = {
        {"at its start", {1.0f, 1.0f, 1.0f}, 4, 1},
        {"5 units away", {4.0f, 1.0f, 5.0f}, 4, 1},
        {"just beyond 5 units", {4.0f, 1.0f, 5.01f}, 4, 3},
        {"no volume there", {1.0f, 1.0f, 1.0f}, -1, 3},
    };
    for (const tCase& c : cases) {
        tParticleEffectInstance effect;
        effect.mStartPosition = COORD3(1.0f, 1.0f, 1.0f);
        effect.mPosition = c.mPosition;
        gVolumeQueries = 0;
        gVolumeAnswer = c.mAnswer;
        COORD3 ambient, key;
        for (int32_t call = 0; call < 3; ++call) cParticleLighting::LightingCallback(effect, 0.0f, ambient, key);
        EXPECT_EQ(gVolumeQueries, c.mQueries) << c.mWhat;
        EXPECT_EQ(effect.mLightVolume, c.mAnswer) << c.mWhat;
    }
    cParticleLighting::SetVolumeQuery(nullptr);
}

// Made, the lighting installs its callback, two 1 x 1 textures and target 56's full viewport. Only the
// main view's pass writes: each frame the other texture, which becomes the current particle shadow
// texture and target 56's. Released, nothing of it stays.
TEST_F(RenderViews, TheParticleShadowPassWritesItsTwoTexturesInTurnForTheMainViewOnly) {
    gametest::cGameWorld world;
    cAssertRecorder::Clear();
    Render().InitRenderTarget(56, 1, "particle shadow scale");
    Render().SetViewportInfo(56, 0, 1, nullptr);
    const float part[4] = {0.25f, 0.25f, 0.5f, 0.5f};
    Render().SetViewportRect(56, 0, part);
    const tParticleLightingHook savedHook = ParticleLightingHook;
    {
        cParticleLighting lighting;
        lighting.Create();
        EXPECT_EQ(ParticleLightingHook, &cParticleLighting::LightingCallback);
        const int32_t t0 = lighting.GetShadowTexture(0);
        const int32_t t1 = lighting.GetShadowTexture(1);
        ASSERT_NE(t0, -1);
        ASSERT_NE(t1, -1);
        EXPECT_NE(t0, t1);
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(Render().GetViewportInfo(56, 0)->mRect[i], i < 2 ? 0.0f : 1.0f) << i;

        cRenderView other(17, false);
        lighting.RenderParticleShadow(world.Scene(), other);
        EXPECT_EQ(gCurrentParticleShadowTexture, -1) << "not the main view";
        EXPECT_EQ(lighting.GetWriteIndex(), 0);
        cRenderView main(cRenderView::MAIN_VIEW, false);
        const int32_t written[] = {t0, t1, t0};
        for (int32_t frame = 0; frame < 3; ++frame) {
            lighting.RenderParticleShadow(world.Scene(), main);
            EXPECT_EQ(gCurrentParticleShadowTexture, written[frame]) << frame;
            EXPECT_EQ(Render().GetRenderTargetValue(56, 0), written[frame]) << frame;
        }
        lighting.Release();
        EXPECT_EQ(ParticleLightingHook, nullptr);
        EXPECT_EQ(gCurrentParticleShadowTexture, -1);
        EXPECT_EQ(lighting.GetShadowTexture(0), -1);
        EXPECT_EQ(lighting.GetShadowTexture(1), -1);
        EXPECT_EQ(Render().GetRenderTargetValue(56, 0), NO_RENDER_TARGET);
    }
    ParticleLightingHook = savedHook;
}
