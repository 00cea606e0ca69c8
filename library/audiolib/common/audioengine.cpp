// The audio engine object: its creation, start-up, message interface and shutdown, the running state
// and the output's master volume.
#include "library/audiolib/common/audioengine.h"
#include "library/audiolib/common/crowdengine.h"

#include <algorithm>
#include <cstring>

#include "library/audiolib/common/audioacoustics.h"
#include "library/audiolib/common/audioconfig.h"
#include "library/audiolib/common/audioevent.h"
#include "library/audiolib/common/audiolog.h"
#include "library/audiolib/common/audiomessagekinds.h"
#include "library/audiolib/common/audiomixer.h"
#include "library/audiolib/common/audioobject.h"
#include "library/audiolib/common/audioparamcurve.h"
#include "library/audiolib/common/audioremotelink.h"
#include "library/audiolib/common/audiorequest.h"
#include "library/audiolib/common/audiosample.h"
#include "library/audiolib/common/audiosfx.h"
#include "library/audiolib/common/audiostreammanager.h"
#include "library/audiolib/common/audiovariant.h"

namespace {
// The last value given to SetState. It is kept apart from the engine, so GetState can answer
// before Create and after the library's shutdown.
bool gStatsState = false;
// The volume last asked for through SetMasterVolume, 1.0 being full volume. It is not read back
// from the hardware.
float gMasterVolume = 1.0f;
// The one engine of the process. Create fills it and ShutdownAudioLibrary deletes it and sets it
// back to null, so the free functions below test it before each use.
cAudioEngine* gAudioEngine = nullptr;
// Set by watchers before the engine runs; read on every thread that posts.
std::atomic<cAudioEngine::tStepHook> gStepHook{nullptr};
// Called with each message that goes to the audio thread through PostMessage, PostWithReply or
// WaitForQueue. Posts to the engine's own dispatcher do not pass it.
std::atomic<cAudioEngine::tPostTap> gPostTap{nullptr};

// The pointer is loaded once into a local: testing and calling the atomic separately would allow
// another thread to set it to null in between.
void Tap(const cAudioMessage& message, int32_t destination) {
    if (cAudioEngine::tPostTap tap = gPostTap.load()) tap(message, destination);
}
// How long the engine's stop waits for the store's reads in flight, and for each unload it posts.
constexpr int32_t STOP_WAIT_MS = 3000;
// The number of characters in one slice of a folder path, without the terminating zero;
// LoadAssetFromFolder adds one byte for that.
constexpr int32_t FOLDER_SLICE = 63;

// The parameter watches of every audio object come from here; its storage goes last at the library's
// shutdown, the pool itself at process exit.
tParameterWatchPool& WatchPool() {
    // A local static is built on the first call, so it does not depend on the order in which
    // globals are constructed. Destroy releases its storage while the object itself stays valid
    // for the remote link, which holds its address.
    static tParameterWatchPool pool;
    return pool;
}

// Announces the stage of start-up or shutdown that is about to run. When a stage hangs, the last
// name the hook received is therefore the stage that hangs.
void Step(const char* name) {
    if (cAudioEngine::tStepHook hook = gStepHook.load()) hook(name);
}

// A start-up step that could not be done: the engine stays silent.
bool Failed(const char* step) {
    // Logs the step and returns false, so that Init can report and leave in one statement.
    AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_ERROR, "Error: the audio engine cannot start: %s failed.", step);
    return false;
}
}  // namespace

// Null switches the hook off, because Step tests the pointer before it calls.
void cAudioEngine::SetStepHook(tStepHook hook) { gStepHook = hook; }

void cAudioEngine::SetPostTap(tPostTap tap) { gPostTap = tap; }

// The state is remembered even without an engine. With one it also goes to the audio thread as a
// message, so the switch takes effect when the thread handles it and not on return.
void cAudioEngine::SetState(bool enabled) {
    gStatsState = enabled;
    if (gAudioEngine != nullptr) gAudioEngine->EnableStats(enabled);
}

bool cAudioEngine::GetState() { return gStatsState; }

// A second call returns the existing engine and ignores both arguments. The log channel is made
// before the engine and the store, so both can log while they are constructed. If the store cannot
// be made the engine is still returned, and it is Init that then fails.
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

// Takes the library down in the reverse sense of its dependencies: first the thread, then the
// store, the engine, the asset pools, the log channel and last the pools that messages, variants
// and watches draw from. Moving a pool forward would leave its users releasing records into
// storage that is gone.
void cAudioEngine::ShutdownAudioLibrary() {
    // The thread is joined before the store it works for goes (the game has normally stopped it).
    if (gAudioEngine != nullptr) gAudioEngine->Stop();
    if (cAudioStore::Instance() != nullptr) {
        Step("library: store");
        // The audio thread keeps a pointer to the store, so it is cleared before the store is
        // destroyed.
        if (gAudioEngine != nullptr) gAudioEngine->mAudioThread.SetStore(nullptr);
        // The pooled texts go with it, after the store whose streams and requests used them.
        cAudioStore::Destroy();
    }
    Step("library: engine");
    // The destructor calls Stop again. That is expected: the stages of Stop test what is still
    // there before they act.
    delete gAudioEngine;
    gAudioEngine = nullptr;
    DestroyAudioConfigPools();
    Step("library: log channel");
    DestroyAudioLibLogChannel();
    // The dynamic object names hold variant-map nodes and pooled strings: they go before their pools.
    ClearDynamicObjectNames();
    Step("library: variant-map nodes");
    DestroyVariantMapNodePool();
    Step("library: message pools");
    DestroyMessagePools();
    Step("library: watch pool");
    WatchPool().Destroy();
}

// The own dispatcher is made first, so that it is dispatcher 1 and the audio thread dispatcher 2.
cAudioEngine::cAudioEngine(cAudioObjectFactory* factory)
    : mOwnDispatcher(*this),
      mObjectFactory(factory != nullptr ? factory : &cAudioObjectFactory::GetDefault()) {}

// Stop also covers an engine that is deleted without an earlier stop. The remote link is not part
// of Stop; it lives until here and must leave the dispatcher before it is deleted, or the
// dispatcher would keep a pointer to freed memory.
cAudioEngine::~cAudioEngine() {
    Stop();
    if (mRemoteLink != nullptr) mOwnDispatcher.UnregisterHandler(mRemoteLink);
    delete mRemoteLink;
    mRemoteLink = nullptr;
}

