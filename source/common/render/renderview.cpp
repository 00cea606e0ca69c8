// Render views: construction, the per-subject camera update that writes the back end's viewport and
// camera records, the clocks and the layouts.
#include "source/common/render/renderview.h"

#include <algorithm>

#include "library/renderlib/common/animationposebuffer.h"
#include "library/renderlib/common/drawstate.h"
#include "library/renderlib/common/gfx.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "source/common/animation/animationmanager.h"
#include "source/common/animation/viewportshape.h"
#include "source/common/camera/cameralogicevaluator.h"
#include "source/common/camera/cameramanager.h"
#include "source/common/debugmenu/debugmenu.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/render/animatedpostfxmanager.h"
#include "source/common/render/postprocess.h"
#include "source/common/render/protoshaderconstantmanager.h"

float gTimeScale = 1.0f;
int32_t gMainViewPassIdentifier = -1;
int32_t gMainTargetHandle = -1;
uint8_t gMotionHistoryReset = 1;
int32_t gDebugTextureHandle = -1;
uint8_t gOrthographicDebugCamera = 0;
uint8_t gSkipShadowsUnderBlackKeyLight = 1;
uint8_t gShadowMapDebugDisplay = 0;

namespace {
// The culling volume's last two values: the size below which a box is culled and the radius inside
// which nothing is.
constexpr float CULLING_MINIMUM_SIZE = 0.1f;
constexpr float CULLING_NEAR_RADIUS = 13.0f;
// The orthographic debug camera's box at an angle of 100 degrees, and its depth range.
constexpr float ORTHOGRAPHIC_WIDTH = 640.0f;
constexpr float ORTHOGRAPHIC_HEIGHT = 360.0f;
constexpr float ORTHOGRAPHIC_NEAR = 10.0f;
constexpr float ORTHOGRAPHIC_FAR = 5000.0f;
// The least depth range a projection is built with.
constexpr float MIN_DEPTH_RANGE = 0.01f;
}  // namespace

cRenderView::cRenderView(int32_t viewNumber, bool hasPoseBuffers)
    : mViewNumber(viewNumber), mHasPoseBuffers(hasPoseBuffers ? 1 : 0) {
    mCameraManager = new (MAP_RENDER, 0, MEM_PERM) cCameraManager(this);
    mCameraLogicEvaluator = new (MAP_RENDER, 0, MEM_PERM) cCameraLogicEvaluator;
    mPostProcess = new (MAP_RENDER, 0, MEM_PERM) cPostProcess;
    mFrustum.Reset();
    if (RenderObjectExists())
        mViewportAspect = cSubmitRender::Instance().GetViewportAspect(mRenderTarget, mViewportIndex);
    for (cAnimationPoseBuffer*& buffer : mPoseBuffers) {
        if (!hasPoseBuffers) break;
        buffer = new (MAP_RENDER, 0, MEM_PERM, 16) cAnimationPoseBuffer(nullptr);
        if (buffer == nullptr) continue;
        buffer->AllocateMatrices(1);
        buffer->ResetToIdentity();
    }
}

cRenderView::~cRenderView() {
    for (cAnimationPoseBuffer*& buffer : mPoseBuffers) {
        delete buffer;
        buffer = nullptr;
    }
    delete mPostProcess;
    mPostProcess = nullptr;
    delete mCameraManager;
    mCameraManager = nullptr;
    mLayout = tViewportLayout{};
    delete mCameraLogicEvaluator;
    mCameraLogicEvaluator = nullptr;
}

// ---- Place in the back end ----

void cRenderView::SetRenderTarget(int32_t renderTarget, int32_t viewport) {
    mRenderTarget = renderTarget;
    if (RenderObjectExists()) mViewportAspect = cSubmitRender::Instance().GetViewportAspect(renderTarget, viewport);
}

void cRenderView::SetViewport(int32_t viewport) {
    mViewportIndex = viewport;
    if (RenderObjectExists()) mViewportAspect = cSubmitRender::Instance().GetViewportAspect(mRenderTarget, viewport);
}

