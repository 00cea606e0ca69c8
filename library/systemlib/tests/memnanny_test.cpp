// The memory nanny: region tags and nest levels, leak reports at region ends, frees in other regions,
// exemptions, budgets, permissions, the final configuration and the data model's limits.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/memorynanny.h"
#include "library/systemlib/testing/testsupport.h"
#include "library/systemlib/tests/memtestheap.h"
#include "platform/files/files.h"

using memtest::cTestHeap;
using testsupport::cAssertRecorder;

namespace {

// Only the opening of the assertion text. The region-end and the free reports continue it
// differently, and Saw matches part of a recorded expression, so this one string recognises either
// kind.
constexpr const char* CLUBBED = "Memory Nanny has clubbed you over the head.";

// The start-up regions on a fresh nanny, with a test heap to allocate from.
class Nanny : public ::testing::Test {
protected:
    // Registration order fixes the ids: the four regions get 0 to 3.
    // StartUpRegionsAndTheCurrentRegionOfAHeap checks these numbers and
    // TheDataModelsLimitsAreRefused goes on from 4, so a region added here means changing both.
    void SetUp() override {
        cMemoryNanny::Init();
        mPermanent = cMemoryNanny::RegisterRegion("Permanent", false);
        mBackEnd = cMemoryNanny::RegisterRegion("Back End", false);
        mLevel = cMemoryNanny::RegisterRegion("Level", false);
        // The true flag makes this the one tolerant region of the fixture: while it is current,
        // MEM_TEMP blocks of other regions can be freed without a report.
        mCinematic = cMemoryNanny::RegisterRegion("Cinematic", true);
        mHeap = new cTestHeap(64 * 1024);
    }
    // Runs after each test, including the one that has already called Reset itself, so Reset has
    // to bear being called twice in a row.
    void TearDown() override {
        delete mHeap;
        cMemoryNanny::Reset();
    }
    int32_t Heap() const { return mHeap->Index(); }
    void* Allocate(size_t size, uint32_t mode, int32_t pool = MAP_MISC) {
        return cMemSystem::Allocate(size, mode, Heap(), pool);
    }
    // Nanny reports are printed to stdout. GoogleTest allows one stdout capture at a time, so each
    // StartCapture needs its EndCapture before the next one starts.
    static void StartCapture() { ::testing::internal::CaptureStdout(); }
    static std::string EndCapture() { return ::testing::internal::GetCapturedStdout(); }

