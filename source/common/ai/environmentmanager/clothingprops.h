// Clothing props and button props: game objects that let the rest of the game recognise their props
// by type query and type name, each with one attachment slot and otherwise a plain dynamic prop.
#pragma once

#include <cstdint>

#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/portableprop.h"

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
    void Render(void* passes, int32_t passMask, float seconds) override {
        mOwnerProp->Render(passes, passMask, seconds);
    }
    void PrepareRender(float seconds, void* passData) override { mOwnerProp->PrepareRender(seconds, passData); }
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

class cClothing : public cSingleSlotObject {
    GM_BUILT_GAMEOBJECT_CLASS(cClothing, cDynamicPropExtension, GAMEOBJECT_CLOTHING)

public:
    explicit cClothing(cDynamicProp* owner) : cSingleSlotObject(owner, TYPE_ID) {}
};

class cButtonProp : public cSingleSlotObject {
    GM_BUILT_GAMEOBJECT_CLASS(cButtonProp, cDynamicPropExtension, GAMEOBJECT_BUTTON_PROP)

public:
    explicit cButtonProp(cDynamicProp* owner) : cSingleSlotObject(owner, TYPE_ID) {}
};

// The player's next assignment for the prop aimed at: a button prop is pressed (kind 41), anything else
// gives none of its own (-1).
inline constexpr int32_t ASSIGNMENT_PRESS_BUTTON = 41;
inline constexpr int32_t ASSIGNMENT_NONE = -1;
int32_t GetAimedPropAssignmentKind(cDynamicProp* aimed);
