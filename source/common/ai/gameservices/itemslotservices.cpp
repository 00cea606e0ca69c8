/*
 * Tells the asset manager whether a player's actor still needs the item model in a slot.
 * Installing hands over a callback with the scene as its context; each query then goes through the
 * actor's attachments, pickup goal, use target, interaction prop and pending pickup, stopping at
 * the first object that uses the slot. Nothing is cached, so the answer follows the actor's state
 * at the moment of asking. The context is a plain pointer, so the removal has to run before the
 * scene is destroyed.
 */
#include "source/common/ai/gameservices/itemslotservices.h"

#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/assets/assetmanager.h"
#include "source/common/assets/gameactors/actorcomponents.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/scene.h"

namespace {

constexpr float PICKUP_GRACE_SECONDS = 2.5f;
constexpr int32_t PICKUP_STATE = 458;

bool QueryInUse(void* context, int32_t player, int32_t slot) {
    return context != nullptr && IsItemSlotInUse(*static_cast<cScene*>(context), player, slot);
}

}  // namespace

bool IsItemSlotInUse(cScene& scene, int32_t player, int32_t slot) {
    cPlayerActor* actor = player >= 0 && player < 4 ? scene.GetPlayer(player) : nullptr;
    const cAssetManager* assets = cAssetManager::Instance();
    // Without an actor or an asset manager the slot reads as free.
    if (actor == nullptr || assets == nullptr) return false;
    const auto uses = [&](const cDynamicProp* object) { return assets->ObjectUsesSlot(object, slot, player); };
    const cHumanStatusInfo& status = actor->GetStatusInfo();
    for (const tActorAttachments::tEntry& entry : status.mAttachments.mEntries) {
        if (entry.mKind != tActorAttachments::KIND_PROP && entry.mKind != tActorAttachments::KIND_HELD_PROP) continue;
        if (uses(entry.mProp.Get())) return true;
    }
    // The object the actor is picking up (the partner states read as the sub-state they hold).
    if (status.GetCurrentAnimState() == PICKUP_STATE) {
        cActorComponents* components = GetActorComponents(actor);
        const cPickupGoal* pickup = components != nullptr ? components->GetPickupGoal() : nullptr;
        if (pickup != nullptr && uses(pickup->mParams.mTarget)) return true;
    }
    if (uses(status.mUseTarget)) return true;
    if (status.mInteractionProp != nullptr && uses(status.mInteractionProp->GetOwner())) return true;
    // The object an actor is about to pick up counts for a short while after it was stamped.
    const cDynamicProp* pending = status.mPendingPickup;
    // Stamped at 10.0, the object counts up to, but not at, 12.5.
    return pending != nullptr && scene.GetElapsedSeconds() < pending->mStampTime + PICKUP_GRACE_SECONDS &&
           uses(pending);
}

void InstallItemSlotServices(cScene& scene) {
    if (cAssetManager* assets = cAssetManager::Instance()) assets->SetSlotUseQuery(QueryInUse, &scene);
}

void RemoveItemSlotServices(cScene& scene) {
    cAssetManager* assets = cAssetManager::Instance();
    // Only the scene that is the current context clears the query, so removing an old scene leaves
    // a newer scene's query in place.
    if (assets != nullptr && assets->GetSlotUseContext() == &scene) assets->SetSlotUseQuery(nullptr, nullptr);
}
