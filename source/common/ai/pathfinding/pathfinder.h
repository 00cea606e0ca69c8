// The path finders and their work spaces: best-first searches over the navigation mesh's polyhedra
// (finder 0, everyone else) or over the running battle's waypoints (finder 1, the bosses), left in a
// work space from which a plan of at most 20 points is built. The bosses' finder links its nodes a
// few clear-line tests a frame.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "library/systemlib/common/math.h"
#include "source/common/ai/npcai/pathrecord.h"
#include "source/common/ai/pathfinding/clearline.h"

class cNavMesh;
class cNavPolyhedron;
class cPathFinder;
class cPathPointNode;
class cPhysicsObject;
class cScene;
class cWorkSpace;
struct tAITarget;
struct tWorldObjectEntry;

// A node of the graphs the path finder searches: the mesh's polyhedra, the work spaces' points and the
// bosses' battle nodes.
class cPathNode {
public:
    virtual ~cPathNode() = default;
    virtual COORD3 GetPosition() const = 0;
    virtual cPathNode* GetNeighbour(int32_t i) const = 0;
    virtual int32_t GetNumNeighbours() const = 0;
    virtual uint8_t GetMask() const { return 0xFF; }
    virtual bool IsBlocked() const { return false; }
    virtual cPathPointNode* AsPointNode() { return nullptr; }
    virtual cNavPolyhedron* AsPolyhedron() { return nullptr; }
    virtual int32_t GetIndex() const { return -1; }
};

// A point a work space owns: the search's ends, partial end points and detours. Attached to the mesh,
// it takes its neighbours from its polyhedron.
class cPathPointNode : public cPathNode {
public:
    static constexpr uint8_t FLAG_ATTACHED = 0x1;
    static constexpr uint8_t FLAG_GOAL = 0x2;
    static constexpr uint8_t FLAG_PARTIAL = 0x4;
    static constexpr uint8_t RESET_FLAGS = 0xF;

    COORD3 GetPosition() const override { return mPosition; }
    cPathNode* GetNeighbour(int32_t i) const override;
    int32_t GetNumNeighbours() const override;
    cPathPointNode* AsPointNode() override { return this; }
    int32_t GetIndex() const override { return mPolyhedron; }

    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    int32_t mPolyhedron = -1;
    uint8_t mFlags = 0;
    // The mesh the attached polyhedron belongs to.
    const cNavMesh* mMesh = nullptr;
};

// A node of the bosses' finder: a battle waypoint and its links to the other nodes.
class cBattlePathNode : public cPathNode {
public:
    static constexpr int32_t MAX_LINKS = 50;

    COORD3 GetPosition() const override { return mPosition; }
    cPathNode* GetNeighbour(int32_t i) const override {
        return i >= 0 && i < mNumLinks ? mNeighbours[i] : nullptr;
    }
    int32_t GetNumNeighbours() const override { return mNumLinks; }

    const tWorldObjectEntry* mWaypoint = nullptr;
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    int32_t mNumLinks = 0;
    cPathNode* mNeighbours[MAX_LINKS] = {};
    float mLinkLengths[MAX_LINKS] = {};
    float mLinkHeadings[MAX_LINKS] = {};
};

// The factor a search multiplies an edge's length by, and an edge validator: it may refuse the edge,
// change its cost and add point nodes and links to the work space.
using tPathCostFunction = float (*)(int32_t parameter, const tAITarget* agent, const cPathNode* from,
                                    const cPathNode* to);
using tPathEdgeValidator = bool (*)(cScene* scene, cPathNode* from, cPathNode* to, cWorkSpace& space,
                                    const tAITarget* agent, float& cost, bool startLink);

// What a search is asked: copied whole into the work space when it starts.
struct tPathRequest {
    static constexpr int32_t MAX_VALIDATORS = 3;
    static constexpr uint32_t FLAG_INCREMENTAL = 0x1;  // the caller starts; one expansion a FindPath
    static constexpr uint32_t FLAG_PRIORITY = 0x2;     // the scheduler's priority queue
    static constexpr uint32_t FLAG_LEGS = 0x4;         // refined in legs; plans may subdivide
    static constexpr int32_t NO_LIMIT = -1;
    static constexpr int32_t MAX_IGNORED = 2;

