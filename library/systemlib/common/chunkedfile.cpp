// The chunked file writer and reader over the asynchronous file system's handle forms.
#include "library/systemlib/common/chunkedfile.h"

#include <cstring>

#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/stringname.h"
#include "platform/files/files.h"

namespace {

// Streams a file in fixed-size chunks with one asynchronous read or write in flight at a time. The
// writer gathers bytes in a current chunk, queues full ones and sends them on Flush, when the
// queue is full, or on Close, which cuts the padded last chunk to length. The reader fills its
// queue on opening and reads on through Update; Read copies from the current chunk and waits only
// when the queue is empty. A chunk has one owner at a time: current, queue or operation. The calls
// test mCore, which is set only once opening succeeded.
uint8_t* AllocateChunk(uint32_t size) {
    return new (MAP_MISC, 0, MEM_PERM, cChunkedFileWriter::CHUNK_ALIGNMENT) uint8_t[size];
}

// The aligned delete must match the alignment AllocateChunk asked for.
void FreeChunk(uint8_t* chunk) {
    if (chunk) ::operator delete[](chunk, std::align_val_t(cChunkedFileWriter::CHUNK_ALIGNMENT));
}

// Waits, yielding, until the operation has finished; its final status, or ERROR without a handle.
int32_t WaitFor(int32_t handle) {
    cAsyncFileSystem* fileSystem = GetAsyncFileSystem();
    if (handle == INVALID_HANDLE || !fileSystem) return ASYNCFILESTATUS_ERROR;
    while (!fileSystem->IsFinished(handle)) SleepMs(0, false);
    // Only the status is taken; the caller still has to release the handle.
    tAsyncFileOperation operation;
    fileSystem->GetOperation(handle, &operation);
    return operation.mStatus;
}

// Opens the file and waits for the open; -1 when it could not be issued or failed.
int32_t OpenAndWait(const char* path, int32_t mode) {
    cAsyncFileSystem* fileSystem = GetAsyncFileSystem();
    if (!fileSystem) return INVALID_HANDLE;
    int32_t handle = fileSystem->OpenFile(path, mode);
    if (handle == INVALID_HANDLE) return INVALID_HANDLE;
    if (WaitFor(handle) != ASYNCFILESTATUS_DONE) {
        // Given back here on failure only; on success the same handle stands for the open file
        // until CloseAndRelease.
        fileSystem->ReleaseHandle(handle);
        return INVALID_HANDLE;
    }
    return handle;
}

// The flag is only raised, never cleared, so it can gather earlier errors too. The handle is
// released even when the close fails.
void CloseAndRelease(int32_t handle, bool* failed) {
    cAsyncFileSystem* fileSystem = GetAsyncFileSystem();
    if (handle == INVALID_HANDLE || !fileSystem) return;
    if (!fileSystem->CloseFile(handle) || WaitFor(handle) != ASYNCFILESTATUS_DONE) *failed = true;
    fileSystem->ReleaseHandle(handle);
}

}  // namespace

// ---- Writer ----

struct cChunkedFileWriter::tCore {
    // Has to stay allocated until its write has finished; Retire frees it.
    uint8_t* mChunkInFlight = nullptr;
    int32_t mWriteHandle = INVALID_HANDLE;
    int32_t mFileHandle = INVALID_HANDLE;
    // Counts whole chunks as they are issued, the padded last one included.
    uint64_t mBytesWritten = 0;
    uint32_t mChunkSize = 0;
    cQueue<uint8_t*> mChunkQueue;
    char mPath[PATH_LENGTH];
    bool mWait = false;
    bool mFailed = false;

    // A finished write still has to be retired before the next WriteChunk, which overwrites its
    // handle and chunk pointer.
    bool IsIdle() { return mWriteHandle == INVALID_HANDLE || GetAsyncFileSystem()->IsFinished(mWriteHandle); }
    // Takes the write in flight back: its status counted, its handle released, its chunk freed.
    void Retire() {
        if (mWriteHandle != INVALID_HANDLE) {
            if (WaitFor(mWriteHandle) != ASYNCFILESTATUS_DONE) {
                dbLog("cChunkedFileWriter: a write to \"%s\" failed\n", mPath);
                mFailed = true;
            }
            GetAsyncFileSystem()->ReleaseHandle(mWriteHandle);
            mWriteHandle = INVALID_HANDLE;
        }
        // Outside the test above, so a chunk whose write could not be started is freed as well.
        FreeChunk(mChunkInFlight);
        mChunkInFlight = nullptr;
    }
    void WriteChunk(uint8_t* chunk) {
        mChunkInFlight = chunk;
        mWriteHandle = GetAsyncFileSystem()->AppendToHandle(mFileHandle, mChunkSize, chunk);
        if (mWriteHandle == INVALID_HANDLE) {
            dbLog("cChunkedFileWriter: a write to \"%s\" could not be started\n", mPath);
            mFailed = true;
        }
        mBytesWritten += mChunkSize;
        // Only waits; the status is judged later, in Retire.
        if (mWait) WaitFor(mWriteHandle);
    }
};

