// Every zombie, mercenary and looter of a level is one compact cZombieInfo in the zombie manager's
// array, beside its priority-calc record (position and the state word other subsystems read) and its
// dead-reckon record (the network flags word and two snapshots). The heavy update info and the
// animation record are lent only while the zombie updates or is rendered. The manager owns the
// records; others read them, ask for states and mark the update info.
#pragma once

#include <cmath>
#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/npcai/pathrecord.h"
#include "source/common/ai/zombiehitcounters.h"
#include "source/common/ai/zombiestates.h"
#include "source/common/ai/zombiehandle.h"

class cAIInterface;
class cBaseItem;
class cAnimationPoseBuffer;
class cAnimationPoser;
class cDynamicProp;
class cGameActor;
class cPhysicsObject;
class cProp;
class cScene;
class cZombieAnimSetItem;
class cZombieBehaviourItem;
class cZombieClassItem;
class cZombieInfo;
class cFrustumArray;
struct tZombieAnimController;
struct tAnimation;
struct tZombieAnimNode;
struct tZombieNodeAnimation;
struct tZombiePhysicsEntry;
class cZombieRagdoll;
struct tZombieStateHandlers;
class cModel;
struct tClipInfoRecord;

// What a severed limb piece calls on its parent when its holder lets it go: (parent, piece).
using tSeveredLimbCallback = void (*)(cZombieInfo* parent, cZombieInfo* piece);

// What other subsystems read of a zombie without touching its large records. One per zombie, in the
// manager's parallel array.
struct tZombiePriorityCalcInfo {
    // The state word.
    static constexpr uint32_t STATE_MASK = 0xFF;       // bits 0-7: the current state (57 none)
    static constexpr uint32_t IN_USE = 1u << 8;        // set when the zombie is created
    static constexpr uint32_t RAGDOLL_POSE = 1u << 9;  // the pose comes from a ragdoll
    static constexpr uint32_t RENDERED = 1u << 10;     // mirrors the status flags' rendered bit
    static constexpr uint32_t UPDATING = 1u << 11;     // mirrors the status flags' updating bit
    static constexpr uint32_t HOLDS_POSE_BUFFER = 1u << 12;
    static constexpr uint32_t DEAD = 1u << 13;  // set when health reaches 0
    static constexpr uint32_t KEEP_UPDATING_REQUEST = 1u << 14;
    static constexpr uint32_t BURNING = 1u << 15;   // also asks the manager to keep it updating
    static constexpr uint32_t BODYTYPE_SHIFT = 16;  // bits 16-21
    static constexpr uint32_t BODYTYPE_MASK = 0x3Fu << BODYTYPE_SHIFT;
    static constexpr uint32_t VARIATION_SHIFT = 22;  // bits 22-25: the appearance variation
    static constexpr uint32_t VARIATION_MASK = 0xFu << VARIATION_SHIFT;
    static constexpr uint32_t KEEP_UPDATING = 1u << 26;  // set or cleared with each desired state
    static constexpr uint32_t FREE = 1u << 27;           // the record is in the manager's pool
    static constexpr uint32_t FAR = 1u << 28;            // more than 100 m from the reference players
    static constexpr uint32_t INITIAL_STATE_WORD = FREE | ZOMBIESTATE_NONE;

    COORD3 mPosition{0.0f, 0.0f, 0.0f};  // the feet
    int32_t mOcclusionCell = -1;         // the level's visibility cell, cached by its occlusion test
    uint32_t mStateWord = INITIAL_STATE_WORD;

    // The state byte as the signed number it is.
    int32_t GetState() const { return static_cast<int8_t>(mStateWord & STATE_MASK); }
    void SetState(int32_t state) {
        mStateWord = (mStateWord & ~STATE_MASK) | (static_cast<uint32_t>(state) & STATE_MASK);
    }
    bool Has(uint32_t bits) const { return (mStateWord & bits) != 0; }
    void Set(uint32_t bits, bool on) { mStateWord = on ? (mStateWord | bits) : (mStateWord & ~bits); }
    void Reset() { *this = tZombiePriorityCalcInfo(); }
};

// What one machine last said of a zombie: 24 bytes that travel to the peer.
struct tZombieDeadReckonSnapshot {
    // The packed word.
    static constexpr uint32_t STATE_MASK = 0x3F;  // bits 0-5
    static constexpr uint32_t OWNER_SHIFT = 6;    // bits 6-7: owner bits 0 and 1
    static constexpr uint32_t OWNER_MASK = 0x3u << OWNER_SHIFT;
    static constexpr uint32_t OWNERSHIP_KIND_SHIFT = 8;  // bits 8-9
    static constexpr uint32_t OWNERSHIP_KIND_MASK = 0x3u << OWNERSHIP_KIND_SHIFT;
    static constexpr uint32_t TARGET_KIND_SHIFT = 10;  // bits 10-12: 0 to 4
    static constexpr uint32_t TARGET_KIND_MASK = 0x7u << TARGET_KIND_SHIFT;
    static constexpr uint32_t SEQUENCE_SHIFT = 13;  // bits 13-18
    static constexpr uint32_t SEQUENCE_MASK = 0x3Fu << SEQUENCE_SHIFT;
    static constexpr uint32_t TARGET_ID_SHIFT = 19;  // bits 19-31: 0 to 8191
    static constexpr uint32_t TARGET_ID_MASK = 0x1FFFu << TARGET_ID_SHIFT;

    uint32_t mAnimation = 0;  // the hash of the animation the zombie plays
    float mHeading = 0.0f;
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    uint32_t mPacked = ZOMBIESTATE_NONE;

    int32_t GetState() const { return static_cast<int32_t>(mPacked & STATE_MASK); }
    void SetState(int32_t state) { mPacked = (mPacked & ~STATE_MASK) | (static_cast<uint32_t>(state) & STATE_MASK); }
    int32_t GetSequence() const { return static_cast<int32_t>((mPacked & SEQUENCE_MASK) >> SEQUENCE_SHIFT); }
    void SetSequence(int32_t sequence) {
        mPacked = (mPacked & ~SEQUENCE_MASK) | ((static_cast<uint32_t>(sequence) << SEQUENCE_SHIFT) & SEQUENCE_MASK);
    }
    // Empty again (no animation, heading 0, the origin, state 57); the sequence number stays.
    void Clear() {
        mAnimation = 0;
        mHeading = 0.0f;
        mPosition = COORD3(0.0f, 0.0f, 0.0f);
        mPacked = (mPacked & SEQUENCE_MASK) | ZOMBIESTATE_NONE;
    }
    // ---- The snapshot on the wire (zombiesnapshot.cpp) ----
    int32_t GetTargetKind() const { return static_cast<int32_t>((mPacked & TARGET_KIND_MASK) >> TARGET_KIND_SHIFT); }
    int32_t GetTargetId() const { return static_cast<int32_t>((mPacked & TARGET_ID_MASK) >> TARGET_ID_SHIFT); }
    int32_t GetSenderOwner() const { return static_cast<int32_t>((mPacked & OWNER_MASK) >> OWNER_SHIFT); }
    int32_t GetSenderOwnershipKind() const {
        return static_cast<int32_t>((mPacked & OWNERSHIP_KIND_MASK) >> OWNERSHIP_KIND_SHIFT);
    }
    // Stores the position; a NaN component is reported and the position kept.
    void SetPosition(const COORD3& position);
    // Position and heading are numbers (the writer sends only those, a reader keeps only those).
    // This and the wire body below are inline, in zombiesnapshotwire.h.
    inline bool IsFinite() const;
    // The body: "mAnimation", "mPosition", "mHeading", "mU32" and, with a target kind, "mTargetId",
    // big-endian. The bytes written; 0 (nothing sent) for a snapshot that is not finite or does not
    // fit. The resource id travels in the low 13 bits of "mU32".
    static constexpr int32_t MAX_WIRE_SIZE = 4 + 8 + 2 + 4 + 2;
    static constexpr int32_t MIN_WIRE_SIZE = MAX_WIRE_SIZE - 2;
    inline int32_t Write(int32_t resourceId, uint8_t* buffer, int32_t size) const;
    // A peer's body over exactly the bytes received: false, with the snapshot unchanged, for a short
    // body, trailing bytes or a position or heading that is not a number (logged). Target kinds 5 to
    // 7 mean no target.
    inline bool Read(const uint8_t* buffer, int32_t size, int32_t* resourceId);
    // ---- end of the snapshot on the wire ----
};
static_assert(sizeof(tZombieDeadReckonSnapshot) == 24);

// A zombie's network record: who owns it, what was sent and received, the release handshake.
struct tZombieDeadReckonInfo {
    // The flags word.
    static constexpr uint32_t OWNER_MASK = 0x7;  // bits 0-2: the owning player 0 to 3, 4 nobody
    static constexpr int32_t OWNER_NONE = 4;
    static constexpr uint32_t OWNERSHIP_KIND_SHIFT = 3;  // bits 3-4: the local ownership kind
    static constexpr uint32_t OWNERSHIP_KIND_MASK = 0x3u << OWNERSHIP_KIND_SHIFT;
    static constexpr uint32_t RECEIVED_KIND_SHIFT = 5;  // bits 5-6: the kind last received
    static constexpr uint32_t RECEIVED_KIND_MASK = 0x3u << RECEIVED_KIND_SHIFT;
    static constexpr uint32_t SNAPSHOT_WAITING = 1u << 7;  // a received snapshot waits to be followed
    static constexpr uint32_t SNAPSHOT_APPLIED = 1u << 8;
    static constexpr uint32_t BACKOFF = 1u << 9;
    static constexpr uint32_t NETWORK_DATA = 1u << 10;
    static constexpr uint32_t OWNERSHIP_LOCK = 1u << 11;
    static constexpr uint32_t CURRENT_SNAPSHOT = 1u << 12;  // 0 the first snapshot is current, 1 the second
    static constexpr uint32_t SEND_COUNTDOWN_SHIFT = 13;    // bits 13-17
    static constexpr uint32_t SEND_COUNTDOWN_MASK = 0x1Fu << SEND_COUNTDOWN_SHIFT;
    static constexpr uint32_t SPARED = 1u << 18;  // spared by the destruction in a radius
    static constexpr uint32_t QUEUED_FOR_RELEASE = 1u << 19;
    static constexpr uint32_t RELEASE_STATE_SHIFT = 20;  // bits 20-22: the release handshake
    static constexpr uint32_t RELEASE_STATE_MASK = 0x7u << RELEASE_STATE_SHIFT;
    static constexpr uint32_t POSITION_BLEND = 1u << 23;  // a position correction is blended in

    uint32_t mFlags = 0;
    tZombieDeadReckonSnapshot mSnapshots[2];
    cZombieInfo* mZombie = nullptr;  // back pointer, set by the manager
    float mAuthorityTimer = 0.0f;
    float mBackoffTimer = 0.0f;

    int32_t GetOwner() const { return static_cast<int32_t>(mFlags & OWNER_MASK); }
    tZombieDeadReckonSnapshot& GetCurrentSnapshot() { return mSnapshots[(mFlags & CURRENT_SNAPSHOT) != 0 ? 1 : 0]; }
    const tZombieDeadReckonSnapshot& GetCurrentSnapshot() const {
        return mSnapshots[(mFlags & CURRENT_SNAPSHOT) != 0 ? 1 : 0];
    }
    // The frames left before the zombie is sent again (bits 13-17).
    int32_t GetSendDelay() const {
        return static_cast<int32_t>((mFlags & SEND_COUNTDOWN_MASK) >> SEND_COUNTDOWN_SHIFT);
    }
    void SetSendDelay(int32_t frames) {
        mFlags = (mFlags & ~SEND_COUNTDOWN_MASK) |
                 ((static_cast<uint32_t>(frames) << SEND_COUNTDOWN_SHIFT) & SEND_COUNTDOWN_MASK);
    }
    // One frame off the send delay; at 0 the word stays as it is (the field never wraps to 31).
    void DecrementSendDelay() {
        if (GetSendDelay() != 0) SetSendDelay(GetSendDelay() - 1);
    }
};


// A dead-reckoning record copied field by field: the first word, the heading and position, and the
// whole packed word, every bit of it. The destination.
inline tZombieDeadReckonSnapshot& CopyZombieSyncRecord(tZombieDeadReckonSnapshot& destination,
                                                      const tZombieDeadReckonSnapshot& source) {
    destination.mAnimation = source.mAnimation;
    destination.mHeading = source.mHeading;
    destination.mPosition = source.mPosition;
    destination.mPacked = source.mPacked;
    return destination;
}

