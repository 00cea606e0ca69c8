// The audio manager. It starts and stops the audio engine and drains the engine's messages; it plays
// nothing yet, and the level's audio description is kept as it is handed over.
#include "source/common/audio/audiomanager.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "library/audiolib/common/audioengine.h"
#include "library/audiolib/common/audiolog.h"
#include "library/audiolib/common/audiomessagekinds.h"
#include "library/audiolib/common/audiomixer.h"
#include "library/audiolib/common/audioobject.h"
#include "library/audiolib/common/audioparams.h"
#include "library/audiolib/common/audiostore.h"
#include "library/audiolib/common/crowdengine.h"
#include "library/audiolib/common/gaspdispatcher.h"
#include "library/audiolib/common/gaspsetup.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/cinematic/cineaudiosync.h"
#include "source/common/core/config.h"
#include "source/common/core/profilecounter.h"

cAudioVolumeSet::cAudioVolumeSet(const char* name, int32_t capacity, uint32_t typeMask)
    : mName(name), mCapacity(capacity < MAX_CAPACITY ? capacity : MAX_CAPACITY), mTypeMask(typeMask) {}

bool cAudioVolumeSet::Add(const cAssetFactoryObject* volume, uint32_t volumeType) {
    if (volume == nullptr || (volumeType & mTypeMask) == 0) return false;
    if (mCount >= mCapacity) {
        dbLog("Medium Audio Error: Out of bound, increase medium list size\n");
        return false;
    }
    mVolumes[mCount++] = volume;
    return true;
}

uint32_t cAudioManager::CreateFileHash(const char* name, const char* bankFile) {
    char asset[160];
    std::snprintf(asset, sizeof(asset), "%s.big/%s.sfx", bankFile != nullptr ? bankFile : "",
                  name != nullptr ? name : "");
    return HashName(asset);
}

cAudioManager& cAudioManager::Instance() {
    static cAudioManager manager;
    return manager;
}

void cAudioManager::NotifyDecal(int32_t type, const COORD3* /*point*/) {
    if (type >= 0 && type < NUM_DECAL_SOUND_TYPES) ++mDecalNotifies[type];
}

