// The named bone slots: gameplay names the bones of every actor by one of 61 slots, and each skeleton
// kind has its own bone index for a slot (or none). One table gives both the slot names and the bone
// indices, so the names, the enumeration and the lookup cannot drift apart. The locator types of
// models live here too, beside the other names that animation data and props share.
#pragma once

#include <cstdint>

// Per slot: its name, then the bone index in skeleton kinds 0, 1, 2, 6, 7, 8 and 9 (-1: that skeleton
// has no such bone).
#define BONE_SLOT_TABLE(X)                                     \
    X(BONE_ARROW, 1, 1, 1, 1, 1, 1, 1)                         \
    X(BONE_ROOT, 2, 2, 2, 2, 2, 2, 2)                          \
    X(BONE_PELVIS, 6, 3, 6, 6, 6, 26, 3)                       \
    X(BONE_TRANSROOT, 3, 10, 3, 3, 3, 3, 2)                    \
    X(BONE_SPINE, 4, 11, 4, 4, 4, 4, 4)                        \
    X(BONE_SPINE_1, 5, 12, 5, 5, 5, 5, 5)                      \
    X(BONE_SPINE_2, 15, 13, 15, 15, 15, 35, 6)                 \
    X(BONE_NECK, 23, 14, 23, 23, 23, 36, 7)                    \
    X(BONE_HEAD, 24, 15, 24, 24, 24, 37, 9)                    \
    X(BONE_LEFT_CLAVICLE, 17, 17, 17, 17, 17, 39, 14)          \
    X(BONE_LEFT_UPPERARM, 21, 18, 21, 21, 21, 41, 15)          \
    X(BONE_LEFT_UPPERARM_TWIST, 22, 19, 22, 22, 22, 43, 15)    \
    X(BONE_LEFT_FOREARM, 40, 20, 40, 40, 40, 45, 16)           \
    X(BONE_LEFT_FOREARM_TWIST, 42, 21, 42, 42, 42, 47, 16)     \
    X(BONE_LEFT_HAND, 44, 22, 44, 44, 44, 49, 17)              \
    X(BONE_LEFT_HAND_PROP, 93, 22, 93, 93, 93, 109, 17)        \
    X(BONE_RIGHT_CLAVICLE, 18, 23, 18, 18, 18, 38, 19)         \
    X(BONE_RIGHT_UPPERARM, 19, 24, 19, 19, 19, 40, 20)         \
    X(BONE_RIGHT_UPPERARM_TWIST, 20, 25, 20, 20, 20, 42, 20)   \
    X(BONE_RIGHT_FOREARM, 39, 26, 39, 39, 39, 44, 21)          \
    X(BONE_RIGHT_FOREARM_TWIST, 41, 27, 41, 41, 41, 46, 21)    \
    X(BONE_RIGHT_HAND, 43, 28, 43, 43, 43, 48, 22)             \
    X(BONE_RIGHT_HAND_PROP, 92, 29, 92, 92, 92, 108, 22)       \
    X(BONE_LEFT_THIGH, 7, 4, 7, 7, 7, 31, 25)                  \
    X(BONE_LEFT_CALF, 9, 5, 9, 9, 9, 32, 26)                   \
    X(BONE_LEFT_FOOT, 11, 6, 11, 11, 11, 33, 27)               \
    X(BONE_RIGHT_THIGH, 8, 7, 8, 8, 8, 27, 29)                 \
    X(BONE_RIGHT_CALF, 10, 8, 10, 10, 10, 28, 30)              \
    X(BONE_RIGHT_FOOT, 12, 9, 12, 12, 12, 29, 31)              \
    X(BONE_PROP_RSHOULDER, 94, -1, 94, 94, 94, 22, -1)         \
    X(BONE_BACKPROPBONE, 95, -1, 95, 95, 95, 13, -1)           \
    X(BONE_LEFT_TOE_NUB, 96, -1, 96, 96, 96, 111, -1)          \
    X(BONE_RIGHT_TOE_NUB, 97, -1, 97, 97, 97, 110, -1)         \
    X(BONE_PROP_CHEST, 16, -1, 16, 16, 16, 35, -1)             \
    X(BONE_PROP_PELVIS, 45, -1, 45, 45, 45, 6, 2)              \
    X(BONE_PROP_LEFTHIP, 46, -1, 46, 46, 46, 31, -1)           \
    X(BONE_PROP_RIGHTHIP, 47, -1, 47, 47, 47, 27, -1)          \
    X(BONE_JIGGLE, 16, -1, 16, 16, -1, 35, -1)                 \
    X(BONE_JAW, 58, 16, 58, 58, 58, 50, 10)                    \
    X(BONE_UB_TRANSROOT, 0, -1, 0, 0, 0, 0, -1)                \
    X(BONE_UB_SPINE, 1, -1, 1, 1, 1, 1, -1)                    \
    X(BONE_UB_SPINE_1, 2, -1, 2, 2, 2, 2, -1)                  \
    X(BONE_UB_SPINE_2, 3, -1, 3, 3, 3, 3, -1)                  \
    X(BONE_UB_JIGGLE, 4, -1, -1, 16, -1, 35, -1)               \
    X(BONE_UB_LEFT_CLAVICLE, 5, -1, -1, 17, -1, 39, -1)        \
    X(BONE_UB_RIGHT_CLAVICLE, 6, -1, -1, 18, -1, 38, -1)       \
    X(BONE_UB_RIGHT_UPPERARM, 7, -1, -1, 19, -1, 40, -1)       \
    X(BONE_UB_RIGHT_UPPERARM_TWIST, 8, -1, -1, 20, -1, 42, -1) \
    X(BONE_UB_LEFT_UPPERARM, 9, -1, -1, 21, -1, 41, -1)        \
    X(BONE_UB_LEFT_UPPERARM_TWIST, 10, -1, -1, 22, -1, 43, -1) \
    X(BONE_UB_NECK, 11, -1, -1, 23, -1, 36, -1)                \
    X(BONE_UB_HEAD, 12, -1, -1, 24, -1, 37, -1)                \
    X(BONE_UB_RIGHT_FOREARM, 27, -1, -1, 39, -1, 44, -1)       \
    X(BONE_UB_LEFT_FOREARM, 28, -1, -1, 40, -1, 45, -1)        \
    X(BONE_UB_RIGHT_FOREARM_TWIST, 29, -1, -1, 41, -1, 46, -1) \
    X(BONE_UB_LEFT_FOREARM_TWIST, 30, -1, -1, 42, -1, 47, -1)  \
    X(BONE_UB_RIGHT_HAND, 31, -1, -1, 43, -1, 48, -1)          \
    X(BONE_UB_LEFT_HAND, 32, -1, -1, 44, -1, 49, -1)           \
    X(BONE_UB_RIGHT_HAND_PROP, 75, -1, -1, 92, -1, 108, -1)    \
    X(BONE_UB_LEFT_HAND_PROP, 76, -1, -1, 93, -1, 109, -1)     \
    X(BONE_RIGHT_TOE, 14, -1, 14, 14, 14, 30, -1)

