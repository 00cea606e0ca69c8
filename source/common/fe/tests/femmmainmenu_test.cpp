// The main menu's first screens on the null device, made by the screen factory from the sample layouts:
// press-start's controller claim, content-scan waits, profile load, event table and attract cycle with
// its soak rules; the title menu's editions, focus, idle return and events; the join menu; the title
// background's mark; and the game mode a menu makes current starting over.
#include "source/common/fe/screen/custom/mainmenu/femmmainmenu.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "library/frontendlib/common/fefocusable.h"
#include "library/frontendlib/common/femanager.h"
#include "library/systemlib/common/hash.h"
#include "source/common/core/controller.h"
#include "source/common/core/tests/testinputdevice.h"
#include "source/common/fe/fegamedata.h"
#include "source/common/fe/fescreenmanager.h"
#include "source/common/fe/fesystem.h"
#include "source/common/fe/tests/samplelayouts.h"
#include "source/common/storage/gamedata.h"

namespace {

// IsDeviceActive of the scripted world answers true for KEYBOARD_SLOT alone, so a test that needs
// an active device must send its event from slot 4; the same event from slot 0 shows the refusal.
constexpr int32_t PAD_SLOT = 0;
constexpr int32_t KEYBOARD_SLOT = 4;

// Scripts the menus' surroundings: a getter answers from a plain field that the test sets, and
// most actions append a line of text to mCalls. Nothing moves by itself, so the clock, dialogs,
// movies and save operations change only when a test changes a field or sends the event that would
// report their end.
class cScriptedMenuWorld : public cFEMainMenuWorld {
public:
    // A switch is on while its exact name is in mSwitches. Assigning a new list therefore turns
    // off whatever the previous case had on.
    bool GetSwitch(const char* key) override {
        for (const std::string& on : mSwitches)
            if (on == key) return true;
        return false;
    }
    int32_t GetSoakTimeout() override { return mSoakTimeout; }
    void SetSoakTimerExpired(bool on) override { mSoakExpired = on; }
    float GetFrameStep() override { return mStep; }
    double GetSeconds() override { return mSeconds; }
    bool IsAnyDialogOpen() override { return mAnyDialog; }
    bool IsDialogOpen(const char* key) override { return mOpenDialog == key; }
    // The text id joins the line only when it is above 0, giving "show DlgSystemBusy 32039" but
    // plain "show DlgQuit". Showing a dialog leaves mAnyDialog and mOpenDialog as they were; a
    // test that needs an open dialog sets them itself.
    void ShowDialog(const char* key, int32_t textId, cFEScreen*) override {
        mCalls.push_back(std::string("show ") + key + (textId > 0 ? " " + std::to_string(textId) : ""));
    }
    void CloseDialog(const char* key, cFEScreen*) override { mCalls.push_back(std::string("close ") + key); }
    bool IsLoadingActive() override { return false; }
    bool IsContentScanFinished() override { return mScanFinished; }
    bool IsContentScanning() override { return mScanning; }
    // Starting a scan leaves mScanFinished alone, so a case that wants the scan to run must clear
    // that field beforehand.
    void StartContentScan() override {
        mCalls.push_back("scan");
        mScanning = true;
    }
    // With mScanTicks at 1 the first tick ends the scan. The counter isn't wound up again: a
    // second scan goes from 0 to -1, which is still not above 0, so it also ends on its first
    // tick.
    void TickContentScan() override {
        if (mScanning && --mScanTicks <= 0) {
            mScanning = false;
            mScanFinished = true;
        }
    }
    bool HasCorruptContent() override { return mCorrupt; }
    // Just the request is noted. The outcome of an operation is played by the test, which sends
    // the matching event, such as "Bootup_Done".
    void StartSaveLoad(int32_t operation, bool retry) override {
        mCalls.push_back("operation " + std::to_string(operation) + (retry ? " retry" : ""));
    }
    void EndSaveLoad() override { mCalls.push_back("end operation"); }
    void PlayAudio(const char* name) override { mCalls.push_back(std::string("cue ") + name); }
    bool IsMoviePlaying() override { return mMoviePlaying; }
    void StopMovie() override {}
    void StopAllMovies() override {}
    // The flag is written as a trailing 1 or 0, which tells the game show's intro ("1") from the
    // attract movie ("0"). Queueing doesn't set mMoviePlaying.
    void QueueMovie(const char* path, bool secondFlag) override {
        mCalls.push_back(std::string("movie ") + path + (secondFlag ? " 1" : " 0"));
    }
    bool IsSignedIn() override { return mSignedIn; }
    bool HasPrivilege(int32_t) override { return mPrivileges; }
    void OpenSignIn() override { mCalls.push_back("sign-in"); }
    void PostQuit() override { mCalls.push_back("quit"); }
    void SetControllerState(int32_t) override {}
    bool IsDeviceActive(int32_t slot) override { return slot == KEYBOARD_SLOT; }
    void SetCurrentGameMode(int32_t mode) override { mMode = mode; }
    // SetScreenSet and SwitchScreenSet write the same field, so a check of mScreenSet proves which
    // set was chosen but not which of the two calls chose it.
    void SetScreenSet(int32_t set) override { mScreenSet = set; }
    void SwitchScreenSet(int32_t set) override { mScreenSet = set; }
    void SetStartLevel(int32_t level) override { mStartLevel = level; }
    void SetNavigationTarget(const char* node) override { mNavigationTarget = node; }
    bool IsRatingSystemDetected() override { return mRated; }
    int32_t GetInviteState() override { return mInviteState; }
    // State 0 is what the tests read as "no invitation left", the proof that a screen has taken
    // it.
    void ResetInviteState() override { mInviteState = 0; }
    bool IsCoopSessionReady() override { return mSessionReady; }
    void RaiseSyncDialog(int32_t kind, int32_t textId) override {
        mCalls.push_back("raise " + std::to_string(kind) + " " + std::to_string(textId));
    }
    void CloseExchangingData() override { mCalls.push_back("close exchanging data"); }
    void ShowExchangingData() override { mCalls.push_back("show exchanging data"); }
    const char* GetDefaultLevel() override { return mDefaultLevel.c_str(); }
    const char* GetDefaultMission() override { return mDefaultMission.c_str(); }
    bool HasActiveUserList() override { return mUserList; }
    void BroadcastQuitOnline() override { mCalls.push_back("quit online"); }
    int32_t GetMissionMode() override { return mMissionMode; }
    // Names must match exactly. A found mission gets the start time 3600 with its two level ids;
    // on a miss the caller's record stays untouched and the answer is false.
    bool FindMission(const char* name, tFEStartMission* mission) override {
        for (const auto& [known, levels] : mMissions) {
            if (known != name) continue;
            *mission = {3600, levels.first, levels.second};
            return true;
        }
        return false;
    }
    // The start time is part of the line, so "mission Case2-1 3600" also proves that the record
    // filled by FindMission was the one handed on.
    void ApplyStartMission(const char* name, const tFEStartMission& mission) override {
        mCalls.push_back(std::string("mission ") + name + " " + std::to_string(mission.mStartTime));
    }
    // True until MarkPrologueAnnounced is called. The latch lives in the world and not in a
    // screen, so it outlasts Restart and a test has to clear it for the next case.
    bool IsPrologueFoundUnannounced() override { return mPrologueFound && !mPrologueAnnounced; }
    void MarkPrologueAnnounced() override { mPrologueAnnounced = true; }
    bool IsAnySaveSlotUsed() override { return mSlotUsed; }
    // Reading the flag also clears it, so a test can tell from mDemoRestart afterwards whether a
    // screen has asked.
    bool TakeDemoRestart() override {
        const bool was = mDemoRestart;
        mDemoRestart = false;
        return was;
    }
    void ClearDemoRestart() override { mDemoRestart = false; }
    void ForgetSlotSummaries() override { mCalls.push_back("forget slots"); }
    void PollTestManager() override { ++mPolls; }
    bool SetUserController(int32_t controller) override {
        mUserController = controller;
        return true;
    }
    // A negative mInviteController means no invitation, and the caller's variable is then left
    // alone. Answering doesn't use the invitation up: it is given again until the test changes the
    // field.
    bool TakePendingInvite(int32_t* controller) override {
        if (mInviteController < 0) return false;
        *controller = mInviteController;
        return true;
    }

