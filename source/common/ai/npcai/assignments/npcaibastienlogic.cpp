// The chef's arbitration, his states and the operations they share.
#include "source/common/ai/npcai/assignments/npcaibastienlogic.h"

#include <algorithm>
#include <cmath>

#include "library/audiolib/common/audioevent.h"
#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlebastien.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/interface/kcminigameinterface.h"
#include "source/common/ai/npcai/bossstates/bossdefinitions.h"
#include "source/common/ai/npcai/bossstates/npcaibossmover.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/npcai/util/bossgeometry.h"
#include "source/common/ai/npcai/util/bossnodes.h"
#include "source/common/ai/npcai/util/npcaiaudioutil.h"
#include "source/common/ai/npcai/util/npcaibossutil.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/assets/levelobjects.h"
#include "source/common/assets/worldobjects.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"

namespace {

constexpr float HALF_TURN_RADIANS = 3.14159265f;
constexpr float HALF_PI = 1.5707964f;
// Serves as an open upper distance for the hit counts and as the starting value of the nearest
// searches, where a real squared distance lies below it.
constexpr float NO_LIMIT = 1.0e20f;
// Angles are in radians: 0.349066 is 20 degrees, 0.174533 is 10 and 0.785398 is 45.
constexpr float TURN_FAST = 0.349066f;
constexpr float TURN_SLOW = 0.174533f;
constexpr float TURN_LIMIT = 0.785398f;
constexpr float THROW_HEADING_TOLERANCE = 0.1309f;  // 7.5 degrees
constexpr float GRAB_HEADING_TOLERANCE = 0.174533f;
// 60 degrees to either side of the heading, so the cone in front is 120 degrees wide.
constexpr float ZOMBIE_FRONT_ANGLE = 1.0472f;
// The bullet hit types a block answers and the bullet stopwatch ignores.
constexpr int32_t BULLET_HIT_TYPES[] = {4, 3, 16};
// The animation events the states follow.
constexpr uint32_t EVENT_CHARGE_NO_REACTION = 0x944C4C44u;
constexpr uint32_t EVENT_THROW_HOLD = 0xF08D26C7u;
constexpr uint32_t EVENT_THROW_RELEASE = 0x00011E4Fu;
constexpr uint32_t EVENT_GRAB_LOW = 0xBBF5984Au;
constexpr uint32_t EVENT_GRAB_HIGH = 0x3AAAE6FFu;
constexpr uint32_t EVENT_FOOD_ON = 0x9D97E1FEu;
constexpr uint32_t EVENT_FOOD_OFF = 0xBBCE023Du;
constexpr uint32_t EVENT_PAN_OFF = 0xE9DEB7B6u;
constexpr uint32_t EVENT_PAN_ON = 0xB9378F75u;
// The second chain of the throw's props: the first match only.
struct tPropEvent {
    uint32_t mHash;
    int32_t mSlot;
    bool mShow;
};
// The order of the rows matters when two of these events are active in one frame: the earlier row
// is applied and the later one is passed over.
constexpr tPropEvent THROW_PROP_EVENTS[] = {
    {0x8F15450Au, cNPCAIBastienLogic::PROP_THROWING_PAN, true},
    {0x0314C689u, cNPCAIBastienLogic::PROP_THROWING_PAN, false},
    {0x623F123Bu, cNPCAIBastienLogic::PROP_STACK_OF_DISHES, true},
    {0x5C2CC158u, cNPCAIBastienLogic::PROP_STACK_OF_DISHES, false},
    {0x305DD757u, cNPCAIBastienLogic::PROP_KNIFE_LEFT, true},
    {0x00ECF0B4u, cNPCAIBastienLogic::PROP_KNIFE_LEFT, false},
    {0x2524522Cu, cNPCAIBastienLogic::PROP_KNIFE_RIGHT, true},
    {0x96D54DAFu, cNPCAIBastienLogic::PROP_KNIFE_RIGHT, false},
};
// The throw prop flags of the throw record's props.
constexpr uint32_t THROW_PROP_RELEASE_FLAG = 0x1000000;
constexpr int32_t HOLD_BONE_DEFAULT = 22;
constexpr int32_t HOLD_BONE_HELD = 15;
constexpr int32_t SIGHT_BONE = 2;
constexpr int32_t HIT_TYPE_BODY_BLOW = 7;

bool IsBulletHit(int32_t type) {
    for (int32_t t : BULLET_HIT_TYPES)
        if (t == type) return true;
    return false;
}

using bossgeometry::FlatDistanceSq;
using bossgeometry::HeadingBetween;

// The best state by priority: a later state replaces the best only with a strictly greater one.
struct tStateChoice {
    int32_t mState;
    // Starts below zero so that a first offer of 0 already replaces the initial state. On equal
    // priorities the state offered earlier stays.
    int32_t mPriority = -1;
    void Offer(int32_t state, int32_t priority) {
        if (priority > mPriority) {
            mState = state;
            mPriority = priority;
        }
    }
};

const tChefBossTuning& Tuning() { return gChefBossTuning; }

}  // namespace

// ---- Reading the bound boss ----

cNPCAIBastienStateData* cNPCAIBastienLogic::Block() const {
    // RunState turns back when this is null, which is why the Run methods use the block without
    // testing it. A Run method called from elsewhere would need the same test first.
    return mStateInfo != nullptr ? static_cast<cNPCAIBastienStateData*>(mStateInfo->GetKindBlock(KIND)) : nullptr;
}

cBattleBastien* cNPCAIBastienLogic::Battle() const {
    return static_cast<cBattleBastien*>(GetActiveBattleWithIndex(cBattleBastien::INDEX));
}

const cBossNode* cNPCAIBastienLogic::NodeAt(int32_t index) const {
    const cBattleBastien* battle = Battle();
    return battle != nullptr ? battle->NodeAt(index) : nullptr;
}

float cNPCAIBastienLogic::TargetDistanceSq() {
    const tBossTargetCandidate* candidate = mStateInfo != nullptr ? mStateInfo->FindCandidate(mTarget) : nullptr;
    // The -1 for a target without a candidate is below every squared range: it passes tests for an
    // upper bound and fails those for a lower one. Take care of it before a square root.
    return candidate != nullptr ? candidate->mDistanceSq : -1.0f;
}

float cNPCAIBastienLogic::TargetBearing() {
    const tBossTargetCandidate* candidate = mStateInfo != nullptr ? mStateInfo->FindCandidate(mTarget) : nullptr;
    // Without a candidate the bearing reads 0, the same as a target straight ahead.
    return candidate != nullptr ? candidate->mRelativeAngle : 0.0f;
}

bool cNPCAIBastienLogic::WasDownWithin(const tBossTargetCandidate& candidate, float seconds) const {
    // The down clock stamps its true side on every frame the target lies down.
    const tBossConditionClock& down = candidate.mDown;
    // A target whose down clock was last stamped at 10.0 still counts at 13.9 for a window of 4
    // seconds, and no longer at 14.0. A stamp of 0 means that he has not been down.
    return down.IsTrue() || (down.mTrueTime > 0.0f && mClock - down.mTrueTime < seconds);
}

bool cNPCAIBastienLogic::IsTargetDown() {
    const tBossTargetCandidate* candidate = mStateInfo != nullptr ? mStateInfo->FindCandidate(mTarget) : nullptr;
    return candidate != nullptr && candidate->mDown.IsTrue();
}

bool cNPCAIBastienLogic::IsTargetOnVehicle() const {
    return mTarget != nullptr && mTarget->GetStatusInfo().mVehicle != nullptr;
}

float cNPCAIBastienLogic::HeadingToTarget() const {
    return mActor != nullptr && mTarget != nullptr ? HeadingBetween(mActor->GetPosition(), mTarget->GetPosition())
                                                   : 0.0f;
}

float cNPCAIBastienLogic::TimeInState() const {
    return mStateInfo != nullptr ? mClock - mStateInfo->mCurrentEnterTime : 0.0f;
}

float cNPCAIBastienLogic::CurrentMaxTime() const {
    const tBossStateDef* def = mStateInfo != nullptr ? mStateInfo->mCurrentState : nullptr;
    // The -1 stands for no limit; the states test for a value above 0 before they compare the
    // time.
    return def != nullptr ? def->mMaxTime : -1.0f;
}

// States do their setup on this frame, and RunState skips the arbitration on it, so the setup is
// not lost to a state that wins at once.
bool cNPCAIBastienLogic::IsFirstFrame() const { return mStateInfo != nullptr && mStateInfo->mStateChanged; }

int32_t cNPCAIBastienLogic::CountRecentHitsAll(float window, float minDistance, float maxDistance) const {
    if (mStateInfo == nullptr) return 0;
    // The hits of all candidates are added, not just the target's: two attackers with one hit each
    // make 2. The window ends at the current clock.
    int32_t count = 0;
    for (const tBossTargetCandidate& candidate : mStateInfo->mCandidates)
        count += candidate.mFirstList.CountInRange(mClock - window, mClock, minDistance, maxDistance);
    return count;
}

float cNPCAIBastienLogic::SumRecentDamageAll(float window, float minDistance, float maxDistance) const {
    if (mStateInfo == nullptr) return 0.0f;
    // Same window and distance band as the count above, but adding up the recorded damage.
    float sum = 0.0f;
    for (const tBossTargetCandidate& candidate : mStateInfo->mCandidates)
        sum += candidate.mFirstList.SumInRange(mClock - window, mClock, minDistance, maxDistance);
    return sum;
}

// ---- The pressure tests ----

