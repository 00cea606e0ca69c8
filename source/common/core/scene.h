// Scenes: the worlds the game object updates and renders each frame. The game scene owns everything
// that lives while a level is loaded and runs its managers in a fixed order; the front-end scene is the
// always-present layer of the front end and the debug tools.
#pragma once

#include <cstdint>

#include "library/renderlib/common/particledecalhitlist.h"
#include "library/systemlib/common/math.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/gameservices/proprendertarget.h"
#include "source/common/core/debugmarkers.h"
#include "source/common/core/eventreferences.h"
#include "source/common/core/rideableinput.h"
#include "source/common/core/vehicleinputtable.h"

class cPropCreationRequestBroadcastEvent;

class cSceneObject;
class cFrontEndScene;
class cScene;
class cAIManager;
class cActorManager;
class cPhysicsObject;
class cWorldPhysics;
class cZombieManager;
class cCinematicManager;
class cCinematicPropRig;
class cCameraDirector;
class cInitialActorFormation;
class cPlayerAttributes;
class cPlayerActor;
class cNPCActor;
class cGameActor;
class cInterface;
class cPlayerInterface;
class cBossMinigameInterface;
class cKCMinigameInterface;
class cKCCrankGameInterface;
class cBlobWiggleGameInterface;
class cDivaIceGameInterface;
class cDivaWireGameInterface;
class cDivaFireworksGameInterface;
class cPlayerTargetFinder;
class cLightingManager;
class cParticleLighting;
class cDecalManager;
class cSceneRenderContext;
class cLayoutObjectManager;
class cWorldObjectManager;
class cBattleAssetManager;
class cMissionObjectManager;
class cMinigamesAssetManager;
class cBroadcastEvent;
struct tBroadcastMessage;
class cReplayBuffer;
class cSlotInputSnapshot;
class cSlotButtonSnapshot;
class cEmptySceneComponent;
class cLevelStartTrigger;
class cPlayerZombieMeter;
class cParticleBlobManager;

// What the scene keeps of one input action of one device between frames.
struct tInputActionRecord {
    uint8_t mState[2] = {};
    float mValue = 0.0f;
    uint8_t mReady = 1;
    float mTime = -9999.0f;
};

// A state the scene's state runner holds.
class cSceneState {
public:
    virtual ~cSceneState() = default;
    virtual void Enter() {}
    virtual void Update() {}
    virtual void Exit() {}
};

// A current and a requested state: running switches to the requested one (exit, then enter) and then
// updates the current one; requesting only stores.
class cSceneStateRunner {
public:
    void Request(cSceneState* state) { mRequested = state; }
    void Run();
    void Reset() { mCurrent = mRequested = nullptr; }
    cSceneState* GetCurrent() const { return mCurrent; }

private:
    cSceneState* mCurrent = nullptr;
    cSceneState* mRequested = nullptr;
};

class cRenderView;

class cSceneBase {
public:
    static constexpr int32_t NUM_OBJECT_LISTS = 5;
    static constexpr uint32_t RESET_LEVEL_CHANGE = 1;
    static constexpr uint32_t RESET_KEEP_ZONE_STATE = 8;
    static constexpr uint32_t RESET_0X10 = 0x10;
    static constexpr uint32_t RESET_MISSION_CASES = 0x20;

    cSceneBase();
    virtual ~cSceneBase();
    cSceneBase(const cSceneBase&) = delete;
    cSceneBase& operator=(const cSceneBase&) = delete;

    virtual void OnBroadcastEvent(const tBroadcastMessage&, cBroadcastEvent*) {}
    virtual cFrontEndScene* AsFrontEndScene() { return nullptr; }
    virtual cScene* AsGameScene() { return nullptr; }
    virtual int32_t GetObjectIndex() const = 0;
    virtual void Reset();
    virtual void Update(float dt);
    virtual void UpdateSubObjects(float) {}
    virtual void RenderPass(int32_t) {}
    // What the object draws into a view whose subject it is, with the view's pass bound.
    virtual void DrawView(cRenderView&) {}
    virtual void PostRender(int32_t) {}
    virtual void ClearInputs() {}
    // A render view whose camera follows this object has updated it.
    virtual void OnViewUpdated(cRenderView*) {}
    // The replay id of the object: 1 shifted by the count of objects registered so far plus 3, for
    // kinds other than 1; 0 for kind 1 and once the id would no longer fit in 64 bits.
    virtual uint64_t RegisterObject(cSceneObject* object);
    virtual void UnregisterObject(cSceneObject* object);
    virtual COORD3 GetFocusPoint(int32_t) { return COORD3(0.0f, 0.0f, 0.0f); }
    virtual void GetDefaultCamera(COORD3& position, COORD3& up, float& angle);
    virtual float GetGroundHeight(float, float, float) { return 0.0f; }
    virtual void PrepareReset(uint32_t) {}
    virtual float GetDebugFieldOfView() const { return 45.0f; }
    virtual COORD3 GetDebugCameraPosition() const { return COORD3(0.0f, 0.0f, 0.0f); }
    virtual void ResetDebugCamera() {}
    // The restart of the automated tests.
    virtual void Restart(uint32_t flags) { PrepareReset(flags); }
    // The game object calls this after each update: the registered objects' states go into the long
    // buffer; a scene without one records nothing.
    virtual void RecordReplayFrame();

