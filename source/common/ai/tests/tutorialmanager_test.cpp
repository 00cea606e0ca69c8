// The tutorial manager: the request filter, the ring, the negotiated page and its follow-ups, the
// heads-up messages and the save record.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "source/common/ai/aistreams.h"
#include "source/common/ai/tutorialmanager/tutorialmanager.h"
#include "source/common/assets/levelnames.h"
#include "source/common/core/config.h"

namespace {

// Scripted world that the manager under test talks to. Each query answers straight from a public
// field, so a test changes a field and the manager's next question gets the new answer. The two
// output calls append to mMessages and mSteps in call order, and the tests read those lists back.
// With the defaults nothing blocks a request, there is one player, and pages may close.
class cScriptedTutorialWorld : public cTutorialWorld {
public:
    struct tStep {
        int32_t mAction, mPlayer, mId, mValue;
        float mSeconds;
    };
    bool AreTutorialsSuppressed() override { return mSuppressed; }
    bool IsTutorialOptionOff() override { return mOptionOff; }
    bool UsesAlternativeControls() override { return mAlternative; }
    bool IsStoryHalted() override { return mHalted; }
    bool IsGameOver() override { return mGameOver; }
    int32_t GetCurrentLevel() override { return mLevel; }
    int32_t GetSessionPlayers() override { return mPlayers; }
    int32_t GetLocalPlayer() override { return mLocal; }
    bool MayClosePage(int32_t) override { return mMayClose; }
    // Only the string id is kept; the duration is dropped, so no test here checks how long a
    // message stays up.
    void ShowHeadsUpMessage(int32_t stringId, float) override { mMessages.push_back(stringId); }
    void SendPageStep(int32_t action, int32_t player, int32_t id, int32_t value, float seconds) override {
        mSteps.push_back({action, player, id, value, seconds});
    }
    bool IsInSpecialState(const cGameActor*) override { return mSpecial; }
    bool IsRiding(const cGameActor*) override { return mRiding; }
    // The kind the manager asks about is compared with the scripted one. The default of -1
    // therefore matches none of the real, non-negative kinds.
    bool IsOfItemKind(const cProp*, int32_t kind) override { return kind == mItemKind; }
    bool IsGameObjectOfKind(const cProp*, int32_t kind) override { return kind == mObjectKind; }

    bool mSuppressed = false, mOptionOff = false, mAlternative = false, mHalted = false, mGameOver = false;
    bool mMayClose = true, mSpecial = false, mRiding = false;
    int32_t mLevel = LEVEL_CROWN_POINT, mPlayers = 1, mLocal = 0, mItemKind = -1, mObjectKind = -1;
    std::vector<int32_t> mMessages;
    std::vector<tStep> mSteps;
};

class TutorialManager : public ::testing::Test {
protected:
    // gConfig is global and outlives a test, so its setting is saved here and put back in
    // TearDown. It is forced off because requests are refused while it is on.
    void SetUp() override {
        mSavedDisable = gConfig.disable_tutorials;
        gConfig.disable_tutorials = false;
        mTutorials.SetWorld(&mWorld);
    }
    void TearDown() override { gConfig.disable_tutorials = mSavedDisable; }

