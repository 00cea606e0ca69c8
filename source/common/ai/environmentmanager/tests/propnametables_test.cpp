// The name tables: item kinds by number, the repeated names, the single hashes against the tables,
// texture-animated model types, the item kind queries on props and the recipe tables' start state.
#include "source/common/ai/environmentmanager/propnametables.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/environmentmanager/combostation.h"
#include "source/common/ai/environmentmanager/prop.h"
#include "source/common/assets/assetmanagers.h"

namespace {

using testsupport::cAssertRecorder;

// h = h * 33 XOR c from 0, written out here so that the tables are checked against the rule itself.
uint32_t ReferenceHash(const char* text) {
    // Multiplication binds tighter than XOR, so each step is (hash * 33) ^ c. "AB" gives 65, then
    // 2145 ^ 66 = 2083. The signed char cast fixes the sign on every platform: a byte above 0x7F
    // is sign-extended and flips the upper 24 bits too.
    uint32_t hash = 0;
    for (; *text; ++text)
        hash = hash * 33u ^ static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*text)));
    return hash;
}

// The hashes are worked out by the compiler.
static_assert(gItemKindHashes[0] == HashName("BaseballBat"));
// Traced by the rule for "NONE": N gives 78, O gives 2625, N gives 86575, and E gives 2856975 ^ 69
// = 0x002B984A.
static_assert(gNoneHash == 0x002B984Au);
static_assert(FindItemKind(HashName("Quellix")) == 117);

// Goes from number to name and hash. "Arrow" stands at both 227 and 354, and both rows must pass:
// IsItemNameOfKind has to compare with the row's own hash, since a search by hash would turn 354
// into 227.
TEST(ItemKinds, NumbersNameTheTableEntries) {
    struct tCase {
        int32_t mKind;
        const char* mName;
    };
    const tCase cases[] = {{0, "BaseballBat"},     {2, "Baseball"},          {63, "Crowbar"},
                           {83, "Spraypaint Red"}, {117, "Quellix"},         {136, "Combo_BucketDrill"},
                           {227, "Arrow"},         {276, "Flashlight"},      {332, "VelvetRope"},
                           {354, "Arrow"},         {355, "Arrow_explosive"}, {369, "FlamingTennisBall"}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        EXPECT_STREQ(GetItemKindName(c.mKind), c.mName);
        EXPECT_EQ(GetItemKindHash(c.mKind), ReferenceHash(c.mName));
        EXPECT_TRUE(IsItemNameOfKind(ReferenceHash(c.mName), c.mKind));
    }
    // Names hash with their spaces.
    EXPECT_NE(GetItemKindHash(83), ReferenceHash("SpraypaintRed"));
    EXPECT_EQ(ReferenceHash("NONE"), 0x002B984Au);
    // Every number used above lies inside the table, so no lookup may have raised an assert.
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
}

TEST(ItemKinds, EveryNameIsFoundAtItsOwnNumberExceptTheTwoRepeats) {
    EXPECT_EQ(gItemKindHashes[227], gItemKindHashes[354]);
    EXPECT_EQ(gItemKindHashes[296], gItemKindHashes[355]);
    for (int32_t kind = 0; kind < ITEM_KIND_COUNT; ++kind) {
        // A hash does not say which row it came from, so the search settles on the lower number:
        // 354 comes back as 227 and 355 as 296. A kind sent through its name and back can
        // therefore change its number.
        const int32_t expected = kind == 354 ? 227 : (kind == 355 ? 296 : kind);
        EXPECT_EQ(FindItemKind(gItemKindHashes[kind]), expected) << GetItemKindName(kind);
        EXPECT_EQ(gItemKindHashes[kind], ReferenceHash(GetItemKindName(kind)));
    }
    EXPECT_EQ(FindItemKind(HashName("NotAnItem")), -1);
}

