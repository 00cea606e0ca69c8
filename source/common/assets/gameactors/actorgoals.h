// The goal ids with their names, the goal base, and the record of the animation goal a human actor
// reports to its network peers with the test of when it must be sent again.
#pragma once

#include <algorithm>
#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/assets/gameactors/aitarget.h"

// Who forwards a goal's command to the actor's goal block: the NPC AI to NPC actors (N), the player AI
// to player actors (P). Goals 31 to 34 are upper-body goals and travel on the command's second channel.
constexpr uint8_t GOAL_FWD_NONE = 0;
constexpr uint8_t GOAL_FWD_N = 1;
constexpr uint8_t GOAL_FWD_P = 2;
constexpr uint8_t GOAL_FWD_NP = GOAL_FWD_N | GOAL_FWD_P;
// What the actor command's per-frame reset does with a goal's parameter block: the goal has none; the
// block goes back to its reset values (the goal record's initial values); the block keeps what its
// last writer put there and takes its values only when the command is built.
constexpr uint8_t GOAL_BLOCK_NONE = 0;
constexpr uint8_t GOAL_BLOCK_RESET = 1;
constexpr uint8_t GOAL_BLOCK_KEPT = 2;

// X(enumerator, debug name, forwarded by, command block): the goal ids 0 to 51.
// clang-format off
#define GM_ACTOR_GOALS(X)                                                                                   \
    X(GOAL_NONE, "none", GOAL_FWD_NONE, GOAL_BLOCK_NONE)                                                    \
    X(GOAL_IDLE, "idle", GOAL_FWD_NP, GOAL_BLOCK_RESET)                                                     \
    X(GOAL_RUN, "run", GOAL_FWD_NP, GOAL_BLOCK_RESET)                                                       \
    X(GOAL_JUMP, "jump", GOAL_FWD_NP, GOAL_BLOCK_RESET)                                                     \
    X(GOAL_TERINT, "terint", GOAL_FWD_NONE, GOAL_BLOCK_NONE)                                                \
    X(GOAL_PICKUP, "pickup", GOAL_FWD_P, GOAL_BLOCK_RESET)                                                  \
    X(GOAL_PUTDOWN, "putdown", GOAL_FWD_P, GOAL_BLOCK_RESET)                                                \
    X(GOAL_FALL, "fall", GOAL_FWD_NP, GOAL_BLOCK_RESET)                                                     \
    X(GOAL_ATTACK, "attack", GOAL_FWD_NP, GOAL_BLOCK_RESET)                                                 \
    X(GOAL_SURVIVORATTACK, "survivorattack", GOAL_FWD_N, GOAL_BLOCK_KEPT)                                   \
    X(GOAL_VEHICLE, "vehicle", GOAL_FWD_NP, GOAL_BLOCK_RESET)                                               \
    X(GOAL_HITREACTION, "hitreaction", GOAL_FWD_NP, GOAL_BLOCK_RESET)                                       \
    X(GOAL_ZOMBIEHITREACTION, "zombiehitreaction", GOAL_FWD_NONE, GOAL_BLOCK_NONE)                          \
    X(GOAL_LADDER, "ladder", GOAL_FWD_P, GOAL_BLOCK_RESET)                                                  \
    X(GOAL_LEDGE, "ledge", GOAL_FWD_P, GOAL_BLOCK_RESET)                                                    \
    X(GOAL_SHOOT, "shoot", GOAL_FWD_NP, GOAL_BLOCK_RESET)                                                   \
    X(GOAL_THROW, "throw", GOAL_FWD_NP, GOAL_BLOCK_RESET)                                                   \
    X(GOAL_DEAD, "dead", GOAL_FWD_NP, GOAL_BLOCK_RESET)                                                     \
    X(GOAL_DODGE, "dodge", GOAL_FWD_NP, GOAL_BLOCK_RESET)                                                   \
    X(GOAL_SCRIPT, "script", GOAL_FWD_NP, GOAL_BLOCK_RESET)                                                 \
    X(GOAL_BOSSGOAL, "bossgoal", GOAL_FWD_N, GOAL_BLOCK_RESET)                                              \
    X(GOAL_BOSSMELEE, "bossmelee", GOAL_FWD_N, GOAL_BLOCK_RESET)                                            \
    X(GOAL_VEHICLE_ATTACK, "vehicle_attack", GOAL_FWD_NP, GOAL_BLOCK_RESET)                                 \
    X(GOAL_REMOTE_ANIM, "remote_anim", GOAL_FWD_NP, GOAL_BLOCK_RESET)                                       \
    X(GOAL_PIVOT, "pivot", GOAL_FWD_NP, GOAL_BLOCK_RESET)                                                   \
    X(GOAL_ROLLABLE, "rollable", GOAL_FWD_P, GOAL_BLOCK_RESET)                                              \
    X(GOAL_CANNON, "cannon", GOAL_FWD_P, GOAL_BLOCK_RESET)                                                  \
    X(GOAL_ZOMBIEGRAPPLE, "zombiegrapple", GOAL_FWD_NP, GOAL_BLOCK_RESET)                                   \
    X(GOAL_HOLDZOMBIE, "holdzombie", GOAL_FWD_P, GOAL_BLOCK_RESET)                                          \
    X(GOAL_BOSSMINIGAME, "bossminigame", GOAL_FWD_P, GOAL_BLOCK_RESET)                                      \
    X(GOAL_CONSUME, "consume", GOAL_FWD_NP, GOAL_BLOCK_RESET)                                               \
    X(GOAL_UB_SHOOT, "ub_shoot", GOAL_FWD_NP, GOAL_BLOCK_RESET)                                             \
    X(GOAL_UB_ATTACK, "ub_attack", GOAL_FWD_P, GOAL_BLOCK_RESET)                                            \
    X(GOAL_CLEARUPPERBODY, "clearupperbody", GOAL_FWD_NP, GOAL_BLOCK_RESET)                                 \
    X(GOAL_UB_IDLE, "ub_idle", GOAL_FWD_NP, GOAL_BLOCK_RESET)                                               \
    X(GOAL_BIKE_TRICK, "bike_trick", GOAL_FWD_NONE, GOAL_BLOCK_NONE)                                        \
    X(GOAL_USE_GRENADE, "use_grenade", GOAL_FWD_P, GOAL_BLOCK_RESET)                                        \
    X(GOAL_CHARGE, "charge", GOAL_FWD_N, GOAL_BLOCK_KEPT)                                                   \
    X(GOAL_WEAPONIMPACT, "weaponimpact", GOAL_FWD_P, GOAL_BLOCK_RESET)                                      \
    X(GOAL_VOMIT, "vomit", GOAL_FWD_NP, GOAL_BLOCK_RESET)                                                   \
    X(GOAL_BACK_UP, "back up", GOAL_FWD_N, GOAL_BLOCK_RESET)                                                \
    X(GOAL_BUTTON_PRESS, "button_press", GOAL_FWD_P, GOAL_BLOCK_RESET)                                      \
    X(GOAL_BEING_CARRIED, "being_carried", GOAL_FWD_N, GOAL_BLOCK_RESET)                                    \
    X(GOAL_LOOTER_STUN, "looter_stun", GOAL_FWD_P, GOAL_BLOCK_RESET)                                        \
    X(GOAL_MICROGAME, "microgame", GOAL_FWD_P, GOAL_BLOCK_RESET)                                            \
    X(GOAL_SLOTMACHINE, "slotmachine", GOAL_FWD_P, GOAL_BLOCK_RESET)                                        \
    X(GOAL_PUSHABLE, "pushable", GOAL_FWD_P, GOAL_BLOCK_RESET)                                              \
    X(GOAL_EJECTED, "ejected", GOAL_FWD_NP, GOAL_BLOCK_RESET)                                               \
    X(GOAL_PLANTPIKE, "plantpike", GOAL_FWD_P, GOAL_BLOCK_KEPT)                                             \
    X(GOAL_RIDEABLE, "rideable", GOAL_FWD_P, GOAL_BLOCK_KEPT)                                               \
    X(GOAL_SPIN, "spin", GOAL_FWD_NP, GOAL_BLOCK_KEPT)                                                      \
    X(GOAL_RIDEPUSHABLE, "ridepushable", GOAL_FWD_NP, GOAL_BLOCK_RESET)
