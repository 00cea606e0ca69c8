// The level's navigation mesh: the walkable polyhedra the NPCs' paths run over and the survivors are
// put back on, the links between polyhedra that share an edge, and a quadtree over the ground plane
// for the point, line, portal and nearest-polyhedron searches. Read from one text file per level into
// fixed arrays; a file that breaks the format leaves the mesh empty, as a missing one does.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/pathfinding/pathfinder.h"

class cDebugRender;
class cNavMesh;

// A convex polygon with a vertical extent: its corners are a run of the mesh's corner pool, sorted by
// heading around the centroid, and its links a run of the mesh's links.
class cNavPolyhedron : public cPathNode {
public:
    // The mask bit that also marks a polyhedron blocked.
    static constexpr uint8_t BLOCKED_MASK_BIT = 0x80;
    // A polyhedron whose normal rises less than this is too steep to walk.
    static constexpr float MIN_WALKABLE_NORMAL_Y = 0.5f;

    COORD3 GetPosition() const override { return mCentroid; }
    cPathNode* GetNeighbour(int32_t i) const override;
    int32_t GetNumNeighbours() const override { return mNumLinks; }
    uint8_t GetMask() const override { return mMask; }
    bool IsBlocked() const override;
    cNavPolyhedron* AsPolyhedron() override { return this; }
    int32_t GetIndex() const override;
    virtual void SetMask(uint8_t mask) { mMask = mask; }

    COORD3 mCentroid{0.0f, 0.0f, 0.0f};
    COORD3 mBoxMin{0.0f, 0.0f, 0.0f};
    COORD3 mBoxMax{0.0f, 0.0f, 0.0f};
    int16_t mFirstLink = 0;
    int16_t mFirstCorner = 0;
    uint16_t mNumCorners = 0;
    uint16_t mNumLinks = 0;
    uint8_t mMask = 0;
    // Too steep to walk: its normal, fixed once its corners are in, rises less than the walkable least.
    bool mSteep = false;
    // The mesh the runs index into.
    const cNavMesh* mMesh = nullptr;
};

// Leaving the owning polyhedron through its edge from the start vertex to the end vertex enters the
// neighbour.
struct tNavLink {
    int16_t mNeighbour = -1;
    int16_t mEdgeStart = 0;
    int16_t mEdgeEnd = 0;
};

struct tPolyhedronIndex {
    static constexpr int32_t MAX_NUM_NODES = 160;
    static constexpr int32_t MAX_POLYHEDRA_PER_NODE = 64;
    struct tNode {
        int32_t mCount = 0;
        COORD3 mSplit{0.0f, 0.0f, 0.0f};  // x and z only
        int32_t mPolyhedra[MAX_POLYHEDRA_PER_NODE] = {};
        int32_t mChildren[4] = {-1, -1, -1, -1};
    };
    int16_t mNextAvailableNode = 1;
    tNode mNodes[MAX_NUM_NODES];
};

class cNavMesh {
public:
    static constexpr int32_t MAX_VERTICES = 4000;
    static constexpr int32_t MAX_CORNERS = 8000;
    static constexpr int32_t MAX_POLYHEDRA = 1900;
    static constexpr int32_t MAX_LINKS = 5000;
    // Distinct corners one block may list.
    static constexpr int32_t MAX_BLOCK_CORNERS = 512;
    // A line walk gives up at this many polyhedra.
    static constexpr int32_t MAX_TRACE_POLYHEDRA = 454;
    static constexpr int32_t NO_POLYHEDRON = -1;
    // The height limit of searches that take any height.
    static constexpr float ANY_HEIGHT = 3.3e33f;
    // The band about a polyhedron's plane that counts as in it.
    static constexpr float BELOW_PLANE_LIMIT = -0.72f;
    static constexpr float ABOVE_PLANE_LIMIT = 3.0f;
    // The vertical margin of a polyhedron's box, below and above its corners.
    static constexpr float BOX_HEIGHT_MARGIN = 2.0f;
    // The portal crossing keeps this far from an edge's ends.
    static constexpr float PORTAL_END_MARGIN = 0.65f;
    static constexpr const char* POLYHEDRON_KEYWORD = "PolyhedronEdges";
    static constexpr const char* MASK_KEYWORD = "mask";

    cNavMesh();

    // All counts to 0 and the index to an empty root; logs the mesh's size unless logging is silenced.
    void Clear();
    // Clears, then reads the level's mesh file through the data file manager; failures only log.
    void LoadFrom(const char* path);
    // Clears, then reads a mesh file's text (terminated); the path names it in the logs. What a file
    // that breaks the format leaves is the empty mesh.
    void LoadFromText(const char* path, const char* text);

    // Appends one polyhedron of the corners (vertex numbers) with the mask; false and one log line
    // when the polyhedra, the links or the corner pool are full, or the provisional index has no node.
    bool Push(const int16_t* corners, int32_t numCorners, const tNavLink* links, int32_t numLinks, uint8_t mask);

