// The octree: the level's spatial index of static geometry pieces, props and other objects. Despite its
// name it splits space in the horizontal plane only: a node's four children take the quadrants in x and
// z at the node's full height, and an entry lives in the deepest node whose slightly enlarged quadrant
// still holds its box, so that large objects stay high in the tree.
#pragma once

#include <cstdint>

#include "library/systemlib/templates/factory.h"

class cFrustum;
struct tViewList;

constexpr int32_t NUM_BIGOBJECTARRAY = 12;
constexpr int32_t OCTREE_ROOT_ARRAY_SIZE = 1024;
constexpr int32_t OCTREE_SMALL_ARRAY_SIZE = 64;
constexpr int32_t OCTREE_BIG_ARRAY_SIZE = 192;
constexpr int32_t OCTREE_MAX_DEPTH = 5;
// Every node below the root of a full tree: four children a node down to the deepest level. However far
// a level's entries spread, the tree never needs more nodes than this from its pool.
constexpr int32_t OctreeFullTreeNodeCount() {
    int32_t count = 0;
    for (int32_t depth = 1, nodes = 4; depth <= OCTREE_MAX_DEPTH; ++depth, nodes *= 4) count += nodes;
    return count;
}
constexpr int32_t OCTREE_FULL_TREE_NODE_COUNT = OctreeFullTreeNodeCount();
constexpr int32_t OCTREE_KIND_FLAG_COUNT = 3;     // kind flags 1, 2 and 4
constexpr uint32_t OCTREE_NO_NODE = 0xFFFFFFFFu;  // what AddObject gives when the entry found no room

struct tOctreeEntry {
    int32_t mKind = 0;  // 0 or 1 static geometry, otherwise an object kind
    uint32_t mKey = 0;
    uint32_t mViewMask = 0;
    uint8_t mFlags = 0;  // kind flags 1, 2, 4
};
static_assert(sizeof(tOctreeEntry) == 16, "octree entries are 16 bytes");

// A node's entries: the room of its array, the array and the entries in use.
struct tOctreeEntryArray {
    int32_t mCapacity = 0;
    tOctreeEntry* mEntries = nullptr;
    int32_t mCount = 0;
};

// A node's code: the depth in bits 24..31, and for every depth d above it the quadrant taken there,
// its x choice in bit d and its z choice in bit 8 + d.
inline int32_t OctreeCodeDepth(uint32_t code) { return static_cast<int32_t>(code >> 24); }
inline int32_t OctreeCodeQuadrant(uint32_t code, int32_t depth) {
    return static_cast<int32_t>(((code >> depth) & 1u) | (((code >> (8 + depth)) & 1u) << 1));
}
inline uint32_t OctreeChildCode(uint32_t parent, int32_t quadrant) {
    const int32_t depth = OctreeCodeDepth(parent);
    return (parent & 0x00FFFFFFu) | (static_cast<uint32_t>(depth + 1) << 24) |
           (static_cast<uint32_t>(quadrant & 1) << depth) | (static_cast<uint32_t>((quadrant >> 1) & 1) << (8 + depth));
}

struct cOctNode {
    uint32_t mCode = 0;
    float mBounds[6] = {};        // min x, y, z, max x, y, z
    float mLooseBounds[6] = {};   // the bounds enlarged by an eighth of their size on every side
    cOctNode* mChildren[4] = {};  // quadrant bit 0: upper half in x, bit 1: upper half in z
    int32_t mChildCount = 0;
    tOctreeEntryArray mEntries;
    int32_t mKindCounts[OCTREE_KIND_FLAG_COUNT] = {};  // entries with kind flag 1, 2, 4 here and below

    int32_t GetDepth() const { return OctreeCodeDepth(mCode); }
};

struct tOctreeStats {
    int32_t mNodeCount = 0;
    int32_t mNodesPerDepth[OCTREE_MAX_DEPTH + 1] = {};
    int32_t mEntryCount = 0;
    int32_t mEntriesPerDepth[OCTREE_MAX_DEPTH + 1] = {};
    int32_t mFrustumTestedNodes = 0;  // boxes classified by the view queries since the last reset
};

// The tree with its root, its node pool and its spare big entry arrays. Nodes are taken from the pool
// and given back under the pool's lock; everything else is used from the game thread.
class cOctree {
public:
    // Where the tree reports an array it had to enlarge (the level's message list).
    using tMessageHandler = void (*)(void* context, const char* message);

    cOctree();
    ~cOctree();
    cOctree(const cOctree&) = delete;
    cOctree& operator=(const cOctree&) = delete;

    // The node pool of `nodeCount` nodes and the spare big arrays, on the heap that every node's entry
    // array then comes from too. False, with nothing made, when the heap has no room.
    bool InitPools(int32_t nodeCount, int32_t heap);
    // Destroys the tree first, so that no node outlives its pool.
    void ShutdownPools();
    // Frees the two sets of spare arrays (the big ones and the small ones kept while a big one is
    // lent) and empties their slots. A tree still holding a lent big array is destroyed first, so no
    // node is left pointing at a freed array.
    void ReleaseOctreeQueryBuffers();

