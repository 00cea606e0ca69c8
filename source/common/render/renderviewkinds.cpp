// The kinds of render view: their construction and the operations in which they differ from the plain
// view.
#include "source/common/render/renderviewkinds.h"

#include <algorithm>

#include "library/renderlib/common/dynamictextureset.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/scalabilityprofile.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/environmentmanager/pushable.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/level.h"
#include "source/common/core/scene.h"
#include "source/common/render/lightingsettings.h"
#include "source/common/render/protoshaderconstantmanager.h"

uint32_t gMirrorsDrawnMask = 0;
uint8_t gObjectLinkDrawing = 1;

namespace {
constexpr int32_t DEFAULT_TEXTURE_FORMAT = 0;
// The most link slots an object's list is read for.
constexpr int32_t MAX_OBJECT_LINKS = 25;

// Every present subject draws the view, in slot order.
void DrawSubjects(cSceneBase* const (&subjects)[cRenderView::MAX_SUBJECTS], cRenderView& view) {
    for (cSceneBase* subject : subjects)
        if (subject != nullptr) subject->DrawView(view);
}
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
            DrawSubjects(mSubjects, *this);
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
        mQueued[i].mFrustum.Reset();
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
    return IsFace(face) ? mQueued[face].mFrustum : cRenderView::GetSubViewFrustum(face);
}
int32_t cEnvMapRenderView::GetSubViewRenderTarget(int32_t face) const {
    return IsFace(face) ? mFaces[face].mRenderTarget : cRenderView::GetSubViewRenderTarget(face);
}
int32_t cEnvMapRenderView::GetSubViewViewport(int32_t face) const {
    return IsFace(face) ? 0 : cRenderView::GetSubViewViewport(face);
}
const cRenderCamera* cEnvMapRenderView::GetCullingVolume(int32_t face) const {
    return IsFace(face) ? &mQueued[face].mCullingVolume : cRenderView::GetCullingVolume(face);
}

void cEnvMapRenderView::SetQueuedFace(int32_t k, const tQueuedFace& queued) {
    if (IsFace(k)) mQueued[k] = queued;
}

COORD3 cEnvMapRenderView::GetFaceUp(int32_t face) {
    if (face == 2) return COORD3(0.0f, 0.0f, -1.0f);
    if (face == 3) return COORD3(0.0f, 0.0f, 1.0f);
    return COORD3(0.0f, 1.0f, 0.0f);
}

