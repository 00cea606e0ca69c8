// The edge validators: the mesh edge test and its smoothing, obstacle avoidance's sweep and detours,
// and the corridor searches the smoothing walks.
#include "source/common/ai/pathfinding/dynamicobstacleavoidance.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "library/physicslib/common/physicsobject.h"
#include "library/renderlib/common/debugrender.h"
#include "library/systemlib/common/chartz.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/environmentmanager/door.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/gameservices/worldcollisionservices.h"
#include "source/common/ai/pathfinding/clearline.h"
#include "source/common/ai/pathfinding/navmesh.h"
#include "source/common/assets/gameactors/aitarget.h"
#include "source/common/core/config.h"

namespace {

constexpr int32_t FLAG_13 = 13;
const COORD3 UP(0.0f, 1.0f, 0.0f);
const float SWEEP_CLEAR[4] = {0.0f, 1.0f, 0.0f, 1.0f};
const float SWEEP_BLOCKED[4] = {1.0f, 0.0f, 0.0f, 1.0f};
const float BOX_COLOUR[4] = {1.0f, 0.5f, 0.0f, 1.0f};

float Distance(const COORD3& a, const COORD3& b) { return (a - b).Length(); }

// A zero vector comes back as zero instead of being divided by its length, so coincident points
// give no direction rather than NaN.
COORD3 Unit(const COORD3& v) {
    const float length = v.Length();
    return length > 0.0f ? v * (1.0f / length) : COORD3(0.0f, 0.0f, 0.0f);
}

bool IsMesh(const cWorkSpace& space) { return space.GetRequest().mProbeType == cPathFinder::MESH_PROBE; }

// The path finder's own world wins when there is one. Otherwise the filters come from the scene,
// and the work space's mesh replaces the scene's, so that polyhedron indices on the nodes refer to
// the mesh being tested.
tClearLineWorld WorldOf(cScene* scene, const cWorkSpace& space) {
    if (const cPathFinder* finder = space.GetFinder()) return finder->GetClearLineWorld();
    tClearLineWorld world = ClearLineWorldOf(scene);
    if (space.GetMesh() != nullptr) world.mNavMesh = space.GetMesh();
    return world;
}

// A missing mesh or node counts as not visible. The blocked-crossing output is not asked for here,
// so callers learn only whether the line with the 0.4 margin goes through.
bool Trace(const cWorkSpace& space, const cPathNode* from, const cPathNode* to) {
    const cNavMesh* mesh = space.GetMesh();
    if (mesh == nullptr || from == nullptr || to == nullptr) return false;
    return mesh->TraceLine(from->GetIndex(), from->GetPosition(), to->GetIndex(), to->GetPosition(),
                           cDynamicObstacleAvoidance::TRACE_MARGIN, space.GetRequest().mMask, nullptr, nullptr, nullptr);
}

void DrawSweep(const COORD3& a, const COORD3& b, bool clear) {
    if (gConfig.pathfinding_doa_plot_samples == 0) return;
    if (cDebugRender* render = GetDebugRender()) render->DrawLineSimple(a, b, clear ? SWEEP_CLEAR : SWEEP_BLOCKED, 0.0f, 0);
}

// Walks from the physics object to its prop, the prop's extension and then the door; a break
// anywhere in that chain answers false. A door in any state other than 1 is treated like any other
// obstacle.
bool IsOpenDoorObject(const cPhysicsObject* object) {
    const cDynamicProp* prop = GetOwningProp(object);
    cDynamicPropExtension* extension = prop != nullptr ? prop->GetExtension() : nullptr;
    const cDoor* door = extension != nullptr ? extension->AsDoor() : nullptr;
    return door != nullptr && door->GetState() == cDynamicObstacleAvoidance::DOOR_OPEN_STATE;
}

}  // namespace

bool cDynamicObstacleAvoidance::Steer(cScene*, cPathNode*, cPathNode*, cWorkSpace&, const tAITarget*, float&, bool) {
    return true;
}

