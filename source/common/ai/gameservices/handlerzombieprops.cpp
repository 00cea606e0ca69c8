// The game's answers for the props that go onto zombies: the bone a created prop sticks on, the
// zombie's list of attached props and the scene's registry of props stuck on zombies.
#include "library/systemlib/common/math.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/gameservices/handlerservices.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/core/scene.h"

void cGameHandlerServices::AttachPropToZombieBone(cDynamicProp* prop, cZombieInfo* zombie, int32_t bone, bool flag) {
    (void)flag;
    if (prop == nullptr || zombie == nullptr) return;
    // A created prop sits on the bone itself: no offset, no turn, no locator.
    AttachPropToZombie(prop, zombie, bone, COORD3(0.0f, 0.0f, 0.0f), QUAT(), -1);
}

void cGameHandlerServices::RegisterZombieProp(cZombieInfo* zombie, cDynamicProp* prop) {
    if (zombie == nullptr || prop == nullptr) return;
    cScene* scene = zombie->GetScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    zombie->AttachProp(prop, ai);
    if (cZombieManager* manager = scene != nullptr ? scene->GetZombieManager() : nullptr)
        manager->GetPropRegistry().Add(zombie, prop);
}

void cGameHandlerServices::UnregisterZombieProp(cZombieInfo* zombie, cDynamicProp* prop) {
    cScene* scene = zombie != nullptr ? zombie->GetScene() : nullptr;
    if (cZombieManager* manager = scene != nullptr ? scene->GetZombieManager() : nullptr)
        manager->GetPropRegistry().Remove(prop, zombie);
}
