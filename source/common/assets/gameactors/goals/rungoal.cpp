// The run goals: walking, running, pushing through, starting and turning, and strafing with a ready
// weapon; the survivors' own runs.
#include "source/common/assets/gameactors/goals/rungoal.h"

#include <cmath>

#include "source/common/animation/animstatecontroller.h"
#include "source/common/animation/animstateworkspace.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/goals/goalsteps.h"
#include "source/common/assets/gameactors/humanactor.h"

using namespace goalsteps;

namespace {

// Half a turn is pi, so this is 30 degrees. It is measured against the run heading recorded by an
// earlier update, while the two turn angles below are measured against the way the actor faces.
constexpr float PIVOT_ANGLE = 0.5235988f;  // pi/6
constexpr float START_TURN_ANGLE = 0.567232f;
constexpr float RUNNING_TURN_ANGLE = 2.3561945f;   // three quarters of pi
constexpr float SURVIVOR_TURN_ANGLE = 0.7853982f;  // pi/4
constexpr float SURVIVOR_RUN180_ANGLE = 2.0943952f;
// Run speeds go from 0 to 1, so an ordinary speed never falls below this value and an active aim
// then gets the running strafes.
constexpr float STRAFE_WALK_SPEED = -1.0f;
constexpr uint32_t EVENT_NO_STRAFE_FACING = 0x0bca1649u;
// The same event value is cScriptedGoal::EVENT_RELEASE, so both goals react to one animation event
// and the two constants have to change together.
constexpr uint32_t EVENT_ZOMBIE_HOLD = 0xe66014adu;
constexpr uint32_t EVENT_RIGHT_FOOT = 0xa22817e0u;

// The start and step pairs (plain, with phone) a forced run keeps its member of.
constexpr int32_t RUN_PAIRS[][2] = {{298, 300}, {302, 303}, {748, 750}, {872, 873}};

bool IsHoldState(int32_t state) { return state == 461 || state == 878 || state == 305; }

// The grapple struggles, during which a strafe does not turn the actor.
bool IsGrappleStruggle(int32_t state) {
    return (state >= 491 && state <= 494) || (state >= 524 && state <= 526) || state == 798 || state == 799;
}

}  // namespace

float cRunGoal::AngleToDirection() const {
    return mActor != nullptr ? AngleDifference(HeadingOf(mParams.mDirection), mActor->GetHeading()) : 0.0f;
}

// The aim angle must already be wrapped to -pi..pi, because anything from 2.7488937 up counts as
// left: an unwrapped 6.2, almost straight right, would give 760. The running member of each pair
// is the walking one plus 8. With the aim active, angle 1.5 and speed 0.5, the result is 759 + 8 =
// 767.
int32_t cRunGoal::StrafeState(float aimAngle, float speed, bool aimActive) {
    const bool walking = speed < STRAFE_WALK_SPEED;
    if (!aimActive) return speed < WALK_RUN_SPEED ? 759 : 767;
    // Sectors of pi/8 either side of right, the diagonals, forward, left and back; the walking member
    // of each pair, then the running one.
    const float a = aimAngle, magnitude = std::fabs(a);
    int32_t walk;
    if (magnitude < 0.3926991f)
        walk = 761;  // StrafeRight
    else if (magnitude >= 2.7488937f)
        walk = 760;  // StrafeLeft
    else if (a > 0.0f)
        walk = a < 1.1780972f ? 757 : a < 1.9634955f ? 759 : 756;  // 45 right, forward, 45 left
    else
        walk = a > -1.1780972f ? 755 : a > -1.9634955f ? 758 : 754;  // 135 right, backward, 135 left
    return walking ? walk : walk + 8;
}

