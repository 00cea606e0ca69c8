// The save-slot screens on the null device, made by the screen factory from the sample layouts over
// fixture summaries in the options record: the entry modes, the slot lines and case pictures, each mode's
// choice of a slot, back, the join wait and its failures, the dialogs' answers, the partner's game data
// and the other edition's slot screen.
#include "source/common/fe/screen/custom/mainmenu/femmgameselect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "library/frontendlib/common/widget/febitmap.h"
#include "library/frontendlib/common/widget/fetext.h"
#include "library/frontendlib/testing/festringtesting.h"
#include "library/systemlib/common/hash.h"
#include "source/common/fe/fedialogkeys.h"
#include "source/common/fe/fegamedata.h"
#include "source/common/fe/fesavedialog.h"
#include "source/common/fe/fescreen.h"
#include "source/common/fe/gameoptions.h"
#include "source/common/fe/screen/custom/mainmenu/femmmainmenu.h"
#include "source/common/fe/screen/fesaveloadwrapper.h"
#include "source/common/flow/flow.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

namespace keys = fedialogkeys;
using fegameselect::CaseImageFrame;
using fegameselect::FormatDayAndTime;

// Text for each string id the expectations rely on; an assertion on a screen line compares against
// this table. Patterns such as 428 and 429 are filled in by the code under test, so day 2 at 13:05
// reads "Day 2 1:05 PM". A new expected text needs its id here first.
const tFEStringEntry STRINGS[] = {
    {21, ","},
    {36, "Gone"},
    {37, "Full"},
    {125, "Joining"},
    {400, "New Game"},
    {428, "Day %1 %2:%3 AM"},
    {429, "Day %1 %2:%3 PM"},
    {430, "---"},
    {433, "Done"},
    {441, "New Character"},
    {3100, "$%s"},
    {8000, "Empty"},
    {10638, "Pick a slot"},
    {11517, "No game"},
    {11538, "Invite failed"},
    {32011, "No device"},
    {41001, "Plaza"},
    {81551, "Case One"},
    {81553, "Case Three"},
    {85236, "Prologue"},
};

// Reads a sample layout once and keeps its text in a static map, so the returned pointer stays
// valid after the call and across tests. A file that can't be opened is cached as an empty string
// and reported as nullptr, as an empty file is, and is not tried again in the same run.
const char* LayoutText(const char* layout) {
    static std::map<std::string, std::string> texts;
    auto found = texts.find(layout);
    if (found == texts.end()) {
        std::ifstream file(std::string(GM_SAMPLE_LAYOUTS_DIR) + "/mainmenu/" + layout);
        std::stringstream text;
        text << file.rdbuf();
        found = texts.emplace(layout, file ? text.str() : std::string()).first;
    }
    return found->second.empty() ? nullptr : found->second.c_str();
}

// Permits each move but carries none out, so a test reads what a screen asked for from the
// screen's own request type and target.
class cOpenNavigation : public cFENavigationHandler {
public:
    bool CanGoTo(uint32_t) override { return true; }
    bool CanGoBack() override { return true; }
    void GoTo(uint32_t, const tFENavParams*) override {}
    void GoBack(const tFENavParams*) override {}
};

// Turns a dialog key back into its readable name, which lets the expected calls be written as
// text. A key missing from the table, such as the hash of "ResumeGame", comes out as its decimal
// value.
std::string Name(uint32_t key) {
    for (const tFEName& name : fedialogkeys::KEYS)
        if (name.mHash == key) return name.mText;
    return std::to_string(key);
}

// Every request the screens make, in order, as text.
class cRecordingServices : public cFEGameSelectServices {
public:
    // The text is added after one space and only when it isn't null. A dialog shown with a
    // single-space text is therefore recorded with two trailing spaces, as in "dialog
    // DlgSaveLoadOverwrite  ", while a null text leaves none. The expected strings depend on that
    // difference.
    bool ShowDialog(uint32_t key, cFEEventHandler*, const char* text) override {
        mOpen.insert(key);
        mCalls.push_back("dialog " + Name(key) + (text != nullptr ? std::string(" ") + text : std::string()));
        return true;
    }
    // The call is recorded even if the dialog was not open, as erasing an absent key does nothing.
    void CloseDialog(uint32_t key, cFEEventHandler*) override {
        mOpen.erase(key);
        mCalls.push_back("close " + Name(key));
    }
    bool IsDialogOpen(uint32_t key) override { return mOpen.count(key) != 0; }
    bool StartOperation(int32_t operation, bool retry) override {
        mCalls.push_back("operation " + std::to_string(operation) + (retry ? " retry" : ""));
        return true;
    }
    void EndOperation() override { mCalls.push_back("end operation"); }
    void CheckDevice() override { mCalls.push_back("check device"); }
    bool IsDeviceMissing() override { return mDeviceMissing; }
    void ResetPlayerRecord() override { mCalls.push_back("reset player"); }
    void PostLeaderboardValue() override { mCalls.push_back("leaderboard"); }
    int32_t GetCashInHand() override { return mCash; }
    void SetCashInHand(int32_t cash) override { mCash = cash; }
    void SetupNewGame() override { mCalls.push_back("new game"); }
    void SetNewGameMarker() override { mCalls.push_back("new game marker"); }
    void BroadcastNegotiate(int32_t kind, int32_t operation) override {
        mCalls.push_back("negotiate " + std::to_string(kind) + " " + std::to_string(operation));
    }
    bool LocalPlayerFlag16() override { return mFlag16; }
    bool IsPrologueEdition() override { return mPrologue; }
    bool IsDemoEdition() override { return false; }
    bool IsActiveUserSignedIn() override { return mSignedIn; }
    bool IsNetworkGameConnected() override { return mConnected; }
    bool HasSessionClient() override { return mSessionClient; }
    bool IsCoopSessionReady() override { return mCoopReady; }
    // Hands out a pointer into mReceived, valid until a test changes the vector. An empty vector
    // gives nullptr and size 0, the state of having received nothing.
    const uint8_t* GetReceivedGameData(int32_t* size) override {
        *size = static_cast<int32_t>(mReceived.size());
        return mReceived.empty() ? nullptr : mReceived.data();
    }
    // Only records the request; mReceived keeps its bytes, so a test that wants different data
    // next must assign it.
    void DropReceivedGameData() override { mCalls.push_back("drop received"); }
    void PlayFESound(const char* name) override { mCalls.push_back(std::string("sound ") + name); }
    void PostAudioCue(const char* name) override { mCalls.push_back(std::string("cue ") + name); }
    void StopMovies() override { mCalls.push_back("stop movies"); }
    void FlushRenderer() override { mCalls.push_back("flush"); }
    void SwitchScreenSet(int32_t set) override { mCalls.push_back("screen set " + std::to_string(set)); }
    int32_t GetFlow() override { return mFlow; }
    void RaiseQuitOnline() override { mCalls.push_back("quit online"); }
    void LeaveNetworkGame() override { mCalls.push_back("leave"); }
    void QuitOnlineGame() override { mCalls.push_back("quit game"); }
    void SuspendViewports(const char* name) override { mCalls.push_back(std::string("suspend ") + name); }
    void ResumeViewports(const char* name) override { mCalls.push_back(std::string("resume ") + name); }
    void SetControllerState(uint32_t state) override { mCalls.push_back("state " + std::to_string(state)); }
    void RaiseRemotePlayerReady(bool flag) override { mCalls.push_back(flag ? "ready 1" : "ready 0"); }
    bool Called(const std::string& call) const { return std::find(mCalls.begin(), mCalls.end(), call) != mCalls.end(); }

