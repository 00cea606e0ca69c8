// The inventory HUD answered by the game scene.
#include "source/common/ai/gameservices/hudinventoryworld.h"

#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/gameservices/gamescene.h"
#include "source/common/ai/inventorymanager/inventorymanager.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/assetfactoryobjects/item/itemdefqueries.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/playerattributes.h"
#include "source/common/core/scene.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

// Answers the inventory HUD's questions from whatever scene is current at the moment of the call,
// so this one object keeps no scene pointer and can outlast a level. Queries step from the scene
// or its AI manager to the subsystem they need, and a missing link ends in false or 0 instead of
// an error. GetInventory does the main work: it copies the local player's record and has ReadItem
// describe each occupied slot. The HUD reaches the object only between InstallHudInventoryWorld
// and RemoveHudInventoryWorld.
cGameHudInventoryWorld gHudInventory;
constexpr int32_t NOTICE_HOLDS_COLUMN = 928;

cGameActor* LocalPlayer() {
    cScene* scene = GetGameServicesScene();
    return scene != nullptr ? scene->GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
}

// What the HUD shows of a prop: the definition's icon, its durability as a percentage, its kind.
void ReadItem(const cDynamicProp& prop, cHudInventoryWorld::tItem* out) {
    // Set before the definition is looked at: a prop without one still counts as present, with its
    // other fields left as the caller passed them.
    out->mPresent = true;
    const cBaseItem* item = prop.mItemDef;
    if (item == nullptr) return;
    if (const auto* physics = item->As<cPhysicsItem>()) out->mIcon = physics->GetIconFilename();
    const float percent = GetDurabilityPercent(*item, prop.mDurability);
    // A negative percentage means there is no durability to show, and the amount fields stay
    // untouched. Otherwise 25 percent gives mDurability 25 and mRemaining 0.25.
    if (percent >= 0.0f) {
        out->mAmount = cHudInventoryWorld::AMOUNT_DURABILITY;
        out->mDurability = percent;
        out->mRemaining = percent / 100.0f;
    }
    // The sign is tested first, so IsNearlyUsedUp runs only when mRemaining was computed just
    // above.
    out->mNearlyUsedUp = percent >= 0.0f && IsNearlyUsedUp(*item, out->mRemaining);
    out->mHasWeaponRecord = HasWeaponRecord(*item);
    out->mSpecial = HasSpecialWeaponRecord(*item);
    // The order decides the glow: food and combo kinds win even when the item also has a weapon
    // record, and mSpecial counts only for an item that reaches the last branch.
    if (IsFoodKind(*item))
        out->mGlow = cHudInventoryWorld::GLOW_FIRST_KIND;
    else if (IsComboKind(*item))
        out->mGlow = cHudInventoryWorld::GLOW_SECOND_KIND;
    else if (!out->mHasWeaponRecord)
        out->mGlow = cHudInventoryWorld::GLOW_PLAIN;
    else
        out->mGlow = out->mSpecial ? cHudInventoryWorld::GLOW_SPECIAL : cHudInventoryWorld::GLOW_WEAPON;
}

}  // namespace

void cGameHudInventoryWorld::Listen(cAVListener* listener, bool on) { ListenToGameEventHub(listener, on); }

float cGameHudInventoryWorld::GetNow() { return GetGameSceneSeconds(); }

bool cGameHudInventoryWorld::GetInventory(tInventory* out) {
    cGameActor* player = LocalPlayer();
    cInventoryManager* inventory = player != nullptr ? ActorInventory(player) : nullptr;
    const tInventoryInfo* record = inventory != nullptr ? inventory->GetInventoryInfo(player) : nullptr;
    // Nothing has been written up to here, so a false return leaves the caller's struct unchanged.
    if (out == nullptr || record == nullptr) return false;
    out->mCount = record->mCount;
    out->mCurrent = record->mCurrent;
    out->mBareHands = record->mHidden;
    out->mBusyHands = player->GetStatusInfo().IsInAnimStateSet74();
    // Walks the full slot range, not just mCount. An empty slot still gets its combo mark, but its
    // tItem is not cleared, so the caller should pass a freshly initialised struct.
    for (int32_t i = 0; i < NUM_SLOTS; ++i) {
        out->mComboMarks[i] = record->mSlots[i].mComboMark;
        if (const cDynamicProp* prop = record->GetItem(i)) ReadItem(*prop, &out->mSlots[i]);
    }
    return true;
}

int32_t cGameHudInventoryWorld::GetOwnedSlots() {
    cGameActor* player = LocalPlayer();
    const cInventoryManager* inventory = player != nullptr ? ActorInventory(player) : nullptr;
    return inventory != nullptr ? inventory->GetCapacity() : 0;
}

// The medicine is counted among the progress record's key-item slots, one entry a dose.
constexpr int32_t MEDICINE_ITEM = 85001;

int32_t cGameHudInventoryWorld::GetMedicineCount() {
    const cGameData* data = cGameData::Instance();
    const cPlayerDataTracker* tracker = data != nullptr ? data->GetTracker() : nullptr;
    return tracker != nullptr ? tracker->CountKey(MEDICINE_ITEM) : 0;
}

// The chapter kind that hides the container is the mission notebook's.
bool cGameHudInventoryWorld::HidesMedicineContainer() { return false; }  // neutral until in-game screens

// Minigames ask nothing of the column: it collapses as usual.
bool cGameHudInventoryWorld::InMinigame(bool* keepColumn) {
    // Written before any lookup, so the caller gets a defined value even when no scene is running.
    if (keepColumn != nullptr) *keepColumn = false;
    cAIManager* ai = GetGameServicesAI();
    const cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
    return minigames != nullptr && minigames->GetCurrentMiniGame() != cMiniGameManager::MINIGAME_NONE;
}

bool cGameHudInventoryWorld::HoldsColumn() {
    cAIManager* ai = GetGameServicesAI();
    const cAVManager* hub = ai != nullptr ? ai->GetAVManager() : nullptr;
    // Compares only the hub's latest notice value: the column is held until a different value
    // replaces it.
    return hub != nullptr && hub->GetLastNoticeValue() == NOTICE_HOLDS_COLUMN;
}

int32_t cGameHudInventoryWorld::GetAttributeLevel(int32_t attribute) {
    const cScene* scene = GetGameServicesScene();
    const cPlayerAttributes* attributes =
        scene != nullptr ? scene->GetPlayerAttributes(scene->GetLocalUserPlayer()) : nullptr;
    // Without a scene or attributes the level reads 0, so the caller can't tell that case from a
    // real level 0.
    return attributes != nullptr ? attributes->GetLevel(attribute) : 0;
}

void InstallHudInventoryWorld() { cFEIGHudInventory::SetDefaultWorld(&gHudInventory); }

// Clears the default world, so a later lookup of it no longer finds this object.
void RemoveHudInventoryWorld() { cFEIGHudInventory::SetDefaultWorld(nullptr); }
