// The spin goal: turning to a target heading on the spot, by the pivot or at the turn rate.
#include "source/common/assets/gameactors/goals/spingoal.h"

#include <algorithm>
#include <cmath>

#include "source/common/animation/animstatecontroller.h"
#include "source/common/animation/animstateworkspace.h"
#include "source/common/assets/gameactors/goals/goalsteps.h"
#include "source/common/assets/gameactors/humanactor.h"

using namespace goalsteps;

namespace {
// Each update picks one of four ways to act: a forced idle, a jump state out of a fall, a pivot
// animation for a turn of more than pi/4, or a direct turn of at most the turn rate times the
// frame time. A running pivot is judged by how far the target has moved since the last update,
// through the headings kept in the status block. Update returns false on all of these paths.
constexpr float TURN_NEEDED = 0.7853982f;  // pi/4
}

bool cSpinGoal::Update() {
    if (mActor == nullptr) return false;
    cHumanActor& actor = *mActor;
    cHumanStatusInfo& status = Status(actor);
    const int32_t current = actor.GetCurrentAnimState(MAIN);
    const bool carrying = Carrying(actor), phone = OnPhone(actor);
    const bool injured = status.mStatusTimer.mRunning && current != 74 && status.mComboStation.Get() == nullptr;
    int32_t idle = IdleState(carrying, phone, injured);
    const bool landing = LandingEventActive(actor);
    if ((current == 162 || current == 642 || current == 643 || current == 318) && landing)
        idle = RunToIdleState(carrying, phone);
    if (status.mForceIdle) {
        status.mForceIdle = false;
        actor.ForceAnimState(idle, MAIN);
        return false;
    }

    const float target = mParams.mTargetHeading;
    const bool mayPivot = status.CanStartPivot() && !actor.HasNPCStatusInfo() && !CarriedNPCBlocksPivot(actor);
    bool needed = std::fabs(AngleDifference(target, actor.GetHeading())) > TURN_NEEDED && mayPivot;
    const bool turning = (current >= 467 && current <= 469) || current == 723;
    // During a pivot the new target is compared with the one stored last update, not with the
    // actor's heading, so a steady target ends the pivot request and a jump of over pi/4 asks for
    // another. The stored headings must therefore be overwritten after this line.
    if (turning) needed = std::fabs(AngleDifference(target, status.mTurnHeadingA)) > TURN_NEEDED;
    status.mTurnHeadingA = status.mTurnHeadingB = target;

    const cAnimStateController* main = actor.GetAnimController(MAIN);
    const cAnimStateWorkspace* outgoing = main != nullptr ? main->GetPreviousWorkspace() : nullptr;
    if (status.IsFalling() && outgoing != nullptr && outgoing->mState == 158) {  // FreefallAttack
        actor.ForceAnimState(318, MAIN);                                         // JumpC
        return false;
    }
    if (needed) {
        actor.RequestAnimState(current == 642 && landing ? 652 : TurnState(carrying, phone), MAIN);
        return false;
    }
    if (turning) {
        actor.RequestAnimState(idle, MAIN);
        return false;
    }
    float remaining = AngleDifference(target, actor.GetHeading());
    if (!std::isfinite(remaining)) remaining = 0.0f;  // no target to turn to
    // A negative product becomes a zero step. With 2 rad/s and a 0.05 s frame the step is 0.1: a
    // remaining -0.3 turns by -0.1, while 0.04 is taken whole and lands on the target.
    const float step = std::max(mParams.mTurnRate * FrameTime(actor), 0.0f);
    const float turn = std::fabs(remaining) <= step ? remaining : std::copysign(step, remaining);
    Face(actor, AngleDifference(actor.GetHeading() + turn, 0.0f));
    actor.RequestAnimState(idle, MAIN);
    return false;
}
