// The front-end synchroniser over recording services: the notices' win rules and the one pending notice
// behind an accept-invite question, the viewports each kind suspends by flow, the answers, the friends
// key, the quit timer, the system menu, the synchronised screens, the order of the busy tell, the game
// show's start and new game plus.
#include "source/common/fe/fesynchronizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "library/frontendlib/common/fedialogmanager.h"
#include "library/systemlib/common/hash.h"
#include "source/common/fe/fedialogkeys.h"
#include "source/common/fe/feeventnames.h"
#include "source/common/fe/screen/custom/dialog/fegenericdialog.h"
#include "source/common/flow/flow.h"

namespace {

// A hash that is not in the table comes back as its number, so an unexpected key still shows up
// readably in a failed comparison.
std::string KeyName(uint32_t key) {
    for (const tFEName& name : fedialogkeys::KEYS)
        if (name.mHash == key) return name.mText;
    return std::to_string(key);
}

// The hash cannot be reversed, so each name the tests expect is hashed and compared. A new target
// in a test needs its name added here, or it will be recorded as a number.
std::string NodeName(uint32_t name) {
    for (const char* text : {"TitleScreen", "PressStart", "OnStartScreen", "GameSelect", "OnLockerRoom"})
        if (HashName(text) == name) return text;
    return std::to_string(name);
}

// Every call the synchroniser makes, in order, as one line each.
class cRecordingServices : public cFESyncServices {
public:
    std::vector<std::string> mCalls;
    // The defaults describe an existing game in the front end's flow with an online object, an
    // active screen and nothing busy. A test sets only the fields in which its situation differs.
    int32_t mFlow = cFlow::FLOW_FE;
    bool mGame = true;
    bool mOnline = true;
    bool mCanSeeFriends = true;
    int32_t mAnimState = 0;
    int32_t mScreenId = 0;
    bool mCursor = false;
    bool mSessionReady = false;
    bool mHosting = false;
    bool mTestingP2P = false;
    bool mSearchStarts = true;
    bool mAwaitsNegotiation = false;
    int32_t mOptionsController = 0;
    bool mHostPaused = false;
    bool mHasScreen = true;
    bool mAtPoker = false;
    bool mAwaitsReady = false;
    int32_t mScreenSet = 0;
    tFESyncBusyInputs mBusy;
    // Keys are added when a dialog is shown, or directly by a test that wants one open from the
    // start without a "show" line in the record.
    std::vector<uint32_t> mOpen;

