// The profiler counters. Not locked: counters are made at start-up or on the main thread, and a counter
// bound to another thread's tracker is added to only by that thread.
#include "library/systemlib/common/chartz.h"

#include <cstring>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/stringname.h"

// Keeps per-frame sums in rings for the profiling charts. InitChartz allocates the records and one
// block of values; GetFrameTracker and GetCounter then hand out records by name, Add sums into the
// slot of the tracker's current frame, and SetFrame moves on and clears the slots it enters. All
// of this shares one manager, so InitChartz comes first and pointers handed out die with
// ShutdownChartz. Requests by name that cannot be met get scratch records instead of null.
cChartzManager gChartzManager;

namespace {

// What a request past the capacity gets: records outside the arrays, so nothing indexes past them.
cChartzCounter gScratchCounter;
cChartzFrameTracker gScratchFrameTracker;

void ResetCounter(cChartzCounter& counter, float* values) {
    counter.mName[0] = '\0';
    counter.mValues = values;
    counter.mFrameTracker = nullptr;
    counter.mRange = 0.0f;
    // Not positive, so ScaleForDisplay uses the running range until a scale is set.
    counter.mScale = -1.0f;
    counter.mThreshold = 0.0f;
}

}  // namespace

void InitChartz(int32_t counterCapacity, int32_t historyLength, int32_t frameTrackerCapacity) {
    ShutdownChartz();
    if (counterCapacity < 0) counterCapacity = 0;
    if (historyLength < 0) historyLength = 0;
    if (frameTrackerCapacity < 0) frameTrackerCapacity = 0;
    // One run more than there are counters, for the scratch counter: 4 counters with a history of
    // 60 take 300 values, and the scratch run starts at 240.
    const int64_t valueCount = (static_cast<int64_t>(counterCapacity) + 1) * historyLength;
    cChartzManager& manager = gChartzManager;
    manager.mCounters = new (MAP_MISC, 0, MEM_PERM, 16) cChartzCounter[counterCapacity > 0 ? counterCapacity : 1];
    manager.mValues = new (MAP_MISC, 0, MEM_PERM, 4) float[valueCount > 0 ? valueCount : 1];
    manager.mFrameTrackers =
        new (MAP_MISC, 0, MEM_PERM, 16) cChartzFrameTracker[frameTrackerCapacity > 0 ? frameTrackerCapacity : 1];
    if (!manager.mCounters || !manager.mValues || !manager.mFrameTrackers) {
        dbLog("InitChartz: out of memory\n");
        ShutdownChartz();
        return;
    }
    MemSet(manager.mValues, static_cast<size_t>(valueCount > 0 ? valueCount : 1) * sizeof(float), 0);
    // The limits are stored only after all allocations succeeded; after a failure the capacity
    // stays 0 and requests by name get scratch records.
    manager.mHistoryLength = historyLength;
    manager.mMaxCounters = counterCapacity;
    manager.mMaxFrameTrackers = frameTrackerCapacity;
    for (int32_t i = 0; i < counterCapacity; ++i)
        ResetCounter(manager.mCounters[i], manager.mValues + static_cast<int64_t>(i) * historyLength);
    ResetCounter(gScratchCounter,
                 historyLength > 0 ? manager.mValues + static_cast<int64_t>(counterCapacity) * historyLength : nullptr);
    gScratchCounter.mFrameTracker = &gScratchFrameTracker;
}

void ShutdownChartz() {
    cChartzManager& manager = gChartzManager;
    delete[] manager.mCounters;
    delete[] manager.mValues;
    delete[] manager.mFrameTrackers;
    manager = cChartzManager();
    ResetCounter(gScratchCounter, nullptr);
    gScratchFrameTracker = cChartzFrameTracker();
}

// The tracker matters only for a new record; a counter found by name keeps the one it was first
// given.
cChartzCounter* cChartzManager::GetCounter(const char* name, cChartzFrameTracker* frameTracker) {
    if (!name) {
        dbAssert(name);
        return &gScratchCounter;
    }
    dbAssert(strlen(name) < 64);
    char cut[cChartzCounter::MAX_NAME_LENGTH];
    // Cut before the search, so a long name is compared in the form in which it is stored.
    SafeStrCopy(cut, name, sizeof(cut));
    cChartzManager& manager = gChartzManager;
    for (int32_t i = 0; i < manager.mCounterCount; ++i)
        if (strcmp(manager.mCounters[i].mName, cut) == 0) return &manager.mCounters[i];
    dbAssert((gChartzManager.mCounterCount < gChartzManager.mMaxCounters));
    if (manager.mCounterCount >= manager.mMaxCounters) return &gScratchCounter;
    cChartzCounter& counter = manager.mCounters[manager.mCounterCount++];
    SafeStrCopy(counter.mName, cut, sizeof(counter.mName));
    counter.mFrameTracker = frameTracker;
    return &counter;
}

