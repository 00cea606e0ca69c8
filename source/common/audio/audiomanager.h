// The game's audio manager: the layer over the audio engine that game code talks to, made on first
// use and given its own heap at start-up, where it creates and starts the engine and its audio thread.
// Until the engine plays, the level's acoustics, materials and environment volumes are kept as they are
// handed over.
#pragma once

#include <atomic>
#include <cstdint>

#include "library/audiolib/common/audioacoustics.h"
#include "library/audiolib/common/audioconfig.h"
#include "library/audiolib/common/audioevent.h"
#include "library/audiolib/common/audiomessagehandler.h"
#include "library/systemlib/common/math.h"
#include "library/systemlib/common/thread.h"
#include "source/common/ai/avmanager/avevent.h"
#include "source/common/audio/zombiencemanager.h"

class cAssetFactoryObject;
class cAudioMixer;
class cAudioGlobalParams;
class cAudioSceneGraph;
class cCrowdEngineEx;
struct tAudioStoreInit;
class cAVManager;
class cGameActor;

// A game-side list of medium volumes ("Water", "Bush") that footsteps and splashes query: it takes
// the volumes whose type has a bit of its mask, up to its capacity.
class cAudioVolumeSet {
public:
    static constexpr int32_t MAX_CAPACITY = 90;

    cAudioVolumeSet(const char* name, int32_t capacity, uint32_t typeMask);
    void Clear() { mCount = 0; }
    // False when the type has no bit of the mask, or (after its log line) when the list is full.
    bool Add(const cAssetFactoryObject* volume, uint32_t volumeType);
    const char* GetName() const { return mName; }
    int32_t GetCount() const { return mCount; }
    int32_t GetCapacity() const { return mCapacity; }
    const cAssetFactoryObject* GetVolume(int32_t index) const {
        return index >= 0 && index < mCount ? mVolumes[index] : nullptr;
    }

private:
    const char* mName;
    int32_t mCapacity;
    uint32_t mTypeMask;
    int32_t mCount = 0;
    const cAssetFactoryObject* mVolumes[MAX_CAPACITY] = {};
};

// What the prop-audio service plays for a contact: two ids, where and in which direction, three
// values, two scales and the sound's file hash (-1 for none). The name and bank it was made from
// are kept beside the hash.
struct tPropAudioRequest {
    static constexpr int32_t NAME_LENGTH = 64;
    static constexpr uint32_t NO_FILE_HASH = 0xFFFFFFFFu;
    int32_t mIds[2] = {-1, -1};
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    COORD3 mDirection{0.0f, 0.0f, 0.0f};
    float mValues[3] = {};
    float mScales[2] = {1.0f, 1.0f};
    uint32_t mFileHash = NO_FILE_HASH;
    char mName[NAME_LENGTH] = {};
    char mBank[NAME_LENGTH] = {};
    // The file hash of the name in the bank, as assets are named.
    void SetSound(const char* name, const char* bank);
};

// A queued bank load or unload: one record for every caller that asked for the same bank of the same
// handler before the next update.
struct tAudioAssetRequest {
    static constexpr int32_t NAME_LENGTH = 64;
    static constexpr uint32_t NO_HASH = 0xFFFFFFFFu;
    enum eOperation : int32_t { LOAD = 0, UNLOAD = 1 };
    // Changed with interlocked steps: the engine's response handlers may name the record.
    std::atomic<int32_t> mRefCount{0};
    char mName[NAME_LENGTH] = {};
    int32_t mResponseHandler = 0;
    uint32_t mNameHash = NO_HASH;
    int32_t mBankId = 0;
    int32_t mLoadPriority = 0;
    int32_t mOperation = LOAD;
    float mUnloadDelay = 0.0f;
    bool mInUse = false;
    void Clear();
};

class cAudioManager {
public:
    static constexpr uint32_t HEAP_SIZE = 0x3700000;
    // The default bank (bank 0) and the bank the props' banks go into.
    static constexpr const char* DEFAULT_BANK = "fx_main.big";
    static constexpr int32_t PROP_BANK = 5;
    // As many as the environment manager keeps: 20 acoustics, 378 volumes and 16 materials.
    static constexpr int32_t MAX_WORLD_AUDIO_OBJECTS = 20 + 378 + 16;

