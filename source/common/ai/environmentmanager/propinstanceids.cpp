// Prop instance ids: allocation by owner, claiming, the recycle rings and the PropIDFreed exchange.
#include "source/common/ai/environmentmanager/propinstanceids.h"

#include "library/systemlib/common/debug.h"
#include "source/common/core/broadcastevents.h"

// Builds 16-bit prop ids and hands them out per owner, from a wrapping counter or from a ring of
// raw ids that came back. A freed id travels through PropIDFreedCallback: the freed action puts it
// in the pending table with a count, releases lower that count on the owner, and the recycle
// action pushes it on its owner's ring, where allocation finds it again. Counters, rings and
// pending table are shared by the allocating, claiming and syncing methods, so machines agree on
// the next id only while they apply the same steps in the same order.
int32_t MakePropInstanceId(int32_t owner, int32_t raw) {
    dbAssert(owner >= USER_PLAYER_FIRST_ENUM && owner <= USER_PLAYER_LAST_ENUM && raw <= PROP_MAX_RAW_INSTANCE_ID);
    // Owner 2 with raw 5 gives 2 << 13 = 16384, plus 5 = 16389; owner 4 starts at 32768.
    return ((owner << 13) | (raw & 0x1FFF)) & 0xFFFF;
}

int32_t GetPropInstanceIdOwner(int32_t id) {
    // Three bits can also hold 5 to 7. An id of -1 yields 7 and so answers 0, the same as an id of
    // the first player: a caller that must tell no id apart has to test for -1 itself.
    const int32_t owner = (id >> 13) & 0x7;
    return owner > PROP_SHARED_OWNER ? 0 : owner;
}

const char* NetUserName(int32_t owner) {
    static const char* const NAMES[] = {"U1", "U2", "U3", "U4", "UN"};
    return owner >= 0 && owner <= PROP_SHARED_OWNER ? NAMES[owner] : "bad";
}

void cPropInstanceIds::ResetInstanceIds(int32_t localPlayerIndex, bool reportFreedIds) {
    for (int32_t owner = 0; owner < NUM_USER_PLAYERS; ++owner) {
        mNextRawInstanceId[owner] = 0;
        mRecycleFrontIndex[owner] = 0;
        mRecycleBackIndex[owner] = 0;
        for (int32_t& entry : mRecycleQueue[owner]) entry = 0;
    }
    mSharedNextRawInstanceId = 0;
    for (int32_t i = 0; i < MAX_PENDING_FREED_IDS; ++i) {
        // -1 marks a free entry. The array starts zeroed and 0 is a valid id (owner 0, raw 0), so
        // this reset has to run before the table is used.
        mPendingFreedIds[i] = -1;
        mPendingFreedCounts[i] = 0;
    }
    mLocalPlayerIndex = localPlayerIndex;
    mReportFreedInstanceIds = reportFreedIds;
}

int32_t cPropInstanceIds::GetRecycleQueueLength(int32_t owner) const {
    if (!IsUserPlayer(owner)) return 0;
    // Equal indexes mean an empty ring. With front 165 and back 3 the difference is -162, and
    // adding 170 gives the 8 entries that run across the end.
    const int32_t length = mRecycleBackIndex[owner] - mRecycleFrontIndex[owner];
    return length < 0 ? length + RECYCLE_QUEUE_SIZE : length;
}

int32_t cPropInstanceIds::GetNextRawInstanceId(int32_t owner) const {
    if (owner == PROP_SHARED_OWNER) return mSharedNextRawInstanceId;
    return IsUserPlayer(owner) ? mNextRawInstanceId[owner] : -1;
}

int32_t cPropInstanceIds::GetRecycleEntry(int32_t owner, int32_t slot) const {
    if (!IsUserPlayer(owner) || slot < 0 || slot >= RECYCLE_QUEUE_SIZE) return -1;
    return mRecycleQueue[owner][slot];
}

int32_t cPropInstanceIds::GetPendingFreedCount(int32_t id) const {
    // Starts at -1 to keep "not pending" apart from "pending with 0 left". The first match lifts
    // it to 0 before adding, so entries of 2 and 1 give 3.
    int32_t count = -1;
    for (int32_t i = 0; i < MAX_PENDING_FREED_IDS; ++i)
        if (mPendingFreedIds[i] == id) count = (count < 0 ? 0 : count) + mPendingFreedCounts[i];
    return count;
}

