// The handler objects of the microgame kinds, one a kind with a handler.
#pragma once

#include <cstdint>

#include "source/common/ai/economyai/mggatehack.h"
#include "source/common/ai/economyai/mggiantwheel.h"
#include "source/common/ai/economyai/mgmoneybooth.h"
#include "source/common/ai/economyai/microgamehandler.h"

// Made with their economy AI and kept as long as it is, so that two game scenes of one process (a
// loopback session) never share a running game.
class cMicroGameHandlers {
public:
    // Null for kinds 4, 10, 14 and every kind outside 1 to 15.
    cMicroGameHandler* Get(int32_t kind);

private:
    cMechanicalBullHandler mFirstBull;
    cMoneyBoothHandler mMoneyBooth;
    cGolfBoothHandler mGolfBooth;
    cGateHackHandler mGateHack;
    cWhispererMachineHandler mWhispererMachine;
    cGyroscopeHandler mGyroscope;
    cMoneyTossHandler mMoneyToss;
    cGiantWheelHandler mGiantWheel;
    cStandeeHandler mStandee;
    cFitnessBikeHandler mFitnessBike;
    cPeepShowHandler mPeepShow;
    cMechanicalBullHandler mSecondBull;  // the second mechanical bull, kind 15
};
