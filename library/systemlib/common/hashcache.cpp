// The hash cache file: read once at construction, written back only when names were added.
#include "library/systemlib/common/hashcache.h"

#include <cstdio>
#include <cstring>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/stringname.h"
#include "library/systemlib/common/textscan.h"
#include "platform/files/files.h"

namespace {

// A cache larger than this is not a cache file.
constexpr long MAX_FILE_SIZE = 64L * 1024 * 1024;

// Before writing, a workstation would ask its version-control client to open the file for editing.
// No such client exists here, so the request is a no-op; should one be configured it must be started
// with the path as one argument, never through a command interpreter.
void RequestOpenForEdit(const char* path) { (void)path; }

}  // namespace

cHashCache::cHashCache(const char* path) : mList(CAPACITY, MAP_MISC, "temp name", 0, MEM_PERM) {
    SafeStrCopy(mPath, path, sizeof(mPath));
    if (path != nullptr && path[0] != '\0') Read();
}

cHashCache::~cHashCache() {
    for (int32_t i = 0; i < mList.GetCount(); ++i) delete[] static_cast<char*>(mList.GetItem(i)->mValue);
    delete[] mFileText;
}

bool cHashCache::Append(uint32_t key, const char* name, int32_t length) {
    char* copy = new (MAP_MISC, 0, MEM_PERM) char[NAME_SIZE];
    if (copy == nullptr) return false;
    SafeStrCopy(copy, name, static_cast<size_t>((length + 1) < NAME_SIZE ? length + 1 : NAME_SIZE));
    if (!mList.Add(static_cast<int32_t>(key), copy, 0)) {
        delete[] copy;
        return false;
    }
    return true;
}

void cHashCache::Read() {
    std::FILE* file = files::OpenStream(mPath, "rb");
    if (file == nullptr) return;
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    if (size < 0 || size > MAX_FILE_SIZE || std::fseek(file, 0, SEEK_SET) != 0) {
        LogError(1, "The hash cache file %s cannot be read", mPath);
        std::fclose(file);
        return;
    }
    mFileText = new (MAP_TEMP, 0, MEM_PERM, 4) char[static_cast<size_t>(size) + 1];
    if (mFileText == nullptr) {
        std::fclose(file);
        return;
    }
    const size_t read = std::fread(mFileText, 1, static_cast<size_t>(size), file);
    std::fclose(file);
    mFileText[read] = '\0';

    for (const char* p = SkipWhitespace(mFileText); *p != '\0'; p = SkipWhitespace(SkipToEndOfLine(p))) {
        // "0x" and up to eight hexadecimal digits; a line that does not start so is skipped.
        uint32_t key = 0;
        int32_t digits = 0;
        if (p[0] == '0' && p[1] == 'x') {
            for (const char* d = p + 2; digits < 8 && HexDigit(*d) >= 0; ++d, ++digits)
                key = key << 4 | static_cast<uint32_t>(HexDigit(*d));
        }
        if (digits == 0) {
            dbLog("cHashCache: %s: skipped a line without a hash\n", mPath);
            continue;
        }
        const char* name = SkipToBlank(p);
        while (*name == ' ' || *name == '\t') ++name;
        const int32_t length = static_cast<int32_t>(SkipToEndOfLine(name) - name);
        Append(key, name, length);
    }
}

void cHashCache::AddName(uint32_t key, const char* name) {
    if (name == nullptr) return;
    const tHashEntry* entry = mList.FindItem(static_cast<int32_t>(key));
    if (entry != nullptr) {
        const char* stored = static_cast<const char*>(entry->mValue);
        if (strcmp(stored, name) != 0)
            LogError(1,
                     "A hash collision has occurred in the hash cache file between %s and %s, using hash name "
                     "0x%08x",
                     stored, name, key);
        return;
    }
    const size_t length = strlen(name);
    if (Append(key, name, static_cast<int32_t>(length < NAME_SIZE ? length : NAME_SIZE - 1))) mModified = true;
}

const char* cHashCache::FindName(uint32_t key) {
    const tHashEntry* entry = mList.FindItem(static_cast<int32_t>(key));
    return entry != nullptr ? static_cast<const char*>(entry->mValue) : nullptr;
}

bool cHashCache::Write() {
    if (!mModified) return true;
    RequestOpenForEdit(mPath);
    std::FILE* file = files::OpenStream(mPath, "w");
    if (file == nullptr) {
        LogError(1, "The hash cache file %s cannot be written", mPath);
        return false;
    }
    bool written = true;
    for (int32_t i = 0; i < mList.GetCount(); ++i) {
        const tHashEntry* entry = mList.GetItem(i);
        if (std::fprintf(file, "0x%08x %s\n", static_cast<uint32_t>(entry->mKey),
                         static_cast<const char*>(entry->mValue)) < 0)
            written = false;
    }
    if (std::fclose(file) != 0) written = false;
    if (written) mModified = false;
    return written;
}
