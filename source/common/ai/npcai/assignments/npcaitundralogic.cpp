// The tiger's arbitration, its states and the operations they share.
#include "source/common/ai/npcai/assignments/npcaitundralogic.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battletundra.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/npcai/bossstates/bossdefinitions.h"
#include "source/common/ai/npcai/bossstates/npcaibossmover.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/npcai/util/bossgeometry.h"
#include "source/common/ai/npcai/util/bossnodes.h"
#include "source/common/ai/npcai/util/bosssupport.h"
#include "source/common/ai/npcai/util/npcaibossutil.h"
#include "source/common/ai/physics/worldcollisionlistener.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/levelobjects.h"
#include "source/common/assets/worldobjects.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"

namespace {

// About 5 degrees, the turn limit passed with the strike at the prey; the food's limit below is
// about 2 degrees.
constexpr float RELENT_FACING_TOLERANCE = 0.0873f;
constexpr float FOOD_FACING_TOLERANCE = 0.0349f;
// The tiger stops 2.5 short of the food with his mouth point 1.2 ahead, which leaves 1.3 between
// them. That is beyond the mouth's reach of 1, so IsFoodReachable then goes by the clear line.
constexpr float FOOD_STOP_SHORT = 2.5f;
constexpr float FOOD_MOUTH_AHEAD = 1.2f;
// A squared distance, compared with FlatDistanceSq without a root.
constexpr float FOOD_MOUTH_REACH_SQ = 1.0f;
constexpr float FOOD_SIGHT_WIDTH = 2.0f;
constexpr float POUNCE_LAND_AHEAD = 2.5f;
constexpr float POUNCE_LAND_DROP = 1.0f;
constexpr int32_t POUNCE_LAND_FLAGS = 14;
constexpr int32_t MAUL_TARGET_FLAGS = 10;
constexpr float LEAP_RAISE = 0.3048f;
constexpr float LEAP_ZONE_REACH = 4.0f;
constexpr int32_t MINIGAME_END_ESCAPED = 3;
// The fire weapons, by item name.
constexpr uint32_t FIRE_WEAPONS[] = {HashName("Tikitorch"),   HashName("FlamingAces"),   HashName("BurningSkull"),
                                     HashName("FireSpitter"), HashName("FlameThrower"),  HashName("FlamingGloves"),
                                     HashName("FlamingSwordAndShield")};

using bossgeometry::Distance3D;
using bossgeometry::FlatDistanceSq;
using bossgeometry::HeadingBetween;
using bossgeometry::Raised;

// Height is not looked at: a point counts as unset as soon as x or z reaches the invalid
// coordinate.
bool IsSet(const COORD3& point) { return point.x < BOSS_INVALID_COORD && point.z < BOSS_INVALID_COORD; }

// The best state by priority: a later state replaces the best only with a strictly greater one.
struct tStateChoice {
    int32_t mState;
    // Starts below 0 so that the first offer is taken even with a score of 0.
    int32_t mPriority = -1;
    void Offer(int32_t state, int32_t priority) {
        // On a tie the state offered earlier stays, which makes the order of the offers in
        // ArbitrateState part of the rules.
        if (priority > mPriority) {
            mState = state;
            mPriority = priority;
        }
    }
};

const tTundraBossTuning& Tuning() { return gTundraBossTuning; }

// Goes through the actor and not through the bound state info, because the listener methods are
// handed a tiger and cannot rely on one being bound.
cNPCAITundraStateData* TigerBlockOf(cGameActor* actor) {
    cNPCStatusInfo* npc = actor != nullptr ? actor->GetNPCStatusInfo() : nullptr;
    return npc != nullptr ? static_cast<cNPCAITundraStateData*>(
                                npc->mBossStateInfo.GetKindBlock(cNPCAITundraLogic::KIND))
                          : nullptr;
}

cEnvironmentManager* EnvironmentOf(const cScene* scene) {
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
}

}  // namespace

// ---- Reading the bound tiger ----

cNPCAITundraStateData* cNPCAITundraLogic::Block() const {
    // A block that is not null also proves that the state info is set, which methods such as
    // ScoreRelent rely on when they use it unchecked.
    return mStateInfo != nullptr ? static_cast<cNPCAITundraStateData*>(mStateInfo->GetKindBlock(KIND)) : nullptr;
}

cBattleTundra* cNPCAITundraLogic::Battle() const {
    return static_cast<cBattleTundra*>(GetActiveBattleWithIndex(cBattleTundra::INDEX));
}

// The listener's food calls use this, as they carry a prop and no tiger.
cNPCAITundraStateData* cNPCAITundraLogic::BattleTigerBlock() const {
    const cBattleTundra* battle = Battle();
    return battle != nullptr ? TigerBlockOf(battle->GetBossActor(cBattleTundra::BOSS_SLOT)) : nullptr;
}

float cNPCAITundraLogic::TimeInState() const {
    return mStateInfo != nullptr ? mClock - mStateInfo->mCurrentEnterTime : 0.0f;
}

float cNPCAITundraLogic::CurrentMaxTime() const {
    const tBossStateDef* def = mStateInfo != nullptr ? mStateInfo->mCurrentState : nullptr;
    return def != nullptr ? def->mMaxTime : -1.0f;
}

// A maximum of zero or less, including the -1 given when there is no definition, means that the
// state has no time limit.
bool cNPCAITundraLogic::IsTimeUp() const {
    const float maxTime = CurrentMaxTime();
    return maxTime > 0.0f && TimeInState() > maxTime;
}

bool cNPCAITundraLogic::IsFirstFrame() const { return mStateInfo != nullptr && mStateInfo->mStateChanged; }

// A target without a candidate record counts as not down here, whereas ScoreRelent takes a missing
// record as a reason to back off.
bool cNPCAITundraLogic::IsTargetDown() {
    const tBossTargetCandidate* candidate = mStateInfo != nullptr ? mStateInfo->FindCandidate(mTarget) : nullptr;
    return candidate != nullptr && candidate->mDown.IsTrue();
}

// Without a positive minimum this stays false, however long the state has run. ScoreRelent and
// RunReactToHit then behave as if the minimum were still ahead.
bool cNPCAITundraLogic::IsStateMinTimeElapsed() const {
    const tBossStateDef* def = mStateInfo != nullptr ? mStateInfo->mCurrentState : nullptr;
    return def != nullptr && def->mMinTime > 0.0f && TimeInState() > def->mMinTime;
}

// Tells the end by the normalised time: with a tolerance of 0.1, a time of 0.9 or more counts as
// the end.
bool cNPCAITundraLogic::IsAnimNearEnd(int32_t anim, float tolerance) const {
    return mAnimState == anim && std::fabs(1.0f - mAnimNormalizedTime) <= tolerance;
}

bool cNPCAITundraLogic::IsSteak(const cProp* prop) const {
    static const uint32_t steak = HashName(STEAK_NAME);
    return prop != nullptr && prop->GetItemNameHash() == steak;
}

// ---- The battle's markers ----

bool cNPCAITundraLogic::GatherNodes() {
    // The counts are cleared before the battle is looked up, so without a battle the lists are
    // empty and no old marker pointer is used.
    mZoneCount = mAreaCount = mPerchCount = 0;
    const cBattleInterface* battle = Battle();
    if (battle == nullptr) return false;
    cLevelMarkedZone* zones[MAX_ZONES] = {};
    const int32_t zoneCount = battle->FindZones(KIND, zones, MAX_ZONES);
    // Markers without a loaded object are skipped and the rest closed up, so entries below each
    // count are never null.
    for (int32_t i = 0; i < zoneCount; ++i)
        if (zones[i] != nullptr && zones[i]->mObject != nullptr) mZones[mZoneCount++] = zones[i]->mObject;
    cLevelBossNode* area[MAX_AREA_NODES] = {};
    const int32_t areaCount = battle->FindNodes(KIND, NODE_AREA, area, MAX_AREA_NODES);
    for (int32_t i = 0; i < areaCount; ++i)
        if (area[i] != nullptr && area[i]->mObject != nullptr) mAreaNodes[mAreaCount++] = area[i]->mObject;
    cLevelBossNode* perches[MAX_PERCH_NODES] = {};
    const int32_t perchCount = battle->FindNodes(KIND, NODE_PERCH, perches, MAX_PERCH_NODES);
    for (int32_t i = 0; i < perchCount; ++i)
        if (perches[i] != nullptr && perches[i]->mObject != nullptr) mPerchNodes[mPerchCount++] = perches[i]->mObject;
    return mZoneCount > 0 && mAreaCount > 0 && mPerchCount > 0;
}

