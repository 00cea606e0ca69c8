// The records of the boss state info that the boss logics keep per boss (stopwatches, time records,
// the damage history, the tundra's food tracker), the replay stream they travel in, and the per-kind
// blocks: one block per boss kind (twins and army share one each), each with its reset, its replay
// codec and its debug picture. A block's fields are its logic's; each logic grows its block in place,
// and the codec follows the fields, so the replay layout stays pinned by its size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "library/systemlib/common/math.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/npcai/util/bossnodes.h"
#include "source/common/ai/npcai/util/bosstargettracker.h"
#include "source/common/ai/zombiehandle.h"

// The boss replay record's stream: little-endian words appended by the writer; the reader is a
// bounded cursor over bytes that may come from anywhere, and answers false rather than read past them.
class cBossReplayStream {
public:
    cBossReplayStream() = default;
    cBossReplayStream(const uint8_t* bytes, size_t size) : mView(bytes), mViewSize(size) {}

    void WriteU32(uint32_t value);
    void WriteI32(int32_t value) { WriteU32(static_cast<uint32_t>(value)); }
    void WriteFloat(float value);
    void WriteZeros(size_t count);
    bool ReadU32(uint32_t* value);
    bool ReadI32(int32_t* value);
    bool ReadFloat(float* value);
    bool Skip(size_t count);
    // The next word, the cursor left where it is.
    bool PeekU32(uint32_t* value) const;

    const uint8_t* Data() const { return mView != nullptr ? mView : mBytes.data(); }
    size_t Size() const { return mView != nullptr ? mViewSize : mBytes.size(); }
    size_t Position() const { return mCursor; }

private:
    std::vector<uint8_t> mBytes;
    const uint8_t* mView = nullptr;
    size_t mViewSize = 0;
    size_t mCursor = 0;
};

// A stopwatch of the boss logics: seconds elapsed and the limit they run to.
struct tBossTimer {
    virtual ~tBossTimer() = default;
    // From nothing elapsed toward a new limit.
    void Restart(float limit) {
        mElapsed = 0.0f;
        mLimit = limit;
    }
    bool HasRunOut() const { return mElapsed >= mLimit; }
    float mElapsed = 0.0f;
    float mLimit = 0.0f;
};

// A time record of a few blocks: three values, 0, -1 and 0 after construction and reset.
struct tBossTimeRecord {
    virtual ~tBossTimeRecord() = default;
    float mValues[3] = {0.0f, -1.0f, 0.0f};
};

// The damage a boss took lately: a ring of 32 slots that keeps at most 31 entries, so that the oldest
// and the next index never meet; the sum counts every amount ever added.
struct tDamageHistory {
    static constexpr int32_t NUM_SLOTS = 32;
    struct tEntry {
        float mAmount = 0.0f;
        float mTime = 0.0f;
        float mDistance = 0.0f;
    };
    tEntry mEntries[NUM_SLOTS];
    float mCurrentTime = 0.0f;  // kept up to date by the owner before each Add
    float mSum = 0.0f;
    int32_t mOldest = 0;
    int32_t mNext = 0;

    void Add(float amount, float distance);
    // Entries with now - window <= time and min <= distance < max.
    int32_t CountInWindow(float window, float minDistance, float maxDistance) const;
    // Seconds since the latest entry with min <= distance < max: -1 for an empty ring, 1e20 when none
    // qualifies.
    float TimeSinceLastInRange(float minDistance, float maxDistance) const;
    // The amounts of those same entries.
    float SumInWindow(float window, float minDistance, float maxDistance) const;
};

// The ready food props the tundra boss may eat, by instance id, unordered.
struct tBossFoodTracker {
    static constexpr int32_t CAPACITY = 30;
    static constexpr int32_t NO_PROP = -1;
    static constexpr float MAX_HEIGHT_DIFFERENCE = 0.3048037f;
    int32_t mIds[CAPACITY];
    int32_t mCount = 0;
    bool mLocked = false;  // the first entry is the only answer

    tBossFoodTracker() { Clear(); }
    void Clear();
    // A ready prop not listed yet, while there is room.
    void Add(int32_t id, bool ready);
    // Every entry of the id gives way to the last one; the vacated slot is freed.
    void Remove(int32_t id);
};

// ---- The per-kind blocks ----

class cBossFrameReader;
class cZoneDebugDrawer;

// The four operations every block shares: destroy, write, read back, show.
class cBossKindBlock {
public:
    virtual ~cBossKindBlock() = default;
    // Appends the block to a boss replay record; a block without replay operations writes nothing.
    virtual void WriteReplay(cBossReplayStream& stream) const = 0;
    // Reads the block back: both streams advance by its size and the block takes B's values, all or
    // none; false (nothing changed) when B fails a check or ends early.
    bool LoadReplay(cBossReplayStream& a, cBossReplayStream& b);
    // The block's on-screen debug; the blocks show nothing until their logics draw.
    virtual void DebugDisplay(float /*x*/, float /*y*/, float /*lineHeight*/) const {}
    virtual void Reset() = 0;
    virtual size_t GetReplayBytes() const = 0;
    // A copy of the block that takes the values the reader reads, null when any fails its check.
    virtual std::unique_ptr<cBossKindBlock> ReadReplayCopy(cBossFrameReader& reader) const = 0;
    virtual void Assign(const cBossKindBlock& other) = 0;
};

// The block of type T: its fields are visited in replay order by T::Fields (when it has replay
// operations), and its reset is a fresh T.
template <class T, bool REPLAYED>
class tBossKindBlock : public cBossKindBlock {
public:
    void WriteReplay(cBossReplayStream& stream) const override;
    size_t GetReplayBytes() const override;
    std::unique_ptr<cBossKindBlock> ReadReplayCopy(cBossFrameReader& reader) const override;
    void Assign(const cBossKindBlock& other) override { Self() = static_cast<const T&>(other); }
    void Reset() override { Self() = T(); }

private:
    T& Self() { return static_cast<T&>(*this); }
};

// A ranged integer of a block's codec: a value outside [min, max] fails the frame.
template <class I>
struct tBossRanged {
    I* mValue;
    int32_t mMin;
    int32_t mMax;
};
template <class I>
tBossRanged<I> BossRanged(I& value, int32_t min, int32_t max) {
    return {&value, min, max};
}
// Bytes the block's logic has not claimed yet: written as zeros, stepped over when read.
struct tBossReserved {
    size_t mBytes;
};

constexpr int32_t BOSS_NO_ID = -1;
constexpr int32_t BOSS_NO_ANIM_STATE = 891;
constexpr int32_t BOSS_MAX_ANIM_STATE = 891;

// The chef's block, which has no replay operations. The steered pan and the nodes are held by the
// prop's instance id and the nodes' indices in the battle's node list, so that a prop or node that has
// gone reads as none.
struct cNPCAIBastienStateData : tBossKindBlock<cNPCAIBastienStateData, false> {
    static constexpr int32_t NO_WEAPON = 5;
    static constexpr int32_t NUM_KITCHEN_NODES = 8;
    tBossTimeRecord mTimeRecord;
    int32_t mReady = 0;
    int32_t mNode = BOSS_NO_ID;  // the GetBetterPosition or Retreat node
    COORD3 mDestination{1.0e20f, 1.0e20f, 1.0e20f};
    tBossTimer mRetreatWatch;
    tBossTimer mBulletWatch;
    int32_t mThrowWeapon = NO_WEAPON;
    int32_t mSteeredProp = BOSS_NO_ID;
    bool mHitReactionBlock = false;
    bool mSteering = false;
    bool mGrabPending = false;
    int32_t mGrabVariant = 0;
    COORD3 mReleasePosition{1.0e20f, 1.0e20f, 1.0e20f};
    float mReleaseHeading = 0.0f;
    bool mZombieClearout = false;
    bool mApproach = false;  // also the surrounded latch of the throw
    bool mDodge = false;
    int32_t mGrapplePhase = 0;
    // The chef's blows the Bastien battle has let through on a victim.
    int32_t mHitCount = 0;
    // Blows on the chef outside his block and wind-up that the Bastien battle has cleared, and how many
    // it clears before the rest land. No limit is tuned, so at 0 every such blow lands.
    int32_t mGuardCount = 0;
    int32_t mGuardLimit = 0;
    int32_t mKitchenCount = 0;
    int32_t mKitchenNodes[NUM_KITCHEN_NODES] = {BOSS_NO_ID, BOSS_NO_ID, BOSS_NO_ID, BOSS_NO_ID,
                                                BOSS_NO_ID, BOSS_NO_ID, BOSS_NO_ID, BOSS_NO_ID};
};

