// The spawn placer: free, grounded spots for zombies near a requested point, so that zombies spawned
// at one point in one frame never stand inside each other.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/assets/assetmanagers/zombieroutines.h"

class cScene;

// A region a spot must lie in: the caller's own test of a position.
struct tZombieSpawnRegion {
    bool (*mContains)(const COORD3& position, void* context) = nullptr;
    void* mContext = nullptr;
};

// What the placer asks of the world, so that tests can script it: the downward ray that finds the
// ground (the fraction of the way to the first hit; false for none) and the spot test's box overlap
// and ground ray.
struct tZombieSpawnPlacerWorld {
    bool (*mDownRay)(const COORD3& from, const COORD3& to, float* fraction) = nullptr;
    tZombieSpawnWorld mSpot;
};
// The world's own ray (unfiltered) and spot queries.
bool ZombieSpawnDownRay(const COORD3& from, const COORD3& to, float* fraction);
constexpr tZombieSpawnPlacerWorld ZOMBIE_SPAWN_PLACER_WORLD{ZombieSpawnDownRay, ZOMBIE_SPAWN_WORLD};

class cZombieSpawnPlacer {
public:
    static constexpr int32_t MAX_USED_POINTS = 4100;
    static constexpr int32_t MAX_TRIES = 5;
    static constexpr int32_t SPIRAL_STEPS = 8;
    static constexpr float SPACING = 0.55f;
    // A request more than this long after the last one starts afresh.
    static constexpr float IDLE_RESET_SECONDS = 5.0f;
    // The ground ray starts this far above the zombie's radius over the point and reaches this far down.
    static constexpr float RAY_START_ABOVE = 0.0508f;
    static constexpr float RAY_LENGTH = 6.096f;
    // A found ground point is raised by this much, so that the spot stands on the ground, not in it.
    static constexpr float GROUND_LIFT = 0.005f;
    // The zombie's radius over the requested point, and the spot test's box: a zombie's body, lifted
    // clear of the ground it stands on.
    static constexpr float ZOMBIE_RADIUS = 0.36f;
    static constexpr float BOX_LIFT = 0.95f;
    static constexpr float BOX_HALF_WIDTH = 0.25f;
    static constexpr float BOX_HALF_HEIGHT = 0.85f;

    cZombieSpawnPlacer() { Reset(); }

    // A spot near (x, y, z) on this frame's time (the scene clock): grounded by a ray down from above
    // the point, then, when that spot is taken or blocked, moved along a spiral of 0.55 m steps; false
    // when no ground is found, this frame has used too many points or five tries fail. A region given
    // must hold the spot.
    bool FindSpawnPosition(cScene* scene, float x, float y, float z, COORD3* out,
                           const tZombieSpawnRegion* region = nullptr);
    bool FindSpawnPosition(float time, float x, float y, float z, COORD3* out,
                           const tZombieSpawnRegion* region = nullptr);
    // The search's first step alone: the ground under (x, y, z) that the ray from above the zombie's
    // radius finds, raised by the lift; false when the ray meets nothing. Nothing is counted or used.
    bool FindGround(float x, float y, float z, COORD3* out) const;
    void Reset();

    // The world queries: the game's by default, a test's script otherwise.
    void SetWorld(const tZombieSpawnPlacerWorld& world) { mWorld = world; }

    bool GetResetFlag() const { return mResetFlag; }
    void SetResetFlag(bool flag) { mResetFlag = flag; }
    int32_t GetUsedCount() const { return mUsedCount; }
    int32_t GetSuccessCount() const { return mSuccessCount; }
    int32_t GetFailureCount() const { return mFailureCount; }

private:
    // Whether a zombie can stand at the point now.
    bool IsSpotUsable(const COORD3& point, const tZombieSpawnRegion* region) const;
    // Up to eight steps along the spiral from the point, moving it; true once a step's spot is usable.
    bool SpiralPass(COORD3* point, const tZombieSpawnRegion* region);
    void ClearFrame();

    tZombieSpawnPlacerWorld mWorld = ZOMBIE_SPAWN_PLACER_WORLD;
    float mLastRequestTime = 0.0f;
    COORD3 mUsedPoints[MAX_USED_POINTS];
    // The points of this frame: the stored ones, and all that were handed out.
    int32_t mStoredCount = 0;
    int32_t mUsedCount = 0;
    int32_t mSpiralRing = 0;
    int32_t mSpiralStep = 0;
    COORD3 mLastPoint{0.0f, 0.0f, 0.0f};
    int32_t mSuccessCount = 0;
    int32_t mFailureCount = 0;
    bool mResetFlag = false;
};
