// Reading text entries of the persistent file cache.
#include "source/common/assets/persistentfilecache.h"

#include <cstring>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/memory.h"

// The entry is looked up and loaded first, then copied into a second buffer one byte longer, which
// gives the terminator a place. The loaded buffer belongs to this function and is freed on every
// path that got one; the copy goes to the caller.
char* ReadArchiveTextEntry(cBigFile& archive, const char* name) {
    if (name == nullptr || name[0] == '\0') return nullptr;
    int32_t index = -1;
    if (!archive.FindFile(name, &index)) return nullptr;
    tBigFileEntry entry;
    if (!archive.GetEntry(index, &entry)) return nullptr;
    uint32_t size = 0;
    // Read in place so that a compressed entry arrives inflated; a plain entry's read is rounded up
    // to its alignment, and only its own bytes are text.
    void* data = archive.LoadFileData(index, &size, MAP_TEMP, 0, MEM_TEMP, 4, nullptr, true);
    // Without this cut the bytes added by the rounding would count as text: a 10-byte entry
    // reported as 16 is brought back to 10, so a zero in the last 6 cannot have it refused below.
    // An inflated entry keeps the size it was reported with.
    if (entry.mCompression == BIG_FILE_COMPRESSION_NONE && size > entry.mUncompressedSize)
        size = entry.mUncompressedSize;
    if (data == nullptr || size == 0) {
        if (data != nullptr) operator delete[](data);
        return nullptr;
    }
    char* text = nullptr;
    if (std::memchr(data, 0, size) != nullptr) {
        dbLog("%s: entry %s holds a zero byte; it is not read\n", archive.GetPath(), name);
    } else {
        // The size is widened before the addition, since in 32 bits 0xFFFFFFFF + 1 would wrap to 0
        // and the copy would overrun the buffer.
        text = new (MAP_TEMP, 0, MEM_TEMP, 4) char[static_cast<uint64_t>(size) + 1];
        if (text != nullptr) {
            std::memcpy(text, data, size);
            text[size] = '\0';
        }
    }
    operator delete[](data);
    return text;
}

bool cPersistentFileCache::Open(const char* path) {
    Close();
    if (path == nullptr || !cFileSystem::DoesFileExist(path, false)) return false;
    mOpen = mArchive.LoadHeader(path, MAP_MISC, 0, MEM_PERM);
    if (!mOpen) {
        dbLog("persistent file cache %s could not be opened\n", path);
        // Close does nothing while mOpen is false, so whatever a refused header left in the
        // archive has to be dropped here.
        mArchive.Unload();
    }
    return mOpen;
}

void cPersistentFileCache::Close() {
    if (!mOpen) return;
    mArchive.Unload();
    mOpen = false;
}

char* cPersistentFileCache::ReadTextFile(const char* path) {
    if (!mOpen || path == nullptr) return nullptr;
    // Folders are cut off before the search, so two paths that differ only in their folders read
    // the same entry.
    return ReadArchiveTextEntry(mArchive, cFileSystem::GetFilenameWithoutPath(path));
}

bool cPersistentFileCache::HasFile(const char* path) const {
    int32_t index = -1;
    return mOpen && path != nullptr && mArchive.FindFile(cFileSystem::GetFilenameWithoutPath(path), &index);
}