// The flag is set whatever HWInitialize achieved, so a start without an output device is still
// paired with one HWShutdown.
void cAudioEngine::StartBackEnd(const tHWStartupSettings& settings) {
    HWInitialize(this, settings);
    mBackEndStarted = true;
}

// The flag makes a second call harmless and keeps HWShutdown from running without a matching
// HWInitialize.
void cAudioEngine::ReleaseBackEnd() {
    if (!mBackEndStarted) return;
    HWShutdown();
    mBackEndStarted = false;
}

// Brings the parts up in the order they need one another: queues and pools before the store, the
// store and acoustics before the audio thread, handler registrations after it. A failed step
// returns at once and does not undo the earlier ones; Stop tests each part by itself and so can
// also clear a start that ended half-way.
bool cAudioEngine::Init(const tAudioEngineConfig& config, const tAudioEngineOptions& options) {
    // A running engine is left as it is and the new configuration is ignored. Stop clears the
    // flag.
    if (mInitialised) return true;
    const int32_t heap = GetAudioHeap();
    Step("watch pool");
    // A record count of zero or less means that no watches are wanted: the pool is then not made
    // and the start goes on.
    if (options.mMaxParamWatcherRecords > 0 &&
        !WatchPool().Create(options.mMaxParamWatcherRecords, MAP_AUDIO, heap, MEM_PERM))
        return Failed("the parameter-watch pool");
    Step("dispatcher entry");
    cAudioMessageDispatcher::SetDispatcher(0, &mOwnDispatcher);
    Step("own queue");
    // Only the queue is made here. The dispatcher itself starts as the last step of Init, which is
    // why Stop looks at the queue's capacity as well as at the running state.
    if (!mOwnDispatcher.InitQueue(config.mOwnQueueCapacity)) return Failed("the own queue");
    // Without an output device the game runs silent; that is not a failure of the engine.
    Step("back end");
    StartBackEnd(config.mHardware);
    Step("message pools");
    // The call's own result is not used; the field-list pool being there afterwards is the test of
    // success.
    CreateMessagePools(heap, config.mListCount, config.mFieldCount, config.mStringCount);
    if (GetFieldListPool() == nullptr) return Failed("the messaging pools");
    Step("store");
    cAudioStore* store = cAudioStore::Instance();
    // The store was made by Create, so a null here means that this earlier step did not succeed.
    if (store == nullptr || !store->Init(config.mStore)) return Failed("the audio store");
    Step("variant-map nodes");
    // One node for every eight message fields: 4096 fields give 512 nodes. The division drops the
    // remainder.
    CreateVariantMapNodePool(config.mFieldCount / 8, heap);
    if (GetVariantMapNodePool() == nullptr) return Failed("the variant-map nodes");
    if (options.mEnableRemoteLink) {
        Step("remote link");
        mRemoteLink = new (MAP_AUDIO, heap, MEM_PERM) cAudioRemoteLink(&WatchPool());
        if (mRemoteLink == nullptr) return Failed("the remote link");
        mOwnDispatcher.RegisterHandler(mRemoteLink);
    }
    Step("sound-effect pools");
    // Failures in here are logged but do not stop the start, unlike the messaging pools above,
    // without which Init gives up.
    CreateAudioConfigPools(options, heap);
    // A working copy, because the configuration is const and the acoustic world may have to be
    // added to the list.
    tAudioModuleList modules = config.mModules;
    if (config.mAcousticWorldSize > 0) {
        Step("acoustics");
        mAcousticWorld = new (MAP_AUDIO, heap, MEM_PERM) cSurroundEnvironmentManager(config.mAcousticWorldParam);
        mReverbSet = new (MAP_AUDIO, heap, MEM_PERM) cAudioReverbSet;
        mMaterialSet = new (MAP_AUDIO, heap, MEM_PERM) cAudioMaterialSet;
        // The three objects are checked together, so one clean-up serves each combination of
        // failures: DestroyAcoustics accepts null members and deletes those that were made.
        if (mAcousticWorld == nullptr || mReverbSet == nullptr || mMaterialSet == nullptr) {
            DestroyAcoustics();
            return Failed("the acoustic objects");
        }
        modules.Add(mAcousticWorld);
        // The thread receives a pointer into the acoustic world. It must be taken back before the
        // world is deleted, which DestroyAcoustics does first.
        mAudioThread.SetPassListener(&mAcousticWorld->GetListener());
        // A curve store that is already registered is kept. In that case mCurveStore stays null,
        // and Stop will not remove the other store.
        if (options.mEnableCurveStore && GetAudioCurveStore() == nullptr) {
            Step("curve store");
            mCurveStore = new (MAP_AUDIO, heap, MEM_PERM) cAudioCurveStore;
            if (mCurveStore != nullptr) mCurveStore->Load(store->GetRootPath());
            SetAudioCurveStore(mCurveStore);
        }
    }
    Step("audio thread");
    // The thread gets the completed module list, so the acoustic world has to be added before this
    // call. A result of -1 means failure.
    if (mAudioThread.Init(config.mEngineModel, &modules, config.mThreadPriority, HWGetUpdateRate(),
                          config.mListCount) == -1)
        return Failed("the audio thread");
    Step("registrations");
    // The handlers join the audio thread's dispatcher, not the engine's own one, so their messages
    // are handled on the audio side. The reverb and material sets exist only with acoustics, hence
    // the null tests.
    mAudioThread.RegisterHandler(store);
    if (mReverbSet != nullptr) mAudioThread.RegisterHandler(mReverbSet);
    if (mMaterialSet != nullptr) mAudioThread.RegisterHandler(mMaterialSet);
    if (cAudioStreamManager* streams = cAudioStreamManager::GetInstance()) mAudioThread.RegisterHandler(streams);
    Step("own dispatcher");
    mOwnDispatcher.Start();
    // Set last, so a start that failed in an earlier step does not count as done and a later Init
    // does not return early.
    mInitialised = true;
    return true;
}

