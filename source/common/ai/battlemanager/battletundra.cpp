#include "source/common/ai/battlemanager/battletundra.h"

#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/propspawnrequest.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"

cBattleTundra::cBattleTundra(const tBattleRecord& record) : cBattleInterface(record) {}

void cBattleTundra::ResetBattle() {
    mTamed = false;
    mResumed = false;
    mMeatId = -1;
}

void cBattleTundra::OnBossRegistered(cGameActor* actor, int32_t slot) {
    if (actor == nullptr || slot != BOSS_SLOT || !WantsMeat()) return;
    cAIManager* ai = GetScene() != nullptr ? GetScene()->GetAIManager() : nullptr;
    cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    if (environment == nullptr) return;
    tPropSpawnRequest request;
    request.Set(MEAT_NAME, MEAT_POSITION, 0, 0);
    mMeatId = environment->RequestSpawnProp(request, __FILE__, __LINE__);
    dbLog("[BATTLE] Battle %d meat requested: id %d\n", mIndex, mMeatId);
}

bool cBattleTundra::WantsMeat() const {
    // One piece of meat in a session: the host makes it and the clients see it through the props' sync.
    return !mResumed && mMeatId < 0 && IsHostOrOffline();
}

void cBattleTundra::UpdateBattle(float) {
    cGameActor* tiger = GetBossActor(BOSS_SLOT);
    if (tiger != nullptr && gTundraBossTuning.mForceFullHealth) {
        gTundraBossTuning.mForceFullHealth = false;
        if (const cNPCStatusInfo* npc = tiger->GetNPCStatusInfo()) tiger->GetStatusInfo().SetHealth(npc->GetMaxHealth());
    }
    // neutral until bosses: the tiger logic's tame value, which sets mTamed at its maximum.
}

void cBattleTundra::OnEnd() {
    if (!IsHostOrOffline()) return;
    cAIManager* ai = GetScene() != nullptr ? GetScene()->GetAIManager() : nullptr;
    cMissionManager* missions = ai != nullptr ? ai->GetMissionManager() : nullptr;
    if (missions != nullptr) missions->SendEventToMissions(mTamed ? "TundraLived" : "TundraDead");
}

void cBattleTundra::OnHit(tHitInfo& hit) {
    // neutral until bosses: the tiger's mode-3 blows on a victim that is down are the tiger logic's.
    const cGameActor* victim = hit.mVictim;
    const cActorManager* actors = GetScene() != nullptr ? GetScene()->GetActorManager() : nullptr;
    if (victim == nullptr || actors == nullptr || !victim->IsPlayerControlState2() ||
        victim != actors->FindNPCByName(SURVIVOR_NAME, false))
        return;
    if (victim->GetStatusInfo().GetHealth() <= SURVIVOR_SAFE_HEALTH) hit.mDamage = 0.0f;
}
