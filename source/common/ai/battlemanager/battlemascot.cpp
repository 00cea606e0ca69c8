#include "source/common/ai/battlemanager/battlemascot.h"

#include "source/common/ai/hitinfo.h"

const char* const cBattleMascot::WEAPON_NAMES[NUM_WEAPONS] = {
    "MascotFlameThrowerLeft", "MascotFlameThrowerRight", "MascotMaskWeapon",         "MascotMurderballLauncher",
    "MascotMaskOnPlayer",     "MascotSpitballGunPreload", "MascotWaterGunPreload"};
const int32_t cBattleMascot::REGISTRATION_ORDER[NUM_WEAPONS] = {1, 0, 2, 4, 3, 5, 6};
const cBattleMascot::tHandOver cBattleMascot::HAND_OVER[5] = {{1, false}, {0, false}, {2, true}, {4, true}, {3, true}};

cBattleMascot::cBattleMascot(const tBattleRecord& record) : cBattleInterface(record) {}

void cBattleMascot::RegisterBosses() {
    RegisterBoss(BOSS_NAME, 0);
    // A weapon not in the world yet is looked for again on the next call; the others are kept.
    for (const int32_t weapon : REGISTRATION_ORDER)
        if (GetWeapon(weapon) == nullptr) RegisterBossWeapon(WEAPON_NAMES[weapon], weapon, IsGrabbable(weapon), false);
}

void cBattleMascot::InitBattleState() {
    for (tMaskedActor& entry : mMaskedActors) entry = tMaskedActor();
}

void cBattleMascot::OnReadyHost() {
    for (const tHandOver& give : HAND_OVER) GiveWeaponToBoss(0, give.mWeapon, give.mFlag);
}

bool cBattleMascot::IsFireProofAttack(int32_t attackCode) {
    return attackCode == 11 || (attackCode >= 14 && attackCode <= 19) || attackCode == 55 || attackCode == 56;
}

void cBattleMascot::OnHit(tHitInfo& hit) {
    const cGameActor* boss = GetBossActor(0);
    if (boss == nullptr || hit.mVictim != boss) return;
    if (hit.mAttacker == boss) {
        hit.mIgnored = true;
        return;
    }
    // neutral until bosses: the other hit types on the boss give the mascot logic its hit notice and angle.
    if (hit.mAttacker != nullptr && hit.mAttackType == HIT_FIRE && IsFireProofAttack(hit.mAttackId)) {
        hit.mAttackType = HIT_NO_EFFECT;
        hit.mCausesReaction = false;
    }
}
