// Crash hooks: signals map to the exception codes, and a crashing child process runs the hook on its
// alternate stack and then dies of the signal it got.
#include "platform/shell/crashhooks.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

TEST(CrashCodes, SignalsMapToTheExceptionCodes) {
    const struct {
        int mSignal;
        int mSubCode;
        bool mNearStack;
        uint32_t mCode;
    } cases[] = {
        {SIGSEGV, SEGV_MAPERR, false, 0xC0000005u},
        {SIGSEGV, SEGV_MAPERR, true, 0xC00000FDu},
        {SIGILL, ILL_ILLOPC, false, 0xC000001Du},
        {SIGFPE, FPE_INTDIV, false, 0xC0000094u},
        {SIGFPE, FPE_FLTDIV, false, 0xC000008Eu},
        {SIGBUS, BUS_ADRALN, false, 0x80000002u},
        {SIGTRAP, 0, false, 0x80000003u},
        {SIGABRT, 0, false, 0x40000015u},
        {SIGUSR1, 0, false, 0u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shell::GetCrashCode(c.mSignal, c.mSubCode, c.mNearStack), c.mCode) << "signal " << c.mSignal;
}

std::string gMarkerFile;

void WriteMarker(const shell::tCrashInfo& info) {
    const int32_t file = shell::CrashOpenReport(gMarkerFile.c_str());
    char text[32];
    // Hand formatting: the hook runs inside the signal handler.
    int length = 0;
    for (int shift = 28; shift >= 0; shift -= 4) text[length++] = "0123456789abcdef"[(info.mCode >> shift) & 15];
    text[length++] = '\n';
    shell::CrashWrite(file, text, static_cast<size_t>(length));
    shell::CrashCloseReport(file);
}

volatile int gDepth = 0;
__attribute__((noinline)) int Recurse(int n) {
    volatile char pad[1024];
    pad[0] = static_cast<char>(n);
    gDepth = n;
    // The limit is far beyond any stack, so the recursion ends by overflowing.
    return n > (1 << 30) ? 0 : Recurse(n + 1) + pad[0];
}

// Runs `crash` in a child with the hooks installed; returns the child's wait status, or -1 when it did
// not end within a minute (a generous bound: the machine may be busy).
int RunCrashingChild(void (*crash)()) {
    const pid_t child = fork();
    if (child == 0) {
        shell::InstallCrashHooks(WriteMarker, true);
        crash();
        _exit(0);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) return status;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::string ReadMarker() {
    std::FILE* file = std::fopen(gMarkerFile.c_str(), "r");
    if (!file) return "";
    char text[64] = {};
    std::fgets(text, sizeof(text), file);
    std::fclose(file);
    return text;
}

class CrashingChild : public ::testing::Test {
protected:
    void SetUp() override {
        gMarkerFile = testing::TempDir() + "crashhooks_marker_" + std::to_string(getpid()) + ".txt";
        std::remove(gMarkerFile.c_str());
    }
    void TearDown() override { std::remove(gMarkerFile.c_str()); }
};

TEST_F(CrashingChild, RaisedSignalRunsTheHookAndEndsByThatSignal) {
    const int status = RunCrashingChild([] { raise(SIGSEGV); });
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    EXPECT_EQ(ReadMarker(), "c0000005\n");
}

TEST_F(CrashingChild, StackOverflowIsReportedOnTheAlternateStack) {
    const int status = RunCrashingChild([] { Recurse(0); });
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    EXPECT_EQ(ReadMarker(), "c00000fd\n");
}

TEST_F(CrashingChild, AbortIsHooked) {
    const int status = RunCrashingChild([] { abort(); });
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGABRT);
    EXPECT_EQ(ReadMarker(), "40000015\n");
}

}  // namespace
