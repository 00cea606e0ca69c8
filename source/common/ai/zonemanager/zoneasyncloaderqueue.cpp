// The zone loader's priority queues: a locked ring each, with its periodic re-examination and dump.
#include "source/common/ai/zonemanager/zoneasyncloaderqueue.h"

#include <cinttypes>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/zonemanager/zoneloadrequest.h"

namespace {

// An asynchronous-object id names its object through its object-creator row.
uint32_t ObjectIdOf(const cZoneLoadRequest& request, cLoadRequestOwner& owner) {
    return GLOBALOBJ_GET_TYPE(request.mObjID) == GLOBALOBJTYPE_ASYNCOBJ ? owner.ResolveAsyncObjectId(request.mObjID)
                                                                        : request.mObjID;
}

// Only dump lines use this value. Objects other than static geometry and zone props print as 0.
int32_t StreamingPriorityOf(const cZoneLoadRequest& request, cLoadRequestOwner& owner) {
    const uint32_t id = ObjectIdOf(request, owner);
    const uint32_t type = GLOBALOBJ_GET_TYPE(id);
    if (type != GLOBALOBJTYPE_STATICGEOMETRY && type != GLOBALOBJTYPE_ZONEPROP) return 0;
    return owner.GetObjectPriority(id);
}

// The row type is looked up with the request's own id, not the resolved one, because the row
// belongs to the asynchronous object. The result only labels dump lines and changes no queue
// order.
bool IsOrderingSensitive(const cZoneLoadRequest& request, cLoadRequestOwner& owner) {
    const uint32_t type = GLOBALOBJ_GET_TYPE(request.mObjID);
    if (type == GLOBALOBJTYPE_CLOTHING || type == GLOBALOBJTYPE_CLOTHING_ALT) return true;
    if (type != GLOBALOBJTYPE_ASYNCOBJ) return false;
    const int32_t rowType = owner.GetAsyncObjectRowType(request.mObjID);
    return rowType == 3 || rowType == 4;
}

}  // namespace

// The slots stay the caller's storage, so they must outlive the queue. Both timers start at
// construction, which delays the first update and the first full scan by their whole intervals.
cZoneAsyncLoaderQueue::cZoneAsyncLoaderQueue(int32_t priority, cZoneLoadRequest** slots, int32_t capacity, tClock clock)
    : mPriority(priority), mCapacity(capacity), mSlots(slots), mClock(clock) {
    for (int32_t i = 0; i < mCapacity; ++i) mSlots[i] = nullptr;
    mLastUpdateTime = mClock();
    mLastFullScanTime = mLastUpdateTime;
}

// Equal indexes mean empty, so one slot always stays unused. With capacity 16, read 14 and write
// 3, the difference is -11 and the count 5.
int32_t cZoneAsyncLoaderQueue::GetCount() const {
    const int32_t count = mWrite - mRead;
    return count < 0 ? count + mCapacity : count;
}

bool cZoneAsyncLoaderQueue::IsFull(bool exact) const {
    if (exact) return (mWrite + 1) % mCapacity == mRead;
    // The free count includes the slot that can never be filled. With capacity 64, the queue
    // counts as full from 56 entries on, while Enqueue still accepts up to 63.
    return GetFreeSlots() <= QUEUE_RESERVE;
}

// Here n is a distance from the head, whereas RemoveAt takes a raw slot index. No lock is taken,
// so a caller that needs a stable answer must hold the mutex.
cZoneLoadRequest* cZoneAsyncLoaderQueue::Peek(int32_t n) const {
    if (n < 0 || n >= GetCount()) return nullptr;
    return mSlots[(mRead + n) % mCapacity];
}

bool cZoneAsyncLoaderQueue::Enqueue(cZoneLoadRequest* request) {
    cMutexLock lock(mMutex);
    if (mDebugPrint) {
        // No owner is at hand here, so a default one serves: ids stay unresolved and priorities
        // print as 0. Dump locks mMutex again on this thread, so the mutex must allow nested
        // locking.
        cLoadRequestOwner none;
        Dump(none, "ENQUEUE START", request);
    }
    // A full ring refuses the entry: the caller keeps it and fails it, so it is never lost.
    const bool full = (mWrite + 1) % mCapacity == mRead;
    dbAssert(!full && "queue full on enqueue");
    // Null is refused as well, because Update and Dump treat a null slot between the indexes as a
    // hole, not a request.
    if (full || request == nullptr) return false;
    mSlots[mWrite] = request;
    mWrite = (mWrite + 1) % mCapacity;
    if (mDebugPrint) {
        cLoadRequestOwner none;
        Dump(none, "ENQUEUE END", nullptr);
    }
    return true;
}