// Grell's block: his stopwatches by number, the stopwatches his operations name by their use, his
// weapons, zones, node lists and points, the zombie he turns on (held by handle, so that a reused
// zombie record is never his), his throw bookkeeping and his flags. The nodes are kept as indices in
// the scene's loaded boss node list, so that a list unloaded with its battle reads as empty.
struct cNPCAIGrellStateData : tBossKindBlock<cNPCAIGrellStateData, false> {
    static constexpr int32_t NUM_TIMERS = 28;
    static constexpr int32_t MAX_NODES = 20;
    static constexpr int32_t NUM_LISTS = 3;
    static constexpr int32_t NOT_GATHERED = -1;
    tBossTimer mTimers[NUM_TIMERS];
    // The stopwatches named by their use.
    tBossTimer mSecure;
    tBossTimer mFacing;
    tBossTimer mGrenadeCooldown;
    tBossTimer mThrowRecovery;
    tBossTimer mMove;
    tBossTimer mCover;
    tBossTimer mRunPhase;
    tBossTimer mReload;
    tBossTimeRecord mTimeRecord;
    // Zones of the target and of the boss, 0 to 3.
    int32_t mTargetZone = 0;
    int32_t mBossZone = 0;
    // The zombie he turns on, and the frame before's.
    tZombieHandle mZombie;
    tZombieHandle mPreviousZombie;
    tZombieHandle mStompZombie;
    bool mZombieAttack = false;
    bool mPreviousZombieAttack = false;
    // Weapons: the machine gun's prop, whether it is in his hand, the hand gun's readiness and the
    // shots of the magazine.
    tPropHandle mMachineGun;
    bool mGunInHand = false;
    bool mHandGunReady = false;
    int32_t mShots = 0;
    int32_t mShotCount = 0;
    // The node lists (kind key 1; types 1, 2 and 6), their counts, the chosen nodes.
    int32_t mNodes[NUM_LISTS][MAX_NODES] = {};
    int32_t mCounts[NUM_LISTS] = {NOT_GATHERED, NOT_GATHERED, NOT_GATHERED};
    int32_t mDestinationNode = -1;
    int32_t mCoverNode = -1;
    int32_t mFarNode = -1;
    int32_t mPatrolNode = -1;
    int32_t mCurrentNode = -1;
    int32_t mReachedNode = -1;
    COORD3 mReloadPoint{1.0e20f, 1.0e20f, 1.0e20f};
    COORD3 mSnapshot{1.0e20f, 1.0e20f, 1.0e20f};
    COORD3 mRefreshedAim{1.0e20f, 1.0e20f, 1.0e20f};
    COORD3 mCoverAnchor{1.0e20f, 1.0e20f, 1.0e20f};
    COORD3 mGrenadeTarget{1.0e20f, 1.0e20f, 1.0e20f};
    float mLastThrowTime = -1.0e20f;
    float mMinThrowInterval = 0.0f;
    // Counters.
    int32_t mActionCount = 0;
    int32_t mScriptedCount = 0;
    int32_t mStompCount = 0;
    int32_t mScriptedValue = 0;
    int32_t mRunAnimation = 0;
    int32_t mGrapplePhase = 0;
    float mGrappleStart = 0.0f;
    // Flags.
    bool mEnemySeen = false;
    bool mAlert = false;
    bool mGrenadeReady = true;
    bool mDodge = false;
    bool mThrowPending = false;
    bool mMoving = false;
    bool mBlockOverride = false;
    bool mCoverBytes[2] = {};
    bool mNewDestination = false;
    bool mNewPoint = false;
    bool mReloadPending = false;
    bool mScriptedDone = false;
    bool mStompDone = false;
    bool mStomp = false;
    bool mMadness = false;
    // Charge has put the downed target into its posed animation.
    bool mTargetPosed = false;
    bool mReaction = false;
    bool mRunRequest = false;
    bool mRunDone = false;
    bool mDeathPlayed = false;
    bool mPointActionPending = false;
    bool mMadShootingChosen = false;
    bool mFirstShot = false;
    bool mForcedPoint = false;
    bool mPointEvents[3] = {};  // reached, left, the third
    int32_t mPointKind = 0;
    bool mLineOfFire = false;
    bool mShotLine = false;
    bool mRefreshAim = false;
    // The hand gun's prop; the grapple's grab and the heading it found; the mad burst's end; the
    // melee strikes; a shot Cover asked for.
    tPropHandle mHandGun;
    bool mGrabMade = false;
    bool mHeadingFound = false;
    bool mBurstDone = false;
    int32_t mMeleeStrikes = 0;
    bool mShootRequested = false;
    // The heading the grab found clear, told to his battle as the throw's direction.
    float mThrowHeading = 0.0f;
    // Whom he aimed at last frame, to tell a changed aim target.
    tActorHandle mAimActor;
    tZombieHandle mAimZombie;
};

// The helicopter's block. The replayed part: the damage history, the winch timer (the crane's alarm
// goes on when it runs out; the alarm going off starts it again) and two ids. The rest lives on the
// driving machine only: the helicopter prop, its bursts, the winch flag and where it flies.
struct cNPCAIHelicopterStateData : tBossKindBlock<cNPCAIHelicopterStateData, true> {
    // Positions: -1 none, 0 A, 1 B, 2 held by the crane's winch.
    enum : int32_t { POSITION_NONE = -1, POSITION_A = 0, POSITION_B = 1, POSITION_WINCH = 2 };
    tDamageHistory mDamage;
    tBossTimer mTimer;
    int32_t mIds[2] = {BOSS_NO_ID, BOSS_NO_ID};
    template <class S, class V>
    static void Fields(S& s, V& v) {
        v(s.mDamage), v(s.mTimer), v(s.mIds);
    }
    tPropHandle mHelicopter;
    int32_t mShotsHere = 0;  // bursts started from the current position
    int32_t mShotLimit = 0;  // bursts allowed there before a move is preferred
    bool mWinch = false;
    int32_t mPosition = POSITION_NONE;
    int32_t mPreviousPosition = POSITION_NONE;
    int32_t mHoldCount = 0;  // repositioning steps the helicopter stays put after a move
    float mStartTime = 0.0f;
    bool mAlarmSent = false;  // the alarm of the running winch timer went out
};

// The tiger's block. The replayed part: the damage history (hits on the tiger: amount, time,
// attacker distance), the food props it may eat, a value, the food it goes for and two points (the
// chosen perch point, then its physics position copied after every frame). The rest lives on the
// driving machine only; the prey is a zombie handle, so a freed or reused record reads as none.
struct cNPCAITundraStateData : tBossKindBlock<cNPCAITundraStateData, true> {
    static constexpr int32_t PERCH_POINT = 0;
    static constexpr int32_t PHYSICS_POSITION = 1;
    enum ePounceKind : int32_t { POUNCE_GROUND, POUNCE_HIGH, POUNCE_LEAP };
    tDamageHistory mDamage;
    tBossFoodTracker mFood;
    int32_t mValue = 3;
    int32_t mChosenId = BOSS_NO_ID;  // the food prop of the current meal
    COORD3 mPositions[2] = {{1.0e20f, 1.0e20f, 1.0e20f}, {1.0e20f, 1.0e20f, 1.0e20f}};
    template <class S, class V>
    static void Fields(S& s, V& v) {
        v(s.mDamage), v(s.mFood), v(s.mValue), v(s.mChosenId), v(s.mPositions);
    }
    tZombieHandle mPrey;
    float mPhysicsHeading = 0.0f;
    bool mRelent = false;    // set by the hit handling: the next reaction ends in Relent
    bool mScripted = false;  // a meal is under way
    bool mIdleOverride = false;
    bool mHitPending = false;
    bool mChanged = false;  // cleared on every state change
    bool mStarted = false;
    float mStartTime = 0.0f;
    float mRunningTime = 0.0f;
    bool mPushedOut = false;
    bool mFoodPresent = false;  // the battle laid out food for the tiger
    COORD3 mFoodPosition{1.0e20f, 1.0e20f, 1.0e20f};
    bool mFoodIsMeat = false;
    bool mFoodEaten = false;
    bool mMaul = false;
    bool mEscaped = false;
    int32_t mPounceKind = POUNCE_GROUND;
    COORD3 mPounceAim{1.0e20f, 1.0e20f, 1.0e20f};
    bool mFire = false;
    float mLastHitReactionTime = -1.0e20f;
};

