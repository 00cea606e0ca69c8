// The profiling charts: named per-frame counters, each a ring of the last frames' sums, advanced by
// frame trackers so that different loops (the main loop, the draw thread) count their own frames. The
// statistics display and the chart drawer read the rings; this also fixes what a counter's running range,
// display scale and threshold mean to the drawer.
#pragma once

#include <cstdint>

class cChartzFrameTracker {
public:
    static constexpr int32_t MAX_NAME_LENGTH = 64;

    // Moves to a frame, clearing the slots of the frames passed (at most a whole ring) in every counter
    // bound to this tracker, so each new frame sums from zero.
    void SetFrame(uint32_t frame);

    char mName[MAX_NAME_LENGTH] = {};
    uint32_t mFrame = 0;
};

class cChartzCounter {
public:
    static constexpr int32_t MAX_NAME_LENGTH = 64;

    void Add(float value);  // to the slot of the tracker's current frame
    void SetScale(float scale) { mScale = scale; }
    void SetThreshold(float threshold) { mThreshold = threshold; }

    // The drawer's rules. The running range follows the largest value shown: it becomes 1.2 x that value
    // whenever the value is above the range or below 0.75 x the range.
    void UpdateRange(float largestShown);
    // A value as a fraction of the chart's height: clamped to the scale and divided by it when a scale is
    // set, else divided by the running range.
    float ScaleForDisplay(float value) const;
    // Values at or above a non-zero threshold are drawn in the second colour.
    bool UsesSecondColour(float value) const { return mThreshold != 0.0f && value >= mThreshold; }

    char mName[MAX_NAME_LENGTH] = {};
    float* mValues = nullptr;  // the ring, history-length values
    cChartzFrameTracker* mFrameTracker = nullptr;
    float mRange = 0.0f;
    float mScale = -1.0f;
    float mThreshold = 0.0f;
};

class cChartzManager {
public:
    // The counter of that exact name, or the next free record named and bound to the tracker. Past the
    // capacity (an assertion) a shared scratch counter that no chart shows.
    static cChartzCounter* GetCounter(const char* name, cChartzFrameTracker* frameTracker);
    static cChartzFrameTracker* GetFrameTracker(const char* name);

    cChartzCounter* mCounters = nullptr;
    int32_t mMaxCounters = 0;
    int32_t mCounterCount = 0;
    int32_t mHistoryLength = 0;
    float* mValues = nullptr;  // mMaxCounters runs of mHistoryLength values, then the scratch counter's run
    cChartzFrameTracker* mFrameTrackers = nullptr;
    int32_t mMaxFrameTrackers = 0;
    int32_t mFrameTrackerCount = 0;
};

extern cChartzManager gChartzManager;

void InitChartz(int32_t counterCapacity, int32_t historyLength, int32_t frameTrackerCapacity);
void ShutdownChartz();
// For the chart menu and the statistics display, which walk every record up to the capacity; records
// not yet taken have an empty name and no tracker.
cChartzCounter* GetCounterByIndex(int32_t index);
int32_t GetMaxCounters();
