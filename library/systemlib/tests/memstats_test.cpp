// Statistics and dumps: the heap table, the block listing with its totals, the comma-separated file
// and the consistency walk.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/memorynanny.h"
#include "library/systemlib/common/stringname.h"
#include "library/systemlib/testing/testsupport.h"
#include "library/systemlib/tests/memtestheap.h"

using memtest::cTestHeap;
using testsupport::cAssertRecorder;

namespace {

// Fixture of the tests below. mFinal is a member, so it exists before SetUp runs and lasts until
// after TearDown: a test starts with the final configuration off and turns it on with a local
// cFinalSwitch of its own when it needs that.
class MemStats : public ::testing::Test {
protected:
    // The nanny's state is shared by the whole process. It is reset before a test as well as
    // after, so that a region left open elsewhere cannot change the region and nest level columns,
    // which the tests expect as INVALID and 0.
    void SetUp() override { cMemoryNanny::Reset(); }
    void TearDown() override { cMemoryNanny::Reset(); }
    testsupport::cFinalSwitch mFinal{0};
};

// Splits at newlines and keeps blank lines as empty strings, while a newline at the very end adds
// no extra entry: "a\n\nb\n" gives "a", "", "b". The line counts and indexes checked below depend
// on both.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

// The head of the table is compared exactly, but the row is searched for anywhere in the output,
// so the test does not depend on how many other heaps are registered or where this one is listed.
TEST_F(MemStats, HeapTableShowsEveryHeapWithASize) {
    cTestHeap heap(10240, "Stats heap");
    ::testing::internal::CaptureStdout();
    cMemSystem::PrintHeapStats();
    std::string output = ::testing::internal::GetCapturedStdout();
    std::string head = "\n\n" + std::string(87, '-') + "\nHeap Stats\n";
    char columns[120];
    std::snprintf(columns, sizeof(columns), "%5s %6s %-35s %8s %-15s %-15s\n", "Index", "Parent", "Name", "Total",
                  "CurrentFree", "WorstFree");
    EXPECT_EQ(output.substr(0, head.size() + std::strlen(columns)), head + columns);
    // (10240 - 36) / 1024 rounds down to 9; never-updated worst values show 0xFFFFFFFF / 1024.
    char row[160];
    std::snprintf(row, sizeof(row), "%5d %6d %-35s %7dK %7d/%-7d %7d/%-7d\n", heap.Index(), 0, "Stats heap", 10, 9, 9,
                  4194303, 4194303);
    EXPECT_TRUE(Contains(output, row)) << output;
}

// One block of 100 bytes in a heap of 4096 leaves two blocks to list: the used one and the free
// rest. The listing is lines[0] for the title, lines[2] and lines[3] for the blocks, then the
// totals, one line for each pool, a blank line and the end mark.
TEST_F(MemStats, DumpHeapCountsBlocksSmallBlocksAndOverhead) {
    cTestHeap heap(4096, "Dump heap");
    void* data = cMemSystem::Allocate(100, MEM_PERM, heap.Index(), MAP_AUDIO);
    ::testing::internal::CaptureStdout();
    cMemSystem::DumpHeap(heap.Index());
    std::vector<std::string> lines = Lines(::testing::internal::GetCapturedStdout());
    ASSERT_GT(lines.size(), 2u);
    char begin[80];
    std::snprintf(begin, sizeof(begin), "####### Begin Mem Dump, Heap %d (Dump heap) #######", heap.Index());
    EXPECT_EQ(lines[0], begin);
    char used[300];
    // 136 is the 100 bytes requested plus 36 of block overhead. The address is the one Allocate
    // returned, not that of the block header in front of it. Name and file are empty strings,
    // padded inside their quotes.
    std::snprintf(used, sizeof(used), "%-24s \"%-63s\" %-10d %-10d 0x%-.8llX \"%-40s\" %-10d %-20s %-2d %-2d %-4d",
                  "MAP_AUDIO", "", 100, 136, static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(data)), "", 0,
                  "INVALID", 0, MEM_PERM, 0);
    EXPECT_EQ(lines[2], used);
    EXPECT_EQ(lines[3].substr(0, 8), "MAP_FREE");
    const std::vector<std::string> totals = {
        "",
        "Total memory in heap: 4096 bytes",
        "",
        "Total MEM_PROTO memory in heap:         0 bytes",
        "Total MEM_TOOL memory in heap:          0 bytes",
        "",
        "Total number of mem blocks (including small and free blocks): 2",
        "Total number of small mem blocks (<= 512 bytes):              1",
        "",
        "Total mem block overhead (including small blocks and debug overhead):                  36 bytes",
        "Total debug overhead (including small blocks):                                          0 bytes",
        "",
        "Total small block (<= 512 bytes) mem block overhead (including debug overhead):        36 bytes",
        "Total small block (<= 512 bytes) debug overhead:                                        0 bytes",
        "",
        "Total small block (<= 512 bytes) requested memory:                                    100 bytes",
        "",
    };
    // 4 lines before the totals, 17 totals, 37 pools, a blank line and the end mark make 60. This
    // is an ASSERT because the indexed reads below rely on the count.
    ASSERT_EQ(lines.size(), 4 + totals.size() + 37 + 2);
    for (size_t i = 0; i < totals.size(); ++i) EXPECT_EQ(lines[4 + i], totals[i]) << i;
    // Pool lines come in enum order, so a pool's enum value added to this start index finds its
    // line, including pools that hold nothing.
    size_t pools = 4 + totals.size();
    char audio[64], free[64];
    std::snprintf(audio, sizeof(audio), "%-24s %9d", "MAP_AUDIO", 136);
    // The free pool takes what the used block leaves: 4096 - 136 = 3960, with the free block's own
    // header counted in.
    std::snprintf(free, sizeof(free), "%-24s %9d", "MAP_FREE", 4096 - 136);
    EXPECT_EQ(lines[pools + MAP_AUDIO], audio);
    EXPECT_EQ(lines[pools + MAP_FREE], free);
    EXPECT_EQ(lines[pools + 37], "");
    EXPECT_EQ(lines[pools + 38], "####### End Mem Dump #######");
    cMemSystem::Free(data);
}