// Used both by a failed Init and by Stop. The pass listener and the registrations go before the
// objects, since the thread's dispatcher holds plain pointers to them. Setting the members to null
// makes a second call harmless and lets SetListener, SetReverb and the like see that acoustics are
// off.
void cAudioEngine::DestroyAcoustics() {
    mAudioThread.SetPassListener(nullptr);
    if (mReverbSet != nullptr) mAudioThread.UnregisterHandler(mReverbSet);
    if (mMaterialSet != nullptr) mAudioThread.UnregisterHandler(mMaterialSet);
    delete mAcousticWorld;
    delete mReverbSet;
    delete mMaterialSet;
    mAcousticWorld = nullptr;
    mReverbSet = nullptr;
    mMaterialSet = nullptr;
}

namespace {
// Owned here: made by CreateAudioConfigPools and deleted by DestroyAudioConfigPools. It stays null
// when no track curves are configured or the pool could not be made.
tAudioParamCurvePool* gTrackCurvePool = nullptr;

// "Storage: <name> size is %d slots (%d bytes).", the bytes worked out in 64 bits.
void LogPoolSize(const char* name, int32_t slots, int64_t recordSize) {
    // A negative slot count is taken as zero bytes. The log field is 32 bits wide, so a larger
    // size is capped: 50,000,000 slots of 64 bytes are 3,200,000,000 bytes and are logged as
    // 2147483647.
    const int64_t bytes = static_cast<int64_t>(slots > 0 ? slots : 0) * recordSize;
    AudioLibLog(AUDIOLOG_STORAGE, AUDIOLOG_INFO, "Storage: %s size is %d slots (%d bytes).", name, slots,
                bytes > INT32_MAX ? INT32_MAX : static_cast<int32_t>(bytes));
}
}  // namespace

// Logs the size of the configured pools and then makes them. One that cannot be made is logged as
// an error and the rest still follow, so the engine can run without that kind of asset.
void CreateAudioConfigPools(const cAudioConfig& config, int32_t heap) {
    LogPoolSize("cSfxTrack.CurvePool", config.mMaxSfxTrackParamCurves,
                static_cast<int64_t>(sizeof(cAudioParamCurve)) + 1);
    LogPoolSize("cAudioParamCurve.CurveNodePool", config.mMaxAudioParamCurveNodes,
                static_cast<int64_t>(sizeof(tAudioCurveNode)) + 1);
    // The null test leaves a pool from an earlier call untouched, since records may still be in
    // use from it.
    if (config.mMaxSfxTrackParamCurves > 0 && gTrackCurvePool == nullptr) {
        gTrackCurvePool = new (MAP_AUDIO, heap, MEM_PERM) tAudioParamCurvePool;
        if (gTrackCurvePool != nullptr &&
            !gTrackCurvePool->Create(config.mMaxSfxTrackParamCurves, MAP_AUDIO, heap, MEM_PERM)) {
            // A pool object without storage is deleted, so GetTrackCurvePool returns either a
            // usable pool or null, and callers need just the one test.
            delete gTrackCurvePool;
            gTrackCurvePool = nullptr;
        }
        if (gTrackCurvePool == nullptr)
            AudioLibLog(AUDIOLOG_STORAGE, AUDIOLOG_ERROR, "Error: cSfxTrack::CurvePool of %d slots cannot be made.",
                        config.mMaxSfxTrackParamCurves);
    }
    // The rampers of requests' local variables.
    // The samples the banks hold, and the store's creator of wave files with them.
    LogPoolSize("cAudioSample::Pool", config.mMaxSamples, static_cast<int64_t>(sizeof(cAudioSample)));
    // The store's creator is set only once the pool has been made. Otherwise the store would be
    // handed a creator with nothing to take samples from.
    if (config.mMaxSamples > 0 && !cAudioSample::GetPool().Exists()) {
        if (cAudioSample::CreatePool(config.mMaxSamples, heap))
            SetAudioAssetCreator(AUDIO_FILE_SAMPLE, cAudioSample::Create);
        else
            AudioLibLog(AUDIOLOG_STORAGE, AUDIOLOG_ERROR, "Error: cAudioSample::Pool of %d slots cannot be made.",
                        config.mMaxSamples);
    }
    // The sound effects, their tracks and their envelopes, and the store's creator of sound effects.
    LogPoolSize("cSoundEffect::Pool", config.mMaxSfxs, static_cast<int64_t>(sizeof(cSoundEffect)));
    LogPoolSize("cSfxTrack::Pool", config.mMaxSfxTracks, static_cast<int64_t>(sizeof(cSfxTrack)));
    LogPoolSize("cSfxTrackModifierVolumeEnvelope::Pool", config.mMaxTrackModifierVolumeEnvelopes,
                static_cast<int64_t>(sizeof(cSfxTrackModifierVolumeEnvelope)));
    // The three pools succeed or fail as one call, and the creator for sound effects is set only
    // on success.
    if (cSoundEffect::CreatePools(config.mMaxSfxs, config.mMaxSfxTracks, config.mMaxTrackModifierVolumeEnvelopes, heap))
        SetAudioAssetCreator(AUDIO_FILE_SOUND_EFFECT, cSoundEffect::Create);
    else
        AudioLibLog(AUDIOLOG_STORAGE, AUDIOLOG_ERROR, "Error: the sound-effect pools (%d, %d, %d) cannot be made.",
                    config.mMaxSfxs, config.mMaxSfxTracks, config.mMaxTrackModifierVolumeEnvelopes);
    // The number of rampers is a fixed constant and does not come from the configuration.
    if (!CreateAudioRamperPool(AUDIO_RAMPER_COUNT, heap))
        AudioLibLog(AUDIOLOG_STORAGE, AUDIOLOG_ERROR, "Error: the %d rampers cannot be made.", AUDIO_RAMPER_COUNT);
    if (config.mMaxAudioParamCurveNodes > 0 && GetAudioParamCurveNodePool() == nullptr &&
        !CreateAudioParamCurveNodePool(config.mMaxAudioParamCurveNodes, heap))
        AudioLibLog(AUDIOLOG_STORAGE, AUDIOLOG_ERROR,
                    "Error: cAudioParamCurve::CurveNodePool of %d slots cannot be made.",
                    config.mMaxAudioParamCurveNodes);
}