    tPathCostFunction mCostMultiplier = nullptr;
    int32_t mMultiplierParameter = 0;
    // The goal counts as reached this far short of it.
    float mStopDistance = 0.0f;
    // The list ends at the first empty slot; the last slot is always empty.
    tPathEdgeValidator mValidators[MAX_VALIDATORS + 1] = {};
    int32_t mProbeType = 1;
    uint32_t mFlags = 7;
    int32_t mIterationLimit = NO_LIMIT;
    // The path follower's: the squared horizontal move of the goal that replans, and the radius about
    // the plan's points.
    float mGoalMoved = 1.0f;
    float mRadius = 0.5f;
    uint8_t mMask = 1;
    uint8_t mAllowPartial = 0;
    uint8_t mGoalAdjacency = 1;
    uint8_t mSpare = 1;
    cPhysicsObject* mIgnored[MAX_IGNORED] = {};
    int32_t mNumIgnored = 0;
    uint8_t mSmooth = 0;
    uint8_t mRestartExpansions = 0;
    // The path follower replans once the agent is farther than the radius from the plan's point 0.
    uint8_t mKeepOnTrack = 0;
    uint8_t mAllowBlocked = 1;
    // Obstacle avoidance hands its low byte to its object sweeps.
    int32_t mSweepOption = 1;

    bool HasValidator(tPathEdgeValidator validator) const;
};

// The template every request starts from: the three obstacle-avoidance validators, probe type 1,
// flags 7, no limit, mask 1.
tPathRequest DefaultPathRequest();

struct tPathCandidate {
    static constexpr uint8_t START_TESTED = 0x1;
    static constexpr uint8_t START_CLEAR = 0x2;
    static constexpr uint8_t CLOSED = 0x4;
    static constexpr uint8_t EVALUATED = 0x8;
    static constexpr uint8_t INVALID = 0x10;
    static constexpr uint8_t KEPT_FLAGS = 0xE0;

    cPathNode* mNode = nullptr;
    int16_t mParent = -1;
    int16_t mIteration = 0;
    uint8_t mFlags = 0;
    float mF = 0.0f;
};

struct tPathExtraLink {
    cPathNode* mFrom = nullptr;
    cPathNode* mTo = nullptr;
};

// A search's storage: the request copy, the candidates, the point nodes and extra links the search
// made, and its result. All fixed; nothing is allocated during a search.
class cWorkSpace {
public:
    static constexpr int32_t MAX_CANDIDATES = 512;
    static constexpr int32_t MAX_POINT_NODES = 425;
    static constexpr int32_t MAX_EXTRA_LINKS = 322;
    static constexpr int32_t MAX_OBSTACLES = 12;
    static constexpr float NO_DISTANCE = 3.3e33f;

    // Ready for a search; nothing of the last one kept.
    void Init();
    void Release() { mInUse = false; }
    bool IsInUse() const { return mInUse; }

    int32_t GetBestOpenCandidate() const;
    // The candidate of the node (new false), or a new one; -1 when the table is full.
    int32_t OpenCandidate(cPathNode* node, int32_t parent, float g, float h, bool* isNew = nullptr);
    // A new point node, attached to the polyhedron under it for mesh searches; null when full.
    cPathPointNode* AddPointNode(const COORD3& point, bool attach);
    bool AddExtraLink(cPathNode* from, cPathNode* to);
    int32_t ReopenNode(const cPathNode* node, bool alsoClearEvaluated = false);
    // The closed, valid candidate nearest the goal (only goal-flagged point nodes when asked); -1 none.
    int32_t PickClosestCandidate(bool goalOnly) const;
    cPathNode* GetParentNode(const cPathNode* node) const;
    // Whether a is b or one of b's ancestors.
    bool IsOnParentChain(const cPathNode* a, const cPathNode* b) const;
    int32_t FindCandidate(const cPathNode* node) const;
    // Whether b is the goal, a itself, one of a's neighbours or reached by an extra link from a.
    bool IsLinked(const cPathNode* a, const cPathNode* b) const;
    // The length of the parent chain from the node up to the start; 0 for a node no candidate holds.
    float GetChainLength(const cPathNode* node) const;

    // The read-out in an actor's path debug display and the drawing of the candidates, as the settings
    // ask; the text position moves down a line for each line written.
    void DebugDisplay(float x, float& y, float lineHeight) const;

