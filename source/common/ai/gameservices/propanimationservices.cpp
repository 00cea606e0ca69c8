// The props' own model animations, as the combo stations and world objects ask for them.
#include "source/common/ai/gameservices/propanimationservices.h"

namespace {

cGameComboStationServices gComboStationServices;
cGameWorldObjectServices gWorldObjectServices;

}  // namespace

bool cGameComboStationServices::GetAnimationTimes(const cDynamicProp& prop, float* time, float* length) {
    return prop.GetModelAnimationTimes(time, length);
}

float cGameWorldObjectServices::GetAnimationLength(const cDynamicProp& prop) {
    float length = 0.0f;
    return prop.GetModelAnimationTimes(nullptr, &length) ? length : 0.0f;
}

void InstallPropAnimationServices() {
    SetComboStationServices(&gComboStationServices);
    SetWorldObjectServices(&gWorldObjectServices);
}

void RemovePropAnimationServices() {
    if (&GetComboStationServices() == &gComboStationServices) SetComboStationServices(nullptr);
    if (&GetWorldObjectServices() == &gWorldObjectServices) SetWorldObjectServices(nullptr);
}
