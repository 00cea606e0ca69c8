// cSingleSlotObject: the shared base of the game objects that hold one attachment slot and leave every
// other step to their owner prop.
#pragma once

#include <cstdint>

#include "source/common/ai/environmentmanager/dynamicprop.h"

// A game object with one attachment slot and the owner's own steps for everything else.
class cSingleSlotObject : public cDynamicPropExtension {
public:
    cSingleSlotObject(cDynamicProp* owner, int32_t type) : cDynamicPropExtension(owner, type) {
        mOwnerProp->ResetState();
    }
    // The factory's set-up once the object stands: the constructor did it all.
    void Init() {}
    void Reset() override { mOwnerProp->ResetState(); }
    void Update(float seconds) override { mOwnerProp->Update(seconds); }
    int32_t GetNumAttachSlots() const override { return 1; }
    tParentLink* GetAttachSlots() override { return &mAttachSlot; }
    void AttachActor(int32_t slot, cGameActor* actor) override {
        if (slot == 0) mAttachSlot.mChild.SetActor(actor);
    }
    void AttachProp(int32_t slot, cDynamicProp* prop) override {
        if (slot == 0) mAttachSlot.mChild.SetProp(prop);
    }
    void AttachVehicle(int32_t slot, cDynamicPropExtension* vehicle) override {
        if (slot == 0) mAttachSlot.mChild.SetGameObject(tObjectReference::KIND_VEHICLE, vehicle);
    }
    void AttachPushable(int32_t slot, cDynamicPropExtension* pushable) override {
        if (slot == 0) mAttachSlot.mChild.SetGameObject(tObjectReference::KIND_PUSHABLE, pushable);
    }
    void DetachActor(int32_t slot) override { Detach(slot); }
    void DetachProp(int32_t slot) override { Detach(slot); }
    void DetachVehicle(int32_t slot) override { Detach(slot); }
    void DetachPushable(int32_t slot) override { Detach(slot); }

    tParentLink mAttachSlot;

private:
    void Detach(int32_t slot) {
        if (slot == 0) mAttachSlot.mChild.Clear();
    }
};
