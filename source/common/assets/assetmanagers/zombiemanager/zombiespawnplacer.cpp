// The spawn placer's search: a ground ray, then tries of spiral steps around the point, each spot kept
// 0.55 m from the spots already given out this frame.
#include "source/common/assets/assetmanagers/zombiemanager/zombiespawnplacer.h"

#include "source/common/ai/physics/worldphysics.h"
#include "source/common/core/scene.h"

namespace {
// The eight directions of the spiral, one ring step each.
constexpr float SPIRAL_OFFSETS[cZombieSpawnPlacer::SPIRAL_STEPS][2] = {
    {0.0f, 0.55f},  {0.275f, 0.275f},   {0.55f, 0.0f},  {0.275f, -0.275f},
    {0.0f, -0.55f}, {-0.275f, -0.275f}, {-0.55f, 0.0f}, {-0.275f, 0.275f},
};

// Exact comparison with no tolerance: a request whose coordinates differ at all counts as another
// point.
bool SamePoint(const COORD3& a, const COORD3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
}  // namespace

// On a miss the fraction is left unwritten, so callers must test the result before using it.
bool ZombieSpawnDownRay(const COORD3& from, const COORD3& to, float* fraction) {
    cRayCastHit hit;
    if (!WorldRayCast(nullptr, from, to, &hit)) return false;
    *fraction = hit.mFraction;
    return true;
}

// Clears the statistics and the reset flag as well as the frame's state, so a caller that wants
// the flag set must set it afterwards. The world queries stay as they were.
void cZombieSpawnPlacer::Reset() {
    mLastRequestTime = 0.0f;
    for (COORD3& point : mUsedPoints) point = COORD3(0.0f, 0.0f, 0.0f);
    mStoredCount = 0;
    mUsedCount = 0;
    mSpiralRing = 0;
    mSpiralStep = 0;
    mLastPoint = COORD3(0.0f, 0.0f, 0.0f);
    mSuccessCount = 0;
    mFailureCount = 0;
    mResetFlag = false;
}

// The used points need no wiping: the stored count bounds every read of them.
void cZombieSpawnPlacer::ClearFrame() {
    mStoredCount = 0;
    mUsedCount = 0;
    mSpiralRing = 0;
    mSpiralStep = 0;
}

bool cZombieSpawnPlacer::FindSpawnPosition(cScene* scene, float x, float y, float z, COORD3* out,
                                           const tZombieSpawnRegion* region) {
    // Without a scene the time is 0, so successive requests of this kind count as one frame and
    // still avoid each other's spots.
    const float time = scene != nullptr ? scene->GetElapsedSeconds() : 0.0f;
    return FindSpawnPosition(time, x, y, z, out, region);
}

bool cZombieSpawnPlacer::FindSpawnPosition(float time, float x, float y, float z, COORD3* out,
                                           const tZombieSpawnRegion* region) {
    if (out == nullptr) return false;
    const COORD3 requested(x, y, z);
    // With the last request at 10.0 s, one at 15.5 s resets everything, while one at 15.0 s only
    // clears the frame below.
    if (time - mLastRequestTime > IDLE_RESET_SECONDS) Reset();
    if (time != mLastRequestTime) {
        mLastRequestTime = time;
        ClearFrame();
    } else if (!SamePoint(requested, mLastPoint)) {
        // Another point in the same frame starts a new spiral but keeps the used points. Repeating
        // the same point carries on from the step reached.
        mSpiralRing = 0;
        mSpiralStep = 0;
    }
    mLastPoint = requested;
    *out = requested;

    if (!FindGround(x, y, z, out)) {
        ++mFailureCount;
        return false;
    }

    if (mUsedCount > MAX_USED_POINTS) {
        ++mFailureCount;
        return false;
    }
    // A failed pass leaves the point where its last step ended and the next try goes on from
    // there, so five tries take at most 40 steps. On failure the output holds that last rejected
    // spot.
    for (int32_t attempt = 0; attempt < MAX_TRIES; ++attempt) {
        if (!IsSpotUsable(*out, region) && !SpiralPass(out, region)) continue;
        if (mStoredCount < MAX_USED_POINTS) mUsedPoints[mStoredCount++] = *out;
        ++mUsedCount;
        ++mSuccessCount;
        return true;
    }
    ++mFailureCount;
    return false;
}

bool cZombieSpawnPlacer::FindGround(float x, float y, float z, COORD3* out) const {
    const COORD3 from(x, y + ZOMBIE_RADIUS + RAY_START_ABOVE, z);
    // For y = 0 the ray runs from 0.4108 down to -5.6852.
    const COORD3 to = from - COORD3(0.0f, RAY_LENGTH, 0.0f);
    float fraction = 0.0f;
    if (out == nullptr || mWorld.mDownRay == nullptr || !mWorld.mDownRay(from, to, &fraction)) return false;
    *out = from + (to - from) * fraction + COORD3(0.0f, GROUND_LIFT, 0.0f);
    return true;
}

// Offsets add to the moving point, not to a fixed centre. From (0, 0), ring 0 visits (0, 0.55),
// (0.275, 0.825), (0.825, 0.825) and so on, and its eighth step is back at the start; ring 1
// doubles each step. Height never changes.
bool cZombieSpawnPlacer::SpiralPass(COORD3* point, const tZombieSpawnRegion* region) {
    for (int32_t step = 0; step < SPIRAL_STEPS; ++step) {
        const float scale = static_cast<float>(mSpiralRing + 1);
        point->x += SPIRAL_OFFSETS[mSpiralStep][0] * scale;
        point->z += SPIRAL_OFFSETS[mSpiralStep][1] * scale;
        // Advances before the test, so a repeated request begins with the step after the one that
        // succeeded.
        if (++mSpiralStep == SPIRAL_STEPS) {
            mSpiralStep = 0;
            ++mSpiralRing;
        }
        if (IsSpotUsable(*point, region)) return true;
    }
    return false;
}

bool cZombieSpawnPlacer::IsSpotUsable(const COORD3& point, const tZombieSpawnRegion* region) const {
    constexpr float SPACING_SQ = SPACING * SPACING;
    for (int32_t i = 0; i < mStoredCount; ++i) {
        const COORD3 d = point - mUsedPoints[i];
        // Height counts too, and a spot exactly at the spacing passes.
        if (d.x * d.x + d.y * d.y + d.z * d.z < SPACING_SQ) return false;
    }
    if (region != nullptr && region->mContains != nullptr && !region->mContains(point, region->mContext)) return false;
    // The box stands lifted over the spot, clear of the ground the spot is on; the ground is looked
    // for about the spot itself.
    tZombieSpawnQuery query;
    query.mPosition = point + COORD3(0.0f, BOX_LIFT, 0.0f);
    // The box spans 0.10 to 1.80 above the spot.
    query.mHalfExtents = COORD3(BOX_HALF_WIDTH, BOX_HALF_HEIGHT, BOX_HALF_WIDTH);
    if (!IsZombieSpawnPositionUsable(query, mWorld.mSpot)) return false;
    const COORD3 range(0.0f, SPAWN_GROUND_RANGE, 0.0f);
    // Spiral steps keep the first ground's height, so this refuses a step that has left the ground
    // behind.
    return mWorld.mSpot.mGroundRay != nullptr && mWorld.mSpot.mGroundRay(point + range, point - range);
}
