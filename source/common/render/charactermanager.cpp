// The character manager's registration table. Models are not loaded yet: a registration is ready at once.
#include "source/common/render/charactermanager.h"

#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scene.h"

cCharacterManager& cCharacterManager::Instance() {
    static cCharacterManager manager;
    return manager;
}

bool cCharacterManager::RegisterActor(cGameActor* actor, cScene* scene, const COORD3& position, float heading,
                                      int32_t) {
    if (!actor) return false;
    const cNPCItem* character = actor->GetSpawnCharacter();
    dbLog("CharacterManager: Register actor 0x%08x (%s)\n", static_cast<uint32_t>(reinterpret_cast<uintptr_t>(actor)),
          character ? character->GetName() : "");
    for (int32_t i = 0; i < MAX_REGISTRATIONS; ++i) {
        if (mActors[i]) continue;
        actor->GetStatusInfo().Reset();
        actor->SetPosition(position);
        actor->mSpawnPosition = position;
        actor->SetHeading(heading);
        actor->SetDormant(true);
        // No model set needs loading yet, so the character is ready and the actor wakes at once.
        actor->SetDormant(false);
        mActors[i] = actor;
        mStates[i] = 0;
        // Ready at once, so the registration has finished: the scene's managers hear of the actor.
        if (cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr) ai->OnNotify115(actor);
        return true;
    }
    return false;
}

void cCharacterManager::DeregisterActor(cGameActor* actor, int32_t) {
    for (int32_t i = 0; i < MAX_REGISTRATIONS; ++i) {
        if (mActors[i] == actor) mActors[i] = nullptr;
    }
}

bool cCharacterManager::FindRegistration(const cGameActor* actor, int32_t* state) const {
    if (!actor) return false;
    for (int32_t i = 0; i < MAX_REGISTRATIONS; ++i) {
        if (mActors[i] != actor) continue;
        if (state) *state = mStates[i];
        return true;
    }
    return false;
}

int32_t cCharacterManager::GetCount() const {
    int32_t count = 0;
    for (cGameActor* actor : mActors) count += actor ? 1 : 0;
    return count;
}

void cCharacterManager::Clear() {
    for (int32_t i = 0; i < MAX_REGISTRATIONS; ++i) mActors[i] = nullptr;
}
