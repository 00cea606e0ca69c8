// The fade of objects that fade in and out of view (props, actors in the camera's way): one step towards
// a target opacity at the program-wide fade rate.
#pragma once

// Opacity per second; the game flows raise it while a minigame runs.
inline constexpr float DEFAULT_FADE_RATE = 0.6f;
extern float gFadeRate;

// Moves a fade value towards the target by at most the fade rate times dt and gives the fading flag it
// leaves: set while the target is below 1. A target of 1 or more does not move a value whose flag is still
// set, so fading back in starts on the second call.
bool FadeActorTowards(float& fade, bool fading, float target, float dt);
