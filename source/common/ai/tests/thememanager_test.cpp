// The theme manager: collecting the themes of the definitions, the clothing that puts them on, the
// bonus queries over the worn ones, and the wear of a themed prop.
#include "source/common/ai/thememanager/thememanager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/renderlib/common/debugrender.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/assets/tests/testfamily.h"
#include "source/common/core/config.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

using Suffixes = const char* const[cThemeManager::NUM_CLOTHING_PARTS];

class ThemeManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        cItemManager::SetInstance(&mItems);
        mThemes = mWorld.Scene().GetAIManager()->GetThemeManager();
        ASSERT_NE(mThemes, nullptr);
        mThemes->Init();
    }
    void TearDown() override { cItemManager::SetInstance(nullptr); }
    void Parse(const std::string& text) {
        const char* cursor = text.c_str();
        ASSERT_TRUE(mItems.ParseFile(text.c_str(), &cursor, nullptr, 0, "themes_test.txt"));
    }
    cThemeItem* Theme(const char* name) { return AsItem<cThemeItem>(mItems.FindByName(name, nullptr)); }
    const cBaseItem* Item(const char* name) { return AsItem<cBaseItem>(mItems.FindByName(name, nullptr)); }
    std::string Active() const {
        std::string names;
        for (int32_t i = 0; i < mThemes->GetActiveThemeCount(); ++i)
            names += std::string(i > 0 ? " " : "") + mThemes->GetActiveTheme(i)->GetName();
        return names;
    }

    testfamily::cFamilyFixture mFamily;
    gametest::cGameWorld mWorld;
    cItemManager mItems;
    cThemeManager* mThemes = nullptr;
};

// Seventeen themes in the data: the first sixteen load in the file's order, each with its members;
// an entry looks the enhanced item up only beside an item it found, and a name not found keeps what
// the entry had.
TEST_F(ThemeManagerTest, CollectsSixteenThemesAndResolvesTheirEntries) {
    std::string text = "cPlayerWeaponItem Bat { }\ncPlayerWeaponItem GoldBat { }\ncClothingDispenserItem Hat { }\n";
    text +=
        "cThemeItem T0 {\n ClothingPartName = \"a\"\n"
        " cEnhancedThemedItem Both { ItemName = \"Bat\" EnhancedItemName = \"GoldBat\" }\n"
        " cEnhancedThemedItem NoItem { ItemName = \"Missing\" EnhancedItemName = \"GoldBat\" }\n"
        " cEnhancedThemedItem NoEnhanced { ItemName = \"GoldBat\" EnhancedItemName = \"Missing\" }\n"
        " cClothingDispenserItem ThemeHat { }\n}\n";
    for (int i = 1; i < 17; ++i) text += "cThemeItem T" + std::to_string(i) + " { }\n";
    Parse(text);
    mThemes->CollectThemeItems();
    ASSERT_EQ(mThemes->GetLoadedThemeCount(), cThemeManager::MAX_THEMES);
    for (int i = 0; i < cThemeManager::MAX_THEMES; ++i)
        EXPECT_EQ(mThemes->GetLoadedTheme(i), Theme(("T" + std::to_string(i)).c_str())) << i;
    EXPECT_EQ(mThemes->GetLoadedTheme(16), nullptr);
    EXPECT_EQ(cThemeManager::Get(), mThemes);

    cThemeItem* theme = Theme("T0");
    ASSERT_EQ(theme->GetMemberCount(), 3);
    EXPECT_EQ(theme->GetClothingDispenserCount(), 1);
    const cEnhancedThemedItem* both = theme->GetMember(0);
    EXPECT_EQ(both->mItem, Item("Bat"));
    EXPECT_EQ(both->mEnhancedItem, Item("GoldBat"));
    EXPECT_EQ(theme->GetMember(1)->mItem, nullptr);
    EXPECT_EQ(theme->GetMember(1)->mEnhancedItem, nullptr) << "no item, so the enhanced one is not looked for";
    EXPECT_EQ(theme->GetMember(2)->mItem, Item("GoldBat"));
    EXPECT_EQ(theme->GetMember(2)->mEnhancedItem, nullptr);

    // Collected again: the lists are the same and an entry whose item is not found keeps its own.
    cPortableItem* kept = AsItem<cPortableItem>(mItems.FindByName("Bat", nullptr));
    theme->GetMember(1)->mItem = kept;
    mThemes->CollectThemeItems();
    EXPECT_EQ(mThemes->GetLoadedThemeCount(), cThemeManager::MAX_THEMES);
    EXPECT_EQ(theme->GetMemberCount(), 3);
    EXPECT_EQ(theme->GetMember(1)->mItem, kept);
}