    enum eWorldAudioKind : int32_t { WORLD_AUDIO_ACOUSTICS, WORLD_AUDIO_MATERIAL, WORLD_AUDIO_VOLUME };

    static cAudioManager& Instance();
    // The id of a sound file within a bank: the hash of "<bank>.big/<name>.sfx", as assets are named.
    static uint32_t CreateFileHash(const char* name, const char* bankFile);

    // Makes the main audio heap ("Audio Main heap"), creates and starts the engine over it and takes the
    // engine's own messages; the engine's log at the verbosity set before. False, logged, when the engine
    // cannot start: the library is shut down again and every later engine call is a no-op.
    bool Init(uint32_t heapSize, int32_t flags);
    // Flushes and stops the engine (its thread joined), runs the library's shutdown and frees the heap.
    void Shutdown();
    // Ends with the drain of the engine's own queue on the calling (main) thread.
    void Update(float elapsedSeconds);
    bool IsInitialised() const { return mInitialised; }
    void SetLogVerbosity(int32_t verbosity) { mLogVerbosity = verbosity; }
    // The output's master rate in Hz ("audio_sample_rate_override"); 0 or less takes the device's.
    void SetForcedSampleRate(int32_t rate) { mForcedSampleRate = rate; }
    // Archive entries are first looked for as loose files under the audio root.
    void SetLooseFiles(bool on) { mLooseFiles = on; }
    // The store's record as the game configures it.
    static void FillStoreInit(tAudioStoreInit& init);
    // The store's set of streamed archives, made once with room for 34, and the nine stream archives under
    // the data root registered in it with their read handles and class values: how many opened.
    int32_t RegisterBankFiles();
    // `HashAudioText` of the text; -1 for none.
    static int32_t CreateTextHash(const char* text);
    static constexpr int32_t NUM_EFFECT_SOUNDS = 10;
    static constexpr int32_t NUM_LEGACY_EVENTS = 11;
    // The effect sound's asset hash, made at start-up; -1 outside the table.
    int32_t GetEffectSoundHash(int32_t index) const {
        return index >= 0 && index < NUM_EFFECT_SOUNDS ? mEffectSoundHashes[index] : -1;
    }
    // Reads "scenegraph.txt" of the folder into a new scene graph; without the file the scene graph stays
    // empty.
    void LoadSceneGraph(const char* folder);
    // The level's scene into slot 2, by the level scene table ("Default" for a level without one), then
    // "StartLevel" posted by name.
    void SetLevelScene(int32_t levelId);
    // The scene a level id selects.
    static const char* LevelSceneName(int32_t levelId);
    // The game's sizes of the sound-effect side and its curve store and remote-link switches.
    static void FillAudioConfig(cAudioConfig& config);
    int32_t GetHeap() const { return mHeap; }
    // Every message of the engine's own dispatcher that the dispatcher does not handle itself: request
    // notifications are counted; a critical hardware error is logged and stops the cinematics' audio sync.
    void HandleEngineMessage(cAudioMessage& message);
    const cAudioMessageHandler& GetEngineHandler() const { return mEngineHandler; }

    // A decal laid or a splat on the lens (no point): the sound waits for the game audio, so the
    // notifications are only counted by decal type.
    static constexpr int32_t NUM_DECAL_SOUND_TYPES = 105;
    void NotifyDecal(int32_t type, const COORD3* point);
    int32_t GetDecalNotifyCount(int32_t type) const {
        return type >= 0 && type < NUM_DECAL_SOUND_TYPES ? mDecalNotifies[type] : 0;
    }