    // The root with the given box; a tree already made is destroyed first. False when the root's entry
    // array could not be had.
    bool CreateRoot(const float (&bounds)[6]);
    void DestroyRoot();
    // Every node below the root goes back to the pool; the root keeps its box and holds nothing.
    void Clear();

    // Inserts the entry {kind, key, 0, flags} and gives the code of the node that took it, or
    // OCTREE_NO_NODE (after an assertion or a log line) when there is no root or no room.
    uint32_t AddObject(const float (&box)[6], int32_t kind, uint32_t key, uint8_t flags);
    // Removes the entry with this kind and key from the node of this code and gives its flags; 0, with
    // nothing changed, when it is not there.
    uint8_t RemoveObject(uint32_t code, int32_t kind, uint32_t key);

    // The queries copy the entries whose flags share a bit with `flags`, at most `capacity` of them,
    // and give how many they wrote. A node's entries are copied whole, without a test of their own.
    int32_t CollectAll(tOctreeEntry* out, int32_t capacity, uint8_t flags) const;
    // Nodes whose loose x-z rectangle meets the box's.
    int32_t QueryBox(const float (&box)[6], tOctreeEntry* out, int32_t capacity, uint8_t flags) const;
    // Nodes whose loose box is not outside the frustum.
    int32_t QueryFrustum(const cFrustum& frustum, tOctreeEntry* out, int32_t capacity, uint8_t flags);
    // The same for the views of the test mask at once, the views of the inside mask being known to see
    // everything; each entry written carries the mask of the views that may see it.
    int32_t QueryFrustums(const tViewList& views, uint32_t insideMask, uint32_t testMask, tOctreeEntry* out,
                          int32_t capacity, uint8_t flags);

    // Exchange a node's array with the set of spare big arrays: a 64-entry array (or one enlarged from
    // it) for a free big one, which is kept until a big one comes back; a big one for a kept array.
    bool SwitchToBigObjectArray(tOctreeEntryArray& array);
    bool ReturnBigObjectArray(tOctreeEntryArray& array);

    // With the switch on, no kind counts are kept and every node counts as holding every kind.
    void SetCountAll(bool countAll) { mCountAll = countAll; }
    void SetMessageHandler(tMessageHandler handler, void* context) {
        mMessageHandler = handler;
        mMessageContext = context;
    }

    const cOctNode* GetRoot() const { return mHasRoot ? &mRoot : nullptr; }
    const tOctreeStats& GetStats() const { return mStats; }
    const cFactory<cOctNode>& GetNodePool() const { return mNodePool; }
    int32_t GetFreeBigObjectArrayCount() const;

private:
    bool MakeEntryArray(tOctreeEntryArray& array, int32_t capacity);
    void FreeEntryArray(tOctreeEntryArray& array);
    cOctNode* MakeChild(cOctNode& parent, int32_t quadrant);
    void ReleaseChild(cOctNode& parent, int32_t quadrant);
    void EmptyNode(cOctNode& node);
    bool MakeRoom(cOctNode& node, int32_t kind, uint32_t key);
    void CountEntry(int32_t depth, int32_t change);
    uint8_t RemoveBelow(cOctNode& node, uint32_t code, int32_t kind, uint32_t key, bool& found);
    bool HoldsKinds(const cOctNode& node, uint8_t flags) const;
    int32_t CollectAllBelow(const cOctNode& node, tOctreeEntry* out, int32_t capacity, uint8_t flags) const;
    int32_t QueryBoxBelow(const cOctNode& node, const float (&box)[6], tOctreeEntry* out, int32_t capacity,
                          uint8_t flags) const;
    int32_t QueryFrustumBelow(const cOctNode& node, const cFrustum& frustum, tOctreeEntry* out, int32_t capacity,
                              uint8_t flags);
    int32_t QueryFrustumsBelow(const cOctNode& node, const tViewList& views, uint32_t insideMask, uint32_t testMask,
                               tOctreeEntry* out, int32_t capacity, uint8_t flags);
    int32_t FindBigObjectArray(const tOctreeEntry* entries) const;

    cOctNode mRoot;
    bool mHasRoot = false;
    bool mCountAll = false;
    int32_t mHeap = 0;
    cFactory<cOctNode> mNodePool;
    tOctreeEntry* mBigObjectArrays[NUM_BIGOBJECTARRAY] = {};  // all of them, free or lent
    bool mBigObjectArrayLent[NUM_BIGOBJECTARRAY] = {};
    tOctreeEntry* mReturnedSmallArrays[NUM_BIGOBJECTARRAY] = {};  // handed in while a big one is lent
    tOctreeStats mStats;
    tMessageHandler mMessageHandler = nullptr;
    void* mMessageContext = nullptr;
};
