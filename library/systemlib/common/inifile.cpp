// The settings reader. Parsing runs in place over a terminated text; every nested level (an included
// file, an #ifplatform or #else block) is a nested call, bounded so that malformed or cyclic files end
// with a logged error.
#include "library/systemlib/common/inifile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/textscan.h"

namespace {

// From the end of a key's first word, finds an "=" later on the same line; when there is one, the key
// becomes everything up to it less trailing blanks and the cursor moves to it. Otherwise nothing changes.
const char* ExtendKeyToEquals(const char* key, int32_t* keyLength, const char* cursor) {
    const char* scan = cursor;
    while (*scan != '\0' && *scan != '=' && *scan != '\n' && *scan != '\r' && !(scan[0] == '/' && scan[1] == '/'))
        ++scan;
    if (*scan != '=') return cursor;
    const char* end = scan;
    while (end > key && (end[-1] == ' ' || end[-1] == '\t')) --end;
    *keyLength = static_cast<int32_t>(end - key);
    return scan;
}

cIniFile* gSettings = nullptr;

// The platform name compared by #ifplatform. It is empty, as on the original platform, so that
// settings files behave the same: a written name never matches.
const char PLATFORM_NAME[] = "";

bool IsToken(const char* start, int32_t length, const char* literal) {
    return length > 0 && CompareToken(start, length, literal) == 0;
}

bool StartsWith(const char* start, int32_t length, const char* prefix) {
    const int32_t prefixLength = static_cast<int32_t>(std::strlen(prefix));
    return length >= prefixLength && std::strncmp(start, prefix, prefixLength) == 0;
}

char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Compared over the written name's length, case-blind; an empty platform name matches nothing written.
bool IsThisPlatform(const char* name, int32_t length) {
    if (length <= 0) return false;
    for (int32_t i = 0; i < length; ++i) {
        if (PLATFORM_NAME[i] == '\0' || FoldCase(PLATFORM_NAME[i]) != FoldCase(name[i])) return false;
    }
    return true;
}

// The spelling in which two names of one file compare equal: either separator, no "." parts, a part
// followed by ".." removed with it, letters folded as the game's case-blind paths are. The result is
// never longer than the path.
void ComparablePath(const char* path, char* out, size_t outSize) {
    size_t used = 0;
    size_t floor = 0;  // what ".." cannot remove: the root, or ".." parts already kept
    if (*path == '/' || *path == '\\') {
        out[used++] = '/';
        floor = 1;
    }
    const char* part = path;
    while (*part != '\0') {
        while (*part == '/' || *part == '\\') ++part;
        const char* end = part;
        while (*end != '\0' && *end != '/' && *end != '\\') ++end;
        const size_t length = static_cast<size_t>(end - part);
        const bool parent = length == 2 && part[0] == '.' && part[1] == '.';
        if (length == 0 || (length == 1 && part[0] == '.') || (parent && floor == 1 && used == 1)) {
            part = end;
            continue;
        }
        if (parent && used > floor) {
            size_t cut = used;
            while (cut > floor && out[cut - 1] != '/') --cut;
            used = cut > floor ? cut - 1 : floor;
            part = end;
            continue;
        }
        if (used > 0 && out[used - 1] != '/') {
            if (used + 1 >= outSize) break;
            out[used++] = '/';
        }
        if (used + length >= outSize) break;
        for (size_t i = 0; i < length; ++i) out[used++] = FoldCase(part[i]);
        if (parent) floor = used;
        part = end;
    }
    out[used] = '\0';
}

// The position after the line break that ends the current line.
const char* NextLine(const char* cursor) {
    cursor = SkipToEndOfLine(cursor);
    while (*cursor == '\r' || *cursor == '\n') ++cursor;
    return cursor;
}

}  // namespace

struct cIniFile::tOpenFile {
    const tOpenFile* mOuter;      // the file whose #include opened this one; null for the first
    int32_t mDepth;               // includes between the first file and this one
    char mPath[MAX_PATH_LENGTH];  // as ComparablePath spells it

    tOpenFile(const char* fileName, const tOpenFile* outer) : mOuter(outer), mDepth(outer ? outer->mDepth + 1 : 0) {
        ComparablePath(fileName ? fileName : "", mPath, sizeof(mPath));
    }
};

cIniFile::~cIniFile() {
    delete[] mKeys;
    delete[] mValues;
}

