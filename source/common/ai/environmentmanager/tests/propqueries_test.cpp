// The shared prop queries: impact steps, colours, triangles, breakable spawn names, prop callbacks,
// asset tree walks, the send record and the audio parameter limits.
#include "source/common/ai/environmentmanager/propqueries.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "library/audiolib/common/audioengine.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

// Up to 0 the step is 0, up to 19 it is 1, up to 49 it is 3, up to 79 it is 5, up to 110 it is 10,
// and above that 20. Each limit is tried exactly and half a unit above.
TEST(PropQueries, ImpactStepBoundsAreInclusive) {
    const struct {
        float mValue;
        int32_t mStep;
    } cases[] = {{-1.0f, 0}, {0.0f, 0},  {0.5f, 1},   {19.0f, 1},   {19.5f, 3},   {49.0f, 3},
                 {49.5f, 5}, {79.0f, 5}, {79.5f, 10}, {110.0f, 10}, {110.5f, 20}, {1000.0f, 20}};
    for (const auto& c : cases) EXPECT_EQ(PropImpactStep(c.mValue), c.mStep) << c.mValue;
}

TEST(PropQueries, ColourTakesRedFromBitsSixteenAndAlphaFromTheTopByte) {
    // The bytes are 80, FF, 33 and 00: alpha 128 / 255, red 1, green 51 / 255 = 0.2 and blue 0.
    // Dividing by 255 and not 256 is what lets FF reach exactly 1.
    const tColourF colour = ColourFromArgb(0x80FF3300u);
    EXPECT_FLOAT_EQ(colour.mAlpha, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(colour.mRed, 1.0f);
    EXPECT_FLOAT_EQ(colour.mGreen, 0x33 / 255.0f);
    EXPECT_FLOAT_EQ(colour.mBlue, 0.0f);
}

TEST(PropQueries, PointInTriangleIsStrict) {
    // The triangle lies flat at y = 0, with its slanted edge where x + z = 1. The point at 0.25,
    // 0.25 sums to 0.5 and is inside; 0.5, 0.5 sums to 1 and is on the edge, which does not count.
    const COORD3 a{0, 0, 0}, b{1, 0, 0}, c{0, 0, 1};
    EXPECT_TRUE(PointInTriangle({0.25f, 0, 0.25f}, a, b, c));
    // On an edge, at a corner, on the far edge and outside: none is strictly inside.
    EXPECT_FALSE(PointInTriangle({0.5f, 0, 0.0f}, a, b, c));
    EXPECT_FALSE(PointInTriangle(a, a, b, c));
    EXPECT_FALSE(PointInTriangle({0.5f, 0, 0.5f}, a, b, c));
    EXPECT_FALSE(PointInTriangle({1.0f, 0, 1.0f}, a, b, c));
    // A triangle with no area holds nothing.
    EXPECT_FALSE(PointInTriangle({0.5f, 0, 0}, a, b, {2, 0, 0}));
}

class BreakableSpawnTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The name table is shared by the whole program, so it is emptied both before and after
        // each test.
        ClearBreakableSpawnNames();
        // The plus turns the lambda into a plain function pointer. Such a lambda cannot capture,
        // which is why the next draw is held in a static member.
        SetPropQueryRandom(+[]() -> uint32_t { return gNext; });
    }
    void TearDown() override {
        ClearBreakableSpawnNames();
        SetPropQueryRandom(nullptr);
    }
    static inline uint32_t gNext = 0;
};

// Categories 0 to 9 are their own rows, and 50 to 89 follow on at the category minus 40, so 89
// lands in row 49. The numbers between the two ranges have no row and give -1, as do those
// outside.
TEST_F(BreakableSpawnTest, CategoriesMapToTheirRows) {
    EXPECT_EQ(BreakableSpawnRow(0), 0);
    EXPECT_EQ(BreakableSpawnRow(9), 9);
    EXPECT_EQ(BreakableSpawnRow(50), 10);
    EXPECT_EQ(BreakableSpawnRow(89), 49);
    for (int32_t refused : {-1, 10, 45, 49, 90}) EXPECT_EQ(BreakableSpawnRow(refused), -1) << refused;
}

