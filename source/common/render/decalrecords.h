// The element records of the decal manager. Their arrays are built whole, so every element starts as
// these initialisers give it: a free decal, a neutral colour, no render target.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cPhysicsObject;

// One of the seven layers of a skinned projector's target slot.
struct tSkinnedDecalLayer {
    uint8_t mReset = 1;
    int32_t mTexture = -1;
    float mFadeLevel = 1.0f;
};

// One per slot of a decal list; type -1 while the slot is free.
struct tDecal {
    COORD3 mPosition;
    float mSize = 0.0f;
    float mExpiry = 0.0f;
    int32_t mType = -1;
    uint8_t mActive = 0;
};

// One per slot of the world decal list.
struct tDecalRenderInfo {
    int32_t mFirstIndex = 0;
    int32_t mIndexCount = 0;
    float mStartTime = 0.0f;
    int32_t mSearchSlot = -1;
    int32_t mEffect = -1;
    float mAmbient[3] = {1.0f, 1.0f, 1.0f};
    int32_t mLightVolume = -1;
    cPhysicsObject* mTarget = nullptr;
    COORD4 mColour{1.0f, 1.0f, 1.0f, 1.0f};
    uint8_t mNew = 0;
};

// One per slot of the screen decal list.
struct tScreenDecalInfo {
    MATRIX44 mPlacement;  // identity
    float mStartTime = 0.0f;
    COORD3 mNormal{0.0f, 0.0f, -1.0f};
    COORD4 mColour{1.0f, 1.0f, 1.0f, 1.0f};
    uint8_t mNew = 0;
};
