// The bone slot table and its names, both made from the one slot list.
#include "library/renderlib/common/boneslots.h"

#include <cstring>

#include "library/systemlib/common/textscan.h"

namespace {

constexpr int32_t BONE_SLOT_INDICES[NUM_BONE_SLOTS][NUM_BONE_SLOT_COLUMNS] = {
#define BONE_SLOT_ROW(name, k0, k1, k2, k6, k7, k8, k9) {k0, k1, k2, k6, k7, k8, k9},
    BONE_SLOT_TABLE(BONE_SLOT_ROW)
#undef BONE_SLOT_ROW
};

constexpr const char* BONE_SLOT_NAMES[NUM_BONE_SLOTS] = {
#define BONE_SLOT_NAME(name, k0, k1, k2, k6, k7, k8, k9) #name,
    BONE_SLOT_TABLE(BONE_SLOT_NAME)
#undef BONE_SLOT_NAME
};

// The column of a skeleton kind, -1 for a kind with none.
constexpr int32_t GetBoneSlotColumn(int32_t skeletonKind) {
    if (skeletonKind >= 0 && skeletonKind <= 2) return skeletonKind;
    if (skeletonKind >= 6 && skeletonKind <= 9) return skeletonKind - 3;
    return -1;
}

static_assert(BONE_SLOT_INDICES[BONE_PELVIS][5] == 26 && BONE_SLOT_INDICES[BONE_RIGHT_TOE][6] == -1);

}  // namespace

int32_t GetBoneSlotIndex(int32_t skeletonKind, int32_t slot) {
    if (skeletonKind < 0) return -1;
    const int32_t column = GetBoneSlotColumn(skeletonKind);
    if (column < 0) return BONE_SLOT_NO_COLUMN;
    // Callers are meant to pass 0 .. 60; a slot outside would read past the table.
    if (slot < 0 || slot >= NUM_BONE_SLOTS) return -1;
    return BONE_SLOT_INDICES[slot][column];
}

int32_t GetBoneForSkeletonIndex(int32_t skeletonKind, int32_t skeletonIndex) {
    const int32_t column = GetBoneSlotColumn(skeletonKind);
    if (column < 0) return -1;
    // -1 marks a missing bone in the table, so it never matches.
    if (skeletonIndex < 0) return -1;
    for (int32_t slot = 0; slot < NUM_BONE_SLOTS; ++slot)
        if (BONE_SLOT_INDICES[slot][column] == skeletonIndex) return slot;
    return -1;
}

const char* GetBoneName(int32_t slot) {
    return slot >= 0 && slot < NUM_BONE_SLOTS ? BONE_SLOT_NAMES[slot] : "Invalid Bone";
}

int32_t ParseBoneName(const char* name) {
    if (name == nullptr) return NUM_BONE_SLOTS;
    for (int32_t slot = 0; slot < NUM_BONE_SLOTS; ++slot)
        if (CompareTextNoCase(BONE_SLOT_NAMES[slot], name, 0) == 0) return slot;
    return NUM_BONE_SLOTS;
}

// ---- Locator types ----

namespace {
constexpr const char* LOCATOR_TYPE_NAMES[NUM_LOCATOR_TYPES] = {
#define LOCATOR_TYPE_NAME(name) "LOCATORTYPE_" #name,
    LOCATOR_TYPE_TABLE(LOCATOR_TYPE_NAME)
#undef LOCATOR_TYPE_NAME
};
}  // namespace

const char* GetLocatorTypeName(int32_t type) {
    return type >= 0 && type < NUM_LOCATOR_TYPES ? LOCATOR_TYPE_NAMES[type] : nullptr;
}

int32_t GetLocatorTypeFromName(const char* text) {
    if (text == nullptr) return LOCATORTYPE_INVALID;
    for (int32_t type = 0; type < NUM_LOCATOR_TYPES; ++type)
        if (std::strcmp(text, LOCATOR_TYPE_NAMES[type]) == 0) return type;
    return LOCATORTYPE_INVALID;
}
