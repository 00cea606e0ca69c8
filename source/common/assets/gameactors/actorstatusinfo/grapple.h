// The zombie grapple and the held zombie: the grapple record with its 39-state table and state
// machine, the grapple's end and hit, the held-zombie links, and the two emergency releases that free
// an actor from a link that went stale. Zombies are kept by generation handle, so a zombie given back
// to the pool reads as none.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cGameActor;
class cZombieInfo;
class cHumanStatusInfo;
class cPlayerZombieMeter;
struct tHitInfo;

// X(state, name, actor hash, player state, survivor state, stage, zombie hash): the grapple table.
// clang-format off
#define GM_GRAPPLE_TABLE(X) \
    X( 0, STANDING_FRONT_ENGAGE, 0xfc5bc4c2u, 525, 525, 0, 0x80c606d1u) \
    X( 1, STANDING_FRONT_IDLE, 0xe58ae7dau, 524, 798, 0, 0x40d825c9u) \
    X( 2, STANDING_FRONT_BITE, 0xc8057724u, 525, 525, 0, 0x57e67977u) \
    X( 3, STANDING_FRONT_PUSHOFF, 0x7fd92defu, 526, 799, 0, 0x0236461cu) \
    X( 4, STANDING_BACK_ENGAGE, 0xd0933708u, 525, 525, 1, 0xfa0e24bbu) \
    X( 5, STANDING_BACK_IDLE, 0xdce08710u, 524, 798, 1, 0x447f92a3u) \
    X( 6, STANDING_BACK_BITE, 0x333d05eeu, 525, 525, 1, 0xc24c625du) \
    X( 7, STANDING_BACK_PUSHOFF, 0x6625e2e5u, 526, 799, 1, 0x02989af6u) \
    X( 8, CROTCH_ENGAGE, 0x4623930fu, 525, 525, 2, 0xfbc5489cu) \
    X( 9, CROTCH_IDLE, 0xdb3a1517u, 524, 798, 2, 0xbd6d8484u) \
    X(10, CROTCH_BITE, 0x09710329u, 525, 525, 2, 0xa207377au) \
    X(11, CROTCH_PUSHOFF, 0x181b4802u, 526, 799, 2, 0xfc9a9cf1u) \
    X(12, FRONT_TAKEN_TO_GROUND, 0xcad0ebbeu, 491, 491, 0, 0xd9d2a1cdu) \
    X(13, BACK_TAKEN_TO_GROUND, 0x50f26db4u, 491, 491, 1, 0x3a930267u) \
    X(14, CROTCH_TAKEN_TO_GROUND, 0x307f2ed3u, 491, 491, 2, 0xd99a2ca0u) \
    X(15, FRONT_ONGROUND_IDLE, 0x4cf420b2u, 494, 494, 0, 0x2a335ca1u) \
    X(16, FRONT_ONGROUND_BITE, 0x9d6b3c8cu, 492, 492, 0, 0x59031ddfu) \
    X(17, FRONT_ONGROUND_PUSHOFF, 0xc892c387u, 493, 493, 0, 0x54897d34u) \
    X(18, BACK_ONGROUND_IDLE, 0x8889ae18u, 494, 494, 1, 0xf0744eabu) \
    X(19, BACK_ONGROUND_BITE, 0x0fadace6u, 492, 492, 1, 0x9f089e55u) \
    X(20, BACK_ONGROUND_PUSHOFF, 0x0a8904edu, 493, 493, 1, 0x191b31feu) \
    X(21, STANDING_FRONT_PUSHOFF_DDT, 0x91e7a064u, 526, 799, 3, 0xb2bb53d7u) \
    X(22, STANDING_BACK_PUSHOFF_DDT, 0xae5f4659u, 526, 799, 4, 0xb43064eau) \
    X(23, GAS_STANDING_FRONT_ENGAGE, 0x17b41968u, 525, 525, 3, 0xd3a660fbu) \
    X(24, GAS_STANDING_FRONT_IDLE, 0x24016970u, 524, 798, 3, 0xc8ef2de3u) \
    X(25, GAS_STANDING_FRONT_BITE, 0x257b76ceu, 525, 525, 3, 0x53157f9du) \
    X(26, GAS_STANDING_FRONT_PUSHOFF, 0x5b4d8f05u, 526, 799, 5, 0xbc670db6u) \
    X(27, GAS_STANDING_BACK_ENGAGE, 0x86a16922u, 525, 525, 4, 0x872400d1u) \
    X(28, GAS_STANDING_BACK_IDLE, 0x6fd08c3au, 524, 798, 4, 0x47361fc9u) \
    X(29, GAS_STANDING_BACK_BITE, 0xf10f2804u, 525, 525, 4, 0x5e447377u) \
    X(30, GAS_STANDING_BACK_PUSHOFF, 0xa0d8da0fu, 526, 799, 6, 0xd08a001cu) \
    X(31, GAS_FRONT_TAKEN_TO_GROUND, 0x9bdd3b14u, 491, 491, 3, 0x7de35627u) \
    X(32, GAS_BACK_TAKEN_TO_GROUND, 0xf9fff91eu, 491, 491, 4, 0xbf735bcdu) \
    X(33, GAS_FRONT_ONGROUND_IDLE, 0x701e6ad8u, 494, 494, 2, 0x7b8302cbu) \
    X(34, GAS_FRONT_ONGROUND_BITE, 0xae736ba6u, 492, 492, 2, 0x36b6e4f5u) \
    X(35, GAS_FRONT_ONGROUND_PUSHOFF, 0x3962a92du, 493, 493, 3, 0x21cf2adeu) \
    X(36, GAS_BACK_ONGROUND_IDLE, 0xab9462b2u, 494, 494, 3, 0xadda6741u) \
    X(37, GAS_BACK_ONGROUND_BITE, 0xfc0b7e8cu, 492, 492, 3, 0x94213affu) \
    X(38, GAS_BACK_ONGROUND_PUSHOFF, 0x4763c587u, 493, 493, 4, 0x73ebbc94u)

