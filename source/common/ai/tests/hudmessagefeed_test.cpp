// The HUD's message queue: its start, the story clock's hourly countdown and the story time at a level
// start, the event rows, the rings and their holds, showing and closing, the AV requests and the
// notices, over a scripted clock, mission list and string table.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "library/frontendlib/testing/festringtesting.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/ai/missiontimerdisplay/missiontimerdisplay.h"
#include "source/common/assets/levelnames.h"

namespace {

// Gives the feed a world made of plain fields. Queries answer from what the test has set, and
// requests going out are appended to lists, so their order and number can be compared.
class cScriptedHudWorld : public cHudMessageWorld {
public:
    int32_t GetSecondsUntilStoryEnd() override { return mUntilEnd; }
    // The part of the current hour still left, in minutes: with 103 h 30 min, 372600 % 3600 is
    // 1800, and 1800 / 60 is 30.
    int32_t GetMinutesOfRemainingHour() override { return mUntilEnd % 3600 / 60; }
    int32_t GetWholeSeconds() override { return mNow; }
    int32_t GetCurrentLevel() override { return mLevel; }
    int32_t GetModule() override { return mModule; }
    eMissionState GetMissionState(uint32_t nameHash) override {
        // The feed asks by hash, so each scripted name is hashed and compared. A mission left out
        // of the map answers MISSION_NONE, which is how the tests express a missing mission.
        for (const auto& [name, state] : mMissions)
            if (HashName(name.c_str()) == nameHash) return state;
        return MISSION_NONE;
    }
    bool GetSpecialMission(int32_t* displayName, int32_t* secondsRemaining) override {
        // Name 0 means no special mission. The outputs are then left unwritten, and mSpecialLeft
        // has no effect whatever it holds.
        if (mSpecialName == 0) return false;
        *displayName = mSpecialName;
        *secondsRemaining = mSpecialLeft;
        return true;
    }
    void PostCue(const char* name) override { mCues.emplace_back(name); }
    void RaiseReaction(int32_t id, int32_t value) override { mReactions.emplace_back(id, value); }
    bool RequestTutorial(int32_t id) override {
        // The request is recorded before the answer, so a refused tutorial can be checked as well
        // as an accepted one.
        mTutorials.push_back(id);
        return mAcceptTutorials;
    }
    bool IsNetworkGameConnected() override { return mNetwork; }
    bool GetPartnerName(char* out, size_t size) override {
        // Without a partner the buffer is left alone and the caller has to supply its own name;
        // the partner death test expects NO-PEER in that case.
        if (mPartner == nullptr) return false;
        std::snprintf(out, size, "%s", mPartner);
        return true;
    }
    bool IsDialoguePending() override { return mDialoguePending; }
    // A survivor is its name here.
    // A remote player is the name "remote" here.
    bool IsRemotePlayer(const void* actor) override { return std::strcmp(static_cast<const char*>(actor), "remote") == 0; }
    bool GetSurvivorName(const void* survivor, char* out, size_t size) override {
        // Hands the name back as it was given, in lower case. The upper case expected in the
        // messages, SRV_ANNA from srv_anna, is therefore the feed's own work.
        std::snprintf(out, size, "%s", static_cast<const char*>(survivor));
        return true;
    }
    std::vector<std::string> mCues;
    std::vector<std::pair<int32_t, int32_t>> mReactions;
    std::vector<int32_t> mTutorials;
    bool mAcceptTutorials = false;
    bool mNetwork = false;
    bool mDialoguePending = false;
    const char* mPartner = nullptr;
    // 103 hours and 30 minutes, which is 372600 seconds. The half hour keeps the start away from
    // an hour boundary, so a small change of time does not announce anything.
    int32_t mUntilEnd = 103 * 3600 + 30 * 60;
    int32_t mNow = 0;
    int32_t mLevel = LEVEL_MAIN_MENU;
    int32_t mModule = 0;
    std::map<std::string, eMissionState> mMissions;
    int32_t mSpecialName = 0;
    int32_t mSpecialLeft = 0;
};

// For the story clock and the bare queues; no string table is set up, so these tests compare text
// ids rather than the finished text.
class HudMessageFeed : public ::testing::Test {
protected:
    void SetUp() override {
        // The world has to be set before Init, which already reads the time left from it to fix
        // the last announced hour.
        mFeed.SetWorld(&mWorld);
        mFeed.Init();
    }
    int32_t Pushed() { return mFeed.GetMessages().Used(); }
    cScriptedHudWorld mWorld;
    cMissionTimerDisplay mFeed{nullptr};
};

TEST_F(HudMessageFeed, InitTakesTheHoursLeftAndSetsThePointsDisplay) {
    // Whole hours only: 372600 / 3600 is 103, and the half hour is dropped.
    EXPECT_EQ(mFeed.GetLastAnnouncedHour(), 103);
    EXPECT_STREQ(mFeed.GetState().mPointsElement, "HudGetPoints");
    EXPECT_EQ(mFeed.GetState().mPointsText, 2931);
    const int32_t counters[] = {4, 5, 10, 8, 8, 8, 3, 3, 3, 2, 6};
    for (int32_t n = 0; n < 11; ++n) EXPECT_EQ(mFeed.GetState().mCounters[n], counters[n]) << n;
    tHudMessage last;
    EXPECT_FALSE(mFeed.GetLastPushed(&last));
}

TEST_F(HudMessageFeed, EachNewHourOfTheFinalCountdownPushesOneMessage) {
    // Both conditions of the final countdown: Case7-1 finished and TheFacts present and still
    // open. The cases further down break one of these conditions, or the module, at a time.
    mWorld.mMissions = {{"Case7-1", cHudMessageWorld::MISSION_FINISHED}, {"TheFacts", cHudMessageWorld::MISSION_OPEN}};
    mFeed.Update(0.1f);
    EXPECT_EQ(Pushed(), 0) << "the same hour";
    // The hour falls from 103 to 102, which triggers the message. Its text shows hours and
    // minutes, 102:59, and leaves out the 10 seconds.
    mWorld.mUntilEnd = 102 * 3600 + 59 * 60 + 10;
    mFeed.Update(0.1f);
    // A second update within the same hour must add nothing, so the count below is still one.
    mFeed.Update(0.1f);
    ASSERT_EQ(Pushed(), 1);
    tHudMessage message;
    ASSERT_TRUE(mFeed.GetLastPushed(&message));
    EXPECT_TRUE(message.mShow);
    EXPECT_EQ(message.mDisplayKind, 7);
    EXPECT_EQ(message.mTextId, 3131);
    EXPECT_STREQ(message.SubText(), "102:59");
    EXPECT_STREQ(message.mCue, "HudTimeDisplay");
    // The hourly message carries its time as text and leaves the value at -1, unlike a level
    // start's message, which puts the remaining seconds there.
    EXPECT_EQ(message.mValue, -1);
    // Jumps many hours in one step. The newest message shows the time as it is now, with both
    // parts padded to two digits: 32700 seconds is 9 hours and 5 minutes, hence 09:05.
    mWorld.mUntilEnd = 9 * 3600 + 5 * 60;
    mFeed.Update(0.1f);
    ASSERT_TRUE(mFeed.GetLastPushed(&message));
    EXPECT_STREQ(message.SubText(), "09:05");

    // Outside the final countdown, or in another module, the hour passes without a message.
    struct tCase {
        const char* mWhat;
        int32_t mModule;
        cHudMessageWorld::eMissionState mCase7, mFacts;
    };
    const tCase cases[] = {
        {"Case7-1 still open", 0, cHudMessageWorld::MISSION_OPEN, cHudMessageWorld::MISSION_OPEN},
        {"TheFacts finished", 0, cHudMessageWorld::MISSION_FINISHED, cHudMessageWorld::MISSION_FINISHED},
        {"TheFacts missing", 0, cHudMessageWorld::MISSION_FINISHED, cHudMessageWorld::MISSION_NONE},
        {"the prologue", 1, cHudMessageWorld::MISSION_FINISHED, cHudMessageWorld::MISSION_OPEN},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        // A new world and feed for each case, so that the last announced hour begins at 103 again
        // and no message is left from the case before.
        cScriptedHudWorld world;
        world.mModule = c.mModule;
        world.mMissions = {{"Case7-1", c.mCase7}, {"TheFacts", c.mFacts}};
        cMissionTimerDisplay feed(nullptr);
        feed.SetWorld(&world);
        feed.Init();
        world.mUntilEnd -= 3600;
        feed.Update(0.1f);
        EXPECT_EQ(feed.GetMessages().Used(), 0);
        // The hour is noted even though nothing was shown. If the countdown conditions are met
        // later, the feed does not go back and announce an hour that has already passed.
        EXPECT_EQ(feed.GetLastAnnouncedHour(), 102);
    }
}

TEST_F(HudMessageFeed, ALevelStartShowsTheStoryTimeByTheModuleAndItsMissions) {
    using M = cHudMessageWorld;
    // Kind 7 is the form of the final countdown and 9 the story time slate. The text and seconds
    // are compared only when a message is expected.
    struct tCase {
        const char* mWhat;
        int32_t mLevel, mNow, mModule, mSpecialName;
        std::map<std::string, M::eMissionState> mMissions;
        int32_t mKind;  // 0: no message
        int32_t mText, mSeconds;
    };
    const int32_t left = 103 * 3600 + 30 * 60;
    // Six hours is 21600 seconds, and the limit itself already counts: 21599 shows nothing.
    // Special mission 50343 shows its own 777 seconds even at second 100, while 123 does not. In
    // the prologue's safe house even 50343 shows nothing, so the place outweighs the mission. In
    // module 0 a finished Case6-1 silences the slate, while absent key missions leave it showing.
    const tCase cases[] = {
        {"the first six hours", LEVEL_MAIN_MENU, 21599, 2, 0, {}, 0, 0, 0},
        {"six hours on", LEVEL_MAIN_MENU, 21600, 2, 0, {}, 9, 3112, left},
        {"the safe house", LEVEL_SAFEHOUSE, 50000, 2, 0, {}, 0, 0, 0},
        {"the prologue's safe house", LEVEL_PROLOGUE_SAFEHOUSE, 50000, 2, 50343, {}, 0, 0, 0},
        {"the medicine mission early on", LEVEL_MAIN_MENU, 100, 0, 50343, {}, 9, 0, 777},
        {"another special mission early on", LEVEL_MAIN_MENU, 100, 0, 123, {}, 0, 0, 0},
        {"module 0 in the final countdown", LEVEL_MAIN_MENU, 50000, 0, 0,
         {{"Case7-1", M::MISSION_FINISHED}, {"TheFacts", M::MISSION_OPEN}}, 7, 3131, left},
        {"module 0 with TheFacts done", LEVEL_MAIN_MENU, 50000, 0, 0,
         {{"Case7-1", M::MISSION_FINISHED}, {"TheFacts", M::MISSION_FINISHED}}, 0, 0, 0},
        {"module 0 with Case6-1 done", LEVEL_MAIN_MENU, 50000, 0, 0,
         {{"Case7-1", M::MISSION_OPEN}, {"TheFacts", M::MISSION_OPEN}, {"Case6-1", M::MISSION_FINISHED}}, 0, 0, 0},
        {"module 0 before the countdown", LEVEL_MAIN_MENU, 50000, 0, 0,
         {{"Case7-1", M::MISSION_OPEN}, {"TheFacts", M::MISSION_OPEN}}, 9, 3112, left},
        {"module 0 without its key missions", LEVEL_MAIN_MENU, 50000, 0, 0, {}, 9, 3112, left},
        {"the prologue before its case", LEVEL_MAIN_MENU, 50000, 1, 0, {{"PrologueCase0-2", M::MISSION_OPEN}}, 0, 0, 0},
        {"the prologue after its case", LEVEL_MAIN_MENU, 50000, 1, 0, {{"PrologueCase0-2", M::MISSION_FINISHED}}, 9,
         3112, left},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        cScriptedHudWorld world;
        world.mLevel = c.mLevel;
        world.mNow = c.mNow;
        world.mModule = c.mModule;
        world.mSpecialName = c.mSpecialName;
        // Set for every case, but it is handed out only where a special mission name is set, so
        // 777 in a message proves that the seconds came from that mission.
        world.mSpecialLeft = 777;
        world.mMissions = c.mMissions;
        cMissionTimerDisplay feed(nullptr);
        feed.SetWorld(&world);
        feed.Init();
        feed.OnLevelReady();
        tHudMessage message;
        if (c.mKind == 0) {
            // Nothing may have been pushed at all, so the message is not looked at.
            EXPECT_FALSE(feed.GetLastPushed(&message));
            continue;
        }
        ASSERT_TRUE(feed.GetLastPushed(&message));
        EXPECT_EQ(message.mDisplayKind, c.mKind);
        EXPECT_EQ(message.mTextId, c.mText);
        EXPECT_EQ(message.mValue, c.mSeconds);
        EXPECT_STREQ(message.mCue, "HudTimeDisplay");
    }
}

TEST_F(HudMessageFeed, AFullMessageQueueDropsTheMessage) {
    // Past the first six hours and in module 2, a level start shows the slate without depending on
    // a mission, so each call below tries to push exactly one message.
    mWorld.mNow = 50000;
    mWorld.mModule = 2;
    // The ring holds one message fewer than it has slots. The three calls beyond that must be
    // dropped without disturbing the count.
    const int32_t room = cMissionTimerDisplay::MESSAGE_SLOTS - 1;
    for (int32_t n = 0; n < room + 3; ++n) mFeed.OnLevelReady();
    EXPECT_EQ(Pushed(), room);
    mFeed.Init();
    EXPECT_EQ(Pushed(), 0) << "Init empties the queues";
}

// Gift notifications queue as pairs in order; a full pair queue refuses the next one.
TEST_F(HudMessageFeed, GiftPairsQueueInOrderUntilThePairQueueIsFull) {
    const int32_t room = cMissionTimerDisplay::PAIR_SLOTS - 1;
    // The first word runs 0, 1, 2 and repeats, and the second is unique, so a pair out of place
    // would be noticed.
    for (int32_t n = 0; n < room; ++n) EXPECT_TRUE(mFeed.QueuePair(n % 3, 1000 + n)) << n;
    EXPECT_FALSE(mFeed.QueuePair(0, 1));
    ASSERT_EQ(mFeed.GetPairs().Used(), room);
    EXPECT_EQ(mFeed.GetPairs().At(0).mWords[0], 0);
    EXPECT_EQ(mFeed.GetPairs().At(2).mWords[0], 2);
    // The last entry is still the last accepted pair: the refused one neither replaced it nor
    // pushed out the oldest.
    EXPECT_EQ(mFeed.GetPairs().At(room - 1).mWords[1], 1000 + room - 1);
    mFeed.Init();
    EXPECT_EQ(mFeed.GetPairs().Used(), 0);
}

}  // namespace