enum eBoneSlot : int32_t {
#define BONE_SLOT_ENUM(name, k0, k1, k2, k6, k7, k8, k9) name,
    BONE_SLOT_TABLE(BONE_SLOT_ENUM)
#undef BONE_SLOT_ENUM
        NUM_BONE_SLOTS
};
static_assert(NUM_BONE_SLOTS == 61);

// The table's columns: kinds 0, 1, 2, 6, 7, 8 and 9.
constexpr int32_t NUM_BONE_SLOT_COLUMNS = 7;
// What the lookup gives for a skeleton kind the table has no column for (3, 4, 5 and above 9).
constexpr int32_t BONE_SLOT_NO_COLUMN = NUM_BONE_SLOTS;

// The bone index of the slot in that skeleton kind's skeleton: -1 when the skeleton has no such bone,
// for kind -1 (no skeleton), for a kind below -1 and for a slot outside 0 .. 60; 61 for kinds 3, 4, 5
// and above 9.
int32_t GetBoneSlotIndex(int32_t skeletonKind, int32_t slot);

// The smallest slot whose bone index in that skeleton kind is the given index (where two slots share
// a bone, the lower slot wins); -1 when none has it and for a kind without a column.
int32_t GetBoneForSkeletonIndex(int32_t skeletonKind, int32_t skeletonIndex);

