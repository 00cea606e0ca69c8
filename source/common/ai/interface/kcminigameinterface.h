// The counter record of the scene's button minigame, one of its player-interface objects: whether the
// last game was won, its second flag and the seconds it had left. A boss that lets go of its victim in
// the middle of a game forces it to its finished state, so that nothing waits on a game no one plays.
#pragma once

#include <cstdint>

#include "source/common/ai/playerinterface.h"

constexpr int32_t KC_MINIGAME_OBJECT_INDEX = 5;

class cKCMinigameInterface : public cPlayerInterfaceObject {
public:
    cKCMinigameInterface() : cPlayerInterfaceObject(KC_MINIGAME_OBJECT_INDEX) {}

    // Success set, the second flag cleared, no time left.
    void ForceFinished() {
        mSuccess = true;
        mSecondFlag = false;
        mTimeLeft = 0.0f;
    }

    bool mSuccess = false;
    bool mSecondFlag = false;
    float mTimeLeft = 0.0f;
};
