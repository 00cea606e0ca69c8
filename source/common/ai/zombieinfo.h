// A zombie as the gameplay managers see it: its kind, flags, health and position, the animation events
// it plays, the slot machine holding it and the update record the zombie manager keeps while it
// updates. The zombie manager owns the records; others only read them and mark the update record.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cAIInterface;
class cDynamicProp;
class cGameActor;
class cPhysicsObject;

// What the zombie manager keeps for a zombie while it updates.
struct tZombieUpdateInfo {
    float mSettleTime = 0.0f;  // seconds since the zombie last changed its movement mode
    bool mReaction = false;    // the zombie shows a hit reaction now
    int32_t mState = 0;        // 2: the zombie is being given back
    int32_t mPushedFlag = 0;   // the push-aside rule sets 1
    int32_t mPushedMode = 0;   // and 2
};

// The body part of a fully built zombie: what its hits and its fading leave on it.
struct tZombieBodyPart {
    float mFadeTimer = 1.0f;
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
};

class cZombieInfo {
public:
    static constexpr uint32_t FLAG_ACTIVE = 0x1;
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
    bool IsActive() const { return (mFlags & FLAG_ACTIVE) != 0; }
    // The owner record: destroy acknowledgements in bits 20 to 22, the taken-for-update mark.
    static constexpr uint32_t OWNER_ACKS_SHIFT = 20;
    static constexpr uint32_t OWNER_ACKS_MASK = 0x7u << OWNER_ACKS_SHIFT;
    static constexpr uint32_t OWNER_TAKEN_FOR_UPDATE = 0x80000;
    static constexpr int32_t MAX_DESTROY_ACKS = 4;
    int32_t GetDestroyAcks() const { return static_cast<int32_t>((mOwnerBits & OWNER_ACKS_MASK) >> OWNER_ACKS_SHIFT); }
    void SetDestroyAcks(int32_t acks) {
        const uint32_t bounded = static_cast<uint32_t>(acks < 0                  ? 0
                                                       : acks > MAX_DESTROY_ACKS ? MAX_DESTROY_ACKS
                                                                                 : acks);
        mOwnerBits = (mOwnerBits & ~OWNER_ACKS_MASK) | (bounded << OWNER_ACKS_SHIFT);
    }
    // At or below 0 the zombie is dead.
    void SetHealth(float health) {
        mHealth = health;
        if (health <= 0.0f) mDead = true;
    }
    bool IsDead() const { return mDead; }
    // Bit 0x8000 of the flags: the zombie grapples an actor. Bit 0x800 of the owner record: its
    // ownership is locked.
    static constexpr uint32_t FLAG_GRAPPLING = 0x8000;
    static constexpr uint32_t OWNER_LOCKED = 0x800;
    static constexpr uint32_t OWNER_PLAYER_MASK = 0x7;
    int32_t GetOwner() const { return static_cast<int32_t>(mOwnerBits & OWNER_PLAYER_MASK); }
    void SetOwner(int32_t player) {
        mOwnerBits = (mOwnerBits & ~OWNER_PLAYER_MASK) | (static_cast<uint32_t>(player) & OWNER_PLAYER_MASK);
    }
    bool IsOwnershipLocked() const { return (mOwnerBits & OWNER_LOCKED) != 0; }
    // The state numbers the handlers set: 5 taking damage, 23 riding a pushable, 28 and 45 the
    // mercenaries' and looters' taking damage, 54 working a slot machine, 56 none.
    static constexpr int32_t STATE_RAGDOLL = 2;
    static constexpr int32_t STATE_TAKINGDAMAGE = 5;
    static constexpr int32_t STATE_RIDINGPUSHABLE = 23;
    static constexpr int32_t STATE_MERC_TAKINGDAMAGE = 28;
    static constexpr int32_t STATE_LOOTER_TAKINGDAMAGE = 45;
    static constexpr int32_t STATE_SLOTFONDLING = 54;
    static constexpr int32_t STATE_NONE = 56;
    void SetDesiredState(int32_t state, bool locked) {
        mDesiredState = state;
        mDesiredStateLocked = locked;
    }
    // The zombie classes that stand low: a bouncing prop hits them at the low height.
    static constexpr uint32_t LOW_HIT_CLASSES[] = {0x63C381BC, 0x87E3AA6C, 0x880599EE, 0x8827AA68, 0x887ECA6B};
    bool IsLowHitClass() const {
        for (uint32_t hash : LOW_HIT_CLASSES)
            if (mDefinitionHash == hash) return true;
        return false;
    }
    bool IsLooter() const { return mBodyType == 22; }
    bool IsMercenaryOrLooter() const { return mBodyType >= 22 && mBodyType <= 26; }
    bool IsTakenForUpdate() const { return (mOwnerBits & OWNER_TAKEN_FOR_UPDATE) != 0; }
    // The dead pose is four bits; the poses that exist are 0 to 3.
    static constexpr int32_t NUM_DEAD_POSES = 4;
    bool IsGasZombie() const { return mGasZombie; }
    bool IsTakingDamage() const { return mTakingDamage; }
    bool CanBeGrabbed() const { return mCanBeGrabbed; }
    bool IsBodyType23To26() const { return mBodyType >= 23 && mBodyType <= 26; }
    // The protection test: true while the zombie shrugs a hit off without reacting.
    bool IsProtected() const { return mProtected; }
    // Whether a pusher with that check byte may push the zombie aside.
    bool CanBePushed(uint8_t pushCheck) const { return pushCheck != 0 && !mPushProof; }
    const COORD3& GetPosition() const { return mPosition; }
    // The props stuck into or held by the zombie. Registering one already listed, or one more than
    // the list holds, lists nothing and answers false; the parts the prop covers are marked either
    // way. A newly listed prop is announced to ai (the prop attached to a zombie), when one is given.
    static constexpr int32_t MAX_ATTACHED_PROPS = 8;
    bool AttachProp(cDynamicProp* prop, cAIInterface* ai = nullptr);
    // The prop leaves the list (the last entry takes its place) and the zombie altogether: the parts
    // it covered show again (unless a limb under them is gone), its body falls freely, it is let go
    // and has no parent, and it is no longer the held prop.
    void DetachProp(cDynamicProp* prop);
    bool HasAttachedProp(const cDynamicProp* prop) const {
        for (int32_t i = 0; i < mNumAttachedProps; ++i)
            if (mAttachedProps[i] == prop) return true;
        return false;
    }
    // The animation the zombie plays: an animation state with its set's key, or one generic
    // animation by key, whose slot reports when it has run out.
    void PlayAnimation(int32_t state, uint32_t key) {
        mAnimationState = state;
        mAnimationKey = key;
    }
    void PlayGenericAnim(uint32_t key) {
        mGenericAnim = key;
        mAnimSlotFinished = false;
    }
    uint32_t GetGenericAnim() const { return mGenericAnim; }
    bool IsAnimSlotFinished() const { return mAnimSlotFinished; }
    void SetDesiredHeading(float heading) { mDesiredHeading = heading; }
    void SetPosition(const COORD3& position) { mPosition = position; }
    // Bit 0 of the zombie's flag byte 45: a shot aims at its body, not at a bone.
    bool IsFlag45Bit0() const { return (mFlag45 & 0x1) != 0; }
    // The world matrix of a bone of the zombie's pose; none without a pose or for a bone it lacks.
    const MATRIX44* GetBoneMatrix(int32_t bone) const {
        return mPoseMatrices != nullptr && bone >= 0 && bone < mNumPoseBones ? &mPoseMatrices[bone] : nullptr;
    }
    tZombieUpdateInfo* GetUpdateInfo() { return mUpdateInfo; }
    const tZombieUpdateInfo* GetUpdateInfo() const { return mUpdateInfo; }

