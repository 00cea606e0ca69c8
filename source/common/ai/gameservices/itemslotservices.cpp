#include "source/common/ai/gameservices/itemslotservices.h"

#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/playerweapon.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/playerweaponitem.h"
#include "source/common/assets/assetmanager.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/scene.h"

namespace {

constexpr float PICKUP_GRACE_SECONDS = 2.5f;

// The name a weapon claims its slot with.
const char* ClaimNameOf(const cDynamicProp& object) {
    cDynamicPropExtension* extension = object.GetExtension();
    const cPlayerWeapon* weapon = extension != nullptr ? extension->AsPlayerWeapon() : nullptr;
    const cPlayerWeaponItem* item = weapon != nullptr ? weapon->GetWeaponItem() : nullptr;
    const char* name = item != nullptr ? item->GetAnimBankName() : nullptr;
    return name != nullptr && name[0] != '\0' ? name : nullptr;
}

bool QueryInUse(void* context, int32_t player, int32_t slot) {
    return context != nullptr && IsItemSlotInUse(*static_cast<cScene*>(context), player, slot);
}

}  // namespace

bool ObjectUsesSlot(const cDynamicProp* object, int32_t slot, int32_t player) {
    const tDynamicPropTransform* record = object != nullptr ? object->GetDynamicTransform() : nullptr;
    if (record == nullptr || (record->mFlag3 & cPlayerWeapon::FLAG3_ANIMS_REQUESTED) == 0) return false;
    const char* name = ClaimNameOf(*object);
    const cAssetManager* assets = cAssetManager::Instance();
    return name != nullptr && assets != nullptr && assets->FindSlot(player, name) == slot;
}

bool IsItemSlotInUse(cScene& scene, int32_t player, int32_t slot) {
    cPlayerActor* actor = player >= 0 && player < 4 ? scene.GetPlayer(player) : nullptr;
    if (actor == nullptr) return false;
    const cHumanStatusInfo& status = actor->GetStatusInfo();
    for (const tActorAttachments::tEntry& entry : status.mAttachments.mEntries) {
        if (entry.mKind != tActorAttachments::KIND_PROP && entry.mKind != tActorAttachments::KIND_HELD_PROP) continue;
        if (ObjectUsesSlot(entry.mProp.Get(), slot, player)) return true;
    }
    // The object an actor is about to pick up counts for a short while after it was stamped.
    const cDynamicProp* pending = status.mPendingPickup;
    if (pending != nullptr && scene.GetElapsedSeconds() < pending->mStampTime + PICKUP_GRACE_SECONDS &&
        ObjectUsesSlot(pending, slot, player))
        return true;
    return false;
}

void InstallItemSlotServices(cScene& scene) {
    if (cAssetManager* assets = cAssetManager::Instance()) assets->SetSlotUseQuery(QueryInUse, &scene);
}

void RemoveItemSlotServices(cScene& scene) {
    cAssetManager* assets = cAssetManager::Instance();
    if (assets != nullptr && assets->GetSlotUseContext() == &scene) assets->SetSlotUseQuery(nullptr, nullptr);
}
