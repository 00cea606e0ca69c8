// The level table's names and the lookup of a level by its name.
#include "source/common/assets/levelnames.h"

#include <cstring>

#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/stringname.h"
#include "library/systemlib/common/textscan.h"

namespace {

// Maps a level id to its names, data file, zone list file and flag word, and maps a name back to
// an id. The id is the row number in parallel tables, so a level added or moved in one table must
// take the same position in the others. Both name tables expand from GM_LEVEL_TABLE and so keep
// the same order, while the file and flag tables are typed by hand. The full-name hashes are built
// on first use and shared by the name lookup and GetLevelNameHashes. The level set tests at the
// end read no table and compare ids directly.
constexpr const char* FULL_NAMES[LEVEL_COUNT] = {
#define GM_LEVEL_FULL_NAME(name) "LEVEL_" #name,
    GM_LEVEL_TABLE(GM_LEVEL_FULL_NAME)
#undef GM_LEVEL_FULL_NAME
};

// Id 0 has no short name.
constexpr const char* ShortName(const char* name) {
    // Each && stops at the first mismatch, so a name shorter than four characters is not read past
    // its terminator. The final '\0' test keeps a longer name that merely starts with NONE.
    return (name[0] == 'N' && name[1] == 'O' && name[2] == 'N' && name[3] == 'E' && name[4] == '\0') ? "" : name;
}
// Longest name the lookup examines, not counting the terminator.
constexpr int32_t MAX_NAME_LENGTH = 127;

// Hashing in the constructor lets one static object fill the whole array when it is created.
struct tFullNameHashes {
    uint32_t mHashes[LEVEL_COUNT];
    tFullNameHashes() {
        for (int32_t i = 0; i < LEVEL_COUNT; ++i) mHashes[i] = HashTextCrc(FULL_NAMES[i]);
    }
};

// HashTextCrc of every full name, in id order, worked out once (and safely when the loader thread
// asks first).
const uint32_t* FullNameHashes() {
    // C++ runs a function-local static's initialiser once, and other threads arriving meanwhile
    // wait for it, so no caller sees a half-filled array.
    static const tFullNameHashes hashes;
    return hashes.mHashes;
}

}  // namespace

// ShortName is constexpr, so these pointers are constants and can be read even while other static
// objects are being constructed.
const char* const LEVEL_SHORT_NAMES[LEVEL_COUNT] = {
#define GM_LEVEL_SHORT_NAME(name) ShortName(#name),
    GM_LEVEL_TABLE(GM_LEVEL_SHORT_NAME)
#undef GM_LEVEL_SHORT_NAME
};

// Gives "" for id 0 and for ids outside the table, so the result is never null.
const char* GetLevelShortName(int32_t id) {
    if (id <= LEVEL_NONE || id >= LEVEL_COUNT) return "";
    return LEVEL_SHORT_NAMES[id];
}

// Unlike the short-name getter, this one returns null outside the table and accepts id 0, so
// callers must check the pointer before using it.
const char* GetLevelName(int32_t id) {
    if (id < 0 || id >= LEVEL_COUNT) return nullptr;
    return FULL_NAMES[id];
}

// Tries short names first, ignoring case, then full names by hash. A length of zero or less means
// the name runs to its terminator. LEVEL_NONE is the answer for a null, empty or unknown name as
// well as for the none level itself, so callers can't tell these apart.
int32_t GetLevelIdFromName(const char* name, int32_t length) {
    if (name == nullptr) return LEVEL_NONE;
    char text[MAX_NAME_LENGTH + 1];
    // The size includes room for the terminator: length 5 gives 6, length 0 gives 128, and length
    // 300 gives 301, which the next line cuts to 128.
    const size_t size = length > 0 ? static_cast<size_t>(length) + 1 : sizeof(text);
    SafeStrCopy(text, name, size < sizeof(text) ? size : sizeof(text));
    if (text[0] == '\0') return LEVEL_NONE;
    const int32_t textLength = static_cast<int32_t>(std::strlen(text));
    // Starts after LEVEL_NONE because that row's short name is empty.
    for (int32_t id = LEVEL_NONE + 1; id < LEVEL_COUNT; ++id) {
        const char* shortName = LEVEL_SHORT_NAMES[id];
        // Lengths must agree first, so a text that is only the beginning of a short name can't
        // match it.
        if (static_cast<int32_t>(std::strlen(shortName)) == textLength && CompareTextNoCase(text, shortName, 0) == 0)
            return id;
    }
    // Settles the none level here, since both loops skip its row.
    if (std::strcmp(text, "NONE") == 0 || std::strcmp(text, "LEVEL_NONE") == 0) return LEVEL_NONE;
    // Full names are compared by hash alone, with no text check afterwards, so the lowest id with
    // an equal hash wins.
    const uint32_t hash = HashTextCrc(text);
    const uint32_t* hashes = FullNameHashes();
    for (int32_t id = LEVEL_NONE + 1; id < LEVEL_COUNT; ++id)
        if (hashes[id] == hash) return id;
    return LEVEL_NONE;
}

