// The lazily sorted hash list.
#include "library/systemlib/common/hashlist.h"

#include <algorithm>

#include "library/systemlib/common/debug.h"

namespace {

tHashEntry* AllocateEntries(int32_t capacity, eMemAnalysisPool pool, int32_t heap, uint32_t mode) {
    if (capacity <= 0) return nullptr;
    // 16 bytes an entry: capacities up to 2^28 fit the allocator's 32-bit sizes.
    if (static_cast<uint64_t>(capacity) * sizeof(tHashEntry) > 0xFFFFFFFFull) return nullptr;
    return new (pool, heap, mode, 16) tHashEntry[static_cast<size_t>(capacity)];
}

// Lists shorter than this are searched by halving alone.
constexpr int32_t RUN_TABLE_MIN_COUNT = 256;
constexpr int32_t RUN_TABLE_MAX_BITS = 20;

// The key's top bits, in the signed order of the list.
inline uint32_t RunOf(int32_t key, uint32_t bits) { return (static_cast<uint32_t>(key) ^ 0x80000000u) >> (32 - bits); }

}  // namespace

cHashList::cHashList(int32_t capacity, eMemAnalysisPool pool, const char* debugName, int32_t heap, uint32_t mode,
                     const char* sourceFile, int32_t sourceLine) {
    (void)sourceFile;
    (void)sourceLine;
    Reset(capacity, pool, debugName, heap, mode);
}

cHashList::~cHashList() {
    delete[] mEntries;
    FreeRunTable();
}

void cHashList::FreeRunTable() {
    delete[] mRunStarts;
    mRunStarts = nullptr;
    mRunBits = 0;
    mRunTableValid = false;
}

// One or two entries a run. Without a block for the table the list is simply halved.
void cHashList::BuildRunTable() {
    mRunTableValid = CountRuns();
}

// Fills the run table with where each run starts (the entries need not be in order yet); false when
// the list is short or no block for the table can be had.
bool cHashList::CountRuns() {
    mRunTableValid = false;
    if (mCount < RUN_TABLE_MIN_COUNT) return false;
    uint32_t bits = 0;
    while (bits < RUN_TABLE_MAX_BITS && (2 << bits) <= mCount) ++bits;
    if (bits != mRunBits) {
        FreeRunTable();
        // The table is the list's own look-up cache, grown on the first search after the entries pass a
        // power of two, in whatever memory region is current then; it goes with the list, so the
        // region checks do not apply to it.
        mRunStarts = new (mPool, mHeap, mMode | MEM_PROTO, 16) int32_t[(static_cast<size_t>(1) << bits) + 1];
        if (mRunStarts == nullptr) return false;
        mRunBits = static_cast<uint8_t>(bits);
    }
    // Counted, then summed: a walk that stops at every run's end mispredicts about once an entry.
    const uint32_t runs = 1u << bits;
    MemSet(mRunStarts, (static_cast<size_t>(runs) + 1) * sizeof(int32_t), 0);
    for (int32_t i = 0; i < mCount; ++i) ++mRunStarts[RunOf(mEntries[i].mKey, bits) + 1];
    for (uint32_t run = 1; run <= runs; ++run) mRunStarts[run] += mRunStarts[run - 1];
    return true;
}

bool cHashList::Reset(int32_t capacity, eMemAnalysisPool pool, const char* debugName, int32_t heap, uint32_t mode) {
    (void)debugName;
    delete[] mEntries;
    FreeRunTable();
    mEntries = nullptr;
    mCount = 0;
    mCapacity = 0;
    mUnsorted = false;
    mPool = pool;
    mHeap = heap;
    mMode = mode;
    if (capacity <= 0) return true;
    mEntries = AllocateEntries(capacity, pool, heap, mode);
    if (mEntries == nullptr) {
        dbLog("cHashList: no block for %d entries\n", capacity);
        return false;
    }
    mCapacity = capacity;
    return true;
}

void cHashList::Clear() {
    delete[] mEntries;
    FreeRunTable();
    mEntries = nullptr;
    mCount = 0;
    mCapacity = 0;
    mUnsorted = false;
}

bool cHashList::EnsureSpace() {
    if (mCount < mCapacity) return true;
    dbLog("#WARNING: We caught an array overflow in cHashList. Trying to recover.\n");
    if (mCapacity > 0x7FFFFFFF - GROWTH) return false;
    tHashEntry* entries = AllocateEntries(mCapacity + GROWTH, mPool, mHeap, mMode);
    if (entries == nullptr) {
        // The old block stays usable; only this append fails.
        dbLog("cHashList: could not grow to %d entries\n", mCapacity + GROWTH);
        return false;
    }
    if (mCount > 0) MemCopy(entries, mEntries, static_cast<size_t>(mCount) * sizeof(tHashEntry));
    delete[] mEntries;
    mEntries = entries;
    mCapacity += GROWTH;
    return true;
}

bool cHashList::Add(const tHashEntry& entry) {
    if (!EnsureSpace()) return false;
    mEntries[mCount++] = entry;
    mUnsorted = true;
    return true;
}

bool cHashList::Insert(const tHashEntry& entry) {
    if (mUnsorted) return Add(entry);
    if (!EnsureSpace()) return false;
    int32_t position = 0;
    while (position < mCount && mEntries[position].mKey < entry.mKey) ++position;
    for (int32_t i = mCount; i > position; --i) mEntries[i] = mEntries[i - 1];
    mEntries[position] = entry;
    ++mCount;
    mRunTableValid = false;
    return true;
}

