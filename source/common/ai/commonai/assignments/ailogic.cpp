// The logic base's shared steps (the jump on action 0, the queued script, the vehicle checks) and the
// command record's reset, animation request, forwarding and animation-state queries.
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/npcai/npclogic.h"
#include "source/common/ai/pathfinding/clearline.h"
#include "source/common/ai/playerinterface.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/animation/animstateworkspace.h"
#include "source/common/assets/gameactors/goals/goalevents.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"

// ---- The command record ----

tActorCommand::tActorCommand() {
    // The blocks the reset keeps take their values once, here.
    mSpin.mTurnRate = SPIN_RATE;
    Reset();
}

void tActorCommand::Reset() {
    mLogicId = 0;
    mType = GOAL_NONE;
    mUpperBodyType = GOAL_NONE;
    mPermission = 1;
#define GM_COMMAND_RESET(kind, goalClass, id) \
    if (!IsGoalBlockKept(id)) m##kind = goalClass::tParams{};
    GM_GOAL_KINDS(GM_COMMAND_RESET)
#undef GM_COMMAND_RESET
    // The one reset value the goal's own record does not start with: a cleared upper body goes to its
    // empty state at once.
    mClearUpperBody.mForce = true;
}

cBossGoal::tParams& tActorCommand::RequestAnimState(int32_t state) {
    mType = GOAL_BOSSGOAL;
    mBoss = cBossGoal::tParams{};
    mBoss.mState = state;
    return mBoss;
}

void tActorCommand::Forward(cActorComponents& components, uint8_t owner) const {
    if (!cActorComponents::IsUpperBodyGoal(mType) && IsGoalForwardedBy(mType, owner)) {
        switch (mType) {
#define GM_COMMAND_FORWARD(kind, goalClass, id) \
    case id: components.RequestGoal##kind(m##kind, "", 0); break;
            GM_GOAL_KINDS(GM_COMMAND_FORWARD)
#undef GM_COMMAND_FORWARD
            default: break;
        }
    }
    const int32_t upper = GetUpperBodyGoal();
    if (!IsGoalForwardedBy(upper, owner)) return;
    switch (upper) {
        case GOAL_UB_SHOOT: components.RequestGoalUpperBodyShoot(mUpperBodyShoot, "", 0); break;
        case GOAL_UB_ATTACK: components.RequestGoalUpperBodyAttack(mUpperBodyAttack, "", 0); break;
        case GOAL_CLEARUPPERBODY: components.RequestGoalClearUpperBody(mClearUpperBody, "", 0); break;
        case GOAL_UB_IDLE: components.RequestGoalUpperBodyIdle(mUpperBodyIdle, "", 0); break;
        default:
            // Only the player's upper body replays a remote animation, from the primary block.
            if (upper == GOAL_REMOTE_ANIM && owner == GOAL_FWD_P) components.RequestGoalRemoteAnim(mRemoteAnim, "", 0);
            break;
    }
}

namespace {

const cAnimStateController* MainController(const cGameActor* actor) {
    return actor != nullptr ? actor->GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER) : nullptr;
}

}  // namespace

bool tActorCommand::IsAnimStateDesired(const cGameActor* actor, int32_t state) {
    const cAnimStateController* main = MainController(actor);
    return main != nullptr && main->mDesiredState == state;
}

bool tActorCommand::IsEnteringAnimState(const cGameActor* actor, int32_t state) {
    const cAnimStateController* main = MainController(actor);
    return main != nullptr && main->mDesiredState == state && main->mCurrentState != state;
}

bool tActorCommand::IsInAnimStateSettled(const cGameActor* actor, int32_t state) {
    const cAnimStateController* main = MainController(actor);
    return main != nullptr && main->mDesiredState == state && main->mCurrentState == state;
}

bool tActorCommand::IsInAnimState(const cGameActor* actor, int32_t state) {
    const cAnimStateController* main = MainController(actor);
    return main != nullptr && main->mCurrentState == state;
}