int32_t cPropInstanceIds::PeekNextInstanceId(int32_t owner) const {
    if (owner == PROP_SHARED_OWNER) return mSharedNextRawInstanceId;
    if (!IsUserPlayer(owner)) return -1;
    // Has to use the same threshold and the same order, ring before counter, as
    // AllocateDynamicInstanceId, or the peeked id is not the one handed out.
    if (GetRecycleQueueLength(owner) > RECYCLE_RESERVE) return mRecycleQueue[owner][mRecycleFrontIndex[owner]];
    return mNextRawInstanceId[owner];
}

int32_t cPropInstanceIds::TakeCounterRaw(int32_t owner, int32_t& counter) {
    // The counters restart with the world while props the front end keeps stay alive: an id one of them
    // still holds is passed over, so that no two props share an id.
    int32_t raw = counter;
    // The limit ends the walk after one full lap of 8192 raw ids. With the counter at 5 and ids 5
    // and 6 held, raw stops at 7.
    for (int32_t tries = 0;
         tries <= PROP_MAX_RAW_INSTANCE_ID && HasPropWithInstanceId(MakePropInstanceId(owner, raw)); ++tries)
        raw = NextRaw(raw);
    // counter refers to the caller's member, so this moves the owner's own counter: to 8 after
    // handing out 7, and to 0 after 8191.
    counter = NextRaw(raw);
    return raw;
}

int32_t cPropInstanceIds::AllocateDynamicInstanceId(int32_t owner) {
    if (owner == PROP_SHARED_OWNER)
        return MakePropInstanceId(PROP_SHARED_OWNER, TakeCounterRaw(PROP_SHARED_OWNER, mSharedNextRawInstanceId));
    if (!IsUserPlayer(owner)) return -1;
    // A ring of 9 gives up its oldest id here; the next call finds 8 and goes to the counter.
    if (GetRecycleQueueLength(owner) > RECYCLE_RESERVE)
        return MakePropInstanceId(owner, InstanceIDRecycleQueuePop(owner));
    return MakePropInstanceId(owner, TakeCounterRaw(owner, mNextRawInstanceId[owner]));
}

// Takes just the owner from currentId. The old id is not freed here.
int32_t cPropInstanceIds::AllocateInstanceIdLike(int32_t currentId) {
    const int32_t owner = GetPropInstanceIdOwner(currentId);
    if (owner == PROP_SHARED_OWNER) return AllocateSharedInstanceId();
    if (IsUserPlayer(owner)) return AllocateDynamicInstanceId(owner);
    return -1;
}

int32_t cPropInstanceIds::InstanceIDRecycleQueuePop(int32_t owner) {
    int32_t raw = -1;
    if (IsUserPlayer(owner) && GetRecycleQueueLength(owner) > 0) {
        raw = mRecycleQueue[owner][mRecycleFrontIndex[owner]];
        // Only the index moves, 169 going to 0; the slot keeps its old value, which no longer
        // counts as part of the ring.
        mRecycleFrontIndex[owner] = (mRecycleFrontIndex[owner] + 1) % RECYCLE_QUEUE_SIZE;
    }
    dbLog("InstanceIDRecycleQueuePop: %s-%d\n", NetUserName(owner), raw);
    return raw;
}

void cPropInstanceIds::InstanceIDRecycleQueuePush(int32_t id) {
    // Reads the bits directly instead of through GetPropInstanceIdOwner, which turns 5 to 7 into
    // 0: such an id is then turned away below and does not land in player 0's ring.
    const int32_t owner = (id >> 13) & 0x7;
    const int32_t raw = id & 0x1FFF;
    if (!IsUserPlayer(owner)) return;  // shared ids are never reused
    // Full at 169 entries: one slot stays empty, because a 170th entry would make both indexes
    // equal and the ring would read as empty. The id that finds no room is dropped.
    if (GetRecycleQueueLength(owner) >= RECYCLE_QUEUE_SIZE - 1) {
        dbLog("InstanceIDRecycleQueuePush: out of space %s-%d\n", NetUserName(owner), id);
        return;
    }
    dbLog("InstanceIDRecycleQueuePush: %s-%d\n", NetUserName(owner), raw);
    mRecycleQueue[owner][mRecycleBackIndex[owner]] = raw;
    // Wrapped at once, so that a drained ring never reads as full.
    mRecycleBackIndex[owner] = (mRecycleBackIndex[owner] + 1) % RECYCLE_QUEUE_SIZE;
}

