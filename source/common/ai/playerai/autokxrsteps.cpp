// The automated game-show player's steps: what it does in the running minigame once its update chose
// a target point and target. Execute tries the steps in one fixed order; each acts only in its own
// minigames, so the first that takes the frame is the minigame's own action, and walking comes last.
#include <cmath>

#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/launchers.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/minigamemanager/minigameinterface.h"
#include "source/common/ai/npcai/npclogic.h"
#include "source/common/ai/playerai/playerai.h"
#include "source/common/ai/playerai/playeraiautokxrplayer.h"
#include "source/common/ai/playerai/playeraionfootlogic.h"
#include "source/common/ai/weaponmanager/shotinfo.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/animation/animstateworkspace.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"

static_assert(GOAL_RUN == cPlayerAIAutoKXRPlayer::COMMAND_MOVE &&
              GOAL_ATTACK == cPlayerAIAutoKXRPlayer::COMMAND_MELEE &&
              GOAL_VEHICLE == cPlayerAIAutoKXRPlayer::COMMAND_VEHICLE &&
              GOAL_SHOOT == cPlayerAIAutoKXRPlayer::COMMAND_SHOOT &&
              GOAL_THROW == cPlayerAIAutoKXRPlayer::COMMAND_THROW &&
              GOAL_ROLLABLE == cPlayerAIAutoKXRPlayer::COMMAND_RIDE_MOBILE_PROP &&
              GOAL_UB_ATTACK == cPlayerAIAutoKXRPlayer::COMMAND_DODGE &&
              GOAL_BUTTON_PRESS == cPlayerAIAutoKXRPlayer::COMMAND_USE_OBJECT &&
              GOAL_PLANTPIKE == cPlayerAIAutoKXRPlayer::COMMAND_PIKE);

namespace {

using tStep = bool (cPlayerAIAutoKXRPlayer::*)(cGameActor& actor, tActorCommand& command);
// The order Execute tries the steps in; the first that answers true takes the frame.
constexpr tStep STEPS[] = {
    &cPlayerAIAutoKXRPlayer::MeleeAtTarget,
    &cPlayerAIAutoKXRPlayer::ShootTarget,
    &cPlayerAIAutoKXRPlayer::ThrowAtGalleryTarget,
    &cPlayerAIAutoKXRPlayer::StayAtTankPoint,
    &cPlayerAIAutoKXRPlayer::DriveLawnmower,
    &cPlayerAIAutoKXRPlayer::DriveTank,
    &cPlayerAIAutoKXRPlayer::RollBall,
    &cPlayerAIAutoKXRPlayer::TakeFromDispenser,
    &cPlayerAIAutoKXRPlayer::UseMinigameObject,
    &cPlayerAIAutoKXRPlayer::PikeStep,
    &cPlayerAIAutoKXRPlayer::WalkToPoint,
};

// The facial (extra) controller's states that hold the command's animation back.
constexpr int32_t EXTRA_STATE_HOLD_A = 858;
constexpr int32_t EXTRA_STATE_HOLD_B = 861;
constexpr int32_t EXTRA_STATES_HOLDING[] = {856, 859, 860};
constexpr int32_t HELD_STATE_FIRST = 754;
constexpr int32_t HELD_STATE_LAST = 769;
// The pike: the main states of a press under way, and the one whose end still takes the frame.
constexpr int32_t PIKE_PRESS_STATE_A = 463;
constexpr int32_t PIKE_PRESS_STATE_B = 465;
constexpr int32_t PIKE_PRESS_END_STATE = 464;

bool IsZero(const COORD3& p) { return p.x == 0.0f && p.y == 0.0f && p.z == 0.0f; }

float LengthSquared(const COORD3& p) { return p.x * p.x + p.y * p.y + p.z * p.z; }

COORD3 Normalised(const COORD3& p) {
    const float length = p.Length();
    return length > 0.0f ? p * (1.0f / length) : p;
}

float Clamp(float value, float low, float high) { return value < low ? low : value > high ? high : value; }

int32_t ExtraState(const cGameActor& actor) {
    const cAnimStateController* facial = actor.GetAnimController(cGameActor::FACIAL_ANIM_CONTROLLER);
    return facial != nullptr ? facial->mCurrentState : cPlayerAIAutoKXRPlayer::ANIM_STATE_NONE;
}

// The state of the main controller's outgoing workspace: the state the player came from.
int32_t PreviousMainState(const cGameActor& actor) {
    const cAnimStateController* main = actor.GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER);
    const cAnimStateWorkspace* previous = main != nullptr ? main->GetPreviousWorkspace() : nullptr;
    return previous != nullptr ? previous->mState : cPlayerAIAutoKXRPlayer::ANIM_STATE_NONE;
}