// The creators are withdrawn first, so that the store is not left with functions whose pools are
// gone. The later calls then release the pools themselves.
void DestroyAudioConfigPools() {
    SetAudioAssetCreator(AUDIO_FILE_SAMPLE, nullptr);
    SetAudioAssetCreator(AUDIO_FILE_SOUND_EFFECT, nullptr);
    cSoundEffect::DestroyPools();
    cAudioSample::DestroyPool();
    DestroyAudioRamperPool();
    delete gTrackCurvePool;
    gTrackCurvePool = nullptr;
    DestroyAudioParamCurveNodePool();
}

tAudioParamCurvePool* GetTrackCurvePool() { return gTrackCurvePool; }

// Handles what has been posted to the engine's own queue, such as statistics replies and hardware
// errors. These messages wait there until this is called.
void cAudioEngine::DispatchOwnQueue() { mOwnDispatcher.Dispatch(); }

// No reply is asked for and no time limit is set. The message goes to the engine's own queue, not
// to the audio thread.
int32_t cAudioEngine::PostToOwnDispatcher(const cAudioMessage& message, int32_t destination) {
    return mOwnDispatcher.Post(message, destination, nullptr, AUDIO_NO_TIME_LIMIT);
}

void cAudioEngine::RegisterHandler(cAudioMessageHandler* handler) { mOwnDispatcher.RegisterHandler(handler); }

void cAudioEngine::UnregisterHandler(cAudioMessageHandler* handler) { mOwnDispatcher.UnregisterHandler(handler); }

// The common way to the audio thread for the calls below. The tap runs before the post, so it also
// sees messages that are then refused. With wait set, the call returns only after the post has
// been waited for, without a time limit.
int32_t cAudioEngine::PostMessage(const cAudioMessage& message, int32_t destination, bool wait) {
    Tap(message, destination);
    return mAudioThread.PostMessage(message, destination, wait, AUDIO_NO_TIME_LIMIT);
}

// Returns -1 unless the audio thread is running (state 1), since nothing would then fill the
// reply. The message is copied because the caller's is const and the copy may have to be given a
// field list.
int32_t cAudioEngine::PostWithReply(const cAudioMessage& message, cAudioMessage& reply, int32_t destination) {
    Tap(message, destination);
    if (mAudioThread.GetState() != 1) return -1;
    cAudioMessage posted(message);
    // The reply target lives in the field list, so a message without one gets its own first.
    if (posted.GetFieldList() == nullptr) posted.MakeUnique();
    return mAudioThread.Post(posted, destination, &reply, AUDIO_NO_TIME_LIMIT);
}

// Refuses a message of another kind with -1, so a wrongly built message cannot reach the thread by
// this route.
int32_t cAudioEngine::PostPlay(const cAudioMessage& message) {
    if (message.GetKind() != AUDIOMSG_PLAY) return -1;
    return PostMessage(message, 0, false);
}

// Null parameters mean a default set, so the message carries play parameters in either case. The
// same holds for PlayByHash and PlayWithFormat.
int32_t cAudioEngine::Play(const char* assetName, const char* archiveName, const cAudioPlayParams* params) {
    cAudioMessage message(AUDIOMSG_PLAY);
    message.SetAsset(assetName, archiveName);
    message.SetPlayParams(params != nullptr ? *params : cAudioPlayParams());
    return PostPlay(message);
}

int32_t cAudioEngine::PlayByHash(uint32_t assetHash, const cAudioPlayParams* params) {
    cAudioMessage message(AUDIOMSG_PLAY);
    message.SetAssetHash(assetHash);
    message.SetPlayParams(params != nullptr ? *params : cAudioPlayParams());
    return PostPlay(message);
}

int32_t cAudioEngine::PlayWithFormat(const char* assetName, const char* archiveName, int32_t formatHint,
                                     const cAudioPlayParams* params) {
    cAudioMessage message(AUDIOMSG_PLAY);
    message.SetAsset(assetName, archiveName);
    message.SetFormatHint(formatHint);
    message.SetPlayParams(params != nullptr ? *params : cAudioPlayParams());
    return PostPlay(message);
}

// An empty or null emitter list is refused with -1. Without an acoustic world the emitters have
// nothing to act on, so the sound is played as an ordinary one.
int32_t cAudioEngine::PlayWithEmitters(const char* assetName, const char* archiveName, int32_t formatHint,
                                       const cAudioEmitter* const* emitters, int32_t count,
                                       const cAudioPlayParams* params) {
    if (emitters == nullptr || count <= 0) return -1;
    if (mAcousticWorld == nullptr) return PlayWithFormat(assetName, archiveName, formatHint, params);
    cAudioMessage message(AUDIOMSG_PLAY);
    message.SetPlayParams(params != nullptr ? *params : cAudioPlayParams());
    // Null entries in the list are passed over, so the message can hold fewer emitters than count.
    for (int32_t i = 0; i < count; ++i)
        if (emitters[i] != nullptr) emitters[i]->WriteToMessage(message);
    message.SetAsset(assetName, archiveName);
    return PostPlay(message);
}

int32_t cAudioEngine::Modify(int32_t requestId, const cAudioPlayParams& params) {
    cAudioMessage message(AUDIOMSG_MODIFY);
    message.SetInt("ReqID", requestId);
    message.SetPlayParams(params);
    return PostMessage(message, 0, false);
}

// Unlike PlayWithEmitters, an empty list is not an error here: the call falls back to a plain
// Modify, with default parameters if none are given. With emitters and null parameters the message
// holds the emitters alone.
int32_t cAudioEngine::ModifyWithEmitters(int32_t requestId, const cAudioEmitter* const* emitters, int32_t count,
                                         const cAudioPlayParams* params) {
    const cAudioPlayParams defaults;
    if (emitters == nullptr || count <= 0 || mAcousticWorld == nullptr)
        return Modify(requestId, params != nullptr ? *params : defaults);
    cAudioMessage message(AUDIOMSG_MODIFY);
    message.SetInt("ReqID", requestId);
    for (int32_t i = 0; i < count; ++i)
        if (emitters[i] != nullptr) emitters[i]->WriteToMessage(message);
    if (params != nullptr) message.SetPlayParams(*params);
    return PostMessage(message, 0, false);
}

int32_t cAudioEngine::StopRequest(int32_t requestId) {
    cAudioMessage message(AUDIOMSG_STOP);
    message.SetInt("ReqID", requestId);
    return PostMessage(message, 0, false);
}

