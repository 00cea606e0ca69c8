// The named bone slots: rows of the table per skeleton kind, the kinds without a column, the slot names
// both ways, skeleton indices back to slots, slots outside the table, and the locator type names.
#include "library/renderlib/common/boneslots.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The skeleton kinds that have a column, in column order.
constexpr int32_t KINDS[] = {0, 1, 2, 6, 7, 8, 9};

TEST(BoneSlotTest, RowsGiveEachKindsBone) {
    struct tCase {
        int32_t mSlot;
        int32_t mBones[7];
    };
    const tCase cases[] = {
        {BONE_ARROW, {1, 1, 1, 1, 1, 1, 1}},
        {BONE_PELVIS, {6, 3, 6, 6, 6, 26, 3}},
        {BONE_LEFT_HAND_PROP, {93, 22, 93, 93, 93, 109, 17}},
        {BONE_PROP_PELVIS, {45, -1, 45, 45, 45, 6, 2}},
        {BONE_JIGGLE, {16, -1, 16, 16, -1, 35, -1}},
        {BONE_JAW, {58, 16, 58, 58, 58, 50, 10}},
        {BONE_UB_JIGGLE, {4, -1, -1, 16, -1, 35, -1}},
        {BONE_UB_LEFT_HAND_PROP, {76, -1, -1, 93, -1, 109, -1}},
        {BONE_RIGHT_TOE, {14, -1, 14, 14, 14, 30, -1}},
    };
    for (const tCase& c : cases)
        for (int32_t k = 0; k < 7; ++k)
            EXPECT_EQ(GetBoneSlotIndex(KINDS[k], c.mSlot), c.mBones[k]) << GetBoneName(c.mSlot) << " kind " << KINDS[k];
}

TEST(BoneSlotTest, UpperBodyRootSlotsAreTheFirstFourBonesWhereverTheyExist) {
    for (int32_t slot = BONE_UB_TRANSROOT; slot <= BONE_UB_SPINE_2; ++slot)
        for (int32_t kind : KINDS) {
            const int32_t bone = GetBoneSlotIndex(kind, slot);
            if (kind == 1 || kind == 9)
                EXPECT_EQ(bone, -1) << slot << " kind " << kind;
            else
                EXPECT_EQ(bone, slot - BONE_UB_TRANSROOT) << slot << " kind " << kind;
        }
}

TEST(BoneSlotTest, KindOneHasNoPropOrUpperBodyBones) {
    for (int32_t slot = 0; slot < NUM_BONE_SLOTS; ++slot) {
        const bool none = (slot >= BONE_PROP_RSHOULDER && slot <= BONE_JIGGLE) || slot >= BONE_UB_TRANSROOT;
        if (none)
            EXPECT_EQ(GetBoneSlotIndex(1, slot), -1) << GetBoneName(slot);
        else
            EXPECT_GE(GetBoneSlotIndex(1, slot), 0) << GetBoneName(slot);
    }
}

TEST(BoneSlotTest, KindsWithoutAColumnAndOutOfRangeArguments) {
    for (int32_t slot = 0; slot < NUM_BONE_SLOTS; ++slot) {
        for (int32_t kind : {3, 4, 5, 10, 1000}) EXPECT_EQ(GetBoneSlotIndex(kind, slot), 61) << kind;
        EXPECT_EQ(GetBoneSlotIndex(-1, slot), -1);
        EXPECT_EQ(GetBoneSlotIndex(-2, slot), -1);
    }
    // A slot outside the table reads nothing past it.
    for (int32_t slot : {-1, 61, 1 << 30}) {
        EXPECT_EQ(GetBoneSlotIndex(0, slot), -1) << slot;
        EXPECT_EQ(GetBoneSlotIndex(9, slot), -1) << slot;
        EXPECT_STREQ(GetBoneName(slot), "Invalid Bone") << slot;
    }
}

