// The kind 2 stream file cache: a stream cache table and up to four read handles per file. Handle use
// (LocateMember, ReleaseReadHandle) is guarded by the handle mutex; opening and closing files happen on
// the owning thread.
#include "library/systemlib/common/streamfilecache.h"

#include <cstring>

#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/stringname.h"
#include "library/systemlib/common/timer.h"

namespace {

// Closes an open handle once its own operation has finished (a close is refused before that), waits for
// the close and gives the slot back.
void CloseHandleAndWait(int32_t handle) {
    cAsyncFileSystem* fileSystem = GetAsyncFileSystem();
    if (!fileSystem || handle < 0) return;
    fileSystem->WaitForOperation(handle, true);
    if (fileSystem->CloseFile(handle)) fileSystem->WaitForOperation(handle, true);
    fileSystem->ReleaseHandle(handle);
}

// Opens a read handle and waits for the open: a read issued on a handle whose open has not been served
// yet would find no file behind it. -1 when the file cannot be opened.
int32_t OpenReadHandle(const char* fileName) {
    cAsyncFileSystem* fileSystem = GetAsyncFileSystem();
    if (!fileSystem) return -1;
    int32_t handle = fileSystem->OpenFile(fileName, cAsyncFileSystem::OPEN_MODE_READ);
    if (handle < 0) return -1;
    fileSystem->WaitForOperation(handle, true);
    tAsyncFileOperation operation;
    if (fileSystem->GetOperation(handle, &operation) && operation.mStatus == ASYNCFILESTATUS_DONE) return handle;
    fileSystem->ReleaseHandle(handle);
    return -1;
}

}  // namespace

cBigCacheFile::cBigCacheFile() = default;

cBigCacheFile::~cBigCacheFile() { CloseAll(); }

bool cBigCacheFile::Init(int32_t capacity, int32_t heap) {
    CloseAll();
    mHeap = heap;
    if (capacity <= 0) return false;
    mEntries = new (MAP_MISC, heap, MEM_PERM) tEntry[capacity];
    if (!mEntries) return false;
    mCapacity = capacity;
    return true;
}

void cBigCacheFile::CloseEntry(tEntry& entry) {
    for (int32_t i = 0; i < MAX_HANDLES; ++i) {
        CloseHandleAndWait(entry.mHandles[i]);
        entry.mHandles[i] = -1;
        entry.mInUse[i] = 0;
    }
}

void cBigCacheFile::CloseAll() {
    for (int32_t e = 0; e < mCapacity; ++e) CloseEntry(mEntries[e]);
    delete[] mEntries;
    mEntries = nullptr;
    mCapacity = 0;
}

cBigCacheFile::tEntry* cBigCacheFile::FindEntry(uint32_t nameHash) {
    for (int32_t e = 0; e < mCapacity; ++e)
        if (mEntries[e].mNameHash == nameHash) return &mEntries[e];
    return nullptr;
}

bool cBigCacheFile::LoadTable(tEntry& entry, const char* fileName) {
    // The table's name: the file name up to its first '.', at most 127 characters, then ".$$$".
    char tableName[MAX_TABLE_NAME + 5];
    size_t stem = strcspn(fileName, ".");
    if (stem > static_cast<size_t>(MAX_TABLE_NAME)) stem = MAX_TABLE_NAME;
    memcpy(tableName, fileName, stem);
    memcpy(tableName + stem, ".$$$", 5);
    const char* baseName = tableName;
    for (const char* at = tableName; *at; ++at)
        if (*at == '/' || *at == '\\') baseName = at + 1;

    // The shared archive may hold the table (also among its collected additions): borrowed, not copied.
    cBigFile& shared = GetSharedBigFile();
    uint32_t size = 0;
    void* image = nullptr;
    int32_t index = -1;
    if (shared.FindFile(baseName, &index) && !shared.IsFileDataCopied(index)) {
        image = GetSharedFileData(baseName, &size);
    } else if (const void* collected = shared.FindCollectedFile(baseName, &size)) {
        image = const_cast<void*>(collected);
    }
    if (image && entry.mTable.StreamCacheLoad(image, size, true)) {
        entry.mTableFromSharedArchive = 1;
        return true;
    }

    uint32_t loadedSize = 0;
    void* loaded = cFileSystem::LoadFile(tableName, MAP_MISC, mHeap, MEM_PERM, 4, &loadedSize);
    if (!loaded) return false;
    return entry.mTable.StreamCacheLoad(loaded, loadedSize, false);
}

bool cBigCacheFile::OpenStreamFile(const char* fileName, int32_t handleCount, uint32_t value) {
    if (!fileName) return false;
    const uint32_t hash = HashName(fileName);
    if (tEntry* cached = FindEntry(hash)) {
        cached->mLastAccess = GetSecondsSinceStart();
        return true;
    }
    tEntry* entry = FindEntry(FREE_HASH);
    if (!entry) return false;
    entry->mNameHash = hash;
    entry->mValue = value;
    if (!LoadTable(*entry, fileName)) {
        // Without a table no member can ever be found: report the failure and keep the entry free.
        dbLog("cBigCacheFile: no stream cache table for %s\n", fileName);
        entry->mNameHash = FREE_HASH;
        entry->mValue = 0;
        return false;
    }
    entry->mLastAccess = GetSecondsSinceStart();
    dbAssert(handleCount >= 0 && handleCount <= MAX_HANDLES);
    if (handleCount > MAX_HANDLES) handleCount = MAX_HANDLES;
    for (int32_t i = 0; i < handleCount; ++i) entry->mHandles[i] = OpenReadHandle(fileName);
    return true;
}

