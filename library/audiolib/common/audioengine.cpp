// The audio engine object: its creation, start-up, message interface and shutdown, the running state
// and the output's master volume.
#include "library/audiolib/common/audioengine.h"

#include <algorithm>
#include <cstring>

#include "library/audiolib/common/audioconfig.h"
#include "library/audiolib/common/audiolog.h"
#include "library/audiolib/common/audiomessagekinds.h"
#include "library/audiolib/common/audioobject.h"
#include "library/audiolib/common/audioparamcurve.h"
#include "library/audiolib/common/audiovariant.h"

namespace {
bool gAudioEngineRunning = false;
float gMasterVolume = 1.0f;
cAudioEngine* gAudioEngine = nullptr;
// How long the engine's stop waits for the store's reads in flight, and for each unload it posts.
constexpr int32_t STOP_WAIT_MS = 3000;
constexpr int32_t FOLDER_SLICE = 63;
}  // namespace

void cAudioEngine::SetState(bool running) { gAudioEngineRunning = running; }

bool cAudioEngine::GetState() { return gAudioEngineRunning; }

cAudioEngine* cAudioEngine::Create(int32_t logLevel, cAudioObjectFactory* factory) {
    if (gAudioEngine != nullptr) return gAudioEngine;
    const int32_t heap = GetAudioHeap();
    // The game's verbosity is the channel's level; every category prints.
    tAudioLogSettings settings;
    settings.mLevel = logLevel;
    CreateAudioLibLogChannel(settings);
    gAudioEngine = new (MAP_AUDIO, heap, MEM_PERM) cAudioEngine(factory);
    if (gAudioEngine != nullptr) {
        if (cAudioStore* store = cAudioStore::Create()) gAudioEngine->mAudioThread.SetStore(store);
    }
    return gAudioEngine;
}

cAudioEngine* cAudioEngine::Instance() { return gAudioEngine; }

void cAudioEngine::ShutdownAudioLibrary() {
    if (gAudioEngine != nullptr) {
        // The thread is joined before the store it works for goes.
        gAudioEngine->Stop();
        gAudioEngine->mAudioThread.SetStore(nullptr);
    }
    cAudioStore::Destroy();
    delete gAudioEngine;
    gAudioEngine = nullptr;
    delete GetAudioCurveStore();
    SetAudioCurveStore(nullptr);
    DestroyAudioConfigPools();
    DestroyAudioLibLogChannel();
    // The dynamic object names hold variant-map nodes and pooled strings: they go before their pools.
    ClearDynamicObjectNames();
    DestroyVariantMapNodePool();
    DestroyMessagePools();
}

// The own dispatcher is made first, so that it is dispatcher 1 and the audio thread dispatcher 2.
cAudioEngine::cAudioEngine(cAudioObjectFactory* factory)
    : mOwnDispatcher(*this),
      mObjectFactory(factory != nullptr ? factory : &cAudioObjectFactory::GetDefault()) {}

// The back end goes once the audio thread has stopped.
cAudioEngine::~cAudioEngine() {
    Stop();
    HWShutdown();
}

bool cAudioEngine::Init(const tAudioEngineConfig& config) {
    if (mInitialised) return true;
    const int32_t heap = GetAudioHeap();
    cAudioMessageDispatcher::SetDispatcher(0, &mOwnDispatcher);
    mOwnDispatcher.InitQueue(config.mOwnQueueCapacity);
    CreateMessagePools(heap, config.mListCount, config.mFieldCount, config.mStringCount);
    if (GetFieldListPool() == nullptr) return false;
    cAudioStore* store = cAudioStore::Instance();
    if (store != nullptr) store->Init(config.mStore);
    CreateVariantMapNodePool(config.mFieldCount / 8, heap);
    const cAudioConfig defaults;
    const cAudioConfig& audioConfig = config.mAudioConfig != nullptr ? *config.mAudioConfig : defaults;
    CreateAudioConfigPools(audioConfig, heap);
    // The acoustic world that the curves serve comes with the hardware voices; the switch alone asks here.
    if (audioConfig.mEnableCurveStore && GetAudioCurveStore() == nullptr) {
        cAudioCurveStore* curves = new (MAP_AUDIO, heap, MEM_PERM) cAudioCurveStore;
        if (curves != nullptr) curves->Load(store != nullptr ? store->GetRootPath() : "");
        SetAudioCurveStore(curves);
    }
    // Before the audio thread runs; without an output the game runs silent.
    HWInitialize(this, config.mHardware);
    mAudioThread.Init(config.mEngineModel, &config.mModules, config.mThreadPriority, HWGetUpdateRate(), config.mListCount);
    if (store != nullptr && store->IsInitialised()) {
        mAudioThread.RegisterHandler(store);
        // The stream archives live under the root; without one there is nothing to open.
        if (store->GetRootPath()[0] != '\0') store->OpenStreamArchives();
    }
    mOwnDispatcher.Start();
    mInitialised = true;
    return true;
}

