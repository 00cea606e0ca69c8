// The props' own model animations, as the world objects ask for them.
#include "source/common/ai/gameservices/propanimationservices.h"

namespace {

cGameWorldObjectServices gWorldObjectServices;

}  // namespace

float cGameWorldObjectServices::GetAnimationLength(const cDynamicProp& prop) {
    float length = 0.0f;
    return prop.GetModelAnimationTimes(nullptr, &length) ? length : 0.0f;
}

void InstallPropAnimationServices() { SetWorldObjectServices(&gWorldObjectServices); }

void RemovePropAnimationServices() {
    if (&GetWorldObjectServices() == &gWorldObjectServices) SetWorldObjectServices(nullptr);
}
