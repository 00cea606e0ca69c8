// Insertion, removal and the box and view queries of the level's octree, with its node pool and the
// spare big entry arrays that crowded nodes borrow.
#include "source/common/assets/octree.h"

#include <cstdio>
#include <cstring>

#include "library/renderlib/common/frustum.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"

namespace {

// The margin is an eighth of the size on each side and each axis, so 0 to 80 becomes -10 to 90. A
// node's loose bounds are built here, and the query tests read them.
void EnlargeByAnEighth(const float (&bounds)[6], float (&loose)[6]) {
    for (int32_t axis = 0; axis < 3; ++axis) {
        const float margin = (bounds[axis + 3] - bounds[axis]) / 8.0f;
        loose[axis] = bounds[axis] - margin;
        loose[axis + 3] = bounds[axis + 3] + margin;
    }
}

void CopyBounds(const float (&from)[6], float (&to)[6]) {
    for (int32_t i = 0; i < 6; ++i) to[i] = from[i];
}

// The quadrant whose half of the node the box's centre falls in, and whether the box lies inside that
// quadrant widened by a sixteenth of the node's size in x and z; the height never decides.
int32_t ChooseQuadrant(const cOctNode& node, const float (&box)[6], bool& fits) {
    const float* b = node.mBounds;
    const float centreX = (b[0] + b[3]) * 0.5f;
    const float centreZ = (b[2] + b[5]) * 0.5f;
    // A centre exactly on the dividing line counts as the upper half, so a box belongs to one
    // quadrant only.
    const bool upperX = (box[0] + box[3]) * 0.5f >= centreX;
    const bool upperZ = (box[2] + box[5]) * 0.5f >= centreZ;
    // A sixteenth of this node is an eighth of its child, so the widened quadrant equals the
    // child's loose rectangle in x and z. The two fractions must change together, or queries would
    // skip children whose entries reach into the box. For a node 0 to 160 wide, the lower child is
    // 0 to 80 and accepts -10 to 90: a box from 70 to 85 goes down, while one from 60 to 95 stays
    // in the parent.
    const float marginX = (b[3] - b[0]) / 16.0f;
    const float marginZ = (b[5] - b[2]) / 16.0f;
    const float lowX = (upperX ? centreX : b[0]) - marginX;
    const float highX = (upperX ? b[3] : centreX) + marginX;
    const float lowZ = (upperZ ? centreZ : b[2]) - marginZ;
    const float highZ = (upperZ ? b[5] : centreZ) + marginZ;
    fits = box[0] >= lowX && box[3] <= highX && box[2] >= lowZ && box[5] <= highZ;
    // Bit 0 is the upper x half and bit 1 the upper z half, the same numbering MakeChild uses to
    // cut the child's bounds.
    return (upperX ? 1 : 0) | (upperZ ? 2 : 0);
}

// Only x and z are compared, and a box that just touches the edge does not miss.
bool MissesLooseRectangle(const cOctNode& node, const float (&box)[6]) {
    const float* loose = node.mLooseBounds;
    return box[3] < loose[0] || box[0] > loose[3] || box[5] < loose[2] || box[2] > loose[5];
}

// When this holds, no node further down can miss the box, because a child's loose rectangle lies
// inside its parent's. The box query then collects the subtree without more tests.
bool CoversLooseRectangle(const cOctNode& node, const float (&box)[6]) {
    const float* loose = node.mLooseBounds;
    return box[0] <= loose[0] && box[3] >= loose[3] && box[2] <= loose[2] && box[5] >= loose[5];
}

// The node's entries that carry one of the flags, up to the capacity; the multi-view query stamps the
// mask of the views that may see them.
int32_t CopyEntries(const cOctNode& node, tOctreeEntry* out, int32_t capacity, uint8_t flags, bool stampMask,
                    uint32_t viewMask) {
    int32_t written = 0;
    const tOctreeEntryArray& entries = node.mEntries;
    for (int32_t i = 0; i < entries.mCount && written < capacity; ++i) {
        // One shared bit is enough; the entry need not carry every flag asked for.
        if ((entries.mEntries[i].mFlags & flags) == 0) continue;
        out[written] = entries.mEntries[i];
        // The mask goes into the copy, so the entry in the node is unchanged and the next query
        // starts afresh.
        if (stampMask) out[written].mViewMask = viewMask;
        ++written;
    }
    return written;
}

// An entry with two flags is counted once under each, so the counts of a node may add up to more
// than its entries. The same flags must be given on removal as on insertion.
void ChangeKindCounts(cOctNode& node, uint8_t flags, int32_t change) {
    for (int32_t i = 0; i < OCTREE_KIND_FLAG_COUNT; ++i)
        if (flags & (1u << i)) node.mKindCounts[i] += change;
}

}  // namespace