bool InList(int32_t value, const int32_t* list, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        if (list[i] == value) return true;
    return false;
}

// The zombie-near scan's flags and times: the player's, which the on-foot logic keeps, so that both
// logics see one record as they would see the status info's.
tOnFootPlayerMemory* ScanMemory(cPlayerAI* owner, const cGameActor& actor) {
    cPlayerAIOnFootLogic* onFoot = owner != nullptr ? owner->GetOnFootLogic() : nullptr;
    return onFoot != nullptr ? &onFoot->Memory(actor) : nullptr;
}

// The aim toward a point: heading and pitch of the unit direction from the player, the heading moved
// into 0..2 pi and then offset.
void AimAt(const COORD3& from, const COORD3& to, float offset, float& heading, float& pitch) {
    const COORD3 direction = Normalised(to - from);
    DirectionToHeadingPitch(direction.x, direction.y, direction.z, heading, pitch);
    if (heading < 0.0f) heading += TWO_PI;
    heading += offset;
}

}  // namespace

bool cPlayerAIAutoKXRPlayer::Execute(cGameActor& actor, tActorCommand& command) {
    cHumanStatusInfo& status = actor.GetStatusInfo();
    if (!IsSoakTestOn() || IsGrappled(actor) || status.HasAnimRequest()) return false;

    bool took = false;
    for (tStep step : STEPS) {
        if ((this->*step)(actor, command)) {
            took = true;
            break;
        }
    }

    const int32_t extra = ExtraState(actor);
    const int32_t state = status.GetCurrentAnimState();
    bool permission = true;
    if ((extra == EXTRA_STATE_HOLD_A || extra == EXTRA_STATE_HOLD_B) && state >= HELD_STATE_FIRST &&
        state <= HELD_STATE_LAST)
        permission = false;
    if (InList(extra, EXTRA_STATES_HOLDING, 3)) permission = false;
    // The dodge runs every frame, whatever the permission already is, so its hold timer keeps time.
    const bool dodged = DodgeZombies(actor, command);
    if (dodged || extra == EXTRA_STATE_DODGE) permission = false;
    command.mPermission = permission ? 1 : 0;
    return took;
}

bool cPlayerAIAutoKXRPlayer::MeleeAtTarget(cGameActor& actor, tActorCommand& command) {
    cZombieInfo* target = mTarget.Get();
    if (HeldProp(actor) == nullptr || target == nullptr) return false;
    cHumanStatusInfo& status = actor.GetStatusInfo();
    const tOnFootPlayerMemory* memory = ScanMemory(mOwner, actor);
    const bool hold = status.mHoldByte || (memory != nullptr && memory->mHold);
    if (status.IsInAnimStateSet21() || hold || status.IsInAnimStateSet173()) return false;
    if (mMiniGameIndex != MINIGAME_ELKHORN && mMiniGameIndex != MINIGAME_HAT_TRICK &&
        mMiniGameIndex != MINIGAME_STICK_IT)
        return false;
    const COORD3& position = actor.GetPosition();
    const COORD3& at = target->GetPosition();
    if (LengthSquared(at - position) >= MELEE_REACH * MELEE_REACH) return false;
    // Pressed as a human would press them, so the melee selection reads the same buffered actions.
    PressAction(actor, ACTION_QUICK_ATTACK);
    PressAction(actor, ACTION_MELEE_SECOND);
    if (!MeleeMove(actor, command)) {
        command.mType = GOAL_NONE;
        return false;
    }
    command.mType = GOAL_ATTACK;
    command.mAttack.mSetHeading = true;
    command.mAttack.mHeading = std::atan2(at.x - position.x, at.z - position.z);
    mTarget = tZombieHandle{};
    return true;
}

