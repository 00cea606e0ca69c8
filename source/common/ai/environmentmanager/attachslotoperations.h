// The attachment-slot operations shared by the game objects that keep several slots in an array.
#pragma once

#include "source/common/ai/environmentmanager/dynamicpropextension.h"

// An attach makes slot i's child the actor, prop, vehicle or pushable, and every detach clears the
// slot whatever its kind. The class gives TakeSlot(slot), the child reference of a slot it takes
// (null for a slot outside its array, which then takes nothing), and DetachSlot(slot).
#define GM_ATTACH_SLOT_OPERATIONS                                                                                      \
    void AttachActor(int32_t slot, cGameActor* actor) override {                                                       \
        if (tObjectReference* child = TakeSlot(slot)) child->SetActor(actor);                                          \
    }                                                                                                                  \
    void AttachProp(int32_t slot, cDynamicProp* prop) override {                                                       \
        if (tObjectReference* child = TakeSlot(slot)) child->SetProp(prop);                                            \
    }                                                                                                                  \
    void AttachVehicle(int32_t slot, cDynamicPropExtension* vehicle) override {                                        \
        if (tObjectReference* child = TakeSlot(slot)) child->SetGameObject(tObjectReference::KIND_VEHICLE, vehicle);   \
    }                                                                                                                  \
    void AttachPushable(int32_t slot, cDynamicPropExtension* pushable) override {                                      \
        if (tObjectReference* child = TakeSlot(slot)) child->SetGameObject(tObjectReference::KIND_PUSHABLE, pushable); \
    }                                                                                                                  \
    void DetachActor(int32_t slot) override { DetachSlot(slot); }                                                      \
    void DetachProp(int32_t slot) override { DetachSlot(slot); }                                                       \
    void DetachVehicle(int32_t slot) override { DetachSlot(slot); }                                                    \
    void DetachPushable(int32_t slot) override { DetachSlot(slot); }