cOctree::cOctree() : mNodePool("cOctNode") {}

cOctree::~cOctree() { ShutdownPools(); }

// ---- Pools ----

bool cOctree::InitPools(int32_t nodeCount, int32_t heap) {
    // A second call starts from nothing: the old tree, big arrays and pool are released before the
    // new ones are made. The heap is kept because later entry arrays are allocated from it too.
    ShutdownPools();
    mHeap = heap;
    if (!mNodePool.Init(nodeCount, MAP_RENDER_STATIC_GEO, heap)) return false;
    for (int32_t i = 0; i < NUM_BIGOBJECTARRAY; ++i) {
        mBigObjectArrays[i] = new (MAP_RENDER_STATIC_GEO, heap, MEM_PERM, 4) tOctreeEntry[OCTREE_BIG_ARRAY_SIZE];
        if (mBigObjectArrays[i] == nullptr) {
            // The big arrays are all or nothing; a failure also gives back the node pool and the
            // arrays made so far.
            ShutdownPools();
            return false;
        }
    }
    return true;
}

void cOctree::ShutdownPools() {
    // The tree goes first, since its nodes must return to the pool and its borrowed arrays to the
    // set while both still exist.
    DestroyRoot();
    ReleaseOctreeQueryBuffers();
    mNodePool.Shutdown();
}

void cOctree::ReleaseOctreeQueryBuffers() {
    bool lent = false;
    for (bool isLent : mBigObjectArrayLent) lent = lent || isLent;
    // A lent array is the live storage of some node, so freeing it under the tree would leave that
    // node with a dangling pointer. With none lent the tree stays, and crowded nodes grow by
    // doubling from then on.
    if (lent) DestroyRoot();
    for (int32_t i = 0; i < NUM_BIGOBJECTARRAY; ++i) {
        if (mBigObjectArrays[i] != nullptr) delete[] mBigObjectArrays[i];
        mBigObjectArrays[i] = nullptr;
        mBigObjectArrayLent[i] = false;
        if (mReturnedSmallArrays[i] != nullptr) delete[] mReturnedSmallArrays[i];
        mReturnedSmallArrays[i] = nullptr;
    }
}

int32_t cOctree::FindBigObjectArray(const tOctreeEntry* entries) const {
    // Without this test a null pointer would match the first empty slot of the set.
    if (entries == nullptr) return -1;
    for (int32_t i = 0; i < NUM_BIGOBJECTARRAY; ++i)
        if (mBigObjectArrays[i] == entries) return i;
    return -1;
}

int32_t cOctree::GetFreeBigObjectArrayCount() const {
    int32_t count = 0;
    for (int32_t i = 0; i < NUM_BIGOBJECTARRAY; ++i)
        if (mBigObjectArrays[i] != nullptr && !mBigObjectArrayLent[i]) ++count;
    return count;
}

