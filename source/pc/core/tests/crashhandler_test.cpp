// The crash handler: exception names, the report's file name, and the report a crashing child process
// writes in its working folder.
#include "source/pc/core/crashhandler.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "library/systemlib/testing/testsupport.h"
#include "platform/kernel/kernel.h"
#include "platform/shell/crashhooks.h"

namespace {

// Checks the crash handler's two text functions directly and the handler itself by crashing child
// processes. Each report test gives RunCrashingChild a fresh temporary folder and a body;
// ChildMain enters that folder, installs the handler and runs the body, which raises a signal. The
// parent survives, then judges how the child ended together with the crash_ file found in the
// folder.
TEST(CrashHandlerNames, EveryExceptionCodeHasItsName) {
    const struct {
        uint32_t mCode;
        const char* mName;
    } cases[] = {
        {0x80000001u, "Guard Page"},
        {0x80000002u, "Datatype Misalignment"},
        {0x80000003u, "Breakpoint"},
        {0x80000004u, "Single Step"},
        {0xC0000005u, "Access Violation"},
        {0xC0000006u, "In-page error"},
        {0xC0000008u, "Invalid Handle"},
        {0xC000001Du, "Illegal instruction"},
        {0xC0000025u, "Non-continuable exception"},
        {0xC0000026u, "Invalid Disposition"},
        {0xC000008Cu, "Array bounds exceeded"},
        {0xC000008Du, "FLT: denormal operand"},
        {0xC000008Eu, "FLT: divide by zero"},
        {0xC000008Fu, "FLT: inexact result"},
        {0xC0000090u, "FLT: invalid operation"},
        {0xC0000091u, "FLT: overflow"},
        {0xC0000092u, "FLT: stack check"},
        {0xC0000093u, "FLT: underflow"},
        {0xC0000094u, "INT: divide by zero"},
        {0xC0000095u, "INT: overflow"},
        {0xC0000096u, "Private Instruction"},
        {0xC00000FDu, "Stack Overflow"},
        {0x40000015u, "unknown exception"},
        {0u, "unknown exception"},
    };
    for (const auto& c : cases) EXPECT_STREQ(GetExceptionName(c.mCode), c.mName) << std::hex << c.mCode;
}

// The expected names are the UTC readings of the seconds, so 0 must give 0101_000000 whatever the
// machine's time zone. The year is not part of the name.
TEST(CrashHandlerNames, ReportIsNamedByMonthDayAndTime) {
    const struct {
        int64_t mSeconds;
        const char* mName;
    } cases[] = {
        {1797869109, "crash_1221_160509.txt"},  // 2026-12-21 16:05:09
        {1798859045, "crash_0102_030405.txt"},  // 2027-01-02 03:04:05
        {1709251199, "crash_0229_235959.txt"},  // 2024-02-29 23:59:59
        {0, "crash_0101_000000.txt"},
    };
    for (const auto& c : cases) {
        // A name takes 21 characters and its terminator, 22 bytes in all.
        char name[32];
        FormatCrashReportName(c.mSeconds, name, sizeof(name));
        EXPECT_STREQ(name, c.mName);
    }
}

// Builds a stack of known depth: RaiseAtDepth(3) raises with four of its own frames live, for
// depths 3, 2, 1 and 0. Inlining would merge them.
__attribute__((noinline)) void RaiseAtDepth(int depth) {
    if (depth > 0) {
        RaiseAtDepth(depth - 1);
        // Work left after the call keeps it from becoming a tail call, which would reuse one frame
        // and leave too few to count.
        asm volatile("" ::: "memory");
        return;
    }
    std::raise(SIGSEGV);
}

struct tChild {
    shell::tChildEnd mEnd;
    std::string mReportName;
    std::string mReport;
};

// Reaches ChildMain through a void pointer. It owns nothing: the folder belongs to the test.
struct tChildRun {
    const testsupport::cTempFolder* mFolder;
    void (*mBody)();
};

void ChildMain(void* context) {
    const tChildRun& run = *static_cast<const tChildRun*>(context);
    // The folder is entered first because the report is looked for there. Codes 90 and 91 are
    // ordinary exits, so a failed setup cannot pass for a death by signal or for the 255 of a
    // silent exit.
    if (!kernel::SetCurrentDirectory(run.mFolder->Path().c_str())) shell::CrashExit(90);
    if (!InstallCrashHandler(true)) shell::CrashExit(91);
    run.mBody();
}

// Runs the body in a child whose working folder is the test's temporary folder, with the crash
// handler installed, and reads the report it left there.
tChild RunCrashingChild(const testsupport::cTempFolder& folder, void (*body)()) {
    tChild result;
    tChildRun run{&folder, body};
    result.mEnd = shell::RunChildProcess(ChildMain, &run, 20000);
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
        const std::string name = entry.path().filename().string();
        // rfind at position 0 tests for a prefix. Without a match the name and the report stay
        // empty.
        if (name.rfind("crash_", 0) == 0) result.mReportName = name;
    }
    if (!result.mReportName.empty()) {
        std::ifstream in(folder.File(result.mReportName));
        std::stringstream text;
        text << in.rdbuf();
        result.mReport = text.str();
    }
    return result;
}

