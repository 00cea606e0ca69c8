// The string tables: the loader's checks of a table file, the lookup across seventeen tables, the
// downloaded packages' tables, the numbered markers and the separators, and the typed formatter that
// never reads a text as a format.
#include "library/frontendlib/common/festringtable.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <cstring>
#include <string>

#include "library/frontendlib/common/festringformat.h"
#include "library/frontendlib/testing/festringtesting.h"
#include "library/systemlib/common/dlcmanager.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/testing/testsupport.h"
#include "tools/fedata/fedata.h"

namespace {

using testsupport::cAssertRecorder;

// A table file of the pairs under folder/str_<code>.qzs.
void WriteTable(const std::string& folder, const char* code, const fedata::tStrings& strings, bool swapped = false) {
    // A failed ASSERT in here returns from this helper only; the calling test carries on and then
    // fails at its load.
    fedata::tBytes image;
    ASSERT_TRUE(fedata::MakeStringTable(strings, &image, swapped));
    ASSERT_TRUE(fedata::WriteFile(folder + "/str_" + code + ".qzs", image));
}

// An image in a block of the game's array allocation, as the loader hands them over.
uint8_t* Block(const fedata::tBytes& bytes) {
    // The spare byte keeps the block from being empty, and it is not part of the size the tests
    // pass to InstallImage.
    uint8_t* block = static_cast<uint8_t*>(operator new[](bytes.size() + 1, MAP_FE, 0, MEM_PERM, 16));
    std::memcpy(block, bytes.data(), bytes.size());
    return block;
}

// The word is stored in the processor's own byte order, and the image must have at least four
// bytes from the offset on.
void PutWord(fedata::tBytes& image, size_t at, uint32_t word) { std::memcpy(image.data() + at, &word, 4); }

class FEStringTable : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mFiles.IsReady());
        cAssertRecorder::Clear();
    }
    void TearDown() override {
        // A test that stops at an ASSERT while the flag is set would otherwise leave the later
        // tests reading their tables swapped.
        gDataFileByteOrderSwapped = false;
        cAssertRecorder::Clear();
    }
    festringtesting::cFileSystemScope mFiles;
    bool Load(cFEStringTable& set, int32_t index) {
        // A slot has to be reserved before it can be loaded, and a failed reservation skips the
        // load. False can therefore come from either half: a slot already taken, a missing folder
        // or a refused file.
        return set.ReserveTable(index, mFolder.Path().c_str()) && set.LoadTable(index, mFolder.Path().c_str());
    }
    testsupport::cTempFolder mFolder;
};

}  // namespace

TEST_F(FEStringTable, LooksIdsUpAcrossTheTablesInOrderAndAnswersASpaceForOthers) {
    WriteTable(mFolder.Path(), "en", {{-7, "negative"}, {3, "three"}, {12631, "Use %s"}, {70000, "zero's"}});
    cFEStringTable set(0);
    ASSERT_TRUE(Load(set, 0));
    // GetString is static and takes no set. It answers from the active one, so this check has to
    // hold for the lookups below to mean anything.
    EXPECT_EQ(cFEStringTable::GetActive(), &set);
    // Table 3 holds an id of its own and one of table 0's; tables 1 and 2 stay empty.
    testsupport::cTempFolder other;
    WriteTable(other.Path(), "en", {{3, "shadowed"}, {80000, "only in three"}});
    ASSERT_TRUE(set.ReserveTable(3, other.Path().c_str()));
    ASSERT_TRUE(set.LoadTable(3, other.Path().c_str()));
    EXPECT_EQ(set.GetTableCount(3), 2);
    // Id 3 is in tables 0 and 3, and the lower table wins. The ids 4, -8 and 70001 lie right
    // beside existing ones, so a search that settled for the nearest id would show here. A missing
    // id gives a single space, not null and not an empty text.
    const struct {
        int32_t mId;
        const char* mText;
    } cases[] = {{-7, "negative"}, {3, "three"}, {12631, "Use %s"}, {70000, "zero's"}, {80000, "only in three"},
                 {0, " "},         {4, " "},     {-8, " "},         {70001, " "}};
    for (const auto& c : cases) EXPECT_STREQ(cFEStringTable::GetString(c.mId), c.mText) << c.mId;
    // A reserved slot is not reserved again, and there are seventeen.
    EXPECT_FALSE(set.ReserveTable(0, mFolder.Path().c_str()));
    EXPECT_FALSE(set.ReserveTable(17, mFolder.Path().c_str()));
    EXPECT_FALSE(set.ReserveTable(5, "no/such/folder"));
    set.UnloadAll();
    EXPECT_STREQ(cFEStringTable::GetString(3), " ");
}