cIniFile* CreateSettings(uint32_t mode, int32_t valueWidth, int32_t capacity) {
    if (gSettings != nullptr) return nullptr;
    const uint64_t valueBytes = static_cast<uint64_t>(capacity > 0 ? capacity : 0) * (valueWidth > 0 ? valueWidth : 0);
    dbAssert(capacity > 0 && valueWidth > 1 && valueBytes <= 0x7FFFFFFFu);
    if (capacity <= 0 || valueWidth <= 1 || valueBytes > 0x7FFFFFFFu) return nullptr;
    cIniFile* settings = new (MAP_MISC, 0, mode, 4) cIniFile();
    if (settings == nullptr) return nullptr;
    settings->mKeys = new (MAP_MISC, 0, mode, 4) cStringName[capacity];
    settings->mValues = new (MAP_MISC, 0, mode, 4) char[valueBytes];
    if (settings->mKeys == nullptr || settings->mValues == nullptr) {
        dbLog("cIniFile: no room for %d keys of %d bytes\n", capacity, valueWidth);
        delete settings;
        return nullptr;
    }
    MemSet(settings->mValues, valueBytes, 0);
    settings->mCapacity = capacity;
    settings->mValueWidth = valueWidth;
    gSettings = settings;
    return settings;
}

void DestroySettings() {
    delete gSettings;
    gSettings = nullptr;
}

cIniFile* GetSettings() { return gSettings; }

void cIniFile::Clear() {
    for (int32_t i = 0; i < mCount; ++i) mKeys[i].Set("", 0);
    MemSet(mValues, static_cast<size_t>(mCapacity) * mValueWidth, 0);
    mCount = 0;
}

void cIniFile::BeginRead() {
    mAborted = false;
    mIncludesRead = 0;
    mCycleLogged = false;
    mIncludeCapLogged = false;
}

void cIniFile::Load(const char* fileName) {
    BeginRead();
    LoadAt(fileName, nullptr);
}

void cIniFile::LoadAt(const char* fileName, const tOpenFile* outer) {
    if (fileName == nullptr) return;
    char* text = cFileSystem::LoadTextFile(fileName, MAP_TEMP, 0, MEM_TEMP, 4);
    if (text == nullptr) return;
    const tOpenFile file(fileName, outer);
    const char* cursor = text;
    ParseLevel(fileName, &cursor, &file, 0);
    // A nesting limit hit inside this file ends this file only.
    mAborted = false;
    operator delete[](text);
}

void cIniFile::Parse(const char* fileName, const char** cursor) {
    if (cursor == nullptr || *cursor == nullptr) return;
    BeginRead();
    // The text stands for the named file, which its includes therefore cannot include again.
    const tOpenFile file(fileName, nullptr);
    ParseLevel(fileName, cursor, &file, 0);
}

void cIniFile::ParseLevel(const char* fileName, const char** cursorInOut, const tOpenFile* file, int32_t blockDepth) {
    if (blockDepth > MAX_BLOCK_DEPTH) {
        dbLog("cIniFile: \"%s\": #ifplatform/#else nested deeper than %d, the rest is ignored\n",
              fileName ? fileName : "", MAX_BLOCK_DEPTH);
        mAborted = true;
        return;
    }
    const char* cursor = *cursorInOut;
    while (*cursor != '\0' && !mAborted) {
        const char* const lineStart = cursor;
        const char* token;
        int32_t length;
        const char* afterToken = NextToken(cursor, &token, &length);
        if (IsToken(token, length, "#")) {
            const char* word;
            int32_t wordLength;
            cursor = NextToken(afterToken, &word, &wordLength);
            if (IsToken(word, wordLength, "include")) {
                cursor = NextToken(cursor, &token, &length);
                Include(fileName, token, length, file);
            } else if (IsToken(word, wordLength, "ifplatform")) {
                cursor = NextToken(cursor, &token, &length);
                if (IsThisPlatform(token, length)) {
                    ParseLevel(fileName, &cursor, file, blockDepth + 1);
                } else {
                    cursor = SkipBlock(fileName, cursor, true, file, blockDepth);
                }
            } else if (IsToken(word, wordLength, "else")) {
                cursor = SkipBlock(fileName, cursor, false, file, blockDepth);
                break;
            } else if (IsToken(word, wordLength, "endif")) {
                break;
            }
            // Any other directive word is ignored; the rest of its line reads as ordinary content.
            continue;
        }

        const char* key;
        int32_t keyLength;
        cursor = ReadValueToken(cursor, &key, &keyLength, '=');
        if (keyLength == 0) {
            // A line that starts with "=" gives an empty key without moving: skip the line.
            if (cursor == lineStart || *SkipWhitespace(cursor) == '=') cursor = NextLine(cursor);
            continue;
        }
        // Some of the game's keys hold blanks ("Enable Player from picking up props behind walls"): an
        // unquoted key runs on over blanks to an "=" on the same line, without its trailing blanks.
        if (key == lineStart || key[-1] != '"') cursor = ExtendKeyToEquals(key, &keyLength, cursor);
        cursor = SkipWhitespace(cursor);
        if (*cursor != '=') break;
        const char* value;
        int32_t valueLength;
        // "//" where the value would begin is a comment: the value comes from the next line. The value
        // scanner would stop at once on its stop character '/', so comment lines are stepped over here.
        cursor = SkipWhitespace(cursor + 1);
        while (cursor[0] == '/' && cursor[1] == '/') cursor = SkipWhitespace(SkipToEndOfLine(cursor));
        cursor = ReadValueToken(cursor, &value, &valueLength, '/');
        if (valueLength == 0) break;
        Store(key, keyLength, value, valueLength);
    }
    *cursorInOut = cursor;
}

