// The handler objects of the microgame kinds, one a kind with a handler.
#pragma once

#include <cstdint>

#include "source/common/ai/economyai/mgfitnessbike.h"
#include "source/common/ai/economyai/mggatehack.h"
#include "source/common/ai/economyai/mggiantwheel.h"
#include "source/common/ai/economyai/mggolfbooth.h"
#include "source/common/ai/economyai/mggyroscope.h"
#include "source/common/ai/economyai/mgmechanicalbull.h"
#include "source/common/ai/economyai/mgmoneytoss.h"
#include "source/common/ai/economyai/mgmoneybooth.h"
#include "source/common/ai/economyai/mgstandee.h"
#include "source/common/ai/economyai/microgamehandler.h"

// Made with their economy AI and kept as long as it is, so that two game scenes of one process (a
// loopback session) never share a running game.
class cMicroGameHandlers {
public:
    // Null for kinds 4, 10, 14 and every kind outside 1 to 15.
    cMicroGameHandler* Get(int32_t kind);
    // Tests stand a handler of their own in for a kind that has one (null gives the kind its own back);
    // the economy AI's slots take it at its next initialisation.
    void Override(int32_t kind, cMicroGameHandler* handler);
    // The gyroscope's own object, whose ride the ball reads.
    const cGyroscopeHandler& GetGyroscope() const { return mGyroscope; }

private:
    static constexpr int32_t NUM_KINDS = 16;
    cMicroGameHandler* mOverrides[NUM_KINDS] = {};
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
