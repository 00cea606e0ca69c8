// The game's answer of the stick-it world: the warehouse's zombies through the factory's creation event,
// the level's cage, the stuck props' texture sets, the props a zombie carries at an attachment point
// and their throwers.
#include "source/common/ai/gameservices/stickitworld.h"

#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/environmentmanager/portableprop.h"
#include "source/common/ai/gameservices/minigameworlds.h"
#include "source/common/ai/hitservices.h"
#include "source/common/ai/minigamemanager/minigamestickit.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scene.h"

namespace {

using minigameworlds::Environment;

// Answers the stick-it minigame's questions about the running scene. The cage is looked up by name
// on each call, and a zombie is recognised by its definition's hash. A throw is traced from the
// prop attached at a point to the actor who owns or last threw it, and from that actor to a player
// number. Nothing is kept between calls, so a single global object serves every scene.
constexpr uint32_t STICK_IT_ZOMBIE = HashName("StickItZombie");

// Null without an environment manager or when the level has no prop named "cage"; both users below
// check for it.
cDynamicProp* Cage(cScene* scene) {
    cEnvironmentManager* environment = Environment(scene);
    return environment != nullptr ? environment->FindPropByName(HashName("cage")) : nullptr;
}

// The attachment point a prop stuck on: its portable record's point, none for another kind of prop.
int32_t AttachPointOf(const cDynamicProp* prop) {
    // Each step may be missing: the prop, its extension, the portable side of it, or the
    // attachment itself. Any gap gives -1.
    cDynamicPropExtension* extension = prop != nullptr ? prop->GetExtension() : nullptr;
    const cPortableProp* portable = extension != nullptr ? extension->AsPortableProp() : nullptr;
    return portable != nullptr && portable->IsAttachedToZombie() ? portable->GetAttachInfo().mAttachPoint : -1;
}

class cGameStickItWorld : public cStickItWorld {
public:
    void CreateZombies(cScene* scene, const char* warehouse, int32_t count) override {
        minigameworlds::CreateWarehouseZombies(scene, warehouse, count);
    }
    // The position is written only when the result is true.
    bool FindCage(cScene* scene, COORD3* position) override {
        cDynamicProp* cage = Cage(scene);
        if (cage == nullptr || cage->mTransform == nullptr) return false;
        *position = cage->mTransform->mPosition;
        return true;
    }
    void PlaceCage(cScene* scene, const COORD3& position) override {
        // Moved through SetPosition instead of by writing the transform, so the prop itself
        // handles the change. Without a cage nothing happens.
        if (cDynamicProp* cage = Cage(scene)) cage->SetPosition(position);
    }
    bool IsStickItZombie(cScene*, const cZombieInfo* zombie) override {
        return zombie != nullptr && zombie->mDefinitionHash == STICK_IT_ZOMBIE;
    }
    void ShowTextureSet(cProp* prop, int32_t textureSet) override {
        // The IsDynamic test is what makes the cast valid; other props are skipped.
        if (prop != nullptr && prop->IsDynamic()) static_cast<cDynamicProp*>(prop)->LoadAlternateTexture(textureSet);
    }
    // The first attached prop at the point, other than the excepted one, decides the answer. If
    // its thrower is unknown the result is null, and later props at the same point are not tried.
    const cGameActor* ThrowerAt(cScene* scene, cZombieInfo* zombie, int32_t point, const cProp* except) override {
        if (zombie == nullptr) return nullptr;
        cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
        for (int32_t n = 0; n < zombie->GetAttachedPropCount(); ++n) {
            cDynamicProp* prop = zombie->GetAttachedProp(n);
            if (prop == nullptr || prop == except || AttachPointOf(prop) != point) continue;
            const cGameActor* thrower = prop->GetOwnerActor();
            // The owner comes first. The hit services' record of the last thrower is asked only
            // when the prop has no owner.
            if (thrower == nullptr && ai != nullptr) thrower = ai->GetHitServices().GetPropLastThrower(prop);
            return thrower;
        }
        return nullptr;
    }
    int32_t PlayerOf(const cGameActor* actor) override {
        const int32_t player = actor != nullptr && actor->IsPlayer() ? actor->GetPlayerIndex() : -1;
        // Callers get an index from 0 to NUM_PLAYERS - 1 or -1, so a valid result can index a
        // per-player array directly.
        return player >= 0 && player < cMiniGameInterface::NUM_PLAYERS ? player : -1;
    }
    // A null actor counts as not local.
    bool IsLocal(cScene*, const cGameActor* actor) override { return actor != nullptr && !actor->IsRemote(); }
};

cGameStickItWorld gStickItWorld;

}  // namespace

// Only the address is handed over, which stays good because the object has static storage.
void InstallStickItWorld() { SetStickItWorld(&gStickItWorld); }
