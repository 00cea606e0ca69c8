// The two built-in cameras every run has: the manual camera a developer flies with the debug-camera
// commands while the free camera is on, and the user replay camera that shows the scene's replay view.
#pragma once

#include <cstdint>

#include "library/systemlib/common/timer.h"
#include "source/common/camera/camerabehavior.h"

// The stick response: nothing inside a dead zone of 0.1, then a cubic rise to 1 at full deflection.
float StickResponse(float x);

class cManualCam : public cBaseCam {
public:
    GM_CAMERA_CLASS(cManualCam)
    // Metres per second at full deflection and the turn rate (radians per second of the scaled step).
    static constexpr float SPEED_SCALE = 10.0f;
    static constexpr float TURN_RATE = 0.3926991f;
    static constexpr float MIN_FIELD_OF_VIEW = 1.0f;
    static constexpr float MAX_FIELD_OF_VIEW = 130.0f;
    static constexpr float MAX_STEP_SECONDS = 1.0f / 6.0f;
    static constexpr float SLOWEST = 0.01f;
    static constexpr float FAST_FACTOR = 10.0f;
    // The owner value while the manual camera was switched on by anything but a controller's debug keys.
    static constexpr int32_t OWNER_NONE = 16;
    // The controller layout whose forward axis runs the other way.
    static constexpr int32_t INVERTED_FORWARD_LAYOUT = 4;
    static constexpr float SPEW_DISTANCE = 1.5f;
    static constexpr const char* SPEW_EFFECT = "victim_bld_dbm_2_unq";

    void Evaluate(cSceneBase* context, cCameraManager* manager, cCameraRecord& record, bool snap) override;
    void ComputePosition(cSceneBase* context, cCameraManager* manager, cCameraRecord& record, COORD3& eye) override;
    void ComputeOrientation(cSceneBase* context, cCameraManager* manager, cCameraRecord& record, COORD3& look,
                            COORD3& up, float& fieldOfView) override;

    // A debug-camera command held at a value on every controller, as the test harness drives it; 0 lets
    // go. Held commands count as a connected debug controller.
    static void HoldCommand(int32_t action, float value);
    static void ReleaseHeldCommands();
    // The step every call takes in place of the real time since the previous one; below 0, the real time.
    static void SetFixedStep(float seconds) { sFixedStep = seconds; }

    int32_t mEffectHandle = -1;
    // The options' controller layout.
    int32_t mControllerLayout = 0;

private:
    // The real time since the previous call, within 0 to 1/6 s, once the manual camera may move; false
    // (the camera stays) while it is off, the game is paused or the debug controller is gone.
    bool TakeStep(float& seconds);
    float Command(int32_t action) const;

    tTicks mLastTime = 0;
    bool mHasLastTime = false;
    // The position's step, which the orientation of the same evaluation takes too.
    float mStepForOrientation = 0.0f;
    bool mMayTurn = false;
    static inline float sFixedStep = -1.0f;
};

class cUserReplayCam : public cBaseCam {
public:
    GM_CAMERA_CLASS(cUserReplayCam)
    void ComputePosition(cSceneBase* context, cCameraManager* manager, cCameraRecord& record, COORD3& eye) override;
    void ComputeOrientation(cSceneBase* context, cCameraManager* manager, cCameraRecord& record, COORD3& look,
                            COORD3& up, float& fieldOfView) override;
};

// The built-in cameras, once the camera file has loaded; null before.
cManualCam* GetManualCamera();
cUserReplayCam* GetUserReplayCamera();
