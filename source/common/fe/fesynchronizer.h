// The front-end synchroniser: it keeps the front end in step with the online session and the
// platform's system events. It raises the online notices (one at a time, by their win rules, with one
// notice kept behind an accept-invite question), suspends and resumes the viewports around them, and
// carries out the answers; it runs the quit timer of an online game and the system-menu pause, tells
// the online object once a frame whether this machine is busy, and keeps the synchronised screens that
// hear online notifications first. It also shows the wait display while a load runs and closes the
// loading display once the game is ready, and pumps the online event tracker.
#pragma once

#include <cstdint>

#include "library/frontendlib/common/fenavigationhandler.h"
#include "library/frontendlib/common/fescreen.h"
#include "library/frontendlib/common/festringformat.h"
#include "source/common/fe/fescreenmanager.h"
#include "source/common/online/on_events/eventtracker.h"
#include "source/common/online/on_modules/netmessage.h"
#include "source/common/online/on_modules/peeraddress.h"

class cNetTimer;
class cScene;

// The eleven notices, -1 for none.
namespace fesync {
inline constexpr int32_t NOTICE_NONE = -1;
inline constexpr int32_t NOTICE_SESSION_DESTROY = 0;
inline constexpr int32_t NOTICE_HOST_MIGRATION = 1;
inline constexpr int32_t NOTICE_DLC_INSTALLED = 2;
inline constexpr int32_t NOTICE_HOST_LOST_CONNECTION = 3;
inline constexpr int32_t NOTICE_SESSION_LOST_CLIENT = 4;
inline constexpr int32_t NOTICE_ONLINE_MENU = 5;
inline constexpr int32_t NOTICE_MAIN_MENU = 6;
inline constexpr int32_t NOTICE_LOGOUT = 7;
inline constexpr int32_t NOTICE_PROFILE = 8;
inline constexpr int32_t NOTICE_DLC_REMOVED = 9;
inline constexpr int32_t NOTICE_ACCEPT_INVITE = 10;
inline constexpr int32_t NUM_NOTICES = 11;
inline constexpr int32_t MAX_SYNCED_SCREENS = 10;
inline constexpr int32_t TEXT_LENGTH = 512;
inline constexpr float QUIT_TIMER_MILLIS = 2000.0f;
inline constexpr int32_t NO_INVITE_USER = 16;
// The string of the save question a lost client's host is asked in play, and of the mini pause menu.
inline constexpr int32_t SAVE_CONFIRM_TEXT = 32200;
inline constexpr int32_t MINI_PAUSE_TEXT = 39723;
// The player's animation state in which the friends list does not open.
inline constexpr int32_t NO_FRIENDS_ANIM_STATE = 313;
// The screens whose own logic takes the lost client's save answer.
inline constexpr int32_t SCREEN_MAP_ALL = 47;
inline constexpr int32_t SCREEN_POKER_TABLE = 39;
inline constexpr uint32_t CONTROLLER_STATE_FRONT_END = 4;
inline constexpr uint32_t CONTROLLER_STATE_PLAY = 1;
// The screens the partner's pause treats apart, and the exit values of its pause and resume.
inline constexpr int32_t SCREEN_IG_OVERLAY = 20;
inline constexpr int32_t SCREEN_IG_PAUSE = 32;
inline constexpr int32_t SCREEN_HUD_WATCH = 54;
inline constexpr int32_t REMOTE_PAUSE_EXIT = 147;
inline constexpr int32_t REMOTE_RESUME_EXIT = 146;
inline constexpr int32_t PLAYER_STATE_READY = 4;
// The arena kind and camera mode of the game show's start, and the scene restarts of new game plus.
inline constexpr int32_t GAME_SHOW_ARENA_KIND = 4;
inline constexpr int32_t GAME_SHOW_CAMERA_MODE = 1;
inline constexpr int32_t NEW_GAME_PLUS_RESTART = 17;
inline constexpr int32_t NEW_GAME_PLUS_RESTART_KEEP_CHAPTER = 49;
inline constexpr const char* NEW_GAME_PLUS_HALT = "FESync-NewGamePlus";
inline constexpr const char* QUIT_TIMER_NAME = "fesynchronizer quit timer";
inline constexpr const char* SYSTEM_MENU = "SystemMenu";
inline constexpr const char* LOST_PROGRESS = "LostProgress";

struct tNotice {
    const char* mName;
    uint32_t mKey;             // its dialog
    const char* mViewportName; // null: it never suspends the viewports
};
// The notice of a kind, null outside 0..10.
const tNotice* GetNotice(int32_t kind);
// The log name of a kind, "ONLINE_EVENT_DIALOG_NONE" for -1 and any kind outside 0..10.
const char* GetNoticeName(int32_t kind);
// Whether a new kind wins over the raised one (neither is 10, both are in 0..10).
bool Outranks(int32_t raised, int32_t kind);
}  // namespace fesync

