// The file producer and its pool of read callbacks. Lock order: the file members, then a packet, then
// the file queue. A read always fits its packet; a read that lands after its packet was reset, or after
// its file was replaced, is dropped.
#include "library/systemlib/common/fileproducer.h"

#include <cstring>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/stringname.h"
#include "library/systemlib/common/timer.h"

namespace {

// Turns queued files into asynchronous reads that land directly in stream packets. Fill works out
// the next range of the current file, takes a callback from a pool shared by all producers and
// issues the read; on completion the callback checks that the packet still expects it and hands
// over to OnReadFinished. That tells the sink, counts the read and, once a finished file has no
// reads outstanding, releases it and opens the next queued one. A file serial keeps late reads
// from being counted against a newer file.
class cFileProdCB : public cAsyncFileSystemWithCallbacks::cAsyncFileSystemCallback {
public:
    void OnFinished(const tAsyncFileOperation& operation) override;
    bool IsReady() override { return false; }

    cFileProducer* mProducer = nullptr;
    cStreamPacket* mPacket = nullptr;
    int32_t mFileIndex = -1;  // -1: free
    int32_t mRequestedSize = 0;
    uint32_t mGeneration = 0;  // the packet's generation when the read was issued
    uint32_t mFileSerial = 0;
    float mIssueTime = 0.0f;
};

cMutex& CallbackPoolMutex() {
    static cMutex mutex("cFileProdCB::mMutexCallbackPool");
    return mutex;
}

cFileProdCB gCallbackPool[cFileProducer::CALLBACK_POOL_SIZE];

// Claims the first free pool entry and records what OnFinished needs to judge the read later.
// Returns null when all 32 are in flight, which the caller must handle. mFileIndex leaves -1
// inside the lock, so two threads cannot claim the same entry.
cFileProdCB* TakeCallback(cFileProducer* producer, cStreamPacket* packet, int32_t size, uint32_t fileSerial) {
    cMutexLock lock(CallbackPoolMutex());
    for (cFileProdCB& callback : gCallbackPool) {
        if (callback.mFileIndex != -1) continue;
        callback.mProducer = producer;
        callback.mPacket = packet;
        callback.mFileIndex = 0;
        callback.mRequestedSize = size;
        callback.mGeneration = packet->GetGeneration();
        callback.mFileSerial = fileSerial;
        callback.mIssueTime = GetSecondsSinceStart();
        return &callback;
    }
    return nullptr;
}

void ReturnCallback(cFileProdCB* callback) {
    cMutexLock lock(CallbackPoolMutex());
    callback->mProducer = nullptr;
    callback->mPacket = nullptr;
    callback->mFileIndex = -1;
}

// Data counts only if the packet still has the generation noted at issue and is still filling;
// otherwise the result is dropped, but the handle and the pool entry are given back all the same.
void cFileProdCB::OnFinished(const tAsyncFileOperation& operation) {
    cFileProducer* producer;
    cStreamPacket* packet;
    {
        // The producer's destructor clears mProducer under this mutex, so the pointer is read
        // under it too; null means the producer is gone and the packet is left alone.
        cMutexLock lock(CallbackPoolMutex());
        producer = mProducer;
        packet = mPacket;
    }
    if (producer && packet) {
        packet->Lock();
        const bool current = packet->GetGeneration() == mGeneration && packet->GetStateUnlocked() == PACKET_FILLING;
        if (current) {
            int64_t filled = operation.mBytesDone;
            // Keeps the result within what was asked: with 4096 requested, a count of 5000 becomes
            // 4096 and a negative one becomes 0.
            if (filled > mRequestedSize) filled = mRequestedSize;
            if (filled < 0) filled = 0;
            packet->SetFilled(static_cast<int32_t>(filled));
        }
        // The packet is unlocked before OnReadFinished, because that takes the file-members mutex,
        // which comes before a packet in the lock order.
        packet->Unlock();
        if (current) producer->OnReadFinished(packet, mFileIndex, mFileSerial);
    }
    if (cAsyncFileSystem* fileSystem = GetAsyncFileSystem()) fileSystem->ReleaseHandle(operation.mHandle);
    // Must come last: once the entry is free, TakeCallback may refill its fields for another read.
    ReturnCallback(this);
}

}  // namespace

cFileProducer::cFileProducer() { mFileQueue.Init(MAX_FILE_REQUESTS, MAP_MISC, 0, MEM_PERM); }