bool cAudioManager::Init(uint32_t heapSize, int32_t) {
    if (mInitialised) return true;
    // Audio off is read once: every entry point tests the switch.
    mAudioEnabled = gConfig.not_a_team_player == 0;
    // Word-aligned, as the heap's figures count the block overhead exactly.
    mHeapBlock = static_cast<uint8_t*>(
        cMemSystem::Allocate(heapSize, MEM_PERM, 0, MAP_AUDIO, "Audio Main heap", __FILE__, __LINE__, 4));
    mHeap = mHeapBlock != nullptr ? cMemSystem::RegisterHeap(mHeapBlock, heapSize, "Audio Main heap", 0) : 0;
    // Heap 0 is the table's answer when it is full: the engine then allocates from the primary heap.
    if (mHeap <= 0) {
        dbLog("The audio heap of %u bytes cannot be made\n", heapSize);
        if (mHeapBlock != nullptr) cMemSystem::Free(mHeapBlock);
        mHeapBlock = nullptr;
        mHeap = 0;
    }
    SetAudioHeap(mHeap);
    // The prop audio components' heap, inside the main one.
    if (mHeap > 0) {
        mInstanceHeapBlock = static_cast<uint8_t*>(cMemSystem::Allocate(
            INSTANCE_HEAP_SIZE, MEM_PERM, mHeap, MAP_AUDIO, "Audio Instance Heap", __FILE__, __LINE__, 4));
        if (mInstanceHeapBlock != nullptr)
            mInstanceHeap = cMemSystem::RegisterHeap(mInstanceHeapBlock, INSTANCE_HEAP_SIZE, "Audio Instance Heap", mHeap);
        if (mInstanceHeap <= 0) mInstanceHeap = -1;
    }
    if (mLogVerbosity == 0) mLogVerbosity = 1;

    // The audio log's lines come from the thread that runs the game's audio.
    RegisterAudioLogThread();
    cAudioEngine* engine = cAudioEngine::Create(mLogVerbosity, nullptr);
    // The crowd engine is the engine's second module, after the mixer.
    mCrowdEngine = engine != nullptr ? new (MAP_AUDIO, mHeap, MEM_PERM) cCrowdEngineEx(3, 10, 32, "reaction.big")
                                     : nullptr;
    // Lists 1024, fields 5120, strings 768, model 1, priority 0, acoustics 128, 256, 20 and 1, 16, own
    // queue 512: the configuration's defaults are the game's.
    tAudioEngineConfig config;
    config.mHardware.mMaxVoices = 128;
    config.mHardware.mForcedSampleRate = mForcedSampleRate;
    FillStoreInit(config.mStore);
    // Read by the engine's start-up only.
    tAudioEngineOptions options;
    FillAudioConfig(options);
    // The audio thread takes its modules once, when it starts: the mixer is made before the engine and
    // is read after it has started (its parameter maps take their blocks from the store's pool).
    mMixer = engine != nullptr ? new (MAP_AUDIO, mHeap, MEM_PERM) cAudioMixer : nullptr;
    config.mModules.Add(mMixer);
    config.mModules.Add(mCrowdEngine);
    if (engine == nullptr || !engine->Init(config, options)) {
        if (engine != nullptr) engine->Stop();
        delete mMixer;
        mMixer = nullptr;
        delete mCrowdEngine;
        mCrowdEngine = nullptr;
        cAudioEngine::ShutdownAudioLibrary();
        FreeHeap();
        dbLog("Audio: the audio engine could not start; the game runs without sound\n");
        return false;
    }
    engine->RegisterHandler(&mEngineHandler);
    engine->GetOwnDispatcher().SetForwardTarget(&mEngineHandler);
    engine->RegisterNamedHandler(HashName("AudioManager"), mEngineHandler.GetToken());
    for (tAudioAssetRequest& record : mAssetRequestPool) record.Clear();
    mRingWrite = mRingRead = mPoolCursor = 0;
    mFrameCounter = 0;
    mSixteenFrames = 0;
    StepFrameCounter();
    // The zombie vocals are ready at once until their talents load; disabled with audio off.
    mZombieVocalState = mAudioEnabled ? 1 : 2;
    // Game audio runs the acoustic world once the engine is up (its start-up, in least form here).
    engine->SetSurroundState(0);
    SetEngineSettingBool(AUDIO_ENGINE_SETTING_PREFER_LOOSE, mLooseFiles);
    GaspSetup(config.mStore.mRootPath, mHeap);
    RegisterBankFiles();
    ClearDelayedEvents();
    // The remote tool link watches the mixer's channels as they register; then the channel tree and the
    // start-up mix.
    if (mMixer != nullptr) mMixer->SetRemoteLink(engine->GetRemoteLink());
    if (mMixer != nullptr && mMixer->Load(config.mStore.mRootPath) != 0) mMixer->PostKeyOnMix("Default");
    if (mAudioEnabled) engine->LoadAsset(DEFAULT_BANK, 0);
    HashEventTables();
    LoadSceneGraph(config.mStore.mRootPath);
    PrintLegacyEventTable();
    mInitialised = true;
    mReadyDeadline = -1.0f;
    AudioManager::LoadStartupAssets();
    return true;
}

namespace {
// The streamed archives under the data root: the asynchronous read handles each keeps open and its class.
struct tBankFile {
    const char* mName;
    int32_t mReadHandles;
    uint32_t mClass;
};
constexpr tBankFile BANK_FILES[] = {
    {"charvocals.big", 3, 1}, {"vardo.big", 1, 1},      {"music.big", 4, 2},
    {"ambience.big", 2, 2},   {"commentary.big", 1, 1}, {"bossvocals.big", 1, 1},
    {"crowd.big", 4, 2},      {"cinematics.big", 1, 4}, {"streamfx.big", 1, 2},
};
constexpr int32_t ARCHIVE_SET_CAPACITY = 34;
constexpr int32_t NUM_BANK_FILES = static_cast<int32_t>(sizeof(BANK_FILES) / sizeof(BANK_FILES[0]));

constexpr const char* EFFECT_SOUNDS[cAudioManager::NUM_EFFECT_SOUNDS] = {
    "fx_main.big/BloodSquirtLight.sfx",      "fx_main.big/BloodSquirtMedium.sfx",
    "fx_main.big/BloodSquirtHeavy.sfx",      "fx_main.big/BloodSquirtSprayLight.sfx",
    "fx_main.big/BloodSquirtSprayMedium.sfx", "fx_main.big/BloodSquirtSprayHeavy.sfx",
    "fx_main.big/BloodMist.sfx",             "fx_main.big/BloodSquirtVeryLight.sfx",
    "fx_slots.big/SlotBrokenSpark.sfx",      "fx_main.big/SpitFire.sfx",
};
// The events that play straight through the engine, "ListenerUpdate" excepted, in the table's order.
constexpr const char* LEGACY_EVENTS[cAudioManager::NUM_LEGACY_EVENTS] = {
    "BloodSplat", "FootStep",  "Motion",      "InWater",     "VocalFX",        "ListenerUpdate",
    "DoorEvent",  "ClothFoley", "LegacyEvent", "CollisionEvent", "PropEvent",
};
}  // namespace