// Opening waits even when wait is false; that flag concerns the writes. Each failure undoes what
// was built so far.
cChunkedFileWriter::cChunkedFileWriter(const char* path, bool wait, uint32_t chunkSize) : mChunkSize(chunkSize) {
    if (!path || chunkSize == 0 || !GetAsyncFileSystem()) {
        dbAssert(path && chunkSize > 0);
        return;
    }
    int32_t fileHandle = OpenAndWait(path, cAsyncFileSystem::OPEN_MODE_WRITE);
    if (fileHandle == INVALID_HANDLE) {
        dbLog("cChunkedFileWriter: could not open \"%s\"\n", path);
        return;
    }
    tCore* core = new (MAP_MISC, 0, MEM_PERM) tCore;
    uint8_t* current = AllocateChunk(chunkSize);
    if (!core || !current || !core->mChunkQueue.Init(QUEUE_SLOTS, MAP_MISC, 0, MEM_PERM)) {
        FreeChunk(current);
        delete core;
        bool failed = false;
        CloseAndRelease(fileHandle, &failed);
        return;
    }
    core->mFileHandle = fileHandle;
    core->mChunkSize = chunkSize;
    core->mWait = wait;
    // Kept because Close needs the path again to cut the file.
    SafeStrCopy(core->mPath, path, PATH_LENGTH);
    mCore = core;
    mCurrent = current;
    mFilled = 0;
}

// The result is lost here; a caller that must know whether the file is whole calls Close itself.
cChunkedFileWriter::~cChunkedFileWriter() {
    if (mCore) Close();
}

int32_t cChunkedFileWriter::GetNumQueuedChunks() const { return mCore ? mCore->mChunkQueue.Used() : 0; }

bool cChunkedFileWriter::QueueChunk(uint8_t* chunk) {
    // A full queue writes its oldest chunk first, so no chunk is ever dropped.
    while (mCore->mChunkQueue.Full()) {
        // Blocks until the write in flight is done, which keeps the number of chunks in memory
        // bounded.
        mCore->Retire();
        mCore->WriteChunk(mCore->mChunkQueue.Dequeue());
    }
    return mCore->mChunkQueue.Enqueue(chunk);
}

// A chunk that becomes exactly full is kept until more data comes. With chunks of 100 and 30 bytes
// held, writing 250 tops up with 70, queues that chunk, copies 100 into a chunk of its own and
// leaves 80 in the new current one.
bool cChunkedFileWriter::Write(const void* data, uint32_t size) {
    if (!mCore || !mCurrent || (size > 0 && !data)) return false;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    const uint32_t chunkSize = mChunkSize;
    if (mFilled > 0) {
        uint32_t count = chunkSize - mFilled < size ? chunkSize - mFilled : size;
        MemCopy(mCurrent + mFilled, bytes, count);
        mFilled += count;
        bytes += count;
        size -= count;
    }
    if (size > 0 && mFilled == chunkSize) {
        QueueChunk(mCurrent);
        mCurrent = AllocateChunk(chunkSize);
        mFilled = 0;
        if (!mCurrent) return false;
    }
    // The current chunk is empty whenever this loop runs, so queueing whole chunks past it keeps
    // the bytes in file order.
    while (size >= chunkSize) {
        uint8_t* chunk = AllocateChunk(chunkSize);
        if (!chunk) return false;
        MemCopy(chunk, bytes, chunkSize);
        QueueChunk(chunk);
        bytes += chunkSize;
        size -= chunkSize;
    }
    MemCopy(mCurrent + mFilled, bytes, size);
    mFilled += size;
    return true;
}

// Returns as soon as it meets a write still running and leaves the rest to a later call; in wait
// mode the queue empties in one go. The current chunk is not written.
void cChunkedFileWriter::Flush() {
    if (!mCore) return;
    while (!mCore->mChunkQueue.Empty()) {
        if (!mCore->IsIdle()) return;
        mCore->Retire();
        mCore->WriteChunk(mCore->mChunkQueue.Dequeue());
    }
}

