// The game's answers of the handler services about actors, their controllers and the props they
// spawn with.
#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/gameservices/handlerservices.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scene.h"

// Left neutral in these sections: the controllers' grips, carry offsets, used props, the dead and fall states and the voice lines (the player and NPC controllers answer
// them), the NPC status, party, script, boss and partner records (NPC AI, the bosses and the
// battles), combat's revive items, achievements and blob tracking (combat and the player's
// profile), and the grapples' zombie side (the zombies). The animation, position and proxy
// operations belong to the actors' own services.

void cGameHandlerServices::SetVehicleUseState(cGameActor* actor, int32_t state) {
    if (actor != nullptr) actor->GetController().mVehicleState = state;
}

void cGameHandlerServices::ClearPendingAnimation(cGameActor* actor) {
    if (actor != nullptr) actor->GetStatusInfo().mPendingAnimRequest = 0;
}

void cGameHandlerServices::SetPropHealth(cDynamicProp* prop, float health) {
    if (prop != nullptr) prop->mDurability = health;
}

void cGameHandlerServices::TrackZombifiedSurvivor(uint32_t survivorHash, cZombieInfo* zombie) {
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    cAVManager* av = ai != nullptr ? ai->GetAVManager() : nullptr;
    if (zombie == nullptr || environment == nullptr || av == nullptr) return;
    const cAssetFactoryObject* survivor = environment->FindItemDefinitionByHash(survivorHash);
    if (survivor == nullptr) {
        dbLog("TrackZombifiedSurvivor: no survivor definition 0x%x, dropped\n", survivorHash);
        return;
    }
    av->TrackZombifiedSurvivor(survivor, zombie->GetZombieIndex(), zombie->mBodyType);
}