int32_t cAudioManager::RegisterBankFiles() {
    cAudioStore* store = cAudioStore::Instance();
    if (store == nullptr || !store->OpenArchiveSet(ARCHIVE_SET_CAPACITY)) return 0;
    int32_t opened = 0;
    for (const tBankFile& file : BANK_FILES) opened += store->RegisterArchive(file.mName, file.mReadHandles, file.mClass);
    AudioLibLog(AUDIOLOG_STORAGE, AUDIOLOG_INFO, "Storage: %d/%d stream archives opened.", opened, NUM_BANK_FILES);
    return opened;
}

int32_t cAudioManager::CreateTextHash(const char* text) { return HashAudioText(text, 0); }

void cAudioManager::HashEventTables() {
    for (int32_t i = 0; i < NUM_EFFECT_SOUNDS; ++i) mEffectSoundHashes[i] = CreateTextHash(EFFECT_SOUNDS[i]);
    for (int32_t i = 0; i < NUM_LEGACY_EVENTS; ++i) mLegacyEventKinds[i] = HashName(LEGACY_EVENTS[i]);
}

void cAudioManager::PrintLegacyEventTable() const {
    static const char RULE[] = "=====================================================================";
    dbLog("%s\nLegacy Audio Event Hash Lookup Table\n%s\n", RULE, RULE);
    for (int32_t i = 0; i < NUM_LEGACY_EVENTS; ++i)
        dbLog("%s = 0x%X (#%d)\n", LEGACY_EVENTS[i], mLegacyEventKinds[i], static_cast<int32_t>(mLegacyEventKinds[i]));
}

void cAudioManager::ClearDelayedEvents() {
    for (tDelayedAudioEvent& record : mDelayedEventPool) record = tDelayedAudioEvent();
    for (tDelayedAudioEvent*& queued : mDelayedQueue) queued = nullptr;
    mDelayedCount = 0;
}

void cAudioManager::LoadSceneGraph(const char* folder) {
    char path[256];
    std::snprintf(path, sizeof(path), "%s%s", folder != nullptr ? folder : "", "scenegraph.txt");
    uint32_t size = 0;
    char* text = cFileSystem::LoadTextFile(path, MAP_MISC, mHeap, MEM_TEMP, 4, &size);
    if (text == nullptr) {
        // Without the file there is no scene graph: every scene operation is skipped.
        AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_ERROR, "[AUDIO] %s could not be read", path);
    } else {
        const uint32_t freeBefore = cMemSystem::GetTotalFree(mHeap) + cMemSystem::GetTotalFree(0);
        mSceneGraph = new (MAP_AUDIO, mHeap, MEM_PERM) cAudioSceneGraph;
        const bool loaded = mSceneGraph != nullptr && mSceneGraph->LoadFromText(text, static_cast<int32_t>(size));
        const uint32_t freeAfter = cMemSystem::GetTotalFree(mHeap) + cMemSystem::GetTotalFree(0);
        dbLog("SceneGraph Loaded - Total Memory Used: %d bytes\n",
              static_cast<int32_t>(freeBefore > freeAfter ? freeBefore - freeAfter : 0));
        operator delete[](text);  // routed by address: a game heap or the standard one
        if (mSceneGraph != nullptr) {
            cAudioObject* root = mSceneGraph->GetRoot();
            AudioLibLog(AUDIOLOG_GENERAL, loaded ? AUDIOLOG_INFO : AUDIOLOG_ERROR, "[AUDIO] %s read, %d objects under %s",
                        path, loaded ? root->GetChildCount() : 0, loaded ? root->GetName() : "nothing");
        }
    }
    // The global parameters are read through the one reader the speech set-up made, bound to the file's
    // global store, so that conditions and scenarios read real parameters from the first frame.
    cAudioGlobalParams* reader = cAudioGlobalParams::Instance();
    if (reader == nullptr) return;
    tAudioObjectURL storePath;
    storePath.Parse("SceneGraph:GlobalParams", 23);
    cAudioObject* store = mSceneGraph != nullptr ? mSceneGraph->Resolve(storePath) : nullptr;
    reader->SetStore(store != nullptr && store->IsA(cAudioParamStore::CLASS_HASH) != nullptr
                         ? static_cast<cAudioParamStore*>(store)
                         : nullptr);
    if (reader->GetStore() == nullptr)
        AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_WARNING, "[AUDIO] no global parameter store at SceneGraph:GlobalParams");
}