// Keeps file order: the write in flight, the queue, then the current chunk. Errors are gathered in
// mFailed and do not stop the work, so handle and memory are released all the same.
bool cChunkedFileWriter::Close() {
    if (!mCore) return false;
    tCore* core = mCore;
    core->Retire();
    while (!core->mChunkQueue.Empty()) {
        core->WriteChunk(core->mChunkQueue.Dequeue());
        core->Retire();
    }
    // The current chunk goes whole, its unfilled tail zeroed: should the cut fail, the file holds
    // zeros past the data, never old heap bytes.
    if (mCurrent) {
        MemSet(mCurrent + mFilled, mChunkSize - mFilled, 0);
        core->WriteChunk(mCurrent);
        // The chunk now belongs to the write in flight, and Retire frees it.
        mCurrent = nullptr;
        core->Retire();
    }
    CloseAndRelease(core->mFileHandle, &core->mFailed);
    core->mFileHandle = INVALID_HANDLE;
    // The last chunk was counted whole, so its size comes off and its real filling is added: 3
    // chunks of 100 with 40 bytes in the last give 300 - 100 + 40 = 240.
    uint64_t length = core->mBytesWritten + mFilled >= mChunkSize ? core->mBytesWritten - mChunkSize + mFilled : 0;
    uint32_t error = 0;
    if (!files::TruncateFile(core->mPath, length, &error)) {
        dbLog("cChunkedFileWriter: could not cut \"%s\" to %llu bytes (error %u)\n", core->mPath,
              static_cast<unsigned long long>(length), error);
        core->mFailed = true;
    }
    bool succeeded = !core->mFailed;
    delete core;
    mCore = nullptr;
    mFilled = 0;
    return succeeded;
}

// ---- Reader ----

struct cChunkedFileReader::tCore {
    // Target of the read in flight. It moves to the queue when bytes arrive, otherwise it waits
    // for the next read or Close.
    uint8_t* mSpareChunk = nullptr;
    int32_t mReadHandle = INVALID_HANDLE;
    int32_t mFileHandle = INVALID_HANDLE;
    uint32_t mOffset = 0;
    uint32_t mChunkSize = CHUNK_SIZE;
    cQueue<tChunk> mChunkQueue;
    bool mReadPending = false;
    bool mEndOfFile = false;
    bool mWait = false;
    bool mFailed = false;

    bool StartRead() {
        if (!mSpareChunk) mSpareChunk = AllocateChunk(mChunkSize);
        // Running out of memory is final, while a missing handle below leaves mFailed clear and
        // can be retried.
        if (!mSpareChunk) {
            mFailed = true;
            return false;
        }
        mReadHandle = GetAsyncFileSystem()->ReadFromHandleInto(mFileHandle, mOffset, mChunkSize, mSpareChunk);
        if (mReadHandle == INVALID_HANDLE) return false;  // no free slot: tried again later
        mOffset += mChunkSize;
        mReadPending = true;
        return true;
    }
    // Takes a finished read: the chunk is queued with its useful bytes, a short read marks the end.
    void FinishRead() {
        cAsyncFileSystem* fileSystem = GetAsyncFileSystem();
        tAsyncFileOperation operation;
        fileSystem->GetOperation(mReadHandle, &operation);
        fileSystem->ReleaseHandle(mReadHandle);
        mReadHandle = INVALID_HANDLE;
        mReadPending = false;
        if (operation.mStatus != ASYNCFILESTATUS_DONE) {
            // A failed read is not the end of the file: the reader reports it.
            dbLog("cChunkedFileReader: a read failed at offset %u\n", mOffset - mChunkSize);
            mFailed = true;
            return;
        }
        uint32_t got = operation.mSize;
        if (got < mChunkSize) {
            // With chunks of 100 and a file of 250, the third read starts at 200 and gets 50, so
            // the offset goes back from 300 to 250.
            mOffset -= mChunkSize - got;
            mEndOfFile = true;
        }
        if (got > 0) {
            mChunkQueue.Enqueue(tChunk{mSpareChunk, got});
            mSpareChunk = nullptr;
        }
    }
    // The room found here is still there when the read finishes, since one read runs at a time and
    // only FinishRead adds chunks. FinishRead relies on this.
    bool CanReadAhead() const { return !mEndOfFile && !mFailed && !mChunkQueue.Full(); }
};

cChunkedFileReader::cChunkedFileReader(const char* path, bool wait) {
    if (!path || !GetAsyncFileSystem()) {
        dbAssert(path != nullptr);
        return;
    }
    tCore* core = new (MAP_MISC, 0, MEM_PERM) tCore;
    if (!core || !core->mChunkQueue.Init(QUEUE_SLOTS, MAP_MISC, 0, MEM_PERM)) {
        delete core;
        return;
    }
    core->mWait = wait;
    core->mFileHandle = OpenAndWait(path, cAsyncFileSystem::OPEN_MODE_READ);
    if (core->mFileHandle == INVALID_HANDLE) {
        dbLog("cChunkedFileReader: could not open \"%s\"\n", path);
        delete core;
        return;
    }
    mCore = core;
    // Fills the queue before returning, whatever wait says, so the first reads are served from
    // memory.
    while (core->CanReadAhead()) {
        if (!core->StartRead()) break;
        WaitFor(core->mReadHandle);
        core->FinishRead();
    }
}

