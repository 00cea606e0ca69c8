// The combo marks the HUD shows on carried items, read against the workbench recipes, and the check
// that a single-kind minigame keeps one kind of item in every inventory.
#include <algorithm>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/combostation.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/inventorymanager/inventorymanager.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

// Rates carried items against the workbench recipes and checks that each inventory holds one kind
// of item. Marks are rebuilt from nothing on every call: for each recipe the held item is tested
// first, then the other slots, against the recipe and against the held item. Within one pass a
// mark can rise from ingredient to combinable but does not fall back. Both helpers compare item
// definition hashes alone. The single-kind check changes nothing and only logs.
bool IsIngredient(const tComboRecipe& recipe, const cDynamicProp* item) {
    return item != nullptr && item->mItemDefHash != gNoneHash &&
           (item->mItemDefHash == recipe.mIngredientA || item->mItemDefHash == recipe.mIngredientB);
}

// The recipe makes something from exactly these two items.
bool CanCombine(const tComboRecipe& recipe, const cDynamicProp* a, const cDynamicProp* b) {
    if (a == nullptr || b == nullptr) return false;
    // Either order counts: for a recipe of A and B, holding B with A stowed matches as well as the
    // reverse. A recipe of A and A needs two props, which the caller ensures by leaving the
    // current slot out of its inner loop.
    return (a->mItemDefHash == recipe.mIngredientA && b->mItemDefHash == recipe.mIngredientB) ||
           (a->mItemDefHash == recipe.mIngredientB && b->mItemDefHash == recipe.mIngredientA);
}

}  // namespace

void cInventoryManager::UpdateComboMarks(tInventoryInfo& record) {
    for (tSlot& slot : record.mSlots) slot.mComboMark = tInventoryInfo::MARK_NONE;
    record.mComboState = tInventoryInfo::MARK_NONE;
    const cGameData* data = cGameData::Instance();
    const cPlayerDataTracker* tracker = data != nullptr ? data->GetTracker() : nullptr;
    // The marks are already cleared at this exit, so a player without the skill shows none instead
    // of stale ones.
    if (tracker == nullptr || !tracker->HasSpecialSkill()) return;
    const int32_t current = record.mCurrent;
    const cDynamicProp* held = current >= 0 && current < NUM_SLOTS ? record.GetItem(current) : nullptr;
    const int32_t recipes = std::min(gComboRecipeTable.mCount, tComboRecipeTable<COMBO_RECIPE_COUNT>::MAX_RECIPES);
    for (int32_t r = 0; r < recipes; ++r) {
        const tComboRecipe& recipe = gComboRecipeTable.mRecipes[r];
        if (recipe.mResult == gNoneHash) continue;
        // A later recipe that merely lists the held item must not lower a combinable mark set by
        // an earlier one.
        if (held != nullptr && record.mSlots[current].mComboMark != tInventoryInfo::MARK_COMBINABLE &&
            IsIngredient(recipe, held)) {
            record.mSlots[current].mComboMark = tInventoryInfo::MARK_INGREDIENT;
            record.mComboState = std::max(record.mComboState, tInventoryInfo::MARK_INGREDIENT);
        }
        for (int32_t i = 0; i < NUM_SLOTS; ++i) {
            const cDynamicProp* item = record.GetItem(i);
            if (i == current || !IsIngredient(recipe, item) ||
                record.mSlots[i].mComboMark == tInventoryInfo::MARK_COMBINABLE)
                continue;
            record.mSlots[i].mComboMark = tInventoryInfo::MARK_INGREDIENT;
            // With empty hands or a hidden record the item keeps its ingredient mark, and
            // mComboState is not raised for it.
            if (record.mHidden || !CanCombine(recipe, item, held)) continue;
            record.mSlots[i].mComboMark = tInventoryInfo::MARK_COMBINABLE;
            record.mSlots[current].mComboMark = tInventoryInfo::MARK_COMBINABLE;
            record.mComboState = tInventoryInfo::MARK_COMBINABLE;
        }
    }
}

void cInventoryManager::CheckSingleItemKind() {
    cAIManager* ai = AI();
    const cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
    if (minigames == nullptr || minigames->GetMode() != cMiniGameManager::MODE_SINGLE_ITEM_KIND) return;
    for (const tInventoryInfo& record : mInventories) {
        // Each record is compared with its own first item, so two players may carry different
        // kinds. The flag, not a zero hash, tells whether that first item was found.
        uint32_t hash_id = 0;
        bool first = true;
        for (int32_t i = 0; i < NUM_SLOTS; ++i) {
            const cDynamicProp* item = record.GetItem(i);
            if (item == nullptr) continue;
            if (first) {
                hash_id = item->mItemDefHash;
                first = false;
            } else if (item->mItemDefHash != hash_id) {
                dbLog("dbAssert: %s\n%s\n", "jter.mDynamicProp->GetItemDefHashname() == hash_id",
                      "inventory manager in unexpected state");
                // One mismatch ends the whole check, so a call logs at most once.
                return;
            }
        }
    }
}
