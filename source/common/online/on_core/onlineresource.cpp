// The online objects' description and log lines.
#include "source/common/online/on_core/onlineresource.h"

#include <cstdarg>
#include <cstdio>

#include "library/systemlib/common/debug.h"
#include "source/common/online/on_core/onlinelog.h"

// Builds an object's tag and log lines and records its state changes. Log and LogLevel get the tag
// from the virtual Describe, so a derived class can change it, and pass it with the unformatted
// arguments to PrintObjectLineV.
void cOnlineResource::Describe(char* text, int32_t size) const {
    if (text != nullptr && size > 0) std::snprintf(text, static_cast<size_t>(size), "(Resource %d)", mId);
}

void cOnlineResource::Log(const char* format, ...) const {
    if (gFinal || !cOnlineLog::Get().WantsLines()) return;
    char description[DESCRIPTION_SIZE];
    Describe(description, sizeof(description));
    va_list arguments;
    va_start(arguments, format);
    PrintObjectLineV(description, format, arguments);
    va_end(arguments);
}

void cOnlineResource::LogLevel(int32_t level, const char* format, ...) const {
    // Level 5 still prints and 6 does not. The tests come first so that an unwanted line costs no
    // formatting.
    if (gFinal || level > 5 || !cOnlineLog::Get().WantsLines()) return;
    char description[DESCRIPTION_SIZE];
    Describe(description, sizeof(description));
    va_list arguments;
    va_start(arguments, format);
    PrintObjectLineV(description, format, arguments);
    va_end(arguments);
}

const char* cOnlineResource::GetStateName(int32_t state) {
    static const char* const names[] = {"Safe To Use", "Unsafe To Use", "Marked For Death", "Safe To Delete"};
    // The state is the index, so the names must keep the order of eResourceState.
    return state >= STATE_SAFE_TO_USE && state <= STATE_SAFE_TO_DELETE ? names[state] : "Unknown";
}

void cOnlineResource::SetState(int32_t state) {
    // Setting the same state again is silent, so a second Release logs nothing.
    if (state == mState) return;
    if (!gFinal && cOnlineLog::Get().WantsLines())
        cOnlineLog::Get().Print("Resource(%d): %s -> %s\n", mId, GetStateName(mState), GetStateName(state));
    mState = state;
}
