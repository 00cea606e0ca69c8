// The clothing manager's steps beside the outfits: the fireball costume armed and its idle fireball let
// go, the statistics walk's four files, the looter capture and the photo standee's reward.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "library/systemlib/common/memorynanny.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/clothingmanager/clothingmanager.h"
#include "source/common/ai/clothingmanager/standeereward.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/projectileclothing.h"
#include "source/common/ai/inventorymanager/inventorymanager.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/gameactors/actorcomponents.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/worldobjects.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

std::string Line(const char* name, const char* parts) { return std::string(name) + ",0," + parts + "\n"; }

// The game scene with its own clothing manager holding the scene's players, one player slot.
class ClothingSteps : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mWorld.Scene().GetAIManager()->AdoptClothingManager(&mClothing));
        const std::string outfits =
            Line("OUTFIT_DEFAULT", "base,naked,NONE,default,Banana_Hammock,default,Default_Riding_Boots_under") +
            Line("OUTFIT_COWBOY", "NONE,NONE,NONE,vest,NONE,jeans,cowboy_boots") +
            Line("OUTFIT_NAKED", "naked,naked,NONE,naked,naked,naked,naked") +
            Line("OUTFIT_VOSK", "vosk,vosk,NONE,vosk,vosk,vosk,vosk") +
            Line("OUTFIT_DEFAULT_UNDER", "base,naked,NONE,default,Banana_Hammock,default,Default_Riding_Boots_under");
        mClothing.GetOutfitTable().ParseOutfits(outfits.c_str(), static_cast<uint32_t>(outfits.size()), 0);
        mInventory = mWorld.Scene().GetAIManager()->GetInventoryManager();
        ASSERT_NE(mInventory, nullptr);
        mInventory->Init();
        mInventory->OnLevelRestart();
        for (int32_t i = 0; i < tProjectileClothing::NUM_PLAYERS; ++i)
            *GetProjectileClothing(i) = tProjectileClothing();
    }
    void TearDown() override {
        for (int32_t i = 0; i < tProjectileClothing::NUM_PLAYERS; ++i)
            *GetProjectileClothing(i) = tProjectileClothing();
    }
    cEnvironmentManager& Environment() { return *mWorld.Scene().GetAIManager()->GetEnvironmentManager(); }
    cGameActor* Player() { return mWorld.Scene().GetPlayer(0); }
    cDynamicProp* Make(const char* name) {
        cDynamicProp* prop = mWorld.MakeProp(name);
        EXPECT_NE(prop, nullptr) << name;
        return prop;
    }
    // The prop in the player's right hand and first inventory slot.
    void Hold(cDynamicProp* prop) {
        Player()->GetStatusInfo().mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND] = tPropHandle::Of(prop);
        ASSERT_TRUE(mInventory->GetInventoryInfo(Player())->InsertItemAtIndex(0, prop));
    }
    std::string Worn() const {
        std::string worn;
        for (int32_t part = 0; part < cClothingManager::NUM_PARTS; ++part)
            worn += std::string(part ? "," : "") + mClothing.GetPartName(0, part)->GetText();
        return worn;
    }

    // Made first, so that the scene lets go of it before it goes.
    cClothingManager mClothing{nullptr};
    gametest::cGameWorld mWorld;
    cInventoryManager* mInventory = nullptr;
};

// ---- The fireball costume ----

