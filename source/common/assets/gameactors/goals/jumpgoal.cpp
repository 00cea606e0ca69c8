// The jump goal: the standing or running jump, and its turn towards the direction.
#include "source/common/assets/gameactors/goals/jumpgoal.h"

#include <cmath>

#include "source/common/animation/animstatecontroller.h"
#include "source/common/assets/gameactors/goals/goalsteps.h"
#include "source/common/assets/gameactors/humanactor.h"

using namespace goalsteps;

namespace {
constexpr uint32_t EVENT_VAULT_TURN = 0x8c5ab4abu;
constexpr float DODGE_DONE = 0.95f;
}  // namespace

bool cJumpGoal::Update() {
    if (mActor == nullptr) return false;
    cHumanActor& actor = *mActor;
    const cHumanStatusInfo& status = Status(actor);
    const int32_t jump = mParams.mHold ? 639 : 316;  // RunJumpA, JumpA
    const int32_t current = actor.GetCurrentAnimState(MAIN);
    cAnimStateController* main = actor.GetAnimController(MAIN);
    // A dodge plays out almost whole before the jump takes over.
    if (current == 123 && main != nullptr && main->GetNormalizedTime() < DODGE_DONE) return false;
    actor.RequestAnimState(jump, MAIN);
    if (!mParams.mTurn) return false;
    const bool turning = (current >= 467 && current <= 469) || current == 723;
    if (turning || status.IsInAnimStateSet37()) return false;
    const float heading = HeadingOf(mParams.mDirection);
    if (current == 661 || current == 69 || status.IsInAnimStateSet746()) {
        if (actor.HasActiveAnimEvent(EVENT_VAULT_TURN)) Face(actor, heading);
    } else if (main != nullptr && main->HasTransitionFor(jump)) {
        Face(actor, heading);
    }
    return false;
}