namespace {
tAudioParamCurvePool* gTrackCurvePool = nullptr;

// "Storage: <name> size is %d slots (%d bytes).", the bytes worked out in 64 bits.
void LogPoolSize(const char* name, int32_t slots, int64_t recordSize) {
    const int64_t bytes = static_cast<int64_t>(slots > 0 ? slots : 0) * recordSize;
    AudioLibLog(AUDIOLOG_STORAGE, AUDIOLOG_INFO, "Storage: %s size is %d slots (%d bytes).", name, slots,
                bytes > INT32_MAX ? INT32_MAX : static_cast<int32_t>(bytes));
}
}  // namespace

void CreateAudioConfigPools(const cAudioConfig& config, int32_t heap) {
    LogPoolSize("cSfxTrack.CurvePool", config.mMaxSfxTrackParamCurves,
                static_cast<int64_t>(sizeof(cAudioParamCurve)) + 1);
    LogPoolSize("cAudioParamCurve.CurveNodePool", config.mMaxAudioParamCurveNodes,
                static_cast<int64_t>(sizeof(tAudioCurveNode)) + 1);
    if (config.mMaxSfxTrackParamCurves > 0 && gTrackCurvePool == nullptr) {
        gTrackCurvePool = new (MAP_AUDIO, heap, MEM_PERM) tAudioParamCurvePool;
        if (gTrackCurvePool != nullptr &&
            !gTrackCurvePool->Create(config.mMaxSfxTrackParamCurves, MAP_AUDIO, heap, MEM_PERM)) {
            delete gTrackCurvePool;
            gTrackCurvePool = nullptr;
        }
        if (gTrackCurvePool == nullptr)
            AudioLibLog(AUDIOLOG_STORAGE, AUDIOLOG_ERROR, "Error: cSfxTrack::CurvePool of %d slots cannot be made.",
                        config.mMaxSfxTrackParamCurves);
    }
    if (config.mMaxAudioParamCurveNodes > 0 && GetAudioParamCurveNodePool() == nullptr &&
        !CreateAudioParamCurveNodePool(config.mMaxAudioParamCurveNodes, heap))
        AudioLibLog(AUDIOLOG_STORAGE, AUDIOLOG_ERROR,
                    "Error: cAudioParamCurve::CurveNodePool of %d slots cannot be made.",
                    config.mMaxAudioParamCurveNodes);
}

void DestroyAudioConfigPools() {
    delete gTrackCurvePool;
    gTrackCurvePool = nullptr;
    DestroyAudioParamCurveNodePool();
}

tAudioParamCurvePool* GetTrackCurvePool() { return gTrackCurvePool; }

void cAudioEngine::DispatchOwnQueue() { mOwnDispatcher.Dispatch(); }

int32_t cAudioEngine::PostToOwnDispatcher(const cAudioMessage& message, int32_t destination) {
    return mOwnDispatcher.Post(message, destination, nullptr, AUDIO_NO_TIME_LIMIT);
}

void cAudioEngine::RegisterHandler(cAudioMessageHandler* handler) { mOwnDispatcher.RegisterHandler(handler); }

void cAudioEngine::UnregisterHandler(cAudioMessageHandler* handler) { mOwnDispatcher.UnregisterHandler(handler); }

int32_t cAudioEngine::PostMessage(const cAudioMessage& message, int32_t destination, bool wait) {
    return mAudioThread.PostMessage(message, destination, wait, AUDIO_NO_TIME_LIMIT);
}

int32_t cAudioEngine::Shutdown() {
    cAudioMessage flush(AUDIOMSG_FLUSH);
    flush.SetBool("Shutdown", true);
    return PostMessage(flush, 0, true);
}

