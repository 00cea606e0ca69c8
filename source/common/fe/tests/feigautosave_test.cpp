// The game-over and save menu on the null device, made by the screen factory from the sample layouts:
// the six modes' menus, the demo's and the network client's rules, the options and dialogs, game over's
// wait for its animation, back in the pause menu's dialog and the balance of the viewports it holds.
#include "source/common/fe/screen/custom/ig/feigautosave.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "library/frontendlib/common/fefocusable.h"
#include "library/frontendlib/common/widget/fetext.h"
#include "library/systemlib/common/hash.h"
#include "source/common/fe/fedialogkeys.h"
#include "source/common/fe/fescreenmanager.h"
#include "source/common/fe/tests/samplelayouts.h"

namespace {

// The world: every string is its id in hex, but for the few formats the menu fills.
class cScriptedMenuWorld : public cIGPauseWorld {
public:
    // The doubles that feed Call() log what the menu does in the order it does it, so a test can
    // compare whole lists. The setters with empty bodies leave no trace, which keeps the expected
    // lists down to the calls that matter here.
    void SuspendViewports(const char* name) override { Call(std::string("suspend ") + name); }
    void ResumeViewports(const char* name) override { Call(std::string("resume ") + name); }
    void ClearViewportSuspends() override { Call("clear suspends"); }
    void SetGameInputPaused(bool) override {}
    bool IsSaveLoadWorking() override { return false; }
    void SetControllerState(int32_t state) override { Call("state " + std::to_string(state)); }
    void PostAudioEvent(const char* name) override { Call(std::string("cue ") + name); }
    void PlayFESound(const char*) override {}
    void HideGuideArrow() override {}
    void HideBlackUnderlay() override { Call("underlay hidden"); }
    float GetSecondsSinceStart() override { return mNow; }
    bool IsMapUnlocked() override { return true; }
    bool IsCaseFilesUnlocked() override { return true; }
    // Two settings can be switched on by a test; every other one reads as off.
    bool IsSettingOn(eSetting setting) override {
        return (setting == eSetting::E3_DEMO_EXPERIENCE && mDemo) ||
               (setting == eSetting::PROLOG_EXPERIENCE && mPrologue);
    }
    bool IsTutorialRequested(int32_t) override { return false; }
    void SetDemoQuitFlag() override {}
    int32_t GetMissionState(const char*) override { return 0; }
    bool IsTimeUp() override { return mTimeUp; }
    bool IsPartnerFlagSet() override { return mPartner; }
    void ClearGameOverFlag() override { Call("game over cleared"); }
    void ReportPosition(const char* name) override { Call(std::string("report ") + name); }
    int32_t GetSessionPlayerCount() override { return mPlayers; }
    bool IsHostOrOffline() override { return mHost; }
    bool IsOnlineCoop() override { return mNetwork; }
    bool IsNetworkGameConnected() override { return mNetwork; }
    bool IsSessionFullyConnected() override { return mNetwork; }
    const char* GetPeerDisplayName(int32_t) override { return mPeer; }
    // Null until a test sets a name. Game over then falls back to "The client is down" in its
    // title, where a name such as "Ann" gives "Ann is down".
    const char* GetNetPlayerName() override { return mNetName; }
    bool HasActiveUserList() override { return true; }
    bool IsActiveUserSignedIn() override { return mSignedIn; }
    void StartSignIn() override {}
    // The call is logged only when mClient is set, so "client quitting" in a list also tells that
    // the menu was answered true and took the client's way out.
    bool MarkClientQuitting() override {
        if (mClient) Call("client quitting");
        return mClient;
    }
    bool HasLocalCoopRecordFlag(uint32_t) override { return false; }
    bool ShowPeerGamerCard() override { return false; }
    void QuitOnlineGame() override { Call("quit game"); }
    void BroadcastNegotiation(int32_t operation, int32_t kind, int32_t mode) override {
        Call("negotiate " + std::to_string(operation) + " " + std::to_string(kind) + " " + std::to_string(mode));
    }
    void BroadcastQuitOnline(int32_t reason, bool) override { Call("quit online " + std::to_string(reason)); }
    void SendSyncMessage(uint32_t) override {}
    // The menu passes a hash, which is turned back into the key's text through the table of dialog
    // keys, so a failed comparison reads as a name. A key that is not in the table shows as "?". A
    // text, if given, follows after a space, as in "dialog DlgSaveConfirm 7DC8".
    bool ShowDialog(uint32_t key, cFEEventHandler*, const char* text) override {
        std::string name = "?";
        for (const tFEName& each : fedialogkeys::KEYS)
            if (each.mHash == key) name = each.mText;
        Call("dialog " + name + (text != nullptr ? std::string(" ") + text : ""));
        return true;
    }
    bool ShowSafeWaitForRemote(cFEEventHandler*) override { return true; }
    void GoToScreen(const char* layout) override { Call(std::string("go to ") + layout); }
    // Ids 0xFE0 and 0x2D17 are formats with one %s for a player's name. Any other id comes back as
    // its upper-case hex digits without padding: 0x7DC8 reads "7DC8" and 0x7DF reads "7DF".
    const char* GetString(int32_t id) override {
        switch (id) {
            case 0xFE0: return "%s is down";
            case 0x2D17: return "Remove %s?";
            default: break;
        }
        char hex[16];
        std::snprintf(hex, sizeof(hex), "%X", id);
        // The text must outlive this call, since the caller gets a bare pointer. A map node does
        // not move when other ids are added, so pointers handed out earlier stay valid; returning
        // the local buffer would leave them dangling.
        return (mStrings[id] = hex).c_str();
    }
    void Call(const std::string& call) { mCalls.push_back(call); }