    std::vector<std::string> mCalls;
    // Keys of the dialogs shown and not yet closed. Open clears mCalls but not this set, so an
    // open dialog carries over to the next screen unless something closes it.
    std::set<uint32_t> mOpen;
    std::vector<uint8_t> mReceived;
    bool mDeviceMissing = false;
    bool mFlag16 = false;
    bool mPrologue = false;
    bool mSignedIn = true;
    bool mConnected = false;
    bool mSessionClient = true;
    bool mCoopReady = false;
    int32_t mCash = 0;
    // Starts in the front end, where starting a game switches the screen set; the gameplay flow
    // makes the same start negotiate instead.
    int32_t mFlow = cFlow::FLOW_FE;
};

// The join dialogs the title menu's close reaches, through the recording services.
class cServicesMenuWorld : public cFEMainMenuWorld {
public:
    explicit cServicesMenuWorld(cFEGameSelectServices& services) : mServices(services) {}
    // Hashing the name makes the menu and the slot screen share one entry in mOpen, whether the
    // dialog is named by text or by key.
    bool IsDialogOpen(const char* key) override { return mServices.IsDialogOpen(HashName(key)); }
    void CloseDialog(const char* key, cFEScreen* owner) override { mServices.CloseDialog(HashName(key), owner); }

private:
    cFEGameSelectServices& mServices;
};

// The kinds of slot summary the tests need. Fill turns them into flags: DONE clears mPlainTitle,
// FAILED sets mTitleFromMission, BLACKED sets mMissionDetail, and RESUMABLE is a filled entry with
// neither of the last two.
enum class eSlot { EMPTY, RESUMABLE, FAILED, BLACKED, DONE };

// Builds the globals the screens read and holds the one screen under test. A test sets the slots
// and service flags first, opens a screen in a mode, acts on it, then reads the recorded calls and
// the widgets.
class FEMMGameSelectTest : public ::testing::Test {
protected:
    // The string table, layout hook, records and services are in place before a test creates a
    // screen. The tracker is reached through the game data, so that has to be created first.
    // ResetAll gives each test the same starting player record.
    void SetUp() override {
        ASSERT_TRUE(festringtesting::SetTable(STRINGS, static_cast<int32_t>(sizeof(STRINGS) / sizeof(STRINGS[0]))));
        cFEScreenFactory::tTestHooks hooks;
        hooks.mLayoutText = LayoutText;
        cFEScreenFactory::SetTestHooks(hooks);
        cGameData::Create();
        cGameData::Instance()->GetTracker()->ResetAll();
        cGameOptions::Create();
        cFEMMGameSelect::SetDefaultServices(&mServices);
        cFEMainMenuWorld::SetDefault(&mWorld);
    }
    // The screen goes first, while the services, records and hooks it was built on still exist.
    // Tests that finish with their screen already destroyed set mScreen to nullptr, so it is not
    // destroyed a second time here.
    void TearDown() override {
        if (mScreen != nullptr) cFEScreenFactory::DestroyScreen(mScreen);
        cFEMainMenuWorld::SetDefault(nullptr);
        cFEMMGameSelect::SetDefaultServices(nullptr);
        cGameOptions::Destroy();
        cGameData::Destroy();
        cFEScreenFactory::SetTestHooks({});
        festringtesting::SetTable(nullptr, 0);
    }
    // Starts from a default entry, so nothing from an earlier kind survives, and an empty slot is
    // just that default. The fixed values show up formatted in the tests: 123456 as "123,456",
    // 2500 as "$2,500" and 13:05 as "1:05 PM".
    static void Fill(tSaveSlotSummaryEntry& entry, eSlot kind) {
        entry = tSaveSlotSummaryEntry();
        if (kind == eSlot::EMPTY) return;
        entry.mFilled = 1;
        entry.mPlainTitle = kind == eSlot::DONE ? 0 : 1;
        entry.mLevel = 7;
        entry.mPrestigePoints = 123456;
        entry.mMoney = 2500;
        entry.mDay = 2;
        entry.mHour = 13;
        entry.mMinute = 5;
        entry.mTitle = 81553;
        entry.mTitleFromMission = kind == eSlot::FAILED ? 1 : 0;
        entry.mMissionDetail = kind == eSlot::BLACKED ? 1 : 0;
        entry.mAreaName = 41001;
    }
    // Writes straight into the options record and tells no screen. Call it before Open, or call
    // RefreshSlots afterwards, or the widgets still show the former slots.
    void SetSlots(eSlot a, eSlot b, eSlot c) {
        tSaveSlotSummaryEntry* entries = cGameOptions::Instance()->mSlotHeaders.mEntries;
        Fill(entries[0], a);
        Fill(entries[1], b);
        Fill(entries[2], c);
    }
    // Creates the slot screen and enters it with the raw mode parameter, so 11 to 13 are folded by
    // the screen itself. It overwrites mScreen without destroying the screen held there; a test
    // that opens a second one must destroy the first.
    cFEMMGameSelect* Open(int32_t mode) {
        mScreen = cFEScreenFactory::CreateScreen("gameselect.txt");
        EXPECT_NE(mScreen, nullptr);
        if (mScreen == nullptr) return nullptr;
        EXPECT_EQ(mScreen->GetScreenId(), cFEMMGameSelect::SCREEN_ID);
        mScreen->SetNavigationHandler(&mNavigation);
        mScreen->Init(mScreen, &mDrawCounter);
        auto* select = static_cast<cFEMMGameSelect*>(mScreen->GetCustomScreen());
        const tFENavParams params{1, mode};
        select->Enter(&params);
        // Drops whatever entering the screen recorded, so First and the full call lists cover only
        // what the test does next.
        mServices.mCalls.clear();
        return select;
    }
    // With a null slot the name is looked up from the screen itself, otherwise under that slot's
    // entry. It gives nullptr when either step finds nothing. Shown copes with that, but Frame and
    // Text use the result directly and need names that exist in the layout.
    cFEWidget* Widget(const char* slot, const char* name) const {
        cFEWidget* entry = slot != nullptr ? mScreen->FindChild(HashName(slot)) : mScreen;
        return entry != nullptr ? entry->FindChild(HashName(name)) : nullptr;
    }
    bool Shown(const char* slot, const char* name) const {
        const cFEWidget* widget = Widget(slot, name);
        return widget != nullptr && widget->HasFlag(cFEWidget::VISIBLE);
    }
    int32_t Frame(const char* slot) const {
        return static_cast<cFEBitmapList*>(Widget(slot, "w_case_img"))->GetSelection().GetIndex();
    }
    std::string Text(const char* slot, const char* name) const {
        return static_cast<cFEText*>(Widget(slot, name))->GetText();
    }
    // Posts an action event as a button or focus change would: the name is hashed, and the value
    // travels as a hash too, or as 0 when there is none.
    static bool Send(cFECustomScreen* screen, const char* name, const char* value = nullptr) {
        const tFEEventRecord event{tFEEventRecord::KIND_ACTION, HashName(name),
                                   static_cast<int32_t>(value != nullptr ? HashName(value) : 0), 0};
        return screen->HandleEvent(event, 0);
    }
    // A dialog's answer reaches the screen as an action event whose name is the dialog's key and
    // whose value is the hash of the chosen answer.
    static bool Answer(cFECustomScreen* screen, uint32_t key, const char* answer) {
        return screen->HandleEvent({tFEEventRecord::KIND_ACTION, key, static_cast<int32_t>(HashName(answer)), 0}, 0);
    }
    // An empty result means nothing was recorded, which lets a table row use "" to expect no
    // request.
    std::string First() const { return mServices.mCalls.empty() ? "" : mServices.mCalls.front(); }