    void Clear() { mCalls.clear(); }
    bool GameExists() override { return mGame; }
    int32_t GetFlow() override { return mFlow; }
    void SuspendViewports(const char* name) override { mCalls.push_back(std::string("suspend ") + name); }
    void ResumeViewports(const char* name) override { mCalls.push_back(std::string("resume ") + name); }
    bool ShowDialog(uint32_t key, cFEEventHandler*, const char*) override {
        mCalls.push_back("show " + KeyName(key));
        mOpen.push_back(key);
        return true;
    }
    // The close is only recorded and the key stays in mOpen, so a dialog once shown counts as open
    // for as long as this recorder lives. Tests therefore check a close by its recorded line and
    // not by asking whether the dialog is open.
    void CloseDialog(uint32_t key, cFEEventHandler*) override { mCalls.push_back("close " + KeyName(key)); }
    bool IsDialogOpen(uint32_t key) override {
        for (uint32_t open : mOpen)
            if (open == key) return true;
        return false;
    }
    void SetNavigationTarget(uint32_t name, const tFENavParams& params) override {
        mCalls.push_back("target " + NodeName(name) + " " + std::to_string(params.mA) + " " +
                         std::to_string(params.mB));
    }
    void GoToTarget() override { mCalls.push_back("go"); }
    void GoToScreen(uint32_t name) override { mCalls.push_back("screen " + NodeName(name)); }
    void SetFlow(int32_t flow) override { mCalls.push_back("flow " + std::to_string(flow)); }
    void SetControllerState(uint32_t state) override { mCalls.push_back("controller " + std::to_string(state)); }
    void PushControllerOverride(uint32_t state, const char* owner) override {
        mCalls.push_back("override " + std::to_string(state) + " " + owner);
    }
    void ReleaseControllerOverride(const char* owner) override { mCalls.push_back(std::string("release ") + owner); }
    bool IsCursorShown() override { return mCursor; }
    // The new state is stored as well as recorded, so a later question about the cursor sees it.
    // The system menu test depends on this.
    void SetCursorShown(bool shown) override {
        mCursor = shown;
        mCalls.push_back(std::string("cursor ") + (shown ? "1" : "0"));
    }
    int32_t GetActiveScreenId() override { return mScreenId; }
    // Only the two events the tests expect get their names. Any other hash is recorded as " ?" and
    // so fails the comparison.
    void SendToActiveScreen(const tFEEventRecord& event) override {
        mCalls.push_back("screen-event " + std::to_string(event.mKind) +
                         (event.mNameHash == HashName("ClientBootSave")
                                  ? " ClientBootSave"
                                  : (event.mNameHash == HashName("ShowPauseMenu") ? " ShowPauseMenu" : " ?")));
    }
    int32_t GetPlayerAnimState() override { return mAnimState; }
    void StopMovies() override { mCalls.push_back("stop-movies"); }
    void FlushZombiance() override { mCalls.push_back("flush"); }
    void PostAudioCue(const char* cue) override { mCalls.push_back(std::string("cue ") + cue); }
    void ClearGameShowEvents() override { mCalls.push_back("clear-events"); }
    tFESyncBusyInputs ReadBusyInputs() override { return mBusy; }
    bool HasOnline() override { return mOnline; }
    void TellBusy(bool busy) override { mCalls.push_back(std::string("busy ") + (busy ? "1" : "0")); }
    bool IsCoopSessionReady() override { return mSessionReady; }
    bool IsHosting() override { return mHosting; }
    void StartHosting() override { mCalls.push_back("host"); }
    bool ActiveUserCanSeeFriends() override { return mCanSeeFriends; }
    void OpenSignIn() override { mCalls.push_back("sign-in"); }
    void RaiseQuitOnline() override { mCalls.push_back("quit-online"); }
    // The request is recorded even when mSearchStarts makes it fail, which lets a test tell a
    // refused search from one that was never tried.
    bool StartSearch(const tFEMatchmakingRequest& request) override {
        mCalls.push_back("search " + std::to_string(request.mGameType));
        return mSearchStarts;
    }
    bool IsTestingPeerToPeer() override { return mTestingP2P; }
    void SignalTestSession() override { mCalls.push_back("test-session"); }
    bool LocalPlayerAwaitsNegotiation() override { return mAwaitsNegotiation; }
    void BroadcastRemoteWaitNegotiation() override { mCalls.push_back("negotiate"); }
    bool IsHostPaused() override { return mHostPaused; }
    bool HasActiveScreen() override { return mHasScreen; }
    void StepBackActiveScreen() override { mCalls.push_back("back"); }
    void ExitActiveScreen(int32_t value) override { mCalls.push_back("exit " + std::to_string(value)); }
    void NavigateActiveScreen(uint32_t name) override {
        mCalls.push_back(name == HashName("PokerTableHud") ? "navigate PokerTableHud" : "navigate ?");
    }
    bool IsPlayerAtPokerTable() override { return mAtPoker; }
    void TellPlayerMemberOfPause() override { mCalls.push_back("tell-member"); }
    void ReleaseCinematicPauseGate() override { mCalls.push_back("release-gate"); }
    bool LocalPlayerAwaitsReady() override { return mAwaitsReady; }
    void RaisePlayerStateEvent(int32_t state) override { mCalls.push_back("player-state " + std::to_string(state)); }
    int32_t GetOptionsController() override { return mOptionsController; }
    void TakeFirstController() override { mCalls.push_back("take-controller"); }
    int32_t GetScreenSet() override { return mScreenSet; }
    void SwitchScreenSet(int32_t set) override { mCalls.push_back("screen-set " + std::to_string(set)); }
    void MakeArenaChapterCurrent() override { mCalls.push_back("arena-chapter"); }
    void RaiseRemotePlayerReady(bool flag) override { mCalls.push_back(std::string("ready ") + (flag ? "1" : "0")); }
    // With 11 the game show's start resets no minigame players unless a minigame is given, which
    // keeps "reset-players" out of the tests that are not about it.
    int32_t mChallenge = 11;
    bool mInSession = false;
    int32_t GetGameShowChallenge() override { return mChallenge; }
    // The scene is ignored here and in the other scene calls below, which is why the tests can
    // pass a null scene.
    void ResetMinigamePlayers(cScene*, int32_t type) override { mCalls.push_back("reset-players " + std::to_string(type)); }
    void LeaveNetworkGame() override { mCalls.push_back("leave"); }
    void SetUpArena(cScene*, int32_t kind) override { mCalls.push_back("arena " + std::to_string(kind)); }
    void SnapCamera(cScene*, int32_t mode) override { mCalls.push_back("snap " + std::to_string(mode)); }
    void ResetMinigameManager(cScene*) override { mCalls.push_back("reset-minigames"); }
    void ResetArenaState(cScene*) override { mCalls.push_back("reset-arena"); }
    void FlushRenderer() override { mCalls.push_back("flush-renderer"); }
    void SetUpNewGame() override { mCalls.push_back("new-game"); }
    void MakeSafeHouseChapterCurrent() override { mCalls.push_back("safe-house-chapter"); }
    void ResetPlayerStatus() override { mCalls.push_back("reset-status"); }
    void PrepareNewGamePlus() override { mCalls.push_back("carry-over"); }
    void ClearGameStateEvents() override { mCalls.push_back("clear-state-events"); }
    void RestartScene(int32_t value) override { mCalls.push_back("restart " + std::to_string(value)); }
    bool IsCoopInSession() override { return mInSession; }
    void HaltGameUpdate(const char* reason) override { mCalls.push_back(std::string("halt ") + reason); }
};

using tCalls = std::vector<std::string>;

// The record carries the dialog's key as its name and the chosen answer as a value. The answer is
// an unsigned hash, and the cast is needed because braces do not allow an implicit narrowing to a
// signed integer.
tFEEventRecord Answer(uint32_t key, uint32_t answer) {
    return {cFEDialogManager::EVENT_KIND_ANSWER, key, static_cast<int32_t>(answer), 0};
}

// The order of the members matters. The synchroniser is given the address of the services, so
// these must be built before it and destroyed after it. Tests with a table of cases make their own
// pair for each row, so that no notice or recorded call carries over.
class FESynchronizerTest : public ::testing::Test {
protected:
    cRecordingServices mServices;
    cFESynchronizer mSync{&mServices};
};

// The win rules: a first notice, then a second over it.
TEST_F(FESynchronizerTest, WinRulesDecideWhichNoticeIsRaised) {
    struct tCase {
        int32_t mFirst;
        int32_t mSecond;
        int32_t mRaised;
    };
    // Winning is not simply a matter of the higher number or the later notice. Kinds 3 and 4 each
    // hold against the other, so the first one stays. Kind 7 wins over 6 in either order, and 9
    // over 8 likewise. Kind 0 holds against 1 and 4 but gives way to 9.
    const tCase cases[] = {
        {3, 4, 3}, {3, 5, 5}, {0, 1, 0}, {0, 4, 0}, {0, 9, 9}, {1, 2, 2}, {1, 1, 1},
        {2, 2, 2}, {6, 7, 7}, {7, 6, 7}, {8, 9, 9}, {9, 8, 9}, {4, 3, 4}, {5, 4, 5},
    };
    for (const tCase& c : cases) {
        cRecordingServices services;
        cFESynchronizer sync(&services);
        sync.RaiseDialog(c.mFirst, 0);
        sync.RaiseDialog(c.mSecond, 0);
        EXPECT_EQ(sync.GetRaisedKind(), c.mRaised) << c.mFirst << " then " << c.mSecond;
        // A losing notice is dropped and not queued. The pending place is used only while an
        // accept-invite question is open, and no row raises one.
        EXPECT_EQ(sync.GetPendingKind(), fesync::NOTICE_NONE);
    }
}

TEST_F(FESynchronizerTest, KindOutsideTheTableIsDroppedAndTouchesNothing) {
    // The table's kinds run from 0 to 10, so -1 and 11 are the nearest values outside it on either
    // side.
    for (int32_t kind : {-1, -7, 11, 1000}) {
        mSync.RaiseDialog(kind, 0);
        EXPECT_EQ(mSync.GetRaisedKind(), fesync::NOTICE_NONE) << kind;
    }
    EXPECT_TRUE(mServices.mCalls.empty());
    EXPECT_STREQ(fesync::GetNoticeName(-1), "ONLINE_EVENT_DIALOG_NONE");
    EXPECT_STREQ(fesync::GetNoticeName(42), "ONLINE_EVENT_DIALOG_NONE");
}

// Every raise names the raised and the new kind; a refused one says it is dropped.
TEST_F(FESynchronizerTest, RaisesAreLoggedWithTheirKindNames) {
    // The capture ends before the comparison, so that a failure message goes to the normal output
    // and not into the captured text.
    testing::internal::CaptureStdout();
    mSync.RaiseDialog(-1, 0);
    mSync.RaiseDialog(3, 0);
    mSync.RaiseDialog(4, 0);
    mSync.RaiseDialog(10, 0);
    mSync.RaiseDialog(10, 0);
    const std::string log = testing::internal::GetCapturedStdout();
    // Five raises give seven lines. The invalid kind is refused before its names are logged, so it
    // has one line. Kind 4 loses to 3 and the second question is a repeat, so these two have a
    // second line for the drop. Both questions name ONLINE_HOST_LOST_CONNECTION as the raised
    // kind, because the first question did not replace it.
    const std::string expected =
        "[FESYNC] RaiseDialog discarding invalid dialog!\n"
        "[FESYNC] RaiseDialog ONLINE_EVENT_DIALOG_NONE -> ONLINE_HOST_LOST_CONNECTION\n"
        "[FESYNC] RaiseDialog ONLINE_HOST_LOST_CONNECTION -> ONLINE_SESSION_LOST_CLIENT\n"
        "[FESYNC] RaiseDialog discarding!\n"
        "[FESYNC] RaiseDialog ONLINE_HOST_LOST_CONNECTION -> ONLINE_EVENT_ACCEPT_INVITE\n"
        "[FESYNC] RaiseDialog ONLINE_HOST_LOST_CONNECTION -> ONLINE_EVENT_ACCEPT_INVITE\n"
        "[FESYNC] RaiseDialog discarding!\n";
    EXPECT_EQ(log, expected);
}

TEST_F(FESynchronizerTest, ReplacingNoticeClosesTheOldDialogAndSwitchesViewportNames) {
    mServices.mFlow = cFlow::FLOW_GAMEPLAY;
    mSync.RaiseDialog(3, 0);
    mSync.RaiseDialog(5, 0);
    // The old notice is taken down completely before the new one goes up. The viewports are
    // suspended and resumed by name, so the resume must use the old notice's name, and the new
    // suspension is made under a different one.
    const tCalls expected = {"suspend ONLINE_HOST_LOST_CONNECTION", "show DlgOnHostLostConn",
                             "close DlgOnHostLostConn", "resume ONLINE_HOST_LOST_CONNECTION",
                             "suspend DLG_RETURN_TO_ONLINE_MAIN", "show DlgOnMatchmakingError"};
    EXPECT_EQ(mServices.mCalls, expected);
}

// Which kinds suspend the viewports, in which flows.
TEST_F(FESynchronizerTest, ViewportsSuspendByKindAndFlow) {
    struct tCase {
        int32_t mKind;
        int32_t mFlow;
        const char* mSuspended;  // null: none
    };
    // Kinds 8, 9 and 10 suspend in the front end as well, whereas kind 3 does so in play but not
    // in the front end, and kind 7 does not on the way into the game. Kinds 0 and 2 suspend
    // nothing in the gameplay and game show rows. The name belongs to a group more than to a kind:
    // 8 and 9 share DLG_RETURN_TO_START.
    const tCase cases[] = {
        {0, cFlow::FLOW_GAMEPLAY, nullptr},
        {2, cFlow::FLOW_GAME_SHOW, nullptr},
        {3, cFlow::FLOW_GAMEPLAY, "ONLINE_HOST_LOST_CONNECTION"},
        {3, cFlow::FLOW_FE, nullptr},
        {4, cFlow::FLOW_GAME_SHOW, "ONLINE_SESSION_LOST_CLIENT"},
        {7, cFlow::FLOW_FE_TO_GAME, nullptr},
        {6, cFlow::FLOW_GAMEPLAY, "DLG_RETURN_TO_MAIN"},
        {8, cFlow::FLOW_FE, "DLG_RETURN_TO_START"},
        {9, cFlow::FLOW_LOAD_FE, "DLG_RETURN_TO_START"},
        {10, cFlow::FLOW_FE, "LostProgress"},
    };
    for (const tCase& c : cases) {
        cRecordingServices services;
        services.mFlow = c.mFlow;
        cFESynchronizer sync(&services);
        sync.RaiseDialog(c.mKind, 0);
        tCalls expected;
        // The suspension comes before the dialog is shown. Where none is expected, the "show" line
        // must be the only call.
        if (c.mSuspended != nullptr) expected.push_back(std::string("suspend ") + c.mSuspended);
        expected.push_back("show " + KeyName(fesync::GetNotice(c.mKind)->mKey));
        EXPECT_EQ(services.mCalls, expected) << "kind " << c.mKind << " flow " << c.mFlow;
    }
}

TEST_F(FESynchronizerTest, NoticeBehindAcceptInviteShowsAfterNo) {
    // The question is tracked apart from the notices. It is pending although the raised kind stays
    // NOTICE_NONE, and that is why notice 5 goes to the pending place instead of being shown.
    mSync.RaiseDialog(10, 0);
    EXPECT_TRUE(mSync.IsAcceptInvitePending());
    mSync.RaiseDialog(5, 0);
    EXPECT_EQ(mSync.GetRaisedKind(), fesync::NOTICE_NONE);
    EXPECT_EQ(mSync.GetPendingKind(), 5);
    mSync.RaiseDialog(10, 0);  // a second question is dropped
    mServices.Clear();
    // Answering no frees the viewports the question had suspended and then raises the waiting
    // notice in the ordinary way. Notice 5 moves from pending to raised, and in the front end's
    // flow its dialog appears without a suspension of its own.
    EXPECT_TRUE(mSync.HandleEvent(Answer(fedialogkeys::HASH_DLG_LOST_PROGRESS, feevents::HASH_NO), 0));
    EXPECT_FALSE(mSync.IsAcceptInvitePending());
    EXPECT_EQ(mSync.GetRaisedKind(), 5);
    EXPECT_EQ(mSync.GetPendingKind(), fesync::NOTICE_NONE);
    EXPECT_EQ(mServices.mCalls, (tCalls{"resume LostProgress", "show DlgOnMatchmakingError"}));
}

TEST_F(FESynchronizerTest, RaisedNoticeWaitsBehindAcceptInviteAndYesStartsTheInvite) {
    mSync.RaiseDialog(2, 0);
    mSync.RaiseDialog(10, 0);
    // A notice already on screen is not taken down by the question. It is noted as pending too, so
    // kind 2 is in both places at once.
    EXPECT_EQ(mSync.GetPendingKind(), 2);
    EXPECT_EQ(mSync.GetRaisedKind(), 2);
    mServices.Clear();
    // Answering yes gives up whatever was waiting. The raised notice's dialog is closed along with
    // the exchange and host-confirm dialogs, both kinds go back to none, and the invite state
    // becomes 1.
    mSync.HandleEvent(Answer(fedialogkeys::HASH_DLG_LOST_PROGRESS, feevents::HASH_YES), 0);
    EXPECT_EQ(mSync.GetInviteState(), 1);
    EXPECT_EQ(mServices.mCalls, (tCalls{"resume LostProgress", "close DlgExchangingGameData",
                                        "close DlgOnHostConfirmCOOPJoin", "close DlgOnDLCInstalled"}));
    EXPECT_EQ(mSync.GetPendingKind(), fesync::NOTICE_NONE);
    EXPECT_EQ(mSync.GetRaisedKind(), fesync::NOTICE_NONE);
}

TEST_F(FESynchronizerTest, ProfileNoticeClosesTheInviteQuestionAndShowsAtOnce) {
    mSync.RaiseDialog(10, 0);
    mServices.Clear();
    // Kind 8 does not wait behind the question as kind 5 does. The question is closed and its
    // viewports resumed first, and then the notice suspends them again under its own name.
    mSync.RaiseDialog(8, 0);
    EXPECT_FALSE(mSync.IsAcceptInvitePending());
    EXPECT_EQ(mSync.GetRaisedKind(), 8);
    const tCalls expected = {"close DlgLostProgress", "resume LostProgress", "suspend DLG_RETURN_TO_START",
                             "show DlgOnSignedOut"};
    EXPECT_EQ(mServices.mCalls, expected);
}

// What each answered notice does, in its flow.
TEST_F(FESynchronizerTest, AnswersCarryTheGameOn) {
    struct tCase {
        const char* mLabel;
        int32_t mKind;
        int32_t mFlow;
        tCalls mCalls;
    };
    // The flow decides how the same notice ends. After setting the title as the target, a sign-out
    // in play changes the flow, while in the menus it only goes to the target. The resume is sent
    // in the front end too, even where raising the notice suspended nothing. A lost client in play
    // resumes and suspends the same name again, because the save question takes the notice's
    // place.
    const tCase cases[] = {
        {"signed out in play", 7, cFlow::FLOW_GAMEPLAY,
         {"resume DLG_RETURN_TO_MAIN", "close DlgExchangingGameData", "close DlgOnHostConfirmCOOPJoin",
          "stop-movies", "target TitleScreen 1 0", "flow 2"}},
        {"signed out in the menus", 6, cFlow::FLOW_FE,
         {"resume DLG_RETURN_TO_MAIN", "close DlgExchangingGameData", "close DlgOnHostConfirmCOOPJoin",
          "stop-movies", "target TitleScreen 1 0", "go"}},
        {"profile", 8, cFlow::FLOW_FE,
         {"resume DLG_RETURN_TO_START", "close DlgExchangingGameData", "close DlgOnHostConfirmCOOPJoin",
          "stop-movies", "target PressStart 1 0", "go"}},
        {"online menu in play", 5, cFlow::FLOW_GAMEPLAY,
         {"resume DLG_RETURN_TO_ONLINE_MAIN", "stop-movies", "controller 4", "target OnStartScreen 1 0", "go"}},
        {"client lost in play", 4, cFlow::FLOW_GAMEPLAY,
         {"resume ONLINE_SESSION_LOST_CLIENT", "suspend ONLINE_SESSION_LOST_CLIENT", "show DlgSaveConfirm"}},
        {"client lost in the menus", 4, cFlow::FLOW_FE,
         {"resume ONLINE_SESSION_LOST_CLIENT", "close DlgExchangingGameData", "close DlgOnHostConfirmCOOPJoin",
          "clear-events", "screen OnStartScreen"}},
        {"host lost in the menus", 3, cFlow::FLOW_FE, {"resume ONLINE_HOST_LOST_CONNECTION", "clear-events"}},
        {"content installed", 2, cFlow::FLOW_GAMEPLAY, {}},
        {"client lost in the game show", 4, cFlow::FLOW_GAME_SHOW,
         {"resume ONLINE_SESSION_LOST_CLIENT", "close DlgExchangingGameData", "close DlgOnHostConfirmCOOPJoin",
          "flush", "cue QuitGame", "leave", "clear-events", "arena-chapter", "arena 4", "stop-movies",
          "controller 4", "snap 1", "reset-minigames", "reset-arena", "screen OnStartScreen"}},
        {"online menu in the game show", 5, cFlow::FLOW_GAME_SHOW,
         {"resume DLG_RETURN_TO_ONLINE_MAIN", "stop-movies", "controller 4", "flush", "cue QuitGame", "leave",
          "clear-events", "arena-chapter", "arena 4", "stop-movies", "controller 4", "snap 1", "reset-minigames",
          "reset-arena", "screen OnStartScreen", "target OnStartScreen 1 0", "go"}},
    };
    for (const tCase& c : cases) {
        cRecordingServices services;
        services.mFlow = c.mFlow;
        cFESynchronizer sync(&services);
        sync.Attach();
        sync.RaiseDialog(c.mKind, 0);
        // The calls made by raising the notice are thrown away here, so the expected lists hold
        // only what the answer causes.
        services.Clear();
        // The key is taken from the notice table, so each row answers exactly the dialog that its
        // own kind has shown.
        EXPECT_TRUE(sync.HandleEvent(Answer(fesync::GetNotice(c.mKind)->mKey, feevents::HASH_OK), 0)) << c.mLabel;
        EXPECT_EQ(services.mCalls, c.mCalls) << c.mLabel;
        EXPECT_EQ(sync.GetRaisedKind(), fesync::NOTICE_NONE) << c.mLabel;
    }
}

TEST_F(FESynchronizerTest, HostLostAnsweredWithClientLostPendingActsAsClientLost) {
    mServices.mFlow = cFlow::FLOW_FE;
    mSync.Attach();
    mSync.RaiseDialog(3, 0);
    mSync.RaiseDialog(10, 0);  // the host-lost notice stays up and waits behind the question
    mSync.RaiseDialog(4, 0);   // the client-lost notice outranks it there
    // Kind 4 does not replace a raised 3, but it does take over the pending place from it. The
    // dialog on screen and the notice waiting behind the question are now different kinds.
    EXPECT_EQ(mSync.GetRaisedKind(), 3);
    EXPECT_EQ(mSync.GetPendingKind(), 4);
    mServices.Clear();
    mSync.HandleEvent(Answer(fedialogkeys::HASH_DLG_ON_HOST_LOST_CONN, feevents::HASH_OK), 0);
    // The resume uses the name of the notice that was on screen, ONLINE_HOST_LOST_CONNECTION. The
    // calls after it are those of a lost client in the menus, which a lost host alone would not
    // make: that would end after "clear-events".
    const tCalls expected = {"resume ONLINE_HOST_LOST_CONNECTION", "close DlgExchangingGameData",
                             "close DlgOnHostConfirmCOOPJoin", "clear-events", "screen OnStartScreen"};
    EXPECT_EQ(mServices.mCalls, expected);
    EXPECT_EQ(mSync.GetPendingKind(), fesync::NOTICE_NONE);
}

TEST_F(FESynchronizerTest, SaveAndQuitQuestionsOfALostClient) {
    struct tCase {
        const char* mLabel;
        uint32_t mKey;
        uint32_t mAnswer;
        int32_t mScreen;
        tCalls mCalls;
    };
    // The two questions lead into each other. Refusing to save asks about quitting, and refusing
    // to quit asks about saving again, with the viewports left as they are. Only a yes resumes
    // them. On the map screen a yes to saving sends that screen an event, and elsewhere it
    // navigates to GameSelect.
    const tCase cases[] = {
        {"save yes", fedialogkeys::HASH_DLG_SAVE_CONFIRM, feevents::HASH_YES, 0,
         {"resume ONLINE_SESSION_LOST_CLIENT", "target GameSelect 1 13", "go"}},
        {"save yes on the map", fedialogkeys::HASH_DLG_SAVE_CONFIRM, feevents::HASH_YES, fesync::SCREEN_MAP_ALL,
         {"resume ONLINE_SESSION_LOST_CLIENT", "screen-event 7 ClientBootSave"}},
        {"save no", fedialogkeys::HASH_DLG_SAVE_CONFIRM, feevents::HASH_NO, 0, {"show DlgQuitGameConfirm"}},
        {"quit yes", fedialogkeys::HASH_DLG_QUIT_GAME_CONFIRM, feevents::HASH_YES, 0,
         {"resume ONLINE_SESSION_LOST_CLIENT", "flush", "cue QuitGame", "close DlgExchangingGameData",
          "close DlgOnHostConfirmCOOPJoin", "target TitleScreen 1 0", "flow 2"}},
        {"quit no", fedialogkeys::HASH_DLG_QUIT_GAME_CONFIRM, feevents::HASH_NO, 0, {"show DlgSaveConfirm"}},
        {"sign-in ok", fedialogkeys::HASH_DLG_NO_PROFILE_SIGN_IN, feevents::HASH_OK, 0, {"sign-in"}},
        {"sign-in cancel", fedialogkeys::HASH_DLG_NO_PROFILE_SIGN_IN, feevents::HASH_CANCEL, 0, {}},
        {"mini pause", fedialogkeys::HASH_DLG_ON_MINI_PAUSE_MENU, feevents::HASH_OK, 0, {}},
    };
    for (const tCase& c : cases) {
        cRecordingServices services;
        services.mScreenId = c.mScreen;
        cFESynchronizer sync(&services);
        // No notice is raised first, so these keys are handled on their own. The event counts as
        // handled even where nothing is called, as with a cancelled sign-in.
        EXPECT_TRUE(sync.HandleEvent(Answer(c.mKey, c.mAnswer), 0)) << c.mLabel;
        EXPECT_EQ(services.mCalls, c.mCalls) << c.mLabel;
    }
    // The purchase dialog is none of the synchroniser's own, so its answer is reported as not
    // handled and is left to others.
    EXPECT_FALSE(mSync.HandleEvent(Answer(fedialogkeys::HASH_DLG_BUY, feevents::HASH_YES), 0));
    // An answer of a notice kind's dialog that is not raised is no notice answer.
    EXPECT_FALSE(mSync.HandleEvent(Answer(fedialogkeys::HASH_DLG_ON_HOST_LOST_CONN, feevents::HASH_OK), 0));
    EXPECT_TRUE(mServices.mCalls.empty());
}

TEST_F(FESynchronizerTest, LaunchFriendsByUserAndAnimationState) {
    struct tCase {
        bool mCanSee;
        int32_t mAnimState;
        tCalls mCalls;
    };
    // The key is consumed in all three rows, also when the animation state keeps the friends list
    // from opening. A user who may not see friends gets the sign-in dialog instead.
    const tCase cases[] = {
        {true, 0, {"show DlgOnFriends"}},
        {true, fesync::NO_FRIENDS_ANIM_STATE, {}},
        {false, 0, {"show DlgNoAccountSignIn"}},
    };
    for (const tCase& c : cases) {
        cRecordingServices services;
        services.mCanSeeFriends = c.mCanSee;
        services.mAnimState = c.mAnimState;
        cFESynchronizer sync(&services);
        EXPECT_TRUE(sync.HandleEvent({6, feevents::HASH_LAUNCH_FRIENDS, 0, 0}, 0));
        EXPECT_EQ(services.mCalls, c.mCalls) << c.mCanSee << " " << c.mAnimState;
    }
}

TEST_F(FESynchronizerTest, QuitTimerFiresOnce) {
    mSync.OnTimer(0);  // never started
    EXPECT_TRUE(mServices.mCalls.empty());
    // A commit with false must not arm the timer. Only a commit with true or a direct start does.
    mSync.OnQuitCommitted(false);
    EXPECT_FALSE(mSync.IsQuitTimerArmed());
    mSync.OnQuitCommitted(true);
    EXPECT_TRUE(mSync.IsQuitTimerArmed());
    // The first tick raises the quit and disarms the timer, so the second one finds nothing to do.
    // Were it still armed, the quit would be raised twice.
    mSync.OnTimer(0);
    mSync.OnTimer(0);
    EXPECT_EQ(mServices.mCalls, (tCalls{"quit-online"}));
    EXPECT_FALSE(mSync.IsQuitTimerArmed());
    // Without an online object the timer still ends, with nothing raised.
    mServices.mOnline = false;
    mServices.Clear();
    mSync.StartQuitTimer();
    mSync.OnTimer(0);
    EXPECT_TRUE(mServices.mCalls.empty());
    EXPECT_FALSE(mSync.IsQuitTimerArmed());
}

TEST_F(FESynchronizerTest, SystemMenuSuspendsAndRestores) {
    struct tCase {
        int32_t mFlow;
        bool mCursor;
        tCalls mOpen;
        tCalls mClose;
    };
    // Opening remembers whether the cursor was shown, and closing restores that, so the second row
    // ends with "cursor 1". The loading flow suspends no viewports, but the resume is sent all the
    // same. The override is released by the owner name it was pushed with.
    const tCase cases[] = {
        {cFlow::FLOW_GAMEPLAY, false, {"suspend SystemMenu", "cursor 1", "override 0 SystemMenu"},
         {"resume SystemMenu", "cursor 0", "release SystemMenu"}},
        {cFlow::FLOW_LOAD_FE, true, {"cursor 1", "override 0 SystemMenu"},
         {"resume SystemMenu", "cursor 1", "release SystemMenu"}},
    };
    for (const tCase& c : cases) {
        cRecordingServices services;
        services.mFlow = c.mFlow;
        services.mCursor = c.mCursor;
        cFESynchronizer sync(&services);
        sync.OnSystemMenu(0);  // not open: nothing
        EXPECT_TRUE(services.mCalls.empty());
        sync.OnSystemMenu(1);
        // The repeated open has to be ignored. The cursor is shown by now, so remembering its
        // state again would make the close leave it on in the first row.
        sync.OnSystemMenu(1);  // already open
        EXPECT_TRUE(sync.IsSystemMenuOpen());
        EXPECT_EQ(services.mCalls, c.mOpen) << c.mFlow;
        services.Clear();
        sync.OnSystemMenu(0);
        EXPECT_FALSE(sync.IsSystemMenuOpen());
        EXPECT_EQ(services.mCalls, c.mClose) << c.mFlow;
    }
    // Without the game only the override is pushed and released.
    mServices.mGame = false;
    mSync.OnSystemMenu(1);
    mSync.OnSystemMenu(0);
    EXPECT_EQ(mServices.mCalls, (tCalls{"override 0 SystemMenu", "release SystemMenu"}));
}

// A screen takes its slot on construction and gives it back on destruction, so the tests steer the
// slots by scope alone. Returning true from the notification keeps it from the screens behind, and
// the counter shows how far it came.
class cKeepingScreen : public cFESyncedScreen {
public:
    bool mKeep = false;
    int32_t mHeard = 0;
    bool OnOnlineNotification(int32_t, const void*) override {
        ++mHeard;
        return mKeep;
    }
};

TEST_F(FESynchronizerTest, TenSyncedScreensAndTheEleventhRefused) {
    // The screens are built without being given a synchroniser, so the slot checks only mean
    // something if the fixture's object is the current one.
    ASSERT_EQ(cFESynchronizer::Get(), &mSync);
    {
        // Array elements are built in index order, so screen i gets slot i. The inner block
        // matters because its end destroys the screens and frees the slots for the check
        // afterwards.
        cKeepingScreen screens[fesync::MAX_SYNCED_SCREENS];
        for (int32_t i = 0; i < fesync::MAX_SYNCED_SCREENS; ++i) EXPECT_EQ(screens[i].GetSyncSlot(), i);
        // With the ten slots taken, the eleventh gets -1. It can still be used as an object, but
        // notifications do not reach it.
        cKeepingScreen eleventh;
        EXPECT_EQ(eleventh.GetSyncSlot(), -1);
        EXPECT_FALSE(mSync.NotifySyncedScreens(20, nullptr));
        EXPECT_EQ(eleventh.mHeard, 0);
        screens[3].mKeep = true;
        // In the first round nobody keeps the notification, so the ten screens hear it and the
        // result is false. In the second, the screen in slot 3 keeps it: slot 2 has now heard two
        // and slot 4 still one.
        EXPECT_TRUE(mSync.NotifySyncedScreens(20, nullptr));
        EXPECT_EQ(screens[2].mHeard, 2);
        EXPECT_EQ(screens[4].mHeard, 1);  // the fourth kept it
    }
    // The screens went: their slots are free again.
    cKeepingScreen again;
    EXPECT_EQ(again.GetSyncSlot(), 0);
    EXPECT_EQ(mSync.AddSyncedScreen(nullptr), -1);
}

TEST_F(FESynchronizerTest, TheMovieSearchDialogHoldsASyncedSlotWhileItShows) {
    {
        // The dialog takes slot 0 by being built, so the screen after it gets slot 1. Both are
        // gone at the end of the block, and the next screen starts at 0 again.
        cFEMovieSearchDialog search;
        EXPECT_EQ(search.GetSyncSlot(), 0);
        cKeepingScreen next;
        EXPECT_EQ(next.GetSyncSlot(), 1);
    }
    cKeepingScreen after;
    EXPECT_EQ(after.GetSyncSlot(), 0);
}

TEST_F(FESynchronizerTest, ExchangingDataDialogShowsOnceAndCloses) {
    EXPECT_FALSE(mSync.IsSyncDialogOpen());
    mSync.ShowExchangingDataDialog();
    EXPECT_TRUE(mSync.IsSyncDialogOpen());
    // The second call finds the dialog open and must not show it again, so the record holds a
    // single "show" line.
    mSync.ShowExchangingDataDialog();  // already open
    mSync.CloseExchangingDataDialog();
    EXPECT_EQ(mServices.mCalls, (tCalls{"show DlgExchangingGameData", "close DlgExchangingGameData"}));
    EXPECT_FALSE(mSync.IsHostConfirmOpen());
}

// The busy tell's order: the first rule that holds decides.
TEST(FESynchronizerBusyTest, BusyRulesInOrder) {
    struct tCase {
        const char* mLabel;
        tFESyncBusyInputs mIn;
        bool mBusy;
    };
    // Each case starts from default inputs, which count as idle, and changes only what it names. A
    // busy result can therefore be traced to the fields set in that row.
    auto with = [](auto set) {
        tFESyncBusyInputs in;
        set(in);
        return in;
    };
    // A playing cinematic counts as busy in play but not in the front end. With a minigame
    // present, state 3 is idle and state 2 is busy, and a front-end movie makes even state 3 busy.
    // The running minigame also has arena kind 4 set and still comes out idle. Among the arena
    // rows, 1 and 6 are busy and 7 is not.
    const tCase cases[] = {
        {"idle", {}, false},
        {"override", with([](auto& i) { i.mBusyOverride = true; }), true},
        {"loading", with([](auto& i) { i.mLoadingState = 2; }), true},
        {"save wrapper", with([](auto& i) { i.mSaveLoadWorking = true; }), true},
        {"file system", with([](auto& i) { i.mFileSystemBusy = true; }), true},
        {"cinematic in play", with([](auto& i) { i.mExclusiveCinematic = true; }), true},
        {"cinematic in the front end", with([](auto& i) {
             i.mExclusiveCinematic = true;
             i.mFlowIsFrontEnd = true;
         }),
         false},
        {"game state", with([](auto& i) { i.mGameStateBusy = true; }), true},
        {"minigame running", with([](auto& i) {
             i.mHasMinigame = true;
             i.mMinigameState = 3;
             i.mArenaKind = 4;
         }),
         false},
        {"minigame not running", with([](auto& i) {
             i.mHasMinigame = true;
             i.mMinigameState = 2;
         }),
         true},
        {"minigame movie", with([](auto& i) {
             i.mHasMinigame = true;
             i.mMinigameState = 3;
             i.mFrontEndMovie = true;
         }),
         true},
        {"arena 1", with([](auto& i) { i.mArenaKind = 1; }), true},
        {"arena 6", with([](auto& i) { i.mArenaKind = 6; }), true},
        {"arena 7", with([](auto& i) { i.mArenaKind = 7; }), false},
    };
    for (const tCase& c : cases) EXPECT_EQ(IsLocalSideBusy(c.mIn), c.mBusy) << c.mLabel;
}

TEST_F(FESynchronizerTest, UpdateTellsBusyAndAsksToHost) {
    mServices.mOnline = false;
    // Without an online object the update makes no call at all, not even to tell the busy state.
    mSync.Update(0.016f);
    EXPECT_TRUE(mServices.mCalls.empty());
    mServices.mOnline = true;
    mServices.mBusy.mLoadingState = 1;
    mSync.Update(0.016f);
    mServices.mBusy.mLoadingState = 0;
    mServices.mSessionReady = true;
    mSync.Update(0.016f);
    mServices.mHosting = true;
    mSync.Update(0.016f);
    // The busy state is told on each update, changed or not, so "busy 0" appears twice. Hosting is
    // asked for after that tell, and only while the session is ready and not yet hosted: the
    // second of the three updates asks, the third no longer does.
    EXPECT_EQ(mServices.mCalls, (tCalls{"busy 1", "busy 0", "host", "busy 0"}));
}

TEST_F(FESynchronizerTest, MatchmakingGoesToTheOnlineObjectOrTheTestSession) {
    struct tCase {
        bool mTesting;
        bool mOnline;
        bool mStarts;
        int32_t mSlot;
        bool mResult;
        tCalls mCalls;
    };
    // Peer-to-peer testing goes first, even when there is an online object, and succeeds although
    // mStarts is false in one of its rows. There slot 0 also shows the search dialog and slot 1
    // does not. Without testing, the result is the search's own answer, or false with no call if
    // nothing is online.
    const tCase cases[] = {
        {false, true, true, 0, true, {"search 2"}},
        {false, true, false, 0, false, {"search 2"}},
        {false, false, true, 0, false, {}},
        {true, false, false, 0, true, {"test-session", "show DlgMovieSearch"}},
        {true, true, true, 1, true, {"test-session"}},
    };
    for (const tCase& c : cases) {
        cRecordingServices services;
        services.mTestingP2P = c.mTesting;
        services.mOnline = c.mOnline;
        services.mSearchStarts = c.mStarts;
        cFESynchronizer sync(&services);
        tFEMatchmakingRequest request;
        request.mGameType = 2;
        request.mSlot = c.mSlot;
        EXPECT_EQ(sync.StartMatchmaking(request), c.mResult) << c.mTesting << c.mOnline << c.mStarts << c.mSlot;
        EXPECT_EQ(services.mCalls, c.mCalls) << c.mTesting << c.mOnline << c.mStarts << c.mSlot;
    }
}

TEST_F(FESynchronizerTest, TheLockerRoomClaimsAControllerAndSwitchesToTheGameShowSet) {
    struct tCase {
        int32_t mController;
        int32_t mScreenSet;
        tCalls mCalls;
    };
    // Options controller 16 makes the first controller be taken, while 2 is left as it is. In
    // screen set 9 the locker room can be shown directly. From set 7 it is made the navigation
    // target before the switch to set 9.
    const tCase cases[] = {
        {16, 9, {"take-controller", "screen OnLockerRoom"}},
        {2, 9, {"screen OnLockerRoom"}},
        {2, 7,
         {"close DlgExchangingGameData", "close DlgOnHostConfirmCOOPJoin", "arena-chapter", "target OnLockerRoom 1 0",
          "screen-set 9"}},
    };
    for (const tCase& c : cases) {
        cRecordingServices services;
        services.mOptionsController = c.mController;
        services.mScreenSet = c.mScreenSet;
        cFESynchronizer sync(&services);
        sync.GoToLockerRoom();
        EXPECT_EQ(services.mCalls, c.mCalls) << c.mController << " " << c.mScreenSet;
    }
}

TEST_F(FESynchronizerTest, ThePartnersPauseMovesTheActiveScreenByWhoPaused) {
    struct tCase {
        const char* mLabel;
        int32_t mScreen;
        bool mHostPaused;
        bool mPaused;
        bool mAtPoker;
        bool mHasScreen;
        tCalls mCalls;
    };
    // On the overlay the mini pause menu appears when exactly one of the two flags is set. With
    // neither nothing happens, and with both the screen steps back. On the other screens a
    // partner's pause exits with 147, and the watch tells the player member before that exit. An
    // unpause goes to the poker table's display or else one step back. Without an active screen no
    // call is made.
    const tCase cases[] = {
        {"overlay, partner pauses", 20, false, true, false, true, {"show DlgOnMiniPauseMenu", "release-gate"}},
        {"overlay, nobody paused", 20, false, false, false, true, {}},
        {"overlay, host unpauses", 20, true, false, false, true, {"show DlgOnMiniPauseMenu", "release-gate"}},
        {"overlay, host paused", 20, true, true, false, true, {"controller 1", "back"}},
        {"pause menu, host paused", 32, true, true, false, true, {"controller 1", "cue PauseMenuDeactivate", "back"}},
        {"screen, partner pauses", 7, false, true, false, true, {"controller 1", "exit 147"}},
        {"watch, partner pauses", 54, false, true, false, true, {"controller 1", "tell-member", "exit 147"}},
        {"unpaused at the poker table", 7, false, false, true, true, {"controller 1", "navigate PokerTableHud"}},
        {"unpaused elsewhere", 7, false, false, false, true, {"controller 1", "back"}},
        {"no active screen", 7, false, true, false, false, {}},
    };
    for (const tCase& c : cases) {
        cRecordingServices services;
        services.mScreenId = c.mScreen;
        services.mHostPaused = c.mHostPaused;
        services.mAtPoker = c.mAtPoker;
        services.mHasScreen = c.mHasScreen;
        cFESynchronizer sync(&services);
        sync.OnRemotePause(c.mPaused);
        EXPECT_EQ(services.mCalls, c.mCalls) << c.mLabel;
    }
}

TEST_F(FESynchronizerTest, ThePartnersResumeAndReadiness) {
    // The mini pause menu is marked open beforehand, so the call below shows no second one and
    // leaves only "release-gate" in the record.
    mServices.mOpen.push_back(fedialogkeys::HASH_DLG_ON_MINI_PAUSE_MENU);
    mSync.ShowMiniPauseMenu();
    mServices.mScreenId = 20;
    // The resume closes the menu and then acts by screen. Screen 20 is sent ShowPauseMenu, while
    // screen 7 is exited with 146, one less than the value used for a partner's pause.
    mSync.OnRemoteResume();
    mServices.mScreenId = 7;
    mSync.OnRemoteResume();
    mServices.mOpen.push_back(fedialogkeys::HASH_DLG_ON_SAFE_WAIT_FOR_REMOTE);
    mServices.mAwaitsReady = true;
    // The wait dialog closes first. The player state is raised only because the local player is
    // waiting for readiness, and the partner is told last.
    mSync.OnRemotePlayerReady();
    EXPECT_EQ(mServices.mCalls,
              (tCalls{"release-gate", "close DlgOnMiniPauseMenu", "screen-event 7 ShowPauseMenu",
                      "close DlgOnMiniPauseMenu", "exit 146", "close DlgOnSafeWaitForRemote", "player-state 4",
                      "ready 0"}));
}

// The game show's start: the minigame whose players reset (given, else the challenge's), the session's
// leave and the kept screen.
TEST_F(FESynchronizerTest, TheGameShowStartEndsTheChallengeByItsFlags) {
    struct tCase {
        const char* mLabel;
        int32_t mChallenge;
        int32_t mMinigame;
        bool mLeave;
        bool mKeepScreen;
        tCalls mHead;  // the calls before the common ones
        bool mGoes;    // the arena state resets and the start screen shows
    };
    // A minigame of -1 means that none was given, so the challenge's is used: 3 gives
    // "reset-players 3", and a given 5 overrides it. Minigame 0 is a real choice and must not be
    // taken for none. The session is left only when asked for, after the players have been reset.
    const tCase cases[] = {
        {"no challenge, nothing given", 11, -1, false, false, {}, true},
        {"the challenge's minigame", 3, -1, false, false, {"reset-players 3"}, true},
        {"the given minigame over the challenge's", 3, 5, true, false, {"reset-players 5", "leave"}, true},
        {"minigame 0 given, screen kept", 11, 0, true, true, {"reset-players 0", "leave"}, false},
    };
    const tCalls common = {"clear-events", "arena-chapter", "arena 4", "stop-movies", "controller 4", "snap 1",
                           "reset-minigames"};
    for (const tCase& c : cases) {
        cRecordingServices services;
        services.mChallenge = c.mChallenge;
        cFESynchronizer sync(&services);
        sync.ReturnToGameShowStart(nullptr, c.mMinigame, c.mLeave, c.mKeepScreen);
        tCalls expected = c.mHead;
        expected.insert(expected.end(), common.begin(), common.end());
        // Keeping the screen drops two steps, not one: the start screen is not shown and the arena
        // state is not reset either.
        if (c.mGoes) expected.insert(expected.end(), {"reset-arena", "screen OnStartScreen"});
        EXPECT_EQ(services.mCalls, expected) << c.mLabel;
    }
}

TEST_F(FESynchronizerTest, NewGamePlusRestartsTheSceneByTheKeptChapterAndLeavesASession) {
    struct tCase {
        bool mKeepChapter;
        bool mInSession;
        tCalls mCalls;
    };
    // The rows switch both flags together. The second adds the safe house chapter before the
    // player status is reset, restarts the scene with 49 instead of 17, and leaves the session
    // after the renderer's second flush. The game update is halted last in both, when the restart
    // has already been requested.
    const tCase cases[] = {
        {false, false,
         {"flush-renderer", "controller 1", "new-game", "reset-status", "carry-over", "clear-state-events",
          "restart 17", "flush-renderer", "halt FESync-NewGamePlus"}},
        {true, true,
         {"flush-renderer", "controller 1", "new-game", "safe-house-chapter", "reset-status", "carry-over",
          "clear-state-events", "restart 49", "flush-renderer", "leave", "halt FESync-NewGamePlus"}},
    };
    for (const tCase& c : cases) {
        cRecordingServices services;
        services.mInSession = c.mInSession;
        cFESynchronizer sync(&services);
        sync.StartNewGamePlus(c.mKeepChapter);
        EXPECT_EQ(services.mCalls, c.mCalls) << c.mKeepChapter << c.mInSession;
    }
}

// This is a plain test without the fixture, so that the synchroniser made in the loop is the only
// one alive and the one the static call finds.
TEST(FESynchronizerRemoteWaitTest, EndingTheRemoteWaitClosesItsDialogAndTellsThePartnerIsReady) {
    struct tCase {
        bool mOpen;
        bool mAwaits;
        tCalls mCalls;
    };
    // The dialog is closed only if it is open, and the negotiation is sent only if the local
    // player awaits it. The partner is told of the readiness in each row, after both.
    const tCase cases[] = {
        {true, false, {"close DlgOnSafeWaitForRemote", "ready 0"}},
        {false, false, {"ready 0"}},
        {true, true, {"close DlgOnSafeWaitForRemote", "negotiate", "ready 0"}},
    };
    for (const tCase& c : cases) {
        cRecordingServices services;
        services.mAwaitsNegotiation = c.mAwaits;
        // The dialog is marked open directly, so the record starts empty and holds only what
        // ending the wait does.
        if (c.mOpen) services.mOpen.push_back(fedialogkeys::HASH_DLG_ON_SAFE_WAIT_FOR_REMOTE);
        cFESynchronizer sync(&services);
        ASSERT_EQ(cFESynchronizer::Get(), &sync);
        cFESynchronizer::EndRemoteWait(nullptr);
        EXPECT_EQ(services.mCalls, c.mCalls) << c.mOpen << c.mAwaits;
    }
}

// The game's stand-in logs each change of the busy state once.
TEST(FESynchronizerBusyTest, StandInKeepsTheToldState) {
    // The base class is used here without a recorder. Being told the same state again must leave
    // it as it is, and only the later false changes it back.
    cFESyncServices services;
    services.TellBusy(true);
    EXPECT_TRUE(services.GetToldBusy());
    services.TellBusy(true);
    services.TellBusy(false);
    EXPECT_FALSE(services.GetToldBusy());
}

}  // namespace
