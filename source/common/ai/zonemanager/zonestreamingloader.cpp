// The zone streaming loader: the sorted list of wanted props, its locked event queue, the per-frame
// issuing and the initial passes; and the streaming load requests that turn one entry into the
// loader's requests on an object-creator row.
#include "source/common/ai/zonemanager/zonestreamingloader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/zonemanager/streamingworld.h"
#include "source/common/ai/zonemanager/zone.h"
#include "source/common/ai/zonemanager/zoneasyncloader.h"
#include "source/common/ai/zonemanager/zonemanager.h"

namespace {

// Props waiting to stream in sit in mEntries, sorted by priority with the most wanted last. Adds
// and removes arrive directly or through the locked event queue, which Update drains before it
// refreshes priorities, sorts and takes entries off the end. ProcessInitial walks the same list by
// index, in passes that can stop and resume. Both hand an entry to IssueEntry, which finds its
// file names, takes an object-creator row and queues the file requests, or puts the entry back
// when there is no row or the loader refuses.
constexpr uint32_t STREAMED_PROP_BIT = 0x40000000u;
constexpr uint32_t HIGH_INDEX_BIT = 0x80000000u;
// A model and its texture set are read separately when both rounded sizes reach 0x19001 bytes and
// their sum reaches 0x220001 (2228225). Two of 1048576 bytes add up to 2097152 and are still read
// together; two of 1500000 add up to 3000000 and are not.
constexpr uint32_t COMPANION_SMALL_ENTRY = 0x19001;
constexpr uint32_t COMPANION_LARGE_PAIR = 0x220001;

// Streamed prop ids and a zone's instance indices share one int32_t, and this bit tells them
// apart, so an instance index has to stay below 0x40000000.
bool IsStreamedProp(int32_t object) { return (static_cast<uint32_t>(object) & STREAMED_PROP_BIT) != 0; }

// The sum is made in 64 bits so that a size near the top of the range does not wrap before the
// division. The alignment need not be a power of two: 100 rounded to 64 gives 163 / 64 * 64 = 128.
// The early return also keeps an alignment of 0 out of the division.
uint32_t RoundUp(uint32_t size, uint32_t alignment) {
    if (alignment <= 1) return size;
    return static_cast<uint32_t>((static_cast<uint64_t>(size) + alignment - 1) / alignment * alignment);
}

// A bounded copy: false (the text emptied) when it does not fit.
bool CopyName(char* out, const char* text) {
    const int32_t written = std::snprintf(out, cZoneStreamingLoader::NAME_SIZE, "%s", text != nullptr ? text : "");
    if (written < 0 || written >= cZoneStreamingLoader::NAME_SIZE) {
        out[0] = '\0';
        return false;
    }
    return true;
}

// The name is put into a file path, so letters, digits and underscores pass while a dot or a slash
// does not. Fifty characters are the limit: a 51st sits at offset 50 and fails the name.
bool IsBareBankName(const char* name) {
    if (name == nullptr || name[0] == '\0') return false;
    for (const char* c = name; *c != '\0'; ++c) {
        const bool ok = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') || *c == '_';
        if (!ok || c - name >= 50) return false;
    }
    return true;
}

}  // namespace

cZoneStreamingLoader::cZoneStreamingLoader() { mEntries = new tEntry[MAX_ENTRIES]; }

cZoneStreamingLoader::~cZoneStreamingLoader() { delete[] mEntries; }

// ---- The list ----

bool cZoneStreamingLoader::AddDirect(int32_t zone, int32_t object, int32_t priority, bool registerBox) {
    // The message is logged once and then held back until Reset, or a full list would log again
    // with each refused add.
    if (mCount >= MAX_ENTRIES) {
        if (!mFullLogged) dbLog("cZoneStreamingLoader: the streaming list is full (%d entries)!\n", MAX_ENTRIES);
        mFullLogged = true;
        return false;
    }
    tEntry& entry = mEntries[mCount++];
    // Truncate and Reset shorten the list by its count alone, so the slot may still hold an old
    // entry's values.
    entry = tEntry{};
    entry.mZoneId = zone;
    entry.mObjectId = object;
    entry.mPriority = priority;
    const uint32_t bits = static_cast<uint32_t>(object);
    // A waiting box is made just for a zone's own instance. The high bit is tested because an
    // object carrying it is negative: it would pass the upper bound below and index mInstances in
    // front of the array.
    if (registerBox && (bits & (STREAMED_PROP_BIT | HIGH_INDEX_BIT)) == 0 && mWorld != nullptr &&
        mWorld->mZoneManager != nullptr) {
        if (const cZone* owner = mWorld->mZoneManager->GetZone(zone)) {
            if (object < owner->GetNumStaticProps()) {
                entry.mOctreeHandle = mWorld->Services().AddOctreeEntry(
                    ZONE_OCTREE_WAITING, 2, owner->GetGlobalId(object), owner->GetContents().mInstances[object].mBox);
            }
        }
    }
    mUnsorted = true;
    return true;
}

// A direct add changes mEntries at once and without a lock, so it belongs on the thread that runs
// Update. Otherwise the add is queued under the lock and takes effect when DrainEvents runs; true
// then means queued, and the list may still turn out to be full.
bool cZoneStreamingLoader::Add(int32_t zone, int32_t object, int32_t priority, bool registerBox, bool direct) {
    if (direct) return AddDirect(zone, object, priority, registerBox);
    cMutexLock lock(mEventMutex);
    if (mNumThreadSafeEvent >= MAX_THREADSAFEEVENTS) {
        dbLog("cZoneStreamingLoader: the event queue is full, an add of (%d, %d) is refused\n", zone, object);
        return false;
    }
    mEvents[mNumThreadSafeEvent++] = {0, zone, object, priority, static_cast<uint8_t>(registerBox ? 1 : 0)};
    return true;
}

