/*
 * Blends each vertex of one vertex buffer by up to four weighted matrices on the CPU and writes
 * the result to a second buffer. CPUSkinMesh takes strides and counts from the buffers' records
 * and hands over to the position path or the position-and-normal path. Both paths have
 * tSkinBuffers check the layout and lock the two buffers, run Blend over each vertex, then unlock.
 * Nothing is kept between calls; the buffers are reached through the render object's vertex buffer
 * manager.
 */
#include "library/renderlib/pc/skinner.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/vertexbuffermanager.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"

namespace {

constexpr const char* SOURCE = "library/renderlib/pc/skinner";
constexpr int32_t LOCK_READ = 1;
constexpr int32_t LOCK_WRITE = 2;
// Three floats. A source vertex therefore has its position at byte 0, weights at 12, indices at 28
// and its remaining fields from 32, which the destination holds from 12.
constexpr int32_t POSITION_BYTES = 12;
constexpr int32_t WEIGHTS = POSITION_BYTES;       // four floats after the position
constexpr int32_t INDICES = POSITION_BYTES + 16;  // four bytes after the weights

// Copied through memcpy because a vertex's bytes need not be aligned for float at an arbitrary
// stride.
COORD3 Read3(const uint8_t* bytes) {
    float v[3];
    std::memcpy(v, bytes, sizeof(v));
    return {v[0], v[1], v[2]};
}
void Write3(uint8_t* bytes, const COORD3& v) {
    const float f[3] = {v.x, v.y, v.z};
    std::memcpy(bytes, f, sizeof(f));
}

// The two buffers locked whole, and how many vertices of the strides both hold; false (nothing locked)
// when the strides do not fit each other or the vertex, or a buffer cannot be locked.
struct tSkinBuffers {
    // There is no destructor to release the locks: after a successful Lock, each way out of the
    // caller has to call Unlock. mIn and mOut are for use only between the two.
    cVertexBufferManager* mManager = nullptr;
    int32_t mSource = -1;
    int32_t mDestination = -1;
    const uint8_t* mIn = nullptr;
    uint8_t* mOut = nullptr;
    int64_t mVertices = 0;

    bool Lock(int32_t vertexCount, int32_t sourceStride, int32_t source, int32_t destinationStride, int32_t destination,
              int32_t destinationBytes) {
        // A 24-byte destination vertex needs a 44-byte source vertex. Together with the
        // destinationBytes test below, this makes the source stride at least 32, so weights and
        // indices lie inside the vertex and the divisions below cannot be by zero.
        if (sourceStride != destinationStride + SKINNER_SOURCE_EXTRA_BYTES) {
            dbAssertFailed("src_stride == dest_stride + sizeof( float ) * 4 + sizeof( unsigned char ) * 4", SOURCE,
                           __LINE__);
            return false;
        }
        mManager = cSubmitRender::Instance().GetVertexBufferManager();
        if (mManager == nullptr || destinationStride < destinationBytes || vertexCount <= 0) return false;
        const tVertexBufferRecord& in = mManager->GetObject(source);
        const tVertexBufferRecord& out = mManager->GetObject(destination);
        // Capacity is counted in bytes and then in whole vertices of the given stride, so a
        // partial vertex at the end is dropped. The products are taken in 64 bits to keep large
        // buffers from overflowing.
        mVertices = std::min({static_cast<int64_t>(vertexCount),
                              static_cast<int64_t>(in.mCount) * in.mElementSize / sourceStride,
                              static_cast<int64_t>(out.mCount) * out.mElementSize / destinationStride});
        if (mVertices <= 0) return false;
        mIn = static_cast<const uint8_t*>(mManager->Lock(source, 0, 0, LOCK_READ));
        if (mIn == nullptr) return false;
        mOut = static_cast<uint8_t*>(mManager->Lock(destination, 0, 0, LOCK_WRITE));
        // The source is already locked here and must be given back, since callers do not call
        // Unlock after a false.
        if (mOut == nullptr) {
            mManager->Unlock(source);
            return false;
        }
        mSource = source;
        mDestination = destination;
        return true;
    }
    // Valid only after Lock returned true; before that the manager may be null and the handles are
    // -1.
    void Unlock() {
        mManager->Unlock(mSource);
        mManager->Unlock(mDestination);
    }
};

// The weighted sum over a vertex's four influences of what each matrix makes of the value.
template <typename tApply>
COORD3 Blend(const uint8_t* vertex, int32_t matrixCount, tApply apply) {
    float weights[4];
    std::memcpy(weights, vertex + WEIGHTS, sizeof(weights));
    COORD3 sum;
    for (int32_t k = 0; k < 4; ++k) {
        // An index is an unsigned byte, 0 to 255, so only the upper bound needs a test.
        const int32_t index = vertex[INDICES + k];
        if (index >= matrixCount) continue;  // no such matrix to read
        // Weights are not rescaled: x results of 10 and 20 with weights 0.25 and 0.75 give 17.5,
        // but if the second influence is skipped the sum stays 2.5.
        sum += apply(index) * weights[k];
    }
    return sum;
}

}  // namespace

