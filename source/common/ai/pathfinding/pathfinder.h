// The path finders and their work spaces: one finder for everyone else and one for the bosses, with
// its battle path nodes, whose node links are built a few clear-line tests a frame. These least forms
// keep the request state and the link building's budget; the path search grows them here.
#pragma once

#include <cstdint>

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

// The plan an NPC follows along a found path; its points are filled by path following.
class cNPCPathFollowingPlan {
public:
    static constexpr int32_t MAX_POINTS = 20;
    int32_t GetNumPoints() const { return mNumPoints; }

private:
    int32_t mNumPoints = 0;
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