    std::vector<std::string> mCalls;
    std::map<int32_t, std::string> mStrings;
    // The clock stands still unless a test moves it. The viewport test adds 4 or 6 seconds to this
    // start.
    float mNow = 100.0f;
    bool mDemo = false;
    bool mPrologue = false;
    bool mTimeUp = false;
    bool mPartner = false;
    int32_t mPlayers = 1;
    bool mHost = true;
    bool mNetwork = false;
    const char* mPeer = "Player";
    const char* mNetName = nullptr;
    bool mSignedIn = true;
    bool mClient = false;
};

// Grants every move and carries none out, so the screen's request can be read afterwards through
// its pending flag, type and target.
class cOpenNavigation : public cFENavigationHandler {
public:
    bool CanGoTo(uint32_t) override { return true; }
    bool CanGoBack() override { return true; }
    void GoTo(uint32_t, const tFENavParams*) override {}
    void GoBack(const tFENavParams*) override {}
};

class FEIGAutoSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here skips the test body but not TearDown, which then deletes a null
        // manager, and that does nothing.
        ASSERT_TRUE(samplelayouts::Install({"igautosave.txt", "iggameover.txt"}));
        // The world has to be in place before a screen is made, because the menu already suspends
        // the viewports through it while it opens.
        cFEIGAutoSave::SetDefaultWorld(&mWorld);
        mManager = new cFEScreenManager(0);
    }
    void TearDown() override {
        // The manager goes first. Deleting it destroys an open menu, which still calls the world
        // as it goes, for instance to resume the viewports; only then may the default world be
        // taken away.
        delete mManager;
        cFEIGAutoSave::SetDefaultWorld(nullptr);
        samplelayouts::Remove();
    }
    // The mode's screen as its openers make it: game over's layout for 2 and 3, the pause menu's dialog
    // block for 4.
    cFEIGAutoSave* Open(int32_t mode) {
        const bool gameOver = mode == 2 || mode == 3;
        mScreen = mManager->CreateScreen(gameOver ? "iggameover.txt" : "igautosave.txt");
        EXPECT_NE(mScreen, nullptr);
        // ASSERT cannot be used in a function that returns a value, so a missing screen is
        // reported by EXPECT and handed on as null for the caller to assert on.
        if (mScreen == nullptr) return nullptr;
        EXPECT_EQ(mScreen->GetScreenId(), gameOver ? 34 : 33);
        mScreen->SetNavigationHandler(&mNavigation);
        tFENavParams params;
        // The two parameters together choose the mode. Mode 4 is opened with (4, 0) and the others
        // with (1, mode), so mode 5 gets (1, 5). GetMode has to give the same number back.
        params.mA = mode == 4 ? 4 : 1;
        params.mB = mode == 4 ? 0 : mode;
        mManager->AddScreen(mScreen, &params);
        // The pointer belongs to the screen and dangles after Close(), so every case opens its own
        // menu.
        return static_cast<cFEIGAutoSave*>(mScreen->GetCustomScreen());
    }
    // Destroys the menu with its manager and starts a fresh one, so that the next case finds no
    // screen left over. The world keeps its flags and its log, which lets a test read what the
    // closing itself called.
    void Close() {
        delete mManager;
        mManager = new cFEScreenManager(0);
        mScreen = nullptr;
    }
    // Valid only between Open() and Close(), as mScreen is dereferenced without a check.
    cFEWidget* Widget(const char* name) const { return mScreen->FindChild(HashName(name)); }
    // A widget that the layout lacks counts as hidden, the same as one whose flag is off.
    bool Shown(const char* name) const {
        cFEWidget* widget = Widget(name);
        return widget != nullptr && widget->HasFlag(cFEWidget::VISIBLE);
    }
    // A widget that is missing or cannot take the focus counts as enabled, so a true result proves
    // that the option exists and is switched off.
    bool Disabled(const char* name) const {
        cFEWidget* widget = Widget(name);
        return widget != nullptr && widget->GetFocusable() != nullptr && widget->GetFocusable()->IsDisabled();
    }
    // With a child name the text is looked up inside the named widget. A missing widget, one of
    // another type and a null text all come back as an empty string.
    std::string Text(const char* name, const char* child = nullptr) const {
        cFEWidget* widget = Widget(name);
        if (child != nullptr && widget != nullptr) widget = widget->FindChild(HashName(child));
        const char* text =
            widget != nullptr && widget->GetType() == FE_TYPE_TEXT ? static_cast<cFEText*>(widget)->GetText() : nullptr;
        return text != nullptr ? text : "";
    }
    // Takes the option's number from 1. The label sits in a child of the option's widget, and "-"
    // stands for an option that is not shown, which is how the tables below write it.
    std::string Option(int32_t n) const {
        const std::string name = "w_option" + std::to_string(n);
        return Shown(name.c_str()) ? Text(name.c_str(), "w_Text") : "-";
    }
    // Hands the record straight to the menu and returns whether it was taken. A dialog's answer
    // travels in the value as the hash of its text; without an answer the value is 0.
    bool Event(cFEIGAutoSave* menu, const char* name, const char* answer = nullptr) {
        const int32_t value = answer != nullptr ? static_cast<int32_t>(HashName(answer)) : 0;
        return menu->HandleEvent({tFEEventRecord::KIND_ACTION, HashName(name), value, 0}, 0);
    }

    cScriptedMenuWorld mWorld;
    cOpenNavigation mNavigation;
    cFEScreenManager* mManager = nullptr;
    cFEScreen* mScreen = nullptr;
};

}  // namespace

