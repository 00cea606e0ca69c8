// The vocal index tables: the token rules, both record kinds with the shared id area and name table,
// the entries of both forms, the table loaders (a missing file, the '*' line, headers that ask for more
// than the text holds, lists that do not fit) and the dispatcher's loaders over an archive our tool
// writes.
#include "library/audiolib/common/gaspindex.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "library/audiolib/common/gaspdispatcher.h"
#include "library/audiolib/testing/audiotesting.h"
#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/testing/testsupport.h"
#include "tools/audiodata/audiodata.h"

namespace {

// Opened as binary, so that no line-end translation changes the archive's bytes or its size. A
// file that cannot be opened gives an empty string.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// GoogleTest builds a new fixture for each test, so log lines and records do not carry over from
// one test to the next. The scope is declared before the table and so outlives it.
class GaspIndex : public ::testing::Test {
protected:
    // The length is passed along, so the loader's end is the size and not a terminator. Several
    // tests load the same table repeatedly; each load replaces the records and the used area of
    // the last one.
    int32_t Load(const std::string& text, cGaspIndexTable::eKind kind) {
        return mTable.LoadText(text.data(), static_cast<uint32_t>(text.size()), kind);
    }
    // Counts log lines that contain the text, each at most once. Earlier loads of the same test
    // are included, so an expected 1 also says that they did not log it.
    int32_t Lines(const std::string& text) {
        int32_t count = 0;
        for (const std::string& line : mScope.Log().Lines()) count += line.find(text) != std::string::npos ? 1 : 0;
        return count;
    }
    cAudioMessagingScope mScope;
    cGaspIndexTable mTable;
};

TEST_F(GaspIndex, KindARecordsReadTheirListsIntoTheSharedAreaInFileOrder) {
    // The header gives the record count after '*' and the size of the id area after '^'. The first
    // record reads as value 7, three ids, flag 1 with a second list of the same length, percentage
    // 50, then weight 2 with its own list.
    ASSERT_EQ(Load("*2 ^16\n= 7 #3 [ 1,2,3 = 1 [ 4,5,6 = 50 #2 [ 8,9\n= 9 #1 [ 5 = 0 = 100 #0\n", cGaspIndexTable::KIND_A), 2);
    const tGaspIndexRecord* a = mTable.GetRecord(0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetValue(), 7);
    EXPECT_EQ(a->GetCount(), 3);
    EXPECT_EQ(a->GetEntry(0), 1);
    EXPECT_EQ(a->GetEntry(2), 3);
    // One past the count gives 0. The next slot of the shared area holds 4, the start of the
    // second list, so the accessor must check the count.
    EXPECT_EQ(a->GetEntry(3), 0);
    EXPECT_EQ(a->GetSecondEntry(1), 5);
    EXPECT_EQ(a->mPercentage, 1);  // 50 x 3 x 0.01, truncated
    EXPECT_EQ(a->mWeight, 2);
    EXPECT_EQ(a->GetWeightEntry(1), 9);
    const tGaspIndexRecord* b = mTable.GetRecord(1);
    EXPECT_EQ(b->GetEntry(0), 5);
    EXPECT_EQ(b->mSecondList, nullptr) << "flag 0: no second list";
    // 100 x 1 x 0.01 = 1: the stored number depends on the record's count as well as on the
    // percentage in the text.
    EXPECT_EQ(b->mPercentage, 1);
    EXPECT_EQ(b->mWeight, 0);
    // One after another: 3 + 3 + 2, then 1.
    EXPECT_EQ(mTable.GetArea().GetUsed(), 9);
    // The lists lie in the area without gaps, so the second record starts right after the two
    // weight entries of the first.
    EXPECT_EQ(b->mFirstList, a->mWeightList + 2);
}

TEST_F(GaspIndex, KindAWeightsAndCountsAreLimitedAndAnEmptyListIsNotRead) {
    struct tCase {
        const char* mLine;
        int32_t mWeight;
        int32_t mCount;
        int32_t mUsed;
    };
    // A weight is kept within 0 to 255, so 300 becomes 255 and -3 becomes 0. In the last row the
    // flag is 1, but with a count of 0 there is no second list either, and the two used slots
    // belong to the weight's list.
    const tCase cases[] = {
        {"= 1 #1 [ 4 = 0 = 10 #300", 255, 1, 1},
        {"= 1 #1 [ 4 = 0 = 10 #-3", 0, 1, 1},
        // A count of 0: no list, on to the next '#' (the weight's).
        {"= 1 #0 = 1 = 10 #2 [ 6,7", 2, 0, 2},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mLine);
        ASSERT_EQ(Load(std::string("*1 ^8\n") + c.mLine + "\n", cGaspIndexTable::KIND_A), 1);
        EXPECT_EQ(mTable.GetRecord(0)->mWeight, c.mWeight);
        EXPECT_EQ(mTable.GetRecord(0)->GetCount(), c.mCount);
        EXPECT_EQ(mTable.GetArea().GetUsed(), c.mUsed);
    }
}

