// The path finders: the work spaces' candidate tables, the best-first search with its lazy and eager
// relaxation, the plans built from a search, the bosses' battle nodes and their links.
#include "source/common/ai/pathfinding/pathfinder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "library/renderlib/common/debugrender.h"
#include "library/systemlib/common/datafilemanager.h"
#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/npcai/npcai.h"
#include "source/common/ai/pathfinding/clearline.h"
#include "source/common/ai/pathfinding/dynamicobstacleavoidance.h"
#include "source/common/ai/pathfinding/navmesh.h"
#include "source/common/ai/pathfinding/nodelinks.h"
#include "source/common/assets/gameactors/aitarget.h"
#include "source/common/assets/worldobjects.h"
#include "source/common/core/config.h"
#include "source/common/core/scene.h"

namespace {

// Keeps the division by length finite when a node stands on the goal, and is the least distance at
// which the goal probe is placed.
constexpr float MIN_DIRECTION = 0.01f;
// A candidate changes parent for cost only when the new f is lower by more than this, so rounding
// differences cannot reopen it again and again.
constexpr float UPDATE_PENALTY = 0.001f;
constexpr float PARTIAL_MIN_STOP = 0.02f;
constexpr float PARTIAL_STEP_BACK = 0.4f;
constexpr float PLAN_TRACE_MARGIN = 0.4f;
constexpr float PORTAL_OFFSET = 0.65f;
// Legs whose ends differ in height by at least this much get no points in between, because those
// points lie on the straight line between the ends.
constexpr float SAME_HEIGHT = 0.3f;
// FindNearestPolyhedron divides the squared sideways distance by this, so a point beside a
// polyhedron rates worse than one as far above it. One unit beside rates 1 / 0.3 = 3.33, about the
// same as a height of 1.83.
constexpr float GOAL_WEIGHT = 0.3f;
constexpr int32_t FLAG_13 = 13;
constexpr int32_t LINK_TEST_FLAG_PROBE = 2;
constexpr int32_t GROUND_WALK_PROBE = 3;
constexpr uint32_t WAYPOINT_BATTLE_TYPE = 1;


// Each pop closes a candidate or marks it; a reopened candidate costs more than before, so a search
// ends well within this many pops. The bound keeps a validator that keeps reopening from spinning.
constexpr int32_t MAX_POPS = cWorkSpace::MAX_CANDIDATES * 16;

const float DRAW_OPEN[4] = {0.0f, 1.0f, 0.0f, 1.0f};
const float DRAW_CLOSED[4] = {1.0f, 1.0f, 0.0f, 1.0f};
const float DRAW_START_CLEAR[4] = {0.0f, 0.6f, 1.0f, 1.0f};
const float DRAW_BEST[4] = {1.0f, 0.0f, 1.0f, 1.0f};
const float DRAW_TEXT[4] = {1.0f, 1.0f, 1.0f, 1.0f};

float Distance(const COORD3& a, const COORD3& b) { return (a - b).Length(); }

// Enough for comparing distances, and it saves the square root.
float DistanceSquared(const COORD3& a, const COORD3& b) { return (a - b).LengthSquared(); }

// Goes by the flag and not the address, so it works on any node; null and nodes that are not point
// nodes answer false.
bool IsGoalPoint(cPathNode* node) {
    cPathPointNode* point = node != nullptr ? node->AsPointNode() : nullptr;
    return point != nullptr && (point->mFlags & cPathPointNode::FLAG_GOAL) != 0;
}

}  // namespace

// ---- Nodes and requests ----

cPathNode* cPathPointNode::GetNeighbour(int32_t i) const {
    // A point node has no links of its own: while attached it borrows those of the polyhedron it
    // stands in. This is how the search gets from the free start point onto the mesh.
    if ((mFlags & FLAG_ATTACHED) == 0 || mMesh == nullptr) return nullptr;
    const cNavPolyhedron* polyhedron = mMesh->GetPolyhedron(mPolyhedron);
    return polyhedron != nullptr ? polyhedron->GetNeighbour(i) : nullptr;
}

// Makes the same tests as GetNeighbour, so the count and the links agree. The two must change
// together, since GetNextNeighbour uses the count to tell links from the goal.
int32_t cPathPointNode::GetNumNeighbours() const {
    if ((mFlags & FLAG_ATTACHED) == 0 || mMesh == nullptr) return 0;
    const cNavPolyhedron* polyhedron = mMesh->GetPolyhedron(mPolyhedron);
    return polyhedron != nullptr ? polyhedron->GetNumNeighbours() : 0;
}

bool tPathRequest::HasValidator(tPathEdgeValidator validator) const {
    // The first null slot ends the list, as it does in ValidateEdge: a validator placed after a
    // gap is neither found here nor run there.
    for (int32_t i = 0; i < MAX_VALIDATORS && mValidators[i] != nullptr; ++i)
        if (mValidators[i] == validator) return true;
    return false;
}

// The order of the slots matters. ValidateEdge runs them from 0 up, stops at the first refusal,
// and hands each one the cost as the one before left it.
tPathRequest DefaultPathRequest() {
    tPathRequest request;
    request.mValidators[0] = ValidateMeshEdge;
    request.mValidators[1] = cDynamicObstacleAvoidance::ValidateEdge;
    request.mValidators[2] = cDynamicObstacleAvoidance::Steer;
    return request;
}

// ---- The work space ----

void cWorkSpace::Init() {
    // Leaves the space idle but keeps the old request and the start and goal nodes; StartSearch
    // sets those before a search reads them.
    mInUse = false;
    mResult = -1;
    mExpansions = 0;
    ClearCandidates();
    mNumPointNodes = 0;
    mNumExtraLinks = 0;
    mNumObstacles = 0;
    mSearchOwner = nullptr;
}

// The open candidate with the lowest f, or -1 when all are closed or invalid. With f values 5
// (closed), 7, 4 and 4 the answer is index 2.
int32_t cWorkSpace::GetBestOpenCandidate() const {
    constexpr uint8_t SHUT_FLAGS = tPathCandidate::CLOSED | tPathCandidate::INVALID;
    int32_t best = 0;
    while (best < mNumberOfCandidates && (mCandidates[best].mFlags & SHUT_FLAGS) != 0) ++best;
    if (best == mNumberOfCandidates) return -1;
    // The rest in one pass without branches on the data: a closed or invalid candidate stands at
    // infinity, and only a strictly lower value moves the best, so the first of equal values wins.
    constexpr float SHUT = std::numeric_limits<float>::infinity();
    // The loop above stopped at a candidate that is neither closed nor invalid, so the scan starts
    // from a real value and needs no test for an empty best.
    float bestF = mCandidates[best].mF;
    for (int32_t i = best + 1; i < mNumberOfCandidates; ++i) {
        const tPathCandidate& c = mCandidates[i];
        const float f = (c.mFlags & SHUT_FLAGS) != 0 ? SHUT : c.mF;
        const bool lower = f < bestF;
        best = lower ? i : best;
        bestF = lower ? f : bestF;
    }
    return best;
}

namespace {
// The first slot of a node's probe sequence: its address, multiplied out over the table's bits.
int32_t FirstIndexSlot(const cPathNode* node) {
    // Node addresses are aligned and often evenly spaced, so their low bits make poor slots. The
    // unsigned multiplication wraps and carries the differences into the high bits; the shift by
    // 54 keeps the top 64 - 54 = 10 bits, a slot from 0 to 1023.
    const uint64_t key = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(node)) * 0x9E3779B97F4A7C15ull;
    static_assert(cWorkSpace::MAX_CANDIDATES * 2 == 1024, "the table's slots are the key's top ten bits");
    return static_cast<int32_t>(key >> 54);
}
}  // namespace

