// sigaction handlers on an alternate stack for the crash hooks.
#include "platform/shell/crashhooks.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstring>

namespace shell {

namespace {

// Turns fatal signals into a tCrashInfo for one registered hook and then lets the signal kill the
// process. InstallCrashHooks sets up the alternate stack, stores the hook in gHook and points the
// signals listed here at OnCrashSignal. On a crash, OnCrashSignal fills in the addresses, gets the
// code from GetCrashCode, calls the hook and ends with RestoreDefaultAndRaise. The Crash*
// functions are thin system call wrappers that a hook can use inside the handler. RunChildProcess
// stands apart: it forks a child and polls it until it ends or the time-out passes.
constexpr int CRASH_SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP};
// Derived from the list, so a new signal gets its handler without further edits. It also needs a
// case in GetCrashCode, or its code is 0.
constexpr int CRASH_SIGNAL_COUNT = sizeof(CRASH_SIGNALS) / sizeof(CRASH_SIGNALS[0]);
// Large enough for the report's formatting and the symbol lookups.
constexpr size_t ALTERNATE_STACK_SIZE = 256 * 1024;
// A fault this close to the stack pointer is the stack running into its guard page.
constexpr uint64_t STACK_OVERFLOW_REACH = 64 * 1024;

tCrashHook gHook = nullptr;
// Mapped by the first install and kept for the life of the process, so that a later install reuses
// it.
void* gAlternateStack = nullptr;
struct sigaction gPrevious[CRASH_SIGNAL_COUNT];
bool gInstalled = false;

// Decided at compile time. The __has_feature test is nested because a compiler without that macro
// could not parse it in the same condition.
bool UnderSanitizer() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

// A tracer's process id in /proc/self/status means a debugger is attached.
bool UnderDebugger() {
    const int file = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    // Failing to open or read the file counts as no debugger, so the hooks still get installed.
    if (file < 0) return false;
    char text[4096];
    const ssize_t length = read(file, text, sizeof(text) - 1);
    close(file);
    if (length <= 0) return false;
    text[length] = '\0';
    const char* tracer = std::strstr(text, "TracerPid:");
    if (!tracer) return false;
    // Skips the 10 characters of "TracerPid:". A process id has no leading zero, so a first digit
    // of '0' means that there is no tracer: "0" gives false, "4211" gives true.
    tracer += 10;
    while (*tracer == ' ' || *tracer == '\t') ++tracer;
    return *tracer != '0';
}

// Must stay out of line: __builtin_return_address(0) has to be the return address of this very
// frame, because a stack walk uses it to tell the handler's frames from the crashed ones.
__attribute__((noinline)) void OnCrashSignal(int signal, siginfo_t* info, void* context) {
    tCrashInfo crash;
    crash.mHandlerReturn = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
    crash.mSignal = signal;
    crash.mDataAddress = info ? reinterpret_cast<uintptr_t>(info->si_addr) : 0;
    // A fallback for processors without a register branch below; on x86-64 the instruction pointer
    // replaces it.
    crash.mAddress = crash.mDataAddress;
    bool nearStackPointer = false;
#if defined(__x86_64__)
    if (context) {
        const ucontext_t* user = static_cast<const ucontext_t*>(context);
        crash.mAddress = static_cast<uint64_t>(user->uc_mcontext.gregs[REG_RIP]);
        const uint64_t stackPointer = static_cast<uint64_t>(user->uc_mcontext.gregs[REG_RSP]);
        // The values are unsigned, so the smaller is taken from the larger; a plain difference
        // would wrap. With the stack pointer at 0x7ffc1000 and a fault at 0x7ffc0ff8 the distance
        // is 8, well inside the 65536 reach, and a SIGSEGV becomes a stack overflow.
        const uint64_t distance =
            crash.mDataAddress > stackPointer ? crash.mDataAddress - stackPointer : stackPointer - crash.mDataAddress;
        nearStackPointer = signal == SIGSEGV && crash.mDataAddress != 0 && distance < STACK_OVERFLOW_REACH;
    }
#else
    (void)context;
#endif
    // A signal sent by a process (raise, kill) has no faulting instruction.
    if (info && info->si_code <= 0) crash.mAddress = 0;
    crash.mCode = GetCrashCode(signal, info ? info->si_code : 0, nearStackPointer);
    // Without a hook the crash goes straight on to the default action.
    if (gHook) gHook(crash);
    // Default handling from here on: the pending signal ends the process once this handler returns,
    // and a fault that re-executes meets the default action too.
    RestoreDefaultAndRaise(signal);
}

}  // namespace

// The sub-code matters for SIGFPE alone, and nearStackPointer for SIGSEGV alone. A signal outside
// the list gives 0, which is none of the exception codes.
uint32_t GetCrashCode(int32_t signal, int32_t subCode, bool nearStackPointer) {
    switch (signal) {
        case SIGSEGV: return nearStackPointer ? EXCEPTION_STACK_OVERFLOW : EXCEPTION_ACCESS_VIOLATION;
        case SIGBUS: return EXCEPTION_DATATYPE_MISALIGNMENT;
        case SIGILL: return EXCEPTION_ILLEGAL_INSTRUCTION;
        case SIGTRAP: return EXCEPTION_BREAKPOINT;
        case SIGABRT: return EXCEPTION_FATAL_APP_EXIT;
        case SIGFPE:
            switch (subCode) {
                case FPE_INTDIV: return EXCEPTION_INT_DIVIDE_BY_ZERO;
                case FPE_INTOVF: return EXCEPTION_INT_OVERFLOW;
                case FPE_FLTDIV: return EXCEPTION_FLT_DIVIDE_BY_ZERO;
                case FPE_FLTOVF: return EXCEPTION_FLT_OVERFLOW;
                case FPE_FLTUND: return EXCEPTION_FLT_UNDERFLOW;
                case FPE_FLTRES: return EXCEPTION_FLT_INEXACT_RESULT;
                case FPE_FLTINV: return EXCEPTION_FLT_INVALID_OPERATION;
                // A raised SIGFPE carries no sub-code: the integer division is the common cause.
                default: return EXCEPTION_INT_DIVIDE_BY_ZERO;
            }
        default: return 0;
    }
}

