// The level: which level runs and in which variant, its load steps, the streaming focus around which
// the zones are chosen, the heaps and components of world streaming, and the static world's render.
// It is a gameplay manager of the AI manager and reached by every subsystem through its singleton.
#pragma once

#include <cstdint>

#include "library/renderlib/common/frustum.h"
#include "library/renderlib/common/model.h"
#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/math.h"
#include "library/systemlib/templates/factory.h"
#include "source/common/ai/aiinterface.h"
#include "source/common/assets/levelnames.h"
#include "source/common/assets/octree.h"
#include "source/common/render/skyandsun.h"

class cProp;
class cProtoLightManager;
class cScene;
class cZoneManager;
class cLevelZoneServices;
class cGameStaticPropServices;
class cZoneAsyncLoader;
class cZoneStreamingBridge;
class cZoneStreamingLoader;
class cLevelStreamingServices;
class cStreamingWorldLoaderOwner;
struct tStreamingWorld;
class cZoneUnloader;
class cAsyncObjectCreator;
class cStreamingWorldTextureManager;
class cVolumeManager;
class cPropInstanceRenderer;
class cPropDefManager;
struct tCollisionDefinition;
class cStreamRateMeter;
class cSpriteCrowd;

// A static prop's running custom texture-coordinate animation.
struct tCustomUVAnimationInfo {
    int32_t mKind = -1;  // 0 and 1 animate, 2 and above do not, -1 before it is set
    int32_t mPhase = 0;  // 0 to 3
    float mPhaseTime = 0.0f;
    int32_t mUnused = 0;
};

// The root joint's last rotation and translation of a dynamic prop playing a keyed animation.
struct tPropRotTransInfo {
    QUAT mRotation;
    COORD3 mTranslation;
};

// Which level, by day or night, the zones it needs (-1 all), the zones last applied (-1 at start) and
// the flags: byte 0 the big-level streaming flag, byte 1 passed through from the level transition.
struct tLevelInfo {
    int32_t mLevelId = 0;
    int32_t mTimeOfDay = 0;  // 1 day, 2 night
    int32_t mZoneMask = -1;
    int32_t mAppliedZoneMask = -1;
    uint32_t mFlags = 0;
};

enum eLevelLoadState : int32_t {
    LEVEL_LOAD_IDLE,             // idle, or set and not started
    LEVEL_LOAD_TRANSITION,       // the transition arrived
    LEVEL_LOAD_FIRST_STEP_DONE,  // waiting for the zone loader
    LEVEL_LOAD_ZOMBIE_ASSETS,    // the zombie assets asked for
    LEVEL_LOAD_INITIAL_ZONES,    // the first zones asked for
    LEVEL_LOAD_PASS_1,           // the streaming loader's first priority pass
    LEVEL_LOAD_PASS_2,           // its second
    LEVEL_LOAD_LOADER_IDLE,      // waiting for the zone loader to go idle
    LEVEL_LOAD_SETTLE,           // loading done
    LEVEL_LOAD_NETWORK_READY,    // waiting for the peer
    LEVEL_LOAD_SYNC_SENT,        // sync point sent
    LEVEL_LOAD_SYNC_REACHED,     // sync point reached
    LEVEL_LOAD_FINISHED,         // the level runs
};

// What the level's owner connects the level to: the asset manager, the zombie, environment, mission,
// audio and navigation services, the co-op client and the game's clock. Every hook may be left null:
// then the step has nothing to do, a wait is over and a query gives its neutral answer.
struct tLevelServices {
    void* mContext = nullptr;
    // The seconds of the load timing and the focus samples (null: the game's clock).
    double (*mClock)(void* context) = nullptr;
    // The game time of the focus moves (null: the clock).
    float (*mGameTime)(void* context) = nullptr;

    // The asset manager: the level's global assets (the skybox with sky kind 2), their release and
    // the reset of its member that streaming shuts down.
    void (*mLoadLevelAssets)(void* context, int32_t levelId) = nullptr;
    void (*mReleaseLevelAssets)(void* context) = nullptr;
    void (*mResetAssetMember)(void* context) = nullptr;

