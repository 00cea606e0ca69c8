// The attach and detach operations of a game object whose attachment slots simply hold what is
// attached: slot i's child is set or cleared, and a slot outside the class's count takes nothing.
#pragma once

#include <cstdint>

#include "source/common/ai/environmentmanager/dynamicpropextension.h"

template <typename tSlotBase>
class cSlotAttachments : public tSlotBase {
public:
    using tSlotBase::tSlotBase;

    void AttachActor(int32_t slot, cGameActor* actor) override {
        if (tObjectReference* child = SlotChild(slot)) child->SetActor(actor);
    }
    void AttachProp(int32_t slot, cDynamicProp* prop) override {
        if (tObjectReference* child = SlotChild(slot)) child->SetProp(prop);
    }
    void AttachVehicle(int32_t slot, cDynamicPropExtension* vehicle) override {
        if (tObjectReference* child = SlotChild(slot)) child->SetGameObject(tObjectReference::KIND_VEHICLE, vehicle);
    }
    void AttachPushable(int32_t slot, cDynamicPropExtension* pushable) override {
        if (tObjectReference* child = SlotChild(slot)) child->SetGameObject(tObjectReference::KIND_PUSHABLE, pushable);
    }
    void DetachActor(int32_t slot) override { DetachSlot(slot); }
    void DetachProp(int32_t slot) override { DetachSlot(slot); }
    void DetachVehicle(int32_t slot) override { DetachSlot(slot); }
    void DetachPushable(int32_t slot) override { DetachSlot(slot); }

private:
    tObjectReference* SlotChild(int32_t slot) {
        return slot >= 0 && slot < this->GetNumAttachSlots() ? &this->GetAttachSlots()[slot].mChild : nullptr;
    }
    void DetachSlot(int32_t slot) {
        if (tObjectReference* child = SlotChild(slot)) child->Clear();
    }
};
