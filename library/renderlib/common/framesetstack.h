// A per-frame stack of set handles, as the shader constant set stack and the dynamic texture set
// builder keep it: pushes take nodes of a pool that lives for one frame (so a draw may name its node),
// and releases wait in a list until the stack is reset, after the draw thread has drawn that frame.
#pragma once

#include <cstdint>

#include "library/systemlib/templates/refmanager.h"

template <typename tManager>
class cFrameSetStack {
public:
    // A node of the pool: its set and the node below it (-1 at the root).
    struct tNode {
        int32_t mParent = -1;
        int32_t mHandle = -1;
    };

    cFrameSetStack(tManager& manager, int32_t maxDepth, int32_t maxNodes, int32_t maxReleases)
        : mManager(manager),
          mMaxDepth(maxDepth),
          mMaxNodes(maxNodes),
          mMaxReleases(maxReleases),
          mDepthNodes(new (std::nothrow) int32_t[static_cast<size_t>(maxDepth)]()),
          mDepthIds(new (std::nothrow) int32_t[static_cast<size_t>(maxDepth)]()),
          mNodes(new (std::nothrow) tNode[static_cast<size_t>(maxNodes)]),
          mReleases(new (std::nothrow) int32_t[static_cast<size_t>(maxReleases)]()) {}
    ~cFrameSetStack() {
        delete[] mDepthNodes;
        delete[] mDepthIds;
        delete[] mNodes;
        delete[] mReleases;
    }
    cFrameSetStack(const cFrameSetStack&) = delete;
    cFrameSetStack& operator=(const cFrameSetStack&) = delete;

    bool IsValid() const { return mDepthNodes && mDepthIds && mNodes && mReleases; }
    // Whether a push now would be refused.
    bool IsFull() const { return !IsValid() || mDepth + 1 >= mMaxDepth || mNodeCount >= mMaxNodes; }

    // The new depth; the depth stays when the stack or the node pool is full (the caller's limit). The
    // id is kept with the depth, so that a pop can tell whose set it takes.
    int32_t Push(int32_t handle, int32_t id = 0) {
        if (IsFull()) {
            dbPrintf("%s: frame stack full, set %d not pushed\n", mManager.GetName(), handle);
            return mDepth;
        }
        tNode& node = mNodes[mNodeCount];
        node.mParent = mDepth > 0 ? mDepthNodes[mDepth] : -1;
        node.mHandle = handle;
        mDepthNodes[++mDepth] = mNodeCount++;
        mDepthIds[mDepth] = id;
        return mDepth;
    }
    // The top node's set, or -1 when the stack is empty.
    int32_t Pop() {
        if (mDepth <= 0) return -1;
        return mNodes[mDepthNodes[mDepth--]].mHandle;
    }
    int32_t GetTopNode() const { return mDepth > 0 ? mDepthNodes[mDepth] : -1; }
    // The id the top set was pushed with; -1 on an empty stack.
    int32_t GetTopId() const { return mDepth > 0 ? mDepthIds[mDepth] : -1; }
    const tNode* GetNode(int32_t node) const { return node >= 0 && node < mNodeCount ? &mNodes[node] : nullptr; }

    // One reference of the set, dropped when this stack is next reset; its position, or -1 (logged)
    // when the list, which holds as many handles as the manager has sets, is full.
    int32_t AddRelease(int32_t handle) {
        if (!IsValid()) return -1;
        if (mReleaseCount >= mMaxReleases) {
            dbPrintf("%s: release list full, set %d not released\n", mManager.GetName(), handle);
            return -1;
        }
        mReleases[mReleaseCount] = handle;
        return mReleaseCount++;
    }

    // Drops the queued references and empties the stack, the nodes and the list.
    void ResetFrame() {
        for (int32_t i = 0; i < mReleaseCount; ++i)
            if (mReleases[i] != -1) mManager.Release(mReleases[i]);
        mDepth = 0;
        mNodeCount = 0;
        mReleaseCount = 0;
    }

    int32_t GetDepth() const { return mDepth; }
    int32_t GetMaxDepth() const { return mMaxDepth; }
    int32_t GetMaxNodes() const { return mMaxNodes; }
    int32_t GetMaxReleases() const { return mMaxReleases; }
    int32_t GetNodeCount() const { return mNodeCount; }
    int32_t GetReleaseCount() const { return mReleaseCount; }
    tManager& GetManager() const { return mManager; }

private:
    tManager& mManager;
    int32_t mMaxDepth;
    int32_t mMaxNodes;
    int32_t mMaxReleases;
    int32_t* mDepthNodes;  // depth 0 holds no node
    int32_t* mDepthIds;
    tNode* mNodes;
    int32_t* mReleases;
    int32_t mDepth = 0;
    int32_t mNodeCount = 0;
    int32_t mReleaseCount = 0;
};
