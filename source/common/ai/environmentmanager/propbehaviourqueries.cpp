// What other subsystems ask of a prop's game object: its track, the records of the objects attached
// to it, its link, its vehicle weapon factor, and the placing of a held prop at its holder's bone.
#include <algorithm>

#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/prop.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/weaponmanager/heldweaponprops.h"
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"
#include "source/common/assets/gameactors/gameactor.h"

namespace {

// The attached-object queries look at this many attachment slots, whatever more a class has.
constexpr int32_t NUM_ATTACHED_OBJECT_SLOTS = 4;

cDynamicPropExtension* GameObjectOf(const cProp* object) {
    return object != nullptr && object->IsDynamic() ? static_cast<const cDynamicProp*>(object)->GetExtension()
                                                    : nullptr;
}

// The first answer that is not none among the game objects of the props in the first four slots.
template <typename T, typename Query>
T FirstAttachedAnswer(const cProp* object, Query query) {
    cDynamicPropExtension* owner = GameObjectOf(object);
    tParentLink* slots = owner != nullptr ? owner->GetAttachSlots() : nullptr;
    const int32_t count = slots != nullptr ? std::min(owner->GetNumAttachSlots(), NUM_ATTACHED_OBJECT_SLOTS) : 0;
    for (int32_t slot = 0; slot < count; ++slot) {
        const cDynamicProp* child = slots[slot].mChild.GetProp();
        const cDynamicPropExtension* attached = child != nullptr ? child->GetExtension() : nullptr;
        if (attached == nullptr) continue;
        if (T answer = query(*attached)) return answer;
    }
    return T{};
}

}  // namespace

tPathRecord* cProp::GetBehaviourTrack(const cProp* object) {
    cDynamicPropExtension* behaviour = GameObjectOf(object);
    return behaviour != nullptr ? behaviour->GetTrack() : nullptr;
}

int32_t cProp::QueryAttachedObjects(const cProp* object) {
    return FirstAttachedAnswer<int32_t>(
        object, [](const cDynamicPropExtension& attached) { return attached.GetAttachedValue(); });
}

const cPrestigePointInfoItem* cProp::FindAttachedPrestigeRule(const cProp* object) {
    return FirstAttachedAnswer<const cPrestigePointInfoItem*>(
        object, [](const cDynamicPropExtension& attached) { return attached.GetPrestigeRule(); });
}

const tElementRecord& cProp::FindAttachedElementRecord(const cProp* object) {
    // Item hits read the element kind of whatever answers; with nothing attached that is no element.
    static const tElementRecord NO_ELEMENT{};
    const tElementRecord* found = FirstAttachedAnswer<const tElementRecord*>(
        object, [](const cDynamicPropExtension& attached) { return attached.GetElementRecord(); });
    return found != nullptr ? *found : NO_ELEMENT;
}

bool cProp::GetHolderBoneMatrix(MATRIX44& out) {
    cDynamicPropExtension* behaviour = GameObjectOf(this);
    cGameActor* holder = behaviour != nullptr ? behaviour->mParentLink.mParent.GetActor() : nullptr;
    if (holder == nullptr) return false;
    const cDynamicProp& prop = *static_cast<cDynamicProp*>(this);
    // The hold bone is a bone id; the holder's skeleton kind says which of its bones that is.
    // The pose the holder last built, which its drawing holds the prop on too: building it again here,
    // in the middle of the frame, would disturb what the holder's own update made of it.
    const MATRIX44* bone = holder->FindBoneMatrix(holder->FindBoneIndex(prop.mAttachBone));
    if (bone == nullptr) return false;
    out = *bone;
    return true;
}

void cProp::AlignToHolder() {
    MATRIX44 world;
    if (GetHolderBoneMatrix(world)) AlignPropToHand(*static_cast<cDynamicProp*>(this), world);
}

float cProp::GetVehicleWeaponSpeedFactor(const cDynamicPropExtension* behaviour) {
    const cDynamicProp* owner = behaviour != nullptr ? behaviour->GetOwner() : nullptr;
    const cVehicleItem* item = owner != nullptr ? AsItem<cVehicleItem>(owner->mItemDef) : nullptr;
    return item != nullptr ? VehicleWeaponSpeedFactor(behaviour, item->mVehicleTopSpeed) : 0.0f;
}

bool IsBehaviourLinkedProp(const cDynamicProp& object) {
    const cDynamicPropExtension* behaviour = object.GetExtension();
    return behaviour != nullptr && behaviour->GetLink() != nullptr;
}
