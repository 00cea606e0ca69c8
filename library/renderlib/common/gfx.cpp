// Debug geometry and screen panels: static buffers made once at graphics start-up, shape builders, the
// immediate-mode batch, textured screen rectangles and the profiler chart panel.
#include "library/renderlib/common/gfx.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "library/renderlib/common/commandbuffer.h"
#include "library/renderlib/common/debugrender.h"
#include "library/renderlib/common/drawstate.h"
#include "library/renderlib/common/renderlibshaderconstantmanager.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/shaderconstantset.h"
#include "library/renderlib/common/texturemanager.h"
#include "library/systemlib/common/chartz.h"
#include "library/systemlib/common/debug.h"
#include "platform/kernel/kernel.h"

// In these statics -1 stands for no handle. Init tests its buffers against it, and Unlock tests
// mBatchBuffer before touching the device.
int32_t cGFX::mFullScreenPoly = -1;
int32_t cGFX::mFullScreenTransposePoly = -1;
int32_t cGFX::mFullScreenTransposeDeclaration = -1;
int32_t cGFX::mDebugRectangle2d = -1;
int32_t cGFX::mChartzVertexBuffer = -1;
int32_t cGFX::mSphere = -1;
int32_t cGFX::mCone = -1;
int32_t cGFX::mCylinder = -1;
int32_t cGFX::mCube = -1;
// The batch fields describe the buffer last handed out by Begin. They change only once a buffer
// has been created and locked, so a failed Begin leaves the earlier values in place.
int32_t cGFX::mBatchBuffer = -1;
int32_t cGFX::mBatchPrimitive = 0;
int32_t cGFX::mBatchVertices = 0;
// The cursor and the room move together: each accepted write advances the cursor by its size in
// bytes and takes the same number off the room.
uint8_t* cGFX::mDebugGeometryCursor = nullptr;
int64_t cGFX::mDebugGeometryRoom = 0;

namespace {
// Two triangles of a unit quad, as texture corners.
constexpr float QUAD_TRIANGLE_CORNERS[6][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 1}};
// Element sizes of the layouts the builders write, for buffers made before the shader tables hold the
// standard formats' shaders.
constexpr int32_t TEXTURED_VERTEX_SIZE = cGFX::TEXTURED_FLOATS * 4;
// Three floats of four bytes: the two corner coordinates and an index carried as a float.
constexpr int32_t CORNER_VERTEX_SIZE = 12;
// The panel's background: blend add of source alpha and inverse source alpha, no depth write, depth
// test always.
constexpr uint32_t PANEL_DRAW_STATE_A = 0xF190u;
constexpr uint32_t PANEL_DRAW_STATE_B = 0x77u;
constexpr int32_t WHITE_SYSTEM_TEXTURE = cSubmitRender::WHITE_SYSTEM_TEXTURE;
// Used as a scale colour this leaves a texture unchanged; the captions take it as their text
// colour.
const float WHITE[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// The lock is a function-local static, built on first use, so it doesn't depend on the order in
// which other statics are constructed. MakeBuffer, Begin and the debug geometry cursor all share
// it.
kernel::cCriticalSection& BatchLock() {
    static kernel::cCriticalSection lock;
    return lock;
}

// The size comes from the slot's declaration; zero or a negative size selects the fallback.
int32_t StandardVertexSize(int32_t slot, int32_t fallback) {
    cSubmitRender& render = cSubmitRender::Instance();
    const int32_t size = render.GetVertexDeclarationSize(render.GetStandardVertexFormat(slot).mDeclaration);
    return size > 0 ? size : fallback;
}

// The pointer is taken by reference, so consecutive calls write one after another without the
// caller advancing it.
void PutFloats(float*& out, std::initializer_list<float> values) {
    for (const float value : values) *out++ = value;
}

// A textured vertex of the shape builders: position and a texture coordinate pair.
void PutTextured(float*& out, float x, float y, float z, float u, float v) {
    // A null pointer writes nothing and stays null. The builders rely on this to run once just for
    // their vertex count before a buffer exists.
    if (out) PutFloats(out, {x, y, z, u, v});
}

// A buffer of that many vertices filled by the writer under the lock; -1 when none could be made.
template <typename tWriter>
int32_t MakeBuffer(const char* name, int32_t vertices, int32_t vertexSize, tWriter write) {
    cSubmitRender& render = cSubmitRender::Instance();
    // A creation failure returns before the lock is entered, so that path has nothing to leave.
    const int32_t buffer = render.CreateVertexBufferForDeclaration(vertices, vertexSize, 0, name, cGFX::CREATION_FLAGS);
    if (buffer == -1) return -1;
    BatchLock().Enter();
    if (void* data = render.LockVertexBuffer(buffer, 0, 0, 2)) {
        // The writer runs while the buffer is locked and before this function returns, which is
        // why callers can pass lambdas that capture their arguments by reference.
        write(static_cast<uint8_t*>(data));
        render.UnlockVertexBuffer(buffer);
    }
    BatchLock().Leave();
    return buffer;
}

// The debug overlay render target with viewport 0, on the debug text's layer under its text.
bool SelectOverlayPass(cSubmitRender& render) {
    // This changes the current pass and the top of the layer stack, so callers put it between
    // PushRenderState and PopRenderState. On false they skip the draw but still pop.
    if (!render.SetRenderPass(render.GetConfiguredNumber(0), 0, render.GetConfiguredNumber(3), 0, 0, 0, nullptr,
                              nullptr))
        return false;
    render.GetLayerStackTop().mSortKey = 0;
    return true;
}

// The description's world matrices for one draw, put back afterwards.
struct tWorldMatrices {
    // Only the pointer is put into the description, nothing is copied, so the matrices have to
    // stay valid while this object lives.
    explicit tWorldMatrices(const COORD4* matrices, int32_t count)
        : mDescription(cSubmitRender::Instance().GetDrawDescription()),
          mMatrices(mDescription.mWorldMatrices),
          mCount(mDescription.mWorldMatrixCount) {
        mDescription.mWorldMatrices = matrices;
        mDescription.mWorldMatrixCount = count;
    }
    // Restoring in the destructor covers every way out of the scope. The object must be a named
    // local: an unnamed temporary would be destroyed, and the old matrices restored, before the
    // draw ran.
    ~tWorldMatrices() {
        mDescription.mWorldMatrices = mMatrices;
        mDescription.mWorldMatrixCount = mCount;
    }
    // Declared first because members are initialised in declaration order, and the two below are
    // read through this reference.
    tDrawDescription& mDescription;
    const COORD4* mMatrices;
    int32_t mCount;
};

// The matrix in the frame's constant memory; null when it does not fit.
const COORD4* FrameMatrix(const MATRIX44& matrix) {
    // A 4x4 matrix takes four COORD4s. Callers test the result and skip their draw when it is
    // null.
    COORD4* copy = cSubmitRender::Instance().AllocateCOORD4s(4);
    if (copy) std::memcpy(copy, matrix.m, sizeof(matrix.m));
    return copy;
}
}  // namespace