// Passes the answer and the cost of AvoidObstacles through unchanged and adds only the timing.
bool cDynamicObstacleAvoidance::ValidateEdge(cScene* scene, cPathNode* from, cPathNode* to, cWorkSpace& space,
                                             const tAITarget* agent, float& cost, bool startLink) {
    const tTicks start = ReadTimer();
    const bool answer = AvoidObstacles(scene, from, to, space, agent, cost, startLink);
    // Looked up once and kept, as the charts keep their counters for the program's life.
    static cChartzCounter* counter = nullptr;
    // The lookup is tried again on each call until the manager has its counters and a counter is
    // found; until then the edge is validated but not counted.
    if (counter == nullptr && gChartzManager.mCounters != nullptr)
        counter = cChartzManager::GetCounter(COUNTER_NAME, cChartzManager::GetFrameTracker(COUNTER_GROUP));
    // The counter takes milliseconds: 0.002 seconds are added as 2.
    if (counter != nullptr) counter->Add(TimerDeltaSeconds(start, ReadTimer()) * 1000.0f);
    return answer;
}

// Sweeps the edge once for objects, charges the cost for what it hit and, the first time an object
// is met in this work space, adds a near and a far point on each side of its box. The return value
// speaks for the direct edge only; detours enter the search as extra links. Cost is only ever
// added to, also when the edge is refused.
bool cDynamicObstacleAvoidance::AvoidObstacles(cScene* scene, cPathNode* from, cPathNode* to, cWorkSpace& space,
                                               const tAITarget* agent, float& cost, bool startLink) {
    if (startLink) return true;
    if (from == nullptr || to == nullptr) {
        dbAssert(false);
        return true;
    }
    if (gConfig.pathfinding_disable_doa != 0) return true;
    const tPathRequest& request = space.GetRequest();
    const bool mesh = IsMesh(space);

    // One slot for the agent's own object and the rest for the request's list. Null entries are
    // skipped, so the first ignored entries are always filled without gaps.
    cPhysicsObject* ignore[1 + tPathRequest::MAX_IGNORED] = {};
    int32_t ignored = 0;
    if (agent != nullptr) {
        if (cPhysicsObject* own = agent->GetOwnObject()) ignore[ignored++] = own;
    }
    // The clamp keeps a bad count from reading past the request's array or writing past this one.
    for (int32_t i = 0; i < std::clamp(request.mNumIgnored, 0, tPathRequest::MAX_IGNORED); ++i)
        if (request.mIgnored[i] != nullptr) ignore[ignored++] = request.mIgnored[i];

    // Both ends are lifted by 0.15, more than the sweep radius of 0.1. The detour points below are
    // built from a and so carry the same lift.
    const COORD3 a = from->GetPosition() + UP * SWEEP_RAISE;
    const COORD3 b = to->GetPosition() + UP * SWEEP_RAISE;
    const tClearLineWorld world = WorldOf(scene, space);
    cPhysicsObject* hit = nullptr;
    bool obstructed = false;
    tClearLineOptions sweep;
    sweep.mRadius = SWEEP_RADIUS;
    sweep.mMask = request.mMask;
    sweep.mIgnore.mObjects = ignore;
    sweep.mIgnore.mCount = ignored;
    sweep.mFlag = FLAG_13;
    sweep.mSweepOption = static_cast<uint8_t>(request.mSweepOption & 0xFF);
    sweep.mHitObject = &hit;
    sweep.mObstructed = &obstructed;
    // The object sweep is used whatever probe the request names; the request's own probe type is
    // kept for the detour legs.
    const bool clear = IsClearLineBetween(world, a, b, CLEAR_LINE_OBJECT, sweep);
    DrawSweep(a, b, clear);
    // Without a hit object there is nothing to charge for or to go round, so the edge is accepted
    // whatever the sweep answered.
    if (hit == nullptr) return true;
    // Tested before the other costs, so an open door costs 50 and nothing more, and gets no detour
    // points.
    if (IsOpenDoorObject(hit)) {
        cost += DOOR_COST;
        return true;
    }
    // A blocked sweep costs 200; one that came through but reported an obstruction costs 43.
    if (!clear)
        cost += BLOCKED_COST;
    else if (obstructed)
        cost += OBSTRUCTED_COST;
    // Each object gets its detours once per work space. Later edges that hit it have already paid
    // their cost above and just answer the sweep's result, as does an edge whose object could not
    // be recorded.
    if (space.HasObstacle(hit) || !space.AddObstacle(hit)) return clear;

    tOrientedBox box;
    hit->GetOrientedBox(box, 0.0f);
    cDebugRender* render = GetDebugRender();
    // The box's axes turned into the world and scaled by the half extents, so the centre plus or
    // minus each of the three gives a corner.
    COORD3 axes[3] = {box.mRotation.RotateVector(COORD3(box.mHalfExtents.x, 0.0f, 0.0f)),
                      box.mRotation.RotateVector(COORD3(0.0f, box.mHalfExtents.y, 0.0f)),
                      box.mRotation.RotateVector(COORD3(0.0f, 0.0f, box.mHalfExtents.z))};
    if (render != nullptr && gConfig.pathfinding_doa_plot_samples != 0)
        render->DrawOrientedBox(box.mCenter, axes, BOX_COLOUR, MATRIX44(), 0.0f);
    // Whether the edge's end lies in the box: its offset along each of the box's axes within the half extent.
    auto inBox = [&](const COORD3& p) {
        const COORD3 offset = p - box.mCenter;
        for (const COORD3& axis : axes) {
            // The axis has the half extent as its length, so the dot product is the offset times
            // the half extent and is compared with the half extent squared. With a half extent of
            // 2, an offset of 1.5 gives 3 against 4 and is inside; 2.5 gives 5 and is outside. A
            // box without thickness along an axis contains nothing.
            const float half = axis.LengthSquared();
            if (half <= 0.0f) return false;
            if (std::fabs(Dot(offset, axis)) > half) return false;
        }
        return true;
    };
    cPathPointNode* goal = &space.GetGoalNode();
    // Going round the box cannot help when the edge ends inside it, so the edge is refused before
    // any points are added. The goal is exempt, and mesh requests skip the test.
    if (!mesh && to != goal && inBox(to->GetPosition())) return false;

    // The edge frame: along the edge, across it and up.
    const COORD3 d = Unit(b - a);
    // Crossing with the up vector makes the sideways direction horizontal even on a sloping edge.
    const COORD3 s = Unit(Cross(UP, d));
    const COORD3 u = Unit(Cross(d, s));
    (void)u;
    // The bounds start inverted, so the first corner sets all four.
    float minS = 3.3e33f, maxS = -3.3e33f, minD = 3.3e33f, maxD = -3.3e33f;
    // The three bits of the corner number choose the sign of each axis: corner 5, binary 101, is
    // plus, minus, plus. The box's extent is then measured from a, across and along the edge.
    for (int32_t corner = 0; corner < 8; ++corner) {
        const COORD3 p = box.mCenter + axes[0] * ((corner & 1) != 0 ? 1.0f : -1.0f) +
                         axes[1] * ((corner & 2) != 0 ? 1.0f : -1.0f) + axes[2] * ((corner & 4) != 0 ? 1.0f : -1.0f);
        const float ls = Dot(p - a, s), ld = Dot(p - a, d);
        minS = std::min(minS, ls);
        maxS = std::max(maxS, ls);
        minD = std::min(minD, ld);
        maxD = std::max(maxD, ld);
    }
    // A box reaching from -0.5 to 0.8 across the edge gives the sides -0.95 and 1.25.
    const float sides[2] = {minS - CLEARANCE, maxS + CLEARANCE};
    const bool goalNear = Distance(goal->GetPosition(), hit->GetPosition()) < GOAL_NEAR;
    const cNavMesh* navMesh = space.GetMesh();
    for (float side : sides) {
        // The near point lies before the box and the far point beyond it: for a box from 3 to 5
        // along the edge they are at 2.55 and 5.45 on this side.
        const COORD3 p1 = a + s * side + d * (minD - CLEARANCE);
        const COORD3 p2 = a + s * side + d * (maxD + CLEARANCE);
        int32_t polyhedron = -1;
        bool reachable = false;
        if (mesh && navMesh != nullptr) {
            polyhedron = navMesh->FindPolyhedron(p1, request.mMask, true, cNavMesh::ANY_HEIGHT);
            const int32_t own = from->GetIndex();
            // Decides whether the leg to the near point can go untested: yes if the from node has
            // no polyhedron, or if the point falls in a polyhedron neighbouring it. Otherwise that
            // leg is tested below.
            reachable = own < 0;
            for (int32_t k = 0; !reachable && k < from->GetNumNeighbours(); ++k) {
                const cPathNode* n = from->GetNeighbour(k);
                reachable = n != nullptr && n->GetIndex() == polyhedron && polyhedron >= 0;
            }
            const cNavPolyhedron* p = navMesh->GetPolyhedron(polyhedron);
            if (reachable && p != nullptr && p->IsBlocked() && request.mAllowBlocked == 0) continue;
        }
        tClearLineOptions test;
        test.mRadius = DETOUR_RADIUS;
        test.mMask = request.mMask;
        test.mFlag = FLAG_13;
        bool crossedFirst = false, crossedSecond = false;
        bool ok = true;
        // The leg to the near point and the leg along the box have separate crossing flags, so the
        // second test cannot overwrite what the first found.
        if (!reachable) {
            test.mCrossedBlocked = &crossedFirst;
            ok = IsClearLineBetween(world, a, p1, request.mProbeType, test);
        }
        if (ok) {
            test.mCrossedBlocked = &crossedSecond;
            ok = IsClearLineBetween(world, p1, p2, request.mProbeType, test);
        }
        // A leg can be clear and still cross blocked polyhedra, which counts as failure unless the
        // request allows them.
        if ((crossedFirst || crossedSecond) && request.mAllowBlocked == 0) ok = false;
        DrawSweep(p1, p2, ok);
        if (!ok) continue;
        cPathPointNode* near = space.AddPointNode(p1, false);
        cPathPointNode* far = space.AddPointNode(p2, true);
        // Without room for both points the detour cannot be linked. The search is told to drop
        // this edge, and a side linked earlier stays.
        if (near == nullptr || far == nullptr) {
            cost += BLOCKED_COST;
            return false;
        }
        // The goal flag is set or cleared explicitly, so its value does not depend on how the node
        // was created.
        if (goalNear)
            near->mFlags |= cPathPointNode::FLAG_GOAL;
        else
            near->mFlags &= static_cast<uint8_t>(~cPathPointNode::FLAG_GOAL);
        near->mPolyhedron = mesh ? polyhedron : -1;
        far->mFlags |= cPathPointNode::FLAG_ATTACHED;
        // The chain is from, near, far. Only requests off the mesh also link far to the edge's
        // end, and not when that end is the goal.
        space.AddExtraLink(from, near);
        space.AddExtraLink(near, far);
        if (to != goal && !mesh) space.AddExtraLink(far, to);
        // The from node has gained a link, so it has to be expanded again for the detour to be
        // considered.
        space.ReopenNode(from);
    }
    // A clear but obstructed edge stays usable at its raised cost and competes with the detours; a
    // blocked one leaves only the detours.
    return clear;
}