bool cNPCAIBastienLogic::NeedsClearout() {
    const float bound = gBastienClearoutAttackerBound;
    // For a while after a clearout a single hit from close by is enough for the next one;
    // otherwise PRESSURE_HITS are needed. The damage test is the same in both cases.
    const bool justLeft =
        CurrentStateId() != STATE_CLEAROUT && TimeSinceBossState(mActor, STATE_CLEAROUT) < CLEAROUT_REPEAT_SECONDS;
    const int32_t limit = justLeft ? 1 : PRESSURE_HITS;
    return SumRecentDamageAll(RECENT_WINDOW, 0.0f, bound) >= PRESSURE_DAMAGE ||
           CountRecentHitsAll(RECENT_WINDOW, 0.0f, bound) >= limit;
}

bool cNPCAIBastienLogic::IsUnderRangedAttack() {
    // Hits from beyond the clearout range count here, whoever landed them, but the current target
    // must also be within throwing range. The cheap count comes first and settles most calls'
    // answer without the distance.
    if (CountRecentHitsAll(RECENT_WINDOW, Tuning().mClearoutRange, NO_LIMIT) < PRESSURE_HITS) return false;
    const float range = Tuning().mMaxThrowRange;
    return TargetDistanceSq() <= range * range;
}

bool cNPCAIBastienLogic::IsInKitchen(const cGameActor* actor) {
    const cNPCAIBastienStateData* block = Block();
    // Until Update has found the corner nodes the count is 0, and nobody is in the kitchen.
    if (actor == nullptr || block == nullptr || block->mKitchenCount <= 0) return false;
    const cBossNode* corners[cNPCAIBastienStateData::NUM_KITCHEN_NODES] = {};
    // Bounded by the array, so a larger stored count cannot write past the corners.
    const int32_t count = std::min(block->mKitchenCount, cNPCAIBastienStateData::NUM_KITCHEN_NODES);
    for (int32_t i = 0; i < count; ++i) corners[i] = NodeAt(block->mKitchenNodes[i]);
    return IsPointInNodePolygon(actor->GetPosition(), corners, count);
}

int32_t cNPCAIBastienLogic::DebugDisplay(cZoneDebugDrawer& drawer) {
    const cNPCAIBastienStateData* block = Block();
    if (mClock == 0.0f || block == nullptr) return 0;
    // Clamped at 0 too, so the loop below does not run for an empty kitchen and the modulo by the
    // count is not reached.
    const int32_t count = std::clamp(block->mKitchenCount, 0, cNPCAIBastienStateData::NUM_KITCHEN_NODES);
    const uint32_t colour = IsInKitchen(mTarget) ? ARENA_INSIDE_COLOUR : ARENA_OUTSIDE_COLOUR;
    int32_t lines = 0;
    for (int32_t i = 0; i < count; ++i) {
        const cBossNode* from = NodeAt(block->mKitchenNodes[i]);
        // The modulo closes the outline: with 4 corners the last edge runs from corner 3 back to
        // corner 0.
        const cBossNode* to = NodeAt(block->mKitchenNodes[(i + 1) % count]);
        // An edge with an unresolved node is left out of both the drawing and the returned number
        // of lines.
        if (from == nullptr || to == nullptr) continue;
        drawer.DrawLine(from->mLocation, to->mLocation, colour);
        ++lines;
    }
    return lines;
}

bool cNPCAIBastienLogic::IsZombieInFront() {
    if (mActor == nullptr || mNPCStatus == nullptr) return false;
    const cPerceptionList& seen = mNPCStatus->GetPerceptionList();
    const cZombieInfo* nearest = nullptr;
    float best = NO_LIMIT;
    for (int32_t i = 0; i < seen.GetCount(); ++i) {
        const tPerceptionCandidate* candidate = seen.GetCandidate(i);
        cZombieInfo* zombie = candidate != nullptr ? candidate->mZombie.Get() : nullptr;
        // The nearest is picked before its state, range and angle are tested. If it fails one of
        // those, the answer is false even when a zombie farther off would pass.
        if (zombie != nullptr && candidate->mDistanceSquared < best) {
            best = candidate->mDistanceSquared;
            nearest = zombie;
        }
    }
    if (nearest == nullptr) return false;
    const int32_t state = nearest->GetState();
    if (state == 5 || state == 6 || state == 10 || state == 21) return false;
    const float range = Tuning().mMeleeRange;
    if (FlatDistanceSq(nearest->GetPosition(), mActor->GetPosition()) >= range * range) return false;
    float off = HeadingBetween(mActor->GetPosition(), nearest->GetPosition()) - mActor->GetHeading();
    // Wraps the difference into -pi to pi. A zombie at heading -3.0 seen from heading 3.0 gives
    // -6.0, which becomes about 0.28 and so lies within the cone; unwrapped it would count as
    // behind him.
    off = std::remainder(off, 2.0f * HALF_TURN_RADIANS);
    return std::fabs(off) <= ZOMBIE_FRONT_ANGLE;
}

// ---- The frame ----

void cNPCAIBastienLogic::PreExecute() {
    if (mStateInfo == nullptr) return;
    // Copied from the chef's tuning on each pass, so a changed value reaches the shared targeting
    // at once. The clearout range is stored squared, as its field expects.
    tBossTargetingTuning& tuning = mStateInfo->mTuning;
    const tChefBossTuning& chef = Tuning();
    tuning.mDisengageTime = chef.mClearoutOutOfRangeTime;
    tuning.mEngagedTimeLimit = chef.mTimeBeforeClearout;
    tuning.mClearoutRangeSquared = chef.mClearoutRange * chef.mClearoutRange;
}

void cNPCAIBastienLogic::Update(cGameActor* actor, float dt) {
    cNPCAIBastienStateData* block = Block();
    if (block == nullptr || actor == nullptr) return;
    cBattleBastien* battle = Battle();
    // Set once the battle has its boss actor and not taken back here. RunState holds him in Idle
    // until then.
    if (block->mReady == 0 && battle != nullptr && battle->GetBossActor(0) != nullptr) block->mReady = 1;
    if (block->mReady != 0) {
        SteerThrownPan(actor);
        // A NaN added to a stopwatch would stay in it, and each later comparison with its limit
        // would be false.
        if (std::isfinite(dt)) {
            block->mRetreatWatch.mElapsed += dt;
            block->mBulletWatch.mElapsed += dt;
        }
        // Outside Retreat the watch is put back on every frame, so during a retreat it measures
        // that retreat alone. ReactToHitPriority uses it to ignore hits early on.
        if (CurrentStateId() != STATE_RETREAT) block->mRetreatWatch = tBossTimer();
        cAIManager* ai = mActiveScene != nullptr ? mActiveScene->GetAIManager() : nullptr;
        const bool coop = ai != nullptr && IsNetworkGameConnected() && ai->GetHandlerServices().IsCoopSession();
        // The factor is 1 for a target in the kitchen outside a coop session, and 2 in the other
        // cases, including the time before the corners are known.
        actor->GetStatusInfo().mAnimEvents.mHealingFactor = coop ? 2.0f : IsInKitchen(mTarget) ? 1.0f : 2.0f;
    }
    // The search is repeated on later frames as long as it finds nothing. The corners are kept as
    // node indices and resolved through the battle again at each use.
    if (block->mKitchenCount == 0 && battle != nullptr) {
        cLevelBossNode* nodes[cNPCAIBastienStateData::NUM_KITCHEN_NODES] = {};
        const int32_t found = battle->FindNodes(KIND, NODE_KITCHEN, nodes, cNPCAIBastienStateData::NUM_KITCHEN_NODES);
        for (int32_t i = 0; i < found; ++i) block->mKitchenNodes[i] = battle->NodeIndexOf(nodes[i]);
        block->mKitchenCount = found;
    }
}

void cNPCAIBastienLogic::PostExecute(cGameActor* actor, int32_t state) { PostExecuteClearHit(actor, state); }

bool cNPCAIBastienLogic::ShouldSwitchTarget(cGameActor* candidate) {
    const int32_t state = CurrentStateId();
    // These states work on the target over several frames: the grab sets collision groups, scripts
    // and a partner on him, and OnStateChange undoes them on whoever is the target then. A switch
    // in between would leave the first one caught.
    if (state == STATE_CHARGE || state == STATE_THROW_PROP || state == STATE_SCRIPTED) return false;
    return cNPCAIBossLogic::ShouldSwitchTarget(candidate);
}

void cNPCAIBastienLogic::MoveTo(const COORD3& point, float heading) {
    if (mMover == nullptr) return;
    const int32_t state = CurrentStateId();
    // Under pressure from afar or close by he turns at twice the rate.
    const float turn = IsUnderRangedAttack() || NeedsClearout() ? TURN_FAST : TURN_SLOW;
    // The states call this on every frame, so the mover is reset just when it enters boss mode; a
    // reset each time would throw away its progress.
    if (!mMover->mBossMode) {
        mMover->Reset();
        mMover->mBossMode = true;
    }
    mMover->SetMoveTarget(point, heading, 1.0f, turn);
    mMover->mRunningTurnAngle = mMover->mPivotAngle = mMover->mStopTurnAngle = TURN_LIMIT;
    // A negative tuning value counts as 0. For a retreat the distance is halved, so he stops
    // closer to the node: 1.0 becomes 0.5.
    const float stop = std::fmax(0.0f, Tuning().mLocoStopDistance);
    mMover->mArrivalDistance = state == STATE_RETREAT ? 0.5f * stop : stop;
    mMover->mCornerFactor = 0.2f;
    mMover->mLookAheadDistance = 2.0f;
    mMover->mApproachMode = state == STATE_RETREAT || state == STATE_MELEE || state == STATE_CHARGE ? 1 : 0;
}

