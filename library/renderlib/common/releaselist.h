// A deferred release list: a fixed array with an overflow chain of heap nodes behind it, so that no
// release, delete or build is ever lost when a frame queues more than the array holds.
#pragma once

#include <cstdint>
#include <new>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/thread.h"

template <typename tEntry, int32_t CAPACITY>
class cReleaseList {
public:
    explicit cReleaseList(const char* mutexName) : mMutex(mutexName) {}
    ~cReleaseList() { DropAll(); }
    cReleaseList(const cReleaseList&) = delete;
    cReleaseList& operator=(const cReleaseList&) = delete;

    // Appends under the list's mutex. A full array sends the entry to the overflow chain, logged once
    // until the list next drains; false only when not even a node could be had.
    bool Add(const tEntry& entry) {
        cMutexLock hold(mMutex);
        if (mCount < CAPACITY) {
            mEntries[mCount++] = entry;
        } else {
            tNode* node = new (std::nothrow) tNode{nullptr, entry};
            if (!node) {
                dbPrintf("%s: no memory for an overflow entry\n", mMutex.GetName());
                return false;
            }
            if (!mOverflowLogged) {
                dbPrintf("%s: more than %d entries queued; the rest wait in the overflow chain\n", mMutex.GetName(),
                         CAPACITY);
                mOverflowLogged = true;
            }
            (mOverflowTail ? mOverflowTail->mNext : mOverflowHead) = node;
            mOverflowTail = node;
            ++mOverflowCount;
        }
        const int32_t length = mCount + mOverflowCount;
        if (length > mHighWaterMark) mHighWaterMark = length;
        return true;
    }

    // Visits every entry in queue order; the visitor returns true to keep the entry. Kept entries stay
    // in order, overflow entries moving into the array as room appears. The visitor runs under the
    // list's mutex and must not add to this list.
    template <typename tVisitor>
    void Process(tVisitor&& visit) {
        cMutexLock hold(mMutex);
        int32_t kept = 0;
        for (int32_t i = 0; i < mCount; ++i) {
            if (visit(mEntries[i])) mEntries[kept++] = mEntries[i];
        }
        mCount = kept;
        tNode* node = mOverflowHead;
        mOverflowHead = mOverflowTail = nullptr;
        mOverflowCount = 0;
        while (node) {
            tNode* next = node->mNext;
            if (visit(node->mEntry)) {
                if (mCount < CAPACITY) {
                    mEntries[mCount++] = node->mEntry;
                } else {
                    node->mNext = nullptr;
                    (mOverflowTail ? mOverflowTail->mNext : mOverflowHead) = node;
                    mOverflowTail = node;
                    ++mOverflowCount;
                    node = next;
                    continue;
                }
            }
            delete node;
            node = next;
        }
        if (mOverflowCount == 0) mOverflowLogged = false;
    }

    // Empties the list without releasing anything (a fresh render object in tests).
    void DropAll() {
        cMutexLock hold(mMutex);
        while (mOverflowHead) {
            tNode* next = mOverflowHead->mNext;
            delete mOverflowHead;
            mOverflowHead = next;
        }
        mOverflowTail = nullptr;
        mOverflowCount = 0;
        mCount = 0;
        mOverflowLogged = false;
    }

    int32_t GetCount() const { return mCount + mOverflowCount; }
    int32_t GetHighWaterMark() const { return mHighWaterMark; }
    // The n-th queued entry in order, or null.
    const tEntry* Get(int32_t n) const {
        if (n < 0) return nullptr;
        if (n < mCount) return &mEntries[n];
        n -= mCount;
        for (const tNode* node = mOverflowHead; node; node = node->mNext, --n)
            if (n == 0) return &node->mEntry;
        return nullptr;
    }

private:
    struct tNode {
        tNode* mNext;
        tEntry mEntry;
    };
    cMutex mMutex;
    tEntry mEntries[CAPACITY] = {};
    int32_t mCount = 0;
    tNode* mOverflowHead = nullptr;
    tNode* mOverflowTail = nullptr;
    int32_t mOverflowCount = 0;
    int32_t mHighWaterMark = 0;
    bool mOverflowLogged = false;
};
