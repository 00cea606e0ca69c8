// The scripted and remote-animation goals.
#include "source/common/assets/gameactors/goals/scriptedgoal.h"

#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/onlineai/onlineai.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/animation/animstateworkspace.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"

namespace {

constexpr int32_t MAIN = cGameActor::MAIN_ANIM_CONTROLLER;

cAIManager* AIOf(const cHumanActor& actor) {
    const cScene* scene = actor.GetGameScene();
    return scene != nullptr ? scene->GetAIManager() : nullptr;
}

// Without a scene, an AI manager or a broadcast manager the event is dropped silently, so callers
// cannot rely on it being heard.
void Send(const cHumanActor& actor, cBroadcastEvent& event, int32_t line) {
    cAIManager* ai = AIOf(actor);
    if (cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr)
        broadcasts->Broadcast(event, cScriptedGoal::BROADCAST_FILE, line);
}

// The words live in the caller's temporary list, so their address is good only for the duration of
// the call. An empty list posts the event with a count of 0.
void PostAV(const cHumanActor& actor, int32_t id, std::initializer_list<tAIWord> values) {
    if (cAIManager* ai = AIOf(actor))
        ai->GetHandlerServices().PostActorAVEvent(*ai, id, values.begin(), static_cast<int32_t>(values.size()));
}

// The held prop the actor lets go of and uses up when its feeding ends: one with an item.
cDynamicProp* FeedingProp(const cHumanActor& actor) {
    cDynamicProp* held = actor.GetStatusInfo().GetHeldObject();
    return held != nullptr && held->mItemDef != nullptr ? held : nullptr;
}

// The drop goes out before the use, so listeners hear that the actor let go of the prop before
// they hear that it is used. Both events are locals and end with this call.
void SendDropAndUse(cHumanActor& actor, cDynamicProp* prop, int32_t dropLine, int32_t actionLine) {
    cPlayerAttachToObjectDataBroadcastEvent drop;
    drop.Set(&actor, prop, cScriptedGoal::ATTACH_STATE_DROP, true);
    Send(actor, drop, dropLine);
    cPropActionBroadcastEvent use;
    use.mProp = prop;
    Send(actor, use, actionLine);
}

// The AI manager's landing check of a player let go at its position; no rule refuses a landing yet,
// so the release goes through.
bool LandingClear(const cHumanActor&) { return true; }

}  // namespace

// Whatever is not copied here keeps its default, including a start time of 0 and an empty scripted
// object. SetFromAnimRequest replaces the whole block, so an object set before it is lost. The
// indices count from zero, as do REQUEST_INTERRUPTIBLE, REQUEST_KEEP and REQUEST_FROM_SCRIPT,
// which Update reads or writes in the pending request itself.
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

// The placement comes from the pending request, not from mParams, so the request must still be in
// place when this runs. Only the y of the position is tested against UNSET, and it stands for all
// three coordinates. Update calls this again when it restarts the state.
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

// Control runs from cancelling the request, through starting the state, to the events and the end
// test. The goal does not report its own end, as every path returns false; it signals it by
// clearing or rewriting the pending request in the actor's status.
bool cScriptedGoal::Update() {
    if (mActor == nullptr) return false;
    cHumanActor& actor = *mActor;
    cHumanStatusInfo& status = actor.GetStatusInfo();
    if (mParams.mClearRequest != 0) {
        status.ClearAnimRequest();
        return false;
    }
    // A hit ends a request that lets itself be interrupted.
    if (status.mAnimRequest.mFlags[REQUEST_INTERRUPTIBLE] != 0 && status.mPendingHit) {
        status.ClearAnimRequest();
        return false;
    }
    cAnimStateController* controller = actor.GetAnimController(MAIN);
    if (controller == nullptr) return false;
    const int32_t current = actor.GetCurrentAnimState(MAIN);
    // The second test keeps a restart from repeating: once the state is current, later updates
    // take the request path, and the actor is not placed again by Enter.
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
    // The current state was read before the request or force above, so physics is not synced in
    // the update that first starts the state, nor while it is still blending in.
    if (current == mParams.mState && !controller->IsBlending()) actor.SyncPhysicsToTransform();

    // If both events are active in one update, switching on wins.
    if (actor.HasActiveAnimEvent(EVENT_OBJECT_ON))
        SwitchObject(true);
    else if (actor.HasActiveAnimEvent(EVENT_OBJECT_OFF))
        SwitchObject(false);

    // The workspace is fetched again because a force above may have changed it.
    const cAnimStateWorkspace* workspace = controller->GetCurrentWorkspace();
    // At a time of 0.99995 an ordinary request has ended, while an exact one still waits for 1.0.
    // The finish event ends either of them early.
    const float end = mParams.mExactEnd != 0 ? EXACT_END_TIME : END_TIME;
    if (current == mParams.mState && workspace != nullptr && workspace->mState == mParams.mState &&
        (actor.HasActiveAnimEvent(EVENT_FINISH) || workspace->mTime >= end)) {
        // With an end state the request stays pending but now names that state, marked as put
        // there by the goal. Without one it is cleared, unless exact end or the keep flag holds
        // it; it then lasts until something else clears it.
        if (mParams.mEndState != NO_STATE) {
            actor.ForceAnimState(mParams.mEndState, MAIN);
            status.mAnimRequest.mState = mParams.mEndState;
            status.mAnimRequest.mFlags[REQUEST_FROM_SCRIPT] = 1;
        } else if (mParams.mExactEnd == 0 && status.mAnimRequest.mFlags[REQUEST_KEEP] == 0) {
            status.ClearAnimRequest();
        }
    }

    if (mParams.mEventByte != 0) {
        if (actor.HasActiveAnimEvent(EVENT_RELEASE)) {
            if (!actor.IsPlayer() || LandingClear(actor)) status.ClearAnimRequest();
        } else if (actor.HasActiveAnimEvent(EVENT_NOTIFY) && actor.IsPlayer()) {
            // The scripted object's per-type behaviour hears of the actor: the props' game-object
            // behaviours answer this once they have the notice.
        }
    }

    // This comes last, so the given heading overrides any turning done earlier in the update, and
    // it is set again every update.
    if (mParams.mUseHeading != 0) actor.SetHeading(mParams.mHeading);
    return false;
}

