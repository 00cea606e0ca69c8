// The pause menu on the null device, made by the screen factory from the sample layout: its holds, the
// entry modes' focus, the dimmed map and case files, the boot entry and the prologue's entries, the
// sub-screens one at a time, back and start, the resume by negotiation and the dialogs' chain.
#include "source/common/fe/screen/custom/ig/feigpausemaster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "library/frontendlib/common/fefocusable.h"
#include "library/frontendlib/common/femanager.h"
#include "library/frontendlib/common/widget/fetext.h"
#include "library/frontendlib/testing/festringtesting.h"
#include "library/systemlib/common/hash.h"
#include "source/common/fe/fedialogkeys.h"
#include "source/common/fe/fescreenmanager.h"
#include "source/common/fe/tests/samplelayouts.h"

namespace {

// Stands in for the game behind the menu. Queries return the public fields below, and commands
// append a line of text to mCalls in the order they arrive. A test therefore sets the fields
// before the menu reads them, clears mCalls, acts, and compares the list, so a missing, extra or
// reordered call fails it.
class cScriptedPauseWorld : public cIGPauseWorld {
public:
    void SuspendViewports(const char* name) override { Call(std::string("suspend ") + name); }
    void ResumeViewports(const char* name) override { Call(std::string("resume ") + name); }
    void ClearViewportSuspends() override { Call("clear suspends"); }
    void SetGameInputPaused(bool paused) override { Call(paused ? "input paused" : "input free"); }
    bool IsSaveLoadWorking() override { return mSaving; }
    void SetControllerState(int32_t state) override { Call("state " + std::to_string(state)); }
    void PostAudioEvent(const char* name) override { Call(std::string("cue ") + name); }
    void PlayFESound(const char* name) override { Call(std::string("sound ") + name); }
    void HideGuideArrow() override { Call("arrow hidden"); }
    void HideBlackUnderlay() override { Call("underlay hidden"); }
    float GetSecondsSinceStart() override { return mNow; }
    bool IsMapUnlocked() override { return mMap; }
    bool IsCaseFilesUnlocked() override { return mCaseFiles; }
    // A setting the switch does not name reads as off.
    bool IsSettingOn(eSetting setting) override {
        switch (setting) {
            case eSetting::PAUSE_MENU_CASE_FILES: return mCaseFilesSetting;
            case eSetting::PROLOG_EXPERIENCE: return mPrologue;
            case eSetting::E3_DEMO_EXPERIENCE: return mDemo;
        }
        return false;
    }
    // Only message 17 is answered with mBikeTutorial; another number gets false even when the
    // field is set. The prologue test thus also pins the number the menu asks with.
    bool IsTutorialRequested(int32_t message) override { return message == 17 && mBikeTutorial; }
    void SetDemoQuitFlag() override { Call("demo quit"); }
    int32_t GetMissionState(const char*) override { return mMissionState; }
    bool IsTimeUp() override { return mTimeUp; }
    bool IsPartnerFlagSet() override { return mPartner; }
    void ClearGameOverFlag() override { Call("game over cleared"); }
    void ReportPosition(const char* name) override { Call(std::string("report ") + name); }
    int32_t GetSessionPlayerCount() override { return mPlayers; }
    bool IsHostOrOffline() override { return mHost; }
    bool IsOnlineCoop() override { return mOnline; }
    bool IsNetworkGameConnected() override { return mNetwork; }
    // Shares mNetwork with IsNetworkGameConnected, so a test cannot script a game that is
    // connected but not yet fully joined.
    bool IsSessionFullyConnected() override { return mNetwork; }
    const char* GetPeerDisplayName(int32_t) override { return mPeer; }
    const char* GetNetPlayerName() override { return mNetName; }
    bool HasActiveUserList() override { return mUserList; }
    bool IsActiveUserSignedIn() override { return mSignedIn; }
    void StartSignIn() override { Call("sign in"); }
    // Logs only when it also answers true, so the expected lists of a machine that is no client
    // carry no entry for the question.
    bool MarkClientQuitting() override {
        if (mClient) Call("client quitting");
        return mClient;
    }
    // The flag must equal 0x10 exactly; a mask with more bits set gets false.
    bool HasLocalCoopRecordFlag(uint32_t flag) override { return flag == 0x10 && mWaitingRecord; }
    bool ShowPeerGamerCard() override {
        Call("gamer card");
        return true;
    }
    void QuitOnlineGame() override { Call("quit game"); }
    // The numbers are written as operation, kind, mode: "negotiate 6 5 0" is operation 6, kind 5,
    // mode 0.
    void BroadcastNegotiation(int32_t operation, int32_t kind, int32_t mode) override {
        Call("negotiate " + std::to_string(operation) + " " + std::to_string(kind) + " " + std::to_string(mode));
    }
    void BroadcastQuitOnline(int32_t reason, bool boot) override {
        Call("quit online " + std::to_string(reason) + (boot ? " boot" : ""));
    }
    // Only the hash arrives, so the name is recognised by hashing the expected one again. Another
    // message is logged as plain "sync" and would not match "sync friends".
    void SendSyncMessage(uint32_t name) override { Call(name == HashName("LaunchFriends") ? "sync friends" : "sync"); }
    bool ShowDialog(uint32_t key, cFEEventHandler*, const char* text) override {
        // The key is a hash, so its readable name is looked up in the dialog key table; a key not
        // in the table is logged as "?". The text follows after a space only when it is not null,
        // giving "dialog DlgQuit" without one and "dialog DlgSaveConfirm Save first?" with one.
        const tFEName* found = nullptr;
        for (const tFEName& each : fedialogkeys::KEYS)
            if (each.mHash == key) found = &each;
        Call(std::string("dialog ") + (found != nullptr ? found->mText : "?") +
             (text != nullptr ? std::string(" ") + text : ""));
        return true;
    }
    bool ShowSafeWaitForRemote(cFEEventHandler*) override {
        Call("wait for remote");
        return true;
    }
    void GoToScreen(const char* layout) override { Call(std::string("go to ") + layout); }
    const char* GetString(int32_t id) override {
        // The two templates take the partner's name at %s; with "Ann" they become "Boot Ann" and
        // "Remove Ann?". An id not listed gives an empty string and never null.
        switch (id) {
            case 0xDB: return "Boot %s";
            case 0x2D06: return "Remove %s?";
            case 0x7DC8: return "Save first?";
            default: return "";
        }
    }
    void Call(const std::string& call) { mCalls.push_back(call); }

