// What a board reads and writes of its rider: the ride state kept in the rider's status record.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

struct tRiderStatus {
    static constexpr int32_t GROUND_STATE_ON_GROUND = 2;
    float mRideSpeed = 0.0f;
    float mRideLean = 0.0f;
    uint32_t mFlags = 0;  // bit 0: the rider has fallen
    int32_t mGroundState = 0;
    COORD3 mGroundNormal{0.0f, 1.0f, 0.0f};
    float mJumpValue = 0.0f;  // -999 once the rider jumps off
};