// The protester's block, which has no replay operations and travels to no peer. His node groups are
// kept as indices in the scene's loaded boss node list, so that a list unloaded with its battle reads
// as empty; the object hidden during a grab is held by handle, so that a prop gone meanwhile is none.
struct cNPCAIProtesterStateData : tBossKindBlock<cNPCAIProtesterStateData, false> {
    // The node groups of the running battle: position nodes, hiding nodes and the area corners (in
    // polygon order), each of at most 22 level nodes.
    static constexpr int32_t MAX_GROUP_NODES = 22;
    enum eNodeGroup : int32_t { POSITION_NODES, HIDING_NODES, AREA_NODES, NUM_NODE_GROUPS };
    COORD3 mTargetMark{1.0e20f, 1.0e20f, 1.0e20f};
    COORD3 mPositionGoal{1.0e20f, 1.0e20f, 1.0e20f};
    float mHideHeading = 0.0f;
    COORD3 mApproachPoint{1.0e20f, 1.0e20f, 1.0e20f};
    COORD3 mJumpPoint{1.0e20f, 1.0e20f, 1.0e20f};
    COORD3 mReleasePoint{1.0e20f, 1.0e20f, 1.0e20f};
    float mReleaseHeading = 0.0f;
    float mChargePhaseTime = 0.0f;
    bool mChargeVariant = false;
    bool mFacingEachOther = false;
    tPropHandle mHiddenHeldObject;
    int32_t mChargePhase = 0;   // 1 run, 2 grab, 3 finish, 4 stop, 5 hold, 6 done
    int32_t mChargeResult = 0;  // 0 none, 3 finished on a hit target, 4 stopped, 5 grabbed
    bool mTargetCarrying = false;
    COORD3 mFlankPoints[2] = {{1.0e20f, 1.0e20f, 1.0e20f}, {1.0e20f, 1.0e20f, 1.0e20f}};
    int32_t mChasePhase = 0;
    int32_t mMeleeCount = 0;
    int32_t mDodgeVariant = 0;
    int32_t mRelentPhase = 0;  // 1 running, 3 hidden, 5 jumping out, 6 done
    float mRelentPhaseTime = 0.0f;
    bool mJumped = false;
    int32_t mNodeCounts[NUM_NODE_GROUPS] = {};
    int32_t mNodeGroups[NUM_NODE_GROUPS][MAX_GROUP_NODES] = {};
    tDamageHistory mHitsTaken;  // hits on him: amount, time, attacker distance
    tDamageHistory mHitsDealt;  // his hits on players: amount, time, victim distance
};

// A running total with an optional cap (below 0: none) and the amount its last add took.
struct tCappedAccumulator {
    float mTotal = 0.0f;
    float mCap = -1.0f;
    float mLast = 0.0f;
    // Adds nothing once the cap is reached and only the remainder where the amount would pass it;
    // answers (and keeps) the amount actually added.
    float Add(float amount) {
        if (mCap >= 0.0f && mTotal >= mCap) amount = 0.0f;
        else if (mCap >= 0.0f && mTotal + amount > mCap) amount = mCap - mTotal;
        mLast = amount;
        mTotal += amount;
        return amount;
    }
};

// The hangman's block: his stopwatches, the damage he took, his hit history, the battle's props and
// nodes he uses, the phase of his noose and his flags. The props are held by handle, so that a prop
// gone with its battle reads as none, and the nodes by their indices in the scene's loaded boss node
// list, so that a list unloaded with its battle reads as empty.
struct cNPCAIHangmanStateData : tBossKindBlock<cNPCAIHangmanStateData, false> {
    static constexpr int32_t MAX_NODES = 32;
    // The minigame result: running, won by the target, lost by the target.
    static constexpr int32_t MINIGAME_RUNNING = 1;
    static constexpr int32_t MINIGAME_WON = 3;
    static constexpr int32_t MINIGAME_LOST = 4;
    enum eNoosePhase : int32_t { PHASE_NONE, PHASE_THROWN, PHASE_SWUNG, PHASE_CAUGHT, PHASE_LIFTED };
    tBossTimer mCatchDelay;
    tBossTimer mLandingDelay;
    tBossTimer mShootCooldown;
    tBossTimer mWindup;
    tBossTimer mNooseCooldown;
    tBossTimer mNooseFlight;
    tBossTimer mPullBack;
    tBossTimer mHitChain;
    tBossTimer mIdle;
    tBossTimer mChase;
    tBossTimer mCaughtDelay;
    tBossTimer mRandomClearoutCooldown;
    tBossTimer mThrownPropFlight;
    tBossTimer mInteractionTime;
    tBossTimer mRelentCooldown;
    tCappedAccumulator mDamageTaken;
    tCappedAccumulator mSentryGunDamage;
    int32_t mSentryGun = BOSS_NO_ID;
    tDamageHistory mHitHistory;
    int32_t mMinigameResult = 0;
    bool mNoosePickupPending = false;
    tPropHandle mHeldProp;
    tPropHandle mThrowProp;
    tPropHandle mNooseProp;
    int32_t mPositionNodes[MAX_NODES] = {};
    int32_t mThrowingNode = BOSS_NO_ID;
    int32_t mPositionNodeCount = -1;
    int32_t mHitChainCount = 0;
    float mHitChainDamage = 0.0f;
    int32_t mNoosePhase = PHASE_NONE;
    bool mNoosePhaseChanged = false;
    bool mDeathStarted = false;
    bool mTargetInSight = false;
    bool mThrowPending = false;
    bool mNooseCaught = false;
    bool mClearoutPending = false;
    bool mZombieClearout = false;
    COORD3 mZombiePoint{0.0f, 0.0f, 0.0f};
    bool mTauntPending = false;
    bool mNooseFlying = false;
    bool mTargetFacesHangman = false;
    bool mPullingBack = false;
    bool mMinigameWon = false;
    bool mMinigameLost = false;
    bool mRelentPending = false;
    bool mYankStarted = false;
    bool mTargetCaughtAnim = false;
    bool mWalkingUp = false;
    bool mApproachBlocked = false;
    bool mLifting = false;
    bool mYankDone = false;
    bool mNooseAfterRelent = false;
    bool mRelentAfterScripted = false;
    bool mClearoutFromWindup = false;
    bool mTargetInArea = false;
    bool mHangmanInArea = false;
    bool mThrowPropAway = false;
    bool mShortIdle = false;
    COORD3 mAimPoint{1.0e20f, 1.0e20f, 1.0e20f};
    COORD3 mPreviousRopeEnd{1.0e20f, 1.0e20f, 1.0e20f};
    int32_t mAreaNodeCount = 0;
    int32_t mAreaNodes[MAX_NODES] = {};
};

// The bomber's block: his damage window, his sight of the target, his melee burst, where he last
// noticed the target and where his next shot aims, his shots, the bone he looks from and his charge
// and taunt. Every field travels in the replay.
struct cBomberBossData : tBossKindBlock<cBomberBossData, true> {
    bool mInitialised = false;
    float mDamageWindowTimer = 0.0f;
    float mDamageWindowLength = 0.0f;
    float mDamageInWindow = 0.0f;
    float mDamageCap = 0.0f;
    float mAllowedDamage = 0.0f;
    float mOutOfSightTime = 0.0f;
    float mOutOfSightLimit = 0.0f;
    int32_t mMeleeCount = 0;
    float mLastMeleeTime = -1.0e20f;
    float mMeleeLockedUntil = -1.0e20f;
    COORD3 mRememberedTargetPosition{1.0e20f, 1.0e20f, 1.0e20f};
    float mFacingHeading = 0.0f;
    COORD3 mAimPoint{1.0e20f, 1.0e20f, 1.0e20f};
    int32_t mShotsFired = 0;
    int32_t mStaggerShots = 0;
    bool mFastShot = false;
    COORD3 mHeadPosition{1.0e20f, 1.0e20f, 1.0e20f};
    float mHeadHeading = 1.0e20f;
    bool mTargetNoticed = false;
    float mChargeStartTime = 0.0f;
    int32_t mTauntAnimation = BOSS_NO_ANIM_STATE;
    static constexpr float CONE_LENGTH = 3.0f;
    static constexpr int32_t NARROW_CONE_ANIM_STATE = 269;
    static constexpr uint32_t CONE_ALERT_COLOUR = 0xFFFF4040u;
    static constexpr uint32_t CONE_CALM_COLOUR = 0xFF40FF40u;
    // His field of view ("peripheral_vision" degrees, half as wide while he looks around) about the
    // heading from his head: both edges and the middle, each a line, bright once he has noticed the
    // target; 3 lines.
    int32_t DrawVisionCone(float heading, int32_t animState, cZoneDebugDrawer& drawer) const;
    template <class S, class V>
    static void Fields(S& s, V& v) {
        v(s.mInitialised), v(s.mDamageWindowTimer), v(s.mDamageWindowLength), v(s.mDamageInWindow),
            v(s.mDamageCap), v(s.mAllowedDamage), v(s.mOutOfSightTime), v(s.mOutOfSightLimit), v(s.mMeleeCount),
            v(s.mLastMeleeTime), v(s.mMeleeLockedUntil), v(s.mRememberedTargetPosition), v(s.mFacingHeading),
            v(s.mAimPoint), v(s.mShotsFired), v(s.mStaggerShots), v(s.mFastShot), v(s.mHeadPosition),
            v(s.mHeadHeading), v(s.mTargetNoticed), v(s.mChargeStartTime),
            v(BossRanged(s.mTauntAnimation, 0, BOSS_MAX_ANIM_STATE));
    }
};

