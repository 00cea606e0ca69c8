// The game's answer to a prestige award at a world position: the local player's record takes the
// points; another player's award is its own machine's.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "source/common/ai/achievementmanager/achievementmanager.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/theatreschedule.h"
#include "source/common/ai/gameservices/achievementservices.h"
#include "source/common/ai/gameservices/applianceservices.h"
#include "source/common/ai/gameservices/combogarageservices.h"
#include "source/common/ai/gameservices/combostationservices.h"
#include "source/common/ai/gameservices/environmenteventservices.h"
#include "source/common/ai/gameservices/handlerservices.h"
#include "source/common/ai/gameservices/propdamageservices.h"
#include "source/common/ai/gameservices/worldobjectservices.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/prestigepointsmanager/prestigepointsmanager.h"
#include "source/common/ai/safehousemanager/safehousemanager.h"
#include "source/common/ai/tests/missionfixture.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

// Drives the game actions that add to the player data tracker held by cGameData and checks each by
// the change in that one record. The record outlives a single test, so tests that change points,
// cards or collected items save them first and put them back, and game data is destroyed only by
// the test that created it. The fixture starts from reset progress at the top level, and its Paid
// helper turns an action into the points it added. Later tests follow cards and items on to the
// achievement manager, and the safe house's records into the achievement progress.
TEST(PrestigeAwardServices, OnlyTheLocalPlayersAwardsReachTheRecord) {
    // Game data that already stands is used and left standing; only data created here is destroyed
    // at the end, so the test can run alone or after others.
    const bool ownGameData = cGameData::Instance() == nullptr;
    if (ownGameData) cGameData::Create();
    cPlayerDataTracker* tracker = cGameData::Instance()->GetTracker();
    ASSERT_NE(tracker, nullptr);
    const int32_t saved = tracker->mPrestigePoints;
    {
        // The world sits in an inner block, so that it and its actors are gone before the record
        // is restored and the game data may be destroyed.
        gametest::cGameWorld world;
        gametest::cTestActor local(world), other(world);
        local.mIndex = world.Scene().GetLocalUserPlayer();
        // A differing index is what makes this actor another player's: with a local index of 0, it
        // gets 1.
        other.mIndex = local.mIndex + 1;
        cGameHandlerServices services;
        const int32_t before = tracker->mPrestigePoints;
        services.AwardPrestigePointsAt(&local, 250, COORD3(1.0f, 0.0f, 2.0f));
        EXPECT_EQ(tracker->mPrestigePoints, before + 250);
        // Neither another player's actor nor a null one may add points, so the total stays at
        // before + 250 and does not climb to before + 750.
        services.AwardPrestigePointsAt(&other, 250, COORD3(1.0f, 0.0f, 2.0f));
        services.AwardPrestigePointsAt(nullptr, 250, COORD3(1.0f, 0.0f, 2.0f));
        EXPECT_EQ(tracker->mPrestigePoints, before + 250);
    }
    tracker->mPrestigePoints = saved;
    if (ownGameData) cGameData::Destroy();
}

// The game's tracker answers and the prop seams that pay: a fixture with this machine's record at its
// starting progress and the level raised past its level-ups, put back afterwards.
class PrestigeGameTest : public ::testing::Test {
protected:
    // The order matters: level and points are read before the reset can change them, and the level
    // is raised after it so that the reset cannot lower it again.
    void SetUp() override {
        mOwnGameData = cGameData::Instance() == nullptr;
        if (mOwnGameData) cGameData::Create();
        mTracker = cGameData::Instance()->GetTracker();
        mSavedLevel = mTracker->mLevel;
        mSavedPoints = mTracker->mPrestigePoints;
        mTracker->ResetProgress();
        mTracker->mLevel = cPlayerDataTracker::MAX_LEVEL;
    }
    // The saved values are written after the reset, which could otherwise overwrite them. Only
    // level and points are carried across a test here; a test that alters other lists, such as the
    // cards, has to restore them itself.
    void TearDown() override {
        mTracker->ResetProgress();
        mTracker->mLevel = mSavedLevel;
        mTracker->mPrestigePoints = mSavedPoints;
        if (mOwnGameData) cGameData::Destroy();
    }
    // The points an action added.
    template <typename F>
    int32_t Paid(F&& action) {
        // Works on a difference and not on a total, so calls can follow one another: an action
        // that takes the record from 500 to 1500 returns 1000. The action runs once, at once, and
        // may store its own result in a local of the caller.
        const int32_t before = mTracker->mPrestigePoints;
        action();
        return mTracker->mPrestigePoints - before;
    }
    // Set in SetUp and read in TearDown, so that both agree on who destroys the game data.
    bool mOwnGameData = false;
    // Borrowed from the game data and fetched anew for each test; it must not be used once
    // TearDown has destroyed that data.
    cPlayerDataTracker* mTracker = nullptr;
    int32_t mSavedLevel = 1;
    int32_t mSavedPoints = 0;
};

