// The main menu's first screens: press-start claims the controller that pressed start, waits for the
// content scan and loads the profile, and plays the attract movie when left alone; the title menu offers
// the story game, the game show, joining, the leaderboards, the downloadable content, quitting and the
// developer entries, and falls back to press-start when idle; the join menu; the title background with
// its trademark marks. Each is the custom screen of its layout, made by the screen factory.
#pragma once

#include <cstdint>

#include "source/common/fe/fesynchronizer.h"

class cFEWidget;
struct tFEEventRecord;
struct tOnlineNotification;

// The online notifications the main-menu screens answer, by kind.
constexpr int32_t NOTE_LOGIN_STATUS_CHANGE = 0;
constexpr int32_t NOTE_PROFILE_CHANGED = 20;
constexpr int32_t NOTE_JOIN_RESULT = 42;
constexpr int32_t NOTE_MATCHMAKING_CLIENT = 43;
constexpr int32_t NOTE_SESSION_ACTION = 44;
constexpr int32_t NOTE_SESSION_CHANGE = 48;
constexpr int32_t NOTE_GAME_DATA_ARRIVING = 49;
constexpr int32_t NOTE_HOST_DECLINE_JOIN = 59;

// What the developer entry starts with: a mission's start time and its two level ids.
struct tFEStartMission {
    int32_t mStartTime = 0;
    int32_t mFirstLevel = 0;
    int32_t mSecondLevel = 0;
};

// What the main-menu screens read of the game and ask of it; the tests give their own.
class cFEMainMenuWorld {
public:
    virtual ~cFEMainMenuWorld() = default;
    // A switch of the settings ("enable_soak_test", "enable_prolog_experience", ...); false for others.
    virtual bool GetSwitch(const char* key);
    // "soak_test_timeout_in_seconds", already mended at start-up to its default when not positive.
    virtual int32_t GetSoakTimeout();
    virtual void SetSoakTimerExpired(bool on);
    // "DefaultLevel" and "DefaultMission" of the settings, "" when unset.
    virtual const char* GetDefaultLevel();
    virtual const char* GetDefaultMission();
    virtual float GetFrameStep();
    virtual double GetSeconds();
    virtual bool IsAnyDialogOpen();
    // Open or queued.
    virtual bool IsDialogOpen(const char* key);
    virtual void ShowDialog(const char* key, int32_t textId, cFEScreen* owner);
    virtual void CloseDialog(const char* key, cFEScreen* owner);
    virtual bool IsLoadingActive();
    // The content scan of the downloadable-content manager; it has one stage.
    virtual bool IsContentScanFinished();
    virtual bool IsContentScanning();
    virtual void StartContentScan();
    virtual void TickContentScan();
    virtual bool HasCorruptContent();
    virtual void StartSaveLoad(int32_t operation, bool retry);
    virtual void EndSaveLoad();
    virtual void PlayAudio(const char* name);
    virtual bool IsMoviePlaying();
    virtual void StopMovie();
    virtual void StopAllMovies();
    virtual void QueueMovie(const char* path, bool secondFlag);
    // The platform's sign-in: the one local user is signed in; its online privileges are not granted.
    virtual bool IsSignedIn() { return true; }               // neutral until online sessions
    virtual bool HasPrivilege(int32_t) { return false; }     // neutral until online sessions
    virtual void OpenSignIn() {}                             // neutral until online sessions
    virtual void OpenPlatformOnline() {}                     // neutral until online sessions
    virtual void OpenContentMarketplace() {}                 // neutral until online sessions
    virtual void PostQuit();
    virtual void SetControllerState(int32_t state);
    virtual bool IsDeviceActive(int32_t slot);
    virtual void SetCurrentGameMode(int32_t mode);
    virtual void SetScreenSet(int32_t set);
    virtual void SwitchScreenSet(int32_t set);
    virtual void SetStartLevel(int32_t level);
    virtual void SetNavigationTarget(const char* node);
    // The synchroniser's invitation and co-op session, and its dialogs.
    virtual int32_t GetInviteState();
    virtual void ResetInviteState();
    virtual bool IsCoopSessionReady();
    virtual void RaiseSyncDialog(int32_t kind, int32_t textId);
    virtual void CloseExchangingData();
    virtual void ShowExchangingData();
    // The online service's join step on a connected network game with its mesh up; false without one.
    virtual bool StartJoinStep() { return false; }  // neutral until online sessions
    // The rating-system test for the registered-trademark title.
    virtual bool IsRatingSystemDetected();
    // The online service has its list of local users.
    virtual bool HasActiveUserList();
    // A QuitOnline event (reason 0) through the scene's broadcasts.
    virtual void BroadcastQuitOnline();
    // The mission manager's mode (0 the story, 1 the prologue); -1 without one.
    virtual int32_t GetMissionMode();
    // The loaded mission of that name; false when there is none.
    virtual bool FindMission(const char* name, tFEStartMission* mission);
    // The found mission's start time and level flags applied, and its name kept as the mission the
    // next level starts with.
    virtual void ApplyStartMission(const char* name, const tFEStartMission& mission);
    // The prologue's save was found by the profile check and the title menu has not offered it yet;
    // the offer marks it.
    virtual bool IsPrologueFoundUnannounced();
    virtual void MarkPrologueAnnounced();
    virtual bool IsAnySaveSlotUsed();
    // The demo's restart flag of the game data (set when a demo game ends).
    virtual bool TakeDemoRestart();
    virtual void ClearDemoRestart();
    virtual void ForgetSlotSummaries();
    // The automated test harness hears that the main menu is up (sent while the game state is idle).
    virtual void PollTestManager();
    // The online service's active user: its controller index; false without a user.
    virtual bool SetUserController(int32_t controller);
    // The controller index of the active user's pending invitation, else of its pending join request;
    // false without a user or either.
    virtual bool TakePendingInvite(int32_t* controller);