// clang-format on

enum eZombieGrappleSequence : int32_t {
    ZOMBIEGRAPPLE_SEQUENCE_NONE = -1,
#define GM_GRAPPLE_ENUM(state, name, actorHash, playerState, survivorState, stage, zombieHash) \
    ZOMBIEGRAPPLE_SEQUENCE_##name = state,
    GM_GRAPPLE_TABLE(GM_GRAPPLE_ENUM)
#undef GM_GRAPPLE_ENUM
        NUM_ZOMBIEGRAPPLE_SEQUENCES
};
static_assert(NUM_ZOMBIEGRAPPLE_SEQUENCES == 39);

struct tGrappleTableRow {
    uint32_t mActorHash;
    int32_t mPlayerState;
    int32_t mSurvivorState;
    int32_t mStage;
    uint32_t mZombieHash;
};

// The row of a grapple state; null outside 0 to 38.
const tGrappleTableRow* GetGrappleTableRow(int32_t state);
// "ZOMBIEGRAPPLE_SEQUENCE_..." of a state; "" outside the table.
const char* GetGrappleStateName(int32_t state);
// The actor hash and the stage of the state's row; 0 outside the table.
uint32_t GetGrappleAnimHash(int32_t state);
int32_t GetGrappleStage(int32_t state);
// The actor hash of the first row whose zombie hash matches; 0 for none.
uint32_t FindActorAnimForZombieAnim(uint32_t zombieHash);
// Whether the animation state is listed in the table's player column (survivor column otherwise).
bool IsGrappleTableAnimState(int32_t animState, bool player);

// A zombie held across frames: the record and the generation it had, so a zombie freed or reused
// since reads as none (the zombie handle's rule, kept here without the zombie states the status's
// includers must not see).
struct tGrappleZombieRef {
    cZombieInfo* mZombie = nullptr;
    uint32_t mGeneration = 0;
    static tGrappleZombieRef Of(cZombieInfo* zombie);
    cZombieInfo* Get() const;
    bool IsSet() const { return mZombie != nullptr; }
    void Clear() { *this = tGrappleZombieRef(); }
};

// The grapple record.
struct tGrappleInfo {
    static constexpr int32_t MAX_EXTRA_ZOMBIES = 8;
    tGrappleZombieRef mZombie;
    COORD3 mZombiePosition{0.0f, 0.0f, 0.0f};
    int32_t mExtraCount = 0;
    tGrappleZombieRef mExtraZombies[MAX_EXTRA_ZOMBIES];
    int32_t mWords[5] = {1, 0, 0, 0, 1};
    float mCooldown = 0.0f;
    int32_t mState = ZOMBIEGRAPPLE_SEQUENCE_NONE;
    int32_t mCounter = 0;
    bool mTakenDown = false;
    bool mClaimPending = false;
    bool mSyncOn = false;
    bool mSyncFlag = false;
    float mEmergencyTimer = 0.0f;
    float mArmsBlend = 0.0f;
    bool mArmsBlendFrozen = false;
    int32_t mMoreWords[4] = {0, 1, 0, 1};
    float mZombieHoldStrength = 2.0f;
    float mLastGrappleCheckTime = 0.0f;
    // What the player's grapple turn reads: the byte that holds the actor's turn in the grapple kinds
    // past the openings, and the zombie's heading less the actor's (wrapped) as the grapple opened,
    // below pi/2 in size for a zombie that came from behind.
    bool mTurnHeld = false;
    float mOpeningAngle = 0.0f;
    // A grappled NPC's kill timer (seconds; the grapple's start sets it, the NPC logic counts it
    // down) and how hard it struggles.
    float mKillTimer = 0.0f;
    float mStruggle = 0.0f;
};

