// What a human actor is doing and holding, as nearly every subsystem asks it.
#pragma once

#include <cstdint>

#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/math.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/hitmemory.h"
#include "source/common/ai/npcai/pathrecord.h"
#include "source/common/ai/physics/actorproxylistener.h"
#include "source/common/ai/zombiehandle.h"
#include "source/common/assets/gameactors/actorstatusinfo/actorstatusinfo.h"
#include "source/common/assets/gameactors/actorstatusinfo/eventrecords.h"
#include "source/common/assets/gameactors/actorstatusinfo/grapple.h"
#include "source/common/assets/gameactors/actorstatusinfo/handmoveevents.h"
#include "source/common/assets/gameactors/actorstatusinfo/hitreactionstatus.h"
#include "source/common/assets/gameactors/actorstatusinfo/nearbyzombies.h"

class cScene;
class cSceneObject;
class cVehicle;
class cZombieAabbPhantom;
class cZombieInfo;
struct tLedgeResult;
class cBaseItem;
class cBossLogic;
class cClothingDispenserItem;
class cGuardedStream;
class cBossMover;
class cNPCStatusInfo;
struct tHitInfo;
struct tItemAction;

// What the prop, combat and zombie animation events keep of an actor between their frames.
struct tAnimEventStatus {
    // The release timer: -1 once a prop or survivor was taken or let go by an animation.
    float mReleaseTimer = 0.0f;
    bool mThrowPending = false;
    bool mDropOverShoulder = false;
    // The game time in frames at which the last attack window or shot began, and its target.
    int32_t mAttackTime = 0;
    const void* mAttackTarget = nullptr;
    // Holding a zombie: set while held, and the zombie once it is to be let go.
    // The actor an NPC grapples; the NPC side sets it (NPC status info), the attack window reads it.
    tActorHandle mGrappledActor;
    // Set while an attack window holds a zombie; the zombie itself is the grapple's held zombie.
    bool mHoldZombie = false;
    bool mFiring = false;
    int32_t mShotsFired = 0;
    float mHealingFactor = 1.0f;
    // Auto-aim: the target zombie or actor, when it was taken, the heading stored as the window began
    // and the zombies listed around the target.
    static constexpr int32_t MAX_AIM_ZOMBIES = 10;
    tZombieHandle mAimTargetZombie;
    tActorHandle mAimTargetActor;
    float mAimTargetTime = 0.0f;
    float mAimStoredHeading = 0.0f;
    tZombieHandle mAimZombies[MAX_AIM_ZOMBIES];
    int32_t mAimZombieCount = 0;
    // Zombie grapples and holds: the push-back speed, the synchronised zombie animation of a grapple,
    // the constraint a zombie is held by, lying on the ground, and the partner of a synchronised move.
    float mPushBackVelocity = 0.0f;
    void SetZombieSync(int32_t kind, bool on) {
        mZombieSyncKind = kind;
        mZombieSync = on;
    }
    int32_t mZombieSyncKind = 0;
    bool mZombieSync = false;
    bool mZombieSyncRequested = false;
    // The constraint that holds a zombie to the actor; none while its zombie is unset.
    struct tZombieConstraint {
        tZombieHandle mZombie;
        COORD3 mPoint{0.0f, 0.0f, 0.0f};
        cDynamicProp* mProp = nullptr;
        float mStickTime = 0.0f;
        bool mFlag = false;
        int32_t mBone = -1;
    };
    tZombieConstraint mZombieConstraint;
    bool mLyingOnGround = false;
    // The collision filter value the actor's proxy is given while standing or lying.
    uint32_t mProxyFilterValue = 0x0131f9dbu;
    uint32_t mPartnerAnimation = 0;
    bool mSyncAnimTime = false;
    bool mGrappleRequest = false;
    tZombieHandle mSyncPartner;
    bool mWalkWithZombie = false;
};

// ---- The weapon prompt ----
// The first reason the player may not be offered the weapon prompt (NONE: it may), in the order the
// checks are made.
enum class eWeaponPromptBlock : int32_t {
    NONE,
    COMPANY,        // another player wants company
    ATTACHED,       // a rollable, pushable, cannon, attached, interaction or ridden prop, or attacking
    HOLDING,        // a held zombie or a state that holds the hands
    GRAPPLED,       // grappled, or its latch not yet settled
    ANIMATING,      // an animation change pending or its latches not settled, or in the air
    BLOCKING_STATE,
    NO_WEAPONS,
    EXTENSION_STATE,
    CURRENT_STATE,
    STATE_SET_31,
    PICKING_UP,
    RECENT_HINT,    // an object was offered for use a second ago or less
    FALLING,
    ALREADY_UP,
};
class cHumanStatusInfo : public cActorStatusInfo {
public:
    static constexpr int32_t INITIAL_MAX_VALUE = 25;
    static constexpr float HEALTH_CAP = 400.0f;
    static constexpr int32_t NUM_REGISTERED_OBJECTS = 100;
    static constexpr int32_t NUM_PENDING_VALUES = 7;
    // Outfit 10 is armour: it takes the first five hits of a local player whole.
    static constexpr int32_t ARMOUR_OUTFIT = 10;
    static constexpr int32_t ARMOUR_HITS = 5;
    // The hint posted when the armour has one hit left, and the zombie hit a holding zombie deals once
    // the armour is gone.
    static constexpr int32_t AV_EVENT_ARMOUR_HINT = 43;
    static constexpr float ARMOUR_GONE_HIT_DAMAGE = 1.0f;
    static constexpr float HEALTH_PER_BLOCK = 100.0f;
    static constexpr float LOW_HEALTH = 100.0f;