    // The audio manager hears the AV events while a level runs; the ticker notices play HUD sounds.
    static constexpr int32_t AV_EVENT_TICKER_ACTIVATE = 128;
    static constexpr int32_t AV_EVENT_TICKER_DEACTIVATE = 130;
    cAVListener& GetAVListener() { return mAVListener; }
    // The hub whose list holds the listener while a level runs; kept by the hub itself.
    cAVManager* GetAVHub() const { return mAVHub; }
    void SetAVHub(cAVManager* hub) { mAVHub = hub; }
    // The level whose audio is ready; 0 before the first. The audio's reset between levels: the
    // actors of the level before went with it, so no audio context stays with one.
    void LevelReady(int32_t level) {
        mReadyLevel = level;
        ClearActorContexts();
        mZombience.Clear();
    }
    // The zombie ambience (its burning zombies), kept here until the ambience plays.
    cZombienceManager& GetZombience() { return mZombience; }
    // The crowd engine's "RegisterCrowdAnim" message with its "CrowdAnimID": the stands' crowd takes it as
    // its mood in game states 6 and 7 only. Nothing posts it until sound behaviour drives the crowd engine.
    using tCrowdMoodHook = void (*)(int32_t crowdAnimId);
    void SetCrowdMoodHook(tCrowdMoodHook hook) { mCrowdMood = hook; }
    // The zombie vocal manager: a zombie set whose voices the level needs is wanted (its talent is set
    // to the default) or no longer wanted. The talents' loading comes with game audio; until then the
    // wanted sets are counted.
    void SetZombieVocalSetWanted(const char* setName, bool wanted);
    void RegisterCrowdAnim(int32_t crowdAnimId, int32_t gameState) {
        if ((gameState == 6 || gameState == 7) && mCrowdMood != nullptr) mCrowdMood(crowdAnimId);
    }
    // The audio context of the level (its id, or the sub-level's for a level made of several).
    void SetLevelContext(int32_t context) { mLevelContext = context; }
    int32_t GetLevelContext() const { return mLevelContext; }
    void OnAVEvent(const tAVEvent& event);
    // The HUD sound last played by name, and how many were.
    const char* GetLastHudSound() const { return mLastHudSound; }
    int32_t GetHudSoundCount() const { return mHudSounds; }

    // A sound event played at a position. Until the engine plays, the last one is kept and counted.
    void PostSoundEventAt(int32_t soundEvent, const COORD3& position);
    int32_t GetPostedSoundCount() const { return mPostedSounds; }
    int32_t GetLastPostedSound() const { return mLastPostedSound; }
    const COORD3& GetLastPostedSoundPosition() const { return mLastPostedPosition; }

    // A sound posted by name, or an audio event with one local variable set. Until the engine plays,
    // the most recent ones are kept in order, oldest first.
    static constexpr int32_t NAME_LENGTH = 64;
    static constexpr int32_t NUM_KEPT_POSTS = 16;
    struct tNamedPost {
        char mName[NAME_LENGTH] = {};
        char mVariable[NAME_LENGTH] = {};
        int32_t mValue = 0;
    };
    void PostEventByName(const char* name);
    void PostAudioEvent(const char* name, const char* variable, int32_t value);
    int32_t GetNamedPostCount() const { return mNamedPosts; }
    // The n-th kept post, oldest first; null outside those kept.
    const tNamedPost* GetNamedPost(int32_t index) const;
    void ClearNamedPosts() { mNamedPosts = 0; }

    // A global parameter of the sound behaviour set by its name hash, and the engine paused. Until the
    // engine plays, the last parameter set is kept and both are counted.
    void SetGlobalParam(uint32_t nameHash, float value) {
        mLastGlobalParam = nameHash;
        mLastGlobalParamValue = value;
        ++mGlobalParams;
    }
    uint32_t GetLastGlobalParam() const { return mLastGlobalParam; }
    float GetLastGlobalParamValue() const { return mLastGlobalParamValue; }
    int32_t GetGlobalParamCount() const { return mGlobalParams; }
    // The missions' pause of the engine at a match's end: counted, then `PostAssetType`.
    void PauseEngine();
    int32_t GetEnginePauseCount() const { return mEnginePauses; }

