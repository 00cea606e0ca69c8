// The particles' decal hits: what a particle carrying a decal type hit on its way between two frames,
// kept for the decal manager's next update. The particle effects do not carry decal types yet, so
// nothing in the particles fills this list; its users and tests do.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

struct tParticleDecalHit {
    int32_t mDecalType = 105;  // none
    COORD3 mPrevious;
    COORD3 mCurrent;
    float mSize = 0.0f;
    float mParameter = 0.0f;
    int32_t mId = -1;
    int32_t mEmitter = -1;
    COORD3 mBoxMin;
    COORD3 mBoxMax;
    float mEndTime = 0.0f;  // when the particle's effect has run out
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
    void Clear() { mCount = 0; }
    int32_t GetCount() const { return mCount; }
    const tParticleDecalHit& Get(int32_t n) const { return mItems[n]; }

private:
    tParticleDecalHit mItems[MAX_HITS];
    int32_t mCount = 0;
};