// Each theme is put on at the first worn suffix that begins with its clothing name, once, and at most
// four are on, the loaded order deciding. An empty clothing name matches nothing.
TEST_F(ThemeManagerTest, WornSuffixesPutOnAtMostFourThemesEachOnce) {
    Parse(
        "cThemeItem Empty { }\n"
        "cThemeItem Cowboy { ClothingPartName = \"cowboy\" }\n"
        "cThemeItem Hat { ClothingPartName = \"cowboy_hat\" }\n"
        "cThemeItem Boots { ClothingPartName = \"Boots\" }\n"
        "cThemeItem Briefs { ClothingPartName = \"Banana\" }\n"
        "cThemeItem Naked { ClothingPartName = \"naked\" }\n"
        "cThemeItem Long { ClothingPartName = \"naked_but_longer\" }\n");
    mThemes->CollectThemeItems();
    ASSERT_EQ(mThemes->GetLoadedThemeCount(), 7);
    struct tCase {
        Suffixes mWorn;
        const char* mActive;
    } const cases[] = {
        {{"base", "naked", "", "default", "Banana_Hammock", "default", "Default_Riding_Boots_under"}, "Briefs Naked"},
        // Two parts of the same theme put it on once.
        {{"cowboy_hat", "cowboy_face", "", "", "", "", ""}, "Cowboy Hat"},
        // Five matches: the first four loaded count.
        {{"cowboy_hat", "naked", "", "", "Banana", "", "Boots"}, "Cowboy Hat Boots Briefs"},
        // Case counts, and a suffix shorter than the name does not match it.
        {{"COWBOY", "nake", "", "", "", "", ""}, ""},
        {{"", "", "", "", "", "", ""}, ""},
    };
    for (const tCase& c : cases) {
        mThemes->RecomputeActiveThemes(c.mWorn);
        EXPECT_EQ(Active(), c.mActive) << c.mWorn[0] << " " << c.mWorn[1];
        EXPECT_FALSE(mThemes->IsRecomputePending());
    }
}

// The item forest reloaded without a level restart frees the themes the manager points at: until it
// collects again every list reads empty and every answer is neutral, and the next update collects
// the new forest's themes.
TEST_F(ThemeManagerTest, AReloadedItemForestLeavesNoStaleThemes) {
    Parse("cThemeItem Old { ClothingPartName = \"cowboy\" SpeedBoost = 0.5 OutfitName = \"Cowboy\" }\n");
    mThemes->CollectThemeItems();
    const Suffixes worn = {"cowboy_hat", "", "", "", "", "", ""};
    mThemes->RecomputeActiveThemes(worn);
    ASSERT_EQ(Active(), "Old");

    mItems.DeleteAll();
    Parse("cThemeItem New1 { ClothingPartName = \"x\" }\ncThemeItem New2 { ClothingPartName = \"y\" }\n");
    EXPECT_EQ(mThemes->GetLoadedThemeCount(), 0);
    EXPECT_EQ(mThemes->GetActiveThemeCount(), 0);
    EXPECT_EQ(mThemes->GetSpeedBoost(), 0.0f);
    EXPECT_EQ(mThemes->FindThemeByOutfit("Cowboy"), nullptr);
    mThemes->Update(0.0f);
    ASSERT_EQ(mThemes->GetLoadedThemeCount(), 2);
    EXPECT_EQ(mThemes->GetLoadedTheme(0), Theme("New1"));
}

