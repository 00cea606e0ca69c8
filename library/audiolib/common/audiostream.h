// A streamed playback's stream: one of the stream manager's fixed set, over the back end's half. The
// store binds it to a request (its owner, held as a handle of the store's request pool, so that an owner
// whose record has gone back counts as free), gives it up to seven files (each with its archive, or a
// loose file) and asks it for an instance. It reads the files in packets through the asynchronous file
// system into two read buffers, takes each file's header from its first packet, keeps at most two
// packets in the voice, starts once two are queued, moves on to the next file without a gap, wraps at
// the loop points of a looping request and reports the end once the voice has drained. Everything but
// the count of finished buffers runs on the audio thread.
#pragma once

#include <cstdint>

#include "library/audiolib/common/audioasset.h"
#include "library/audiolib/common/audiomessage.h"
#include "library/audiolib/common/audiopool.h"
#include "library/audiolib/common/audiostore.h"
#include "library/audiolib/xaudio2/hwaudiostream.h"
#include "library/systemlib/common/asyncfilesystem.h"

class cAudioAssetInstance;
class cAudioRequestState;

// A fixed ring of packet pointers (the rings are changed under the stream's lock).
class cStreamPacketRing {
public:
    static constexpr int32_t CAPACITY = 8;
    cStreamPacketRing();
    ~cStreamPacketRing();
    cStreamPacketRing(const cStreamPacketRing&) = delete;
    cStreamPacketRing& operator=(const cStreamPacketRing&) = delete;
    bool Push(tStreamPacket* packet);
    tStreamPacket* Pop();
    tStreamPacket* At(int32_t index) const { return mEntries[(mRead + static_cast<uint32_t>(index)) % CAPACITY]; }
    int32_t GetCount() const { return static_cast<int32_t>(mWrite - mRead); }
    bool IsEmpty() const { return mWrite == mRead; }

private:
    tStreamPacket** mEntries = nullptr;
    uint32_t mWrite = 0;
    uint32_t mRead = 0;
};

class cAudioStreamEx : public cHWAudioStream, public cAudioAsset {
public:
    static constexpr int32_t MAX_ASSETS = 8;
    static constexpr int32_t NUM_PACKETS = 8;
    static constexpr int32_t READ_ALIGNMENT = 8192;
    static constexpr int32_t NO_LOOP = -1;
    // The marker a read overwrites: a buffer still starting with it was not filled in time.
    static constexpr uint8_t MARKER[4] = {0xBA, 0xAD, 0xF0, 0x0D};

    // The read buffers, packets and rings, once (none of them is allocated during playback).
    cAudioStreamEx();
    ~cAudioStreamEx() override;

    // The owning request; none when free or when the owner's record has moved on.
    cAudioRequestState* GetOwner() const {
        cAudioStore* store = cAudioStore::Instance();
        return store != nullptr ? store->GetRequestFromHandle(mRequest) : nullptr;
    }
    void SetOwner(const cAudioRequestState* request) {
        cAudioStore* store = cAudioStore::Instance();
        mRequest = store != nullptr && request != nullptr ? store->GetRequestHandle(request)
                                                          : cAudioStore::NO_REQUEST_HANDLE;
    }

    // ---- The asset interface (kind 3) ----
    void Release() override {}
    int32_t GetKind() const override { return AUDIO_ASSET_STREAM; }
    int32_t GetAssetHash() const override { return mAssetHash; }
    void SetAssetHash(int32_t) override {}
    void AddOwner(cAudioLoadRequest*) override {}
    void RemoveOwner(cAudioLoadRequest*) override {}
    bool IsOwnedBy(const cAudioLoadRequest*) const override { return false; }
    void SetEvictionRank(int32_t) override {}
    cAudioAssetInstance* CreateInstance(cAudioRequestState* request) override { return QueuePlayback(request); }
    bool IsReady() override { return mVoiceReady; }
    void ReleaseInstance(cAudioAssetInstance* instance) override;
    int32_t GetChannelCountFloat(int32_t selector, float* count) override;
    int32_t GetChannelCount(int32_t selector, int32_t* count) override;
    void ResumeInstance(cAudioAssetInstance* instance) override;
    void PauseInstance(cAudioAssetInstance* instance) override;
    void StopInstance(cAudioAssetInstance* instance, bool) override { Stop(instance); }
    void AdvanceInstance(cAudioAssetInstance*, int32_t) override {}
    void UpdateInstance(cAudioAssetInstance* instance, float) override { Update(instance); }

