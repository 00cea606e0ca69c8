// The file system facade, the direct disk operations and the file table.
#include "library/systemlib/common/filesystem.h"

#include <cstring>

#include "library/systemlib/common/asyncfileloadqueue.h"
#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/fileinfocache.h"
#include "library/systemlib/common/filesystem_local.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/hashlist.h"
#include "library/systemlib/common/stringname.h"
#include "platform/files/files.h"

// Gives callers blocking whole-file operations on top of the asynchronous file system. The loaders
// look in the loaded archives first; otherwise they issue a request, wait for its record to
// finish, release the handle and pass the buffer to the caller, who then owns it. The static cache
// and load queue are created at most once until Shutdown clears them. The direct operations bypass
// the asynchronous layer, and the file table builds a lookup by name hash from a text file read
// through LoadTextFile.
cFileInfoCache* cFileSystem::mFileInfoCache = nullptr;
cAsyncFileLoadQueue* cFileSystem::mAsyncFileLoadQueue = nullptr;
// Grows only with reads made through the asynchronous file system; data taken from loaded archives
// is not added.
uint64_t cFileSystem::mTotalBytesLoaded = 0;
bool gDataFileByteOrderSwapped = false;

namespace {

// The size lookup that CreateFileInfoCache registers. A size of 0 is reported as unknown, because
// the cache gives 0 both for an empty file and for a path it has no record of.
bool CachedSize(const char* path, uint32_t* size) {
    cFileInfoCache* cache = cFileSystem::GetFileInfoCache();
    if (!cache) return false;
    *size = cache->GetFileLength(path, false);
    return *size != 0;
}

bool IsFinishedStep(void* context, int32_t handle) {
    return static_cast<cAsyncFileSystem*>(context)->IsFinished(handle);
}

// The whole-file wait: poll the record under the slot mutex, ticking the hooks, until it finishes.
tAsyncFileOperation WaitForRecord(cAsyncFileSystem& fileSystem, int32_t handle) {
    cBlockingWait& wait = cBlockingWait::Get();
    tAsyncFileOperation operation;
    wait.Begin();
    for (;;) {
        fileSystem.GetOperation(handle, &operation);
        if (operation.IsFinished()) break;
        wait.Tick();
        SleepMs(0, false);
    }
    wait.End();
    return operation;
}

// Reads an optionally signed number and leaves text behind its last digit. Without a digit it
// returns false and value is untouched, though a sign has already been passed. Numbers beyond 32
// bits are held at the nearest limit.
bool ParseDecimal(const char*& text, int32_t* value) {
    bool negative = false;
    if (*text == '-' || *text == '+') negative = *text++ == '-';
    if (*text < '0' || *text > '9') return false;
    int64_t result = 0;
    while (*text >= '0' && *text <= '9') {
        // Accumulation stops at 2147483648, which keeps the 64-bit value from overflowing on long
        // input. For 99999999999 it stops growing at 9999999999, the eleventh digit is only passed
        // over, and the clamp below yields 2147483647.
        if (result < 0x80000000ll) result = result * 10 + (*text - '0');
        ++text;
    }
    if (negative) result = -result;
    if (result > 0x7FFFFFFFll) result = 0x7FFFFFFFll;
    if (result < -0x80000000ll) result = -0x80000000ll;
    *value = static_cast<int32_t>(result);
    return true;
}

}  // namespace

// ---- Singletons ----

bool cFileSystem::CreateFileInfoCache(int32_t maxFiles, int32_t heap) {
    if (mFileInfoCache) {
        dbAssert(!mFileInfoCache && "We cannot have multiple file info cache instances!");
        return false;
    }
    mFileInfoCache = new (MAP_MISC, heap, MEM_PERM) cFileInfoCache(maxFiles, heap);
    if (mFileInfoCache) SetCachedFileSizeLookup(CachedSize);
    return mFileInfoCache != nullptr;
}

bool cFileSystem::RefreshFileInfoCache(const char* folder, bool recursive, bool updateOnly) {
    return mFileInfoCache && mFileInfoCache->Refresh(folder, recursive, updateOnly);
}

