// A game object for tests: every operation is the extension base's default, its kind and type queries
// are those of the type id it is made with, and it may have attachment slots.
#pragma once

#include <cstdint>
#include <vector>

#include "source/common/ai/environmentmanager/dynamicprop.h"

namespace testsupport {

class cTestGameObject : public cDynamicPropExtension {
public:
    cTestGameObject(cDynamicProp* owner, int32_t type = GAMEOBJECT_NONE, int32_t slots = 0)
        : cDynamicPropExtension(owner, type), mSlots(static_cast<size_t>(slots)) {}

    tGameObjectQuerySet GetQueries() const override { return GetGameObjectQueries(mType); }
    void* AnswerQuery(int32_t type) override { return GetQueries().Has(type) ? this : nullptr; }
    void Reset() override { mOwnerProp->ResetState(); }
    void Update(float seconds) override { mOwnerProp->Update(seconds); }
    const char* GetTypeName() const override {
        const char* name = GetGameObjectTypeName(mType);
        return name != nullptr ? name : "TestGameObject";
    }
    int32_t GetNumAttachSlots() const override { return static_cast<int32_t>(mSlots.size()); }
    tParentLink* GetAttachSlots() override { return mSlots.empty() ? nullptr : mSlots.data(); }
    bool MovesChildren() const override { return mMovesChildren; }
    void AttachProp(int32_t slot, cDynamicProp* prop) override {
        mSlots[static_cast<size_t>(slot)].mChild.SetProp(prop);
    }
    void DetachProp(int32_t slot) override { mSlots[static_cast<size_t>(slot)].mChild.Clear(); }

    std::vector<tParentLink> mSlots;
    bool mMovesChildren = false;
};

}  // namespace testsupport