int32_t cAudioEngine::WaitForQueue(float seconds) {
    const int32_t timeout = seconds > 0.0f ? cAudioVariant::SafeTruncate(seconds * 1000.0f) : AUDIO_NO_TIME_LIMIT;
    return mAudioThread.PostMessage(cAudioMessage(AUDIOMSG_SYNCHRONISE), 0, true, timeout);
}

void cAudioEngine::Stop() {
    cAudioStore* store = cAudioStore::Instance();
    if (store != nullptr && mAudioThread.GetState() == 1) {
        WaitForAudioBusyCount(store->GetLoadsInFlightCount(), STOP_WAIT_MS);
        store->Stop();
    }
    mAudioThread.Stop();
    mOwnDispatcher.Stop();
}

int32_t cAudioEngine::LoadAsset(const char* name, int32_t bank, int32_t priority, bool wait, int32_t refCount,
                                int32_t handler, bool memoryTracking) {
    if (name == nullptr || name[0] == '\0') return -1;
    cAudioMessage message(AUDIOMSG_LOAD_ASSET);
    message.SetString("AssetName", name, true);
    message.SetInt("BankId", bank, true);
    message.SetInt("LoadPriority", priority, true);
    message.SetInt("RefCount", refCount, true);
    message.SetBool("MemoryTracking", memoryTracking, true);
    if (handler != 0 && handler != INVALID_HANDLE) message.SetInt("ResponseHandler", handler, true);
    return PostMessage(message, cAudioStore::GetTargetId(), wait);
}

int32_t cAudioEngine::UnloadAsset(const char* name, int32_t bank, float executeTimestamp, int32_t refCount,
                                  int32_t handler) {
    if (name == nullptr || name[0] == '\0') return -1;
    cAudioMessage message(AUDIOMSG_UNLOAD_ASSET);
    message.SetString("AssetName", name, true);
    message.SetInt("BankId", bank, true);
    message.SetFloat("ExecuteTimestamp", executeTimestamp, true);
    message.SetInt("RefCount", refCount, true);
    if (handler != 0 && handler != INVALID_HANDLE) message.SetInt("ResponseHandler", handler, true);
    return PostMessage(message, cAudioStore::GetTargetId(), false);
}

int32_t cAudioEngine::UnloadAssetByHash(int32_t hash, int32_t bank, float executeTimestamp, int32_t refCount,
                                        int32_t handler, bool wait) {
    if (hash == 0) return -1;
    cAudioMessage message(AUDIOMSG_UNLOAD_ASSET);
    message.SetInt("AssetHash", hash, true);
    message.SetInt("BankId", bank, true);
    message.SetFloat("ExecuteTimestamp", executeTimestamp, true);
    message.SetInt("RefCount", refCount, true);
    message.SetInt("ResponseHandler", handler, true);
    return PostMessage(message, cAudioStore::GetTargetId(), wait);
}

int32_t cAudioEngine::UnloadBank(int32_t bank, bool wait) {
    cAudioMessage message(AUDIOMSG_UNLOAD_BANK);
    message.SetInt("BankId", bank, true);
    return PostMessage(message, cAudioStore::GetTargetId(), wait);
}

int32_t cAudioEngine::RelocateAsset(int32_t bank, int32_t assetIndex, void* data) {
    if (data == nullptr) return -1;
    cAudioMessage message(AUDIOMSG_RELOCATE_ASSET);
    message.SetInt("BankId", bank, true);
    message.SetInt("AssetIndex", assetIndex, true);
    message.SetObject("NewDataPointer", data, true);
    return PostMessage(message, cAudioStore::GetTargetId(), false);
}

int32_t cAudioEngine::SetBankHeap(int32_t bank, int32_t heap) {
    cAudioMessage message(AUDIOMSG_SET_BANK_HEAP);
    message.SetInt("BankId", bank, true);
    message.SetInt("HeapIndex", heap, true);
    return PostMessage(message, cAudioStore::GetTargetId(), false);
}

int32_t cAudioEngine::SetUnloadDefer(bool on) {
    cAudioMessage message(AUDIOMSG_SET_UNLOAD_DEFER);
    message.SetBool("UnloadDeferOn", on, true);
    return PostMessage(message, cAudioStore::GetTargetId(), false);
}

