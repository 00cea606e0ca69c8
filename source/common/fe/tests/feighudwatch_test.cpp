// The watch, its face and the time slate on the null device, made by the screen factory from the sample
// layouts: the watch's opening steps and mission list, its close request and results, the map path that
// keeps the exit cue quiet, the face's date and time, and the slate's "00:00".
#include "source/common/fe/screen/custom/ig/feighudwatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/frontendlib/common/femanager.h"
#include "library/frontendlib/common/widget/feanim.h"
#include "library/frontendlib/common/widget/fetext.h"
#include "library/frontendlib/testing/festringtesting.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"
#include "source/common/fe/fescreenmanager.h"
#include "source/common/fe/tests/samplelayouts.h"

namespace {

// One recording stands in for the game of the watch, its face and the time slate at once. Actions
// are written down as words in the order they come, so a test can compare whole sequences;
// questions are answered from the fields. Assigning a fresh object clears the record but keeps the
// address that was set as the default world.
class cScriptedWatchWorld : public cHudWatchWorld {
public:
    void Listen(cAVListener*, bool on) override { mCalls.push_back(on ? "listen" : "unlisten"); }
    void SetControllerState(int32_t state) override { mCalls.push_back("state " + std::to_string(state)); }
    void PostAudioEvent(const char* name) override { mCalls.push_back(std::string("cue ") + name); }
    bool HasMapFlag() override { return mMap; }
    void NotifyMissionManager(bool open) override { mCalls.push_back(open ? "missions open" : "missions closed"); }
    int32_t GetAvailableMissionCount() override { return mMissions; }
    void SetHudScreenActive(bool active) override { mCalls.push_back(active ? "hud on" : "hud off"); }
    void EnsureWatchFace() override { mCalls.push_back("face"); }
    void StartWatchAnimation() override { mCalls.push_back("watch animation"); }
    void SetCameraMode(int32_t mode) override { mCalls.push_back("camera " + std::to_string(mode)); }
    void RequestWatchClose() override { mCalls.push_back("close request"); }
    void BroadcastMapRequest() override { mCalls.push_back("map request"); }
    bool IsNetworkGameConnected() override { return mNetwork; }
    void NotifyMapCommit() override { mCalls.push_back("map commit"); }
    bool IsCaseFilesPopupDisabled() override { return mNoCaseFiles; }
    void OnNewCaseFile() override { mCalls.push_back("case file"); }
    bool IsAtPokerTable() override { return mPoker; }
    void SuspendViewports(const char* name) override { mCalls.push_back(std::string("suspend ") + name); }
    bool IsCinematicCurrent() override { return mCinematic; }
    bool IsHeldByZombie() override { return mHeld; }
    void ClearMapTargetMission() override { mCalls.push_back("map target cleared"); }
    bool IsWatchRaised() override { return mRaised; }
    bool GetClock(tWatchClock* clock) override {
        if (!mHasClock) return false;
        *clock = mClock;
        return true;
    }
    int32_t Count(const std::string& call) const {
        int32_t n = 0;
        for (const std::string& each : mCalls) n += each == call ? 1 : 0;
        return n;
    }