// Skips lines to the "#endif" that closes the current block, counting nested "#if..." directives.
// With elseStartsBlock, an "#else" at the outer level parses its block (which ends at its "#endif").
const char* cIniFile::SkipBlock(const char* fileName, const char* cursor, bool elseStartsBlock, const tOpenFile* file,
                                int32_t blockDepth) {
    int32_t level = 0;
    cursor = NextLine(cursor);
    while (*cursor != '\0') {
        const char* token;
        int32_t length;
        const char* after = NextToken(cursor, &token, &length);
        if (IsToken(token, length, "#")) {
            const char* word;
            int32_t wordLength;
            after = NextToken(after, &word, &wordLength);
            if (IsToken(word, wordLength, "endif")) {
                if (level == 0) return after;
                --level;
            } else if (StartsWith(word, wordLength, "if")) {
                ++level;
            } else if (IsToken(word, wordLength, "else") && level == 0 && elseStartsBlock) {
                const char* block = NextLine(after);
                ParseLevel(fileName, &block, file, blockDepth + 1);
                return block;
            }
        }
        cursor = NextLine(after);
    }
    return cursor;
}

void cIniFile::Include(const char* fileName, const char* token, int32_t length, const tOpenFile* file) {
    // A well-formed include is a quoted name: opening and closing quote around at least one character.
    if (length <= 2 || token[0] != '"' || token[length - 1] != '"') return;
    if (!mIncludesAllowed) {
        dbLog("cIniFile: \"%s\": #include is not allowed here, ignored\n", fileName ? fileName : "");
        return;
    }
    if (file->mDepth >= MAX_INCLUDE_DEPTH) {
        dbLog("cIniFile: \"%s\": includes nested deeper than %d, ignored\n", fileName ? fileName : "",
              MAX_INCLUDE_DEPTH);
        return;
    }
    char name[MAX_PATH_LENGTH];
    const int32_t nameLength = length - 2;
    if (nameLength >= MAX_PATH_LENGTH) {
        dbLog("cIniFile: \"%s\": include name longer than %d characters, ignored\n", fileName ? fileName : "",
              MAX_PATH_LENGTH - 1);
        return;
    }
    SafeStrCopy(name, token + 1, static_cast<size_t>(nameLength) + 1);
    char path[MAX_PATH_LENGTH];
    if (name[0] == '\\' || name[0] == '/') {
        SafeStrCopy(path, name, sizeof(path));
    } else {
        char directory[MAX_PATH_LENGTH];
        char stem[MAX_PATH_LENGTH];
        SplitPath(fileName ? fileName : "", directory, sizeof(directory), stem, sizeof(stem));
        const int written = std::snprintf(path, sizeof(path), "%s/%s", directory, name);
        // A cut path would name another file.
        if (written < 0 || written >= static_cast<int>(sizeof(path))) {
            dbLog("cIniFile: \"%s\": included path longer than %d characters, ignored\n", fileName ? fileName : "",
                  MAX_PATH_LENGTH - 1);
            return;
        }
    }
    char comparable[MAX_PATH_LENGTH];
    ComparablePath(path, comparable, sizeof(comparable));
    for (const tOpenFile* open = file; open != nullptr; open = open->mOuter) {
        if (std::strcmp(open->mPath, comparable) != 0) continue;
        if (!mCycleLogged)
            dbLog("cIniFile: \"%s\": \"%s\" is already being read, not included again\n", fileName ? fileName : "",
                  path);
        mCycleLogged = true;
        return;
    }
    if (mIncludesRead >= MAX_INCLUDES_PER_READ) {
        if (!mIncludeCapLogged)
            dbLog("cIniFile: \"%s\": more than %d includes in one read, the rest are ignored\n",
                  fileName ? fileName : "", MAX_INCLUDES_PER_READ);
        mIncludeCapLogged = true;
        return;
    }
    ++mIncludesRead;
    LoadAt(path, file);
}

void cIniFile::Store(const char* key, int32_t keyLength, const char* value, int32_t valueLength) {
    if (mCount >= mCapacity) return;
    int32_t index = FindKey(key, keyLength);
    if (index < 0) {
        index = mCount++;
        mKeys[index].Set(key, keyLength);
    }
    const int32_t kept = valueLength < mValueWidth - 1 ? valueLength : mValueWidth - 1;
    SafeStrCopy(mValues + static_cast<size_t>(index) * mValueWidth, value, static_cast<size_t>(kept) + 1);
}

