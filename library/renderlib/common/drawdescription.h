// The draw description the submit side fills field by field before a draw, and the draw side's
// device state cache, which has the same record and one reset for both; and the draw node a draw
// leaves for the draw thread to sort.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

struct tDrawDescription {
    static constexpr int32_t NUM_SAMPLERS = 16;
    static constexpr int32_t NUM_STREAMS = 4;
    const COORD4* mWorldMatrices = nullptr;
    int32_t mWorldMatrixCount = 0;
    uint32_t mDrawState[2] = {0xFFFFFFu, 0xFFFFFFFFu};
    int32_t mTextures[NUM_SAMPLERS] = {};
    int32_t mTextureStates[NUM_SAMPLERS] = {};
    int32_t mVertexBuffers[NUM_STREAMS] = {};
    int32_t mIndexBuffer = -1;
    int32_t mVertexDeclaration = -1;
    int32_t mShader = -1;
    int32_t mPass = -1;
    bool mIndexed = false;
    int32_t mInstanceCount = 0;
    float mDepthBias = 0.0f;
    float mSlopeScaledDepthBias = 0.0f;
    int32_t mPrimitive = 0;
    int32_t mFirstVertex = 0;
    int32_t mVertexCount = 0;
    int32_t mIndexedVertexCount = 0;
    int32_t mFirstIndex = 0;
    int32_t mIndexCount = 0;
};

// The draw side's cache of what the device holds: the description's record and the cache's own fields.
struct tDeviceStateCache : tDrawDescription {
    uint32_t mStreamFrequencies[NUM_STREAMS] = {};
    uint32_t mStreamOffsets[NUM_STREAMS] = {};
    uint32_t mIndexOffset = 0;
    int32_t mBoundConstantSet = -1;
    int32_t mConstantNode = -1;
};

// 12 bytes: node flags and the 64-bit key (render target 7 bits, viewport 7, layer 4, sort key 28,
// command word offset 18). Nodes sort by (key high, key low) as unsigned numbers, so equal sort keys
// keep their submission order.
struct tDrawNode {
    uint32_t mFlags = 0;
    uint32_t mKeyHigh = 0;
    uint32_t mKeyLow = 0;
};
static_assert(sizeof(tDrawNode) == 12);

constexpr bool DrawNodeBefore(const tDrawNode& a, const tDrawNode& b) {
    return a.mKeyHigh != b.mKeyHigh ? a.mKeyHigh < b.mKeyHigh : a.mKeyLow < b.mKeyLow;
}
