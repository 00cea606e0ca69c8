// The photo standee microgame.
#include "source/common/ai/economyai/mgstandee.h"

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/economyai/economyai.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/microgame.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/core/scene.h"

namespace {

cCameraDirector* Director(const cScene* scene) { return scene != nullptr ? scene->GetCameraDirector() : nullptr; }

}  // namespace

float cStandeeHandler::Now() const {
    const cScene* scene = GetScene();
    return scene != nullptr ? scene->GetElapsedSeconds() : 0.0f;
}

void cStandeeHandler::Start(cEconomyAI& economy, cDynamicProp* prop, cGameActor* actor) {
    cMicroGameHandler::Start(economy, prop, actor);
    if (actor == nullptr) return;
    mStartTime = Now();
    mState = STATE_RUNNING;
    const cMicroGame* booth = cEconomyAI::GetMicroGame(prop);
    mWasUsed = booth != nullptr && booth->IsUsed();
    mSwitchedCamera = false;
}

void cStandeeHandler::OnEvent(cDynamicProp*, uint32_t name, int32_t) {
    if (name != HashName("change_camera") || !IsLocalActor()) return;
    cCameraDirector* director = Director(GetScene());
    if (director == nullptr) return;
    // The mode left is kept as the previous one, which the end goes back to.
    if (director->GetMode() != CAMERA_MODE) director->SwitchMode(CAMERA_MODE);
    mSwitchedCamera = true;
    dbLog("[Standee] Camera mode %d\n", CAMERA_MODE);
}

void cStandeeHandler::Update(cEconomyAI&, cDynamicProp* prop, float) {
    if (mActor.Get() == nullptr) return;
    const float elapsed = Now() - mStartTime;
    if (elapsed < SECONDS) return;
    mState = STATE_TIME_UP;
    // The first visit ends once the player's reward has marked the standee used, so that its award is
    // never cut off; a reward that never comes (no player goal on this machine) does not hold the game.
    const cMicroGame* booth = cEconomyAI::GetMicroGame(prop);
    const bool rewarded = mWasUsed || booth == nullptr || booth->IsUsed() || !IsLocalActor();
    if (!rewarded && elapsed < SECONDS + REWARD_GRACE_SECONDS) return;
    Finish(prop);
}

void cStandeeHandler::Finish(cDynamicProp* prop) {
    if (mSwitchedCamera) {
        cCameraDirector* director = Director(GetScene());
        if (director != nullptr && director->GetMode() == CAMERA_MODE) director->SwitchMode(director->GetPreviousMode());
    }
    mSwitchedCamera = false;
    HandOverActor(prop);
    if (mEconomy != nullptr && prop != nullptr) mEconomy->SetRunningProp(cEconomyAI::GetMicroGameKind(prop), nullptr);
    mActor.Clear();
    mState = STATE_RUNNING;
}
