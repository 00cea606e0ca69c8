/*
 * Decides what a boss on a bike does each frame and turns that into rider inputs and animation
 * requests. Update refreshes the shared state record with zones, sight of the target, the bike
 * snapshot, probes and patrol data, and the priority methods and Run handlers read that record.
 * RunState lets Arbitrate replace the current state, except on a state's first frame, and
 * otherwise runs the state's handler, whose return value names the state wanted next. PostExecute
 * then copies the inputs into the record. The listener methods and the debug display at the end
 * act only while the boss's battle is active.
 */
#include "source/common/ai/npcai/assignments/npcaiultimatefanlogic.h"

#include <bit>
#include <cmath>
#include <cstdio>

#include "library/physicslib/common/physicsobject.h"
#include "source/common/ai/battlemanager/battleinterface.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/npcai/bossstates/bossdefinitions.h"
#include "source/common/ai/npcai/bossstates/bosskindblocks.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/npcai/util/bossgeometry.h"
#include "source/common/ai/npcai/util/bossnodes.h"
#include "source/common/ai/npcai/util/bosssight.h"
#include "source/common/ai/npcai/util/npcaiaudioutil.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/levelobjects.h"
#include "source/common/assets/worldobjects.h"
#include "source/common/core/scene.h"
#include "source/common/core/vehicleinputtable.h"

using Data = cNPCAIUltimateFanStateData;