// ---- Online notifications, invites and joining players ----
namespace fesync {
// The invite states, left as the online side and the front end move on.
inline constexpr int32_t INVITE_IDLE = 0;
inline constexpr int32_t INVITE_RECEIVED = 1;
inline constexpr int32_t INVITE_WAIT_FOR_FE = 2;
inline constexpr int32_t INVITE_QUITTING = 3;
inline constexpr int32_t INVITE_SWITCH_PROFILE = 4;
inline constexpr int32_t INVITE_WAIT_FOR_TITLE = 5;
inline constexpr int32_t INVITE_GETTING_TYPE = 6;
inline constexpr int32_t INVITE_GETTING_DETAIL = 7;
inline constexpr int32_t INVITE_SWITCH_PROFILE_DONE = 8;
inline constexpr int32_t INVITE_CHAR_LOADING = 9;
inline constexpr float INVITE_QUERY_SECONDS = 10.0f;
inline constexpr float PRESENCE_SECONDS = 10.0f;
inline constexpr int32_t JOIN_TEXT_LENGTH = 272;
inline constexpr int32_t PACKET_BUFFER_SIZE = 200;
inline constexpr int32_t NUM_MATCHMAKING_WORDS = 6;
// The screens the notifications look at.
inline constexpr int32_t SCREEN_PRESS_START = 13;
inline constexpr int32_t SCREEN_TITLE = 14;
inline constexpr int32_t SCREEN_GAME_SELECT = 15;
inline constexpr int32_t SCREEN_LOCKER_ROOM = 74;
// The notification kinds the synchroniser acts on.
inline constexpr int32_t NOTIFY_SIGN_IN = 0;
inline constexpr int32_t NOTIFY_INVITE_ACCEPTED = 5;
inline constexpr int32_t NOTIFY_SERVER_DISCONNECT = 16;
inline constexpr int32_t NOTIFY_PROFILE_CHANGED = 20;
inline constexpr int32_t NOTIFY_DLC_INSTALLED = 21;
inline constexpr int32_t NOTIFY_DLC_REMOVED = 22;
inline constexpr int32_t NOTIFY_LINK_PAYLOAD = 45;
inline constexpr int32_t NOTIFY_MEMBER_CHANGED = 48;
inline constexpr int32_t NOTIFY_JOIN_REQUEST = 49;
inline constexpr int32_t NOTIFY_MESH_FORMED = 50;
inline constexpr int32_t NOTIFY_HOST_MIGRATION = 54;
inline constexpr int32_t NOTIFY_JOIN_COMPLETED = 55;
inline constexpr int32_t NOTIFY_CUSTOM_PACKET = 56;
inline constexpr int32_t NOTIFY_START_GAME = 57;
inline constexpr int32_t NOTIFY_JOIN_DECLINED = 59;
// The presence's context and what the player is doing.
inline constexpr int32_t PRESENCE_CONTEXT = 10;
inline constexpr int32_t PRESENCE_NO_PLAYER = -2;
inline constexpr int32_t PRESENCE_MAIN_MENU = -1;
inline constexpr int32_t PRESENCE_ARENA = 0;
// The sync point a completed join raises.
inline constexpr int32_t JOIN_SYNC_POINT = 10;
}  // namespace fesync

