// The kinds of render view: their construction and the operations in which they differ from the plain
// view.
#include "source/common/render/renderviewkinds.h"

#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/scalabilityprofile.h"
#include "source/common/assets/level.h"
#include "source/common/core/scene.h"
#include "source/common/render/lightingsettings.h"
#include "source/common/render/protoshaderconstantmanager.h"

namespace {
constexpr int32_t DEFAULT_TEXTURE_FORMAT = 0;
constexpr COORD3 FACE_LOOKS[cEnvMapRenderView::NUM_FACES] = {{1.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f},
                                                             {0.0f, 1.0f, 0.0f}, {0.0f, -1.0f, 0.0f},
                                                             {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, -1.0f}};
}  // namespace

cCSMRenderView::cCSMRenderView(int32_t cascade, cRenderView* mainView, float nearDistance, float farDistance,
                               int32_t renderTarget)
    : cRenderView(cascade, false), mCascade(cascade), mMainView(mainView) {
    mCamera.mNear = nearDistance;
    mCamera.mFar = farDistance;
    SetRenderTarget(renderTarget, 0);
}

void cCSMRenderView::Render() {
    cSubmitRender& render = cSubmitRender::Instance();
    const bool firstCascade = mViewNumber == 0;
    if (!IsSuspended()) {
        bool draw = true;
        if (gSkipShadowsUnderBlackKeyLight && !IsLastCascade()) {
            const COORD4& key = gCurrentLightingSettings.mKeyLightColour;
            if (cLevel::Instance() != nullptr && key.x == 0.0f && key.y == 0.0f && key.z == 0.0f && key.w == 0.0f)
                draw = false;
            if (firstCascade) render.SetRenderTargetDepthClear(mRenderTarget, true, draw ? 1.0f : 0.0f);
        }
        if (draw) {
            render.SetPassStateByte(2, 1);
            BindPass(&mFrustum);
            render.SetViewportRect(mRenderTarget, mViewportIndex, mRect);
            cProtoShaderConstantManager* constants = cProtoShaderConstantManager::Instance();
            const bool pushed = constants != nullptr && constants->PushViewConstants(*this);
            render.SetPassStateByte(0, 1);
            render.SetPassStateByte(1, 1);
            for (cSceneBase* subject : mSubjects)
                if (subject != nullptr) subject->DrawView(*this);
            render.SetPassStateByte(0, 0);
            render.SetPassStateByte(1, 0);
            if (pushed) constants->PopViewConstants();
            render.SetCurrentRenderTarget(FINAL_RENDER_TARGET, 0);
            render.SetPassStateByte(2, 0);
        }
    } else if (!IsLastCascade() && firstCascade) {
        render.SetRenderTargetDepthClear(mRenderTarget, true, 0.0f);
    }
    // The shadow map's debug display comes with the dynamic renderer's debug models.
    mClocks[1] = 0;
}

// ---- The environment map ----

cEnvMapRenderView::cEnvMapRenderView(int32_t viewNumber) : cRenderView(viewNumber, true) {
    const bool render = RenderObjectExists();
    for (int32_t i = 0; i < NUM_FACES; ++i) {
        mFaces[i].mFace = i;
        mFaces[i].mRenderTarget = FIRST_CAPTURE_TARGET + 2 * i;
        mFaces[i].mLook = FACE_LOOKS[i];
        mFaceFrustums[i].Reset();
        // The face's viewport covers its whole 128 x 128 texture.
        if (render) cSubmitRender::Instance().SetViewportRect(mFaces[i].mRenderTarget, 0, {0.0f, 0.0f, 1.0f, 1.0f});
    }
    if (!render) return;
    cSubmitRender& submit = cSubmitRender::Instance();
    for (auto& set : mFaceTextures)
        for (int32_t& texture : set)
            texture = submit.CreateRenderTarget(FACE_SIZE, FACE_SIZE, DEFAULT_TEXTURE_FORMAT, 0, 0, 0);
    mCubeTexture =
        submit.CreateRenderTarget(FACE_SIZE, FACE_SIZE, DEFAULT_TEXTURE_FORMAT, 0, cSubmitRender::CATEGORY_CUBE, 0);
}