    // The zombie manager and renderer.
    void (*mLoadZombieAssets)(void* context, int32_t levelId) = nullptr;
    bool (*mIsZombieSetLoaded)(void* context, int32_t levelId) = nullptr;
    void (*mFinishZombieLevelSetup)(void* context) = nullptr;
    void (*mCompleteZombieLevelStart)(void* context) = nullptr;

    // The environment manager: the prop pool of 200 re-registered, the item placements, a prop to preload.
    void (*mResetPropPool)(void* context) = nullptr;
    void (*mSpawnItemPlacements)(void* context) = nullptr;
    void (*mPreloadProp)(void* context, const char* name) = nullptr;
    // Once the load is over the props spawned only to load their assets go.
    void (*mDestroyPreloadedProps)(void* context) = nullptr;

    // The mission manager: the player's start position and a level's default zone mask (null: -1).
    bool (*mGetStartPosition)(void* context, COORD3* position) = nullptr;
    int32_t (*mGetDefaultZoneMask)(void* context, int32_t levelId) = nullptr;
    // The game clock's hour (null: noon) and the game mode (null: 0).
    int32_t (*mGetClockHour)(void* context) = nullptr;
    int32_t (*mGetGameMode)(void* context) = nullptr;
    // The minigames asset manager's current minigame level and that minigame's zone mask.
    int32_t (*mGetCurrentMinigameLevel)(void* context) = nullptr;
    int32_t (*mGetMinigameZoneMask)(void* context) = nullptr;

    // The audio manager's heap slot (the prop audio heap is slot 5; -1 takes it back).
    void (*mSetAudioHeap)(void* context, int32_t slot, int32_t heap) = nullptr;
    // The navigation mesh: whether the AI side has one, and its load from a path.
    bool (*mHasNavMesh)(void* context) = nullptr;
    void (*mLoadNavMesh)(void* context, const char* path) = nullptr;

    // The co-op client: one that passed its readiness checks, whether it still waits for its host,
    // its ready message when due.
    bool (*mHasReadyClient)(void* context) = nullptr;
    bool (*mClientWaitsForHost)(void* context) = nullptr;
    void (*mSendClientReady)(void* context) = nullptr;
    // Sends the level's sync point (null: through the scene's broadcast manager, or at once without one).
    void (*mSendSyncPoint)(void* context, int32_t syncPoint) = nullptr;

    // The streaming focus: the camera's forward vector and the point to follow (null: the origin), and
    // the active players' positions (at most four; the count).
    void (*mGetCamera)(void* context, COORD3* forward, COORD3* target) = nullptr;
    int32_t (*mGetPlayerPositions)(void* context, COORD3* positions, int32_t capacity) = nullptr;
};

// The level's start-up settings.
struct tLevelSettings {
    // The heaps and streaming components are made by the constructor only when this is on (the game);
    // a level without them keeps its pools and tables and loads nothing.
    bool mCreateStreamingWorld = false;
    int32_t mParentHeap = 0;  // the primary heap
    bool mCharacterPreviewMode = false;
    bool mEnableDevFeatures = false;
    bool mStartLoaderThreads = true;
    // The zones' objects are read and made at once when asked for (the loader's read-at-once switch).
    bool mLoadAtOnce = false;
    bool mVerboseWaiting = false;
    bool mStaticWorld = true;
    int32_t mStreamingDebug = 0;  // the streaming debug display's level, 0 (off) to 3
    bool mDrawSky = true;
    bool mOctreeDebug = false;  // the octree's boxes drawn every frame
    // The focus factors: look-ahead, speed factor, its clamp, and the two of the smoothing.
    float mLookAheadFactor = 10.0f;
    float mSpeedFactorScale = 3.0f;
    float mSpeedFactorClamp = 3.0f;
    float mSmoothingMinimum = 4.0f;
    float mSmoothingDivisor = 4.0f;
};

// One of the level's heaps: its block, its index (-1 none) and its exact size.
struct tLevelHeap {
    const char* mName = "";
    void* mBlock = nullptr;
    int32_t mHeap = -1;
    uint32_t mSize = 0;
};