// Moves a full array's entries into a free big one. The replaced array is kept rather than freed,
// so ReturnBigObjectArray can hand one back without allocating. On failure the array is unchanged.
bool cOctree::SwitchToBigObjectArray(tOctreeEntryArray& array) {
    if (array.mCapacity >= OCTREE_BIG_ARRAY_SIZE) {
        dbAssert(array.mCapacity < OCTREE_BIG_ARRAY_SIZE && "the array is no smaller than a big one");
        return false;
    }
    int32_t big = -1;
    for (int32_t i = NUM_BIGOBJECTARRAY - 1; i >= 0 && big < 0; --i)
        if (mBigObjectArrays[i] != nullptr && !mBigObjectArrayLent[i]) big = i;
    // Every lent big array keeps the array it replaced, so a free big array always finds a free slot.
    int32_t keep = -1;
    for (int32_t i = NUM_BIGOBJECTARRAY - 1; i >= 0 && keep < 0; --i)
        if (mReturnedSmallArrays[i] == nullptr) keep = i;
    if (big < 0 || keep < 0) {
        dbLog("cOctree::SwitchToBigObjectArray failed! We might need to increase NUM_BIGOBJECTARRAY?\n");
        return false;
    }
    if (array.mCount > 0) std::memcpy(mBigObjectArrays[big], array.mEntries, sizeof(tOctreeEntry) * array.mCount);
    mBigObjectArrayLent[big] = true;
    mReturnedSmallArrays[keep] = array.mEntries;
    array.mEntries = mBigObjectArrays[big];
    array.mCapacity = OCTREE_BIG_ARRAY_SIZE;
    return true;
}

bool cOctree::ReturnBigObjectArray(tOctreeEntryArray& array) {
    const int32_t big = FindBigObjectArray(array.mEntries);
    if (big < 0 || !mBigObjectArrayLent[big]) {
        dbAssert(big >= 0 && mBigObjectArrayLent[big] && "only a lent big array can be returned");
        return false;
    }
    // A big array that still holds more than a small one can take stays lent, with its entries in
    // place.
    if (array.mCount > OCTREE_SMALL_ARRAY_SIZE) {
        dbAssert(array.mCount <= OCTREE_SMALL_ARRAY_SIZE && "the entries do not fit a small array");
        return false;
    }
    // The kept arrays are not tied to nodes: the first one found from the top is used, which need
    // not be the one this node gave up.
    for (int32_t i = NUM_BIGOBJECTARRAY - 1; i >= 0; --i) {
        if (mReturnedSmallArrays[i] == nullptr) continue;
        tOctreeEntry* smallArray = mReturnedSmallArrays[i];
        if (array.mCount > 0) std::memcpy(smallArray, array.mEntries, sizeof(tOctreeEntry) * array.mCount);
        mReturnedSmallArrays[i] = nullptr;
        mBigObjectArrayLent[big] = false;
        array.mEntries = smallArray;
        array.mCapacity = OCTREE_SMALL_ARRAY_SIZE;
        return true;
    }
    dbLog("cOctree::ReturnBigObjectArray failed! This can't happen.\n");
    return false;
}

// ---- Nodes ----

bool cOctree::MakeEntryArray(tOctreeEntryArray& array, int32_t capacity) {
    // The previous pointer is overwritten without being freed, so the array must be empty or new.
    // A failed allocation leaves capacity 0 and count 0.
    array.mEntries = new (MAP_RENDER_STATIC_GEO, mHeap, 0, 16) tOctreeEntry[static_cast<size_t>(capacity)];
    array.mCapacity = array.mEntries != nullptr ? capacity : 0;
    array.mCount = 0;
    return array.mEntries != nullptr;
}

void cOctree::FreeEntryArray(tOctreeEntryArray& array) {
    const int32_t big = FindBigObjectArray(array.mEntries);
    if (big >= 0) {
        // A big array is never freed: it goes back to the set, and a kept array leaves with it.
        mBigObjectArrayLent[big] = false;
        // One kept array is deleted for the one big array given back, which keeps the number of
        // kept arrays equal to the number lent.
        for (int32_t i = NUM_BIGOBJECTARRAY - 1; i >= 0; --i) {
            if (mReturnedSmallArrays[i] == nullptr) continue;
            delete[] mReturnedSmallArrays[i];
            mReturnedSmallArrays[i] = nullptr;
            break;
        }
    } else {
        delete[] array.mEntries;
    }
    // Clearing the pointer makes a second call harmless, because deleting null does nothing.
    array = tOctreeEntryArray{};
}

void cOctree::CountEntry(int32_t depth, int32_t change) {
    mStats.mEntryCount += change;
    mStats.mEntriesPerDepth[depth] += change;
}

