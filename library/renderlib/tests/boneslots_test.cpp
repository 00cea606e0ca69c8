// The named bone slots: rows of the table per skeleton kind, the kinds without a column, the slot names
// both ways, and slots outside the table.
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
            EXPECT_EQ(GetBoneSlotIndex(KINDS[k], c.mSlot), c.mBones[k])
                << GetBoneSlotName(c.mSlot) << " kind " << KINDS[k];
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
            EXPECT_EQ(GetBoneSlotIndex(1, slot), -1) << GetBoneSlotName(slot);
        else
            EXPECT_GE(GetBoneSlotIndex(1, slot), 0) << GetBoneSlotName(slot);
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
        EXPECT_EQ(GetBoneSlotName(slot), nullptr) << slot;
    }
}

TEST(BoneSlotTest, NamesRoundTripThroughTheSlotNumbers) {
    EXPECT_STREQ(GetBoneSlotName(BONE_ARROW), "BONE_ARROW");
    EXPECT_STREQ(GetBoneSlotName(BONE_UB_RIGHT_UPPERARM_TWIST), "BONE_UB_RIGHT_UPPERARM_TWIST");
    EXPECT_STREQ(GetBoneSlotName(60), "BONE_RIGHT_TOE");
    for (int32_t slot = 0; slot < NUM_BONE_SLOTS; ++slot) EXPECT_EQ(FindBoneSlot(GetBoneSlotName(slot)), slot);
    for (const char* name : {"", "bone_arrow", "BONE_ARROW ", "BONE"}) EXPECT_EQ(FindBoneSlot(name), -1) << name;
    EXPECT_EQ(FindBoneSlot(nullptr), -1);
}

}  // namespace