void cNPCAIBastienLogic::MoveToNodeFacing(int32_t node, bool useNodeHeading, float heading) {
    const cBossNode* at = NodeAt(node);
    // Without a node he is sent to where he stands, which replaces the mover's earlier
    // destination.
    if (at == nullptr) {
        if (mActor != nullptr) MoveTo(mActor->GetPosition(), mActor->GetHeading());
        return;
    }
    const cBattleBastien* battle = Battle();
    // The node's own heading is relative to the battle's: 0.5 in the node and 1.0 in the battle
    // make 1.5. An unset rotation counts as 0, which leaves the battle's heading alone.
    const float own = at->mRotation == BOSS_INVALID_POSITION ? 0.0f : at->mRotation.y;
    MoveTo(at->mLocation, useNodeHeading ? own + (battle != nullptr ? battle->mHeading : 0.0f) : heading);
}

void cNPCAIBastienLogic::Hold(cGameActor* actor, tActorCommand* command) {
    // His own place becomes the destination, so an earlier one is dropped before the mover is
    // updated.
    MoveTo(actor->GetPosition(), actor->GetHeading());
    if (mMover != nullptr) mMover->Update();
    command->RequestAnimState(ANIM_LOCOMOTION);
}

// ---- The arbitration ----

int32_t cNPCAIBastienLogic::RunState(int32_t state, cGameActor* actor, tActorCommand* command) {
    cNPCAIBastienStateData* block = Block();
    if (block == nullptr || actor == nullptr || command == nullptr) return state;
    const cBattleInterface* battle = Battle();
    const float start = Tuning().mChefStartTime;
    // For the first stretch of the battle he waits, unless a hit has been recorded in that time,
    // which wakes him early. Without a battle he stays passive.
    const bool passive =
        battle == nullptr || (battle->mElapsed < start && CountRecentHitsAll(start, -1.0f, NO_LIMIT) == 0);
    // This comes before the arbitration and returns Idle, so it ends whatever state was running, a
    // grapple included.
    if (Tuning().mChefDisable || block->mReady == 0 || passive) {
        Hold(actor, command);
        return STATE_IDLE;
    }
    if (IsTargetDown()) {
        // The recorded hits of a downed target are emptied, so pressure built up before the fall
        // does not set off a clearout or a block afterwards.
        if (tBossTargetCandidate* candidate = mStateInfo->FindCandidate(mTarget)) candidate->mFirstList.Init();
        block->mApproach = false;
    } else if (!IsUnderRangedAttack()) {
        block->mApproach = false;
    }
    if (!IsFirstFrame()) {
        // A new winner is returned without being run, since its own method counts on starting with
        // IsFirstFrame.
        const int32_t winner = ArbitrateState(state);
        if (winner != state) return winner;
    }
    switch (state) {
        case STATE_IDLE: return RunIdle(actor, command);
        case STATE_DEAD: return RunDead(actor, command);
        case STATE_DEBUG: return RunDebug(actor, command);
        case STATE_MELEE: return RunMelee(actor, command);
        case STATE_CHARGE: return RunCharge(actor, command);
        case STATE_RETREAT: return RunRetreat(actor, command);
        case STATE_CLEAROUT: return RunClearout(actor, command);
        case STATE_SCRIPTED: return RunScripted(actor, command);
        case STATE_THROW_PROP: return RunThrowProp(actor, command);
        case STATE_MELEE_BLOCK: return RunMeleeBlock(actor, command);
        case STATE_REACT_TO_HIT: return RunReactToHit(actor, command);
        case STATE_GET_BETTER_POSITION: return RunGetBetterPosition(actor, command);
        default: return state;
    }
}

int32_t cNPCAIBastienLogic::ArbitrateState(int32_t state) {
    const cNPCAIBastienStateData* block = Block();
    // Ties go to the earlier offer. In a charge under pressure both Charge and the throw may ask
    // for 12, and the charge goes on because it is offered first.
    tStateChoice choice{state};
    choice.Offer(STATE_IDLE, IdlePriority());
    choice.Offer(STATE_DEAD, DeadPriority());
    // 14 is above what the other states can ask for, so the debug switch overrides them, death
    // included.
    choice.Offer(STATE_DEBUG, Tuning().mChefEnableDebug ? 14 : 0);
    choice.Offer(STATE_MELEE, MeleePriority());
    choice.Offer(STATE_CHARGE, ChargePriority());
    choice.Offer(STATE_RETREAT, RetreatPriority());
    choice.Offer(STATE_CLEAROUT, ClearoutPriority());
    // Keeps a running grapple going but cannot begin one: Scripted is entered through RunCharge's
    // return value.
    choice.Offer(STATE_SCRIPTED, CurrentStateId() == STATE_SCRIPTED ? 12 : 0);
    choice.Offer(STATE_THROW_PROP, ThrowPropPriority());
    choice.Offer(STATE_MELEE_BLOCK, MeleeBlockPriority());
    choice.Offer(STATE_REACT_TO_HIT, ReactToHitPriority());
    // With 2 against Idle's usual 1 this is what he does when nothing else applies. During an
    // approach it gives way, and Idle's 5 walks him to the target instead.
    choice.Offer(STATE_GET_BETTER_POSITION, block != nullptr && !block->mApproach ? 2 : 0);
    return choice.mState;
}

int32_t cNPCAIBastienLogic::IdlePriority() {
    // A dead target ends the fight by holding Idle at 13, but a grapple is left to finish through
    // RunScripted, which notices that the target cannot be engaged.
    if (mTarget != nullptr && mTarget->GetStatusInfo().mDead && CurrentStateId() != STATE_SCRIPTED) return 13;
    const cNPCAIBastienStateData* block = Block();
    // The 5 lies above a retreat (3) and the weaker block (4), and below melee (6) and a throw
    // (7).
    return block != nullptr && block->mApproach ? 5 : 1;
}

int32_t cNPCAIBastienLogic::DeadPriority() {
    // Once in Dead he stays there, even if the status flag were cleared.
    return CurrentStateId() == STATE_DEAD || (mActor != nullptr && mActor->GetStatusInfo().mDead) ? 13 : 0;
}

int32_t cNPCAIBastienLogic::MeleePriority() {
    if (!CanEngage(mTarget)) return 0;
    const int32_t state = CurrentStateId();
    // A slash under way keeps its priority without the tests below, so a target stepping back does
    // not cut the swing short. A state with a higher number still can.
    if (state == STATE_MELEE && mDesiredAnimState == ANIM_SLASH) return 6;
    const float lockout = static_cast<float>(Tuning().mTimeToDisableAttacksForRetreat);
    const tBossTargetCandidate* candidate = mStateInfo->FindCandidate(mTarget);
    const bool recentlyDown = candidate != nullptr && WasDownWithin(*candidate, lockout);
    // After a knockdown or a grapple the target gets a pause from melee; the same number of
    // seconds serves both.
    if (recentlyDown || state == STATE_SCRIPTED || TimeSinceBossState(mActor, STATE_SCRIPTED) < lockout) return 0;
    const float d2 = TargetDistanceSq();
    const float throwMin = Tuning().mMinThrowRange;
    // The minimum throw range divides the two attacks: melee inside it, ordinary throws at a
    // target on foot outside it. With 3 as the range the bound on the squared distance is 9.
    if (d2 > throwMin * throwMin) return 0;
    // A target on a vehicle need not be visible but must already be within reach; one on foot must
    // be seen and may still be walked up to.
    if (IsTargetOnVehicle()) {
        const float reach = Tuning().mMeleeRange;
        if (d2 > reach * reach) return 0;
    } else if (candidate == nullptr || !candidate->mVisible.IsTrue()) {
        return 0;
    }
    if (state == STATE_CHARGE || (state == STATE_RETREAT && TimeInState() < lockout)) return 0;
    // Against a target outside the kitchen he gives up melee once his last retreat lies more than
    // 16 seconds back, which lets the lower Retreat come up.
    if (!IsInKitchen(mTarget) && TimeSinceBossState(mActor, STATE_RETREAT) > 16.0f) return 0;
    return 6;
}

int32_t cNPCAIBastienLogic::ChargePriority() {
    if (!CanEngage(mTarget)) return 0;
    // A running charge holds at 12, without the tests for starting one. RunCharge ends it itself
    // on a timeout or when the target gets up.
    if (CurrentStateId() == STATE_CHARGE) return 12;
    if (!BossStateDelayElapsed(mActor, STATE_CHARGE) || !IsTargetDown() ||
        mTarget->GetStatusInfo().IsInAnimStateSet173())
        return 0;
    const float throwMin = Tuning().mMinThrowRange;
    if (TargetDistanceSq() > throwMin * throwMin) return 0;
    // The height is tested apart from the distance, so a downed target on another level, say 0.3
    // higher, is not charged.
    return std::fabs(mTarget->GetPosition().y - mActor->GetPosition().y) <= 0.25f ? 10 : 0;
}

int32_t cNPCAIBastienLogic::RetreatPriority() {
    // A retreat keeps its 3 until he is hit during the retreat animation; from then on it has to
    // qualify again like a new one.
    if (CurrentStateId() == STATE_RETREAT && !(mAnimState == ANIM_RETREAT && mActor->GetStatusInfo().mPendingHit))
        return 3;
    const cBattleInterface* battle = Battle();
    // Retreats are held back for three times the opening wait: with a start time of 5 none begins
    // before 15 seconds.
    if (battle == nullptr || battle->mElapsed < 3.0f * Tuning().mChefStartTime) return 0;
    return IsTargetDown() || BossStateDelayElapsed(mActor, STATE_RETREAT) ? 3 : 0;
}