// The special cases come first and each returns on its own: skeleton kind 1, rerodipath NPCs,
// holds and a fall after state 158. What remains picks a base state, swaps in a start or turn
// state where the heading calls for one, faces the actor and lets a ready weapon ask for a strafe
// last. The result is false on every path, so callers learn about turns from mTurning and
// mTurnStarted.
bool cRunGoal::Update() {
    if (mActor == nullptr) return false;
    cHumanActor& actor = *mActor;
    cHumanStatusInfo& status = Status(actor);
    // Both flags describe this update alone, so they are cleared before any of the early returns
    // can leave an old turn standing.
    mTurning = mTurnStarted = false;
    const float directionHeading = HeadingOf(mParams.mDirection);
    const float facing = mParams.mSetHeading ? mParams.mHeading : directionHeading;
    const int32_t current = actor.GetCurrentAnimState(MAIN);

    if (actor.mSkeletonKind == 1) {
        actor.RequestAnimState(890, MAIN);  // ZombieWalk
        Face(actor, directionHeading);
        return false;
    }
    const bool rerodipath = actor.IsRerodipathNPC();
    const cNPCItem* definition = actor.GetCharacterDefinition();
    // Boss type 1, or an NPC without a definition, goes on to the ordinary run logic below. The
    // others play the state named in the parameters, whatever the speed, push or turn angle.
    if (rerodipath && definition != nullptr && definition->mBossType != 1) {
        if (mParams.mForce) {
            ForceMainStateAt(actor, mParams.mState, 0.0f);
            status.mForcedStateCompanion = false;
        } else {
            actor.RequestAnimState(mParams.mState, MAIN);
        }
        if (status.IsInAnimStateSet298() || status.IsInAnimStateSet754()) Face(actor, facing);
        return false;
    }
    if (IsHoldState(current) || status.mHoldReset) {
        status.mTurnHeadingA = directionHeading;
        status.mTurnHeadingB = mParams.mSecondHeading;
        actor.RequestAnimState(878, MAIN);  // WalkWithZombie
        // The flag is dropped only once 878 was already playing when the update began. Until then
        // it keeps bringing later updates back into this branch, even if the current state is not
        // a hold state.
        if (current == 878) status.mHoldReset = false;
        if (status.CanTurnWhileMoving()) Face(actor, facing);
        return false;
    }

    const bool carrying = !rerodipath && Carrying(actor), phone = !rerodipath && OnPhone(actor);
    const bool walking = mParams.mSpeed < WALK_RUN_SPEED;
    int32_t base;
    // Carrying outranks both the phone and the speed, and the phone outranks pushing. A fast run
    // with phone and push both set therefore gives 657, and a slow walk ignores push.
    if (carrying)
        base = mParams.mPush ? 651 : 656;  // RunPushWithNPC, RunWithNPC
    else if (walking)
        base = phone ? 877 : 871;  // WalkWithPhone, Walk
    else
        base = phone ? 657 : mParams.mPush ? 650 : 636;  // RunWithPhone, RunPushAside, Run

    bool mayTurn = false;
    if (status.CanStartPivot()) {
        mayTurn = !actor.HasNPCStatusInfo() && !CarriedNPCBlocksPivot(actor);
    } else if (status.IsInAnimStateSet467() &&
               std::fabs(AngleDifference(directionHeading, status.mTurnHeadingA)) > PIVOT_ANGLE) {
        base = TurnState(carrying, phone);
        mTurning = true;
        status.mDesiredHeading = facing;
    }
    // This must follow the comparison above: stored earlier, the difference would be zero and the
    // pivot could not start.
    status.mTurnHeadingA = directionHeading;
    status.mTurnHeadingB = mParams.mSecondHeading;

    const cAnimStateController* main = actor.GetAnimController(MAIN);
    const cAnimStateWorkspace* outgoing = main != nullptr ? main->GetPreviousWorkspace() : nullptr;
    if (status.IsFalling() && outgoing != nullptr && outgoing->mState == 158) {  // FreefallAttack
        actor.ForceAnimState(318, MAIN);                                         // JumpC
        return false;
    }

    if (mParams.mForce) {
        // The time of the playing state is carried over, so the forced state goes on from the same
        // point instead of restarting.
        const float time = MainWorkspaceTime(actor);
        // A start or step state stays in its own pair and only changes member with the phone: 302
        // with a phone becomes 303, and 300 without one becomes 298. Any other current state takes
        // the base.
        int32_t target = base;
        for (const auto& pair : RUN_PAIRS)
            if (current == pair[0] || current == pair[1]) target = pair[phone ? 1 : 0];
        ForceMainStateAt(actor, target, time);
        status.mForcedStateSet = true;
        status.mForcedStateCompanion = false;
    } else {
        // The base may already be the turn state chosen above, in which case mTurning is set as
        // well.
        if (!mayTurn) {
            actor.RequestAnimState(base, MAIN);
        } else {
            const int32_t turn = TurnState(carrying, phone);
            const float angle = std::fabs(AngleToDirection());
            const bool landing = LandingEventActive(actor);
            // Outside both state sets and without a landing event, the actor is treated as
            // starting from rest. A turn then needs only 0.567232: an angle of 0.6 starts the turn
            // state, while 0.3 goes straight to a start state.
            if (!status.IsInAnimStateSet298() && !status.IsInAnimStateSet302() && !landing) {
                if (angle >= START_TURN_ANGLE) {
                    // The turn state's warper turns the actor to the heading asked for.
                    status.mDesiredHeading = facing;
                    actor.RequestAnimState(turn, MAIN);
                    mTurnStarted = true;
                } else if (carrying) {
                    actor.RequestAnimState(299, MAIN);  // IdleToRunWithNPC
                } else if (walking) {
                    actor.RequestAnimState(phone ? 303 : 302, MAIN);  // IdleToWalk
                } else {
                    actor.RequestAnimState(phone ? 300 : 298, MAIN);  // IdleToRun
                }
            } else if (angle >= RUNNING_TURN_ANGLE) {
                mTurning = true;
                status.mDesiredHeading = facing;
                actor.RequestAnimState(current == 642 && landing ? 652 : turn, MAIN);
            } else {
                actor.RequestAnimState(base, MAIN);
            }
        }
        KickGuard(actor);
    }

    // A turn state in progress brings the actor round itself, so facing it here as well would
    // interfere. An explicit heading applies even to a grappled actor; the run direction does not.
    if (!mTurning && status.CanTurnWhileMoving()) {
        if (mParams.mSetHeading)
            Face(actor, mParams.mHeading);
        else if (!status.mGrappled)
            Face(actor, directionHeading);
    }

    // Leaving here keeps a strafe from being requested over the turn that was just started.
    if (mTurnStarted) return false;
    if (status.mReadyWeaponTime <= 0.0f) {
        status.mAimHeading = directionHeading;
        return false;
    }
    const bool aim = WeaponAimActive(actor);
    const int32_t strafe = StrafeState(mParams.mAimAngle, mParams.mSpeed, aim);
    actor.RequestAnimState(strafe, MAIN);
    // The state is read again after the request, so without an active aim the actor faces the run
    // direction only if the strafe is really the current state.
    const int32_t now = actor.GetCurrentAnimState(MAIN);
    if (!IsGrappleStruggle(now) && !actor.HasActiveAnimEvent(EVENT_NO_STRAFE_FACING) && (aim || now == strafe))
        Face(actor, directionHeading);
    return false;
}

