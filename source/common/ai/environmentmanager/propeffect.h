// The effect record a prop keeps for an effect of its own, apart from its four item effect slots:
// where the effect sits, what it follows and the frame it was last placed in.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

struct tPropEffect {
    int32_t mWords[3] = {0, 0, 0};
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    const void* mReferences[3] = {nullptr, nullptr, nullptr};
    int32_t mIndex = -1;
    int32_t mCount = 0;
    int32_t mSecondIndex = -1;
    MATRIX44 mTransform;  // identity
    COORD3 mVectors[2] = {};
    uint8_t mByte = 0;
    int32_t mLastIndex = -1;
    COORD3 mExtraVector{0.0f, 0.0f, 0.0f};
};

// Both put the record into its empty state: nothing referenced, indices -1, identity frame.
void ResetPropEffect(tPropEffect& effect);
void InitPropEffect(tPropEffect& effect);