// Brings this machine's counter or ring in step with a raw id that was already chosen. After a
// local allocation from the counter, say 12 with the counter now at 13, the claim of 12 changes
// nothing.
int32_t cPropInstanceIds::AllocateInstanceId(int32_t owner, int32_t raw) {
    if (owner == PROP_SHARED_OWNER) {
        // Set without comparing, so the shared counter also follows a raw id that lies behind it.
        mSharedNextRawInstanceId = NextRaw(raw);
    } else if (IsUserPlayer(owner)) {
        const int32_t length = GetRecycleQueueLength(owner);
        const int32_t front = mRecycleFrontIndex[owner];
        // Starts behind the head, the one place a claimed id is expected. A match is reported and
        // the claim still goes on.
        for (int32_t k = 1; k < length; ++k) {
            if (mRecycleQueue[owner][(front + k) % RECYCLE_QUEUE_SIZE] != raw) continue;
            dbLog("Prop Recycle Queue: Trying to dequeue an ID that's not at the head (%s-%d)!\n", NetUserName(owner),
                  raw);
            ReportDesync("AllocateInstanceId - Trying to dequeue an ID that's not at the head of the queue!");
        }
        // The reserve is not tested: whoever allocated the id has already made that choice, and
        // this ring only follows it.
        if (length > 0 && mRecycleQueue[owner][front] == raw) {
            InstanceIDRecycleQueuePop(owner);
        } else if (raw >= mNextRawInstanceId[owner]) {
            // With the counter at 10, a claim of 14 moves it to 15; 10 to 13 are passed over until
            // the counter wraps.
            mNextRawInstanceId[owner] = NextRaw(raw);
        } else {
            // Reached when raw is behind the counter and not at the head. An entry found here was
            // also met by the loop above, so it gives both reports.
            for (int32_t k = 0; k < length; ++k) {
                if (mRecycleQueue[owner][(front + k) % RECYCLE_QUEUE_SIZE] != raw) continue;
                dbLog("Prop Recycle Queue: Found a duplicate ID (%s-%d)!\n", NetUserName(owner), raw);
                ReportDesync("AllocateInstanceId - Duplicate prop ID in recycle queue!");
            }
        }
    }
    const int32_t id = MakePropInstanceId(owner, raw);
    // The claim has to come before the prop is registered under this id, or the prop itself would
    // be reported.
    if (HasPropWithInstanceId(id)) ReportDesync("AllocateInstanceId - An object with this ID already exists.");
    return id;
}

void cPropInstanceIds::FreeInstanceId(int32_t id) {
    if (!mReportFreedInstanceIds) return;
    // Only allocated ids take part: none (-1) would match every free pending entry, and a streamed
    // prop's id was never handed out here.
    if (id < 0 || id > 0xFFFF) return;
    if (((id >> 13) & 0x7) == mLocalPlayerIndex) {
        SendPropIDFreed(ACTION_FREED, id, BROADCAST_NORMAL);
        return;
    }
    // Answers only if the owner's freed action has already arrived. If it comes later,
    // PropIDFreedCallback finds no prop here and sends the release then.
    for (int32_t i = 0; i < MAX_PENDING_FREED_IDS; ++i)
        if (mPendingFreedIds[i] == id) SendPropIDFreed(ACTION_RELEASED, id, BROADCAST_NORMAL);
}

void cPropInstanceIds::PropIDFreedCallback(int32_t action, int32_t propId) {
    // Releases are counted on the owner alone, so the owner's own release stays local while the
    // other machines send theirs over the net.
    const bool ownedHere = GetPropInstanceIdOwner(propId) == mLocalPlayerIndex;
    switch (action) {
        case ACTION_FREED: {
            int32_t free = -1;
            for (int32_t i = 0; i < MAX_PENDING_FREED_IDS && free < 0; ++i)
                if (mPendingFreedIds[i] == -1) free = i;
            if (free < 0) {
                ReportDesync(
                    "PropIDFreedCallback - Ran out of room in the pending dynamic prop ID recycle list!  Please tell "
                    "an "
                    "online SE.");
                return;
            }
            mPendingFreedIds[free] = propId;
            // One release is expected from each machine, the owner included: with 3 players the
            // count goes 3, 2, 1, 0, and at 0 the owner sends the recycle action. The entry is
            // complete before the release below goes out, so a release delivered at once finds it.
            mPendingFreedCounts[free] = GetSessionPlayers();
            // A machine that still holds the prop releases the id when it destroys it.
            if (!HasPropWithInstanceId(propId))
                SendPropIDFreed(ACTION_RELEASED, propId, ownedHere ? BROADCAST_LOCAL_ONLY : BROADCAST_NET_ONLY);
            return;
        }
        case ACTION_RELEASED:
            if (!ownedHere) return;
            for (int32_t i = 0; i < MAX_PENDING_FREED_IDS; ++i) {
                if (mPendingFreedIds[i] != propId) continue;
                if (--mPendingFreedCounts[i] <= 0) SendPropIDFreed(ACTION_RECYCLE, propId, BROADCAST_NORMAL);
            }
            return;
        case ACTION_RECYCLE:
            for (int32_t i = 0; i < MAX_PENDING_FREED_IDS; ++i) {
                if (mPendingFreedIds[i] != propId) continue;
                // Clearing the entry makes a repeated recycle action find nothing, so the id is
                // pushed once per entry.
                mPendingFreedIds[i] = -1;
                mPendingFreedCounts[i] = 0;
                InstanceIDRecycleQueuePush(propId);
                return;
            }
            return;
        default: return;
    }
}