class cLevel : public cAIInterface {
public:
    static constexpr int32_t TRANS_MODEL_COUNT = 3000;
    static constexpr int32_t INST_MODEL_COUNT = 256;
    static constexpr int32_t CUSTOM_UV_ANIM_INFO_COUNT = 16;
    static constexpr int32_t PROP_ROT_TRANS_INFO_COUNT = 256;
    // Room for the whole tree, so that entries spread over the whole level never run the pool dry.
    static constexpr int32_t OCTREE_NODE_COUNT = OCTREE_FULL_TREE_NODE_COUNT;
    static constexpr int32_t PROP_INSTANCE_TYPE_COUNT = 50;  // the texture-animated model types
    static constexpr int32_t QUERY_CAPACITY = 2048;
    static constexpr const char* CLOTHING_ARCHIVE = "data/models/clothing.big";
    static constexpr int32_t MAX_PLAYERS = 4;
    static constexpr int32_t MAX_WARNINGS = 4;
    static constexpr int32_t WARNING_SIZE = 128;
    static constexpr int32_t SYNC_POINT_LEVEL_LOADED = 18;
    // The token the level's sync point completes under on this machine.
    static constexpr uint32_t SYNC_POINT_TOKEN = 1;
    static constexpr int32_t PROP_AUDIO_HEAP_SLOT = 5;

    static constexpr uint32_t LOAD_AND_DECOMP_HEAP_SIZE = 0x960000;
    static constexpr uint32_t LOAD_AND_DECOMP_BEST_FIT = 2u * 1024 * 1024;
    static constexpr uint32_t STREAMING_WORLD_HEAP_SIZE = 0x2817000;
    static constexpr uint32_t STREAMING_WORLD_HEAP_SIZE_PREVIEW = 0x2A17000;
    static constexpr uint32_t SW_TEXTURE_HEAP_SIZE = 0x290E400;
    static constexpr uint32_t SW_TEXTURE_HEAP_SIZE_DEV = 0x2800000;
    static constexpr uint32_t SW_TEXTURE_BEST_FIT = 3u * 1024 * 1024;
    static constexpr uint32_t SW_COPIED_DATA_HEAP_SIZE = 5493760;
    static constexpr uint32_t PROP_AUDIO_HEAP_SIZE = 0x1600000;
    static constexpr uint32_t PROP_AUDIO_HEAP_SIZE_LARGE = 0x1E00000;

    enum eHeap : int32_t {
        HEAP_LOAD_AND_DECOMP,
        HEAP_STREAMING_WORLD,
        HEAP_SW_TEXTURE,
        HEAP_SW_COPIED_DATA,
        HEAP_PROP_AUDIO,
        NUM_HEAPS
    };

    // A level with its pools and tables only (tests of those).
    cLevel();
    // As the AI manager makes it: with the streaming world when the settings ask for it.
    cLevel(cScene* scene, const tLevelSettings& settings);
    ~cLevel() override;
    cLevel(const cLevel&) = delete;
    cLevel& operator=(const cLevel&) = delete;

    static cLevel* Instance() { return mInstance; }
    static void SetInstance(cLevel* level) { mInstance = level; }
    // What the AI manager's level is made with; start-up fills it from the settings.
    static tLevelSettings& StartupSettings();

    // The tick counts are taken again on the services' clock.
    void SetServices(const tLevelServices& services);
    const tLevelServices& GetServices() const { return mServices; }
    cScene* GetScene() const { return mScene; }

    // ---- AI operations ----
    void Init() override;
    void Update(float dt) override;
    void Render(int32_t viewKind) override;
    // Set on the read that carries the scene's state across a level change.
    static constexpr uint32_t SERIALISE_ARRIVING_PARTY = 0x80000u;
    // The level id; a save's id of 1 to 82 becomes the local user record's level to load, any other
    // fails and changes nothing. The in-place restores (a cinematic's snapshot, the state carried
    // across a level change) read the id and pass it over.
    bool Serialise(cSerializeStream* stream, uint32_t* position, uint32_t flags) override;
    // The interaction target became a trigger volume (the registry's or the running battle's): its
    // action runs for the actor while the volume has one and is switched on.
    void OnInteractionTargetChanged(cGameActor* actor, tAIWord prop, tAIWord object) override;
    void OnLevelTransitionFinishing() override { Unload(); }

