// The status info of an NPC actor: the human status plus what its AI logic and goals remember between
// frames. Survivors keep their health in their character definition; the perception list holds the
// nearby zombies and hostile NPCs by generation handle; pushes and heading smoothing act on the proxy;
// the survivor behaviours keep their target, activity, follow target, hostility, friend and reunion
// state here.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/aitarget.h"

class cAILogic;
class cMissionAction;
class cGameActor;
class cZombieInfo;


// What the NPC's perception uses to choose its targets.
struct tTargetingSettings {
    // -1: the NPC takes no zombie or boss as a target.
    int32_t mMode = 0;
    float mRangeSquared = 0.0f;
    int32_t mPriority = 0;
    bool mFlag = false;
    float mBossValues[2] = {};
    // Attack whoever attacks the friend.
    bool mAttackFriendsAttacker = false;
};

// A reaction posted on the status with a timer: an animation at a level for a time.
struct tPostedReaction {
    int32_t mAnimation = -1;
    int32_t mLevel = 0;
    float mDuration = 0.0f;
    bool mRotateToFace = false;
    const void* mReference = nullptr;
    int32_t mEventKind = 0;
};

// The last reaction command the morale rules wrote for a survivor, and how many they wrote: the
// survivor logic reads its command from here. The target is held by handle: the command outlives the
// frame it was written in.
struct tSurvivorCommandRecord {
    int32_t mCode = 0;
    tActorHandle mTarget;
    float mHeading = 0.0f;
    int32_t mValue = 0;
    float mSeconds = 0.0f;
    int32_t mWritten = 0;
};

// A survivor's morale: hurt grows with each hit and stays, anger grows with hard hits and fades.
struct tSurvivorMorale {
    float mHurt = 0.0f;
    float mAnger = 0.0f;
    int32_t mHitCount = 0;
};

// Who last hit the NPC, from how far and with what weight; the value a cleared record keeps.
struct tHitByRecord {
    static constexpr float CLEARED_DISTANCE = 100000.0f;
    tActorHandle mAttacker;
    float mDistance = CLEARED_DISTANCE;
    float mWeight = 1.0f;
    int32_t mValue = 0;
};

struct tSurvivorStatus {
    // The friend states.
    static constexpr int32_t FRIEND_REUNION = 0;
    static constexpr int32_t FRIEND_MOURNING = 1;
    static constexpr int32_t FRIEND_DONE = 2;
    static constexpr int32_t NUM_FRIEND_FLAGS = 4;
    static constexpr int32_t NUM_FOUR_WAY_INDEXES = 4;
    static constexpr int32_t FOUR_WAY_RESET = 9;
    // Animation behaviour types index the first eight entries; the ninth is reaction 23's, which the
    // waiting pause reads with the others by its reaction slot.
    static constexpr int32_t NUM_ANIM_TYPES = 8;
    static constexpr int32_t NUM_ANIM_ENTRIES = 9;

    // Remembers the current activity as the previous one when the new one differs.
    void SetActivity(int32_t activity, float time = 0.0f) {
        if (activity == mActivity) return;
        mPreviousActivity = mActivity;
        mActivity = activity;
        mActivityTime = time;
    }
    void RestorePreviousActivity() { SetActivity(mPreviousActivity, mActivityTime); }
    void SetStateWithTimer(const tPostedReaction& reaction) {
        mReaction = reaction;
        ++mReactionsPosted;
    }

    tAITarget mTarget;
    cGameActor* mCurrentEnemy = nullptr;
    int32_t mActivity = 0;
    int32_t mPreviousActivity = 0;
    float mActivityTime = 0.0f;
    cGameActor* mFollowTarget = nullptr;
    bool mHostile = false;
    float mHostileCountdown = 0.0f;
    cGameActor* mHostileTarget = nullptr;
    bool mStop = false;
    int32_t mMode = 0;
    bool mAiming = false;
    float mMeleeTimer = 0.0f;
    COORD3 mWanderPoint{0.0f, 0.0f, 0.0f};
    COORD3 mAnchor{0.0f, 0.0f, 0.0f};
    // The kind of object the interaction reference points at (0 none).
    int32_t mInteractionKind = 0;
    tTargetingSettings mTargeting;
    tPostedReaction mReaction;
    int32_t mReactionsPosted = 0;
    tSurvivorCommandRecord mMoraleCommand;
    // The morale record and the flags the morale rules read: the survivor is held by a cinematic or
    // a mission (taken over), its morale is tested (set while it is in the party), and it takes
    // reactions other than the fidget (set with the morale-active flag).
    tSurvivorMorale mMorale;
    bool mTakenOver = false;
    bool mMoraleActive = false;
    bool mTakesReactions = false;
    tHitByRecord mHitBy;
    // A linked object whose flag keeps a hostile-by-turns survivor calm.
    bool mLinkedObjectFlag = false;
    // A party-object link of a joined NPC.
    bool mPartyObjectLink = false;
    // The status's own block of the friend reactions.
    bool mFriendBlocked = false;
    // Both set: an NPC shoots even when its line of fire hits nothing.
    bool mFireWithoutHit[2] = {};

