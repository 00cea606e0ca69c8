// The zone unloader: the resident list sorted by descending priority, the texture heap monitor and
// the unload threshold.
#include "source/common/ai/zonemanager/zoneunloader.h"

#include <algorithm>
#include <cstdint>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/zonemanager/streamingworld.h"
#include "source/common/ai/zonemanager/zone.h"
#include "source/common/ai/zonemanager/zoneasyncloader.h"
#include "source/common/ai/zonemanager/zonemanager.h"

namespace {
double ProgramSeconds() { return static_cast<double>(GetSecondsSinceStart()); }

// A prop that came in less than a second ago is kept a little longer: its priority doubled and raised.
// Priorities reach the 32-bit limits for a view far out, so the raise saturates rather than wraps.
int32_t RaiseNewEntryPriority(int32_t priority) {
    // Worked out in 64 bits, as doubling could overflow: 300 becomes 1600, while 1500000000 would
    // give 3000001000 and is held at 2147483647.
    const int64_t raised = static_cast<int64_t>(priority) * 2 + 1000;
    return static_cast<int32_t>(std::clamp<int64_t>(raised, INT32_MIN, INT32_MAX));
}
}  // namespace

cZoneUnloader::cZoneUnloader() {
    mEntries = new tEntry[MAX_ENTRIES];
    mCreatedAt = Now();
}

cZoneUnloader::~cZoneUnloader() { delete[] mEntries; }

void cZoneUnloader::SetClock(tClock clock) {
    mClock = clock;
    // The age is measured on the new clock from here on, so IsDefragmenting starts its period
    // again. Entries already listed keep times from the old clock.
    mCreatedAt = Now();
}

double cZoneUnloader::Now() const { return mClock != nullptr ? mClock() : ProgramSeconds(); }

// The index holds only until the next sort or removal, since both move entries.
int32_t cZoneUnloader::Find(int32_t zone, int32_t object) const {
    for (int32_t i = 0; i < mCount; ++i)
        if (mEntries[i].mZoneId == zone && mEntries[i].mObjectId == object) return i;
    return -1;
}

// When everything is to stay loaded nothing is listed, and the answer is still true. Duplicates
// are not looked for: a second push of the same object takes a second entry, and Remove drops just
// one of them.
bool cZoneUnloader::Push(int32_t zone, int32_t object, int32_t priority) {
    if (mWorld != nullptr && mWorld->Services().IsLoadEverything()) return true;
    if (mCount >= MAX_ENTRIES) {
        if (!mFullLogged) dbLog("cZoneUnloader: the resident list is full (%d entries)!\n", MAX_ENTRIES);
        mFullLogged = true;
        return false;
    }
    tEntry& entry = mEntries[mCount++];
    entry = tEntry{};
    entry.mZoneId = zone;
    entry.mObjectId = object;
    entry.mPriority = RaiseNewEntryPriority(priority);
    entry.mAddedAt = Now();
    mUnsorted = true;
    return true;
}

bool cZoneUnloader::Remove(int32_t zone, int32_t object) {
    if (mWorld != nullptr && mWorld->Services().IsLoadEverything()) return true;
    if (mWorld != nullptr && !mWorld->Services().IsPrioritySwitchOn()) return false;
    const int32_t i = Find(zone, object);
    if (i < 0) return false;
    // The last entry fills the gap, which costs no shifting but breaks the order, hence the flag.
    mEntries[i] = mEntries[--mCount];
    mUnsorted = true;
    return true;
}

bool cZoneUnloader::SetPriority(int32_t zone, int32_t object, int32_t value) {
    if (mWorld != nullptr && mWorld->Services().IsLoadEverything()) return true;
    if (mWorld != nullptr && !mWorld->Services().IsPrioritySwitchOn()) return false;
    const int32_t i = Find(zone, object);
    if (i < 0) return false;
    // Holds until the next RefreshPriorities, which works the priority out afresh when there is a
    // world.
    mEntries[i].mPriority = value;
    mUnsorted = true;
    return true;
}

void cZoneUnloader::RemoveZone(int32_t zone) {
    // The index stays put after a removal, because the entry moved in from the end has yet to be
    // checked.
    for (int32_t i = 0; i < mCount;) {
        if (mEntries[i].mZoneId == zone)
            mEntries[i] = mEntries[--mCount];
        else
            ++i;
    }
    mUnsorted = true;
}

int32_t cZoneUnloader::CurrentPriority(const tEntry& entry) const {
    if (mWorld == nullptr) return entry.mPriority;
    return GetStreamingObjectPriority(*mWorld, entry.mZoneId, entry.mObjectId);
}