// The chaser's block. The replayed part: his charge and obstacle stopwatches, the damage he took and
// dealt (amount, time, distance between the two), the charge cooldown and phase, his Move and Relent
// flags, the nodes he scores (indices in the scene's loaded boss node list, so that a list unloaded
// with its battle reads as empty) and the node he chose. The prop he keeps bumping into is held by
// handle outside the replay, so that a prop removed meanwhile reads as none.
struct cChaserBossData : tBossKindBlock<cChaserBossData, true> {
    static constexpr int32_t MAX_NODES = 73;
    static constexpr int32_t NOT_GATHERED = -1;
    // The chosen node when it is the battle's return node: past the table, so never one of his own.
    static constexpr int32_t RETURN_NODE = MAX_NODES;
    enum eChargePhase : int32_t { CHARGE_NONE, CHARGE_TURN, CHARGE_WINDUP, CHARGE_RUN, CHARGE_STRIKE };
    float mChargeTimer = 0.0f;
    float mChargeInterval = 0.0f;
    float mObstacleTimer = 0.0f;
    float mObstacleWindow = 0.0f;
    tDamageHistory mDamageTaken;
    tDamageHistory mDamageDealt;
    float mChargeCooldownUntil = 0.0f;
    bool mSeesTarget = false;
    int32_t mChargePhase = CHARGE_NONE;
    bool mAtMoveNode = false;
    bool mEscapeTaunt = false;
    float mLastEscapeTauntTime = 0.0f;
    // Nothing of the game sets it yet: Vulnerable is desired for 0.5 s after it.
    float mVulnerableTime = 0.0f;
    int32_t mNodeCount = NOT_GATHERED;
    int32_t mNodes[MAX_NODES] = {};
    COORD3 mChargePoint{1.0e20f, 1.0e20f, 1.0e20f};  // the run's goal, then the strike's direction
    COORD3 mChosenPosition{1.0e20f, 1.0e20f, 1.0e20f};
    int32_t mChosenNode = BOSS_NO_ID;
    template <class S, class V>
    static void Fields(S& s, V& v) {
        v(s.mChargeTimer), v(s.mChargeInterval), v(s.mObstacleTimer), v(s.mObstacleWindow), v(s.mDamageTaken),
            v(s.mDamageDealt), v(s.mChargeCooldownUntil), v(s.mSeesTarget),
            v(BossRanged(s.mChargePhase, CHARGE_NONE, CHARGE_STRIKE)), v(s.mAtMoveNode), v(s.mEscapeTaunt),
            v(s.mLastEscapeTauntTime), v(s.mVulnerableTime), v(BossRanged(s.mNodeCount, NOT_GATHERED, MAX_NODES)),
            v(s.mNodes), v(s.mChargePoint), v(s.mChosenPosition),
            v(BossRanged(s.mChosenNode, BOSS_NO_ID, RETURN_NODE));
    }
    tPropHandle mBlockingProp;
    // Outside the replay: the ambush nodes the chaser rates, as positions.
    static constexpr int32_t MAX_AMBUSH_NODES = MAX_NODES;
    COORD3 mAmbushNodes[MAX_AMBUSH_NODES] = {};
    int32_t mAmbushNodeCount = 0;
    static constexpr float MARKER_SIZE = 0.5f;
    static constexpr uint32_t BOSS_MARKER_COLOUR = 0xFFFFFF40u;
    static constexpr uint32_t NODE_MARKER_COLOUR = 0xFF40C0FFu;
    // With "render_ambush_nodes" on, a cross at the boss and at each held node (a count outside the
    // table is bounded to it): the markers drawn.
    int32_t DrawAmbushNodes(const COORD3& boss, cZoneDebugDrawer& drawer) const;
};

// The mascot's block: what the battle, its animation event and its logic tell each other from frame
// to frame (the charge result, the slip, the hat, the fall), the single-frame requests PostExecute
// clears, and the climb in progress. The target travels as a reserved word: a pointer means nothing
// on the other machine.
struct cNPCAIMascotStateData : tBossKindBlock<cNPCAIMascotStateData, true> {
    static constexpr int32_t CHARGE_NONE = -1;
    static constexpr int32_t CHARGE_OBSTACLE = 0;
    static constexpr int32_t CHARGE_ACTOR = 1;
    static constexpr int32_t CHARGE_PASSED = 2;
    static constexpr int32_t CLIMB_DONE = 3;
    int32_t mChargeResult = CHARGE_NONE;
    tActorHandle mTarget;
    bool mTauntPending = false;
    bool mIsDown = false;
    bool mSlipped = false;
    bool mMurderballRequest = false;
    bool mBurnRequest = false;
    bool mHitOnPatrol = false;
    bool mBlossomAfterBurn = false;
    bool mBlossomAfterGetup = false;
    bool mHatPending = false;
    bool mChargePending = false;
    int32_t mWords[2] = {0, 0};
    float mSlipAngle = 0.0f;
    int32_t mClimbPhase = CLIMB_DONE;
    int32_t mClimbRecord = BOSS_NO_ID;
    float mClimbPhaseStart = 0.0f;
    float mClimbHeading = 0.0f;
    COORD3 mClimbStart{1.0e20f, 1.0e20f, 1.0e20f};
    template <class S, class V>
    static void Fields(S& s, V& v) {
        v(BossRanged(s.mChargeResult, CHARGE_NONE, CHARGE_PASSED)), v(tBossReserved{4}), v(s.mTauntPending),
            v(s.mIsDown), v(s.mSlipped), v(s.mMurderballRequest), v(s.mBurnRequest), v(s.mHitOnPatrol),
            v(s.mBlossomAfterBurn), v(s.mBlossomAfterGetup), v(s.mHatPending), v(s.mChargePending), v(s.mWords[0]),
            v(s.mWords[1]), v(s.mSlipAngle), v(BossRanged(s.mClimbPhase, 0, CLIMB_DONE)),
            v(BossRanged(s.mClimbRecord, BOSS_NO_ID, 3)), v(s.mClimbPhaseStart), v(s.mClimbHeading), v(s.mClimbStart);
    }
};

// The deviant's block: his stopwatches, the three melee sectors rebuilt round him every update, his
// effort and the flags and points of his taunts, pig-band hits, scene and charge, his engage or retreat
// mode and the melee sector and variation of his blow.
struct cDeviantBossData : tBossKindBlock<cDeviantBossData, true> {
    static constexpr int32_t MODE_ENGAGE = 0;
    static constexpr int32_t MODE_RETREAT = 2;
    static constexpr int32_t SECTOR_SIDE_A = 0;
    static constexpr int32_t SECTOR_FRONT = 1;
    static constexpr int32_t SECTOR_SIDE_B = 2;
    static constexpr int32_t SECTOR_NONE = 4;
    static constexpr int32_t NUM_SECTORS = 3;
    static tSectorZone UnsetSector() {
        tSectorZone sector;
        sector.mCentreX = sector.mBaseHeight = sector.mCentreZ = 1.0e20f;
        return sector;
    }
    tBossTimer mSpareWatch;
    tBossTimer mRunEffortWatch;
    tBossTimer mVulnerableWatch;
    tBossTimer mKissWatch;
    // Side A, front, side B: the order GetMeleeSector tries them in.
    tSectorZone mSectors[NUM_SECTORS] = {UnsetSector(), UnsetSector(), UnsetSector()};
    float mEffort = 0.0f;
    int32_t mVulnerableHits = 0;
    bool mTauntOnHit = false;
    bool mTauntAfterPatrol = false;
    bool mPigHit = false;
    bool mSpareFlag = false;
    bool mScenePending = false;
    bool mChargeCommitted = false;
    bool mSecondSpareFlag = false;
    COORD3 mSparePoints[2] = {{1.0e20f, 1.0e20f, 1.0e20f}, {1.0e20f, 1.0e20f, 1.0e20f}};
    float mSpareValues[2] = {0.0f, 0.0f};
    COORD3 mChargePoint{1.0e20f, 1.0e20f, 1.0e20f};
    int32_t mMode = MODE_ENGAGE;
    int32_t mMeleeSector = SECTOR_NONE;
    int32_t mMeleeVariation = 0;
    // Outside the replay: the two squared ranges the deviant asks for, their committed copies and
    // roots, and whether the ask is still to be committed.
    float mRangesSquared[2] = {0.0f, 0.0f};
    float mCommittedRangesSquared[2] = {0.0f, 0.0f};
    float mRanges[2] = {0.0f, 0.0f};
    bool mRangeFlag = false;
    template <class S, class V>
    static void Fields(S& s, V& v) {
        v(s.mSpareWatch), v(s.mRunEffortWatch), v(s.mVulnerableWatch), v(s.mKissWatch), v(s.mSectors),
            v(s.mEffort), v(s.mVulnerableHits), v(s.mTauntOnHit), v(s.mTauntAfterPatrol), v(s.mPigHit),
            v(s.mSpareFlag), v(s.mScenePending), v(s.mChargeCommitted), v(s.mSecondSpareFlag), v(s.mSparePoints[0]),
            v(s.mSpareValues[0]), v(s.mSparePoints[1]), v(s.mSpareValues[1]), v(s.mChargePoint),
            v(BossRanged(s.mMode, 0, MODE_RETREAT)), v(BossRanged(s.mMeleeSector, 0, SECTOR_NONE)), v(s.mMeleeVariation);
    }
};