    tTicks GetClock() const { return mClock; }
    void SetClock(tTicks clock) { mClock = clock; }
    float GetFrameTime() const { return mFrameTime; }
    uint32_t GetFrameCount() const { return mFrameCount; }
    bool IsFrozen() const { return mFrozen; }
    bool IsActive() const { return mActive; }
    void SetActive(bool active) { mActive = active; }
    // The game scene's update sets it to its clock in seconds; the game object sets the front end's.
    float GetElapsedSeconds() const { return mElapsedSeconds; }
    void SetElapsedSeconds(float seconds) { mElapsedSeconds = seconds; }
    cSceneObject* GetFirstObject(int32_t kind) const;
    int32_t GetRegisteredCount() const { return mRegisteredCount; }
    cCinematicManager* GetCinematicManager() const { return mCinematicManager; }
    cCameraDirector* GetCameraDirector() const { return mCameraDirector; }
    // Recording and playback use the long buffer; the short one is made and reset with it and stays
    // empty. Null unless the scene made them.
    cReplayBuffer* GetReplayBuffer() const { return mLongReplayBuffer; }
    cReplayBuffer* GetShortReplayBuffer() const { return mShortReplayBuffer; }
    // Drops every recorded frame of both buffers.
    void ResetReplayBuffers();

protected:
    void BaseReset();
    void CountFrame(float dt);

    void CreateReplayBuffers(uint32_t longHeapSize, uint32_t shortHeapSize);

    cReplayBuffer* mLongReplayBuffer = nullptr;
    cReplayBuffer* mShortReplayBuffer = nullptr;
    cCinematicManager* mCinematicManager = nullptr;
    // The cinematic prop rig the scene makes for its cinematic manager, which drives it.
    cCinematicPropRig* mPropRig = nullptr;
    cCameraDirector* mCameraDirector = nullptr;
    bool mFrozen = false;
    bool mActive = true;
    tTicks mClock = 0;
    float mFrameTime = 0.0f;
    float mElapsedSeconds = 0.0f;
    uint32_t mFrameCount = 0;
    uint32_t mFlags = RESET_LEVEL_CHANGE;
    cSceneObject* mObjectLists[NUM_OBJECT_LISTS] = {};
    int32_t mRegisteredCount = 0;
};

class cScene : public cSceneBase {
public:
    static constexpr int32_t NUM_PLAYER_ATTRIBUTE_RECORDS = 4;
    static constexpr int32_t NUM_INPUT_DEVICES = 16;
    static constexpr int32_t NUM_INPUT_ACTIONS = 95;
    static constexpr int32_t OBJECT_INDEX = 1;
    static constexpr float MAIN_MENU_START_SECONDS = 43200.0f;
    static constexpr float MAIN_MENU_TIME_SCALE = 75.0f;
    static constexpr uint32_t LONG_REPLAY_HEAP_SIZE = 1000000;
    static constexpr uint32_t SHORT_REPLAY_HEAP_SIZE = 60000;

    cScene();
    ~cScene() override;

