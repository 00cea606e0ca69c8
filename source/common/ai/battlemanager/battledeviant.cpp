/*
 * Runs the deviant's battle, which waits until he, the survivor and his chainsaw are all
 * registered. While it runs, each update sends commands to chapel doors found locked or closed,
 * and the hit callbacks change damage, reaction and repeat delay. Those callbacks recognise the
 * deviant by his control state rather than by his boss slot, while the survivor is recognised by
 * her slot.
 */
#include "source/common/ai/battlemanager/battledeviant.h"

#include <algorithm>

#include "source/common/ai/battlemanager/battleutil.h"
#include "source/common/ai/environmentmanager/door.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/online/onlinesession.h"

const char* const cBattleDeviant::DOOR_NAMES[NUM_DOORS] = {"ChapelDoor", "ChapelDoor1"};
// Paired by index with the names above: the first door is sent 6, the second 7.
const int32_t cBattleDeviant::DOOR_COMMANDS[NUM_DOORS] = {6, 7};

namespace {

// Accepts null, so the hit callbacks can pass an attacker or victim untested.
bool InControlState2(const cGameActor* actor) { return actor != nullptr && actor->IsPlayerControlState2(); }

}  // namespace

cBattleDeviant::cBattleDeviant(const tBattleRecord& record) : cBattleInterface(record) {}

void cBattleDeviant::RegisterBosses() {
    RegisterBoss(BOSS_NAME, BOSS_SLOT);
    RegisterBoss(SURVIVOR_NAME, SURVIVOR_SLOT);
    if (GetWeapon(WEAPON_CHAINSAW) == nullptr) RegisterBossWeapon(CHAINSAW_NAME, WEAPON_CHAINSAW, false, false);
}

bool cBattleDeviant::CheckRegistration() {
    return mBosses[BOSS_SLOT].mUsed && mBosses[SURVIVOR_SLOT].mUsed && GetWeapon(WEAPON_CHAINSAW) != nullptr;
}

// Shortens or lengthens the delay to 0.15 only for a thrown-off hit by the deviant on a living
// victim; otherwise the caller's value stands.
void cBattleDeviant::AdjustHitRepeatDelay(float* delay, const tHitInfo& hit) {
    if (delay == nullptr || hit.mAttackType != tHitInfo::HIT_TYPE_THROWN_OFF || !InControlState2(hit.mAttacker))
        return;
    if (hit.mVictim != nullptr && hit.mVictim->GetStatusInfo().IsAlive()) *delay = THROWN_OFF_REPEAT_DELAY;
}

void cBattleDeviant::OnBossRegistered(cGameActor* actor, int32_t slot) {
    if (slot == SURVIVOR_SLOT && actor != nullptr) actor->SetHeading(SURVIVOR_HEADING);
}

void cBattleDeviant::OnWeaponRegistered(cDynamicProp* prop, int32_t index) {
    // The state bits are added to the prop's own: clearing the fifth creation bit would keep the
    // battle waiting for a chainsaw that is already made.
    if (index == WEAPON_CHAINSAW && prop != nullptr && prop->mTransform != nullptr)
        prop->mTransform->mFlag2 |= CHAINSAW_ITEM_STATE;
}

void cBattleDeviant::UpdateBattle(float) {
    for (int32_t i = 0; i < NUM_DOORS; ++i) {
        cDoor* door = FindBattleDoor(GetScene(), DOOR_NAMES[i]);
        if (door == nullptr) continue;
        const int32_t state = door->GetState();
        // A door in another state is left alone, so one already answering its command is not sent
        // it again each frame.
        if (state != cDoor::STATE_LOCKED && state != cDoor::STATE_CLOSED) continue;
        door->SetState(DOOR_COMMANDS[i]);
        door->SetState(cDoor::COMMAND_SET_OPEN_FLAG);
    }
}

void cBattleDeviant::PostUpdateBattle(float) {
    if (IsHostOrOffline()) DrawBossDebugDisplay(GetScene(), GetBossActor(BOSS_SLOT), mBosses[BOSS_SLOT].mBossKind);
}

void cBattleDeviant::OnHit(tHitInfo& hit) {
    if (InControlState2(hit.mVictim)) {
        // Types 0, 1, 5 and 6 would become type 11 where the deviant logic asked for it; it asks for none,
        // so they land as dealt.
        if (hit.mAttackType == tHitInfo::HIT_TYPE_BLOCKABLE) {
            // An object hit that has a source but no weapon prop keeps its full damage and
            // reaction.
            const bool freeThrow = hit.mSource != nullptr && hit.mFromObject && hit.mWeaponProp == nullptr;
            if (!freeThrow) {
                hit.mCausesReaction = false;
                // A cap, so weak hits keep their value: at the default of 10, a hit of 25 drops to
                // 10 and one of 4 stays 4.
                hit.mDamage = std::min(hit.mDamage, gDeviantBossTuning.mDeviantMaxBulletDamage);
            }
        } else if (hit.mAttackType == tHitInfo::HIT_TYPE_GRAPPLE) {
            hit.mCausesReaction = false;
            // Set rather than capped, so here a hit of 4 rises to the default 10.
            hit.mDamage = gDeviantBossTuning.mDeviantMaxBulletDamage;
        }
        // Returns for every type, so a hit on the deviant never reaches the survivor's rule below.
        return;
    }
    if (InControlState2(hit.mAttacker) && hit.mVictim != nullptr && hit.mVictim == GetBossActor(SURVIVOR_SLOT)) {
        hit.mReactionBlocked = true;
        const bool kiss = hit.mAttackType == HIT_TYPE_KISS;
        // At the default tuning a kiss costs her 1 and any other blow of his costs nothing and
        // causes no reaction.
        hit.mDamage = kiss ? gDeviantBossTuning.mDeviantKissDamage : 0.0f;
        hit.mCausesReaction = kiss;
    }
}
