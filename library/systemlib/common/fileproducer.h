// The file producer: fills stream packets from a queue of files (plain files or members of streamed
// archives) through the asynchronous file system, with optional loop points. Reads complete on thread
// list 1, which the audio thread pumps.
#pragma once

#include <cstdint>

#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/streambuffer.h"
#include "library/systemlib/common/streamfilecache.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/templates/queue.h"

class cFileProducer : public cStreamProducer {
public:
    static constexpr int32_t MAX_FILE_REQUESTS = 8;
    static constexpr int32_t MAX_PATH_LENGTH = 48;
    static constexpr int32_t CALLBACK_POOL_SIZE = 32;
    static constexpr int32_t STREAM_THREAD_LIST = 1;

    cFileProducer();
    ~cFileProducer() override;

    void Fill(cStreamPacket* packet) override;
    void Reset() override;
    void SetSink(cStreamProducerSink* sink) override;
    cStreamProducerSink* ClearSink(cStreamProducerSink* sink) override;

    // Paths and member names must fit 47 characters; longer ones are refused, never cut.
    bool QueueFile(const char* path, const char* memberName, int32_t loopStart, int32_t loopEnd);
    bool OpenFile(const char* path, int32_t loopStart, int32_t loopEnd);
    bool OpenArchiveMember(const char* path, const char* memberName, int32_t loopStart, int32_t loopEnd);
    void StartNextQueuedFile();
    void OnReadFinished(cStreamPacket* packet, int32_t fileIndex, uint32_t fileSerial);
    bool HasCurrentFile();

    void SetStreamFileCache(cStreamFileCache* cache);
    uint32_t GetReadsIssued();
    int32_t GetFreeCallbackCount();

private:
    struct tFileRecord {
        int32_t mHandle = -1;
        int32_t mHandleCopy = -1;
        int32_t mEnd = 0;
        uint32_t mBaseOffset = 0;
        int32_t mPosition = 0;
        int32_t mLoopStart = -1;
        int32_t mLoopEnd = -1;
        uint32_t mReadsIssued = 0;
        uint32_t mReadsCompleted = 0;
        uint8_t mEndReached = 0;
        uint32_t mUserWord = 0;
        uint8_t mOwnsHandle = 0;  // a plain file this producer opened, closed when released
    };

    struct tFileRequest {
        char mPath[MAX_PATH_LENGTH] = {};
        char mMemberName[MAX_PATH_LENGTH] = {};
        int32_t mLoopStart = -1;
        int32_t mLoopEnd = -1;
        bool IsFree() const { return mPath[0] == '\0' && mMemberName[0] == '\0'; }
    };

    void ReleaseFileRecord();
    void MakeCurrent(int32_t loopStart, int32_t loopEnd);
    void ClearQueue();

    cMutex mMutexCache{"cFileProducer::mMutexCache"};
    cStreamFileCache* mStreamFileCache = nullptr;
    cMutex mMutexFileMembers{"cFileProducer::mMutexFileMembers"};
    int32_t mCurrentFile = -1;
    tFileRecord mFile;
    uint32_t mFileSerial = 0;  // tells a late read of an earlier file from the current one
    cMutex mMutexFileQueue{"cFileProducer::mMutexFileQueue"};
    cQueue<tFileRequest*> mFileQueue;
    tFileRequest mFileRequests[MAX_FILE_REQUESTS];
    cStreamProducerSink* mSink = nullptr;
    cMutex mMutexStatistics{"cFileProducer::mMutexStatistics"};
    uint32_t mReadsIssued = 0;
    uint32_t mReadsCompleted = 0;
};