// The box goes first, because its removal needs the handle and ids that the reset wipes. The slot
// stays in place with the removed priority and mCount does not change, so callers can mark entries
// while they walk the list by index.
void cZoneStreamingLoader::MarkRemoved(tEntry& entry) {
    if (entry.mOctreeHandle >= 0 && mWorld != nullptr && mWorld->mZoneManager != nullptr) {
        if (const cZone* owner = mWorld->mZoneManager->GetZone(entry.mZoneId))
            mWorld->Services().RemoveOctreeEntry(entry.mOctreeHandle, ZONE_OCTREE_WAITING,
                                                 owner->GetGlobalId(entry.mObjectId));
    }
    entry = tEntry{};
    mUnsorted = true;
}

// An entry taken off the list to be issued: the slot is left removed, and the entry's waiting box goes
// to its zone, which drops it once the prop streams in.
cZoneStreamingLoader::tEntry cZoneStreamingLoader::TakeEntry(tEntry& slot) {
    tEntry taken = slot;
    slot = tEntry{};
    if (taken.mOctreeHandle >= 0 && mWorld != nullptr && mWorld->mZoneManager != nullptr) {
        if (cZone* owner = mWorld->mZoneManager->GetZone(taken.mZoneId))
            owner->KeepWaitingBox(taken.mObjectId, taken.mOctreeHandle);
    }
    // The zone looks after the box from here on, so the copy must not carry its handle as well.
    taken.mOctreeHandle = -1;
    return taken;
}

// Looks in the list first, then among the adds still queued, since an object may have been added
// from elsewhere and not drained yet. One match is removed per call.
bool cZoneStreamingLoader::RemoveDirect(int32_t zone, int32_t object, bool okIfNotInList) {
    for (int32_t i = 0; i < mCount; ++i) {
        tEntry& entry = mEntries[i];
        if (entry.mPriority == REMOVED_PRIORITY || entry.mZoneId != zone || entry.mObjectId != object) continue;
        MarkRemoved(entry);
        return true;
    }
    {
        cMutexLock lock(mEventMutex);
        for (int32_t e = 0; e < mNumThreadSafeEvent; ++e) {
            const tEvent& event = mEvents[e];
            if (event.mKind != 0 || event.mZoneId != zone || event.mObjectId != object) continue;
            // Later events move down by one instead of the last filling the gap, so the remaining
            // adds and removes are still applied in the order they were queued.
            for (int32_t next = e + 1; next < mNumThreadSafeEvent; ++next) mEvents[next - 1] = mEvents[next];
            --mNumThreadSafeEvent;
            return true;
        }
    }
    if (!okIfNotInList) dbAssert(okIfNotInList && "Couldn't remove it!");
    return false;
}

// The loader is asked first because an entry that has been issued is no longer in the list. For a
// queued remove, true says that the event was accepted, not that the object was found.
bool cZoneStreamingLoader::Remove(int32_t zone, int32_t object, bool okIfNotInList, bool direct) {
    // A request already queued is taken back instead.
    if (mWorld != nullptr && mWorld->mLoader != nullptr && mWorld->mLoader->RemoveQueuedObjectRequests(zone, object))
        return true;
    if (!direct) {
        cMutexLock lock(mEventMutex);
        if (mNumThreadSafeEvent >= MAX_THREADSAFEEVENTS) {
            dbLog("cZoneStreamingLoader: the event queue is full, a remove of (%d, %d) is refused\n", zone, object);
            return false;
        }
        mEvents[mNumThreadSafeEvent++] = {1, zone, object, 0, 0};
        return true;
    }
    return RemoveDirect(zone, object, okIfNotInList);
}

// Call this while the zone manager still has the zone: MarkRemoved looks the zone up to take the
// waiting boxes out of the octree.
void cZoneStreamingLoader::RemoveZone(int32_t zone) {
    if (mWorld != nullptr && mWorld->mLoader != nullptr) mWorld->mLoader->RemoveQueuedObjectRequests(zone, -1);
    int32_t kept = 0;
    for (int32_t i = 0; i < mCount; ++i) {
        if (mEntries[i].mZoneId == zone) {
            MarkRemoved(mEntries[i]);
            continue;
        }
        // kept does not run ahead of i, so the copy overwrites slots that were already looked at.
        // With zones 4, 7, 4, 9 and zone 4 going, the list becomes 7, 9.
        mEntries[kept++] = mEntries[i];
    }
    mCount = kept;
    mUnsorted = true;
}

// The pointer leads into mEntries and is good until the list is next sorted, compacted or has the
// entry taken off.
const cZoneStreamingLoader::tEntry* cZoneStreamingLoader::FindEntry(int32_t zone, int32_t object) const {
    for (int32_t i = 0; i < mCount; ++i)
        if (mEntries[i].mPriority != REMOVED_PRIORITY && mEntries[i].mZoneId == zone && mEntries[i].mObjectId == object)
            return &mEntries[i];
    return nullptr;
}

int32_t cZoneStreamingLoader::GetEventCount() {
    cMutexLock lock(mEventMutex);
    return mNumThreadSafeEvent;
}

