// The audio engine: the one object through which the game reaches the engine. It owns the engine's own
// dispatcher (drained on the game's main thread: replies and notifications for game code) and the audio
// thread. Beside it the running state and the output's master volume.
#pragma once

#include <cstdint>

#include "library/audiolib/common/audiomessage.h"
#include "library/audiolib/common/audiomessagehandler.h"
#include "library/audiolib/common/audiopresets.h"
#include "library/audiolib/common/audiostore.h"
#include "library/audiolib/common/audiothread.h"
#include "library/audiolib/xaudio2/hwoutput.h"
#include "library/audiolib/common/audiotypedvalue.h"

class cAudioConfig;
class cAudioObjectFactory;

// The engine's configuration, as far as the messaging and the thread read it.
struct tAudioEngineConfig {
    tAudioStoreInit mStore;
    tAudioModuleList mModules;
    int32_t mListCount = 1024;
    int32_t mFieldCount = 5120;
    int32_t mStringCount = 768;
    int32_t mEngineModel = cAudioThread::ENGINE_MODEL_MULTITHREADED;
    int32_t mThreadPriority = 0;
    int32_t mOwnQueueCapacity = 512;
    tHWStartupSettings mHardware;  // the back end's voice limit and forced master rate
    // The sound-effect side's pool sizes and the curve store switch, read by Init only; none: the
    // configuration's defaults.
    const cAudioConfig* mAudioConfig = nullptr;
};

// The pools the configuration sizes, as far as their records exist (the curve nodes and the tracks'
// curves), each logged with its slots and bytes; a pool of 0 slots, or one that cannot be had, is absent.
void CreateAudioConfigPools(const cAudioConfig& config, int32_t heap);
void DestroyAudioConfigPools();

// The last statistics the audio thread reported.
struct tAudioStatsBlock {
    int32_t mValues[5] = {};
    int32_t GetCurrent() const { return mValues[0]; }
    int32_t GetPeak() const { return mValues[1]; }
    int32_t GetDeltaPeak() const { return mValues[2]; }
    int32_t GetAverage() const { return mValues[3]; }
    int32_t GetFPS() const { return mValues[4]; }
};

// The engine's small table of typed settings. Each slot keeps the kind it was made with; an index
// outside the table is ignored and reads false.
constexpr int32_t AUDIO_ENGINE_SETTING_COUNT = 8;
constexpr int32_t AUDIO_ENGINE_SETTING_PREFER_LOOSE = 0;  // archive entries are first looked for as loose files

class cAudioEngineSettings {
public:
    // Slot 0 is a boolean; the others have no kind until the engine's settings are named.
    cAudioEngineSettings();
    explicit cAudioEngineSettings(const eAudioValueKind (&kinds)[AUDIO_ENGINE_SETTING_COUNT]);
    void SetBool(int32_t index, bool value);
    void SetInt(int32_t index, int32_t value);
    void SetFloat(int32_t index, float value);
    bool GetBool(int32_t index) const;
    const cAudioTypedValue* Get(int32_t index) const;

private:
    cAudioTypedValue mSlots[AUDIO_ENGINE_SETTING_COUNT];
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

    // The store's messages. Nothing is posted for no name (or hash 0, or no data).
    int32_t LoadAsset(const char* name, int32_t bank, int32_t priority, bool wait, int32_t refCount, int32_t handler,
                      bool memoryTracking);
    int32_t LoadAsset(const char* name, int32_t bank) { return LoadAsset(name, bank, 0, false, 1, 0, false); }
    int32_t LoadAsset(const char* name, int32_t bank, int32_t priority, bool wait) {
        return LoadAsset(name, bank, priority, wait, 1, 0, false);
    }
    int32_t UnloadAsset(const char* name, int32_t bank, float executeTimestamp, int32_t refCount, int32_t handler);
    int32_t UnloadAsset(const char* name) { return UnloadAsset(name, 0, 0.0f, 1, 0); }
    int32_t UnloadAsset(const char* name, int32_t bank) { return UnloadAsset(name, bank, 0.0f, 1, 0); }
    int32_t UnloadAssetByHash(int32_t hash, int32_t bank, float executeTimestamp, int32_t refCount, int32_t handler,
                              bool wait);
    int32_t UnloadBank(int32_t bank, bool wait);
    int32_t RelocateAsset(int32_t bank, int32_t assetIndex, void* data);
    int32_t SetBankHeap(int32_t bank, int32_t heap);
    int32_t SetUnloadDefer(bool on);
    int32_t SetLoadPriority(int32_t hash, int32_t bank, int32_t priority);
    int32_t SetStreamingTempHeap(int32_t heap);
    // A load into bank 0 from a folder of the caller's, the folder cut into slices the store joins again.
    int32_t LoadAssetFromFolder(const char* name, const char* folder, bool wait, bool forceReload);

    cAudioEngineSettings& GetSettings() { return mSettings; }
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
    const cAudioObjectFactory* GetObjectFactory() const { return mObjectFactory; }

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
    const cAudioObjectFactory* mObjectFactory;  // the engine's default when none is given
    tAudioStatsBlock mStatsBlock;
    cAudioEngineSettings mSettings;
    uint8_t mStatsRequested = 0;
    bool mInitialised = false;
};

// The engine's settings; without an engine nothing is kept and every setting reads false.
void SetEngineSettingBool(int32_t index, bool value);
void SetEngineSettingInt(int32_t index, int32_t value);
void SetEngineSettingFloat(int32_t index, float value);
bool GetEngineSettingBool(int32_t index);
// Whether the caller is the engine's audio thread.
bool IsAudioThread();

// How a refusal is counted: 2 no voice, 4 over the instance limit or expired, 1 anything else.
int32_t AudioRefusalClass(int32_t result);
// A filter's frequency in hertz for a control value of 0 to 1: kind 1 low-pass, kinds 2 to 4 high-pass.
float AudioFilterFrequency(int32_t kind, float x);
// Polls the count every 100 ms until it is 0, at most the milliseconds given; false (logged) when the
// time ran out first.
bool WaitForAudioBusyCount(const std::atomic<int32_t>& count, int32_t maxMs);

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
