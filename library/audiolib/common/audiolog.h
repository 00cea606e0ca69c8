// The audio library's reporting: the "AUDIOLIB" channel that every store and request line goes through
// (each line with a category bit and a level, and mirrored into the audio log), and the audio log, a
// time-stamped line log that goes to a callback or to its own file. While logging is silenced (gFinal)
// neither writes anything.
#pragma once

#include <cstdint>

#include "library/systemlib/common/debug.h"

enum : uint32_t {
    AUDIOLOG_GENERAL = 1,
    AUDIOLOG_REQUESTS = 2,
    AUDIOLOG_MESSAGING = 4,
    AUDIOLOG_SURROUND = 16,
    AUDIOLOG_STORAGE = 32,
    AUDIOLOG_STREAMS = 4,  // the streams share the messaging bit
    AUDIOLOG_GASP = 512,   // the collision-sound dispatcher
    AUDIOLOG_ALWAYS = 0x7FFFFFFF,
};

enum : int32_t {
    AUDIOLOG_ERROR = 1,
    AUDIOLOG_WARNING = 2,
    AUDIOLOG_INFO = 3,
    AUDIOLOG_VERBOSE = 4,
};

// The "AUDIOLIB" channel, or none before the engine is created and after the library's shutdown.
cLogChannel* GetAudioLogChannel();
void SetAudioLogChannel(cLogChannel* channel);

#define AudioLibLog(categories, level, ...) cLogChannel::Printf(GetAudioLogChannel(), categories, level, __VA_ARGS__)

// How the engine makes its channel: only when bit 0 of the flags is set; the categories it prints and
// the highest level it prints.
struct tAudioLogSettings {
    uint32_t mFlags = 1;
    uint32_t mCategoryMask = 0xFFFFFFFFu;
    int32_t mLevel = 255;
};

// The channel's lines: printed the usual way for the categories below 0x10000000, and every one
// mirrored into the audio log as "(seconds)aprtf,category,level," and the text.
class cAudioLibLogChannel : public cLogChannel {
public:
    cAudioLibLogChannel() : cLogChannel("AUDIOLIB") {}
    void Write(uint32_t categories, int32_t level, const char* name, const char* text) override;
};

// Makes the channel once (none when the settings do not ask for it or one is installed already); the
// destroyer deletes only the channel made here.
cLogChannel* CreateAudioLibLogChannel(const tAudioLogSettings& settings);
void DestroyAudioLibLogChannel();

// The heap the audio library allocates its engine, pools and queues from (the game's main audio heap);
// 0, the primary heap, until the game names one.
int32_t GetAudioHeap();
void SetAudioHeap(int32_t heap);

// ---- The audio log ----

// Takes each line (and the text reports) with the name of its channel; "alog" for the log's own lines.
using tAudioLogCallback = void (*)(const char* channel, const char* text);

constexpr int32_t AUDIO_LOG_LINE_SIZE = 1088;
constexpr int32_t AUDIO_TEXT_REPORT_SIZE = 1024;
constexpr const char* AUDIO_LOG_TOO_LONG = "AUDIO LOG : TEXT TOO LONG - COULD NOT PRINT OUT STRING";

// The calling thread becomes the one whose AudioLog lines are kept.
void RegisterAudioLogThread();
bool IsAudioLogEnabled();
void SetAudioLogEnabled(bool enabled);
// Also switches the log on when a callback is given and off when none is.
void SetAudioLogCallback(tAudioLogCallback callback);
bool HasAudioLogCallback();
// "audiolog_<month>-<day>-<year>_<hour>-<minute>-<second>.txt" in the working folder, when none is open.
bool OpenAudioLogFile();
void CloseAudioLogFile();
bool IsAudioLogFileOpen();
// The game's start of the log: switched on and its file opened.
void StartAudioLog();
bool IsAudioLogOn();

// One line with the current id; only from the log thread.
void AudioLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// One line with the given id, from any thread.
void AudioLogWithId(int32_t id, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The current id becomes the counter's value, which then grows by 1; returns that value.
int32_t NextAudioLogId();
// Changes the current id only on the log thread; returns the previous one from any thread.
int32_t SetAudioLogId(int32_t id);
int32_t GetAudioLogId();
// The text as it is: to the callback only, or to the callback and the file.
void AudioLogRaw(const char* text);
void AudioLogMirror(const char* text);
// Only while a callback is set: the text (at most 1024 characters with its terminator) to the callback
// under the channel name; never to the file and without prefix.
void AudioTextReport(const char* channel, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The messaging pools' records in use; a pool that does not exist leaves its count as it was.
struct tAudioMessagePoolUsage {
    int32_t mContents = 0;
    int32_t mFields = 0;
    int32_t mStrings = 0;
};
void GetMessagePoolUsage(tAudioMessagePoolUsage& usage);
