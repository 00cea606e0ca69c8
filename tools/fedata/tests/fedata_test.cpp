// The front-end data writer: the string source lines it takes and refuses, and the sample's tables, which
// must carry every string id the game names.
#include "tools/fedata/fedata.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

namespace {

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST(FEData, ReadsStringSourcesAndRefusesLinesWithoutAnId) {
    fedata::tStrings strings;
    int32_t bad = 0;
    ASSERT_TRUE(fedata::ParseStringSource("// comment\n\n12631 Use %s\r\n-4\tTwo\\nlines\n21 ,\n", &strings, &bad));
    const fedata::tStrings expected = {{12631, "Use %s"}, {-4, "Two\nlines"}, {21, ","}};
    EXPECT_EQ(strings, expected);
    strings.clear();
    EXPECT_FALSE(fedata::ParseStringSource("1 one\ntwo 2\n", &strings, &bad));
    EXPECT_EQ(bad, 2);
    EXPECT_FALSE(fedata::ParseStringSource("12x text\n", &strings, &bad));
    fedata::tBytes image;
    EXPECT_FALSE(fedata::MakeStringTable({{5, "a"}, {5, "b"}}, &image));
    EXPECT_FALSE(fedata::MakeStringTable({{0, "a"}}, &image));
}

TEST(FEData, TheSampleTableCarriesEveryIdTheGameNames) {
    fedata::tStrings strings;
    int32_t bad = 0;
    ASSERT_TRUE(fedata::ParseStringSource(ReadText(GM_SAMPLE_DATA_DIR "/frontend/strings_en.txt"), &strings, &bad))
        << bad;
    std::set<int32_t> ids;
    for (const auto& entry : strings) ids.insert(entry.first);
    // The prompts, the microgames' notices, the save kinds, the separator, the skill notices, the HUD
    // feed, the sample's missions, survivors and dialogue lines, and the edit fields' first and last
    // character.
    const int32_t named[] = {5652,  5653,  5654,  5655,  12617, 12627, 12628, 12629, 12631, 12633, 12635, 12961,
                             50409, 50455, 50506, 50549, 50604, 50606, 50615, 50616, 50750, 50795, 55137, 55138,
                             31900, 31901, 31902, 31903, 31904, 31905, 31906, 31907, 31908, 21,    12945, 12946,
                             12947, 3131,  3112,  2931,  40001, 60001, 60002, 81901, 81902, 958,   993};
    for (int32_t id : named) EXPECT_EQ(ids.count(id), 1u) << id;
    fedata::tBytes image;
    EXPECT_TRUE(fedata::MakeStringTable(strings, &image));
}
