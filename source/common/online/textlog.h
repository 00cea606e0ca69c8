// The on-screen text log: short messages of the network game shown for a while, each in an entry of
// one 80-character line; an entry whose display time has run out is free for the next message. A sink of
// the online log, shown while "online_display_log" is on.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "source/common/online/on_core/onlinelog.h"

class cTextLog : public cOnlineLogSink {
public:
    static constexpr int32_t LINE_LENGTH = 80;
    static constexpr int32_t MAX_LINES = 20;
    static constexpr int32_t BUFFER_SIZE = 512;
    static constexpr float LIFETIME = 8.0f;
    static constexpr float FADE_TIME = 0.8f;
    static constexpr const char* TITLE = "---Online Logging---";
    struct tEntry {
        char mText[LINE_LENGTH] = {};
        float mTime = 0.0f;  // seconds left on screen; 0 or less: free
    };
    // Draws one text at a screen position with a colour (red, green, blue, alpha).
    using tWriter = void (*)(void* context, float x, float y, const float colour[4], const char* text);

    // At most MAX_LINES of the entries are used.
    cTextLog(tEntry* entries, int32_t count)
        : mEntries(entries), mCount(entries != nullptr && count > 0 ? (count < MAX_LINES ? count : MAX_LINES) : 0) {}

    // The 80-character lines the text needs: each part between newlines (the last included) takes its
    // length divided by 80, rounded up; an empty part takes none.
    static int32_t CountLines(const char* text);
    // The first free entry; null when every entry is busy or the log has none.
    tEntry* FindFreeEntry();

    bool IsEnabled() const override;
    // A text without a newline waits in the line buffer for the one that brings it.
    bool PrintV(const char* format, va_list arguments) override;
    void Disable() override { mEnabled = false; }
    // Draws the title and the shown lines, counts their time down and drops the expired ones.
    void Render(float seconds) override;

    void SetWriter(tWriter writer, void* context) {
        mWriter = writer;
        mWriterContext = context;
    }
    int32_t GetShownCount() const { return mShown; }
    // The shown line at that place, oldest first; null outside.
    const tEntry* GetShown(int32_t place) const { return place >= 0 && place < mShown ? mDisplay[place] : nullptr; }

private:
    void StoreBuffer();
    void StoreLine(const char* text, int32_t length);
    void DropOldest();

    float mX = 0.02f;
    float mY = 0.02f;
    float mSpacing = 0.02f;
    float mColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    bool mEnabled = true;
    tEntry* mEntries;
    int32_t mCount;
    tEntry* mDisplay[MAX_LINES] = {};
    int32_t mShown = 0;
    char mBuffer[BUFFER_SIZE] = {};
    int32_t mWritten = 0;
    tWriter mWriter = nullptr;
    void* mWriterContext = nullptr;
};
