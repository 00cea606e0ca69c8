// Record pools that actor construction publishes so that pose joints, animation workspaces and pose
// links of every actor come from a few large blocks; when none is published, records come from the
// heap. A pool never hands out records beyond its capacity. The controllers that take them are in
// animstatecontroller.h.
#pragma once

#include <cstdint>

#include "library/renderlib/common/animationposer.h"
#include "library/systemlib/common/math.h"
#include "source/common/animation/animstatenames.h"

class cAnimRef;
class cAnimWarper;
class cAnimStateController;
class cGameActor;

struct tPoseLink {
    int32_t mJointIndex = -1;
    int32_t mParentIndex = -1;
};

// One layer of a workspace: the lengths in seconds of its own clip and of its two blend sources,
// 0 for what it does not play.
struct tAnimLayer {
    float mClipLength = 0.0f;
    float mBlendSourceLengths[2] = {0.0f, 0.0f};
    // The animation reference the layer plays, null until the layers are rebuilt from the requests.
    const cAnimRef* mAnimRef = nullptr;
    float mWeight = 0.0f;
};

// What a state asks a workspace to play: one animation reference (or none) with its weight.
struct tAnimLayerRequest {
    float mWeight = 0.0f;
    const cAnimRef* mAnimRef = nullptr;
};

struct tAnimWorkspace {
    static constexpr int32_t MAX_LAYERS = 4;
    int32_t mState = 0;
    // The normalised time 0 to 1, and the time it had before the last step: a looping animation
    // that passed its end has wrapped (time below the previous time).
    float mTime = 0.0f;
    float mPreviousTime = 0.0f;
    // The weight against the other workspace of the controller's pair, 1 when fully in.
    float mBlendWeight = 0.0f;
    tPoseLink* mPoseLink = nullptr;
    bool mPoseLinkFromHeap = false;
    tAnimLayer mLayers[MAX_LAYERS];
    int32_t mLayerCount = 0;
    tAnimLayerRequest mLayerRequests[MAX_LAYERS];
    // The generation count of the layer requests: each new set of requests raises it.
    int32_t mMarker = 0;
    float mProgress = 0.0f;  // through the current animation, 0 to 1
    // The actor and controller that own the workspace; null for a workspace of no actor.
    cGameActor* mActor = nullptr;
    cAnimStateController* mController = nullptr;

    // The length of what the layer plays: its own clip, else its first and then its second blend
    // source; 0 when it plays nothing and for a layer the workspace does not have.
    float GetLayerTime(int32_t layer) const;
    // The same in frames of the layer's animation, which advances at its data rate.
    float GetLayerLength(int32_t layer) const;
    bool HasWrapped() const { return mTime < mPreviousTime; }
    // Starts the workspace at a time: the previous time is the same, so nothing counts as wrapped.
    void SetTime(float time) {
        mTime = time;
        mPreviousTime = time;
    }
    // Copies up to MAX_LAYERS requests (a negative count is none), sets the layer count to their
    // number and raises the marker, whose new value it returns; the layers follow at the next rebuild.
    int32_t SetLayerRequests(int32_t count, const tAnimLayerRequest* requests);
    // The layers take the animation references and weights of the requests.
    void RebuildLayers();
    // The first event with that name hash on the layers' animation references, in layer order: its
    // start and length in frames of that layer's animation. False when no layer has one.
    bool FindEvent(uint32_t hash, float* start, float* length) const;
    // The same normalised like the time (frames over the layer's length); false also when that layer
    // has no length, which gives no window.
    bool GetEventWindow(uint32_t hash, float* start, float* length) const;
};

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
    tAnimWorkspace* mWorkspace = nullptr;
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

extern tRecordPool<tAnimWorkspace>* gCurrentWorkspacePool;
extern tRecordPool<tPoseLink>* gCurrentPoseLinkPool;