    // A member, so it is constructed before SetUp runs and Init already sees the switch at 0. With
    // the switch at 1 the nanny never becomes enabled and the report tests would have nothing to
    // see.
    testsupport::cFinalSwitch mFinal{0};
    // -1 is also what GetCurrentRegion returns when no region is current, so an id left unset
    // cannot pass for a registered region.
    int32_t mPermanent = -1, mBackEnd = -1, mLevel = -1, mCinematic = -1;
    cTestHeap* mHeap = nullptr;
};

// For output that holds more than the part of interest, such as a block listing with an address in
// it. Most reports are compared whole instead, which also proves that nothing else was printed.
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST_F(Nanny, StartUpRegionsAndTheCurrentRegionOfAHeap) {
    EXPECT_EQ(mPermanent, 0);
    EXPECT_EQ(mBackEnd, 1);
    EXPECT_EQ(mLevel, 2);
    EXPECT_EQ(mCinematic, 3);
    EXPECT_STREQ(cMemoryNanny::GetRegionName(mBackEnd), "Back End");
    EXPECT_STREQ(cMemoryNanny::GetRegionName(-1), "INVALID");
    EXPECT_TRUE(cMemoryNanny::IsEnabled());
    // Neither the heap's own stack nor the global one has an entry yet, hence -1.
    EXPECT_EQ(cMemoryNanny::GetCurrentRegion(Heap()), -1);
    cMemoryNanny::EnterGlobalRegion(mPermanent);
    EXPECT_EQ(cMemoryNanny::GetCurrentRegion(Heap()), mPermanent);
    cMemoryNanny::EnterRegion(mLevel, Heap());  // the heap's own stack comes first
    EXPECT_EQ(cMemoryNanny::GetCurrentRegion(Heap()), mLevel);
    // Nothing was entered for the next heap index, so the lookup falls back to the global stack.
    // Entering a region on one heap leaves the others alone.
    EXPECT_EQ(cMemoryNanny::GetCurrentRegion(Heap() + 1), mPermanent);
    void* data = Allocate(100, MEM_PERM);
    cMemBlock* block = cMemSystem::GetBlockHeader(data);
    EXPECT_EQ(block->GetRegion(), mLevel);
    EXPECT_EQ(block->GetNestLevel(), 0u);
    // Counts are in block sizes, not requested sizes: a request for 100 bytes is charged as 136
    // here. The other tests rely on the same figure, so a change to the block header or the
    // rounding changes them all.
    EXPECT_EQ(cMemoryNanny::GetRegionAllocated(mLevel), 136u);
    EXPECT_EQ(cMemoryNanny::GetPoolUsage(MAP_MISC, Heap()), 136u);
    cMemSystem::Free(data);
    EXPECT_EQ(cMemoryNanny::GetRegionAllocated(mLevel), 0u);
    EXPECT_EQ(cMemoryNanny::GetPoolUsage(MAP_MISC, Heap()), 0u);
    // The block is already freed, so both regions end with nothing left in them and the assertion
    // count stays 0.
    cMemoryNanny::EndRegion(mLevel, Heap());
    cMemoryNanny::EndGlobalRegion(mPermanent);
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
}

TEST_F(Nanny, EndingANestedLevelReportsOnlyItsDeeperBlocks) {
    cMemoryNanny::EnterGlobalRegion(mLevel);
    void* outer = Allocate(40, MEM_PERM);
    // Entering the region that is already current is allowed and raises the nest level. Blocks are
    // tagged with the level at which they were made: outer gets 0 and inner gets 1.
    cMemoryNanny::EnterGlobalRegion(mLevel);
    void* inner = Allocate(50, MEM_PERM);
    EXPECT_EQ(cMemSystem::GetBlockHeader(outer)->GetNestLevel(), 0u);
    EXPECT_EQ(cMemSystem::GetBlockHeader(inner)->GetNestLevel(), 1u);

    StartCapture();
    cMemoryNanny::EndGlobalRegion(mLevel);
    std::string output = EndCapture();
    char line[160];
    // The listing gives the requested 50 bytes, not the larger charged size, and the data pointer
    // that Allocate returned. The address is padded to at least eight hex digits and grows beyond
    // that on 64-bit.
    std::snprintf(line, sizeof(line), "    MAP_MISC alloc, 0x%08llx, 50 bytes in heap %d.\n",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(inner)), Heap());
    // Whole-string equality is what proves that the outer block is not listed: it is still
    // allocated, but at level 0, which goes on.
    EXPECT_EQ(output, std::string("[Memory Nanny] Region \"Level\" (nest level 1) is ending and all of its "
                                  "allocations have not been freed.\n"
                                  "Run with MEM_DEBUG set for more information.\n") +
                          line);
    EXPECT_TRUE(cAssertRecorder::Saw(CLUBBED));
    EXPECT_TRUE(cAssertRecorder::Saw("OR your allocation mode with 'MEM_PROTO'"));
    // Emptied so that the count of 0 further down speaks for the exempt free alone.
    cAssertRecorder::Clear();

    // The inner block now belongs to a deeper level than the one current: exempt the free.
    cMemSystem::PushModeOverride(MEM_PROTO);
    cMemSystem::Free(inner);
    cMemSystem::PopModeOverride();
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
    StartCapture();
    // Back at level 0 the message leaves out the nest level, and now the 40-byte outer block is
    // the leak.
    cMemoryNanny::EndGlobalRegion(mLevel);
    output = EndCapture();
    EXPECT_TRUE(Contains(output,
                         "[Memory Nanny] Region \"Level\" is ending and all of its allocations have not "
                         "been freed.\n"));
    EXPECT_TRUE(Contains(output, "40 bytes in heap"));
    // Ending the region has just asserted with the same opening text. Without this the last check
    // would pass even if the free reported nothing.
    cAssertRecorder::Clear();
    cMemSystem::Free(outer);  // no region current: freeing a Level block is reported
    EXPECT_TRUE(cAssertRecorder::Saw(CLUBBED));
}

