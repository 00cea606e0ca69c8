// The board's rider, as the game actor has it.
#include "source/common/ai/gameservices/rideableservices.h"

#include "library/systemlib/common/math.h"
#include "source/common/ai/interface/playerinterface.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/animation/animstateworkspace.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/scene.h"

namespace {

// Answers the board's questions about its rider from the game actor, and carries the board's turns
// and action resets back to it. One static object serves all riders and stores nothing about them,
// so each answer is read anew from the actor.
cGameRideableServices gRideableServices;

}  // namespace

int32_t cGameRideableServices::GetInputSlot(const cGameActor& rider) {
    // A player whose index is outside 0 to MAX_USER_PLAYERS - 1 also gets -1, so the result must
    // be tested before it is used as an index.
    return rider.IsPlayer() && rider.mIndex >= 0 && rider.mIndex < MAX_USER_PLAYERS ? rider.mIndex : -1;
}

int32_t cGameRideableServices::GetAnimState(const cGameActor& rider, int32_t layer) {
    if (layer < 0 || layer >= cGameActor::NUM_ANIM_CONTROLLERS) return -1;
    // Reading the controller changes nothing; the actor hands its controllers out only to its owner.
    cAnimStateController* controller = const_cast<cGameActor&>(rider).GetAnimController(layer);
    // Workspace 0 has to be taken before the current one is read; otherwise the answer is -1, as
    // it is for a layer out of range.
    if (controller == nullptr || controller->GetTakenWorkspace(0) == nullptr) return -1;
    const cAnimStateWorkspace* current = controller->GetCurrentWorkspace();
    return current != nullptr ? current->mState : -1;
}

void cGameRideableServices::Turn(cGameActor& rider, float radians) {
    // The sum is wrapped so that repeated turns do not let the heading grow without bound.
    rider.SetHeading(WrapAngle(rider.GetHeading() + radians));
}

void cGameRideableServices::ResetAction(cGameActor& rider, int32_t action) {
    cScene* scene = rider.GetGameScene();
    if (cPlayerInterface* buttons = scene != nullptr ? scene->GetPlayerInterface() : nullptr)
        buttons->ResetAction(&rider, action);
}

void InstallRideableServices() { SetRideableServices(&gRideableServices); }

void RemoveRideableServices() {
    if (&GetRideableServices() == &gRideableServices) SetRideableServices(nullptr);
}