cFileProducer::~cFileProducer() {
    Reset();
    // Reads still under way must not call back into a producer that is gone.
    cMutexLock lock(CallbackPoolMutex());
    // The entries stay taken, because mFileIndex is untouched; each returns to the pool when its
    // own read finishes.
    for (cFileProdCB& callback : gCallbackPool)
        if (callback.mProducer == this) callback.mProducer = nullptr;
}

void cFileProducer::SetSink(cStreamProducerSink* sink) {
    if (!mSink && sink) mSink = sink;
}

cStreamProducerSink* cFileProducer::ClearSink(cStreamProducerSink* sink) {
    cStreamProducerSink* previous = mSink;
    if (mSink == sink) mSink = nullptr;
    return previous;
}

void cFileProducer::SetStreamFileCache(cStreamFileCache* cache) {
    cMutexLock lock(mMutexCache);
    mStreamFileCache = cache;
}

bool cFileProducer::HasCurrentFile() {
    cMutexLock lock(mMutexFileMembers);
    return mCurrentFile >= 0;
}

uint32_t cFileProducer::GetReadsIssued() {
    cMutexLock lock(mMutexStatistics);
    return mReadsIssued;
}

int32_t cFileProducer::GetFreeCallbackCount() {
    cMutexLock lock(CallbackPoolMutex());
    int32_t count = 0;
    for (const cFileProdCB& callback : gCallbackPool) count += callback.mFileIndex == -1 ? 1 : 0;
    return count;
}

// Issues at most one read for the packet. The file-members mutex is held throughout, so a
// completion on another thread cannot compare the counts in OnReadFinished before this read has
// been added to them.
void cFileProducer::Fill(cStreamPacket* packet) {
    if (!packet) return;
    cMutexLock lock(mMutexFileMembers);
    if (mCurrentFile < 0) return;
    cAsyncFileSystem* fileSystem = GetAsyncFileSystem();
    cAsyncFileSystemWithCallbacks* callbacks = GetAsyncFileSystemWithCallbacks();
    if (!fileSystem || !callbacks || !packet->GetBuffer()) return;
    const int32_t capacity = packet->GetCapacity();
    const int32_t alignment = packet->GetStream() ? packet->GetStream()->GetPacketAlignment() : 1;
    if (capacity - alignment <= 0) return;

    uint32_t rounded = 0, shift = 0;
    fileSystem->GetAlignedRange(static_cast<uint32_t>(mFile.mPosition), static_cast<uint32_t>(capacity - alignment),
                                static_cast<uint32_t>(alignment), &rounded, &shift);
    int64_t n = rounded;
    // Never past the end of the data, nor past a loop's end, nor past the packet: the read lands at
    // buffer + shift.
    if (n > static_cast<int64_t>(mFile.mEnd) - mFile.mPosition) n = static_cast<int64_t>(mFile.mEnd) - mFile.mPosition;
    // With a loop end at 5000 and the position at 4000, a 2048-byte read is cut to 1000, so the
    // next one can begin exactly at the loop start.
    if (mFile.mLoopStart != -1 && mFile.mPosition < mFile.mLoopEnd && n > mFile.mLoopEnd - mFile.mPosition)
        n = mFile.mLoopEnd - mFile.mPosition;
    if (n > static_cast<int64_t>(capacity) - shift) n = static_cast<int64_t>(capacity) - shift;
    if (n <= 0) return;

    // Without a free callback the packet stays empty, so a later refill asks again.
    cFileProdCB* callback = TakeCallback(this, packet, static_cast<int32_t>(n), mFileSerial);
    if (!callback) return;

    bool queueEmpty;
    {
        cMutexLock queueLock(mMutexFileQueue);
        queueEmpty = mFileQueue.Empty();
    }
    // A looping file has no closing read, and a queued file would follow this one, so only the
    // final read of a lone, unlooped file is marked last.
    const bool last = queueEmpty && mFile.mPosition + n >= mFile.mEnd && mFile.mLoopStart == -1;
    // The packet must be in PACKET_FILLING before the read is issued, as OnFinished drops a
    // completion that finds another state.
    packet->Lock();
    packet->SetDataStart(static_cast<int32_t>(shift));
    packet->SetTag(mFile.mUserWord);
    packet->SetFilePosition(mFile.mPosition);
    packet->SetFileEnd(mFile.mEnd);
    packet->SetFilled(0);
    packet->SetState(PACKET_FILLING);
    packet->SetLast(last ? 1 : 0);
    packet->Unlock();

    int32_t handle =
        callbacks->ReadFromHandleInto(mFile.mHandle, mFile.mBaseOffset + mFile.mPosition, static_cast<int32_t>(n),
                                      packet->GetBuffer() + shift, callback, STREAM_THREAD_LIST);
    if (handle < 0) {
        ReturnCallback(callback);
        packet->SetState(PACKET_EMPTY);
        return;
    }
    {
        cMutexLock statisticsLock(mMutexStatistics);
        ++mReadsIssued;
    }
    ++mFile.mReadsIssued;
    mFile.mPosition += static_cast<int32_t>(n);
    if (mFile.mLoopStart != -1 && mFile.mPosition >= mFile.mLoopEnd)
        mFile.mPosition = mFile.mLoopStart;
    else if (mFile.mPosition >= mFile.mEnd)
        mFile.mEndReached = 1;
}

