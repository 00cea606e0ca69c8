// The game state manager: every heavy change of the world (levels, cinematics, streaming back in,
// host waiting, day and night, the poker table) is a command queued here and run one at a time over
// as many frames as it needs, bracketed by a begin and an end synchronisation point, with the loading
// screen up and the game scene's update held meanwhile.
#pragma once

#include <cstddef>
#include <cstdint>

#include "source/common/assets/levelnames.h"

class cScene;
class cZombieManager;

enum GamestateCommand : int32_t {
    GS_START_LEVEL,
    GS_FINISH_START_LEVEL,
    GS_SHUTDOWN_LEVEL,
    GS_START_CINEMATIC,
    GS_SHUTDOWN_CINEMATIC,
    GS_COMPLETE_NET_LOAD,
    GS_STREAMING_LEVEL,
    GS_HOST_WAITING,
    GS_DAY_NIGHT_TRANSITION,
    GS_LOAD_PREV_GAME,
    GS_START_POKER,
    GS_SHUTDOWN_POKER,
    GS_COMMAND_NONE,
};

enum GamestateSyncState : int32_t {
    GS_SYNC_IDLE,
    GS_SYNC_EXECUTING,
    GS_SYNC_WAIT_TO_BEGIN,
    GS_SYNC_WAIT_TO_END,
    GS_SYNC_SHOW_LOAD_SCREEN,
    GS_SYNC_HIDE_LOAD_SCREEN,
    GS_SYNC_INVALID,
};

// The level-transition parameters of START LEVEL and SHUTDOWN LEVEL.
struct tLevelTransition {
    int32_t mAction = 3;
    int32_t mCurrentLevel = -1;
    uint8_t mFlags[4] = {};
    int32_t mLevelConditionalFlag = 0;
    char mEntryPointName[64] = {};
};

// The cinematic parameters of START CINEMATIC.
struct tPlayCinematic {
    int32_t mPlayerId = 4;
    char mCinematicName[64] = {};
    int32_t mPostAction = 0;
    char mSwapActors[2][64] = {};
    float mStageLocation[3] = {};
    float mStageRotation = 0.0f;
};

