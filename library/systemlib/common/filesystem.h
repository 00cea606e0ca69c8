// The file system facade: blocking whole-file work on loose files (loaded archives first, then the
// asynchronous file system), the singletons it owns, a few direct operations on the disk, and the
// name-to-number file table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "library/systemlib/common/memory.h"

class cFileInfoCache;
class cAsyncFileLoadQueue;
class cHashList;

class cFileSystem {
public:
    static bool CreateFileInfoCache(int32_t maxFiles, int32_t heap);
    static bool RefreshFileInfoCache(const char* folder, bool recursive, bool updateOnly);
    static cAsyncFileLoadQueue* CreateAsyncFileLoadQueue(int32_t capacity, int32_t processor, int32_t heap);

    static bool DoesFileExist(const char* path, bool cacheOnly);
    static uint32_t GetFileLength(const char* path, bool withHooks);
    // A new block with the whole file, or null (size 0).
    static void* LoadFile(const char* path, eMemAnalysisPool pool, int32_t heap, uint32_t mode, uint32_t alignment,
                          uint32_t* size);
    // The same with a terminating zero after the data; null for a missing or empty file.
    static char* LoadTextFile(const char* path, eMemAnalysisPool pool, int32_t heap, uint32_t mode, uint32_t alignment,
                              uint32_t* size = nullptr);
    // A new block with size bytes from offset (fewer at the end of the file), or null.
    static void* LoadFilePart(const char* path, uint32_t offset, uint32_t size, eMemAnalysisPool pool, int32_t heap,
                              uint32_t mode, uint32_t alignment, uint32_t* sizeOut = nullptr);
    static const char* GetFilenameWithoutPath(const char* path);
    // Deletes the asynchronous file system, its callback front, the cache and the load queue.
    static void Shutdown();

    static cFileInfoCache* GetFileInfoCache() { return mFileInfoCache; }
    static cAsyncFileLoadQueue* GetAsyncFileLoadQueue() { return mAsyncFileLoadQueue; }
    static uint64_t GetTotalBytesLoaded() { return mTotalBytesLoaded; }

private:
    static cFileInfoCache* mFileInfoCache;
    static cAsyncFileLoadQueue* mAsyncFileLoadQueue;
    static uint64_t mTotalBytesLoaded;
};

// Set when the data files are in the other byte order than the processor's: their readers swap the
// words they read (the images stay as stored).
extern bool gDataFileByteOrderSwapped;

// Copies the path turning '/' into '\'; the copy is cut to fit and always terminated.
void ConvertToBackslashes(const char* source, char* destination, size_t destinationSize);
// True only when every byte was written and the file closed cleanly.
bool WriteWholeFile(const char* path, const void* data, uint32_t size, const char* openMode = "wb");
// The position of the last '\' or '/', searched down to position 1; 0 when there is none.
int32_t LastSeparatorIndex(const char* path);
bool DeleteFileByName(const char* path);
bool FileExistsOnDisk(const char* path);  // a first-file search, so wildcards match
uint32_t GetFileSizeFromDisk(const char* path);
void WidenPath(char16_t* destination, const char* source, int32_t units);
// Compares two file times field by field like a comparison function; 0 while logging is silenced.
int32_t CompareFileTimes(uint64_t a, uint64_t b);

// A text file written synchronously.
class cTextOutputFile {
public:
    cTextOutputFile() = default;
    explicit cTextOutputFile(const char* path) { Open(path); }
    virtual ~cTextOutputFile() { Close(); }
    cTextOutputFile(const cTextOutputFile&) = delete;
    cTextOutputFile& operator=(const cTextOutputFile&) = delete;

    virtual bool Open(const char* path);
    virtual bool Close();
    virtual bool Write(const void* data, uint32_t size);

private:
    std::FILE* mFile = nullptr;
};

// A data buffer with a name, saved whole.
class cNamedBuffer {
public:
    static constexpr int32_t NAME_LENGTH = 256;

    void SetName(const char* name);
    const char* GetName() const { return mName; }
    void SetData(const void* data, uint32_t size) { mData = data, mSize = size; }
    void SetLocked(bool locked) { mLocked = locked; }
    bool SaveAs(const char* path) const;
    bool Save() const { return SaveAs(mName); }

private:
    const void* mData = nullptr;
    uint32_t mSize = 0;
    char mName[NAME_LENGTH] = {};
    bool mLocked = false;
};

// Name-to-number pairs from a text file: the first line the count, then "name,number" lines.
class cFileTable {
public:
    cFileTable() = default;
    ~cFileTable();
    cFileTable(const cFileTable&) = delete;
    cFileTable& operator=(const cFileTable&) = delete;

    bool Load(const char* path);
    // Parses a terminated text; ours so that tests and callers holding the text can use it.
    bool Parse(const char* text);
    int32_t GetValue(const char* name) const;
    bool Contains(const char* name) const;
    int32_t GetCount() const;

private:
    void Free();

    cHashList* mHashList = nullptr;
    int32_t* mValues = nullptr;
};
