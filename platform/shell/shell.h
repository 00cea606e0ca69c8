// Desktop services the game expects: the documents folder, folder creation, the registry value that
// chooses the language, the user's language and country, message boxes, the screen-saver time-out,
// the game-explorer access check and the video adapter's memory.
#pragma once

#include <cstddef>
#include <cstdint>

namespace shell {

constexpr uint32_t ERROR_NONE = 0;
constexpr uint32_t ERROR_ACCESS_DENIED = 5;
constexpr uint32_t ERROR_PATH_NOT_FOUND = 3;
constexpr uint32_t ERROR_FILE_EXISTS = 80;
constexpr uint32_t ERROR_ALREADY_EXISTS = 183;

// The user's documents folder ($XDG_DOCUMENTS_DIR, else $HOME/Documents), created when missing.
// False when there is none, it is not a folder, or it does not fit.
bool GetDocumentsFolder(char* path, size_t size);

// Creates one folder; either separator is accepted. 0, ERROR_ALREADY_EXISTS when the folder is there,
// ERROR_FILE_EXISTS when something else (a file) has its name, or another error code.
uint32_t CreateFolder(const char* path);

// The registry stand-in: values live in a small text file of "key\value=text" lines, by default
// "registry.txt" in the user's configuration folder for the game.
void SetRegistryFile(const char* path);  // tests point it elsewhere; null restores the default
bool ReadRegistryText(const char* key, const char* valueName, char* text, size_t size);
bool WriteRegistryText(const char* key, const char* valueName, const char* text);

// The user's default language and country from LC_ALL, LC_MESSAGES or LANG ("en", "US"); the process
// locale is never changed. False when the environment names none.
bool GetUserLanguage(char* language, size_t languageSize, char* country, size_t countrySize);
// The same as the platform's language id: the primary language in the low 10 bits (English 9, French 12,
// Italian 16, Spanish 10, German 7, Japanese 17, Korean 18; 0 for another or none) and the default
// sub-language above them.
uint32_t GetUserDefaultLanguageId();

enum class eMessageBoxIcon { None, Error, Warning, Information };
// Printed to stderr, and shown in a dialog while the SDL2 video system runs.
void ShowMessageBox(const char* text, const char* caption, eMessageBoxIcon icon);

// The screen saver: the time-out is remembered, and 0 keeps the screen saver off.
int32_t GetScreenSaverTimeout();
void SetScreenSaverTimeout(int32_t seconds);

// The parental access check of the game explorer: always granted here.
bool VerifyGameAccess(const char* gameDefinitionFile);

// The video adapter's memory in bytes; 0 when the graphics device has not told it.
uint64_t GetAdapterMemory();
void SetAdapterMemory(uint64_t bytes);

}  // namespace shell
