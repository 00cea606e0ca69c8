// Logging and assertions: the one printer, the assertion macro and named log channels, all answering
// to the final-configuration switch. Failures are reported here and never by exceptions.
#pragma once

#include <cstdint>

// Final-configuration switch: while on, assertions, guarded logs and log channels do nothing.
// Its initial value is a build option (on in the delivered configuration).
extern uint8_t gFinal;

using tAssertHook = void (*)(const char* expression, const char* file, int line);
extern tAssertHook gPreAssertHook;  // called first on every failed assertion
extern tAssertHook gAssertHandler;  // when set, replaces the printed report and the debugger break
extern uint8_t gAssertNoBreak;      // when non-zero, a failed assertion does not break

// Formats into 2048 bytes (longer text is cut), writes to the debugger output and then to stdout.
int dbPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// What a log statement of a switched-off channel becomes.
inline int dbPrintfDisabled(const char*, ...) { return 0; }

// The failure path of dbAssert; called only when the condition is false.
void dbAssertFailed(const char* expression, const char* file, int line);

// The condition is always evaluated, whatever gFinal says.
#define dbAssert(condition)                                               \
    do {                                                                  \
        if (!(condition)) dbAssertFailed(#condition, __FILE__, __LINE__); \
    } while (0)

// The guarded log statement: prints only while gFinal is off.
#define dbLog(...)                          \
    do {                                    \
        if (!gFinal) dbPrintf(__VA_ARGS__); \
    } while (0)

// The program writes no log file of its own: log text goes only where dbPrintf sends it.
bool OpenLogFile(const char* fileName);

class cLogChannel {
public:
    static constexpr int MAX_NAME_LENGTH = 16;  // 15 characters and a terminator
    static constexpr uint32_t FLAG_ENABLED = 1u << 0;
    static constexpr uint32_t FLAG_TIME_PREFIX = 1u << 1;
    static constexpr int MAX_MESSAGE_LENGTH = 1024;

    explicit cLogChannel(const char* name);
    virtual ~cLogChannel() = default;

    virtual void SetLevel(int32_t level) { mLevel = level; }
    virtual int32_t GetLevel() const { return mLevel; }
    virtual void SetCategoryMask(uint32_t mask) { mCategoryMask = mask; }
    virtual uint32_t GetCategoryMask() const { return mCategoryMask; }
    virtual void AddCategories(uint32_t categories) { mCategoryMask |= categories; }
    virtual void RemoveCategories(uint32_t categories) { mCategoryMask &= ~categories; }
    virtual void Write(uint32_t categories, int32_t level, const char* name, const char* text);

    void SetFlags(uint32_t flags) { mFlags |= flags; }
    uint32_t GetFlags() const { return mFlags; }
    const char* GetName() const { return mName; }

    // Prints through the channel when it is enabled, shares a category bit and the level passes.
    static void Printf(cLogChannel* channel, uint32_t categories, int32_t level, const char* format, ...)
        __attribute__((format(printf, 4, 5)));

private:
    int32_t mLevel = 0;
    uint32_t mCategoryMask = 0;
    uint32_t mFlags = FLAG_ENABLED;
    char mName[MAX_NAME_LENGTH];
};