TEST_F(FEIGAutoSaveTest, EachModeBuildsItsTitleOptionsAndDescription) {
    struct tCase {
        int32_t mMode;
        const char* mTitle;
        const char* mOptions[4];
        const char* mDescription;
        bool mBack;
    };
    // The digits are string ids. Modes 1 and 5 differ by title alone, modes 2 and 3 look alike
    // here, and mode 4 is the one with a back button.
    const tCase cases[] = {
        {0, "7DC8", {"7DCB", "7DCC", "-", "-"}, "7DD0", false},
        {1, "7DC9", {"7DCE", "7DCD", "7DCC", "-"}, "7DD3", false},
        {5, "32B9", {"7DCE", "7DCD", "7DCC", "-"}, "7DD3", false},
        {4, "7D36", {"7DCE", "7DCD", "7DCF", "-"}, "7DD3", true},
        {2, "7DCA", {"7DCE", "7DCD", "7DCF", "-"}, "7DD3", false},
        {3, "7DCA", {"7DCE", "7DCD", "7DCF", "-"}, "7DD3", false},
    };
    for (const tCase& c : cases) {
        cFEIGAutoSave* menu = Open(c.mMode);
        ASSERT_NE(menu, nullptr) << c.mMode;
        EXPECT_EQ(menu->GetMode(), c.mMode);
        EXPECT_EQ(Text("w_dialogue"), c.mTitle) << c.mMode;
        for (int32_t n = 0; n < 4; ++n) EXPECT_EQ(Option(n + 1), c.mOptions[n]) << c.mMode << " option " << n + 1;
        EXPECT_EQ(Text("w_desc"), c.mDescription) << c.mMode;
        EXPECT_EQ(Shown("button_back"), c.mBack) << c.mMode;
        Close();
    }
}