    std::vector<std::string> mCalls;
    bool mSaving = false;
    float mNow = 0.0f;
    bool mMap = true;
    bool mCaseFiles = true;
    bool mCaseFilesSetting = false;
    bool mPrologue = false;
    bool mDemo = false;
    bool mBikeTutorial = false;
    int32_t mMissionState = 0;
    bool mTimeUp = false;
    bool mPartner = false;
    int32_t mPlayers = 1;
    bool mHost = true;
    bool mOnline = false;
    bool mNetwork = false;
    const char* mPeer = "Player";
    const char* mNetName = nullptr;
    bool mUserList = true;
    bool mSignedIn = true;
    bool mClient = false;
    bool mWaitingRecord = false;
};

// Every navigation is possible here; the screen keeps the request.
class cOpenNavigation : public cFENavigationHandler {
public:
    bool CanGoTo(uint32_t) override { return true; }
    bool CanGoBack() override { return true; }
    void GoTo(uint32_t target, const tFENavParams*) override { mTargets.push_back(target); }
    // A step back is kept as target 0, in the same list as the named targets.
    void GoBack(const tFENavParams*) override { mTargets.push_back(0); }
    std::vector<uint32_t> mTargets;
};

// Googletest builds a new fixture for each test, so scripted fields and recorded calls do not
// carry over between tests. Inside one test they do: a loop that opens several menus has to set
// the fields again and clear the lists itself.
class FEIGPauseMasterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here leaves SetUp at once and skips the test body, but TearDown still
        // runs. mManager is then still null, which delete accepts.
        ASSERT_TRUE(samplelayouts::Install({"igpause.txt"}));
        cFEIGPauseMaster::SetDefaultWorld(&mWorld);
        mManager = new cFEScreenManager(0);
    }
    void TearDown() override {
        // Deleting the manager takes down an open menu, which calls the world once more to settle
        // the input pause. The manager therefore goes first, and the world and the layout are
        // withdrawn only afterwards.
        delete mManager;
        cFEIGPauseMaster::SetDefaultWorld(nullptr);
        samplelayouts::Remove();
    }
    // The menu made as the game makes it, entered with the parameters (none for null).
    cFEIGPauseMaster* Open(const tFENavParams* params = nullptr) {
        mScreen = mManager->CreateScreen("igpause.txt");
        EXPECT_NE(mScreen, nullptr);
        if (mScreen == nullptr) return nullptr;
        EXPECT_EQ(mScreen->GetScreenId(), cFEIGPauseMaster::SCREEN_ID);
        // The handler is in place before the screen is added, because entry mode 4 leads to a
        // navigation without any event from the test.
        mScreen->SetNavigationHandler(&mNavigation);
        mManager->AddScreen(mScreen, params);
        // The cast checks nothing itself; it rests on igpause.txt giving this custom screen, which
        // the id compared above stands for.
        return static_cast<cFEIGPauseMaster*>(mScreen->GetCustomScreen());
    }
    void Close() {
        // The menu is closed by deleting its manager, and an empty manager is made for the next
        // Open. The screen pointer is cleared because it no longer points to a live screen, so the
        // widget helpers below need a new Open first.
        delete mManager;
        mManager = new cFEScreenManager(0);
        mScreen = nullptr;
    }
    cFEWidget* Widget(const char* name) const { return mScreen->FindChild(HashName(name)); }
    bool Shown(const char* name) const {
        cFEWidget* widget = Widget(name);
        // A widget that is not found counts as not shown, so a false result does not tell a hidden
        // widget from an absent one.
        return widget != nullptr && widget->HasFlag(cFEWidget::VISIBLE);
    }
    bool Disabled(const char* name) const {
        cFEWidget* widget = Widget(name);
        // False also covers a widget that is absent or cannot take focus, not just one that is
        // enabled.
        return widget != nullptr && widget->GetFocusable() != nullptr && widget->GetFocusable()->IsDisabled();
    }
    // Turns the focused widget's name hash back into text by hashing the known names until one
    // fits. No focus gives an empty string and an owner outside the list gives "?", so a test for
    // a new entry needs its name added here.
    std::string Focused() const {
        const cFEFocusable* focus = mScreen->GetFocusWidget(0);
        if (focus == nullptr || focus->mOwner == nullptr) return "";
        for (const char* name : {"Resume", "CaseFiles", "ComboCards", "Status", "Notebook", "Options", "Map",
                                 "Tutorials", "BikeParts", "Boot", "Friends", "Quit", "w_subscreens"})
            if (focus->mOwner->mNameHash == HashName(name)) return name;
        return "?";
    }
    bool Event(cFEIGPauseMaster* menu, const char* name, const char* answer = nullptr) {
        // A dialog's answer travels as the hash of its name in the record's value field, which is
        // signed, hence the cast. Event(menu, "DlgSave", "No") carries HashName("No"); an event
        // without an answer carries 0.
        const int32_t value = answer != nullptr ? static_cast<int32_t>(HashName(answer)) : 0;
        return menu->HandleEvent({tFEEventRecord::KIND_ACTION, HashName(name), value, 0}, 0);
    }

    cScriptedPauseWorld mWorld;
    cOpenNavigation mNavigation;
    cFEScreenManager* mManager = nullptr;
    cFEScreen* mScreen = nullptr;
};

}  // namespace

