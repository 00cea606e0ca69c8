// Bounded copies, text utilities and the long-name pool behind cStringName.
#include "library/systemlib/common/stringname.h"

#include <cstring>
#include <new>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/thread.h"

char* SafeStrCopy(char* destination, const char* source, size_t size) {
    dbAssert(destination != nullptr && size >= 1);
    if (destination == nullptr || size == 0) return destination;
    size_t i = 0;
    if (source != nullptr) {
        for (; i + 1 < size && source[i] != '\0'; ++i) destination[i] = source[i];
    }
    for (; i < size; ++i) destination[i] = '\0';
    return destination;
}

int32_t ReplaceAll(const char* pattern, const char* replacement, const char* text, char* output, int32_t outputSize,
                   int32_t textLength, int32_t patternLength) {
    if (text == nullptr || output == nullptr || outputSize <= 0) return 0;
    if (textLength < 0) textLength = static_cast<int32_t>(strlen(text));
    if (patternLength < 0) patternLength = pattern != nullptr ? static_cast<int32_t>(strlen(pattern)) : 0;
    if (textLength == 0 || patternLength == 0) return 0;
    if (replacement == nullptr) replacement = "";
    const int32_t replacementLength = static_cast<int32_t>(strlen(replacement));
    MemSet(output, static_cast<size_t>(outputSize), 0);
    const int32_t room = outputSize - 1;  // the last byte stays the terminator
    int32_t written = 0;
    int32_t replaced = 0;
    int32_t i = 0;
    while (i < textLength) {
        if (i + patternLength <= textLength && memcmp(text + i, pattern, static_cast<size_t>(patternLength)) == 0) {
            const int32_t fits = room - written < replacementLength ? room - written : replacementLength;
            MemCopy(output + written, replacement, static_cast<size_t>(fits));
            written += fits;
            if (fits < replacementLength) break;
            ++replaced;
            i += patternLength;
        } else {
            if (written >= room) break;
            output[written++] = text[i++];
        }
    }
    return replaced;
}

void RemoveChar(char* text, char c) {
    if (text == nullptr) return;
    char* out = text;
    for (const char* in = text; *in != '\0'; ++in)
        if (*in != c) *out++ = *in;
    *out = '\0';
}

// ---- The long-name pool ----

namespace {

union tLongNameEntry {
    tLongNameEntry* mNext;  // while free
    char mText[cStringName::LONG_ENTRY_SIZE];
};

tLongNameEntry gLongNamePool[cStringName::LONG_NAME_POOL_SIZE];
int32_t gLongNamesTaken = 0;  // from the array, in array order; never drops
int32_t gLongNamesInUse = 0;
tLongNameEntry* gLongNameFreeList = nullptr;

// The pool is meant for one thread at a time; the lock keeps overlapping loaders from corrupting it.
// Never destroyed, so that names destroyed at exit can still return their entries.
cMutex& LongNameLock() {
    alignas(cMutex) static unsigned char storage[sizeof(cMutex)];
    static cMutex* lock = new (storage) cMutex("cStringName long names");
    return *lock;
}

char* TakeLongEntry() {
    cMutexLock lock(LongNameLock());
    ++gLongNamesInUse;
    dbAssert(gLongNamesTaken < cStringName::LONG_NAME_POOL_SIZE &&
             "mLongNamePoolAllocated() < LONG_NAME_POOL_SIZE && \"Increase cStringName Long name pool size\"");
    tLongNameEntry* entry = nullptr;
    if (gLongNameFreeList != nullptr) {
        entry = gLongNameFreeList;
        gLongNameFreeList = entry->mNext;
    } else if (gLongNamesTaken < cStringName::LONG_NAME_POOL_SIZE) {
        entry = &gLongNamePool[gLongNamesTaken++];
    } else {
        --gLongNamesInUse;
        return nullptr;
    }
    entry->mText[0] = '\0';
    return entry->mText;
}

void ReturnLongEntry(char* text) {
    cMutexLock lock(LongNameLock());
    tLongNameEntry* entry = reinterpret_cast<tLongNameEntry*>(text);
    --gLongNamesInUse;
    entry->mNext = gLongNameFreeList;
    gLongNameFreeList = entry;
}

uint8_t LengthByte(int32_t length) { return static_cast<uint8_t>(length > 255 ? 255 : length); }

// Copies at most limit characters, stopping at a terminator, and terminates.
void CopyBounded(char* destination, const char* source, int32_t limit) {
    int32_t i = 0;
    for (; i < limit && source[i] != '\0'; ++i) destination[i] = source[i];
    destination[i] = '\0';
}

bool SameText(const char* a, const char* b, bool exact) {
    for (;; ++a, ++b) {
        char ca = *a, cb = *b;
        if (!exact) {
            if (ca >= 'A' && ca <= 'Z') ca = static_cast<char>(ca - 'A' + 'a');
            if (cb >= 'A' && cb <= 'Z') cb = static_cast<char>(cb - 'A' + 'a');
        }
        if (ca != cb) return false;
        if (ca == '\0') return true;
    }
}

}  // namespace

