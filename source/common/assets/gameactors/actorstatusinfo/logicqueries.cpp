// What the AI logics ask of a human's status beyond its state sets: the hit kinds a carrying actor
// plays, the named bikes that never play a hit, and the pending request as a script command.
#include "library/systemlib/common/hash.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/npcai/npclogic.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/humanactor.h"

bool cHumanStatusInfo::IsHitKindPlayableWhileCarrying() const {
    const int32_t kind = mRequestedReaction;
    return kind == 2 || kind == 7 || kind == 9 || kind == 11 || kind == 14 || kind == 15;
}

bool cHumanStatusInfo::IsRidingVehicleNamed(uint32_t nameHash) const {
    // In the prologue a carried actor's vehicle is its holder's.
    const cVehicle* vehicle = GetVehicle();
    const cDynamicProp* prop = vehicle != nullptr ? vehicle->GetOwner() : nullptr;
    const cBaseItem* item = prop != nullptr ? prop->mItemDef : nullptr;
    return item != nullptr && item->GetName() != nullptr && HashName(item->GetName()) == nameHash;
}

bool cHumanStatusInfo::IsOnBrokenBike() const {
    static const uint32_t hash = HashName("BrokenBike");
    return IsRidingVehicleNamed(hash);
}

bool cHumanStatusInfo::IsOnKXRBike() const {
    static const uint32_t hash = HashName("KXRBike");
    return IsRidingVehicleNamed(hash);
}

void cHumanActor::FillScriptCommand(tActorCommand* command) const {
    if (command != nullptr) FillScriptFromRequest(GetStatusInfo().mAnimRequest, *command);
}