    // Also registers the creation callback that hands a made walkie-talkie or watch to a player.
    cHumanStatusInfo();
    ~cHumanStatusInfo() override;
    // The owning actor and its player index (0 to 3; the NPC slots keep 4 until they have a status
    // info of their own).
    void Bind(cGameActor* actor, int32_t playerIndex);
    void Reset() override;
    void DetachAll() override;
    cHumanStatusInfo* AsHumanStatusInfo() override { return this; }
    const cHumanStatusInfo* AsHumanStatusInfo() const override { return this; }
    cHumanStatusInfo* AsPlayerStatusInfo() override { return this; }
    int32_t GetPlayerIndex() const override { return mPlayerIndex; }
    // The NPC form of the status; null for a player's.
    virtual cNPCStatusInfo* AsNPCStatusInfo() { return nullptr; }
    virtual const cNPCStatusInfo* AsNPCStatusInfo() const { return nullptr; }
    int32_t GetMaxValue() const override { return mMaxValue; }
    void SetMaxValue(int32_t value) override { mMaxValue = value; }
    bool IsInteractionAllowed(const cSceneObject* object) const override;
    // A local player's health is its progress record's; a remote player's is the status's own.
    float GetHealth() const override;
    void SetHealth(float health) override;
    bool IsLowHealth() const override;
    // The shared blocks, then the survivor the player talks to.
    void DrawDebug(float position[2], float lineHeight) const override;
    // The formation's arrival: an animation request for the state at the position and heading, with
    // the blend value and priority kept beside it.
    void StartState(int32_t state, const COORD3& position, float heading, int32_t blend, int32_t priority);

    // ---- Player data ----
    cGameActor* mOwner = nullptr;
    int32_t mPlayerIndex = NO_PLAYER;
    bool mWantsCompany = false;
    cGameActor* mInteractionSurvivor = nullptr;
    // A conversation asks the player to hand over what it holds.
    bool mHandOverRequest = false;
    // ---- Health record (the player health manager keeps these) ----
    // Set when the health ran out; stays set until the actor is reset.
    bool mDead = false;
    // The scene time of the last zombie hit on the actor, -1 for none.
    float mLastZombieHitTime = -1.0f;
    // A knock by a player that took the health to 0 or below.
    bool mFatalHit = false;
    // The zombie whose hit took the health to 0 or below: its body type (-1 for none) and whether its
    // kind was enabled.
    int32_t mDeathBodyType = -1;
    bool mDeathKindEnabled = false;
    // The status byte the health record keeps, and the stored complement of the saved meter.
    uint8_t mMeterFlag = 0;
    int32_t mMeterComplement = 100;
    // The highest health the actor may have: the progress record's health blocks, else the cap.
    float GetMaxHealth() const;
    // ---- Interaction target (the target finder announces it) ----
    // The usable object the local player would act on; the target prop is mUseTarget.
    const void* mUseTargetObject = nullptr;
    int32_t mMaxValue = INITIAL_MAX_VALUE;
    float mHealthCap = HEALTH_CAP;
    // Objects for which the interaction is allowed.
    struct tRegisteredObject {
        const cSceneObject* mObject = nullptr;
        int32_t mValue = 0;
        int32_t mIndex = -1;
    };
    tRegisteredObject mRegisteredObjects[NUM_REGISTERED_OBJECTS];
    int32_t mRegisteredCount = 0;
    struct tPendingValue {
        int32_t* mTarget = nullptr;
        int32_t mValue = 0;
    };
    tPendingValue mPendingValues[NUM_PENDING_VALUES];
    void FlushPendingValues();
    tPropHandle mWalkieTalkieProp;
    tPropHandle mWatchProp;
    // The hits the armour took, and whether an actor wears outfit n (the clothing manager's answer).
    int32_t mArmourHits = 0;
    bool mSendingArmourHit = false;  // the hit's own health change sends no second one
    static bool (*sWearsOutfit)(const cGameActor* actor, int32_t outfit);

    // ---- Clothing: each of the seven parts as the clothing manager put it on ----
    static constexpr int32_t NUM_CLOTHING_PARTS = 7;
    struct tClothingPart {
        static constexpr int32_t SUFFIX_SIZE = 48;
        cClothingDispenserItem* mDispenser = nullptr;  // the dispenser that gave it, none by default
        int32_t mStatusValue = -1;
        char mSuffix[SUFFIX_SIZE] = {};
        uint32_t mSuffixHash = HashName("NONE");  // while the part is empty
        uint32_t mFoleyType = 0;   // the clothing database's type name hash, 0 for none
    };
    // A part outside 0 to 6 or a suffix that is no clothing name changes nothing.
    void SetClothingPart(int32_t part, const char* suffix, int32_t statusValue, uint32_t foleyType);
    void ClearClothingPart(int32_t part);
    void SetClothingDispenser(int32_t part, cClothingDispenserItem* dispenser);
    // Null outside 0 to 6.
    const tClothingPart* GetClothingPart(int32_t part) const;
    // The seven parts (dispenser name hash, dispenser value, status value, suffix in a name field) and
    // the held prop's id and whether something is carried (1, else -1). A read suffix is terminated and must be a clothing name, else the
    // part is cleared; the dispensers are not looked up (the clothing manager's save does that).
    bool SerialiseClothing(cGuardedStream& stream);
    tClothingPart mClothing[NUM_CLOTHING_PARTS];

