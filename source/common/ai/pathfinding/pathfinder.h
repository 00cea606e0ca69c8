// The path finders and their work spaces: one finder for everyone else and one for the bosses, with
// its battle path nodes, whose node links are built a few clear-line tests a frame. These least forms
// keep the request state and the link building's budget; the path search grows them here.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/npcai/pathrecord.h"

class cNavPolyhedron;
class cPathPointNode;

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

class cWorkSpace {
public:
    // Ready for a search; the search keeps its open and closed lists here.
    void Init() { mInUse = false; }
    void Release() { mInUse = false; }
    bool IsInUse() const { return mInUse; }
    // The work space's read-out in an actor's path debug display; nothing while it holds no search.
    void DebugDisplay(float x, float y, float lineHeight) const {
        (void)x;
        (void)y;
        (void)lineHeight;
    }

private:
    bool mInUse = false;
};

// The plan an agent follows along a found path: a ring of 20 points with a cursor on the next one.
// The path scheduler fills it and its path-follow step walks the cursor on.
class cNPCPathFollowingPlan {
public:
    static constexpr int32_t MAX_POINTS = tPathRecord::MAX_POINTS;
    int32_t GetNumPoints() const { return mPath.mCount; }
    bool HasPath() const { return mPath.mCount > 0; }
    // Walked to its end: the agent heads for the goal itself.
    bool IsTrackStale() const { return mPath.IsStale(); }
    // The point i after the cursor (0 the current one); the last point past the end, the origin
    // without a path.
    COORD3 GetPoint(int32_t i) const {
        if (mPath.mCount <= 0) return COORD3{0.0f, 0.0f, 0.0f};
        int32_t index = mPath.mCursor + (i < 0 ? 0 : i);
        if (index >= mPath.mCount) index = mPath.mCount - 1;
        return mPath.GetPoint(index);
    }
    void Clear() { mPath.Clear(); }
    tPathRecord& GetPath() { return mPath; }
    const tPathRecord& GetPath() const { return mPath; }

    // The request's tolerances the path-follow step keeps to.
    float mGoalTolerance = 0.0f;
    float mSecondTolerance = 0.0f;

private:
    tPathRecord mPath;
};

class cPathFinder {
public:
    static constexpr int32_t NUM_BATTLE_PATH_NODES = 200;
    static constexpr int32_t MAX_LINK_TESTS_PER_FRAME = 33;
    static constexpr int32_t MAX_REQUESTS = 10;

    cPathFinder(const char* name, bool withBattlePathNodes);

    const char* GetName() const { return mName; }
    int32_t GetNumBattlePathNodes() const { return mNumBattlePathNodes; }

    // Builds more of the battle path nodes' links: at most MAX_LINK_TESTS_PER_FRAME clear-line tests of
    // the probe type. The tests made this call; none while no node has been placed (the path finder of
    // path following places them from the battle's link file).
    int32_t UpdateNodeLinks(int32_t probeType);
    // The busy flag, the current pair indices and the entry count cleared.
    void ClearRequests();
    // Everything a level built dropped, as at construction.
    void Reset();
    // The level's props are in: the finder picks up what it needs of them.
    void OnLevelReady() { ++mLevelReadyCount; }

    bool IsBusy() const { return mBusy; }
    int32_t GetUsedRequests() const { return mNumEntries; }
    int32_t GetTotalRequests() const { return MAX_REQUESTS; }
    int32_t GetLevelReadyCount() const { return mLevelReadyCount; }
    int32_t GetNumLinkedPairs() const { return mNumLinkedPairs; }

private:
    const char* mName;
    int32_t mNumBattlePathNodes = 0;
    int32_t mNumPlacedNodes = 0;
    int32_t mNumLinkedPairs = 0;
    bool mBusy = false;
    int32_t mCurrentPair[2] = {0, 0};
    int32_t mNumEntries = 0;
    int32_t mLevelReadyCount = 0;
};