bool cOctree::CreateRoot(const float (&bounds)[6]) {
    // Any earlier tree is discarded with its entries, so node codes handed out before are no
    // longer valid.
    DestroyRoot();
    mRoot = cOctNode{};
    CopyBounds(bounds, mRoot.mBounds);
    EnlargeByAnEighth(mRoot.mBounds, mRoot.mLooseBounds);
    // If this fails there is still no root: queries return 0 entries and AddObject refuses.
    if (!MakeEntryArray(mRoot.mEntries, OCTREE_ROOT_ARRAY_SIZE)) {
        dbLog("cOctree: no room for the root's %d entries\n", OCTREE_ROOT_ARRAY_SIZE);
        return false;
    }
    mHasRoot = true;
    ++mStats.mNodeCount;
    ++mStats.mNodesPerDepth[0];
    return true;
}

void cOctree::DestroyRoot() {
    if (!mHasRoot) return;
    // Clear gives the children back to the pool and takes the entries out of the statistics; only
    // the root's own array and its node count remain to be undone.
    Clear();
    FreeEntryArray(mRoot.mEntries);
    --mStats.mNodeCount;
    --mStats.mNodesPerDepth[0];
    mRoot = cOctNode{};
    mHasRoot = false;
}

// The root and its entry array stay, so objects can be added again without a new CreateRoot.
void cOctree::Clear() {
    if (mHasRoot) EmptyNode(mRoot);
}

// Null means no pool, no free node or no memory for the entries. AddObject then keeps the object
// in the parent, where queries still find it, only with coarser culling.
cOctNode* cOctree::MakeChild(cOctNode& parent, int32_t quadrant) {
    // Without a pool the tree is a single list in the root, which every query still answers correctly.
    if (mNodePool.GetMaxCount() == 0) return nullptr;
    cOctNode* child = mNodePool.Allocate();
    if (child == nullptr) return nullptr;
    if (!MakeEntryArray(child->mEntries, OCTREE_SMALL_ARRAY_SIZE)) {
        // The node was already taken, so it must go back or the pool would lose it.
        mNodePool.Free(child);
        return nullptr;
    }
    child->mCode = OctreeChildCode(parent.mCode, quadrant);
    const float* b = parent.mBounds;
    const float centreX = (b[0] + b[3]) * 0.5f;
    const float centreZ = (b[2] + b[5]) * 0.5f;
    // For a parent from 0 to 160 in x and z, quadrant 2 gives x 0 to 80 and z 80 to 160. The
    // height is passed on whole, so there are four children and not eight.
    child->mBounds[0] = (quadrant & 1) ? centreX : b[0];
    child->mBounds[3] = (quadrant & 1) ? b[3] : centreX;
    child->mBounds[2] = (quadrant & 2) ? centreZ : b[2];
    child->mBounds[5] = (quadrant & 2) ? b[5] : centreZ;
    child->mBounds[1] = b[1];
    child->mBounds[4] = b[4];
    EnlargeByAnEighth(child->mBounds, child->mLooseBounds);
    parent.mChildren[quadrant] = child;
    ++parent.mChildCount;
    ++mStats.mNodeCount;
    ++mStats.mNodesPerDepth[child->GetDepth()];
    return child;
}

// The child must already be empty: its entries are not subtracted from the statistics here, and
// children of its own would be lost.
void cOctree::ReleaseChild(cOctNode& parent, int32_t quadrant) {
    cOctNode* child = parent.mChildren[quadrant];
    if (child == nullptr) return;
    if (child->mEntries.mCapacity == OCTREE_BIG_ARRAY_SIZE) ReturnBigObjectArray(child->mEntries);
    FreeEntryArray(child->mEntries);
    --mStats.mNodeCount;
    --mStats.mNodesPerDepth[child->GetDepth()];
    parent.mChildren[quadrant] = nullptr;
    --parent.mChildCount;
    // The node goes back last, as its array and its depth are read above.
    mNodePool.Free(child);
}

void cOctree::EmptyNode(cOctNode& node) {
    for (int32_t quadrant = 0; quadrant < 4; ++quadrant) {
        if (node.mChildren[quadrant] == nullptr) continue;
        // The child is emptied before it is released, so the lowest nodes go first and the entry
        // statistics are corrected at each depth.
        EmptyNode(*node.mChildren[quadrant]);
        ReleaseChild(node, quadrant);
    }
    CountEntry(node.GetDepth(), -node.mEntries.mCount);
    node.mEntries.mCount = 0;
    // With the whole subtree gone the counts can simply be zeroed. This also holds for the
    // ancestors, which are zeroed when the recursion returns to them.
    for (int32_t& count : node.mKindCounts) count = 0;
}