TEST_F(FEIGAutoSaveTest, GameOverNamesThePartnerSafelyOffersTheBootAndSaysWhenTimeIsUp) {
    struct tCase {
        bool mNetwork, mPartner, mTimeUp;
        const char* mName;
        const char* mTitle;
        const char* mOption4;
    };
    // The fourth row's name holds format marks and has to appear as plain text: used as a format,
    // "%s%n" would read and write through arguments that do not exist. In the last row time is up,
    // and its title wins although the partner flag is set as well. The flag alone decides the
    // fourth option.
    const tCase cases[] = {{false, false, false, nullptr, "7DCA", "-"},
                           {true, true, false, "Ann", "Ann is down", "2D18"},
                           {true, true, false, nullptr, "The client is down", "2D18"},
                           {true, true, false, "%s%n", "%s%n is down", "2D18"},
                           {false, true, true, nullptr, "7DF", "2D18"}};
    for (const tCase& c : cases) {
        mWorld.mNetwork = c.mNetwork;
        mWorld.mPartner = c.mPartner;
        mWorld.mTimeUp = c.mTimeUp;
        mWorld.mNetName = c.mName;
        ASSERT_NE(Open(3), nullptr);
        EXPECT_EQ(Text("w_dialogue"), c.mTitle);
        EXPECT_EQ(Option(4), c.mOption4);
        // Dropping the log of the opening leaves just what closing calls, so its first entry can
        // be checked: the underlay goes before the viewports resume when time is up.
        mWorld.mCalls.clear();
        Close();
        EXPECT_EQ(mWorld.mCalls.front(), c.mTimeUp ? "underlay hidden" : "resume cFEIGAutoSave");
    }
}

TEST_F(FEIGAutoSaveTest, TheDemoDisablesTheSecondOptionInEveryModeButTheSavePrompt) {
    mWorld.mDemo = true;
    for (const int32_t mode : {0, 1, 2, 3, 4, 5}) {
        ASSERT_NE(Open(mode), nullptr);
        EXPECT_EQ(Disabled("w_option2"), mode != 0) << mode;
        Close();
    }
}

TEST_F(FEIGAutoSaveTest, ANetworkClientMayOnlyQuitAndIsToldItWaitsForTheHost) {
    mWorld.mNetwork = true;
    mWorld.mHost = false;
    struct tCase {
        int32_t mMode;
        const char* mTitle;
        const char* mDescription;
    };
    // A waiting client gets a second line, 9B2B, under the usual title and the description 9B2E.
    // The pause menu's dialog and the save prompt keep their own titles, and the save prompt also
    // keeps its options, so mode 0 skips the checks below.
    const tCase cases[] = {{1, "7DC9\n9B2B", "9B2E"}, {5, "32B9\n9B2B", "9B2E"}, {2, "7DCA\n9B2B", "9B2E"},
                           {3, "7DCA\n9B2B", "9B2E"}, {4, "7D36", "7DD5"},       {0, "7DC8", "7DD0"}};
    for (const tCase& c : cases) {
        cFEIGAutoSave* menu = Open(c.mMode);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(Text("w_dialogue"), c.mTitle) << c.mMode;
        EXPECT_EQ(Text("w_desc"), c.mDescription) << c.mMode;
        if (c.mMode != 0) {
            EXPECT_EQ(Option(1), "-") << c.mMode;
            EXPECT_EQ(Option(2), "-") << c.mMode;
            EXPECT_EQ(Option(3), "7DCF") << c.mMode;
            // With the first two options hidden, the focus has to start on the third, the one left
            // to choose.
            const cFEFocusable* focus = mScreen->GetFocusWidget(0);
            ASSERT_NE(focus, nullptr) << c.mMode;
            EXPECT_EQ(focus->mOwner->mNameHash, HashName("w_option3")) << c.mMode;
            // The client's game-over menu keeps its own description as the focus moves.
            if (menu->GetMode() == 2) Event(menu, "AnimOver");
            Event(menu, "focus2");
            // Modes 1, 5 and 4 still answer the focus with the second option's own description,
            // 7DD2.
            EXPECT_EQ(Text("w_desc"), c.mMode == 2 || c.mMode == 3 ? "9B2E" : "7DD2") << c.mMode;
        }
        Close();
    }
}