// The heap is registered while the switch is still off. The local switch is declared after it and
// therefore ends first, so the heap is also unregistered outside the final configuration.
TEST_F(MemStats, FinalConfigurationDumpsPrintNothing) {
    cTestHeap heap(4096);
    testsupport::cFinalSwitch final(1);
    ::testing::internal::CaptureStdout();
    cMemSystem::DumpHeap(heap.Index());
    cMemSystem::PrintHeapStats();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

// A dump goes where its name says, never to a development folder that happens to lie outside.
TEST_F(MemStats, WriteMemWritesTheNameAsGivenOnly) {
    testsupport::cTempFolder folder;
    cTestHeap heap(4096);
    std::filesystem::create_directories(folder.File("game/here"));
    std::filesystem::create_directories(folder.File("build/PC"));
    const std::filesystem::path saved = std::filesystem::current_path();
    std::filesystem::current_path(folder.File("game/here"));
    ::testing::internal::CaptureStdout();
    cMemSystem::WriteMem(heap.Index(), "mem.csv");
    ::testing::internal::GetCapturedStdout();
    // The current folder belongs to the whole process, so it is put back before the checks and
    // before the temporary folder's object ends. The checks use full paths and do not depend on
    // it.
    std::filesystem::current_path(saved);
    EXPECT_TRUE(std::filesystem::is_regular_file(folder.File("game/here/mem.csv")));
    EXPECT_TRUE(std::filesystem::is_empty(folder.File("build/PC")));
}

// The MEM_PERM block lies at the low end and the MEM_TEMP block at the high end, so the free block
// is listed between them. The running totals are 136, then 136 + 3884 = 4020, then 4020 + 76 =
// 4096.
TEST_F(MemStats, WriteMemListsEveryBlockWithARunningTotal) {
    testsupport::cTempFolder folder;
    cTestHeap heap(4096);
    void* low = cMemSystem::Allocate(100, MEM_PERM, heap.Index(), MAP_AI);
    void* high = cMemSystem::Allocate(40, MEM_TEMP, heap.Index(), MAP_SYSTEM);
    std::string path = folder.File("mem.csv");
    ::testing::internal::CaptureStdout();
    cMemSystem::WriteMem(heap.Index(), path.c_str());
    std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(Contains(log, "Trying to write memdump(" + path + ")\nTEST Memdump is on\nMemdump is on\n"));
    // The time taken differs from run to run, so only the text before it is checked.
    EXPECT_TRUE(Contains(log, "cMemSystem::WriteMem took "));
    std::ifstream file(path);
    ASSERT_TRUE(file.good());
    std::stringstream content;
    content << file.rdbuf();
    std::vector<std::string> lines = Lines(content.str());
    // Title and column names, 3 blocks, a blank line, 37 pools and the end mark: 44 lines, the
    // last at index 43.
    ASSERT_EQ(lines.size(), 2 + 3 + 1 + 37 + 1u);
    EXPECT_EQ(lines[0], "####### Begin Mem Dump #######");
    EXPECT_EQ(lines[1],
              "Map_Name,Name,Request,Total,User_Data,File,Line,TotalMem,NannyRegion,RegionNestLevel,AllocMode");
    char first[120];
    std::snprintf(first, sizeof(first), "MAP_AI,,100,136,0x%08llX,,0,136,INVALID,0,2",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(low)));
    EXPECT_EQ(lines[2], first);
    EXPECT_EQ(lines[3].substr(0, 9), "MAP_FREE,");
    char last[120];
    // 76 is 40 + 36 bytes of overhead. The last column is the allocation mode: 1 here for
    // MEM_TEMP, 2 above for MEM_PERM.
    std::snprintf(last, sizeof(last), "MAP_SYSTEM,,40,76,0x%08llX,,0,4096,INVALID,0,1",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(high)));
    EXPECT_EQ(lines[4], last);  // the last running total is the heap's size
    EXPECT_EQ(lines[5], "");
    EXPECT_EQ(lines[6], "MAP_DEBUGMENU,0");
    EXPECT_EQ(lines[6 + MAP_AI], "MAP_AI,136");
    EXPECT_EQ(lines[6 + MAP_FREE], "MAP_FREE,3884");
    EXPECT_EQ(lines[43], "####### End Mem Dump #######");
    cMemSystem::Free(low);
    cMemSystem::Free(high);
}

