// The content manifest reader and the path check it shares with every reader of downloaded names.
#include "source/common/assets/contentmanifest.h"

#include <cstdio>
#include <cstring>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/memory.h"
#include "source/common/animation/animationmanager.h"
#include "source/common/assets/assetmanager.h"
#include "source/common/assets/itemmanager.h"

namespace {

// Reads a text manifest of key=value lines and passes the files named under known keys to the
// managers that load them. ReadContentManifest cuts the text into lines, joins each such value to
// the content folder through ResolvePackageFile, and gives the result to LoadContentEntry, which
// picks the manager by key. Names are tested before they are joined; a refused one is logged and
// skipped, and reading goes on with the next line.
bool IsSeparator(char c) { return c == '/' || c == '\\'; }

constexpr int32_t MAX_CONTENT_PATH = 256;

}  // namespace

bool IsRelativeGamePath(const char* name) {
    if (name == nullptr || name[0] == '\0' || IsSeparator(name[0])) return false;
    const char* part = name;
    // Checks the name part by part, with the terminator closing the last one. "a/b" passes; "a//b"
    // and "a/" have an empty part and "a/../b" has a ".." part, so these are refused, while "..a"
    // is an ordinary name.
    for (const char* c = name;; ++c) {
        // Where char is signed, bytes from 0x80 up would be negative and pass for control
        // characters without the cast.
        if (*c == ':' || (*c != '\0' && static_cast<unsigned char>(*c) < 0x20)) return false;
        if (*c != '\0' && !IsSeparator(*c)) continue;
        const size_t length = static_cast<size_t>(c - part);
        if (length == 0 || (length == 2 && part[0] == '.' && part[1] == '.')) return false;
        if (*c == '\0') return true;
        part = c + 1;
    }
}

bool ResolvePackageFile(const char* root, const char* name, char* out, uint32_t outSize) {
    if (!root || !out || outSize == 0 || !IsRelativeGamePath(name)) return false;
    const int written = std::snprintf(out, outSize, "%s/%s", root, name);
    // snprintf returns the length the whole path needs, so a result equal to outSize already means
    // a cut path, as the terminator needs a place too. Out is emptied so that no shortened path is
    // left in it.
    if (written < 0 || static_cast<uint32_t>(written) >= outSize) {
        out[0] = '\0';
        return false;
    }
    return true;
}

void LoadContentEntry(const char* key, const char* path) {
    if (key == nullptr || path == nullptr) return;
    if (std::strcmp(key, "stategraph") == 0) {
        if (cAnimationManager* animation = cAnimationManager::Instance()) {
            animation->LoadDLCStateGraph(path);
        } else {
            dbLog("content manifest: no animation manager takes the state graph %s\n", path);
        }
    } else if (std::strcmp(key, "items") == 0) {
        if (cItemManager* items = cItemManager::Instance()) items->LoadAdditionalItemFile(path);
    } else if (std::strcmp(key, "anim") == 0) {
        if (cAssetManager* assets = cAssetManager::Instance()) assets->LoadDownloadedAnimBank(path);
    }
}

bool ReadContentManifest(const char* manifestPath, const char* contentFolder) {
    if (manifestPath == nullptr || contentFolder == nullptr) return false;
    char* text = cFileSystem::LoadTextFile(manifestPath, MAP_TEMP, 0, MEM_TEMP, 4);
    if (text == nullptr) return false;
    static const char* const KEYS[] = {"stategraph", "items", "anim"};
    const char* cursor = text;
    while (*cursor != '\0') {
        const char* lineEnd = cursor;
        while (*lineEnd != '\0' && *lineEnd != '\n') ++lineEnd;
        const char* next = *lineEnd != '\0' ? lineEnd + 1 : lineEnd;
        if (cursor[0] == '/' && cursor[1] == '/') {
            cursor = next;
            continue;
        }
        // A key never reaches into the next line: a line without "=" is all key.
        const char* keyEnd = cursor;
        while (keyEnd < lineEnd && *keyEnd != '=') ++keyEnd;
        const size_t keyLength = static_cast<size_t>(keyEnd - cursor);
        // An empty line, or one that starts with "=", ends the reading, and the lines after it are
        // not looked at. A line holding only "\r" has a key of one character and is merely
        // skipped.
        if (keyLength == 0) break;
        const char* value = keyEnd < lineEnd ? keyEnd + 1 : lineEnd;
        size_t valueLength = static_cast<size_t>(lineEnd - value);
        if (valueLength > 0 && value[valueLength - 1] == '\r') --valueLength;
        for (const char* known : KEYS) {
            // Whole keys: "stat" is not "stategraph".
            if (std::strlen(known) != keyLength || std::strncmp(cursor, known, keyLength) != 0) continue;
            char name[MAX_CONTENT_PATH];
            char path[MAX_CONTENT_PATH];
            // A value of 255 characters still fits with its terminator; one of 256 does not.
            if (valueLength >= sizeof(name)) {
                dbLog("content manifest %s: the %s entry is too long\n", manifestPath, known);
                break;
            }
            std::memcpy(name, value, valueLength);
            name[valueLength] = '\0';
            if (!ResolvePackageFile(contentFolder, name, path, sizeof(path))) {
                dbLog("content manifest %s: refused %s %s outside %s\n", manifestPath, known, name, contentFolder);
                break;
            }
            LoadContentEntry(known, path);
            break;
        }
        cursor = next;
    }
    operator delete[](text);
    // True means that the manifest was read, not that its entries were accepted or loaded.
    return true;
}
