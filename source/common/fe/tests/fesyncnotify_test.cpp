// The synchroniser's online side over recording services: the notifications by kind, the invite's states
// with their give-ups, the join confirmation, the presence and the bounded readers of what peers send.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "library/frontendlib/common/fedialogmanager.h"
#include "library/systemlib/common/hash.h"
#include "source/common/fe/fedialogkeys.h"
#include "source/common/fe/feeventnames.h"
#include "source/common/fe/fesynchronizer.h"
#include "source/common/flow/flow.h"

namespace {

// Turns a dialog key back into its readable name by a linear search of the key table. A key that
// is not in the table comes out as its decimal number, so an unexpected dialog still leaves a line
// that can be told apart in a failure.
std::string DialogName(uint32_t key) {
    for (const tFEName& name : fedialogkeys::KEYS)
        if (name.mHash == key) return name.mText;
    return std::to_string(key);
}

// Hashes are one-way, so the name is found by hashing each candidate text and comparing. Only
// these five names are known; other hashes print as decimal numbers. The join confirmation cases
// expect the decimal form for "Yes", "No" and "SetToPrivate", so adding one of those names here
// would break them.
std::string EventName(uint32_t hash) {
    for (const char* text : {"StopMovie", "ProfileChange", "GameInvites", "PressStart", "TitleScreen"})
        if (HashName(text) == hash) return text;
    return std::to_string(hash);
}

// The online side's calls as lines, in order; the game's state is set by the test.
class cRecordingOnline : public cFESyncServices {
public:
    // Calls are kept in the order they arrive. Several tests compare the whole vector, so an
    // extra, missing or reordered line fails them; they clear it first to leave out the calls made
    // while setting up.
    std::vector<std::string> mCalls;
    // The defaults describe a signed-in player with privileges on the title screen, in co-op mode
    // and acting as session host. A test changes only what its case is about, so altering a
    // default here changes the setting of many rows that do not mention it.
    int32_t mFlow = cFlow::FLOW_FE;
    int32_t mScreen = fesync::SCREEN_TITLE;
    int32_t mSelection = 0;
    bool mSignedIn = true;
    bool mPrivileges = true;
    bool mCoop = true;
    bool mClient = true;
    bool mHost = true;
    // Both invite queries start out unanswered, so an invite that reaches one of them waits there
    // until the test sets the flag or the query's time runs out.
    bool mTypeKnown = false;
    bool mDetailsKnown = false;
    bool mPresenceAccepted = true;
    int32_t mChapter = fesync::PRESENCE_MAIN_MENU;
    int32_t mPlayers = 1;
    int32_t mDay = 1;
    bool mSession = false;
    bool mPublic = true;
    bool mQuiet = false;
    std::vector<uint32_t> mOpen;