// A peer's heading or position that is not a finite number would spread into the zombie's facing.
inline bool IsZombieSyncRecordFinite(const tZombieDeadReckonSnapshot& record) {
    return std::isfinite(record.mHeading) && std::isfinite(record.mPosition.x) && std::isfinite(record.mPosition.y) &&
           std::isfinite(record.mPosition.z);
}

// A received record goes into the snapshot that is not current (bit 0x1000 set: the first), which a
// second record before the zombie reads it overwrites; bit 0x400 says one has arrived. The copy.
inline tZombieDeadReckonSnapshot& StoreReceivedZombieSyncRecord(tZombieDeadReckonInfo& holder,
                                                               const tZombieDeadReckonSnapshot& record) {
    tZombieDeadReckonSnapshot& slot =
        holder.mSnapshots[(holder.mFlags & tZombieDeadReckonInfo::CURRENT_SNAPSHOT) != 0 ? 0 : 1];
    CopyZombieSyncRecord(slot, record);
    holder.mFlags |= tZombieDeadReckonInfo::NETWORK_DATA;
    return slot;
}


// What the hits, the fading, the grapples and the held prop leave on a zombie: the first part of its
// update info, also kept alone by records that are not fully built.
struct tZombieBodyPart {
    float mFadeTimer = -1.0f;  // negative while the body is not fading; the fade starts at 0
    int32_t mHitAnimation = -1;  // the current hit animation's name hash
    bool mLatched = false;
    cDynamicProp* mLatchProp = nullptr;
    // What the damage, grapple and riding events leave on the body.
    static constexpr int32_t ATTACKER_NONE = 0;
    static constexpr int32_t ATTACKER_ACTOR = 1;
    static constexpr int32_t ATTACKER_ZOMBIE = 2;
    cDynamicProp* mLastHitProp = nullptr;
    int32_t mLastAttackerKind = ATTACKER_NONE;
    const void* mLastAttacker = nullptr;
    float mHitMagnitude = 0.0f;
    float mReactionCountdown = -1.0f;
    int32_t mReactionState = 4;  // 4: no reaction under way
    float mStateBlendTime = -1.0f;
    cGameActor* mGrabbedActor = nullptr;    // the actor this zombie holds
    bool mGrappling = false;                // this machine runs the zombie's grapple
    int32_t mGrappleSyncBone = -1;          // where the grabbed actor is held
    cGameActor* mGrapplingActor = nullptr;  // an actor holding this zombie
    cDynamicProp* mHeldProp = nullptr;
    cDynamicProp* mInteractionTarget = nullptr;
    int32_t mInteractionAnchor = -1;
    cDynamicProp* mRideProp = nullptr;
    bool mRiding = false;
    bool mGasDeath = false;
    // Where the zombie wanders to, once it has a point (the wander probe's, or a co-op step's).
    COORD3 mWanderTarget{0.0f, 0.0f, 0.0f};
    bool mHasWanderTarget = false;
    // The turn an animation allows: the heading the body turns towards, its turn mode (4 limits the
    // rate), the heading the turn started from, when it started (-1: not yet) and the offset still to
    // turn.
    static constexpr int32_t TURN_MODE_LIMITED = 4;
    float mTargetHeading = 0.0f;
    int32_t mTurnMode = 0;
    float mTurnReference = 0.0f;
    float mTurnStartTime = -1.0f;
    float mTurnOffset = 0.0f;
    // What the zombie's animation events leave on the body: the event-flag word, the push-back speed,
    // the animation time scale, the lunge flag, the previous holder and the angle between the zombie
    // and its holder, which the hold code keeps.
    static constexpr uint32_t EVENT_PUSH_BACK = 0x02;
    static constexpr uint32_t EVENT_GRAPPLE_ALLOWED = 0x08;
    static constexpr uint32_t EVENT_PUSH_BACK_SPEED = 0x10;
    static constexpr uint32_t EVENT_EARLY_GETUP = 0x40;
    static constexpr uint32_t EVENT_FALLS_IN_AIR = 0x80;
    static constexpr int32_t HELD_SYNC_BONE = 34;
    uint32_t mEventFlags = 0;
    float mPushBackSpeed = 0.0f;
    float mAnimTimeScale = 1.0f;
    bool mLunge = false;
    // Set while the zombie dies in a grapple: its bites go on until the grapple ends.
    bool mDying = false;
    cGameActor* mPreviousHolder = nullptr;
    float mHolderRelativeAngle = 0.0f;
    // The last hit's direction against the zombie's heading, as the hit reaction choice found it.
    float mLastHitAngle = 0.0f;
    // Melee passes this zombie by; and melee may strike its body again within one animation.
    bool mNoMelee = false;
    bool mRepeatedMeleeHits = false;
};

// An entry of a zombie's target list.
struct tZombieTarget {
    static constexpr int32_t KIND_NONE = 0;
    static constexpr int32_t KIND_PROP = 1;
    static constexpr int32_t KIND_ACTOR = 2;
    static constexpr int32_t KIND_ZOMBIE = 3;
    static constexpr int32_t KIND_LOCATION = 4;
    static constexpr float NO_DISTANCE_SQ = 10000.0f;  // the cached distance of an entry of no kind

    tZombieTarget() = default;
    tZombieTarget(int32_t kind, const void* object, float distanceSq)
        : mKind(kind), mObject(object), mDistanceSq(distanceSq) {}

    int32_t mKind = KIND_NONE;
    const void* mObject = nullptr;
    float mDistanceSq = NO_DISTANCE_SQ;
    // The handle the entry was added with, resolved each frame: an object gone since drops the entry.
    // An entry written without one is taken as it stands.
    tPropHandle mProp;
    tActorHandle mActor;
    tZombieHandle mZombie;
    // A location's point and stored value.
    COORD3 mLocation{0.0f, 0.0f, 0.0f};
    int32_t mLocationValue = 0;
};

// A location a zombie can be sent to; the record is named by the entry and its point copied in.
struct tZombieLocation {
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    int32_t mValue = 0;
};

// The props stuck into or held by a zombie: at most 8, held by handle so that a prop gone from the
// world is never reached through a zombie. A prop added to a full list takes entry 0.
class cZombieAttachedPropInfo {
public:
    static constexpr int32_t MAX_PROPS = 8;
    // At most this many distinct item kinds are told apart by CountKinds.
    static constexpr int32_t MAX_COUNTED_KINDS = 8;
    tPropHandle mProps[MAX_PROPS];
    int32_t mCount = 0;
    // False when the prop is none or listed already.
    bool Add(cDynamicProp* prop);
    // Swap-removes the prop; its index, or the count when it was not listed.
    int32_t Remove(const cDynamicProp* prop);
    bool Contains(const cDynamicProp* prop) const;
    // Entry n's prop; null for an index outside the list or a prop that has left the world.
    cDynamicProp* Get(int32_t n) const { return n >= 0 && n < mCount && n < MAX_PROPS ? mProps[n].Get() : nullptr; }
    // Entries whose props have left the world go (the last entry takes each one's place); how many went.
    int32_t DropGone();
    void Clear() { *this = cZombieAttachedPropInfo(); }
    // For each listed prop the predicate accepts: its game object lets go, and every machine is told
    // that it left the zombie (the handler of that event takes it off the list). How many were let go.
    int32_t DetachIf(bool (*predicate)(const cDynamicProp& prop), cZombieInfo& zombie);
    int32_t DetachAll(cZombieInfo& zombie);
    // The number of distinct item kinds (item name hashes) among the props, at most MAX_COUNTED_KINDS.
    int32_t CountKinds() const;
    // The zombie's frame step for its props: those gone from the world leave the list.
    void Update(float dt);
};

// What the trip bands and the ledge probe found: the step height and the direction it lies in.
inline constexpr int32_t NUM_ZOMBIE_TRIP_BANDS = 3;
// The zombie manager's low-frequency-check pools.
inline constexpr int32_t NUM_ZOMBIE_LOW_FREQUENCY_POOLS = 11;