TEST_F(FEStringTable, ATextShowsForItsWholeSixthsTimesZeroPointFourFivePlusOneSecond) {
    const std::string sixty(60, 'x');
    WriteTable(mFolder.Path(), "en", {{10, sixty}, {11, "eleven char"}, {12, "twelve chars"}});
    cFEStringTable set(0);
    ASSERT_TRUE(Load(set, 0));
    // Sixty characters are ten sixes: 10 * 0.45 + 1 = 5.5 seconds. Eleven hold one whole six
    // (1.45) and twelve hold two (1.9). Ids 13 and 0 have no text, and the space returned for them
    // is too short to add anything to the one second.
    const struct {
        int32_t mId;
        float mSeconds;
    } cases[] = {{10, 5.5f}, {11, 1.45f}, {12, 1.9f}, {13, 1.0f}, {0, 1.0f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(GetTextDisplayTime(c.mId), c.mSeconds) << c.mId;
    // Neither 5 nor -3 contains a whole six, so the base second remains; a negative length does
    // not shorten it.
    EXPECT_FLOAT_EQ(GetTextLengthDisplayTime(5), 1.0f);
    EXPECT_FLOAT_EQ(GetTextLengthDisplayTime(-3), 1.0f);
}

TEST_F(FEStringTable, RefusesTablesThatWouldBeReadOutsideTheirImage) {
    fedata::tBytes good;
    ASSERT_TRUE(fedata::MakeStringTable({{5, "five"}, {9, "nine"}}, &good));
    EXPECT_EQ(cFEStringTable::CheckImage(good.data(), static_cast<uint32_t>(good.size())), 2);
    const uint32_t size = static_cast<uint32_t>(good.size());
    // Byte offsets in the image of two texts: the count at 0, the ids at 4 and 8, the text offsets
    // at 12 and 16, then the texts. Writing 10 at 4 puts it before the 9 and breaks the ascending
    // order. A cut to 8 bytes leaves the count and one id, and a cut to size - 1 loses only the
    // terminator of the last text.
    struct tCase {
        const char* mWhat;
        size_t mAt;       // the word changed (SIZE_MAX: the image cut instead)
        uint32_t mValue;  // its new value, or the cut size
    } cases[] = {
        {"count past the image", 0, 1000},
        {"negative count", 0, 0x80000000u},
        {"ids descending", 4, 10},
        {"offset past the end", 12, size},
        {"offset far away", 16, 0xfffffff0u},
        {"image shorter than its ids", SIZE_MAX, 8},
        {"last text unterminated", SIZE_MAX, size - 1},
        {"no count", SIZE_MAX, 3},
    };
    for (const tCase& c : cases) {
        fedata::tBytes image = good;
        if (c.mAt == SIZE_MAX)
            image.resize(c.mValue);
        else
            PutWord(image, c.mAt, c.mValue);
        EXPECT_EQ(cFEStringTable::CheckImage(image.data(), static_cast<uint32_t>(image.size())), -1) << c.mWhat;
    }
    // A refused file leaves its slot empty and lookups fall through.
    fedata::tBytes bad = good;
    PutWord(bad, 12, 0xfffffff0u);
    ASSERT_TRUE(fedata::WriteFile(mFolder.File("str_en.qzs"), bad));
    cFEStringTable set(0);
    // The reservation succeeds and the load is what fails, so the slot is taken but holds no
    // texts.
    EXPECT_FALSE(Load(set, 0));
    EXPECT_EQ(set.GetTableCount(0), 0);
    EXPECT_STREQ(cFEStringTable::GetString(5), " ");
    // An empty table is a table of nothing.
    fedata::tBytes empty;
    ASSERT_TRUE(fedata::MakeStringTable({}, &empty));
    // A count of zero is valid and installs, unlike the images refused above; lookups then pass
    // over the table.
    EXPECT_TRUE(set.InstallImage(1, Block(empty), static_cast<uint32_t>(empty.size())));
    EXPECT_STREQ(cFEStringTable::GetString(5), " ");
}

TEST_F(FEStringTable, ReadsTablesOfTheOtherByteOrderWithoutRewritingThem) {
    // The pairs are given out of order and still load, although descending ids are refused:
    // MakeStringTable sorts them.
    WriteTable(mFolder.Path(), "fr", {{40001, "Premier"}, {60001, "Second"}, {-3, "moins"}}, true);
    gDataFileByteOrderSwapped = true;
    cFEStringTable set(1);
    ASSERT_TRUE(Load(set, 0));
    EXPECT_EQ(set.GetTableCount(0), 3);
    EXPECT_STREQ(cFEStringTable::GetString(60001), "Second");
    EXPECT_STREQ(cFEStringTable::GetString(-3), "moins");
    // The same file read in the processor's order is not a table.
    gDataFileByteOrderSwapped = false;
    // Read in the wrong order, the count of 3 becomes 0x03000000, which is 50331648 texts, far
    // more than this small image can hold. The count check is what refuses the file.
    cFEStringTable plain(1);
    EXPECT_FALSE(Load(plain, 0));
}

TEST_F(FEStringTable, NamesItsFilesByFolderAndLanguage) {
    // A null folder and an empty one both mean the game's own data/frontend. Language 9 has no
    // code of its own and falls back to English.
    const struct {
        int32_t mLanguage;
        const char* mFolder;
        const char* mName;
    } cases[] = {{0, nullptr, "data/frontend/str_en.qzs"},
                 {1, "dlc/pack0", "dlc/pack0/str_fr.qzs"},
                 {6, "", "data/frontend/str_ja.qzs"},
                 {7, "x", "x/str_ko.qzs"},
                 {9, "x", "x/str_en.qzs"}};
    for (const auto& c : cases) {
        cFEStringTable set(c.mLanguage);
        char name[64];
        set.GetTableFileName(c.mFolder, name, sizeof(name));
        EXPECT_STREQ(name, c.mName);
    }
}

TEST_F(FEStringTable, LookupsFollowTablesAsTheyAreReplacedAndUnloaded) {
    cFEStringTable set(0);
    // InstallImage needs no reservation and replaces whatever the slot held. An ASSERT that fails
    // in the lambda leaves only the lambda.
    auto install = [&](int32_t index, const fedata::tStrings& strings) {
        fedata::tBytes image;
        ASSERT_TRUE(fedata::MakeStringTable(strings, &image));
        ASSERT_TRUE(set.InstallImage(index, Block(image), static_cast<uint32_t>(image.size())));
    };
    auto expect = [](std::initializer_list<std::pair<int32_t, const char*>> answers, const char* step) {
        for (const auto& [id, text] : answers) EXPECT_STREQ(cFEStringTable::GetString(id), text) << step << " " << id;
    };
    install(0, {{10, "base"}, {20, "zero's 20"}});
    install(2, {{20, "two's 20"}, {30, "two's 30"}});
    expect({{10, "base"}, {20, "zero's 20"}, {30, "two's 30"}}, "both");
    // Id 20 is in both tables. Once table 0 is gone the text of table 2 shows through, so an
    // answer found before the unload must not be kept past it.
    set.UnloadTable(0);
    expect({{10, " "}, {20, "two's 20"}, {30, "two's 30"}}, "table 0 gone");
    install(0, {{10, "base again"}});
    // Table 2 is replaced without being unloaded first, and its old ids 20 and 30 must go with the
    // old image.
    install(2, {{40, "forty"}});
    expect({{10, "base again"}, {20, " "}, {30, " "}, {40, "forty"}}, "both replaced");
    // Equal ids in one table: the text the search of the table meets first (the middle one here).
    fedata::tBytes equal;
    ASSERT_TRUE(fedata::MakeStringTable({{11, "first"}, {12, "middle"}, {13, "last"}, {14, "next"}}, &equal));
    // The ids sit at bytes 4, 8, 12 and 16, so these two writes turn 11, 12, 13, 14 into 11, 11,
    // 11, 14. Equal neighbours pass the image check, which refuses only descending ids. A halving
    // search over four entries looks at index 1 first, hence "middle".
    PutWord(equal, 8, 11);
    PutWord(equal, 12, 11);
    ASSERT_TRUE(set.InstallImage(5, Block(equal), static_cast<uint32_t>(equal.size())));
    expect({{11, "middle"}, {12, " "}, {14, "next"}}, "equal ids");
    // Many ids, close together and spread out, every one found and their neighbours not.
    fedata::tStrings many;
    // Even numbers give ids 14 apart from 100014 to 121000; odd ones give negative ids 131074
    // apart, down to -196545463, which still fits an int32_t. With those gaps id + 1 is never an
    // id itself, so the loop can expect a space for it.
    for (int32_t i = 1; i <= 3000; ++i) many.emplace_back(i % 2 == 0 ? 100000 + i * 7 : -i * 65537, std::to_string(i));
    install(7, many);
    for (const auto& [id, text] : many) {
        ASSERT_STREQ(cFEStringTable::GetString(id), text.c_str()) << id;
        ASSERT_STREQ(cFEStringTable::GetString(id + 1), " ") << id + 1;
    }
    set.UnloadAll();
    expect({{10, " "}, {11, " "}, {40, " "}, {14, " "}}, "all gone");
}

TEST_F(FEStringTable, DownloadedPackagesFillTheTablesAfterTheGamesAndGoAgain) {
    // Two packages carry a table; the first adds an id and cannot replace one of table 0's.
    WriteTable(mFolder.Path(), "en", {{10, "base"}});
    testsupport::cTempFolder packages;
    WriteTable(packages.File("pack0"), "en", {{10, "replaced?"}, {20, "added"}});
    WriteTable(packages.File("pack1"), "en", {{30, "second"}});
    cDLCManager* content = CreateDLCManager();
    ASSERT_NE(content, nullptr);
    {
        // The inner block destroys the set before the manager, whose entry holds the callbacks
        // that fill and empty it.
        cFEStringTable set(0);
        ASSERT_TRUE(Load(set, 0));
        tMetaDataLibraryEntry* entry = nullptr;
        ASSERT_TRUE(content->FindMetadataEntry("str_en.qzs", &entry));
        ASSERT_NE(entry, nullptr);
        const std::string first = packages.File("pack0"), second = packages.File("pack1");
        // Into the manager's own path buffers, which it frees with itself.
        std::snprintf(entry->mRootPath[0], tMetaDataLibraryEntry::MAX_METADATA_FILENAME_LENGTH, "%s", first.c_str());
        std::snprintf(entry->mRootPath[1], tMetaDataLibraryEntry::MAX_METADATA_FILENAME_LENGTH, "%s", second.c_str());
        // The count tells the callback how many of the root paths to read, so it is set after the
        // paths and before the call.
        entry->mCount = 2;
        entry->mDoneCallback();
        EXPECT_STREQ(cFEStringTable::GetString(10), "base");
        EXPECT_STREQ(cFEStringTable::GetString(20), "added");
        // One text means that table 2 holds pack1, as pack0 has two. The packages come after table
        // 0 in the lookup order, which is why "replaced?" stays hidden behind "base".
        EXPECT_EQ(set.GetTableCount(2), 1);
        // The reset empties the packages' tables only; the game's own table 0 keeps answering.
        entry->mResetCallback();
        EXPECT_STREQ(cFEStringTable::GetString(20), " ");
        EXPECT_STREQ(cFEStringTable::GetString(30), " ");
        EXPECT_STREQ(cFEStringTable::GetString(10), "base");
        entry->mCount = 0;
    }
    DestroyDLCManager();
}

TEST_F(FEStringTable, FillsNumberedMarkersAndCutsAtTheOutput) {
    char out[64];
    // Markers count from 1, so "%2/%1" with 3 and 10 gives "10/3". A numbered marker without a
    // substitution vanishes, %0 included, while a percent sign followed by no digit is copied as
    // it stands. A marker may be used more than once.
    const struct {
        const char* mText;
        std::initializer_list<const char*> mSubstitutions;
        const char* mExpected;
    } cases[] = {
        {"%2/%1", {"3", "10"}, "10/3"},
        {"%3", {"a", "b"}, ""},
        {"100%", {"a"}, "100%"},
        {"%x and %s", {"a"}, "%x and %s"},
        {"%0%1%0", {"a"}, "a"},
        {"%1 %1", {"ab", nullptr, "never"}, "ab ab"},
        {"%9", {"1", "2", "3", "4", "5", "6", "7", "8", "9"}, "9"},
    };
    for (const auto& c : cases) {
        cFEStringTable::FormatMarkers(out, sizeof(out), c.mText, c.mSubstitutions);
        EXPECT_STREQ(out, c.mExpected) << c.mText;
    }
    // An eleventh substitution is refused and dropped.
    cFEStringTable::FormatMarkers(out, sizeof(out), "%1", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"});
    EXPECT_STREQ(out, "1");
    // The recorder is asked for the text of the asserted expression, so rewording that assert in
    // the formatter breaks this check.
    EXPECT_TRUE(cAssertRecorder::Saw("subCount < MAX_SUBSTITUTIONS"));
    // Size 1 gives an empty output; a substitution that does not fit whole stops the copy.
    EXPECT_EQ(cFEStringTable::FormatMarkers(out, 1, "%1", {"abc"}), 0u);
    EXPECT_STREQ(out, "");
    // "ab" and "xyz!" make six characters and leave no room for the terminator, so the
    // substitution is dropped whole. The copy ends there: "cd" is not written either, though it
    // would fit.
    EXPECT_EQ(cFEStringTable::FormatMarkers(out, 6, "ab%1cd", {"xyz!"}), 2u);
    EXPECT_STREQ(out, "ab");
    // Through an id of the table.
    ASSERT_TRUE(festringtesting::SetTable(std::initializer_list<tFEStringEntry>{{7, "%1 of %2"}}.begin(), 1));
    cFEStringTable::FormatString(out, sizeof(out), 7, {"3", "4"});
    EXPECT_STREQ(out, "3 of 4");
    // Id 0 has no text, so its space is what gets formatted and the substitution goes unused.
    cFEStringTable::FormatString(out, sizeof(out), 0, {"3"});
    EXPECT_STREQ(out, " ");
    festringtesting::SetTable(nullptr, 0);
}

TEST_F(FEStringTable, WritesThousandsSeparators) {
    char out[32];
    // Negative numbers are written without separators, whatever their size. 1005 checks that the
    // zeros inside a group survive: its last group is 5 and has to come out as "005". The lowest
    // int32_t is spelled as a subtraction because 2147483648 alone does not fit an int.
    const struct {
        int64_t mValue;
        const char* mSigned;
    } cases[] = {{999, "999"},
                 {1000, "1,000"},
                 {1005, "1,005"},
                 {1000000, "1,000,000"},
                 {1234567, "1,234,567"},
                 {-5000, "-5000"},
                 {2147483647, "2,147,483,647"},
                 {-2147483647 - 1, "-2147483648"}};
    for (const auto& c : cases) {
        FormatNumberWithSeparators(out, sizeof(out), static_cast<int32_t>(c.mValue), ",");
        EXPECT_STREQ(out, c.mSigned) << c.mValue;
    }
    // This is the largest uint32_t; taken as signed it would print as -1.
    FormatUnsignedWithSeparators(out, sizeof(out), 4294967295u, ".");
    EXPECT_STREQ(out, "4.294.967.295");
    FormatUnsignedWithSeparators(out, sizeof(out), 7u, ",");
    EXPECT_STREQ(out, "7");
    // Four bytes hold three characters and the terminator, so the cut can fall inside a group.
    FormatNumberWithSeparators(out, 4, 1234567, ",");
    EXPECT_STREQ(out, "1,2");
}

TEST_F(FEStringTable, TheTypedFormatterFillsOnlyConversionsOfTheSuppliedTypes) {
    char out[96];
    // Each conversion takes the next value only if the types agree. In "%s %n %x %p %d" the
    // integer does not fit %s, stays in hand and fills %d. A filled-in text is not scanned again,
    // so the "%s%n" given as a value comes out literally. Unlike printf, "%%" keeps both signs.
    // The width 99, the length modifier and the precision on an integer are not accepted, and such
    // conversions are copied.
    const struct {
        const char* mText;
        std::initializer_list<tFEFormatArg> mValues;
        const char* mExpected;
    } cases[] = {
        {"%d of %s", {int32_t(3), "ten"}, "3 of ten"},
        {"%02d:%02d", {int32_t(5), int32_t(7)}, "05:07"},
        {"%5s|%-4d|", {"ab", int32_t(9)}, "   ab|9   |"},
        {"%.2f%%", {1.5f}, "1.50%%"},
        {"%u", {uint32_t(4000000000u)}, "4000000000"},
        // Texts are data: a conversion of another type, or one without a value, is copied as it stands.
        {"%s %n %x %p %d", {int32_t(1)}, "%s %n %x %p 1"},
        {"%d%n %s costs 100%% %s", {"Pipe"}, "%d%n Pipe costs 100%% %s"},
        {"%s and %s", {"%s%n"}, "%s%n and %s"},
        {"%99d %ld %.2d", {int32_t(1)}, "%99d %ld %.2d"},
        {"trailing %", {"x"}, "trailing %"},
        {nullptr, {"x"}, ""},
        {"%s!", {static_cast<const char*>(nullptr)}, "!"},
    };
    for (const auto& c : cases) {
        FormatText(out, sizeof(out), c.mText, c.mValues);
        EXPECT_STREQ(out, c.mExpected) << (c.mText != nullptr ? c.mText : "(null)");
    }
    // The output is cut and always terminated; a long text goes in whole when there is room.
    EXPECT_EQ(FormatText(out, 4, "%s", {"abcdef"}), 3u);
    EXPECT_STREQ(out, "abc");
    const std::string name(700, 'n');
    char large[800];
    // The 700 characters of the name and the two brackets make 702.
    EXPECT_EQ(FormatText(large, sizeof(large), "<%s>", {name.c_str()}), 702u);
    // The landed one-value forms.
    EXPECT_EQ(SubstituteName(out, sizeof(out), "Use %s", "Pipe"), 8u);
    EXPECT_STREQ(out, "Use Pipe");
    SubstituteNumber(out, sizeof(out), "You won $%d %s", 25);
    EXPECT_STREQ(out, "You won $25 %s");
    // The one-value form fills the first %s or %d it meets, even %s with a number, whereas
    // FormatText would pass over the %s and fill the %d. What follows the first stays as written.
    SubstituteNumber(out, sizeof(out), "%s then %d", 25);
    EXPECT_STREQ(out, "25 then %d");
    EXPECT_STREQ(GetDisplayNameText(0), " ");
}
