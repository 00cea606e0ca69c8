// The postman: readiness, the frame's upkeep, the scores, the node choice, the shot delays and the states.
#include "source/common/ai/npcai/assignments/npcaipostmanlogic.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "library/audiolib/common/audioevent.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battleinterface.h"
#include "source/common/ai/battlemanager/battlepostman.h"
#include "source/common/ai/battlemanager/battleutil.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/launchers.h"
#include "source/common/ai/npcai/bossstates/bossdefinitions.h"
#include "source/common/ai/npcai/bossstates/bosskindblocks.h"
#include "source/common/ai/npcai/bossstates/bosslogic.h"
#include "source/common/ai/npcai/bossstates/npcaibossmover.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/ai/npcai/bosstargetcandidate.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/npcai/util/bossgeometry.h"
#include "source/common/ai/npcai/util/bossnodes.h"
#include "source/common/ai/npcai/util/bosssight.h"
#include "source/common/ai/npcai/util/npcaibossutil.h"
#include "source/common/ai/npcai/util/npcaiweaponutil.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/worldobjects.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/scene.h"

namespace {

using Data = cNPCAIPostmanStateData;

// Returns the global by reference, so a changed tuning value takes effect at the next read.
const tPostmanBossTuning& Tuning() { return gPostmanBossTuning; }

constexpr float RADIANS_TO_DEGREES = 57.29578f;
// Two attachments that Update switches the shotgun between: the carry pair while EVENT_CARRY is
// active, the held pair otherwise. Each attach value belongs with its rotation below.
constexpr int32_t CARRY_ATTACH = 15;
constexpr int32_t HELD_ATTACH = 22;
constexpr QUAT CARRY_ROTATION{0.218f, 0.141f, -0.207f, 0.943f};
constexpr QUAT HELD_ROTATION{-0.04f, 0.155f, 0.011f, 0.992f};
// Seconds after the target was last down before melee may score. TimeSinceTargetDown gives -1
// while the target is still down, so one comparison with this value covers both cases.
constexpr float MELEE_DOWN_GRACE = 3.0f;
constexpr float MELEE_HEIGHT_LIMIT = 1.0f;
constexpr float DODGE_GROUP_SECONDS = 1.5f;
constexpr float DODGE_DOWN_RECENT = 0.25f;
constexpr float SHOOT_ARRIVAL_FACTOR = 0.9f;
// Share of mMailbombThrowWarn that has to pass before the warning cue; the bomb itself then waits
// the full time.
constexpr float WARN_FIRST_FACTOR = 0.1f;
constexpr float RELOAD_SPEED = 1.4f;
constexpr int32_t REACTION_KIND_NINE = 9;

using bossgeometry::DistanceSq;
using bossgeometry::FlatDistance;
using bossgeometry::HeadingBetween;
using bossgeometry::IsSet;

}  // namespace

// ---- The rules on their own ----

float cNPCAIPostmanLogic::ShotDelay(const tShotDelayInputs& in) {
    // The first matching case wins, so the order is the priority: a shot just fired outranks a
    // downed target, which outranks the clearout and a bomb still running. The bomb case adds to
    // the time left: with 2 seconds remaining, the shot waits 2 plus mShotTimeAfterBomb.
    const tPostmanBossTuning& t = Tuning();
    if (in.mAfterShot) return t.mDelayBetweenShots;
    if (in.mTargetDown) return t.mShotTimeAfterKnockdown;
    if (in.mShootClearout) return t.mClearoutShotPrepTime;
    if (in.mBombRest > 0.0f) return in.mBombRest + t.mShotTimeAfterBomb;
    if (in.mDistanceSq < t.mQuickShotDistSq) return t.mCloseShotPrepTime;
    return t.mShotPrepTime;
}

// Lower is better. Distance is free up to 1.25 units and then costs 12 a unit; b is how far the
// node's own heading misses the target, f how far the node lies from straight behind the boss as
// seen from the target. A node 5 units off with b at 10 and f at 20 degrees costs 45 + 50 + 200 =
// 295, so angles outweigh short walks.
float cNPCAIPostmanLogic::NodeCost(const COORD3& boss, const COORD3& node, float nodeHeading, const COORD3& target) {
    const float d = std::sqrt(DistanceSq(boss, node));
    const float f = AngleDifference(HeadingBetween(node, boss), HeadingBetween(boss, target)) * RADIANS_TO_DEGREES;
    const float b = AngleDifference(nodeHeading, HeadingBetween(node, target)) * RADIANS_TO_DEGREES;
    return std::clamp(12.0f * d - 15.0f, 0.0f, 12.0f * d) + 5.0f * std::fabs(b) + 10.0f * std::fabs(f);
}

// Only a target within 45 degrees of straight ahead or straight behind gives a side, and then only
// if the clearance on that side exceeds DODGE_CLEARANCE. An offset of 30 degrees with the first
// side open gives SIDE_LEFT; one of 90 degrees gives no side, whatever the room.
int32_t cNPCAIPostmanLogic::DodgeSide(float offset, float firstClearance, float secondClearance, float targetDistance) {
    const float h = WrapAngle(offset) * RADIANS_TO_DEGREES;
    int32_t side = h >= -45.0f && h <= 0.0f && secondClearance > DODGE_CLEARANCE ? SIDE_RIGHT : SIDE_NONE;
    // At exactly 0 degrees both front cases match; this later test wins if the first side is open.
    if (h >= 0.0f && h <= 45.0f && firstClearance > DODGE_CLEARANCE) side = SIDE_LEFT;
    if (h >= 135.0f && h <= 180.0f && firstClearance > DODGE_CLEARANCE) side = SIDE_LEFT;
    if (h >= -180.0f && h <= -135.0f && secondClearance > DODGE_CLEARANCE) side = SIDE_RIGHT;
    // Closeness matters only when no side was found, so a near target can still be dodged where
    // there is room.
    if (side == SIDE_NONE && targetDistance < DODGE_TOO_CLOSE) side = SIDE_TOO_CLOSE;
    return side;
}

float cNPCAIPostmanLogic::BombTimer(float distance, float minDist, float maxDist) {
    const tPostmanBossTuning& t = Tuning();
    // A band of no width (or a reversed one) has no long end: the short-end timer.
    if (!(maxDist > minDist)) return t.mMailbombMinDelay;
    // The distance is clamped into the band before it is scaled, which keeps the result between
    // the two delays. In a band from 5 to 15, a distance of 10 gives 0.5, halfway between the
    // shortest and longest delay.
    const float along = (std::min(maxDist, std::max(distance, minDist)) - minDist) / (maxDist - minDist);
    return along * (t.mMailbombMaxDelay - t.mMailbombMinDelay) + t.mMailbombMinDelay;
}

// Aims short of the target, but never nearer to the boss than the minimum. With an offset of 2 and
// a minimum of 4, a target 10 away gives 8, and one 5 away gives 4 rather than 3.
float cNPCAIPostmanLogic::ThrowDistance(float targetDistance) {
    return std::max(targetDistance - Tuning().mMailbombDistFromTarget, Tuning().mMailbombMinDist);
}

// Both sides are counted in pellets. At 8 pellets a round and a reload count of 6, the reload
// falls due at 48 used, which is the sixth round.
bool cNPCAIPostmanLogic::IsReloadDue(int32_t used, int32_t perRound) {
    return used >= perRound * Tuning().mReloadCount;
}

// Variant 1 is the single shot, 0 the burst. With 6 rounds to a reload, 2 in a burst and 8 pellets
// a round, the bound is 32: after four rounds (32 used) a burst still fits, after five (40 used)
// it does not. That is why the comparison is strict.
int32_t cNPCAIPostmanLogic::ShotVariant(float distanceSq, int32_t used, int32_t perRound) {
    const tPostmanBossTuning& t = Tuning();
    if (!t.mAllowSingleShot) return 0;
    const bool nearBy = distanceSq < t.mKnockdownShotDistSq;
    const bool shortOfBurst = used > (t.mReloadCount - t.mNumShotsInMultishot) * perRound;
    return nearBy || shortOfBurst ? 1 : 0;
}

