// The debug renderer: screen text and 3D lines that any main-thread code queues for the current frame
// (or for some seconds), copied for the draw side at EndFrame, turned into line vertices on the draw
// thread and submitted as ordinary draws by the next frame's render.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

struct tDebugTextRecord {
    static constexpr int32_t TEXT_LENGTH = 81;  // 80 characters and the terminator
    float mX = 0.0f;
    float mY = 0.0f;
    float mColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    char mText[TEXT_LENGTH] = {};
    uint8_t mShowAlways = 0;
    float mDuration = 0.0f;
    float mScale = 1.0f;
};

struct tDebugLineRecord {
    COORD3 mStart;
    COORD3 mEnd;
    float mStartColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float mEndColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    uint8_t mFlag = 0;
};

// Kept, aged and copied like the others; nothing draws them.
struct tDebugShapeRecord {
    float mValues[4] = {};
    uint32_t mWords[4] = {};
    float mDuration = 0.0f;
    uint32_t mLast = 0;
};

struct tDebugMatrixRecord {
    MATRIX44 mMatrix;
    uint32_t mWords[4] = {};
    float mDuration = 0.0f;
    uint32_t mLast = 0;
};

// One block of primitive lists: block 0 is the main thread's, block 1 the draw side's copy.
struct tDebugPrimitiveBlock {
    static constexpr int32_t MAX_TEXTS = 768;
    static constexpr int32_t MAX_LINES = 8192;
    static constexpr int32_t MAX_SHAPES = 128;
    static constexpr int32_t MAX_MATRICES = 64;
    tDebugTextRecord mTexts[MAX_TEXTS];
    int32_t mTextCount = 0;
    tDebugLineRecord mLines[MAX_LINES];
    float mLineDurations[MAX_LINES] = {};
    int32_t mLineCount = 0;
    tDebugShapeRecord mShapes[MAX_SHAPES];
    int32_t mShapeCount = 0;
    tDebugMatrixRecord mMatricesA[MAX_MATRICES];
    int32_t mMatrixCountA = 0;
    tDebugMatrixRecord mMatricesB[MAX_MATRICES];
    int32_t mMatrixCountB = 0;
};

class cDebugRender {
public:
    static constexpr int32_t NUM_LINE_BUFFERS = 3;
    static constexpr int32_t LINE_BUFFER_VERTICES = 16384;
    static constexpr int32_t LINE_VERTEX_SIZE = 16;  // position and an ARGB colour
    static constexpr const char* LINE_BUFFER_NAME = "cDebugRender::CreateResource VertexBuffer";
    // The program the lines are drawn with, pass 0; graphics start-up names it.
    static constexpr const char* LINE_SHADER_NAME = "Colour";
    // The program of the text, with the font's coverage alpha-blended over the picture.
    static constexpr const char* TEXT_SHADER_NAME = "FEText";
    static constexpr uint32_t TEXT_DRAW_STATE_A = 0xF190u;
    static constexpr uint32_t TEXT_DRAW_STATE_B = 0x77u;
    // The single-precision constants of the arc: segments per radian and the radians per segment.
    static constexpr uint32_t ARC_SEGMENTS_PER_RADIAN_BITS = 0x402D291Bu;
    static constexpr uint32_t ARC_STEP_BITS = 0x3EBD3C19u;
    static constexpr uint32_t TWO_PI_BITS = 0x40C90FDBu;

    cDebugRender();
    ~cDebugRender();
    cDebugRender(const cDebugRender&) = delete;
    cDebugRender& operator=(const cDebugRender&) = delete;

