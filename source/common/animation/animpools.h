// Record pools that actor construction publishes so that pose joints, animation workspaces and pose
// links of every actor come from a few large blocks; when none is published, records come from the
// heap. A pool never hands out records beyond its capacity. The controllers that take them are in
// animstatecontroller.h.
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