bool cPropInstanceIds::RecycleQueueSyncCallback(int32_t player, int32_t frontIndex, int32_t backIndex,
                                                int32_t nextRawId, int32_t entryCount, const int32_t* entries) {
    // A peer's back index may stand at 170 (its push wraps only at the next push): that is slot 0.
    if (backIndex == RECYCLE_QUEUE_SIZE) backIndex = 0;
    bool valid = IsUserPlayer(player) && frontIndex >= 0 && frontIndex < RECYCLE_QUEUE_SIZE && backIndex >= 0 &&
                 backIndex < RECYCLE_QUEUE_SIZE && nextRawId >= 0 && nextRawId <= PROP_MAX_RAW_INSTANCE_ID &&
                 entryCount >= 0 && entryCount <= MAX_SYNC_ENTRIES && (entryCount == 0 || entries != nullptr);
    for (int32_t i = 0; valid && i < entryCount; ++i) valid = entries[i] >= 0 && entries[i] <= PROP_MAX_RAW_INSTANCE_ID;
    if (!valid) {
        dbLog(
            "RecycleQueueSync: refused a queue that does not fit (player %d, front %d, back %d, next %d, %d entries)\n",
            player, frontIndex, backIndex, nextRawId, entryCount);
        return false;
    }
    // Written only after every value has passed, so a refused record leaves no half-changed ring.
    mRecycleFrontIndex[player] = frontIndex;
    mRecycleBackIndex[player] = backIndex;
    mNextRawInstanceId[player] = nextRawId;
    // Entries count from the front: front 168 with 4 entries fills slots 168, 169, 0 and 1. Slots
    // beyond entryCount keep what this machine had.
    for (int32_t i = 0; i < entryCount; ++i) mRecycleQueue[player][(frontIndex + i) % RECYCLE_QUEUE_SIZE] = entries[i];
    return true;
}

bool cPropInstanceIds::SetRecycleRing(int32_t player, int32_t frontIndex, int32_t backIndex, int32_t nextRawId,
                                      const int32_t (&entries)[RECYCLE_QUEUE_SIZE]) {
    // A back index of 170 is refused here, while RecycleQueueSyncCallback takes it as 0.
    bool valid = IsUserPlayer(player) && frontIndex >= 0 && frontIndex < RECYCLE_QUEUE_SIZE && backIndex >= 0 &&
                 backIndex < RECYCLE_QUEUE_SIZE && nextRawId >= 0 && nextRawId <= PROP_MAX_RAW_INSTANCE_ID;
    for (int32_t i = 0; valid && i < RECYCLE_QUEUE_SIZE; ++i)
        valid = entries[i] >= 0 && entries[i] <= PROP_MAX_RAW_INSTANCE_ID;
    if (!valid) {
        dbLog("SetRecycleRing: refused a ring that does not fit (player %d, front %d, back %d, next %d)\n", player,
              frontIndex, backIndex, nextRawId);
        return false;
    }
    mRecycleFrontIndex[player] = frontIndex;
    mRecycleBackIndex[player] = backIndex;
    mNextRawInstanceId[player] = nextRawId;
    // Copied slot for slot, not counted from the front, so used and unused slots both match the
    // sender's.
    for (int32_t i = 0; i < RECYCLE_QUEUE_SIZE; ++i) mRecycleQueue[player][i] = entries[i];
    return true;
}
