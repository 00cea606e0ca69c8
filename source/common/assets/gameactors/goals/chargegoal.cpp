// The charge goal.
#include "source/common/assets/gameactors/goals/chargegoal.h"

#include <cmath>

#include "source/common/animation/animstatecontroller.h"
#include "source/common/assets/gameactors/goals/goalsteps.h"
#include "source/common/assets/gameactors/humanactor.h"

using namespace goalsteps;

// Requests whatever state mParams holds on MAIN at each update; without an actor it does nothing,
// and it returns false either way.
bool cChargeGoal::Update() {
    if (mActor == nullptr) return false;
    mActor->RequestAnimState(mParams.mState, MAIN);
    return false;
}