bool cPlayerAIAutoKXRPlayer::ShootTarget(cGameActor& actor, tActorCommand& command) {
    if (mMiniGameIndex != MINIGAME_BOUNTY_HUNTER) return false;
    cDynamicProp* held = HeldProp(actor);
    cZombieInfo* target = mTarget.Get();
    if (held == nullptr || target == nullptr) return false;
    if (!IsWeaponAimActive()) SetWeaponAim(1);
    // Aimed from the player at the point below the target: a heading taken from the target toward the
    // player would face the shot away from it.
    const COORD3 aimPoint = target->GetPosition() - COORD3(0.0f, AIM_DROP, 0.0f);
    AimAt(actor.GetPosition(), aimPoint, SHOT_HEADING_OFFSET, mAimHeading, mAimPitch);
    mShotTimer += SHOT_STEP;
    if (mShotDelay > mShotTimer) return false;
    command.mType = GOAL_SHOOT;
    command.mShoot.mAimHeading = mAimHeading;
    cHumanStatusInfo& status = actor.GetStatusInfo();
    if (!status.IsInAnimStateSet291Ext()) return true;
    // A single-shot gun has no rate (0 or less): 1 / rate would be an endless or negative delay.
    const float rate = GunRate(*held);
    mShotDelay = rate > 0.0f ? 1.0f / rate : 0.0f;
    BroadcastGunShot(actor, *held);
    if (tOnFootPlayerMemory* memory = ScanMemory(mOwner, actor)) memory->mAimState = false;
    mShotTimer = 0.0f;
    mTarget = tZombieHandle{};
    return true;
}

bool cPlayerAIAutoKXRPlayer::ThrowAtGalleryTarget(cGameActor& actor, tActorCommand& command) {
    if (mMiniGameIndex != MINIGAME_SHOOTING_GALLERY || IsAnimEventActive(actor, THROW_BLOCKING_EVENT)) return false;
    cDynamicProp* held = HeldProp(actor);
    cZombieInfo* target = mTarget.Get();
    if (held == nullptr || target == nullptr) return false;
    // The throw command's flags: a plain throw, or the alternate one the prop's throw object asks for;
    // with neither the prop is held ready.
    const bool normal = HeldItemThrows(*held);
    const bool alternate = HeldThrowObjectThrows(*held);
    AimAt(actor.GetPosition(), target->GetPosition(), THROW_HEADING_OFFSET, mAimHeading, mAimPitch);
    command.mType = GOAL_THROW;
    command.mThrow.mProp = held;
    command.mThrow.mHeading = mAimHeading;
    command.mThrow.mSetHeading = true;
    command.mThrow.mCatch = !normal && !alternate;
    command.mThrow.mKinds[0] = command.mThrow.mKinds[1] = command.mThrow.mKinds[2] = false;
    command.mThrow.mKinds[3] = alternate;
    mTarget = tZombieHandle{};
    return true;
}

bool cPlayerAIAutoKXRPlayer::StayAtTankPoint(cGameActor& actor, tActorCommand& command) {
    if (mMiniGameIndex != MINIGAME_TANK) return false;
    cVehicle* vehicle = RiddenVehicle(actor);
    if (vehicle == nullptr) return false;
    const bool wasAtPoint = mAtTankPoint;
    mAtTankPoint = false;
    if (!IsZero(mTargetPoint) && VehicleEasedDrive(*vehicle) > 0.0f &&
        LengthSquared(mTargetPoint - actor.GetPosition()) < TANK_POINT_REACH * TANK_POINT_REACH) {
        mAtTankPoint = true;
        command.mType = GOAL_VEHICLE;
        command.mVehicle.mVehicle = vehicle;
        return true;
    }
    // Leaving the point sends the tank to a new corner.
    if (wasAtPoint) mTankCorner = -1;
    return false;
}