void cHashList::Sort() {
    mUnsorted = false;
    if (mCount > 1 && SortByRuns()) return;
    if (mCount > 1)
        std::sort(mEntries, mEntries + mCount,
                  [](const tHashEntry& a, const tHashEntry& b) { return a.mKey < b.mKey; });
    BuildRunTable();
}

// The keys are name hashes, spread evenly over their range, so the run table's counts place every
// entry in its run with one pass into a block of the list's capacity, and each run of one or two
// entries is put in order where it lies: the sort and the table cost two passes over the list instead
// of a comparison sort's n log n. A run the keys crowd into is sorted as a whole. False, with nothing
// changed, for a short list or when the blocks cannot be had.
bool cHashList::SortByRuns() {
    if (mCount < RUN_TABLE_MIN_COUNT || !CountRuns()) return false;
    tHashEntry* sorted = AllocateEntries(mCapacity, mPool, mHeap, mMode);
    if (sorted == nullptr) {
        mRunTableValid = false;
        return false;
    }
    const uint32_t bits = mRunBits;
    const uint32_t runs = 1u << bits;
    // The starts are the placing cursors; afterwards each holds its run's end, the next run's start.
    for (int32_t i = 0; i < mCount; ++i) sorted[mRunStarts[RunOf(mEntries[i].mKey, bits)]++] = mEntries[i];
    for (uint32_t run = runs; run > 0; --run) mRunStarts[run] = mRunStarts[run - 1];
    mRunStarts[0] = 0;
    delete[] mEntries;
    mEntries = sorted;
    constexpr int32_t INSERTION_RUN = 24;
    for (uint32_t run = 0; run < runs; ++run) {
        const int32_t begin = mRunStarts[run], end = mRunStarts[run + 1];
        if (end - begin < 2) continue;
        if (end - begin > INSERTION_RUN) {
            std::stable_sort(mEntries + begin, mEntries + end,
                             [](const tHashEntry& a, const tHashEntry& b) { return a.mKey < b.mKey; });
            continue;
        }
        for (int32_t i = begin + 1; i < end; ++i) {
            const tHashEntry entry = mEntries[i];
            int32_t at = i;
            while (at > begin && mEntries[at - 1].mKey > entry.mKey) {
                mEntries[at] = mEntries[at - 1];
                --at;
            }
            mEntries[at] = entry;
        }
    }
    mRunTableValid = true;
    return true;
}

// The search by halving over the whole list; among equal keys its position is the one reported.
bool cHashList::Halve(int32_t key, int32_t* index) const {
    int32_t lo = 0, hi = mCount - 1;
    while (lo <= hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        const int32_t midKey = mEntries[mid].mKey;
        if (key < midKey) {
            hi = mid - 1;
        } else if (key > midKey) {
            lo = mid + 1;
        } else {
            if (index != nullptr) *index = mid;
            return true;
        }
    }
    return false;
}

bool cHashList::Find(int32_t key, int32_t* index) {
    if (index != nullptr) *index = 0;
    if (mCount <= 0) return false;
    if (mUnsorted) Sort();
    if (!mRunTableValid && mCount >= RUN_TABLE_MIN_COUNT) BuildRunTable();
    if (!mRunTableValid) return Halve(key, index);
    const uint32_t run = RunOf(key, mRunBits);
    int32_t position = mRunStarts[run];
    const int32_t end = mRunStarts[run + 1];
    while (position < end && mEntries[position].mKey < key) ++position;
    if (position == end || mEntries[position].mKey != key) return false;
    // A key held more than once is reported where halving lands, which need not be its first entry.
    if (position + 1 < mCount && mEntries[position + 1].mKey == key) return Halve(key, index);
    if (index != nullptr) *index = position;
    return true;
}

tHashEntry* cHashList::FindItem(int32_t key) {
    int32_t index = 0;
    return Find(key, &index) ? &mEntries[index] : nullptr;
}

tHashEntry* cHashList::GetItem(int32_t index) {
    if (mEntries == nullptr) return nullptr;
    if (index < 0 || index >= mCount) index = 0;
    return &mEntries[index];
}

bool cHashList::RemoveKey(int32_t key) {
    int32_t index = 0;
    if (!Find(key, &index)) return false;
    mEntries[index] = mEntries[mCount - 1];
    --mCount;
    mUnsorted = true;
    return true;
}

int32_t cHashList::Remove(int32_t key) {
    if (mUnsorted) return RemoveKey(key) ? 1 : 0;
    int32_t removed = 0;
    int32_t index = 0;
    while (Find(key, &index)) {
        RemoveAt(index);
        ++removed;
    }
    return removed;
}

void cHashList::RemoveAt(int32_t index) {
    if (index < 0 || index >= mCount) {
        dbAssert(index >= 0 && index < mCount);
        return;
    }
    if (mUnsorted) {
        mEntries[index] = mEntries[mCount - 1];
    } else {
        for (int32_t i = index; i + 1 < mCount; ++i) mEntries[i] = mEntries[i + 1];
    }
    --mCount;
    mRunTableValid = false;
}

bool cHashList::HasDuplicates() {
    if (mUnsorted) Sort();
    for (int32_t i = 1; i < mCount; ++i)
        if (mEntries[i - 1].mKey == mEntries[i].mKey) return true;
    return false;
}
