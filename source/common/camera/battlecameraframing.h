// The framing a boss battle fills for its camera: the angles, the distance and the two sets of three
// offsets the battle camera frames its targets with.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

struct tBattleCameraFraming {
    static constexpr float DEFAULT_ANGLE = 0.34906587f;     // 20 degrees
    static constexpr float DEFAULT_DISTANCE = 1.8288221f;   // 6 feet
    static constexpr float DEFAULT_HIGH_OFFSET = 0.9144111f;  // 3 feet up
    static constexpr float DEFAULT_LOW_OFFSET = 0.5181663f;   // 1.7 feet up
    static constexpr int32_t NUM_OFFSETS = 3;
    static constexpr int32_t NUM_VALUES = 7;

    tBattleCameraFraming() { Reset(); }
    // The defaults; the word is the battle's own and keeps its value.
    void Reset() {
        mAngle = DEFAULT_ANGLE;
        mSecondAngle = 0.0f;
        mDistance = DEFAULT_DISTANCE;
        for (COORD3& offset : mHighOffsets) offset = COORD3(0.0f, DEFAULT_HIGH_OFFSET, 0.0f);
        for (COORD3& offset : mLowOffsets) offset = COORD3(0.0f, DEFAULT_LOW_OFFSET, 0.0f);
        for (int32_t& value : mValues) value = 0;
        mFlag = false;
    }

    int32_t mWord = 0;
    float mAngle = 0.0f;
    float mSecondAngle = 0.0f;
    float mDistance = 0.0f;
    COORD3 mHighOffsets[NUM_OFFSETS];
    COORD3 mLowOffsets[NUM_OFFSETS];
    int32_t mValues[NUM_VALUES] = {};
    bool mFlag = false;
};
