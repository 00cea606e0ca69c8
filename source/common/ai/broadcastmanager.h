// The broadcast manager: the one way out for every broadcast event (stamped with the sending user and
// its sequence number, traced, handed to the game object's dispatch), the per-user sequence numbers
// the dispatch checks, the handler table by type that received events are dispatched through, the
// two batches that carry many zombie destructions or mission actions in one event, and the traffic
// counters and optional rate meters of both directions.
#pragma once

#include <cstdint>

#include "source/common/ai/aiinterface.h"
#include "source/common/core/broadcastevents.h"

class cScene;
class cZombieInfo;

// Events per second over one-second buckets: the last ten make the average; the peak is forgotten
// after the reset interval.
class cRateMeter {
public:
    static constexpr int32_t NUM_BUCKETS = 10;
    static constexpr uint32_t INTERVAL_MS = 1000;

    void Setup(const char* label, int32_t capacity, uint32_t resetIntervalMs);
    void Reset();
    void Add(uint32_t count = 1) { mCount += count; }
    void Tick(uint32_t elapsedMicroseconds);

    const char* GetLabel() const { return mLabel; }
    int32_t GetCapacity() const { return mCapacity; }
    uint32_t GetResetInterval() const { return mResetIntervalMs; }
    float GetRate() const { return mRate; }
    float GetPeak() const { return mPeak; }
    float GetMinimum() const { return mMinimum; }
    float GetAverage() const { return mAverage; }
    uint32_t GetPeakTimeMs() const { return mPeakTimeMs; }

private:
    char mLabel[16] = {};
    int32_t mCapacity = 0;
    uint32_t mResetIntervalMs = 0;
    uint32_t mCount = 0;
    uint32_t mMicroseconds = 0;  // below one millisecond, carried to the next tick
    uint32_t mIntervalMs = 0;
    uint32_t mSincePeakResetMs = 0;
    uint32_t mTimeMs = 0;
    float mRate = 0.0f;
    float mPeak = 0.0f;
    uint32_t mPeakTimeMs = 0;
    float mMinimum = 0.0f;
    bool mHasMinimum = false;
    float mBuckets[NUM_BUCKETS] = {};
    int32_t mNextBucket = 0;
    int32_t mFilledBuckets = 0;
    float mAverage = 0.0f;
};

// The event statistics record: the totals and one record per event type in each direction (0 sent,
// 1 received), each with its rate meter (the totals' meter counts bytes, a type's counts events). The
// manager makes it only when "online_display_event_metrics" is on as it is built; without it nothing
// is counted.
class cBroadcastStats {
public:
    static constexpr int32_t GLOBAL_CAPACITY = 100;
    static constexpr int32_t TYPE_CAPACITY = 2000;
    static constexpr uint32_t WINDOW_MS = 10000;
    struct tTotals {
        int32_t mEvents = 0;
        int32_t mBytes = 0;
    };
    struct tTypeRecord {
        int32_t mType = 0;
        int32_t mEvents = 0;
        int32_t mBytes = 0;
    };

    cBroadcastStats() { Reset(); }
    // Counts and bytes to 0, every meter started over; each type record names its type.
    void Reset();
    // One event of the type and size in the direction; a type outside the table counts in the totals only.
    void Record(int32_t direction, int32_t type, int32_t bytes);
    void Tick(uint32_t elapsedMicroseconds);

    tTotals mTotals[2];
    tTypeRecord mTypeRecords[2][NUM_BROADCAST_EVENT_TYPES];
    cRateMeter mGlobal[2];                            // sent, received
    cRateMeter mTypes[2][NUM_BROADCAST_EVENT_TYPES];  // sent, received; labelled by type number
};

class cBroadcastManager : public cAIInterface {
public:
    static constexpr int32_t NUM_USERS = 4;
    static constexpr int32_t TRACE_BUFFER_SIZE = 2048;
    using tHandler = void (*)(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event);

    // Fills the handler table and makes the statistics record when it is asked for.
    explicit cBroadcastManager(cScene* owner);
    ~cBroadcastManager() override;
    cBroadcastManager(const cBroadcastManager&) = delete;
    cBroadcastManager& operator=(const cBroadcastManager&) = delete;

    // Clears both batches; the sequence numbers stay until ResetSequences.
    void Init() override;
    void Update(float) override {}
    // A cinematic that releases actors frees them from the zombies holding them as it starts, and
    // as it ends places the zombie in front of the player and lifts a player who went down.
    void OnCinematicStart(const cCinematic* cinematic) override;
    void OnCinematicEnd(const cCinematic* cinematic) override;

