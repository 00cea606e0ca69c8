/*
 * Runs the battle against the chef: it registers him and his seven props, tracks whether he holds
 * a player, and rewrites hits dealt by him or to him. The grapple callbacks set and clear the grab
 * flag, which holds back his defeat, and store the outcome as the grapple phase in his state
 * block. OnHit reads that phase back to choose the kind of his next blows. The same block holds
 * the guard count that decides when blows on him start to land.
 */
#include "source/common/ai/battlemanager/battlebastien.h"

#include <cmath>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battleutil.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/npcai/bossstates/bosskindblocks.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/assets/levelobjects.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"

// The position here is the prop's slot; slots 1 and 6 are also named by constants in the header,
// so reordering the list means changing those too.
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
    // Only a taken slot with no kind yet is filled in, so a kind that registration did find is
    // never overwritten.
    if (slot.mUsed && slot.mBossKind == tBattleBossSlot::KIND_NONE && definition != nullptr &&
        definition->mBossType == 0)
        slot.mBossKind = 0;
    for (int32_t slot = 0; slot < NUM_PROPS; ++slot) RegisterBossWeapon(PROP_NAMES[slot], slot, false, false);
}

void cBattleBastien::OnReadyHost() {
    // Stops at slot 1 because the pan in slot 0 is given separately, last and with the other flag.
    for (int32_t prop = GRAPPLE_FOOD_PROP; prop >= 1; --prop) GiveWeaponToBoss(0, prop, true);
    GiveWeaponToBoss(0, 0, false);
}

void cBattleBastien::OnReady() {
    if (cDynamicProp* pan = GetProp(THROWING_PAN_PROP)) {
        pan->SetThrowKind(PAN_THROW_KIND);
        pan->mThrowValueB = PAN_THROW_VALUE;
    }
    // The chef logic takes each weapon from the battle's slots when it throws or swings it: there is no
    // held arming to renew.
}

// A chef who dies during a grab is not beaten yet; the first update after the grab flag clears
// sees him dead and sets the flag, which then stays until OnStart.
void cBattleBastien::UpdateBattle(float) {
    const cGameActor* chef = GetBossActor(0);
    if (chef != nullptr && !mGrabbed && !chef->GetStatusInfo().IsAlive()) mBeaten = true;
}

void cBattleBastien::PostUpdateBattle(float) {
    if (IsHostOrOffline()) DrawBossDebugDisplay(GetScene(), GetBossActor(0), mBosses[0].mBossKind);
}

void cBattleBastien::OnBossGrappleStart(tAIWord, tAIWord boss) {
    // The null test matters: with no actor in the word and no chef in the slot, the two nulls
    // would compare equal and start a grab.
    if (ActorOf(boss) != nullptr && ActorOf(boss) == GetBossActor(0)) mGrabbed = true;
}

void cBattleBastien::OnBossGrappleEnd(tAIWord player, tAIWord boss, tAIWord mode) {
    (void)player;
    const auto* actor = reinterpret_cast<const cGameActor*>(boss);
    if (actor == nullptr || actor != GetBossActor(0)) return;
    // Cleared before the mode is examined, so an end with an ignored mode still releases the hold
    // on his defeat.
    mGrabbed = false;
    const int32_t end = static_cast<int32_t>(mode);
    if (end != 3 && end != 4) {
        dbLog("[BATTLE] Battle %d: a boss minigame end of mode %d is ignored\n", mIndex, end);
        return;
    }
    // The phase stored here steers OnHit: after mode 3 his blockable blows become grapple blows,
    // after mode 4 plain ones.
    if (cNPCAIBastienStateData* block = ChefBlock()) block->mGrapplePhase = end;
}

int32_t cBattleBastien::NodeIndexOf(const void* levelNode) const { return BattleNodeIndexOf(GetScene(), levelNode); }

const cBossNode* cBattleBastien::NodeAt(int32_t index) const { return BattleNodeAt(GetScene(), index); }

// Asks for kind 0 directly instead of the kind in his slot, so it does not depend on the slot
// having been filled in. Callers must handle null.
cNPCAIBastienStateData* cBattleBastien::ChefBlock() const {
    cGameActor* chef = GetBossActor(0);
    cNPCStatusInfo* npc = chef != nullptr ? chef->GetNPCStatusInfo() : nullptr;
    return npc != nullptr ? static_cast<cNPCAIBastienStateData*>(npc->mBossStateInfo.GetKindBlock(0)) : nullptr;
}

