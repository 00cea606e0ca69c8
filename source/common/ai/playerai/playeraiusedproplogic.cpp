// The used-prop logic's frame.
#include "source/common/ai/playerai/playeraiusedproplogic.h"

#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/gameactors/gameactor.h"

namespace {

cDynamicProp* OperatedProp(const cHumanStatusInfo& status) {
    return status.mInteractionProp != nullptr ? status.mInteractionProp->GetOwner() : nullptr;
}

}  // namespace

// Falls back to 0 when no prop is operated, the prop has no item definition or the item is not
// portable.
int32_t GetOperatedObjectKind(const cHumanStatusInfo& status) {
    const cDynamicProp* prop = OperatedProp(status);
    const cPortableItem* item =
        prop != nullptr && prop->mItemDef != nullptr ? prop->mItemDef->As<cPortableItem>() : nullptr;
    return item != nullptr ? item->mInventoryInteractionType : 0;
}

// Turns the operated prop into a goal for this frame. False means the command was left untouched,
// either because there is no prop or because its kind needs no goal.
bool cPlayerAIUsedPropLogic::Step(cGameActor* actor, tActorCommand* command) {
    if (actor == nullptr || command == nullptr) return false;
    const cHumanStatusInfo& status = actor->GetStatusInfo();
    cDynamicProp* prop = OperatedProp(status);
    if (prop == nullptr) return false;
    switch (GetOperatedObjectKind(status)) {
        case KIND_RIDDEN:
            command->mType = GOAL_ROLLABLE;
            command->mRollable.mRollable = prop;
            return true;
        case KIND_WALKABLE: return false;
        // Takes every remaining kind, including the 0 of a prop without a portable item, so a new
        // kind becomes a microgame unless it gets its own case.
        default:
            command->mType = GOAL_MICROGAME;
            command->mMicrogame.mProp = prop;
            return true;
    }
}