// ---- Insertion and removal ----

bool cOctree::MakeRoom(cOctNode& node, int32_t kind, uint32_t key) {
    // Tries three things in turn: the space left, a borrowed big array, then a new array of twice
    // the capacity. Only the last one is reported, and it is reported before the allocation is
    // tried.
    tOctreeEntryArray& array = node.mEntries;
    if (array.mCount < array.mCapacity) return true;
    if (array.mCapacity < OCTREE_BIG_ARRAY_SIZE && SwitchToBigObjectArray(array)) return true;

    char message[96];
    // The key packs the zone in the top 4 bits, the section in bits 16 to 20 and the index in the
    // low 16. Key 0x20030007 is reported as (2,3,7).
    const int32_t zone = static_cast<int32_t>(key >> 28);
    const int32_t section = static_cast<int32_t>((key >> 16) & 31u);
    const int32_t index = static_cast<int32_t>(key & 65535u);
    if (kind == 0 || kind == 1)
        std::snprintf(message, sizeof(message), "cOctNode array resized! StaticGeo(%d,%d,%d)", zone, section, index);
    else
        std::snprintf(message, sizeof(message), "cOctNode array resized! %d(%d,%d,%d)", kind, zone, section, index);
    dbLog("%s\n", message);
    if (mMessageHandler != nullptr) mMessageHandler(mMessageContext, message);

    tOctreeEntryArray doubled;
    // The limit keeps the doubled capacity within 32 signed bits: 0x3FFFFFFF doubles to
    // 0x7FFFFFFE. On failure the old array and its entries are untouched.
    if (array.mCapacity > 0x3FFFFFFF || !MakeEntryArray(doubled, array.mCapacity * 2)) {
        dbLog("cOctree: no room to enlarge a node's %d entries\n", array.mCapacity);
        return false;
    }
    std::memcpy(doubled.mEntries, array.mEntries, sizeof(tOctreeEntry) * array.mCount);
    doubled.mCount = array.mCount;
    // This must follow the copy. If the old array was a big one it returns to the set here, where
    // another node can borrow it.
    FreeEntryArray(array);
    array = doubled;
    return true;
}

// Walks down to the smallest node whose widened quadrant holds the box, making children on the
// way, and returns that node's code. The caller needs the code for RemoveObject. Duplicates are
// not looked for: the same kind and key added twice makes two entries, and each removal takes out
// one.
uint32_t cOctree::AddObject(const float (&box)[6], int32_t kind, uint32_t key, uint8_t flags) {
    if (!mHasRoot) {
        dbAssert(mHasRoot && "the octree has no root");
        return OCTREE_NO_NODE;
    }
    // Depths run from 0 to the maximum inclusive, hence one more slot than the maximum depth.
    cOctNode* path[OCTREE_MAX_DEPTH + 1];
    int32_t pathLength = 0;
    cOctNode* node = &mRoot;
    for (;;) {
        path[pathLength++] = node;
        if (node->GetDepth() >= OCTREE_MAX_DEPTH) break;
        bool fits = false;
        const int32_t quadrant = ChooseQuadrant(*node, box, fits);
        if (!fits) break;
        cOctNode* child = node->mChildren[quadrant];
        if (child == nullptr) child = MakeChild(*node, quadrant);
        if (child == nullptr) break;
        node = child;
    }
    // A child made on the way has room, so only a node that already held entries can refuse the entry,
    // and no empty node is left behind.
    if (!MakeRoom(*node, kind, key)) return OCTREE_NO_NODE;
    // The counts rise in every node from the root down, so a query can skip a whole subtree from
    // its top node. This comes after MakeRoom so that a refused entry leaves no count behind.
    if (!mCountAll)
        for (int32_t i = 0; i < pathLength; ++i) ChangeKindCounts(*path[i], flags, 1);
    tOctreeEntry& entry = node->mEntries.mEntries[node->mEntries.mCount++];
    entry = tOctreeEntry{kind, key, 0, flags};
    CountEntry(node->GetDepth(), 1);
    return node->mCode;
}

