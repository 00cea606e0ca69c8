// The vehicle, ride and boss goals.
#include "source/common/assets/gameactors/goals/vehiclegoals.h"

#include <cmath>

#include "library/physicslib/common/physicsproxyobject.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/environmentmanager/bike.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/rideables.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "library/systemlib/common/hash.h"
#include "source/common/assets/gameactors/goals/goalsteps.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"

using namespace goalsteps;

namespace {

// Each goal's Update reads its parameter block and the object the actor rides, pushes or sits on,
// and picks main animation states from them; some also place the actor, turn it or carry its
// physics proxy along. Questions about vehicles, rollables, minigames and the pike go through
// static function pointers, whose defaults are the small functions in this namespace. Every Update
// does nothing without an actor and returns false, so its effects show in the actor, its status
// block and the objects involved. The boss goal uses up its parameters in one update, while the
// others leave theirs in place.
COORD3 ForwardAxis(const MATRIX44& world) { return COORD3(world.m[2], world.m[6], world.m[10]); }

constexpr float HALF_TURN = 3.14159265f;

constexpr int32_t CASUAL_IDLE = 62;
constexpr int32_t DONUT_IDLE = 124;
constexpr int32_t DONUT_STEERING = 125;
constexpr int32_t DRIVE = 130;
constexpr int32_t DRIVE_IDLE = 131;
constexpr int32_t DRIVE_REVERSE = 132;
constexpr int32_t DRIVE_WITH_CHILD = 133;
constexpr int32_t DRIVE_WITH_CHILD_IDLE = 134;
constexpr int32_t DRIVE_WITH_CHILD_REVERSE = 135;
constexpr int32_t ENTER_VEHICLE = 137;
constexpr int32_t GYRO_IDLE = 200;
constexpr int32_t GYRO_IDLE_MOVING = 201;
constexpr int32_t GYRO_MOVE = 202;
constexpr int32_t PIKE_PLANT = 463;
constexpr int32_t PIKE_MISS = 464;
constexpr int32_t PIKE_HIT = 465;
constexpr int32_t EMPTY_LAYER = 450;
constexpr int32_t POWER_SLIDE = 566;
constexpr int32_t PUSHABLE_CHARGE = 595;
constexpr int32_t PUSHABLE_DUMP = 601;
constexpr int32_t PUSHABLE_RIDE_IDLE = 602;
constexpr int32_t PUSHABLE_PUSH = 606;
constexpr int32_t ROLLABLE_IDLE = 631;
constexpr int32_t ROLLABLE_IDLE_MOVING = 632;
constexpr int32_t ROLLABLE_MOVE = 633;
// The rollable states must stay consecutive, because cRollableGoal tests them as ranges. This one
// counts as being on the rollable, so it is not forced back to idle, but TurnTowards stops at
// ROLLABLE_MOVE and does not turn the actor in it.
constexpr int32_t ROLLABLE_LAST = 634;
constexpr int32_t SURVIVOR_DRIVE_IDLE = 664;
constexpr int32_t SURVIVOR_ENTER_PUSHABLE = 666;
constexpr int32_t SURVIVOR_EXIT_PUSHABLE = 668;
constexpr int32_t SURVIVOR_IDLE = 677;
constexpr int32_t RIDEABLE_FALLEN = 689;
constexpr int32_t SKATEBOARD_RIDE = 697;
constexpr int32_t SURVIVOR_RIDE_IN_PUSHABLE = 729;

constexpr int32_t MOTOR_BIKE = 2;
constexpr int32_t MINIGAME_KXR = 1;
constexpr int32_t MINIGAME_BIKE_START = 7;
constexpr uint32_t CHOPPER_BIKE_SINGLE = HashName("ChopperBikeSingle");
constexpr uint32_t KXR_BIKE = HashName("KXRBike");
constexpr int32_t BOSS_GROUND_FOLLOW = 3;

// Gives a - b wrapped to within half a turn either way. fmod leaves less than a full turn with the
// sign of the input, so one correction is enough: 3 and -3 give 6, which becomes about -0.283.
// With b at zero it normalises a heading.
float WrappedDifference(float a, float b) {
    float difference = std::fmod(a - b, 2.0f * HALF_TURN);
    if (difference > HALF_TURN) difference -= 2.0f * HALF_TURN;
    if (difference < -HALF_TURN) difference += 2.0f * HALF_TURN;
    return difference;
}

// Forcing and the two status flags belong together; a bare ForceAnimState would leave the flags
// describing an earlier state.
void ForceMain(cHumanActor& actor, int32_t state) {
    actor.ForceAnimState(state, MAIN);
    Status(actor).mForcedStateSet = true;
    Status(actor).mForcedStateCompanion = false;
}

void SetFilter(cHumanActor& actor, uint32_t filter) {
    if (actor.mProxy == nullptr) return;
    actor.mProxy->RestoreMotionType();
    actor.mProxy->mMask = filter;
    actor.UpdateProxyCollisionFilter();
}

// The landed vehicle's own answers.
int32_t DriveModeOf(const cVehicle& vehicle) { return vehicle.mDriveDirection; }
bool ReversingOf(const cVehicle& vehicle) { return vehicle.IsReversing(); }
// Looks at the sign of the kit speed rather than the drive direction. BikeRules accepts either
// this or the reversing query as a reason for the reverse state.
bool ReversingInputOf(const cVehicle& vehicle) { return vehicle.GetKitSpeedKmh() < 0; }
bool MovingOf(const cVehicle& vehicle) { return std::fabs(vehicle.GetSpeedKmh()) > 0.0f; }
bool StoppedOf(const cVehicle& vehicle) { return vehicle.mDriveDirection == cVehicle::DRIVE_STOPPED; }
float SpeedOf(const cVehicle& vehicle) { return vehicle.GetSpeedKmh(); }
int32_t KindOf(const cVehicle& vehicle) { return dynamic_cast<const cBike*>(&vehicle) != nullptr ? MOTOR_BIKE : 0; }
bool LeaningOf(const cVehicle& vehicle) { return std::fabs(vehicle.mLeanAngle) > cVehicleGoal::LEAN; }
bool NoBikeCheck(const cVehicle&) { return false; }
// A vehicle without an owner prop reports itself as perfectly upright, which passes the UPRIGHT
// and SIDE tests in BikeRules.
void UpAndSideOf(const cVehicle& vehicle, float& up, float& side) {
    const cDynamicProp* prop = vehicle.GetOwner();
    if (prop == nullptr) {
        up = 1.0f;
        side = 0.0f;
        return;
    }
    const MATRIX44 world = prop->GetWorldMatrix();
    // Columns are the axes: the second column's y is how upright, the first column's y how tilted.
    up = world.m[5];
    side = world.m[4];
}
const cGameActor* DriverOf(const cVehicle& vehicle) { return vehicle.GetDriver(); }
uint32_t NameOf(const cVehicle& vehicle) {
    const cDynamicProp* prop = vehicle.GetOwner();
    return prop != nullptr ? prop->GetItemNameHash() : 0;
}

// A missing scene, AI manager or minigame manager reads as no minigame, so callers need no checks
// of their own.
int32_t CurrentMinigameOf(const cGameActor& actor) {
    const cScene* scene = actor.GetGameScene();
    const cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    const cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
    return minigames != nullptr ? minigames->GetCurrentMiniGame() : cMiniGameManager::MINIGAME_NONE;
}
float NoRollableSpeed(const cDynamicProp&) { return 0.0f; }
float RollableHeadingOf(const cDynamicProp& rollable) {
    return rollable.mTransform != nullptr ? HeadingOf(ForwardAxis(rollable.GetWorldMatrix())) : 0.0f;
}
bool NotOnTop(const cGameActor&, const cDynamicProp&) { return false; }
bool AllowsPushing(const cGameActor&, const cDynamicProp&) { return true; }
bool NoPikeByte(const void*, int32_t) { return false; }

}  // namespace

