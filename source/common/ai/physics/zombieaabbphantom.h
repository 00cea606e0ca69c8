// A probe phantom: a box that always covers the ground ahead of a zombie or an actor, so that its edge
// and obstacle probes cast against the few objects near it instead of the whole world. Through it the
// edge detector finds ledges to climb or vault with batched fans of rays and measures jump heights.
#pragma once

#include <cstdint>

#include "library/physicslib/common/physicsobject.h"
#include "library/systemlib/common/math.h"

class cScene;
struct cRayCastHit;
struct tShapeCastRay;
namespace physics {
class cPhantom;
}

// Who probes: an AI target of kind 1 (an actor) or 2 (a zombie), its feet and scene, and the two actor
// tests the edge detector asks (the caller answers them from the actor).
struct tLedgeAgent {
    static constexpr int32_t KIND_ACTOR = 1;
    static constexpr int32_t KIND_ZOMBIE = 2;
    int32_t mKind = KIND_ZOMBIE;
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    cScene* mScene = nullptr;
    // The actor's NPC test: such actors, like zombies, need an obstacle at their feet before a scan.
    bool mIsNpc = false;
    bool mIsPlayerControlState0 = false;
    bool IsZombie() const { return mKind == KIND_ZOMBIE; }
};

// What FindLedge found; the callers read mValid and the fields, not FindLedge's answer.
struct tLedgeResult {
    static constexpr int32_t MAX_FAN_RAYS = 9;
    COORD3 mFanPoints[MAX_FAN_RAYS] = {};
    COORD3 mFanNormals[MAX_FAN_RAYS] = {};
    int32_t mFanCount = 0;
    int32_t mEdgeIndex = -1;
    float mEdgeGap = 0.0f;
    float mTopHeight = 0.0f;
    float mClimbHeight = 0.0f;
    float mHeightAboveGround = 0.0f;
    float mReach = 0.0f;
    COORD3 mWallNormal{0.0f, 0.0f, 0.0f};
    float mFacing = 0.0f;
    float mPlaneOffset = 0.0f;
    float mSideDrop = 0.0f;
    // The top drops away behind the edge (a wall to vault over) / continues flat (a platform).
    bool mSideDrops = false;
    bool mSideContinues = false;
    int32_t mValid = 0;
    void Clear() { *this = tLedgeResult(); }
};

// The scan's origin and how many fan rays it cast.
struct tLedgeEdge {
    COORD3 mOrigin{0.0f, 0.0f, 0.0f};
    int32_t mRayCount = 0;
};

// A zombie's path: count points and their normals (three floats each), and where the zombie is on it.
struct tZombiePath {
    const float* mPoints = nullptr;
    const float* mNormals = nullptr;
    int32_t mCount = 0;
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
};
// Where the path turns away: the point before it and that point's distance.
struct tTurnAwayProbe {
    int32_t mIndex = -1;
    float mDistance = 0.0f;
};

class cZombieAabbPhantom {
public:
    static constexpr float HALF_WIDTH = 0.5f;  // the probe width 0.4, and 0.1 to spare
    static constexpr float REACH_BEHIND = 0.75f;
    static constexpr float PROBE_LENGTH = 4.01f;
    static constexpr float DEPTH_BELOW = 3.5f;
    static constexpr float HEIGHT_ABOVE = PROBE_LENGTH + 1.5f;
    static constexpr float BOX_LIMIT = 99999.0f;
    static constexpr float TURN_AWAY_STEP = 0.3f;
    static constexpr float TURN_AWAY_FACING = -0.5f;
    static constexpr float PARALLEL_EPSILON = 0.00001f;
    // The edge detector's rays reach past the fan: the ceiling ray runs the reach and 0.45 further
    // from the top, and the side rays look 0.45 beyond it.
    static constexpr float LEDGE_BOX_AHEAD = 2.0f * PROBE_LENGTH + 1.0f;
    static constexpr int32_t MAX_BATCH_RAYS = 30;
    static constexpr int32_t FAN_RAYS = tLedgeResult::MAX_FAN_RAYS;
    static constexpr float FAN_STEP = 0.17453294f;
    static constexpr float FAN_LIMIT = 1.5707964f;
    static constexpr float ORIGIN_RAISE = 0.05f;
    static constexpr float MISS_LENGTH = 99999.0f;
    static constexpr float FOOT_PROBE_HEIGHT = 0.12f;  // max(0.17 - 0.05, 0.1)
    static constexpr float FOOT_PROBE_LENGTH = 1.0f;
    static constexpr float EDGE_JUMP = 0.3f;
    static constexpr float ZOMBIE_MIN_LEDGE = 0.17f;
    static constexpr float CONTROL_STATE0_MIN_LEDGE = 0.6f;
    static constexpr float ACTOR_MIN_LEDGE = 0.69f;
    static constexpr float MAX_TOP_ABOVE_EDGE = 2.51f;
    static constexpr float MIN_TOP_NORMAL_Y = 0.8f;
    static constexpr float NO_GROUND = -9999.0f;
    static constexpr float NO_SIDE_HEIGHT = -99999.0f;
    static constexpr float MIN_PROFILE_NORMAL_Y = 0.75f;
    // The actor's jump: spacing, count and top of the profile, and the highest height it takes.
    static constexpr float JUMP_SPACING = 0.17f;
    static constexpr int32_t JUMP_COUNT = 6;
    static constexpr float JUMP_PROFILE_TOP = 1.27f;
    static constexpr float JUMP_HEIGHT_LIMIT = 1.05f;