cAsyncFileLoadQueue* cFileSystem::CreateAsyncFileLoadQueue(int32_t capacity, int32_t processor, int32_t heap) {
    if (mAsyncFileLoadQueue) {
        dbAssert(!mAsyncFileLoadQueue && "We cannot have multiple async file load queue instances!");
        return mAsyncFileLoadQueue;
    }
    mAsyncFileLoadQueue = new (MAP_MISC, heap, MEM_PERM) cAsyncFileLoadQueue(capacity, processor);
    return mAsyncFileLoadQueue;
}

void cFileSystem::Shutdown() {
    // The load queue's thread issues work on the file system, so it stops first.
    if (mAsyncFileLoadQueue) mAsyncFileLoadQueue->Stop();
    DestroyAsyncFileSystem();
    // The lookup reaches the cache through mFileInfoCache, so it is unregistered before the cache
    // is deleted.
    SetCachedFileSizeLookup(nullptr);
    delete mFileInfoCache;
    mFileInfoCache = nullptr;
    delete mAsyncFileLoadQueue;
    mAsyncFileLoadQueue = nullptr;
}

// ---- Whole-file work ----

bool cFileSystem::DoesFileExist(const char* path, bool cacheOnly) {
    if (!path) return false;
    // A zero from the cache can also mean an unknown path, so it proves nothing and the question
    // goes on to the disk unless cacheOnly forbids it.
    if (mFileInfoCache && mFileInfoCache->GetFileLength(path, false) != 0) return true;
    if (cacheOnly) return false;
    dbLog("WARNING : cFileSystem::GetFileLength is slow!! (%s)\n", path);
    // Existence is judged by length, so an empty file is reported as missing.
    return GetFileLength(path, true) != 0;
}

// Returns 0 for a failed query as well as for an empty file.
uint32_t cFileSystem::GetFileLength(const char* path, bool withHooks) {
    cAsyncFileSystem* fileSystem = GetAsyncFileSystem();
    if (!fileSystem || !path) return 0;
    int32_t handle = fileSystem->GetFileSize(path);
    if (handle == INVALID_HANDLE) return 0;
    cBlockingWait::Get().Until(IsFinishedStep, fileSystem, handle, withHooks);
    tAsyncFileOperation operation;
    fileSystem->GetOperation(handle, &operation);
    fileSystem->ReleaseHandle(handle);
    return operation.mStatus == ASYNCFILESTATUS_DONE ? operation.mResult : 0;
}

// The archives are asked first, so a loaded archive entry hides a loose file of the same path. On
// failure the result is null and size is 0.
void* cFileSystem::LoadFile(const char* path, eMemAnalysisPool pool, int32_t heap, uint32_t mode, uint32_t alignment,
                            uint32_t* size) {
    if (size) *size = 0;
    if (!path) return nullptr;
    uint32_t archiveSize = 0;
    if (void* data = LoadFromLoadedBigFiles(path, pool, heap, mode, alignment, &archiveSize, 0, -1)) {
        if (size) *size = archiveSize;
        return data;
    }
    cAsyncFileSystem* fileSystem = GetAsyncFileSystem();
    if (!fileSystem) return nullptr;
    tAsyncAllocParams params;
    params.mPool = pool;
    params.mHeap = heap;
    params.mMode = mode;
    params.mAlignment = alignment;
    int32_t handle = fileSystem->ReadFile(path, params);
    if (handle == INVALID_HANDLE) return nullptr;
    tAsyncFileOperation operation = WaitForRecord(*fileSystem, handle);
    fileSystem->ReleaseHandle(handle);
    if (operation.mStatus != ASYNCFILESTATUS_DONE || !operation.mBuffer) return nullptr;
    mTotalBytesLoaded += operation.mSize;
    if (size) *size = operation.mSize;
    return operation.mBuffer;
}