    cRecordingServices mServices;
    // Holds a reference to mServices, so it must stay declared after it: members are built in this
    // order and destroyed in reverse.
    cServicesMenuWorld mWorld{mServices};
    cOpenNavigation mNavigation;
    cFEScreen* mScreen = nullptr;
    int32_t mDrawCounter = 0;
};

TEST(FEGameSelectRules, EntryModesFoldAndChooseTheirLayoutAndRetryOperation) {
    struct tCase {
        int32_t mParameter, mMode;
        bool mNegotiate, mQuit;
        int32_t mLayout, mRetry;
    };
    // Parameters 11 to 13 are the ones that fold: 11 becomes mode 3 and 12 becomes mode 5, both
    // with the negotiate flag, while 13 becomes mode 5 with quit after save. The other rows keep
    // their number and set neither flag.
    const tCase cases[] = {
        {0, 0, false, false, 1, 7}, {1, 1, false, false, 1, 5},    {2, 2, false, false, 1, 5},
        {3, 3, false, false, 0, 6}, {4, 4, false, false, 1, 7},    {5, 5, false, false, 0, 4},
        {6, 6, false, false, 1, 7}, {7, 7, false, false, 0, 6},    {8, 8, false, false, 1, 7},
        {9, 9, false, false, 2, 9}, {10, 10, false, false, 2, 12}, {11, 3, true, false, 0, 6},
        {12, 5, true, false, 2, 4}, {13, 5, false, true, 2, 4},    {14, 14, false, false, 2, 13},
    };
    for (const tCase& c : cases) {
        const fegameselect::tEntryMode folded = fegameselect::FoldEntryMode(c.mParameter);
        EXPECT_EQ(folded.mMode, c.mMode) << c.mParameter;
        EXPECT_EQ(folded.mNegotiate, c.mNegotiate) << c.mParameter;
        EXPECT_EQ(folded.mQuitAfterSave, c.mQuit) << c.mParameter;
        // The layout is chosen from the raw parameter, not the folded mode: 12 and 13 both fold to
        // mode 5, whose layout is 0, yet they use layout 2. Passing the folded mode would lose
        // that.
        EXPECT_EQ(fegameselect::SlotLayoutOf(c.mParameter), c.mLayout) << c.mParameter;
        EXPECT_EQ(fegameselect::ModeToRetryOperation(c.mParameter), c.mRetry) << c.mParameter;
    }
}