// clang-format on

enum eActorGoal : int32_t {
#define GM_ACTOR_GOAL_ENUM(enumerator, name, forward, block) enumerator,
    GM_ACTOR_GOALS(GM_ACTOR_GOAL_ENUM)
#undef GM_ACTOR_GOAL_ENUM
        NUM_ACTOR_GOALS
};
static_assert(NUM_ACTOR_GOALS == 52);

// The goal's debug name; "" outside the table.
const char* GetActorGoalName(int32_t goal);

// The table's forwarding and block columns by goal id.
inline constexpr uint8_t GOAL_FORWARD_SETS[NUM_ACTOR_GOALS] = {
#define GM_ACTOR_GOAL_FORWARD(enumerator, name, forward, block) forward,
    GM_ACTOR_GOALS(GM_ACTOR_GOAL_FORWARD)
#undef GM_ACTOR_GOAL_FORWARD
};
inline constexpr uint8_t GOAL_COMMAND_BLOCKS[NUM_ACTOR_GOALS] = {
#define GM_ACTOR_GOAL_BLOCK(enumerator, name, forward, block) block,
    GM_ACTOR_GOALS(GM_ACTOR_GOAL_BLOCK)
#undef GM_ACTOR_GOAL_BLOCK
};
// Whether the owner of the forwarding set (GOAL_FWD_N or GOAL_FWD_P) hands the goal on; false outside
// the table.
constexpr bool IsGoalForwardedBy(int32_t goal, uint8_t owner) {
    return goal >= 0 && goal < NUM_ACTOR_GOALS && (GOAL_FORWARD_SETS[goal] & owner) != 0;
}
// Whether the command's per-frame reset leaves the goal's block as its last writer left it.
constexpr bool IsGoalBlockKept(int32_t goal) {
    return goal >= 0 && goal < NUM_ACTOR_GOALS && GOAL_COMMAND_BLOCKS[goal] == GOAL_BLOCK_KEPT;
}

