// The battle of the players against the protester: the boss in slot 0 with his shard knife, which he
// is handed on the host, and his blows landing in his animation state 586 left without effect.
#pragma once

#include <cstdint>

#include "source/common/ai/battlemanager/battleinterface.h"

class cBattleProtester : public cBattleInterface {
public:
    static constexpr int32_t INDEX = 13;
    static constexpr const char* BOSS_NAME = "boss_protester";
    static constexpr const char* KNIFE_NAME = "ProtesterShardKnife";
    static constexpr int32_t BOSS_SLOT = 0;
    static constexpr int32_t WEAPON_KNIFE = 0;
    static constexpr int32_t ANIM_STATE_NO_BLOW = 586;

    explicit cBattleProtester(const tBattleRecord& record);

    void RegisterBosses() override;
    bool CheckRegistration() override { return mBosses[BOSS_SLOT].mUsed && GetWeapon(WEAPON_KNIFE) != nullptr; }
    void OnReadyHost() override { GiveWeaponToBoss(BOSS_SLOT, WEAPON_KNIFE, false); }
    // Framed by the battle camera; no framing values of its own are known, so the director's defaults
    // stand.
    bool UsesBattleCamera() override { return true; }
    // On the host or offline, the boss logic's debug display.
    void PostUpdateBattle(float value) override;
    void OnHit(tHitInfo& hit) override;
};