    // The audio tuning's named ranges (seconds), such as the delays between survivor calls. Setting a
    // name again replaces its range; false when the table is full or the name is empty or unknown.
    static constexpr int32_t MAX_TUNING_RANGES = 16;
    bool SetTuningRange(const char* name, float minimum, float maximum);
    bool GetTuningRange(const char* name, float& minimum, float& maximum) const;
    void ClearTuningRanges() { mTuningRangeCount = 0; }

    // A built audio event, posted with its log category. Until the engine plays, the most recent
    // ones are kept in order, oldest first.
    static constexpr int32_t NUM_KEPT_EVENTS = 16;
    void PostEvent(const cAudioEvent& event, int32_t category);
    int32_t GetPostedEventCount() const { return mPostedEvents; }
    // The n-th kept event, oldest first; null outside those kept.
    const cAudioEvent* GetPostedEvent(int32_t index, int32_t* category = nullptr) const;
    // Gives the kept events' fields back.
    void ClearPostedEvents();

    // The prop-audio service plays a filled request; until the engine plays, the last ones are kept.
    void PlayPropAudio(const tPropAudioRequest& request);
    const tPropAudioRequest* GetPropAudio(int32_t index) const;  // oldest first
    // The ending a contact sound takes for what the other side is made of (its AudioActionBits);
    // empty until the sound banks name material variants.
    const char* GetSurfaceSuffix(uint32_t /*audioActionBits*/) const { return ""; }

    // The actors whose voices have an audio context: one per actor, as many as a scene has actors
    // (four players and ten NPCs). Registering twice or past the table, or removing an actor that has
    // none, changes nothing and answers false.
    static constexpr int32_t MAX_ACTOR_CONTEXTS = 14;
    bool RegisterActorContext(const void* actor) {
        if (actor == nullptr || IsActorContextRegistered(actor)) return false;
        for (const void*& slot : mActorContexts) {
            if (slot == nullptr) {
                slot = actor;
                return true;
            }
        }
        return false;
    }
    bool UnregisterActorContext(const void* actor) {
        for (const void*& slot : mActorContexts) {
            if (actor != nullptr && slot == actor) {
                slot = nullptr;
                return true;
            }
        }
        return false;
    }
    bool IsActorContextRegistered(const void* actor) const {
        for (const void* slot : mActorContexts)
            if (actor != nullptr && slot == actor) return true;
        return false;
    }
    void ClearActorContexts() {
        for (const void*& slot : mActorContexts) slot = nullptr;
    }

    // ---- The level's audio description ----
    // An acoustics preset, an audio material or an environment volume of the level; false when the
    // table is full or the definition is none. A volume given with its acoustic record goes to the
    // engine's acoustic world under its "VolumeType" bits (rooms, occluders, emitter volumes, zones)
    // and leaves it with its removal or the level's.
    bool AddWorldAudioObject(const cAssetFactoryObject* definition, int32_t kind,
                             const tSurroundEnvironment* acoustics = nullptr, int32_t volumeType = 0);
    // Drops the definition wherever it was added; false when it was not.
    bool RemoveWorldAudioObject(const cAssetFactoryObject* definition);
    int32_t CountWorldAudioObjects(int32_t kind) const;
    // A volume created while the level runs is added inside this bracket of the volume lists.
    void BeginVolumeList() { ++mVolumeListBrackets; }
    void EndVolumeList() { ++mVolumeListBrackets; }
    int32_t GetVolumeListBrackets() const { return mVolumeListBrackets; }
    // The level's bounds for the acoustics: those of a volume, or the level's default ones (null).
    void SetLevelAudioBounds(const cAssetFactoryObject* volume) {
        mBoundsVolume = volume;
        mBoundsSet = true;
    }
    bool AreLevelAudioBoundsSet() const { return mBoundsSet; }
    // Clears both medium lists.
    void ClearVolumeLists();
    cAudioVolumeSet& GetWaterVolumes() { return mWaterVolumes; }
    cAudioVolumeSet& GetBushVolumes() { return mBushVolumes; }
    // Forgets the level's audio description (the level is unloaded, or a test starts afresh).
    void ClearWorldAudio();
    // The acoustics the listener hears now. Changing and applying them happens under the lock, as
    // the mixer reads them from its own thread. Until the engine plays, applications are counted.
    cMutex& GetAcousticsLock() { return mAcousticsLock; }
    const void* GetCurrentAcoustics() const { return mCurrentAcoustics; }
    void SetCurrentAcoustics(const void* acoustics) { mCurrentAcoustics = acoustics; }
    void ApplyCurrentAcoustics() { ++mAcousticsApplied; }
    int32_t GetAcousticsApplied() const { return mAcousticsApplied; }

