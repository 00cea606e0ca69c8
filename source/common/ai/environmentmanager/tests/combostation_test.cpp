// The combo station's rules: the juice recipe reader (rows it keeps, rows that end the read, files
// that end mid-row), the unordered first-match lookup, the highest free slot, the pan's glow and
// where a workbench sets a vehicle down.
#include "source/common/ai/environmentmanager/combostation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

constexpr const char* ROW = "Juice, Apple, 0.5, 0, 0, 1, Pear, 0, 0.25, 0, 1,\n";

struct tReadResult {
    int32_t mCount = -1;
    std::vector<tComboRecipe> mRecipes;
};

tReadResult Read(const std::string& text, int32_t capacity = 8) {
    tReadResult result;
    result.mRecipes.resize(static_cast<size_t>(capacity));
    result.mCount = 0;
    ReadJuiceRecipes(text.c_str(), &result.mCount, capacity, result.mRecipes.data());
    return result;
}

TEST(JuiceRecipes, ReadsAWellFormedRow) {
    const tReadResult read = Read(ROW);
    ASSERT_EQ(read.mCount, 1);
    const tComboRecipe& recipe = read.mRecipes[0];
    EXPECT_EQ(recipe.mResult, HashName("Juice"));
    EXPECT_EQ(recipe.mIngredientA, HashName("Apple"));
    EXPECT_EQ(recipe.mIngredientB, HashName("Pear"));
    EXPECT_EQ(recipe.mRotationA, QUAT(0.5f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(recipe.mRotationB, QUAT(0.0f, 0.25f, 0.0f, 1.0f));
}

TEST(JuiceRecipes, CountsRowsByLayout) {
    struct tCase {
        const char* mName;
        std::string mText;
        int32_t mCount;
    };
    const tCase cases[] = {
        {"empty file", "", 0},
        {"comment lines only", "# one\n#two\r\n  # three", 0},
        {"no closing comma", "Juice, Apple, 0, 0, 0, 1, Pear, 0, 0, 0, 1\n", 0},
        {"numbers without blanks", "Juice, Apple, 0.5,0,0,1, Pear, 0,0.25,0,1,\n", 1},
        {"quoted names", "\"Juice\", \"Apple\", 0, 0, 0, 1, \"Pear\", 0, 0, 0, 1, tail\n", 1},
        {"no blank after a name's comma", "Juice,Apple, 0, 0, 0, 1, Pear, 0, 0, 0, 1,\n", 0},
        {"blank before a comma", "Juice , Apple, 0, 0, 0, 1, Pear, 0, 0, 0, 1,\n", 0},
        {"comment before and between rows", std::string("// note\n") + ROW + "# skip\n" + ROW, 2},
        {"bad row keeps the rows before it", std::string(ROW) + "Bad , x\n" + ROW, 1},
        {"file ends inside a row", std::string(ROW) + "Juice, Apple, 0, 0", 1},
        {"file ends behind a name", std::string(ROW) + "Juice,", 1},
        {"file ends in a quoted name", std::string(ROW) + "\"Jui", 1},
        {"last row without line end", std::string(ROW) + "J, A, 0, 0, 0, 1, B, 0, 0, 0, 1,", 2},
    };
    for (const tCase& c : cases) {
        EXPECT_EQ(Read(c.mText).mCount, c.mCount) << c.mName;
    }
}

TEST(JuiceRecipes, StopsAtCapacityAndLeavesANullTextAlone) {
    std::string text;
    for (int i = 0; i < 5; ++i) text += ROW;
    EXPECT_EQ(Read(text, 3).mCount, 3);

    int32_t count = 7;
    tComboRecipe table[1];
    ReadJuiceRecipes(nullptr, &count, 1, table);
    EXPECT_EQ(count, 7);
}

TEST(JuiceRecipes, NumbersReadTheirDecimalPrefixOnly) {
    const tReadResult read = Read("J, A, 1.5x, nan, inf, 1e99, B, 0x8, -2, .5, 3e-1,\n");
    ASSERT_EQ(read.mCount, 1);
    EXPECT_EQ(read.mRecipes[0].mRotationA, QUAT(1.5f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(read.mRecipes[0].mRotationB, QUAT(0.0f, -2.0f, 0.5f, 0.3f));
}

TEST(ComboRecipes, LookupIsUnorderedAndTheFirstMatchWins) {
    tComboRecipe table[3];
    table[0] = {HashName("First"), HashName("Apple"), HashName("Pear"), {}, {}};
    table[1] = {HashName("Second"), HashName("Pear"), HashName("Apple"), {}, {}};
    table[2] = {HashName("Mayo"), gCondimentHash, HashName("Egg"), {}, {}};
    EXPECT_EQ(FindRecipeResult(table, 3, HashName("Pear"), HashName("Apple")), HashName("First"));
    EXPECT_EQ(FindRecipeResult(table, 3, HashName("Egg"), gCondimentHash), HashName("Mayo"));
    EXPECT_EQ(FindRecipeResult(table, 3, HashName("Kiwi"), HashName("Apple")), gRandomizerJuiceHash);
    EXPECT_EQ(FindRecipeResult(table, 1, HashName("Egg"), gCondimentHash), gRandomizerJuiceHash);
}

tComboCardRecipe Card(const char* result, const char* a, const char* b, const char* alt = nullptr,
                      const char* alt2 = nullptr) {
    tComboCardRecipe card;
    card.mResult = result != nullptr ? HashName(result) : 0;
    card.mWeapon1 = HashName(a);
    card.mWeapon2 = HashName(b);
    card.mAltItem = alt != nullptr ? HashName(alt) : 0;
    card.mAltItem2 = alt2 != nullptr ? HashName(alt2) : 0;
    card.mRotation1 = QUAT(0.1f, 0.0f, 0.0f, 1.0f);
    card.mRotation2 = QUAT(0.2f, 0.0f, 0.0f, 1.0f);
    return card;
}

TEST(ComboRecipes, AlternativesAddRecordsAndBorrowRotations) {
    tComboCardRecipe cards[] = {
        Card("Spear", "Pole", "Knife"),
        Card(nullptr, "Skip", "Me", "Skip"),  // no result: no records
        Card("Club", "Bat", "Nails", "Pole", "Knife"),
        Card("Mop", "Rag", "Broom", "M16", "Unknown"),
    };
    cards[2].mRotation1 = QUAT(0.3f, 0.0f, 0.0f, 1.0f);
    auto table = std::make_unique<tComboRecipeTable<COMBO_RECIPE_COUNT>>();
    BuildComboRecipes(cards, 4, table.get());
    ASSERT_EQ(table->mCount, 7);
    const tComboRecipe* r = table->mRecipes;
    EXPECT_EQ(r[2].mResult, HashName("Club"));
    EXPECT_EQ(r[2].mIngredientA, HashName("Pole"));
    EXPECT_EQ(r[2].mIngredientB, HashName("Nails"));
    EXPECT_EQ(r[2].mRotationA, QUAT(0.1f, 0.0f, 0.0f, 1.0f));  // record 0 uses "Pole" as A
    EXPECT_EQ(r[3].mRotationA, QUAT(0.2f, 0.0f, 0.0f, 1.0f));  // record 0 uses "Knife" as B
    EXPECT_EQ(r[5].mRotationA, QUAT(0.5f, -0.5f, -0.5f, 0.5f));  // known by name
    EXPECT_EQ(r[6].mRotationA, QUAT());
    EXPECT_EQ(r[6].mRotationB, QUAT(0.2f, 0.0f, 0.0f, 1.0f));

    EXPECT_EQ(GetIngredientRotation(*table, HashName("Bat")), QUAT(0.3f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(GetIngredientRotation(*table, HashName("Knife")), QUAT(0.2f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(GetIngredientRotation(*table, HashName("Nothing")), QUAT());
}

TEST(ComboRecipes, BuildStopsAtTheFirstRecordThatDoesNotFit) {
    // Two records a card: card 27's first record is the 55th and its alternative does not fit.
    std::vector<tComboCardRecipe> cards(50, Card("Result", "A", "B", "Alt"));
    cards[27] = Card("Edge", "A", "B", "Alt");
    cards[28] = Card("Never", "A", "B");
    auto table = std::make_unique<tComboRecipeTable<COMBO_RECIPE_COUNT>>();
    BuildComboRecipes(cards.data(), 50, table.get());
    EXPECT_EQ(table->mCount, COMBO_RECIPE_COUNT);
    EXPECT_EQ(table->mRecipes[54].mResult, HashName("Edge"));
    EXPECT_EQ(table->mRecipes[54].mIngredientA, HashName("A"));  // its alternative did not fit
}

TEST(ComboStation, FreeSlotIsTheHighestEmptyOne) {
    struct tCase {
        uint32_t mOccupied;
        int32_t mSlotCount;
        int32_t mSlot;
    };
    const tCase cases[] = {
        {0x0, 2, 1}, {0x2, 2, 0}, {0x3, 2, -1}, {0x1, 2, 1}, {0x0, 1, 0}, {0x1, 1, -1}, {0x0, 0, -1}, {0x0, 9, 4},
    };
    for (const tCase& c : cases)
        EXPECT_EQ(FindFreeSlot(c.mOccupied, c.mSlotCount), c.mSlot) << c.mOccupied << " of " << c.mSlotCount;
}

TEST(ComboStation, PanGlowGrowsOverFourSeconds) {
    const float cases[][2] = {{4.0f, 0.0f}, {2.0f, 0.5f}, {0.0f, 1.0f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(PanHeatGlow(c[0]), c[1]) << c[0];
}

TEST(ComboStation, ResultIsSetDownInFrontOfTheStandPosition) {
    const COORD3 stand(1.0f, 2.0f, 3.0f);
    tComboDropPlace place = ComputeComboDropPlace(stand, COORD3(1.0f, 5.0f, 1.0f), COORD3(1.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(place.mPosition.x, 1.0f);
    EXPECT_FLOAT_EQ(place.mPosition.y, 2.6f);
    EXPECT_FLOAT_EQ(place.mPosition.z, 3.0f + 1.9812241f);
    EXPECT_FLOAT_EQ(place.mHeading, 0.0f);

    // Without the locators the two points coincide: the station's forward axis gives the direction.
    place = ComputeComboDropPlace(stand, stand, COORD3(-1.0f, 0.5f, 0.0f));
    EXPECT_FLOAT_EQ(place.mPosition.x, 1.0f - 1.9812241f);
    EXPECT_FLOAT_EQ(place.mPosition.z, 3.0f);
    EXPECT_FLOAT_EQ(place.mHeading, std::atan2(-1.0f, 0.0f));
    EXPECT_TRUE(std::isfinite(ComputeComboDropPlace(stand, stand, COORD3()).mHeading));
}

class ComboStationTest : public ::testing::Test {
protected:
    void SetUp() override {
        cGameObjectFactory::CreateInstance();
        mManager = std::make_unique<cEnvironmentManager>(&mWorld.Scene());
        mPanItem = testsupport::MakeItem<cPhysicsItem>("Pan");
        mOtherItem = testsupport::MakeItem<cPhysicsItem>("Spoon");
    }
    void TearDown() override {
        mManager.reset();
        cGameObjectFactory::DestroyInstance();
    }
    cComboStation* MakeStation(int32_t type) {
        mStationItems.push_back(testsupport::MakeItem<cComboStationItem>("Station"));
        mStationItems.back()->mPropType = type;
        tDynamicPropParams params;
        params.mItem = mStationItems.back().get();
        cDynamicProp* prop = mManager->CreateDynamicProp(params);
        return prop != nullptr && prop->GetExtension() != nullptr ? prop->GetExtension()->AsComboStation() : nullptr;
    }
    cDynamicProp* MakeProp(const cPhysicsItem* item) {
        tDynamicPropParams params;
        params.mItem = item;
        return mManager->CreateDynamicProp(params);
    }

    gametest::cGameWorld mWorld;
    std::unique_ptr<cEnvironmentManager> mManager;
    std::unique_ptr<cPhysicsItem> mPanItem, mOtherItem;
    std::vector<std::unique_ptr<cComboStationItem>> mStationItems;
};

TEST_F(ComboStationTest, ItemsFillTheHighestFreeSlotFirstAndSlotsOutsideTheStationAreRefused) {
    cComboStation* bench = MakeStation(cComboStation::TYPE_WORKBENCH);
    ASSERT_NE(bench, nullptr);
    EXPECT_EQ(bench->GetSlotCount(), 2);
    cDynamicProp* first = MakeProp(mOtherItem.get());
    cDynamicProp* second = MakeProp(mOtherItem.get());
    EXPECT_EQ(bench->FindFreeSlot(), 1);
    bench->OnItemPlaced(bench->FindFreeSlot(), first);
    EXPECT_EQ(bench->GetSlotProp(1), first);
    EXPECT_EQ(bench->FindFreeSlot(), 0);
    bench->OnItemPlaced(2, second);  // beyond the two slots in use
    EXPECT_EQ(bench->CountItems(), 1);
    bench->OnItemPlaced(0, second);
    EXPECT_EQ(bench->FindFreeSlot(), -1);
    bench->ReleaseAllSlots();
    EXPECT_EQ(bench->CountItems(), 0);
    EXPECT_EQ(MakeStation(cComboStation::TYPE_STOVE)->GetSlotCount(), 1);
}

TEST_F(ComboStationTest, AStoveHeatsAPanForFourSecondsAndFinishesOnce) {
    cComboStation* stove = MakeStation(cComboStation::TYPE_STOVE);
    ASSERT_NE(stove, nullptr);
    cDynamicProp* pan = MakeProp(mPanItem.get());
    stove->OnItemPlaced(0, pan);
    EXPECT_FLOAT_EQ(stove->GetHeatTime(), cComboStation::PAN_HEAT_SECONDS);
    EXPECT_FALSE(stove->UpdateStove(0.0f)) << "a frame time of 0";
    EXPECT_FALSE(stove->UpdateStove(3.5f));
    EXPECT_FLOAT_EQ(PanHeatGlow(stove->GetHeatTime()), 0.875f);
    EXPECT_TRUE(stove->UpdateStove(1.0f));
    EXPECT_FALSE(stove->UpdateStove(1.0f)) << "tried once";

    // While a remote player uses the stove the host does not finish it.
    cComboStation* remote = MakeStation(cComboStation::TYPE_STOVE);
    remote->OnItemPlaced(0, MakeProp(mPanItem.get()));
    remote->SetAccessState(cComboStation::ACCESS_REMOTE);
    EXPECT_FALSE(remote->UpdateStove(5.0f));

    // Anything but a pan does not heat.
    cComboStation* other = MakeStation(cComboStation::TYPE_STOVE);
    other->OnItemPlaced(0, MakeProp(mOtherItem.get()));
    EXPECT_FALSE(other->UpdateStove(5.0f));
}

TEST_F(ComboStationTest, TheHandlerSeamActsOnTheStation) {
    cComboStation* bench = MakeStation(cComboStation::TYPE_WORKBENCH);
    ASSERT_NE(bench, nullptr);
    cDynamicProp* station = bench->GetOwner();
    cDynamicProp* item = MakeProp(mOtherItem.get());
    cHandlerServices services;
    EXPECT_EQ(services.GetExtension(station), ePropExtension::COMBO_STATION);
    EXPECT_EQ(services.GetExtension(item), ePropExtension::NONE);
    EXPECT_EQ(services.GetStationKind(station), cComboStation::TYPE_WORKBENCH);
    EXPECT_EQ(services.GetStationSlotCount(station), 2);
    services.SetStationState(station, cComboStation::ACCESS_REMOTE);
    EXPECT_EQ(bench->GetAccessState(), cComboStation::ACCESS_REMOTE);
    services.SetStationBusy(station, true);
    EXPECT_TRUE(services.IsStationBusy(station));
    services.PlaceInStation(station, item, 1);
    EXPECT_EQ(bench->GetSlotProp(1), item);
    services.TakeFromStation(station, 1);
    EXPECT_EQ(bench->CountItems(), 0);
    // Anything that is not a station answers the neutral values.
    EXPECT_EQ(services.GetStationSlotCount(item), 0);
    EXPECT_EQ(services.GetStationSlotCount(nullptr), 0);
}

}  // namespace