// An online notification as the online object hands it on: its kind, the user it concerns, up to three
// words and a flag by kind, and for a custom packet the peer's bytes (valid during the call).
struct tOnlineNotification {
    int32_t mKind = -1;
    int32_t mUser = 0;
    int32_t mWords[3] = {};
    uint8_t mFlag = 0;
    const uint8_t* mPacket = nullptr;
    int32_t mPacketSize = 0;
};

// The lobby screens' description of a session to create or join.
struct tMatchmakingRecord {
    int32_t mCreate = 0;    // 1: create and host; 0: join
    int32_t mGameType = 0;  // 1: co-op; 0: game show
    int32_t mValues[4] = {};
};

// The co-op client's request for the host's game data, sent as a custom message: its id, the player's
// name and the peer address record it answers to.
namespace fesync {
class tGameDataRequest : public Packet::tPacketBase {
public:
    static constexpr int32_t NAME_SIZE = 16;
    tGameDataRequest() : Packet::tPacketBase(Packet::TYPE_GAMEDATA) {}
    GM_NET_MESSAGE_OPERATIONS("Client", "tGameDataRequest")
    uint32_t mRequestId = 0;
    char mName[NAME_SIZE] = {};
    cPeerAddress mAddr;
};
// The custom packet of a peer copied into the bounded buffer: false (logged) for a packet above its
// 200 bytes, an empty one or none; the buffer is then untouched.
bool CopyCustomPacket(const uint8_t* packet, int32_t size, uint8_t (&buffer)[PACKET_BUFFER_SIZE], int32_t* copied);
// A game-data request read from a peer's bytes: false (logged) unless every field lies within them.
bool ReadGameDataRequest(const uint8_t* bytes, int32_t size, tGameDataRequest* request);
}  // namespace fesync

// What the synchroniser reads to decide whether this machine is busy, in the order it is read.
struct tFESyncBusyInputs {
    bool mBusyOverride = false;
    int32_t mLoadingState = 0;
    bool mSaveLoadWorking = false;
    bool mFileSystemBusy = false;
    bool mExclusiveCinematic = false;
    bool mFlowIsFrontEnd = false;
    bool mGameStateBusy = false;
    bool mHasMinigame = false;
    bool mFrontEndMovie = false;
    int32_t mMinigameState = 0;
    int32_t mArenaKind = 0;
};
bool IsLocalSideBusy(const tFESyncBusyInputs& in);

class cFESynchronizer;

// A matchmaking request of the lobby: host (0 join, 1 create), slot (0 in every lobby use), the
// game-show event (-1 any), the game type (1 ranked, 2 event match), a flag and the private slots.
struct tFEMatchmakingRequest {
    uint8_t mHost = 0;
    int32_t mSlot = 0;
    int32_t mEvent = -1;
    int32_t mGameType = 0;
    uint8_t mFlag = 0;
    int32_t mPrivateSlots = 0;
};

// The online listener of a synchronised screen: it hears each online notification before the
// synchroniser does, and answers true to keep it.
class cFEOnlineListener {
public:
    virtual ~cFEOnlineListener() = default;
    virtual bool OnOnlineNotification(int32_t kind, const void* data) = 0;
};

