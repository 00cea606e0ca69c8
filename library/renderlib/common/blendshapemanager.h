// Blend shapes: archives of per-shape delta tables ("_BLENDTABLE_", "_BLENDSHAPE_%d_") loaded into ten
// slots for a caller to read.
#pragma once

#include <cstdint>

#include "library/systemlib/common/bigfile.h"

// One shape: its first word and up to five parts of element triples, each pointing into the archive.
struct tBlendShape {
    static constexpr int32_t MAX_PARTS = 5;
    uint32_t mFirstWord = 0;
    int32_t mNumParts = 0;
    int32_t mPartSizes[MAX_PARTS] = {};  // elements of three words each
    const uint8_t* mParts[MAX_PARTS] = {};
};

class cBlendShapeSet {
public:
    static constexpr int32_t MAX_SHAPES = 30;
    cBlendShapeSet() = default;
    virtual ~cBlendShapeSet() = default;
    cBlendShapeSet(const cBlendShapeSet&) = delete;
    cBlendShapeSet& operator=(const cBlendShapeSet&) = delete;

    // From the archive's entries, which must outlive the set. Everything is checked first: at most 30
    // shapes, each present with at most five parts that lie inside its entry; false (logged, the set
    // empty) otherwise.
    bool Read(cBigFile& archive);
    int32_t GetNumShapes() const { return mNumShapes; }
    const tBlendShape* GetShape(int32_t index) const;
    uint32_t GetTableSize() const { return mTableSize; }

private:
    int32_t mNumShapes = 0;
    tBlendShape mShapes[MAX_SHAPES];
    const uint8_t* mTable = nullptr;
    uint32_t mTableSize = 0;
};

class cBlendShapeManager {
public:
    static constexpr int32_t NUM_SLOTS = 10;
    cBlendShapeManager() = default;
    ~cBlendShapeManager();
    cBlendShapeManager(const cBlendShapeManager&) = delete;
    cBlendShapeManager& operator=(const cBlendShapeManager&) = delete;

    // The slot the archive at the path was loaded into; -1 when every slot is taken or the archive
    // cannot be read or is malformed (logged; the slot stays free).
    int32_t Load(const char* path);
    void Unload(int32_t slot);
    const cBlendShapeSet* GetSet(int32_t slot) const;

private:
    cBigFile* mArchives[NUM_SLOTS] = {};
    cBlendShapeSet* mSets[NUM_SLOTS] = {};
};