    // ---- Level ----
    // Stores the level info, sets the level-set flag and load state 0. False, with nothing changed, for
    // an id outside the level table (it may come from a peer).
    bool SetLevel(int32_t levelId, int32_t timeOfDay, int32_t zoneMask, int32_t appliedZoneMask, uint32_t flags);
    // The LevelTransition event's start: the level (4 for the minigames played in the arena without a
    // zone mask of their own), day or night, the zone mask, and load state 1.
    bool StartTransition(int32_t levelId, bool hasZoneMask, int32_t zoneMask, uint32_t flags);
    const tLevelInfo& GetLevelInfo() const { return mInfo; }
    // The zones the level needs from now on (the minigame arena chooses its own).
    void SetZoneMask(int32_t zoneMask) { mInfo.mZoneMask = zoneMask; }
    int32_t GetLevelId() const { return mInfo.mLevelId; }
    // The world finished loading: the level runs.
    bool IsWorldLoaded() const { return mRunning; }
    // Marks the world loaded or not, as the end of a load does (and tests of the scene).
    void SetRunning(bool running) { mRunning = running; }
    bool IsBigLevel() const { return (mInfo.mFlags & 0xFF) != 0; }
    // The level's gas state: 0 none, 1 or 2 a gassed level, whose lighting tables have "_gas.csv"
    // variants. 0 until the level's own data sets it.
    int32_t GetGasState() const { return mGasState; }
    void SetGasState(int32_t state) { mGasState = state; }
    bool IsCasinoWithoutCinematic() const;
    // The render zones a view's zone index selects (the cascades take 2 to 5, 6 is none): each zone's
    // render data and the most detailed level of detail it draws at. The static world draws the same
    // data into every zone until the level's data gives zones of their own.
    struct tRenderZoneRecord {
        const void* mRenderData = nullptr;
        int32_t mDetailLevel = 0;
    };
    static constexpr int32_t NUM_RENDER_ZONES = 6;
    const tRenderZoneRecord* GetZoneRecord(int32_t zone) const {
        return zone >= 0 && zone < NUM_RENDER_ZONES ? &mRenderZones[zone] : nullptr;
    }
    // The zone the shadow view being entered into the frame's passes draws.
    void SelectShadowZone(int32_t zone) { mShadowZone = zone; }
    int32_t GetShadowZone() const { return mShadowZone; }
    static bool IsArenaLevel(int32_t levelId) { return ::IsArenaLevel(levelId); }
    // The prop audio heap's size; the out flag tells whether it comes from the SW texture heap.
    static uint32_t GetPropAudioHeapSize(int32_t levelId, bool* fromTextureHeap);
    static float GetTuningA(int32_t levelId);
    static float GetTuningB(int32_t levelId);
    static float GetTuningC(int32_t levelId);

    // ---- Explosions ----
    // The props' blast reaction tells the level of every explosion, its point and radius. The level keeps
    // the latest and how many came since it was last unloaded, for whoever reads its state; nothing of
    // its own acts on them.
    struct tExplosionNotice {
        COORD3 mPoint{0.0f, 0.0f, 0.0f};
        float mRadius = 0.0f;
        int32_t mCount = 0;  // 0: none yet
    };
    void NotifyExplosion(const COORD3& point, float radius);
    const tExplosionNotice& GetExplosionNotice() const { return mExplosion; }

    // ---- Loading ----
    int32_t GetLoadState() const { return mLoadState; }
    bool IsLoadInProgress() const {
        return mLoadState >= LEVEL_LOAD_TRANSITION && mLoadState <= LEVEL_LOAD_SYNC_REACHED;
    }
    // One step of the load state machine: true while the level is still loading.
    bool UpdateLoad();
    void StartLoad();
    void LevelLoadStep1();
    // The crowd levels' sprite crowd, in the level heap, with its two render targets on; elsewhere the
    // targets go off.
    void CreateSpriteCrowd();
    void DestroySpriteCrowd();
    void RemainingLoadStep1();
    void StartInitialLoad();
    bool IsLoadComplete(bool waitForTextures, bool acceptOutOfMemory, bool assertNotVacating);
    // The session lost its peer: the waits for it (states 9 and 10) end.
    void OnPeerLost();
    void Unload();
    // The scene's lighting manager takes the loaded level's light context volumes.
    void LightLoadedLevel();
    void ShutdownStreaming();
    // The loader reads the mode too: while it is on, it starts no new read.
    void SetLoadAndDecompHeapVacatingMode(bool on);
    bool IsLoadHeld() const { return mHoldLoad; }
    void SetPendingZoneName(const char* name, int32_t value);
    void AddWarning(const char* text);
    int32_t GetWarningCount() const { return mWarningCount; }
    const char* GetWarning(int32_t index) const;