    // ---- Prop sound banks, counted by their users, and the sounds props keep playing ----
    static constexpr int32_t MAX_PROP_BANKS = 64;
    static constexpr int32_t BANK_NAME_LENGTH = 64;
    static constexpr int32_t NUM_AUDIO_KINDS = 5;
    static constexpr int32_t MAX_PROP_SOUNDS = 32;
    // Before the audio settings rescale them.
    static constexpr float INITIAL_AUDIO_LOAD_RANGES[NUM_AUDIO_KINDS] = {625.0f, 25.0f, 3600.0f, 10000.0f,
                                                                         100000000.0f};
    // One user more of the bank; false when refused (no name, a name too long, a full table).
    bool LoadPropAudio(const char* bankFile, const void* owner, int32_t mode);
    // One user fewer, the bank going after the delay once it has none; false for a bank not loaded.
    bool UnloadPropAudio(const char* bankFile, const void* owner, float delay);
    int32_t GetPropAudioUsers(const char* bankFile) const;
    int32_t GetLastPropAudioMode() const { return mLastBankMode; }
    float GetLastPropAudioDelay() const { return mLastBankDelay; }
    // The bank state operation; the last request is kept.
    void SetBankState(const char* bankFile, int32_t state, int32_t mode);
    const char* GetLastBankStateName() const { return mLastBankState; }
    int32_t GetBankStateCount() const { return mBankStates; }
    // The squared distance within which props of an audio kind 0..4 load their banks; 0 for other kinds.
    float GetAudioLoadRange(int32_t kind) const;
    void SetAudioLoadRange(int32_t kind, float rangeSq);
    // The global audio switch: off when the start-up setting "not_a_team_player" is set. Every entry
    // point that would talk to the engine tests it first.
    bool IsAudioEnabled() const { return mAudioEnabled; }
    void SetAudioEnabled(bool enabled) { mAudioEnabled = enabled; }