    // Counts a buffer the voice has finished (on the mixer's processing thread).
    void BufferFinished() override;

    // ---- Playback ----
    // At most seven files; an eighth is refused (logged).
    void AddAsset(const char* assetName, const char* bigFileName);
    // The instance, waiting, with the first file open, its first read issued and a voice; none (logged).
    cAudioAssetInstance* QueuePlayback(cAudioRequestState* request);
    // Opens the next file: 0, or -1 when there is none or it cannot be opened.
    int32_t QueueNextAsset();
    bool OpenBigFile(const char* assetName, const char* archivePath);
    bool OpenLooseFile(const char* path);
    void CloseFile(int32_t handle);
    void QueueNextRead();
    void AsyncFileRequestComplete(const tAsyncFileOperation& operation);
    void ReadComplete(tStreamPacket* packet);
    void Update(cAudioAssetInstance* instance);
    // 1; the instance idle and without a voice afterwards.
    int32_t Stop(cAudioAssetInstance* instance);

    // What tests and the listings read.
    int32_t GetLoopStart() const { return mLoopStart; }
    int32_t GetLoopEnd() const { return mLoopEnd; }
    int32_t GetPacketsInUse() const { return mSegPool.GetLiveCount(); }
    int32_t GetPacketHighWaterMark() const { return mSegPool.GetHighWaterMark(); }
    bool HadReadError() const { return mReadError; }

    uint32_t mRequest = cAudioStore::NO_REQUEST_HANDLE;
    int32_t mNumAssets = 0;
    int32_t mCurrentAsset = 0;
    bool mVoiceReady = false;
    bool mLooped = false;
    cAudioAssetInstance* mInstance = nullptr;

private:
    // The file system's completion of a read, on the audio thread's list.
    class cReadCallback : public cAsyncFileSystemWithCallbacks::cAsyncFileSystemCallback {
    public:
        void OnFinished(const tAsyncFileOperation& operation) override;
        bool IsReady() override { return true; }
        cAudioStreamEx* mStream = nullptr;
        int32_t mStreamingHandle = -1;
    };

    bool RequestLoops() const;
    // Every read in flight is dropped when it lands; the file open now is closed by the last of them
    // (or at once when none is in flight).
    void AbandonReads();
    void EndFileAfterFailedRead(tStreamPacket* packet, int32_t status);
    // One more packet submitted towards the start: at none left the voice is ready, and starts unless
    // its request is paused.
    void StartWhenReady(cAudioAssetInstance* instance);
    void GiveBackPacket(tStreamPacket* packet);
    // The loop points, kept only when they lie in the file and the end comes after the start.
    void CheckLoop();
    int32_t ReqID() const;

    cPooledAudioString mAssetNames[MAX_ASSETS];
    cPooledAudioString mBigFileNames[MAX_ASSETS];
    int32_t mFileHandle = -1;
    int32_t mFileSize = 0;
    int32_t mFileOffset = 0;
    int32_t mReadCurrentByteOffset = 0;
    int32_t mLoopStart = NO_LOOP;
    int32_t mLoopEnd = NO_LOOP;
    bool mIsLooseFile = false;
    int32_t mReadsAllowed = 0;
    int32_t mReadPacketSize = 0;
    int32_t mHalfPacketSize = 0;
    int32_t mStartCountdown = 0;
    uint8_t* mReadBuffers[2] = {};
    int32_t mReadBufferIndex = 0;
    int32_t mBuffersFinished = 0;
    cReadCallback mCallback;
    cAudioPool<tStreamPacket, false> mSegPool;
    cStreamPacketRing mPendingReads;
    cStreamPacketRing mCompletedReads;
    cStreamPacketRing mReadyPackets;
    int32_t mAssetHash = -1;
    bool mReadError = false;
    // The first packet gave no format the voice can play: the stream ends.
    bool mFormatRefused = false;
};
