// The one game object: its object table (the front-end scene, the game scene, the viewports, the
// game state manager), the per-frame update and render, the viewport-suspend stack through which
// pauses are requested by name, the network-event switches and the dispatch of every broadcast event.
#pragma once

#include <cstdint>

#include "library/systemlib/common/stringname.h"
#include "library/systemlib/common/timer.h"
#include "source/common/core/statsdisplay.h"
#include "source/common/render/viewportarray.h"

class cSceneBase;
class cScene;
class cRenderView;
class cShaderConstantVariationMap;
class cBackendMovieManager;
class cBroadcastEvent;
class cLevelTransitionBroadcastEvent;
struct tBroadcastMessage;

// The frame step is kept between these (seconds); gameplay code changes the maximum.
extern float gMinFrameStep;
extern float gMaxFrameStep;

// What the game object asks of the game state manager and the flow, installed by them once they exist.
struct tGameStateHooks {
    void* mContext = nullptr;
    // Updates the manager with the step; true when it holds the game.
    bool (*mUpdate)(void* context, float seconds) = nullptr;
    // A command in work or queued (anything but command 12, none).
    bool (*mIsCommandActive)(void* context) = nullptr;
    bool (*mIsAnyPlayerWaiting)(void* context) = nullptr;
    bool (*mIsHalted)(void* context) = nullptr;
    void (*mUpdateFlow)(void* context, float seconds) = nullptr;
    bool (*mIsFrontEndFlowActive)(void* context) = nullptr;
    // Queues the level start the event describes as a game-state command with the scene.
    bool (*mQueueLevelStart)(void* context, cScene* scene, const cLevelTransitionBroadcastEvent& event) = nullptr;
    bool (*mQueueCommand)(void* context, int32_t command, cScene* scene) = nullptr;
};

class cGame {
public:
    static constexpr int32_t NUM_OBJECTS = 5;
    static constexpr int32_t NUM_VIEWPORTS = 18;
    static constexpr int32_t MAIN_VIEWPORT = 14;
    static constexpr int32_t NO_VIEWPORT = 18;
    static constexpr int32_t SUSPEND_STACK_CAPACITY = 10;
    static constexpr int32_t ISO_SERIAL_LENGTH = 32;
    static constexpr int32_t EVENT_OUTGOING = 0;
    static constexpr int32_t EVENT_INCOMING = 1;
    static constexpr int32_t PACKED_EVENT_CAPACITY = 256;
    static constexpr int32_t MAX_PACKED_EVENT_LENGTH = 255;
    static constexpr float CATCH_UP_MIN_STEP = 0.033333335f;

    // 0: a level without light context volumes lights itself by the test lighting table.
    uint8_t mTestLightingTableOff = 0;

    static void Create();
    static cGame* Instance() { return mInstance; }
    // Process exit and tests only: the game object otherwise lives until the process ends.
    static void Destroy();

    void Update(tTicks elapsedTicks);
    void Render(float elapsedSeconds);
    // The step for this frame's elapsed ticks, before the holds replace it by zero.
    tTicks ComputeFrameStep(tTicks elapsedTicks) const;
    float GetLastStepSeconds() const { return mLastStepSeconds; }

    // ---- Object table ----
    // Entries 0 and 1 are the top-level objects, 2 the viewport array, 4 the game state manager;
    // entry 3 is an index (GetCurrentViewportIndex) and reads as null, as does anything outside 0..4.
    void* GetObject(int32_t n) const;
    int32_t SetObject(cSceneBase* object);
    void RemoveObject(cSceneBase* object);
    cSceneBase* GetTopLevelObject(int32_t n) const { return n == 0 || n == 1 ? mTopLevel[n] : nullptr; }
    cScene* GetGameScene() const;
    // The running game's scene, none without a game: for the services no scene is handed to.
    static cScene* CurrentGameScene();
    cSceneBase* GetActiveScene() const;
    cSceneBase* GetNextActiveScene(const cSceneBase* object) const;
    cRenderView* GetViewport(int32_t n) const;
    // The zombie texture variation map, read when the game object is made and kept for the run.
    cShaderConstantVariationMap* GetVariationMap() const { return mVariationMap; }
    const cViewportArray& GetViewportArray() const { return mViewportArray; }
    int32_t GetCurrentViewportIndex() const { return mCurrentViewport; }
    void SetCurrentViewportIndex(int32_t index) { mCurrentViewport = index; }
    // The game's state word: 1 the camera director stopped a cinematic, 2 a cinematic's full-screen movie
    // ended, 5 the started level is up (its restart has run).
    static constexpr int32_t STATE_WORD_LEVEL_RESTARTED = 5;
    int32_t GetStateWord() const { return mStateWord; }
    void SetStateWord(int32_t word) { mStateWord = word; }
    // While set, the follower view reports pass number 0 instead of 4 (clear at creation).
    bool IsFollowerPassFlagSet() const { return mFollowerPassFlag != 0; }
    void SetGameStateManager(void* manager, const tGameStateHooks& hooks);
    // The game state manager the flows made (a GamestateMan), null before.
    void* GetGameStateManager() const { return mGameStateManager; }
    bool IsGameHalted() const;
    // The game state manager has a command in work or queued, holds the game, or waits for a player.
    bool IsGameStateBusy() const;
    bool IsFrontEndFlowActive() const;
    // False when no game state manager takes the command.
    bool QueueLevelStart(cScene* scene, const cLevelTransitionBroadcastEvent& event);
    bool IsFrontEndMoviePlaying() const;