// The point tested is the position of the actor passed in, not of the bound target. Without area
// nodes nothing is in reach.
bool cNPCAITundraLogic::IsTargetInReach(cGameActor* actor) {
    if (actor == nullptr || mAreaCount <= 0) return false;
    return IsPointInNodePolygon(actor->GetPosition(), mAreaNodes, mAreaCount);
}

// The first zone in list order wins when zones overlap, and null means that the point lies in
// none.
const cMarkedZone* cNPCAITundraLogic::FindZoneOf(const COORD3& point) const {
    for (int32_t i = 0; i < mZoneCount; ++i)
        if (IsPointInMarkedZone(mZones[i], point, true)) return mZones[i];
    return nullptr;
}

const cMarkedZone* cNPCAITundraLogic::FindZoneOfTarget() const {
    return mTarget != nullptr ? FindZoneOf(mTarget->GetPosition()) : nullptr;
}

// Goes through the zones once in list order and tests each against the point as moved so far, so a
// push out of one zone into a later one is corrected too. The height is kept, and a point in no
// zone comes back unchanged.
COORD3 cNPCAITundraLogic::PushOutOfZones(const COORD3& point, float heading) const {
    COORD3 at = point;
    for (int32_t i = 0; i < mZoneCount; ++i) {
        const cMarkedZone* zone = mZones[i];
        if (!IsPointInMarkedZone(zone, at, true)) continue;
        const COORD3 edge = zone->GetClosestEdgePoint(at);
        // Outward is from the shape's middle through its nearest edge point; at a cylinder's centre that
        // line has no length, so the tiger backs out the way it came.
        const COORD3 centre = zone->GetCentre();
        float dx = edge.x - centre.x, dz = edge.z - centre.z;
        float length = std::sqrt(dx * dx + dz * dz);
        // Catches both cases in which the outward line has no usable direction: the edge point
        // falls on the centre, or the tiger stands on it. Dividing by such a length would give
        // wild coordinates.
        if (length < MARKED_ZONE_MIN_LENGTH || FlatDistanceSq(at, centre) < MARKED_ZONE_MIN_LENGTH) {
            dx = -std::sin(heading);
            dz = -std::cos(heading);
            length = 1.0f;
            // Read before the point moves, since for a shape that is not a circle it is the
            // distance from the present point to the nearest edge.
            const float radius = zone->IsCircle() ? zone->mCircleRadius : std::sqrt(FlatDistanceSq(edge, at));
            at.x = centre.x + dx * (radius + PUSH_OUT_MARGIN);
            at.z = centre.z + dz * (radius + PUSH_OUT_MARGIN);
            continue;
        }
        // With the centre at (0, 0) and the edge point at (3, 0) the new point is (3 + margin, 0),
        // just outside the shape.
        at.x = edge.x + dx / length * PUSH_OUT_MARGIN;
        at.z = edge.z + dz / length * PUSH_OUT_MARGIN;
    }
    return at;
}

// Despite the name the answer is the share of the probe's length at which it hit, not a length in
// world units; -1 means not blocked. Only a prop with a render model counts, so other hits leave
// the way open.
float cNPCAITundraLogic::GetBlockedDistance(cGameActor* boss, float length) const {
    if (boss == nullptr) return -1.0f;
    const COORD3 from = Raised(boss->GetPosition(), BLOCK_PROBE_RAISE);
    const float h = boss->GetHeading();
    // The probe runs level along the boss's heading, so a slope does not tilt it.
    const COORD3 to(from.x + std::sin(h) * length, from.y, from.z + std::cos(h) * length);
    cRayCastHit hit;
    if (!WorldRayCast(nullptr, from, to, &hit) || hit.mObject == nullptr) return -1.0f;
    if (hit.mObject->mType != cWorldCollisionListener::TYPE_PROP) return -1.0f;
    const auto* prop = static_cast<const cProp*>(hit.mObject->mOwner);
    return prop != nullptr && prop->HasRenderModel() ? hit.mFraction : -1.0f;
}

// Decides on a leap over a zone: the line to the target must be clear, and some zone must lie
// between the two and close to the target without holding him.
bool cNPCAITundraLogic::CanLeap() const {
    if (mActor == nullptr || mTarget == nullptr) return false;
    const COORD3 from = Raised(mActor->GetPosition(), LEAP_RAISE);
    const COORD3 to = Raised(mTarget->GetPosition(), LEAP_RAISE);
    cRayCastHit hit;
    // Whatever the ray hits rules out the leap, not just props.
    if (WorldRayCast(nullptr, from, to, &hit)) return false;
    for (int32_t i = 0; i < mZoneCount; ++i) {
        const cMarkedZone* zone = mZones[i];
        // A target inside the zone is not leapt at across it.
        if (zone == nullptr || IsPointInMarkedZone(zone, mTarget->GetPosition(), false)) continue;
        const COORD3 edge = zone->GetClosestEdgePoint(mTarget->GetPosition());
        if (FlatDistanceSq(edge, mTarget->GetPosition()) > LEAP_ZONE_REACH * LEAP_ZONE_REACH) continue;
        // Between the two: the shape's middle lies ahead of the tiger and behind the target.
        const COORD3 centre = zone->GetCentre();
        const float bx = mTarget->GetPosition().x - mActor->GetPosition().x;
        const float bz = mTarget->GetPosition().z - mActor->GetPosition().z;
        // Projects the zone's centre on the line to the target. With the tiger at (0, 0) and the
        // target at (10, 0), a centre at (6, 3) gives 60, between 0 and 100, and passes; one at
        // (12, 0) gives 120 and fails. How far the centre lies to the side is not tested.
        const float along = (centre.x - mActor->GetPosition().x) * bx + (centre.z - mActor->GetPosition().z) * bz;
        if (along > 0.0f && along < bx * bx + bz * bz) return true;
    }
    return false;
}

// ---- The frame ----

void cNPCAITundraLogic::Reset() {
    cNPCAIBossLogic::Reset();
    // A count of -1 marks lists that have not been gathered; the loops over them then do nothing,
    // as with 0.
    mZoneCount = mAreaCount = mPerchCount = -1;
}

bool cNPCAITundraLogic::IsReady() const { return Battle() != nullptr && mClock > 0.0f; }

void cNPCAITundraLogic::Update(cGameActor* actor, float dt) {
    cNPCAITundraStateData* block = Block();
    if (block == nullptr || actor == nullptr) return;
    // The lists point into the battle's loaded markers: taken afresh each frame, none once it ends.
    GatherNodes();
    // Set before the states are scored, so that ScoreRelent counts hits in a window that ends at
    // this frame.
    block->mDamage.mCurrentTime = mClock;
    // The first update with a running battle only notes when the fight may begin. RunState keeps
    // the tiger waiting until that time has passed.
    if (!block->mStarted) {
        if (!IsReady()) return;
        block->mStarted = true;
        block->mStartTime = mClock + Tuning().mStartDelay;
        return;
    }
    // A dt that is not finite would spoil the running sum for good, so it is left out.
    if (std::isfinite(dt)) block->mRunningTime += dt;
    // Out of the zones the tiger must keep out of.
    const COORD3 position = actor->GetPosition();
    const COORD3 pushed = PushOutOfZones(position, actor->GetHeading());
    // The exact comparison is sound because PushOutOfZones hands back the same coordinates when no
    // zone holds the point.
    block->mPushedOut = pushed.x != position.x || pushed.z != position.z;
    if (block->mPushedOut) {
        // Both copies of the position are written, so the status info and the actor agree after
        // the push.
        actor->GetStatusInfo().mPosition = pushed;
        actor->SetPosition(pushed);
    }
}

