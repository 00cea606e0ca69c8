// The goal ids with their names, the goal base, and the record of the animation goal a human actor
// reports to its network peers with the test of when it must be sent again.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

// X(enumerator, debug name): the goal ids 0 to 51.
// clang-format off
#define GM_ACTOR_GOALS(X)                                                                                   \
    X(GOAL_NONE, "none") X(GOAL_IDLE, "idle") X(GOAL_RUN, "run") X(GOAL_JUMP, "jump")                       \
    X(GOAL_TERINT, "terint") X(GOAL_PICKUP, "pickup") X(GOAL_PUTDOWN, "putdown") X(GOAL_FALL, "fall")       \
    X(GOAL_ATTACK, "attack") X(GOAL_SURVIVORATTACK, "survivorattack") X(GOAL_VEHICLE, "vehicle")            \
    X(GOAL_HITREACTION, "hitreaction") X(GOAL_ZOMBIEHITREACTION, "zombiehitreaction")                       \
    X(GOAL_LADDER, "ladder") X(GOAL_LEDGE, "ledge") X(GOAL_SHOOT, "shoot") X(GOAL_THROW, "throw")            \
    X(GOAL_DEAD, "dead") X(GOAL_DODGE, "dodge") X(GOAL_SCRIPT, "script") X(GOAL_BOSSGOAL, "bossgoal")        \
    X(GOAL_BOSSMELEE, "bossmelee") X(GOAL_VEHICLE_ATTACK, "vehicle_attack") X(GOAL_REMOTE_ANIM, "remote_anim") \
    X(GOAL_PIVOT, "pivot") X(GOAL_ROLLABLE, "rollable") X(GOAL_CANNON, "cannon")                             \
    X(GOAL_ZOMBIEGRAPPLE, "zombiegrapple") X(GOAL_HOLDZOMBIE, "holdzombie")                                  \
    X(GOAL_BOSSMINIGAME, "bossminigame") X(GOAL_CONSUME, "consume") X(GOAL_UB_SHOOT, "ub_shoot")             \
    X(GOAL_UB_ATTACK, "ub_attack") X(GOAL_CLEARUPPERBODY, "clearupperbody") X(GOAL_UB_IDLE, "ub_idle")       \
    X(GOAL_BIKE_TRICK, "bike_trick") X(GOAL_USE_GRENADE, "use_grenade") X(GOAL_CHARGE, "charge")             \
    X(GOAL_WEAPONIMPACT, "weaponimpact") X(GOAL_VOMIT, "vomit") X(GOAL_BACK_UP, "back up")                   \
    X(GOAL_BUTTON_PRESS, "button_press") X(GOAL_BEING_CARRIED, "being_carried")                              \
    X(GOAL_LOOTER_STUN, "looter_stun") X(GOAL_MICROGAME, "microgame") X(GOAL_SLOTMACHINE, "slotmachine")     \
    X(GOAL_PUSHABLE, "pushable") X(GOAL_EJECTED, "ejected") X(GOAL_PLANTPIKE, "plantpike")                   \
    X(GOAL_RIDEABLE, "rideable") X(GOAL_SPIN, "spin") X(GOAL_RIDEPUSHABLE, "ridepushable")
// clang-format on

enum eActorGoal : int32_t {
#define GM_ACTOR_GOAL_ENUM(enumerator, name) enumerator,
    GM_ACTOR_GOALS(GM_ACTOR_GOAL_ENUM)
#undef GM_ACTOR_GOAL_ENUM
        NUM_ACTOR_GOALS
};
static_assert(NUM_ACTOR_GOALS == 52);

// The goal's debug name; "" outside the table.
const char* GetActorGoalName(int32_t goal);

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

// The animation goal an actor reports to the network peer.
struct tAnimGoalRecord {
    static constexpr uint32_t NO_ANIM_STATE = 891;
    // The goal-word bits a peer acts on.
    static constexpr uint32_t GOAL_WORD_MASK = 0x7FFFF;
    static constexpr float SEND_DISTANCE_SQUARED = 1.0f;
    static constexpr float SEND_HEADING = 0.17453294f;  // ten degrees
    static constexpr float SEND_VELOCITY_SQUARED = 0.0625f;

    float mHeading = 0.0f;
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    COORD3 mUp{0.0f, 1.0f, 0.0f};
    COORD3 mVelocity{0.0f, 0.0f, 0.0f};
    uint32_t mWord = 0;
    uint32_t mGoalWord = NO_ANIM_STATE;  // low 10 bits: the animation state
    uint32_t mGoalWordAfter = 0;
    uint32_t mFurtherWord = 0;
    uint32_t mSecondGoalWord = NO_ANIM_STATE;
    uint32_t mSecondGoalWordAfter = 0;

    void Reset() { *this = tAnimGoalRecord{}; }
    // Whether this record differs enough from the last one sent to be sent: a goal change, a move of a
    // unit or more, a turn of ten degrees or more, or a change of speed of a quarter unit or more.
    bool NeedsSend(const tAnimGoalRecord& last) const;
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

    uint32_t mFlags = 0;
    tAnimGoalRecord mRecords[2];
    float mSendTimer = 0.0f;
    float mSendRate = 0.0f;

    void Reset();
};

// The gifts a survivor takes, by name; the player's record keeps one "given" byte per entry.
constexpr int32_t NUM_GIFT_ITEMS = 12;
extern const char* const gGiftItemNames[NUM_GIFT_ITEMS];
// The entry of the name (exact), or -1.
int32_t FindGiftItem(const char* name);
// Whether the item would be a new gift: not given yet, or not a gift of the table at all.
bool IsNewGift(const char* name, const uint8_t (&given)[NUM_GIFT_ITEMS]);