namespace {

// The ids the event rows look up, with short texts of the tests' own. Entry 21 is the thousands
// separator, which turns 1234567 into +1,234,567. A %s takes a name or an amount, and the %d in
// 5001 takes a value from the event.
const tFEStringEntry HUD_STRINGS[] = {
    {21, ","},          {3101, "+%s"},          {3103, "Found %s"},        {3105, "Lost %s"},
    {3106, "Got %s"},   {3107, "Scoop!"},       {3108, "Scoop filed"},     {3112, "Story time"},
    {3124, "%s safe"},  {3147, "Skill gained"}, {3200, "Level up"},        {4055, "Partner down"},
    {4056, "Partner hurt"}, {4057, "%s stopped"}, {4058, "Back up"}, {4059, "Revive %s"}, {4060, "Bleeding"},
    {4061, "Dead"}, {4062, "%s died"}, {4063, "%s is too far"}, {5000, "Bolt cutter"}, {5001, "Bonus %d"},
    {81571, "Slate line"},
};

// An event with its values, or with a survivor and a sub-kind.
tAVEventData Event(int32_t id, std::initializer_list<int32_t> values = {}, const void* object = nullptr) {
    // Values are stored from index 0 in the order given, without a bounds check, so a caller must
    // not list more than mValues holds. The object goes into the first object slot, null when
    // there is none.
    tAVEventData event(id);
    int32_t n = 0;
    for (int32_t value : values) event.mValues[n++] = value;
    event.mObjects[0] = object;
    return event;
}

// For finished messages: the string table is in place, and the tests raise events, take messages
// out with GetNextMessage and close them with OnMessageClosed, as the display would.
class HudMessageQueue : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(festringtesting::SetTable(HUD_STRINGS, static_cast<int32_t>(std::size(HUD_STRINGS))));
        mQueue.SetWorld(&mWorld);
        mQueue.Init();
    }
    // The table is shared beyond this fixture, and a test may have replaced it with entries of its
    // own, so it is taken down after each test.
    void TearDown() override { festringtesting::SetTable(nullptr, 0); }
    void Raise(const tAVEventData& event) { mQueue.HandleAVEvent(&event); }
    // The source events of the messages shown one after another, each closed in turn.
    std::vector<int32_t> ShowAll() {
        std::vector<int32_t> shown;
        // Closing is part of the loop because a shown message blocks the next one; without it the
        // loop would end after a single message. It ends on an empty ring, but also while messages
        // are held back, so an empty result does not prove that nothing waits. Closing also runs a
        // message's follow-up.
        for (tHudMessage m = mQueue.GetNextMessage(); m.mShow; m = mQueue.GetNextMessage()) {
            shown.push_back(m.mSourceEvent);
            mQueue.OnMessageClosed();
        }
        return shown;
    }
    cScriptedHudWorld mWorld;
    cMissionTimerDisplay mQueue{nullptr};
};

