// The content-package stand-in over a folder of package folders. Requests complete on the first poll
// after they were made, never inside the call, so the caller's pending path always runs.
#include "platform/online/content.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "platform/files/files.h"

namespace online {

// Lists packages, mounts them into places and reads their files, with all shared state in one
// mutex-guarded tState. A caller creates an enumerator, requests records until none are left,
// mounts a record into a place, then asks for that place's root or opens files in it. The disk
// work of a request is done inside the call and its outcome noted in the caller's tOverlapped;
// GetOverlappedResult answers incomplete once and gives the result on the poll after. An injected
// failure is used up by the next call of its operation that gets past the checks placed before it.
struct tContentFile {
    std::FILE* mFile;
};

namespace {

// A snapshot taken when the enumerator is created, so later changes on disk do not shift it. It is
// exhausted once mNext reaches the number of names.
struct tEnumerator {
    std::vector<std::string> mPackages;
    size_t mNext = 0;
};

struct tState {
    // Guards every other member. It is not recursive, so the helpers that take a tState leave
    // locking to their callers.
    std::mutex mLock;
    std::string mFolder;
    bool mSignedIn = true;
    std::map<std::string, uint32_t> mFailures;
    std::map<uint32_t, tEnumerator> mEnumerators;
    // Handles count up from 1 and ResetContent does not restart them, so a handle from before a
    // reset is not mistaken for a new one.
    uint32_t mNextEnumerator = 1;
    // The root path of the package in each place; an empty string means the place is free.
    std::string mMounted[MAX_MOUNTED_CONTENT];
};

tState& State() {
    static tState state;
    return state;
}

// The injected code for the operation, consumed; 0 when none.
uint32_t TakeFailure(tState& state, const char* operation) {
    auto found = state.mFailures.find(operation);
    if (found == state.mFailures.end()) return 0;
    // Copied out first, because erasing the entry invalidates the iterator.
    const uint32_t code = found->second;
    state.mFailures.erase(found);
    return code;
}

// Leaves the request at state 1, from which GetOverlappedResult must be polled twice to reach the
// result.
void Complete(tOverlapped* overlapped, uint32_t result, uint32_t items) {
    overlapped->mState = 1;
    overlapped->mResult = result;
    overlapped->mItems = items;
}

// Folder names from the disk are used only as single path components.
bool IsPlainName(const char* name) {
    if (name == nullptr || name[0] == '\0') return false;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
    // A separator or a colon would let the joined path leave its folder, as "a/b" or "C:x" could.
    // Names that merely contain dots, such as "a..b", pass.
    for (const char* p = name; *p != '\0'; ++p) {
        if (*p == '/' || *p == '\\' || *p == ':') return false;
    }
    return true;
}

}  // namespace

void SetContentFolder(const char* path) {
    tState& state = State();
    std::lock_guard<std::mutex> lock(state.mLock);
    // Places already mounted keep their full old paths, while enumerators keep their names, which
    // MountContent then looks up under the new folder.
    state.mFolder = path ? path : "";
}

void SetUserSignedIn(bool signedIn) {
    tState& state = State();
    std::lock_guard<std::mutex> lock(state.mLock);
    state.mSignedIn = signedIn;
}

void InjectContentFailure(const char* operation, uint32_t code) {
    if (operation == nullptr) return;
    tState& state = State();
    std::lock_guard<std::mutex> lock(state.mLock);
    if (code == 0)
        state.mFailures.erase(operation);
    else
        state.mFailures[operation] = code;
}

void ResetContent() {
    tState& state = State();
    std::lock_guard<std::mutex> lock(state.mLock);
    state.mFailures.clear();
    state.mEnumerators.clear();
    // The content folder and the handle counter are kept.
    for (std::string& mounted : state.mMounted) mounted.clear();
    state.mSignedIn = true;
}

void* AllocateUserBuffer(size_t size) {
    tState& state = State();
    {
        // The lock covers only the sign-in check and is released before the allocation. A null
        // answer can also mean that memory ran out.
        std::lock_guard<std::mutex> lock(state.mLock);
        if (!state.mSignedIn || size == 0) return nullptr;
    }
    return ::operator new(size, std::nothrow);
}

// Pairs with the plain operator new in AllocateUserBuffer; null is allowed.
void FreeUserBuffer(void* buffer) { ::operator delete(buffer); }

uint32_t CreateContentEnumerator(uint32_t itemsPerRequest, uint32_t* enumerator) {
    if (enumerator == nullptr || itemsPerRequest == 0) return ERROR_INVALID_PARAMETER;
    *enumerator = INVALID_CONTENT_HANDLE;
    tState& state = State();
    std::lock_guard<std::mutex> lock(state.mLock);
    // From here on a failure leaves the caller with INVALID_CONTENT_HANDLE, which was stored
    // above.
    if (const uint32_t failure = TakeFailure(state, "enumerate")) return failure;
    if (!state.mSignedIn) return ERROR_NOT_LOGGED_ON;
    tEnumerator listing;
    if (!state.mFolder.empty()) {
        std::error_code error;
        // A missing or unreadable folder sets the error code and yields no entries, so the
        // enumerator is still created, with an empty list.
        for (const auto& entry : std::filesystem::directory_iterator(state.mFolder, error)) {
            std::error_code typeError;
            if (!entry.is_directory(typeError)) continue;
            // The field has 28 bytes with its terminator, so a name of 27 bytes is listed and one
            // of 28 is left out.
            const std::string name = entry.path().filename().string();
            // The record holds the name; a package whose folder name does not fit is not offered.
            if (IsPlainName(name.c_str()) && name.size() < sizeof(tContentData::mFolder))
                listing.mPackages.push_back(name);
        }
        // The directory gives its entries in no set order; sorting makes a package's index
        // repeatable while the folder is unchanged.
        std::sort(listing.mPackages.begin(), listing.mPackages.end());
    }
    *enumerator = state.mNextEnumerator++;
    state.mEnumerators[*enumerator] = std::move(listing);
    return ERROR_SUCCESS;
}

uint32_t EnumerateContent(uint32_t enumerator, tContentData* data, tOverlapped* overlapped) {
    if (data == nullptr || overlapped == nullptr) return ERROR_INVALID_PARAMETER;
    tState& state = State();
    std::lock_guard<std::mutex> lock(state.mLock);
    auto found = state.mEnumerators.find(enumerator);
    if (found == state.mEnumerators.end()) return ERROR_INVALID_HANDLE;
    // Returned without touching the overlapped request, so there is nothing to poll for.
    if (const uint32_t failure = TakeFailure(state, "request")) return failure;
    tEnumerator& listing = found->second;
    // The end is reported both in the return value and through the request. The record stays as it
    // was, and asking again gives the same answer.
    if (listing.mNext >= listing.mPackages.size()) {
        Complete(overlapped, ERROR_NO_MORE_FILES, 0);
        return ERROR_NO_MORE_FILES;
    }
    std::memset(data, 0, sizeof(*data));
    // The index is taken before mNext moves on: with three packages the second request stores 1
    // and leaves mNext at 2.
    data->mPackage = static_cast<int32_t>(listing.mNext);
    const std::string& name = listing.mPackages[listing.mNext++];
    // The extra byte is the terminator, which fits because longer names were dropped when the list
    // was made.
    std::memcpy(data->mFolder, name.c_str(), name.size() + 1);
    Complete(overlapped, ERROR_SUCCESS, 1);
    return ERROR_IO_PENDING;
}

uint32_t GetOverlappedResult(tOverlapped* overlapped, uint32_t* items) {
    if (overlapped == nullptr) return ERROR_INVALID_PARAMETER;
    if (overlapped->mState == OVERLAPPED_NO_ANSWER) return ERROR_IO_INCOMPLETE;
    if (overlapped->mState == 1) {
        // State 2 is final for this request, so further polls repeat the same result.
        overlapped->mState = 2;  // done on the next poll
        return ERROR_IO_INCOMPLETE;
    }
    if (overlapped->mState == 0) return ERROR_INVALID_PARAMETER;
    if (items) *items = overlapped->mItems;
    return overlapped->mResult;
}

bool CloseContentEnumerator(uint32_t enumerator) {
    tState& state = State();
    std::lock_guard<std::mutex> lock(state.mLock);
    return state.mEnumerators.erase(enumerator) != 0;
}

uint32_t MountContent(int32_t place, const tContentData& data, tOverlapped* overlapped) {
    if (place < 0 || place >= MAX_MOUNTED_CONTENT || overlapped == nullptr) return ERROR_INVALID_PARAMETER;
    tState& state = State();
    std::lock_guard<std::mutex> lock(state.mLock);
    if (const uint32_t failure = TakeFailure(state, "mount")) return failure;
    // One byte longer than the field and zeroed, so a record without a terminator still ends. The
    // name is checked again because the record comes back from the caller.
    char name[sizeof(data.mFolder) + 1] = {};
    std::memcpy(name, data.mFolder, sizeof(data.mFolder));
    if (!IsPlainName(name) || state.mFolder.empty()) return ERROR_INVALID_PARAMETER;
    const std::string root = state.mFolder + "/" + name;
    std::error_code error;
    if (!std::filesystem::is_directory(root, error)) return ERROR_FUNCTION_FAILED;
    // Replaces whatever the place held. The failures above leave an earlier mount in force.
    state.mMounted[place] = root;
    Complete(overlapped, ERROR_SUCCESS, 1);
    return ERROR_IO_PENDING;
}

uint32_t GetContentRoot(int32_t place, char16_t* root, size_t units) {
    if (place < 0 || place >= MAX_MOUNTED_CONTENT || root == nullptr || units == 0) return ERROR_INVALID_PARAMETER;
    tState& state = State();
    std::lock_guard<std::mutex> lock(state.mLock);
    if (const uint32_t failure = TakeFailure(state, "root")) return failure;
    const std::string& mounted = state.mMounted[place];
    if (mounted.empty()) return ERROR_INVALID_HANDLE;
    // The terminator needs a unit too: a root of 20 bytes takes 21.
    if (mounted.size() + 1 > units) return ERROR_INVALID_PARAMETER;
    // Paths are handed out as 16-bit units one byte each, which is what the game converts back.
    for (size_t i = 0; i < mounted.size(); ++i) root[i] = static_cast<unsigned char>(mounted[i]);
    // Bytes pass through unsigned char above, so 0xC3 becomes 0x00C3 and is not sign-extended to
    // 0xFFC3.
    root[mounted.size()] = 0;
    return ERROR_SUCCESS;
}

tContentFile* OpenContentFile(int32_t place, const char* name) {
    if (place < 0 || place >= MAX_MOUNTED_CONTENT || !IsPlainName(name)) return nullptr;
    std::string path;
    {
        tState& state = State();
        std::lock_guard<std::mutex> lock(state.mLock);
        if (TakeFailure(state, "open") != 0) return nullptr;
        if (state.mMounted[place].empty()) return nullptr;
        // The path is copied under the lock and the file opened after it is released, so a slow
        // disk does not hold up other calls.
        path = state.mMounted[place] + "/" + name;
    }
    // Opened first, then what was opened is checked: a check of the name before the open could pass for
    // a file that is replaced (by a pipe, a link) before the open.
    std::FILE* file = files::OpenStream(path.c_str(), "rb");
    if (file == nullptr) return nullptr;
    // The caller owns the file and ends it with CloseContentFile; unmounting the place does not
    // close it.
    return new tContentFile{file};
}

size_t ReadContentFile(tContentFile* file, void* buffer, size_t size) {
    if (file == nullptr || buffer == nullptr || size == 0) return 0;
    // A short count can mean the end of the file or an error; the two are not told apart.
    return std::fread(buffer, 1, size, file->mFile);
}

void CloseContentFile(tContentFile* file) {
    if (file == nullptr) return;
    std::fclose(file->mFile);
    delete file;
}

bool CloseContent(int32_t place) {
    if (place < 0 || place >= MAX_MOUNTED_CONTENT) return false;
    tState& state = State();
    std::lock_guard<std::mutex> lock(state.mLock);
    // Noted before the clear, so the answer tells whether anything was mounted.
    const bool wasMounted = !state.mMounted[place].empty();
    state.mMounted[place].clear();
    return wasMounted;
}

bool IsContentMounted(int32_t place) {
    if (place < 0 || place >= MAX_MOUNTED_CONTENT) return false;
    tState& state = State();
    std::lock_guard<std::mutex> lock(state.mLock);
    return !state.mMounted[place].empty();
}

}  // namespace online