TEST_F(MemStats, WriteMemInTheFinalConfigurationMakesNoFile) {
    testsupport::cTempFolder folder;
    cTestHeap heap(4096);
    testsupport::cFinalSwitch final(1);
    std::string path = folder.File("mem.csv");
    cMemSystem::WriteMem(heap.Index(), path.c_str());
    // Opening for reading never creates a file, so a failed open shows that WriteMem made none.
    EXPECT_FALSE(std::ifstream(path).good());
}

// Changes one character of a block's mark and expects the walk to fail, to print the block's
// address and to assert. The same heap passes CheckHeap first, so the failure comes from the mark
// alone.
TEST_F(MemStats, CheckHeapFindsABlockWithTheWrongMark) {
    cTestHeap heap(4096);
    void* a = cMemSystem::Allocate(100, MEM_PERM, heap.Index(), MAP_MISC);
    void* b = cMemSystem::Allocate(100, MEM_PERM, heap.Index(), MAP_MISC);
    EXPECT_TRUE(cMemSystem::CheckHeap(heap.Index()));
    cMemBlock* block = cMemSystem::GetBlockHeader(a);
    block->mMark[0] = 'X';
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(cMemSystem::CheckHeap(heap.Index()));
    cMemSystem::DumpHeap(heap.Index());  // a corrupt heap is not walked
    std::string output = ::testing::internal::GetCapturedStdout();
    char expected[120];
    // The addresses are those of the headers, not of the data. The block named as prev is b's,
    // although b was allocated after a.
    std::snprintf(expected, sizeof(expected), "Heap is corrupt @ 0x%08llX (prev 0x%08llX)\n",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(block)),
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(cMemSystem::GetBlockHeader(b))));
    EXPECT_TRUE(Contains(output, expected)) << output;
    EXPECT_FALSE(Contains(output, "Begin Mem Dump"));
    EXPECT_TRUE(cAssertRecorder::Saw("Heap is corrupt."));
    // The mark is put back before the blocks are freed and the heap is unregistered, so that both
    // work on an intact header.
    block->mMark[0] = 'U';
    cMemSystem::Free(a);
    cMemSystem::Free(b);
}