// Works like LoadFile but ends the text with a zero byte. For a loose file the size is queried
// first, so the block can be allocated at least one byte larger than the file; the reported size
// leaves the terminator out.
char* cFileSystem::LoadTextFile(const char* path, eMemAnalysisPool pool, int32_t heap, uint32_t mode,
                                uint32_t alignment, uint32_t* size) {
    if (size) *size = 0;
    if (!path) return nullptr;
    uint32_t archiveSize = 0;
    if (void* data = LoadFromLoadedBigFiles(path, pool, heap, mode, alignment, &archiveSize, 1, -1)) {
        static_cast<char*>(data)[archiveSize] = '\0';
        if (size) *size = archiveSize;
        return static_cast<char*>(data);
    }
    cAsyncFileSystem* fileSystem = GetAsyncFileSystem();
    if (!fileSystem) return nullptr;
    int32_t sizeHandle = fileSystem->GetFileSize(path);
    if (sizeHandle == INVALID_HANDLE) return nullptr;
    tAsyncFileOperation query = WaitForRecord(*fileSystem, sizeHandle);
    fileSystem->ReleaseHandle(sizeHandle);
    // The upper limit keeps fileSize + 1 within the signed 32-bit range.
    if (query.mStatus != ASYNCFILESTATUS_DONE || query.mResult == 0 || query.mResult >= 0x7FFFFFFFu) return nullptr;
    const uint32_t fileSize = query.mResult;

    uint32_t blockAlignment = alignment > fileSystem->GetSectorSize() ? alignment : fileSystem->GetSectorSize();
    uint32_t blockSize = 0;
    // A 4096-byte text asks for 4097 bytes, so there is room for the terminator even when the file
    // fills its last sector.
    fileSystem->GetAlignedRange(0, fileSize + 1, blockAlignment, &blockSize, nullptr);
    char* block = static_cast<char*>(operator new[](blockSize, pool, heap, mode, blockAlignment));
    if (!block) return nullptr;
    int32_t handle = fileSystem->ReadFileInto(path, block);
    if (handle == INVALID_HANDLE) {
        FreeReadBlock(block, blockAlignment);
        return nullptr;
    }
    fileSystem->WaitForOperation(handle, true);
    tAsyncFileOperation operation;
    fileSystem->GetOperation(handle, &operation);
    fileSystem->ReleaseHandle(handle);
    // The read may deliver less than the size asked a moment ago; the text ends where the data does.
    if (operation.mStatus != ASYNCFILESTATUS_DONE || operation.mSize == 0 || operation.mSize > fileSize) {
        FreeReadBlock(block, blockAlignment);
        return nullptr;
    }
    mTotalBytesLoaded += operation.mSize;
    block[operation.mSize] = '\0';
    if (size) *size = operation.mSize;
    return block;
}

void* cFileSystem::LoadFilePart(const char* path, uint32_t offset, uint32_t size, eMemAnalysisPool pool, int32_t heap,
                                uint32_t mode, uint32_t alignment, uint32_t* sizeOut) {
    if (sizeOut) *sizeOut = 0;
    if (!path) return nullptr;
    uint32_t archiveSize = 0;
    if (void* whole = LoadFromLoadedBigFiles(path, pool, heap, mode, alignment, &archiveSize, 0, -1)) {
        // The archive holds the whole entry: the caller gets the range it asked for.
        if (offset == 0 && size >= archiveSize) {
            if (sizeOut) *sizeOut = archiveSize;
            return whole;
        }
        // For a 1000-byte entry, offset 900 and size 200 leave 100 available, so 100 bytes are
        // copied. An offset at or past the end leaves 0, and the result is null.
        uint32_t available = offset < archiveSize ? archiveSize - offset : 0;
        uint32_t count = size < available ? size : available;
        void* part = count ? operator new[](count, pool, heap, mode, alignment) : nullptr;
        if (part) MemCopy(part, static_cast<uint8_t*>(whole) + offset, count);
        delete[] static_cast<uint8_t*>(whole);
        if (part && sizeOut) *sizeOut = count;
        return part;
    }
    cAsyncFileSystem* fileSystem = GetAsyncFileSystem();
    // ReadFileRange is given a signed size, so larger values are refused before the cast could
    // turn them negative.
    if (!fileSystem || size > 0x7FFFFFFFu) return nullptr;
    tAsyncAllocParams params;
    params.mPool = pool;
    params.mHeap = heap;
    params.mMode = mode;
    params.mAlignment = alignment;
    int32_t handle = fileSystem->ReadFileRange(path, offset, static_cast<int32_t>(size), params);
    if (handle == INVALID_HANDLE) return nullptr;
    tAsyncFileOperation operation = WaitForRecord(*fileSystem, handle);
    fileSystem->ReleaseHandle(handle);
    if (operation.mStatus != ASYNCFILESTATUS_DONE || !operation.mBuffer) return nullptr;
    mTotalBytesLoaded += operation.mSize;
    if (sizeOut) *sizeOut = operation.mSize;
    return operation.mBuffer;
}

