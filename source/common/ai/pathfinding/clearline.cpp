// The clear-line test's seven probe kinds over the world queries and the navigation mesh.
#include "source/common/ai/pathfinding/clearline.h"

#include <cmath>
#include <limits>

#include "library/physicslib/common/physicsobject.h"
#include "library/renderlib/common/debugrender.h"
#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/npcai/npcai.h"
#include "source/common/ai/pathfinding/navmesh.h"
#include "source/common/ai/physics/physicsobjectfactory.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/core/config.h"
#include "source/common/core/scene.h"

namespace {

// Decides whether the way between two points is clear, by one of seven probes chosen by number.
// ClearLineWorldOf gathers the query filters and the navigation mesh, and IsClearLineBetween makes
// the checks common to the probes before it hands over to one of them. The probes sweep spheres,
// step along the ground or trace the navigation mesh. Sweep answers true on a hit, so the probes
// negate it. Details such as the stop point or the object met leave through optional pointers in
// the options.
constexpr float FAILURE_COLOUR[4] = {1.0f, 0.0f, 0.0f, 1.0f};
constexpr float MIN_PROBE_RADIUS = 1e-20f;

const COORD3 UP(0.0f, 1.0f, 0.0f);

// A sweep that meets nothing the filter lets it meet, past the ignored objects.
bool Sweep(cPhysicsObject* filter, const COORD3& from, const COORD3& to, float radius, const tClearLineIgnore& ignore,
           const physics::cPhantom* region, cPhysicsObject** object, COORD3* point,
           float floorHeight = -std::numeric_limits<float>::infinity()) {
    // The default floor height of minus infinity lies below any contact, so contacts are left out
    // for their height only when a caller passes a floor, as the ground walk does.
    return WorldSphereSweepIgnoring(filter, from, to, radius, ignore.mObjects, ignore.mCount, region, object, point,
                                    floorHeight);
}

// The walk moves the ground offset above the ground, so a sphere wider than that offset reaches into
// the ground it stands on and into every step it climbs. What lies below the walk's height is the
// ground's business (the slope test); only what stands at or above that height blocks the walk.
constexpr float GROUND_WALK_CONTACT_TOLERANCE = 0.01f;
float GroundWalkFloor(const COORD3& current, const COORD3& next) {
    // A step from height 1.0 up to 1.2 gives a floor of 0.99: a contact at 0.95 belongs to the
    // ground, one at 1.0 blocks.
    return std::fmin(current.y, next.y) - GROUND_WALK_CONTACT_TOLERANCE;
}

void DrawFailure(const COORD3& from, const COORD3& to) {
    if (gConfig.pathfinding_draw_failures == 0) return;
    cDebugRender* render = GetDebugRender();
    if (render == nullptr) return;
    render->DrawLine(from, to, FAILURE_COLOUR, FAILURE_COLOUR, 0.0f, 0);
    // Once a run, the first failure drawn, for the runs that only read the log.
    static bool logged = false;
    if (!logged) {
        dbLog("[PATH] Clear-line failure drawn from (%.2f, %.2f, %.2f) to (%.2f, %.2f, %.2f)\n", from.x, from.y, from.z,
              to.x, to.y, to.z);
        logged = true;
    }
}

// Kinds 0 and 6: raised by two feet, ending three feet short of the raised to point.
bool StandingSweep(const tClearLineWorld& world, const COORD3& from, const COORD3& to, bool third,
                   const tClearLineOptions& options) {
    const COORD3 raise = UP * CLEAR_LINE_STANDING_RAISE;
    const COORD3 start = from + raise, target = to + raise;
    COORD3 back;
    (start - target).GetNormalized(back);
    // For points 10 feet apart the sweep covers the first 7, so what stands right at the target
    // does not block the line.
    const COORD3 end = target + back * CLEAR_LINE_STANDING_SHORTFALL;
    // This kind reports no object: the hit object stays null, as IsClearLineBetween set it.
    if (third)
        return !Sweep(world.mThirdFilter, start, end, CLEAR_LINE_STANDING_RADIUS, options.mIgnore, nullptr, nullptr,
                      options.mStopPoint);
    // A separate sweep that only names an object. Its result does not enter the answer, so a clear
    // line can still come with an object.
    if (options.mHitObject != nullptr)
        Sweep(world.mObjectFilter, start, end, CLEAR_LINE_STANDING_RADIUS, options.mIgnore, nullptr, options.mHitObject,
              nullptr);
    return !Sweep(world.mWorldFilter, start, end, CLEAR_LINE_STANDING_RADIUS, options.mIgnore, nullptr, nullptr,
                  options.mStopPoint);
}

bool WaistSweep(const tClearLineWorld& world, const COORD3& from, const COORD3& to, const tClearLineOptions& options) {
    const COORD3 raise = UP * CLEAR_LINE_WAIST_RAISE;
    const COORD3 start = from + raise, end = to + raise;
    // The caller's filter replaces the world's for the first sweep only; the obstacle and object
    // sweeps below keep the object filter.
    cPhysicsObject* filter = options.mFilter != nullptr ? options.mFilter : world.mWorldFilter;
    // The raise is also the radius, so the sphere's lowest point runs along the line between the
    // two given points.
    bool clear =
        !Sweep(filter, start, end, CLEAR_LINE_WAIST_RAISE, options.mIgnore, nullptr, nullptr, options.mStopPoint);
    // What the obstacle volume holds (the path finders' moving obstacles) blocks as the world does.
    if (clear && options.mObstacles != nullptr)
        clear = !Sweep(world.mObjectFilter, start, end, CLEAR_LINE_WAIST_RAISE, options.mIgnore, options.mObstacles,
                       nullptr, options.mStopPoint);
    // Runs from the far end back, so the search starts at the to point. It reports an object and
    // leaves the answer alone.
    if (options.mHitObject != nullptr)
        Sweep(world.mObjectFilter, end, start, CLEAR_LINE_WAIST_BACK_RADIUS, options.mIgnore, nullptr,
              options.mHitObject, nullptr);
    if (!clear) DrawFailure(start, end);
    return clear;
}

bool LowPassage(const tClearLineWorld& world, const COORD3& from, const COORD3& to, const tClearLineOptions& options) {
    float climb = to.y - from.y;
    // With the flag 0 a drop counts like a climb: a to point 5 lower gives 5. With the flag set it
    // stays -5, and only a rise can exceed the limit.
    if (options.mFlag == 0) climb = std::fabs(climb);
    if (climb > CLEAR_LINE_LOW_MAX_CLIMB) return false;
    const COORD3 raise = UP * CLEAR_LINE_LOW_RAISE;
    const COORD3 start = from + raise, end = to + raise;
    COORD3 side;
    // The cross product with up is level and at right angles to the line, which sets the two
    // sweeps side by side.
    Cross(end - start, UP).GetNormalized(side);
    side *= CLEAR_LINE_LOW_SIDE;
    // Both sides must be clear. A hit on the first side skips the second, so the stop point
    // belongs to the first side that was blocked.
    return !Sweep(world.mThirdFilter, start + side, end + side, CLEAR_LINE_LOW_RADIUS, options.mIgnore, nullptr,
                  nullptr, options.mStopPoint) &&
           !Sweep(world.mThirdFilter, start - side, end - side, CLEAR_LINE_LOW_RADIUS, options.mIgnore, nullptr,
                  nullptr, options.mStopPoint);
}

bool GroundWalk(const tClearLineWorld& world, const COORD3& from, const COORD3& to, const tClearLineOptions& options) {
    const float dx = to.x - from.x, dz = to.z - from.z;
    const float distanceSquared = dx * dx + dz * dz;
    // Only the level distance counts here, so two points almost above one another are clear
    // whatever their difference in height.
    if (distanceSquared < CLEAR_LINE_GROUND_OFFSET * CLEAR_LINE_GROUND_OFFSET) return true;
    cPhysicsObject* filter = options.mFilter != nullptr ? options.mFilter : world.mWorldFilter;
    // FindGroundHeight takes a single ignored object, so the ground probes skip just the first of
    // the list while the sweeps skip all of it.
    cPhysicsObject* ignore = options.mIgnore.mCount > 0 ? options.mIgnore.mObjects[0] : nullptr;
    // Answers the walk's height, the ground plus the offset. Where no surface is found it answers
    // the bottom of the probe plus the offset, and the slope test has to judge that drop.
    const auto ground = [&](float x, float y, float z) {
        return FindGroundHeight(COORD3(x, y, z), options.mRadius, filter, nullptr, ignore, CLEAR_LINE_GROUND_DEPTH) +
               CLEAR_LINE_GROUND_OFFSET;
    };
    // The probe starts the ground offset above the from point: one starting on the ground itself
    // would find no surface under it.
    const float startHeight = ground(from.x, from.y + CLEAR_LINE_GROUND_OFFSET, from.z);
    // The start height already holds one offset, so the from point may be at most two offsets
    // above the surface.
    if (from.y - startHeight > CLEAR_LINE_GROUND_OFFSET) {
        if (options.mStopPoint != nullptr) *options.mStopPoint = from;
        return false;
    }
    const float length = std::sqrt(distanceSquared);
    const float ux = length > 0.0f ? dx / length : 0.0f, uz = length > 0.0f ? dz / length : 1.0f;
    COORD3 current(from.x, startHeight, from.z);
    const auto fail = [&](const COORD3& at, const COORD3& next) {
        // The walk runs one offset above the ground, so the offset is taken off again. The point
        // reported is the last one reached, not the contact.
        if (options.mStopPoint != nullptr) *options.mStopPoint = at - UP * CLEAR_LINE_GROUND_OFFSET;
        DrawFailure(at, next);
        return false;
    };
    // The test comes before the advance, so the walk passes the to point. With a step of 1 and a
    // distance of 2.5 it stops at 1, 2 and 3; the loop ends once 9 exceeds 6.25.
    for (float progress = 0.0f; progress * progress <= distanceSquared;) {
        progress += CLEAR_LINE_GROUND_STEP;
        const float x = from.x + ux * progress, z = from.z + uz * progress;
        // Each step probes from the walk's height, so a floor above it is never taken for the ground.
        const COORD3 next(x, ground(x, current.y, z), z);
        const float slope = (next.y - current.y) / CLEAR_LINE_GROUND_STEP;
        // Both limits are themselves refused, and the negated form refuses a slope that is NaN as
        // well.
        if (!(slope < CLEAR_LINE_MAX_SLOPE && slope > CLEAR_LINE_MIN_SLOPE)) return fail(current, next);
        const float floor = GroundWalkFloor(current, next);
        // Looks only while no object is known, so the first one met along the walk is kept. It
        // must come before the blocking sweep, whose failure would end the walk without naming it.
        if (options.mHitObject != nullptr && *options.mHitObject == nullptr)
            Sweep(world.mObjectFilter, current, next, options.mRadius, options.mIgnore, nullptr, options.mHitObject,
                  nullptr, floor);
        if (Sweep(filter, current, next, options.mRadius, options.mIgnore, nullptr, nullptr, nullptr, floor))
            return fail(current, next);
        if (options.mObstacles != nullptr && Sweep(world.mObjectFilter, current, next, options.mRadius, options.mIgnore,
                                                   options.mObstacles, nullptr, nullptr, floor))
            return fail(current, next);
        current = next;
    }
    // The arrival test compares the squared distance with the step itself.
    if (options.mFlag != 0 && (current - to).LengthSquared() > CLEAR_LINE_GROUND_STEP) return fail(current, to);
    return true;
}

bool MeshWalk(const tClearLineWorld& world, const COORD3& from, const COORD3& to, const tClearLineOptions& options) {
    if (world.mNavMesh == nullptr) return false;
    const cNavMesh& mesh = *world.mNavMesh;
    int32_t start = options.mFromPolyhedron, goal = options.mToPolyhedron;
    // A polyhedron the caller already knows spares the search.
    if (start == cNavMesh::NO_POLYHEDRON) start = mesh.FindPolyhedron(from, options.mMask, false, cNavMesh::ANY_HEIGHT);
    if (goal == cNavMesh::NO_POLYHEDRON) goal = mesh.FindPolyhedron(to, options.mMask, false, cNavMesh::ANY_HEIGHT);
    // Only a missing start ends the test here; a goal not found goes on to TraceLine as
    // NO_POLYHEDRON.
    if (start == cNavMesh::NO_POLYHEDRON) return false;
    return mesh.TraceLine(start, from, goal, to, options.mRadius, options.mMask, options.mLastPolyhedron,
                          options.mCrossedBlocked, options.mStopPoint);
}

bool ObjectSweep(const tClearLineWorld& world, const COORD3& from, const COORD3& to, const tClearLineOptions& options) {
    // Only this path passes on the sweep option and the obstructed output. With ignored objects,
    // or without an object filter, the call below uses neither.
    if (options.mIgnore.mCount == 0 && world.mObjectFilter != nullptr)
        return !WorldSphereSweep(world.mObjectFilter, from, to, options.mRadius, nullptr, options.mHitObject,
                                 options.mStopPoint, false, options.mSweepOption != 0, options.mObstructed);
    return !Sweep(world.mObjectFilter, from, to, options.mRadius, options.mIgnore, nullptr, options.mHitObject,
                  options.mStopPoint);
}

}  // namespace