    // ---- Broadcast event dispatch ----
    // Outgoing: the event is packed, forwarded and rebuilt from its bytes. Incoming: bytes holds the
    // received bytes and length their count; senderUser is the user the session knows the
    // connection by, and the header must name that user.
    void BroadcastEvent(tBroadcastMessage& envelope, cBroadcastEvent* event, const uint8_t* bytes, int32_t type,
                        int32_t length, int32_t direction, int32_t senderUser = -1);
    int32_t GetDispatchDepth() const { return mDispatchDepth; }

    // ---- Viewport suspension ----
    void SuspendAllViewports(const char* callerName);
    void ResumeAllViewports(const char* callerName);
    void SetSystemMenuLock();
    void ClearSystemMenuLock();
    bool IsSystemMenuLocked() const { return mSystemMenuLock != 0; }
    void ClearViewportSuspensions();
    void UpdateViewportSuspension();
    void PrintOutSuspendAllViewportsStack() const;
    int32_t GetSuspendCount() const { return mSuspendCount; }
    // Something holds the viewports suspended and the system menu does not lock them.
    bool IsViewportSuspensionActive() const { return mSuspendCount > 0 && !mSystemMenuLock; }
    const char* GetSuspendName(int32_t index) const;  // null out of range
    bool AreViewportsSuspended() const { return mViewportsSuspended; }
    bool IsWorldSuspended() const { return mWorldSuspended; }
    bool IsFrontEndSystemPaused() const { return mFrontEndSystemPaused; }
    // The free-camera switches the game flow sets together; with both on the views show the user replay
    // camera.
    void SetFreeCamera(bool on, bool useReplayCamera) {
        mFreeCamera = on;
        mFreeCameraReplay = useReplayCamera;
    }
    bool IsFreeCameraOn() const { return mFreeCamera; }
    bool IsFreeCameraReplay() const { return mFreeCameraReplay; }
    // Queues a game-state command for the scene through the game state manager; false without one.
    bool QueueGameStateCommand(int32_t command, cScene* scene);

    // ---- Network-event switches ----
    void DisableNetworkEvents(uint8_t a, uint8_t b);
    void EnableNetworkEvents();
    void EnableInboundNetworkEvents();
    void DisableInboundNetworkEvents();
    bool AcceptsInboundNetworkEvents() const { return mInboundNetworkEventsEnabled != 0; }
    bool AreNetworkEventsEnabled() const { return mNetworkEventsEnabled != 0; }
    void SetSequenceResetPending() { mSequenceResetPending = 1; }

    // ---- Clocks ----
    void SetViewportPause(bool freeze, bool secondFlag);
    bool IsViewportFrozen() const { return mViewportFreeze[0] != 0; }
    void ResetClocks();
    float GetActiveObjectTime() const;
    void RestartWorld();

