// The P2P buffer's six stores and the buffer that holds them.
#include "source/common/online/p2p/p2pbuffer.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "source/common/core/config.h"
#include "source/common/online/on_core/onlinelog.h"
#include "source/common/online/onlinesession.h"
#include "source/common/online/p2p/linkmanager.h"

namespace {

// Holds outgoing units in six stores, one per kind, until the traffic asks for them. Store fills a
// unit in place, and GetSendData asks the kind's store for the next one, returning a pointer into
// that store or null when the unit is larger than the room given. Events and file segments stay in
// their rings until their destinations have acknowledged them or been removed; the other four
// kinds are released on retrieval. Units are handed out, and acknowledgements taken, only in
// STATE_INITIALIZED. The arrays are allocated once, so a full store refuses new units.
const char* const STATE_NAMES[cP2PBuffer::NUM_STATES] = {"Allocated", "Initialized", "Error", "Inactive"};

// The online log's verbose level through a reference taken once, at start-up: a silenced line costs a
// load and a compare, not a call nor a first-use check. The level is tested before the call: the
// per-unit lines are many and seldom wanted.
const cOnlineLog& gLog = cOnlineLog::Get();
inline int32_t VerboseLevel() { return gLog.GetVerboseLevel(); }

// The arguments after the level are evaluated only when the line is wanted, so they must have no
// side effects. The parent is evaluated twice. The do-while form makes the macro one statement,
// usable in an if without braces.
#define GM_P2P_LOG(parent, level, ...)                                                                      \
    do {                                                                                                    \
        if (!gFinal && (level) <= VerboseLevel() && (parent) != nullptr) (parent)->Log(level, __VA_ARGS__); \
    } while (0)

// The same for cP2PBuffer's own methods: it calls Log on the current object and needs no parent
// test.
#define GM_P2P_SELF_LOG(level, ...)                                        \
    do {                                                                   \
        if (!gFinal && (level) <= VerboseLevel()) Log(level, __VA_ARGS__); \
    } while (0)

// The unit's text as its second log line, when anyone reads level 4.
void LogUnitText(const cP2PBuffer* parent, const cDataUnit& unit) {
    if (gFinal || parent == nullptr || VerboseLevel() < 4) return;
    char text[256];
    if (unit.ToString(text, sizeof(text)) >= 0) parent->Log(4, "\t%s\n", text);
}

// Both values are tested before the allocation: a capacity of -1 cast to size_t would ask for the
// largest possible array. The null returned makes the calling store's Init return false.
template <typename tUnit>
tUnit* AllocateUnits(int32_t heap, int32_t capacity) {
    if (heap == cP2PBuffer::INVALID_HEAP_INDEX || capacity <= 0) return nullptr;
    return new (MAP_NETWORK, heap, MEM_PERM) tUnit[static_cast<size_t>(capacity)];
}

}  // namespace

// ---- Events ----

bool tEventSendInfo::Init(cP2PBuffer* parent, int32_t heap, int32_t capacity) {
    if (parent == nullptr) dbAssertFailed("parent", __FILE__, __LINE__);
    if (mUnits != nullptr)
        dbAssertFailed("Calling Init more than shutdown and we just leak some memory", __FILE__, __LINE__);
    // The parent is used for logging alone and is not owned; it must outlive the store, which
    // holds as the store is a member of it.
    mParent = parent;
    mUnits = AllocateUnits<cDataUnitEvent>(heap, capacity);
    if (mUnits == nullptr) return false;
    mCapacity = capacity;
    Flush();
    return true;
}

void tEventSendInfo::Shutdown() {
    delete[] mUnits;
    mUnits = nullptr;
    mCapacity = 0;
    mHead = mHandedOut = mQueued = mFullyRemoved = 0;
}

// Drops the waiting events and those still unacknowledged. Each unit is reset as well as the
// counters, since Store refuses a slot whose unit still has destinations without an
// acknowledgement.
void tEventSendInfo::Flush() {
    for (int32_t n = 0; n < mCapacity; ++n) mUnits[n].Reset();
    mHead = mHandedOut = mQueued = mFullyRemoved = 0;
}

// Queues an event at the tail of the ring and returns its unit, or null when it is refused. The
// count goes up last, so a refused event leaves the queue as it was.
cDataUnitEvent* tEventSendInfo::Store(const tBroadcastMessage& message, const uint8_t* data,
                                      const tSendDestinations& to) {
    if (mUnits == nullptr || mQueued >= mCapacity) return nullptr;
    // The tail is derived from the head and the count. With a capacity of 8, a head of 6 and 3
    // queued, the slot is (6 + 3) % 8 = 1.
    const int32_t slot = (mHead + mQueued) % mCapacity;
    cDataUnitEvent& unit = mUnits[slot];
    // A unit still waiting for an acknowledgement must not be overwritten, because the reliable
    // layer may hold a pointer to it.
    if (unit.GetAckCount() < unit.GetNumAddrs()) {
        dbAssertFailed("trying to store new event over an existing event", __FILE__, __LINE__);
        return nullptr;
    }
    // A receiver refuses an event without data and puts the sending endpoint in Error: it never leaves.
    if (message.GetLength() <= 0) {
        if (mParent != nullptr) mParent->Log(1, "eventinfo::store refuses an event with no data\n");
        return nullptr;
    }
    const int32_t payload = message.GetWireSize();
    if (payload > cDataUnitEvent::MAX_EVENT_DATA_SIZE) {
        dbAssertFailed("this event contains too much data needs to inc the static buffer size", __FILE__, __LINE__);
        return nullptr;
    }
    unit.Reset();
    unit.SetHeaderAndAddrs(to.mAddrs, to.mCount, payload, DATA_UNIT_EVENT);
    if (!unit.SetEvent(message, data, message.GetLength())) {
        // The header has already given the unit its destinations with no acknowledgement. Without
        // this reset the check above would refuse the slot on the next Store, and the queue could
        // not pass it.
        unit.Reset();
        return nullptr;
    }
    ++mQueued;
    GM_P2P_LOG(mParent, 3, "eventinfo::store insert idx %d data size %d new size %d\n", slot, payload, mQueued);
    LogUnitText(mParent, unit);
    return &unit;
}

