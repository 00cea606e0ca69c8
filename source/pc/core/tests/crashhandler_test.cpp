// The crash handler: exception names, the report's file name, and the report a crashing child process
// writes in its working folder.
#include "source/pc/core/crashhandler.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "library/systemlib/testing/testsupport.h"

namespace {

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
        char name[32];
        FormatCrashReportName(c.mSeconds, name, sizeof(name));
        EXPECT_STREQ(name, c.mName);
    }
}

__attribute__((noinline)) void RaiseAtDepth(int depth) {
    if (depth > 0) {
        RaiseAtDepth(depth - 1);
        asm volatile("" ::: "memory");
        return;
    }
    raise(SIGSEGV);
}

struct tChild {
    int mStatus = -1;  // the wait status, -1 when the child did not end in time
    std::string mReportName;
    std::string mReport;
};

// Runs the body in a child whose working folder is the test's temporary folder, with the crash
// handler installed, and reads the report it left there.
tChild RunCrashingChild(const testsupport::cTempFolder& folder, void (*body)()) {
    tChild result;
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(folder.Path().c_str()) != 0) _exit(90);
        if (!InstallCrashHandler(true)) _exit(91);
        body();
        _exit(0);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            result.mStatus = status;
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (DIR* directory = opendir(folder.Path().c_str())) {
        while (dirent* entry = readdir(directory)) {
            const std::string name = entry->d_name;
            if (name.rfind("crash_", 0) == 0) result.mReportName = name;
        }
        closedir(directory);
    }
    if (!result.mReportName.empty()) {
        std::ifstream in(folder.File(result.mReportName));
        std::stringstream text;
        text << in.rdbuf();
        result.mReport = text.str();
    }
    return result;
}

size_t CountFrames(const std::string& report) {
    size_t count = 0;
    for (size_t at = report.find("\n\t0x"); at != std::string::npos; at = report.find("\n\t0x", at + 1)) ++count;
    return count;
}

TEST(CrashHandlerReport, ForcedCrashWritesTheReportAndEndsByTheSignal) {
    testsupport::cTempFolder folder;
    const tChild child = RunCrashingChild(folder, [] { RaiseAtDepth(3); });
    ASSERT_TRUE(WIFSIGNALED(child.mStatus)) << child.mStatus;
    EXPECT_EQ(WTERMSIG(child.mStatus), SIGSEGV);

    // "crash_" + month, day, "_" + hours, minutes, seconds.
    ASSERT_EQ(child.mReportName.size(), std::string("crash_1221_160509.txt").size()) << child.mReportName;
    EXPECT_EQ(child.mReportName.substr(child.mReportName.size() - 4), ".txt");
    EXPECT_EQ(child.mReportName[10], '_');

    const std::string& report = child.mReport;
    EXPECT_EQ(report.rfind("Exception Handler (", 0), 0u) << report;
    EXPECT_NE(report.find("\nCallstack:\n"), std::string::npos) << report;
    EXPECT_GE(CountFrames(report), 4u) << report;
    EXPECT_NE(report.find("\nException: Access Violation (0x"), std::string::npos) << report;
    const bool memory = report.find("\nMemory:\n\tHeap(0): C ") != std::string::npos ||
                        report.find("\nMemory uninitialized!\n") != std::string::npos;
    EXPECT_TRUE(memory) << report;
}

TEST(CrashHandlerReport, DeepStackReportsExactlyTwentyFiveFrames) {
    testsupport::cTempFolder folder;
    const tChild child = RunCrashingChild(folder, [] { RaiseAtDepth(60); });
    ASSERT_TRUE(WIFSIGNALED(child.mStatus));
    EXPECT_EQ(CountFrames(child.mReport), 25u) << child.mReport;
}

TEST(CrashHandlerReport, SilentExitEndsWithMinusOneAfterTheReport) {
    testsupport::cTempFolder folder;
    const tChild child = RunCrashingChild(folder, [] {
        gSilentExitOnCrash = 1;
        raise(SIGFPE);
    });
    ASSERT_TRUE(WIFEXITED(child.mStatus)) << child.mStatus;
    EXPECT_EQ(WEXITSTATUS(child.mStatus), 255);
    EXPECT_NE(child.mReport.find("\nException: INT: divide by zero ("), std::string::npos) << child.mReport;
}

TEST(CrashHandlerReport, SecondExceptionOnlyHalts) {
    testsupport::cTempFolder folder;
    const tChild child = RunCrashingChild(folder, [] {
        gCrashHandling = 1;
        raise(SIGILL);
    });
    ASSERT_TRUE(WIFSIGNALED(child.mStatus));
    EXPECT_EQ(WTERMSIG(child.mStatus), SIGILL);
    EXPECT_TRUE(child.mReportName.empty());
}

}  // namespace
