// The draw description the submit side fills field by field before a draw, and the draw side's
// device state cache, which has the same record and one reset for both; and the draw node a draw
// leaves for the draw thread to sort.
#pragma once

#include <cstdint>

#include "library/renderlib/common/drawstate.h"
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

    // Values no real command matches: no textures, texture states, buffers, declaration, shader or pass.
    void Reset() {
        *this = tDrawDescription{};
        for (int32_t& texture : mTextures) texture = -1;
        for (int32_t& state : mTextureStates) state = -1;
        for (int32_t& buffer : mVertexBuffers) buffer = -1;
    }
};

// The draw side's cache of what the device holds, the one the command executor compares against: the
// description's record (the shader fields hold the last bound pair) and the cache's own fields.
struct tDeviceStateCache : tDrawDescription {
    uint32_t mStreamFrequencies[NUM_STREAMS] = {1, 1, 1, 1};
    uint32_t mStreamOffsets[NUM_STREAMS] = {};
    // Bound with an offset: the next plain bind of the stream must reach the device.
    bool mStreamRebind[NUM_STREAMS] = {};
    uint32_t mIndexOffset = 0;
    // The constant node and bound set of the last shader bind.
    int32_t mBoundConstantSet = -1;
    int32_t mConstantNode = -1;
    // The last shader bind failed (an unknown shader or no pass): draws are skipped until one succeeds.
    bool mShaderUnbound = false;
    uint32_t mStencil[3] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    uint32_t mClipPlaneMask = 0;

    // Values no real command matches, so that the first command of each kind reaches the device.
    void Reset() {
        *this = tDeviceStateCache{};
        tDrawDescription::Reset();
    }
};

// A one-shot vertex offset for one stream of the n-th draw of a node.
struct tVertexOffsetOverride {
    int32_t mDrawIndex = 0;
    int32_t mStream = 0;
    int32_t mOffset = 0;
};

// The submit side's settings that the draw block writers and the node adders read besides the draw
// description. Owners write the fields they own: model drawing the overrides and the pending offsets,
// scene code the shader context bits and the depth-bias override.
struct tDrawSubmitSettings {
    static constexpr int32_t MAX_VERTEX_OFFSET_OVERRIDES = 32;
    static constexpr int32_t NUM_CLIP_PLANES = 6;

    uint32_t mDrawStateOverride[2] = {0xFFFFFFu, 0xFFFFFFFFu};
    uint32_t mBlockDrawStateOverride[2] = {0xFFFFFFu, 0xFFFFFFFFu};  // for prebuilt blocks
    int32_t mTextureOverride = -1;                                   // sampler 0
    int32_t mTextureStateOverride = -1;
    tVertexOffsetOverride mVertexOffsets[MAX_VERTEX_OFFSET_OVERRIDES];
    int32_t mVertexOffsetCount = 0;
    cDrawState mBaseStencil;
    uint32_t mClipPlaneMask = 0;
    float mClipPlanes[NUM_CLIP_PLANES][4] = {};
    // The shader context: draw tag (low four bits), the flag at bit 9, the one-bit fields at bits 4 and
    // 14 and the pre-shifted variant bits.
    uint32_t mDrawTag = 0;
    uint32_t mShaderContextFlag = 0;
    bool mShaderContextBit4 = false;
    bool mShaderContextBit14 = false;
    uint32_t mShaderVariantFlags = 0;
    // Replaces the description's pair when either value is non-zero.
    float mDepthBiasOverride[2] = {};
    bool mEmitSecondMatrix = false;
    int32_t mSceneTexture = -1;
    // While set, every draw block opens a named event of this name for GPU debuggers (the first 31
    // characters), closed again at the block's end.
    const char* mNamedEvent = nullptr;
    // What scene rendering stores each frame for texture stage 2 of particle and cut-surface draws.
    int32_t mSceneStage2Texture = -1;
    bool mClearDepthOnce = false;
    // Set while a patched bulk draw has pushed its instance set, and while a cut surface has its own set.
    bool mBulkInstanceSet = false;
    bool mCutSurfaceSet = false;

