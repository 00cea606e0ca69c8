// The automated test interpreter: an outside test harness drives the game with word commands (set
// parameters, press front-end buttons, change flows, move players, query memory) and hears back what
// the game does (flow changes, dialogs, minigames, online events). Commands arrive through the harness
// channel as lines of words; every reply is a "wait:%s" message handed to the channel's reply sink.
#pragma once

#include <cstddef>
#include <cstdint>

#include "library/systemlib/common/stringname.h"
#include "source/common/ai/environmentmanager/propnametables.h"
#include "source/common/ai/hitinfo.h"

constexpr int32_t CUSTOM_TEST_MAX_WORDS = 32;
constexpr int32_t CUSTOM_TEST_LINE_SIZE = 2048;
constexpr int32_t CUSTOM_TEST_MESSAGE_SIZE = 1024;
constexpr int32_t CUSTOM_TEST_PARAM_SIZE = 1000;
// "spawnweapon" numbers weapons by item kind.
constexpr int32_t CUSTOM_TEST_WEAPON_COUNT = ITEM_KIND_COUNT;
constexpr int32_t CUSTOM_TEST_LOAD_FIELDS = 8;
constexpr int32_t CUSTOM_TEST_FLOW_OTHER = 8;
// Heap dumps the harness asks for go into this folder, under bare file names only.
constexpr const char* CUSTOM_TEST_DUMP_FOLDER = "memdumps";

// Process-wide settings the commands change.
extern uint8_t gSilentExitOnCrash;  // read by the crash handler
extern int32_t gCustomTestLevel;    // the chosen level id, -1 for none
extern int32_t gCustomTestBossBattle;
extern uint8_t gCustomTestBossTest;
// Set with the pending battle: a test start owns the battle's assets and hands out the test weapons.
extern uint8_t gCustomTestBossNotMissionStarted;
extern uint8_t gDumbZombies;
extern float gCustomTestRunSpeedScalar;
extern int32_t gCustomTestSearchParams[2];

// The level name table the "Level" parameter is matched against: the level table's short names (83
// entries, the first empty) unless another is set; a null table restores the level table's.
void SetCustomTestLevelNames(const char* const* names, int32_t count);

// Where the services of subsystems not present yet are reached; a missing one makes its command do
// nothing, as a missing object does.
// Hands the hit to the game scene's AI manager, the attacking zombie found among the updating ones.
void ProcessHitInGameScene(tHitInfo& hit);
// The game scene's first updating zombie; false when none updates.
cZombieInfo* FirstUpdatingZombieInGameScene();

// Spawns item kind index two units ahead of the player along the main camera's facing; false without
// the player or a game scene, or for an item the item manager does not know.
bool SpawnWeaponAhead(int32_t index, int32_t player);

// The "auto_vardo" forms: the switch on, the switch off, the mode, and the mission to follow.
enum eAutoVardoCommand : int32_t { AUTO_VARDO_START, AUTO_VARDO_STOP, AUTO_VARDO_SET_STATE, AUTO_VARDO_SET_MISSION };
// Switches the game scene's automated player: on ("start", which also starts it when it was off),
// off, to the mode, or on in the mission mode with the named mission. False without a game scene.
bool AutoVardoCommandInGameScene(int32_t command, int32_t mode, const char* mission);

class cDynamicProp;
class cZombieInfo;

struct tCustomTestHooks {
    bool (*mOfferFrontEndCommand)(int32_t command) = nullptr;  // false when the front end does not take it
    void (*mGameStateCommand)(int32_t command) = nullptr;
    void (*mChangeFlow)(int32_t flow) = nullptr;
    void (*mRestartWorld)() = nullptr;
    void (*mShutdownOnline)() = nullptr;
    bool (*mIsUserSignedIn)(int32_t user) = nullptr;
    bool (*mSpawnWeapon)(int32_t index, int32_t player) = SpawnWeaponAhead;
    void (*mWaitForDraws)() = nullptr;
    bool (*mSendInvite)(uint64_t id) = nullptr;
    bool (*mAcceptInvite)(const char* const* values, int32_t count) = nullptr;
    // The first updating zombie; null when no zombie updates.
    cZombieInfo* (*mFirstUpdatingZombie)() = FirstUpdatingZombieInGameScene;
    // Resolves a hit: by default the game scene's AI manager does.
    void (*mProcessHit)(tHitInfo& hit) = ProcessHitInGameScene;
    // The automated player's switch and mode.
    bool (*mAutoVardo)(int32_t command, int32_t mode, const char* mission) = AutoVardoCommandInGameScene;
};

// An invitation as the harness hears of it.
struct tCustomTestInvite {
    int32_t mPeerCount = 0;
    uint8_t mAddress[6] = {};
    uint8_t mSessionKey[20] = {};
    uint8_t mSessionId[16] = {};
    uint64_t mNumbers[3] = {};
    uint16_t mPort = 0;
    uint8_t mNonce[8] = {};
    uint64_t mInviter = 0;
};

// Numbers joined by "|".
void FormatByteList(const uint8_t* bytes, int32_t count, char* out, size_t size);

class cCustomTestManager {
public:
    // The online event tracker's mask, as "disable_online_eventtracker" and "enable_online_eventtracker"
    // leave it: the online object hands it to the tracker each frame.
    static constexpr int32_t EVENT_TRACKER_MASK = 0x1001;
    uint32_t GetEventTrackerMask() const { return static_cast<uint32_t>(mEventTrackerMask); }
    enum eState : int32_t { STATE_NOT_CONNECTED = 0, STATE_CONNECTED = 1, STATE_WAITING_FOR_FLOW = 2 };
    using tReplySink = void (*)(const char* message, void* context);

