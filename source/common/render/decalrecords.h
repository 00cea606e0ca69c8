// The element records of the scene's decal managers. Their arrays are built whole, so every element
// starts as these initialisers give it: an unused decal, a neutral colour, no render target.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

// Six groups of seven per quad decal manager; each entry then gets a render target of its own.
struct tDecalRenderTargetEntry {
    uint8_t mEnabled = 1;
    int32_t mRenderTarget = -1;
    float mScale = 1.0f;
};

// One per decal, in both decal managers.
struct tDecalEntry {
    COORD3 mPosition;
    float mSize = 0.0f;
    float mAge = 0.0f;
    uint8_t mActive = 0;
};

// One per decal of the vertex-stream decal manager.
struct tVertexStreamDecal {
    int32_t mModel = -1;
    int32_t mFirstVertex = 0;
    float mLife = 0.0f;
    int32_t mVertexBuffer = -1;
    int32_t mTexture = -1;
    COORD3 mPosition;
    int32_t mOwner = -1;
    int32_t mVertexCount = 0;
    COORD4 mColour{1.0f, 1.0f, 1.0f, 1.0f};
    uint8_t mActive = 0;
};

// One per decal quad.
struct tQuadDecal {
    MATRIX44 mTransform;  // identity
    float mLife = 0.0f;
    COORD3 mUp{0.0f, 1.0f, 0.0f};
    COORD4 mColour{1.0f, 1.0f, 1.0f, 1.0f};
    uint8_t mActive = 0;
};