float cPlayerAIAutoKXRPlayer::SteerAngleTo(cGameActor& actor, const COORD3& point) {
    const cVehicle* vehicle = RiddenVehicle(actor);
    if (vehicle == nullptr) return 0.0f;
    const COORD3 direction = Normalised(point - VehiclePosition(*vehicle));
    const float turns = (std::atan2(direction.x, direction.z) - VehicleHeading(*vehicle)) * INV_TWO_PI;
    return (turns - std::floor(turns + 0.5f)) * TWO_PI;
}

namespace {

// The steering for an angle off the point: nothing in the dead zone, the fine gain for a small angle
// far from the point, else the coarse gain, which saturates at once; clamped to the stick's range.
float SteeringFor(float angle, float distanceSquared) {
    const float size = std::fabs(angle);
    if (size < cPlayerAIAutoKXRPlayer::STEER_DEAD_ZONE) return 0.0f;
    const bool fine = size < cPlayerAIAutoKXRPlayer::STEER_FINE_LIMIT &&
                      distanceSquared > cPlayerAIAutoKXRPlayer::STEER_FINE_DISTANCE_SQUARED;
    const float gain = fine ? cPlayerAIAutoKXRPlayer::STEER_FINE_GAIN : cPlayerAIAutoKXRPlayer::STEER_COARSE_GAIN;
    return Clamp(angle * gain, -1.0f, 1.0f);
}

}  // namespace

bool cPlayerAIAutoKXRPlayer::DriveLawnmower(cGameActor& actor, tActorCommand& command) {
    if (mMiniGameIndex != MINIGAME_LAWNMOWER) return false;
    if (mMiniGame != nullptr && mMiniGame->GetHoldValue() > 0.0f) return false;
    cVehicle* vehicle = RiddenVehicle(actor);
    if (vehicle == nullptr || !IsVehicleAvailable(*vehicle)) return false;
    const float angle = SteerAngleTo(actor, mTargetPoint);
    // The distance as the waypoint's arrival measures it: across the ground, plus the point's own height.
    const COORD3 at = VehiclePosition(*vehicle);
    const float dx = mTargetPoint.x - at.x;
    const float dz = mTargetPoint.z - at.z;
    const float distanceSquared = dx * dx + dz * dz + mTargetPoint.y * mTargetPoint.y;
    const float steer = SteeringFor(angle, distanceSquared);
    // A sharp turn brakes but keeps full throttle, so the mower pivots rather than stops.
    const float brake = std::fabs(angle) > STEER_SHARP_TURN ? LAWNMOWER_SHARP_BRAKE : 0.0f;
    SetVehicleInputs(actor.GetPlayerIndex(), steer, 0.0f, 1.0f, brake);
    command.mType = GOAL_VEHICLE;
    command.mVehicle.mVehicle = vehicle;
    SetPropUserIndex(*vehicle, -1);
    return true;
}