// These pointers are shared by all goals and called without a null check, so a replacement must be
// a real function. Function addresses are constants, so the defaults are in place before any
// dynamic initialisation runs.
int32_t (*tVehicleQueries::sDriveMode)(const cVehicle&) = DriveModeOf;
bool (*tVehicleQueries::sReversing)(const cVehicle&) = ReversingOf;
bool (*tVehicleQueries::sReversingInput)(const cVehicle&) = ReversingInputOf;
bool (*tVehicleQueries::sMoving)(const cVehicle&) = MovingOf;
bool (*tVehicleQueries::sStopped)(const cVehicle&) = StoppedOf;
float (*tVehicleQueries::sSpeed)(const cVehicle&) = SpeedOf;
int32_t (*tVehicleQueries::sKind)(const cVehicle&) = KindOf;
bool (*tVehicleQueries::sLeaning)(const cVehicle&) = LeaningOf;
bool (*tVehicleQueries::sBikeCheck)(const cVehicle&) = NoBikeCheck;
void (*tVehicleQueries::sUpAndSide)(const cVehicle&, float&, float&) = UpAndSideOf;
uint32_t (*tVehicleQueries::sName)(const cVehicle&) = NameOf;
const cGameActor* (*tVehicleQueries::sDriver)(const cVehicle&) = DriverOf;
int32_t (*cVehicleGoal::sMinigame)(const cGameActor&) = CurrentMinigameOf;
bool (*cVehicleGoal::sWaitingForPeers)() = IsCoopClientWaitingForPeers;
float (*cRollableGoal::sRollableSpeed)(const cDynamicProp&) = NoRollableSpeed;
float (*cRollableGoal::sRollableHeading)(const cDynamicProp&) = RollableHeadingOf;
bool (*cRollableGoal::sOnTop)(const cGameActor&, const cDynamicProp&) = NotOnTop;
bool (*cRollableGoal::sAllowsPushing)(const cGameActor&, const cDynamicProp&) = AllowsPushing;
bool (*cPlantPikeGoal::sPikeByte)(const void*, int32_t) = NoPikeByte;
float cCannonGoal::sSeatHeight = 0.0f;