// ---- The update ----

void cRenderView::AttachSceneObject(cSceneBase* subject) {
    mSubjects[0] = subject;
    mSubjectCount = subject != nullptr ? 1 : 0;
}

void cRenderView::Update() {
    for (int32_t slot = 0; slot < MAX_SUBJECTS; ++slot) {
        if (IsSuspended()) return;
        if (mSubjects[slot] != nullptr) UpdateForSubject(mSubjects[slot]);
    }
}

void cRenderView::UpdateForSubject(cSceneBase* subject) {
    mSubViewCount = 1;
    const float seconds = TicksToSeconds(mClocks[1]);
    cCameraManager& manager = *mCameraManager;
    cCameraLogicEvaluator& logic = *mCameraLogicEvaluator;
    // The manager evaluates a camera object unless the view's camera is a logic camera that the evaluator
    // runs; the free camera and a camera sequence always take the manager's path.
    if (!logic.HasLogicCamera() || gDebugFreeCamera || manager.HasCameraSequence()) {
        manager.Update(subject, seconds);
    } else {
        logic.Evaluate(subject, seconds);
        cBaseCam* kept = mCamera.mCamera;
        logic.CopyTo(mCamera);
        mCamera.mCamera = kept;
        if (kept != logic.GetCamera()) {
            mCamera.mCameraChanged = true;
            mCamera.mCameraChangedAgain = true;
        }
        mCamera.MarkMoved();
        manager.RecordLogicCamera(logic.GetCamera());
    }

    const float fieldOfView = GetClampedFieldOfView();
    mRect[0] = mLayout.mX;
    mRect[1] = mLayout.mY;
    mRect[2] = mLayout.mX + mLayout.mWidth;
    mRect[3] = mLayout.mY + mLayout.mHeight;
    const MATRIX44 projection = BuildProjection();
    const MATRIX44 view = mCamera.GetViewMatrix();
    MATRIX44 viewProjection;
    MATRIX44::Multiply(projection, view, viewProjection);
    mFrustum =
        cFrustum(mCamera.mPosition, mCamera.mLook, fieldOfView, mAspect, mCamera.mNear, mCamera.mFar, viewProjection);

    cSubmitRender& render = cSubmitRender::Instance();
    render.SetViewportRect(mRenderTarget, mViewportIndex, mRect);
    const cGame* game = cGame::Instance();
    if (game != nullptr && game->GetCurrentViewportIndex() == MAIN_VIEW) {
        render.SetCameraRecord(FINAL_RENDER_TARGET, 0, MAIN_CAMERA_BACK_BUFFER_RECORD, projection, view);
        render.SetViewportRect(DEPTH_PREPASS_RENDER_TARGET, 0, mRect);
        render.SetCameraRecord(DEPTH_PREPASS_RENDER_TARGET, 0, DEPTH_PREPASS_CAMERA_RECORD, projection, view);
    }
    render.SetCameraRecord(mRenderTarget, mViewportIndex, mCameraIndex, projection, view);
    render.SetViewportCamera(mRenderTarget, mViewportIndex, COORD4(mCamera.mPosition, 1.0f),
                             COORD4(mCamera.mLook, 1.0f), fieldOfView);

    if (mViewNumber == MAIN_VIEW) {
        mHasCullingVolume = 1;
        mCullingVolume = cRenderCamera(mCamera.mPosition, projection, mFrustum.mNear, mFrustum.mFar,
                                       CULLING_MINIMUM_SIZE, CULLING_NEAR_RADIUS);
        for (const COORD4& plane : mFrustum.mPlanes) mCullingVolume.AddPlane(plane);
    }
    subject->OnViewUpdated(this);
}

void cRenderView::Render() {
    RenderSubjects();
    mClocks[1] = 0;
}

