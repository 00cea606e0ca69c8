// The online log's places and channel tables, the console sink and the log file target.
#include "source/common/online/on_core/onlinelog.h"

#include <cstring>

#include "library/systemlib/common/debug.h"
#include "platform/files/files.h"

namespace {

// One word holds a channel's switch in bit 0 and its level above it, so each setter must mask out
// only its own part. On at level 3 is 1 + 6 = 7; switched off it is 6, and the level survives.
constexpr uint32_t CHANNEL_ON = 1u;
constexpr uint32_t LEVEL_BITS = 0xFEu;

// A name that cannot leave the folder it is opened in: no separator, no drive, not "." or "..".
bool IsPlainFileName(const char* name) {
    if (name == nullptr || name[0] == '\0') return false;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
    // The colon also refuses a name such as "c:log.txt", which has a drive but no slash.
    return std::strpbrk(name, "/\\:") == nullptr;
}

}  // namespace

bool cOnlineLogSink::Print(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    bool enabled = PrintV(format, arguments);
    va_end(arguments);
    return enabled;
}

cConsoleSink& cConsoleSink::Get() {
    static cConsoleSink sink;
    return sink;
}

// The result tells whether the sink is enabled, not whether text came out: while gFinal is set, an
// enabled sink prints nothing and still answers true.
bool cConsoleSink::PrintV(const char* format, va_list arguments) {
    if (!mEnabled) return false;
    if (gFinal) return true;
    char line[LINE_SIZE];
    std::vsnprintf(line, sizeof(line), format, arguments);
    // The finished line goes through "%s" so that a percent sign in it is not read as a format
    // again.
    dbPrintf("%s", line);
    return true;
}

// Built at the first call with all places empty, so lines go nowhere until a sink is attached and
// enabled.
cOnlineLog& cOnlineLog::Get() {
    static cOnlineLog log;
    return log;
}

void cOnlineLog::SetChannel(int32_t target, int32_t channel, bool on) {
    if (!HasChannelTable(target) || !IsValidChannel(channel)) return;
    uint32_t* channels = mPlaces[target].mChannels;
    // Channel 0 widens the range to 0 to 63; another channel gives a range of one.
    const int32_t first = channel == 0 ? 0 : channel;
    const int32_t last = channel == 0 ? NUM_CHANNELS - 1 : channel;
    for (int32_t i = first; i <= last; ++i) channels[i] = on ? channels[i] | CHANNEL_ON : channels[i] & ~CHANNEL_ON;
    if (on) {
        // Switching channels 5 and 7 on brings 36 on as well; switching 5 off leaves it on, and
        // switching 7 off then clears it.
        channels[SUMMARY_CHANNEL] |= CHANNEL_ON;
        return;
    }
    // The summary stays on while any other channel is.
    bool anyOn = false;
    for (int32_t i = 0; i < NUM_CHANNELS; ++i) {
        if (i != SUMMARY_CHANNEL && (channels[i] & CHANNEL_ON) != 0) anyOn = true;
    }
    if (!anyOn) channels[SUMMARY_CHANNEL] &= ~CHANNEL_ON;
}

void cOnlineLog::SetChannelLevel(int32_t target, int32_t channel, int32_t level) {
    if (!IsValidChannel(channel)) return;
    // Target 4 becomes places 0 to 3. Checking the first place is enough, as the last is either
    // the same one or 3. Channel 0 is an ordinary channel here, not all 64.
    const int32_t first = target == ALL_TARGETS ? 0 : target;
    const int32_t last = target == ALL_TARGETS ? NUM_TARGETS - 1 : target;
    if (!HasChannelTable(first)) return;
    for (int32_t place = first; place <= last; ++place) {
        uint32_t& word = mPlaces[place].mChannels[channel];
        // Cleared before the range test, so a level outside 0 to 6 leaves level 0 behind. The on
        // bit is untouched.
        word &= ~LEVEL_BITS;
        if (level >= 0 && level <= MAX_LEVEL) word |= static_cast<uint32_t>(level) << 1;
    }
}

bool cOnlineLog::IsChannelOn(int32_t target, int32_t channel) const {
    return HasChannelTable(target) && IsValidChannel(channel) && (mPlaces[target].mChannels[channel] & CHANNEL_ON) != 0;
}

int32_t cOnlineLog::GetChannelLevel(int32_t target, int32_t channel) const {
    // 0 stands both for an invalid place or channel and for a real level 0.
    if (!HasChannelTable(target) || !IsValidChannel(channel)) return 0;
    return static_cast<int32_t>((mPlaces[target].mChannels[channel] & LEVEL_BITS) >> 1);
}

void cOnlineLog::SetSetting(int32_t target, uint32_t value) {
    if (target == ALL_TARGETS) {
        // Stores the default alone; the settings of the four places stay as they are.
        mDefaultSetting = value;
    } else if (target >= 0 && target < NUM_TARGETS) {
        mPlaces[target].mSetting = value;
    }
}

bool cOnlineLog::AttachTarget(cOnlineLogSink* sink, int32_t place) {
    // A held place is not overwritten: detach its sink first. The log keeps the bare pointer and
    // does not delete it, so the sink must live until it is detached.
    if (sink == nullptr || place < 0 || place >= NUM_TARGETS || mPlaces[place].mSink != nullptr) return false;
    mPlaces[place].mSink = sink;
    return true;
}

cOnlineLogSink* cOnlineLog::DetachTarget(int32_t place) {
    if (place < 0 || place >= NUM_TARGETS) return nullptr;
    cOnlineLogSink* sink = mPlaces[place].mSink;
    mPlaces[place].mSink = nullptr;
    return sink;
}

