// The kit's remote visual debugger as the physics library sets it up, steps it and takes it down. The
// kit here has no viewer server: the set-up is recorded (its viewers in order, the port it would
// serve) and no port is opened. Off unless "enable_visual_debugger" is set.
#pragma once

#include <cstdint>

constexpr int32_t VISUAL_DEBUGGER_VIEWERS = 18;
constexpr int32_t VISUAL_DEBUGGER_PORT = 25001;
constexpr int32_t VISUAL_DEBUGGER_TIMER_BUFFER = 204800;
extern const char* const VISUAL_DEBUGGER_VIEWER_NAMES[VISUAL_DEBUGGER_VIEWERS];

struct tVisualDebuggerRecord {
    bool mActive = false;
    int32_t mTimerBufferSize = 0;
    int32_t mViewerCount = 0;
    const char* mViewers[VISUAL_DEBUGGER_VIEWERS] = {};
    int32_t mPort = 0;  // what it would serve on; nothing listens
    int32_t mSteps = 0;
    float mLastStepMs = 0.0f;
    bool mWorldInContext = false;
};

void SetupVisualDebugger();
void StepVisualDebugger(float timeStep);
void ShutdownVisualDebugger();
const tVisualDebuggerRecord& GetVisualDebuggerRecord();
