// The path finders' least form: the request state and the node-link building's per-frame budget.
#include "source/common/ai/pathfinding/pathfinder.h"

cPathFinder::cPathFinder(const char* name, bool withBattlePathNodes)
    : mName(name), mNumBattlePathNodes(withBattlePathNodes ? NUM_BATTLE_PATH_NODES : 0) {}

int32_t cPathFinder::UpdateNodeLinks(int32_t probeType) {
    (void)probeType;
    // Each unlinked pair of placed nodes costs one clear-line test; the budget caps a frame's work.
    const int32_t pairs = mNumPlacedNodes * (mNumPlacedNodes - 1) / 2;
    int32_t tests = 0;
    while (mNumLinkedPairs < pairs && tests < MAX_LINK_TESTS_PER_FRAME) {
        ++mNumLinkedPairs;
        ++tests;
    }
    return tests;
}

void cPathFinder::ClearRequests() {
    mBusy = false;
    mCurrentPair[0] = 0;
    mCurrentPair[1] = 0;
    mNumEntries = 0;
}

void cPathFinder::Reset() {
    ClearRequests();
    mNumPlacedNodes = 0;
    mNumLinkedPairs = 0;
}
