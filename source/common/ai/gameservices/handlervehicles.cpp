// The game's answers of the handler services about vehicles: the vehicle game object of a prop, its
// seats and who drives it.
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/gameservices/handlerservices.h"
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"

// The vehicle's exit, its body's seat operation and its passenger update are not among the vehicle's
// built operations: VehicleExit, VehicleSeatOperation and VehiclePassengerUpdate stay neutral until
// the player's vehicle handling gives them.

cVehicle* cGameHandlerServices::GetVehicle(cDynamicProp* prop) {
    cDynamicPropExtension* extension = prop != nullptr ? prop->GetExtension() : nullptr;
    return extension != nullptr ? extension->AsVehicle() : nullptr;
}

void cGameHandlerServices::SetVehicleUser(cDynamicProp* prop, int32_t player) {
    if (cVehicle* vehicle = GetVehicle(prop)) vehicle->mInputSlot = player;
}

bool cGameHandlerServices::GetSeatPosition(cVehicle* vehicle, int32_t seat, COORD3* position) {
    if (vehicle == nullptr || position == nullptr || !vehicle->IsValidSeat(seat) || seat >= cVehicleItem::NUM_SEATS)
        return false;
    // The vehicle keeps its definition once its body is made; before that the prop's is the same.
    const cVehicleItem* item = vehicle->mItem;
    const cBaseItem* definition = vehicle->GetOwner() != nullptr ? vehicle->GetOwner()->mItemDef : nullptr;
    if (item == nullptr && definition != nullptr && definition->IsA("cVehicleItem"))
        item = static_cast<const cVehicleItem*>(definition);
    if (item == nullptr) return false;
    *position = vehicle->GetWorldMatrix().TransformPoint(item->mSeats[seat]);
    return true;
}

void cGameHandlerServices::AttachToSeat(cVehicle* vehicle, cGameActor* actor, int32_t seat) {
    if (vehicle != nullptr) vehicle->PlaceActorInSeat(actor, seat);
}
