// The animation states of the state graph and what they play: animation references with their events,
// animation groups, and the five state classes that a controller's workspaces enter and leave. They
// are shared by every actor; what differs per actor lives in the actor, its status and its controllers.
#pragma once

#include <cstdint>

#include "source/common/animation/animpools.h"
#include "source/common/animation/events/animevent.h"
#include "source/common/animation/stategraphobjects.h"

// ---- Animation references and groups ----

// The physical speed kinds of an animation's start and end.
enum ePhysicalSpeed : int32_t {
    PHYSICAL_SPEED_DEFAULT = 0,
    PHYSICAL_SPEED_STOP = 1,
    PHYSICAL_SPEED_WALK = 2,
    PHYSICAL_SPEED_STRAFE = 3,
    PHYSICAL_SPEED_JOG = 4,
    PHYSICAL_SPEED_RUN = 5,  // "SPRINT" too
    PHYSICAL_SPEED_MEASURED = 7,
    PHYSICAL_SPEED_PIPTORUN = 8,
};
// The kind of a speed word, letters compared without regard to case; 0 for any other word.
int32_t PhysicalSpeedFromName(const char* text);

// One animation as the state graph uses it.
class cAnimRef : public cStateGraphObject {
public:
    static constexpr int32_t MAX_EVENTS = 61;
    static constexpr uint32_t FLAG_LOOPING = 1u << 0;
    static constexpr uint32_t FLAG_MIRROR = 1u << 1;
    // Kept for scene rendering, which loads the blend shapes of the animations that ask for them.
    static constexpr uint32_t FLAG_INCLUDE_BLEND_SHAPE_INFO = 1u << 2;
    static constexpr uint32_t FLAG_INCLUDE_HAND_INFO = 1u << 3;

    cAnimRef() = default;
    ~cAnimRef() override;

    int32_t GetCategory() const override { return CATEGORY_ANIMREF; }
    void RegisterProperties() override;
    bool Finish() override;

    // The i-th kept event, null outside 0 to count - 1.
    const cAnimEvent* GetEvent(int32_t index) const;
    int32_t GetEventCount() const { return mEventCount; }
    // Keeps the first MAX_EVENTS event children in child order, sorted by start time; true when the
    // events could be kept.
    bool CollectEvents();
    bool IsLooping() const { return (mFlags & FLAG_LOOPING) != 0; }
    // The first kept event with that name hash, or null.
    const cAnimEvent* FindEvent(uint32_t hash) const;

    int32_t mPhysicalStartSpeed = PHYSICAL_SPEED_DEFAULT;
    int32_t mPhysicalEndSpeed = PHYSICAL_SPEED_DEFAULT;
    uint32_t mAnimHash = 0;  // the animation's name hash in the animation banks
    float mDataRate = 30.0f;
    int32_t mEventCount = 0;
    int32_t mRuntimeWord = 0;
    uint32_t mFlags = 0;
    cAnimEvent** mEvents = nullptr;
};

class cAnimGroup : public cStateGraphObject {
public:
    int32_t GetCategory() const override { return CATEGORY_ANIMGROUP; }
    bool Finish() override;
    // Forwards to the group's chooser; nothing without one.
    void Choose(cGameActor* actor, tChooserOutput* outputs, cAnimStateWorkspace* workspace, bool flag);

    cAnimChooser* mChooser = nullptr;
};

// The first animation reference under the node, walking its children in order and descending into
// groups depth first, whose name or number is the number, or whose animation hash is the hash.
const cAnimRef* FindAnimRefById(const cStateGraphObject* node, uint32_t number);
const cAnimRef* FindAnimRefByHash(const cStateGraphObject* node, uint32_t hash);
// The first animation reference under the node in that order: the animation the state plays.
const cAnimRef* FindFirstAnimRef(const cStateGraphObject* node);

// Whether every entry of the chooser names an animation reference or group among the owner's own
// children; true without a chooser.
bool ChooserEntriesAreValid(const cStateGraphObject& owner, const cAnimChooser* chooser);

// ---- States ----

class cAnimState : public cStateGraphObject {
public:
    int32_t GetCategory() const override { return CATEGORY_ANIMSTATE; }
    void RegisterProperties() override;
    // Rebuilds the warper lists and the chooser from the children, so that a state defined again in a
    // later file has each once.
    bool Finish() override;

    // The state becomes the workspace's state; changed tells whether the controller's state changes.
    virtual void Enter(cGameActor* actor, cAnimStateWorkspace* workspace, bool changed);
    // The per-frame step; no state does anything in it.
    virtual void Update(cGameActor* actor, cAnimStateWorkspace* workspace) { (void)actor, (void)workspace; }
    virtual void Exit(cGameActor* actor, cAnimStateWorkspace* workspace, bool changed);
    virtual bool IsAbsoluteTranslationMode(cGameActor* actor) const {
        (void)actor;
        return mAbsoluteTranslationMode;
    }
    // The warpers a workspace runs beyond the state's own: none but for the remote-control state.
    virtual int32_t GetExtraTimeWarperCount(cGameActor*, cAnimStateWorkspace*) const { return 0; }
    virtual cAnimWarper* GetExtraTimeWarper(cGameActor*, cAnimStateWorkspace*, int32_t) const { return nullptr; }
    virtual int32_t GetExtraPositionWarperCount(cGameActor*, cAnimStateWorkspace*) const { return 0; }
    virtual cAnimWarper* GetExtraPositionWarper(cGameActor*, cAnimStateWorkspace*, int32_t) const { return nullptr; }
    virtual int32_t GetExtraPoseWarperCount(cGameActor*, cAnimStateWorkspace*) const { return 0; }
    virtual cAnimWarper* GetExtraPoseWarper(cGameActor*, cAnimStateWorkspace*, int32_t) const { return nullptr; }
    // Whether the state provides its own blender (GetPartnerBlender).
    virtual bool IsRemoteControlState() const { return false; }
    virtual cAnimStateBlender* GetPartnerBlender(cAnimStateWorkspace* from, cAnimStateWorkspace* to) const {
        (void)from, (void)to;
        return nullptr;
    }

