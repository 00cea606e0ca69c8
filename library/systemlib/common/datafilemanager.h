// The data file manager: loads a data file by path from the right place, the loose file while loose
// files are allowed and known, otherwise the entry of the same file name in "data/datafile.big",
// inflated into the caller's pool and heap.
#pragma once

#include <cstdint>

#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/memory.h"

struct tDataFileRequest {
    const char* mPath = nullptr;
    eMemAnalysisPool mPool = MAP_TEMP;
    int32_t mHeap = 0;
    uint32_t mMode = MEM_TEMP;
    uint32_t mAlignment = 4;
    uint32_t* mSizeOut = nullptr;  // the uncompressed size, 0 on failure
};

class cDataFileManager {
public:
    // Loads the archive's header part and opens the archive for reading. A missing or unreadable
    // archive is logged; the manager then serves loose files only.
    static cDataFileManager* CreateInstance(const char* archivePath);
    static cDataFileManager* Instance();  // asserts when there is none
    static bool HasInstance() { return mInstance != nullptr; }
    static void DestroyInstance();
    // The file system's busy flag: set while a data file is being read.
    static bool IsBusy() { return mLoadsRunning > 0; }

    // A new block holding the whole data file, freed with operator delete[]; null (size 0) when the file
    // is unknown or cannot be read whole.
    void* LoadFileEx(const tDataFileRequest& request);
    // The same with a terminating zero after the data.
    char* LoadFile(const char* path, eMemAnalysisPool pool, int32_t heap, uint32_t mode, uint32_t alignment,
                   uint32_t* size = nullptr);
    bool FileExists(const char* path);

    // Closes the archive and releases its tables.
    void Destroy();
    const cBigFile& GetArchive() const { return mArchive; }
    // Readers that take an archive entry before the loose file read through this one.
    cBigFile& GetArchive() { return mArchive; }
    int32_t GetArchiveHandle() const { return mArchiveHandle; }

private:
    cDataFileManager() = default;
    ~cDataFileManager() { Destroy(); }
    void* Load(const tDataFileRequest& request, bool text);
    void* LoadFromArchive(const tDataFileRequest& request, bool text);

    int32_t mArchiveHandle = -1;
    cBigFile mArchive;
    static cDataFileManager* mInstance;
    static inline int32_t mLoadsRunning = 0;
};
