// The battle of the players against the deviant: the deviant in slot 0, the survivor he courts in slot 1
// (the deviant's animation partner reads her there), his chainsaw, the chapel's two doors held in their
// state every frame, and the hits reshaped so that bullets only sting him and his blows on her are kisses.
#pragma once

#include <cstdint>

#include "source/common/ai/battlemanager/battleinterface.h"

class cBattleDeviant : public cBattleInterface {
public:
    static constexpr int32_t INDEX = 3;
    static constexpr const char* BOSS_NAME = "boss_sexdeviant";
    static constexpr const char* SURVIVOR_NAME = "srv_danni";
    static constexpr const char* CHAINSAW_NAME = "DeviantChainsaw";
    static constexpr int32_t BOSS_SLOT = 0;
    static constexpr int32_t SURVIVOR_SLOT = 1;
    static constexpr int32_t WEAPON_CHAINSAW = 0;
    // The item state the chainsaw takes when it is registered.
    static constexpr uint32_t CHAINSAW_ITEM_STATE = 15;
    static constexpr float SURVIVOR_HEADING = 1.5707964f;
    static constexpr float THROWN_OFF_REPEAT_DELAY = 0.15f;
    // The bullet cap and the kiss come from the deviant's tuning ("DEVIANT_MAX_BULLET_DAMAGE",
    // "DEVIANT_KISS_DAMAGE"); these are their defaults.
    static constexpr float DEVIANT_MAX_BULLET_DAMAGE = 10.0f;
    static constexpr float DEVIANT_KISS_DAMAGE = 1.0f;
    static constexpr int32_t HIT_TYPE_KISS = 13;
    // The chapel's doors and the door command each is sent from a locked or closed state.
    static constexpr int32_t NUM_DOORS = 2;
    static const char* const DOOR_NAMES[NUM_DOORS];
    static const int32_t DOOR_COMMANDS[NUM_DOORS];

    explicit cBattleDeviant(const tBattleRecord& record);

    void RegisterBosses() override;
    // Slots taken and the chainsaw found: registration retries every frame until all are there.
    bool CheckRegistration() override;
    void AdjustHitRepeatDelay(float* delay, const tHitInfo& hit) override;
    void OnBossRegistered(cGameActor* actor, int32_t slot) override;
    void OnWeaponRegistered(cDynamicProp* prop, int32_t index) override;
    void OnReadyHost() override { GiveWeaponToBoss(BOSS_SLOT, WEAPON_CHAINSAW, false); }
    void UpdateBattle(float dt) override;
    // On the host or offline, the deviant's boss logic draws its debug display.
    void PostUpdateBattle(float value) override;
    void OnHit(tHitInfo& hit) override;
};