    // ---- Streaming focus ----
    void UpdateStreamingFocus();
    const COORD3& GetFocus() const { return mFocus; }
    void SetFocus(const COORD3& focus) { mFocus = focus; }
    const COORD3& GetLookAhead() const { return mLookAhead; }
    const COORD3& GetVelocity() const { return mVelocity; }
    const COORD3& GetFacing() const { return mFacing; }
    float GetSpeed() const { return mSpeed; }
    float GetSpeedFactor() const { return mSpeedFactor; }
    float GetSpeedFactorInverse() const { return mSpeedFactorInverse; }
    float GetSpeedFactorHalf() const { return mSpeedFactorHalf; }
    float GetFocusTime() const { return mFocusTime; }
    const float (&GetLevelBounds() const)[6] { return mLevelBounds; }

    // ---- Streaming automatic test (debug) ----
    // Walks the focus over the level in steps from its far corner, each once streaming has settled.
    void StartAutomaticTest(float step);
    bool IsAutomaticTestRunning() const { return mAutoTest; }
    const COORD3& GetAutomaticTestPosition() const { return mAutoTestPosition; }

    // ---- Level-kind tunables ----
    float GetLodDistanceBase() const { return mLodDistanceBase; }
    float GetLoadDistanceScale() const { return mLoadDistanceScale; }

    // ---- Heaps and components ----
    const tLevelHeap& GetHeap(int32_t heap) const { return mHeaps[heap]; }
    int32_t GetHeapIndex(int32_t heap) const { return mHeaps[heap].mHeap; }
    cZoneManager* GetZoneManager() const { return mZoneManager; }
    cZoneAsyncLoader* GetAsyncLoader() const { return mAsyncLoader; }
    // The streaming system that reads through the level's loader (the audio library's), or none.
    cZoneStreamingBridge* GetStreamingBridge() const { return mStreamingBridge; }
    cZoneStreamingLoader* GetStreamingLoader() const { return mStreamingLoader; }
    cZoneUnloader* GetUnloader() const { return mUnloader; }
    cAsyncObjectCreator* GetObjectCreator() const { return mObjectCreator; }
    cStreamingWorldTextureManager* GetTextureManager() const { return mTextureManager; }
    cVolumeManager* GetVolumeManager() const { return mVolumeManager; }
    cPropInstanceRenderer* GetPropInstanceRenderer() const { return mPropInstanceRenderer; }
    tStreamingWorld* GetStreamingWorld() const { return mStreamingWorld; }
    cPropDefManager* GetPropDefManager() const { return mPropDefManager; }
    bool IsLoadAndDecompHeapVacating() const { return mLoadAndDecompHeapVacatingMode; }
    // The priority switch: while it is off every load request goes to priority 2 and none moves
    // between the loader's queues.
    bool IsPrioritySwitchOn() const { return mPrioritySwitch != 0; }
    void SetPrioritySwitch(bool on) { mPrioritySwitch = on ? 1 : 0; }
    bool HasStreamingWorld() const { return mZoneManager != nullptr; }
    // The movie player says so when a movie starts (1) and stops (0). It has no movie library to play
    // them on yet, so nothing registers the call and the flag stays clear in the running game.
    void SetMoviePlaying(int32_t flag) { mMoviePlaying = flag != 0; }
    // The static prop of a loaded zone's streamed-in instance (made before its first draw), null when
    // the zone or the instance is not in; the zone and instance a static prop of the level stands for.
    cProp* GetZoneStaticProp(int32_t zone, int32_t instance);
    bool LocateZoneStaticProp(const cProp* prop, int32_t* zone, int32_t* instance) const;
    // The static props of every zone as the zone files placed them: broken parts back, bodies back
    // in the physics world.
    void RestoreZoneInstances();
    // The views of the frame the static world is queried with (none: everything). The octree is queried
    // once a frame with all of them; each entry found keeps the mask of the passes that may see it.
    // A frame's views start its collection of bulk instances afresh: a viewport the last frame counted
    // but did not draw keeps no count into this one.
    void SetFrameViews(const tViewList* views);
    // The passes of the frame's views the next draws go into (bit e: entry e of the frame's views): an
    // entry found draws only into the passes its mask shares with these. All, until told otherwise.
    static constexpr uint32_t ALL_FRAME_PASSES = 0xFFFFFFFFu;
    void SetFramePasses(uint32_t passes) { mFramePasses = passes; }
    uint32_t GetFramePasses() const { return mFramePasses; }
    // The passes of this frame's viewport array that are being drawn (the frame passes) into the current
    // render target by views that may show the sky: the main and spare views, the environment-map faces
    // and the mirror. At most capacity; the count.
    int32_t CollectSkyPasses(tSkyPass* passes, int32_t capacity) const;
    int32_t GetQueryCount() const { return mQueryCount; }
    // Kind 3 asks for the light volume around the box (-1 none). The level reads no light volumes yet
    // (they come with its light context volumes), so every kind answers none.
    static constexpr int32_t QUERY_LIGHT_VOLUME = 3;
    int32_t QueryBox(const float (&)[6], int32_t) const { return -1; }

