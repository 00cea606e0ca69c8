// The lookups of hit types and player buttons by name.
#include "source/common/ai/hittypenames.h"

#include <cstring>

#include "library/systemlib/common/textscan.h"
#include "source/common/ai/playerbuttons.h"

int32_t FindHitType(const char* text) {
    if (text == nullptr || text[0] == '\0') return -1;
    for (int32_t type = 0; type < HIT_TYPE_COUNT; ++type)
        if (std::strcmp(text, gHitTypeNames[type]) == 0) return type;
    return -1;
}

int32_t FindPlayerButtonNoCase(const char* text) {
    if (text == nullptr || text[0] == '\0') return PLAYERBUTTON_NONE;
    for (int32_t index = 0; index < PLAYERBUTTON_COUNT; ++index)
        if (gPlayerButtonNames[index][0] != '\0' && CompareTextNoCase(text, gPlayerButtonNames[index], 0) == 0)
            return index;
    return PLAYERBUTTON_NONE;
}
