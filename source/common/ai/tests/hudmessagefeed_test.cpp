// The HUD's message feed: its start, the story clock's hourly countdown and the story time at a level
// start, over a scripted clock and mission list.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "library/systemlib/common/hash.h"
#include "source/common/ai/missiontimerdisplay/missiontimerdisplay.h"
#include "source/common/assets/levelnames.h"

namespace {

class cScriptedHudWorld : public cHudMessageWorld {
public:
    int32_t GetSecondsUntilStoryEnd() override { return mUntilEnd; }
    int32_t GetMinutesOfRemainingHour() override { return mUntilEnd % 3600 / 60; }
    int32_t GetWholeSeconds() override { return mNow; }
    int32_t GetCurrentLevel() override { return mLevel; }
    int32_t GetModule() override { return mModule; }
    eMissionState GetMissionState(uint32_t nameHash) override {
        for (const auto& [name, state] : mMissions)
            if (HashName(name.c_str()) == nameHash) return state;
        return MISSION_NONE;
    }
    bool GetSpecialMission(int32_t* displayName, int32_t* secondsRemaining) override {
        if (mSpecialName == 0) return false;
        *displayName = mSpecialName;
        *secondsRemaining = mSpecialLeft;
        return true;
    }
    int32_t mUntilEnd = 103 * 3600 + 30 * 60;
    int32_t mNow = 0;
    int32_t mLevel = LEVEL_MAIN_MENU;
    int32_t mModule = 0;
    std::map<std::string, eMissionState> mMissions;
    int32_t mSpecialName = 0;
    int32_t mSpecialLeft = 0;
};

class HudMessageFeed : public ::testing::Test {
protected:
    void SetUp() override {
        mFeed.SetWorld(&mWorld);
        mFeed.Init();
    }
    int32_t Pushed() { return mFeed.GetMessages().Used(); }
    cScriptedHudWorld mWorld;
    cMissionTimerDisplay mFeed{nullptr};
};

TEST_F(HudMessageFeed, InitTakesTheHoursLeftAndSetsThePointsDisplay) {
    EXPECT_EQ(mFeed.GetLastAnnouncedHour(), 103);
    EXPECT_STREQ(mFeed.GetState().mPointsElement, "HudGetPoints");
    EXPECT_EQ(mFeed.GetState().mPointsText, 2931);
    const int32_t counters[] = {4, 5, 10, 8, 8, 8, 3, 3, 3, 2, 6};
    for (int32_t n = 0; n < 11; ++n) EXPECT_EQ(mFeed.GetState().mCounters[n], counters[n]) << n;
    tHudMessage last;
    EXPECT_FALSE(mFeed.GetLastPushed(&last));
}

TEST_F(HudMessageFeed, EachNewHourOfTheFinalCountdownPushesOneMessage) {
    mWorld.mMissions = {{"Case7-1", cHudMessageWorld::MISSION_FINISHED}, {"TheFacts", cHudMessageWorld::MISSION_OPEN}};
    mFeed.Update(0.1f);
    EXPECT_EQ(Pushed(), 0) << "the same hour";
    mWorld.mUntilEnd = 102 * 3600 + 59 * 60 + 10;
    mFeed.Update(0.1f);
    mFeed.Update(0.1f);
    ASSERT_EQ(Pushed(), 1);
    tHudMessage message;
    ASSERT_TRUE(mFeed.GetLastPushed(&message));
    EXPECT_TRUE(message.mShow);
    EXPECT_EQ(message.mKind, 7);
    EXPECT_EQ(message.mTextId, 3131);
    EXPECT_STREQ(message.mSecondText, "102:59");
    EXPECT_STREQ(message.mElement, "HudTimeDisplay");
    EXPECT_EQ(message.mSeconds, -1);
    mWorld.mUntilEnd = 9 * 3600 + 5 * 60;
    mFeed.Update(0.1f);
    ASSERT_TRUE(mFeed.GetLastPushed(&message));
    EXPECT_STREQ(message.mSecondText, "09:05");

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
        cScriptedHudWorld world;
        world.mModule = c.mModule;
        world.mMissions = {{"Case7-1", c.mCase7}, {"TheFacts", c.mFacts}};
        cMissionTimerDisplay feed(nullptr);
        feed.SetWorld(&world);
        feed.Init();
        world.mUntilEnd -= 3600;
        feed.Update(0.1f);
        EXPECT_EQ(feed.GetMessages().Used(), 0);
        EXPECT_EQ(feed.GetLastAnnouncedHour(), 102);
    }
}

TEST_F(HudMessageFeed, ALevelStartShowsTheStoryTimeByTheModuleAndItsMissions) {
    using M = cHudMessageWorld;
    struct tCase {
        const char* mWhat;
        int32_t mLevel, mNow, mModule, mSpecialName;
        std::map<std::string, M::eMissionState> mMissions;
        int32_t mKind;  // 0: no message
        int32_t mText, mSeconds;
    };
    const int32_t left = 103 * 3600 + 30 * 60;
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
        world.mSpecialLeft = 777;
        world.mMissions = c.mMissions;
        cMissionTimerDisplay feed(nullptr);
        feed.SetWorld(&world);
        feed.Init();
        feed.OnLevelReady();
        tHudMessage message;
        if (c.mKind == 0) {
            EXPECT_FALSE(feed.GetLastPushed(&message));
            continue;
        }
        ASSERT_TRUE(feed.GetLastPushed(&message));
        EXPECT_EQ(message.mKind, c.mKind);
        EXPECT_EQ(message.mTextId, c.mText);
        EXPECT_EQ(message.mSeconds, c.mSeconds);
        EXPECT_STREQ(message.mElement, "HudTimeDisplay");
    }
}

TEST_F(HudMessageFeed, AFullMessageQueueDropsTheMessage) {
    mWorld.mNow = 50000;
    mWorld.mModule = 2;
    const int32_t room = cMissionTimerDisplay::MESSAGE_SLOTS - 1;
    for (int32_t n = 0; n < room + 3; ++n) mFeed.OnLevelReady();
    EXPECT_EQ(Pushed(), room);
    mFeed.Init();
    EXPECT_EQ(Pushed(), 0) << "Init empties the queues";
}

// Gift notifications queue as pairs in order; a full pair queue refuses the next one.
TEST_F(HudMessageFeed, GiftPairsQueueInOrderUntilThePairQueueIsFull) {
    const int32_t room = cMissionTimerDisplay::PAIR_SLOTS - 1;
    for (int32_t n = 0; n < room; ++n) EXPECT_TRUE(mFeed.QueuePair(n % 3, 1000 + n)) << n;
    EXPECT_FALSE(mFeed.QueuePair(0, 1));
    ASSERT_EQ(mFeed.GetPairs().Used(), room);
    EXPECT_EQ(mFeed.GetPairs().At(0).mWords[0], 0);
    EXPECT_EQ(mFeed.GetPairs().At(2).mWords[0], 2);
    EXPECT_EQ(mFeed.GetPairs().At(room - 1).mWords[1], 1000 + room - 1);
    mFeed.Init();
    EXPECT_EQ(mFeed.GetPairs().Used(), 0);
}

}  // namespace