// The case id, day and clock come from the save file: every value gives a frame inside the list and a
// line that is either the clock or empty.
TEST(FEGameSelectRules, TheCasePictureAndTheClockStayInRangeForEverySummary) {
    struct tFrame {
        int32_t mCase;
        bool mFailed, mBlacked, mPrologue;
        int32_t mCount, mFrame;
    };
    // Case 81551 is frame 2 and 81553 would be 4, less one when failed or blacked, giving 3. Both
    // flags together still take off only one, so 81551 gives 1. Ids below the range give 1, ids
    // above it give the last frame, 22 of 23, and 442 gives 0. The prologue edition ignores the
    // flags on its own cases (85236 stays 3) and gives 0 for 81551. With only 2 frames, 3 is held
    // to 1.
    const tFrame frames[] = {
        {81551, false, false, false, 23, 2},     {81553, true, false, false, 23, 3},
        {81553, false, true, false, 23, 3},      {442, false, false, false, 23, 0},
        {81000, false, false, false, 23, 1},     {81551, true, true, false, 23, 1},
        {90000, false, false, false, 23, 22},    {INT32_MAX, false, false, false, 23, 22},
        {INT32_MIN, false, false, false, 23, 1}, {85235, false, false, true, 23, 2},
        {85236, true, false, true, 23, 3},       {85254, false, false, true, 23, 3},
        {81551, true, true, true, 23, 0},        {85236, false, false, true, 2, 1},
    };
    for (const tFrame& f : frames)
        EXPECT_EQ(CaseImageFrame(f.mCase, f.mFailed, f.mBlacked, f.mPrologue, f.mCount), f.mFrame) << f.mCase;

    // This test has no fixture, so it installs the string table for the clock lines itself and
    // removes it at the end.
    ASSERT_TRUE(festringtesting::SetTable(STRINGS, static_cast<int32_t>(sizeof(STRINGS) / sizeof(STRINGS[0]))));
    struct tClock {
        int32_t mHour, mMinute;
        const char* mLine;
    };
    // Hour 0 and hour 24 both read as 12 AM on the same day, 12 is PM, and 13:30 becomes 1:30.
    // Hour 25, minute 60 and negative values give an empty line instead of a clock.
    const tClock clocks[] = {{0, 0, "Day 3 12:00 AM"},
                             {11, 59, "Day 3 11:59 AM"},
                             {12, 5, "Day 3 12:05 PM"},
                             {13, 30, "Day 3 1:30 PM"},
                             {24, 0, "Day 3 12:00 AM"},
                             {25, 0, ""},
                             {-1, 0, ""},
                             {10, 60, ""},
                             {10, -5, ""}};
    for (const tClock& c : clocks) {
        // The buffer is left uninitialised on purpose for the check: a refused time must still
        // write an empty string, or the comparison would read leftover bytes.
        char line[fegameselect::TEXT_LENGTH];
        FormatDayAndTime(line, sizeof(line), 3, c.mHour, c.mMinute);
        EXPECT_STREQ(line, c.mLine) << c.mHour << ":" << c.mMinute;
    }
    festringtesting::SetTable(nullptr, 0);
}

TEST_F(FEMMGameSelectTest, TheSlotsShowEmptyResumableFailedBlackedAndFinishedGamesAndAMissingDevice) {
    SetSlots(eSlot::EMPTY, eSlot::BLACKED, eSlot::DONE);
    cFEMMGameSelect* select = Open(0);
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(Text("Slot1", "w_day"), "New Game");
    EXPECT_EQ(Text("Slot1", "w_time"), "");
    EXPECT_TRUE(Shown("Slot1", "w_case_blacked"));
    EXPECT_FALSE(Shown("Slot1", "w_case_fail"));
    EXPECT_EQ(Text("Slot2", "w_day"), "Day 2 1:05 PM");
    EXPECT_EQ(Text("Slot2", "w_time"), "Plaza");
    EXPECT_EQ(Text("Slot2", "w_case"), "Case Three");
    // Case 81553 would sit on frame 4; the blacked flag lowers it by one.
    EXPECT_EQ(Frame("Slot2"), 3);
    EXPECT_TRUE(Shown("Slot2", "w_case_fail"));
    EXPECT_FLOAT_EQ(Widget("Slot2", "w_case_blacked")->mColour[3], 0.5f);
    EXPECT_EQ(Text("Slot3", "w_day"), "Done");
    EXPECT_EQ(Text("Slot3", "w_time"), "Case Three");
    // A finished game shows the last frame of the list instead of its case's frame, although its
    // case title still appears on the line below.
    EXPECT_EQ(Frame("Slot3"), 22);
    EXPECT_FALSE(Shown(nullptr, "NewSave")) << "a free slot hides the new-save entry";

    // A resumable game on its case's frame, a failed one a frame lower; an empty slot's line by mode.
    SetSlots(eSlot::RESUMABLE, eSlot::FAILED, eSlot::EMPTY);
    // An open screen picks up the changed record only through this call.
    select->RefreshSlots();
    // 81553 is two above 81551, whose frame is 2, so an unflagged game lands on 4.
    EXPECT_EQ(Frame("Slot1"), 4);
    EXPECT_EQ(Frame("Slot2"), 3);
    // The w_case_fail mark goes with the blacked flag, not the failed one: a failed game has its
    // frame lowered but no mark, while the blacked slot above showed it.
    EXPECT_FALSE(Shown("Slot2", "w_case_fail"));
    cFEScreenFactory::DestroyScreen(mScreen);
    for (const auto& [mode, line] : std::vector<std::pair<int32_t, std::string>>{{1, "New Character"}, {4, "Empty"}}) {
        select = Open(mode);
        EXPECT_EQ(Text("Slot3", "w_day"), line) << mode;
        cFEScreenFactory::DestroyScreen(mScreen);
    }
    // A finished game in a save mode has no line A; all three used show the new-save entry in mode 0.
    SetSlots(eSlot::DONE, eSlot::RESUMABLE, eSlot::RESUMABLE);
    // Mode 3 leaves the line empty for the same finished summary that read "Done" in mode 0.
    select = Open(3);
    EXPECT_EQ(Text("Slot1", "w_day"), "");
    cFEScreenFactory::DestroyScreen(mScreen);
    select = Open(0);
    EXPECT_TRUE(select->AreAllSlotsUsed());
    EXPECT_TRUE(Shown(nullptr, "NewSave"));
    // The device is asked about on refresh, and a missing one wins over the summaries: filled
    // slots show the notice and the last frame too.
    mServices.mDeviceMissing = true;
    select->RefreshSlots();
    for (const char* slot : {"Slot1", "Slot2", "Slot3"}) {
        EXPECT_EQ(Text(slot, "w_day"), "No device") << slot;
        EXPECT_EQ(Frame(slot), 22) << slot;
    }
}

TEST_F(FEMMGameSelectTest, TheProfileBoxFollowsTheFocusWithGroupedNumbers) {
    SetSlots(eSlot::RESUMABLE, eSlot::EMPTY, eSlot::EMPTY);
    cFEMMGameSelect* select = Open(0);
    // Slot 1 has the focus on entry, so its numbers appear with no focus event sent.
    EXPECT_EQ(std::string(select->GetProfileText(1)), "123,456");
    EXPECT_EQ(std::string(select->GetProfileText(2)), "$2,500");
    EXPECT_TRUE(Shown(nullptr, "w_button_newgame"));
    Send(select, "FocusChange", "Slot2");
    EXPECT_EQ(select->GetFocusedIndex(), 1);
    // An empty slot has no numbers to show, so the profile falls back to string 430.
    EXPECT_EQ(std::string(select->GetProfileText(0)), "---");
    EXPECT_FALSE(Shown(nullptr, "w_button_newgame"));
    Send(select, "FocusChange", "NewSave");
    EXPECT_EQ(select->GetFocusedIndex(), 3);
    // A name that is neither a slot nor the new-save entry gives index 4, one past NewSave at 3.
    // That is the state in which no slot has the focus.
    Send(select, "FocusChange", "elsewhere");
    EXPECT_EQ(select->GetFocusedIndex(), 4);
}