    void OnBroadcastEvent(const tBroadcastMessage& envelope, cBroadcastEvent* event) override;
    cScene* AsGameScene() override { return this; }
    int32_t GetObjectIndex() const override { return OBJECT_INDEX; }
    void Reset() override;
    void Update(float dt) override;
    void UpdateSubObjects(float dt) override;
    // The scene's draw into a view whose subject it is, by the view's kind: a shadow view gets the
    // level's overlay pass, an object view nothing (its render draws the shown objects' links), the
    // environment map a pass without the environment, every other view the whole scene.
    void DrawView(cRenderView& view) override;
    // How often the scene was drawn into view n (0 to 17), and a log line of every view it was drawn into.
    int32_t GetViewDrawCount(int32_t view) const { return view >= 0 && view < MAX_DRAWN_VIEWS ? mViewDraws[view] : 0; }
    void LogViewDraws() const;
    void PostRender(int32_t viewKind) override;
    void ClearInputs() override;
    // Every device's action records back to ready, with no value and a time long past.
    void ClearInputActionRecords();
    const tInputActionRecord& GetInputActionRecord(int32_t device, int32_t action) const {
        return mInputRecords[device & 15][action < 0 || action >= NUM_INPUT_ACTIONS ? 0 : action];
    }
    tInputActionRecord& EditInputActionRecord(int32_t device, int32_t action) {
        return mInputRecords[device & 15][action < 0 || action >= NUM_INPUT_ACTIONS ? 0 : action];
    }
    COORD3 GetFocusPoint(int32_t kind) override;
    // The point the local player's cameras look at: the ball he rides, else the player raised by its aim
    // height. The replay mode answers the same point until replays record a focus of their own.
    static constexpr int32_t FOCUS_PLAYER = 1;
    static constexpr int32_t FOCUS_REPLAY = 2;
    static constexpr float CAMERA_FOCUS_HEIGHT = 1.54f;
    COORD3 GetCameraFocusPoint(int32_t mode);
    // The replay camera's eye and field of view: the main view's until replays record a camera.
    COORD3 GetReplayCameraPosition() const;
    float GetReplayFieldOfView() const;
    void PrepareReset(uint32_t flags) override;
    float GetDebugFieldOfView() const override { return mDebugFieldOfView; }
    COORD3 GetDebugCameraPosition() const override { return mDebugOffsetPosition; }
    void ResetDebugCamera() override;
    // The camera phantoms of every view's logic evaluator, once the world is ready.
    void CreateCameraPhantoms();
    void PreRender();

    void ShutdownLevelManagers();
    // A prop made on this machine from a creation request, through the environment manager; none
    // without an AI manager or an item definition.
    cDynamicProp* CreateItem(const cPropCreationRequestBroadcastEvent& request);
    void EndLevel();
    // Leaving gameplay: the cinematic stops, the managers hear the gameplay reset and then the
    // gameplay clear, and only then are the actors re-initialised.
    virtual void ResetGameplay();
    // Stops the running timed effects that follow the body: the effect spawner's slots that follow
    // what owns it.
    void StopTimedEffectsOf(const cPhysicsObject* body);
    // Who controls the player actors: the game data's controller goes to the first slot offline and
    // to the local user's player in a connected network game, where only that player is played here.
    void RefreshPlayerOwnership();

    cPlayerActor* GetPlayer(int32_t index) const;
    cNPCActor* GetNPC(int32_t index) const;
    // The surface spots of a kind (wet floors and the like): a position and a squared radius each. No
    // level data fills them yet, so the lists stay empty and nobody stands on a spot.
    struct tSurfaceSpot {
        COORD3 mPosition{0.0f, 0.0f, 0.0f};
        float mRadiusSquared = 0.0f;
    };
    static constexpr int32_t NUM_SPOT_KINDS = 32;
    static constexpr int32_t MAX_SPOTS_PER_KIND = 32;
    struct tSurfaceSpotList {
        int32_t mCount = 0;
        tSurfaceSpot mSpots[MAX_SPOTS_PER_KIND];
    };
    // Null for a kind outside the table.
    const tSurfaceSpotList* GetSurfaceSpots(int32_t kind) const {
        return kind >= 0 && kind < NUM_SPOT_KINDS ? &mSurfaceSpots[kind] : nullptr;
    }
    tSurfaceSpotList* GetSurfaceSpots(int32_t kind) {
        return kind >= 0 && kind < NUM_SPOT_KINDS ? &mSurfaceSpots[kind] : nullptr;
    }
    cGameActor* GetPlayerOrNPC(int32_t index, int32_t mode) const;
    cPlayerAttributes* GetPlayerAttributes(int32_t index) const;
    int32_t GetLocalUserPlayer() const { return mLocalUserPlayer; }
    void SetLocalUserPlayer(int32_t index);
    // The part of a level made of several that is loaded (0 for none).
    int32_t GetSubLevel() const { return mSubLevel; }
    void SetSubLevel(int32_t subLevel) { mSubLevel = subLevel; }
    bool IsCinematicActive() const;
    // Whether this frame's update steps the whole world: not while halted or behind a loading screen,
    // unless the bulk actor manager is busy there.
    bool RunsFullUpdate() const;
    bool IsExclusiveCinematic() const;
    bool IsBlockingCinematic() const;
    void OnObjectRemoved(void* object);

