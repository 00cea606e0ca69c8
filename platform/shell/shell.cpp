// Desktop services over the environment, the file system and SDL2's message box.
#include "platform/shell/shell.h"

#include <SDL.h>
#include <errno.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files/files.h"

namespace shell {

namespace {

// Answers the game's desktop queries from environment variables, a small text file and SDL2.
// Folder and language queries read the environment on each call, while the registry path,
// screen-saver time-out and adapter memory are process-wide values held here without a lock.
// Registry reads and writes both go through RegistryFile and ReadLines; a write loads all lines,
// changes them in memory and writes the whole file again. The SDL2 parts act only while its video
// system is running, so the rest works without a window.
std::string gRegistryFile;
int32_t gScreenSaverTimeout = 600;
uint64_t gAdapterMemory = 0;

// An unset variable and an empty one look the same to the callers, which then move on to their
// next choice.
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string DefaultRegistryFile() {
    std::string folder = Environment("XDG_CONFIG_HOME");
    if (folder.empty()) {
        std::string home = Environment("HOME");
        // With neither variable set the file is relative to the current directory. It has no
        // slash, so WriteRegistryText creates no folders for it.
        if (home.empty()) return "registry.txt";
        folder = home + "/.config";
    }
    return folder + "/Gravemarch 2/registry.txt";
}

// Worked out on each call, so the default path follows a changed environment until SetRegistryFile
// names a file.
std::string RegistryFile() { return gRegistryFile.empty() ? DefaultRegistryFile() : gRegistryFile; }

// The path must not be null; CreateFolder checks that before calling.
std::string UnixPath(const char* path) {
    std::string out = path;
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

bool CopyOut(const std::string& value, char* out, size_t size) {
    // One byte is needed for the terminator: "german" has 6 characters, so a size of 6 is refused
    // and 7 is enough. A refused value is not cut short, and the buffer keeps its old content.
    if (!out || size == 0 || value.size() >= size) return false;
    std::memcpy(out, value.c_str(), value.size() + 1);
    return true;
}

// The store is opened as every game file is: a pipe or a device in its place would block the open or
// the reads for ever, so only a regular file is read or written.
std::vector<std::string> ReadLines(const std::string& file) {
    std::vector<std::string> lines;
    FILE* in = files::OpenStream(file.c_str(), "r");
    // A file that cannot be opened reads as an empty list: a lookup then finds nothing, and a
    // write starts a new list.
    if (!in) return lines;
    char buffer[1024];
    while (std::fgets(buffer, sizeof(buffer), in)) {
        std::string line = buffer;
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        lines.push_back(line);
    }
    std::fclose(in);
    return lines;
}

}  // namespace

bool GetDocumentsFolder(char* path, size_t size) {
    std::string folder = Environment("XDG_DOCUMENTS_DIR");
    if (folder.empty()) {
        std::string home = Environment("HOME");
        if (home.empty()) return false;
        folder = home + "/Documents";
    }
    // CreateFolder makes one level only, so the parent has to exist. This runs before the size
    // check in CopyOut, so a false result for a short buffer can still leave a new folder behind.
    uint32_t result = CreateFolder(folder.c_str());
    if (result != ERROR_NONE && result != ERROR_ALREADY_EXISTS) return false;
    return CopyOut(folder, path, size);
}

uint32_t CreateFolder(const char* path) {
    if (!path || !*path) return ERROR_PATH_NOT_FOUND;
    // "saves\\" becomes "saves/" and then "saves". The size test keeps the root "/" from shrinking
    // to an empty path.
    std::string folder = UnixPath(path);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (mkdir(folder.c_str(), 0755) == 0) return ERROR_NONE;
    struct stat info;
    switch (errno) {
        // Callers go on into a folder that already exists; a file there would take them into a file.
        case EEXIST:
            // stat follows links, so a link to a folder counts as a folder, while a dangling link
            // gives ERROR_FILE_EXISTS.
            return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? ERROR_ALREADY_EXISTS : ERROR_FILE_EXISTS;
        case EACCES:
        case EPERM:
        case EROFS: return ERROR_ACCESS_DENIED;
        // Covers a missing parent among other failures, since mkdir does not create the levels
        // above.
        default: return ERROR_PATH_NOT_FOUND;
    }
}

void SetRegistryFile(const char* path) { gRegistryFile = path ? path : ""; }

bool ReadRegistryText(const char* key, const char* valueName, char* text, size_t size) {
    if (!key || !valueName) return false;
    // The "=" belongs to the prefix, so that looking for "Lang" does not match a "Language=" line.
    // The comparison is case-sensitive.
    const std::string name = std::string(key) + "\\" + valueName + "=";
    // The first matching line decides: if its value does not fit, the result is false and no later
    // line is tried.
    for (const std::string& line : ReadLines(RegistryFile()))
        if (line.compare(0, name.size(), name) == 0) return CopyOut(line.substr(name.size()), text, size);
    return false;
}

bool WriteRegistryText(const char* key, const char* valueName, const char* text) {
    // A newline in the text would end the line early and turn the rest into an entry of its own.
    if (!key || !valueName || !text || std::strchr(text, '\n')) return false;
    const std::string file = RegistryFile();
    const std::string name = std::string(key) + "\\" + valueName + "=";
    std::vector<std::string> lines = ReadLines(file);
    bool replaced = false;
    // There is no early exit, so duplicate entries all get the new text. Other lines keep their
    // content and order.
    for (std::string& line : lines) {
        if (line.compare(0, name.size(), name) == 0) {
            line = name + text;
            replaced = true;
        }
    }
    if (!replaced) lines.push_back(name + text);
    // The folder of the default file may not exist yet.
    const size_t slash = file.rfind('/');
    if (slash != std::string::npos) {
        std::string parent = file.substr(0, slash);
        // Creates the parents from the top down: for "/a/b" it makes "/a" and then "/a/b".
        // Starting at 1 steps over a leading slash. The results are ignored because existing
        // levels report an error code too; a folder that is really missing shows up when the file
        // is opened.
        for (size_t at = 1; at <= parent.size(); ++at)
            if (at == parent.size() || parent[at] == '/') CreateFolder(parent.substr(0, at).c_str());
    }
    FILE* out = files::OpenStream(file.c_str(), "w");
    if (!out) return false;
    for (const std::string& line : lines) std::fprintf(out, "%s\n", line.c_str());
    // Buffered text may reach the disk only at the close, so a full disk can first show up here.
    return std::fclose(out) == 0;
}

bool GetUserLanguage(char* language, size_t languageSize, char* country, size_t countrySize) {
    std::string value;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        value = Environment(name);
        // The first variable that is not empty decides alone: with LC_ALL set to "C" the function
        // returns false even if LANG names a language.
        if (!value.empty()) break;
    }
    // "ll_CC.encoding@modifier"; "C" and "POSIX" name no language.
    value = value.substr(0, value.find_first_of(".@"));
    if (value.empty() || value == "C" || value == "POSIX") return false;
    const size_t underscore = value.find('_');
    const std::string lang = value.substr(0, underscore);
    const std::string land = underscore == std::string::npos ? "" : value.substr(underscore + 1);
    if (lang.size() < 2 || lang.size() > 3) return false;
    if (!CopyOut(lang, language, languageSize)) return false;
    // The country is optional: a null buffer, or one that is too small, does not make the call
    // fail.
    if (country && countrySize) CopyOut(land, country, countrySize);
    return true;
}

uint32_t GetUserDefaultLanguageId() {
    static const struct {
        const char* mCode;
        uint32_t mPrimary;
    } LANGUAGES[] = {{"en", 9}, {"fr", 12}, {"it", 16}, {"es", 10}, {"de", 7}, {"ja", 17}, {"ko", 18}};
    char language[8] = {};
    if (!GetUserLanguage(language, sizeof(language), nullptr, 0)) return 0;
    constexpr uint32_t SUBLANGUAGE_DEFAULT = 1u << 10;
    for (const auto& entry : LANGUAGES)
        if (std::strcmp(language, entry.mCode) == 0) return SUBLANGUAGE_DEFAULT | entry.mPrimary;
    // The country plays no part above, so "fr_FR" and "fr_CA" both give 1024 | 12 = 1036. A
    // language outside the table gives 0, without the sub-language bit.
    return 0;
}

void ShowMessageBox(const char* text, const char* caption, eMessageBoxIcon icon) {
    // Goes to stderr first and is flushed, so the text is out before the dialog blocks and is
    // there even when no dialog can be shown.
    std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
    std::fflush(stderr);
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    uint32_t flags = icon == eMessageBoxIcon::Error     ? SDL_MESSAGEBOX_ERROR
                     : icon == eMessageBoxIcon::Warning ? SDL_MESSAGEBOX_WARNING
                                                        : SDL_MESSAGEBOX_INFORMATION;
    SDL_ShowSimpleMessageBox(flags, caption ? caption : "", text ? text : "", nullptr);
}

int32_t GetScreenSaverTimeout() { return gScreenSaverTimeout; }

// SDL only gets on or off: any value but 0 enables the screen saver, and the number is just
// remembered. A call made before the video system starts stores the number but is not applied to
// SDL later.
void SetScreenSaverTimeout(int32_t seconds) {
    gScreenSaverTimeout = seconds;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    if (seconds == 0)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
}

bool VerifyGameAccess(const char*) { return true; }

uint64_t GetAdapterMemory() { return gAdapterMemory; }

void SetAdapterMemory(uint64_t bytes) { gAdapterMemory = bytes; }

}  // namespace shell
