// Blend shape sets: every entry is checked against its own size before the set keeps pointers into it.
#include "library/renderlib/common/blendshapemanager.h"

#include <cstdio>
#include <new>

#include "library/renderlib/common/modelarchive.h"
#include "library/systemlib/common/debug.h"

// The members are reset first, so a refused archive leaves GetShape returning null even when the
// set had been read before.
bool cBlendShapeSet::Read(cBigFile& archive) {
    mNumShapes = 0;
    mTable = nullptr;
    mTableSize = 0;
    const auto refuse = [](const char* why, int32_t shape) {
        dbPrintf("Blend shapes refused: %s (shape %d)\n", why, shape);
        return false;
    };
    const tModelEntry table = FindModelEntry(archive, "_BLENDTABLE_");
    if (!table.Holds(4)) return refuse("no _BLENDTABLE_", -1);
    const int32_t count = table.Int(0);
    if (count < 0 || count > MAX_SHAPES) return refuse("a shape count outside 0 to 30", -1);
    // Shapes are gathered in a local array and copied only once all of them have passed, so a
    // refusal at the last one cannot leave a half-filled set.
    tBlendShape shapes[MAX_SHAPES];
    for (int32_t i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "_BLENDSHAPE_%d_", i);
        const tModelEntry entry = FindModelEntry(archive, name);
        if (!entry.Holds(8)) return refuse("a shape entry is missing or short", i);
        tBlendShape& shape = shapes[i];
        shape.mFirstWord = entry.Word(0);
        const int32_t parts = entry.Int(4);
        if (parts < 0 || parts > tBlendShape::MAX_PARTS) return refuse("a part count outside 0 to 5", i);
        // Parts start after the first word and the part count. Each is a four-byte element count
        // followed by 12 bytes per element: a first part of 2 elements has its count at 8, its
        // data at 12, and the next part starts at 8 + 4 + 24 = 36.
        uint64_t at = 8;
        for (int32_t p = 0; p < parts; ++p) {
            if (!entry.Holds(at + 4)) return refuse("a part lies outside its entry", i);
            const int32_t elements = entry.Int(at);
            // The negative test has to come before the cast, which would turn -1 into a huge
            // unsigned size.
            if (elements < 0 || !entry.Holds(at + 4 + 12 * static_cast<uint64_t>(elements)))
                return refuse("a part lies outside its entry", i);
            shape.mPartSizes[p] = elements;
            shape.mParts[p] = entry.mData + at + 4;
            at += 4 + 12 * static_cast<uint64_t>(elements);
        }
        shape.mNumParts = parts;
    }
    for (int32_t i = 0; i < count; ++i) mShapes[i] = shapes[i];
    mNumShapes = count;
    mTable = table.mData + 4;
    mTableSize = table.mSize - 4;
    return true;
}

const tBlendShape* cBlendShapeSet::GetShape(int32_t index) const {
    return index >= 0 && index < mNumShapes ? &mShapes[index] : nullptr;
}

cBlendShapeManager::~cBlendShapeManager() {
    for (int32_t slot = 0; slot < NUM_SLOTS; ++slot) Unload(slot);
}

int32_t cBlendShapeManager::Load(const char* path) {
    // A slot is free only when both of its pointers are null; the lowest such slot is taken.
    int32_t slot = 0;
    while (slot < NUM_SLOTS && (mArchives[slot] != nullptr || mSets[slot] != nullptr)) ++slot;
    if (slot == NUM_SLOTS) {
        dbPrintf("cBlendShapeManager: no free slot for %s\n", path != nullptr ? path : "");
        return -1;
    }
    auto* archive = new (MAP_TEMP, 0, MEM_PERM, 16) cBigFile;
    auto* set = new (MAP_RENDER, 0, MEM_PERM, 16) cBlendShapeSet;
    // The tests run left to right, so neither Load nor Read is reached with a null object or path.
    // On failure the slot has not been written yet.
    if (archive == nullptr || set == nullptr || path == nullptr || !archive->Load(path, MAP_TEMP, 0, MEM_PERM) ||
        !set->Read(*archive)) {
        dbPrintf("cBlendShapeManager: %s is not loaded\n", path != nullptr ? path : "");
        delete set;
        delete archive;
        return -1;
    }
    mArchives[slot] = archive;
    mSets[slot] = set;
    return slot;
}

void cBlendShapeManager::Unload(int32_t slot) {
    if (slot < 0 || slot >= NUM_SLOTS) return;
    // The set goes before the archive because its shapes point into the archive's memory. A second
    // call for the same slot finds both pointers null and changes nothing.
    delete mSets[slot];
    mSets[slot] = nullptr;
    delete mArchives[slot];
    mArchives[slot] = nullptr;
}

const cBlendShapeSet* cBlendShapeManager::GetSet(int32_t slot) const {
    return slot >= 0 && slot < NUM_SLOTS ? mSets[slot] : nullptr;
}