    // Riding a vehicle, or riding in or pushing a pushable.
    bool IsRidingVehicleOrPushable() const {
        return mVehicle != nullptr || mRiddenPushable != nullptr || mAttachedPushable.Get() != nullptr;
    }
    // The blend value and priority of the arrival request.
    int32_t mStartedBlend = 0;
    int32_t mStartedPriority = 0;
    // The guard against repeats of notification 9: set with the time it was raised; a time of -1 (after
    // a money pick-up) lets the next one through.
    bool mGuardActive = false;
    float mGuardTime = 0.0f;
    // When the two throttled notification pairs were last delivered for this actor.
    float mThrottleStamps[2] = {-1.0e9f, -1.0e9f};
    // The actor's count of attacks (the key of most melee hits).
    int32_t mAttackCounter = 0;

    // ---- What hit processing asks of the status ----
    // The hit filter, the block test, the turn-to-face and repelling tests: their lists belong to the NPC
    // status info and the hit reaction goals, not built yet; the status keeps settable answers until then.
    bool HitFilterAccepts(const tHitInfo&) const { return mHitFilterAccepts; }
    // The status's block test: true when it shields the actor from this hit.
    bool BlocksHit(const tHitInfo&) const { return mBlocksHits; }
    bool CanTurnToFace(float) const { return mCanTurnToFace; }
    bool IsRepelling(const cZombieInfo*) const { return mRepelsZombies; }
    void RememberRepelledZombie(const cZombieInfo* zombie) { mRepelledZombie = zombie; }
    // The knock-back the hit asked for.
    void ApplyKnockback(float heading, float first, float second, float damage, const COORD3& source);
    bool IsInMode14() const { return mNpcMode == 14; }

    float mMaxHealth = 100.0f;
    float mDamageFactor = 1.0f;
    bool mReactionLock = false;
    bool mTimedCoolDown = false;
    float mCoolDownStamp = 0.0f;
    bool mVulnerable = true;
    bool mIgnoreHits = false;
    bool mDeathCheck = false;
    bool mStrength = false;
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
    bool mCanAttack = true;
    float mWeaponDamageLimit = 0.0f;
    float mLastHitDamage = 0.0f;
    int32_t mKnockbacks = 0;

