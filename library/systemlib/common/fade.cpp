// The one fade step of the program.
#include "library/systemlib/common/fade.h"

#include <algorithm>

float gFadeRate = DEFAULT_FADE_RATE;

bool FadeActorTowards(float& fade, bool fading, float target, float dt) {
    if (fade != target && !(target >= 1.0f && fading)) {
        const float step = gFadeRate * dt;
        fade = fade < target ? std::min(target, fade + step) : std::max(target, fade - step);
    }
    return target < 1.0f;
}