// ---- Vehicle ----

bool cVehicleGoal::ForgetObject(const void* object) {
    // The comparison is with the owner prop, not the vehicle itself. Null is refused first, since
    // a vehicle without an owner would otherwise match it and be dropped.
    if (object == nullptr || mParams.mVehicle == nullptr || object != mParams.mVehicle->GetOwner()) return false;
    mParams.mVehicle = nullptr;
    return true;
}

// Uses the seat position from the parameters as it stands and does not derive it from the vehicle.
// Without a vehicle the actor is still placed but keeps its heading.
void cVehicleGoal::PlaceOnSeat() {
    PlaceActor(*mActor, mParams.mSeatPosition);
    if (mParams.mVehicle != nullptr) Face(*mActor, mParams.mVehicle->GetHeading());
}

// For actors other than players. mPlace takes precedence over mForceEntry, and as long as it is
// set the idle state and the seat position are imposed again on each update.
void cVehicleGoal::SeatRules() {
    cHumanActor& actor = *mActor;
    if (!mParams.mPlace) {
        if (mParams.mForceEntry)
            ForceMain(actor, SURVIVOR_DRIVE_IDLE);
        else
            actor.RequestAnimState(SURVIVOR_DRIVE_IDLE, MAIN);
        return;
    }
    ForceMain(actor, SURVIVOR_IDLE);
    PlaceOnSeat();
}