    static constexpr bool IsDrawStateOverrideActive(const uint32_t* pair) { return !DrawStateIsNone(pair[0]); }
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

// The back buffer's render target. Its viewport 1 takes the post-processing chain's composite and is
// drawn before its viewport 0, so that the overlays drawn on viewport 0 stay over the picture.
constexpr int32_t FINAL_RENDER_TARGET = 84;
constexpr int32_t FINAL_COMPOSITE_VIEWPORT = 1;
// The high key word with the viewport replaced by its place in the drawing order: in the order of their
// numbers, but for the back buffer's composite viewport, which goes first.
constexpr uint32_t DrawNodeOrderKey(uint32_t keyHigh) {
    if ((keyHigh >> 25) != static_cast<uint32_t>(FINAL_RENDER_TARGET)) return keyHigh;
    const uint32_t viewport = (keyHigh >> 18) & 0x7Fu;
    const uint32_t composite = static_cast<uint32_t>(FINAL_COMPOSITE_VIEWPORT);
    const uint32_t place = viewport == composite ? 0u : (viewport < composite ? viewport + 1u : viewport);
    return (keyHigh & ~(0x7Fu << 18)) | place << 18;
}
constexpr bool DrawNodeBefore(const tDrawNode& a, const tDrawNode& b) {
    const uint32_t high[2] = {DrawNodeOrderKey(a.mKeyHigh), DrawNodeOrderKey(b.mKeyHigh)};
    return high[0] != high[1] ? high[0] < high[1] : a.mKeyLow < b.mKeyLow;
}

// The key's fields: each value is cut to its width, so a wide value never spills into its neighbour.
constexpr uint32_t DRAW_NODE_SORT_KEY_MASK = 0xFFFFFFFu;
constexpr uint32_t DRAW_NODE_WORD_OFFSET_LIMIT = 1u << 18;
constexpr tDrawNode MakeDrawNode(uint32_t flags, uint32_t renderTarget, uint32_t viewport, uint32_t layer,
                                 uint32_t sortKey, uint32_t wordOffset) {
    sortKey &= DRAW_NODE_SORT_KEY_MASK;
    return tDrawNode{flags,
                     (renderTarget & 0x7Fu) << 25 | (viewport & 0x7Fu) << 18 | (layer & 0xFu) << 14 | sortKey >> 14,
                     (sortKey & 0x3FFFu) << 18 | (wordOffset & (DRAW_NODE_WORD_OFFSET_LIMIT - 1))};
}
constexpr uint32_t DrawNodeRenderTarget(const tDrawNode& node) { return node.mKeyHigh >> 25; }
constexpr uint32_t DrawNodeViewport(const tDrawNode& node) { return (node.mKeyHigh >> 18) & 0x7Fu; }
constexpr uint32_t DrawNodeLayer(const tDrawNode& node) { return (node.mKeyHigh >> 14) & 0xFu; }
constexpr uint32_t DrawNodeSortKey(const tDrawNode& node) {
    return (node.mKeyHigh & 0x3FFFu) << 14 | node.mKeyLow >> 18;
}
constexpr uint32_t DrawNodeWordOffset(const tDrawNode& node) {
    return node.mKeyLow & (DRAW_NODE_WORD_OFFSET_LIMIT - 1);
}

// Node flags: the device states a node's commands change, which the next node puts back.
constexpr uint32_t NODE_FLAG_TEXTURES = 0xFFFFu;  // one bit per sampler slot holding a texture
constexpr uint32_t NODE_FLAG_STREAM_FREQUENCY_0 = 0x100u;
constexpr uint32_t NODE_FLAG_BOUND_CONSTANT_SET = 0x2000u;
constexpr uint32_t NODE_FLAG_CLIP_PLANES = 0x4000u;
constexpr uint32_t NODE_FLAG_DEPTH_BIAS = 0x8000u;
constexpr uint32_t NODE_FLAG_STENCIL = 0x10000u;
constexpr uint32_t NODE_FLAG_PROJ_VIEW = 1u << 27;
constexpr uint32_t NODE_FLAG_RESET_ALL = 1u << 31;

// What a draw block's writer leaves for the node adders, and what a model strip is drawn from: the
// node flags of the main entry and of the block entry, the reference of the block's first command word,
// and for a prebuilt block the word index of its block entry.
struct tHWDrawInfo {
    uint32_t mNodeFlags = 0;
    uint32_t mBlockNodeFlags = 0;
    uint32_t mCommands = 0xFFFFFFFFu;
    uint32_t mBlockEntry = 0;
};

// One strip of a mesh as the bulk renderer draws it: hashes of its shader, texture and buffer commands,
// its entries and strip words, and its instance records.
struct tDrawNodeInfo {
    static constexpr int32_t INSTANCE_RECORD_BYTES = 12;
    static constexpr int32_t INSTANCE_VERTEX_BYTES = 80;
    static constexpr uint16_t NO_INSTANCED_VERTEX_BUFFER = 0xFFFFu;
    // The words of a render strip record that Init reads.
    enum : int32_t { STRIP_MATERIAL = 0, STRIP_FIRST_NODE_MATRIX = 3, STRIP_NODE_MATRIX_COUNT = 4, STRIP_WORDS = 7 };

    uint32_t mShaderHash = 0;
    uint32_t mTextureHash = 0;
    uint32_t mBufferHash = 0;
    int32_t mMeshIndex = 0;
    int32_t mModelIndex = 0;
    uint32_t mDrawState[2] = {};
    uint32_t mMainEntry = 0xFFFFFFFFu;  // command references
    uint32_t mBlockEntry = 0xFFFFFFFFu;
    int32_t mMaterialIndex = -1;
    int32_t mFirstNodeMatrix = 0;
    int32_t mNodeMatrixCount = 0;
    uint8_t* mInstances[2] = {};  // INSTANCE_RECORD_BYTES each, one array per frame parity
    uint16_t mInstancedVertexBuffer = NO_INSTANCED_VERTEX_BUFFER;
    uint8_t mToggle = 0;
    uint8_t mHighestStream = 0;
    uint8_t mTranslucent = 0;

    // Fills the record from the caller's values, the strip's draw info and its render strip words, and
    // hashes the commands of the main entry up to its draw. With a capacity above 0 the instanced vertex
    // buffer and the two instance arrays are made (false when they could not be).
    bool Init(int32_t modelIndex, int32_t meshIndex, const tHWDrawInfo& drawInfo, const int32_t* renderStrip,
              int32_t instanceCapacity);
    // Gives back what Init made.
    void Release();
};
