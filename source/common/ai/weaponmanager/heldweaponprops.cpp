// Combat's placing of held props and its vehicle weapon factor.
#include "source/common/ai/weaponmanager/heldweaponprops.h"

#include <algorithm>

#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/vehicle.h"

MATRIX44 HeldPropMatrix(cDynamicProp& prop, const MATRIX44& bone) {
    // Without its hold locator the prop's origin goes on the bone: the locator's stand-in, the prop's
    // own world matrix, would turn each placing into the next one's grip.
    if (!prop.HasHoldLocator()) return bone;
    MATRIX44 world;
    MATRIX44::Multiply(bone, prop.GetHoldGripMatrix(), world);
    return world;
}

void AlignPropToHand(cDynamicProp& prop, const MATRIX44& bone) {
    const MATRIX44 world = HeldPropMatrix(prop, bone);
    prop.SetPosition(world.GetTranslation());
    prop.SetRotation(world.ToQuat());
    prop.CopyPhysicsPose();
}

float VehicleWeaponSpeedFactor(const cDynamicPropExtension* behaviour, float speedValue) {
    // The type query is not const: it answers the object itself, which is only read here.
    cVehicle* vehicle = behaviour != nullptr ? const_cast<cDynamicPropExtension*>(behaviour)->AsVehicle() : nullptr;
    if (vehicle == nullptr || !(speedValue > 0.0f) || !vehicle->HasAnyWheelContact()) return 0.0f;
    return std::min(vehicle->GetSpeedKmh() / speedValue, 1.0f);
}
