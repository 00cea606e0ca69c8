// The hold-zombie goal: one state per hold stage.
#include "source/common/assets/gameactors/goals/holdzombiegoal.h"

#include "source/common/assets/gameactors/goals/goalsteps.h"
#include "source/common/assets/gameactors/humanactor.h"

using namespace goalsteps;

// Turns the hold stage into an animation request on each update; only stage 0 also turns the
// actor, to mHeading, and a stage outside 0 to 2 requests nothing. It returns false on every path.
bool cHoldZombieGoal::Update() {
    if (mActor == nullptr || mParams.mActive == 0) return false;
    cHumanActor& actor = *mActor;
    switch (mParams.mHoldStage) {
        case 0:
            actor.RequestAnimState(HOLD_STATE, MAIN);
            Face(actor, mParams.mHeading);
            break;
        case 1: actor.RequestAnimState(RELEASE_STATE, MAIN); break;
        case 2: actor.RequestAnimState(BREAK_FREE_STATE, MAIN); break;
        default: break;
    }
    return false;
}