    // ---- Bank requests: queued, merged with identical ones, sent at the next update ----
    static constexpr int32_t ASSET_REQUEST_CAPACITY = 128;
    // The queued record (null when audio is off, the name is none or the pool is exhausted).
    tAudioAssetRequest* LoadAsset(const char* name, int32_t bankId, int32_t priority, int32_t responseHandler);
    tAudioAssetRequest* UnloadAsset(const char* name, int32_t bankId, float delaySeconds, int32_t responseHandler);
    // The common step: merged into a queued record of the same name, handler, bank and operation (the
    // larger delay and priority kept), else a new record; the ring is sent first when it is full.
    tAudioAssetRequest* RequestAsset(const char* name, int32_t bankId, int32_t priority, int32_t operation,
                                     float delaySeconds, int32_t responseHandler);
    // Sends every queued request to the engine and frees its record.
    void ProcessAssetRequests();
    int32_t GetQueuedAssetRequests() const {
        return (mRingWrite - mRingRead + ASSET_REQUEST_CAPACITY) % ASSET_REQUEST_CAPACITY;
    }
    // Sent to the engine; switched off, the queue is sent at once.
    void SetUnloadDefer(bool on);
    bool IsUnloadDeferred() const { return mUnloadDefer; }
    // The level loader's bank operations, one engine message each.
    void UnloadBank(int32_t bankId, bool postFlags);
    void SetBankHeap(int32_t bankId, int32_t heapIndex);
    void ReleaseHeap(int32_t heapIndex);
    // The engine's flush of the assets of type 3.
    void PostAssetType();
    // The engine state (its statistics switch and the pass's pause), unless audio is off.
    void SetEngineState(bool on);
    // True when audio is off; else once the scene graph has settled (or there is none) and the zombie
    // ambience and the zombie vocals are past their first state.
    bool IsAudioReady() const;
    // The start-up's wait for IsAudioReady inside one call: the engine's answers to the start-up scenes'
    // bank loads are taken as they come and a scene whose banks are in is activated at once, until the
    // audio is ready or the seconds, counted from the first call of each start-up, are spent. What the
    // caller sees afterwards then never hangs on the audio thread's pace, only the time the call took.
    bool WaitUntilReady(float seconds);
    // Every queued sentence of the speech dispatcher flushed, the waiting ones included.
    void FlushSpeech();
    // The queued scene changes executed, the debug target cleared and the surround emitters' drawing off.
    void ApplyScenes();
    cCrowdEngineEx* GetCrowdEngine() const { return mCrowdEngine; }
    // The zombie vocals' state: 0 not ready, 1 ready, 2 disabled. Its talents load with game audio.
    int32_t GetZombieVocalState() const { return mZombieVocalState; }
    // The level start's clock: -1 from each level start until the next update reads the clock.
    void MarkLevelStart() { mLevelStartTime = -1.0f; }
    // What AudioManager::LoadStartupAssets does, on this manager.
    void LoadStartupAssets();
    bool AreStartupAssetsLoaded() const { return mStartupAssetsLoaded; }
    // The sub-mix postfix of an actor: "Player" for a player, "Default" for any other, "Zombie" for none.
    static const char* GetActorAudioRole(const cGameActor* actor);
    // The direct sounds: a play of a bank's asset (an empty bank: found in any bank) at a position moving
    // with a velocity, with a sub-mix postfix, its notices to the manager's handler. Its handle is the
    // request id (the manager's own id while no engine runs), -1 when none could be had. The manager
    // keeps each sound until it is stopped or its request finishes or fails.
    struct tPropSound {
        bool mPlaying = false;
        int32_t mRequestId = -1;
        char mName[NAME_LENGTH] = {};
        char mBank[BANK_NAME_LENGTH] = {};
        char mSubMix[16] = {};
        COORD3 mPosition{0.0f, 0.0f, 0.0f};
        COORD3 mVelocity{0.0f, 0.0f, 0.0f};
        float mPitch = 0.0f;
        float mVolume = 0.0f;
    };
    int32_t StartSound(const char* name, const char* bank, const COORD3& position, const COORD3& velocity,
                       const char* subMix, bool looping = false);
    // A file of an archive played as a stream with a format hint, once per name: while a stream of that
    // name and archive plays, its request id is given again (the request is forgotten when it ends).
    int32_t PlayStreamFile(const char* name, const char* archive, int32_t formatHint);
    // A Modify of the sound's request with "Position" and "Velocity".
    void SetSoundMotion(int32_t handle, const COORD3& position, const COORD3& velocity);
    // A Modify of the sound's request with "Pitch" (octaves) and "Volume" (decibels).
    void SetSoundPitchAndVolume(int32_t handle, float pitch, float volume);
    // A Stop of the sound's request; the manager forgets it.
    void StopRequest(int32_t handle);
    // Advances the started sound (its handle is its request id) to a track: -2 the last, which ends a
    // sound effect with its stop behaviour (effect holders and the microgames pass it). Without an
    // engine the sound is stopped. Nothing while audio is off.
    void StopTrack(int32_t sound, int32_t track);
    int32_t GetStoppedTrackCount() const { return mStoppedTracks; }
    int32_t GetLastStoppedTrack() const { return mLastStoppedTrack; }
    int32_t GetLastStopTrackArgument() const { return mLastStopTrackArgument; }
    // The playing sound of a handle; null for a stopped or ended one.
    const tPropSound* GetSound(int32_t handle) const;
    // A finished or failed notice of a direct sound's request: the sound is forgotten.
    void ForgetEndedSound(const cAudioMessage& notice);
    // Forgets the banks, sounds and kept requests of props (a test starts afresh); the switch and
    // ranges are restored.
    void ClearPropAudio();

private:
    int32_t mDecalNotifies[NUM_DECAL_SOUND_TYPES] = {};
    struct tWorldAudioObject {
        const cAssetFactoryObject* mDefinition = nullptr;
        int32_t mKind = WORLD_AUDIO_ACOUSTICS;
        // What the acoustic world holds of it: its name and the bits it went under (0: nothing).
        uint32_t mEnvironmentName = 0;
        int32_t mEnvironmentType = 0;
    };