    // The friend.
    uint32_t mFriendNameHash = 0;
    uint8_t mFriendFlags[NUM_FRIEND_FLAGS] = {};
    int32_t mMournDeadFriend = 0;
    float mMournTime = 0.0f;
    int32_t mFriendState = FRIEND_DONE;
    bool mReunionStarted = false;
    bool mReunionDone = false;
    bool mMourningDone = false;
    bool mHasLookDirection = false;
    COORD3 mLookDirection{0.0f, 0.0f, 0.0f};
    int32_t mFourWayIndexes[NUM_FOUR_WAY_INDEXES] = {};

    uint32_t mAnimations[NUM_ANIM_ENTRIES] = {};

    // ---- What the NPC's idle and run goals read and write ----
    static constexpr int32_t NO_MISSION_SLOT = 9;
    static constexpr int32_t EVENT_REACTION_VOMIT = 10;
    // The poker seat the NPC sits at (none: null) and the action word the table reads.
    const void* mPokerSeat = nullptr;
    int32_t mPokerAction = 0;
    // The heading the safehouse and cinematic code set for the NPC to face there.
    bool mSafehouseHeadingSet = false;
    float mSafehouseHeading = 0.0f;
    bool mMermaidFlag = false;
    // The heading smoothing: the turn still to make and the turn made of it.
    float mTurnRemaining = 0.0f;
    float mTurnApplied = 0.0f;
    bool mCryRequest = false;
    // Joining the player's party: the pre-join calls, their mission slot and timer.
    bool mLeftParty = false;
    int32_t mPartyState = 0;
    int32_t mMissionSlot = NO_MISSION_SLOT;
    bool mMissionSlotEntries[NO_MISSION_SLOT] = {};
    float mMissionTimer = 0.0f;
    bool mImmediatePreJoin = false;
    int32_t mEventReaction = -1;
    // What the NPC's survivor behaviour gives: its kind (1 and 2 keep a carrier from pivoting), its
    // idle kind (1 to 4: the special idles), whether it allows the defection pose, the two pre-join
    // intervals, and the definition's safehouse-pose flag.
    int32_t mBehaviourKind = 0;
    int32_t mIdleKind = 0;
    bool mDefectionPose = false;
    float mPreJoinInterval[2] = {0.0f, 0.0f};
    bool mSafehousePose = false;
};

// The zombies and hostile NPCs an NPC perceives, at most 80, each with its squared distance, a
// priority and where it stood.
struct tPerceptionCandidate {
    tGrappleZombieRef mZombie;
    tActorHandle mActor;
    float mDistanceSquared = 0.0f;
    float mPriority = 1.0f;
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
};

class cPerceptionList {
public:
    static constexpr int32_t MAX_CANDIDATES = 80;
    static constexpr float TRACKED_PRIORITY = 0.1f;
    static constexpr float SPECIAL_ZOMBIE_PRIORITY = 2.5f;

    void Clear() { mCount = 0; }
    // False once the list holds 80.
    bool AddZombie(cZombieInfo* zombie, float distanceSquared, float priority, const COORD3& position);
    bool AddActor(cGameActor* actor, float distanceSquared, float priority, const COORD3& position);
    int32_t GetCount() const { return mCount; }
    const tPerceptionCandidate* GetCandidate(int32_t index) const {
        return index >= 0 && index < mCount ? &mCandidates[index] : nullptr;
    }

    float mRefreshInterval = 0.0f;
    float mLastRefreshTime = 0.0f;
    // Set when a refresh found a hostile NPC.
    bool mFound = false;
    // How far above or below the NPC a candidate may stand.
    float mVerticalRange = 18.288221f;

private:
    bool Add(const tPerceptionCandidate& candidate);
    tPerceptionCandidate mCandidates[MAX_CANDIDATES];
    int32_t mCount = 0;
};

