// The on-screen text log: its line buffer, line breaking and fading.
#include "source/common/online/textlog.h"

#include <cstdio>
#include <cstring>

#include "source/common/core/config.h"

// Gathers formatted text in one buffer until a newline arrives or the buffer is full, then cuts it
// into rows that each take a timed entry. PrintV feeds StoreBuffer, which frees enough rows and
// hands the pieces to StoreLine. An entry is busy while its mTime is above zero, and mDisplay
// lists the shown ones oldest first. Render counts the times down, and DropOldest gives an entry
// back by zeroing its time.
int32_t cTextLog::CountLines(const char* text) {
    if (text == nullptr) return 0;
    int32_t lines = 0;
    int32_t partLength = 0;
    for (const char* cursor = text;; ++cursor) {
        if (*cursor == '\n' || *cursor == '\0') {
            // Rounds up: 81 characters give (81 + 79) / 80 = 2 rows, and an empty part gives 79 /
            // 80 = 0.
            lines += (partLength + LINE_LENGTH - 1) / LINE_LENGTH;
            partLength = 0;
            if (*cursor == '\0') return lines;
        } else {
            ++partLength;
        }
    }
}

cTextLog::tEntry* cTextLog::FindFreeEntry() {
    for (int32_t i = 0; i < mCount; ++i)
        if (mEntries[i].mTime <= 0.0f) return &mEntries[i];
    return nullptr;
}

bool cTextLog::IsEnabled() const { return gConfig.online_display_log && mEnabled; }

bool cTextLog::PrintV(const char* format, va_list arguments) {
    if (!IsEnabled() || format == nullptr) return false;
    // mWritten stays at or below 511, so there is at least one byte left for the terminator.
    const int32_t room = BUFFER_SIZE - mWritten;
    const int32_t wanted = std::vsnprintf(mBuffer + mWritten, static_cast<size_t>(room), format, arguments);
    if (wanted < 0) {
        mBuffer[mWritten] = '\0';
        return true;
    }
    // vsnprintf returns the length it wanted, not what it wrote: with 500 bytes used, room is 12,
    // and a text of 30 adds just 11.
    mWritten += wanted < room ? wanted : room - 1;
    // A full buffer is shown as it is: otherwise no later newline could ever reach it.
    if (std::strchr(mBuffer, '\n') == nullptr && mWritten < BUFFER_SIZE - 1) return true;
    StoreBuffer();
    return true;
}

void cTextLog::StoreBuffer() {
    // The oldest shown lines make room for the rows the text needs.
    for (int32_t rows = CountLines(mBuffer); mShown > 0 && mCount - mShown < rows;) DropOldest();
    const char* piece = mBuffer;
    const char* end = mBuffer + mWritten;
    while (piece < end) {
        const char* newline = static_cast<const char*>(std::memchr(piece, '\n', static_cast<size_t>(end - piece)));
        const char* pieceEnd = newline != nullptr ? newline : end;
        while (pieceEnd - piece > LINE_LENGTH) {
            // Broken at the last space of the first 80 characters (the space dropped), else after 79.
            const char* space = nullptr;
            for (const char* c = piece; c < piece + LINE_LENGTH; ++c)
                if (*c == ' ') space = c;
            if (space != nullptr) {
                StoreLine(piece, static_cast<int32_t>(space - piece));
                piece = space + 1;
            } else {
                StoreLine(piece, LINE_LENGTH - 1);
                piece += LINE_LENGTH - 1;
            }
        }
        if (pieceEnd > piece) StoreLine(piece, static_cast<int32_t>(pieceEnd - piece));
        piece = pieceEnd + 1;
    }
    mWritten = 0;
    mBuffer[0] = '\0';
}

void cTextLog::StoreLine(const char* text, int32_t length) {
    if (mCount == 0) return;
    // The oldest shown lines make room for the new one.
    tEntry* entry = mShown < mCount ? FindFreeEntry() : nullptr;
    while (entry == nullptr && mShown > 0) {
        DropOldest();
        entry = FindFreeEntry();
    }
    if (entry == nullptr) return;
    if (length > LINE_LENGTH - 1) length = LINE_LENGTH - 1;
    std::memcpy(entry->mText, text, static_cast<size_t>(length));
    entry->mText[length] = '\0';
    entry->mTime = LIFETIME;
    mDisplay[mShown++] = entry;
}

void cTextLog::DropOldest() {
    if (mShown == 0) return;
    // A time of zero is what FindFreeEntry looks for.
    mDisplay[0]->mTime = 0.0f;
    for (int32_t i = 1; i < mShown; ++i) mDisplay[i - 1] = mDisplay[i];
    mDisplay[--mShown] = nullptr;
}

void cTextLog::Render(float seconds) {
    if (!IsEnabled()) return;
    if (mWriter != nullptr) mWriter(mWriterContext, mX, mY, mColour, TITLE);
    for (int32_t i = 0; i < mShown; ++i) {
        tEntry* entry = mDisplay[i];
        // Time runs down without a writer too, so lines still expire; while the log is disabled it
        // stands still.
        entry->mTime -= seconds;
        if (entry->mTime <= 0.0f || mWriter == nullptr) continue;
        float colour[4] = {mColour[0], mColour[1], mColour[2], mColour[3]};
        // With 0.4 of the 0.8 fade seconds left, the alpha is half of mColour's.
        if (entry->mTime < FADE_TIME) colour[3] = mColour[3] * entry->mTime / FADE_TIME;
        mWriter(mWriterContext, mX, mY + static_cast<float>(i + 1) * mSpacing, colour, entry->mText);
    }
    while (mShown > 0 && mDisplay[0]->mTime <= 0.0f) DropOldest();
}