// The queries over two worn themes, one listing the bat; with none worn every answer is neutral.
TEST_F(ThemeManagerTest, QueriesSumClampAndPickOverTheWornThemes) {
    Parse(
        "cPlayerWeaponItem Bat { }\ncPlayerWeaponItem GoldBat { }\ncPlayerWeaponItem Pipe { }\n"
        "cThemeItem First { ClothingPartName = \"a\"\n"
        "  DecreaseDamageToPlayerPercent = 0.25 ReducedChanceOfGrapple = 0.7 IncreasedHealthFromFood = 10.6\n"
        "  IncreasedHealthFromAlcohol = 3 DecreasedCostAtPawnShop = 0.1 GamblingPayoutIncrease = 0.2\n"
        "  SpeedBoost = 0.5 ReducedAttractionDistanceOfZombies = 0.4 ExtraBouncesToTargets = 2\n"
        "  IncreasedStackableThrowingRate = 0 ImmuneToGettingSick = \"true\" OutfitName = \"Cowboy\"\n"
        "  OverallIncreaseAttackDamageForThemedWeapons = 0.3 IncreasedBulletDamageToPlayer = 4\n"
        "  IncreasedChanceToDelimbZombie = 0.1 IncreasedAmmoMultiplier = 1.0\n"
        "  cEnhancedThemedItem E1 { ItemName = \"Bat\" EnhancedItemName = \"GoldBat\" } }\n"
        "cThemeItem Second { ClothingPartName = \"b\"\n"
        "  DecreaseDamageToPlayerPercent = 0.5 ReducedChanceOfGrapple = 0.6 IncreasedHealthFromFood = 1\n"
        "  SpeedBoost = 0.25 ReducedAttractionDistanceOfZombies = 0.7 ExtraBouncesToTargets = 1\n"
        "  IncreasedStackableThrowingRate = 2 DisableInjuredState = \"true\" NoAccuracyLostForGuns = \"true\"\n"
        "  OverallIncreaseAttackDamageForThemedWeapons = 0.2 IncreasedBulletDamageToPlayer = 6\n"
        "  IncreasedChanceToDelimbZombie = 0.05 IncreasedAmmoMultiplier = 2 IncreasedThrowDamagePercentage = 0.9\n"
        "  cEnhancedThemedItem E2 { ItemName = \"Bat\" EnhancedItemName = \"Pipe\" } }\n");
    mThemes->CollectThemeItems();
    const cBaseItem* bat = Item("Bat");
    const cBaseItem* pipe = Item("Pipe");

    EXPECT_EQ(mThemes->SumBonus140(), 0.0f);
    EXPECT_EQ(mThemes->GetAmmoMultiplierFor(bat), 1.0f);
    EXPECT_EQ(mThemes->GetBestBonusFor(bat), 0.0f);
    EXPECT_EQ(mThemes->FindThemeOwner(bat), nullptr);
    EXPECT_FALSE(mThemes->AnyThemeActive());
    EXPECT_EQ(mThemes->GetExtraBounces(), 0);

    mThemes->RecomputeActiveThemes({"a", "b", "", "", "", "", ""});
    ASSERT_EQ(Active(), "First Second");
    EXPECT_FLOAT_EQ(mThemes->SumBonus140(), 0.75f);
    EXPECT_EQ(mThemes->GetGrappleReduction(), 1.0f) << "0.7 + 0.6 clamped";
    EXPECT_EQ(mThemes->GetTotalBonus180(), 1.0f) << "0.4 + 0.7 clamped";
    EXPECT_EQ(mThemes->GetFoodHealthBonus(false), 11) << "11.6 cut to an integer";
    EXPECT_EQ(mThemes->GetFoodHealthBonus(true), 3);
    EXPECT_FLOAT_EQ(mThemes->SumBonus176(), 0.1f);
    EXPECT_FLOAT_EQ(mThemes->GetGamblingBonus(), 0.2f);
    EXPECT_FLOAT_EQ(mThemes->GetSpeedBoost(), 0.75f);
    EXPECT_EQ(mThemes->GetExtraBounces(), 3);
    EXPECT_EQ(mThemes->GetThrowingRate(), 2.0f) << "the first above 0";
    EXPECT_TRUE(mThemes->AnyThemeActive());
    EXPECT_TRUE(mThemes->HasThemeFlag197());
    EXPECT_TRUE(mThemes->HasNoAccuracyLoss(bat));
    EXPECT_FALSE(mThemes->HasNoAccuracyLoss(Item("GoldBat")));
    EXPECT_FLOAT_EQ(mThemes->GetBestBonusFor(bat), 0.3f) << "the highest";
    EXPECT_FLOAT_EQ(mThemes->GetThrowDamageBonusFor(bat), 0.9f);
    EXPECT_EQ(mThemes->GetBonus136For(bat), 6.0f) << "the last";
    EXPECT_FLOAT_EQ(mThemes->GetDelimbBonusFor(bat), 0.05f);
    EXPECT_EQ(mThemes->GetAmmoMultiplierFor(bat), 2.0f) << "the first above 1";
    EXPECT_EQ(mThemes->FindThemeOwner(bat), Item("GoldBat")) << "the first theme's entry";
    // The pipe is listed by the second theme only (as its enhanced item).
    EXPECT_FLOAT_EQ(mThemes->GetBestBonusFor(pipe), 0.2f);
    EXPECT_EQ(mThemes->FindThemeOwner(pipe), nullptr);
    EXPECT_EQ(mThemes->GetBestBonusFor(nullptr), 0.0f);
    EXPECT_EQ(mThemes->GetAmmoMultiplierFor(nullptr), 1.0f);
    EXPECT_EQ(mThemes->FindThemeByOutfit("COWBOY"), Theme("First"));
    EXPECT_EQ(mThemes->FindThemeByOutfit("Cowboys"), nullptr);
}