// Hands out the next event without removing it; the slot is freed later by Advance. The search
// starts past the units already handed out and steps over units with no destination left or
// already queued to one.
cDataUnitEvent* tEventSendInfo::Retrieve(int32_t bufferSize) {
    if (mUnits == nullptr || mHandedOut >= mQueued - mFullyRemoved) return nullptr;
    const int32_t slots = mQueued - mHandedOut + 1;
    for (int32_t n = 0; n < slots; ++n) {
        cDataUnitEvent& unit = mUnits[(mHead + mHandedOut + n) % mCapacity];
        if (unit.GetNumAddrs() <= 0 || unit.IsQueuedToAny()) continue;
        // The search stops at an event that does not fit instead of trying a later, smaller one,
        // so the events keep their order. Nothing is counted, and the same event is offered on the
        // next call.
        if (unit.GetTotalSize() > bufferSize) {
            GM_P2P_LOG(mParent, 4, "tEventSendInfo::Retrieve cant fit anymore data. out_data_size %d, buf_size %d\n",
                       unit.GetTotalSize(), bufferSize);
            return nullptr;
        }
        ++mHandedOut;
        return &unit;
    }
    return nullptr;
}

// Frees finished units from the head only. If events 1 and 2 of three are acknowledged but event 0
// is not, nothing moves; once event 0 is acknowledged, all three leave in one call. A unit without
// destinations counts as finished, as 0 < 0 is false.
void tEventSendInfo::Advance() {
    int32_t advanced = 0;
    while (mUnits != nullptr && advanced < mQueued) {
        cDataUnitEvent& unit = mUnits[mHead];
        if (unit.GetAckCount() < unit.GetNumAddrs()) break;
        mHead = (mHead + 1) % mCapacity;
        // The guard keeps the count from going below zero when a unit leaves that was never handed
        // out, such as one whose last destination Clean took away.
        if (mHandedOut > 0) --mHandedOut;
        if (unit.GetNumAddrs() == 0 && mFullyRemoved > 0) --mFullyRemoved;
        ++advanced;
    }
    if (advanced > mQueued) dbAssertFailed("tries to remove more items than the buffer contains.", __FILE__, __LINE__);
    mQueued -= advanced;
    GM_P2P_LOG(mParent, 3, "event buffer headindex %d num_advances %d size after adv %d\n", mHead, advanced, mQueued);
}

// Takes a departed peer out of the queued events, so that none of them waits for an
// acknowledgement that cannot come.
void tEventSendInfo::Clean(const tUnitAddress& address) {
    for (int32_t n = 0; n < mQueued; ++n) {
        cDataUnitEvent& unit = mUnits[(mHead + n) % mCapacity];
        const bool hadDestinations = unit.GetNumAddrs() > 0;
        // A unit is counted when it loses its last destination, and hadDestinations keeps it from
        // being counted twice. HasData and Retrieve subtract this count, since such a unit has
        // nobody to go to.
        if (unit.RemoveAddr(address) && hadDestinations && unit.GetNumAddrs() == 0) ++mFullyRemoved;
    }
    // Advance waits until the loop is over: it moves mHead and lowers mQueued, which the loop uses
    // to find its units.
    Advance();
}

// ---- File segments ----

cNFSSendInfo::cNFSSendInfo() { FreeHandles(); }

void cNFSSendInfo::FreeHandles() {
    for (tHandleEntry& entry : mHandles) entry = tHandleEntry();
}

bool cNFSSendInfo::Init(cP2PBuffer* parent, int32_t heap, int32_t capacity, cNetworkFileSystem* fileSystem) {
    if (parent == nullptr) dbAssertFailed("parent", __FILE__, __LINE__);
    if (fileSystem == nullptr) dbAssertFailed("network_file_system", __FILE__, __LINE__);
    if (mUnits != nullptr)
        dbAssertFailed("Calling Init more than shutdown and we just leak some memory", __FILE__, __LINE__);
    mParent = parent;
    mFileSystem = fileSystem;
    // The assert above may let the code go on, so a missing file system is also refused here,
    // before anything is allocated.
    if (fileSystem == nullptr) return false;
    mUnits = AllocateUnits<cDataUnitNFS>(heap, capacity);
    if (mUnits == nullptr) return false;
    mCapacity = capacity;
    Flush();
    return true;
}

