// The string hash list and the name storage.
#include "library/systemlib/common/stringhashlist.h"

#include <cstring>

#include "library/systemlib/common/bytestream.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/stringname.h"

namespace {

// Keeps the bits and changes only the type, as the hash list's keys are signed: 0xFFFFFFFF becomes
// -1. Adding and finding must both go through it.
int32_t Key(uint32_t hash) { return static_cast<int32_t>(hash); }

}  // namespace

// ---- cStringHashList ----

cStringHashList::cStringHashList(eMemAnalysisPool pool, int32_t heap, uint32_t mode)
    : mPool(pool), mHeap(heap), mMode(mode) {}

cStringHashList::~cStringHashList() { Free(); }

// The strings are owned through mStrings; the hash list holds the same pointers and is not relied
// on to free them. Also clears up after a CreateStorage that failed halfway, since deleting null
// does nothing.
void cStringHashList::Free() {
    for (int32_t i = 0; i < mNumStrings; ++i) delete[] mStrings[i];
    delete[] mStrings;
    delete mHashList;
    mStrings = nullptr;
    mHashList = nullptr;
    mNumStrings = 0;
    mMaxStrings = 0;
}

// Expects an empty list, as it overwrites the pointers without freeing them. On failure it may
// leave part of the storage behind, which the caller removes with Free.
bool cStringHashList::CreateStorage(int32_t maxStrings, const char* debugName) {
    if (maxStrings < 0) return false;
    mHashList = new (mPool, mHeap, mMode) cHashList(maxStrings, mPool, debugName, mHeap, mMode, __FILE__, __LINE__);
    // A constructor cannot return a failure, so the capacity shows whether the list got its room.
    if (mHashList == nullptr || (maxStrings > 0 && mHashList->GetCapacity() != maxStrings)) return false;
    if (maxStrings > 0) {
        mStrings = new (mPool, mHeap, mMode) char*[static_cast<size_t>(maxStrings)];
        if (mStrings == nullptr) return false;
        MemSet(mStrings, static_cast<size_t>(maxStrings) * sizeof(char*), 0);
    }
    mMaxStrings = maxStrings;
    return true;
}

bool cStringHashList::Init(int32_t maxStrings, const char* debugName) {
    Free();
    if (!CreateStorage(maxStrings, debugName)) {
        Free();
        return false;
    }
    return true;
}

// The key comes back even when the text could not be stored, so a non-zero result does not mean
// that FindString will find it.
uint32_t cStringHashList::AddString(const char* text, int32_t length) {
    if (text == nullptr || length < 0) return 0;
    const uint32_t key = HashDataCrc(text, static_cast<size_t>(length));
    if (mHashList == nullptr) {
        dbAssert(mHashList != nullptr && "cStringHashList used before Init");
        return key;
    }
    // Only the hash is compared. A different text with the same key is not stored, and FindString
    // keeps returning the first one.
    if (mHashList->Find(Key(key))) return key;
    if (mNumStrings >= mMaxStrings) {
        dbAssert(mNumStrings < mMaxStrings && "Overflowed string hash pool.  Increase mMaxStrings.");
        return key;
    }
    char* copy = new (mPool, mHeap, mMode) char[static_cast<size_t>(length) + 1];
    if (copy == nullptr) return key;
    SafeStrCopy(copy, text, static_cast<size_t>(length) + 1);
    // Recorded in mStrings only after this succeeds; until then the copy has no other owner and
    // must be deleted here.
    if (!mHashList->Add(Key(key), copy, 0)) {
        delete[] copy;
        return key;
    }
    mStrings[mNumStrings++] = copy;
    return key;
}

uint32_t cStringHashList::AddString(const char* text) {
    if (text == nullptr) return 0;
    const size_t length = strlen(text);
    // Leaves room for the terminator in a signed 32-bit count: 0x7FFFFFFE + 1 is still 0x7FFFFFFF,
    // whereas one more would overflow the length + 1 in Save.
    if (length > 0x7FFFFFFE) return 0;
    return AddString(text, static_cast<int32_t>(length));
}