struct cNPCAIPostmanStateData : tBossKindBlock<cNPCAIPostmanStateData, true> {
    tBossTimer mTimer;
    float mScale = 1.0f;
    float mTime = -1.0f;
    // Outside the replay: the shots the postman logic has fired, and when his last multishot knocked
    // its victim down (-1 never), which the postman battle reads and notes.
    float mShotCounter = 0.0f;
    float mMultishotTime = -1.0f;
    // Outside the replay: the throw being prepared: from where, the aim direction, its tilt and the
    // preparation value shown with it.
    COORD3 mThrowOrigin{0.0f, 0.0f, 0.0f};
    COORD3 mAimDirection{0.0f, 0.0f, 1.0f};
    float mAimElevation = 0.0f;
    float mPrep = 0.0f;
    static constexpr int32_t THROW_POINTS = 8;
    static constexpr float THROW_POINT_STEP = 0.7853982f;  // pi / 4
    static constexpr uint32_t THROW_COLOUR = 0xFFFF8040u;
    // With "debug_render" on, eight points round the aim direction, the tilted direction rolled a
    // quarter of pi further for each, drawn as lines from the throw origin, and "Prep: %.3f" at it:
    // the lines drawn.
    int32_t DrawThrow(cZoneDebugDrawer& drawer) const;
    // The postman logic's own, outside the replay. mTimer is the mail bomb warning timer, mTime the
    // taunt mark (a frame number, 30 a second; -1 none), mScale the animation speed he asks for.
    bool mReady = false;
    float mStartTime = 0.0f;
    COORD3 mMeleeStart{1.0e20f, 1.0e20f, 1.0e20f};
    tTargetTracker mShotTracker;
    bool mWarned = false;
    float mSeenTime = 0.0f;
    float mUnseenTime = 0.0f;
    int32_t mNodeIndex = 0;
    tPropHandle mShotgun;
    float mShotReadyTime = 0.0f;
    COORD3 mShotLine[2] = {{1.0e20f, 1.0e20f, 1.0e20f}, {1.0e20f, 1.0e20f, 1.0e20f}};
    float mSpread = 0.0f;
    // Rounds fired since his last reload: the gun's own counter starts over when its clip empties.
    int32_t mRoundsFired = 0;
    template <class S, class V>
    static void Fields(S& s, V& v) {
        v(s.mTimer), v(s.mScale), v(s.mTime);
    }
};

struct cNPCAIMilitiaStateData : tBossKindBlock<cNPCAIMilitiaStateData, true> {
    tDamageHistory mDamage;
    tBossTimer mTimers[2];
    float mScale = 1.0f;
    float mTime = -1.0f;
    int32_t mValue = 3;
    int32_t mIds[2] = {BOSS_NO_ID, BOSS_NO_ID};
    // What the militia battle hands each man, outside the replay: his boss slot, when he starts (0 or
    // less: not yet set), and in the first level his two ranges with their squares.
    int32_t mSlotIndex = -1;
    float mStartTime = 0.0f;
    float mRanges[2] = {0.0f, 0.0f};
    float mRangesSquared[2] = {0.0f, 0.0f};
    // What the militia logic says of him: his hits may take full reactions, and his shots leave a
    // vehicle's body alone.
    bool mFullReactions = false;
    bool mSparesVehicles = false;
    // Outside the replay: his weapon record's object, and the nodes his battle hands him with the one
    // he has chosen (-1 none) and its flag.
    static constexpr int32_t MAX_NODES = 16;
    tPropHandle mWeapon;
    int32_t mNodeCount = 0;
    COORD3 mNodePositions[MAX_NODES] = {};
    int32_t mChosenNode = -1;
    bool mNodeFlag = false;
    // The militia logic's own, outside the replay. mSlotIndex is the member index, mDamage the damage he
    // took, mValue the clearout phase (3 none chosen), mTime the taunt time, mTimers the grab retry
    // timer and the glint timer with its period, mIds the rifle's and the blade's instance ids.
    static constexpr int32_t GRAB_RETRY = 0;
    static constexpr int32_t GLINT = 1;
    static constexpr int32_t NO_CLEAROUT_PHASE = 3;
    bool mReady = false;
    int32_t mCloseCombat = 0;
    float mTargetDownTime = 0.0f;
    int32_t mAttackCount = 0;
    float mMeleeStartTime = 0.0f;
    bool mGrabGrouping = false;
    tTargetTracker mShotTracker;
    COORD3 mRepositionGoal{1.0e20f, 1.0e20f, 1.0e20f};
    COORD3 mTargetPosition{1.0e20f, 1.0e20f, 1.0e20f};
    tPropHandle mRifle;
    tPropHandle mBlade;
    tPropHandle mWanted;
    float mShotReadyTime = 0.0f;
    float mArrivalTime = 0.0f;
    int32_t mNode = -1;  // the battle's node index of his shooting node, -1 none
    tActorHandle mShotTarget;
    tZombieHandle mZombieTarget;
    float mZombieSearchTime = 0.0f;
    int32_t mZombieShotCount = 0;
    COORD3 mShotLine[2] = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    tAttachedEffect mGlint;
    // Rounds fired since his last reload: the gun's own counter starts over when its clip empties.
    int32_t mRoundsFired = 0;
    template <class S, class V>
    static void Fields(S& s, V& v) {
        v(s.mDamage), v(s.mTimers), v(s.mScale), v(s.mTime), v(s.mValue), v(s.mIds);
    }
};

// One block serves both twins.
struct cNPCAITwinsStateData : tBossKindBlock<cNPCAITwinsStateData, false> {
    // Who last struck each twin (0 first, 1 second) and when (below 0: no stamp).
    static constexpr int32_t NUM_TIMED_SLOTS = 2;
    struct tTimedSlot {
        tActorHandle mActor;
        float mTime = -1.0f;
    };
    // The painting a twin is throwing: the held object, its index and its two points.
    struct tPaintingThrow {
        tPropHandle mHeldObject;
        int32_t mIndex = -1;
        COORD3 mPoints[2] = {{1.0e20f, 1.0e20f, 1.0e20f}, {1.0e20f, 1.0e20f, 1.0e20f}};
    };
    static constexpr int32_t DAMAGE_TAKEN = 0;  // players' hits on this twin
    static constexpr int32_t DAMAGE_DEALT = 1;  // this twin's hits on players
    static constexpr int32_t MAX_CIRCLE_NODES = 9;
    // The attack's steps.
    enum : int32_t {
        STEP_APPROACH = 0,
        STEP_FLIP = 1,
        STEP_FINISH = 2,
        STEP_SUCCESS = 3,
        STEP_FAIL = 4,
        STEP_GIGGLE = 5
    };
    tDamageHistory mDamage[2];
    int32_t mIds[2] = {BOSS_NO_ID, BOSS_NO_ID};
    COORD3 mPositions[2] = {{1.0e20f, 1.0e20f, 1.0e20f}, {1.0e20f, 1.0e20f, 1.0e20f}};
    tTimedSlot mTimedSlots[NUM_TIMED_SLOTS];
    tPaintingThrow mPaintingThrow;
    // The burst on the twin's painting; handle -1 while none runs.
    tAttachedEffect mPaintingEffect;
    // The ring of circle nodes as battle node indices (BOSS_NO_ID past those found), and the circling.
    int32_t mCircleNodeCount = 0;
    int32_t mCircleNodes[MAX_CIRCLE_NODES] = {BOSS_NO_ID, BOSS_NO_ID, BOSS_NO_ID, BOSS_NO_ID, BOSS_NO_ID,
                                              BOSS_NO_ID, BOSS_NO_ID, BOSS_NO_ID, BOSS_NO_ID};
    COORD3 mCircleLookPoint = {1.0e20f, 1.0e20f, 1.0e20f};
    float mCircleEndTime = 0.0f;
    COORD3 mCircleTarget = {1.0e20f, 1.0e20f, 1.0e20f};
    int32_t mCircleIndex = -1;
    bool mCircleClockwise = false;
    int32_t mCircleSteps = 0;
    // The flip attack.
    int32_t mFlipCount = 0;
    int32_t mAttackVariant = 0;
    int32_t mAttackStep = STEP_APPROACH;
    bool mApproachStarted = false;
    bool mRunUpSkipped = false;
    bool mRunUpBlocked = false;
    COORD3 mRunUpOrigin = {1.0e20f, 1.0e20f, 1.0e20f};
    COORD3 mRunUpPoint = {1.0e20f, 1.0e20f, 1.0e20f};
    // The melee.
    int32_t mMeleesSinceDodge = 0;
    bool mLungeFirst = false;
    int32_t mMeleeVariant = 0;
    bool mDualTaunt = false;
    bool mArrived = false;
    // The clearout and what follows it.
    bool mStompChance = false;
    bool mGiggleChance = false;
    bool mStomping = false;
    bool mGiggling = false;
    COORD3 mPinnedPosition = {1.0e20f, 1.0e20f, 1.0e20f};
    float mPinnedHeading = 0.0f;
    bool mMinigamePosted = false;
    bool mHoldingDown = false;
    // The taunt and the last knockdown.
    bool mTauntDone = false;
    float mTauntEndTime = 0.0f;
    float mKnockdownTime = 0.0f;
};