TEST_F(GaspIndex, KindBRecordsJoinTwoListsAndHashTheirNamesIntoASliceOfTheNameTable) {
    const std::string table = "*2 ^16\n"
                              "= 1 = 2.5 = 3 = 0.5 = 4 = 5 = 123456 = 1.25 = 50\n"
                              "#2 #2 [ 10,11 # [ 12,0,13 #3 one,two,three\n"
                              "= 1 = 0 = 0 = 0 = 0 = 0 = 0 = 0 = 0\n"
                              "#0 #0 # #4000 a,b\n";
    ASSERT_EQ(Load(table, cGaspIndexTable::KIND_B), 2);
    // The table hands out the base type. The cast is unchecked and valid because this load used
    // KIND_B.
    const auto* b = static_cast<const tGaspIndexRecordEx*>(mTable.GetRecord(0));
    EXPECT_EQ(b->mValues[ 0], 1);
    EXPECT_FLOAT_EQ(b->mFloats[ 0], 2.5f);
    EXPECT_EQ(b->mValueInt, 123456);
    EXPECT_FLOAT_EQ(b->mFloats[ 2], 1.25f);
    // Both counts are added, 2 + 2, and the second list continues the first: index 2 is the 12
    // that opens it.
    EXPECT_EQ(b->GetCount(), 4);
    EXPECT_EQ(b->mWeight, 4);
    EXPECT_EQ(b->GetEntry(1), 11);
    EXPECT_EQ(b->GetEntry(2), 12);
    EXPECT_EQ(b->GetEntry(3), 0) << "an id of 0 ends the list";
    // 50 x 4 x 0.01 = 2, with the joined count. The slot left at 0 by the ended list still counts.
    EXPECT_EQ(b->mPercentage, 2);
    ASSERT_EQ(b->GetNameCount(), 3);
    // The accessor returns a signed number so that -1 can mean no name, hence the cast of the
    // hash.
    EXPECT_EQ(b->GetNameHash(1), static_cast<int32_t>(HashName("two")));
    EXPECT_EQ(b->GetNameHash(3), -1);
    EXPECT_EQ(b->GetNameHash(-1), -1);
    // More names than the table has left: no slice at all.
    const auto* c = static_cast<const tGaspIndexRecordEx*>(mTable.GetRecord(1));
    EXPECT_EQ(c->GetNameCount(), 0);
    EXPECT_EQ(c->GetNameHash(0), -1);
    // The refused 4000 names take nothing; the three in use are those of the first record.
    EXPECT_EQ(tGaspIndexRecordEx::GetNameTableUse(), 3);
    // The table lives while a record uses it and goes with the last.
    mTable.Clear();
    EXPECT_EQ(tGaspIndexRecordEx::GetNameTableUse(), 0);
}

