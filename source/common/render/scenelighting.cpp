// Scene lighting state. The renderer has no lights yet; the calls are announced for the frame-order checks.
#include "source/common/render/scenelighting.h"

#include "source/common/core/calltrace.h"

void cLightingManager::SetHour(float hour, const COORD3& cameraPosition) {
    TraceServiceCall("cLightingManager::SetHour");
    mHour = hour;
    mCameraPosition = cameraPosition;
}

void cLightingContext::PrepareView(int32_t) { TraceServiceCall("cLightingContext::PrepareView"); }

void cSceneShaderConstants::Reset() { mTime = 0.0f; }
void cSceneShaderConstants::ResetLevelState() {}
void cSceneShaderConstants::Render(int32_t) { TraceServiceCall("cSceneShaderConstants::Render"); }

void ApplyLightingSettings() { TraceServiceCall("ApplyLightingSettings"); }
