// The debug renderer: queued screen text and 3D lines with lifetimes, one frame behind on the draw side.
#include "library/renderlib/common/debugrender.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>

#include "library/renderlib/common/commandbuffer.h"
#include "library/renderlib/common/drawstate.h"
#include "library/renderlib/common/gfx.h"
#include "library/renderlib/common/renderdebugvariables.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/shaderconstantset.h"
#include "library/systemlib/common/debug.h"

namespace {
// Collects debug text and lines during a frame and draws them through cSubmitRender. The shape
// methods break their figures into single lines, and together with the text these land in block 0.
// EndFrame copies block 0 to block 1 and then ages it. PrepareDrawFrame turns block 1's lines into
// vertices in one of three rotating buffers and publishes buffer and count through gRecordedLines.
// Render submits that pair and draws the text straight from block 1. CreateResource has to run
// before lines can reach a vertex buffer, and ReleaseResources before the object is deleted.
cDebugRender* gDebugRender = nullptr;

// The line buffer and count the draw thread recorded, read by the next main-thread render while the draw
// thread may be preparing the frame after: one word, so that the pair never tears.
std::atomic<uint64_t> gRecordedLines{0xFFFFFFFFull << 32};

// Buffer in the high half, count in the low: buffer 5 with 12 lines gives 0x000000050000000C. The
// casts through uint32_t keep a negative value's sign bits out of the other half, so buffer -1
// becomes 0xFFFFFFFF there, the same as the initial value.
uint64_t PackLines(int32_t buffer, int32_t count) {
    return static_cast<uint64_t>(static_cast<uint32_t>(buffer)) << 32 | static_cast<uint32_t>(count);
}

// Indexed by axis number: x red, y green, z blue, for the world axes as well as for a matrix's
// own.
const float AXIS_COLOURS[3][4] = {{1.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 1.0f}};
const float BLACK[4] = {0.0f, 0.0f, 0.0f, 1.0f};
// The world axes' length, and the axis length of DrawAxes: 0.3 x one foot in metres.
constexpr float WORLD_AXIS_LENGTH = 90.0f;
// Comes to about 0.0914.
constexpr float AXES_LENGTH = 0.3f * 0.3048037f;
// What the shapes that take no lifetime last.
constexpr float SHORT_DURATION = 0.01f;

uint8_t PackColourByte(float component) {
    // Float components x 255, cut to a byte as the colour register takes them.
    const float scaled = std::clamp(component, 0.0f, 1.0f) * 255.0f;
    // The cast truncates, so 0.5 gives 127.5 and then 127. The clamp comes first because
    // converting a float outside the byte's range is undefined.
    return static_cast<uint8_t>(scaled);
}

uint32_t PackARGB(const float* colour) {
    // Input order is r, g, b, a, but alpha goes to the top byte: opaque red {1, 0, 0, 1} packs to
    // 0xFFFF0000.
    return static_cast<uint32_t>(PackColourByte(colour[3])) << 24 |
           static_cast<uint32_t>(PackColourByte(colour[0])) << 16 |
           static_cast<uint32_t>(PackColourByte(colour[1])) << 8 | PackColourByte(colour[2]);
}

// Writes 12 bytes of position and 4 of colour, which must add up to LINE_VERTEX_SIZE. Copying
// bytes avoids any demand on the alignment of the output pointer.
void PutLineVertex(uint8_t* out, const COORD3& position, const float* colour) {
    const float xyz[3] = {position.x, position.y, position.z};
    const uint32_t argb = PackARGB(colour);
    std::memcpy(out, xyz, sizeof(xyz));
    std::memcpy(out + sizeof(xyz), &argb, sizeof(argb));
}

// Keeps in order the records whose duration is still above 0 after the frame time is taken off.
template <typename tRecord, typename tDuration>
int32_t AgeList(tRecord* records, int32_t count, float frameTime, tDuration duration) {
    // Compacts in place. kept never passes i, so a record is only ever copied down over one that
    // has already been looked at.
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i) {
        float& left = duration(records[i]);
        left -= frameTime;
        // Exactly 0 counts as expired, so a record queued with duration 0 goes at its first
        // ageing, even when the frame time is 0.
        if (left > 0.0f) {
            if (kept != i) records[kept] = records[i];
            ++kept;
        }
    }
    return kept;
}

