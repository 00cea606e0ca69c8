// The record table base: its one allocator routine keeps the count before the first record, and the
// destructor frees every block and clears every reference.
#include "source/common/ai/environmentmanager/environmentrecordtable.h"

#include <gtest/gtest.h>

namespace {

TEST(EnvironmentRecordTable, RecordsCarryTheirCountAndFreeingClearsTheReference) {
    for (const auto& [count, size] : {std::pair{1, 1}, {7, 28}, {300, 116}}) {
        uint8_t* records = cEnvironmentRecordTable::AllocateRecords(count, size);
        ASSERT_NE(records, nullptr);
        EXPECT_EQ(cEnvironmentRecordTable::CountOf(records), count);
        records[count * size - 1] = 0xff;  // the whole array is the table's
        cEnvironmentRecordTable::FreeRecords(records);
        EXPECT_EQ(records, nullptr);
        cEnvironmentRecordTable::FreeRecords(records);  // a second free is harmless
    }
    EXPECT_EQ(cEnvironmentRecordTable::AllocateRecords(0, 8), nullptr);
    EXPECT_EQ(cEnvironmentRecordTable::AllocateRecords(8, 0), nullptr);
    EXPECT_EQ(cEnvironmentRecordTable::CountOf(nullptr), 0);
}

TEST(EnvironmentRecordTable, ATableIndexesItsRecordsAndReleasesEverything) {
    // A derived table releases its own buffer first; the base then frees the rest.
    class cLockedTable : public cEnvironmentRecordTable {
    public:
        cLockedTable() : cEnvironmentRecordTable(16, 4, 32, 8) {}
        ~cLockedTable() override { delete[] mOwn; }
        uint8_t* mOwn = new uint8_t[4];
    };
    auto* table = new cLockedTable;
    EXPECT_EQ(table->GetRecordCount(), 4);
    EXPECT_EQ(table->GetRecord(1) - table->GetRecord(0), 16);
    EXPECT_EQ(table->GetRecord(4), nullptr);
    EXPECT_EQ(table->GetRecord(-1), nullptr);
    EXPECT_NE(table->GetBuffer(0), nullptr);
    EXPECT_NE(table->GetBuffer(1), nullptr);
    EXPECT_EQ(table->GetBuffer(2), nullptr);
    EXPECT_EQ(table->GetIndices().GetCapacity(), 4);
    EXPECT_EQ(table->GetIndices().Allocate(), 0);
    delete static_cast<cEnvironmentRecordTable*>(table);  // the sanitiser reports any block left
}

}  // namespace