TEST_F(BreakableSpawnTest, PicksAmongAllTenNamesOfARow) {
    for (uint32_t i = 0; i < BREAKABLE_SPAWN_NAMES; ++i) EXPECT_TRUE(RegisterBreakableSpawnName(89, 100 + i));
    // The refused name must not push out an earlier one; the loop below still finds all ten in
    // place.
    EXPECT_FALSE(RegisterBreakableSpawnName(89, 999));  // the row is full
    for (uint32_t i = 0; i < BREAKABLE_SPAWN_NAMES; ++i) {
        // For i = 3 the draw is 13, and 13 % 10 = 3 picks name 103. Without the modulo every draw
        // here would lie past the end of the row.
        gNext = i + BREAKABLE_SPAWN_NAMES;  // the draw is taken modulo the row's count
        EXPECT_EQ(PickBreakableSpawnName(89), 100 + i);
    }
    ASSERT_TRUE(RegisterBreakableSpawnName(50, 7));
    // The last draw, 19, is still set. This row holds one name, and 19 % 1 = 0 finds it; a modulo
    // by the row's capacity of ten would give 9, a slot never filled.
    EXPECT_EQ(PickBreakableSpawnName(50), 7u);
}

TEST_F(BreakableSpawnTest, UnknownCategoryOrEmptyRowGivesMissingProp) {
    EXPECT_FALSE(RegisterBreakableSpawnName(45, 1));
    // Both streams are captured and joined, so the test does not depend on which of them the log
    // writes to.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(PickBreakableSpawnName(45), HashName("MissingProp"));
    // Category 3 has a valid row, but the fixture has just emptied it. The fallback also avoids a
    // modulo by zero names.
    EXPECT_EQ(PickBreakableSpawnName(3), HashName("MissingProp"));
    const std::string log = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Incorrect breakable spawn category: 45. Please tell a designer if you can!"),
              std::string::npos);
}

TEST(PropQueries, FirstRegistrationOfACallbackKindWins) {
    // The callbacks are static and outlast any one manager, so they are cleared here and again at
    // the end.
    cEnvironmentManager::ClearPropCallbacks();
    auto first = +[](cDynamicProp&) {};
    auto second = +[](cDynamicProp&) {};
    // Kinds run from 1 to 3; 0 and 4 are the nearest numbers on either side, and both are refused.
    EXPECT_FALSE(cEnvironmentManager::RegisterPropCallback(0, first));
    EXPECT_FALSE(cEnvironmentManager::RegisterPropCallback(4, first));
    for (int32_t kind = 1; kind <= 3; ++kind) {
        EXPECT_TRUE(cEnvironmentManager::RegisterPropCallback(kind, first));
        EXPECT_FALSE(cEnvironmentManager::RegisterPropCallback(kind, second));
        // The refused second registration must leave the first callback in place.
        EXPECT_EQ(cEnvironmentManager::GetPropCallback(kind), first);
    }
    EXPECT_EQ(cEnvironmentManager::GetPropCallback(0), nullptr);
    cEnvironmentManager::ClearPropCallbacks();
}

TEST(PropQueries, AssetWalkIsDepthFirstAndEndsAfterTheLastLeaf) {
    // root { a { a1, a2 }, b { b1 } }
    tAssetNode root, a, a1, a2, b, b1;
    root.mFirstChild = &a;
    a.mParent = b.mParent = &root;
    a.mNextSibling = &b;
    a.mFirstChild = &a1;
    a1.mParent = a2.mParent = &a;
    a1.mNextSibling = &a2;
    b.mFirstChild = &b1;
    b1.mParent = &b;
    const tAssetNode* expected[] = {&a, &a1, &a2, &b, &b1};
    // The walk keeps no stack, only the current node, and climbs by mParent. From a2, with no
    // child and no sibling, it goes up to a and across to b. From b1 it climbs to the root, finds
    // no sibling on the way and ends. The starting root is never returned.
    const tAssetNode* node = &root;
    for (const tAssetNode* next : expected) {
        node = NextAssetNode(node);
        EXPECT_EQ(node, next);
    }
    EXPECT_EQ(NextAssetNode(&b1), nullptr);
    EXPECT_EQ(NextAssetNode(nullptr), nullptr);
}