void cNPCAITundraLogic::PostExecute(cGameActor* actor, int32_t state) {
    PostExecuteClearHit(actor, state);
    cNPCAITundraStateData* block = Block();
    if (block == nullptr || actor == nullptr) return;
    block->mPositions[cNPCAITundraStateData::PHYSICS_POSITION] = actor->GetPosition();
    block->mPhysicsHeading = actor->GetHeading();
}

// The pounce and the maul tie the target to the tiger through collision groups and an animation
// partner, and OnStateChange undoes that through mTarget. Another target in between would leave
// the first one tied.
bool cNPCAITundraLogic::ShouldSwitchTarget(cGameActor* candidate) {
    const int32_t state = CurrentStateId();
    if (state == STATE_MELEE_SPECIAL || state == STATE_MELEE_POUNCE) return false;
    return cNPCAIBossLogic::ShouldSwitchTarget(candidate);
}

void cNPCAITundraLogic::ScoreTarget(tBossTargetCandidate& candidate) {
    const cGameActor* actor = CandidateActor(candidate);
    const cNPCItem* definition = actor != nullptr ? actor->GetCharacterDefinition() : nullptr;
    if (definition != nullptr && definition->GetName() != nullptr &&
        std::strcmp(definition->GetName(), SURVIVOR_NAME) == 0) {
        // This character gets a fixed score of -1, and the usual scoring is skipped so that it
        // cannot raise it.
        candidate.mScore = -1;
        return;
    }
    cNPCAIBossLogic::ScoreTarget(candidate);
}

// Cleans up after the state being left, whichever way it ended, so the states need not repeat this
// at each exit.
void cNPCAITundraLogic::OnStateChange(int32_t oldState, int32_t newState) {
    cNPCAITundraStateData* block = Block();
    if (block == nullptr) return;
    block->mChanged = false;
    // OnWeaponHitObjectB measures its quiet time from this moment.
    if (newState == STATE_REACT_TO_HIT) block->mLastHitReactionTime = mClock;
    if (oldState == STATE_REACT_TO_HIT) block->mRelent = false;
    if (oldState == STATE_MELEE_SPECIAL) {
        BossUtilEndCollisionGroup(mActor);
        BossUtilSetCollisionGroup(mActor, mTarget, REGROUP_SECONDS);
        BossUtilClearAnimPartner(mActor, mTarget);
        BossUtilClearScriptInfo(mActor);
    } else if (oldState == STATE_MELEE_POUNCE && newState != STATE_MELEE_SPECIAL) {
        BossUtilEndCollisionGroup(mActor);
        BossUtilSetCollisionGroup(mActor, mTarget, REGROUP_SECONDS);
    }
    // Left set, this flag would keep ScoreScripted at 6 and pull the tiger back to his food.
    if (oldState == STATE_SCRIPTED) block->mScripted = false;
}

// Sets the mover's goal and its whole tuning for the current state. The fields below are written
// on each call, so no value lingers from the state before; the movement itself is MoveStep's work.
void cNPCAITundraLogic::MoveTo(const COORD3& point, float heading) {
    if (mMover == nullptr) return;
    const tTundraBossTuning& tuning = Tuning();
    const int32_t state = CurrentStateId();
    // The mover is reset once, when it first enters boss mode, and not on later calls, which would
    // throw away its progress.
    if (!mMover->mBossMode) {
        mMover->Reset();
        mMover->mBossMode = true;
    }
    float speed = 2.0f, arrival = tuning.mStopDistance;
    float pivot = tuning.mPivotTurnLimit, stopTurn = tuning.mStopTurnLimit;
    int32_t style = 0;
    const cNPCAITundraStateData* block = Block();
    const bool liveZombie = block != nullptr && block->mPrey.Get() != nullptr;
    // With prey he halts 4 away; on the way to a perch the ordinary stop distance applies.
    if (state == STATE_RELENT && liveZombie) {
        arrival = 4.0f;
    } else if (state == STATE_MELEE) {
        speed = 1.0f;
        arrival = 2.0f;
        pivot = 0.1309f;
        stopTurn = 0.2618f;
        style = 2;
    } else if (state == STATE_MELEE_POUNCE || state == STATE_CHARGE) {
        arrival = 0.5f;
        style = 2;
    } else if (state == STATE_SCRIPTED) {
        speed = 0.6f;
        arrival = 0.3048f;
        style = 1;
    }
    mMover->SetMoveTarget(point, heading, speed, tuning.mTurnSpeed);
    mMover->mArrivalDistance = arrival;
    mMover->mRunningTurnAngle = tuning.mTurnLimit;
    mMover->mPivotAngle = pivot;
    mMover->mStopTurnAngle = stopTurn;
    mMover->mApproachMode = style;
    // Keeps a tuning value out of range from reaching the mover: 0 becomes 0.1 and 3 becomes 1.
    mMover->mCornerFactor = std::clamp(tuning.mTurnTightness, 0.1f, 1.0f);
    mMover->mLookAheadDistance = tuning.mSteeringCheckDist;
}

// Does one frame of movement towards the goal of the last MoveTo, so MoveTo has to come first.
void cNPCAITundraLogic::MoveStep(cGameActor* actor, tActorCommand* command) {
    // A prop in the way makes him spring instead of walk, and the mover is not updated on that
    // frame. Once the wind-up is finishing, the test lets movement go on.
    if (GetBlockedDistance(actor, BLOCK_PROBE_LENGTH) >= 0.0f &&
        !tActorCommand::IsAnimStateFinishing(actor, ANIM_GROUND_WINDUP)) {
        // Forced only when the wind-up is not playing yet; forcing it on each frame would keep
        // starting it over.
        command->RequestAnimState(ANIM_GROUND_WINDUP).mForce = mAnimState != ANIM_GROUND_WINDUP;
        return;
    }
    if (mMover != nullptr) mMover->Update();
    const int32_t state = CurrentStateId();
    // In these three states a pounce event that is still active in the boss movement mode makes
    // the locomotion start anew.
    const bool restart = (state == STATE_RELENT || state == STATE_MELEE || state == STATE_CHARGE) &&
                         actor->GetStatusInfo().mNpcMode == cBossMover::BOSS_NPC_MODE &&
                         actor->HasActiveAnimEvent(EVENT_POUNCE);
    command->RequestAnimState(ANIM_LOCOMOTION).mForce = restart;
}

void cNPCAITundraLogic::HoldStart(cGameActor* actor, tActorCommand* command) {
    MoveTo(actor->GetPosition(), actor->GetHeading());
    MoveStep(actor, command);
    // Asked last, because MoveStep may have requested the wind-up in front of a prop and a waiting
    // tiger should not spring.
    command->RequestAnimState(ANIM_LOCOMOTION);
}

// ---- The arbitration ----