// What the NPC AI manager keeps in an NPC's status between frames and per frame: the props a boss
// holds (released when it goes), the round robin's heavy-update flag, the off-mesh timer of the
// recovery, the logic pass's flags and the survivor state the level's events set.
struct tNPCAIPart {
    static constexpr int32_t NUM_HELD_PROP_IDS = 8;
    static constexpr int32_t NO_PROP_ID = -1;
    int32_t mHeldPropIds[NUM_HELD_PROP_IDS] = {-1, -1, -1, -1, -1, -1, -1, -1};
    bool mHeavyUpdate = false;
    float mOffMeshTimer = 0.0f;
    bool mLogicFlag = false;
    bool mBossLogicSuspended = false;
    bool mSurvivorLogicSuspended = false;
    bool mFollowingParty = false;
    int32_t mSurvivorState = 0;
    bool mSurvivorStateFlag = false;
    // Set up for the one survivor whose name asks for them.
    bool mSpecial = false;
    bool mSpecialSecond = false;
    // Set while the NPC plays a special state of its own: the story's store removes such NPCs and
    // none of them rides along on a vehicle.
    uint8_t mSpecialState = 0;
    // The party notice of an NPC leaving the party has been taken.
    bool mPartyNoticeMarked = false;
    // The name its spawn gave the NPC (empty: none), and whether a departed player's leaving has
    // since announced it to the party again.
    static constexpr int32_t SPAWN_NAME_LENGTH = 64;  // 63 characters and the terminator
    char mSpawnName[SPAWN_NAME_LENGTH] = {};
    bool mSpawnNameNotified = false;
};

class cNPCStatusInfo : public cHumanStatusInfo {
public:
    static constexpr int32_t NUM_EVENT_REACTIONS = 25;  // 24 is "None"
    static constexpr int32_t NO_EVENT_REACTION = -1;
    static constexpr float INNER_RANGE = 18.288221f;  // 60 feet
    static constexpr float OUTER_RANGE = 30.48037f;   // 100 feet
    static constexpr float INNER_RANGE_SQUARED = 334.45905f;
    static constexpr float OUTER_RANGE_SQUARED = 929.0529f;
    static constexpr float NOTICE_MIN = 5.0f;
    static constexpr float NOTICE_MAX = 60.0f;
    static constexpr float LULU_FOLLOW_VALUE = 0.5f;
    static constexpr float PUSH_STEP = 0.2f;
    static constexpr float PUSH_VELOCITY_SCALE = 25.0f;
    static constexpr float PUSH_STOP = 0.001f;
    static constexpr float CARRIED_HIT_STEP = 0.25f;
    static constexpr int32_t RERODIPATH_EVENT = 52;
    static constexpr int32_t MISSION_SLOT_WORDS = 5;

    cNPCStatusInfo() = default;
    void Reset() override;
    void Update(float elapsed) override;
    // The blocked time, the push and the heading smoothing on the proxy.
    void UpdateMotion(float elapsed) override;
    // The walking states in which a proxy slower than the step speed counts as walking against something.
    static bool IsInBlockableMoveState(int32_t state);
    // The speed below which a walking NPC is blocked: a survivor's step speed when its definitions give
    // one, else this.
    static constexpr float DEFAULT_STEP_SPEED = 1.0f;
    // The level byte: set in the safehouse levels (PROLOGUE_SAFEHOUSE, SAFEHOUSE, X_TAPE_DIE).
    void OnLevelStart() override;
    // Not while the survivor's activity is 21.
    bool IsInteractionAllowed(const cSceneObject* object) const override;
    cNPCStatusInfo* AsNPCStatusInfo() override { return this; }
    const cNPCStatusInfo* AsNPCStatusInfo() const override { return this; }
    int32_t GetPlayerIndex() const override { return NO_PLAYER; }
    bool IsNPC() const override { return true; }
    bool CanPickUp(const cDynamicProp*) const override { return true; }
    int32_t GetMaxValue() const override { return 2; }
    void SetMaxValue(int32_t) override {}
    bool IsLowHealth() const override { return mHealth <= LOW_HEALTH; }
    // A survivor's health is its character definition's current health; any other NPC's the shared one.
    float GetHealth() const override;
    void SetHealth(float health) override;
    bool IsAlive() const override { return GetHealth() > 0.0f; }

