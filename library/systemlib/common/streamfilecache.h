// Caches of open streamed files: each entry keeps open read handles of the asynchronous file system and
// what is needed to find a member's data without reading the archive's header again. Kind 1 keeps a
// header-only archive per file (least recently used is evicted); kind 2 (cBigCacheFile) keeps the file's
// stream cache table and up to four read handles.
#pragma once

#include <cstdint>

#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/streamcache.h"
#include "library/systemlib/common/thread.h"

// Where a member's data is: a read handle on its archive, the stored size and the data offset; kind 2
// adds the caller's value and the member's table entry (its format words).
struct tStreamMemberLocation {
    int32_t mHandle = -1;
    int32_t mHandleCopy = -1;
    uint32_t mStoredSize = 0;
    uint32_t mDataOffset = 0;
    uint32_t mValue = 0;
    const tStreamCacheEntry* mEntry = nullptr;
};

class cStreamFileCache {
public:
    static constexpr uint32_t FREE_HASH = 0xFFFFFFFFu;

    virtual ~cStreamFileCache() = default;
    virtual bool Init(int32_t capacity, int32_t heap) = 0;
    // Closes every open handle, waiting for each, and frees the entries.
    virtual void CloseAll() = 0;
    // True when the file is cached or was opened. Kind 1 takes one handle and ignores the value.
    virtual bool OpenStreamFile(const char* fileName, int32_t handleCount = 1, uint32_t value = 0) = 0;
    virtual int32_t GetKind() const = 0;
    virtual bool LocateMember(const char* memberName, const char* fileName, tStreamMemberLocation& location) = 0;
    virtual void ReleaseReadHandle(int32_t handle) { (void)handle; }
};

// A kind 1 or kind 2 cache in pool MAP_MISC, or null for another kind.
cStreamFileCache* CreateStreamFileCache(int32_t kind, int32_t heap);

class cBigCacheFile : public cStreamFileCache {
public:
    static constexpr int32_t MAX_HANDLES = 4;
    static constexpr int32_t MAX_TABLE_NAME = 127;

    cBigCacheFile();
    ~cBigCacheFile() override;

    bool Init(int32_t capacity, int32_t heap) override;
    void CloseAll() override;
    bool OpenStreamFile(const char* fileName, int32_t handleCount, uint32_t value) override;
    int32_t GetKind() const override { return 2; }
    bool LocateMember(const char* memberName, const char* fileName, tStreamMemberLocation& location) override;
    void ReleaseReadHandle(int32_t handle) override;

    int32_t GetCapacity() const { return mCapacity; }

    struct tEntry {
        uint32_t mNameHash = FREE_HASH;
        uint32_t mValue = 0;
        int32_t mHandles[MAX_HANDLES] = {-1, -1, -1, -1};
        uint8_t mInUse[MAX_HANDLES] = {0, 0, 0, 0};
        float mLastAccess = 0.0f;
        StreamCache mTable;
        uint8_t mTableFromSharedArchive = 0;
    };

private:
    tEntry* FindEntry(uint32_t nameHash);
    bool LoadTable(tEntry& entry, const char* fileName);
    void CloseEntry(tEntry& entry);

    int32_t mCapacity = 0;
    tEntry* mEntries = nullptr;
    int32_t mHeap = 0;
    cMutex mAsyncHandleMutex{"cBigCacheFile::mAsyncHandleMutex"};
};

class cBigFileStreamCache : public cStreamFileCache {
public:
    cBigFileStreamCache();
    ~cBigFileStreamCache() override;

    bool Init(int32_t capacity, int32_t heap) override;
    void CloseAll() override;
    bool OpenStreamFile(const char* fileName, int32_t handleCount = 1, uint32_t value = 0) override;
    int32_t GetKind() const override { return 1; }
    bool LocateMember(const char* memberName, const char* fileName, tStreamMemberLocation& location) override;

    struct tEntry {
        uint32_t mNameHash = FREE_HASH;
        int32_t mHandle = -1;
        float mLastAccess = 0.0f;
        cBigFile mBigFile;
    };

private:
    tEntry* FindEntry(uint32_t nameHash);

    int32_t mCapacity = 0;
    tEntry* mEntries = nullptr;
    int32_t mHeap = 0;
};