// Vodevida's block: his step and melee sectors with the measured moves that land him, his engagement,
// his flare and its strike, his shot stopwatch and his gun's aim. The props are held by instance id
// (-1 none), so that a prop that has gone reads as none. Counts and choices a replay brings back are
// kept inside their ranges on load, as the logic indexes by them.
struct cNPCAIVodevidaStateData : tBossKindBlock<cNPCAIVodevidaStateData, true> {
    static constexpr size_t REPLAY_BYTES = 976;
    static constexpr int32_t NUM_DODGES = 3;
    static constexpr int32_t NUM_STEP_ZONES = 10;
    static constexpr int32_t NUM_TRANSITIONS = NUM_DODGES + NUM_STEP_ZONES;  // three dodges, then the steps
    static constexpr int32_t NUM_SECTORS = 1 + NUM_STEP_ZONES;               // the melee cone, then the steps
    static constexpr int32_t NUM_MELEE_COMBOS = 6;
    static constexpr int32_t NUM_NEAR_PROBES = 3;
    static constexpr int32_t NUM_FAR_PROBES = 10;
    static constexpr int32_t MAX_PROP_ID = 0xFFFF;  // instance ids are 16-bit
    static constexpr float NO_TIME = -1.0f;
    // The engagement choice.
    enum : int32_t { MELEE_NONE = 0, MELEE_ATTACK = 1, MELEE_KICK_PROP = 2, MELEE_SPECIAL = 3 };
    // The move request.
    enum : int32_t { MOVE_TO_POINT = 0, MOVE_WALKING = 1, MOVE_NONE = 2 };
    // A measured move: the root translation its animation moves the boss by, where that lands him this
    // frame and whether the platform holds that point.
    struct tTransition {
        COORD3 mTranslation{0.0f, 0.0f, 0.0f};
        COORD3 mLandingPoint{0.0f, 0.0f, 0.0f};
        int32_t mAvailable = 0;
        int32_t mSpare = 0;
    };
    // A sector around the boss with whether it holds the target this frame.
    struct tSector {
        tSectorZone mZone;
        bool mContainsTarget = false;
    };
    // A probe point round the boss and whether it lies in the allowable zone.
    struct tProbe {
        COORD3 mOffset{1.0e20f, 1.0e20f, 1.0e20f};
        COORD3 mPoint{1.0e20f, 1.0e20f, 1.0e20f};
        bool mFree = false;
        float mValue = 0.0f;
    };

    // ---- Replayed, in image order ----
    int32_t mMeleeSpecialWait = 1;  // melees before the next special melee
    int32_t mMeleeType = 7;         // the engagement choice; no choice yet
    int32_t mBossZoneClass = 4;
    int32_t mTargetZoneClass = 4;
    int32_t mMoveRequest = MOVE_NONE;
    int32_t mMoveFacing = MOVE_NONE;
    int32_t mFlarePropId = BOSS_NO_ID;
    int32_t mKickPropId = BOSS_NO_ID;
    tTransition mTransitions[NUM_TRANSITIONS];
    float mAimWeight = 1.0f;
    float mFlareStrikeTime = NO_TIME;  // -1: no strike due, so a cleared time never passes
    float mUninterruptibleAfterDodge = NO_TIME;
    tSector mSectors[NUM_SECTORS];
    bool mFlags[4] = {};        // ready, step records measured, vulnerable request, exploit
    bool mRequests[4] = {};     // parry opportunity, flare in flight, flare picked up, knockdown request
    bool mFlareFlags[4] = {};   // target outside the melee zone, flare aim found, strike owner target, long throw
    bool mBlendActive[4] = {};  // the two aim blends' active flags
    int32_t mDodgeVariants = 0;  // available dodges, 0 to 3
    int32_t mMeleeCombo = 0;     // 0 to 5
    int32_t mShotCount = 0;
    tBossTimer mShotWatch;
    COORD3 mDodgePoint{1.0e20f, 1.0e20f, 1.0e20f};
    float mDodgeHeading = 0.0f;
    COORD3 mFlareAimPoint{1.0e20f, 1.0e20f, 1.0e20f};
    COORD3 mFlareLandingPoint{1.0e20f, 1.0e20f, 1.0e20f};
    COORD3 mMovePoint{1.0e20f, 1.0e20f, 1.0e20f};
    float mMoveHeading = 0.0f;
    float mBlends[2] = {0.0f, 0.0f};

    // ---- Outside the replay ----
    // The melee cone is the first sector, the step zones the rest.
    tSector& MeleeCone() { return mSectors[0]; }
    const tSector& MeleeCone() const { return mSectors[0]; }
    tSector& StepZone(int32_t index) { return mSectors[1 + index]; }
    const tSector& StepZone(int32_t index) const { return mSectors[1 + index]; }
    tTransition& DodgeRecord(int32_t index) { return mTransitions[index]; }
    tTransition& StepRecord(int32_t index) { return mTransitions[NUM_DODGES + index]; }
    const tTransition& StepRecord(int32_t index) const { return mTransitions[NUM_DODGES + index]; }
    bool& Ready() { return mFlags[0]; }
    bool& StepRecordsMeasured() { return mFlags[1]; }
    bool& VulnerableRequest() { return mFlags[2]; }
    bool& Exploit() { return mFlags[3]; }
    bool& ParryOpportunity() { return mRequests[0]; }
    bool& FlareInFlight() { return mRequests[1]; }
    bool& FlarePickedUp() { return mRequests[2]; }
    bool& KnockdownRequest() { return mRequests[3]; }
    bool& TargetOutsideMeleeZone() { return mFlareFlags[0]; }
    bool& FlareAimFound() { return mFlareFlags[1]; }
    bool& StrikeOwnerIsTarget() { return mFlareFlags[2]; }
    bool& LongThrow() { return mFlareFlags[3]; }
    // The Shoot state's aim: the muzzle aim point, the unit aim direction, the pitch and the weight,
    // and the copy the IK follows with its target point.
    COORD3 mMuzzleAimPoint{1.0e20f, 1.0e20f, 1.0e20f};
    COORD3 mAimDirection{0.0f, 0.0f, 1.0f};
    float mAimPitch = 0.0f;
    COORD3 mShotDirection{0.0f, 0.0f, 1.0f};
    COORD3 mIKAimPoint{1.0e20f, 1.0e20f, 1.0e20f};
    COORD3 mIKTarget{1.0e20f, 1.0e20f, 1.0e20f};
    float mIKWeight = 0.0f;
    float mIKTargetWeight = 0.0f;
    // The target tracker of the shots, the probe points and how many of the near ones are free.
    tTargetTracker mShotTracker;
    tProbe mNearProbes[NUM_NEAR_PROBES];
    tProbe mFarProbes[NUM_FAR_PROBES];
    int32_t mFreeNearProbes = 0;
    // The debug index of the breakable piece the quick debug keys pick, and the flare debug record.
    int32_t mDebugDestructionIndex = 0;
    bool mFlareDebugActive = false;
    COORD3 mFlareDebugCentre{1.0e20f, 1.0e20f, 1.0e20f};

