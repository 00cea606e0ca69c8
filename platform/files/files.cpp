// POSIX implementation of the file services. Transfers are performed with pread/pwrite when issued and
// their completions queued to the issuing thread, so a completion never runs inside the issuing call
// and the caller's alertable wait sees it exactly as it would an overlapped transfer's.
#include "platform/files/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "platform/kernel/kernel.h"

namespace files {

// Owns one open descriptor, which Close gives back. A value of -1 means none, and the transfer
// calls answer it with ERROR_INVALID_HANDLE.
class cFile {
public:
    int mDescriptor = -1;
};

// A search is a snapshot: FindFirst gathers every match at once, and FindNext only steps mNext
// through them, so later changes to the folder do not show.
class cFind {
public:
    std::vector<tFindData> mEntries;
    size_t mNext = 0;
};

namespace {

std::atomic<tTransferTrace> gTransferTrace{nullptr};
// Guards the three values below, which describe one armed failure and must be read and changed
// together.
std::mutex gWriteFailureLock;
bool gWriteFailureArmed = false;
uint32_t gWriteFailureBytes = 0;
uint32_t gWriteFailureCode = 0;
// 0 means not set, so GetSectorSize asks the file system.
std::atomic<uint32_t> gSectorSize{0};

// Folds errno values into the codes of files.h. Several causes share a code: a read-only file
// system and a directory opened for writing both read as ERROR_ACCESS_DENIED. Call it before
// anything else can change errno, close included.
uint32_t MapErrno(int code) {
    switch (code) {
        case 0: return ERROR_NONE;
        case ENOENT: return ERROR_FILE_NOT_FOUND;
        case ENOTDIR: return ERROR_PATH_NOT_FOUND;
        case EMFILE:
        case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
        case EACCES:
        case EPERM:
        case EISDIR:
        case EROFS: return ERROR_ACCESS_DENIED;
        case EBADF: return ERROR_INVALID_HANDLE;
        case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
        case EWOULDBLOCK: return ERROR_SHARING_VIOLATION;
        case EEXIST: return ERROR_FILE_EXISTS;
        case EINVAL:
        case EFAULT:
        case EOVERFLOW:
        case EFBIG: return ERROR_INVALID_PARAMETER;
        case ENOSPC:
        case EDQUOT: return ERROR_DISK_FULL;
        case ENAMETOOLONG: return ERROR_FILENAME_TOO_LONG;
        // EIO and everything not listed above end here, so a failure never maps to ERROR_NONE.
        default: return ERROR_IO_DEVICE;
    }
}

// Callers may pass a null error when they do not want the reason, as OpenStream does.
void SetError(uint32_t* error, uint32_t value) {
    if (error) *error = value;
}

// Folds ASCII letters only and ignores the locale; bytes of accented or multi-byte characters must
// match exactly.
char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldCase(a[i]) != FoldCase(b[i])) return false;
    return true;
}

// The whole name must match, not a part of it. With "a*c" and "abcbc", the star first takes "b",
// the 'c' matches, but text is left over; the retries then let the star take "bcb", and the last
// 'c' ends both strings.
bool MatchWildcard(const char* pattern, const char* name) {
    // Iterative '*' matching with one backtrack point: linear enough for file names.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        if (*pattern == '?' || (*pattern != '*' && *pattern && FoldCase(*pattern) == FoldCase(*name))) {
            ++pattern;
            ++name;
        } else if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (star) {
            // Mismatch after a star: let the star take one more character and try the rest of the
            // pattern again from there. Only the latest star is kept, because an earlier one never
            // needs to take more once a later one is reached.
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == '*') ++pattern;
    // The name is used up, so what is left of the pattern must have been stars alone.
    return *pattern == '\0';
}

uint64_t StatWriteTime(const struct stat& info) { return UnixToFileTime(info.st_mtim.tv_sec, info.st_mtim.tv_nsec); }

// ---- Case-blind path resolution ----

