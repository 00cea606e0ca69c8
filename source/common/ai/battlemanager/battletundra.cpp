/*
 * Runs the battle against one boss in slot 0 and keeps the extra state its logic needs. When the
 * boss registers, a food prop is requested and its id is put in the boss's own state block, which
 * also receives the body's position and heading after each physics update. Suspending frees a held
 * victim, hits on one named survivor are softened, and the end sends an event to the missions.
 * Spawning the food, the debug display and the final event are left to the host or an offline
 * game.
 */
#include "source/common/ai/battlemanager/battletundra.h"

#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battleutil.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/propspawnrequest.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/npcai/bossstates/bosskindblocks.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/npcai/util/npcaibossutil.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"

cBattleTundra::cBattleTundra(const tBattleRecord& record) : cBattleInterface(record) {}

// With mMeatId back at -1 and mResumed false, the next registration of the tiger may ask for meat
// again.
void cBattleTundra::ResetBattle() {
    mTamed = false;
    mResumed = false;
    mMeatId = -1;
}

void cBattleTundra::OnBossRegistered(cGameActor* actor, int32_t slot) {
    // Other slots are ignored, and WantsMeat stops a second request when the tiger registers again
    // with the meat already made.
    if (actor == nullptr || slot != BOSS_SLOT || !WantsMeat()) return;
    cAIManager* ai = GetScene() != nullptr ? GetScene()->GetAIManager() : nullptr;
    cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    if (environment == nullptr) return;
    tPropSpawnRequest request;
    request.Set(MEAT_NAME, MEAT_POSITION, 0, 0);
    // The id is kept even when negative; WantsMeat reads that as no meat made, so a later
    // registration may ask again.
    mMeatId = environment->RequestSpawnProp(request, __FILE__, __LINE__);
    dbLog("[BATTLE] Battle %d meat requested: id %d\n", mIndex, mMeatId);
    LayOutFood(actor, mMeatId);
}

bool cBattleTundra::LayOutFood(cGameActor* tiger, int32_t id) {
    cNPCStatusInfo* npc = tiger != nullptr ? tiger->GetNPCStatusInfo() : nullptr;
    // The cast holds only because the block is asked for by TIGER_KIND; the kind and the type must
    // be changed together.
    auto* block = npc != nullptr ? static_cast<cNPCAITundraStateData*>(npc->mBossStateInfo.GetKindBlock(TIGER_KIND))
                                 : nullptr;
    if (block == nullptr) return false;
    // Cleared first so that each refusal below leaves it false; it turns true only once an id has
    // been added to the list.
    block->mFoodPresent = false;
    // A refused spawn lays out nothing, and a full list takes no more.
    tBossFoodTracker& food = block->mFood;
    // The count is used as an index further down, so it is checked at both ends before the array
    // is touched.
    if (id < 0 || food.mCount < 0 || food.mCount >= tBossFoodTracker::CAPACITY) return false;
    for (int32_t i = 0; i < food.mCount; ++i)
        if (food.mIds[i] == id) return false;
    // The id goes in at the old count, which then grows: with two listed, it lands in mIds[2] and
    // the count becomes 3.
    food.mIds[food.mCount++] = id;
    block->mFoodPresent = true;
    dbLog("[BATTLE] Battle %d food %d laid out for the tiger (%d listed)\n", mIndex, id, food.mCount);
    return true;
}

bool cBattleTundra::WantsMeat() const {
    // One piece of meat in a session: the host makes it and the clients see it through the props' sync.
    return !mResumed && mMeatId < 0 && IsHostOrOffline();
}

void cBattleTundra::UpdateBattle(float) {
    cGameActor* tiger = GetBossActor(BOSS_SLOT);
    if (tiger != nullptr && gTundraBossTuning.mForceFullHealth) {
        // The switch works once per setting: it is cleared as it is used, and it stays set while
        // there is no tiger to heal.
        gTundraBossTuning.mForceFullHealth = false;
        if (const cNPCStatusInfo* npc = tiger->GetNPCStatusInfo()) tiger->GetStatusInfo().SetHealth(npc->GetMaxHealth());
    }
    // mTamed is the tiger logic's tame value at its maximum: that logic keeps no tame value, so nothing in
    // the running game sets it yet and a battle ends as "TundraDead".
}