    // "EVENT_REACTION_..." of the index, "None" for -1 and anything outside 0 to 24.
    static const char* GetEventReactionName(int32_t reaction);
    // The group reaction to a player's hit: the survivor's pre-join ends, its mission slot and the
    // first four mission-slot words closed as the clear-pre-join reaction closes them.
    static constexpr int32_t PREJOIN_SLOT_WORDS = 4;
    void ApplyGroupReaction();
    // The carried NPC took a hit: its meter gains a quarter, never above 1.
    void AddCarriedHit();
    // The meter the carried-hit test compares against: 1 while carried less than the limit, a fresh
    // random value in [0, 1) afterwards.
    float GetCarriedHitTolerance() const;
    // Turns the proxy about the vertical axis around the origin by the angle, a fifth each frame.
    void StartPush(float angle, const COORD3& origin);
    // Once the scene time passes the last refresh plus the interval: the list starts again with the
    // tracked actor and, unless the NPC is carried, the zombies and hostile NPCs in range.
    void RefreshPerception();
    // The collectors' tests: a zombie or hostile NPC in range joins the list (false when refused).
    bool ConsiderZombie(cZombieInfo* zombie);
    bool ConsiderHostileNPC(cGameActor* npc);
    // The actor the NPC tracks, kept at the head of the perception list; none clears it.
    void SetTrackedActor(cGameActor* actor);
    cGameActor* GetTrackedActor() const { return mTrackedActor.Get(); }
    // Not while carried as a survivor of the carried kinds outside state 170, nor for the bosses of
    // the blocking kinds in their own states; otherwise the shared answer.
    bool CanAct() const override;
    // The NPC debug display, while the start-up setting "npc_show_debug_info" is on: each line goes
    // to the writer at (x - 0.05, y), y moving down a step per line. Returns y below the last line.
    using tDebugLineWriter = void (*)(void* context, float x, float y, const char* text);
    float DrawDebug(float x, float y, float step, tDebugLineWriter write, void* context) const;
    // The NPC display on the screen, then the damage log with "draw_damage_logs".
    void DrawDebug(float position[2], float lineHeight) const override;
    // "Sad" to "None" for 0 to 7 and "Low" to "None" for 0 to 3; "None" for any other index.
    static const char* GetNatureName(int32_t nature);
    static const char* GetReactionLevelName(int32_t level);
    // Starts a smoothed turn of the heading by the angle (radians).
    void StartTurn(float angle);
    cPerceptionList& GetPerceptionList() { return mPerception; }
    const cPerceptionList& GetPerceptionList() const { return mPerception; }
    // Whether the idle NPC keeps its place: never under player control state 2, while busy, with
    // either party flag or the further flag; otherwise its survivor's current stays-put flag.
    bool MayStayPut() const;