int32_t cNPCAIBastienLogic::ClearoutPriority() {
    if (!CanEngage(mTarget)) return 0;
    if (CurrentStateId() == STATE_CLEAROUT) return 9;
    if (!BossStateDelayElapsed(mActor, STATE_CLEAROUT)) return 0;
    // A zombie in front is reason enough by itself, so it is tested before the pressure and the
    // target's distance. The state's delay above still applies.
    if (IsZombieInFront()) return 9;
    if (!NeedsClearout() || IsTargetDown()) return 0;
    const float reach = Tuning().mMeleeRange;
    return TargetDistanceSq() <= reach * reach ? 9 : 0;
}

int32_t cNPCAIBastienLogic::ThrowPropPriority() {
    if (!CanEngage(mTarget)) return 0;
    const int32_t state = CurrentStateId();
    const bool ranged = IsUnderRangedAttack();
    const bool crowded = NeedsClearout();
    // A throw whose animation has begun is not tested again, so losing sight of the target does
    // not stop it. Under pressure it rises from 7 to 12 and can then be outbid only by the states
    // above that.
    if (state == STATE_THROW_PROP &&
        (mDesiredAnimState == ANIM_THROW_WINDUP || mDesiredAnimState == ANIM_THROW_RELEASE ||
         mDesiredAnimState == ANIM_THROW_RECOVERY))
        return ranged || crowded ? 12 : 7;
    // A retreat gives way to a throw only if his last hit reaction is more recent than the start
    // of the retreat, and not during the retreat animation.
    if (state == STATE_RETREAT &&
        (mDesiredAnimState == ANIM_RETREAT || TimeSinceBossState(mActor, STATE_REACT_TO_HIT) > TimeInState()))
        return 0;
    const tBossTargetCandidate* candidate = mStateInfo->FindCandidate(mTarget);
    if (candidate == nullptr) return 0;
    if (WasDownWithin(*candidate, 4.0f)) return 0;
    const bool onFoot = !IsTargetOnVehicle();
    // The target must have been in view for 1.5 seconds: last out of sight at 10.0, he can be
    // thrown at from 11.5. This spares someone who just stepped around a corner.
    if (onFoot && (!candidate->mVisible.IsTrue() || mClock - candidate->mVisible.mFalseTime < 1.5f)) return 0;
    const cNPCAIBastienStateData* block = Block();
    // RunThrowProp sets the approach itself on its first frame under ranged fire, so the running
    // throw has to be exempt or it would cancel itself.
    if (block != nullptr && block->mApproach && state != STATE_THROW_PROP) return 0;
    const float d2 = TargetDistanceSq();
    if (onFoot) {
        // For a shooter on foot the clear line between the two bones decides alone, and the
        // minimum range, the delays and the higher priority below do not apply. Without a mover
        // world the line counts as blocked.
        if (ranged) {
            cBossMoverWorld* world = GetBossMoverWorld();
            const bool clear =
                world != nullptr && world->IsClearLineBetween(*mActor, BossUtilGetBonePosition(mActor, SIGHT_BONE),
                                                              BossUtilGetBonePosition(mTarget, SIGHT_BONE), 0, 0.0f);
            return clear ? 7 : 0;
        }
        const float throwMin = Tuning().mMinThrowRange;
        if (d2 < throwMin * throwMin) return 0;
    }
    if (ranged || crowded) {
        // Ranged fire reaches this part only with a target on a vehicle, as the branch above has
        // returned for one on foot. Close pressure comes here in both cases.
        if (!mTarget->IsPlayer()) return 12;
        if (crowded && !ranged) return 12;
        if (state == STATE_MELEE_BLOCK) return 0;
        // Blocks and throws alternate: if the last throw is more recent than the last block, a
        // block has to come first.
        if (TimeSinceBossState(mActor, STATE_MELEE_BLOCK) > TimeSinceBossState(mActor, STATE_THROW_PROP)) return 0;
        return 12;
    }
    // Outside the kitchen a fixed 3 seconds replaces the delay from the state's definition.
    if (!IsInKitchen(mTarget)) {
        if (TimeSinceBossState(mActor, STATE_THROW_PROP) < 3.0f) return 0;
    } else if (!BossStateDelayElapsed(mActor, STATE_THROW_PROP)) {
        return 0;
    }
    if (TimeSinceBossState(mActor, STATE_SCRIPTED) < static_cast<float>(Tuning().mTimeToDisableAttacksForRetreat))
        return 0;
    const float throwMax = Tuning().mMaxThrowRange;
    return d2 > throwMax * throwMax ? 0 : 7;
}

int32_t cNPCAIBastienLogic::MeleeBlockPriority() {
    if (!CanEngage(mTarget)) return 0;
    const float d2 = TargetDistanceSq();
    // The distance can be -1 for a target without a candidate, so the root is taken just for
    // positive values.
    const float distance = d2 > 0.0f ? std::sqrt(d2) : 0.0f;
    const float far = 0.75f * Tuning().mMaxThrowRange;
    // The figures grow with the distance: at 20 the aim test gets 2.0 and hits count for the last
    // 3.0 seconds. With a maximum throw range of 20, the target has to be more than 15 away.
    const bool threat =
        !IsInKitchen(mTarget) && distance > far &&
        (IsBeingAimedAt(mActor, mTarget, 0.1f * distance) || CountRecentHitsAll(0.15f * distance, far, NO_LIMIT) >= 1);
    const int32_t state = CurrentStateId();
    // Once the block or dodge animation is on, the state is held at 12; its time limit in
    // RunMeleeBlock is what ends it.
    if (state == STATE_MELEE_BLOCK && (mDesiredAnimState == ANIM_BLOCK || mDesiredAnimState == ANIM_DODGE)) return 12;
    // After a block, the next one needs a hit reaction in between, so he does not raise his guard
    // over and over.
    if (state != STATE_REACT_TO_HIT &&
        TimeSinceBossState(mActor, STATE_REACT_TO_HIT) > TimeSinceBossState(mActor, STATE_MELEE_BLOCK))
        return 0;
    // Heavy fire makes the block win over a throw at 7; the mere threat below gives 4, which melee
    // and throws both beat.
    if (IsUnderRangedAttack()) return 12;
    if (threat) return 4;
    return CountRecentHitsAll(Tuning().mClearoutOutOfRangeTime, Tuning().mMeleeRange, NO_LIMIT) >= 1 ? 4 : 0;
}

int32_t cNPCAIBastienLogic::ReactToHitPriority() {
    const int32_t state = CurrentStateId();
    // A clearout, running or due, is not interrupted by hits, as those very hits are what calls
    // for it.
    if (state == STATE_CLEAROUT || NeedsClearout()) return 0;
    const cHumanStatusInfo& status = mActor->GetStatusInfo();
    const bool bullet = IsBulletHit(status.mRequestedReaction);
    // While he blocks, bullets do not stagger him. Other pending hits can, subject to the tests
    // below.
    if (state == STATE_MELEE_BLOCK && (!status.mPendingHit || bullet)) return 0;
    // Holds the reaction until its animation is done, also after the pending hit has been cleared.
    if (state == STATE_REACT_TO_HIT && mAnimState == ANIM_HIT) return 12;
    const cNPCAIBastienStateData* block = Block();
    if ((block != nullptr && block->mApproach) || !status.mPendingHit) return 0;
    if (block != nullptr && state == STATE_RETREAT && block->mRetreatWatch.mElapsed < block->mRetreatWatch.mLimit)
        return 0;
    // RunMeleeBlock starts this watch when a block runs out; until its limit bullets cause no
    // reaction, while other hits still do.
    if (block != nullptr && block->mBulletWatch.mElapsed < block->mBulletWatch.mLimit && bullet) return 0;
    if (state == STATE_CHARGE && mActor->HasActiveAnimEvent(EVENT_CHARGE_NO_REACTION)) return 0;
    return 8;
}

// ---- The states ----

int32_t cNPCAIBastienLogic::RunIdle(cGameActor* actor, tActorCommand* command) {
    cNPCAIBastienStateData* block = Block();
    const bool approach = block->mApproach && mTarget != nullptr;
    MoveTo(approach ? mTarget->GetPosition() : actor->GetPosition(), actor->GetHeading());
    // The mover returns whether he still gets anywhere. When he does not, the approach ends, and
    // the next arbitration can offer a better position.
    const bool progress = mMover->Update();
    command->RequestAnimState(ANIM_LOCOMOTION);
    if (!progress) block->mApproach = false;
    return STATE_IDLE;
}

int32_t cNPCAIBastienLogic::RunDead(cGameActor* actor, tActorCommand* command) {
    (void)actor;
    // Forced on the first frame only, so the death animation starts at once but is not restarted
    // on the frames after it.
    command->RequestAnimState(ANIM_DEATH).mForce = IsFirstFrame();
    return STATE_DEAD;
}

int32_t cNPCAIBastienLogic::RunDebug(cGameActor* actor, tActorCommand* command) {
    MoveTo(mTarget != nullptr ? mTarget->GetPosition() : actor->GetPosition(), actor->GetHeading());
    mMover->Update();
    command->RequestAnimState(ANIM_LOCOMOTION);
    return STATE_DEBUG;
}