class cHumanActor;

// One behaviour of a human actor, run by the actor's goal block while it is the current goal of its
// channel. The goal kinds derive from it and add their parameter block and working fields.
class cGoal {
public:
    explicit cGoal(cHumanActor* actor = nullptr) : mActor(actor) {}
    virtual ~cGoal() = default;
    // Puts the goal's data back to its initial values.
    virtual void Reset() {}
    // Once, when the goal becomes the current goal of its channel.
    virtual void Enter() {}
    // When the goal stops being current; the block calls it for throw, script, remote_anim and
    // zombiegrapple only.
    virtual void Exit() {}
    // Every frame the goal is current.
    virtual bool Update() = 0;
    // An object is going: the goal lets go of it. Whether it held it.
    virtual bool ForgetObject(const void* object) {
        (void)object;
        return false;
    }

    cHumanActor* GetActor() const { return mActor; }

protected:
    cHumanActor* mActor;  // the owner, never changed
};

// A target as the goal record names it: an actor by its combined slot (kind 0) or a zombie by its id
// (kind 1); kind 2 is the fresh record's "none". The receiver uses it only while mValid is set.
struct tAnimGoalTarget {
    static constexpr int32_t KIND_ACTOR = 0;
    static constexpr int32_t KIND_ZOMBIE = 1;
    static constexpr int32_t KIND_NONE = 2;
    static constexpr int32_t NUM_ACTOR_SLOTS = 14;
    int32_t mId = 0;
    int32_t mKind = KIND_NONE;
    int32_t mValid = 0;
};
// The NPC target's kinds (the AI target's) the wire kinds stand for: actor, zombie, none for anything
// else.
constexpr int32_t AI_TARGET_KIND_NONE = tAITarget::KIND_NONE;
constexpr int32_t AI_TARGET_KIND_ACTOR = tAITarget::KIND_ACTOR;
constexpr int32_t AI_TARGET_KIND_ZOMBIE = tAITarget::KIND_ZOMBIE;
int32_t AITargetKindFromWire(int32_t wireKind);
// KIND_NONE for anything but an actor or a zombie target.
int32_t WireKindFromAITarget(int32_t aiKind);

// The status info's replicated sub-record, 68 bytes on the wire at record offset 112.
struct tReplicatedSubRecord {
    static constexpr int32_t NUM_NPC_VALUES = 5;
    static constexpr int32_t NUM_CARRIED_WORDS = 9;
    float mStartTime = -1.0f;                  // +0
    int32_t mCount = 1;                        // +4
    float mNPCValues[NUM_NPC_VALUES] = {};     // +8: the NPC block's values
    float mLedgeHeight = 0.0f;                 // +28: the NPC's ledge height while climbing
    uint32_t mWords[NUM_CARRIED_WORDS] = {};   // +32: carried from owner to replica unread
};

// One arm target a rerodipath NPC's partner animation sets, 44 bytes on the wire.
struct tPartnerTarget {
    static constexpr int32_t NUM_CARRIED_WORDS = 3;
    uint32_t mActive = 0;                      // +0
    float mRoll = 0.0f;                        // +4
    float mHeading = 0.0f;                     // +8
    float mPitch = 0.0f;                       // +12
    float mWeight = 0.0f;                      // +16
    COORD3 mPosition{0.0f, 0.0f, 0.0f};        // +20
    uint32_t mWords[NUM_CARRIED_WORDS] = {};   // +32: carried unread
};

