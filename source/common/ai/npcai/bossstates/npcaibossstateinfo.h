// The boss state info: everything a boss remembers between frames (its states with their times, its
// target, its mover, what it keeps of every actor it may turn on, its throw and the records of its
// kind's logic), held by the boss NPC's status info rather than by the logic objects, which serve every
// boss of a kind. A logic never writes its state: it sends BossStateChange, whose handler applies it
// here on every machine alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "library/systemlib/common/math.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/npcai/bossstates/bosskindblocks.h"
#include "source/common/ai/npcai/bossstates/bosslogic.h"
#include "source/common/ai/npcai/bossstates/npcaibossmover.h"
#include "source/common/ai/npcai/bosstargetcandidate.h"
#include "source/common/ai/timedentrylist.h"
#include "source/common/assets/worldobjects.h"

class cGameActor;
struct tBossStateDef;

// ---- The state info ----

constexpr int32_t NUM_BOSS_STATE_SLOTS = 52;  // boss states 0 to 51; 52 names none
constexpr int32_t NUM_BOSS_CANDIDATES = 14;   // one per actor-manager slot
constexpr float BOSS_NEVER_LEFT = -1.0f;
constexpr float BOSS_FRAME_SECONDS = tBossConditionClock::FRAME_SECONDS;

// The weights and limits of the target choice: fixed, never read from a file.
struct tBossTargetingTuning {
    float mMinTargetTime = 1.0f;
    float mRecentHitThreshold = 2.0f;
    float mCloseDistanceSquared = 0.37162f;  // (2 ft) squared
    int32_t mCloseCount = 10;
    int32_t mDamageWeight = 30;
    float mDamageWindow = 8.0f;
    int32_t mRecentHitBonus = 10;
    int32_t mProximityUnit = 10;
    int32_t mVisibilityBonus = 8;
    float mClearoutRangeSquared = 3.34459f;  // (6 ft) squared; several logics overwrite it
    float mDisengageTime = 0.5f;
    float mEngagedTimeLimit = 3.0f;
};

// One place of a ranking: the candidate's index and the value it was ranked by.
struct tBossRankEntry {
    int32_t mIndex = 0;
    float mValue = 0.0f;
};

// What the locomotion choice and the animation side's warps keep: the boss's heading and the mover's
// steering heading at the last locodef choice, then the warp values, with a turn tolerance of 5
// degrees.
struct tBossLocoWarpRecord {
    float mHeading = 0.0f;
    float mSteeringHeading = 0.0f;
    float mWarpValue = 0.0f;
    float mTolerance = 0.0872665f;
    float mWarpValues[2] = {};
    bool mFlags[3] = {false, true, false};
    COORD3 mVectors[3] = {};
    int32_t mWord = 0;
};

class cNPCAIBossStateInfo;

// The boss's current target and when it was chosen.
struct cBossTargeting {
    tActorHandle mTarget;
    float mTimeChosen = 0.0f;
    cNPCAIBossStateInfo* mOwner = nullptr;

    // Over every candidate, the hits on the boss in the window before the owner's clock from attackers
    // at a distance in [min, max] (both ends kept): how many, and their damage summed. 0 without an owner.
    int32_t CountRecentHitsAll(float window, float minDistance, float maxDistance) const;
    float SumRecentAll(float window, float minDistance, float maxDistance) const;
    // The hits the boss dealt the actor in the window before the scene clock, at any distance; 0 for
    // an actor without a candidate.
    int32_t CountRecentHitsOn(const cGameActor* actor, float window) const;
    // The damage the boss dealt the actor in hits stamped from `from` to `to` (both kept), and how many
    // hits those were; 0 for an actor without a candidate.
    float SumRecentDamage(const cGameActor* actor, float from, float to) const;
    int32_t CountRecentDamage(const cGameActor* actor, float from, float to) const;
};

// The record's sizes, in bytes.
constexpr size_t BOSS_REPLAY_GUARD_BYTES = 4;
constexpr size_t BOSS_REPLAY_CANDIDATE_BYTES = 760;
constexpr size_t BOSS_REPLAY_RANKINGS_BYTES = 448;
constexpr size_t BOSS_REPLAY_TIMED_LIST_BYTES = 332;
constexpr size_t BOSS_REPLAY_MOVER_BYTES = 440;
// The mover's values within its record; zeros fill the rest.
constexpr size_t BOSS_REPLAY_MOVER_VALUE_BYTES = 432;
constexpr size_t BOSS_REPLAY_LOCO_WARP_BYTES = 52 + 16;
constexpr size_t BOSS_REPLAY_MOTION_BYTES = 36;  // the logic's line-up and its warp switches
constexpr size_t BOSS_REPLAY_THROW_BYTES = 172;
constexpr size_t BOSS_REPLAY_HEADER_BYTES = 5 * 4;
// Follows the header only while the mover's path link is set.
constexpr size_t BOSS_REPLAY_PLAN_BYTES = 300;
constexpr size_t BOSS_REPLAY_FRAME_BYTES = BOSS_REPLAY_GUARD_BYTES + 2 * BOSS_REPLAY_CANDIDATE_BYTES +
                                           BOSS_REPLAY_RANKINGS_BYTES + BOSS_REPLAY_TIMED_LIST_BYTES +
                                           BOSS_REPLAY_MOVER_BYTES + BOSS_REPLAY_LOCO_WARP_BYTES +
                                           BOSS_REPLAY_MOTION_BYTES + BOSS_REPLAY_THROW_BYTES + BOSS_REPLAY_HEADER_BYTES;

