// The one table of level ids and names. Every level is numbered by it: definitions name levels by
// text, saves and events carry the id, and the id keys each level's files.
#pragma once

#include <cstdint>

// Id order is fixed; 67 to 82 are the developer test levels.
// clang-format off
#define GM_LEVEL_TABLE(X)                                                                                           \
    X(NONE) X(CORVANE_CASINO) X(ARENA_BACKSTAGE) X(ARENA_KCOT) X(ARENA_MINIGAMES) X(ARENA_STADIUM)                 \
    X(MAREMONT_CASINO) X(BIKETUTORIAL) X(BOUNTYHUNTER) X(LAWNMOWER) X(MADHATTER) X(ELKHORN) X(CRESTFIELD) X(PIKE)  \
    X(PROLOGUE) X(PROLOGUE_BOWLING) X(PROLOGUE_DEPARTMENT) X(PROLOGUE_MENU) X(PROLOGUE_SAFEHOUSE) X(HAMSTROBALL)    \
    X(SHOOTINGGALLERY) X(STICK_IT) X(WHEELBARROW) X(TANK) X(BOSSBATTLES_SECOND) X(BOSSBATTLE_GUNSHIP)               \
    X(BOSSBATTLE_KCOT) X(BOSSBATTLE_TRAIN) X(FOOD_BARN) X(GLIMMER_EXTERIOR) X(LABORATORY) X(LIGHTINGTEST)          \
    X(MAIN_MENU) X(ROOFTOP_MAREMONT) X(ROOFTOP_HOTEL) X(ROOFTOP_CROWN) X(ROOFTOP_SAFEHOUSE) X(ROOFTOP_THEATER)     \
    X(ROOFTOP_ZOVUZIR) X(CROWN_POINT) X(SAFEHOUSE) X(SAFEHOUSE_POKER) X(SOUTH_PLAZA) X(TAPE_DIE) X(KCOT_BATTLE)     \
    X(TRAIN_CHASE_B) X(UNDERGROUND) X(ZOVUZIR_CASINO) X(X_MAREMONT_CASINO) X(X_AUDIO_ZOO) X(X_CLOTHING)             \
    X(X_GLIMMER_ROOFTOP) X(X_GAMEPLAY_METRICS_BOX) X(X_GAMEPLAY_ZOO) X(X_METRICS_BOX) X(X_CRESTFIELD_MALL)         \
    X(X_PROLOGUE) X(X_CROWN_POINT) X(X_ROOFTOP_MAREMONT) X(X_ROOFTOP_HOTEL) X(X_ROOFTOP_CROWN)                     \
    X(X_ROOFTOP_SAFEHOUSE) X(X_ROOFTOP_THEATER) X(X_ROOFTOP_ZOVUZIR) X(X_SHADER_ZOO) X(X_SURVIVOR_BOX)             \
    X(X_TAPE_DIE) X(TESTLEVEL_01) X(TESTLEVEL_02) X(TESTLEVEL_03) X(TESTLEVEL_04) X(TESTLEVEL_05) X(TESTLEVEL_06)  \
    X(TESTLEVEL_07) X(TESTLEVEL_08) X(TESTLEVEL_09) X(TESTLEVEL_10) X(TESTLEVEL_11) X(TESTLEVEL_12)                \
    X(TESTLEVEL_13) X(TESTLEVEL_14) X(TESTLEVEL_15) X(TESTLEVEL_16)
// clang-format on

enum eLevelId : int32_t {
#define GM_LEVEL_ID(name) LEVEL_##name,
    GM_LEVEL_TABLE(GM_LEVEL_ID)
#undef GM_LEVEL_ID
};

constexpr int32_t LEVEL_COUNT = LEVEL_TESTLEVEL_16 + 1;

static_assert(LEVEL_COUNT == 83, "the level table has 83 ids");

// The names without "LEVEL_", in id order; id 0's is empty.
extern const char* const LEVEL_SHORT_NAMES[LEVEL_COUNT];

// The name without "LEVEL_" (empty for id 0 and for ids outside the table).
const char* GetLevelShortName(int32_t id);
// The full name ("LEVEL_MAIN_MENU"); "LEVEL_NONE" for id 0; null outside the table.
const char* GetLevelName(int32_t id);
// A name's level id: a short name ignoring case, else the full name exactly (compared by its
// HashTextCrc); an empty name, "NONE", "LEVEL_NONE" and unknown names give 0. The name is the first
// length characters (0: up to the terminator).
int32_t GetLevelIdFromName(const char* name, int32_t length = 0);

// True for the ids of the table, 0 (none) included.
constexpr bool IsLevelIdInTable(int32_t id) { return id >= 0 && id < LEVEL_COUNT; }

// The level's flag word: the low four bits give the sky kind (0 none, 2 the skybox and the sun),
// LEVEL_FLAG_EXTERIOR marks the exterior and rooftop levels. 0 for ids outside the table.
constexpr uint32_t LEVEL_FLAG_SKY_MASK = 0x0F;
constexpr uint32_t LEVEL_SKY_SKYBOX = 2;
constexpr uint32_t LEVEL_FLAG_EXTERIOR = 0x10;
uint32_t GetLevelFlags(int32_t id);
inline uint32_t GetLevelFlagTableEntry(int32_t id) { return GetLevelFlags(id); }

// The level's zone list file under "data/models/environment/" ("glimmer_exterior/zonelist.big");
// empty for id 0 and ids outside the table.
extern const char* const LEVEL_ZONE_LIST_FILES[LEVEL_COUNT];
const char* GetLevelZoneListFile(int32_t id);
// HashTextCrc of the 83 full names in id order, "LEVEL_NONE" first.
const uint32_t* GetLevelNameHashes();

// The arenas, the minigame levels played in them and the arena battle: 3, 4, 5, 7 to 11, 13, 19 to 23, 44.
bool IsArenaLevel(int32_t id);
// The minigame levels that are played inside the minigame arena: 8 to 11, 13, 19 to 23.
bool IsArenaMinigameLevel(int32_t id);
// The casinos: 1, 6 and 47.
bool IsCasinoLevel(int32_t id);

// One data file name per level id and one more, empty, after the last.
constexpr int32_t LEVEL_DATA_FILE_COUNT = LEVEL_COUNT + 1;
extern const char* const LEVEL_DATA_FILE_NAMES[LEVEL_DATA_FILE_COUNT];
// The level's data file name ("corvane_casino.txt"); empty for id 0 and ids outside the table.
const char* GetLevelDataFileName(int32_t id);
// The base name the level's bulk archive is named from: its data file name.
inline const char* GetLevelBaseName(int32_t id) { return GetLevelDataFileName(id); }