void cNFSSendInfo::Shutdown() {
    delete[] mUnits;
    mUnits = nullptr;
    mCapacity = 0;
    mHead = mHandedOut = mQueued = 0;
    FreeHandles();
}

// The handle entries are cleared with the units; counts kept from dropped segments would spoil the
// comparison of stored and acknowledged segments when a handle is used again.
void cNFSSendInfo::Flush() {
    for (int32_t n = 0; n < mCapacity; ++n) mUnits[n].Reset();
    mHead = mHandedOut = mQueued = 0;
    FreeHandles();
}

// Moves at most one segment per call from the file system into the ring. Room is checked before
// the segment is taken, because store would refuse it on a full ring and the segment would already
// be out of the file system.
void cNFSSendInfo::Pull(int32_t bufferSize, cLinkManager* links) {
    if (mFileSystem == nullptr || mUnits == nullptr || !mFileSystem->HasPendingOutboundData() || mQueued >= mCapacity)
        return;
    if (!IsOnlineCoop()) dbAssertFailed("active user is in a co-op session", __FILE__, __LINE__);
    tNFSSegment segment;
    tSendDestinations to;
    // Asks for a segment smaller than the room by PULL_OVERHEAD, which leaves space for what the
    // unit adds around the data, as Retrieve compares the unit's total size with the same room.
    bool found = mFileSystem->GetOutboundDataByLinkID(0, bufferSize - PULL_OVERHEAD, &segment);
    if (found && !gFinal && cOnlineLog::Get().GetVerboseLevel() >= 4) {
        char text[64];
        std::snprintf(text, sizeof(text), "handle %u size %u total %u", segment.mHeaderWord & 0xFF,
                      (segment.mHeaderWord & cDataUnitNFS::SEGMENT_SIZE_MASK) >> cDataUnitNFS::SEGMENT_SIZE_SHIFT,
                      segment.mTotalSize);
        GM_P2P_LOG(mParent, 4, "GetOutboundDataByLinkID out segment %s\n", text);
    }
    // Segments go to the peer of link id 0 alone, so that entry must be set in the link manager
    // before a transfer starts.
    if (found) found = links != nullptr && links->GetAddrByLinkID(0, &to.mAddrs[0]);
    if (!found) {
        dbAssertFailed("cant get addrs for data going to lose nfs (reliable data) very bad.", __FILE__, __LINE__);
        return;
    }
    to.mCount = 1;
    store(segment, to);
}

cDataUnitNFS* cNFSSendInfo::store(const tNFSSegment& segment, const tSendDestinations& to) {
    if (mUnits == nullptr) return nullptr;
    // The size is unpacked from the header word. With the handle in bits 0-7 and the size in bits
    // 9-19, the word 0xC803 gives handle 3 and 0xC803 >> 9 = 100 bytes.
    const int32_t segmentSize = static_cast<int32_t>((segment.mHeaderWord & cDataUnitNFS::SEGMENT_SIZE_MASK) >>
                                                     cDataUnitNFS::SEGMENT_SIZE_SHIFT);
    // A segment above the unit's data room could never be packed, and its endpoint would fall into Error.
    if (segmentSize > cDataUnitNFS::MAX_NFS_DATA_SIZE) {
        GM_P2P_LOG(mParent, 1, "cNFSSendInfo::store segment size %d above %d refused\n", segmentSize,
                   cDataUnitNFS::MAX_NFS_DATA_SIZE);
        return nullptr;
    }
    if (mQueued >= mCapacity) return nullptr;
    const int32_t slot = (mHead + mQueued) % mCapacity;
    cDataUnitNFS& unit = mUnits[slot];
    if (unit.GetAckCount() < unit.GetNumAddrs()) {
        dbAssertFailed("trying to store new event over an existing event", __FILE__, __LINE__);
        return nullptr;
    }
    const int32_t handle = static_cast<int32_t>(segment.mHeaderWord & 0xFF);
    // The handle comes from eight bits and so is never negative; only the upper bound needs a
    // test. Segments are counted here so that AccountAck can tell when the whole file has arrived.
    if (handle < NUM_HANDLES) {
        tHandleEntry& entry = mHandles[handle];
        if (entry.mHandle == -1) entry.mHandle = handle;
        if (segment.mLast) entry.mLastStored = 1;
        ++entry.mStored;
        GM_P2P_LOG(mParent, 3, "cNFSSendInfo::store nfs handle %d curr segment %d\n", handle, entry.mStored);
    }
    unit.Reset();
    // The payload is the segment's data plus its own header, while the size check above concerns
    // the data alone.
    unit.SetHeaderAndAddrs(to.mAddrs, to.mCount, segmentSize + cDataUnitNFS::SEGMENT_HEADER_SIZE, DATA_UNIT_NFS);
    unit.SetSegment(segment.mHeaderWord, segment.mTotalSize, segment.mData);
    ++mQueued;
    GM_P2P_LOG(mParent, 3, "cNFSSendInfo::store insert idx %d data size %d new size %d\n", slot, segmentSize, mQueued);
    LogUnitText(mParent, unit);
    return &unit;
}