    const tPathRequest& GetRequest() const { return mRequest; }
    tPathRequest& GetRequest() { return mRequest; }
    int32_t GetResult() const { return mResult; }
    int32_t GetNumCandidates() const { return mNumberOfCandidates; }
    const tPathCandidate& GetCandidate(int32_t i) const { return mCandidates[i]; }
    tPathCandidate& GetCandidate(int32_t i) { return mCandidates[i]; }
    int32_t GetNumPointNodes() const { return mNumPointNodes; }
    cPathPointNode& GetPointNode(int32_t i) { return mPointNodes[i]; }
    int32_t GetNumExtraLinks() const { return mNumExtraLinks; }
    int32_t GetExpansions() const { return mExpansions; }
    cPathPointNode& GetStartNode() { return mStartNode; }
    cPathPointNode& GetGoalNode() { return mGoalNode; }
    const COORD3& GetFrom() const { return mFrom; }
    const COORD3& GetGoal() const { return mGoal; }
    const cNavMesh* GetMesh() const { return mMesh; }
    cPathFinder* GetFinder() const { return mFinder; }

    // The obstacles obstacle avoidance met in this search: each adds its detours once.
    bool HasObstacle(const cPhysicsObject* object) const;
    bool AddObstacle(cPhysicsObject* object);
    int32_t GetNumObstacles() const { return mNumObstacles; }

    // Which caller's search the work space holds (the scheduler's jobs share work spaces).
    const void* mSearchOwner = nullptr;

private:
    friend class cPathFinder;

    COORD3 mFrom{0.0f, 0.0f, 0.0f};
    COORD3 mGoal{0.0f, 0.0f, 0.0f};
    tPathRequest mRequest;
    cPhysicsObject* mObstacles[MAX_OBSTACLES] = {};
    int32_t mNumObstacles = 0;
    int32_t mResult = -1;
    int32_t mExpansions = 0;
    cPathFinder* mFinder = nullptr;
    COORD3 mFromCopy{0.0f, 0.0f, 0.0f};
    float mBestPartial = NO_DISTANCE;
    tPathCandidate mCandidates[MAX_CANDIDATES];
    int32_t mNumberOfCandidates = 0;
    // Each node's candidate (its index + 1, 0 for none) in an open-addressed table keyed on the node,
    // so that finding a node's candidate does not walk the whole table at every neighbour.
    static constexpr int32_t INDEX_SLOTS = 2 * MAX_CANDIDATES;
    int16_t mCandidateIndex[INDEX_SLOTS] = {};
    void ClearCandidates();
    cPathPointNode mPointNodes[MAX_POINT_NODES];
    int32_t mNumPointNodes = 0;
    cPathPointNode mStartNode;
    cPathPointNode mGoalNode;
    tPathExtraLink mExtraLinks[MAX_EXTRA_LINKS];
    int32_t mNumExtraLinks = 0;
    const cNavMesh* mMesh = nullptr;
    bool mInUse = false;
};

// The plan an agent follows along a found path: a ring of 20 points with a cursor on the next one,
// kept in the agent's path record. The path request scheduler fills it and its path-follow step walks
// the cursor on.
class cNPCPathFollowingPlan {
public:
    static constexpr int32_t MAX_POINTS = tPathRecord::MAX_POINTS;
    int32_t GetNumPoints() const { return mPath.mCount; }
    // Walked to its end: the agent heads for the goal itself.
    bool IsTrackStale() const { return mPath.IsStale(); }
    bool IsFinished() const { return mPath.IsStale(); }
    // The point i after the cursor (0 the current one); the last point past the end, the origin
    // without a path.
    COORD3 GetPoint(int32_t i) const {
        if (mPath.mCount <= 0) return COORD3{0.0f, 0.0f, 0.0f};
        int32_t index = mPath.mCursor + (i < 0 ? 0 : i);
        if (index >= mPath.mCount) index = mPath.mCount - 1;
        return mPath.GetPoint(index);
    }
    COORD3 GetNextPoint() const { return PlanNextPoint(mPath); }
    // The current point at the first point.
    COORD3 GetPreviousPoint() const { return PlanPreviousPoint(mPath); }
    // At the last point the plan is finished and the index stays.
    void Advance() { AdvancePlan(mPath); }
    void AddPoint(const COORD3& point) { mPath.AddPoint(point); }
    // The leg from the current point to the next turns away from the heading by more than the
    // threshold, on the positive side only; false without such a leg (no points, finished, the last).
    bool IsTurnAhead(float heading, float threshold) const {
        if (mPath.mCount <= 0 || IsFinished() || mPath.mCursor + 1 >= mPath.mCount) return false;
        const COORD3& a = mPath.GetPoint(mPath.mCursor);
        const COORD3& b = mPath.GetPoint(mPath.mCursor + 1);
        return WrapAngle(heading - std::atan2(b.x - a.x, b.z - a.z)) > threshold;
    }
    void Clear() { mPath.Clear(); }
    void Reset() { mPath.Reset(); }
    tPathRecord& GetPath() { return mPath; }
    const tPathRecord& GetPath() const { return mPath; }

private:
    tPathRecord mPath;
};

