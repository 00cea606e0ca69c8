#include "source/common/ai/battlemanager/battlepostman.h"

#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/npcai/bosstuning.h"

const char* const cBattlePostman::WEAPON_NAMES[NUM_POSTMAN_WEAPONS] = {"PostmanShotgun", "PreloadPostmanMailbomb"};

cBattlePostman::cBattlePostman(const tBattleRecord& record) : cBattleInterface(record) {}

void cBattlePostman::RegisterBosses() {
    RegisterBoss(BOSS_NAME, BOSS_SLOT);
    if (GetWeapon(WEAPON_SHOTGUN) == nullptr) RegisterBossWeapon(WEAPON_NAMES[WEAPON_SHOTGUN], WEAPON_SHOTGUN, false, false);
    if (GetWeapon(WEAPON_MAILBOMB) != nullptr) return;
    RegisterBossWeapon(WEAPON_NAMES[WEAPON_MAILBOMB], WEAPON_MAILBOMB, false, false);
    // The preloaded bomb stays out of sight until the boss throws a copy of it.
    cDynamicProp* bomb = GetWeapon(WEAPON_MAILBOMB);
    if (bomb != nullptr && bomb->mTransform != nullptr) bomb->mTransform->mFlag2 |= cDynamicProp::FLAG2_HIDDEN;
}

bool cBattlePostman::CheckRegistration() {
    return mBosses[BOSS_SLOT].mUsed && GetWeapon(WEAPON_SHOTGUN) != nullptr && GetWeapon(WEAPON_MAILBOMB) != nullptr;
}

void cBattlePostman::OnHit(tHitInfo& hit) {
    const cGameActor* boss = GetBossActor(BOSS_SLOT);
    if (boss == nullptr || hit.mAttacker != boss || hit.mVictim == nullptr || hit.mVictim == boss) return;
    if (hit.mAttackType != HIT_TYPE_SHOT) return;
    if (gPostmanBossTuning.mDisableShotDamage) {
        hit.mIgnored = true;
        hit.mCausesReaction = false;
        hit.mDamage = 0.0f;
    }
    // neutral until bosses: the multishot count, read from the postman logic's shot counter.
}