// Returns the registered id, or -1 when nothing was registered. The id comes back even when the
// list was full and the prop was not queued, so an id does not prove that a load is under way.
int32_t cZoneStreamingLoader::AddStreamedProp(cProp* prop, const cItemDefinition* item, int32_t value, bool loadNow,
                                              bool registerBox) {
    if (mWorld == nullptr || mWorld->mPropDefs == nullptr) return -1;
    const int32_t id = mWorld->mPropDefs->Register(prop, item, value, -1);
    // Without a free id the prop is simply not streamed.
    if (id < 0) return -1;
    const tStreamedPropDefinition* definition = mWorld->mPropDefs->GetStreamedPropDefinition(id);
    const int32_t priority = definition != nullptr ? mWorld->Services().GetStreamedPropPriority(*definition) : 0;
    if (!AddDirect(STREAMED_PROP_ZONE, id, priority, registerBox)) return id;
    if (loadNow) {
        // AddDirect appends and nothing has sorted since, so the last entry is the one just added.
        const tEntry entry = TakeEntry(mEntries[--mCount]);
        IssueEntry(entry, true);
    }
    return id;
}

// The prop is looked for in the unloader first; when it is found there, the waiting list is left
// alone.
void cZoneStreamingLoader::RemoveStreamedProp(int32_t id, bool okIfNotInList) {
    if (id < 0) return;
    if (mWorld != nullptr && mWorld->mUnloader != nullptr && mWorld->mUnloader->Remove(STREAMED_PROP_ZONE, id)) return;
    Remove(STREAMED_PROP_ZONE, id, okIfNotInList, true);
}

// Puts the object back on the waiting list with a freshly computed priority. An instance that has
// no record or is flagged destroyed is left out, so it does not stream in again; streamed props
// have no zone record and skip that check.
void cZoneStreamingLoader::OnLoadEnded(int32_t zone, int32_t object) {
    if (mWorld == nullptr) return;
    if (!IsStreamedProp(object) && mWorld->mZoneManager != nullptr) {
        const tModelInstanceRecord* record = FindStaticPropRecord(*mWorld, zone, object);
        if (record == nullptr || (record->mFlags & ZONE_INSTANCE_DESTROYED) != 0) return;
    }
    AddDirect(zone, object, GetStreamingObjectPriority(*mWorld, zone, object), true);
}

// The events are copied out and the lock released before they are applied: RemoveDirect takes the
// same lock itself, and other threads can queue again meanwhile. Removes tolerate a miss, because
// the entry may have been issued between the queuing and this call.
void cZoneStreamingLoader::DrainEvents() {
    tEvent events[MAX_THREADSAFEEVENTS];
    int32_t count;
    {
        cMutexLock lock(mEventMutex);
        count = mNumThreadSafeEvent;
        std::memcpy(events, mEvents, sizeof(tEvent) * static_cast<size_t>(count));
        mNumThreadSafeEvent = 0;
    }
    for (int32_t e = 0; e < count; ++e) {
        if (events[e].mKind == 0)
            AddDirect(events[e].mZoneId, events[e].mObjectId, events[e].mPriority, events[e].mRegister != 0);
        else
            RemoveDirect(events[e].mZoneId, events[e].mObjectId, true);
    }
}

void cZoneStreamingLoader::RefreshPriorities() {
    if (mWorld == nullptr) return;
    for (int32_t i = 0; i < mCount; ++i) {
        tEntry& entry = mEntries[i];
        // A removed slot has no object to ask about, and a new priority would bring it back to
        // life.
        if (entry.mPriority == REMOVED_PRIORITY) continue;
        entry.mPriority = GetStreamingObjectPriority(*mWorld, entry.mZoneId, entry.mObjectId);
    }
    mUnsorted = true;
}

// The walk of ProcessInitial starts over, since entries it passed over as below the threshold may
// reach it with their new priority.
void cZoneStreamingLoader::ReprioritiseAll() {
    if (mWorld != nullptr && mWorld->mZoneManager != nullptr) mWorld->mZoneManager->UpdateAllPriorities();
    mResume = 0;
    RefreshPriorities();
}

void cZoneStreamingLoader::Sort() {
    if (!mUnsorted) return;
    // Ascending order puts the most wanted entry last, where it comes off by lowering mCount
    // without moving the others. Entries of equal priority end up in no particular order.
    std::sort(mEntries, mEntries + mCount, [](const tEntry& a, const tEntry& b) { return a.mPriority < b.mPriority; });
    mUnsorted = false;
}

// Force overrides the memory state alone; a full request queue or a load heap being vacated still
// refuses. Without an unloader the state counts as 1, which permits loading. A true result also
// proves that mWorld is set and the list is not empty.
bool cZoneStreamingLoader::IsLoadAllowed(bool force) const {
    if (mWorld == nullptr || mCount == 0) return false;
    cStreamingWorldServices& services = mWorld->Services();
    cZoneAsyncLoader* loader = mWorld->mLoader;
    const int32_t state = mWorld->mUnloader != nullptr ? mWorld->mUnloader->GetMemoryState() : 1;
    if (!(state <= 1 || force || (loader != nullptr && loader->GetQueueCount(0) > 0))) return false;
    if (loader != nullptr && loader->GetNumQueued() >= MAX_QUEUED_REQUESTS) return false;
    return !services.IsVacatingLoadHeap();
}