// Every row that makes a message: its follow-up, display kind, icon, texts, the cue shown with it and
// the cue posted at once; rows that make none leave the ring empty.
TEST_F(HudMessageQueue, EachEventRowBuildsItsMessageAndCues) {
    // mCue travels inside the message and is compared there, while mAtOnce must already have been
    // posted when the event is raised. A row can expect a posted cue without a message, as 138
    // does.
    struct tCase {
        const char* mWhat;
        tAVEventData mEvent;
        bool mMakes;
        int32_t mFollowUp, mKind;
        uint32_t mIcon;
        const char *mText, *mSubText, *mCue, *mAtOnce;
    };
    // In the points rows the values are text id, amount, a mode and a number for the text: {5001,
    // 50, 2, 7} gives Bonus 7 with +50 and no follow-up. An amount of 0, or mode 1, makes no
    // message. Icon 12 in the slate line row is brought down to 7. Events 18 and 141 lie just
    // outside the range of rows and must be ignored.
    const tCase cases[] = {
        {"19 key item", Event(19, {5000}), true, 0, 6, 0, "Got Bolt cutter", "", "ObtainKeyItem", nullptr},
        {"19 network-only item offline", Event(19, {85001}), false, 0, 0, 0, "", "", nullptr, nullptr},
        {"22 scoop", Event(22), true, 0, 0, 2, "Scoop!", "", "HudScoopCue", nullptr},
        {"95 points", Event(95, {3107, 1234567, 0}), true, 1, 2, 8, "Scoop!", "+1,234,567", "HudGetPoints", nullptr},
        {"95 points with a value", Event(95, {5001, 50, 2, 7}), true, 0, 2, 8, "Bonus 7", "+50", "HudGetPoints",
         nullptr},
        {"95 no amount", Event(95, {3107, 0, 0}), false, 0, 0, 0, "", "", nullptr, nullptr},
        {"95 total only", Event(95, {3107, 10, 1}), false, 0, 0, 0, "", "", nullptr, nullptr},
        {"98 skill", Event(98, {3147, -1}), true, 2, 0, 6, "Skill gained", "", "HudLevelUp", nullptr},
        {"98 unlock", Event(98, {3200, -1}), true, 2, 0, 6, "Level up", "", "HudScoopCue", nullptr},
        {"99 found", Event(99, {0}, "srv_anna"), true, 1, 0, 1, "Found SRV_ANNA", "", nullptr, nullptr},
        {"99 safe", Event(99, {3}, "srv_anna"), true, 0, 0, 2, "SRV_ANNA safe", "", nullptr, nullptr},
        {"99 lost", Event(99, {5}, "srv_anna"), true, 0, 0, 2, "Lost SRV_ANNA", "", nullptr, nullptr},
        {"99 otto lost", Event(99, {1}, "srv_otto"), false, 0, 0, 0, "", "", nullptr, nullptr},
        {"99 lab lost", Event(99, {5}, "srv_lab2"), false, 0, 0, 0, "", "", nullptr, nullptr},
        {"99 no survivor", Event(99, {0}), false, 0, 0, 0, "", "", nullptr, nullptr},
        {"100 slate line, icon clamped", Event(100, {81571, 12}), true, 0, 8, 7, "Slate line", "", nullptr, nullptr},
        {"103 partner", Event(103, {4063, 2}), true, 0, 0, 2, "Pat is too far", "", nullptr, nullptr},
        {"105 clock slate", Event(105), true, 5, 9, 8, "Story time", "", nullptr, nullptr},
        {"121 item used", Event(121, {5000}), true, 0, 6, 0, "Bolt cutter", "", nullptr, "HudKeyItemUsed"},
        {"121 quiet item", Event(121, {50407}), true, 0, 6, 2, " ", "", nullptr, nullptr},
        {"122 notice", Event(122, {3107}), true, 0, 6, 0, "Scoop!", "", nullptr, nullptr},
        {"133 partner down", Event(133), true, 0, 0, 2, "Partner down", "", nullptr, "HudCoopRemoteUserDown"},
        {"134 partner hurt", Event(134), true, 0, 0, 2, "Partner hurt", "", nullptr, nullptr},
        {"135 revived", Event(135, {1}), true, 0, 0, 0, "Back up", "", nullptr, "HudCoopRemoteUserRevived"},
        {"135 timer stopped", Event(135, {0}), true, 0, 0, 0, "Pat stopped", "", nullptr, "StopCoopRevivalTimer"},
        {"136 remote warning", Event(136, {}, "remote"), true, 0, 0, 2, "Bleeding", "", nullptr,
         "HudCoopRevivalTimerWarning"},
        {"136 local warning", Event(136, {}, "local"), true, 0, 0, 2, "Revive Pat", "", nullptr,
         "HudCoopRevivalTimerWarning"},
        {"136 no actor", Event(136), false, 0, 0, 0, "", "", nullptr, nullptr},
        {"137 offline", Event(137, {}, "remote"), false, 0, 0, 0, "", "", nullptr, nullptr},
        {"138 revived", Event(138, {1}), false, 0, 0, 0, "", "", nullptr, "HudCoopRemoteUserRevived"},
        {"138 timer stopped", Event(138, {0}), false, 0, 0, 0, "", "", nullptr, "StopCoopRevivalTimer"},
        {"18 below the rows", Event(18), false, 0, 0, 0, "", "", nullptr, nullptr},
        {"141 above the rows", Event(141), false, 0, 0, 0, "", "", nullptr, nullptr},
    };
    // The rows for 103, 135 and 136 put this name into their texts.
    mWorld.mPartner = "Pat";
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        // The message taken by the previous row was never closed and would block this one. Init
        // clears that state along with the ring.
        mQueue.Init();
        // Cleared after Init and before the event, so that what is counted below comes from this
        // row's event alone.
        mWorld.mCues.clear();
        Raise(c.mEvent);
        ASSERT_EQ(mQueue.GetMessages().Used(), c.mMakes ? 1 : 0);
        EXPECT_EQ(mWorld.mCues.size(), c.mAtOnce != nullptr ? 1u : 0u);
        if (c.mAtOnce != nullptr && !mWorld.mCues.empty()) {
            EXPECT_EQ(mWorld.mCues[0], c.mAtOnce);
        }
        if (!c.mMakes) continue;
        const tHudMessage m = mQueue.GetNextMessage();
        EXPECT_TRUE(m.mShow);
        EXPECT_EQ(m.mSourceEvent, c.mEvent.mId);
        EXPECT_EQ(m.mFollowUp, c.mFollowUp);
        EXPECT_EQ(m.mDisplayKind, c.mKind);
        EXPECT_EQ(m.mIcon, c.mIcon);
        EXPECT_STREQ(m.Text(), c.mText);
        EXPECT_STREQ(m.SubText(), c.mSubText);
        // A missing cue and an empty one count as the same here.
        EXPECT_STREQ(m.mCue != nullptr ? m.mCue : "", c.mCue != nullptr ? c.mCue : "");
    }
}

