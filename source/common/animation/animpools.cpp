// The published record pools and the controllers and posers that draw on them.
#include "source/common/animation/animpools.h"

#include <new>

#include "library/systemlib/common/memory.h"
#include "source/common/animation/animstates.h"

tRecordPool<tAnimWorkspace>* gCurrentWorkspacePool = nullptr;
tRecordPool<tPoseLink>* gCurrentPoseLinkPool = nullptr;

cAnimStateController::cAnimStateController() {
    mWorkspaces = gCurrentWorkspacePool ? gCurrentWorkspacePool->Take(NUM_WORKSPACES) : nullptr;
    if (!mWorkspaces) {
        mWorkspaces = new (MAP_ANIMATION_CORE, 0, MEM_PERM) tAnimWorkspace[NUM_WORKSPACES];
        mWorkspacesFromHeap = true;
        if (!mWorkspaces) return;
    }
    for (int32_t i = 0; i < NUM_WORKSPACES; ++i) {
        tAnimWorkspace& workspace = mWorkspaces[i];
        workspace = tAnimWorkspace{};
        workspace.mPoseLink = gCurrentPoseLinkPool ? gCurrentPoseLinkPool->Take(1) : nullptr;
        if (!workspace.mPoseLink) {
            workspace.mPoseLink = new (MAP_ANIMATION_CORE, 0, MEM_PERM) tPoseLink;
            workspace.mPoseLinkFromHeap = true;
        }
    }
}

cAnimStateController::~cAnimStateController() {
    if (!mWorkspaces) return;
    for (int32_t i = 0; i < NUM_WORKSPACES; ++i) {
        if (mWorkspaces[i].mPoseLinkFromHeap) delete mWorkspaces[i].mPoseLink;
    }
    if (mWorkspacesFromHeap) delete[] mWorkspaces;
}

void cAnimStateController::Reset() {
    if (!mWorkspaces) return;
    for (int32_t i = 0; i < NUM_WORKSPACES; ++i) {
        mWorkspaces[i].mState = 0;
        mWorkspaces[i].mTime = 0.0f;
    }
    ClearInputs();
}

float tAnimWorkspace::GetLayerTime(int32_t layer) const {
    if (layer < 0 || layer >= mLayerCount || layer >= MAX_LAYERS) return 0.0f;
    const tAnimLayer& played = mLayers[layer];
    if (played.mClipLength > 0.0f) return played.mClipLength;
    if (played.mBlendSourceLengths[0] > 0.0f) return played.mBlendSourceLengths[0];
    return played.mBlendSourceLengths[1] > 0.0f ? played.mBlendSourceLengths[1] : 0.0f;
}

float GetAnimTimeLeft(const cAnimStateController* controller) {
    const tAnimWorkspace* workspace = controller != nullptr ? controller->GetCurrentWorkspace() : nullptr;
    if (workspace == nullptr) return 0.0f;
    const float progress = workspace->mProgress < 0.0f   ? 0.0f
                           : workspace->mProgress > 1.0f ? 1.0f
                                                         : workspace->mProgress;
    return workspace->GetLayerTime(0) * (1.0f - progress);
}

float tAnimWorkspace::GetLayerLength(int32_t layer) const {
    if (layer < 0 || layer >= mLayerCount || layer >= MAX_LAYERS) return 0.0f;
    const cAnimRef* ref = mLayers[layer].mAnimRef;
    return GetLayerTime(layer) * (ref != nullptr ? ref->mDataRate : 30.0f);
}

int32_t tAnimWorkspace::SetLayerRequests(int32_t count, const tAnimLayerRequest* requests) {
    const int32_t kept = requests == nullptr || count < 0 ? 0 : count < MAX_LAYERS ? count : MAX_LAYERS;
    for (int32_t i = 0; i < MAX_LAYERS; ++i) {
        mLayerRequests[i] = i < kept ? requests[i] : tAnimLayerRequest{};
        mLayers[i].mAnimRef = nullptr;
    }
    mLayerCount = kept;
    return ++mMarker;
}

void tAnimWorkspace::RebuildLayers() {
    for (int32_t i = 0; i < mLayerCount && i < MAX_LAYERS; ++i) {
        mLayers[i].mAnimRef = mLayerRequests[i].mAnimRef;
        mLayers[i].mWeight = mLayerRequests[i].mWeight;
    }
}

bool tAnimWorkspace::FindEvent(uint32_t hash, float* start, float* length) const {
    for (int32_t i = 0; i < mLayerCount && i < MAX_LAYERS; ++i) {
        const cAnimRef* ref = mLayers[i].mAnimRef;
        const cAnimEvent* event = ref != nullptr ? ref->FindEvent(hash) : nullptr;
        if (event == nullptr) continue;
        *start = event->mTime;
        *length = event->mDuration;
        return true;
    }
    return false;
}

bool tAnimWorkspace::GetEventWindow(uint32_t hash, float* start, float* length) const {
    for (int32_t i = 0; i < mLayerCount && i < MAX_LAYERS; ++i) {
        const cAnimRef* ref = mLayers[i].mAnimRef;
        const cAnimEvent* event = ref != nullptr ? ref->FindEvent(hash) : nullptr;
        if (event == nullptr) continue;
        // A layer of no length has no frames to place the event among.
        const float frames = GetLayerLength(i);
        if (!(frames > 0.0f)) return false;
        *start = event->mTime / frames;
        *length = event->mDuration / frames;
        return true;
    }
    return false;
}

void cAnimStateController::Bind(cGameActor* actor) {
    if (!mWorkspaces) return;
    for (int32_t i = 0; i < NUM_WORKSPACES; ++i) {
        mWorkspaces[i].mActor = actor;
        mWorkspaces[i].mController = this;
    }
}