// What the synchroniser asks of the game and the online object. The game's one form answers over the
// built objects; the tests give a recording one.
class cFESyncServices {
public:
    virtual ~cFESyncServices() = default;
    // ---- The game ----
    virtual bool GameExists();
    virtual int32_t GetFlow();
    virtual void SuspendViewports(const char* name);
    virtual void ResumeViewports(const char* name);
    virtual bool ShowDialog(uint32_t key, cFEEventHandler* owner, const char* text);
    virtual void CloseDialog(uint32_t key, cFEEventHandler* owner);
    virtual bool IsDialogOpen(uint32_t key);
    // The node the front end goes to next, with its parameters; GoToTarget goes there now.
    virtual void SetNavigationTarget(uint32_t name, const tFENavParams& params);
    virtual void GoToTarget();
    virtual void GoToScreen(uint32_t name);
    virtual void SetFlow(int32_t flow);
    virtual void SetControllerState(uint32_t state);
    virtual void PushControllerOverride(uint32_t state, const char* owner);
    virtual void ReleaseControllerOverride(const char* owner);
    virtual bool IsCursorShown();
    virtual void SetCursorShown(bool shown);
    virtual int32_t GetActiveScreenId();
    virtual void SendToActiveScreen(const tFEEventRecord& event);
    virtual int32_t GetPlayerAnimState();
    virtual void StopMovies();
    virtual void FlushZombiance() {}  // neutral until game audio
    virtual void PostAudioCue(const char* name);
    virtual void ClearGameShowEvents();
    virtual void RefreshPlayerCollision() {}  // neutral until online sessions
    virtual tFESyncBusyInputs ReadBusyInputs();
    // ---- The online object ----
    virtual bool HasOnline();
    // The stand-in keeps the state and logs each change once.
    virtual void TellBusy(bool busy);
    virtual bool IsCoopSessionReady() { return false; }  // neutral until online sessions
    virtual bool IsHosting() { return false; }  // neutral until online sessions
    virtual void StartHosting() {}  // neutral until online sessions
    virtual bool ActiveUserCanSeeFriends();
    virtual void OpenSignIn() {}  // neutral until online sessions
    virtual void ContinueWithChatDisabled() {}  // neutral until online sessions
    virtual void RaiseQuitOnline();
    // The search of a matchmaking request, started through the active user's matchmaking record;
    // false without an online object, an active user or its record.
    virtual bool StartSearch(const tFEMatchmakingRequest&) { return false; }  // neutral until online sessions
    virtual bool IsTestingPeerToPeer();
    virtual void SignalTestSession() {}  // neutral until online sessions
    // Whether the local player's record asks for the negotiation of a remote wait's end.
    virtual bool LocalPlayerAwaitsNegotiation() { return false; }  // neutral until online sessions
    virtual void BroadcastRemoteWaitNegotiation() {}  // neutral until online sessions
    virtual void RaiseRemotePlayerReady(bool flag);
    // The options record's controller, 16 for none; the first controller taken with its gamer name,
    // its user made the active one.
    virtual int32_t GetOptionsController();
    virtual void TakeFirstController();
    virtual int32_t GetScreenSet();
    virtual void SwitchScreenSet(int32_t screenSet);
    virtual void MakeArenaChapterCurrent() {}  // neutral until menus
    // ---- The partner's pause ----
    virtual bool IsHostPaused() { return false; }  // neutral until online sessions
    virtual bool HasActiveScreen();
    virtual void StepBackActiveScreen();
    virtual void ExitActiveScreen(int32_t value);
    virtual void NavigateActiveScreen(uint32_t name);
    virtual bool IsPlayerAtPokerTable();
    virtual void TellPlayerMemberOfPause() {}  // neutral until online sessions
    // The pause gate of a running cinematic released while the player's cinematic flag is set.
    virtual void ReleaseCinematicPauseGate() {}  // neutral until online sessions
    virtual bool LocalPlayerAwaitsReady() { return false; }  // neutral until online sessions
    virtual void RaisePlayerStateEvent(int32_t) {}  // neutral until online sessions
    // ---- Notifications, invites and joining: the game ----
    virtual bool IsLoadingBlocking();
    virtual bool IsScreenMoviePlaying();
    // The game-select screen's selection state.
    virtual int32_t GetGameSelectState() { return 0; }  // neutral until menus
    virtual bool IsMinigameCurrent();
    virtual bool IsGameShowLevelLeaving() { return false; }  // neutral until menus
    virtual void StopCinematic();
    virtual void ForgetSaveDevice();
    virtual void RecheckFileSystem() {}  // neutral until front end
    virtual void SetPrivacy(int32_t privacy);
    // The frames drawn so far finished before the screens change.
    virtual void FlushRenderer();
    // The on-call layout on the overlays; the in-game overlay is quiet with nothing pending, no player
    // status, no phone activity and no cinematic. The HUD's join flag.
    virtual bool IsOverlayQuiet() { return false; }  // neutral until in-game screens
    virtual bool HudAllowsJoin() { return true; }  // neutral until in-game screens
    virtual void AddOnCallOverlay() {}  // neutral until in-game screens
    virtual void RemoveOnCallOverlay() {}  // neutral until in-game screens
    virtual void RestartMinigame();
    virtual void RaiseJoinSyncPoint(int32_t kind);
    virtual void RaiseQuitOnlineFor(int32_t reason);
    virtual void ReleaseJoiningPlayer() {}  // neutral until online sessions
    // The start-up settings of a game show, for the current game mode.
    virtual void ApplyGameShowOverrides();
    virtual void QuitOnlineGame();
    virtual void LoadGameForJoinedPlayer() {}  // neutral until online sessions
    // ---- Notifications, invites and joining: the online object ----
    virtual bool IsCoopMode();
    virtual bool HasSessionClient();
    virtual bool IsSessionHost();
    virtual int32_t GetSessionPlayerCount();
    virtual bool IsSignedIn(int32_t) { return true; }  // neutral until online sessions
    virtual bool HasOnlinePrivileges(int32_t) { return true; }  // neutral until online sessions
    virtual bool IsSessionOperationBusy(int32_t) { return false; }  // neutral until online sessions
    virtual void FinishInvite() {}  // neutral until online sessions
    // The invite's type (true once known) and its details (asked with 2, stored in the profile).
    virtual bool QueryInviteType(int32_t) { return false; }  // neutral until online sessions
    virtual bool QueryInviteDetails(int32_t, int32_t) { return false; }  // neutral until online sessions
    virtual void ContinueSession() {}  // neutral until online sessions
    virtual void ConfirmAcceptClient(uint32_t) {}  // neutral until online sessions
    virtual void ResetGameplayTraffic();
    virtual bool HandPacketToClient(const uint8_t*, int32_t) { return false; }  // neutral until online sessions
    virtual bool SendToHost(const fesync::tGameDataRequest&) { return false; }  // neutral until online sessions
    virtual void ForwardToLinkManager(const tOnlineNotification&) {}  // neutral until online sessions
    virtual void LeaveNetworkGame() {}  // neutral until online sessions
    virtual void CreateOnlineSession(const tMatchmakingRecord&) {}  // neutral until online sessions
    virtual void SetPresenceContext(int32_t, int32_t) {}  // neutral until online sessions
    virtual bool SetRichPresence(int32_t, int32_t, int32_t) { return false; }  // neutral until online sessions
    virtual bool IsSessionPublic();
    // What the player is doing, as the presence tells it: fesync::PRESENCE_NO_PLAYER, _MAIN_MENU, _ARENA
    // or a story chapter from 1; the story's day.
    virtual int32_t GetPresenceChapter() { return fesync::PRESENCE_NO_PLAYER; }  // neutral until online sessions
    virtual int32_t GetPresenceDay() { return 1; }  // neutral until online sessions
    // ---- The return to the game show's start ----
    // The game-show record's current challenge (its minigame type), cGameModeGameShow::EVENT_NONE for none.
    virtual int32_t GetGameShowChallenge();
    virtual void ResetMinigamePlayers(cScene*, int32_t) {}  // neutral until menus
    virtual void SetUpArena(cScene*, int32_t) {}  // neutral until menus
    virtual void SnapCamera(cScene*, int32_t) {}  // neutral until menus
    virtual void ResetMinigameManager(cScene*) {}  // neutral until menus
    virtual void ResetArenaState(cScene* scene);
    // ---- New game plus ----
    virtual void SetUpNewGame();
    virtual void MakeSafeHouseChapterCurrent() {}  // neutral until menus
    virtual void ResetPlayerStatus() {}  // neutral until menus
    // The player data carried over into the new game.
    virtual void PrepareNewGamePlus() {}  // neutral until menus
    virtual void ClearGameStateEvents() {}  // neutral until menus
    // The scene's reset with its flags.
    virtual void RestartScene(int32_t flags);
    virtual bool IsCoopInSession() { return false; }  // neutral until online sessions
    virtual void HaltGameUpdate(const char* reason);
    bool GetToldBusy() const { return mToldBusy; }

private:
    tFENavParams mTargetParams;
    bool mToldBusy = false;
    bool mToldOnce = false;
};