// The combat handlers' word events reach the rows with their values: a revival posts its cue.
TEST_F(HudMessageQueue, TheHandlersWordEventsCarryTheirValues) {
    // The same value as in the 138 row above, but carried as a handler's word, so the row must
    // read it as 1 and treat it as a revival rather than a stopped timer.
    const tAIWord revived[] = {1};
    const tAVValuesEvent event(138, revived, 1);
    mQueue.HandleAVEvent(&event);
    // No words at all: the pointer is null and the count 0, and the row must do without values.
    const tAVValuesEvent bare(133, nullptr, 0);
    mQueue.HandleAVEvent(&bare);
    EXPECT_EQ(mWorld.mCues, (std::vector<std::string>{"HudCoopRemoteUserRevived", "HudCoopRemoteUserDown"}));
    // Two events but one message: 138 only posts its cue, while 133 makes a message as well.
    EXPECT_EQ(mQueue.GetMessages().Used(), 1);
}

// A partner's death shows only in a connected network game, naming a remote partner.
TEST_F(HudMessageQueue, APartnersDeathShowsOnlyInANetworkGame) {
    // No partner name is set in this test, so the text for the remote player falls back to
    // NO-PEER.
    mWorld.mNetwork = true;
    Raise(Event(137, {}, "remote"));
    // Without an actor the death is not the remote player's: the text names nobody and no cue is
    // posted, so the list below holds a single cue.
    Raise(Event(137));
    EXPECT_EQ(mWorld.mCues, (std::vector<std::string>{"HudCoopRemoteUserDead"}));
    EXPECT_STREQ(mQueue.GetNextMessage().Text(), "NO-PEER died");
    mQueue.OnMessageClosed();
    EXPECT_STREQ(mQueue.GetNextMessage().Text(), "Dead");
}