// Returns the flags of the removed entry, or 0 when nothing matched. An entry stored with no flags
// also gives 0.
uint8_t cOctree::RemoveObject(uint32_t code, int32_t kind, uint32_t key) {
    if (!mHasRoot || OctreeCodeDepth(code) > OCTREE_MAX_DEPTH) return 0;
    bool found = false;
    return RemoveBelow(mRoot, code, kind, key, found);
}

uint8_t cOctree::RemoveBelow(cOctNode& node, uint32_t code, int32_t kind, uint32_t key, bool& found) {
    const int32_t depth = node.GetDepth();
    // The way down followed the code's quadrants, so the node at the code's depth is the one it
    // names.
    if (depth == OctreeCodeDepth(code)) {
        tOctreeEntryArray& array = node.mEntries;
        for (int32_t i = 0; i < array.mCount; ++i) {
            if (array.mEntries[i].mKind != kind || array.mEntries[i].mKey != key) continue;
            const uint8_t flags = array.mEntries[i].mFlags;
            // The last entry fills the gap, so removal does not keep the order of a node's
            // entries.
            array.mEntries[i] = array.mEntries[--array.mCount];
            CountEntry(depth, -1);
            if (!mCountAll) ChangeKindCounts(node, flags, -1);
            found = true;
            return flags;
        }
        return 0;
    }
    const int32_t quadrant = OctreeCodeQuadrant(code, depth);
    cOctNode* child = node.mChildren[quadrant];
    if (child == nullptr) return 0;
    const uint8_t flags = RemoveBelow(*child, code, kind, key, found);
    // The separate result is needed because an entry without flags returns 0 just as a failed
    // search does.
    if (!found) return 0;
    if (!mCountAll) ChangeKindCounts(node, flags, -1);
    // Checked at each level on the way back up, so a chain of nodes left empty by one removal
    // disappears in one call. The root has no parent here and stays.
    if (child->mChildCount == 0 && child->mEntries.mCount == 0) ReleaseChild(node, quadrant);
    return flags;
}

// ---- Queries ----

bool cOctree::HoldsKinds(const cOctNode& node, uint8_t flags) const {
    // While this is set, insertion and removal do not keep the kind counts, so they cannot rule
    // out any node.
    if (mCountAll) return true;
    for (int32_t i = 0; i < OCTREE_KIND_FLAG_COUNT; ++i)
        if ((flags & (1u << i)) && node.mKindCounts[i] > 0) return true;
    return false;
}

int32_t cOctree::CollectAll(tOctreeEntry* out, int32_t capacity, uint8_t flags) const {
    if (!mHasRoot || out == nullptr || capacity <= 0) return 0;
    return CollectAllBelow(mRoot, out, capacity, flags);
}

int32_t cOctree::CollectAllBelow(const cOctNode& node, tOctreeEntry* out, int32_t capacity, uint8_t flags) const {
    // The count covers the node and everything below it, so a zero ends the search of this
    // subtree.
    if (!HoldsKinds(node, flags)) return 0;
    int32_t written = CopyEntries(node, out, capacity, flags, false, 0);
    for (const cOctNode* child : node.mChildren)
        if (child != nullptr && written < capacity)
            written += CollectAllBelow(*child, out + written, capacity - written, flags);
    return written;
}

// Entries carry no box of their own, so the result is every flagged entry of the nodes reached,
// including some whose object lies outside the box. A full buffer cuts the result short without a
// sign; a return equal to the capacity may be incomplete.
int32_t cOctree::QueryBox(const float (&box)[6], tOctreeEntry* out, int32_t capacity, uint8_t flags) const {
    if (!mHasRoot || out == nullptr || capacity <= 0) return 0;
    return QueryBoxBelow(mRoot, box, out, capacity, flags);
}

