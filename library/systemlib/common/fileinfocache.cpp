// The file information cache: records filled by a directory scan, found through a sorted index of
// path hashes.
#include "library/systemlib/common/fileinfocache.h"

#include <cstdio>
#include <cstring>

#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "platform/files/files.h"

namespace {

// Answers questions about file size and time from memory instead of the disk. Refresh scans a
// folder and stores one record per file in mInfos, while mIndex maps the hash of the file's path
// to its record number. Lookups turn the path into the same backslash form, hash it and go through
// FindRecord, so they find a file only under the folder spelling that was given to Refresh. Length
// and time queries can fall back to the disk when the cache has no answer.
cFileInfoCache::tContentOnDisk gContentOnDisk = nullptr;

// Links to folders are not followed, so the scan sees each folder once; the path length bounds the
// depth anyway, and this bounds it well before the stack could suffer.
constexpr int32_t MAX_SCAN_DEPTH = 64;

// Sizes are kept in 32 bits, so a file of 5 GiB (5368709120 bytes) is reported as 1073741824.
uint32_t LowSize(uint64_t size) { return static_cast<uint32_t>(size & 0xFFFFFFFFull); }

}  // namespace

// The test is shared by all caches of the process; null takes it out, and GetFileLength then
// answers from the records alone.
void cFileInfoCache::SetDownloadableContentTest(tContentOnDisk test) { gContentOnDisk = test; }

cFileInfoCache::cFileInfoCache(int32_t maxFileInfos, int32_t heap) {
    if (maxFileInfos <= 0) {
        dbAssert(maxFileInfos > 0);
        return;
    }
    mInfos = new (MAP_MISC, heap, MEM_PERM) tFileInfo[maxFileInfos];
    if (!mInfos || !mIndex.Init(maxFileInfos, MAP_MISC, heap, MEM_PERM)) {
        dbLog("cFileInfoCache: could not allocate %d records\n", maxFileInfos);
        delete[] mInfos;
        // A null mInfos makes Refresh, FindRecord and RemoveFile return early, so a cache that got
        // no memory finds nothing.
        mInfos = nullptr;
        return;
    }
    mMaxFileInfos = maxFileInfos;
    for (int32_t i = 0; i < mMaxFileInfos; ++i) mInfos[i] = tFileInfo{UNUSED_HASH, 0, 0, 0};
}

cFileInfoCache::~cFileInfoCache() {
    mIndex.Free();
    delete[] mInfos;
}

// Only slashes change, letter case stays. A path that is too long is refused and not cut, because
// a cut path would hash as another file; out is then an empty string.
bool cFileInfoCache::Normalise(const char* path, char* out) {
    out[0] = '\0';
    if (!path) return false;
    size_t length = std::strlen(path);
    if (length >= static_cast<size_t>(PATH_LENGTH)) {
        dbLog("cFileInfoCache: path \"%.64s...\" is longer than %d characters\n", path, PATH_LENGTH - 1);
        return false;
    }
    for (size_t i = 0; i <= length; ++i) out[i] = path[i] == '/' ? '\\' : path[i];
    return true;
}

uint32_t cFileInfoCache::HashPath(const char* normalisedPath) {
    return HashDataCrc(normalisedPath, std::strlen(normalisedPath));
}

void cFileInfoCache::Forget() {
    // The records are not wiped: with the count at 0, FindRecord accepts none of them, and the
    // next scan writes over them.
    mNumActiveFileInfos = 0;
    mIndex.Clear();
}

void cFileInfoCache::ScanFolder(const char* folder, bool recursive, bool updateOnly, int32_t depth) {
    // A subfolder path has at most SCAN_PATH_LENGTH - 1 characters, so with the backslash, the
    // star and the terminator it just fits.
    char pattern[SCAN_PATH_LENGTH + 2];
    std::snprintf(pattern, sizeof(pattern), "%s\\*", folder);
    files::tFindData data;
    files::cFind* find = files::FindFirst(pattern, &data);
    if (!find) return;
    // Each continue in this loop goes on to the FindNext test, so it skips one entry and the
    // search is still closed at the end.
    do {
        char path[SCAN_PATH_LENGTH];
        int length = std::snprintf(path, sizeof(path), "%s\\%s", folder, data.mName);
        bool cut = length < 0 || length >= SCAN_PATH_LENGTH;
        if (!data.mIsDirectory) {
            if (mNumActiveFileInfos >= mMaxFileInfos) {
                dbAssert(mNumActiveFileInfos < mMaxFileInfos && "Overflow");
                continue;
            }
            uint32_t hash = HashDataCrc(path, std::strlen(path));
            uint64_t time = data.mLastWriteTime;
            // An update changes only records that are already indexed: new files are not added,
            // and files that are gone keep their old record.
            if (updateOnly) {
                int32_t record = mIndex.GetObjectByKey(static_cast<int32_t>(hash));
                if (record >= 0 && record < mNumActiveFileInfos) {
                    mInfos[record].mSize = LowSize(data.mSize);
                    mInfos[record].mTimeLow = static_cast<uint32_t>(time);
                    mInfos[record].mTimeHigh = static_cast<uint32_t>(time >> 32);
                }
                continue;
            }
            mInfos[mNumActiveFileInfos] =
                tFileInfo{hash, LowSize(data.mSize), static_cast<uint32_t>(time), static_cast<uint32_t>(time >> 32)};
            // The index holds the record's number, so the count goes up only after this. Keys are
            // signed here and in the lookups, so the same cast is needed everywhere.
            mIndex.Append(static_cast<int32_t>(hash), mNumActiveFileInfos);
            // Entering "." or ".." would scan the same folder or its parent again.
            ++mNumActiveFileInfos;
        } else if (recursive && std::strcmp(data.mName, ".") != 0 && std::strcmp(data.mName, "..") != 0) {
            // A link can name the folder itself, one above it, or /proc/self: each followed link
            // multiplies the paths below it.
            if (data.mIsLink) {
                dbLog("cFileInfoCache: \"%s\" is a link to a folder; not scanned\n", path);
                continue;
            }
            // The first folder has depth 0, so folders at depth 64 are still scanned but nothing
            // below them.
            if (cut || depth >= MAX_SCAN_DEPTH) {
                dbLog("cFileInfoCache: not scanning below \"%s\"\n", path);
                continue;
            }
            ScanFolder(path, recursive, updateOnly, depth + 1);
        }
    } while (files::FindNext(find, &data));
    files::FindClose(find);
}