cEnvMapRenderView::~cEnvMapRenderView() {
    if (!RenderObjectExists()) return;
    cSubmitRender& submit = cSubmitRender::Instance();
    for (auto& set : mFaceTextures)
        for (int32_t& texture : set) submit.ReleaseRenderTargetTexture(&texture);
    submit.ReleaseRenderTargetTexture(&mCubeTexture);
}

void cEnvMapRenderView::GetProjection(MATRIX44& out) { out = mProjection; }

MATRIX44 cEnvMapRenderView::GetViewProjection() {
    MATRIX44 out;
    MATRIX44::Multiply(mProjection, mView, out);
    return out;
}

// A face beyond the six answers the view's own values.
const cFrustum& cEnvMapRenderView::GetSubViewFrustum(int32_t face) const {
    return IsFace(face) ? mFaceFrustums[face] : cRenderView::GetSubViewFrustum(face);
}
int32_t cEnvMapRenderView::GetSubViewRenderTarget(int32_t face) const {
    return IsFace(face) ? mFaces[face].mRenderTarget : cRenderView::GetSubViewRenderTarget(face);
}
int32_t cEnvMapRenderView::GetSubViewViewport(int32_t face) const {
    return IsFace(face) ? 0 : cRenderView::GetSubViewViewport(face);
}
const cRenderCamera* cEnvMapRenderView::GetCullingVolume(int32_t face) const {
    return IsFace(face) ? &mFaceCullingVolumes[face] : cRenderView::GetCullingVolume(face);
}

void cEnvMapRenderView::Resume() {
    mSuspended = 0;
    mCaptureState = 0;
}

void cEnvMapRenderView::Release() {
    if (RenderObjectExists()) {
        cSubmitRender& submit = cSubmitRender::Instance();
        for (int32_t i = 0; i < NUM_FACES; ++i) {
            submit.SetRenderTargetInfo(FIRST_CAPTURE_TARGET + 2 * i, 0, NO_RENDER_TARGET);
            submit.SetRenderTargetInfo(FIRST_FILTER_TARGET + 2 * i, 0, NO_RENDER_TARGET);
        }
    }
    mSuspended = 1;
}

int32_t cEnvMapRenderView::GetFaceTexture(int32_t set, int32_t face) const {
    if (set < 0 || set > 1) return -1;
    return mFaceTextures[set][ValidFace(face)];
}

// ---- The object views ----

cObjectRenderView::cObjectRenderView(int32_t viewNumber, int32_t renderTarget, int32_t size)
    : cRenderView(viewNumber, false) {
    SetRenderTarget(renderTarget, 0);
    if (!RenderObjectExists()) return;
    cSubmitRender& submit = cSubmitRender::Instance();
    mTexture = submit.CreateRenderTarget(size, size, DEFAULT_TEXTURE_FORMAT, 0, 0, 0);
    submit.SetRenderTargetInfo(renderTarget, 0, mTexture);
    submit.SetRenderTargetDepthClear(renderTarget, true, 1.0f);
    // The aspect of the target now that it has its texture.
    SetRenderTarget(renderTarget, 0);
}

cObjectRenderView::~cObjectRenderView() {
    if (!RenderObjectExists()) return;
    cSubmitRender& submit = cSubmitRender::Instance();
    submit.SetRenderTargetInfo(mRenderTarget, 0, NO_RENDER_TARGET);
    submit.ReleaseRenderTargetTexture(&mTexture);
}

// ---- The follower and the mirror ----

cFollowerRenderView::cFollowerRenderView(int32_t viewNumber, cRenderView* followed, int32_t renderTarget)
    : cRenderView(viewNumber, false), mFollowed(followed) {
    SetRenderTarget(renderTarget, 0);
}

cMirrorRenderView::cMirrorRenderView(int32_t viewNumber, int32_t renderTarget) : cRenderView(viewNumber, false) {
    SetRenderTarget(renderTarget, 0);
}

void cFollowerRenderView::Render() {
    const tScalabilityValue* combined = cScalabilityProfile::Instance().GetSelectedOption(COMBINED_BLUR);
    cProtoShaderConstantManager* constants = cProtoShaderConstantManager::Instance();
    if (!IsSuspended() && combined != nullptr && combined->mInt != 0 && constants != nullptr &&
        constants->PushViewConstants(*this))
        constants->PopViewConstants();
    mClocks[1] = 0;
}