TEST_F(FEIGPauseMasterTest, ItHoldsTheViewportsAndTheGamesInputWhileItShowsAndEntersAsScreen32) {
    ASSERT_NE(Open(), nullptr);
    const std::vector<std::string> opening = {"suspend PauseMenu", "input paused", "state 4", "cue PauseMenuActivate",
                                              "arrow hidden"};
    // Stops the test if fewer than five calls were made, since begin() + 5 would then run past the
    // end. Calls after the fifth are left open.
    ASSERT_GE(mWorld.mCalls.size(), opening.size());
    EXPECT_EQ(std::vector<std::string>(mWorld.mCalls.begin(), mWorld.mCalls.begin() + 5), opening);
    EXPECT_EQ(cFEManager::GetCurrentScreenId(), cFEIGPauseMaster::SCREEN_ID);
    // The input stays paused only while a save or load runs; the suspension is the teardown row's.
    for (const bool saving : {false, true}) {
        // Set before closing because the menu asks about a running save while it is being taken
        // down.
        mWorld.mSaving = saving;
        mWorld.mCalls.clear();
        Close();
        // The whole list is compared, so closing makes exactly this one call and in particular no
        // "resume PauseMenu".
        EXPECT_EQ(mWorld.mCalls, std::vector<std::string>{saving ? "input paused" : "input free"});
        EXPECT_NE(cFEManager::GetCurrentScreenId(), cFEIGPauseMaster::SCREEN_ID);
        // The first pass closes the menu opened at the top of the test. This opens another for the
        // second pass, which closes it with a save running and leaves nothing open.
        if (!saving) ASSERT_NE(Open(), nullptr);
    }
}