void AudioManager::LoadStartupAssets() { cAudioManager::Instance().LoadStartupAssets(); }

void cAudioManager::LoadStartupAssets() {
    static const char BANNER[] = "===========================================================";
    dbLog("%s\nAudioManager::LoadStartupAssets\n%s\n", BANNER, BANNER);
    // The start-up scenes: the system, the front end and the default level scene.
    if (mSceneGraph != nullptr) {
        mSceneGraph->QueueSceneChange(0, "System");
        mSceneGraph->QueueSceneChange(1, "GlobalFrontEnd");
        mSceneGraph->QueueSceneChange(2, "Default");
        ApplyScenes();
    }
    // The zombie ambience's first two banks; the slots count as loaded at once.
    for (int32_t slot = 0; slot < 2; ++slot) {
        char bank[tAudioAssetRequest::NAME_LENGTH];
        cZombienceManager::SlotBankName(slot, bank, sizeof(bank));
        if (mAudioEnabled) RequestAsset(bank, cZombienceManager::BANK_ID, 2, tAudioAssetRequest::LOAD, 0.0f, 0);
        mAmbienceSlotsLoaded[slot] = true;
    }
    mStartupAssetsLoaded = true;
}

void cAudioManager::ApplyScenes() {
    if (mSceneGraph == nullptr) return;
    SetDebugTarget(nullptr);
    gConfig.audio_draw_surround_emitters = 0;
    mSceneGraph->ExecuteAllSceneChanges();
}

const char* cAudioManager::LevelSceneName(int32_t levelId) {
    static const struct {
        int32_t mFirst;
        int32_t mLast;
        const char* mScene;
    } SCENES[] = {
        {1, 1, "CorvaneCasino"},        {2, 2, "ArenaBackstage"},       {3, 3, "ArenaKCOT"},
        {6, 6, "MaremontCasino"},       {7, 7, "BikeTutorial"},         {8, 8, "MinigameBountyHunter"},
        {9, 9, "MinigameBladecycles"},  {10, 10, "MinigameHeadache"},   {11, 11, "MinigamePoundsOfFlesh"},
        {12, 12, "CrestfieldMall"},     {13, 13, "MinigameMasterShafter"}, {14, 18, "Prologue"},
        {19, 19, "MinigameHamstroball"}, {20, 20, "MinigameBallBusters"}, {21, 21, "MinigameStickIt"},
        {22, 22, "MinigameSpringCleaning"}, {23, 23, "MinigameZombieTank"}, {27, 27, "Train"},
        {28, 28, "FoodBarn"},           {29, 29, "GlimmerExterior"},    {30, 30, "Laboratory"},
        {32, 32, "MainMenu"},           {33, 33, "RooftopMaremont"},    {34, 34, "RooftopHotel"},
        {35, 35, "RooftopCrown"},       {36, 36, "RooftopSafehouse"},   {37, 37, "RooftopTheater"},
        {38, 38, "RooftopZovuzir"},     {39, 39, "CrownPointPlaza"},    {40, 40, "Safehouse"},
        {42, 42, "SouthPlaza"},         {43, 43, "TapeOrDie"},          {44, 44, "ArenaKCOT"},
        {45, 45, "BossBattle"},         {46, 46, "GlimmerUnderground"}, {47, 47, "ZovuzirCasino"},
        {49, 49, "AudioZoo"},           {57, 57, "CrownPointPlaza"},
    };
    for (const auto& entry : SCENES)
        if (levelId >= entry.mFirst && levelId <= entry.mLast) return entry.mScene;
    return "Default";
}

