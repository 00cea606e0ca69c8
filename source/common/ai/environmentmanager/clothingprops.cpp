// Clothing props and button props.
#include "source/common/ai/environmentmanager/clothingprops.h"

// Tells the player code to press an aimed button prop; a null prop or missing extension gives
// none.
int32_t GetAimedPropAssignmentKind(cDynamicProp* aimed) {
    cDynamicPropExtension* object = aimed != nullptr ? aimed->GetExtension() : nullptr;
    return object != nullptr && object->AsButtonProp() != nullptr ? ASSIGNMENT_PRESS_BUTTON : ASSIGNMENT_NONE;
}
