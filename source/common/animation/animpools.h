// Record pools that actor construction publishes so that pose joints, animation workspaces and pose
// links of every actor come from a few large blocks; when none is published, records come from the
// heap. A pool never hands out records beyond its capacity.
#pragma once

#include <cstdint>

#include "library/renderlib/common/animationposer.h"
#include "library/systemlib/common/math.h"

struct tPoseLink {
    int32_t mJointIndex = -1;
    int32_t mParentIndex = -1;
};

// One layer of a workspace: the lengths in seconds of its own clip and of its two blend sources,
// 0 for what it does not play.
struct tAnimLayer {
    float mClipLength = 0.0f;
    float mBlendSourceLengths[2] = {0.0f, 0.0f};
};

struct tAnimWorkspace {
    static constexpr int32_t MAX_LAYERS = 4;
    int32_t mState = 0;
    float mTime = 0.0f;
    tPoseLink* mPoseLink = nullptr;
    bool mPoseLinkFromHeap = false;
    tAnimLayer mLayers[MAX_LAYERS];
    int32_t mLayerCount = 0;
    float mProgress = 0.0f;  // through the current animation, 0 to 1

    // The length of what the layer plays: its own clip, else its first and then its second blend
    // source; 0 when it plays nothing and for a layer the workspace does not have.
    float GetLayerTime(int32_t layer) const;
};

extern tRecordPool<tAnimWorkspace>* gCurrentWorkspacePool;
extern tRecordPool<tPoseLink>* gCurrentPoseLinkPool;

// An actor's four animation state controllers, each with four workspaces and one pose link per
// workspace, drawn from the published pools when there are any.
class cAnimStateController {
public:
    static constexpr int32_t NUM_WORKSPACES = 4;
    cAnimStateController();
    ~cAnimStateController();
    cAnimStateController(const cAnimStateController&) = delete;
    cAnimStateController& operator=(const cAnimStateController&) = delete;

    void Reset();
    void ClearInputs() { mPendingInputs[0] = mPendingInputs[1] = 0; }
    int32_t GetPendingInputs(int32_t list) const { return mPendingInputs[list & 1]; }
    void AddPendingInput(int32_t list) { ++mPendingInputs[list & 1]; }
    bool WorkspacesFromHeap() const { return mWorkspacesFromHeap; }
    // The active one of the two workspaces the controller blends between; null without workspaces.
    tAnimWorkspace* GetCurrentWorkspace() { return mWorkspaces ? &mWorkspaces[mCurrentWorkspace & 1] : nullptr; }
    const tAnimWorkspace* GetCurrentWorkspace() const {
        return mWorkspaces ? &mWorkspaces[mCurrentWorkspace & 1] : nullptr;
    }
    void SetCurrentWorkspace(int32_t index) { mCurrentWorkspace = index & 1; }

private:
    tAnimWorkspace* mWorkspaces = nullptr;
    bool mWorkspacesFromHeap = false;
    int32_t mPendingInputs[2] = {};
    int32_t mCurrentWorkspace = 0;
};

// The time left in the controller's current animation: the layer-0 time times what is still to play.
float GetAnimTimeLeft(const cAnimStateController* controller);
