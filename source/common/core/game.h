// The one game object: updated and rendered once a frame by the main loop, and the keeper of the
// viewport-suspend stack through which pauses are requested by name.
#pragma once

#include <cstdint>

#include "library/systemlib/common/timer.h"

class cGame {
public:
    static constexpr int32_t SUSPEND_STACK_CAPACITY = 10;
    static constexpr int32_t SUSPEND_NAME_LENGTH = 32;

    static void Create();
    static cGame* Instance() { return mInstance; }
    // Process exit and tests only: the game object otherwise lives until the process ends.
    static void Destroy();

    void Update(tTicks elapsedTicks);
    void Render(float elapsedSeconds);

    void SuspendAllViewports(const char* callerName);
    void ResumeAllViewports(const char* callerName);
    int32_t GetSuspendCount() const { return mSuspendCount; }
    const char* GetSuspendName(int32_t index) const;  // null out of range
    bool AreViewportsSuspended() const { return mSuspendCount > 0; }

    uint32_t GetFrameCount() const { return mFrameCount; }

private:
    cGame();

    static cGame* mInstance;
    char mSuspendStack[SUSPEND_STACK_CAPACITY][SUSPEND_NAME_LENGTH] = {};
    int32_t mSuspendCount = 0;
    uint32_t mFrameCount = 0;
};
