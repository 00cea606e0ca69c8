// The NPC manager's registry and the survivor notifications it forwards.
#include "source/common/ai/npcmanager/npcmanager.h"

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/gameactor.h"

void cNPCManager::Init() {
    for (int32_t i = 0; i < MAX_ENTRIES; ++i) {
        mEntries[i] = nullptr;
        mOcclusionFlags[i] = 0;
    }
    mRoundRobinIndex = 0;
    mCount = 0;
}

void cNPCManager::RegisterNPC(cGameActor* actor) {
    if (actor == nullptr) return;
    for (int32_t i = 0; i < mCount; ++i)
        if (mEntries[i] == actor) return;
    dbAssert(mCount < MAX_ENTRIES);
    if (mCount >= MAX_ENTRIES) return;
    mEntries[mCount] = actor;
    mOcclusionFlags[mCount] = 0;
    ++mCount;
}

void cNPCManager::UnregisterNPC(cGameActor* actor) {
    for (int32_t i = 0; i < mCount; ++i) {
        if (mEntries[i] != actor) continue;
        for (int32_t j = i; j + 1 < mCount; ++j) {
            mEntries[j] = mEntries[j + 1];
            mOcclusionFlags[j] = mOcclusionFlags[j + 1];
        }
        --mCount;
        mEntries[mCount] = nullptr;
        mOcclusionFlags[mCount] = 0;
        return;
    }
}

template <typename tCall>
void cNPCManager::ForEachSurvivor(tCall call) {
    for (cGameActor* actor : mEntries) {
        if (actor == nullptr || !actor->IsSurvivorNPC()) continue;
        if (cSurvivorItem* survivor = actor->GetSpawnCharacter()->As<cSurvivorItem>()) call(*survivor);
    }
}

void cNPCManager::ForwardNPCHitPlayer(tAIWord attacker, tAIWord victim, tAIWord prop, tAIWord attackType,
                                      tAIWord damage, tAIWord hitDetails) {
    ForEachSurvivor([&](cSurvivorItem& survivor) {
        survivor.OnSurvivorNotification(reinterpret_cast<cGameActor*>(attacker), victim, prop, attackType, damage,
                                        hitDetails);
    });
}

void cNPCManager::ForwardPartyJoin(tAIWord npc, tAIWord flag) {
    ForEachSurvivor([&](cSurvivorItem& survivor) {
        survivor.OnSurvivorEvent(reinterpret_cast<cGameActor*>(npc), static_cast<int32_t>(flag));
    });
}

void cNPCManager::ForwardNPCDeath(tAIWord killer, cGameActor* npc) {
    ForEachSurvivor(
        [&](cSurvivorItem& survivor) { survivor.OnSurvivorKilled(reinterpret_cast<cGameActor*>(killer), npc); });
}

void cNPCManager::ForwardPartyNotice(cGameActor* actor, int32_t npcName) {
    ForEachSurvivor([&](cSurvivorItem& survivor) { survivor.OnSurvivorAngered(actor, npcName); });
}

void cNPCManager::OnLevelShutdown() {
    for (int32_t i = 0; i < mCount; ++i) mEntries[i]->InvalidateSurroundings();
}

cGameActor* cNPCManager::FindNPCByName(const char* name) const {
    if (name == nullptr) return nullptr;
    const uint32_t hash = HashName(name);
    for (int32_t i = 0; i < mCount && i < MAX_ENTRIES; ++i) {
        const cNPCItem* definition = mEntries[i] != nullptr ? mEntries[i]->GetCharacterDefinition() : nullptr;
        if (definition != nullptr && definition->GetNameHash() == hash) return mEntries[i];
    }
    return nullptr;
}
