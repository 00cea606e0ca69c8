// The octree's node and entry records: the level's spatial index of geometry and objects, split in
// the horizontal plane only.
#pragma once

#include <cstdint>

constexpr int32_t NUM_BIGOBJECTARRAY = 12;
constexpr int32_t OCTREE_ROOT_ARRAY_SIZE = 1024;
constexpr int32_t OCTREE_SMALL_ARRAY_SIZE = 64;
constexpr int32_t OCTREE_BIG_ARRAY_SIZE = 192;

struct tOctreeEntry {
    int32_t mKind = 0;  // 0 or 1 static geometry, otherwise an object kind
    uint32_t mKey = 0;
    uint32_t mViewMask = 0;
    uint8_t mFlags = 0;  // kind flags 1, 2, 4
};
static_assert(sizeof(tOctreeEntry) == 16, "octree entries are 16 bytes");

struct cOctNode {
    uint32_t mCode = 0;  // depth in bits 24..31, the x and z choices below
    float mBounds[6] = {};
    float mLooseBounds[6] = {};
    cOctNode* mChildren[4] = {};
    int32_t mChildCount = 0;
    int32_t mEntryCapacity = 0;
    tOctreeEntry* mEntries = nullptr;
    int32_t mEntryCount = 0;
    int32_t mKindCounts[3] = {};
};
