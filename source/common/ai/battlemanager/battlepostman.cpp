#include "source/common/ai/battlemanager/battlepostman.h"

#include <cmath>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battleutil.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/npcai/bossstates/bosskindblocks.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"

const char* const cBattlePostman::WEAPON_NAMES[NUM_POSTMAN_WEAPONS] = {"PostmanShotgun", "PreloadPostmanMailbomb"};

cBattlePostman::cBattlePostman(const tBattleRecord& record) : cBattleInterface(record) {}

void cBattlePostman::RegisterBosses() {
    RegisterBoss(BOSS_NAME, BOSS_SLOT);
    if (GetWeapon(WEAPON_SHOTGUN) == nullptr)
        RegisterBossWeapon(WEAPON_NAMES[WEAPON_SHOTGUN], WEAPON_SHOTGUN, false, false);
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
    cGameActor* boss = GetBossActor(BOSS_SLOT);
    if (boss == nullptr || hit.mAttacker != boss || hit.mVictim == nullptr || hit.mVictim == boss) return;
    if (hit.mAttackType != HIT_TYPE_SHOT) return;
    if (gPostmanBossTuning.mDisableShotDamage) {
        hit.mIgnored = true;
        hit.mCausesReaction = false;
        hit.mDamage = 0.0f;
        return;
    }
    if (hit.mVictim->GetStatusInfo().IsInAnimStateSet156()) return;
    cNPCStatusInfo* npc = boss->GetNPCStatusInfo();
    auto* record =
        npc != nullptr ? static_cast<cNPCAIPostmanStateData*>(npc->mBossStateInfo.GetKindBlock(BOSS_KIND)) : nullptr;
    // Only a shot the logic has fired since the last one counts: the pellets of one blast count once.
    const float counter = record != nullptr ? record->mShotCounter : mLastShotTime;
    if (counter == mLastShotTime) return;
    if (counter - mLastShotTime > SHOT_COUNT_RESTART) mShotCount = 0;
    mLastShotTime = counter;
    ++mShotCount;
    hit.mAttackType = HIT_TYPE_COUNTED_SHOT;
    hit.mCausesReaction = true;
    if (mShotCount < gPostmanBossTuning.mNumShotsInMultishot) return;
    // The multishot knocks the victim down, and the count starts over.
    mShotCount = 0;
    if (record != nullptr) {
        record->mMultishotTime = Now();
        // The taunt mark is the frame (30 a second) of the burst that hit.
        record->mTime = Now() * 30.0f;
    }
    hit.mAttackType = HIT_TYPE_KNOCKDOWN;
    hit.mDamage *= gPostmanBossTuning.mKnockdownShotMultiplier;
}

void cBattlePostman::OnBulletHitProp(tAIWord shooter, tAIWord record) {
    const auto* hit = reinterpret_cast<const tBulletHitRecord*>(record);
    const cGameActor* boss = GetBossActor(BOSS_SLOT);
    if (hit == nullptr || boss == nullptr || reinterpret_cast<const cGameActor*>(shooter) != boss) return;
    // Every machine hears of the bullet, and the damage event reaches every machine: one sends it.
    if (!IsHostOrOffline()) return;
    cAIManager* ai = GetScene() != nullptr ? GetScene()->GetAIManager() : nullptr;
    cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    cDynamicProp* prop = environment != nullptr ? environment->GetDynamicPropByInstanceId(hit->mHitPropId) : nullptr;
    cDynamicPropExtension* extension = prop != nullptr ? prop->GetExtension() : nullptr;
    // A vehicle without its physics body is not in play; a resting one still takes the shot.
    if (extension == nullptr || extension->AsVehicle() == nullptr || prop->GetPhysicsObject() == nullptr) return;
    const COORD3& point = hit->mPosition;
    if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z)) return;
    prop->ApplyDamage(gPostmanBossTuning.mVehicleShotDamage, &point);
}

void cBattlePostman::PostUpdateBattle(float) {
    if (IsHostOrOffline()) DrawBossDebugDisplay(GetScene(), GetBossActor(BOSS_SLOT), mBosses[BOSS_SLOT].mBossKind);
}
