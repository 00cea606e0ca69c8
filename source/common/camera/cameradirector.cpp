// The camera director.
#include "source/common/camera/cameradirector.h"

#include "library/systemlib/common/stringname.h"
#include "source/common/core/calltrace.h"
#include "source/common/camera/cameralogicevaluator.h"
#include "source/common/camera/cameramanager.h"
#include "source/common/core/game.h"
#include "source/common/render/renderview.h"

namespace {

// The main view's camera manager, which the director drives.
cCameraManager* MainCameraManager() {
    const cGame* game = cGame::Instance();
    cRenderView* main = game != nullptr ? game->GetViewport(cRenderView::MAIN_VIEW) : nullptr;
    return main != nullptr ? main->GetCameraManager() : nullptr;
}

// The period and end scale every shake is given.
constexpr float SHAKE_PERIOD = 0.1f;
// The camera-mode numbers the two modes set their cameras under.
constexpr int32_t CAMERA_MODE_MAIN_MENU = 22;
constexpr int32_t CAMERA_MODE_GAMEPLAY = 1;

}  // namespace

void cCameraDirector::Reset() {
    TraceServiceCall("cCameraDirector::Reset");
    mHeading = 0.0f;
    mPitch = 0.0f;
    mHoldTime = 0.0f;
    mFixedCameraLocked = false;
    mFixedCameraInterruptible = false;
}

void cCameraDirector::SetHeadingPitch(float heading, float pitch) {
    mHeading = heading;
    mPitch = pitch;
    if (cCameraManager* manager = MainCameraManager()) manager->SetHeadingPitch(heading, pitch);
}

void cCameraDirector::SnapView(float heading, float pitch) {
    SetHeadingPitch(heading, pitch);
    ++mSnaps;
    if (cCameraManager* manager = MainCameraManager()) manager->Snap();
}

void cCameraDirector::Shake(float amplitude, float duration, float blend) {
    mShakeAmplitude = amplitude;
    mShakeDuration = duration;
    mShakeBlend = blend;
    ++mShakes;
    if (cCameraManager* manager = MainCameraManager())
        manager->AddShake(COORD3(amplitude, amplitude, 0.0f), duration, SHAKE_PERIOD, 0.0f);
}

void cCameraDirector::SetMode(int32_t mode) {
    mPreviousMode = mMode;
    mMode = mode;
    cCameraManager* manager = MainCameraManager();
    if (manager == nullptr) return;
    // The other modes set their cameras once the director runs its mode handlers.
    if (mode == MODE_MAIN_MENU) manager->SetCamera("MainMenuCam", true, CAMERA_MODE_MAIN_MENU, 0, tCameraBlend{});
    if (mode == MODE_GAMEPLAY) manager->SetCamera("OverShoulderCam", true, CAMERA_MODE_GAMEPLAY, 0, tCameraBlend{});
}

void cCameraDirector::Apply() { ++mApplyCount; }

void cCameraDirector::ResetAfterCinematic(bool cinematicStillPlaying) {
    if (!cinematicStillPlaying) return;
    if (cGame* game = cGame::Instance()) game->RequestCatchUpFrame();
}

void cCameraDirector::StartCutList(const char* firstCamera, int32_t first, int32_t second) {
    SafeStrCopy(mLastCutList, firstCamera ? firstCamera : "", NAME_LENGTH);
    mCutListValues[0] = first;
    mCutListValues[1] = second;
    ++mCutLists;
}