    void Add(const std::string& line) { mCalls.push_back(line); }
    int32_t GetFlow() override { return mFlow; }
    int32_t GetActiveScreenId() override { return mScreen; }
    void SuspendViewports(const char* name) override { Add(std::string("suspend ") + name); }
    void ResumeViewports(const char* name) override { Add(std::string("resume ") + name); }
    // Reports each dialog as shown. The word "show" and the blank after it are what FirstShown
    // searches for, so the two must change together.
    bool ShowDialog(uint32_t key, cFEEventHandler*, const char*) override {
        Add("show " + DialogName(key));
        mOpen.push_back(key);
        return true;
    }
    void CloseDialog(uint32_t key, cFEEventHandler*) override { Add("close " + DialogName(key)); }
    // Answers no even for a dialog recorded as shown, so what the tests see of open dialogs comes
    // from the synchroniser's own state, not from this answer.
    bool IsDialogOpen(uint32_t) override { return false; }
    void SetNavigationTarget(uint32_t name, const tFENavParams&) override { Add("target " + EventName(name)); }
    void GoToTarget() override { Add("go"); }
    void SetFlow(int32_t flow) override { Add("flow " + std::to_string(flow)); }
    void SendToActiveScreen(const tFEEventRecord& event) override {
        Add("screen-event " + EventName(event.mNameHash) + " " + std::to_string(event.mValue));
    }
    void StopMovies() override { Add("stop-movies"); }
    void PostAudioCue(const char* cue) override { Add(std::string("cue ") + cue); }
    bool HasOnline() override { return true; }
    // Leaves no line, so busy reports do not disturb the tests that compare the whole list of
    // calls.
    void TellBusy(bool) override {}
    tFESyncBusyInputs ReadBusyInputs() override { return {}; }
    void StartHosting() override { Add("host"); }
    void RaiseQuitOnline() override { Add("quit-online"); }
    bool IsLoadingBlocking() override { return false; }
    bool IsScreenMoviePlaying() override { return true; }
    int32_t GetGameSelectState() override { return mSelection; }
    bool IsMinigameCurrent() override { return false; }
    void StopCinematic() override { Add("stop-cinematic"); }
    bool IsTestingPeerToPeer() override { return false; }
    void ForgetSaveDevice() override { Add("forget-device"); }
    void RecheckFileSystem() override { Add("recheck"); }
    void SetPrivacy(int32_t privacy) override { Add("privacy " + std::to_string(privacy)); }
    void RestartMinigame() override { Add("restart-minigame"); }
    void RaiseJoinSyncPoint(int32_t kind) override { Add("sync-point " + std::to_string(kind)); }
    void RaiseQuitOnlineFor(int32_t reason) override { Add("quit-online " + std::to_string(reason)); }
    void SwitchScreenSet(int32_t set) override { Add("screen-set " + std::to_string(set)); }
    void QuitOnlineGame() override { Add("quit-online-game"); }
    bool IsCoopMode() override { return mCoop; }
    bool HasSessionClient() override { return mClient; }
    bool IsSessionHost() override { return mHost; }
    bool IsSignedIn(int32_t) override { return mSignedIn; }
    bool HasOnlinePrivileges(int32_t) override { return mPrivileges; }
    bool QueryInviteType(int32_t) override { return mTypeKnown; }
    bool QueryInviteDetails(int32_t, int32_t) override { return mDetailsKnown; }
    void ContinueSession() override { Add("continue-session"); }
    // The answer passes through EventName, which does not know the dialog answers, so the line
    // ends in the decimal hash of the answer.
    void ConfirmAcceptClient(uint32_t answer) override { Add("confirm-client " + EventName(answer)); }
    void ResetGameplayTraffic() override { Add("reset-traffic"); }
    // Records the size alone and accepts the packet. A packet the synchroniser refuses is
    // therefore seen by the absence of this line.
    bool HandPacketToClient(const uint8_t*, int32_t size) override {
        Add("packet " + std::to_string(size));
        return true;
    }
    void ForwardToLinkManager(const tOnlineNotification&) override { Add("link-payload"); }
    void LeaveNetworkGame() override { Add("leave"); }
    void CreateOnlineSession(const tMatchmakingRecord& record) override {
        Add("create " + std::to_string(record.mCreate) + " " + std::to_string(record.mGameType));
    }
    // The attempt is recorded before the result is returned, so a refused presence still counts as
    // one call. The retry check at the end of the presence test depends on that.
    bool SetRichPresence(int32_t user, int32_t mode, int32_t value) override {
        Add("presence " + std::to_string(user) + " " + std::to_string(mode) + " " + std::to_string(value));
        return mPresenceAccepted;
    }
    int32_t GetPresenceChapter() override { return mChapter; }
    int32_t GetPresenceDay() override { return mDay; }
    int32_t GetSessionPlayerCount() override { return mPlayers; }
    bool IsCoopSessionReady() override { return mSession; }
    bool IsSessionPublic() override { return mPublic; }
    bool IsOverlayQuiet() override { return mQuiet; }
    void AddOnCallOverlay() override { Add("on-call add"); }
    void RemoveOnCallOverlay() override { Add("on-call remove"); }
};

using tCalls = std::vector<std::string>;

// Builds a notification from the fields most kinds need. The user and the packet keep their
// initial values, and a test that needs them sets them afterwards. For example, Note(48, 4, 6) is
// kind 48 with 4 in the first word and the reason 6 in the second.
tOnlineNotification Note(int32_t kind, int32_t word0 = 0, int32_t word1 = 0, uint8_t flag = 0) {
    tOnlineNotification note;
    note.mKind = kind;
    note.mWords[0] = word0;
    note.mWords[1] = word1;
    note.mFlag = flag;
    return note;
}

// Builds the event a dialog sends when it is answered: the dialog's key, then the hash of the
// chosen answer. The cast is written out because braces reject a narrowing conversion from
// unsigned to signed; a hash with its top bit set becomes negative but keeps its bits.
tFEEventRecord Answer(uint32_t key, uint32_t answer) {
    return {cFEDialogManager::EVENT_KIND_ANSWER, key, static_cast<int32_t>(answer), 0};
}

// The first dialog the calls show, "" for none.
std::string FirstShown(const tCalls& calls) {
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. "show DlgSystemBusy" gives "DlgSystemBusy" once the five leading characters are cut,
    // while "close DlgSystemBusy" is passed over.
    for (const std::string& call : calls)
        if (call.rfind("show ", 0) == 0) return call.substr(5);
    return "";
}

class FESyncNotifyTest : public ::testing::Test {
protected:
    // The recorder must stay declared before the synchroniser, which is given its address: members
    // are built in this order and destroyed in reverse. GoogleTest makes a new fixture for each
    // test, so nothing carries over from one to the next.
    cRecordingOnline mOnline;
    cFESynchronizer mSync{&mOnline};
};

// Each kind in its setting: whether it is handled, the notice it raises and the dialog it shows first.
TEST_F(FESyncNotifyTest, EachNotificationKindActsAsItsRuleSays) {
    // One row: the notification, the game's setting when it arrives and the results expected.
    // Handled and raised are separate results, because a kind can be handled without raising a
    // notice.
    struct tCase {
        const char* mWhat;
        tOnlineNotification mNote;
        int32_t mFlow;
        int32_t mScreen;
        int32_t mSelection;
        bool mHandled;
        int32_t mRaised;
        const char* mFirstShown;
        const char* mCall;  // a call the kind must make, "" for none
    };
    using namespace fesync;
    // Rows that share a kind show what decides the outcome. Note(0, 1) is a sign-out and raises
    // the logout notice on the title; with the flag set it is a sign-in and raises nothing. On
    // game select the same sign-out raises the notice in state 1 but not in state 0. The row for
    // reason 9 relies on the recorder being host by default. Only the unlisted kinds, 7 and -3,
    // are reported as not handled.
    const tCase cases[] = {
        {"signed out on the title", Note(0, 1), cFlow::FLOW_FE, SCREEN_TITLE, 0, true, NOTICE_LOGOUT,
         "DlgOnSignedOut", "screen-event StopMovie 0"},
        {"signed out on game select, state 0", Note(0, 1), cFlow::FLOW_FE, SCREEN_GAME_SELECT, 0, true, NOTICE_NONE, "",
         ""},
        {"signed out on game select, state 1", Note(0, 1), cFlow::FLOW_FE, SCREEN_GAME_SELECT, 1, true, NOTICE_LOGOUT,
         "DlgOnSignedOut", ""},
        {"signed out on a screen outside the list", Note(0, 1), cFlow::FLOW_FE, 30, 0, true, NOTICE_NONE, "", ""},
        {"signed in", Note(0, 1, 0, 1), cFlow::FLOW_FE, SCREEN_TITLE, 0, true, NOTICE_NONE, "", ""},
        {"sign-in sub-kind 2", Note(0, 2), cFlow::FLOW_FE, SCREEN_TITLE, 0, true, NOTICE_NONE, "", ""},
        {"signed out in a game show", Note(0, 1), cFlow::FLOW_GAME_SHOW, 70, 0, true, NOTICE_ONLINE_MENU,
         "DlgOnMatchmakingError", "quit-online"},
        {"signed out in play, alone", Note(0, 1), cFlow::FLOW_GAMEPLAY, 20, 0, true, NOTICE_NONE, "", "quit-online 0"},
        {"invite in play", Note(5), cFlow::FLOW_GAMEPLAY, 20, 0, true, NOTICE_NONE, "DlgLostProgress", ""},
        {"invite on the locker room", Note(5), cFlow::FLOW_FE, SCREEN_LOCKER_ROOM, 0, true, NOTICE_NONE,
         "DlgLostProgress", ""},
        {"invite on the title", Note(5), cFlow::FLOW_FE, SCREEN_TITLE, 0, true, NOTICE_NONE, "", ""},
        {"server disconnect", Note(16), cFlow::FLOW_FE, SCREEN_TITLE, 0, true, NOTICE_NONE, "", ""},
        {"profile changed", Note(20), cFlow::FLOW_FE, SCREEN_TITLE, 0, true, NOTICE_PROFILE, "DlgOnSignedOut",
         "forget-device"},
        {"profile changed on press start", Note(20), cFlow::FLOW_FE, SCREEN_PRESS_START, 0, true, NOTICE_NONE, "",
         "screen-event ProfileChange 0"},
        {"content installed", Note(21), cFlow::FLOW_FE, SCREEN_TITLE, 0, true, NOTICE_DLC_INSTALLED,
         "DlgOnDLCInstalled", ""},
        {"content removed in play", Note(22), cFlow::FLOW_GAMEPLAY, 20, 0, true, NOTICE_DLC_REMOVED, "DlgOnDLCRemoved",
         "stop-cinematic"},
        {"content removed on press start", Note(22), cFlow::FLOW_FE, SCREEN_PRESS_START, 0, true, NOTICE_NONE, "",
         "recheck"},
        {"link payload", Note(45, 0, 0, 1), cFlow::FLOW_GAMEPLAY, 20, 0, true, NOTICE_NONE, "", "link-payload"},
        {"member left, reason 6", Note(48, 4, 6), cFlow::FLOW_GAMEPLAY, 20, 0, true, NOTICE_SESSION_LOST_CLIENT,
         "DlgOnClientLostConn", "leave"},
        {"member left, reason 8", Note(48, 4, 8), cFlow::FLOW_GAMEPLAY, 20, 0, true, NOTICE_HOST_LOST_CONNECTION,
         "DlgOnHostLostConn", ""},
        {"member left, reason 9 on the host", Note(48, 4, 9), cFlow::FLOW_GAMEPLAY, 20, 0, true,
         NOTICE_HOST_LOST_CONNECTION, "DlgOnHostLostConn", ""},
        {"join request in play", Note(49, 0, 0, 1), cFlow::FLOW_GAMEPLAY, 20, 0, true, NOTICE_NONE,
         "DlgExchangingGameData", "resume ConfirmToAcceptClient"},
        {"join request without its flag", Note(49), cFlow::FLOW_GAMEPLAY, 20, 0, true, NOTICE_NONE, "", ""},
        {"join request in the front end", Note(49, 0, 0, 1), cFlow::FLOW_FE, 70, 0, true, NOTICE_NONE,
         "DlgEstablishingConnMesh", "continue-session"},
        {"mesh formed", Note(50), cFlow::FLOW_FE, 70, 0, true, NOTICE_NONE, "DlgEstablishingConnMesh",
         "cue DlgEstablishingConnMeshEnter"},
        {"host migration 0", Note(54, 0), cFlow::FLOW_GAMEPLAY, 20, 0, true, NOTICE_NONE, "DlgSystemBusy",
         "reset-traffic"},
        {"host migration 2", Note(54, 2), cFlow::FLOW_GAMEPLAY, 20, 0, true, NOTICE_NONE, "", "restart-minigame"},
        {"host migration 1", Note(54, 1), cFlow::FLOW_GAMEPLAY, 20, 0, true, NOTICE_NONE, "", "resume HOST MIGRATION"},
        {"join completed", Note(55), cFlow::FLOW_GAMEPLAY, 20, 0, true, NOTICE_NONE, "", "sync-point 10"},
        {"start game", Note(57), cFlow::FLOW_GAMEPLAY, 20, 0, true, NOTICE_NONE, "", ""},
        {"join declined", Note(59), cFlow::FLOW_FE, 70, 0, true, NOTICE_NONE, "", "quit-online 2"},
        {"a kind not listed", Note(7), cFlow::FLOW_FE, SCREEN_TITLE, 0, false, NOTICE_NONE, "", ""},
        {"a negative kind", Note(-3), cFlow::FLOW_FE, SCREEN_TITLE, 0, false, NOTICE_NONE, "", ""},
    };
    for (const tCase& c : cases) {
        // Each row gets its own recorder and synchroniser, because a notice or an invite left over
        // from one row would change how the next notification is treated.
        cRecordingOnline online;
        online.mFlow = c.mFlow;
        online.mScreen = c.mScreen;
        online.mSelection = c.mSelection;
        cFESynchronizer sync(&online);
        EXPECT_EQ(sync.OnOnlineNotification(c.mNote), c.mHandled) << c.mWhat;
        EXPECT_EQ(sync.GetRaisedKind(), c.mRaised) << c.mWhat;
        EXPECT_EQ(FirstShown(online.mCalls), c.mFirstShown) << c.mWhat;
        // The named call may stand anywhere in the list, since a kind can make other calls around
        // it. Rows with an empty text leave the calls unchecked apart from the first dialog shown.
        if (*c.mCall != '\0')
            EXPECT_NE(std::find(online.mCalls.begin(), online.mCalls.end(), c.mCall), online.mCalls.end()) << c.mWhat;
    }
}

// An accepted invite: without sign-in or privileges only their dialogs show; during play the player is
// asked first, and "No" leaves the game as it was with the notice that waited shown.
TEST_F(FESyncNotifyTest, AnInviteAskedInPlayWaitsForTheAnswerAndOnTheTitleStartsAtOnce) {
    // Only the sign-in is missing here, as the privileges are still granted, so the dialog that
    // follows can be put down to the sign-in check alone.
    mOnline.mSignedIn = false;
    mSync.OnOnlineNotification(Note(5));
    EXPECT_EQ(FirstShown(mOnline.mCalls), "DlgOnMatchmakingError");
    mOnline.mSignedIn = true;
    mOnline.mPrivileges = false;
    // FirstShown returns the earliest dialog in the list, so without this the sign-in dialog would
    // be found again in place of the privileges one.
    mOnline.mCalls.clear();
    mSync.OnOnlineNotification(Note(5));
    EXPECT_EQ(FirstShown(mOnline.mCalls), "DlgInsufficientOnlinePrivileges");
    // Neither refusal may leave an invite in progress, or the next one would be ignored as a
    // second invite.
    EXPECT_EQ(mSync.GetInviteState(), fesync::INVITE_IDLE);

    mOnline.mPrivileges = true;
    mOnline.mFlow = cFlow::FLOW_GAMEPLAY;
    tOnlineNotification invite = Note(5);
    // A user set by the test lets the later checks show whose invite is held: 1 here, and still 1
    // after a second invite for user 2 arrives.
    invite.mUser = 1;
    mSync.OnOnlineNotification(invite);
    EXPECT_TRUE(mSync.IsAcceptInvitePending());
    EXPECT_EQ(mSync.GetInviteUser(), 1);
    mSync.RaiseDialog(fesync::NOTICE_ONLINE_MENU, 0);  // kept behind the question
    // From here the list holds only what the answer "No" causes, which is what the search for
    // "quit-online-game" below must cover.
    mOnline.mCalls.clear();
    mSync.HandleEvent(Answer(fedialogkeys::HASH_DLG_LOST_PROGRESS, feevents::HASH_NO), 0);
    EXPECT_EQ(mSync.GetInviteState(), fesync::INVITE_IDLE);
    EXPECT_EQ(mSync.GetRaisedKind(), fesync::NOTICE_ONLINE_MENU);
    EXPECT_EQ(std::find(mOnline.mCalls.begin(), mOnline.mCalls.end(), "quit-online-game"), mOnline.mCalls.end());

    // On the title there is no progress to lose, so the same invite goes straight to the received
    // state with no question asked.
    mOnline.mFlow = cFlow::FLOW_FE;
    mOnline.mScreen = fesync::SCREEN_TITLE;
    mSync.OnOnlineNotification(invite);
    EXPECT_EQ(mSync.GetInviteState(), fesync::INVITE_RECEIVED);
    // A second invite while one is in progress is ignored.
    invite.mUser = 2;
    mSync.OnOnlineNotification(invite);
    EXPECT_EQ(mSync.GetInviteUser(), 1);
}

// The invite's way from play to the invited session: each state's line in order, and each query's
// give-up after ten seconds.
TEST_F(FESyncNotifyTest, TheInviteStatesLogInOrderAndEachQueryGivesUpAfterTenSeconds) {
    // The setting and time given to one update, and the state expected after it.
    struct tStep {
        int32_t mFlow;
        int32_t mScreen;
        float mSeconds;
        int32_t mState;
    };
    // One update moves the invite on by at most one state. It holds in the wait for the front end
    // while that is loading, then passes through quitting and the profile switch once the flow is
    // there. Press start brings it to the wait for the title, and the title screen starts the type
    // query.
    const tStep toTitle[] = {
        {cFlow::FLOW_GAMEPLAY, 20, 0.1f, fesync::INVITE_WAIT_FOR_FE},
        {cFlow::FLOW_LOAD_FE, 20, 0.1f, fesync::INVITE_WAIT_FOR_FE},
        {cFlow::FLOW_FE, 30, 0.1f, fesync::INVITE_QUITTING},
        {cFlow::FLOW_FE, 30, 0.1f, fesync::INVITE_SWITCH_PROFILE},
        {cFlow::FLOW_FE, fesync::SCREEN_PRESS_START, 0.1f, fesync::INVITE_WAIT_FOR_TITLE},
        {cFlow::FLOW_FE, fesync::SCREEN_TITLE, 0.1f, fesync::INVITE_GETTING_TYPE},
    };
    // Capture starts before the invite arrives so that no state line is missed. It must be closed
    // by GetCapturedStdout below, and what is printed in between does not reach the console.
    testing::internal::CaptureStdout();
    mOnline.mFlow = cFlow::FLOW_GAMEPLAY;
    mSync.OnOnlineNotification(Note(5));
    mSync.HandleEvent(Answer(fedialogkeys::HASH_DLG_LOST_PROGRESS, feevents::HASH_YES), 0);
    // The steps below assume this starting state, so the test stops here if the answer "Yes" did
    // not lead to it.
    ASSERT_EQ(mSync.GetInviteState(), fesync::INVITE_RECEIVED);
    for (const tStep& step : toTitle) {
        mOnline.mFlow = step.mFlow;
        mOnline.mScreen = step.mScreen;
        mSync.UpdateInvite(step.mSeconds);
        EXPECT_EQ(mSync.GetInviteState(), step.mState);
    }
    // The type query: 9.9 seconds are not enough, 10 give up.
    for (int32_t n = 0; n < 99; ++n) mSync.UpdateInvite(0.1f);
    // Ninety-nine updates of 0.1 make 9.9 seconds, still under the limit, so the query must be
    // waiting.
    EXPECT_EQ(mSync.GetInviteState(), fesync::INVITE_GETTING_TYPE);
    mOnline.mCalls.clear();
    // A step of 0.2 goes clearly past ten seconds, to about 10.1. Many additions of 0.1 in
    // floating point carry a small rounding error, so a last step of 0.1 would land too close to
    // the limit to rely on.
    mSync.UpdateInvite(0.2f);
    EXPECT_EQ(mSync.GetInviteState(), fesync::INVITE_IDLE);
    // Giving up must first take down the busy dialog and then show the message, with no other call
    // in between.
    EXPECT_EQ(mOnline.mCalls, (tCalls{"close DlgSystemBusy", "show DlgGenericOk"}));
    const std::string log = testing::internal::GetCapturedStdout();
    const char* lines[] = {
        "INVITESTATE_RECEIVED_INVITE\n", "INVITESTATE_QUITING_ONLINE_GAME\n", "INVITESTATE_SWITCH_PROFILE_LOADING\n",
        "INVITESTATE_GETTING_INVITE_TYPE -- Check Game Invite Type Failed\n"};
    size_t at = 0;
    for (const char* line : lines) {
        // Each search starts where the previous line was found, which checks the order as well as
        // the presence. Once a line is missing the position is npos, and the searches after it
        // fail too.
        at = log.find(std::string("cFESynchronizer::UpdateInvite() - ") + line, at);
        EXPECT_NE(at, std::string::npos) << line;
    }

    // From the title again, the type known: the detail query, then done once details come.
    mSync.OnOnlineNotification(Note(5));
    // A new invite is taken only because giving up returned the state to idle.
    ASSERT_EQ(mSync.GetInviteState(), fesync::INVITE_RECEIVED);
    mOnline.mTypeKnown = true;
    // The states after each of the ten updates. The first 7 comes at n = 5, when the known type
    // lets the invite move on to the detail query. It stays 7 at n = 6 because the details are
    // known only from n = 7, which gives 8; then 9 is reached and kept.
    const int32_t expected[] = {2, 3, 4, 5, 6, 7, 7, 8, 9, 9};
    for (int32_t n = 0; n < 10; ++n) {
        mOnline.mFlow = cFlow::FLOW_FE;
        // Press start for the first four updates holds the invite before the title; the title at n
        // = 4 lets it begin the type query.
        mOnline.mScreen = n < 4 ? fesync::SCREEN_PRESS_START : fesync::SCREEN_TITLE;
        mOnline.mDetailsKnown = n >= 7;
        mSync.UpdateInvite(0.1f);
        EXPECT_EQ(mSync.GetInviteState(), expected[n]) << n;
    }
    // A detail query that never answers gives up after ten seconds of its own.
    cRecordingOnline online;
    // The type is answered at once while the details stay unknown, so the invite passes the first
    // query and waits in the second.
    online.mTypeKnown = true;
    cFESynchronizer sync(&online);
    sync.OnOnlineNotification(Note(5));
    for (int32_t screen : {30, 30, fesync::SCREEN_PRESS_START, fesync::SCREEN_PRESS_START, fesync::SCREEN_TITLE,
                           fesync::SCREEN_TITLE}) {
        online.mScreen = screen;
        // States advance even when no time passes, so the six updates reach the detail query with
        // nothing yet on its clock.
        sync.UpdateInvite(0.0f);
    }
    ASSERT_EQ(sync.GetInviteState(), fesync::INVITE_GETTING_DETAIL);
    sync.UpdateInvite(9.5f);
    EXPECT_EQ(sync.GetInviteState(), fesync::INVITE_GETTING_DETAIL);
    // 9.5 and 0.5 are exact in floating point and add up to exactly 10, so this shows that the
    // limit itself already gives up, not only a time beyond it.
    sync.UpdateInvite(0.5f);
    EXPECT_EQ(sync.GetInviteState(), fesync::INVITE_IDLE);
}

// The host's join confirmation: shown once with the name as text, the answers each do their part.
TEST_F(FESyncNotifyTest, TheJoinConfirmationShowsOnceAndItsAnswersCarryOn) {
    // A name with format directives is an argument, never the format.
    mSync.ShowJoinConfirmation("%s%n%x");
    mSync.ShowJoinConfirmation("Another");
    // One suspend and one dialog for two requests: the second name adds no call while the first
    // confirmation is open.
    EXPECT_EQ(mOnline.mCalls, (tCalls{"suspend ON_HOST_CONFIRM_COOP_JOIN", "show DlgOnHostConfirmCOOPJoin"}));
    struct tCase {
        const char* mAnswer;
        tCalls mExpected;
    };
    // The order within each list matters. "SetToPrivate" changes the privacy before the client is
    // answered. "Yes" resumes the viewports held for the question before suspending them again
    // under another name for the data exchange.
    const tCase cases[] = {
        {"No", {"resume ON_HOST_CONFIRM_COOP_JOIN", "confirm-client " + std::to_string(HashName("No"))}},
        {"SetToPrivate",
         {"resume ON_HOST_CONFIRM_COOP_JOIN", "privacy 1", "confirm-client " + std::to_string(HashName("SetToPrivate"))}},
        {"Yes",
         {"resume ON_HOST_CONFIRM_COOP_JOIN", "confirm-client " + std::to_string(HashName("Yes")),
          "suspend EXCHANGING_DATA", "show DlgExchangingGameData"}},
    };
    for (const tCase& c : cases) {
        cRecordingOnline online;
        cFESynchronizer sync(&online);
        sync.ShowJoinConfirmation("Ann");
        // Drops the suspend and the dialog made by opening the confirmation, so the comparison
        // covers the answer alone.
        online.mCalls.clear();
        EXPECT_TRUE(sync.HandleEvent(Answer(fedialogkeys::HASH_DLG_ON_HOST_CONFIRM_COOP_JOIN, HashName(c.mAnswer)), 0));
        EXPECT_EQ(online.mCalls, c.mExpected) << c.mAnswer;
        EXPECT_FALSE(sync.IsJoinConfirmationOpen());
    }
    // Hiding an open confirmation releases the joining player and resumes once; a closed one is left.
    mOnline.mCalls.clear();
    // The fixture's own confirmation is still open from the start of the test, because the loop
    // answered only its own synchronisers. The first call closes it and the second must add
    // nothing to the list.
    mSync.HideJoinConfirmation();
    mSync.HideJoinConfirmation();
    EXPECT_EQ(mOnline.mCalls,
              (tCalls{"on-call remove", "resume ON_HOST_CONFIRM_COOP_JOIN", "close DlgOnHostConfirmCOOPJoin"}));
}

// Time adds up over updates, and a presence is considered only when ten seconds are reached. At
// that tick it is sent if it differs from the last one told or was marked dirty.
TEST_F(FESyncNotifyTest, PresenceIsSentEveryTenSecondsOnlyWhenItChangedOrWasMarkedDirty) {
    struct tStep {
        float mSeconds;
        bool mDirty;
        bool mSent;
    };
    // 9.9 sends nothing, and 0.1 more reaches ten and sends the first presence. Ten further
    // seconds with nothing changed send nothing. A mark made at five seconds does not send early
    // but waits for the tick five seconds later, and the last row shows that the mark was used up
    // by that send.
    const tStep steps[] = {{9.9f, false, false}, {0.1f, false, true}, {10.0f, false, false},
                           {5.0f, true, false},  {5.0f, false, true}, {10.0f, false, false}};
    for (const tStep& step : steps) {
        mOnline.mCalls.clear();
        if (step.mDirty) mSync.MarkPresenceDirty();
        mSync.UpdatePresence(step.mSeconds);
        EXPECT_EQ(mOnline.mCalls.size(), step.mSent ? 1u : 0u) << step.mSeconds;
    }
    // A context the platform refused is sent again at the next tick.
    mOnline.mChapter = fesync::PRESENCE_ARENA;
    mOnline.mPresenceAccepted = false;
    mOnline.mCalls.clear();
    mSync.MarkPresenceDirty();
    mSync.UpdatePresence(10.0f);
    // Nothing is marked dirty before this tick, so the second call can come only from the first
    // having been refused.
    mSync.UpdatePresence(10.0f);
    EXPECT_EQ(mOnline.mCalls.size(), 2u);
}

// The on-call layout: the quiet in-game overlay takes none; it is removed once, only while shown.
TEST_F(FESyncNotifyTest, TheOnCallLayoutGoesUpUnlessTheOverlayIsQuietAndComesDownOnce) {
    // A screen with its overlay setting, and the calls expected from one hide, one show and two
    // more hides.
    struct tCase {
        int32_t mScreen;
        bool mQuiet;
        tCalls mExpected;
    };
    // Showing on the quiet overlay makes no add call but still counts as shown, so the next hide
    // sends its one remove. The other rows show that quiet matters only on the in-game overlay:
    // the title adds the layout even with quiet set.
    const tCase cases[] = {
        {fesync::SCREEN_IG_OVERLAY, true, {"on-call remove"}},
        {fesync::SCREEN_IG_OVERLAY, false, {"on-call add", "on-call remove"}},
        {fesync::SCREEN_TITLE, true, {"on-call add", "on-call remove"}},
    };
    for (const tCase& c : cases) {
        cRecordingOnline online;
        online.mScreen = c.mScreen;
        online.mQuiet = c.mQuiet;
        cFESynchronizer sync(&online);
        // Hiding before anything was shown must make no call, which is why no list begins with a
        // remove followed by an add.
        sync.HideOnCall();
        sync.ShowOnCall();
        sync.HideOnCall();
        sync.HideOnCall();
        EXPECT_EQ(online.mCalls, c.mExpected) << c.mScreen << c.mQuiet;
    }
}

// The mode each setting tells, -1 for none.
TEST_F(FESyncNotifyTest, PresenceModesFollowTheChapterTheSessionAndTheDay) {
    // The inputs that choose a presence mode: chapter, flow, player count, day, and whether there
    // is a co-op session, who hosts it and whether it is public.
    struct tCase {
        int32_t mChapter, mFlow, mPlayers, mDay;
        bool mSession, mHost, mPublic;
        int32_t mMode;
    };
    using fesync::PRESENCE_ARENA;
    const int32_t FE = cFlow::FLOW_FE, SHOW = cFlow::FLOW_GAME_SHOW, PLAY = cFlow::FLOW_GAMEPLAY;
    // Take chapter 2 in a session with one player. On day 3 a guest gives 4 and the host of a
    // public session 5, but a private session puts the host back to 4. On day 5 guest and host
    // give 6 and 7. With no session the same chapter tells nothing, -1.
    const tCase cases[] = {
        {fesync::PRESENCE_NO_PLAYER, FE, 1, 1, false, false, true, -1},
        {fesync::PRESENCE_MAIN_MENU, FE, 1, 1, false, false, true, 0},
        {PRESENCE_ARENA, SHOW, 1, 1, true, false, true, 1},
        {PRESENCE_ARENA, SHOW, 2, 1, true, true, true, 2},
        {PRESENCE_ARENA, PLAY, 1, 1, false, false, true, 0},
        {PRESENCE_ARENA, PLAY, 1, 1, true, false, true, 3},
        {2, PLAY, 1, 2, false, true, true, -1},
        {2, PLAY, 2, 2, true, true, true, 8},
        {2, PLAY, 2, 5, true, false, true, 9},
        {2, PLAY, 1, 3, true, false, true, 4},
        {2, PLAY, 1, 3, true, true, true, 5},
        {2, PLAY, 1, 3, true, true, false, 4},
        {2, PLAY, 1, 5, true, false, true, 6},
        {2, PLAY, 1, 5, true, true, true, 7},
    };
    for (const tCase& c : cases) {
        cRecordingOnline online;
        online.mChapter = c.mChapter;
        online.mFlow = c.mFlow;
        online.mPlayers = c.mPlayers;
        online.mDay = c.mDay;
        online.mSession = c.mSession;
        online.mHost = c.mHost;
        online.mPublic = c.mPublic;
        cFESynchronizer sync(&online);
        // One update of the whole interval brings a new synchroniser to its first tick, where the
        // mode is worked out.
        sync.UpdatePresence(fesync::PRESENCE_SECONDS);
        EXPECT_EQ(sync.GetLastPresence(), c.mMode) << c.mChapter << " " << c.mPlayers << " " << c.mDay;
    }
}

// A session is made again only when the kept record has both the create flag and the game type set
// and this player is the host. The rows take away one of the three conditions at a time.
TEST_F(FESyncNotifyTest, OnlyTheHostReCreatesACoopSession) {
    struct tCase {
        tMatchmakingRecord mRecord;
        bool mHost;
        tCalls mExpected;
    };
    const tCase cases[] = {
        {{1, 1, {}}, true, {"create 1 1", "host"}},
        {{1, 0, {}}, true, {}},
        {{0, 1, {}}, true, {}},
        {{1, 1, {}}, false, {}},
    };
    for (const tCase& c : cases) {
        cRecordingOnline online;
        online.mFlow = cFlow::FLOW_GAMEPLAY;
        online.mHost = c.mHost;
        cFESynchronizer sync(&online);
        // Gives the synchroniser the record that a later re-creation works from. The calls this
        // makes itself are cleared on the next line.
        sync.CreateSession(c.mRecord);
        online.mCalls.clear();
        sync.RequestSessionRecreate();
        sync.CheckSessionRecreate();
        // The request is used up by the first check, so a second one must not create the session
        // twice.
        sync.CheckSessionRecreate();
        EXPECT_EQ(online.mCalls, c.mExpected) << c.mRecord.mCreate << c.mRecord.mGameType << c.mHost;
    }
}

// What a peer sends: a custom packet fits the 200-byte buffer or is refused whole; a game-data request
// reads only within its bytes.
TEST_F(FESyncNotifyTest, PeersPacketsAreBoundedBeforeTheyAreRead) {
    // The memory behind the packet is 400 bytes, so each positive size tested really exists. Sizes
    // 201 and 400 are refused for exceeding the packet limit, not for lack of data.
    std::vector<uint8_t> bytes(400, 0x41);
    for (int32_t size : {1, 200, 201, 400, 0, -5}) {
        mOnline.mCalls.clear();
        tOnlineNotification note = Note(fesync::NOTIFY_CUSTOM_PACKET);
        note.mPacket = bytes.data();
        note.mPacketSize = size;
        // A refused packet still counts as handled; only the missing "packet" line shows that it
        // was not passed on.
        EXPECT_TRUE(mSync.OnOnlineNotification(note));
        // Sizes 1 and 200 are the two ends of what is accepted. 201 is the first one too large,
        // and zero and negative sizes are refused like it, with nothing cut down to fit.
        const tCalls expected = size > 0 && size <= 200 ? tCalls{"packet " + std::to_string(size)} : tCalls{};
        EXPECT_EQ(mOnline.mCalls, expected) << size;
    }

    fesync::tGameDataRequest request;
    request.mRequestId = 7;
    std::strcpy(request.mName, "Ann");
    request.mAddr.mAddr = 0x7F000001u;
    std::strcpy(request.mAddr.mName, "peer");
    uint8_t wire[fesync::PACKET_BUFFER_SIZE] = {};
    cPacketBuffer out(wire, sizeof(wire), cPacketBuffer::MODE_BINARY);
    request.Serialize(out);
    // The position after writing is the length of the message, which the reader is given instead
    // of the size of the whole buffer.
    const int32_t size = out.GetPosition();
    ASSERT_GT(size, 0);
    fesync::tGameDataRequest back;
    // The test stops if the full message cannot be read, since the refusals below prove something
    // only when the uncut message is accepted.
    ASSERT_TRUE(fesync::ReadGameDataRequest(wire, size, &back));
    EXPECT_EQ(back.mRequestId, 7u);
    EXPECT_STREQ(back.mName, "Ann");
    EXPECT_EQ(back.mAddr.mAddr, 0x7F000001u);
    EXPECT_STREQ(back.GetName(), "tGameDataRequest");
    EXPECT_STREQ(back.GetNamespace(), "Client");
    // Every shorter message is refused, and a name without its terminator too.
    for (int32_t cut = 1; cut < size; ++cut) EXPECT_FALSE(fesync::ReadGameDataRequest(wire, cut, &back)) << cut;
    uint8_t unterminated[fesync::PACKET_BUFFER_SIZE];
    std::memcpy(unterminated, wire, sizeof(wire));
    // Finds where "Ann" begins in the written message, skipping its first four bytes, so that the
    // test need not fix the offset of the name.
    const uint8_t* name = static_cast<const uint8_t*>(std::memchr(wire + 4, 'A', static_cast<size_t>(size - 4)));
    ASSERT_NE(name, nullptr);
    // Overwrites sixteen bytes from the start of the name in the copy, its terminator among them.
    // The length passed to the reader stays the same, so the refusal cannot come from a message
    // that is too short.
    std::memset(unterminated + (name - wire), 'x', 16);
    EXPECT_FALSE(fesync::ReadGameDataRequest(unterminated, size, &back));
}

// A synchronised screen that keeps a notification stops the synchroniser's own handling of it.
TEST_F(FESyncNotifyTest, ASyncedScreenHearsANotificationFirst) {
    // A listener that notes the kind it hears and returns true to keep the notification. The
    // starting value -1 tells "heard nothing" apart from kind 0.
    struct cKeeper : cFEOnlineListener {
        int32_t mHeard = -1;
        bool OnOnlineNotification(int32_t kind, const void*) override {
            mHeard = kind;
            return true;
        }
    } keeper;
    mSync.AddSyncedScreen(&keeper);
    // Kind 21 on the title raises the installed-content notice when no screen keeps it, as the
    // table of kinds shows. Finding no notice here therefore means that the synchroniser's own
    // handling was skipped.
    EXPECT_TRUE(mSync.OnOnlineNotification(Note(21)));
    EXPECT_EQ(keeper.mHeard, 21);
    EXPECT_EQ(mSync.GetRaisedKind(), fesync::NOTICE_NONE);
}

}  // namespace
