// The animation state controller: it plays one rig of an actor through the state graph. Each update
// takes at most one route step towards the desired state, blends the two local workspaces, advances
// their time, runs the states' warpers, decides which animation events are active and gives them
// their focus calls; co-op snapshots of the peer play on a second pair of workspaces.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/animation/animpools.h"
#include "source/common/animation/animsnapshot.h"
#include "source/common/animation/events/animevent.h"

class cAnimationPoseBuffer;
class cAnimState;
class cAnimStateBlender;
class cBoneRemap;
class cModel;
class cReplayPacket;
class cStateGraphObject;

// Something a state of the controller keeps up beside its animation, run with the actor and one of
// the controller's workspaces. Its update comes before the draw, with the first pair's workspaces; its
// draw with the second pair's, while the actor draws into the main view.
class cAnimStateObject {
public:
    virtual ~cAnimStateObject() = default;
    virtual void Update(cGameActor* actor, cAnimStateWorkspace* workspace) {
        (void)actor;
        (void)workspace;
    }
    virtual void Draw(cGameActor* actor, cAnimStateWorkspace* workspace) = 0;
};

// What game code asks of an actor's animation: the state it wants and what goes with it. -99999
// marks an unset position and an unset heading.
struct cAnimRequest {
    static constexpr float UNSET = -99999.0f;
    void Init();

    int32_t mState = ANIMSTATE_MAX;
    int32_t mSecondState = ANIMSTATE_MAX;
    cGameActor* mTarget = nullptr;
    void* mHeldObject = nullptr;
    int32_t mValue = 0;
    uint8_t mFlag = 0;
    COORD3 mPosition{0.0f, UNSET, 0.0f};
    float mHeading = UNSET;
    int32_t mSecondValue = 0;
    uint8_t mFlags[7] = {};
};

// The description of controller index (0 upper body, 1 facial, 2 hand, 3 main) of an actor; the main
// controller has four layers for actors built with kind 1.
tAnimStateControllerDesc MakeActorControllerDesc(cGameActor* actor, int32_t index, int32_t buildKind);

class cAnimStateController {
public:
    static constexpr int32_t NUM_WORKSPACES = 4;
    static constexpr int32_t NUM_SLOTS = 2;
    static constexpr int32_t MAX_ACTIVE_EVENTS = cActiveAnimEventList::CAPACITY;

    explicit cAnimStateController(const tAnimStateControllerDesc& desc);
    cAnimStateController() : cAnimStateController(tAnimStateControllerDesc{}) {}
    virtual ~cAnimStateController();
    cAnimStateController(const cAnimStateController&) = delete;
    cAnimStateController& operator=(const cAnimStateController&) = delete;

    void Reset(bool resetRemoteControlRequest = true);
    void ForceState(int32_t state, float startTime);
    void ForceStateAtFrame(int32_t state, float startFrame);
    void SetDesiredState(int32_t state) { mDesiredState = state; }
    void SetStateImmediate(int32_t state, const cAnimRef* animRef);
    void Update(float elapsed);
    bool HasTransitionFor(int32_t key);
    // The posers of every workspace play the models of their channels (one per pose channel); then
    // Reset.
    void RebindModels(int32_t skeletonKind, const cModel* const models[NUM_POSE_CHANNELS]);

    // The pending-input counters the actor manager clears each frame.
    void ClearInputs() { mPendingInputs[0] = mPendingInputs[1] = 0; }
    bool WorkspacesFromHeap() const { return mWorkspacesFromHeap; }

    // The current workspace is the local one at the other index than the active one, which holds
    // the workspace being blended out.
    cAnimStateWorkspace* GetCurrentWorkspace() { return mLocal[(mActiveIndex + 1) & 1]; }
    const cAnimStateWorkspace* GetCurrentWorkspace() const { return mLocal[(mActiveIndex + 1) & 1]; }
    cAnimStateWorkspace* GetPreviousWorkspace() { return mLocal[mActiveIndex & 1]; }
    const cAnimStateWorkspace* GetPreviousWorkspace() const { return mLocal[mActiveIndex & 1]; }
    cAnimStateWorkspace* GetLocalWorkspace(int32_t slot) { return mLocal[slot & 1]; }
    cAnimStateWorkspace* GetRemoteWorkspace(int32_t slot) { return mRemote[slot & 1]; }
    // The workspaces in the order they were taken: local 0, remote 0, local 1, remote 1; null outside.
    cAnimStateWorkspace* GetTakenWorkspace(int32_t index) {
        return mWorkspaces != nullptr && index >= 0 && index < NUM_WORKSPACES ? &mWorkspaces[index] : nullptr;
    }
    // The local workspace of index 0 or 1 (the current and previous ones are chosen among them by the
    // active number); any other index asserts and answers the current workspace.
    cAnimStateWorkspace* GetWorkspace(int32_t index);
    // Makes the workspace of that slot the current one (the other the outgoing one).
    void SetCurrentWorkspace(int32_t slot) { mActiveIndex = (slot + 1) & 1; }
    const cAnimState* GetSlotNode(int32_t slot) const { return mSlotNodes[slot & 1]; }

    // The two state objects, null until a state sets one; the controller does not own them.
    void SetStateObject(int32_t index, cAnimStateObject* object) { mStateObjects[index & 1] = object; }
    // Each state object that is set draws with the actor and the second pair's workspace of its index.
    void DrawStateObjects();