void cAudioManager::SetLevelScene(int32_t levelId) {
    if (mSceneGraph == nullptr) return;
    MarkLevelStart();
    if (mSceneGraph->QueueSceneChange(2, LevelSceneName(levelId)) == 0) mSceneGraph->ExecuteSceneChange(2);
    PostEventByName("StartLevel");
}

void cAudioManager::FillAudioConfig(cAudioConfig& config) {
    config.mMaxSfxs = 2115;
    config.mMaxSfxTracks = 4230;
    config.mMaxSamples = 2961;
    config.mMaxTrackModifierVolumeEnvelopes = 96;
    config.mMaxSfxTrackParamCurves = 384;
    config.mMaxAudioParamCurveNodes = 2048;
    config.mEnableCurveStore = true;
    config.mEnableRemoteLink = true;
}

void cAudioManager::FillStoreInit(tAudioStoreInit& init) {
    init.mRootPath = "data/audio/";
    init.mMaxAssetInstances = 128;
    init.mMaxSurroundEmitters = 192;
    init.mMaxParamMapBlocks = 896;
    init.mMaxLoadRequests = 128;
    init.mLoadHeapIndex = -1;
    init.mFlags = AUDIO_STORE_FLAG_ARCHIVE_IN_HASH;
    init.mMaxFileSystemLoads = 1;
    init.mMaxStreamingLoads = 8;
    init.AddBank(0, "Audio Main Heap", 1450, 0, 0, 0);
    init.AddBank(3, "Zombie Voice Heap", 910, 13619200, 0, 0);
    init.AddBank(4, "Zombiance Heap", 32, 4096000, 2, 1);
    init.AddBank(PROP_BANK, "SW Heap", 4500, -1, 0, 0);
    init.AddBank(6, "Footstep Heap", 160, 614400, 1, 1);
    init.AddBank(9, "Survivor Grunt Heap", 672, 4843520, 9, 1);
}

void cAudioManager::Shutdown() {
    if (!mInitialised) return;
    cAudioEngine* engine = cAudioEngine::Instance();
    if (engine != nullptr) {
        // The level outlives the engine on the way out: its rooms and zones leave the acoustic world
        // while the audio thread still runs.
        bool heldByTheWorld = false;
        for (tWorldAudioObject& object : mWorldObjects) {
            heldByTheWorld |= object.mEnvironmentType != 0;
            object.mEnvironmentType = 0;
        }
        if (heldByTheWorld) engine->ResetAcoustics();
        engine->Shutdown();
    }
    delete mSceneGraph;
    mSceneGraph = nullptr;
    mZombieVocalState = 2;
    CloseAudioLogFile();
    // The reader before the library's pools, which its names come from; then the speech dispatcher.
    GaspShutdown();
    for (tAudioAssetRequest& record : mAssetRequestPool) record.Clear();
    mRingWrite = mRingRead = 0;
    ClearDelayedEvents();
    if (engine != nullptr) {
        engine->UnregisterHandler(&mEngineHandler);
        engine->GetOwnDispatcher().SetForwardTarget(nullptr);
        engine->Stop();
    }
    // After the thread that ticks them has stopped, before the library's pools go.
    delete mCrowdEngine;
    mCrowdEngine = nullptr;
    delete mMixer;
    mMixer = nullptr;
    ClearPostedEvents();
    cAudioEngine::ShutdownAudioLibrary();
    FreeHeap();
    mStartupAssetsLoaded = false;
    mReadyDeadline = -1.0f;
    mInitialised = false;
}

