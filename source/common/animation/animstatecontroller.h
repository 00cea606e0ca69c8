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
class cAnimStateBlender;
class cBoneRemap;
class cReplayPacket;
class cStateGraphObject;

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

// How the actor builds one of its controllers: per pose channel (1 to 4) whether it has it, the bank
// set its animations come from (5 for none) and the joints of the rig it plays.
struct tAnimControllerSetup {
    static constexpr int32_t NUM_CHANNELS = 4;
    static constexpr int32_t NO_BANK_SET = 5;
    struct tChannel {
        bool mPresent = false;
        int32_t mBankSet = NO_BANK_SET;
        const void* mPoserParameter = nullptr;
        int32_t mJointCount = 0;
    };

    cGameActor* mActor = nullptr;
    tChannel mChannels[NUM_CHANNELS];
    bool mExtraPose = false;
    int32_t mUnused = NO_BANK_SET;
    cAnimationPoseBuffer* mPoseBuffer = nullptr;
    // Blend and output remaps of channels 2, 3 and 4, in pairs.
    cBoneRemap* mRemaps[6] = {};
    bool mPoseWarpers = false;
    int32_t mLayerCount = 2;

    // The setup of controller index (0 upper body, 1 facial, 2 hand, 3 main) of an actor; the main
    // controller has four layers for actors built with kind 1.
    static tAnimControllerSetup ForActor(cGameActor* actor, int32_t index, int32_t buildKind);
};

class cAnimStateController {
public:
    static constexpr int32_t NUM_WORKSPACES = 4;
    static constexpr int32_t NUM_SLOTS = 2;
    static constexpr int32_t MAX_ACTIVE_EVENTS = cActiveAnimEventList::CAPACITY;
    // What one controller writes into an actor's replay record: its two local workspaces.
    static constexpr uint32_t REPLAY_WORKSPACE_BYTES = 168;

    explicit cAnimStateController(const tAnimControllerSetup& setup);
    cAnimStateController() : cAnimStateController(tAnimControllerSetup{}) {}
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

    // The pending-input counters the actor manager clears each frame.
    void ClearInputs() { mPendingInputs[0] = mPendingInputs[1] = 0; }
    int32_t GetPendingInputs(int32_t list) const { return mPendingInputs[list & 1]; }
    void AddPendingInput(int32_t list) { ++mPendingInputs[list & 1]; }
    bool WorkspacesFromHeap() const { return mWorkspacesFromHeap; }

    // The current workspace is the local one at the other index than the active one, which holds
    // the workspace being blended out.
    tAnimWorkspace* GetCurrentWorkspace() { return mLocal[(mActiveIndex + 1) & 1]; }
    const tAnimWorkspace* GetCurrentWorkspace() const { return mLocal[(mActiveIndex + 1) & 1]; }
    tAnimWorkspace* GetPreviousWorkspace() { return mLocal[mActiveIndex & 1]; }
    tAnimWorkspace* GetLocalWorkspace(int32_t slot) { return mLocal[slot & 1]; }
    tAnimWorkspace* GetRemoteWorkspace(int32_t slot) { return mRemote[slot & 1]; }
    // The workspaces in the order they were taken: local 0, remote 0, local 1, remote 1; null outside.
    tAnimWorkspace* GetWorkspace(int32_t index) {
        return mWorkspaces != nullptr && index >= 0 && index < NUM_WORKSPACES ? &mWorkspaces[index] : nullptr;
    }
    // Makes the workspace of that slot the current one (the other the outgoing one).
    void SetCurrentWorkspace(int32_t slot) { mActiveIndex = (slot + 1) & 1; }
    const cStateGraphObject* GetSlotNode(int32_t slot) const { return mSlotNodes[slot & 1]; }

    float GetNormalizedTime() const;
    float GetPreviousNormalizedTime() const;
    float GetCurrentLength() const;
    const cActiveAnimEventList& GetActiveEvents() const { return mActiveEvents; }
    bool IsMain() const { return mMain; }
    int32_t GetBankSet(int32_t channel) const;
    // Route steps taken since construction: transitions that entered a state.
    int32_t GetRouteStepCount() const { return mRouteSteps; }

    // Co-op: the two local workspaces as a peer sees them; two received records (previous, next)
    // interpolated by blend onto the remote pair. A bad record changes nothing and answers false.
    int32_t WriteSnapshot(uint8_t* buffer, int32_t capacity);
    bool ReadSnapshots(const uint8_t* previous, int32_t previousSize, const uint8_t* next, int32_t nextSize,
                       float blend);
    void MirrorLocalToRemote();
    // The controller's part of an actor's replay record, and the reader's skip over it.
    bool WriteReplaySnapshots(cReplayPacket& packet);
    static bool SkipReplaySnapshots(cReplayPacket& packet);

    int32_t mCurrentState = ANIMSTATE_MAX;
    int32_t mDesiredState = ANIMSTATE_MAX;
    tRemoteControlRequest mRemoteControl;
    tAnimBlendSettings mBlendSettings;

private:
    bool TryTransition();
    void UpdateBlend();
    void CollectActiveEvents();
    // The wire form of the local pair, and a wire pair applied to the remote one.
    void TakeWireSnapshot(tWireSnapshot* snapshot) const;
    void ApplyWireSnapshot(const tWireSnapshot& snapshot);
    float GetActorClock() const;

    cGameActor* mActor = nullptr;
    int32_t mActiveIndex = 0;
    bool mMain = false;
    bool mPoseWarpers = false;
    int32_t mBankSets[tAnimControllerSetup::NUM_CHANNELS] = {};
    int32_t mLayerCapacity = 2;
    const cStateGraphObject* mSlotNodes[NUM_SLOTS] = {};
    tAnimWorkspace* mLocal[NUM_SLOTS] = {};
    cAnimStateBlender* mBlender = nullptr;
    tAnimWorkspace* mRemote[NUM_SLOTS] = {};
    cBoneRemap* mRemaps[6] = {};
    cActiveAnimEventList mActiveEvents;
    cActiveAnimEventList mPreviousEvents;
    float mPreviousElapsed = 0.0f;
    float mStartTime = 0.0f;
    float mStartFrame = 0.0f;
    tAnimWorkspace* mWorkspaces = nullptr;
    bool mWorkspacesFromHeap = false;
    int32_t mPendingInputs[2] = {};
    int32_t mRouteSteps = 0;
    // The actor's clock when each slot's state was entered, which blends count from.
    float mSlotStartTimes[NUM_SLOTS] = {};
};

// The time left in seconds of the controller's current animation.
float GetAnimTimeLeft(const cAnimStateController* controller);
