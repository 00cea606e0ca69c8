// The crash handler: on a fatal signal of the main thread it writes "crash_%m%d_%H%M%S.txt" in the
// working folder (call stack, exception name and address, free memory of the first three heaps) and,
// when telemetry is on, posts the same facts to the crash-report page and waits for them to leave.
// Everything it does is safe inside a signal handler: its own formatting, raw file writes, try-locks.
#pragma once

#include <cstdint>

namespace shell {
struct tCrashInfo;
}

extern uint8_t gCrashHandling;
extern uint8_t gSilentExitOnCrash;  // set by the test interpreter

constexpr int32_t CRASH_MAX_FRAMES = 25;
constexpr int32_t CRASH_LINE_SIZE = 1000;
constexpr uint32_t CRASH_POST_WAIT_MS = 3000;

// The exception's name by its code; "unknown exception" for any other code.
const char* GetExceptionName(uint32_t code);

// The report's file name for a local time: "crash_%m%d_%H%M%S.txt".
void FormatCrashReportName(int64_t localSeconds, char* name, int32_t size);

// Installs the crash hooks; false when they were left out (a sanitizer or a debugger) or failed.
// `force` installs them even then: for tests that crash a child process.
bool InstallCrashHandler(bool force = false);

// The handler the hooks call. Returns when the signal's default handling should end the process.
void CrashHandler(const shell::tCrashInfo& info);