// Scores a state from the gathered inputs alone, with 0 for a state that may not run. The numbers
// matter only against one another: shooting goes from 4 to 8, reloading from 5 to 8 and the zombie
// clearout from 3 to 8 once under way, so changing one shifts its standing against the rest.
int32_t cNPCAIPostmanLogic::Score(int32_t state, const tScoreInputs& in) {
    switch (state) {
        case STATE_IDLE: return 1;
        case STATE_DEAD: return in.mDead ? DEAD_SCORE : 0;
        case STATE_TAUNT: return in.mTauntRecent && in.mTauntBand ? 7 : 0;
        case STATE_SHOOT:
            if (in.mState == STATE_SHOOT && in.mDesired == ANIM_SHOOT) return 8;
            // The ready pose keeps the entry score of 4 even when he has drifted off the node or
            // his facing.
            if (in.mState == STATE_SHOOT && in.mDesired == ANIM_SHOOT_READY) return 4;
            return in.mAtNodeFacing ? 4 : 0;
        case STATE_MELEE:
            // A block, a high or riding target or a recent knockdown stops a melee already running
            // too, because this test comes before the one for the current state.
            if (in.mBlocked || in.mTargetHigh || in.mTargetRiding || (in.mSinceDown < MELEE_DOWN_GRACE)) return 0;
            if (in.mState == STATE_MELEE || in.mWithinAttack || in.mMeleeBandReady) return 6;
            return 0;
        case STATE_DODGE:
            if (in.mBlocked || !in.mDodgeDelayPassed) return 0;
            if (in.mState == STATE_DODGE && in.mDesired == ANIM_DODGE) return 8;
            if (!in.mLocoCycle || in.mDodgeBlocked) return 0;
            return in.mRecentHit ? 10 : 0;
        case STATE_RELOAD:
            if (in.mBlocked) return 0;
            if (in.mState == STATE_RELOAD && in.mDesired == ANIM_RELOAD) return 8;
            return in.mReloadDue && in.mState != STATE_GET_BETTER_POSITION && in.mState != STATE_DODGE ? 5 : 0;
        case STATE_CLEAROUT:
            // Once running, this clearout no longer depends on the hits, the target or its
            // distance; RunClearout ends it by its own rules.
            if (in.mState == STATE_CLEAROUT) return 11;
            return !in.mTargetRiding && in.mClearoutCalled && in.mClearoutBand ? 11 : 0;
        case STATE_REACT_TO_HIT:
            if (in.mBlocked || BossUtilInState(in.mState, {STATE_DODGE, STATE_CLEAROUT, STATE_SHOOT_CLEAROUT})) return 0;
            if (in.mState == STATE_REACT_TO_HIT && in.mDesired == ANIM_HIT_REACTION) return 9;
            // A hit taken while he is changing position is played only for reaction kind nine; in
            // other states outside the list above any pending hit will do.
            return in.mPendingHit && (in.mReactionKind == REACTION_KIND_NINE || in.mState != STATE_GET_BETTER_POSITION)
                       ? 9
                       : 0;
        case STATE_SHOOT_CLEAROUT:
            if (in.mState == STATE_SHOOT_CLEAROUT) return 11;
            // The entry condition on target and band is the exact opposite of the plain
            // clearout's, so the two cannot both be entered from the same inputs.
            return in.mShootClearoutDelayPassed && in.mClearoutCalled && (in.mTargetRiding || !in.mClearoutBand) ? 11
                                                                                                                 : 0;
        case STATE_ZOMBIE_CLEAROUT:
            if (in.mState == STATE_ZOMBIE_CLEAROUT) return 8;
            return in.mZombieReady ? 3 : 0;
        // With the target out of reach this rises from 2 to 8, above the 4 for standing ready to
        // shoot and level with a shot under way.
        case STATE_GET_BETTER_POSITION: return in.mInReach ? 2 : 8;
        default: return 0;
    }
}

int32_t cNPCAIPostmanLogic::Arbitrate(const tScoreInputs& in) { return BossUtilArbitrate(SCORE_ORDER, in.mState, in, &Score); }

// Works on any actor, not just the bound one, and needs NPC status before it believes the dead
// flag. GatherScoreInputs uses it to fill mDead.
int32_t cNPCAIPostmanLogic::ScoreDead(const cGameActor* boss) {
    return boss != nullptr && boss->GetNPCStatusInfo() != nullptr && boss->GetStatusInfo().mDead ? DEAD_SCORE : 0;
}

// ---- Reading the bound postman ----

cNPCAIPostmanStateData* cNPCAIPostmanLogic::Block() const {
    // The cast relies on KIND naming this logic's own block type. The result is null without state
    // info, which the methods built on it have to check.
    return mStateInfo != nullptr ? static_cast<Data*>(mStateInfo->GetKindBlock(KIND)) : nullptr;
}

// Reads the flag kept for the target's candidate and makes no new sight test, unlike
// IsTargetVisible. A target with no candidate counts as unseen; the next three queries follow the
// same pattern.
bool cNPCAIPostmanLogic::TargetVisible() const {
    const tBossTargetCandidate* c = mStateInfo != nullptr ? mStateInfo->FindCandidate(mTarget) : nullptr;
    return c != nullptr && c->mVisible.IsTrue();
}

bool cNPCAIPostmanLogic::TargetInReach() const {
    const tBossTargetCandidate* c = mStateInfo != nullptr ? mStateInfo->FindCandidate(mTarget) : nullptr;
    return c != nullptr && c->mInArea.IsTrue();
}

bool cNPCAIPostmanLogic::TargetDown() const {
    const tBossTargetCandidate* c = mStateInfo != nullptr ? mStateInfo->FindCandidate(mTarget) : nullptr;
    return c != nullptr && c->mDown.IsTrue();
}

bool cNPCAIPostmanLogic::TargetRiding() const {
    const tBossTargetCandidate* c = mStateInfo != nullptr ? mStateInfo->FindCandidate(mTarget) : nullptr;
    return c != nullptr && c->mInVehicle.IsTrue();
}

// Has three kinds of answer: a huge value when the target has no candidate, -1 while it is down,
// otherwise the seconds since it was last down. A test for "more than x seconds" therefore passes
// for an unknown target and fails for a downed one.
float cNPCAIPostmanLogic::TimeSinceTargetDown() const {
    const tBossTargetCandidate* c = mStateInfo != nullptr ? mStateInfo->FindCandidate(mTarget) : nullptr;
    if (c == nullptr) return 1.0e20f;
    return c->mDown.IsTrue() ? -1.0f : mClock - c->mDown.mTrueTime;
}

// Seconds of unbroken sight, counted from the last moment the target was not visible. The -1 for
// an unseen target fails a minimum-time test.
float cNPCAIPostmanLogic::TimeTargetSeen() const {
    const tBossTargetCandidate* c = mStateInfo != nullptr ? mStateInfo->FindCandidate(mTarget) : nullptr;
    if (c == nullptr || !c->mVisible.IsTrue()) return -1.0f;
    return mClock - c->mVisible.mFalseTime;
}

// A limit of zero or less means the state has no such time, so this never reports it as passed.
// The clock runs from mCurrentEnterTime, which is not fixed at entry: RunShoot moves it forward
// while the target is visible.
bool cNPCAIPostmanLogic::StatePassed(int32_t state, bool maxTime) const {
    const tBossStateDef* def = GetBossStateDefOf(mActor, state);
    if (def == nullptr || mStateInfo == nullptr) return false;
    const float limit = maxTime ? def->mMaxTime : def->mMinTime;
    return limit > 0.0f && mClock - mStateInfo->mCurrentEnterTime > limit;
}

// True while he gets up, from either the animation event or the requested state. It shuts out
// melee, dodge, reload and hit reaction in Score, and keeps ClearoutCalled false.
bool cNPCAIPostmanLogic::Blocked() const {
    return mActor != nullptr && (mActor->HasActiveAnimEvent(EVENT_GETTING_UP) || mDesiredAnimState == ANIM_GETUP);
}

