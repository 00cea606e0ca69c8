// The on-screen text log: short messages of the network game shown for a while, each in an entry of
// one 80-character line; an entry whose display time has run out is free for the next message.
#pragma once

#include <cstdint>

class cTextLog {
public:
    static constexpr int32_t LINE_LENGTH = 80;
    struct tEntry {
        char mText[LINE_LENGTH] = {};
        float mTime = 0.0f;  // seconds left on screen; 0 or less: free
    };

    cTextLog(tEntry* entries, int32_t count) : mEntries(entries), mCount(entries != nullptr && count > 0 ? count : 0) {}

    // The 80-character lines the text needs: each part between newlines (the last included) takes its
    // length divided by 80, rounded up; an empty part takes none.
    static int32_t CountLines(const char* text);
    // The first free entry; null when every entry is busy or the log has none.
    tEntry* FindFreeEntry();

private:
    tEntry* mEntries;
    int32_t mCount;
};