void cRenderView::BindPass(const cFrustum* frustum) const {
    cSubmitRender& render = cSubmitRender::Instance();
    render.SetRenderPass(mRenderTarget, mViewportIndex, mCameraIndex, render.GetPassStateByte(0),
                         render.GetPassStateByte(1), render.GetPassStateByte(2), nullptr, frustum);
    render.GetLayerStackTop().mSortKey = 0;
}

bool cRenderView::BeginLateDraw() {
    if (!RenderObjectExists()) return false;
    cSubmitRender& render = cSubmitRender::Instance();
    BindPass(&mFrustum);
    render.SetPassParameters(mRenderSettings.mPairs);
    render.GetLayerStackTop().mLayer = mCameraIndex;
    cProtoShaderConstantManager* constants = cProtoShaderConstantManager::Instance();
    return constants != nullptr && constants->PushViewConstants(*this);
}

void cRenderView::EndLateDraw(bool pushed) {
    if (!RenderObjectExists()) return;
    cProtoShaderConstantManager* constants = cProtoShaderConstantManager::Instance();
    if (pushed && constants != nullptr) constants->PopViewConstants();
    cSubmitRender::Instance().ResetPassParameters();
}

void cRenderView::RestorePass() const {
    if (!RenderObjectExists()) return;
    cSubmitRender& render = cSubmitRender::Instance();
    BindPass(&mFrustum);
    render.SetPassParameters(mRenderSettings.mPairs);
    render.GetLayerStackTop().mLayer = mCameraIndex;
}

void cRenderView::RenderSubjects() {
    cSubmitRender& render = cSubmitRender::Instance();
    cProtoShaderConstantManager* constants = cProtoShaderConstantManager::Instance();
    for (int32_t slot = 0; slot < mSubjectCount && slot < MAX_SUBJECTS; ++slot) {
        if (IsSuspended()) break;
        cSceneBase* subject = mSubjects[slot];
        if (subject == nullptr) continue;
        const MATRIX44 projection = BuildProjection();
        const MATRIX44 view = mCamera.GetViewMatrix();
        BindPass(&mFrustum);
        OnBeginPass(mRenderTarget, mViewportIndex, mCameraIndex);
        mViewProjection[1] = mViewProjection[0];
        MATRIX44::Multiply(projection, view, mViewProjection[0]);
        if (gMotionHistoryReset) {
            mViewProjection[1] = mViewProjection[0];
            gMotionHistoryReset = 0;
        }
        render.SetPassParameters(mRenderSettings.mPairs);
        render.GetLayerStackTop().mLayer = mCameraIndex;
        const bool pushed = constants != nullptr && constants->PushViewConstants(*this);
        {
            const tDrawingScope drawing(*this);
            subject->DrawView(*this);
        }
        if (pushed) constants->PopViewConstants();
        render.ResetPassParameters();
        if (gDebugTextureHandle != -1) {
            static constexpr float POSITION[2] = {0.5f, 0.5f};
            static constexpr float SIZE[2] = {0.5f, 0.5f};
            static constexpr float WHITE[4] = {1.0f, 1.0f, 1.0f, 1.0f};
            cGFX::DrawTexture2D(gDebugTextureHandle, POSITION, SIZE, true, WHITE, OVERLAY_DRAW_STATE_A,
                                OVERLAY_DRAW_STATE_B);
            render.SetCurrentRenderTarget(FINAL_RENDER_TARGET, 0);
        }
    }
    render.SetCurrentRenderTarget(FINAL_RENDER_TARGET, 0);
    if (!mPostProcessFlag) return;
    if (cAnimatedPostFXManager* effects = cAnimatedPostFXManager::Instance())
        effects->Evaluate(TicksToSeconds(mClocks[0]));
    if (mPostProcess != nullptr) mPostProcess->RunViewPostStep(*this);
}

