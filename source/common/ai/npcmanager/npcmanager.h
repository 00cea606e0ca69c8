// The NPC manager: the registry of the level's NPCs, and the survivor notifications it passes on to
// every behaviour of each registered survivor's definition.
#pragma once

#include <cstdint>

#include "source/common/ai/placeholdermanager.h"

class cSurvivorItem;

class cNPCManager : public cPlaceholderManager {
public:
    // One entry per NPC slot of the actor manager.
    static constexpr int32_t MAX_ENTRIES = 10;

    using cPlaceholderManager::cPlaceholderManager;

    void Init() override;
    void OnCharacterRegistered(cGameActor* actor) override { RegisterNPC(actor); }
    void OnNotify116(cGameActor* actor) override { UnregisterNPC(actor); }
    void OnPlayerKnockedC(tAIWord attacker, tAIWord victim, tAIWord prop, tAIWord attackType, tAIWord damage,
                          tAIWord hitDetails) override {
        ForwardNPCHitPlayer(attacker, victim, prop, attackType, damage, hitDetails);
    }
    void OnNotify117(tAIWord npc, tAIWord flag) override { ForwardPartyJoin(npc, flag); }
    void OnNotify119(tAIWord killer, cGameActor* npc) override { ForwardNPCDeath(killer, npc); }
    void OnNotify120(cGameActor* actor, int32_t npcName) override { ForwardPartyNotice(actor, npcName); }
    void OnLevelTransitionFinishing() override { OnLevelShutdown(); }

    // An actor already registered stays where it is; one more than the registry holds is refused.
    void RegisterNPC(cGameActor* actor);
    // The later entries and their flags move down to close the gap.
    void UnregisterNPC(cGameActor* actor);
    // Each goes, unchanged, to every behaviour of every registered survivor, in registry and then list
    // order; entries that are no survivor NPC are skipped.
    void ForwardNPCHitPlayer(tAIWord attacker, tAIWord victim, tAIWord prop, tAIWord attackType, tAIWord damage,
                             tAIWord hitDetails);
    void ForwardPartyJoin(tAIWord npc, tAIWord flag);
    void ForwardNPCDeath(tAIWord killer, cGameActor* npc);
    void ForwardPartyNotice(cGameActor* actor, int32_t npcName);
    // Every registered actor rebuilds its surroundings on its next update, as after a spawn.
    void OnLevelShutdown();

    int32_t GetCount() const { return mCount; }
    // The registered NPC whose character definition has the name (compared by its hash); null for
    // none or no name.
    cGameActor* FindNPCByName(const char* name) const;
    cGameActor* GetEntry(int32_t index) const { return index >= 0 && index < MAX_ENTRIES ? mEntries[index] : nullptr; }
    // 1: the entry is treated as hidden from the main camera.
    uint8_t GetOcclusionFlag(int32_t index) const {
        return index >= 0 && index < MAX_ENTRIES ? mOcclusionFlags[index] : 0;
    }
    void SetOcclusionFlag(int32_t index, uint8_t flag) {
        if (index >= 0 && index < MAX_ENTRIES) mOcclusionFlags[index] = flag;
    }

private:
    template <typename tCall>
    void ForEachSurvivor(tCall call);

    cGameActor* mEntries[MAX_ENTRIES] = {};
    uint8_t mOcclusionFlags[MAX_ENTRIES] = {};
    int32_t mRoundRobinIndex = 0;
    int32_t mCount = 0;
};