    // ---- Point lights and probes ----
    // The light manager the level makes with its streaming world (null without one).
    static constexpr int32_t LIGHT_CAPACITY = 1024;
    cProtoLightManager* GetLightManager() const { return mLightManager; }
    // The arena and minigame levels' spectators, made by the first load step; null elsewhere.
    cSpriteCrowd* GetSpriteCrowd() const { return mSpriteCrowd; }
    // Levels 3 to 5, 7 to 11, 13, 19 to 23 and 44: their stands show the sprite crowd.
    static bool HasSpriteCrowd(int32_t levelId);
    // A light from its parts, its box (position plus and minus the range) in the octree and its set
    // built; the id, or -1.
    int32_t AddPointLight(uint32_t nameHash, const COORD3& position, const COORD4& colour, float parameter, float range,
                          uint32_t flags);
    // A zone's light as the zone copies it: name hash, position, colour, the packed value as the first
    // parameter, the radius as the range, the copied value as its kind flags and the colour override flag
    // as its flicker type (the zone enters its box in the octree itself); the id, or -1.
    int32_t AddZoneLight(uint32_t nameHash, const COORD3& position, const COORD4& colour, float packed, float radius,
                         uint32_t copied, int32_t colourOverride);
    void RemovePointLight(int32_t id);
    // The light to the position, its box (position plus and minus its range) moved in the octree and
    // its set built again; nothing for a light that is not there.
    void MovePointLight(int32_t id, const COORD3& position);
    // The lights whose boxes the box reaches (nearest first, at most `capacity`) and its nearest probe.
    int32_t SelectLights(const float (&box)[6], int32_t* lights, int32_t capacity, int32_t* probe) const;
    // Lights or probes came, went or moved in the box: every object's light record is chosen again.
    void OnLightingChanged(const float (&box)[6]);
    // Rises with every change of the lights and probes; the props' records keep the one they were made at.
    int32_t GetLightingStamp() const { return mLightingStamp; }
    // The prop's light record chosen again for its box when it is stale.
    void RefreshPropLights(cProp& prop, const float (&box)[6]) const;

    void RenderOverlayPass(int32_t viewKind);
    // The streaming debug display's lines, through a drawer of the caller's (null: the debug text).
    using tTextDrawer = void (*)(float x, float y, const float colour[4], float scale, const char* text);
    void RenderStreamingDebug(tTextDrawer drawer = nullptr);
    void SetStreamingDebug(int32_t level) { mSettings.mStreamingDebug = level; }

    // ---- Prop pools ----
    // The four prop pools on the given heap (the level's own heap, 4, in the game); false when one
    // could not be made. Counts of 0 or less leave a pool empty.
    bool InitModelPools(int32_t heap, int32_t transModels = TRANS_MODEL_COUNT, int32_t instModels = INST_MODEL_COUNT,
                        int32_t customUVAnimInfos = CUSTOM_UV_ANIM_INFO_COUNT,
                        int32_t propRotTransInfos = PROP_ROT_TRANS_INFO_COUNT);
    void ShutdownModelPools();

