// The front-end library's names that the game reads beyond the library: the controller-disconnected
// screen and the list widgets' events. Equal to the game's event names of the same texts, so a value
// taken from either set matches the other.
#pragma once

#include <cstdint>

#include "library/systemlib/common/hash.h"

inline constexpr uint32_t FE_CONTROLLER_DISCONNECTED = HashName("ControllerDisconnected");
inline constexpr uint32_t FE_NEXT = HashName("Next");
inline constexpr uint32_t FE_SCROLL_UP = HashName("ScrollUp");
inline constexpr uint32_t FE_SCROLL_DOWN = HashName("ScrollDown");