TEST(PropQueries, SendRecordHoldsTheFieldsInOrder) {
    gametest::cGameWorld world;
    cEnvironmentManager manager(&world.Scene());
    // Eighty characters are more than the 64 the record's name may hold, so the cut is put to the
    // test.
    const std::string longName(80, 'N');
    tDynamicPropParams params;
    params.mName = longName.c_str();
    cDynamicProp* prop = manager.CreateDynamicProp(params);
    ASSERT_NE(prop, nullptr);
    prop->mDurability = 42.0f;
    // This state bit is the one that comes out as the record's mFlag.
    prop->mStateBits = 0x20;
    prop->mUses = 3.0f;
    prop->mPropDefIndex = 0x40000005;
    prop->mAttachLocatorName = 0xABCD;
    tPropNetSendInfo record;
    // The attach locator's name is not checked as a field of the record; it comes back as the
    // return value.
    EXPECT_EQ(FillNetSendInfo(*prop, record), 0xABCDu);
    EXPECT_EQ(record.mFirst, 1);
    EXPECT_EQ(std::string(record.mItemName), std::string(prop->GetName()));
    EXPECT_LE(std::string(record.mItemName).size(), 64u);
    EXPECT_FLOAT_EQ(record.mHealth, 42.0f);
    EXPECT_TRUE(record.mFlag);
    EXPECT_FLOAT_EQ(record.mUses, 3.0f);
    EXPECT_EQ(record.mDefinitionId, 0x40000005);
}

TEST(PropQueries, AudioParametersAreClampedToTheirLimits) {
    // Every field starts above its upper limit, most of them only slightly, so each must be pulled
    // back to the limit and not to some default.
    tI3DL2Reverb high;
    high.mRoom = 5;
    high.mRoomHF = 1;
    high.mRoomRolloffFactor = 11.0f;
    high.mDecayTime = 21.0f;
    high.mDecayHFRatio = 3.0f;
    high.mReflections = 1001;
    high.mReflectionsDelay = 0.5f;
    high.mReverb = 2001;
    high.mReverbDelay = 0.2f;
    high.mDiffusion = 101.0f;
    high.mDensity = 100.5f;
    high.mHFReference = 30000.0f;
    ClampAudioParameterRecord(high);
    EXPECT_EQ(high.mRoom, 0);
    EXPECT_EQ(high.mRoomHF, 0);
    EXPECT_FLOAT_EQ(high.mRoomRolloffFactor, 10.0f);
    EXPECT_FLOAT_EQ(high.mDecayTime, 20.0f);
    EXPECT_FLOAT_EQ(high.mDecayHFRatio, 2.0f);
    EXPECT_EQ(high.mReflections, 1000);
    EXPECT_FLOAT_EQ(high.mReflectionsDelay, 0.3f);
    EXPECT_EQ(high.mReverb, 2000);
    EXPECT_FLOAT_EQ(high.mReverbDelay, 0.1f);
    EXPECT_FLOAT_EQ(high.mDiffusion, 100.0f);
    EXPECT_FLOAT_EQ(high.mDensity, 100.0f);
    EXPECT_FLOAT_EQ(high.mHFReference, 20000.0f);
    tI3DL2Reverb low;
    low.mRoom = low.mRoomHF = low.mReflections = low.mReverb = -20000;
    low.mRoomRolloffFactor = low.mReflectionsDelay = low.mReverbDelay = low.mDiffusion = low.mDensity = -1.0f;
    // Zero is already too low for these two: their lower limit is 0.1, while the other factors and
    // delays may go down to 0.
    low.mDecayTime = low.mDecayHFRatio = 0.0f;
    low.mHFReference = 10.0f;
    ClampAudioParameterRecord(low);
    EXPECT_EQ(low.mRoom, -10000);
    EXPECT_EQ(low.mRoomHF, -10000);
    EXPECT_EQ(low.mReflections, -10000);
    EXPECT_EQ(low.mReverb, -10000);
    EXPECT_FLOAT_EQ(low.mRoomRolloffFactor, 0.0f);
    EXPECT_FLOAT_EQ(low.mDecayTime, 0.1f);
    EXPECT_FLOAT_EQ(low.mDecayHFRatio, 0.1f);
    EXPECT_FLOAT_EQ(low.mReflectionsDelay, 0.0f);
    EXPECT_FLOAT_EQ(low.mReverbDelay, 0.0f);
    EXPECT_FLOAT_EQ(low.mDiffusion, 0.0f);
    EXPECT_FLOAT_EQ(low.mDensity, 0.0f);
    EXPECT_FLOAT_EQ(low.mHFReference, 20.0f);
    // A preset within its limits is left as it is.
    tI3DL2Reverb preset;
    ClampAudioParameterRecord(preset);
    EXPECT_EQ(preset.mRoom, tI3DL2Reverb().mRoom);
    EXPECT_FLOAT_EQ(preset.mDecayTime, tI3DL2Reverb().mDecayTime);
}

