// The containment tests of the world's convex volumes: the draw passes skip an object that a volume of
// a kind contains, finding that volume through a cached index that each object remembers by key.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

struct tConvexVolumeRecord {
    static constexpr int32_t MAX_PLANES = 16;
    uint32_t mKey = 0;
    // From world data: above MAX_PLANES the volume contains nothing.
    int32_t mPlaneCount = 0;
    // (a, b, c, d): a point is behind a plane when a*x + b*y + c*z + d < 0.
    float mPlanes[MAX_PLANES][4] = {};
    // Per plane, which of the two corner points supplies the x, the y and the z of the tested corner;
    // any value but 0 names the second.
    int32_t mCornerSelectors[MAX_PLANES][3] = {};
    // Screen tiles the volume concerns: columns in the low 16 bits, rows in the high 16 bits.
    uint32_t mMask = 0;
};

// One kind's volumes as the world keeps them.
struct tConvexVolumeList {
    static constexpr int32_t MAX_VOLUMES = 64;
    tConvexVolumeRecord mVolumes[MAX_VOLUMES];
    int32_t mCount = 0;
};

// Whether the volume contains the corner chosen per plane from the two points (the object's bounds).
bool VolumeContainsCorners(const tConvexVolumeRecord& volume, const float (&corners)[2][3]);
// Whether the whole sphere lies behind every plane.
bool VolumeContainsSphere(const tConvexVolumeRecord& volume, const float (&centre)[3], float radius);
// Whether the point lies behind every plane.
bool VolumeContainsPoint(const tConvexVolumeRecord& volume, const COORD3& point);
// Whether the volume takes part in a query of that mask: both 16-bit halves must share a bit.
bool VolumeMatchesMask(const tConvexVolumeRecord& volume, uint32_t mask);

// The cached volume first (unchanged when it still contains the query), then the lowest index that does;
// the cache becomes that index, or -1 when none does. Counts are clamped to what an array can hold by its
// caller; a negative count searches nothing.
bool FindVolumeContainingCorners(const tConvexVolumeRecord* volumes, int32_t count, int32_t* cachedIndex,
                                 const float (&corners)[2][3], uint32_t mask);
bool FindVolumeContainingSphere(const tConvexVolumeRecord* volumes, int32_t count, int32_t* cachedIndex,
                                const float (&centre)[3], float radius, uint32_t mask);
// The volume search gameplay code asks with a point (the same cached-first order and cache).
bool FindContainingVolume(const tConvexVolumeRecord* volumes, int32_t count, int32_t* cachedIndex, const COORD3& point,
                          uint32_t mask);
// The first volume of that key, or -1.
int32_t FindVolumeIndexByKey(const tConvexVolumeRecord* volumes, int32_t count, uint32_t key);

// The search over a kind's list, at most limit volumes (and never beyond the list's 64): the remembered
// key (the caller's, one per object and kind; -1 none) gives the cached index and becomes the key of the
// volume found, or -1.
bool QueryVolumeList(const tConvexVolumeList& list, const float (&corners)[2][3], int32_t* rememberedKey, uint32_t mask,
                     int32_t limit);
