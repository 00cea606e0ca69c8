// The online service's content packages: an enumerator of installed packages (one per overlapped
// request), mounting a package into one of 16 places, its root folder, and reading a file inside it.
// Here the packages are the subfolders of one content folder; without a folder there are none.
#pragma once

#include <cstddef>
#include <cstdint>

namespace online {

// The codes the game tests.
constexpr uint32_t ERROR_SUCCESS = 0;
constexpr uint32_t ERROR_INVALID_HANDLE = 6;
constexpr uint32_t ERROR_NO_MORE_FILES = 18;  // the enumeration has no more items
constexpr uint32_t ERROR_INVALID_PARAMETER = 87;
constexpr uint32_t ERROR_IO_INCOMPLETE = 996;  // the request is still pending
constexpr uint32_t ERROR_IO_PENDING = 997;     // the request was accepted and is pending
constexpr uint32_t ERROR_FUNCTION_FAILED = 1627;
constexpr uint32_t ERROR_NOT_LOGGED_ON = 1245;

constexpr int32_t MAX_MOUNTED_CONTENT = 16;
constexpr int32_t CONTENT_ROOT_LENGTH = 260;  // 16-bit units, terminator included
constexpr size_t CONTENT_USER_BUFFER_SIZE = 28;
constexpr uint32_t INVALID_CONTENT_HANDLE = 0xFFFFFFFFu;

// The 32-byte record of one installed package.
struct tContentData {
    int32_t mPackage;  // index in the enumeration
    char mFolder[28];  // the package's folder name, terminated
};
static_assert(sizeof(tContentData) == 32, "the package record is 32 bytes");

constexpr uint32_t OVERLAPPED_NO_ANSWER = 3;
// An overlapped request: pending until polled at least once, then done with its result.
struct tOverlapped {
    uint32_t mState = 0;   // 0 idle, 1 pending, 2 done, OVERLAPPED_NO_ANSWER never done
    uint32_t mResult = 0;  // the code the poll gives once done
    uint32_t mItems = 0;   // items delivered
};

// ---- Configuration of the stand-in (the game itself never calls these) ----
// The folder whose subfolders are the installed packages; null or empty: no packages.
void SetContentFolder(const char* path);
// Whether a user is signed in (on by default): without one no user buffer can be had.
void SetUserSignedIn(bool signedIn);
// Makes the next call of an operation fail with the code (0 clears); the operations are named
// "enumerate", "request", "mount", "root", "open".
void InjectContentFailure(const char* operation, uint32_t code);
// Forgets every enumerator, mounted package, open file and injected failure.
void ResetContent();

// ---- The service ----
// The per-user buffer the content manager keeps; null without a signed-in user.
void* AllocateUserBuffer(size_t size);
void FreeUserBuffer(void* buffer);

// An enumerator of the installed packages, one package per request.
uint32_t CreateContentEnumerator(uint32_t itemsPerRequest, uint32_t* enumerator);
// Asks for the next package into the record: ERROR_IO_PENDING (poll the overlapped request) or
// ERROR_NO_MORE_FILES when every package was given.
uint32_t EnumerateContent(uint32_t enumerator, tContentData* data, tOverlapped* overlapped);
// ERROR_IO_INCOMPLETE while pending, else the request's result (ERROR_SUCCESS when it is done).
uint32_t GetOverlappedResult(tOverlapped* overlapped, uint32_t* items);
bool CloseContentEnumerator(uint32_t enumerator);

// Mounts the package into the place (0..15); ERROR_IO_PENDING or a failure code.
uint32_t MountContent(int32_t place, const tContentData& data, tOverlapped* overlapped);
// The mounted package's root folder, terminated: ERROR_SUCCESS, or a failure code when the place holds
// none or the folder does not fit.
uint32_t GetContentRoot(int32_t place, char16_t* root, size_t units);
// A file of the mounted package, by a plain name (no separators, no ".."), for reading; null when absent.
struct tContentFile;
tContentFile* OpenContentFile(int32_t place, const char* name);
// Bytes read, at most size; 0 at the end or on failure.
size_t ReadContentFile(tContentFile* file, void* buffer, size_t size);
void CloseContentFile(tContentFile* file);
bool CloseContent(int32_t place);
bool IsContentMounted(int32_t place);

}  // namespace online
