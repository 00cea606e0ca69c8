// Render views.
#include "source/common/render/renderview.h"

#include "library/renderlib/common/animationposebuffer.h"
#include "library/systemlib/common/memory.h"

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

int32_t cRenderView::GetKind() const {
    constexpr int32_t FOLLOWER_VIEW = 15;
    constexpr int32_t MIRROR_VIEW = 16;
    switch (mRole) {
        case eRole::Cascade: return 1;
        case eRole::CubeMap: return 2;
        case eRole::Icon: return 4;
        default: break;
    }
    if (mIndex == MIRROR_VIEW) return 3;
    if (mIndex == FOLLOWER_VIEW) return 5;
    return 0;
}

float cRenderView::GetClampedFieldOfView() const {
    float angle = mCamera.mFieldOfView + mCamera.mZoom;
    if (angle < 1.0f) angle = 1.0f;
    if (angle > 150.0f) angle = 150.0f;
    return angle;
}
