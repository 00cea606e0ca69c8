// The game's character names (character identifiers in alphabetical order: bosses, survivors and
// the rest) and the strip table's survivors with the character model of each strip stage.
#pragma once

#include <cstdint>

// A table of character names; the lookups take one so that a test or a fuller list can stand in.
struct tCharacterNameTable {
    const char* const* mNames = nullptr;
    int32_t mCount = 0;
};
// The names the game knows here. The full list of the game's 278 characters is not part of the tree
// yet: this table holds the ones the poker and boss code name, in the same order.
const tCharacterNameTable& GetCharacterNameTable();
// The table's entry equal to the text (compared case-blind); null when absent.
const char* FindCharacterName(const tCharacterNameTable& table, const char* text);
// The table's entry whose name hash is the given one; null when absent.
const char* FindCharacterNameByHash(const tCharacterNameTable& table, uint32_t nameHash);
// The place in the table of that entry; -1 when absent.
int32_t FindCharacterIndexByHash(const tCharacterNameTable& table, uint32_t nameHash);

// A survivor of the strip table: the names it goes by and its model at strip stages 0 to 5.
struct tStripSurvivor {
    static constexpr int32_t NUM_STAGES = 6;
    const char* mNames[2] = {};
    const char* mStageModels[NUM_STAGES] = {};
};
constexpr int32_t NUM_STRIP_SURVIVORS = 5;
extern const tStripSurvivor STRIP_SURVIVORS[NUM_STRIP_SURVIVORS];
// The strip survivor known by the name (its own names or a stage model's, compared case-blind); null
// for anyone else.
const tStripSurvivor* FindStripSurvivor(const char* name);
// The strip survivor one of whose own names or stage models has that name hash; null for anyone else.
const tStripSurvivor* FindStripSurvivorByHash(uint32_t nameHash);