int32_t cNPCAITundraLogic::RunState(int32_t state, cGameActor* actor, tActorCommand* command) {
    cNPCAITundraStateData* block = Block();
    if (block == nullptr || actor == nullptr || command == nullptr) return state;
    // Until the start time, or while the logic is disabled, the scores are not read at all, so not
    // even a hit or death changes the state here.
    if (!block->mStarted || mClock < block->mStartTime || Tuning().mDisable) {
        HoldStart(actor, command);
        return STATE_IDLE;
    }
    // The first frame belongs to the state that was just entered: several states do their setup
    // only then, and a switch at this point would skip it.
    if (!IsFirstFrame()) {
        const int32_t winner = ArbitrateState(state);
        // The new state is only answered here; its own steps run on a later call.
        if (winner != state) return winner;
    }
    // The states that chase the target have nothing to do without one.
    const bool needsTarget = state == STATE_MELEE || state == STATE_CHARGE || state == STATE_MELEE_POUNCE ||
                             state == STATE_MELEE_SPECIAL || state == STATE_RELENT;
    // The run methods of these states use mTarget without a test, so this check has to stay ahead
    // of the switch.
    if (needsTarget && mTarget == nullptr) {
        HoldStart(actor, command);
        return STATE_IDLE;
    }
    switch (state) {
        case STATE_IDLE: return RunIdle(actor, command);
        case STATE_DEAD: return RunDead(actor, command);
        case STATE_REACT_TO_HIT: return RunReactToHit(actor, command);
        case STATE_MELEE: return RunMelee(actor, command);
        case STATE_CHARGE: return RunCharge(actor, command);
        case STATE_RELENT: return RunRelent(actor, command);
        case STATE_SCRIPTED: return RunScripted(actor, command);
        case STATE_MELEE_POUNCE: return RunMeleePounce(actor, command);
        case STATE_MELEE_SPECIAL: return RunMaul(actor, command);
        default: return state;
    }
}

// Collects the scores, highest first: dead 10, maul 9, hit reaction 8, relent or forced idle 7,
// food 6, pounce 5, melee 4, a quiet relent 3, charge 2 and idle 1. At 7 the forced idle wins over
// relent because it is offered first. Idle scores at least 1, so there is always a winner.
int32_t cNPCAITundraLogic::ArbitrateState(int32_t state) {
    tStateChoice choice{state};
    choice.Offer(STATE_IDLE, ScoreIdle());
    choice.Offer(STATE_DEAD, ScoreDead());
    choice.Offer(STATE_MELEE, ScoreMelee());
    choice.Offer(STATE_CHARGE, ScoreCharge());
    choice.Offer(STATE_RELENT, ScoreRelent());
    choice.Offer(STATE_SCRIPTED, ScoreScripted());
    choice.Offer(STATE_REACT_TO_HIT, ScoreReactToHit());
    choice.Offer(STATE_MELEE_POUNCE, MeleePouncePriority());
    // The maul only holds its place here and cannot be entered by score; PounceOutcome is the way
    // in.
    choice.Offer(STATE_MELEE_SPECIAL, CurrentStateId() == STATE_MELEE_SPECIAL ? 9 : 0);
    return choice.mState;
}

int32_t cNPCAITundraLogic::ScoreIdle() {
    const cNPCAITundraStateData* block = Block();
    const int32_t state = CurrentStateId();
    // The override does not break off a pounce or a maul, which involve the target as well.
    if (block != nullptr && block->mIdleOverride && state != STATE_MELEE_POUNCE && state != STATE_MELEE_SPECIAL)
        return 7;
    return 1;
}

// The highest score of all, so death interrupts even the maul.
int32_t cNPCAITundraLogic::ScoreDead() { return mActor != nullptr && mActor->GetStatusInfo().mDead ? 10 : 0; }

// The distance matters only for entering. Once in melee the score stays at 4 until a higher one
// wins or RunMelee runs out of time.
int32_t cNPCAITundraLogic::ScoreMelee() {
    if (CurrentStateId() == STATE_MELEE) return 4;
    return mTarget != nullptr && IsInStateDistanceBand(mActor, mTarget, STATE_MELEE) ? 4 : 0;
}

// A running charge no longer looks at its delay, so it lasts until another state scores above 2.
int32_t cNPCAITundraLogic::ScoreCharge() {
    if (CurrentStateId() == STATE_CHARGE) return 2;
    return BossStateDelayElapsed(mActor, STATE_CHARGE) ? 2 : 0;
}

// Returns 7 for a pressing reason to back off, 3 when relenting is merely due, and 0 otherwise.
// The 7 outranks food, pounce and melee, while the 3 wins only over charge and idle.
int32_t cNPCAITundraLogic::ScoreRelent() {
    const cNPCAITundraStateData* block = Block();
    if (mActor == nullptr || block == nullptr) return 0;
    if (mTarget != nullptr && mTarget->GetPosition().y - mActor->GetPosition().y > RELENT_HEIGHT) return 7;
    const tBossTargetCandidate* candidate = mStateInfo->FindCandidate(mTarget);
    // A target that is unknown, outside the area or already down is not worth pressing.
    if (candidate == nullptr || !candidate->mInArea.IsTrue() || candidate->mDown.IsTrue()) return 7;
    const int32_t state = CurrentStateId();
    // From here on a charge cannot be broken off, so the count of recent hits does not stop it;
    // the height and area tests above still do.
    if (state == STATE_CHARGE) return 0;
    if (mTarget->GetStatusInfo().IsInAnimStateSet491()) return 7;
    const tTundraBossTuning& tuning = Tuning();
    const int32_t hits = block->mDamage.CountInWindow(tuning.mDamageTime, 0.0f, tuning.mDamageDist);
    // With a limit of 3, two recent hits give the low score and a third gives 7. A relent that has
    // not reached its minimum time also keeps 7, so the tiger does not turn back at once.
    if (hits < tuning.mHitsForRelent && (state != STATE_RELENT || IsStateMinTimeElapsed()))
        return BossStateDelayElapsed(mActor, STATE_RELENT) ? 3 : 0;
    return 7;
}

// Food can be picked up only out of a charge, and the search runs last because it goes through the
// tracked props. Once begun, the score holds without searching again.
int32_t cNPCAITundraLogic::ScoreScripted() {
    const cNPCAITundraStateData* block = Block();
    const int32_t state = CurrentStateId();
    if (state == STATE_SCRIPTED || (block != nullptr && block->mScripted)) return 6;
    if (!BossStateDelayElapsed(mActor, STATE_SCRIPTED) || state != STATE_CHARGE) return 0;
    return FindFood(mActor, Tuning().mFoodSearchAngle, Tuning().mFoodSearchRadius) >= 0 ? 6 : 0;
}

int32_t cNPCAITundraLogic::ScoreReactToHit() {
    if (mActor == nullptr) return 0;
    const int32_t state = CurrentStateId();
    // Holds the reaction while its animation plays, even if the pending hit has been cleared in
    // the meantime.
    if (state == STATE_REACT_TO_HIT && mAnimState == ANIM_HIT) return 8;
    // A charge or a maul is not interrupted by a hit, and the state's delay keeps quick hits from
    // chaining reactions.
    if (state == STATE_MELEE_SPECIAL || state == STATE_CHARGE || !BossStateDelayElapsed(mActor, STATE_REACT_TO_HIT))
        return 0;
    return mActor->GetStatusInfo().mPendingHit ? 8 : 0;
}

// A running pounce holds 5, and a new one can begin only from idle, melee or charge.
int32_t cNPCAITundraLogic::MeleePouncePriority() {
    const int32_t state = CurrentStateId();
    if (state == STATE_MELEE_POUNCE) return 5;
    if (state != STATE_IDLE && state != STATE_MELEE && state != STATE_CHARGE) return 0;
    if (mTarget == nullptr) return 0;
    const tBossTargetCandidate* candidate = mStateInfo != nullptr ? mStateInfo->FindCandidate(mTarget) : nullptr;
    // A target in a vehicle or inside a zone calls for a pounce at any distance, as does the zone
    // test below, since neither looks at the band.
    if (candidate != nullptr && candidate->mInVehicle.IsTrue()) return 5;
    if (FindZoneOfTarget() != nullptr) return 5;
    // From melee, distance alone is not enough. Otherwise the pounce's 5 would beat melee's 4
    // whenever the target stepped back into the band.
    if (state != STATE_MELEE && IsInStateDistanceBand(mActor, mTarget, STATE_MELEE_POUNCE)) return 5;
    return 0;
}