// Events are drained and priorities refreshed even when loading is not allowed, so mWanted stays
// current. Priorities must be refreshed before the sort, because the loop below trusts the last
// entry to be the highest.
void cZoneStreamingLoader::Update(bool force) {
    ++mUpdates;
    DrainEvents();
    const bool allowed = IsLoadAllowed(force);
    RefreshPriorities();
    Sort();
    mWanted = 0;
    // Counts back from the end as far as the priorities are not negative: -1, 0, 3, 7 gives 3.
    for (int32_t i = mCount - 1; i >= 0 && mEntries[i].mPriority >= 0; --i) ++mWanted;
    if (!allowed) return;
    // mWorld needs no check here, as IsLoadAllowed refuses without one.
    const int32_t threshold = mWorld->mUnloader != nullptr ? mWorld->mUnloader->GetThreshold() : 0;
    for (int32_t n = 0; n < MAX_ISSUES_PER_FRAME && mCount > 0; ++n) {
        if (mEntries[mCount - 1].mPriority < threshold) break;
        const tEntry entry = TakeEntry(mEntries[--mCount]);
        // A resident prop or one above MAX_PRIORITY costs no file read, so the next entry gets its
        // turn in the same frame. Other results end the loop. That includes ISSUE_NO_NAMES: an
        // entry put back for want of a row sits at the end again and would be taken straight away.
        // With priorities 2, 5, 9 and a threshold of 4, a queued 9 ends the frame, while a
        // resident 9 lets 5 be tried.
        if (IssueEntry(entry, false) != ISSUE_NOTHING) break;
    }
}

// The partner is filled in even when the count is 0, and IssueEntry acts on just that combination.
int32_t cZoneStreamingLoader::PartnerCount(const tEntry& entry, int32_t* partner) const {
    *partner = -1;
    if (IsStreamedProp(entry.mObjectId) || mWorld == nullptr) return 0;
    const tModelInstanceRecord* record = FindStaticPropRecord(*mWorld, entry.mZoneId, entry.mObjectId);
    if (record == nullptr) return 0;
    *partner = record->mPartner;
    return record->mPartnerCount;
}

bool cZoneStreamingLoader::IsPropModelEntry(const tEntry& entry) const {
    if (IsStreamedProp(entry.mObjectId)) return true;
    if (mWorld == nullptr) return false;
    const tModelInstanceRecord* record = FindStaticPropRecord(*mWorld, entry.mZoneId, entry.mObjectId);
    return record != nullptr && (record->mFlags & ZONE_INSTANCE_PROP_MODEL) != 0;
}

// Issues at most one entry that needs file reads, then returns true with mResume on the next slot,
// so the caller repeats the call until it returns false. Pass 1 skips prop models, pass 2 takes
// nothing else, and other pass numbers take both kinds.
bool cZoneStreamingLoader::ProcessInitial(bool loadEverything, int32_t pass) {
    const int32_t threshold = mWorld != nullptr && mWorld->mUnloader != nullptr ? mWorld->mUnloader->GetThreshold() : 0;
    for (; mResume < mCount; ++mResume) {
        tEntry& entry = mEntries[mResume];
        if (entry.mPriority == REMOVED_PRIORITY) continue;
        const bool prop = IsPropModelEntry(entry);
        if ((pass == 1 && prop) || (pass == 2 && !prop)) continue;
        int32_t partner = -1;
        const int32_t partners = PartnerCount(entry, &partner);
        bool issue = false;
        if (partners <= 0) {
            issue = loadEverything || entry.mPriority >= threshold;
            // An entry below the threshold is not consumed; it stays on the list for Update.
            if (!issue) continue;
        } else {
            // When everything is loaded, entries with a partner count are left to the entries
            // without one, which are all issued in that mode.
            if (loadEverything) continue;
            tEntry* partnerEntry = nullptr;
            for (int32_t i = 0; i < mCount; ++i)
                if (mEntries[i].mZoneId == entry.mZoneId && mEntries[i].mObjectId == partner &&
                    mEntries[i].mPriority != REMOVED_PRIORITY)
                    partnerEntry = &mEntries[i];
            // With a threshold of 10, an entry at 6 stays waiting and its partner is struck off.
            // An entry at 12 with a partner at 8 strikes the partner off and is issued. An entry
            // at 12 whose partner is at 15, or is not listed, is consumed without being issued.
            if (entry.mPriority < threshold) {
                if (partnerEntry != nullptr) MarkRemoved(*partnerEntry);
                continue;
            }
            if (partnerEntry != nullptr && partnerEntry->mPriority < threshold) {
                MarkRemoved(*partnerEntry);
                issue = true;
            }
        }
        // The copy has to come first: entry refers to the slot that MarkRemoved wipes.
        const tEntry taken = entry;
        MarkRemoved(entry);  // consumed, issued or not
        if (!issue) continue;
        if (IssueEntry(taken, false) != ISSUE_NOTHING) {
            // Returning skips the loop's own increment. If IssueEntry put the entry back, it now
            // stands at the end of the list, where this walk still reaches it.
            ++mResume;
            return true;
        }
    }
    // Pass 1 rewinds without compacting, because the prop models it skipped are still to be
    // visited by pass 2.
    if (pass != 1)
        Truncate(loadEverything);
    else
        mResume = 0;
    return false;
}

// Dropping the removed slots after the sort keeps the others in order, so mUnsorted can stay
// false.
void cZoneStreamingLoader::KeepLive() {
    Sort();
    int32_t kept = 0;
    for (int32_t i = 0; i < mCount; ++i)
        if (mEntries[i].mPriority != REMOVED_PRIORITY) mEntries[kept++] = mEntries[i];
    mCount = kept;
}

void cZoneStreamingLoader::Truncate(bool loadEverything) {
    if (loadEverything)
        mCount = 0;
    else
        KeepLive();
    mResume = 0;
}

// Without all, entries whose priority reaches the threshold plus the margin are issued, whatever
// the memory state or queue length: threshold 5 and margin 3 take priorities from 8 up.
void cZoneStreamingLoader::Flush(int32_t margin, bool all) {
    if (all) {
        while (mCount > 0) {
            const tEntry entry = TakeEntry(mEntries[--mCount]);
            IssueEntry(entry, false);
        }
        return;
    }
    const int32_t threshold = mWorld != nullptr && mWorld->mUnloader != nullptr ? mWorld->mUnloader->GetThreshold() : 0;
    for (int32_t i = 0; i < mCount; ++i) {
        tEntry& entry = mEntries[i];
        if (entry.mPriority == REMOVED_PRIORITY || entry.mPriority < threshold + margin) continue;
        IssueEntry(TakeEntry(entry), false);
    }
    // TakeEntry leaves holes without marking the list unsorted, so it is marked here; KeepLive
    // then sorts it and closes the holes.
    mUnsorted = true;
    KeepLive();
}