int32_t cNPCAIBastienLogic::RunMelee(cGameActor* actor, tActorCommand* command) {
    const float maxTime = CurrentMaxTime();
    // Ending in Idle hands the choice back to the arbitration, which may pick melee again if its
    // conditions hold.
    if ((maxTime > 0.0f && TimeInState() > maxTime) || mTarget->GetStatusInfo().IsInAnimStateSet156())
        return STATE_IDLE;
    MoveTo(mTarget->GetPosition(), HeadingToTarget());
    const float reach = Tuning().mMeleeRange;
    // Both distance and facing must fit before he strikes. On that frame the mover is not updated,
    // so he does not walk on under the slash.
    if (TargetDistanceSq() < reach * reach && std::fabs(TargetBearing()) < Tuning().mMeleeAngle) {
        command->RequestAnimState(ANIM_SLASH).mTarget = mTarget;
        Block()->mApproach = false;
        return STATE_MELEE;
    }
    mMover->Update();
    command->RequestAnimState(ANIM_LOCOMOTION);
    (void)actor;
    return STATE_MELEE;
}

int32_t cNPCAIBastienLogic::RunCharge(cGameActor* actor, tActorCommand* command) {
    cNPCAIBastienStateData* block = Block();
    const float maxTime = CurrentMaxTime();
    if (IsFirstFrame()) {
        // The grapple is a matter of chance: with 30 in the tuning a draw of 45 sends him to
        // Retreat. It is drawn on the first frame alone; a draw on each frame would make a charge
        // ever less likely to last.
        if (BossRandomFloat(100.0f) > Tuning().mChefGrappleChance) return STATE_RETREAT;
        // Cleared so that a grab can only follow an event seen during this charge, not one left
        // from the last.
        block->mGrabVariant = 0;
        BossUtilSetCollisionGroup(actor, mTarget, maxTime);
    }
    const bool low = mTarget->HasActiveAnimEvent(EVENT_GRAB_LOW);
    const bool high = mTarget->HasActiveAnimEvent(EVENT_GRAB_HIGH);
    if (maxTime > 0.0f && TimeInState() > maxTime) return STATE_RETREAT;
    // The event in the target's animation decides which grab fits. The choice stays in the block
    // after the event has passed, and RunScripted picks its animations by it.
    if (low) {
        block->mGrabVariant = 2;
        BossUtilRequestActionInPlace(mTarget, 511, 24);
    } else if (high) {
        block->mGrabVariant = 1;
        BossUtilRequestActionInPlace(mTarget, 512, 24);
    } else if (!IsTargetDown()) {
        return STATE_RETREAT;
    }
    MoveTo(mTarget->GetPosition(), actor->GetHeading());
    // The grab needs both the arrival and a chosen variant, so reaching a target who still lies
    // there without an event keeps him in Charge.
    const bool grab = mMover->HasArrived(1.0f) && block->mGrabVariant != 0;
    mMover->Update();
    command->RequestAnimState(ANIM_LOCOMOTION);
    return grab ? STATE_SCRIPTED : STATE_CHARGE;
}

int32_t cNPCAIBastienLogic::RunRetreat(cGameActor* actor, tActorCommand* command) {
    cNPCAIBastienStateData* block = Block();
    // The node is chosen on entry and kept, as a new search on each frame could send him back and
    // forth. If none was found, the search is repeated.
    if (IsFirstFrame() || NodeAt(block->mNode) == nullptr)
        block->mNode = FindRetreatNode(actor, Tuning().mRetreatnodeMinSearchDist, Tuning().mReteratnodeMaxSearchDist);
    MoveToNodeFacing(block->mNode, true, 0.0f);
    if (tActorCommand::IsAnimStateFinishing(actor, ANIM_RETREAT)) return STATE_IDLE;
    // Both the playing and the desired state must be the retreat animation, so the battle is told
    // of the retreat only when it is truly under way.
    if (mAnimState == ANIM_RETREAT && mDesiredAnimState == ANIM_RETREAT) {
        if (cBattleBastien* battle = Battle()) battle->mRetreated = true;
        command->RequestAnimState(ANIM_RETREAT);
    } else if (mMover->HasArrived(1.0f)) {
        // On arrival he may turn up to a half turn, enough to reach the node's heading from
        // whatever side he came.
        cBossGoal::tParams& request = command->RequestAnimState(ANIM_RETREAT);
        request.mHeading = mMover->mTargetHeading;
        request.mMaxTurn = HALF_TURN_RADIANS;
        request.mTurnToTarget = true;
        request.mStartAtTime = true;
    } else {
        mMover->Update();
        command->RequestAnimState(ANIM_LOCOMOTION);
    }
    return STATE_RETREAT;
}

int32_t cNPCAIBastienLogic::RunClearout(cGameActor* actor, tActorCommand* command) {
    cNPCAIBastienStateData* block = Block();
    // Decided once for the whole state, because the zombie may die or move during the swing and
    // the strike must not change to the other animation.
    if (IsFirstFrame()) block->mZombieClearout = IsZombieInFront();
    // Against a zombie he strikes from where he stands; against the target he keeps a destination
    // and closes in first.
    if (!block->mZombieClearout) MoveTo(mTarget->GetPosition(), HeadingToTarget());
    const int32_t strike = block->mZombieClearout ? ANIM_CLEAROUT_ZOMBIE : ANIM_CLEAROUT;
    // From here on the strike is already playing: it is requested again until it finishes, and
    // range and angle no longer matter.
    if (mAnimState == strike) {
        // Emptying the hits keeps the same pressure from calling for another clearout right away.
        if (mTarget->GetStatusInfo().IsInAnimStateSet249())
            if (tBossTargetCandidate* candidate = mStateInfo->FindCandidate(mTarget)) candidate->mFirstList.Init();
        command->RequestAnimState(strike);
        return tActorCommand::IsAnimStateFinishing(actor, strike) ? STATE_IDLE : STATE_CLEAROUT;
    }
    const float reach = Tuning().mMeleeRange;
    if (block->mZombieClearout) {
        command->RequestAnimState(ANIM_CLEAROUT_ZOMBIE);
    } else if (TargetDistanceSq() <= reach * reach && std::fabs(TargetBearing()) <= Tuning().mMeleeAngle) {
        command->RequestAnimState(ANIM_CLEAROUT).mTarget = mTarget;
    } else {
        mMover->Update();
        command->RequestAnimState(ANIM_LOCOMOTION);
    }
    return STATE_CLEAROUT;
}

int32_t cNPCAIBastienLogic::RunScripted(cGameActor* actor, tActorCommand* command) {
    cNPCAIBastienStateData* block = Block();
    const bool high = block->mGrabVariant == 1;
    // The animations go in pairs with the variant. Variant 1 uses 15 and 17 for him and 488 and
    // 477 for the target; variant 2 uses 16 and 18 with 489 and 476.
    const int32_t grabEnd = high ? 15 : 16, hold = high ? 17 : 18, held = high ? 488 : 489, released = high ? 477 : 476;
    // The hold breaks after two hits since the state began, from whichever attacker and distance,
    // in grapple phase 3 or 4, or once the target cannot be engaged.
    const bool broken = CountRecentHitsAll(TimeInState(), -1.0f, NO_LIMIT) >= 2 || block->mGrapplePhase == 3 ||
                        block->mGrapplePhase == 4 || !CanEngage(mTarget);
    // The animation swaps food and pan, so showing one goes with hiding the other.
    if (actor->HasActiveAnimEvent(EVENT_FOOD_ON)) {
        SetPropAttached(PROP_GRAPPLE_FOOD, true);
        SetPropAttached(PROP_PAN, false);
    } else if (actor->HasActiveAnimEvent(EVENT_FOOD_OFF)) {
        SetPropAttached(PROP_GRAPPLE_FOOD, false);
        SetPropAttached(PROP_PAN, true);
    }
    // The opposite of the target's heading, so that the two face each other.
    const float awayHeading = mTarget->GetHeading() + HALF_TURN_RADIANS;
    if (IsFirstFrame()) {
        NPCAIPlayAudio(actor, "RerodiChefFoodShovel", 0.0f);
        block->mGrapplePhase = 0;
        block->mGrabPending = true;
        command->RequestAnimState(ANIM_GRAB_LUNGE).mStartAtTime = true;
        // The charge's collision group ends before the grapple's own is set; the -1 replaces the
        // charge's time limit.
        BossUtilEndCollisionGroup(actor);
        BossUtilSetCollisionGroup(actor, mTarget, -1.0f);
        return STATE_SCRIPTED;
    }
    // The finished lunge is the catch: the minigame starts, the target is recorded as held, and
    // both get their matching animations. Phase 1 is set first, so this runs once per grapple.
    if (block->mGrapplePhase == 0 && tActorCommand::IsAnimStateFinishing(actor, ANIM_GRAB_LUNGE)) {
        block->mGrapplePhase = 1;
        BossUtilBeginBossMinigame(actor, mTarget, true, Tuning().mChefMinigameWiggles, Tuning().mChefMinigameTime,
                                  false);
        mStateInfo->mHeldActor = tActorHandle::Of(mTarget);
        BossUtilRequestPartnerAction(mTarget, actor, held, hold, mTarget->GetPosition(), mTarget->GetHeading(), 30);
        return STATE_SCRIPTED;
    }
    // Reached after the hold has broken. It must come before the phase test, because the phase
    // stays at 1 or more and the break would otherwise be carried out again on each frame.
    if (!block->mGrabPending) {
        cBossGoal::tParams& request = command->RequestAnimState(grabEnd);
        request.mHeading = awayHeading;
        request.mMaxTurn = HALF_TURN_RADIANS;
        request.mTurnToTarget = true;
        if (tActorCommand::IsAnimStateFinishing(actor, grabEnd)) {
            BossUtilEndCollisionGroup(actor);
            command->RequestAnimState(ANIM_LOCOMOTION);
            return STATE_IDLE;
        }
        return STATE_SCRIPTED;
    }
    if (block->mGrapplePhase >= 1) {
        if (broken) {
            BossUtilEndBossMinigame(actor, mTarget, false);
            mStateInfo->mHeldActor = tActorHandle();
            // The partner scripts are cleared before the target gets his release action below, so
            // that the new request is not cleared with them.
            BossUtilClearPartnerScriptInfo(actor, mTarget);
            BossUtilSetCollisionGroup(actor, mTarget, 1.1f);
            cBossGoal::tParams& request = command->RequestAnimState(grabEnd);
            request.mHeading = awayHeading;
            request.mMaxTurn = HALF_TURN_RADIANS;
            request.mTurnToTarget = true;
            // Marks the break as done; the frames after it just play the ending and then return to
            // Idle.
            block->mGrabPending = false;
            if (!CanEngage(mTarget))
                BossUtilRequestActionInPlace(mTarget, held, 8);
            else
                BossUtilRequestActionInPlace(mTarget, released, 10);
        } else {
            // Repeats what is already wanted, so the hold goes on without a change of animation.
            command->RequestAnimState(mDesiredAnimState);
        }
        return STATE_SCRIPTED;
    }
    // The lunge has not caught the target yet.
    if (tActorCommand::IsAnimStateFinishing(actor, grabEnd)) {
        BossUtilClearPartnerScriptInfo(actor, mTarget);
        return STATE_RETREAT;
    }
    if (mDesiredAnimState == ANIM_GRAB_LUNGE) {
        COORD3 step = mTarget->GetPosition() - actor->GetPosition();
        const float length = step.Length();
        // Directions longer than 1 are cut to 1, so he moves at most 0.1 a frame: 0.1 from 3 away,
        // and 0.05 from 0.5 away, which keeps him from overshooting the target.
        if (length > 1.0f) step = step * (1.0f / length);
        cBossGoal::tParams& request = command->RequestAnimState(ANIM_GRAB_LUNGE);
        request.mPosition = actor->GetPosition() + step * 0.1f;
        request.mHeading = awayHeading;
        request.mMaxTurn = GRAB_HEADING_TOLERANCE;
        request.mSetPosition = true;
        request.mTurnToTarget = true;
    }
    return STATE_SCRIPTED;
}