// What the zombie manager lends a zombie while it updates.
struct tZombieUpdateInfo : tZombieBodyPart {
    float mSettleTime = 0.0f;  // the seconds the zombie still settles after it started updating
    bool mReaction = false;    // the zombie shows a hit reaction now
    int32_t mState = 0;        // 2: the zombie is being given back
    int32_t mPushedFlag = 0;   // the push-aside rule sets 1
    int32_t mPushedMode = 0;   // and 2
    // The state the zombie left last; the state machine writes it.
    int32_t mPreviousState = ZOMBIESTATE_NONE;
    // The targets, each kind and object at most once.
    static constexpr int32_t MAX_TARGETS = 15;
    tZombieTarget mTargets[MAX_TARGETS];
    int32_t mNumTargets = 0;
    int32_t mCurrentTarget = -1;
    // Freezing: state 2 is frozen; with a target level above 0.9 the zombie takes no other state.
    static constexpr int32_t FREEZE_STATE_FROZEN = 2;
    static constexpr int32_t FREEZE_STATE_NONE = 4;
    int32_t mFreezeState = FREEZE_STATE_NONE;
    float mTargetFreezeLevel = 0.0f;
    // Where the physics body stood after the last physics step.
    COORD3 mBodyPosition{0.0f, 0.0f, 0.0f};
    int32_t mRenderModelSlot = -1;
    // The actor holding the zombie (in the held-by-actor state).
    cGameActor* mHoldingActor = nullptr;
    // The reaction the zombie is asked to play.
    struct tMoveRequest {
        bool mPendingHit = false;
        uint32_t mAnimation = 0;  // the reaction animation's key
        float mHeading = 0.0f;
        bool mRestart = false;
    };
    tMoveRequest mMoveRequest;
    // ---- What the per-frame update keeps here ----
    float mAttackCooldown = 0.0f;  // counts down by the frame time
    bool mAnimationActive = false;
    // A severed limb piece still linked to the zombie it came from: the parent, its generation when
    // the piece was made (a parent freed or reused since is no parent), and what the release calls.
    cZombieInfo* mSeveredParent = nullptr;
    uint32_t mSeveredParentGeneration = 0;
    tSeveredLimbCallback mSeveredCallback = nullptr;
    cZombieRagdoll* mRagdoll = nullptr;  // a slot of the zombie asset physics manager's ragdoll pool
    bool mRagdollPoseSource = false;     // the ragdoll drives the pose
    static constexpr uint8_t PROBE_STATUS_ACTIVE = 0x1;
    uint8_t mProbeStatus = 0;
    // ---- end of the per-frame update's fields ----
    // ---- What the body and the animation keep here ----
    float mBodyHeading = 0.0f;  // the body's heading after the last physics step
    float mVerticalSpeed = 0.0f;
    float mVelocityScale = 1.0f;
    float mSpeed = 0.0f;           // the speed the animation is told of
    int32_t mAnimEventKind = 0;    // 1 to 6 while a hit-reaction animation event runs
    uint8_t mStatusBytes[2] = {};  // bit 7 of each chooses the reacting and the dynamic body modes
    static constexpr uint8_t STATUS_BODY_MODE_BIT = 0x80;
    // Bit 0 of the second status byte: a grab test found the line to the target blocked.
    static constexpr uint8_t STATUS_GRAB_BLOCKED = 0x1;
    // The second flag byte: bit 1 the push-back, bit 4 knocked by a zombie.
    static constexpr uint8_t FLAG2_PUSH_BACK = 0x2;
    static constexpr uint8_t FLAG2_KNOCKED_BY_ZOMBIE = 0x10;
    uint8_t mFlagByte2 = 0;
    bool mOneFrameRequest = false;  // asks for motion mode 1 for a frame
    float mCollisionTimer = 0.0f;
    uint32_t mCurrentAnimation = 0;  // the key of the animation last played
    float mBlendTime = 0.0f;         // 0 or below: the default blend time
    bool mBlendRequest = false;
    bool mRootMotion = true;  // root motion moves the zombie
    float mSpeedFactor = 1.0f;
    float mSlowdown = 0.0f;  // 0 to 1
    float mLookYaw = 0.0f;
    float mLookPitch = 0.0f;
    float mAlpha = 1.0f;
    const cZombieAnimSetItem* mOverrideAnimSet = nullptr;
    int32_t mAttachBone = 0;     // the holder's bone a held zombie hangs from
    bool mHoldReleased = false;  // the holder let go
    // Set while a scripted animation of the zombie (a slip among them) plays.
    bool mSpecialAnimation = false;
    // ---- end of the body and animation fields ----
    // ---- What the hits, damage and reactions keep here ----
    static constexpr uint8_t FLAG2_LIMB_CUT = 0x1;
    static constexpr uint8_t FLAG2_ATTACK_LOCK = 0x20;
    float mImpactStrength = 0.0f;            // the speed of the last vehicle impact, carried into knocks
    COORD3 mBodyVelocity{0.0f, 0.0f, 0.0f};  // the body's linear velocity after the last physics step
    bool mShoveMark = false;
    bool mWanderInterrupted = false;
    bool mOnFire = false;
    uint8_t mAttackEnabled = 1;
    cGameActor* mGrabbingActor = nullptr;
    // ---- end of the hits, damage and reactions fields ----
    // ---- What the targets, probes and upkeep keep here ----
    // The probe-status byte (mProbeStatus): bit 0 the per-frame update's, 1 the target is heard, 2 in
    // view, 3 the zombie may trip, 4 it will fall, 5 a ledge ahead, 6 the ledge line is blocked.
    static constexpr uint8_t PROBE_HEARD = 0x2;
    static constexpr uint8_t PROBE_IN_VIEW = 0x4;
    static constexpr uint8_t PROBE_TRIP = 0x8;
    static constexpr uint8_t PROBE_WILL_FALL = 0x10;
    static constexpr uint8_t PROBE_LEDGE_AHEAD = 0x20;
    static constexpr uint8_t PROBE_LEDGE_BLOCKED = 0x40;
    float mLastRetargetTime = 0.0f;
    float mLastLuredTime = 0.0f;  // the scene time a zombie lure last drew it
    float mTargetTime = 0.0f;  // accumulated on the current target
    bool mTargetsDirty = false;
    float mLookAheadHeading = 0.0f;
    float mHeightDifference = 0.0f;
    float mLedgeBlockedDistance = 0.0f;
    bool mReachable = false;
    float mReachMargin = 0.0f;
    float mNearTargetTime = 0.0f;
    float mNearTargetResetTime = 0.0f;
    COORD3 mHomePoint{0.0f, 0.0f, 0.0f};
    bool mHasHomePoint = false;
    COORD3 mPatrolPoint{0.0f, 0.0f, 0.0f};
    float mPathRequestTime = -1.0f;  // when a path request last found a way; -1 before the first
    bool mPathRequested = false;
    // Bit 0 of the squad flags: a mercenary or looter saw its target.
    static constexpr uint32_t SQUAD_TARGET_SEEN = 0x1;
    uint32_t mSquadFlags = 0;
    cZombieAttachedPropInfo mAttachedProps;
    // The heading the state handlers turn the zombie to.
    float mFacing = 0.0f;
    COORD3 mCachedPosition{0.0f, 0.0f, 0.0f};
    float mCachedHeading = -1.0f;
    float mCachedHeadingScale = 1.0f;
    // The first flag byte: bits 0-2 copied with the record, bit 3 tripping, bit 4 settled.
    static constexpr uint8_t FLAG1_TRIPPING = 0x8;
    static constexpr uint8_t FLAG1_SETTLE = 0x10;
    uint8_t mFlagByte1 = 0;
    int32_t mTripBand = -1;  // 0 to 2 once chosen
    float mStepHeight = 0.0f;
    float mStepDirection = 0.0f;
    int32_t mClipInfoHandle = -1;
    float mHolderValue = 0.0f;  // the value after the holder link, copied with it
    static constexpr uint32_t RESET_ANIMATION_KEY = 0xD5226CD7;
    static constexpr int32_t RESET_BLEND_VALUE = 34;
    static constexpr float RESET_SETTLE_VALUE = 0.1f;
    int32_t mBlendValue = RESET_BLEND_VALUE;
    float mSettleValue = RESET_SETTLE_VALUE;
    float mAnimValues[4] = {};
    float mWanderValues[2] = {};
    float mReactionValues[2] = {};
    float mLastAnimationTime = -1.0f;
    // The two object links and the tracked prop id, cleared when their object leaves the world.
    const void* mObjectLinks[2] = {};
    int32_t mTrackedPropId = -1;
    bool mObjectFlag = false;
    static constexpr int32_t NO_SEVERED_ROW = 8;
    int32_t mSeveredRow = NO_SEVERED_ROW;
    // The weapons' timed hit counters, and the hit event an impale leaves to be sent once the
    // zombie's reaction reaches the point its condition flags name (bit 0 animation-event kind 1, bit
    // 1 kind 2, bit 2 an active ragdoll). Empty while the actor is none; sending leaves {1, none, 0, 36}.
    tHitCounterList mHitCounters;
    struct tHitEvent {
        uint32_t mConditionFlags = 1;
        cGameActor* mActor = nullptr;
        float mValueA = 0.0f;  // the health the event carries
        int32_t mValueB = 36;  // the attack type it carries (36: none)
    };
    tHitEvent mHitEvent;
    // Impaled on the holding actor's weapon, and the hit's direction against the zombie's heading.
    bool mImpaled = false;
    float mImpaleAngle = 0.0f;
    // A zombie launched by a blast: the object that launched it and what its touch of another zombie
    // does (the blast pushes), installed with the launch.
    using tLaunchContact = bool (*)(cZombieInfo* launched, cZombieInfo* other);
    tPropHandle mLaunchSource;
    tLaunchContact mLaunchContact = nullptr;
    // A dead zombie a moving prop struck: where it was struck (the prop is the last hit prop).
    bool mStruckByMovingProp = false;
    COORD3 mStruckPoint{0.0f, 0.0f, 0.0f};
    // The mercenaries' and the looter's record in the manager's table of special enemies.
    const void* mSpecialEnemy = nullptr;
    // A mercenary's two weapon slots.
    const void* mWeaponSlots[2] = {};
    MATRIX44 mMatrix;
    // The zombie's slot in each low-frequency pool, -1 outside it.
    int32_t mLowFrequencySlots[NUM_ZOMBIE_LOW_FREQUENCY_POOLS] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    // The light refresh: when it last ran, the lighting region and the six values of the box.
    float mLastLightRefresh = -1.0f;
    int32_t mLightRegion = -1;
    float mLightValues[6] = {};
    // ---- end of the targets, probes and upkeep fields ----
    // ---- What the zombie stepping keeps here ----
    // Falls by the frame time (not below 0) while this machine owns the zombie; the states set it.
    float mCountdown = 0.0f;
    // ---- end of the zombie stepping's fields ----
    // ---- What the core cycle's states keep here (IDLE, WANDER, CHASE, ATTACK) ----
    // The second flag byte's bits these states read: room to pursue, the hit window, the get-up and
    // squirm requests; the third byte's bit 0: the last hit test of an attack passed.
    static constexpr uint8_t FLAG2_ROOM_TO_PURSUE = 0x4;
    static constexpr uint8_t FLAG2_HIT_WINDOW = 0x8;
    static constexpr uint8_t FLAG2_GETUP_REQUEST = 0x40;
    static constexpr uint8_t FLAG2_SQUIRM_REQUEST = 0x80;
    static constexpr uint8_t FLAG3_LAST_HIT_PASSED = 0x1;
    uint8_t mFlagByte3 = 0;
    bool mRootAlign = false;  // the next blend aligns the root
    bool mSlipPending = false;
    float mSlipTime = -1.0f;
    float mChaseTimer = 0.0f;  // the chase re-evaluation timer
    float mChaseTime = 0.0f;   // time spent chasing
    COORD3 mChaseRestart{0.0f, 0.0f, 0.0f};
    float mWanderProgress = 0.0f;
    float mGasChaseTime = -1.0f;
    // The facing last sent to the peer; the dead reckoning's send writes it.
    float mSentFacing = 0.0f;
    // The swipe likelihood, 0.1 to 1.
    float mSwipeLikelihood = 1.0f;
    // Whom the attack under way is against: 1 an actor, 2 a zombie.
    static constexpr int32_t VICTIM_NONE = 0;
    static constexpr int32_t VICTIM_ACTOR = 1;
    static constexpr int32_t VICTIM_ZOMBIE = 2;
    struct tAttackVictim {
        int32_t mKind = VICTIM_NONE;
        tActorHandle mActor;
        tZombieHandle mZombie;
    };
    tAttackVictim mAttackVictim;
    // ---- end of the core cycle's fields ----
    // ---- What the ragdoll and the damage and down states keep here ----
    float mPreemptiveTimer = 0.0f;
    bool mPreemptiveResult = false;
    bool mRagdollStarted = false;  // a death ragdoll was started for the body
    float mDeadTime = 0.0f;        // seconds in the dead state
    float mHitRecovery = 0.0f;
    float mReactionWeight = 1.0f;
    bool mGasCarrier = false;
    int32_t mFallNextState = ZOMBIESTATE_NONE;  // what a falling zombie goes to once it lands
    bool mReactionStarted = false;              // the taking-damage reaction has been played
    // ---- end of the ragdoll and down states' fields ----
    // ---- What the special states keep here ----
    bool mSlotPlaced = false;    // the slot-machine seat has been taken
    float mBlockedTime = 0.0f;   // seconds in BLOCKED
    // The height a ledge climb starts from, and the value beside it.
    float mLedgeReferenceHeight = 0.0f;
    float mLedgeReferenceValue = 0.0f;
    // ---- end of the special states' fields ----
    // ---- What the looter states keep here ----
    // The looter flag byte: bit 0 is set once the combat-idle entry animation has finished, and cleared
    // on entering combat idle and whenever a turn starts.
    uint8_t mLooterFlags = 0;
    // ---- end of the looter states' fields ----
    // ---- What the zombie events manager sets here ----
    // Set while the zombie stands in a hazard area of a flagging kind; the states read it.
    bool mInHazardArea = false;
    // ---- end of the zombie events manager's fields ----
    // ---- What the squad step and the mercenary and looter states keep here (zombiesquad.cpp) ----
    // The squad flags' bits 1 to 7 (zombiesquad::AWARE ...) are the member record's, copied each frame.
    COORD3 mPredictedTargetPoint{0.0f, 0.0f, 0.0f};
    COORD3 mLastSeenTargetPoint{0.0f, 0.0f, 0.0f};
    int32_t mLineOfFireBlocker = -1;  // the zombie index of a fellow mercenary in the line of fire
    float mLastMeleeTime = -1.0f;
    float mBattleIdleCountdown = 0.0f;
    bool mPatrolling = false;
    float mStateTimer = 0.0f;
    float mTurnAngle = 0.0f;  // the body turn the current animation performs
    // The path the zombie's AI target leaves for it to walk.
    tPathRecord mPathTrack;
    // The mercenary's post: its character name id, its home position and the heading it keeps there.
    struct tSquadPost {
        uint32_t mNameId = 0;
        COORD3 mHome{0.0f, 0.0f, 0.0f};
        float mHeading = 0.0f;
    };
    tSquadPost mPost;
    // The mercenary's fight: its burst counters (set once SHOOT has drawn them), and the times it last
    // raised its gun, shot, threw, struck and dodged.
    bool mBurstCountersSet = false;
    int32_t mBurstCounter = 0;
    int32_t mGestureCounter = 0;
    float mLastAimStart = -1.0f;
    float mLastShotTime = 0.0f;
    float mLastGrenadeTime = -1.0f;
    float mLastDodgeTime = -1.0f;
    int32_t mReactionHits = 0;  // hits taken within one taking-damage reaction
    // ---- end of the squad step's fields ----
    // ---- What the fire, freeze and electrify effects keep here (zombiefire.cpp, zombiefreeze.cpp) ----
    // The fire record; mOnFire above is its on-fire flag. The main flame's entry of the flame bone
    // table, the flames' effect handles (-1 none) and the leg flames' bones.
    static constexpr int32_t FIRE_MAIN_ENTRY = 3;
    static constexpr int32_t FIRE_NO_BONE = 3;
    int32_t mFireMainEntry = FIRE_MAIN_ENTRY;
    int32_t mFireMainEffect = -1;
    float mFireTimeLeft = 0.0f;
    int32_t mFireGeneration = 0;
    const cBaseItem* mFireWeapon = nullptr;
    cGameActor* mFireAttacker = nullptr;
    int32_t mFireLegEffects[2] = {-1, -1};
    int32_t mFireLegBones[2] = {FIRE_NO_BONE, FIRE_NO_BONE};
    // The char as a fraction, so that the 8-bit char amount reaches 255 after 3 s at any frame rate.
    float mCharProgress = 0.0f;
    // The freeze record (mFreezeState and mTargetFreezeLevel above are its state and target level).
    static constexpr int32_t FREEZE_STATE_BUILDING = 0;
    static constexpr int32_t FREEZE_STATE_FREEZING = 1;
    static constexpr int32_t FREEZE_STATE_THAWING = 3;
    float mFreezeTime = -1.0f;
    float mFreezeRate = -1.0f;
    float mFrozenSolidTime = -1.0f;
    float mFreezeLevel = 0.0f;  // the current level; above 0 the zombie is drawn frozen
    const cBaseItem* mFreezeItem = nullptr;
    float mFrostAmount = 0.0f;
    // The electrify record; cZombieInfo::mElectrifyActive is its active byte.
    int32_t mElectrifyEffect = -1;
    COORD3 mElectrifyContact{0.0f, 0.0f, 0.0f};
    float mElectrifyHoldTime = -1.0f;
    int32_t mElectrifyPropId = -1;
    int32_t mElectrifyCallerValue = 0;
    // ---- end of the fire, freeze and electrify fields ----

