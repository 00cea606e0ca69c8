// The front end's own game data, as far as the game needs it before the front end is built: the
// controller the front end follows, 16 while none has claimed it.
#pragma once

#include <cstdint>

class cFEGameData {
public:
    static constexpr int32_t NO_CONTROLLER = 16;

    static int32_t GetActiveController() { return mActiveController; }
    // A slot outside 0..15 is none.
    static void SetActiveController(int32_t slot) { mActiveController = slot >= 0 && slot < 16 ? slot : NO_CONTROLLER; }
    // Set while the options are being put back to their defaults for a new profile.
    static void SetOptionsResetFlag(bool on) { mOptionsReset = on; }

private:
    static inline int32_t mActiveController = NO_CONTROLLER;
    static inline bool mOptionsReset = false;
};
