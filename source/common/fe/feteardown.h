// What the front end's screens leave behind when they are torn down: the sounds that close them, the world
// resumed after them, and the game state they hand back. Screens whose class does this itself have no row.
#pragma once

#include <cstdint>

// What a screen knew when it went: where it was leaving for, the page it showed, whether it had paused
// the game and whether it closed after a combo. A layout without its own logic gives the defaults.
struct tFETeardownState {
    uint32_t mLeavingFor = 0;
    int32_t mPage = 0;
    bool mPausedGame = false;
    bool mAfterCombo = false;
};

namespace feteardown {

constexpr int32_t NUM_ROWS = 11;
constexpr int32_t CONTROLLER_STATE_GAMEPLAY = 1;
constexpr int32_t TUTORIAL_COMBO_CARD = 2;
constexpr int32_t TUTORIAL_COMBO_ROOM_KEY = 13;
constexpr int32_t TUTORIAL_AFTER_COMBO = 14;

// The row of the layout's root name runs through the front end's services; false when it has none.
bool RunTeardown(uint32_t layoutHash, const tFETeardownState& state);

}  // namespace feteardown
