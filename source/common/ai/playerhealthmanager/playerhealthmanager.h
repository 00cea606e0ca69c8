// The player health manager: applies the knocks of actors on players and the hits on bosses to the
// victims' health, marks the dead, tells every manager of the deaths, stamps the last zombie hit on
// an actor, and keeps the local player's health in the save game.
#pragma once

#include <cstdint>

#include "source/common/ai/placeholdermanager.h"

class cGameActor;
class cHumanStatusInfo;
class cSerializeStream;
class cZombieInfo;

class cPlayerHealthManager : public cPlaceholderManager {
public:
    // The health record: health (4 bytes), the status byte (1) and the meter (4).
    static constexpr uint32_t RECORD_SIZE = 9;
    static constexpr uint32_t LOAD_APPLY_FLAG = 0x40000;
    // A saved health of 0 or less with the status byte clear loads as this.
    static constexpr float RESTORED_HEALTH = 50.0f;
    static constexpr float MASSIVE_BOSS_DAMAGE = 5000.0f;
    static constexpr int32_t METER_MAX = 100;

    using cPlaceholderManager::cPlaceholderManager;

    bool Serialise(cSerializeStream* stream, uint32_t* position, uint32_t flags) override;

    // A zombie hit an actor; the hit's handler has lowered the health already.
    void OnPlayerHurt(cZombieInfo* zombie, cGameActor* victim, int32_t attackType, float damage) override;
    void OnNPCHurt(cZombieInfo* zombie, cGameActor* victim, int32_t attackType) override;
    // Knocks on a player by a boss (A), by a player (B) and by another NPC (C): (attacker, victim,
    // weapon, hit value, damage, hit record).
    void OnPlayerKnockedA(tAIWord attacker, tAIWord victim, tAIWord weapon, tAIWord value, tAIWord damage,
                          tAIWord hit) override;
    void OnPlayerKnockedB(cGameActor* attacker, cGameActor* victim, cProp* weapon, int32_t value,
                          float damage) override;
    void OnPlayerKnockedC(tAIWord attacker, tAIWord victim, tAIWord weapon, tAIWord value, tAIWord damage,
                          tAIWord hit) override;
    // Hits on a boss by another NPC, by a player and by another boss.
    void OnBossHitByNPC(cGameActor* attacker, cGameActor* victim, cProp* weapon, int32_t value, float damage,
                        const COORD3* point) override;
    void OnWeaponHitObjectB(cGameActor* attacker, cGameActor* victim, cProp* weapon, int32_t value, float damage,
                            const COORD3* point) override;
    void OnBossHitByBoss(tAIWord attacker, tAIWord victim, tAIWord weapon, tAIWord value, tAIWord damage,
                         tAIWord hit) override;

    // The death notifications go here instead of the scene's AI manager (tests); null restores it.
    void SetNotificationTarget(cAIInterface* target) { mNotificationTarget = target; }

    // A float carried in a notification word whose type the slot leaves open: its low 32 bits.
    static float FloatOfWord(tAIWord word);

private:
    enum class eBossDeath : uint8_t { BY_PLAYER, BY_BOSS, BY_NPC };
    enum class eKnock : uint8_t { BOSS, NPC, SURVIVOR };
    cAIInterface* Notifications() const;
    void HitBoss(cGameActor* attacker, cGameActor* victim, float damage, eBossDeath death);
    void KnockPlayer(cGameActor* victim, float damage, eKnock kind);
    void StampZombieHit(const cZombieInfo* zombie, cGameActor* victim);
    void Report(cGameActor* victim, float oldHealth, float newHealth, const char* label);

    cAIInterface* mNotificationTarget = nullptr;
};
