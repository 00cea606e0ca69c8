// The boss mover, its locomotion choice and the comparers it ranks the kind's definitions with.
#include "source/common/ai/npcai/bossstates/npcaibossmover.h"

#include <algorithm>
#include <cmath>

#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/ai/npcai/rootmotioncache.h"
#include "source/common/animation/animationmanager.h"
#include "source/common/animation/animstates.h"
#include "library/renderlib/common/animdecompressionbuffer.h"
#include "source/common/ai/npcai/pathrecord.h"
#include "source/common/ai/pathfinding/dynamicobstacleavoidance.h"
#include "source/common/ai/pathfinding/pathfinder.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/aitarget.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/config.h"

namespace {

// A borrowed pointer, set from outside through SetBossMoverWorld. It may be null: then no path is
// found, the scene time reads 0 and the probes hit nothing, so new uses need the same null test.
cBossMoverWorld* gBossMoverWorld = nullptr;

// Marks a point that was never given or was dropped. Code that wants to invalidate a point assigns
// BOSS_INVALID_POSITION, as Reset and ClearStuck do; a zero vector is an ordinary place.
bool IsUnset(const COORD3& point) { return point == BOSS_INVALID_POSITION; }

// Stays squared to spare the root, so callers must compare it with a squared radius.
float HorizontalSquared(const COORD3& v) { return v.x * v.x + v.z * v.z; }

COORD3 Horizontal(const COORD3& v) { return COORD3(v.x, 0.0f, v.z); }

// Heading 0 looks along +z and grows towards +x: a heading of pi/2 gives (1, 0, 0). It is the
// inverse of the atan2(x, z) used for the steering headings, so the argument order there must not
// be swapped.
COORD3 Forward(float heading) { return COORD3(std::sin(heading), 0.0f, std::cos(heading)); }

// The unit vector, or the zero vector for a zero one.
COORD3 UnitOrZero(const COORD3& v) {
    COORD3 out = v;
    out.Normalize();
    return out;
}

int32_t BossKindOfActor(const cGameActor* actor) {
    const cNPCItem* definition = actor != nullptr ? actor->GetCharacterDefinition() : nullptr;
    return definition != nullptr ? definition->mBossType : BOSS_KIND_NONE;
}

bool InBossMode(const cGameActor* actor) {
    return actor != nullptr && actor->GetStatusInfo().mNpcMode == cBossMover::BOSS_NPC_MODE;
}

// The boss treats actor type 9 specially: its probes start a step ahead and it may cut corners.
bool IsTypeNine(const cGameActor* actor) { return actor != nullptr && actor->GetStatusInfo().mNpcMode == 9; }

// The definition at the index of the kind's block, null outside the block's records.
const tBossLocoDef* DefAt(const tBossLocoDefBlock* block, int32_t index) {
    // The index is held against both the record count and the array size, because mCount is data
    // and could exceed the array.
    if (block == nullptr || index < 0 || index >= block->mCount || index >= NUM_BOSS_LOCODEFS) return nullptr;
    return &block->mDefs[index];
}

// The shared default lives for the whole program, so the reference stays valid and ComputeLocoNeed
// can read speeds and angles without a null test.
const tBossLocoDef& DefOrDefault(const tBossLocoDefBlock* block, int32_t index) {
    static const tBossLocoDef defaults;
    const tBossLocoDef* def = DefAt(block, index);
    return def != nullptr ? *def : defaults;
}

// The actor's current definition while it is in boss mode; null otherwise.
const tBossLocoDef* CurrentDefInBossMode(const cGameActor* actor) {
    // The kind comes from the actor's definition and not from the mover's mKind, and the mode is
    // read anew at each call.
    const cBossMover* mover = GetBossMover(actor);
    if (mover == nullptr || !InBossMode(actor)) return nullptr;
    return DefAt(GetBossLocoDefBlock(BossKindOfActor(actor)), mover->mCurrentLocoDef);
}

// Not the plain opposite of PlanFinished: a null or empty record has no points ahead here, while
// PlanFinished needs a record and calls an empty one finished because its cursor 0 reaches its
// count 0.
bool PlanHasPointsAhead(const tPathRecord* plan) {
    return plan != nullptr && plan->mCount != 0 && !plan->mFinished && plan->mCursor < plan->mCount;
}

bool PlanFinished(const tPathRecord& plan) { return plan.mFinished || plan.mCursor >= plan.mCount; }

}  // namespace

cBossMoverWorld* GetBossMoverWorld() { return gBossMoverWorld; }
void SetBossMoverWorld(cBossMoverWorld* world) { gBossMoverWorld = world; }

// ---- Locomotion definitions ----

void SetLocoCapabilities(tBossLocoDefBlock& block) {
    // The flags are cleared first so that a block can be run through again after its definitions
    // change. ChooseLocoDef offers a running turn, a warp turn or a pivot into a run only when the
    // matching flag says the block has such a definition.
    block.mStartsWithTurn = block.mStopsWithTurn = block.mMovingTurn = block.mMovingWarpTurn = false;
    const int32_t count = std::clamp(block.mCount, 0, NUM_BOSS_LOCODEFS);
    for (int32_t i = 0; i < count; ++i) {
        const tBossLocoDef& def = block.mDefs[i];
        const bool in = def.mInSpeed != 0.0f;
        const bool out = def.mOutSpeed != 0.0f;
        const bool turn = def.mTurnAngle != 0.0f;
        // The speeds tell the kind of turn. In 0, out 3 and a turn of 1.5 is a start with a turn;
        // in 3, out 0 is a stop with a turn; in 3, out 3 is a moving turn, and the same definition
        // also counts as a warp turn if its warp angle is set.
        if (!in && out && turn) block.mStartsWithTurn = true;
        if (in && !out && turn) block.mStopsWithTurn = true;
        if (in && out && turn) block.mMovingTurn = true;
        if (in && out && def.mWarpTurnAngle != 0.0f) block.mMovingWarpTurn = true;
    }
}

// The comparisons are exact: speeds of 3.0 and 3.01 already make the definition a change of speed.
bool IsSteadyLocoDef(const tBossLocoDef& def) {
    return def.mInSpeed == def.mOutSpeed && def.mInSpeed != 0.0f && def.mTurnAngle == 0.0f &&
           def.mWarpTurnAngle == 0.0f && def.mInAngle == def.mOutAngle;
}

// Answers -1 when x lies nearer to t, 1 when y does and 0 for a tie within the tolerance. For t 5,
// x 4 and y 7 the distances are 1 and 2, so x wins with -1. A tolerance of 0 leaves only exact
// ties.
int32_t CompareNearest(float t, float x, float y, float tolerance) {
    const float diff = std::fabs(t - x) - std::fabs(t - y);
    if (std::fabs(diff) <= tolerance) return 0;
    return diff < 0.0f ? -1 : 1;
}

// The differences are wrapped before they are compared, so angles on both sides of pi count as
// close. For t 3.1, x -3.1 lies about 0.08 away and y 2.9 lies 0.2 away, so x is the nearer.
int32_t CompareNearestAngle(float t, float x, float y, float tolerance) {
    const float diff = std::fabs(WrapAngle(x - t)) - std::fabs(WrapAngle(y - t));
    if (std::fabs(diff) <= tolerance) return 0;
    return diff < 0.0f ? -1 : 1;
}