eCrashHooks InstallCrashHooks(tCrashHook hook, bool force) {
    if (!force && UnderSanitizer()) return eCrashHooks::SkippedUnderSanitizer;
    if (!force && UnderDebugger()) return eCrashHooks::SkippedUnderDebugger;
    if (!gAlternateStack) {
        void* stack = mmap(nullptr, ALTERNATE_STACK_SIZE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        // gAlternateStack is still null here, so a later call tries the mapping again.
        if (stack == MAP_FAILED) return eCrashHooks::Failed;
        gAlternateStack = stack;
    }
    stack_t alternate = {};
    alternate.ss_sp = gAlternateStack;
    alternate.ss_size = ALTERNATE_STACK_SIZE;
    // An alternate stack belongs to the thread that registers it, so this covers the calling
    // thread.
    if (sigaltstack(&alternate, nullptr) != 0) return eCrashHooks::Failed;
    // Stored before the first handler goes in, so that a signal arriving halfway through the loop
    // already finds its hook.
    gHook = hook;
    for (int i = 0; i < CRASH_SIGNAL_COUNT; ++i) {
        struct sigaction action = {};
        action.sa_sigaction = OnCrashSignal;
        // SA_SIGINFO selects the three-argument handler that receives the fault address and
        // registers. Without SA_ONSTACK the handler would start on the exhausted stack after an
        // overflow and could not run.
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        // No other signals are blocked during the handler. The one being handled is blocked by the
        // system until the handler returns, which RestoreDefaultAndRaise counts on.
        sigemptyset(&action.sa_mask);
        if (sigaction(CRASH_SIGNALS[i], &action, gInstalled ? nullptr : &gPrevious[i]) != 0) return eCrashHooks::Failed;
    }
    gInstalled = true;
    return eCrashHooks::Installed;
}

int32_t CrashOpenReport(const char* fileName) {
    if (!fileName) return -1;
    return open(fileName, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

// A negative file is ignored, so the result of a failed CrashOpenReport can be passed on
// unchecked.
void CrashWrite(int32_t file, const char* text, size_t length) {
    while (file >= 0 && length > 0) {
        // write may take only part of the text: if 4 of 9 bytes go out, the next turn starts at
        // byte 4 with 5 left. An interrupted call is repeated; another error or a count of 0 gives
        // up, since retrying could loop for ever.
        const ssize_t written = write(file, text, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        text += written;
        length -= static_cast<size_t>(written);
    }
}

void CrashCloseReport(int32_t file) {
    if (file >= 0) close(file);
}

void CrashSleep(uint32_t milliseconds) {
    // Splits the time into whole seconds and nanoseconds: 2500 becomes 2 s and 500000000 ns.
    timespec pause = {static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    // nanosleep stores the unslept rest back in `pause`, so an interrupted sleep continues with
    // what is left instead of starting over.
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
}

// _exit skips the exit handlers and stdio flushing, which might hang or fault again in a crashed
// process.
void CrashExit(int32_t code) { _exit(code); }

// The alarm's default action ends the process.
void ArmCrashWatchdog(uint32_t seconds) {
    // The default action is set before the alarm starts, so that a handler installed earlier or an
    // ignored SIGALRM cannot swallow it. A count of 0 cancels a pending alarm.
    struct sigaction standard = {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    sigaction(SIGALRM, &standard, nullptr);
    alarm(seconds);
}

// Inside the signal's own handler the raised signal stays pending until the handler returns.
// Called where the signal is not blocked, raise acts at once and this does not return for a signal
// whose default is to end the process.
void RestoreDefaultAndRaise(int32_t signal) {
    struct sigaction standard = {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    sigaction(signal, &standard, nullptr);
    raise(signal);
}

tChildEnd RunChildProcess(void (*body)(void* context), void* context, uint32_t milliseconds) {
    tChildEnd end;
    const pid_t child = fork();
    // A failed fork returns the default result, so mEnded is false just as after a time-out.
    if (child < 0) return end;
    if (child == 0) {
        if (body) body(context);
        // A body that returns must not carry on into the parent's code, so the child leaves here
        // with exit code 0.
        _exit(0);
    }
    int status = 0;
    // `waited` adds up the 5 ms sleeps and reads no clock, so the real wait can run longer. A
    // time-out of 12 polls at 0, 5, 10 and 15 and kills at 15; a time-out of 0 polls once.
    for (uint32_t waited = 0;; waited += 5) {
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) break;
        if (done < 0 || waited >= milliseconds) {
            kill(child, SIGKILL);
            // Collects the killed child, which would otherwise remain as a zombie.
            waitpid(child, &status, 0);
            return end;
        }
        CrashSleep(5);
    }
    end.mEnded = true;
    end.mSignalled = WIFSIGNALED(status);
    // The signal number and the exit code exclude each other; the one that does not apply stays 0.
    end.mSignal = end.mSignalled ? WTERMSIG(status) : 0;
    end.mExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 0;
    return end;
}

}  // namespace shell