void SkinPositions(int32_t vertexCount, int32_t sourceStride, int32_t sourceVertexBuffer, int32_t destinationStride,
                   int32_t destinationVertexBuffer, const MATRIX44* matrices, int32_t matrixCount) {
    tSkinBuffers buffers;
    // The null test comes first, so returning here leaves no buffer locked.
    if (matrices == nullptr || !buffers.Lock(vertexCount, sourceStride, sourceVertexBuffer, destinationStride,
                                             destinationVertexBuffer, POSITION_BYTES))
        return;
    for (int64_t v = 0; v < buffers.mVertices; ++v) {
        const uint8_t* in = buffers.mIn + v * sourceStride;
        const COORD3 p = Read3(in);
        // Writes just the first 12 bytes of each destination vertex; later fields are not filled
        // from the source.
        Write3(buffers.mOut + v * destinationStride,
               Blend(in, matrixCount, [&](int32_t m) { return matrices[m].TransformPoint(p); }));
    }
    buffers.Unlock();
}

void SkinPositionsAndNormals(int32_t vertexCount, int32_t sourceStride, int32_t sourceVertexBuffer,
                             int32_t destinationStride, int32_t destinationVertexBuffer, const MATRIX44* matrices,
                             int32_t matrixCount) {
    // Tested before locking, and also keeps a zero or negative count away from the array
    // allocation below.
    if (matrices == nullptr || matrixCount <= 0) return;
    tSkinBuffers buffers;
    if (!buffers.Lock(vertexCount, sourceStride, sourceVertexBuffer, destinationStride, destinationVertexBuffer,
                      2 * POSITION_BYTES))
        return;
    // Normals go through the inverse transposes, so that they stay perpendicular under scaling.
    auto* normalMatrices = new (MAP_RENDER, 0, MEM_TEMP, 16) MATRIX44[matrixCount];
    if (normalMatrices == nullptr) {
        buffers.Unlock();
        return;
    }
    // Done once per matrix, not per vertex, on a copy because the caller's matrices are const.
    // With a scale of 2 along x, the normal (1, 1, 0) becomes (0.5, 1, 0), still perpendicular to
    // the surface direction (1, -1, 0), which becomes (2, -1, 0).
    for (int32_t i = 0; i < matrixCount; ++i) {
        MATRIX44 inverse = matrices[i];
        inverse.Invert();
        for (int32_t r = 0; r < 4; ++r)
            for (int32_t c = 0; c < 4; ++c) normalMatrices[i].At(r, c) = inverse.At(c, r);
    }
    for (int64_t v = 0; v < buffers.mVertices; ++v) {
        const uint8_t* in = buffers.mIn + v * sourceStride;
        uint8_t* out = buffers.mOut + v * destinationStride;
        const COORD3 p = Read3(in);
        // The source's fields after its inserted bytes are the destination's after its position.
        const COORD3 n = Read3(in + POSITION_BYTES + SKINNER_SOURCE_EXTRA_BYTES);
        Write3(out, Blend(in, matrixCount, [&](int32_t m) { return matrices[m].TransformPoint(p); }));
        Write3(out + POSITION_BYTES,
               Blend(in, matrixCount, [&](int32_t m) { return normalMatrices[m].TransformVector(n); }));
    }
    delete[] normalMatrices;
    buffers.Unlock();
}

void CPUSkinMesh(bool normals, int32_t sourceVertexBuffer, int32_t destinationVertexBuffer, const MATRIX44* matrices,
                 int32_t matrixCount) {
    cVertexBufferManager* manager = cSubmitRender::Instance().GetVertexBufferManager();
    if (manager == nullptr) return;
    // A handle outside the table reads as handle 0, as the records do.
    const tVertexBufferRecord& source = manager->GetObject(sourceVertexBuffer);
    const tVertexBufferRecord& destination = manager->GetObject(destinationVertexBuffer);
    // The strides below come from the record GetObject returned, so the handle that gets locked
    // must name that same record.
    const int32_t sourceHandle = manager->GetRecord(sourceVertexBuffer) != nullptr ? sourceVertexBuffer : 0;
    const int32_t destinationHandle =
        manager->GetRecord(destinationVertexBuffer) != nullptr ? destinationVertexBuffer : 0;
    // Counts elements; Lock limits it again by bytes and refuses zero.
    const int32_t count = std::min(source.mCount, destination.mCount);
    if (normals)
        SkinPositionsAndNormals(count, source.mElementSize, sourceHandle, destination.mElementSize, destinationHandle,
                                matrices, matrixCount);
    else
        SkinPositions(count, source.mElementSize, sourceHandle, destination.mElementSize, destinationHandle, matrices,
                      matrixCount);
}