    // What the survivor behaviours keep of the NPC.
    tSurvivorStatus mSurvivor;
    // The NPC AI manager's part.
    tNPCAIPart mAIPart;
    // Everything a boss remembers between frames; reset with the status, and the kind's own for a boss.
    cNPCAIBossStateInfo mBossStateInfo;
    // The two boss animation words the boss logics set and the animation choosers read.
    int32_t mBossAnim = 0;
    int32_t mBossAnimSecondary = 0;
    // What a boss's logic sets on itself: three flags while it comes back onto its stage (cleared by
    // the logic again), the physics proxy switch of its leap off, and hit immunity.
    bool mBossReturnFlags[3] = {};
    bool mProxySwitch = false;
    bool mHitImmune = false;
    // What the stays-put query reads besides the survivor: a busy timer (positive while it runs),
    // the two party flags and a further flag.
    float mBusyTimer = 0.0f;
    bool mPartyFlags[2] = {};
    bool mFurtherFlag = false;
    // Non-zero: a moving player does not bump the NPC.
    int32_t mBumpDisabled = 0;
    // The record value the fall logic's ledge step reads: a survivor below 0.1 takes no ledges.
    float mLedgeValue = 0.0f;
    float mDistanceToLocalPlayer = 0.0f;
    COORD3 mEyeOffset{0.0f, 0.0f, 0.0f};
    float mInnerRangeSquared = INNER_RANGE_SQUARED;
    float mOuterRangeSquared = OUTER_RANGE_SQUARED;
    float mInnerRange = INNER_RANGE;
    float mOuterRange = OUTER_RANGE;
    COORD3 mHoldPosition{0.0f, 0.0f, 0.0f};
    float mCarriedHitMeter = 0.0f;
    float mCarriedTime = 0.0f;
    bool mDeathReported = false;
    // The noise the NPC makes is scaled while the switch is on (the deviant sets both every frame).
    bool mNoiseMultiplierOn = false;
    float mNoiseMultiplier = 1.0f;
    // Whether the NPC may react to an incoming attack; the deviant clears it every frame.
    bool mReactionAllowed = true;
    // The NPC's defeat has been told to the listeners (once, for the deviant's partner).
    bool mDefeatAnnounced = false;
    float mFollowValue = 0.0f;
    float mNoticeTimer = 0.0f;
    float mCountdown = 10.0f;
    float mSecondCountdown = 5.0f;
    int32_t mPreviousEventReaction = NO_EVENT_REACTION;
    int32_t mFurtherWords[3] = {-1, -1, -1};
    int32_t mReactionLevel = 3;
    int32_t mWordTwo = 2;
    int32_t mMissionSlotWords[MISSION_SLOT_WORDS] = {0, 4, 5, 6, 7};
    float mTrackedDistance = 99999.0f;
    int32_t mTrackedWords[3] = {0, 0, 1};
    float mFarValue = 3.3e33f;
    float mHundred = 100.0f;
    bool mLevelByte = false;
    // The push: the angle still to turn, its origin, and an offset applied once.
    float mPushAngle = 0.0f;
    COORD3 mPushOrigin{0.0f, 0.0f, 0.0f};
    COORD3 mPendingOffset{0.0f, 0.0f, 0.0f};
    bool mPendingOffsetSet = false;
    int32_t mConsecutiveHits = 0;
    float mStagger = 0.0f;
    float mHitTimer = 0.0f;
    float mAlarm = 0.0f;
    float mAimTime = 0.0f;
    // The tracked actor and how long it has been tracked; a tracked actor that is not a hostile NPC
    // is forgotten after the grace time.
    tActorHandle mTrackedActor;
    float mTrackedTime = 0.0f;
    static constexpr float TRACKED_GRACE = 2.0f;
    // The heading smoothing: it stops under this turn, and turns faster while more than a quarter
    // of pi remains; animation event 0xe7b2ad35 holds it.
    static constexpr float TURN_STOP = 0.0001f;
    static constexpr uint32_t EVENT_HOLD_TURN = 0xe7b2ad35u;
    // Degrees per second of the turn while far from and near to the heading.
    static float sTurnRateFar;
    static float sTurnRateNear;
    // The carried time past which the carried-hit tolerance turns random.
    static float sCarriedHitLimit;
    // The rate per second the carried-hit meter falls while carried.
    static float sCarriedHitFallRate;

    // The survivor behaviour's speed value, cached each frame.
    float mSpeedValue = 0.0f;
    // The scale a survivor scaling event moves towards.
    tSurvivorScale mScale;