    std::vector<std::string> mCalls;
    bool mMap = false;
    int32_t mMissions = 0;
    bool mNetwork = false;
    bool mNoCaseFiles = false;
    bool mPoker = false;
    bool mCinematic = false;
    bool mHeld = false;
    bool mRaised = true;
    bool mHasClock = true;
    tWatchClock mClock;
};

// Every navigation the watch asks for is possible here; the screen keeps the request.
class cOpenNavigation : public cFENavigationHandler {
public:
    bool CanGoTo(uint32_t) override { return true; }
    bool CanGoBack() override { return true; }
    void GoTo(uint32_t, const tFENavParams*) override {}
    void GoBack(const tFENavParams*) override {}
};

// The face's two time formats, hour first and then the minute. The minute is padded to two digits
// and the hour is not, so 7 and 5 give 7:05.
const tFEStringEntry STRINGS[] = {{29, "%d:%02d am"}, {30, "%d:%02d pm"}};

class FEIGHudWatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(samplelayouts::Install({"hud_watch.txt", "watch_face.txt", "hud_timeslate.txt"}));
        ASSERT_TRUE(festringtesting::SetTable(STRINGS, static_cast<int32_t>(sizeof(STRINGS) / sizeof(STRINGS[0]))));
        cFEIGHudWatch::SetDefaultWorld(&mWorld);
        cFEIGWatchFace::SetDefaultWorld(&mWorld);
        cFEIGHudTimeSlate::SetDefaultWorld(&mWorld);
        mManager = new cFEScreenManager(0);
    }
    // The manager has to go before the worlds are taken away: a watch that is still open closes
    // with it and posts its exit calls. After CloseAll the pointer is null and the delete does
    // nothing.
    void TearDown() override {
        delete mManager;
        cFEIGHudWatch::SetDefaultWorld(nullptr);
        cFEIGWatchFace::SetDefaultWorld(nullptr);
        cFEIGHudTimeSlate::SetDefaultWorld(nullptr);
        festringtesting::SetTable(nullptr, 0);
        samplelayouts::Remove();
    }
    // Creates the screen by its layout's name and checks that it carries the expected id. The
    // checks are EXPECTs with a plain return because an ASSERT needs a function returning void.
    // The opening steps have been recorded by the time this returns.
    cFEScreen* Open(const char* layout, int32_t id) {
        cFEScreen* screen = mManager->CreateScreen(layout);
        EXPECT_NE(screen, nullptr);
        if (screen == nullptr) return nullptr;
        EXPECT_EQ(screen->GetScreenId(), id);
        mManager->AddScreen(screen, nullptr);
        return screen;
    }
    // The manager goes with its screens, the watch's destructor with them.
    void CloseAll() {
        delete mManager;
        mManager = nullptr;
        mWatch = nullptr;
    }
    // For tests that go through several cases: the old watch must be gone before the next one
    // opens. Call it before resetting mWorld, or the old watch's exit calls end up in the new
    // case's record.
    void Restart() {
        CloseAll();
        mManager = new cFEScreenManager(0);
    }
    cFEIGHudWatch* OpenWatch() {
        mWatch = Open("hud_watch.txt", cFEIGHudWatch::SCREEN_ID);
        if (mWatch != nullptr) mWatch->SetNavigationHandler(&mNavigation);
        return mWatch != nullptr ? static_cast<cFEIGHudWatch*>(mWatch->GetCustomScreen()) : nullptr;
    }
    // Sends the event straight to the listener, as the scripted Listen registers nobody. The event
    // lives on the stack, so it is valid just for the length of the call.
    void AV(cAVListener* listener, int32_t id) {
        const tAVEvent event(id);
        listener->OnAVEvent(&event);
    }
    bool Shown(cFEScreen* screen, const char* name) const {
        cFEWidget* widget = screen->FindChild(HashName(name));
        return widget != nullptr && widget->HasFlag(cFEWidget::VISIBLE);
    }

    cScriptedWatchWorld mWorld;
    cOpenNavigation mNavigation;
    cFEScreenManager* mManager = nullptr;
    cFEScreen* mWatch = nullptr;
};

}  // namespace

// The watch here is a local with a hand-made tree. Without a screen the binding gives null; with
// one it returns the map button, which lies a level deeper, inside the widget named watch, and
// leaves the missions widget to be read from its getter.
TEST_F(FEIGHudWatchTest, BindMissionWidgetsFindsBothInTheScreensTree) {
    cFEIGHudWatch watch;
    EXPECT_EQ(watch.BindMissionWidgets(), nullptr) << "without a screen there is neither";
    static const char LAYOUT[] =
        "cFEScreen hud { cFEWidget hud_health { } cFEWidget watch { cFEButton button_map { } } "
        "cFEWidget hud_missions { } }";
    // The size leaves out the string's closing zero.
    cFEWidget* root = LoadLayoutText(LAYOUT, sizeof(LAYOUT) - 1, "hud.txt", 0, MEM_TEMP);
    ASSERT_NE(root, nullptr);
    watch.AttachScreen(static_cast<cFEScreen*>(root));
    cFEWidget* map = watch.BindMissionWidgets();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->mNameHash, HashName("button_map"));
    ASSERT_NE(watch.GetMissionsWidget(), nullptr);
    EXPECT_EQ(watch.GetMissionsWidget()->mNameHash, HashName("hud_missions"));
    delete root;
}

TEST_F(FEIGHudWatchTest, OpeningTakesThePadsTurnsTheCameraAndHidesTheListWithoutMissions) {
    cFEIGHudWatch* watch = OpenWatch();
    ASSERT_NE(watch, nullptr);
    const std::vector<std::string> opening = {"state 32",          "listen",          "missions open", "hud on", "face",
                                              "cue HudWatchEnter", "watch animation", "camera 14"};
    // The first eight calls are compared in order; whatever follows them is left open.
    EXPECT_EQ(std::vector<std::string>(mWorld.mCalls.begin(), mWorld.mCalls.begin() + 8), opening);
    EXPECT_FALSE(Shown(mWatch, "button_map")) << "no map yet";
    EXPECT_FALSE(Shown(mWatch, "hud_missions"));
    EXPECT_FALSE(Shown(mWatch, "button_setguidearrow"));
    EXPECT_TRUE(watch->Update());
}

