// The zombie probe phantom.
#include "source/common/ai/physics/zombieaabbphantom.h"

#include <algorithm>
#include <cmath>

#include "library/physicslib/common/physicslib.h"
#include "platform/physics/physics.h"
#include "source/common/ai/physics/physicsobjectfactory.h"

namespace {

float Clamp(float v) { return std::clamp(v, -cZombieAabbPhantom::BOX_LIMIT, cZombieAabbPhantom::BOX_LIMIT); }

float HorizontalDistance(const COORD3& a, const float* b) {
    const float dx = b[0] - a.x;
    const float dz = b[2] - a.z;
    return std::sqrt(dx * dx + dz * dz);
}

}  // namespace

cZombieAabbPhantom::~cZombieAabbPhantom() {
    if (!mPhantom) return;
    if (gLibPhysics) gLibPhysics->RemovePhantom(mPhantom);
    physics::DestroyPhantom(mPhantom);
}

void cZombieAabbPhantom::Construct(cScene*) {
    if (mPhantom) return;
    cPhysicsObjectFactory* factory = GetPhysicsObjectFactory();
    void* filter = factory ? factory->GetQueryFilter(QUERY_ACTOR_SIMPLE) : nullptr;
    mPhantom = physics::CreateAabbPhantom({}, {}, filter, -1);
    if (gLibPhysics) gLibPhysics->AddPhantom(mPhantom);
}

void cZombieAabbPhantom::Update(const COORD3& position, const COORD3& facing) {
    if (!mPhantom) return;
    float sx = -facing.z, sz = facing.x;
    const float length = std::sqrt(sx * sx + sz * sz);
    if (length > 0.0f) {
        sx /= length;
        sz /= length;
    } else {
        sx = 0.0f;
        sz = 1.0f;
    }
    sx *= HALF_WIDTH;
    sz *= HALF_WIDTH;
    const float rearX = position.x - facing.x * REACH_BEHIND;
    const float rearZ = position.z - facing.z * REACH_BEHIND;
    const float ahead = PROBE_LENGTH + REACH_BEHIND;
    const float frontX = rearX + facing.x * ahead;
    const float frontZ = rearZ + facing.z * ahead;
    const float xs[4] = {rearX + sx, rearX - sx, frontX + sx, frontX - sx};
    const float zs[4] = {rearZ + sz, rearZ - sz, frontZ + sz, frontZ - sz};
    physics::tVector min{Clamp(*std::min_element(xs, xs + 4)), Clamp(position.y - DEPTH_BELOW),
                         Clamp(*std::min_element(zs, zs + 4))};
    physics::tVector max{Clamp(*std::max_element(xs, xs + 4)), Clamp(position.y + HEIGHT_ABOVE),
                         Clamp(*std::max_element(zs, zs + 4))};
    physics::SetPhantomAabb(mPhantom, min, max);
}

bool cZombieAabbPhantom::FindTurnAway(const tZombiePath& path, const COORD3& facing, tTurnAwayProbe& probe) {
    if (!path.mPoints || !path.mNormals || path.mCount < 1) return false;
    float previous = HorizontalDistance(path.mPosition, path.mPoints);
    for (int32_t i = 1; i < path.mCount; ++i) {
        const float distance = HorizontalDistance(path.mPosition, path.mPoints + 3 * i);
        const float* n = path.mNormals + 3 * i;
        if (distance > previous + TURN_AWAY_STEP &&
            n[0] * facing.x + n[1] * facing.y + n[2] * facing.z < TURN_AWAY_FACING) {
            probe.mIndex = i - 1;
            probe.mDistance = previous;
            return true;
        }
        previous = distance;
    }
    return false;
}

void cZombieAabbPhantom::IntersectLinePlane(COORD3& out, const COORD3& planePoint, const COORD3& planeNormal,
                                            const COORD3& lineStart, const COORD3& lineEnd) {
    const COORD3 direction = lineEnd - lineStart;
    const float along = Dot(direction, planeNormal);
    if (std::fabs(along) < PARALLEL_EPSILON) {
        out = COORD3(0.0f, 0.0f, 0.0f);
        return;
    }
    out = lineStart + direction * (Dot(planePoint - lineStart, planeNormal) / along);
}
