// The character name table and the strip table's survivors.
#include "source/common/ai/pokergamemanager/characternames.h"

#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/textscan.h"

namespace {

// Resolves character names, given as text or as hashes, against two constant tables: the flat list
// of known names and the list of strip survivors with their stage models. The lookups walk their
// table from the front and return the first match, or nullptr or -1 when there is none. Text is
// compared without regard to case, while hashes must equal what HashName gives for the stored
// spelling. The results point into static data, so callers never free them.
constexpr const char* CHARACTER_NAMES[] = {
    "boss_army_helicopter_1",
    "boss_army_helicopter_2",
    "boss_army_helicopter_3",
    "srv_cora_0",
    "srv_cora_1",
    "srv_cora_2",
    "srv_cora_3",
    "srv_cora_4",
    "srv_cora_5",
    "srv_coral",
    "srv_jack_0",
    "srv_jack_1",
    "srv_jack_2",
    "srv_jack_3",
    "srv_jack_4",
    "srv_jack_5",
    "srv_jacob",
    "srv_jessica",
    "srv_kristin",
    "srv_kristin_0",
    "srv_kristin_1",
    "srv_kristin_2",
    "srv_kristin_3",
    "srv_kristin_4",
    "srv_kristin_5",
    "srv_nevada",
    "srv_trixielynn",
    "srv_trixielynn_0",
    "srv_trixielynn_1",
    "srv_trixielynn_2",
    "srv_trixielynn_3",
    "srv_trixielynn_4",
    "srv_trixielynn_5",
    "srv_woodrow",
    "srv_woodrow_0",
    "srv_woodrow_1",
    "srv_woodrow_2",
    "srv_woodrow_3",
    "srv_woodrow_4",
    "srv_woodrow_5",
};

// The count comes from the array itself, so a name added above is picked up without another edit.
const tCharacterNameTable CHARACTER_TABLE = {
    CHARACTER_NAMES, static_cast<int32_t>(sizeof(CHARACTER_NAMES) / sizeof(CHARACTER_NAMES[0]))};

bool EqualNoCase(const char* left, const char* right) { return CompareTextNoCase(left, right, 0) == 0; }

}  // namespace

// Unused name slots hold nullptr, and both survivor lookups skip them. The strings repeat entries
// of CHARACTER_NAMES, so a renamed model has to be changed in both places.
const tStripSurvivor STRIP_SURVIVORS[NUM_STRIP_SURVIVORS] = {
    {{"srv_coral", nullptr}, {"srv_cora_0", "srv_cora_1", "srv_cora_2", "srv_cora_3", "srv_cora_4", "srv_cora_5"}},
    {{"srv_trixielynn", nullptr},
     {"srv_trixielynn_0", "srv_trixielynn_1", "srv_trixielynn_2", "srv_trixielynn_3", "srv_trixielynn_4",
      "srv_trixielynn_5"}},
    {{"srv_kristin", nullptr},
     {"srv_kristin_0", "srv_kristin_1", "srv_kristin_2", "srv_kristin_3", "srv_kristin_4", "srv_kristin_5"}},
    {{"srv_woodrow", nullptr},
     {"srv_woodrow_0", "srv_woodrow_1", "srv_woodrow_2", "srv_woodrow_3", "srv_woodrow_4", "srv_woodrow_5"}},
    // Jack goes by his stage models only.
    {{nullptr, nullptr}, {"srv_jack_0", "srv_jack_1", "srv_jack_2", "srv_jack_3", "srv_jack_4", "srv_jack_5"}},
};

const tCharacterNameTable& GetCharacterNameTable() { return CHARACTER_TABLE; }

// Returns the table's own spelling, not the caller's pointer: "SRV_Coral" gives "srv_coral". Null
// entries in a table are passed over.
const char* FindCharacterName(const tCharacterNameTable& table, const char* text) {
    if (text == nullptr) return nullptr;
    for (int32_t i = 0; i < table.mCount; ++i)
        if (table.mNames[i] != nullptr && EqualNoCase(table.mNames[i], text)) return table.mNames[i];
    return nullptr;
}

// Hashes are worked out anew on each call, so the cost grows with the table. If two names shared a
// hash, the earlier one would win.
int32_t FindCharacterIndexByHash(const tCharacterNameTable& table, uint32_t nameHash) {
    for (int32_t i = 0; i < table.mCount; ++i)
        if (table.mNames[i] != nullptr && HashName(table.mNames[i]) == nameHash) return i;
    return -1;
}

const char* FindCharacterNameByHash(const tCharacterNameTable& table, uint32_t nameHash) {
    const int32_t index = FindCharacterIndexByHash(table, nameHash);
    // The index must be tested first, since -1 would read in front of the array.
    return index >= 0 ? table.mNames[index] : nullptr;
}

// A base name and a stage model lead to the same entry: "srv_coral" and "srv_cora_3" both give the
// first. A name such as "srv_jacob" is in the character table but belongs to no survivor, so it
// gives nullptr.
const tStripSurvivor* FindStripSurvivor(const char* name) {
    if (name == nullptr) return nullptr;
    for (const tStripSurvivor& survivor : STRIP_SURVIVORS) {
        for (const char* own : survivor.mNames)
            if (own != nullptr && EqualNoCase(own, name)) return &survivor;
        for (const char* model : survivor.mStageModels)
            if (model != nullptr && EqualNoCase(model, name)) return &survivor;
    }
    return nullptr;
}

const tStripSurvivor* FindStripSurvivorByHash(uint32_t nameHash) {
    for (const tStripSurvivor& survivor : STRIP_SURVIVORS) {
        for (const char* own : survivor.mNames)
            if (own != nullptr && HashName(own) == nameHash) return &survivor;
        // A seat's actor after its first strip is a stage model, and Jack is known by those alone.
        for (const char* model : survivor.mStageModels)
            if (model != nullptr && HashName(model) == nameHash) return &survivor;
    }
    return nullptr;
}