    static constexpr size_t CLAIMED_BYTES = 4 + 8 * 4 + NUM_TRANSITIONS * 32 + 3 * 4 + NUM_SECTORS * 36 + 4 * 4 +
                                            3 * 4 + 8 + 12 + 4 + 3 * 12 + 4 + 2 * 4;
    template <class S, class V>
    static void Fields(S& s, V& v) {
        v(tBossReserved{4}), v(s.mMeleeSpecialWait), v(s.mMeleeType), v(s.mBossZoneClass), v(s.mTargetZoneClass);
        v(s.mMoveRequest), v(s.mMoveFacing);
        v(BossRanged(s.mFlarePropId, BOSS_NO_ID, MAX_PROP_ID)), v(BossRanged(s.mKickPropId, BOSS_NO_ID, MAX_PROP_ID));
        for (auto& transition : s.mTransitions)
            v(transition.mTranslation), v(transition.mLandingPoint), v(transition.mAvailable), v(transition.mSpare);
        v(s.mAimWeight), v(s.mFlareStrikeTime), v(s.mUninterruptibleAfterDodge);
        for (auto& sector : s.mSectors) {
            auto& zone = sector.mZone;
            v(zone.mInnerRadius), v(zone.mOuterRadius), v(zone.mArcWidth), v(zone.mHeadingOffset);
            v(sector.mContainsTarget), v(zone.mHeading), v(zone.mCentreX), v(zone.mBaseHeight), v(zone.mCentreZ);
        }
        v(s.mFlags), v(s.mRequests), v(s.mFlareFlags), v(s.mBlendActive);
        v(BossRanged(s.mDodgeVariants, 0, NUM_DODGES)), v(BossRanged(s.mMeleeCombo, 0, NUM_MELEE_COMBOS - 1));
        v(s.mShotCount), v(s.mShotWatch), v(s.mDodgePoint), v(s.mDodgeHeading);
        v(s.mFlareAimPoint), v(s.mFlareLandingPoint), v(s.mMovePoint), v(s.mMoveHeading), v(s.mBlends);
        v(tBossReserved{REPLAY_BYTES - CLAIMED_BYTES});
    }
};

// The train's position modes by value, as its picture names them; "UNKNOWN" outside 0 to 9.
const char* GetTrainPositionModeName(int32_t mode);

struct cNPCAITrainStateData : tBossKindBlock<cNPCAITrainStateData, true> {
    static constexpr int32_t NUM_SLOTS = 4;
    struct tSlot {
        int32_t mId = BOSS_NO_ID;
        cStringName mName;  // this machine's own: travels as 0
        tBossTimer mTimer;
        COORD3 mPosition{1.0e20f, 1.0e20f, 1.0e20f};
    };
    tSlot mSlots[NUM_SLOTS];
    float mScale = 1.0f;
    // Outside the replay: the gunner's sweep and the four throwers' records, kept by the driving
    // machine only (the slots above carry each thrower's prop id, prop name, delay and origin).
    tPropHandle mGun;
    bool mReloadNeeded = false;
    float mGunCooldownEnd = 0.0f;
    COORD3 mGunPosition{0.0f, 0.0f, 0.0f};
    COORD3 mShotDirection{0.0f, 0.0f, 1.0f};
    bool mFiring = false;
    COORD3 mAimPoint{0.0f, 0.0f, 0.0f};
    COORD3 mSweepStart{0.0f, 0.0f, 0.0f};
    COORD3 mSweepVector{0.0f, 0.0f, 0.0f};
    float mLead = 0.0f;
    float mSweepSide = 1.0f;
    // One thrower zombie's record; side 0 and 1 throw back over the rear, 2 sideways.
    struct tThrowInfo {
        int32_t mSide = 0;
        cStringName mThrowPropName;
        int32_t mThrowPropId = -1;
        float mThrowDelay = 0.0f;
        float mElapsed = 0.0f;
        bool mThrowing = false;
        bool mMayThrow = false;
        COORD3 mOrigin{0.0f, 0.0f, 0.0f};
        float mHeading = 0.0f;
        bool mInReach = false;
    };
    tThrowInfo mThrowers[NUM_SLOTS];
    template <class S, class V>
    static void Fields(S& s, V& v) {
        for (auto& slot : s.mSlots) v(slot.mId), v(slot.mName), v(slot.mTimer), v(slot.mPosition);
        v(s.mScale);
    }
};

struct cNPCAIThugStateData : tBossKindBlock<cNPCAIThugStateData, false> {
    // Burst, cooldown, awareness and delay watches, then the node counts of sub-keys 0, 2 and 6.
    static constexpr int32_t BURST = 0, COOLDOWN = 1, AWARENESS = 2, DELAY = 3;
    tBossTimer mTimers[4];
    int32_t mIds[3] = {BOSS_NO_ID, BOSS_NO_ID, BOSS_NO_ID};
    tPropHandle mGunProp;
    tPropHandle mGunObject;
    int32_t mGunPropId = -1;  // asked for, until it is made
    bool mLineOfSight = false;
    bool mAware = false;
};

// KC's block: his twelve stopwatches, the stand node he walks to (by its index in the scene's loaded
// boss node list), the aim, the charge and slam headings and the wall behind his target, the minigame
// result the battle hands him, and his flags. The gun prop and the grabbed player are held by handle,
// so that either gone reads as none.
struct cNPCAIKCStateData : tBossKindBlock<cNPCAIKCStateData, false> {
    static constexpr int32_t NUM_TIMERS = 12;
    static constexpr float NO_MARKER = -99999.0f;
    // The stopwatches by their use.
    enum eTimer : int32_t {
        T_TARGET_AWAY = 0,
        T_CHARGE_RUN = 1,
        T_CHARGE_COOLDOWN = 2,
        T_TAUNT_COOLDOWN = 3,
        T_RETURN_HIDING = 4,
        T_UNUSED = 5,
        T_GRAB_HOLD = 6,
        T_CHARGE_OBSTACLE = 7,
        T_KICK_WINCH = 8,
        T_SWITCH_PROXY = 9,
        T_BELOW_STAGE = 10,
        T_WINDUP = 11,
    };
    tBossTimer mTimers[NUM_TIMERS];
    int32_t mAnimStates[2] = {BOSS_NO_ANIM_STATE, BOSS_NO_ANIM_STATE};
    float mMarkers[2] = {NO_MARKER, NO_MARKER};
    int32_t mIds[4] = {BOSS_NO_ID, BOSS_NO_ID, BOSS_NO_ID, BOSS_NO_ID};
    // The winch facing flag: true after a reset.
    bool mFlag = true;
    int32_t mStandNode = BOSS_NO_ID;
    tTargetTracker mTracker;
    tPropHandle mGun;
    float mChargeHeading = 0.0f;
    float mThrowHeading = 0.0f;
    COORD3 mWallNormal{0.0f, 0.0f, 0.0f};
    COORD3 mWallPoint{0.0f, 0.0f, 0.0f};
    int32_t mMinigameResult = 0;
    float mWinchHeading = 0.0f;
    float mDamageTaken = 0.0f;
    float mGrappleDamage = 0.0f;
    int32_t mBossWasInArea = -1;
    int32_t mAreaMarkAtCharge = 0;
    int32_t mMeleeVariant = -1;
    int32_t mMinigameFrames = 0;
    int32_t mShots = 0;
    int32_t mTauntVariant = -1;
    bool mClearPath = false;
    bool mChargeWaiting = false;
    bool mGrabHit = false;
    bool mGrabHoldPending = false;
    bool mSlamNow = false;
    bool mSlamWallFound = false;
    bool mGrappleWon = false;
    bool mChargeWallSeen = false;
    bool mKicksHeld = false;
    bool mBossFlaggedHit = false;
    bool mShootWanted = false;
    bool mInteractionWanted = false;
    bool mPlayerFlaggedHit = false;
    int32_t mVulnerableKind = 0;
    bool mFreefallHit = false;
    bool mKickHit = false;
    bool mStunHit = false;
    bool mRetreatRequest = false;
    bool mTargetInArea = false;
    bool mChargeWallFound = false;
    bool mChargeFacing = false;
    bool mWinchGrab = false;
    bool mGrabRequest = false;
    bool mWallStun = false;
    bool mLostGrapple = false;
    bool mWinchGrabStart = false;
    bool mKnockdownRelent = false;
    bool mMooseHeadHit = false;
    bool mBossInArea = false;
    bool mWindupApproach = false;
    tActorHandle mGrabbedActor;
    // A wall was found behind the target in this grab: the slam and the grapple place the boss at it
    // only then.
    bool mGrabWallFound = false;
    // Where KC stood as he left the stage: a return without a return node comes back there.
    COORD3 mLeftStageAt{0.0f, 0.0f, 0.0f};
    // The aim of his shots, the retreat node of this retreat and the landing of this return.
    COORD3 mAim{0.0f, 0.0f, 1.0f};
    int32_t mRetreatNode = BOSS_NO_ID;
    COORD3 mReturnPoint{0.0f, 0.0f, 0.0f};
    float mReturnHeading = 0.0f;

    bool& WinchFacing() { return mFlag; }
    tBossTimer& Timer(int32_t index) { return mTimers[index]; }
    // Run out: the elapsed time has reached the limit.
    bool RunOut(int32_t index) const { return mTimers[index].mElapsed >= mTimers[index].mLimit; }
    void Restart(int32_t index) { mTimers[index].mElapsed = 0.0f; }
    void Restart(int32_t index, float limit) {
        mTimers[index].mElapsed = 0.0f;
        mTimers[index].mLimit = limit;
    }
};

// Four flag bytes the diva battle sets, one word in the replay.
struct cNPCAIDivaStateData : tBossKindBlock<cNPCAIDivaStateData, true> {
    bool mFlags[4] = {};
    template <class S, class V>
    static void Fields(S& s, V& v) {
        v(s.mFlags);
    }
};