// Same message as StopRequest, but the caller is held until the wait for it ends. Use this before
// releasing something the request still works with.
int32_t cAudioEngine::StopRequestAndWait(int32_t requestId) {
    cAudioMessage message(AUDIOMSG_STOP);
    message.SetInt("ReqID", requestId);
    return PostMessage(message, 0, true);
}

int32_t cAudioEngine::StopTrack(int32_t requestId, int32_t trackId) {
    cAudioMessage message(AUDIOMSG_STOP_TRACK);
    message.SetInt("ReqID", requestId);
    message.SetInt("TrackID", trackId);
    return PostMessage(message, 0, false);
}

namespace {
// The mixer's index of a category name; -1 without a mixer or for an unknown name.
int32_t CategoryIndex(const char* category) {
    // The mixer may not exist yet or any more, so it is fetched on each call and tested.
    const cAudioMixer* mixer = cAudioMixer::Instance();
    return mixer != nullptr && category != nullptr ? mixer->FindChannel(category) : -1;
}
}  // namespace

// Shared by the four StopCategory forms. A name that the mixer does not know arrives here as -1
// and is posted like that.
int32_t cAudioEngine::PostStopCategory(int32_t category, bool wait) {
    cAudioMessage message(AUDIOMSG_STOP_CATEGORY);
    message.SetInt("CatID", category);
    return PostMessage(message, 0, wait);
}

int32_t cAudioEngine::StopCategory(int32_t category) { return PostStopCategory(category, false); }
int32_t cAudioEngine::StopCategory(const char* category) { return PostStopCategory(CategoryIndex(category), false); }
int32_t cAudioEngine::StopCategoryAndWait(int32_t category) { return PostStopCategory(category, true); }
int32_t cAudioEngine::StopCategoryAndWait(const char* category) {
    return PostStopCategory(CategoryIndex(category), true);
}

// -1 stands for no category to spare and sends the plain flush; any other index sends the message
// that stops everything except that category.
int32_t cAudioEngine::PostFlush(int32_t bypassCategory) {
    if (bypassCategory == -1) return PostMessage(cAudioMessage(AUDIOMSG_FLUSH), 0, false);
    cAudioMessage message(AUDIOMSG_STOP_ALL_BUT_BYPASS);
    message.SetInt("BypassCatID", bypassCategory);
    return PostMessage(message, 0, false);
}

int32_t cAudioEngine::FlushAll(int32_t bypassCategory) { return PostFlush(bypassCategory); }

// An unknown name, or a missing mixer, gives -1 and so becomes a plain flush without exception.
int32_t cAudioEngine::FlushAllExcept(const char* category) { return PostFlush(CategoryIndex(category)); }

int32_t cAudioEngine::FlushAssets(int32_t assetType) {
    cAudioMessage message(AUDIOMSG_FLUSH_ASSETS);
    message.SetInt("AssetType", assetType);
    return PostMessage(message, 0, false);
}

int32_t cAudioEngine::FlushBank(int32_t bankId) {
    cAudioMessage message(AUDIOMSG_FLUSH_BANK);
    message.SetInt("BankID", bankId);
    return PostMessage(message, 0, false);
}

int32_t cAudioEngine::EnableStats(bool enabled) {
    cAudioMessage message(AUDIOMSG_STATISTICS_SWITCH);
    message.SetBool("State", enabled);
    return PostMessage(message, 0, false);
}

// At most one statistics request is under way. The exchange moves the flag from 0 to 1 for one
// caller, who posts and gets 0; a caller who finds it at 1 gets 1 and posts nothing. The own
// dispatcher sets it back to 0 when the answer arrives.
int32_t cAudioEngine::RequestStats() {
    uint8_t expected = 0;
    if (!mStatsRequested.compare_exchange_strong(expected, 1)) return 1;
    PostMessage(cAudioMessage(AUDIOMSG_STATISTICS_REQUEST), 0, false);
    return 0;
}

int32_t cAudioEngine::GetMessagingStats(tAudioMessagingStats* stats) const {
    // The result is reset first, because a pool that does not exist is skipped and its count must
    // not keep an old value of the caller's.
    if (stats == nullptr) return AudioResult::ERROR_BAD_PARAMETERS;
    *stats = tAudioMessagingStats();
    if (const auto* lists = GetFieldListPool()) stats->mFieldLists = lists->GetLiveCount();
    if (const auto* fields = GetFieldPool()) stats->mFields = fields->GetLiveCount();
    if (const auto* strings = GetMessageStringPoolRecords()) stats->mStrings = strings->GetLiveCount();
    stats->mPostedToThread = mAudioThread.GetPostedCount();
    stats->mPostedToOwn = mOwnDispatcher.GetPostedCount();
    return 0;
}

void cAudioEngine::AddUsage(int32_t amount) { mAudioThread.AddUsage(amount); }

// Without acoustics this returns 0 and posts nothing, as do the other acoustic calls, so the game
// need not ask whether acoustics are on.
int32_t cAudioEngine::SetReverb(uint32_t kind, uint32_t nameHash, const tI3DL2Reverb& reverb) {
    if (mReverbSet == nullptr) return 0;
    cAudioMessage message(kind);
    // Hashes are unsigned but message integers are signed. The cast keeps the bits: 0x80000001
    // travels as -2147483647 and becomes the same hash again when it is cast back.
    message.SetInt("NameHash", static_cast<int32_t>(nameHash), true);
    // The kind just before AUDIOMSG_REVERB_LAST carries the name hash alone; the other kinds bring
    // the settings too.
    if (kind != AUDIOMSG_REVERB_LAST - 1) WriteReverbSettings(message, reverb);
    return PostMessage(message, mReverbSet->GetToken(), false);
}

// Works for the one kind AUDIOMSG_REVERB_LAST. Another kind, a missing reverb set or a set whose
// token is still 0 returns 0 and posts nothing.
int32_t cAudioEngine::RenameReverb(uint32_t kind, uint32_t oldHash, uint32_t newHash) {
    if (kind != AUDIOMSG_REVERB_LAST || mReverbSet == nullptr || mReverbSet->GetToken() == 0) return 0;
    cAudioMessage message(kind);
    message.SetInt("OldNameHash", static_cast<int32_t>(oldHash));
    message.SetInt("NewNameHash", static_cast<int32_t>(newHash));
    return PostMessage(message, mReverbSet->GetToken(), false);
}

