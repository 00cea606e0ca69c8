// The info bar on the null device, made by the screen factory from the sample layout and driven through
// the screen manager and the HUD queue: the ticker's kinds and closing lines, the durations by real
// time and the grab tutorial's lines, the combo-card pictures, the floating prestige numbers and the
// struggles' prompt.
#include "source/common/fe/screen/custom/ig/feighudinfobar.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "library/frontendlib/common/widget/febitmap.h"
#include "library/frontendlib/common/widget/femeter.h"
#include "library/frontendlib/common/widget/fetext.h"
#include "library/frontendlib/testing/festringtesting.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/timer.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/fe/fescreen.h"
#include "source/common/fe/fescreenmanager.h"
#include "source/common/fe/tests/samplelayouts.h"

namespace {

// Stands in for the game behind the info bar. Queries are answered from fields the tests set,
// while listening and picture calls are recorded, so the tests can judge loading and releasing
// without any real texture.
class cScriptedInfoBarWorld : public cHudInfoBarWorld {
public:
    cMissionTimerDisplay* GetQueue() override { return mQueue; }
    void Listen(cAVListener* listener, bool on) override { mListens.emplace_back(listener, on); }
    float GetRealSeconds() override { return mNow; }
    bool IsPlayerGrabbed() override { return mGrabbed; }
    tStruggle GetStruggle(eStruggle which) override { return mStruggles[which]; }
    bool IsKeyboardPrompt() override { return mKeyboard; }
    // Card n is "card<n>" with name string 700 + n; the cards of the map are named as it says.
    bool GetComboCard(int32_t index, char* name, size_t size, int32_t* nameString) override {
        // Only indices 0 to 49 name a card, so a failed lookup leaves both outputs untouched.
        if (index < 0 || index >= 50) return false;
        const auto named = mNames.find(index);
        std::snprintf(name, size, "%s",
                      named != mNames.end() ? named->second.c_str() : ("card" + std::to_string(index)).c_str());
        *nameString = 700 + index;
        return true;
    }
    // Keeps the file name and hands back -1, so the tests look at which pictures were asked for
    // and not at a texture.
    int32_t LoadCardPicture(const char* file) override {
        mLoaded.emplace_back(file);
        return -1;
    }
    // Every release is counted, but only the last one's drawsDone is kept, so a test must check it
    // before the next release.
    void ReleaseCardPicture(int32_t* texture, bool drawsDone) override {
        ++mReleases;
        mLastReleaseAtOnce = drawsDone;
        *texture = -1;
    }

    cMissionTimerDisplay* mQueue = nullptr;
    std::vector<std::pair<cAVListener*, bool>> mListens;
    // The clock stands still unless Run or a test moves it, and it starts away from zero, so a
    // duration has to be measured from the line's start and not from zero.
    float mNow = 50.0f;
    bool mGrabbed = false;
    bool mKeyboard = false;
    tStruggle mStruggles[NUM_STRUGGLES];
    std::map<int32_t, std::string> mNames;
    std::vector<std::string> mLoaded;
    int32_t mReleases = 0;
    bool mLastReleaseAtOnce = false;
};

// The queue's own questions; its reactions go to the info bar as the hub would hand them on.
class cForwardingQueueWorld : public cHudMessageWorld {
public:
    int32_t GetSecondsUntilStoryEnd() override { return 3600; }
    int32_t GetMinutesOfRemainingHour() override { return 0; }
    int32_t GetWholeSeconds() override { return 0; }
    int32_t GetCurrentLevel() override { return 0; }
    int32_t GetModule() override { return 0; }
    eMissionState GetMissionState(uint32_t) override { return MISSION_NONE; }
    bool GetSpecialMission(int32_t*, int32_t*) override { return false; }
    void PostCue(const char*) override {}
    // The id is recorded first and in every case; passing it on depends on mHud. The call is
    // direct, so a request queued by a test has already reached the info bar when QueueAVRequest
    // returns.
    void RaiseReaction(int32_t id, int32_t value) override {
        mReactions.push_back(id);
        if (mHud != nullptr) {
            tAVEventData event(id);
            event.mValues[0] = value;
            mHud->OnAVEvent(&event);
        }
    }
    bool RequestTutorial(int32_t) override { return false; }
    bool IsNetworkGameConnected() override { return false; }
    bool GetPartnerName(char*, size_t) override { return false; }
    bool IsRemotePlayer(const void*) override { return false; }
    bool IsDialoguePending() override { return false; }
    bool GetSurvivorName(const void*, char*, size_t) override { return false; }