// Hands out segments strictly in the order they were stored. The unit stays in the ring for its
// acknowledgement, and one that does not fit is offered again on the next call.
cDataUnitNFS* cNFSSendInfo::Retrieve(int32_t bufferSize) {
    if (mUnits == nullptr || mHandedOut >= mQueued) return nullptr;
    cDataUnitNFS& unit = mUnits[(mHead + mHandedOut) % mCapacity];
    if (unit.GetTotalSize() > bufferSize) {
        GM_P2P_LOG(mParent, 4, "cNFSSendInfo::Retrieve cant fit any more data. out_data_size %d, buf_size %d\n",
                   unit.GetTotalSize(), bufferSize);
        return nullptr;
    }
    ++mHandedOut;
    return &unit;
}

// Frees acknowledged segments from the head, stopping at the first that still waits. The units are
// not reset, so AcknowledgeUnits can still read a segment's header word after this call.
void cNFSSendInfo::Advance() {
    int32_t advanced = 0;
    while (mUnits != nullptr && advanced < mQueued) {
        cDataUnitNFS& unit = mUnits[mHead];
        if (unit.GetAckCount() < unit.GetNumAddrs()) break;
        mHead = (mHead + 1) % mCapacity;
        if (mHandedOut > 0) --mHandedOut;
        ++advanced;
    }
    mQueued -= advanced;
    GM_P2P_LOG(mParent, 3, "nfs buffer headindex %d num_advances %d size after adv %d\n", mHead, advanced, mQueued);
}

// Books one acknowledgement for the segment's handle. False means the handle is out of range or
// has no open entry; with counts false the entry is checked but not changed.
bool cNFSSendInfo::AccountAck(const cDataUnitNFS& unit, bool counts) {
    const int32_t handle = static_cast<int32_t>(unit.GetHeaderWord() & 0xFF);
    if (handle >= NUM_HANDLES || mHandles[handle].mHandle == -1) return false;
    tHandleEntry& entry = mHandles[handle];
    if (!counts) return true;
    ++entry.mAcknowledged;
    // The file is done when its last segment has been stored and the counts agree. With three
    // segments stored, the last among them, the third acknowledgement makes 3 == 3. At 2 == 2
    // without the last segment the entry stays open, as more may follow. The match relies on each
    // segment having one destination, as Pull gives it.
    if (entry.mLastStored != 0 && entry.mAcknowledged == entry.mStored) {
        GM_P2P_LOG(mParent, 3, "p2pbuffer nfs->CleanAndTrySend\n");
        if (mFileSystem != nullptr) mFileSystem->CleanAndTrySend(handle);
        // The entry is cleared so that the same handle can start a new file from zero.
        entry = tHandleEntry();
    }
    return true;
}

void cNFSSendInfo::Clean(const tUnitAddress& address) {
    for (int32_t n = 0; n < mQueued; ++n) {
        cDataUnitNFS& unit = mUnits[(mHead + n) % mCapacity];
        // A segment the peer acknowledged before it left was counted for its handle then.
        const bool acknowledged = unit.IsAckedBy(address);
        // A segment the peer never acknowledged is counted as acknowledged now, so the handle can
        // still complete and be given back to the file system after the peer has left.
        if (unit.RemoveAddr(address)) AccountAck(unit, !acknowledged);
    }
    Advance();
}

// ---- Player states ----

bool tPlayerSendInfo::Init(cP2PBuffer* parent, int32_t heap, int32_t capacity) {
    if (parent == nullptr) dbAssertFailed("parent", __FILE__, __LINE__);
    if (mPlayerDataBuffer != nullptr) dbAssertFailed("calling init more than shutdown memory leak", __FILE__, __LINE__);
    mParent = parent;
    mPlayerDataBuffer = AllocateUnits<cDataUnitPlayer>(heap, capacity);
    if (mPlayerDataBuffer == nullptr) return false;
    mPending = new (MAP_NETWORK, heap, MEM_PERM) int32_t[static_cast<size_t>(capacity)];
    if (mPending == nullptr) {
        // The unit array already exists at this point; Shutdown frees it, and deleting the null
        // mPending does nothing.
        Shutdown();
        return false;
    }
    mMaxNumPlayerData = capacity;
    Flush();
    return true;
}

void tPlayerSendInfo::Shutdown() {
    delete[] mPlayerDataBuffer;
    mPlayerDataBuffer = nullptr;
    delete[] mPending;
    mPending = nullptr;
    mMaxNumPlayerData = 0;
    Flush();
}