    // The current target, none when the index names no entry.
    const tZombieTarget* GetCurrentTarget() const {
        return mCurrentTarget >= 0 && mCurrentTarget < mNumTargets && mCurrentTarget < MAX_TARGETS
                   ? &mTargets[mCurrentTarget]
                   : nullptr;
    }
};

// ---- The animation record (the zombie manager's pool of 600) ----
// One slot of the record: the animation playing in it, its instance, time and weight, and where its
// root stood.
struct tZombieAnimSlot {
    const tAnimation* mResource = nullptr;
    const tZombieNodeAnimation* mEntry = nullptr;  // the node's row: key, looping, events
    const tZombieAnimNode* mNode = nullptr;
    bool mLooping = false;
    tZombieAnimController* mInstance = nullptr;
    float mTime = 0.0f;
    float mWeight = 1.0f;  // 0 while blending in
    COORD3 mRootMotion{0.0f, 0.0f, 0.0f};
    float mRootMotionHeading = 0.0f;
    float mHoldTime = 0.0f;  // seconds the slot waits before its time runs
    uint32_t mAnimation = 0;
    COORD3 mRootPosition{0.0f, 0.0f, 0.0f};
    float mRootHeading = 0.0f;
    // The root joint's sampled translation at the time root motion last read it.
    COORD3 mLastRootSample{0.0f, 0.0f, 0.0f};
    float mLastRootTime = -1.0f;
};
struct tZombieAnimInfo {
    static constexpr int32_t NUM_SLOTS = 2;
    static constexpr int32_t BLEND_SLOT = 1;
    static constexpr float FIRST_CONSTANT = 0.5f;
    static constexpr float SECOND_CONSTANT = 2.0f;
    float mConstants[2] = {FIRST_CONSTANT, SECOND_CONSTANT};
    int32_t mLastUploadFrame = -1;
    tZombieAnimSlot mSlots[NUM_SLOTS];
    COORD3 mCurrentRootPosition{0.0f, 0.0f, 0.0f};
    float mCurrentRootHeading = 0.0f;
    tZombieAnimController* mBlend = nullptr;  // the blend record
    float mBlendWeight = 0.0f;                // the outgoing weight, 1 falling to 0
    COORD3 mPreviousRootPosition{0.0f, 0.0f, 0.0f};
    float mPreviousRootHeading = 0.0f;
    bool mChanged = false;
    COORD3 mRenderPosition{0.0f, 0.0f, 0.0f};
    float mRenderHeading = 0.0f;
};

// What a rendered zombie hands the zombie renderer each frame.
struct tZombieRenderEntry {
    static constexpr uint32_t FLAG_DEAD = 0x1;
    static constexpr uint32_t FLAG_CHARRED = 0x2;
    static constexpr uint32_t FLAG_FROZEN = 0x4;
    static constexpr uint32_t FLAG_STATUS8 = 0x8;
    MATRIX44 mWorld;
    int32_t mBodyType = 0;
    uint32_t mVariation = 0;
    uint32_t mFlags = 0;
    uint64_t mPartMask = 0;
    float mAlpha = 1.0f;
    int32_t mRenderModelSlot = -1;
    cAnimationPoseBuffer* mPoseBuffer = nullptr;
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    int32_t mBlendAnimation = -1;
    bool mVisible = false;
    bool mUpload = false;  // the pose is queued for skinning this render frame
    const cZombieInfo* mZombie = nullptr;
    // The clip record of a cut body (-1 none): the renderer clips the segments its planes cross; the
    // segments wholly cut are hidden by the part mask.
    int32_t mClipInfoHandle = -1;
};

// A pose job: the zombie whose pose is built and the render matrix it is built at.
struct tZombiePoseJob {
    cZombieInfo* mZombie = nullptr;
    MATRIX44 mWorld;
};

// The entry points of the per-frame update that later subsystems fill in, in the order a frame
// reaches them. The zombie manager hands each call to its step observer (tests, traces).
enum eZombieFrameStep : int32_t {
    ZOMBIE_STEP_UPDATE_FREEZE,          // freeze and electrify effects
    ZOMBIE_STEP_SQUAD,                  // mercenary and looter squads
    ZOMBIE_STEP_FOLLOW_RAGDOLL_POSE,    // position and physics body
    ZOMBIE_STEP_DRAW_DEBUG,             // update-info upkeep
    ZOMBIE_STEP_ADVANCE_ANIMATION,      // animation and pose
    ZOMBIE_STEP_STATE_MACHINE,          // the state machine driver
    ZOMBIE_STEP_BLEED,                  // hits and damage
    ZOMBIE_STEP_UPDATE_INFO,            // weapon hit counters
    ZOMBIE_STEP_ADVANCE_ANIM_EVENTS,    // animation and pose
    ZOMBIE_STEP_PROBES,                 // targets and probes
    ZOMBIE_STEP_NEAR_TARGET_TIME,       // targets and probes
    ZOMBIE_STEP_COUNTDOWN,              // zombie stepping
    ZOMBIE_STEP_HIT_REACTION_KIND,      // hit reactions
    ZOMBIE_STEP_BODY_MODE,              // position and physics body
    ZOMBIE_STEP_FINISH_ANIMATION,       // animation and pose
    ZOMBIE_STEP_PROBE_LEDGE,            // targets and probes
    ZOMBIE_STEP_PROBE_WANDER_TARGET,    // targets and probes
    ZOMBIE_STEP_ROOT_MOTION,            // zombie stepping
    ZOMBIE_STEP_DRIVE_BODY,             // position and physics body
    ZOMBIE_STEP_PREEMPTIVE_RAGDOLL,     // ragdoll and physics body
    ZOMBIE_STEP_LOOK_AT,                // animation and pose
    ZOMBIE_STEP_START_FREEZING,         // freeze effects: the value is the rate
    ZOMBIE_STEP_FREEZE_SOLID,           // freeze effects: the value is the remaining time
    ZOMBIE_STEP_THAW,                   // freeze effects
    ZOMBIE_STEP_SET_ON_FIRE,            // fire: the value is the time
    ZOMBIE_STEP_EXTINGUISH,             // fire
    ZOMBIE_STEP_STOP_ELECTRIFY,         // electrify effect
    ZOMBIE_STEP_RELEASE_SEVERED_PIECE,  // collision reactions
    ZOMBIE_STEP_STARTS_UPDATING,        // zombie events manager
    ZOMBIE_STEP_STOPS_UPDATING,         // zombie events manager
    ZOMBIE_STEP_DEACTIVATE_RAGDOLL,     // ragdoll and physics body
    ZOMBIE_STEP_ANIM_EVENT,             // animation events: the value is the phase (0 start, 1 active, 2 end)
    ZOMBIE_NUM_FRAME_STEPS
};
// ---- end of the animation record and the frame steps ----


// The zombie manager's record of a BodyType.
struct tZombieBodyTypeInfo {
    float mInitialHealth = 100.0f;
    float mGroundOffset = 0.0f;  // the height of the physics body's centre above the feet
};

// A zombie slot's bounds: its box, kept snapped to a half-metre grid, and the two cached reference
// points that the zombie's moves shift. The zombie manager makes one for each of its 600 slots.
struct tZombieBoundsInfo {
    static constexpr int32_t NUM_RECORDS = 600;
    static constexpr float GRID_CELL_SIZE = 0.5f;
    struct tReferenceBlock {
        int32_t mWords[2];
        uint8_t mFlag;
        int32_t mWord;
        float mValues[2];
        COORD3 mPoint;
        float mTail[2];
    };
    COORD3 mBoxMin;
    COORD3 mBoxMax;
    float mCellSize;
    float mInverseCellSize;
    int32_t mWord;
    int32_t mSpare;  // left as the allocation made it
    int32_t mIndexes[2];
    int32_t mWords[2];
    int32_t mIndex;
    tReferenceBlock mReferences[2];
    uint8_t mActive;
    uint8_t mSecondFlag;
    COORD3 mThirdPoint;
    float mValues[2];
    int32_t mLast;  // left as the allocation made it

    // The start values of every field but the two left alone.
    void Init();
};

// The record the driver clears before each change: the can-leave handler of the state left fills it
// and the enter handler of the next state reads it.
struct tZombieTransition {
    uint8_t mFilled = 0;         // every filling handler sets it
    uint8_t mCutAnimation = 0;   // the previous animation may be cut short
    uint8_t mKeepAnimation = 0;  // keep the current animation (a ragdoll was left)
    int32_t mValue = 0;
    void Clear() { *this = tZombieTransition(); }
};

class cZombieAssetPhysicsManager;
// The ragdoll pool a zombie without a zombie manager takes from (tests); none by default.
void SetZombieRagdollPool(cZombieAssetPhysicsManager* pool);
// The scene's zombie manager's pool, else the one set above.
cZombieAssetPhysicsManager* GetZombieRagdollPool(cScene* scene);

class cZombieInfo {
public:
    cZombieInfo() = default;
    virtual ~cZombieInfo() = default;
    // The zombie's block of debug text at a screen position, y moving down by the line height.
    virtual void WriteDebugText(float& x, float& y, float lineHeight);

    // ---- Set-up by the zombie manager ----
    // Zombie index of its array, with its entries of the two parallel arrays; desired state idle.
    void Bind(cScene* scene, int32_t index, tZombiePriorityCalcInfo* priorityCalc, tZombieDeadReckonInfo* deadReckon);
    // The creation's reset: status bits, char amount, death animation, fire flags, freeze end time and
    // removed limbs cleared; position the origin; state word free with no state; cell -1.
    void Reset();
    // Out of the pool and in use, with its BodyType and appearance variation; the generation moves.
    void TakeInUse(int32_t bodyType, int32_t variation);
    // Back into the pool; the generation moves, so handles to it resolve to none.
    void MarkFree();
    bool IsInUse() const;
    uint32_t GetGeneration() const { return mGeneration; }

    int32_t GetZombieIndex() const { return mZombieIndex; }
    cScene* GetScene() const { return mScene; }
    tZombiePriorityCalcInfo* GetPriorityCalcInfo() const { return mZombiePriorityCalcInfo; }
    tZombieDeadReckonInfo* GetDeadReckonInfo() const { return mDeadReckonInfo; }

    // ---- Kinds ----
    eZombieKind GetKind() const { return GetZombieKindOfBodyType(mBodyType); }
    bool IsLooter() const { return mBodyType == BODYTYPE_LOOTER; }
    bool IsBodyType23To26() const {
        return mBodyType >= BODYTYPE_FIRST_MERCENARY && mBodyType <= BODYTYPE_LAST_MERCENARY;
    }
    bool IsMercenaryOrLooter() const { return IsLooter() || IsBodyType23To26(); }
    bool IsGasZombie() const { return mBodyType == BODYTYPE_GAS_ZOMBIE; }
    // The type index as given; the type record is the zombie manager's of that index for 0 to 31,
    // record 0 for 32 to 35, none for any other value (and none without a manager).
    void SetType(int32_t type);
    const cZombieClassItem* GetTypeRecord() const { return mTypeRecord; }

    // ---- The state word ----
    // The current state (57 none; also without a priority-calc record).
    int32_t GetState() const;
    int32_t GetDesiredState() const { return mDesiredState; }
    bool IsDead() const;
    bool IsActive() const { return IsInUse(); }
    // Keep-updating, set or cleared with each desired state.
    bool GetKeepUpdating() const;

