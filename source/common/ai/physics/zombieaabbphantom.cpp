// The probe phantom and the edge detector that casts its rays through it.
#include "source/common/ai/physics/zombieaabbphantom.h"

#include <algorithm>
#include <cmath>

#include "library/physicslib/common/physicslib.h"
#include "library/renderlib/common/debugrender.h"
#include "platform/physics/physics.h"
#include "source/common/ai/physics/physicsobjectfactory.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/core/config.h"

namespace {

// Keeps an axis-aligned box phantom over the ground around an agent and answers ledge, obstacle
// and height questions with rays cast through it. FindLedge moves the box with SetVolume, casts a
// fan with ScanForEdge, lets PickEdge choose the ray where the wall ends, repeats this square to
// the wall and hands the result to ClassifyLedge, whose smaller probes accept or reject the top.
// HeightProfile samples obstacle heights for FindJumpHeight. The rays go through CastBatch, which
// limits them to the phantom's region, so the box must be in place before a probe method is called
// directly.
float Clamp(float v) { return std::clamp(v, -cZombieAabbPhantom::BOX_LIMIT, cZombieAabbPhantom::BOX_LIMIT); }

float HorizontalDistance(const COORD3& a, const float* b) {
    const float dx = b[0] - a.x;
    const float dz = b[2] - a.z;
    return std::sqrt(dx * dx + dz * dz);
}

const COORD3 UP(0.0f, 1.0f, 0.0f);

// The horizontal part of a direction, normalised; the fallback when it has no length.
COORD3 Flat(const COORD3& v, const COORD3& fallback) {
    const float length = std::sqrt(v.x * v.x + v.z * v.z);
    if (!(length > 0.0f)) return fallback;
    return COORD3(v.x / length, 0.0f, v.z / length);
}

// The horizontal side axis of a direction: (-w.z, 0, w.x), (0, 0, 1) when it has no length.
COORD3 SideAxis(const COORD3& w) { return Flat(COORD3(-w.z, 0.0f, w.x), COORD3(0.0f, 0.0f, 1.0f)); }

COORD3 HitPoint(const tShapeCastRay& ray, float fraction) { return ray.mFrom + (ray.mTo - ray.mFrom) * fraction; }

bool IsHit(const cRayCastHit& hit) { return hit.mFraction >= 0.0f; }

const float RAY_COLOUR[4] = {0.0f, 1.0f, 0.0f, 1.0f};
const float HIT_COLOUR[4] = {1.0f, 0.0f, 0.0f, 1.0f};
const float PROFILE_COLOUR[4] = {1.0f, 1.0f, 0.0f, 1.0f};
constexpr float HIT_CROSS_SIZE = 0.05f;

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
    mRegion.mPhantom = mPhantom;
    mFilter = static_cast<cPhysicsObject*>(filter);
    if (gLibPhysics) gLibPhysics->AddPhantom(mPhantom);
}

// Takes the box around a rectangle that follows the facing. At the origin facing (0, 0, 1) this
// gives x from -0.5 to 0.5, y from -3.5 to 5.51 and z from -0.75 to 4.01. The side axis is
// normalised but the facing is not, so a facing that is not of unit length scales the reach.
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

// Compares each point's horizontal distance from the zombie with that of the point before, and
// stops at the first one more than 0.3 farther out whose normal points against the facing.
// Distances of 1.0, 1.1 and 1.6 give index 1 and distance 1.1 if the third normal qualifies. On
// false the probe keeps what the caller put in it.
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

// Finds the factor from start to end at which the line meets the plane. From (0, 3, 0) to (0, -1,
// 0) with a plane at y = 1 facing up, it is -2 / -4 = 0.5 and the point is (0, 1, 0). The factor
// is not limited to 0..1, so the point may lie beyond either end.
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

// ---- The edge detector ----