// ---- Start-up and shutdown ----

void cGFX::WriteFullScreenPolys(void*) {
    // Init calls this directly for the first fill and also registers it as a device callback, so
    // it must be able to run again at any time on the existing handles.
    cSubmitRender& render = cSubmitRender::Instance();
    // The two texture-coordinate orientations: u along x, or u along y.
    const int32_t buffers[2] = {mFullScreenPoly, mFullScreenTransposePoly};
    for (int32_t n = 0; n < 2; ++n) {
        float* out = static_cast<float*>(render.LockVertexBuffer(buffers[n], 0, 0, 2));
        // A buffer that can't be locked is skipped and the other is still written.
        if (!out) continue;
        // Listed in triangle strip order: top left, top right, bottom left, bottom right.
        const float corners[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
        for (const auto& corner : corners) {
            // The second buffer swaps the pair: the corner (1, 0) gets the texture coordinates (1,
            // 0) in the first buffer and (0, 1) in the transposed one.
            const float u = n == 0 ? corner[0] : corner[1];
            const float v = n == 0 ? corner[1] : corner[0];
            // Maps the unit square to -1 to 1 with y turned over: the corner (0, 0) goes to (-1,
            // 1) and (1, 1) goes to (1, -1).
            PutTextured(out, 2.0f * corner[0] - 1.0f, 1.0f - 2.0f * corner[1], 0.0f, u, v);
        }
        render.UnlockVertexBuffer(buffers[n]);
    }
}

// Every buffer is attempted even after one has failed, and the result is judged at the end. The
// handles that were made are kept after a false return, and Shutdown is what releases them.
bool cGFX::Init() {
    if (!RenderObjectExists()) return false;
    cSubmitRender& render = cSubmitRender::Instance();
    const cSubmitRender::tStandardVertexFormat& textured = render.GetStandardVertexFormat(SLOT_TEXTURED);
    const int32_t texturedSize = StandardVertexSize(SLOT_TEXTURED, TEXTURED_VERTEX_SIZE);
    mFullScreenPoly =
        render.CreateVertexBufferForDeclaration(4, texturedSize, 0, FULL_SCREEN_POLY_NAME, CREATION_FLAGS);
    mFullScreenTransposePoly =
        render.CreateVertexBufferForDeclaration(4, texturedSize, 0, FULL_SCREEN_TRANSPOSE_POLY_NAME, CREATION_FLAGS);
    // This reference is held from here until Shutdown, unlike the declarations that Begin and
    // DrawStream0 take and give back within one call.
    mFullScreenTransposeDeclaration = render.AcquireVertexDeclaration(textured.mDefinitionId, textured.mPass);
    // The handles must be set before this call, because the writer reads them from the statics and
    // not from an argument.
    WriteFullScreenPolys(nullptr);
    render.RegisterDeviceCallback(WriteFullScreenPolys, 4, nullptr);

    mDebugRectangle2d =
        MakeBuffer(DEBUG_RECTANGLE_NAME, 4, StandardVertexSize(SLOT_RECTANGLE, CORNER_VERTEX_SIZE), [](uint8_t* data) {
            // The third component numbers the corners 0 to 3. The order is that of a triangle
            // strip, which is how DrawScreenRectangle draws these four vertices.
            const float corners[4][3] = {{0, 0, 0}, {0, 1, 1}, {1, 0, 2}, {1, 1, 3}};
            std::memcpy(data, corners, sizeof(corners));
        });
    const int32_t chartSize = StandardVertexSize(SLOT_CHART, CORNER_VERTEX_SIZE);
    // The stride is captured by value because the loop below places each vertex by it rather than
    // packing them.
    mChartzVertexBuffer = MakeBuffer(CHARTZ_BUFFER_NAME, CHART_VERTICES, chartSize, [chartSize](uint8_t* data) {
        // Two triangles per quad; the third component is the quad's bar in the batch.
        const auto& corners = QUAD_TRIANGLE_CORNERS;
        for (int32_t quad = 0; quad < CHART_QUADS; ++quad) {
            for (int32_t corner = 0; corner < 6; ++corner) {
                const float vertex[3] = {corners[corner][0], corners[corner][1], static_cast<float>(quad)};
                // With a 12-byte stride, corner 3 of quad 2 is vertex 6 * 2 + 3 = 15, at byte 180,
                // and holds (1, 0, 2).
                std::memcpy(data + (6 * quad + corner) * chartSize, vertex, sizeof(vertex));
            }
        }
    });
    // Twenty slices and ten stacks make 9 bands of 40 vertices, 360 in all.
    mSphere = CreateSphere(1.0f, 20, 10, SLOT_TEXTURED);
    mCone = CreateCone(1.0f, 1.0f, 20);
    mCylinder = CreateCylinder(1.0f, 1.0f, 20);
    // The argument is half extents, so this cube runs from -1 to 1 on each axis and has edges of
    // length 2.
    mCube = CreateCube(COORD3(1.0f, 1.0f, 1.0f));
    const int32_t buffers[] = {mFullScreenPoly,   mFullScreenTransposePoly,
                               mDebugRectangle2d, mChartzVertexBuffer,
                               mSphere,           mCone,
                               mCylinder,         mCube};
    return std::none_of(std::begin(buffers), std::end(buffers), [](int32_t buffer) { return buffer == -1; });
}

// The counterpart of Init. The release calls take the addresses of the statics rather than the
// handles' values.
void cGFX::Shutdown() {
    if (!RenderObjectExists()) return;
    cSubmitRender& render = cSubmitRender::Instance();
    render.ReleaseVertexDeclaration(&mFullScreenTransposeDeclaration);
    for (int32_t* buffer : {&mFullScreenPoly, &mFullScreenTransposePoly, &mDebugRectangle2d, &mChartzVertexBuffer,
                            &mSphere, &mCone, &mCylinder, &mCube})
        render.ReleaseVertexBuffer(buffer);
    // Names the same function and null context that Init registered.
    render.UnregisterDeviceCallback(WriteFullScreenPolys, nullptr);
}

// ---- The immediate-mode batch ----

void* cGFX::Begin(int32_t primitive, uint32_t shader, int32_t pass, int32_t vertexCount) {
    if (!RenderObjectExists()) return nullptr;
    cDrawRender& render = *cDrawRender::DrawInstance();
    // The declaration is taken only to learn the vertex stride and is given back at once;
    // DrawStream0 acquires its own for a draw.
    int32_t declaration = render.AcquireVertexDeclaration(shader, pass);
    const int32_t vertexSize = render.GetVertexDeclarationSize(declaration);
    render.ReleaseVertexDeclaration(&declaration);
    // On success the function returns with this lock still entered, so the batch fields and the
    // mapped memory stay with the calling thread. The failure path below leaves it before
    // returning null.
    BatchLock().Enter();
    // An unknown vertex size or an empty batch counts as a failed creation and takes the same way
    // out as a failed lock.
    const int32_t buffer = vertexSize > 0 && vertexCount > 0 ? render.CreateVertexBufferForDeclaration(
                                                                   vertexCount, vertexSize, 0, TEMP_BUFFER_NAME, 0)
                                                             : -1;
    void* data = buffer != -1 ? render.LockVertexBuffer(buffer, 0, 0, 2) : nullptr;
    if (!data) {
        // The release call wants a pointer to a handle it can change, and buffer is const, so it
        // gets a copy. The copy is -1 when creation was what failed.
        int32_t unused = buffer;
        render.ReleaseVertexBuffer(&unused);
        BatchLock().Leave();
        return nullptr;
    }
    // A frame's 513th and later buffers go through the handle release list (three frames) instead.
    render.QueueDeferredVertexBufferRelease(buffer);
    mBatchBuffer = buffer;
    mBatchPrimitive = primitive;
    mBatchVertices = 0;
    return data;
}

// Returns the handle for the draw that follows, or -1 when no batch has been started. The handle
// isn't cleared here, so it can still be read afterwards.
int32_t cGFX::Unlock() {
    if (mBatchBuffer != -1 && RenderObjectExists()) cSubmitRender::Instance().UnlockVertexBuffer(mBatchBuffer);
    return mBatchBuffer;
}

// ---- The debug geometry cursor ----

void cGFX::LockDebugGeometry() { BatchLock().Enter(); }
// This is the same critical section the batch uses, so writing through the cursor and building a
// batch exclude each other between threads.
void cGFX::UnlockDebugGeometry() { BatchLock().Leave(); }

void cGFX::SetDebugGeometryCursor(void* cursor, int64_t room) {
    mDebugGeometryCursor = static_cast<uint8_t*>(cursor);
    // Room is counted in bytes. A null cursor or a negative room becomes zero, which makes the
    // writer refuse any data.
    mDebugGeometryRoom = cursor != nullptr && room > 0 ? room : 0;
}

// A write is all or nothing. With 30 bytes of room two 12-byte positions fit and leave 6; the
// third returns false and moves neither cursor nor room.
bool cGFX::WriteDebugGeometry(const void* bytes, int32_t size) {
    // The room is what the locked buffer holds: a writer never passes its end.
    if (mDebugGeometryCursor == nullptr || size < 0 || size > mDebugGeometryRoom) return false;
    std::memcpy(mDebugGeometryCursor, bytes, static_cast<size_t>(size));
    mDebugGeometryCursor += size;
    mDebugGeometryRoom -= size;
    return true;
}

// Appends 12 bytes. The caller must have set the cursor, and false means the vertex didn't fit.
bool WriteDebugVertexPosition(const COORD3& position) {
    const float vertex[3] = {position.x, position.y, position.z};
    return cGFX::WriteDebugGeometry(vertex, sizeof(vertex));
}

// Appends 20 bytes in the layout PutTextured writes: position first, then the texture pair.
bool AppendVertexPositionUV(const COORD3& position, float u, float v) {
    const float vertex[5] = {position.x, position.y, position.z, u, v};
    return cGFX::WriteDebugGeometry(vertex, sizeof(vertex));
}

// ---- Shape builders ----

int32_t cGFX::WriteSphere(float* out, float radius, int32_t slices, int32_t stacks) {
    // Fewer than two would divide by zero in the slices - 1 and stacks - 1 below. Clamping here,
    // and not in the caller, keeps the counting run and the writing run in agreement.
    slices = std::max(slices, 2);
    stacks = std::max(stacks, 2);
    // The strips carry slot 0's texture coordinates (longitude / 2 pi, latitude / pi), so that the
    // buffer's stride and what is written agree.
    int32_t written = 0;
    // The bands need no stitching vertices. A band ends at longitude 2 pi on its lower edge and
    // the next starts at longitude 0 on that same latitude, which is the same point, so the
    // triangles between them collapse. Each band has an even number of vertices, so the winding
    // carries over too.
    for (int32_t band = 0; band < stacks - 1; ++band) {
        for (int32_t slice = 0; slice < slices; ++slice) {
            // The first and last slice lie on the same meridian but have u of 0 and 1, so the
            // texture closes without running backwards across the seam.
            const float longitude = static_cast<float>(slice) / static_cast<float>(slices - 1) * 2.0f * PI;
            for (int32_t edge = 0; edge < 2; ++edge) {
                // Latitude is measured from the +z pole: 0 there and pi at the opposite one. The
                // two edges alternate, upper then lower, to form the strip.
                const float latitude = static_cast<float>(band + edge) / static_cast<float>(stacks - 1) * PI;
                PutTextured(out, radius * std::sin(latitude) * std::cos(longitude),
                            radius * std::sin(latitude) * std::sin(longitude), radius * std::cos(latitude),
                            longitude / (2.0f * PI), latitude / PI);
                ++written;
            }
        }
    }
    return written;
}

int32_t cGFX::WriteCone(float* out, float radius, float height, int32_t sides) {
    // Three sides are the fewest that enclose a volume, and the clamp also keeps the step's
    // divisor above zero.
    sides = std::max(sides, 3);
    const float step = 2.0f * PI / static_cast<float>(sides);
    // The shape is centred on the origin along y, from -height / 2 to height / 2.
    const float base = -height * 0.5f;
    float a = 0.0f;
    for (int32_t side = 0; side < sides; ++side, a += step) {
        const float b = a + step;
        const float u = radius * std::cos(a);
        // Each side gives two triangles over the same rim edge. With the apex at the base height
        // it is a slice of the bottom disc; with the apex at the top it is a piece of the slanted
        // wall.
        for (const float apex : {base, height * 0.5f}) {
            // All six vertices of a side share one texture pair, made of the first rim point's x
            // and the base height.
            PutTextured(out, 0.0f, apex, 0.0f, u, base);
            PutTextured(out, u, base, radius * std::sin(a), u, base);
            PutTextured(out, radius * std::cos(b), base, radius * std::sin(b), u, base);
        }
    }
    // Two triangles a side, so 20 sides give 120 vertices. The count uses the clamped number of
    // sides.
    return 6 * sides;
}

int32_t cGFX::WriteCylinder(float* out, float radius, float height, int32_t sides) {
    sides = std::max(sides, 3);
    const float step = 2.0f * PI / static_cast<float>(sides);
    const float bottom = -height * 0.5f;
    const float top = height * 0.5f;
    float a = 0.0f;
    for (int32_t side = 0; side < sides; ++side, a += step) {
        const float b = a + step;
        const float ax = radius * std::cos(a), az = radius * std::sin(a);
        const float bx = radius * std::cos(b), bz = radius * std::sin(b);
        // One slice of the bottom disc and one of the top disc, each a triangle from the axis to
        // the rim edge.
        for (const float y : {bottom, top}) {
            PutTextured(out, 0.0f, y, 0.0f, ax, bottom);
            PutTextured(out, ax, y, az, ax, bottom);
            PutTextured(out, bx, y, bz, ax, bottom);
        }
        // The wall between the discs is a quad split into two triangles along the diagonal from
        // the top of a to the bottom of b.
        PutTextured(out, ax, bottom, az, ax, bottom);
        PutTextured(out, bx, bottom, bz, ax, bottom);
        PutTextured(out, ax, top, az, ax, bottom);
        PutTextured(out, ax, top, az, ax, bottom);
        PutTextured(out, bx, top, bz, ax, bottom);
        PutTextured(out, bx, bottom, bz, ax, bottom);
    }
    // Six vertices for the discs and six for the wall, so 20 sides give 240.
    return 12 * sides;
}

int32_t cGFX::WriteCube(float* out, const COORD3& half) {
    // Per face: its axis, the sign, and the two axes across it; two triangles with texture corners 0 and 1.
    for (int32_t axis = 0; axis < 3; ++axis) {
        for (const float sign : {-1.0f, 1.0f}) {
            // The other two axes in cyclic order: for axis 2 these are 0 and 1.
            const int32_t across[2] = {(axis + 1) % 3, (axis + 2) % 3};
            for (const auto& corner : QUAD_TRIANGLE_CORNERS) {
                float position[3];
                position[axis] = sign;
                position[across[0]] = 2.0f * corner[0] - 1.0f;
                // Multiplying by the sign mirrors one direction on the negative faces. Without it
                // opposite faces would have opposite winding when seen from outside, and back-face
                // culling would drop one of each pair.
                position[across[1]] = (2.0f * corner[1] - 1.0f) * sign;
                PutTextured(out, position[0] * half.x, position[1] * half.y, position[2] * half.z, corner[0],
                            corner[1]);
            }
        }
    }
    // Three axes, two signs and six corners. CreateCube sizes its buffer with the same number.
    return 36;
}

int32_t cGFX::CreateSphere(float radius, int32_t slices, int32_t stacks, int32_t slot) {
    // The counting run: with a null pointer the builder goes through its loops without writing. It
    // must get the same slices and stacks as the run that writes.
    const int32_t vertices = WriteSphere(nullptr, radius, slices, stacks);
    // The stride is never smaller than what the builder writes, so the packed vertices fit in the
    // buffer before they are spread out.
    const int32_t size = std::max(StandardVertexSize(slot, TEXTURED_VERTEX_SIZE), TEXTURED_VERTEX_SIZE);
    return MakeBuffer("cGFX::CreateSphere", vertices, size, [&](uint8_t* data) {
        // Written packed, then spread to the buffer's stride when it is wider.
        float* out = reinterpret_cast<float*>(data);
        WriteSphere(out, radius, slices, stacks);
        // Runs from the last vertex down, because the spread data grows over the packed data. With
        // a stride of 24, vertex 1 moves from byte 20 to 24 and would cover the start of vertex 2
        // at byte 40 if that had not moved already. Vertex 0 is in place from the start.
        for (int32_t i = vertices - 1; i > 0 && size != TEXTURED_VERTEX_SIZE; --i)
            std::memmove(data + i * size, data + i * TEXTURED_VERTEX_SIZE, TEXTURED_VERTEX_SIZE);
    });
}

// The counting run of the same builder sizes the buffer, so a change to the triangles in WriteCone
// needs no second change here.
int32_t cGFX::CreateCone(float radius, float height, int32_t sides) {
    return MakeBuffer("cGFX::CreateCone", WriteCone(nullptr, radius, height, sides), TEXTURED_VERTEX_SIZE,
                      [&](uint8_t* data) { WriteCone(reinterpret_cast<float*>(data), radius, height, sides); });
}

// As with the cone, the stride is the packed textured vertex, so the builder can write straight
// into the buffer.
int32_t cGFX::CreateCylinder(float radius, float height, int32_t sides) {
    return MakeBuffer("cGFX::CreateCylinder", WriteCylinder(nullptr, radius, height, sides), TEXTURED_VERTEX_SIZE,
                      [&](uint8_t* data) { WriteCylinder(reinterpret_cast<float*>(data), radius, height, sides); });
}

int32_t cGFX::CreateCube(const COORD3& halfExtents) {
    return MakeBuffer("cGFX::CreateCube", 36, TEXTURED_VERTEX_SIZE,
                      [&](uint8_t* data) { WriteCube(reinterpret_cast<float*>(data), halfExtents); });
}

// The latitudes are fractions of pi: 0 to 1 covers the whole sphere and 0 to 0.5 the half on the
// +z side. The segments count both ways, so the caller must provide room for 2 * segments *
// (segments - 1) vertices; 16 segments need 480.
int32_t cGFX::BuildSphereStrips(uint8_t* out, const COORD3& centre, float radius, int32_t segments, float firstLatitude,
                                float lastLatitude, uint32_t colour) {
    // One segment would divide by zero in the two steps below. This builder returns nothing where
    // WriteSphere clamps.
    if (segments < 2) return 0;
    const float bandStep = (lastLatitude - firstLatitude) * PI / static_cast<float>(segments - 1);
    const float longitudeStep = 2.0f * PI / static_cast<float>(segments - 1);
    int32_t written = 0;
    for (int32_t band = 0; band < segments - 1; ++band) {
        const float latitudes[2] = {firstLatitude * PI + static_cast<float>(band) * bandStep,
                                    firstLatitude * PI + static_cast<float>(band + 1) * bandStep};
        for (int32_t j = 0; j < segments; ++j) {
            const float longitude = static_cast<float>(j) * longitudeStep;
            for (const float latitude : latitudes) {
                const float position[3] = {centre.x + radius * std::sin(latitude) * std::cos(longitude),
                                           centre.y + radius * std::sin(latitude) * std::sin(longitude),
                                           centre.z + radius * std::cos(latitude)};
                // The output is a byte pointer, so the floats and the colour are copied in instead
                // of stored through cast pointers. The colour lands at byte 12.
                std::memcpy(out, position, sizeof(position));
                std::memcpy(out + sizeof(position), &colour, sizeof(colour));
                out += cSubmitRender::DEBUG_SPHERE_VERTEX_SIZE;
                ++written;
            }
        }
    }
    return written;
}

// ---- Drawing ----

void cGFX::DrawStream0(int32_t buffer, int32_t primitive, int32_t firstVertex, int32_t vertexCount, uint32_t shader,
                       int32_t pass, uint32_t drawStateA, uint32_t drawStateB) {
    cSubmitRender& render = cSubmitRender::Instance();
    // The declaration is held across the draw and released after it. There is no test for the
    // render object here, so callers make it first.
    int32_t declaration = render.AcquireVertexDeclaration(shader, pass);
    render.SetStreamSource(0, buffer);
    render.SetVertexDeclaration(declaration);
    render.DrawPrimitives(primitive, firstVertex, vertexCount, drawStateA, drawStateB, static_cast<int32_t>(shader),
                          pass, 0);
    render.ReleaseVertexDeclaration(&declaration);
}

// Draws nothing when there is no render object or when the frame's constant memory can't hold the
// matrix.
void cGFX::DrawVertexBuffer(int32_t buffer, int32_t primitive, int32_t firstVertex, int32_t vertexCount,
                            const MATRIX44& world, uint32_t shader, int32_t pass, uint32_t drawStateA,
                            uint32_t drawStateB) {
    if (!RenderObjectExists()) return;
    const COORD4* matrix = FrameMatrix(world);
    if (!matrix) return;
    const tWorldMatrices matrices(matrix, 1);
    DrawStream0(buffer, primitive, firstVertex, vertexCount, shader, pass, drawStateA, drawStateB);
}

namespace {
// A screen rectangle of the debug overlay render target: the rectangle buffer on stream 0 with the
// texture in slot 0, placed by the pushed rectangle constants (position, size and the texture transform),
// scaled by the colour. The render state is put back afterwards.
void DrawScreenRectangle(cSubmitRender& render, int32_t texture, const float* position, const float* size,
                         const MATRIX44& transform, const float* colour, uint32_t shader, int32_t pass,
                         uint32_t drawStateA, uint32_t drawStateB) {
    // Once this push has succeeded every path runs down to the matching pop, so a refused pass or
    // a missing constant manager leaves the state stack balanced.
    if (!render.PushRenderState()) return;
    cRenderLibShaderConstantManager* constants = render.GetRenderLibShaderConstantManager();
    const COORD4* identity = FrameMatrix(MATRIX44());
    if (SelectOverlayPass(render) && identity && constants) {
        // The world matrix is the identity because the rectangle is placed by its constants, not
        // by a transform.
        const tWorldMatrices matrices(identity, 1);
        render.SetTexture(0, texture);
        render.SetTextureState(0, 2);
        // Only what was pushed is popped: a refused push would otherwise pop a caller's set.
        cShaderConstantSetStack* stack = render.GetShaderConstantSetStack();
        // PushedOnto reports whether the set really went onto the stack, and each pop below
        // depends on its own result.
        const bool rect = PushedOnto(stack, [&] { constants->PushMirrorTexCoords(position, size, transform); });
        const bool transparency = PushedOnto(stack, [&] {
            render.PushTransparencyParameters(COORD4(colour[0], colour[1], colour[2], colour[3]));
        });
        cGFX::DrawStream0(cGFX::mDebugRectangle2d, PRIM_TRIANGLE_STRIP, 0, 4, shader, pass, drawStateA, drawStateB);
        // Popped in the reverse order of the pushes, since both sets live on one stack.
        if (transparency) render.PopAndReleaseTransparency();
        if (rect) render.PopAndReleaseDebugRect();
    }
    render.PopRenderState();
}

// A caption above a screen rectangle.
void QueueCaption(const float* position, const char* text) {
    // Screen y grows downwards, so subtracting the offset moves the text up. Without a debug
    // renderer the caption is dropped.
    if (cDebugRender* debug = GetDebugRender())
        debug->DrawText(position[0], position[1] - cGFX::CAPTION_OFFSET, WHITE[0], WHITE[1], WHITE[2], WHITE[3], text,
                        0.0f, false, cGFX::CAPTION_SCALE);
}

// The texture's record when the cube views can show it: null for -1 (nothing to caption; the rectangle is
// still drawn) and false for a texture that is not a cube map, which a cube sampler cannot read.
bool CubeViewTexture(cSubmitRender& render, int32_t texture, const char* caller, const tTexture** record) {
    *record = texture != -1 ? render.GetTexture(texture) : nullptr;
    // A null record passes this test as well, so true doesn't promise a record. Callers check it
    // again before they build a caption.
    if (*record && !(*record)->mHWTexture.mCube) {
        dbPrintf("%s: texture \"%s\" is not a cube map; not drawn\n", caller, (*record)->mName);
        return false;
    }
    return true;
}

// Per face: the major axis, and the axes along which the face's coordinates run across and down (-1 to 1),
// as the device addresses cube faces.
struct tCubeFaceAxes {
    float mMajor[3];
    float mAcross[3];
    float mDown[3];
};
// In the order +x, -x, +y, -y, +z, -z. The names and the cross cells below use the same index, so
// the three tables must be changed together.
constexpr tCubeFaceAxes CUBE_FACE_AXES[cGFX::NUM_CUBE_FACES] = {
    {{1, 0, 0}, {0, 0, -1}, {0, -1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, -1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
    {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, 0, 1}, {1, 0, 0}, {0, -1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, -1, 0}},
};
}  // namespace

const char* const cGFX::CUBE_FACE_NAMES[NUM_CUBE_FACES] = {"right", "left", "top", "bottom", "front", "back"};
// Column and row of each face in the unfolded cross. The middle row reads left, front, right,
// back, with top and bottom above and below front.
const int32_t cGFX::CUBE_CROSS_CELLS[NUM_CUBE_FACES][2] = {{2, 1}, {0, 1}, {1, 0}, {1, 2}, {1, 1}, {3, 1}};

void cGFX::DrawTexture2D(int32_t texture, const float* position, const float* size, bool caption, const float* colour,
                         uint32_t drawStateA, uint32_t drawStateB) {
    if (!RenderObjectExists()) return;
    cSubmitRender& render = cSubmitRender::Instance();
    const cSubmitRender::tStandardVertexFormat& format = render.GetStandardVertexFormat(SLOT_RECTANGLE);
    // A default matrix leaves the texture coordinates as they are; the cube views pass a face
    // transform through the same parameter.
    DrawScreenRectangle(render, texture, position, size, MATRIX44(), colour, format.mDefinitionId, format.mPass,
                        drawStateA, drawStateB);
    // Looked up only for the caption. The rectangle has already been drawn, with or without a
    // record.
    const tTexture* record = texture != -1 ? render.GetTexture(texture) : nullptr;
    if (caption && record) {
        char text[128];
        // snprintf cuts the text to the array, so a long texture name shortens the caption and can
        // push the size off its end.
        std::snprintf(text, sizeof(text), "name=%s, size=%ix%ix%i", record->mName, record->mHWTexture.mWidth,
                      record->mHWTexture.mHeight, record->mMipCount);
        QueueCaption(position, text);
    }
}

MATRIX44 cGFX::CubeFaceTransform(int32_t face) {
    MATRIX44 transform;
    // An index outside the table returns the default matrix instead of reading past the end.
    if (face < 0 || face >= NUM_CUBE_FACES) return transform;
    // direction = major + s across + t down with s = 2u - 1 and t = 2v - 1, written in u, v and 1.
    const tCubeFaceAxes& axes = CUBE_FACE_AXES[face];
    for (int32_t row = 0; row < 3; ++row) {
        // For face 0 the rows become (0, 0, 1), (0, -2, 1) and (-2, 0, 1). The centre u = v = 0.5
        // then gives the direction (1, 0, 0), and the corner u = v = 0 gives (1, 1, 1).
        transform.At(row, 0) = 2.0f * axes.mAcross[row];
        transform.At(row, 1) = 2.0f * axes.mDown[row];
        transform.At(row, 2) = axes.mMajor[row] - axes.mAcross[row] - axes.mDown[row];
        transform.At(row, 3) = 0.0f;
    }
    return transform;
}

void cGFX::DrawCubeFace(int32_t texture, int32_t face, const float* position, const float* size, bool caption) {
    if (!RenderObjectExists()) return;
    // Tested here because the face also indexes the name table for the caption, and so that a bad
    // index is reported rather than drawn with a default transform.
    if (face < 0 || face >= NUM_CUBE_FACES) {
        dbPrintf("cGFX::DrawCubeFace: %d is not a cube face; not drawn\n", face);
        return;
    }
    cSubmitRender& render = cSubmitRender::Instance();
    const tTexture* record = nullptr;
    // Runs before anything is pushed or drawn, so returning here needs no clean-up.
    if (!CubeViewTexture(render, texture, "cGFX::DrawCubeFace", &record)) return;
    DrawScreenRectangle(render, texture, position, size, CubeFaceTransform(face), WHITE,
                        render.FindShaderDefinition(CUBE_SHADER_NAME), 0, OVERLAY_DRAW_STATE_A, OVERLAY_DRAW_STATE_B);
    if (caption && record) {
        char text[128];
        std::snprintf(text, sizeof(text), "name=%s, side=%s", record->mName, CUBE_FACE_NAMES[face]);
        QueueCaption(position, text);
    }
}

void cGFX::DrawCubeTexture(int32_t texture, const float* position, const float* size, bool caption) {
    if (!RenderObjectExists()) return;
    cSubmitRender& render = cSubmitRender::Instance();
    const tTexture* record = nullptr;
    // Checked once for the whole cross. Left to DrawCubeFace alone, a wrong texture would print
    // its message six times.
    if (!CubeViewTexture(render, texture, "cGFX::DrawCubeTexture", &record)) return;
    const float cell[2] = {size[0] / CUBE_CROSS_COLUMNS, size[1] / CUBE_CROSS_ROWS};
    for (int32_t face = 0; face < NUM_CUBE_FACES; ++face) {
        // With cells of 100 by 100 the front face, in cell (1, 1), starts 100 right of and 100
        // below the panel's corner.
        const float at[2] = {position[0] + cell[0] * static_cast<float>(CUBE_CROSS_CELLS[face][0]),
                             position[1] + cell[1] * static_cast<float>(CUBE_CROSS_CELLS[face][1])};
        // The faces are drawn without captions, so only the one below, for the whole texture,
        // appears.
        DrawCubeFace(texture, face, at, cell, false);
    }
    if (caption && record) {
        char text[128];
        std::snprintf(text, sizeof(text), "name=%s, size=%ix%i", record->mName, record->mHWTexture.mWidth,
                      record->mHWTexture.mHeight);
        QueueCaption(position, text);
    }
}

// ---- The chart panel ----

namespace {
// One list of bars drawn in batches of the chart buffer's quads.
void DrawBars(cSubmitRender& render, const COORD4* bars, int32_t count, const float* colour) {
    const cSubmitRender::tStandardVertexFormat& format = render.GetStandardVertexFormat(cGFX::SLOT_CHART);
    for (int32_t first = 0; first < count; first += cGFX::CHART_QUADS) {
        // If the buffer held 100 quads, 250 bars would go out as batches of 100, 100 and 50.
        const int32_t batch = std::min(count - first, cGFX::CHART_QUADS);
        // A refused push gives up the remaining bars too; the batches already drawn stay.
        if (!render.PushRenderState()) return;
        const bool transparency = PushedOnto(render.GetShaderConstantSetStack(), [&] {
            render.PushTransparencyParameters(COORD4(colour[0], colour[1], colour[2], colour[3]));
        });
        if (SelectOverlayPass(render)) {
            // Three registers a world matrix: the bars fill whole matrices' worth of registers.
            const tWorldMatrices matrices(bars + first, (batch + 2) / 3);
            // Each batch starts again at vertex 0, because the bar index stored in the vertices
            // counts from the start of the batch. The pointer to the bars is what moves on.
            cGFX::DrawStream0(cGFX::mChartzVertexBuffer, PRIM_TRIANGLE_LIST, 0, 6 * batch, format.mDefinitionId,
                              format.mPass, PANEL_DRAW_STATE_A, PANEL_DRAW_STATE_B);
        }
        // Pushed before the pass was selected, so it is popped whether or not the batch was drawn.
        if (transparency) render.PopAndReleaseTransparency();
        render.PopRenderState();
    }
}
}  // namespace

tChartPanelStatistics DrawProfilerChartPanel(const tChartPanel& panel) {
    tChartPanelStatistics statistics;
    cChartzCounter* counter = panel.mCounter;
    const int32_t history = gChartzManager.mHistoryLength;
    // The panel leaves out the five newest frames before the current one, so a history of five or
    // fewer has nothing to show. The early returns hand back the statistics in their default
    // state.
    if (!counter || !counter->mValues || history <= 5 || !RenderObjectExists()) return statistics;
    cSubmitRender& render = cSubmitRender::Instance();
    const float pixel = render.GetInverseRenderTargetSize(render.GetConfiguredNumber(0)).mWidth;
    // Written as a negated comparison so that NaN is refused along with zero and negative widths,
    // before the division below.
    if (!(pixel > 0.0f)) return statistics;
    // One bar per pixel, capped by the history. A panel 0.25 wide on a target 1920 pixels wide has
    // 480 columns, but a history of 256 limits it to 251.
    const float columns = std::min(panel.mWidth / pixel, static_cast<float>(history - 5));
    const int32_t n = columns > 0.0f ? static_cast<int32_t>(columns) : 0;

    const float position[2] = {panel.mX, panel.mY};
    const float size[2] = {panel.mWidth, panel.mHeight};
    // Drawn before the bars so that they land on top, and drawn even when there are no samples.
    cGFX::DrawTexture2D(render.GetSystemTexture(WHITE_SYSTEM_TEXTURE), position, size, false, panel.mBackground,
                        PANEL_DRAW_STATE_A, PANEL_DRAW_STATE_B);

    // Frames current - n - 5 to current - 6: the slot being written is never read.
    auto slot = [history](int64_t frame) { return static_cast<int32_t>(((frame % history) + history) % history); };
    // The slot mapping takes the remainder twice because C++ keeps the sign: with a history of
    // 256, frame -3 gives -3, then 253. Its result is never negative, so -1 here matches no slot
    // and a counter without a tracker is read to the end.
    const int32_t writing = counter->mFrameTracker ? slot(counter->mFrameTracker->mFrame) : -1;
    const int64_t current = panel.mCurrentFrame;
    float* samples = n > 0 ? new float[static_cast<size_t>(n)] : nullptr;
    // Summed in double so that small samples aren't lost against a large running total.
    double sum = 0.0;
    // Exactly n frames, oldest first: with current at 1000 and n at 100 these are 895 to 994. With
    // n at 0 the loop doesn't run, so the null sample array is never touched.
    for (int64_t frame = current - n - 5; frame <= current - 6; ++frame) {
        // Ends the whole read, not just this frame, so mSamples can be less than n. The code below
        // uses mSamples for that reason.
        if (slot(frame) == writing) break;
        const float sample = counter->mValues[slot(frame)];
        samples[statistics.mSamples++] = sample;
        statistics.mSmallest = std::min(statistics.mSmallest, sample);
        statistics.mLargest = std::max(statistics.mLargest, sample);
        sum += sample;
    }
    statistics.mAverage = statistics.mSamples > 0 ? static_cast<float>(sum / statistics.mSamples) : 0.0f;
    // Must come before the bars are built, since ScaleForDisplay below should work with a range
    // that has seen this panel's largest sample.
    counter->UpdateRange(statistics.mLargest);

    COORD4* bars[2] = {nullptr, nullptr};
    if (statistics.mSamples > 0) {
        // Each list has room for all the samples, because every one of them may fall on the same
        // colour.
        bars[0] = render.AllocateCOORD4s(statistics.mSamples);
        bars[1] = render.AllocateCOORD4s(statistics.mSamples);
    }
    // If either allocation failed no bars are drawn, but the background and the legend still
    // appear.
    if (bars[0] && bars[1]) {
        const float bottom = panel.mY + panel.mHeight;
        for (int32_t k = 0; k < statistics.mSamples; ++k) {
            const float height = panel.mHeight * counter->ScaleForDisplay(samples[k]);
            const int32_t list = counter->UsesSecondColour(samples[k]) ? 1 : 0;
            // The horizontal place comes from k, the position in time, while each list is filled
            // without gaps. A bar of the second colour therefore keeps its column between its
            // neighbours. The components are left, top, width and height.
            bars[list][statistics.mBars[list]++] =
                COORD4(panel.mX + static_cast<float>(k) * pixel, bottom - height, pixel, height);
        }
        // The colour is a constant for a whole draw, so each colour needs its own list and its own
        // draws.
        for (int32_t list = 0; list < 2; ++list)
            DrawBars(render, bars[list], statistics.mBars[list], panel.mBarColours[list]);
    }
    // There is no return between the allocation and this point, and deleting null does nothing
    // when n was 0.
    delete[] samples;

    char legend[1024];  // the debug text cuts what it queues to its record
    std::snprintf(legend, sizeof(legend), "%s: %6.2f, %6.2f, %6.2f", counter->mName, statistics.mSmallest,
                  statistics.mLargest, statistics.mAverage);
    // The legend starts at the panel's lower edge and is queued even when no samples were read.
    if (cDebugRender* debug = GetDebugRender())
        debug->DrawText(panel.mX, panel.mY + panel.mHeight, 1.0f, 1.0f, 1.0f, 1.0f, legend, 0.0f, false, 1.0f);
    return statistics;
}

// The white texture multiplied by the colour gives a plain fill, blended by the colour's alpha
// with the same draw state as the chart's background.
void DrawGFXRectangle(float x, float y, float width, float height, const float colour[4]) {
    if (!RenderObjectExists()) return;
    const float position[2] = {x, y};
    const float size[2] = {width, height};
    cGFX::DrawTexture2D(cSubmitRender::Instance().GetSystemTexture(WHITE_SYSTEM_TEXTURE), position, size, false, colour,
                        PANEL_DRAW_STATE_A, PANEL_DRAW_STATE_B);
}

void DrawGFXChart(cChartzCounter& counter, float x, float y, float width, float height) {
    tChartPanel panel;
    panel.mCounter = &counter;
    panel.mX = x;
    panel.mY = y;
    panel.mWidth = width;
    panel.mHeight = height;
    // Without a tracker the frame is 0, so the panel asks for negative frames, which its slot
    // mapping wraps into the history.
    panel.mCurrentFrame = counter.mFrameTracker ? counter.mFrameTracker->mFrame : 0;
    // The colours stay at the panel type's defaults, and the returned statistics are dropped.
    DrawProfilerChartPanel(panel);
}