TEST_F(ClothingSteps, TheFireballCostumeArmsItsRecordAndLetsAnIdleFireballGo) {
    mClothing.ApplyOutfit(0, 0, false);
    const tProjectileClothing& fireball = *GetProjectileClothing(0);
    EXPECT_FALSE(fireball.IsArmed());
    mClothing.ApplyOutfit(0, cClothingManager::OUTFIT_VOSK, false);
    ASSERT_TRUE(mClothing.IsWearingOutfit(Player(), cClothingManager::OUTFIT_VOSK));
    ASSERT_TRUE(fireball.IsArmed());
    EXPECT_STREQ(fireball.mProjectile, "Fireball");
    EXPECT_EQ(fireball.mShots, 99999);
    EXPECT_EQ(fireball.mTargetLimit, tProjectileClothing::NO_TARGET_LIMIT);
    EXPECT_EQ(fireball.mDamageScale, 1.0f);
    EXPECT_EQ(fireball.mSpeedScale, 1.0f);
    EXPECT_FALSE(GetProjectileClothing(1)->IsArmed());

    // Another held prop stays; the record steps each frame the costume is worn.
    cDynamicProp* rock = Make("Rock");
    Hold(rock);
    mClothing.Update(0.25f);
    EXPECT_EQ(fireball.mUpdates, 1);
    EXPECT_FLOAT_EQ(fireball.mArmedSeconds, 0.25f);
    EXPECT_EQ(mInventory->GetInventoryItem(Player(), 0), rock);
    mInventory->RemoveProp(Player(), rock);

    // In the attack and its charge the fireball stays in the hand; in any other state it is let go,
    // out of the inventory too.
    cDynamicProp* ball = Make("Fireball");
    Hold(ball);
    cAnimStateController* main = Player()->GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER);
    ASSERT_NE(main, nullptr);
    for (int32_t state : {222, 223}) {
        main->mCurrentState = state;
        mClothing.Update(0.0f);
        EXPECT_EQ(mInventory->GetInventoryItem(Player(), 0), ball) << state;
    }
    main->mCurrentState = 62;
    mClothing.Update(0.25f);
    EXPECT_EQ(mInventory->GetInventoryItem(Player(), 0), nullptr);

    // Out of the costume, a held fireball is nobody's business and the record rests.
    mClothing.ApplyOutfit(0, 0, false);
    cDynamicProp* other = Make("Fireball");
    Hold(other);
    mClothing.Update(0.25f);
    EXPECT_EQ(mInventory->GetInventoryItem(Player(), 0), other);
    EXPECT_EQ(fireball.mUpdates, 4);
}

// ---- The statistics walk ----

TEST(ClothingStatisticsWalk, OutfitsRunUpwardPastTheSkippedOnesAndEachPassHasItsFile) {
    struct tStep {
        int32_t mFrom, mNext;
    };
    for (tStep s : {tStep{-1, 0}, {0, 1}, {105, 107}, {123, 125}, {143, 148}, {189, 190}, {190, 191}})
        EXPECT_EQ(cClothingManager::NextStatisticsOutfit(s.mFrom), s.mNext) << s.mFrom;
    const std::vector<std::string> files = {"clothing_stats.csv", "clothing_stats_textures.csv",
                                            "clothing_stats_vb.csv", "clothing_stats_control.csv"};
    for (int32_t pass = 0; pass < 4; ++pass) EXPECT_EQ(cClothingManager::GetStatisticsFileName(pass), files[pass]);
    EXPECT_EQ(cClothingManager::GetStatisticsFileName(4), nullptr);
}

// The walk wears every outfit on player slot 0, a line each, in four files; a "NONE" part comes off
// while it runs. At the end the budget checks are on again and outfit 131 is worn.
TEST_F(ClothingSteps, TheWalkWritesALinePerOutfitInFourPassesAndEndsInOutfit131) {
    const std::filesystem::path saved = std::filesystem::current_path();
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "gm_clothing_walk_test";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    const bool nanny = cMemoryNanny::IsEnabled();
    cMemoryNanny::SetEnabled(true);

    mClothing.ApplyOutfit(0, 0, false);
    cClothingManager::sStatisticsWalk = true;
    mClothing.ApplyOutfit(0, 1, false);
    EXPECT_EQ(Worn(), ",,,chest_vest,,leg_jeans,feet_cowboy_boots");
    int32_t frames = 0;
    bool checksOffWhileWalking = true;
    for (; cClothingManager::sStatisticsWalk && frames < 10000; ++frames) {
        mClothing.Update(1.0f / 30.0f);
        if (cClothingManager::sStatisticsWalk)
            checksOffWhileWalking = checksOffWhileWalking && !cMemoryNanny::IsEnabled();
    }
    EXPECT_FALSE(cClothingManager::sStatisticsWalk);
    EXPECT_TRUE(checksOffWhileWalking);
    EXPECT_TRUE(cMemoryNanny::IsEnabled());
    // A file's first frame, then six frames per outfit and six more to close it.
    EXPECT_EQ(frames, 4 * (1 + 6 * (185 + 1)));
    EXPECT_EQ(mClothing.GetRequestedOutfit(0), cClothingManager::OUTFIT_DEFAULT_UNDER);
    EXPECT_EQ(
        Worn(),
        "headwear_base,head_naked,,chest_default,hands_Banana_Hammock,leg_default,feet_Default_Riding_Boots_under");

    for (const char* name :
         {"clothing_stats.csv", "clothing_stats_textures.csv", "clothing_stats_vb.csv", "clothing_stats_control.csv"}) {
        SCOPED_TRACE(name);
        std::ifstream file(folder / "memdumps" / name);
        std::vector<std::string> lines;
        for (std::string line; std::getline(file, line);) lines.push_back(line);
        ASSERT_EQ(lines.size(), 1u + 185u);
        EXPECT_EQ(lines[0] + "\n", cClothingManager::STATISTICS_HEADER);
        EXPECT_EQ(lines[1].rfind("OUTFIT_DEFAULT,", 0), 0u) << lines[1];
        // 105, then 107.
        EXPECT_EQ(lines[106].rfind(std::string(cClothingTable::GetOutfitName(105)) + ",", 0), 0u) << lines[106];
        EXPECT_EQ(lines[107].rfind(std::string(cClothingTable::GetOutfitName(107)) + ",", 0), 0u) << lines[107];
        EXPECT_EQ(lines[185].rfind("DLC not loaded,", 0), 0u) << lines[185];  // 190 closes the pass
        // Seven measures follow the name.
        EXPECT_EQ(std::count(lines[1].begin(), lines[1].end(), ','), 8) << lines[1];
    }
    std::filesystem::current_path(saved);
    std::filesystem::remove_all(folder);
    cMemoryNanny::SetEnabled(nanny);
}