TEST_F(PrestigeGameTest, AwardsAreRefusedInAMinigameOtherThanTheBikeTutorialAndUnderTheNoPrestigeFlag) {
    gametest::cGameWorld world;
    // AddPrestigePoints is given neither the player nor the minigame, so both conditions have to
    // be set on the objects of the running world.
    cPlayerActor* player = world.ActivePlayer(world.Scene().GetLocalUserPlayer());
    cMiniGameManager& minigames = *world.Scene().GetAIManager()->GetMiniGameManager();
    struct tCase {
        int32_t mMinigame;
        bool mNoPrestige;
        bool mAdded;
    };
    // The two conditions are tried separately: three rows change the minigame with the flag clear,
    // and the last sets the flag with no minigame.
    const tCase cases[] = {{cMiniGameManager::MINIGAME_NONE, false, true},
                           {cMiniGameManager::MINIGAME_BIKETUTORIAL, false, true},
                           {cMiniGameManager::MINIGAME_HAMSTROBALL, false, false},
                           {cMiniGameManager::MINIGAME_NONE, true, false}};
    for (const tCase& c : cases) {
        minigames.SetCurrentMiniGame(c.mMinigame);
        player->GetStatusInfo().mNoPrestige = c.mNoPrestige;
        bool added = false;
        // One call yields both results: the lambda keeps the returned answer while Paid measures
        // the record. The first row gives true and 100, the third false and 0.
        EXPECT_EQ(Paid([&] { added = mTracker->AddPrestigePoints(100, 0); }), c.mAdded ? 100 : 0) << c.mMinigame;
        EXPECT_EQ(added, c.mAdded) << c.mMinigame;
    }
    // The last row left the flag set; both conditions are lifted so that the mission reward below
    // is judged without them.
    minigames.SetCurrentMiniGame(cMiniGameManager::MINIGAME_NONE);
    player->GetStatusInfo().mNoPrestige = false;
    // A mission's reward goes into the record through the prestige points manager.
    cPrestigePointsManager& points = *world.Scene().GetAIManager()->GetPrestigePointsManager();
    EXPECT_EQ(Paid([&] { EXPECT_TRUE(points.AwardMissionPoints(1000)); }), 1000);
}

