// The audio thread: a dispatcher that owns the "Audio Thread". Each pass drains the queue in batches,
// pumps the file system's callbacks, the decompressions and the streaming system of thread list 1,
// updates the engine's modules and the store, and sleeps the rest of its interval (6 ms at 150 Hz).
// Three kinds are answered on the posting thread instead: the request id of a "Play", the playback
// position and the status of a request.
#pragma once

#include <cstdint>

#include "library/audiolib/common/audiomessagehandler.h"
#include "library/audiolib/common/audioplayparams.h"
#include "library/systemlib/common/timer.h"

// An engine module: initialised, updated every pass and shut down by the audio thread, with a handler
// part registered with the audio thread's dispatcher.
class cAudioEngineModule : public cAudioMessageHandler {
public:
    virtual void Init() {}
    virtual void Shutdown() {}
    virtual void Update(int64_t /*startTicks*/) {}
};

struct tAudioModuleList {
    static constexpr int32_t MAX_MODULES = 8;
    int32_t mCount = 0;
    cAudioEngineModule* mModules[MAX_MODULES] = {};
    bool Add(cAudioEngineModule* module) {
        if (module == nullptr || mCount >= MAX_MODULES) return false;
        mModules[mCount++] = module;
        return true;
    }
};

// What the audio thread hands on to the audio store, its request tracking and its asset instances. The
// store answers them; without a store (the thread's own default) nothing happens and the synchronous
// queries find no tracked request.
class cAudioThreadStore {
public:
    virtual ~cAudioThreadStore() = default;
    // Kinds 256 to 260 and 2048.
    virtual void HandleStoreMessage(cAudioMessage& /*message*/) {}
    // Kind 261: the track operation of every active instance of the request.
    virtual void StopTrack(int32_t /*requestId*/, int32_t /*trackId*/) {}
    virtual void InitPlaybackPosition(int32_t /*requestId*/) {}
    virtual void StopCategory(int32_t /*category*/) {}
    virtual void Flush() {}
    virtual void FlushAssets(int32_t /*assetType*/) {}
    virtual void FlushBank(int32_t /*bankId*/) {}
    virtual void StopAllBut(const int32_t* /*bypassCategories*/, int32_t /*count*/) {}
    // The instances of a request stopped, or else its queued request cancelled.
    virtual void StopRequest(int32_t /*requestId*/) {}
    // Every active asset instance, when the thread ends.
    virtual void ReleaseAllInstances() {}
    // The store's per-pass work: the queued loads, then the requests.
    virtual void UpdatePass() {}
    // On the posting thread: a result (0 found) and the request's playback time.
    virtual int32_t GetPlaybackTime(int32_t /*requestId*/, float* /*time*/) { return -4; }
    // On the posting thread: a result (0 found), the request's status and whether it is ready to play.
    virtual int32_t GetRequestStatus(int32_t /*requestId*/, int32_t* /*status*/, bool* /*ready*/) { return -4; }
};

// The audio thread's statistics reporter.
struct tAudioThreadStats {
    float mLastReportSeconds = 0.0f;
    int32_t mCurrent = 0;
    int32_t mPeak = 0;
    int32_t mDeltaPeak = 0;
    int32_t mAverage = 0;
    int64_t mRunningTotal = 0;
    int32_t mReportCount = 0;
    int32_t mPassesCounted = 0;
    int32_t mPassesPerSecond = 0;
    bool mEnabled = false;
    bool mRequested = false;
};

class cAudioThread : public cAudioMessageDispatcher {
public:
    static constexpr uint32_t STACK_SIZE = 0x8000;
    static constexpr int32_t PROCESSOR = 0;
    static constexpr int32_t ENGINE_MODEL_MULTITHREADED = 1;

    cAudioThread() = default;
    ~cAudioThread() override;

    void HandleMessage(cAudioMessage& message) override;
    // Joins the thread when there is one.
    void Stop() override;
    // The dispatcher's acceptance of a post is PostAudioMessage: the synchronous kinds, on the posting thread.
    bool AcceptPost(cAudioMessage& message, int32_t& result, cAudioMessage* reply) override {
        return PostAudioMessage(message, result, reply);
    }
    bool PostAudioMessage(cAudioMessage& message, int32_t& result, cAudioMessage* reply);

    // Starts the thread and returns its index (-1 when there is none).
    int32_t Init(int32_t engineModel, const tAudioModuleList* modules, int32_t priority, int32_t rateHz,
                 int32_t queueCapacity);
    // -1 unless the thread runs. With the wait flag the poster waits for the handler's answer.
    int32_t PostMessage(const cAudioMessage& message, int32_t destination, bool wait, int32_t timeoutMs);

    // One pass of the thread's loop without its sleep; its length in whole milliseconds.
    int32_t RunPass();
    void UpdateEngine(tTicks startTicks);

    // Stops every instance of the request at once, or cancels it while it is queued (audio thread).
    void StopRequest(int32_t requestId) { mStore->StopRequest(requestId); }

    void SetStore(cAudioThreadStore* store) { mStore = store != nullptr ? store : &mNoStore; }
    // The acoustic world's listener, whose update flag is cleared at the end of every pass, once the
    // store has read it; none without acoustics.
    void SetPassListener(cAudioListener* listener) { mPassListener = listener; }
    int32_t GetState();
    int32_t GetThreadIndex() const { return mThreadIndex; }
    bool IsShuttingDown() const { return mShuttingDown != 0; }
    int32_t GetModuleCount() const { return mModuleCount; }
    const tAudioThreadStats& GetStats() const { return mStats; }
    // The back end's usage figures that the reporter reports.
    void AddUsage(int32_t amount);

    static int32_t GetUpdateIntervalMs();
    // The rest of the interval after a pass of that many milliseconds, held to 0 .. the interval.
    static int32_t GetSleepMs(int32_t elapsedMs);
    // The request-id counter every poster and the store draw from.
    static int32_t DrawRequestId();

private:
    friend class cAudioMessagingTestReset;
    static uint32_t ThreadMain(void* parameter);
    void UpdateStats();

    cMutex mMutexThread{"cAudioThread::mMutexThread"};
    int32_t mState = 0;
    int32_t mThreadIndex = -1;
    uint8_t mShuttingDown = 0;
    int32_t mModuleCount = 0;
    cAudioEngineModule* mModules[tAudioModuleList::MAX_MODULES] = {};
    tAudioThreadStats mStats;
    cAudioThreadStore mNoStore;
    cAudioThreadStore* mStore = &mNoStore;
    cAudioListener* mPassListener = nullptr;
    std::atomic<uint32_t> mPassCount{0};

    static std::atomic<int32_t> sRequestIdCounter;
    static int32_t sUpdateIntervalMs;
};