    // Frames until an event of the key begins on either busy local workspace (0 inside one), the
    // fewest; false when neither has one.
    bool GetFramesToEvent(uint32_t key, float& frames) const;
    // Frames left in an event of the key that the time lies inside (bounds included), the most over
    // both local workspaces; false when none.
    bool GetFramesLeftInEvent(uint32_t key, float& frames) const;
    // Appends the events of every layer of the current workspace, up to the capacity; the new count.
    int32_t CollectEventsOfCurrent(const cAnimEvent** list, int32_t count, int32_t capacity) const;
    // The busy local workspaces stand still for that long.
    void Freeze(float seconds);
    // Time, previous time, hold time and start time of both local workspaces back to 0.
    void ResetTimes();
    // Every poser of every busy slot's workspaces lets go of its animation, so that banks can unload;
    // with rebind, they bind again from the banks resident at their next sample.
    void ReleaseAnimations(bool rebind = false);
    // Root motion of the current workspace at that time, the time then put back.
    void SampleRootAtTime(float normalizedTime);

    float GetNormalizedTime() const;
    // The time a forced state starts at.
    float GetStartTime() const { return mStartTime; }
    float GetPreviousNormalizedTime() const;
    float GetCurrentLength() const;
    const cActiveAnimEventList& GetActiveEvents() const { return mActiveEvents; }
    // A transition blends the outgoing workspace into the current one.
    bool IsBlending() const { return mBlender != nullptr; }
    // The root translation while both workspaces play, from the outgoing and the current workspace's
    // values: the blender's modes choose for the vertical and for the two horizontal components the
    // outgoing value (0), the current one (1), or a mix by the current workspace's blend weight (any
    // other mode); without a blender both modes are 0.
    COORD3 BlendRootTranslation(const COORD3& outgoing, const COORD3& current) const;
    int32_t GetLayerCapacity() const { return mLayerCapacity; }
    // Route steps taken since construction (transitions that entered a state), and updates.
    int32_t GetRouteStepCount() const { return mRouteSteps; }
    int32_t GetUpdateCount() const { return mUpdates; }

    // The actor's pose from the local pair (workspaceMode 2 both slots, 1 slot 1 only, 0 slot 0 only)
    // or from the remote pair: the workspaces' layers are sampled, blended by their weights and the
    // result written into the pose buffer through the output remaps.
    void BuildLocalPose(const MATRIX44& root, cAnimationPoseBuffer& buffer, bool withPoseWarpers,
                        int32_t workspaceMode);
    void BuildRemotePose(const MATRIX44& root, cAnimationPoseBuffer& buffer, bool writeWhenEmpty);

    // Co-op: the two local workspaces as a peer sees them; two received records (previous, next)
    // interpolated by blend onto the remote pair. A bad record changes nothing and answers false.
    int32_t WriteSnapshot(uint8_t* buffer, int32_t capacity);
    bool ReadSnapshots(const uint8_t* previous, int32_t previousSize, const uint8_t* next, int32_t nextSize,
                       float blend);
    void MirrorLocalToRemote();
    // The controller's part of an actor's replay record, and the reader's skip over it.
    bool WriteReplaySnapshots(cReplayPacket& packet);
    static bool SkipReplaySnapshots(cReplayPacket& packet);
    // One replay part from each packet, every value checked, shown between them at the blend; false,
    // changing nothing, when either does not read back whole.
    bool ReadReplaySnapshots(cReplayPacket& earlier, cReplayPacket& later, float blend);
    // The bytes of one controller's replay part.
    static uint32_t GetReplaySnapshotBytes();

    int32_t mCurrentState = ANIMSTATE_MAX;
    int32_t mDesiredState = ANIMSTATE_MAX;
    tRemoteControlRequest mRemoteControl;
    tAnimBlendSettings mBlendSettings;

private:
    bool TryTransition();
    void UpdateBlend();
    void CollectActiveEvents();
    // The snapshots of the local pair, and a pair applied to the remote one.
    void TakeSnapshots(tWireSnapshot* snapshot);
    void ApplySnapshots(const tWireSnapshot& snapshot);
    void BuildPose(cAnimStateWorkspace* const pair[NUM_SLOTS], const MATRIX44& root, cAnimationPoseBuffer& buffer,
                   bool withPoseWarpers, int32_t workspaceMode, bool writeWhenEmpty);
    float GetActorClock() const;

    cGameActor* mActor = nullptr;
    int32_t mActiveIndex = 0;
    bool mMain = false;
    bool mPoseWarpers = false;
    int32_t mBankSets[NUM_POSE_CHANNELS] = {};
    int32_t mLayerCapacity = 2;
    cAnimState* mSlotNodes[NUM_SLOTS] = {};
    cAnimStateWorkspace* mLocal[NUM_SLOTS] = {};
    cAnimStateBlender* mBlender = nullptr;
    cAnimStateWorkspace* mRemote[NUM_SLOTS] = {};
    cAnimStateObject* mStateObjects[NUM_SLOTS] = {};
    cBoneRemap* mRemaps[NUM_CONTROLLER_REMAPS] = {};
    cActiveAnimEventList mActiveEvents;
    cActiveAnimEventList mPreviousEvents;
    float mPreviousElapsed = 0.0f;
    float mStartTime = 0.0f;
    float mStartFrame = 0.0f;
    cAnimStateWorkspace* mWorkspaces = nullptr;
    bool mWorkspacesFromHeap = false;
    int32_t mPendingInputs[2] = {};
    int32_t mRouteSteps = 0;
    int32_t mUpdates = 0;
};

// The time left in seconds of the controller's current animation.
float GetAnimTimeLeft(const cAnimStateController* controller);
