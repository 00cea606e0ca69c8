// The class tables of the definition families, in the index order the definition files rely on:
// index 0 is the class that "cZombieSpawnRegion" builds. A class that is not built yet keeps its
// name with a null creator, so that a file naming it fails to parse and says so.
#pragma once

#include <cstdint>

#include "source/common/assets/assetfactory.h"

constexpr int32_t ITEM_CLASS_COUNT = 88;
constexpr int32_t WORLD_CLASS_COUNT = 11;
constexpr int32_t LAYOUT_CLASS_COUNT = 15;
constexpr int32_t MISSION_CLASS_COUNT = 78;
constexpr int32_t CINEMATIC_CLASS_COUNT = 55;
constexpr int32_t CAMERA_CLASS_COUNT = 28;
constexpr int32_t BATTLE_CLASS_COUNT = 8;

extern const tAssetClass ITEM_CLASSES[ITEM_CLASS_COUNT];
extern const tAssetClass WORLD_CLASSES[WORLD_CLASS_COUNT];
extern const tAssetClass LAYOUT_CLASSES[LAYOUT_CLASS_COUNT];
extern const tAssetClass MISSION_CLASSES[MISSION_CLASS_COUNT];
extern const tAssetClass CINEMATIC_CLASSES[CINEMATIC_CLASS_COUNT];
extern const tAssetClass CAMERA_CLASSES[CAMERA_CLASS_COUNT];
// The battle placements reuse the world and layout classes and their creators.
extern const tAssetClass BATTLE_CLASSES[BATTLE_CLASS_COUNT];

// The index of a class name in a table, or -1.
constexpr int32_t FindAssetClass(const tAssetClass* table, int32_t count, const char* name) {
    for (int32_t i = 0; i < count; ++i) {
        const char* a = table[i].mName;
        const char* b = name;
        while (*a != '\0' && *a == *b) {
            ++a;
            ++b;
        }
        if (*a == *b) return i;
    }
    return -1;
}
