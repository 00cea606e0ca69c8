// The audio engine object: its creation, start-up, message interface and shutdown, the running state
// and the output's master volume.
#include "library/audiolib/common/audioengine.h"

#include <algorithm>

#include "library/audiolib/common/audiolog.h"
#include "library/audiolib/common/audiomessagekinds.h"
#include "library/audiolib/common/audiovariant.h"

namespace {
bool gAudioEngineRunning = false;
float gMasterVolume = 1.0f;
cAudioEngine* gAudioEngine = nullptr;
// The channel the engine made; one installed before it stays its installer's.
cLogChannel* gOwnLogChannel = nullptr;
}  // namespace

void cAudioEngine::SetState(bool running) { gAudioEngineRunning = running; }

bool cAudioEngine::GetState() { return gAudioEngineRunning; }

cAudioEngine* cAudioEngine::Create(int32_t logLevel, cAudioObjectFactory* factory) {
    if (gAudioEngine != nullptr) return gAudioEngine;
    const int32_t heap = GetAudioHeap();
    if (GetAudioLogChannel() == nullptr) {
        cLogChannel* channel = new (MAP_AUDIO, heap, MEM_PERM) cLogChannel("AUDIOLIB");
        if (channel != nullptr) {
            channel->SetLevel(logLevel);
            channel->SetCategoryMask(0xFFFFFFFFu);
            SetAudioLogChannel(channel);
            gOwnLogChannel = channel;
        }
    }
    gAudioEngine = new (MAP_AUDIO, heap, MEM_PERM) cAudioEngine(factory);
    return gAudioEngine;
}

cAudioEngine* cAudioEngine::Instance() { return gAudioEngine; }

void cAudioEngine::ShutdownAudioLibrary() {
    delete gAudioEngine;
    gAudioEngine = nullptr;
    if (gOwnLogChannel != nullptr) {
        if (GetAudioLogChannel() == gOwnLogChannel) SetAudioLogChannel(nullptr);
        delete gOwnLogChannel;
        gOwnLogChannel = nullptr;
    }
    DestroyVariantMapNodePool();
    DestroyMessagePools();
}

// The own dispatcher is made first, so that it is dispatcher 1 and the audio thread dispatcher 2.
cAudioEngine::cAudioEngine(cAudioObjectFactory* factory) : mOwnDispatcher(*this), mObjectFactory(factory) {}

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
    CreateVariantMapNodePool(config.mFieldCount / 8, heap);
    // Before the audio thread runs; without an output the game runs silent.
    HWInitialize(this, config.mHardware);
    mAudioThread.Init(config.mEngineModel, &config.mModules, config.mThreadPriority, HWGetUpdateRate(), config.mListCount);
    mOwnDispatcher.Start();
    mInitialised = true;
    return true;
}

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
    mAudioThread.Stop();
    mOwnDispatcher.Stop();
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