cZoneLoadRequest* cZoneAsyncLoaderQueue::Dequeue() {
    cMutexLock lock(mMutex);
    const bool empty = mRead == mWrite;
    dbAssert(!empty && "queue empty on dequeue");
    if (empty) return nullptr;
    cZoneLoadRequest* request = mSlots[mRead];
    if (mDebugPrint) {
        cLoadRequestOwner none;
        Dump(none, "DEQUEUE START", request);
    }
    mSlots[mRead] = nullptr;
    mRead = (mRead + 1) % mCapacity;
    if (mDebugPrint) {
        cLoadRequestOwner none;
        Dump(none, "DEQUEUE END", request);
    }
    return request;
}

// The index must be an occupied slot, from mRead up to but not including mWrite. Later entries
// slide back one place and mRead stays put. With capacity 8, entries A, B, C in slots 6, 7, 0 and
// mWrite 1, removing slot 6 leaves B in 6, C in 7 and mWrite 0.
void cZoneAsyncLoaderQueue::RemoveAt(int32_t index) {
    if (index < 0 || index >= mCapacity || GetCount() == 0) return;
    int32_t at = index;
    for (int32_t next = (at + 1) % mCapacity; next != mWrite; next = (next + 1) % mCapacity) {
        mSlots[at] = mSlots[next];
        at = next;
    }
    mSlots[at] = nullptr;
    mWrite = at;
}

// This only decides; Update carries the answer out. Each type either answers at once or sets a
// wanted queue, which the common test at the end compares with the present one.
tLoadRequestValidity cZoneAsyncLoaderQueue::CheckValidity(const cZoneLoadRequest& request, int32_t queuePriority,
                                                          cLoadRequestOwner& owner) {
    tLoadRequestValidity keep;
    if ((request.mFlags & LOADREQ_KEEP) != 0) return keep;
    const uint32_t id = ObjectIdOf(request, owner);
    int32_t wanted = -1;
    switch (GLOBALOBJ_GET_TYPE(id)) {
        case GLOBALOBJTYPE_STATICGEOMETRY:
        case GLOBALOBJTYPE_ZONEPROP: {
            const int32_t asset = request.mAssetType;
            if (!((asset >= ASSETTYPE_MODEL && asset <= ASSETTYPE_ICONTEXTURE) || asset == ASSETTYPE_MERGEDARCHIVE))
                return keep;
            const int32_t priority = owner.GetObjectPriority(id);
            // A kept detail partner returns before a wanted queue is worked out, so it also stays
            // in its present queue.
            if (priority < owner.GetUnloadThreshold()) {
                // A detail pair is loaded together or not at all.
                if (GLOBALOBJ_GET_TYPE(id) == GLOBALOBJTYPE_STATICGEOMETRY && owner.HasDetailPartner(id)) return keep;
                return {VALIDITY_REMOVE, 0};
            }
            // Priority 7999 wants queue 2 and 8000 wants queue 1.
            wanted = priority < 8000 ? 2 : 1;
            break;
        }
        case GLOBALOBJTYPE_STREAMEDWORLDTEXTURE: {
            const tLoadRequestValidity answer = owner.CheckStreamedTexture(request);
            // A keep or remove answer is final, but a move must still pass the free-slot test
            // below.
            if (answer.mAnswer != VALIDITY_MOVE) return answer;
            wanted = answer.mPriority;
            break;
        }
        case GLOBALOBJTYPE_ZONEPIECE: wanted = 1; break;
        case GLOBALOBJTYPE_STREAMINGSYSTEMOBJ: {
            const int32_t priority = owner.GetStreamingAssetPriority(GLOBALOBJ_GET_INDEX(id));
            if (priority == -1) return {VALIDITY_REMOVE, 0};
            // The asset's priority is not the queue number: 1 gives queue 1, 2 gives queue 0, and
            // anything else except -1 gives queue 2.
            wanted = priority == 1 ? 1 : (priority == 2 ? 0 : 2);
            break;
        }
        default: return keep;
    }
    // A target with 8 or fewer free slots leaves the request where it is, and a later pass can ask
    // again.
    if (wanted != queuePriority && owner.GetFreeSlots(wanted) > QUEUE_RESERVE) return {VALIDITY_MOVE, wanted};
    return keep;
}