// The data file of each level id, which names its layout and world files; the test levels share one.
const char* const LEVEL_DATA_FILE_NAMES[LEVEL_DATA_FILE_COUNT] = {
    "",
    "corvane_casino.txt",
    "arena_backstage.txt",
    "arena_kcot.txt",
    "arena_stadium.txt",
    "arena_stadium.txt",
    "maremont_casino.txt",
    "gs_biketutorial.txt",
    "gs_bountyhunter.txt",
    "gs_lawnmower.txt",
    "gs_hattrick.txt",
    "gs_elkhorn.txt",
    "crestfield.txt",
    "gs_pike.txt",
    "prologue.txt",
    "prologue_bowling.txt",
    "prologue_department.txt",
    "prologue_menu.txt",
    "prologue_safehouse.txt",
    "gs_hamstroball.txt",
    "gs_shootinggallery.txt",
    "gs_stickit.txt",
    "gs_wheelbarrow.txt",
    "gs_tank.txt",
    "boss_battles_second.txt",
    "boss_battle_gunship.txt",
    "boss_battle_KCOT.txt",
    "boss_battle_train.txt",
    "food_barn.txt",
    "glimmer_exterior.txt",
    "laboratory.txt",
    "lighting.txt",
    "main_menu.txt",
    "rooftop_maremont.txt",
    "rooftop_hotel.txt",
    "rooftop_crown.txt",
    "rooftop_safehouse.txt",
    "rooftop_theater.txt",
    "rooftop_zovuzir.txt",
    "crown_point.txt",
    "safehouse.txt",
    "safehouse_poker.txt",
    "south_plaza.txt",
    "tape_die.txt",
    "kcot_battle.txt",
    "train_chase_b.txt",
    "underground.txt",
    "zovuzir_casino.txt",
    "x_maremont_casino.txt",
    "x_audio_zoo.txt",
    "x_clothing.txt",
    "x_glimmer_rooftop.txt",
    "x_gameplay_metrics_box.txt",
    "x_gameplay_zoo.txt",
    "x_metrics_box.txt",
    "x_crestfield_mall.txt",
    "x_prologue.txt",
    "x_crown_point.txt",
    "x_rooftop_maremont.txt",
    "x_rooftop_hotel.txt",
    "x_rooftop_crown.txt",
    "x_rooftop_safehouse.txt",
    "x_rooftop_theater.txt",
    "x_rooftop_zovuzir.txt",
    "x_shader_zoo.txt",
    "x_survivor_box.txt",
    "x_tape_die.txt",
    // the sixteen test levels
    "testlevel.txt",
    "testlevel.txt",
    "testlevel.txt",
    "testlevel.txt",
    "testlevel.txt",
    "testlevel.txt",
    "testlevel.txt",
    "testlevel.txt",
    "testlevel.txt",
    "testlevel.txt",
    "testlevel.txt",
    "testlevel.txt",
    "testlevel.txt",
    "testlevel.txt",
    "testlevel.txt",
    "testlevel.txt",
    "",
};