// ---- The states ----

int32_t cNPCAITundraLogic::RunIdle(cGameActor* actor, tActorCommand* command) {
    // His own position is the goal, so the mover has nowhere to go and the locomotion animation
    // shows him standing.
    MoveTo(actor->GetPosition(), actor->GetHeading());
    MoveStep(actor, command);
    return STATE_IDLE;
}

int32_t cNPCAITundraLogic::RunDead(cGameActor* actor, tActorCommand* command) {
    (void)actor;
    // Forced on the first frame only, so the death animation starts at once and then plays
    // through.
    command->RequestAnimState(ANIM_DEAD).mForce = IsFirstFrame();
    return STATE_DEAD;
}

// Plays the reaction, then chooses where to go: relent if that was asked for, charge after a
// relent or melee, and otherwise back to the interrupted state.
int32_t cNPCAITundraLogic::RunReactToHit(cGameActor* actor, tActorCommand* command) {
    cNPCAITundraStateData* block = Block();
    // A hit ends the interest in food; if the flag stayed set, the food would win again after the
    // reaction.
    block->mScripted = false;
    if (IsAnimNearEnd(ANIM_HIT, HIT_END_TOLERANCE)) {
        // Without this the same hit would score 8 again as soon as the state's delay allowed it.
        BossUtilClearPendingHit(actor);
        if (block->mRelent) {
            block->mRelent = false;
            return STATE_RELENT;
        }
        const int32_t previous = mStateInfo->GetPreviousStateId();
        if (previous == STATE_RELENT || previous == STATE_MELEE) return STATE_CHARGE;
        // The revert swaps the two states; answering the state it went back to lets the change run its
        // own steps instead of holding ReactToHit for one more frame.
        return mStateInfo->RevertState(actor, mClock, false);
    }
    cBossGoal::tParams& request = command->RequestAnimState(ANIM_HIT);
    request.mNetworkSync = true;
    // Force stays on until the hit animation is playing and the minimum time has passed.
    request.mDefaultForce = !(mAnimState == ANIM_HIT && IsStateMinTimeElapsed());
    return STATE_REACT_TO_HIT;
}

// Has no exit of its own: the charge ends when ArbitrateState finds a better score.
int32_t cNPCAITundraLogic::RunCharge(cGameActor* actor, tActorCommand* command) {
    MoveTo(mTarget->GetPosition(), actor->GetHeading());
    MoveStep(actor, command);
    return STATE_CHARGE;
}

int32_t cNPCAITundraLogic::RunMelee(cGameActor* actor, tActorCommand* command) {
    if (IsTimeUp()) return STATE_RELENT;
    MoveTo(mTarget->GetPosition(), actor->GetHeading());
    // A strike under way is carried on and not forced, even if the target has left the reach, and
    // the tiger does not step meanwhile. Once it is finishing, the tests below decide between a
    // new strike and moving on.
    if (mAnimState == ANIM_STRIKE && !tActorCommand::IsAnimStateFinishing(actor, ANIM_STRIKE)) {
        command->RequestAnimState(ANIM_STRIKE).mTarget = mTarget;
    } else if (IsInDistanceBandAndFacing(actor, mTarget, 0.0f, Tuning().mAttackDist, Tuning().mAttackAngle)) {
        cBossGoal::tParams& request = command->RequestAnimState(ANIM_STRIKE);
        request.mTarget = mTarget;
        request.mForce = true;
    } else {
        MoveStep(actor, command);
    }
    return STATE_MELEE;
}

// Backs off to live prey or, without any, to a perch, and strikes or poses there until the time is
// up or a hit sends him into a charge.
int32_t cNPCAITundraLogic::RunRelent(cGameActor* actor, tActorCommand* command) {
    cNPCAITundraStateData* block = Block();
    // Prey and perch are chosen once on entry, so he does not waver between goals along the way.
    if (IsFirstFrame()) FindPerchAndPrey(actor);
    if (actor->GetStatusInfo().mPendingHit) return STATE_CHARGE;
    // When the time is up the closing animation is played to its end first; only then does the
    // state give way to idle.
    if (IsTimeUp()) {
        if (mAnimState == ANIM_RELENT_END && tActorCommand::IsAnimStateFinishing(actor, ANIM_RELENT_END))
            return STATE_IDLE;
        command->RequestAnimState(ANIM_RELENT_END).mTarget = mTarget;
        return STATE_RELENT;
    }
    const cZombieInfo* prey = block->mPrey.Get();
    // Prey that has died since it was chosen is ignored, and the tiger makes for the perch
    // instead.
    if (prey != nullptr && prey->mHealth <= 0.0f) prey = nullptr;
    const COORD3& perch = block->mPositions[cNPCAITundraStateData::PERCH_POINT];
    if (prey != nullptr)
        MoveTo(prey->GetPosition(), HeadingBetween(actor->GetPosition(), prey->GetPosition()));
    else
        MoveTo(IsSet(perch) ? perch : actor->GetPosition(), actor->GetHeading());
    // On arrival he strikes at prey, turning towards it, or simply poses on the perch.
    if (mMover != nullptr && mMover->HasArrived(1.0f)) {
        cBossGoal::tParams& request = command->RequestAnimState(prey != nullptr ? ANIM_STRIKE : ANIM_RELENT_POSE);
        if (prey != nullptr) {
            request.mHeading = HeadingBetween(actor->GetPosition(), prey->GetPosition());
            request.mTurnToTarget = true;
            request.mMaxTurn = RELENT_FACING_TOLERANCE;
        }
    } else {
        MoveStep(actor, command);
    }
    return STATE_RELENT;
}

// Walks the tiger to a piece of food and lets him eat it. The animation's events, not its end,
// mark the food as eaten.
int32_t cNPCAITundraLogic::RunScripted(cGameActor* actor, tActorCommand* command) {
    cNPCAITundraStateData* block = Block();
    cEnvironmentManager* environment = EnvironmentOf(mActiveScene);
    if (IsFirstFrame()) {
        // Searched again because the state is entered on a later call than the one that scored it,
        // and the food may be gone by then.
        block->mChosenId = FindFood(actor, Tuning().mFoodSearchAngle, Tuning().mFoodSearchRadius);
        block->mFoodEaten = false;
        if (block->mChosenId < 0) return STATE_CHARGE;
    }
    cDynamicProp* food =
        environment != nullptr ? environment->GetDynamicPropByInstanceId(block->mChosenId) : nullptr;
    // Food that has vanished sends him on: to relent if he ate it, otherwise back to the charge.
    if (food == nullptr || food->mTransform == nullptr) return block->mFoodEaten ? STATE_RELENT : STATE_CHARGE;
    if (IsFirstFrame()) {
        // Position and kind are noted once, so the goal and the animation stay fixed even if the
        // prop is moved.
        block->mFoodPosition = food->mTransform->mPosition;
        block->mFoodIsMeat = IsSteak(food);
        block->mScripted = true;
    }
    const bool edible = IsFoodReachable(actor, block->mFoodPosition);
    // An obstacle, a hit or the time limit breaks off the meal at this point, before the eating
    // events are read.
    if (!edible || actor->GetStatusInfo().mPendingHit || IsTimeUp())
        return block->mFoodEaten ? STATE_RELENT : STATE_CHARGE;
    const bool strike = actor->HasActiveAnimEvent(EVENT_EAT_STRIKE);
    if (strike || actor->HasActiveAnimEvent(EVENT_EAT)) {
        block->mFoodEaten = true;
        // Taken out of the tracker so that the next search cannot choose the same food again.
        block->mFood.Remove(block->mChosenId);
        // The strike event also hits the prop itself, while the plain eating event leaves it
        // alone.
        if (strike && environment != nullptr) environment->OnPropHit(actor, food, 0.0f, 0, 0);
        return STATE_RELENT;
    }
    const COORD3& at = block->mFoodPosition;
    const float heading = HeadingBetween(actor->GetPosition(), at);
    // Steps back from the food along the approach: with the tiger at (0, 0) and the food at z =
    // 10, he stands at z = 7.5 and faces it.
    const COORD3 stand(at.x - std::sin(heading) * FOOD_STOP_SHORT, actor->GetPosition().y,
                       at.z - std::cos(heading) * FOOD_STOP_SHORT);
    MoveTo(stand, heading);
    if (mAnimState == ANIM_EAT_MEAT && tActorCommand::IsAnimStateFinishing(actor, ANIM_EAT_MEAT)) return STATE_IDLE;
    if (mAnimState == ANIM_EAT && tActorCommand::IsAnimStateFinishing(actor, ANIM_EAT)) return STATE_CHARGE;
    if (mMover != nullptr && mMover->HasArrived(1.0f)) {
        cBossGoal::tParams& request = command->RequestAnimState(block->mFoodIsMeat ? ANIM_EAT_MEAT : ANIM_EAT);
        request.mHeading = heading;
        request.mTurnToTarget = true;
        request.mMaxTurn = FOOD_FACING_TOLERANCE;
    } else {
        MoveStep(actor, command);
    }
    return STATE_SCRIPTED;
}