// Counts the lines that start with a tab and 0x; including the newline in the pattern leaves out
// addresses further along a line.
size_t CountFrames(const std::string& report) {
    size_t count = 0;
    for (size_t at = report.find("\n\t0x"); at != std::string::npos; at = report.find("\n\t0x", at + 1)) ++count;
    return count;
}

TEST(CrashHandlerReport, ForcedCrashWritesTheReportAndEndsByTheSignal) {
    testsupport::cTempFolder folder;
    const tChild child = RunCrashingChild(folder, [] { RaiseAtDepth(3); });
    ASSERT_TRUE(child.mEnd.mEnded && child.mEnd.mSignalled);
    EXPECT_EQ(child.mEnd.mSignal, SIGSEGV);

    // "crash_" + month, day, "_" + hours, minutes, seconds.
    ASSERT_EQ(child.mReportName.size(), std::string("crash_1221_160509.txt").size()) << child.mReportName;
    EXPECT_EQ(child.mReportName.substr(child.mReportName.size() - 4), ".txt");
    // Index 10 follows "crash_" (6) and month and day (4); the size assertion above makes it
    // valid.
    EXPECT_EQ(child.mReportName[10], '_');

    const std::string& report = child.mReport;
    EXPECT_EQ(report.rfind("Exception Handler (", 0), 0u) << report;
    EXPECT_NE(report.find("\nCallstack:\n"), std::string::npos) << report;
    // A lower bound, since callers and signal delivery may add frames to the four of RaiseAtDepth.
    EXPECT_GE(CountFrames(report), 4u) << report;
    EXPECT_NE(report.find("\nException: Access Violation (0x"), std::string::npos) << report;
    const bool memory = report.find("\nMemory:\n\tHeap(0): C ") != std::string::npos ||
                        report.find("\nMemory uninitialized!\n") != std::string::npos;
    EXPECT_TRUE(memory) << report;
}

TEST(CrashHandlerReport, DeepStackReportsExactlyTwentyFiveFrames) {
    testsupport::cTempFolder folder;
    // Depth 60 puts 61 frames on the stack, well over the 25 reported, so the count shows the cap.
    const tChild child = RunCrashingChild(folder, [] { RaiseAtDepth(60); });
    ASSERT_TRUE(child.mEnd.mSignalled);
    EXPECT_EQ(CountFrames(child.mReport), 25u) << child.mReport;
}

TEST(CrashHandlerReport, SilentExitEndsWithMinusOneAfterTheReport) {
    testsupport::cTempFolder folder;
    const tChild child = RunCrashingChild(folder, [] {
        gSilentExitOnCrash = 1;
        std::raise(SIGFPE);
    });
    ASSERT_TRUE(child.mEnd.mEnded && !child.mEnd.mSignalled);
    // An exit status keeps only its low eight bits: -1 & 0xFF is 255.
    EXPECT_EQ(child.mEnd.mExitCode, 255);
    EXPECT_NE(child.mReport.find("\nException: INT: divide by zero ("), std::string::npos) << child.mReport;
}

TEST(CrashHandlerReport, SecondExceptionOnlyHalts) {
    testsupport::cTempFolder folder;
    const tChild child = RunCrashingChild(folder, [] {
        // Marks a crash as already being handled, so the raise below counts as the second one: it
        // must end the child by its own signal and leave no report.
        gCrashHandling = 1;
        std::raise(SIGILL);
    });
    ASSERT_TRUE(child.mEnd.mSignalled);
    EXPECT_EQ(child.mEnd.mSignal, SIGILL);
    EXPECT_TRUE(child.mReportName.empty());
}

}  // namespace