void cAudioManager::FreeHeap() {
    SetAudioHeap(0);
    if (mInstanceHeap > 0) cMemSystem::UnregisterHeap(mInstanceHeap);
    if (mInstanceHeapBlock != nullptr) cMemSystem::Free(mInstanceHeapBlock);
    mInstanceHeap = -1;
    mInstanceHeapBlock = nullptr;
    if (mHeap > 0) cMemSystem::UnregisterHeap(mHeap);
    if (mHeapBlock != nullptr) cMemSystem::Free(mHeapBlock);
    mHeap = 0;
    mHeapBlock = nullptr;
}

void cAudioManager::StepFrameCounter() {
    if (++mFrameCounter < 3) return;
    mFrameCounter = 0;
    for (int32_t& count : mDecalWindow) count = 0;
}

void cAudioManager::Update(float seconds) {
    if (!mInitialised) return;
    cAudioEngine* engine = cAudioEngine::Instance();
    ProcessAssetRequests();
    StepFrameCounter();
    if (mLevelStartTime < 0.0f) mLevelStartTime = GetSecondsSinceStart();
    // The speech system's steps (its dispatcher made first when there is none).
    UpdateSuppressions(seconds);
    if (cGaspDispatcherEx* speech = GetOrCreateGaspDispatcher(mHeap)) speech->Update(seconds, GetSecondsSinceStart());
    if (mSceneGraph != nullptr) mSceneGraph->Update(seconds);
    // The engine's one-time start notice, asked every sixteen frames.
    if (mAudioEnabled && ++mSixteenFrames > 15) {
        mSixteenFrames = 0;
        if (engine != nullptr) engine->RequestStats();
    }
    if (gConfig.audio_draw_message_stats != 0 && engine != nullptr) {
        tAudioMessagingStats stats;
        engine->GetMessagingStats(&stats);
        AddSubmitValue("AudioMsg.Content", static_cast<float>(stats.mFieldLists));
        AddSubmitValue("AudioMsg.Fields", static_cast<float>(stats.mFields));
        AddSubmitValue("AudioMsg.Strings", static_cast<float>(stats.mStrings));
        AddSubmitValue("AudioMsg.ToEngine", static_cast<float>(stats.mPostedToThread));
        AddSubmitValue("AudioMsg.FromEngine", static_cast<float>(stats.mPostedToOwn));
    }
    // Last: the engine's answers to this thread (a scene's bank feedback among them).
    if (engine != nullptr) engine->DispatchOwnQueue();
}

// Every message is counted; a direct sound's finished or failed notice forgets the sound, and a critical
// hardware error is logged and takes the cinematics off the audio clock.
void cAudioManager::HandleEngineMessage(cAudioMessage& message) {
    ++mEngineMessages;
    if (message.GetKind() == AUDIOMSG_REQ_FINISHED || message.GetKind() == AUDIOMSG_REQ_FAILED) {
        ForgetEndedSound(message);
        return;
    }
    if (message.GetKind() != AUDIOMSG_HARDWARE_ERROR) return;
    const int32_t code = message.GetInt("HWErrorCode", 0);
    if (code == 0)
        dbPrintf("Critical Audio Hardware Error.\n");
    else
        dbPrintf("Critical Audio Hardware Error: 0x%x (%d)\n", static_cast<uint32_t>(code), code);
    OnCriticalAudioHardwareError();
}

namespace {
// The "VolumeType" bits the acoustic world keeps lists for.
constexpr int32_t ACOUSTIC_VOLUME_BITS =
    cSurroundEnvironmentManager::VOLUME_ROOM | cSurroundEnvironmentManager::VOLUME_OCCLUDER |
    cSurroundEnvironmentManager::VOLUME_EMITTER | cSurroundEnvironmentManager::VOLUME_ROOM_INACTIVE |
    cSurroundEnvironmentManager::VOLUME_ZONE;
}  // namespace