    // ---- Position and heading ----
    // The position of the priority-calc record; asserts "mZombiePriorityCalcInfo" and gives the
    // origin when the record is missing.
    const COORD3& GetPosition() const;
    const COORD3& GetBodyPosition() const;
    // These setters refuse a NaN ("bad param, this will lead to crashes") and keep the old value.
    void StorePosition(const COORD3& position);
    // The position with its height corrected to the ground below it (kept where it is without ground).
    void SetPositionAboveGround(const COORD3& position);
    void SetHeading(float heading);
    void SetHeightOffset(float value);
    void SetDesiredHeading(float heading);
    float GetHeading() const { return mHeading; }
    // The reaction request of the update info; a NaN heading is refused as well. Nothing without an
    // update info.
    void SetMoveRequest(bool pendingHit, uint32_t animation, float heading, bool restart);

    // ---- Health and class ----
    // At or below 0 the zombie is dead: the state word's dead bit is set.
    void SetHealth(float health);
    // The behaviour record, and the health its BodyType record gives (100 without one).
    void SetClassInfo(const cZombieBehaviourItem* behaviour);
    void SetSpawnRecord(const cZombieAnimSetItem* animSet) { mAnimSetItem = animSet; }
    const cZombieBehaviourItem* GetBehaviourItem() const { return mBehaviourItem; }
    const cZombieAnimSetItem* GetAnimSetItem() const { return mAnimSetItem; }

    // ---- Ownership (the network flags word) ----
    int32_t GetOwner() const;
    void SetOwner(int32_t player);
    // The owner is the scene's local player; owner 4 never is.
    bool IsLocallyOwned() const;
    // Simulated on another machine: the owner is neither the scene's local player nor the shared 4.
    bool IsRemote() const;
    bool IsOwnershipLocked() const;
    void SetOwnershipLocked(bool locked);
    bool IsQueuedForRelease() const;
    // The release handshake: how many machines have acknowledged the destruction, 0 to 4.
    static constexpr int32_t MAX_DESTROY_ACKS = 4;
    int32_t GetDestroyAcks() const;
    void SetDestroyAcks(int32_t acks);

    // ---- Updating and rendering ----
    bool GetUpdating() const { return (mStatusFlags & STATUS_UPDATING) != 0; }
    bool GetRendered() const { return (mStatusFlags & STATUS_RENDERED) != 0; }
    // The flags alone, mirrored into the state word; what starting and stopping to update does to
    // the states belongs to the per-frame update.
    void MarkUpdating(bool updating);
    void MarkRendered(bool rendered);
    tZombieUpdateInfo* GetUpdateInfo() { return mUpdateInfo; }
    const tZombieUpdateInfo* GetUpdateInfo() const { return mUpdateInfo; }
    tZombieAnimInfo* GetAnimInfo() const { return mAnimInfo; }
    int32_t GetRenderModelIndex() const;
    // Frozen: freeze state 2 with a target freeze level above 0.9.
    bool IsFrozen() const;
    // The world matrix of a bone of the zombie's pose; none without a pose buffer or for a bone it lacks.
    const MATRIX44* GetBoneMatrix(int32_t bone) const;
    // Held by an actor: the impaling prop the holder holds it with, else none.
    cProp* GetHoldingProp() const;

    // ---- Cinematic control (zombieupdate.cpp) ----
    // A cinematic track's player leads the zombie's pose at the cinematic transform; the zombie's own
    // behaviour stands aside meanwhile. The player belongs to the track.
    void TakeCinematicControl(cAnimationPoser* player);
    void ReleaseCinematicControl();
    bool IsUnderCinematicControl() const { return mCinematicPlayer != nullptr; }
    void SetCinematicTransform(const MATRIX44& transform) { mCinematicTransform = transform; }
    const MATRIX44& GetCinematicTransform() const { return mCinematicTransform; }
    // The player's joints at its time into the zombie's own pose buffer, placed by the cinematic
    // transform, and the zombie where the track's root stands; false without a player or a buffer.
    bool PoseFromCinematicTrack();
    // Seconds under cinematic control; the release sets it back to 0.
    float mCinematicTimer = 0.0f;

    // ---- Per-frame update and resources (zombieupdate.cpp) ----
    // One frame of the zombie's behaviour; true when its pose must be rebuilt this frame.
    bool UpdateBehaviour(cScene* scene, float dt);
    // Starting and stopping to update take and give back the update info and run what resumes or
    // ends the zombie's behaviour.
    void SetUpdating(bool on, cScene* scene);
    // Rendered zombies hold an animation record; one that stops rendering gives it back and, unless a
    // ragdoll drives its pose, its pose buffer.
    void SetRendered(bool on);
    // A fresh animation record, the held one given back first; null when the pool is empty.
    tZombieAnimInfo* AcquireAnimInfo();
    // The zombie's own pose buffer (a shared one is dropped for it); null when the pool is empty.
    cAnimationPoseBuffer* AcquirePoseBuffer();
    // Lends a pre-posed pose; null just drops a shared one. Refused for a zombie that updates, which
    // would pose into every other sharer's buffer.
    void SetSharedPoseBuffer(cAnimationPoseBuffer* pose);
    void ReleasePoseBuffer();
    // The update info (the update-info upkeep fills it in); null when the pool is empty.
    tZombieUpdateInfo* AcquireUpdateInfo();
    void ReleaseUpdateInfo();
    void ReleasePhysicsBody();
    void ReleaseAnimInstances();
    void ReleaseRagdoll();
    // ---- Ragdoll and physics body (zombieragdollbody.cpp) ----
    // A ragdoll of the kind (0 the whole body .. 8 the bottom) from the pool, posed from the zombie's
    // pose when copyPose, pending. A zombie already in one keeps it and nothing changes. Mode 1 asks
    // for the ragdoll state (unless frozen) and answers 0; another mode answers mode - 1. 0 also when
    // the pose buffer could not be made the zombie's own or the zombie does not update.
    int32_t StartRagdoll(int32_t mode, int32_t kind, bool copyPose);
    cZombieRagdoll* GetRagdoll() const { return mUpdateInfo != nullptr ? mUpdateInfo->mRagdoll : nullptr; }
    // The standing body; with "zombie_reactivate_dead_ragdoll" on a whole-body ragdoll is started and
    // activated as well.
    tZombiePhysicsEntry* AcquireStandingBody();
    // The body to the point with no velocity; false without a body.
    bool SetPhysicsBodyPosition(const COORD3& position);
    // The position, the animation record's root points shifted with it, and the body when asked.
    void SetPosition(const COORD3& position, bool replaceBody);
    // Position and desired heading from the body of an updating, animated zombie.
    void SyncPositionFromBody();
    // Let go by the actor holding, grabbing or impaling it (none: nobody in particular) and thrown as
    // a ragdoll; the actor's push sends the bodies along its forward direction.
    void ReleaseFromActor(cGameActor* actor);
    static constexpr float RELEASE_PUSH = 20.0f;
    // The get-up key of the animation-event kind, played from time 0.
    void PlayGetUpAnimation();
    uint32_t GetGetUpAnimation(int32_t* reactionVariant) const;
    // Whether the per-BodyType alternate get-up keys apply (BodyTypes 0 to 31 only).
    static bool UsesAlternateGetUpKeys(int32_t bodyType);
    // Whether a lying body rests on even ground: six bone rays down; misses skipped when allowed.
    bool IsRestingOnGround(bool allowMisses) const;
    // The probe length of probe bone j for a death-animation choice c.
    static float GetRestProbeLength(int32_t j, int32_t c);
    // The keep-or-release step of a pending ragdoll, and the preemptive start.
    void UpdatePreemptiveRagdoll(float dt);
    static constexpr float PREEMPTIVE_PERIOD = 0.37f;
    // The periodic footing check behind it: the time adds up, and once it passes the period the
    // body's contact query runs and its answer (the footing lost) is kept until the next one.
    bool UpdateZombiePhysicsCheck(float dt);
    int32_t mReactionVariant = 0;
    void ResetToIdleState();
    // 0 no render model, 1 a render model, 2 fading, 3 the fade has finished (2 seconds of the
    // manager's frame time).
    int32_t StepFadeTimer(cScene* scene);
    // Bit 2 of the body's first flag byte := bit 0 of the value; nothing without a body.
    void SetBodyFlagBit2(int32_t value);
    // In states 54, 25 or 2, asked for 25, or linked by a grapple: the network send pass sends such a
    // zombie only once it is dead.
    bool IsHeldOrRagdoll() const;
    // A scripted animation plays whose zombie stands at its holder's feet height.
    bool IsAtHolderGroundHeight() const;
    static constexpr uint32_t HOLDER_GROUND_HEIGHT_ANIMATIONS[] = {0x0D9B173Cu, 0x2AB8EEE8u, 0x2E380CC7u, 0x51EB84E2u,
                                                                   0x5ECA5A22u, 0xA8166277u, 0xF3FB33E9u};
    // What a severed limb does once its piece is released: flung sideways from the zombie it came
    // from, or pinned to the hand of the actor controlling the object that zombie rides.
    static void SeveredLimbFlingCallback(cZombieInfo* source, cZombieInfo* limb);
    static void SeveredLimbPinCallback(cZombieInfo* source, cZombieInfo* limb);
    static constexpr float SEVERED_LIMB_FLING_IMPULSE = 150.0f;
    static constexpr int32_t SEVERED_LIMB_PIN_RAGDOLL_BONE = 15;
    static constexpr int32_t SEVERED_LIMB_PIN_ACTOR_BONE = 44;
    static constexpr float SEVERED_LIMB_PIN_STRENGTH = 0.5f;
    // Takes another zombie's place: its position, look, health, animation and pose.
    void CopyFrom(cZombieInfo& other, bool takeState);
    // The animation record back to its pool, with the instances it holds.
    void ReleaseAnimInfo();
    // The level's release: every pooled record back and the modes off, with none of what stopping to
    // update does to states and actors, which go with the level.
    void ReleaseAllResources();
    // Whether the zombie's electrify effect runs (the freeze and electrify effects set it).
    bool mElectrifyActive = false;
    // ---- end of the per-frame update and resources ----

    // ---- Position, heading and physics body (zombiebody.cpp) ----
    // The collision filters the body modes choose.
    static constexpr uint32_t FILTER_ZOMBIE = 0x229b9fb;
    static constexpr uint32_t FILTER_STANDING = 0x20a8c3;
    static constexpr uint32_t FILTER_REACTING = 0xb95b;
    static constexpr uint32_t FILTER_HELD_FREE = 1;
    static constexpr uint32_t FILTER_NONE = 0;
    // Position and heading; the height is the body's centre while the body runs in motion mode 0.
    void SetPositionAboveGround(const COORD3& position, float heading);
    // The turn to a heading (NaN becomes 0), moving slot 0's root with it, and the body's rotation.
    void SetDesiredHeading(float heading, bool applyToBody);
    void FollowRagdollPose(float dt);
    void SetBodyRotation(float heading);
    void SetPhysicsLayer(uint32_t filter);
    // A body from the physics entries, in the world at the zombie; null when none is left.
    tZombiePhysicsEntry* AcquirePhysicsBody();
    // The per-frame choice of motion mode and filter by state, and the velocity drive.
    void UpdatePhysicsBodyMode(float dt);
    void DrivePhysicsBody(float dt);
    // The physics step's read-back: where the body stands and faces after the world stepped.
    void ReadBackPhysicsBody();
    void SetBodyModeStanding();
    void SetBodyModeDynamic();
    void SetBodyModeCrawling();
    void SetBodyModeReacting();
    void SetBodyModeAnimated();
    void SetBodyModeOneFrame();
    void SetBodyModeHeld();
    void SetBodyModeHeldFree();
    // A held zombie placed at its holder's attach bone, its pose's root there; nothing without a
    // holder. The grapple's logic tells whether the grabbing actor holds (holderKnown).
    void AttachToHolder(float dt, bool holderKnown);
    // ---- end of position, heading and physics body ----

