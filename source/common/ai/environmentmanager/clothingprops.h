// Clothing props and button props: game objects that let the rest of the game recognise their props
// by type query and type name, each with one attachment slot and otherwise a plain dynamic prop.
#pragma once

#include <cstdint>

#include "source/common/ai/environmentmanager/portableprop.h"
#include "source/common/ai/environmentmanager/singleslotobject.h"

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