    // A free object of the pool, null when none is free (after the pool's report and assertion).
    cTransModel* AllocTransModel() { return mTransModelPool.Allocate(); }
    cTransModel* AllocInstModel() { return mInstModelPool.Allocate(); }
    // Back to its pool, chosen by address: inside the cTransModel block it is a cTransModel, outside it
    // a cTransModel. An address that is no object of the chosen pool, or one already returned, asserts
    // and changes nothing.
    void ReleaseModel(cTransModel* object);
    tCustomUVAnimationInfo* AllocCustomUVAnimInfo() { return mCustomUVAnimInfoPool.Allocate(); }
    void ReleaseCustomUVAnimInfo(tCustomUVAnimationInfo* record) { mCustomUVAnimInfoPool.Free(record); }
    tPropRotTransInfo* AllocPropRotTransInfo() { return mPropRotTransInfoPool.Allocate(); }
    void ReleasePropRotTransInfo(tPropRotTransInfo* record) { mPropRotTransInfoPool.Free(record); }

    const cFactory<cTransModel>& GetTransModelPool() const { return mTransModelPool; }
    const cFactory<cTransModel>& GetInstModelPool() const { return mInstModelPool; }
    const cFactory<tCustomUVAnimationInfo>& GetCustomUVAnimInfoPool() const { return mCustomUVAnimInfoPool; }
    const cFactory<tPropRotTransInfo>& GetPropRotTransInfoPool() const { return mPropRotTransInfoPool; }

    // The octree's node pool of `count` nodes and its spare large entry arrays, on the given heap.
    bool InitOctreePools(int32_t count, int32_t heap) { return mOctree.InitPools(count, heap); }
    void ShutdownOctreePools() { mOctree.ShutdownPools(); }
    cOctree& GetOctree() { return mOctree; }
    const cOctree& GetOctree() const { return mOctree; }

    // The prop instance records of the texture-animated model types: a type is in use while its id
    // is not -1.
    bool IsPropInstanceTypeInUse(int32_t type) const {
        return type >= 0 && type < PROP_INSTANCE_TYPE_COUNT && mPropInstanceIds[type] != -1;
    }

    int32_t mPropInstanceIds[PROP_INSTANCE_TYPE_COUNT];

    // The level data's collision definitions, by the index props name them with; the table is the
    // level data's. Null outside it.
    void SetCollisionDefinitions(const tCollisionDefinition* const* table, int32_t count) {
        mCollisionDefinitions = count > 0 ? table : nullptr;
        mCollisionDefinitionCount = count > 0 ? count : 0;
    }
    const tCollisionDefinition* GetCollisionDefinition(int32_t index) const {
        return index >= 0 && index < mCollisionDefinitionCount ? mCollisionDefinitions[index] : nullptr;
    }

private:
    // The octree entries the pass being drawn may see: with the frame's views, their one query of the frame
    // and the passes the level was told; without them, a query of the pass's own frustum (all when null).
    // The passes the found entries' masks draw into.
    uint32_t QueryPassEntries(const cFrustum* ownFrustum);
    double Now() const;
    float GameTime() const;
    void LogTiming(const char* label);
    bool CreateHeaps();
    void DestroyHeaps();
    bool CreateHeap(tLevelHeap& heap, const char* name, uint32_t size, int32_t parent, uint32_t mode);
    void ReleaseHeap(tLevelHeap& heap);
    void CreateComponents();
    void DestroyComponents();
    void PushResourceHeaps();
    void PopResourceHeaps();
    void ZombieAssetsStep();
    void StartZoneStreaming();
    void PreloadProps();
    void SetLevelKindTunables();
    void SendLevelSyncPoint();
    void StreamingStep();
    bool UpdateZoneManager();
    void Waiting(const char* format, ...) const;
    void AutomaticTestStep();
    static void OnSyncPoint(int32_t kind, void* level);

    cScene* mScene = nullptr;
    tLevelSettings mSettings;
    tLevelServices mServices;
    tLevelInfo mInfo;
    int32_t mGasState = 0;
    tExplosionNotice mExplosion;
    bool mLevelSet = false;
    bool mRunning = false;
    bool mHoldLoad = false;
    bool mLoadAndDecompHeapVacatingMode = false;
    uint8_t mPrioritySwitch = 1;
    int32_t mLoadState = LEVEL_LOAD_IDLE;

