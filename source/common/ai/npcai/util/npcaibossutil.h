// Random turns of aim directions and points that the bosses' and NPCs' shots share. Every draw is of
// random stream 0, in a fixed order, so that each machine that replays a shot draws the same values.
#pragma once

#include "library/systemlib/common/math.h"

// A float in [0, range) from stream 0; a negative range gives a value between it and 0.
float BossRandomFloat(float range);
// D tilted away by b plus a random part of (a - b), with a random elevation sign, then rolled about
// itself by a random angle: the draws are the tilt, the roll, then the sign.
COORD3 RandomDirectionInRing(const COORD3& direction, float a, float b);
// Unchanged unless a draw beats p; then each coordinate moves by +k or -k on a fresh draw each.
COORD3 JitterPoint(const COORD3& point, float p, float k);