void cFileProducer::OnReadFinished(cStreamPacket* packet, int32_t fileIndex, uint32_t fileSerial) {
    cStreamProducerSink* sink = mSink;
    if (!sink || !packet) return;
    sink->OnPacketFilled(packet->GetStream(), packet->GetIndex(), packet->GetFilled());
    {
        cMutexLock lock(mMutexStatistics);
        ++mReadsCompleted;
    }
    if (fileIndex < 0) return;
    bool ended = false;
    {
        cMutexLock lock(mMutexFileMembers);
        if (mCurrentFile != fileIndex || fileSerial != mFileSerial) return;
        ++mFile.mReadsCompleted;
        // Reaching the end in Fill is not enough: with five reads issued and four back, the handle
        // is still in use, so the release waits for equal counts.
        if (mFile.mEndReached && mFile.mReadsCompleted == mFile.mReadsIssued) {
            ReleaseFileRecord();
            mCurrentFile = -1;
            StartNextQueuedFile();
            ended = mCurrentFile < 0;
        }
    }
    if (ended) sink->OnEndOfData(packet->GetStream(), packet->GetIndex());
}

// Gives the handle back to its source: a file opened here is closed and its handle released, while
// an archive handle returns to the stream file cache. The user word outlives the record, because
// Fill tags the packets of the next file with it too.
void cFileProducer::ReleaseFileRecord() {
    if (mFile.mHandle >= 0) {
        if (mFile.mOwnsHandle) {
            if (cAsyncFileSystem* fileSystem = GetAsyncFileSystem()) {
                if (fileSystem->CloseFile(mFile.mHandle)) fileSystem->WaitForOperation(mFile.mHandle, false);
                fileSystem->ReleaseHandle(mFile.mHandle);
            }
        } else {
            cMutexLock lock(mMutexCache);
            if (mStreamFileCache) mStreamFileCache->ReleaseReadHandle(mFile.mHandle);
        }
    }
    const uint32_t userWord = mFile.mUserWord;
    mFile = tFileRecord();
    mFile.mUserWord = userWord;
}

// Reading starts at 0 even with a loop, so data before the loop start is read once. A loop start
// of -1 means no loop; a loop end of -1 means the end of the data, so mEnd must be set beforehand.
// The new serial makes completions of the earlier file stale.
void cFileProducer::MakeCurrent(int32_t loopStart, int32_t loopEnd) {
    if (loopStart != -1) {
        mFile.mLoopStart = loopStart;
        mFile.mLoopEnd = loopEnd == -1 ? mFile.mEnd : loopEnd;
    }
    mFile.mPosition = 0;
    mCurrentFile = 0;
    ++mFileSerial;
}

// Queues a pointer to a slot in mFileRequests. An empty member name marks a plain file, which is
// how StartNextQueuedFile chooses the opener.
bool cFileProducer::QueueFile(const char* path, const char* memberName, int32_t loopStart, int32_t loopEnd) {
    if (!memberName) memberName = "";
    if (!path || !path[0] || strlen(path) >= static_cast<size_t>(MAX_PATH_LENGTH) ||
        strlen(memberName) >= static_cast<size_t>(MAX_PATH_LENGTH)) {
        dbLog("cFileProducer: refusing \"%s\" \"%s\": paths are kept in %d characters\n", path ? path : "", memberName,
              MAX_PATH_LENGTH - 1);
        return false;
    }
    cMutexLock lock(mMutexFileQueue);
    if (mFileQueue.Full()) return false;
    for (tFileRequest& request : mFileRequests) {
        if (!request.IsFree()) continue;
        SafeStrCopy(request.mPath, path, sizeof(request.mPath));
        SafeStrCopy(request.mMemberName, memberName, sizeof(request.mMemberName));
        request.mLoopStart = loopStart;
        request.mLoopEnd = loopEnd;
        return mFileQueue.Enqueue(&request);
    }
    return false;
}

