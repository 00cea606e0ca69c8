// Data file loads. Every archive read is checked whole: an entry whose bytes were not all read, or
// whose inflated size is not the one the archive states, is a failure and never reaches the caller.
#include "library/systemlib/common/datafilemanager.h"

#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/compressedbuffer.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/fileinfocache.h"
#include "library/systemlib/common/filesystem.h"
#include "platform/kernel/kernel.h"

// Loads whole data files through one shared manager, from loose files or from a single archive.
// CreateInstance must run first: it reads the archive's tables and keeps one open handle that
// later archive reads share. LoadFileEx and LoadFile both go through Load, which picks the source;
// LoadFromArchive then finds the entry, reads its stored bytes, unpacks them and hands over a new
// block. The reads are asynchronous underneath, but the caller waits for them.
cDataFileManager* cDataFileManager::mInstance = nullptr;

// The instance is published before the archive is touched, so an archive that cannot be read or
// opened still leaves a manager that serves loose files. Null comes back only when the manager's
// own allocation fails. A second call returns the existing manager and ignores its path.
cDataFileManager* cDataFileManager::CreateInstance(const char* archivePath) {
    dbAssert(!mInstance && "Don't create two instances.");
    if (mInstance != nullptr) return mInstance;
    cDataFileManager* manager = new (MAP_MISC, 0, MEM_PERM) cDataFileManager();
    if (manager == nullptr) return nullptr;
    mInstance = manager;
    if (archivePath == nullptr || !manager->mArchive.LoadHeader(archivePath, MAP_MISC, 0, MEM_PERM)) {
        dbLog("[DATA] the archive \"%s\" could not be read; only loose files can be loaded\n",
              archivePath ? archivePath : "");
        return manager;
    }
    cAsyncFileSystem* fileSystem = GetAsyncFileSystem();
    if (fileSystem == nullptr) return manager;
    const int32_t handle = fileSystem->OpenFile(archivePath, cAsyncFileSystem::OPEN_MODE_READ);
    if (handle == INVALID_HANDLE) return manager;
    // Opening is itself an asynchronous operation, so its status is read after the wait. Unless
    // the open ended as done, mArchiveHandle stays invalid, which makes LoadFromArchive return
    // null.
    fileSystem->WaitForOperation(handle, false);
    tAsyncFileOperation operation;
    if (fileSystem->GetOperation(handle, &operation) && operation.mStatus == ASYNCFILESTATUS_DONE) {
        manager->mArchiveHandle = handle;
    } else {
        dbLog("[DATA] the archive \"%s\" could not be opened\n", archivePath);
        fileSystem->ReleaseHandle(handle);
    }
    return manager;
}

cDataFileManager* cDataFileManager::Instance() {
    dbAssert(mInstance && "Haven't called CreateInstance yet.");
    return mInstance;
}

void cDataFileManager::DestroyInstance() {
    if (mInstance != nullptr) delete mInstance;  // the destructor runs Destroy
    mInstance = nullptr;
}

// The close is retried until the file system accepts it and then waited for, yielding between
// tries; the handle is released last because both calls still need it. Resetting mArchiveHandle
// makes a later call, such as the destructor's after an explicit Destroy, skip the close.
void cDataFileManager::Destroy() {
    cAsyncFileSystem* fileSystem = GetAsyncFileSystem();
    if (mArchiveHandle != INVALID_HANDLE && fileSystem != nullptr) {
        while (!fileSystem->CloseFile(mArchiveHandle)) kernel::Sleep(0);
        while (!fileSystem->IsFinished(mArchiveHandle)) kernel::Sleep(0);
        fileSystem->ReleaseHandle(mArchiveHandle);
    }
    mArchiveHandle = INVALID_HANDLE;
    mArchive.Release();
}

void* cDataFileManager::LoadFileEx(const tDataFileRequest& request) { return Load(request, false); }

char* cDataFileManager::LoadFile(const char* path, eMemAnalysisPool pool, int32_t heap, uint32_t mode,
                                 uint32_t alignment, uint32_t* size) {
    tDataFileRequest request;
    request.mPath = path;
    request.mPool = pool;
    request.mHeap = heap;
    request.mMode = mode;
    request.mAlignment = alignment;
    request.mSizeOut = size;
    return static_cast<char*>(Load(request, true));
}

void* cDataFileManager::Load(const tDataFileRequest& request, bool text) {
    struct tBusy {
        // Counting in the constructor and destructor covers each return path of Load, so IsBusy
        // does not stay set after an early exit.
        tBusy() { ++mLoadsRunning; }
        ~tBusy() { --mLoadsRunning; }
    } busy;
    if (request.mSizeOut != nullptr) *request.mSizeOut = 0;
    if (request.mPath == nullptr) return nullptr;
    // Loose files stand in for archive entries only outside the final configuration.
    cFileInfoCache* cache = cFileSystem::GetFileInfoCache();
    // A length of 0 counts as no loose file, so an empty one falls through to the archive. Once a
    // loose file is chosen, its failure is final: null is returned without trying the archive.
    if (!gFinal && cache != nullptr && cache->GetFileLength(request.mPath, false) != 0) {
        uint32_t size = 0;
        void* data = text ? cFileSystem::LoadTextFile(request.mPath, request.mPool, request.mHeap, request.mMode,
                                                      request.mAlignment, &size)
                          : cFileSystem::LoadFile(request.mPath, request.mPool, request.mHeap, request.mMode,
                                                  request.mAlignment, &size);
        if (data != nullptr && request.mSizeOut != nullptr) *request.mSizeOut = size;
        return data;
    }
    return LoadFromArchive(request, text);
}

