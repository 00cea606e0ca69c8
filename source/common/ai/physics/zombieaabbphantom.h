// A zombie's probe phantom: a box that always covers the ground ahead of the zombie, so that its edge
// and obstacle probes cast against the few objects near it instead of the whole world, and the two
// small geometric helpers those probes use.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cScene;
namespace physics {
class cPhantom;
}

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

    physics::cPhantom* GetPhantom() const { return mPhantom; }

private:
    physics::cPhantom* mPhantom = nullptr;
};