    // The tests set this to null for a moment to put a line in the queue without the info bar
    // hearing of it. Queue and record work on as before.
    cFEIGHudInfoBar* mHud = nullptr;
    std::vector<int32_t> mReactions;
};

// Card n takes its name from 700 + n, so 705 belongs to card 5. 2130 and 2131 are the closing
// lines, 2132 and 9501 the two grab tutorial lines, and 3101 puts the plus sign before an award.
const tFEStringEntry STRINGS[] = {
    {21, ","},          {700, "Card zero"},    {705, "Card five"},   {1001, "Line one"},
    {1002, "Line two"}, {2130, "That is all"}, {2131, "More cards"}, {2132, "Break free!"},
    {3101, "+%s"},      {9501, "Shake free!"},
};

// Names of the events that step a line or a floating number on. Most tests send them by hand, to
// control each step without running the animations.
const uint32_t NEXT_LINE = HashName("next_line");
const uint32_t TXT_CHANGE = HashName("txt_change");
const uint32_t TICKER_DONE = HashName("ticker_done");
const uint32_t PP_DONE = HashName("PP_Done");

class FEIGHudInfoBarTest : public ::testing::Test {
protected:
    // The queue has its world and is initialised before the info bar can reach it, and the default
    // world is set before the factory makes the screen. The forwarding pointer comes last, once
    // there is an info bar to forward to.
    void SetUp() override {
        ASSERT_TRUE(samplelayouts::Install({"hud_infobar.txt"}));
        ASSERT_TRUE(festringtesting::SetTable(STRINGS, static_cast<int32_t>(sizeof(STRINGS) / sizeof(STRINGS[0]))));
        mQueue.SetWorld(&mQueueWorld);
        mQueue.Init();
        mWorld.mQueue = &mQueue;
        cFEIGHudInfoBar::SetDefaultWorld(&mWorld);
        // The audio manager is shared by the whole process, so posts left by an earlier test would
        // spoil the count of timer cues.
        cAudioManager::Instance().ClearNamedPosts();
        mManager = new cFEScreenManager(0);
        mScreen = mManager->CreateScreen("hud_infobar.txt");
        ASSERT_NE(mScreen, nullptr);
        ASSERT_EQ(mScreen->GetScreenId(), cFEIGHudInfoBar::SCREEN_ID);
        mManager->AddScreen(mScreen, nullptr);
        mHud = static_cast<cFEIGHudInfoBar*>(mScreen->GetCustomScreen());
        ASSERT_NE(mHud, nullptr);
        mQueueWorld.mHud = mHud;
    }
    void TearDown() override {
        // Forwarding stops before the manager is deleted, so that no reaction raised on the way
        // out can reach an info bar that is already gone.
        mQueueWorld.mHud = nullptr;
        delete mManager;
        cFEIGHudInfoBar::SetDefaultWorld(nullptr);
        samplelayouts::Remove();
        festringtesting::SetTable(nullptr, 0);
    }
    // Each frame moves both the manager's time and the real-time clock by a tenth of a second, the
    // clock after the update. Tests that call the info bar's own Update instead move only the
    // clock, by hand, and leave the layout's animations still.
    void Run(int32_t frames) {
        for (int32_t n = 0; n < frames; ++n) {
            mManager->Update(0.1f, false);
            mWorld.mNow += 0.1f;
        }
    }
    void Send(uint32_t name) { mHud->HandleEvent({tFEEventRecord::KIND_NAMED, name, 0, 0}, 0); }
    cFEWidget* Widget(const char* name) const { return mScreen->FindChild(HashName(name)); }
    std::string TickerText() const {
        cFEWidget* text = Widget("w_ticker")->FindChildByNameAndType(HashName("w_text"), FE_TYPE_TEXT);
        return static_cast<cFEText*>(text)->GetText();
    }
    bool Shown(const char* name) const { return Widget(name)->HasFlag(cFEWidget::VISIBLE); }
    // Sends an award as event 96, with the amount first and the big flag second. The default
    // position, the origin, stands for an award without a place in the world.
    void Award(int32_t amount, bool big = false, COORD3 at = COORD3(0.0f, 0.0f, 0.0f)) {
        tAVEventData event(96);
        event.mValues[0] = amount;
        event.mValues[1] = big ? 1 : 0;
        event.mPosition = at;
        mHud->OnAVEvent(&event);
    }
    // Counts along the children of w_floating_text, so n is a place in the layout and not the age
    // of a number. Null when there are fewer children.
    cFEWidget* Floater(int32_t n) const {
        cFEWidget* widget = Widget("w_floating_text")->FirstWidgetChild();
        for (int32_t i = 0; i < n && widget != nullptr; ++i) widget = cFEWidget::NextWidget(widget);
        return widget;
    }
    // Counts over the whole test, including reactions raised while forwarding was off, so tests
    // that loop compare with a count taken earlier.
    int32_t Reactions(int32_t id) const {
        int32_t count = 0;
        for (int32_t reaction : mQueueWorld.mReactions) count += reaction == id ? 1 : 0;
        return count;
    }