class cFESynchronizer : public cOnlineEventHandler, public cFEEventHandler {
public:
    // The services are the game's own unless given; they outlive the synchroniser.
    explicit cFESynchronizer(cFESyncServices* services = nullptr);
    ~cFESynchronizer() override;
    // The one the front-end system made, null before and after.
    static cFESynchronizer* Get() { return mCurrent; }

    // It listens to the online system from Attach to Detach: its handler goes on the online object's
    // event tracker, now or at the first frame the tracker exists; the quit timer is made here.
    void Attach();
    void Detach();
    bool IsAttached() const { return mAttached; }
    // Whether its handler is the tracker's.
    bool HasTracker() const { return mTracker != nullptr && mTracker == cEventTracker::GetCurrent(); }
    // Its frame: the busy tell, the tracker's events, the host ask, the quit timer's expiry.
    void Update(float seconds);
    // Each dispatched event is logged by its description and handled as an online notification.
    void HandleOnlineEvent(cNetEvent& event) override;

    // ---- Notices ----
    void RaiseDialog(int32_t kind, int32_t textId, std::initializer_list<tFEFormatArg> args = {});
    void DismissRaisedDialogs();
    // Dialog answers and the named events; true when handled.
    bool HandleEvent(const tFEEventRecord& event, uint32_t flags) override;
    int32_t GetRaisedKind() const { return mRaisedKind; }
    int32_t GetPendingKind() const { return mPendingKind; }
    bool IsAcceptInvitePending() const { return mAcceptInvitePending; }
    int32_t GetInviteState() const { return mInviteState; }
    // The title menu took the invitation it found.
    void ResetInviteState() { mInviteState = 0; }

