// The published record pools and the controllers and posers that draw on them.
#include "source/common/animation/animpools.h"

#include <new>

#include "library/systemlib/common/memory.h"

tRecordPool<tPoseJoint>* gCurrentJointPool = nullptr;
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

cAnimationPoser::cAnimationPoser(int32_t jointCount) : mJointCount(jointCount > 0 ? jointCount : 0) {
    if (mJointCount > 1 && gCurrentJointPool) mJoints = gCurrentJointPool->Take(mJointCount);
    if (!mJoints && mJointCount > 0) {
        mJoints = new (MAP_ANIMATION_CORE, 0, MEM_PERM) tPoseJoint[mJointCount];
        mJointsFromHeap = true;
    }
}

cAnimationPoser::~cAnimationPoser() {
    if (mJointsFromHeap) delete[] mJoints;
}