    // ---- Interaction and following ----
    static constexpr int32_t MAX_FOLLOWER_SLOTS = 10;
    static constexpr int32_t MAX_PENDING_ATTACHMENTS = 8;
    static constexpr float TUNDRA_RANGE = 3.5f;
    static constexpr float FOLLOWER_LIMIT = 1.2f;
    static constexpr float INTERACT_LIMIT = 1.4f;
    static constexpr float OTHER_LIMIT = 2.0f;
    static constexpr float FOLLOW_FAR = 50.0f;
    static constexpr float FOLLOW_NEAR = 15.0f;
    static constexpr float FOLLOW_FAR_FACTOR = 1.5f;
    static constexpr float FOLLOW_MAX = 3.0f;
    static constexpr float CATCH_UP_STEP = 0.01f;
    static constexpr float CATCH_UP_MIN = 0.6f;
    static constexpr float CATCH_UP_MAX = 1.0f;
    static constexpr float CATCH_UP_NEAR = 4.0f;
    static constexpr float CALL_DISTANCE = 10.0f;
    static constexpr float SCARED_RANGE_SQ = 1.0f;
    static constexpr int32_t SCARED_COUNT = 6;
    static constexpr float SCARED_SECONDS = 3.0f;
    struct tFollowerSlot {
        tActorHandle mActor;
        COORD3 mPosition{0.0f, 0.0f, 0.0f};
    };
    // 1 for the partner; else the distance when the other actor may interact with this NPC (smaller is
    // better), 0 when it may not. The angle between the other's heading and the NPC is written out.
    float GetInteractionWeight(const cGameActor* other, float* angleOut = nullptr) const;
    // Whether the NPC follows the player in the party (and has no partner).
    bool IsFollowerOf(const cGameActor* player) const;
    // The base speed scaled to keep up with the leader, never above 3.
    float GetFollowSpeedFactor(float baseSpeed);
    // Refused with a log line once 8 are pending.
    bool AddPendingAttachment(cDynamicProp* object);
    int32_t GetPendingAttachmentCount() const { return mPendingAttachmentCount; }
    // A survivor outside the party calls the player from farther than 10 m, or asks for help, at the
    // audio range's random intervals.
    void UpdateSurvivorCall(float elapsed);
    // A survivor with 6 perceived within 1 m says so, then waits 3 seconds.
    void UpdateSurvivorScared(float elapsed);
    // Within 2.1 and a clear line (probe 4) by the sight's test; false without one.
    static constexpr float NEAR_VISIBLE_RANGE = 2.1f;
    bool IsNearAndVisible(const cGameActor* other, cAILogic* sight) const;
    // This NPC keeps follower slots, the other has no leader and is near and visible.
    bool IsLeadable(const cGameActor* other, cAILogic* sight) const;
    // The other actor carries this NPC as its passenger (activity 4).
    bool IsCarriedAsPassenger(const cGameActor* other) const;
    // Whether enemies may pick the NPC as target.
    bool CanBeTargeted() const;
    // The position of a follower other than the excluded one; the NPC's own without any.
    COORD3 GetRandomSlotPosition(const cGameActor* excluded) const;
    // Whether the other actor may lead this NPC: the NPC's own state first, then an item the other
    // holds, then the party's rules for what the other holds.
    bool CanLeadActor(const cGameActor* other) const;
    // Whether the item the other actor holds makes this NPC follow it.
    bool CanFollowWithItem(const cGameActor* other) const;
    // Leadable by the other actor, whose state graph has the give-object state.
    static constexpr int32_t GIVE_OBJECT_STATE = 179;
    bool CanInteractWith(const cGameActor* other) const;
    // The party's group mode, which the interaction's block test reads.
    void SetGroupMode(int32_t mode) { mGroupMode = mode; }
    cGameActor* GetLeader() const { return mLeader.Get(); }
    tActorHandle mLeader;
    tFollowerSlot mFollowerSlots[MAX_FOLLOWER_SLOTS];
    int32_t mFollowerSlotCount = 0;
    float mCatchUp = CATCH_UP_MAX;
    int32_t mGroupMode = 0;
    // The NPC logic's follow state and the mark a path agent's probe of the way ahead leaves.
    int32_t mFollowState = 0;
    bool mPathProbeMark = false;
    float mCallTimer = 0.0f;
    float mScaredTimer = 0.0f;
    cDynamicProp* mPendingAttachments[MAX_PENDING_ATTACHMENTS] = {};
    int32_t mPendingAttachmentCount = 0;
    // The interaction the NPC offers: its component (the props' interaction points answer whether it
    // is available), the linked object, the id the missions handed out and its weight.
    struct tInteractionComponent {
        bool mAvailable = true;
    };
    tInteractionComponent* mInteractionComponent = nullptr;
    cSceneObject* mInteractionLink = nullptr;
    int32_t mInteractionId = -1;
    float mInteractionWeight = -1.0f;
    // While above 0 the NPC counts as blocked.
    float mBlockTimer = 0.0f;
    // Where a follower walks: the slot position its leader gave it.
    COORD3 mFollowPosition{0.0f, 0.0f, 0.0f};
    // A follower slot near the other actor for it to follow this NPC by (the first free one, or the
    // free one whose position is nearest it); false when none is free, the other is led already or
    // is not near and visible by the sight's test.
    bool ClaimSlotNear(cGameActor* other, bool takeFirst, cAILogic* sight);
    // The head bone plus the aim offset, else the position plus the actor's height up.
    COORD3 GetHeadPosition() const override;
    // The missions take the interaction id back; the link, the id and the weight are cleared.
    void ClearInteraction();
    // An interaction component, not busy and not held exclusively.
    bool IsFree() const;
    // The same, and the component answers that it is available.
    bool QueryInteractionComponent() const;
    bool IsScaredOrBlocked() const;

