#include "source/common/ai/npcpartymanager/npcpartymanager.h"

#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/gameactor.h"

bool cNPCPartyManager::AddMember(cGameActor* actor) {
    if (!actor) return false;
    if (IndexOf(actor) >= 0) return true;
    const int32_t free = IndexOf(nullptr);
    if (free < 0) return false;
    mMembers[free] = actor;
    mMemberFlags[free] = false;
    return true;
}

bool cNPCPartyManager::RemoveMemberByNameHash(uint32_t nameHash) {
    for (int32_t i = 0; i < NUM_MEMBERS; ++i) {
        const cNPCItem* character = mMembers[i] ? mMembers[i]->GetSpawnCharacter() : nullptr;
        if (!character || character->GetNameHash() != nameHash) continue;
        mMembers[i] = nullptr;
        mMemberFlags[i] = false;
        return true;
    }
    return false;
}