bool cPlayerAIAutoKXRPlayer::DriveTank(cGameActor& actor, tActorCommand& command) {
    if (mMiniGameIndex != MINIGAME_TANK) return false;
    cVehicle* vehicle = RiddenVehicle(actor);
    if (vehicle == nullptr || !IsVehicleDriver(actor, *vehicle)) return false;
    float steer = 0.0f;
    float throttle = 0.0f;
    float brake = 0.0f;
    if (LengthSquared(mTargetPoint - actor.GetPosition()) >= POINT_REACHED * POINT_REACHED) {
        const float angle = SteerAngleTo(actor, mTargetPoint);
        steer = SteeringFor(angle, LengthSquared(mTargetPoint - VehiclePosition(*vehicle)));
        throttle = 1.0f;
        // A sharp turn backs the tank up with the steering reversed.
        if (std::fabs(angle) > STEER_SHARP_TURN) {
            steer = -steer;
            brake = 1.0f;
            throttle = 0.0f;
        }
        steer = Clamp(steer, -1.0f, 1.0f);
    }
    SetVehicleInputs(actor.GetPlayerIndex(), steer, 0.0f, throttle, brake);
    command.mType = GOAL_VEHICLE;
    command.mVehicle.mVehicle = vehicle;
    SetPropUserIndex(*vehicle, -1);
    return true;
}

bool cPlayerAIAutoKXRPlayer::RollBall(cGameActor& actor, tActorCommand& command) {
    if (mMiniGameIndex != MINIGAME_HAMSTRO_BALL || IsZero(mTargetPoint)) return false;
    cDynamicProp* ball = RiddenMobileProp(actor);
    if (ball == nullptr) return false;
    const COORD3 offset = mTargetPoint - PropPosition(*ball);
    if (LengthSquared(offset) >= POINT_REACHED * POINT_REACHED) {
        command.mType = GOAL_ROLLABLE;
        command.mRollable.mDirection = Normalised(offset);
        command.mRollable.mSpeed = 1.0f;
        command.mRollable.mRollable = ball;
        return true;
    }
    // Reached: the update draws the next point.
    command.mRollable.mDirection = COORD3{0.0f, 0.0f, 0.0f};
    command.mRollable.mSpeed = 0.0f;
    mHamstroPoint = -1;
    return false;
}

bool cPlayerAIAutoKXRPlayer::TakeFromDispenser(cGameActor& actor, tActorCommand& command) {
    (void)command;
    if (mMiniGameIndex != MINIGAME_HAT_TRICK && mMiniGameIndex != MINIGAME_STICK_IT) return false;
    const int32_t count = InventoryCount(actor);
    if (count >= 1 && !mVisitDispenser) return false;
    cDynamicProp* dispenser = InteractionDispenser(actor);
    if (dispenser == nullptr) return false;
    Dispense(*dispenser, actor);
    // The visit is over once the dispenser has handed something over; cleared on every frame it would
    // end before the player got there.
    mVisitDispenser = false;
    return false;
}

bool cPlayerAIAutoKXRPlayer::UseMinigameObject(cGameActor& actor, tActorCommand& command) {
    if (mMiniGame == nullptr) return false;
    if (mMiniGameIndex == MINIGAME_ELKHORN) {
        if (!mMiniGame->IsReady() || mMiniGame->GetState() != cMiniGameInterface::STATE_RUNNING) return false;
        if (InteractionActionSpot(actor) == nullptr) return false;
        // The use command carries no prop: the goal uses the player's interaction target, the spot.
        command.mType = GOAL_BUTTON_PRESS;
        return true;
    }
    if (mMiniGameIndex == MINIGAME_HAT_TRICK) {
        if (MiniGameZoneObject(actor) == nullptr || mMiniGame->GetTargetValue(0) == -1 || mMiniGame->IsBusy())
            return false;
        command.mType = GOAL_BUTTON_PRESS;
        return true;
    }
    return false;
}

bool cPlayerAIAutoKXRPlayer::PikeStep(cGameActor& actor, tActorCommand& command) {
    if (mMiniGameIndex != MINIGAME_PIKE) return false;
    const cHumanStatusInfo& status = actor.GetStatusInfo();
    const int32_t state = status.GetCurrentAnimState();
    const int32_t previous = PreviousMainState(actor);
    const bool busy = (mMiniGame != nullptr && mMiniGame->IsPikeInProgress()) || state == PIKE_PRESS_STATE_A ||
                      state == PIKE_PRESS_STATE_B;
    const int32_t player = actor.GetPlayerIndex();
    const int32_t zone = mMiniGame != nullptr ? mMiniGame->FindPlayerZone(player) : -1;
    if (zone < 0) {
        // Outside every zone the step still holds the frame while a press runs or just ended.
        if (!busy && !(previous == PIKE_PRESS_END_STATE && state != PIKE_PRESS_END_STATE)) return false;
    } else if (!busy && mMiniGame->IsPlayerActive(zone)) {
        mMiniGame->StartPikeZone(zone, player);
    }
    command.mType = GOAL_PLANTPIKE;
    command.mPlantPike.mPikeIndex = zone;
    mPikeZone = -1;
    return true;
}