void cZoneStreamingLoader::Reset() {
    mCount = 0;
    mUnsorted = false;
    mResume = 0;
    mFullLogged = false;
    {
        // The queue is filled from other threads, so its count is cleared under the lock, unlike
        // the list's.
        cMutexLock lock(mEventMutex);
        mNumThreadSafeEvent = 0;
    }
    for (int32_t& work : mPassWork) work = 0;
    ++mResets;
}

// Not a plain query: it does a step of the pass's work and returns true while there may be more.
// Scripted counts are used up first, so a count of 2 gives two true answers and the third call
// reaches ProcessInitial. Passes are numbered from 1.
bool cZoneStreamingLoader::HasPassWork(int32_t pass, bool) {
    if (pass < 1 || pass > NUM_PASSES) return false;
    const bool loadEverything = mWorld != nullptr && mWorld->Services().IsLoadEverything();
    int32_t& scripted = mPassWork[pass - 1];
    if (scripted > 0) {
        --scripted;
        return true;
    }
    return ProcessInitial(loadEverything, pass);
}

// Live entries survive unless everything is being loaded, in which case the whole list goes;
// otherwise just the removed slots are dropped and Update carries on with the rest.
void cZoneStreamingLoader::DropWork(bool) {
    for (int32_t& work : mPassWork) work = 0;
    Truncate(mWorld != nullptr && mWorld->Services().IsLoadEverything());
    ++mDrops;
}

// ---- Streaming load requests ----

bool cZoneStreamingLoader::GetEntryFileNames(const tEntry& entry, bool lod, tEntryFiles* files) const {
    *files = tEntryFiles{};
    if (mWorld == nullptr) return false;
    if (IsStreamedProp(entry.mObjectId)) {
        const tStreamedPropDefinition* definition =
            mWorld->mPropDefs != nullptr ? mWorld->mPropDefs->GetStreamedPropDefinition(entry.mObjectId) : nullptr;
        tStreamedPropFiles prop;
        if (definition == nullptr || !mWorld->Services().GetStreamedPropFiles(*definition, &prop)) return false;
        char name[NAME_SIZE + 32];
        bool fits = true;
        if (prop.mModel[0] != '\0') {
            std::snprintf(name, sizeof(name), "%s.big", prop.mModel);
            // The copy stands on the left of && so that it is made even after an earlier name
            // failed to fit; the failure is still remembered in fits.
            fits = CopyName(files->mModel, name) && fits;
        }
        if (prop.mTextureSet[0] != '\0') {
            std::snprintf(name, sizeof(name), "%s.tex", prop.mTextureSet);
            fits = CopyName(files->mTextureSet, name) && fits;
        }
        fits = CopyName(files->mTextureSet2, prop.mTextureSet2) && fits;
        fits = CopyName(files->mAnimation, prop.mAnimation) && fits;
        if (prop.mIcon[0] != '\0') {
            std::snprintf(name, sizeof(name), "data/frontend/icons/%s.bct", prop.mIcon);
            // The icon folder is preferred; when the file is not there, the name is used as it
            // stands with the extension added.
            if (!mWorld->Services().FileExists(name)) std::snprintf(name, sizeof(name), "%s.bct", prop.mIcon);
            fits = CopyName(files->mIcon, name) && fits;
        }
        if (prop.mMergedVisual[0] != '\0') {
            std::snprintf(name, sizeof(name), "%s.big", prop.mMergedVisual);
            fits = CopyName(files->mMerged, name) && fits;
        }
        files->mFlags = prop.mFlags;
        // A model name is required even when a merged archive will be loaded in its place.
        return fits && files->mModel[0] != '\0';
    }
    if (mWorld->mZoneManager == nullptr) return false;
    const cZone* owner = mWorld->mZoneManager->GetZone(entry.mZoneId);
    // The object id may come from an entry or event older than the zone's present state, so it is
    // checked against the zone before it is used as an index.
    if (owner == nullptr || entry.mObjectId < 0 || entry.mObjectId >= owner->GetNumStaticProps()) return false;
    const tModelInstanceRecord& record = owner->GetContents().mInstances[entry.mObjectId];
    if (GetZoneModelFileNames(record, files->mModel, files->mTextureSet, NAME_SIZE) == ZONE_MODEL_INVALID) return false;
    if (lod) {
        const size_t length = std::strlen(files->mTextureSet);
        // The extension's four characters are overwritten by eight, so the text grows by four and
        // must still fit with its terminator: wall.tex of length 8 is written from offset 4 and
        // becomes wall_LOD.tex.
        if (length < 4 || length + 4 >= static_cast<size_t>(NAME_SIZE)) return false;
        std::snprintf(files->mTextureSet + length - 4, static_cast<size_t>(NAME_SIZE) - (length - 4), "_LOD.tex");
    }
    return true;
}