bool cAudioManager::AddWorldAudioObject(const cAssetFactoryObject* definition, int32_t kind,
                                        const tSurroundEnvironment* acoustics, int32_t volumeType) {
    if (definition == nullptr) return false;
    for (tWorldAudioObject& object : mWorldObjects) {
        if (object.mDefinition != nullptr) continue;
        object = tWorldAudioObject();
        object.mDefinition = definition;
        object.mKind = kind;
        // Game audio's acoustic volumes hand the level's volumes to the acoustic world; until they
        // land the level's registration does it here.
        const int32_t bits = volumeType & ACOUSTIC_VOLUME_BITS;
        cAudioEngine* engine = cAudioEngine::Instance();
        if (kind == WORLD_AUDIO_VOLUME && acoustics != nullptr && bits != 0 && engine != nullptr && mInitialised) {
            engine->AddEnvironment(*acoustics, bits);
            object.mEnvironmentName = acoustics->mNameHash;
            object.mEnvironmentType = bits;
        }
        return true;
    }
    return false;
}

bool cAudioManager::RemoveWorldAudioObject(const cAssetFactoryObject* definition) {
    if (definition == nullptr) return false;
    bool removed = false;
    cAudioEngine* engine = mInitialised ? cAudioEngine::Instance() : nullptr;
    for (tWorldAudioObject& object : mWorldObjects) {
        if (object.mDefinition != definition) continue;
        if (object.mEnvironmentType != 0 && engine != nullptr)
            engine->RemoveEnvironment(object.mEnvironmentName, object.mEnvironmentType);
        object = tWorldAudioObject();
        removed = true;
    }
    if (removed) {
        for (cAudioVolumeSet* list : {&mWaterVolumes, &mBushVolumes}) {
            // Keep the list's order: later volumes move up over the dropped one.
            cAudioVolumeSet kept = *list;
            list->Clear();
            for (int32_t i = 0; i < kept.GetCount(); ++i)
                if (kept.GetVolume(i) != definition) list->Add(kept.GetVolume(i), ~0u);
        }
        if (mBoundsVolume == definition) mBoundsVolume = nullptr;
    }
    return removed;
}

int32_t cAudioManager::CountWorldAudioObjects(int32_t kind) const {
    int32_t count = 0;
    for (const tWorldAudioObject& object : mWorldObjects)
        count += object.mDefinition != nullptr && object.mKind == kind ? 1 : 0;
    return count;
}

void cAudioManager::ClearVolumeLists() {
    mWaterVolumes.Clear();
    mBushVolumes.Clear();
}

void cAudioManager::ClearWorldAudio() {
    bool heldByTheWorld = false;
    for (tWorldAudioObject& object : mWorldObjects) {
        heldByTheWorld |= object.mEnvironmentType != 0;
        object = tWorldAudioObject();
    }
    // The level's rooms and zones leave the acoustic world with it.
    cAudioEngine* engine = mInitialised ? cAudioEngine::Instance() : nullptr;
    if (heldByTheWorld && engine != nullptr) engine->ResetAcoustics();
    ClearVolumeLists();
    mVolumeListBrackets = 0;
    mBoundsSet = false;
    mBoundsVolume = nullptr;
    mCurrentAcoustics = nullptr;
    mAcousticsApplied = 0;
}

void cAudioManager::PostSoundEventAt(int32_t soundEvent, const COORD3& position) {
    ++mPostedSounds;
    mLastPostedSound = soundEvent;
    mLastPostedPosition = position;
}

void cAudioManager::OnAVEvent(const tAVEvent& event) {
    if (event.mId == AV_EVENT_TICKER_ACTIVATE) PlayHudSound("TickerActivate");
    if (event.mId == AV_EVENT_TICKER_DEACTIVATE) PlayHudSound("TickerDeactivate");
}

void cAudioManager::PlayHudSound(const char* name) {
    mLastHudSound = name;
    ++mHudSounds;
}

namespace {
// The slot of the index-th oldest of the last `capacity` records kept in a ring of that size, or -1.
int32_t KeptSlot(int32_t count, int32_t capacity, int32_t index) {
    const int32_t kept = count < capacity ? count : capacity;
    if (index < 0 || index >= kept) return -1;
    return (count - kept + index) % capacity;
}
}  // namespace

void cAudioManager::PostEventByName(const char* name) {
    PostAudioEvent(name, "", 0);
    // The sound behaviour hears it: the scenes of the three slots, in order.
    if (mAudioEnabled && mSceneGraph != nullptr && name != nullptr && name[0] != '\0')
        mSceneGraph->SendToScenes(cAudioMessage(HashName(name)));
}

