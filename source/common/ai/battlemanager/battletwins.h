// The battle of the players against the twins: the silver twin in slot 0 with the black katana, the
// gold twin in slot 1 with the white one, and their two paintings. Beating either twin wins it on the
// host, and the missions hear which one fell and which player did better.
#pragma once

#include <cstdint>

#include "source/common/ai/battlemanager/battleinterface.h"

class cBattleTwins : public cBattleInterface {
public:
    static constexpr int32_t INDEX = 20;
    static constexpr int32_t SILVER_SLOT = 0;
    static constexpr int32_t GOLD_SLOT = 1;
    static constexpr int32_t NUM_TWINS = 2;
    static constexpr int32_t NUM_TWIN_WEAPONS = 4;
    static constexpr float DEBUG_KILL_DAMAGE = 10000.0f;
    static const char* const BOSS_NAMES[NUM_TWINS];
    static const char* const WEAPON_NAMES[NUM_TWIN_WEAPONS];

    explicit cBattleTwins(const tBattleRecord& record);

    void RegisterBosses() override;
    bool CheckRegistration() override;
    bool UsesBattleCamera() override { return true; }
    // Each twin gets his katana (weapon 0 to slot 0, weapon 1 to slot 1).
    void OnReadyHost() override;
    void UpdateBattle(float dt) override { mTimer += dt; }
    void OnEnd() override;
    void OnHit(tHitInfo& hit) override;
    int32_t GetPlayersOutcome() override;

    // The twin in that slot was registered and is beaten.
    bool IsTwinBeaten(int32_t slot) const;

    float mTimer = 0.0f;

protected:
    void ResetBattle() override { mTimer = 0.0f; }
};
