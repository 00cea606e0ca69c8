// The ball's rider, as the game actor has it.
#include "source/common/ai/gameservices/rollableservices.h"

#include <cmath>

#include "library/physicslib/common/physicsproxyobject.h"
#include "source/common/ai/gameservices/mountedproxy.h"
#include "source/common/assets/gameactors/actorcomponents.h"
#include "source/common/assets/gameactors/gameactor.h"

namespace {

cGameRollableServices gRollableServices;

}  // namespace

bool cGameRollableServices::IsRemote(const cGameActor& rider) { return rider.IsRemote(); }

int32_t cGameRollableServices::GetControllerSlot(const cGameActor& rider) { return rider.mControllerIndex; }

COORD3 cGameRollableServices::GetForwardVector(const cGameActor& rider) {
    const float heading = rider.GetHeading();
    return {std::sin(heading), 0.0f, std::cos(heading)};
}

cPhysicsObject* cGameRollableServices::GetProxyBody(const cGameActor& rider) { return rider.mProxy; }

cDynamicProp* cGameRollableServices::GetHeldProp(const cGameActor& rider) { return rider.GetStatusInfo().GetHeldProp(); }

bool cGameRollableServices::GetMovementInput(const cGameActor& rider, COORD3& direction, float& weight) {
    cActorComponents* goals = GetActorComponents(const_cast<cGameActor*>(&rider));
    const cRollableGoal* goal = goals != nullptr && goals->mCurrentGoal == GOAL_ROLLABLE ? goals->GetRollableGoal() : nullptr;
    return goal != nullptr && goal->GetMovementInput(direction, weight);
}

void cGameRollableServices::SetProxyCollision(cGameActor& rider, uint32_t filter, bool entering) {
    SetMountedProxyCollision(rider, filter, entering);
}

void InstallRollableServices() { SetRollableServices(&gRollableServices); }

void RemoveRollableServices() {
    if (&GetRollableServices() == &gRollableServices) SetRollableServices(nullptr);
}