void cZoneUnloader::RefreshPriorities() {
    const double now = Now();
    for (int32_t i = 0; i < mCount; ++i) {
        tEntry& entry = mEntries[i];
        const int32_t priority = CurrentPriority(entry);
        // With a world the raise starts from the fresh priority, not the stored one, so it does
        // not compound from frame to frame.
        entry.mPriority = now - entry.mAddedAt < NEW_ENTRY_SECONDS ? RaiseNewEntryPriority(priority) : priority;
    }
    mUnsorted = true;
}

void cZoneUnloader::Sort() {
    if (!mUnsorted) return;
    // Descending order puts the least wanted entry last, where UnloadOne can take it by lowering
    // mCount and leave the rest sorted.
    std::sort(mEntries, mEntries + mCount, [](const tEntry& a, const tEntry& b) { return a.mPriority > b.mPriority; });
    mUnsorted = false;
}

// Forgets the entries without streaming anything out. mCreatedAt is kept, so the period
// IsDefragmenting measures does not start again.
void cZoneUnloader::Reset() {
    mCount = 0;
    mUnsorted = false;
    mThreshold = 0;
    mOutOfMemoryLevel = 1;
    mCooldowns[0] = mCooldowns[1] = 0;
    mPending = 0;
    mFullLogged = false;
    ++mResets;
}

void cZoneUnloader::CheckHeapSpace() {
    uint32_t total = 0, largest = 0;
    // When the heap cannot be read, the previous figures and level stand and the threshold is
    // still worked out from them.
    if (mWorld != nullptr && mWorld->Services().GetTextureHeapFree(&total, &largest)) {
        mTotalFree = total;
        mLargestFree = largest;
        mSurplus = static_cast<int32_t>(static_cast<int64_t>(largest) - FINE_LARGEST_BLOCK);
        // Level 0 is sticky: the measurements go on but never move it to another level. Otherwise
        // 1 is fine, 2 short and 3 critical, judged by the largest free block and not by the
        // total.
        if (mOutOfMemoryLevel != 0) {
            if (largest >= FINE_LARGEST_BLOCK)
                mOutOfMemoryLevel = 1;
            else
                mOutOfMemoryLevel = largest < CRITICAL_LARGEST_BLOCK ? 3 : 2;
        }
        mAvailableKilobytes = static_cast<int32_t>(total / 1024);
        const uint64_t size = mWorld->Services().GetTextureHeapSize();
        // The sizes are unsigned, so a total above the heap size would wrap without this check.
        mUsedKilobytes = size > total ? static_cast<int32_t>((size - total) / 1024) : 0;
    }
    for (int32_t& cooldown : mCooldowns)
        if (cooldown > 0) --cooldown;
    switch (mOutOfMemoryLevel) {
        case 0: mThreshold = 0; break;
        case 1:
            // Once the heap is fine the threshold falls back by 10 a call rather than at once: 25,
            // 15, 5, 0.
            mThreshold = std::max(mThreshold - 10, 0);
            if (mThreshold >= MAX_THRESHOLD) mThreshold = MAX_THRESHOLD;
            break;
        default:
            // A small largest block with plenty free in total is fragmentation, so the threshold
            // rises only when the total is low too, and not while the defragmenter works or a
            // cooldown runs.
            if (mCooldowns[0] == 0 && mCooldowns[1] == 0 &&
                !(mWorld != nullptr && mWorld->Services().IsDefragmenterBusy()) && mTotalFree < RAISE_TOTAL_FREE)
                RaiseThreshold();
            break;
    }
}

// Lifts the threshold just past the least wanted entry, so that Update's comparison lets it go:
// with a lowest priority of 40 the threshold becomes 41. If it is above that priority already, the
// entry is due anyway and nothing changes.
void cZoneUnloader::RaiseThreshold() {
    if (mCount == 0) return;
    Sort();
    const int32_t p = mEntries[mCount - 1].mPriority;
    const int32_t before = mThreshold;
    if (mThreshold > p) return;
    if (mOutOfMemoryLevel == 3) {
        mThreshold = std::min(p + 1, MAX_THRESHOLD);
    } else {
        // Short: only worth it when something more wanted waits to load.
        int32_t waiting = -1;
        if (mWorld != nullptr && mWorld->mStreamingLoader != nullptr)
            waiting = mWorld->mStreamingLoader->GetHighestPriority();
        if (mWorld != nullptr && mWorld->mLoader != nullptr)
            waiting = std::max(waiting, mWorld->mLoader->GetHighestQueuedPriority());
        // With 40 the lowest resident priority, a waiting 60 raises the threshold to 41. A waiting
        // 40 does not, as the exchange would gain nothing.
        if (waiting > p) mThreshold = std::min(p + 1, MAX_THRESHOLD);
    }
    if (mThreshold != before) {
        // Started only by a real change; CheckHeapSpace counts it down, which gives the unloads
        // time to show in the heap before the next raise.
        mCooldowns[0] = RAISE_COOLDOWN_FRAMES;
        dbLog("cZoneUnloader: texture heap %s (largest free block %u bytes): unload threshold %d -> %d\n",
              mOutOfMemoryLevel == 3 ? "critical" : "short", mLargestFree, before, mThreshold);
    }
}