    tLevelHeap mHeaps[NUM_HEAPS];
    int32_t mHeapPushes = 0;  // the four resource heap stacks pushed by the load steps
    cZoneManager* mZoneManager = nullptr;
    cLevelZoneServices* mZoneServices = nullptr;
    // How the zones' static props draw, installed while the level has its components.
    cGameStaticPropServices* mStaticPropServices = nullptr;
    cZoneStreamingLoader* mStreamingLoader = nullptr;
    // The clothing pieces' archive, read by the loader this level owns (its table only).
    cBigFile mClothingArchive;
    tStreamingWorld* mStreamingWorld = nullptr;
    cLevelStreamingServices* mStreamingServices = nullptr;
    cStreamingWorldLoaderOwner* mLoaderOwner = nullptr;
    cZoneAsyncLoader* mAsyncLoader = nullptr;
    bool mOwnsAsyncLoader = false;
    cZoneStreamingBridge* mStreamingBridge = nullptr;
    cAsyncObjectCreator* mObjectCreator = nullptr;
    cZoneUnloader* mUnloader = nullptr;
    cStreamRateMeter* mStreamRateMeter = nullptr;
    cPropInstanceRenderer* mPropInstanceRenderer = nullptr;
    cStreamingWorldTextureManager* mTextureManager = nullptr;
    cVolumeManager* mVolumeManager = nullptr;
    cPropDefManager* mPropDefManager = nullptr;
    bool mMoviePlaying = false;
    cProtoLightManager* mLightManager = nullptr;
    cSpriteCrowd* mSpriteCrowd = nullptr;
    int32_t mLightingStamp = 0;

    // Streaming focus.
    COORD3 mFocus{0.0f, 0.0f, 0.0f};
    COORD3 mLookAhead{0.0f, 0.0f, 0.0f};
    float mFocusTime = 0.0f;
    COORD3 mPlayerPositions[MAX_PLAYERS];
    int32_t mPlayerCount = 0;
    float mSpeed = 0.0f;
    COORD3 mVelocity{0.0f, 0.0f, 0.0f};
    COORD3 mCameraForward{0.0f, 0.0f, 1.0f};
    COORD3 mFacing{1.0f, 0.0f, 0.0f};
    float mSpeedFactor = 0.0f;
    float mSpeedFactorInverse = 1.0f;
    float mSpeedFactorHalf = 1.0f;
    COORD3 mLastSample{0.0f, 0.0f, 0.0f};
    double mLastSampleTime = 0.0;

    float mLevelBounds[6] = {};
    bool mAutoTest = false;
    COORD3 mAutoTestPosition{0.0f, 0.0f, 0.0f};
    float mAutoTestStep = 0.0f;
    double mAutoTestStart = 0.0;
    float mLodDistanceBase = 30.0f;
    float mLoadDistanceScale = 1.0f;
    static inline bool sExteriorCull = false;

    tOctreeEntry* mQueryResults = nullptr;
    int32_t mQueryCount = 0;
    int32_t mOctreeDebugCounter = 0;
    const tViewList* mFrameViews = nullptr;
    uint32_t mFramePasses = ALL_FRAME_PASSES;
    bool mFrameQueried = false;
    cSkyAndSun mSky;
    tRenderZoneRecord mRenderZones[NUM_RENDER_ZONES];
    int32_t mShadowZone = NUM_RENDER_ZONES;

    double mStatsSecond = 0.0;
    char mWarnings[MAX_WARNINGS][WARNING_SIZE] = {};
    int32_t mWarningCount = 0;
    char mPendingZoneName[64] = {};
    int32_t mPendingZoneValue = -1;

    cFactory<cTransModel> mTransModelPool;
    cFactory<cTransModel> mInstModelPool;
    cFactory<tCustomUVAnimationInfo> mCustomUVAnimInfoPool;
    cFactory<tPropRotTransInfo> mPropRotTransInfoPool;
    cOctree mOctree;

    static inline cLevel* mInstance = nullptr;
    const tCollisionDefinition* const* mCollisionDefinitions = nullptr;
    int32_t mCollisionDefinitionCount = 0;
};

// The level's navigation mesh file: "data/datafile/nav_mesh/nm_%s.txt" with the lower-cased level name.
const char* GetLevelNavMeshPath(int32_t levelId, char* path, int32_t size);