    // ---- Animation, pose and render entry (zombieanimation.cpp) ----
    static constexpr float DEFAULT_BLEND_TIME = 0.3f;
    // The key played under the node from the start time; nothing for a missing node or key.
    void PlayAnimation(int32_t node, uint32_t key, float start, bool withBody);
    void PlayWanderAnimation();
    // The state-graph node this zombie's kind plays in.
    int32_t GetAnimNode() const;
    static const tZombieNodeAnimation* FindAnimation(const tZombieAnimNode* node, uint32_t key);
    void AdvanceAnimation(float dt);
    void AdvanceBlend(float dt);
    void AdvanceAnimEvents();
    void FireAnimEvents(int32_t slot, float from, float to);
    void EndAnimEvents(int32_t slot);
    void StartAnimEvents(int32_t slot);
    void ComputeRootMotion();
    // The zombie stands where root motion took slot 0's root (its height stays the body's).
    void ApplyRootMotion();
    void GetRenderMatrix(MATRIX44& out) const;
    MATRIX44 GetAnimBoneTransform(int32_t bone) const;
    // The heading the head of the pose faces; mHeading without a pose.
    float GetPoseHeading() const;
    void UpdateLookAt(float dt);
    // Root motion, the ragdoll's settle and the pose job queued; returns the jobs count after it.
    int32_t FinishAnimation(cScene* scene, float dt, tZombiePoseJob* jobs, int32_t count, int32_t capacity);
    // The pose of slot 0 blended with the outgoing slot, into the pose buffer at the matrix.
    void BuildPose(const MATRIX44& world);
    // The slot's animation sampled at its time into the slot's own poser, so that the steps after it
    // find the pose ready. Nothing for a slot without an animation or poser, and nothing off the main
    // thread for a poser that holds no decompression buffer (taking one touches the shared pool):
    // PrepareAnimationSlot takes it on the main thread first and says whether the slot can be sampled.
    // On the main thread (onMainThread) the slot is sampled whether or not a buffer is to be had.
    void SampleAnimationSlot(int32_t slot, bool onMainThread = false);
    bool PrepareAnimationSlot(int32_t slot);
    bool HasAnimationToSample(int32_t slot) const;
    // False without a pose buffer, or for a zombie not updating with a ragdoll pose when only those are
    // wanted.
    bool BuildRenderEntry(tZombieRenderEntry& entry, bool onlyUpdating, const cFrustumArray* views, int32_t frame);
    // The event entry point: each event window of the slot's animation that the time reaches. The
    // animation event classes answer their start, active and end operations from here (handed on as a
    // frame step); the zombie keeps which events are active.
    void OnAnimEvent(uint32_t event, int32_t phase);
    static constexpr int32_t ANIM_EVENT_START = 0;
    static constexpr int32_t ANIM_EVENT_ACTIVE = 1;
    static constexpr int32_t ANIM_EVENT_END = 2;
    void RemoveActiveAnimEvent(uint32_t hash);
    // The bones of the skeleton the zombies pose on; 0 before it is loaded.
    int32_t GetSkeletonBoneCount() const;
    // A bone's world matrix from the zombie's own pose, else the render matrix; false for a bone
    // outside the skeleton.
    bool GetPoseBoneMatrix(int32_t bone, MATRIX44* out) const;
    // A bone's parent in that skeleton; -1 for the root and for a bone outside it.
    int32_t GetSkeletonBoneParent(int32_t bone) const;
    // The body placed at the zombie and facing its heading, or stopped.
    void PlaceBody();
    void StopBody();
    // ---- end of animation, pose and render entry ----

    // ---- Hits, damage and hit reactions (zombiedamage.cpp, zombiereactions.cpp) ----
    // The contact entry points; each sets the collision timer and builds at most one hit record.
    bool OnPushableContact(const struct tZombiePushableContact& pushable, const COORD3& point);
    void OnZombieContact(cZombieInfo& other, const COORD3& point);
    bool OnVehicleContact(const struct tZombieVehicleContact& vehicle, const COORD3* point);
    bool HitVehicleAttachment(const struct tZombieVehicleContact& vehicle, const COORD3& point);
    bool OnPropContact(const struct tZombiePropContact& prop, const COORD3& point, const COORD3& ragdollPoint);
    // Health drained per update by each removed arm or leg, ending in a kill.
    static void UpdateLimbBleed(cZombieInfo* zombie);
    void RemoveLimbWithEffect(int32_t row);
    void HideBodySegment(int32_t segment, bool keepOnly);
    bool IsHeadRemoved() const { return (mRemovedLimbs & 0x1) != 0; }
    bool IsLeftArmRemoved() const { return (mRemovedLimbs & 0x2) != 0; }
    bool IsRightArmRemoved() const { return (mRemovedLimbs & 0x4) != 0; }
    bool IsLeftLegRemoved() const { return (mRemovedLimbs & 0x8) != 0; }
    bool IsRightLegRemoved() const { return (mRemovedLimbs & 0x10) != 0; }
    // The hit-reaction kind of the update info from the active animation events, every frame.
    static void SetHitReactionKind(cZombieInfo* zombie, float dt);
    // The reaction key of a lying zombie to a blow along v; side 0 to 2 when asked.
    uint32_t GetHitSide(const COORD3& v, int32_t* side = nullptr) const;
    bool IsAnimEventActiveInSlot(uint32_t key, int32_t slot) const;
    bool IsDeadState() const;
    bool UsesBodyTypeSelect() const { return mBodyType < 22 || mBodyType > 26; }
    // Lying or fallen in one of the reactions that keep the zombie low (kinds 1, 2, 5 and 6).
    bool IsSpecialAnimType() const {
        const int32_t kind = mUpdateInfo != nullptr ? mUpdateInfo->mAnimEventKind : 0;
        return kind == 1 || kind == 2 || kind == 5 || kind == 6;
    }
    // A dead zombie lying as a dead body, its death animation played out.
    bool CheckDeadBodyCondition() const { return IsDead() && IsDeadState(); }
    // The grab pose a holder keeps on the zombie, back to its start.
    void ResetGrabState() {
        if (mBodyPart == nullptr) return;
        mBodyPart->mLunge = false;
        mBodyPart->mHolderRelativeAngle = 0.0f;
    }
    bool IsAttackLocked() const;
    // The hit reaction's animation left, squared: 1 at its start, 0 at its end.
    float GetAnimRemainingFactor() const;
    bool CanAttackActor(const struct tZombieAttackTarget& actor, float distanceSq) const;
    bool CanAttackZombie(const cZombieInfo& other, float distanceSq) const;
    static bool IsInFrontOrBehindActor(const COORD3& actorPosition, float actorHeading, const COORD3& zombiePosition);
    // The actor that last severed one of the zombie's limbs: the bleeding's kill names it.
    cGameActor* mLastSeveringActor = nullptr;
    // ---- end of hits, damage and hit reactions ----

    // ---- Collision reactions (zombiecollisionreactions.cpp) ----
    // The contacts these rules decide themselves; each answers whether it handled the contact. An
    // impaled zombie (state 25) or a ragdoll (state 2) touching something.
    bool ReactToContact(const struct tZombieContactObject& other, const COORD3& point);
    bool ReactImpaledContact(const tZombieContactObject& other, const COORD3& point);
    bool ReactRagdollContact(const tZombieContactObject& other, const COORD3& point);
    // An impaled zombie swung into another one (either side may be the impaled one).
    static bool ReactImpaledZombieContact(cZombieInfo& a, cZombieInfo& b, const COORD3& point);
    // A driven prop (a train) running into the zombie.
    bool ReactDrivenPropContact(const struct tZombieMovingProp& prop, const COORD3& point);
    // A prop linked to an actor, and a prop an actor moves, striking the zombie: what the hit
    // processing answered, 0 when no hit was made.
    int32_t OnLinkedPropImpact(const tZombieMovingProp& prop, const COORD3& point);
    int32_t OnActorPropImpact(const tZombieMovingProp& prop, const COORD3& point);
    // A severed piece's release (ReleaseSeveredPiece) is declared with the severed limbs below.
    // False when the limb is already missing; hides the row's segment (and marks it removed when
    // asked). The held form keeps only that segment and marks the limb torn while held.
    bool RemoveLimb(int32_t row, bool markRemoved);
    bool RemoveHeldLimb(int32_t row);
    // The reactions of the air-horn and power-guitar counters (prop instance ids).
    static int32_t AirBlastExplodeHead(cZombieInfo* zombie, int32_t propId);
    static int32_t AirBlastLightReaction(cZombieInfo* zombie, int32_t propId);
    // The touch of a blast-launched zombie on another zombie: the other one's ragdoll is pushed away
    // from the blast's source.
    static bool PushRagdollFromBlast(cZombieInfo* launched, cZombieInfo* other);
    static bool PushRagdollFromBlastLow(cZombieInfo* launched, cZombieInfo* other);
    // A launch by a blast source installs the push; other launches clear it.
    void SetBlastLaunch(cDynamicProp* source, bool low);
    // The rows an impaled zombie loses, one at a time: right leg, left leg, left arm, right arm, head.
    static constexpr int32_t NUM_IMPALE_LIMBS = 5;
    static constexpr int32_t IMPALE_LIMB_ORDER[NUM_IMPALE_LIMBS] = {4, 3, 1, 2, 0};
    // The first row of that order the zombie still has; 8 when none is left.
    int32_t GetNextImpaleLimb() const;
    static constexpr float IMPALE_LIMB_INTERVAL = 0.750001f;
    static constexpr float IMPALE_PROP_DAMAGE_INTERVAL = 0.250001f;
    static constexpr float LAUNCH_LIMB_INTERVAL = 0.03f;
    static constexpr uint32_t ANIM_THROWN_BY_ACTOR = 0x10F5CE92;
    static constexpr uint32_t ANIM_VEHICLE_LAUNCH = 0x2AB8EEE8;
    static constexpr float DRIVEN_IMPACT_SPEED = 215.99998f;
    // ---- end of collision reactions ----

    // ---- Weapon hit counters and impale (zombiehitcounters.cpp) ----
    // The counters' hits; none for a zombie without an update info. Each returns what the counter
    // answered: the entry kept, or null once it fired or when nothing was counted.
    static tHitCounter* AddTikiTorchTouch(cZombieInfo* zombie, int32_t propId, int32_t actorIndex);
    static void AddAirHornBlast(cZombieInfo* zombie, int32_t propId);
    static void AddPowerGuitarBlast(cZombieInfo* zombie, int32_t propId);
    // What a held weapon struck: kind 2 a zombie, kind 1 an actor.
    struct tHeldWeaponTarget {
        static constexpr int32_t KIND_ACTOR = 1;
        static constexpr int32_t KIND_ZOMBIE = 2;
        int32_t mKind = KIND_ZOMBIE;
        cZombieInfo* mZombie = nullptr;
    };
    // A player's held weapon struck: the pitchfork shotgun's impaling hit (bit 63 of the hit's flags)
    // holds the zombie on the weapon and leaves a hit event to send; any hit records the player's
    // weapon-hit value. hitFlags and hitDirection are the hit event's (none: the actor-only form).
    static void OnHeldWeaponHit(cAIInterface* listener, cGameActor* actor, cDynamicProp* prop,
                                const tHeldWeaponTarget& target, const uint64_t* hitFlags, const COORD3& hitDirection);
    void SetHitEvent(const tZombieUpdateInfo::tHitEvent& record);
    static void SendHitEvent(cScene* scene, float dt, cZombieInfo* zombie);
    // The update info's own step of each frame: stale holds let go, the counters decay, the hit event.
    static void UpdateInfoStep(cScene* scene, float dt, cZombieInfo* zombie);
    // The impale record: the zombie held on the actor's weapon, told to both.
    void SetImpaledBy(cGameActor* actor, float hitAngle);
    static constexpr uint64_t HIT_FLAG_IMPALE = 1ull << 63;
    // ---- end of weapon hit counters and impale ----

