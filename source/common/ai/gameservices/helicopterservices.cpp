// The helicopter's prop animation, answered by the prop.
#include "source/common/ai/gameservices/helicopterservices.h"

#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/propflags.h"

namespace {

cGameHelicopterServices gServices;

}  // namespace

void cGameHelicopterServices::StopAnimations(cDynamicProp& prop) {
    if (prop.mTransform != nullptr) prop.mTransform->mFlag &= ~tPropFlags::FLAG_ANIMATING;
}

void InstallHelicopterServices() { SetHelicopterServices(&gServices); }

void RemoveHelicopterServices() {
    if (&GetHelicopterServices() == &gServices) SetHelicopterServices(nullptr);
}