COORD3 Normalised(const COORD3& v) {
    const float length = v.Length();
    // A zero-length vector has no direction; +z stands in for it and avoids a division by zero, so
    // callers always get something usable for coincident points.
    return length > 0.0f ? v / length : COORD3(0.0f, 0.0f, 1.0f);
}

// The box's eight corners from a centre and three half-extent axes, in the order bit 0 = x, 1 = y, 2 = z.
void BoxCorners(const COORD3& centre, const COORD3& x, const COORD3& y, const COORD3& z, COORD3* corners) {
    // Corner 5 is binary 101, hence centre + x - y + z. BOX_EDGES relies on this numbering.
    for (int32_t i = 0; i < 8; ++i) corners[i] = centre + ((i & 1) ? x : -x) + ((i & 2) ? y : -y) + ((i & 4) ? z : -z);
}

// The 12 edges: corner pairs that differ in one bit.
constexpr int32_t BOX_EDGES[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                      {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
}  // namespace

// Both blocks live on the heap because each holds thousands of records. The line buffers stay at
// -1 until CreateResource makes them.
cDebugRender::cDebugRender() : mBlocks(new tDebugPrimitiveBlock[2]) {}

// Frees only the blocks. The vertex buffers must already have been given back, which
// DestroyDebugRender sees to.
cDebugRender::~cDebugRender() { delete[] mBlocks; }

cDebugRender* CreateDebugRender() {
    // Repeated calls return the same instance. Only the object is made here; its vertex buffers
    // need a separate CreateResource call.
    if (!gDebugRender) gDebugRender = new (std::nothrow) cDebugRender();
    return gDebugRender;
}

void DestroyDebugRender() {
    if (!gDebugRender) return;
    // Has to come before the delete, since the buffer handles are held in the object.
    gDebugRender->ReleaseResources();
    delete gDebugRender;
    gDebugRender = nullptr;
    gRecordedLines = PackLines(-1, 0);
}

cDebugRender* GetDebugRender() { return gDebugRender; }

void cDebugRender::DrawScreenText(float x, float y, const float colour[4], float scale, const char* text) {
    if (gDebugRender)
        gDebugRender->DrawText(x, y, colour[0], colour[1], colour[2], colour[3], text, 0.0f, false, scale);
}

// ---- Queueing ----

namespace {
// One line into a block; a full block drops it.
void AppendLine(tDebugPrimitiveBlock& block, const COORD3& start, const COORD3& end, const float* startColour,
                const float* endColour, float duration, uint8_t flag) {
    // Keeps mLineCount within MAX_LINES. At two vertices a line, 8192 lines fill the 16384
    // vertices of a line buffer exactly.
    if (block.mLineCount >= tDebugPrimitiveBlock::MAX_LINES) return;
    tDebugLineRecord& line = block.mLines[block.mLineCount];
    line.mStart = start;
    line.mEnd = end;
    std::memcpy(line.mStartColour, startColour, sizeof(line.mStartColour));
    std::memcpy(line.mEndColour, endColour, sizeof(line.mEndColour));
    line.mFlag = flag;
    // The duration sits in a parallel array at the same index as its line, so whatever moves one
    // must move the other.
    block.mLineDurations[block.mLineCount] = duration;
    ++block.mLineCount;
}
}  // namespace

void cDebugRender::DrawLine(const COORD3& start, const COORD3& end, const float* startColour, const float* endColour,
                            float duration, uint8_t flag) {
    // Queueing touches block 0 only; the line becomes visible to the draw side at the next
    // EndFrame.
    AppendLine(mBlocks[0], start, end, startColour, endColour, duration, flag);
}

void cDebugRender::DrawLineSimple(const COORD3& start, const COORD3& end, const float* colour, float duration,
                                  uint8_t flag) {
    DrawLine(start, end, colour, colour, duration, flag);
}

void cDebugRender::QueueText(float x, float y, const float* colour, const char* text, int32_t length, float duration,
                             bool showAlways, float scale) {
    tDebugPrimitiveBlock& block = mBlocks[0];
    // Text beyond the 768th record is dropped silently, and a text of several lines uses one
    // record for each non-empty line.
    if (block.mTextCount >= tDebugPrimitiveBlock::MAX_TEXTS) return;
    tDebugTextRecord& record = block.mTexts[block.mTextCount++];
    record.mX = x;
    record.mY = y;
    std::memcpy(record.mColour, colour, sizeof(record.mColour));
    // Leaves room for the terminator: a line of 100 characters keeps its first 80. The source is a
    // slice of a longer string, so the terminator has to be written by hand.
    length = std::min(length, tDebugTextRecord::TEXT_LENGTH - 1);
    std::memcpy(record.mText, text, static_cast<size_t>(length));
    record.mText[length] = '\0';
    record.mShowAlways = showAlways ? 1 : 0;
    record.mDuration = duration;
    record.mScale = scale;
}

void cDebugRender::DrawText(float x, float y, float r, float g, float b, float a, const char* text, float duration,
                            bool showAlways, float scale) {
    if (!text) return;
    const float colour[4] = {r, g, b, a};
    // y advances after every line, empty or not: "A\n\nB" at y 0.10 puts A at 0.10 and B at 0.14.
    // An empty string or a trailing newline queues no record of its own.
    for (const char* line = text;; y += 0.02f) {
        const char* end = std::strchr(line, '\n');
        const int32_t length = static_cast<int32_t>(end ? end - line : std::strlen(line));
        if (length > 0) QueueText(x, y, colour, line, length, duration, showAlways, scale);
        if (!end) break;
        line = end + 1;
    }
}

void cDebugRender::DrawCross(const COORD3& centre, float halfSize, const float* colour, float duration, uint8_t flag) {
    const COORD3 axes[3] = {{halfSize, 0.0f, 0.0f}, {0.0f, halfSize, 0.0f}, {0.0f, 0.0f, halfSize}};
    // Each line runs halfSize to either side of the centre, so it is twice halfSize long.
    for (const COORD3& axis : axes) DrawLineSimple(centre - axis, centre + axis, colour, duration, flag);
}

void cDebugRender::DrawBox(const COORD3& a, const COORD3& b, const float* colour, float duration, uint8_t flag) {
    // Any two opposite corners will do, in either order, since a negative half extent only
    // renumbers the corners. For (0,0,0) and (2,4,6) centre and half are both (1,2,3), so corner 0
    // is (0,0,0) and corner 7 is (2,4,6).
    const COORD3 centre = (a + b) * 0.5f;
    const COORD3 half = (b - a) * 0.5f;
    COORD3 corners[8];
    BoxCorners(centre, {half.x, 0.0f, 0.0f}, {0.0f, half.y, 0.0f}, {0.0f, 0.0f, half.z}, corners);
    for (const auto& edge : BOX_EDGES) DrawLineSimple(corners[edge[0]], corners[edge[1]], colour, duration, flag);
}

void cDebugRender::DrawMatrixBox(const MATRIX44& matrix, const float* colour, const float* secondColour, float duration,
                                 uint8_t flag) {
    COORD3 corners[8];
    // The axes are the matrix's columns and are not normalised, so any scale in the matrix sets
    // the size of the box.
    const COORD3 x(matrix.m[0], matrix.m[4], matrix.m[8]);
    const COORD3 y(matrix.m[1], matrix.m[5], matrix.m[9]);
    const COORD3 z(matrix.m[2], matrix.m[6], matrix.m[10]);
    BoxCorners(matrix.GetTranslation(), x, y, z, corners);
    // Each edge in the table goes from the lower corner number to the higher, so colour lies at
    // the negative end of the edge's axis and secondColour at the positive end. A corner can
    // therefore carry both: corner 1 ends edge 0-1 but starts edge 1-3.
    for (const auto& edge : BOX_EDGES)
        DrawLine(corners[edge[0]], corners[edge[1]], colour, secondColour, duration, flag);
}

void cDebugRender::DrawOrientedBox(const COORD3& centre, const COORD3* axes, const float* colour,
                                   const MATRIX44& matrix, float duration) {
    COORD3 corners[8];
    BoxCorners(centre, axes[0], axes[1], axes[2], corners);
    // The box is built in its own space first and each corner is then transformed, so the matrix's
    // rotation, scale and translation apply to centre and axes alike.
    for (COORD3& corner : corners) corner = matrix.TransformPoint(corner);
    for (const auto& edge : BOX_EDGES) DrawLineSimple(corners[edge[0]], corners[edge[1]], colour, duration, 0);
}

void cDebugRender::DrawAxisLines(const MATRIX44& matrix, float length, float duration, uint8_t flag) {
    const COORD3 origin = matrix.GetTranslation();
    for (int32_t axis = 0; axis < 3; ++axis) {
        const COORD3 direction(matrix.m[axis], matrix.m[4 + axis], matrix.m[8 + axis]);
        DrawLineSimple(origin, origin + direction * length, AXIS_COLOURS[axis], duration, flag);
    }
}

void cDebugRender::DrawAxes(const MATRIX44& matrix, float duration, uint8_t flag) {
    DrawAxisLines(matrix, AXES_LENGTH, duration, flag);
}

void cDebugRender::DrawTransformAxes(const MATRIX44& matrix, float length) {
    // SHORT_DURATION gives one frame when the frame time is 0.01 or more. With shorter frames the
    // lines stay longer: at 0.004 they are copied for three frames, so a caller that repeats the
    // call each frame has several sets queued at once.
    DrawAxisLines(matrix, length, SHORT_DURATION, 0);
}

void cDebugRender::DrawArrow(const COORD3& start, const COORD3& end, const float* colour, float duration,
                             uint8_t flag) {
    const COORD3 delta = end - start;
    const float length = delta.Length();
    const COORD3 d = Normalised(delta);
    // Each head stroke is twice the reversed direction plus a sideways part. For d = (0,0,1) the
    // strokes point along (-1,0,-2) and (1,0,-2), about 27 degrees either side of the shaft.
    const COORD3 u1 = Normalised({-d.z - 2.0f * d.x, -d.y, d.x - 2.0f * d.z});
    const COORD3 u2 = Normalised({d.z - 2.0f * d.x, -3.0f * d.y, -d.x - 2.0f * d.z});
    // The head scales with the arrow, a tenth of its length per stroke. When start equals end the
    // length is 0 and all three lines shrink to a point.
    DrawLineSimple(end, end + u1 * (0.1f * length), colour, duration, flag);
    DrawLineSimple(end, end + u2 * (0.1f * length), colour, duration, flag);
    DrawLineSimple(end, start, colour, duration, flag);
}

void cDebugRender::DrawCircle(const COORD3& centre, float startHeading, float radius, const float* angle,
                              const float* colour, float duration, uint8_t flag) {
    const float twoPi = std::bit_cast<float>(TWO_PI_BITS);
    // The angle is read through the pointer without a test, so it must not be null. Its sign is
    // looked at again below to tell a full circle from an arc.
    const float arc = *angle < 0.0f ? twoPi : *angle;
    // A caller's angle that is not a finite number draws nothing; a huge one no more than the line list
    // holds.
    if (!std::isfinite(arc)) return;
    // The product is taken wider than single precision: the full circle's is 16.9999995, 16 segments,
    // where a single-precision product would round up to 17.
    const double segments = static_cast<double>(arc) * std::bit_cast<float>(ARC_SEGMENTS_PER_RADIAN_BITS);
    // The limit is applied while the value is still a double, because a huge arc would not fit the
    // integer conversion.
    const int32_t n = static_cast<int32_t>(std::min(segments, static_cast<double>(tDebugPrimitiveBlock::MAX_LINES)));
    // An arc shorter than one segment, about 0.37 radians, draws nothing at all, not even its two
    // radii.
    if (n <= 0) return;
    const float step = std::bit_cast<float>(ARC_STEP_BITS);
    auto point = [&](float heading) {
        // Heading 0 points along +z and a quarter turn along +x; y stays at the centre's height.
        return centre + COORD3(radius * std::sin(heading), 0.0f, radius * std::cos(heading));
    };
    COORD3 previous = point(startHeading);
    const COORD3 first = previous;
    for (int32_t k = 1; k <= n; ++k) {
        // The last segment goes straight to the arc's end and takes up what the cut segment count
        // left over. A quarter turn of 1.571 gives 4 segments, with points near 0.37, 0.74, 1.11
        // and then 1.571. On the full circle the last segment spans about two steps.
        const float heading = k == n ? startHeading + arc : startHeading + static_cast<float>(k) * step;
        const COORD3 next = point(heading);
        DrawLineSimple(previous, next, colour, duration, flag);
        previous = next;
    }
    // An arc with a given angle is closed to the centre like a slice of a pie; the full circle
    // gets no radii.
    if (*angle >= 0.0f) {
        DrawLineSimple(centre, first, colour, duration, flag);
        DrawLineSimple(centre, previous, colour, duration, flag);
    }
}

void cDebugRender::DrawCylinder(const COORD3& start, const COORD3& end, float radius, const float* colour) {
    constexpr int32_t SIDES = 8;
    const COORD3 axis = Normalised(end - start);
    // Two directions across the axis.
    const COORD3 helper = std::fabs(axis.y) < 0.9f ? COORD3(0.0f, 1.0f, 0.0f) : COORD3(1.0f, 0.0f, 0.0f);
    // The helper must not be parallel to the axis, or the cross product would vanish. World y
    // serves until the axis is nearly vertical; from 0.9 on world x takes over, as the axis's x
    // part is then at most about 0.44.
    const COORD3 across = Normalised(Cross(axis, helper));
    // Needs no normalising: axis and across are perpendicular unit vectors, so their cross product
    // has length 1.
    const COORD3 other = Cross(axis, across);
    // Each side adds one long edge and one piece of each end ring, 24 lines in all. The far long
    // edge is left to the next side, which starts at this one's angle b.
    for (int32_t side = 0; side < SIDES; ++side) {
        const float a = static_cast<float>(side) * (2.0f * PI / SIDES);
        const float b = static_cast<float>(side + 1) * (2.0f * PI / SIDES);
        const COORD3 ra = (across * std::cos(a) + other * std::sin(a)) * radius;
        const COORD3 rb = (across * std::cos(b) + other * std::sin(b)) * radius;
        DrawLineSimple(start + ra, end + ra, colour, SHORT_DURATION, 0);
        DrawLineSimple(start + ra, start + rb, colour, SHORT_DURATION, 0);
        DrawLineSimple(end + ra, end + rb, colour, SHORT_DURATION, 0);
    }
}

void cDebugRender::DrawText3D(const char* text, float x, float y, float z, float r, float g, float b, float a,
                              const float* screenOffset) {
    // The projection happens now, with the matrices current at the time of the call, so the render
    // object must exist already when the text is queued.
    if (!text || !RenderObjectExists()) return;
    cSubmitRender& render = cSubmitRender::Instance();
    MATRIX44 projectView;
    MATRIX44::Multiply(*render.GetProjectionMatrix(), *render.GetViewMatrix(), projectView);
    const COORD4 clip = projectView.TransformCOORD4(COORD4(x, y, z, 1.0f));
    // Behind the camera the depth passes 1; w at or below 0 has no screen position at all.
    if (!(clip.w > 0.0f)) return;
    const float depth = clip.z / clip.w;
    // Written as a negated comparison so that a NaN is turned away as well; the test of w above
    // works the same way.
    if (!(depth < 1.0f)) return;
    // Callers without an offset pass none.
    const float offsetX = screenOffset != nullptr ? screenOffset[0] : 0.0f;
    const float offsetY = screenOffset != nullptr ? screenOffset[1] : 0.0f;
    // Maps -1..1 to 0..1 and moves left by 0.0025 per character to centre the text roughly: 20
    // characters shift it by 0.05. The count covers the whole string, newlines included.
    const float screenX = (clip.x / clip.w + 1.0f) * 0.5f + offsetX - 0.0025f * static_cast<float>(std::strlen(text));
    // Clip space has y upwards and the screen downwards, hence the flip: a ratio of 0.5 lands at
    // 0.25 from the top.
    const float screenY = 1.0f - (clip.y / clip.w + 1.0f) * 0.5f + offsetY;
    DrawText(screenX, screenY, r, g, b, a, text, 0.0f, false, 1.0f);
}

// ---- Frame operations ----

void cDebugRender::EndFrame(float frameTime) {
    tDebugPrimitiveBlock& live = mBlocks[0];
    tDebugPrimitiveBlock& copy = mBlocks[1];
    // The copy precedes the ageing so that a record of duration 0 is still drawn once. With frames
    // of 0.02, a duration of 0.05 is copied at 0.05, 0.03 and 0.01, three frames. Only the used
    // part of each list is copied.
    copy.mTextCount = live.mTextCount;
    std::copy_n(live.mTexts, live.mTextCount, copy.mTexts);
    copy.mLineCount = live.mLineCount;
    std::copy_n(live.mLines, live.mLineCount, copy.mLines);
    std::copy_n(live.mLineDurations, live.mLineCount, copy.mLineDurations);
    copy.mShapeCount = live.mShapeCount;
    std::copy_n(live.mShapes, live.mShapeCount, copy.mShapes);
    copy.mMatrixCountA = live.mMatrixCountA;
    std::copy_n(live.mMatricesA, live.mMatrixCountA, copy.mMatricesA);
    copy.mMatrixCountB = live.mMatrixCountB;
    std::copy_n(live.mMatricesB, live.mMatrixCountB, copy.mMatricesB);

    live.mTextCount = AgeList(live.mTexts, live.mTextCount, frameTime,
                              [](tDebugTextRecord& record) -> float& { return record.mDuration; });
    // The lines keep their durations in a parallel array: both move together.
    int32_t kept = 0;
    // The same compaction as AgeList, written out because one index has to move entries in two
    // arrays.
    for (int32_t i = 0; i < live.mLineCount; ++i) {
        live.mLineDurations[i] -= frameTime;
        if (live.mLineDurations[i] > 0.0f) {
            live.mLines[kept] = live.mLines[i];
            live.mLineDurations[kept] = live.mLineDurations[i];
            ++kept;
        }
    }
    live.mLineCount = kept;
    live.mShapeCount = AgeList(live.mShapes, live.mShapeCount, frameTime,
                               [](tDebugShapeRecord& record) -> float& { return record.mDuration; });
    live.mMatrixCountA = AgeList(live.mMatricesA, live.mMatrixCountA, frameTime,
                                 [](tDebugMatrixRecord& record) -> float& { return record.mDuration; });
    live.mMatrixCountB = AgeList(live.mMatricesB, live.mMatrixCountB, frameTime,
                                 [](tDebugMatrixRecord& record) -> float& { return record.mDuration; });
}

void cDebugRender::PrepareDrawFrame() {
    tDebugPrimitiveBlock& block = mBlocks[1];
    // The world axes go into the draw side's copy, not the live block, so they need no lifetime:
    // the next EndFrame overwrites the copy's count. In a full list they are dropped like any
    // other line.
    if (gDrawAxes) {
        const COORD3 origin(0.0f, 0.0f, 0.0f);
        const COORD3 ends[3] = {
            {WORLD_AXIS_LENGTH, 0.0f, 0.0f}, {0.0f, WORLD_AXIS_LENGTH, 0.0f}, {0.0f, 0.0f, WORLD_AXIS_LENGTH}};
        for (int32_t axis = 0; axis < 3; ++axis)
            AppendLine(block, origin, ends[axis], AXIS_COLOURS[axis], AXIS_COLOURS[axis], 0.0f, 0);
    }
    if (block.mLineCount <= 0 || !RenderObjectExists()) return;
    cSubmitRender& render = cSubmitRender::Instance();
    const int32_t buffer = mLineBuffers[mNextLineBuffer];
    int32_t written = 0;
    // When the lock fails, written stays 0 and the pair recorded below tells Render that there is
    // nothing to draw.
    if (uint8_t* vertices = static_cast<uint8_t*>(render.LockVertexBuffer(buffer, 0, 0, 2))) {
        // With lines switched off the buffer is still locked, unlocked and recorded, with a count
        // of 0.
        if (mLinesEnabled) {
            const int32_t count = std::min(block.mLineCount, tDebugPrimitiveBlock::MAX_LINES);
            for (; written < count; ++written) {
                const tDebugLineRecord& line = block.mLines[written];
                PutLineVertex(vertices + (2 * written) * LINE_VERTEX_SIZE, line.mStart, line.mStartColour);
                PutLineVertex(vertices + (2 * written + 1) * LINE_VERTEX_SIZE, line.mEnd, line.mEndColour);
            }
        }
        render.UnlockVertexBuffer(buffer);
    }
    // Stored after the unlock, so a render that reads the new pair finds its vertices already
    // written.
    gRecordedLines = PackLines(buffer, written);
    // Moving on each time keeps the next fill away from the buffer just recorded, which Render may
    // still be submitting.
    mNextLineBuffer = (mNextLineBuffer + 1) % NUM_LINE_BUFFERS;
}

int32_t cDebugRender::GetRecordedLineBuffer() const { return static_cast<int32_t>(gRecordedLines.load() >> 32); }

// This and GetRecordedLineBuffer load the word separately, so two calls in a row can straddle a
// new recording. Code that needs a matching pair has to load once and split it, as Render does.
int32_t cDebugRender::GetRecordedLineCount() const { return static_cast<int32_t>(gRecordedLines.load() & 0xFFFFFFFFu); }

uint32_t cDebugRender::GetLineShader() {
    return RenderObjectExists() ? cSubmitRender::Instance().FindShaderDefinition(LINE_SHADER_NAME) : 0;
}

void cDebugRender::Render() {
    if (gFinal || !RenderObjectExists()) return;
    cSubmitRender& render = cSubmitRender::Instance();
    // A refused push leaves nothing of ours to pop: popping anyway would take a caller's set off.
    const bool transparency = PushedOnto(render.GetShaderConstantSetStack(), [&] {
        render.PushTransparencyParameters(COORD4(1.0f, 1.0f, 1.0f, 1.0f));
    });
    const uint64_t recorded = gRecordedLines.load();
    const int32_t buffer = static_cast<int32_t>(recorded >> 32);
    const int32_t lines = static_cast<int32_t>(recorded & 0xFFFFFFFFu);
    // PushLayer stands last in the condition so that a layer is pushed only when there is
    // something to draw, and the pop inside the branch always has its push.
    if (lines >= 1 && buffer != -1 && render.PushLayer()) {
        tLayerStackEntry& top = render.GetLayerStackTop();
        top.mLayer = render.GetConfiguredNumber(2);
        top.mSortKey = 0;
        // The count is in vertices, two for each line.
        cGFX::DrawStream0(buffer, PRIM_LINE_LIST, 0, 2 * lines, GetLineShader(), 0, OVERLAY_DRAW_STATE_A,
                          OVERLAY_DRAW_STATE_B);
        render.PopLayer();
    }
    if (mBlocks[1].mTextCount > 0) {
        // Pass 0 lays down the black shadows of all records and pass 1 the coloured text. Whole
        // passes, not pairs per record, submit every shadow ahead of all coloured text.
        for (int32_t pass = 0; pass < 2; ++pass) DrawTextRecords(pass);
    }
    if (transparency) render.PopAndReleaseTransparency();
}

void cDebugRender::DrawTextRecords(int32_t pass) {
    cSubmitRender& render = cSubmitRender::Instance();
    // A refused push returns before anything needs popping. A failed SetRenderPass below only
    // skips the drawing, and the pop at the end still runs.
    if (!render.PushRenderState()) return;
    const int32_t target = render.GetConfiguredNumber(0);
    if (render.SetRenderPass(target, render.GetConfiguredNumber(1), render.GetConfiguredNumber(3), 0, 0, 0, nullptr,
                             nullptr)) {
        tLayerStackEntry& top = render.GetLayerStackTop();
        top.mLayer = render.GetConfiguredNumber(3);
        // Both passes use the same layer and sort key, so their order rests on the order of
        // submission.
        top.mSortKey = 1;
        // The size of one pixel in screen units, 1/1920 across on a target 1920 wide. It offsets
        // the shadow one pixel right and down at any resolution.
        const tTargetSize pixel = render.GetInverseRenderTargetSize(target);
        const tDebugPrimitiveBlock& block = mBlocks[1];
        for (int32_t i = 0; i < block.mTextCount; ++i) {
            const tDebugTextRecord& record = block.mTexts[i];
            // The debug text display shows every record; without it only those shown always.
            if (!record.mShowAlways && !gDrawText) continue;
            const float x = pass == 0 ? record.mX + pixel.mWidth : record.mX;
            const float y = pass == 0 ? record.mY + pixel.mHeight : record.mY;
            DrawTextRecord(x, y, pass == 0 ? BLACK : record.mColour, record.mText, record.mScale);
        }
    }
    render.PopRenderState();
}

void cDebugRender::DrawTextRecord(float x, float y, const float* colour, const char* text, float scale) {
    cSubmitRender& render = cSubmitRender::Instance();
    cSubmitRender::tTextDrawArguments arguments;
    arguments.mDrawStateA = TEXT_DRAW_STATE_A;
    arguments.mDrawStateB = TEXT_DRAW_STATE_B;
    // Looked up by name on every call, which means twice per frame for each record shown, once for
    // the shadow and once for the text.
    arguments.mShader = static_cast<int32_t>(render.FindShaderDefinition(TEXT_SHADER_NAME));
    arguments.mPass = 0;
    COORD3 pen(x, y, 0.0f);
    render.DrawText(-1, pen, colour, text, arguments, scale, 1.0f);
}

void cDebugRender::CreateResource() {
    mNextLineBuffer = 0;
    if (!RenderObjectExists()) return;
    cSubmitRender& render = cSubmitRender::Instance();
    for (int32_t& buffer : mLineBuffers) {
        // Only empty slots are filled, so calling this again does not replace or leak a buffer
        // that already exists.
        if (buffer == -1)
            buffer =
                render.CreateVertexBufferForDeclaration(LINE_BUFFER_VERTICES, LINE_VERTEX_SIZE, 0, LINE_BUFFER_NAME, 0);
    }
}

void cDebugRender::ReleaseResources() {
    if (RenderObjectExists()) {
        for (int32_t& buffer : mLineBuffers) cSubmitRender::Instance().ReleaseVertexBuffer(&buffer);
    }
    // Done even without a render object, so that no stale handle stays behind and a later
    // CreateResource sees every slot as empty.
    for (int32_t& buffer : mLineBuffers) buffer = -1;
    // Without this the next Render could submit lines from a buffer that has just been released.
    gRecordedLines = PackLines(-1, 0);
}

void cDebugRender::Reset() {
    // Clears both blocks, and PrepareDrawFrame uses block 1 on the draw thread, so that thread
    // must be idle here. The vertex buffers, the recorded pair and the lines switch keep their
    // values.
    for (int32_t n = 0; n < 2; ++n) {
        tDebugPrimitiveBlock& block = mBlocks[n];
        std::fill_n(block.mTexts, tDebugPrimitiveBlock::MAX_TEXTS, tDebugTextRecord());
        std::fill_n(block.mLines, tDebugPrimitiveBlock::MAX_LINES, tDebugLineRecord());
        std::fill_n(block.mLineDurations, tDebugPrimitiveBlock::MAX_LINES, 0.0f);
        std::fill_n(block.mShapes, tDebugPrimitiveBlock::MAX_SHAPES, tDebugShapeRecord());
        std::fill_n(block.mMatricesA, tDebugPrimitiveBlock::MAX_MATRICES, tDebugMatrixRecord());
        std::fill_n(block.mMatricesB, tDebugPrimitiveBlock::MAX_MATRICES, tDebugMatrixRecord());
        block.mTextCount = block.mLineCount = block.mShapeCount = block.mMatrixCountA = block.mMatrixCountB = 0;
    }
}