void cZombieAabbPhantom::SetVolume(const tLedgeAgent& agent, const COORD3& direction) {
    if (!mPhantom) return;
    const COORD3 d = Flat(direction, COORD3(0.0f, 0.0f, 1.0f));
    const COORD3 s = SideAxis(d) * HALF_WIDTH;
    const COORD3 rear = agent.mPosition - d * REACH_BEHIND;
    // Farther than Update's box because the obstacle ray starts at the top found and goes on from
    // there: an edge at 4.01, 0.02 into the wall, and a ray of 4.01 + 0.45 end 8.49 ahead, inside
    // the 9.02 covered.
    const COORD3 front = agent.mPosition + d * LEDGE_BOX_AHEAD;
    const float xs[4] = {rear.x + s.x, rear.x - s.x, front.x + s.x, front.x - s.x};
    const float zs[4] = {rear.z + s.z, rear.z - s.z, front.z + s.z, front.z - s.z};
    physics::tVector min{Clamp(*std::min_element(xs, xs + 4)), Clamp(agent.mPosition.y - DEPTH_BELOW),
                         Clamp(*std::min_element(zs, zs + 4))};
    physics::tVector max{Clamp(*std::max_element(xs, xs + 4)), Clamp(agent.mPosition.y + HEIGHT_ABOVE),
                         Clamp(*std::max_element(zs, zs + 4))};
    physics::SetPhantomAabb(mPhantom, min, max);
}

void cZombieAabbPhantom::CastBatch(const tShapeCastRay* rays, cRayCastHit* hits, int32_t count) {
    WorldShapeCast(mPhantom ? &mRegion : nullptr, rays, hits, count, false);
    if (!gConfig.draw_edge_detector_lines) return;
    for (int32_t i = 0; i < count; ++i) DrawRay(rays[i].mFrom, rays[i].mTo, IsHit(hits[i]), hits[i].mFraction);
}

bool cZombieAabbPhantom::CastOne(const COORD3& from, const COORD3& to, float& fraction, COORD3& normal) {
    tShapeCastRay ray{from, to, mFilter};
    cRayCastHit hit;
    CastBatch(&ray, &hit, 1);
    fraction = hit.mFraction;
    normal = hit.mNormal;
    return IsHit(hit);
}

void cZombieAabbPhantom::DrawRay(const COORD3& from, const COORD3& to, bool hit, float fraction) const {
    cDebugRender* debug = GetDebugRender();
    if (!debug) return;
    if (!hit) {
        debug->DrawLineSimple(from, to, RAY_COLOUR, 0.0f, 0);
        return;
    }
    const COORD3 at = from + (to - from) * fraction;
    debug->DrawLineSimple(from, at, RAY_COLOUR, 0.0f, 0);
    debug->DrawCross(at, HIT_CROSS_SIZE, HIT_COLOUR, 0.0f, 0);
}

// Two passes: the first finds a wall along the given direction, the second repeats the scan square
// to that wall, so the distances and the edge index used later come from the second. On failure
// the fan fields may hold a partial scan while mValid stays 0.
bool cZombieAabbPhantom::FindLedge(const tLedgeAgent& agent, const COORD3& direction, tLedgeResult& result) {
    result.Clear();
    tLedgeEdge edge;
    // The edge's facing test reads the direction as a unit one, whatever length the caller gave.
    const COORD3 d = Flat(direction, COORD3(0.0f, 0.0f, 1.0f));
    SetVolume(agent, d);
    if (!ScanForEdge(agent, edge, d, result) || !PickEdge(edge, d, result)) return false;
    // Face the wall found, so that the second scan meets it square on.
    const COORD3 wallNormal = result.mFanNormals[result.mEdgeIndex];
    // A normal points out of the wall, so it is negated: (0, 0, -1) gives the facing (0, 0, 1).
    // The zero fallback marks a normal with no horizontal part.
    const COORD3 facing = Flat(COORD3(-wallNormal.x, 0.0f, -wallNormal.z), COORD3(0.0f, 0.0f, 0.0f));
    if (facing.x == 0.0f && facing.z == 0.0f) return false;
    SetVolume(agent, facing);
    if (!ScanForEdge(agent, edge, facing, result) || !PickEdge(edge, facing, result)) return false;
    return ClassifyLedge(agent, edge, facing, result);
}

