// The battle of the players against the postman: the boss in slot 0 with his shotgun, which he is
// handed on the host, and his mail bomb held hidden until he throws it. His shots do nothing while the
// shot-damage switch is off; otherwise each new shot on a standing victim staggers it, and every few
// make a multishot that knocks it down. His shots on a vehicle damage its body.
#pragma once

#include <cstdint>

#include "source/common/ai/battlemanager/battleinterface.h"

class cBattlePostman : public cBattleInterface {
public:
    static constexpr int32_t INDEX = 12;
    static constexpr const char* BOSS_NAME = "boss_postman";
    static constexpr int32_t BOSS_SLOT = 0;
    static constexpr int32_t BOSS_KIND = 10;
    static constexpr int32_t WEAPON_SHOTGUN = 0;
    static constexpr int32_t WEAPON_MAILBOMB = 1;
    static constexpr int32_t NUM_POSTMAN_WEAPONS = 2;
    static constexpr int32_t HIT_TYPE_SHOT = 4;
    static constexpr int32_t HIT_TYPE_COUNTED_SHOT = 5;
    static constexpr int32_t HIT_TYPE_KNOCKDOWN = 7;
    // A shot counter that moved on by more than this since the last counted shot starts the count over.
    static constexpr float SHOT_COUNT_RESTART = 60.0f;
    static const char* const WEAPON_NAMES[NUM_POSTMAN_WEAPONS];

    explicit cBattlePostman(const tBattleRecord& record);

    void RegisterBosses() override;
    bool CheckRegistration() override;
    void OnStart() override {
        mLastShotTime = 0.0f;
        mShotCount = 0;
    }
    void OnReadyHost() override { GiveWeaponToBoss(BOSS_SLOT, WEAPON_SHOTGUN, false); }
    // On the host or offline, the boss logic's debug display.
    void PostUpdateBattle(float value) override;
    void OnHit(tHitInfo& hit) override;
    // A bullet that struck a prop (the shooter, the bullet's hit record): the boss's shot on a vehicle
    // with its body in play damages it by the tuned amount at the hit point.
    void OnBulletHitProp(tAIWord shooter, tAIWord record) override;

    // The postman logic's shot counter at the last counted shot, and the shots counted towards the
    // next multishot.
    float mLastShotTime = 0.0f;
    int32_t mShotCount = 0;
};