namespace {

bool MovesAndTurns(const tBossLocoDef& d) { return d.mInSpeed != 0.0f && d.mOutSpeed != 0.0f && d.mTurnAngle != 0.0f; }
bool MovesAndWarps(const tBossLocoDef& d) {
    return d.mInSpeed != 0.0f && d.mOutSpeed != 0.0f && d.mWarpTurnAngle != 0.0f;
}
// The first closeness test that is not 0 decides.
int32_t FirstOf(int32_t a, int32_t b, int32_t c = 0) { return a != 0 ? a : (b != 0 ? b : c); }

}  // namespace

// Two stationary definitions tie, and ChooseBestLocoDef keeps the earlier one on a tie, so list
// order decides between several idles.
int32_t cIdleLocoComparer::Compare(const tBossLocoDef& a, const tBossLocoDef& b) const {
    if (a.IsStationary() == b.IsStationary()) return 0;
    return a.IsStationary() ? -1 : 1;
}

// A definition in the key beats one outside it, however badly its angles and speeds fit. The
// ranking outside the key therefore matters only in a block without a fitting definition.
int32_t cKeyedLocoComparer::Compare(const tBossLocoDef& a, const tBossLocoDef& b) const {
    const bool inA = InKey(a), inB = InKey(b);
    if (inA && inB) return CompareInKey(a, b);
    if (inA) return -1;
    if (inB) return 1;
    return CompareOutsideKey(a, b);
}

bool cPivotLocoComparer::InKey(const tBossLocoDef& d) const { return d.IsPivot(); }
int32_t cPivotLocoComparer::CompareInKey(const tBossLocoDef& a, const tBossLocoDef& b) const {
    return CompareNearestAngle(mFirst, a.mTurnAngle, b.mTurnAngle, LOCO_ANGLE_TOLERANCE);
}

bool cPivotToRunLocoComparer::InKey(const tBossLocoDef& d) const { return d.IsStart() && d.mTurnAngle != 0.0f; }
// The turn angle decides first; the speed is looked at only when both angles are equally near
// within the tolerance. The keyed comparers below follow the same pattern with their own angle.
int32_t cPivotToRunLocoComparer::CompareInKey(const tBossLocoDef& a, const tBossLocoDef& b) const {
    return FirstOf(CompareNearestAngle(mFirst, a.mTurnAngle, b.mTurnAngle, LOCO_ANGLE_TOLERANCE),
                   CompareNearest(mSecond, a.mOutSpeed, b.mOutSpeed, 0.0f));
}

bool cStopLocoComparer::InKey(const tBossLocoDef& d) const { return d.IsStop(); }
// The arguments are speed first and angle second, but the angle is ranked first. ChooseLocoDef
// hands in the target's relative facing for a plain stop and the current one for a stop before a
// turn.
int32_t cStopLocoComparer::CompareInKey(const tBossLocoDef& a, const tBossLocoDef& b) const {
    return FirstOf(CompareNearestAngle(mSecond, a.mInAngle, b.mInAngle, LOCO_ANGLE_TOLERANCE),
                   CompareNearest(mFirst, a.mInSpeed, b.mInSpeed, 0.0f));
}
// With no stop in the block, the definition that ends slowest is taken.
int32_t cStopLocoComparer::CompareOutsideKey(const tBossLocoDef& a, const tBossLocoDef& b) const {
    return CompareNearest(0.0f, a.mOutSpeed, b.mOutSpeed, 0.0f);
}

bool cTurnToStopLocoComparer::InKey(const tBossLocoDef& d) const { return d.IsStop(); }
// The turn angle comes last, so it only chooses between stops that fit the incoming facing and
// speed equally well.
int32_t cTurnToStopLocoComparer::CompareInKey(const tBossLocoDef& a, const tBossLocoDef& b) const {
    return FirstOf(CompareNearestAngle(mSecond, a.mInAngle, b.mInAngle, LOCO_ANGLE_TOLERANCE),
                   CompareNearest(mFirst, a.mInSpeed, b.mInSpeed, 0.0f),
                   CompareNearestAngle(mThird, a.mTurnAngle, b.mTurnAngle, LOCO_ANGLE_TOLERANCE));
}

bool cStartLocoComparer::InKey(const tBossLocoDef& d) const { return d.IsStart(); }
int32_t cStartLocoComparer::CompareInKey(const tBossLocoDef& a, const tBossLocoDef& b) const {
    return FirstOf(CompareNearestAngle(mSecond, a.mOutAngle, b.mOutAngle, LOCO_ANGLE_TOLERANCE),
                   CompareNearest(mFirst, a.mOutSpeed, b.mOutSpeed, 0.0f));
}
int32_t cStartLocoComparer::CompareOutsideKey(const tBossLocoDef& a, const tBossLocoDef& b) const {
    return CompareNearest(mFirst, a.mOutSpeed, b.mOutSpeed, 0.0f);
}

// Turns of the animation and warped turns compete together here, both ranked by mTurnAngle.
// ChooseLocoDef uses this comparer when the block has both sorts.
bool cRunningTurnLocoComparer::InKey(const tBossLocoDef& d) const { return MovesAndTurns(d) || MovesAndWarps(d); }
int32_t cRunningTurnLocoComparer::CompareInKey(const tBossLocoDef& a, const tBossLocoDef& b) const {
    return FirstOf(CompareNearestAngle(mSecond, a.mTurnAngle, b.mTurnAngle, LOCO_ANGLE_TOLERANCE),
                   CompareNearest(mFirst, a.mOutSpeed, b.mOutSpeed, 0.0f));
}

bool cMovingTurnLocoComparer::InKey(const tBossLocoDef& d) const { return MovesAndTurns(d) || d.IsCycle(); }

bool cWarpTurnLocoComparer::InKey(const tBossLocoDef& d) const { return MovesAndWarps(d); }
// Ranks by the warp angle, where the running turn comparer ranks by the animation's own turn.
int32_t cWarpTurnLocoComparer::CompareInKey(const tBossLocoDef& a, const tBossLocoDef& b) const {
    return FirstOf(CompareNearestAngle(mSecond, a.mWarpTurnAngle, b.mWarpTurnAngle, LOCO_ANGLE_TOLERANCE),
                   CompareNearest(mFirst, a.mOutSpeed, b.mOutSpeed, 0.0f));
}

bool cCycleLocoComparer::InKey(const tBossLocoDef& d) const { return d.IsCycle(); }
int32_t cCycleLocoComparer::CompareInKey(const tBossLocoDef& a, const tBossLocoDef& b) const {
    return FirstOf(CompareNearestAngle(mSecond, a.mOutAngle, b.mOutAngle, LOCO_ANGLE_TOLERANCE),
                   CompareNearest(mFirst, a.mOutSpeed, b.mOutSpeed, 0.0f));
}
int32_t cCycleLocoComparer::CompareOutsideKey(const tBossLocoDef& a, const tBossLocoDef& b) const {
    return CompareNearest(mFirst, a.mOutSpeed, b.mOutSpeed, 0.0f);
}