// A ladder of cases in order of precedence: no vehicle, carrying a child, someone else driving,
// forced entry, motor bike, held steering, slide, bike check, and last a switch on the current
// state. Most rungs return, so moving one changes which state wins.
void cVehicleGoal::BikeRules() {
    cHumanActor& actor = *mActor;
    cHumanStatusInfo& status = Status(actor);
    const cVehicle* vehicle = mParams.mVehicle;
    const int32_t current = actor.GetCurrentAnimState(MAIN);
    if (vehicle == nullptr) {
        if (current == NO_STATE && !sWaitingForPeers()) actor.RequestAnimState(DRIVE, MAIN);
        return;
    }
    // SLOW and FAST are in metres per second, about 2 and 9 km/h. The gap between them stops
    // flicker: at 5 km/h, about 1.39 m/s, neither threshold is met and a child-carrying rider who
    // is not reversing keeps the current state.
    const float speed = tVehicleQueries::sSpeed(*vehicle) * KMH_TO_MS;
    if (mParams.mChild) {
        // The first update outside the three child states forces the actor in; after that, changes
        // among them are only requested.
        if (current == DRIVE_WITH_CHILD || current == DRIVE_WITH_CHILD_IDLE || current == DRIVE_WITH_CHILD_REVERSE) {
            if (tVehicleQueries::sDriveMode(*vehicle) == cVehicle::DRIVE_REVERSE)
                actor.RequestAnimState(DRIVE_WITH_CHILD_REVERSE, MAIN);
            else if (speed < SLOW)
                actor.RequestAnimState(DRIVE_WITH_CHILD_IDLE, MAIN);
            else if (speed > FAST)
                actor.RequestAnimState(DRIVE_WITH_CHILD, MAIN);
        } else {
            ForceMain(actor, DRIVE_WITH_CHILD);
        }
        return;
    }
    const cGameActor* driver = tVehicleQueries::sDriver(*vehicle);
    // Another actor at the controls makes this one a passenger, who just sits idle. A free
    // driver's seat does not stop here and is treated like driving oneself.
    if (driver != nullptr && driver != &actor) {
        actor.RequestAnimState(DRIVE_IDLE, MAIN);
        return;
    }
    const bool reversing = tVehicleQueries::sReversing(*vehicle) || tVehicleQueries::sReversingInput(*vehicle);
    const int32_t ride = reversing ? DRIVE_REVERSE : DRIVE;
    if (mParams.mForceEntry) {
        ForceMain(actor, ride);
        return;
    }
    // Placing does not end the update, so the rules below may still request a state over the
    // forced idle. They work with the state read at the top, before this force.
    if (mParams.mPlace) {
        ForceMain(actor, CASUAL_IDLE);
        PlaceOnSeat();
    }
    const float lean = status.mWarp.mPose.mBikeLean.mLean;
    const uint32_t name = tVehicleQueries::sName(*vehicle);
    if (tVehicleQueries::sKind(*vehicle) == MOTOR_BIKE && name != CHOPPER_BIKE_SINGLE) {
        // Steering needs a lean of at least LEAN in the actor's pose while the vehicle itself is
        // not leaning past that threshold. The lean timer is cleared on the way into the steering
        // state, not while it lasts.
        if (std::fabs(lean) >= LEAN && !tVehicleQueries::sLeaning(*vehicle)) {
            if (current != DONUT_STEERING) mLeanTime = 0.0f;
            actor.RequestAnimState(DONUT_STEERING, MAIN);
        } else {
            actor.RequestAnimState(DONUT_IDLE, MAIN);
        }
        return;
    }
    // Time counts only on updates that reach this point, and the steering state is held until
    // LEAN_TIME. From zero with 0.125 s frames, the updates at 0.125 and 0.25 return and the one
    // at 0.375 goes on.
    mLeanTime += FrameTime(actor);
    if (current == DONUT_STEERING && mLeanTime < LEAN_TIME) return;
    if (tVehicleQueries::sReversing(*vehicle) && tVehicleQueries::sMoving(*vehicle) && std::fabs(lean) > WHEELIE_LEAN) {
        actor.RequestAnimState(POWER_SLIDE, MAIN);
        return;
    }
    const int32_t minigame = sMinigame(actor);
    if (tVehicleQueries::sBikeCheck(*vehicle) && !status.mRidingBlocked) {
        if (minigame != MINIGAME_KXR && name != KXR_BIKE) {
            actor.RequestAnimState(ride, MAIN);
        } else {
            float up = 1.0f;
            float side = 0.0f;
            tVehicleQueries::sUpAndSide(*vehicle, up, side);
            // The reverse state is allowed only near upright; otherwise DRIVE is requested even in
            // reverse. For unit axes, 0.7 is a tilt of about 45 degrees and 0.1 a sideways tilt of
            // about 6 degrees.
            actor.RequestAnimState(up >= UPRIGHT && std::fabs(side) <= SIDE ? ride : DRIVE, MAIN);
        }
        return;
    }
    const bool stopped = tVehicleQueries::sStopped(*vehicle);
    switch (current) {
        case CASUAL_IDLE:
            if (minigame == MINIGAME_BIKE_START) actor.RequestAnimState(DRIVE, MAIN);
            break;
        case DONUT_IDLE:
        case DONUT_STEERING:
        case POWER_SLIDE:
            actor.RequestAnimState(DRIVE, MAIN);
            break;
        case DRIVE:
            // Since ride equals DRIVE unless the vehicle reverses, this request changes the state
            // only for a slow reversing vehicle that has not stopped.
            if (speed < SLOW && !stopped && !status.mRidingBlocked) actor.RequestAnimState(ride, MAIN);
            break;
        case DRIVE_IDLE:
            if (speed > FAST || stopped) actor.RequestAnimState(DRIVE, MAIN);
            break;
        case DRIVE_REVERSE:
        case ENTER_VEHICLE:
            actor.RequestAnimState(ride, MAIN);
            break;
        default:
            break;
    }
    // An actor with no main state passes through the switch untouched and gets its first state
    // here, unless a co-op client is still waiting for its peers.
    if (current == NO_STATE && !sWaitingForPeers()) actor.RequestAnimState(DRIVE, MAIN);
}