bool cNPCAIPostmanLogic::Finished(int32_t anim) const { return tActorCommand::IsAnimStateFinishing(mActor, anim); }

// Entering the animation already counts as playing, but finishing it does not. A Run method can
// therefore keep requesting an animation from its first frame and still see the end separately.
bool cNPCAIPostmanLogic::Playing(int32_t anim) const {
    return !Finished(anim) &&
           (tActorCommand::IsEnteringAnimState(mActor, anim) || tActorCommand::IsInAnimState(mActor, anim));
}

// Turns the rounds fired since the last reload into pellets, the unit that IsReloadDue and
// ShotVariant expect. Without a readable gun a round counts as one pellet, so perRound is at least
// 1. The out pointer may be null.
int32_t cNPCAIPostmanLogic::GunUsed(int32_t* perRound) const {
    const Data* block = Block();
    cDynamicProp* prop = block != nullptr ? block->mShotgun.Get() : nullptr;
    cDynamicPropExtension* extension = prop != nullptr ? prop->GetExtension() : nullptr;
    const cGun* gun = extension != nullptr ? extension->AsGun() : nullptr;
    const int32_t pellets = gun != nullptr ? std::max(gun->GetPelletsPerShot(), 1) : 1;
    if (perRound != nullptr) *perRound = pellets;
    return block != nullptr ? block->mRoundsFired * pellets : 0;
}

// Tells whether he has been hurt enough lately to strike back around him. Getting up or a hit
// still waiting for its reaction rules it out.
bool cNPCAIPostmanLogic::ClearoutCalled() const {
    if (mActor == nullptr || mTargeting == nullptr || Blocked() || mActor->GetStatusInfo().mPendingHit) return false;
    const tPostmanBossTuning& t = Tuning();
    if (!(TimeSinceTargetDown() > t.mClearoutDelay)) return false;
    // Damage or the number of hits is enough alone; the call fails only when both are under their
    // limits.
    if (mTargeting->SumRecentAll(t.mClearoutTimeLimit, 0.0f, 1.0e20f) < t.mClearoutDamageLimit &&
        mTargeting->CountRecentHitsAll(t.mClearoutTimeLimit, 0.0f, 1.0e20f) < t.mClearoutHitLimit)
        return false;
    const int32_t state = CurrentStateId();
    // While he shoots or is already clearing out there is no further wait. From other states the
    // target's last hit must be older than mClearoutWait.
    if (BossUtilInState(state, {STATE_CLEAROUT, STATE_SHOOT_CLEAROUT, STATE_SHOOT})) return true;
    const tBossTargetCandidate* c = mStateInfo->FindCandidate(mTarget);
    // The target's own last hit on him (its list's last stamp; 0 for none).
    return c == nullptr || mClock - c->mFirstList.mLastTime > t.mClearoutWait;
}

bool cNPCAIPostmanLogic::TauntDue() const {
    const Data* block = Block();
    if (block == nullptr || mTarget == nullptr) return false;
    // The block keeps this time in frames, so it is divided back into seconds before it meets the
    // clock. A mark of 0 or less means there is nothing to taunt about.
    const float mark = block->mTime / FRAMES_PER_SECOND;
    return mark > 0.0f && mClock - mark <= Tuning().mCheckTauntTime &&
           IsInStateDistanceBand(mActor, mTarget, STATE_TAUNT);
}

int32_t cNPCAIPostmanLogic::CurrentDodgeSide() const {
    if (mActor == nullptr || mTarget == nullptr) return SIDE_NONE;
    float first = 0.0f, second = 0.0f;
    MeasureSideClearance(mActor, mTarget, DODGE_PROBE_LENGTH, &first, &second, DODGE_CLEARANCE);
    // The target's direction relative to the way he faces, wrapped so that DodgeSide can sort it
    // into front, back or flank.
    const float offset =
        WrapAngle(HeadingBetween(mActor->GetPosition(), mTarget->GetPosition()) - mActor->GetHeading());
    return DodgeSide(offset, first, second, FlatDistance(mActor->GetPosition(), mTarget->GetPosition()));
}

// ---- Nodes and readiness ----

void cNPCAIPostmanLogic::FindNodes() {
    const cBattleInterface* battle = GetActiveBattleWithIndex(BATTLE_INDEX);
    // Resolves each found node to its index and packs the valid ones, so the counts hold usable
    // entries only. The buffer is sized by MAX_SHOOTING_NODES for all three types, so the other
    // two maxima must not exceed it. Without a battle the count stays 0.
    const auto take = [&](int32_t type, int32_t* out, int32_t max, int32_t& count) {
        count = 0;
        if (battle == nullptr) return;
        cLevelBossNode* found[MAX_SHOOTING_NODES] = {};
        const int32_t n = std::clamp(battle->FindNodes(KIND, type, found, max), 0, max);
        for (int32_t i = 0; i < n; ++i) {
            const int32_t index = BattleNodeIndexOf(mActiveScene, found[i]);
            if (index >= 0) out[count++] = index;
        }
    };
    // The order found matters later: entry 0 of the retreat list is the fallback, and entry 0 of
    // the shooting list is not picked by ChooseNextShootingNode.
    take(NODE_RETREAT, mRetreatNodes, MAX_RETREAT_NODES, mRetreatNodeCount);
    take(NODE_SHOOTING, mShootingNodes, MAX_SHOOTING_NODES, mShootingNodeCount);
    take(NODE_ARENA, mArenaNodes, MAX_ARENA_NODES, mArenaNodeCount);
}

cDynamicProp* cNPCAIPostmanLogic::FindShotgun() const {
    cBattleInterface* battle = GetActiveBattleWithIndex(BATTLE_INDEX);
    return battle != nullptr ? battle->GetWeapon(cBattlePostman::WEAPON_SHOTGUN) : nullptr;
}

bool cNPCAIPostmanLogic::UpdateReadiness(cGameActor* boss) {
    Data* block = Block();
    if (block == nullptr || boss == nullptr) return false;
    // Readiness latches. Until then each call repeats the setup below, which only overwrites the
    // same values; afterwards nodes and shotgun are not looked up again here.
    if (block->mReady) return true;
    FindNodes();
    const bool nodes = mRetreatNodeCount > 0 && mShootingNodeCount > 0 && mArenaNodeCount > 0;
    tBossThrowDescription& pool = mStateInfo->mLogicRecords.mThrow;
    pool.mItemName.Set(MAILBOMB, static_cast<int32_t>(std::char_traits<char>::length(MAILBOMB)));
    // A negative tuning count becomes 0, meaning no bombs to make.
    pool.mPropsToCreate = std::max(Tuning().mNumMailbombs, 0);
    pool.mHoldBone = MAILBOMB_BONE;
    pool.mArc = false;
    pool.mPitch = Tuning().mMailbombThrowPitch;
    cDynamicProp* shotgun = FindShotgun();
    if (shotgun != nullptr) block->mShotgun = tPropHandle::Of(shotgun);
    // Nodes of all three types, the shotgun and a running clock are needed together. The start
    // time is set once they are there, so mStartDelay counts from readiness; RunState holds him
    // idle until it has passed.
    if (!nodes || shotgun == nullptr || !(mClock > 0.0f)) return false;
    block->mStartTime = mClock + Tuning().mStartDelay;
    block->mReady = true;
    return true;
}