    // Compares whole lines, arguments included, and ignores order and repeats: "quit" is not found
    // in "show DlgQuit" or "quit online". Tests that care about order or about extra calls compare
    // mCalls itself.
    bool Called(const std::string& call) const {
        for (const std::string& each : mCalls)
            if (each == call) return true;
        return false;
    }

    // The recorded calls, oldest first. Opening a screen and running its updates can record calls
    // too, so tests clear the list just before the step they examine.
    std::vector<std::string> mCalls;
    std::vector<std::string> mSwitches;
    int32_t mSoakTimeout = 30;
    bool mSoakExpired = false;
    // Seconds that one Update lasts. At 1.0 the number of updates equals the seconds passed, which
    // lets the countdown tests reckon in whole updates.
    float mStep = 1.0f;
    // The clock behind the idle return and the join wait. It is separate from mStep: calling
    // Update doesn't move it.
    double mSeconds = 0.0;
    bool mAnyDialog = false;
    std::string mOpenDialog;
    // Starts as finished, so that a test without interest in content scans goes from the claim
    // straight to the profile load.
    bool mScanFinished = true;
    bool mScanning = false;
    int32_t mScanTicks = 1;
    bool mCorrupt = false;
    bool mMoviePlaying = false;
    bool mSignedIn = true;
    bool mPrivileges = false;
    bool mRated = false;
    int32_t mInviteState = 0;
    bool mSessionReady = false;
    // For this field, mScreenSet, mStartLevel and mUserController, -1 is the mark for "not set
    // yet"; tests put it back before a step to see whether that step writes the field.
    int32_t mMode = -1;
    int32_t mScreenSet = -1;
    int32_t mStartLevel = -1;
    std::string mNavigationTarget;
    std::string mDefaultLevel;
    std::string mDefaultMission;
    bool mUserList = true;
    int32_t mMissionMode = 0;
    // Name, then first and second level id.
    std::vector<std::pair<std::string, std::pair<int32_t, int32_t>>> mMissions;
    bool mPrologueFound = false;
    bool mPrologueAnnounced = false;
    bool mSlotUsed = false;
    bool mDemoRestart = false;
    int32_t mPolls = 0;
    int32_t mUserController = -1;
    int32_t mInviteController = -1;
};

// Every navigation is possible here; the screen keeps the request.
class cOpenNavigation : public cFENavigationHandler {
public:
    bool CanGoTo(uint32_t) override { return true; }
    bool CanGoBack() override { return true; }
    void GoTo(uint32_t, const tFENavParams*) override {}
    void GoBack(const tFENavParams*) override {}
};

// Builds real screens from the sample layouts around one scripted world. World, game data and
// controller state are made once per test and outlive Restart, so a table-driven test must reset
// the fields its cases change.
class FEMMMainMenuTest : public ::testing::Test {
protected:
    // The layouts, screen hooks, default world and game data are all in place before the manager
    // exists, because screens made through it draw on them as they open.
    void SetUp() override {
        ASSERT_TRUE(samplelayouts::Install(
            {"pressstart.txt", "titlescreen.txt", "joingame.txt", "title_background.txt"}, "mainmenu"));
        tFEScreenHooks hooks = cFEScreen::GetHooks();
        // The hooks are kept as found and just the creation hook is replaced in the copy, so
        // TearDown can put the whole set back for tests that run later in the same process.
        mHooks = hooks;
        // With the factory installed, creating a screen from its layout also makes its C++ part,
        // the object that Open gets from GetCustomScreen.
        hooks.mCreateScreen = cFEScreenFactory::CreateOwnedScreen;
        cFEScreen::SetHooks(hooks);
        cFEMainMenuWorld::SetDefault(&mWorld);
        cController::ResetStaticState();
        cGameData::Create();
        mManager = new cFEScreenManager(0);
    }
    void TearDown() override {
        // The manager goes first, because a closing screen still talks to the world and to game
        // data: press-start, for one, has the save slots forgotten when it goes. Removing either
        // earlier would leave that step without them.
        delete mManager;
        // The slots hold pointers to devices that are members of this fixture, so they are emptied
        // before the fixture is destroyed.
        for (int32_t slot : {PAD_SLOT, KEYBOARD_SLOT}) cController::SetDeviceInSlot(slot, nullptr);
        cController::ResetStaticState();
        cGameData::Destroy();
        // The default world is a pointer to the member mWorld; clearing it keeps later code from
        // reaching an object that no longer exists.
        cFEMainMenuWorld::SetDefault(nullptr);
        cFEScreen::SetHooks(mHooks);
        samplelayouts::Remove();
        // The trademark flag is static and would otherwise carry over from the background test
        // into whatever runs next.
        cFEManager::SetRegisteredTrademarkTitle(false);
    }
    // Creates the layout's screen, gives it the navigation handler and adds it to the manager,
    // then returns its custom part as tScreen. The cast isn't checked at run time: the caller must
    // name the class that belongs to the layout, and the id comparison reports a mismatch. The
    // screen is also kept in mScreen for Shown and NavigatedTo.
    template <typename tScreen>
    tScreen* Open(const char* layout, int32_t id) {
        mScreen = mManager->CreateScreen(layout);
        EXPECT_NE(mScreen, nullptr);
        // An EXPECT lets the function run on, and googletest's ASSERT macros can't be used in a
        // function that returns a value. So null is handed back here and the caller asserts on it.
        if (mScreen == nullptr) return nullptr;
        EXPECT_EQ(mScreen->GetScreenId(), id);
        mScreen->SetNavigationHandler(&mNavigation);
        mManager->AddScreen(mScreen, nullptr);
        return static_cast<tScreen*>(mScreen->GetCustomScreen());
    }
    // The manager goes with its screens; the next case starts on a new one.
    void Restart() {
        // Deleting the manager closes its screens, which may still record calls or change fields
        // in the world. Some tests rely on this and check the effects after Restart.
        delete mManager;
        mManager = new cFEScreenManager(0);
        // The old pointer would dangle, so it is cleared. Shown, NavigatedTo and mScreen itself
        // can be used again after the next Open.
        mScreen = nullptr;
    }
    cFEMMPressStart* OpenPressStart() { return Open<cFEMMPressStart>("pressstart.txt", cFEMMPressStart::SCREEN_ID); }
    cFEMMMainMenu* OpenTitle() { return Open<cFEMMMainMenu>("titlescreen.txt", cFEMMMainMenu::SCREEN_ID); }
    // Runs as many updates as the screen swallows input for after opening. They are ordinary
    // updates: at press-start each can take mStep off the attract countdown, so a test that
    // measures time must count them in or leave them out.
    static void PassInputLock(cFECustomScreen& screen) {
        for (int32_t i = 0; i < MAIN_MENU_INPUT_LOCK_FRAMES; ++i) screen.Update();
    }
    // False both for a hidden widget and for a name the layout doesn't contain, so a false result
    // alone doesn't prove the widget exists. It reads the flag of the named widget itself and
    // doesn't look at the groups around it.
    bool Shown(const char* name) const {
        cFEWidget* widget = mScreen->FindChild(HashName(name));
        return widget != nullptr && widget->HasFlag(cFEWidget::VISIBLE);
    }
    // Nothing carries a request out here, so it stays pending on the screen and can be read after
    // the call that made it. The node is compared by the hash of its name.
    bool NavigatedTo(const char* node) const {
        return mScreen->IsRequestPending() && mScreen->GetRequestTarget() == HashName(node);
    }
    // Builds the record a screen gets for a named action. A dialog's answer travels as the hash of
    // its text in the third field; 0 stands for an event without an answer.
    static tFEEventRecord Event(const char* name, const char* answer = nullptr) {
        return {tFEEventRecord::KIND_ACTION, HashName(name), answer != nullptr ? static_cast<int32_t>(HashName(answer)) : 0,
                0};
    }
    // Puts the device into the slot and runs one frame on it, so the screen under test never meets
    // a device that hasn't had a frame. The slot doesn't own the device.
    void Plug(int32_t slot, cTestInputDevice& device) {
        cController::SetDeviceInSlot(slot, &device);
        device.Frame();
    }