// In the game world the update reads the local player's stored outfit: the default briefs put the
// theme on, and without a local player nothing changes.
TEST_F(ThemeManagerTest, TheUpdateReadsTheLocalPlayersStoredOutfit) {
    const bool ownData = cGameData::Instance() == nullptr;
    if (ownData) cGameData::Create();
    cPlayerDataTracker* tracker = cGameData::Instance()->GetTracker();
    ASSERT_NE(tracker, nullptr);
    Parse("cThemeItem Briefs { ClothingPartName = \"Banana\" }\ncThemeItem Hat { ClothingPartName = \"Stetson\" }\n");
    mThemes->CollectThemeItems();
    ASSERT_NE(mWorld.Scene().GetPlayer(mWorld.Scene().GetLocalUserPlayer()), nullptr);
    mThemes->Update(0.0f);
    EXPECT_EQ(Active(), "Briefs");
    tracker->mOutfit[0].Set("Stetson_black");
    mThemes->Update(0.0f);
    EXPECT_EQ(Active(), "Briefs Hat");
    tracker->mOutfit[0].Set(cPlayerDataTracker::GetDefaultOutfitPartName(0));
    if (ownData) cGameData::Destroy();
}

// A themed prop wears by 1 / its ammo multiplier; the switch, the no-damage flag and a prop without
// health keep it.
TEST_F(ThemeManagerTest, AHitWearsTheThemedPropByItsAmmoMultiplier) {
    Parse(
        "cPlayerWeaponItem Bat { }\n"
        "cThemeItem Sports { ClothingPartName = \"a\" IncreasedAmmoMultiplier = 4\n"
        "  cEnhancedThemedItem E { ItemName = \"Bat\" } }\n");
    mThemes->CollectThemeItems();
    mThemes->RecomputeActiveThemes({"a", "", "", "", "", "", ""});
    cEnvironmentManager& environment = *mWorld.Scene().GetAIManager()->GetEnvironmentManager();
    tDynamicPropParams params;
    params.mName = "Bat";
    params.mInstanceId = environment.AllocateLocalInstanceId();
    cDynamicProp* bat = environment.CreateDynamicProp(params);
    ASSERT_NE(bat, nullptr);
    bat->mItemDef = Item("Bat");
    bat->mDurability = 10.0f;
    mThemes->ApplyThemeWeightToProp(nullptr, bat);
    EXPECT_FLOAT_EQ(bat->mDurability, 9.75f);

    gConfig.infinite_prop_durability = true;
    mThemes->ApplyThemeWeightToProp(nullptr, bat);
    gConfig.infinite_prop_durability = false;
    bat->mStateBits |= cDynamicProp::STATE_NO_DAMAGE;
    mThemes->ApplyThemeWeightToProp(nullptr, bat);
    EXPECT_FLOAT_EQ(bat->mDurability, 9.75f);
    bat->mStateBits &= static_cast<uint8_t>(~cDynamicProp::STATE_NO_DAMAGE);
    bat->mDurability = 0.0f;
    mThemes->ApplyThemeWeightToProp(nullptr, bat);
    EXPECT_EQ(bat->mDurability, 0.0f);
}

// The debug text, only with its switch on: at x 0.7 from the cursor's height, a line every 0.1.
TEST_F(ThemeManagerTest, TheDebugTextListsTheThemesAndTheirAnswers) {
    Parse(
        "cThemeItem Briefs { ClothingPartName = \"Banana\" IncreasedHealthFromFood = 7.5\n"
        "  DisableInjuredState = \"true\" DecreasedCostAtPawnShop = 0.25 }\n"
        "cThemeItem Hat { ClothingPartName = \"Stetson\" }\n");
    mThemes->CollectThemeItems();
    mThemes->RecomputeActiveThemes({"", "", "", "", "Banana", "", ""});
    cDebugRender* render = CreateDebugRender();
    tDebugTextCursor cursor;
    cursor.mY = 0.3f;
    mThemes->DebugText(0, &cursor, 0.01f);
    EXPECT_EQ(render->GetBlock(0).mTextCount, 0) << "switched off";
    cThemeManager::sDebugText = true;
    mThemes->DebugText(0, &cursor, 0.01f);
    cThemeManager::sDebugText = false;
    std::vector<std::string> texts;
    const tDebugPrimitiveBlock& block = render->GetBlock(0);
    for (int32_t n = 0; n < block.mTextCount; ++n) {
        EXPECT_FLOAT_EQ(block.mTexts[n].mX, 0.7f);
        EXPECT_NEAR(block.mTexts[n].mY, 0.3f + 0.1f * static_cast<float>(n), 1e-5f);
        texts.push_back(block.mTexts[n].mText);
    }
    DestroyDebugRender();
    const std::vector<std::string> expected = {"-------------------",
                                               "Current Loaded Themes :",
                                               "Briefs",
                                               "Hat",
                                               "Current Player Attached Themes :",
                                               "Briefs",
                                               "Injury free? : Yes",
                                               "Immunity to illness? : No",
                                               "Amount Increase from Food (non-alcohol) : 7",
                                               "Amount Increase from Food (alcohol) : 0",
                                               "Percentage price decrease : 0.250000"};
    EXPECT_EQ(texts, expected);
}

}  // namespace
