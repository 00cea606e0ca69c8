// The audio library's log channel, its heap and the audio log.
#include "library/audiolib/common/audiolog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "library/audiolib/common/audiomessage.h"
#include "library/systemlib/common/chunkedfile.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/common/timer.h"

namespace {
// Read by the audio thread while the main thread creates and deletes it at start-up and shutdown.
std::atomic<cLogChannel*> gAudioLogChannel{nullptr};
// The channel made by CreateAudioLibLogChannel, kept apart from the installed one because
// SetAudioLogChannel may install any channel, and only this one may be deleted here.
cLogChannel* gOwnLogChannel = nullptr;
int32_t gAudioHeap = 0;

// The audio log's state; changed and written only under the lock.
cMutex& LogLock() {
    // A function-local static is built on first use, so a line logged while other globals are
    // still being constructed already finds a working mutex.
    static cMutex lock("AudioLogMutex");
    return lock;
}
std::atomic<bool> gLogEnabled{false};
std::atomic<tAudioLogCallback> gLogCallback{nullptr};
cChunkedFileWriter* gLogFile = nullptr;
// Until RegisterAudioLogThread runs, -1 matches no thread with an index of 0 or above, so AudioLog
// drops the lines of such threads.
std::atomic<int32_t> gLogThread{-1};
std::atomic<int32_t> gLogId{0};
std::atomic<int32_t> gLogIdCounter{0};

constexpr uint32_t LOG_FILE_CHUNK = 0x4000;

// Under the lock: the callback when one is set, else the file, each line closed by CR LF.
void DeliverLine(const char* line, bool toCallback, bool toFile) {
    // The lock is held during the callback as well, so lines never interleave, and once
    // SetAudioLogCallback returns no other thread is still inside the old callback.
    cMutexLock hold(LogLock());
    tAudioLogCallback callback = gLogCallback.load();
    if (toCallback && callback != nullptr) callback("alog", line);
    if (toFile && gLogFile != nullptr) {
        gLogFile->Write(line, static_cast<uint32_t>(std::strlen(line)));
        gLogFile->Write("\r\n", 2);
        gLogFile->Flush();
    }
}

// Builds prefix and text in one stack buffer. At 12.5 seconds with id 7 the prefix is
// "(12.50)[0007]", 13 characters, which leaves room for 1074 characters of text and the terminator
// in the 1088 bytes.
void WriteLine(int32_t id, const char* format, va_list arguments) {
    char line[AUDIO_LOG_LINE_SIZE];
    char prefix[64];
    const int prefixLength = std::snprintf(prefix, sizeof(prefix), "(%04.2f)[%04d]",
                                           static_cast<double>(GetSecondsSinceStart()), id);
    bool fits = prefixLength >= 0 && prefixLength < static_cast<int>(sizeof(prefix));
    if (fits) {
        std::memcpy(line, prefix, static_cast<size_t>(prefixLength));
        const int room = AUDIO_LOG_LINE_SIZE - prefixLength;
        const int textLength = std::vsnprintf(line + prefixLength, static_cast<size_t>(room), format, arguments);
        fits = textLength >= 0 && prefixLength + textLength + 1 <= AUDIO_LOG_LINE_SIZE;
    }
    // A line that does not fit is replaced as a whole by the fixed notice, not cut short; a
    // formatting error ends here too.
    if (!fits) std::snprintf(line, sizeof(line), "%s", AUDIO_LOG_TOO_LONG);
    // A callback takes the place of the file for these lines, while AudioLogMirror sends to both.
    const bool withCallback = gLogCallback.load() != nullptr;
    DeliverLine(line, withCallback, !withCallback);
}
}  // namespace

cLogChannel* GetAudioLogChannel() { return gAudioLogChannel.load(std::memory_order_acquire); }

void SetAudioLogChannel(cLogChannel* channel) { gAudioLogChannel.store(channel, std::memory_order_release); }

void cAudioLibLogChannel::Write(uint32_t categories, int32_t level, const char* name, const char* text) {
    if (gFinal) return;
    // The limit stops only the usual printing: category 32 is printed and mirrored, 0x7FFFFFFF is
    // only mirrored.
    if (categories < 0x10000000u) cLogChannel::Write(categories, level, name, text);
    // Saves the formatting when neither a callback nor a file would take the line. The enabled
    // switch is not consulted, so mirrored lines do not depend on it.
    if (gLogCallback.load() == nullptr && !IsAudioLogFileOpen()) return;
    char line[AUDIO_LOG_LINE_SIZE];
    const int length = std::snprintf(line, sizeof(line), "(%04.2f)aprtf,%d,%d,%s",
                                     static_cast<double>(GetSecondsSinceStart()), static_cast<int>(categories),
                                     static_cast<int>(level), text != nullptr ? text : "");
    if (length < 0 || length + 1 > AUDIO_LOG_LINE_SIZE) std::snprintf(line, sizeof(line), "%s", AUDIO_LOG_TOO_LONG);
    AudioLogMirror(line);
}

cLogChannel* CreateAudioLibLogChannel(const tAudioLogSettings& settings) {
    if ((settings.mFlags & 1u) == 0 || GetAudioLogChannel() != nullptr) return nullptr;
    cAudioLibLogChannel* channel = new (MAP_AUDIO, gAudioHeap, MEM_PERM) cAudioLibLogChannel;
    if (channel == nullptr) return nullptr;
    channel->SetLevel(settings.mLevel);
    channel->SetCategoryMask(settings.mCategoryMask);
    gOwnLogChannel = channel;
    // Published last, after the level and mask are set: the release store pairs with the acquire
    // load in GetAudioLogChannel, so a thread that sees the channel also sees its settings.
    SetAudioLogChannel(channel);
    return channel;
}

