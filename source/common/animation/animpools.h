// The least animation state controller over the record pools that actor construction publishes, so
// that pose joints, animation workspaces and pose tags of every actor come from a few large blocks;
// when none is published, records come from the heap. A pool never hands out records beyond its
// capacity.
#pragma once

#include <cstdint>

#include "library/renderlib/common/animationposer.h"
#include "library/systemlib/common/math.h"
#include "source/common/animation/animstatenames.h"
#include "source/common/animation/animstateworkspace.h"

class cAnimRef;
class cAnimWarper;
class cAnimStateController;
class cGameActor;

constexpr int32_t NUM_WARPER_SLOTS = 3;  // a state keeps at most three warpers of each kind

// The warpers of one kind that a state or a remote-control slot holds.
struct tWarperList {
    int32_t mCount = 0;
    cAnimWarper* mWarpers[NUM_WARPER_SLOTS] = {};
    void Clear() { mCount = 0; }
    void Add(cAnimWarper* warper) {
        if (mCount < NUM_WARPER_SLOTS) mWarpers[mCount++] = warper;
    }
};

// The remote-control states 624 and 625 play an animation of another state (the partner sub-state)
// on request. The request and the two slots live in the controller, since the states are shared.
struct tRemoteControlSlot {
    int32_t mSubState = ANIMSTATE_MAX;
    const cAnimRef* mAnimRef = nullptr;
    cAnimStateWorkspace* mWorkspace = nullptr;
    int32_t mFlags = 0;
    bool mAbsoluteTranslationMode = false;
    tWarperList mTimeWarpers;
    tWarperList mPositionWarpers;
    tWarperList mPoseWarpers;
};

struct tRemoteControlRequest {
    static constexpr int32_t PING = 0;  // the slot of state 624; 625 has the pong slot
    static constexpr int32_t PONG = 1;
    int32_t mCurrentPartnerState = ANIMSTATE_MAX;
    bool mPending = false;
    int32_t mSubState = ANIMSTATE_MAX;
    uint32_t mAnimHash = 0;
    int32_t mFlags = 0;
    tRemoteControlSlot mSlots[2];
};

// The values a blender prepares for one change of one controller. Blenders are shared by every actor
// that plays their state, so what one prepares for an actor is kept here, with the controller's blend.
struct tAnimBlendSettings {
    float mDuration = 0.0f;
    int32_t mXZTranslationMode = 1;
    int32_t mYTranslationMode = 0;
};

// An actor's four animation state controllers, each with four workspaces and one pose tag per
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
    cAnimStateWorkspace* GetCurrentWorkspace() { return mWorkspaces ? &mWorkspaces[mCurrentWorkspace & 1] : nullptr; }
    const cAnimStateWorkspace* GetCurrentWorkspace() const {
        return mWorkspaces ? &mWorkspaces[mCurrentWorkspace & 1] : nullptr;
    }
    void SetCurrentWorkspace(int32_t index) { mCurrentWorkspace = index & 1; }
    // One of the four workspaces, null outside 0 to 3 or without workspaces.
    cAnimStateWorkspace* GetWorkspace(int32_t index) {
        return mWorkspaces && index >= 0 && index < NUM_WORKSPACES ? &mWorkspaces[index] : nullptr;
    }
    // The workspaces learn their actor and controller.
    void Bind(cGameActor* actor);

    // The state the controller plays and the one it heads for (ANIMSTATE_MAX none), named in the transitioners'
    // logs.
    int32_t mCurrentState = ANIMSTATE_MAX;
    int32_t mDesiredState = ANIMSTATE_MAX;
    tRemoteControlRequest mRemoteControl;
    tAnimBlendSettings mBlendSettings;

private:
    cAnimStateWorkspace* mWorkspaces = nullptr;
    bool mWorkspacesFromHeap = false;
    int32_t mPendingInputs[2] = {};
    int32_t mCurrentWorkspace = 0;
};

// The seconds left in the controller's current animation: layer 0's length at its data rate times
// what is still to play.
float GetAnimTimeLeft(const cAnimStateController* controller);
