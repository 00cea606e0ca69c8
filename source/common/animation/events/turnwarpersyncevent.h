// The turn warper's window: its Time and Duration are the window of the turn, and its pivot bone stays
// where it was in the world while the actor turns. Its own focus calls do nothing.
#pragma once

#include <cstdint>

#include "source/common/animation/events/animevent.h"

class cTurnWarperSyncEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    static constexpr int32_t NO_BONE = 61;
    // Also empties the class's scratch text, so that an event that names no bone does not take the
    // previous event's.
    void RegisterProperties() override;
    // A read name becomes the pivot bone (61 for an unknown one); without one the bone stays.
    bool Finish() override;

    int32_t mPivotBone = NO_BONE;
};