// The speed to reach weighs more than the speed at hand. For a wanted change from 2 to 6, the
// definitions 2 to 6 and 6 to 6 tie on the out speed, and the in speed then picks the first. What
// still ties is ranked as a cycle with facing 0.
int32_t cAccelerationLocoComparer::Compare(const tBossLocoDef& a, const tBossLocoDef& b) const {
    return FirstOf(CompareNearest(mOutSpeed, a.mOutSpeed, b.mOutSpeed, 0.0f),
                   CompareNearest(mInSpeed, a.mInSpeed, b.mInSpeed, 0.0f),
                   cCycleLocoComparer(mOutSpeed, 0.0f).Compare(a, b));
}

// Answers 0 for an empty block too, so the caller must still check the index against the records,
// as ChooseLocoDefForActor does through DefAt. Only a strictly better record replaces the best,
// which lets the earlier one win a tie. As ties within a tolerance need not chain, reordering the
// records can change the result.
int32_t ChooseBestLocoDef(const tBossLocoDefBlock& block, const cLocoDefComparer& comparer) {
    int32_t best = 0;
    const int32_t count = std::min(block.mCount, NUM_BOSS_LOCODEFS);
    for (int32_t i = 1; i < count; ++i)
        if (comparer.Compare(block.mDefs[i], block.mDefs[best]) < 0) best = i;
    return best;
}

// ---- The mover ----

cBossMover::cBossMover() { Clear(); }

void cBossMover::Clear() {
    // The kind is saved because the assignment below overwrites the whole object. That assignment
    // must go through the tagged constructor: the default constructor calls Clear itself and would
    // recurse without end.
    const int32_t kind = mKind;
    *this = cBossMover(tFieldDefaults{});
    mKind = kind;
}

// Binding null only detaches the actor and leaves the other fields as they were. The boss mode is
// sampled here for IsStuck, whereas the IsCurrentLoco functions read the live mode.
void cBossMover::Bind(cGameActor* boss) {
    mActor = boss;
    if (boss == nullptr) return;
    mKind = BossKindOfActor(boss);
    mBossMode = InBossMode(boss);
    // ComputeLocoNeed measures its distances and the current heading from this start position and
    // heading, not from the actor's live ones.
    mStartPosition = boss->GetPosition();
    mStartHeading = boss->GetHeading();
}

// Drops the path but keeps the target and the stuck state. The unset goal makes the next Update
// ask for a new path, provided the boss has a target and has not arrived.
void cBossMover::Reset() {
    mPathActive = false;
    mStopLocked = false;
    mPathStart = BOSS_INVALID_POSITION;
    mPathGoal = BOSS_INVALID_POSITION;
    if (tPathRecord* plan = GetPlan()) plan->ClearPoints();
}

// The time of -1 tells IsStuck that its clock is not running, so its next call starts the wait
// afresh.
void cBossMover::ClearStuck() {
    mStuck = false;
    mProgressPosition = BOSS_INVALID_POSITION;
    mRememberedSteerPoint = BOSS_INVALID_POSITION;
    mProgressTime = -1.0f;
    mBestDistance = NO_DISTANCE;
}

void cBossMover::SetMode(bool recovery) {
    // Only a real change of mode clears the progress. Calling this with the same mode again leaves
    // a running stuck clock alone.
    if (recovery != mStuckRecovery) {
        ClearStuck();
    }
    mStuckRecovery = recovery;
}

// A speed that is negative or not a number becomes 0. The path is not dropped here: Update notices
// by itself when the goal has moved further than the arrival distance.
void cBossMover::SetMoveTarget(const COORD3& point, float heading, float moveSpeed, float turnSpeed) {
    mTarget = point;
    mHeading = heading;
    mTargetHeading = heading;
    mMoveSpeed = moveSpeed > 0.0f ? moveSpeed : 0.0f;
    mTurnSpeed = turnSpeed > 0.0f ? turnSpeed : 0.0f;
}

// The plan belongs to the actor's status info and is the same record BossRequestPath and
// BossStepPath work on, so a request through either way replaces the other's path.
tPathRecord* cBossMover::GetPlan() const { return mActor != nullptr ? &mActor->GetStatusInfo().mPath : nullptr; }

// Unlike the IsCurrentLoco functions this does not ask for boss mode, and it bounds the index by
// the array size rather than by the record count.
const tBossLocoDef* cBossMover::GetCurrentLocoDef() const {
    const tBossLocoDefBlock* block = GetBossLocoDefBlock(mKind);
    if (block == nullptr || mCurrentLocoDef < 0 || mCurrentLocoDef >= NUM_BOSS_LOCODEFS) return nullptr;
    return &block->mDefs[mCurrentLocoDef];
}

// The leading :: is needed, since the member's name hides the free function.
bool cBossMover::IsCurrentLocoFlagged() const { return ::IsCurrentLocoFlagged(mActor); }

// A boss with plan points ahead has not arrived, even when he stands on the target. The scale
// multiplies the squared distance: with an arrival distance of 2 and a squared distance of 3,
// scale 1 arrives (4 > 3) and scale 4 does not (4 < 12). The heading must also be closer than the
// pivot angle, so a boss who still needs a pivot keeps going.
bool cBossMover::HasArrived(float scale) const {
    if (mActor == nullptr || PlanHasPointsAhead(GetPlan())) return false;
    const COORD3 p = mActor->GetPosition();
    const float d2 = (p - mTarget).LengthSquared();
    const float e = std::fabs(AngleDifference(mTargetHeading, mActor->GetHeading()));
    return mArrivalDistance * mArrivalDistance > scale * d2 && std::fabs(mPivotAngle) > e;
}