    // Creates the zombie a filled creation event asks for and sends the event; null, sending
    // nothing, when no zombie was made or a host-only creation is asked of a client.
    cZombieInfo* CreateZombie(cCreateZombieBroadcastEvent& event, const char* sourceFile, int32_t line);
    // While CreateZombie sends its event, the zombie it made: the local delivery takes it rather
    // than making a second.
    cZombieInfo* GetZombieBeingSent() const { return mZombieBeingSent; }

    // Sends one event: Skip-Completely and a refusing CanSend drop it; every other event is stamped
    // with the local user and its sequence number, traced, and handed to the game object's dispatch,
    // which delivers it here before this returns when its routing keeps it local.
    void Broadcast(cBroadcastEvent& event, const char* sourceFile, int32_t line);
    // A received or locally delivered event: to the handler of the envelope's type, if any.
    void Dispatch(const tBroadcastMessage& envelope, cBroadcastEvent* event);
    tHandler GetHandler(int32_t type) const;
    // Tests put an observer in a type's place.
    void SetHandler(int32_t type, tHandler handler);
    // Tests see every event as its sender built it, before it is packed: the fields of the classes
    // whose fields do not travel yet are seen only here.
    using tSendObserver = void (*)(cScene* scene, const cBroadcastEvent& event);
    void SetSendObserver(tSendObserver observer) { mSendObserver = observer; }

    // -1 for a user outside 0..3 or outside the session; IncrementSequence wraps from 63 to 0 and is
    // false for such a user, whose number does not change.
    int32_t GetSequence(int32_t user) const;
    bool IncrementSequence(int32_t user);
    void ResetSequences();
    void SetUserInSession(int32_t user, bool inSession);

    // Once a frame: a full destroy batch goes out; the statistics' meters step.
    void UpdateFrame();
    // Sends what the destroy batch holds, then clears it.
    void FlushPendingEvent();
    // Sends what the mission-action batch holds. Its local delivery clears it; when there is none
    // (the batch's handler did not run) it is cleared here, so no action is sent twice.
    void FlushPendingMissionActions();

    // The batches live for the whole program. Appending copies the record; false when full.
    static cBulkDestroyZombieBroadcastEvent& GetDestroyBatch();
    static cBulkMissionActionExecuteBroadcastEvent& GetMissionActionBatch();
    static bool AppendDestroyZombie(const cDestroyZombieBroadcastEvent& event);
    static bool AppendMissionAction(const cMissionActionExecuteBroadcastEvent& event);
    static void ClearDestroyBatch();
    static void ClearMissionActionBatch();
    // The largest trace dump seen by any manager, in bytes.
    static int32_t GetLargestTraceLength();

    // The game object's event path counts each event sent (direction 0) or received (1); nothing
    // without the statistics record.
    void CountEventStats(int32_t direction, int32_t type, int32_t bytes);
    const cBroadcastStats* GetStats() const { return mStats; }

    // A new level starts the zombies' fallback spawn position over at the origin.
    void ResetFallbackSpawnPosition() { mFallbackSpawnPosition = COORD3(0.0f, 0.0f, 0.0f); }

private:
    void Trace(cBroadcastEvent& event, const char* sourceFile, int32_t line);

    cScene* mOwner;
    tSendObserver mSendObserver = nullptr;
    tHandler mHandlers[NUM_BROADCAST_EVENT_TYPES] = {};
    int32_t mSequences[NUM_USERS] = {};
    bool mUserInSession[NUM_USERS] = {true, true, true, true};
    cBroadcastStats* mStats = nullptr;
    int64_t mLastMeterTick = 0;
    // Where a zombie goes when the spawn finder has no point; it moves on 2 along x each time.
    COORD3 mFallbackSpawnPosition{0.0f, 0.0f, 0.0f};
    cZombieInfo* mZombieBeingSent = nullptr;
};

// The table every broadcast manager is built with: one handler per type, the shared empty handler
// for the types that carry nothing to do, and a logging stand-in for each type whose work is not
// built yet.
void RegisterBroadcastHandlers(cBroadcastManager::tHandler (&table)[NUM_BROADCAST_EVENT_TYPES]);
// The shared empty handler, and whether a type still holds its stand-in.
void EmptyBroadcastHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event);
bool IsStandInBroadcastHandler(cBroadcastManager::tHandler handler);

// Sends a sync point of the type that completes under this machine's token, through the scene's
// broadcast manager; false, with nothing sent, when the scene has none (the caller completes it).
bool BroadcastSyncPoint(cScene* scene, int32_t type, uint32_t token, const char* sourceFile, int32_t line);