TEST_F(Nanny, ATolerantRegionLetsTemporaryBlocksOfOthersGo) {
    cMemoryNanny::EnterGlobalRegion(mLevel);
    void* temporary = Allocate(64, MEM_TEMP);
    void* permanent = Allocate(64, MEM_PERM);
    // Level stays on the stack beneath Cinematic, but only the top entry counts as current, so
    // both frees are frees from another region.
    cMemoryNanny::EnterGlobalRegion(mCinematic);
    StartCapture();
    cMemSystem::Free(temporary);
    EXPECT_EQ(EndCapture(), "");
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
    StartCapture();
    cMemSystem::Free(permanent);
    EXPECT_EQ(EndCapture(),
              "[Memory Nanny] You are freeing memory from region \"Level\" while you are in region "
              "\"Cinematic\".  This can create fragmentation.\n");
    // The leading "false &&" tells a free report from a region-end report, whose expression starts
    // with "ok &&".
    EXPECT_TRUE(cAssertRecorder::Saw("false && \"Memory Nanny has clubbed you over the head."));
    EXPECT_EQ(cMemoryNanny::GetRegionAllocated(mLevel), 0u);  // the free still happens and counts
    cMemoryNanny::EndGlobalRegion(mCinematic);
    cMemoryNanny::EndGlobalRegion(mLevel);
}

TEST_F(Nanny, FreeingAtAnotherNestLevelOfTheSameRegionNamesBothLevels) {
    cMemoryNanny::EnterGlobalRegion(mLevel);
    cMemoryNanny::EnterGlobalRegion(mLevel);
    void* inner = Allocate(64, MEM_PERM);
    // The inner block is still allocated, so this end asserts as well. That report is not under
    // test and is cleared before the free.
    cMemoryNanny::EndGlobalRegion(mLevel);
    cAssertRecorder::Clear();
    StartCapture();
    // The region matches, Level in both places, but the block carries level 1 while level 0 is
    // current. That alone is enough for a report, with its own wording.
    cMemSystem::Free(inner);
    EXPECT_EQ(EndCapture(),
              "[Memory Nanny] You are freeing memory from nest level 1 of region \"Level\" while you "
              "are in nest level 0.  This can create fragmentation.\n");
    EXPECT_TRUE(cAssertRecorder::Saw(CLUBBED));
    cMemoryNanny::EndGlobalRegion(mLevel);
}

// Follows two counters through exempt and unchecked allocations. A counted 100-byte block adds
// 136, so 272 always means exactly two counted blocks.
TEST_F(Nanny, ExemptModesNeverCountAndAToolAllocationSwitchesChecksOff) {
    cMemoryNanny::EnterGlobalRegion(mLevel);
    void* proto = Allocate(100, MEM_PERM | MEM_PROTO);
    EXPECT_EQ(cMemoryNanny::GetPoolUsage(MAP_MISC, Heap()), 0u);
    EXPECT_EQ(cMemoryNanny::GetRegionAllocated(mLevel), 0u);
    void* counted = Allocate(100, MEM_PERM);
    EXPECT_EQ(cMemoryNanny::GetRegionAllocated(mLevel), 136u);
    // The tool block is exempt like the MEM_PROTO one, and making it has a lasting side effect:
    // checks stay off until SetEnabled(true).
    void* tool = Allocate(100, MEM_PERM | MEM_TOOL);
    EXPECT_FALSE(cMemoryNanny::IsEnabled());
    // While off, pools still count and regions do not.
    void* whileOff = Allocate(100, MEM_PERM);
    EXPECT_EQ(cMemoryNanny::GetPoolUsage(MAP_MISC, Heap()), 272u);
    EXPECT_EQ(cMemoryNanny::GetRegionAllocated(mLevel), 136u);
    // Switching on recounts from the blocks: both Level blocks, neither exempt one.
    cMemoryNanny::SetEnabled(true);
    EXPECT_TRUE(cMemoryNanny::IsEnabled());
    // The recount can find whileOff because blocks are tagged with their region even while checks
    // are off: 136 for counted plus 136 for whileOff.
    EXPECT_EQ(cMemoryNanny::GetRegionAllocated(mLevel), 272u);
    EXPECT_EQ(cMemoryNanny::GetPoolUsage(MAP_MISC, Heap()), 272u);
    // Freeing the exempt blocks must not subtract anything, or the counters would not come out at
    // exactly 0.
    for (void* data : {proto, counted, tool, whileOff}) cMemSystem::Free(data);
    EXPECT_EQ(cMemoryNanny::GetRegionAllocated(mLevel), 0u);
    EXPECT_EQ(cMemoryNanny::GetPoolUsage(MAP_MISC, Heap()), 0u);
    cMemoryNanny::EndGlobalRegion(mLevel);
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
}