// Each actor has one unit, at its own index, and mPending is a ring of the indices waiting to go.
// A second Store for the same actor before the first is retrieved rewrites the unit and adds
// another entry, so both entries hand out the newer state.
cDataUnitPlayer* tPlayerSendInfo::Store(int32_t actorIndex, const tPlayerUnitState* state,
                                        const tSendDestinations& to) {
    if (mPlayerDataBuffer == nullptr) return nullptr;
    if (actorIndex < 0 || actorIndex >= mMaxNumPlayerData || IsFull()) {
        GM_P2P_LOG(mParent, 1,
                   "tPlayerSendInfo::Store a player id (%d) is out of bound. Did we increase MAX_GAME_ACTORS w/o "
                   "changing mMaxNumPlayerData %d?\n",
                   actorIndex, mMaxNumPlayerData);
        return nullptr;
    }
    if (state == nullptr) {
        GM_P2P_LOG(mParent, 1, "tPlayerSendInfo::Store playerdatabuffer Init failed\n");
        return nullptr;
    }
    // The state and the header overwrite every field of the unit.
    cDataUnitPlayer& unit = mPlayerDataBuffer[actorIndex];
    // The state goes in first because GetPayloadSize on the next line is read from the unit just
    // filled.
    unit.SetPlayer(actorIndex, *state);
    unit.SetHeaderAndAddrs(to.mAddrs, to.mCount, unit.GetPayloadSize(), DATA_UNIT_PLAYER);
    mPending[mBack] = actorIndex;
    // The index wraps at the end of the ring: with a capacity of 4, a back of 3 goes to (3 + 1) %
    // 4 = 0.
    mBack = (mBack + 1) % mMaxNumPlayerData;
    return &unit;
}

// Hands out the actor that has waited longest. Its entry is given up at once, but the unit stays
// in the array, so the caller must be done with the pointer before the next Store for that actor.
cDataUnitPlayer* tPlayerSendInfo::Retrieve(int32_t bufferSize) {
    if (mPlayerDataBuffer == nullptr || IsEmpty()) return nullptr;
    cDataUnitPlayer& unit = mPlayerDataBuffer[mPending[mFront]];
    if (unit.GetTotalSize() > bufferSize) {
        GM_P2P_LOG(mParent, 4, "tPlayerSendInfo::Retrieve cant fit anymore data. out_data_size %d, buf_size %d\n",
                   unit.GetTotalSize(), bufferSize);
        return nullptr;
    }
    mFront = (mFront + 1) % mMaxNumPlayerData;
    return &unit;
}

// ---- Prop states ----

bool cPropSendInfo::Init(cP2PBuffer* parent, int32_t heap, int32_t capacity) {
    if (parent == nullptr) dbAssertFailed("parent", __FILE__, __LINE__);
    if (mPropSendPriorityQ != nullptr) dbAssertFailed("Call init more than once. Leak memory.", __FILE__, __LINE__);
    mParent = parent;
    mPropSendPriorityQ = AllocateUnits<cDataUnitProp>(heap, capacity);
    if (mPropSendPriorityQ == nullptr) return false;
    mCapacity = capacity;
    mNumQueued = 0;
    return true;
}

void cPropSendInfo::Shutdown() {
    delete[] mPropSendPriorityQ;
    mPropSendPriorityQ = nullptr;
    mCapacity = mNumQueued = 0;
}

// Puts the prop on top of a stack. The count rises only at the end, so a record that SetProp
// refuses leaves its slot free for the next one.
cDataUnitProp* cPropSendInfo::Store(const tPropSendRecord& record, const uint8_t* data, const tSendDestinations& to) {
    if (mPropSendPriorityQ == nullptr || mNumQueued >= mCapacity) return nullptr;
    // The size must be strictly below MAX_PROP_DATA_SIZE; a record of exactly that size is
    // refused.
    if (record.mDataSize < 0 || record.mDataSize >= cDataUnitProp::MAX_PROP_DATA_SIZE) return nullptr;
    cDataUnitProp& unit = mPropSendPriorityQ[mNumQueued];
    if (!unit.SetProp(record.mType, record.mPropId, data, record.mDataSize)) return nullptr;
    unit.SetHeaderAndAddrs(to.mAddrs, to.mCount, record.mDataSize + cDataUnitProp::PROP_HEADER_SIZE, DATA_UNIT_PROP);
    ++mNumQueued;
    return &unit;
}

// Takes the prop stored last: after A, B and C, C goes first. If C does not fit, null is returned
// and A and B are not tried. The slot is free again once the count drops, so the pointer is good
// only until the next Store.
cDataUnitProp* cPropSendInfo::Retrieve(int32_t bufferSize) {
    if (mPropSendPriorityQ == nullptr || mNumQueued == 0) return nullptr;
    cDataUnitProp& unit = mPropSendPriorityQ[mNumQueued - 1];
    if (unit.GetTotalSize() > bufferSize) {
        GM_P2P_LOG(mParent, 4, "cPropSendInfo::Retrieve cant fit any more data. out_data_size %d, buf_size %d\n",
                   unit.GetTotalSize(), bufferSize);
        return nullptr;
    }
    --mNumQueued;
    return &unit;
}

// ---- Zombie states ----

bool tZombieSendInfo::Init(cP2PBuffer* parent, int32_t heap, int32_t capacity) {
    if (parent == nullptr) dbAssertFailed("parent", __FILE__, __LINE__);
    if (heap == cP2PBuffer::INVALID_HEAP_INDEX) dbAssertFailed("heap_index != INVALID_HEAP_INDEX", __FILE__, __LINE__);
    if (capacity <= 0) dbAssertFailed("mMaxZombiePriorityQLen > 0", __FILE__, __LINE__);
    mParent = parent;
    // The two asserts above need no return of their own: AllocateUnits refuses the same values,
    // and Init then returns false.
    mUnits = AllocateUnits<cDataUnitZombie>(heap, capacity);
    if (mUnits == nullptr) return false;
    mMaxZombiePriorityQLen = capacity;
    mNumZombies = 0;
    return true;
}