bool cZoneStreamingLoader::BuildCompanionGroup(tAdditionalFileLoadGroup* group, uint32_t rowId, uint32_t objectId,
                                               const char* fileName, int32_t assetType) const {
    // Cleared before the checks, so that a refused group reads as empty and QueueFile passes none
    // on.
    group->mNumAdditionFileLoad = 0;
    if (!sCompanionGrouping || GLOBALOBJ_GET_TYPE(objectId) != GLOBALOBJTYPE_STATICGEOMETRY || mWorld == nullptr ||
        mWorld->mZoneManager == nullptr || fileName == nullptr)
        return false;
    const cBigFile* archive =
        mWorld->mZoneManager->GetZoneArchive(static_cast<int32_t>(GLOBALOBJ_GET_ZONEID(objectId)));
    int32_t index = -1;
    if (archive == nullptr || !archive->FindFile(fileName, &index) || archive->GetCompression(index) != 0) return false;
    // One read can serve both files when the companion is the very next entry and neither is
    // compressed, so the last entry in the archive cannot have one.
    if (index + 1 >= archive->GetNumFiles()) return false;
    const size_t length = std::strlen(fileName);
    if (length < 4) return false;
    const char* ownExtension = assetType == ASSETTYPE_MODEL ? ".big" : ".tex";
    const char* companionExtension = assetType == ASSETTYPE_MODEL ? ".tex" : ".big";
    if (std::strcmp(fileName + length - 4, ownExtension) != 0) return false;
    char companion[NAME_SIZE];
    std::snprintf(companion, sizeof(companion), "%.*s%s", static_cast<int>(length - 4), fileName, companionExtension);
    const char* next = archive->GetFileName(index + 1);
    if (next == nullptr || std::strcmp(next, companion) != 0 || archive->GetCompression(index + 1) != 0) return false;
    const tBigFileInfo main = archive->GetFileInfo(index), other = archive->GetFileInfo(index + 1);
    const uint32_t mainSize = RoundUp(main.mStoredSize, main.mAlignment);
    const uint32_t otherSize = RoundUp(other.mStoredSize, other.mAlignment);
    // Two large entries are read on their own rather than holding one big buffer.
    if (mainSize >= COMPANION_SMALL_ENTRY && otherSize >= COMPANION_SMALL_ENTRY &&
        static_cast<uint64_t>(mainSize) + otherSize >= COMPANION_LARGE_PAIR)
        return false;
    // The companion is filed under the same row but as the other asset type, so one read completes
    // two of the row's expected assets.
    group->mEntries[0].mObjID = static_cast<int32_t>(rowId);
    group->mEntries[0].mAssetType = assetType == ASSETTYPE_MODEL ? ASSETTYPE_TEXTURESET : ASSETTYPE_MODEL;
    group->mNumAdditionFileLoad = 1;
    // Measured from the start of the main entry to the end of the companion, so the padding
    // between them is included. Offsets 2048 and 4096 with a companion of 500 bytes give 4096 +
    // 500 - 2048 = 2548.
    group->mTotalSize = other.mDataOffset + other.mStoredSize - main.mDataOffset;
    return true;
}

// The caller must have checked mWorld and its object creator; just the loader may be missing,
// which counts as a refusal.
bool cZoneStreamingLoader::QueueFile(int32_t row, int32_t assetType, const char* name, int32_t syncLevel,
                                     const tAdditionalFileLoadGroup* group) {
    if (mWorld->mLoader == nullptr) return false;
    const uint32_t id = mWorld->mObjectCreator->MakeRowId(row);
    const tAdditionalFileLoadGroup* passed = group != nullptr && group->mNumAdditionFileLoad > 0 ? group : nullptr;
    return mWorld->mLoader->QueueLoadRequest(2, assetType, name, id, syncLevel, passed, nullptr, 0) != nullptr;
}

