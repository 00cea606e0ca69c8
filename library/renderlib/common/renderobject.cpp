// The render object. No device draws yet, so there is never a queued frame to wait for.
#include "library/renderlib/common/renderobject.h"

uint32_t gRenderResourceLimits[NUM_RENDER_RESOURCE_LIMITS] = {};

namespace {
bool gRenderObjectExists = false;
}

void cDrawRender::WaitForAllDrawsFinished() {}

bool CreateRenderObject() {
    gRenderObjectExists = true;
    return true;
}

void DestroyRenderObject() { gRenderObjectExists = false; }

bool RenderObjectExists() { return gRenderObjectExists; }

// ---- The recording submit side ----

#include "library/systemlib/common/stringname.h"

cSubmitRender& cSubmitRender::Instance() {
    static cSubmitRender render;
    return render;
}

namespace {
int32_t TakeTarget(tRenderTarget* targets, int32_t count, int32_t width, int32_t height, int32_t format,
                   const char* name, bool depth) {
    for (int32_t i = 0; i < count; ++i) {
        if (targets[i].mLive) continue;
        targets[i] = tRenderTarget{};
        targets[i].mWidth = width;
        targets[i].mHeight = height;
        targets[i].mFormat = format;
        targets[i].mDepth = depth;
        targets[i].mLive = true;
        SafeStrCopy(targets[i].mName, name, sizeof(targets[i].mName));
        return i;
    }
    return -1;
}
}  // namespace

int32_t cSubmitRender::CreateRenderTarget(int32_t width, int32_t height, int32_t format, const char* name) {
    return TakeTarget(mTargets, MAX_TARGETS, width, height, format, name, false);
}

int32_t cSubmitRender::CreateDepthTarget(int32_t width, int32_t height, int32_t format, const char* name) {
    return TakeTarget(mTargets, MAX_TARGETS, width, height, format, name, true);
}

void cSubmitRender::ReleaseRenderTarget(int32_t handle) {
    if (handle >= 0 && handle < MAX_TARGETS) mTargets[handle].mLive = false;
}

void cSubmitRender::BindRenderTarget(int32_t slot, int32_t colourHandle, int32_t depthHandle) {
    if (slot < 0 || slot >= NUM_TARGET_SLOTS) return;
    mSlots[slot].mColour = colourHandle;
    mSlots[slot].mDepth = depthHandle;
}

const tRenderTarget* cSubmitRender::GetTarget(int32_t handle) const {
    if (handle < 0 || handle >= MAX_TARGETS || !mTargets[handle].mLive) return nullptr;
    return &mTargets[handle];
}

const tRenderTargetSlot* cSubmitRender::GetSlot(int32_t slot) const {
    return slot >= 0 && slot < NUM_TARGET_SLOTS ? &mSlots[slot] : nullptr;
}

int32_t cSubmitRender::GetLiveTargetCount() const {
    int32_t count = 0;
    for (const tRenderTarget& target : mTargets) count += target.mLive ? 1 : 0;
    return count;
}

void cSubmitRender::RegisterDeviceResetCallback(tDeviceResetCallback callback) {
    for (tDeviceResetCallback& slot : mResetCallbacks) {
        if (slot == callback) return;
        if (!slot) {
            slot = callback;
            return;
        }
    }
}

void cSubmitRender::ResetDevice() {
    for (tDeviceResetCallback callback : mResetCallbacks) {
        if (callback) callback();
    }
}

void cSubmitRender::PushView(int32_t viewIndex, float fieldOfView, float, float, float) {
    if (mViewCount >= MAX_DRAW_VIEWS) return;
    mViews[mViewCount] = viewIndex;
    mViewFieldOfView[mViewCount] = fieldOfView;
    ++mViewCount;
}

void cSubmitRender::Clear() { *this = cSubmitRender{}; }