// The weapon bit: every kind outside the vehicles, masks, minigame props, rewards and other parts,
// except the balls and the small novelties.
TEST(ItemKinds, TheWeaponBitMarksTheFightingItemsOnly) {
    // A kind with any of these five bits must not have the weapon bit. The reverse does not hold:
    // Baseball is no weapon either, so the two counts below do not add up to the whole table.
    constexpr uint32_t notWeapons = ITEM_CATEGORY_VEHICLE | ITEM_CATEGORY_MASK | ITEM_CATEGORY_MINIGAME |
                                    ITEM_CATEGORY_REWARD | ITEM_CATEGORY_OTHER;
    int32_t weapons = 0;
    int32_t byCategory = 0;
    for (int32_t kind = 0; kind < ITEM_KIND_COUNT; ++kind) {
        const uint32_t flags = gItemKinds[kind].mCategories;
        if ((flags & ITEM_CATEGORY_WEAPON) != 0) ++weapons;
        if ((flags & notWeapons) != 0) {
            ++byCategory;
            EXPECT_EQ(flags & ITEM_CATEGORY_WEAPON, 0u) << GetItemKindName(kind);
        }
    }
    // The totals pin the table's contents: a kind added, removed or moved to another category
    // makes one of them fail until its count is brought into line.
    EXPECT_EQ(weapons, ITEM_KIND_WEAPON_COUNT);
    EXPECT_EQ(byCategory, 76);
    struct tCase {
        const char* mName;
        bool mWeapon;
    };
    // These go by name through the hash lookup, while the two checks after the loop read rows 0
    // and 2, the same BaseballBat and Baseball, directly by index.
    const tCase cases[] = {{"BaseballBat", true},        {"Baseball", false},   {"Broadsword", true},
                           {"FlamingTennisBall", false}, {"Newspaper", false},  {"CasinoChips", false},
                           {"PatioTable", true},         {"GasCanister", true}, {"Arrow", false}};
    for (const tCase& c : cases)
        EXPECT_EQ((GetItemKindFlags(HashName(c.mName)) & ITEM_CATEGORY_WEAPON) != 0, c.mWeapon) << c.mName;
    EXPECT_NE(gItemKinds[0].mCategories & ITEM_CATEGORY_WEAPON, 0u);
    EXPECT_EQ(gItemKinds[2].mCategories & ITEM_CATEGORY_WEAPON, 0u);
}

TEST(ItemKinds, NumbersOutsideTheTableAssertAndMatchNothing) {
    // The two nearest misses: one below the first row and one past the last.
    for (int32_t kind : {-1, ITEM_KIND_COUNT}) {
        EXPECT_EQ(GetItemKindHash(kind), 0u);
        // A number outside the table hashes to 0, so a plain comparison with a name hash of 0
        // would report a match. The range has to be checked first.
        EXPECT_FALSE(IsItemNameOfKind(0u, kind));
        EXPECT_STREQ(GetItemKindName(kind), "");
    }
    // Two numbers with three lookups each make six calls but four asserts, so not every lookup
    // raises one.
    EXPECT_EQ(cAssertRecorder::Count(), 4u);
    // These asserts were provoked on purpose and must not count against a later check of the
    // recorder.
    cAssertRecorder::Clear();
}

// The named constants stand apart from the table. Each is tied here to its row, so renaming an
// item in one place alone is noticed.
TEST(ItemKinds, SingleHashesAgreeWithTheKindTable) {
    struct tCase {
        uint32_t mHash;
        int32_t mKind;
    };
    const tCase cases[] = {
        {gQueenBeeJarHash, 36},         {gComboOarsawHash, 137}, {gBroomHandleHash, 4}, {gM16Hash, 159},
        {gGiantStuffedBearDmgHash, 38}, {gPanHash, 19},          {gPanHeatHash, 20},    {gPylonHash, 23}};
    for (const tCase& c : cases) EXPECT_EQ(c.mHash, GetItemKindHash(c.mKind)) << GetItemKindName(c.mKind);
    EXPECT_EQ(gEmptyNameHash, 0u);
    EXPECT_EQ(gLooterHash, ReferenceHash("Looter"));
    EXPECT_EQ(gWorldLocatorGarageBikestandHash, ReferenceHash("WorldLocator_Garage_Bikestand"));
    EXPECT_EQ(gATMBankrunHash, ReferenceHash("ATM_bankrun"));
}

// The position matters, not just membership: it is the index AssignInstanceRenderType uses for the
// level's mPropInstanceIds. A name inserted or removed in the middle would shift every later model
// to another record.
TEST(UVAnimatedModels, FiftyNamesInTheLevelRecordOrder) {
    EXPECT_EQ(FindUVAnimatedModel(ReferenceHash("Chair_1")), 0);
    EXPECT_EQ(FindUVAnimatedModel(ReferenceHash("Chair_8")), 6);  // Chair_7 is not one of them
    EXPECT_EQ(FindUVAnimatedModel(ReferenceHash("Chair_7")), -1);
    EXPECT_EQ(FindUVAnimatedModel(ReferenceHash("slot_killer_blackjack")), 18);
    EXPECT_EQ(FindUVAnimatedModel(ReferenceHash("MetalBarricade")), 49);
    // Finding each hash at its own index also proves that no two names in the list share a hash.
    for (int32_t i = 0; i < UV_ANIMATED_MODEL_COUNT; ++i)
        EXPECT_EQ(FindUVAnimatedModel(gUVAnimatedModelHashes[i]), i) << gUVAnimatedModelNames[i];
}

// A prop whose item name and carried prop are set by the test, so that the item queries run
// without a real item. It owns neither the transform nor the carried prop; both must outlive it.
class cTestProp : public cProp {
public:
    cTestProp(tPropTransform* transform, const char* item, const cProp* carried = nullptr)
        : cProp(transform), mItemHash(HashName(item)), mCarried(carried) {}
    uint32_t GetItemNameHash() const override { return mItemHash; }
    const cProp* GetCarriedItemProp() const override { return mCarried; }

private:
    uint32_t mItemHash;
    const cProp* mCarried;
};