    // ---- Queueing (main thread); colours are four floats r, g, b, a ----
    void DrawLine(const COORD3& start, const COORD3& end, const float* startColour, const float* endColour,
                  float duration, uint8_t flag);
    void DrawLineSimple(const COORD3& start, const COORD3& end, const float* colour, float duration, uint8_t flag);
    // One record per non-empty line of the text, each 0.02 below the one before (empty lines count).
    void DrawText(float x, float y, float r, float g, float b, float a, const char* text, float duration,
                  bool showAlways, float scale);
    static float GetLineHeight() { return 0.03f; }
    void DrawCross(const COORD3& centre, float halfSize, const float* colour, float duration, uint8_t flag);
    void DrawBox(const COORD3& a, const COORD3& b, const float* colour, float duration, uint8_t flag);
    // The box centred on the translation whose half extents are the three axis columns.
    void DrawMatrixBox(const MATRIX44& matrix, const float* colour, const float* secondColour, float duration,
                       uint8_t flag);
    // A box of a centre and three half-extent axes, transformed by the matrix.
    void DrawOrientedBox(const COORD3& centre, const COORD3* axes, const float* colour, const MATRIX44& matrix,
                         float duration);
    void DrawAxes(const MATRIX44& matrix, float duration, uint8_t flag);
    void DrawTransformAxes(const MATRIX44& matrix, float length);
    void DrawArrow(const COORD3& start, const COORD3& end, const float* colour, float duration, uint8_t flag);
    // An arc in the horizontal plane; a negative angle is the full circle, a non-finite one draws nothing.
    void DrawCircle(const COORD3& centre, float startHeading, float radius, const float* angle, const float* colour,
                    float duration, uint8_t flag);
    void DrawCylinder(const COORD3& start, const COORD3& end, float radius, const float* colour);
    // Nothing for a point behind the camera of the current render target, viewport and layer; a null
    // screen offset is none.
    void DrawText3D(const char* text, float x, float y, float z, float r, float g, float b, float a,
                    const float* screenOffset);

    // ---- Frame operations ----
    // While the draw thread is idle: block 0 copied into block 1, then block 0 aged by the frame time.
    void EndFrame(float frameTime);
    // Draw thread: the next line buffer filled from block 1.
    void PrepareDrawFrame();
    // Main thread, once a frame: the lines and the text as draws (nothing while logging is silenced).
    void Render();
    void CreateResource();
    void ReleaseResources();
    void Reset();

    // The debug-lines switch: off at start; the first debug display that draws lines switches it on.
    void SetLinesEnabled(bool enabled) { mLinesEnabled = enabled; }
    bool AreLinesEnabled() const { return mLinesEnabled; }

    const tDebugPrimitiveBlock& GetBlock(int32_t n) const { return mBlocks[n != 0 ? 1 : 0]; }
    int32_t GetLineBuffer(int32_t n) const { return mLineBuffers[n]; }
    int32_t GetNextLineBuffer() const { return mNextLineBuffer; }
    // What the last PrepareDrawFrame recorded for the next render: its buffer (-1 none) and line count.
    int32_t GetRecordedLineBuffer() const;
    int32_t GetRecordedLineCount() const;
    // The line program's definition id (0 while the shader tables do not hold it).
    static uint32_t GetLineShader();

    // DrawText in the shape the game's text drawer pointers take (duration 0,
    // shown in the debug text display): nothing while no debug renderer exists.
    static void DrawScreenText(float x, float y, const float colour[4], float scale, const char* text);

private:
    void QueueText(float x, float y, const float* colour, const char* text, int32_t length, float duration,
                   bool showAlways, float scale);
    void DrawTextRecords(int32_t pass);
    void DrawAxisLines(const MATRIX44& matrix, float length, float duration, uint8_t flag);
    void DrawTextRecord(float x, float y, const float* colour, const char* text, float scale);

    tDebugPrimitiveBlock* mBlocks;
    int32_t mLineBuffers[NUM_LINE_BUFFERS] = {-1, -1, -1};
    int32_t mNextLineBuffer = 0;
    bool mLinesEnabled = false;
};

// The one instance, made on demand; null until it is made.
cDebugRender* CreateDebugRender();
void DestroyDebugRender();
cDebugRender* GetDebugRender();