int32_t cAudioEngine::SetLoadPriority(int32_t hash, int32_t bank, int32_t priority) {
    cAudioMessage message(AUDIOMSG_SET_LOAD_PRIORITY);
    message.SetInt("AssetHash", hash, true);
    message.SetInt("BankId", bank, true);
    message.SetInt("LoadPriority", priority, true);
    return PostMessage(message, cAudioStore::GetTargetId(), false);
}

int32_t cAudioEngine::SetStreamingTempHeap(int32_t heap) {
    cAudioMessage message(AUDIOMSG_SET_STREAMING_TEMP_HEAP);
    message.SetInt("HeapIndex", heap, true);
    return PostMessage(message, cAudioStore::GetTargetId(), false);
}

int32_t cAudioEngine::LoadAssetFromFolder(const char* name, const char* folder, bool wait, bool forceReload) {
    if (name == nullptr || name[0] == '\0') return -1;
    cAudioMessage message(AUDIOMSG_LOAD_ASSET);
    message.SetString("AssetName", name, true);
    message.SetInt("BankId", 0, true);
    // A field's text holds 63 characters: the folder travels in slices the store joins again.
    const char* rest = folder != nullptr ? folder : "";
    while (*rest != '\0') {
        char slice[FOLDER_SLICE + 1];
        const size_t length = std::min(std::strlen(rest), static_cast<size_t>(FOLDER_SLICE));
        std::memcpy(slice, rest, length);
        slice[length] = '\0';
        message.SetString("FolderPath", slice, true);
        rest += length;
    }
    const size_t nameLength = std::strlen(name);
    if (forceReload && nameLength >= 4 && std::strcmp(name + nameLength - 4, ".sfx") == 0)
        message.SetBool("ForceReload", true, true);
    return PostMessage(message, cAudioStore::GetTargetId(), wait);
}

// ---- Settings and small routines ----

cAudioEngineSettings::cAudioEngineSettings() { mSlots[AUDIO_ENGINE_SETTING_PREFER_LOOSE] = cAudioTypedValue(false); }

cAudioEngineSettings::cAudioEngineSettings(const eAudioValueKind (&kinds)[AUDIO_ENGINE_SETTING_COUNT]) {
    for (int32_t i = 0; i < AUDIO_ENGINE_SETTING_COUNT; ++i) mSlots[i] = cAudioTypedValue(kinds[i]);
}

const cAudioTypedValue* cAudioEngineSettings::Get(int32_t index) const {
    return index >= 0 && index < AUDIO_ENGINE_SETTING_COUNT ? &mSlots[index] : nullptr;
}

void cAudioEngineSettings::SetBool(int32_t index, bool value) { SetInt(index, value ? 1 : 0); }

void cAudioEngineSettings::SetInt(int32_t index, int32_t value) {
    if (index < 0 || index >= AUDIO_ENGINE_SETTING_COUNT) return;
    cAudioTypedValue& slot = mSlots[index];
    switch (slot.GetKind()) {
        case eAudioValueKind::INTEGER: slot.SetInt(value); break;
        case eAudioValueKind::BOOLEAN: slot.SetBool(value != 0); break;
        case eAudioValueKind::FLOAT: slot.SetFloat(static_cast<float>(value)); break;
        case eAudioValueKind::NONE: break;
    }
}

void cAudioEngineSettings::SetFloat(int32_t index, float value) {
    if (index >= 0 && index < AUDIO_ENGINE_SETTING_COUNT) mSlots[index].SetFromFloat(value);
}

bool cAudioEngineSettings::GetBool(int32_t index) const {
    const cAudioTypedValue* slot = Get(index);
    if (slot == nullptr) return false;
    switch (slot->GetKind()) {
        case eAudioValueKind::INTEGER: return slot->GetInt() != 0;
        case eAudioValueKind::BOOLEAN: return slot->GetBool();
        case eAudioValueKind::FLOAT: return cAudioTypedValue::IsNonZero(slot->GetFloat());
        case eAudioValueKind::NONE: break;
    }
    return false;
}

void SetEngineSettingBool(int32_t index, bool value) {
    if (cAudioEngine* engine = cAudioEngine::Instance()) engine->GetSettings().SetBool(index, value);
}

void SetEngineSettingInt(int32_t index, int32_t value) {
    if (cAudioEngine* engine = cAudioEngine::Instance()) engine->GetSettings().SetInt(index, value);
}