// Opens the file now if none is current, waiting for the open to finish; otherwise queues it, and
// true then means only that it was accepted.
bool cFileProducer::OpenFile(const char* path, int32_t loopStart, int32_t loopEnd) {
    if (!path) return false;
    cMutexLock lock(mMutexFileMembers);
    if (mCurrentFile >= 0) return QueueFile(path, "", loopStart, loopEnd);
    cAsyncFileSystem* fileSystem = GetAsyncFileSystem();
    if (!fileSystem) return false;
    mFile.mHandleCopy = -2;
    // An open that could not even be started is a failure at once, never a wait.
    int32_t handle = fileSystem->OpenFile(path, cAsyncFileSystem::OPEN_MODE_READ);
    if (handle < 0) {
        mFile.mHandleCopy = -1;
        return false;
    }
    fileSystem->WaitForOperation(handle, false);
    tAsyncFileOperation operation;
    bool opened = fileSystem->GetOperation(handle, &operation) && operation.mStatus == ASYNCFILESTATUS_DONE;
    const uint32_t length = opened ? cFileSystem::GetFileLength(path, false) : 0;
    // The record is filled in before the outcome is tested, so that ReleaseFileRecord closes the
    // handle on failure.
    mFile.mHandle = mFile.mHandleCopy = handle;
    mFile.mOwnsHandle = 1;
    mFile.mBaseOffset = 0;
    mFile.mEnd = length > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int32_t>(length);
    if (!opened || mFile.mEnd <= 0) {
        ReleaseFileRecord();
        return false;
    }
    MakeCurrent(loopStart, loopEnd);
    return true;
}

bool cFileProducer::OpenArchiveMember(const char* path, const char* memberName, int32_t loopStart, int32_t loopEnd) {
    if (!path || !memberName) return false;
    cMutexLock lock(mMutexFileMembers);
    if (mCurrentFile >= 0) return QueueFile(path, memberName, loopStart, loopEnd);
    const uint32_t userWord = mFile.mUserWord;
    // mOwnsHandle stays 0 in the fresh record, which sends the handle back to the cache on
    // release.
    mFile = tFileRecord();
    mFile.mUserWord = userWord;
    tStreamMemberLocation location;
    bool located = false;
    {
        cMutexLock cacheLock(mMutexCache);
        located = mStreamFileCache && mStreamFileCache->LocateMember(memberName, path, location);
        if (located && (location.mStoredSize == 0 || location.mHandle < 0)) {
            if (location.mHandle >= 0) mStreamFileCache->ReleaseReadHandle(location.mHandle);
            located = false;
        }
    }
    if (!located) return false;
    mFile.mHandle = mFile.mHandleCopy = location.mHandle;
    mFile.mEnd = location.mStoredSize > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int32_t>(location.mStoredSize);
    mFile.mBaseOffset = location.mDataOffset;
    MakeCurrent(loopStart, loopEnd);
    if (mSink) mSink->OnDataResumed(mSink->GetStream());
    return true;
}

// Takes queued requests until one opens or none is left, so a file that fails to open is skipped.
// OnReadFinished calls this with the file-members mutex held and the openers take it again, so the
// mutex has to allow re-entry by its owner.
void cFileProducer::StartNextQueuedFile() {
    cMutexLock lock(mMutexFileMembers);
    while (mCurrentFile < 0) {
        tFileRequest request;
        {
            cMutexLock queueLock(mMutexFileQueue);
            if (mFileQueue.Empty()) return;
            tFileRequest* queued = mFileQueue.Dequeue();
            request = *queued;
            *queued = tFileRequest();
        }
        if (request.mMemberName[0])
            OpenArchiveMember(request.mPath, request.mMemberName, request.mLoopStart, request.mLoopEnd);
        else
            OpenFile(request.mPath, request.mLoopStart, request.mLoopEnd);
    }
}

void cFileProducer::ClearQueue() {
    cMutexLock lock(mMutexFileQueue);
    while (!mFileQueue.Empty()) *mFileQueue.Dequeue() = tFileRequest();
    for (tFileRequest& request : mFileRequests) request = tFileRequest();
}

void cFileProducer::Reset() {
    cMutexLock lock(mMutexFileMembers);
    if (mCurrentFile < 0) return;
    mFile.mEndReached = 1;
    ReleaseFileRecord();
    mCurrentFile = -1;
    // Completions still on their way carry the old serial, so OnReadFinished leaves the file
    // counters alone for them.
    ++mFileSerial;
    ClearQueue();
}