    // ---- What the weapons ask of the status ----
    int32_t mCurrentAction = -1;  // the weapon action being played, -1 none
    // ---- What the melee stages keep ----
    // The player is in one of its unarmed special moves: a held weapon does not set the damage.
    bool mInUnarmedMove = false;
    // The actor that protects this one from melee, and the kind of the logic that drives it (-1 none).
    const cGameActor* mProtectingLink = nullptr;
    int32_t mLogicKind = -1;
    // The animation that last struck an object (once per animation: the main controller's workspace,
    // which plays one animation), the struck-object flag of the
    // worn-item stage, the melee hit count, the combat-suspended count, the held-zombie melee's flags
    // and the separately kept kick target.
    const void* mLastObjectStrikeAnimation = nullptr;
    bool mStruckObject = false;
    int32_t mMeleeHitCount = 0;
    int32_t mCombatSuspended = 0;
    bool mGrabMeleeInProgress = false;
    bool mFinisher = false;
    tZombieHandle mKickTarget;
    // The push-aside value the radius stage weighs a player's shove by (over 2.5, or 4.0 with a linked
    // controller, most zombies slip the shove).
    float mPushAsideValue = 0.0f;
    // The first zombie a single-target attack struck, cleared as an attack begins.
    tZombieHandle mSingleTargetZombie;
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
    float mKnockbackHeading = 0.0f;
    float mKnockbackValues[2] = {};
    float mKnockbackDamage = 0.0f;
    COORD3 mKnockbackSource{0.0f, 0.0f, 0.0f};
    // What the frame rules read: carrying, the zombie held in a grapple, and party membership.
    bool mCarrying = false;
    const cZombieInfo* mGrappledZombie = nullptr;
    // What the zombies' contact reactions and the impale keep on the actor: when a limb event it
    // caused last went out (-1 never), its once-only report of a vehicle launch's damage, the zombie
    // impaled on its weapon, and the weapon-hit mark with its value.
    float mLastLimbEventTime = -1.0f;
    bool mVehicleLaunchPending = false;
    bool mImpaling = false;
    bool mWeaponHit = false;
    int32_t mWeaponHitValue = -1;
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
    // A player's prestige awards are refused while a mission action holds this set.
    bool mNoPrestige = false;
    // ---- The switches the missions' player-state action sets (their readers own their effect) ----
    bool mAttacksDisabled = false;
    // Set when an item disabled the attacks; a mission that disables them clears it.
    bool mAttacksDisabledByItem = false;
    bool mInteractionsDisabled = false;
    // The item dropped last was dropped by a mission.
    bool mMissionDrop = false;
    // The three zombie-attack switches: (on, off, on) normally, (off, on, off) while zombies may not attack.
    bool mZombieAttackFlags[3] = {true, false, true};
    // The one survivor a mission marks (the safe house reads it).
    bool mMissionMarked = false;
    // The player is talking on the radio.
    bool mOnRadio = false;
    // The value the held item's animation reads.
    int32_t mHeldItemAnimation = 0;
    // The last reaction asked for: kind and value (-1: none).
    int32_t mRequestedReaction = -1;
    float mRequestedReactionValue = 0.0f;
    // ---- What the actor and combat events keep ----
    // The reaction the hit asks for becomes the pending hit the hit reaction plays.
    void RequestReaction(int32_t kind, float direction, float value) {
        mRequestedReaction = kind;
        mRequestedReactionDirection = direction;
        mRequestedReactionValue = value;
        mPendingHit = true;
        mPendingHitDeferred = false;
        mPendingHitTime = Now();
    }
    float mRequestedReactionDirection = 0.0f;
    // What the prop, combat and zombie animation events keep; cleared with the status.
    tAnimEventStatus mAnimEvents;
    bool mPendingHit = false;
    float mLastVehicleHitTime = 0.0f;
    // ---- What the AI logics read and write of the pending hit, the interface action and the rides ----
    // Whether hit reactions play at all; a pending hit the actor cannot play yet waits deferred.
    bool mHitReactionsEnabled = true;
    // Set by a boss logic while its boss must not be hit (lying down, a flip's start), and the rate its
    // animations play at (1 normal).
    bool mHitImmune = false;
    float mAnimRateScale = 1.0f;
    bool mPendingHitDeferred = false;
    // The scene time the pending hit was recorded.
    float mPendingHitTime = 0.0f;
    // The last hit's source (none: index -1, time -1), the hit timer and marker, and the further hit
    // flag a played reaction clears.
    tActorHandle mHitSource;
    int32_t mHitSourceIndex = -1;
    float mHitSourceTime = -1.0f;
    float mHitTimer = -1.0f;
    float mHitMarker = -999.0f;
    bool mHitFlag = false;
    // An interface action (the jump on action 0) is under way; the jump and the played hit clear it.
    bool mInterfaceAction = false;
    // The movement mode word: 2 moves freely whatever the state.
    int32_t mMovementMode = 0;
    // Boarding: 1 asks to enter the vehicle named, 2 is entering; the timer counts from the request.
    int32_t mVehicleEntryState = 0;
    float mVehicleEntryTimer = 0.0f;
    cVehicle* mEntryVehicle = nullptr;
    // What the player's vehicle logic keeps of its enters, exits and rides: the vehicle an enter waits
    // for (its prop), when the use press that started it came (-9999 never) and whether one is under
    // way; the exit side (0 to 3) and point the last clear exit probe gave; the forced-exit value (2 or
    // 3 a thrown-out ride); the ride-blocked word; the bytes of a prop put down to enter and of the
    // mobile prop's mount press.
    struct tVehicleUseStatus {
        static constexpr float NO_PRESS = -9999.0f;
        tPropHandle mPendingVehicle;
        float mEnterPressTime = NO_PRESS;
        bool mEnterPending = false;
        int32_t mExitSide = 0;
        COORD3 mExitPoint{0.0f, 0.0f, 0.0f};
        int32_t mForcedExit = 0;
        int32_t mRideBlocked = 0;
        bool mDropForEnter = false;
        bool mMobileMount = false;
    };
    tVehicleUseStatus mVehicleUse;
    // The last put-down went behind the actor: its front was blocked and its back free.
    bool mPutDownBehind = false;
    // The interface action may start: whenever the actor may act.
    bool CanStartInterfaceAction() const { return CanAct(); }
    // The jump and fall state sets that count as carrying for the logics' steps.
    bool IsCarryingState() const { return IsAirborne(); }
    bool IsCarryingStateAlt() const { return IsFalling(); }
    // The pending hit kinds an actor in those sets plays at once: 2, 7, 9, 11, 14 and 15.
    bool IsHitKindPlayableWhileCarrying() const;
    // The actor's vehicle (with "enable_prolog_experience" and a holder, the holder's) has a network
    // object of that name hash.
    bool IsRidingVehicleNamed(uint32_t nameHash) const;
    bool IsOnBrokenBike() const;
    bool IsOnKXRBike() const;
    // The combo station the actor uses, and the HUD's combo flag it raised.
    tPropHandle mComboStation;
    bool mComboHudFlag = false;
    // The combo station logic's reservation under way: the station asked for and waiting for its
    // answer (held by generation handle, so a station the level removed resolves to none) with the
    // pending byte beside it, and when the last ingredient of a workbench's recipe was taken there.
    tPropHandle mPendingStation;
    bool mStationPending = false;
    float mCombineTime = -1.0f;
    // The poker table logic's seat: the seat state (0 none, 1 taking the seat, 2 seated until the sit
    // animation loops, 3 seated), the animation state the seat plays (891 none), the reaction state
    // and the next reaction (1186 unset) and the byte that holds the seated actor waiting.
    struct tPokerSeatStatus {
        static constexpr int32_t NO_ANIMATION = 891;
        static constexpr int32_t NO_REACTION = 1186;
        int32_t mSeatState = 0;
        int32_t mSeatAnimation = NO_ANIMATION;
        int32_t mReactionState = NO_REACTION;
        int32_t mNextReaction = NO_REACTION;
        bool mWaiting = false;
        // Given by the poker game manager as it seats the actor: whether it waits as a seat's second
        // actor, the table it sits at, and how much of the table's presentation it shows (0 or 1).
        bool mAttached = false;
        cSceneObject* mTable = nullptr;
        float mPresentationWeight = 0.0f;
    };
    tPokerSeatStatus mPokerSeat;
    // Co-op play: down and waiting for a revival, the revival's countdown (the percent still to go)
    // and the gauge a downed player's own machine shows.
    bool mDowned = false;
    float mReviveCountdown = 0.0f;
    float mReviveGauge = 0.0f;
    // A scripted revival holds the partner link until the script ends; the scene time an outfit pose
    // script last ended.
    bool mScriptedHold = false;
    float mLastScriptUseTime = 0.0f;
    // An NPC a player killed.
    bool mKilledByPlayer = false;
    // A player let go of a survivor it carried.
    bool mCarriedSurvivorDropped = false;
    // A zombie grapples the actor, at this bone of the zombie's.
    bool mGrappled = false;
    int32_t mGrappleSyncBone = -1;
    // The zombie grapple's record and state machine, and the zombie the actor holds.
    cZombieGrapple mGrapple;
    // A player's marks of the players that finished a party change, and the party value it keeps.
    bool mPartyMarks[4] = {};
    intptr_t mPartyValue = 0;