// The text belongs to the list; the pointer is good until Init, Load or the destructor frees the
// strings.
const char* cStringHashList::FindString(uint32_t key) {
    if (mHashList == nullptr) return nullptr;
    const tHashEntry* entry = mHashList->FindItem(Key(key));
    return entry != nullptr ? static_cast<const char*>(entry->mValue) : nullptr;
}

// The keys are not written, because Load computes them again from the text. "ab" is stored as the
// length 2 followed by three bytes, terminator included.
bool cStringHashList::Save(cByteStreamWriter& stream) const {
    stream.WriteU32(static_cast<uint32_t>(mNumStrings));
    for (int32_t i = 0; i < mNumStrings; ++i) {
        const int32_t length = static_cast<int32_t>(strlen(mStrings[i]));
        stream.WriteU32(static_cast<uint32_t>(length));  // aligned mode pads before it
        stream.WriteBytes(mStrings[i], length + 1);
    }
    return !stream.HasError();
}

bool cStringHashList::Load(cByteStreamReader& stream) {
    Free();
    const uint32_t count = stream.ReadU32();
    // Every string takes at least its length word and its terminator, so a count the remaining
    // bytes cannot hold is malformed; it is refused before anything is allocated for it.
    if (stream.HasError() || count > static_cast<uint32_t>(stream.GetUnread()) / 5) {
        dbLog("cStringHashList: malformed data, %u strings in %d bytes\n", count, stream.GetUnread());
        return false;
    }
    // The capacity is exactly the loaded count, so a new text cannot be added afterwards without
    // another Init.
    if (!CreateStorage(static_cast<int32_t>(count), "String Hash List")) {
        Free();
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t length = stream.ReadU32();
        // Equality is refused as well, because the terminator needs a byte of its own: length 4
        // with 4 bytes left is one short.
        if (stream.HasError() || length >= static_cast<uint32_t>(stream.GetUnread())) {
            dbLog("cStringHashList: malformed data, string %u of %u bytes with %d left\n", i, length,
                  stream.GetUnread());
            Free();
            return false;
        }
        char* text = new (mPool, mHeap, mMode) char[static_cast<size_t>(length) + 1];
        if (text == nullptr) {
            Free();
            return false;
        }
        stream.ReadBytes(text, static_cast<int32_t>(length) + 1);
        text[length] = '\0';  // whatever the data says, the stored string ends here
        mHashList->Add(Key(HashDataCrc(text, length)), text, 0);
        // Recorded whatever Add returned, so Free will delete the text in either case.
        mStrings[mNumStrings++] = text;
    }
    return true;
}

// Four bytes for the count, then a length word, the text and a terminator for each string: "ab"
// and "c" give 4 + 7 + 6 = 17. Padding of the aligned mode is not included. The 64-bit sum is
// capped instead of wrapping.
int32_t cStringHashList::GetSaveSize() const {
    int64_t size = 4;
    for (int32_t i = 0; i < mNumStrings; ++i) size += static_cast<int64_t>(strlen(mStrings[i])) + 5;
    return size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(size);
}

// ---- cNameStorage ----