// ---- The looter capture ----

TEST_F(ClothingSteps, TheLooterCaptureMovesUndressesAndEmptiesTheLocalPlayer) {
    gametest::cNamed<cWorldLocator> locator("LooterTeleport");
    ASSERT_TRUE(Environment().RegisterWorldLocator(&locator, COORD3(5.0f, 0.0f, 7.0f), QUAT()));
    mClothing.ApplyOutfit(0, 0, false);
    for (const char* name : {"A", "B", "C"}) Hold(Make(name));
    cHumanStatusInfo& status = Player()->GetStatusInfo();
    status.mInventory.mSwitchAnim[0] = status.mInventory.mSwitchAnim[1] = true;
    status.SetHealth(150.0f);
    cCameraDirector* camera = mWorld.Scene().GetCameraDirector();
    ASSERT_NE(camera, nullptr);
    // The camera reset sends the camera back to the default mode.
    camera->SetMode(cCameraDirector::MODE_PUSHABLE);

    ASSERT_TRUE(mClothing.LooterCapture());
    EXPECT_EQ(camera->GetMode(), cCameraDirector::MODE_GAMEPLAY);
    const COORD3 at = Player()->GetPosition();
    EXPECT_FLOAT_EQ(at.x, 5.0f);
    EXPECT_FLOAT_EQ(at.z, 7.0f);
    EXPECT_TRUE(mClothing.IsWearingOutfit(Player(), cClothingManager::OUTFIT_NAKED));
    EXPECT_EQ(mClothing.GetRequestedOutfit(0), cClothingManager::OUTFIT_NAKED);
    EXPECT_TRUE(mClothing.IsChangeInProgress());
    EXPECT_EQ(mInventory->GetInventoryInfo(Player())->mCount, 0);
    EXPECT_FALSE(status.mInventory.mSwitchAnim[0]);
    EXPECT_FALSE(status.mInventory.mSwitchAnim[1]);
    EXPECT_EQ(status.GetHealth(), 600.0f);

    // Already in outfit 2 he is not changed again.
    mClothing.SetChangeInProgress(false);
    ASSERT_TRUE(mClothing.LooterCapture());
    EXPECT_FALSE(mClothing.IsChangeInProgress());
}

TEST_F(ClothingSteps, WithoutItsLocatorTheLooterCaptureLeavesThePlayerWhereHeIs) {
    Player()->SetPosition(COORD3(1.0f, 0.0f, 2.0f));
    ASSERT_TRUE(mClothing.LooterCapture());
    EXPECT_FLOAT_EQ(Player()->GetPosition().x, 1.0f);
    EXPECT_FLOAT_EQ(Player()->GetPosition().z, 2.0f);
    EXPECT_EQ(Player()->GetStatusInfo().GetHealth(), 600.0f);
}

// ---- The photo standee ----