// Looks for an existing node before making one: first the target, then the ancestor and its
// parents, each within 0.2 of the entry. Null means that another valid candidate already stands
// within 0.02 of the point or that no node could be added; the caller then stops pulling.
cPathNode* cDynamicObstacleAvoidance::GetOrAddDetourNode(cWorkSpace& space, cPathNode* ancestor,
                                                         const cPathFinder::tCorridorEntry& entry, cPathNode* target) {
    if (target != nullptr && Distance(entry.mPosition, target->GetPosition()) < REUSE_DISTANCE) return target;
    cPathNode* v = ancestor;
    // The step count ends the climb even if the parent links should form a loop.
    for (int32_t steps = 0; v != nullptr && steps <= space.GetNumCandidates(); ++steps) {
        if (Distance(v->GetPosition(), entry.mPosition) <= REUSE_DISTANCE) return v;
        v = space.GetParentNode(v);
    }
    for (int32_t i = 0; i < space.GetNumCandidates(); ++i) {
        const tPathCandidate& c = space.GetCandidate(i);
        if (c.mNode == nullptr || (c.mFlags & tPathCandidate::INVALID) != 0) continue;
        if (Distance(c.mNode->GetPosition(), entry.mPosition) < SAME_POINT) return nullptr;
    }
    cPathPointNode* node = space.AddPointNode(entry.mPosition, false);
    if (node != nullptr) node->mPolyhedron = entry.mPolyhedron;
    return node;
}

