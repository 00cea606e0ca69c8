// The visual debugger's record.
#include "library/physicslib/common/visualdebugger.h"

// The order counts: SetupVisualDebugger copies these by position into the record's mViewers, which
// has the same length. An entry missing here would leave a null name at the end.
const char* const VISUAL_DEBUGGER_VIEWER_NAMES[VISUAL_DEBUGGER_VIEWERS] = {
    "Broadphase",
    "Midphase",
    "Center of Mass",
    "Constraints",
    "Contact Points (Active)",
    "Contact Points (Inactive)",
    "Contact Points (TOI)",
    "Inertia Tensors",
    "Mouse Picking",
    "Phantoms",
    "Shapes",
    "Simulation Islands",
    "Swept Transforms",
    "Vehicles",
    "World Memory",
    "World Snapshot",
    "WeldingViewer",
    "Convex Radius",
};

namespace {
tVisualDebuggerRecord gRecord;
}  // namespace

void SetupVisualDebugger() {
    // Starting from a blank record puts mViewerCount back at 0, so a second set-up refills the
    // viewer slots instead of writing past them.
    gRecord = tVisualDebuggerRecord{};
    gRecord.mTimerBufferSize = VISUAL_DEBUGGER_TIMER_BUFFER;
    gRecord.mWorldInContext = true;
    for (const char* name : VISUAL_DEBUGGER_VIEWER_NAMES) gRecord.mViewers[gRecord.mViewerCount++] = name;
    gRecord.mPort = VISUAL_DEBUGGER_PORT;
    gRecord.mActive = true;
}

// Nothing is counted before set-up or after shutdown. A step of 0.02 s is recorded as 20 ms.
void StepVisualDebugger(float timeStep) {
    if (!gRecord.mActive) return;
    ++gRecord.mSteps;
    gRecord.mLastStepMs = timeStep * 1000.0f;
}

void ShutdownVisualDebugger() { gRecord = tVisualDebuggerRecord{}; }

const tVisualDebuggerRecord& GetVisualDebuggerRecord() { return gRecord; }
