// The props' own model animations, as the combo stations ask for them.
#include "source/common/ai/gameservices/propanimationservices.h"

namespace {

cGameComboStationServices gComboStationServices;

}  // namespace

bool cGameComboStationServices::GetAnimationTimes(const cDynamicProp& prop, float* time, float* length) {
    return prop.GetModelAnimationTimes(time, length);
}

void InstallPropAnimationServices() { SetComboStationServices(&gComboStationServices); }

void RemovePropAnimationServices() {
    if (&GetComboStationServices() == &gComboStationServices) SetComboStationServices(nullptr);
}