void tZombieSendInfo::Shutdown() {
    delete[] mUnits;
    mUnits = nullptr;
    mMaxZombiePriorityQLen = mNumZombies = 0;
}

// Works as a stack like the props, but takes its payload size from the unit, so SetZombie must
// come before the header.
cDataUnitZombie* tZombieSendInfo::Store(int32_t zombieId, const tZombieDeadReckonSnapshot& record,
                                        const tSendDestinations& to) {
    if (mUnits == nullptr) return nullptr;
    if (mNumZombies >= mMaxZombiePriorityQLen) {
        GM_P2P_LOG(mParent, 1, "Zombie send priority q is full mNumZombies %d\n", mNumZombies);
        return nullptr;
    }
    cDataUnitZombie& unit = mUnits[mNumZombies];
    unit.SetZombie(zombieId, record);
    unit.SetHeaderAndAddrs(to.mAddrs, to.mCount, unit.GetSize(), DATA_UNIT_ZOMBIE);
    ++mNumZombies;
    GM_P2P_LOG(mParent, 4, "tZombieSendInfo::Store after mNumZombies %d\n", mNumZombies);
    return &unit;
}

// The zombie stored last goes out first, and one that does not fit stays on top. As with props,
// the next Store may overwrite the returned unit.
cDataUnitZombie* tZombieSendInfo::Retrieve(int32_t bufferSize) {
    if (mUnits == nullptr || mNumZombies == 0) return nullptr;
    cDataUnitZombie& unit = mUnits[mNumZombies - 1];
    if (unit.GetTotalSize() > bufferSize) {
        GM_P2P_LOG(mParent, 4, "tZombieSendInfo::Retrieve cant fit data. out_data_size %d, buf_size %d\n",
                   unit.GetTotalSize(), bufferSize);
        return nullptr;
    }
    --mNumZombies;
    return &unit;
}

// ---- Voice ----

bool cVoiceSendInfo::Init(cP2PBuffer* parent, int32_t heap, int32_t capacity) {
    if (parent == nullptr) dbAssertFailed("parent", __FILE__, __LINE__);
    if (mVoiceDataQueue != nullptr) dbAssertFailed("Call init more than once. Leak memory.", __FILE__, __LINE__);
    mParent = parent;
    mVoiceDataQueue = AllocateUnits<cDataUnitVoice>(heap, capacity);
    if (mVoiceDataQueue == nullptr) return false;
    mCapacity = capacity;
    Flush();
    return true;
}

void cVoiceSendInfo::Shutdown() {
    delete[] mVoiceDataQueue;
    mVoiceDataQueue = nullptr;
    mCapacity = mNumVoice = mHeadIdx = 0;
}

void cVoiceSendInfo::Flush() {
    for (int32_t n = 0; n < mCapacity; ++n) mVoiceDataQueue[n].Reset();
    mNumVoice = mHeadIdx = 0;
}

// Adds the record at the tail of a ring, so voice leaves in the order it was spoken into the
// store. A failed SetVoice returns before the count rises and leaves the queue unchanged.
cDataUnitVoice* cVoiceSendInfo::Store(const tVoiceRecord& record, int32_t dataSize, const tSendDestinations& to) {
    if (mVoiceDataQueue == nullptr || mNumVoice >= mCapacity) return nullptr;
    // A unit the traffic can never hand out would stay at the head and hold every later one back.
    if (dataSize < 0 || dataSize > MAX_DATA_SIZE) {
        GM_P2P_LOG(mParent, 1, "cVoiceSendInfo::Store data_size %d above %d refused\n", dataSize, MAX_DATA_SIZE);
        return nullptr;
    }
    const int32_t slot = (mNumVoice + mHeadIdx) % mCapacity;
    cDataUnitVoice& unit = mVoiceDataQueue[slot];
    unit.Reset();
    if (!unit.SetVoice(record.mSenderId, record.mMusterIds, record.mData, dataSize)) return nullptr;
    unit.SetHeaderAndAddrs(to.mAddrs, to.mCount, dataSize + cDataUnitVoice::VOICE_HEADER_SIZE, DATA_UNIT_VOICE);
    ++mNumVoice;
    GM_P2P_LOG(mParent, 4, "cVoiceSendInfo::Store idx %d, data_size %d, num_voice %d\n", slot, dataSize, mNumVoice);
    return &unit;
}