bool cBigCacheFile::LocateMember(const char* memberName, const char* fileName, tStreamMemberLocation& location) {
    if (!memberName || !fileName) return false;
    cMutexLock lock(mAsyncHandleMutex);
    tEntry* entry = FindEntry(HashName(fileName));
    if (!entry) return false;
    entry->mLastAccess = GetSecondsSinceStart();
    int32_t taken = -1;
    for (int32_t i = 0; i < MAX_HANDLES; ++i)
        if (entry->mHandles[i] >= 0 && !entry->mInUse[i]) {
            entry->mInUse[i] = 1;
            taken = i;
            break;
        }
    const tStreamCacheEntry* member = entry->mTable.FindByName(memberName);
    if (!member) {
        if (taken >= 0) entry->mInUse[taken] = 0;
        return false;
    }
    location.mHandle = location.mHandleCopy = taken >= 0 ? entry->mHandles[taken] : -1;
    location.mStoredSize = member->mStoredSize;
    location.mDataOffset = member->mDataOffset;
    location.mValue = entry->mValue;
    location.mEntry = member;
    return true;
}

void cBigCacheFile::ReleaseReadHandle(int32_t handle) {
    if (handle < 0) return;
    cMutexLock lock(mAsyncHandleMutex);
    for (int32_t e = 0; e < mCapacity; ++e)
        for (int32_t i = 0; i < MAX_HANDLES; ++i)
            if (mEntries[e].mHandles[i] == handle) {
                mEntries[e].mInUse[i] = 0;
                return;
            }
}

// ---- Kind 1: a header-only archive per file, the least recently used evicted ----

cBigFileStreamCache::cBigFileStreamCache() = default;

cBigFileStreamCache::~cBigFileStreamCache() { CloseAll(); }

bool cBigFileStreamCache::Init(int32_t capacity, int32_t heap) {
    CloseAll();
    mHeap = heap;
    if (capacity <= 0) return false;
    mEntries = new (MAP_MISC, heap, MEM_PERM) tEntry[capacity];
    if (!mEntries) return false;
    mCapacity = capacity;
    return true;
}

void cBigFileStreamCache::CloseAll() {
    for (int32_t e = 0; e < mCapacity; ++e) {
        CloseHandleAndWait(mEntries[e].mHandle);
        mEntries[e].mHandle = -1;
        mEntries[e].mBigFile.Unload();
    }
    delete[] mEntries;
    mEntries = nullptr;
    mCapacity = 0;
}

cBigFileStreamCache::tEntry* cBigFileStreamCache::FindEntry(uint32_t nameHash) {
    for (int32_t e = 0; e < mCapacity; ++e)
        if (mEntries[e].mNameHash == nameHash) return &mEntries[e];
    return nullptr;
}

bool cBigFileStreamCache::OpenStreamFile(const char* fileName, int32_t handleCount, uint32_t value) {
    (void)handleCount;
    (void)value;
    if (!fileName || mCapacity <= 0) return false;
    const uint32_t hash = HashName(fileName);
    if (tEntry* cached = FindEntry(hash)) {
        cached->mLastAccess = GetSecondsSinceStart();
        return true;
    }
    tEntry* entry = FindEntry(FREE_HASH);
    if (!entry) {
        // The oldest access goes; among equally old entries the lowest index.
        entry = &mEntries[0];
        for (int32_t e = 1; e < mCapacity; ++e)
            if (mEntries[e].mLastAccess < entry->mLastAccess) entry = &mEntries[e];
        entry->mBigFile.Unload();
        cAsyncFileSystem* fileSystem = GetAsyncFileSystem();
        if (fileSystem && entry->mHandle >= 0 && fileSystem->CloseFile(entry->mHandle))
            fileSystem->ReleaseHandle(entry->mHandle);  // given back once the close has finished
        entry->mHandle = -1;
        entry->mNameHash = FREE_HASH;
    }
    if (!entry->mBigFile.LoadHeader(fileName, MAP_MISC, mHeap, MEM_PERM)) return false;
    entry->mNameHash = hash;
    entry->mLastAccess = GetSecondsSinceStart();
    entry->mHandle = OpenReadHandle(fileName);
    return true;
}

bool cBigFileStreamCache::LocateMember(const char* memberName, const char* fileName, tStreamMemberLocation& location) {
    if (!memberName || !fileName) return false;
    tEntry* entry = FindEntry(HashName(fileName));
    if (!entry) return false;
    entry->mLastAccess = GetSecondsSinceStart();
    int32_t index = -1;
    if (!entry->mBigFile.FindFile(memberName, &index)) return false;
    tBigFileInfo info = entry->mBigFile.GetFileInfo(index);
    location.mHandle = location.mHandleCopy = entry->mHandle;
    location.mStoredSize = info.mStoredSize;
    location.mDataOffset = info.mDataOffset;
    return true;
}

cStreamFileCache* CreateStreamFileCache(int32_t kind, int32_t heap) {
    (void)heap;
    if (kind == 1) return new (MAP_MISC, 0, MEM_PERM) cBigFileStreamCache;
    if (kind == 2) return new (MAP_MISC, 0, MEM_PERM) cBigCacheFile;
    return nullptr;
}