// The subtitle box's record stays while a dialogue line waits; closed, it is reset to no speaker, as
// after ClearQueues.
TEST_F(HudMessageQueue, TheSystemTextIsKeptWhileADialogueLineWaits) {
    const tHudSystemText text{{1, 700, 701, 0, 1}};
    mQueue.SetSystemText(text);
    mWorld.mDialoguePending = true;
    // Closing is refused while a dialogue line is pending. The record must come through whole,
    // which the check of its third word stands for.
    mQueue.CloseSystemText();
    EXPECT_TRUE(mQueue.IsSystemTextOpen());
    EXPECT_EQ(mQueue.GetSystemText().mWords[2], 701);
    mWorld.mDialoguePending = false;
    mQueue.CloseSystemText();
    EXPECT_FALSE(mQueue.IsSystemTextOpen());
    EXPECT_EQ(mQueue.GetSystemText().mWords[1], 0);
    // The reset record is not all zeros: its last word is 4, so comparing that word tells a reset
    // record from the one set above, which has 1 there.
    EXPECT_EQ(mQueue.GetSystemText().mWords[4], 4);
    mQueue.SetSystemText(text);
    mQueue.ClearQueues();
    EXPECT_EQ(mQueue.GetSystemText().mWords[4], 4);
}

// A literal text row keeps its text; a key item's long name runs across both lines, and one too long
// for the whole buffer ends at its last character.
TEST_F(HudMessageQueue, TextsFillTheirBuffersSafely) {
    // Text id 0 makes the row take the event's own mText instead of looking up the string table.
    tAVEventData literal = Event(100, {0, 3});
    std::snprintf(literal.mText, sizeof(literal.mText), "%s", "Hold the door");
    Raise(literal);
    EXPECT_STREQ(mQueue.GetNextMessage().Text(), "Hold the door");
    // Has to be closed before the key items, or the next GetNextMessage would return nothing to
    // show.
    mQueue.OnMessageClosed();

    // 200 characters are meant to run past the first line's share of mTexts, and 300 past the
    // whole of it.
    const std::string longName(200, 'x');
    const std::string tooLong(300, 'y');
    const tFEStringEntry longEntries[] = {{3106, "Got %s"}, {5000, longName.c_str()}, {5002, tooLong.c_str()}};
    ASSERT_TRUE(festringtesting::SetTable(longEntries, 3));
    Raise(Event(19, {5000}));
    Raise(Event(19, {5002}));
    tHudMessage m = mQueue.GetNextMessage();
    // Reads mTexts from its start as one string, so the 204 characters must run on without a
    // terminator where the second line begins.
    EXPECT_EQ(std::string(m.mTexts), "Got " + longName);
    mQueue.OnMessageClosed();
    m = mQueue.GetNextMessage();
    // Of the buffer, 4 characters go to the leading "Got " and 1 to the terminator, so sizeof less
    // 5 characters of the name remain.
    EXPECT_EQ(std::string(m.mTexts), "Got " + tooLong.substr(0, sizeof(m.mTexts) - 5));
}

