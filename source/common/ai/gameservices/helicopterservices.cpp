// The helicopter's prop animation, answered by the prop.
#include "source/common/ai/gameservices/helicopterservices.h"

#include "library/renderlib/common/debugrender.h"
#include "library/renderlib/common/model.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/propflags.h"

namespace {

// Carries out the helicopter's requests on its prop's transform and mesh flags and on the debug
// renderer. One shared object is installed for this, and removal clears it only if it is still the
// installed set.
cGameHelicopterServices gServices;

}  // namespace

void cGameHelicopterServices::StopAnimations(cDynamicProp& prop) {
    // Only the animating bit is cleared; the transform's other flags keep their values.
    if (prop.mTransform != nullptr) prop.mTransform->mFlag &= ~tPropFlags::FLAG_ANIMATING;
}

void InstallHelicopterServices() { SetHelicopterServices(&gServices); }

void RemoveHelicopterServices() {
    if (&GetHelicopterServices() == &gServices) SetHelicopterServices(nullptr);
}

void cGameHelicopterServices::SetNodeRenderFlag(cDynamicProp& prop, const char* node, uint32_t flag) {
    cTransModel* instance = prop.mModelInstance;
    tMeshInstanceEntry* entry =
        instance != nullptr && node != nullptr ? instance->GetMeshEntry(instance->FindMeshIndex(node)) : nullptr;
    // Bits outside the pass mask are dropped, so a caller cannot disturb the entry's other flags.
    // The bits are added to those already set, and none is cleared here.
    if (entry != nullptr) entry->mFlags |= flag & tMeshInstanceEntry::PASS_MASK;
}

namespace {

constexpr float DEBUG_COLOUR[4] = {1.0f, 0.0f, 0.0f, 1.0f};
constexpr float DEBUG_SPHERE_HALF_SIZE = 0.25f;

}  // namespace

void cGameHelicopterServices::DrawDebugSphere(const COORD3& centre) {
    if (cDebugRender* debug = GetDebugRender()) debug->DrawCross(centre, DEBUG_SPHERE_HALF_SIZE, DEBUG_COLOUR, 0.0f, 0);
}

void cGameHelicopterServices::DrawDebugLine(const COORD3& from, const COORD3& to) {
    if (cDebugRender* debug = GetDebugRender()) debug->DrawLineSimple(from, to, DEBUG_COLOUR, 0.0f, 0);
}
