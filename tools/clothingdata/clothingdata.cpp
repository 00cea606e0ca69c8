// clothingdata: the writers behind the command line.
#include "tools/clothingdata/clothingdata.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <vector>

#include "source/common/ai/clothingmanager/clothingtable.h"

namespace clothingdata {

namespace {

// A part's index means the same in the three tables below, in PartsOf and in DatabaseLine, where 2
// is facewear, 3 chest and 6 feet; reordering one means reordering them all.
constexpr int32_t NUM_PARTS = 7;
constexpr const char* PREFIXES[NUM_PARTS] = {"headwear_", "head_", "facewear_", "chest_", "hands_", "leg_", "feet_"};
// The parts a reset puts on: the default outfits wear them.
constexpr const char* DEFAULT_PARTS[NUM_PARTS] = {
    "base", "naked", "NONE", "default", "Banana_Hammock", "default", "Default_Riding_Boots_under"};
// The regions (coverage columns) of each part's own slot: headwear, head, facewear, chest 3-5,
// hands 6-7, legs 8-12, feet 13-14.
constexpr uint32_t PART_REGIONS[NUM_PARTS] = {0x1, 0x2, 0x4, 0x38, 0xc0, 0x1f00, 0x6000};
constexpr int32_t COVERAGE_COLUMNS = 15;

// An outfit's part suffixes: the defaults for the default outfits, else a name made from the outfit's
// own, with the facewear left alone.
std::vector<std::string> PartsOf(int32_t index, const char* name) {
    std::vector<std::string> parts(DEFAULT_PARTS, DEFAULT_PARTS + NUM_PARTS);
    if (index == 0 || index == 131) return parts;
    // Outfit 158 wears the defaults except for its chest.
    if (index == 158) {
        parts[3] = "coop_default";
        return parts;
    }
    // Drops the prefix, then lowercases and turns spaces into underscores: "OUTFIT_Red Coat" gives
    // "red_coat".
    std::string own = std::strncmp(name, "OUTFIT_", 7) == 0 ? name + 7 : name;
    for (char& c : own) c = c == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Names alike in their first 24 characters end up sharing their parts.
    if (own.size() > 24) own.resize(24);
    for (int32_t part = 0; part < NUM_PARTS; ++part) parts[part] = part == 2 ? "NONE" : own;
    return parts;
}

std::string DatabaseLine(const std::string& fullName, int32_t part) {
    std::string line = fullName;
    // Bit n of the mask marks column n: the chest's 0x38 puts an X in columns 3, 4 and 5 and
    // leaves the other twelve empty.
    for (int32_t column = 0; column < COVERAGE_COLUMNS; ++column)
        line += (PART_REGIONS[part] >> column) & 1 ? ",X" : ",";
    // Parts without a type still get the comma, so that a row keeps the header's 17 fields.
    line += part == 3 ? ",cloth_light" : part == 6 ? ",boots" : ",";
    return line + "\r\n";
}

std::string DatabaseHeader() {
    std::string header = "part";
    for (int32_t column = 0; column < COVERAGE_COLUMNS; ++column) header += ",region" + std::to_string(column);
    return header + ",type\r\n";
}

bool WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    // Binary mode keeps the "\r\n" endings as they were built; a file already there is replaced.
    out << text;
    return static_cast<bool>(out);
}

}  // namespace

std::string SampleOutfits() {
    std::string text =
        "# The sample outfits: name, a column the game ignores, then headwear, head, facewear, chest,\r\n"
        "# hands, legs and feet; NONE leaves a part as it is.\r\n";
    for (int32_t index = 0; index < cClothingTable::NUM_OUTFITS; ++index) {
        const char* name = cClothingTable::GetOutfitName(index);
        // The packs' unnamed outfits have no line: a line without a name would end the file.
        if (name == nullptr || name[0] == '\0') continue;
        text += name;
        text += ",0";
        // PartsOf returns the suffixes in the column order the heading gives; the prefixes appear
        // only in the database.
        for (const std::string& part : PartsOf(index, name)) text += "," + part;
        text += "\r\n";
    }
    return text;
}

std::string SampleDatabase() {
    std::string text = DatabaseHeader();
    std::set<std::string> listed;
    for (int32_t index = 0; index < cClothingTable::NUM_OUTFITS; ++index) {
        const char* name = cClothingTable::GetOutfitName(index);
        if (name == nullptr || name[0] == '\0') continue;
        const std::vector<std::string> parts = PartsOf(index, name);
        for (int32_t part = 0; part < NUM_PARTS; ++part) {
            // A made name is lowercase, so it can't be mistaken for this marker.
            if (parts[part] == "NONE") continue;
            const std::string full = PREFIXES[part] + parts[part];
            // Only the first outfit to wear a part adds its row: outfit 131 repeats the parts of
            // outfit 0 and adds nothing.
            if (listed.insert(full).second) text += DatabaseLine(full, part);
        }
    }
    return text;
}

std::string GeneratedPartName(int32_t index) {
    // The index must not be negative. Index 9 leaves remainder 2 and gives
    // "facewear_generated_part_9".
    return PREFIXES[index % NUM_PARTS] + std::string("generated_part_") + std::to_string(index);
}

std::string GeneratedDatabase(int32_t parts) {
    std::string text = DatabaseHeader();
    // The same remainder picks the prefix and the regions, so the two agree; a count of 0 gives
    // the header alone.
    for (int32_t index = 0; index < parts; ++index) text += DatabaseLine(GeneratedPartName(index), index % NUM_PARTS);
    return text;
}

int Run(int argc, char** argv) {
    // The count is tested first, so argv[1] is there to compare.
    if (argc != 3 || std::strcmp(argv[1], "sample") != 0) {
        std::fprintf(stderr, "usage: clothingdata sample <folder>\n");
        return 2;
    }
    const std::string folder = argv[2];
    // The folder must already exist, as opening a file doesn't create it. A failed outfit file
    // stops the database from being written.
    if (!WriteFile(folder + "/outfits.csv", SampleOutfits()) ||
        !WriteFile(folder + "/clothingdatabase.csv", SampleDatabase())) {
        std::fprintf(stderr, "clothingdata: cannot write into \"%s\"\n", folder.c_str());
        return 1;
    }
    return 0;
}

}  // namespace clothingdata