// The grapple and held-zombie part of a human actor's status.
class cZombieGrapple {
public:
    static constexpr float EMERGENCY_SECONDS = 5.0f;
    static constexpr float EMERGENCY_REPEAT_FROM = 4.0f;
    static constexpr float COOLDOWN_SECONDS = 4.5f;  // NPC, day and night alike
    static constexpr float QUICK_ESCAPE_SECONDS = 1.5f;
    static constexpr float END_HIT_STRENGTH = 50.0f;
    static constexpr float COUNTER_KILL_STRENGTH = 9999.0f;
    static constexpr int32_t END_HIT_TYPE = 29;
    static constexpr int32_t END_HIT_REACTION = 27;
    static constexpr int32_t FRONT_COUNTER_SKILL = 2;
    static constexpr int32_t BACK_COUNTER_SKILL = 0;
    static constexpr int32_t ZOMBIE_SYNC_STATE = 885;
    static constexpr float HOLD_STRENGTH_START = 0.75f;
    static constexpr int32_t HELD_ZOMBIE_VALUE = 2;
    static constexpr uint32_t ZOMBIE_DEAD_FLAG = 0x2000;
    // The hold states: IdleWithZombie, PickupZombie, WalkWithZombie, TossZombie.
    static constexpr int32_t HOLD_STATES[4] = {305, 461, 878, 816};

    void Bind(cHumanStatusInfo* status) { mStatus = status; }
    void Reset();

    cZombieInfo* GetGrapplingZombie() const { return mInfo.mZombie.Get(); }
    int32_t GetState() const { return mInfo.mState; }
    uint32_t GetGrappleAnimHash() const { return ::GetGrappleAnimHash(mInfo.mState); }
    int32_t GetGrappleStage() const { return ::GetGrappleStage(mInfo.mState); }
    // The main state is one of the table's states (player or survivor column by actor).
    bool IsInGrappleTableState() const;
    // Starts (a zombie) or clears (null) the grapple.
    void SetGrapplingZombie(cZombieInfo* zombie);
    // One step of the grapple state machine.
    void UpdateGrappleState();
    // To the group's end state, with the grapple's hit and the cooldown.
    void EndGrapple();
    // Drops the grapple as the emergency does (the zombie's link, the extra grapplers, the record);
    // an exclusive cinematic's start lets the players go so.
    void ReleaseGrapple();
    bool CanBeGrappled(bool quick) const;
    // Turns the synchronised zombie animation on (or records it off); 1 when the actor and zombie were
    // grouped, else 0.
    int32_t SetZombieSync(bool on, bool enable);
    void ReleaseExtraGrapplers();
    // Per frame, from the actor's update: the cooldown and both emergency releases.
    void Update(float elapsed);
    void UpdateGrappleEmergencyRelease(float elapsed);
    void UpdatePartnerSyncEmergencyRelease(float elapsed);

    // ---- The held zombie ----
    void SetGrappledZombie(cZombieInfo* zombie);
    cZombieInfo* GetHeldZombie() const { return mHeldZombie.Get(); }
    bool IsHoldingUpdatingZombie() const;
    cZombieInfo* GetHeldZombieIfHolding() const;
    void ReleaseGrappledZombie();
    void ForceClearAnimSyncPartner();
    bool IsInHoldState() const;

    tGrappleInfo mInfo;
    // Tests hand in the zombie meter and take the grapple's hits; null: the scene's meter and its AI
    // manager's hit processing.
    cPlayerZombieMeter* mMeter = nullptr;
    void (*mHitSink)(const tHitInfo& hit) = nullptr;
    // Tests answer whether the player has learned a skill; null: the handler services' answer.
    bool (*mSkillCheck)(int32_t player, int32_t skill) = nullptr;
    bool mHeldZombieReleased = false;
    tGrappleZombieRef mHeldZombie;
    bool mHeldZombieLinkPending = false;
    int32_t mHeldZombieValue = HELD_ZOMBIE_VALUE;
    float mHeldZombieTimer = 0.0f;

private:
    cGameActor* Actor() const;
    cPlayerZombieMeter* Meter() const;
    bool IsPlayer() const;
    bool StatusTimerRunning() const;
    // The opening state from the zombie's heading against the actor's.
    int32_t ChooseOpening(const cZombieInfo& zombie) const;
    void PushAwayExtraGrapplers();
    void DealEndHit(bool counterKill);
    int32_t GroupWithZombie(cZombieInfo* zombie);
    void ClearHeldZombieFields();
    void LetGoOfHeldProp();
    float Now() const;

    cHumanStatusInfo* mStatus = nullptr;
};