const cBossNode* cNPCAIPostmanLogic::CurrentShootingNode() const {
    const Data* block = Block();
    if (block == nullptr) return nullptr;
    // In reach and on foot, the target is faced from the chosen shooting node. Out of reach or
    // riding, he goes to the retreat node nearest the target instead.
    if (TargetInReach() && !TargetRiding()) {
        // The inner max keeps the upper bound at 0 with no nodes, since a clamp needs its bounds
        // in order; the count test below then returns null.
        const int32_t index = std::clamp(block->mNodeIndex, 0, std::max(mShootingNodeCount - 1, 0));
        return mShootingNodeCount > 0 ? BattleNodeAt(mActiveScene, mShootingNodes[index]) : nullptr;
    }
    // Retreat node 0 serves when there is no target to measure from or no other retreat node; the
    // loop below compares the rest.
    const cBossNode* best = mRetreatNodeCount > 0 ? BattleNodeAt(mActiveScene, mRetreatNodes[0]) : nullptr;
    if (mTarget == nullptr || mRetreatNodeCount < 2) return best;
    float bestDistance = 1.0e30f;
    best = nullptr;
    for (int32_t i = 1; i < std::min(mRetreatNodeCount, MAX_RETREAT_NODES); ++i) {
        const cBossNode* node = BattleNodeAt(mActiveScene, mRetreatNodes[i]);
        if (node == nullptr) continue;
        const float d = DistanceSq(node->mLocation, mTarget->GetPosition());
        if (d < bestDistance) bestDistance = d, best = node;
    }
    return best != nullptr ? best : BattleNodeAt(mActiveScene, mRetreatNodes[0]);
}

void cNPCAIPostmanLogic::ChooseNextShootingNode() {
    // Moves mNodeIndex to the cheapest node by NodeCost. The present node is skipped, so a call
    // leads to a change whenever another one resolves; if none does, the index stays.
    Data* block = Block();
    if (block == nullptr || mActor == nullptr || mTarget == nullptr) return;
    float best = 1.0e30f;
    int32_t pick = -1;
    for (int32_t i = 1; i < std::min(mShootingNodeCount, MAX_SHOOTING_NODES); ++i) {
        if (i == block->mNodeIndex) continue;
        const cBossNode* node = BattleNodeAt(mActiveScene, mShootingNodes[i]);
        if (node == nullptr) continue;
        const float heading = IsSet(node->mRotation) ? node->mRotation.y : 0.0f;
        const float cost = NodeCost(mActor->GetPosition(), node->mLocation, heading, mTarget->GetPosition());
        if (cost < best) best = cost, pick = i;
    }
    if (pick >= 0) block->mNodeIndex = pick;
}

bool cNPCAIPostmanLogic::IsAtNodeFacingTarget() const {
    const Data* block = Block();
    const cBossNode* node = CurrentShootingNode();
    if (block == nullptr || node == nullptr || mActor == nullptr) return false;
    // Measured in full 3D, so standing below or above the node by more than mStopDistance does not
    // count as being there.
    if (!(std::sqrt(DistanceSq(mActor->GetPosition(), node->mLocation)) <= Tuning().mStopDistance)) return false;
    // Facing is tested against the tracker's smoothed position, the same point he turns to and
    // aims at, not the target's present place.
    return IsHeadingWithin(mActor, HeadingBetween(mActor->GetPosition(), block->mShotTracker.mSmoothed),
                           Tuning().mPivotTurnLimit);
}

// ---- The frame ----

void cNPCAIPostmanLogic::Reset() {
    cNPCAIBossLogic::Reset();
    // Zero counts are enough: the old indices stay in the arrays but the loops bounded by the
    // counts do not read them.
    mArenaNodeCount = mShootingNodeCount = mRetreatNodeCount = 0;
}

bool cNPCAIPostmanLogic::IsTargetInReach(cGameActor* actor) {
    if (actor == nullptr || mActor == nullptr || mArenaNodeCount <= 0) return false;
    const cBossNode* corners[MAX_ARENA_NODES] = {};
    for (int32_t i = 0; i < mArenaNodeCount; ++i) corners[i] = BattleNodeAt(mActiveScene, mArenaNodes[i]);
    // The target must stand inside the arena polygon and near enough. The distance is squared, so
    // mShotgunDistance acts as a squared value here and in RunShoot: a range of 20 units needs
    // 400.
    return IsPointInNodePolygon(actor->GetPosition(), corners, mArenaNodeCount) &&
           DistanceSq(actor->GetPosition(), mActor->GetPosition()) < Tuning().mShotgunDistance;
}

bool cNPCAIPostmanLogic::IsTargetVisible(cGameActor* actor) { return CanSeeActor(mActor, actor, false); }

// Gives the mover its destination and its behaviour for the current state. Moving does not happen
// here; LocomotionStep runs the mover.
void cNPCAIPostmanLogic::MoveTo(const COORD3& point, float heading) {
    if (mMover == nullptr) return;
    const tPostmanBossTuning& t = Tuning();
    const int32_t state = CurrentStateId();
    mMover->SetMoveTarget(point, heading, 1.0f, t.mTurnSpeed);
    mMover->mTargetHeading = heading;
    mMover->mArrivalDistance = t.mStopDistance;
    mMover->mPivotAngle = std::clamp(t.mPivotTurnLimit, -PI, PI);
    mMover->mAvoidPlayers = state == STATE_GET_BETTER_POSITION;
    mMover->mLookAheadDistance = t.mGeoTestLength;
    mMover->SetMode(true);
    // Mode 1 is for changing position, mode 2 for the clearout and for a melee past its minimum
    // time, and 0 for the rest.
    mMover->mApproachMode = state == STATE_GET_BETTER_POSITION                                                     ? 1
                            : state == STATE_CLEAROUT || (state == STATE_MELEE && StatePassed(STATE_MELEE, false)) ? 2
                                                                                                                   : 0;
    // Each movement order clears the animation variant, so a state that wants one must set it
    // after calling this.
    if (mStateInfo != nullptr) mStateInfo->mChosenVariant = 0;
}

void cNPCAIPostmanLogic::MoveToNode(const cBossNode* node) {
    const Data* block = Block();
    if (node == nullptr || mActor == nullptr || block == nullptr) return;
    // The heading is towards the smoothed target, not along the path, so he keeps facing it while
    // he walks.
    MoveTo(node->mLocation, HeadingBetween(mActor->GetPosition(), block->mShotTracker.mSmoothed));
}

void cNPCAIPostmanLogic::Update(cGameActor* actor, float dt) {
    Data* block = Block();
    if (block == nullptr || actor == nullptr || !UpdateReadiness(actor)) return;
    // An infinite or undefined step would stay in the tracker and the timer for good, so it counts
    // as no time at all.
    if (!std::isfinite(dt)) dt = 0.0f;
    // 1 and 2.
    if (mTarget != block->mShotTracker.GetActor()) block->mShotTracker.SetTarget(mTarget, 1.0f);
    // The weight is what remains of the lag: a rate of 0.8 gives 0.2, and the clamp holds odd
    // tuning values within 0 to 1.
    block->mShotTracker.mWeight = std::clamp(1.0f - Tuning().mLagRate, 0.0f, 1.0f);
    const bool visible = TargetVisible();
    // The tracker is updated before the shot line is built below, because the line ends at its
    // smoothed position.
    block->mShotTracker.Update(dt, visible);
    block->mTimer.mElapsed += dt;
    (visible ? block->mSeenTime : block->mUnseenTime) = mClock;
    // 3. The shotgun's carry.
    cDynamicProp* shotgun = block->mShotgun.Get();
    if (shotgun != nullptr && actor->GetStatusInfo().GetHeldObject() == shotgun) {
        const bool carry = actor->HasActiveAnimEvent(EVENT_CARRY);
        const int32_t value = carry ? CARRY_ATTACH : HELD_ATTACH;
        // The attachment is changed only when the kind differs, so it is not set anew each frame.
        if (shotgun->mCarryKind != value)
            NPCWeaponUtilUpdateAttachment(actor, shotgun, value,
                                          carry ? COORD3(0.02f, 0.0f, 0.0f) : COORD3(0.0f, 0.0f, 0.0f),
                                          carry ? CARRY_ROTATION : HELD_ROTATION);
    }
    // 4. The bombs still to make.
    tBossThrowDescription& pool = mStateInfo->mLogicRecords.mThrow;
    // Asks again each frame until the wanted number of bombs exists, and skips the frame if there
    // is no AI manager to supply the environment.
    if (pool.mPropsCreated < pool.mPropsToCreate && mActiveScene != nullptr && mActiveScene->GetAIManager() != nullptr)
        pool.CreateThrowProps(mActiveScene->GetAIManager()->GetEnvironmentManager());
    if (CurrentStateId() == STATE_GET_BETTER_POSITION) mStateInfo->mCurrentEnterTime = mClock;
    // 5.
    block->mShotLine[1] = block->mShotTracker.mSmoothed;
    // A point at a fixed height above his position starts the line, so it has a start without a
    // gun; the gun's muzzle replaces it below.
    block->mShotLine[0] =
        COORD3(actor->GetPosition().x, actor->GetPosition().y + cGun::NO_MUZZLE_HEIGHT, actor->GetPosition().z);
    if (shotgun != nullptr && shotgun->GetExtension() != nullptr && shotgun->GetExtension()->AsGun() != nullptr)
        shotgun->GetExtension()->AsGun()->GetMuzzle(block->mShotLine[0], nullptr);
}

