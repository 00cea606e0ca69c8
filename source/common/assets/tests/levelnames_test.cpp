// The level table: named ids and the lookup of a level by its short or full name.
#include "source/common/assets/levelnames.h"

#include <gtest/gtest.h>

namespace {

TEST(LevelNamesTest, NamedIdsKeepTheirPlaces) {
    // Ids are positions in the name table, so inserting or removing a row shifts the ids behind
    // it. The checks at 4, 32, 54 and 66 would show such a shift.
    EXPECT_EQ(LEVEL_COUNT, 83);
    EXPECT_STREQ(GetLevelShortName(LEVEL_NONE), "");
    EXPECT_STREQ(LEVEL_SHORT_NAMES[0], "");
    EXPECT_EQ(LEVEL_ARENA_MINIGAMES, 4);
    EXPECT_EQ(LEVEL_MAIN_MENU, 32);
    EXPECT_EQ(LEVEL_X_METRICS_BOX, 54);
    EXPECT_STREQ(GetLevelShortName(66), "X_TAPE_DIE");
    EXPECT_STREQ(GetLevelName(0), "LEVEL_NONE");
    EXPECT_STREQ(GetLevelName(4), "LEVEL_ARENA_MINIGAMES");
    // Out of range, the two getters differ: the short name is an empty string, the full name a
    // null pointer that a caller must test for.
    EXPECT_STREQ(GetLevelShortName(83), "");
    EXPECT_EQ(GetLevelName(-1), nullptr);
    EXPECT_EQ(GetLevelName(83), nullptr);
}

TEST(LevelNamesTest, LookupByShortNameIgnoresCaseAndByFullNameDoesNot) {
    struct tCase {
        const char* name;
        int32_t id;
    };
    const tCase cases[] = {
        {"", 0},
        {"arena_minigames", 4},
        {"LEVEL_ARENA_MINIGAMES", 4},
        {"level_arena_minigames", 0},
        {"Main_Menu", 32},
        {"LEVEL_NONE", 0},
        {"NONE", 0},
        {"none", 0},
        {"NOWHERE", 0},
        {"X_TAPE_DIE", 66},
        {"TESTLEVEL_16", 82},
    };
    // A result of 0 means either LEVEL_NONE or no match, so a caller cannot tell them apart.
    for (const tCase& c : cases) EXPECT_EQ(GetLevelIdFromName(c.name), c.id) << c.name;
    // Only the given length counts.
    EXPECT_EQ(GetLevelIdFromName("MAIN_MENU,1,2,3", 9), 32);
    EXPECT_EQ(GetLevelIdFromName(nullptr), 0);
}

}  // namespace