TEST_F(FEIGAutoSaveTest, TheOptionsDoWhatTheirModeSays) {
    struct tCase {
        int32_t mMode;
        int32_t mOption;
        bool mHost, mSignedIn;
        int32_t mPlayers;
        std::vector<std::string> mCalls;
        uint32_t mNavigation;  // the root's request target, 0 for none
        int32_t mRequest;      // its kind: go to or exit
    };
    const int32_t GO = cFEScreen::REQUEST_GO_TO, EXIT = cFEScreen::REQUEST_EXIT, BACK = cFEScreen::REQUEST_BACK;
    const uint32_t SELECT = HashName("GameSelect");
    // The same option ends differently by mode. Option 2 negotiates in mode 0, asks in a dialog in
    // mode 1, and in mode 4 exits with the choice as its target, so the pause menu gets an answer.
    // Option 4 depends on the players: with two it asks to remove "Player", with one it sets state
    // 1 and goes back.
    const tCase cases[] = {
        {0, 1, true, true, 1, {"state 4"}, SELECT, GO},
        {1, 1, true, true, 1, {"state 4"}, SELECT, GO},
        {3, 1, true, true, 1, {"state 4"}, SELECT, GO},
        {4, 1, true, true, 1, {"state 4"}, HashName("LoadGame"), EXIT},
        {0, 1, true, false, 1, {"dialog DlgSaveLoadAutoDlgNotSignIn"}, 0, 0},
        {0, 2, true, true, 1, {"negotiate 6 4 0"}, 0, 0},
        {1, 2, true, true, 1, {"dialog DlgSaveLoadNewGamePlus"}, 0, 0},
        {4, 2, true, true, 1, {}, HashName("StartNewGamePlus"), EXIT},
        {1, 3, true, true, 1, {"negotiate 4 3 0"}, 0, 0},
        {5, 3, false, true, 1, {"dialog DlgQuit"}, 0, 0},
        {3, 3, true, true, 1, {"dialog DlgQuit"}, 0, 0},
        {4, 3, true, true, 1, {}, HashName("Quit"), EXIT},
        {3, 4, true, true, 2, {"dialog DlgBootPlayer Remove Player?"}, 0, 0},
        {3, 4, true, true, 1, {"state 1"}, 0, BACK},
    };
    for (const tCase& c : cases) {
        mWorld.mHost = c.mHost;
        mWorld.mSignedIn = c.mSignedIn;
        mWorld.mPlayers = c.mPlayers;
        cFEIGAutoSave* menu = Open(c.mMode);
        ASSERT_NE(menu, nullptr);
        // Opening has logged calls of its own, which the table leaves out.
        mWorld.mCalls.clear();
        const std::string option = "option" + std::to_string(c.mOption);
        EXPECT_TRUE(Event(menu, option.c_str()));
        // The events count options from 1 and the menu from 0, so "option3" is kept as 2.
        EXPECT_EQ(menu->GetLastOption(), c.mOption - 1);
        EXPECT_EQ(mWorld.mCalls, c.mCalls) << c.mMode << " " << option;
        EXPECT_EQ(mScreen->IsRequestPending(), c.mRequest != 0) << c.mMode << " " << option;
        if (c.mRequest != 0) EXPECT_EQ(mScreen->GetRequestType(), c.mRequest) << c.mMode << " " << option;
        // A target of 0 is not compared: for the row that goes back, the request's type is the
        // whole check.
        if (c.mNavigation != 0) EXPECT_EQ(mScreen->GetRequestTarget(), c.mNavigation) << c.mMode << " " << option;
        Close();
    }
}