cNPCAIPostmanLogic::tScoreInputs cNPCAIPostmanLogic::GatherScoreInputs() const {
    tScoreInputs in;
    in.mState = CurrentStateId();
    in.mDesired = mDesiredAnimState;
    // Without an actor or state info only the current state and animation are filled in; the other
    // inputs keep their defaults.
    if (mActor == nullptr || mStateInfo == nullptr) return in;
    const tPostmanBossTuning& t = Tuning();
    const cHumanStatusInfo& status = mActor->GetStatusInfo();
    in.mDead = ScoreDead(mActor) > 0;
    in.mBlocked = Blocked();
    in.mTauntRecent = TauntDue();
    // TauntDue already includes the distance band, so both taunt inputs carry the same answer.
    in.mTauntBand = in.mTauntRecent;
    in.mAtNodeFacing = IsAtNodeFacingTarget();
    in.mTargetRiding = TargetRiding();
    in.mSinceDown = TimeSinceTargetDown();
    in.mPendingHit = status.mPendingHit;
    in.mReactionKind = status.mRequestedReaction;
    in.mInReach = TargetInReach();
    in.mLocoCycle = IsCurrentLocoFlagged(mActor);
    in.mDodgeDelayPassed = BossStateDelayElapsed(mActor, STATE_DODGE);
    in.mShootClearoutDelayPassed = BossStateDelayElapsed(mActor, STATE_SHOOT_CLEAROUT);
    // One hit within mDodgeTimeLimit is enough to make him want to dodge.
    in.mRecentHit = mTargeting != nullptr && mTargeting->CountRecentHitsAll(t.mDodgeTimeLimit, 0.0f, 1.0e20f) > 0;
    int32_t perRound = 1;
    const int32_t used = GunUsed(&perRound);
    in.mReloadDue = IsReloadDue(used, perRound);
    in.mClearoutCalled = ClearoutCalled();
    if (mTarget != nullptr) {
        in.mTargetHigh = mTarget->GetPosition().y - mActor->GetPosition().y > MELEE_HEIGHT_LIMIT;
        in.mWithinAttack = FlatDistance(mActor->GetPosition(), mTarget->GetPosition()) <= t.mMeleeAttackDistance;
        in.mMeleeBandReady =
            BossStateDelayElapsed(mActor, STATE_MELEE) && IsInStateDistanceBandAndFacing(mActor, mTarget, STATE_MELEE);
        // A dodge is refused when the target is closer than mDodgeMinDist, or when no side is open
        // and it is too close.
        in.mDodgeBlocked = FlatDistance(mActor->GetPosition(), mTarget->GetPosition()) < t.mDodgeMinDist ||
                           CurrentDodgeSide() == SIDE_TOO_CLOSE;
        in.mClearoutBand = IsInStateDistanceBand(mActor, mTarget, STATE_CLEAROUT);
    }
    // A zombie near him while the target keeps away.
    if (mNPCStatus != nullptr && mTarget != nullptr &&
        FlatDistance(mActor->GetPosition(), mTarget->GetPosition()) > t.mMeleeStopDistance &&
        BossStateDelayElapsed(mActor, STATE_ZOMBIE_CLEAROUT)) {
        const cPerceptionList& seen = mNPCStatus->GetPerceptionList();
        // The scan stops at the first active, living zombie in range, since only the yes or no
        // matters here. RunZombieClearout makes its own search for the nearest.
        for (int32_t i = 0; i < seen.GetCount() && !in.mZombieReady; ++i) {
            const tPerceptionCandidate* entry = seen.GetCandidate(i);
            const cZombieInfo* zombie = entry != nullptr ? entry->mZombie.Get() : nullptr;
            in.mZombieReady = zombie != nullptr && zombie->IsActive() && zombie->mHealth > 0.0f &&
                              FlatDistance(zombie->GetPosition(), mActor->GetPosition()) < t.mZombieClearoutDist;
        }
    }
    return in;
}

// ---- Shared steps ----

void cNPCAIPostmanLogic::LocomotionStep(tActorCommand* command) {
    // While he is getting up the mover is not updated, so he is not moved in the middle of that
    // animation.
    if (mActor != nullptr && mActor->HasActiveAnimEvent(EVENT_GETTING_UP)) {
        command->RequestAnimState(ANIM_GETUP);
        return;
    }
    if (mMover != nullptr) mMover->Update();
    command->RequestAnimState(ANIM_LOCOMOTION);
}

void cNPCAIPostmanLogic::HoldStep(tActorCommand* command) {
    if (mActor == nullptr) return;
    // Orders him to his own position and heading instead of giving no order, which replaces a
    // destination left from the previous state.
    MoveTo(mActor->GetPosition(), mActor->GetHeading());
    LocomotionStep(command);
}

cBossGoal::tParams& cNPCAIPostmanLogic::RequestFacing(tActorCommand* command, int32_t anim, const COORD3& point,
                                                      float turn) {
    cBossGoal::tParams& request = command->RequestAnimState(anim);
    // An unset point leaves the heading alone, so callers may pass BOSS_INVALID_POSITION. The
    // request is returned for callers that need to set more fields.
    if (mActor != nullptr && IsSet(point)) request.mHeading = HeadingBetween(mActor->GetPosition(), point);
    request.mMaxTurn = turn;
    request.mTurnToTarget = true;
    return request;
}

void cNPCAIPostmanLogic::ResetShotDelay(bool afterShot) {
    Data* block = Block();
    if (block == nullptr || mActor == nullptr) return;
    const cBossLogic& records = mStateInfo->mLogicRecords;
    tShotDelayInputs in;
    in.mAfterShot = afterShot;
    in.mTargetDown = TargetDown();
    in.mShootClearout = CurrentStateId() == STATE_SHOOT_CLEAROUT;
    // The bomb's remaining time: one set at 100 with a delay of 3 has 2 seconds left at 101. Once
    // it has run out the value is negative, and ShotDelay passes over it.
    in.mBombRest = records.mMailBombTimer + records.mMailBombDelay - mClock;
    in.mDistanceSq = mTarget != nullptr ? DistanceSq(mActor->GetPosition(), mTarget->GetPosition()) : 0.0f;
    block->mShotReadyTime = mClock + ShotDelay(in);
}

