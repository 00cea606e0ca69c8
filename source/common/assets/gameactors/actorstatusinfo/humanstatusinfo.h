// What a human actor is doing and holding, as nearly every subsystem asks it.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/hitmemory.h"
#include "source/common/ai/physics/actorproxylistener.h"
#include "source/common/assets/gameactors/actorstatusinfo/actorstatusinfo.h"
#include "source/common/assets/gameactors/survivorstatus.h"

class cSceneObject;
class cVehicle;
class cZombieInfo;
class cBaseItem;
class cBossMover;
struct tHitInfo;
struct tItemAction;

// A player's timed condition (sickness and the like): when it started and ends, a stamp that
// notifications push on, its kind and mode, and a second countdown.
struct tPlayerCondition {
    float mStart = 0.0f;
    float mEnd = 0.0f;
    float mStamp = -1.0f;
    int32_t mKind = 0;
    int32_t mMode = 0;
    bool mActive = false;
    float mCountdown = 0.0f;
    int32_t mCountdownCount = 0;
    void Clear() { *this = tPlayerCondition{}; }
};

class cHumanStatusInfo : public cActorStatusInfo {
public:
    void Reset();
    bool HandleBroadcast(int32_t, int32_t, int32_t) { return true; }
    // A status animation request: a state at a position and heading with a blend value and priority.
    void StartState(int32_t state, const COORD3& position, float heading, int32_t blend, int32_t priority);

    bool mHasHealth = true;
    float mHealth = 1.0f;
    int32_t mPendingAnimRequest = 0;
    cVehicle* mVehicle = nullptr;
    // The pushable prop the actor rides or pushes, none without one.
    cSceneObject* mPushable = nullptr;
    bool IsRidingVehicleOrPushable() const { return mVehicle != nullptr || mPushable != nullptr; }
    int32_t mStartedState = 0;
    int32_t mStartedBlend = 0;
    int32_t mStartedPriority = 0;
    // The guard against repeats of notification 9: set with the time it was raised; a time of -1 (after
    // a money pick-up) lets the next one through.
    bool mGuardActive = false;
    float mGuardTime = 0.0f;
    // When the two throttled notification pairs were last delivered for this actor.
    float mThrottleStamps[2] = {-1.0e9f, -1.0e9f};
    // The hits the actor took or dealt lately, and its count of attacks (the key of most melee hits).
    tHitMemory mHitMemory;
    int32_t mAttackCounter = 0;

    // ---- What hit processing asks of the status ----
    float GetHealth() const { return mHealth; }
    // The reaction test (given whether the hit is lethal), the hit filter, the block test, the turn-to-face
    // test: the status keeps their answers until the actors' own rules exist.
    bool ReactionTest(bool lethal, const tHitInfo&) const { return lethal ? mReactsToLethalHits : mReactsToHits; }
    bool HitFilterAccepts(const tHitInfo&) const { return mHitFilterAccepts; }
    // The status's block test: true when it shields the actor from this hit.
    bool BlocksHit(const tHitInfo&) const { return mBlocksHits; }
    bool CanTurnToFace(float) const { return mCanTurnToFace; }
    bool IsRepelling(const cZombieInfo*) const { return mRepelsZombies; }
    void RememberRepelledZombie(const cZombieInfo* zombie) { mRepelledZombie = zombie; }
    // The hit handed over at the end of its processing, and the knock-back it asked for.
    void TakeHit(const tHitInfo& hit);
    void ApplyKnockback(float heading, float first, float second, float damage, const COORD3& source);
    bool IsInMode14() const { return mNpcMode == 14; }

    float mMaxHealth = 100.0f;
    float mDamageFactor = 1.0f;
    bool mReactionLock = false;
    bool mTimedCoolDown = false;
    float mCoolDownStamp = 0.0f;
    bool mBusy = false;
    bool mVulnerable = true;
    bool mIgnoreHits = false;
    bool mDeathCheck = false;
    bool mStrength = false;
    bool mReactsToHits = true;
    bool mReactsToLethalHits = true;
    bool mHitFilterAccepts = true;
    bool mBlocksHits = false;
    bool mCanTurnToFace = true;
    bool mRepelsZombies = false;
    bool mHoldsRepellingObject = false;
    const cZombieInfo* mRepelledZombie = nullptr;
    // The object ridden, or none; hold modes 0, 1 (held by a grappler) and 3.
    cSceneObject* mRide = nullptr;
    int32_t mHoldMode = 0;
    cSceneObject* mCarriedObject = nullptr;
    int32_t mNpcMode = -1;
    float mMeleeDamage = 0.0f;
    bool mCanAttack = true;
    float mWeaponDamageLimit = 0.0f;
    int32_t mHitsTaken = 0;
    float mLastHitDamage = 0.0f;
    int32_t mLastHitType = -1;
    int32_t mKnockbacks = 0;