// Both values are set before the watch opens and no Update is run, so the visibility comes from
// the opening itself.
TEST_F(FEIGHudWatchTest, WithMissionsAndTheMapTheListAndTheMapButtonShow) {
    mWorld.mMissions = 2;
    mWorld.mMap = true;
    ASSERT_NE(OpenWatch(), nullptr);
    EXPECT_TRUE(Shown(mWatch, "button_map"));
    EXPECT_TRUE(Shown(mWatch, "hud_missions"));
    EXPECT_TRUE(Shown(mWatch, "button_setguidearrow"));
}

TEST_F(FEIGHudWatchTest, ItsInputsCloseTheWatchOrAskForTheMap) {
    cFEIGHudWatch* watch = OpenWatch();
    ASSERT_NE(watch, nullptr);
    struct tCase {
        int32_t mCode;
        bool mMap;
        bool mTaken;
        const char* mCall;
    };
    // Codes 20 and 62 ask for the close. Codes 22 and 36 ask for the map, and without the map flag
    // they are still taken but call nothing. Code 18 is not one the watch acts on and is handed
    // back with false.
    const tCase cases[] = {{20, false, true, "close request"}, {62, false, true, "close request"},
                           {22, false, true, nullptr},         {36, false, true, nullptr},
                           {22, true, true, "map request"},    {36, true, true, "map request"},
                           {18, true, false, nullptr}};
    for (const tCase& c : cases) {
        // The flag changes while the watch is open, so the watch has to ask for it at the input
        // and not keep the answer from its opening: it was off then, yet the fifth case must reach
        // the map.
        mWorld.mMap = c.mMap;
        mWorld.mCalls.clear();
        EXPECT_EQ(watch->HandleInput(c.mCode, 0), c.mTaken) << c.mCode;
        EXPECT_EQ(mWorld.mCalls, c.mCall != nullptr ? std::vector<std::string>{c.mCall} : std::vector<std::string>{})
            << c.mCode;
    }
    mWorld.mCalls.clear();
    // The named events lead to the same two requests as the input codes. The map flag is still set
    // from the last case above.
    EXPECT_TRUE(watch->HandleEvent({tFEEventRecord::KIND_NAMED, HashName("ViewMap"), 0, 0}, 0));
    EXPECT_TRUE(watch->HandleEvent({tFEEventRecord::KIND_NAMED, HashName("back"), 0, 0}, 0));
    EXPECT_FALSE(watch->HandleEvent({tFEEventRecord::KIND_NAMED, HashName("AnimEnd"), 0, 0}, 0));
    EXPECT_EQ(mWorld.mCalls, (std::vector<std::string>{"map request", "close request"}));
}

// Each reason is switched on alone for one Update and gives one request, hence two. The request
// does not close the watch by itself: the result comes with AV 15, and then Update answers false
// and the controller state becomes 1, where the opening had set 32.
TEST_F(FEIGHudWatchTest, ACinematicOrAZombiesGrabClosesTheWatchThroughTheCloseRequest) {
    cFEIGHudWatch* watch = OpenWatch();
    ASSERT_NE(watch, nullptr);
    mWorld.mCalls.clear();
    watch->Update();
    EXPECT_EQ(mWorld.Count("close request"), 0);
    mWorld.mCinematic = true;
    watch->Update();
    mWorld.mCinematic = false;
    mWorld.mHeld = true;
    watch->Update();
    EXPECT_EQ(mWorld.Count("close request"), 2);
    // The close ends with AV 15: back to the game.
    AV(watch, cFEIGHudWatch::AV_WATCH_CLOSED);
    EXPECT_EQ(watch->GetResult(), cFEIGHudWatch::BACK_TO_GAME);
    EXPECT_FALSE(watch->Update());
    EXPECT_EQ(mWorld.Count("state 1"), 1);
    EXPECT_EQ(mWatch->GetRequestType(), cFEScreen::REQUEST_BACK);
    EXPECT_TRUE(watch->IsLeaving());
    AV(watch, cFEIGHudWatch::AV_POKER_TABLE);
    EXPECT_EQ(watch->GetResult(), cFEIGHudWatch::BACK_TO_GAME) << "events are ignored once leaving";
}