// A vehicle as a boss logic sees it in one frame: its place, heading and two reference points (the
// front and rear axle centres), and, once its physics body is fully loaded, the body's place and the
// two points at its sides.
class cVehicle;
struct tPropSnapshot {
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    float mHeading = 0.0f;
    COORD3 mFront{0.0f, 0.0f, 0.0f};
    COORD3 mRear{0.0f, 0.0f, 0.0f};
    bool mBodyLoaded = false;
    COORD3 mBodyPositions[2] = {};
    COORD3 mBodySides[2] = {};
    // A null vehicle leaves the snapshot's reset.
    void Capture(const cVehicle* vehicle);
};

struct cNPCAIUltimateFanStateData : tBossKindBlock<cNPCAIUltimateFanStateData, true> {
    static constexpr int32_t NUM_PATHS = 64;
    static constexpr int32_t NO_PATH = -1;
    static constexpr int32_t ZONE_UNKNOWN = 7;
    static constexpr int32_t DONUT_TURNING = 1;
    static constexpr int32_t DONUT_DRIVING_OFF = 2;
    static constexpr int32_t DONUT_DONE = 3;
    static constexpr int32_t DRIVE_FORWARD = 0;
    static constexpr int32_t DRIVE_REVERSE = 1;
    static constexpr int32_t DRIVE_DONUT_LEFT = 2;
    static constexpr int32_t DRIVE_DONUT_RIGHT = 3;
    static constexpr int32_t DRIVE_IDLE = 4;
    static constexpr int32_t NUM_PROBES = 6;
    static constexpr float NO_SPEED = 3.3e33f;
    // The rider inputs as PostExecute found them.
    static constexpr int32_t INPUT_THROTTLE = 0, INPUT_BRAKE = 1, INPUT_STEERING = 2, INPUT_WHEELIE = 3;

    tDamageHistory mDamage;
    bool mOpeningTaunt = true;
    int32_t mCurrentPath = NO_PATH;
    int32_t mHomePath = NO_PATH;
    float mPatrolSpeed = 0.0f;
    int32_t mTargetZone = ZONE_UNKNOWN;
    int32_t mFanZone = ZONE_UNKNOWN;
    bool mReachedArena = false;
    float mDonutStartHeading = -1.0f;
    int32_t mDonutPhase = DONUT_DONE;
    float mDonutLastHeading = 0.0f;  // kept by a reset
    float mDonutLastSpeed = NO_SPEED;
    int32_t mDonutHalfTurns = 0;
    int32_t mDonutHalfTurnsWanted = 0;
    bool mStuck = false;
    COORD3 mStuckCheckPosition{0.0f, 0.0f, 0.0f};
    float mStuckCheckHeading = 0.0f;
    float mStuckCheckTime = -1.0f;
    tPropSnapshot mBike;
    float mLastInputs[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    int32_t mDriveMode = DRIVE_FORWARD;  // kept by a reset
    float mHitSteering = 0.0f;
    float mTurnSign = 0.0f;
    float mAvoidSide = 0.0f;
    int32_t mChargeCount = 0;
    bool mAwayFromHome = false;
    bool mRetreatReversed = false;
    bool mTargetVisible = false;
    bool mChargeLineClear = false;
    float mProbeDistances[NUM_PROBES] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    int32_t mBestProbe = 0;

    // The donut's last heading and the drive mode outlive a reset; the rest starts again.
    void Reset() override {
        const float lastHeading = mDonutLastHeading;
        const int32_t driveMode = mDriveMode;
        *this = cNPCAIUltimateFanStateData();
        mDonutLastHeading = lastHeading;
        mDriveMode = driveMode;
    }
    // The ray of probe 1 to 6 from the bike snapshot (origin and unit direction); any other index the
    // bike's position and a zero direction.
    void ProbeRay(int32_t index, COORD3* origin, COORD3* direction) const;

    // Outside the replay: the forces that steer the fan, each from its origin along its direction
    // with its magnitude and label, and two lines of his reckoning (from, to).
    struct tForce {
        COORD3 mOrigin{0.0f, 0.0f, 0.0f};
        COORD3 mDirection{0.0f, 0.0f, 0.0f};
        float mMagnitude = 0.0f;
        const char* mLabel = "";
    };
    static constexpr int32_t NUM_FORCES = 6;
    tForce mForces[NUM_FORCES];
    COORD3 mLines[2][2] = {};
    static constexpr float STRONG_FORCE = 2.5f;
    static constexpr float MEDIUM_FORCE = 1.0f;
    static constexpr uint32_t STRONG_COLOUR = 0xFFFF4040u;
    static constexpr uint32_t MEDIUM_COLOUR = 0xFFFFFF40u;
    static constexpr uint32_t WEAK_COLOUR = 0xFF40FF40u;
    static constexpr uint32_t LINE_COLOUR = 0xFFFFFFFFu;
    // The colour of a force of that magnitude: above 2.5, above 1, or else.
    static uint32_t ForceColour(float magnitude);
    // With "uf_debug_render" on, each force scaled by its magnitude with its label at its tip, then the
    // two lines: the lines drawn.
    int32_t DrawForces(cZoneDebugDrawer& drawer) const;
    // A replayed path index outside the 64 records (or -1) fails the frame, as do zones, phases,
    // modes and probes outside their ranges.
    template <class S, class V>
    static void Fields(S& s, V& v) {
        v(s.mDamage), v(s.mOpeningTaunt), v(BossRanged(s.mCurrentPath, NO_PATH, NUM_PATHS - 1)),
            v(BossRanged(s.mHomePath, NO_PATH, NUM_PATHS - 1)), v(s.mPatrolSpeed),
            v(BossRanged(s.mTargetZone, 0, ZONE_UNKNOWN)), v(BossRanged(s.mFanZone, 0, ZONE_UNKNOWN)),
            v(s.mReachedArena), v(s.mDonutStartHeading), v(BossRanged(s.mDonutPhase, DONUT_TURNING, DONUT_DONE)),
            v(s.mDonutLastHeading), v(s.mDonutLastSpeed), v(s.mDonutHalfTurns), v(s.mDonutHalfTurnsWanted),
            v(s.mStuck), v(s.mStuckCheckPosition), v(s.mStuckCheckHeading), v(s.mStuckCheckTime),
            v(s.mBike.mPosition), v(s.mBike.mHeading), v(s.mBike.mFront), v(s.mBike.mRear), v(s.mLastInputs),
            v(BossRanged(s.mDriveMode, DRIVE_FORWARD, DRIVE_IDLE)), v(s.mHitSteering), v(s.mTurnSign),
            v(s.mAvoidSide), v(s.mChargeCount), v(s.mAwayFromHome), v(s.mRetreatReversed), v(s.mTargetVisible),
            v(s.mChargeLineClear), v(s.mProbeDistances), v(BossRanged(s.mBestProbe, 0, NUM_PROBES));
    }
};

// One block serves the two army kinds that have one.
// The army helicopter, its loop and where the loop starts live on the driving machine only; the army
// battle gives them.
struct cNPCAIArmyStateData : tBossKindBlock<cNPCAIArmyStateData, true> {
    static constexpr int32_t NUM_LOOPS = 2;
    // A place and three turns (radians about x, y and z) of the helicopter prop.
    struct tPlacement {
        COORD3 mPosition{0.0f, 0.0f, 0.0f};
        COORD3 mAngles{0.0f, 0.0f, 0.0f};
    };
    int32_t mWords[2] = {};
    int32_t mId = BOSS_NO_ID;
    template <class S, class V>
    static void Fields(S& s, V& v) {
        v(s.mWords), v(s.mId);
    }
    tPropHandle mHelicopter;
    int32_t mLoopIndex = 0;  // 0 or 1: which loop animation the helicopter hovers in
    // What the host's battle hands him at its start: his gunner index and up to three route nodes (the
    // battle's node indices, -1 past those found).
    static constexpr int32_t MAX_ROUTE_NODES = 3;
    int32_t mGunnerIndex = -1;
    int32_t mRouteNodes[MAX_ROUTE_NODES] = {-1, -1, -1};
    int32_t mRouteNodeCount = 0;
    tPlacement mPlacements[NUM_LOOPS];
    bool mPlaced[NUM_LOOPS] = {};
};

// The blocks in their table order; kinds 20, 21 and 24 have none.
constexpr int32_t NUM_BOSS_KIND_BLOCKS = 20;
// The block index of a kind, -1 for a kind without a block.
int32_t GetBossKindBlockIndex(int32_t kind);
// A fresh block of each table entry, in table order.
std::unique_ptr<cBossKindBlock> MakeBossKindBlock(int32_t blockIndex);
// The table entry's name and its kinds (the second -1 unless shared).
const char* GetBossKindBlockName(int32_t blockIndex);
