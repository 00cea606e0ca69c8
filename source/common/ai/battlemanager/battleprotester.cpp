/*
 * Registers the boss and his knife, cancels his hits during one animation state, and draws the
 * boss debug display on the host or offline.
 */
#include "source/common/ai/battlemanager/battleprotester.h"

#include "source/common/ai/battlemanager/battleutil.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/online/onlinesession.h"

cBattleProtester::cBattleProtester(const tBattleRecord& record) : cBattleInterface(record) {}

void cBattleProtester::RegisterBosses() {
    RegisterBoss(BOSS_NAME, BOSS_SLOT);
    // A repeated call keeps a knife that is already registered.
    if (GetWeapon(WEAPON_KNIFE) == nullptr) RegisterBossWeapon(KNIFE_NAME, WEAPON_KNIFE, false, false);
}

void cBattleProtester::OnHit(tHitInfo& hit) {
    const cGameActor* boss = GetBossActor(BOSS_SLOT);
    if (boss == nullptr || hit.mAttacker != boss || hit.mVictim == nullptr || !hit.mVictim->IsActive()) return;
    // Hits by the boss in another animation state leave here unchanged.
    if (boss->GetCurrentAnimState(cGameActor::MAIN_ANIM_CONTROLLER) != ANIM_STATE_NO_BLOW) return;
    hit.mIgnored = true;
    hit.mCausesReaction = false;
}

void cBattleProtester::PostUpdateBattle(float) {
    if (IsHostOrOffline()) DrawBossDebugDisplay(GetScene(), GetBossActor(BOSS_SLOT), mBosses[BOSS_SLOT].mBossKind);
}
