// The broadcast manager's sending side, sequences, batches, statistics and rate meters.
#include "source/common/ai/broadcastmanager.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/core/config.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"

namespace {

// These globals are shared by every manager, so Init on one manager also empties what was gathered
// through another.
cBulkDestroyZombieBroadcastEvent gDestroyBatch;
cBulkMissionActionExecuteBroadcastEvent gMissionActionBatch;
// Counts the mission-action batch's clearings, so a flush can tell whether its delivery cleared it.
uint32_t gMissionActionBatchClears = 0;
int32_t gLargestTraceLength = 0;

// The part of a source path after its last slash or backslash.
const char* LastPathComponent(const char* path) {
    // The result points into the given string and copies nothing: "a/b\c.cpp" gives "c.cpp", and a
    // path without a separator comes back whole.
    if (!path) return "";
    const char* last = path;
    for (const char* c = path; *c; ++c) {
        if (*c == '/' || *c == '\\') last = c + 1;
    }
    return last;
}

}  // namespace

// ---- Rate meters ----

void cRateMeter::Setup(const char* label, int32_t capacity, uint32_t resetIntervalMs) {
    // A label longer than 15 characters is cut to fit, with its terminator kept.
    std::snprintf(mLabel, sizeof(mLabel), "%s", label ? label : "");
    mCapacity = capacity;
    mResetIntervalMs = resetIntervalMs;
    Reset();
}

// Clears the measurements only; the label, capacity and reset interval from Setup stay.
void cRateMeter::Reset() {
    mCount = 0;
    mMicroseconds = 0;
    mIntervalMs = 0;
    mSincePeakResetMs = 0;
    mTimeMs = 0;
    mRate = 0.0f;
    mPeak = 0.0f;
    mPeakTimeMs = 0;
    mMinimum = 0.0f;
    mHasMinimum = false;
    for (float& bucket : mBuckets) bucket = 0.0f;
    mNextBucket = 0;
    mFilledBuckets = 0;
    mAverage = 0.0f;
}

void cRateMeter::Tick(uint32_t elapsedMicroseconds) {
    // Whole milliseconds are moved out and the rest waits for the next tick. Two ticks of 16667
    // give 16 ms with 667 left, then 17 ms with 334 left. Dropping the rest would make the meter's
    // clock run slow and its rates read high.
    mMicroseconds += elapsedMicroseconds;
    const uint32_t milliseconds = mMicroseconds / 1000;
    mMicroseconds %= 1000;
    mTimeMs += milliseconds;
    mIntervalMs += milliseconds;
    mSincePeakResetMs += milliseconds;
    // A reset interval of 0 keeps the peak for good. This runs before the interval is closed, so a
    // rate completed in the same tick becomes the new peak instead of being wiped.
    if (mResetIntervalMs && mSincePeakResetMs >= mResetIntervalMs) {
        mSincePeakResetMs = 0;
        mPeak = 0.0f;
    }
    if (mIntervalMs < INTERVAL_MS) return;
    // Divides by the time that really passed, which can exceed one second: 30 events over 1500 ms
    // give 20 per second. A long tick closes one interval, not several.
    mRate = static_cast<float>(mCount) * 1000.0f / static_cast<float>(mIntervalMs);
    mCount = 0;
    mIntervalMs = 0;
    if (mRate > mPeak) {
        mPeak = mRate;
        mPeakTimeMs = mTimeMs;
    }
    // The flag is needed because the minimum starts at 0, which no rate could go below. The peak's
    // reset does not touch the minimum.
    if (!mHasMinimum || mRate < mMinimum) {
        mMinimum = mRate;
        mHasMinimum = true;
    }
    mBuckets[mNextBucket] = mRate;
    mNextBucket = (mNextBucket + 1) % NUM_BUCKETS;
    if (mFilledBuckets < NUM_BUCKETS) ++mFilledBuckets;
    float sum = 0.0f;
    // Until the ring is full the filled buckets are the first ones, so rates of 10, 20 and 30
    // average 20 and the empty buckets do not pull it down. Once it is full, the order does not
    // matter to the sum.
    for (int32_t i = 0; i < mFilledBuckets; ++i) sum += mBuckets[i];
    mAverage = sum / static_cast<float>(mFilledBuckets);
}

// ---- Construction ----

