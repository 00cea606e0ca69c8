// The battle of the players against the mascot (index 9): the mascot in its first boss slot, its seven
// weapons by name (the last two grabbable preloads), five of them handed to it on the host when the
// battle is ready, and the table of the non-players it has masked. The rest runs on the battle
// interface's defaults: it is started, loads its file, waits for its registered boss and ends with it.
#pragma once

#include <cstdint>

#include "source/common/ai/battlemanager/battleinterface.h"
#include "source/common/ai/battlemanager/battleutil.h"

class cBattleMascot : public cBattleInterface {
public:
    static constexpr int32_t INDEX = 9;
    static constexpr const char* BOSS_NAME = "boss_mascot";
    static constexpr int32_t NUM_WEAPONS = 7;
    static const char* const WEAPON_NAMES[NUM_WEAPONS];
    // The order the weapons are registered in, and which of them are grabbable.
    static const int32_t REGISTRATION_ORDER[NUM_WEAPONS];
    static constexpr bool IsGrabbable(int32_t weapon) { return weapon == 5 || weapon == 6; }
    // The hand-over on the host: weapon index and its flag, in this order.
    struct tHandOver {
        int32_t mWeapon;
        bool mFlag;
    };
    static const tHandOver HAND_OVER[5];
    static constexpr int32_t NUM_MASKED_ACTORS = 14;

    explicit cBattleMascot(const tBattleRecord& record);

    bool UsesGrappleMeter() override { return true; }
    void RegisterBosses() override;
    void InitBattleState() override;
    void OnReadyHost() override;
    // The hits on the boss: its own blows on itself are ignored; its fire-proof attacks (the burn's attack
    // codes) reach it as hit type 13 without a reaction.
    void OnHit(tHitInfo& hit) override;
    static constexpr int32_t HIT_FIRE = 16;
    static constexpr int32_t HIT_NO_EFFECT = 13;
    static bool IsFireProofAttack(int32_t attackCode);

    struct tMaskedActor {
        tActorHandle mActor;
        float mExpiry = -1.0f;
    };
    tMaskedActor mMaskedActors[NUM_MASKED_ACTORS];
};