struct tFolderListing {
    // The folder's modification time belonging to mNames; a different time on disk makes the
    // listing stale.
    struct timespec mChanged;
    std::vector<std::string> mNames;  // sorted
};

std::mutex& ListingLock() {
    // Never destroyed: paths may be resolved during exit. Made in place, so it takes no heap's memory.
    alignas(std::mutex) static unsigned char storage[sizeof(std::mutex)];
    static std::mutex* lock = new (storage) std::mutex;
    return *lock;
}

// Cached listings keyed by resolved folder path, with the empty key for the working folder. Use
// the map, and references into it, only while ListingLock is held.
std::map<std::string, tFolderListing>& Listings() {
    static auto* listings = new std::map<std::string, tFolderListing>;
    return *listings;
}

// An empty folder name means the working folder. The names come back in byte order, which fixes
// the order of searches and of case-blind matches. When the folder cannot be opened, the old
// contents of names stay untouched.
bool ReadFolder(const std::string& folder, std::vector<std::string>* names) {
    DIR* directory = opendir(folder.empty() ? "." : folder.c_str());
    if (!directory) return false;
    names->clear();
    while (struct dirent* entry = readdir(directory)) names->emplace_back(entry->d_name);
    closedir(directory);
    std::sort(names->begin(), names->end());
    return true;
}