// Each step may be missing, so callers must test the result before they use it.
cNPCAITundraStateData* cBattleTundra::TigerBlock() const {
    cGameActor* tiger = GetBossActor(BOSS_SLOT);
    cNPCStatusInfo* npc = tiger != nullptr ? tiger->GetNPCStatusInfo() : nullptr;
    return npc != nullptr ? static_cast<cNPCAITundraStateData*>(npc->mBossStateInfo.GetKindBlock(TIGER_KIND))
                          : nullptr;
}

void cBattleTundra::PostPhysicsUpdate(float) {
    const cGameActor* tiger = GetBossActor(BOSS_SLOT);
    cNPCAITundraStateData* block = TigerBlock();
    if (tiger == nullptr || block == nullptr) return;
    // Position and heading are written together, so the tiger's logic reads both from the same
    // physics step.
    block->mPositions[cNPCAITundraStateData::PHYSICS_POSITION] = tiger->GetPosition();
    block->mPhysicsHeading = tiger->GetHeading();
}

void cBattleTundra::OnSuspend() {
    mResumed = false;
    cGameActor* tiger = GetBossActor(BOSS_SLOT);
    cNPCStatusInfo* npc = tiger != nullptr ? tiger->GetNPCStatusInfo() : nullptr;
    if (npc == nullptr) return;
    // The victim is read before the handle is emptied, since the clean-up below still needs the
    // actor. The handle is emptied even when the actor is already gone.
    cGameActor* held = npc->mBossStateInfo.mHeldActor.Get();
    npc->mBossStateInfo.mHeldActor = tActorHandle();
    if (held == nullptr) return;
    dbLog("[BATTLE] Battle %d suspended: the tiger lets its victim go\n", mIndex);
    BossUtilEndBossMinigame(tiger, held, false);
    BossUtilClearAnimPartner(tiger, held);
}

void cBattleTundra::PostUpdateBattle(float) {
    // Slot 0's boss kind is passed along with the actor, which may be null when no tiger is
    // registered.
    if (IsHostOrOffline()) DrawBossDebugDisplay(GetScene(), GetBossActor(BOSS_SLOT), mBosses[BOSS_SLOT].mBossKind);
}

void cBattleTundra::OnEnd() {
    // Clients stop here, so the ending is not sent once per machine.
    if (!IsHostOrOffline()) return;
    cAIManager* ai = GetScene() != nullptr ? GetScene()->GetAIManager() : nullptr;
    cMissionManager* missions = ai != nullptr ? ai->GetMissionManager() : nullptr;
    if (missions != nullptr) missions->SendEventToMissions(mTamed ? "TundraLived" : "TundraDead");
}

void cBattleTundra::OnHit(tHitInfo& hit) {
    // The tiger's blows in its mode 3 on a victim that is down would be passed over here: the tiger logic
    // keeps no such mode, so its blows land as dealt.
    const cGameActor* victim = hit.mVictim;
    const cActorManager* actors = GetScene() != nullptr ? GetScene()->GetActorManager() : nullptr;
    // The hit is left as it is unless the victim is the very actor found under the survivor's name
    // and is also in this control state.
    if (victim == nullptr || actors == nullptr || !victim->IsPlayerControlState2() ||
        victim != actors->FindNPCByName(SURVIVOR_NAME, false))
        return;
    // The test looks at health before the blow: at 100 the damage becomes 0, at 101 it stays as
    // dealt. The hit itself is not marked as ignored.
    if (victim->GetStatusInfo().GetHealth() <= SURVIVOR_SAFE_HEALTH) hit.mDamage = 0.0f;
}
