// Render views.
#include "source/common/render/renderview.h"

#include "library/renderlib/common/animationposebuffer.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/memory.h"
#include "source/common/animation/animationmanager.h"
#include "source/common/animation/viewportshape.h"

float gTimeScale = 1.0f;

cRenderView::cRenderView(int32_t index, eRole role, float nearDistance, float farDistance, bool hasPoseBuffers)
    : mIndex(index), mRole(role) {
    mCamera.mNear = nearDistance;
    mCamera.mFar = farDistance;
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
}

void cRenderView::Begin() { ++mBeginCount; }
void cRenderView::SecondStage() { ++mSecondStageCount; }
void cRenderView::Draw(bool) { ++mDrawCount; }

void cRenderView::AdvanceClocks(tTicks step) {
    if (mPaused) return;
    tTicks scaled = ScaleTicks(step, gTimeScale);
    mClocks[0] += scaled;
    mClocks[1] += scaled;
}

float cRenderView::GetClampedFieldOfView() const {
    float angle = mCamera.mFieldOfView + mCamera.mZoom;
    if (angle < 1.0f) angle = 1.0f;
    if (angle > 150.0f) angle = 150.0f;
    return angle;
}

bool cRenderView::SetViewportLayout(const char* name) {
    const cAnimationManager* animation = cAnimationManager::Instance();
    const cStateGraphObject* found =
        animation != nullptr ? animation->FindObjectByNameText(CATEGORY_VIEWPORT, name) : nullptr;
    // Only viewport shapes report the viewport category.
    if (found == nullptr || found->mClassIndex != CLASS_cViewportShape) return false;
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