bool cVehicleGoal::Update() {
    if (mActor == nullptr) return false;
    if (mActor->IsPlayer())
        BikeRules();
    else
        SeatRules();
    return false;
}

// ---- Rideable and ride-pushable ----

bool cRideableGoal::Update() {
    if (mActor == nullptr || mParams.mObject == nullptr) return false;
    cHumanActor& actor = *mActor;
    tRiderStatus* rider = GetRideableServices().GetRiderStatus(actor);
    const uint32_t flags = rider != nullptr ? rider->mFlags : 0u;
    // An actor without a rider status has zero flags, so it takes this path and simply rides. Only
    // with the block flag set are the states queued on the rideable looked at.
    if ((flags & RIDE_FLAG_BLOCK) == 0) {
        actor.RequestAnimState(SKATEBOARD_RIDE, MAIN);
        return false;
    }
    const int32_t pending = mParams.mObject->GetRideAnimState();
    if (pending == NO_STATE) return false;
    if (pending == RIDEABLE_FALLEN) {
        ForceMain(actor, pending);
        if (rider != nullptr) rider->mFlags &= ~RIDE_FLAG_ONE;
    } else {
        actor.RequestAnimState(pending, MAIN);
    }
    // Clearing the queued state makes it count once; left in place, a fall would be forced again
    // on every update while the block flag stays set.
    mParams.mObject->ClearRideAnimState();
    return false;
}

bool cRidePushableGoal::Update() {
    if (mActor == nullptr) return false;
    cHumanActor& actor = *mActor;
    // If several flags are set, the first in this order wins. The third flag and the plain case
    // lead to the same state and differ only in forcing or requesting it.
    if (mParams.mFirst)
        ForceMain(actor, SURVIVOR_ENTER_PUSHABLE);
    else if (mParams.mSecond)
        ForceMain(actor, SURVIVOR_EXIT_PUSHABLE);
    else if (mParams.mThird)
        ForceMain(actor, SURVIVOR_RIDE_IN_PUSHABLE);
    else
        actor.RequestAnimState(SURVIVOR_RIDE_IN_PUSHABLE, MAIN);
    return false;
}

// ---- Pushable ----

bool cPushableGoal::Update() {
    if (mActor == nullptr) return false;
    cHumanActor& actor = *mActor;
    cHumanStatusInfo& status = Status(actor);
    if (status.mAttachedPushable.Get() != nullptr && actor.mProxy != nullptr) {
        const int32_t current = actor.GetCurrentAnimState(MAIN);
        // The filter follows the state now running, not the one requested below, so it trails a
        // state change. The two masks differ in a single bit, 0x10.
        const uint32_t filter = current == PUSHABLE_PUSH || current == PUSHABLE_CHARGE ? FILTER_PUSHING : FILTER_WALKING;
        // Only a change re-evaluates the proxy's filter.
        if (actor.mProxy->mMask != filter) {
            actor.mProxy->mMask = filter;
            actor.UpdateProxyCollisionFilter();
        }
        // Charging shares the pushing filter but not the speed: only PUSHABLE_PUSH passes on
        // mPushSpeed. Without an attached pushable or a proxy the old speed stays in the status
        // block.
        status.mPushSpeed = current == PUSHABLE_PUSH ? mParams.mPushSpeed : 0.0f;
        if (current == PUSHABLE_DUMP) status.mPushSpeed = 0.0f;
    }
    if (mParams.mForce)
        ForceMain(actor, mParams.mState);
    else
        actor.RequestAnimState(mParams.mState, MAIN);
    if (mParams.mState != PUSHABLE_RIDE_IDLE) {
        const cScene* scene = actor.GetGameScene();
        cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
        if (cAVManager* av = ai != nullptr ? ai->GetAVManager() : nullptr) av->PostEvent(AV_EVENT_PUSHING);
    }
    return false;
}