TEST_F(FEIGPauseMasterTest, EachEntryModeTakesItsFocusAndState) {
    struct tCase {
        int32_t mMode;  // -1: no parameters
        bool mCaseFiles;
        const char* mFocus;
        int32_t mState;
        // Zero means that no navigation is expected and the focus is checked instead.
        uint32_t mNavigation;
    };
    // No parameters count as mode 6. That mode focuses CaseFiles, or ComboCards when the case
    // files are locked. Modes 3 and 5 open with the focus in the sub-screen area and state 1,
    // while mode 4 leads on to the tutorials, so its empty focus is not compared.
    const tCase cases[] = {
        {-1, true, "CaseFiles", 7, 0},   {6, true, "CaseFiles", 7, 0},
        {6, false, "ComboCards", 7, 0},  {0, true, "Map", 7, 0},
        {1, true, "Tutorials", 7, 0},    {3, true, "w_subscreens", 1, 0},
        {5, true, "w_subscreens", 1, 0}, {4, true, "", 7, HashName("Tutorials")},
    };
    for (const tCase& c : cases) {
        mWorld.mCaseFiles = c.mCaseFiles;
        mNavigation.mTargets.clear();
        tFENavParams params;
        params.mA = 1;
        // The entry mode is passed in mB, as GetEntryMode confirms below.
        params.mB = c.mMode;
        cFEIGPauseMaster* menu = Open(c.mMode >= 0 ? &params : nullptr);
        ASSERT_NE(menu, nullptr) << c.mMode;
        EXPECT_EQ(menu->GetEntryMode(), c.mMode >= 0 ? c.mMode : 6);
        EXPECT_EQ(menu->GetState(), c.mState) << c.mMode;
        if (c.mNavigation == 0) EXPECT_EQ(Focused(), c.mFocus) << c.mMode;
        EXPECT_EQ(menu->IsCaseFilesAvailable(), c.mCaseFiles) << c.mMode;
        if (c.mNavigation != 0) {
            // The handler receives the request once the screen has been updated. The list is
            // searched rather than compared whole, so further targets would not fail the case.
            mScreen->Update(0.0f);
            EXPECT_NE(std::find(mNavigation.mTargets.begin(), mNavigation.mTargets.end(), c.mNavigation),
                      mNavigation.mTargets.end())
                << c.mMode;
        }
        Close();
    }
}

TEST_F(FEIGPauseMasterTest, LockedMapAndCaseFilesAreDimmedAndDisabled) {
    struct tCase {
        bool mMap, mCaseFiles, mSetting;
        bool mMapDimmed, mCaseFilesDimmed;
    };
    // The last row has the case files locked but the setting on, and the entry stays bright and
    // enabled: either of the two is enough. The map has no such second way and follows its own
    // flag.
    const tCase cases[] = {{true, true, false, false, false},
                           {false, true, false, true, false},
                           {true, false, false, false, true},
                           {true, false, true, false, false}};
    for (const tCase& c : cases) {
        mWorld.mMap = c.mMap;
        mWorld.mCaseFiles = c.mCaseFiles;
        mWorld.mCaseFilesSetting = c.mSetting;
        ASSERT_NE(Open(), nullptr);
        // Component 3 of the colour carries the dimming, 0.5 for a locked entry and 1 for an open
        // one. Dimming and disabling are separate properties, so both are checked.
        EXPECT_FLOAT_EQ(Widget("Map")->mColour[3], c.mMapDimmed ? 0.5f : 1.0f);
        EXPECT_EQ(Disabled("Map"), c.mMapDimmed);
        EXPECT_FLOAT_EQ(Widget("CaseFiles")->mColour[3], c.mCaseFilesDimmed ? 0.5f : 1.0f);
        EXPECT_EQ(Disabled("CaseFiles"), c.mCaseFilesDimmed);
        Close();
    }
}