    // Declared before the queue and so destroyed after it, which keeps the queue's world alive as
    // long as the queue.
    cForwardingQueueWorld mQueueWorld;
    cMissionTimerDisplay mQueue{nullptr};
    cScriptedInfoBarWorld mWorld;
    cFEScreenManager* mManager = nullptr;
    cFEScreen* mScreen = nullptr;
    cFEIGHudInfoBar* mHud = nullptr;
};

}  // namespace

TEST_F(FEIGHudInfoBarTest, EnteringListensLoadsTheDefaultPictureAndLeavingLetsBothGo) {
    // Converted while the info bar is alive: the recorded pairs hold the base pointer, and after
    // the unload only the address is compared.
    cAVListener* listener = mHud;
    EXPECT_EQ(mWorld.mListens, (std::vector<std::pair<cAVListener*, bool>>{{listener, true}}));
    EXPECT_EQ(mWorld.mLoaded, std::vector<std::string>{cFEIGHudInfoBar::DEFAULT_PICTURE});
    EXPECT_EQ(mHud->GetCurrentLine().mKind, cFEIGHudInfoBar::KIND_NONE);
    EXPECT_FALSE(Shown("w_button_center"));
    EXPECT_EQ(mHud->GetFloatersInUse(), 0);
    mManager->UnloadScreen(mScreen);
    // The unloaded screen must not be used again, so the widget helpers are off limits from here
    // on.
    mScreen = nullptr;
    EXPECT_EQ(mWorld.mListens.back(), std::make_pair(listener, false));
    EXPECT_EQ(mWorld.mReleases, 1);
    EXPECT_TRUE(mWorld.mLastReleaseAtOnce) << "the screen's draws are done when it goes";
}

// A waiting line starts the ticker for kinds 0 to 4; the closing kind and an empty queue show nothing.
TEST_F(FEIGHudInfoBarTest, EachKindOfLineStartsTheTickerOrNot) {
    struct tCase {
        int32_t mKind;
        bool mShows;
        bool mCard;
    };
    // Only kind 0 brings up the card picture. The closing kind still becomes the current line,
    // though the ticker stays hidden. In the last row nothing is queued, so the current line must
    // read as none.
    const tCase cases[] = {{0, true, true},  {1, true, false},  {2, true, false}, {3, true, false},
                           {4, true, false}, {5, false, false}, {6, false, false}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mKind);
        // Emptying the queue and ending the ticker takes the info bar back to no line, so each row
        // starts afresh.
        mQueue.ClearQueues();
        Send(TICKER_DONE);
        if (c.mKind != cFEIGHudInfoBar::KIND_NONE) {
            mQueueWorld.mHud = nullptr;  // only the waiting event below reaches the info bar
            mQueue.QueueAVRequest({c.mKind, 1001, 5, 0});
            mQueueWorld.mHud = mHud;
        }
        // Event 128 tells the info bar that a line is waiting; sent by hand, it is the one trigger
        // in each row.
        tAVEventData waiting(128);
        mHud->OnAVEvent(&waiting);
        EXPECT_EQ(mHud->IsTickerShowing(), c.mShows);
        EXPECT_EQ(mHud->GetCurrentLine().mKind, c.mKind);
        if (c.mShows) EXPECT_EQ(TickerText(), "Line one");
        EXPECT_EQ(Shown("w_combo_card_ticker"), c.mCard);
    }
}

