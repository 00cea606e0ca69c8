// Model drawing: the sort keys strips are drawn with, the UV offsets of animated texture slots, what the
// velocity path reads of a strip's commands, and the game's settings the draw reads.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

struct tHWMaterial;

namespace modeldraw {
// Sort keys are 28 bits; bit 27 marks the back-to-front (translucent) keys.
constexpr float DEPTH_KEY_SCALE = 134217712.0f;  // 0x7FFFFF0
constexpr uint32_t TRANSLUCENT_KEY = 0x8000000u;
constexpr uint32_t LAST_OPAQUE_KEY = 0x7FFFFF0u;
constexpr uint32_t LAST_TRANSLUCENT_KEY = 0xFFFFFF0u;
constexpr uint32_t MAX_GROUP_KEY = 0x7FFFFEFu;
// How far the nearest strip of a translucent group is brought forward, so that its key stays below the
// next nearer model's.
constexpr float GROUP_DEPTH_BIAS = 0.00001f;
enum : int32_t {
    SORT_NONE = 0,
    SORT_ZERO = 1,
    SORT_FRONT_TO_BACK = 2,
    SORT_BACK_TO_FRONT = 3,
    SORT_FRONT_TO_BACK_TRANSLUCENT = 4,
    SORT_LAST_OPAQUE = 5,
    SORT_LAST_TRANSLUCENT = 6,
};

// Strip flags (the main entry's node flags).
constexpr uint32_t STRIP_TRANSLUCENT = 1u << 12;
constexpr uint32_t STRIP_UV_ANIMATION = 0xFFu << 17;  // one bit per texture slot with UV animation
constexpr uint32_t STRIP_CULL_CLOCKWISE = 1u << 25;
constexpr uint32_t STRIP_LAST_OPAQUE = 1u << 26;

// Texture slot state words of the UV animation: mode (0 none, 1 scroll, 2 step, 3 none), then U and V
// rates and U and V steps as floats.
enum : int32_t { SLOT_UV_MODE = 5, SLOT_U_RATE = 6, SLOT_V_RATE = 7, SLOT_U_STEP = 8, SLOT_V_STEP = 9 };
constexpr int32_t NUM_UV_SLOTS = 6;

constexpr int32_t NUM_VELOCITY_SOURCE_SHADERS = 7;
constexpr int32_t MAX_VELOCITY_MATRIX_SETS = 32;
constexpr uint32_t NO_SHADER = 0xFFFFFFFFu;
}  // namespace modeldraw

// The key the strip sort key function gives a position: 0 for modes 0 and 1, front to back for 2 (by
// the clamped view depth), back to front for 3, front to back with bit 27 for 4, 0xFFFFFF0 for 6 and
// 0x7FFFFF0 for 5 and any other mode.
uint32_t GetStripSortKey(const COORD3& position, int32_t mode);
// depth x 134217712 + 1 with the depth cut to 1 first; 1 for a negative depth or one that is not a number.
uint32_t GetFrontToBackSortKey(float depth);
// (1 - group depth) x 134217712 kept within 1 .. 0x7FFFFEF, with bit 27 set.
uint32_t GetTranslucentGroupSortKey(float groupDepth);

// The six (u, v) offsets the first six texture slots of the material give at the time: scrolling slots
// (mode 1) rate x step x time, stepping slots (mode 2) step x whole (rate x time), others none. False when
// no slot scrolls or steps (then nothing is to be set).
bool GetTextureSlotUVOffsets(const tHWMaterial& material, float time, float (&pairs)[2 * modeldraw::NUM_UV_SLOTS]);

// What the velocity path draws a strip from: the last vertex buffer, index buffer and shader its main
// entry names before its first CMD_END, CMD_RET or CMD_REF (-1 and NO_SHADER when none).
struct tVelocityStripSources {
    int32_t mVertexBuffer = -1;
    int32_t mIndexBuffer = -1;
    uint32_t mShader = modeldraw::NO_SHADER;
};
tVelocityStripSources ScanVelocityStripSources(uint32_t commands);

// The game's velocity output shader and the skinned shaders whose strips may take the velocity path.
extern uint32_t gVelocityShader;
extern uint32_t gVelocitySourceShaders[modeldraw::NUM_VELOCITY_SOURCE_SHADERS];
// The actor code's switches of the velocity pass, which the game points the draw at: on while it draws
// its models for the velocity pass, and the matrix sets of the first 32 meshes. Null reads as off.
struct tVelocityPassSwitches {
    const bool* mSkinningMode = nullptr;
    const bool* mMatrixMode = nullptr;
    const int32_t* mMatrixSets = nullptr;  // MAX_VELOCITY_MATRIX_SETS handles
    bool SkinningMode() const { return mSkinningMode && *mSkinningMode; }
    bool MatrixMode() const { return mMatrixMode && *mMatrixMode && mMatrixSets; }
};
extern tVelocityPassSwitches gVelocityPassSwitches;

// Debug switches of model drawing: strips left out by kind.
extern bool gHideTranslucentStrips;
extern bool gHideOpaqueStrips;