int32_t cNPCAIBastienLogic::RunThrowProp(cGameActor* actor, tActorCommand* command) {
    cNPCAIBastienStateData* block = Block();
    const bool first = IsFirstFrame();
    if (first) {
        NPCAIPlayAudio(actor, "RerodiRange", 0.5f);
        // The weapon and its record must stand before AimThrow below, which creates the props from
        // that record on this same frame.
        ChooseThrowWeapon();
        // Takes effect after the throw: the current one is exempt in ThrowPropPriority, and then
        // Idle walks him toward the shooter.
        if (IsUnderRangedAttack()) block->mApproach = true;
    }
    if (actor->HasActiveAnimEvent(EVENT_PAN_OFF))
        SetPropAttached(PROP_PAN, false);
    else if (actor->HasActiveAnimEvent(EVENT_PAN_ON))
        SetPropAttached(PROP_PAN, true);
    for (const tPropEvent& event : THROW_PROP_EVENTS) {
        if (!actor->HasActiveAnimEvent(event.mHash)) continue;
        SetPropAttached(event.mSlot, event.mShow);
        break;
    }
    const tBossThrowDescription& record = mStateInfo->mLogicRecords.mThrow;
    // The release event alone is not enough; the record's count of created props must be down to 0
    // as well.
    const bool release = actor->HasActiveAnimEvent(EVENT_THROW_RELEASE) && record.mPropsCreated <= 0;
    // True during the whole wind-up, so prop creation is called on each of those frames and not
    // just on the first.
    AimThrow(first || mDesiredAnimState == ANIM_THROW_WINDUP);
    if (tActorCommand::IsAnimStateFinishing(actor, ANIM_THROW_RELEASE)) return STATE_IDLE;
    int32_t anim = ANIM_THROW_WINDUP;
    // The order settles overlaps: a wind-up that ran out goes to recovery even if the release
    // event is active, and a release that has begun is kept.
    if (tActorCommand::IsAnimStateFinishing(actor, ANIM_THROW_WINDUP))
        anim = ANIM_THROW_RECOVERY;
    else if (first)
        anim = ANIM_THROW_WINDUP;
    else if (release || mDesiredAnimState == ANIM_THROW_RELEASE)
        anim = ANIM_THROW_RELEASE;
    else if (mDesiredAnimState == ANIM_THROW_RECOVERY)
        anim = ANIM_THROW_RECOVERY;
    cBossGoal::tParams& request = command->RequestAnimState(anim);
    request.mHeading = HeadingToTarget();
    request.mMaxTurn = THROW_HEADING_TOLERANCE;
    request.mTurnToTarget = true;
    return STATE_THROW_PROP;
}

int32_t cNPCAIBastienLogic::RunMeleeBlock(cGameActor* actor, tActorCommand* command) {
    cNPCAIBastienStateData* block = Block();
    const float maxTime = CurrentMaxTime();
    if (maxTime > 0.0f && TimeInState() > maxTime) {
        // Starts the time in which bullets cause no hit reaction, whether he leaves the block now
        // or stays in it.
        block->mBulletWatch.mElapsed = 0.0f;
        block->mBulletWatch.mLimit = Tuning().mTimeToIgnoreBullets;
        const COORD3 to = mTarget->GetPosition() - actor->GetPosition();
        const float d = to.Length();
        const float far = 0.75f * Tuning().mMaxThrowRange;
        // When the time is up he still keeps blocking if the target is outside the kitchen, far
        // off, and either aiming at him or still hitting him.
        if (IsInKitchen(mTarget) || d <= far ||
            (!IsBeingAimedAt(actor, mTarget, 0.1f * d) && CountRecentHitsAll(0.15f * d, far, NO_LIMIT) == 0)) {
            NPCAIPlayAudio(actor, "RerodiDodge", 0.0f);
            return STATE_IDLE;
        }
        cBossGoal::tParams& request = command->RequestAnimState(ANIM_BLOCK);
        request.mTarget = mTarget;
        block->mDodge = false;
    }
    cBossGoal::tParams& request = command->RequestAnimState(block->mDodge ? ANIM_DODGE : ANIM_BLOCK);
    request.mHeading = HeadingToTarget();
    request.mMaxTurn = HALF_TURN_RADIANS;
    request.mTurnToTarget = true;
    // A dodge is used up by one request, so the next frame asks for the block.
    block->mDodge = false;
    return STATE_MELEE_BLOCK;
}

int32_t cNPCAIBastienLogic::RunReactToHit(cGameActor* actor, tActorCommand* command) {
    cNPCAIBastienStateData* block = Block();
    const bool player = mTarget != nullptr && mTarget->IsPlayer();
    // After a quarter of the hit animation a bullet from a player turns the reaction into a block,
    // without waiting for its end.
    if (mAnimState == ANIM_HIT && mAnimNormalizedTime > 0.25f && player && block->mHitReactionBlock) {
        block->mHitReactionBlock = false;
        return STATE_MELEE_BLOCK;
    }
    if (tActorCommand::IsAnimStateFinishing(actor, ANIM_HIT)) {
        if (player && block->mHitReactionBlock) {
            block->mHitReactionBlock = false;
            return STATE_MELEE_BLOCK;
        }
        // An interrupted retreat is not resumed but goes through Idle; other states are taken up
        // again where the reaction broke in.
        if (mStateInfo->GetPreviousStateId() == STATE_RETREAT) return STATE_IDLE;
        return mStateInfo->RevertState(actor, mClock, false);
    }
    // Remembered here because the pending hit may be gone by the time the reaction is a quarter
    // through. The flag is cleared when the block it leads to is returned.
    if (IsBulletHit(actor->GetStatusInfo().mRequestedReaction) && actor->GetStatusInfo().mPendingHit)
        block->mHitReactionBlock = true;
    cBossGoal::tParams& request = command->RequestAnimState(ANIM_HIT);
    request.mNetworkSync = request.mDefaultForce = true;
    return STATE_REACT_TO_HIT;
}

int32_t cNPCAIBastienLogic::RunGetBetterPosition(cGameActor* actor, tActorCommand* command) {
    cNPCAIBastienStateData* block = Block();
    const bool kitchenTarget = mTarget != nullptr && block->mKitchenCount > 0 && IsInKitchen(mTarget);
    // Where to go without a usable node: toward a target in the kitchen, or else nowhere.
    const COORD3 fallback = kitchenTarget ? mTarget->GetPosition() : actor->GetPosition();
    if (IsFirstFrame()) {
        // The search starts at 1.2 times the minimum throw range, 6 for a range of 5, measured
        // from where he stands now.
        block->mNode = FindThrowNode(actor, 1.2f * Tuning().mMinThrowRange, Tuning().mBossnodeMaxSearchDist);
        const cBossNode* node = NodeAt(block->mNode);
        block->mDestination = node != nullptr ? node->mLocation : fallback;
    }
    const cBossNode* node = NodeAt(block->mNode);
    const float reach = Tuning().mMeleeRange;
    // Once within melee reach of the node he turns to the fallback. With his own place as fallback
    // he stops there, and the mover's lack of progress ends the state.
    if (node == nullptr || FlatDistanceSq(actor->GetPosition(), node->mLocation) <= reach * reach)
        block->mDestination = fallback;
    MoveTo(block->mDestination, HeadingToTarget());
    const bool progress = mMover->Update();
    command->RequestAnimState(ANIM_LOCOMOTION);
    return progress ? STATE_GET_BETTER_POSITION : STATE_IDLE;
}