void cZoneUnloader::Update() {
    ++mUpdates;
    // Comes first so that the unloads below use this frame's level and threshold. A raise made in
    // here therefore still goes by the priorities of the last refresh.
    CheckHeapSpace();
    if (mWorld != nullptr && mWorld->Services().IsVacatingLoadHeap()) return;
    if (mCount == 0) return;
    RefreshPriorities();
    Sort();
    if (mOutOfMemoryLevel == 0) return;
    for (int32_t n = 0; n < MAX_UNLOADS_PER_FRAME && mCount > 0; ++n) {
        // Critical: the least wanted go whatever the threshold.
        if (mEntries[mCount - 1].mPriority >= mThreshold && mOutOfMemoryLevel != 3) break;
        UnloadOne();
    }
}

// Goes by the stored priorities and has no limit per frame. The margin widens the reach: threshold
// 50 and margin 20 unload everything up to priority 69.
void cZoneUnloader::UnloadBelow(int32_t margin) {
    Sort();
    while (mCount > 0 && mEntries[mCount - 1].mPriority < mThreshold + margin) UnloadOne();
}

void cZoneUnloader::RefreshAndUnload() {
    RefreshPriorities();
    UnloadBelow(0);
}

// The list must be sorted, since the last entry is taken as the least wanted. Without a world the
// entry is merely dropped.
void cZoneUnloader::UnloadOne() {
    if (mCount == 0) return;
    const tEntry entry = mEntries[--mCount];
    ++mUnloads;
    if (mWorld == nullptr) return;
    // Streamed props are told apart by a bit in the object id and go through the services, not
    // through a zone's instances.
    const bool streamedProp = (static_cast<uint32_t>(entry.mObjectId) & ZONE_STREAMED_PROP_BIT) != 0;
    cZoneStreamingLoader* loader = mWorld->mStreamingLoader;
    cZone* zone =
        !streamedProp && mWorld->mZoneManager != nullptr ? mWorld->mZoneManager->GetZone(entry.mZoneId) : nullptr;
    // The id indexes the zone's instances, so it is checked against their number first.
    if (zone != nullptr && entry.mObjectId >= 0 && entry.mObjectId < zone->GetNumStaticProps()) {
        const tModelInstanceRecord& record = zone->GetContents().mInstances[entry.mObjectId];
        if (record.mPartner >= 0 && record.mPartner < zone->GetNumStaticProps()) {
            if (record.mPartnerCount <= 0) {
                // The high-detail member stays: only its low-detail partner is asked for again.
                if (loader != nullptr)
                    loader->Add(entry.mZoneId, record.mPartner, zone->GetPriority(record.mPartner), true, true);
                return;
            }
            // The partner need not be waiting in the loader, hence okIfNotInList.
            if (loader != nullptr) loader->Remove(entry.mZoneId, record.mPartner, true, true);
        }
        dbLog("cZoneUnloader: unloading %s of zone %d (priority %d, threshold %d)\n", record.mInstanceName,
              entry.mZoneId, entry.mPriority, mThreshold);
        zone->StreamOut(entry.mObjectId, true);
    } else if (streamedProp) {
        mWorld->Services().StreamOutStreamedProp(static_cast<uint32_t>(entry.mObjectId));
    } else {
        return;  // its zone went: nothing to stream out or back in
    }
    // It may stream in again once it is wanted.
    if (loader != nullptr) loader->Add(entry.mZoneId, entry.mObjectId, entry.mPriority, true, true);
}

// True when no entry is below the threshold. Being const it cannot sort, so it reads just the last
// entry of a sorted list and otherwise looks through them all.
bool cZoneUnloader::IsLazy() const {
    if (mCount == 0) return true;
    if (!mUnsorted) return mEntries[mCount - 1].mPriority >= mThreshold;
    // A prop that streamed in after the unloader's last step leaves the list unsorted until the next
    // step, and the level's own step waits for the finished load: an unsorted list answering busy held
    // the load open for good. Nothing below the threshold is the same answer, sorted or not.
    for (int32_t i = 0; i < mCount; ++i)
        if (mEntries[i].mPriority < mThreshold) return false;
    return true;
}

// Judged by time alone, counted from construction or the last SetClock; the defragmenter itself is
// not asked.
bool cZoneUnloader::IsDefragmenting() const { return Now() - mCreatedAt < DEFRAGMENT_SECONDS; }