TEST_F(FEMMGameSelectTest, EachModeChoosesASlotItsOwnWay) {
    struct tCase {
        int32_t mMode;
        eSlot mSlot;
        bool mOtherUsed;
        const char* mFirst;
    };
    // Each row gives the mode, the first slot's kind, whether slot 2 is in use, and the first
    // request expected. An empty slot in mode 0 starts at once when the others are empty, but asks
    // first when another is used. An empty slot in mode 4 does nothing, and in save mode 3 a
    // filled slot needs an overwrite answer before operation 6.
    const tCase cases[] = {
        {0, eSlot::EMPTY, false, "reset player"},
        {0, eSlot::EMPTY, true, "dialog DlgSaveLoadNewGame"},
        {0, eSlot::RESUMABLE, false, "cue GameStart"},
        {0, eSlot::DONE, false, "dialog DlgSaveLoadNewGamePlus"},
        {4, eSlot::EMPTY, false, ""},
        {4, eSlot::RESUMABLE, false, "cue GameStart"},
        {1, eSlot::RESUMABLE, false, "operation 5"},
        {1, eSlot::EMPTY, true, "dialog DlgSaveLoadNewChar"},
        {2, eSlot::EMPTY, false, "reset player"},
        {3, eSlot::EMPTY, false, "operation 6"},
        {3, eSlot::RESUMABLE, false, "dialog DlgSaveLoadOverwrite  "},
        {5, eSlot::EMPTY, false, "operation 4"},
        {7, eSlot::EMPTY, false, "operation 6"},
        {10, eSlot::EMPTY, false, "operation 12"},
        {10, eSlot::RESUMABLE, false, "dialog DlgPrologueMerge"},
    };
    for (const tCase& c : cases) {
        SetSlots(c.mSlot, c.mOtherUsed ? eSlot::RESUMABLE : eSlot::EMPTY, eSlot::EMPTY);
        cFEMMGameSelect* select = Open(c.mMode);
        select->SlotChosen(0);
        EXPECT_EQ(First(), c.mFirst) << "mode " << c.mMode;
        // 3 is one past the last slot and means no slot is pending; SlotChosen acts at once and
        // leaves nothing waiting.
        EXPECT_EQ(select->GetPendingSlot(), 3);
        cFEScreenFactory::DestroyScreen(mScreen);
        mScreen = nullptr;
    }
}

TEST_F(FEMMGameSelectTest, StartingFromAnEmptySlotSetsUpTheGameAndEitherSwitchesSetsOrNegotiatesInPlay) {
    SetSlots(eSlot::EMPTY, eSlot::EMPTY, eSlot::EMPTY);
    cFEMMGameSelect* select = Open(0);
    Send(select, "Save2");
    EXPECT_EQ(cFEGameData::GetChosenSlot(), 1);
    // The whole list is compared, so order counts: the player record is reset before the new game
    // is set up, and the screen set is switched last.
    EXPECT_EQ(mServices.mCalls,
              (std::vector<std::string>{"reset player", "new game", "stop movies", "cue GameStart", "screen set 5"}));
    EXPECT_TRUE(select->IsStarting());
    // The input is reported as handled although nothing happens; the missing back sound below
    // shows it was not acted on.
    EXPECT_TRUE(select->HandleInput(fegameselect::INPUT_BACK, 0)) << "input is swallowed while starting";
    EXPECT_FALSE(mServices.Called("sound FEBack"));
    cFEScreenFactory::DestroyScreen(mScreen);
    // The same start during gameplay negotiates with the partner and must not switch the screen
    // set.
    mServices.mFlow = cFlow::FLOW_GAMEPLAY;
    select = Open(0);
    select->StartOrJoin();
    EXPECT_TRUE(mServices.Called("flush"));
    EXPECT_TRUE(mServices.Called("negotiate 3 0"));
    EXPECT_FALSE(mServices.Called("screen set 5"));
    // Not signed in: the dialog first, its answer starts the game.
    cFEScreenFactory::DestroyScreen(mScreen);
    mServices.mFlow = cFlow::FLOW_FE;
    mServices.mSignedIn = false;
    select = Open(0);
    Send(select, "Save1");
    EXPECT_EQ(First(), "dialog DlgSaveLoadAutoDlgNotSignIn");
    // The return value is not a sign of success: the answer gives false here, yet the game has
    // been started.
    EXPECT_FALSE(Answer(select, keys::HASH_DLG_SAVE_LOAD_AUTO_DLG_NOT_SIGN_IN, "OK"));
    EXPECT_TRUE(mServices.Called("screen set 5"));
}

TEST_F(FEMMGameSelectTest, AConnectedGameRefusesTheTutorialCaseAndThePauseMenuWaitsForThePartner) {
    SetSlots(eSlot::RESUMABLE, eSlot::RESUMABLE, eSlot::EMPTY);
    // Gives slot 1 the one case that a connected game may not load; slot 2 keeps an ordinary case
    // for comparison.
    cGameOptions::Instance()->mSlotHeaders.mEntries[0].mTitle = fegameselect::CASE_NOT_LOADABLE_CONNECTED;
    mServices.mConnected = true;
    mServices.mFlag16 = true;
    cFEMMGameSelect* select = Open(8);
    select->SlotPressed(0);
    EXPECT_EQ(mServices.mCalls, (std::vector<std::string>{"dialog DlgGenericOk  "}));
    mServices.mCalls.clear();
    // Pressing the slot only parks it as pending and signals readiness. Nothing is loaded until
    // the wait dialog is answered.
    select->SlotPressed(1);
    EXPECT_EQ(select->GetPendingSlot(), 1);
    EXPECT_TRUE(mServices.Called("ready 1"));
    // The answer moves the pending slot to the chosen one, starts operation 7, the one mode 8 maps
    // to, and sets pending back to 3.
    EXPECT_TRUE(Answer(select, keys::HASH_DLG_ON_SAFE_WAIT_FOR_REMOTE, "OK"));
    EXPECT_TRUE(mServices.Called("operation 7"));
    EXPECT_EQ(cFEGameData::GetChosenSlot(), 1);
    EXPECT_EQ(select->GetPendingSlot(), 3);
}

