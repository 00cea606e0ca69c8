// The back-up goal.
#include "source/common/assets/gameactors/goals/backupgoal.h"

#include <cmath>

#include "source/common/animation/animstatecontroller.h"
#include "source/common/assets/gameactors/goals/goalsteps.h"
#include "source/common/assets/gameactors/humanactor.h"

using namespace goalsteps;

// Requests the state held in mParams on MAIN at every update, skips the request for NO_STATE, and
// returns false on every path.
bool cBackUpGoal::Update() {
    if (mActor == nullptr) return false;
    if (mParams.mState != NO_STATE) mActor->RequestAnimState(mParams.mState, MAIN);
    return false;
}