// "BONE_ARROW" .. "BONE_RIGHT_TOE"; "Invalid Bone" outside 0 .. 60.
const char* GetBoneName(int32_t slot);
// The first slot whose name equals the text with case ignored (state-graph files write bone names in
// any case); NUM_BONE_SLOTS (no bone) for an unknown name or none.
int32_t ParseBoneName(const char* name);

// The 44 locator types of a model, by number: the attachment points that models carry and that
// state-graph files and props name.
// clang-format off
#define LOCATOR_TYPE_TABLE(X) \
    X(INVALID) \
    X(BLOOD_EFFECT_POSITION) \
    X(unused_2) \
    X(unused_3) \
    X(INTERACT_ICON) \
    X(LEFTFRONTSEAT) \
    X(RIGHTFRONTSEAT) \
    X(LEFTBACKSEAT) \
    X(RIGHTBACKSEAT) \
    X(RIGHT_HAND_HOLD_POSITION) \
    X(LEFT_HAND_HOLD_POSITION) \
    X(GUNNER_POSITION) \
    X(TURRET_POSITION) \
    X(LEFTMIDWHEEL) \
    X(RIGHTMIDWHEEL) \
    X(PROJECTILE_LAUNCH_POSITION) \
    X(PARTICLE_EFFECT_POSITION) \
    X(ENGINE_COMPARTMENT) \
    X(WEAPON_ATTACHMENT_POSITION) \
    X(WEAPON_STUCK_IN_ZOMBIE_OFFSET) \
    X(PROP_PICKUP_OFFSET) \
    X(STUCK_IN_WEAPON_OFFSET) \
    X(TAILROTOR) \
    X(DRIVERSEAT) \
    X(COMBOSTATION_STAND_POS) \
    X(POWERTOOL_ANCHOR_POINT_1) \
    X(POWERTOOL_ANCHOR_POINT_2) \
    X(LEFT_HAND_IK_PLACEMENT) \
    X(RIGHT_HAND_IK_PLACEMENT) \
    X(FIXED_PROP_EXTERIOR_POSITION) \
    X(SLICING_NORMAL) \
    X(LEFTFRONTWHEEL_HARDPOINT) \
    X(RIGHTFRONTWHEEL_HARDPOINT) \
    X(LEFTBACKWHEEL_HARDPOINT) \
    X(RIGHTBACKWHEEL_HARDPOINT) \
    X(FRONTWHEEL_HARDPOINT) \
    X(BACKWHEEL_HARDPOINT) \
    X(DOOR_HANDLE) \
    X(AUDIO_MININGCART) \
    X(HEADWEAR_POSITION) \
    X(LEFT_FOOT) \
    X(RIGHT_FOOT) \
    X(COLLISION_DETECTION_START) \
    X(COLLISION_DETECTION_END)
// clang-format on
enum eLocatorType : int32_t {
#define LOCATOR_TYPE_ENUM(name) LOCATORTYPE_##name,
    LOCATOR_TYPE_TABLE(LOCATOR_TYPE_ENUM)
#undef LOCATOR_TYPE_ENUM
        NUM_LOCATOR_TYPES
};
static_assert(NUM_LOCATOR_TYPES == 44);

// "LOCATORTYPE_..." for a type, null outside 0..43.
const char* GetLocatorTypeName(int32_t type);
// The type a text names, compared exactly (case counts); an empty text, "LOCATORTYPE_INVALID" or an
// unknown name give 0.
int32_t GetLocatorTypeFromName(const char* text);