// The result points into path, not at a copy: dir/a.txt gives a.txt, and a path ending in a
// separator gives an empty string.
const char* cFileSystem::GetFilenameWithoutPath(const char* path) {
    if (!path) return path;
    const char* name = path;
    for (const char* at = path; *at; ++at)
        if (*at == '/' || *at == '\\') name = at + 1;
    return name;
}

// ---- Direct operations ----

void ConvertToBackslashes(const char* source, char* destination, size_t destinationSize) {
    if (!destination || destinationSize == 0) return;
    size_t i = 0;
    for (; source && source[i] && i + 1 < destinationSize; ++i) destination[i] = source[i] == '/' ? '\\' : source[i];
    destination[i] = '\0';
}

// fclose is checked as well as fwrite, because buffered bytes may be written only at closing and
// fail there. With size 0 and the default mode, an empty file is created or an existing one
// emptied.
bool WriteWholeFile(const char* path, const void* data, uint32_t size, const char* openMode) {
    std::FILE* file = files::OpenStream(path, openMode ? openMode : "wb");
    if (!file) return false;
    size_t written = size ? std::fwrite(data, 1, size, file) : 0;
    bool closed = std::fclose(file) == 0;
    if (written != size || !closed) {
        dbLog("WriteWholeFile: \"%s\" took %zu of %u bytes%s\n", path, written, size, closed ? "" : ", close failed");
        return false;
    }
    return true;
}

// Returns 3 for a/b/c. The scan stops at index 1, so 0 stands both for no separator and for one at
// the very start.
int32_t LastSeparatorIndex(const char* path) {
    if (!path) return 0;
    for (int32_t i = static_cast<int32_t>(std::strlen(path)) - 1; i >= 1; --i)
        if (path[i] == '\\' || path[i] == '/') return i;
    return 0;
}

bool DeleteFileByName(const char* path) { return files::DeleteFile(path); }

bool FileExistsOnDisk(const char* path) {
    files::tFindData data;
    files::cFind* find = files::FindFirst(path, &data);
    if (!find) return false;
    files::FindClose(find);
    return true;
}

// Gives the low 32 bits: a 5368709120-byte file reports 1073741824. A failed query gives 0.
uint32_t GetFileSizeFromDisk(const char* path) {
    files::tFileInfo info;
    if (!files::GetInfo(path, &info)) return 0;
    return static_cast<uint32_t>(info.mSize & 0xFFFFFFFFull);
}

void WidenPath(char16_t* destination, const char* source, int32_t units) {
    if (!destination || units <= 0) return;
    int32_t i = 0;
    // Each byte becomes one unit without decoding. The step through uint8_t prevents sign
    // extension: byte 0xE9 becomes 0x00E9, not 0xFFE9.
    for (; source && source[i] && i < units - 1; ++i)
        destination[i] = static_cast<char16_t>(static_cast<uint8_t>(source[i]));
    destination[i] = 0;
}

// Compares calendar fields from year down to milliseconds, so the first difference decides and
// times within the same millisecond are equal. When gFinal is set, all times compare equal.
int32_t CompareFileTimes(uint64_t a, uint64_t b) {
    if (gFinal) return 0;
    files::tSystemTime x = {};
    files::tSystemTime y = {};
    files::FileTimeToSystemTime(a, &x);
    files::FileTimeToSystemTime(b, &y);
    const uint16_t fieldsA[] = {x.mYear, x.mMonth, x.mDay, x.mHour, x.mMinute, x.mSecond, x.mMilliseconds};
    const uint16_t fieldsB[] = {y.mYear, y.mMonth, y.mDay, y.mHour, y.mMinute, y.mSecond, y.mMilliseconds};
    for (int i = 0; i < 7; ++i)
        if (fieldsA[i] != fieldsB[i]) return fieldsA[i] < fieldsB[i] ? -1 : 1;
    return 0;
}

// ---- Text output file and named buffer ----

bool cTextOutputFile::Open(const char* path) {
    Close();
    mFile = path ? files::OpenStream(path, "w") : nullptr;
    return mFile != nullptr;
}

