// The string table's lookup, the tables it accepts, and the substitution of a name into a text, which
// never reads the text as a format.
#include "library/frontendlib/common/festringtable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

constexpr tFEStringEntry FIXTURE[] = {
    {-7, "negative"}, {3, "three"}, {12631, "Use %s"}, {50549, "%d%n %s costs 100%% %s"}, {70000, "last"},
};

class FEStringTable : public ::testing::Test {
protected:
    ~FEStringTable() override { cFEStringTable::SetTable(nullptr, 0); }
};

}  // namespace

TEST_F(FEStringTable, LooksIdsUpInTheInstalledTableAndAnswersASpaceForOthers) {
    ASSERT_TRUE(cFEStringTable::SetTable(FIXTURE, 5));
    const struct {
        int32_t mId;
        const char* mText;
    } cases[] = {{-7, "negative"}, {3, "three"}, {12631, "Use %s"}, {70000, "last"},
                 {0, " "},         {4, " "},     {-8, " "},         {70001, " "}};
    for (const auto& c : cases) EXPECT_STREQ(cFEStringTable::GetString(c.mId), c.mText) << c.mId;
    // An empty table holds nothing.
    ASSERT_TRUE(cFEStringTable::SetTable(FIXTURE, 0));
    EXPECT_STREQ(cFEStringTable::GetString(3), " ");
}

TEST_F(FEStringTable, RefusesTablesOutOfOrderOrWithoutTextsAndKeepsTheOneInUse) {
    ASSERT_TRUE(cFEStringTable::SetTable(FIXTURE, 5));
    const tFEStringEntry unsorted[] = {{5, "a"}, {4, "b"}};
    const tFEStringEntry repeated[] = {{5, "a"}, {5, "b"}};
    const tFEStringEntry untexted[] = {{5, "a"}, {6, nullptr}};
    EXPECT_FALSE(cFEStringTable::SetTable(unsorted, 2));
    EXPECT_FALSE(cFEStringTable::SetTable(repeated, 2));
    EXPECT_FALSE(cFEStringTable::SetTable(untexted, 2));
    EXPECT_FALSE(cFEStringTable::SetTable(FIXTURE, -1));
    EXPECT_STREQ(cFEStringTable::GetString(3), "three");
    // Back to the built-in table, which is in order and holds the prompt's texts.
    ASSERT_TRUE(cFEStringTable::SetTable(nullptr, 0));
    int32_t count = 0;
    const tFEStringEntry* builtIn = cFEStringTable::GetBuiltInTable(&count);
    ASSERT_GT(count, 0);
    EXPECT_TRUE(cFEStringTable::SetTable(builtIn, count));
    EXPECT_STREQ(cFEStringTable::GetString(12627), "Enter vehicle");
    EXPECT_STREQ(GetDisplayNameText(0), " ");
}

TEST_F(FEStringTable, SubstitutesTheNameForTheFirstMarkerOnlyAndCutsAtTheBuffer) {
    char out[128];
    const struct {
        const char* mText;
        const char* mName;
        const char* mExpected;
    } cases[] = {
        {"Use %s", "Pipe", "Use Pipe"},
        {"%s", "", ""},
        {"no marker", "Pipe", "no marker"},
        // Only the first "%s" takes the name; every other percent sign is text.
        {"%d%n %s costs 100%% %s", "Pipe", "%d%n Pipe costs 100%% %s"},
        {"%s and %s", "%s%n", "%s%n and %s"},
        {"trailing %", "Pipe", "trailing %"},
        {nullptr, "Pipe", ""},
        {"Use %s!", nullptr, "Use !"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SubstituteName(out, sizeof(out), c.mText, c.mName), std::strlen(c.mExpected));
        EXPECT_STREQ(out, c.mExpected) << (c.mText != nullptr ? c.mText : "(null)");
    }
    // A long name is cut at 127 characters, the buffer terminated.
    const std::string name(300, 'n');
    EXPECT_EQ(SubstituteName(out, sizeof(out), "Use %s", name.c_str()), 127u);
    EXPECT_EQ(std::string(out), "Use " + std::string(123, 'n'));
    // A long text after the name is cut too.
    const std::string text = "%s" + std::string(300, 't');
    EXPECT_EQ(SubstituteName(out, sizeof(out), text.c_str(), "ab"), 127u);
    EXPECT_EQ(out[127], '\0');
    EXPECT_EQ(SubstituteName(out, 1, "Use %s", "Pipe"), 0u);
    EXPECT_STREQ(out, "");
}

TEST_F(FEStringTable, SubstitutesANumberForTheFirstNumberOrNameMarkerOnly) {
    char out[128];
    const struct {
        const char* mText;
        int32_t mNumber;
        const char* mExpected;
    } cases[] = {
        {"You won $%d", 2500, "You won $2500"},
        {"%s points", -7, "-7 points"},
        // Stray format characters of the text are copied as they stand.
        {"%n%x won %d %d %s", 2500, "%n%x won 2500 %d %s"},
        {"100%% of %d", 3, "100%% of 3"},
        {"no marker", 1, "no marker"},
        {nullptr, 1, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SubstituteNumber(out, sizeof(out), c.mText, c.mNumber), std::strlen(c.mExpected));
        EXPECT_STREQ(out, c.mExpected) << (c.mText != nullptr ? c.mText : "(null)");
    }
    // The buffer bounds the text: a long one is cut and terminated.
    const std::string text = std::string(200, 't') + "%d";
    EXPECT_EQ(SubstituteNumber(out, sizeof(out), text.c_str(), 2500), 127u);
    EXPECT_EQ(out[127], '\0');
}
