// The clothing manager beside its outfits: the profile reset, the progress record's clothing-change
// call, collectable clothing, the outfits' pairs with carried items, the poker table's clothes and the
// inventory held back while the change animation plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/clothingmanager/clothingmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/pokertablesetup.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/inventorymanager/inventorymanager.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/weaponmanager/weaponmanager.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

class cHeardIds : public cAVListener {
public:
    void OnAVEvent(const tAVEvent* event) override { mIds.push_back(event->mId); }
    int32_t Count(int32_t id) const { return static_cast<int32_t>(std::count(mIds.begin(), mIds.end(), id)); }
    std::vector<int32_t> mIds;
};

class ClothingProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        mOwnData = cGameData::Instance() == nullptr;
        if (mOwnData) cGameData::Create();
        mTracker = cGameData::Instance()->GetTracker();
        ASSERT_NE(mTracker, nullptr);
        ASSERT_TRUE(AI().AdoptClothingManager(&mClothing));
        const std::string outfits =
            "OUTFIT_DEFAULT,0,base,naked,NONE,default,Banana_Hammock,default,Default_Riding_Boots_under\n"
            "OUTFIT_COWBOY,0,hat,NONE,NONE,vest,gloves,jeans,cowboy_boots\n"
            "OUTFIT_KXR,0,NONE,NONE,mask,NONE,NONE,NONE,NONE\n"
            "OUTFIT_PELLOR,0,NONE,NONE,NONE,pellor_over,NONE,NONE,NONE\n";
        mClothing.GetOutfitTable().ParseOutfits(outfits.c_str(), static_cast<uint32_t>(outfits.size()), 0);
        ASSERT_NE(Local(), nullptr);
    }
    void TearDown() override {
        mTracker->ResetOutfitToDefaults();
        mTracker->OnClothingChanged(-1);
        cGameData::Instance()->GetGameModeManager()->SetCurrentMode(0);
        if (mOwnData) cGameData::Destroy();
    }
    cAIManager& AI() { return *mWorld.Scene().GetAIManager(); }
    cGameActor* Local() { return mWorld.Scene().GetPlayer(mWorld.Scene().GetLocalUserPlayer()); }
    cMissionManager& Missions() { return *AI().GetMissionManager(); }
    std::string Worn() const {
        std::string worn;
        for (int32_t part = 0; part < cClothingManager::NUM_PARTS; ++part)
            worn += std::string(part ? "," : "") + mClothing.GetPartName(0, part)->GetText();
        return worn;
    }

    // Made before the world, gone after it: the world's AI manager holds it to its end.
    cClothingManager mClothing{nullptr};
    gametest::cGameWorld mWorld;
    cPlayerDataTracker* mTracker = nullptr;
    bool mOwnData = false;
};

// The AI manager's slot 141 reaches the manager: the stored parts go back to their defaults, the local
// player's pending values land and its record is told the loaded parts again, keeping their status
// values; with the skip-reset byte nothing changes.
TEST_F(ClothingProfileTest, TheProfileResetRestoresTheStoredDefaultsAndRefreshesTheLocalRecord) {
    mClothing.ApplyOutfit(0, 1, false);
    ASSERT_EQ(Worn(), "headwear_hat,,,chest_vest,hands_gloves,leg_jeans,feet_cowboy_boots");
    cHumanStatusInfo& status = Local()->GetStatusInfo();
    status.SetClothingPart(3, "torn", 7, 0);
    int32_t target = 0;
    status.mPendingValues[0] = {&target, 5};
    mTracker->mOutfit[3].Set("vest");
    mTracker->mOutfit[6].Set("");

    AI().OnProfileReset();
    for (int32_t part = 0; part < cClothingManager::NUM_PARTS; ++part)
        EXPECT_STREQ(mTracker->GetOutfitPartName(part), cPlayerDataTracker::GetDefaultOutfitPartName(part)) << part;
    EXPECT_EQ(target, 5);
    EXPECT_EQ(status.mPendingValues[0].mValue, 0);
    EXPECT_STREQ(status.GetClothingPart(3)->mSuffix, "vest");
    EXPECT_EQ(status.GetClothingPart(3)->mStatusValue, 7);
    EXPECT_STREQ(status.GetClothingPart(6)->mSuffix, "cowboy_boots");

    mClothing.SetSkipReset(true);
    mTracker->mOutfit[3].Set("vest");
    status.SetClothingPart(3, "torn", 7, 0);
    AI().OnProfileReset();
    EXPECT_STREQ(mTracker->GetOutfitPartName(3), "vest");
    EXPECT_STREQ(status.GetClothingPart(3)->mSuffix, "torn");
}

