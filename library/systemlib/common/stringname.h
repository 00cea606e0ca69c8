// Names as the program keeps them: the bounded string copy every fixed text field uses, pattern
// replacement and character removal, and cStringName, which keeps short names inline and long
// ones in a fixed pool so that naming things costs no heap allocation.
#pragma once

#include <cstddef>
#include <cstdint>

// Copies at most size - 1 characters and always terminates; when the source ends early the rest of
// the destination's size bytes is cleared. A null source gives an empty destination. Returns the
// destination.
char* SafeStrCopy(char* destination, const char* source, size_t size);

// Writes the text with every occurrence of the pattern replaced (left to right, not overlapping)
// and returns the number of replacements. A length of -1 means strlen. Nothing is written when the
// text, the output or its size is missing or either length is 0. The output is cleared over its
// size first and never written past size - 1, so it always ends in a terminator; a replacement that
// no longer fits ends the output and is not counted.
int32_t ReplaceAll(const char* pattern, const char* replacement, const char* text, char* output, int32_t outputSize,
                   int32_t textLength = -1, int32_t patternLength = -1);

// Removes every occurrence of c in place.
void RemoveChar(char* text, char c);

// A name: up to 30 characters inline; longer ones in a 64-byte entry of a fixed pool (63 characters
// at most). The length byte keeps the length given (up to 255), so cut names still compare by it.
class cStringName {
public:
    static constexpr int32_t INLINE_LENGTH = 30;
    static constexpr int32_t LONG_ENTRY_SIZE = 64;
    static constexpr int32_t LONG_NAME_POOL_SIZE = 3500;

    cStringName() { mStorage.mText[0] = '\0'; }
    cStringName(const char* text);
    cStringName(const char* text, int32_t length);
    cStringName(const cStringName& other);
    cStringName& operator=(const cStringName& other);
    ~cStringName();

    // A null text or a negative length leaves the name unchanged; copies stop at a terminator.
    void Set(const char* text, int32_t length);
    void Set(const char* text);

    const char* GetText() const { return IsLong() ? mStorage.mLong : mStorage.mText; }
    uint8_t GetLength() const { return mLength; }
    bool IsLong() const { return mLength > INLINE_LENGTH; }

    // Different length bytes are never equal; otherwise bytes, or letters A..Z regardless of case.
    bool IsEqual(const cStringName& other, bool exact) const;
    // The text against a terminated string; lengths are not compared first.
    bool IsEqual(const char* text, bool exact) const;

    // The shared name without text.
    static const cStringName& Empty();

    // Entries ever taken from the pool's array, and entries in use now.
    static int32_t LongNamePoolAllocated();
    static int32_t LongNamePoolInUse();
    // Only with no long name alive: forgets every entry ever taken (for test fixtures).
    static void ResetLongNamePool();

private:
    bool MakeLong();
    void MakeShort();
    void StoreInline(const char* text, int32_t length);

    union {
        char mText[INLINE_LENGTH + 2];
        char* mLong;
    } mStorage;
    uint8_t mLength = 0;
};
