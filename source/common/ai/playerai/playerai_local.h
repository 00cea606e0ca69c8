// Helpers the player AI's sources share.
#pragma once

#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"

// The mobile prop the actor rides; none while it sits in a vehicle.
inline cDynamicProp* MobilePropOf(const cHumanStatusInfo& status) {
    return status.GetVehicle() == nullptr ? status.mEvents.mMobileProp.Get() : nullptr;
}