// With true as the last argument only pools that hold something are returned, packed from index 0.
// With false each pool gets an entry at its enum value, so the arrays need room for MAP_COUNT
// texts.
TEST_F(MemStats, PoolTotalsAsTexts) {
    cTestHeap heap(4096);
    void* a = cMemSystem::Allocate(100, MEM_PERM, heap.Index(), MAP_AI);
    void* b = cMemSystem::Allocate(12, MEM_PERM, heap.Index(), MAP_AI);
    cStringName names[MAP_COUNT];
    cStringName values[MAP_COUNT];
    ASSERT_EQ(cMemSystem::GetPoolTotals(heap.Index(), names, values, true), 2);
    EXPECT_STREQ(names[0].GetText(), "MAP_AI");
    EXPECT_STREQ(values[0].GetText(), "184");  // 136 + 48
    EXPECT_STREQ(names[1].GetText(), "MAP_FREE");
    // 4096 - 184 = 3912.
    EXPECT_STREQ(values[1].GetText(), "3912");
    ASSERT_EQ(cMemSystem::GetPoolTotals(heap.Index(), names, values, false), MAP_COUNT);
    EXPECT_STREQ(names[0].GetText(), "MAP_DEBUGMENU");
    EXPECT_STREQ(values[0].GetText(), "0");
    EXPECT_STREQ(names[MAP_TEMP].GetText(), "MAP_TEMP");
    cMemSystem::Free(a);
    cMemSystem::Free(b);
}

namespace {
// The assert handler is a plain function with a fixed signature, so the heap and the file name for
// its dumps reach it through these globals. They must be set before the handler is installed.
int32_t gNestedDumpHeap = 0;
std::string gNestedFile;
void DumpingHandler(const char*, const char*, int) {
    cMemSystem::DumpHeap(gNestedDumpHeap);
    cMemSystem::WriteMem(gNestedDumpHeap, gNestedFile.c_str());
}
}  // namespace

// The handler dumps a second, intact heap on purpose. A corrupt heap prints no listing anyway, so
// only with an intact one does the missing "Begin Mem Dump" show that the nested call was turned
// away.
TEST_F(MemStats, ADumpInsideADumpReturnsAtOnce) {
    testsupport::cTempFolder folder;
    cTestHeap corrupt(4096);
    cTestHeap sound(4096);
    void* data = cMemSystem::Allocate(100, MEM_PERM, corrupt.Index(), MAP_MISC);
    cMemBlock* block = cMemSystem::GetBlockHeader(data);
    block->mMark[1] = '?';
    // The corrupt heap's walk asserts inside the dump; the handler's dumps of the sound heap do nothing.
    gNestedDumpHeap = sound.Index();
    gNestedFile = folder.File("nested.csv");
    gAssertHandler = DumpingHandler;
    ::testing::internal::CaptureStdout();
    cMemSystem::DumpHeap(corrupt.Index());
    std::string output = ::testing::internal::GetCapturedStdout();
    // The handler is global. The recorder goes back in before anything else can assert, or a later
    // assert would start dumps of a heap that may be gone.
    gAssertHandler = cAssertRecorder::Record;
    EXPECT_FALSE(Contains(output, "Begin Mem Dump"));
    EXPECT_FALSE(Contains(output, "Trying to write memdump"));
    EXPECT_FALSE(std::ifstream(gNestedFile).good());
    block->mMark[1] = 'S';
    cMemSystem::Free(data);
    // Once the dump has ended, the next one runs.
    ::testing::internal::CaptureStdout();
    // The first dump ended early at the corrupt block. This one prints, so that early way out also
    // released the guard against nesting.
    cMemSystem::DumpHeap(sound.Index());
    EXPECT_TRUE(Contains(::testing::internal::GetCapturedStdout(), "Begin Mem Dump"));
}