int32_t cAudioEngine::ResetReverbs() {
    if (mReverbSet == nullptr) return 0;
    return PostMessage(cAudioMessage(AUDIOMSG_RESET_REVERBS), mReverbSet->GetToken(), false);
}

int32_t cAudioEngine::SetListener(const COORD3& position, const COORD3& velocity, const COORD3& front,
                                  const COORD3& top) {
    if (mAcousticWorld == nullptr) return 0;
    cAudioMessage message(AUDIOMSG_SET_LISTENER);
    message.SetCoord3("Position", position);
    message.SetCoord3("Velocity", velocity);
    message.SetCoord3("Front", front);
    message.SetCoord3("Top", top);
    return PostMessage(message, mAcousticWorld->GetToken(), false);
}

int32_t cAudioEngine::SetLevelBounds(const COORD3& minimum, const COORD3& maximum) {
    if (mAcousticWorld == nullptr) return 0;
    cAudioMessage message(AUDIOMSG_SET_LEVEL_BOUNDS);
    message.SetCoord3("LevelMinPoint", minimum, true);
    message.SetCoord3("LevelMaxPoint", maximum, true);
    return PostMessage(message, mAcousticWorld->GetToken(), false);
}

int32_t cAudioEngine::ResetAcoustics() {
    if (mAcousticWorld == nullptr) return 0;
    return PostMessage(cAudioMessage(AUDIOMSG_RESET_ACOUSTICS), mAcousticWorld->GetToken(), false);
}

int32_t cAudioEngine::SetAcousticMaterial(uint32_t kind, const char* name, const tAcousticMaterial& ratios) {
    if (mMaterialSet == nullptr) return 0;
    cAudioMessage message(kind);
    // A null name is sent as an empty text, so the field is present in the message in either case.
    message.SetString("Name", name != nullptr ? name : "");
    WriteAcousticRatios(message, ratios);
    return PostMessage(message, mMaterialSet->GetToken(), false);
}

// Flattens the environment into named fields. The receiver finds them by these exact names, so a
// name changed here must change there too. The name hash and volume type together are also what
// RemoveEnvironment sends.
int32_t cAudioEngine::AddEnvironment(const tSurroundEnvironment& environment, int32_t volumeType) {
    if (mAcousticWorld == nullptr) return 0;
    cAudioMessage message(AUDIOMSG_ADD_ENVIRONMENT);
    message.SetInt("Name", static_cast<int32_t>(environment.mNameHash));
    message.SetInt("VolumeType", volumeType);
    message.SetInt("AcousticsNameHash", static_cast<int32_t>(environment.mAcousticsHash));
    message.SetInt("AudioEventHash", static_cast<int32_t>(environment.mKeyword));
    message.SetFloat("ReverbScalers.LevelMin", environment.mLevelMin);
    message.SetFloat("ReverbScalers.LevelMax", environment.mLevelMax);
    message.SetFloat("ReverbScalers.DirectionalBias", environment.mDirectionalBias);
    message.SetFloat("TransmitRatio", environment.mTransmitRatio);
    message.SetFloat("DeactiveTransmitRatio", environment.mDeactiveTransmitRatio);
    message.SetFloat("LPFRatio", environment.mLPFRatio);
    message.SetFloat("DeactiveLPFRatio", environment.mDeactiveLPFRatio);
    // The oriented box travels as five vectors: centre, three axes and the half extents. Half
    // extents of 4, 2 and 3 become the one vector (4, 2, 3) in "Obb.E".
    const cBox& box = environment.mBox;
    message.SetCoord3("Obb.C", box.mCentre);
    message.SetCoord3("Obb.U0", box.mAxes[0]);
    message.SetCoord3("Obb.U1", box.mAxes[1]);
    message.SetCoord3("Obb.U2", box.mAxes[2]);
    message.SetCoord3("Obb.E", COORD3(box.mHalfExtents[0], box.mHalfExtents[1], box.mHalfExtents[2]));
    return PostMessage(message, mAcousticWorld->GetToken(), false);
}

int32_t cAudioEngine::RemoveEnvironment(uint32_t nameHash, int32_t volumeType) {
    if (mAcousticWorld == nullptr) return 0;
    cAudioMessage message(AUDIOMSG_REMOVE_ENVIRONMENT);
    message.SetInt("Name", static_cast<int32_t>(nameHash));
    message.SetInt("VolumeType", volumeType);
    return PostMessage(message, mAcousticWorld->GetToken(), false);
}

int32_t cAudioEngine::SetSurroundState(int32_t state) {
    if (mAcousticWorld == nullptr) return 0;
    cAudioMessage message(AUDIOMSG_SET_SURROUND_STATE);
    message.SetInt("State", state);
    return PostMessage(message, mAcousticWorld->GetToken(), false);
}

// Hash 0 marks a free slot. The whole table is searched before anything is written, because the
// same name may stand behind the first free slot. A taken name and a full table have separate
// error results.
int32_t cAudioEngine::RegisterNamedHandler(uint32_t nameHash, int32_t value) {
    tNamedHandler* free = nullptr;
    for (tNamedHandler& entry : mNamedHandlers) {
        if (entry.mNameHash != 0 && entry.mNameHash == nameHash) return ERROR_NAME_TAKEN;
        if (entry.mNameHash == 0 && free == nullptr) free = &entry;
    }
    if (free == nullptr) return ERROR_NAMES_FULL;
    free->mNameHash = nameHash;
    free->mValue = value;
    return 0;
}

// Built-in names are tried before the table, so a registered entry cannot replace the mixer, the
// store or the crowd engine. Their tokens are looked up on each call, and a part that does not
// exist gives 0. The transmitter's name goes on to the table when there is no remote link.
uint32_t cAudioEngine::ResolveHandler(uint32_t nameHash) const {
    static constexpr uint32_t MIXER = HashName("Mixer");
    static constexpr uint32_t AUDIO_STORE = HashName("AudioStore");
    static constexpr uint32_t TELME_TRANSMITTER = HashName("TelmeTransmitter");
    static constexpr uint32_t CROWD_ENGINE = HashName("cCrowdEngineEx");
    const auto idOf = [](const cAudioMessageHandler* handler) {
        return handler != nullptr ? static_cast<uint32_t>(handler->GetToken()) : 0u;
    };
    if (nameHash == MIXER) return idOf(cAudioMixer::Instance());
    if (nameHash == AUDIO_STORE) return idOf(cAudioStore::Instance());
    if (nameHash == TELME_TRANSMITTER && mRemoteLink != nullptr) return idOf(mRemoteLink);
    if (nameHash == CROWD_ENGINE) return idOf(cCrowdEngineEx::Instance());
    // Must stand before the loop: free slots hold hash 0 and would otherwise match.
    if (nameHash == 0) return 0;
    for (const tNamedHandler& entry : mNamedHandlers)
        if (entry.mNameHash == nameHash) return static_cast<uint32_t>(entry.mValue);
    return 0;
}