// Each part put on makes the progress record's clothing-change call with 0; a part a collectable
// dispenser (category 8) gave is reported by name for a local player outside the game show only.
TEST_F(ClothingProfileTest, APutOnCallsTheRecordAndReportsCollectableClothingOfTheLocalPlayer) {
    EXPECT_EQ(mTracker->GetClothingChange(), -1);
    mClothing.ApplyOutfitPart(0, 1, 3, true);
    EXPECT_EQ(mTracker->GetClothingChange(), 0);
    EXPECT_EQ(Missions().GetCollectedClothingReports(), 0) << "no dispenser gave the part";

    auto collectable = testsupport::MakeItem<cClothingDispenserItem>("CollectableVest");
    collectable->mAchievementCategory = cClothingManager::COLLECTED_CLOTHING_CATEGORY;
    auto plain = testsupport::MakeItem<cClothingDispenserItem>("PlainVest");
    plain->mAchievementCategory = 7;
    struct tCase {
        const char* mWhat;
        cClothingDispenserItem* mDispenser;
        int32_t mGameMode;
        bool mRemote;
        bool mReported;
    };
    const tCase cases[] = {
        {"collectable, local", collectable.get(), 0, false, true},
        {"another category", plain.get(), 0, false, false},
        {"in the game show", collectable.get(), cClothingManager::GAME_MODE_GAME_SHOW, false, false},
        {"a remote actor", collectable.get(), 0, true, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        const int32_t before = Missions().GetCollectedClothingReports();
        cGameData::Instance()->GetGameModeManager()->SetCurrentMode(c.mGameMode);
        Local()->GetStatusInfo().SetClothingDispenser(3, c.mDispenser);
        Local()->mNotLocallyControlled = c.mRemote;
        mClothing.ApplyOutfitPart(0, 0, 3, true);
        Local()->mNotLocallyControlled = false;
        EXPECT_EQ(Missions().GetCollectedClothingReports() - before, c.mReported ? 1 : 0);
    }
    EXPECT_STREQ(Missions().GetLastCollectedClothing(), "CollectableVest");
    Local()->GetStatusInfo().SetClothingDispenser(3, nullptr);
}

// Every part put on asks the weapon manager for each outfit now worn but outfit 5, with every item
// the player carries.
TEST_F(ClothingProfileTest, APutOnOffersEveryWornOutfitButTheFifthWithEveryCarriedItem) {
    cInventoryManager& inventory = *AI().GetInventoryManager();
    inventory.Init();
    inventory.OnLevelRestart();
    cEnvironmentManager& environment = *AI().GetEnvironmentManager();
    tInventoryInfo& record = *inventory.GetInventoryInfo(Local());
    for (int32_t i = 0; i < 2; ++i) {
        tDynamicPropParams params;
        params.mName = i == 0 ? "Bat" : "Pan";
        params.mInstanceId = environment.AllocateLocalInstanceId();
        ASSERT_TRUE(record.InsertItemAtIndex(i, environment.CreateDynamicProp(params)));
    }
    auto& weapons = *static_cast<cWeaponManager*>(AI().GetMember(AI_MEMBER_WEAPON_MANAGER));
    mClothing.ApplyOutfit(0, 0, false);
    int32_t before = weapons.GetOutfitPairAsks();
    // The mask makes outfit 5 worn beside outfit 0 (whose facewear is not compared).
    mClothing.ApplyOutfitPart(0, 5, 2, true);
    ASSERT_EQ(mClothing.CountWornOutfits(Local()), 2);
    EXPECT_EQ(weapons.GetOutfitPairAsks() - before, 2) << "outfit 0 with both items";
    before = weapons.GetOutfitPairAsks();
    record.RemoveItemAtIndex(1, false);
    mClothing.ApplyOutfitPart(0, 0, 3, true);
    EXPECT_EQ(weapons.GetOutfitPairAsks() - before, 1);
}

// At the poker table the parts that are not default ones, the hands aside, take the variant the poker
// game names; a part without one, one named as itself or one against the suffix rule stays.
TEST_F(ClothingProfileTest, ThePokerTableSwitchesNonDefaultPartsToTheVariantsNamed) {
    mClothing.ApplyOutfit(0, 1, false);
    const auto variants = [](int32_t part, const char* suffix, char* variant, size_t size) {
        switch (part) {
            case CLOTHING_PART_CHEST:
            case CLOTHING_PART_HANDS:
            case CLOTHING_PART_LEGS: std::snprintf(variant, size, "%s_poker", suffix); return true;
            case CLOTHING_PART_HEADWEAR: std::snprintf(variant, size, "%s", suffix); return true;
            case CLOTHING_PART_FEET: std::snprintf(variant, size, "../%s", suffix); return true;
            default: return false;
        }
    };
    EXPECT_EQ(mClothing.SwitchLocalPlayerToPoker(variants), 2);
    EXPECT_EQ(Worn(), "headwear_hat,,,chest_vest_poker,hands_gloves,leg_jeans_poker,feet_cowboy_boots");
    // The table's seat asks the poker game of the game, which names no variant yet: nothing changes.
    cPokerTableServices services(*AI().GetEnvironmentManager());
    services.SwitchPlayerOutfitToPoker();
    EXPECT_EQ(Worn(), "headwear_hat,,,chest_vest_poker,hands_gloves,leg_jeans_poker,feet_cowboy_boots");
}

// The change animation's watch: while the local player plays it the inventory is not used, and the
// change ends once it has been seen and stopped.
TEST_F(ClothingProfileTest, TheInventoryWaitsWhileTheChangeAnimationPlays) {
    cInventoryManager& inventory = *AI().GetInventoryManager();
    inventory.Init();
    inventory.OnLevelRestart();
    cGameActor* local = Local();
    mClothing.ApplyOutfit(0, 1, true);
    ASSERT_TRUE(mClothing.IsChangeInProgress());
    cAnimStateController* main = local->GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER);
    ASSERT_NE(main, nullptr);
    local->GetStatusInfo().mInventory.mLastItemChange = -1.0f;
    main->mCurrentState = 62;
    EXPECT_TRUE(inventory.CanUseInventory(local));
    main->mCurrentState = 722;
    mClothing.Update(0.0f);
    EXPECT_TRUE(mClothing.IsChangeInProgress());
    EXPECT_FALSE(inventory.CanUseInventory(local));
    main->mCurrentState = 62;
    mClothing.Update(0.0f);
    EXPECT_FALSE(mClothing.IsChangeInProgress());
    EXPECT_TRUE(inventory.CanUseInventory(local));
}

