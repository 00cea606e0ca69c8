// The record the physics probes and the zombies' placement search fill: a first point, two lists of
// ten points, a block of four values, two flags, a second point and four counters.
#pragma once

#include <cstdint>
#include <cstring>

#include "library/systemlib/common/math.h"

// The value that stands for a missing point; nothing writes it.
inline constexpr COORD3 UNSET_VECTOR{0.0f, 0.0f, 0.0f};

struct tProbeRecord {
    static constexpr int32_t NUM_LIST_POINTS = 10;
    static constexpr int32_t NUM_VALUES = 4;
    static constexpr int32_t NUM_COUNTERS = 4;

    COORD3 mFirstPoint;
    COORD3 mFirstList[NUM_LIST_POINTS];
    COORD3 mSecondList[NUM_LIST_POINTS];
    int32_t mValues[NUM_VALUES];
    uint8_t mFlags[2];
    COORD3 mSecondPoint;
    int32_t mCounters[NUM_COUNTERS];

    // Everything zero first, then the reset.
    tProbeRecord() {
        std::memset(static_cast<void*>(this), 0, sizeof(*this));
        Reset();
    }

    // The points become unset and the counters, flags and values 0; the point lists are kept.
    void Reset() {
        mFirstPoint = UNSET_VECTOR;
        mSecondPoint = UNSET_VECTOR;
        for (int32_t& value : mValues) value = 0;
        mFlags[0] = mFlags[1] = 0;
        for (int32_t& counter : mCounters) counter = 0;
    }
};