// What the commands wait on in the world and the services around them. The defaults answer at once
// ("idle", "loaded", "ready") and report every sync point complete, as a game without peers does.
struct tGamestateWorld {
    void* mContext = nullptr;
    bool (*mIsAsyncLoadIdle)(void* context) = nullptr;
    bool (*mIsLevelLoaded)(void* context) = nullptr;
    bool (*mIsAIReady)(void* context) = nullptr;
    bool (*mIsCinematicReady)(void* context) = nullptr;
    bool (*mIsPokerLoaded)(void* context) = nullptr;
    bool (*mIsStreamedLoadFinished)(void* context) = nullptr;
    // True while the cinematic manager plays a cinematic that is not exclusive.
    bool (*mIsSharedCinematicPlaying)(void* context) = nullptr;
    // The cinematic manager's steps of START CINEMATIC and SHUTDOWN CINEMATIC: the start of the
    // record's cinematic at its stage, the playing begun once it is ready, the current cinematic
    // ended, whether the world can be given back, the world given back, and the end announced.
    void (*mStartCinematic)(void* context, const tPlayCinematic& record) = nullptr;
    void (*mBeginCinematic)(void* context) = nullptr;
    void (*mEndCinematic)(void* context) = nullptr;
    bool (*mIsCinematicRestoreReady)(void* context) = nullptr;
    void (*mRestoreCinematicWorld)(void* context) = nullptr;
    void (*mNotifyCinematicEnd)(void* context) = nullptr;
    // A sync point that must wait for peers: false means it completes later through OnSyncPoint.
    bool (*mSendSyncPoint)(void* context, int32_t kind) = nullptr;
    void (*mBroadcastLevelTransition)(void* context, const tLevelTransition& record) = nullptr;
    // SHUTDOWN LEVEL puts the game's clocks back to zero before the next level starts.
    void (*mResetClocks)(void* context) = nullptr;
    // The world's restart of a level restart, once SHUTDOWN LEVEL has ended the level (cGame::RestartWorld).
    void (*mRestartWorld)(void* context) = nullptr;
    // START LEVEL's clothing step once the level's start is broadcast: the clothing mode and outfits.
    void (*mApplyLevelClothing)(void* context, int32_t level) = nullptr;
    // One step of the level's load, every frame (the level steps only while it loads and is not held).
    void (*mUpdateLevelLoad)(void* context) = nullptr;
    // Outside normal play, each frame STREAMING LEVEL waits on the AI: the AI manager's frame step of the
    // managers it waits on (the environment and the battles), so that a battle resumed while the scene
    // is held can find its bosses and become ready.
    void (*mAdvanceAI)(void* context, float seconds) = nullptr;
    // Each frame STREAMING LEVEL waits, the level's unloader step: a held scene does not step the level,
    // and an unloader left with work below its threshold would keep the level's loading from settling.
    void (*mStepLevelUnloader)(void* context) = nullptr;
    void (*mPostAVEvent)(void* context, int32_t id) = nullptr;
    // The level has streamed in and the AI manager reports it ready: the gameplay managers' level-ready
    // step (the player actors are activated there).
    void (*mLevelReady)(void* context) = nullptr;
    // The level a START LEVEL began has finished loading, once per level start (not after a cinematic's
    // or a poker table's streaming), before the progress snapshot is restored and long before the
    // level-ready step: where the AI manager's level-restart notification goes.
    void (*mLevelRestart)(void* context) = nullptr;
    // START LEVEL begins loading a level: the missions' level-loading step.
    void (*mLevelLoading)(void* context) = nullptr;
    // FIN. START LEVEL's mission steps: the missions-started flag cleared before the level's missions
    // are prepared and set once they are; between the two the level start waits, each frame running
    // the missions' pending actions (frame time), until their spawns and NPCs are ready.
    void (*mSetMissionsStarted)(void* context, bool started) = nullptr;
    bool (*mAreLevelMissionsReady)(void* context, float seconds) = nullptr;
    // The front end's loading screen: asked for with a kind, and taken down.
    void (*mActivateLoading)(void* context, uint32_t kind, bool second) = nullptr;
    void (*mBeginLoading)(void* context) = nullptr;
    bool (*mIsLoadingShown)(void* context) = nullptr;
    // The loading message is the front end's: the loading screen shows the one it is given.
    void (*mSetLoadingMessage)(void* context, int32_t priority, const char* text, int32_t first,
                               int32_t second) = nullptr;
    void (*mClearLoadingMessage)(void* context) = nullptr;
    // While the scene is halted the zone loader still runs when the viewports are suspended or a
    // front-end movie plays; unset, neither holds.
    bool (*mIsViewportSuspended)(void* context) = nullptr;
    bool (*mIsFrontendMoviePlaying)(void* context) = nullptr;
    // Any trace line of the manager (the command changes, the waits).
    void (*mTrace)(void* context, const char* text) = nullptr;
};

class GamestateMan {
public:
    static constexpr int32_t QUEUE_CAPACITY = 5;  // one slot stays free: four commands wait
    static constexpr int32_t HISTORY_SIZE = 5;
    static constexpr int32_t NUM_PLAYERS = 4;
    static constexpr float DAY_NIGHT_HOLD_SECONDS = 1.0f;
    static constexpr float WAIT_TRACE_SECONDS = 5.0f;
    static constexpr int32_t AV_EVENT_STREAMING_DONE = 116;
    static constexpr int32_t STATS_TEXT_SIZE = 1024;

    struct tQueueEntry {
        int32_t mCommand = GS_COMMAND_NONE;
        cScene* mScene = nullptr;
    };
    struct tHistoryEntry {
        int32_t mCommand = GS_COMMAND_NONE;
        int32_t mSyncState = GS_SYNC_INVALID;
    };
    struct tLoadingMessage {
        char mText[256] = {};
        int32_t mPriority = 0;
        int32_t mValues[2] = {};
    };