void cNPCAIBastienLogic::OnStateChange(int32_t oldState, int32_t newState) {
    cNPCAIBastienStateData* block = Block();
    if (block == nullptr || mActor == nullptr) return;
    // A throw may be cut off before its animation events have put the props back, so the pan is
    // shown and the throwing props are hidden here. On death they stay as they are.
    if (oldState == STATE_THROW_PROP && newState != STATE_DEAD) {
        SetPropAttached(PROP_PAN, true);
        for (int32_t slot : {PROP_THROWING_PAN, PROP_STACK_OF_DISHES, PROP_KNIFE_LEFT, PROP_KNIFE_RIGHT})
            SetPropAttached(slot, false);
    }
    // A charge that did not lead to a grapple gives up its collision group and takes a short one
    // of a second, and the target is freed from the action the grab had asked of him.
    if (oldState == STATE_CHARGE && newState != STATE_SCRIPTED) {
        BossUtilEndCollisionGroup(mActor);
        BossUtilSetCollisionGroup(mActor, mTarget, 1.0f);
        BossUtilClearScriptInfo(mTarget);
    }
    // What follows undoes a grapple, however it ended. Most of it may have been done by
    // RunScripted already; it is repeated for a grapple that was cut off.
    if (oldState != STATE_SCRIPTED) return;
    BossUtilEndCollisionGroup(mActor);
    BossUtilSetCollisionGroup(mActor, mTarget, 1.0f);
    BossUtilClearScriptInfo(mActor);
    BossUtilClearScriptInfo(mTarget);
    BossUtilClearAnimPartner(mActor, mTarget);
    SetPropAttached(PROP_GRAPPLE_FOOD, false);
    SetPropAttached(PROP_PAN, true);
    // Left in phase 1 or 2, the minigame may still be running and is ended by force. The release
    // actions below are then skipped.
    if (block->mGrapplePhase == 1 || block->mGrapplePhase == 2) {
        if (cKCMinigameInterface* game = mActiveScene != nullptr ? mActiveScene->GetKCMinigameInterface() : nullptr)
            game->ForceFinished();
        return;
    }
    if (mTarget == nullptr) return;
    const cAnimStateController* main = mTarget->GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER);
    // A target still wanting the held animation would remain stuck in it, so he is given the
    // release at the stored place and heading.
    if (CanEngage(mTarget) && main != nullptr && main->mDesiredState == 489) {
        BossUtilRequestActionAt(mTarget, 476, block->mReleasePosition, block->mReleaseHeading, 4);
        return;
    }
    cAnimRequest& pending = mTarget->GetStatusInfo().mAnimRequest;
    // A held request that has not started yet is dropped, or he would go into the hold after the
    // grapple is over.
    if (pending.mState == 489) pending.Init();
}

// ---- The throw ----

void cNPCAIBastienLogic::ChooseThrowWeapon() {
    cNPCAIBastienStateData* block = Block();
    if (block == nullptr) return;
    const tChefBossTuning& chef = Tuning();
    // A negative weight counts as none, so the draw's range is never negative.
    const float weights[] = {std::fmax(0.0f, chef.mChanceForPan), std::fmax(0.0f, chef.mChanceForDishes),
                             std::fmax(0.0f, chef.mChanceForDishSpread), std::fmax(0.0f, chef.mChanceForTwoKnives),
                             std::fmax(0.0f, chef.mChanceForMultiKnives)};
    constexpr int32_t WEAPONS[] = {WEAPON_PAN, WEAPON_DISHES, WEAPON_DISH_SPREAD, WEAPON_TWO_KNIVES,
                                   WEAPON_MULTI_KNIVES};
    float sum = 0.0f;
    for (float w : weights) sum += w;
    const int32_t previous = block->mThrowWeapon;
    int32_t weapon = WEAPON_PAN;
    // Up to five draws are made to avoid the weapon of the last throw; the fifth stands even if it
    // repeats, so a single positive weight cannot loop forever.
    for (int32_t draw = 0; draw < 5; ++draw) {
        const float number = BossRandomFloat(sum);
        weapon = WEAPON_PAN;
        float running = 0.0f;
        for (int32_t i = 0; i < 5; ++i) {
            running += weights[i];
            // With weights 50, 20, 10, 10, 10 a draw of 75 passes 50 and 70 and stops at 80, the
            // dish spread. The second test keeps a draw of 0 from picking a weapon with no weight.
            // If all weights are 0 the pan remains.
            if (running >= number && weights[i] > 0.0f) {
                weapon = WEAPONS[i];
                break;
            }
        }
        if (weapon != previous) break;
    }
    const float range = chef.mMaxThrowRange;
    const float d2 = TargetDistanceSq();
    // Under pressure the pan is taken whatever was drawn, even if it was the last weapon too.
    if ((CountRecentHitsAll(RECENT_WINDOW, chef.mClearoutRange, NO_LIMIT) > 2 && d2 <= range * range) ||
        NeedsClearout())
        weapon = WEAPON_PAN;
    // Stored before SetUpThrow, which reads the weapon from the block.
    block->mThrowWeapon = weapon;
    SetUpThrow();
}

void cNPCAIBastienLogic::SetUpThrow() {
    cNPCAIBastienStateData* block = Block();
    if (block == nullptr) return;
    const tChefBossTuning& chef = Tuning();
    tBossThrowDescription& record = mStateInfo->mLogicRecords.mThrow;
    // The record is shared between throws, so it is reset before the fields are filled; nothing of
    // the last weapon's spin or pitch carries over.
    record.Reset();
    record.mPropsToCreate = 0;
    record.mCreationDone = false;
    record.mSetFlag4000 = false;
    record.mSetWeaponValue = true;
    record.mWeaponValue = 1.0f;
    record.mCollisionCallback = true;
    mStateInfo->mChosenVariant = block->mThrowWeapon;
    record.mHoldBone = HOLD_BONE_DEFAULT;
    record.mSpin = true;
    record.mArc = true;
    switch (block->mThrowWeapon) {
        case WEAPON_PAN:
            record.mPropsToCreate = 1;
            record.mItemName = cStringName("BastienThrowPan");
            record.mPitch = chef.mPanThrowPitch;
            record.mSpinVector = chef.mPanThrowAngVelocity;
            break;
        case WEAPON_DISHES:
        case WEAPON_DISH_SPREAD:
            // Both dish weapons create the same five props; what sets them apart is the variant
            // stored above.
            record.mPropsToCreate = 5;
            record.mItemName = cStringName("BastienThrowDishes");
            record.mPitch = chef.mDishesThrowPitch;
            break;
        default: {
            record.mPropsToCreate = block->mThrowWeapon == WEAPON_TWO_KNIVES ? 2 : 6;
            record.mItemName = cStringName("BastienThrowButcherKnife");
            record.mPitch = chef.mButcherknifeThrowPitch;
            const float close = chef.mCloseThrowRange;
            // Close up the knives fly straight: neither arc nor pitch. The default branch covers
            // both knife weapons, with 2 or 6 props.
            if (TargetDistanceSq() < close * close) {
                record.mArc = false;
                record.mPitch = 0.0f;
            }
            break;
        }
    }
}

void cNPCAIBastienLogic::AimThrow(bool firstFrame) {
    if (mStateInfo == nullptr || mActor == nullptr || mTarget == nullptr) return;
    tBossThrowDescription& record = mStateInfo->mLogicRecords.mThrow;
    if (firstFrame) {
        cAIManager* ai = mActiveScene != nullptr ? mActiveScene->GetAIManager() : nullptr;
        record.CreateThrowProps(ai != nullptr ? ai->GetEnvironmentManager() : nullptr);
    }
    // The props move to the other bone while the hold event is active and back when it ends, so
    // this is set again on each frame.
    record.mHoldBone = mActor->HasActiveAnimEvent(EVENT_THROW_HOLD) ? HOLD_BONE_HELD : HOLD_BONE_DEFAULT;
    // Read anew on each call, so the aim follows a moving target until the props leave his hand.
    record.mTarget = mTarget->GetStatusInfo().GetPosition();
    const COORD3 to = record.mTarget - mActor->GetPosition();
    const float heading = HeadingBetween(mActor->GetPosition(), record.mTarget);
    const COORD3 up(0.0f, 1.0f, 0.0f);
    const int32_t weapon = Block()->mThrowWeapon;
    if (weapon == WEAPON_PAN) {
        const float flat = std::sqrt(to.x * to.x + to.z * to.z);
        // Elevation of the target above his own position: 1 up at 1 away gives 0.785, or 45
        // degrees. A target at the very same point gives 0.
        const float elevation = flat > 0.0f || to.y != 0.0f ? std::atan2(to.y, flat) : 0.0f;
        // The pan is turned to the heading, tilted by the elevation and then rolled a quarter turn
        // about its own forward axis. The products do not commute, so their order must stay.
        const QUAT facing = QUAT::Multiply(QUAT::FromAxisAngle(up, heading, false),
                                           QUAT::FromAxisAngle(COORD3(1.0f, 0.0f, 0.0f), -elevation, false));
        record.mRotation = QUAT::Multiply(facing, QUAT::FromAxisAngle(COORD3(0.0f, 0.0f, 1.0f), -HALF_PI, false));
        return;
    }
    record.mRotation = QUAT::FromAxisAngle(up, heading, false);
    if (weapon == WEAPON_TWO_KNIVES || weapon == WEAPON_MULTI_KNIVES) {
        const COORD3& axis = Tuning().mButcherknifeThrowRotation;
        // The spin is the direction to the target, turned by the angle of the tuned vector and
        // scaled to the tuned speed. A vector along x turns (0, 0, 4) into (4, 0, 0), so the
        // knives spin across their flight.
        const float turn = std::atan2(axis.x, axis.z);
        const float c = std::cos(turn), s = std::sin(turn);
        COORD3 spin(to.x * c + to.z * s, to.y, -to.x * s + to.z * c);
        const float length = spin.Length();
        // A zero length gives no spin, which avoids a division by zero.
        spin = length > 0.0f ? spin * (Tuning().mButcherknifeThrowRotationSpeed / length) : COORD3(0.0f, 0.0f, 0.0f);
        record.mSpinVector = spin;
    }
}