void cNPCAIPostmanLogic::UpdateAimDirection() {
    Data* block = Block();
    if (block == nullptr || mActor == nullptr) return;
    const COORD3 v = block->mShotLine[1] - block->mShotLine[0];
    const float length = v.Length();
    // The angle at which the spread radius appears from the muzzle: a radius of 1 at 10 units
    // gives about 0.1 radians, and more when the target is closer. A line of no length gives 0
    // instead of a division by zero.
    block->mSpread = length > 0.0f ? std::atan(Tuning().mSpreadRadius / length) : 0.0f;
    mStateInfo->mLocoWarp.mWarpValue = block->mSpread;
    COORD3 direction = length > 0.0f ? v / length : COORD3(0.0f, 0.0f, 1.0f);
    if (length > 0.0f) {
        const float flat = std::sqrt(direction.x * direction.x + direction.z * direction.z);
        // Aim may turn at most AIM_HEADING_LIMIT away from where he faces. The vector is rebuilt
        // from the limited heading with its flat length and height kept, so pitch and unit length
        // do not change.
        const float offset = std::clamp(AngleDifference(std::atan2(direction.x, direction.z), mActor->GetHeading()),
                                        -AIM_HEADING_LIMIT, AIM_HEADING_LIMIT);
        const float turned = mActor->GetHeading() + offset;
        direction = COORD3(std::sin(turned) * flat, direction.y, std::cos(turned) * flat);
    }
    mStateInfo->mLocoWarp.mVectors[2] = direction;
}

void cNPCAIPostmanLogic::SetMailbombTarget() {
    if (mActor == nullptr || mTarget == nullptr || mStateInfo == nullptr) return;
    const COORD3 from = mActor->GetPosition();
    const COORD3 to = mTarget->GetPosition();
    const float distance = std::sqrt(DistanceSq(from, to));
    const float f = ThrowDistance(distance);
    // If both stand on the same point there is no direction to divide out, so the z axis is used.
    const COORD3 unit = distance > 0.0f ? (to - from) / distance : COORD3(0.0f, 0.0f, 1.0f);
    const tBossStateDef* def = mCurrentStateDef;
    cBossLogic& records = mStateInfo->mLogicRecords;
    records.mThrow.mTarget = from + unit * f;
    // The start time and delay are kept apart because ResetShotDelay works out from them how long
    // shots must still wait.
    records.mMailBombTimer = mClock;
    // The delay comes from the throw distance, not the target's, placed within the current state's
    // band. With no definition the band runs from 0 to NO_DISTANCE_LIMIT.
    records.mMailBombDelay = BombTimer(f, def != nullptr ? def->mMinDist : 0.0f,
                                       def != nullptr ? def->mMaxDist : tBossStateDef::NO_DISTANCE_LIMIT);
}

// ---- The state machine ----

int32_t cNPCAIPostmanLogic::RunState(int32_t state, cGameActor* actor, tActorCommand* command) {
    Data* block = Block();
    if (block == nullptr || actor == nullptr || command == nullptr) return state;
    // He stands idle until set up, until the start delay has passed, and for as long as tuning
    // disables him. No scores are worked out during that time.
    if (!UpdateReadiness(actor) || block->mStartTime > mClock || Tuning().mDisable) {
        HoldStep(command);
        return STATE_IDLE;
    }
    // A state's first frame skips the scoring, so its entry steps run before another state can
    // take over. When another state wins, its number is returned without a request in the command.
    if (!mStateInfo->mStateChanged) {
        const int32_t best = Arbitrate(GatherScoreInputs());
        if (best != state) return best;
    }
    switch (state) {
        case STATE_IDLE: HoldStep(command); return STATE_IDLE;
        // Forced on the first frame only; later frames repeat the request without starting the
        // death again.
        case STATE_DEAD: command->RequestAnimState(ANIM_DEATH).mForce = mStateInfo->mStateChanged; return STATE_DEAD;
        case STATE_TAUNT:
            if (Finished(ANIM_TAUNT)) return STATE_IDLE;
            command->RequestAnimState(ANIM_TAUNT).mForce = mStateInfo->mStateChanged;
            return STATE_TAUNT;
        case STATE_SHOOT: return RunShoot(command);
        case STATE_MELEE: return RunMelee(command);
        case STATE_DODGE: return RunDodge(command);
        case STATE_RELOAD: return RunReload(command);
        case STATE_REACT_TO_HIT: return RunPostmanReactToHit(command);
        case STATE_CLEAROUT: return RunClearout(command);
        case STATE_SHOOT_CLEAROUT: return RunShootClearout(command);
        case STATE_ZOMBIE_CLEAROUT: return RunZombieClearout(command);
        case STATE_GET_BETTER_POSITION: return RunGetBetterPosition(command);
        default: return state;
    }
}

void cNPCAIPostmanLogic::SetAnimationSpeed(float factor) {
    // Keeps the factor in the block as well as in the status info, so both must change together
    // through this method.
    if (Data* block = Block()) block->mScale = factor;
    // The time warper reads the speed from the status info.
    if (mActor != nullptr) mActor->GetStatusInfo().mWarp.mAnimationSpeedFactor = factor;
}

void cNPCAIPostmanLogic::NoteShot() {
    // Must run once for each shot RunShoot starts, because the same call advances the count that
    // decides reloads.
    Data* block = Block();
    if (block == nullptr) return;
    // The battle counts each shot once, by this counter.
    block->mShotCounter = mClock * FRAMES_PER_SECOND;
    ++block->mRoundsFired;
}

int32_t cNPCAIPostmanLogic::RunShoot(tActorCommand* command) {
    Data* block = Block();
    const tPostmanBossTuning& t = Tuning();
    // Entering the state starts a fresh delay, so time that ran out in an earlier state does not
    // allow an instant shot.
    if (mStateInfo->mStateChanged) ResetShotDelay(false);
    MoveToNode(CurrentShootingNode());
    const bool settled = tActorCommand::IsInAnimStateSettled(mActor, ANIM_SHOOT);
    // Still on the way and not settled in the shot animation: this is the moment for a reload or a
    // taunt. The delay restarts each frame, so it counts from arrival.
    if (!(mMover != nullptr && mMover->HasArrived(SHOOT_ARRIVAL_FACTOR)) && !settled) {
        int32_t perRound = 1;
        if (IsReloadDue(GunUsed(&perRound), perRound)) return STATE_RELOAD;
        if (TauntDue()) return STATE_TAUNT;
        LocomotionStep(command);
        ResetShotDelay(false);
        return STATE_SHOOT;
    }
    // With no target the distance is set far beyond any range, which keeps the shot from falling
    // due.
    const float distanceSq = mTarget != nullptr ? DistanceSq(mActor->GetPosition(), mTarget->GetPosition()) : 1.0e30f;
    const bool visible = TargetVisible();
    const bool due = mClock > block->mShotReadyTime && distanceSq < t.mShotgunDistance && visible &&
                     TimeTargetSeen() > t.mMinTimeInSight &&
                     TimeSinceBossState(mActor, STATE_GET_BETTER_POSITION) >= t.mArriveTime;
    UpdateAimDirection();
    if (visible) {
        // Sight keeps moving the enter time forward, so StatePassed measures time out of sight
        // here. Past the maximum he picks another node and leaves through idle.
        mStateInfo->mCurrentEnterTime = mClock;
    } else if (StatePassed(STATE_SHOOT, true)) {
        ChooseNextShootingNode();
        return STATE_IDLE;
    }
    // Unseen or down, the target restarts the delay each frame, so the full wait begins when it is
    // back up and in view. A finished shot starts the wait between shots instead.
    if (!visible || TargetDown())
        ResetShotDelay(false);
    else if (Finished(ANIM_SHOOT))
        ResetShotDelay(true);
    // A shot in progress is only repeated as a request; leaving here keeps NoteShot from counting
    // it twice.
    if (Playing(ANIM_SHOOT)) {
        command->RequestAnimState(ANIM_SHOOT);
        return STATE_SHOOT;
    }
    if (due) {
        int32_t perRound = 1;
        // The variant is chosen before NoteShot so that it sees only the rounds already fired, and
        // after the movement order, which would have cleared it.
        mStateInfo->mChosenVariant = ShotVariant(distanceSq, GunUsed(&perRound), perRound);
        NoteShot();
        RequestFacing(command, ANIM_SHOOT, block->mShotTracker.mSmoothed, t.mTurnSpeed);
        return STATE_SHOOT;
    }
    // Past the minimum time out of sight he drops the ready pose and stands in locomotion until
    // the maximum sends him elsewhere.
    if (!visible && StatePassed(STATE_SHOOT, false)) {
        HoldStep(command);
        return STATE_SHOOT;
    }
    RequestFacing(command, ANIM_SHOOT_READY, block->mShotTracker.mSmoothed, t.mTurnSpeed);
    return STATE_SHOOT;
}

