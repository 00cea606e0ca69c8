// The dispensers' questions answered by the actors, the item manager and the environment manager.
#include "source/common/ai/gameservices/dispenserservices.h"

#include <cmath>
#include <cstdint>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/clothingmanager/clothingmanager.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/propqueries.h"
#include "source/common/ai/inventorymanager/inventorymanager.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/thememanager/thememanager.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/core/game.h"
#include "source/common/core/playerattributes.h"
#include "source/common/core/scene.h"

namespace {

cGameDispenserServices gDispenserServices;

// One step of the walk: null as the previous item starts it, and a null result ends it. The
// unchecked cast relies on the item manager returning only objects of the type asked for.
cClothingDispenserItem* NextClothingDispenser(const cItemManager& items, cClothingDispenserItem* previous) {
    return static_cast<cClothingDispenserItem*>(items.GetNextObject(cClothingDispenserItem::TYPE, previous));
}

}  // namespace

bool cGameDispenserServices::IsRemote(const cGameActor* actor) { return actor != nullptr && actor->IsRemote(); }

void cGameDispenserServices::RequestOutfitPose(cGameActor* actor) {
    if (actor != nullptr) actor->RequestAnimState(OUTFIT_POSE_STATE, cGameActor::MAIN_ANIM_CONTROLLER);
}

int32_t cGameDispenserServices::GetDiscountedCost(const cGameActor* actor, int32_t cost) {
    const cScene* scene = actor != nullptr && actor->IsPlayer() ? actor->GetGameScene() : nullptr;
    if (scene == nullptr) return cost;
    const cPlayerAttributes* attributes = scene->GetPlayerAttributes(actor->mIndex);
    const cAIManager* ai = scene->GetAIManager();
    const cThemeManager* themes = ai != nullptr ? ai->GetThemeManager() : nullptr;
    float discount = themes != nullptr ? themes->SumBonus176() : 0.0f;
    if (attributes != nullptr) discount += attributes->GetScaledAttribute(3) + attributes->GetScaledAttribute(23);
    // Held to 0..1: four worn themes can add up past the whole price, which would pay the buyer.
    if (!std::isfinite(discount) || discount < 0.0f) discount = 0.0f;
    // A sum that is not finite has become 0 by now, meaning full price, because casting such a
    // value to an integer is undefined. Held to 1 at the top, the discount can bring the cost down
    // to 0 but not below.
    if (discount > 1.0f) discount = 1.0f;
    // The cast cuts off the fraction of a percent, so a discount of 0.256 counts as 25 percent and
    // the buyer pays 75.
    const int64_t percent = 100 - static_cast<int64_t>(discount * 100.0f);
    // Multiplied in 64 bits before the division: 75 percent of 30000000 passes through 2250000000,
    // which is more than 32 signed bits can hold.
    return static_cast<int32_t>(percent * static_cast<int64_t>(cost) / 100);
}

int32_t cGameDispenserServices::OnDispenserUsed(cGameActor* actor, const COORD3& position) {
    cScene* scene = actor != nullptr ? actor->GetGameScene() : nullptr;
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
    return minigames != nullptr ? minigames->OnDispenserUsed(actor, position) : 0;
}

// The answer 0 also stands for a missing actor, scene or clothing manager, so it does not prove
// that the actor is the first player.
int32_t cGameDispenserServices::GetPlayerSlotOfActor(const cGameActor* actor) {
    const cScene* scene = actor != nullptr ? actor->GetGameScene() : nullptr;
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    // The cast is unchecked and depends on the clothing manager being the member registered under
    // this id.
    const cClothingManager* clothing =
        ai != nullptr ? static_cast<const cClothingManager*>(ai->GetMember(AI_MEMBER_CLOTHING_MANAGER)) : nullptr;
    return clothing != nullptr ? clothing->GetPlayerSlotOfActor(actor) : 0;
}

// Nothing is cached: each call walks the whole list, so a loop should take the count once rather
// than ask for it on every pass.
int32_t cGameDispenserServices::GetClothingDispenserCount() {
    const cItemManager* items = cItemManager::Instance();
    int32_t count = 0;
    if (items != nullptr)
        for (cClothingDispenserItem* item = NextClothingDispenser(*items, nullptr); item != nullptr;
             item = NextClothingDispenser(*items, item))
            ++count;
    return count;
}

cClothingDispenserItem* cGameDispenserServices::GetClothingDispenser(int32_t index) {
    const cItemManager* items = cItemManager::Instance();
    if (items == nullptr || index < 0) return nullptr;
    cClothingDispenserItem* item = NextClothingDispenser(*items, nullptr);
    // Takes index steps on from the first definition and stops early when the list ends. With
    // three definitions, index 2 gives the last one and index 3 gives null. The order is the one
    // GetClothingDispenserCount walks, so every index below its count is valid while the list
    // stays the same.
    for (int32_t i = 0; i < index && item != nullptr; ++i) item = NextClothingDispenser(*items, item);
    return item;
}

// No actor is involved: the id comes from the environment manager of the running game's scene, and
// -1 means that none could be made.
int32_t cGameDispenserServices::NewLocalInstanceId() {
    const cGame* game = cGame::Instance();
    cScene* scene = game != nullptr ? game->GetGameScene() : nullptr;
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    return environment != nullptr ? environment->NewPropInstanceId() : -1;
}

void cGameDispenserServices::DropAllItems(cGameActor* actor) {
    if (cInventoryManager* inventory = ActorInventory(actor)) inventory->DropAllItems(actor);
}

// An actor without an inventory answers false, just like one whose slots are full.
bool cGameDispenserServices::HasFreeSlot(cGameActor* actor) {
    const cInventoryManager* inventory = ActorInventory(actor);
    return inventory != nullptr && inventory->HasFreeSlot(actor);
}

// A missing actor counts as having empty hands and answers true, so the caller has to rule that
// out itself.
bool cGameDispenserServices::CanTakeIntoHands(cGameActor* actor) {
    const cDynamicProp* held = actor != nullptr ? actor->GetStatusInfo().GetHeldObject() : nullptr;
    return held == nullptr || IsPickupCandidate(held);
}

void InstallDispenserServices() { SetDispenserServices(&gDispenserServices); }

// Takes the services out only if they are still this set; one installed later by somebody else is
// left in place.
void RemoveDispenserServices() {
    if (&GetDispenserServices() == &gDispenserServices) SetDispenserServices(nullptr);
}
