// The published record pools and the controllers and posers that draw on them.
#include "source/common/animation/animpools.h"

#include <new>

#include "library/systemlib/common/memory.h"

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