TEST(PropQueries, PickupCandidatesArePortableItemsThatMayBePickedUp) {
    gametest::cGameWorld world;
    cEnvironmentManager manager(&world.Scene());
    // The items live on the stack and are destroyed before the manager, which was made first. That
    // is why mItemDef is set back to null at the end: the prop must not point to a dead item while
    // the manager is taken down.
    cPortableItem portable;
    cPhysicsItem plain;
    tDynamicPropParams params;
    params.mName = "Crate";
    cDynamicProp* prop = manager.CreateDynamicProp(params);
    ASSERT_NE(prop, nullptr);
    prop->mItemDef = &portable;
    prop->mTransform->mFlag |= cDynamicProp::FLAG_MAY_BE_PICKED_UP;
    EXPECT_TRUE(IsPickupCandidate(prop));
    // Any one condition is enough to refuse. Each is broken alone and then restored: first the
    // interaction type, then the flag, then an item that is not portable.
    portable.mInventoryInteractionType = 1;
    EXPECT_FALSE(IsPickupCandidate(prop));
    portable.mInventoryInteractionType = 0;
    prop->mTransform->mFlag &= ~cDynamicProp::FLAG_MAY_BE_PICKED_UP;
    EXPECT_FALSE(IsPickupCandidate(prop));
    prop->mTransform->mFlag |= cDynamicProp::FLAG_MAY_BE_PICKED_UP;
    prop->mItemDef = &plain;
    EXPECT_FALSE(IsPickupCandidate(prop));
    EXPECT_FALSE(IsPickupCandidate(nullptr));
    // Without a model there is no node: the position stays zero and there is no matrix.
    COORD3 position(1.0f, 2.0f, 3.0f);
    MATRIX44 matrix;
    EXPECT_EQ(GetNodeTransform(*prop, LOCATORTYPE_INTERACT_ICON, position, &matrix, cProp::ANY_NAME), nullptr);
    EXPECT_EQ(position, COORD3(0.0f, 0.0f, 0.0f));
    prop->mItemDef = nullptr;
}

// Items that carry one of the three physical records each.
class cProjectileItem : public cPhysicsItem {
public:
    bool HasProjectileRecord() const override { return true; }
};
class cBounceItem : public cPhysicsItem {
public:
    bool HasBounceRecord() const override { return true; }
};
class cPhysicsInfoItem : public cPhysicsItem {
public:
    bool HasPhysicsInfo() const override { return true; }
};

TEST(PropQueries, AnItemWithPhysicsCarriesAnyOfItsThreePhysicalRecords) {
    gametest::cGameWorld world;
    cEnvironmentManager manager(&world.Scene());
    tDynamicPropParams params;
    params.mName = "Crate";
    cDynamicProp* prop = manager.CreateDynamicProp(params);
    ASSERT_NE(prop, nullptr);
    // A freshly made Crate has no item definition here, and this must be answered with false
    // before any record is asked for.
    EXPECT_FALSE(IsItemWithPhysics(prop));  // no item
    EXPECT_FALSE(IsItemWithPhysics(nullptr));
    cPhysicsItem plain;
    cProjectileItem projectile;
    cBounceItem bounce;
    cPhysicsInfoItem info;
    // The plain item has none of the records and is the control; each of the others has exactly
    // one, so a query that forgot a record would fail on its row.
    const struct {
        const cBaseItem* mItem;
        bool mWithPhysics;
    } cases[] = {{&plain, false}, {&projectile, true}, {&bounce, true}, {&info, true}};
    for (const auto& c : cases) {
        prop->mItemDef = c.mItem;
        EXPECT_EQ(IsItemWithPhysics(prop), c.mWithPhysics);
    }
    // The items above are destroyed before the manager, so the prop lets go of the last one here.
    prop->mItemDef = nullptr;
}

}  // namespace