bool cFileInfoCache::Refresh(const char* folder, bool recursive, bool updateOnly) {
    if (!mInfos || !folder) return false;
    // A full refresh drops the records of every earlier scan, and does so before the path check:
    // after a folder name that is too long the cache is empty.
    if (!updateOnly) Forget();
    char normalised[PATH_LENGTH];
    if (!Normalise(folder, normalised)) return false;
    cBlockingWait& wait = cBlockingWait::Get();
    wait.Begin();
    ScanFolder(normalised, recursive, updateOnly, 0);
    wait.End();
    return true;
}

int32_t cFileInfoCache::FindRecord(const char* path, bool alreadyNormalised) {
    if (!mInfos || !path) return -1;
    char buffer[PATH_LENGTH];
    // A path passed as already normalised is hashed as it stands, so it must use backslashes or it
    // will not be found.
    const char* normalised = path;
    if (!alreadyNormalised) {
        if (!Normalise(path, buffer)) return -1;
        normalised = buffer;
    }
    int32_t record = mIndex.GetObjectByKey(static_cast<int32_t>(HashPath(normalised)));
    return (record >= 0 && record < mNumActiveFileInfos) ? record : -1;
}

bool cFileInfoCache::Find(const char* path, bool alreadyNormalised, uint32_t* size) {
    int32_t record = FindRecord(path, alreadyNormalised);
    if (record < 0) return false;
    if (size) *size = mInfos[record].mSize;
    return true;
}

uint32_t cFileInfoCache::GetFileLength(const char* path, bool alreadyNormalised) {
    int32_t record = FindRecord(path, alreadyNormalised);
    // A record of size 0 also goes on to the disk test. The final 0 can mean a missing file, an
    // empty one or a folder; Find tells whether a record exists.
    if (record >= 0 && mInfos[record].mSize != 0) return mInfos[record].mSize;
    if (path && gContentOnDisk && gContentOnDisk(path)) {
        files::tFileInfo info;
        if (files::GetInfo(path, &info) && !info.mIsDirectory) return LowSize(info.mSize);
    }
    return 0;
}

uint64_t cFileInfoCache::GetFileTime(const char* path, bool alreadyNormalised) {
    if (gFinal) return 0;
    int32_t record = FindRecord(path, alreadyNormalised);
    if (record >= 0) return (static_cast<uint64_t>(mInfos[record].mTimeHigh) << 32) | mInfos[record].mTimeLow;
    files::tFileInfo info;
    if (path && files::GetInfo(path, &info)) return info.mLastWriteTime;
    // A file found nowhere gets the current time, so it looks newer than the recorded ones.
    return files::GetSystemTimeAsFileTime();
}

void cFileInfoCache::RemoveFile(const char* path, bool alreadyNormalised) {
    if (gFinal || !mInfos || !path) return;
    char buffer[PATH_LENGTH];
    const char* normalised = path;
    if (!alreadyNormalised) {
        if (!Normalise(path, buffer)) return;
        normalised = buffer;
    }
    int32_t position = mIndex.Find(static_cast<int32_t>(HashPath(normalised)));
    if (position < 0) return;
    // The last pair fills the gap; the record itself stays.
    const int32_t count = mIndex.GetCount();
    tSortedPair last = mIndex.GetPair(count - 1);
    cSortedPairArray rebuilt;
    rebuilt.Init(mMaxFileInfos, MAP_MISC, 0, MEM_PERM);
    for (int32_t i = 0; i < count - 1; ++i) {
        // With 5 pairs and position 1, the rebuilt list takes pairs 0, 4, 2 and 3. If the last
        // pair is the one to remove, the loop ends before it.
        tSortedPair pair = i == position ? last : mIndex.GetPair(i);
        rebuilt.Append(pair.mKey, pair.mValue);
    }
    // The pairs were copied out first because Clear empties mIndex. mNumActiveFileInfos does not
    // change, so the removed file's record slot stays unused until Forget.
    mIndex.Clear();
    for (int32_t i = 0; i < rebuilt.GetCount(); ++i) mIndex.Append(rebuilt.GetPair(i).mKey, rebuilt.GetPair(i).mValue);
}
