// Settings files: the one key and value store of the program and the reader of its text format
// (key = value lines, "//" comments, #include, #ifplatform, #else, #endif), with the system switches
// that the settings can turn on.
#pragma once

#include <cstddef>
#include <cstdint>

#include "library/systemlib/common/stringname.h"

class cIniFile {
public:
    // Settings files nest through includes and #ifplatform/#else blocks; both are bounded so that a
    // malformed file ends with a logged error instead of the stack. A file that is already being read
    // higher up the include chain is not included again, so a cycle is cut where it closes.
    static constexpr int32_t MAX_INCLUDE_DEPTH = 16;
    static constexpr int32_t MAX_BLOCK_DEPTH = 64;
    // Includes followed in one read, however they nest: a file included several times at every level
    // would otherwise be read a number of times exponential in the depth.
    static constexpr int32_t MAX_INCLUDES_PER_READ = 256;
    static constexpr int32_t MAX_PATH_LENGTH = 256;  // 255 characters and the terminator

    cIniFile(const cIniFile&) = delete;
    cIniFile& operator=(const cIniFile&) = delete;

    // True (the default): getters answer from the first stored key that begins with the requested one.
    void SetPrefixMatch(bool prefixMatch) { mPrefixMatch = prefixMatch ? 1 : 0; }
    // Downloaded package text must not open files: with includes off an #include is logged and skipped.
    void SetIncludesAllowed(bool allowed) { mIncludesAllowed = allowed; }

    // Forgets every key, so that one object can read several small texts in turn.
    void Clear();

    // Loads the whole file as text and parses it with the file name as the current file. A missing or
    // empty file changes nothing.
    void Load(const char* fileName);
    // Parses a terminated text in place and leaves the cursor where parsing stopped.
    void Parse(const char* fileName, const char** cursor);

    // Index of the first key whose first length characters equal the text (case-sensitive); -1 if none.
    int32_t FindKey(const char* text, int32_t length) const;
    const char* GetValue(const char* key) const;  // null when missing
    int32_t GetInt(const char* key) const;        // 0 when missing
    float GetFloat(const char* key) const;        // 0 when missing
    bool GetBool(const char* key) const;          // "true" in any case; false otherwise or when missing

    int32_t GetCount() const { return mCount; }
    int32_t GetCapacity() const { return mCapacity; }
    int32_t GetValueWidth() const { return mValueWidth; }
    const char* GetKey(int32_t index) const;
    const char* GetValueAt(int32_t index) const;

private:
    friend cIniFile* CreateSettings(uint32_t mode, int32_t valueWidth, int32_t capacity);
    friend void DestroySettings();
    cIniFile() = default;
    ~cIniFile();

    struct tParseState;
    // A file of the include chain being read, linked to the file that included it.
    struct tOpenFile;
    void BeginRead();
    void LoadAt(const char* fileName, const tOpenFile* outer);
    void ParseLevel(const char* fileName, const char** cursor, const tOpenFile* file, int32_t blockDepth);
    const char* SkipBlock(const char* fileName, const char* cursor, bool elseStartsBlock, const tOpenFile* file,
                          int32_t blockDepth);
    void Include(const char* fileName, const char* token, int32_t length, const tOpenFile* file);
    void Store(const char* key, int32_t keyLength, const char* value, int32_t valueLength);
    int32_t Match(const char* key) const;

    int32_t mCount = 0;
    int32_t mCapacity = 0;
    int32_t mValueWidth = 0;
    cStringName* mKeys = nullptr;
    char* mValues = nullptr;
    uint8_t mPrefixMatch = 1;
    bool mIncludesAllowed = true;
    bool mAborted = false;  // a nesting limit was hit: the rest of the text is not read
    // Of the current read (one Load or Parse): includes followed, and whether each refusal has been logged.
    int32_t mIncludesRead = 0;
    bool mCycleLogged = false;
    bool mIncludeCapLogged = false;
};

// The process-wide instance: created empty in prefix mode, null when one already exists (or the sizes
// cannot be had). Keys, values and the object come from heap 0, MAP_MISC, the given mode.
cIniFile* CreateSettings(uint32_t mode, int32_t valueWidth, int32_t capacity);
void DestroySettings();
cIniFile* GetSettings();

