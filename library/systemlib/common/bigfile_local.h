// Shared by the archive sources only (reader, entry reads, writer): byte order helpers, the current
// heap and mode, and the in-memory add record. Never included from outside this folder.
#pragma once

#include <cstdint>

#include "library/systemlib/common/bigfile.h"

namespace bigfilelocal {

inline uint32_t ReadLE32(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

inline void WriteLE32(uint8_t* bytes, uint32_t value) {
    bytes[0] = static_cast<uint8_t>(value);
    bytes[1] = static_cast<uint8_t>(value >> 8);
    bytes[2] = static_cast<uint8_t>(value >> 16);
    bytes[3] = static_cast<uint8_t>(value >> 24);
}

void WriteHeader(uint8_t* bytes, const tBigFileHeader& header);
void WriteEntryVersion2(uint8_t* bytes, const tBigFileEntry& entry);

// The current entry of the loaders' resource heap stack: where "the current heap and mode" go.
int32_t CurrentHeap();
uint32_t CurrentMode();

// Whole files and parts of files, through the file system (the loaded archives first).
void* LoadWholeFile(const char* path, eMemAnalysisPool pool, int32_t heap, uint32_t mode, uint32_t alignment,
                    uint32_t* size);
void* LoadFilePart(const char* path, uint32_t offset, uint32_t size, eMemAnalysisPool pool, int32_t heap, uint32_t mode,
                   uint32_t alignment, uint32_t* got);

// The text after the last '/' or '\\'.
const char* FilePart(const char* path);

// The working form of one entry during an in-memory rebuild.
struct tAddRecord {
    const char* mName;
    const uint8_t* mData;  // the stored bytes
    uint32_t mNameHash;
    uint32_t mStoredSize;
    uint32_t mUncompressedSize;
    uint32_t mAlignment;
    uint32_t mCompression;
};

}  // namespace bigfilelocal

struct tBigFileCollectedNode {
    tBigFileCollectedNode* mNext;
    bigfilelocal::tAddRecord mRecord;  // owns copies of its name and stored bytes
};
