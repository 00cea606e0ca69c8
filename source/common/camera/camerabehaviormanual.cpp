// The manual camera and the user replay camera.
#include "source/common/camera/camerabehaviormanual.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "library/renderlib/common/debugrender.h"
#include "library/systemlib/common/debug.h"
#include "source/common/camera/camerafactory.h"
#include "source/common/camera/cameramanager.h"
#include "source/common/camera/camerarecord.h"
#include "source/common/core/config.h"
#include "source/common/core/controller.h"
#include "source/common/core/controlmapdata.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/debugmenu/debugmenu.h"
#include "source/common/render/renderview.h"

namespace {

// The commands the harness holds, by action id.
constexpr int32_t MAX_HELD = 8;
// A negative action marks a free entry, so a default-built value is also the way to clear one.
// Real action ids must be zero or more.
struct tHeldCommand {
    int32_t mAction = -1;
    float mValue = 0.0f;
};
// The table belongs to the file, not to a camera object, so every manual camera reads the same
// held commands.
tHeldCommand gHeld[MAX_HELD];

const tHeldCommand* FindHeld(int32_t action) {
    for (const tHeldCommand& held : gHeld)
        if (held.mAction == action) return &held;
    return nullptr;
}

// A held command counts as a connected controller in TakeStep, which lets the camera fly with no
// device present.
bool AnyHeld() {
    for (const tHeldCommand& held : gHeld)
        if (held.mAction >= 0) return true;
    return false;
}

constexpr float TEXT_X = 0.1f;
constexpr float WHITE[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr float RADIANS_TO_DEGREES = 57.29578f;

}  // namespace

// Input below 0.1 is a dead zone; the rest is rescaled to 0..1, cubed for fine control near the
// centre, and given back its sign. So 0.55 becomes 0.5 and then 0.125, -0.55 gives -0.125, and
// input beyond 1 is capped at 1.
float StickResponse(float x) {
    const float magnitude = std::fabs(x);
    if (magnitude < 0.1f) return 0.0f;
    const float t = std::min((magnitude - 0.1f) / 0.9f, 1.0f);
    return (x < 0.0f ? -1.0f : 1.0f) * t * t * t;
}

// An existing entry is looked for first, so an action never holds two. A value of zero releases
// it. When all eight entries are taken, a new action is dropped without notice.
void cManualCam::HoldCommand(int32_t action, float value) {
    for (tHeldCommand& held : gHeld) {
        if (held.mAction != action) continue;
        if (value == 0.0f) {
            held = tHeldCommand();
        } else {
            held.mValue = value;
        }
        return;
    }
    // Releasing an action that is not held must not use up a free entry.
    if (value == 0.0f) return;
    for (tHeldCommand& held : gHeld) {
        if (held.mAction >= 0) continue;
        held.mAction = action;
        held.mValue = value;
        return;
    }
}

void cManualCam::ReleaseHeldCommands() {
    for (tHeldCommand& held : gHeld) held = tHeldCommand();
}

float cManualCam::Command(int32_t action) const {
    // A held value takes precedence over the controller, which is not read at all in that case.
    if (const tHeldCommand* held = FindHeld(action)) return held->mValue;
    const int32_t slot = gDebugCameraController;
    if (slot < 0 || slot >= cController::MAX_SLOTS) return 0.0f;
    return cController::GetAnalog(action, slot, nullptr);
}

bool cManualCam::TakeStep(float& seconds) {
    // The clock is read and stored before any early return, so time spent paused or switched off
    // does not arrive later as one large step. The first call has no earlier time and yields zero.
    const tTicks now = ReadTimer();
    seconds = mHasLastTime ? TimerDeltaSeconds(mLastTime, now) : 0.0f;
    mLastTime = now;
    mHasLastTime = true;
    // A negative fixed step means none is set. A set one replaces the measured time but still goes
    // through the clamp below.
    if (sFixedStep >= 0.0f) seconds = sFixedStep;
    seconds = std::clamp(seconds, 0.0f, MAX_STEP_SECONDS);
    if (!gDebugFreeCamera) return false;
    const cGame* game = cGame::Instance();
    if (game != nullptr && game->IsFrontEndSystemPaused()) return false;
    const int32_t slot = gDebugCameraController;
    const bool connected = AnyHeld() || (slot >= 0 && slot < cController::MAX_SLOTS && cController::IsDeviceActive(slot));
    return connected;
}

void cManualCam::ComputePosition(cSceneBase*, cCameraManager* manager, cCameraRecord& record, COORD3& eye) {
    eye = record.mPosition;
    // Only the main view flies; the other views that fall back on this camera keep their poses, and do
    // not take the main view's time.
    if (manager != nullptr && manager->GetViewport() != nullptr &&
        manager->GetViewport()->GetViewNumber() != cRenderView::MAIN_VIEW) {
        // Clearing the flag also stops ComputeOrientation from turning this view, since it tests
        // the same flag.
        mMayTurn = false;
        return;
    }
    float dt = 0.0f;
    // The flag and the step are kept for ComputeOrientation, so this method must run first in each
    // evaluation.
    mMayTurn = TakeStep(dt);
    mStepForOrientation = dt;
    if (!mMayTurn) return;
    const float fast = gDebugFreeCameraSlot == OWNER_NONE ? 1.0f + FAST_FACTOR * Command(COMMAND_DEBUGCAMERA_FAST) : 1.0f;
    // The slow command takes away from 1 but never below SLOWEST, so a full press still leaves
    // some movement; a value of 0.25 gives a factor of 0.75, if SLOWEST is below that.
    const float speed = 2.0f * dt * std::max(1.0f - Command(COMMAND_DEBUGCAMERA_SLOW), SLOWEST) * fast;
    float forwardAxis = Command(COMMAND_DEBUGCAMERA_MOVEFORWARDBACK);
    if (mControllerLayout == INVERTED_FORWARD_LAYOUT) forwardAxis = -forwardAxis;
    // In the normal layout a negative axis value moves the eye forward.
    const float forward = -StickResponse(forwardAxis);
    const float side = StickResponse(Command(COMMAND_DEBUGCAMERA_MOVELEFTRIGHT));
    float vertical = 0.0f;
    // Any nonzero value counts as full, and up and down together cancel out.
    if (Command(COMMAND_DEBUGCAMERA_AXISUP) != 0.0f) vertical += 1.0f;
    if (Command(COMMAND_DEBUGCAMERA_AXISDOWN) != 0.0f) vertical -= 1.0f;
    // Vertical motion follows the world's y axis, whatever the camera's tilt. The sum is not
    // normalised, so moving on two axes at once is faster than on one.
    const COORD3 motion = record.mLook * forward + Cross(record.mLook, record.mUp) * side + COORD3(0.0f, vertical, 0.0f);
    eye = eye + motion * (SPEED_SCALE * speed);
    // The blood spew in front of the eye is left out: the effect spawner has no way yet to move an
    // effect it spawned.
}

void cManualCam::ComputeOrientation(cSceneBase*, cCameraManager*, cCameraRecord& record, COORD3& look, COORD3& up,
                                    float& fieldOfView) {
    // The outputs are filled from the record before the test below, so a camera that may not move
    // still returns a complete view.
    fieldOfView = record.GetEffectiveFieldOfView();
    look = record.mLook;
    up = record.mUp;
    // The position took this evaluation's step; a second reading of the clock would find no time passed.
    const float dt = mStepForOrientation;
    if (!mMayTurn) return;
    const float a = 4.0f * dt * std::max(1.0f - Command(COMMAND_DEBUGCAMERA_SLOW), SLOWEST);
    float headingSign = -1.0f;
    if (gConfig.inverted_camera_x) headingSign = -headingSign;
    float pitchSign = 1.0f;
    // Both signs are -1 with the inversion settings off, and each setting turns its own sign to
    // +1.
    if (!gConfig.inverted_camera_y) pitchSign = -pitchSign;
    const float turn = StickResponse(Command(COMMAND_DEBUGCAMERA_HEADLEFTRIGHT)) * a * TURN_RATE * headingSign;
    const COORD3 worldUp(0.0f, 1.0f, 0.0f);
    // Look and up turn about the same world axis, which keeps the angle between them and adds no
    // roll.
    look = COORD3::RotateAroundAxis(look, worldUp, turn);
    up = COORD3::RotateAroundAxis(up, worldUp, turn);
    const float tilt = StickResponse(Command(COMMAND_DEBUGCAMERA_PITCHUPDOWN)) * a * TURN_RATE * pitchSign;
    COORD3 sideAxis;
    // The side axis is taken after the heading turn, so the tilt follows the new direction.
    Cross(look, up).GetNormalized(sideAxis);
    look = COORD3::RotateAroundAxis(look, sideAxis, tilt);
    up = COORD3::RotateAroundAxis(up, sideAxis, tilt);
    // The change grows with the step: 0.01 seconds without the slow command makes a 0.04 and moves
    // the field of view by 0.4.
    if (Command(COMMAND_DEBUGCAMERA_FOVIN) != 0.0f) fieldOfView -= 10.0f * a;
    if (Command(COMMAND_DEBUGCAMERA_FOVOUT) != 0.0f) fieldOfView += 10.0f * a;
    fieldOfView = std::clamp(fieldOfView, MIN_FIELD_OF_VIEW, MAX_FIELD_OF_VIEW);
}

void cManualCam::Evaluate(cSceneBase* context, cCameraManager* manager, cCameraRecord& record, bool snap) {
    // The base evaluation comes first, so the text below shows the pose of this frame.
    cBaseCam::Evaluate(context, manager, record, snap);
    cDebugRender* render = gConfig.enable_debug_text ? GetDebugRender() : nullptr;
    if (render == nullptr || gFinal) return;
    char line[96];
    auto write = [&](float y, const char* text) {
        render->DrawText(TEXT_X, y, WHITE[0], WHITE[1], WHITE[2], WHITE[3], text, 0.0f, false, 1.0f);
    };
    write(0.3f, "Manual Camera");
    std::snprintf(line, sizeof(line), "Pos - (%.3f, %.3f, %.3f)", record.mPosition.x, record.mPosition.y,
                  record.mPosition.z);
    write(0.35f, line);
    COORD3 angles;
    record.GetAngles(angles);
    // Heading is the y angle and is printed first, then pitch and roll, all turned from radians
    // into degrees.
    std::snprintf(line, sizeof(line), "Head - (%.3f, %.3f, %.3f)", angles.y * RADIANS_TO_DEGREES,
                  angles.x * RADIANS_TO_DEGREES, angles.z * RADIANS_TO_DEGREES);
    write(0.4f, line);
    std::snprintf(line, sizeof(line), "FOV - (%.3f)", record.GetEffectiveFieldOfView());
    write(0.45f, line);
}

// ---- The user replay camera ----

void cUserReplayCam::ComputePosition(cSceneBase* context, cCameraManager*, cCameraRecord& record, COORD3& eye) {
    cScene* scene = context != nullptr ? context->AsGameScene() : nullptr;
    // Without a game scene the eye stays where the record has it.
    eye = scene != nullptr ? scene->GetReplayCameraPosition() : record.mPosition;
}

void cUserReplayCam::ComputeOrientation(cSceneBase* context, cCameraManager*, cCameraRecord& record, COORD3& look,
                                        COORD3& up, float& fieldOfView) {
    cScene* scene = context != nullptr ? context->AsGameScene() : nullptr;
    if (scene == nullptr) return;
    const COORD3 offset = scene->GetCameraFocusPoint(cScene::FOCUS_REPLAY) - record.mPosition;
    // Heading is measured from +z towards +x, so an offset of (1, 0, 1) gives a quarter of pi. An
    // offset of zero gives zero for both angles, as atan2 accepts it.
    const float heading = std::atan2(offset.x, offset.z);
    const float pitch = std::atan2(offset.y, std::sqrt(offset.x * offset.x + offset.z * offset.z));
    HeadingPitchToVectors(pitch, heading, look, up);
    fieldOfView = scene->GetReplayFieldOfView();
}

// The result is null while there is no factory, so callers have to test it; the same holds for the
// replay camera below.
cManualCam* GetManualCamera() {
    cCameraFactory* factory = cCameraFactory::Instance();
    return factory != nullptr ? factory->GetManualCamera() : nullptr;
}

cUserReplayCam* GetUserReplayCamera() {
    cCameraFactory* factory = cCameraFactory::Instance();
    return factory != nullptr ? factory->GetUserReplayCamera() : nullptr;
}