void cZoneAsyncLoaderQueue::Update(cLoadRequestOwner& owner) {
    const tTicks now = mClock();
    // The update timer is read and written before the lock is taken, so Update belongs to one
    // thread.
    if (TimerDeltaSeconds(mLastUpdateTime, now) < UPDATE_INTERVAL) return;
    mLastUpdateTime = now;

    cMutexLock lock(mMutex);
    if (mDebugPrint) Dump(owner, "UPDATE START", nullptr);
    int32_t budget = UPDATE_BATCH;
    const bool fullScan = TimerDeltaSeconds(mLastFullScanTime, now) > FULL_SCAN_INTERVAL;
    if (fullScan) {
        budget = mCapacity;
        mLastFullScanTime = now;
    }
    int32_t examined = 0;
    int32_t index = mRead;
    // After a removal the index stays, since the next entry has slid into that slot and advancing
    // would skip it. The budget still counts down, so refused moves appended at the end cannot
    // keep the loop running.
    while (examined < budget && index != mWrite) {
        cZoneLoadRequest* request = mSlots[index];
        ++examined;
        if (request == nullptr) {
            index = (index + 1) % mCapacity;
            continue;
        }
        const tLoadRequestValidity answer = CheckValidity(*request, mPriority, owner);
        if (answer.mAnswer == VALIDITY_REMOVE) {
            RemoveAt(index);
            // The owner is called with this queue's mutex held and after the entry has left the
            // ring, so any lock it takes nests inside this one.
            owner.CancelLoadRequest(mPriority, request);
        } else if (answer.mAnswer == VALIDITY_MOVE && owner.IsPrioritySwitchOn()) {
            RemoveAt(index);
            // A move the target refuses puts the request back at the end of this queue.
            if (!owner.MoveLoadRequest(answer.mPriority, request)) {
                // RemoveAt has just freed a slot under the same lock, so no full test is needed.
                mSlots[mWrite] = request;
                mWrite = (mWrite + 1) % mCapacity;
            }
        } else {
            index = (index + 1) % mCapacity;
        }
    }
    // A short queue was examined whole.
    if (!fullScan && examined < UPDATE_BATCH) mLastFullScanTime = now;
    if (mDebugPrint) Dump(owner, "UPDATE END", nullptr);
}

void cZoneAsyncLoaderQueue::DumpLine(cLoadRequestOwner& owner, const cZoneLoadRequest& request, const char* prefix,
                                     int32_t index) {
    const char* name = request.GetFileName()[0] != '\0' ? request.GetFileName() : "NULL";
    const char* ordering = IsOrderingSensitive(request, owner) ? "(ordering sensitive)" : "";
    const char* ignore = (request.mFlags & LOADREQ_SET_TO_IGNORE) != 0 ? "(set to ignore)" : "";
    // A negative index marks a request printed outside the ring walk and drops the index column.
    if (index >= 0)
        dbPrintf("%sindex: %-3d  priority: %-6d  name: %s  %s  %s\n", prefix, index,
                 StreamingPriorityOf(request, owner), name, ordering, ignore);
    else
        dbPrintf("%spriority: %-6d  name: %s  %s  %s\n", prefix, StreamingPriorityOf(request, owner), name, ordering,
                 ignore);
}

void cZoneAsyncLoaderQueue::Dump(cLoadRequestOwner& owner, const char* reporter, const cZoneLoadRequest* highlighted) {
    if (gFinal) return;
    // The address prints as a whole pointer-sized value on this 64-bit build.
    char prefix[32];
    snprintf(prefix, sizeof(prefix), "[0x%08" PRIxPTR "] ", reinterpret_cast<uintptr_t>(this));
    cMutexLock lock(mMutex);
    dbPrintf("\n");
    dbPrintf("%s=====\n", prefix);
    dbPrintf("%scZoneAsyncLoaderQueue at address 0x%08" PRIxPTR " queue dump:\n", prefix,
             reinterpret_cast<uintptr_t>(this));
    if (reporter != nullptr) {
        dbPrintf("%s-----\n", prefix);
        dbPrintf("%sReported by: %s\n", prefix, reporter);
    }
    dbPrintf("%s-----\n", prefix);
    for (int32_t index = mRead; index != mWrite; index = (index + 1) % mCapacity) {
        if (mSlots[index] == nullptr)
            dbPrintf("%sindex: %-3d  NULL (a circular queue should NOT contain a NULL entry)\n", prefix, index);
        else
            DumpLine(owner, *mSlots[index], prefix, index);
    }
    // The highlighted request is printed on its own because it need not be in the ring: Enqueue
    // reports it before storing it and Dequeue after taking it out.
    if (highlighted != nullptr) {
        dbPrintf("%s-----\n", prefix);
        dbPrintf("%sHighlighted request:\n", prefix);
        dbPrintf("%s-----\n", prefix);
        DumpLine(owner, *highlighted, prefix, -1);
    }
    dbPrintf("%s=====\n", prefix);
    dbPrintf("\n");
}