    // ---- What the animation states, transitioners and blenders ask of the status ----
    // The item definition of the object the actor holds, whose action at mCurrentAction stands in
    // while no item action is set.
    const cBaseItem* mHeldItem = nullptr;
    // The one-shot flag a bool transitioner waits for and consumes.
    bool mTransitionFlag = false;
    // An NPC's action status (0 none to 25), set by the states that carry one.
    int32_t mNPCActionStatus = 0;
    // The boss mover of a boss whose logic runs on this machine; null for every other actor.
    cBossMover* mBossMover = nullptr;
    // The boss logic of a boss whose logic runs on this machine (the boss framework sets it); null for
    // every other actor.
    cBossLogic* mBossLogic = nullptr;
    // ---- What the hand, face, prop, movement and game-flow events keep ----
    tHandMoveEventStatus mHandMove;
    // ---- What the human actor's update reads of the status ----
    // An NPC that fades out late near the camera.
    bool mCloseFade = false;
    // The transition flag's one answer per setting.
    bool ConsumeTransitionFlag() {
        const bool set = mTransitionFlag;
        mTransitionFlag = false;
        return set;
    }
    // The item action that supplies a weapon blend: the one performed, else, for an actor this machine
    // drives (remote false) with a current action, that action of the held item; null for none.
    const tItemAction* GetCurrentItemAction(bool remote) const;
    // The animation state the held item's current action plays (its second state), with 0 into out;
    // ANIMSTATE_MAX when the hands and the third slot hold nothing, the held item has no action table,
    // no action is current, or the action is missing, no action (95) or starts from no state.
    int32_t GetHeldItemAnimState(int32_t* out) const;

    // ---- What the idle, movement and turning goals read and write ----
    // The player talks on the phone (the player AI sets and clears it).
    bool mOnPhone = false;
    // ---- What the player AI's event handling keeps of the player ----
    // The re-seat a loaded save asks for: the ride the player sat on is spawned again (or its holder's
    // vehicle awaited) and the player put back on it.
    struct tPendingReattach {
        static constexpr int32_t PENDING = 0;
        static constexpr int32_t DONE = 1;
        static constexpr int32_t GIVEN_UP = 2;
        static constexpr int32_t NONE = -1;
        static constexpr int32_t STATE_BLOCK_SIZE = 256;
        int32_t mState = NONE;
        int32_t mFrames = 0;
        int32_t mSeat = -1;
        int32_t mTexture = -1;
        int32_t mHolder = -1;
        int32_t mInstanceId = -1;
        uint8_t mStateBlock[STATE_BLOCK_SIZE] = {};
    };
    struct tPlayerEventStatus {
        bool mInWatchMode = false;
        bool mHeldOnWatchEnter = false;
        bool mWatchMoved = false;
        COORD3 mPositionBeforeWatch{0.0f, 0.0f, 0.0f};
        // The object the actor uses, and whether its current item was kept in hand for it.
        cDynamicProp* mUsedObject = nullptr;
        bool mItemKept = false;
        bool mRopeFollow = false;
        COORD3 mRopePosition{0.0f, 0.0f, 0.0f};
        // The actor paired with this one, and the mobile prop it rides (a skateboard, a cart it stands on).
        tActorHandle mLinkedPartner;
        tPropHandle mMobileProp;
        // Carrying another actor: the carrier's mode, its factor, the carried actor's second factor and
        // both actors' poses (61: none).
        static constexpr int32_t NO_CARRY_POSE = 61;
        int32_t mCarryMode = 0;
        float mCarryFactor = 1.0f;
        float mSecondCarryFactor = 1.0f;
        int32_t mCarryPose = NO_CARRY_POSE;
        // The save's component value and the player that holds the ride this one sits on (-1 none).
        int32_t mComponentValue = 0;
        int32_t mRideHolder = -1;
        tPendingReattach mReattach;
        // The status lock and the fire timer the resume after a pause sets.
        bool mLocked = false;
        float mFireTimer = 0.0f;
        float mLastCinematicEndTime = -1.0f;
    };
    tPlayerEventStatus mEvents;