TEST_F(FEMMGameSelectTest, BackGoesWhereTheModeCameFrom) {
    struct tCase {
        int32_t mParameter;
        int32_t mRequest;
        uint32_t mTarget;
        const char* mCall;
    };
    // A request of -1 means no screen change is expected and mCall must appear instead; a target
    // of 0 is not compared. Parameter 11 folds to mode 3, yet its back negotiates where 3 simply
    // goes back, so the negotiate flag decides here, not the mode alone.
    const tCase cases[] = {
        {0, cFEScreen::REQUEST_BACK, 0, nullptr},
        {1, cFEScreen::REQUEST_GO_TO, HashName("JoinGame"), nullptr},
        {3, cFEScreen::REQUEST_BACK, 0, nullptr},
        {4, cFEScreen::REQUEST_BACK, 0, nullptr},
        {6, cFEScreen::REQUEST_GO_TO, HashName("IGGameOver"), nullptr},
        {7, -1, 0, "dialog DlgQuitGameConfirm"},
        {8, cFEScreen::REQUEST_GO_TO, HashName("IGPause"), nullptr},
        {9, cFEScreen::REQUEST_BACK, 0, nullptr},
        {10, cFEScreen::REQUEST_GO_TO, HashName("PrologueGameSelect"), nullptr},
        {11, -1, 0, "negotiate 4 6"},
        {13, -1, 0, "dialog DlgQuitGameConfirm"},
    };
    for (const tCase& c : cases) {
        cFEMMGameSelect* select = Open(c.mParameter);
        EXPECT_TRUE(select->HandleInput(fegameselect::INPUT_BACK, 0));
        EXPECT_EQ(First(), "sound FEBack") << c.mParameter;
        if (c.mRequest >= 0) {
            EXPECT_TRUE(mScreen->IsRequestPending()) << c.mParameter;
            EXPECT_EQ(mScreen->GetRequestType(), c.mRequest) << c.mParameter;
            if (c.mTarget != 0) EXPECT_EQ(mScreen->GetRequestTarget(), c.mTarget) << c.mParameter;
        } else {
            EXPECT_FALSE(mScreen->IsRequestPending()) << c.mParameter;
            EXPECT_TRUE(mServices.Called(c.mCall)) << c.mParameter;
        }
        cFEScreenFactory::DestroyScreen(mScreen);
        mScreen = nullptr;
    }
}

TEST_F(FEMMGameSelectTest, TheJoinWaitSearchesWhenTheSessionIsReadyAndFailsAfterThirtySeconds) {
    cFESynchronizer sync(&mServices);
    SetSlots(eSlot::EMPTY, eSlot::EMPTY, eSlot::EMPTY);
    cFEMMGameSelect* select = Open(1);
    select->SlotChosen(0);
    EXPECT_TRUE(select->IsJoinWaiting());
    EXPECT_TRUE(mServices.Called("dialog DlgSearchingForGame"));
    // Still searching inside the wait: the failure waits too.
    select->JoinFailed(15);
    EXPECT_TRUE(select->IsJoinWaiting());
    // Takes the clock just past the thirty seconds, so the next Update ends the wait.
    select->AdvanceClock(31.0f);
    mServices.mCalls.clear();
    select->Update();
    EXPECT_FALSE(select->IsJoinWaiting());
    EXPECT_EQ(mServices.mCalls, (std::vector<std::string>{"close DlgSearchingForGame", "close DlgExchangingGameData",
                                                          "dialog DlgNoMatchesFoundQuitOnly"}));

    struct tCode {
        int32_t mMode, mCode;
        const char* mDialog;
    };
    // Codes 13 and 14 have their own texts, "Full" and "Gone". Code 15 depends on the mode: mode 2
    // speaks of the invite, mode 1 of no game found.
    const tCode codes[] = {{1, 13, "dialog DlgOnMatchmakingError Full"},
                           {1, 14, "dialog DlgOnMatchmakingError Gone"},
                           {2, 15, "dialog DlgOnMatchmakingError Invite failed"},
                           {1, 15, "dialog DlgOnMatchmakingError No game"}};
    for (const tCode& c : codes) {
        cFEScreenFactory::DestroyScreen(mScreen);
        select = Open(c.mMode);
        // Without this the failure would fall inside the wait and be held back, and no dialog
        // would appear.
        select->AdvanceClock(40.0f);
        select->JoinFailed(c.mCode);
        EXPECT_TRUE(mServices.Called(c.mDialog)) << c.mMode << " " << c.mCode;
    }
    // A search dialog still up after the wait gives the quit-only notice instead.
    mServices.mOpen.insert(keys::HASH_DLG_SEARCHING_FOR_GAME);
    cFEScreenFactory::DestroyScreen(mScreen);
    select = Open(1);
    select->AdvanceClock(40.0f);
    select->JoinFailed(15);
    EXPECT_TRUE(mServices.Called("dialog DlgNoMatchesFoundQuitOnly"));

    // The session ready in time starts the search.
    cFEScreenFactory::DestroyScreen(mScreen);
    select = Open(1);
    select->StartOrJoin();
    // Readiness is seen by Update, not at the moment it changes; the clock has not been moved, so
    // the wait ends by success and not by time.
    mServices.mCoopReady = true;
    select->Update();
    EXPECT_FALSE(select->IsJoinWaiting());
    EXPECT_FALSE(mServices.Called("dialog DlgOnMatchmakingError No game"));
}

TEST_F(FEMMGameSelectTest, TheSyncQueriesAnswerOnlyWithASessionClient) {
    cFEMMGameSelect* select = Open(1);
    tOnlineNotification note;
    note.mKind = 44;
    note.mWords[0] = 6;
    // The same notification is accepted here and refused once the session client is gone, so the
    // client alone makes the difference.
    EXPECT_TRUE(select->AcceptsSyncQuery(note));
    mServices.mSessionClient = false;
    EXPECT_FALSE(select->AcceptsSyncQuery(note));
    mServices.mSessionClient = true;
    note.mKind = 48;
    note.mWords[0] = 4;
    note.mWords[1] = 14;
    // Moves past the join wait so that the failure carried by the next notification is shown at
    // once.
    select->AdvanceClock(40.0f);
    EXPECT_TRUE(select->AcceptsSyncQuery(note));
    // The second word, 14, goes through the same code table as JoinFailed and gives the text
    // "Gone". The query is still accepted, unlike the one with 7 below.
    EXPECT_TRUE(mServices.Called("dialog DlgOnMatchmakingError Gone"));
    note.mWords[1] = 7;
    EXPECT_FALSE(select->AcceptsSyncQuery(note));
    // Only the kind and first word are set again; the second word still holds 7 from the step
    // before.
    note.mKind = 43;
    note.mWords[0] = 2;
    EXPECT_FALSE(select->AcceptsSyncQuery(note));
    EXPECT_TRUE(mServices.Called("dialog DlgInviteFailed Invite failed"));
    note.mKind = 59;
    EXPECT_FALSE(select->AcceptsSyncQuery(note));
    EXPECT_TRUE(mServices.Called("dialog DlgOnMatchmakingDeclined"));
}