cStringName::cStringName(const char* text) : cStringName() {
    if (text != nullptr) Set(text);
}

cStringName::cStringName(const char* text, int32_t length) : cStringName() {
    if (text != nullptr && length > 0) Set(text, length);
}

cStringName::cStringName(const cStringName& other) : cStringName() { *this = other; }

cStringName& cStringName::operator=(const cStringName& other) {
    if (this == &other) return *this;
    // Set takes an entry only when this name is short and returns it when this name becomes short.
    Set(other.GetText(), other.mLength);
    return *this;
}

cStringName::~cStringName() { MakeShort(); }

bool cStringName::MakeLong() {
    if (IsLong()) return true;
    char* entry = TakeLongEntry();
    if (entry == nullptr) return false;
    mStorage.mLong = entry;
    return true;
}

void cStringName::MakeShort() {
    if (!IsLong()) return;
    ReturnLongEntry(mStorage.mLong);
    mLength = 0;
    mStorage.mText[0] = '\0';
}

void cStringName::StoreInline(const char* text, int32_t length) {
    const int32_t limit = length < INLINE_LENGTH ? length : INLINE_LENGTH;
    // The source may be this name's own text; copy through a scratch buffer.
    char scratch[INLINE_LENGTH + 1];
    CopyBounded(scratch, text, limit);
    MakeShort();
    MemCopy(mStorage.mText, scratch, sizeof(scratch));
    mLength = LengthByte(length);
}

void cStringName::Set(const char* text, int32_t length) {
    if (text == nullptr || length < 0) return;
    if (length <= INLINE_LENGTH) {
        StoreInline(text, length);
        return;
    }
    // Only the given characters: a name cut from a longer text (a value of a definition file) ends
    // where its length says, not at the text's end.
    char scratch[LONG_ENTRY_SIZE];
    CopyBounded(scratch, text, length < LONG_ENTRY_SIZE - 1 ? length : LONG_ENTRY_SIZE - 1);
    if (!MakeLong()) {
        // The pool is exhausted: the name stays inline, cut to what fits there.
        StoreInline(scratch, INLINE_LENGTH);
        return;
    }
    MemCopy(mStorage.mLong, scratch, sizeof(scratch));
    mLength = LengthByte(length);
}

void cStringName::Set(const char* text) {
    if (text == nullptr) return;
    const size_t length = strlen(text);
    Set(text, length > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(length));
}

bool cStringName::IsEqual(const cStringName& other, bool exact) const {
    if (mLength != other.mLength) return false;
    return SameText(GetText(), other.GetText(), exact);
}

bool cStringName::IsEqual(const char* text, bool exact) const {
    if (text == nullptr) return false;
    return SameText(GetText(), text, exact);
}

const cStringName& cStringName::Empty() {
    static const cStringName empty;
    return empty;
}

int32_t cStringName::LongNamePoolAllocated() { return gLongNamesTaken; }

int32_t cStringName::LongNamePoolInUse() { return gLongNamesInUse; }

void cStringName::ResetLongNamePool() {
    cMutexLock lock(LongNameLock());
    dbAssert(gLongNamesInUse == 0);
    if (gLongNamesInUse != 0) return;
    gLongNamesTaken = 0;
    gLongNameFreeList = nullptr;
}