int32_t cIniFile::FindKey(const char* text, int32_t length) const {
    if (text == nullptr || length <= 0) return -1;
    for (int32_t i = 0; i < mCount; ++i) {
        // The stored key is terminated, so a shorter stored key differs at its terminator.
        if (std::strncmp(mKeys[i].GetText(), text, static_cast<size_t>(length)) == 0) return i;
    }
    return -1;
}

int32_t cIniFile::Match(const char* key) const {
    if (key == nullptr) return -1;
    if (mPrefixMatch) return FindKey(key, static_cast<int32_t>(std::strlen(key)));
    for (int32_t i = 0; i < mCount; ++i) {
        if (std::strcmp(mKeys[i].GetText(), key) == 0) return i;
    }
    return -1;
}

const char* cIniFile::GetKey(int32_t index) const {
    if (index < 0 || index >= mCount) return nullptr;
    return mKeys[index].GetText();
}

const char* cIniFile::GetValueAt(int32_t index) const {
    if (index < 0 || index >= mCount) return nullptr;
    return mValues + static_cast<size_t>(index) * mValueWidth;
}

const char* cIniFile::GetValue(const char* key) const { return GetValueAt(Match(key)); }

int32_t cIniFile::GetInt(const char* key) const {
    const char* value = GetValue(key);
    if (value == nullptr) return 0;
    while (*value == ' ' || *value == '\t' || *value == '\r' || *value == '\n' || *value == '\v' || *value == '\f')
        ++value;
    bool negative = false;
    if (*value == '-' || *value == '+') negative = *value++ == '-';
    int64_t result = 0;
    for (; *value >= '0' && *value <= '9'; ++value) {
        result = result * 10 + (*value - '0');
        if (result > 0x80000000LL) result = 0x80000000LL;  // held there: the result saturates
    }
    if (negative) result = -result;
    if (result > 0x7FFFFFFFLL) result = 0x7FFFFFFFLL;
    return static_cast<int32_t>(result);
}

float cIniFile::GetFloat(const char* key) const {
    // The process locale is never changed, so the conversion reads the "C" form.
    const char* value = GetValue(key);
    return value ? std::strtof(value, nullptr) : 0.0f;
}

bool cIniFile::GetBool(const char* key) const {
    const char* value = GetValue(key);
    return value != nullptr && CompareTextNoCase(value, "true", 0) == 0;
}

void SplitPath(const char* path, char* directory, size_t directorySize, char* stem, size_t stemSize) {
    if (path == nullptr) path = "";
    const char* dot = std::strrchr(path, '.');
    if (dot == nullptr) {
        SafeStrCopy(directory, ".", directorySize);
        SafeStrCopy(stem, path, stemSize);
        return;
    }
    // Backwards from the character before the dot; the first character is not examined.
    const char* separator = nullptr;
    for (const char* p = dot - 1; p > path; --p) {
        if (*p == '/' || *p == '\\') {
            separator = p;
            break;
        }
    }
    if (separator != nullptr) {
        const size_t directoryLength = static_cast<size_t>(separator - path);
        SafeStrCopy(directory, path, directoryLength + 1 < directorySize ? directoryLength + 1 : directorySize);
        const size_t stemLength = static_cast<size_t>(dot - separator - 1);
        SafeStrCopy(stem, separator + 1, stemLength + 1 < stemSize ? stemLength + 1 : stemSize);
    } else {
        SafeStrCopy(directory, ".", directorySize);
        const size_t stemLength = static_cast<size_t>(dot - path);
        SafeStrCopy(stem, path, stemLength + 1 < stemSize ? stemLength + 1 : stemSize);
    }
}

uint8_t gSystemSwitches[SYSTEM_SWITCH_COUNT] = {};

namespace {
const char* const SYSTEM_SWITCH_KEYS[SYSTEM_SWITCH_COUNT] = {
#define GM_SWITCH_KEY(name, key) key,
    GM_SYSTEM_SWITCHES(GM_SWITCH_KEY)
#undef GM_SWITCH_KEY
};
}  // namespace

const char* GetSystemSwitchKey(eSystemSwitch systemSwitch) {
    if (systemSwitch < 0 || systemSwitch >= SYSTEM_SWITCH_COUNT) return nullptr;
    return SYSTEM_SWITCH_KEYS[systemSwitch];
}

void ReadSystemSwitches(const cIniFile& settings) {
    for (int32_t i = 0; i < SYSTEM_SWITCH_COUNT; ++i) gSystemSwitches[i] = settings.GetBool(SYSTEM_SWITCH_KEYS[i]);
}