TEST_F(FEIGPauseMasterTest, QuitOffersTheDialogOfTheMapTheMachineAndTheDemo) {
    struct tCase {
        bool mMap, mHost, mDemo;
        const char* mDialog;
    };
    // The rows fit one order of questions: the demo first, then host or client, then the map. The
    // last row is a client without the map and still gets the demo's dialog. The fourth has the
    // map unlocked, yet being a client decides for DlgQuit.
    const tCase cases[] = {{true, true, false, "dialog DlgPauseMenuAutoSave"},
                           {false, true, false, "dialog DlgQuitGameConfirm"},
                           {false, true, true, "dialog DlgPauseMenuAutoSave"},
                           {true, false, false, "dialog DlgQuit"},
                           {false, false, true, "dialog DlgPauseMenuAutoSave"}};
    for (const tCase& c : cases) {
        mWorld.mMap = c.mMap;
        mWorld.mHost = c.mHost;
        mWorld.mDemo = c.mDemo;
        cFEIGPauseMaster* menu = Open();
        ASSERT_NE(menu, nullptr);
        // Drops the calls made on opening, so the list below holds only the select sound and the
        // one dialog, in that order.
        mWorld.mCalls.clear();
        EXPECT_TRUE(Event(menu, "Quit"));
        EXPECT_EQ(mWorld.mCalls, (std::vector<std::string>{"sound FESelect", c.mDialog}))
            << c.mMap << c.mHost << c.mDemo;
        Close();
    }
}

TEST_F(FEIGPauseMasterTest, OneSubScreenAtATimeAndBackLeavesItAsItsKindSays) {
    cFEIGPauseMaster* menu = Open();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(Event(menu, "Status"));
    EXPECT_EQ(menu->GetState(), cFEIGPauseMaster::STATE_STATUS);
    EXPECT_EQ(Focused(), "w_subscreens");
    EXPECT_FALSE(Event(menu, "Notebook")) << "a second sub-screen is refused";
    EXPECT_EQ(menu->GetState(), cFEIGPauseMaster::STATE_STATUS);
    EXPECT_FALSE(Event(menu, "BikeParts")) << "outside the prologue there are no bike parts";
    // Back from a plain sub-screen closes it and focuses its entry again.
    EXPECT_TRUE(menu->HandleInput(cFEIGPauseMaster::INPUT_BACK, 0));
    EXPECT_EQ(menu->GetState(), cFEIGPauseMaster::STATE_MENU);
    EXPECT_EQ(Focused(), "Status");
    // Back from combo cards and options is the sub-screen's own first.
    for (const char* entry : {"ComboCards", "Options"}) {
        EXPECT_TRUE(Event(menu, entry));
        // The state is remembered rather than named, so one loop serves both entries.
        const int32_t state = menu->GetState();
        mWorld.mCalls.clear();
        EXPECT_TRUE(menu->HandleInput(cFEIGPauseMaster::INPUT_BACK, 0));
        EXPECT_EQ(menu->GetState(), state) << entry;
        // No call at all means that back did not start the resume negotiation either, although the
        // input counts as handled.
        EXPECT_TRUE(mWorld.mCalls.empty()) << entry;
        // Back left the sub-screen open, so the test closes it itself. Otherwise the next entry
        // would be refused as a second sub-screen.
        menu->CloseSubScreen();
        EXPECT_EQ(Focused(), entry);
    }
    // While options are open, their events are theirs: leaving closes them, the rest is swallowed.
    EXPECT_TRUE(Event(menu, "Options"));
    EXPECT_TRUE(Event(menu, "show_storage"));
    EXPECT_TRUE(Shown("button_changestorage"));
    EXPECT_TRUE(Event(menu, "hide_storage"));
    EXPECT_FALSE(Shown("button_changestorage"));
    // True here means that the event was consumed, not that Boot did anything: the state stays at
    // options.
    EXPECT_TRUE(Event(menu, "Boot"));
    EXPECT_EQ(menu->GetState(), cFEIGPauseMaster::STATE_OPTIONS);
    // Answering No to the save dialog is the way out of the options, back to the list.
    EXPECT_TRUE(Event(menu, "DlgSave", "No"));
    EXPECT_EQ(menu->GetState(), cFEIGPauseMaster::STATE_MENU);
}

