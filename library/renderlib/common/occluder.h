// Occlusion volumes: the region that a small convex occluder mesh hides from an eye, as planes that
// objects are tested against. The zone code owns the meshes and entries and builds one volume per
// occluder and view; a mesh comes from zone data, so it is checked before anything is written.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

constexpr int32_t OCCLUDER_MAX_VERTICES = 8;
constexpr int32_t OCCLUDER_MAX_FACES = 16;
constexpr int32_t OCCLUDER_FACE_MAX_VERTICES = 4;
constexpr int32_t OCCLUDER_MAX_EDGES = 30;
constexpr int32_t OCCLUDER_MAX_PLANES = 16;
constexpr int32_t OCCLUDER_MAX_VIEWS = 6;

struct tOccluderFace {
    // A point p is in front when plane . (p, 1) >= 0.
    COORD4 mPlane;
    int32_t mVertexCount;                           // 2 to 4
    int32_t mVertices[OCCLUDER_FACE_MAX_VERTICES];  // in winding order
};

struct tOccluderMesh {
    int32_t mFaceCount = 0;
    COORD3 mVertices[OCCLUDER_MAX_VERTICES];
    tOccluderFace mFaces[OCCLUDER_MAX_FACES] = {};
};

// The zone code's entry of one occluder: its mesh, a word of its own, and a word per view that the
// volume built for that view carries.
struct tOccluderEntry {
    const tOccluderMesh* mMesh = nullptr;
    uint32_t mWord = 0;
    uint32_t mViewWords[OCCLUDER_MAX_VIEWS] = {};
};

// A point or box is occluded when it lies on the negative side of every plane.
struct tOccluderVolume {
    uint32_t mOwnerWord = 0;  // the zone code's; never written here
    int32_t mPlaneCount = 0;
    COORD4 mPlanes[OCCLUDER_MAX_PLANES];
    // Per plane: 1 when a, b and c respectively are >= 0.
    uint32_t mSelectors[OCCLUDER_MAX_PLANES][3] = {};
    uint32_t mViewWord = 0;
};

// The planes through the eye and each silhouette edge of the faces that look at the eye, closed by
// those faces' own planes, or by one cap plane across the far side when more than five faces look at
// it. A mesh outside the limits (16 faces, 2 to 4 vertices a face, vertex indices below 8, 30 open
// edges, 16 planes), an entry without a mesh, or an eye that no face looks at gives a volume that
// occludes nothing; false for a refused mesh, which is logged once.
bool BuildOccluderVolume(const tOccluderEntry& entry, tOccluderVolume& volume, const COORD3& eye,
                         const COORD3& direction, int32_t viewIndex);