// Takes the oldest record and frees its slot at once, as voice is not kept for an acknowledgement.
// With a capacity of 8, a head of 7 moves to 0. The unit can be read until a later Store comes
// round to its slot.
cDataUnitVoice* cVoiceSendInfo::Retrieve(int32_t bufferSize) {
    GM_P2P_LOG(mParent, 4, "cVoiceSendInfo::Retrieve\n");
    if (mVoiceDataQueue == nullptr || mNumVoice == 0) return nullptr;
    cDataUnitVoice& unit = mVoiceDataQueue[mHeadIdx];
    if (unit.GetTotalSize() > bufferSize) {
        GM_P2P_LOG(mParent, 4, "\tcant fit any more data. out_data_size %d, buf_size %d\n", unit.GetTotalSize(),
                   bufferSize);
        return nullptr;
    }
    --mNumVoice;
    mHeadIdx = (mHeadIdx + 1) % mCapacity;
    GM_P2P_LOG(mParent, 4, "\tretrieve data success out_data_size %d, mHeadIdx %d, mNumVoice %d\n", unit.GetTotalSize(),
               mHeadIdx, mNumVoice);
    return &unit;
}

// ---- The buffer ----

cP2PBuffer::cP2PBuffer(const tInit& init) : mInit(init) {
    const int32_t heap = init.mHeap;
    // The chain stops at the first store that fails, and the buffer then goes to STATE_INACTIVE,
    // where GetSendData hands out nothing. Success does not set STATE_INITIALIZED: that takes a
    // separate SetState before units can flow.
    const bool made = mZombieSendInfo.Init(this, heap, init.mZombieCapacity) &&
                      mNFSSendInfo.Init(this, heap, init.mNFSCapacity, init.mNetworkFileSystem) &&
                      mEventSendInfo.Init(this, heap, init.mEventCapacity) &&
                      mPlayerSendInfo.Init(this, heap, init.mPlayerCapacity) &&
                      mPropSendInfo.Init(this, heap, init.mPropCapacity) &&
                      mVoiceSendInfo.Init(this, heap, init.mVoiceCapacity);
    if (!made) SetState(STATE_INACTIVE);
}

cP2PBuffer::~cP2PBuffer() {
    mZombieSendInfo.Shutdown();
    mNFSSendInfo.Shutdown();
    mEventSendInfo.Shutdown();
    mPlayerSendInfo.Shutdown();
    mPropSendInfo.Shutdown();
    mVoiceSendInfo.Shutdown();
}

const char* cP2PBuffer::GetStateName(int32_t state) {
    return state >= 0 && state < NUM_STATES ? STATE_NAMES[state] : "Unknown";
}

void cP2PBuffer::Log(int32_t level, const char* format, ...) const {
    // The level is tested again here because some callers, such as the event store's refusal of
    // empty data, call Log without the macros.
    if (gFinal || level > cOnlineLog::Get().GetVerboseLevel() || !cOnlineLog::Get().WantsLines()) return;
    va_list arguments;
    va_start(arguments, format);
    PrintObjectLineV("[p2pbuffer]", format, arguments);
    va_end(arguments);
}

void cP2PBuffer::SetState(int32_t state) {
    if (state < 0 || state >= NUM_STATES) {
        dbAssertFailed("SetState access out of bound", __FILE__, __LINE__);
        return;
    }
    // Logged before the assignment, while mState still holds the old state.
    GM_P2P_SELF_LOG(2, "%s -> %s\n", GetStateName(mState), GetStateName(state));
    mState = state;
}

void cP2PBuffer::Flush() {
    GM_P2P_SELF_LOG(1, "Flush\n");
    mEventSendInfo.Flush();
    mNFSSendInfo.Flush();
    mVoiceSendInfo.Flush();
    mPlayerSendInfo.Flush();
    mPropSendInfo.Flush();
    mZombieSendInfo.Flush();
    // After a flush nothing is handed out, and late acknowledgements for the dropped units are
    // ignored, until the state is set to STATE_INITIALIZED again.
    SetState(STATE_ALLOCATED);
}

// Looks at the stores without regard to mState, so it can be true while GetSendData still gives
// nothing.
bool cP2PBuffer::HasData(int32_t kind) const {
    switch (kind) {
        // Events handed out and those without destinations do not count: with 5 queued, 2 handed
        // out and 1 fully removed, 2 < 4 means there is data.
        case DATA_UNIT_EVENT: return mEventSendInfo.mHandedOut < mEventSendInfo.mQueued - mEventSendInfo.mFullyRemoved;
        case DATA_UNIT_NFS:
            // A segment still in the file system counts too, as GetSendData pulls it into the ring
            // before retrieving.
            return (mInit.mNetworkFileSystem != nullptr && mInit.mNetworkFileSystem->HasPendingOutboundData()) ||
                   mNFSSendInfo.HasQueued();
        case DATA_UNIT_PLAYER: return !mPlayerSendInfo.IsEmpty();
        case DATA_UNIT_PROP: return mPropSendInfo.GetNumQueued() != 0;
        case DATA_UNIT_ZOMBIE: return mZombieSendInfo.mNumZombies != 0;
        case DATA_UNIT_VOICE: return mVoiceSendInfo.GetNumVoice() != 0;
        default: return false;
    }
}

bool cP2PBuffer::HasAnyData() const {
    for (int32_t kind = 0; kind < NUM_DATA_UNIT_KINDS; ++kind)
        if (HasData(kind)) return true;
    return false;
}

namespace {

// The unit and its size asked of its own class: a unit per call, many a frame, and no call through the
// table for the size.
template <typename tUnit>
[[gnu::always_inline]] inline cDataUnit* Found(tUnit* unit, int32_t* total) {
    *total = unit != nullptr ? unit->GetTotalSize() : 0;
    return unit;
}

}  // namespace