    cDecalManager* GetDecalManager() const { return mDecalManager; }
    cParticleDecalHitList& GetParticleDecalHits() { return mParticleDecalHits; }
    cAIManager* GetAIManager() const { return mAIManagerOverride ? mAIManagerOverride : mAIManager; }
    // Tests install their own AI manager; null restores the scene's.
    void SetAIManagerOverride(cAIManager* manager) { mAIManagerOverride = manager; }
    cActorManager* GetActorManager() const { return mActorManager; }
    cWorldPhysics* GetWorldPhysics() const { return mWorldPhysics; }
    cZombieManager* GetZombieManager() const { return mZombieManager; }
    cInitialActorFormation* GetFormation() const { return mFormation; }
    cMinigamesAssetManager* GetMinigamesAssetManager() const { return mMinigamesAssetManager; }
    cLayoutObjectManager* GetLayoutObjectManager() const { return mLayoutObjectManager; }
    cWorldObjectManager* GetWorldObjectManager() const { return mWorldObjectManager; }
    cBattleAssetManager* GetBattleAssetManager() const { return mBattleAssetManager; }
    cMissionObjectManager* GetMissionObjectManager() const { return mMissionObjectManager; }
    // What event readers resolve references against; tests install their own, null restores the scene's.
    cEventReferences* GetEventReferences() { return mEventReferences; }
    void SetEventReferences(cEventReferences* references) {
        mEventReferences = references ? references : &mOwnEventReferences;
    }
    bool IsInUpdatePhase() const { return mUpdatePhase; }
    float GetMainMenuSeconds() const { return mMainMenuSeconds; }
    float GetHour() const { return mHour; }
    // The hour the scene lights itself by: the debug hour while one is set, else the main menu's fast
    // clock or the game clock (0 with the time of day switched off).
    float ComputeHour() const;
    cLightingManager* GetLightingManager() const { return mLightingManager; }
    cLevelStartTrigger* GetLevelStartTrigger() const { return mLevelStartTrigger; }
    cPlayerZombieMeter* GetZombieMeter() const { return mZombieMeter; }
    cParticleBlobManager* GetParticleBlobManager() const { return mParticleBlobs; }
    tVehicleInputTable& GetVehicleInputTable() { return mVehicleInputTable; }
    cRideableInput& GetRideableInput() { return mRideableInput; }
    static constexpr int32_t NUM_USER_TABLE_RECORDS = 4;
    static constexpr int32_t NUM_PARTICLE_BLOBS = 32;
    static constexpr int32_t USER_TABLE_RECORD_WORDS = 26;
    // Zeroed at construction and by every reset.
    int32_t* GetUserTableRecord(int32_t index) const {
        return mUserTable && index >= 0 && index < NUM_USER_TABLE_RECORDS ? mUserTable[index] : nullptr;
    }

    // The player interface: the first of the per-level player-interface objects; null before they
    // are made.
    cPlayerInterface* GetPlayerInterface() const;
    // The first player-interface object: the local player's interaction-target finder.
    cPlayerTargetFinder* GetTargetFinder() const;
    // The player-interface object that drives the boss battles' button minigame.
    cBossMinigameInterface* GetBossMinigameInterface() const;
    cKCMinigameInterface* GetKCMinigameInterface() const;
    cKCCrankGameInterface* GetKCCrankGameInterface() const;
    cBlobWiggleGameInterface* GetBlobWiggleGameInterface() const;
    cDivaIceGameInterface* GetDivaIceGameInterface() const;
    cDivaWireGameInterface* GetDivaWireGameInterface() const;
    cDivaFireworksGameInterface* GetDivaFireworksGameInterface() const;
    // The debug rays and points the ejection and clearance steps record.
    cDebugMarkerList& GetDebugMarkers() { return mDebugMarkers; }

private:
    class cZoneState : public cSceneState {};