MATRIX44 cRenderView::BuildProjection() {
    const float fieldOfView = GetClampedFieldOfView();
    MATRIX44 out;
    for (float& element : out.m) element = 0.0f;
    if (gOrthographicDebugCamera) {
        const float scale = fieldOfView * 0.01f;
        out.m[0] = 2.0f / (ORTHOGRAPHIC_WIDTH * scale);
        out.m[5] = 2.0f / (ORTHOGRAPHIC_HEIGHT * scale);
        out.m[10] = 1.0f / (ORTHOGRAPHIC_FAR - ORTHOGRAPHIC_NEAR);
        out.m[11] = ORTHOGRAPHIC_NEAR / (ORTHOGRAPHIC_NEAR - ORTHOGRAPHIC_FAR);
        out.m[15] = 1.0f;
        return out;
    }
    // An aspect of 0 or less and a far plane not beyond the near one would divide by nothing.
    const float aspect = mAspect > 0.0f ? mAspect : 1.0f;
    const float nearDistance = mCamera.mNear;
    const float farDistance = mCamera.mFar > nearDistance ? mCamera.mFar : nearDistance + MIN_DEPTH_RANGE;
    return MATRIX44::MakePerspective(fieldOfView, aspect, nearDistance, farDistance);
}

MATRIX44 cRenderView::GetViewProjection() {
    MATRIX44 out;
    MATRIX44::Multiply(BuildProjection(), mCamera.GetViewMatrix(), out);
    return out;
}

int32_t cRenderView::GetPassParameter() const { return mViewNumber == MAIN_VIEW ? gMainViewPassIdentifier : -1; }

MATRIX44 cRenderView::GetCameraTransform() const {
    const COORD3 side = Cross(mCamera.mLook, mCamera.mUp);
    return MATRIX44::FromAxes(side, mCamera.mUp, mCamera.mLook, mCamera.mPosition);
}

int32_t cRenderView::GetExposureTexture() const {
    return mPostProcess != nullptr ? mPostProcess->GetExposureTexture() : -1;
}

// ---- Clocks ----

void cRenderView::UpdateClock(tTicks elapsed) {
    if (mFrozen) return;
    const tTicks scaled = ScaleTicks(elapsed, gTimeScale);
    mClocks[0] += scaled;
    mClocks[1] += scaled;
}

float cRenderView::GetClampedFieldOfView() const {
    return mCamera.GetEffectiveFieldOfView();
}

// ---- Layouts ----

bool cRenderView::SetViewportLayout(const char* name) {
    const cAnimationManager* animation = cAnimationManager::Instance();
    const cStateGraphObject* found =
        animation != nullptr ? animation->FindObjectByNameText(CATEGORY_VIEWPORT, name) : nullptr;
    // Only viewport shapes report the viewport category.
    if (found == nullptr || found->mClassIndex != CLASS_cViewportShape) {
        static bool logged = false;
        if (!logged) {
            logged = true;
            dbLog("Viewport layout \"%s\" is not found: the view keeps its layout\n", name != nullptr ? name : "");
        }
        return false;
    }
    const cViewportShape& shape = *static_cast<const cViewportShape*>(found);
    mLayout.mNameOrNumber = shape.mNameOrNumber;
    mLayout.mClassIndex = shape.mClassIndex;
    mLayout.mX = shape.mX;
    mLayout.mY = shape.mY;
    mLayout.mWidth = shape.mWidth;
    mLayout.mHeight = shape.mHeight;
    mLayout.mAspect = shape.mAspect;
    mLayout.mName = shape.mName;
    return true;
}

const char* GetMainViewLayoutName(float aspect, bool force16x9, bool letterbox) {
    if (aspect > 1.7f || force16x9) return "MainView_16x9";
    if (aspect < 1.3f) return letterbox ? "MainView_5x4_16x9_Letterbox" : "MainView_5x4";
    if (aspect < 1.5f) return letterbox ? "MainView_4x3_16x9_Letterbox" : "MainView_4x3";
    return letterbox ? "MainView_16x10_16x9_Letterbox" : "MainView_16x10";
}

// The renderer's switch that forces 16:9 comes with its display settings, which are not built yet.
const char* GetMainViewLayoutName(bool letterbox) {
    return GetMainViewLayoutName(cSubmitRender::Instance().GetAspectRatio(), false, letterbox);
}
