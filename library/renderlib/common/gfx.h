// Debug geometry and screen panels drawn outside the model pipeline: full-screen quads, textured screen
// rectangles with captions, shape buffers, an immediate-mode batch and the profiler chart panel, all
// submitted through the ordinary draw calls.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cChartzCounter;

class cGFX {
public:
    static constexpr const char* FULL_SCREEN_POLY_NAME = "cGFX::Init mFullScreenPoly";
    static constexpr const char* FULL_SCREEN_TRANSPOSE_POLY_NAME = "cGFX::Init mFullScreenTransposePoly";
    static constexpr const char* DEBUG_RECTANGLE_NAME = "cGFX::mDebugRectangle2d";
    static constexpr const char* CHARTZ_BUFFER_NAME = "cGFX::mChartzVertexBuffer";
    static constexpr const char* TEMP_BUFFER_NAME = "cGFX::Begin Temp Vertex Buffer";
    static constexpr uint32_t CREATION_FLAGS = 3;
    static constexpr int32_t CHART_QUADS = 180;
    static constexpr int32_t CHART_VERTICES = 6 * CHART_QUADS;
    // The standard vertex format slots of the full-screen and shape buffers, the screen rectangle and the
    // chart bars.
    static constexpr int32_t SLOT_TEXTURED = 0;
    static constexpr int32_t SLOT_RECTANGLE = 1;
    static constexpr int32_t SLOT_CHART = 2;
    // Floats per vertex the builders write for slot 0: position and a texture coordinate pair.
    static constexpr int32_t TEXTURED_FLOATS = 5;
    static constexpr float CAPTION_OFFSET = 0.03f;
    static constexpr float CAPTION_SCALE = 2.0f;
    // The cube views' program: the screen rectangle's layout, a cube sampler.
    static constexpr const char* CUBE_SHADER_NAME = "CubemapDebug";
    static constexpr int32_t NUM_CUBE_FACES = 6;
    // The unfolded cross of the cube view: four cells across, three down.
    static constexpr int32_t CUBE_CROSS_COLUMNS = 4;
    static constexpr int32_t CUBE_CROSS_ROWS = 3;
    // Per face in the device's order (+x, -x, +y, -y, +z, -z): its name as seen from inside the cube looking
    // along +z with +y up, and its cell (column, row) in the cross, where neighbouring faces share edges.
    static const char* const CUBE_FACE_NAMES[NUM_CUBE_FACES];
    static const int32_t CUBE_CROSS_CELLS[NUM_CUBE_FACES][2];

    // The static buffers and the reset callback; false when a buffer could not be made (the others are
    // kept). Shutdown releases them all (handles -1) and unregisters the callback.
    static bool Init();
    static void Shutdown();

    // A temporary buffer of that many vertices of the pair's size, released by the draw side after the
    // frame; the lock is taken and the buffer locked. Null (the lock given back) when no buffer is made.
    static void* Begin(int32_t primitive, uint32_t shader, int32_t pass, int32_t vertexCount);
    // The batch's buffer unlocked; its handle.
    static int32_t Unlock();
    static int32_t GetBatchBuffer() { return mBatchBuffer; }

    // Shape builders: the buffer (named after the builder), or -1. Counts below what the shape needs
    // are raised (stacks and slices to 2, sides to 3).
    static int32_t CreateSphere(float radius, int32_t slices, int32_t stacks, int32_t slot);
    static int32_t CreateCone(float radius, float height, int32_t sides);
    static int32_t CreateCylinder(float radius, float height, int32_t sides);
    static int32_t CreateCube(const COORD3& halfExtents);
    // The vertices a builder writes, into out (null: only counted); the count.
    static int32_t WriteSphere(float* out, float radius, int32_t slices, int32_t stacks);
    static int32_t WriteCone(float* out, float radius, float height, int32_t sides);
    static int32_t WriteCylinder(float* out, float radius, float height, int32_t sides);
    static int32_t WriteCube(float* out, const COORD3& halfExtents);
    // The triangle strips of a sphere band (latitudes as fractions of pi) in the debug vertex format
    // (position and an ARGB colour), at the write pointer: segments - 1 bands of segments point pairs
    // around the z axis. The vertices written.
    static int32_t BuildSphereStrips(uint8_t* out, const COORD3& centre, float radius, int32_t segments,
                                     float firstLatitude, float lastLatitude, uint32_t colour);