void cEnvMapRenderView::RenderFace(const tFace& face, int32_t k) {
    if (!IsFace(k)) return;
    const tQueuedFace& queued = mQueued[k];
    cSubmitRender& render = cSubmitRender::Instance();
    render.SetRenderTargetFlag(face.mRenderTarget, true);
    render.SetRenderPass(face.mRenderTarget, mViewportIndex, mCameraIndex, render.GetPassStateByte(0),
                         render.GetPassStateByte(1), render.GetPassStateByte(2), nullptr, &queued.mFrustum);
    SetRenderTarget(face.mRenderTarget, 0);
    SetViewport(0);
    mProjection = queued.mProjection;
    mView = queued.mView;
    render.GetLayerStackTop().mSortKey = 0;
    mCamera.mPosition = mCapturePoint;
    mCamera.mLook = face.mLook;
    mCamera.mUp = GetFaceUp(face.mFace);
    mCamera.mMatrixValid = 0;
    mFrustum = queued.mFrustum;
    mCullingVolume = queued.mCullingVolume;
    mHasCullingVolume = 1;

    // What the scene reflects is not drawn yet while its faces are: the reflection samples a neutral white.
    cDynamicTextureSetBuilder* builder = render.GetDynamicTextureSetBuilder();
    if (builder != nullptr) {
        static const uint32_t REFLECTION_TEXTURE_HASH = HashTextCrc("gReflectionTexture");
        builder->Begin();
        builder->Add(REFLECTION_TEXTURE_HASH, render.GetSystemTexture(cSubmitRender::WHITE_SYSTEM_TEXTURE));
        builder->PushHandle(builder->Build());
    }
    cProtoShaderConstantManager* constants = cProtoShaderConstantManager::Instance();
    const bool pushed = constants != nullptr && constants->PushViewConstants(*this);
    DrawSubjects(mSubjects, *this);
    render.SetCurrentRenderTarget(FINAL_RENDER_TARGET, 0);
    if (pushed) constants->PopViewConstants();
    if (builder != nullptr) builder->AddRelease(builder->PopHandle());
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

void cObjectRenderView::Render() {
    if (IsSuspended()) {
        mClocks[1] = 0;
        return;
    }
    if (!gObjectLinkDrawing) {
        cRenderView::Render();
        return;
    }
    cSubmitRender& render = cSubmitRender::Instance();
    const bool state = render.PushRenderState();
    BindPass(nullptr);
    cProtoShaderConstantManager* constants = cProtoShaderConstantManager::Instance();
    const bool pushed = constants != nullptr && constants->PushViewConstants(*this);
    if (mFirstObject != nullptr) DrawObjectLinks(*this, mFirstObject);
    if (mSecondObject != nullptr) DrawObjectLinks(*this, mSecondObject);
    if (pushed) constants->PopViewConstants();
    if (state) render.PopRenderState();
    mClocks[1] = 0;
}

// The attached object of each slot: actors (kind 1) draw through their render of the view; vehicle and
// pushable game objects (kinds 3 and 4, the other game objects a slot can hold) through their own render
// with no pass mask; props (kind 2) are drawn by their parents' own child drawing, not here.
void DrawObjectLinks(cRenderView& view, cDynamicPropExtension* object) {
    tParentLink* links = object != nullptr ? object->GetAttachSlots() : nullptr;
    if (links == nullptr) return;
    const int32_t count = std::min(object->GetNumAttachSlots(), MAX_OBJECT_LINKS);
    for (int32_t i = 0; i < count; ++i) {
        const tObjectReference& linked = links[i].mChild;
        if (cGameActor* actor = linked.GetActor()) {
            actor->Render(&view);
            continue;
        }
        cDynamicPropExtension* other = nullptr;
        if (cVehicle* vehicle = linked.GetVehicle()) other = vehicle;
        if (cPushable* pushable = linked.GetPushable()) other = pushable;
        if (other != nullptr) other->Render(&view, 0, 0.0f);
    }
}

// ---- The follower and the mirror ----

cFollowerRenderView::cFollowerRenderView(int32_t viewNumber, cRenderView* followed, int32_t renderTarget)
    : cRenderView(viewNumber, false), mFollowed(followed) {
    SetRenderTarget(renderTarget, 0);
}

cMirrorRenderView::cMirrorRenderView(int32_t viewNumber, int32_t renderTarget) : cRenderView(viewNumber, false) {
    SetRenderTarget(renderTarget, 0);
}

bool cMirrorRenderView::StoreMirror(const tStoredMirror& mirror) {
    if (mStoredCount >= MAX_STORED_MIRRORS) return false;
    mStored[mStoredCount++] = mirror;
    return true;
}

void cMirrorRenderView::Render() {
    cSubmitRender& render = cSubmitRender::Instance();
    render.SetRenderTargetFlag(FIRST_MIRROR_TARGET, false);
    if (!IsSuspended()) {
        uint32_t mask = 0;
        // Ids past the render object's mirror records would name other targets and bits beyond the mask.
        const int32_t limit = render.GetMirrorViewLimit();
        cProtoShaderConstantManager* constants = cProtoShaderConstantManager::Instance();
        for (int32_t k = 0; k < mStoredCount; ++k) {
            const tStoredMirror& mirror = mStored[k];
            const int32_t id = mirror.mMirrorId;
            if (id < 0 || id >= limit) {
                static bool logged = false;
                if (!logged) {
                    logged = true;
                    dbLog("Mirror %d is not drawn: the render object keeps %d mirror views\n", id, limit);
                }
                continue;
            }
            mDrawnMirror = k;
            mask |= 1u << id;
            const int32_t target = FIRST_MIRROR_TARGET + id;
            SetRenderTarget(target, mViewportIndex);
            render.SetRenderTargetFlag(target, true);
            BindPass(&mirror.mFrustum);
            mCamera.mPosition = mirror.mPosition;
            mCamera.mLook = mirror.mLook;
            mCamera.mUp = mirror.mUp;
            mCamera.mMatrixValid = 0;
            const bool pushed = constants != nullptr && constants->PushViewConstants(*this);
            DrawSubjects(mSubjects, *this);
            if (pushed) constants->PopViewConstants();
            // The draw side finds the reflection by the mirror's identifier.
            const tSceneMirror* record = nullptr;
            render.GetMirrorView(id, &record, nullptr);
            if (record != nullptr)
                render.AddFramePair(static_cast<int32_t>(record->mIdentifier), render.GetRenderTargetValue(target, 0));
        }
        gMirrorsDrawnMask = mask;
        render.SetCurrentRenderTarget(FINAL_RENDER_TARGET, 0);
    }
    mStoredCount = 0;
    mDrawnMirror = 0;
    mClocks[1] = 0;
}

void cFollowerRenderView::Render() {
    const tScalabilityValue* combined = cScalabilityProfile::Instance().GetSelectedOption(COMBINED_BLUR);
    cProtoShaderConstantManager* constants = cProtoShaderConstantManager::Instance();
    if (!IsSuspended() && combined != nullptr && combined->mInt != 0 && constants != nullptr &&
        constants->PushViewConstants(*this))
        constants->PopViewConstants();
    mClocks[1] = 0;
}