// The budget is compared with the usage before the new block is added. With a budget of 100, the
// 200-byte request starts from a usage of 0 and passes; the 8-byte request then finds at least 200
// in use and is reported.
TEST_F(Nanny, APoolOverBudgetIsReportedOnTheAllocationAfterTheOneThatCrossedIt) {
    cMemoryNanny::SetPoolBudget(MAP_AI, Heap(), 100);
    EXPECT_EQ(cMemoryNanny::GetPoolBudget(MAP_AI, Heap()), 100u);
    StartCapture();
    void* crossing = Allocate(200, MEM_PERM, MAP_AI);
    EXPECT_EQ(EndCapture(), "");
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
    StartCapture();
    void* next = Allocate(8, MEM_PERM, MAP_AI);
    char expected[160];
    std::snprintf(expected, sizeof(expected),
                  "[Memory Nanny] Memory analysis pool \"MAP_AI\" is over its heap %d budget of 100 bytes.\n", Heap());
    EXPECT_EQ(EndCapture(), expected);
    EXPECT_TRUE(cAssertRecorder::Saw(CLUBBED));
    cMemSystem::Free(crossing);
    cMemSystem::Free(next);
}

TEST_F(Nanny, PermissionsAndRegionBudgets) {
    // Set for one heap. Without this call allocations outside regions are accepted, as the pool
    // budget test shows.
    cMemoryNanny::AllowOutsideRegions(Heap(), false);
    StartCapture();
    void* outside = Allocate(16, MEM_TEMP);
    std::string output = EndCapture();
    char expected[160];
    std::snprintf(expected, sizeof(expected),
                  "[Memory Nanny] Heap %d does not have permission to perform allocations outside of a valid nanny "
                  "region.\n",
                  Heap());
    EXPECT_EQ(output, expected);
    EXPECT_NE(outside, nullptr);  // reported, and made all the same
    cAssertRecorder::Clear();

    // Pushed on the heap's own stack, so the allocations that follow are inside a region and the
    // first permission no longer applies.
    cMemoryNanny::EnterRegion(mLevel, Heap());
    cMemoryNanny::SetPermanentAllowed(Heap(), false);
    StartCapture();
    void* permanent = Allocate(16, MEM_PERM);
    void* temporary = Allocate(16, MEM_TEMP);
    std::snprintf(expected, sizeof(expected),
                  "[Memory Nanny] Heap %d does not have permission to perform MEM_PERM allocations at this time.\n",
                  Heap());
    EXPECT_EQ(EndCapture(), expected);
    // Two allocations but one assertion: the MEM_TEMP one is still permitted. Take also empties
    // the recorder, so no Clear is needed before the next step.
    EXPECT_EQ(cAssertRecorder::Take().size(), 1u);

    // Setting a budget below what the region holds asserts at once, in SetRegionBudget itself. The
    // printed report comes only with the next allocation.
    cMemoryNanny::SetRegionBudget(mLevel, 10);  // it already holds more
    EXPECT_TRUE(
        cAssertRecorder::Saw("region.mBudget >= region.mAllocated && \"Nanny region memory budget exceeded!\""));
    cAssertRecorder::Clear();
    StartCapture();
    void* over = Allocate(16, MEM_TEMP);
    EXPECT_EQ(EndCapture(), "[Memory Nanny] Region \"Level\" is over its budget of 10 bytes.\n");
    EXPECT_TRUE(cAssertRecorder::Saw(CLUBBED));
    // The largest 32-bit value, so the few blocks held here cannot exceed it.
    cMemoryNanny::SetRegionBudget(mLevel, 0xFFFFFFFFu);
    cAssertRecorder::Clear();
    // The permanent block can be freed although MEM_PERM is still forbidden on the heap: the
    // permission covers allocations only, as the final count of 0 confirms.
    for (void* data : {permanent, temporary, over}) cMemSystem::Free(data);
    cMemoryNanny::EndRegion(mLevel, Heap());
    // The outside block belongs to no region. The override exempts its free from the checks.
    cMemSystem::PushModeOverride(MEM_PROTO);
    cMemSystem::Free(outside);
    cMemSystem::PopModeOverride();
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
}