// Behind the standee, in its camera, a hat other than the base one moves the player 0.4 back along the
// prop's z; after 3.5 s a local player earns 1000 points once per game, and only at a "Standee".
TEST_F(ClothingSteps, TheStandeeMovesAHatBackAndAwardsItsPointsOncePerGame) {
    const bool ownData = cGameData::Instance() == nullptr;
    if (ownData) cGameData::Create();
    cPlayerDataTracker* tracker = cGameData::Instance()->GetTracker();
    ASSERT_NE(tracker, nullptr);
    cCameraDirector* camera = mWorld.Scene().GetCameraDirector();
    ASSERT_NE(camera, nullptr);
    gametest::cNamed<cPhysicsItem> standee("Standee"), poster("Poster");
    struct tCase {
        const char* mHeadwear;
        cPhysicsItem* mDefinition;
        bool mAwardGiven;  // before the visit
        bool mMoved;
        int32_t mPoints;
    } const cases[] = {
        {"headwear_hat", &standee, false, true, 1000},
        {"headwear_base", &standee, false, false, 1000},
        {"headwear_hat", &standee, true, true, 0},
        {"headwear_hat", &poster, false, true, 0},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(std::string(c.mHeadwear) + " " + c.mDefinition->GetName());
        tracker->mAwardBytes[cPlayerDataTracker::STANDEE_AWARD_BYTE] = c.mAwardGiven ? 1 : 0;
        const int32_t points = tracker->mPrestigePoints;
        mClothing.SetPartName(0, 0, c.mHeadwear);
        cDynamicProp* prop = Make("Board");
        prop->mItemDef = c.mDefinition;
        Player()->SetPosition(COORD3(1.0f, 0.0f, 1.0f));
        camera->SetMode(cCameraDirector::MODE_GAMEPLAY);

        cStandeeReward reward;
        reward.Start(Player(), prop, 10.0f);
        EXPECT_FALSE(reward.Update(10.5f));
        EXPECT_FALSE(reward.IsPlaced()) << "not before the standee camera";
        camera->SetMode(cStandeeReward::CAMERA_MODE);
        EXPECT_FALSE(reward.Update(11.0f));
        EXPECT_TRUE(reward.IsPlaced());
        EXPECT_FLOAT_EQ(Player()->GetPosition().z, c.mMoved ? 0.6f : 1.0f);
        EXPECT_FALSE(reward.Update(13.4f));
        EXPECT_TRUE(reward.Update(13.5f));
        EXPECT_FALSE(reward.Update(14.0f)) << "over once";
        EXPECT_EQ(tracker->mPrestigePoints - points, c.mPoints);
        EXPECT_EQ(Player()->GetPosition().z, c.mMoved ? 0.6f : 1.0f) << "moved once";
    }
    if (ownData) cGameData::Destroy();
}

// The standee's microgame goal (kind 11) starts the reward as the player enters and steps it with the
// scene clock.
TEST_F(ClothingSteps, TheStandeeMicrogameGoalRunsTheReward) {
    const bool ownData = cGameData::Instance() == nullptr;
    if (ownData) cGameData::Create();
    cPlayerDataTracker* tracker = cGameData::Instance()->GetTracker();
    tracker->mAwardBytes[cPlayerDataTracker::STANDEE_AWARD_BYTE] = 0;
    const int32_t points = tracker->mPrestigePoints;
    gametest::cNamed<cPhysicsItem> standee("Standee");
    cDynamicProp* prop = Make("Board");
    prop->mItemDef = &standee;
    cActorComponents* components = GetActorComponents(Player());
    ASSERT_NE(components, nullptr);
    cMicrogameGoal& goal = *components->GetMicrogameGoal();
    goal.mKind = cMicrogameGoal::KIND_STANDEE;
    goal.mProp = prop;
    mWorld.Scene().SetElapsedSeconds(20.0f);
    goal.Enter();
    EXPECT_TRUE(goal.mStandee.IsRunning());
    mWorld.Scene().SetElapsedSeconds(23.0f);
    goal.Update();
    EXPECT_TRUE(goal.mStandee.IsRunning());
    mWorld.Scene().SetElapsedSeconds(23.5f);
    goal.Update();
    EXPECT_FALSE(goal.mStandee.IsRunning());
    EXPECT_EQ(tracker->mPrestigePoints - points, cPlayerDataTracker::STANDEE_AWARD_POINTS);
    if (ownData) cGameData::Destroy();
}

}  // namespace