bool cZombieAabbPhantom::ScanForEdge(const tLedgeAgent& agent, tLedgeEdge& edge, const COORD3& direction,
                                     tLedgeResult& result) {
    const COORD3 d = Flat(direction, COORD3(0.0f, 0.0f, 1.0f));
    const COORD3 origin = agent.mPosition + UP * ORIGIN_RAISE;
    if ((agent.IsZombie() || agent.mIsNpc) && !FootObstacleAhead(agent, d)) return false;
    tShapeCastRay rays[FAN_RAYS];
    COORD3 directions[FAN_RAYS];
    int32_t count = 0;
    // Steps of 10 degrees from level up to 80 give nine rays. The count is tested as well, since
    // rounding in the summed angle could otherwise let a tenth past the arrays.
    for (float angle = 0.0f; angle < FAN_LIMIT && count < FAN_RAYS; angle += FAN_STEP) {
        directions[count] = d * std::cos(angle) + UP * std::sin(angle);
        rays[count] = {origin, origin + directions[count] * PROBE_LENGTH, mFilter};
        ++count;
    }
    cRayCastHit hits[FAN_RAYS];
    CastBatch(rays, hits, count);
    for (int32_t i = 0; i < count; ++i) {
        if (IsHit(hits[i])) {
            result.mFanPoints[i] = HitPoint(rays[i], hits[i].mFraction);
            result.mFanNormals[i] = hits[i].mNormal;
        } else {
            // A miss is placed very far out, so the step from the last ray on a wall to the first
            // one over it reads as a jump in PickEdge.
            result.mFanPoints[i] = origin + directions[i] * MISS_LENGTH;
            result.mFanNormals[i] = directions[i] * -1.0f;
        }
    }
    result.mFanCount = count;
    edge.mOrigin = origin;
    edge.mRayCount = count;
    return true;
}

// Looks for the first ray that reaches more than 0.3 farther than the one below it, where the
// lower one struck a surface facing back at the agent. With lengths 2.0, 2.03, 2.13 and then a
// miss, the index is 2 and the gap 2.13. The gap is measured along the slanted ray, not along the
// ground.
bool cZombieAabbPhantom::PickEdge(const tLedgeEdge& edge, const COORD3& direction, tLedgeResult& result) {
    const int32_t count = std::min(edge.mRayCount, static_cast<int32_t>(FAN_RAYS));
    for (int32_t i = 1; i < count; ++i) {
        const float before = (result.mFanPoints[i - 1] - edge.mOrigin).Length();
        const float after = (result.mFanPoints[i] - edge.mOrigin).Length();
        if (after > before + EDGE_JUMP && Dot(result.mFanNormals[i - 1], direction) < TURN_AWAY_FACING) {
            result.mEdgeIndex = i - 1;
            result.mEdgeGap = before;
            return true;
        }
    }
    return false;
}

