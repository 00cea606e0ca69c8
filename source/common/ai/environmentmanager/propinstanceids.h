// Prop instance ids: the name every machine of a session gives the same prop. An id holds its owner
// (a user player 0 to 3, or 4 for props every machine makes by itself) in bits 13-15 and a raw id of
// 0 to 8191 below. Ids of destroyed props come back for reuse through one ring per player, once every
// machine has said it no longer holds the prop, so that all machines hand out the same ids.
#pragma once

#include <cstdint>

constexpr int32_t USER_PLAYER_FIRST_ENUM = 0;
constexpr int32_t USER_PLAYER_LAST_ENUM = 4;
constexpr int32_t PROP_SHARED_OWNER = 4;
constexpr int32_t PROP_MAX_RAW_INSTANCE_ID = 8191;
// A prop a zone streamed in: the low 30 bits index the streamed prop definitions, no allocation here.
constexpr int32_t PROP_STREAMED_INSTANCE_ID_BIT = 0x40000000;

// Owner and raw id in 16 bits; an owner outside 0 to 4 or a raw id above 8191 asserts and is masked.
int32_t MakePropInstanceId(int32_t owner, int32_t raw);
// Bits 13-15 of an id; a value above 4 counts as 0.
int32_t GetPropInstanceIdOwner(int32_t id);
// The two-letter name of an owner in log lines: "U1" to "U4", "UN" for owner 4, "bad" otherwise.
const char* NetUserName(int32_t owner);

class cPropInstanceIds {
public:
    static constexpr int32_t NUM_USER_PLAYERS = 4;
    static constexpr int32_t RECYCLE_QUEUE_SIZE = 170;
    static constexpr int32_t MAX_PENDING_FREED_IDS = 160;
    // A ring is popped only while it holds more than this many ids.
    static constexpr int32_t RECYCLE_RESERVE = 8;
    static constexpr int32_t MAX_SYNC_ENTRIES = 64;
    enum : int32_t { ACTION_FREED = 0, ACTION_RELEASED = 1, ACTION_RECYCLE = 2 };

    cPropInstanceIds() { ResetInstanceIds(0, true); }
    virtual ~cPropInstanceIds() = default;

    // Counters, rings and the shared counter at 0, nothing pending.
    void ResetInstanceIds(int32_t localPlayerIndex, bool reportFreedIds);

    // The raw id the next AllocateDynamicInstanceId(owner) hands out, changing nothing (unless a live prop
    // holds that id, which the allocation passes over).
    int32_t PeekNextInstanceId(int32_t owner) const;
    // The next id of an owner: owner 4 the shared counter; a player's recycled id while its ring
    // holds more than 8, else its counter. -1 for an owner outside 0 to 4.
    int32_t AllocateDynamicInstanceId(int32_t owner);
    int32_t AllocateLocalInstanceId() { return AllocateDynamicInstanceId(mLocalPlayerIndex); }
    int32_t AllocateSharedInstanceId() { return AllocateDynamicInstanceId(PROP_SHARED_OWNER); }
    // A new id of the same owner as the given one (a prop replaced by another).
    int32_t AllocateInstanceIdLike(int32_t currentId);
    // Claims an id that this or another machine allocated; desyncs are reported, the id is always
    // returned.
    int32_t AllocateInstanceId(int32_t owner, int32_t raw);
    // A destroyed prop's id: the owner starts its return, any other machine releases it.
    void FreeInstanceId(int32_t id);
    // The PropIDFreed exchange (freed by the owner, released by every machine, recycled by the owner).
    void PropIDFreedCallback(int32_t action, int32_t propId);
    // RecycleQueueSync from a peer: one player's front and back index, counter and entries. Every
    // value is checked first; a record that does not fit changes nothing and answers false.
    bool RecycleQueueSyncCallback(int32_t player, int32_t frontIndex, int32_t backIndex, int32_t nextRawId,
                                  int32_t entryCount, const int32_t* entries);

    // A joining machine takes a player's whole ring from the host: every value is checked first; a
    // ring that does not fit changes nothing and answers false.
    bool SetRecycleRing(int32_t player, int32_t frontIndex, int32_t backIndex, int32_t nextRawId,
                        const int32_t (&entries)[RECYCLE_QUEUE_SIZE]);

    void InstanceIDRecycleQueuePush(int32_t id);
    int32_t InstanceIDRecycleQueuePop(int32_t owner);
    int32_t GetRecycleQueueLength(int32_t owner) const;

    int32_t GetLocalPlayerIndex() const { return mLocalPlayerIndex; }
    void SetLocalPlayerIndex(int32_t index) { mLocalPlayerIndex = index; }
    bool GetReportFreedInstanceIds() const { return mReportFreedInstanceIds; }
    void SetReportFreedInstanceIds(bool report) { mReportFreedInstanceIds = report; }
    int32_t GetNextRawInstanceId(int32_t owner) const;
    int32_t GetRecycleFrontIndex(int32_t owner) const { return IsUserPlayer(owner) ? mRecycleFrontIndex[owner] : 0; }
    int32_t GetRecycleBackIndex(int32_t owner) const { return IsUserPlayer(owner) ? mRecycleBackIndex[owner] : 0; }
    int32_t GetRecycleEntry(int32_t owner, int32_t slot) const;
    // How many releases the owner still waits for, summed over the pending entries of the id; -1
    // when the id is not pending.
    int32_t GetPendingFreedCount(int32_t id) const;

protected:
    // What the exchange needs of its environment: sending a PropIDFreed event, whether this machine
    // holds a prop with an id, the machines in the session and desync reports.
    virtual void SendPropIDFreed(int32_t action, int32_t id, int32_t routingMode) = 0;
    virtual bool HasPropWithInstanceId(int32_t id) = 0;
    virtual int32_t GetSessionPlayers() = 0;
    virtual void ReportDesync(const char* text) = 0;

private:
    static bool IsUserPlayer(int32_t owner) { return owner >= 0 && owner < NUM_USER_PLAYERS; }
    static int32_t NextRaw(int32_t raw) { return raw + 1 > PROP_MAX_RAW_INSTANCE_ID ? 0 : raw + 1; }
    // The counter's next raw id that no live prop of the owner holds; the counter moves past it.
    int32_t TakeCounterRaw(int32_t owner, int32_t& counter);

    int32_t mNextRawInstanceId[NUM_USER_PLAYERS] = {};
    int32_t mLocalPlayerIndex = 0;
    int32_t mSharedNextRawInstanceId = 0;
    bool mReportFreedInstanceIds = true;
    int32_t mRecycleQueue[NUM_USER_PLAYERS][RECYCLE_QUEUE_SIZE] = {};
    int32_t mRecycleFrontIndex[NUM_USER_PLAYERS] = {};
    // Always 0 to 169: a push wraps it at once.
    int32_t mRecycleBackIndex[NUM_USER_PLAYERS] = {};
    int32_t mPendingFreedIds[MAX_PENDING_FREED_IDS] = {};
    int32_t mPendingFreedCounts[MAX_PENDING_FREED_IDS] = {};
};