cBroadcastManager::cBroadcastManager(cScene* owner) : mOwner(owner) {
    // Done before the early return below, so the table is filled whether or not statistics are on.
    RegisterBroadcastHandlers(mHandlers);
    if (!gConfig.online_display_event_metrics) return;
    mStats = new (MAP_NETWORK, 0, MEM_PERM) cBroadcastStats;
    if (!mStats) {
        dbLog("cBroadcastManager: no memory for the event statistics\n");
        return;
    }
    // Starts the clock here, so that the first UpdateFrame measures from construction and not from
    // timer value 0.
    mLastMeterTick = ReadTimer();
}

cBroadcastManager::~cBroadcastManager() { delete mStats; }

void cBroadcastManager::Init() {
    ClearDestroyBatch();
    ClearMissionActionBatch();
}

// ---- Sending ----

void cBroadcastManager::Broadcast(cBroadcastEvent& event, const char* sourceFile, int32_t line) {
    if (event.mRoutingMode == BROADCAST_SKIP_COMPLETELY) return;
    // A refusal is not always a loss: the batched classes return false once their record has been
    // copied into a batch, which travels later as one event. Such a record uses up no sequence
    // number of its own.
    if (!event.CanSend(mOwner)) return;
    const int32_t localUser = mOwner ? mOwner->GetLocalUserPlayer() : 0;
    cGame* game = cGame::Instance();
    const bool networkEnabled = game && game->AreNetworkEventsEnabled();
    // These two types take a sequence number even while network events are turned off.
    const bool special =
        event.mBroadcastType == BROADCAST_TYPE_SYNC_POINT || event.mBroadcastType == BROADCAST_TYPE_HOST_BOOT;
    // Only what travels uses up a number: the peers count what they receive.
    if (event.ShouldSendToNetwork(IsHostOrOffline()) && (networkEnabled || special)) IncrementSequence(localUser);
    // Every event carries its sender, so a handler's test for this machine's own events holds for
    // local ones as well; a user without a number stores 63.
    const int32_t sequence = GetSequence(localUser);
    // The number is advanced before it is read, so the first travelling event after ResetSequences
    // carries 1. An event that stays local repeats the current number.
    event.StampHeader(localUser & 3, sequence < 0 ? BROADCAST_SEQUENCE_COUNT - 1 : sequence);

    Trace(event, sourceFile, line);
    if (mSendObserver != nullptr) mSendObserver(mOwner, event);

    tBroadcastMessage envelope;
    envelope.Init(event.mBroadcastType, event.mRoutingMode, 1, 0.0f, 0.0f, 0.0f, IsHostOrOffline());
    if (game) game->BroadcastEvent(envelope, &event, nullptr, event.mBroadcastType, 0, cGame::EVENT_OUTGOING);
    // Runs after the dispatch, so any local handler has already finished with the event by now.
    event.OnSent(mOwner);
}

void cBroadcastManager::Trace(cBroadcastEvent& event, const char* sourceFile, int32_t line) {
    if (gFinal || !gConfig.online_enable_logging) return;
    // Level starts create props and zombies by the hundred while the game state is busy.
    if (event.mBroadcastType == 17 || event.mBroadcastType == BROADCAST_TYPE_CREATE_ZOMBIE) {
        // Only the trace is skipped here; Broadcast still sends the event.
        cGame* game = cGame::Instance();
        if (game && game->IsGameStateBusy()) return;
    }
    char text[TRACE_BUFFER_SIZE] = {};
    // The last byte stays the terminator whatever the dump writes.
    cPacketBuffer buffer(reinterpret_cast<uint8_t*>(text), TRACE_BUFFER_SIZE - 1, cPacketBuffer::MODE_TEXT);
    event.DumpText(mOwner, buffer);
    const int32_t length = static_cast<int32_t>(std::strlen(text));
    if (length > gLargestTraceLength) gLargestTraceLength = length;
    dbPrintf("OUT: %s (%s): %s:%d\n\t%s\n", cBroadcastEvent::GetTypeName(static_cast<uint32_t>(event.mBroadcastType)),
             cBroadcastEvent::GetModeName(event.mRoutingMode), LastPathComponent(sourceFile), line, text);
}

int32_t cBroadcastManager::GetLargestTraceLength() { return gLargestTraceLength; }

// ---- Receiving ----

