// The asynchronous load manager of render resources: one step of the current load per call, and the
// hold that keeps its next file execution back (a cinematic holds it while it plays).
#pragma once

#include <cstdint>

// True when idle.
bool UpdateAsyncLoadManager();

class cAsyncLoadManager {
public:
    // Holds or releases the next file execution for a key; one key at a time.
    void SetHold(bool hold, uint32_t key);
    bool IsHoldingNextFileExecution() const { return mHoldNextFileExecution; }
    // Whether a load is held back: nothing loads here yet, so a hold is what holds a load.
    bool HasHeldLoad() const { return mHoldNextFileExecution; }
    uint32_t GetHoldKey() const { return mHoldKey; }

private:
    bool mHoldNextFileExecution = false;
    uint32_t mHoldKey = 0;
};

// The manager kept by the global resource owner.
cAsyncLoadManager& GetAsyncLoadManager();
