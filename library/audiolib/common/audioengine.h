// The audio engine: the one object through which the game reaches the engine. It owns the engine's own
// dispatcher (drained on the game's main thread: replies and notifications for game code) and the audio
// thread. Beside it the running state and the output's master volume.
#pragma once

#include <cstdint>

#include "library/audiolib/common/audiomessage.h"
#include "library/audiolib/common/audiomessagehandler.h"
#include "library/audiolib/common/audiopresets.h"
#include "library/audiolib/common/audiothread.h"
#include "library/audiolib/xaudio2/hwoutput.h"

class cAudioObjectFactory;

// The engine's configuration, as far as the messaging and the thread read it.
struct tAudioEngineConfig {
    tAudioModuleList mModules;
    int32_t mListCount = 1024;
    int32_t mFieldCount = 5120;
    int32_t mStringCount = 768;
    int32_t mEngineModel = cAudioThread::ENGINE_MODEL_MULTITHREADED;
    int32_t mThreadPriority = 0;
    int32_t mOwnQueueCapacity = 512;
    tHWStartupSettings mHardware;  // the back end's voice limit and forced master rate
};

// The last statistics the audio thread reported.
struct tAudioStatsBlock {
    int32_t mValues[5] = {};
    int32_t GetCurrent() const { return mValues[0]; }
    int32_t GetPeak() const { return mValues[1]; }
    int32_t GetDeltaPeak() const { return mValues[2]; }
    int32_t GetAverage() const { return mValues[3]; }
    int32_t GetFPS() const { return mValues[4]; }
};

// The engine is the output's engine callback: a critical device error becomes a message for the game.
class cAudioEngine : public audio::cEngineCallback {
public:
    static void SetState(bool running);
    static bool GetState();

    // On the first call makes the "AUDIOLIB" channel at the log setting's level and the engine from the
    // audio heap; later calls return the same engine.
    static cAudioEngine* Create(int32_t logLevel, cAudioObjectFactory* factory);
    static cAudioEngine* Instance();
    // The library's shutdown as far as it exists: the engine, the channel, the variant-map nodes and the
    // messaging pools, in this order.
    static void ShutdownAudioLibrary();

    virtual ~cAudioEngine();
    cAudioEngine(const cAudioEngine&) = delete;
    cAudioEngine& operator=(const cAudioEngine&) = delete;

    // The messaging pools, the variant-map nodes, the back end's output graph, the audio thread and the
    // own dispatcher on the calling thread. False when the pools cannot be made.
    bool Init(const tAudioEngineConfig& config);

    // ---- The output's engine callback (on the mixer thread) ----
    void OnProcessingPassStart() override {}
    void OnProcessingPassEnd() override {}
    void OnCriticalError(int32_t error) override { ReportHardwareError(error); }
    // Kind 0xDEADDEAD with "HWErrorCode", to the own dispatcher, which the main thread drains.
    static void ReportHardwareError(int32_t error);

    virtual void DispatchOwnQueue();
    virtual int32_t PostToOwnDispatcher(const cAudioMessage& message, int32_t destination);
    virtual void RegisterHandler(cAudioMessageHandler* handler);
    virtual void UnregisterHandler(cAudioMessageHandler* handler);

    // Posts to the audio thread without a time limit.
    int32_t PostMessage(const cAudioMessage& message, int32_t destination, bool wait);
    // "Flush" with "Shutdown" true, waiting for it: the modules are no longer updated.
    int32_t Shutdown();
    // Stops the audio thread (joined) and the own dispatcher, whose queue goes.
    void Stop();
    // Kind 2304 with the wait flag: returns once everything posted before it has been handled. At most
    // the seconds given; no limit for 0 or less.
    int32_t WaitForQueue(float seconds);

    cAudioMessageDispatcher& GetOwnDispatcher() { return mOwnDispatcher; }
    cAudioThread& GetAudioThread() { return mAudioThread; }
    const tAudioStatsBlock& GetStatsBlock() const { return mStatsBlock; }
    cAudioObjectFactory* GetObjectFactory() const { return mObjectFactory; }

private:
    // The engine's own dispatcher: it keeps the statistics reports it asked for and hands every other
    // message to its forward target, the game's handler.
    class cOwnDispatcher : public cAudioMessageDispatcher {
    public:
        explicit cOwnDispatcher(cAudioEngine& engine) : mEngine(engine) {}
        void HandleMessage(cAudioMessage& message) override;

    private:
        cAudioEngine& mEngine;
    };

    explicit cAudioEngine(cAudioObjectFactory* factory);

    cOwnDispatcher mOwnDispatcher;
    cAudioThread mAudioThread;
    cAudioObjectFactory* mObjectFactory;
    tAudioStatsBlock mStatsBlock;
    uint8_t mStatsRequested = 0;
    bool mInitialised = false;
};

// The output's master volume: 0 mutes the mastering voice and 1 unmutes it; the value is kept.
void SetMasterVolume(float volume);
float GetMasterVolume();

// Keeps an asset object's audio parameter record (its reverb preset) within the limits of its
// fields, in field order.
void ClampAudioParameterRecord(tI3DL2Reverb& record);
// The value raised to low, then lowered to high: when the bounds cross, high wins.
inline int32_t ClampInt(int32_t value, int32_t low, int32_t high) {
    const int32_t raised = value < low ? low : value;
    return raised > high ? high : raised;
}