    int32_t GetStateId() const { return static_cast<int32_t>(mNameOrNumber); }

    cAnimChooser* mChooser = nullptr;
    tWarperList mTimeWarpers;
    tWarperList mPositionWarpers;
    tWarperList mPoseWarpers;
    bool mAbsoluteTranslationMode = false;

protected:
    // Clears a pending item action that this state plays: its press is forgotten so it starts once.
    void SettleItemAction(cGameActor* actor, const cAnimStateWorkspace& workspace) const;
    // Asks the chooser and requests what it picked as the workspace's layers.
    void ChooseAndPlay(cGameActor* actor, cAnimStateWorkspace* workspace, bool changed) const;
    // Tells the actor, then gives focus to the position, pose and time warpers in list order.
    void StartWarpers(cGameActor* actor, cAnimStateWorkspace* workspace, bool changed) const;
};

// The state of every ordinary animation: it settles the item action, plays its chooser's pick and
// starts its warpers.
class cGenericAnimState : public cAnimState {
public:
    void Enter(cGameActor* actor, cAnimStateWorkspace* workspace, bool changed) override;
};

// A state that plays nothing itself; only its warpers start.
class cTallowinState : public cAnimState {
public:
    void Enter(cGameActor* actor, cAnimStateWorkspace* workspace, bool changed) override;
};

// The NPC action statuses, by value.
constexpr int32_t NUM_NPC_ACTION_STATUSES = 26;
// clang-format off
inline constexpr const char* NPC_ACTION_STATUS_NAMES[NUM_NPC_ACTION_STATUSES] = {
    "NONE", "IDLE", "RUN", "LOCOMOTION", "MELEE", "DODGE", "CHARGE", "HITREACTION", "DEAD", "SHOOT",
    "SHOOTIDLE", "TAUNT", "CLEAROUT", "THROW", "BLOCK", "RELOAD", "PIVOT", "VULNERABLE", "VULNERABLE_HITREACT",
    "TRANSITION", "SCRIPTED", "WINDUP", "RELENT", "JUMP", "JUMPLOOP", "JUMPLANDING",
};
// clang-format on
constexpr int32_t NPC_ACTION_STATUS_NONE = 0;
constexpr int32_t NPC_ACTION_STATUS_LOCOMOTION = 3;
// The status of that exact name (case kept), -1 for none.
int32_t FindNPCActionStatus(const char* text);

// A generic state that also sets the NPC's action status when the controller's state changes.
class cNPCAIAnimationState : public cGenericAnimState {
public:
    void RegisterProperties() override;
    bool Finish() override;
    bool IsIncomplete() const override { return mActionStatus == NPC_ACTION_STATUS_NONE; }
    void Enter(cGameActor* actor, cAnimStateWorkspace* workspace, bool changed) override;

    int32_t mActionStatus = NPC_ACTION_STATUS_NONE;
};

class cNullState : public cAnimState {
public:
    void Enter(cGameActor*, cAnimStateWorkspace*, bool) override {}
};

// States 624 and 625: they play an animation of the partner sub-state that the controller's
// remote-control request names, with that sub-state's warpers.
class cRemoteControlAnimState : public cAnimState {
public:
    static constexpr int32_t STATE_PING = 624;
    static constexpr int32_t STATE_PONG = 625;

    void Enter(cGameActor* actor, cAnimStateWorkspace* workspace, bool changed) override;
    void Exit(cGameActor* actor, cAnimStateWorkspace* workspace, bool changed) override;
    bool IsAbsoluteTranslationMode(cGameActor* actor) const override;
    int32_t GetExtraTimeWarperCount(cGameActor* actor, cAnimStateWorkspace* workspace) const override;
    cAnimWarper* GetExtraTimeWarper(cGameActor* actor, cAnimStateWorkspace* workspace, int32_t index) const override;
    int32_t GetExtraPositionWarperCount(cGameActor* actor, cAnimStateWorkspace* workspace) const override;
    cAnimWarper* GetExtraPositionWarper(cGameActor* actor, cAnimStateWorkspace* workspace,
                                        int32_t index) const override;
    int32_t GetExtraPoseWarperCount(cGameActor* actor, cAnimStateWorkspace* workspace) const override;
    cAnimWarper* GetExtraPoseWarper(cGameActor* actor, cAnimStateWorkspace* workspace, int32_t index) const override;
    bool IsRemoteControlState() const override { return true; }
    // The blender between the two sub-states when both workspaces play a remote-control state.
    cAnimStateBlender* GetPartnerBlender(cAnimStateWorkspace* from, cAnimStateWorkspace* to) const override;

    static bool IsRemoteControlStateId(int32_t state) { return state == STATE_PING || state == STATE_PONG; }
    // The controller that holds the remote-control request for a workspace of the actor: the
    // upper-body controller for its own workspaces, else the main controller.
    static cAnimStateController* GetRequestHolder(cGameActor* actor, const cAnimStateWorkspace* workspace);

private:
    // The slot the workspace's state selects in its holder, when the workspace is the slot's.
    static const tRemoteControlSlot* FindOwnSlot(cGameActor* actor, cAnimStateWorkspace* workspace);
};
