// The game's top-level course: eight flows (start-up, legal screen, load front end, front end, front
// end to game, gameplay, front end to game show, game show) held by a state runner, exactly one of
// them current; with the game start-up of the flows, the main-menu level and the level heap sizes.
#pragma once

#include <cstdint>

#include "source/common/assets/levelnames.h"

class GamestateMan;
class cScene;

// A state the runner holds: entered, updated once a run, and left.
class cFlowState {
public:
    virtual ~cFlowState() = default;
    virtual void OnEnter() {}
    virtual void OnUpdate(float) {}
    virtual void OnExit() {}
};

// A current and a requested state. Running switches to the requested state when it differs (the old
// one's exit, then the new one's enter) and then updates the current one.
class cStateRunner {
public:
    virtual ~cStateRunner() = default;
    virtual void Reset() { mCurrent = mRequested = nullptr; }
    virtual void Request(cFlowState* state) { mRequested = state; }
    virtual void RequestAndRun(cFlowState* state, float seconds) {
        Request(state);
        Run(seconds);
    }
    virtual cFlowState* GetCurrent() const { return mCurrent; }
    virtual void Run(float seconds);

private:
    cFlowState* mCurrent = nullptr;
    cFlowState* mRequested = nullptr;
};

// What the flows wait on in the subsystems around them; each answers "done" at once by default.
struct tFlowServices {
    void* mContext = nullptr;
    bool (*mIsAudioGlobalLoadDone)(void* context) = nullptr;
    bool (*mIsAsyncLoadIdle)(void* context) = nullptr;
    bool (*mIsLevelLoaded)(void* context) = nullptr;
    bool (*mIsStreamPlayerIdle)(void* context) = nullptr;
    bool (*mCanCinematicFinish)(void* context) = nullptr;
    // A step of the level's unloader, for a wait on the level while the loading screen holds the scene
    // to its reduced update (which never steps it). Null does nothing.
    void (*mStepLevelUnloader)(void* context) = nullptr;
    // The start-up flow's asset loads: the global assets at step 3, the camera file once the audio is
    // ready or the wait is over. Null does nothing.
    void (*mLoadGlobalAssets)(void* context) = nullptr;
    void (*mLoadCameras)(void* context) = nullptr;
    // The front end's intro screen: how many front-end frames it stays up before it asks for flow 2.
    int32_t mIntroScreenFrames = 3;
};

class cFlow : public cStateRunner {
public:
    enum eFlow : int32_t {
        FLOW_STARTUP,
        FLOW_LEGAL_SCREEN,
        FLOW_LOAD_FE,
        FLOW_FE,
        FLOW_FE_TO_GAME,
        FLOW_GAMEPLAY,
        FLOW_FE_TO_GAME_SHOW,
        FLOW_GAME_SHOW,
        NUM_FLOWS,
    };
    static constexpr float STARTUP_WAIT_SECONDS = 4.5f;

    cFlow();
    ~cFlow() override;

    static cFlow* Instance() { return mInstance; }
    static void SetInstance(cFlow* flow) { mInstance = flow; }

    void SetFlow(int32_t index);
    int32_t GetFlowIndex() const { return mIndex; }
    bool IsGameplayFlowActive() const { return mIndex == FLOW_GAMEPLAY || mIndex == FLOW_GAME_SHOW; }
    bool IsGameshowFlowActive() const { return mIndex == FLOW_FE_TO_GAME_SHOW || mIndex == FLOW_GAME_SHOW; }
    cFlowState* GetFlowState(int32_t index) const {
        return (index >= 0 && index < NUM_FLOWS) ? mFlows[index] : nullptr;
    }
    // One run a frame: the switch to a requested flow, then the current flow's update.
    void Update(float seconds);

    void SetServices(const tFlowServices& services) { mServices = services; }
    const tFlowServices& GetServices() const { return mServices; }
    bool Ask(bool (*query)(void*)) const { return query == nullptr || query(mServices.mContext); }
    void Perform(void (*action)(void*)) const {
        if (action != nullptr) action(mServices.mContext);
    }
    void SetGameStateManager(GamestateMan* manager) { mGameStateManager = manager; }
    GamestateMan* GetGameStateManager() const { return mGameStateManager; }

    // The front end as the flows drive it: its state is the screen set the front end is asked to show
    // (kept for the flows' own reads), and the last pack asked for.
    void SetFrontEndState(int32_t state);
    int32_t GetFrontEndState() const { return mFrontEndState; }
    void LoadFrontEndPack(const char* name);
    const char* GetFrontEndPack() const { return mFrontEndPack; }
    void StartIntroScreen() { mIntroFramesLeft = mServices.mIntroScreenFrames; }
    int32_t GetStartLevel() const { return mStartLevel; }
    void SetStartLevel(int32_t level) { mStartLevel = level; }

private:
    static cFlow* mInstance;
    cFlowState* mFlows[NUM_FLOWS] = {};
    int32_t mIndex = NUM_FLOWS;
    tFlowServices mServices;
    GamestateMan* mGameStateManager = nullptr;
    int32_t mFrontEndState = 0;
    char mFrontEndPack[32] = {};
    int32_t mIntroFramesLeft = -1;
    int32_t mStartLevel = LEVEL_MAIN_MENU;
};

// The main-menu level: 54 in character-preview mode, else the level the command line named, else the
// level named by "main_menu_level", else 32.
int32_t ChooseMainMenuLevel();
// The level the command line names to start on (its full name, "LEVEL_ARENA_MINIGAMES"), taken in every
// build, where the settings files may not be read; false, with nothing changed, for a name that is no
// level's and for LEVEL_NONE. Null forgets it.
bool SetCommandLineLevel(const char* name);
// The game scene, made once and stored in the game's table, the subject of the views that draw it; its
// main-menu level starts loading.
void CreateGameScene();
// A level's id by the HashTextCrc of its name ("LEVEL_MAIN_MENU" ...); -1 when the name is not a level's.
int32_t FindLevelByNameHash(uint32_t nameHash);

// Level memory sizes.
uint32_t GetStreamingWorldHeapSize();
uint32_t GetLevelHeapSize();
uint32_t GetCopiedDataHeapSize();
uint32_t GetDefaultPropAudioHeapSize();
constexpr uint32_t ONLINE_HEAP_SIZE = 0x17D000;
uint32_t GetPhysicsMemorySize();

// The game's pre-assertion hook: every failed assertion is logged with its expression, source and line
// (ASSERTION_REPORT_PREFIX begins the line), debugger or not, so that a run shows each one. For
// telemetry each assertion, by source and line, is reported once with the count of its repeats, to the
// sink when one is installed. It never recurses.
constexpr const char* ASSERTION_REPORT_PREFIX = "Assertion failed: ";
void ReportAssertion(const char* expression, const char* file, int line);
using tAssertionReportSink = void (*)(int32_t kind, const char* expression, const char* file, const char* line,
                                      const char* repeats);
void SetAssertionReportSink(tAssertionReportSink sink);
constexpr int32_t TELEMETRY_ASSERTION_REPORT = 4;
// The game's sink: the game scene's telemetry manager, while there is one.
void PostAssertionToTelemetry(int32_t kind, const char* expression, const char* file, const char* line,
                              const char* repeats);

// The flows' part of the game start-up: the persistent game data, the game state manager and the flow
// object handed to the game object, the assertion reporter, and the start-up flow requested.
void GameFlowStartUp();
void GameFlowShutdown();