TEST_F(PrestigeGameTest, ThePropSeamsPayTheirCollectionsAndTheTheatreItsShowing) {
    gametest::cGameWorld world;
    cPlayerActor* player = world.ActivePlayer(world.Scene().GetLocalUserPlayer());
    cGamePropDamageServices damage;
    cGameWorldObjectServices worldObjects;
    cGameApplianceServices appliances;
    cGameComboStationServices stations;
    cDynamicProp* tv = world.MakeProp("tv_02");
    cDynamicProp* fish = world.MakeProp("NeonFish");
    cDynamicProp* rack = world.MakeProp("ClothingRack_RF_ST_01");
    cDynamicProp* treadmill = world.MakeProp("treadmill_01");
    cDynamicProp* stove = world.MakeProp("Stove_FB_01");
    // The control among the props: it belongs to no paying collection, so destroying or turning it
    // must add 0.
    cDynamicProp* crate = world.MakeProp("crate_01");
    // The calls below dereference these pointers, so a prop that could not be made ends the test
    // here.
    ASSERT_TRUE(tv && fish && rack && treadmill && stove && crate);
    EXPECT_EQ(Paid([&] { damage.NotifyPrestigeOfDestroyedProp(*tv); }), 500);
    // The first call used up the television's award, so the repeat adds 0. The fish that follows
    // still pays its full 1000, as one prop's award does not use up another's.
    EXPECT_EQ(Paid([&] { damage.NotifyPrestigeOfDestroyedProp(*tv); }), 0) << "once";
    EXPECT_EQ(Paid([&] { damage.NotifyPrestigeOfDestroyedProp(*fish); }), 1000);
    EXPECT_EQ(Paid([&] { damage.NotifyPrestigeOfDestroyedProp(*crate); }), 0);
    EXPECT_EQ(Paid([&] { worldObjects.OnFullTurn(*rack); }), 1000);
    EXPECT_EQ(Paid([&] { worldObjects.OnFullTurn(*crate); }), 0);
    EXPECT_EQ(Paid([&] { appliances.AwardTreadmill(*treadmill); }), 1000);
    EXPECT_EQ(Paid([&] { stations.AwardCookingPoints(*player, *stove); }), 1000);
    // The theatre's showing pays its one-time award to the local player.
    cGameEnvironmentEventServices events;
    // The expected sum is read from the schedule entry itself, so a different payment there needs
    // no change here. The second call with the same entry must add nothing.
    EXPECT_EQ(Paid([&] { events.RecordMovieWatched(*player, MOVIE_SCHEDULE[1]); }), MOVIE_SCHEDULE[1].mPoints);
    EXPECT_EQ(Paid([&] { events.RecordMovieWatched(*player, MOVIE_SCHEDULE[1]); }), 0);
    // The missions' skill questions read and write the record's skill list.
    cGameHandlerServices handlers;
    // The skill has to be absent first, or the check after RecordSkill would prove nothing; the
    // test relies on the reset in SetUp for that.
    EXPECT_FALSE(handlers.HasSkill(0, 85042));
    handlers.RecordSkill(0, 85042);
    EXPECT_TRUE(handlers.HasSkill(0, 85042));
    // Asking the tracker directly shows that the handler wrote to the shared record and not to a
    // list of its own.
    EXPECT_TRUE(mTracker->HasSkill(85042));
    cEnvironmentManager& environment = *world.Scene().GetAIManager()->GetEnvironmentManager();
    for (cDynamicProp* prop : {tv, fish, rack, treadmill, stove, crate}) environment.DestroyPropByPointer(prop);
}

// A card a level-up grants is checked against the loaded cards' kinds, and the record's, the handlers'
// and the garage's achievements reach the achievement manager.
TEST_F(PrestigeGameTest, ALevelUpsCardAndACollectedItemReachTheAchievementManager) {
    gametest::cGameWorld world;
    cItemManager* previousItems = cItemManager::Instance();
    cItemManager items;
    // The local manager is made current before the card is finalised, so that lookups through the
    // instance from here on meet this test's manager.
    cItemManager::SetInstance(&items);
    cComboCardItem card;
    card.mCardIndexNumber = 0;
    card.mAchievementCategory = 13;
    card.Finalise();
    cPlayerDataTracker::tComboEntry savedCards[cPlayerDataTracker::NUM_COMBO_ENTRIES];
    // TearDown does not bring back cards or collected items, so both lists are copied out here and
    // copied back at the end of the test.
    std::memcpy(savedCards, mTracker->mComboEntries, sizeof(savedCards));
    int32_t savedItems[cPlayerDataTracker::MAX_COLLECTED_ITEMS];
    // The local array fixes the length, MAX_COLLECTED_ITEMS entries, for the copy out, the
    // clearing and the copy back.
    std::memcpy(savedItems, mTracker->CollectedItemHashes(), sizeof(savedItems));
    // With all entries alike, the result does not depend on which one the reward picks: the card
    // granted is index 0, the one loaded above.
    for (cPlayerDataTracker::tComboEntry& entry : mTracker->mComboEntries) entry = {{0, 1, 0}};
    std::memset(mTracker->CollectedItemHashes(), 0, sizeof(savedItems));
    cAchievementManager& achievements = cAchievementManager::Instance();
    // Emptied so that GetAwarded later lists just this test's awards, in the order they were made.
    achievements.Clear();
    // The platform's least form takes no awards until it is scripted open.
    ASSERT_NE(achievements.GetServices(), nullptr);
    // This is the same id that the card earns below, so a refused award must not be remembered as
    // already given.
    EXPECT_FALSE(achievements.AwardAchievement(50));
    achievements.GetServices()->ScriptPlatform(true);

    // The chain under test: the reward records card 0, the loaded card with that index has kind
    // 13, and since no other loaded card has that kind, achievement 50 follows.
    mTracker->GrantReward(cPlayerDataTracker::REWARD_CARD, true);
    EXPECT_EQ(mTracker->mLastComboCard, 0);
    EXPECT_TRUE(achievements.HasAchievement(50)) << "the one card of kind 13";
    EXPECT_EQ(mTracker->AddCollectedItem("HockeyMask"), 1);
    EXPECT_EQ(achievements.GetAwarded(), (std::vector<int32_t>{50, 17}));

    // The handlers' and the garage's achievements count for the local player only.
    cPlayerActor* player = world.ActivePlayer(world.Scene().GetLocalUserPlayer());
    gametest::cTestActor other(world);
    cGameHandlerServices handlers;
    cGameComboGarageServices garage(&world.Scene());
    // The two refusals come before the player's own award, because once 32 is awarded they could
    // no longer be seen.
    handlers.AwardAchievement(&other, 32);
    handlers.AwardAchievement(nullptr, 32);
    EXPECT_FALSE(achievements.HasAchievement(32));
    handlers.AwardAchievement(player, 32);
    garage.AwardAchievement(*player, 30);
    EXPECT_EQ(achievements.GetAwarded(), (std::vector<int32_t>{50, 17, 32, 30}));

    // The achievement manager is a shared instance, so the platform is closed and the awards are
    // emptied for whatever test comes next.
    achievements.GetServices()->ScriptPlatform(false);
    achievements.Clear();
    std::memcpy(mTracker->mComboEntries, savedCards, sizeof(savedCards));
    std::memcpy(mTracker->CollectedItemHashes(), savedItems, sizeof(savedItems));
    // Must happen before the local manager goes out of scope, or the current instance would point
    // to a destroyed object.
    cItemManager::SetInstance(previousItems);
}