// Expects an entry already taken off the list. ISSUE_NOTHING means that no file had to be waited
// for, so callers go on to the next entry; ISSUE_NO_NAMES also covers a missing row and a refused
// request, where the entry is back on the list.
int32_t cZoneStreamingLoader::IssueEntry(const tEntry& entry, bool immediate) {
    if (entry.mPriority > MAX_PRIORITY) return ISSUE_NOTHING;
    if (mWorld == nullptr || mWorld->mObjectCreator == nullptr) return ISSUE_NO_NAMES;
    const bool streamedProp = IsStreamedProp(entry.mObjectId);
    const int32_t zone = streamedProp ? 0 : entry.mZoneId;
    tEntryFiles files;
    if (!GetEntryFileNames(entry, false, &files)) return ISSUE_NO_NAMES;
    cStreamingWorldServices& services = mWorld->Services();
    cAsyncObjectCreator& creator = *mWorld->mObjectCreator;
    const uint32_t counter = services.GetLevelCounter();
    int32_t row;
    if (streamedProp) {
        row = creator.AddRequest(ASYNCROW_ZONE_PROP, services.GetModelHeap(), services.GetTextureHeap(),
                                 services.GetCopiedDataHeap(), services.GetModelHeap(), MEM_PERM);
        if (row >= 0) {
            tAsyncObjectRow& record = *creator.GetRow(row);
            record.mExtra = static_cast<int32_t>(files.mFlags);
            // Just the low 16 bits of the prop id go into the object id, which drops the streamed
            // prop bit: 0x40000012 becomes 0x0012.
            record.mId = MakeGlobalObjectId(GLOBALOBJTYPE_ZONEPROP, counter, GLOBALOBJ_NO_ZONE,
                                            static_cast<uint32_t>(entry.mObjectId) & 0xFFFFu);
            creator.AddExpectedAsset(row, ASSETTYPE_MODEL);
            if (files.mTextureSet[0] != '\0') creator.AddExpectedAsset(row, ASSETTYPE_TEXTURESET);
            if (files.mTextureSet2[0] != '\0') creator.AddExpectedAsset(row, ASSETTYPE_TEXTURESET2);
            // Without an icon of its own the prop shows the shared default icon (when there is one).
            const int32_t defaultIcon = files.mIcon[0] == '\0' ? services.TakeDefaultIcon() : -1;
            if (files.mIcon[0] != '\0' || defaultIcon >= 0) creator.AddExpectedAsset(row, ASSETTYPE_ICONTEXTURE);
            // The default icon is already loaded, so it is set on the row at once and no file
            // request is queued for it.
            if (defaultIcon >= 0) creator.SetAsset(row, ASSETTYPE_ICONTEXTURE, defaultIcon);
        }
    } else {
        row = creator.AddStaticGeometryRequest(counter, zone, entry.mObjectId);
    }
    if (row < 0) {
        // No row: the entry waits for a later frame.
        AddDirect(entry.mZoneId, entry.mObjectId, entry.mPriority, false);
        return ISSUE_NO_NAMES;
    }
    // A streamed prop whose files are all loaded already is served at once from what is resident.
    bool resident = false;
    if (!immediate && streamedProp && files.mMerged[0] == '\0' &&
        creator.AreAssetsResident(files.mModel, files.mTextureSet, files.mTextureSet2, files.mAnimation, files.mIcon)) {
        // The requests are still queued below, but with sync level 1, and the result is
        // ISSUE_NOTHING so that Update can issue another entry in the same frame.
        resident = true;
        immediate = true;
    }
    // An instance with no partner count that still names a partner takes that partner out of the
    // unloader's list as it starts to load.
    int32_t partner = -1;
    if (PartnerCount(entry, &partner) <= 0 && partner >= 0 && mWorld->mUnloader != nullptr)
        mWorld->mUnloader->Remove(entry.mZoneId, partner);
    const int32_t sync = immediate ? (resident ? 1 : 2) : 0;
    bool queued = true;
    if (files.mMerged[0] != '\0') {
        queued = QueueFile(row, ASSETTYPE_MERGEDARCHIVE, files.mMerged, sync, nullptr);
    } else {
        // A merged archive replaces the separate files. Otherwise the model comes first, and a
        // grouped read brings the texture set along, so that one is not requested again. The first
        // refusal stops the remaining requests.
        tAdditionalFileLoadGroup group;
        const uint32_t objectId = creator.GetRow(row)->mId;
        const bool grouped =
            files.mTextureSet[0] != '\0' &&
            BuildCompanionGroup(&group, creator.MakeRowId(row), objectId, files.mModel, ASSETTYPE_MODEL);
        queued = QueueFile(row, ASSETTYPE_MODEL, files.mModel, sync, grouped ? &group : nullptr);
        if (queued && !grouped && files.mTextureSet[0] != '\0')
            queued = QueueFile(row, ASSETTYPE_TEXTURESET, files.mTextureSet, sync, nullptr);
        if (queued && files.mTextureSet2[0] != '\0')
            queued = QueueFile(row, ASSETTYPE_TEXTURESET2, files.mTextureSet2, sync, nullptr);
        if (queued && files.mAnimation[0] != '\0')
            queued = QueueFile(row, ASSETTYPE_ANIMATIONBANK, files.mAnimation, sync, nullptr);
        if (queued && files.mIcon[0] != '\0')
            queued = QueueFile(row, ASSETTYPE_ICONTEXTURE, files.mIcon, sync, nullptr);
    }
    if (!queued) {
        // The loader refused a request: whatever it took is given up and the entry waits again.
        if (creator.ReleaseRowAsset(row, ASSETTYPE_MERGEDARCHIVE, false)) *creator.GetRow(row) = tAsyncObjectRow{};
        AddDirect(entry.mZoneId, entry.mObjectId, entry.mPriority, false);
        return ISSUE_NO_NAMES;
    }
    ++mIssued;
    if (resident) {
        ++mResidentLoads;
        return ISSUE_NOTHING;
    }
    if (immediate) {
        ++mImmediateLoads;
        return ISSUE_IMMEDIATE;
    }
    return ISSUE_QUEUED;
}

// The whole table is searched for the file before a free bank is considered, or a free bank in
// front of the match would give the same file a second one. Names are compared by hash.
int32_t cZoneStreamingLoader::FindWeaponBank(const char* fileName) const {
    const uint32_t hash = HashName(fileName);
    for (int32_t bank = 0; bank < NUM_WEAPON_BANKS; ++bank)
        if (mWeaponBanks[bank].mUsers > 0 && mWeaponBanks[bank].mNameHash == hash) return bank;
    for (int32_t bank = 0; bank < NUM_WEAPON_BANKS; ++bank)
        if (mWeaponBanks[bank].mUsers < 1) return bank;
    return -1;
}

void cZoneStreamingLoader::ClaimWeaponBank(int32_t bank, const char* fileName) {
    if (bank < 0 || bank >= NUM_WEAPON_BANKS) return;
    tWeaponAnimationBank& entry = mWeaponBanks[bank];
    entry.mState = 1;
    CopyName(entry.mFileName, fileName);
    entry.mNameHash = HashName(fileName);
    // The user count stops at 2, so it tells none, one and several apart and is not an exact
    // number of claims.
    if (entry.mUsers < 2) ++entry.mUsers;
}