    // The world the screens read; null puts back the game's.
    static void SetDefault(cFEMainMenuWorld* world);
    static cFEMainMenuWorld& Get();
};

constexpr int32_t MAIN_MENU_INPUT_LOCK_FRAMES = 5;

class cFEMMPressStart : public cFESyncedScreen {
public:
    static constexpr int32_t SCREEN_ID = 13;  // layout "PressStart"
    static constexpr int32_t INPUT_LOCK_FRAMES = MAIN_MENU_INPUT_LOCK_FRAMES;
    enum eState : int32_t { STATE_IDLE = 0, STATE_SCAN_FIRST = 1, STATE_SCAN_SECOND = 2, STATE_CORRUPT = 3, STATE_LOAD = 4 };
    static constexpr int32_t TEST_TICK_SECONDS = 10;
    static constexpr float ATTRACT_REPEAT_SECONDS = 63.7f;
    static constexpr const char* ATTRACT_MOVIE = "data/movies/glimmercity.bik";
    static constexpr int32_t TEXT_SCAN_FIRST = 32039;
    static constexpr int32_t TEXT_SCAN_SECOND = 32038;
    static constexpr int32_t TEXT_CORRUPT = 32062;

    ~cFEMMPressStart() override;
    bool Init() override;
    void Reset() override;
    bool Update() override;
    bool HandleInput(int32_t code, int32_t slot) override;
    bool HandleEvent(const tFEEventRecord& event, uint32_t flags) override;
    bool OnOnlineNotification(int32_t kind, const void* data) override;

    int32_t GetState() const { return mState; }
    bool IsContinuePending() const { return mContinuePending; }
    float GetAttractTimer() const { return mAttractTimer; }
    bool IsAttractPlaying() const { return mAttractPlaying; }
    bool IsAttractDue() const { return mAttractDue; }

private:
    void IdleUpdate();
    void EnterWait(int32_t state);
    void UpdateScan();
    void Advance(int32_t slot);
    void Proceed(int32_t slot);
    void GoToTitle();
    void TakeInvite();
    void StartAttract();
    void EndAttract();