int32_t cNPCAIPostmanLogic::RunMelee(tActorCommand* command) {
    Data* block = Block();
    const tPostmanBossTuning& t = Tuning();
    const bool first = mStateInfo->mStateChanged;
    if (first) block->mMeleeStart = mActor->GetPosition();
    // The chase is on a leash: both the target and the point where the melee began must stay
    // within mMeleeStopDistance. A downed target or the state's maximum time also ends it.
    const bool keep =
        mTarget != nullptr && !StatePassed(STATE_MELEE, true) && !TargetDown() &&
        FlatDistance(mActor->GetPosition(), mTarget->GetPosition()) <= t.mMeleeStopDistance &&
        (first || std::sqrt(DistanceSq(mActor->GetPosition(), block->mMeleeStart)) <= t.mMeleeStopDistance);
    if (keep) {
        const float heading = HeadingBetween(mActor->GetPosition(), mTarget->GetPosition());
        // Until the minimum time has passed he only turns on the spot; after that he closes in.
        // The strike is still allowed early if the target is within attack distance.
        MoveTo(StatePassed(STATE_MELEE, false) ? mTarget->GetPosition() : mActor->GetPosition(), heading);
        if (FlatDistance(mActor->GetPosition(), mTarget->GetPosition()) <= t.mMeleeAttackDistance) {
            cBossGoal::tParams& request = command->RequestAnimState(ANIM_MELEE);
            request.mTarget = mTarget;
            request.mHeading = heading;
            request.mTurnToTarget = true;
        } else {
            LocomotionStep(command);
        }
        return STATE_MELEE;
    }
    // Leaving melee picks a new node first, so the position state or the dodge heads for somewhere
    // else. A recent hit decides between the two.
    ChooseNextShootingNode();
    const bool hit = mTargeting != nullptr && mTargeting->CountRecentHitsAll(t.mMeleeDodgeTimeLimit, 0.0f, 1.0e20f) > 0;
    return hit ? STATE_DODGE : STATE_GET_BETTER_POSITION;
}

int32_t cNPCAIPostmanLogic::RunDodge(tActorCommand* command) {
    if (Finished(ANIM_DODGE)) return STATE_GET_BETTER_POSITION;
    const cBossNode* node = CurrentShootingNode();
    if (Playing(ANIM_DODGE)) {
        // During the dodge he turns towards the node he goes to next; without one the unset point
        // leaves the heading as it is.
        RequestFacing(command, ANIM_DODGE, node != nullptr ? node->mLocation : BOSS_INVALID_POSITION,
                      Tuning().mDodgeTurnSpeed);
        return STATE_DODGE;
    }
    const int32_t side = CurrentDodgeSide();
    if ((side == SIDE_LEFT || side == SIDE_RIGHT) && mTarget != nullptr) {
        const float sinceDown = TimeSinceTargetDown();
        // The test is also true for a target still down, since that gives -1.
        if (sinceDown < DODGE_DOWN_RECENT) BossUtilSetCollisionGroup(mActor, mTarget, DODGE_GROUP_SECONDS);
    }
    if (side == SIDE_TOO_CLOSE) return STATE_GET_BETTER_POSITION;
    // The side doubles as the animation variant. SIDE_NONE gets this far too, so a dodge without a
    // preferred side is still requested.
    mStateInfo->mChosenVariant = side;
    command->RequestAnimState(ANIM_DODGE);
    return STATE_DODGE;
}

int32_t cNPCAIPostmanLogic::RunReload(tActorCommand* command) {
    Data* block = Block();
    if (Finished(ANIM_RELOAD)) {
        SetAnimationSpeed(1.0f);
        return STATE_SHOOT;
    }
    // The cue and the refill belong to entry only. The round count returns to 0 just when the held
    // object is his shotgun; otherwise the reload would still be due.
    if (mStateInfo->mStateChanged) {
        PlayBossAudioCue(mActor, "RerodiPostmanReload");
        if (mActor->GetStatusInfo().GetHeldObject() == block->mShotgun.Get()) {
            NPCWeaponUtilReload(mActor);
            block->mRoundsFired = 0;
        }
    }
    // Set each frame of the reload and put back to 1.0 when the animation finishes above.
    SetAnimationSpeed(RELOAD_SPEED);
    cBossGoal::tParams& request = command->RequestAnimState(ANIM_RELOAD);
    request.mTarget = mTarget;
    request.mTurnToTarget = mTarget != nullptr;
    return STATE_RELOAD;
}

int32_t cNPCAIPostmanLogic::RunPostmanReactToHit(tActorCommand* command) {
    if (Finished(ANIM_HIT_REACTION)) {
        if (!TargetVisible()) ChooseNextShootingNode();
        // The pending hit must be cleared before going back, or it would score 9 again and restart
        // the reaction. Out of sight, he also gets a new node to return to.
        BossUtilClearPendingHit(mActor);
        return mStateInfo->RevertState(mActor, mClock, false);
    }
    cBossGoal::tParams& request = command->RequestAnimState(ANIM_HIT_REACTION);
    request.mStartAtTime = true;
    request.mNetworkSync = true;
    return STATE_REACT_TO_HIT;
}

int32_t cNPCAIPostmanLogic::RunClearout(tActorCommand* command) {
    if (StatePassed(STATE_CLEAROUT, true) || mTarget == nullptr) return STATE_IDLE;
    // He holds his ground and only turns to the target, waiting for it to come within attack
    // distance.
    MoveTo(mActor->GetPosition(), HeadingBetween(mActor->GetPosition(), mTarget->GetPosition()));
    if (Finished(ANIM_CLEAROUT)) {
        ChooseNextShootingNode();
        return STATE_IDLE;
    }
    if (FlatDistance(mActor->GetPosition(), mTarget->GetPosition()) <= Tuning().mMeleeAttackDistance &&
        mDesiredAnimState != ANIM_HIT_REACTION) {
        cBossGoal::tParams& request = command->RequestAnimState(ANIM_CLEAROUT);
        request.mTarget = mTarget;
        request.mTurnToTarget = true;
    } else {
        LocomotionStep(command);
    }
    return STATE_CLEAROUT;
}

int32_t cNPCAIPostmanLogic::RunShootClearout(tActorCommand* command) {
    if (mTarget == nullptr) return STATE_IDLE;
    const float turn = Tuning().mDodgeTurnSpeed;
    MoveTo(mActor->GetPosition(), HeadingBetween(mActor->GetPosition(), mTarget->GetPosition()));
    UpdateAimDirection();
    // A finished shot is tested before anything else is asked for, because it ends the whole
    // sequence of dodge, then shot.
    if (Finished(ANIM_SHOOT)) return STATE_IDLE;
    const COORD3 at = mTarget->GetPosition();
    // Runs after the movement order above, which resets the variant to 0.
    const auto ask = [&](int32_t variant, int32_t anim) {
        mStateInfo->mChosenVariant = variant;
        RequestFacing(command, anim, at, turn);
    };
    // The order of tests carries the sequence: a finished dodge leads to the shot, a running
    // animation is kept up, and only then is a new start considered. In band and facing the target
    // he dodges first; otherwise he shoots once the mover has arrived.
    if (Finished(ANIM_DODGE)) {
        ask(0, ANIM_SHOOT);
    } else if (Playing(ANIM_DODGE)) {
        ask(2, ANIM_DODGE);
    } else if (Playing(ANIM_SHOOT)) {
        ask(0, ANIM_SHOOT);
    } else if (IsInStateDistanceBandAndFacing(mActor, mTarget, STATE_SHOOT_CLEAROUT)) {
        ask(2, ANIM_DODGE);
    } else if (IsBossMoverArrived(mActor) && mDesiredAnimState != ANIM_HIT_REACTION) {
        ask(0, ANIM_SHOOT);
    } else {
        LocomotionStep(command);
    }
    return STATE_SHOOT_CLEAROUT;
}

