// Convex volume searches. Volumes come from world data, so every count is bounded before it is used
// and a plane count beyond the record's sixteen planes makes a volume that contains nothing.
#include "source/common/render/convexvolumes.h"

namespace {

// A volume without planes must be refused here, because the containment loops would run zero times
// and report that it contains everything.
bool HasUsablePlanes(const tConvexVolumeRecord& volume) {
    return volume.mPlaneCount > 0 && volume.mPlaneCount <= tConvexVolumeRecord::MAX_PLANES;
}

template <typename tContains>
bool FindVolume(const tConvexVolumeRecord* volumes, int32_t count, int32_t* cachedIndex, uint32_t mask,
                tContains contains) {
    if (volumes == nullptr || count < 0) count = 0;
    const int32_t cached = cachedIndex != nullptr ? *cachedIndex : -1;
    // The remembered index may come from a longer list, so it is checked against the count before
    // use. A hit here wins even if a lower index also contains the query, which spares the scan
    // for an object that stays inside one volume.
    if (cached >= 0 && cached < count && VolumeMatchesMask(volumes[cached], mask) && contains(volumes[cached]))
        return true;
    for (int32_t i = 0; i < count; ++i) {
        if (!VolumeMatchesMask(volumes[i], mask) || !contains(volumes[i])) continue;
        if (cachedIndex != nullptr) *cachedIndex = i;
        return true;
    }
    if (cachedIndex != nullptr) *cachedIndex = -1;
    return false;
}

}  // namespace

// A shared column alone is not enough. For a volume mask 0x00030001, the query 0x00020001 shares a
// column and a row and matches, while 0x00040001 shares just the column and does not.
bool VolumeMatchesMask(const tConvexVolumeRecord& volume, uint32_t mask) {
    const uint32_t shared = volume.mMask & mask;
    return (shared & 0xFFFFu) != 0 && (shared & 0xFFFF0000u) != 0;
}

// One corner per plane stands for the whole box, which holds if the selectors name the corner
// farthest along that plane's normal. For plane (1, 0, 0, -10) with the second point's x at 8 the
// sum is -2 and passes; at 12 it is 2 and the volume is rejected. The selectors are taken from the
// data as they are.
bool VolumeContainsCorners(const tConvexVolumeRecord& volume, const float (&corners)[2][3]) {
    if (!HasUsablePlanes(volume)) return false;
    for (int32_t p = 0; p < volume.mPlaneCount; ++p) {
        const float* plane = volume.mPlanes[p];
        const int32_t* select = volume.mCornerSelectors[p];
        const float x = corners[select[0] != 0 ? 1 : 0][0];
        const float y = corners[select[1] != 0 ? 1 : 0][1];
        const float z = corners[select[2] != 0 ? 1 : 0][2];
        // Written as "not below" so that a value that is not a number contains nothing either.
        if (!(plane[0] * x + plane[1] * y + plane[2] * z + plane[3] < 0.0f)) return false;
    }
    return true;
}

// Adding the radius to the plane's value needs planes with unit normals. A centre at -5 passes
// with radius 3, as the sum is -2, but fails with radius 5, since touching the plane gives 0.
bool VolumeContainsSphere(const tConvexVolumeRecord& volume, const float (&centre)[3], float radius) {
    if (!HasUsablePlanes(volume)) return false;
    for (int32_t p = 0; p < volume.mPlaneCount; ++p) {
        const float* plane = volume.mPlanes[p];
        if (!(plane[0] * centre[0] + plane[1] * centre[1] + plane[2] * centre[2] + plane[3] + radius < 0.0f))
            return false;
    }
    return true;
}

bool VolumeContainsPoint(const tConvexVolumeRecord& volume, const COORD3& point) {
    // A point is a sphere of no radius.
    const float centre[3] = {point.x, point.y, point.z};
    return VolumeContainsSphere(volume, centre, 0.0f);
}

bool FindVolumeContainingCorners(const tConvexVolumeRecord* volumes, int32_t count, int32_t* cachedIndex,
                                 const float (&corners)[2][3], uint32_t mask) {
    return FindVolume(volumes, count, cachedIndex, mask,
                      [&](const tConvexVolumeRecord& volume) { return VolumeContainsCorners(volume, corners); });
}

bool FindVolumeContainingSphere(const tConvexVolumeRecord* volumes, int32_t count, int32_t* cachedIndex,
                                const float (&centre)[3], float radius, uint32_t mask) {
    return FindVolume(volumes, count, cachedIndex, mask,
                      [&](const tConvexVolumeRecord& volume) { return VolumeContainsSphere(volume, centre, radius); });
}

bool FindContainingVolume(const tConvexVolumeRecord* volumes, int32_t count, int32_t* cachedIndex, const COORD3& point,
                          uint32_t mask) {
    return FindVolume(volumes, count, cachedIndex, mask,
                      [&](const tConvexVolumeRecord& volume) { return VolumeContainsPoint(volume, point); });
}

int32_t FindVolumeIndexByKey(const tConvexVolumeRecord* volumes, int32_t count, uint32_t key) {
    if (volumes == nullptr) return -1;
    for (int32_t i = 0; i < count; ++i)
        if (volumes[i].mKey == key) return i;
    return -1;
}

bool QueryVolumeList(const tConvexVolumeList& list, const float (&corners)[2][3], int32_t* rememberedKey, uint32_t mask,
                     int32_t limit) {
    int32_t count = limit < list.mCount ? limit : list.mCount;
    if (count > tConvexVolumeList::MAX_VOLUMES) count = tConvexVolumeList::MAX_VOLUMES;
    if (count < 0) count = 0;
    const int32_t key = rememberedKey != nullptr ? *rememberedKey : -1;
    // The key is turned into an index again on each query, so the memory survives a reordered
    // list. A key that is gone gives -1 and the search becomes a plain scan.
    int32_t cached = FindVolumeIndexByKey(list.mVolumes, count, static_cast<uint32_t>(key));
    const bool found = FindVolumeContainingCorners(list.mVolumes, count, &cached, corners, mask);
    // A successful search leaves a valid index in cached, whether from the first test or from the
    // scan, so the array is read only when found is true.
    if (rememberedKey != nullptr) *rememberedKey = found ? static_cast<int32_t>(list.mVolumes[cached].mKey) : -1;
    return found;
}
