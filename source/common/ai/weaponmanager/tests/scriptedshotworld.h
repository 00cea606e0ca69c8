// A shot world whose hits the test lays out along every ray: each hit at a fixed fraction, nearest
// first; the rays asked are kept.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "source/common/ai/weaponmanager/shotworld.h"

namespace testsupport {

class cScriptedShotWorld : public cShotWorld {
public:
    struct tRay {
        COORD3 mFrom;
        COORD3 mTo;
        int32_t mMaxHits;
        const cPhysicsObject* mIgnore;
    };

    cScriptedShotWorld() : mSaved(GetShotWorld()) { SetShotWorld(this); }
    ~cScriptedShotWorld() override { SetShotWorld(mSaved); }
    cScriptedShotWorld(const cScriptedShotWorld&) = delete;
    cScriptedShotWorld& operator=(const cScriptedShotWorld&) = delete;

    void Add(float fraction, cPhysicsObject* collidable, const COORD3& normal = COORD3(0.0f, 1.0f, 0.0f),
             int32_t shapeKey = 0) {
        tShotHit hit;
        hit.mFraction = fraction;
        hit.mCollidable = collidable;
        hit.mNormal = normal;
        hit.mShapeKey = shapeKey;
        hit.mShapeKeyValid = shapeKey != 0;
        mHits.push_back(hit);
        std::stable_sort(mHits.begin(), mHits.end(),
                         [](const tShotHit& a, const tShotHit& b) { return a.mFraction < b.mFraction; });
    }
    void Clear() { mHits.clear(); }

    bool CastRay(const COORD3& from, const COORD3& to, tShotHit* hit) override {
        mRays.push_back({from, to, 1, nullptr});
        if (mHits.empty() || mClosestHitsClear) return false;
        *hit = mHits.front();
        return true;
    }
    int32_t CastRayAllHits(const COORD3& from, const COORD3& to, const cPhysicsObject* ignore, tShotHit* hits,
                           int32_t maxHits) override {
        mRays.push_back({from, to, maxHits, ignore});
        int32_t count = 0;
        for (const tShotHit& hit : mHits) {
            if (count >= maxHits) break;
            if (ignore != nullptr && hit.mCollidable == ignore) continue;
            hits[count++] = hit;
        }
        return count;
    }

    std::vector<tShotHit> mHits;
    std::vector<tRay> mRays;
    // Closest-hit rays (lines of sight) then see nothing; the shots' ordered hits stay as laid out.
    bool mClosestHitsClear = false;

private:
    cShotWorld* mSaved;
};

}  // namespace testsupport