TEST_F(FEMMGameSelectTest, TheDialogsAnswersStartOperationsOrFinishThem) {
    struct tCase {
        int32_t mParameter;
        uint32_t mKey;
        const char* mAnswer;
        std::vector<std::string> mCalls;
    };
    // Each row gives the entry parameter, the dialog, its answer and the full list of calls in
    // order. An overwrite runs the mode's own operation, 6 for 3, 4 for 5 and 12 for 10, and posts
    // the leaderboard value except in mode 10. After a finished save, 7 and 13 quit the game while
    // 11 negotiates as its back does.
    const tCase cases[] = {
        {0, keys::HASH_DLG_SAVE_LOAD_NEW_GAME_PLUS, "StartNewGamePlus", {"operation 5"}},
        {0,
         keys::HASH_DLG_SAVE_LOAD_NEW_GAME,
         "StartNewGame",
         {"new game marker", "reset player", "new game", "stop movies", "cue GameStart", "screen set 5"}},
        {0, keys::HASH_DLG_SAVE_LOAD_NEW_GAME, "No", {}},
        {3, keys::HASH_DLG_SAVE_LOAD_OVERWRITE, "Yes", {"operation 6", "leaderboard"}},
        {5, keys::HASH_DLG_SAVE_LOAD_OVERWRITE, "Yes", {"operation 4", "leaderboard"}},
        {10, keys::HASH_DLG_SAVE_LOAD_OVERWRITE, "Yes", {"operation 12"}},
        {3, keys::HASH_DLG_SAVE_LOAD_OVERWRITE_LOAD_FAIL, "Yes", {"operation 6 retry", "leaderboard"}},
        {9, keys::HASH_DLG_SAVE_LOAD_OVERWRITE_LOAD_FAIL, "No", {"end operation"}},
        {3, keys::HASH_DLG_SAVE_LOAD_DEVICE_CHANGED, "Yes", {"operation 1"}},
        {4, keys::HASH_DLG_SAVE_LOAD_STORAGE_CANCEL, "Yes", {"operation 2"}},
        {4, keys::HASH_DLG_SAVE_LOAD_NO_FREESPACE, "Yes", {"operation 2"}},
        {4, keys::HASH_DLG_SAVE_LOAD_NO_FREESPACE, "No", {"end operation"}},
        {0, keys::HASH_DLG_SAVE_LOAD_LOAD_FAILED, "OK", {"end operation"}},
        {0, keys::HASH_DLG_PROLOGUE_MERGE, "Yes", {"operation 12"}},
        {7, keys::HASH_DLG_SAVE_LOAD_SAVE_DONE, "OK", {"end operation", "cue QuitGame", "quit game"}},
        {11, keys::HASH_DLG_SAVE_LOAD_SAVE_DONE, "OK", {"end operation", "negotiate 4 6"}},
        {13, keys::HASH_DLG_SAVE_LOAD_SAVE_DONE, "OK", {"end operation", "cue QuitGame", "quit game"}},
        {7, keys::HASH_DLG_QUIT_GAME_CONFIRM, "Yes", {"cue QuitGame", "quit game"}},
        {7, keys::HASH_DLG_QUIT_GAME_CONFIRM, "No", {}},
        {1, keys::HASH_DLG_SEARCHING_FOR_GAME, "Cancel", {"quit online"}},
        {2, keys::HASH_DLG_ON_CLIENT_JOIN, "Cancel", {"quit online", "drop received"}},
        {1, keys::HASH_DLG_ON_MATCHMAKING_ERROR, "OK", {"close DlgOnMatchmakingError", "leave"}},
        {0, keys::HASH_DLG_INVITE_FAILED, "OK", {"leave"}},
        {0, HashName("ResumeGame"), "", {"state 1"}},
        {0, keys::HASH_DLG_INSUFFICIENT_ONLINE_CHAT_PRIVILEGES, "OK", {"dialog DlgGenericOk  "}},
        {10, keys::HASH_DLG_TRANSFER_DEVICE_CHANGED, "OK", {"end operation"}},
    };
    for (const tCase& c : cases) {
        cFEMMGameSelect* select = Open(c.mParameter);
        Answer(select, c.mKey, c.mAnswer);
        // Comparing whole lists means an empty one proves the answer caused no request, and an
        // extra call fails the row.
        EXPECT_EQ(mServices.mCalls, c.mCalls) << Name(c.mKey) << " " << c.mAnswer << " in mode " << c.mParameter;
        cFEScreenFactory::DestroyScreen(mScreen);
        mScreen = nullptr;
    }
}

// A cash-out credits the focused slot only; without one nothing is moved.
TEST_F(FEMMGameSelectTest, ACashOutPaysIntoTheFocusedSlotOnly) {
    SetSlots(eSlot::RESUMABLE, eSlot::EMPTY, eSlot::EMPTY);
    mServices.mCash = 300;
    cFEMMGameSelect* select = Open(9);
    select->SlotChosen(0);
    EXPECT_EQ(First(), "dialog DlgCashOutConfirm  ");
    // Takes the focus off the slots after the confirm dialog was raised, so the answer arrives
    // with no slot to pay into.
    Send(select, "FocusChange", "elsewhere");
    mServices.mCalls.clear();
    Answer(select, keys::HASH_DLG_CASH_OUT_CONFIRM, "Yes");
    // The refusal must leave both amounts as they were: 300 in hand and 2500 in the slot.
    EXPECT_EQ(mServices.mCalls, (std::vector<std::string>{"dialog DlgGenericOk Pick a slot"}));
    EXPECT_EQ(mServices.mCash, 300);
    EXPECT_EQ(cFEGameData::GetSlotSummary(0)->mMoney, 2500);
    Send(select, "FocusChange", "Slot1");
    // With slot 1 focused the whole 300 moves: the cash in hand becomes 0 and the slot's 2500
    // becomes 2800, followed by operation 9 to store it.
    Answer(select, keys::HASH_DLG_CASH_OUT_CONFIRM, "Yes");
    EXPECT_EQ(mServices.mCash, 0);
    EXPECT_EQ(cFEGameData::GetSlotSummary(0)->mMoney, 2800);
    EXPECT_TRUE(mServices.Called("operation 9"));
    mServices.mCalls.clear();
    // An empty slot gets a plain notice and no confirm question.
    select->SlotChosen(1);
    EXPECT_EQ(First(), "dialog DlgGenericOk  ");
}

