#include "source/common/ai/battlemanager/battlebastien.h"

#include "library/systemlib/common/debug.h"
#include "source/common/ai/battlemanager/battleutil.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/assets/levelobjects.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"

const char* const cBattleBastien::PROP_NAMES[NUM_PROPS] = {
    "BastienPan",
    "BastienThrowingPan",
    "BastienStackOfDishes",
    "BastienThrowingDishes",
    "BastienThrowingButcherKnifeLeft",
    "BastienThrowingButcherKnifeRight",
    "BastienGrappleFood",
};

cBattleBastien::cBattleBastien(const tBattleRecord& record) : cBattleInterface(record) {}

void cBattleBastien::RegisterBosses() {
    RegisterBoss(BOSS_NAME, 0);
    // A chef taken before his AI control shows keeps no boss kind in his slot, and the battle would
    // count him as beaten at once: his own definition names his kind.
    tBattleBossSlot& slot = mBosses[0];
    const cGameActor* chef = slot.mActor.Get();
    const cNPCItem* definition = chef != nullptr ? chef->GetCharacterDefinition() : nullptr;
    if (slot.mUsed && slot.mBossKind == tBattleBossSlot::KIND_NONE && definition != nullptr &&
        definition->mBossType == 0)
        slot.mBossKind = 0;
    for (int32_t slot = 0; slot < NUM_PROPS; ++slot) RegisterBossWeapon(PROP_NAMES[slot], slot, false, false);
}

void cBattleBastien::OnReadyHost() {
    for (int32_t prop = GRAPPLE_FOOD_PROP; prop >= 1; --prop) GiveWeaponToBoss(0, prop, true);
    GiveWeaponToBoss(0, 0, false);
}

void cBattleBastien::OnReady() {
    if (cDynamicProp* pan = GetProp(THROWING_PAN_PROP)) {
        pan->SetThrowKind(PAN_THROW_KIND);
        pan->mThrowValueB = PAN_THROW_VALUE;
    }
    // neutral until bosses: the chef logic's re-arming with every weapon, the pan as his main one.
}

void cBattleBastien::UpdateBattle(float) {
    const cGameActor* chef = GetBossActor(0);
    if (chef != nullptr && !mGrabbed && !chef->GetStatusInfo().IsAlive()) mBeaten = true;
}

void cBattleBastien::PostUpdateBattle(float) {
    if (IsHostOrOffline()) DrawBossDebugDisplay(GetScene(), GetBossActor(0), mBosses[0].mBossKind);
}

void cBattleBastien::OnBossGrappleStart(tAIWord, tAIWord boss) {
    if (ActorOf(boss) != nullptr && ActorOf(boss) == GetBossActor(0)) mGrabbed = true;
}

void cBattleBastien::OnBossGrappleEnd(tAIWord player, tAIWord boss, tAIWord mode) {
    (void)player;
    const auto* actor = reinterpret_cast<const cGameActor*>(boss);
    if (actor == nullptr || actor != GetBossActor(0)) return;
    mGrabbed = false;
    const int32_t end = static_cast<int32_t>(mode);
    if (end != 3 && end != 4) {
        dbLog("[BATTLE] Battle %d: a boss minigame end of mode %d is ignored\n", mIndex, end);
        return;
    }
    cNPCStatusInfo* npc = const_cast<cGameActor*>(actor)->GetNPCStatusInfo();
    auto* block = npc != nullptr ? static_cast<cNPCAIBastienStateData*>(npc->mBossStateInfo.GetKindBlock(0)) : nullptr;
    if (block != nullptr) block->mGrapplePhase = end;
}

int32_t cBattleBastien::NodeIndexOf(const void* levelNode) const { return BattleNodeIndexOf(GetScene(), levelNode); }

const cBossNode* cBattleBastien::NodeAt(int32_t index) const { return BattleNodeAt(GetScene(), index); }