cChunkedFileReader::~cChunkedFileReader() {
    if (mCore) Close();
}

bool cChunkedFileReader::HasFailed() const { return mCore && mCore->mFailed; }
// Looks at the queue alone: bytes of the current chunk may still be waiting for Read. After a
// failed read it stays false, so a loop on it must ask HasFailed too.
bool cChunkedFileReader::IsAtEnd() const { return !mCore || (mCore->mEndOfFile && mCore->mChunkQueue.Empty()); }
int32_t cChunkedFileReader::GetNumQueuedChunks() const { return mCore ? mCore->mChunkQueue.Used() : 0; }

uint32_t cChunkedFileReader::GetQueuedChunkBytes(int32_t position) const {
    if (!mCore || position < 0 || position >= mCore->mChunkQueue.Used()) return 0;
    // Walk a copy of the ring order without disturbing it.
    cQueue<tChunk>& queue = mCore->mChunkQueue;
    int32_t count = queue.Used();
    uint32_t result = 0;
    // Each chunk is taken out and put back, so the order is restored only after all count rounds;
    // leaving early would turn the queue.
    for (int32_t i = 0; i < count; ++i) {
        tChunk chunk = queue.Dequeue();
        if (i == position) result = chunk.mUseful;
        queue.Enqueue(chunk);
    }
    return result;
}

// Takes a finished read, then starts at most one new one. Without wait it does not block, so
// reading ahead advances only as often as this is called.
void cChunkedFileReader::Update() {
    if (!mCore) return;
    if (mCore->mReadPending && GetAsyncFileSystem()->IsFinished(mCore->mReadHandle)) mCore->FinishRead();
    if (!mCore->mReadPending && mCore->CanReadAhead()) mCore->StartRead();
    if (mCore->mWait && mCore->mReadPending) {
        WaitFor(mCore->mReadHandle);
        mCore->FinishRead();
    }
}

bool cChunkedFileReader::TakeNextChunk() {
    // Read ahead far enough to have a chunk, or learn that none will come.
    while (mCore->mChunkQueue.Empty()) {
        if (mCore->mReadPending) {
            WaitFor(mCore->mReadHandle);
            mCore->FinishRead();
        } else if (mCore->CanReadAhead()) {
            // Without a free handle it sleeps and tries again; if memory ran out, mFailed is set
            // and the next round returns false.
            if (!mCore->StartRead()) SleepMs(0, false);
        } else {
            return false;
        }
    }
    FreeChunk(mCurrent.mData);
    mCurrent = mCore->mChunkQueue.Dequeue();
    mConsumed = 0;
    return true;
}

// Gives fewer bytes than asked at the end of the file or after a failure; HasFailed tells them
// apart. With 10 bytes left in the current chunk, a read of 30 copies 10, takes the next chunk and
// copies 20.
uint32_t cChunkedFileReader::Read(void* destination, uint32_t size) {
    if (!mCore || (size > 0 && !destination)) return 0;
    uint8_t* out = static_cast<uint8_t*>(destination);
    uint32_t copied = 0;
    while (copied < size) {
        if (mConsumed >= mCurrent.mUseful && !TakeNextChunk()) break;
        uint32_t count = mCurrent.mUseful - mConsumed;
        if (count > size - copied) count = size - copied;
        MemCopy(out + copied, mCurrent.mData + mConsumed, count);
        mConsumed += count;
        copied += count;
    }
    return copied;
}

bool cChunkedFileReader::Close() {
    if (!mCore) return false;
    tCore* core = mCore;
    if (core->mReadPending) {
        // The read still writes into mSpareChunk, so it must end before that memory is freed and
        // the file closed. Its result is dropped.
        WaitFor(core->mReadHandle);
        GetAsyncFileSystem()->ReleaseHandle(core->mReadHandle);
        core->mReadPending = false;
    }
    CloseAndRelease(core->mFileHandle, &core->mFailed);
    while (!core->mChunkQueue.Empty()) FreeChunk(core->mChunkQueue.Dequeue().mData);
    FreeChunk(core->mSpareChunk);
    FreeChunk(mCurrent.mData);
    mCurrent = tChunk{nullptr, 0};
    bool succeeded = !core->mFailed;
    delete core;
    mCore = nullptr;
    return succeeded;
}
