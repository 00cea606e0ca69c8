// Stream cache tables (".$$$"): a small index stored beside a streamed archive that maps the HashName of
// each member's name to its data offset and stored size, with three words of format data, so a streamed
// member can be found without loading the archive's header.
#pragma once

#include <cstdint>

#include "library/systemlib/common/memory.h"

constexpr uint32_t STREAM_CACHE_MAGIC = 0x24474942u;  // the bytes 'B', 'I', 'G', '$'
constexpr uint32_t STREAM_CACHE_MAGIC_SWAPPED = 0x42494724u;
constexpr uint32_t STREAM_CACHE_VERSION = 2;
constexpr uint32_t STREAM_CACHE_HEADER_SIZE = 16;
constexpr uint32_t STREAM_CACHE_ENTRY_SIZE = 24;
constexpr uint32_t STREAM_CACHE_FREE_HASH = 0xFFFFFFFFu;
constexpr uint32_t STREAM_CACHE_FLAG_KEPT = 1u << 0;    // kept for the caller
constexpr uint32_t STREAM_CACHE_FLAG_SORTED = 1u << 1;  // entries sorted by signed hash
constexpr int32_t STREAM_CACHE_MAX_FORMAT_DIRECTORY = 243;
constexpr int32_t STREAM_CACHE_MAX_FORMAT_PATH = 256;

struct tStreamCacheEntry {
    uint32_t mNameHash = STREAM_CACHE_FREE_HASH;
    uint32_t mDataOffset = 0;
    uint32_t mStoredSize = 0;
    uint32_t mFormat[3] = {0, 0, 0};
};

class StreamCache {
public:
    // Fills an entry's format words from the member's file in the format directory.
    using tFormatCallback = void (*)(const char* fullPath, tStreamCacheEntry* entry);

    StreamCache() = default;
    virtual ~StreamCache();
    StreamCache(const StreamCache&) = delete;
    StreamCache& operator=(const StreamCache&) = delete;

    // A table of the archive's members (null on failure). Flag bit 1 sorts the entries by hash.
    static StreamCache* CreateFromBigFile(const char* archivePath, uint32_t flags, const char* formatDirectory,
                                          tFormatCallback callback);

    // Attaches a ".$$$" file image, checked before anything is read from it; either byte order loads.
    // A borrowed image stays its owner's; an owned one belongs to the table, and is freed at once when
    // it is refused.
    bool StreamCacheLoad(void* image, uint32_t size, bool borrowed);

    const tStreamCacheEntry* Find(uint32_t nameHash) const;
    const tStreamCacheEntry* FindByName(const char* name) const;

    uint32_t GetVersion() const { return mVersion; }
    uint32_t GetFlags() const { return mFlags; }
    uint32_t GetCount() const { return mCount; }
    const tStreamCacheEntry* GetEntries() const { return mEntries; }
    bool IsValid() const { return mEntries != nullptr; }

private:
    static tStreamCacheEntry* AllocateEntries(uint32_t count);
    void Free();

    uint32_t mMagic = STREAM_CACHE_MAGIC;
    uint32_t mVersion = STREAM_CACHE_VERSION;
    uint32_t mFlags = 0;
    uint32_t mCount = 0;
    tStreamCacheEntry* mEntries = nullptr;  // decoded into native order, owned by the table
    uint8_t mBorrowed = 0;
    void* mImage = nullptr;
};