    // ---- What the inventory reads and writes of the status ----
    struct tInventoryStatus {
        // Scene time of the last item change; changes lie at least half a second apart.
        float mLastItemChange = -9999.0f;
        // The two switch-animation bytes a removal sets and the next cycle step clears.
        bool mSwitchAnim[2] = {};
        float mCycleTimer = 0.0f;
        bool mSwitchBusy = false;
        // Set by the on-foot pick-up: the stowed item goes back into the hands.
        bool mReEquip = false;
        // The put-away requests made, and the last swap the inventory told (from, to, how many).
        int32_t mPutAwayRequests = 0;
        tPropHandle mSwapFrom;
        tPropHandle mSwapTo;
        int32_t mSwaps = 0;
    };
    tInventoryStatus mInventory;
    // Above 0 while the held weapon is ready.
    float mReadyWeaponTime = 0.0f;
    // The next idle is forced rather than walked to; the goal that takes it clears it.
    bool mForceIdle = false;
    // A zombie hold starts again; cleared once the hold state plays or no zombie is held.
    bool mHoldReset = false;
    // Cleared whenever a goal forces the main state.
    bool mForcedStateCompanion = false;
    float mAimHeading = 0.0f;
    // What the fall check keeps: whether it last reported a fall, where and when that fall began, the
    // flags that keep it from running or writing, and the carry value that ties a carried actor down.
    struct tFallCheckStatus {
        bool mFalling = false;
        float mStartHeight = 0.0f;
        float mStartTime = 0.0f;
        bool mSuppressed = false;
        bool mSecondFlag = false;
        bool mNoFall = false;
        // A fall has ended and the safety-floor recovery waits for the touch-down.
        bool mLandingPending = false;
    };
    tFallCheckStatus mFallCheck;
    float mCarryValue = 0.0f;
    // Stores what the fall check reported; true when that ends a fall (the landing).
    bool SetFalling(bool falling) {
        const bool landed = mFallCheck.mFalling && !falling;
        mFallCheck.mFalling = falling;
        return landed;
    }
    // How far the actor is above what lies under it, as the controller last probed it.
    float GetAirborneValue() const { return mControl.mGroundHeight; }
    // The fall record that lets an upright fall start at once; taking it clears it.
    bool mFallRecordSet = false;
    bool TakeFallRecord() {
        const bool set = mFallRecordSet;
        mFallRecordSet = false;
        return set;
    }
    // Where the idle goal last placed the actor.
    COORD3 mLastPosition{0.0f, 0.0f, 0.0f};
    // The height the survivor's climb stopped its fall at.
    float mStopHeight = 0.0f;

    // ---- What the hit reaction and ejection goals, the eject body and the melee sweep keep ----
    tHitReactionStatus mHitReaction;
    // The melee sweep of the current frame: per sample the world matrices of the sweep points, then per
    // sample the two raw hand-prop matrices; the count the combat side clears once it tested them.
    static constexpr int32_t MAX_SWEEP_SAMPLES = 8;
    static constexpr int32_t NUM_SWEEP_POINTS = 23;
    MATRIX44 mSweepSamples[MAX_SWEEP_SAMPLES][NUM_SWEEP_POINTS];
    MATRIX44 mSweepHandProps[MAX_SWEEP_SAMPLES][2];
    int32_t mSweepSampleCount = 0;

    // ---- What the prop, vehicle, dead and vomit goals read and keep ----
    // The melee record the attack goal clears after a full charge combo: two words, an index and a time.
    struct tAttackRecord {
        int32_t mWords[2] = {0, 0};
        int32_t mIndex = -1;
        float mTime = -1.0f;
    };
    tAttackRecord mAttackRecord;
    // The attack kind the player AI chose (0 haymaker, 3/10/13 zombie grabs, 5/7/8/11 kicks, 9 the
    // zombie pick-up, 16 the hooks) and its cancel.
    int32_t mAttackKind = 0;
    bool mAttackCancel = false;
    int32_t mComboCount = 0;
    float mAttackTimer = 0.0f;
    int32_t mKickStage = 0;
    // The special move's action (55 to 58), -1 none.
    int32_t mSpecialMoveAction = -1;
    // The swing record: active with one of its two follow-ups forces the move.
    bool mSwingActive = false;
    bool mSwingFollowUp[2] = {false, false};
    bool mSpecialThrow = false;
    // The zombie grab: the zombie, the heading and the offset from it the actor stands at, and the
    // byte for a target without a valid record.
    const cZombieInfo* mGrabZombie = nullptr;
    float mGrabHeading = 0.0f;
    COORD3 mGrabOffset{0.0f, 0.0f, 0.0f};
    bool mGrabNoTarget = false;
    // The gun is up and aimed; an NPC's aim target kind: 0 an actor, 1 a zombie, 2 none.
    bool mAimReady = false;
    int32_t mAimTargetKind = 2;
    const cGameActor* mAimTargetActor = nullptr;
    COORD3 mAimTarget{0.0f, 0.0f, 0.0f};
    // What the aiming camera leaves each frame it runs: the point under its reticle and the zombie
    // whose ragdoll the reticle rests on (none: not on one); the auto-aim target is the weapons'. The
    // reticle's plane passes through the aim height above the actor's position.
    static constexpr float DEFAULT_AIM_HEIGHT = 1.54f;
    COORD3 mReticleAimPoint{0.0f, 0.0f, 0.0f};
    tZombieHandle mReticleZombie;
    float mAimHeight = DEFAULT_AIM_HEIGHT;
    int32_t mThrowWord = 0;
    float mThrowPitch = 0.0f;
    // The throw may start from where the actor stands.
    bool mThrowReady = true;
    float mConsumeTime = 0.0f;
    int32_t mStunKind = 0;
    // What the grenade goal told the status: 1 armed in hand, 0 not.
    int32_t mGrenadeArmed = 0;
    // The riding block, and the push speed the pushable takes.
    bool mRidingBlocked = false;
    float mPushSpeed = 0.0f;
    // The vomit state is forced rather than walked to.
    bool mForceVomit = false;
    // A carried NPC that keeps to its carrier whatever their heights.
    bool mNoHeightCheck = false;

