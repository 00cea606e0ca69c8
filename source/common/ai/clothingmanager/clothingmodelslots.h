// The clothing model slots of a player: a tree of slots, each holding up to 16 loaded pieces (an
// instance, its model and its texture set) in a heap of its own cut from its parent's heap.
#pragma once

#include <cstdint>

class cModel;

struct tClothingModelSlot {
    static constexpr int32_t NUM_PIECES = 16;
    // The heap state of a slot whose heap is gone: the "no part" value of the slot table.
    static constexpr int32_t HEAP_STATE_NONE = 13;

    tClothingModelSlot* mFirstChild = nullptr;
    tClothingModelSlot* mNext = nullptr;
    // The piece instances are the slot's own; each is deleted before its model is released.
    cModel* mInstances[NUM_PIECES] = {};
    int32_t mModels[NUM_PIECES] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    int32_t mTextureSets[NUM_PIECES] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    // The block the heap was made on (allocated with the game's array new), its size and the heap's.
    uint8_t* mHeapBlock = nullptr;
    uint32_t mHeapBlockSize = 0;
    uint32_t mHeapSize = 0;
    int32_t mHeapState = HEAP_STATE_NONE;
    int32_t mHeap = -1;
};

// Releases the slot's pieces and heap: with includeChildren first the first child's whole subtree, then
// always the next slot (by the same rule), then the slot's 16 pieces (instance deleted, model and
// texture set released at once, both -1), then its heap (dumped to the log when blocks are still in use,
// unregistered, block freed, state reset). Children go before their parent, so a parent's heap no longer
// holds its children's blocks when it is checked. Without includeChildren a slot whose first child is
// still linked keeps its heap (one log line says so), since the children's heaps live in it: release the
// children, then the slot again with includeChildren to free it. Main thread only.
void ReleaseClothingModelSlot(tClothingModelSlot* slot, bool includeChildren);
