// The graphics of the game's start-up: the game window, the render object and the shader constants.
#pragma once

#include <cstdint>

constexpr int32_t DEFAULT_RENDER_WIDTH = 1280;
constexpr int32_t DEFAULT_RENDER_HEIGHT = 960;

// False when no game window could be made.
bool GraphicsStartup();
