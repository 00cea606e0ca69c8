// The clear-line test: whether a character can go straight from one point to another, by one of seven
// probe kinds (sweeps at standing, waist and low heights, a ground-following walk, a walk over the
// navigation mesh, an object sweep and a sweep through the third filter), and the ground height probe.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cNavMesh;
class cPhysicsObject;
class cScene;
namespace physics {
class cPhantom;
}

enum eClearLineProbe : int32_t {
    CLEAR_LINE_STANDING = 0,
    CLEAR_LINE_WAIST = 1,
    CLEAR_LINE_LOW_PASSAGE = 2,
    CLEAR_LINE_GROUND_WALK = 3,
    CLEAR_LINE_NAV_MESH = 4,
    CLEAR_LINE_OBJECT = 5,
    CLEAR_LINE_THIRD_FILTER = 6,
    NUM_CLEAR_LINE_PROBES = 7,
};

// What the test works with: the three collision filters of the world queries and the level's mesh.
// A scene gives the world physics manager's filters and the NPC AI's mesh.
struct tClearLineWorld {
    cPhysicsObject* mWorldFilter = nullptr;
    cPhysicsObject* mObjectFilter = nullptr;
    cPhysicsObject* mThirdFilter = nullptr;
    const cNavMesh* mNavMesh = nullptr;
};
tClearLineWorld ClearLineWorldOf(cScene* scene);

// The objects the sweeps pass through.
struct tClearLineIgnore {
    cPhysicsObject* const* mObjects = nullptr;
    int32_t mCount = 0;
};

struct tClearLineOptions {
    float mRadius = 0.0f;                   // kinds 3 to 5: the sweep radius; kind 4: the mesh margin
    uint8_t mMask = 0xFF;                   // kind 4: the navigation mask
    float mMaxDistance = 0.0f;              // not positive: none
    cPhysicsObject** mHitObject = nullptr;  // cleared first when given
    tClearLineIgnore mIgnore;
    uint32_t mValue = 0;  // handed to the sweeps; the path finders pass 0
    COORD3* mStopPoint = nullptr;
    const physics::cPhantom* mObstacles = nullptr;  // kinds 1 and 3 also test what it holds
    uint8_t mFlag = 0;                  // kind 2: signed height difference; kind 3: arrive near the to point
    cPhysicsObject* mFilter = nullptr;  // kinds 1 and 3: in place of the world filter
    int32_t mFromPolyhedron = -1;
    int32_t mToPolyhedron = -1;
    int32_t* mLastPolyhedron = nullptr;
    bool* mCrossedBlocked = nullptr;
    uint8_t mSweepOption = 0;     // kind 5: passes open doors
    bool* mObstructed = nullptr;  // kind 5
};

// Two feet, three feet and the other lengths of the probes, in metres.
constexpr float CLEAR_LINE_FOOT = 0.3048037f;
constexpr float CLEAR_LINE_STANDING_RAISE = 0.6096074f;
constexpr float CLEAR_LINE_STANDING_SHORTFALL = 0.91441107f;
constexpr float CLEAR_LINE_STANDING_RADIUS = 0.3962448f;
constexpr float CLEAR_LINE_WAIST_RAISE = 0.40640494f;
constexpr float CLEAR_LINE_WAIST_BACK_RADIUS = 0.1f;
constexpr float CLEAR_LINE_LOW_MAX_CLIMB = 0.5f;
constexpr float CLEAR_LINE_LOW_RAISE = 0.5f;
constexpr float CLEAR_LINE_LOW_SIDE = 0.35f;
constexpr float CLEAR_LINE_LOW_RADIUS = 0.01f;
constexpr float CLEAR_LINE_GROUND_STEP = 0.15f;
constexpr float CLEAR_LINE_GROUND_OFFSET = 0.457206f;
constexpr float CLEAR_LINE_GROUND_DEPTH = 106.0f;
constexpr float CLEAR_LINE_MAX_SLOPE = 1.76f;
constexpr float CLEAR_LINE_MIN_SLOPE = -3.2f;

// True when the way is clear. Kinds outside 0 to 6 answer false; nothing is logged.
bool IsClearLineBetween(const tClearLineWorld& world, const COORD3& from, const COORD3& to, int32_t probe,
                        const tClearLineOptions& options = {});
bool IsClearLineBetween(cScene* scene, const COORD3& from, const COORD3& to, int32_t probe,
                        const tClearLineOptions& options = {});

// The ground under the point, probing depth down: a ray for a radius below 1e-20, else a sphere of the
// radius through the filter past the ignored object; the point's height less the depth without a hit.
// A region limits the probe to what that phantom overlaps.
float FindGroundHeight(const COORD3& point, float radius, cPhysicsObject* filter, const physics::cPhantom* region,
                       cPhysicsObject* ignore, float depth);
