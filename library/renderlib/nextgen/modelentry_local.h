// The model archive entries the meshes and the instancing read: an entry's bytes in place in its
// archive's image, read as little-endian words, every read inside the size the caller checked.
#pragma once

#include <bit>
#include <cstdint>
#include <cstdio>

#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/debug.h"

namespace modelentry {

inline uint32_t ReadWord(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

struct tEntry {
    uint8_t* mData = nullptr;
    uint32_t mSize = 0;
    explicit operator bool() const { return mData != nullptr; }
    bool Holds(uint64_t bytes) const { return mData != nullptr && bytes <= mSize; }
    uint32_t Word(uint64_t offset) const { return ReadWord(mData + offset); }
    int32_t Int(uint64_t offset) const { return static_cast<int32_t>(Word(offset)); }
    float Float(uint64_t offset) const { return std::bit_cast<float>(Word(offset)); }
};

// A model keeps pointers into its archives, so an entry stored compressed (a new block at every lookup)
// reads as missing.
inline tEntry FindEntry(cBigFile& archive, const char* name) {
    int32_t index = -1;
    if (!archive.FindFile(name, &index)) return {};
    if (archive.IsFileDataCopied(index)) {
        dbPrintf("Model entry %s is stored compressed and is read as missing\n", name);
        return {};
    }
    uint32_t size = 0;
    void* data = archive.GetFileData(index, &size);
    return data != nullptr ? tEntry{static_cast<uint8_t*>(data), size} : tEntry{};
}

// "%s %s" or "%s %s %d" of an object's name.
inline tEntry FindEntryOf(cBigFile& archive, const char* object, const char* suffix, int32_t number = -1) {
    char name[128];
    if (number >= 0)
        std::snprintf(name, sizeof(name), "%s %s %d", object, suffix, number);
    else
        std::snprintf(name, sizeof(name), "%s %s", object, suffix);
    return FindEntry(archive, name);
}

}  // namespace modelentry