float tActorCommand::FinishTolerance(float currentDuration, float currentTime) {
    // A controller that has not started its animation has no time to divide by.
    if (!(currentTime > 0.0f)) return MIN_FINISH_TOLERANCE;
    const float tolerance = currentDuration * FRAME_SECONDS / currentTime;
    return tolerance > MIN_FINISH_TOLERANCE ? tolerance : MIN_FINISH_TOLERANCE;
}

bool tActorCommand::IsAnimStateFinishing(const cGameActor* actor, int32_t state) {
    const cAnimStateController* main = MainController(actor);
    if (main == nullptr || main->mCurrentState != state) return false;
    const cAnimStateWorkspace* workspace = main->GetCurrentWorkspace();
    if (workspace == nullptr) return false;
    // The current time in frames of the animation that plays.
    const float duration = main->GetCurrentLength();
    const float tolerance = FinishTolerance(duration, workspace->GetCurrentFrame());
    const float time = main->GetNormalizedTime();
    return time >= 1.0f - tolerance || main->GetPreviousNormalizedTime() > time;
}

// ---- The logic base ----

bool cAILogic::IsClearLineBetween(const COORD3& from, const COORD3& to, int32_t probe, float radius) {
    cScene* scene = mContext.mScene;
    if (scene == nullptr && cGame::Instance() != nullptr) scene = cGame::Instance()->GetGameScene();
    tClearLineOptions options;
    options.mRadius = radius;
    return ::IsClearLineBetween(scene, from, to, probe, options);
}

cScene* cAILogic::SceneFor(const cGameActor& actor) const {
    return mContext.mScene != nullptr ? mContext.mScene : actor.GetGameScene();
}

void cAILogic::Send(const cGameActor& actor, cBroadcastEvent& event, const char* sourceFile, int32_t line) const {
    if (mContext.mSend != nullptr)
        mContext.mSend(actor, event, sourceFile, line);
    else
        goalevents::Send(actor, event, sourceFile, line);
}

void cAILogic::SendClearPendingHit(cGameActor& actor, const char* sourceFile, int32_t line) const {
    cActorBroadcastEvent clear(BROADCAST_TYPE_ACTOR_CLEAR_PENDING_HIT, &actor);
    Send(actor, clear, sourceFile, line);
}

bool cAILogic::ExecuteInterfaceAction(cGameActor* actor, tActorCommand* command) {
    if (actor == nullptr || command == nullptr) return false;
    cHumanStatusInfo& status = actor->GetStatusInfo();
    if (!status.CanStartInterfaceAction()) return false;
    cScene* scene = SceneFor(*actor);
    cPlayerInterface* buttons = scene != nullptr ? scene->GetPlayerInterface() : nullptr;
    if (buttons == nullptr || !buttons->IsActionPressed(actor, 0, false)) return false;
    // These states cancel the press outright.
    if ((status.IsInAnimState69() && !actor->HasActiveAnimEvent(EVENT_JUMP_WINDOW)) || status.IsInAnimStateSet746()) {
        buttons->ClearActionTime(actor, 0);
        return false;
    }
    const bool free = status.mMovementMode == MOVEMENT_MODE_FREE || !status.IsCarryingState();
    // These hold it until the release event.
    if ((status.IsInAnimStateSet316() || status.IsCarryingStateAlt() || status.IsInAnimStateSet224()) &&
        !actor->HasActiveAnimEvent(EVENT_JUMP_RELEASE))
        return false;
    if (!free) return false;
    float point[3] = {};
    float weight = 0.0f;
    if (buttons->GetTargetB(actor, point, &weight) && weight > TARGET_WEIGHT) {
        command->mJump.mDirection = COORD3(point[0], point[1], point[2]);
        command->mJump.mHold = true;
        command->mJump.mTurn = true;
    } else {
        command->mJump.mHold = false;
    }
    status.mInterfaceAction = false;
    command->mType = GOAL_JUMP;
    return true;
}