cChartzFrameTracker* cChartzManager::GetFrameTracker(const char* name) {
    if (!name) {
        dbAssert(name);
        return &gScratchFrameTracker;
    }
    dbAssert(strlen(name) < 64);
    char cut[cChartzFrameTracker::MAX_NAME_LENGTH];
    SafeStrCopy(cut, name, sizeof(cut));
    cChartzManager& manager = gChartzManager;
    for (int32_t i = 0; i < manager.mFrameTrackerCount; ++i)
        if (strcmp(manager.mFrameTrackers[i].mName, cut) == 0) return &manager.mFrameTrackers[i];
    dbAssert((gChartzManager.mFrameTrackerCount < gChartzManager.mMaxFrameTrackers));
    if (manager.mFrameTrackerCount >= manager.mMaxFrameTrackers) return &gScratchFrameTracker;
    cChartzFrameTracker& tracker = manager.mFrameTrackers[manager.mFrameTrackerCount++];
    SafeStrCopy(tracker.mName, cut, sizeof(tracker.mName));
    tracker.mFrame = 0;
    return &tracker;
}

void cChartzCounter::Add(float value) {
    const int32_t history = gChartzManager.mHistoryLength;
    if (!mValues || history <= 0) return;
    const uint32_t frame = mFrameTracker ? mFrameTracker->mFrame : 0;
    // Frame 125 in a ring of 60 goes to slot 5. A counter without a tracker sums into slot 0.
    mValues[frame % static_cast<uint32_t>(history)] += value;
}

void cChartzFrameTracker::SetFrame(uint32_t frame) {
    const cChartzManager& manager = gChartzManager;
    const uint32_t history = manager.mHistoryLength > 0 ? static_cast<uint32_t>(manager.mHistoryLength) : 0;
    // Unsigned, so the count stays right across the wrap from 0xFFFFFFFF to 0. Going backwards
    // gives a huge count, which the limit below turns into clearing the whole ring.
    uint32_t steps = frame - mFrame;
    if (steps > history) steps = history;
    if (steps == 0) return;
    for (int32_t i = 0; i < manager.mCounterCount; ++i) {
        cChartzCounter& counter = manager.mCounters[i];
        if (counter.mFrameTracker != this) continue;
        // Starts one past the old frame, whose sum is kept: from 125 to 128 in a ring of 60 it
        // clears slots 6, 7 and 8. mFrame may change only after this loop.
        for (uint32_t step = 1; step <= steps; ++step) counter.mValues[(mFrame + step) % history] = 0.0f;
    }
    mFrame = frame;
}

// The factor 1.2 puts the value at about 0.83 of the new range, above the 0.75 limit, so a steady
// value leaves the range alone. With a range of 120, 100 changes nothing and 80 gives 96.
void cChartzCounter::UpdateRange(float largestShown) {
    if (largestShown > mRange || largestShown < 0.75f * mRange) mRange = 1.2f * largestShown;
}

// With a scale of 20, 30 gives 1 and 5 gives 0.25. Without a scale the result stays within 1 only
// if UpdateRange has seen the largest value first.
float cChartzCounter::ScaleForDisplay(float value) const {
    if (mScale > 0.0f) return (value < mScale ? value : mScale) / mScale;
    // A counter that has only ever shown zeros has no range yet: draw nothing rather than 0 / 0.
    if (mRange == 0.0f) return 0.0f;
    return value / mRange;
}

// Bounded by the capacity, not by mCounterCount. Unlike GetCounter it returns null when it
// refuses.
cChartzCounter* GetCounterByIndex(int32_t index) {
    if (index < 0 || index >= gChartzManager.mMaxCounters) {
        dbAssert(0 && "Invalid chart counter index.");
        return nullptr;
    }
    return &gChartzManager.mCounters[index];
}

int32_t GetMaxCounters() { return gChartzManager.mMaxCounters; }