void cBroadcastManager::Dispatch(const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    const int32_t type = envelope.GetType();
    // The type indexes the table directly, so the range test has to come first.
    if (!event || type < 0 || type >= NUM_BROADCAST_EVENT_TYPES) return;
    if (mHandlers[type]) mHandlers[type](mOwner, envelope, event);
}

cBroadcastManager::tHandler cBroadcastManager::GetHandler(int32_t type) const {
    return type >= 0 && type < NUM_BROADCAST_EVENT_TYPES ? mHandlers[type] : nullptr;
}

void cBroadcastManager::SetHandler(int32_t type, tHandler handler) {
    if (type < 0 || type >= NUM_BROADCAST_EVENT_TYPES) return;
    // A null handler is accepted and silences the type, since Dispatch skips empty entries.
    mHandlers[type] = handler;
}

// ---- Sequences ----

int32_t cBroadcastManager::GetSequence(int32_t user) const {
    if (user < 0 || user >= NUM_USERS || !mUserInSession[user]) return -1;
    return mSequences[user];
}

bool cBroadcastManager::IncrementSequence(int32_t user) {
    if (user < 0 || user >= NUM_USERS || !mUserInSession[user]) return false;
    mSequences[user] = (mSequences[user] + 1) % BROADCAST_SEQUENCE_COUNT;
    return true;
}

void cBroadcastManager::ResetSequences() {
    for (int32_t& sequence : mSequences) sequence = 0;
}

void cBroadcastManager::SetUserInSession(int32_t user, bool inSession) {
    if (user < 0 || user >= NUM_USERS) return;
    // The sequence number is left alone, so a user who comes back goes on from the old number
    // unless ResetSequences ran in between.
    mUserInSession[user] = inSession;
}

// ---- Statistics ----

void cBroadcastManager::CountEventStats(int32_t direction, int32_t type, int32_t bytes) {
    if (mStats) mStats->Record(direction, type, bytes);
}

void cBroadcastStats::Reset() {
    for (int32_t side = 0; side < 2; ++side) {
        mTotals[side] = tTotals{};
        // The window is passed as the meter's reset interval, so each peak is forgotten after 10
        // seconds.
        mGlobal[side].Setup(side == 0 ? "sent" : "received", GLOBAL_CAPACITY, WINDOW_MS);
        for (int32_t type = 0; type < NUM_BROADCAST_EVENT_TYPES; ++type) {
            mTypeRecords[side][type] = tTypeRecord{type, 0, 0};
            char label[16];
            std::snprintf(label, sizeof(label), "%d", type);
            mTypes[side][type].Setup(label, TYPE_CAPACITY, WINDOW_MS);
        }
    }
}

void cBroadcastStats::Record(int32_t direction, int32_t type, int32_t bytes) {
    // A negative size is rejected before anything is counted, which also keeps the unsigned
    // conversion below from turning it into a huge byte count.
    if (bytes < 0) return;
    const int32_t side = direction ? 1 : 0;
    ++mTotals[side].mEvents;
    mTotals[side].mBytes += bytes;
    mGlobal[side].Add(static_cast<uint32_t>(bytes));
    if (type < 0 || type >= NUM_BROADCAST_EVENT_TYPES) return;
    ++mTypeRecords[side][type].mEvents;
    mTypeRecords[side][type].mBytes += bytes;
    mTypes[side][type].Add();
}

void cBroadcastStats::Tick(uint32_t elapsedMicroseconds) {
    for (cRateMeter& meter : mGlobal) meter.Tick(elapsedMicroseconds);
    for (auto& direction : mTypes) {
        for (cRateMeter& meter : direction) meter.Tick(elapsedMicroseconds);
    }
}

// ---- Batches ----

cBulkDestroyZombieBroadcastEvent& cBroadcastManager::GetDestroyBatch() { return gDestroyBatch; }
cBulkMissionActionExecuteBroadcastEvent& cBroadcastManager::GetMissionActionBatch() { return gMissionActionBatch; }

namespace {

// Copies the record into the next free slot; false when the batch is full.
template <class tBatch, class tEntry>
bool AppendTo(tBatch& batch, const tEntry& entry) {
    // The count doubles as the index of the next free slot, so it must lie within the array before
    // it is used.
    if (batch.mNumData < 0 || batch.mNumData >= tBatch::NUM_ENTRIES) return false;
    batch.mEntries[batch.mNumData++] = entry;
    return true;
}

}  // namespace