// One step of the walk, in fixed order: arrival, release of the approach mode, a new path if one
// is due, following it, the stuck test and last the steering, which needs the steer point of the
// earlier steps. True means arrived or on a path. ChooseLocoDef later reads the results.
bool cBossMover::Update() {
    if (mActor == nullptr) return false;
    tPathRecord& plan = *GetPlan();
    const COORD3 p = mActor->GetPosition();
    const tBossLocoDefBlock* block = GetBossLocoDefBlock(BossKindOfActor(mActor));

    mArrived = HasArrived(1.0f);
    const bool unset = IsUnset(mTarget);
    // Standing at the goal or having none must not count as lack of progress.
    if (mArrived || unset) ClearStuck();
    if (!mArrived && unset) {
        // Nothing to walk to: no path is asked for a target that was never given.
        mStationary = false;
        mStopTriggered = false;
        mSteeringHeading = mHeading;
        return false;
    }
    mStationary = !mArrived && IsCurrentLocoStationary(mActor);
    mStopTriggered = false;

    // While the mode is 1, ComputeLocoNeed sees no final approach and the boss keeps his speed up
    // to the target. Within a foot of it a moving, stopping or starting boss gets the lock and the
    // trigger, which makes the next choice an idle; the Update after that finds the lock and
    // returns to mode 0. One who already stands or pivots returns at once.
    if (mApproachMode == 1) {
        if (mStopLocked) {
            mApproachMode = 0;
        } else if ((p - mTarget).LengthSquared() < FOOT_SQUARED) {
            if (IsCurrentLocoFlagged() || IsCurrentLocoStopping(mActor) || IsCurrentLocoStarting(mActor)) {
                mStopLocked = true;
                mStopTriggered = true;
            } else if (IsCurrentLocoStationary(mActor) || IsCurrentLocoTurningInPlace(mActor)) {
                mApproachMode = 0;
            }
        }
    }

    // Leaves before any path work, so the steering heading keeps its last value.
    if (mArrived) {
        mSteerPoint = mTarget;
        mArrivedPoint = mTarget;
        return true;
    }

    const float reach2 = mArrivalDistance * mArrivalDistance;
    const bool moved = IsUnset(mPathStart) || (mPathStart - p).LengthSquared() > reach2;
    const bool goalMoved = IsUnset(mPathGoal) || (mPathGoal - mTarget).LengthSquared() > reach2;
    bool finished = mPathActive && PlanFinished(plan);
    // Three reasons for a new path: the goal moved, the boss moved while he had no path, or the
    // path ended away from the target. With an arrival distance of 2, a goal shifted by 1.5 keeps
    // the path (2.25 against 4) and one shifted by 2.5 replaces it (6.25). After a failed request
    // the start is remembered, so a standing boss does not ask again at every update.
    if (goalMoved || (!mPathActive && moved) || (finished && HorizontalSquared(p - mTarget) > reach2)) {
        Reset();
        tPathRequest request;
        request.mValidators[0] = nullptr;
        // The extra edge check joins in only once the boss is stuck and recovery is on; an
        // ordinary request runs without it.
        if (mStuckRecovery && mStuck) request.mValidators[0] = cDynamicObstacleAvoidance::ValidateEdge;
        request.mProbeType = AGENT_TYPE;
        request.mFlags = 0;
        request.mAllowPartial = 1;
        RequestPath(request);
        const int32_t count = PlanPointCount(plan);
        if (count > 0) {
            // The plan's first point is where the boss stands: it is passed over.
            if (plan.mCursor >= count - 1) plan.mFinished = true;
            // With 3 points the cursor goes from 0 to 1. With a single point the plan is marked
            // finished and the clamp keeps the cursor at 0, inside the record.
            plan.mCursor = std::clamp(plan.mCursor + 1, 0, count - 1);
        } else {
            mStationary = false;
        }
        // Must follow RequestPath, which calls Reset and would wipe both points; the next Update
        // would then ask for yet another path.
        mPathStart = p;
        mPathGoal = mTarget;
    }
    // Read from the record because Reset has set the flag to false, even when the request then
    // found a path.
    mPathActive = plan.mCount != 0;
    FollowPath();
    finished = PlanFinished(plan);

    // mNeed still holds the values of the last ChooseLocoDef, so this tells of the turn wanted at
    // that choice.
    mRunningTurn = IsCurrentLocoFlagged() && block != nullptr && (block->mMovingTurn || block->mMovingWarpTurn) &&
                   std::fabs(mNeed.mTurn) > std::fabs(mRunningTurnAngle) && mNeed.mCurrentSpeed != 0.0f &&
                   mNeed.mTargetSpeed != 0.0f;

    // IsStuck stands first on purpose: it also tracks the progress, and behind the other test it
    // would be skipped on some updates. A boss at the end of his path is not called stuck.
    if (IsStuck(mSteerPoint) && (!mPathActive || !finished)) {
        mStuck = true;
        // Restarting the clock gives the boss a full wait before he can be found stuck again. In
        // recovery the Reset drops the path, so the next Update asks for one with the obstacle
        // check; until then he steers by mHeading and this call answers false.
        mProgressTime = gBossMoverWorld != nullptr ? gBossMoverWorld->GetSceneTime(*mActor) : 0.0f;
        if (mStuckRecovery) Reset();
    }
    UpdateSteering();
    return mPathActive;
}

void cBossMover::RequestPath(const tPathRequest& request) {
    Reset();
    if (mActor == nullptr) return;
    COORD3 from = mActor->GetPosition();
    COORD3 to = mTarget;
    ++mPathRequests;
    if (gBossMoverWorld == nullptr) return;
    // Only the local copies of the two ends are snapped; mTarget keeps the point that was asked
    // for, which the arrival test needs.
    if (mNavMeshSnapping) {
        gBossMoverWorld->SnapToNavMesh(*mActor, from, NAV_SNAP_RANGE, NAV_SNAP_MASK);
        gBossMoverWorld->SnapToNavMesh(*mActor, to, NAV_SNAP_RANGE, NAV_SNAP_MASK);
    }
    gBossMoverWorld->FindBossPath(*mActor, from, to, request, *GetPlan());
}

// Picks the point to steer at: the target itself without a usable plan, otherwise the cursor's
// point after at most two advances, one for reaching or passing a point and one for cutting a
// corner.
void cBossMover::FollowPath() {
    tPathRecord* plan = GetPlan();
    const int32_t count = plan != nullptr ? PlanPointCount(*plan) : 0;
    if (!mPathActive || plan == nullptr || plan->mFinished || plan->mCursor >= count) {
        mSteerPoint = mTarget;
        return;
    }
    const COORD3 p = mActor->GetPosition();
    const int32_t index = plan->mCursor;
    const bool middle = index >= 0 && index < count - 1;
    // The stuck radius applies to the points in between only; the last point keeps the arrival
    // distance.
    float r = mStuck && middle ? mStuckRadius : mArrivalDistance;
    const COORD3 current = PlanCursorPoint(*plan, 0);
    if (index >= 1 && index < count - 1) {
        const COORD3 in = UnitOrZero(current - PlanPreviousPoint(*plan));
        const COORD3 out = UnitOrZero(PlanNextPoint(*plan) - current);
        // A zero segment counts as straight.
        const float s = in == COORD3(0.0f, 0.0f, 0.0f) || out == COORD3(0.0f, 0.0f, 0.0f)
                            ? 1.0f
                            : std::clamp(Dot(in, out), 0.0f, 1.0f);
        // The radius shrinks with the sharpness of the corner, so tight corners are walked out
        // further. With a corner factor of 0.5, a straight course keeps the full radius, a 60
        // degree bend (s 0.5) takes 0.75 of it, and a right angle or sharper takes half.
        r *= mCornerFactor + s * (1.0f - mCornerFactor);
    }
    const COORD3 d = p - current;
    const float r2 = r * r;
    // Distance is judged on the ground plane, but a boss who stands ADVANCE_HEIGHT or more above
    // the point has not reached it.
    if (HorizontalSquared(d) < r2 && d.y < ADVANCE_HEIGHT) {
        AdvancePlan(*plan);
    } else if (index >= 1 && index < count && !plan->mFinished) {
        const COORD3 e = PlanPreviousPoint(*plan) - current;
        // Catches a point that was overrun outside its radius. Coming from z 0 to a point at z 10
        // and standing at z 13 with radius 2, e is -10 and d is 3; the negative product says the
        // boss is beyond the point. The first test leaves out segments shorter than the radius.
        if (r2 < HorizontalSquared(e) && HorizontalSquared(d) > r2 && Dot(e, d) < 0.0f) AdvancePlan(*plan);
    }
    // The cursor is read again because the step above may have moved it; the last point is never
    // skipped this way.
    if (IsTypeNine(mActor) && plan->mCursor >= 0 && plan->mCursor < count - 1 && gBossMoverWorld != nullptr) {
        const COORD3 ahead = p + Forward(mActor->GetHeading()) * CORNER_CUT_AHEAD;
        if (gBossMoverWorld->IsClearLineBetween(*mActor, PlanNextPoint(*plan), ahead, CORNER_CUT_PROBE,
                                                CORNER_CUT_RADIUS))
            AdvancePlan(*plan);
    }
    mSteerPoint = PlanCursorPoint(*plan, 0);
}