// Picks a kind of pounce and an aim, runs towards the aim and springs once the target is faced and
// within that kind's band. ExecutePounce then plays the spring and PounceOutcome turns its result
// into the next state.
int32_t cNPCAITundraLogic::RunMeleePounce(cGameActor* actor, tActorCommand* command) {
    cNPCAITundraStateData* block = Block();
    const tTundraBossTuning& tuning = Tuning();
    const bool pouncing = mAnimState == ANIM_HIGH_WINDUP || mAnimState == ANIM_HIGH_FLIGHT ||
                          mAnimState == ANIM_GROUND_WINDUP || mAnimState == ANIM_GROUND_FLIGHT;
    // Kind and aim are chosen anew on each frame of the approach and frozen once a pounce
    // animation runs, so a target that moves away cannot change the kind in mid-air.
    if (!pouncing) {
        COORD3 aim = mTarget->GetPosition();
        // The order matters: a target inside a zone gets the high pounce, and the leap over a zone
        // is considered only when he is outside.
        if (FindZoneOfTarget() != nullptr) {
            block->mPounceKind = cNPCAITundraStateData::POUNCE_HIGH;
        } else if (CanLeap()) {
            block->mPounceKind = cNPCAITundraStateData::POUNCE_LEAP;
        } else {
            block->mPounceKind = cNPCAITundraStateData::POUNCE_GROUND;
            // A target with something in hand is aimed past, so the pounce carries through it.
            if (mTarget->GetStatusInfo().GetHeldObject() != nullptr &&
                IsInDistanceBand(actor, mTarget, 0.0f, tuning.mMinDistForPounce)) {
                // The aim moves on along the line from the tiger: with a minimum of 4 and the
                // target 3 ahead, the aim lies 7 ahead.
                const float h = HeadingBetween(actor->GetPosition(), aim);
                aim.x += std::sin(h) * tuning.mMinDistForPounce;
                aim.z += std::cos(h) * tuning.mMinDistForPounce;
            }
        }
        block->mPounceAim = aim;
    }
    const COORD3 aim = IsSet(block->mPounceAim) ? block->mPounceAim : mTarget->GetPosition();
    MoveTo(aim, HeadingBetween(actor->GetPosition(), aim));
    // These two exits also cut off a pounce that is already running.
    if (IsTimeUp()) return STATE_MELEE;
    if (IsTargetDown()) return STATE_RELENT;
    // Comes before the pounce, so that when one is carried out its animation request is the later
    // one.
    MoveStep(actor, command);
    const bool facing = IsFacingTowards(actor, mTarget, tuning.mPounceWindowAngle);
    const bool high = block->mPounceKind == cNPCAITundraStateData::POUNCE_HIGH;
    const bool leap = block->mPounceKind == cNPCAITundraStateData::POUNCE_LEAP;
    const bool highRunning = mAnimState == ANIM_HIGH_WINDUP || mAnimState == ANIM_HIGH_FLIGHT;
    const bool groundRunning = mAnimState == ANIM_GROUND_WINDUP || mAnimState == ANIM_GROUND_FLIGHT;
    // A high pounce under way goes on without being faced or in the band; those two tests only
    // start it.
    if (high && (highRunning || (facing && IsInDistanceBand(actor, mTarget, tuning.mMinDistForHighPounce,
                                                             tuning.mMaxDistForHighPounce))))
        return PounceOutcome(ExecutePounce(actor, command, ANIM_HIGH_WINDUP, ANIM_HIGH_FLIGHT), true);
    const cVehicle* vehicle = mTarget->GetStatusInfo().mVehicle;
    // Divides by 3.6 to get metres per second, the unit compared with the tuning: 72 km/h is 20. A
    // rider this fast gets a distance band of his own.
    const bool fastRider = vehicle != nullptr && vehicle->GetSpeedKmh() / 3.6f > tuning.mFastVehicleSpeed;
    const bool ground =
        IsInDistanceBand(actor, mTarget, tuning.mMinDistForPounce, tuning.mMaxDistForPounce) ||
        (fastRider && IsInDistanceBand(actor, mTarget, tuning.mMinDistForBikePounce, tuning.mMaxDistForBikePounce));
    if (!high && !leap && (groundRunning || (facing && ground)))
        return PounceOutcome(ExecutePounce(actor, command, ANIM_GROUND_WINDUP, ANIM_GROUND_FLIGHT), false);
    // The leap borrows the high pounce's animations but reports itself as not high, so a miss
    // leads to melee and not to a charge.
    if (leap && (highRunning || (facing && IsInDistanceBand(actor, mTarget, tuning.mMinDistForLeapPounce,
                                                             tuning.mMaxDistForLeapPounce))))
        return PounceOutcome(ExecutePounce(actor, command, ANIM_HIGH_WINDUP, ANIM_HIGH_FLIGHT), false);
    return STATE_MELEE_POUNCE;
}

// Result 4 is a finished flight, 3 a wind-up that ended without a catch, and 2 a pounce still
// going on. Only a catch can lead to the maul, and only if mMaul was set when it happened.
int32_t cNPCAITundraLogic::PounceOutcome(int32_t result, bool high) const {
    const cNPCAITundraStateData* block = Block();
    if (result == 4) return block != nullptr && block->mMaul ? STATE_MELEE_SPECIAL : STATE_RELENT;
    if (result == 3) return high ? STATE_CHARGE : STATE_MELEE;
    return STATE_MELEE_POUNCE;
}