// ---- Rollable ----

bool cRollableGoal::GetMovementInput(COORD3& direction, float& weight) const {
    // With no speed the outputs are left untouched, so the caller must check the result before
    // using them.
    if (mParams.mSpeed <= 0.0f) return false;
    direction = mParams.mDirection;
    weight = mParams.mSpeed;
    return true;
}

void cRollableGoal::TurnTowards(float heading) {
    cHumanActor& actor = *mActor;
    const int32_t current = actor.GetCurrentAnimState(MAIN);
    const bool turning = (current >= GYRO_IDLE && current <= GYRO_MOVE) || (current >= ROLLABLE_IDLE && current <= ROLLABLE_MOVE);
    if (!turning || actor.GetCurrentAnimState(cGameActor::UPPER_BODY_ANIM_CONTROLLER) != EMPTY_LAYER) return;
    // Closes a fifth of the remaining angle per update, whatever the frame time. From 0 towards 1
    // radian the heading goes 0.2, 0.36, 0.488, and the shorter way round is taken because the
    // difference is wrapped.
    Face(actor, WrappedDifference(actor.GetHeading() + EASE * WrappedDifference(heading, actor.GetHeading()), 0.0f));
}

bool cRollableGoal::Update() {
    if (mActor == nullptr || mParams.mRollable == nullptr) return false;
    cHumanActor& actor = *mActor;
    const cDynamicProp& rollable = *mParams.mRollable;
    const bool onTop = sOnTop(actor, rollable);
    const int32_t base = onTop ? GYRO_IDLE : ROLLABLE_IDLE;
    const int32_t current = actor.GetCurrentAnimState(MAIN);
    // An actor on foot is forced into the rollable states from outside and does nothing more in
    // that update; on top, the base state is only requested.
    if (!onTop && (current < ROLLABLE_IDLE || current > ROLLABLE_LAST)) {
        ForceMain(actor, base);
        return false;
    }
    actor.RequestAnimState(base, MAIN);
    const int32_t upper = actor.GetCurrentAnimState(cGameActor::UPPER_BODY_ANIM_CONTROLLER);
    // While the upper body plays something on top of the ball, that state is kept requested and
    // both movement and turning are skipped.
    if (onTop && upper != EMPTY_LAYER && upper != NO_STATE) {
        actor.RequestAnimState(upper, cGameActor::UPPER_BODY_ANIM_CONTROLLER);
        return false;
    }
    const float ballSpeed = sRollableSpeed(rollable);
    // On top, the ball's own motion is enough to count as moving; on foot the actor must want to
    // move. With no wish to move and a ball at 0.5, an actor on foot gets the moving idle and
    // turns to the ball's heading instead of its own direction.
    if ((mParams.mSpeed > MOVING || (onTop && ballSpeed > MOVING)) && sAllowsPushing(actor, rollable)) {
        actor.RequestAnimState(onTop ? GYRO_MOVE : ROLLABLE_MOVE, MAIN);
        TurnTowards(HeadingOf(mParams.mDirection));
    } else if (ballSpeed < MOVING) {
        actor.RequestAnimState(base, MAIN);
    } else {
        actor.RequestAnimState(onTop ? GYRO_IDLE_MOVING : ROLLABLE_IDLE_MOVING, MAIN);
        TurnTowards(sRollableHeading(rollable));
    }
    return false;
}

// ---- Cannon and plant pike ----

bool cCannonGoal::Update() {
    if (mActor == nullptr || mParams.mCannon == nullptr) return false;
    cHumanActor& actor = *mActor;
    ForceMainStateAt(actor, SIT, MainWorkspaceTime(actor));
    Status(actor).mForcedStateCompanion = false;
    const MATRIX44 world = mParams.mCannon->GetWorldMatrix();
    const COORD3 forward = ForwardAxis(world);
    const COORD3 at = world.GetTranslation();
    // Only the horizontal part of the forward axis is used, so a pitched cannon does not raise the
    // seat. A cannon at (5, 1, 5) facing (0, 0, 1) with a seat height of 0.5 puts the actor at (5,
    // 1.5, 5.1).
    PlaceActor(actor, COORD3(at.x + forward.x * FORWARD, at.y + sSeatHeight, at.z + forward.z * FORWARD));
    if (mParams.mUseHeading) Face(actor, mParams.mHeading);
    // The proxy is moved along with the actor, as otherwise the physics body would stay behind at
    // its old place.
    if (actor.mProxy != nullptr) actor.mProxy->SetPosition(actor.GetPosition());
    return false;
}

