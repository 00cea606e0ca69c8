// An object bound to one player by the player's index, and that player's position.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cScene;

struct tPlayerBoundObject {
    int32_t mPlayerIndex = -1;
};

// The position of the scene's player of the object's index; false, and the point untouched, when the
// scene has no player of that index.
bool GetPlayerPositionOfIndex(const cScene& scene, const tPlayerBoundObject& object, COORD3& out);