TEST_F(FEIGHudWatchTest, OnlyTheFirstResultCountsAndEachLeadsToItsScreen) {
    struct tCase {
        int32_t mFirst;
        int32_t mSecond;
        bool mPoker;
        int32_t mResult;
        const char* mTarget;
        int32_t mCloseRequests;
    };
    // In each row the second event must change nothing. The target depends on the poker table as
    // well as on the result: case files open as CaseFilesHudPoker at the table, and a plain close
    // there leads to PokerTableHud. AV 15 reports a close that is already done, so that row
    // expects no close request, while the others ask for one.
    const tCase cases[] = {{16, 15, false, cFEIGHudWatch::POKER_TABLE, "PokerTableHud", 1},
                           {110, 16, false, cFEIGHudWatch::CASE_FILES, "CaseFilesHud", 1},
                           {110, 15, true, cFEIGHudWatch::CASE_FILES, "CaseFilesHudPoker", 1},
                           {15, 16, true, cFEIGHudWatch::BACK_TO_GAME, "PokerTableHud", 0}};
    for (const tCase& c : cases) {
        Restart();
        mWorld = cScriptedWatchWorld();
        mWorld.mPoker = c.mPoker;
        cFEIGHudWatch* watch = OpenWatch();
        ASSERT_NE(watch, nullptr);
        mWorld.mCalls.clear();
        AV(watch, c.mFirst);
        AV(watch, c.mSecond);
        EXPECT_EQ(watch->GetResult(), c.mResult) << c.mFirst;
        EXPECT_FALSE(watch->Update());
        EXPECT_EQ(mWatch->GetRequestTarget(), HashName(c.mTarget)) << c.mFirst;
        EXPECT_EQ(mWorld.Count("close request"), c.mCloseRequests) << c.mFirst;
        EXPECT_EQ(mWorld.Count("suspend CaseFile"), c.mResult == cFEIGHudWatch::CASE_FILES ? 1 : 0) << c.mFirst;
        EXPECT_EQ(mWorld.Count("case file"), c.mResult == cFEIGHudWatch::CASE_FILES ? 1 : 0) << c.mFirst;
    }
}

TEST_F(FEIGHudWatchTest, ANewCaseFileIsIgnoredWhileItsPopUpIsSwitchedOff) {
    mWorld.mNoCaseFiles = true;
    cFEIGHudWatch* watch = OpenWatch();
    ASSERT_NE(watch, nullptr);
    AV(watch, cFEIGHudWatch::AV_NEW_CASE_FILE);
    EXPECT_EQ(watch->GetResult(), cFEIGHudWatch::STAY);
    EXPECT_EQ(mWorld.Count("case file"), 0);
}

// Three ways out: a plain close, the map in a single game and the map in a network game. The map
// commit is expected just in the network case. Going to the map must skip the exit cue and leave
// the map target alone, while the HUD, the missions and the listener are released once in each
// case.
TEST_F(FEIGHudWatchTest, GoingToTheMapKeepsTheExitCueAndTheMapTargetWhileClosingPostsThem) {
    struct tCase {
        bool mMap;
        bool mNetwork;
        const char* mMode;
    };
    const tCase cases[] = {{false, false, nullptr}, {true, false, "MapWatch"}, {true, true, "MapPause"}};
    for (const tCase& c : cases) {
        Restart();
        mWorld = cScriptedWatchWorld();
        mWorld.mNetwork = c.mNetwork;
        cFEIGHudWatch* watch = OpenWatch();
        ASSERT_NE(watch, nullptr);
        if (c.mMap) {
            EXPECT_TRUE(watch->HandleEvent({tFEEventRecord::KIND_NAMED, HashName("CommitMapScreen"), 0, 0}, 0));
            EXPECT_TRUE(watch->IsMapRequested());
            EXPECT_EQ(mWatch->GetRequestTarget(), HashName("MapLoading"));
            EXPECT_FALSE(watch->Update());
        }
        EXPECT_EQ(mWorld.Count("map commit"), c.mNetwork ? 1 : 0);
        // The exit calls come from the watch's destructor, so the manager has to go before they
        // are counted.
        CloseAll();
        EXPECT_EQ(mWorld.Count("cue HudWatchExit"), c.mMap ? 0 : 1) << (c.mMode != nullptr ? c.mMode : "closed");
        EXPECT_EQ(mWorld.Count("map target cleared"), c.mMap ? 0 : 1);
        EXPECT_EQ(mWorld.Count("hud off"), 1);
        EXPECT_EQ(mWorld.Count("missions closed"), 1);
        EXPECT_EQ(mWorld.Count("unlisten"), 1);
    }
}