// The zone list file of each level id, under "data/models/environment/"; id 0 has none.
const char* const LEVEL_ZONE_LIST_FILES[LEVEL_COUNT] = {
    "",
    "corvane_casino/zonelist.big",
    "arena_backstage/zonelist.big",
    "arena_stadium/zonelist_minigames.big",
    "arena_stadium/zonelist_minigames.big",
    "arena_stadium/zonelist.big",
    "maremont_casino/zonelist.big",
    "arena_stadium/zonelist_minigames.big",
    "arena_stadium/zonelist.big",
    "arena_stadium/zonelist_minigames.big",
    "arena_stadium/zonelist_minigames.big",
    "arena_stadium/zonelist_minigames.big",
    "crestfield_mall/zonelist.big",
    "arena_stadium/zonelist_minigames.big",
    "prologue/zonelist.big",
    "prologue_bowling/zonelist.big",
    "prologue_department/zonelist.big",
    "prologue_menu/zonelist.big",
    "prologue/zonelist.big",
    "arena_stadium/zonelist_minigames.big",
    "arena_stadium/zonelist_minigames.big",
    "arena_stadium/zonelist_minigames.big",
    "arena_stadium/zonelist_minigames.big",
    "arena_stadium/zonelist.big",
    "boss_battles_second/zonelist.big",
    "boss_battle_gunship/zonelist.big",
    "boss_battle_KCOT/zonelist.big",
    "boss_battle_train/zonelist.big",
    "food_barn/zonelist.big",
    "glimmer_exterior/zonelist.big",
    "laboratory/zonelist.big",
    "lighting/zonelist.big",
    "main_menu/zonelist.big",
    "glimmer_exterior/zonelist.big",
    "glimmer_exterior/zonelist_rooftop_hotel.big",
    "glimmer_exterior/zonelist.big",
    "glimmer_exterior/zonelist.big",
    "glimmer_exterior/zonelist.big",
    "glimmer_exterior/zonelist_rooftop_zovuzir.big",
    "crown_point/zonelist.big",
    "safehouse/zonelist.big",
    "safehouse/zonelist_safehouse_poker.big",
    "south_plaza/zonelist.big",
    "tape_die/zonelist.big",
    "arena_stadium/zonelist_kcot_battle.big",
    "boss_battle_train_chase_b/zonelist.big",
    "underground/zonelist.big",
    "zovuzir_casino/zonelist.big",
    "x_maremont_casino/zonelist.big",
    "x_audio_zoo/zonelist.big",
    "x_clothing/zonelist.big",
    "x_glimmer_rooftop/zonelist.big",
    "x_gameplay_metrics_box/zonelist.big",
    "x_gameplay_zoo/zonelist.big",
    "x_metrics_box/zonelist.big",
    "x_crestfield_mall/zonelist.big",
    "x_prologue/zonelist.big",
    "x_crown_point/zonelist.big",
    "x_rooftop_maremont/zonelist.big",
    "x_rooftop_hotel/zonelist.big",
    "x_rooftop_crown/zonelist.big",
    "x_rooftop_safehouse/zonelist.big",
    "x_rooftop_theater/zonelist.big",
    "x_rooftop_zovuzir/zonelist.big",
    "x_shader_zoo/zonelist.big",
    "x_survivor_box/zonelist.big",
    "x_tape_die/zonelist.big",
    "testlevel_01/zonelist.big",
    "testlevel_02/zonelist.big",
    "testlevel_03/zonelist.big",
    "testlevel_04/zonelist.big",
    "testlevel_05/zonelist.big",
    "testlevel_06/zonelist.big",
    "testlevel_07/zonelist.big",
    "testlevel_08/zonelist.big",
    "testlevel_09/zonelist.big",
    "testlevel_10/zonelist.big",
    "testlevel_11/zonelist.big",
    "testlevel_12/zonelist.big",
    "testlevel_13/zonelist.big",
    "testlevel_14/zonelist.big",
    "testlevel_15/zonelist.big",
    "testlevel_16/zonelist.big",
};

// An id outside the table yields "", the same as id 0, so an empty result means there is no zone
// list to load.
const char* GetLevelZoneListFile(int32_t id) { return IsLevelIdInTable(id) ? LEVEL_ZONE_LIST_FILES[id] : ""; }

// The array holds LEVEL_COUNT entries indexed by id. It is static storage that lasts for the whole
// run, so callers must not free it.
const uint32_t* GetLevelNameHashes() { return FullNameHashes(); }

// Checks against LEVEL_DATA_FILE_COUNT rather than LEVEL_COUNT, because this table has one more
// row, an empty one after the test levels.
const char* GetLevelDataFileName(int32_t id) {
    if (id < 0 || id >= LEVEL_DATA_FILE_COUNT) return "";
    return LEVEL_DATA_FILE_NAMES[id];
}

// ---- Flag words and level sets ----

namespace {

// By id; the sixteen test levels load the skybox.
// clang-format off
constexpr uint8_t LEVEL_FLAG_WORDS[LEVEL_COUNT] = {
    0,    0,    0x02, 0,    0,    0,    0x02, 0,    0,    0,    0,    0,    0x02, 0,    0x02, 0x02, 0x02,
    0x02, 0x02, 0,    0,    0,    0,    0,    0,    0,    0,    0,    0x02, 0x12, 0,    0,    0x02, 0x12,
    0x12, 0x12, 0x12, 0x12, 0x12, 0x02, 0,    0,    0x02, 0x02, 0,    0,    0x02, 0,    0x02, 0,    0,
    0x02, 0,    0,    0,    0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x12, 0,    0x02, 0x02,
    0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02,
};
// clang-format on

}  // namespace

// The result is a set of bits to be tested with a mask: id 29 gives 0x12, which is 0x10 and 0x02
// together. Ids outside the table have no bits set.
uint32_t GetLevelFlags(int32_t id) { return IsLevelIdInTable(id) ? LEVEL_FLAG_WORDS[id] : 0u; }

// These literal ids depend on the table order, so inserting a level before id 23 means renumbering
// them. Id 7 is left out although its data file also starts with gs_; IsArenaLevel adds it.
bool IsArenaMinigameLevel(int32_t id) { return (id >= 8 && id <= 11) || id == 13 || (id >= 19 && id <= 23); }

// Covers the levels whose zone list lies under arena_stadium/. Id 2, arena_backstage, has its own
// folder and is not included.
bool IsArenaLevel(int32_t id) {
    return id == 3 || id == 4 || id == 5 || id == 7 || IsArenaMinigameLevel(id) || id == LEVEL_KCOT_BATTLE;
}

// Compares named ids, so unlike the arena tests it holds no literal row numbers to renumber.
bool IsCasinoLevel(int32_t id) {
    return id == LEVEL_CORVANE_CASINO || id == LEVEL_MAREMONT_CASINO || id == LEVEL_ZOVUZIR_CASINO;
}
