// The game's answers of the handler services about vehicles: the vehicle game object of a prop, its
// seats and who drives it.
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/gameservices/handlerservices.h"
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"
#include "source/common/assets/gameactors/gameactor.h"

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

void cGameHandlerServices::VehicleExit(cVehicle* vehicle, const COORD3& velocity) {
    (void)velocity;
    if (vehicle == nullptr) return;
    // A rider gets out of a vehicle that stands or nearly stands: its driving input comes to rest, so
    // it does not roll on while the door is open. The seat stays taken until the get-out has played.
    vehicle->mThrottle = 0.0f;
    vehicle->mSteerInput = 0.0f;
    if (cVehicleKit* kit = vehicle->GetKit()) kit->ClearDriverInput();
}

void cGameHandlerServices::VehicleSeatOperation(cVehicle* vehicle, int32_t seat, int32_t seatId, int32_t count,
                                                int32_t leaving) {
    (void)seatId;
    (void)count;
    if (vehicle == nullptr || !vehicle->IsValidSeat(seat) || leaving != 0) return;
    cGameActor* occupant = vehicle->GetSeatOccupant(seat);
    if (occupant != nullptr && occupant->GetController().GetVehicle() != vehicle) vehicle->PlaceActorInSeat(occupant, seat);
}

void cGameHandlerServices::VehiclePassengerUpdate(cVehicle* vehicle, cGameActor* actor) {
    if (vehicle == nullptr || actor == nullptr) return;
    if (!vehicle->IsSeated(actor) && !vehicle->AddPassenger(actor)) return;
    // Placed once: a second update leaves the ride as it is.
    if (actor->GetController().GetVehicle() == vehicle) return;
    vehicle->PlaceActorInSeat(actor, vehicle->GetSeatOfActor(actor));
}