// After the last line: a card's message closes with 2131, the others with 2130; an event or hint line
// (3 and 4) and the closing line itself leave instead.
TEST_F(FEIGHudInfoBarTest, TheLastLineIsFollowedByItsClosingLineOrTheTickerLeaves) {
    struct tCase {
        int32_t mKind;
        int32_t mClosing;  // 0: the ticker leaves
    };
    const tCase cases[] = {{0, 2131}, {1, 2130}, {2, 2130}, {3, 0}, {4, 0}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mKind);
        mQueue.ClearQueues();
        Send(TICKER_DONE);
        // Forwarding is on here, so the ticker is already running when the call returns. The
        // duration of 0 leaves the line's end to the events sent below.
        mQueue.QueueAVRequest({c.mKind, 1001, 0, 0});
        ASSERT_TRUE(mHud->IsTickerShowing());
        // With nothing else queued, this is the end of the last line, where the kind decides
        // between a closing line and leaving.
        Send(NEXT_LINE);
        if (c.mClosing == 0) {
            // A leaving line stays the current one until the ticker is done; the next pass sends
            // that event.
            EXPECT_EQ(mHud->GetCurrentLine().mKind, c.mKind);
            continue;
        }
        EXPECT_EQ(mHud->GetCurrentLine().mKind, cFEIGHudInfoBar::KIND_CLOSING);
        EXPECT_EQ(mHud->GetCurrentLine().mTextId, c.mClosing);
        // The closing line is current already, but its text is checked only after this event,
        // which swaps it in.
        Send(TXT_CHANGE);
        EXPECT_EQ(TickerText(), c.mClosing == 2131 ? "More cards" : "That is all");
        // The closing line's end leaves; its leaving closes the queue's line.
        Send(NEXT_LINE);
        EXPECT_EQ(mHud->GetCurrentLine().mKind, cFEIGHudInfoBar::KIND_CLOSING);
        // Earlier rows have closed lines too, so only the difference counts.
        const int32_t closed = Reactions(130);
        Send(TICKER_DONE);
        EXPECT_FALSE(mHud->IsTickerShowing());
        EXPECT_EQ(Reactions(130), closed + 1);
    }
}

// A line with a duration ends by the real-time clock: the next one follows when its whole seconds are
// over, the layout's scrolling notwithstanding.
TEST_F(FEIGHudInfoBarTest, ALineWithADurationEndsByTheRealTimeClock) {
    mQueue.QueueAVRequest({1, 1001, 0, 2});
    // With forwarding off, the second line just waits in the queue, and nothing but the first
    // line's duration can bring it up.
    mQueueWorld.mHud = nullptr;
    mQueue.QueueAVRequest({1, 1002, 0, 0});
    mQueueWorld.mHud = mHud;
    ASSERT_TRUE(mHud->IsTickerShowing());
    EXPECT_EQ(mHud->GetCurrentLine().mDuration, 2.0f);
    // At 1.9 seconds the rounded-up time is 2, which is not yet past the duration of 2, so the
    // first line stays. At 2.1 it rounds up to 3 and the next line follows.
    mWorld.mNow += 1.9f;
    mHud->Update();
    EXPECT_EQ(mHud->GetCurrentLine().mTextId, 1001);
    mWorld.mNow += 0.2f;  // ceil(2.1) is past 2
    mHud->Update();
    EXPECT_EQ(mHud->GetCurrentLine().mTextId, 1002);
}