    // ---- The quit timer ----
    void StartQuitTimer();
    bool IsQuitTimerArmed() const { return mQuitTimerArmed; }
    // The quit-timer client: the timer of this synchroniser fired.
    void OnTimer(int32_t timerId);
    // The quit of an online game committed: a connected game ends when the quit timer fires, an
    // unconnected one was ended by the quit itself.
    void OnQuitCommitted(bool connected);
    // The online side announced a quit to the peers, with its logout reason; logged.
    void NoteQuitAnnounced(int32_t reason);
    // The platform side closed: the lobby's players are gone; logged.
    void ClearLobbyTable();

    // ---- The system menu ----
    // 1: the platform guide opened; 0: closed.
    void OnSystemMenu(int32_t state);
    bool IsSystemMenuOpen() const { return mSystemMenuOpen; }

    // ---- Synchronised screens ----
    // The slot, -1 when all ten are used (the screen then hears nothing).
    int32_t AddSyncedScreen(cFEOnlineListener* screen);
    void RemoveSyncedScreen(cFEOnlineListener* screen);
    // True when a synchronised screen kept the notification (the data is its tOnlineNotification);
    // otherwise the synchroniser's own handling runs.
    bool NotifySyncedScreens(int32_t kind, const void* data);

    // The data exchange of a joining partner: "DlgExchangingGameData" shown and closed, owned by the
    // synchroniser; open while shown or queued.
    void ShowExchangingDataDialog();
    void CloseExchangingDataDialog();
    bool IsSyncDialogOpen() const;
    bool IsHostConfirmOpen() const;

