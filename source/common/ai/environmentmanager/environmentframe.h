// The environment manager's per-frame bookkeeping: the frame list with its two per-frame entries and
// its sub-manager, and the timed-prop list of props whose timers or holders are tested every frame.
#pragma once

#include <cstdint>

#include "source/common/ai/environmentmanager/dynamicpropextension.h"

class cDynamicProp;

// A manager that runs once a frame with the environment manager's frame list.
class cEnvironmentSubManager {
public:
    virtual ~cEnvironmentSubManager() = default;
    virtual void Update(float seconds) = 0;
};

// What one frame collects: two entries, cleared as each frame starts, and the sub-manager.
struct tEnvironmentFrameList {
    static constexpr int32_t NUM_ENTRIES = 2;
    tPropHandle mEntries[NUM_ENTRIES];
    cEnvironmentSubManager* mSubManager = nullptr;

    void ClearEntries() {
        for (tPropHandle& entry : mEntries) entry.Clear();
    }
};

// Props tested every frame, each by the test it was listed with: a test that answers false, or a
// prop that is gone, takes the entry off the list. A full list refuses a new entry.
class cTimedPropList {
public:
    static constexpr int32_t CAPACITY = 64;
    using tTest = bool (*)(cDynamicProp& prop, float seconds);

    bool Add(cDynamicProp* prop, tTest test);
    void Remove(const cDynamicProp* prop);
    void Run(float seconds);
    int32_t GetCount() const { return mCount; }
    void Clear() { mCount = 0; }

private:
    struct tEntry {
        tPropHandle mProp;
        tTest mTest = nullptr;
    };
    void Compact();

    tEntry mEntries[CAPACITY];
    int32_t mCount = 0;
    bool mRunning = false;
};