// Update never looks the manager up itself, so this must run first for sPikeByte to receive it.
// The pointer becomes null when the actor, scene or AI manager is missing, and mParams is left
// alone.
void cPlantPikeGoal::Reset() {
    const cScene* scene = mActor != nullptr ? mActor->GetGameScene() : nullptr;
    const cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    mPikeMinigame = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
}

bool cPlantPikeGoal::Update() {
    if (mActor == nullptr) return false;
    // A negative index, which is also the default, means a miss and the pike byte is not asked
    // for.
    if (mParams.mPikeIndex < 0)
        mActor->RequestAnimState(PIKE_MISS, MAIN);
    else
        mActor->RequestAnimState(sPikeByte(mPikeMinigame, mActor->GetPlayerIndex()) ? PIKE_HIT : PIKE_PLANT, MAIN);
    return false;
}

// ---- Boss goals ----

bool cBossMeleeGoal::Update() {
    if (mActor == nullptr) return false;
    mActor->RequestAnimState(mParams.mState, MAIN);
    // Turning snaps to the full heading in one update, and the hold event suspends it while
    // active.
    if (mParams.mTurn && !mActor->HasActiveAnimEvent(EVENT_HOLD_TURN)) Face(*mActor, HeadingOf(mParams.mDirection));
    return false;
}

bool cBossGoal::Update() {
    if (mActor == nullptr) return false;
    cHumanActor& actor = *mActor;
    // A request for any other kind of actor is discarded here, not kept for later. As with the
    // reset at the end, this also lets go of the raw target pointer, so it is not carried into the
    // next update.
    if (mParams.mState == NO_STATE || !actor.IsRerodipathNPC()) {
        mParams = tParams{};
        return false;
    }
    cHumanStatusInfo& status = Status(actor);
    // The boss's ground-follow height record and its network record belong to the boss AI framework;
    // until it is built the goal keeps neither. The turn towards the target uses the widest limit.
    if (status.mNpcMode != BOSS_GROUND_FOLLOW && mParams.mTarget != nullptr) {
        bool turning = false;
        for (uint32_t event : TURN_EVENTS) turning = turning || actor.HasActiveAnimEvent(event);
        if (turning) {
            const COORD3 to = mParams.mTarget->GetPosition() - actor.GetPosition();
            Face(actor, HeadingOf(to));
        }
    }
    // A start time outranks mForce, and a plain request is the fallback.
    if (mParams.mStartAtTime)
        ForceMainStateAt(actor, mParams.mState, mParams.mStartTime);
    else if (mParams.mForce)
        ForceMain(actor, mParams.mState);
    else
        actor.RequestAnimState(mParams.mState, MAIN);
    if (mParams.mTurnToTarget) {
        const float turn = WrappedDifference(mParams.mHeading, actor.GetHeading());
        // The turn starts from the heading left by the target facing above. With mMaxTurn at 0.5 a
        // difference of 1.2 turns by 0.5 and one of -0.3 is taken whole; the default of pi leaves
        // practically any wrapped difference unlimited.
        const float limited = std::fmax(-mParams.mMaxTurn, std::fmin(mParams.mMaxTurn, turn));
        Face(actor, WrappedDifference(actor.GetHeading() + limited, 0.0f));
    }
    if (mParams.mSetPosition) {
        PlaceActor(actor, mParams.mPosition);
        if (actor.mProxy != nullptr) actor.mProxy->SetPosition(actor.GetPosition());
    }
    // One shot: a frame without a new request does nothing.
    mParams = tParams{};
    return false;
}

// Leaving the goal puts the living-NPC collision mask back whatever the mask was before; without a
// proxy nothing happens.
void cBossGoal::Exit() {
    if (mActor != nullptr) SetFilter(*mActor, FILTER_LIVING_NPC);
}
