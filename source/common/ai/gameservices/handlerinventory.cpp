// The game's answers of the handler services about the players' inventories: the inventory manager
// does the work.
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcasthandlers.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/gameservices/handlerservices.h"
#include "source/common/ai/inventorymanager/inventorymanager.h"
#include "source/common/core/scene.h"

namespace {

// Follows the scene to its AI manager and on to the inventory manager, giving null at the first
// missing link. The methods below take that null as nothing to do.
cInventoryManager* Inventory(cScene* scene) {
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetInventoryManager() : nullptr;
}

}  // namespace

void cGameHandlerServices::SetInventoryChanged() {
    // This goes out as an AV event with an empty argument list, so a listener learns that
    // something changed but not whose inventory it was.
    broadcasthandlers::PostAVEvent(mScene, cInventoryManager::AV_INVENTORY_CHANGED, {});
}

void cGameHandlerServices::InventoryOperation(cGameActor* actor, int32_t operation) {
    cInventoryManager* inventory = Inventory(mScene);
    if (inventory == nullptr) return;
    // Operation 1 makes the same manager call as PutAwayCurrentItem and operation 2 the same as
    // RefreshHeldItem; another number does nothing.
    if (operation == 1) inventory->StowCurrentItem(actor);
    if (operation == 2) inventory->RefreshHeldItem(actor);
}

void cGameHandlerServices::SetCurrentItem(cGameActor* actor, cDynamicProp* prop) {
    if (cInventoryManager* inventory = Inventory(mScene)) inventory->OnCycleItems(actor, prop);
}

cDynamicProp* cGameHandlerServices::GetCurrentItem(cGameActor* actor) {
    cInventoryManager* inventory = Inventory(mScene);
    // A missing inventory manager also answers null.
    return inventory != nullptr ? inventory->GetCurrentItem(actor) : nullptr;
}

void cGameHandlerServices::ReplaceInventory(int32_t player, cDynamicProp* const* props, int32_t count) {
    if (cInventoryManager* inventory = Inventory(mScene)) inventory->ApplyInventorySync(player, props, count);
}

void cGameHandlerServices::SetInventoryDropMark(cGameActor*) {
    // The actor plays no part: the mark is a single flag on the manager, not one per player.
    if (cInventoryManager* inventory = Inventory(mScene)) inventory->mDropHeldItem = true;
}

void cGameHandlerServices::PutAwayCurrentItem(cGameActor* actor) {
    if (cInventoryManager* inventory = Inventory(mScene)) inventory->StowCurrentItem(actor);
}

void cGameHandlerServices::RefreshHeldItem(cGameActor* actor, int32_t) {
    if (cInventoryManager* inventory = Inventory(mScene)) inventory->RefreshHeldItem(actor);
}
