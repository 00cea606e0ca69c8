// Whole-file writes in the background: callers fill a fixed ring of write requests and the writer's
// own thread hands them, one at a time and in order, to the asynchronous file system. Beside it, a
// plain synchronous text output file.
#pragma once

#include <cstdint>
#include <cstdio>

#include "library/systemlib/common/thread.h"

class cQueuedFileWriter {
public:
    static constexpr int32_t PATH_LENGTH = 128;

    enum : int32_t { STATE_QUEUED = 0, STATE_WRITING = 1, STATE_WRITTEN = 2, STATE_EMPTY = 3 };

    struct tWriteEntry {
        int32_t mState;
        char mPath[PATH_LENGTH];
        uint32_t mSize;
        const void* mData;  // the caller's; never freed here
        int32_t mHandle;    // the write's handle while writing, else -1
        int32_t mResult;    // how the last write ended: an ASYNCFILESTATUS value, -1 before any
    };

    explicit cQueuedFileWriter(int32_t queueLength);
    virtual ~cQueuedFileWriter();
    cQueuedFileWriter(const cQueuedFileWriter&) = delete;
    cQueuedFileWriter& operator=(const cQueuedFileWriter&) = delete;

    bool PreReserveMemory(uint32_t slotSize, bool fromMemorySystem);
    void FreePreReservedMemory();
    void* GetPreReservedSlot(int32_t index);

    // Waits while the entry at the add position is still taken, fills it and returns its index with the
    // ring's mutex still held; every call is followed by exactly one Unlock. A path that does not fit
    // the entry is refused (-1, the mutex held all the same) rather than written under a cut name.
    int32_t QueueWrite(const char* path, uint32_t size, const void* data);
    void Unlock();
    void SetEntryData(int32_t index, uint32_t size, const void* data);  // between QueueWrite and Unlock

    // A copy of an entry, taken under the ring's mutex.
    tWriteEntry GetEntry(int32_t index);

private:
    static uint32_t ThreadLoop(void* parameter);
    void Process();
    bool HasTakenEntries() const;

    int32_t mQueueLength;
    uint8_t* mPreReservedMemory = nullptr;
    bool mFromMemorySystem = false;
    uint32_t mSlotSize = 0;
    tWriteEntry* mEntries = nullptr;
    int32_t mProcessPosition = 0;
    int32_t mAddPosition = 0;
    cMutex mWriteQueueMutex;
    int32_t mThread = -1;
    volatile bool mQuit = false;
};

// A text file written synchronously.
class cFileOutput {
public:
    cFileOutput() = default;
    explicit cFileOutput(const char* path);
    virtual ~cFileOutput();
    cFileOutput(const cFileOutput&) = delete;
    cFileOutput& operator=(const cFileOutput&) = delete;

    virtual bool Open(const char* path);
    virtual bool Close();
    virtual bool Write(const void* data, uint32_t size);  // true when every byte was written
    bool IsOpen() const { return mFile != nullptr; }

private:
    std::FILE* mFile = nullptr;
};
