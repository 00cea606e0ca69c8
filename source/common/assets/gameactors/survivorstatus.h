// What an NPC's status keeps for its survivor behaviours: its target record, activity, follow target
// and stored points, hostility timers, the friend and reunion state, and the per-type animations.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cGameActor;
class cZombieInfo;

// The NPC's current target: a zombie or an actor, how far and which way, and a word the attacks use.
struct tAITarget {
    cZombieInfo* mZombie = nullptr;
    cGameActor* mActor = nullptr;
    float mDistance = 0.0f;
    COORD3 mDirection{0.0f, 0.0f, 0.0f};
    int32_t mExtraValue = 0;
    bool IsValid() const { return mZombie != nullptr || mActor != nullptr; }
    void Clear() { *this = tAITarget(); }
};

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

struct tSurvivorStatus {
    // The friend states.
    static constexpr int32_t FRIEND_REUNION = 0;
    static constexpr int32_t FRIEND_MOURNING = 1;
    static constexpr int32_t FRIEND_DONE = 2;
    static constexpr int32_t NUM_FRIEND_FLAGS = 4;
    static constexpr int32_t NUM_FOUR_WAY_INDEXES = 4;
    static constexpr int32_t FOUR_WAY_RESET = 9;
    // Animation behaviour types index the table.
    static constexpr int32_t NUM_ANIM_TYPES = 8;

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

    uint32_t mAnimations[NUM_ANIM_TYPES] = {};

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
