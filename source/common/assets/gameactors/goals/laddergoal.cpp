// The ladder goal: the climber faces the ladder.
#include "source/common/assets/gameactors/goals/laddergoal.h"

#include <cmath>

#include "source/common/animation/animstatecontroller.h"
#include "source/common/assets/gameactors/goals/goalsteps.h"
#include "source/common/assets/gameactors/humanactor.h"

using namespace goalsteps;

// Turns the climber to the heading of mDirection on each update and requests no animation; without
// an actor it does nothing.
bool cLadderGoal::Update() {
    if (mActor == nullptr) return false;
    Face(*mActor, HeadingOf(mParams.mDirection));
    return false;
}