void cNPCAIBastienLogic::SteerThrownPan(cGameActor* boss) {
    cNPCAIBastienStateData* block = Block();
    // Called from Update in whatever state he is, since the pan is still in the air after the
    // throw state has ended.
    if (block == nullptr || !block->mSteering) return;
    cAIManager* ai = mActiveScene != nullptr ? mActiveScene->GetAIManager() : nullptr;
    cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    cDynamicProp* prop =
        environment != nullptr ? environment->GetDynamicPropByInstanceId(block->mSteeredProp) : nullptr;
    // Both fields are reset together, so a later prop is steered only after OnPropThrown has named
    // it.
    const auto stop = [block] {
        block->mSteeredProp = BOSS_NO_ID;
        block->mSteering = false;
    };
    // Steering ends for good when the prop is gone, lacks the release flag, is held or attached,
    // or when he has no target.
    if (prop == nullptr || prop->mTransform == nullptr || (prop->mTransform->mFlag & THROW_PROP_RELEASE_FLAG) == 0 ||
        prop->IsHeldOrAttached() || mTarget == nullptr || boss == nullptr) {
        stop();
        return;
    }
    const COORD3 at = prop->mTransform->mPosition;
    const COORD3 target = mTarget->GetPosition();
    const float gap = std::sqrt(FlatDistanceSq(at, target));
    // Near the target the pan is left to fly on, so it can still be dodged at the last moment.
    if (gap < Tuning().mSteerStopDistance) {
        stop();
        return;
    }
    prop->SetLinearVelocity(PanSteerVelocity(boss->GetPosition(), target, at));
}

COORD3 cNPCAIBastienLogic::PanSteerVelocity(const COORD3& boss, const COORD3& target, const COORD3& prop) {
    const float heading = HeadingBetween(boss, target);
    // Level and at right angles to the line from boss to target: heading 0 gives (1, 0, 0).
    const COORD3 side(std::cos(heading), 0.0f, -std::sin(heading));
    // One unit is tried to either side and the one nearer the target wins, the positive side on a
    // tie. With the target at x 0 and the pan at x -2, stepping to -1 beats -3, so it goes toward
    // positive x.
    const COORD3 chosen =
        FlatDistanceSq(prop + side, target) <= FlatDistanceSq(prop - side, target) ? side : side * -1.0f;
    float speed = Tuning().mThrowSteerSpeed;
    if (std::sqrt(FlatDistanceSq(prop, target)) < Tuning().mMagnifySteerDistance)
        speed *= Tuning().mMagnifySteerMultiplier;
    return chosen * speed;
}

void cNPCAIBastienLogic::OnPropThrown(tAIWord thrower, tAIWord propWord) {
    auto* actor = reinterpret_cast<cGameActor*>(thrower);
    auto* prop = reinterpret_cast<cDynamicProp*>(propWord);
    // The event may concern another actor's throw, so both words are checked and the thrower must
    // be the boss bound to this logic.
    if (actor == nullptr || prop == nullptr || actor != mActor || !IsMyBoss(actor) || prop->mTransform == nullptr)
        return;
    cNPCAIBastienStateData* block = Block();
    if (block == nullptr || block->mThrowWeapon != WEAPON_PAN) return;
    if ((prop->mTransform->mFlag & THROW_PROP_RELEASE_FLAG) == 0 || prop->IsHeldOrAttached()) return;
    // The instance id is kept instead of the pointer, because the prop may be gone before the next
    // Update looks it up.
    block->mSteeredProp = prop->GetInstanceId();
    block->mSteering = true;
}

void cNPCAIBastienLogic::OnPlayerKnockedA(tAIWord attacker, tAIWord victim, tAIWord weapon, tAIWord hitType,
                                          tAIWord damage, tAIWord detail) {
    auto* boss = reinterpret_cast<cGameActor*>(attacker);
    if (Battle() == nullptr || boss == nullptr || boss != mActor) return;
    cNPCAIBossLogic::OnPlayerKnockedA(attacker, victim, weapon, hitType, damage, detail);
    // The base has handled the knockdown by now; the rest is sound for this one hit type.
    if (static_cast<int32_t>(hitType) != HIT_TYPE_BODY_BLOW) return;
    NPCAIPlayAudio(boss, "RerodiVardoHealthLoss", 1.0f);
    const auto* at = reinterpret_cast<const COORD3*>(detail);
    // The impact sound belongs to a clearout strike without a weapon. It needs the place carried
    // in the last word, which may be null.
    if (CurrentStateId() != STATE_CLEAROUT || weapon != 0 || at == nullptr) return;
    cAudioEvent event("BastienClearoutHitBody");
    event.SetPosition(*at);
    cAudioManager::Instance().PostEvent(event, 0);
}

// ---- Nodes ----

int32_t cNPCAIBastienLogic::FindRetreatNode(cGameActor* boss, float minDistance, float maxDistance) {
    cBattleBastien* battle = Battle();
    if (battle == nullptr || boss == nullptr) return BOSS_NO_ID;
    cLevelBossNode* nodes[MAX_RETREAT_NODES] = {};
    // At most MAX_RETREAT_NODES are considered, all within the distance band around the boss.
    const int32_t found = battle->FindNodesInBand(KIND, NODE_RETREAT, nodes, MAX_RETREAT_NODES, boss->GetPosition(),
                                                  minDistance, maxDistance);
    const float away = Tuning().mRetreatnodeMinDistFromPlayer;
    const cLevelBossNode* best = nullptr;
    float bestDistance = NO_LIMIT;
    for (int32_t i = 0; i < found; ++i) {
        const COORD3& at = nodes[i]->mObject->mLocation;
        // With 5 as the tuned distance, nodes up to and including 5 from the target are passed
        // over, so he does not retreat into the target's arms.
        if (mTarget != nullptr && FlatDistanceSq(at, mTarget->GetPosition()) <= away * away) continue;
        const float d2 = FlatDistanceSq(at, boss->GetPosition());
        if (d2 < bestDistance) {
            bestDistance = d2;
            best = nodes[i];
        }
    }
    // BOSS_NO_ID resolves to no node, so RunRetreat keeps him in place and searches again.
    return best != nullptr ? battle->NodeIndexOf(best) : BOSS_NO_ID;
}

int32_t cNPCAIBastienLogic::FindThrowNode(cGameActor* actor, float minDistance, float maxDistance) {
    cBattleBastien* battle = Battle();
    if (battle == nullptr || actor == nullptr) return BOSS_NO_ID;
    cLevelBossNode* nodes[MAX_RETREAT_NODES] = {};
    const int32_t found =
        battle->FindNodesInBand(KIND, 0, nodes, MAX_RETREAT_NODES, actor->GetPosition(), minDistance, maxDistance);
    int32_t best = BOSS_NO_ID;
    float bestDistance = NO_LIMIT;
    for (int32_t i = 0; i < found; ++i) {
        const int32_t index = battle->NodeIndexOf(nodes[i]);
        // A node must offer a clear line to the target, since he goes there to throw. Of those
        // that do, the one nearest to him wins, the first found on a tie.
        if (!NodeSeesTarget(index)) continue;
        const float d2 = FlatDistanceSq(nodes[i]->mObject->mLocation, actor->GetPosition());
        if (d2 < bestDistance) {
            bestDistance = d2;
            best = index;
        }
    }
    return best;
}

bool cNPCAIBastienLogic::NodeSeesTarget(int32_t index) {
    const cBossNode* node = NodeAt(index);
    cBossMoverWorld* world = GetBossMoverWorld();
    if (node == nullptr || mTarget == nullptr || mActor == nullptr || world == nullptr) return false;
    COORD3 from = node->mLocation;
    // The node's place is lifted by the tuned offset before the test; the line then ends at the
    // target's position as it is.
    from.y += Tuning().mLosHeightOffset;
    return world->IsClearLineBetween(*mActor, from, mTarget->GetPosition(), 0, Tuning().mLosWidth);
}

// ---- The battle props ----

void cNPCAIBastienLogic::SetPropAttached(int32_t slot, bool show) {
    cBattleBastien* battle = Battle();
    cDynamicProp* prop = battle != nullptr ? battle->GetProp(slot) : nullptr;
    if (prop == nullptr || mActor == nullptr) return;
    const bool hidden = prop->IsHidden() != 0;
    // Goes on only for a change: a hidden prop to be shown or a visible one to be hidden. States
    // may thus ask on every frame without sending an event each time.
    if (hidden != show) return;
    cAIManager* ai = mActiveScene != nullptr ? mActiveScene->GetAIManager() : nullptr;
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    if (broadcasts == nullptr) return;
    cPlayerAttachToObjectDataBroadcastEvent attach;
    // The change is sent as an event and not made on the prop here, so the other machines learn of
    // it as well.
    attach.Set(mActor, prop, show ? ATTACH_SHOW : ATTACH_HIDE, false);
    broadcasts->Broadcast(attach, SOURCE_FILE, __LINE__);
}