bool cAudioManager::SetTuningRange(const char* name, float minimum, float maximum) {
    if (name == nullptr || name[0] == '\0') return false;
    for (int32_t i = 0; i < mTuningRangeCount; ++i) {
        if (std::strncmp(mTuningRanges[i].mName, name, NAME_LENGTH) != 0) continue;
        mTuningRanges[i].mMinimum = minimum;
        mTuningRanges[i].mMaximum = maximum;
        return true;
    }
    if (mTuningRangeCount >= MAX_TUNING_RANGES) return false;
    tTuningRange& range = mTuningRanges[mTuningRangeCount++];
    SafeStrCopy(range.mName, name, NAME_LENGTH);
    range.mMinimum = minimum;
    range.mMaximum = maximum;
    return true;
}

bool cAudioManager::GetTuningRange(const char* name, float& minimum, float& maximum) const {
    if (name == nullptr || name[0] == '\0') return false;
    for (int32_t i = 0; i < mTuningRangeCount; ++i) {
        if (std::strncmp(mTuningRanges[i].mName, name, NAME_LENGTH) != 0) continue;
        minimum = mTuningRanges[i].mMinimum;
        maximum = mTuningRanges[i].mMaximum;
        return true;
    }
    return false;
}

void cAudioManager::PostAudioEvent(const char* name, const char* variable, int32_t value) {
    tNamedPost& post = mKeptPosts[mNamedPosts % NUM_KEPT_POSTS];
    SafeStrCopy(post.mName, name ? name : "", NAME_LENGTH);
    SafeStrCopy(post.mVariable, variable ? variable : "", NAME_LENGTH);
    post.mValue = value;
    ++mNamedPosts;
}

void cAudioManager::PostEvent(const cAudioEvent& event, int32_t category) {
    mKeptEvents[mPostedEvents % NUM_KEPT_EVENTS] = event;
    mKeptCategories[mPostedEvents % NUM_KEPT_EVENTS] = category;
    ++mPostedEvents;
    if (mAudioEnabled && mSceneGraph != nullptr) mSceneGraph->SendToScenes(event);
}

void cAudioManager::ClearPostedEvents() {
    for (cAudioEvent& kept : mKeptEvents) kept = cAudioEvent();
    mPostedEvents = 0;
}

const cAudioEvent* cAudioManager::GetPostedEvent(int32_t index, int32_t* category) const {
    const int32_t slot = KeptSlot(mPostedEvents, NUM_KEPT_EVENTS, index);
    if (slot < 0) return nullptr;
    if (category) *category = mKeptCategories[slot];
    return &mKeptEvents[slot];
}

void tPropAudioRequest::SetSound(const char* name, const char* bank) {
    SafeStrCopy(mName, name ? name : "", NAME_LENGTH);
    SafeStrCopy(mBank, bank ? bank : "", NAME_LENGTH);
    mFileHash = cAudioManager::CreateFileHash(mName, mBank);
}

void cAudioManager::PlayPropAudio(const tPropAudioRequest& request) {
    mKeptPropAudio[mPropAudioCount % NUM_KEPT_EVENTS] = request;
    ++mPropAudioCount;
}

const tPropAudioRequest* cAudioManager::GetPropAudio(int32_t index) const {
    const int32_t slot = KeptSlot(mPropAudioCount, NUM_KEPT_EVENTS, index);
    return slot < 0 ? nullptr : &mKeptPropAudio[slot];
}

const cAudioManager::tNamedPost* cAudioManager::GetNamedPost(int32_t index) const {
    const int32_t slot = KeptSlot(mNamedPosts, NUM_KEPT_POSTS, index);
    return slot < 0 ? nullptr : &mKeptPosts[slot];
}

void cAudioManager::SetZombieVocalSetWanted(const char* setName, bool wanted) {
    if (wanted) {
        // The talent is named here; game audio loads it.
        dbLog("Zombie Vocal Manager: Setting Talent to Default: %s.\n", setName != nullptr ? setName : "");
        ++mZombieVocalSetsWanted;
    } else if (mZombieVocalSetsWanted > 0) {
        --mZombieVocalSetsWanted;
    }
}