// IsItem asks the carried prop first: the weapon is named as kind 136 but carries a Bucket, so it
// answers to 5 and no longer to 136. A null prop is no item of any kind.
TEST(PropItemKinds, AWeaponCarryingAPropIsThatPropsItem) {
    tPropTransform transforms[3];
    cTestProp crowbar(&transforms[0], "Crowbar");
    cTestProp bucket(&transforms[1], "Bucket");
    cTestProp weapon(&transforms[2], "Combo_BucketDrill", &bucket);
    EXPECT_TRUE(IsItem(&crowbar, 63));
    EXPECT_FALSE(IsItem(&crowbar, 82));
    EXPECT_TRUE(IsItem(&weapon, 5));
    EXPECT_FALSE(IsItem(&weapon, 136));
    EXPECT_FALSE(IsItem(nullptr, 63));

    // The kind flag is bit 1 of the first matching kind's word: a bladed item has it, a blunt one not.
    cTestProp cleaver(&transforms[0], "MeatCleaver");
    // An unknown name finds no kind, and a null prop has no name; both must give 0 and not read a
    // row at index -1.
    cTestProp unknown(&transforms[1], "NotAnItem");
    EXPECT_EQ(GetPropKindFlag(&cleaver), 1u);
    EXPECT_EQ(GetPropKindFlag(&crowbar), 0u);
    EXPECT_EQ(GetPropKindFlag(&unknown), 0u);
    EXPECT_EQ(GetPropKindFlag(nullptr), 0u);
}

TEST(PropItemKinds, OnlyTypesTheLevelHasInUseGetTheirInstanceRenderType) {
    cLevel level;
    // A nonzero id marks type 6, Chair_8, as in use. Chair_1 is in the model list as type 0 but
    // its slot is not set here, and Crowbar is not in the list at all, so both end at -1.
    level.mPropInstanceIds[6] = 12;
    struct tCase {
        const char* mItem;
        int32_t mType;
    };
    const tCase cases[] = {{"Chair_8", 6}, {"Chair_1", -1}, {"Crowbar", -1}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mItem);
        tPropTransform transform;
        // The flag starts as the opposite of what is expected, so the call must really set it for
        // Chair_8 and clear it for the other two.
        transform.mFlag2 = c.mType < 0 ? cProp::FLAG2_INSTANCE_RENDER_TYPE : 0u;
        cTestProp prop(&transform, c.mItem);
        AssignInstanceRenderType(prop, level);
        // The prop receives the type's index, 6, and not the id 12 stored in that slot.
        EXPECT_EQ(prop.mInstanceRenderType, c.mType);
        EXPECT_EQ((transform.mFlag2 & cProp::FLAG2_INSTANCE_RENDER_TYPE) != 0, c.mType >= 0);
    }
}

TEST(ComboRecipes, TablesStartNamingNoneAndAnUnloadedTableResetsToThat) {
    EXPECT_EQ(COMBO_RECIPE_COUNT, 55);
    EXPECT_EQ(JUICE_RECIPE_COUNT, 1830);
    for (const tComboRecipe& recipe : gJuiceRecipeTable.mRecipes) {
        // ASSERT and not EXPECT: a wrong start value would otherwise be reported for each of the
        // 1830 recipes.
        ASSERT_EQ(recipe.mResult, 0x002B984Au);
        ASSERT_EQ(recipe.mIngredientA, 0x002B984Au);
        ASSERT_EQ(recipe.mIngredientB, 0x002B984Au);
        ASSERT_EQ(recipe.mRotationA, QUAT(0, 0, 0, 1));
        ASSERT_EQ(recipe.mRotationB, QUAT(0, 0, 0, 1));
    }
    tComboRecipeTable<COMBO_RECIPE_COUNT>* table = new tComboRecipeTable<COMBO_RECIPE_COUNT>();
    // Index 54 is the last of the 55 recipes. With mCount at 1, a reset that stopped at the count
    // would leave this entry dirty.
    table->mRecipes[54].mResult = GetItemKindHash(136);
    table->mRecipes[54].mRotationB = QUAT(1, 0, 0, 0);
    table->mCount = 1;
    table->mLoaded = true;
    table->ResetIfNotLoaded();
    EXPECT_EQ(table->mCount, 1);  // a loaded table keeps its recipes
    // Only mLoaded changes between the two calls, so it alone decides whether the recipes are kept
    // or wiped.
    table->mLoaded = false;
    table->ResetIfNotLoaded();
    EXPECT_EQ(table->mCount, 0);
    EXPECT_EQ(table->mRecipes[54].mResult, gNoneHash);
    EXPECT_EQ(table->mRecipes[54].mRotationB, QUAT(0, 0, 0, 1));
    delete table;
}

}  // namespace