    GamestateMan();
    ~GamestateMan();

    static const char* GetCommandName(int32_t command);  // "bad" beyond the table
    static const char* GetSyncStateName(int32_t state);  // "bad" beyond the table
    static uint32_t GetLoadingScreenKind(int32_t command);

    void SetWorld(const tGamestateWorld& world) { mWorld = world; }
    // The front end's loading screen asked for through the world, as the manager's own commands ask
    // for it; nothing without the world's answer.
    void ActivateLoading(uint32_t kind, bool second) {
        if (mWorld.mActivateLoading) mWorld.mActivateLoading(mWorld.mContext, kind, second);
    }
    // The parameter is a tLevelTransition, a tPlayCinematic, a uint8_t (STREAMING LEVEL) or an int32_t
    // day/night action, by command.
    bool QueueCommand(int32_t command, cScene* scene, const void* parameter);
    bool QueueCommand(int32_t command, cScene* scene, const void* parameter, bool atFront);
    void StartLevel(cScene* scene, int32_t levelId, const char* entryPointName, int32_t tag);
    // The test harness's restart: the level last started is started again, and between its shutdown
    // and its start the world restarts, on a world the level has left. False, with nothing queued, while
    // no level was started.
    bool RestartLevel(cScene* scene);
    // True when the game scene is to be held this frame.
    bool Update(float seconds);
    bool IsBusy(bool ignorePlayerFlags) const;
    // The player whose request started the last level (4: none).
    int32_t GetLastPlayerWhoSwitchedLevel() const { return mStartLevelTag; }
    void EnterHostWaiting(cScene* scene, bool showLoadingScreen);
    // The zombie network step a co-op host runs as a previous game finishes loading; how many ran.
    void RunCoopHostZombieStep(cZombieManager& zombies);
    int32_t GetCoopHostZombieSteps() const { return mCoopHostZombieSteps; }
    void EnableHaltGameUpdate(const char* reason);
    static void OnSyncPoint(int32_t kind, void* manager);
    void SetupNewGame(bool demoExperience, bool prologueExperience);
    // Set when the player chose to start over on a slot that holds a game.
    void SetNewGameMarker(int32_t marker) { mNewGameMarker = marker; }

    // ---- Player flags ----
    void SetSessionPlayerCount(int32_t players) { mSessionPlayers = players; }
    void SetPlayerFlag(int32_t player, uint32_t bits);
    void ClearPlayerFlagOf(int32_t player, uint32_t bits);
    void ClearPlayerFlag(uint32_t bits);
    void ClearPlayerFlags();
    bool TestPlayerFlag(int32_t player, uint32_t bits) const;
    bool IsFlagSetForAnyPlayer(uint32_t bits) const;
    bool IsAnyPlayerFlagged() const;
    bool AreEnoughPlayersFlagged(uint32_t bits) const;
    bool HasPlayerPassedFlag(uint32_t bit, int32_t player) const;

    // ---- Progress snapshot ----
    void AllocateProgressSnapshot();
    void ClearProgressSnapshot();
    bool IsProgressSnapshotValid() const { return mSnapshotValid; }

    // ---- Saving ----
    // The save of the game into a slot (0 to 2) of the save payload: the save dialog's summary entry of
    // the slot is filled from the story state, then the game data writes the slot. False when the slot
    // is outside the payload's or nothing could be written.
    bool SaveGame(uint8_t* payload, size_t payloadSize, int32_t slot);

    // ---- Loading message ----
    void SetLoadingMessage(int32_t priority, const char* text, int32_t first, int32_t second);
    void ClearLoadingMessage();
    const tLoadingMessage& GetLoadingMessage() const { return mLoadingMessage; }
    void ChooseLoadingMessage(int32_t levelId, const char* entryPointName, bool night);

    // The statistics text: "GameStateManager Stats\n" and the history from the newest back.
    void FormatGameStateStats(char* text, int32_t size) const;