// The actual name in the folder that matches the part case-blind; empty when none does.
std::string MatchInFolder(const std::string& folder, const std::string& part) {
    struct stat info;
    // This runs before the lock is taken and before the map is touched, so a path that is no
    // folder never gets a cache entry.
    if (stat(folder.empty() ? "." : folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::string();
    // The listings are the layer's own memory: they outlive whatever the game was doing when a folder
    // was first read.
    const kernel::cSystemMemoryHold<std::mutex> lock(ListingLock());
    tFolderListing& listing = Listings()[folder];
    // An entry just made by operator[] has no names, which forces its first read. After that the
    // folder is read again only when its modification time differs, down to the nanosecond.
    if (listing.mNames.empty() || listing.mChanged.tv_sec != info.st_mtim.tv_sec ||
        listing.mChanged.tv_nsec != info.st_mtim.tv_nsec) {
        if (!ReadFolder(folder, &listing.mNames)) return std::string();
        // The time stored is the one taken before the read. If the folder changes in between, the
        // stored time is the older one, and the next lookup reads the folder again.
        listing.mChanged = info.st_mtim;
    }
    // Names are sorted by byte, so when two differ only in case the first in that order wins:
    // "DATA" before "data".
    for (const std::string& name : listing.mNames)
        if (EqualNoCase(name, part)) return name;
    return std::string();
}

bool Exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// Walks the path part by part, replacing each part that does not exist as written with its
// case-blind match. If the disk holds "data/Maps", then "DATA\maps\new.bin" becomes
// "data/Maps/new.bin": two parts are matched, and the last stays as given because nothing matches
// it. The path must not be null.
std::string Resolve(const char* path) {
    std::string given(path);
    for (char& c : given)
        if (c == '\\') c = '/';
    // An exact hit skips the walk, so a file spelled exactly is preferred over one differing in
    // case.
    if (given.empty() || Exists(given)) return given;

    std::string resolved;
    size_t position = 0;
    if (given[0] == '/') {
        resolved = "/";
        position = 1;
    }
    // Turns false at the first part without a match; the remaining parts are then copied without
    // touching the disk.
    bool matching = true;
    while (position <= given.size()) {
        size_t end = given.find('/', position);
        if (end == std::string::npos) end = given.size();
        std::string part = given.substr(position, end - position);
        std::string folder = resolved;
        // Drops the trailing '/' so that a folder has one key in the listing cache, but keeps the
        // root as "/".
        if (!folder.empty() && folder.back() == '/' && folder.size() > 1) folder.pop_back();
        std::string candidate = resolved + part;
        // Empty parts, from doubled or trailing separators, and the dot parts are copied as they
        // are. A part that exists exactly needs no listing.
        if (matching && !part.empty() && part != "." && part != ".." && !Exists(candidate)) {
            std::string actual = MatchInFolder(folder, part);
            if (actual.empty())
                matching = false;  // nothing below a missing part can match
            else
                candidate = resolved + actual;
        }
        resolved = candidate;
        if (end < given.size()) resolved += '/';
        position = end + 1;
    }
    return resolved;
}

// ---- Opening ----

// Only regular files are opened: a pipe, a device or a socket where a game file should be would block
// the open or the reads for ever. The open itself never waits (no blocking on a pipe's other end);
// what it finds is then checked. Such a path reads as missing, with a line in the log.
int OpenRegularFile(const std::string& resolved, int flags, mode_t permissions, uint32_t* error) {
    // Callers must not put O_TRUNC in flags: the type of the file is checked only after the open,
    // and they empty it themselves once this has succeeded.
    int descriptor = open(resolved.c_str(), flags | O_NONBLOCK | O_CLOEXEC, permissions);
    const int openError = descriptor < 0 ? errno : 0;
    struct stat info;
    if (descriptor >= 0 && fstat(descriptor, &info) != 0) {
        // The code is taken before close, which may overwrite errno.
        SetError(error, MapErrno(errno));
        close(descriptor);
        return -1;
    }
    // Opening a directory for reading succeeds, while opening it for writing fails with EISDIR.
    // This check gives both the same ERROR_ACCESS_DENIED.
    if (descriptor >= 0 && S_ISDIR(info.st_mode)) {
        close(descriptor);
        SetError(error, ERROR_ACCESS_DENIED);
        return -1;
    }
    // No reader on a pipe opened for writing, or a socket, fails the open itself with ENXIO.
    if ((descriptor < 0 && openError == ENXIO) || (descriptor >= 0 && !S_ISREG(info.st_mode))) {
        if (descriptor >= 0) close(descriptor);
        std::fprintf(stderr, "files: \"%s\" is not a regular file; it is treated as missing\n", resolved.c_str());
        std::fflush(stderr);
        SetError(error, ERROR_FILE_NOT_FOUND);
        return -1;
    }
    if (descriptor < 0) {
        SetError(error, MapErrno(openError));
        return -1;
    }
    const int statusFlags = fcntl(descriptor, F_GETFL);
    // O_NONBLOCK was only for the open. Clearing just that bit of the flags read back keeps the
    // others, such as O_APPEND for an appending stream.
    if (statusFlags != -1) fcntl(descriptor, F_SETFL, statusFlags & ~O_NONBLOCK);
    SetError(error, ERROR_NONE);
    return descriptor;
}

// ---- Completions ----

struct tPendingCompletion {
    tCompletion mRoutine;
    void* mContext;
    uint32_t mError;
    uint32_t mBytes;
};

void RunPendingCompletion(void* context) {
    tPendingCompletion* pending = static_cast<tPendingCompletion*>(context);
    // Copied and freed first, so the record is already gone when the routine runs and perhaps
    // issues the next transfer.
    tPendingCompletion copy = *pending;
    delete pending;
    copy.mRoutine(copy.mError, copy.mBytes, copy.mContext);
}

// Hands a finished transfer's result to the current thread's queue. True means the routine will
// get the result, including a failed transfer's code; false means it will not run, and the reason
// is in issueError.
bool QueueToCaller(tCompletion routine, void* context, uint32_t error, uint32_t bytes, uint32_t* issueError) {
    tPendingCompletion* pending = new (std::nothrow) tPendingCompletion{routine, context, error, bytes};
    if (!pending) {
        SetError(issueError, ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    kernel::cCompletionQueue* queue = kernel::GetCurrentCompletionQueue();
    bool queued = kernel::QueueCompletion(queue, RunPendingCompletion, pending);
    // The queue is released whether or not the call was queued, so this must stay ahead of the
    // early return below.
    kernel::ReleaseCompletionQueue(queue);
    if (!queued) {
        // A refused record was not taken over by the queue and still belongs to this function.
        delete pending;
        SetError(issueError, ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    SetError(issueError, ERROR_NONE);
    return true;
}

void Trace(int32_t kind, uint64_t offset, uint32_t size) {
    // Loaded once, so the pointer tested is the pointer called even if SetTransferTrace changes it
    // meanwhile.
    tTransferTrace trace = gTransferTrace.load();
    if (trace) trace(kind, offset, size);
}

// The checks shared by ReadAt and WriteAt, made before the trace and any disk access, so a refused
// transfer leaves no sign of itself. A null buffer is accepted for size 0.
bool ValidTransfer(cFile* file, uint64_t offset, const void* buffer, uint32_t size, tCompletion completion,
                   uint32_t* error) {
    if (!file || file->mDescriptor < 0) {
        SetError(error, ERROR_INVALID_HANDLE);
        return false;
    }
    // Subtracting on the right avoids overflow in offset + size, and guarantees that every offset
    // + done in the transfer loops fits a signed 64-bit offset.
    if (!completion || (size > 0 && !buffer) || offset > static_cast<uint64_t>(INT64_MAX) - size) {
        SetError(error, ERROR_INVALID_PARAMETER);
        return false;
    }
    return true;
}

}  // namespace

// ---- Files ----

cFile* Open(const char* path, int32_t mode, uint32_t* error) {
    if (!path || !*path) {
        SetError(error, ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The three valid modes are numbered 1 to 3, so this range check refuses OPEN_NONE and unknown
    // numbers alike.
    if (mode < OPEN_READ || mode > OPEN_READ_WRITE) {
        SetError(error, ERROR_ACCESS_DENIED);
        return nullptr;
    }
    std::string resolved = Resolve(path);
    int flags = 0;
    if (mode == OPEN_READ) flags |= O_RDONLY;
    if (mode == OPEN_WRITE) flags |= O_WRONLY | O_CREAT;
    if (mode == OPEN_READ_WRITE) flags |= O_RDWR | O_CREAT;
    int descriptor = OpenRegularFile(resolved, flags, 0644, error);
    if (descriptor < 0) return nullptr;
    // Sharing: readers share with readers; a writer shares with nobody. The lock is taken before the
    // file is emptied so that a refused open changes nothing.
    if (flock(descriptor, (mode == OPEN_READ ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) {
        // A flock belongs to one open of the file, so two calls to Open conflict even within one
        // process. The lock goes away when the descriptor is closed.
        uint32_t code = errno == EWOULDBLOCK ? ERROR_SHARING_VIOLATION : MapErrno(errno);
        close(descriptor);
        SetError(error, code);
        return nullptr;
    }
    // Both writing modes start from an empty file; only OPEN_READ keeps the contents.
    if (mode != OPEN_READ && ftruncate(descriptor, 0) != 0) {
        uint32_t code = MapErrno(errno);
        close(descriptor);
        SetError(error, code);
        return nullptr;
    }
    cFile* file = new (std::nothrow) cFile;
    if (!file) {
        close(descriptor);
        SetError(error, ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    file->mDescriptor = descriptor;
    SetError(error, ERROR_NONE);
    return file;
}

void Close(cFile* file) {
    if (!file) return;
    if (file->mDescriptor >= 0) close(file->mDescriptor);
    delete file;
}

bool ReadAt(cFile* file, uint64_t offset, void* buffer, uint32_t size, tCompletion completion, void* context,
            uint32_t* error) {
    // Past this point a disk error no longer makes the call return false: it travels to the
    // completion as its error code.
    if (!ValidTransfer(file, offset, buffer, size, completion, error)) return false;
    Trace(0, offset, size);
    uint32_t done = 0;
    uint32_t result = ERROR_NONE;
    while (done < size) {
        ssize_t got =
            pread(file->mDescriptor, static_cast<char*>(buffer) + done, size - done, static_cast<off_t>(offset + done));
        if (got < 0) {
            // A signal arrived before any byte was moved; the same piece is asked for again.
            if (errno == EINTR) continue;
            result = MapErrno(errno);
            break;
        }
        // End of file. With 4096 bytes in the file, a read of 100 at offset 4050 completes with 46
        // bytes and no error.
        if (got == 0) break;
        done += static_cast<uint32_t>(got);
    }
    // Only a read that got nothing reports the end, such as one starting at offset 4096 in that
    // file. A read of size 0 completes without error.
    if (result == ERROR_NONE && done == 0 && size > 0) result = ERROR_HANDLE_EOF;
    return QueueToCaller(completion, context, result, done, error);
}

bool WriteAt(cFile* file, uint64_t offset, const void* buffer, uint32_t size, tCompletion completion, void* context,
             uint32_t* error) {
    // As in ReadAt, a false return means no completion, and disk errors go to the completion.
    if (!ValidTransfer(file, offset, buffer, size, completion, error)) return false;
    Trace(1, offset, size);
    uint32_t done = 0;
    uint32_t result = ERROR_NONE;
    uint32_t limit = size;
    {
        std::lock_guard<std::mutex> lock(gWriteFailureLock);
        if (gWriteFailureArmed) {
            // An armed failure is used up by one write, whichever thread issues it.
            gWriteFailureArmed = false;
            // With 100 bytes allowed, a write of 4096 puts 100 on the disk and then reports the
            // code. A write of 60 puts all 60 there and still reports it.
            limit = std::min(size, gWriteFailureBytes);
            result = gWriteFailureCode;
        }
    }
    // The code is set aside while the loop runs, since the loop uses result for real errors.
    const uint32_t injected = result;
    result = ERROR_NONE;
    while (done < limit) {
        ssize_t put = pwrite(file->mDescriptor, static_cast<const char*>(buffer) + done, limit - done,
                             static_cast<off_t>(offset + done));
        if (put < 0) {
            if (errno == EINTR) continue;
            result = MapErrno(errno);
            break;
        }
        // No progress and no errno to map; ending here keeps the loop from spinning.
        if (put == 0) {
            result = ERROR_DISK_FULL;
            break;
        }
        done += static_cast<uint32_t>(put);
    }
    // A real error met on the way takes precedence over the injected one.
    if (result == ERROR_NONE && injected != ERROR_NONE) result = injected;
    return QueueToCaller(completion, context, result, done, error);
}

bool SetLength(cFile* file, uint64_t length, uint32_t* error) {
    if (!file || file->mDescriptor < 0) {
        SetError(error, ERROR_INVALID_HANDLE);
        return false;
    }
    if (length > static_cast<uint64_t>(INT64_MAX)) {
        SetError(error, ERROR_INVALID_PARAMETER);
        return false;
    }
    // Growing the file this way fills the new part with zero bytes.
    if (ftruncate(file->mDescriptor, static_cast<off_t>(length)) != 0) {
        SetError(error, MapErrno(errno));
        return false;
    }
    SetError(error, ERROR_NONE);
    return true;
}

bool GetSize(cFile* file, uint64_t* size) {
    struct stat info;
    // On failure *size is left as it was.
    if (!file || !size || fstat(file->mDescriptor, &info) != 0) return false;
    *size = static_cast<uint64_t>(info.st_size);
    return true;
}

void SetTransferTrace(tTransferTrace trace) { gTransferTrace.store(trace); }

bool FlushFile(cFile* file, uint32_t* error) {
    if (!file || file->mDescriptor < 0) {
        SetError(error, ERROR_INVALID_HANDLE);
        return false;
    }
    if (fsync(file->mDescriptor) != 0) {
        SetError(error, MapErrno(errno));
        return false;
    }
    SetError(error, ERROR_NONE);
    return true;
}

void InjectWriteFailure(uint32_t bytesBeforeFailure, uint32_t code) {
    std::lock_guard<std::mutex> lock(gWriteFailureLock);
    // ERROR_NONE disarms a failure that no write has used yet.
    gWriteFailureArmed = code != ERROR_NONE;
    gWriteFailureBytes = bytesBeforeFailure;
    gWriteFailureCode = code;
}

// The default is worked out on each call and not stored, so it follows a change of working folder,
// and setting 0 brings it back. A block size of 4096 is returned as such, and anything up to 512
// gives 512.
uint32_t GetSectorSize() {
    uint32_t size = gSectorSize.load();
    if (size != 0) return size;
    struct stat info;
    size = 512;
    if (stat(".", &info) == 0 && info.st_blksize > 512) size = static_cast<uint32_t>(info.st_blksize);
    return size;
}

void SetSectorSize(uint32_t size) { gSectorSize.store(size); }

// ---- By name ----

bool GetInfo(const char* path, tFileInfo* info) {
    if (!path || !*path || !info) return false;
    struct stat status;
    // stat follows symbolic links, so the details are those of the link's target.
    if (stat(Resolve(path).c_str(), &status) != 0) return false;
    info->mIsDirectory = S_ISDIR(status.st_mode);
    info->mSize = static_cast<uint64_t>(status.st_size);
    info->mLastWriteTime = StatWriteTime(status);
    return true;
}

bool DeleteFile(const char* path) {
    if (!path || !*path) return false;
    std::string resolved = Resolve(path);
    struct stat status;
    // The check follows a link but unlink does not: for a link to a file, the link goes and its
    // target stays. A link to a folder is refused like the folder itself.
    if (stat(resolved.c_str(), &status) != 0 || S_ISDIR(status.st_mode)) return false;
    return unlink(resolved.c_str()) == 0;
}

bool ReplaceFile(const char* from, const char* to, uint32_t* error) {
    if (!from || !*from || !to || !*to) {
        SetError(error, ERROR_INVALID_PARAMETER);
        return false;
    }
    // Resolving the target as well makes the rename land on an existing file whose name differs
    // only in case, so no second file appears beside it. Both names must be on one file system, or
    // rename fails.
    if (rename(Resolve(from).c_str(), Resolve(to).c_str()) != 0) {
        SetError(error, MapErrno(errno));
        return false;
    }
    SetError(error, ERROR_NONE);
    return true;
}

bool TruncateFile(const char* path, uint64_t length, uint32_t* error) {
    if (!path || !*path || length > static_cast<uint64_t>(INT64_MAX)) {
        SetError(error, ERROR_INVALID_PARAMETER);
        return false;
    }
    int descriptor = OpenRegularFile(Resolve(path), O_WRONLY | O_CREAT, 0644, error);
    if (descriptor < 0) return false;
    // From here the first failure is kept in code and the function runs on to the single close,
    // which also drops the lock.
    uint32_t code = ERROR_NONE;
    if (flock(descriptor, LOCK_EX | LOCK_NB) != 0)
        code = errno == EWOULDBLOCK ? ERROR_SHARING_VIOLATION : MapErrno(errno);
    else if (ftruncate(descriptor, static_cast<off_t>(length)) != 0)
        code = MapErrno(errno);
    // A failing close is reported only when nothing failed before it.
    if (close(descriptor) != 0 && code == ERROR_NONE) code = MapErrno(errno);
    SetError(error, code);
    return code == ERROR_NONE;
}

std::FILE* OpenStream(const char* path, const char* mode) {
    if (!path || !*path || !mode) return nullptr;
    // The run-time library's modes: r, w or a, then '+' for both directions; 'b' means nothing here
    // and 'x' makes a creating open fail when the file exists.
    const bool update = std::strchr(mode, '+') != nullptr;
    // Without '+', each case below adds its one-way access flag; with it, O_RDWR already covers
    // both directions.
    int flags = update ? O_RDWR : 0;
    bool empty = false;
    switch (mode[0]) {
        case 'r': flags |= update ? 0 : O_RDONLY; break;
        case 'w':
            flags |= (update ? 0 : O_WRONLY) | O_CREAT;
            empty = true;
            break;
        case 'a': flags |= (update ? 0 : O_WRONLY) | O_CREAT | O_APPEND; break;
        default: return nullptr;
    }
    // For 'r' an 'x' is ignored, since that mode never creates a file.
    if (mode[0] != 'r' && std::strchr(mode, 'x') != nullptr) flags |= O_EXCL;
    // Created as the run-time library would: readable and writable by all, less the process's mask.
    int descriptor = OpenRegularFile(Resolve(path), flags, 0666, nullptr);
    if (descriptor < 0) return nullptr;
    // Emptied only once it is known to be a regular file.
    if (empty && ftruncate(descriptor, 0) != 0) {
        close(descriptor);
        return nullptr;
    }
    // The mode is rebuilt without 'b' and 'x', which have done their work by now. fdopen does not
    // empty the file for "w", which is why that is done above.
    const char* streamMode = mode[0] == 'r'   ? (update ? "r+" : "r")
                             : mode[0] == 'w' ? (update ? "w+" : "w")
                                              : (update ? "a+" : "a");
    std::FILE* stream = fdopen(descriptor, streamMode);
    // On success the stream owns the descriptor and fclose closes it; on failure it is still ours.
    if (!stream) close(descriptor);
    return stream;
}

// ---- Directory searches ----

cFind* FindFirst(const char* pattern, tFindData* data) {
    if (!pattern || !*pattern || !data) return nullptr;
    std::string given(pattern);
    for (char& c : given)
        if (c == '\\') c = '/';
    // "Save\*.dat" splits into the folder "Save", which is resolved case-blind, and the name
    // pattern "*.dat". A pattern without a separator searches the working folder.
    size_t separator = given.rfind('/');
    std::string folder = separator == std::string::npos ? std::string() : given.substr(0, separator);
    std::string namePattern = separator == std::string::npos ? given : given.substr(separator + 1);
    // By convention "*.*" means every entry, but MatchWildcard would demand a dot and pass over a
    // name like "README".
    if (namePattern == "*.*") namePattern = "*";
    std::string resolvedFolder = folder.empty() ? std::string() : Resolve(folder.c_str());
    if (separator == 0) resolvedFolder = "/";

    std::vector<std::string> names;
    if (!ReadFolder(resolvedFolder, &names)) return nullptr;
    cFind* find = new (std::nothrow) cFind;
    if (!find) return nullptr;
    for (const std::string& name : names) {
        // A name must leave room for its terminator in mName: 259 bytes fit, and one of 260 or
        // more is left out.
        if (name.size() >= MAX_PATH_LENGTH || !MatchWildcard(namePattern.c_str(), name.c_str())) continue;
        std::string full = resolvedFolder.empty() ? name : (resolvedFolder == "/" ? "/" : resolvedFolder + "/") + name;
        struct stat status;
        // lstat looks at the entry itself to detect a link; for a link, the stat below then
        // replaces status with that of its target.
        if (lstat(full.c_str(), &status) != 0) continue;  // vanished
        const bool link = S_ISLNK(status.st_mode);
        if (link && stat(full.c_str(), &status) != 0) continue;  // a dangling link
        tFindData entry;
        std::memset(&entry, 0, sizeof(entry));
        std::memcpy(entry.mName, name.c_str(), name.size() + 1);
        entry.mIsLink = link;
        entry.mIsDirectory = S_ISDIR(status.st_mode);
        entry.mSize = entry.mIsDirectory ? 0 : static_cast<uint64_t>(status.st_size);
        entry.mLastWriteTime = StatWriteTime(status);
        find->mEntries.push_back(entry);
    }
    // A search object always holds at least one entry; no match and an unreadable folder both give
    // null.
    if (find->mEntries.empty()) {
        delete find;
        return nullptr;
    }
    *data = find->mEntries[0];
    // Entry 0 has just been handed out, so FindNext starts at 1.
    find->mNext = 1;
    return find;
}

bool FindNext(cFind* find, tFindData* data) {
    if (!find || !data || find->mNext >= find->mEntries.size()) return false;
    *data = find->mEntries[find->mNext++];
    return true;
}

void FindClose(cFind* find) { delete find; }

// ---- Times ----

uint64_t UnixToFileTime(int64_t seconds, int64_t nanoseconds) {
    // Moves the start from 1970 to 1601, then scales to 100-ns units and drops any remainder. For
    // 1 second and 250 ns: 11644473601 * 10000000 + 2 = 116444736010000002.
    return static_cast<uint64_t>(seconds + static_cast<int64_t>(FILE_TIME_UNIX_EPOCH_SECONDS)) * 10000000ull +
           static_cast<uint64_t>(nanoseconds / 100);
}

uint64_t GetSystemTimeAsFileTime() {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return UnixToFileTime(now.tv_sec, now.tv_nsec);
}

// Splits the time into whole days and the second of the day, then turns the day count into a date.
// Years are counted from March, which puts the leap day at the end of the year. Example for
// 1970-01-01: days is 134774 and z is 719468.
bool FileTimeToSystemTime(uint64_t fileTime, tSystemTime* time) {
    if (!time) return false;
    uint64_t totalMilliseconds = fileTime / 10000ull;
    uint64_t totalSeconds = totalMilliseconds / 1000ull;
    int64_t days = static_cast<int64_t>(totalSeconds / 86400ull);  // days since 1601-01-01, a Monday
    uint64_t secondOfDay = totalSeconds % 86400ull;
    // Civil date from a day count (proleptic Gregorian), counted here from 0000-03-01.
    int64_t z = days + 584694;  // 1601-01-01 is day 584694 after 0000-03-01
    // 146097 days make 400 Gregorian years, after which the calendar repeats. The example gives
    // era 4 and dayOfEra 135080.
    int64_t era = z / 146097;
    int64_t dayOfEra = z - era * 146097;
    // Takes out the leap days so that dividing by 365 gives the year: one off per 1460 days, one
    // back per century, and one off for the era's last day. Example: (135080 - 92 + 3 - 0) / 365 =
    // 369.
    int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Month 0 is March; the 153 days are the length of five months from March on. Day 306 of the
    // year gives month index 10, and the line below gives day 306 - 306 + 1 = 1.
    int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    int64_t day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    // Indexes 0 to 9 are March to December, 10 and 11 January and February. Those two belong to
    // the next calendar year, hence the 1 added below: 369 + 1600 + 1 = 1970.
    int64_t month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    // Refused before any field is written, so *time stays unchanged.
    if (year > 30827) return false;
    time->mYear = static_cast<uint16_t>(year);
    time->mMonth = static_cast<uint16_t>(month);
    time->mDay = static_cast<uint16_t>(day);
    // Day 0 was a Monday, which is 1 when Sunday is 0. Example: 134775 % 7 = 4, a Thursday.
    time->mDayOfWeek = static_cast<uint16_t>((days + 1) % 7);
    time->mHour = static_cast<uint16_t>(secondOfDay / 3600);
    time->mMinute = static_cast<uint16_t>(secondOfDay / 60 % 60);
    time->mSecond = static_cast<uint16_t>(secondOfDay % 60);
    time->mMilliseconds = static_cast<uint16_t>(totalMilliseconds % 1000);
    return true;
}

// ---- Paths ----

bool ResolvePath(const char* path, char* out, size_t outSize) {
    if (!path || !out || outSize == 0) return false;
    std::string resolved = Resolve(path);
    // The terminator needs a byte too: with outSize 4, "abc" fits and "abcd" does not. On failure
    // the caller gets an empty string, never a cut path.
    if (resolved.size() >= outSize) {
        out[0] = '\0';
        return false;
    }
    std::memcpy(out, resolved.c_str(), resolved.size() + 1);
    return true;
}

}  // namespace files