// Reuses the first point node closer than 0.02. A reused node keeps its polyhedron, position and
// other flags; the arguments for these count only for a new node. Null when no node can be added.
cPathPointNode* cDynamicObstacleAvoidance::FindOrAddPointNode(cWorkSpace& space, const COORD3& point,
                                                              int32_t polyhedron, bool attach) {
    for (int32_t i = 0; i < space.GetNumPointNodes(); ++i) {
        cPathPointNode& node = space.GetPointNode(i);
        if (!(Distance(node.mPosition, point) < SAME_POINT)) continue;
        if (attach) node.mFlags |= cPathPointNode::FLAG_ATTACHED;
        return &node;
    }
    cPathPointNode* node = space.AddPointNode(point, false);
    if (node == nullptr) return nullptr;
    // The flags are cleared before the attached flag is set, so that the clearing cannot undo it.
    node->mFlags &= static_cast<uint8_t>(~cPathPointNode::RESET_FLAGS);
    if (attach) node->mFlags |= cPathPointNode::FLAG_ATTACHED;
    node->mPolyhedron = polyhedron;
    node->mPosition = point;
    return node;
}

// Both nodes must be non-null, which ValidateMeshEdge checks before calling. Two length limits
// grade the work: with a chain of 100 and an edge of 20, the sum of 120 passes the 132 limit and
// gets the shortcut, but exceeds 52 and gets no portal detours.
bool cDynamicObstacleAvoidance::SmoothEdgeEager(cScene* scene, cPathNode* from, cPathNode* to, cWorkSpace& space,
                                                const tAITarget* agent, float& cost, bool startLink) {
    (void)agent;
    (void)startLink;
    if (gConfig.pathfinding_disable_smoothing != 0) return true;
    const tPathRequest& request = space.GetRequest();
    const float chain = space.GetChainLength(from);
    const float edge = Distance(to->GetPosition(), from->GetPosition());
    if (edge + chain > EAGER_CHAIN_LIMIT) return true;
    const tClearLineWorld world = WorldOf(scene, space);
    bool result = false;
    bool fromCrossed = false;
    cPathNode* farthest = nullptr;
    cPathNode* x = from;
    // Climbs from the from node towards the start and stops at the first ancestor that does not
    // see the end, so farthest is the last of an unbroken run and ancestors beyond a failure are
    // not tried.
    for (int32_t steps = 0; x != nullptr && steps <= space.GetNumCandidates(); ++steps) {
        bool crossed = false;
        tClearLineOptions test;
        test.mRadius = TRACE_MARGIN;
        test.mMask = request.mMask;
        test.mFlag = FLAG_13;
        test.mFromPolyhedron = x->GetIndex();
        test.mToPolyhedron = to->GetIndex();
        test.mCrossedBlocked = &crossed;
        const bool clear = IsClearLineBetween(world, x->GetPosition(), to->GetPosition(), request.mProbeType, test);
        // Only the crossing of the edge under test decides its refusal or cost; crossings seen
        // from higher ancestors are dropped.
        if (x == from) fromCrossed = crossed;
        if (!clear) break;
        result = true;
        farthest = x;
        x = space.GetParentNode(x);
    }
    if (fromCrossed) {
        if (request.mAllowBlocked == 0) return false;
        cost += BLOCKED_CROSSING_COST;
    }
    if (farthest != nullptr && !space.IsLinked(farthest, to)) {
        space.AddExtraLink(farthest, to);
        space.ReopenNode(farthest);
    }
    if (edge + chain > EAGER_PORTAL_LIMIT) return true;
    const int32_t fromPolyhedron = from->GetIndex(), toPolyhedron = to->GetIndex();
    const cNavMesh* mesh = space.GetMesh();
    // A portal exists only between two different polyhedra of the mesh; otherwise there are no
    // corners to go round.
    if (fromPolyhedron == toPolyhedron || fromPolyhedron < 0 || toPolyhedron < 0 || mesh == nullptr) return true;
    COORD3 e0, e1, n;
    if (!mesh->GetLinkEdge(fromPolyhedron, toPolyhedron, &e0, &e1, &n)) return true;
    const COORD3 t = Unit(e1 - e0);
    // One pair for each end of the shared edge, 0.65 in from the end and 0.65 to either side of
    // the portal. On an edge 4 long the pairs stand at 0.65 and 3.35.
    const COORD3 pairs[2][2] = {{e0 + t * DETOUR_RADIUS - n * DETOUR_RADIUS, e0 + t * DETOUR_RADIUS + n * DETOUR_RADIUS},
                                {e1 - t * DETOUR_RADIUS - n * DETOUR_RADIUS, e1 - t * DETOUR_RADIUS + n * DETOUR_RADIUS}};
    for (const auto& pair : pairs) {
        const COORD3& q0 = pair[0];
        const COORD3& q1 = pair[1];
        int32_t last = -1;
        // Traced for the polyhedron it ends in, not for its answer, since a point 0.65 past the
        // portal may already lie beyond the to polyhedron. If none is reported, the to polyhedron
        // is used.
        mesh->TraceLine(fromPolyhedron, q0, -1, q1, TRACE_MARGIN, request.mMask, &last, nullptr, nullptr);
        if (last < 0) last = toPolyhedron;
        cPathPointNode* node1 = FindOrAddPointNode(space, q1, last, true);
        cPathPointNode* node0 = FindOrAddPointNode(space, q0, fromPolyhedron, false);
        // The limit is applied again for each pair, now with the length by way of its far point.
        if (Distance(q1, from->GetPosition()) + chain > EAGER_PORTAL_LIMIT) continue;
        if (node0 == nullptr || node1 == nullptr) return true;
        // The link through the portal is made before the one leading to it, so the near point
        // already has somewhere to go when the from node is reopened. Running out of links accepts
        // the edge as it is.
        if (!space.IsLinked(node0, node1)) {
            if (!space.AddExtraLink(node0, node1)) return true;
            space.ReopenNode(node0);
        }
        if (!space.IsLinked(from, node0)) {
            if (!space.AddExtraLink(from, node0)) return true;
            space.ReopenNode(from);
        }
    }
    return result;
}

