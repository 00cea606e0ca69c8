// cSortedPairArray: a fixed-capacity map from one 32-bit integer to another, kept as an array of
// pairs that is sorted on the first search after an append, so bulk filling costs one sort.
#pragma once

#include <cstdint>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"

constexpr int32_t INVALID_HANDLE = -1;

struct tSortedPair {
    int32_t mKey;
    int32_t mValue;
};

namespace sortedpair_detail {

// A stable sort in place (insertion-sorted blocks merged by rotation), so that sorting needs no
// memory beyond the array's own block; the only comparison is "key less than key", signed.
inline void Swap(tSortedPair* pairs, int32_t i, int32_t j) {
    const tSortedPair t = pairs[i];
    pairs[i] = pairs[j];
    pairs[j] = t;
}

inline bool Less(const tSortedPair* pairs, int32_t i, int32_t j) { return pairs[i].mKey < pairs[j].mKey; }

inline void InsertionSort(tSortedPair* pairs, int32_t a, int32_t b) {
    for (int32_t i = a + 1; i < b; ++i)
        for (int32_t j = i; j > a && Less(pairs, j, j - 1); --j) Swap(pairs, j, j - 1);
}

inline void Reverse(tSortedPair* pairs, int32_t a, int32_t b) {
    for (--b; a < b; ++a, --b) Swap(pairs, a, b);
}

// [a, m) [m, b) -> [m, b) [a, m)
inline void Rotate(tSortedPair* pairs, int32_t a, int32_t m, int32_t b) {
    Reverse(pairs, a, m);
    Reverse(pairs, m, b);
    Reverse(pairs, a, b);
}

// Merges the sorted runs [a, m) and [m, b), keeping equal keys in their order.
inline void SymMerge(tSortedPair* pairs, int32_t a, int32_t m, int32_t b) {
    if (m - a == 1) {
        int32_t i = m, j = b;
        while (i < j) {
            const int32_t h = i + (j - i) / 2;
            if (Less(pairs, h, a))
                i = h + 1;
            else
                j = h;
        }
        for (int32_t k = a; k < i - 1; ++k) Swap(pairs, k, k + 1);
        return;
    }
    if (b - m == 1) {
        int32_t i = a, j = m;
        while (i < j) {
            const int32_t h = i + (j - i) / 2;
            if (!Less(pairs, m, h))
                i = h + 1;
            else
                j = h;
        }
        for (int32_t k = m; k > i; --k) Swap(pairs, k, k - 1);
        return;
    }
    const int32_t mid = a + (b - a) / 2;
    const int32_t n = mid + m;
    int32_t start, r;
    if (m > mid) {
        start = n - b;
        r = mid;
    } else {
        start = a;
        r = m;
    }
    const int32_t p = n - 1;
    while (start < r) {
        const int32_t c = start + (r - start) / 2;
        if (!Less(pairs, p - c, c))
            start = c + 1;
        else
            r = c;
    }
    const int32_t end = n - start;
    if (start < m && m < end) Rotate(pairs, start, m, end);
    if (a < start && start < mid) SymMerge(pairs, a, start, mid);
    if (mid < end && end < b) SymMerge(pairs, mid, end, b);
}

inline void StableSort(tSortedPair* pairs, int32_t count) {
    constexpr int32_t BLOCK = 20;
    int32_t a = 0;
    for (; a + BLOCK <= count; a += BLOCK) InsertionSort(pairs, a, a + BLOCK);
    InsertionSort(pairs, a, count);
    for (int32_t block = BLOCK; block < count; block *= 2) {
        a = 0;
        for (; a + 2 * block <= count; a += 2 * block) SymMerge(pairs, a, a + block, a + 2 * block);
        if (a + block < count) SymMerge(pairs, a, a + block, count);
        if (block > count / 2) break;  // the next doubling would pass the count
    }
}

}  // namespace sortedpair_detail

class cSortedPairArray {
public:
    cSortedPairArray() = default;
    ~cSortedPairArray() { Free(); }
    cSortedPairArray(const cSortedPairArray&) = delete;
    cSortedPairArray& operator=(const cSortedPairArray&) = delete;

    // A capacity whose block (8 bytes a pair) would not fit 32 bits fails, leaving no block.
    bool Init(int32_t capacity, eMemAnalysisPool pool, int32_t heap, uint32_t mode) {
        Free();
        mSorted = true;
        if (capacity <= 0) return capacity == 0;
        if (static_cast<uint32_t>(capacity) >= 0x20000000u) {
            dbLog("cSortedPairArray: %d pairs do not fit one allocation\n", capacity);
            return false;
        }
        mPairs = new (pool, heap, mode, 4) tSortedPair[static_cast<size_t>(capacity)];
        if (mPairs == nullptr) return false;
        mCapacity = capacity;
        return true;
    }

    void Free() {
        delete[] mPairs;
        mPairs = nullptr;
        mCount = 0;
        mCapacity = 0;
        mSorted = true;
    }

    void Clear() {
        mCount = 0;
        mSorted = true;
    }

    // Owners test their own limit first; a pair past the capacity asserts and is dropped rather
    // than written past the block.
    bool Append(int32_t key, int32_t value) {
        if (mCount >= mCapacity) {
            dbAssert(mCount < mCapacity && "cSortedPairArray is full");
            return false;
        }
        mPairs[mCount].mKey = key;
        mPairs[mCount].mValue = value;
        ++mCount;
        mSorted = false;
        return true;
    }

    // The index of a pair with the key, or -1; sorts first when an append came since the last sort.
    int32_t Find(int32_t key) {
        SortIfNeeded();
        int32_t lo = 0, hi = mCount - 1;
        while (lo <= hi) {
            const int32_t mid = lo + (hi - lo) / 2;
            if (mPairs[mid].mKey > key)
                hi = mid - 1;
            else if (mPairs[mid].mKey < key)
                lo = mid + 1;
            else
                return mid;
        }
        return -1;
    }

    // The index of the first pair with the key (pairs of one key stay in their append order), or -1.
    int32_t FindFirst(int32_t key) {
        SortIfNeeded();
        int32_t lo = 0, hi = mCount;
        while (lo < hi) {
            const int32_t mid = lo + (hi - lo) / 2;
            if (mPairs[mid].mKey < key)
                lo = mid + 1;
            else
                hi = mid;
        }
        return (lo < mCount && mPairs[lo].mKey == key) ? lo : -1;
    }

    // Removes one pair; the others keep their order, so a sorted array stays sorted.
    void RemoveAt(int32_t index) {
        if (index < 0 || index >= mCount) {
            dbAssert(index >= 0 && index < mCount);
            return;
        }
        for (int32_t i = index + 1; i < mCount; ++i) mPairs[i - 1] = mPairs[i];
        --mCount;
    }

    // The value stored under the key, or INVALID_HANDLE.
    int32_t GetObjectByKey(int32_t key) {
        const int32_t index = Find(key);
        return index == -1 ? INVALID_HANDLE : mPairs[index].mValue;
    }

    int32_t GetCount() const { return mCount; }
    int32_t GetCapacity() const { return mCapacity; }
    bool IsSorted() const { return mSorted; }
    const tSortedPair& GetPair(int32_t index) const {
        dbAssert(index >= 0 && index < mCount);
        return mPairs[(index >= 0 && index < mCount) ? index : 0];
    }

private:
    void SortIfNeeded() {
        if (mSorted) return;
        sortedpair_detail::StableSort(mPairs, mCount);
        mSorted = true;
    }

    int32_t mCount = 0;
    int32_t mCapacity = 0;
    bool mSorted = true;
    tSortedPair* mPairs = nullptr;
};
