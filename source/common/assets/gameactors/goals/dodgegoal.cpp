// The dodge goal.
#include "source/common/assets/gameactors/goals/dodgegoal.h"

#include <cmath>

#include "source/common/animation/animstatecontroller.h"
#include "source/common/assets/gameactors/goals/goalsteps.h"
#include "source/common/assets/gameactors/humanactor.h"

using namespace goalsteps;

// Stores the wanted heading in the status info rather than turning the actor here, on the forced
// and the requested path alike. Update returns false every time, and without an actor it touches
// nothing.
bool cDodgeGoal::Update() {
    if (mActor == nullptr) return false;
    cHumanActor& actor = *mActor;
    const int32_t state = actor.IsRerodipathNPC() ? mParams.mState : 123;  // Dodge
    if (mParams.mForce)
        actor.ForceAnimState(state, MAIN);
    else
        actor.RequestAnimState(state, MAIN);
    Status(actor).mTurnHeadingA = mParams.mHeading;
    return false;
}