void* cDataFileManager::LoadFromArchive(const tDataFileRequest& request, bool text) {
    int32_t index = -1;
    // Directories are dropped, so "a/x.bin" and "b/x.bin" find the same entry.
    if (!mArchive.FindFile(cFileSystem::GetFilenameWithoutPath(request.mPath), &index)) return nullptr;
    tBigFileEntry entry;
    if (!mArchive.GetEntry(index, &entry)) return nullptr;
    cAsyncFileSystem* fileSystem = GetAsyncFileSystem();
    if (mArchiveHandle == INVALID_HANDLE || fileSystem == nullptr) return nullptr;
    // Sizes travel as signed 32-bit counts from here on.
    if (entry.mStoredSize > 0x7FFFFFFFu || entry.mUncompressedSize > 0x7FFFFFFEu) return nullptr;
    if (entry.mCompression != BIG_FILE_COMPRESSION_NONE && entry.mCompression != BIG_FILE_COMPRESSION_ZLIB) {
        dbLog("[DATA] \"%s\": compression %u has no decoder\n", request.mPath, entry.mCompression);
        return nullptr;
    }

    uint8_t* stored = nullptr;
    if (entry.mStoredSize > 0) {
        tAsyncAllocParams params;
        params.mPool = request.mPool;
        params.mHeap = 0;
        params.mMode = MEM_TEMP;
        params.mAlignment = request.mAlignment;
        const int32_t handle = fileSystem->ReadFromHandle(mArchiveHandle, entry.mDataOffset,
                                                          static_cast<int32_t>(entry.mStoredSize), params);
        if (handle == INVALID_HANDLE) return nullptr;
        fileSystem->WaitForOperation(handle, true);
        tAsyncFileOperation operation;
        const bool known = fileSystem->GetOperation(handle, &operation);
        // The operation was copied out, so its handle can go now; the buffer is still used below
        // and is this function's to free.
        fileSystem->ReleaseHandle(handle);
        // A read that ended cancelled, failed or short has no whole entry to give.
        if (!known || operation.mStatus != ASYNCFILESTATUS_DONE || operation.mBuffer == nullptr ||
            operation.mSize != entry.mStoredSize) {
            if (known && operation.mBuffer != nullptr) operator delete[](operation.mBuffer);
            dbLog("[DATA] \"%s\": the archive read did not complete\n", request.mPath);
            return nullptr;
        }
        stored = static_cast<uint8_t*>(operation.mBuffer);
    }

    // A text gets one byte more for its terminator: 10 bytes of data take a block of 11. The size
    // limit above keeps even the largest text at 0x7FFFFFFF bytes. An empty binary file still gets
    // a block of 1 byte, so the caller can tell it from a failure, which is null.
    const uint64_t resultSize = static_cast<uint64_t>(entry.mUncompressedSize) + (text ? 1 : 0);
    uint8_t* result = static_cast<uint8_t*>(operator new[](resultSize > 0 ? resultSize : 1, request.mPool,
                                                           request.mHeap, request.mMode, request.mAlignment));
    bool ok = result != nullptr;
    // An empty entry skips decoding, because Decompress answers 0 on failure and that would equal
    // an expected size of 0.
    if (ok && entry.mUncompressedSize > 0) {
        if (entry.mCompression == BIG_FILE_COMPRESSION_NONE) {
            ok = stored != nullptr && entry.mStoredSize == entry.mUncompressedSize;
            if (ok) MemCopy(result, stored, entry.mUncompressedSize);
        } else {
            ok = stored != nullptr &&
                 Decompress(stored, static_cast<int32_t>(entry.mStoredSize), result,
                            static_cast<int32_t>(entry.mUncompressedSize),
                            COMPRESSION_METHOD_ZLIB) == static_cast<int32_t>(entry.mUncompressedSize);
        }
    }
    if (stored != nullptr) operator delete[](stored);
    if (!ok) {
        dbLog("[DATA] \"%s\": the archive entry could not be unpacked\n", request.mPath);
        if (result != nullptr) operator delete[](result);
        return nullptr;
    }
    if (text) result[entry.mUncompressedSize] = 0;
    if (request.mSizeOut != nullptr) *request.mSizeOut = entry.mUncompressedSize;
    return result;
}

// Answers from the cache and the archive's tables without reading the data, so true does not
// promise that a load succeeds: an entry whose compression has no decoder is found here but
// refused by LoadFromArchive.
bool cDataFileManager::FileExists(const char* path) {
    if (path == nullptr) return false;
    cFileInfoCache* cache = cFileSystem::GetFileInfoCache();
    uint32_t size = 0;
    if (cache != nullptr && cache->Find(path, false, &size)) return true;
    int32_t index = -1;
    return mArchive.FindFile(cFileSystem::GetFilenameWithoutPath(path), &index);
}