    // ---- Interaction, following and nearby zombies ----
    // The path the actor follows (an NPC) or leaves behind (a player).
    tPathRecord mPath;
    // Set by the path follower when its look-ahead met something in the way.
    bool mPathObstructed = false;
    tNearbyZombieScan mNearby;
    tChasingZombies mChasers;
    static constexpr float FRONT_ANGLE = 1.0471976f;  // 60 degrees
    static constexpr float FRONT_RANGE = 1.5f;
    static constexpr float INTERACT_RANGE = 15.0f;
    // The other actor stands within 60 degrees of the heading and nearer than 1.5 (not while busy).
    bool IsInFrontOf(const cGameActor* other) const;
    // The other actor is nearer than 15 (not while busy).
    bool IsInRange(const cGameActor* other) const;
    // The zombies around the actor: awareness, touches, the bump zombie, attack and crowd-push targets,
    // the push time.
    void UpdateNearbyZombies(const cZombieManager* zombies, float elapsed);
    // The zombies chasing this actor, nearest first, ranked into the four zones while each has room.
    void UpdateChasingZombies(const cZombieManager* zombies, float now);
    // Both scans over the scene's zombies, once a frame from the status update.
    void UpdateZombieScans(float elapsed);
    // Keeps the threat ahead while it stays valid, else searches for a new one.
    tThreatFinder mThreat;
    void UpdateThreat(const cZombieManager* zombies, float elapsed);
    // The first other player who wants company (null while busy).
    cGameActor* FindNearbyPlayerWithFlag() const;
    // Whether the prop held in the right hand, else the left, else on the head is interactive.
    bool HasInteractiveHeldProp() const;
    // The translation of the head bone in the actor's current pose; false without that bone or a pose.
    static constexpr float HEAD_ABOVE_BONE = 0.37f;
    static constexpr float HEAD_ABOVE_POSITION = 2.2f;
    bool GetHeadBonePosition(COORD3& out) const;
    // The head bone 0.37 up, else the position 2.2 up.
    virtual COORD3 GetHeadPosition() const;
    // The first reason the weapon prompt is not offered at the scene time now, with it up or not.
    eWeaponPromptBlock FindWeaponPromptBlock(float now, bool promptUp) const;

    // ---- What the camera, feedback, character-state and zombie-attack events keep ----
    tCharacterEventRecords mEventRecords;

    // ---- The actor's own edge detector ----
    // Made in the physics world on first use and released with the status info; the actor's ledge
    // and jump logic probe through it.
    cZombieAabbPhantom* GetAabbPhantom();
    const cZombieAabbPhantom* FindAabbPhantom() const { return mAabbPhantom; }
    // A ledge the actor can climb or vault along the direction, from its feet (mValid 1 when found);
    // false without an actor.
    bool FindLedge(const COORD3& direction, tLedgeResult& result);
    // The height the actor's jump along the direction must clear: the highest of its jump profile
    // below the jump limit, 0 for none or without an actor.
    float FindJumpHeight(const COORD3& direction);

    // ---- What the player interface reads and writes ----
    // Input suspended: while the byte is set or the timer is above 0 the sticks read nothing and only
    // the pause action is read.
    bool mInputSuspended = false;
    float mInputSuspendTimer = 0.0f;
    // Asked for by scripts and menus: the next watch or phone query answers yes at once.
    bool mWatchRequested = false;
    bool mPhoneRequested = false;
    // The seat a poker table or minigame gives the actor; none while not seated.
    cSceneObject* mSeat = nullptr;
    // The hand-to-hand move the skill-move decoder chose (17 none) and the zombie it found for it.
    static constexpr int32_t NO_SKILL_MOVE = 17;
    int32_t mRequestedMoveId = NO_SKILL_MOVE;
    // When a move was last asked for by a logic rather than the decoder (-1 never).
    float mRequestedMoveTime = -1.0f;
    // When the automated player's pick-up request started (-1 none): it lasts a second.
    float mPickUpStartTime = -1.0f;
    cZombieInfo* mSkillMoveTarget = nullptr;