    // The buffer on stream 0 with the pair's vertex declaration (acquired for the draw) drawn with the
    // current description.
    static void DrawStream0(int32_t buffer, int32_t primitive, int32_t firstVertex, int32_t vertexCount,
                            uint32_t shader, int32_t pass, uint32_t drawStateA, uint32_t drawStateB);
    static void DrawVertexBuffer(int32_t buffer, int32_t primitive, int32_t firstVertex, int32_t vertexCount,
                                 const MATRIX44& world, uint32_t shader, int32_t pass, uint32_t drawStateA,
                                 uint32_t drawStateB);
    // A texture in a screen rectangle of the debug overlay render target (fractions of the target, top
    // left first); with the caption flag and a texture the name and size are queued as text above it.
    static void DrawTexture2D(int32_t texture, const float* position, const float* size, bool caption,
                              const float* colour, uint32_t drawStateA, uint32_t drawStateB);
    // One face of a cube map in a screen rectangle of the debug overlay, as seen from the cube's centre;
    // with the caption flag and a texture its name and the face's name are queued above it. A face outside
    // 0..5 or a texture that is not a cube map draws nothing (logged).
    static void DrawCubeFace(int32_t texture, int32_t face, const float* position, const float* size, bool caption);
    // All six faces as an unfolded cross filling the rectangle; the caption gives the name and the size.
    static void DrawCubeTexture(int32_t texture, const float* position, const float* size, bool caption);
    // The texture transform the cube view pushes for a face: it takes the rectangle's corner (u, v, 1, 1),
    // u across and v down from 0 to 1, to the direction the face is sampled along (rows 0 to 2; row 3 gives
    // w = 1).
    static MATRIX44 CubeFaceTransform(int32_t face);

    static int32_t mFullScreenPoly;
    static int32_t mFullScreenTransposePoly;
    static int32_t mFullScreenTransposeDeclaration;
    static int32_t mDebugRectangle2d;
    static int32_t mChartzVertexBuffer;
    static int32_t mSphere;
    static int32_t mCone;
    static int32_t mCylinder;
    static int32_t mCube;

    // The debug geometry cursor: where the debug vertex writers put their next vertex, with the bytes
    // left behind it (null and 0: none). Set and cleared under the debug geometry lock, which the shape
    // builders, the immediate-mode batch and the dynamic renderer share.
    static void LockDebugGeometry();
    static void UnlockDebugGeometry();
    static void SetDebugGeometryCursor(void* cursor, int64_t room);
    static int64_t GetDebugGeometryRoom() { return mDebugGeometryRoom; }
    // The bytes at the cursor, which moves on; false (nothing written) when they do not fit.
    static bool WriteDebugGeometry(const void* bytes, int32_t size);

private:
    static void WriteFullScreenPolys(void* data);
    static uint8_t* mDebugGeometryCursor;
    static int64_t mDebugGeometryRoom;
    static int32_t mBatchBuffer;
    static int32_t mBatchPrimitive;
    static int32_t mBatchVertices;
};

// The debug vertex writers at the debug geometry cursor: (x, y, z), and the textured vertex (x, y, z, u,
// v) of vertex kind 1. False (nothing written) when the vertex does not fit the room left.
bool WriteDebugVertexPosition(const COORD3& position);
bool AppendVertexPositionUV(const COORD3& position, float u, float v);

// The chart panel of a profiler counter: background, bars of the last frames' samples and a legend of
// the smallest, largest and average value.
struct tChartPanel {
    cChartzCounter* mCounter = nullptr;
    float mX = 0.0f;
    float mY = 0.0f;
    float mWidth = 0.0f;
    float mHeight = 0.0f;
    uint32_t mCurrentFrame = 0;
    float mBackground[4] = {0.0f, 0.0f, 0.0f, 0.5f};
    float mBarColours[2][4] = {{0.0f, 1.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f, 1.0f}};
};
// What the panel found in the samples it showed.
struct tChartPanelStatistics {
    int32_t mSamples = 0;
    float mSmallest = 3.3e33f;
    float mLargest = 0.0f;
    float mAverage = 0.0f;
    int32_t mBars[2] = {};
};
tChartPanelStatistics DrawProfilerChartPanel(const tChartPanel& panel);

// The statistics display's drawers: a plain rectangle and a counter's chart panel.
void DrawGFXRectangle(float x, float y, float width, float height, const float colour[4]);
void DrawGFXChart(cChartzCounter& counter, float x, float y, float width, float height);
