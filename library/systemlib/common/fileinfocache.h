// The file information cache: one scan of the data folder at start-up, after which existence, size and
// time questions about loose files are answered from memory.
#pragma once

#include <cstdint>

#include "library/systemlib/templates/sortedpairarray.h"

class cFileInfoCache {
public:
    static constexpr int32_t PATH_LENGTH = 256;       // normalised paths are shorter than this
    static constexpr int32_t SCAN_PATH_LENGTH = 260;  // paths built by the scan: 259 characters
    static constexpr uint32_t UNUSED_HASH = 0xFFFFFFFFu;

    struct tFileInfo {
        uint32_t mPathHash;
        uint32_t mSize;  // the low 32 bits of the file size
        uint32_t mTimeLow;
        uint32_t mTimeHigh;
    };

    cFileInfoCache(int32_t maxFileInfos, int32_t heap);
    ~cFileInfoCache();
    cFileInfoCache(const cFileInfoCache&) = delete;
    cFileInfoCache& operator=(const cFileInfoCache&) = delete;

    bool Refresh(const char* folder, bool recursive, bool updateOnly);
    // 0 for a path the cache does not know (or knows with size 0).
    uint32_t GetFileLength(const char* path, bool alreadyNormalised);
    uint64_t GetFileTime(const char* path, bool alreadyNormalised);
    void RemoveFile(const char* path, bool alreadyNormalised);
    // Whether the cache has a record of the path, and its size.
    bool Find(const char* path, bool alreadyNormalised, uint32_t* size);

    int32_t GetNumActiveFileInfos() const { return mNumActiveFileInfos; }

    // Copies the path with every '/' turned into '\', keeping the case. False (with a logged error)
    // when it does not fit PATH_LENGTH.
    static bool Normalise(const char* path, char* out);
    static uint32_t HashPath(const char* normalisedPath);

    // The downloadable-content manager answers for its packages' files when it exists.
    using tContentOnDisk = bool (*)(const char* path);
    static void SetDownloadableContentTest(tContentOnDisk test);

private:
    void Forget();
    void ScanFolder(const char* folder, bool recursive, bool updateOnly, int32_t depth);
    int32_t FindRecord(const char* path, bool alreadyNormalised);

    int32_t mNumActiveFileInfos = 0;
    tFileInfo* mInfos = nullptr;
    int32_t mMaxFileInfos = 0;
    cSortedPairArray mIndex;
};
