// The stream reader over one file of the game's file system: reads go from a position that a mark
// can remember, each loaded through the file system's partial load. A read past the end gives what is
// left and clears the ok flag, which stays clear.
#pragma once

#include <cstdint>

class cFileStreamReader {
public:
    // Longer names are refused rather than cut to some other file's name.
    static constexpr int32_t MAX_NAME_LENGTH = 255;

    // The length is the file system's; a missing file, an empty one, a name too long or a length the
    // position cannot reach start with the ok flag clear.
    explicit cFileStreamReader(const char* name);

    bool IsOk() const { return mOk; }
    // Up to count bytes into the buffer; answers how many were read (0 for a count of 0 or less).
    int32_t Read(void* buffer, int32_t count);
    // The mark remembers the position (the limit is not used); the rewind goes back to it.
    int32_t SetMark(int32_t limit) {
        (void)limit;
        mMark = mPosition;
        return 0;
    }
    int32_t RewindToMark() {
        mPosition = mMark;
        return 0;
    }

    const char* GetName() const { return mName; }
    int32_t GetPosition() const { return mPosition; }
    int32_t GetLength() const { return mLength; }

private:
    char mName[MAX_NAME_LENGTH + 1] = {};
    int32_t mPosition = 0;
    int32_t mMark = 0;
    int32_t mLength = 0;
    bool mOk = false;
};
