// cHashList: the program's general map from a 32-bit key (almost always a name hash) to a pointer
// and a user word. A flat array, sorted lazily on the first search after an append and searched by
// halving, so bulk loading appends without sorting and pays for one sort (of a long list, two passes
// by the runs below). A sorted list of many entries also keeps a side table from the top bits of a key
// to where their run starts, so that a search reads one short run instead of halving the whole array.
#pragma once

#include <cstdint>

#include "library/systemlib/common/memory.h"

struct tHashEntry {
    int32_t mKey;  // ordered as a signed value
    void* mValue;
    uint32_t mUser;  // 0 unless the owner stores something
};

class cHashList {
public:
    static constexpr int32_t GROWTH = 2048;

    cHashList() = default;
    // The debug name and source position only label the allocation.
    cHashList(int32_t capacity, eMemAnalysisPool pool, const char* debugName, int32_t heap, uint32_t mode,
              const char* sourceFile = nullptr, int32_t sourceLine = 0);
    virtual ~cHashList();
    cHashList(const cHashList&) = delete;
    cHashList& operator=(const cHashList&) = delete;

    // Frees the block and allocates one of the given capacity (none when capacity <= 0).
    bool Reset(int32_t capacity, eMemAnalysisPool pool, const char* debugName, int32_t heap, uint32_t mode);
    // Frees the block; count and capacity become 0.
    void Clear();

    // Appends (the list becomes unsorted). False only when a full list could not grow.
    bool Add(const tHashEntry& entry);
    bool Add(int32_t key, void* value, uint32_t user = 0) { return Add(tHashEntry{key, value, user}); }
    // Keeps a sorted list sorted; on an unsorted list the same as Add.
    bool Insert(const tHashEntry& entry);
    bool Insert(int32_t key, void* value, uint32_t user = 0) { return Insert(tHashEntry{key, value, user}); }

    // Sorts first when unsorted. The found position, or false with position 0.
    bool Find(int32_t key, int32_t* index = nullptr);
    tHashEntry* FindItem(int32_t key);
    // Entry index; an index outside 0..count-1 gives entry 0, and a list without a block gives null.
    tHashEntry* GetItem(int32_t index);

    // Moves the last entry into the found one's place (the list becomes unsorted).
    bool RemoveKey(int32_t key);
    // Removes every entry with the key, keeping the order of a sorted list; the number removed.
    int32_t Remove(int32_t key);
    // A sorted list keeps its order; on an unsorted one the last entry fills the gap.
    void RemoveAt(int32_t index);
    bool HasDuplicates();

    int32_t GetCount() const { return mCount; }
    int32_t GetCapacity() const { return mCapacity; }
    bool IsUnsorted() const { return mUnsorted; }
    void Sort();

private:
    bool EnsureSpace();
    void BuildRunTable();
    bool CountRuns();
    bool SortByRuns();
    void FreeRunTable();
    bool Halve(int32_t key, int32_t* index) const;

    int32_t mCount = 0;
    int32_t mCapacity = 0;
    bool mUnsorted = false;
    tHashEntry* mEntries = nullptr;
    // Where the block came from, so that growth takes the new block from the same place.
    eMemAnalysisPool mPool = MAP_MISC;
    int32_t mHeap = 0;
    uint32_t mMode = MEM_PERM;
    // Run starts of the sorted list: entry b is the first position whose key's top bits are b or more,
    // and the last entry is the count. Valid only while the list is sorted and unchanged since.
    int32_t* mRunStarts = nullptr;
    uint8_t mRunBits = 0;
    bool mRunTableValid = false;
};
