// The zombie hit reaction choice's vehicles, answered by the dynamic props and the actors' rides.
#include "source/common/ai/gameservices/zombiehitreactionservices.h"

#include "source/common/ai/aimanager.h"
#include "source/common/ai/combatmanager/combatmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"

namespace {

// Two static service objects answer for a hit and for a held zombie; the install call registers
// both and the remove call takes them out. Both hit queries look up the source prop's extension
// the same way, but only the vehicle query falls back on the attacker. The lerp factor is read
// through the running game's scene at each call.
cGameZombieHitReactionServices gServices;
cGameZombieSpecialStateServices gSpecialStates;

cDynamicPropExtension* SourceExtension(const tHitInfo& hit) {
    cProp* source = hit.mSource;
    cProp* dynamic = source != nullptr ? source->AsDynamicProp() : nullptr;
    // The static_cast is sound only because AsDynamicProp has already answered non-null for this
    // prop.
    return dynamic != nullptr ? static_cast<cDynamicProp*>(dynamic)->GetExtension() : nullptr;
}

}  // namespace

// The outputs are written only when the answer is true; on false the caller's values stay
// untouched.
bool cGameZombieHitReactionServices::GetHitVehicle(const tHitInfo& hit, float* speedKmh, float* heading) {
    cDynamicPropExtension* extension = SourceExtension(hit);
    cVehicle* vehicle = extension != nullptr ? extension->AsVehicle() : nullptr;
    // A source prop that is no vehicle also lands here, so a blow struck with an ordinary prop by
    // a rider still gives the ride's speed and heading.
    if (vehicle == nullptr && hit.mAttacker != nullptr) vehicle = hit.mAttacker->GetController().GetVehicle();
    if (vehicle == nullptr) return false;
    *speedKmh = vehicle->GetSpeedKmh();
    *heading = vehicle->GetHeading();
    return true;
}

bool cGameZombieHitReactionServices::GetHitTrainHeading(const tHitInfo& hit, float* heading) {
    // Having an extension is enough; its kind is not tested and the attacker is not asked.
    const cDynamicPropExtension* extension = SourceExtension(hit);
    if (extension == nullptr) return false;
    *heading = extension->GetOwnerHeading();
    return true;
}

float cGameZombieSpecialStateServices::GetHeldZombieLerpFactor() {
    const cGame* game = cGame::Instance();
    const cScene* scene = game != nullptr ? game->GetGameScene() : nullptr;
    const cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    const cCombatManager* combat = ai != nullptr ? ai->GetCombatManager() : nullptr;
    // A missing game, scene, AI manager or combat manager gives 0, the same value as a factor of
    // zero.
    return combat != nullptr ? combat->GetTuningLerpFactor() : 0.0f;
}

void InstallZombieHitReactionServices() {
    SetZombieHitReactionServices(&gServices);
    SetZombieSpecialStateServices(&gSpecialStates);
}

void RemoveZombieHitReactionServices() {
    // Each set is compared by address first, so one that someone else has installed since stays in
    // place.
    if (&GetZombieHitReactionServices() == &gServices) SetZombieHitReactionServices(nullptr);
    if (&GetZombieSpecialStateServices() == &gSpecialStates) SetZombieSpecialStateServices(nullptr);
}