// Unlike EndGlobalRegion, ending a region on a single heap prints the two message lines and then
// an empty line where the block list would be.
TEST_F(Nanny, EndingAHeapRegionReportsWithoutListingBlocks) {
    cMemoryNanny::EnterRegion(mLevel, Heap());
    void* leak = Allocate(16, MEM_PERM);
    StartCapture();
    cMemoryNanny::EndRegion(mLevel, Heap());
    EXPECT_EQ(EndCapture(),
              "[Memory Nanny] Region \"Level\" is ending and all of its allocations have not been "
              "freed.\nRun with MEM_DEBUG set for more information.\n\n");
    EXPECT_TRUE(cAssertRecorder::Saw(CLUBBED));
    // The leaked block would otherwise be freed with its region no longer current, which is
    // reported; taking the heap out of the checks first avoids that.
    cMemoryNanny::SetHeapUnchecked(Heap(), true);
    cMemSystem::Free(leak);
}

// Switching the flag recounts instead of just stopping or resuming. Turning it on removes the
// heap's existing 136 bytes from pool and region; turning it off adds back every block found,
// including the one made meanwhile, for 272.
TEST_F(Nanny, AnUncheckedHeapIsRecountedBothWays) {
    cMemoryNanny::EnterGlobalRegion(mLevel);
    void* data = Allocate(100, MEM_PERM);
    cMemoryNanny::SetHeapUnchecked(Heap(), true);
    EXPECT_EQ(cMemoryNanny::GetPoolUsage(MAP_MISC, Heap()), 0u);
    EXPECT_EQ(cMemoryNanny::GetRegionAllocated(mLevel), 0u);
    void* ignored = Allocate(100, MEM_PERM);
    EXPECT_EQ(cMemoryNanny::GetPoolUsage(MAP_MISC, Heap()), 0u);
    cMemoryNanny::SetHeapUnchecked(Heap(), false);
    EXPECT_EQ(cMemoryNanny::GetPoolUsage(MAP_MISC, Heap()), 272u);
    EXPECT_EQ(cMemoryNanny::GetRegionAllocated(mLevel), 272u);
    cMemSystem::Free(data);
    cMemSystem::Free(ignored);
    cMemoryNanny::EndGlobalRegion(mLevel);
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
}

TEST_F(Nanny, TheFinalConfigurationCountsButNeverChecks) {
    // The name is legal because final is a keyword only in certain positions. Init has to run
    // again after the switch, since SetUp initialised the nanny with it at 0.
    testsupport::cFinalSwitch final(1);
    cMemoryNanny::Init();
    EXPECT_FALSE(cMemoryNanny::IsEnabled());
    cMemoryNanny::SetEnabled(true);
    EXPECT_FALSE(cMemoryNanny::IsEnabled());
    int32_t level = cMemoryNanny::RegisterRegion("Level", false);
    // Together with the leaks at the region end and the frees with no region current, this sets up
    // situations that are reported in the normal configuration. Here the captured output must stay
    // empty.
    cMemoryNanny::AllowOutsideRegions(Heap(), false);
    cMemoryNanny::EnterGlobalRegion(level);
    StartCapture();
    void* data = Allocate(100, MEM_PERM);
    void* proto = Allocate(100, MEM_PERM | MEM_PROTO);
    // Pool counting and the MEM_PROTO exemption still work: only the plain block is charged.
    EXPECT_EQ(cMemoryNanny::GetPoolUsage(MAP_MISC, Heap()), 136u);
    cMemoryNanny::EndGlobalRegion(level);
    cMemSystem::Free(data);
    cMemSystem::Free(proto);
    EXPECT_EQ(EndCapture(), "");
    EXPECT_EQ(cMemoryNanny::GetPoolUsage(MAP_MISC, Heap()), 0u);
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
}