bool cZoneStreamingLoader::LoadWeaponAnimationBank(int32_t action, const char* bankName, int32_t player, int32_t slot) {
    // Other actions load nothing and are answered with false.
    if (action != 0) return false;
    if (!IsBareBankName(bankName) || slot < 0 || slot >= cAsyncObjectCreator::NUM_WEAPON_ANIMATION_SLOTS ||
        player < 0 || player > cAsyncObjectCreator::MAX_PLAYER_INDEX) {
        dbLog("PropWeaponAnimBankLoad: ignored bank (%s) for player %d, slot %d\n", bankName != nullptr ? bankName : "",
              player, slot);
        return false;
    }
    if (mWorld == nullptr || mWorld->mObjectCreator == nullptr || mWorld->mLoader == nullptr) return false;
    cStreamingWorldServices& services = mWorld->Services();
    char file[NAME_SIZE];
    std::snprintf(file, sizeof(file), "data/anim/weapon/%s.big", bankName);
    // The render side keeps no archive of animation banks: a bank is a loose file or none.
    if (!services.FileExists(file)) return false;
    // The slot's bank: one already holding the file, else a free one; none, nothing happens.
    const int32_t bank = FindWeaponBank(file);
    if (bank < 0) return false;
    if (!services.AttachSlotModel(player, slot, bankName)) return false;
    ClaimWeaponBank(bank, file);
    cAsyncObjectCreator& creator = *mWorld->mObjectCreator;
    const int32_t row =
        creator.AddRequest(ASYNCROW_WEAPON_ANIMATION, services.GetModelHeap(), services.GetTextureHeap(),
                           services.GetCopiedDataHeap(), services.GetModelHeap(), MEM_PERM);
    if (row < 0) return false;
    tAsyncObjectRow& record = *creator.GetRow(row);
    record.mId = MakeGlobalObjectId(GLOBALOBJTYPE_ZONEPROP, services.GetLevelCounter(), GLOBALOBJ_NO_ZONE, 0);
    // The player fills the low three bits and the slot those above: player 2 in slot 1 gives 2 | 8
    // = 10.
    record.mAnimationKey = static_cast<uint8_t>((player & 7) | (slot << 3));
    creator.AddExpectedAsset(row, ASSETTYPE_ANIMATIONBANK);
    if (mWorld->mLoader->QueueLoadRequest(2, ASSETTYPE_ANIMATIONBANK, file, creator.MakeRowId(row), 0, nullptr, nullptr,
                                          0) == nullptr) {
        // Nothing will arrive for the row, so it is cleared at once and can be taken again.
        record = tAsyncObjectRow{};
        return false;
    }
    // The state changes after the request was accepted, so a slot whose load was refused keeps its
    // old state.
    services.SetSlotModelState(slot, 2);
    return true;
}

// ---- Clothing pieces ----

cZoneStreamingLoader::tClothingPieceHandler cZoneStreamingLoader::sClothingHandler = nullptr;
// Handed back unchanged as the handler's first argument.
void* cZoneStreamingLoader::sClothingContext = nullptr;

// A loose file counts when it is not empty. After that the clothing archive is tried, first with
// the name as given and then with its bare form, since the archive may list either.
bool cZoneStreamingLoader::IsClothingFilePresent(const char* fileName) {
    if (fileName == nullptr || fileName[0] == '\0') return false;
    if (cFileSystem::GetFileLength(fileName, true) > 0) return true;
    cZoneAsyncLoader* loader = cZoneAsyncLoader::Instance();
    const cBigFile* archive = loader != nullptr ? loader->GetClothingArchive() : nullptr;
    if (archive == nullptr) return false;
    int32_t index = -1;
    return archive->FindFile(fileName, &index) || archive->FindFile(cZoneAsyncLoader::BareName(fileName), &index);
}

bool cZoneStreamingLoader::RequestClothingPiece(const char* fileName, uint32_t id, int32_t assetType) {
    cZoneAsyncLoader* loader = cZoneAsyncLoader::Instance();
    if (loader == nullptr || fileName == nullptr || GLOBALOBJ_GET_TYPE(id) != GLOBALOBJTYPE_CLOTHING) return false;
    // A name that would not fit the request with its terminator is refused rather than cut short,
    // as a cut name would ask for another file.
    if (std::strlen(fileName) >= LOADREQ_FILE_NAME_SIZE) return false;
    return loader->QueueLoadRequest(0, assetType, fileName, id, 0, nullptr, nullptr, 0) != nullptr;
}

// Turns a finished clothing read into a result for the registered handler, which is told of failed
// and cancelled loads as well as good ones.
void cZoneStreamingLoader::OnClothingPieceFinished(const cZoneLoadRequest& request, const tAsyncFileOperation& result) {
    tClothingPieceLoad load;
    load.mId = request.mObjID;
    load.mKind = request.mAssetType;
    // A read reported as done but without a buffer or with no bytes is passed on as an error, so a
    // done result comes with data.
    const bool done = result.mStatus == ASYNCFILESTATUS_DONE && result.mBuffer != nullptr && result.mSize > 0;
    // A load the loader cancelled (its shutdown, a level change) is told apart from one that failed.
    load.mStatus =
        done ? ASYNCFILESTATUS_DONE
             : (result.mStatus == ASYNCFILESTATUS_CANCELLED ? ASYNCFILESTATUS_CANCELLED : ASYNCFILESTATUS_ERROR);
    std::snprintf(load.mName, sizeof(load.mName), "%s", request.GetFileName());
    if (done) {
        // The load buffer goes back with the request: the pieces keep a copy of their own.
        load.mData = new uint8_t[result.mSize];
        std::memcpy(load.mData, result.mBuffer, result.mSize);
        load.mSize = result.mSize;
    }
    // The loader leaves a clothing read's handle to its taker.
    if (result.mHandle != -1 && GetAsyncFileSystem() != nullptr) GetAsyncFileSystem()->ReleaseHandle(result.mHandle);
    if (sClothingHandler != nullptr) {
        // The handler takes over mData, which was made with new[] and has to be freed with
        // delete[]. Without a handler the copy is freed below.
        sClothingHandler(sClothingContext, load);
        return;
    }
    delete[] load.mData;
}
