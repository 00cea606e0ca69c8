// Small routines that live with the render back end but serve gameplay code: the edges of a set of
// convex polygons for the zone debug display, pair toggling, quaternion and pose records, the bone chain
// solver's target record, and the copy of an actor's per-instance data into its data texture.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

// A set of convex polygons: a vertex list and, per polygon, a run of indices into it. The runs follow
// one another in the index list.
struct tConvexPolygonSet {
    // Flags bit 1: the zone debug display draws the set's edges.
    static constexpr uint32_t FLAG_DRAW_EDGES = 1u << 1;
    int32_t mPolygonCount = 0;
    uint32_t mFlags = 0;
    const COORD3* mVertices = nullptr;
    int32_t mVertexCount = 0;
    const int32_t* mIndices = nullptr;
    int32_t mIndexCount = 0;
    const int32_t* mRunLengths = nullptr;  // one per polygon
};

// Bit 1 of the set's flags word.
bool GetPolygonSetFlagBit1(const tConvexPolygonSet& set);
// One debug line per edge of every polygon, the last vertex joined back to the first, colour
// (1, 1, 0.5, 1) for 0.01 s. A run that reaches past the index list ends the drawing, and an edge with
// an index outside the vertex list is skipped, so data read from a zone never reads outside it. The
// lines drawn; none without a debug renderer.
int32_t DrawPolygonEdges(const tConvexPolygonSet& set);

// A list of pairs, each stored second value first.
struct tTogglePair {
    int32_t mB = 0;
    int32_t mA = 0;
};
// Removes the pair (a, b) by moving the last pair into its place, or appends it when the list does not
// hold it. The list holds capacity pairs: a full list appends nothing. Whether the list holds the pair
// afterwards.
bool TogglePair(int32_t* count, tTogglePair* pairs, int32_t capacity, int32_t a, int32_t b);

// The quaternion divided by its length; a zero quaternion gives the identity (0, 0, 0, 1).
QUAT NormaliseQuaternion(const QUAT& quaternion);

// A pose record of twelve values: a position whose fourth component is a scale, a second vector, two
// identifying words, a weight and a flag byte.
struct tPoseRecord {
    COORD4 mPosition{0.0f, 0.0f, 0.0f, 1.0f};
    COORD4 mVector;
    int32_t mId = 0;
    int32_t mSubId = 0;
    float mWeight = 0.0f;
    uint8_t mFlag = 0;
};
// Vectors 0, scale component 1.0, the other fields 0.
void InitPoseRecord(tPoseRecord& record);
// The result reset first, then position and vector blended as a x (1 - t) + b x t (the scale component
// stays 1.0), the identifying words and the flag byte from a when a's weight is above 0, else from b.
void BlendPoseRecord(tPoseRecord& result, const tPoseRecord& a, const tPoseRecord& b, float t);

// What a bone chain solve is aimed with; setting it starts the solver's target table afresh.
struct tChainTargetRecord {
    int32_t mId = 0;
    const void* mPointer = nullptr;
    int32_t mValue = 0;
};
void SetChainTargetRecord(tChainTargetRecord& record, int32_t id);
void SetChainTargetRecord(tChainTargetRecord& record, int32_t id, const void* pointer, int32_t value);

// Both words to -1: nothing cached.
void SetCachedPair(int32_t (&pair)[2]);

// An actor's per-instance data and the texture whose level 0 carries it to its shaders.
struct tActorInstanceData {
    static constexpr int32_t INSTANCE_BYTES = 48;
    int32_t mTexture = -1;
    int32_t mCount = 0;
    const void* mData = nullptr;  // mCount records of INSTANCE_BYTES
};
// Locks level 0 of the data texture, copies count x 48 bytes to its start and unlocks it. Refused
// (false, logged) when the data would not fit level 0 or the texture cannot be locked.
bool CopyInstanceDataToTexture(const tActorInstanceData& data);
