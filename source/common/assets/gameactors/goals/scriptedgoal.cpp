// The scripted and remote-animation goals.
#include "source/common/assets/gameactors/goals/scriptedgoal.h"

#include "source/common/ai/aimanager.h"
#include "source/common/ai/onlineai/onlineai.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/animation/animstateworkspace.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/scene.h"

namespace {

constexpr int32_t MAIN = cGameActor::MAIN_ANIM_CONTROLLER;

}  // namespace

cScriptedGoal::tParams cScriptedGoal::ParamsFromAnimRequest(const cAnimRequest& request) {
    tParams params;
    params.mState = request.mState;
    params.mEndState = request.mSecondState;
    params.mEventByte = request.mFlag;
    params.mPosition = request.mPosition;
    params.mHeading = request.mHeading;
    // Flag byte 0 is the lone one before the position; bytes 1 to 7 are the seven after the heading.
    params.mRestart = request.mFlags[0];
    params.mUseHeading = request.mFlags[2];
    params.mExactEnd = request.mFlags[1];
    params.mClearRequest = request.mFlags[4];
    return params;
}

void cScriptedGoal::Enter() {
    mObjectOn = false;
    if (mActor == nullptr) return;
    const cAnimRequest& request = mActor->GetStatusInfo().mAnimRequest;
    if (request.mPosition.y > cAnimRequest::UNSET) mActor->SetPosition(request.mPosition);
    if (request.mHeading > cAnimRequest::UNSET) mActor->SetHeading(request.mHeading);
}

void cScriptedGoal::SwitchObject(bool on) {
    mObjectOn = on;
    // The prop's own effect switch is the props' (its toggle with the scene); the goal keeps whether
    // it switched it on, which Exit and ForgetObject read.
}

bool cScriptedGoal::Update() {
    if (mActor == nullptr) return false;
    cHumanActor& actor = *mActor;
    cHumanStatusInfo& status = actor.GetStatusInfo();
    if (mParams.mClearRequest != 0) {
        status.ClearAnimRequest();
        return false;
    }
    cAnimStateController* controller = actor.GetAnimController(MAIN);
    if (controller == nullptr) return false;
    const int32_t current = actor.GetCurrentAnimState(MAIN);
    if (mParams.mRestart != 0 && current != mParams.mState) {
        Enter();
        controller->ForceState(mParams.mState, mParams.mStartTime);
        status.mForcedStateSet = true;
    } else {
        actor.RequestAnimState(mParams.mState, MAIN);
        const cAnimStateWorkspace* workspace = controller->GetCurrentWorkspace();
        if (workspace != nullptr) {
            const float frames = workspace->GetLayerLength(0);
            const float rate = workspace->GetDataRate();
            // An animation without frames or rate has no time to compare: no jump.
            if (frames > 0.0f && rate > 0.0f) {
                const float seconds = workspace->mTime / (frames * FRAME_SECONDS / rate);
                if (mParams.mStartTime - seconds > JUMP_AHEAD_SECONDS) {
                    controller->ForceState(mParams.mState, mParams.mStartTime);
                    status.mForcedStateSet = true;
                }
            }
        }
    }
    if (current == mParams.mState && !controller->IsBlending()) actor.SyncPhysicsToTransform();

    if (actor.HasActiveAnimEvent(EVENT_OBJECT_ON))
        SwitchObject(true);
    else if (actor.HasActiveAnimEvent(EVENT_OBJECT_OFF))
        SwitchObject(false);

    const cAnimStateWorkspace* workspace = controller->GetCurrentWorkspace();
    const float end = mParams.mExactEnd != 0 ? EXACT_END_TIME : END_TIME;
    if (current == mParams.mState && workspace != nullptr && workspace->mState == mParams.mState &&
        (actor.HasActiveAnimEvent(EVENT_FINISH) || workspace->mTime >= end)) {
        if (mParams.mEndState != NO_STATE) {
            actor.ForceAnimState(mParams.mEndState, MAIN);
            status.mAnimRequest.mState = mParams.mEndState;
        } else if (mParams.mExactEnd == 0) {
            status.ClearAnimRequest();
        }
    }

    // The release event ends the request; the player's landing check and the object's notice are the
    // AI manager's and the props' once they answer them.
    if (mParams.mEventByte != 0 && actor.HasActiveAnimEvent(EVENT_RELEASE) && !actor.IsPlayer())
        status.ClearAnimRequest();

    if (mParams.mUseHeading != 0) actor.SetHeading(mParams.mHeading);
    return false;
}

void cScriptedGoal::Exit() {
    if (mActor != nullptr && mObjectOn && mParams.mScriptedObject.Get() != nullptr) {
        const bool grappledPose = mActor->GetCurrentAnimState(MAIN) == STATE_OUTFIT_POSE &&
                                  mActor->GetStatusInfo().mGrapple.mInfo.mZombie.IsSet();
        if (!grappledPose) SwitchObject(false);
    }
    mParams = tParams{};
}

bool cScriptedGoal::ForgetObject(const void* object) {
    if (object == nullptr || object != mParams.mScriptedObject.Get()) return false;
    mParams.mScriptedObject.Clear();
    mObjectOn = false;
    return true;
}

bool cRemoteAnimGoal::Update() {
    if (mActor == nullptr) return false;
    const cScene* scene = mActor->GetGameScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    if (cOnlineAI* online = ai != nullptr ? ai->GetOnlineAI() : nullptr) online->ProcessRemoteAnimGoal(*mActor);
    return false;
}

void cRemoteAnimGoal::Exit() {
    if (mActor != nullptr) mActor->GetStatusInfo().mReplicated.mReceivedGoal.Reset();
}
