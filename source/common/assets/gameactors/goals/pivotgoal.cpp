// The pivot goal: the player's cart pivot, an NPC's own turn.
#include "source/common/assets/gameactors/goals/pivotgoal.h"

#include <cmath>

#include "source/common/animation/animstatecontroller.h"
#include "source/common/assets/gameactors/goals/goalsteps.h"
#include "source/common/assets/gameactors/humanactor.h"

using namespace goalsteps;

// Turns an actor on the spot through animation: a player gets state 61 and a physics proxy sync
// and ignores the parameters, while an NPC gets the requested state and a turn heading taken from
// mDirection.
bool cPivotGoal::Update() {
    if (mActor == nullptr) return false;
    cHumanActor& actor = *mActor;
    if (!actor.IsNPC()) {
        actor.RequestAnimState(61, MAIN);  // CartPivot
        actor.SyncPhysicsProxy();
        return false;
    }
    actor.RequestAnimState(mParams.mState, MAIN);
    Status(actor).mTurnHeadingA = HeadingOf(mParams.mDirection);
    return false;
}