bool ValidateMeshEdge(cScene* scene, cPathNode* from, cPathNode* to, cWorkSpace& space, const tAITarget* agent,
                      float& cost, bool startLink) {
    if (startLink || from == nullptr || to == nullptr) return true;
    const tPathRequest& request = space.GetRequest();
    const cNavMesh* mesh = space.GetMesh();
    if (mesh != nullptr && from->GetIndex() >= 0 && to->GetIndex() >= 0) {
        bool crossed = false;
        // Run for the crossing flag alone; the trace's own answer does not refuse the edge.
        mesh->TraceLine(from->GetIndex(), from->GetPosition(), to->GetIndex(), to->GetPosition(),
                        cDynamicObstacleAvoidance::TRACE_MARGIN, request.mMask, nullptr, &crossed, nullptr);
        if (crossed) {
            if (request.mAllowBlocked == 0) return false;
            cost += cDynamicObstacleAvoidance::BLOCKED_CROSSING_COST;
        }
    }
    if (gConfig.pathfinding_disable_smoothing != 0) return true;
    if (request.mRestartExpansions != 0)
        return cDynamicObstacleAvoidance::SmoothEdgeEager(scene, from, to, space, agent, cost, startLink);
    cPathPointNode* target = to->AsPointNode();
    // The pulling below is done only once a path arrives at its end, as the chain of parents is
    // then a whole path to shorten.
    const bool intoEnd =
        target != nullptr && (target == &space.GetGoalNode() || (target->mFlags & cPathPointNode::FLAG_PARTIAL) != 0);
    if (mesh == nullptr || from->GetIndex() < 0 || !intoEnd) return true;

    cPathNode* start = &space.GetStartNode();
    // g is the end still to be connected and v the node behind it; both move towards the start
    // from round to round.
    cPathNode* g = to;
    cPathNode* v = from;
    // Each round climbs at least one node nearer the start, so the chain's length bounds the rounds;
    // the pull's steps are bounded by the point nodes it may add.
    const int32_t maxRounds = space.GetNumCandidates() + 1;
    const int32_t maxPulls = cWorkSpace::MAX_POINT_NODES + cWorkSpace::MAX_CANDIDATES;
    std::vector<cPathFinder::tCorridorEntry> corridor;
    std::vector<cPathFinder::tCorridorEntry> portals;
    for (int32_t round = 0; round < maxRounds; ++round) {
        if (v == start) return true;
        cPathNode* x = v;
        cPathNode* d = g;
        // While ancestors see g, each is linked straight to it. Afterwards x is the first that
        // does not see it, or the start, and d the last one below x that does. In a chain S, A, B,
        // G where A and B see G but S does not, x is S and d is A. If v itself does not see g, x
        // stays v and d stays g.
        if (Trace(space, v, g)) {
            x = v;
            for (int32_t steps = 0; steps <= space.GetNumCandidates(); ++steps) {
                if (x != g && !space.IsLinked(x, g)) {
                    space.AddExtraLink(x, g);
                    space.ReopenNode(x);
                }
                if (x == start) break;
                cPathNode* parent = space.GetParentNode(x);
                d = x;
                if (parent == nullptr) break;
                x = parent;
                if (!Trace(space, x, g)) break;
            }
        }
        corridor.clear();
        cPathFinder* finder = space.GetFinder();
        // The corridor runs backwards, from g by way of d to x. The later loops depend on that
        // order.
        if (finder == nullptr || !finder->FindPortalPath(g, d, corridor) || !finder->FindPortalPath(d, x, corridor) ||
            corridor.size() < 4)
            return true;
        portals.clear();
        for (size_t k = 1; k < corridor.size(); ++k) {
            // Neighbouring entries in the same polyhedron, as where the two halves meet, have no
            // portal between them.
            if (corridor[k].mPolyhedron == corridor[k - 1].mPolyhedron) continue;
            COORD3 crossing, normal;
            if (!mesh->FindPortalCrossing(corridor[k].mPolyhedron, corridor[k - 1].mPolyhedron, x->GetPosition(),
                                          g->GetPosition(), &crossing, &normal, nullptr))
                return true;
            // Each portal gives two points 0.65 to either side of the crossing, the one on g's
            // side first and each with its own polyhedron, so the list keeps running from g to x.
            portals.push_back({crossing + normal * cDynamicObstacleAvoidance::DETOUR_RADIUS, corridor[k - 1].mPolyhedron});
            portals.push_back({crossing - normal * cDynamicObstacleAvoidance::DETOUR_RADIUS, corridor[k].mPolyhedron});
        }
        portals.push_back({x->GetPosition(), x->GetIndex()});

        cPathNode* p = g;
        for (int32_t pull = 0;; ++pull) {
            // At the bound the edge is taken as it is.
            if (pull >= maxPulls) return true;
            int32_t used = -1;
            // Searching from the back finds the visible point nearest x, which skips as many
            // portals as possible.
            for (int32_t k = static_cast<int32_t>(portals.size()) - 1; k >= 0; --k) {
                if (mesh->TraceLine(portals[k].mPolyhedron, portals[k].mPosition, p->GetIndex(), p->GetPosition(),
                                    cDynamicObstacleAvoidance::TRACE_MARGIN, request.mMask, nullptr, nullptr, nullptr)) {
                    used = k;
                    break;
                }
            }
            if (used < 0) return true;
            cPathNode* w = cDynamicObstacleAvoidance::GetOrAddDetourNode(space, v, portals[used], g);
            // Coming back to the same node would make no progress and repeat the step.
            if (w == nullptr || w == p) return true;
            if (!space.IsLinked(w, p)) {
                if (!space.AddExtraLink(w, p)) return true;
                // Only a node on the from node's parent chain is reopened; a newly made detour
                // point is merely linked.
                if (space.IsOnParentChain(w, from)) space.ReopenNode(w);
            }
            // The last entry is x's own position, so using it, or getting x back, means the pull
            // has reached x. p then remains the node that x leads to.
            if (used == static_cast<int32_t>(portals.size()) - 1 || w == x) break;
            p = w;
        }
        // Neither end has moved, so another round would repeat this one. The direct edge is
        // refused, with the link from the pull already in place.
        if (p == g && x == v) return false;
        g = p;
        v = x;
        if (x == start) return true;
    }
    return true;
}