TEST_F(FEIGAutoSaveTest, GameOverWaitsForItsAnimationButNotForTheCommits) {
    cFEIGAutoSave* menu = Open(2);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->IsAnimating());
    mWorld.mCalls.clear();
    // During the animation the event is reported as taken although nothing happens, so nobody else
    // acts on it. The same press after "AnimOver" opens the quit dialog.
    EXPECT_TRUE(Event(menu, "option3"));
    EXPECT_TRUE(menu->HandleInput(18, 0)) << "every input is swallowed";
    EXPECT_TRUE(mWorld.mCalls.empty());
    // A finished load gets through while the animation runs; if it were swallowed like the
    // options, the screen change would be lost.
    EXPECT_TRUE(Event(menu, "Full_Load_Done"));
    EXPECT_EQ(mWorld.mCalls, std::vector<std::string>{"go to IGOverlay"});
    EXPECT_TRUE(Event(menu, "AnimOver"));
    EXPECT_FALSE(menu->IsAnimating());
    mWorld.mCalls.clear();
    EXPECT_TRUE(Event(menu, "option3"));
    EXPECT_EQ(mWorld.mCalls, std::vector<std::string>{"dialog DlgQuit"});
    EXPECT_FALSE(menu->HandleInput(18, 0));
    Close();
    // Without the animation the menu takes its options at once.
    menu = Open(3);
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->IsAnimating());
    EXPECT_FALSE(Shown("w_gameover"));
}

TEST_F(FEIGAutoSaveTest, TheViewportsSuspensionStaysBalanced) {
    struct tCase {
        int32_t mMode;
        float mLater;  // seconds before it goes, 0 for no update
        bool mCommitted;
        std::vector<std::string> mHolds;
    };
    // The last entry in a row comes from closing, unless a choice was committed: then closing
    // resumes nothing and one hold stays behind. In mode 2 the hold let go at the opening is taken
    // again by an update at 6 seconds but not yet at 4, or by the commit if no update did so
    // before. With both, it is taken once, not twice.
    const tCase cases[] = {
        {0, 0.0f, false, {"suspend cFEIGAutoSave", "resume cFEIGAutoSave"}},
        {2, 0.0f, false, {"suspend cFEIGAutoSave", "resume cFEIGAutoSave", "resume cFEIGAutoSave"}},
        {2, 4.0f, false, {"suspend cFEIGAutoSave", "resume cFEIGAutoSave", "resume cFEIGAutoSave"}},
        {2,
         6.0f,
         false,
         {"suspend cFEIGAutoSave", "resume cFEIGAutoSave", "suspend cFEIGAutoSave", "resume cFEIGAutoSave"}},
        {2, 6.0f, true, {"suspend cFEIGAutoSave", "resume cFEIGAutoSave", "suspend cFEIGAutoSave"}},
        {2, 0.0f, true, {"suspend cFEIGAutoSave", "resume cFEIGAutoSave", "suspend cFEIGAutoSave"}},
        {1, 0.0f, true, {"suspend cFEIGAutoSave"}},
    };
    for (const tCase& c : cases) {
        // Cleared before Open() here, as the first suspend is logged while the menu opens.
        mWorld.mCalls.clear();
        mWorld.mNow = 100.0f;
        cFEIGAutoSave* menu = Open(c.mMode);
        ASSERT_NE(menu, nullptr);
        if (c.mLater > 0.0f) {
            mWorld.mNow += c.mLater;
            menu->Update();
        }
        if (c.mCommitted) Event(menu, "CommitNewGamePlus");
        Close();
        std::vector<std::string> holds;
        // rfind from position 0 matches a prefix, so cues, states and "clear suspends" drop out of
        // the comparison.
        for (const std::string& call : mWorld.mCalls)
            if (call.rfind("suspend ", 0) == 0 || call.rfind("resume ", 0) == 0) holds.push_back(call);
        EXPECT_EQ(holds, c.mHolds) << c.mMode << " " << c.mLater << " " << c.mCommitted;
    }
}

