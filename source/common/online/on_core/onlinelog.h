// The online log: the one place the online side's lines go. Four target places, each with its table of
// 64 channel switches and levels; the console sink hands lines to the game's log printer; a log file
// target keeps a file of its own in the game's folder. Nothing prints while logging is silenced.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <ctime>

// A target of the online log: told every line and ticked once a frame.
class cOnlineLogSink {
public:
    virtual ~cOnlineLogSink() = default;
    virtual bool IsEnabled() const = 0;
    // Formats the line and writes it where the sink writes; answers whether the sink is enabled.
    virtual bool PrintV(const char* format, va_list arguments) = 0;
    virtual void Disable() = 0;
    // The per-frame hook, with the frame's seconds.
    virtual void Render(float seconds) = 0;

    bool Print(const char* format, ...) __attribute__((format(printf, 2, 3)));
};

// The console sink: lines into 2048 bytes, then to the game's log printer.
class cConsoleSink : public cOnlineLogSink {
public:
    static constexpr int32_t LINE_SIZE = 2048;
    static cConsoleSink& Get();

    void Enable() { mEnabled = true; }
    bool IsEnabled() const override { return mEnabled; }
    bool PrintV(const char* format, va_list arguments) override;
    void Disable() override { mEnabled = false; }
    void Render(float) override {}

private:
    bool mEnabled = false;
};

class cOnlineLog {
public:
    static constexpr int32_t NUM_TARGETS = 4;
    // A level or setting call with this target index speaks for every target (or the default).
    static constexpr int32_t ALL_TARGETS = 4;
    static constexpr int32_t NUM_CHANNELS = 64;
    // On while any channel is on.
    static constexpr int32_t SUMMARY_CHANNEL = 36;
    static constexpr int32_t MAX_LEVEL = 6;

    static cOnlineLog& Get();

    // Channel 0 switches all 64; channels above 63 and targets outside 0 to 3 are ignored.
    void SetChannel(int32_t target, int32_t channel, bool on);
    // Levels 0 to 6 are kept; a higher level clears the channel's level.
    void SetChannelLevel(int32_t target, int32_t channel, int32_t level);
    bool IsChannelOn(int32_t target, int32_t channel) const;
    int32_t GetChannelLevel(int32_t target, int32_t channel) const;
    // Every place 0 to 3 owns a channel table.
    static bool HasChannelTable(int32_t target) { return target >= 0 && target < NUM_TARGETS; }
    static bool IsValidChannel(int32_t channel) { return channel >= 0 && channel < NUM_CHANNELS; }
    void SetSetting(int32_t target, uint32_t value);

    // False when the place is outside 0 to 3, already holds a target, or the target is none.
    bool AttachTarget(cOnlineLogSink* sink, int32_t place);
    // The target the place held (none outside 0 to 3); the place is empty afterwards.
    cOnlineLogSink* DetachTarget(int32_t place);
    cOnlineLogSink* GetTarget(int32_t place) const;

    // The line goes to every attached target that is enabled.
    void Print(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void PrintV(const char* format, va_list arguments);
    // Whether a line would reach anyone: a caller skips building a costly text when not.
    bool WantsLines() const;
    void Tick(float seconds);

    // The highest level of the lines an object prints by level (0 errors that end a connection, 1
    // failures, 2 state changes, 3 protocol decisions, 4 per-datagram detail).
    int32_t GetVerboseLevel() const { return mVerboseLevel; }
    void SetVerboseLevel(int32_t level) { mVerboseLevel = level; }

    // Every place empty, every channel off and at level 0.
    void Reset();

private:
    struct tPlace {
        cOnlineLogSink* mSink = nullptr;
        // Bit 0: the channel is on; bits 1 to 7: its level times two.
        uint32_t mChannels[NUM_CHANNELS] = {};
        uint32_t mSetting = 0;
    };
    tPlace mPlaces[NUM_TARGETS];
    uint32_t mDefaultSetting = 0;
    int32_t mVerboseLevel = DEFAULT_VERBOSE_LEVEL;

public:
    static constexpr int32_t DEFAULT_VERBOSE_LEVEL = 1;
};

// The interface of a log file: the same five operations in every form.
class cLogFile {
public:
    virtual ~cLogFile() = default;
    virtual bool IsOpen() const = 0;
    virtual bool Seek(long offset, int origin) = 0;
    virtual bool Close() = 0;
    virtual void Render(float seconds) = 0;
    virtual bool Write(const char* text) = 0;
};

// A log file in a folder of the game's. Created closed.
class cLogFileTarget : public cLogFile {
public:
    static constexpr int32_t NAME_SIZE = 128;
    static constexpr int32_t DEFAULT_NAME_SIZE = 64;

    explicit cLogFileTarget(const char* folder);
    ~cLogFileTarget() override;

    // Opens the file for writing (replacing one that exists) and writes the header; the name must be a
    // plain file name, none for the default name, and the file goes into the target's folder. Whether
    // a file is open.
    bool Open(const char* name);
    bool IsOpen() const override { return mFile != nullptr; }
    bool Seek(long offset, int origin) override;
    bool Close() override;
    void Render(float) override {}
    bool Write(const char* text) override;

    // "onlog_%m%d_%H%M%S.txt" of the local time.
    static void FormatDefaultName(const std::tm& localTime, char* name, int32_t size);

private:
    char mFolder[NAME_SIZE];
    std::FILE* mFile = nullptr;
};

// The online log's text of an object's line: its description and a blank when it has one, then the
// message; nothing while logging is silenced.
void PrintObjectLineV(const char* description, const char* format, va_list arguments);
