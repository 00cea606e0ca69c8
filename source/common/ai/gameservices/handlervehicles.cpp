// The game's answers of the handler services about vehicles: the vehicle game object of a prop, its
// seats and who drives it.
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/gameservices/handlerservices.h"
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"

// The vehicle's exit, its body's seat operation and its passenger update are not among the vehicle's
// built operations: VehicleExit, VehicleSeatOperation and VehiclePassengerUpdate come with the vehicle
// logics of combat.

cVehicle* cGameHandlerServices::GetVehicle(cDynamicProp* prop) {
    cDynamicPropExtension* extension = prop != nullptr ? prop->GetExtension() : nullptr;
    return extension != nullptr ? extension->AsVehicle() : nullptr;
}

bool cGameHandlerServices::IsBikeVehicle(const cDynamicProp* prop) {
    const cDynamicPropExtension* extension = prop != nullptr ? prop->GetExtension() : nullptr;
    return extension != nullptr && extension->Is(GAMEOBJECT_BIKE);
}

void cGameHandlerServices::SetVehicleUser(cDynamicProp* prop, int32_t player) {
    if (cVehicle* vehicle = GetVehicle(prop)) vehicle->mInputSlot = player;
}

bool cGameHandlerServices::GetSeatPosition(cVehicle* vehicle, int32_t seat, COORD3* position) {
    return vehicle != nullptr && vehicle->GetSeatWorldPosition(seat, position);
}

void cGameHandlerServices::AttachToSeat(cVehicle* vehicle, cGameActor* actor, int32_t seat) {
    if (vehicle != nullptr) vehicle->PlaceActorInSeat(actor, seat);
}
