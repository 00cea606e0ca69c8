// The audio engine: the one object through which the game reaches the engine. It owns the engine's own
// dispatcher (drained on the game's main thread: replies, statistics and notifications for game code),
// the audio thread, the acoustic objects, the curve store and the remote tool link, and offers one
// operation per message it posts. Beside it the statistics switch and the output's master volume.
#pragma once

#include <atomic>
#include <cstdint>

#include "library/audiolib/common/audioconfig.h"
#include "library/audiolib/common/audiomessage.h"
#include "library/audiolib/common/audiomessagehandler.h"
#include "library/audiolib/common/audiopresets.h"
#include "library/audiolib/common/audiostore.h"
#include "library/audiolib/common/audiothread.h"
#include "library/audiolib/xaudio2/hwoutput.h"
#include "library/audiolib/common/audiotypedvalue.h"

class cAudioObjectFactory;
class cAudioCurveStore;
class cAudioRemoteLink;
class cSurroundEnvironmentManager;
struct tSurroundEnvironment;
class cAudioReverbSet;
class cAudioMaterialSet;
struct cAudioEmitter;

// The engine's configuration; the defaults are the game's values.
struct tAudioEngineConfig {
    tAudioStoreInit mStore;
    tAudioModuleList mModules;
    int32_t mListCount = 1024;
    int32_t mFieldCount = 5120;
    int32_t mStringCount = 768;
    int32_t mEngineModel = cAudioThread::ENGINE_MODEL_MULTITHREADED;
    int32_t mThreadPriority = 0;
    // The acoustic objects are made when the world size is above 0; the others are their parameters.
    int32_t mAcousticWorldSize = 128;
    int32_t mAcousticWorldParam = 256;
    int32_t mReverbSetParams[2] = {20, 1};
    int32_t mMaterialSetParam = 16;
    int32_t mOwnQueueCapacity = 512;
    tHWStartupSettings mHardware;  // the back end's voice limit and forced master rate
};

// The engine's options: an audio object with the defaults of the audio configuration (the pool sizes,
// 1024 parameter watches, the curve store and remote link switches).
class tAudioEngineOptions : public cAudioConfig {};

// The live counts of the messaging pools and the messages posted to each side.
struct tAudioMessagingStats {
    int32_t mFieldLists = 0;
    int32_t mFields = 0;
    int32_t mStrings = 0;
    int32_t mPostedToThread = 0;
    int32_t mPostedToOwn = 0;
};

// The pools the configuration sizes, as far as their records exist (the curve nodes and the tracks'
// curves), each logged with its slots and bytes; a pool of 0 slots, or one that cannot be had, is absent.
void CreateAudioConfigPools(const cAudioConfig& config, int32_t heap);
void DestroyAudioConfigPools();