bool cTextOutputFile::Close() {
    if (mFile) std::fclose(mFile);
    mFile = nullptr;
    return true;
}

bool cTextOutputFile::Write(const void* data, uint32_t size) {
    if (!mFile) return false;
    size_t written = size ? std::fwrite(data, 1, size, mFile) : 0;
    std::fflush(mFile);
    return written == size;
}

void cNamedBuffer::SetName(const char* name) { SafeStrCopy(mName, name ? name : "", NAME_LENGTH); }

bool cNamedBuffer::SaveAs(const char* path) const {
    if (mLocked || !path) return false;
    return WriteWholeFile(path, mData, mSize, "wb");
}

// ---- File table ----

cFileTable::~cFileTable() { Free(); }

// The list entries point into mValues, so both go together. Nulling the pointers lets Parse and
// the destructor call this again.
void cFileTable::Free() {
    delete mHashList;
    mHashList = nullptr;
    delete[] mValues;
    mValues = nullptr;
}

bool cFileTable::Load(const char* path) {
    char* text = cFileSystem::LoadTextFile(path, MAP_TEMP, 0, MEM_TEMP, 4);
    if (!text) return false;
    bool parsed = Parse(text);
    FreeReadBlock(text, GetAsyncFileSystem() ? GetAsyncFileSystem()->GetSectorSize() : 4);
    return parsed;
}

// Expects a count on the first line, then one name,value pair per line. Any earlier table is
// dropped first, so a failed parse leaves the table empty.
bool cFileTable::Parse(const char* text) {
    Free();
    if (!text) return false;
    const char* at = text;
    int32_t declared = 0;
    if (!ParseDecimal(at, &declared) || declared <= 0) return false;
    while (*at && *at != '\n') ++at;
    if (*at == '\n') ++at;
    // The count is the file's claim: never more entries than lines that follow.
    int32_t lines = 0;
    // Counts a last line without a newline too: a,1 and b,2 with only one newline between them
    // give 2. A declared count of 5 would then be lowered to 2.
    for (const char* scan = at; *scan; ++scan)
        if (*scan == '\n' || scan[1] == '\0') ++lines;
    int32_t count = declared < lines ? declared : lines;
    if (count <= 0) return false;

    mHashList = new (MAP_SYSTEM, 0, MEM_PERM) cHashList(count, MAP_SYSTEM, "cFileTable::mHashList Item", 0, MEM_PERM);
    mValues = new (MAP_SYSTEM, 0, MEM_PERM) int32_t[count];
    if (!mHashList || !mValues) {
        Free();
        return false;
    }
    for (int32_t entry = 0; entry < count && *at; ++entry) {
        const char* name = at;
        while (*at && *at != ',') ++at;
        uint32_t key = HashDataCrc(name, static_cast<size_t>(at - name));
        int32_t value = 0;
        if (*at == ',') {
            ++at;
            const char* number = at;
            // Parsing works on a separate pointer, so the skip to the end of the line does not
            // depend on a valid number; an unreadable one counts as 0.
            if (!ParseDecimal(number, &value)) value = 0;
            while (*at && *at != '\n') ++at;
            if (*at == '\n') ++at;
        }
        mValues[entry] = value;
        // The list is given the address of the value, so mValues must not be moved or freed while
        // the list is in use.
        mHashList->Add(static_cast<int32_t>(key), &mValues[entry], 0);
    }
    mHashList->HasDuplicates();
    return true;
}

// -1 stands for an unknown name or an empty table, but may also be a stored value; Contains tells
// the two apart.
int32_t cFileTable::GetValue(const char* name) const {
    if (!mHashList || !name) return -1;
    tHashEntry* entry = mHashList->FindItem(static_cast<int32_t>(HashDataCrc(name, std::strlen(name))));
    return entry ? *static_cast<int32_t*>(entry->mValue) : -1;
}

bool cFileTable::Contains(const char* name) const {
    if (!mHashList || !name) return false;
    return mHashList->FindItem(static_cast<int32_t>(HashDataCrc(name, std::strlen(name)))) != nullptr;
}

int32_t cFileTable::GetCount() const { return mHashList ? mHashList->GetCount() : 0; }