    bool mSavedDisable = false;
    // Declared before mTutorials, so it is destroyed after the manager that was given its address.
    // gtest builds a new fixture for each test, so recordings and ring start empty.
    cScriptedTutorialWorld mWorld;
    cTutorialManager mTutorials{nullptr};
};

// A refusal must still leave a trace: the requested flag is set even when the filter turns the
// request away and nothing enters the ring.
TEST_F(TutorialManager, TheFilterRefusesEachBlockedRequestButKeepsItsRequestedFlag) {
    struct tCase {
        const char* mWhat;
        int32_t mId;
        // A lambda without captures converts to this plain function pointer. It gets the world of
        // the current case, though the "setting" case changes gConfig instead.
        void (*mSet)(cScriptedTutorialWorld&);
        bool mAllowed;
    };
    // The last four rows show that the level matters only for certain ids: 23 and 24 are refused
    // in the safe houses tried here, while 22 passes in the same place. Id 28 is refused with
    // nothing else blocking it.
    const tCase cases[] = {
        {"an open request", 5, [](cScriptedTutorialWorld&) {}, true},
        {"the setting", 5, [](cScriptedTutorialWorld&) { gConfig.disable_tutorials = true; }, false},
        {"the front end's option", 5, [](cScriptedTutorialWorld& w) { w.mOptionOff = true; }, false},
        {"the HUD's suppression", 5, [](cScriptedTutorialWorld& w) { w.mSuppressed = true; }, false},
        {"the story halt", 5, [](cScriptedTutorialWorld& w) { w.mHalted = true; }, false},
        {"the minigame arena", 5, [](cScriptedTutorialWorld& w) { w.mLevel = LEVEL_ARENA_MINIGAMES; }, false},
        {"game over", 5, [](cScriptedTutorialWorld& w) { w.mGameOver = true; }, false},
        {"23 in the safe house", 23, [](cScriptedTutorialWorld& w) { w.mLevel = LEVEL_SAFEHOUSE; }, false},
        {"24 in the prologue safe house", 24,
         [](cScriptedTutorialWorld& w) { w.mLevel = LEVEL_PROLOGUE_SAFEHOUSE; }, false},
        {"22 in the safe house", 22, [](cScriptedTutorialWorld& w) { w.mLevel = LEVEL_SAFEHOUSE; }, true},
        {"id 28", 28, [](cScriptedTutorialWorld&) {}, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        // The "setting" case leaves the global on; without this reset every later case would be
        // refused for the wrong reason.
        gConfig.disable_tutorials = false;
        cScriptedTutorialWorld world;
        c.mSet(world);
        cTutorialManager tutorials(nullptr);
        tutorials.SetWorld(&world);
        EXPECT_EQ(tutorials.RequestTutorial(c.mId, false, 0, 0.0f), c.mAllowed);
        EXPECT_EQ(tutorials.GetQueuedEntries(), c.mAllowed ? 1 : 0);
        // An id beyond the table has no flag to look up, so id 28 skips this check.
        if (c.mId < cTutorialManager::NUM_TUTORIALS) { EXPECT_TRUE(tutorials.IsRequested(c.mId)); }
    }
    EXPECT_FALSE(mTutorials.RequestTutorial(-1, false, 0, 0.0f));
    mTutorials.RequestTutorial(10, false, 0, 0.0f);
    EXPECT_TRUE(mTutorials.IsTutorialTenRequested());
}

TEST_F(TutorialManager, ATutorialQueuesOnceAndNoMoreAfterItShowedWhileTwentyOneQueuesAgain) {
    EXPECT_TRUE(mTutorials.RequestTutorial(5, false, 7, 2.0f));
    // Refused because 5 is still waiting in the ring. The later refusal, after MarkShown, has a
    // different cause: the entry has left the ring by then, but the shown flag is set.
    EXPECT_FALSE(mTutorials.RequestTutorial(5, false, 7, 2.0f));
    EXPECT_EQ(mTutorials.GetQueuedEntries(), 1);
    // Update takes the entry from the ring and asks for its page, passing on the value 7 and the 2
    // seconds from the request unchanged.
    mTutorials.Update(0.016f);
    ASSERT_EQ(mWorld.mSteps.size(), 1u);
    EXPECT_EQ(mWorld.mSteps[0].mAction, cTutorialManager::PAGE_REQUEST);
    EXPECT_EQ(mWorld.mSteps[0].mId, 5);
    EXPECT_EQ(mWorld.mSteps[0].mValue, 7);
    EXPECT_FLOAT_EQ(mWorld.mSteps[0].mSeconds, 2.0f);
    mTutorials.MarkShown(5);
    EXPECT_FALSE(mTutorials.IsPageOpen());
    EXPECT_FALSE(mTutorials.RequestTutorial(5, false, 0, 0.0f));
    EXPECT_TRUE(mTutorials.IsRequested(5));

    // Id 21 carries its string id in the request, so two requests with different strings are both
    // accepted. IsQueued still reports false for it, which is why it never counts as a duplicate.
    EXPECT_TRUE(mTutorials.RequestTutorial(21, true, 3000, 1.0f));
    EXPECT_TRUE(mTutorials.RequestTutorial(21, true, 3001, 1.0f));
    EXPECT_FALSE(mTutorials.IsQueued(21));
}

TEST_F(TutorialManager, ImmediateEntriesShowTheirHeadsUpMessages) {
    struct tCase {
        int32_t mId;
        bool mAlternative;
        std::vector<int32_t> mMessages;
        bool mShown;
    };
    // Every request passes 4321, but only 21 shows it; the others use their own strings or none.
    // Ids 22 and 27 show the same string, which changes with the alternative controls, yet only 22
    // becomes shown. Id 5 has no heads-up text, so its immediate entry is used up silently.
    const tCase cases[] = {
        {21, false, {4321}, false}, {22, false, {2132}, true},        {22, true, {9501}, true},
        {23, false, {2136, 2137}, true}, {24, false, {2138, 2139}, true}, {25, false, {2140, 2144}, true},
        {26, false, {2141}, true},        {27, false, {2132}, false},       {27, true, {9501}, false},
        {5, false, {}, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mId);
        cScriptedTutorialWorld world;
        world.mAlternative = c.mAlternative;
        cTutorialManager tutorials(nullptr);
        tutorials.SetWorld(&world);
        ASSERT_TRUE(tutorials.RequestTutorial(c.mId, true, 4321, 3.0f));
        tutorials.Update(0.016f);
        EXPECT_EQ(world.mMessages, c.mMessages);
        EXPECT_EQ(tutorials.IsShown(c.mId), c.mShown);
        // An immediate entry opens no page: no step goes out and no tutorial stays current.
        EXPECT_TRUE(world.mSteps.empty());
        EXPECT_EQ(tutorials.GetCurrent(), cTutorialManager::NONE);
    }
}

TEST_F(TutorialManager, APageClosesOnceEveryPlayerTookItAndItsFollowUpComesAsHeadsUpMessages) {
    mWorld.mPlayers = 2;
    mWorld.mLocal = 1;
    ASSERT_TRUE(mTutorials.RequestTutorial(3, false, 0, 0.0f));
    ASSERT_TRUE(mTutorials.RequestTutorial(9, false, 0, 0.0f));
    mTutorials.Update(0.016f);
    ASSERT_EQ(mWorld.mSteps.size(), 1u);
    EXPECT_EQ(mWorld.mSteps[0].mPlayer, 1);
    // With two players, the value 1 leaves the page open and 2 lets it close.
    mTutorials.OnPageNegotiated(3, 1);
    mTutorials.Update(0.016f);
    EXPECT_EQ(mWorld.mSteps.size(), 1u) << "one of two players took the page";
    mTutorials.OnPageNegotiated(3, 2);
    // A refused close is not lost. The page stays open and the next Update tries again, without a
    // further negotiation.
    mWorld.mMayClose = false;
    mTutorials.Update(0.016f);
    EXPECT_EQ(mWorld.mSteps.size(), 1u) << "another machine closes the page";
    mWorld.mMayClose = true;
    mTutorials.Update(0.016f);
    ASSERT_EQ(mWorld.mSteps.size(), 2u);
    EXPECT_EQ(mWorld.mSteps[1].mAction, cTutorialManager::PAGE_CLOSE);
    EXPECT_EQ(mWorld.mSteps[1].mId, 3);
    EXPECT_FALSE(mTutorials.IsPageOpen());

    // Order in the ring: 9 was waiting already, so 25, the follow-up of page 3, lands behind it.
    // Page 9 opens next, its follow-up 26 goes behind 25, and each later Update shows one entry.
    // That gives 2140 and 2144 from 25, then 2141 from 26.
    mTutorials.Update(0.016f);  // the follow-up is queued behind the waiting page
    EXPECT_TRUE(mTutorials.IsQueued(25));
    EXPECT_TRUE(mTutorials.IsRequested(25));
    mTutorials.Update(0.016f);  // page 9 opens
    ASSERT_EQ(mWorld.mSteps.size(), 3u);
    EXPECT_EQ(mWorld.mSteps[2].mId, 9);
    // Dropping a page ends it as well, and its follow-up still comes.
    mTutorials.OnPageDropped(9);
    mTutorials.Update(0.016f);  // 26 follows 9
    mTutorials.Update(0.016f);  // 25 shows
    mTutorials.Update(0.016f);  // 26 shows
    EXPECT_EQ(mWorld.mMessages, (std::vector<int32_t>{2140, 2144, 2141}));
}

TEST_F(TutorialManager, AFullRingRefusesTheRequestAndKeepsItsRequestedFlag) {
    // The ring holds one entry fewer than its slots. No Update runs, so nothing drains. The loop
    // must stop short of id 11: with more than 12 slots it would queue 11 itself, and the IsQueued
    // check below would fail.
    for (int32_t id = 0; id < cTutorialManager::RING_SLOTS - 1; ++id)
        EXPECT_TRUE(mTutorials.RequestTutorial(id, false, 0, 0.0f)) << id;
    EXPECT_FALSE(mTutorials.RequestTutorial(11, false, 0, 0.0f));
    EXPECT_TRUE(mTutorials.IsRequested(11));
    EXPECT_FALSE(mTutorials.IsQueued(11));
    EXPECT_EQ(mTutorials.GetQueuedEntries(), cTutorialManager::RING_SLOTS - 1);
}

TEST_F(TutorialManager, PickUpsAndTheCueQueueTheirTutorials) {
    struct tCase {
        const char* mWhat;
        int32_t mItemKind, mObjectKind;
        bool mRiding, mSpecial;
        // Zero is a real tutorial id, expected for game object kind 25, so "none" has to be -1 and
        // the checks test for >= 0.
        int32_t mQueued;  // -1 none
        bool mImmediate;
    };
    const tCase cases[] = {
        {"a kind-2 item", 2, -1, false, false, 4, false},
        {"a kind-2 item while riding", 2, -1, true, false, -1, false},
        {"in the special state", 2, -1, false, true, -1, false},
        {"a game object of kind 4", -1, 4, false, false, 7, false},
        {"a game object of kind 25", -1, 25, false, false, 0, false},
        {"another item", 5, 3, false, false, -1, false},
    };
    int32_t anything = 0;
    // The scripted world answers without looking at the actor or the prop, so these pointers only
    // fill the arguments.
    auto* actor = reinterpret_cast<cGameActor*>(&anything);
    auto* prop = reinterpret_cast<cProp*>(&anything);
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        cScriptedTutorialWorld world;
        world.mItemKind = c.mItemKind;
        world.mObjectKind = c.mObjectKind;
        world.mRiding = c.mRiding;
        world.mSpecial = c.mSpecial;
        cTutorialManager tutorials(nullptr);
        tutorials.SetWorld(&world);
        tutorials.OnPlayerTookObject(actor, prop);
        EXPECT_EQ(tutorials.GetQueuedEntries(), c.mQueued >= 0 ? 1 : 0);
        if (c.mQueued >= 0) { EXPECT_TRUE(tutorials.IsQueued(c.mQueued)); }
    }
    // The cue goes to the fixture's manager, whose world has the normal controls, hence 2132 after
    // one Update.
    mTutorials.OnLocalPlayerCue(actor);
    mTutorials.Update(0.016f);
    EXPECT_EQ(mWorld.mMessages, (std::vector<int32_t>{2132}));
}

TEST_F(TutorialManager, TheSaveRecordHoldsTheShownAndRequestedPairsInIdOrder) {
    mTutorials.RequestTutorial(2, false, 0, 0.0f);
    // Accepted while 2 is still waiting, so it sits behind it. Page 2 must be marked shown before
    // the second Update can reach 22.
    mTutorials.RequestTutorial(22, true, 0, 0.0f);
    mTutorials.Update(0.016f);  // page 2 opens
    mTutorials.MarkShown(2);
    mTutorials.Update(0.016f);  // 22 shows
    // Two bytes per id, so id 22 sits at bytes 44 and 45. The four spare bytes leave room past the
    // record, and the cursor check proves they stay unused.
    uint8_t buffer[cTutorialManager::NUM_TUTORIALS * 2 + 4] = {};
    cAIMemoryStream writer(buffer, sizeof(buffer), false);
    uint32_t cursor = 0;
    ASSERT_TRUE(mTutorials.Serialise(&writer, &cursor, 0));
    EXPECT_EQ(cursor, uint32_t(cTutorialManager::NUM_TUTORIALS * 2));
    for (int32_t id = 0; id < cTutorialManager::NUM_TUTORIALS; ++id) {
        const bool asked = id == 2 || id == 22;
        EXPECT_EQ(buffer[id * 2], asked ? 1 : 0) << id;
        EXPECT_EQ(buffer[id * 2 + 1], asked ? 1 : 0) << id;
    }
    cTutorialManager restored(nullptr);
    restored.SetWorld(&mWorld);
    cAIMemoryStream reader(buffer, cTutorialManager::NUM_TUTORIALS * 2, true);
    // Serialise moves the cursor, so it must go back to 0 before each new pass over the buffer.
    cursor = 0;
    ASSERT_TRUE(restored.Serialise(&reader, &cursor, 0));
    EXPECT_TRUE(restored.IsShown(22));
    EXPECT_TRUE(restored.IsRequested(2));
    // The restored shown flag blocks 2 in a manager that never displayed it.
    EXPECT_FALSE(restored.RequestTutorial(2, false, 0, 0.0f));
    cursor = 0;
    // Ten bytes cover only five ids, so the read must report failure.
    cAIMemoryStream shortReader(buffer, 10, true);
    EXPECT_FALSE(restored.Serialise(&shortReader, &cursor, 0));
}

}  // namespace
