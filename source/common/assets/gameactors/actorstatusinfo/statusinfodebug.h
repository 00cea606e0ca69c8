// The status info's development display: the names its blocks print, and the display name rule of
// actors and props.
#pragma once

#include <cstdint>

// The 36 damage kind names by code 0 to 35; "?" for a code outside them (a peer's hit may carry any).
constexpr int32_t NUM_DAMAGE_KINDS = 36;
const char* GetDamageKindName(int32_t kind);
// The bike lean names "Wheelie" to "Brake" by riding mode 0 to 4; "?" outside them.
const char* GetLeanStateName(int32_t mode);
// The name of an animation state id; "?" for an id outside the table (891 is no state).
const char* GetAnimStateDebugName(int32_t state);
// The front-end string of a name id, or "Missing Name" for the id 0.
const char* GetActorDisplayName(int32_t nameId);
// An item's name the same way; its description, or "Missing description" for the id 0.
const char* GetItemDisplayName(int32_t nameId);
const char* GetItemDescription(int32_t descriptionId);
// "NPC_ACTION_..." of an NPC action status; "?" outside the 26.
const char* GetNPCActionStatusName(int32_t status);
// The text a display prints in place of a name outside its table.
constexpr const char* UNKNOWN_DEBUG_NAME = "?";
