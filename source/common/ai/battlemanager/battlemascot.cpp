#include "source/common/ai/battlemanager/battlemascot.h"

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