int32_t cOctree::QueryBoxBelow(const cOctNode& node, const float (&box)[6], tOctreeEntry* out, int32_t capacity,
                               uint8_t flags) const {
    if (!HoldsKinds(node, flags) || MissesLooseRectangle(node, box)) return 0;
    int32_t written = CopyEntries(node, out, capacity, flags, false, 0);
    const bool covered = CoversLooseRectangle(node, box);
    for (const cOctNode* child : node.mChildren) {
        if (child == nullptr || written >= capacity) continue;
        // Each child writes behind what is already there and gets only the remaining capacity.
        written += covered ? CollectAllBelow(*child, out + written, capacity - written, flags)
                           : QueryBoxBelow(*child, box, out + written, capacity - written, flags);
    }
    return written;
}

int32_t cOctree::QueryFrustum(const cFrustum& frustum, tOctreeEntry* out, int32_t capacity, uint8_t flags) {
    if (!mHasRoot || out == nullptr || capacity <= 0) return 0;
    return QueryFrustumBelow(mRoot, frustum, out, capacity, flags);
}

int32_t cOctree::QueryFrustumBelow(const cOctNode& node, const cFrustum& frustum, tOctreeEntry* out, int32_t capacity,
                                   uint8_t flags) {
    if (!HoldsKinds(node, flags)) return 0;
    // Counts only nodes really tested against a view; those skipped by kind or collected whole
    // below an inside node are not included.
    ++mStats.mFrustumTestedNodes;
    const int32_t side = frustum.ClassifyBox(node.mLooseBounds);
    if (side == cFrustum::OUTSIDE) return 0;
    int32_t written = CopyEntries(node, out, capacity, flags, false, 0);
    for (const cOctNode* child : node.mChildren) {
        if (child == nullptr || written >= capacity) continue;
        // A node wholly inside the view needs no more plane tests below it, so its subtree is
        // collected by flags alone.
        written += side == cFrustum::INSIDE
                       ? CollectAllBelow(*child, out + written, capacity - written, flags)
                       : QueryFrustumBelow(*child, frustum, out + written, capacity - written, flags);
    }
    return written;
}

// A bit in insideMask marks a view taken to hold the whole tree, which is not tested; a bit in
// testMask marks a view to be classified node by node. A view in neither mask sees nothing.
int32_t cOctree::QueryFrustums(const tViewList& views, uint32_t insideMask, uint32_t testMask, tOctreeEntry* out,
                               int32_t capacity, uint8_t flags) {
    if (!mHasRoot || out == nullptr || capacity <= 0) return 0;
    return QueryFrustumsBelow(mRoot, views, insideMask, testMask, out, capacity, flags);
}

int32_t cOctree::QueryFrustumsBelow(const cOctNode& node, const tViewList& views, uint32_t insideMask,
                                    uint32_t testMask, tOctreeEntry* out, int32_t capacity, uint8_t flags) {
    if (!HoldsKinds(node, flags)) return 0;
    // Suppose views 0, 1 and 2 are tested and come out inside, cut and outside. The entries are
    // stamped with binary 011, and the children receive inside mask 001 and test mask 010, so view
    // 2 is dropped for the subtree and view 0 is not tested again.
    uint32_t cutMask = 0;
    if (testMask != 0) {
        ++mStats.mFrustumTestedNodes;
        // A mask bit past the list's views names no view, and no view sees through it.
        for (int32_t view = 0; view < views.mCount && view < tViewList::MAX_VIEWS; ++view) {
            const uint32_t bit = 1u << view;
            if ((testMask & bit) == 0) continue;
            const int32_t side = views.mViews[view].ClassifyBox(node.mLooseBounds);
            if (side == cFrustum::INSIDE)
                insideMask |= bit;
            else if (side == cFrustum::INTERSECTING)
                cutMask |= bit;
        }
    }
    // No view reaches this node, so nothing below it can be seen either.
    if (insideMask == 0 && cutMask == 0) return 0;
    // The stamp is per node, not per object: a view that only cuts the node is included for all
    // its entries.
    int32_t written = CopyEntries(node, out, capacity, flags, true, insideMask | cutMask);
    for (const cOctNode* child : node.mChildren)
        if (child != nullptr && written < capacity)
            written += QueryFrustumsBelow(*child, views, insideMask, cutMask, out + written, capacity - written, flags);
    return written;
}