// Call it once per update, as it carries the remembered point, the best distance and the clock
// along. A steer point more than a foot from the last one starts the whole measurement again.
bool cBossMover::IsStuck(const COORD3& steerPoint) {
    if (!mBossMode || mActor == nullptr) return false;
    if (IsUnset(steerPoint) || IsUnset(mRememberedSteerPoint) ||
        (steerPoint - mRememberedSteerPoint).Length() > FOOT) {
        mProgressPosition = BOSS_INVALID_POSITION;
        mProgressTime = -1.0f;
        mBestDistance = NO_DISTANCE;
    }
    mRememberedSteerPoint = steerPoint;
    const float now = gBossMoverWorld != nullptr ? gBossMoverWorld->GetSceneTime(*mActor) : 0.0f;
    const COORD3 p = mActor->GetPosition();
    // The clock also restarts while a path is active and the boss is not in a cycle, so time spent
    // starting, stopping or pivoting is not held against him. Without a world the time stays 0,
    // the clock never starts and he is never stuck.
    if (!(mProgressTime > 0.0f) || (mPathActive && !IsCurrentLocoFlagged())) {
        mProgressTime = now;
        mProgressPosition = p;
        return false;
    }
    const float dist = (p - steerPoint).Length();
    // Progress needs a whole foot over the best distance so far, which keeps jitter from
    // restarting the clock. From a best of 10 feet, 9.5 does not count and 8.9 does.
    if (dist < mBestDistance - FOOT) {
        mProgressTime = now;
        mBestDistance = dist;
        return false;
    }
    const float waited = now - mProgressTime;
    const bool allBlocked = mProbeResults[0] >= 0.0f && mProbeResults[1] >= 0.0f && mProbeResults[2] >= 0.0f;
    // The probe results come from the last steering step. With a stuck time of 4, a wait of 2.5 is
    // enough when all three probes hit something; otherwise it must exceed 4.
    return waited > mStuckTime || (waited > 0.5f * mStuckTime && allBlocked);
}

// Blends three directions into one heading: to the steer point, away from what the probes hit and
// past nearby actors. Without a path, or after arrival, the given heading is used as it is.
void cBossMover::UpdateSteering() {
    if (!mPathActive || mArrived || mActor == nullptr) {
        mSteeringHeading = mHeading;
        return;
    }
    const COORD3 p = mActor->GetPosition();
    mSteerDirection = UnitOrZero(Horizontal(mSteerPoint - p));

    COORD3 avoidance(0.0f, 0.0f, 0.0f);
    for (int32_t slot = 0; slot < NUM_AVOID_SLOTS && gBossMoverWorld != nullptr; ++slot) {
        const cGameActor* other = gBossMoverWorld->GetSlotActor(*mActor, slot);
        if (other == nullptr || other == mActor) continue;
        const bool avoided = other->IsPlayer() ? mAvoidPlayers : (other->IsRerodipathNPC() ? mAvoidBosses : mAvoidNPCs);
        if (!avoided) continue;
        const COORD3 v = other->GetPosition() - p;
        const float length = v.Length();
        // The length test comes first and also rejects 0, which the division after it relies on.
        // Actors behind the boss's course are ignored.
        if (!(length > 0.0f && length < AVOID_RADIUS) || Dot(v * (1.0f / length), mSteerDirection) <= 0.0f) continue;
        COORD3 side = Cross(mSteerDirection, COORD3(0.0f, 1.0f, 0.0f));
        // The side step is turned away from the other actor. Steering along +z the cross product
        // gives -x; an actor at x 2, z 3 lies on the +x side, so -x stands, and one at x -2 flips
        // it to +x.
        if (Dot(side, v) > 0.0f) side = -side;
        avoidance += side;
    }
    avoidance.y = 0.0f;
    mAvoidance = UnitOrZero(avoidance);

    // The probes reach no further than the target, so a wall behind it does not push the boss off.
    mProbeSteer = ProbeAhead(std::min(mLookAheadDistance, std::sqrt(HorizontalSquared(mTarget - p))));
    int32_t blocked = 0;
    for (float result : mProbeResults) blocked += result >= 0.0f ? 1 : 0;
    const bool turnAway = blocked >= 2 && mProbeResults[0] >= 0.0f;
    // With the middle and a side probe blocked, the probes outweigh the course. Steering +z with a
    // probe direction of +x gives (0.6, 0, 0.2), a heading of about 1.25. If only the middle one
    // hits, its push is straight back, and 0.6 less 0.2 still leads forward.
    const COORD3 sum = mSteerDirection * (turnAway ? 0.2f : 0.6f) + mProbeSteer * (turnAway ? 0.6f : 0.2f) +
                       mAvoidance * 0.2f;
    mSteeringHeading = std::atan2(sum.x, sum.z);
}

