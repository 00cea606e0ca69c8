// The byte form of a world's convex volumes and one query of them that the render fuzz target reads and
// its seed tool writes: the list's count, the query limit, the mask, the remembered key and a cached
// index (five words), the two corner points and a sphere (ten floats), then up to 64 volume records of
// 115 words each (key, plane count, sixteen planes of four floats, sixteen triples of corner selectors,
// mask). Little-endian; a short input reads as zeros past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/render/occludermesh.h"
#include "source/common/render/convexvolumes.h"

namespace fuzzrender {

constexpr size_t VOLUME_QUERY_SIZE = 15 * 4;
constexpr size_t VOLUME_RECORD_SIZE = 115 * 4;

struct tVolumeQuery {
    int32_t mListCount = 0;
    int32_t mLimit = 0;
    uint32_t mMask = 0;
    int32_t mRememberedKey = -1;
    int32_t mCachedIndex = -1;
    float mCorners[2][3] = {};
    float mCentre[3] = {};
    float mRadius = 0.0f;
};

// The volumes the input holds whole, at most the list's 64; returns how many.
inline int32_t ReadWorldVolumeInput(const uint8_t* data, size_t size, tVolumeQuery* query, tConvexVolumeList* list) {
    const cWordReader in(data, size);
    query->mListCount = in.Int(0);
    query->mLimit = in.Int(4);
    query->mMask = in.Word(8);
    query->mRememberedKey = in.Int(12);
    query->mCachedIndex = in.Int(16);
    for (int32_t i = 0; i < 6; ++i) query->mCorners[i / 3][i % 3] = in.Float(20 + 4 * i);
    for (int32_t i = 0; i < 3; ++i) query->mCentre[i] = in.Float(44 + 4 * i);
    query->mRadius = in.Float(56);
    int32_t read = 0;
    for (; read < tConvexVolumeList::MAX_VOLUMES; ++read) {
        const size_t at = VOLUME_QUERY_SIZE + VOLUME_RECORD_SIZE * static_cast<size_t>(read);
        if (size < at + VOLUME_RECORD_SIZE) break;
        tConvexVolumeRecord& volume = list->mVolumes[read];
        volume.mKey = in.Word(at);
        volume.mPlaneCount = in.Int(at + 4);
        for (int32_t p = 0; p < tConvexVolumeRecord::MAX_PLANES; ++p)
            for (int32_t c = 0; c < 4; ++c) volume.mPlanes[p][c] = in.Float(at + 8 + 16 * p + 4 * c);
        for (int32_t p = 0; p < tConvexVolumeRecord::MAX_PLANES; ++p)
            for (int32_t c = 0; c < 3; ++c) volume.mCornerSelectors[p][c] = in.Int(at + 264 + 12 * p + 4 * c);
        volume.mMask = in.Word(at + 456);
    }
    list->mCount = query->mListCount;
    return read;
}

inline void PutWord(std::vector<uint8_t>& bytes, uint32_t value) {
    for (int32_t i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
inline void PutFloat(std::vector<uint8_t>& bytes, float value) {
    uint32_t word;
    std::memcpy(&word, &value, 4);
    PutWord(bytes, word);
}

inline std::vector<uint8_t> WriteWorldVolumeInput(const tVolumeQuery& query,
                                                  const std::vector<tConvexVolumeRecord>& volumes) {
    std::vector<uint8_t> bytes;
    PutWord(bytes, static_cast<uint32_t>(query.mListCount));
    PutWord(bytes, static_cast<uint32_t>(query.mLimit));
    PutWord(bytes, query.mMask);
    PutWord(bytes, static_cast<uint32_t>(query.mRememberedKey));
    PutWord(bytes, static_cast<uint32_t>(query.mCachedIndex));
    for (int32_t i = 0; i < 6; ++i) PutFloat(bytes, query.mCorners[i / 3][i % 3]);
    for (float value : query.mCentre) PutFloat(bytes, value);
    PutFloat(bytes, query.mRadius);
    for (const tConvexVolumeRecord& volume : volumes) {
        PutWord(bytes, volume.mKey);
        PutWord(bytes, static_cast<uint32_t>(volume.mPlaneCount));
        for (const auto& plane : volume.mPlanes)
            for (float value : plane) PutFloat(bytes, value);
        for (const auto& selectors : volume.mCornerSelectors)
            for (int32_t value : selectors) PutWord(bytes, static_cast<uint32_t>(value));
        PutWord(bytes, volume.mMask);
    }
    return bytes;
}

}  // namespace fuzzrender