tClearLineWorld ClearLineWorldOf(cScene* scene) {
    tClearLineWorld world;
    // Without a factory, or without a scene, manager or NPC AI further down, the fields keep their
    // defaults instead of the call failing.
    if (cPhysicsObjectFactory* factory = GetPhysicsObjectFactory()) {
        world.mWorldFilter = factory->GetQueryFilter(QUERY_LOCOMOTION);
        world.mObjectFilter = factory->GetQueryFilter(QUERY_DYNAMIC_OBSTACLES);
        world.mThirdFilter = factory->GetQueryFilter(QUERY_BOSS_LOCOMOTION);
    }
    const cAIManager* manager = scene != nullptr ? scene->GetAIManager() : nullptr;
    const cAIInterface* member = manager != nullptr ? manager->GetMember(AI_MEMBER_NPC_AI) : nullptr;
    // The cast relies on the AI_MEMBER_NPC_AI slot holding a cNPCAI.
    if (member != nullptr) world.mNavMesh = static_cast<const cNPCAI*>(member)->GetNavMesh();
    return world;
}

bool IsClearLineBetween(const tClearLineWorld& world, const COORD3& from, const COORD3& to, int32_t probe,
                        const tClearLineOptions& options) {
    // Cleared before any return, so no earlier result survives a refusal. The ground walk also
    // needs the null to know that no object has been met yet.
    if (options.mHitObject != nullptr) *options.mHitObject = nullptr;
    // A limit of 0 or less means no limit. Squares are compared: with a limit of 10, a distance of
    // 10.5 gives 110.25 against 100 and fails.
    if (options.mMaxDistance > 0.0f && (to - from).LengthSquared() > options.mMaxDistance * options.mMaxDistance)
        return false;
    if (probe < 0 || probe >= NUM_CLEAR_LINE_PROBES) return false;
    // Comes after the probe number's check, so an unknown probe is refused even for equal points.
    // It also spares the probes a direction without length, and makes equal points clear even
    // without a navigation mesh.
    if (from == to) return true;
    switch (probe) {
        case CLEAR_LINE_STANDING: return StandingSweep(world, from, to, false, options);
        case CLEAR_LINE_THIRD_FILTER: return StandingSweep(world, from, to, true, options);
        case CLEAR_LINE_WAIST: return WaistSweep(world, from, to, options);
        case CLEAR_LINE_LOW_PASSAGE: return LowPassage(world, from, to, options);
        case CLEAR_LINE_GROUND_WALK: return GroundWalk(world, from, to, options);
        case CLEAR_LINE_NAV_MESH: return MeshWalk(world, from, to, options);
        case CLEAR_LINE_OBJECT: return ObjectSweep(world, from, to, options);
        default: return false;
    }
}

bool IsClearLineBetween(cScene* scene, const COORD3& from, const COORD3& to, int32_t probe,
                        const tClearLineOptions& options) {
    // Gathers the filters and the mesh anew on each call; a caller with many lines to test can
    // gather them once and use the other overload.
    return IsClearLineBetween(ClearLineWorldOf(scene), from, to, probe, options);
}

float FindGroundHeight(const COORD3& point, float radius, cPhysicsObject* filter, const physics::cPhantom* region,
                       cPhysicsObject* ignore, float depth) {
    const COORD3 end = point - UP * depth;
    cPhysicsObject* const ignored[1] = {ignore};
    COORD3 hit;
    // A radius below the minimum, negative ones included, becomes exactly 0.
    const float probe = radius < MIN_PROBE_RADIUS ? 0.0f : radius;
    if (WorldSphereSweepIgnoring(filter, point, end, probe, ignored, ignore != nullptr ? 1 : 0, region, nullptr, &hit))
        return hit.y;
    // Nothing found answers the probe's lower end: from height 10 with a depth of 4 that is 6. The
    // caller cannot tell this from ground lying exactly there.
    return point.y - depth;
}