// The directory (without a trailing separator, "." when none) and the stem (without extension) of a
// path. Both outputs are cut to their sizes.
void SplitPath(const char* path, char* directory, size_t directorySize, char* stem, size_t stemSize);

// The system library's switches, read from the settings; all false until read.
#define GM_SYSTEM_SWITCHES(X)                                                      \
    X(SWITCH_RENDER_FORCESOFTWARE, "RENDER.forcesoftware")                         \
    X(SWITCH_RENDER_FORCEREF, "RENDER.forceref")                                   \
    X(SWITCH_RENDER_FORCENVPERFHUD, "RENDER.forcenvperfhud")                       \
    X(SWITCH_RENDER_WII_LOWGRAPHICS, "RENDER.wii_lowgraphics")                     \
    X(SWITCH_RENDER_ENABLE_WII_SCREENSHOT, "RENDER.enable_wii_screenshot")         \
    X(SWITCH_RENDER_DISABLE_WIDESCR, "RENDER.disable_widescr")                     \
    X(SWITCH_RENDER_FORCE_30HZ, "RENDER.force_30hz")                               \
    X(SWITCH_RENDER_FORCE_FULLSCREEN, "RENDER.force_fullscreen")                   \
    X(SWITCH_RENDER_MIP0TEST, "RENDER.mip0test")                                   \
    X(SWITCH_RENDER_SWAP_MISSING_TEXTURE, "RENDER.swap_missing_texture")           \
    X(SWITCH_RENDER_ENABLE_GPU_TIMING_QUERIES, "RENDER.EnableGPUTimingQueries")    \
    X(SWITCH_INVERTED_CAMERA, "inverted_camera")                                   \
    X(SWITCH_RANGED_CAMERA_SNAPS_TO_PLAYER, "ranged_camera_snaps_to_player")       \
    X(SWITCH_DISABLE_AUDIO, "disable_audio")                                       \
    X(SWITCH_DBPRINTF_ENABLE_CHANNEL_PREFIX, "dbPrintf.Enable_Channel_Prefix")     \
    X(SWITCH_DBPRINTF_DISABLE_FE_CHANNEL, "dbPrintf.Disable_FE_Channel")           \
    X(SWITCH_DBPRINTF_DISABLE_AUDIO_CHANNEL, "dbPrintf.Disable_Audio_Channel")     \
    X(SWITCH_DBPRINTF_DISABLE_DEFAULT_CHANNEL, "dbPrintf.Disable_Default_Channel") \
    X(SWITCH_DBPRINTF_DISABLE_STREAM_CHANNEL, "dbPrintf.Disable_Stream_Channel")   \
    X(SWITCH_DBPRINTF_DISABLE_HUD_CHANNEL, "dbPrintf.Disable_HUD_Channel")         \
    X(SWITCH_DBPRINTF_DISABLE_TRACE_CHANNEL, "dbPrintf.Disable_Trace_Channel")     \
    X(SWITCH_ENABLE_MEMORY_LOGGING, "enable_memory_logging")                       \
    X(SWITCH_FLUSH_EVERY_LOG_LINE, "flush_every_log_line")                         \
    X(SWITCH_TRACK_MEMORY_CONDITIONS, "track_memory_conditions")                   \
    X(SWITCH_UNITTEST_DBASSERT_ON_FAIL, "unittest_dbassert_on_fail")

enum eSystemSwitch : int32_t {
#define GM_SWITCH_ENUM(name, key) name,
    GM_SYSTEM_SWITCHES(GM_SWITCH_ENUM)
#undef GM_SWITCH_ENUM
        SYSTEM_SWITCH_COUNT
};
static_assert(SYSTEM_SWITCH_COUNT == 25, "the system library reads 25 switches");

extern uint8_t gSystemSwitches[SYSTEM_SWITCH_COUNT];
const char* GetSystemSwitchKey(eSystemSwitch systemSwitch);
inline bool GetSystemSwitch(eSystemSwitch systemSwitch) { return gSystemSwitches[systemSwitch] != 0; }
// Reads every switch with GetBool; a missing key gives false.
void ReadSystemSwitches(const cIniFile& settings);
