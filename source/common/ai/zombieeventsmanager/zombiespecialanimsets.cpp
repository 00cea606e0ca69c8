// The special animation sets: their table, the random draw by kind, and the notifications that give
// zombies their special sets.
#include "source/common/ai/zombieeventsmanager/zombiespecialanimsets.h"

#include <cstdio>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/zombieitems.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/core/scene.h"

namespace {

constexpr int32_t CountSets() {
    int32_t total = 0;
    for (const cZombieSpecialAnimSets::tKind& kind : cZombieSpecialAnimSets::KINDS) total += kind.mCount;
    return total;
}
// Fill writes one slot for each numbered set without a bounds check, so a changed count in KINDS
// must be matched in NUM_SETS.
static_assert(CountSets() == cZombieSpecialAnimSets::NUM_SETS, "the kinds name every special set once");

// The zombie's special set rides in its update info; a zombie without one has none.
void SetSpecialSet(cZombieInfo& zombie, const cZombieAnimSetItem* set) {
    if (tZombieUpdateInfo* info = zombie.GetUpdateInfo()) info->mOverrideAnimSet = set;
}

}  // namespace

// Adds up the counts of the kinds before it: kind 3 starts at 2 + 4 + 2 = 8. A negative kind gives
// 0, and one past the table gives NUM_SETS, which is no valid slot.
int32_t cZombieSpecialAnimSets::FirstOfKind(int32_t kind) {
    int32_t first = 0;
    for (int32_t k = 0; k < kind && k < NUM_KINDS; ++k) first += KINDS[k].mCount;
    return first;
}

const cZombieAnimSetItem* cZombieSpecialAnimSets::FindSet(const char* name) const {
    cItemManager* items = cItemManager::Instance();
    return items != nullptr ? AsItem<cZombieAnimSetItem>(items->FindByName(name, nullptr)) : nullptr;
}

int32_t cZombieSpecialAnimSets::GetCurrentMinigame() const {
    cAIManager* ai = GetScene() != nullptr ? GetScene()->GetAIManager() : nullptr;
    const cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
    // With no minigame manager the answer is -1, which never equals CARRY_FREE_MINIGAME, so the
    // carrying set stays allowed.
    return minigames != nullptr ? minigames->GetCurrentMiniGame() : -1;
}

void cZombieSpecialAnimSets::Clear() {
    for (const cZombieAnimSetItem*& set : mSets) set = nullptr;
}

void cZombieSpecialAnimSets::Fill() {
    int32_t index = 0;
    for (const tKind& kind : KINDS) {
        for (int32_t n = 1; n <= kind.mCount; ++n, ++index) {
            // The slot number advances in the loop header, so skipping a found set keeps the later
            // names on their own slots.
            if (mSets[index] != nullptr) continue;
            char name[64];
            // Numbers start at 1 and have two digits: the tenth gas set is "GasZombieSet10" and
            // goes to slot 16 + 9 = 25.
            std::snprintf(name, sizeof(name), "%s%02d", kind.mName, n);
            mSets[index] = FindSet(name);
        }
    }
}

const cZombieAnimSetItem* cZombieSpecialAnimSets::PickSpecialAnimSet(int32_t kind) const {
    if (kind < 0 || kind >= NUM_KINDS) return nullptr;
    // The draw covers the kind's empty slots too, so callers must expect null even for a valid
    // kind.
    return mSets[FirstOfKind(kind) + RandomInt(KINDS[kind].mCount)];
}

bool cZombieSpecialAnimSets::IsSpecialAnimSetOfKind(int32_t kind, const cZombieAnimSetItem* set) const {
    // A null set is refused first, since it would otherwise match any empty slot.
    if (kind < 0 || kind >= NUM_KINDS || set == nullptr) return false;
    const int32_t first = FirstOfKind(kind);
    for (int32_t n = 0; n < KINDS[kind].mCount; ++n)
        if (mSets[first + n] == set) return true;
    return false;
}

void cZombieSpecialAnimSets::OnLevelRestart() { Refresh(); }

void cZombieSpecialAnimSets::OnNotify20(cGameActor*, cProp* prop, cZombieInfo* zombie) {
    if (zombie == nullptr) return;
    const int32_t kind = GetSpecialKind(prop);
    if (kind < 0) return;
    // If the drawn set is missing, this stores null and so removes the special set the zombie had.
    SetSpecialSet(*zombie, PickSpecialAnimSet(kind));
}

void cZombieSpecialAnimSets::OnPropLeftZombie(cProp*, cZombieInfo* zombie) {
    if (zombie == nullptr) return;
    // Cleared before the head slot is looked at, so a set given by the lost prop goes even when no
    // blinding prop remains.
    SetSpecialSet(*zombie, nullptr);
    if (GetSpecialKind(GetHeadSlotProp(*zombie)) == KIND_BLIND) SetSpecialSet(*zombie, PickSpecialAnimSet(KIND_BLIND));
}

void cZombieSpecialAnimSets::OnNotify33(cZombieInfo* zombie, cProp* prop) {
    if (zombie == nullptr || GetCurrentMinigame() == CARRY_FREE_MINIGAME || !zombie->UsesBodyTypeSelect()) return;
    if (!IsCarriedItem(prop)) return;
    // Unlike the other notifications, this changes the spawn record, and a missing set leaves the
    // present record alone.
    if (const cZombieAnimSetItem* set = PickSpecialAnimSet(KIND_CARRY_ITEM)) zombie->SetSpawnRecord(set);
}
