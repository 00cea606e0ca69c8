// Stores built on cHashList: cStringHashList, a pool of strings keyed by HashDataCrc with a binary
// serial form, and cNameStorage, fixed-width name slots handed out by index.
#pragma once

#include <cstdint>

#include "library/systemlib/common/hashlist.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/thread.h"

class cByteStreamReader;
class cByteStreamWriter;

class cStringHashList {
public:
    cStringHashList(eMemAnalysisPool pool, int32_t heap, uint32_t mode);
    virtual ~cStringHashList();
    cStringHashList(const cStringHashList&) = delete;
    cStringHashList& operator=(const cStringHashList&) = delete;

    // Creates the list and the strings array; true when the list exists.
    bool Init(int32_t maxStrings, const char* debugName);

    // The key (HashDataCrc of the text). A text whose key is already present is not stored, even
    // when it differs (a collision keeps the first string); neither is one beyond the capacity.
    uint32_t AddString(const char* text, int32_t length);
    uint32_t AddString(const char* text);
    const char* FindString(uint32_t key);

    // Serial form: count (4 bytes), then per string [0..3 zero bytes in aligned mode], length
    // (4 bytes) and the text with its terminator, in the stream's byte order.
    bool Save(cByteStreamWriter& stream) const;
    // Replaces the contents. Malformed data (a count or a length the stream cannot hold) is logged
    // and leaves the list empty; false then.
    bool Load(cByteStreamReader& stream);
    // 4 + the sum of (length + 5): the serial form without padding.
    int32_t GetSaveSize() const;

    int32_t GetNumStrings() const { return mNumStrings; }
    int32_t GetMaxStrings() const { return mMaxStrings; }
    const char* GetString(int32_t index) const {
        return (index >= 0 && index < mNumStrings) ? mStrings[index] : nullptr;
    }

private:
    void Free();
    bool CreateStorage(int32_t maxStrings, const char* debugName);

    cHashList* mHashList = nullptr;
    char** mStrings = nullptr;
    int32_t mNumStrings = 0;
    int32_t mMaxStrings = 0;
    eMemAnalysisPool mPool;
    int32_t mHeap;
    uint32_t mMode;
};

class cNameStorage {
public:
    static constexpr uint32_t GUARD_WORD = 0xDEADBEEFu;  // after each slot's text room, bytes EF BE AD DE

    // Builds every slot, writes the guard words and stores "<Unknown>", which gets slot 0.
    cNameStorage(int32_t capacity, int32_t nameWidth);
    ~cNameStorage();
    cNameStorage(const cNameStorage&) = delete;
    cNameStorage& operator=(const cNameStorage&) = delete;

    // The slot of the name (HashDataCrc keyed, so a colliding name gets the first one's slot), or -1
    // when every slot is taken. A name longer than the slot is cut to fit, and asserted.
    int32_t AddName(const char* name);
    const char* GetName(int32_t index) const;
    uint32_t GetKey(int32_t index) const;
    int32_t GetCount() const { return mIndices.GetCount(); }
    int32_t GetHighWaterMark() const { return mIndices.GetHighWaterMark(); }
    // Whether every guard word is intact.
    bool CheckGuards() const;

private:
    struct tSlot {
        char* mText;
        uint32_t mKey;
    };

    cIndexManager mIndices;
    char* mTextBlock = nullptr;
    int32_t mNameWidth;
    int32_t mCapacity = 0;
    tSlot* mSlots = nullptr;
    cHashList* mHashList = nullptr;
};