// The rerodipath NPC block, record offsets 192 to 308: values 0 and 1 at 192, the two partner targets
// at 200 and 244, values 2 to 5 at 288 and the byte's word at 304.
struct tRerodipathBlock {
    static constexpr int32_t NUM_VALUES = 6;
    float mValues[NUM_VALUES] = {};
    tPartnerTarget mPartners[2];
    uint8_t mByte = 0;
};

// The animation goal an actor reports to the network peer: 316 bytes on the wire, written and read
// field by field, little-endian.
struct tAnimGoalRecord {
    static constexpr int32_t WIRE_SIZE = 316;
    static constexpr uint32_t NO_ANIM_STATE = 891;
    static constexpr uint32_t STATE_MASK = 0x3FF;
    static constexpr uint32_t MARKER_SHIFT = 10;
    static constexpr uint32_t MARKER_MASK = 0xFFu << MARKER_SHIFT;
    static constexpr uint32_t SESSION_BIT = 1u << 18;
    // The goal-word bits a peer acts on: the state, the marker and the session bit.
    static constexpr uint32_t GOAL_WORD_MASK = 0x7FFFF;
    static constexpr float SEND_DISTANCE_SQUARED = 1.0f;
    static constexpr float SEND_HEADING = 0.17453294f;  // ten degrees
    static constexpr float SEND_VELOCITY_SQUARED = 0.0625f;
    // Presence word bits and presence flag bits, as the online AI computes them from the record.
    static constexpr uint32_t PRESENT_MAIN_STATE = 1u << 0;
    static constexpr uint32_t PRESENT_UPPER_STATE = 1u << 1;
    static constexpr uint32_t PRESENT_TARGET = 1u << 2;
    static constexpr uint32_t PRESENT_RERODIPATH = 1u << 3;

    float mHeading = 0.0f;                              // 0
    COORD3 mPosition{0.0f, 0.0f, 0.0f};                 // 4
    COORD3 mUp{0.0f, 1.0f, 0.0f};                       // 16
    COORD3 mVelocity{0.0f, 0.0f, 0.0f};                 // 28
    uint32_t mWord = 0;                                 // 40: the send sequence
    uint32_t mGoalWord = NO_ANIM_STATE;                 // 44: main controller state, marker, session bit
    uint32_t mGoalWordAfter = 0;                        // 48: its animation's name hash
    float mGoalTime = 0.0f;                             // 52: its normalised time
    uint32_t mSecondGoalWord = NO_ANIM_STATE;           // 56: the upper-body controller's entry
    uint32_t mSecondGoalWordAfter = 0;                  // 60
    float mSecondGoalTime = 0.0f;                       // 64
    float mDesiredHeading = 0.0f;                       // 68
    float mStatusValue = 0.0f;                          // 72
    uint8_t mStatusFlags[2] = {};                       // 76
    COORD3 mStatusVector{0.0f, 0.0f, 0.0f};             // 80
    float mStatusValue2 = 0.0f;                         // 92
    uint8_t mStatusFlags2[3] = {};                      // 96
    tAnimGoalTarget mTarget;                            // 100
    tReplicatedSubRecord mSubRecord;                    // 112
    int32_t mNPCValue = 0;                              // 180
    float mStatusValue3 = 0.0f;                         // 184
    uint8_t mHasRerodipath = 0;                         // 188
    tRerodipathBlock mRerodipath;                       // 192
    uint32_t mPresence = 0;                             // 308
    uint16_t mPresenceFlags = 0;                        // 312

    void Reset() { *this = tAnimGoalRecord{}; }
    // The main and upper-body states; 891 and above are no state.
    int32_t MainState() const { return StateOf(mGoalWord); }
    int32_t UpperBodyState() const { return StateOf(mSecondGoalWord); }
    static int32_t StateOf(uint32_t word) {
        const uint32_t state = word & STATE_MASK;
        return static_cast<int32_t>(state >= NO_ANIM_STATE ? NO_ANIM_STATE : state);
    }
    // Whether this record differs enough from the last one sent to be sent: a state, marker, session
    // bit or animation change of either controller, a move of a unit or more, a turn of ten degrees or
    // more, or a change of speed of a quarter unit or more. The times are not compared.
    bool HasChanged(const tAnimGoalRecord& last) const;
    // The presence word and flags from the record's contents.
    void ComputePresence();
    // The record's wire form into exactly WIRE_SIZE bytes.
    void Write(uint8_t (&out)[WIRE_SIZE]) const;
    // Reads a record a peer sent. False, and the record untouched, unless the bytes are exactly
    // WIRE_SIZE and every float is finite. What it keeps is made safe to apply: states 891 and above
    // read as no state, a target of another kind or outside the actor slots is no target, and a
    // zero up axis reads as straight up.
    bool Read(const uint8_t* bytes, int32_t length);
};