    // ---- Severed limbs and slicing (zombieslicing.cpp) ----
    // A hit severs the limb row: the limb flies off as a second zombie that shows only it, falling as
    // a partial ragdoll of the row's kind, or (no record, ragdoll or room to update it) is removed
    // with blood. Refused for a limb already gone and for BodyTypes 22 to 26 and 32 or more; a row of
    // ragdoll kind 9 only records the source and the limb-cut mark.
    void SpawnSeveredLimb(cGameActor* source, int32_t row, tSeveredLimbCallback callback, cGameActor* other);
    static constexpr int32_t SEVERED_MIN_FREE_ZOMBIES = 10;  // more than this many free records
    static constexpr uint32_t SEVERED_PIECE_IDLE_KEY = 0x1B13E121;
    // The piece's parent while it is still the zombie the piece was cut from; none otherwise.
    cZombieInfo* GetSeveredParent() const;
    // The piece's link: parent, row and callback (the release's).
    void LinkSeveredPiece(cZombieInfo* parent, int32_t row, tSeveredLimbCallback callback);
    void ClearSeveredLink();
    // The separation of a linked piece, once its holder lets it go or its ragdoll first runs: the
    // piece keeps only its limb, the parent loses the limb with blood, the link's callback runs with
    // (parent, piece) and the link clears. A piece whose parent is gone only drops the link.
    void ReleaseSeveredPiece();
    // The per-segment result of a cut search: the bone the plane is expressed in (-1: not cut), the
    // bone it was chosen from, whether the segment lies wholly behind the plane, the edge's width.
    struct tSliceCuts {
        int32_t mCutBone[6] = {-1, -1, -1, -1, -1, -1};
        int32_t mChosenBone[6] = {-1, -1, -1, -1, -1, -1};
        bool mFullyCut[6] = {};
        float mWidth[6] = {};
    };
    // Cuts the body along the plane: without offsetFlag the plane keeps the point and takes the
    // reversed normal; with it the point moves by distance along the normal. Segments the plane crosses
    // get a clip entry in the bone's space, segments wholly behind it are hidden. True when the clip
    // record was stored. The bone matrices are world matrices, one per skeleton bone (the fewer of the
    // two counts is used).
    bool SliceWithPlane(const COORD3& point, const COORD3& normal, bool offsetFlag, const cModel* skeleton,
                        const MATRIX44* boneMatrices, int32_t numMatrices, bool updateExisting, float distance);
    // The same over the zombie's own skeleton and pose, as the callers pass them.
    bool SliceWithPlane(const COORD3& point, const COORD3& normal, bool offsetFlag, bool updateExisting,
                        float distance);
    // The cut search of the six segments along their bone chains. Chains follow the skeleton's parent
    // indices and stop at a root, at a parent outside the skeleton or after as many steps as it has
    // bones, so a malformed skeleton never reads past its table.
    static void FindSliceCuts(const cModel& skeleton, const MATRIX44* boneMatrices, int32_t numMatrices,
                              const COORD3& normal, const COORD3& point, tSliceCuts& cuts);
    // The handle the record is stored under, or -1 (the pool is empty: asserted). With updateExisting
    // the zombie's own record under handle is overwritten; otherwise the zombie's record is taken anew.
    int32_t StoreClipInfo(const tClipInfoRecord& record, bool updateExisting, int32_t handle);
    // What every clip record of the table starts as: all six segments uncut, no owner.
    static void InitialiseClipInfo(tClipInfoRecord& record);
    // The zombie's clip record handle: its update info's, else the one the clip records keep for it.
    int32_t GetClipInfoHandle() const;
    // Rotation by the animation record's render heading and its render position (the record's own
    // heading and position without one). The pose buffers keep no root transform of their own: the
    // pose is built at this matrix.
    void GetWorldMatrix(MATRIX44& out) const;
    static constexpr float SEGMENT_CUT_WIDTHS[6] = {0.6f, 0.2f, 0.25f, 0.25f, 0.5f, 0.5f};
    // min(the segment's default width, (0.4 for the torso, else 0.15) / cosine x 0.5 + 0.12).
    static float GetCutWidth(int32_t segment, float cosine);
    // 0 to below 10; other values are ignored.
    void SetReactionVariant(int32_t variant);
    // ---- end of severed limbs and slicing ----

    // ---- The state machine ----
    // Asks for a state; the driver carries the change out on its next run.
    void SetDesiredState(int32_t state, bool keepUpdating);
    // The driver: at most 5 passes of at most 5 transitions, then the update handler of the state.
    void UpdateStateMachine(cScene* scene);
    void UpdateStateMachine(cScene* scene, const tZombieStateHandlers& handlers);
    // Writes the zombie's current state into a snapshot (the zombie network state fills it in).
    static void WriteDeadReckonSnapshot(tZombieDeadReckonSnapshot& snapshot, int32_t state, cZombieInfo* zombie,
                                        cScene* scene);
    // ---- Network state (zombienetstate.cpp) ----
    // 1 to 4: what a snapshot of the state sends as heading and how a received one moves the zombie.
    static int32_t GetStateSyncClass(int32_t state);
    // A remote zombie follows the latest received snapshot; always true (the update handler is done
    // for the frame). desired takes the received state when it differs from the current one.
    static bool FollowRemoteState(cZombieInfo* zombie, cScene* scene, int32_t* desired);
    void ApplyDeadReckonSnapshot(cScene* scene);
    void BlendTowardDeadReckon(cScene* scene);
    void PlayNetworkAnimation(int32_t node, uint32_t key, bool withBody);
    void FaceTarget();
    // Wakes a zombie that is not updating when another machine damaged it.
    void ActivateFromNetwork(cScene* scene);
    // SetPosition(position, replaceBody) is the body's (zombieragdollbody.cpp).
    static constexpr uint32_t NETWORK_IDLE_KEY = 0x1B13E121;
    static constexpr uint32_t NETWORK_MERC_IDLE_KEY = 0x6872F6AE;
    // ---- end of network state ----
    // Clears the death-animation choice; the lying kinds 2, 5 and 6 tell the other machines of dead
    // poses 1, 2 and 3 (event 137).
    void SyncDeadPose();
    // ---- Fire and burning (zombiefire.cpp) ----
    // Lights the zombie for the burn time: 0, or what the hit it processes instead answers (a
    // mercenary or looter). A frozen zombie shatters; one without an update info is lit when it next
    // starts updating.
    int32_t SetOnFire(float burnTime, int32_t generation, const cBaseItem* weapon, cGameActor* attacker);
    // One frame of the fire: burn, char, and the killing hit.
    void UpdateFireEffects(float dt);
    void ExtinguishFire();
    void RegisterOnFireWithZombience();
    // The fire flames: their particle name and pose bone by table entry.
    static constexpr const char* FIRE_EFFECT_NAME = "fire_chr_c_2";
    static constexpr int32_t NUM_FLAME_BONES = 6;
    static constexpr int32_t FLAME_BONES[NUM_FLAME_BONES] = {15, 20, 26, 3, 5, 8};
    static constexpr float BURN_PER_FRAME = 0.9f;
    static constexpr float CHAR_SECONDS = 3.0f;
    // ---- Freeze and electrify (zombiefreeze.cpp) ----
    // A rate, time or level that is not a finite, positive number is refused (logged) by the three
    // starters: it would never end building or thawing, or would freeze for ever.
    void SetFreezeParams(float time, float rate, float level, const cBaseItem* item);
    void StartFreezing(float time, float rate, const cBaseItem* item);
    void FreezeSolid(float time);
    void UpdateFreeze();
    void Thaw();
    void ClearFreeze();
    void SetFrostAmount(float amount);
    void StartElectrify(const COORD3& contact, int32_t hitType, int32_t propId, int32_t callerValue);
    void StopElectrify();
    // True while the zombie keeps updating (always, as the late step answers).
    bool UpdateElectrify(float dt);
    void ReduceFireTime(float seconds);
    void OnTorchTouchLimit(int32_t propId, int32_t playerIndex);
    void UpdateFireEffectPositions();
    // The spark effect of the hit type that starts an electrify effect; -1 none.
    static int32_t GetElectrifyEffectId(int32_t hitType);
    static constexpr float FREEZE_REFUSE_SECONDS = 5.0f;
    static constexpr float THAW_FACTOR = 1.5f;
    static constexpr float ELECTRIFY_DEFAULT_DAMAGE = 10.0f;
    // ---- end of fire, freeze and electrify ----
    // The signed 4-bit death-animation choice of the variation word.
    int32_t GetDeathAnimChoice() const;
    void SetDeathAnimChoice(int32_t choice);
    int32_t GetAppearanceVariation() const;

    // ---- Animation events and props ----
    static constexpr uint32_t FLAG_QUEEN_BEE_PROOF = 0x10;
    static constexpr uint32_t PART_FLAG_BURNING = 0x2000;
    static constexpr int32_t MAX_ANIM_EVENTS = 4;
    bool HasActiveAnimEvent(uint32_t hash) const {
        for (int32_t i = 0; i < mActiveAnimEventCount && i < MAX_ANIM_EVENTS; ++i) {
            if (mActiveAnimEvents[i] == hash) return true;
        }
        return false;
    }
    bool AddActiveAnimEvent(uint32_t hash) {
        if (mActiveAnimEventCount >= MAX_ANIM_EVENTS) return false;
        mActiveAnimEvents[mActiveAnimEventCount++] = hash;
        return true;
    }
    // Bit 0x8000 of the flags: the zombie grapples an actor.
    static constexpr uint32_t FLAG_GRAPPLING = 0x8000;
    // Bits the zombie's animation events set: the face is burnt; the zombie is dead.
    static constexpr uint32_t FLAG_FACE_BURNT = 0x08;
    static constexpr uint32_t FLAG_DEAD = 0x2000;
    // The zombie classes that stand low: a bouncing prop hits them at the low height.
    static constexpr uint32_t LOW_HIT_CLASSES[] = {0x63C381BC, 0x87E3AA6C, 0x880599EE, 0x8827AA68, 0x887ECA6B};
    bool IsLowHitClass() const {
        for (uint32_t hash : LOW_HIT_CLASSES)
            if (mDefinitionHash == hash) return true;
        return false;
    }
    // The dead pose is four bits; the poses that exist are 0 to 3.
    static constexpr int32_t NUM_DEAD_POSES = 4;
    // States 5, 28 and 45.
    bool IsTakingDamage() const;
    bool CanBeGrabbed() const { return mCanBeGrabbed; }
    // The protection test: true while the zombie shrugs a hit off without reacting.
    bool IsProtected() const { return mProtected; }
    // Whether a pusher with that check byte may push the zombie aside.
    bool CanBePushed(uint8_t pushCheck) const { return pushCheck != 0 && !mPushProof; }
    // The props stuck into or held by the zombie, in its update info's list. Registering one already
    // listed lists nothing and answers false; one more than the list holds takes entry 0. The parts
    // the prop covers are marked either way; without an update info nothing is listed. A newly listed
    // prop is announced to ai (the prop attached to a zombie), when one is given.
    static constexpr int32_t MAX_ATTACHED_PROPS = cZombieAttachedPropInfo::MAX_PROPS;
    bool AttachProp(cDynamicProp* prop, cAIInterface* ai = nullptr);
    // The prop leaves the list (the last entry takes its place) and the zombie altogether: the parts
    // it covered show again (unless a limb under them is gone), its body falls freely, it is let go
    // and has no parent, and it is no longer the held prop.
    void DetachProp(cDynamicProp* prop);
    // Every attached prop (all), or those whose item's attach kind is neither 3 nor 4, let go by its
    // holder and detached on every machine; the count detached.
    int32_t ShedAttachedProps(bool all);
    bool HasAttachedProp(const cDynamicProp* prop) const {
        return mUpdateInfo != nullptr && mUpdateInfo->mAttachedProps.Contains(prop);
    }
    int32_t GetAttachedPropCount() const { return mUpdateInfo != nullptr ? mUpdateInfo->mAttachedProps.mCount : 0; }
    cDynamicProp* GetAttachedProp(int32_t n) const {
        return mUpdateInfo != nullptr ? mUpdateInfo->mAttachedProps.Get(n) : nullptr;
    }
    // The distinct item kinds among the attached props; 0 without an update info.
    int32_t CountAttachedPropKinds() const {
        return mUpdateInfo != nullptr ? mUpdateInfo->mAttachedProps.CountKinds() : 0;
    }
    // False without an update info; with any, whether some attached prop is not an extension of
    // kind 29; otherwise whether the list is not empty.
    bool HasAttachedWeapon(bool any) const;

    // ---- Targets and probes (zombietargets.cpp, zombieprobes.cpp) ----
    static constexpr int32_t NUM_PROBE_PICKS[7] = {1, 2, 3, 3, 1, 6, 3};
    static constexpr float DEFAULT_HEARING_DISTANCE = 0.3f;
    static constexpr float DEFAULT_SIGHT_DISTANCE = 5.0f;
    static constexpr float DEFAULT_MEMORY_TIME = 15.0f;
    static constexpr float DEFAULT_PERSONAL_SPACE = 20.0f;
    static constexpr float MAX_NEAR_TARGET_TIME = 20.0f;
    // The target's position: the zero vector for no kind or a missing object.
    static COORD3 GetTargetPosition(const tZombieTarget& target);
    // Stores and returns the squared distance to the target; 10000 for no kind.
    float UpdateTargetDistance(tZombieTarget& target) const;
    float GetHearingDistanceSq(const tZombieTarget& target) const;
    float GetSightDistanceSq(const tZombieTarget& target) const;
    bool IsTargetNear() const;
    bool IsTargetInApproachBand() const;
    bool IsTargetAwayFromHome() const;
    void SortTargets();
    void UpdateTargetInView();
    void UpdateTargetHeard();
    void UpdateNearTargetTime(float dt);
    void ProbeLedge();
    // The ledge part (pool 0) and the trip part (pool 2, the looter's pool 5).
    void ProbeGroundAhead();
    void ProbeReach();
    void ProbeWanderTarget();
    void RequestPath();
    // The per-frame probe step of the picks.
    void UpdateProbes(float dt);
    // The trip chance from the tuning's low and high heights at a drop.
    static float GetTripChance(float drop, float low, float high);