    cSceneStateRunner mStateRunner;
    cDebugMarkerList mDebugMarkers;
    cInterface* mPlayerInterface[14] = {};
    cSceneRenderContext* mRenderContext = nullptr;
    cAIManager* mAIManager = nullptr;
    cAIManager* mAIManagerOverride = nullptr;
    cActorManager* mActorManager = nullptr;
    int32_t mLocalUserPlayer = 0;
    tSurfaceSpotList mSurfaceSpots[NUM_SPOT_KINDS];
    int32_t mSubLevel = 0;
    cWorldPhysics* mWorldPhysics = nullptr;
    cPlayerAttributes* mPlayerAttributes = nullptr;
    cZoneState* mZoneState = nullptr;
    COORD3 mDebugPosition{0.0f, 0.0f, 0.0f};
    float mDebugNear = 0.2f;
    COORD3 mDebugOffsetPosition{0.0f, 0.0f, 0.0f};
    float mDebugFieldOfView = 45.0f;
    int32_t mParticleBatch[32] = {};
    cParticleLighting* mParticleLighting = nullptr;
    cDecalManager* mDecalManager = nullptr;
    // The particles' decal hits, handed to the decal manager every frame.
    cParticleDecalHitList mParticleDecalHits;
    cZombieManager* mZombieManager = nullptr;
    cLayoutObjectManager* mLayoutObjectManager = nullptr;
    cWorldObjectManager* mWorldObjectManager = nullptr;
    cMinigamesAssetManager* mMinigamesAssetManager = nullptr;
    cSceneEventReferences mOwnEventReferences{this};
    cEventReferences* mEventReferences = &mOwnEventReferences;
    cBattleAssetManager* mBattleAssetManager = nullptr;
    cMissionObjectManager* mMissionObjectManager = nullptr;
    cLightingManager* mLightingManager = nullptr;
    cInitialActorFormation* mFormation = nullptr;
    cCameraDirector* mOwnCameraDirector = nullptr;
    bool mUpdatePhase = false;
    static constexpr int32_t MAX_DRAWN_VIEWS = 18;
    int32_t mViewDraws[MAX_DRAWN_VIEWS] = {};
    tPropPassStats mPropPassStats;
    tInputActionRecord mInputRecords[NUM_INPUT_DEVICES][NUM_INPUT_ACTIONS];
    float mMainMenuSeconds = MAIN_MENU_START_SECONDS;
    float mHour = 0.0f;
    cSlotInputSnapshot* mSlotInputs = nullptr;
    cSlotButtonSnapshot* mSlotButtons = nullptr;
    cEmptySceneComponent* mEmptyComponent = nullptr;
    cLevelStartTrigger* mLevelStartTrigger = nullptr;
    cPlayerZombieMeter* mZombieMeter = nullptr;
    // The game's answers to its subsystems' seams, in with the AI manager and out before it.
    class cGameServices* mGameServices = nullptr;
    cParticleBlobManager* mParticleBlobs = nullptr;
    int32_t (*mUserTable)[USER_TABLE_RECORD_WORDS] = nullptr;
    tVehicleInputTable mVehicleInputTable;
    cRideableInput mRideableInput;
};

class cFrontEndScene : public cSceneBase {
public:
    static constexpr int32_t OBJECT_INDEX = 0;

    cFrontEndScene();
    cFrontEndScene* AsFrontEndScene() override { return this; }
    int32_t GetObjectIndex() const override { return OBJECT_INDEX; }
    void Reset() override;
    void Update(float dt) override;
    void UpdateSubObjects(float dt) override;
    void RenderPass(int32_t viewKind) override;
    uint64_t RegisterObject(cSceneObject*) override { return 0; }
    void UnregisterObject(cSceneObject*) override {}

    int32_t GetRandomSeed() const { return mRandomSeed; }

private:
    int32_t mRandomSeed = -1;
    bool mFlag = false;
    bool mPlayerDetailMode = false;
    int32_t mOverlaySettings[3] = {1, 0, 5};
};

// The front-end seed: "random_seed" when non-zero, else the low 31 bits of the file-time clock.
int32_t ChooseFrontEndRandomSeed();

// Player-index helpers shared by many subsystems.
inline bool IsValidPlayerIndex(int32_t index) { return index >= 0 && index < 4; }
inline bool IsValidOwnerIndex(int32_t index) { return index >= 0 && index < 5; }  // 4: the shared owner
const char* GetPlayerTag(int32_t index);
COORD4 GetPlayerDebugColour(int32_t index, float alpha);
char GetOwnerKindLetter(int32_t kind);
const char* GetRoutingModeName(int32_t mode);
int32_t RandomInt(int32_t n);
int32_t RandomIntRange(int32_t low, int32_t high);
float RandomFloat(float maximum);
float RandomFloatRange(float minimum, float maximum);