// The state examined is the one actually playing, which may differ from the one asked for. The
// parameters are reset last, because the steps before it still need the scripted object.
void cScriptedGoal::Exit() {
    if (mActor != nullptr) {
        cHumanStatusInfo& status = mActor->GetStatusInfo();
        const int32_t state = mActor->GetCurrentAnimState(MAIN);
        if (mObjectOn && mParams.mScriptedObject.Get() != nullptr) {
            // In this pose with a zombie still set in the grapple, the object stays switched on,
            // and mObjectOn stays true until Reset, Enter or a later switch changes it.
            const bool grappledPose = state == STATE_OUTFIT_POSE && status.mGrapple.mInfo.mZombie.IsSet();
            if (!grappledPose) SwitchObject(false);
        }
        if (state == STATE_OUTFIT_POSE) status.mLastScriptUseTime = status.Now();
        ExitRevivalOrFeeding(state);
    }
    mParams = tParams{};
}

// Exit calls this only after checking mActor, which is used here without another test.
void cScriptedGoal::ExitRevivalOrFeeding(int32_t state) {
    if (state != STATE_REVIVAL && state != STATE_FEEDING) return;
    cHumanActor& actor = *mActor;
    cHumanStatusInfo& status = actor.GetStatusInfo();
    if (GetConnectedMesh() != nullptr) {
        // What this machine's player sees of a peer's revival or feeding, and its own reviver's prop.
        const tAIWord self = reinterpret_cast<tAIWord>(&actor);
        // In a network game the second word tells the two apart: 1 for a peer's revival, 0 for a
        // peer's feeding. The local actor's own revival sends nothing, and its own feeding
        // broadcasts the prop's drop and use.
        if (state == STATE_REVIVAL) {
            if (actor.IsRemote()) PostAV(actor, AV_EVENT_SCRIPT_REVIVAL, {self, 1});
        } else if (!actor.IsRemote()) {
            if (cDynamicProp* prop = FeedingProp(actor))
                SendDropAndUse(actor, prop, LINE_NET_DROP, LINE_NET_PROP_ACTION);
        } else {
            PostAV(actor, AV_EVENT_SCRIPT_REVIVAL, {self, 0});
        }
        return;
    }
    if (state == STATE_REVIVAL) {
        // Clearing the hold below also means that a second exit from this state does not post the
        // event again.
        if (!status.mScriptedHold) return;
        status.mAnimPartner.Clear();
        status.mAnimPartnerState = NO_STATE;
        status.mAnimPartnerFlag = false;
        status.mScriptedHold = false;
        PostAV(actor, AV_EVENT_REVIVED_ALONE, {});
    } else if (cDynamicProp* prop = FeedingProp(actor)) {
        SendDropAndUse(actor, prop, LINE_DROP, LINE_PROP_ACTION);
    }
}

bool cScriptedGoal::ForgetObject(const void* object) {
    // Null is refused first, since it could otherwise match an empty handle. A match clears the
    // handle and the flag without switching the effect, so Exit no longer touches the object.
    if (object == nullptr || object != mParams.mScriptedObject.Get()) return false;
    mParams.mScriptedObject.Clear();
    mObjectOn = false;
    return true;
}

bool cRemoteAnimGoal::Update() {
    if (mActor == nullptr) return false;
    const cScene* scene = mActor->GetGameScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    // If any link from scene to online AI is missing, the actor is simply left as it is for this
    // update.
    if (cOnlineAI* online = ai != nullptr ? ai->GetOnlineAI() : nullptr) online->ProcessRemoteAnimGoal(*mActor);
    return false;
}

void cRemoteAnimGoal::Exit() {
    if (mActor != nullptr) mActor->ResetRemoteAnimControl();
}
