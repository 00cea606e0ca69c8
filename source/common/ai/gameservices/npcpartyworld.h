// The game's answers to what the NPC party asks of the world around it: the game scene's players,
// level, NPCs, start locators, clock, survivor records, reactions, ground and navigation mesh.
#pragma once

#include "source/common/ai/npcpartymanager/npcpartymanager.h"

class cGameNPCPartyWorld : public cNPCPartyWorld {
public:
    cGameActor* GetLocalPlayer() override;
    cGameActor* GetPlayer(int32_t index) override;
    int32_t GetLevelId() override;
    bool IsSafeHouseLevel() override;
    bool IsHostOrOffline() override;
    bool IsPartyBuffOn() override;
    int32_t GetWholeSeconds() override;
    cGameActor* FindNPC(const char* name) override;
    cGameActor* SpawnNPC(const char* name, const COORD3& position, float heading, const char* heldItem,
                         int32_t heldValue) override;
    void DestroyNPC(cGameActor* actor) override;
    void ReleaseCarried(cGameActor* carrier, cGameActor* npc) override;
    // The level's locators of that name in registry order: the index-th is the point.
    bool FindStartPoint(const char* locator, int32_t index, COORD3* point, float* heading) override;
    void SendDoom(uint32_t nameHash) override;
    bool DoomRecord(uint32_t nameHash) override;
    void AwardAchievement(int32_t id) override;
    void PlayMoneyReaction(cGameActor* carrier) override;
    void SendReaction(int32_t type, cGameActor* npc, cGameActor* towards) override;
    bool FindGround(COORD3* point) override;
    // A level without a navigation mesh holds every point.
    bool IsOnNavMesh(COORD3* point) override;
    bool GetFollowItem(cGameActor* npc, char (&name)[tPartyMemberRecord::NAME_BYTES], float* distance) override;
    void SetFollowItem(cGameActor* npc, const char* name, float distance) override;
    void ResetNature(cGameActor* npc) override;
    bool GetHeldItem(cGameActor* npc, char (&name)[tPartyMemberRecord::NAME_BYTES], int32_t* value) override;
    int32_t GetNPCSlot(cGameActor* actor) override;
    cGameActor* GetNPC(int32_t slot) override;
};

void InstallNPCPartyWorld();
void RemoveNPCPartyWorld();