// The count and the index must be cleared together, or old slots would name candidates of the next
// search. Slots hold the candidate's number plus one, so zeroed memory reads as an empty table.
void cWorkSpace::ClearCandidates() {
    mNumberOfCandidates = 0;
    std::memset(mCandidateIndex, 0, sizeof(mCandidateIndex));
}

// Walks the slots from the node's first one, wrapping at the end, until it meets the node or an
// empty slot. The loop has no other end: it relies on the table having more slots than there can
// be candidates.
int32_t cWorkSpace::FindCandidate(const cPathNode* node) const {
    if (node == nullptr) return -1;
    for (int32_t slot = FirstIndexSlot(node);; slot = (slot + 1) & (INDEX_SLOTS - 1)) {
        // A stored 1 is candidate 0; an empty slot gives -1 and ends the probe.
        const int32_t entry = mCandidateIndex[slot] - 1;
        if (entry < 0) return -1;
        if (entry < mNumberOfCandidates && mCandidates[entry].mNode == node) return entry;
    }
}

// Returns the node's candidate and leaves an existing one untouched, so the caller decides whether
// the new way is better. A full table gives -1 with isNew already set to true, so test the number
// before using isNew.
int32_t cWorkSpace::OpenCandidate(cPathNode* node, int32_t parent, float g, float h, bool* isNew) {
    const int32_t found = FindCandidate(node);
    if (found >= 0) {
        if (isNew != nullptr) *isNew = false;
        return found;
    }
    if (isNew != nullptr) *isNew = true;
    if (mNumberOfCandidates >= MAX_CANDIDATES) return -1;
    tPathCandidate& c = mCandidates[mNumberOfCandidates];
    // Slots are reused from earlier searches without being cleared, so the state of the last
    // search has to go here; only the kept flags survive.
    c.mFlags &= tPathCandidate::KEPT_FLAGS;
    c.mIteration = 0;
    c.mNode = node;
    c.mParent = static_cast<int16_t>(parent);
    // Only the sum is stored. Relax gets g back by subtracting the distance to the goal, so
    // whatever changes f must keep that relation.
    c.mF = g + h;
    // Probes exactly as FindCandidate does; a different order here would make stored nodes
    // impossible to find.
    int32_t slot = FirstIndexSlot(node);
    while (mCandidateIndex[slot] != 0) slot = (slot + 1) & (INDEX_SLOTS - 1);
    mCandidateIndex[slot] = static_cast<int16_t>(mNumberOfCandidates + 1);
    return mNumberOfCandidates++;
}

// Takes the next node of the search's own pool, or gives null when it is used up. With attach, and
// only for mesh searches, the node also gets the polyhedron that holds it or, failing that, the
// best rated one nearby.
cPathPointNode* cWorkSpace::AddPointNode(const COORD3& point, bool attach) {
    if (mNumPointNodes >= MAX_POINT_NODES) return nullptr;
    cPathPointNode& node = mPointNodes[mNumPointNodes++];
    node.mFlags &= static_cast<uint8_t>(~cPathPointNode::RESET_FLAGS);
    node.mPolyhedron = -1;
    node.mPosition = point;
    node.mMesh = mMesh;
    if (attach && mRequest.mProbeType == cPathFinder::MESH_PROBE && mMesh != nullptr)
        node.mPolyhedron = mMesh->FindPolyhedron(point, mRequest.mMask, true, cNavMesh::ANY_HEIGHT);
    return &node;
}

// The link runs one way, from the first node to the second. GetNextNeighbour hands it out after
// the node's own neighbours and the goal.
bool cWorkSpace::AddExtraLink(cPathNode* from, cPathNode* to) {
    if (mNumExtraLinks >= MAX_EXTRA_LINKS) return false;
    mExtraLinks[mNumExtraLinks++] = tPathExtraLink{from, to};
    return true;
}

// Makes a closed node eligible for another pop. Its iteration stays, so the next expansion goes on
// with links added since the last one. Clearing the evaluated flag as well makes a lazy search
// validate the edge from its parent again. Gives the candidate's number, or -1 for a node not in
// the table.
int32_t cWorkSpace::ReopenNode(const cPathNode* node, bool alsoClearEvaluated) {
    const int32_t c = FindCandidate(node);
    if (c < 0) return -1;
    mCandidates[c].mFlags &= static_cast<uint8_t>(~tPathCandidate::CLOSED);
    if (alsoClearEvaluated) mCandidates[c].mFlags &= static_cast<uint8_t>(~tPathCandidate::EVALUATED);
    return c;
}

