// The model slot table of the players' clothing and the resolution of a part to the slot it loads
// into; free of the render side, so the database reader stands alone.
#include "source/common/ai/clothingmanager/clothingmodelslots.h"

namespace {

constexpr int32_t NO_SLOT = CLOTHING_PART_NONE;
constexpr tClothingModelSlotInfo MODEL_SLOTS[NUM_CLOTHING_MODEL_SLOTS + 1] = {
    {"CLOTHING_PART_HEADWEAR", 0x1, 422, 11, 10, NO_SLOT},   {"CLOTHING_PART_HEAD", 0x2, 174, 8, 7, NO_SLOT},
    {"CLOTHING_PART_FACEWEAR", 0x4, 130, 9, 8, NO_SLOT},     {"CLOTHING_PART_CHEST", 0x38, 296, 5, 12, NO_SLOT},
    {"CLOTHING_PART_HANDS", 0xc0, 195, 10, 9, NO_SLOT},      {"CLOTHING_PART_LEGS", 0x1f00, 229, NO_SLOT, 12, NO_SLOT},
    {"CLOTHING_PART_FEET", 0x6000, 232, 12, 11, NO_SLOT},    {"CLOTHING_GROUP_ALL", 0x7fff, 0, NO_SLOT, NO_SLOT, 1},
    {"CLOTHING_GROUP_FwHaHwFeCL", 0x7ffd, 0, NO_SLOT, 7, 2}, {"CLOTHING_GROUP_HaHwFeCL", 0x7ff9, 0, NO_SLOT, 8, 4},
    {"CLOTHING_GROUP_HwFeCL", 0x7f39, 0, NO_SLOT, 9, 0},     {"CLOTHING_GROUP_FeCL", 0x7f38, 0, NO_SLOT, 10, 6},
    {"CLOTHING_GROUP_CL", 0x1f38, 0, NO_SLOT, 11, 3},        {"CLOTHING_PART_NONE", 0, 0, NO_SLOT, NO_SLOT, NO_SLOT},
};

const tClothingModelSlotInfo& Slot(int32_t slot) {
    return MODEL_SLOTS[slot >= 0 && slot < NUM_CLOTHING_MODEL_SLOTS ? slot : NO_SLOT];
}

// Whether the coverage runs past the part's slot into the slots beside it, sibling by sibling down
// the tree, until it ends in a slot with no children.
bool SpansGroup(int32_t part, uint32_t coverage) {
    int32_t i = Slot(part).mSibling == NO_SLOT ? int32_t(CLOTHING_PART_CHEST) : part;
    // Bounded by the tree's depth: every step goes down one level.
    for (int32_t steps = 0; steps <= NUM_CLOTHING_MODEL_SLOTS && (coverage & Slot(i).mMask) != 0; ++steps) {
        const int32_t sibling = Slot(i).mSibling;
        i = Slot(sibling).mChild;
        if ((coverage & Slot(sibling).mMask) == 0) return false;
        if (i == NO_SLOT) return true;
    }
    return false;
}

}  // namespace

const tClothingModelSlotInfo& GetClothingModelSlotInfo(int32_t slot) { return Slot(slot); }

int32_t ResolveClothingModelSlot(int32_t part, uint32_t coverage) {
    if (part < 0 || part > CLOTHING_PART_FEET) return NO_SLOT;
    coverage &= 0x7fff;
    if ((coverage & ~Slot(part).mMask) == 0 || !SpansGroup(part, coverage)) return part;
    int32_t slot = Slot(part).mParent;
    for (int32_t steps = 0; steps < NUM_CLOTHING_MODEL_SLOTS; ++steps) {
        const int32_t parent = Slot(slot).mParent;
        if (parent == NO_SLOT || (coverage & Slot(Slot(parent).mChild).mMask) == 0) break;
        slot = parent;
    }
    return slot;
}