    cScriptedMenuWorld mWorld;
    cOpenNavigation mNavigation;
    // The hooks as they were before SetUp changed them.
    tFEScreenHooks mHooks;
    cFEScreenManager* mManager = nullptr;
    // The screen opened last. It belongs to the manager once added, so the fixture doesn't delete
    // it.
    cFEScreen* mScreen = nullptr;
    cTestInputDevice mPad{DEVICE_KIND_PAD};
    cTestInputDevice mKeyboard{DEVICE_KIND_KEYBOARD_MOUSE};
};

TEST_F(FEMMMainMenuTest, PressStartSwallowsItsFirstInputsThenClaimsTheKeyboardsSlotForAPad) {
    // With both devices present, start on the pad makes slot 4 the active controller and redirects
    // slot 4 to slot 0: the game goes on using the keyboard's slot while the pad drives it.
    Plug(PAD_SLOT, mPad);
    Plug(KEYBOARD_SLOT, mKeyboard);
    cFEMMPressStart* press = OpenPressStart();
    ASSERT_NE(press, nullptr);
    EXPECT_TRUE(Shown("NormalView"));
    EXPECT_FALSE(Shown("MovieView"));
    EXPECT_EQ(cFEGameData::GetActiveController(), cFEGameData::NO_CONTROLLER);
    // True means that the input was consumed, not that it did something; the unchanged active
    // controller on the next line is what shows that no claim was made.
    EXPECT_TRUE(press->HandleInput(FE_INPUT_START, PAD_SLOT)) << "swallowed while the screen has just opened";
    EXPECT_EQ(cFEGameData::GetActiveController(), cFEGameData::NO_CONTROLLER);
    PassInputLock(*press);

    // After the lock an input that doesn't advance comes back false, so the false here also shows
    // that the swallowing has ended.
    EXPECT_FALSE(press->HandleInput(20, PAD_SLOT)) << "only accept, start and a click advance";
    EXPECT_TRUE(press->HandleInput(FE_INPUT_START, PAD_SLOT));
    EXPECT_EQ(cFEGameData::GetActiveController(), KEYBOARD_SLOT);
    EXPECT_EQ(cGameData::Instance()->GetControllerIndex(), KEYBOARD_SLOT);
    EXPECT_EQ(cController::GetRedirect(KEYBOARD_SLOT), PAD_SLOT);
    EXPECT_TRUE(mWorld.Called("cue PressStart"));

    // One claim a visit: the keyboard's own start, read while the profile loads, keeps the redirect.
    press->Update();
    // This update carries the claim on and the screen is back in its idle state; the start that
    // follows is still consumed, yet the redirect set by the pad stays.
    EXPECT_EQ(press->GetState(), cFEMMPressStart::STATE_IDLE);
    EXPECT_TRUE(press->HandleInput(FE_INPUT_START, KEYBOARD_SLOT));
    EXPECT_EQ(cController::GetRedirect(KEYBOARD_SLOT), PAD_SLOT);

    // On the next visit the keyboard pressing start takes its own slot back; without a keyboard the
    // pad's slot is taken.
    Restart();
    press = OpenPressStart();
    ASSERT_NE(press, nullptr);
    PassInputLock(*press);
    EXPECT_TRUE(press->HandleInput(FE_INPUT_ACCEPT, KEYBOARD_SLOT));
    // NO_SLOT means that slot 4 listens to its own device again. The redirect from the first visit
    // was still in place, since Restart doesn't touch the controllers, so the claim itself must
    // have removed it.
    EXPECT_EQ(cController::GetRedirect(KEYBOARD_SLOT), cController::NO_SLOT);
    // The keyboard is taken out before the next visit, so the pad's click has no keyboard slot to
    // claim and makes slot 0 active.
    cController::SetDeviceInSlot(KEYBOARD_SLOT, nullptr);
    Restart();
    press = OpenPressStart();
    ASSERT_NE(press, nullptr);
    PassInputLock(*press);
    EXPECT_TRUE(press->HandleInput(FE_INPUT_POINTER_CLICK, PAD_SLOT));
    EXPECT_EQ(cFEGameData::GetActiveController(), PAD_SLOT);
}

// The states an Advance leads through, by sign-in and content scan.
TEST_F(FEMMMainMenuTest, AdvanceWaitsForTheContentScanAndLoadsTheProfile) {
    // The length of mStates also sets how long a case runs: {1, 2, 4, 0} means the Advance
    // followed by three updates.
    struct tCase {
        const char* mName;
        bool mSignedIn, mScanFinished, mCorrupt;
        std::vector<int32_t> mStates;  // after the Advance, then after each update
        std::vector<std::string> mCalls;
    };
    // In "scan running" the Advance leads to state 1, the first update to 2 while the scan runs,
    // the second to 4 since the scan ends on its first tick, and the third starts operation 0 and
    // returns to 0. With corrupt content the screen stays in 3, because the dialog shown there
    // waits for an answer. Without a sign-in the state doesn't leave 0.
    const tCase cases[] = {
        {"scan done", true, true, false, {4, 0}, {"operation 0"}},
        {"scan running", true, false, false, {1, 2, 4, 0},
         {"show DlgSystemBusy 32039", "close DlgSystemBusy", "scan", "show DlgSystemBusy 32038", "close DlgSystemBusy",
          "operation 0"}},
        {"corrupt content", true, false, true, {1, 2, 3, 3},
         {"show DlgSystemBusy 32039", "close DlgSystemBusy", "scan", "show DlgSystemBusy 32038", "close DlgSystemBusy",
          "show DlgOnDLCCorrupt 32062"}},
        {"not signed in", false, true, false, {0, 0}, {"show DlgSaveLoadNotSignIn"}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        mWorld.mSignedIn = c.mSignedIn;
        // A scan in the case before has set this field to true, so it must be written for each
        // case and before the screen opens.
        mWorld.mScanFinished = c.mScanFinished;
        mWorld.mScanning = false;
        mWorld.mCorrupt = c.mCorrupt;
        cFEMMPressStart* press = OpenPressStart();
        ASSERT_NE(press, nullptr);
        PassInputLock(*press);
        mWorld.mCalls.clear();
        press->HandleEvent(Event("Advance"), 0);
        std::vector<int32_t> states{press->GetState()};
        // Entry 0 was read straight after the Advance, so the updates begin with entry 1.
        for (size_t i = 1; i < c.mStates.size(); ++i) {
            press->Update();
            states.push_back(press->GetState());
        }
        EXPECT_EQ(states, c.mStates);
        // Audio cues are dropped before the comparison, as this table is about dialogs, scans and
        // operations. rfind with position 0 can match at the very start alone, which makes it a
        // test for the prefix.
        std::vector<std::string> calls;
        for (const std::string& call : mWorld.mCalls)
            if (call.rfind("cue ", 0) != 0) calls.push_back(call);
        EXPECT_EQ(calls, c.mCalls);
        Restart();
    }
}

// The answers of the save and load operation and of the dialogs, and where they lead.
TEST_F(FEMMMainMenuTest, PressStartsEventTable) {
    // mProfileEvent is the game data's flag as it stands when the event arrives, and mToTitle
    // tells whether the event ends in a request for the title menu.
    struct tCase {
        const char* mEvent;
        const char* mAnswer;
        bool mProfileEvent;
        std::vector<std::string> mCalls;
        bool mToTitle;
    };
    // In the third row the profile flag is set, and the failed load ends the operation without
    // going to the title. "Yes" to a storage dialog starts operation 0 again, "No" ends it and
    // moves on, and DlgGenericOk repeats with operation 3, marked as a retry.
    const tCase cases[] = {
        {"Bootup_Done", nullptr, false, {"end operation"}, true},
        {"DlgSaveLoadNoFile", nullptr, false, {"end operation"}, true},
        {"DlgSaveLoadBootupLoadFailed", nullptr, true, {"end operation"}, false},
        {"DlgSaveLoadStorageCancel", "Yes", false, {"operation 0"}, false},
        {"DlgSaveLoadDeviceChanged", "No", false, {"end operation"}, true},
        {"DlgSaveLoadNotSignIn", "Yes", false, {"sign-in"}, false},
        {"DlgSaveLoadNotSignIn", "No", false, {}, true},
        {"DlgGenericOk", nullptr, false, {"operation 3 retry"}, false},
        {"DlgSaveLoadSaveDone", nullptr, false, {}, true},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(std::string(c.mEvent) + (c.mAnswer != nullptr ? std::string(" ") + c.mAnswer : ""));
        cFEMMPressStart* press = OpenPressStart();
        ASSERT_NE(press, nullptr);
        // Set after the screen has opened, so it is the event that meets the flag and has to take
        // it.
        cGameData::Instance()->SetProfileEventFlag(c.mProfileEvent);
        mWorld.mCalls.clear();
        // Sent without passing the input lock: the lock holds back input from controllers, while
        // events are answered from the moment the screen opens.
        EXPECT_TRUE(press->HandleEvent(Event(c.mEvent, c.mAnswer), 0));
        EXPECT_EQ(mWorld.mCalls, c.mCalls);
        EXPECT_EQ(NavigatedTo("TitleScreen"), c.mToTitle);
        EXPECT_FALSE(cGameData::Instance()->GetProfileEventFlag()) << "a profile event is taken once";
        Restart();
    }
    // A sign-in asked from the screen goes on with the next update once the profile changes.
    cFEMMPressStart* press = OpenPressStart();
    ASSERT_NE(press, nullptr);
    // "Yes" opens the sign-in and leaves the screen waiting. ProfileChange then marks the visit to
    // go on, and the update after it enters the load state.
    press->HandleEvent(Event("DlgSaveLoadNotSignIn", "Yes"), 0);
    EXPECT_TRUE(press->HandleEvent(Event("ProfileChange"), 0));
    press->Update();
    EXPECT_EQ(press->GetState(), cFEMMPressStart::STATE_LOAD);
    // The corrupt-content dialog's close loads the profile.
    EXPECT_FALSE(press->HandleEvent(Event("DlgOnDLCCorrupt"), 0));
    EXPECT_EQ(press->GetState(), cFEMMPressStart::STATE_LOAD);
}

TEST_F(FEMMMainMenuTest, LeftAloneThePressStartScreenPlaysTheAttractMovieAndComesBack) {
    // Two seconds at 1.0 per update: the first update brings the countdown from 2 to 1, the second
    // to 0, where the attract movie falls due and the timer is set to 2 plus
    // ATTRACT_REPEAT_SECONDS.
    mWorld.mSoakTimeout = 2;
    cFEMMPressStart* press = OpenPressStart();
    ASSERT_NE(press, nullptr);
    press->Update();
    EXPECT_FALSE(press->IsAttractDue());
    press->Update();
    EXPECT_TRUE(press->IsAttractDue()) << "the logo was told to leave";
    EXPECT_FLOAT_EQ(press->GetAttractTimer(), 2.0f + cFEMMPressStart::ATTRACT_REPEAT_SECONDS);
    // The movie waits for the logo's animation to report its end. The event comes back false
    // although it starts the movie, so the return value must not be read as "nothing happened".
    EXPECT_FALSE(press->HandleEvent(Event("logo_in_done"), 0));
    EXPECT_TRUE(press->IsAttractPlaying());
    EXPECT_TRUE(mWorld.Called("cue AttractMovieStart"));
    EXPECT_TRUE(mWorld.Called(std::string("movie ") + cFEMMPressStart::ATTRACT_MOVIE + " 0"));
    EXPECT_FALSE(Shown("NormalView"));
    EXPECT_TRUE(Shown("MovieView"));
    EXPECT_FALSE(press->HandleEvent(Event("MovieStarted"), 0));
    EXPECT_FALSE(Shown("movie_fade")) << "the fade goes once the movie shows";
    // The end of the movie is consumed while the attract movie plays. Once the normal view is
    // back, the same event comes back false.
    EXPECT_TRUE(press->HandleEvent(Event("MovieStopped"), 0));
    EXPECT_TRUE(mWorld.Called("cue AttractMovieEnd"));
    EXPECT_FALSE(press->IsAttractPlaying());
    EXPECT_TRUE(Shown("NormalView"));
    EXPECT_FALSE(Shown("MovieView"));
    EXPECT_FALSE(press->HandleEvent(Event("MovieStopped"), 0)) << "no attract movie plays";
}

// Whether the attract countdown runs, and where its end leads, by the soak and edition switches.
TEST_F(FEMMMainMenuTest, TheSoakTestsRulesForTheAttractCountdown) {
    // mCountsDown tells whether one update moves the timer, and mJumps whether its end requests
    // DebugJump in place of the attract movie.
    struct tCase {
        const char* mName;
        std::vector<std::string> mSwitches;
        bool mDialog;
        bool mCountsDown;
        bool mJumps;
    };
    // The rows pair up to show which rule wins. The prologue edition alone stops the countdown,
    // but the soak test starts it again. The jump needs the soak test together with the developer
    // switch, and the demo switch cancels the jump while the countdown goes on to the attract
    // movie.
    const tCase cases[] = {
        {"plain", {}, false, true, false},
        {"a dialog holds it", {}, true, false, false},
        {"prologue edition", {"enable_prolog_experience"}, false, false, false},
        {"soak test in the prologue", {"enable_soak_test", "enable_prolog_experience"}, false, true, false},
        {"soak test without the developer flag", {"enable_soak_test"}, false, true, false},
        {"soak test jumps", {"enable_soak_test", "enable_dev_only_debug_tiwwchnt"}, false, true, true},
        {"not in the demo", {"enable_soak_test", "enable_dev_only_debug_tiwwchnt", "enable_e3_demo_experience"}, false,
         true, false},
    };
    // One update of 1.0 is enough to end this countdown, so a single Update per case shows both
    // whether it ran and where it led.
    mWorld.mSoakTimeout = 1;
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        mWorld.mSwitches = c.mSwitches;
        mWorld.mAnyDialog = c.mDialog;
        mWorld.mSoakExpired = false;
        cFEMMPressStart* press = OpenPressStart();
        ASSERT_NE(press, nullptr);
        press->Update();
        // A held timer still has exactly its starting value of 1.0. One that ran out has been set
        // to a new value, so a difference shows in both countdown outcomes.
        EXPECT_EQ(press->GetAttractTimer() != 1.0f, c.mCountsDown);
        EXPECT_EQ(NavigatedTo("DebugJump"), c.mJumps);
        EXPECT_EQ(mWorld.mSoakExpired, c.mJumps);
        // The end of the countdown leads to one of two things: a jump leaves no attract movie due.
        EXPECT_EQ(press->IsAttractDue(), c.mCountsDown && !c.mJumps);
        Restart();
    }
    // While the movie plays only the soak test keeps counting.
    mWorld.mSwitches = {};
    mWorld.mAnyDialog = false;
    cFEMMPressStart* press = OpenPressStart();
    ASSERT_NE(press, nullptr);
    press->Update();
    // The countdown of 1 ended in the update before, so the movie is due and the end of the logo's
    // animation starts it.
    press->HandleEvent(Event("logo_in_done"), 0);
    ASSERT_TRUE(press->IsAttractPlaying());
    // With the movie playing, an update without the soak switch must leave this value alone; with
    // the switch on, the next update takes off one step of 1.0.
    const float left = press->GetAttractTimer();
    press->Update();
    EXPECT_FLOAT_EQ(press->GetAttractTimer(), left);
    mWorld.mSwitches = {"enable_soak_test"};
    press->Update();
    EXPECT_FLOAT_EQ(press->GetAttractTimer(), left - 1.0f);
}

// Which groups and entries the title menu shows, where the focus starts, by edition, and that accept on
// each edition's start entry opens the save-slot screen.
TEST_F(FEMMMainMenuTest, TheTitleMenusEditionsAndFocus) {
    // The four flags are the expected visibility of the Main, Demo and Prologue groups and of the
    // two debug entries, which share mDebug.
    struct tCase {
        const char* mName;
        std::vector<std::string> mSwitches;
        bool mMain, mDemo, mPrologue, mDebug;
        const char* mFocus;
    };
    const tCase cases[] = {
        {"full game", {}, true, false, false, false, "StartGame"},
        {"developer", {"enable_debug_jump_menu"}, true, false, false, true, "DebugEnter"},
        {"demo", {"enable_e3_demo_experience"}, false, true, false, false, "StartDemo"},
        {"prologue", {"enable_prolog_experience"}, false, false, true, false, "StartPrologue"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        mWorld.mSwitches = c.mSwitches;
        // The mode is unset for each case, so STORY_MODE below must come from opening this menu
        // and not from the case before.
        mWorld.mMode = -1;
        cFEMMMainMenu* title = OpenTitle();
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(mWorld.mMode, cFEMMMainMenu::STORY_MODE);
        EXPECT_EQ(Shown("Main"), c.mMain);
        EXPECT_EQ(Shown("Demo"), c.mDemo);
        EXPECT_EQ(Shown("Prologue"), c.mPrologue);
        EXPECT_EQ(Shown("DebugEnter"), c.mDebug);
        EXPECT_EQ(Shown("DebugJump"), c.mDebug);
        const cFEFocusable* focus = mScreen->GetFocusWidget(0);
        ASSERT_NE(focus, nullptr);
        // The focus object names the widget it belongs to, so the check compares its owner with
        // the widget found by name.
        EXPECT_EQ(focus->mOwner, mScreen->FindChild(HashName(c.mFocus)));
        PassInputLock(*title);
        // Accept goes in through the screen and not through the title object, so it reaches the
        // focused entry as a real press would.
        mScreen->HandleInput(FE_INPUT_ACCEPT, KEYBOARD_SLOT);
        // In the developer row the focus rests on DebugEnter, which starts the game itself, so
        // accept makes no request for the save-slot screen there.
        EXPECT_EQ(NavigatedTo("GameSelect"), !c.mDebug);
        Restart();
    }
}

TEST_F(FEMMMainMenuTest, AnIdleTitleMenuGoesBackToPressStart) {
    cFEMMMainMenu* title = OpenTitle();
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->HandleInput(24, KEYBOARD_SLOT)) << "swallowed while the menu has just opened";
    PassInputLock(*title);
    // The menu opened at 0 s, and the idle limit is 100 s: at 99 s it still stays.
    mWorld.mSeconds = 99.0;
    EXPECT_TRUE(title->Update());
    EXPECT_FALSE(title->HandleInput(24, KEYBOARD_SLOT)) << "input lets the menu go on and restarts the idle time";
    // The input at 99 s moved the limit to 199 s, so 150 s would be within it even without a
    // dialog. What the dialog adds shows below.
    mWorld.mSeconds = 150.0;
    mWorld.mAnyDialog = true;
    EXPECT_TRUE(title->Update()) << "a dialog keeps it";
    mWorld.mAnyDialog = false;
    // An update with a dialog open restarts the idle time as well. Counted from 150 s the menu
    // stays at 249 s and leaves at 250 s; counted from the input at 99 s it would have left at 199
    // s.
    mWorld.mSeconds = 249.0;
    EXPECT_TRUE(title->Update());
    mWorld.mSeconds = 250.0;
    // False from Update goes with the request to leave.
    EXPECT_FALSE(title->Update());
    EXPECT_TRUE(NavigatedTo("PressStart"));
}

// The online entries: with the peer-to-peer test switch, or signed in with their privileges.
TEST_F(FEMMMainMenuTest, TheJoinLeaderboardAndContentEntriesCheckSignInAndPrivileges) {
    struct tCase {
        const char* mEntry;
        bool mTesting, mSignedIn, mPrivileges;
        const char* mDialog;  // null: the entry goes on
    };
    // The sign-in is asked first: a row lacking both sign-in and privileges gets the sign-in
    // dialog. The peer-to-peer switch skips both checks for JoinGame.
    const tCase cases[] = {
        {"JoinGame", false, false, false, "show DlgNoAccountSignIn"},
        {"JoinGame", false, true, false, "show DlgInsufficientOnlinePrivileges"},
        {"JoinGame", false, true, true, nullptr},
        {"JoinGame", true, false, false, nullptr},
        {"OnLeaderBoard", false, true, false, "show DlgInsufficientOnlinePrivileges"},
        {"OnLeaderBoard", false, true, true, nullptr},
        {"DLC", false, false, false, "show DlgNoAccountSignIn"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(std::string(c.mEntry) + (c.mTesting ? " testing" : "") + (c.mSignedIn ? " signed in" : "") +
                     (c.mPrivileges ? " privileged" : ""));
        mWorld.mSwitches = c.mTesting ? std::vector<std::string>{"is_testing_p2p"} : std::vector<std::string>{};
        mWorld.mSignedIn = c.mSignedIn;
        mWorld.mPrivileges = c.mPrivileges;
        cFEMMMainMenu* title = OpenTitle();
        ASSERT_NE(title, nullptr);
        mWorld.mCalls.clear();
        EXPECT_TRUE(title->HandleEvent(Event(c.mEntry), 0));
        if (c.mDialog != nullptr) {
            // The whole list is compared, so the refusal must be this one dialog and nothing else.
            EXPECT_EQ(mWorld.mCalls, std::vector<std::string>{c.mDialog});
            EXPECT_FALSE(mScreen->IsRequestPending());
        } else if (std::string(c.mEntry) != "DLC") {
            EXPECT_TRUE(NavigatedTo(c.mEntry));
        }
        Restart();
    }
}

TEST_F(FEMMMainMenuTest, TheGameShowIntroLeadsToTheGameShowUnlessItIsSkipped) {
    cFEMMMainMenu* title = OpenTitle();
    ASSERT_NE(title, nullptr);
    EXPECT_FALSE(title->HandleEvent(Event("MovieStopped"), 0)) << "no intro plays";
    // The mode changes as soon as the entry is chosen, while start level, navigation target and
    // screen set follow when the intro has stopped.
    EXPECT_TRUE(title->HandleEvent(Event("OnlineGame"), 0));
    EXPECT_EQ(mWorld.mMode, cFEMMMainMenu::GAME_SHOW_MODE);
    EXPECT_TRUE(mWorld.Called(std::string("movie ") + cFEMMMainMenu::GAME_SHOW_INTRO + " 1"));
    EXPECT_TRUE(Shown("w_blank"));
    EXPECT_EQ(title->GetState(), cFEMMMainMenu::STATE_INTRO);
    EXPECT_TRUE(title->HandleEvent(Event("MovieStopped"), 0));
    EXPECT_EQ(mWorld.mStartLevel, cFEMMMainMenu::LEVEL_ARENA_MINIGAMES);
    EXPECT_EQ(mWorld.mNavigationTarget, "OnStartScreen");
    EXPECT_EQ(mWorld.mScreenSet, cFESystem::SCREEN_SET_FE_TO_GAME_SHOW);

    // Skipped: back to the menu, and the movie's end is not taken.
    mWorld.mScreenSet = -1;
    // The same menu can start the intro a second time. StopMovie brings it back to STATE_MENU, so
    // the movie's own stop event, which may still arrive, no longer starts the game show.
    title->HandleEvent(Event("OnlineGame"), 0);
    EXPECT_TRUE(title->HandleEvent(Event("StopMovie"), 0));
    EXPECT_EQ(title->GetState(), cFEMMMainMenu::STATE_MENU);
    EXPECT_FALSE(title->HandleEvent(Event("MovieStopped"), 0));
    EXPECT_EQ(mWorld.mScreenSet, -1);
}

TEST_F(FEMMMainMenuTest, TheTitleMenuStartsAStoryGameAndQuitsOnlyWhenAsked) {
    cFEMMMainMenu* title = OpenTitle();
    ASSERT_NE(title, nullptr);
    // The story entry goes through the save-slot screen: no event starts the game from here directly.
    EXPECT_FALSE(title->HandleEvent(Event("StartGame"), KEYBOARD_SLOT));
    // Still the initial -1, so no screen set was chosen.
    EXPECT_EQ(mWorld.mScreenSet, -1);
    // The developer entry starts it; a slot without an active device starts nothing.
    EXPECT_TRUE(title->HandleEvent(Event("DebugEnter"), PAD_SLOT));
    // The event is consumed, but slot 0 has no active device in the scripted world, so the game
    // isn't started.
    EXPECT_EQ(mWorld.mScreenSet, -1);
    EXPECT_TRUE(title->HandleEvent(Event("DebugEnter"), KEYBOARD_SLOT));
    EXPECT_EQ(cGameData::Instance()->GetControllerIndex(), KEYBOARD_SLOT);
    EXPECT_TRUE(mWorld.Called("cue GameStart"));
    EXPECT_EQ(mWorld.mScreenSet, cFESystem::SCREEN_SET_FE_TO_GAME);

    EXPECT_TRUE(title->HandleEvent(Event("PCQuit"), 0));
    EXPECT_TRUE(mWorld.Called("show DlgQuit"));
    EXPECT_TRUE(title->HandleEvent(Event("DlgQuit", "No"), 0));
    // Called compares whole lines, so the recorded "show DlgQuit" isn't mistaken for the quit
    // itself.
    EXPECT_FALSE(mWorld.Called("quit")) << "any other answer leaves the menu as it was";
    EXPECT_TRUE(title->HandleEvent(Event("DlgQuit", "Yes"), 0));
    EXPECT_TRUE(mWorld.Called("quit"));
    EXPECT_TRUE(title->HandleEvent(Event("GameSelect"), 0));
    EXPECT_TRUE(NavigatedTo("GameSelect"));
}

// An accepted invitation goes to the game select; a partner's join request waits for the co-op session
// and fails after 20 seconds without it; the join dialog's answer and the error dialog's close end it.
TEST_F(FEMMMainMenuTest, TheTitleMenuWaitsForAJoiningPartnersSessionAndGivesUpAfterTwentySeconds) {
    cFEMMMainMenu* title = OpenTitle();
    ASSERT_NE(title, nullptr);
    mWorld.mInviteState = cFEMMMainMenu::INVITE_ACCEPTED;
    EXPECT_TRUE(title->HandleEvent(Event("GameInvites"), 0));
    EXPECT_TRUE(NavigatedTo("GameSelect"));

    Restart();
    title = OpenTitle();
    ASSERT_NE(title, nullptr);
    mWorld.mCalls.clear();
    mWorld.mInviteState = cFEMMMainMenu::INVITE_CLIENT_JOIN;
    // The clock is set before the invitation arrives, because the wait is measured from that
    // moment.
    mWorld.mSeconds = 10.0;
    EXPECT_TRUE(title->HandleEvent(Event("GameInvites"), 0));
    EXPECT_EQ(title->GetState(), cFEMMMainMenu::STATE_JOIN_WAIT);
    EXPECT_EQ(mWorld.mInviteState, 0) << "the invitation is taken";
    EXPECT_EQ(mWorld.mCalls, std::vector<std::string>{"show DlgOnClientJoin 125"});
    // Exactly 20 seconds after 10.0 the menu still waits; the limit has to be passed, as it is at
    // 30.5.
    mWorld.mSeconds = 30.0;
    EXPECT_TRUE(title->Update());
    EXPECT_EQ(title->GetState(), cFEMMMainMenu::STATE_JOIN_WAIT);
    mWorld.mSeconds = 30.5;
    title->Update();
    EXPECT_EQ(title->GetState(), cFEMMMainMenu::STATE_FAILED);
    EXPECT_TRUE(mWorld.Called("close exchanging data"));
    EXPECT_TRUE(mWorld.Called("show DlgOnMatchmakingError 11538"));
    // Closing the error dialog leads out of STATE_FAILED, and the same menu can then take another
    // join request, as the end of this test does.
    EXPECT_TRUE(title->HandleEvent(Event("DlgOnMatchmakingError"), 0));
    EXPECT_EQ(title->GetState(), cFEMMMainMenu::STATE_MENU);

    // Without a join request nothing waits; a ready session without a connected game is an error too.
    mWorld.mCalls.clear();
    EXPECT_TRUE(title->HandleEvent(Event("DlgInsufficientOnlineChatPrivileges"), 0));
    EXPECT_EQ(title->GetState(), cFEMMMainMenu::STATE_MENU);
    EXPECT_TRUE(mWorld.mCalls.empty());
    mWorld.mInviteState = cFEMMMainMenu::INVITE_CLIENT_JOIN;
    title->HandleEvent(Event("GameInvites"), 0);
    // Readiness is looked at in Update, not when the invitation arrives, so the state changes with
    // the next update.
    mWorld.mSessionReady = true;
    title->Update();
    EXPECT_EQ(title->GetState(), cFEMMMainMenu::STATE_JOINED);
    EXPECT_TRUE(mWorld.Called("show DlgOnMatchmakingError 11538"));
    EXPECT_TRUE(title->HandleEvent(Event("DlgOnClientJoin"), 0));
    EXPECT_EQ(title->GetState(), cFEMMMainMenu::STATE_MENU);
}

// The online notifications the title menu answers, by kind, word and state.
TEST_F(FEMMMainMenuTest, TheTitleMenusOnlineNotifications) {
    using eState = cFEMMMainMenu::eState;
    // mWord is put into the first word of the record, mBefore is the state the menu must be in
    // when the notification arrives, and mAnswer is the expected return value.
    struct tCase {
        int32_t mKind, mWord;
        eState mBefore;
        bool mUserList;
        bool mAnswer;
        eState mAfter;
        std::vector<std::string> mCalls;
    };
    const std::vector<std::string> closeJoin{"close exchanging data"};
    const std::vector<std::string> error{"close exchanging data", "show DlgOnMatchmakingError 11538"};
    const std::vector<std::string> exchange{"close DlgSearchingForGame", "show exchanging data"};
    const std::vector<std::string> declined{"close exchanging data", "show DlgOnMatchmakingDeclined"};
    constexpr eState MENU = cFEMMMainMenu::STATE_MENU, SIGN_IN = cFEMMMainMenu::STATE_SIGN_IN,
                     JOINED = cFEMMMainMenu::STATE_JOINED, FAILED = cFEMMMainMenu::STATE_FAILED;
    // Answer and effect are separate: a failed join returns false and still moves the menu to
    // STATE_FAILED. For login status 2 the user list decides the answer alone, since both rows go
    // back to STATE_MENU. Session change 4 counts in STATE_JOINED and is ignored in STATE_MENU,
    // and a host's refusal shows its dialog in STATE_JOINED but just closes the exchange in
    // STATE_MENU.
    const tCase cases[] = {
        {NOTE_LOGIN_STATUS_CHANGE, 2, SIGN_IN, true, true, MENU, {}},
        {NOTE_LOGIN_STATUS_CHANGE, 2, SIGN_IN, false, false, MENU, {}},
        {NOTE_LOGIN_STATUS_CHANGE, 1, SIGN_IN, true, false, SIGN_IN, {}},
        {NOTE_JOIN_RESULT, 1, MENU, true, false, FAILED, error},
        {NOTE_JOIN_RESULT, 0, MENU, true, false, MENU, {}},
        {NOTE_MATCHMAKING_CLIENT, 2, MENU, true, false, MENU, {"close exchanging data", "show DlgGenericOk 11538"}},
        {NOTE_MATCHMAKING_CLIENT, 1, MENU, true, false, MENU, {}},
        {NOTE_SESSION_ACTION, 6, MENU, true, true, MENU, {}},
        {NOTE_SESSION_ACTION, 5, MENU, true, false, MENU, {}},
        {NOTE_SESSION_CHANGE, 4, JOINED, true, true, FAILED, error},
        {NOTE_SESSION_CHANGE, 4, MENU, true, false, MENU, {}},
        {NOTE_GAME_DATA_ARRIVING, 0, JOINED, true, false, JOINED, exchange},
        {NOTE_HOST_DECLINE_JOIN, 0, JOINED, true, false, JOINED, declined},
        {NOTE_HOST_DECLINE_JOIN, 0, MENU, true, false, MENU, closeJoin},
        {NOTE_PROFILE_CHANGED, 0, MENU, true, false, MENU, {}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.mKind) + " word " + std::to_string(c.mWord) + " state " +
                     std::to_string(c.mBefore));
        mWorld.mUserList = c.mUserList;
        cFEMMMainMenu* title = OpenTitle();
        ASSERT_NE(title, nullptr);
        // The states come from the paths that lead to them: the sign-in dialog, and a ready session.
        if (c.mBefore == cFEMMMainMenu::STATE_SIGN_IN) title->HandleEvent(Event("DlgNoProfileSignIn", "OK"), 0);
        // A ready session turns the join request into STATE_JOINED with one update. The menu
        // resets the invite state by itself, but mSessionReady stays on until it is cleared at the
        // end of the case.
        if (c.mBefore == cFEMMMainMenu::STATE_JOINED) {
            mWorld.mInviteState = cFEMMMainMenu::INVITE_CLIENT_JOIN;
            mWorld.mSessionReady = true;
            title->HandleEvent(Event("GameInvites"), 0);
            title->Update();
        }
        // An assertion, because the expectations below mean nothing from another starting state.
        ASSERT_EQ(title->GetState(), c.mBefore);
        // The way into the starting state has recorded dialogs of its own, which don't belong to
        // the notification's calls.
        mWorld.mCalls.clear();
        tOnlineNotification note;
        note.mKind = c.mKind;
        note.mWords[0] = c.mWord;
        EXPECT_EQ(title->OnOnlineNotification(c.mKind, &note), c.mAnswer);
        EXPECT_EQ(title->GetState(), c.mAfter);
        EXPECT_EQ(mWorld.mCalls, c.mCalls);
        // Sent after the state and the calls have been compared, so it can't disturb them.
        EXPECT_FALSE(title->OnOnlineNotification(c.mKind, nullptr)) << "a notification without its record";
        mWorld.mSessionReady = false;
        Restart();
    }
}

// The developer entry's start: "DefaultLevel" starts at once; otherwise the named mission, or the
// edition's first one, gives its start time and start level.
TEST_F(FEMMMainMenuTest, TheDeveloperEntryStartsWithTheDefaultMissionOrTheEditionsFirst) {
    struct tCase {
        const char* mName;
        const char* mLevel;
        const char* mMission;
        int32_t mMode;
        std::vector<std::string> mApplied;
        int32_t mStartLevel;
    };
    // The level pairs cover three choices. {7, 12} starts at 12, the second level, which goes
    // first when it isn't 0; {9, 0} falls back to 9; {0, 0} sets no start level, so the field
    // keeps its -1.
    mWorld.mMissions = {{"Case2-1", {7, 12}}, {"Tutorial1", {9, 0}}, {"PrologueCase1", {0, 0}}};
    // The mission mode decides what replaces an unknown or empty name: mode 0 takes Tutorial1,
    // mode 1 takes PrologueCase1, and mode 2 replaces nothing, so no mission is applied. A default
    // level leaves even the known name Case2-1 unused.
    const tCase cases[] = {
        {"default level", "PlazaA", "Case2-1", 0, {}, -1},
        {"named mission, second level", "", "Case2-1", 0, {"mission Case2-1 3600"}, 12},
        {"unknown name, story", "", "NoSuchCase", 0, {"mission Tutorial1 3600"}, 9},
        {"empty name, prologue", "", "", 1, {"mission PrologueCase1 3600"}, -1},
        {"other mode keeps the name", "", "NoSuchCase", 2, {}, -1},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        mWorld.mDefaultLevel = c.mLevel;
        mWorld.mDefaultMission = c.mMission;
        mWorld.mMissionMode = c.mMode;
        mWorld.mStartLevel = -1;
        mWorld.mScreenSet = -1;
        cFEMMMainMenu* title = OpenTitle();
        ASSERT_NE(title, nullptr);
        mWorld.mCalls.clear();
        // Sent from the keyboard's slot, since a slot without an active device would start
        // nothing.
        EXPECT_TRUE(title->HandleEvent(Event("DebugEnter"), KEYBOARD_SLOT));
        // Keeps the mission lines alone; the start also records other calls, such as its audio
        // cue.
        std::vector<std::string> applied;
        for (const std::string& call : mWorld.mCalls)
            if (call.rfind("mission ", 0) == 0) applied.push_back(call);
        EXPECT_EQ(applied, c.mApplied);
        EXPECT_EQ(mWorld.mStartLevel, c.mStartLevel);
        EXPECT_EQ(mWorld.mScreenSet, cFESystem::SCREEN_SET_FE_TO_GAME) << "the game starts either way";
        Restart();
    }
}

// On each visit the title menu raises a profile change first, else offers a found prologue save once;
// its answer transfers into empty slots or merges into used ones.
TEST_F(FEMMMainMenuTest, TheTitleMenuOffersAFoundPrologueSaveOnce) {
    struct tCase {
        const char* mName;
        bool mProfileEvent, mFound, mSlotUsed;
        const char* mAnswer;
        std::vector<std::string> mCalls;
    };
    // The answer "Yes" starts operation 10 while the save slots are empty and 11 when one is used.
    // In the first row a prologue save is found as well, but the profile change takes the visit
    // and the offer is left for the next one.
    const tCase cases[] = {
        {"profile change first", true, true, false, nullptr, {"raise 8 11521"}},
        {"nothing found", false, false, false, nullptr, {}},
        {"found, empty slots", false, true, false, "Yes", {"show DlgPrologueDetected", "operation 10"}},
        {"found, a used slot", false, true, true, "Yes", {"show DlgPrologueDetected", "operation 11"}},
        {"found, declined", false, true, false, "No", {"show DlgPrologueDetected"}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        mWorld.mPrologueFound = c.mFound;
        mWorld.mPrologueAnnounced = false;
        mWorld.mSlotUsed = c.mSlotUsed;
        cGameData::Instance()->SetProfileEventFlag(c.mProfileEvent);
        cFEMMMainMenu* title = OpenTitle();
        ASSERT_NE(title, nullptr);
        mWorld.mCalls.clear();
        // Reset plays the part of a visit. Opening the screen made no offer, or the latch would be
        // set by now and the rows with a found save would see no dialog.
        title->Reset();
        if (c.mAnswer != nullptr) EXPECT_TRUE(title->HandleEvent(Event("DlgPrologueDetected", c.mAnswer), 0));
        EXPECT_EQ(mWorld.mCalls, c.mCalls);
        mWorld.mCalls.clear();
        cGameData::Instance()->SetProfileEventFlag(false);
        // A second visit without a profile change. The save is offered here if the first visit was
        // spent on the profile change; otherwise it was announced already or there is none.
        title->Reset();
        EXPECT_EQ(mWorld.Called("show DlgPrologueDetected"), c.mProfileEvent && c.mFound)
            << "offered once a run, on the visit after a profile change";
        Restart();
    }
}

// A partner's join answered on the title menu ends the online game for everyone in it.
TEST_F(FEMMMainMenuTest, TheClientJoinDialogsAnswerBroadcastsTheQuit) {
    cFEMMMainMenu* title = OpenTitle();
    ASSERT_NE(title, nullptr);
    mWorld.mCalls.clear();
    EXPECT_TRUE(title->HandleEvent(Event("DlgOnClientJoin"), 0));
    // The extra parentheses keep the comma in the braces from splitting the macro's argument in
    // two.
    EXPECT_EQ(mWorld.mCalls, (std::vector<std::string>{"close exchanging data", "quit online"}));
}

// An invitation taken at press-start: its controller takes the front end (the keyboard's slot when the
// pad is redirected there) and the claim goes on; without one nothing changes.
TEST_F(FEMMMainMenuTest, PressStartTakesAnInvitationsController) {
    // mActive is the slot the front end uses and mUser the controller given to the online user;
    // they differ when a pad is redirected onto the keyboard's slot.
    struct tCase {
        const char* mName;
        int32_t mInvite;  // -1: none
        bool mKeyboard;
        int32_t mActive, mUser;
        bool mContinues;
    };
    // In the redirected row the invitation names slot 0. The online user gets that pad, 0, while
    // the front end goes on with slot 4, whose redirect points to it.
    const tCase cases[] = {
        {"no invitation", -1, true, cFEGameData::NO_CONTROLLER, -1, false},
        {"pad without a keyboard", PAD_SLOT, false, PAD_SLOT, PAD_SLOT, true},
        {"pad redirected onto the keyboard", PAD_SLOT, true, KEYBOARD_SLOT, PAD_SLOT, true},
        {"the keyboard itself", KEYBOARD_SLOT, true, KEYBOARD_SLOT, KEYBOARD_SLOT, true},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        Plug(PAD_SLOT, mPad);
        if (c.mKeyboard) Plug(KEYBOARD_SLOT, mKeyboard);
        if (c.mKeyboard) cController::SetRedirect(KEYBOARD_SLOT, PAD_SLOT);
        mWorld.mInviteController = c.mInvite;
        mWorld.mUserController = -1;
        cFEMMPressStart* press = OpenPressStart();
        ASSERT_NE(press, nullptr);
        // The event is consumed even without an invitation; the unchanged controllers and
        // IsContinuePending tell the cases apart.
        EXPECT_TRUE(press->HandleEvent(Event("GameInvites"), 0));
        EXPECT_EQ(cFEGameData::GetActiveController(), c.mActive);
        EXPECT_EQ(mWorld.mUserController, c.mUser);
        EXPECT_EQ(press->IsContinuePending(), c.mContinues);
        EXPECT_TRUE(Shown("NormalView")) << "the attract movie ends first";
        Restart();
        // The keyboard and the redirect must go before the next row, as the presence of either
        // changes which slot is taken.
        cController::SetDeviceInSlot(KEYBOARD_SLOT, nullptr);
        cController::ResetStaticState();
    }
}

// The rest of press-start's visit: the harness polled at Init and every 10 s, the pressing controller
// given to the online user, the keyboard's prompts without a pad, and a finished demo's slots
// forgotten when the screen goes.
TEST_F(FEMMMainMenuTest, PressStartsPollPromptsAndDemoRestart) {
    Plug(KEYBOARD_SLOT, mKeyboard);
    // A timeout this long keeps the attract countdown from ending during updates of 3 seconds
    // each.
    mWorld.mSoakTimeout = 1000;
    mWorld.mStep = 3.0f;
    cFEMMPressStart* press = OpenPressStart();
    ASSERT_NE(press, nullptr);
    EXPECT_EQ(mWorld.mPolls, 1);
    // Three updates make 9 seconds, short of the 10 between polls; the fourth reaches 12 and polls
    // again.
    for (int32_t i = 0; i < 3; ++i) press->Update();
    EXPECT_EQ(mWorld.mPolls, 1) << "9 s in";
    press->Update();
    EXPECT_EQ(mWorld.mPolls, 2) << "12 s in";
    PassInputLock(*press);
    press->HandleInput(FE_INPUT_START, KEYBOARD_SLOT);
    EXPECT_EQ(mWorld.mUserController, KEYBOARD_SLOT);

    // mDevice tells whether a pad is plugged in, mPrompts whether keyboard prompts are expected
    // after Reset, and mForgets whether closing the screen drops the slot summaries.
    struct tCase {
        const char* mName;
        bool mDevice;
        std::vector<std::string> mSwitches;
        bool mDemoRestart;
        bool mPrompts, mForgets;
    };
    const tCase cases[] = {
        {"a pad, the full game", true, {}, true, false, false},
        {"no pad", false, {}, false, true, false},
        {"demo restart", true, {"enable_e3_demo_experience"}, true, false, true},
        {"demo without a restart", true, {"enable_e3_demo_experience"}, false, false, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        // Closes the screen left from the previous step before the switches and flags change, so
        // its closing can't use up this case's demo restart.
        Restart();
        cController::SetDeviceInSlot(KEYBOARD_SLOT, nullptr);
        cController::SetDeviceInSlot(PAD_SLOT, nullptr);
        if (c.mDevice) Plug(PAD_SLOT, mPad);
        mWorld.mSwitches = c.mSwitches;
        mWorld.mDemoRestart = c.mDemoRestart;
        mWorld.mCalls.clear();
        press = OpenPressStart();
        ASSERT_NE(press, nullptr);
        // Turned off by hand first, so the value read after Reset is the one Reset decided on.
        cController::SetKeyboardMouseMode(false);
        press->Reset();
        EXPECT_EQ(cController::IsKeyboardMouseMode(), c.mPrompts);
        // The screen is closed here on purpose: the slots are forgotten as it goes, and the two
        // checks below look at what that left behind.
        Restart();
        EXPECT_EQ(mWorld.Called("forget slots"), c.mForgets);
        // The restart flag is used up in the demo alone; in the full game it is still set after
        // the screen has closed.
        EXPECT_EQ(mWorld.mDemoRestart, c.mDemoRestart && !c.mForgets);
    }
}

TEST_F(FEMMMainMenuTest, TheJoinMenuByEdition) {
    for (const bool demo : {false, true}) {
        SCOPED_TRACE(demo ? "demo" : "full game");
        mWorld.mSwitches = demo ? std::vector<std::string>{"enable_e3_demo_experience"} : std::vector<std::string>{};
        cFEMMJoinGame* join = Open<cFEMMJoinGame>("joingame.txt", cFEMMJoinGame::SCREEN_ID);
        ASSERT_NE(join, nullptr);
        EXPECT_EQ(Shown("OnlineJoin"), !demo);
        EXPECT_TRUE(Shown("background"));
        const cFEFocusable* focus = mScreen->GetFocusWidget(0);
        ASSERT_NE(focus, nullptr);
        // The demo hides OnlineJoin, so the focus has to start on Friends there, an entry that can
        // be seen.
        EXPECT_EQ(focus->mOwner, mScreen->FindChild(HashName(demo ? "Friends" : "OnlineJoin")));
        // Consumed in both editions, but the request for GameSelect is made in the full game
        // alone.
        EXPECT_TRUE(join->HandleEvent(Event("OnlineJoin"), 0));
        EXPECT_EQ(NavigatedTo("GameSelect"), !demo);
        EXPECT_FALSE(join->HandleEvent(Event("Back"), 0));
        Restart();
    }
}

TEST_F(FEMMMainMenuTest, TheTitleBackgroundsMarkFollowsTheRatingSystemAndSetsTheTrademarkTitle) {
    // The rated case comes first, so the second must turn the mark and the static title flag off
    // again and can't pass on their initial values.
    for (const bool rated : {true, false}) {
        SCOPED_TRACE(rated ? "rated" : "not rated");
        mWorld.mRated = rated;
        cFEMMTitleBackground* background = Open<cFEMMTitleBackground>("title_background.txt", 0);
        ASSERT_NE(background, nullptr);
        EXPECT_EQ(Shown("registered_trademark"), rated);
        EXPECT_EQ(Shown("trademark"), !rated);
        EXPECT_FALSE(Shown("gravemarch2_translated"));
        EXPECT_EQ(cFEManager::IsRegisteredTrademarkTitle(), rated);
        // The logo runs once at a time, and not over a movie.
        mWorld.mMoviePlaying = true;
        EXPECT_FALSE(background->HandleEvent(Event("ShowLogo"), 0));
        EXPECT_FALSE(background->IsLogoAnimating());
        mWorld.mMoviePlaying = false;
        // The same event starts the animation once the movie flag is off, and logo_inout_done ends
        // it.
        background->HandleEvent(Event("ShowLogo"), 0);
        EXPECT_TRUE(background->IsLogoAnimating());
        background->HandleEvent(Event("logo_inout_done"), 0);
        EXPECT_FALSE(background->IsLogoAnimating());
        Restart();
    }
}

// Works on a manager of its own and needs neither the fixture nor the scripted world.
TEST(GameModeManager, TheModeMadeCurrentStartsOver) {
    cGameModeManager modes;
    cGameMode* show = nullptr;
    modes.SetCurrentMode(3);
    // The pointer is used again after switching away and back, so the test also relies on the
    // manager keeping mode 3 in the same object.
    show = modes.GetCurrentGameMode();
    show->mFlag = 1;
    show->mLoadedFromSave = 1;
    modes.SetCurrentMode(0);
    EXPECT_EQ(modes.GetCurrentModeIndex(), 0);
    // The reset belongs to making a mode current: switching to mode 0 leaves mode 3's values at 1,
    // and they return to 0 when mode 3 is chosen again.
    EXPECT_EQ(show->mFlag, 1u) << "a mode left alone keeps its record";
    modes.SetCurrentMode(3);
    EXPECT_EQ(modes.GetCurrentModeIndex(), 3);
    EXPECT_EQ(show->mFlag, 0u);
    EXPECT_EQ(show->mLoadedFromSave, 0);
}

}  // namespace