    // ---- Online notifications, invites and joining players ----
    // The online listener's handler, after the synchronised screens; true when handled.
    bool OnOnlineNotification(const tOnlineNotification& note);
    void UpdateInvite(float seconds);
    void ClearInvite();
    void ShowExchangingData();
    void HideExchangingData();
    void ShowEstablishingMesh();
    void HideEstablishingMesh();
    // The joining player's name is data: it goes into the join text through the formatter.
    void ShowJoinConfirmation(const char* name);
    void HideJoinConfirmation();
    void ShowOnCall();
    void HideOnCall();
    void CheckSessionRecreate();
    void RequestSessionRecreate() { mRecreatePending = true; }
    void CreateSession(const tMatchmakingRecord& record);
    void SendGameDataRequest();
    void OnJoinSyncPoint();
    void OnHostStartedGame();
    void UpdatePresence(float seconds);
    void SetPresence(int32_t mode, int32_t value = -1);
    void MarkPresenceDirty() { mPresenceDirty = true; }
    bool IsCoopSessionReady() { return mServices->IsCoopSessionReady(); }
    int32_t GetInviteUser() const { return mInviteUser; }
    const char* GetJoinText() const { return mJoinText; }
    bool IsJoinConfirmationOpen() const { return mJoinConfirmOpen; }
    bool IsExchangingDataShown() const { return mExchangingShown; }
    int32_t GetLastPresence() const { return mLastPresence; }

    // The lobby's search: the request goes to the online object (false when it cannot); in the
    // peer-to-peer test mode the test session is signalled instead, and a request of slot 0 shows the
    // search dialog.
    bool StartMatchmaking(const tFEMatchmakingRequest& request);
    // The partner paused (true) or unpaused the game: the active screen steps back, exits or goes to
    // the poker table's HUD; over the overlay a pause the host did not make shows the mini pause menu.
    void OnRemotePause(bool paused);
    void ShowMiniPauseMenu();
    void OnRemoteResume();
    // The partner is ready: its wait dialog closes and the game hears it.
    void OnRemotePlayerReady();
    // To the game-show locker room: the first controller claimed when none is, then "OnLockerRoom" in
    // the game-show set, switched to when another set shows.
    void GoToLockerRoom();
    // The current game-show challenge ends and the game show's start comes back: the minigame given
    // (-1 for none) or the challenge's has its players reset, the session is left when asked, and unless
    // the screen is kept the arena's state resets and "OnStartScreen" shows.
    void ReturnToGameShowStart(cScene* scene, int32_t minigame, bool leaveSession, bool keepScreen);
    // A new game that keeps the player's data; with the chapter kept it starts in the safe house.
    void StartNewGamePlus(bool keepChapter);
    // Raised by the friends dialog while it is open.
    void SetFriendsDialogOpen(bool open) { mFriendsDialogOpen = open; }
    bool IsFriendsDialogOpen() const { return mFriendsDialogOpen; }

    // ---- Called by the game without a synchroniser at hand ----
    static bool IsWaitDisplayShown() { return mWaitDisplayShown; }
    static void ShowWaitDisplay() { mWaitDisplayShown = true; }
    // The wait display and the loading screen go.
    static void CloseLoadingDisplay() {
        mWaitDisplayShown = false;
        if (cFEScreenManager* fe = cFEScreenManager::Get(); fe != nullptr && fe->IsLoadingBlocking())
            fe->BeginLoading();
    }
    // A front-end event for the synchroniser ({6, "LaunchFriends"} from the friends key): counted,
    // logged and handled by the current synchroniser.
    static void PostEvent(const tFEEventRecord& event);
    static int32_t GetPostedEventCount() { return mPostedEvents; }
    static const tFEEventRecord& GetLastPostedEvent() { return mLastPostedEvent; }
    // The pending layer the remote player's notices wait in: the screen manager's layer 3 shows while
    // a stage hides the HUD and hides again when the HUD comes back.
    static constexpr int32_t PENDING_LAYER = 3;
    static void ShowPendingLayer();
    static void ResetPendingLayer();
    static bool IsPendingLayerShown() { return mPendingLayerShown; }
    // The remote-wait dialog asked for (logged: the overlay asks for it outside a co-op game too, where
    // no partner is waited for; it shows once the co-op client tells the two apart) and the host's
    // co-op join dialog closed.
    static void ShowRemoteWaitDialog();
    static void CloseHostConfirmDialog();
    // The remote wait is over: its dialog closes, the negotiation is sent when the local player's
    // record asks for it, and the remote player counts as ready (flag 0).
    static void EndRemoteWait(cFEEventHandler* owner);
    static int32_t GetRemoteWaitDialogRequests() { return mRemoteWaitRequests; }

private:
    void AttachTracker();
    bool InGameFlow();
    bool SuspendsViewports(int32_t kind);
    void Suspend(int32_t kind);
    void Resume(int32_t kind);
    void ShowNotice(int32_t kind, int32_t textId, std::initializer_list<tFEFormatArg> args);
    void AnswerNotice(int32_t kind);
    void ReturnToTarget(uint32_t target);
    void ShowSaveConfirm();
    void HandleAnswer(uint32_t key, uint32_t answer);
    bool HandleNotification(const tOnlineNotification& note);
    void OnSignInChanged(const tOnlineNotification& note);
    void OnInviteAccepted(const tOnlineNotification& note);
    void OnMemberChanged(const tOnlineNotification& note);
    void OnJoinRequest(const tOnlineNotification& note);
    void OnHostMigration(const tOnlineNotification& note);
    void StopForFlow();
    void StopTitleMovie();
    void ReshowRaisedDialog();
    void AnswerJoinConfirmation(uint32_t answer);
    void GiveUpInvite(const char* line);