TEST_F(HudMessageQueue, TheRingHoldsTwentyFourAndDropsTheNext) {
    // The icon value n differs from event to event, but the source event is the same, so repeated
    // events of this kind are not merged: 24 stay, and only the twenty-fifth is lost for want of
    // room.
    for (int32_t n = 0; n < 25; ++n) Raise(Event(100, {0, n}));
    EXPECT_EQ(mQueue.GetMessages().Used(), 24);
    EXPECT_EQ(ShowAll().size(), 24u);
}

TEST_F(HudMessageQueue, ASecondPartnerMessageIsIgnoredWhileOneIsQueuedOrShown) {
    Raise(Event(103, {4063, 0}));
    Raise(Event(103, {4063, 0}));
    EXPECT_EQ(mQueue.GetMessages().Used(), 1);
    // Taking the message removes it from the ring but leaves it as the shown one. The next 103 is
    // still refused, although the ring itself is empty.
    ASSERT_EQ(mQueue.GetNextMessage().mSourceEvent, 103);
    Raise(Event(103, {4063, 0}));
    EXPECT_EQ(mQueue.GetMessages().Used(), 0) << "the shown one counts";
    mQueue.OnMessageClosed();
    Raise(Event(103, {4063, 0}));
    EXPECT_EQ(mQueue.GetMessages().Used(), 1);
}

// A level-up between a survivor found and 126 waits in the held ring; 126 releases it in order after
// what came before. A survivor joining holds them until 127.
TEST_F(HudMessageQueue, LevelUpsWaitWhileASurvivorJoins) {
    Raise(Event(99, {0}, "srv_anna"));
    Raise(Event(98, {3200, -1}));
    // Raised after the level-up, but not held: it comes out directly behind the found message, and
    // the level-up follows only after 126.
    Raise(Event(22));
    EXPECT_EQ(ShowAll(), (std::vector<int32_t>{99, 22}));
    Raise(Event(126));
    EXPECT_EQ(ShowAll(), (std::vector<int32_t>{98}));

    // Sub-kind 2 is the joining one. It shows no message itself, so with the level-up held there
    // is nothing to show at all.
    Raise(Event(99, {2}, "srv_anna"));
    Raise(Event(98, {3200, -1}));
    EXPECT_TRUE(ShowAll().empty());
    Raise(Event(126));
    EXPECT_TRUE(ShowAll().empty()) << "126 ends only the found survivor's hold";
    Raise(Event(127));
    EXPECT_EQ(ShowAll(), (std::vector<int32_t>{98}));
    Raise(Event(98, {3200, -1}));
    EXPECT_EQ(ShowAll(), (std::vector<int32_t>{98})) << "no hold after 127";
}