// Casts a fan of three rays: result 0 is the middle one, 1 and 2 are the sides. It reads
// mSteerDirection, which the caller must have set before, and answers the unit direction away from
// the hits, or zero when nothing was hit.
COORD3 cBossMover::ProbeAhead(float distance) {
    if (!(distance > 0.0f) || mActor == nullptr) return COORD3(0.0f, 0.0f, 0.0f);
    mProbeStart = mProbeVector = BOSS_INVALID_POSITION;
    // -1 stands for no hit; the steering and IsStuck test for 0 or more.
    for (float& result : mProbeResults) result = -1.0f;
    COORD3 start = mActor->GetPosition();
    if (IsTypeNine(mActor)) start += Forward(mActor->GetHeading()) * CORNER_CUT_AHEAD;
    start.y += PROBE_RAISE;
    mProbeStart = start;
    const float yaw = std::atan2(mSteerDirection.x, mSteerDirection.z);
    const float turns[NUM_PROBES] = {0.0f, -PROBE_TURN, PROBE_TURN};
    COORD3 ends[NUM_PROBES];
    COORD3 low = start, high = start;
    for (int32_t i = 0; i < NUM_PROBES; ++i) {
        const float h = yaw + turns[i];
        const COORD3 v = COORD3(std::cos(PROBE_PITCH) * std::sin(h), std::sin(PROBE_PITCH),
                                std::cos(PROBE_PITCH) * std::cos(h)) *
                         distance;
        if (i == 0) mProbeVector = v;
        ends[i] = start + v;
        // The box grows to hold the start and all three ends, since one box serves the three
        // casts.
        low = COORD3(std::min(low.x, ends[i].x), std::min(low.y, ends[i].y), std::min(low.z, ends[i].z));
        high = COORD3(std::max(high.x, ends[i].x), std::max(high.y, ends[i].y), std::max(high.z, ends[i].z));
    }
    if (gBossMoverWorld == nullptr) return COORD3(0.0f, 0.0f, 0.0f);
    gBossMoverWorld->SetProbeBox(mQueryPhantom, low, high);
    const bool extra = gConfig.boss_enable_prop_Avoidance != 0;
    COORD3 sum(0.0f, 0.0f, 0.0f);
    for (int32_t i = 0; i < NUM_PROBES; ++i) {
        tBossProbeHit hit;
        if (!gBossMoverWorld->CastProbe(mQueryPhantom.get(), start, ends[i], extra, &hit)) continue;
        // A hit must not be stored below 0, where it would read as no hit.
        mProbeResults[i] = std::max(hit.mValue, 0.0f);
        // A zero sum of direction and normal adds nothing.
        sum += i == 0 ? -mSteerDirection : UnitOrZero(mSteerDirection + hit.mNormal);
    }
    return UnitOrZero(sum);
}

// Gathers what the boss does now and what he should do next; ChooseLocoDef and the running turn
// test in Update read it from mNeed.
void cBossMover::ComputeLocoNeed(const tBossLocoDefBlock* block) {
    mNeed = tBossLocoNeed();
    tBossLocoNeed& need = mNeed;
    need.mStartPosition = mStartPosition;
    need.mSteerPoint = mSteerPoint;
    need.mTarget = mTarget;
    need.mToSteer = mSteerPoint - mStartPosition;
    need.mSteerToTarget = mTarget - mSteerPoint;
    need.mToTarget = mTarget - mStartPosition;
    const tBossLocoDef& current = DefOrDefault(block, mCurrentLocoDef);
    need.mCurrentSpeed = current.mOutSpeed;
    need.mStartHeading = mStartHeading;
    need.mCurrentRelativeFacing = current.mOutSpeed != 0.0f ? current.mOutAngle : 0.0f;
    // Heading and direction of travel can differ: with a start heading of 1.0 and an out angle of
    // 0.25 the boss moves along 0.75. A standing boss has no direction of travel, so his relative
    // facing counts as 0.
    need.mCurrentMoveHeading = WrapAngle(mStartHeading - need.mCurrentRelativeFacing);
    const tPathRecord* plan = GetPlan();
    // With the plan used up and the approach mode at 0, the boss is to stop and take the target
    // heading; until then he keeps the move speed and the steering heading.
    need.mFinalApproach = mApproachMode == 0 && (plan == nullptr || PlanFinished(*plan));
    need.mTargetSpeed = need.mFinalApproach ? 0.0f : mMoveSpeed;
    need.mTargetMoveHeading = need.mFinalApproach ? mTargetHeading : mSteeringHeading;
    need.mTargetFacing = need.mTargetMoveHeading;
    need.mTargetRelativeFacing = WrapAngle(need.mTargetFacing - need.mTargetMoveHeading);
    // Wrapped so that the shorter way round is taken: from -3.0 to 3.0 the difference of 6.0
    // becomes about -0.28.
    need.mTurn = WrapAngle(need.mTargetMoveHeading - need.mCurrentMoveHeading);
}

// Sorts the need into one category, then lets that category's comparer rank the block. The choice
// is stored with the position, heading and approach state it was made in.
int32_t cBossMover::ChooseLocoDef(const tBossLocoDefBlock* block) {
    if (mActor == nullptr) return 0;
    ComputeLocoNeed(block);
    const float turn = std::fabs(mNeed.mTurn);
    const float t = mNeed.mTurn, sIn = mNeed.mCurrentSpeed, sOut = mNeed.mTargetSpeed;
    const float aOut = mNeed.mTargetRelativeFacing, fIn = mNeed.mCurrentRelativeFacing;
    const bool movingTurn = block != nullptr && block->mMovingTurn;
    const bool movingWarp = block != nullptr && block->mMovingWarpTurn;
    // The three tests split by speed: a running turn needs speed before and after, a stop turn
    // speed before, a pivot none before. The limits are taken by size, so a negative setting works
    // like a positive one.
    const bool runningTurn = turn > std::fabs(mRunningTurnAngle) && sIn != 0.0f && sOut != 0.0f;
    const bool stopTurn = turn > std::fabs(mStopTurnAngle) && sIn != 0.0f;
    const bool pivot = turn > std::fabs(mPivotAngle) && sIn == 0.0f;

    const cIdleLocoComparer idle;
    const cRunningTurnLocoComparer running(sOut, t);
    const cMovingTurnLocoComparer moving(sOut, t);
    const cWarpTurnLocoComparer warp(sOut, t);
    const cTurnToStopLocoComparer turnToStop(sIn, aOut, t);
    const cStopLocoComparer stopToTurn(sIn, fIn);
    const cPivotToRunLocoComparer pivotToRun(t, sOut);
    const cPivotLocoComparer pivotInPlace(t);
    const cStartLocoComparer start(sOut, aOut);
    const cStopLocoComparer stop(sIn, aOut);
    const cCycleLocoComparer cycle(sOut, aOut);
    const cAccelerationLocoComparer acceleration(sOut, sIn);

    // Left standing when both speeds are set but differ, the one case the chain below does not
    // name.
    const cLocoDefComparer* comparer = &acceleration;
    int32_t category = LOCO_ACCELERATION;
    // The comparer is kept as a pointer to one of the locals above, so it must not outlive this
    // call.
    auto pick = [&](int32_t c, const cLocoDefComparer& k) {
        category = c;
        comparer = &k;
    };
    // The first match wins, so the order is part of the rule. Turning by 2.0 at speed 3, with
    // limits of 1.0 for running turns and 1.5 for stop turns, is a running turn if the block has
    // moving turns; without them the boss stops first, and with speed 0 the next choice can pivot.
    if (mStopTriggered) pick(LOCO_IDLE, idle);
    else if (runningTurn && movingTurn && movingWarp) pick(LOCO_RUNNING_TURN, running);
    else if (runningTurn && movingTurn) pick(LOCO_RUNNING_TURN, moving);
    else if (runningTurn && movingWarp) pick(LOCO_WARP_TURN, warp);
    else if (stopTurn && sOut == 0.0f) pick(LOCO_TURN_TO_STOP, turnToStop);
    else if (stopTurn) pick(LOCO_STOP_TO_TURN, stopToTurn);
    else if (pivot && sOut != 0.0f && block != nullptr && block->mStartsWithTurn) pick(LOCO_PIVOT_TO_RUN, pivotToRun);
    else if (pivot) pick(LOCO_PIVOT, pivotInPlace);
    else if (sIn == 0.0f && sOut == 0.0f) pick(LOCO_IDLE, idle);
    else if (sIn == 0.0f) pick(LOCO_START, start);
    else if (sOut == 0.0f) pick(LOCO_STOP, stop);
    else if (sIn == sOut) pick(LOCO_CYCLE, cycle);

    const int32_t index = block != nullptr ? ChooseBestLocoDef(*block, *comparer) : 0;
    // The old index must be saved before the new one replaces it. It is saved even when both are
    // the same.
    mPreviousLocoDef = mCurrentLocoDef;
    mCurrentLocoDef = index;
    mPositionAtChoice = mActor->GetPosition();
    mHeadingAtChoice = mNeed.mStartHeading;
    mFinalApproachAtChoice = mNeed.mFinalApproach;
    mCategory = category;
    return index;
}