// Survivors use only the direction, push and explicit heading; speed, force and the weapon aim
// have no effect here. A rerodipath NPC goes back to the shared update, and an actor whose
// definition does not answer the survivor query gets no request at all.
bool cNPCRunGoal::Update() {
    if (mActor == nullptr) return false;
    cHumanActor& actor = *mActor;
    cHumanStatusInfo& status = Status(actor);
    mTurning = mTurnStarted = false;
    const float heading = HeadingOf(mParams.mDirection);
    if (actor.mSkeletonKind == 1) {
        actor.RequestAnimState(890, MAIN);  // ZombieWalk
        Face(actor, heading);
        return false;
    }
    if (actor.IsRerodipathNPC()) return cRunGoal::Update();
    cNPCItem* definition = actor.GetCharacterDefinition();
    if (definition == nullptr || definition->AnswerQuery(ITEM_QUERY_SURVIVOR) == nullptr) return false;

    int32_t run = mParams.mPush ? 726 : 730;  // SPushThrough, SRun
    status.mTurnHeadingA = heading;
    const int32_t current = actor.GetCurrentAnimState(MAIN);
    // From these three states a plain run goes through 677 first, unless the hold event is active.
    // A push request skips this because its state is 726.
    if (run == 730 && (current == 731 || current == 704 || current == 678) &&
        !actor.HasActiveAnimEvent(EVENT_ZOMBIE_HOLD))
        run = 677;  // SIdle
    actor.RequestAnimState(run, MAIN);
    if (status.IsPivotingInPlace()) return false;

    const float turn = std::fabs(AngleDifference(heading, actor.GetHeading()));
    if (status.IsNotRunning()) {
        // A standing survivor more than pi/4 off only records the wanted heading and is not faced
        // this update. At 1.0 it returns here; at 0.5 it goes on to Face below.
        if (turn > SURVIVOR_TURN_ANGLE) {
            status.mTurnHeadingA = status.mTurnHeadingB = heading;
            return false;
        }
    } else if (status.IsInAnimStateSet636b() && turn > SURVIVOR_RUN180_ANGLE) {
        actor.RequestAnimState(actor.HasActiveAnimEvent(EVENT_RIGHT_FOOT) ? 638 : 637, MAIN);  // Run180
        return false;
    }
    if (status.CanTurnWhileMoving()) Face(actor, mParams.mSetHeading ? mParams.mHeading : heading);
    return false;
}