TEST_F(GaspIndex, EntriesOfBothFormsScaleAndLimitTheirBytes) {
    // The header announces three entries but the text holds two, and the result is the number
    // read.
    ASSERT_EQ(Load("*3 ^16\n"
                   "= 5 = 300 = 2.5 = 1 #3 [ 1,2,3\n#2 [ 4,5\n= 1 = 150\n"
                   "= 6 = -4 = 20 = 0 #-2 #0 = 0 = 30\n",
                   cGaspIndexTable::KIND_ENTRY),
              2);
    const tGaspIndexEntry* e = mTable.GetEntry(0);
    EXPECT_EQ(e->mValue16, 5);
    EXPECT_EQ(e->mValue, 255);
    // The text's 2.5 is stored in sixteenths: 2.5 x 16 = 40. In the second entry 20 x 16 = 320 is
    // limited to 255.
    EXPECT_EQ(e->mScaled, 40);
    EXPECT_EQ(e->mFirstCount, 3);
    EXPECT_EQ(e->mFirstList[ 2], 3);
    EXPECT_EQ(e->mSecondCount, 2);
    EXPECT_EQ(e->mSecondList[ 1], 5);
    // The two fields of 1, one before the lists and one before the percentage, set one flag each.
    EXPECT_EQ(e->mFlags, tGaspIndexEntry::FLAG_FIRST | tGaspIndexEntry::FLAG_SECOND);
    EXPECT_EQ(e->mPercentage, 100);
    const tGaspIndexEntry* f = mTable.GetEntry(1);
    EXPECT_EQ(f->mValue, 0);
    EXPECT_EQ(f->mScaled, 255);
    // The negative count of -2 becomes 0, and the list pointer stays null.
    EXPECT_EQ(f->mFirstCount, 0);
    EXPECT_EQ(f->mFirstList, nullptr);
    EXPECT_EQ(f->mPercentage, 30);

    // In this form a 32-bit value stands where the first list would be, and the one list goes to
    // the second pointer. 77777 would not fit into 16 bits.
    ASSERT_EQ(Load("*1 ^4\n= 5 = 7 = 1.0 = 0 = 77777 #1 [ 9\n= 0 = 40\n", cGaspIndexTable::KIND_ENTRY_SECOND_FORM), 1);
    const tGaspIndexEntry* g = mTable.GetEntry(0);
    EXPECT_EQ(g->mFlags, tGaspIndexEntry::FLAG_SECOND_FORM);
    EXPECT_EQ(g->mValue32, 77777u);
    EXPECT_EQ(g->mFirstList, nullptr);
    EXPECT_EQ(g->mScaled, 16);
    EXPECT_EQ(g->mSecondList[ 0], 9);
    EXPECT_EQ(g->mPercentage, 40);
}

TEST_F(GaspIndex, AnEqualsSignAgainstItsValueIsSkippedWithIt) {
    const struct {
        const char* mLine;
        int32_t mValue;
    } cases[] = {{"v = 12 34 #0", 12}, {"v =12 34 #0", 34}, {"v= 8 #0", 8}};
    // In the second row "=12" is one token and is passed over whole, so the search goes on to 34.
    // In the third the sign ends its token and the value follows as the next one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mLine);
        ASSERT_EQ(Load(std::string("*1 ^1\n") + c.mLine + "\n", cGaspIndexTable::KIND_A), 1);
        EXPECT_EQ(mTable.GetRecord(0)->GetValue(), c.mValue);
    }
}