// The playing animation tells the stage, so no counter is kept: flight first, then wind-up, and
// with neither playing the wind-up is started.
int32_t cNPCAITundraLogic::ExecutePounce(cGameActor* actor, tActorCommand* command, int32_t windup, int32_t flight) {
    cNPCAITundraStateData* block = Block();
    const tTundraBossTuning& tuning = Tuning();
    if (mAnimState == flight) {
        if (tActorCommand::IsAnimStateFinishing(actor, flight)) return 4;
        command->RequestAnimState(flight).mTarget = mTarget;
        return 2;
    }
    if (mAnimState == windup) {
        if (tActorCommand::IsAnimStateFinishing(actor, windup)) return 3;
        // The catch can happen only while the pounce event is active and the target is near and
        // ahead. If neither comes together before the wind-up finishes, the pounce has missed.
        if (actor->HasActiveAnimEvent(EVENT_POUNCE) &&
            IsInDistanceBandAndFacing(actor, mTarget, 0.0f, tuning.mPounceDist, tuning.mPounceAngle)) {
            // The target leaves the vehicle before the collision group and the knock-down action
            // are set on him.
            if (mTarget->GetStatusInfo().mVehicle != nullptr) BossUtilExitVehicle(mTarget);
            BossUtilSetCollisionGroup(actor, mTarget, 0.0f);
            // The maul follows if the target is facing the tiger at the catch; one caught from
            // behind is only knocked down.
            block->mMaul = IsFacingTowards(mTarget, actor, tuning.mMaulAngle);
            const float h = actor->GetHeading();
            // The landing spot lies 2.5 ahead of the tiger and 1 lower: from (0, 5, 0) with
            // heading 0 it is (0, 4, 2.5). The target is turned half round to face him.
            const COORD3 land(actor->GetPosition().x + std::sin(h) * POUNCE_LAND_AHEAD,
                              actor->GetPosition().y - POUNCE_LAND_DROP,
                              actor->GetPosition().z + std::cos(h) * POUNCE_LAND_AHEAD);
            BossUtilRequestActionAt(mTarget, ANIM_TARGET_POUNCED, land, WrapAngle(h + PI), POUNCE_LAND_FLAGS);
            cBossGoal::tParams& request = command->RequestAnimState(flight);
            request.mTarget = mTarget;
            request.mForce = true;
            // The flight starts at the point the wind-up had reached, so the movement does not
            // jump back to its beginning.
            SetBossGoalStartTime(request, mAnimNormalizedTime);
            return 2;
        }
        command->RequestAnimState(windup).mTarget = mTarget;
        return 2;
    }
    // Cleared at each new wind-up, so the outcome of an earlier pounce cannot lead to a maul.
    block->mMaul = false;
    cBossGoal::tParams& request = command->RequestAnimState(windup);
    request.mTarget = mTarget;
    request.mForce = true;
    return 2;
}

// Starts the struggle on the first frame and holds both in their animations until the tiger's
// finishes or the target breaks free, then relents either way.
int32_t cNPCAITundraLogic::RunMaul(cGameActor* actor, tActorCommand* command) {
    cNPCAITundraStateData* block = Block();
    const bool first = IsFirstFrame();
    if (first) {
        // Has to be cleared before the struggle begins, or an escape from an earlier maul would
        // end this one at once.
        block->mEscaped = false;
        BossUtilBeginBossMinigame(actor, mTarget, true, Tuning().mWiggleCount, Tuning().mWiggleTime, false);
        mStateInfo->mHeldActor = tActorHandle::Of(mTarget);
        BossUtilSetAnimPartner(actor, mTarget, 1, ANIM_MAUL);
        BossUtilRequestActionInPlace(mTarget, ANIM_TARGET_MAULED, MAUL_TARGET_FLAGS);
    }
    // The first frame is left out because its own request for the animation has not been made yet,
    // and an earlier maul's ending must not count.
    const bool done = !first && mAnimState == ANIM_MAUL && tActorCommand::IsAnimStateFinishing(actor, ANIM_MAUL);
    // The escape is reported by OnBossGrappleEnd through the block, which may happen between two
    // calls.
    if (done || block->mEscaped) {
        mStateInfo->mHeldActor = tActorHandle();
        BossUtilEndBossMinigame(actor, mTarget, false);
        BossUtilClearAnimPartner(actor, mTarget);
        BossUtilClearScriptInfo(actor);
        return STATE_RELENT;
    }
    // Done on each frame, so hits on the held target do not pile up as a pending reaction.
    BossUtilClearPendingHit(mTarget);
    command->RequestAnimState(ANIM_MAUL).mForce = first;
    return STATE_MELEE_SPECIAL;
}

// ---- Perch, prey and food ----

void cNPCAITundraLogic::FindPerchAndPrey(cGameActor* boss) {
    cNPCAITundraStateData* block = Block();
    if (block == nullptr || boss == nullptr) return;
    const COORD3 from = Raised(boss->GetPosition(), SEARCH_RAISE);
    // The nearest perch beyond the last one tried, until a ray to one hits something; the last tried
    // stays chosen, and none leaves the point unset.
    block->mPositions[cNPCAITundraStateData::PERCH_POINT] = BOSS_INVALID_POSITION;
    float minimum = PERCH_MIN_DISTANCE;
    for (int32_t tries = 0; tries < mPerchCount; ++tries) {
        // The lower limit rises with each try, so the same perch is not found twice.
        const cBossNode* node = FindNearestNode(from, mPerchNodes, mPerchCount, minimum, PERCH_MAX_DISTANCE);
        if (node == nullptr) break;
        const COORD3 to = Raised(node->mLocation, SEARCH_RAISE);
        block->mPositions[cNPCAITundraStateData::PERCH_POINT] = node->mLocation;
        cRayCastHit hit;
        if (WorldRayCast(nullptr, from, to, &hit)) break;
        // A perch 20 away with nothing in between moves the next search out to 21.
        minimum = Distance3D(from, to) + 1.0f;
    }
    // Old prey is forgotten before the early return below, so a search that cannot run leaves none
    // behind.
    block->mPrey.Clear();
    if (mNPCStatus == nullptr) return;
    const cPerceptionList& seen = mNPCStatus->GetPerceptionList();
    for (int32_t i = 0; i < seen.GetCount(); ++i) {
        const tPerceptionCandidate* candidate = seen.GetCandidate(i);
        cZombieInfo* zombie = candidate != nullptr ? candidate->mZombie.Get() : nullptr;
        // The first perceived zombie that passes all the tests is taken, not the nearest one.
        if (zombie == nullptr || zombie->mHealth <= 0.0f || zombie->GetState() == ZOMBIE_STATE_EXCLUDED) continue;
        const COORD3 at = Raised(zombie->GetPosition(), SEARCH_RAISE);
        if (FlatDistanceSq(at, from) < PREY_MIN_DISTANCE_SQ) continue;
        // Both points were raised by the same amount, so this compares the true difference in
        // height.
        if (std::fabs(at.y - from.y) > PREY_MAX_HEIGHT) continue;
        if (!IsPointInNodePolygon(at, mAreaNodes, mAreaCount)) continue;
        block->mPrey = tZombieHandle::Of(zombie);
        return;
    }
}

// Food is ready when its prop exists, has a transform and is not attached to an actor. A prop
// without an extension has no parent to ask for and passes.
bool cNPCAITundraLogic::IsFoodReady(int32_t id) const {
    // The active scene may be unset when a listener method calls this, so the logic's own scene
    // stands in.
    const cEnvironmentManager* environment = EnvironmentOf(mActiveScene != nullptr ? mActiveScene : GetScene());
    const cDynamicProp* prop = environment != nullptr ? environment->GetDynamicPropByInstanceId(id) : nullptr;
    if (prop == nullptr || prop->mTransform == nullptr) return false;
    const cDynamicPropExtension* extension = prop->GetExtension();
    return extension == nullptr || extension->GetParentActor() == nullptr;
}