    int32_t GetNumVertices() const { return mNumVertices; }
    int32_t GetNumPolyhedra() const { return mNumPolyhedra; }
    int32_t GetNumLinks() const { return mNumLinks; }
    int32_t GetNumCorners() const { return mNumCorners; }
    int32_t GetNumIndexNodes() const { return mPolyhedronIndex.mNextAvailableNode; }
    const tPolyhedronIndex& GetIndex() const { return mPolyhedronIndex; }
    // Null outside 0..count-1: numbers kept in plans and requests outlive a level's mesh.
    cNavPolyhedron* GetPolyhedron(int32_t i);
    const cNavPolyhedron* GetPolyhedron(int32_t i) const;
    COORD3 GetVertex(int32_t i) const { return i >= 0 && i < mNumVertices ? mVertices[i] : COORD3(0.0f, 0.0f, 0.0f); }
    // Corner k of the polyhedron, as a point.
    COORD3 GetCorner(const cNavPolyhedron& polyhedron, int32_t k) const;
    const tNavLink* GetLink(const cNavPolyhedron& polyhedron, int32_t i) const;

    // The polyhedron holding the point whose mask shares a bit with the mask; with nearest, the best
    // rated polyhedron whose centroid lies no higher than the limit when none holds it.
    int32_t FindPolyhedron(const COORD3& point, uint8_t mask, bool nearest, float heightLimit) const;
    bool IsPointInPolyhedron(int32_t polyhedron, const COORD3& point) const;
    // The same test with only the lower bound; the point's signed height above the plane.
    bool IsPointOverPolyhedron(int32_t polyhedron, const COORD3& point, float* height) const;
    // The polyhedron nearest the point: over it (rated by the height squared) or beside it (the squared
    // distance to its outline over the weight, only with a positive weight); the nearest point on it.
    int32_t FindNearestPolyhedron(const COORD3& point, uint8_t mask, COORD3* nearest, float weight) const;
    // Walks from polyhedron to polyhedron along the line; true when the to point lies in one reached.
    bool TraceLine(int32_t start, const COORD3& from, int32_t goal, const COORD3& to, float margin, uint8_t mask,
                   int32_t* lastPolyhedron, bool* crossedBlocked, COORD3* exitPoint) const;
    const cNavPolyhedron* GetNextPolyhedronAlongLine(const cNavPolyhedron& polyhedron, const COORD3& from,
                                                     const COORD3& to, float margin, uint8_t mask) const;
    // Where the segment from the to point to the from point crosses the outline; the from point when
    // it does not.
    COORD3 GetExitPoint(const cNavPolyhedron& polyhedron, const COORD3& to, const COORD3& from) const;
    // The best crossing of the line over a link of A into B (any neighbour for -1).
    bool FindPortalCrossing(int32_t a, int32_t b, const COORD3& from, const COORD3& to, COORD3* crossing,
                            COORD3* edgeNormal, int32_t* neighbour) const;
    COORD3 GetPolyhedronNormal(int32_t polyhedron) const;
    // The first link of A into B: its edge from A's corner j to corner j + 1 and, when asked, the
    // edge's horizontal normal ((0, 0, 1) for a zero edge); false when A has no link into B.
    bool GetLinkEdge(int32_t a, int32_t b, COORD3* start, COORD3* end, COORD3* normal) const;

    // The mesh's debug drawing around the viewer (mode 0 draws nothing): the title lines from the text
    // position down, the vertices, outlines and links near the viewer.
    void DebugDisplay(cDebugRender& render, int32_t mode, const COORD3& viewer, float x, float& y, float step) const;

private:
    friend class cNavPolyhedron;
    struct tParser;

    // The counts to zero and the index to an empty root, without the size lines.
    void ResetStore();
    bool RegisterPolyhedron(int32_t polyhedron, int32_t node);
    void BuildLinks();
    void CollectNeighbours(int32_t polyhedron, int32_t node, tNavLink*& list, int32_t& count, int32_t& capacity);
    void RebuildIndex();
    int32_t BuildIndexNode(const int32_t* list, int32_t count);
    bool InOrOverPolyhedron(const cNavPolyhedron& polyhedron, const COORD3& point, bool upperBound,
                            float* height) const;
    void NearestInNode(int32_t node, const COORD3& point, uint8_t mask, float weight, int32_t& best, float& bestRating,
                       COORD3& bestPoint) const;
    void LogStoreSize() const;

    COORD3 mVertices[MAX_VERTICES];
    int16_t mCorners[MAX_CORNERS] = {};
    int16_t mNumVertices = 0;
    int16_t mNumPolyhedra = 0;
    int16_t mNumLinks = 0;
    int16_t mNumCorners = 0;
    tNavLink mLinks[MAX_LINKS];
    tPolyhedronIndex mPolyhedronIndex;
    cNavPolyhedron mPolyhedra[MAX_POLYHEDRA];
    // The once-a-load logs of the full tables.
    bool mLoggedLinksFull = false;
};

// The quadrant of the point about the split: +1 at or beyond the split in x, +2 in z.
int32_t NavMeshQuadrant(const COORD3& split, float x, float z);
// Whether one of the box's four ground corners falls in the quadrant.
bool NavMeshBoxOverlapsQuadrant(const COORD3& split, const COORD3& boxMin, const COORD3& boxMax, int32_t quadrant);