int32_t cAudioEngine::PostToMainThread(const cAudioMessage& message, int32_t destination) {
    return PostToOwnDispatcher(message, destination);
}

// Posts a flush marked as the final one and waits for it. The thread, the queues and the back end
// keep running; ending them is the work of Stop.
int32_t cAudioEngine::Shutdown() {
    cAudioMessage flush(AUDIOMSG_FLUSH);
    flush.SetBool("Shutdown", true);
    return PostMessage(flush, 0, true);
}

// Posts a marker and waits until the thread has reached it, so what was queued ahead of it has had
// its turn. Seconds become milliseconds, 2.0 giving 2000; zero or a negative value waits without
// limit.
int32_t cAudioEngine::WaitForQueue(float seconds) {
    const int32_t timeout = seconds > 0.0f ? cAudioVariant::SafeTruncate(seconds * 1000.0f) : AUDIO_NO_TIME_LIMIT;
    const cAudioMessage synchronise(AUDIOMSG_SYNCHRONISE);
    Tap(synchronise, 0);
    return mAudioThread.PostMessage(synchronise, 0, true, timeout);
}

// The order matters. Loads are drained while the audio thread still runs, then the thread ends,
// then the own queue, then the acoustic objects the thread was using, and the back end last. Each
// stage tests its own state, so the function also suits a partly started engine and repeated
// calls.
void cAudioEngine::Stop() {
    cAudioStore* store = cAudioStore::Instance();
    if (store != nullptr && mAudioThread.GetState() == 1) {
        // A read that never ends must not hold the exit: the wait is bounded and logged when it runs out,
        // and the store's stop then cancels what is still in flight.
        Step("stop: loads drained");
        WaitForAudioBusyCount(store->GetLoadsInFlightCount(), STOP_WAIT_MS);
        store->Stop();
    }
    // A thread index other than -1 means that a thread exists, even if it is not in the running
    // state tested above.
    if (mAudioThread.GetThreadIndex() != -1) {
        Step("stop: audio thread");
        mAudioThread.Stop();
    }
    // The queue can exist without a running dispatcher when Init failed between making the one and
    // starting the other; the capacity test catches that case.
    if (mOwnDispatcher.IsRunning() || mOwnDispatcher.GetQueueCapacity() > 0) {
        Step("stop: own queue");
        mOwnDispatcher.Stop();
    }
    if (mCurveStore != nullptr || mAcousticWorld != nullptr) {
        Step("stop: curves and acoustics");
        // The global pointer is cleared only if it is the engine's own store, and before that
        // store is deleted, so no one can fetch a dead one.
        if (GetAudioCurveStore() == mCurveStore) SetAudioCurveStore(nullptr);
        delete mCurveStore;
        mCurveStore = nullptr;
        DestroyAcoustics();
    }
    if (mBackEndStarted) {
        Step("stop: back end");
        ReleaseBackEnd();
    }
    // Allows Init to run in full again.
    mInitialised = false;
}

