// A mission, as far as the game reads it before the mission subsystem exists: its number and kind.
#pragma once

#include <cstdint>

class cMission {
public:
    int32_t mNumber = 0;
    int32_t mKind = 0;
};