class cPathFinder {
public:
    static constexpr int32_t KIND_EVERYONE = 0;
    static constexpr int32_t KIND_BOSSES = 1;
    static constexpr int32_t NUM_BATTLE_PATH_NODES = 200;
    static constexpr int32_t MAX_LINK_TESTS_PER_FRAME = 33;
    static constexpr int32_t MAX_REQUESTS = 10;
    static constexpr int32_t FOUND = 1;
    static constexpr int32_t STEPPED = 0;
    static constexpr int32_t FAILED = 3;
    static constexpr int32_t MESH_PROBE = 4;
    static constexpr float START_LINK_RADIUS = 0.65f;
    static constexpr float GOAL_LINK_RADIUS = 0.4f;
    static constexpr float LINK_MAX_DISTANCE = 40.0f;
    static constexpr float AGENT_RAISE = 0.4572f;
    static constexpr float SAME_HEADING = 0.1745f;
    static constexpr float PLAN_SPACING = 4.0f;
    static constexpr const char* LOAD_MARKER_BEFORE =
        "[LOAD] Whatever was done *before* the begining of cPathFinder::LevelReady>";
    static constexpr const char* LOAD_MARKER = "[LOAD] <cPathFinder::LevelReady>";
    static constexpr const char* LEVEL_READY_LINE = "This is was for %s\n";

    cPathFinder(const char* name, bool withBattlePathNodes);
    ~cPathFinder();
    cPathFinder(const cPathFinder&) = delete;
    cPathFinder& operator=(const cPathFinder&) = delete;

    // What the searches run over: the NPC AI's mesh and the scene whose world the clear-line test asks.
    void SetWorld(cScene* scene, const cNavMesh* mesh) {
        mScene = scene;
        mMesh = mesh;
    }
    const cNavMesh* GetMesh() const { return mMesh; }
    cScene* GetScene() const { return mScene; }
    // The world the clear-line tests of its searches and validators ask: the scene's, with the
    // finder's mesh; a world of its own when one is given (the tests' physics worlds).
    tClearLineWorld GetClearLineWorld() const;
    void SetClearLineWorld(const tClearLineWorld& world) {
        mOwnWorld = world;
        mHasOwnWorld = true;
    }

    const char* GetName() const { return mName; }
    int32_t GetKind() const { return mKind; }
    int32_t GetNumBattlePathNodes() const { return mItems != nullptr ? NUM_BATTLE_PATH_NODES : 0; }
    const cBattlePathNode* GetItem(int32_t i) const {
        return mItems != nullptr && i >= 0 && i < mItemCount ? &mItems[i] : nullptr;
    }
    bool AreLinksComplete() const { return mLinksComplete; }

    // 1 found, 0 one expansion done (incremental requests), 3 failed.
    int32_t FindPath(cWorkSpace& space, const COORD3& from, const COORD3& to, const tPathRequest& request,
                     tPathRecord* plan, const tAITarget* agent, int32_t startPolyhedron = -1,
                     int32_t goalPolyhedron = -1);
    void StartSearch(cWorkSpace& space, const COORD3& from, const COORD3& to, const tPathRequest& request,
                     const tAITarget* agent, int32_t startPolyhedron = -1, int32_t goalPolyhedron = -1);
    float GetEdgeCost(const cWorkSpace& space, const cPathNode* from, const cPathNode* to, const tAITarget* agent) const;
    bool ValidateEdge(cWorkSpace& space, cPathNode* from, cPathNode* to, const tAITarget* agent, float& cost,
                      bool startLink);
    // The neighbour at the iteration, which moves past it; false after the last. The neighbour may
    // be null (a link without one), which the caller skips.
    bool GetNextNeighbour(cWorkSpace& space, cPathNode* node, int16_t& iteration, cPathNode** neighbour) const;

