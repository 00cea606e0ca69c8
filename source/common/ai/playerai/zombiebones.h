// The zombie skeleton's bone for a common bone id, as the cinematic camera places a target point on
// a zombie's bone.
#pragma once

#include <cstdint>

#include "library/renderlib/common/boneslots.h"

// The zombie skeleton is skeleton kind 1 of the bone slot table.
constexpr int32_t ZOMBIE_SKELETON_KIND = 1;

// The zombie bone index of the common bone id; -1 for a bone the zombie lacks and for an id outside
// 0 to 60.
inline int32_t GetZombieBoneIndex(int32_t id) {
    if (id < 0 || id >= NUM_BONE_SLOTS) return -1;
    return GetBoneSlotIndex(ZOMBIE_SKELETON_KIND, id);
}