// The top surface is looked for first because the later probes start from its point. The fields
// from mTopHeight on are written after the last test passes, so a result with mValid 1 is
// complete.
bool cZombieAabbPhantom::ClassifyLedge(const tLedgeAgent& agent, const tLedgeEdge&, const COORD3& direction,
                                       tLedgeResult& result) {
    float minimum = ACTOR_MIN_LEDGE;
    if (agent.IsZombie()) {
        minimum = ZOMBIE_MIN_LEDGE;
    } else if (agent.mIsPlayerControlState0) {
        minimum = CONTROL_STATE0_MIN_LEDGE;
    }
    result.mValid = 0;
    if (result.mEdgeIndex < 0 || result.mEdgeIndex >= FAN_RAYS) return false;
    const COORD3 d = Flat(direction, COORD3(0.0f, 0.0f, 1.0f));
    const COORD3 edgePoint = result.mFanPoints[result.mEdgeIndex];
    const COORD3 edgeNormal = result.mFanNormals[result.mEdgeIndex];
    COORD3 top, topNormal;
    if (!FindTopSurface(agent, edgePoint, d, top, topNormal)) return false;
    if (HasObstacleAboveTop(agent, top, result.mEdgeGap, d)) return false;
    // Measured from the ground, while mClimbHeight is measured from the agent's position. With a
    // top at 1.2 and ground at 0.1 it is 1.1; with no ground found, NO_GROUND makes it huge and
    // the minimum is passed.
    const float height = top.y - GroundHeightBelow(agent);
    if (top.y - edgePoint.y > MAX_TOP_ABOVE_EDGE || height < minimum || topNormal.y < MIN_TOP_NORMAL_Y) return false;
    const COORD3 wall = Flat(COORD3(-edgeNormal.x, 0.0f, -edgeNormal.z), d);
    float planeHeight = 0.0f;
    if (!CheckLedgeSpace(agent, top, wall, topNormal, planeHeight)) return false;
    bool drops = false, continues = false;
    float sideHeight = 0.0f;
    if (!CheckLedgeSides(agent, top, wall, drops, continues, sideHeight)) return false;
    result.mTopHeight = top.y;
    result.mValid = 1;
    result.mClimbHeight = top.y - agent.mPosition.y;
    result.mReach = result.mEdgeGap;
    result.mWallNormal = edgeNormal;
    result.mHeightAboveGround = height;
    result.mPlaneOffset = planeHeight - top.y;
    result.mSideDrop = top.y - sideHeight;
    result.mSideDrops = drops;
    result.mSideContinues = continues;
    result.mFacing = std::atan2(edgeNormal.x, edgeNormal.z);
    return true;
}

bool cZombieAabbPhantom::FootObstacleAhead(const tLedgeAgent& agent, const COORD3& direction) {
    const COORD3 from = agent.mPosition + UP * FOOT_PROBE_HEIGHT;
    float fraction = 0.0f;
    COORD3 normal;
    return CastOne(from, from + direction * FOOT_PROBE_LENGTH, fraction, normal);
}

// The ray comes down 0.02 inside the wall's face, so that it lands on the top and does not slide
// along the face. For an edge point at 1.0 it runs from 2.2 to 0.9, and a fraction of 0.5 puts the
// top at 1.55.
bool cZombieAabbPhantom::FindTopSurface(const tLedgeAgent&, const COORD3& edgePoint, const COORD3& direction,
                                        COORD3& top, COORD3& normal) {
    constexpr float INTO_WALL = 0.02f, ABOVE = 1.2f, BELOW = 0.1f;
    const COORD3 base = edgePoint + direction * INTO_WALL;
    const COORD3 from = base + UP * ABOVE;
    const COORD3 to = base - UP * BELOW;
    float fraction = 0.0f;
    if (!CastOne(from, to, fraction, normal)) return false;
    top = from + (to - from) * fraction;
    return true;
}

bool cZombieAabbPhantom::HasObstacleAboveTop(const tLedgeAgent&, const COORD3& top, float reach,
                                             const COORD3& direction) {
    constexpr float RAISE = 0.2f, BEYOND = 0.45f;
    const COORD3 from = top + UP * RAISE;
    float fraction = 0.0f;
    COORD3 normal;
    return CastOne(from, from + direction * (reach + BEYOND), fraction, normal);
}