    // ---- What the weapons ask of the status ----
    static constexpr int32_t NUM_TIMED_ENTRIES = 8;
    struct tTimedEntry {
        int32_t mId = 0;
        float mValue = 0.0f;
    };
    // Whether a timed effect of that id runs (its value is above 0).
    bool HasActiveTimedEntry(int32_t id) const {
        for (const tTimedEntry& entry : mTimedEntries)
            if (entry.mId == id && entry.mValue > 0.0f) return true;
        return false;
    }
    int32_t mCurrentAction = -1;  // the weapon action being played, -1 none
    // The actor asks its weapon to aim; a shot that took its target clears the request.
    bool mAimRequested = false;
    // The animation workspace of the swing whose prop hit was last told, so a swing tells it once.
    const void* mLastHitNoticeWorkspace = nullptr;
    // The synchronised impact's placement: the offset of the attacker from the victim's spot, the
    // attacker's heading and its flag byte.
    COORD3 mSyncOffset{0.0f, 0.0f, 0.0f};
    float mSyncHeading = 0.0f;
    uint8_t mSyncFlags = 0;
    int32_t mComboSeqCounter = 0;
    float mThrowCharge = 0.0f;
    tTimedEntry mTimedEntries[NUM_TIMED_ENTRIES];
    float mKnockbackHeading = 0.0f;
    float mKnockbackValues[2] = {};
    float mKnockbackDamage = 0.0f;
    COORD3 mKnockbackSource{0.0f, 0.0f, 0.0f};
    // What the frame rules read: carrying, the zombie held in a grapple, and party membership.
    bool mCarrying = false;
    const cZombieInfo* mGrappledZombie = nullptr;
    bool mPartyMember = false;
    int32_t mProxyRefilters = 0;
    // What the listener keeps of the actor between contacts; the services refresh what the status
    // and the actor hold before each ask.
    tProxyActorStatus mProxyContact;
    // The push the survivor separation asks for; storing one marks it pending.
    void SetPushRequest(const COORD3& push) {
        mPushRequest = push;
        mPushPending = true;
    }
    COORD3 mPushRequest{0.0f, 0.0f, 0.0f};
    bool mPushPending = false;
    tPlayerCondition mCondition;
    // Which of the actor and its rigid body leads the physics proxy: the body (1), the actor (4), or
    // neither (any other), when the proxy stands on the ground under the actor.
    static constexpr int32_t BODY_MODE_BODY_LEADS = 1;
    static constexpr int32_t BODY_MODE_ACTOR_LEADS = 4;
    int32_t mBodyMode = 0;
    // The last reaction asked for: kind and value (-1: none).
    int32_t mRequestedReaction = -1;
    float mRequestedReactionValue = 0.0f;
    // What the survivor behaviours keep of the NPC.
    tSurvivorStatus mSurvivor;
    // ---- What the actor and combat events keep ----
    void RequestReaction(int32_t kind, float direction, float value) {
        mRequestedReaction = kind;
        mRequestedReactionDirection = direction;
        mRequestedReactionValue = value;
    }
    float mRequestedReactionDirection = 0.0f;
    bool mPendingHit = false;
    float mLastVehicleHitTime = 0.0f;
    // The combo station the actor uses, and the HUD's combo flag it raised.
    tPropHandle mComboStation;
    bool mComboHudFlag = false;
    // Co-op play: down and waiting for a revival, the revival's countdown (the percent still to go)
    // and the gauge a downed player's own machine shows.
    bool mDowned = false;
    float mReviveCountdown = 0.0f;
    float mReviveGauge = 0.0f;
    // An NPC a player killed.
    bool mKilledByPlayer = false;
    // A player let go of a survivor it carried.
    bool mCarriedSurvivorDropped = false;
    // A zombie grapples the actor, at this bone of the zombie's.
    bool mGrappled = false;
    int32_t mGrappleSyncBone = -1;
    // A player's marks of the players that finished a party change, and the party value it keeps.
    bool mPartyMarks[4] = {};
    intptr_t mPartyValue = 0;

    // ---- What the animation states, transitioners and blenders ask of the status ----
    static constexpr int32_t NO_ITEM_ACTION = 95;  // the action id of no button
    // A requested item action: its action id and the state that plays it. Entering that state clears
    // the action's last press, so that one press starts it once.
    int32_t mItemActionId = NO_ITEM_ACTION;
    int32_t mItemActionState = NO_ANIM_STATE;
    bool mItemActionPending = false;
    // The item action being performed, none without one; and the item definition of the object the
    // actor holds, whose action at mCurrentAction stands in while none is set.
    const tItemAction* mItemAction = nullptr;
    const cBaseItem* mHeldItem = nullptr;
    // The one-shot flag a bool transitioner waits for and consumes.
    bool mTransitionFlag = false;
    // An NPC's action status (0 none to 25), set by the states that carry one.
    int32_t mNPCActionStatus = 0;
    // The boss mover of a boss whose logic runs on this machine; null for every other actor.
    cBossMover* mBossMover = nullptr;
    // ---- What the human actor's update reads of the status ----
    // The face layer plays; the head looks at the point while set; the prop ridden (no fading then);
    // the actor that carries this one; the pushable ridden.
    bool mFacialEnabled = false;
    bool mLookAtActive = false;
    COORD3 mLookAtPoint{0.0f, 0.0f, 0.0f};
    cSceneObject* mRiddenProp = nullptr;
    cGameActor* mPartner = nullptr;
    cSceneObject* mRiddenPushable = nullptr;
    // The main state last requested or forced; the hand layer kept or forced by a goal (-1 none); the
    // object aimed at and the angle to it; an NPC that fades out late near the camera.
    int32_t mRequestedMainState = NO_ANIM_STATE;
    bool mLayer2Locked = false;
    int32_t mForcedLayer2State = -1;
    const void* mAimObject = nullptr;
    float mAimAngle = 0.0f;
    bool mCloseFade = false;
    // Set during a frame by goals that force a main state; cleared at the start of the next update.
    bool mForcedStateSet = false;
    // Cleared when a state is entered (any controller), and when the main controller enters one.
    bool mStateChangeMarker = false;
    bool mMainStateMarker = false;
    // The transition flag's one answer per setting.
    bool ConsumeTransitionFlag() {
        const bool set = mTransitionFlag;
        mTransitionFlag = false;
        return set;
    }
    // The item action that supplies a weapon blend: the one performed, else, for an actor this machine
    // drives (remote false) with a current action, that action of the held item; null for none.
    const tItemAction* GetCurrentItemAction(bool remote) const;
};
