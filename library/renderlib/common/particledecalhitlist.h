// The particles' decal hits: what a particle carrying a decal type hit on its way between two frames,
// kept for the decal manager's next update. The particles followed on the CPU (the blobs) carry their
// emitter's blob type as that decal type; the list takes them once a frame, and other sources may add
// records of their own.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cParticleBlobManager;

struct tParticleDecalHit {
    static constexpr int32_t NO_DECAL = 105;
    int32_t mDecalType = NO_DECAL;
    COORD3 mPrevious;
    COORD3 mCurrent;
    float mSize = 0.0f;
    float mParameter = 0.0f;
    int32_t mId = -1;
    int32_t mEmitter = -1;
    COORD3 mBoxMin;
    COORD3 mBoxMax;
    float mEndTime = 0.0f;  // when the particle's effect has run out
    bool mFromBlob = false;  // mId is the blob's node
};

class cParticleDecalHitList {
public:
    static constexpr int32_t MAX_HITS = 64;

    // False when the list is full.
    bool Add(const tParticleDecalHit& hit);
    // Takes out the record with that id; false when there is none.
    bool Remove(int32_t id);
    // Takes out the record at that place; later ones move up.
    void RemoveAt(int32_t n);
    // Drops the records whose particles have outlived their effect.
    void Update(float time);
    void Clear() {
        mCount = 0;
        mHandedCount = 0;
    }
    int32_t GetCount() const { return mCount; }
    const tParticleDecalHit& Get(int32_t n) const { return mItems[n]; }

    // This frame's blobs of emitters whose blob type is a decal type, each as one record in place of its
    // record of the last call. A blob whose record is gone since then was used by the decal code (it hit
    // something): it leaves the blobs, and no record comes for it. Records of other sources stay.
    // Returns the number of blob records handed over.
    int32_t TakeBlobs(cParticleBlobManager& blobs);

private:
    tParticleDecalHit mItems[MAX_HITS];
    int32_t mCount = 0;
    // The blobs whose records the last call handed over: a node, and the spawn that names the blob in
    // it (a node freed and taken again holds another blob).
    struct tHanded {
        int32_t mNode = -1;
        int32_t mInstance = -1;
        float mSpawnTime = 0.0f;
    };
    tHanded mHanded[MAX_HITS];
    int32_t mHandedCount = 0;
};
