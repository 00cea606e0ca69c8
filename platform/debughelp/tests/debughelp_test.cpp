// Stack capture and symbol names for crash reports.
#include "platform/debughelp/debughelp.h"

#include <execinfo.h>
#include <gtest/gtest.h>

#include <string>

namespace {

// Depth 40 puts 41 frames of this function on the stack, since each level makes a real call and
// depth 0 does the capture.
__attribute__((noinline)) int32_t CaptureAtDepth(int32_t depth, uint64_t* frames, int32_t limit) {
    if (depth > 0) {
        const int32_t count = CaptureAtDepth(depth - 1, frames, limit);
        asm volatile("" ::: "memory");  // keeps the recursion a real call
        return count;
    }
    return debughelp::CaptureStack(frames, limit, 0);
}

// CaptureStack asks for 25 + 0 + 1 = 26 raw frames and drops its own, so the limit ends the walk,
// not the stack.
TEST(StackCapture, DeepStackGivesExactlyTheLimit) {
    debughelp::Prepare();
    uint64_t frames[25] = {};
    EXPECT_EQ(CaptureAtDepth(40, frames, 25), 25);
    for (uint64_t frame : frames) EXPECT_NE(frame, 0u);
}

// The request of 129 is cut to 128 raw frames, one of them CaptureStack's own, so at most 127 can
// come back.
TEST(StackCapture, ShallowStackGivesFewerFramesThanALargeLimit) {
    uint64_t frames[128] = {};
    const int32_t count = debughelp::CaptureStack(frames, 128, 0);
    EXPECT_GT(count, 0);
    EXPECT_LT(count, 128);
    EXPECT_EQ(debughelp::CaptureStack(frames, 0, 0), 0);
    EXPECT_EQ(debughelp::CaptureStack(nullptr, 4, 0), 0);
}

TEST(SymbolLookup, ExportedFunctionIsNamedWithItsDisplacement) {
    char name[256];
    // A start value other than 0 or 4 shows that the lookup wrote the result.
    uint64_t displacement = 99;
    const uint64_t address = reinterpret_cast<uintptr_t>(&backtrace_symbols) + 4;
    ASSERT_TRUE(debughelp::LookupSymbol(address, name, sizeof(name), &displacement));
    EXPECT_NE(std::string(name).find("backtrace_symbols"), std::string::npos) << name;
    EXPECT_EQ(displacement, 4u);
}

TEST(SymbolLookup, AddressOutsideEveryModuleIsNotFound) {
    // The "x" must be gone afterwards: a failed lookup still empties the name.
    char name[16] = "x";
    EXPECT_FALSE(debughelp::LookupSymbol(16, name, sizeof(name), nullptr));
    EXPECT_STREQ(name, "");
}

TEST(SymbolLookup, LongNamesAreCutAndTerminated) {
    // Five bytes hold four characters and the terminator.
    char name[5];
    ASSERT_TRUE(debughelp::LookupSymbol(reinterpret_cast<uintptr_t>(&backtrace_symbols), name, sizeof(name), nullptr));
    EXPECT_EQ(std::string(name).size(), 4u);
}

}  // namespace
