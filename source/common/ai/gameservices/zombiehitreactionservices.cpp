// The zombie hit reaction choice's vehicles, answered by the dynamic props and the actors' rides.
#include "source/common/ai/gameservices/zombiehitreactionservices.h"

#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/assets/gameactors/gameactor.h"

namespace {

cGameZombieHitReactionServices gServices;

cDynamicPropExtension* SourceExtension(const tHitInfo& hit) {
    cProp* source = hit.mSource;
    cProp* dynamic = source != nullptr ? source->AsDynamicProp() : nullptr;
    return dynamic != nullptr ? static_cast<cDynamicProp*>(dynamic)->GetExtension() : nullptr;
}

}  // namespace

bool cGameZombieHitReactionServices::GetHitVehicle(const tHitInfo& hit, float* speedKmh, float* heading) {
    cDynamicPropExtension* extension = SourceExtension(hit);
    cVehicle* vehicle = extension != nullptr ? extension->AsVehicle() : nullptr;
    if (vehicle == nullptr && hit.mAttacker != nullptr) vehicle = hit.mAttacker->GetController().GetVehicle();
    if (vehicle == nullptr) return false;
    *speedKmh = vehicle->GetSpeedKmh();
    *heading = vehicle->GetHeading();
    return true;
}

bool cGameZombieHitReactionServices::GetHitTrainHeading(const tHitInfo& hit, float* heading) {
    const cDynamicPropExtension* extension = SourceExtension(hit);
    if (extension == nullptr) return false;
    *heading = extension->GetOwnerHeading();
    return true;
}

void InstallZombieHitReactionServices() { SetZombieHitReactionServices(&gServices); }

void RemoveZombieHitReactionServices() {
    if (&GetZombieHitReactionServices() == &gServices) SetZombieHitReactionServices(nullptr);
}
