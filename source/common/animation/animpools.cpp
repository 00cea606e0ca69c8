// The published record pools and the controllers and posers that draw on them.
#include "source/common/animation/animpools.h"

#include <new>

#include "library/systemlib/common/memory.h"
#include "source/common/animation/animstates.h"

cAnimStateController::cAnimStateController() {
    mWorkspaces = gCurrentWorkspacePool ? gCurrentWorkspacePool->Take(NUM_WORKSPACES) : nullptr;
    if (!mWorkspaces) {
        mWorkspaces = new (MAP_ANIMATION_CORE, 0, MEM_PERM) cAnimStateWorkspace[NUM_WORKSPACES];
        mWorkspacesFromHeap = true;
        if (!mWorkspaces) return;
    }
    for (int32_t i = 0; i < NUM_WORKSPACES; ++i) mWorkspaces[i].TakePoseTag();
}

cAnimStateController::~cAnimStateController() {
    if (mWorkspacesFromHeap) delete[] mWorkspaces;
}

void cAnimStateController::Reset() {
    if (!mWorkspaces) return;
    for (int32_t i = 0; i < NUM_WORKSPACES; ++i) mWorkspaces[i].Reset();
    ClearInputs();
}

float GetAnimTimeLeft(const cAnimStateController* controller) {
    const cAnimStateWorkspace* workspace = controller != nullptr ? controller->GetCurrentWorkspace() : nullptr;
    if (workspace == nullptr) return 0.0f;
    const float rate = workspace->GetDataRate();
    if (!(rate > 0.0f)) return 0.0f;
    const float time = workspace->mTime < 0.0f ? 0.0f : workspace->mTime > 1.0f ? 1.0f : workspace->mTime;
    return workspace->GetLayerLength(0) / rate * (1.0f - time);
}

void cAnimStateController::Bind(cGameActor* actor) {
    if (!mWorkspaces) return;
    for (int32_t i = 0; i < NUM_WORKSPACES; ++i) {
        mWorkspaces[i].mActor = actor;
        mWorkspaces[i].mController = this;
    }
}