cOnlineLogSink* cOnlineLog::GetTarget(int32_t place) const {
    return place >= 0 && place < NUM_TARGETS ? mPlaces[place].mSink : nullptr;
}

void cOnlineLog::Print(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    PrintV(format, arguments);
    va_end(arguments);
}

void cOnlineLog::PrintV(const char* format, va_list arguments) {
    if (gFinal) return;
    for (tPlace& place : mPlaces) {
        if (place.mSink == nullptr || !place.mSink->IsEnabled()) continue;
        // Each target consumes the arguments, so each gets its own copy.
        va_list copy;
        va_copy(copy, arguments);
        place.mSink->PrintV(format, copy);
        va_end(copy);
    }
}

// Uses the same tests as PrintV, so true means at least one sink would be handed the line.
bool cOnlineLog::WantsLines() const {
    if (gFinal) return false;
    for (const tPlace& place : mPlaces) {
        if (place.mSink != nullptr && place.mSink->IsEnabled()) return true;
    }
    return false;
}

void cOnlineLog::Tick(float seconds) {
    for (tPlace& place : mPlaces) {
        // Disabled sinks are ticked too, and gFinal does not stop it, unlike printing.
        if (place.mSink != nullptr) place.mSink->Render(seconds);
    }
}

// Drops the sink pointers without disabling or deleting the sinks, and also puts the settings and
// the verbose level back to their defaults.
void cOnlineLog::Reset() { *this = cOnlineLog(); }

void PrintObjectLineV(const char* description, const char* format, va_list arguments) {
    cOnlineLog& log = cOnlineLog::Get();
    if (!log.WantsLines()) return;
    char line[cConsoleSink::LINE_SIZE];
    int32_t used = 0;
    if (description != nullptr && description[0] != '\0') {
        used = std::snprintf(line, sizeof(line), "%s ", description);
        if (used < 0) used = 0;
        // snprintf returns the length the text wanted, which may pass the buffer. The limit of
        // 2047 leaves one byte for the message's terminator, so the size below cannot wrap.
        if (used >= static_cast<int32_t>(sizeof(line))) used = static_cast<int32_t>(sizeof(line)) - 1;
    }
    std::vsnprintf(line + used, sizeof(line) - static_cast<size_t>(used), format, arguments);
    log.Print("%s", line);
}

// ---- Log file target ----

cLogFileTarget::cLogFileTarget(const char* folder) {
    // A folder of more than 127 characters is cut. Without a folder, Open uses the name alone as
    // the path.
    std::snprintf(mFolder, sizeof(mFolder), "%s", folder != nullptr ? folder : "");
}

cLogFileTarget::~cLogFileTarget() { Close(); }

bool cLogFileTarget::Open(const char* name) {
    // The earlier file is closed before the new name is checked, so a refused name leaves no file
    // open.
    Close();
    char fileName[DEFAULT_NAME_SIZE];
    if (name == nullptr) {
        std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        FormatDefaultName(local, fileName, sizeof(fileName));
        // Points into the local buffer, which lasts until the end of the call.
        name = fileName;
    }
    // A name with a folder in it could write anywhere the game may: only a plain name is taken.
    if (!IsPlainFileName(name)) {
        dbLog("Online log: \"%s\" is not a plain file name; no log file is opened\n", name);
        return false;
    }
    char path[NAME_SIZE];
    const int written = mFolder[0] != '\0' ? std::snprintf(path, sizeof(path), "%s/%s", mFolder, name)
                                           : std::snprintf(path, sizeof(path), "%s", name);
    // A result of 128 already means the terminator did not fit, so 127 characters is the longest
    // path. A cut path would name a different file.
    if (written < 0 || written >= static_cast<int>(sizeof(path))) {
        dbLog("Online log: the path of \"%s\" is too long; no log file is opened\n", name);
        return false;
    }
    mFile = files::OpenStream(path, "wb");
    if (mFile == nullptr) return false;
    std::fprintf(mFile, "-----\nBuild: %s - %s\n-----\n\n", __DATE__, __TIME__);
    std::fflush(mFile);
    return true;
}

bool cLogFileTarget::Seek(long offset, int origin) {
    if (mFile == nullptr) return false;
    const bool sought = std::fseek(mFile, offset, origin) == 0;
    // The flush runs even after a failed seek; both must succeed for true.
    return std::fflush(mFile) == 0 && sought;
}

bool cLogFileTarget::Close() {
    // Having nothing to close counts as success, so Open and the destructor can call this at any
    // time.
    if (mFile == nullptr) return true;
    const bool closed = std::fclose(mFile) == 0;
    // Cleared even when fclose reports an error, because the stream may not be used after that
    // call.
    mFile = nullptr;
    return closed;
}

bool cLogFileTarget::Write(const char* text) {
    if (mFile == nullptr || text == nullptr) return false;
    const size_t length = std::strlen(text);
    const bool written = std::fwrite(text, 1, length, mFile) == length;
    // Flushed at every write, so the text does not wait in the stream's buffer. Empty text writes
    // 0 of 0 bytes and succeeds; no line end is added.
    return std::fflush(mFile) == 0 && written;
}

void cLogFileTarget::FormatDefaultName(const std::tm& localTime, char* name, int32_t size) {
    if (name == nullptr || size <= 0) return;
    // 5 March, 14:07:09 gives "onlog_0305_140709.txt", 21 characters. When the name does not fit,
    // strftime leaves the buffer undefined, so it is emptied, and Open then refuses it.
    if (std::strftime(name, static_cast<size_t>(size), "onlog_%m%d_%H%M%S.txt", &localTime) == 0) name[0] = '\0';
}
