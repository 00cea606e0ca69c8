// The clothing model slots of a player: a tree of slots, each holding up to 16 loaded pieces (an
// instance, its model and its texture set) in a heap of its own cut from its parent's heap.
#pragma once

#include <cstdint>

#include "library/systemlib/common/stringname.h"

class cModel;

// The model slots of a player: seven for the single parts and six group slots spanning several, in a
// tree of nested heaps. 13 names no slot.
enum eClothingModelSlot : int32_t {
    CLOTHING_PART_HEADWEAR,
    CLOTHING_PART_HEAD,
    CLOTHING_PART_FACEWEAR,
    CLOTHING_PART_CHEST,
    CLOTHING_PART_HANDS,
    CLOTHING_PART_LEGS,
    CLOTHING_PART_FEET,
    CLOTHING_GROUP_ALL,
    CLOTHING_GROUP_FwHaHwFeCL,
    CLOTHING_GROUP_HaHwFeCL,
    CLOTHING_GROUP_HwFeCL,
    CLOTHING_GROUP_FeCL,
    CLOTHING_GROUP_CL,
    CLOTHING_PART_NONE,
    NUM_CLOTHING_MODEL_SLOTS = CLOTHING_PART_NONE,
};

// A slot's body regions (15 bits: headwear, head, facewear, chest 3-5, hands 6-7, legs 8-12, feet
// 13-14), its own heap in KB and its links in the tree (CLOTHING_PART_NONE for none).
struct tClothingModelSlotInfo {
    const char* mName;
    uint32_t mMask;
    int32_t mOwnKB;
    int32_t mSibling;
    int32_t mParent;
    int32_t mChild;
};
// Indices 0 to 13; the last row is the "no slot" row.
const tClothingModelSlotInfo& GetClothingModelSlotInfo(int32_t slot);
// The slot a part of the coverage ("X" bits 0 to 14) loads into: its own slot when the coverage fits
// there, else the group slot up the tree that spans it; CLOTHING_PART_NONE for a part outside 0 to 6.
int32_t ResolveClothingModelSlot(int32_t part, uint32_t coverage);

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
    // The model files the pieces were made from (array new): a model reads its meshes out of its file,
    // so the file lives as long as the piece.
    uint8_t* mPieceData[NUM_PIECES] = {};
    // The part loaded here (0 to 6, 13 none), its full name and the pieces made so far.
    int32_t mLoadedPart = HEAP_STATE_NONE;
    cStringName mName;
    int32_t mNumPieces = 0;
};

// The slot's 16 pieces only: instance deleted, model and texture set released, the model files freed,
// no part loaded. The heap stays. Main thread only.
void ReleaseClothingModelSlotPieces(tClothingModelSlot* slot);

// Releases the slot's pieces and heap: with includeChildren first the first child's whole subtree, then
// always the next slot (by the same rule), then the slot's 16 pieces (instance deleted, model and
// texture set released at once, both -1), then its heap (dumped to the log when blocks are still in use,
// unregistered, block freed, state reset). Children go before their parent, so a parent's heap no longer
// holds its children's blocks when it is checked. Without includeChildren a slot whose first child is
// still linked keeps its heap (one log line says so), since the children's heaps live in it: release the
// children, then the slot again with includeChildren to free it. Main thread only.
void ReleaseClothingModelSlot(tClothingModelSlot* slot, bool includeChildren);