// The partner's game data replaces the local record only when both its sections read whole.
TEST_F(FEMMGameSelectTest, ThePartnersGameDataIsTakenOnlyWhenWhole) {
    cGameData* data = cGameData::Instance();
    cPlayerDataTracker* tracker = data->GetTracker();
    // The record as one slot's sections: what the partner sends and what the local record holds.
    auto Written = [data]() {
        // The buffer starts as zeros, so bytes neither section writes are equal in each copy and
        // two results differ only where the record does.
        std::vector<uint8_t> slot(cGameData::SLOT_SIZE);
        // The world section follows straight after the character section, so this size is both the
        // offset of the second write and what it takes off the space left.
        const int32_t character = data->GetSlotCharacterSize(cGameData::MODE_WRITE);
        EXPECT_TRUE(data->WriteSlotCharacter(slot.data(), slot.size(), cGameData::MODE_WRITE));
        EXPECT_TRUE(
            data->WriteSlotWorld(slot.data() + character, slot.size() - size_t(character), cGameData::MODE_WRITE));
        return slot;
    };
    // The money is what sets the partner's record apart from the local one, which is reset before
    // its own copy is taken.
    tracker->AddMoney(777, 0, true);
    const std::vector<uint8_t> partner = Written();
    tracker->ResetAll();
    const std::vector<uint8_t> local = Written();
    // If the two copies were equal, the checks below could not tell a kept record from a replaced
    // one, so the test stops here.
    ASSERT_NE(partner, local);

    cFEMMGameSelect* select = Open(2);
    // Only the first 8 bytes arrive. The data is dropped, the failure is shown with the invite
    // text of mode 2, and the local record must be unchanged byte for byte.
    mServices.mReceived.assign(partner.begin(), partner.begin() + 8);
    EXPECT_FALSE(Answer(select, keys::HASH_DLG_GENERIC_OK, "OK"));
    EXPECT_EQ(Written(), local);
    EXPECT_EQ(mServices.mCalls,
              (std::vector<std::string>{"drop received", "dialog DlgOnMatchmakingError Invite failed"}));
    mServices.mCalls.clear();
    // One byte over the limit is enough to have the data dropped, again with the local record left
    // as it was.
    mServices.mReceived.assign(fegameselect::MAX_RECEIVED_DATA + 1, 0);
    Answer(select, keys::HASH_DLG_GENERIC_OK, "OK");
    EXPECT_TRUE(mServices.Called("drop received"));
    EXPECT_EQ(Written(), local);
    mServices.mCalls.clear();
    mServices.mReceived = partner;
    Answer(select, keys::HASH_DLG_GENERIC_OK, "OK");
    EXPECT_FALSE(mServices.Called("drop received"));
    // The record now equals the partner's in full, which shows that both sections were taken.
    EXPECT_EQ(Written(), partner);
}

TEST_F(FEMMGameSelectTest, TheOtherEditionsSlotsHandTheChosenOneToTheMerge) {
    tSaveSlotSummaryEntry* entries = cGameOptions::Instance()->mTransferHeaders;
    Fill(entries[0], eSlot::EMPTY);
    Fill(entries[1], eSlot::DONE);
    Fill(entries[2], eSlot::FAILED);
    entries[2].mTitle = 99999;  // not one of the edition's cases: frame 0 whatever its flags
    // The fixture's Open checks for the other screen's id and casts to its type, so this screen is
    // built by hand. It is started with Init and needs no entry mode.
    mScreen = cFEScreenFactory::CreateScreen("prologuegameselect.txt");
    ASSERT_NE(mScreen, nullptr);
    EXPECT_EQ(mScreen->GetScreenId(), cFEMMPrologueGameSelect::SCREEN_ID);
    mScreen->SetNavigationHandler(&mNavigation);
    mScreen->Init(mScreen, &mDrawCounter);
    auto* select = static_cast<cFEMMPrologueGameSelect*>(mScreen->GetCustomScreen());
    ASSERT_TRUE(select->Init());
    EXPECT_TRUE(Shown(nullptr, "background"));
    EXPECT_EQ(Text("Slot1", "w_day"), "Empty");
    // A finished game has its own frame on this screen, not the last one of the list, and its day
    // line stays empty in place of "Done".
    EXPECT_EQ(Frame("Slot2"), fegameselect::FRAME_PROLOGUE_NOT_RESUMABLE);
    EXPECT_EQ(Text("Slot2", "w_day"), "");
    EXPECT_EQ(Frame("Slot3"), 0);
    EXPECT_EQ(Text("Slot3", "w_day"), "Day 2 1:05 PM");
    Send(select, "Save1");
    EXPECT_FALSE(mScreen->IsRequestPending()) << "an empty slot has nothing to merge";
    Send(select, "Save3");
    // The choice is kept apart from the ordinary chosen slot; the screen then asks for GameSelect,
    // where the merge goes on.
    EXPECT_EQ(cFEGameData::GetChosenPrologueSlot(), 2);
    EXPECT_EQ(mScreen->GetRequestTarget(), HashName("GameSelect"));
    mServices.mCalls.clear();
    // Back asks before leaving. Only "Yes" ends the operation, though both answers count as
    // handled.
    EXPECT_TRUE(select->HandleInput(fegameselect::INPUT_BACK, 0));
    EXPECT_EQ(mServices.mCalls, (std::vector<std::string>{"sound FEBack", "dialog DlgPrologueCancel"}));
    EXPECT_TRUE(Answer(select, keys::HASH_DLG_PROLOGUE_CANCEL, "No"));
    EXPECT_FALSE(mServices.Called("end operation"));
    EXPECT_TRUE(Answer(select, keys::HASH_DLG_PROLOGUE_CANCEL, "Yes"));
    EXPECT_TRUE(mServices.Called("end operation"));
}

}  // namespace