TEST(BoneSlotTest, NamesRoundTripThroughTheSlotNumbers) {
    EXPECT_STREQ(GetBoneName(BONE_ARROW), "BONE_ARROW");
    EXPECT_STREQ(GetBoneName(BONE_UB_RIGHT_UPPERARM_TWIST), "BONE_UB_RIGHT_UPPERARM_TWIST");
    EXPECT_STREQ(GetBoneName(60), "BONE_RIGHT_TOE");
    for (int32_t slot = 0; slot < NUM_BONE_SLOTS; ++slot) EXPECT_EQ(ParseBoneName(GetBoneName(slot)), slot);
    // Files write bone names in any case.
    EXPECT_EQ(ParseBoneName("bone_right_hand_prop"), BONE_RIGHT_HAND_PROP);
    EXPECT_EQ(ParseBoneName("Bone_Ub_Spine_1"), BONE_UB_SPINE_1);
    for (const char* name : {"", "BONE_ARROW ", "BONE", "BONE_RIGHT_HAND_PROPS", "Invalid Bone"})
        EXPECT_EQ(ParseBoneName(name), NUM_BONE_SLOTS) << name;
    EXPECT_EQ(ParseBoneName(nullptr), NUM_BONE_SLOTS);
}

TEST(BoneSlotTest, SkeletonIndicesMapBackToTheLowestSlot) {
    struct tCase {
        int32_t mKind;
        int32_t mIndex;
        int32_t mSlot;
    };
    const tCase cases[] = {
        {0, 16, BONE_PROP_CHEST},  // shared with BONE_JIGGLE: the lower slot wins
        {0, 1, BONE_ARROW},        // shared with BONE_UB_SPINE
        {0, 76, BONE_UB_LEFT_HAND_PROP},
        {9, 2, BONE_ROOT},  // BONE_TRANSROOT and BONE_PROP_PELVIS share it too
        {8, 35, BONE_SPINE_2},
        {1, 30, -1},  // kind 1 has no bone 30
        {0, -1, -1},  // a missing bone is no index
        {0, 1000, -1},
        {3, 2, -1},  // kinds without a column
        {-1, 2, -1},
        {10, 2, -1},
    };
    for (const tCase& c : cases)
        EXPECT_EQ(GetBoneForSkeletonIndex(c.mKind, c.mIndex), c.mSlot) << c.mKind << " / " << c.mIndex;
    // Every bone a slot has leads back to a slot with that same bone, never a higher one.
    for (int32_t kind : KINDS)
        for (int32_t slot = 0; slot < NUM_BONE_SLOTS; ++slot) {
            const int32_t index = GetBoneSlotIndex(kind, slot);
            if (index < 0) continue;
            const int32_t back = GetBoneForSkeletonIndex(kind, index);
            EXPECT_LE(back, slot) << kind << " / " << slot;
            EXPECT_EQ(GetBoneSlotIndex(kind, back), index) << kind << " / " << slot;
        }
}

TEST(LocatorTypeTest, NamesAreExactAndUnknownsAreInvalid) {
    EXPECT_EQ(NUM_LOCATOR_TYPES, 44);
    EXPECT_STREQ(GetLocatorTypeName(LOCATORTYPE_LEFT_FOOT), "LOCATORTYPE_LEFT_FOOT");
    EXPECT_EQ(GetLocatorTypeName(-1), nullptr);
    EXPECT_EQ(GetLocatorTypeName(NUM_LOCATOR_TYPES), nullptr);
    for (int32_t type = 0; type < NUM_LOCATOR_TYPES; ++type)
        EXPECT_EQ(GetLocatorTypeFromName(GetLocatorTypeName(type)), type);
    EXPECT_EQ(GetLocatorTypeFromName("LOCATORTYPE_LEFT_FOOT"), 40);
    // Unlike bone names, the comparison keeps case.
    for (const char* name :
         {"LOCATORTYPE_left_foot", "locatortype_left_foot", "", "LOCATORTYPE_INVALID", "LOCATORTYPE_LEFT_FOOT "})
        EXPECT_EQ(GetLocatorTypeFromName(name), LOCATORTYPE_INVALID) << name;
    EXPECT_EQ(GetLocatorTypeFromName(nullptr), LOCATORTYPE_INVALID);
}

}  // namespace