    // ---- Render set-up ----
    // Any atlas made before is released first: the level lays the atlas out again once its lighting is in.
    void CreateShadowTargets(bool useLevelTiles);
    bool AreCascadeTilesFromLevel() const { return mCascadeTilesFromLevel != 0; }
    void ReleaseShadowTargets();
    void ReleaseLevelRender();
    void NotifyViewportsLevelLoaded();
    void SetMultiViewMode(bool on);
    void SetupHdrTarget();
    // The view draws into the hdr target and post-processes it onto the back buffer (unless
    // "RENDER.disable_fp"); the detach undoes it.
    void AttachHdrTarget(cRenderView* viewport);
    void DetachHdrTarget(cRenderView* viewport);
    // The game scene becomes the subject of the views that draw it: 16 and 14 first, 14 with the hdr
    // target and the whole screen, then 0 to 3, 4, 5 to 13 and 15; each with its clocks at 0 and not
    // paused. 14, 15 and 16 are resumed; the cascades, the environment map and the object views stay
    // suspended until they can draw.
    void AttachSceneToViewports(cSceneBase* scene);
    // The next frame is not drawn, though every viewport still gets its begin operation.
    void RequestCatchUpFrame();
    void AddCatchUpFrames(int32_t frames) { mCatchUpFrames = (mCatchUpFrames < 0 ? 0 : mCatchUpFrames) + frames; }
    int32_t GetCatchUpFrames() const { return mCatchUpFrames; }
    int32_t GetCascadeTileCount() const { return mCascadeTileCount; }
    int32_t GetCascadeTileSize() const { return mCascadeTileSize; }
    int32_t GetCascadedShadowMapHandle() const { return mCascadedShadowMapRenderTargetHandle; }
    const char* GetIsoSerial() const { return mIsoSerial; }

    uint32_t GetFrameCount() const { return mFrameCount; }
    const cFrameStatistics& GetFrameStatistics() const { return mFrameStatistics; }

private:
    cGame();
    ~cGame();
    void CreateRenderViews();
    void UpdateViewportClocks(tTicks step);
    void UpdateTopLevelObjects(tTicks step, tTicks rawTicks);
    void UpdateObjectClocks();
    void ConfigureShadowCascades();
    void ApplyActivePlayerViewports();
    void ReadIsoSerial();
    void DrawStatistics(float elapsedSeconds);
    // The statistics display's front-end line: the current screen's layout name and id, and the top
    // overlay ("display_fe_screen_info").
    void DrawScreenInfo();
    bool IsHeld() const;
    bool ContainsSuspendName(const char* name) const;

    static cGame* mInstance;

    char mIsoSerial[ISO_SERIAL_LENGTH + 1] = {};
    cSceneBase* mTopLevel[2] = {};
    cRenderView* mViewports[NUM_VIEWPORTS] = {};
    cShaderConstantVariationMap* mVariationMap = nullptr;
    cBackendMovieManager* mBackendMovies = nullptr;
    // The frame's passes, built from the views each frame and reset once they are drawn.
    cViewportArray mViewportArray;
    int32_t mCurrentViewport = NO_VIEWPORT;
    uint8_t mFollowerPassFlag = 0;
    int32_t mStateWord = 0;
    void* mGameStateManager = nullptr;
    tGameStateHooks mGameStateHooks;
    uint8_t mViewportFreeze[2] = {};
    uint8_t mNetworkEventsEnabled = 1;
    uint8_t mInboundNetworkEventsEnabled = 1;
    uint8_t mSequenceResetPending = 0;
    uint8_t mSavedSwitches[2] = {};
    int32_t mDispatchDepth = 0;
    int32_t mCatchUpFrames = -1;
    uint8_t mViewportsReset = 0;
    int32_t mMainColourTarget = -1;
    int32_t mMSAADepthTarget = -1;
    int32_t mTarget512x256 = -1;
    int32_t mTarget128x128 = -1;
    int32_t mTargets128x64[4] = {-1, -1, -1, -1};
    int32_t mCascadedShadowColourTarget = -1;
    int32_t mDepthPrepassTarget = -1;
    int32_t mCascadedShadowMapRenderTargetHandle = -1;
    uint8_t mMultiViewMode = 0;
    int32_t mCascadeTileCount = 0;
    int32_t mCascadeTileSize = 1024;
    uint8_t mCascadeTilesFromLevel = 0;
    float mUpdateSeconds = 0.0f;
    float mRenderSeconds = 0.0f;
    float mLastStepSeconds = 0.0f;
    cStringName mSuspendStack[SUSPEND_STACK_CAPACITY];
    int32_t mSuspendCount = 0;
    uint8_t mSystemMenuLock = 0;
    bool mViewportsSuspended = false;
    bool mCinematicsSuspended = false;
    bool mWorldSuspended = false;
    bool mFrontEndSystemPaused = false;
    bool mFreeCamera = false;
    bool mFreeCameraReplay = false;
    uint32_t mFrameCount = 0;
    // The statistics display's figures, timed by the drawn frames' elapsed seconds.
    cFrameStatistics mFrameStatistics;
    float mStatisticsSeconds = 0.0f;
};