    cZombieAabbPhantom() = default;
    ~cZombieAabbPhantom();
    cZombieAabbPhantom(const cZombieAabbPhantom&) = delete;
    cZombieAabbPhantom& operator=(const cZombieAabbPhantom&) = delete;

    // An empty box with the actor-simple query filter as its filter object, in the world at once.
    void Construct(cScene* scene);
    // The box over the ground ahead of the position along the facing; nothing without a phantom.
    void Update(const COORD3& position, const COORD3& facing);
    static bool FindTurnAway(const tZombiePath& path, const COORD3& facing, tTurnAwayProbe& probe);
    // The zero vector when the line runs along the plane.
    static void IntersectLinePlane(COORD3& out, const COORD3& planePoint, const COORD3& planeNormal,
                                   const COORD3& lineStart, const COORD3& lineEnd);

    // ---- The edge detector ----
    // The box over every ray of an agent's probes along the direction.
    void SetVolume(const tLedgeAgent& agent, const COORD3& direction);
    // Scans along the direction, turns to face the wall found and scans again, then classifies the
    // ledge into the result (mValid 1 when it is one).
    bool FindLedge(const tLedgeAgent& agent, const COORD3& direction, tLedgeResult& result);
    bool ScanForEdge(const tLedgeAgent& agent, tLedgeEdge& edge, const COORD3& direction, tLedgeResult& result);
    static bool PickEdge(const tLedgeEdge& edge, const COORD3& direction, tLedgeResult& result);
    bool ClassifyLedge(const tLedgeAgent& agent, const tLedgeEdge& edge, const COORD3& direction, tLedgeResult& result);
    // Heights of the obstacles at spacing, 2 spacing, ... ahead, up to count of them (never more than
    // count are written); 0 samples for a spacing, a maximum or a free run that is not positive.
    int32_t HeightProfile(const tLedgeAgent& agent, const COORD3& direction, float* heights, float spacing,
                          int32_t count, float maximum);
    // The actor's jump: the highest height of its profile below the jump limit, 0 for none.
    float FindJumpHeight(const tLedgeAgent& agent, const COORD3& direction);

    // ---- The ray queries of the edge detector ----
    bool FootObstacleAhead(const tLedgeAgent& agent, const COORD3& direction);
    bool FindTopSurface(const tLedgeAgent& agent, const COORD3& edgePoint, const COORD3& direction, COORD3& top,
                        COORD3& normal);
    bool HasObstacleAboveTop(const tLedgeAgent& agent, const COORD3& top, float reach, const COORD3& direction);
    float GroundHeightBelow(const tLedgeAgent& agent);
    bool CheckLedgeSpace(const tLedgeAgent& agent, const COORD3& top, const COORD3& wall, const COORD3& normal,
                         float& planeHeight);
    bool CheckLedgeSides(const tLedgeAgent& agent, const COORD3& top, const COORD3& wall, bool& drops, bool& continues,
                         float& sideHeight);

    physics::cPhantom* GetPhantom() const { return mPhantom; }

private:
    // One batch through the phantom; a hit's point is start + (end - start) x fraction.
    void CastBatch(const tShapeCastRay* rays, cRayCastHit* hits, int32_t count);
    bool CastOne(const COORD3& from, const COORD3& to, float& fraction, COORD3& normal);
    void DrawRay(const COORD3& from, const COORD3& to, bool hit, float fraction) const;

    physics::cPhantom* mPhantom = nullptr;
    // The phantom as the world queries take it: the region their candidates must overlap.
    cPhysicsPhantomObject mRegion;
    cPhysicsObject* mFilter = nullptr;
};
