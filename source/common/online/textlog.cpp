// The on-screen text log's line count and entry search.
#include "source/common/online/textlog.h"

int32_t cTextLog::CountLines(const char* text) {
    if (text == nullptr) return 0;
    int32_t lines = 0;
    int32_t partLength = 0;
    for (const char* cursor = text;; ++cursor) {
        if (*cursor == '\n' || *cursor == '\0') {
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
