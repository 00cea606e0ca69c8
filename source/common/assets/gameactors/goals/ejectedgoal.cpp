// The ejected goal: out of a riding state at once, else the flight of a thrown actor.
#include "source/common/assets/gameactors/goals/ejectedgoal.h"

#include "source/common/assets/gameactors/goals/goalsteps.h"
#include "source/common/assets/gameactors/humanactor.h"

using namespace goalsteps;

namespace {
constexpr int32_t DRIVE = 130;
constexpr int32_t SURVIVOR_DRIVE_IDLE = 664;
constexpr int32_t SURVIVOR_RIDE_IN_PUSHABLE = 729;
constexpr int32_t SURVIVOR_GETUP = 672;
constexpr int32_t GETUP = 173;
}  // namespace

bool cEjectedGoal::Update() {
    if (mActor == nullptr) return false;
    cHumanActor& actor = *mActor;
    const int32_t current = actor.GetCurrentAnimState(MAIN);
    if (current == DRIVE || current == SURVIVOR_DRIVE_IDLE || current == SURVIVOR_RIDE_IN_PUSHABLE) {
        actor.ForceAnimState(cHumanActor::STATE_VEHICLE_EJECT, MAIN);
        return false;
    }
    int32_t state = cHumanActor::STATE_VEHICLE_EJECT_FLY;
    // An NPC in control state 0 (a survivor the AI drives) gets up as survivors do.
    if (mParams.mFly) state = actor.IsPlayerControlState0() ? SURVIVOR_GETUP : GETUP;
    actor.RequestAnimState(state, MAIN);
    actor.SyncPhysicsToTransform();
    return false;
}