// The month is fixed at 09 and the day is printed with two digits and no range check, so day 40
// gives 09/40. The hour is shown as the clock gives it, without a change between 12 and 24 hours;
// the am flag just picks the format, so hour 12 works in both halves.
TEST_F(FEIGHudWatchTest, TheFaceShowsMonthNineWhateverTheDayAndTheTimeByTheHalfOfTheDay) {
    cFEScreen* face = Open("watch_face.txt", cFEIGWatchFace::SCREEN_ID);
    ASSERT_NE(face, nullptr);
    auto* hud = static_cast<cFEIGWatchFace*>(face->GetCustomScreen());
    auto* date = static_cast<cFEText*>(face->FindChildByNameAndType(HashName("date"), FE_TYPE_TEXT));
    auto* time = static_cast<cFEText*>(face->FindChildByNameAndType(HashName("time"), FE_TYPE_TEXT));
    ASSERT_NE(date, nullptr);
    ASSERT_NE(time, nullptr);
    struct tCase {
        bool mAM;
        int32_t mHour;
        int32_t mMinute;
        int32_t mDay;
        const char* mDate;
        const char* mTime;
    };
    const tCase cases[] = {{true, 7, 5, 19, "09/19", "7:05 am"},
                           {false, 12, 0, 22, "09/22", "12:00 pm"},
                           {false, 11, 59, 1, "09/01", "11:59 pm"},
                           {true, 12, 30, 40, "09/40", "12:30 am"}};
    for (const tCase& c : cases) {
        mWorld.mClock = {c.mAM, c.mHour, c.mMinute, c.mDay};
        hud->Update();
        EXPECT_STREQ(date->GetText(), c.mDate);
        EXPECT_STREQ(time->GetText(), c.mTime);
    }
    // A lowered watch keeps its last texts.
    mWorld.mRaised = false;
    // A new time that would read 09/02 and 1:01 am, so a face that went on updating would be seen.
    mWorld.mClock = {true, 1, 1, 2};
    hud->Update();
    EXPECT_STREQ(date->GetText(), "09/40");
}

TEST_F(FEIGHudWatchTest, TheTimeSlateShowsZeroTimeOnTimeUpAndItsEndHidesItsParts) {
    cFEScreen* slate = Open("hud_timeslate.txt", cFEIGHudTimeSlate::SCREEN_ID);
    ASSERT_NE(slate, nullptr);
    auto* hud = static_cast<cFEIGHudTimeSlate*>(slate->GetCustomScreen());
    EXPECT_EQ(mWorld.Count("cue TimeSlateEnter"), 1);
    AV(hud, 100);
    EXPECT_FALSE(hud->IsActive());
    // Hidden by hand, so that its being visible afterwards can come from the time-up event alone.
    slate->SetFlag(cFEWidget::VISIBLE, false);
    AV(hud, cFEIGHudTimeSlate::AV_TIME_UP);
    EXPECT_TRUE(hud->IsActive());
    EXPECT_EQ(mWorld.Count("cue TimeSlateAppear"), 1);
    EXPECT_TRUE(slate->HasFlag(cFEWidget::VISIBLE));
    cFEWidget* root = nullptr;
    // Walks the slate's direct children, so a widget of that name deeper in the tree is not taken.
    // The text is then read through an unchecked cast, so the widget has to be a cFEText.
    for (cTextNode* node = slate->mFirstChild; node != nullptr; node = node->mNextSibling)
        if (static_cast<cFEWidget*>(node)->mNameHash == HashName("w_minutesleft")) root = static_cast<cFEWidget*>(node);
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(static_cast<cFEText*>(root)->GetText(), "00:00");
    auto* up = static_cast<cFEAnim*>(slate->FindChildByNameAndType(HashName("Up"), FE_TYPE_ANIM));
    ASSERT_NE(up, nullptr);
    EXPECT_TRUE(up->IsPlaying());
    // The event has its effect although it is not claimed: the answer is false, and the four parts
    // are hidden all the same.
    EXPECT_FALSE(hud->HandleEvent({tFEEventRecord::KIND_NAMED, HashName("End_Anim"), 0, 0}, 0));
    for (const char* name : {"five_minutes_left", "one_minute_left", "overtime_unlocked", "info"})
        EXPECT_FALSE(Shown(slate, name)) << name;
    CloseAll();
    EXPECT_EQ(mWorld.Count("cue TimeSlateExit"), 1);
}