// A null or empty name is refused with -1 before anything is posted. The message goes to the
// store's handler; with wait set the caller is held for it, otherwise the load goes on in the
// background.
int32_t cAudioEngine::LoadAsset(const char* name, int32_t bank, int32_t priority, bool wait, int32_t refCount,
                                int32_t handler, bool memoryTracking) {
    if (name == nullptr || name[0] == '\0') return -1;
    cAudioMessage message(AUDIOMSG_LOAD_ASSET);
    message.SetString("AssetName", name, true);
    message.SetInt("BankId", bank, true);
    message.SetInt("LoadPriority", priority, true);
    message.SetInt("RefCount", refCount, true);
    message.SetBool("MemoryTracking", memoryTracking, true);
    // The field is left out for 0 and INVALID_HANDLE, so the message names a response handler only
    // when there is one to answer.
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

// Hash 0 counts as no asset and is refused with -1, as an empty name is in UnloadAsset.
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

// The message carries the bare address, not the data behind it, so the memory must still be valid
// when the store handles the message.
int32_t cAudioEngine::RelocateAsset(int32_t bank, int32_t assetIndex, void* data) {
    if (data == nullptr) return -1;
    cAudioMessage message(AUDIOMSG_RELOCATE_ASSET);
    message.SetInt("BankId", bank, true);
    message.SetInt("AssetIndex", assetIndex, true);
    message.SetObject("NewDataPointer", data, true);
    return PostMessage(message, cAudioStore::GetTargetId(), false);
}

// A heap of -1 means taking the heap back. The wait lasts at most two seconds and is skipped when
// the thread is not running, as no one would answer it. The returned value is that of the post.
int32_t cAudioEngine::SetBankHeap(int32_t bank, int32_t heap) {
    cAudioMessage message(AUDIOMSG_SET_BANK_HEAP);
    message.SetInt("BankId", bank, true);
    message.SetInt("HeapIndex", heap, true);
    const int32_t result = PostMessage(message, cAudioStore::GetTargetId(), false);
    // Taking a heap back waits until the thread has handled it: the bank's loads leave that heap
    // before its owner destroys it.
    if (heap == -1 && mAudioThread.GetState() == 1) WaitForQueue(2.0f);
    return result;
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
    const int32_t result = PostMessage(message, cAudioStore::GetTargetId(), false);
    // Taking a heap back waits until the thread has handled it: the bank's loads leave that heap
    // before its owner destroys it.
    if (heap == -1 && mAudioThread.GetState() == 1) WaitForQueue(2.0f);
    return result;
}

// Always loads into bank 0. The folder may be null, which sends no folder fields at all.
int32_t cAudioEngine::LoadAssetFromFolder(const char* name, const char* folder, bool wait, bool forceReload) {
    if (name == nullptr || name[0] == '\0') return -1;
    cAudioMessage message(AUDIOMSG_LOAD_ASSET);
    message.SetString("AssetName", name, true);
    message.SetInt("BankId", 0, true);
    // A field's text holds 63 characters: the folder travels in slices the store joins again.
    const char* rest = folder != nullptr ? folder : "";
    // Each turn sends up to 63 characters under the same field name, so the order of the fields is
    // the order of the path. A folder of 130 characters goes as slices of 63, 63 and 4.
    while (*rest != '\0') {
        char slice[FOLDER_SLICE + 1];
        const size_t length = std::min(std::strlen(rest), static_cast<size_t>(FOLDER_SLICE));
        std::memcpy(slice, rest, length);
        slice[length] = '\0';
        message.SetString("FolderPath", slice, true);
        rest += length;
    }
    const size_t nameLength = std::strlen(name);
    // Only sound effects can be reloaded by force, told by an exact lower-case ".sfx" ending. The
    // length test comes first because a shorter name would put the pointer before its start: for
    // "hit.sfx", length 7, the comparison begins at character 3.
    if (forceReload && nameLength >= 4 && std::strcmp(name + nameLength - 4, ".sfx") == 0)
        message.SetBool("ForceReload", true, true);
    return PostMessage(message, cAudioStore::GetTargetId(), wait);
}

// ---- Settings and small routines ----

cAudioEngineSettings::cAudioEngineSettings() { mSlots[AUDIO_ENGINE_SETTING_PREFER_LOOSE] = cAudioTypedValue(false); }

// Gives each slot its kind. SetInt later converts values to that kind instead of changing it.
cAudioEngineSettings::cAudioEngineSettings(const eAudioValueKind (&kinds)[AUDIO_ENGINE_SETTING_COUNT]) {
    for (int32_t i = 0; i < AUDIO_ENGINE_SETTING_COUNT; ++i) mSlots[i] = cAudioTypedValue(kinds[i]);
}

// Null for an index outside the table, which lets GetBool treat a bad index as false.
const cAudioTypedValue* cAudioEngineSettings::Get(int32_t index) const {
    return index >= 0 && index < AUDIO_ENGINE_SETTING_COUNT ? &mSlots[index] : nullptr;
}

// Goes through SetInt, so the value is converted to the slot's kind: true becomes 1 in an integer
// slot and 1.0 in a float slot.
void cAudioEngineSettings::SetBool(int32_t index, bool value) { SetInt(index, value ? 1 : 0); }

void cAudioEngineSettings::SetInt(int32_t index, int32_t value) {
    if (index < 0 || index >= AUDIO_ENGINE_SETTING_COUNT) return;
    cAudioTypedValue& slot = mSlots[index];
    // The slot keeps its kind and the value is adapted: 5 is stored as 5, true or 5.0. A slot of
    // kind NONE ignores the value, and so does an index out of range above.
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

// Any kind can be read as a yes or no: a number counts as true when it is not zero. An empty slot
// and a bad index both read as false.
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

// Without an engine the value is dropped, not kept for later, so settings must be made after
// Create.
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
    // The test against -1 comes first, so a thread that has not been started is not taken for the
    // caller's.
    return engine != nullptr && engine->GetAudioThread().GetThreadIndex() != -1 &&
           engine->GetAudioThread().GetThreadIndex() == GetCurrentThreadIndex();
}

// Sorts a refused request by cause: no free voice gives 2, an instance limit or an expired request
// gives 4. Whatever else comes in gives 1.
int32_t AudioRefusalClass(int32_t result) {
    switch (result) {
        case AudioResult::ERROR_NO_VOICES_AVAILABLE: return 2;
        case AudioResult::ERROR_EXCEEDED_INSTANCE_LIMIT:
        case AudioResult::ERROR_REQUEST_EXPIRED: return 4;
        default: return 1;
    }
}

// Maps a position x linearly to a frequency. Kind 1 falls as x rises, from 8000 at 0 to 100 at 1;
// kinds 2 to 4 rise from 10 to 2000. Other kinds give a fixed 1000. x is not clamped, so values
// outside 0 to 1 leave these ranges.
float AudioFilterFrequency(int32_t kind, float x) {
    if (kind == 1) return (1.0f - x) * 7900.0f + 100.0f;
    if (kind >= 2 && kind <= 4) return x * 1990.0f + 10.0f;
    return 1000.0f;
}

// Polls in steps of 100 ms and returns true as soon as the count is zero, without sleeping if it
// already is. The limit is checked only between steps, so it is rounded up: with 250 ms the
// function gives up at 300.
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
    // Takes a statistics message only while RequestStats is waiting for one; otherwise it goes on
    // to the base class like other kinds.
    if (message.GetKind() == AUDIOMSG_STATISTICS && mEngine.mStatsRequested) {
        static constexpr const char* FIELDS[5] = {"OTMemStats.Current", "OTMemStats.Peak", "OTMemStats.DeltaPeak",
                                                  "OTMemStats.Average", "FPS"};
        // A field the message lacks is stored as 0, so no value from an earlier answer remains.
        for (int32_t i = 0; i < 5; ++i) mEngine.mStatsBlock.mValues[i] = message.GetInt(FIELDS[i], 0);
        // Cleared after the values are stored: a flag of 0 then means the block is complete, and
        // RequestStats may ask again.
        mEngine.mStatsRequested = 0;
        return;
    }
    cAudioMessageDispatcher::HandleMessage(message);
}

// Static, so that the hardware side can call it without holding an engine. The error is put on the
// own queue and handled when that is dispatched, not inside the caller. Without an engine it is
// dropped.
void cAudioEngine::ReportHardwareError(int32_t error) {
    cAudioEngine* engine = gAudioEngine;
    if (engine == nullptr) return;
    cAudioMessage message(AUDIOMSG_HARDWARE_ERROR);
    message.SetInt("HWErrorCode", error);
    engine->PostToOwnDispatcher(message, 0);
}

// The value is recorded first, so GetMasterVolume reports it even when there is no mastering voice
// to set. Exactly 0 and exactly 1 go to the mute and unmute calls; a value such as 0.5 is set on
// the voice.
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