int32_t cNPCAIPostmanLogic::RunZombieClearout(tActorCommand* command) {
    if (Finished(ANIM_CLEAROUT)) return STATE_IDLE;
    // The nearest living zombie is looked up again each frame, with no distance limit, so he
    // follows it as it moves. If none is left the clearout still plays at his present heading.
    COORD3 nearest = BOSS_INVALID_POSITION;
    float best = 1.0e30f;
    if (mNPCStatus != nullptr) {
        const cPerceptionList& seen = mNPCStatus->GetPerceptionList();
        for (int32_t i = 0; i < seen.GetCount(); ++i) {
            const tPerceptionCandidate* entry = seen.GetCandidate(i);
            const cZombieInfo* zombie = entry != nullptr ? entry->mZombie.Get() : nullptr;
            if (zombie == nullptr || !zombie->IsActive() || !(zombie->mHealth > 0.0f)) continue;
            const float d = FlatDistance(zombie->GetPosition(), mActor->GetPosition());
            if (d < best) best = d, nearest = zombie->GetPosition();
        }
    }
    cBossGoal::tParams& request = command->RequestAnimState(ANIM_CLEAROUT);
    request.mHeading = IsSet(nearest) ? HeadingBetween(mActor->GetPosition(), nearest) : mActor->GetHeading();
    request.mMaxTurn = PI;
    request.mTurnToTarget = true;
    return STATE_ZOMBIE_CLEAROUT;
}

int32_t cNPCAIPostmanLogic::RunGetBetterPosition(tActorCommand* command) {
    Data* block = Block();
    const tPostmanBossTuning& t = Tuning();
    MoveToNode(CurrentShootingNode());
    if (mStateInfo->mStateChanged) {
        // Entry restarts a timer used in two stages. With a warning time of 2 seconds, the cue may
        // sound after 0.2, and the bomb follows at the earliest 2 seconds after the cue.
        block->mTimer.mElapsed = 0.0f;
        block->mTimer.mLimit = t.mMailbombThrowWarn * WARN_FIRST_FACTOR;
        block->mWarned = false;
    }
    const tBossStateDef* def = GetBossStateDefOf(mActor, STATE_GET_BETTER_POSITION);
    const float maxAngle = def != nullptr ? def->mMaxAngle : PI;
    cBossLogic& records = mStateInfo->mLogicRecords;
    cAIManager* ai = mActiveScene != nullptr ? mActiveScene->GetAIManager() : nullptr;
    cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    // The last bomb made is the one considered. The index is clamped because the count could
    // exceed the id array.
    const int32_t newest =
        records.mThrow.mPropsCreated > 0
            ? records.mThrow
                  .mPropIds[std::clamp(records.mThrow.mPropsCreated - 1, 0, tBossThrowDescription::NUM_PROP_IDS - 1)]
            : tBossThrowDescription::NO_PROP_ID;
    const cDynamicProp* bomb =
        environment != nullptr && newest >= 0 ? environment->GetDynamicPropByInstanceId(newest) : nullptr;
    // A bomb needs the target outside his facing angle, so it is meant for one he has turned away
    // from.
    const bool outsideAngle = mTarget != nullptr && !IsFacingTowards(mActor, mTarget, maxAngle);
    const bool possible = bomb != nullptr && bomb->CheckFlag2(0xF) && mTarget != nullptr &&
                          IsInStateDistanceBand(mActor, mTarget, STATE_GET_BETTER_POSITION) && outsideAngle &&
                          !TargetDown();
    const bool timerOut = block->mTimer.mElapsed >= block->mTimer.mLimit;
    // mDisableDropBomb is tested only here, which is enough: without the warning the throw below
    // cannot be reached.
    if (!block->mWarned && timerOut && possible && !t.mDisableDropBomb) {
        PlayBossAudioCue(mActor, "RerodiPostmanMailBomb");
        block->mTimer.mElapsed = 0.0f;
        block->mTimer.mLimit = t.mMailbombThrowWarn;
        block->mWarned = true;
    } else if (block->mWarned && timerOut && possible) {
        // Sets the landing point and starts the time that later shots wait for; variant 1 selects
        // the throw.
        SetMailbombTarget();
        mStateInfo->mChosenVariant = 1;
    } else {
        mStateInfo->mChosenVariant = 0;
        if (StatePassed(STATE_GET_BETTER_POSITION, false) && outsideAngle && mTarget != nullptr)
            mStateInfo->mChosenVariant =
                AngleDifference(mActor->GetHeading(), HeadingBetween(mActor->GetPosition(), mTarget->GetPosition())) >
                        0.0f
                    ? 2
                    : 3;
    }
    // The variant must survive the locomotion step's mover order.
    const int32_t variant = mStateInfo->mChosenVariant;
    LocomotionStep(command);
    mStateInfo->mChosenVariant = variant;
    return STATE_GET_BETTER_POSITION;
}

// ---- The listener ----

void cNPCAIPostmanLogic::OnPlayerKnockedA(tAIWord attacker, tAIWord victim, tAIWord weapon, tAIWord hitType,
                                          tAIWord damage, tAIWord detail) {
    if (GetActiveBattleWithIndex(BATTLE_INDEX) == nullptr) return;
    // The shared handling runs for a knockdown by any attacker during the battle. Only the sound
    // below is limited to this boss in his clearout.
    cNPCAIBossLogic::OnPlayerKnockedA(attacker, victim, weapon, hitType, damage, detail);
    auto* boss = reinterpret_cast<cGameActor*>(attacker);
    if (boss == nullptr || boss != mActor || CurrentStateId() != STATE_CLEAROUT) return;
    // The detail word carries a position that may be absent; the boss's own place then stands in
    // for it.
    const auto* at = reinterpret_cast<const COORD3*>(detail);
    cAudioEvent event("PostmanClearoutHitBody");
    event.SetPosition(at != nullptr ? *at : boss->GetPosition());
    cAudioManager::Instance().PostEvent(event, 0);
}

int32_t cNPCAIPostmanLogic::DebugDisplay(cZoneDebugDrawer& drawer) {
    // Draws only when ready and switched on in tuning, and returns the number of lines drawn,
    // leaving out nodes that do not resolve.
    const Data* block = Block();
    if (block == nullptr || !block->mReady || !Tuning().mDebugRender) return 0;
    int32_t lines = 0;
    const auto along = [&](const cBossNode* node, float length) {
        if (node == nullptr) return;
        const float heading = IsSet(node->mRotation) ? node->mRotation.y : 0.0f;
        const COORD3 at = node->mLocation;
        drawer.DrawLine(at, COORD3(at.x + std::sin(heading) * length, at.y, at.z + std::cos(heading) * length),
                        0xFFFFFFFFu);
        ++lines;
    };
    for (int32_t i = 0; i < mShootingNodeCount; ++i) along(BattleNodeAt(mActiveScene, mShootingNodes[i]), 1.0f);
    for (int32_t i = 0; i < mRetreatNodeCount; ++i) along(BattleNodeAt(mActiveScene, mRetreatNodes[i]), 0.5f);
    // One colour for the whole arena outline shows whether the target is in reach.
    const uint32_t colour = TargetInReach() ? 0xFF00FF00u : 0xFFFF0000u;
    for (int32_t i = 0; i < mArenaNodeCount; ++i) {
        const cBossNode* a = BattleNodeAt(mActiveScene, mArenaNodes[i]);
        // The modulo joins the last corner to the first: with four corners, index 3 pairs with 0.
        // With no corners the loop does not run, so there is no division by zero.
        const cBossNode* b = BattleNodeAt(mActiveScene, mArenaNodes[(i + 1) % mArenaNodeCount]);
        if (a == nullptr || b == nullptr) continue;
        drawer.DrawLine(a->mLocation, b->mLocation, colour);
        ++lines;
    }
    return lines;
}