TEST_F(FEIGPauseMasterTest, StartAndBackResumeOnlyFromTheListByTheNegotiation) {
    cFEIGPauseMaster* menu = Open();
    ASSERT_NE(menu, nullptr);
    // Resuming is one broadcast with operation 6, kind 5 and mode 0; the menu does not close
    // itself.
    const std::vector<std::string> resume = {"negotiate 6 5 0"};
    struct tCase {
        const char* mSubScreen;  // null: the list
        int32_t mInput;
        bool mResumes;
    };
    const tCase cases[] = {{nullptr, cFEIGPauseMaster::INPUT_START, true},
                           {nullptr, cFEIGPauseMaster::INPUT_BACK, true},
                           {"Status", cFEIGPauseMaster::INPUT_START, false},
                           {"Notebook", cFEIGPauseMaster::INPUT_START, false}};
    for (const tCase& c : cases) {
        if (c.mSubScreen != nullptr) EXPECT_TRUE(Event(menu, c.mSubScreen));
        mWorld.mCalls.clear();
        // Start inside a sub-screen is still reported as handled, but the call list stays empty:
        // it is swallowed rather than passed on as a resume.
        EXPECT_TRUE(menu->HandleInput(c.mInput, 0));
        EXPECT_EQ(mWorld.mCalls, c.mResumes ? resume : std::vector<std::string>{}) << c.mInput;
        // Needed after the Status row so that Notebook is not refused. In the first two rows no
        // sub-screen is open and the call has to leave the list usable.
        menu->CloseSubScreen();
    }
    mWorld.mCalls.clear();
    EXPECT_TRUE(Event(menu, "Resume"));
    // Leaving the combo card tutorial takes the same road as Resume, hence the same negotiation
    // twice.
    EXPECT_TRUE(Event(menu, "Exit_Combo_Card_Tut"));
    EXPECT_EQ(mWorld.mCalls, (std::vector<std::string>{"negotiate 6 5 0", "negotiate 6 5 0"}));
    EXPECT_NE(mScreen->IsRequestPending(), true) << "the menu waits for the game side to close it";
    EXPECT_FALSE(menu->HandleInput(18, 0));
    EXPECT_FALSE(menu->HandleInput(cFEIGPauseMaster::INPUT_GAMER_CARD, 0)) << "no gamer card offline";
}

TEST_F(FEIGPauseMasterTest, TheBootEntryShowsOnlyForAHostWithAPartnerAndNamesThePartnerSafely) {
    struct tCase {
        int32_t mPlayers;
        bool mHost;
        const char* mPeer;
        bool mShown;
        const char* mLabel;
    };
    // While the entry is hidden its label carries no name, even if a peer such as Ann is known. In
    // the last row the name is itself full of format signs and must come out unchanged: it is
    // inserted as text into "Boot %s" and never read as a format.
    const tCase cases[] = {{1, true, "Player", false, "Boot "},
                           {2, false, "Ann", false, "Boot "},
                           {2, true, "Ann", true, "Boot Ann"},
                           {2, true, "%s%n%x", true, "Boot %s%n%x"}};
    for (const tCase& c : cases) {
        mWorld.mPlayers = c.mPlayers;
        mWorld.mHost = c.mHost;
        mWorld.mPeer = c.mPeer;
        cFEIGPauseMaster* menu = Open();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(Shown("Boot"), c.mShown) << c.mPeer;
        EXPECT_STREQ(menu->GetBootText(), c.mLabel);
        Close();
    }
    mWorld.mPlayers = 2;
    mWorld.mPeer = "Ann";
    cFEIGPauseMaster* menu = Open();
    ASSERT_NE(menu, nullptr);
    // Clears the opening calls, so the list below shows just the dialog with the partner's name
    // filled in and, after Yes, the broadcast with reason 5 and the boot mark.
    mWorld.mCalls.clear();
    EXPECT_TRUE(Event(menu, "Boot"));
    EXPECT_TRUE(Event(menu, "DlgBootPlayer", "Yes"));
    EXPECT_EQ(mWorld.mCalls, (std::vector<std::string>{"dialog DlgBootPlayer Remove Ann?", "quit online 5 boot"}));
    EXPECT_FALSE(Shown("Boot")) << "the booted partner's entry goes";
}

