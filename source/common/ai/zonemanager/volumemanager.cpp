// The volume manager: copied volumes, their name hashes and inside flags.
#include "source/common/ai/zonemanager/volumemanager.h"

#include <cstring>

#include "library/systemlib/common/debug.h"

// Keeps shapes and records in two parallel arrays, so one index names a volume in both.
// ResolveVolumeRefs turns name hashes into those indices, which hold only until the next
// SetVolumes or Clear. UpdateInside writes the flags that IsInside reads.
bool cVolumeManager::SetVolumes(int32_t count, const tConvexVolume* shapes, const tVolumeRecord* records) {
    // Emptied before the checks, so a refused set also drops the previous volumes.
    mCount = 0;
    if (count < 0 || count > NUM_VOLUMES || (count > 0 && (shapes == nullptr || records == nullptr))) {
        dbLog("cVolumeManager: %d volumes refused (at most %d)\n", count, NUM_VOLUMES);
        return false;
    }
    std::memcpy(mShapes, shapes, sizeof(tConvexVolume) * static_cast<size_t>(count));
    std::memcpy(mRecords, records, sizeof(tVolumeRecord) * static_cast<size_t>(count));
    mCount = count;
    return true;
}

int32_t cVolumeManager::FindVolume(uint32_t nameHash) const {
    for (int32_t i = 0; i < mCount; ++i)
        if (mRecords[i].mNameHash == nameHash) return i;
    return -1;
}

bool cVolumeManager::ResolveVolumeRefs(int32_t (&words)[ZONE_MAX_VOLUME_HASHES]) const {
    // The words after the one that ends the list keep their old value: with a known hash at index
    // 5, {hash, 0, x, y} becomes {5, -1, x, y}.
    for (int32_t& word : words) {
        const uint32_t hash = static_cast<uint32_t>(word);
        if (hash == 0) {
            word = -1;
            return true;
        }
        const int32_t index = FindVolume(hash);
        if (index < 0) {
            dbLog("Couldn't find the volume for the hashname (0x%08X) !\n", hash);
            word = -1;
            return false;
        }
        word = index;
    }
    return true;
}

void cVolumeManager::UpdateInside(const float (&position)[3]) {
    // A point on a face counts as outside.
    for (int32_t i = 0; i < mCount; ++i) mRecords[i].mInside = IsPointInConvexVolume(mShapes[i], position) ? 1 : 0;
}

void cVolumeManager::Clear() {
    mCount = 0;
    ++mClears;
}
