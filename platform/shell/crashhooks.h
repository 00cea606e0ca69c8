// The crash hooks: the signals of a faulting program (SEGV, BUS, FPE, ILL, ABRT, TRAP) go to the
// game's crash handler as the platform's exception codes, on an alternate stack so that a stack
// overflow can still be reported. Not installed under a sanitizer or a debugger, which have their own.
#pragma once

#include <cstddef>
#include <cstdint>

namespace shell {

// The exception codes the crash handler names.
constexpr uint32_t EXCEPTION_DATATYPE_MISALIGNMENT = 0x80000002u;
constexpr uint32_t EXCEPTION_BREAKPOINT = 0x80000003u;
constexpr uint32_t EXCEPTION_ACCESS_VIOLATION = 0xC0000005u;
constexpr uint32_t EXCEPTION_ILLEGAL_INSTRUCTION = 0xC000001Du;
constexpr uint32_t EXCEPTION_FLT_DIVIDE_BY_ZERO = 0xC000008Eu;
constexpr uint32_t EXCEPTION_FLT_INVALID_OPERATION = 0xC0000090u;
constexpr uint32_t EXCEPTION_FLT_OVERFLOW = 0xC0000091u;
constexpr uint32_t EXCEPTION_FLT_UNDERFLOW = 0xC0000093u;
constexpr uint32_t EXCEPTION_FLT_INEXACT_RESULT = 0xC000008Fu;
constexpr uint32_t EXCEPTION_INT_DIVIDE_BY_ZERO = 0xC0000094u;
constexpr uint32_t EXCEPTION_INT_OVERFLOW = 0xC0000095u;
constexpr uint32_t EXCEPTION_STACK_OVERFLOW = 0xC00000FDu;
// An abort has no exception of its own on the platform: the fatal application exit status.
constexpr uint32_t EXCEPTION_FATAL_APP_EXIT = 0x40000015u;

struct tCrashInfo {
    uint32_t mCode = 0;         // one of the codes above
    int32_t mSignal = 0;        // the signal that carried it
    uint64_t mAddress = 0;      // the faulting instruction (the exception address)
    uint64_t mDataAddress = 0;  // the address whose access failed, where the signal tells it
    // Where the signal handler returns to: the frames of a stack walk above it are the handler's own.
    uint64_t mHandlerReturn = 0;
};

// The exception code for a signal and its sub-code; a SEGV near the stack pointer is a stack overflow.
uint32_t GetCrashCode(int32_t signal, int32_t subCode, bool nearStackPointer);

// Runs inside a signal handler: only async-signal-safe work. When it returns, the default action of the
// signal ends the process, so the exit status names the signal.
using tCrashHook = void (*)(const tCrashInfo& info);

enum class eCrashHooks { Installed, SkippedUnderSanitizer, SkippedUnderDebugger, Failed };
// `force` installs even under a sanitizer or a debugger: for tests that crash a child process.
eCrashHooks InstallCrashHooks(tCrashHook hook, bool force = false);

// What a crash hook may call: raw writes to a report file, a bounded sleep, an immediate exit, and a
// watchdog that ends the process when the handler itself hangs. All async-signal-safe.
int32_t CrashOpenReport(const char* fileName);                   // -1 when it cannot be created
void CrashWrite(int32_t file, const char* text, size_t length);  // file 2 is the log (stderr)
void CrashCloseReport(int32_t file);
void CrashSleep(uint32_t milliseconds);
[[noreturn]] void CrashExit(int32_t code);
void ArmCrashWatchdog(uint32_t seconds);
// For any signal handler: gives the signal its default action back and raises it again, so that once
// the handler returns the signal ends the process as it would have without the handler.
void RestoreDefaultAndRaise(int32_t signal);

// Runs `body` in a child copy of the process and waits at most the time-out for it to end (then it is
// killed): how tests watch a crash without taking the test program down.
struct tChildEnd {
    bool mEnded = false;      // false when the time-out passed
    bool mSignalled = false;  // ended by a signal rather than an exit
    int32_t mSignal = 0;
    int32_t mExitCode = 0;
};
tChildEnd RunChildProcess(void (*body)(void* context), void* context, uint32_t milliseconds);

}  // namespace shell
