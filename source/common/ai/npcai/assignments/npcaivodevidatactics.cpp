// Vodevida's per-frame tactics and what he hears: the gunship coordinator's frame, the balcony props,
// the flare's aim and strike, the melee decision, his target score and the flare's notifications.
#include "source/common/ai/npcai/assignments/npcaivodevidalogic.h"

#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"

// ---- The balcony ----

void cBalconyPropTracker::Reset() { *this = cBalconyPropTracker(); }

void cBalconyPropTracker::Update(cScene* scene, cBattleGunship* battle, float now) {
    (void)now;
    mScene = scene;
    mBattle = battle;
}

int32_t cBalconyPropTracker::GetKickCandidate(float now, float seconds) const {
    if (mCount <= 0 || mEntries[0].mPropId < 0) return -1;
    return now - mEntries[0].mTime > seconds ? mEntries[0].mPropId : -1;
}

// ---- The frame ----

void cNPCAIVodevidaLogic::Update(cGameActor* actor, float dt) {
    if (Block() == nullptr || !IsReady(actor)) return;
    mCoordinator.Update(dt);
    mVulnerableWatch.mElapsed += dt;
    mUninterruptibleWatch.mElapsed += dt;
    Block()->mShotWatch.mElapsed += dt;
    UpdateMeleeCone();
    UpdateStepZones();
    UpdateTransitionRecords();
    UpdateZoneClasses();
    UpdateEngagement();
    mLeanToTarget = false;
    mAfterShoot = false;
}

void cNPCAIVodevidaLogic::ScoreTarget(tBossTargetCandidate& candidate) { cNPCAIBossLogic::ScoreTarget(candidate); }

// ---- The tactics ----

void cNPCAIVodevidaLogic::UpdateEngagement() {}
void cNPCAIVodevidaLogic::UpdateZoneClasses() {}
void cNPCAIVodevidaLogic::UpdateProbePoints3() {}
void cNPCAIVodevidaLogic::UpdateProbePoints10() {}
void cNPCAIVodevidaLogic::ComputeFlareAim() {}
void cNPCAIVodevidaLogic::UpdateFlareStrike() {}
void cNPCAIVodevidaLogic::UpdateOffTargetStrike() {}
void cNPCAIVodevidaLogic::UpdateZoneAndSightTimes() {}

// ---- The listener ----

void cNPCAIVodevidaLogic::OnPlayerTookObject(cGameActor* actor, cProp* prop) {
    (void)actor;
    (void)prop;
}

void cNPCAIVodevidaLogic::OnPropThrown(tAIWord thrower, tAIWord prop) {
    (void)thrower;
    (void)prop;
}

void cNPCAIVodevidaLogic::OnPropHitWorld(tAIWord prop, tAIWord other, tAIWord contact, tAIWord extra) {
    (void)prop;
    (void)other;
    (void)contact;
    (void)extra;
}

void cNPCAIVodevidaLogic::OnPropHitActor(tAIWord prop, tAIWord other, tAIWord contact) {
    (void)prop;
    (void)other;
    (void)contact;
}

void cNPCAIVodevidaLogic::OnPlayerKnockedA(tAIWord attacker, tAIWord victim, tAIWord weapon, tAIWord hitType,
                                           tAIWord damage, tAIWord detail) {
    cNPCAIBossLogic::OnPlayerKnockedA(attacker, victim, weapon, hitType, damage, detail);
}

void cNPCAIVodevidaLogic::OnBossHitByNPC(cGameActor* attacker, cGameActor* victim, cProp* weapon, int32_t hitType,
                                         float damage, const COORD3* detail) {
    cNPCAIBossLogic::OnBossHitByNPC(attacker, victim, weapon, hitType, damage, detail);
}

void cNPCAIVodevidaLogic::OnWeaponHitObjectB(cGameActor* attacker, cGameActor* victim, cProp* weapon,
                                             int32_t hitType, float damage, const COORD3* detail) {
    cNPCAIBossLogic::OnWeaponHitObjectB(attacker, victim, weapon, hitType, damage, detail);
}

void cNPCAIVodevidaLogic::OnBossDamagedByPlayer(cGameActor* attacker, cGameActor* victim, cProp* weapon,
                                                int32_t hitType, float damage) {
    (void)attacker;
    (void)victim;
    (void)weapon;
    (void)hitType;
    (void)damage;
}