// The progress the periodic check reads counts the safe house's rescued survivors and the first-met
// records from the first up to the first survivor not met yet.
TEST(AchievementProgressServices, TheSafeHouseCountsTheRescuedAndTheMetInOrder) {
    const bool ownGameData = cGameData::Instance() == nullptr;
    if (ownGameData) cGameData::Create();
    {
        // Declared first and therefore destroyed last, so the factory scope outlasts the world and
        // the items.
        missiontest::cFactoryScope factory;
        gametest::cGameWorld world;
        const tAssetClass survivorClass[] = {{"cSurvivorItem", &CreateAssetObject<cSurvivorItem>}};
        cItemManager characters{survivorClass, 1};
        for (const char* name : {"srv_first", "srv_second", "srv_third"}) {
            cSurvivorItem* survivor = AsItem<cSurvivorItem>(characters.Create(name, "cSurvivorItem"));
            ASSERT_NE(survivor, nullptr);
            // Both fields are filled in before BuildRecords goes through the items; the count of 3
            // then confirms that each survivor got a record.
            survivor->mShowUpInNoteBook = true;
            survivor->mDisplayName = 1;
        }
        cSafeHouseManager& safeHouse = *world.Scene().GetAIManager()->GetSafeHouseManager();
        safeHouse.BuildRecords(&characters);
        ASSERT_EQ(safeHouse.GetRecordCount(), 3);
        // The second survivor is left out on purpose: the rescued count must still reach 2, so it
        // does not stop at a gap.
        ASSERT_TRUE(safeHouse.SetSurvivorState(HashName("srv_first"), cNPCPersistentInfo::STATE_RESCUED));
        ASSERT_TRUE(safeHouse.SetSurvivorState(HashName("srv_third"), cNPCPersistentInfo::STATE_RESCUED));
        // The pattern 1, 0, 1 tells the ordered walk from a plain count: a count would give 2,
        // while the walk gives 1.
        safeHouse.FindPersistentInfo("srv_first")->mFirstMet = 1;
        safeHouse.FindPersistentInfo("srv_second")->mFirstMet = 0;
        safeHouse.FindPersistentInfo("srv_third")->mFirstMet = 1;
        tAchievementProgress progress;
        // The query receives only its output, so it has to find the safe house through the world
        // that stands now and is made inside the block.
        ASSERT_TRUE(GetGameAchievementServices().GetProgress(&progress));
        EXPECT_EQ(progress.mRescuedSurvivors, 2);
        EXPECT_EQ(progress.mSurvivorRecords, 3);
        EXPECT_EQ(progress.mMetInOrder, 1) << "the walk stops at the second survivor";
    }
    if (ownGameData) cGameData::Destroy();
}

}  // namespace