TEST_F(FEIGHudInfoBarTest, AGrabTutorialLineAdvancesAsSoonAsThePlayerBreaksFree) {
    // Both tutorial texts are of the ordinary kind 1; the text id is what makes the info bar wait
    // for the struggle to end.
    for (int32_t text : {2132, 9501}) {
        SCOPED_TRACE(text);
        mQueue.ClearQueues();
        Send(TICKER_DONE);
        mWorld.mGrabbed = true;
        mQueue.QueueAVRequest({1, text, 0, 0});
        mQueueWorld.mHud = nullptr;
        mQueue.QueueAVRequest({1, 1002, 0, 0});
        mQueueWorld.mHud = mHud;
        // The line's change is announced by hand, and after it the info bar must be waiting for
        // the player to break free.
        tAVEventData changed(129);
        mHud->OnAVEvent(&changed);
        ASSERT_TRUE(mHud->IsWaitingForStruggleEnd());
        mHud->Update();
        EXPECT_EQ(mHud->GetCurrentLine().mTextId, text) << "held: the line stays";
        // Neither "next_line" nor the clock moves here, so the release alone brings the waiting
        // line.
        mWorld.mGrabbed = false;
        mHud->Update();
        EXPECT_FALSE(mHud->IsWaitingForStruggleEnd());
        EXPECT_EQ(mHud->GetCurrentLine().mTextId, 1002);
    }
}

// 0..49 owned, 100..149 not yet owned; the rest and a name too long for the picture's buffer show none.
TEST_F(FEIGHudInfoBarTest, ACardValueNamesItsPictureOrNone) {
    // The ending ".qzt" takes 4 characters and the terminator 1, so a name of PICTURE_NAME_LENGTH
    // - 5 fills the buffer exactly. One character more, as for card 8, no longer fits.
    mWorld.mNames[7] = std::string(cFEIGHudInfoBar::PICTURE_NAME_LENGTH - 5, 'x');
    mWorld.mNames[8] = std::string(cFEIGHudInfoBar::PICTURE_NAME_LENGTH - 4, 'x');
    struct tCase {
        int32_t mValue;
        const char* mPicture;  // "" for none
    };
    // Kept in a local because its row in the table holds only a pointer to the characters.
    const std::string fits = mWorld.mNames[7] + ".qzt";
    // From 100 on, the card is the value less 100 and its file gets "_no": 105 gives card 5 and
    // "card5_no.qzt". 49, 50, 99, 149 and 150 test the edges of both ranges.
    const tCase cases[] = {
        {0, "card0.qzt"},       {49, "card49.qzt"}, {50, ""}, {99, ""},          {105, "card5_no.qzt"},
        {149, "card49_no.qzt"}, {150, ""},          {-1, ""}, {7, fits.c_str()}, {8, ""}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mValue);
        char picture[cFEIGHudInfoBar::PICTURE_NAME_LENGTH];
        int32_t nameString = 0;
        EXPECT_EQ(mHud->FormCardPicture(c.mValue, picture, sizeof(picture), &nameString), c.mPicture[0] != '\0');
        // A refused value must also leave an empty string in the buffer, not just return false.
        EXPECT_STREQ(picture, c.mPicture);
    }
    // A card line shows card 5's picture and its name; the previous picture goes first.
    mWorld.mLoaded.clear();
    // The default picture loaded on entry is the one that has to go, adding one release to the
    // count.
    const int32_t releases = mWorld.mReleases;
    mQueue.QueueAVRequest({0, 1001, 105, 0});
    EXPECT_EQ(mWorld.mLoaded, std::vector<std::string>{"card5_no.qzt"});
    EXPECT_EQ(mWorld.mReleases, releases + 1);
    EXPECT_FALSE(mWorld.mLastReleaseAtOnce) << "the shown picture may still be drawn";
    EXPECT_TRUE(Shown("w_combo_card_ticker"));
    cFEWidget* name = Widget("w_combo_card_ticker")->FindChildByNameAndType(HashName("w_combocard_name"), FE_TYPE_TEXT);
    EXPECT_STREQ(static_cast<cFEText*>(name)->GetText(), "Card five");
    // A card the table cannot show: the ticker runs without its picture.
    Send(TICKER_DONE);
    mQueue.ClearQueues();
    // 75 lies in the gap between the owned and the not yet owned cards, so it names no picture.
    mQueue.QueueAVRequest({0, 1001, 75, 0});
    EXPECT_TRUE(mHud->IsTickerShowing());
    EXPECT_FALSE(Shown("w_combo_card_ticker"));
}