// Starts 0.3 above the feet, so that ground at foot level is still struck: with feet at 0 the ray
// runs from 0.3 to -2.7, and a fraction of 0.1 means a ground height of 0.
float cZombieAabbPhantom::GroundHeightBelow(const tLedgeAgent& agent) {
    constexpr float RAISE = 0.3f, DEPTH = 3.0f;
    const COORD3 from = agent.mPosition + UP * RAISE;
    const COORD3 to = from - UP * DEPTH;
    float fraction = 0.0f;
    COORD3 normal;
    if (!CastOne(from, to, fraction, normal)) return NO_GROUND;
    return from.y + (to.y - from.y) * fraction;
}

// Two conditions: at least one of six downward rays, 0.4 to either side, has to meet the plane of
// the top within 0.03, and the four level rays 0.4 above it have to be free.
bool cZombieAabbPhantom::CheckLedgeSpace(const tLedgeAgent&, const COORD3& top, const COORD3& wall,
                                         const COORD3& normal, float& planeHeight) {
    constexpr float SIDE = 0.4f, HALF_RAY = 0.5f, FLAT_TOLERANCE = 0.03f;
    constexpr float SHIFTS[3] = {0.0f, 0.22f, -0.12f};
    constexpr float ROOM_RAISE = 0.4f, ROOM_HALF = 0.35f, ROOM_SHIFT = 0.15f;
    const COORD3 s = SideAxis(wall);
    tShapeCastRay rays[6];
    for (int32_t i = 0; i < 6; ++i) {
        const COORD3 base = top + s * (i < 3 ? SIDE : -SIDE) + wall * SHIFTS[i % 3];
        rays[i] = {base + UP * HALF_RAY, base - UP * HALF_RAY, mFilter};
    }
    cRayCastHit hits[6];
    CastBatch(rays, hits, 6);
    bool flat = false;
    for (int32_t i = 5; i >= 0 && !flat; --i) {
        if (!IsHit(hits[i])) continue;
        COORD3 reference;
        // ClassifyLedge has already turned away tops with a normal y below 0.8, so a vertical ray
        // cannot run along this plane.
        IntersectLinePlane(reference, top, normal, rays[i].mFrom, rays[i].mTo);
        if (std::fabs(HitPoint(rays[i], hits[i].mFraction).y - reference.y) > FLAT_TOLERANCE) continue;
        flat = true;
        if (i >= 3) planeHeight = reference.y;
    }
    // Room for the body over the top: across the edge both ways, there and a little further in.
    const COORD3 centre = top + UP * ROOM_RAISE;
    const COORD3 left = centre - s * ROOM_HALF, right = centre + s * ROOM_HALF;
    const COORD3 in = wall * ROOM_SHIFT;
    const tShapeCastRay room[4] = {{left, right, mFilter},
                                   {right, left, mFilter},
                                   {left + in, right + in, mFilter},
                                   {right + in, left + in, mFilter}};
    cRayCastHit roomHits[4];
    CastBatch(room, roomHits, 4);
    for (const cRayCastHit& hit : roomHits)
        if (IsHit(hit)) return false;
    return flat;
}

bool cZombieAabbPhantom::CheckLedgeSides(const tLedgeAgent&, const COORD3& top, const COORD3& wall, bool& drops,
                                         bool& continues, float& sideHeight) {
    constexpr float ABOVE = 0.5f, BELOW = 1.0f, SIDE_IN = 0.25f, SIDE = 0.25f, MIDDLE_IN = 0.45f;
    constexpr float SAME = 0.1f, DROP = 0.73f;
    const COORD3 s = SideAxis(wall);
    const COORD3 bases[3] = {top + wall * SIDE_IN - s * SIDE, top + wall * SIDE_IN + s * SIDE, top + wall * MIDDLE_IN};
    tShapeCastRay rays[3];
    for (int32_t i = 0; i < 3; ++i) rays[i] = {bases[i] + UP * ABOVE, bases[i] - UP * BELOW, mFilter};
    cRayCastHit hits[3];
    CastBatch(rays, hits, 3);
    sideHeight = IsHit(hits[2]) ? HitPoint(rays[2], hits[2].mFraction).y : NO_SIDE_HEIGHT;
    if (IsHit(hits[2])) {
        const float step = std::fabs(top.y - sideHeight);
        if (step >= SAME && step <= DROP) return false;
    }
    int32_t dropCount = 0, sameCount = 0;
    for (int32_t i = 0; i < 2; ++i) {
        const float below = IsHit(hits[i]) ? top.y - HitPoint(rays[i], hits[i].mFraction).y : DROP + 1.0f;
        if (below > DROP) ++dropCount;
        if (IsHit(hits[i]) && std::fabs(below) <= SAME) ++sameCount;
    }
    if (dropCount == 2) {
        drops = true;
        return true;
    }
    if (sameCount == 2) {
        continues = true;
        return true;
    }
    return false;
}