void FillScriptFromRequest(const cAnimRequest& request, tActorCommand& command) {
    command.mType = GOAL_SCRIPT;
    cScriptedGoal::tParams& script = command.mScripted;
    script.mState = request.mState;
    script.mEndState = request.mSecondState;
    script.mTargetActor = tActorHandle::Of(request.mTarget);
    script.mHeldObject = request.mHeldObject;
    script.mWord = request.mValue;
    script.mEventByte = request.mFlag;
    script.mHeading = request.mHeading;
    script.mStartTime = static_cast<float>(request.mSecondValue);
    // The request keeps its bits 1, 4, 2, 3, 5, 6 and 9 in its seven flag bytes; the block takes
    // bits 1, 2, 4 and 5 in that order.
    script.mRestart = request.mFlags[0];
    script.mUseHeading = request.mFlags[2];
    script.mExactEnd = request.mFlags[1];
    script.mClearRequest = request.mFlags[4];
}

bool cAILogic::ExecuteQueuedAction(cGameActor* actor, tActorCommand* command) {
    if (actor == nullptr || command == nullptr) return false;
    const cAnimRequest& request = actor->GetStatusInfo().mAnimRequest;
    if (request.mState == tActorCommand::NO_ANIM_STATE) return false;
    FillScriptFromRequest(request, *command);
    return true;
}

bool cAILogic::CheckVehicleExit(cGameActor* actor, tActorCommand* command) {
    if (actor == nullptr || command == nullptr) return false;
    cHumanStatusInfo& status = actor->GetStatusInfo();
    if (gConfig.enable_prolog_experience) {
        if (status.GetHealth() > 0.0f) return false;
        command->mType = GOAL_DEAD;
        return true;
    }
    // The thrown-out ride, not the seat state: a rider sitting in its seat (1 or 2 there) is not
    // thrown out.
    int32_t& ride = status.mVehicleUse.mForcedExit;
    if (ride == 0 || status.IsInAnimStateSet376()) return false;
    if (!status.IsInAnimStateSet173() && status.GetHealth() > 0.0f) {
        command->mType = GOAL_EJECTED;
        command->mEjected.mFly = ride == 2 || ride == 3;
        return true;
    }
    // Taken out where it is. Removing the vehicle's body from the world is the vehicles' own step
    // (special props and vehicles), which leaving a vehicle applies through its boarding event.
    ride = 0;
    return false;
}

bool cAILogic::CheckVehicleHit(cGameActor* actor, cVehicle* vehicle) {
    static constexpr int32_t KIND_VEHICLE_HIT = 11;
    static constexpr int32_t KIND_VEHICLE_CRASH = 14;
    if (actor == nullptr) return false;
    cHumanStatusInfo& status = actor->GetStatusInfo();
    const int32_t kind = status.mRequestedReaction;
    if (kind == KIND_VEHICLE_HIT || kind == KIND_VEHICLE_CRASH) {
        // The vehicle takes the hit over; its reaction to a driver's hit is the vehicles' (special
        // props and vehicles) to give, and until they give it the hit stays with the driver.
        (void)vehicle;
        return false;
    }
    if (status.Now() - status.mPendingHitTime > VEHICLE_HIT_SECONDS)
        SendClearPendingHit(*actor, SOURCE_FILE, LINE_VEHICLE_HIT_CLEAR);
    return true;
}

bool cAILogic::CheckVehicleEntry(cGameActor* actor, tActorCommand* command) {
    static constexpr int32_t ENTRY_REQUESTED = 1;
    static constexpr int32_t ENTRY_ENTERING = 2;
    if (actor == nullptr || command == nullptr) return false;
    cHumanStatusInfo& status = actor->GetStatusInfo();
    if (status.mVehicleEntryState != ENTRY_REQUESTED || status.mEntryVehicle == nullptr) return false;
    status.ClearAnimRequest();
    command->mType = GOAL_VEHICLE;
    command->mVehicle.mVehicle = status.mEntryVehicle;
    command->mVehicle.mForceEntry = true;
    status.mVehicleEntryState = ENTRY_ENTERING;
    status.mVehicleEntryTimer = 0.0f;
    return true;
}
