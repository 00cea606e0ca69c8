// A door's questions answered by the physics world, the level and the actors.
#include "source/common/ai/gameservices/doorservices.h"

#include "library/physicslib/common/physicsobject.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/interface/playerinterface.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/level.h"
#include "source/common/core/scene.h"

namespace {

constexpr uint32_t TYPE_VEHICLE = 256;

cGameDoorServices gDoorServices;

}  // namespace

bool cGameDoorServices::IsRayBlocked(cScene*, const COORD3& from, const COORD3& to) {
    cRayCastHit hits[cWorldPhysics::MAX_RAY_HITS];
    const int32_t count = WorldRayCastAll(nullptr, from, to, hits, cWorldPhysics::MAX_RAY_HITS);
    for (int32_t i = 0; i < count; ++i)
        if (hits[i].mObject != nullptr && hits[i].mObject->mType == TYPE_VEHICLE) return true;
    return false;
}

int32_t cGameDoorServices::GetCurrentLevel(cScene*) {
    const cLevel* level = cLevel::Instance();
    return level != nullptr ? level->GetLevelId() : -1;
}

void cGameDoorServices::RequestUserAnimation(cGameActor* user, int32_t state, const COORD3&, float) {
    if (user != nullptr) user->RequestAnimState(state, cGameActor::MAIN_ANIM_CONTROLLER);
}

int32_t cGameDoorServices::GetPlayerIndex(const cGameActor* actor) {
    return actor != nullptr && actor->IsPlayer() ? actor->mIndex : 0;
}

void cGameDoorServices::ResetAction(cGameActor* user, int32_t action) {
    cScene* scene = user != nullptr ? user->GetGameScene() : nullptr;
    if (cPlayerInterface* buttons = scene != nullptr ? scene->GetPlayerInterface() : nullptr)
        buttons->ResetAction(user, action);
}

bool cGameDoorServices::HoldsPhysicalObject(const cGameActor* actor) {
    const cDynamicProp* held = actor != nullptr ? actor->GetStatusInfo().GetHeldObject() : nullptr;
    return held != nullptr && held->GetPhysicsObject() != nullptr;
}

void InstallDoorServices() { SetDoorServices(&gDoorServices); }

void RemoveDoorServices() {
    if (&GetDoorServices() == &gDoorServices) SetDoorServices(nullptr);
}