int32_t cZombieAabbPhantom::HeightProfile(const tLedgeAgent& agent, const COORD3& direction, float* heights,
                                          float spacing, int32_t count, float maximum) {
    if (!heights || count <= 0 || !(spacing > 0.0f) || !(maximum > 0.0f)) return 0;
    const COORD3 d = Flat(direction, COORD3(0.0f, 0.0f, 1.0f));
    SetVolume(agent, d);
    const float top = std::min(maximum, PROBE_LENGTH);
    // A little above the highest height measured, so that an obstacle the samples can measure does
    // not cut the run short.
    const COORD3 from = agent.mPosition + UP * std::min(PROBE_LENGTH, top + 0.03f);
    float fraction = 0.0f;
    COORD3 normal;
    float run = PROBE_LENGTH;
    if (CastOne(from, from + d * PROBE_LENGTH, fraction, normal)) run = fraction * PROBE_LENGTH - spacing;
    // A wall nearer than one spacing leaves no sample; the count never passes the caller's room.
    if (run < 0.0f) return 0;
    // Bounded before it becomes a count: a tiny spacing must not overflow it.
    const int32_t room = std::min(count, MAX_BATCH_RAYS);
    const int32_t samples = static_cast<int32_t>(std::min(run / spacing + 1.0f, static_cast<float>(room)));
    tShapeCastRay rays[MAX_BATCH_RAYS];
    for (int32_t i = 0; i < samples; ++i) {
        const COORD3 at = agent.mPosition + d * (spacing * static_cast<float>(i + 1));
        rays[i] = {at + UP * top, at, mFilter};
    }
    cRayCastHit hits[MAX_BATCH_RAYS];
    CastBatch(rays, hits, samples);
    cDebugRender* debug = gConfig.show_jump_height ? GetDebugRender() : nullptr;
    for (int32_t i = 0; i < samples; ++i) {
        const bool ground = IsHit(hits[i]) && hits[i].mNormal.y > MIN_PROFILE_NORMAL_Y;
        // The ray falls from top to the feet: a fraction of 0.2 under a top of 1.27 gives 1.016. A
        // miss or a steep surface reads as level ground.
        heights[i] = ground ? top - hits[i].mFraction * top : 0.0f;
        if (debug) debug->DrawLineSimple(rays[i].mTo, rays[i].mTo + UP * heights[i], PROFILE_COLOUR, 0.0f, 0);
    }
    return samples;
}

// Heights at or above the limit are skipped, not cut down to it: 0.4, 1.1 and 0.8 give 0.8. The
// loop stops at count because the entries after it have not been written.
float cZombieAabbPhantom::FindJumpHeight(const tLedgeAgent& agent, const COORD3& direction) {
    float heights[JUMP_COUNT];
    const int32_t count = HeightProfile(agent, direction, heights, JUMP_SPACING, JUMP_COUNT, JUMP_PROFILE_TOP);
    float highest = 0.0f;
    for (int32_t i = 0; i < count; ++i)
        if (heights[i] < JUMP_HEIGHT_LIMIT && heights[i] > highest) highest = heights[i];
    return highest;
}