// The result is false only for an unknown kind in STATE_INITIALIZED. True with a null unit and
// size 0 means that nothing waits, that the next unit does not fit, or that the buffer is in
// another state.
bool cP2PBuffer::GetSendData(int32_t kind, int32_t bufferSize, cDataUnit** unit, int32_t* size) {
    cDataUnit* found = nullptr;
    int32_t total = 0;
    bool ok = true;
    if (mState == STATE_INITIALIZED) {
        switch (kind) {
            case DATA_UNIT_EVENT: found = Found(mEventSendInfo.Retrieve(bufferSize), &total); break;
            case DATA_UNIT_NFS:
                // Pull comes first so that a segment taken from the file system can leave in this
                // same call when the ring was empty.
                mNFSSendInfo.Pull(bufferSize, mInit.mLinkManager);
                found = Found(mNFSSendInfo.Retrieve(bufferSize), &total);
                GM_P2P_SELF_LOG(4, "GetOutboundDataByLinkID mNFSSendInfo.Retrieve out_data_size %d\n", total);
                break;
            case DATA_UNIT_PLAYER: found = Found(mPlayerSendInfo.Retrieve(bufferSize), &total); break;
            case DATA_UNIT_PROP: found = Found(mPropSendInfo.Retrieve(bufferSize), &total); break;
            case DATA_UNIT_ZOMBIE: found = Found(mZombieSendInfo.Retrieve(bufferSize), &total); break;
            case DATA_UNIT_VOICE: found = Found(mVoiceSendInfo.Retrieve(bufferSize), &total); break;
            default: ok = false; break;
        }
    }
    if (unit != nullptr) *unit = found;
    if (size != nullptr) *size = total;
    GM_P2P_SELF_LOG(4, "GetSendData %s, buffer_size %d, out_data_size %d\n", GetDataUnitKindName(kind), bufferSize,
                    total);
    return ok;
}

void cP2PBuffer::OnUnitsAcknowledged(const tUnitAddress& from, cDataUnit* const* units, int32_t count) {
    AcknowledgeUnits(from, units, count);
}

// Applies one peer's acknowledgements to the two reliable stores; units of other kinds are passed
// over, as their stores released them on retrieval. False comes back at the first segment whose
// handle is not open, and the units after it are not handled.
bool cP2PBuffer::AcknowledgeUnits(const tUnitAddress& from, cDataUnit* const* units, int32_t count) {
    if (mState != STATE_INITIALIZED || units == nullptr) return true;
    for (int32_t n = 0; n < count; ++n) {
        cDataUnit* unit = units[n];
        if (unit == nullptr) continue;
        if (unit->GetType() == DATA_UNIT_EVENT) {
            static_cast<cDataUnitEvent*>(unit)->AddAck(from);
            mEventSendInfo.Advance();
        } else if (unit->GetType() == DATA_UNIT_NFS) {
            cDataUnitNFS* segment = static_cast<cDataUnitNFS*>(unit);
            // AddAck tells whether this acknowledgement counts. The result is kept so that a
            // repeated one does not raise the handle's total.
            const bool counts = segment->AddAck(from);
            // The ring is advanced before the accounting, so a finished segment has already given
            // its slot back when CleanAndTrySend runs.
            mNFSSendInfo.Advance();
            if (!mNFSSendInfo.AccountAck(*segment, counts)) return false;
        }
    }
    return true;
}

// Touches only the events and segments, the two kinds that wait for acknowledgements and would be
// held up by a peer that is gone.
void cP2PBuffer::CleanDataToAddr(const tUnitAddress& address) {
    GM_P2P_SELF_LOG(0, "cP2PBuffer::CleanDataToAddr %u.%u.%u.%u:%d\n", address.mAddress >> 24,
                    (address.mAddress >> 16) & 0xFF, (address.mAddress >> 8) & 0xFF, address.mAddress & 0xFF,
                    address.mPort);
    mEventSendInfo.Clean(address);
    mNFSSendInfo.Clean(address);
}

// Drops waiting player, prop and zombie states. Voice stays queued, as do the events and segments,
// and the state does not change.
void cP2PBuffer::DiscardUnreliableData() {
    mPlayerSendInfo.Flush();
    mPropSendInfo.Flush();
    mZombieSendInfo.Flush();
}

int32_t cP2PBuffer::GetStatsText(char* text, int32_t capacity) const {
    if (text == nullptr || capacity <= 0) return 0;
    const int32_t written =
        std::snprintf(text, static_cast<size_t>(capacity), "event %d/%d/%d, nfs %d/%d/%d", mEventSendInfo.mHandedOut,
                      mEventSendInfo.mQueued, mEventSendInfo.mCapacity, mNFSSendInfo.GetHandedOut(),
                      mNFSSendInfo.GetQueued(), mNFSSendInfo.GetCapacity());
    // snprintf returns the length the full text would need, so a cut text reports what was stored
    // instead: 23 characters into a capacity of 16 give 15. An encoding error gives 0.
    return written < 0 ? 0 : (written >= capacity ? capacity - 1 : written);
}