TEST_F(Nanny, TheDataModelsLimitsAreRefused) {
    // Ids are handed out in sequence after the fixture's four. Names need not be unique, as "more"
    // is registered repeatedly.
    for (int32_t i = 4; i < MAX_NANNY_REGIONS; ++i) EXPECT_EQ(cMemoryNanny::RegisterRegion("more", false), i);
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
    EXPECT_EQ(cMemoryNanny::RegisterRegion("one too many", false), -1);
    EXPECT_TRUE(cAssertRecorder::Saw("mData.mNumRegisteredRegions < MAX_NANNY_REGIONS"));
    cAssertRecorder::Clear();
    for (int32_t i = 0; i < MAX_NANNY_REGION_DEPTH; ++i) cMemoryNanny::EnterGlobalRegion(mBackEnd);
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
    cMemoryNanny::EnterGlobalRegion(mLevel);  // a seventeenth entry
    EXPECT_EQ(cAssertRecorder::Take().size(), 1u);
    // The refused entry left the stack as it was, so Back End is still on top and exactly
    // MAX_NANNY_REGION_DEPTH ends empty it.
    EXPECT_EQ(cMemoryNanny::GetCurrentRegion(Heap()), mBackEnd);
    for (int32_t i = 0; i < MAX_NANNY_REGION_DEPTH; ++i) cMemoryNanny::EndGlobalRegion(mBackEnd);
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
    cMemoryNanny::EndGlobalRegion(mBackEnd);  // nothing left to pop
    EXPECT_EQ(cAssertRecorder::Take().size(), 1u);
    EXPECT_EQ(cMemoryNanny::GetCurrentRegion(Heap()), -1);
    // Proves that the refused pop did not disturb the depth: the next entry lands where it should
    // and becomes current.
    cMemoryNanny::EnterGlobalRegion(mLevel);
    EXPECT_EQ(cMemoryNanny::GetCurrentRegion(Heap()), mLevel);
    cMemoryNanny::EndGlobalRegion(mLevel);
}

TEST_F(Nanny, ShuttingDownMakesRegionEndsDoNothing) {
    cMemoryNanny::EnterGlobalRegion(mPermanent);
    void* leak = Allocate(16, MEM_PERM);
    // Disables the nanny as well, so neither the leak at the region end nor the later free is
    // reported.
    cMemoryNanny::BeginShutdown();
    EXPECT_FALSE(cMemoryNanny::IsEnabled());
    StartCapture();
    cMemoryNanny::EndGlobalRegion(mPermanent);
    EXPECT_EQ(EndCapture(), "");
    EXPECT_EQ(cMemoryNanny::GetCurrentRegion(Heap()), mPermanent);  // not even popped
    cMemSystem::Free(leak);
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
}

TEST_F(Nanny, SetEnabledBeforeInitAsserts) {
    // Undoes the Init from SetUp, which is the only way to reach the uninitialised state inside
    // this fixture.
    cMemoryNanny::Reset();
    cMemoryNanny::SetEnabled(false);
    EXPECT_TRUE(cAssertRecorder::Saw("Cannot disable the memory nanny before it is initialized"));
}

