// The game's theme answers to hit processing and the weapon attack world: the damage a worn theme
// spares a player, the bonuses of a projectile's owner prop, and a theme owner without a combo card.
#include <gtest/gtest.h>

#include <string>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/combatmanager/combatmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/gameservices/dispenserservices.h"
#include "source/common/ai/gameservices/hitservices.h"
#include "source/common/ai/gameservices/weaponattackworld.h"
#include "source/common/ai/thememanager/thememanager.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/playerweaponitem.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/assets/tests/testfamily.h"
#include "source/common/core/playerattributes.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

// Loads a small set of weapons and themes from text into its own item manager, then asks the
// game's hit, attack and dispenser services for numbers that depend on the worn clothes. A theme
// counts only after two steps: CollectThemeItems takes it from the parsed items, and
// RecomputeActiveThemes activates it when a clothing name matches its ClothingPartName. The
// services are given no themes directly, so the scene's theme manager is the state that links the
// setup to the answers.
class ThemeServices : public ::testing::Test {
protected:
    void SetUp() override {
        // Installed before the parse and the theme collection, so that code going through the
        // process-wide instance finds this fixture's items.
        cItemManager::SetInstance(&mItems);
        mThemes = mWorld.Scene().GetAIManager()->GetThemeManager();
        ASSERT_NE(mThemes, nullptr);
        // Sports maps Bat to GoldBat, which has no combo card, and Pipe to CardPipe, which has
        // one. The three bonus values differ, so an answer that read the wrong field would show.
        const std::string text =
            "cPlayerWeaponItem Bat { }\ncPlayerWeaponItem GoldBat { }\ncPlayerWeaponItem Pipe { }\n"
            "cPlayerWeaponItem CardPipe {\n  cComboCardItem CardPipeCard { CardIndexNumber = 3 } }\n"
            "cThemeItem Sports { ClothingPartName = \"sport\" DecreaseDamageToPlayerPercent = 0.4\n"
            "  OverallIncreaseAttackDamageForThemedWeapons = 0.5 IncreasedBulletDamageToPlayer = 3\n"
            "  cEnhancedThemedItem E1 { ItemName = \"Bat\" EnhancedItemName = \"GoldBat\" }\n"
            "  cEnhancedThemedItem E2 { ItemName = \"Pipe\" EnhancedItemName = \"CardPipe\" } }\n";
        const char* cursor = text.c_str();
        ASSERT_TRUE(mItems.ParseFile(text.c_str(), &cursor, nullptr, 0, "themeservices_test.txt"));
        mThemes->CollectThemeItems();
    }
    void TearDown() override {
        // The theme manager belongs to the world, which outlives mItems, so it is reset while the
        // theme items still exist.
        mThemes->Init();
        cItemManager::SetInstance(nullptr);
    }
    const cPlayerWeaponItem* Weapon(const char* name) {
        return AsItem<cPlayerWeaponItem>(mItems.FindByName(name, nullptr));
    }
    // Returns null when the environment can't create the prop, so callers check the result.
    cDynamicProp* Make(const char* name) {
        cEnvironmentManager& environment = *mWorld.Scene().GetAIManager()->GetEnvironmentManager();
        tDynamicPropParams params;
        params.mName = name;
        params.mInstanceId = environment.AllocateLocalInstanceId();
        cDynamicProp* prop = environment.CreateDynamicProp(params);
        // Tied by hand to the definition parsed in SetUp, so the prop carries the same weapon item
        // that the themes name.
        if (prop != nullptr) prop->mItemDef = AsItem<cBaseItem>(mItems.FindByName(name, nullptr));
        return prop;
    }

    // Members are destroyed in reverse order: the items go first, then the world, and the family
    // last.
    testfamily::cFamilyFixture mFamily;
    gametest::cGameWorld mWorld;
    cItemManager mItems;
    cThemeManager* mThemes = nullptr;
};

TEST_F(ThemeServices, HitProcessingReadsTheWornThemes) {
    cGameHitServices hits(&mWorld.Scene());
    cGameActor* player = mWorld.Scene().GetPlayer(0);
    ASSERT_NE(player, nullptr);
    cDynamicProp* bat = Make("Bat");
    ASSERT_NE(bat, nullptr);
    // Loaded but not worn: nothing.
    EXPECT_EQ(hits.SumThemeBonus140(player), 0.0f);
    EXPECT_EQ(hits.GetBestThemeBonus(bat), 0.0f);
    // The shirt matches because its name contains the theme's "sport"; the other six clothing
    // slots stay empty.
    mThemes->RecomputeActiveThemes({"", "", "", "sport_shirt", "", "", ""});
    EXPECT_FLOAT_EQ(hits.SumThemeBonus140(player), 0.4f);
    EXPECT_FLOAT_EQ(hits.GetBestThemeBonus(bat), 0.5f);
    EXPECT_FLOAT_EQ(hits.GetThemeBonus136(bat), 3.0f);
    EXPECT_EQ(hits.GetBestThemeBonus(nullptr), 0.0f);
    EXPECT_EQ(hits.GetThemeBonus136(nullptr), 0.0f);
}