// What the goal record carries from the owner's status info to the same fields of the replica's, and
// what a replica keeps of the record it applied last.
struct tReplicatedStatus {
    float mValue = 0.0f;
    uint8_t mFlags[2] = {};
    COORD3 mVector{0.0f, 0.0f, 0.0f};
    float mValue2 = 0.0f;
    uint8_t mFlags2[3] = {};
    tAnimGoalTarget mTarget;
    tReplicatedSubRecord mSubRecord;
    int32_t mNPCValue = 0;
    float mValue3 = 0.0f;
    // A rerodipath NPC's partner values and arm targets.
    tRerodipathBlock mRerodipath;
    // The main state the owner's animation is in, and its whole record.
    int32_t mRemoteState = static_cast<int32_t>(tAnimGoalRecord::NO_ANIM_STATE);
    tAnimGoalRecord mReceivedGoal;
};

// The human actor's record of the goals it sends and receives.
struct tAnimGoalSync {
    static constexpr uint32_t FLAG_APPLIED = 1u << 7;
    static constexpr uint32_t FLAG_WAITING = 1u << 9;
    static constexpr uint32_t FLAG_LAST_SENT = 1u << 12;
    static constexpr uint32_t PEER_VALUE_SHIFT = 13;
    static constexpr uint32_t PEER_VALUE_MASK = 0x1Fu << PEER_VALUE_SHIFT;
    // What Reset clears: bits 0 to 11 and the peer value; which record was sent last stays.
    static constexpr uint32_t RESET_MASK = 0xFFFu | PEER_VALUE_MASK;
    // The send timer sends at the latest when it is down to this; the interval stays in its range.
    static constexpr float SEND_DUE = 0.01f;
    static constexpr float MIN_SEND_INTERVAL = 0.1f;
    static constexpr float MAX_SEND_INTERVAL = 1.0f;
    static constexpr float EXPIRED_INTERVAL_SCALE = 1.5f;
    static constexpr float CHANGED_INTERVAL_SCALE = 0.5f;
    // The main states in which a change is never sent early.
    static constexpr int32_t STATE_FEEDING = 150;
    static constexpr int32_t STATE_REVIVAL = 627;

    enum eSend : int32_t { SEND_NONE, SEND_CHANGED, SEND_EXPIRED };

    uint32_t mFlags = 0;
    tAnimGoalRecord mRecords[2];
    float mSendTimer = 0.0f;
    float mSendRate = 0.0f;  // the send interval

    void Reset();
    // The owner's current record: the last one sent on a change.
    tAnimGoalRecord& Current() { return mRecords[(mFlags & FLAG_LAST_SENT) != 0 ? 1 : 0]; }
    int32_t GetSequence() const { return static_cast<int32_t>((mFlags & PEER_VALUE_MASK) >> PEER_VALUE_SHIFT); }
    // One frame's send decision for a freshly built record: nothing for a record without a main
    // state; before the timer is due only a change (no pending request, not feeding or reviving) is
    // sent, and stored as the current record; once due the record is sent as it is. A send sets the
    // interval and the timer.
    eSend DecideSend(const tAnimGoalRecord& fresh, bool requestPending, float frameTime);
    // The sequence (bits 13 to 17) goes on by one (modulo 32) with each record handed to the session;
    // the other bits stay.
    void IncrementAnimGoalSequence();
    // The send timer counts down by the frame time and stops at 0.
    void CountDownAnimGoalTimer(float frameTime) { mSendTimer = std::max(0.0f, mSendTimer - frameTime); }
    // The receive side: the buffer a received record goes into (bit 12 set: the first), and the
    // switch to it once applied. Take answers the record to apply, or null when none is waiting.
    tAnimGoalRecord& ReceiveBuffer() { return mRecords[(mFlags & FLAG_LAST_SENT) != 0 ? 0 : 1]; }
    const tAnimGoalRecord* TakeReceived();
};

// The gifts a survivor takes, by name; the player's record keeps one "given" byte per entry.
constexpr int32_t NUM_GIFT_ITEMS = 12;
extern const char* const gGiftItemNames[NUM_GIFT_ITEMS];
// The entry of the name (exact), or -1.
int32_t FindGiftItem(const char* name);
// Whether the item would be a new gift: not given yet, or not a gift of the table at all.
bool IsNewGift(const char* name, const uint8_t (&given)[NUM_GIFT_ITEMS]);