bool cPlayerAIAutoKXRPlayer::WalkToPoint(cGameActor& actor, tActorCommand& command) {
    if (mMiniGameIndex == MINIGAME_LAWNMOWER || mMiniGameIndex == MINIGAME_HAMSTRO_BALL ||
        mMiniGameIndex == MINIGAME_BOUNTY_HUNTER || mMiniGameIndex == MINIGAME_TANK)
        return false;
    if (IsZero(mTargetPoint)) return false;
    const COORD3 offset = mTargetPoint - actor.GetPosition();
    if (LengthSquared(offset) >= MELEE_REACH * MELEE_REACH) {
        command.mType = GOAL_RUN;
        command.mRun.mDirection = Normalised(offset);
        command.mRun.mSpeed = 1.0f;
        command.mRun.mPush = ExtraState(actor) != EXTRA_STATE_DODGE && RunCheckKXR(actor);
        return true;
    }
    command.mRun.mDirection = COORD3{0.0f, 0.0f, 0.0f};
    command.mRun.mSpeed = 0.0f;
    return false;
}

bool cPlayerAIAutoKXRPlayer::RunCheckKXR(cGameActor& actor) {
    if (HeldProp(actor) == nullptr) return false;
    const int32_t kind = HeldPropPhysicsKind(actor);
    if (kind != 1 && kind != 2 && kind != 5 && kind != 6) return false;
    if (IsWeaponModeSet()) return false;
    const cHumanStatusInfo& status = actor.GetStatusInfo();
    if (status.IsInAnimStateSet650()) {
        const tOnFootPlayerMemory* memory = ScanMemory(mOwner, actor);
        if (memory != nullptr && Now() - memory->mLastSeenTime < RECENTLY_SEEN) return true;
        return ScanZombiesAheadKXR(actor, true);
    }
    if (status.IsInAnimStateSet298()) return ScanZombiesAheadKXR(actor, false);
    return false;
}

bool cPlayerAIAutoKXRPlayer::ScanZombiesAheadKXR(cGameActor& actor, bool keepFlags) {
    tOnFootPlayerMemory* memory = ScanMemory(mOwner, actor);
    if (memory == nullptr) return false;
    if (!keepFlags) {
        memory->mSideFlags[0] = memory->mSideFlags[1] = false;
        memory->mFound = false;
    }
    const float nearTime = FrameTime() + memory->mNearTime;
    const COORD3& position = actor.GetPosition();
    const float heading = actor.GetHeading();
    const float forwardX = std::sin(heading);
    const float forwardZ = std::cos(heading);
    bool result = false;
    const int32_t count = UpdatingZombieCount();
    for (int32_t i = 0; i < count; ++i) {
        const cZombieInfo* zombie = UpdatingZombieAt(i);
        if (zombie == nullptr || zombie->mHealth <= 0.0f || zombie->IsMercenaryOrLooter() || !zombie->CanBeGrabbed())
            continue;
        const COORD3& at = zombie->GetPosition();
        const float dx = at.x - position.x;
        const float dz = at.z - position.z;
        if (dx * dx + dz * dz >= NEAR_RADIUS_SQUARED || std::fabs(at.y - position.y) >= NEAR_HEIGHT_BAND) continue;
        if (dx * forwardX + dz * forwardZ <= 0.0f) continue;
        // A zombie must stay ahead for a moment before it counts.
        memory->mNearTime = nearTime;
        if (nearTime <= NEAR_TIME) return result;
        memory->mLastSeenTime = Now();
        const bool sideAlready = memory->mSideFlags[0] || memory->mSideFlags[1];
        result = true;
        memory->mFound = true;
        if (keepFlags && sideAlready) return true;
        const float side = WrapAngle(std::atan2(dx, dz) - heading);
        memory->mSideFlags[side < 0.0f ? 1 : 0] = true;
        if (memory->mSideFlags[0] && memory->mSideFlags[1]) return true;
    }
    return result;
}

