// The attach and detach operations of a game object whose attachment slots hold what is attached:
// slot i's child is set or cleared, and a slot outside the class's count takes nothing. A class that
// tracks its taken slots overrides TakeSlot and DetachSlot.
#pragma once

#include <cstdint>

#include "source/common/ai/environmentmanager/dynamicpropextension.h"

template <typename tSlotBase>
class cSlotAttachments : public tSlotBase {
public:
    using tSlotBase::tSlotBase;

    void AttachActor(int32_t slot, cGameActor* actor) override {
        if (tObjectReference* child = TakeSlot(slot)) child->SetActor(actor);
    }
    void AttachProp(int32_t slot, cDynamicProp* prop) override {
        if (tObjectReference* child = TakeSlot(slot)) child->SetProp(prop);
    }
    void AttachVehicle(int32_t slot, cDynamicPropExtension* vehicle) override {
        if (tObjectReference* child = TakeSlot(slot)) child->SetGameObject(tObjectReference::KIND_VEHICLE, vehicle);
    }
    void AttachPushable(int32_t slot, cDynamicPropExtension* pushable) override {
        if (tObjectReference* child = TakeSlot(slot)) child->SetGameObject(tObjectReference::KIND_PUSHABLE, pushable);
    }
    void DetachActor(int32_t slot) override { DetachSlot(slot); }
    void DetachProp(int32_t slot) override { DetachSlot(slot); }
    void DetachVehicle(int32_t slot) override { DetachSlot(slot); }
    void DetachPushable(int32_t slot) override { DetachSlot(slot); }

protected:
    virtual tObjectReference* TakeSlot(int32_t slot) {
        return slot >= 0 && slot < this->GetNumAttachSlots() ? &this->GetAttachSlots()[slot].mChild : nullptr;
    }
    virtual void DetachSlot(int32_t slot) {
        if (tObjectReference* child = TakeSlot(slot)) child->Clear();
    }
};