// A thrown or swung prop strikes with its weapon damage, raised for an owning player by the combat rank
// (kept within 1..5 whatever a save brought) and the best theme bonus; a recently hit loose prop 0.1.
TEST_F(ThemeServices, TheThrowStrengthRisesWithTheOwningPlayersRankAndTheme) {
    cGameHitServices hits(&mWorld.Scene());
    cCombatManager* combat = mWorld.Scene().GetAIManager()->GetCombatManager();
    cGameActor* player = mWorld.Scene().GetPlayer(0);
    cDynamicProp* bat = Make("Bat");
    ASSERT_TRUE(combat && player && bat);
    // The parsed Bat gives no damage, so a round base of 20 is written into the shared definition;
    // the cast is needed because the lookup returns it as const.
    const_cast<cPlayerWeaponItem*>(Weapon("Bat"))->mMaxDamageDealtPerAttack = 20.0f;
    EXPECT_FLOAT_EQ(hits.GetThrowStrength(bat), 20.0f) << "no owner";
    bat->mStateBits |= cDynamicProp::STATE_RECENTLY_HIT;
    EXPECT_FLOAT_EQ(hits.GetThrowStrength(bat), 0.1f) << "recently hit, no owner";
    // Clears the one bit so that the owned cases below start from the full weapon damage again.
    bat->mStateBits &= static_cast<uint8_t>(~cDynamicProp::STATE_RECENTLY_HIT);
    bat->SetOwnerActor(player);
    // Each rank above 1 adds a quarter of the base: rank 3 gives 20 * 1.5 = 30 and rank 5 gives 20
    // * 2 = 40. Rank 9 is held at 5 and rank -2 at 1.
    const struct {
        int32_t mRank;
        float mStrength;
    } ranks[] = {{1, 20.0f}, {3, 30.0f}, {5, 40.0f}, {9, 40.0f}, {-2, 20.0f}};
    for (const auto& c : ranks) {
        combat->SetCombatRank(c.mRank);
        EXPECT_FLOAT_EQ(hits.GetThrowStrength(bat), c.mStrength) << "rank " << c.mRank;
    }
    // Back to rank 1, which adds nothing, so the rise to 20 * 1.5 = 30 comes from the theme alone.
    combat->SetCombatRank(1);
    mThemes->RecomputeActiveThemes({"", "", "", "sport_shirt", "", "", ""});
    EXPECT_FLOAT_EQ(hits.GetThrowStrength(bat), 30.0f) << "the bat's theme adds half";
    EXPECT_EQ(hits.GetThrowStrength(nullptr), 0.0f);
}

TEST_F(ThemeServices, TheAttackWorldKnowsAThemeOwnerWithoutACard) {
    cGameWeaponAttackWorld world;
    EXPECT_FALSE(world.HasThemeOwnerWithoutCard(Weapon("Bat"))) << "not worn";
    mThemes->RecomputeActiveThemes({"sport", "", "", "", "", "", ""});
    EXPECT_TRUE(world.HasThemeOwnerWithoutCard(Weapon("Bat")));
    EXPECT_FALSE(world.HasThemeOwnerWithoutCard(Weapon("Pipe"))) << "its owner has a card";
    // GoldBat is only the result of a mapping, never its source, so it has no owner of its own.
    EXPECT_FALSE(world.HasThemeOwnerWithoutCard(Weapon("GoldBat"))) << "no theme maps it";
    EXPECT_FALSE(world.HasThemeOwnerWithoutCard(nullptr));
}

// A player's clothing price drops by the worn themes' pawn-shop bonus and attributes 3 and 23, in
// whole percent; more than the whole price off is held at a price of 0.
TEST_F(ThemeServices, APlayerPaysLessForClothesWhileAThemeIsWorn) {
    const std::string text =
        "cThemeItem Haggler { ClothingPartName = \"haggle\" DecreasedCostAtPawnShop = 0.25 }\n"
        "cThemeItem Miser { ClothingPartName = \"miser\" DecreasedCostAtPawnShop = 0.9 }\n";
    const char* cursor = text.c_str();
    ASSERT_TRUE(mItems.ParseFile(text.c_str(), &cursor, nullptr, 0, "themeservices_price.txt"));
    // Collected again because these themes were parsed after SetUp had gathered the first ones.
    mThemes->CollectThemeItems();
    cGameDispenserServices dispensers;
    cGameActor* player = mWorld.Scene().GetPlayer(0);
    ASSERT_NE(player, nullptr);
    cPlayerAttributes* attributes = mWorld.Scene().GetPlayerAttributes(0);
    ASSERT_NE(attributes, nullptr);
    // With both attributes at zero, the price changes below come from the themes alone.
    ASSERT_EQ(attributes->GetScaledAttribute(3) + attributes->GetScaledAttribute(23), 0.0f);
    EXPECT_EQ(dispensers.GetDiscountedCost(player, 100), 100);
    mThemes->RecomputeActiveThemes({"haggle_hat", "", "", "", "", "", ""});
    EXPECT_EQ(dispensers.GetDiscountedCost(player, 100), 75);
    // A quarter off 99 leaves 74.25, which is paid as 74.
    EXPECT_EQ(dispensers.GetDiscountedCost(player, 99), 74);
    // The theme is still worn here, but without a player no discount applies.
    EXPECT_EQ(dispensers.GetDiscountedCost(nullptr, 100), 100);
    // Worn themes add up: 0.25 + 0.9 is 115 percent off, which would make the price negative
    // without the limit at 0.
    mThemes->RecomputeActiveThemes({"haggle_hat", "", "", "miser_coat", "", "", ""});
    EXPECT_EQ(dispensers.GetDiscountedCost(player, 100), 0);
}

}  // namespace