// A hit on the chef of a type not listed here passes through OnHit unchanged, with full damage and
// reaction.
bool cBattleBastien::IsGuardedType(int32_t type) {
    return type == tHitInfo::HIT_TYPE_BLOCKABLE || type == tHitInfo::HIT_TYPE_GRAPPLE ||
           type == tHitInfo::HIT_TYPE_KNOCKBACK || type == tHitInfo::HIT_TYPE_KNOCKBACK_REACTION ||
           type == tHitInfo::HIT_TYPE_BLOB;
}

// Heading 0 faces +z with +x on the right, so a side of 0.2 gives (0.2, 0, 0.6). At pi/2 the same
// side gives (0.6, 0, -0.2).
COORD3 cBattleBastien::SparkDirection(float heading, float side) {
    const COORD3 forward(std::sin(heading), 0.0f, std::cos(heading));
    const COORD3 right(std::cos(heading), 0.0f, -std::sin(heading));
    return forward * SPARK_FORWARD + right * side;
}

void cBattleBastien::OnHit(tHitInfo& hit) {
    cGameActor* chef = GetBossActor(0);
    if (chef == nullptr) return;
    // A hit the chef deals to himself fails this test and is treated further down as a blow on
    // him.
    if (hit.mAttacker == chef && hit.mVictim != nullptr && hit.mVictim != chef) {
        if (hit.mAttackType != tHitInfo::HIT_TYPE_BLOCKABLE) return;
        // A victim in the chef's grab plays the grapple; a blow on him would break it.
        if (hit.mVictim->GetStatusInfo().mButtonMinigame.mBossGame) {
            hit.mIgnored = true;
            hit.mCausesReaction = false;
            return;
        }
        cNPCAIBastienStateData* block = ChefBlock();
        // Without a block the stage counts as 0, so the blow becomes a plain one.
        const int32_t stage = block != nullptr ? block->mGrapplePhase : 0;
        hit.mAttackType = stage == 2 || stage == 3 ? HIT_TYPE_GRAPPLE_BLOW : HIT_TYPE_PLAIN_BLOW;
        if (block != nullptr) ++block->mHitCount;
        return;
    }
    if (hit.mVictim != chef || !IsGuardedType(hit.mAttackType)) return;
    const int32_t anim = chef->GetCurrentAnimState(cGameActor::MAIN_ANIM_CONTROLLER);
    if (anim != GUARD_ANIM_BLOCK && anim != GUARD_ANIM_WINDUP) {
        // Off guard he still shrugs off blows until his guard count reaches its limit; then they land.
        cNPCAIBastienStateData* block = ChefBlock();
        // With a limit of 3 and a count of 0, three blows do nothing and the fourth lands. Without
        // a block there is no count, so the blow lands at once.
        if (block == nullptr || block->mGuardCount >= block->mGuardLimit) return;
        ++block->mGuardCount;
        hit.mDamage = 0.0f;
        hit.mCausesReaction = false;
        return;
    }
    // Blows taken in the block or wind-up pose do not add to the guard count.
    hit.mDamage = 0.0f;
    hit.mCausesReaction = false;
    if (hit.mAttackType != tHitInfo::HIT_TYPE_GRAPPLE) return;
    cAIManager* ai = GetScene() != nullptr ? GetScene()->GetAIManager() : nullptr;
    if (ai == nullptr) return;
    // The first draw sets the size and the second the side: 0.2 followed by 0.3 gives -0.2, to his
    // left. The size never falls below 0.15, so the spark does not fly straight ahead.
    const float share = RandomFloatRange(SPARK_SIDE_MIN, SPARK_SIDE_MAX);
    const float side = RandomFloatRange(0.0f, 1.0f) < 0.5f ? -share : share;
    const COORD3 direction = SparkDirection(chef->GetHeading(), side);
    // The effect turns +z onto the spark's direction, about the up axis.
    MATRIX44 axes = MatrixFromAxisAngle(COORD3(0.0f, 1.0f, 0.0f), std::atan2(direction.x, direction.z));
    // The spark starts at the bone's current place but takes only its position, since the rotation
    // was built above.
    axes.SetTranslation(chef->GetBoneMatrix(GUARD_EFFECT_BONE).GetTranslation());
    ai->SpawnEffectWithAxes(GUARD_EFFECT, chef, -1, 0, -1, axes);
}