bool cPlayerAIAutoKXRPlayer::DodgeZombies(cGameActor& actor, tActorCommand& command) {
    if (IsWeaponModeSet()) return false;
    if (HeldProp(actor) != nullptr) {
        const int32_t kind = HeldPropPhysicsKind(actor);
        if (kind != 0 && kind != 3 && kind != 4) return false;
    }
    const cHumanStatusInfo& status = actor.GetStatusInfo();
    if (!status.IsInAnimStateSet298()) return false;
    const float now = Now();
    const bool inDodge = ExtraState(actor) == EXTRA_STATE_DODGE;
    const tOnFootPlayerMemory* memory = ScanMemory(mOwner, actor);
    const bool recentlySeen = inDodge && memory != nullptr && now - memory->mLastSeenTime < RECENTLY_SEEN;
    if (recentlySeen || ScanZombiesAheadKXR(actor, inDodge)) {
        // A zombie in reach again ends the hold: the reaction carries on from the scan.
        mDodgeHoldStart = -1.0f;
        command.mUpperBodyType = GOAL_UB_ATTACK;
        return true;
    }
    if (!inDodge) return false;
    // Without a zombie the reaction is held for a moment so it does not flicker.
    if (mDodgeHoldStart < 0.0f) mDodgeHoldStart = now;
    if (now - mDodgeHoldStart < DODGE_HOLD) {
        command.mUpperBodyType = GOAL_UB_ATTACK;
        return true;
    }
    return false;
}

// ---- The world the steps ask, as the game answers it ----

namespace {

cGun* GunOf(const cDynamicProp& prop) {
    cDynamicPropExtension* behaviour = prop.GetExtension();
    return behaviour != nullptr ? behaviour->AsGun() : nullptr;
}

}  // namespace

float cPlayerAIAutoKXRPlayer::GunRate(const cDynamicProp& prop) const {
    const cGun* gun = GunOf(prop);
    return gun != nullptr ? cPlayerAIOnFootLogic::GunData(*gun).mRate : 0.0f;
}

void cPlayerAIAutoKXRPlayer::BroadcastGunShot(cGameActor& actor, cDynamicProp& prop) {
    cGun* gun = GunOf(prop);
    if (gun == nullptr) return;
    cShotInfo shot;
    cShotInfo::InitFromActor(shot, actor, *gun, mTarget.Get(), nullptr);
    cGunShotFiredBroadcastEvent event;
    shot.FillEvent(event);
    Send(actor, event, SOURCE_FILE, __LINE__);
    // Stamped on the gun as the on-foot shot is, so the gun's own spacing sees it.
    gun->mLastShotTime = Now();
}

// The item definitions keep no throw record and the prop behaviours no throw object yet: as for the
// on-foot logic's throws, every held item throws the plain way, and none asks for the alternate one.
bool cPlayerAIAutoKXRPlayer::HeldItemThrows(const cDynamicProp& prop) const { return prop.mItemDef != nullptr; }

bool cPlayerAIAutoKXRPlayer::HeldThrowObjectThrows(const cDynamicProp& prop) const {
    (void)prop;
    return false;
}

// User index -1: the vehicle reads the inputs of the player who drives it, which the steps write.
void cPlayerAIAutoKXRPlayer::SetPropUserIndex(cVehicle& vehicle, int32_t index) { vehicle.mInputSlot = index; }