TEST_F(FEIGPauseMasterTest, ThePrologueHidesFriendsMovesQuitAndDimsBikePartsUntilItsTutorial) {
    mWorld.mPrologue = true;
    for (const bool tutorial : {false, true}) {
        // The request is scripted before Open because the dimming and the first focus are already
        // settled when the menu has opened.
        mWorld.mBikeTutorial = tutorial;
        cFEIGPauseMaster* menu = Open();
        ASSERT_NE(menu, nullptr);
        EXPECT_FALSE(Shown("Friends"));
        // Quit moves up into the row of the hidden Friends entry, so both widgets report the same
        // height.
        EXPECT_FLOAT_EQ(Widget("Quit")->mY, Widget("Friends")->mY);
        EXPECT_FLOAT_EQ(Widget("BikeParts")->mColour[3], tutorial ? 1.0f : 0.5f);
        // With the tutorial requested, BikeParts takes the opening focus from CaseFiles, which has
        // it otherwise.
        EXPECT_EQ(Focused(), tutorial ? "BikeParts" : "CaseFiles");
        // The event opens the bike parts in both passes, so the dimmed look does not block it;
        // only being outside the prologue does.
        EXPECT_TRUE(Event(menu, "BikeParts"));
        EXPECT_EQ(menu->GetState(), cFEIGPauseMaster::STATE_BIKE_PARTS);
        EXPECT_TRUE(Event(menu, "LeaveBikeParts"));
        EXPECT_EQ(menu->GetState(), cFEIGPauseMaster::STATE_MENU);
        Close();
    }
    // The counterpart: outside the prologue the two entries swap, BikeParts hidden and Friends
    // shown.
    mWorld.mPrologue = false;
    ASSERT_NE(Open(), nullptr);
    EXPECT_FALSE(Shown("BikeParts"));
    EXPECT_TRUE(Shown("Friends"));
}

TEST_F(FEIGPauseMasterTest, TheDialogsAnswersLeadOnAsTheMenuTableSays) {
    struct tCase {
        const char* mEvent;
        const char* mAnswer;
        bool mHost, mDemo, mClient, mWaiting;
        int32_t mMission;
        // The complete list of calls the answer may cause, in order; an empty one means that
        // nothing may happen.
        std::vector<std::string> mCalls;
    };
    // Rows that share an event and answer differ in the world. Cancelling the wait negotiates only
    // when the local record has its waiting flag. No to DlgQuitGameConfirm returns to the first
    // dialog for a demo host in mission state 2, offers the save to a demo client in state 0, and
    // does nothing for a host outside the demo.
    const tCase cases[] = {
        {"DlgPauseMenuAutoSave", "StartNewGamePlus", true, false, false, false, 0, {"dialog DlgNewGamePlusConfirm"}},
        {"DlgPauseMenuAutoSave", "LoadGame", true, false, false, false, 0, {"dialog DlgLoadGameConfirm"}},
        {"DlgPauseMenuAutoSave", "Quit", true, false, false, false, 0, {"dialog DlgQuitGameConfirm"}},
        {"DlgNewGamePlusConfirm", "Yes", true, false, false, false, 0, {"wait for remote"}},
        {"DlgNewGamePlusConfirm", "No", true, false, false, false, 0, {"dialog DlgPauseMenuAutoSave"}},
        {"DlgOnSafeWaitForRemote", "OK", true, false, false, false, 0, {"negotiate 0 7 3"}},
        {"DlgOnSafeWaitForRemote", "Cancel", true, false, false, true, 0, {"negotiate 4 9 0"}},
        {"DlgOnSafeWaitForRemote", "Cancel", true, false, false, false, 0, {}},
        {"DlgLoadGameConfirm", "No", true, false, false, false, 0, {"dialog DlgPauseMenuAutoSave"}},
        {"DlgQuit",
         "Yes",
         false,
         false,
         true,
         false,
         0,
         {"client quitting", "quit online 7", "dialog DlgSaveConfirm Save first?"}},
        {"DlgQuit", "Yes", false, false, false, false, 0, {"dialog DlgSaveConfirm Save first?"}},
        {"DlgQuitGameConfirm", "Yes", true, false, false, false, 0, {"quit game"}},
        {"DlgQuitGameConfirm", "Yes", true, true, false, false, 0, {"demo quit", "quit game"}},
        {"DlgQuitGameConfirm", "No", true, true, false, false, 2, {"dialog DlgPauseMenuAutoSave"}},
        {"DlgQuitGameConfirm", "No", false, true, false, false, 0, {"dialog DlgSaveConfirm Save first?"}},
        {"DlgQuitGameConfirm", "No", true, false, false, false, 0, {}},
        {"DlgSaveConfirm", "No", true, false, false, false, 0, {"dialog DlgQuitGameConfirm"}},
        {"DlgNoProfileSignIn", "OK", true, false, false, false, 0, {"sign in"}},
        {"Friends", nullptr, true, false, false, false, 0, {"sync friends"}},
    };
    for (const tCase& c : cases) {
        mWorld.mHost = c.mHost;
        mWorld.mDemo = c.mDemo;
        mWorld.mClient = c.mClient;
        mWorld.mWaitingRecord = c.mWaiting;
        mWorld.mMissionState = c.mMission;
        cFEIGPauseMaster* menu = Open();
        ASSERT_NE(menu, nullptr);
        mWorld.mCalls.clear();
        // Rows with an empty call list are expected to return true as well: the answer is consumed
        // even when nothing follows from it.
        EXPECT_TRUE(Event(menu, c.mEvent, c.mAnswer)) << c.mEvent;
        EXPECT_EQ(mWorld.mCalls, c.mCalls) << c.mEvent << " " << (c.mAnswer != nullptr ? c.mAnswer : "");
        Close();
    }
}