void DestroyAudioLibLogChannel() {
    if (gOwnLogChannel == nullptr) return;
    // Taken out of use before it is deleted; a different channel installed in the meantime stays
    // in place.
    if (GetAudioLogChannel() == gOwnLogChannel) SetAudioLogChannel(nullptr);
    delete gOwnLogChannel;
    gOwnLogChannel = nullptr;
}

int32_t GetAudioHeap() { return gAudioHeap; }

void SetAudioHeap(int32_t heap) { gAudioHeap = heap; }

void RegisterAudioLogThread() { gLogThread.store(GetCurrentThreadIndex()); }

bool IsAudioLogEnabled() {
    cMutexLock hold(LogLock());
    return gLogEnabled.load();
}

void SetAudioLogEnabled(bool enabled) {
    cMutexLock hold(LogLock());
    gLogEnabled.store(enabled);
}

void SetAudioLogCallback(tAudioLogCallback callback) {
    cMutexLock hold(LogLock());
    gLogCallback.store(callback);
    // Passing null switches the log off even while a file is open, so logging to the file needs
    // SetAudioLogEnabled(true) afterwards.
    gLogEnabled.store(callback != nullptr);
}

bool HasAudioLogCallback() { return gLogCallback.load() != nullptr; }

bool OpenAudioLogFile() {
    if (gFinal) return false;
    cMutexLock hold(LogLock());
    if (gLogFile != nullptr) return true;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char name[128];
    // tm_mon counts from 0 and tm_year from 1900: the values 4 and 100 are written as 05 and 2000.
    std::snprintf(name, sizeof(name), "audiolog_%02d-%02d-%02d_%02d-%02d-%02d.txt", local.tm_mon + 1, local.tm_mday,
                  local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
    cChunkedFileWriter* file = new (MAP_AUDIO, gAudioHeap, MEM_TEMP) cChunkedFileWriter(name, false, LOG_FILE_CHUNK);
    if (file == nullptr) return false;
    if (!file->IsOpen()) {
        delete file;
        return false;
    }
    // Stored only once the file is open, so a non-null gLogFile always stands for a file that was
    // opened successfully.
    gLogFile = file;
    return true;
}

void CloseAudioLogFile() {
    cMutexLock hold(LogLock());
    if (gLogFile == nullptr) return;
    gLogFile->Close();
    delete gLogFile;
    gLogFile = nullptr;
}

bool IsAudioLogFileOpen() {
    cMutexLock hold(LogLock());
    return gLogFile != nullptr;
}

void StartAudioLog() {
    // The switch does not depend on the file: if opening fails, the log stays on and lines reach
    // only a callback.
    SetAudioLogEnabled(true);
    OpenAudioLogFile();
}

bool IsAudioLogOn() { return IsAudioLogEnabled(); }

void AudioLog(const char* format, ...) {
    // These tests come before any formatting and take no lock, so a dropped line costs little.
    if (gFinal || !gLogEnabled.load() || GetCurrentThreadIndex() != gLogThread.load()) return;
    va_list arguments;
    va_start(arguments, format);
    WriteLine(gLogId.load(), format, arguments);
    va_end(arguments);
}

void AudioLogWithId(int32_t id, const char* format, ...) {
    if (gFinal || !gLogEnabled.load()) return;
    va_list arguments;
    va_start(arguments, format);
    WriteLine(id, format, arguments);
    va_end(arguments);
}

int32_t NextAudioLogId() {
    // fetch_add returns the value before the increment, so the first call gives 0 and concurrent
    // callers get different ids.
    const int32_t id = gLogIdCounter.fetch_add(1);
    gLogId.store(id);
    return id;
}

int32_t SetAudioLogId(int32_t id) {
    // The previous id comes back so that a caller can set an id for a while and then restore it.
    if (GetCurrentThreadIndex() == gLogThread.load()) return gLogId.exchange(id);
    return gLogId.load();
}

int32_t GetAudioLogId() { return gLogId.load(); }

void AudioLogRaw(const char* text) {
    if (gFinal || text == nullptr) return;
    DeliverLine(text, true, false);
}

void AudioLogMirror(const char* text) {
    if (gFinal || text == nullptr) return;
    DeliverLine(text, true, true);
}

void AudioTextReport(const char* channel, const char* format, ...) {
    if (gFinal || gLogCallback.load() == nullptr) return;
    char text[AUDIO_TEXT_REPORT_SIZE];
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    if (length < 0 || length + 1 > AUDIO_TEXT_REPORT_SIZE) std::snprintf(text, sizeof(text), "%s", AUDIO_LOG_TOO_LONG);
    // The callback is loaded again under the lock, since it may have been removed after the first
    // test.
    cMutexLock hold(LogLock());
    if (tAudioLogCallback callback = gLogCallback.load()) callback(channel != nullptr ? channel : "", text);
}

void GetMessagePoolUsage(tAudioMessagePoolUsage& usage) {
    if (tAudioFieldListPool* lists = GetFieldListPool()) usage.mContents = lists->GetLiveCount();
    if (tAudioFieldPool* fields = GetFieldPool()) usage.mFields = fields->GetLiveCount();
    if (tAudioStringPool* strings = GetMessageStringPoolRecords()) usage.mStrings = strings->GetLiveCount();
}