    cFESyncServices mGameServices;
    cFESyncServices* mServices;
    bool mAttached = false;
    cEventTracker* mTracker = nullptr;

    cFEOnlineListener* mSyncedScreens[fesync::MAX_SYNCED_SCREENS] = {};
    int32_t mRaisedKind = fesync::NOTICE_NONE;
    int32_t mRaisedTextId = 0;
    int32_t mPendingKind = fesync::NOTICE_NONE;
    int32_t mPendingTextId = 0;
    int32_t mInviteState = 0;
    int32_t mInviteUser = fesync::NO_INVITE_USER;
    uint32_t mStartScreen = 0;
    cNetTimer* mQuitTimer = nullptr;
    bool mQuitTimerArmed = false;
    float mQuitTimerMillis = fesync::QUIT_TIMER_MILLIS;
    bool mSystemMenuOpen = false;
    bool mAcceptInvitePending = false;
    bool mFriendsDialogOpen = false;
    uint8_t mSavedInputFlags = 0;
    // The raised notice's text: a queued dialog copies it, and nothing points at a temporary.
    char mText[fesync::TEXT_LENGTH] = {};
    // Joining and invites.
    char mJoinText[fesync::JOIN_TEXT_LENGTH] = {};
    uint8_t mPacket[fesync::PACKET_BUFFER_SIZE] = {};
    float mInviteTypeTimer = 0.0f;
    float mInviteDetailTimer = 0.0f;
    float mPresenceTimer = 0.0f;
    int32_t mLastPresence = -1;
    int32_t mLastPresenceUser = -1;
    bool mPresenceDirty = false;
    bool mRecreatePending = false;
    bool mJoinConfirmOpen = false;
    bool mExchangingShown = false;
    bool mMeshShown = false;
    bool mOnCallShown = false;
    tMatchmakingRecord mMatchmaking;

    static inline cFESynchronizer* mCurrent = nullptr;
    static inline bool mWaitDisplayShown = false;
    static inline bool mPendingLayerShown = false;
    static inline int32_t mRemoteWaitRequests = 0;
    static inline int32_t mPostedEvents = 0;
    static inline tFEEventRecord mLastPostedEvent;
};

// The base of the screens that hear online notifications first: it registers with the current
// synchroniser while it lives.
class cFESyncedScreen : public cFECustomScreen, public cFEOnlineListener {
public:
    cFESyncedScreen();
    ~cFESyncedScreen() override;
    bool OnOnlineNotification(int32_t, const void*) override { return false; }
    int32_t GetSyncSlot() const { return mSyncSlot; }

private:
    cFESynchronizer* mSynchroniser = nullptr;
    int32_t mSyncSlot = -1;
};