// A timed hint overtakes the waiting requests, which keep their order; 129 is raised for each request
// unless a timed hint is the current one. Event 102 queues an event request and raises 128.
TEST_F(HudMessageQueue, TimedHintsComeOutFirstAndRequestsKeepTheirOrder) {
    // The first number is the request's kind and the second its id. Kinds 1 and 2 are ordinary
    // requests, 3 is what event 102 makes, and 4 is the timed hint.
    mQueue.QueueAVRequest({1, 11, -1, 0});
    mQueue.QueueAVRequest({2, 12, -1, 0});
    Raise(Event(102, {13, 99}));
    EXPECT_EQ(mWorld.mReactions, (std::vector<std::pair<int32_t, int32_t>>{{129, 0}, {129, 0}, {129, 0}, {128, 0}}));
    // Queued last but expected first, ahead of 11, 12 and 13.
    mQueue.QueueAVRequest({4, 14, -1, 0});
    std::vector<int32_t> ids;
    mWorld.mReactions.clear();
    // Peeking leaves the request in place and popping removes it, so the loop needs both. An empty
    // queue answers with KIND_NONE, which ends it.
    for (tHudAVRequest r = mQueue.PeekAVRequest(); r.mKind != tHudAVRequest::KIND_NONE; r = mQueue.PeekAVRequest()) {
        ids.push_back(r.mId);
        // Adds a request while the hint is the current one. It must join at the end without
        // raising 129, which the empty reaction list after the loop confirms.
        if (r.mKind == 4) mQueue.QueueAVRequest({1, 15, -1, 0});
        mQueue.PopAVRequest();
        if (r.mKind == 3) {
            EXPECT_EQ(r.mExtra, 99);
        }
    }
    EXPECT_EQ(ids, (std::vector<int32_t>{14, 11, 12, 13, 15}));
    EXPECT_TRUE(mWorld.mReactions.empty()) << "no 129 while the timed hint is current";
    // Finishing raises 130 and ends the hint's turn as the current request, so the next one queued
    // raises 129 again.
    mQueue.FinishAVRequest();
    EXPECT_EQ(mWorld.mReactions, (std::vector<std::pair<int32_t, int32_t>>{{130, 0}}));
    mQueue.QueueAVRequest({1, 16, -1, 0});
    EXPECT_EQ(mWorld.mReactions.back(), (std::pair<int32_t, int32_t>{129, 0}));
}

// The ticker's broadcast puts its duration in the record's float field: the info bar's line waits
// that many whole seconds, a fraction rounded up.
TEST_F(HudMessageQueue, TheTickersDurationComesFromItsFloatField) {
    const struct {
        // The float goes in as given and the expected wait is a whole number: 2.5 becomes 3, and a
        // negative duration becomes 0 rather than a negative wait.
        float mSeconds;
        int32_t mWait;
    } cases[] = {{4.0f, 4}, {2.5f, 3}, {0.0f, 0}, {-1.0f, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mSeconds);
        mQueue.ClearQueues();
        // Only the text id is given as a value, so the wait has to come from the float. In the
        // test of the request order the 99 came from the second value.
        tAVEventData ticker = Event(102, {13});
        // The float field is the x of the event's position, which carries a duration here and not
        // a place.
        ticker.mPosition = COORD3(c.mSeconds, 0.0f, 0.0f);
        Raise(ticker);
        const tHudAVRequest request = mQueue.PeekAVRequest();
        EXPECT_EQ(request.mKind, 3);
        EXPECT_EQ(request.mId, 13);
        EXPECT_EQ(request.mExtra, c.mWait);
    }
}

// The follow-ups when a message closes: the points tutorial, the level-up tutorial holding everything
// when accepted, and when refused the waiting no-box message raising 104 with its value.
TEST_F(HudMessageQueue, ClosingRunsTheFollowUps) {
    Raise(Event(95, {3107, 10, 0}));
    ASSERT_TRUE(mQueue.GetNextMessage().mShow);
    mQueue.OnMessageClosed();
    // The tutorial is asked for even though this world refuses it by default; the refusal is also
    // what keeps the queue running for the next part.
    EXPECT_EQ(mWorld.mTutorials, (std::vector<int32_t>{3}));

    // Built by hand with follow-up 4 and display kind 5, since none of the event rows checked
    // above makes such a message. The 42 is there to be recognised in the reaction.
    tHudMessage noBox;
    noBox.mShow = true;
    noBox.mFollowUp = 4;
    noBox.mDisplayKind = 5;
    noBox.mValue = 42;
    Raise(Event(98, {3200, -1}));
    mQueue.QueueMessage(noBox);
    ASSERT_EQ(mQueue.GetNextMessage().mSourceEvent, 98);
    // Closing the level-up asks for tutorial 5. The refusal makes the queue take the waiting
    // no-box message at once, without showing it, and raise 104 with its 42.
    mQueue.OnMessageClosed();
    EXPECT_EQ(mWorld.mTutorials.back(), 5);
    EXPECT_EQ(mWorld.mReactions, (std::vector<std::pair<int32_t, int32_t>>{{104, 42}}));
    EXPECT_EQ(mQueue.GetMessages().Used(), 0) << "the no-box message is taken";

    mWorld.mAcceptTutorials = true;
    Raise(Event(98, {3200, -1}));
    Raise(Event(22));
    ASSERT_TRUE(mQueue.GetNextMessage().mShow);
    // This time the tutorial is accepted, so the scoop from event 22 has to stay in the ring,
    // although nothing is being shown any more.
    mQueue.OnMessageClosed();
    EXPECT_FALSE(mQueue.GetNextMessage().mShow) << "held after the accepted tutorial";
    mQueue.Init();
    EXPECT_TRUE(ShowAll().empty()) << "Init clears the hold";
}