    // ---- What the survivor behaviours and actor goals ask ----
    static constexpr float REACH_RADIUS = 1.1f;
    static constexpr float REACH_RADIUS_HOLDING = 1.5f;
    static constexpr float REACH_RADIUS_LARGE = 2.5f;
    static constexpr int32_t LARGE_SKELETON_KIND = 9;
    static constexpr float REACTION_CHANCE_SETTLE = 5.0f;
    static constexpr int32_t BEHAVIOUR_ACTIVITY = 21;
    // 1.1; 1.5 holding anything in the three hold slots; 2.5 for the large skeleton whatever it holds.
    float GetReachRadius() const;
    // A timer that runs (0 or above) is left alone; otherwise a draw in the survivor's reaction range.
    // The reaction timer is the one the waiting pause reads.
    void StartReactionTimer();
    // Whether the survivor's own behaviours may run now.
    bool MayRunBehaviour() const;
    // A fresh chance (younger than 5 s) passes only above 1; an older one against a draw in [0, 1).
    bool PassesReactionChance() const;
    float mReactionChance = 0.0f;
    float mReactionChanceAge = 0.0f;
    // A survivor turned zombie: the zombies chasing it keep it. The survivors' zombification sets it
    // once it turns survivors in play.
    bool mZombified = false;

    // ---- The survivor logic's record ----
    // What the survivor attacks (the zombie first when both are set), measured when chosen; a target
    // whose lock timer runs is kept through an evaluation.
    struct tAttackTarget {
        tZombieOrActorRef mRef;
        float mDistance = 0.0f;
        COORD3 mOffset{0.0f, 0.0f, 0.0f};
        float mLockTimer = 0.0f;
        bool IsSet() const { return mRef.mZombie.IsSet() || mRef.mActor.IsSet(); }
        cZombieInfo* GetZombie() const { return mRef.mZombie.Get(); }
        cGameActor* GetActor() const { return mRef.mActor.Get(); }
        void Clear() { *this = tAttackTarget(); }
    };
    tAttackTarget mAttackTarget;
    // The smallest cost among the candidates the last evaluation considered (none: far beyond any).
    static constexpr float NO_CANDIDATE_COST = 3.3e33f;
    float mSmallestCandidateCost = NO_CANDIDATE_COST;
    // Set while the survivor's behaviour hook runs from inside the move step: a move asked meanwhile
    // is refused, so the hook cannot recurse into it.
    bool mMoveGuard = false;
    // A survivor who acts on its own attitude (flees, idles) rather than with the party.
    bool mIndependent = false;
    bool mAlwaysFace = false;
    // The scene time of the last strike while moving (-1: never).
    float mLastStrikeTime = -1.0f;
    // Only death and hits get through while set.
    bool mHoldFlag = false;
    // In activity 21 the survivor's own behaviours decide first while set.
    bool mActivityHook = false;
    // The frame phase of the last target evaluation (-1: none yet).
    int32_t mTargetFramePhase = -1;
    // Where a survivor of activity 2 stands, and the stamp that times its wave and its waiting hold.
    COORD3 mOwnSpot{0.0f, 0.0f, 0.0f};
    float mSpotWaitStamp = 0.0f;
    bool mWaitingHold = false;
    bool mGreetingRequest = false;
    // Where a survivor waiting for rescue is in its rescue (0 to 5; 1 to 3 greet no one), and the
    // byte the default logic's idle takes as its force flag.
    int32_t mRescueState = 0;
    bool mIdleFlag = false;
    bool mLeaderCatchUp = false;
    // A heading to turn to while idle, with its flag.
    float mReactionHeading = 0.0f;
    bool mReactionHeadingSet = false;
    // Where the head looks, written every frame; the settle animation's displacement, computed once.
    COORD3 mLookAtPoint{0.0f, 0.0f, 0.0f};
    COORD3 mSettleOffset{0.0f, 0.0f, 0.0f};
    // A survivor a zombification cutscene spared goes back to the party it was taken from.
    bool mReturnToParty = false;

    // ---- What the missions set ----
    // The node of the NPC's conversation a player starts at (none: the NPC has nothing to say), the
    // scripted action whose goto point it walks to (by name; empty once there) and whether zombies
    // may grapple it.
    static constexpr int32_t SCRIPTED_ACTION_NAME_LENGTH = 32;
    cMissionAction* mMissionDialogue = nullptr;
    char mScriptedActionName[SCRIPTED_ACTION_NAME_LENGTH] = {};
    bool mInvulnerableToGrapples = false;
    // What the survivor logic has kept of this survivor, as a new survivor starts: no target and no
    // look for one yet, no waiting hold, no catch-up, nothing to look at.
    void ResetSurvivorLogic();