    cCustomTestManager();
    virtual ~cCustomTestManager() = default;

    virtual void HandleCommand(const char* const* words, int32_t count);
    virtual void ChangeFlow(const char* flowClass);
    virtual bool IsIdle() const { return mState != STATE_WAITING_FOR_FLOW; }
    // The "resolve" command: a host name looked up on the network configuration's thread.
    void ResolveHostName(const char* name);
    virtual void HeapInfo();
    void AudioPools();
    // "audiomixer key <layer> on|off" and "audiomixer channel <name>".
    void AudioMixer(const char* const* words, int32_t count);
    // "audioobject <path>": the class, name hash and child count of the object a "SceneGraph" or "SGCache"
    // path names.
    void AudioObject(const char* const* words, int32_t count);
    // "audioparam <name> <value>": sets a global parameter the global reader answers and replies
    // "audioparam:<name>,<value>" with the value kept, or "audioparam:unknown".
    void AudioParam(const char* const* words, int32_t count);
    // "playsound <bank>.big <name>" plays a resident sound through the audio manager's direct sound
    // ("playsound:<request id>"); "playsound stop <id>" stops it.
    void PlaySound(const char* const* words, int32_t count);
    virtual void MemDump(const char* file, int32_t heap);
    virtual void SendNamed(const char* name, const char* const* values, int32_t count);
    virtual void Send(const char* text);
    // "zombieprops": the registry's links, the zombie's attached props, the prop's instance id.
    void SendZombieProps(const cZombieInfo& zombie, const cDynamicProp* prop);

    // Notifications from the rest of the game.
    void OnFlowChanged();
    void OnRestarted();
    // The main menu is up: a connected harness hears "reached_mainmenu" while the game state is idle.
    void OnReachedMainMenu(bool gameStateIdle);
    void OnMinigameStarted(int32_t number);
    void OnMinigameFinished();
    void OnDialogCreated(uint32_t nameHash);
    // The save and load wrapper's done event ("SaveDone", "Full_Load_Done" ...): the reply of "saveload".
    void OnSaveLoadDone(const char* name);
    // Every mission that starts and stops (with whether it succeeded); "getmissions" answers with the
    // last ones, oldest first.
    static constexpr int32_t MAX_MISSION_REPORTS = 16;
    static constexpr int32_t MISSION_REPORT_LENGTH = 80;
    // The front end's newly active screen: formatted "screen_reached:%s" and kept, never sent.
    static constexpr int32_t SCREEN_REPORT_LENGTH = 80;
    void OnScreenReached(const char* name);
    const char* GetScreenReached() const { return mScreenReached; }
    void OnMissionStarted(const char* name);
    void OnMissionStopped(const char* name, bool succeeded);
    const char* GetMissionReport(int32_t i) const;
    void OnOnlineEvent(int32_t kind, int32_t value, int32_t action);
    void SendTestCompleted(bool pass);
    void SendInviteInfo(const tCustomTestInvite& invite);

    // Load timing of the three loading flows, posted by "report_load_stats".
    void StartLoadTiming();
    void EndLoadTiming(const char* flowName);
    void ReportLoadStats();

    // The harness channel: one line of words separated by blanks, and where replies go.
    bool HandleLine(const char* line);
    void SetReplySink(tReplySink sink, void* context);
    void SetHooks(const tCustomTestHooks& hooks) { mHooks = hooks; }

    int32_t GetState() const { return mState; }
    void ResetForTest();

    // Lookups of the command tables; -1 (or the "other" flow, 8) for unknown names.
    static int32_t GetFrontEndCommand(const char* name);
    static int32_t GetFlowNumber(const char* name);
    static int32_t GetBossBattle(const char* name);
    static const char* GetOnlineEventName(int32_t kind, int32_t value, int32_t action);
    // A harness file name is a bare name: no folder, no parent step, not empty.
    static bool IsBareFileName(const char* file);

private:
    void HandleBaseCommand(const char* const* words, int32_t count);
    void SetParam(const char* const* words, int32_t count);
    bool HandlePlayerCommand(const char* command, const char* const* words, int32_t count);
    // "setcamera", "getcamera" and "debugcamera": the main view's camera, and "getcinematic": the
    // scene's cinematic; true when the word was one.
    bool HandleCameraCommand(const char* command, const char* const* words, int32_t count);
    void SendError(const char* what);
    // The movie commands: one movie queued full-screen or into a texture, and every movie's state.
    void PlayMovie(const char* file, bool frontend);
    void SendMovieState();

    int32_t mState = STATE_NOT_CONNECTED;
    uint8_t mRestartPending = 0;
    int32_t mSavedEventTrackerMask = EVENT_TRACKER_MASK;
    // The online event tracker's receptor filter mask: its own while enabled, 0 while disabled.
    int32_t mEventTrackerMask = EVENT_TRACKER_MASK;
    cStringName mLoadRecords[3][CUSTOM_TEST_LOAD_FIELDS];
    float mLoadStart = 0.0f;
    char mMessage[CUSTOM_TEST_MESSAGE_SIZE] = {};
    tReplySink mSink = nullptr;
    void* mSinkContext = nullptr;
    tCustomTestHooks mHooks;
    void AddMissionReport(const char* text);
    char mMissionReports[MAX_MISSION_REPORTS][MISSION_REPORT_LENGTH] = {};
    int32_t mMissionReportCount = 0;
    int32_t mMissionReportNext = 0;
    char mScreenReached[SCREEN_REPORT_LENGTH] = {};
};

cCustomTestManager& GetCustomTestManager();