// 139 suppresses closing; 140 lifts it and closes the shown message. A message is shown once until
// it closes.
TEST_F(HudMessageQueue, SuppressionKeepsTheShownMessageUntil140) {
    Raise(Event(22));
    Raise(Event(134));
    ASSERT_EQ(mQueue.GetNextMessage().mSourceEvent, 22);
    EXPECT_FALSE(mQueue.GetNextMessage().mShow) << "one at a time";
    Raise(Event(139));
    EXPECT_TRUE(mQueue.IsSuppressed());
    // Ignored while suppressed: the scoop still counts as shown, so the partner message behind it
    // cannot come out yet.
    mQueue.OnMessageClosed();
    EXPECT_FALSE(mQueue.GetNextMessage().mShow);
    Raise(Event(140));
    EXPECT_FALSE(mQueue.IsSuppressed());
    // Event 140 has closed the scoop itself; no further OnMessageClosed is needed before the next
    // message appears.
    EXPECT_EQ(mQueue.GetNextMessage().mSourceEvent, 134);
}

TEST_F(HudMessageQueue, SlatesDropAndQueuedMessagesAreFoundBySource) {
    Raise(Event(22));
    Raise(Event(105));
    Raise(Event(134));
    // Time and module are chosen so that the level start pushes its story time. The ring then
    // holds 22, 105, 134, the level start's slate and 22.
    mWorld.mNow = 50000;
    mWorld.mModule = 2;
    mQueue.OnLevelReady();
    Raise(Event(22));
    tHudMessage probe;
    // The search compares the source event, so the rest of the probe can stay at its defaults. It
    // answers with a position in the ring, 2 for the third message.
    probe.mSourceEvent = 134;
    EXPECT_EQ(mQueue.FindQueuedBySource(probe), 2);
    // Both slates go, the one from 105 and the level start's. The others close up in their old
    // order, which moves 134 from position 2 to 1.
    mQueue.DropSlates();
    EXPECT_EQ(mQueue.FindQueuedBySource(probe), 1);
    probe.mSourceEvent = 105;
    EXPECT_EQ(mQueue.FindQueuedBySource(probe), -1);
    EXPECT_EQ(ShowAll(), (std::vector<int32_t>{22, 134, 22}));
    EXPECT_EQ(mQueue.FindQueuedBySource(probe), -1) << "an empty ring";
}

// A survivor card that closes turns into the scoop notice shown again; with a notice waiting, the
// notice runs first (a key item raises 19 with its item) and the scoop shows once EndNotice is called.
TEST_F(HudMessageQueue, ACardClosingRunsTheWaitingNoticeBeforeItsScoop) {
    // Made by hand with follow-up 3, which on closing turns the card into the scoop notice.
    tHudMessage card;
    card.mShow = true;
    card.mFollowUp = 3;
    card.mDisplayKind = 3;
    mQueue.QueueMessage(card);
    // Kind 0 is a key item and 5000 its id, which come back below as reaction 19 with 5000.
    ASSERT_TRUE(mQueue.QueuePair(0, 5000));
    ASSERT_EQ(mQueue.GetNextMessage().mDisplayKind, 3);
    mQueue.OnMessageClosed();
    // This call is what starts the notice and raises 19. The scripted world only records the
    // reaction, so no message for the item comes back into the queue.
    EXPECT_FALSE(mQueue.GetNextMessage().mShow) << "the notice runs";
    EXPECT_EQ(mWorld.mReactions, (std::vector<std::pair<int32_t, int32_t>>{{19, 5000}}));
    EXPECT_FALSE(mQueue.GetNextMessage().mShow) << "busy until its display ends";
    mQueue.EndNotice();
    // EndNotice ends the display, but the queue leaves its notice state only on the next poll,
    // when it finds the pair ring empty. That poll shows nothing, so the scoop needs one more.
    EXPECT_FALSE(mQueue.GetNextMessage().mShow) << "the emptied ring ends the notices";
    const tHudMessage scoop = mQueue.GetNextMessage();
    EXPECT_TRUE(scoop.mShow);
    EXPECT_STREQ(scoop.Text(), "Scoop filed");
    EXPECT_STREQ(scoop.mCue, "HudScoopCue");
    EXPECT_EQ(scoop.mIcon, 1u);
}

}  // namespace
