// The game scene's lighting by hour of day, its lighting context, its shader-constant state and the
// scene-render context it takes from the render object.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/render/lightingsettings.h"

// The scene's lighting manager: the hour and the camera position it lights the scene for. Which table
// lights the scene comes with the level's light context volumes; until then the current settings
// keep what they hold.
class cLightingManager {
public:
    void SetHour(float hour, const COORD3& cameraPosition);
    float GetHour() const { return mHour; }

private:
    float mHour = 0.0f;
    COORD3 mCameraPosition{0.0f, 0.0f, 0.0f};
};

class cLightingContext {
public:
    void PrepareView(int32_t viewKind);
};

class cSceneShaderConstants {
public:
    cSceneShaderConstants(int32_t a, int32_t b, int32_t c, int32_t d) : mSizes{a, b, c, d} {}
    void Reset();
    void ResetLevelState();
    void SetTime(float seconds) { mTime = seconds; }
    void Render(int32_t viewKind);
    float GetTime() const { return mTime; }
    int32_t mSizes[4];

private:
    float mTime = 0.0f;
};

class cSceneRenderContext {
public:
    void SetTime(float seconds) { mTime = seconds; }
    void ResetFrameState() { mFrameState = 0; }
    bool IsEnabled() const { return mEnabled; }
    float GetTime() const { return mTime; }
    bool mEnabled = true;
    int32_t mFrameState = 0;
    void* mParticleBatch = nullptr;

private:
    float mTime = 0.0f;
};

// The cinematic light override applied to the current settings. No cinematic lighting event sets one
// yet, so the settings stay as they are.
void ApplyLightingSettings();