TEST_F(GaspIndex, TablesStopAtTheirEndAndNeverGrowPastTheirHeaderOrTheirText) {
    // A '*' line ends the table before its count.
    EXPECT_EQ(Load("*5 ^8\n= 1 #0\n*\n= 2 #0\n", cGaspIndexTable::KIND_A), 1);
    // A header asking for more records than there are lines: sized by the text, logged.
    EXPECT_EQ(Load("*100000000 ^4\n= 1 #0\n", cGaspIndexTable::KIND_A), 1);
    // The message carries the number from the header, while the memory is sized by the text.
    EXPECT_EQ(Lines("Error: Gasp index table header asks for 100000000 records"), 1);
    // An area larger than the text: nothing is allocated.
    EXPECT_EQ(Load("*1 ^99999999\n= 1 #0\n", cGaspIndexTable::KIND_A), 0);
    // A list that does not fit the area ends the table there.
    EXPECT_EQ(Load("*3 ^2\n= 1 #1 [ 1\n= 2 #3 [ 1,2,3\n= 3 #1 [ 4\n", cGaspIndexTable::KIND_A), 2);
    // The second record needs three ids with one slot left. It still counts, which makes the
    // result 2, but the third line is not read.
    EXPECT_EQ(Lines("does not fit its table's area"), 1);
    // The one used slot is the first record's id; the list that did not fit takes nothing, not
    // even a part.
    EXPECT_EQ(mTable.GetArea().GetUsed(), 1);
    // Searches stop at the end of the text: a table cut inside a record.
    const std::string cut = "*1 ^8\n= 5 = 7 = 1.0 = 1 #3 [ 1,";
    // The entry is kept although its text ends after the first of three ids; the ids that are
    // missing read as 0.
    EXPECT_EQ(Load(cut, cGaspIndexTable::KIND_ENTRY), 1);
    EXPECT_EQ(mTable.GetEntry(0)->mFirstList[ 0], 1);
    EXPECT_EQ(mTable.GetEntry(0)->mFirstList[ 1], 0);
}

TEST_F(GaspIndex, TheDispatchersLoadersReadTheirTablesFromAVocalArchive) {
    testsupport::cTempFolder folder;
    const std::string path = folder.File("charvocals.big");
    ASSERT_TRUE(audiodata::WriteArchive(path, {{"rules.txt", audiodata::GaspRulesText()},
                                               {"stmts.txt", audiodata::GaspStatementsText()}}));
    // Declared before the archive, so the bytes handed to SetBuffer outlive it.
    std::string image = ReadAll(path);
    cBigFile archive;
    ASSERT_TRUE(archive.SetBuffer(path.c_str(), image.data(), image.size(), false, true));
    cGaspDispatcherEx dispatcher;
    ASSERT_EQ(dispatcher.LoadRuleTable(archive), 3);
    const tGaspIndexEntry* rule = dispatcher.GetRules().GetEntry(0);
    EXPECT_EQ(rule->mValue16, 1);
    EXPECT_EQ(rule->mValue, 10);
    EXPECT_EQ(rule->mScaled, 8);
    EXPECT_EQ(rule->mFirstList[1], 102);
    EXPECT_EQ(rule->mSecondList[0], 201);
    // The entry has a second list as well, starting with 201, so the flags do not tell which lists
    // exist. Test the pointer or the count for that.
    EXPECT_EQ(rule->mFlags, tGaspIndexEntry::FLAG_FIRST);
    EXPECT_EQ(rule->mPercentage, 75);
    EXPECT_EQ(dispatcher.GetRules().GetEntry(1)->mSecondList, nullptr);
    EXPECT_EQ(dispatcher.GetRules().GetEntry(2)->mSecondList[1], 203);
    ASSERT_EQ(dispatcher.LoadStatementTable(archive), 2);
    // 70002 is above 65535, which shows that the statements are read in the second form with its
    // 32-bit value.
    EXPECT_EQ(dispatcher.GetStatements().GetEntry(1)->mValue32, 70002u);
    EXPECT_EQ(dispatcher.GetStatements().GetEntry(0)->mFlags & tGaspIndexEntry::FLAG_SECOND_FORM,
              tGaspIndexEntry::FLAG_SECOND_FORM);

    const std::string empty = folder.File("vardo.big");
    ASSERT_TRUE(audiodata::WriteArchive(empty, {{"other.txt", "x"}}));
    std::string otherImage = ReadAll(empty);
    cBigFile other;
    ASSERT_TRUE(other.SetBuffer(empty.c_str(), otherImage.data(), otherImage.size(), false, true));
    // A dispatcher of its own, so that a count of 0 cannot be confused with the three rules loaded
    // above.
    cGaspDispatcherEx second;
    // A missing table file is no hard failure: the load returns 0, leaves the table empty and logs
    // one line.
    EXPECT_EQ(second.LoadRuleTable(other), 0);
    EXPECT_EQ(second.GetRules().GetCount(), 0);
    EXPECT_EQ(Lines("Error: File rules.txt is NOT in big file "), 1);
}

}  // namespace