// The same side rule as in UpdateSteering, but about mSidestepForward and with the caller's range.
// A zero vector means no step: no forward direction set, the actor out of range, or not ahead.
COORD3 cBossMover::GetSidestepDirection(const cGameActor* actor, float range) const {
    if (actor == nullptr || mActor == nullptr || IsUnset(mSidestepForward)) return COORD3(0.0f, 0.0f, 0.0f);
    const COORD3 d = actor->GetPosition() - mActor->GetPosition();
    const float length = d.Length();
    if (!(length > 0.0f && length < range) || Dot(mSidestepForward, d) <= 0.0f) return COORD3(0.0f, 0.0f, 0.0f);
    COORD3 side = Cross(mSidestepForward, COORD3(0.0f, 1.0f, 0.0f));
    if (Dot(side, d) > 0.0f) side = -side;
    return side;
}

void ChooseLocoDefDefault(cBossMover& mover) {
    // The base comparer finds every record equal, so the first of the block stands.
    mover.mCurrentLocoDef = 0;
    mover.mPreviousLocoDef = 0;
    mover.mPositionAtChoice = BOSS_INVALID_POSITION;
    mover.mSteerPoint = BOSS_INVALID_POSITION;
}

// ---- The actor's mover ----

cBossMover* GetBossMover(const cGameActor* actor) {
    return actor != nullptr ? actor->GetStatusInfo().mBossMover : nullptr;
}

// Answers the id of the chosen definition, not its index: 0 when the actor has no mover, -1 when
// the index has no record, as with an empty block. In that last case the run speed factor keeps
// its old value, but the headings are already written.
int32_t ChooseLocoDefForActor(cGameActor* actor) {
    cBossMover* mover = GetBossMover(actor);
    if (mover == nullptr) return 0;
    if (mover->mActor == nullptr) mover->Bind(actor);
    const tBossLocoDefBlock* block = GetBossLocoDefBlock(BossKindOfActor(actor));
    const int32_t index = mover->ChooseLocoDef(block);
    if (cNPCStatusInfo* npc = actor->GetNPCStatusInfo()) {
        npc->mBossStateInfo.mLocoWarp.mHeading = actor->GetHeading();
        npc->mBossStateInfo.mLocoWarp.mSteeringHeading = mover->mSteeringHeading;
    }
    // The boss's turn warper turns him from the heading of the choice towards the steering heading.
    tBossTurnRecord& turn = actor->GetStatusInfo().mWarp.mBossTurn;
    turn.mReferenceHeading = actor->GetHeading();
    turn.mGoalHeading = mover->mSteeringHeading;
    const tBossLocoDef* def = DefAt(block, index);
    if (def == nullptr) return -1;
    actor->GetStatusInfo().mWarp.mBossRunSpeedFactor = def->mSpeedWarp;
    return def->mId;
}

// Tests the live position and plan, so it can differ from mArrived, which dates from the last
// Update.
bool IsBossMoverArrived(const cGameActor* actor) {
    const cBossMover* mover = GetBossMover(actor);
    return mover != nullptr && mover->HasArrived(1.0f);
}

// This and the four below answer false outside boss mode, without a mover or without a valid
// definition, so a false answer does not mean that the opposite holds.
bool IsCurrentLocoStationary(const cGameActor* actor) {
    const tBossLocoDef* def = CurrentDefInBossMode(actor);
    return def != nullptr && def->IsStationary();
}
bool IsCurrentLocoStopping(const cGameActor* actor) {
    const tBossLocoDef* def = CurrentDefInBossMode(actor);
    return def != nullptr && def->IsStop();
}
bool IsCurrentLocoTurningInPlace(const cGameActor* actor) {
    const tBossLocoDef* def = CurrentDefInBossMode(actor);
    return def != nullptr && def->IsPivot();
}
bool IsCurrentLocoStarting(const cGameActor* actor) {
    const tBossLocoDef* def = CurrentDefInBossMode(actor);
    return def != nullptr && def->IsStart();
}
bool IsCurrentLocoFlagged(const cGameActor* actor) {
    const tBossLocoDef* def = CurrentDefInBossMode(actor);
    return def != nullptr && def->IsCycle();
}

// ---- Shared geometry ----

float WrapAngleTwoPi(float angle) {
    // Works in turns to cut off the whole ones. An angle of 7 is 1.114 turns, leaves 0.114 and
    // gives about 0.717; an angle of -1 is -0.159 turns and ends at about 5.283 after the last
    // step lifts it above 0.
    float turns = angle * 0.15915494f;
    turns -= std::trunc(turns);
    if (turns > 0.5f) turns -= 1.0f;
    if (turns < -0.5f) turns += 1.0f;
    float result = turns * 6.2831855f;
    if (result < 0.0f) result += 6.2831855f;
    return result;
}

// Tilts the direction about a level axis, then rolls the result about the original direction, so a
// fixed elevation with varying roll traces a cone. From +z an elevation of pi/2 points straight
// down, and a roll of pi/2 then turns that to +x.
COORD3 RotateDirectionByAngles(const COORD3& direction, float elevation, float roll) {
    COORD3 d = direction;
    if (d.Normalize() <= 0.0f) d = COORD3(0.0f, 0.0f, 1.0f);
    COORD3 axis = Cross(COORD3(0.0f, 1.0f, 0.0f), d);
    // A vertical direction has no cross product with the up vector, so a fixed axis stands in.
    if (axis.Normalize() <= 0.0f) axis = COORD3(0.0f, 0.0f, 1.0f);
    // Rodrigues' rotation of v about the unit axis k by the angle.
    auto rotate = [](const COORD3& v, const COORD3& k, float angle) {
        const float c = std::cos(angle), s = std::sin(angle);
        return v * c + Cross(k, v) * s + k * (Dot(k, v) * (1.0f - c));
    };
    const COORD3 tilted = rotate(d, axis, elevation);
    return rotate(tilted, d, roll);
}

// Uses Pythagoras: from start (0, 0, 0) along +z, the point (3, 0, 4) has a squared offset of 25
// and a squared distance from the line of 9, so it is 4 along and the answer is (0, 0, 4).
COORD3 ProjectPointOntoLine(const COORD3& point, const COORD3& start, const COORD3& toward) {
    COORD3 direction = toward - start;
    if (direction.Normalize() <= 0.0f) direction = COORD3(0.0f, 0.0f, 1.0f);
    const COORD3 offset = point - start;
    // The distance from the line, through the cross product with the unit direction.
    const float d2 = Cross(offset, direction).LengthSquared();
    // Rounding can leave the difference a little below 0.
    const float along = std::sqrt(std::max(offset.LengthSquared() - d2, 0.0f));
    return start + direction * along;
}