    int32_t mState = STATE_IDLE;
    bool mSignInRequested = false;
    bool mContinuePending = false;
    float mAttractTimer = 0.0f;
    bool mAttractPlaying = false;
    bool mAttractDue = false;
    // The profile load this screen started runs until its done event.
    bool mProfileLoading = false;
    float mTestTickTimer = TEST_TICK_SECONDS;
    cFEWidget* mNormalView = nullptr;
    cFEWidget* mMovieView = nullptr;
    cFEWidget* mMovieFade = nullptr;
    cFEWidget* mTitleLogo = nullptr;
    int32_t mInputLockFrames = MAIN_MENU_INPUT_LOCK_FRAMES;
};

class cFEMMMainMenu : public cFESyncedScreen {
public:
    static constexpr int32_t SCREEN_ID = 14;  // layout "TitleScreen"
    static constexpr int32_t INPUT_LOCK_FRAMES = MAIN_MENU_INPUT_LOCK_FRAMES;
    // Back to press-start after this long without input.
    static constexpr double IDLE_SECONDS = 100.0;
    static constexpr int32_t STORY_MODE = 0;
    static constexpr int32_t GAME_SHOW_MODE = 3;
    static constexpr int32_t LEVEL_ARENA_MINIGAMES = 4;
    static constexpr const char* GAME_SHOW_INTRO = "data/movies/gameshow/gameshow_intro.bik";
    static constexpr double JOIN_WAIT_SECONDS = 20.0;
    static constexpr int32_t INVITE_ACCEPTED = 1;
    static constexpr int32_t INVITE_CLIENT_JOIN = 9;
    static constexpr int32_t PROFILE_DIALOG_KIND = 8;
    static constexpr int32_t TEXT_PROFILE_CHANGED = 11521;
    static constexpr int32_t TEXT_CLIENT_JOIN = 125;
    static constexpr int32_t TEXT_MATCHMAKING_ERROR = 11538;
    enum eState : int32_t { STATE_MENU = 0, STATE_SIGN_IN = 1, STATE_JOIN_WAIT = 2, STATE_JOINED = 3, STATE_FAILED = 4,
                            STATE_INTRO = 5 };

    bool Init() override;
    void Reset() override;
    bool Update() override;
    bool HandleInput(int32_t code, int32_t slot) override;
    bool HandleEvent(const tFEEventRecord& event, uint32_t flags) override;
    bool SetInitialFocus() override;
    bool OnOnlineNotification(int32_t kind, const void* data) override;
    bool AcceptsSyncQuery(const tOnlineNotification& note);
    // A story game with the controller: it becomes the game's controller when its device is active.
    void StartGame(int32_t controller);
    // Closes the searching and client-join dialogs and the synchroniser's exchanging-data dialog; the game
    // select ends its join waits the same way.
    static void CloseJoinDialogs(cFEScreen* owner);

    int32_t GetState() const { return mState; }

private:
    bool IsIdle();
    void DebugEnter(int32_t controller);
    void ClientJoinCheck();
    void MatchmakingError();
    // The join, leaderboard and content entries: with the privilege, or the sign-in dialogs.
    bool MayGoOnline(int32_t privilege, int32_t secondPrivilege);
    void GameShowIntro();

    int32_t mState = STATE_FAILED;
    double mIdleStart = 0.0;
    double mJoinWaitStart = 0.0;
    int32_t mInputLockFrames = MAIN_MENU_INPUT_LOCK_FRAMES;
};

class cFEMMJoinGame : public cFECustomScreen {
public:
    static constexpr int32_t SCREEN_ID = 16;  // layout "JoinGame"
    bool Init() override;
    bool SetInitialFocus() override;
    bool HandleEvent(const tFEEventRecord& event, uint32_t flags) override;
};

class cFEMMTitleBackground : public cFECustomScreen {
public:
    bool Init() override;
    bool HandleEvent(const tFEEventRecord& event, uint32_t flags) override;
    bool IsLogoAnimating() const { return mLogoAnimating; }

private:
    cFEWidget* mTitleLogo = nullptr;
    bool mLogoAnimating = false;
};

// The front end's input codes these screens take.
constexpr int32_t FE_INPUT_ACCEPT = 18;
constexpr int32_t FE_INPUT_START = 35;
constexpr int32_t FE_INPUT_POINTER_CLICK = 51;

// Play takes the pad and the keyboard: the controller state of play, once on each entry to the gameplay
// flow.
void FollowPlayControllerState();