TEST_F(FEIGPauseMasterTest, NavigationsGoToTheMapLoadingTheTutorialsAndTheSlotScreen) {
    struct tCase {
        const char* mEvent;
        const char* mAnswer;
        uint32_t mTarget;
    };
    // Two different Yes answers, loading and saving, lead to the same slot screen, and both
    // tutorial events share one target.
    const tCase cases[] = {{"ViewMap", nullptr, HashName("MapLoading")},
                           {"ViewTutorials", nullptr, HashName("Tutorials")},
                           {"Combo_Card_tutorial", nullptr, HashName("Tutorials")},
                           {"DlgLoadGameConfirm", "Yes", HashName("GameSelect")},
                           {"DlgSaveConfirm", "Yes", HashName("GameSelect")}};
    for (const tCase& c : cases) {
        cFEIGPauseMaster* menu = Open();
        ASSERT_NE(menu, nullptr);
        mNavigation.mTargets.clear();
        EXPECT_TRUE(Event(menu, c.mEvent, c.mAnswer));
        // No update runs here, so the request is still waiting on the screen and is read from
        // there rather than from the handler's list.
        EXPECT_TRUE(mScreen->IsRequestPending()) << c.mEvent;
        EXPECT_EQ(mScreen->GetRequestTarget(), c.mTarget) << c.mEvent;
        Close();
    }
    // An event the menu does not know is refused with false, unlike those above. TearDown closes
    // this menu.
    EXPECT_FALSE(Event(Open(), "SomethingElse"));
}

TEST_F(FEIGPauseMasterTest, TheSyncQueryIsAnsweredOnlyForItsKindWithAUserList) {
    cFEIGPauseMaster* menu = Open();
    ASSERT_NE(menu, nullptr);
    tOnlineNotification query;
    query.mKind = 2;
    // The one accepted form: first argument 0, a notification present, kind 2 and an active user
    // list. The refusals below each change a single one of these, so each shows that its condition
    // counts on its own.
    EXPECT_TRUE(menu->OnOnlineNotification(0, &query));
    EXPECT_FALSE(menu->OnOnlineNotification(1, &query));
    EXPECT_FALSE(menu->OnOnlineNotification(0, nullptr));
    query.mKind = 3;
    EXPECT_FALSE(menu->OnOnlineNotification(0, &query));
    // The kind is put back so that the missing user list is the only reason left for the refusal.
    query.mKind = 2;
    // Changed while the menu is open, so the list has to be looked up at the time of the query and
    // not remembered from opening.
    mWorld.mUserList = false;
    EXPECT_FALSE(menu->OnOnlineNotification(0, &query));
}
