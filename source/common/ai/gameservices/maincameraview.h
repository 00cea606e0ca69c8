// The main view's camera as the game's answers hand it to the props, the weapons and the level: the
// camera record the camera manager writes each frame.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

// The eye and the look of that view's camera; false (both left alone) without the game or the view.
bool GetViewCamera(int32_t view, COORD3& eye, COORD3& forward);
bool GetMainCameraView(COORD3& eye, COORD3& forward);
