// Building a stream cache table from an archive's header: every member whose name has a usable hash,
// optionally sorted by signed hash for binary search.
#include <algorithm>
#include <cstring>

#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/streamcache.h"

namespace {

// A member name that would lead out of the format directory when joined to it.
bool IsUnsafeMemberName(const char* name) {
    // Separators and the colon are refused anywhere in the name, but the dot names only as the
    // whole name: "a..b" passes, ".." does not.
    return strchr(name, '/') || strchr(name, '\\') || strchr(name, ':') || strcmp(name, ".") == 0 ||
           strcmp(name, "..") == 0;
}

}  // namespace

// Returns a table the caller must delete, or null when the directory is too long, the header
// cannot be loaded or memory runs out.
StreamCache* StreamCache::CreateFromBigFile(const char* archivePath, uint32_t flags, const char* formatDirectory,
                                            tFormatCallback callback) {
    if (!formatDirectory) formatDirectory = "";
    // Checked before anything is allocated, so this exit has nothing to undo. A directory of
    // exactly the limit is refused too.
    if (strlen(formatDirectory) >= static_cast<size_t>(STREAM_CACHE_MAX_FORMAT_DIRECTORY)) {
        dbLog("Error: Format data directory is too long!\n");
        return nullptr;
    }
    StreamCache* table = new (MAP_MISC, 0, MEM_PERM) StreamCache;
    if (!table) return nullptr;
    cBigFile archive;
    if (!archivePath || !archive.LoadHeader(archivePath, MAP_TEMP, 0, MEM_PERM)) {
        delete table;
        return nullptr;
    }
    const int32_t files = archive.GetNumFiles();
    // A negative file count becomes 0 here, and the loop below then does not run either.
    const uint32_t count = files > 0 ? static_cast<uint32_t>(files) : 0;
    table->mEntries = AllocateEntries(count);
    if (!table->mEntries) {
        archive.Release();
        delete table;
        return nullptr;
    }
    table->mCount = count;
    table->mFlags = flags;

    uint32_t next = 0;
    for (int32_t i = 0; i < files; ++i) {
        const char* name = archive.GetFileName(i);
        uint32_t hash = HashName(name);
        if (hash == 0) {
            dbLog("StreamCache::CreateFromBigFile Warning: File %d (%s) generated an invalid hash.  Skipping...\n", i,
                  name ? name : "");
            continue;
        }
        tBigFileInfo info = archive.GetFileInfo(i);
        tStreamCacheEntry entry;
        entry.mNameHash = hash;
        entry.mDataOffset = info.mDataOffset;
        entry.mStoredSize = info.mStoredSize;
        if (callback) {
            // The member's name comes from the archive: it must not lead out of the format directory.
            if (IsUnsafeMemberName(name)) {
                dbLog("StreamCache::CreateFromBigFile Warning: File %d (%s) has a path in its name.  Skipping...\n", i,
                      name);
                continue;
            }
            char path[STREAM_CACHE_MAX_FORMAT_PATH + 1];
            // Counts the directory, one backslash and the name; the terminator has the extra byte
            // of the buffer. A directory of 10 and a name of 20 characters need 31, plus that
            // byte.
            if (strlen(formatDirectory) + 1 + strlen(name) > static_cast<size_t>(STREAM_CACHE_MAX_FORMAT_PATH)) {
                dbLog("Error: Format File Path Buffer overflow - terminating!\n");
                break;
            }
            strcpy(path, formatDirectory);
            strcat(path, "\\");
            strcat(path, name);
            // The callback works on the local entry before it is copied into the table, so
            // whatever it changes there is what gets stored. The path lives on the stack and is
            // valid only during the call.
            callback(path, &entry);
        }
        table->mEntries[next++] = entry;
    }
    if (flags & STREAM_CACHE_FLAG_SORTED) {
        // The hashes are compared as signed numbers, so 0xFFFFFFFF (-1) comes before 1. A binary
        // search has to compare the same way, or it will turn to the wrong half.
        std::sort(table->mEntries, table->mEntries + count, [](const tStreamCacheEntry& a, const tStreamCacheEntry& b) {
            return static_cast<int32_t>(a.mNameHash) < static_cast<int32_t>(b.mNameHash);
        });
        table->mFlags |= STREAM_CACHE_FLAG_SORTED;
    }
    if (flags & STREAM_CACHE_FLAG_KEPT) table->mFlags |= STREAM_CACHE_FLAG_KEPT;
    archive.Release();
    return table;
}