// Outfit 10 is armour for the local player: it takes five hits whole, the fourth posts the hint, and
// once it is gone a zombie holding the player hits through it once a hit (its own health change sends
// no second one).
cClothingManager* gArmourWearer = nullptr;
cGameActor* gHitActor = nullptr;
int32_t gArmourHitsSent = 0;
void CountZombieHit(cScene*, const tBroadcastMessage&, cBroadcastEvent* event) {
    ++gArmourHitsSent;
    const auto* hit = static_cast<const cZombieHitActorBroadcastEvent*>(event);
    EXPECT_EQ(hit->mAttackType, 0);
    EXPECT_FLOAT_EQ(hit->mDamage, cHumanStatusInfo::ARMOUR_GONE_HIT_DAMAGE);
    if (gHitActor != nullptr)
        gHitActor->GetStatusInfo().SetHealth(gHitActor->GetStatusInfo().GetHealth() - hit->mDamage);
}

TEST_F(ClothingProfileTest, TheArmourOutfitTakesFiveHitsHintsAtTheFourthThenLetsAHoldingZombieThrough) {
    gArmourWearer = &mClothing;
    const auto wears = cHumanStatusInfo::sWearsOutfit;
    cHumanStatusInfo::sWearsOutfit = [](const cGameActor* actor, int32_t outfit) {
        return gArmourWearer->IsWearingOutfit(actor, outfit);
    };
    cHeardIds heard;
    AI().GetAVManager()->AddListener(&heard);
    cBroadcastManager& broadcasts = *AI().GetBroadcastManager();
    const auto handler = broadcasts.GetHandler(cZombieHitActorBroadcastEvent::TYPE);
    broadcasts.SetHandler(cZombieHitActorBroadcastEvent::TYPE, CountZombieHit);
    gHitActor = Local();
    gArmourHitsSent = 0;
    mTracker->mHealthBlocks = 3;
    mTracker->mHealth = 300.0f;
    cHumanStatusInfo& status = Local()->GetStatusInfo();
    status.mArmourHits = 0;

    mClothing.ApplyOutfit(0, cClothingManager::OUTFIT_PELLOR, false);
    ASSERT_TRUE(mClothing.IsWearingOutfit(Local(), cClothingManager::OUTFIT_PELLOR));
    EXPECT_EQ(heard.Count(cClothingManager::AV_EVENT_PELLOR_CHANGE), 1) << "the armour's own change sound";
    for (int32_t hit = 1; hit <= cHumanStatusInfo::ARMOUR_HITS; ++hit) {
        status.SetHealth(200.0f);
        EXPECT_FLOAT_EQ(mTracker->mHealth, 300.0f) << hit;
        EXPECT_EQ(heard.Count(cHumanStatusInfo::AV_EVENT_ARMOUR_HINT), hit >= 4 ? 1 : 0) << hit;
    }
    status.SetHealth(200.0f);
    EXPECT_FLOAT_EQ(mTracker->mHealth, 200.0f);
    EXPECT_EQ(gArmourHitsSent, 0) << "no zombie holds the player";

    cZombieRecordArray zombies{2};
    status.mGrapple.SetGrapplingZombie(zombies.TakeInUse(0));
    status.SetHealth(150.0f);
    EXPECT_EQ(gArmourHitsSent, 1);
    EXPECT_FLOAT_EQ(mTracker->mHealth, 150.0f);
    status.mGrapple.SetGrapplingZombie(nullptr);

    broadcasts.SetHandler(cZombieHitActorBroadcastEvent::TYPE, handler);
    AI().GetAVManager()->RemoveListener(&heard);
    cHumanStatusInfo::sWearsOutfit = wears;
    gHitActor = nullptr;
    status.mArmourHits = 0;
}

}  // namespace