    // ---- Mercenary and looter squad step and tests (zombiesquad.cpp) ----
    // The squad step: the member's target, target points, squad flags and weapon props copied into the
    // update info. Nothing for a zombie without a pose buffer, dead, owned by nobody or not a member.
    void SyncSquadMember(cScene* scene);
    // The zombie index of the fellow mercenary whose body a line from the zombie's eyes to the point
    // meets first; -1 when none does.
    int32_t FindMercInLineOfFire(const COORD3& point) const;
    // One weapon prop shown (and held), the other hidden.
    void ShowThrowingProp();
    void ShowGun();
    void ShowLooterPropA() { ShowThrowingProp(); }
    void ShowLooterPropB() { ShowGun(); }
    // The entry of a table of count entries by the direction to a point: sectors of equal width around
    // the heading, entry 0 starting behind the zombie. ToPath takes the path's next point, the middle
    // entry without an unfinished path.
    int32_t PickSectorEntry(int32_t count, const COORD3& point) const;
    int32_t PickSectorEntryToTarget(int32_t count) const;
    int32_t PickSectorEntryToPath(int32_t count) const;
    // The path's next point; false without an unfinished path.
    bool GetNextPathPoint(COORD3* point) const;
    bool IsTargetAwayFromPost() const;
    bool IsTargetOutsideFacing() const;
    bool CanLooterPursue() const;
    bool ShouldLooterHold() const;
    bool IsMeleeDelayElapsed() const;
    bool IsMeleeAllowed() const;
    bool IsInShootingRange() const;
    // The chase test: the squad's chase target test and the mercenary's state check for CHASE.
    bool CanChase() const;
    bool GrenadeTest() const;
    COORD3 GetThrowTargetPoint() const;
    bool ProbeLineToTarget(const COORD3& point) const;
    // The idle steps of a mercenary: an idle key by the fellows ahead, and the battle's idle.
    void MercIdleStep(cScene* scene);
    void MercBattleIdleStep(cScene* scene, float dt);

    // ---- Update info upkeep, targets and attached props (zombieupkeep.cpp) ----
    // The record as a new pool entry: its lists emptied and reset for no zombie.
    static void ConstructUpdateInfo(tZombieUpdateInfo& info);
    // The reset values; null resets for no zombie.
    static void ResetUpdateInfo(tZombieUpdateInfo& info, const cZombieInfo* zombie);
    void CopyUpdateInfoFrom(const tZombieUpdateInfo& other);
    bool PostPhysicsStep(cScene* scene, float dt);
    void UpdateLightContext(bool force);
    bool AddPropTarget(const cDynamicProp* prop);
    bool AddActorTarget(cGameActor* actor);
    bool AddZombieTarget(cZombieInfo* zombie);
    bool AddLocationTarget(const tZombieLocation* location);
    bool AddTarget(const tZombieTarget& entry);
    bool SelectActorTarget(cGameActor* actor);
    bool SelectPropTarget(const cDynamicProp* prop);
    bool SelectZombieTarget(cZombieInfo* zombie);
    bool SelectLocationTarget(const tZombieLocation* location);
    static void RemoveTargetEntry(tZombieUpdateInfo& info, int32_t index, float now);
    void RemovePropTarget(const cDynamicProp* prop);
    // Every entry whose handle no longer resolves to its object goes, as when the object leaves.
    int32_t ResolveTargets();
    // The object is going away; a prop's instance id also clears the tracked prop id it matches.
    void ForgetObject(const void* object, int32_t propInstanceId = -1);
    static bool IsTargetEntryValid(const tZombieTarget& entry);
    const void* GetCurrentTargetInfo(int32_t* kind, int32_t* value) const;
    bool IsCurrentTargetActor() const;
    // Facings; a NaN is refused and the facing kept.
    void SetFacing(float heading);
    float GetFacing() const { return mUpdateInfo != nullptr ? mUpdateInfo->mFacing : mHeading; }
    void FaceDirection(const COORD3& direction);
    void FaceTargetOrSnapshot();
    // The tripping band for the step height; false when none holds it.
    bool ChooseTripBand();
    // The debug drawing behind its settings.
    void DrawDebug(cScene* scene);
    // The animation the zombie plays: an animation state with its set's key, or one generic
    // animation by key, whose slot reports when it has run out.
    void PlayAnimation(int32_t state, uint32_t key) {
        mAnimationState = state;
        mAnimationKey = key;
    }
    // The key played in the kind's node from time 0 with a body; the animation runs from now on.
    void PlayGenericAnim(uint32_t key);
    uint32_t GetGenericAnim() const { return mGenericAnim; }
    bool IsAnimSlotFinished() const { return mAnimSlotFinished; }
    // Bit 0 of the zombie's flag byte 45: a shot aims at its body, not at a bone.
    bool IsFlag45Bit0() const { return (mFlag45 & 0x1) != 0; }
    bool IsFlag45Bit4() const { return (mFlag45 & 0x10) != 0; }

    // ---- The record ----
    // Status flags.
    static constexpr uint8_t STATUS_UPDATING = 0x1;
    static constexpr uint8_t STATUS_RENDERED = 0x2;
    static constexpr uint8_t STATUS_CRAWLER = 0x4;       // lost its legs and crawls
    static constexpr uint8_t STATUS_RENDER_FLAG8 = 0x8;  // set by an animation event, render flag 8
    static constexpr uint8_t STATUS_SPECIAL = 0x10;      // given by the creation request
    static constexpr uint8_t STATUS_MASK = 0x1F;
    // The variation word: bits 0-3 the death-animation choice, 4-28 the appearance variation.
    static constexpr uint32_t VARIATION_DEATH_MASK = 0xF;
    static constexpr uint32_t VARIATION_APPEARANCE_SHIFT = 4;
    static constexpr uint32_t VARIATION_APPEARANCE_MASK = 0x1FFFFFF0;
    static constexpr uint32_t VARIATION_MASK = VARIATION_DEATH_MASK | VARIATION_APPEARANCE_MASK;
    // Fire flags.
    static constexpr uint8_t FIRE_FREEZE_TIMER = 0x1;
    static constexpr uint8_t FIRE_LIMB_TORN_WHILE_HELD = 0x2;
    static constexpr uint8_t FIRE_IGNITE_ON_UPDATE = 0x4;
    static constexpr uint8_t FIRE_MASK = 0x7;

    cScene* mScene = nullptr;
    int32_t mZombieIndex = 0;
    tZombiePriorityCalcInfo* mZombiePriorityCalcInfo = nullptr;
    tZombieUpdateInfo* mUpdateInfo = nullptr;
    tZombieAnimInfo* mAnimInfo = nullptr;
    tZombieDeadReckonInfo* mDeadReckonInfo = nullptr;
    uint8_t mStatusFlags = 0;
    uint32_t mVariation = 0;
    uint8_t mFireFlags = 0;
    int8_t mDesiredState = ZOMBIESTATE_NONE;
    uint8_t mRemovedLimbs = 0;
    float mHeading = 0.0f;
    float mFreezeEndTime = 0.0f;
    // The type index (the BodyType, -1 none) and its record in the zombie manager's type table.
    int32_t mBodyType = -1;
    const cZombieClassItem* mTypeRecord = nullptr;
    const tZombieBodyTypeInfo* mBodyTypeInfo = nullptr;
    uint64_t mPartMask = 0;
    float mHeightOffset = 0.0f;
    float mHealth = 100.0f;
    float mNextAnimStartTime = 0.0f;
    bool mCopyPrePosedIdle = false;
    cAnimationPoseBuffer* mPoseBuffer = nullptr;
    bool mSharedPoseBuffer = false;
    cAnimationPoser* mCinematicPlayer = nullptr;
    MATRIX44 mCinematicTransform;
    tZombiePhysicsEntry* mPhysicsProxy = nullptr;  // the body, from the physics entries
    const cZombieBehaviourItem* mBehaviourItem = nullptr;
    const cZombieAnimSetItem* mAnimSetItem = nullptr;
    uint8_t mCharAmount = 0;

    // What the gameplay managers keep on the record until the zombie's own rules for these values exist.
    int32_t mKind = 0;
    uint32_t mFlags = 0;
    uint32_t mPartFlags = 0;
    uint32_t mDefinitionHash = 0;
    tZombieBodyPart* mBodyPart = nullptr;  // absent until the zombie is fully built
    // What the actors' scans of the zombies around them write: the awareness (2 near an actor) and the
    // rank among the zombies chasing an actor (-1 none).
    int32_t mAwareness = 0;
    int32_t mAttackerRank = -1;
    bool mCanBeGrabbed = true;
    bool mProtected = false;
    bool mPushProof = false;
    // The model record the renderer cannot draw yet ('9').
    bool mModelNotDrawable = false;
    cDynamicProp* mSlotMachine = nullptr;
    // The body the props and hit rules push and group with.
    cPhysicsObject* mPhysicsObject = nullptr;
    // The push the zombie's physics proxy carries into its next step.
    COORD3 mProxyPush{0.0f, 0.0f, 0.0f};
    bool mHitType10 = false;
    bool mUsesBodyTypeSelect = false;
    bool mKindEnabled = true;
    uint32_t mLimbMask = 0;
    uint32_t mActiveAnimEvents[MAX_ANIM_EVENTS] = {};
    int32_t mActiveAnimEventCount = 0;
    int32_t mAnimationState = -1;
    uint32_t mAnimationKey = 0;
    uint32_t mGenericAnim = 0;
    bool mAnimSlotFinished = false;
    float mDesiredHeading = 0.0f;
    // The key of the animation set the zombie holds a prop with; 0 for none.
    uint32_t mHoldAnimationSet = 0;
    uint8_t mFlag45 = 0;
    // The limbs removed: bit 0 the head (the zombie then counts as dead), bit 1 the left arm, bit 2
    // the right arm; and the body parts they hide.
    static constexpr uint8_t REMOVED_HEAD = 0x1;
    static constexpr uint8_t REMOVED_LEFT_ARM = 0x2;
    static constexpr uint8_t REMOVED_RIGHT_ARM = 0x4;
    static constexpr uint64_t PART_LEFT_ARM = 0x10;
    static constexpr uint64_t PART_RIGHT_ARM = 0x20;
    static constexpr uint64_t PART_HEAD = 0x100;

protected:
    // A copy would share the original's companion records: only a record that keeps its own (a test's)
    // starts over from a fresh one.
    cZombieInfo(const cZombieInfo&) = default;
    cZombieInfo& operator=(const cZombieInfo&) = default;

private:
    uint32_t mGeneration = 0;
};


// The zombie manager's array: the records and their two parallel arrays, bound to each other and to
// the scene as the level starts. Every record starts free.
class cZombieRecordArray {
public:
    explicit cZombieRecordArray(int32_t count, cScene* scene = nullptr);
    ~cZombieRecordArray();
    cZombieRecordArray(const cZombieRecordArray&) = delete;
    cZombieRecordArray& operator=(const cZombieRecordArray&) = delete;

    int32_t GetCount() const { return mCount; }
    cZombieInfo& operator[](int32_t index) { return mZombies[index]; }
    const cZombieInfo& operator[](int32_t index) const { return mZombies[index]; }
    // The record of an index, none outside the array.
    cZombieInfo* Find(int32_t index) const { return index >= 0 && index < mCount ? &mZombies[index] : nullptr; }
    cZombieInfo* end() { return mZombies + mCount; }
    // The record at that index, reset and taken in use; none outside the array.
    cZombieInfo* TakeInUse(int32_t index, int32_t bodyType = 0, int32_t variation = 0);
    // Whether the record lies in an array not yet destroyed.
    static bool IsLiveRecord(const cZombieInfo* zombie);

private:
    int32_t mCount = 0;
    cZombieInfo* mZombies = nullptr;
    tZombiePriorityCalcInfo* mPriorityCalc = nullptr;
    tZombieDeadReckonInfo* mDeadReckon = nullptr;
};

// The snapshot's wire body is inline beside it.
#include "source/common/ai/zombiesnapshotwire.h"
