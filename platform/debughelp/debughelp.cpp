// backtrace and dladdr behind the crash handler's stack walk and symbol lookup.
#include "platform/debughelp/debughelp.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <time.h>

#include <atomic>

namespace debughelp {

namespace {

std::atomic_flag gSymbolLock = ATOMIC_FLAG_INIT;

// A walk interrupted by a crash may still hold the lock; after about a second the lookup gives up.
bool TryLockSymbols() {
    for (int attempt = 0; attempt < 1000; ++attempt) {
        if (!gSymbolLock.test_and_set(std::memory_order_acquire)) return true;
        timespec pause = {0, 1000000};
        nanosleep(&pause, nullptr);
    }
    return false;
}

void CopyName(char* name, size_t size, const char* text) {
    if (!name || size == 0) return;
    size_t i = 0;
    if (text)
        for (; text[i] && i + 1 < size; ++i) name[i] = text[i];
    name[i] = '\0';
}

// The last path element of a module file name.
const char* BaseName(const char* path) {
    const char* base = path;
    for (const char* c = path; c && *c; ++c)
        if (*c == '/') base = c + 1;
    return base;
}

}  // namespace

void Prepare() {
    // The first backtrace loads the unwinder library, which allocates; do it now, not in a crash.
    void* frames[4];
    backtrace(frames, 4);
}

int32_t CaptureStack(uint64_t* frames, int32_t limit, int32_t skip) {
    if (!frames || limit <= 0) return 0;
    if (skip < 0) skip = 0;
    constexpr int32_t MAX_FRAMES = 128;
    void* raw[MAX_FRAMES];
    // One more frame for CaptureStack itself.
    int32_t wanted = limit + skip + 1;
    if (wanted > MAX_FRAMES) wanted = MAX_FRAMES;
    const int32_t found = backtrace(raw, wanted);
    int32_t count = 0;
    for (int32_t i = skip + 1; i < found && count < limit; ++i) {
        if (!raw[i]) break;
        frames[count++] = reinterpret_cast<uintptr_t>(raw[i]);
    }
    return count;
}

bool LookupSymbol(uint64_t address, char* name, size_t size, uint64_t* displacement) {
    CopyName(name, size, "");
    if (displacement) *displacement = 0;
    if (!TryLockSymbols()) return false;
    Dl_info info = {};
    const bool found = dladdr(reinterpret_cast<void*>(static_cast<uintptr_t>(address)), &info) != 0;
    gSymbolLock.clear(std::memory_order_release);
    if (!found) return false;
    if (info.dli_sname) {
        CopyName(name, size, info.dli_sname);
        if (displacement) *displacement = address - reinterpret_cast<uintptr_t>(info.dli_saddr);
        return true;
    }
    if (!info.dli_fname) return false;
    CopyName(name, size, BaseName(info.dli_fname));
    if (displacement) *displacement = address - reinterpret_cast<uintptr_t>(info.dli_fbase);
    return true;
}

}  // namespace debughelp