// Among the candidates popped and not refused, the one with the least straight distance to the
// goal; the first wins a tie and -1 means none. FinishWithoutOpen uses it to choose where a
// partial path ends.
int32_t cWorkSpace::PickClosestCandidate(bool goalOnly) const {
    int32_t best = -1;
    float bestDistance = 0.0f;
    for (int32_t i = 0; i < mNumberOfCandidates; ++i) {
        const tPathCandidate& c = mCandidates[i];
        if ((c.mFlags & tPathCandidate::CLOSED) == 0 || (c.mFlags & tPathCandidate::INVALID) != 0) continue;
        if (c.mNode == nullptr) {
            dbAssert(false && "best_node");
            continue;
        }
        if (goalOnly && !IsGoalPoint(c.mNode)) continue;
        const float d = DistanceSquared(c.mNode->GetPosition(), mGoalNode.mPosition);
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

// Null both for a node that is no candidate and for the start, whose parent is -1.
cPathNode* cWorkSpace::GetParentNode(const cPathNode* node) const {
    const int32_t c = FindCandidate(node);
    if (c < 0) return nullptr;
    const int32_t parent = mCandidates[c].mParent;
    return parent >= 0 && parent < mNumberOfCandidates ? mCandidates[parent].mNode : nullptr;
}

// True when a is b itself or one of its ancestors. Relax asks this before changing a parent,
// because a loop in the chain would cut the finished path off from the start.
bool cWorkSpace::IsOnParentChain(const cPathNode* a, const cPathNode* b) const {
    if (a == nullptr || b == nullptr) return false;
    if (a == b) return true;
    // A chain is at most as long as the candidate table.
    int32_t c = FindCandidate(b);
    for (int32_t steps = 0; c >= 0 && steps < mNumberOfCandidates; ++steps) {
        const int32_t parent = mCandidates[c].mParent;
        if (parent < 0 || parent >= mNumberOfCandidates) return false;
        if (mCandidates[parent].mNode == a) return true;
        c = parent;
    }
    return false;
}

bool cWorkSpace::IsLinked(const cPathNode* a, const cPathNode* b) const {
    // The goal counts as linked from everywhere because GetNextNeighbour offers it to each
    // expanded node. This test comes before the null check, so the goal is linked even from null.
    if (b == &mGoalNode || a == b) return true;
    if (a == nullptr || b == nullptr) return false;
    for (int32_t i = 0; i < a->GetNumNeighbours(); ++i)
        if (a->GetNeighbour(i) == b) return true;
    for (int32_t i = 0; i < mNumExtraLinks; ++i)
        if (mExtraLinks[i].mFrom == a && mExtraLinks[i].mTo == b) return true;
    return false;
}

// Sums the straight legs back to the start. Unlike f it holds no cost multipliers and no
// validator's changes. A node that is no candidate gives 0, as the start does.
float cWorkSpace::GetChainLength(const cPathNode* node) const {
    int32_t c = FindCandidate(node);
    float length = 0.0f;
    for (int32_t steps = 0; c >= 0 && steps < mNumberOfCandidates; ++steps) {
        const int32_t parent = mCandidates[c].mParent;
        if (parent < 0 || parent >= mNumberOfCandidates) break;
        length += Distance(mCandidates[c].mNode->GetPosition(), mCandidates[parent].mNode->GetPosition());
        c = parent;
    }
    return length;
}

bool cWorkSpace::HasObstacle(const cPhysicsObject* object) const {
    for (int32_t i = 0; i < mNumObstacles; ++i)
        if (mObstacles[i] == object) return true;
    return false;
}

// Stores the pointer without looking for duplicates; HasObstacle answers that. A full list refuses
// the object and leaves the list as it was.
bool cWorkSpace::AddObstacle(cPhysicsObject* object) {
    if (mNumObstacles >= MAX_OBSTACLES) return false;
    mObstacles[mNumObstacles++] = object;
    return true;
}

// Moves y down by one line height for each text line, so the caller can go on writing below. The
// text and the drawing have separate settings, and without a debug renderer neither happens.
void cWorkSpace::DebugDisplay(float x, float& y, float lineHeight) const {
    cDebugRender* render = GetDebugRender();
    if (render == nullptr) return;
    char line[96];
    auto write = [&](const char* text) {
        render->DrawText(x, y, DRAW_TEXT[0], DRAW_TEXT[1], DRAW_TEXT[2], DRAW_TEXT[3], text, 0.0f, false, 1.0f);
        y += lineHeight;
    };
    if (gConfig.pathfinding_display_workspace_debug_info != 0) {
        std::snprintf(line, sizeof(line), "Origin : %3.2f, %3.2f, %3.2f", mFrom.x, mFrom.y, mFrom.z);
        write(line);
        std::snprintf(line, sizeof(line), "Destination : %3.2f, %3.2f, %3.2f", mGoal.x, mGoal.y, mGoal.z);
        write(line);
        std::snprintf(line, sizeof(line), "Number of candidates : %d", mNumberOfCandidates);
        write(line);
        std::snprintf(line, sizeof(line), "Number of dynamic nodes : %d", mNumPointNodes);
        write(line);
        std::snprintf(line, sizeof(line), "Number of dynamic connection : %d", mNumExtraLinks);
        write(line);
        std::snprintf(line, sizeof(line), "Number of iterations : %d", mExpansions);
        write(line);
    }
    if (gConfig.pathfinding_draw_workspace == 0) return;
    render->SetLinesEnabled(true);
    const int32_t best = GetBestOpenCandidate();
    int32_t drawn = 0;
    for (int32_t i = 0; i < mNumberOfCandidates; ++i) {
        const tPathCandidate& c = mCandidates[i];
        if (c.mNode == nullptr || (c.mFlags & tPathCandidate::INVALID) != 0) continue;
        ++drawn;
        const COORD3 at = c.mNode->GetPosition();
        // Closed takes precedence over a clear start line, and that over plain open. The best open
        // candidate changes only the colour of its cross; its text and parent line keep the state
        // colour.
        const float* colour = (c.mFlags & tPathCandidate::CLOSED) != 0 ? DRAW_CLOSED
                              : (c.mFlags & tPathCandidate::START_CLEAR) != 0 ? DRAW_START_CLEAR
                                                                              : DRAW_OPEN;
        render->DrawCross(at, 0.1f, i == best ? DRAW_BEST : colour, 0.0f, 0);
        // The node's identity in hexadecimal and its f value.
        std::snprintf(line, sizeof(line), "0x%jx\nE: %.3f", static_cast<uintmax_t>(reinterpret_cast<uintptr_t>(c.mNode)),
                      static_cast<double>(c.mF));
        render->DrawText3D(line, at.x, at.y, at.z, colour[0], colour[1], colour[2], colour[3], nullptr);
        if (c.mParent >= 0 && c.mParent < mNumberOfCandidates && mCandidates[c.mParent].mNode != nullptr)
            render->DrawLineSimple(at, mCandidates[c.mParent].mNode->GetPosition(), colour, 0.0f, 0);
    }
    // Once a run, the first drawing of a search past its start, for the runs that only read the log.
    static bool logged = false;
    if (!logged && drawn > 1) {
        dbLog("[PATH] Work space drawn: %d candidates of a search from (%.2f, %.2f, %.2f)\n", drawn, mFrom.x, mFrom.y,
              mFrom.z);
        logged = true;
    }
}

// ---- Plans ----



// ---- The path finder ----

cPathFinder::cPathFinder(const char* name, bool withBattlePathNodes)
    : mName(name), mKind(withBattlePathNodes ? KIND_BOSSES : KIND_EVERYONE) {
    // Only the bosses' finder owns battle nodes. For the other kind the array is absent, which is
    // why the item methods test mItems first.
    if (withBattlePathNodes) mItems = new cBattlePathNode[NUM_BATTLE_PATH_NODES];
}

cPathFinder::~cPathFinder() { delete[] mItems; }

tClearLineWorld cPathFinder::GetClearLineWorld() const {
    // A world set on the finder replaces the scene's, but the mesh is the finder's own in both
    // cases, so line tests and polyhedron numbers refer to the same mesh.
    tClearLineWorld world = mHasOwnWorld ? mOwnWorld : ClearLineWorldOf(mScene);
    world.mNavMesh = mMesh;
    return world;
}

bool cPathFinder::IsClearLine(const COORD3& from, const COORD3& to, int32_t probe, float radius, float maxDistance,
                              uint8_t mask, int32_t fromPolyhedron, int32_t toPolyhedron, bool* crossedBlocked,
                              int32_t* lastPolyhedron, COORD3* stopPoint, const tPathRequest* request) const {
    const tClearLineWorld world = GetClearLineWorld();
    tClearLineOptions options;
    options.mRadius = radius;
    options.mMask = mask;
    options.mMaxDistance = maxDistance;
    options.mFromPolyhedron = fromPolyhedron;
    options.mToPolyhedron = toPolyhedron;
    options.mCrossedBlocked = crossedBlocked;
    options.mLastPolyhedron = lastPolyhedron;
    options.mStopPoint = stopPoint;
    options.mFlag = FLAG_13;
    if (request != nullptr) {
        options.mIgnore.mObjects = request->mIgnored;
        // The clamp keeps a count outside the list's size from reaching the line test; a negative
        // one becomes 0.
        options.mIgnore.mCount = std::clamp(request->mNumIgnored, 0, tPathRequest::MAX_IGNORED);
    }
    return IsClearLineBetween(world, from, to, probe, options);
}

// Empties the space and opens the start as candidate 0 with no parent. Later steps rely on that
// number: parent 0 marks a first step from the start, and FinishWithoutOpen refuses 0 as an end.
void cPathFinder::StartSearch(cWorkSpace& space, const COORD3& from, const COORD3& to, const tPathRequest& request,
                              const tAITarget* agent, int32_t startPolyhedron, int32_t goalPolyhedron) {
    (void)agent;
    space.mInUse = true;
    space.mExpansions = 0;
    space.mResult = -1;
    space.mBestPartial = cWorkSpace::NO_DISTANCE;
    space.mFrom = space.mFromCopy = from;
    space.mGoal = to;
    space.mNumPointNodes = 0;
    space.mNumExtraLinks = 0;
    space.mNumObstacles = 0;
    space.ClearCandidates();
    space.mSearchOwner = nullptr;
    // The search works from this copy. An incremental caller may hand FindPath another request
    // later, but limits, mask and validators still come from here.
    space.mRequest = request;
    space.mFinder = this;
    space.mMesh = mMesh;
    const bool mesh = request.mProbeType == MESH_PROBE;

    cPathPointNode& start = space.mStartNode;
    start.mPolyhedron = -1;
    // Attached only for mesh searches, where the start must offer its polyhedron's links. Among
    // battle nodes its first steps are opened directly below.
    start.mFlags = mesh ? cPathPointNode::FLAG_ATTACHED : 0;
    start.mPosition = from;
    start.mMesh = mMesh;
    cPathPointNode& goal = space.mGoalNode;
    goal.mPolyhedron = -1;
    goal.mFlags = cPathPointNode::FLAG_GOAL;
    goal.mPosition = to;
    goal.mMesh = mMesh;

    space.OpenCandidate(&start, -1, 0.0f, Distance(to, from));
    if (mesh) {
        // Without a mesh the start remains the only candidate and the goal stays at the requested
        // point.
        if (mMesh == nullptr) return;
        start.mPolyhedron = startPolyhedron >= 0 ? startPolyhedron
                                                 : mMesh->FindPolyhedron(from, request.mMask, true, cNavMesh::ANY_HEIGHT);
        if (goalPolyhedron >= 0) {
            goal.mPolyhedron = goalPolyhedron;
        } else {
            // The goal is moved onto the mesh, to the nearest point found. When the caller names
            // the goal's polyhedron, or none is found, the requested position stays.
            COORD3 onMesh = to;
            goal.mPolyhedron = mMesh->FindNearestPolyhedron(to, request.mMask, &onMesh, GOAL_WEIGHT);
            if (goal.mPolyhedron >= 0) goal.mPosition = onMesh;
        }
        return;
    }
    // Every battle node is a first step from the start.
    for (int32_t i = 0; i < mItemCount; ++i)
        space.OpenCandidate(&mItems[i], 0, GetEdgeCost(space, &start, &mItems[i], agent),
                            GetEdgeCost(space, &mItems[i], &goal, agent));
}

// The straight length, scaled by the request's multiplier if it has one: 3 units at a multiplier
// of 2 cost 6. Relax estimates the rest of the way by plain distance, which stays a lower bound
// only while multipliers are not below 1.
float cPathFinder::GetEdgeCost(const cWorkSpace& space, const cPathNode* from, const cPathNode* to,
                               const tAITarget* agent) const {
    const float length = Distance(from->GetPosition(), to->GetPosition());
    const tPathRequest& request = space.mRequest;
    if (request.mCostMultiplier == nullptr) return length;
    return length * request.mCostMultiplier(request.mMultiplierParameter, agent, from, to);
}

// An edge passes only if each validator up to the first empty slot accepts it. The cost goes by
// reference, so a validator can make an edge dearer. They also get the work space and may add
// nodes or links to it, which FindPath watches for.
bool cPathFinder::ValidateEdge(cWorkSpace& space, cPathNode* from, cPathNode* to, const tAITarget* agent, float& cost,
                               bool startLink) {
    for (int32_t i = 0; i < tPathRequest::MAX_VALIDATORS; ++i) {
        tPathEdgeValidator validator = space.mRequest.mValidators[i];
        if (validator == nullptr) break;
        if (!validator(mScene, from, to, space, agent, cost, startLink)) return false;
    }
    return true;
}

// Numbers a node's ways out in one sequence: its neighbours, then the goal, then the extra links
// that leave it. With 3 neighbours, iterations 0 to 2 are those, 3 is the goal and 4 is the first
// extra link. A neighbour handed out may be null; the caller skips it.
bool cPathFinder::GetNextNeighbour(cWorkSpace& space, cPathNode* node, int16_t& iteration,
                                   cPathNode** neighbour) const {
    const int32_t count = node->GetNumNeighbours();
    const int32_t i = iteration;
    if (i < count) {
        ++iteration;
        *neighbour = node->GetNeighbour(i);
        return true;
    }
    if (i == count) {
        ++iteration;
        *neighbour = &space.mGoalNode;
        return true;
    }
    int32_t wanted = i - count - 1;
    // The links of all nodes share one list, so only those that leave this node are counted.
    for (int32_t k = 0; k < space.mNumExtraLinks; ++k) {
        if (space.mExtraLinks[k].mFrom != node) continue;
        if (wanted-- == 0) {
            ++iteration;
            *neighbour = space.mExtraLinks[k].mTo;
            return true;
        }
    }
    // The iteration is not advanced at the end, so a link added later is handed out when the node
    // is reopened.
    return false;
}

// Checks the direct way from the start to a candidate with a line test and then the validators,
// and keeps the answer in the candidate's flags. The line comes first, so the validators see only
// edges with a clear line.
bool cPathFinder::TestStartLink(cWorkSpace& space, tPathCandidate& candidate, const tAITarget* agent) {
    const tPathRequest& request = space.mRequest;
    // The validators need a cost to work on; what they make of it is dropped here and the
    // candidate's f stays.
    float cost = GetEdgeCost(space, &space.mStartNode, candidate.mNode, agent);
    const bool clear = IsClearLine(space.mFrom, candidate.mNode->GetPosition(), request.mProbeType, START_LINK_RADIUS,
                                   LINK_MAX_DISTANCE, request.mMask, -1, -1, nullptr, nullptr, nullptr, &request) &&
                       ValidateEdge(space, &space.mStartNode, candidate.mNode, agent, cost, true);
    // Set on failure too, so that the costly line test is not repeated on a later pop.
    candidate.mFlags |= tPathCandidate::START_TESTED;
    if (clear)
        candidate.mFlags |= tPathCandidate::START_CLEAR;
    else
        candidate.mFlags &= static_cast<uint8_t>(~tPathCandidate::START_CLEAR);
    return clear;
}

// Called when nothing is open. If the request allows a partial path, it ends at the closest closed
// goal point or else at the closest closed candidate of any kind.
int32_t cPathFinder::FinishWithoutOpen(cWorkSpace& space) {
    if (space.mRequest.mAllowPartial == 0) return FAILED;
    int32_t k = space.PickClosestCandidate(true);
    if (k < 0) k = space.PickClosestCandidate(false);
    // Covers both no candidate (-1) and the start itself (0), which would be a path that goes
    // nowhere.
    if (k <= 0) return FAILED;
    space.mResult = k;
    return FOUND;
}

// Decides whether the node reaches the goal, either by adjacency or by a clear line, and then
// relaxes the goal like any other neighbour. It does not end the search: FindPath accepts the goal
// only when it is popped.
void cPathFinder::ExpandGoal(cWorkSpace& space, int32_t c, const tAITarget* agent, bool lazy) {
    const tPathRequest& request = space.mRequest;
    const bool mesh = request.mProbeType == MESH_PROBE;
    cPathNode* node = space.mCandidates[c].mNode;
    cPathPointNode& goal = space.mGoalNode;
    const COORD3 at = node->GetPosition();
    const COORD3 d = goal.mPosition - at;
    const float length = d.Length();
    const COORD3 direction = d * (1.0f / std::max(length, MIN_DIRECTION));
    // The line stops short of the goal by the stop distance. At length 5 and stop distance 2 the
    // target lies 3 from the node; a stop distance beyond the length leaves a target 0.01 away, so
    // the line never points backwards.
    const COORD3 target = at + direction * std::max(length - request.mStopDistance, MIN_DIRECTION);
    const int32_t own = node->GetIndex();
    bool accept = false;
    // With goal adjacency no line is tested: standing in the goal's polyhedron or having a link
    // into it is enough. A goal without a polyhedron can then not be reached.
    if (mesh && request.mGoalAdjacency != 0) {
        accept = goal.mPolyhedron >= 0 && own == goal.mPolyhedron;
        for (int32_t k = 0; !accept && goal.mPolyhedron >= 0 && k < node->GetNumNeighbours(); ++k) {
            const cPathNode* n = node->GetNeighbour(k);
            accept = n != nullptr && n->GetIndex() == goal.mPolyhedron;
        }
    } else {
        bool crossedBlocked = false;
        int32_t last = -1;
        COORD3 stop = at;
        const bool kind3 = agent != nullptr && agent->mKind == tAITarget::KIND_LOCAL_PLAYER;
        accept = IsClearLine(at, target, request.mProbeType, GOAL_LINK_RADIUS, LINK_MAX_DISTANCE, request.mMask, own,
                             kind3 ? -1 : goal.mPolyhedron, &crossedBlocked, &last, &stop, &request);
        // A line through a blocked polyhedron ends the attempt here, before a partial end point
        // can be made from it.
        if (crossedBlocked && request.mAllowBlocked == 0) return;
        // A partial end is made only for a goal off the mesh, and only when the line stopped in
        // the node's own polyhedron, so that the new point can be given that polyhedron.
        if (!accept && goal.mPolyhedron < 0 && mesh && request.mAllowPartial != 0 && own >= 0 && last == own &&
            Distance(stop, at) > PARTIAL_MIN_STOP) {
            // The nearest the line came: a partial end point a little back from where it stopped.
            COORD3 back = at - stop;
            back.Normalize();
            // The direction runs from the stop towards the node: a line that came 2.0 far ends at
            // 1.6.
            const COORD3 end = stop + back * PARTIAL_STEP_BACK;
            const float ending = DistanceSquared(end, target);
            // Only an end closer to the target than the best so far takes a node, so the small
            // pool is not spent on worse ends. StartSearch resets the best for each search.
            if (ending < space.mBestPartial) {
                space.mBestPartial = ending;
                if (cPathPointNode* partial = space.AddPointNode(end, false)) {
                    partial->mFlags |= cPathPointNode::FLAG_PARTIAL;
                    partial->mPolyhedron = own;
                    // Extra links come after the goal in GetNextNeighbour, so the expansion that
                    // is running now goes on to this one.
                    space.AddExtraLink(node, partial);
                    space.ReopenNode(node);
                }
            }
        }
    }
    if (accept) Relax(space, c, &goal, agent, lazy, mesh);
}

// Tries the edge from candidate c to n. The eager form validates it before n enters the table. The
// lazy form opens a new n on the unvalidated cost and leaves the test to n's first pop, which
// saves validating edges that are never popped.
void cPathFinder::Relax(cWorkSpace& space, int32_t c, cPathNode* n, const tAITarget* agent, bool lazy, bool mesh) {
    const tPathRequest& request = space.mRequest;
    cPathNode* node = space.mCandidates[c].mNode;
    const COORD3 goalAt = space.mGoalNode.mPosition;
    // Recovers g from the stored f. With f 10 and a distance of 6 to the goal the base is 4; an
    // edge of cost 3 to a node 4 from the goal then gives it an f of 4 + 3 + 4 = 11.
    const float base = space.mCandidates[c].mF - Distance(goalAt, node->GetPosition());
    float cost = GetEdgeCost(space, node, n, agent);
    const float h = Distance(goalAt, n->GetPosition());
    const bool blocked = n->IsBlocked() && request.mAllowBlocked == 0;
    const bool restart = request.mRestartExpansions != 0;
    if (!lazy) {
        // Must run before g is computed, since the validators may change the cost.
        if (!ValidateEdge(space, node, n, agent, cost, false) || blocked) return;
    }
    const float g = base + cost;
    bool isNew = false;
    const int32_t k = space.OpenCandidate(n, c, g, h, &isNew);
    // The table is full: n is dropped and the search goes on with what it has.
    if (k < 0) return;
    tPathCandidate& candidate = space.mCandidates[k];
    // A candidate never takes a parent below it: no chain may loop.
    const bool ancestor = space.IsOnParentChain(n, node);
    if (lazy) {
        if (isNew) {
            // A blocked n is opened here as well; FindPath marks it invalid when it is popped.
            candidate.mFlags &= static_cast<uint8_t>(~(tPathCandidate::CLOSED | tPathCandidate::EVALUATED));
            if (restart) candidate.mIteration = 0;
            return;
        }
        // A known candidate gets its edge validated at once. It is marked evaluated below, so its
        // next pop would not check the new edge.
        float validated = GetEdgeCost(space, node, n, agent);
        if (!ValidateEdge(space, node, n, agent, validated, false) || blocked) return;
        const float lazyG = base + validated;
        const bool invalid = (candidate.mFlags & tPathCandidate::INVALID) != 0;
        // The f of an invalid candidate belongs to an edge that was refused, so any valid parent
        // may replace it, even at a higher f. Others must gain more than the penalty.
        if (ancestor || !(invalid || candidate.mF > lazyG + h + UPDATE_PENALTY)) return;
        candidate.mParent = static_cast<int16_t>(c);
        // Being open again, the candidate is popped once more with its new f.
        candidate.mFlags &= static_cast<uint8_t>(~(tPathCandidate::CLOSED | tPathCandidate::INVALID));
        candidate.mFlags |= tPathCandidate::EVALUATED;
        if (restart) candidate.mIteration = 0;
        candidate.mF = lazyG + h;
        return;
    }
    if (isNew) {
        // Only a node first reached straight from the start is tested here. The flags this sets
        // are read by the check for an unclear start line when another parent turns up.
        if (!mesh && c == 0 && (candidate.mFlags & tPathCandidate::START_TESTED) == 0)
            TestStartLink(space, candidate, agent);
        return;
    }
    if (ancestor) return;
    // A battle node hanging from the start without a line known to be clear takes any other
    // parent, even a dearer one: an f of 8 over an unclear line gives way to 12 through another
    // node.
    const bool startUnclear = !mesh && candidate.mParent == 0 && (candidate.mFlags & tPathCandidate::START_CLEAR) == 0;
    if (candidate.mF > g + h + UPDATE_PENALTY || startUnclear) {
        candidate.mFlags &= static_cast<uint8_t>(~tPathCandidate::CLOSED);
        candidate.mF = g + h;
        candidate.mParent = static_cast<int16_t>(c);
        // The neighbours are then relaxed again with the lower cost. Without the restart the node
        // resumes past them.
        if (restart) candidate.mIteration = 0;
    }
}

int32_t cPathFinder::FindPath(cWorkSpace& space, const COORD3& from, const COORD3& to, const tPathRequest& request,
                              tPathRecord* plan, const tAITarget* agent, int32_t startPolyhedron,
                              int32_t goalPolyhedron) {
    (void)plan;
    // A plain request sets up the space and runs to the end. An incremental one continues the
    // search already in the space, so StartSearch must have been called on it first.
    if ((request.mFlags & tPathRequest::FLAG_INCREMENTAL) == 0) {
        ++mSearchCount;
        StartSearch(space, from, to, request, agent, startPolyhedron, goalPolyhedron);
    }
    if (gConfig.pathfinding_disabled != 0) return FAILED;
    // The limit is tested for equality and the count starts at 0: a limit of 0 fails at once,
    // while a negative one is never met and leaves only the bound on pops.
    if (space.mExpansions == space.mRequest.mIterationLimit) return FAILED;
    const tPathRequest& r = space.mRequest;
    const bool mesh = r.mProbeType == MESH_PROBE;
    // Restarting expansions needs validated costs from the first, so it goes with the eager form,
    // as the battle nodes do.
    const bool lazy = mesh && r.mRestartExpansions == 0;
    const bool incremental = (r.mFlags & tPathRequest::FLAG_INCREMENTAL) != 0;

    for (int32_t pops = 0; pops < MAX_POPS; ++pops) {
        const int32_t c = space.GetBestOpenCandidate();
        if (c < 0) return FinishWithoutOpen(space);
        tPathCandidate& candidate = space.mCandidates[c];
        dbAssert(candidate.mNode != nullptr && "node");
        if (candidate.mNode == nullptr) {
            // Marked invalid so that the next scan does not pick it again.
            candidate.mFlags |= tPathCandidate::INVALID;
            continue;
        }
        // Closed before any test; the branches below that want it popped again clear the flag
        // themselves.
        candidate.mFlags |= tPathCandidate::CLOSED;
        cPathNode* node = candidate.mNode;

        bool skip = false;
        // The lazy form's delayed check of the edge from the parent. The start has no such edge
        // and is passed over.
        if (lazy && (candidate.mFlags & tPathCandidate::EVALUATED) == 0 && candidate.mParent >= 0) {
            candidate.mFlags |= tPathCandidate::EVALUATED;
            cPathNode* parent = space.mCandidates[candidate.mParent].mNode;
            const float computed = GetEdgeCost(space, parent, node, agent);
            float validated = computed;
            // Remembered so that nodes or links added by the validators can be noticed below.
            const int32_t points = space.mNumPointNodes, links = space.mNumExtraLinks;
            const bool passed = ValidateEdge(space, parent, node, agent, validated, false);
            if (!passed || (node->IsBlocked() && r.mAllowBlocked == 0)) {
                // Closed and invalid, it is out of the search until Relax finds it a parent with a
                // valid edge.
                candidate.mFlags |= tPathCandidate::INVALID;
                skip = true;
            } else {
                // Swaps the estimated edge cost for the validated one. An f of 11 with an edge
                // computed at 3 and validated at 5 becomes 13, and the candidate goes back among
                // the open ones, since another may now be better. The evaluated flag keeps the
                // difference from being added twice.
                candidate.mF += validated - computed;
                if (validated > computed) {
                    candidate.mFlags &= static_cast<uint8_t>(~tPathCandidate::CLOSED);
                    skip = true;
                }
            }
            // A candidate whose chain is not yet settled waits, unexpanded, until its ancestor has been
            // expanded again. It waits open: an ancestor re-expanded past its neighbours never relaxes
            // it again, so one left closed would be lost, and the goal with it.
            int32_t up = candidate.mParent;
            for (int32_t steps = 0; !skip && up >= 0 && steps < space.mNumberOfCandidates; ++steps) {
                if ((space.mCandidates[up].mFlags & tPathCandidate::CLOSED) == 0) {
                    candidate.mFlags &= static_cast<uint8_t>(~tPathCandidate::CLOSED);
                    skip = true;
                }
                up = space.mCandidates[up].mParent;
            }
            // The goal is not accepted in the same pop in which its validators added nodes or
            // links. It waits open, so that the new ways can compete with it.
            if (!skip && IsGoalPoint(node) && (space.mNumPointNodes != points || space.mNumExtraLinks != links)) {
                candidate.mFlags &= static_cast<uint8_t>(~tPathCandidate::CLOSED);
                skip = true;
            }
        }
        // StartSearch opens the battle nodes without a line test, and it is made here at the first
        // pop. A node that fails stays closed and unexpanded until Relax gives it another parent.
        if (!skip && !mesh && candidate.mParent == 0 && (candidate.mFlags & tPathCandidate::START_TESTED) == 0)
            skip = !TestStartLink(space, candidate, agent);
        // Tested at the pop and not when the goal is opened: by now no open candidate had a lower
        // f.
        if (!skip && IsGoalPoint(node)) {
            space.mResult = c;
            return FOUND;
        }
        if (!skip) {
            cPathNode* n = nullptr;
            // The iteration lives in the candidate, so a reopened candidate resumes where it stopped.
            while (GetNextNeighbour(space, node, space.mCandidates[c].mIteration, &n)) {
                // The goal passes through this mask test like any other neighbour.
                if (n == nullptr || (n->GetMask() & r.mMask) == 0) continue;
                if (n == &space.mGoalNode)
                    ExpandGoal(space, c, agent, lazy);
                else
                    Relax(space, c, n, agent, lazy, mesh);
            }
            // Pops that were skipped do not count against the iteration limit, only against the
            // bound on pops.
            ++space.mExpansions;
            // One expansion per call; skipped pops before it run in the same call.
            if (incremental) return STEPPED;
        }
        if (space.mExpansions == r.mIterationLimit) return FAILED;
    }
    return FAILED;
}

// ---- Plans from a search ----

void cPathFinder::BuildPlan(cWorkSpace& space, tPathRecord& plan, float spacing, float subdivision) const {
    // Without a result the plan is left untouched. Otherwise the parent chain is walked from the
    // end to the start, collecting points end first, and the list is then copied backwards into
    // the plan.
    if (space.mResult < 0 || space.mResult >= space.mNumberOfCandidates) return;
    const tPathRequest& request = space.mRequest;
    plan.mOnTrack = true;
    plan.ClearPoints();
    std::vector<COORD3> points;
    points.reserve(tPathRecord::MAX_POINTS);
    COORD3 last(0.0f, 0.0f, 0.0f);
    int32_t lastPolyhedron = -1;
    int32_t c = space.mResult;
    for (int32_t steps = 0; c >= 0 && steps <= space.mNumberOfCandidates; ++steps) {
        const tPathCandidate& candidate = space.mCandidates[c];
        cPathNode* v = candidate.mNode;
        const int32_t parent = candidate.mParent;
        cPathNode* d = parent >= 0 && parent < space.mNumberOfCandidates ? space.mCandidates[parent].mNode : nullptr;
        COORD3 o = v->GetPosition();
        if (request.mSmooth != 0 && mMesh != nullptr) {
            if (v->AsPolyhedron() != nullptr && !points.empty() && parent > 0 && d != nullptr &&
                d->AsPolyhedron() != nullptr && lastPolyhedron >= 0) {
                // Where the way from the parent's centre towards the last kept point leaves the
                // parent polyhedron.
                const COORD3 exit = mMesh->GetExitPoint(*d->AsPolyhedron(), d->GetPosition(), last);
                // If the last kept point sees that exit over the mesh, this candidate adds nothing
                // and is dropped. The last point and its polyhedron stay, so several candidates in
                // a row can be skipped.
                if (mMesh->TraceLine(lastPolyhedron, last, -1, exit, PLAN_TRACE_MARGIN, request.mMask, nullptr, nullptr,
                                     nullptr)) {
                    c = parent;
                    continue;
                }
            }
            if (v->GetIndex() >= 0) {
                lastPolyhedron = v->GetIndex();
                const cNavPolyhedron* own = mMesh->GetPolyhedron(lastPolyhedron);
                // Moves the point from the polyhedron's centre to its outline on the side of the
                // last kept point, so the path does not detour through the centre. When that point
                // already lies inside, the centre stays.
                if (own != nullptr && !points.empty() && !mMesh->IsPointInPolyhedron(lastPolyhedron, last))
                    o = mMesh->GetExitPoint(*own, o, last);
            }
        }
        points.push_back(o);
        last = o;
        if (parent < 0) break;
        // A parent outside the table ends the walk: the plan keeps what was walked.
        dbAssert(parent >= 0 && parent < space.mNumberOfCandidates &&
                 "index_parent >= 0 && index_parent < work_space->mNumberOfCandidates");
        if (d == nullptr) break;
        if (request.mSmooth == 0 && mMesh != nullptr && (v->AsPolyhedron() != nullptr || d->AsPolyhedron() != nullptr) &&
            v->GetIndex() >= 0 && d->GetIndex() >= 0) {
            COORD3 crossing, normal;
            // Without smoothing, the straight way between two centres may leave the mesh. Only
            // then is the leg led through the shared edge.
            if (!mMesh->TraceLine(d->GetIndex(), d->GetPosition(), v->GetIndex(), o, PLAN_TRACE_MARGIN, request.mMask,
                                  nullptr, nullptr, nullptr) &&
                mMesh->FindPortalCrossing(d->GetIndex(), v->GetIndex(), d->GetPosition(), o, &crossing, &normal,
                                          nullptr)) {
                // The list runs end first, so in the plan the point on the minus side of the
                // normal comes before this one, and the path crosses the edge between the two.
                points.push_back(crossing + normal * PORTAL_OFFSET);
                points.push_back(crossing - normal * PORTAL_OFFSET);
            }
        }
        c = parent;
    }
    const bool subdivide = (request.mFlags & tPathRequest::FLAG_LEGS) != 0;
    // A budget of length for the extra points: each one uses up one spacing, and none is added
    // once no more than one spacing is left.
    float left = subdivision;
    // Copies from the start side, so a path longer than the plan can hold loses its far end.
    for (int32_t i = static_cast<int32_t>(points.size()) - 1; i >= 0 && plan.mCount < tPathRecord::MAX_POINTS; --i) {
        plan.AddPoint(points[i]);
        // The test of the spacing also guards the division below against zero.
        if (!subdivide || i == 0 || !(left > spacing) || !(spacing > 0.0f)) continue;
        const COORD3& a = points[i];
        const COORD3& b = points[i - 1];
        const float length = Distance(a, b);
        if (!(std::fabs(a.y - b.y) < SAME_HEIGHT) || !(length > spacing)) continue;
        // Splits the leg into k + 1 equal parts. A length of 5 at spacing 2 gives k = 2 and points
        // at 1/3 and 2/3, about 1.67 apart.
        const int32_t k = std::max(1, static_cast<int32_t>(length / spacing));
        for (int32_t m = 1; m <= k && left > spacing && plan.mCount < tPathRecord::MAX_POINTS; ++m) {
            plan.AddPoint(a + (b - a) * (static_cast<float>(m) / static_cast<float>(k + 1)));
            left -= spacing;
        }
    }
}

void cPathFinder::MergeLeg(cWorkSpace& space, tPathRecord& plan, int32_t leg, float spacing, float subdivision) const {
    // A leg that starts before the cursor would replace points already handed out, so the plan
    // stays as it is.
    if (leg < plan.mCursor) return;
    tPathRecord built;
    BuildPlan(space, built, spacing, subdivision);
    const int32_t n = built.mCount;
    // Points beyond the plan's size push out the oldest ones, and this refuses the merge if a
    // point not yet passed would go. If 3 points overflow, the cursor must be at least 4.
    if (plan.mCursor - 1 < leg + n - tPathRecord::MAX_POINTS) return;
    // Cuts off the old points from the leg on, so the new ones follow directly.
    if (plan.mCount > leg) plan.mCount = std::max(leg, 0);
    for (int32_t i = 0; i < n; ++i) {
        if (plan.mCount < tPathRecord::MAX_POINTS) {
            plan.AddPoint(built.GetPoint(i));
        } else if (plan.mCursor > 1) {
            // The ring drops its point 0; the cursor keeps its point.
            plan.AddPoint(built.GetPoint(i));
        }
    }
}

bool cPathFinder::FindPortalPath(cPathNode* goal, cPathNode* start, std::vector<tCorridorEntry>& list) {
    // One work space for every corridor search: its nested search has no validators, so it never runs
    // inside itself. It lives in static storage, not in the memory of the level that first searched.
    static cWorkSpace space;
    cWorkSpace* shared = &space;
    if (goal == nullptr || start == nullptr) return false;
    // No line is tested against the goal: with goal adjacency a link into its polyhedron ends the
    // search.
    tPathRequest request;
    request.mProbeType = MESH_PROBE;
    request.mFlags = 0;
    request.mMask = 1;
    request.mAllowPartial = 0;
    request.mGoalAdjacency = 1;
    request.mAllowBlocked = 0;
    // The space is shared by all calls, so a call must finish before another begins.
    shared->Init();
    if (FindPath(*shared, start->GetPosition(), goal->GetPosition(), request, nullptr, nullptr, start->GetIndex(),
                 goal->GetIndex()) != FOUND)
        return false;
    int32_t c = shared->mResult;
    for (int32_t steps = 0; c >= 0 && steps <= shared->mNumberOfCandidates; ++steps) {
        const cPathNode* node = shared->mCandidates[c].mNode;
        // Appends to the caller's list without clearing it, starting at the goal end and finishing
        // at the start.
        list.push_back(tCorridorEntry{node->GetPosition(), node->GetIndex()});
        c = shared->mCandidates[c].mParent;
        if (c >= shared->mNumberOfCandidates) break;
    }
    return true;
}

// Runs a whole search for an agent and turns it into a plan. An incremental request is not run
// here at all: it gets STEPPED back with the space and the plan untouched.
int32_t FindPathForAgent(const tAITarget* agent, cPathFinder& finder, cWorkSpace& space, const COORD3& from,
                         const COORD3& to, const tPathRequest& request, tPathRecord* plan) {
    if ((request.mFlags & tPathRequest::FLAG_INCREMENTAL) != 0) return cPathFinder::STEPPED;
    COORD3 a = from, b = to;
    // Both ends are raised by the same amount, so the line tests run above the ground; the low
    // passage probe keeps the given heights.
    if (request.mProbeType != CLEAR_LINE_LOW_PASSAGE) {
        a.y += cPathFinder::AGENT_RAISE;
        b.y += cPathFinder::AGENT_RAISE;
    }
    const int32_t answer = finder.FindPath(space, a, b, request, plan, agent);
    // Done for a failed search too, so no points of an older route remain, and the requested goal
    // is recorded as the one planned for.
    if (plan != nullptr) {
        plan->mCount = plan->mStart = plan->mCursor = 0;
        plan->mFinished = false;
        plan->mPlanGoal = plan->mRequestedGoal;
    }
    if (answer != cPathFinder::FOUND) return cPathFinder::FAILED;
    // A subdivision of 0 leaves no budget, so no points are added between the corners.
    if (plan != nullptr) finder.BuildPlan(space, *plan, cPathFinder::PLAN_SPACING, 0.0f);
    return cPathFinder::FOUND;
}

// ---- The bosses' battle nodes ----

bool cPathFinder::AddItem(const tWorldObjectEntry* waypoint, const COORD3& position) {
    // Refuses when the finder has no battle nodes or all are taken. The node's place in the array
    // is the number the link file uses for it, so the order of the calls matters.
    if (mItems == nullptr || mItemCount >= NUM_BATTLE_PATH_NODES) return false;
    cBattlePathNode& node = mItems[mItemCount++];
    node.mWaypoint = waypoint;
    node.mPosition = position;
    node.mNumLinks = 0;
    return true;
}

// For the bosses' finder with an active battle, rebuilds the battle nodes from its waypoints and
// then reads their links from the battle's file. Without a battle the nodes stay as they were.
void cPathFinder::LevelReady() {
    ++mLevelReadyCount;
    dbLog("%s\n", LOAD_MARKER_BEFORE);
    dbLog(LEVEL_READY_LINE, mName);
    const cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    const cBattleManager* battles = ai != nullptr ? ai->GetBattleManager() : nullptr;
    const cBattleInterface* battle = battles != nullptr ? battles->GetFirstActiveBattle() : nullptr;
    if (mKind == KIND_BOSSES && battle != nullptr) {
        Reset();
        for (int32_t i = 0; i < battle->mNumWaypoints; ++i) {
            const tWorldObjectEntry* entry = battle->mWaypoints[i];
            // The cast gives null for entries that are not waypoints, and the test below skips
            // them.
            const cWaypoint* waypoint =
                entry != nullptr ? dynamic_cast<const cWaypoint*>(entry->mDefinition) : nullptr;
            if (waypoint == nullptr || static_cast<uint32_t>(waypoint->mWaypointType) != WAYPOINT_BATTLE_TYPE ||
                waypoint->mSubType != mKey)
                continue;
            if (!AddItem(entry, entry->mPosition)) break;
        }
        const char* file = battle->mLinkFileName;
        // Comes after the loop because links to items not yet added would be refused. Without a
        // file the links stay incomplete, and UpdateNodeLinks finds them by testing.
        if (file[0] != '\0' && cDataFileManager::HasInstance() && cDataFileManager::Instance()->FileExists(file)) {
            if (char* text = cDataFileManager::Instance()->LoadFile(file, MAP_TEMP, 0, MEM_TEMP, 4)) {
                ReadNodeLinks(text);
                // The loaded text belongs to this method and is freed as raw memory; the links
                // keep no pointer into it.
                operator delete[](text);
            }
        }
    }
    dbLog("%s\n", LOAD_MARKER);
}

int32_t cPathFinder::ReadNodeLinks(const char* text) {
    struct tLinked {
        cPathFinder* mFinder;
        int32_t mCount;
    } linked{this, 0};
    // The sink is a plain function pointer, so the lambda captures nothing and gets the finder and
    // the count through the context.
    ReadNodeLinkPairs(
        text, mItemCount,
        [](void* context, int32_t from, int32_t to) {
            auto* state = static_cast<tLinked*>(context);
            if (state->mFinder->AddNodeLink(from, to)) ++state->mCount;
        },
        &linked);
    // Set even if the text held no usable pair: the file takes the place of testing, and
    // UpdateNodeLinks does nothing until the next Reset.
    mLinksComplete = true;
    return linked.mCount;
}

// Adds a one-way link, keeping only the shortest of those that leave in nearly the same direction.
// A repeated link is not shorter than itself and is refused.
bool cPathFinder::AddNodeLink(int32_t from, int32_t to) {
    if (mItems == nullptr || from < 0 || to < 0 || from >= mItemCount || to >= mItemCount) return false;
    cBattlePathNode& node = mItems[from];
    const COORD3 d = mItems[to].GetPosition() - node.GetPosition();
    const float length = d.Length();
    // The direction over the ground only, 0 along +z; height counts towards the length but not
    // here.
    const float heading = std::atan2(d.x, d.z);
    int32_t longest = -1;
    for (int32_t k = 0; k < node.mNumLinks; ++k) {
        // The difference as a fraction of a turn, wrapped into half a turn either way.
        float turns = (node.mLinkHeadings[k] - heading) / TWO_PI;
        // Headings of 3.1 and -3.1 differ by 6.2, or 0.987 of a turn; rounding takes off a whole
        // turn and leaves -0.013, about 0.083 radians, so they count as close.
        turns -= std::floor(turns + 0.5f);
        if (!(std::fabs(turns * TWO_PI) < SAME_HEADING)) continue;
        if (longest < 0 || node.mLinkLengths[k] > node.mLinkLengths[longest]) longest = k;
    }
    if (longest >= 0) {
        // An equal length keeps the old link, and false tells the caller that nothing was added.
        if (!(length < node.mLinkLengths[longest])) return false;
        node.mNeighbours[longest] = &mItems[to];
        node.mLinkLengths[longest] = length;
        node.mLinkHeadings[longest] = heading;
        return true;
    }
    if (node.mNumLinks >= cBattlePathNode::MAX_LINKS) return false;
    node.mNeighbours[node.mNumLinks] = &mItems[to];
    node.mLinkLengths[node.mNumLinks] = length;
    node.mLinkHeadings[node.mNumLinks] = heading;
    ++node.mNumLinks;
    return true;
}

bool cPathFinder::TestNodeLink(int32_t from, int32_t to, int32_t probeType) {
    if (mItems == nullptr || from < 0 || to < 0 || from >= mItemCount || to >= mItemCount) return false;
    const tWorldObjectEntry* a = mItems[from].mWaypoint;
    const tWorldObjectEntry* b = mItems[to].mWaypoint;
    // Waypoints already connected in the level's data need no line test. The list is read from the
    // first one only, so the connection counts in that direction.
    if (a != nullptr && b != nullptr && b->mDefinition != nullptr) {
        for (const cAssetFactoryObject* connected : a->mNeighbours)
            if (connected == b->mDefinition) return true;
    }
    const tClearLineWorld world = GetClearLineWorld();
    tClearLineOptions options;
    options.mRadius = START_LINK_RADIUS;
    options.mMask = 0xFF;
    options.mMaxDistance = LINK_MAX_DISTANCE;
    if (probeType == GROUND_WALK_PROBE) options.mObstacles = gNPCAIObstaclePhantom;
    if (probeType != LINK_TEST_FLAG_PROBE) options.mFlag = FLAG_13;
    return IsClearLineBetween(world, mItems[from].GetPosition(), mItems[to].GetPosition(), probeType, options);
}

// Finds the links by testing pairs, a limited number per frame, and returns how many it tested.
// Links are one way, so both orders of a pair are tested: 3 nodes at different places make 6
// tests. The pair reached is kept between calls.
int32_t cPathFinder::UpdateNodeLinks(int32_t probeType) {
    if (mItems == nullptr || mLinksComplete) return 0;
    int32_t tests = 0;
    while (mPairI < mItemCount) {
        if (mPairJ >= mItemCount) {
            ++mPairI;
            mPairJ = 0;
            continue;
        }
        // A node with itself or with one at the same place has no direction to link in. Such pairs
        // are passed over without using up a test.
        if (mPairJ == mPairI || mItems[mPairI].GetPosition() == mItems[mPairJ].GetPosition()) {
            ++mPairJ;
            continue;
        }
        ++tests;
        ++mLinkTests;
        if (TestNodeLink(mPairI, mPairJ, probeType)) AddNodeLink(mPairI, mPairJ);
        // The frame's last test keeps its pair: it is tested again next frame, and a link it made
        // is not added twice.
        if (tests == MAX_LINK_TESTS_PER_FRAME) return tests;
        ++mPairJ;
    }
    mLinksComplete = true;
    return tests;
}

// Sends the testing back to the first pair but keeps the nodes, their links and the complete flag,
// so it has an effect only while testing is unfinished.
void cPathFinder::ClearRequests() {
    mPairI = 0;
    mPairJ = 0;
}

void cPathFinder::Reset() {
    // Goes over the whole array and not just the used part, so no node keeps a pointer to a
    // waypoint of an earlier battle.
    for (int32_t i = 0; mItems != nullptr && i < NUM_BATTLE_PATH_NODES; ++i) {
        mItems[i].mWaypoint = nullptr;
        mItems[i].mNumLinks = 0;
    }
    mItemCount = 0;
    // Lets UpdateNodeLinks start over for the next set of nodes.
    mLinksComplete = false;
    mPairI = 0;
    mPairJ = 0;
}
