// The printer, the assertion failure path and the log channels.
#include "library/systemlib/common/debug.h"

#include <cstdarg>
#include <cstdio>

#include "library/systemlib/common/timer.h"
#include "platform/kernel/kernel.h"

#ifndef GM_FINAL_DEFAULT
// A build that defines this as 0 starts with assertions and logs switched on.
#define GM_FINAL_DEFAULT 1
#endif

// Formats program text and sends it to the debugger output and stdout. Unhandled assertions,
// guarded logs and log channels print through dbPrintf after checking gFinal; dbPrintf itself does
// not check it, so direct calls also print in the final configuration.
uint8_t gFinal = GM_FINAL_DEFAULT;
tAssertHook gPreAssertHook = nullptr;
tAssertHook gAssertHandler = nullptr;
uint8_t gAssertNoBreak = 0;

namespace {
constexpr int PRINT_BUFFER_SIZE = 2048;
}

int dbPrintf(const char* format, ...) {
    char text[PRINT_BUFFER_SIZE];
    va_list arguments;
    va_start(arguments, format);
    // The returned length is that of the full text even when only 2047 characters fit, so a long
    // text passes the test below and prints cut.
    int length = format ? std::vsnprintf(text, sizeof(text), format, arguments) : 0;
    va_end(arguments);
    if (length <= 0) text[0] = '\0';  // no text, or a broken format: nothing rather than garbage
    kernel::OutputDebugText(text);
    std::fputs(text, stdout);
    std::fflush(stdout);
    return 0;
}

void dbAssertFailed(const char* expression, const char* file, int line) {
    if (gFinal) return;
    if (gPreAssertHook) gPreAssertHook(expression, file, line);
    if (gAssertHandler) {
        gAssertHandler(expression, file, line);
        return;
    }
    dbPrintf("dbAssert: %s\n%s:%d\n", expression, file, line);
    if (!gAssertNoBreak) kernel::DebugBreak();
}

bool OpenLogFile(const char*) { return false; }

cLogChannel::cLogChannel(const char* name) { std::snprintf(mName, sizeof(mName), "%s", name ? name : ""); }

void cLogChannel::Write(uint32_t, int32_t, const char* name, const char* text) {
    if (gFinal) return;
    if (mFlags & FLAG_TIME_PREFIX)
        dbPrintf("[%s](%04.2f) %s\n", name, static_cast<double>(GetSecondsSinceStart()), text);
    else
        dbPrintf("[%s] %s\n", name, text);
}

// A new channel has category mask 0 and so prints nothing until a category is added. A message of
// level 2 is dropped by a channel at level 1.
void cLogChannel::Printf(cLogChannel* channel, uint32_t categories, int32_t level, const char* format, ...) {
    if (!channel || !(channel->mFlags & FLAG_ENABLED)) return;
    if (!(channel->GetCategoryMask() & categories) || level > channel->GetLevel()) return;
    // The terminator takes the last byte, so the longest message printed has 1023 characters.
    char text[MAX_MESSAGE_LENGTH];
    va_list arguments;
    va_start(arguments, format);
    int length = format ? std::vsnprintf(text, sizeof(text), format, arguments) : 0;
    va_end(arguments);
    if (length == 0) text[0] = '\0';
    // A text that does not fit is written empty, never cut.
    if (length < 0 || length + 1 > MAX_MESSAGE_LENGTH) text[0] = '\0';
    channel->Write(categories, level, channel->mName, text);
}