    // ---- The group ----
    // The group block is the follower slots above: the leader (the leader's own points at itself), the
    // slots (slot 0 the leader), the member count and the own slot position. The leader keeps the
    // centre, the regroup timer and the spacings as well.
    static constexpr float GATHER_IDLE_TIME = 5.0f;
    static constexpr float JOIN_RANGE = 2.1f;
    static constexpr float JOIN_RADIUS = 0.65f;
    static constexpr float GROUP_RADIUS = 0.5f;
    static constexpr float GROUP_RADIUS_STEP = 0.15f;
    static constexpr float REGROUP_MIN = 30.0f;
    static constexpr float REGROUP_MAX = 45.0f;
    static constexpr float GROUP_SPACING = 2.0f;
    static constexpr int32_t DISBAND_REACTION_LEVEL = 3;
    COORD3 mGroupCentre{0.0f, 0.0f, 0.0f};
    float mRegroupTimer = 0.0f;
    float mGroupSpacing[2] = {0.0f, 0.0f};
    COORD3 mGroupLookPoint{0.0f, 0.0f, 0.0f};
    int32_t mGroupTag = 0;
    bool IsInGroup() const { return mLeader.Get() != nullptr; }
    // A party member idle for more than 5 s, in no group, while gathering is on.
    bool CanGather() const;
    // The grappling zombie bites on: its first flag byte's bit 0 or its dying body, or (with the
    // struggle switch on) a struggle above 45.
    static constexpr float BITE_STRUGGLE = 45.0f;
    bool ShouldZombieBite() const;
    // The other actor is within 2.1 and the way from it to this survivor is clear (probe 4, radius
    // 0.65) by the sight's test.
    bool CanJoin(const cGameActor* other, cAILogic* sight) const;
    // Makes this survivor the leader of a group of the count (clamped to the ten slots) around the
    // centre: slot 0 its own, the others on a circle, free.
    void FormGroup(int32_t count, int32_t tag, const COORD3& centre);
    // The group leader takes the actor into a free slot (the first, or the one nearest it).
    bool AddGroupMember(cGameActor* actor, bool takeFirstFreeSlot, cAILogic* sight) {
        return ClaimSlotNear(actor, takeFirstFreeSlot, sight);
    }
    COORD3 GetOwnSlotPosition() const { return mFollowPosition; }
    COORD3 GetGroupLookPoint() const { return mGroupLookPoint; }
    // The occupied slots' actors' positions summed and divided by the member count, free slots
    // counted; the origin for no members.
    COORD3 GetMembersCentre() const;
    // Every member's leader link cleared, members who lead groups of their own disbanded in turn.
    void DisbandGroup();

    // ---- The vehicle and ride-pushable logics' record ----
    // While not 0 the survivor boards no vehicle.
    int32_t mBoardingBlock = 0;
    // The exit the last clear exit search took: its index in the vehicle's layout and its point.
    int32_t mExitSlot = 0;
    COORD3 mExitPosition{0.0f, 0.0f, 0.0f};
    // The gunner riding with a gun: how far it has raised its aim (0 to 1), where it aims (with the
    // flag that one is set), its aim relative to the vehicle and when its next shot is due (negative:
    // not chosen yet).
    float mGunnerAimWeight = 0.0f;
    COORD3 mGunnerAimPoint{0.0f, 0.0f, 0.0f};
    bool mGunnerAimSet = false;
    TRANSFORM mGunnerAim;
    float mGunnerNextShotTime = -1.0f;
    // The asks to get onto and off the leader's pushable, each consumed by the frame that reads it,
    // and the one-shot flag the ride goal takes once.
    bool mMountRequest = false;
    bool mDismountRequest = false;
    bool mRideOnce = false;
    void ResetVehicleRecord();

private:
    // The notice timer, the hit and alarm countdowns, the tracked actor's grace and the speed value.
    void UpdateSurvivorTimers(float elapsed);
    cPerceptionList mPerception;
};

// Idle survivors gather in groups while this is on (a debug switch turns it off).
inline bool gSurvivorGatheringEnabled = true;
// A grappled NPC that struggles hard enough is bitten while this is on.
inline bool gGrappleStruggleBites = true;

// The survivor record of an NPC actor's status. Any other actor has none: it reads a fresh record
// whose changes are dropped, so a behaviour run on the wrong actor changes nothing.
tSurvivorStatus& SurvivorStatusOf(cGameActor* actor);
const tSurvivorStatus& SurvivorStatusOf(const cGameActor* actor);