namespace {

// A bearing whose size exceeds this quarter turn means the target is behind the bike; chase,
// charge and relent all split their behaviour on it.
constexpr float HALF_PI = 1.5707964f;
constexpr float DEBUG_CROSS_SIZE = 1.0f;
constexpr uint32_t TARGET_ZONE_COLOUR = 0xFFFF4040u;
constexpr uint32_t FAN_ZONE_COLOUR = 0xFF40FF40u;
constexpr uint32_t OTHER_ZONE_COLOUR = 0xFF4040FFu;
constexpr uint32_t FORBIDDEN_COLOUR = 0xFFFF40FFu;
constexpr uint32_t DESTINATION_COLOUR = 0xFFFFFF40u;

// Returns a reference to the global rather than a copy, so a value changed at run time takes
// effect at the next read.
const tUltimateFanBossTuning& Tuning() { return gUltimateFanBossTuning; }

// An actor that is null or not human counts as height 0, which puts the sight points Update
// derives from it at the actor's own position.
float ActorHeight(const cGameActor* actor) {
    const auto* human = dynamic_cast<const cHumanActor*>(actor);
    return human != nullptr ? human->GetHeight() : 0.0f;
}

using bossgeometry::FlatDistanceSq;

bool IsFinite(const COORD3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// ---- The polygon and the snapshot ----

bool tFanPolygon::Contains(const COORD3& point) const {
    // An empty polygon contains nothing, so a zone that was never loaded matches no point. The
    // count is clamped because corners holds only MAX_POINTS entries.
    if (mCount <= 0) return false;
    COORD3 corners[MAX_POINTS];
    const int32_t count = mCount < MAX_POINTS ? mCount : MAX_POINTS;
    // Points are stored as x and z pairs; every corner gets the same average height, since the
    // test works on the ground plane.
    for (int32_t i = 0; i < count; ++i) corners[i] = COORD3(mPoints[i][0], mAverageHeight, mPoints[i][1]);
    return IsPointInPolygonXZ(point, corners, count);
}

// Rebuilds the snapshot from scratch. The reset comes first so that each early return leaves
// default values instead of the last frame's data.
void tPropSnapshot::Capture(const cVehicle* vehicle) {
    *this = tPropSnapshot();
    const cDynamicProp* prop = vehicle != nullptr ? vehicle->GetOwner() : nullptr;
    if (prop == nullptr) return;
    // The prop's transform is preferred as the position; the vehicle's own copy serves only when
    // the prop has no transform.
    mPosition = prop->mTransform != nullptr ? prop->mTransform->mPosition : vehicle->mPosition;
    mHeading = vehicle->GetHeading();
    // The axle centres are in the model's space; the probes start from them in the world.
    const MATRIX44 world = vehicle->GetWorldMatrix();
    // Axle 1 is taken as the front and axle 0 as the rear, so swapping the indices would turn the
    // probes round.
    mFront = world.TransformPoint(vehicle->GetAxleCentre(1));
    mRear = world.TransformPoint(vehicle->GetAxleCentre(0));
    const cPhysicsObject* body = prop->GetPhysicsObject();
    // Readers must check this flag: without a physics body the positions and sides below keep
    // their defaults.
    mBodyLoaded = body != nullptr;
    if (!mBodyLoaded) return;
    const COORD3 at = body->GetPosition();
    const QUAT rotation = body->GetRotation();
    mBodyPositions[0] = mBodyPositions[1] = at;
    // The side points sit one unit either way along the body's own x axis and slightly below its
    // centre, turned with the body. With no rotation and the body at (10, 5, 0) they are (9,
    // 4.847598, 0) and (11, 4.847598, 0).
    mBodySides[0] = at + rotation.RotateVector(COORD3(-1.0f, -0.152402f, 0.0f));
    mBodySides[1] = at + rotation.RotateVector(COORD3(1.0f, -0.152402f, 0.0f));
}

// ---- What the states read ----

Data* cNPCAIUltimateFanLogic::Record() const {
    // Null when there is no state info or no block of this KIND. A non-null result therefore
    // proves mStateInfo is set, which several methods rely on when they use mStateInfo without
    // testing it.
    return mStateInfo != nullptr ? static_cast<Data*>(mStateInfo->GetKindBlock(KIND)) : nullptr;
}

cVehicle* cNPCAIUltimateFanLogic::GetBike() const {
    return mActor != nullptr ? mActor->GetStatusInfo().GetVehicle() : nullptr;
}

cDynamicProp* cNPCAIUltimateFanLogic::GetBikeProp() const {
    const cVehicle* bike = GetBike();
    return bike != nullptr ? bike->GetOwner() : nullptr;
}

// Falls back step by step: prop transform, the vehicle's stored position, the actor when there is
// no bike, and the origin when there is no actor either.
COORD3 cNPCAIUltimateFanLogic::GetBikePosition() const {
    const cVehicle* bike = GetBike();
    if (bike == nullptr) return mActor != nullptr ? mActor->GetPosition() : COORD3(0.0f, 0.0f, 0.0f);
    const cDynamicProp* prop = bike->GetOwner();
    return prop != nullptr && prop->mTransform != nullptr ? prop->mTransform->mPosition : bike->mPosition;
}

float cNPCAIUltimateFanLogic::GetBikeHeading() const {
    const cVehicle* bike = GetBike();
    if (bike == nullptr) return mActor != nullptr ? mActor->GetHeading() : 0.0f;
    const float heading = bike->GetHeading();
    // A heading that is NaN or infinite becomes 0 so it can't spread into steering, donut counting
    // or the stuck kick.
    return std::isfinite(heading) ? heading : 0.0f;
}

float cNPCAIUltimateFanLogic::GetBikeSpeedKmh() const {
    const cVehicle* bike = GetBike();
    const float speed = bike != nullptr ? bike->GetSpeedKmh() : 0.0f;
    return std::isfinite(speed) ? speed : 0.0f;
}

void cNPCAIUltimateFanLogic::SetBikeVelocity(const COORD3& velocity) {
    cVehicle* bike = GetBike();
    // One non-finite component rejects the whole vector, leaving the bike's present velocity
    // untouched.
    if (bike == nullptr || !IsFinite(velocity)) return;
    // The velocity is kept in two places, the vehicle and its physics body, and both are written
    // here so they don't disagree. Without a body only the vehicle's copy changes.
    bike->mLinearVelocity = velocity;
    cDynamicProp* prop = bike->GetOwner();
    if (cPhysicsObject* body = prop != nullptr ? prop->GetPhysicsObject() : nullptr) body->SetLinearVelocity(velocity);
}

COORD3 cNPCAIUltimateFanLogic::TargetPosition() const {
    // Without a target the bike's own position stands in, so callers get a usable point but no
    // direction to ride in.
    return mTarget != nullptr ? mTarget->GetPosition() : GetBikePosition();
}

tPatrolPathRecord* cNPCAIUltimateFanLogic::CurrentPathRecord() {
    const Data* record = Record();
    // Rejects an index outside the path table, including a negative one used for having no path,
    // before it can be used on mPaths.
    if (record == nullptr || record->mCurrentPath < 0 || record->mCurrentPath >= NUM_PATHS) return nullptr;
    return &mPaths[record->mCurrentPath];
}

const tPatrolPathRecord* cNPCAIUltimateFanLogic::CurrentPathRecord() const {
    // The cast only lets both overloads share one bounds check; the non-const version changes
    // nothing itself.
    return const_cast<cNPCAIUltimateFanLogic*>(this)->CurrentPathRecord();
}

int32_t cNPCAIUltimateFanLogic::CurrentPathType() const {
    const tPatrolPathRecord* record = CurrentPathRecord();
    const cPatrolPath* path = record != nullptr ? record->GetPath() : nullptr;
    return path != nullptr ? path->mPathType : -1;
}

bool cNPCAIUltimateFanLogic::IsOnHomePath() const {
    const Data* record = Record();
    // The test for a negative index matters: without it, having no current path and no home path
    // would compare equal and count as being home.
    return record != nullptr && record->mCurrentPath >= 0 && record->mCurrentPath == record->mHomePath;
}

bool cNPCAIUltimateFanLogic::TargetRides() const {
    // Riding is read from the target's candidate entry, so a target with no entry counts as being
    // on foot.
    const tBossTargetCandidate* candidate = mStateInfo != nullptr ? mStateInfo->FindCandidate(mTarget) : nullptr;
    return candidate != nullptr && candidate->mInVehicle.IsTrue();
}

bool cNPCAIUltimateFanLogic::IsTargetWithin(float distance) const {
    return mActor != nullptr && mTarget != nullptr && IsInDistanceBand(mActor, mTarget, 0.0f, distance);
}

float cNPCAIUltimateFanLogic::TimeInState() const {
    // Measured on mClock from the time the state was entered, so both values must come from the
    // same clock.
    return mStateInfo != nullptr ? mClock - mStateInfo->mCurrentEnterTime : 0.0f;
}

bool cNPCAIUltimateFanLogic::IsFirstFrame() const { return mStateInfo != nullptr && mStateInfo->mStateChanged; }

void cNPCAIUltimateFanLogic::SetRiderInputs(const tFanRiderInputs& inputs) {
    // Stored before the bike and scene checks, so PostExecute records the wanted inputs even when
    // there was no table to write them to.
    mInputs = inputs;
    const cVehicle* bike = GetBike();
    cScene* scene = mActor != nullptr ? mActor->GetGameScene() : nullptr;
    if (bike == nullptr || scene == nullptr) return;
    tVehicleInputTable& table = scene->GetVehicleInputTable();
    const int32_t slot = bike->mInputSlot;
    // The slot indexes fixed arrays, so both ends of its range are checked; any slot outside it
    // takes the fallback below.
    if (slot >= 0 && slot < tVehicleInputTable::NUM_SLOTS) {
        table.mSteer[slot] = inputs.mSteering;
        table.mAxisY[slot] = inputs.mWheelie;
        table.mThrottle[slot] = inputs.mThrottle;
        table.mBrake[slot] = inputs.mBrake;
        return;
    }
    // A bike without a slot reads player 0's entry, as an NPC driver has none of his own.
    table.SetPlayerInputs(0, inputs.mSteering, inputs.mWheelie, inputs.mThrottle, inputs.mBrake);
}

cBossGoal::tParams* cNPCAIUltimateFanLogic::RequestAnimState(tActorCommand* command, int32_t animState) const {
    // The result points into the command, so it is valid only as long as the command is, and it is
    // null when the command is.
    return command != nullptr ? &command->RequestAnimState(animState) : nullptr;
}

// Sends the inputs directly, without any path following or obstacle steering. Straight refers to
// that; a non-zero steering value still turns the bike. Brake and wheelie stay at zero.
void cNPCAIUltimateFanLogic::RideStraight(tActorCommand* command, float throttle, float steering) {
    SetRiderInputs({throttle, 0.0f, steering, 0.0f});
    RequestAnimState(command, ANIM_RIDE);
    if (Data* record = Record()) record->mDriveMode = Data::DRIVE_FORWARD;
}

// ---- The logic ----

void cNPCAIUltimateFanLogic::Reset() {
    // Clears the base class first, then the arena data and inputs held here. The path and node
    // counts go to zero with their arrays, because loops elsewhere are bounded by those counts.
    cNPCAIBossLogic::Reset();
    for (tPatrolPathRecord& path : mPaths) path = tPatrolPathRecord();
    mPathCount = 0;
    for (int32_t& node : mFanNodes) node = -1;
    mFanNodeCount = 0;
    for (tFanPolygon& polygon : mZonePolygons) polygon.Clear();
    for (tFanPolygon& polygon : mForbiddenPolygons) polygon.Clear();
    mInputs = tFanRiderInputs();
    // The command belongs to the caller of RunState, so the pointer must not be kept across a
    // reset.
    mCommand = nullptr;
}

void cNPCAIUltimateFanLogic::Update(cGameActor* actor, float dt) {
    (void)dt;
    // Comes before everything else because the zone tests below need the polygons. It runs even
    // when there is no bike yet.
    LoadArena();
    cVehicle* bike = GetBike();
    Data* record = Record();
    if (bike == nullptr || record == nullptr || actor == nullptr) return;
    cGameActor* target = mTarget;
    if (target != nullptr) {
        // Sight is checked from a scaled height on the boss to a scaled height on the target
        // instead of from feet to feet, so low obstacles matter less.
        const COORD3 eye = target->GetPosition() + COORD3(0.0f, SIGHT_HEIGHT_SCALE * ActorHeight(target), 0.0f);
        record->mTargetVisible = IsLineOfSightFromActor(actor, eye, SIGHT_HEIGHT_SCALE * ActorHeight(actor), false);
        record->mChargeLineClear = HasClearChargeLine(target);
    } else {
        // With no target both flags must be cleared, or the chase and charge priorities would go
        // on using the last target's result.
        record->mTargetVisible = record->mChargeLineClear = false;
    }
    record->mFanZone = ZoneOf(actor);
    record->mTargetZone = target != nullptr ? ZoneOf(target) : Data::ZONE_UNKNOWN;
    // Only ever set here, never cleared: it records that the arena has been reached at some point,
    // not that the boss is in it now.
    if (record->mFanZone == ZONE_ARENA) record->mReachedArena = true;
    // Captured before UpdateProbes so that the probes start from this frame's axle positions.
    record->mBike.Capture(bike);
    // Cleared on each update, so a state that wants a variant must set it again on every frame it
    // wants it.
    mStateInfo->mChosenVariant = VARIANT_NONE;
    UpdateProbes(actor);
    UpdatePatrol(actor);
    UpdateStuckCheck(actor);
    if (record->mFanZone == ZONE_ARENA) KeepBikeInArena();
}

void cNPCAIUltimateFanLogic::PostExecute(cGameActor* actor, int32_t state) {
    // Runs before the record check, so the hit handling happens even when there is no record to
    // copy the inputs into.
    PostExecuteClearHit(actor, state);
    Data* record = Record();
    if (record == nullptr) return;
    record->mLastInputs[Data::INPUT_THROTTLE] = mInputs.mThrottle;
    record->mLastInputs[Data::INPUT_BRAKE] = mInputs.mBrake;
    record->mLastInputs[Data::INPUT_STEERING] = mInputs.mSteering;
    record->mLastInputs[Data::INPUT_WHEELIE] = mInputs.mWheelie;
}

void cNPCAIUltimateFanLogic::OnStateChange(int32_t oldState, int32_t newState) {
    (void)newState;
    Data* record = Record();
    if (record == nullptr) return;
    // The side chosen for avoiding an obstacle belongs to one state's manoeuvre, so any change of
    // state drops it.
    record->mAvoidSide = 0.0f;
    if (oldState == STATE_TAUNT) {
        // The count is cleared on leaving the taunt, not on entering it, because RunTaunt reads it
        // throughout to pick its variant. Clearing it also stops TauntPriority from choosing the
        // taunt again for the same charges.
        record->mChargeCount = 0;
        record->mOpeningTaunt = false;
    }
}

bool cNPCAIUltimateFanLogic::IsTargetInReach(cGameActor* actor) {
    if (actor == nullptr) return false;
    const COORD3 at = actor->GetPosition();
    // Forbidden areas are tested first, so a point inside both a forbidden polygon and the arena
    // is out of reach.
    for (const tFanPolygon& forbidden : mForbiddenPolygons)
        if (forbidden.Contains(at)) return false;
    return mZonePolygons[ZONE_ARENA].Contains(at);
}

// ---- The arbitration ----

int32_t cNPCAIUltimateFanLogic::ChasePriority(int32_t state) const {
    const Data* record = Record();
    if (record == nullptr || mTarget == nullptr) return 0;
    if (record->mFanZone != ZONE_ARENA || record->mTargetZone != ZONE_ARENA || !record->mTargetVisible ||
        !record->mChargeLineClear)
        return 0;
    if (state == STATE_CHASE || !IsTargetWithin(CHASE_NEAR)) return PRIORITY_CHASE;
    if (TargetRides() || IsTargetWithin(CHASE_ON_FOOT_NEAR)) return 0;
    return PRIORITY_CHASE;
}

int32_t cNPCAIUltimateFanLogic::StuckPriority(int32_t state) const {
    const Data* record = Record();
    if (record == nullptr || CurrentPathType() == PATH_TYPE_OUTER) return 0;
    // The condition groups as (already stuck or flagged stuck), then the choice. Being in the
    // state keeps its priority, so it is RunStuck that decides when to leave.
    return state == STATE_STUCK || record->mStuck ? PRIORITY_STUCK : 0;
}

int32_t cNPCAIUltimateFanLogic::TauntPriority(int32_t state) const {
    const Data* record = Record();
    if (record == nullptr) return 0;
    // The opening taunt ignores the home path rule that the later taunts have to meet.
    if (state == STATE_TAUNT || record->mOpeningTaunt) return PRIORITY_TAUNT;
    if (!IsOnHomePath()) return 0;
    const tBossTargetCandidate* candidate = mStateInfo->FindCandidate(mTarget);
    const bool down = candidate != nullptr && candidate->mDown.IsTrue();
    // Either enough completed charges or a target that is down earns a taunt. With a threshold of
    // 3, a count of 2 isn't enough unless the target is down.
    return record->mChargeCount >= Tuning().mNumChargeForTaunt || down ? PRIORITY_TAUNT : 0;
}

// A charge can start only out of a chase, with the target close and nearly ahead. Once under way
// those two tests are dropped, but it still ends if the target mounts a vehicle, leaves the arena
// or is lost from view.
int32_t cNPCAIUltimateFanLogic::ChargePriority(int32_t state) const {
    const Data* record = Record();
    if (record == nullptr || mTarget == nullptr || record->mTargetZone != ZONE_ARENA) return 0;
    if (TargetRides() || !record->mTargetVisible || !record->mChargeLineClear) return 0;
    if (state == STATE_CHARGE) return PRIORITY_CHARGE;
    if (state != STATE_CHASE) return 0;
    return IsTargetWithin(Tuning().mMinChargeDist) && std::fabs(BearingToTarget()) < Tuning().mMaxChargeAngle
               ? PRIORITY_CHARGE
               : 0;
}

int32_t cNPCAIUltimateFanLogic::RelentPriority(int32_t state) const {
    // Holds the state regardless of damage or path until RunRelent itself asks for patrol.
    if (state == STATE_RELENT) return PRIORITY_RELENT;
    if (!IsOnHomePath() || mTargeting == nullptr) return 0;
    // The lower distance bound of -1 lets damage from any range count, unlike the retreat test,
    // which sets a minimum distance.
    return mTargeting->SumRecentAll(Tuning().mDamageTime, -1.0f, 1e20f) > Tuning().mDamageLimit ? PRIORITY_RELENT : 0;
}

// Takes no current state, so nothing holds a retreat: it lasts only while ranged damage inside the
// time window stays above the limit, or until another state outranks it.
int32_t cNPCAIUltimateFanLogic::RetreatPriority() const {
    if (!IsOnHomePath() || mTargeting == nullptr) return 0;
    return mTargeting->SumRecentAll(RETREAT_RANGED_WINDOW, RETREAT_RANGED_MIN_DISTANCE, 1e20f) >
                   Tuning().mRangedDamageFlee
               ? PRIORITY_RETREAT
               : 0;
}

int32_t cNPCAIUltimateFanLogic::ScriptedPriority(int32_t state) const {
    const Data* record = Record();
    // The delay and home path rules apply to entry only; a scripted ride already begun goes on
    // until RunScripted returns another state.
    if (state == STATE_SCRIPTED) return PRIORITY_SCRIPTED;
    if (record == nullptr || !BossStateDelayElapsed(mActor, STATE_SCRIPTED) || !IsOnHomePath()) return 0;
    return record->mTargetZone == ZONE_ARENA ? 0 : PRIORITY_SCRIPTED;
}

// Never starts a donut, only keeps one going: RunChase enters this state by returning it. Reaching
// DONUT_DONE or leaving the home path drops the priority to 0 and lets another state take over.
int32_t cNPCAIUltimateFanLogic::CrazyDonutPriority(int32_t state) const {
    const Data* record = Record();
    return record != nullptr && IsOnHomePath() && state == STATE_CRAZY_DONUT && record->mDonutPhase != Data::DONUT_DONE
               ? PRIORITY_CRAZY_DONUT
               : 0;
}

int32_t cNPCAIUltimateFanLogic::FacingDonutPriority(int32_t state) const {
    const Data* record = Record();
    return record != nullptr && IsOnHomePath() && state == STATE_FACING_DONUT &&
                   record->mDonutPhase != Data::DONUT_DONE
               ? PRIORITY_FACING_DONUT
               : 0;
}

int32_t cNPCAIUltimateFanLogic::ReactToHitPriority(int32_t state) const {
    // The delay and home path apply to staying in the state as well as to entering it, so losing
    // either ends the reaction.
    if (mActor == nullptr || !IsOnHomePath() || !BossStateDelayElapsed(mActor, STATE_REACT_TO_HIT)) return 0;
    return mActor->GetStatusInfo().mPendingHit || state == STATE_REACT_TO_HIT ? PRIORITY_REACT_TO_HIT : 0;
}

// Picks the highest priority on offer. The dead or idle entry is the floor that every offer has to
// beat, so a method returning 0 is declining unless the floor is lower still.
int32_t cNPCAIUltimateFanLogic::Arbitrate(int32_t state) const {
    const bool dead = mActor != nullptr && mActor->GetStatusInfo().mDead;
    int32_t best = dead ? STATE_DEAD : STATE_IDLE;
    int32_t bestPriority = dead ? PRIORITY_DEAD : PRIORITY_IDLE;
    const auto offer = [&](int32_t candidate, int32_t priority) {
        // The comparison is strict, so between equal priorities the earlier offer wins and the
        // order of the calls below matters.
        if (priority > bestPriority) {
            best = candidate;
            bestPriority = priority;
        }
    };
    offer(STATE_CHASE, ChasePriority(state));
    offer(STATE_STUCK, StuckPriority(state));
    offer(STATE_TAUNT, TauntPriority(state));
    // Offered without conditions, which makes patrol the fallback whenever nothing else wants
    // control.
    offer(STATE_PATROL, PRIORITY_PATROL);
    offer(STATE_CHARGE, ChargePriority(state));
    offer(STATE_RELENT, RelentPriority(state));
    offer(STATE_RETREAT, RetreatPriority());
    offer(STATE_SCRIPTED, ScriptedPriority(state));
    offer(STATE_CRAZY_DONUT, CrazyDonutPriority(state));
    offer(STATE_FACING_DONUT, FacingDonutPriority(state));
    offer(STATE_REACT_TO_HIT, ReactToHitPriority(state));
    return best;
}

int32_t cNPCAIUltimateFanLogic::RunState(int32_t state, cGameActor* actor, tActorCommand* command) {
    // These checks cover the handlers too: they use the record without testing it, so calling one
    // by another route needs the same guarantees.
    if (actor == nullptr || command == nullptr || Record() == nullptr || GetBike() == nullptr) return state;
    mCommand = command;
    // The first frame skips arbitration so the handler can set itself up. A donut depends on this:
    // its phase may still be DONUT_DONE from the previous one, and would lose at once before being
    // set to turning.
    if (!IsFirstFrame()) {
        const int32_t winner = Arbitrate(state);
        // The losing state's handler doesn't run, so this call sends no new rider inputs; the
        // winner starts on a later call.
        if (winner != state) return winner;
    }
    // The two states that ride at the target have nothing to ride at without one.
    if (mTarget == nullptr && (state == STATE_CHASE || state == STATE_CHARGE)) {
        BikeIdle(actor, command);
        return STATE_PATROL;
    }
    switch (state) {
        case STATE_IDLE: BikeIdle(actor, command); return STATE_IDLE;
        case STATE_DEAD: return RunDead(actor, command);
        case STATE_CHASE: return RunChase(actor, command);
        case STATE_RELENT: return RunRelent(actor, command);
        case STATE_REACT_TO_HIT: return RunReactToHit(actor, command);
        case STATE_RETREAT: return RunRetreat(actor, command);
        case STATE_TAUNT: return RunTaunt(actor, command);
        case STATE_CHARGE: return RunCharge(actor, command);
        case STATE_SCRIPTED: return RunScripted(actor, command);
        case STATE_PATROL: return RunPatrol(actor, command);
        case STATE_FACING_DONUT: return RunFacingDonut(actor, command);
        case STATE_CRAZY_DONUT: return RunCrazyDonut(actor, command);
        case STATE_STUCK: return RunStuck(actor, command);
        default: return state;
    }
}

// ---- The states ----

int32_t cNPCAIUltimateFanLogic::RunDead(cGameActor* actor, tActorCommand* command) {
    BikeIdle(actor, command);
    RequestAnimState(command, ANIM_HIT);
    return STATE_DEAD;
}

int32_t cNPCAIUltimateFanLogic::RunPatrol(cGameActor* actor, tActorCommand* command) {
    const Data* record = Record();
    FollowPath(actor, command, record != nullptr ? record->mPatrolSpeed : 0.0f, false);
    return STATE_PATROL;
}

// Chases with a throttle that depends on whether the target rides and how near it is. Once the
// target is behind, it hands over to one of the two donuts.
int32_t cNPCAIUltimateFanLogic::RunChase(cGameActor* actor, tActorCommand* command) {
    Data* record = Record();
    const tUltimateFanBossTuning& tuning = Tuning();
    float throttle = tuning.mUfAttackAccelerationOfFar;
    const tBossTargetCandidate* candidate = mStateInfo->FindCandidate(mTarget);
    if (candidate != nullptr && candidate->mInVehicle.IsTrue()) {
        ApplySteeringBoost(TargetPosition(), 1.0f);
        throttle = tuning.mUfAttackAccelerationIv;
    } else if (IsTargetWithin(CHASE_SLOW_NEAR)) {
        throttle = tuning.mUfAttackAccelerationOf;
    }
    DriveTo(actor, command, TargetPosition(), throttle, false);
    if (std::fabs(BearingToTarget()) <= HALF_PI) return STATE_CHASE;
    // A riding target always gets the facing donut. On foot, a roll above 20 also gives it, and 0
    // to 20 leads to the crazy donut. The random roll is skipped when the target rides.
    if (TargetRides() || RandomInt(100) > 20) return STATE_FACING_DONUT;
    // The number of half turns must be set before the state changes, since RunCrazyDonut reads it
    // but doesn't choose it: a roll of 70 gives 3, a roll of 71 gives 5.
    record->mDonutHalfTurnsWanted = RandomInt(100) < 71 ? 3 : 5;
    return STATE_CRAZY_DONUT;
}

int32_t cNPCAIUltimateFanLogic::RunCharge(cGameActor* actor, tActorCommand* command) {
    Data* record = Record();
    if (IsFirstFrame()) NPCAIPlayAudio(actor, "RerodiUltimateFanGoading", 0.0f);
    const bool near = IsTargetWithin(CHARGE_NEAR);
    if (std::fabs(BearingToTarget()) <= HALF_PI) {
        DriveTo(actor, command, TargetPosition(), 1.0f, !near);
        ApplySteeringBoost(TargetPosition(), 1.0f);
        return STATE_CHARGE;
    }
    if (!near) {
        // Counted only when the bike has passed the target and got clear of it. This total is what
        // later earns a taunt in TauntPriority.
        ++record->mChargeCount;
        return STATE_FACING_DONUT;
    }
    // Behind him and close: he rams on straight rather than turn under the target.
    RideStraight(command, 1.0f, 0.0f);
    return STATE_CHARGE;
}

int32_t cNPCAIUltimateFanLogic::RunRelent(cGameActor* actor, tActorCommand* command) {
    (void)actor;
    const float bearing = BearingToTarget();
    // Away from the target: DriveTo steers the other way for the same bearing.
    RideStraight(command, 0.6f, bearing < 0.0f ? -1.0f : 1.0f);
    // Ends only when both hold: the target is behind and beyond RELENT_NEAR. A bearing of 2.0 is
    // past the quarter turn, but the bike rides on while the target is still near.
    return std::fabs(bearing) > HALF_PI && !IsTargetWithin(RELENT_NEAR) ? STATE_PATROL : STATE_RELENT;
}

int32_t cNPCAIUltimateFanLogic::RunTaunt(cGameActor* actor, tActorCommand* command) {
    Data* record = Record();
    // The direction is picked once and kept, because choosing it again each frame would make the
    // bike swing back as the bearing changes sign.
    if (IsFirstFrame()) record->mTurnSign = BearingToTarget() > 0.0f ? -1.0f : 1.0f;
    bool busy = false;
    // Once the stopping animation is wanted, the moving part is skipped for good, so a target that
    // moves can't set the bike turning again mid-taunt.
    if (!tActorCommand::IsAnimStateDesired(actor, ANIM_STOP)) {
        const float time = TimeInState();
        // The opening taunt skips this show and goes straight to turning towards the target.
        if (time < TAUNT_SHOW_SECONDS && !record->mOpeningTaunt) {
            if (IsTargetWithin(TAUNT_NEAR)) {
                BikeDrive(actor, command, 0.5f, record->mTurnSign, false);
            } else {
                // The flag limits the laugh to one per taunt; it is cleared below when the moving
                // part is over.
                if (!mLaughed) {
                    NPCAIPlayAudio(actor, "RerodiUltimateFanLaugh", 0.0f);
                    mLaughed = true;
                }
                BikeDonut(actor, command, record->mTurnSign, false);
            }
            busy = true;
        } else if (time < TAUNT_TURN_SECONDS && std::fabs(BearingToTarget()) > FACING_ANGLE) {
            BikeDonut(actor, command, record->mTurnSign, false);
            busy = true;
        }
    }
    if (tActorCommand::IsAnimStateFinishing(actor, ANIM_STOP)) return STATE_IDLE;
    if (busy) return STATE_TAUNT;
    mLaughed = false;
    // Set on each frame spent here because Update clears it. With a threshold of 3, a count of 2
    // gives VARIANT_TAUNT and 3 gives VARIANT_TAUNT_CHARGED.
    mStateInfo->mChosenVariant =
        record->mChargeCount < Tuning().mNumChargeForTaunt ? VARIANT_TAUNT : VARIANT_TAUNT_CHARGED;
    BikeIdle(actor, command);
    return STATE_TAUNT;
}

int32_t cNPCAIUltimateFanLogic::RunReactToHit(cGameActor* actor, tActorCommand* command) {
    Data* record = Record();
    const float time = TimeInState();
    const tBossStateDef* def = GetBossStateDefOf(actor, STATE_REACT_TO_HIT);
    const float maxTime = def != nullptr ? def->mMaxTime : tBossStateDef::NO_TIME;
    const float minTime = def != nullptr ? def->mMinTime : tBossStateDef::NO_TIME;
    const bool afterTaunt = mStateInfo->GetPreviousStateId() == STATE_TAUNT;
    // Reacts until the animation is finishing or the time limit passes. A limit that isn't above
    // zero means no limit: with 2.0 the reaction ends at 2.1 seconds even if the animation goes
    // on, with 0 only the animation ends it.
    if (!tActorCommand::IsAnimStateFinishing(actor, ANIM_HIT) && (!(maxTime > 0.0f) || !(time > maxTime))) {
        if (IsFirstFrame())
            record->mHitSteering =
                IsOnHomePath() ? SignOf(BearingToTarget()) * RandomFloatRange(0.25f, 0.75f) : 0.0f;
        if (afterTaunt) {
            if (minTime > 0.0f && time > minTime)
                FollowPath(actor, command, 1.0f, false);
            else
                BikeIdle(actor, command);
        } else {
            RideStraight(command, 1.0f, record->mHitSteering);
        }
        if (cBossGoal::tParams* request = RequestAnimState(command, ANIM_HIT))
            request->mNetworkSync = request->mDefaultForce = true;
        return STATE_REACT_TO_HIT;
    }
    // Must be cleared before leaving, or ReactToHitPriority would see the same hit and choose this
    // state again.
    actor->GetStatusInfo().mPendingHit = false;
    // A reaction that interrupted a taunt goes to idle; any other returns to the state before it.
    if (afterTaunt) return STATE_IDLE;
    return mStateInfo->RevertState(actor, mClock, false);
}

int32_t cNPCAIUltimateFanLogic::RunRetreat(cGameActor* actor, tActorCommand* command) {
    Data* record = Record();
    // Starts as already reversed, so entering the state doesn't turn the bike round. The first
    // turn becomes possible only after the target has been out of reach for long enough.
    if (IsFirstFrame()) record->mRetreatReversed = true;
    const tBossStateDef* def = GetBossStateDefOf(actor, STATE_RETREAT);
    const float maxTime = def != nullptr ? def->mMaxTime : tBossStateDef::NO_TIME;
    if (maxTime > 0.0f && TimeInState() > maxTime) return STATE_IDLE;
    const tBossTargetCandidate* candidate = mStateInfo->FindCandidate(mTarget);
    const bool inReach = candidate != nullptr && candidate->mInArea.IsTrue();
    // A value of -1 means the measure doesn't apply, so at most one of these two times is
    // non-negative. The sign must be tested before the value is used.
    const float inReachFor = inReach ? mClock - candidate->mInArea.mFalseTime : -1.0f;
    const float outOfReachFor = candidate != nullptr && !inReach ? mClock - candidate->mInArea.mTrueTime : -1.0f;
    const float distanceSq = candidate != nullptr ? candidate->mDistanceSq : -1.0f;
    const float flee = Tuning().mRangedDamageFleeDist;
    const float fleeSq = flee * flee;
    if (!record->mRetreatReversed && inReachFor >= 0.0f && distanceSq <= fleeSq) {
        // Only a path being followed can be turned back on.
        if (tPatrolPathRecord* path = CurrentPathRecord()) {
            path->mDirection =
                path->mDirection == tPatrolPathRecord::FORWARD ? tPatrolPathRecord::BACKWARD : tPatrolPathRecord::FORWARD;
            // The nearest point is looked up again because the current point was chosen for the
            // old direction and may now lie behind the bike.
            path->FindNearestPoint(actor->GetPosition());
        }
        // Latches the turn so the path isn't flipped on every frame while the target stays close.
        record->mRetreatReversed = true;
    }
    if (record->mRetreatReversed && outOfReachFor > RETREAT_OUT_OF_REACH_SECONDS) record->mRetreatReversed = false;
    float throttle;
    // With a flee distance of 20 the limit is 400: a squared distance of 625 gives 0.5 in reach
    // and 0.3 out of it. A missing candidate has -1, so it falls to the speed-based choice.
    if (distanceSq > fleeSq)
        throttle = inReach ? 0.5f : 0.3f;
    else
        throttle = GetBikeSpeedKmh() < RETREAT_SLOW_KMH ? 0.8f : 0.5f;
    FollowPath(actor, command, throttle, false);
    return STATE_RETREAT;
}

int32_t cNPCAIUltimateFanLogic::RunScripted(cGameActor* actor, tActorCommand* command) {
    Data* record = Record();
    const tBossStateDef* def = GetBossStateDefOf(actor, STATE_SCRIPTED);
    const float minDist = def != nullptr ? def->mMinDist : 0.0f;
    const float maxDist = def != nullptr ? def->mMaxDist : tBossStateDef::NO_DISTANCE_LIMIT;
    const cBossNode* nodes[NUM_FAN_NODES] = {};
    for (int32_t i = 0; i < mFanNodeCount && i < NUM_FAN_NODES; ++i) nodes[i] = FanNode(i);
    // The node is chosen by its distance from the target, not from the boss, so he rides to the
    // spot nearest whoever is outside the arena.
    const cBossNode* node =
        mTarget != nullptr ? FindNearestNode(TargetPosition(), nodes, mFanNodeCount, 0.0f, maxDist) : nullptr;
    if (node == nullptr || record->mTargetZone == ZONE_ARENA) {
        FollowPath(actor, command, record->mPatrolSpeed, false);
        return STATE_PATROL;
    }
    const COORD3 at = node->mLocation;
    // Without a state definition minDist is 0, and the strict comparison then never counts as
    // close.
    const bool close = FlatDistanceSq(actor->GetPosition(), at) < minDist * minDist;
    // Once the stop is wanted the boss stays in this branch, even if he slides back out of range
    // of the node.
    if (close || tActorCommand::IsAnimStateDesired(actor, ANIM_STOP)) {
        if (tActorCommand::IsAnimStateFinishing(actor, ANIM_STOP)) {
            FollowPath(actor, command, record->mPatrolSpeed, false);
            return STATE_PATROL;
        }
        const float bearing = BearingToTarget();
        // He turns on the spot until he faces the target and only then idles for the taunt.
        if (!tActorCommand::IsAnimStateDesired(actor, ANIM_STOP) && std::fabs(bearing) > FACING_ANGLE) {
            BikeDonut(actor, command, SignOf(-bearing), false);
        } else {
            mStateInfo->mChosenVariant = VARIANT_TAUNT_CHARGED;
            BikeIdle(actor, command);
        }
        return STATE_SCRIPTED;
    }
    // Rides straight to the node only over a clear line; otherwise the patrol path carries him
    // round until the line opens.
    if (IsClearLineRaised(actor->GetPosition(), at))
        DriveTo(actor, command, at, 0.5f, false);
    else
        FollowPath(actor, command, record->mPatrolSpeed, false);
    return STATE_SCRIPTED;
}

// Spins until the bike faces the target, then drives off, and marks itself done so that
// FacingDonutPriority lets go of the state.
int32_t cNPCAIUltimateFanLogic::RunFacingDonut(cGameActor* actor, tActorCommand* command) {
    Data* record = Record();
    if (IsFirstFrame()) record->mDonutPhase = Data::DONUT_TURNING;
    const float bearing = BearingToTarget();
    const float speed = GetBikeSpeedKmh();
    if (record->mDonutPhase == Data::DONUT_TURNING) {
        BikeDonut(actor, command, -bearing, false);
        // The time limit ends a spin that can't come round. It counts from the last restart of the
        // stuck check, not from entering this state.
        if (std::fabs(bearing) < DONUT_FACING_ANGLE ||
            mClock - record->mStuckCheckTime > Tuning().mUfDonutStuckTime)
            record->mDonutPhase = Data::DONUT_DRIVING_OFF;
    } else if (record->mDonutPhase == Data::DONUT_DRIVING_OFF) {
        DriveToTarget(actor, command, 1.0f, false);
        // Done once the bike is slow or gaining speed. The comparison uses the speed saved at the
        // end of the previous frame, so saving it earlier would make that test always fail.
        if (speed < DONUT_SLOW_KMH || speed > record->mDonutLastSpeed) record->mDonutPhase = Data::DONUT_DONE;
    }
    record->mDonutLastHeading = GetBikeHeading();
    record->mDonutLastSpeed = speed;
    return STATE_FACING_DONUT;
}

int32_t cNPCAIUltimateFanLogic::RunCrazyDonut(cGameActor* actor, tActorCommand* command) {
    Data* record = Record();
    const float heading = GetBikeHeading();
    if (IsFirstFrame()) {
        record->mDonutPhase = Data::DONUT_TURNING;
        record->mDonutStartHeading = record->mDonutLastHeading = heading;
        record->mDonutHalfTurns = 0;
        float first = 0.0f;
        float second = 0.0f;
        MeasureSideClearance(nullptr, actor, CRAZY_DONUT_SIDE_REACH, &first, &second, CRAZY_DONUT_SIDE_SPACING);
        // Chooses the spin direction by comparing the two measured sides, once per donut; equal
        // sides give 1.
        record->mTurnSign = std::fabs(first) > std::fabs(second) ? -1.0f : 1.0f;
        NPCAIPlayAudio(actor, "RerodiUltimateFanLaugh", 0.0f);
    }
    if (record->mDonutPhase == Data::DONUT_TURNING) {
        const float now = AngleDifference(heading, record->mDonutStartHeading);
        const float before = AngleDifference(record->mDonutLastHeading, record->mDonutStartHeading);
        // Counts a half turn whenever the offset from the starting heading changes sign between
        // frames. Going from 3.1 to -3.1 counts one and from -0.1 to 0.2 counts another. On the
        // first frame both offsets are equal, so nothing is counted. A last heading of exactly -1
        // is skipped.
        if (record->mDonutLastHeading != -1.0f && ((now > 0.0f && before < 0.0f) || (now < 0.0f && before > 0.0f)))
            ++record->mDonutHalfTurns;
        if (record->mDonutHalfTurns >= record->mDonutHalfTurnsWanted ||
            mClock - record->mStuckCheckTime > Tuning().mUfDonutStuckTime)
            record->mDonutPhase = Data::DONUT_DRIVING_OFF;
        BikeDonut(actor, command, record->mTurnSign, false);
    } else if (record->mDonutPhase == Data::DONUT_DRIVING_OFF) {
        DriveTo(actor, command, TargetPosition(), 1.0f, false);
        // Driving off lasts a single frame here, unlike in the facing donut.
        record->mDonutPhase = Data::DONUT_DONE;
    }
    record->mDonutLastHeading = heading;
    record->mDonutLastSpeed = GetBikeSpeedKmh();
    return STATE_CRAZY_DONUT;
}

// Waits for a while, then rides on at full throttle, and finally throws the bike loose with a set
// velocity if that hasn't helped.
int32_t cNPCAIUltimateFanLogic::RunStuck(cGameActor* actor, tActorCommand* command) {
    Data* record = Record();
    const tUltimateFanBossTuning& tuning = Tuning();
    float time = TimeInState();
    const bool hurt = mTargeting != nullptr && mTargeting->SumRecentAll(tuning.mDamageTime, -1.0f, 1e20f) >
                                                   tuning.mDamageLimit;
    if (hurt || (mTargeting != nullptr && mTargeting->CountRecentHitsOn(mTarget, time) > 0))
        time += STUCK_CREDIT_SECONDS;
    // Leaves when the wait is over and the bike is no longer flagged stuck, or when it is in
    // neither of the two accepted zones. The check is restarted so that old measurements don't
    // flag it again.
    if ((time >= STUCK_CREDIT_SECONDS && !record->mStuck) ||
        (record->mFanZone != 2 && record->mFanZone != ZONE_ARENA)) {
        RestartStuckCheck();
        return STATE_IDLE;
    }
    if (time < STUCK_CREDIT_SECONDS) {
        mStateInfo->mChosenVariant = VARIANT_STUCK;
        BikeIdle(actor, command);
        return STATE_STUCK;
    }
    FollowPath(actor, command, 1.0f, false);
    // The command type is tested first because mBoss is meaningful only for a boss goal. Forcing
    // breaks the bike out of the stopping animation it waited in.
    if (tActorCommand::IsInAnimState(actor, ANIM_STOP) && command->mType == GOAL_BOSSGOAL) command->mBoss.mForce = true;
    if (time > STUCK_KICK_AFTER) {
        // The cast drops the fraction, so the direction moves on one step every half second. At
        // 1.3 seconds past the threshold, 2.6 becomes 2 and the turn is two steps.
        const float turn = STUCK_KICK_STEP * static_cast<float>(static_cast<int32_t>(2.0f * (time - STUCK_KICK_AFTER)));
        const float angle = -(GetBikeHeading() + turn);
        SetBikeVelocity(COORD3(STUCK_KICK_SPEED * std::sin(angle), STUCK_KICK_LIFT, STUCK_KICK_SPEED * std::cos(angle)));
    }
    return STATE_STUCK;
}

void cNPCAIUltimateFanLogic::RestartStuckCheck() {
    Data* record = Record();
    if (record == nullptr) return;
    // Heading, position and time are taken together as the new baseline. The donut time limits
    // also count from this moment.
    record->mStuckCheckHeading = GetBikeHeading();
    record->mStuckCheckTime = mClock;
    record->mStuck = false;
    record->mStuckCheckPosition = GetBikePosition();
}

// ---- The listener ----

void cNPCAIUltimateFanLogic::OnPlayerKnockedA(tAIWord attacker, tAIWord victim, tAIWord weapon, tAIWord hitType,
                                              tAIWord damage, tAIWord detail) {
    if (GetActiveBattleWithIndex(BATTLE_INDEX) == nullptr) return;
    // The base class handles every such event first; only the sound below is limited to hits by
    // this boss.
    cNPCAIBossLogic::OnPlayerKnockedA(attacker, victim, weapon, hitType, damage, detail);
    // The event carries the actor as a plain word, so the cast holds only while the sender puts an
    // actor pointer there.
    auto* boss = reinterpret_cast<cGameActor*>(attacker);
    if (boss != nullptr && IsMyBoss(boss)) NPCAIPlayAudio(boss, "RerodiUltimateFanRamNoBike", 0.0f);
}

void cNPCAIUltimateFanLogic::OnWeaponHitObjectB(cGameActor* attacker, cGameActor* victim, cProp* weapon,
                                                int32_t hitType, float damage, const COORD3* detail) {
    (void)weapon;
    (void)detail;
    // Damage outside the battle is dropped, so it can't count towards this boss's reactions.
    if (GetActiveBattleWithIndex(BATTLE_INDEX) == nullptr) return;
    AccumulateDamage(attacker, victim, hitType, damage);
}

namespace {

// Counts the lines it passes on, for the display's answer.
class cCountingDrawer : public cZoneDebugDrawer {
public:
    // Keeps only a reference, so the wrapped drawer must outlive this object. Text is passed on
    // but not counted.
    explicit cCountingDrawer(cZoneDebugDrawer& inner) : mInner(inner) {}
    void DrawLine(const COORD3& from, const COORD3& to, uint32_t colour) override {
        ++mLines;
        mInner.DrawLine(from, to, colour);
    }
    void DrawText(const COORD3& at, const char* text, uint32_t colour) override { mInner.DrawText(at, text, colour); }
    int32_t mLines = 0;

private:
    cZoneDebugDrawer& mInner;
};

}  // namespace

// Returns the number of lines drawn, or 0 when there is no battle, it has only just begun, or the
// display is switched off.
int32_t cNPCAIUltimateFanLogic::DebugDisplay(cZoneDebugDrawer& target) {
    const cBattleInterface* battle = GetActiveBattleWithIndex(BATTLE_INDEX);
    const tUltimateFanBossTuning& tuning = Tuning();
    if (battle == nullptr || battle->mElapsed < DEBUG_AFTER_SECONDS || !tuning.mUfDebugRender) return 0;
    cCountingDrawer drawer(target);
    const Data* record = Record();
    if (tuning.mUfShowZones) {
        for (int32_t k = 0; k < NUM_POLYGONS; ++k) {
            uint32_t colour = OTHER_ZONE_COLOUR;
            // When both riders share a zone the target's colour wins, since it is tested first.
            if (record != nullptr && record->mTargetZone == k)
                colour = TARGET_ZONE_COLOUR;
            else if (record != nullptr && record->mFanZone == k)
                colour = FAN_ZONE_COLOUR;
            DrawFanPolygon(drawer, mZonePolygons[k], colour);
        }
        for (const tFanPolygon& forbidden : mForbiddenPolygons) DrawFanPolygon(drawer, forbidden, FORBIDDEN_COLOUR);
    }
    const int32_t current = record != nullptr ? record->mCurrentPath : Data::NO_PATH;
    if (tuning.mUfDrawPatrols) {
        for (int32_t i = 0; i < mPathCount && i < NUM_PATHS; ++i)
            if (mPaths[i].GetPath() != nullptr) mPaths[i].DebugDraw(false, i == current, drawer);
    }
    const tPatrolPathRecord* path = CurrentPathRecord();
    if (tuning.mUfDrawPatrolDest && path != nullptr && path->GetPointCount() > 0 && mActor != nullptr) {
        const int32_t count = path->GetPointCount();
        // Wraps at the end of the path: with 4 points and the current one 3, the marker goes to
        // point 0.
        const int32_t next = path->mCurrentPoint + 1 < count ? path->mCurrentPoint + 1 : 0;
        // Raised one unit above the path point; the cross reaches DEBUG_CROSS_SIZE to each side,
        // so each bar is twice that long.
        const COORD3 at = path->GetPoint(next) + COORD3(0.0f, 1.0f, 0.0f);
        const float s = DEBUG_CROSS_SIZE;
        drawer.DrawLine(at - COORD3(s, 0.0f, 0.0f), at + COORD3(s, 0.0f, 0.0f), DESTINATION_COLOUR);
        drawer.DrawLine(at - COORD3(0.0f, 0.0f, s), at + COORD3(0.0f, 0.0f, s), DESTINATION_COLOUR);
        drawer.DrawLine(at, mActor->GetPosition(), DESTINATION_COLOUR);
    }
    return drawer.mLines;
}
