// File services the game expects of its operating system: files opened for overlapped, unbuffered
// transfers whose completion routines run in the issuing thread's next alertable wait, the disk
// sector size, attributes, directory searches, file times in 100-ns units from 1601, and the game's
// paths ('\' or '/', a case-blind match when the exact path is not found).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace files {

// The error codes the game tests; every other failure of the system maps onto one of these.
constexpr uint32_t ERROR_NONE = 0;
constexpr uint32_t ERROR_FILE_NOT_FOUND = 2;
constexpr uint32_t ERROR_PATH_NOT_FOUND = 3;
constexpr uint32_t ERROR_TOO_MANY_OPEN_FILES = 4;
constexpr uint32_t ERROR_ACCESS_DENIED = 5;
constexpr uint32_t ERROR_INVALID_HANDLE = 6;
constexpr uint32_t ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr uint32_t ERROR_SHARING_VIOLATION = 32;
constexpr uint32_t ERROR_HANDLE_EOF = 38;
constexpr uint32_t ERROR_FILE_EXISTS = 80;
constexpr uint32_t ERROR_INVALID_PARAMETER = 87;
constexpr uint32_t ERROR_DISK_FULL = 112;
constexpr uint32_t ERROR_FILENAME_TOO_LONG = 206;
constexpr uint32_t ERROR_IO_DEVICE = 1117;

// The longest path the game's records hold, terminator included.
constexpr size_t MAX_PATH_LENGTH = 260;

// Open modes numbered as the game numbers them:
//   READ: read access, others may read, the file must exist;
//   WRITE: write access, no sharing, the file is created or emptied;
//   READ_WRITE: read and write access, others may read, the file is created or emptied;
//   NONE: no access; the open fails.
// A file open for writing excludes every other open of it, as a file shared for reading only would.
constexpr int32_t OPEN_NONE = 0;
constexpr int32_t OPEN_READ = 1;
constexpr int32_t OPEN_WRITE = 2;
constexpr int32_t OPEN_READ_WRITE = 3;

class cFile;

// Null on failure, with the reason in error.
cFile* Open(const char* path, int32_t mode, uint32_t* error);
void Close(cFile* file);

// A transfer's completion: error 0 with the bytes moved, ERROR_HANDLE_EOF with 0 bytes for a read
// that starts at or past the end, or another code. It runs on the thread that issued the transfer,
// in that thread's next alertable wait, never inside the call that issued it.
using tCompletion = void (*)(uint32_t error, uint32_t bytes, void* context);

// Positional transfers of exactly the bytes asked (a read stops early only at the end of the file).
// False, with the reason in error, when the transfer cannot be issued; its completion then never runs.
bool ReadAt(cFile* file, uint64_t offset, void* buffer, uint32_t size, tCompletion completion, void* context,
            uint32_t* error);
bool WriteAt(cFile* file, uint64_t offset, const void* buffer, uint32_t size, tCompletion completion, void* context,
             uint32_t* error);
bool SetLength(cFile* file, uint64_t length, uint32_t* error);
bool GetSize(cFile* file, uint64_t* size);
// Makes everything written to the file durable before a rename publishes it.
bool FlushFile(cFile* file, uint32_t* error);
// Tests make the next write put only the given number of bytes on the disk and then fail with the code
// (0 clears), as a full disk or a lost device would part-way through.
void InjectWriteFailure(uint32_t bytesBeforeFailure, uint32_t code);

// Tests observe the transfers as they are issued: kind 0 read, 1 write.
using tTransferTrace = void (*)(int32_t kind, uint64_t offset, uint32_t size);
void SetTransferTrace(tTransferTrace trace);

// The sector size that unbuffered transfers are aligned to: the block size of the working folder's
// file system, at least 512, unless set. Setting 0 restores that default.
uint32_t GetSectorSize();
void SetSectorSize(uint32_t size);

// ---- By name ----
struct tFileInfo {
    bool mIsDirectory;
    uint64_t mSize;
    uint64_t mLastWriteTime;  // file time
};
bool GetInfo(const char* path, tFileInfo* info);
bool DeleteFile(const char* path);
// Renames a file over another in one step: a reader sees the old file or the new one, never a mix.
bool ReplaceFile(const char* from, const char* to, uint32_t* error);
// Opens (creating when missing) without sharing, sets the end of the file at the length, closes.
bool TruncateFile(const char* path, uint64_t length, uint32_t* error);
// The run-time library's buffered stream on a game path ("wb", "w", "rb" ...); null on failure.
std::FILE* OpenStream(const char* path, const char* mode);

// ---- Directory searches ----
// The entries of a folder in a fixed order (byte order of their names, "." and ".." included) whose
// names match the last part of the pattern case-blind ('*' any run, '?' one character).
struct tFindData {
    char mName[MAX_PATH_LENGTH];
    bool mIsDirectory;  // of what a symbolic link names
    bool mIsLink;       // the entry is a symbolic link (to a folder or a file)
    uint64_t mSize;
    uint64_t mLastWriteTime;
};
class cFind;
cFind* FindFirst(const char* pattern, tFindData* data);  // null when nothing matches
bool FindNext(cFind* find, tFindData* data);             // false after the last entry
void FindClose(cFind* find);

// ---- Times ----
// A file time counts 100-ns units since 1601-01-01 UTC.
constexpr uint64_t FILE_TIME_UNIX_EPOCH_SECONDS = 11644473600ull;
uint64_t UnixToFileTime(int64_t seconds, int64_t nanoseconds);
uint64_t GetSystemTimeAsFileTime();

struct tSystemTime {
    uint16_t mYear;
    uint16_t mMonth;      // 1..12
    uint16_t mDayOfWeek;  // 0 Sunday
    uint16_t mDay;        // 1..31
    uint16_t mHour;
    uint16_t mMinute;
    uint16_t mSecond;
    uint16_t mMilliseconds;
};
bool FileTimeToSystemTime(uint64_t fileTime, tSystemTime* time);

// ---- Paths ----
// Turns a game path into one this system opens: either separator becomes '/', and a part that is not
// found exactly is matched case-blind against its folder (each folder's listing is kept until the
// folder changes). Parts that match nothing stay as given, so a file can be created under them.
// False when the result does not fit.
bool ResolvePath(const char* path, char* out, size_t outSize);

}  // namespace files