// Pins the stringised assertion expressions word for word, quotes included. The order matters: the
// region end comes first with "ok &&" and the MEM_PROTO hint, then the free with "false &&" and no
// hint.
TEST_F(Nanny, ReportsAssertTheGamesExactExpressions) {
    cMemoryNanny::EnterGlobalRegion(mLevel);
    void* leak = Allocate(16, MEM_PERM);
    StartCapture();
    cMemoryNanny::EndGlobalRegion(mLevel);  // leaves the block without a current region
    cMemSystem::Free(leak);
    EndCapture();
    std::vector<std::string> expressions = cAssertRecorder::Take();
    // An ASSERT, not an EXPECT: it leaves the test before the indexing below could read past the
    // end of a shorter vector.
    ASSERT_EQ(expressions.size(), 2u);
    EXPECT_EQ(expressions[0],
              "ok && \"Memory Nanny has clubbed you over the head.  Please look at your debug output window for more "
              "information.\" \"OR your allocation mode with 'MEM_PROTO' for allocations that need to be temporarily "
              "exempt from Memory Nanny checks.\"");
    EXPECT_EQ(expressions[1],
              "false && \"Memory Nanny has clubbed you over the head.  Please look at your debug output window for "
              "more information.\"");
}

namespace {
// Globals because the handler is installed through a function pointer and has no other way to
// receive the heap or hand back its count.
int32_t gHandlerHeap = 0;
int gHandlerCalls = 0;
// Commits the very offence that is being reported, on the same heap. If the nanny checked during
// its own report, this allocation would assert again and call the handler again without end.
void AllocatingHandler(const char*, const char*, int) {
    ++gHandlerCalls;
    cMemSystem::Free(cMemSystem::Allocate(16, MEM_TEMP, gHandlerHeap, MAP_MISC));
}
}  // namespace

TEST_F(Nanny, AnAssertionHandlerThatAllocatesIsNotReportedOnAgain) {
    // Allocations outside regions are forbidden on the heap the handler itself allocates from.
    gHandlerHeap = Heap();
    gHandlerCalls = 0;
    cMemoryNanny::AllowOutsideRegions(Heap(), false);
    gAssertHandler = AllocatingHandler;
    StartCapture();
    void* data = Allocate(16, MEM_TEMP);
    EndCapture();
    // Restored before the ASSERT below, which may leave the test early and would otherwise leave
    // the allocating handler installed for later tests.
    gAssertHandler = cAssertRecorder::Record;
    EXPECT_EQ(gHandlerCalls, 1);
    ASSERT_NE(data, nullptr);
    cMemSystem::Free(data);
    EXPECT_EQ(cMemoryNanny::GetPoolUsage(MAP_MISC, Heap()), 0u);  // the handler's block counted and went
}

// The platform layer lists a folder the first time a path in it is looked up by another case, which a
// level's load does inside the level's memory region: the listing it keeps is the system's memory, so
// the region's end finds nothing of it.
TEST(NannyAndThePlatform, AFolderFirstListedInsideALevelsRegionLeavesNothingInIt) {
    // The process id keeps parallel runs apart and gives a path that this process has not looked
    // up yet, so the listing really happens inside the region.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("gm-nanny-listing-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder / "Data");
    std::ofstream(folder / "Data" / "File.TXT") << "x";
    // Differs from the created path only in case, in both the folder and the file name, which
    // forces the lookup by listing. It is built before the region is entered.
    const std::string asked = (folder / "data" / "file.txt").string();
    char out[files::MAX_PATH_LENGTH] = {};
    {
        memtest::cScopedPrimaryHeap heap(1 << 20);
        const int32_t level = cMemoryNanny::RegisterRegion("Level", false);
        // This test has no fixture, so records left by earlier tests are dropped before counting.
        cAssertRecorder::Clear();
        cMemoryNanny::EnterGlobalRegion(level);
        // The result is kept and checked after the region has ended, so that ResolvePath is the
        // only call made inside it.
        const bool resolved = files::ResolvePath(asked.c_str(), out, sizeof(out));
        cMemoryNanny::EndGlobalRegion(level);
        EXPECT_TRUE(resolved);
        EXPECT_EQ(cAssertRecorder::Count(), 0u);
        cMemoryNanny::Reset();
    }
    // The resolved path carries the case used on disk, not the case asked for. The buffer is a
    // local of the test, so it outlives the heap in the inner block.
    EXPECT_EQ(std::string(out), (folder / "Data" / "File.TXT").string());
    std::filesystem::remove_all(folder);
}