TEST_F(FEIGHudInfoBarTest, TwentyNumbersFloatAndTheTwentyFirstWaitsForAFreeOne) {
    // Fills every floater with awards of 10 to 29, in order, so floater 0 holds the oldest.
    for (int32_t n = 0; n < cFEIGHudInfoBar::NUM_FLOATERS; ++n) Award(10 + n);
    EXPECT_EQ(mHud->GetFloatersInUse(), 20);
    Award(999);
    EXPECT_EQ(mHud->GetFloatersInUse(), 20) << "the twenty-first is dropped";
    // Each such event frees one floater, the one longest in use.
    Send(PP_DONE);
    EXPECT_EQ(mHud->GetFloatersInUse(), 19);
    Award(1250, true);
    EXPECT_EQ(mHud->GetFloatersInUse(), 20);
    // The oldest went first: floater 0 carries the new award.
    cFEWidget* text = Floater(0)->FindChildByNameAndType(HashName("w_text"), FE_TYPE_TEXT);
    EXPECT_STREQ(static_cast<cFEText*>(text)->GetText(), "+1,250");
    auto* red = static_cast<cFEMeter*>(Floater(0)->FindChild(HashName("w_red")));
    // A big award selects entry 2 of the meter and an ordinary one entry 1. Floater 1 still
    // carries its ordinary award, so the choice is made for each floater on its own.
    EXPECT_EQ(red->GetSelection().GetIndex(), 2);
    EXPECT_EQ(static_cast<cFEMeter*>(Floater(1)->FindChild(HashName("w_red")))->GetSelection().GetIndex(), 1);
    // An award without a position floats from the screen's centre.
    EXPECT_FLOAT_EQ(Floater(0)->mX, 0.5f);
    EXPECT_FLOAT_EQ(Floater(0)->mY, 0.5f);
    // Five more events than floaters in use: the surplus must not push the count below zero.
    for (int32_t n = 0; n < 25; ++n) Send(PP_DONE);
    EXPECT_EQ(mHud->GetFloatersInUse(), 0);
}

TEST_F(FEIGHudInfoBarTest, TheNumbersGrowWithTheAwardAndTheJitterFollowsTheSeed) {
    // The pairs sit on both sides of each step: up to 25 the scale is 0.8, from 26 to 50 it is
    // 1.0, and 51 already gets 1.4.
    const struct {
        int32_t mAmount;
        float mScale;
    } cases[] = {{25, 0.8f}, {26, 1.0f}, {50, 1.0f}, {51, 1.4f}};
    // Nothing is freed inside the loop, so the awards take floaters 0 to 3 in turn and n follows
    // them.
    int32_t n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mAmount);
        Award(c.mAmount);
        EXPECT_FLOAT_EQ(Floater(n)->mScaleX, c.mScale);
        EXPECT_FLOAT_EQ(Floater(n)->mScaleY, c.mScale);
        ++n;
    }
    // Frees all four, so that the awards below start again with floater 0.
    for (int32_t k = 0; k < n; ++k) Send(PP_DONE);
    // One seed places a positioned award alike: each time floater 0 takes it.
    float placed[2][2] = {};
    for (float(&at)[2] : placed) {
        // Seeding again before each award makes both draw the same random numbers; without it the
        // second would go on from where the first stopped.
        SeedRand(3, 1234);
        Award(40, false, COORD3(1.0f, 2.0f, 3.0f));
        at[0] = Floater(0)->mX;
        at[1] = Floater(0)->mY;
        // Gives floater 0 back, so the second pass reads the same widget.
        Send(PP_DONE);
    }
    // Compared exactly, since the same seed and input must repeat the same arithmetic.
    EXPECT_EQ(placed[0][0], placed[1][0]);
    EXPECT_EQ(placed[0][1], placed[1][1]);
}

