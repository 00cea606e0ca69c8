// The props an exclusive cinematic hides while it plays and shows again after it: the moving props,
// marked so that only those come back, and the props made to be hidden for cinematics.
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/itemclassqueries.h"

namespace {

cDynamicProp* Dynamic(cProp* prop) {
    return prop != nullptr && prop->IsDynamic() ? static_cast<cDynamicProp*>(prop) : nullptr;
}

}  // namespace

bool cDynamicProp::IsMovingProp() const {
    return (mStateBits & STATE_ACTIVE_AT_PHYSICS) != 0 || IsPlayingAnimation();
}

bool cDynamicProp::IsHideableForCinematics() const { return IsCinematicsItem(mItemDef); }

int32_t cEnvironmentManager::HideMovingProps() {
    int32_t hidden = 0;
    for (cProp* slot : mProps) {
        cDynamicProp* prop = Dynamic(slot);
        if (prop == nullptr || prop->IsHidden() != 0 || !prop->IsMovingProp()) continue;
        prop->mPhysicsRecordFlags |= cDynamicProp::PHYSICS_RECORD_CINEMATIC_HIDDEN;
        prop->SetHidden(true, GetScene(), 1);
        ++hidden;
    }
    return hidden;
}

int32_t cEnvironmentManager::ShowMovingProps(const cDynamicProp* kept) {
    int32_t shown = 0;
    for (cProp* slot : mProps) {
        cDynamicProp* prop = Dynamic(slot);
        if (prop == nullptr || prop == kept || prop->IsHidden() == 0 ||
            (prop->mPhysicsRecordFlags & cDynamicProp::PHYSICS_RECORD_CINEMATIC_HIDDEN) == 0)
            continue;
        prop->mPhysicsRecordFlags &= ~cDynamicProp::PHYSICS_RECORD_CINEMATIC_HIDDEN;
        prop->SetHidden(false, GetScene(), 1);
        ++shown;
    }
    return shown;
}

int32_t cEnvironmentManager::HideCinematicHideableProps(int32_t* ids, int32_t capacity) {
    int32_t hidden = 0;
    for (cProp* slot : mProps) {
        cDynamicProp* prop = Dynamic(slot);
        if (prop == nullptr || prop->IsHidden() != 0 || !prop->IsHideableForCinematics()) continue;
        // Only what can be shown again is hidden.
        if (ids == nullptr || hidden >= capacity) break;
        ids[hidden++] = prop->GetInstanceId();
        prop->SetHidden(true, GetScene(), 1);
    }
    return hidden;
}
