// The volume manager: a zone's named convex volumes, the resolution of the instances' volume
// references by name hash, and a flag per volume that says whether the view position is inside it.
// The manager keeps copies of the volumes, so they outlive the zone archive they came from.
#pragma once

#include <cstdint>

#include "source/common/ai/zonemanager/zonefile.h"

class cVolumeManager {
public:
    static constexpr int32_t NUM_VOLUMES = 256;

    // False (nothing kept) for a count beyond the 256 the hash list holds.
    bool SetVolumes(int32_t count, const tConvexVolume* shapes, const tVolumeRecord* records);
    // Each of the four words: 0 becomes -1 and ends the list (true); an unknown hash becomes -1 and
    // ends it (false, logged); a known hash becomes the volume's index.
    bool ResolveVolumeRefs(int32_t (&words)[ZONE_MAX_VOLUME_HASHES]) const;
    int32_t FindVolume(uint32_t nameHash) const;
    void UpdateInside(const float (&position)[3]);
    bool IsInside(int32_t volume) const { return volume >= 0 && volume < mCount && mRecords[volume].mInside != 0; }
    int32_t GetCount() const { return mCount; }
    void Clear();

    // The level's side.
    void Init() { ++mInits; }
    void Reset() { ++mResets; }
    void Update() { ++mUpdates; }

    int32_t mClears = 0;
    int32_t mInits = 0;
    int32_t mResets = 0;
    int32_t mUpdates = 0;

private:
    int32_t mCount = 0;
    tConvexVolume mShapes[NUM_VOLUMES] = {};
    tVolumeRecord mRecords[NUM_VOLUMES] = {};
};