    int32_t GetSyncState() const { return mSyncState; }
    int32_t GetCurrentCommand() const { return mCurrentCommand; }
    int32_t GetQueuedCount() const;
    const tHistoryEntry& GetHistory(int32_t index) const { return mHistory[index % HISTORY_SIZE]; }
    bool IsHalted() const { return mHaltGameUpdate; }
    // The online query: the active user's session is fully connected.
    bool IsSessionFullyConnected() const;
    uint32_t GetPlayerFlags(int32_t player) const { return player >= 0 && player < NUM_PLAYERS ? mPlayerFlags[player] : 0; }
    int32_t GetStartLevelStep() const { return mStartLevelStep; }
    int32_t GetFinishStartStep() const { return mFinishStartStep; }
    int32_t GetStartLevelId() const { return mStartLevelId; }
    const char* GetStartEntryPoint() const { return mStartEntryPoint; }
    float GetHostWaitSeconds() const { return mHostWaitSeconds; }
    int32_t GetLevelRegionDepth() const { return mLevelRegionDepth; }

private:
    void SetSyncState(int32_t state);
    void BeginNextCommand();
    void StartCommand();
    bool EndCommand();
    void OnSyncComplete();
    bool RunCurrentStep(float seconds);
    void FinishCommand();
    void PushFollowOn(int32_t command, bool postEvent);
    void ShowLoadScreenFor(int32_t command);
    void HideLoadScreen();
    bool SendSyncPoint(int32_t kind);
    void Trace(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool Ask(bool (*query)(void*)) const { return query == nullptr || query(mWorld.mContext); }
    bool AskOrFalse(bool (*query)(void*)) const { return query != nullptr && query(mWorld.mContext); }
    void RunZoneLoader();
    void EnterLevelRegion();
    void EndLevelRegion();

    int32_t mSyncState = GS_SYNC_IDLE;
    tQueueEntry mQueue[QUEUE_CAPACITY];
    int32_t mQueueRead = 0;
    int32_t mQueueWrite = 0;
    int32_t mCurrentCommand = GS_COMMAND_NONE;
    cScene* mCurrentScene = nullptr;
    bool mStartLevelPending = false;
    bool mWorldRestartDue = false;  // the next SHUTDOWN LEVEL restarts the world after it
    tLevelTransition mStartLevelRecord;
    bool mShutdownLevelPending = false;
    tLevelTransition mShutdownLevelRecord;
    bool mCinematicPending = false;
    tPlayCinematic mCinematicRecord;
    bool mStreamingPending = false;
    bool mStreamingPostEvent = false;
    // Set by START LEVEL, cleared when its restore step raises the level restart.
    bool mLevelRestartDue = false;
    int32_t mDayNightAction = 3;
    bool mDayNightPending = false;
    float mDayNightHold = 0.0f;
    bool mLoadingScreenShown = false;
    uint8_t* mSnapshot = nullptr;
    uint32_t mSnapshotSize = 0;
    bool mSnapshotValid = false;
    bool mHaltGameUpdate = false;
    uint32_t mPlayerFlags[NUM_PLAYERS] = {};
    int32_t mNewGameMarker = 0;
    int32_t mStartLevelTag = 4;
    int32_t mCinematicStep = 3;
    int32_t mStartLevelStep = 6;
    int32_t mFinishStartStep = 7;
    int32_t mCinematicEndStep = 5;
    int32_t mHistoryIndex = 0;
    tHistoryEntry mHistory[HISTORY_SIZE];
    float mHostWaitSeconds = 0.0f;
    bool mHostWaitRunning = false;
    int32_t mHostWaits = 0;
    int32_t mCoopHostZombieSteps = 0;
    int32_t mLastSeenCommand = GS_COMMAND_NONE;
    float mWaitTraceSeconds = 0.0f;
    bool mWaitTraceDue = true;
    int32_t mSessionPlayers = 1;
    int32_t mLevelRegionDepth = 0;
    int32_t mStartLevelId = -1;
    char mStartEntryPoint[64] = {};
    tLoadingMessage mLoadingMessage;
    tGamestateWorld mWorld;
};