cNameStorage::cNameStorage(int32_t capacity, int32_t nameWidth)
    : mIndices(static_cast<int16_t>(capacity < 0 ? 0 : (capacity > 0x7FFF ? 0x7FFF : capacity)), MAP_MISC, 0, MEM_PERM),
      mNameWidth(nameWidth < 1 ? 1 : nameWidth) {
    dbAssert(capacity >= 0 && capacity <= 0x7FFF && nameWidth >= 1);
    const int32_t slots = mIndices.GetCapacity();
    // Computed in 64 bits so that a large width cannot wrap past the limit check. 100 slots of
    // width 32 take 100 * 36 = 3600 bytes.
    const uint64_t blockSize = static_cast<uint64_t>(slots) * (static_cast<uint64_t>(mNameWidth) + 4);
    if (slots > 0 && blockSize <= 0x7FFFFFFF) {
        mTextBlock = new (MAP_MISC, 0, MEM_PERM) char[blockSize];
        mSlots = new (MAP_MISC, 0, MEM_PERM) tSlot[static_cast<size_t>(slots)];
        mHashList = new (MAP_MISC, 0, MEM_PERM) cHashList(slots, MAP_MISC, "cNameStorage", 0, MEM_PERM);
    }
    if (mTextBlock != nullptr && mSlots != nullptr && mHashList != nullptr) {
        // Set only when all three allocations succeeded. While it is 0, AddName returns -1 and the
        // getters refuse every index, so none of them touches a missing block.
        mCapacity = slots;
        for (int32_t i = 0; i < slots; ++i) {
            // With width 32 the slots are 36 bytes apart: slot 2 starts at 72 and its guard lies
            // at 104 to 107.
            char* room = mTextBlock + static_cast<size_t>(i) * (mNameWidth + 4);
            MemSet(room, static_cast<size_t>(mNameWidth), 0);
            // CheckGuards compares these same four bytes in this order; change both together.
            const uint8_t guard[4] = {0xEF, 0xBE, 0xAD, 0xDE};
            MemCopy(room + mNameWidth, guard, sizeof(guard));
            mSlots[i].mText = room;
            mSlots[i].mKey = 0;
        }
    }
    // Takes up one of the slots, so one fewer is left for callers.
    AddName("<Unknown>");
}

cNameStorage::~cNameStorage() {
    delete mHashList;
    delete[] mSlots;
    delete[] mTextBlock;
}

int32_t cNameStorage::AddName(const char* name) {
    if (name == nullptr || mCapacity == 0) return -1;
    const size_t length = strlen(name);
    const uint32_t key = HashDataCrc(name, length);
    const tHashEntry* entry = mHashList->FindItem(Key(key));
    // The value is the index itself, cast to a pointer. Index 0 therefore looks like null, which
    // is why the entry is tested and not its value.
    if (entry != nullptr) return static_cast<int32_t>(reinterpret_cast<intptr_t>(entry->mValue));
    const int16_t index = mIndices.Allocate();
    if (index < 0 || index >= mCapacity) return -1;
    // The name and its terminator must fit the room; a longer one is cut rather than run into the guard.
    dbAssert(length < static_cast<size_t>(mNameWidth) && "cNameStorage: name longer than its slot");
    SafeStrCopy(mSlots[index].mText, name, static_cast<size_t>(mNameWidth));
    // The key is that of the full name even if the stored text was cut, so adding the same long
    // name again finds this slot.
    mSlots[index].mKey = key;
    mHashList->Add(Key(key), reinterpret_cast<void*>(static_cast<intptr_t>(index)), 0);
    return index;
}

const char* cNameStorage::GetName(int32_t index) const {
    // The range is tested first, so the cast to 16 bits cannot turn a large index into a valid
    // one.
    if (index < 0 || index >= mCapacity || !mIndices.IsInUse(static_cast<int16_t>(index))) return nullptr;
    return mSlots[index].mText;
}

uint32_t cNameStorage::GetKey(int32_t index) const {
    if (index < 0 || index >= mCapacity || !mIndices.IsInUse(static_cast<int16_t>(index))) return 0;
    return mSlots[index].mKey;
}

// Tells only that some name room was overrun, not which. A storage without slots passes.
bool cNameStorage::CheckGuards() const {
    for (int32_t i = 0; i < mCapacity; ++i) {
        const uint8_t* guard = reinterpret_cast<const uint8_t*>(mSlots[i].mText + mNameWidth);
        if (guard[0] != 0xEF || guard[1] != 0xBE || guard[2] != 0xAD || guard[3] != 0xDE) return false;
    }
    return true;
}