void SetEngineSettingFloat(int32_t index, float value) {
    if (cAudioEngine* engine = cAudioEngine::Instance()) engine->GetSettings().SetFloat(index, value);
}

bool GetEngineSettingBool(int32_t index) {
    cAudioEngine* engine = cAudioEngine::Instance();
    return engine != nullptr && engine->GetSettings().GetBool(index);
}

bool IsAudioThread() {
    cAudioEngine* engine = cAudioEngine::Instance();
    return engine != nullptr && engine->GetAudioThread().GetThreadIndex() != -1 &&
           engine->GetAudioThread().GetThreadIndex() == GetCurrentThreadIndex();
}

int32_t AudioRefusalClass(int32_t result) {
    switch (result) {
        case AudioResult::ERROR_NO_VOICES_AVAILABLE: return 2;
        case AudioResult::ERROR_EXCEEDED_INSTANCE_LIMIT:
        case AudioResult::ERROR_REQUEST_EXPIRED: return 4;
        default: return 1;
    }
}

float AudioFilterFrequency(int32_t kind, float x) {
    if (kind == 1) return (1.0f - x) * 7900.0f + 100.0f;
    if (kind >= 2 && kind <= 4) return x * 1990.0f + 10.0f;
    return 1000.0f;
}

bool WaitForAudioBusyCount(const std::atomic<int32_t>& count, int32_t maxMs) {
    constexpr int32_t STEP_MS = 100;
    for (int32_t waited = 0; count.load() != 0; waited += STEP_MS) {
        if (waited >= maxMs) {
            AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_WARNING, "Warning: still %d busy after waiting %d ms.", count.load(),
                        waited);
            return false;
        }
        SleepMs(STEP_MS, false);
    }
    return true;
}

void cAudioEngine::cOwnDispatcher::HandleMessage(cAudioMessage& message) {
    if (message.GetKind() == AUDIOMSG_STATISTICS && mEngine.mStatsRequested) {
        static constexpr const char* FIELDS[5] = {"OTMemStats.Current", "OTMemStats.Peak", "OTMemStats.DeltaPeak",
                                                  "OTMemStats.Average", "FPS"};
        for (int32_t i = 0; i < 5; ++i) mEngine.mStatsBlock.mValues[i] = message.GetInt(FIELDS[i], 0);
        mEngine.mStatsRequested = 0;
        return;
    }
    cAudioMessageDispatcher::HandleMessage(message);
}

void cAudioEngine::ReportHardwareError(int32_t error) {
    cAudioEngine* engine = gAudioEngine;
    if (engine == nullptr) return;
    cAudioMessage message(AUDIOMSG_HARDWARE_ERROR);
    message.SetInt("HWErrorCode", error);
    engine->PostToOwnDispatcher(message, 0);
}

void SetMasterVolume(float volume) {
    gMasterVolume = volume;
    if (volume == 0.0f)
        HWMuteMaster();
    else if (volume == 1.0f)
        HWUnmuteMaster();
    else if (audio::cMasteringVoice* master = HWGetMasterVoice())
        master->SetVolume(volume);
}

float GetMasterVolume() { return gMasterVolume; }

void ClampAudioParameterRecord(tI3DL2Reverb& record) {
    auto clamp = [](float& value, float low, float high) { value = std::min(std::max(value, low), high); };
    // Levels are in hundredths of a decibel: silence is -10000, and only the reflections and the late
    // reverb may rise above the room's level.
    record.mRoom = ClampInt(record.mRoom, -10000, 0);
    record.mRoomHF = ClampInt(record.mRoomHF, -10000, 0);
    clamp(record.mRoomRolloffFactor, 0.0f, 10.0f);
    clamp(record.mDecayTime, 0.1f, 20.0f);
    clamp(record.mDecayHFRatio, 0.1f, 2.0f);
    record.mReflections = ClampInt(record.mReflections, -10000, 1000);
    clamp(record.mReflectionsDelay, 0.0f, 0.3f);
    record.mReverb = ClampInt(record.mReverb, -10000, 2000);
    clamp(record.mReverbDelay, 0.0f, 0.1f);
    clamp(record.mDiffusion, 0.0f, 100.0f);
    clamp(record.mDensity, 0.0f, 100.0f);
    clamp(record.mHFReference, 20.0f, 20000.0f);
}