    int32_t mIndex = -1;
    int32_t mKind = 0;
    int32_t mBodyType = 0;
    uint32_t mFlags = FLAG_ACTIVE;
    uint32_t mPartFlags = 0;
    uint32_t mOwnerBits = 0;
    uint32_t mDefinitionHash = 0;
    float mHealth = 100.0f;
    float mHeading = 0.0f;
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    bool mGasZombie = false;
    // Simulated on this machine.
    bool mUpdating = true;
    int32_t mDeadPose = 0;
    bool mDead = false;
    tZombieBodyPart* mBodyPart = nullptr;  // absent until the zombie is fully built
    bool mTakingDamage = false;
    bool mCanBeGrabbed = true;
    bool mProtected = false;
    bool mPushProof = false;
    // The model record the renderer cannot draw yet ('9').
    bool mModelNotDrawable = false;
    cDynamicProp* mSlotMachine = nullptr;
    cPhysicsObject* mPhysicsObject = nullptr;
    tZombieUpdateInfo* mUpdateInfo = nullptr;
    // The push the zombie's physics proxy carries into its next step.
    COORD3 mProxyPush{0.0f, 0.0f, 0.0f};
    int32_t mState = STATE_NONE;  // the low byte of the priority word
    int32_t mDesiredState = STATE_NONE;
    bool mDesiredStateLocked = false;
    bool mHitType10 = false;
    bool mUsesBodyTypeSelect = false;
    bool mKindEnabled = true;
    uint32_t mLimbMask = 0;
    uint32_t mActiveAnimEvents[MAX_ANIM_EVENTS] = {};
    int32_t mActiveAnimEventCount = 0;
    cDynamicProp* mAttachedProps[MAX_ATTACHED_PROPS] = {};
    int32_t mNumAttachedProps = 0;
    int32_t mAnimationState = -1;
    uint32_t mAnimationKey = 0;
    uint32_t mGenericAnim = 0;
    bool mAnimSlotFinished = false;
    float mDesiredHeading = 0.0f;
    // The key of the animation set the zombie holds a prop with; 0 for none.
    uint32_t mHoldAnimationSet = 0;
    // The body parts hidden or covered (by removed limbs and attached props), and the limbs removed:
    // bit 0 the head, bit 1 the left arm, bit 2 the right arm.
    uint8_t mFlag45 = 0;
    const MATRIX44* mPoseMatrices = nullptr;
    int32_t mNumPoseBones = 0;
    uint64_t mPartMask = 0;
    uint8_t mRemovedLimbs = 0;
    static constexpr uint8_t REMOVED_HEAD = 0x1;
    static constexpr uint8_t REMOVED_LEFT_ARM = 0x2;
    static constexpr uint8_t REMOVED_RIGHT_ARM = 0x4;
    static constexpr uint64_t PART_LEFT_ARM = 0x10;
    static constexpr uint64_t PART_RIGHT_ARM = 0x20;
    static constexpr uint64_t PART_HEAD = 0x100;
};