// An arm aimed by the animation system's arm IK: where its nozzle is, which way it points, how much
// of the aim is blended in, and the offset and reach the IK works with.
struct tBossArmAim {
    bool mActive = false;
    COORD3 mNozzle{0.0f, 0.0f, 0.0f};
    COORD3 mDirection{0.0f, 0.0f, 1.0f};
    float mWeight = 0.0f;
    float mOffset = 0.0f;
    float mReach = 0.0f;
};

// How a boss state info took a BossStateChange: what the handler did with it.
enum class eBossStateChangeResult : int32_t { STORED_TARGET, SWAPPED, ENTERED, REFUSED };

class cNPCAIBossStateInfo {
public:
    cNPCAIBossStateInfo();
    virtual ~cNPCAIBossStateInfo() = default;
    cNPCAIBossStateInfo(const cNPCAIBossStateInfo&) = delete;
    cNPCAIBossStateInfo& operator=(const cNPCAIBossStateInfo&) = delete;

    // Everything back to its reset value for the boss of that kind (BOSS_KIND_NONE for a non-boss).
    void Reset(int32_t kind = BOSS_KIND_NONE);

    // The state steps that BossStateChange applies.
    void EnterState(const tBossStateDef* state, float time);
    // Nothing without a previous state; a second swap restores the first.
    void SwapWithPreviousState(float time, bool changed);
    // The statedef of this boss's kind and that state, stamped with the boss's scene clock.
    void EnterStateOfKind(cGameActor* boss, int32_t state);
    void StoreTarget(cGameActor* target, float time);
    // Asks every machine to go back to the previous state: sends BossStateChange (52, time, bits).
    // Answers the previous state's id, else the current one's, else 0 (nothing sent).
    int32_t RevertState(cGameActor* boss, float time, bool bits) const;

    // The block of a kind (the twins' and the army's shared), null for a kind without one.
    cBossKindBlock* GetKindBlock(int32_t kind);
    const cBossKindBlock* GetKindBlock(int32_t kind) const;

    // The candidate of an actor-manager slot, null outside 0 to 13.
    tBossTargetCandidate* GetCandidate(int32_t slot);
    // The candidate that names the actor (bound to its actor-manager slot this frame), or null; a null
    // actor matches nothing.
    tBossTargetCandidate* FindCandidate(const cGameActor* actor);
    // Ids of the current and previous states, -1 for none.
    int32_t GetCurrentStateId() const;
    int32_t GetPreviousStateId() const;

    // The boss replay record, appended only while "enable_boss_replay" is on.
    void WriteReplay(cBossReplayStream& stream) const;
    // Reads a record back: both streams advance together, the values come from B. The whole frame,
    // the kind's block with it, is checked first; a frame that fails any check loads nothing (logged)
    // and answers false.
    bool Sync(cBossReplayStream& a, cBossReplayStream& b);

    // Shown on screen by the NPC's debug read-out; the state info itself draws nothing.
    virtual void DebugDisplay() const {}

    int32_t mKind = BOSS_KIND_NONE;
    const tBossStateDef* mCurrentState = nullptr;
    const tBossStateDef* mPreviousState = nullptr;
    float mCurrentEnterTime = 0.0f;
    float mPreviousEnterTime = 0.0f;
    float mExitTimes[NUM_BOSS_STATE_SLOTS];
    // When each state was last entered; BOSS_NEVER_LEFT (-1) for one never entered.
    float mEnterTimes[NUM_BOSS_STATE_SLOTS];
    float mClock = 0.0f;
    bool mStateChanged = true;
    int32_t mNextState = 0;       // the stored next state of the boss-logic base
    int32_t mChosenVariant = 0;   // the logic's chosen variant (the chef's throw weapon)
    int32_t mDefaultState = 0;
    int32_t mSecondVariant = 0;  // the second value the animation choosers read
    // The arms the IK aims: the right one first.
    static constexpr int32_t ARM_RIGHT = 0;
    static constexpr int32_t ARM_LEFT = 1;
    tBossArmAim mArmAims[2];
    cBossTargeting mTargeting;
    cBossMover mMover;
    tBossLocoWarpRecord mLocoWarp;
    tBossTargetingTuning mTuning;
    tBossTargetCandidate mCandidates[NUM_BOSS_CANDIDATES];
    tBossRankEntry mDamageReceivedRanking[NUM_BOSS_CANDIDATES];
    tBossRankEntry mDamageDealtRanking[NUM_BOSS_CANDIDATES];
    tBossRankEntry mDistanceRanking[NUM_BOSS_CANDIDATES];
    tBossRankEntry mScoreRanking[NUM_BOSS_CANDIDATES];
    tTimedEntryList mTimedList;
    float mAccumulator = 0.0f;
    tActorHandle mHeldActor;
    // The logic's own records of this boss (its throw, line-up and warp): one per boss, so that the
    // logic objects, shared by a kind, keep nothing of any one boss.
    cBossLogic mLogicRecords{BOSS_KIND_NONE};
    // One block per kind, in the table's order, built with the state info.
    std::unique_ptr<cBossKindBlock> mKindBlocks[NUM_BOSS_KIND_BLOCKS];
    // BossStateChange events this state info took since its reset (the read-out's count).
    int32_t mEventsApplied = 0;
};

// The BossStateChange handler's reading, checked first: a boss NPC with a state info of a kind
// below 25, a state 0 to 52, a finite time, and a named target that is an actor of a candidate
// slot. REFUSED (logged) when any fails; otherwise what was applied.
eBossStateChangeResult ApplyBossStateChange(cGameActor* boss, cGameActor* target, int32_t newState, float time,
                                             bool bits, float sceneTime);