// The last statistics the audio thread reported: current, peak, delta peak, average and passes a second.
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
    static constexpr int32_t MAX_NAMED_HANDLERS = 8;
    static constexpr int32_t ERROR_NAME_TAKEN = -5;
    static constexpr int32_t ERROR_NAMES_FULL = -6;

    // The statistics switch: kind 1537 with "State" to the audio thread; the last state given is kept.
    static void SetState(bool enabled);
    static bool GetState();

    // On the first call makes the "AUDIOLIB" channel at the log setting's level and the engine from the
    // audio heap; later calls return the same engine.
    static cAudioEngine* Create(int32_t logLevel, cAudioObjectFactory* factory);
    static cAudioEngine* Instance();
    // The library's shutdown: the store and the long-lived texts, the engine, the channel, the variant-map
    // nodes, the messaging pools and the watch pool, in this order.
    static void ShutdownAudioLibrary();

    virtual ~cAudioEngine();
    cAudioEngine(const cAudioEngine&) = delete;
    cAudioEngine& operator=(const cAudioEngine&) = delete;

    // The thirteen start-up steps in their order: watch pool, dispatcher entry 0, own queue, back end,
    // messaging pools, store, variant-map nodes, remote link, sound-effect pools, acoustics and curves,
    // the audio thread, its registrations, the own dispatcher on the calling thread. A step that fails is
    // logged and ends the start-up with false: the thread does not run, so every post answers -1.
    bool Init(const tAudioEngineConfig& config, const tAudioEngineOptions& options);
    // Each start-up and stop step by name as it runs, for whoever watches the order; none: not told.
    using tStepHook = void (*)(const char* step);
    static void SetStepHook(tStepHook hook);
    // Every message the engine posts to the audio thread, with its destination, as it is posted.
    using tPostTap = void (*)(const cAudioMessage& message, int32_t destination);
    static void SetPostTap(tPostTap tap);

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
    // -1 unless the audio thread runs; the reply message takes the answer.
    int32_t PostWithReply(const cAudioMessage& message, cAudioMessage& reply, int32_t destination);
    // A "Play" (kind 256) to the audio thread: its request id, -1 for another kind or no thread.
    int32_t PostPlay(const cAudioMessage& message);

    // ---- Requests ----
    int32_t Play(const char* assetName, const char* archiveName, const cAudioPlayParams* params);
    int32_t PlayByHash(uint32_t assetHash, const cAudioPlayParams* params);
    int32_t PlayWithFormat(const char* assetName, const char* archiveName, int32_t formatHint,
                           const cAudioPlayParams* params);
    // -1 without records; without an acoustic world the emitters are dropped.
    int32_t PlayWithEmitters(const char* assetName, const char* archiveName, int32_t formatHint,
                             const cAudioEmitter* const* emitters, int32_t count, const cAudioPlayParams* params);
    int32_t Modify(int32_t requestId, const cAudioPlayParams& params);
    int32_t ModifyWithEmitters(int32_t requestId, const cAudioEmitter* const* emitters, int32_t count,
                               const cAudioPlayParams* params);
    int32_t StopRequest(int32_t requestId);
    int32_t StopRequestAndWait(int32_t requestId);
    int32_t StopTrack(int32_t requestId, int32_t trackId);
    int32_t StopCategory(int32_t category);
    int32_t StopCategory(const char* category);
    int32_t StopCategoryAndWait(int32_t category);
    int32_t StopCategoryAndWait(const char* category);
    // -1: every request (273); another index: all but that category (276 with "BypassCatID").
    int32_t FlushAll(int32_t bypassCategory);
    int32_t FlushAllExcept(const char* category);
    int32_t FlushAssets(int32_t assetType);
    int32_t FlushBank(int32_t bankId);

    // ---- Statistics ----
    int32_t EnableStats(bool enabled);
    // 1 without posting while a request is outstanding; else kind 1538 and 0.
    int32_t RequestStats();
    int32_t GetMessagingStats(tAudioMessagingStats* stats) const;
    // The back end's usage figures for the statistics reporter.
    void AddUsage(int32_t amount);

    // ---- Acoustics; nothing without the object each names ----
    int32_t SetReverb(uint32_t kind, uint32_t nameHash, const tI3DL2Reverb& reverb);
    int32_t RenameReverb(uint32_t kind, uint32_t oldHash, uint32_t newHash);
    int32_t ResetReverbs();
    int32_t SetListener(const COORD3& position, const COORD3& velocity, const COORD3& front, const COORD3& top);
    int32_t SetLevelBounds(const COORD3& minimum, const COORD3& maximum);
    int32_t ResetAcoustics();
    int32_t SetAcousticMaterial(uint32_t kind, const char* name, const tAcousticMaterial& ratios);
    // A room, occluder, zone or emitter volume of the level by its "VolumeType" bits (785), its removal
    // from the lists those bits name (791), and the world's state (790: 0 runs it, 1 suspends it).
    int32_t AddEnvironment(const tSurroundEnvironment& environment, int32_t volumeType);
    int32_t RemoveEnvironment(uint32_t nameHash, int32_t volumeType);
    int32_t SetSurroundState(int32_t state);

    // A name hash and its value in the first free of the eight places; -5 for a name already there, -6
    // when all are taken.
    int32_t RegisterNamedHandler(uint32_t nameHash, int32_t value);
    // The id of the engine object a handler name stands for: "Mixer", "AudioStore", "TelmeTransmitter"
    // (only while the remote link exists), "cCrowdEngineEx", then the registered names in order; 0 for
    // a name nothing answers (a zero hash never matches).
    uint32_t ResolveHandler(uint32_t nameHash) const;
    // Queues a message for the main thread without waiting: the own dispatcher delivers it during the
    // game's per-frame step, destination 0 to the game's engine-message handler.
    int32_t PostToMainThread(const cAudioMessage& message, int32_t destination);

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
    // The engine's stop: the store's loads drained (a bounded wait), the audio thread stopped, the store
    // shut down, the own queue freed, the curve store and acoustics gone, the back end released.
    void Stop();
    // Kind 2304 with the wait flag: returns once everything posted before it has been handled. At most
    // the seconds given; no limit for 0 or less.
    int32_t WaitForQueue(float seconds);

    cAudioMessageDispatcher& GetOwnDispatcher() { return mOwnDispatcher; }
    cAudioThread& GetAudioThread() { return mAudioThread; }
    const tAudioStatsBlock& GetStatsBlock() const { return mStatsBlock; }
    cAudioCurveStore* GetCurveStore() const { return mCurveStore; }
    cAudioMaterialSet* GetMaterialSet() const { return mMaterialSet; }
    cSurroundEnvironmentManager* GetAcousticWorld() const { return mAcousticWorld; }
    cAudioReverbSet* GetReverbSet() const { return mReverbSet; }
    cAudioRemoteLink* GetRemoteLink() const { return mRemoteLink; }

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
    // The back end's start and release: the output graph over the platform's device.
    void StartBackEnd(const tHWStartupSettings& settings);
    void ReleaseBackEnd();
    void DestroyAcoustics();
    int32_t PostFlush(int32_t bypassCategory);
    int32_t PostStopCategory(int32_t category, bool wait);

    cOwnDispatcher mOwnDispatcher;
    cAudioCurveStore* mCurveStore = nullptr;
    cAudioThread mAudioThread;
    cSurroundEnvironmentManager* mAcousticWorld = nullptr;
    cAudioReverbSet* mReverbSet = nullptr;
    cAudioMaterialSet* mMaterialSet = nullptr;
    cAudioRemoteLink* mRemoteLink = nullptr;
    const cAudioObjectFactory* mObjectFactory;  // the engine's default when none is given
    struct tNamedHandler {
        uint32_t mNameHash = 0;  // 0: free
        int32_t mValue = 0;
    };
    tNamedHandler mNamedHandlers[MAX_NAMED_HANDLERS];
    tAudioStatsBlock mStatsBlock;
    cAudioEngineSettings mSettings;
    std::atomic<uint8_t> mStatsRequested{0};
    bool mInitialised = false;
    bool mBackEndStarted = false;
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
// fields, in field order: the one I3DL2 clamp.
inline void ClampAudioParameterRecord(tI3DL2Reverb& record) { I3DL2Clamp(record); }
// The value raised to low, then lowered to high: when the bounds cross, high wins.
inline int32_t ClampInt(int32_t value, int32_t low, int32_t high) {
    const int32_t raised = value < low ? low : value;
    return raised > high ? high : raised;
}