int32_t cNPCAITundraLogic::FindFood(const cGameActor* boss, float angle, float radius) const {
    const cNPCAITundraStateData* block = Block();
    if (block == nullptr || boss == nullptr) return tBossFoodTracker::NO_PROP;
    const tBossFoodTracker& food = block->mFood;
    // A locked tracker answers with its first entry without testing distance, angle or readiness.
    if (food.mLocked && food.mIds[0] != tBossFoodTracker::NO_PROP) return food.mIds[0];
    const cEnvironmentManager* environment = EnvironmentOf(mActiveScene != nullptr ? mActiveScene : GetScene());
    if (environment == nullptr) return tBossFoodTracker::NO_PROP;
    // The count is clamped to the array's size, so a bad value cannot lead the loop past its end.
    const int32_t count = std::clamp(food.mCount, 0, tBossFoodTracker::CAPACITY);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t id = food.mIds[i];
        const cDynamicProp* prop = environment->GetDynamicPropByInstanceId(id);
        if (prop == nullptr || !IsFoodReady(id)) continue;
        const COORD3& at = prop->mTransform->mPosition;
        // The first entry that passes is returned, in the tracker's order and not by distance.
        // Exactly at the radius or the angle is already out.
        if (FlatDistanceSq(at, boss->GetPosition()) >= radius * radius) continue;
        // Wrapped so that food just across the half-turn line is not taken for being almost a full
        // turn away.
        if (std::fabs(WrapAngle(HeadingBetween(boss->GetPosition(), at) - boss->GetHeading())) >= angle) continue;
        if (std::fabs(at.y - boss->GetPosition().y) > tBossFoodTracker::MAX_HEIGHT_DIFFERENCE) continue;
        return id;
    }
    return tBossFoodTracker::NO_PROP;
}

// Food within 1 of the mouth point counts at once; farther food needs a clear line from the mouth.
// Without a mover world such food is out of reach.
bool cNPCAITundraLogic::IsFoodReachable(cGameActor* boss, const COORD3& food) const {
    if (boss == nullptr || !IsSet(food)) return false;
    const float h = boss->GetHeading();
    const COORD3 mouth(boss->GetPosition().x + std::sin(h) * FOOD_MOUTH_AHEAD, boss->GetPosition().y,
                       boss->GetPosition().z + std::cos(h) * FOOD_MOUTH_AHEAD);
    if (FlatDistanceSq(mouth, food) <= FOOD_MOUTH_REACH_SQ) return true;
    cBossMoverWorld* world = GetBossMoverWorld();
    return world != nullptr && world->IsClearLineBetween(*boss, mouth, food, 0, FOOD_SIGHT_WIDTH);
}

// ---- The listener ----

bool cNPCAITundraLogic::IsFoodListenerActive() const { return Battle() != nullptr && IsHostOrOffline(); }

void cNPCAITundraLogic::OnNotify23(cGameActor* actor, cProp* prop) {
    (void)actor;
    if (prop == nullptr || !IsFoodListenerActive()) return;
    if (cNPCAITundraStateData* block = BattleTigerBlock()) {
        const int32_t id = prop->GetInstanceId();
        // The prop is added in either case, with its readiness at this moment passed along;
        // FindFood tests it again before choosing it.
        block->mFood.Add(id, IsFoodReady(id));
    }
}

void cNPCAITundraLogic::OnPlayerTookObject(cGameActor* actor, cProp* prop) {
    (void)actor;
    if (prop == nullptr || !IsFoodListenerActive()) return;
    // Food in a player's hands is no longer offered to the tiger.
    if (cNPCAITundraStateData* block = BattleTigerBlock()) block->mFood.Remove(prop->GetInstanceId());
}

void cNPCAITundraLogic::OnNotify46(cProp* prop) {
    if (prop == nullptr || !IsFoodListenerActive()) return;
    if (cNPCAITundraStateData* block = BattleTigerBlock()) block->mFood.Remove(prop->GetInstanceId());
}

void cNPCAITundraLogic::OnBossGrappleEnd(tAIWord player, tAIWord boss, tAIWord endState) {
    (void)player;
    auto* tiger = reinterpret_cast<cGameActor*>(boss);
    // Other ends of the struggle are ignored here, as RunMaul sees the finished animation itself.
    if (endState != MINIGAME_END_ESCAPED || !IsMyBoss(tiger)) return;
    // Written to the tiger named by the event, which need not be the one bound at the moment.
    if (cNPCAITundraStateData* block = TigerBlockOf(tiger)) block->mEscaped = true;
}

// A vehicle rams if it is fast enough or of the one kind that counts at any speed: with a limit of
// 15, one at 72 km/h passes because that is 20 metres per second.
bool cNPCAITundraLogic::IsRammingVehicle(const cDynamicProp* prop) const {
    const cDynamicPropExtension* extension = prop != nullptr ? prop->GetExtension() : nullptr;
    const cVehicle* vehicle =
        extension != nullptr ? const_cast<cDynamicPropExtension*>(extension)->AsVehicle() : nullptr;
    if (vehicle == nullptr) return false;
    return vehicle->GetSpeedKmh() / 3.6f > Tuning().mFastVehicleSpeed ||
           vehicle->GetBikeKindIndex() == FAST_VEHICLE_KIND;
}

void cNPCAITundraLogic::OnObjectCollision(tAIWord actorWord, tAIWord object, tAIWord fromWeapon) {
    (void)fromWeapon;
    auto* tiger = reinterpret_cast<cGameActor*>(actorWord);
    auto* prop = reinterpret_cast<cDynamicProp*>(object);
    if (prop == nullptr || !IsMyBoss(tiger)) return;
    cDynamicPropExtension* extension = prop->GetExtension();
    cVehicle* vehicle = extension != nullptr ? extension->AsVehicle() : nullptr;
    cGameActor* rider = vehicle != nullptr ? vehicle->GetDriver() : nullptr;
    const cNPCStatusInfo* npc = tiger->GetNPCStatusInfo();
    // A vehicle without a driver does no harm, and a tiger already reacting is left alone, so one
    // long contact does not strike him again and again.
    if (rider == nullptr || npc == nullptr || npc->mBossStateInfo.GetCurrentStateId() == STATE_REACT_TO_HIT ||
        !IsRammingVehicle(prop))
        return;
    cScene* scene = tiger->GetGameScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    if (ai == nullptr) return;
    // The rider strikes, not the vehicle as a weapon: a source prop would have the hit's damage taken
    // from the vehicle's item instead of "vehicle_damange".
    tHitInfo hit(nullptr, tiger, rider, nullptr, RAM_HIT_TYPE,
                 HeadingBetween(rider->GetPosition(), tiger->GetPosition()), BossUtilGetBonePosition(tiger, RAM_BONE));
    // Set after the hit is built and before it is processed, so the tuned damage is what takes
    // effect.
    hit.mDamage = Tuning().mVehicleDamange;
    ai->ProcessHit(hit);
}

void cNPCAITundraLogic::OnWeaponHitObjectB(cGameActor* attacker, cGameActor* victim, cProp* weapon, int32_t hitType,
                                           float damage, const COORD3* detail) {
    // The shared handling runs first and for each hit; the tests below limit only the tiger's own
    // record.
    cNPCAIBossLogic::OnWeaponHitObjectB(attacker, victim, weapon, hitType, damage, detail);
    if (!IsMyBoss(victim) || weapon == nullptr) return;
    cNPCAITundraStateData* block = TigerBlockOf(victim);
    const cScene* scene = victim->GetGameScene();
    // The time comes from the victim's scene, because the logic's own clock belongs to the last
    // bound update.
    const float now = scene != nullptr ? scene->GetElapsedSeconds() : mClock;
    // Hits shortly after a reaction began are not recorded, so they do not count towards the
    // relent limit and cannot raise the fire flag.
    if (block == nullptr || now - block->mLastHitReactionTime <= HIT_REACTION_QUIET_SECONDS) return;
    block->mDamage.mCurrentTime = now;
    // The distance is stored with the damage because ScoreRelent counts hits by distance as well
    // as by time; a hit without an attacker counts as distance 0.
    block->mDamage.Add(damage, attacker != nullptr ? Distance3D(attacker->GetPosition(), victim->GetPosition()) : 0.0f);
    const uint32_t name = weapon->GetItemNameHash();
    for (uint32_t fire : FIRE_WEAPONS)
        if (fire == name) block->mFire = true;
}
