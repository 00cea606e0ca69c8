// Counters are looked up by name each time: the charts may be set up after the caller first runs.
#include "source/common/core/profilecounter.h"

#include "library/systemlib/common/chartz.h"

void AddSubmitValue(const char* counterName, float value) {
    if (gChartzManager.mMaxCounters <= 0 || gChartzManager.mMaxFrameTrackers <= 0) return;
    cChartzFrameTracker* submit = cChartzManager::GetFrameTracker("submit");
    if (cChartzCounter* counter = cChartzManager::GetCounter(counterName, submit)) counter->Add(value);
}
