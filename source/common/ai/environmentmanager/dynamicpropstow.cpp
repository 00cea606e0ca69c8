// Stowing a prop: the inventory keeps it hidden and still while it is not in the hands.
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/propflags.h"

void cDynamicProp::SetStowed(bool stowed, cScene* world, bool withPhysics) {
    if (mTransform != nullptr) {
        if (stowed)
            mTransform->mFlag2 |= tPropFlags::FLAG2_HIDDEN;
        else
            mTransform->mFlag2 &= ~tPropFlags::FLAG2_HIDDEN;
    }
    SetHidden(stowed, world, withPhysics ? 1 : 0);
}