    // The plan from the work space's result: goal back to start, smoothed or with portal points, at
    // most 20 points, subdivided for legged requests while the length lasts.
    void BuildPlan(cWorkSpace& space, tPathRecord& plan, float spacing, float subdivision) const;
    // A leg's search merged into the plan from the leg index on.
    void MergeLeg(cWorkSpace& space, tPathRecord& plan, int32_t leg, float spacing, float subdivision) const;
    // The mesh path between two nodes, appended goal first; false when none is found.
    struct tCorridorEntry {
        COORD3 mPosition;
        int32_t mPolyhedron;
    };
    bool FindPortalPath(cPathNode* goal, cPathNode* start, std::vector<tCorridorEntry>& list);

    // The level's battle nodes from the first active battle; logs the load markers.
    void LevelReady();
    void OnLevelReady() { LevelReady(); }
    // Builds more of the battle nodes' links: at most MAX_LINK_TESTS_PER_FRAME clear-line tests of the
    // probe type. The tests made this call.
    int32_t UpdateNodeLinks(int32_t probeType);
    bool AddNodeLink(int32_t from, int32_t to);
    bool TestNodeLink(int32_t from, int32_t to, int32_t probeType);
    // Pairs of decimal item numbers; pairs outside the items or of one item are skipped and logged.
    // The pairs linked.
    int32_t ReadNodeLinks(const char* text);
    // Registers a battle node (LevelReady's step, also for tests); false when 200 are placed.
    bool AddItem(const tWorldObjectEntry* waypoint, const COORD3& position);

    // The pair cursors to the start.
    void ClearRequests();
    // Every item's waypoint and links cleared, no items, links incomplete.
    void Reset();

    // The debug display's request counts: the finder keeps no request table of its own (searches run
    // in the callers' work spaces), so none of its ten slots is ever used.
    bool IsBusy() const { return false; }
    int32_t GetUsedRequests() const { return 0; }
    int32_t GetTotalRequests() const { return MAX_REQUESTS; }
    int32_t GetLevelReadyCount() const { return mLevelReadyCount; }
    // The whole searches started since the finder was made (the debug read-outs' request count).
    int32_t GetSearchCount() const { return mSearchCount; }

private:
    int32_t FinishWithoutOpen(cWorkSpace& space);
    bool IsClearLine(const COORD3& from, const COORD3& to, int32_t probe, float radius, float maxDistance,
                     uint8_t mask, int32_t fromPolyhedron, int32_t toPolyhedron, bool* crossedBlocked,
                     int32_t* lastPolyhedron, COORD3* stopPoint, const tPathRequest* request) const;
    bool TestStartLink(cWorkSpace& space, tPathCandidate& candidate, const tAITarget* agent);
    void ExpandGoal(cWorkSpace& space, int32_t c, const tAITarget* agent, bool lazy);
    void Relax(cWorkSpace& space, int32_t c, cPathNode* n, const tAITarget* agent, bool lazy, bool mesh);

    const char* mName;
    cBattlePathNode* mItems = nullptr;
    int32_t mItemCount = 0;
    cScene* mScene = nullptr;
    const cNavMesh* mMesh = nullptr;
    int32_t mKind = KIND_EVERYONE;
    int32_t mKey = 0;
    bool mLinksComplete = false;
    int32_t mPairI = 0;
    int32_t mPairJ = 0;
    int32_t mLevelReadyCount = 0;
    int32_t mLinkTests = 0;
    int32_t mSearchCount = 0;
    tClearLineWorld mOwnWorld;
    bool mHasOwnWorld = false;
};

// A whole search for an agent (never for incremental requests, which answer 0): the ends raised by
// 0.4572 unless the probe type is 2, the plan rebuilt with spacing 4.0 on success. 1 found, else 3.
int32_t FindPathForAgent(const tAITarget* agent, cPathFinder& finder, cWorkSpace& space, const COORD3& from,
                         const COORD3& to, const tPathRequest& request, tPathRecord* plan);