    // ---- What the button minigame logics read and write ----
    // The boss battles' button minigames set the KC counter game's byte and partner, the boss
    // minigame's byte and boss and the crank byte (the actor is at the KC crank) while the player plays
    // them. The looter minigame holds the player until its time; its state is the hand-over mode
    // (mDropMode).
    struct tButtonMinigameStatus {
        bool mKCGame = false;
        bool mBossGame = false;
        bool mAtCrank = false;
        tActorHandle mKCPartner;
        tActorHandle mBoss;
        float mLooterTime = 0.0f;
        // The wiggle games' last left-stick sample (x, then y up), set to (1, 0) when one starts.
        float mStickSample[2] = {1.0f, 0.0f};
        // The crank animation's speed warp (1 when idle) and the byte that stops the crank game.
        float mCrankSpeedWarp = 1.0f;
        bool mInterrupted = false;
        // The blob struggle: set by a grabbing blob, left by the on-foot logic when the blob game has
        // ended; the stamp the blob game writes at its end.
        bool mBlobStruggle = false;
        float mStruggleTime = 0.0f;
    };
    tButtonMinigameStatus mButtonMinigame;
    // Until when (scene seconds) a boss stays in the collision group its utilities asked for; 0 for none.
    float mCollisionGroupEnd = 0.0f;
    // While set the actor's pose is not rebuilt, and it gives no voice.
    bool mPoseSuspended = false;

    // ---- What the fall, ledge and pushable logics read and write ----
    // The ledge the character proxy's probe finds in front of the actor, with the found byte beside
    // it. That probe is not built: the record stays empty (no ledge) until it is.
    tLedgeProbeRecord mLedgeProbe;
    bool mLedgeFound = false;
    // Ledge grabs are off; a fall may not end in a hang; the hang's own blocking state; the reduced
    // clearance a fall grab asks of an actor in that state.
    bool mLedgeGrabOff = false;
    bool mLedgeNoHang = false;
    bool mLedgeHangBlocked = false;
    bool mReducedLedgeClearance = false;
    // Where a ledge step puts the actor: the heading it hangs at (facing the wall), its offset in the
    // world frame and the word that goes with them.
    float mHangHeading = 0.0f;
    COORD3 mHangOffset{0.0f, 0.0f, 0.0f};
    int32_t mHangWord = 0;
    // The hold byte and its kind, and the block byte that keeps the actor from starting an air attack.
    bool mHoldByte = false;
    int32_t mHoldKind = 0;
    bool mAirAttackBlocked = false;
    // The move made in the air and its companion, the window for an air attack and the two catch
    // bytes, and the strength and three heights of the proxy's ground probe.
    bool mAirMove = false;
    bool mAirMoveCompanion = false;
    bool mAirAttackAllowed = false;
    bool mCatch[2] = {false, false};
    float mProbeStrength = 0.0f;
    float mProbeHeights[3] = {0.0f, 0.0f, 0.0f};
    // The grab of a pushable: the use press that asked for it (byte, scene time, the pushable's prop)
    // and the mode-1 grab request, which the on-foot pre-step records; the regrab byte; the put-down
    // before a grab.
    struct tGrabRequest {
        bool mSet = false;
        float mTime = -1.0f;
        tPropHandle mTarget;
        void Clear() { *this = tGrabRequest{}; }
    };
    tGrabRequest mGrab;
    tGrabRequest mModeOneGrab;
    // The hat trick's button: the scene time of the last button press (-1 never), and the minigame zone
    // object the player stands in (the arena button he would press), none outside one.
    float mButtonPressTime = -1.0f;
    cDynamicProp* mMinigameZoneObject = nullptr;
    bool mRegrab = false;
    bool mDropForGrab = false;
    // Mirel's call: set, the player waits for her; the leading byte; the trigger volume the actor
    // stands in (its index in the environment manager's registry, -1 none, so a volume the level
    // removed resolves to none) and the trigger-use byte.
    bool mMirelCall = false;
    bool mLeading = false;
    int32_t mTriggerVolume = -1;
    bool mTriggerUse = false;
    // An NPC's side of a hand-over: it accepted the offer, was given a gift, took Mirel's hand-over.
    bool mAccepted = false;
    bool mGiftGiven = false;
    bool mHandOver = false;

private:
    cZombieAabbPhantom* mAabbPhantom = nullptr;
};

// Whether the player interface counts the actor as busy for an interaction.
bool IsPlayerBusyForInteraction(const cGameActor* actor);

// Once a frame: raises the weapon prompt for the scene's local player when the weapons accept it and
// nothing blocks it, lowers it when they no longer do.
void UpdateWeaponPrompt(cScene& scene);
// The prompt's global switch.
inline bool gWeaponPromptEnabled = true;

// ---- A boss logic's choice among candidates ----
// A candidate place (or object at it) and the score it was given.
struct tScoredCandidate {
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    const void* mObject = nullptr;
    float mScore = 0.0f;
};
// Two closeness terms (1 - distance / range, not below 0, times the weight) to the actor and to the
// target, and the weights of the alignment with the target's direction and of the actor's facing.
struct tCandidateScoring {
    float mActorRange = 1.0f;
    float mActorWeight = 0.0f;
    float mTargetRange = 1.0f;
    float mTargetWeight = 0.0f;
    float mAlignmentWeight = 0.0f;
    float mFacingWeight = 0.0f;
};
void ScoreCandidate(tScoredCandidate& candidate, const tCandidateScoring& scoring, const COORD3& actorPosition,
                    float actorHeading, const COORD3& targetPosition, const COORD3& targetDirection);
// Sorts the best score first.
bool CandidateScoresHigher(const tScoredCandidate& a, const tScoredCandidate& b);
