// The game's answers to what the morale rules ask: the NPC manager's survivors, the party, the actors'
// health and places, the local player, the level, the one random generator, the survivors' command
// record and the party event that lets a survivor go. One world serves every scene.
#pragma once

#include "source/common/ai/moralemanager/moralemanager.h"

class cGameMoraleWorld : public cMoraleWorld {
public:
    int32_t GetSurvivors(cGameActor** out, int32_t capacity) override;
    int32_t GetPartyMembers(cGameActor** out, int32_t capacity) override;
    bool IsSurvivor(const cGameActor* actor) override;
    bool IsDead(const cGameActor* actor) override;
    bool IsInSpecialState(const cGameActor* actor) override;
    bool ExcludesReactions(const cGameActor* actor) override;
    tSurvivorMorale* GetMorale(cGameActor* survivor) override;
    bool IsMoraleActive(const cGameActor* survivor) override;
    bool PlaysSteadyingEvent(const cGameActor* survivor) override;
    float GetHealth(const cGameActor* actor) override;
    float GetMaxHealth(const cGameActor* actor) override;
    bool IsNamed(const cGameActor* actor, const char* name) override;
    float GetNearestTargetDistance(const cGameActor* survivor) override;
    bool HasReactionFlag(const cGameActor* survivor) override;
    int32_t GetHeldItemWorth(const cGameActor* survivor) override;
    COORD3 GetPosition(const cGameActor* actor) override;
    cGameActor* GetLocalPlayer() override;
    float Random() override;
    void SendCommand(const tMoraleCommand& command) override;
    void SendLeave(cGameActor* survivor) override;
    void SetHitBy(cGameActor* npc, cGameActor* attacker, float distance, float weight) override;
    void ClearHitBy(cGameActor* npc, int32_t value) override;
    COORD3 GetZombiePosition(const cZombieInfo* zombie) override;
    bool FollowsOtherThan(const cGameActor* npc, const cGameActor* other) override;
    void SetStateValue(cGameActor* npc, int32_t value) override;
    int32_t GetCurrentLevel() override;
};

void InstallMoraleWorld();
void RemoveMoraleWorld();