TEST_F(FEIGAutoSaveTest, BackClosesOnlyThePauseMenusDialogWithNoAnswer) {
    for (const int32_t mode : {4, 0, 1}) {
        cFEIGAutoSave* menu = Open(mode);
        ASSERT_NE(menu, nullptr);
        // Back is taken in all three modes, so it reaches nothing behind the menu, but only mode 4
        // asks to leave. Its target 0 stands for no answer, where an option would send the hash of
        // its choice.
        EXPECT_TRUE(menu->HandleInput(cFEIGAutoSave::INPUT_BACK, 0));
        EXPECT_EQ(mScreen->IsRequestPending(), mode == 4) << mode;
        if (mode == 4) {
            EXPECT_EQ(mScreen->GetRequestType(), cFEScreen::REQUEST_EXIT);
            EXPECT_EQ(mScreen->GetRequestTarget(), 0u);
        }
        Close();
    }
}

TEST_F(FEIGAutoSaveTest, TheDialogsAnswersAndTheCommitsLeadOnAsTheTableSays) {
    struct tCase {
        int32_t mMode;
        const char* mEvent;
        const char* mAnswer;
        bool mHost, mClient;
        std::vector<std::string> mCalls;
    };
    // Mode 3 is used for game over because it has no animation to wait for. Quitting there reports
    // QUITFROMFAIL first, which mode 1 does not. A client leaves the session and is then asked
    // about saving. "No" to the save question leads to the quit question, and "No" to that leads
    // back, so the two dialogs form a loop.
    const tCase cases[] = {
        {3, "DlgBootPlayer", "Yes", true, false, {"quit online 5", "state 1"}},
        {3, "DlgBootPlayer", "No", true, false, {}},
        {1, "DlgSaveLoadNewGamePlus", "StartNewGamePlus", true, false, {"negotiate 0 7 3"}},
        {3, "DlgQuit", "Yes", true, false, {"report QUITFROMFAIL", "quit game"}},
        {1, "DlgQuit", "Yes", true, false, {"quit game"}},
        {3, "DlgQuit", "Yes", false, true, {"client quitting", "quit online 7", "dialog DlgSaveConfirm 7DC8"}},
        {3, "DlgSaveConfirm", "No", true, false, {"dialog DlgQuitGameConfirm"}},
        {3, "DlgQuitGameConfirm", "No", true, false, {"dialog DlgSaveConfirm 7DC8"}},
        {1, "CommitResumeGame", nullptr, true, false, {"report RESUMEFROMFAIL", "state 1", "cue FEMenuClose"}},
        {3, "CommitClientReload", nullptr, true, false, {"state 1", "cue FEMenuClose"}},
        {3, "CommitNewGamePlus", nullptr, true, false, {"report NEWGAMEPLUS", "go to IGOverlay"}},
    };
    for (const tCase& c : cases) {
        mWorld.mHost = c.mHost;
        mWorld.mClient = c.mClient;
        // Each row without the host's role is also a networked one, which makes the menu a
        // client's.
        mWorld.mNetwork = !c.mHost;
        cFEIGAutoSave* menu = Open(c.mMode);
        ASSERT_NE(menu, nullptr);
        mWorld.mCalls.clear();
        EXPECT_TRUE(Event(menu, c.mEvent, c.mAnswer)) << c.mEvent;
        EXPECT_EQ(mWorld.mCalls, c.mCalls) << c.mEvent << " " << (c.mAnswer != nullptr ? c.mAnswer : "");
        Close();
    }
    cFEIGAutoSave* menu = Open(0);
    ASSERT_NE(menu, nullptr);
    // An event that the menu has no use for returns false. In mode 0 that holds for "focus1" too,
    // while "focus4" is taken and changes the description.
    EXPECT_FALSE(Event(menu, "focus1"));
    EXPECT_TRUE(Event(menu, "focus4"));
    EXPECT_EQ(Text("w_desc"), "2D19");
    EXPECT_FALSE(Event(menu, "SomethingElse"));
}
