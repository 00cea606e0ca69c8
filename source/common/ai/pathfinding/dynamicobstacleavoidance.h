// The edge validators a path request names: the mesh edge test with its smoothing by shortcut links
// and portal detours, and obstacle avoidance, which sweeps an edge for props, vehicles and characters,
// raises its cost and adds detour points on both sides of what stands in the way.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/pathfinding/pathfinder.h"

class cScene;

// Refuses edges over blocked polyhedra (or makes them dearer where blocked nodes are allowed), and
// for edges into the goal or a partial end point adds the links that cut the path's corners.
bool ValidateMeshEdge(cScene* scene, cPathNode* from, cPathNode* to, cWorkSpace& space, const tAITarget* agent,
                      float& cost, bool startLink);

class cDynamicObstacleAvoidance {
public:
    static constexpr float SWEEP_RAISE = 0.15f;
    static constexpr float SWEEP_RADIUS = 0.1f;
    static constexpr float DOOR_COST = 50.0f;
    static constexpr float BLOCKED_COST = 200.0f;
    static constexpr float OBSTRUCTED_COST = 43.0f;
    static constexpr float CLEARANCE = 0.45f;
    static constexpr float GOAL_NEAR = 1.8f;
    static constexpr float DETOUR_RADIUS = 0.65f;
    static constexpr float TRACE_MARGIN = 0.4f;
    static constexpr float BLOCKED_CROSSING_COST = 20.0f;
    static constexpr float REUSE_DISTANCE = 0.2f;
    static constexpr float SAME_POINT = 0.02f;
    static constexpr float EAGER_CHAIN_LIMIT = 132.0f;
    static constexpr float EAGER_PORTAL_LIMIT = 52.0f;
    static constexpr int32_t DOOR_OPEN_STATE = 1;
    static constexpr const char* COUNTER_NAME = "DOA";
    static constexpr const char* COUNTER_GROUP = "submit";

    // The obstacle sweep, timed into the "DOA" counter.
    static bool ValidateEdge(cScene* scene, cPathNode* from, cPathNode* to, cWorkSpace& space, const tAITarget* agent,
                             float& cost, bool startLink);
    static bool AvoidObstacles(cScene* scene, cPathNode* from, cPathNode* to, cWorkSpace& space,
                               const tAITarget* agent, float& cost, bool startLink);
    // Accepts every edge.
    static bool Steer(cScene* scene, cPathNode* from, cPathNode* to, cWorkSpace& space, const tAITarget* agent,
                      float& cost, bool startLink);
    // The smoothing of requests that restart their expansions: links from the farthest ancestor that
    // sees the edge's end, and portal detours near the start.
    static bool SmoothEdgeEager(cScene* scene, cPathNode* from, cPathNode* to, cWorkSpace& space,
                                const tAITarget* agent, float& cost, bool startLink);
    static cPathNode* GetOrAddDetourNode(cWorkSpace& space, cPathNode* ancestor, const cPathFinder::tCorridorEntry& entry,
                                         cPathNode* target);
    static cPathPointNode* FindOrAddPointNode(cWorkSpace& space, const COORD3& point, int32_t polyhedron, bool attach);
};