    class cListener : public cAVListener {
    public:
        explicit cListener(cAudioManager& owner) : mOwner(owner) {}
        void OnAVEvent(const tAVEvent* event) override {
            if (event != nullptr) mOwner.OnAVEvent(*event);
        }

    private:
        cAudioManager& mOwner;
    };
    void PlayHudSound(const char* name);
    tPropSound* FindSound(int32_t handle);
    void FreeHeap();

    class cEngineHandler : public cAudioMessageHandler {
    public:
        explicit cEngineHandler(cAudioManager& owner) : mOwner(owner) {}
        void HandleMessage(cAudioMessage& message) override { mOwner.HandleEngineMessage(message); }

    private:
        cAudioManager& mOwner;
    };

    bool mInitialised = false;
    int32_t mLogVerbosity = 0;
    int32_t mForcedSampleRate = 0;
    bool mLooseFiles = false;
    int32_t mHeap = 0;
    uint8_t* mHeapBlock = nullptr;
    cEngineHandler mEngineHandler{*this};
    // The engine's mixer, made before the engine starts and destroyed after its thread has stopped.
    cAudioMixer* mMixer = nullptr;
    // The sound behaviour's trees: the scene graph file's, and the cached files' behind "SGCache" paths.
    cAudioSceneGraph* mSceneGraph = nullptr;
    cAudioGlobalParams* mGlobalParamReader = nullptr;
    int32_t mEngineMessages = 0;
    cListener mAVListener{*this};
    cAVManager* mAVHub = nullptr;
    int32_t mReadyLevel = 0;
    int32_t mLevelContext = 0;
    const char* mLastHudSound = "";
    int32_t mHudSounds = 0;
    int32_t mPostedSounds = 0;
    int32_t mLastPostedSound = -1;
    COORD3 mLastPostedPosition{0.0f, 0.0f, 0.0f};
    tWorldAudioObject mWorldObjects[MAX_WORLD_AUDIO_OBJECTS];
    int32_t mVolumeListBrackets = 0;
    cMutex mAcousticsLock{"cAudioManager::mAcousticsLock"};
    const void* mCurrentAcoustics = nullptr;
    int32_t mAcousticsApplied = 0;
    tNamedPost mKeptPosts[NUM_KEPT_POSTS];
    int32_t mNamedPosts = 0;
    cAudioEvent mKeptEvents[NUM_KEPT_EVENTS];
    int32_t mKeptCategories[NUM_KEPT_EVENTS] = {};
    int32_t mPostedEvents = 0;
    tPropAudioRequest mKeptPropAudio[NUM_KEPT_EVENTS];
    int32_t mPropAudioCount = 0;
    bool mBoundsSet = false;
    const cAssetFactoryObject* mBoundsVolume = nullptr;
    cAudioVolumeSet mWaterVolumes{"Water", 32, 32};
    cAudioVolumeSet mBushVolumes{"Bush", 90, 64};
    struct tPropBank {
        char mName[BANK_NAME_LENGTH] = {};
        int32_t mUsers = 0;
    };
    tPropBank mPropBanks[MAX_PROP_BANKS];
    int32_t mLastBankMode = 0;
    float mLastBankDelay = 0.0f;
    struct tTuningRange {
        char mName[NAME_LENGTH] = {};
        float mMinimum = 0.0f;
        float mMaximum = 0.0f;
    };
    tTuningRange mTuningRanges[MAX_TUNING_RANGES];
    int32_t mTuningRangeCount = 0;
    char mLastBankState[BANK_NAME_LENGTH] = {};
    int32_t mBankStates = 0;
    float mAudioLoadRanges[NUM_AUDIO_KINDS] = {INITIAL_AUDIO_LOAD_RANGES[0], INITIAL_AUDIO_LOAD_RANGES[1],
                                               INITIAL_AUDIO_LOAD_RANGES[2], INITIAL_AUDIO_LOAD_RANGES[3],
                                               INITIAL_AUDIO_LOAD_RANGES[4]};
    bool mAudioEnabled = true;
    tPropSound mPropSounds[MAX_PROP_SOUNDS];
    int32_t mStoppedTracks = 0;
    int32_t mLastStoppedTrack = -1;
    int32_t mLastStopTrackArgument = 0;
    const void* mActorContexts[MAX_ACTOR_CONTEXTS] = {};
    cZombienceManager mZombience;
    tCrowdMoodHook mCrowdMood = nullptr;
    int32_t mZombieVocalSetsWanted = 0;
    uint32_t mLastGlobalParam = 0;
    float mLastGlobalParamValue = 0.0f;
    int32_t mGlobalParams = 0;
    int32_t mEnginePauses = 0;
    cCrowdEngineEx* mCrowdEngine = nullptr;
    tAudioAssetRequest mAssetRequestPool[ASSET_REQUEST_CAPACITY];
    int32_t mPoolCursor = 0;
    tAudioAssetRequest* mRing[ASSET_REQUEST_CAPACITY] = {};
    uint32_t mRingHashes[ASSET_REQUEST_CAPACITY] = {};
    int32_t mRingWrite = 0;
    int32_t mRingRead = 0;
    bool mUnloadDefer = false;
    int32_t mFrameCounter = 0;
    int32_t mSixteenFrames = 0;
    float mLevelStartTime = 0.0f;
    int32_t mZombieVocalState = 0;
    bool mStartupAssetsLoaded = false;
    float mReadyDeadline = -1.0f;  // when the start-up's wait gives up; -1 before its first call
    // The zombie ambience's two start-up slots and their banks.
    bool mAmbienceSlotsLoaded[2] = {};
    static constexpr uint32_t INSTANCE_HEAP_SIZE = 61440;
    uint8_t* mInstanceHeapBlock = nullptr;
    int32_t mInstanceHeap = -1;
    // Sounds started per decal kind in the current window of three frames.
    static constexpr int32_t NUM_DECAL_WINDOW_KINDS = 9;
    int32_t mDecalWindow[NUM_DECAL_WINDOW_KINDS] = {};
    void StepFrameCounter();
    int32_t mEffectSoundHashes[NUM_EFFECT_SOUNDS] = {};
    uint32_t mLegacyEventKinds[NUM_LEGACY_EVENTS] = {};
    // The effect sounds' hashes and the legacy events' kinds, and the latter's table in the log.
    void HashEventTables();
    void PrintLegacyEventTable() const;
    // Events posted to play later ("AudioManagerEventPool"): the queued ones sorted by due time, latest
    // first, so that the next due is the last.
    static constexpr int32_t DELAYED_EVENT_CAPACITY = 12;
    struct tDelayedAudioEvent {
        cAudioEvent mEvent;
        float mDueTime = -1.0f;
        uint32_t mFlags = 0;
        bool mInUse = false;
    };
    tDelayedAudioEvent mDelayedEventPool[DELAYED_EVENT_CAPACITY];
    tDelayedAudioEvent* mDelayedQueue[DELAYED_EVENT_CAPACITY] = {};
    int32_t mDelayedCount = 0;
    void ClearDelayedEvents();
};

// The start-up assets: the start-up scenes set and applied, the vocals' start-up talents, the zombie
// ambience's two start-up banks queued.
namespace AudioManager {
void LoadStartupAssets();
}  // namespace AudioManager