// Each struggle takes the one prompt: a button shows its icon, the stick its counter; the radial timer
// turns the black mask up to half time, then the red one.
TEST_F(FEIGHudInfoBarTest, TheStrugglesShareTheButtonPromptAndItsRadialTimer) {
    struct tCase {
        cHudInfoBarWorld::eStruggle mWhich;
        int32_t mKind;
        int32_t mOwner;
        bool mStick;
    };
    // What a kind means depends on the struggle: 0 goes with the stick for the battle button and
    // STRUGGLE_C, while STRUGGLE_D uses a button for 1 and the stick for 4. For button rows the
    // kind is also the icon's index.
    const tCase cases[] = {{cHudInfoBarWorld::STRUGGLE_GRAB, 2, 0, false},
                           {cHudInfoBarWorld::STRUGGLE_BATTLE_BUTTON, 0, 3, true},
                           {cHudInfoBarWorld::STRUGGLE_C, 0, 2, true},
                           {cHudInfoBarWorld::STRUGGLE_D, 1, 1, false},
                           {cHudInfoBarWorld::STRUGGLE_D, 4, 1, true}};
    cFEWidget* centre = Widget("w_button_center");
    auto* icons = static_cast<cFEBitmapList*>(centre->FindChild(HashName("w_button_icons")));
    cFEWidget* red = centre->FindChild(HashName("w_mask_red"));
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mOwner);
        // Active, with a counter of 7 and three quarters of the time gone, which is past half and
        // so must show the red mask.
        mWorld.mStruggles[c.mWhich] = {true, c.mKind, 7, 0.75f};
        mHud->Update();
        EXPECT_EQ(mHud->GetPromptOwner(), c.mOwner);
        EXPECT_TRUE(Shown("w_button_center"));
        EXPECT_EQ(Shown("w_thumbstick"), c.mStick);
        if (c.mStick) {
            cFEWidget* counter = Widget("w_thumbstick")->FindChildByNameAndType(HashName("w_text"), FE_TYPE_TEXT);
            EXPECT_STREQ(static_cast<cFEText*>(counter)->GetText(), "7");
        } else {
            EXPECT_EQ(icons->GetSelection().GetIndex(), c.mKind);
        }
        EXPECT_TRUE(red->HasFlag(cFEWidget::VISIBLE));
        // Back below half time in the same struggle, so the red mask has to be hidden again and
        // not just left as it was.
        mWorld.mStruggles[c.mWhich].mProgress = 0.25f;
        mHud->Update();
        EXPECT_FALSE(red->HasFlag(cFEWidget::VISIBLE));
        // An inactive struggle gives the prompt up at the next update, which leaves it free for
        // the next row's owner.
        mWorld.mStruggles[c.mWhich] = {};
        mHud->Update();
        EXPECT_EQ(mHud->GetPromptOwner(), cFEIGHudInfoBar::NO_PROMPT);
        EXPECT_FALSE(Shown("w_button_center"));
    }
    // The grab's timer cue sounds once as its time runs out.
    mWorld.mStruggles[cHudInfoBarWorld::STRUGGLE_GRAB] = {true, 0, 3, 0.995f};
    mHud->Update();
    mHud->Update();
    int32_t cues = 0;
    const cAudioManager& audio = cAudioManager::Instance();
    // Goes through every kept slot, as empty ones return null and the cue may stand among other
    // posts.
    for (int32_t i = 0; i < cAudioManager::NUM_KEPT_POSTS; ++i)
        if (const cAudioManager::tNamedPost* post = audio.GetNamedPost(i);
            post != nullptr && std::string(post->mName) == "HudButtonTimerStart")
            ++cues;
    EXPECT_EQ(cues, 1);
}

// The layout's own animations carry a line through: it scrolls to "next_line", the closing line comes
// in through "txt_change", and the ticker's exit ends it with "ticker_done".
TEST_F(FEIGHudInfoBarTest, TheLayoutsAnimationsCarryALineToTheTickersEnd) {
    mQueue.QueueAVRequest({1, 1001, 0, 0});
    ASSERT_TRUE(mHud->IsTickerShowing());
    // At most 400 frames, or 40 seconds, so a layout that never sends its last event fails the
    // check below instead of hanging the test.
    for (int32_t n = 0; n < 400 && mHud->IsTickerShowing(); ++n) Run(1);
    EXPECT_FALSE(mHud->IsTickerShowing());
    // The line and its closing line count as one for the queue, so it is closed once.
    EXPECT_EQ(Reactions(130), 1);
    EXPECT_EQ(TickerText(), "That is all");
}