bool cBroadcastManager::AppendDestroyZombie(const cDestroyZombieBroadcastEvent& event) {
    return AppendTo(gDestroyBatch, event);
}

bool cBroadcastManager::AppendMissionAction(const cMissionActionExecuteBroadcastEvent& event) {
    return AppendTo(gMissionActionBatch, event);
}

void cBroadcastManager::ClearDestroyBatch() { gDestroyBatch.Reset(); }

void cBroadcastManager::ClearMissionActionBatch() {
    gMissionActionBatch.mNumData = 0;
    for (auto& entry : gMissionActionBatch.mEntries) entry = cMissionActionExecuteBroadcastEvent();
    // Only compared for equality across one flush, so wrapping round is harmless.
    ++gMissionActionBatchClears;
}

void cBroadcastManager::FlushPendingEvent() {
    if (gDestroyBatch.mNumData <= 0) return;
    Broadcast(gDestroyBatch, __FILE__, __LINE__);
    ClearDestroyBatch();
}

void cBroadcastManager::FlushPendingMissionActions() {
    if (gMissionActionBatch.mNumData <= 0) return;
    // If the delivery clears the batch, the counter moves, say from 5 to 6, and the second
    // clearing is skipped. Clearing again would throw away any action appended after the first
    // clearing.
    const uint32_t clears = gMissionActionBatchClears;
    Broadcast(gMissionActionBatch, __FILE__, __LINE__);
    if (clears == gMissionActionBatchClears) ClearMissionActionBatch();
}

void cBroadcastManager::UpdateFrame() {
    // Stands before the statistics test so that it runs without them too. A partly filled batch is
    // left waiting for a call to FlushPendingEvent.
    if (gDestroyBatch.mNumData >= cBulkDestroyZombieBroadcastEvent::NUM_ENTRIES) FlushPendingEvent();
    if (!mStats) return;
    const int64_t now = ReadTimer();
    const float seconds = TimerDeltaSeconds(mLastMeterTick, now);
    mLastMeterTick = now;
    // Zero or negative time counts as 0, because a negative float has no valid unsigned
    // conversion. 0.016 seconds become about 16000 microseconds.
    mStats->Tick(seconds > 0.0f ? static_cast<uint32_t>(seconds * 1.0e6f) : 0u);
}

// What CanSend of the two batched classes does.

bool BatchDestroyZombie(cScene* scene, cDestroyZombieBroadcastEvent& event) {
    // Local-only events and action 3 go by themselves.
    if (event.mRoutingMode == BROADCAST_LOCAL_ONLY || event.mAction == 3) return true;
    // False makes Broadcast drop the single event, as the batch now carries its copy.
    if (cBroadcastManager::AppendDestroyZombie(event)) return false;
    cAIManager* ai = scene ? scene->GetAIManager() : nullptr;
    cBroadcastManager* broadcasts = ai ? ai->GetBroadcastManager() : nullptr;
    // With no manager to flush the full batch, the event is let through by itself.
    if (!broadcasts) return true;
    broadcasts->FlushPendingEvent();
    // The flush has emptied the batch, so this append normally succeeds and the single event is
    // dropped; should it fail, the event goes alone. The flush is a complete Broadcast nested
    // inside the CanSend of the waiting event, which has not been stamped yet.
    return !cBroadcastManager::AppendDestroyZombie(event);
}

bool BatchMissionAction(cScene* scene, cMissionActionExecuteBroadcastEvent& event) {
    // On a client the action is neither batched nor sent.
    if (!IsHostOrOffline()) return false;
    if (cBroadcastManager::AppendMissionAction(event)) return false;
    cAIManager* ai = scene ? scene->GetAIManager() : nullptr;
    if (cBroadcastManager* broadcasts = ai ? ai->GetBroadcastManager() : nullptr)
        broadcasts->FlushPendingMissionActions();
    if (cBroadcastManager::AppendMissionAction(event)) return false;
    dbAssert(!"this should never happen - we've already cleared - this will cause a desync in online!!!");
    // Sent alone rather than lost.
    return true;
}

bool BroadcastSyncPoint(cScene* scene, int32_t type, uint32_t token, const char* sourceFile, int32_t line) {
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    if (broadcasts == nullptr) return false;
    cSyncPointBroadcastEvent event(type, token);
    broadcasts->Broadcast(event, sourceFile, line);
    // True means the event was handed to Broadcast, which can still drop it if CanSend refuses.
    return true;
}
