// The byte form of an occluder mesh and one view of it that the render fuzz target reads and its seed
// tool writes: the face count at byte 44, eight vertices from byte 52, sixteen 36-byte faces (plane,
// vertex count, four vertex indices) from byte 148, then the eye, the view direction and the view
// index. Little-endian; a short input reads as zeros past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "library/renderlib/common/occluder.h"

namespace fuzzrender {

// Converts an occluder mesh and a view of it to and from one fixed byte layout. ReadOccluderInput
// pulls every field through cWordReader, which fills in zeros past the end, while
// WriteOccluderInput puts the same fields at the same offsets into a zeroed, full-size buffer.
// Both directions share the offsets below, so a layout change has to be made in the reader and the
// writer together.
constexpr size_t OCCLUDER_FACE_COUNT_AT = 44;
constexpr size_t OCCLUDER_VERTICES_AT = 52;
constexpr size_t OCCLUDER_FACES_AT = 148;
constexpr size_t OCCLUDER_FACE_SIZE = 36;
// With sixteen faces the view starts at 148 + 36 * 16 = 724 and the whole input is 752 bytes.
constexpr size_t OCCLUDER_VIEW_AT = OCCLUDER_FACES_AT + OCCLUDER_FACE_SIZE * OCCLUDER_MAX_FACES;
constexpr size_t OCCLUDER_INPUT_SIZE = OCCLUDER_VIEW_AT + 28;

struct tOccluderView {
    COORD3 mEye;
    COORD3 mDirection;
    int32_t mViewIndex = 0;
};

// Borrows the bytes without copying them, so they must outlive the reader.
class cWordReader {
public:
    cWordReader(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
    uint32_t Word(size_t at) const {
        uint32_t value = 0;
        // The bound is tested per byte, so a word cut by the end keeps its low bytes: with 46
        // bytes of input, the word at 44 has its upper half zero.
        for (size_t i = 0; i < 4; ++i)
            if (at + i < mSize) value |= static_cast<uint32_t>(mData[at + i]) << (8 * i);
        return value;
    }
    int32_t Int(size_t at) const { return static_cast<int32_t>(Word(at)); }
    float Float(size_t at) const {
        const uint32_t word = Word(at);
        float value;
        // Copies the bits unchanged, so any pattern can come out, NaN and infinity included.
        std::memcpy(&value, &word, 4);
        return value;
    }
    COORD3 Point(size_t at) const { return {Float(at), Float(at + 4), Float(at + 8)}; }

private:
    const uint8_t* mData;
    size_t mSize;
};

inline void ReadOccluderInput(const uint8_t* data, size_t size, tOccluderMesh* mesh, tOccluderView* view) {
    const cWordReader in(data, size);
    // Counts and indices are stored as read, negative or oversized values too; the loops below run
    // to the array limits and do not depend on them.
    mesh->mFaceCount = in.Int(OCCLUDER_FACE_COUNT_AT);
    for (int32_t v = 0; v < OCCLUDER_MAX_VERTICES; ++v) mesh->mVertices[v] = in.Point(OCCLUDER_VERTICES_AT + 12 * v);
    for (int32_t f = 0; f < OCCLUDER_MAX_FACES; ++f) {
        const size_t at = OCCLUDER_FACES_AT + OCCLUDER_FACE_SIZE * f;
        tOccluderFace& face = mesh->mFaces[f];
        face.mPlane = COORD4(in.Point(at), in.Float(at + 12));
        face.mVertexCount = in.Int(at + 16);
        for (int32_t i = 0; i < OCCLUDER_FACE_MAX_VERTICES; ++i) face.mVertices[i] = in.Int(at + 20 + 4 * i);
    }
    view->mEye = in.Point(OCCLUDER_VIEW_AT);
    view->mDirection = in.Point(OCCLUDER_VIEW_AT + 12);
    view->mViewIndex = in.Int(OCCLUDER_VIEW_AT + 24);
}

// Overwrites in place and never grows the vector, so at + 4 must not exceed its size.
inline void PutWord(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}
inline void PutFloat(std::vector<uint8_t>& bytes, size_t at, float value) {
    uint32_t word;
    std::memcpy(&word, &value, 4);
    PutWord(bytes, at, word);
}
inline void PutPoint(std::vector<uint8_t>& bytes, size_t at, const COORD3& p) {
    PutFloat(bytes, at, p.x);
    PutFloat(bytes, at + 4, p.y);
    PutFloat(bytes, at + 8, p.z);
}

inline std::vector<uint8_t> WriteOccluderInput(const tOccluderMesh& mesh, const tOccluderView& view) {
    // Sizing the buffer first makes every offset below valid; bytes 0 to 43 and 48 to 51 are not
    // written again and stay zero.
    std::vector<uint8_t> bytes(OCCLUDER_INPUT_SIZE, 0);
    PutWord(bytes, OCCLUDER_FACE_COUNT_AT, static_cast<uint32_t>(mesh.mFaceCount));
    for (int32_t v = 0; v < OCCLUDER_MAX_VERTICES; ++v)
        PutPoint(bytes, OCCLUDER_VERTICES_AT + 12 * v, mesh.mVertices[v]);
    // Writes all face slots, including those past mFaceCount.
    for (int32_t f = 0; f < OCCLUDER_MAX_FACES; ++f) {
        const size_t at = OCCLUDER_FACES_AT + OCCLUDER_FACE_SIZE * f;
        const tOccluderFace& face = mesh.mFaces[f];
        PutPoint(bytes, at, face.mPlane.XYZ());
        PutFloat(bytes, at + 12, face.mPlane.w);
        PutWord(bytes, at + 16, static_cast<uint32_t>(face.mVertexCount));
        for (int32_t i = 0; i < OCCLUDER_FACE_MAX_VERTICES; ++i)
            PutWord(bytes, at + 20 + 4 * i, static_cast<uint32_t>(face.mVertices[i]));
    }
    PutPoint(bytes, OCCLUDER_VIEW_AT, view.mEye);
    PutPoint(bytes, OCCLUDER_VIEW_AT + 12, view.mDirection);
    PutWord(bytes, OCCLUDER_VIEW_AT + 24, static_cast<uint32_t>(view.mViewIndex));
    return bytes;
}

}  // namespace fuzzrender