// ---- The path operations the boss logics share ----

int32_t BossRequestPath(cGameActor* actor, const COORD3& destination, const tPathRequest& request) {
    if (actor == nullptr || gBossMoverWorld == nullptr) return 0;
    tPathRecord& plan = actor->GetStatusInfo().mPath;
    const int32_t count = PlanPointCount(plan);
    // A plan that already ends close to the destination is kept and counts as success with 1. The
    // cursor is not touched, so repeated requests do not send the actor back to the first point.
    if (!gConfig.do_not_cache_static_pathfinding_solution && count > 0) {
        const COORD3 last = plan.GetPoint(count - 1) - destination;
        if (Dot(last, last) < BOSS_PATH_CACHE_DISTANCE_SQUARED) return 1;
    }
    const cNPCItem* definition = actor->GetCharacterDefinition();
    const bool boss = definition != nullptr && definition->mBossType >= 0 && definition->mBossType < NUM_BOSS_KINDS;
    const int32_t finder = boss ? BOSS_PATH_FINDER_BOSSES : BOSS_PATH_FINDER_EVERYONE;
    return gBossMoverWorld->FindAgentPath(*actor, finder, actor->GetPosition(), destination, request, plan);
}

// True while points remain. At the last point the cursor stays and the answer is false, without
// marking the plan finished. The out point is the actor's own predicted position, not a point of
// the plan, and it is zero when there is no actor or plan.
bool BossStepPath(cGameActor* actor, COORD3* outPoint, int32_t mode) {
    if (outPoint != nullptr) *outPoint = COORD3(0.0f, 0.0f, 0.0f);
    if (actor == nullptr) return false;
    tPathRecord& plan = actor->GetStatusInfo().mPath;
    const int32_t count = PlanPointCount(plan);
    if (count == 0) return false;
    bool going = true;
    const COORD3 offset = actor->GetPosition() - PlanCursorPoint(plan, 0);
    if (HorizontalSquared(offset) < BOSS_PATH_STEP_DISTANCE * BOSS_PATH_STEP_DISTANCE) {
        if (plan.mCursor >= count - 1)
            going = false;
        else
            AdvancePlan(plan);
    }
    if (outPoint != nullptr) *outPoint = tAITarget::OfActor(actor).PredictPosition(mode);
    return going;
}

// Turns the actor's heading towards the direction by at most rate times factor. Facing 0 with +x
// wanted (1.571), rate 2 and factor 0.1, the result heads 0.2. Without an actor the wanted heading
// is taken at once; the result is level and of unit length.
COORD3 BossTurnedDirection(const cGameActor* actor, float rate, float factor, const COORD3& direction) {
    const float wanted = std::atan2(direction.x, direction.z);
    float heading = wanted;
    if (actor != nullptr) {
        const float limit = std::fabs(rate * factor);
        const float difference = std::clamp(WrapAngle(wanted - actor->GetHeading()), -limit, limit);
        heading = actor->GetHeading() + difference;
    }
    return COORD3(std::sin(heading), 0.0f, std::cos(heading));
}

// ---- The root motion of the definitions ----

bool MeasureLocoTransitionOfNode(const cStateGraphObject* node, int32_t index, const cModel* rig,
                                 bool (*findAnimation)(uint32_t animation, tAnimation* out), COORD3* translation,
                                 float* turn) {
    // The state's node holds animation references and chooser entries side by side. The entry
    // whose value equals the index names a reference by id, and that reference's animation is
    // measured. The outputs are written only when the answer is true.
    if (node == nullptr || findAnimation == nullptr) return false;
    const cAnimRef* listed[BOSS_LOCO_MAX_LISTED_CHILDREN] = {};
    int32_t count = 0;
    const cChooserEntryFloat* entry = nullptr;
    // One pass gathers both sorts of children. References beyond the list's capacity are left out,
    // and the first entry with the value wins.
    for (const cStateGraphObject* child = node->mFirstChild; child != nullptr; child = child->mNextSibling) {
        if (child->GetCategory() == CATEGORY_ANIMREF && count < BOSS_LOCO_MAX_LISTED_CHILDREN)
            listed[count++] = static_cast<const cAnimRef*>(child);
        const auto* keyed = child->GetCategory() == CATEGORY_CHOOSERENTRY
                                ? dynamic_cast<const cChooserEntryFloat*>(child)
                                : nullptr;
        if (entry == nullptr && keyed != nullptr && keyed->mValue == static_cast<float>(index)) entry = keyed;
    }
    if (entry == nullptr) return false;
    const cAnimRef* target = FindAnimRefById(node, static_cast<uint32_t>(entry->mAnim));
    if (target == nullptr) return false;
    tAnimation animation;
    if (!findAnimation(target->mAnimHash, &animation) || !animation.IsValid()) return false;
    bool measured = false;
    for (int32_t i = 0; i < count; ++i) {
        // Only a reference listed directly under the node counts, so a target found by id whose
        // animation is not in the list yields false.
        if (listed[i]->mAnimHash != target->mAnimHash) continue;
        COORD3 travel(0.0f, 0.0f, 0.0f);
        float turned = 0.0f;
        if (!cRootMotionCache::Measure(animation, rig, &travel, &turned)) continue;
        if (translation != nullptr) *translation = travel;
        if (turn != nullptr) *turn = turned;
        measured = true;
    }
    return measured;
}

bool MeasureLocoTransition(cGameActor* boss, int32_t state, int32_t index, COORD3* translation, float* turn) {
    const cAnimationManager* manager = cAnimationManager::Instance();
    if (boss == nullptr || manager == nullptr) return false;
    const cStateGraphObject* node = manager->GetStateNode(state);
    if (node == nullptr) return false;
    const cRootMotionCache::tSources& sources = cRootMotionCache::Instance().GetSources();
    // Without a rig source the rig is null and is passed on as such.
    const cModel* rig = sources.mRootRigOf != nullptr ? sources.mRootRigOf(boss->mSkeletonKind) : nullptr;
    return MeasureLocoTransitionOfNode(node, index, rig, sources.mFindAnimation, translation, turn);
}

void MeasureLocoDefs(tBossLocoDefBlock& block, cGameActor* boss, int32_t state) {
    const int32_t count = std::clamp(block.mCount, 0, NUM_BOSS_LOCODEFS);
    for (int32_t i = 0; i < count; ++i) {
        tBossLocoDef& def = block.mDefs[i];
        // The index doubles as the chooser value, so the records must keep the order of the
        // state's entries. The result is not looked at: a definition that could not be measured
        // keeps its old values, and its flag says only that the attempt was made.
        MeasureLocoTransition(boss, state, i, &def.mRunTimePosition, &def.mRunTimeValue);
        def.mRunTimeFlag = true;
    }
    block.mMeasured = true;
}
