// The shared fall logic's ledge steps: each refuses on the shared rules, tests the ledge record against
// its distance, clearance and height windows and, when the ledge fits, hangs the actor from it.
#include "source/common/ai/commonai/assignments/aifalllogic.h"

#include <algorithm>
#include <cmath>

#include "source/common/ai/interface/playerinterface.h"
#include "source/common/ai/playerai/playerai.h"
#include "source/common/animation/animwarpers.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scene.h"

void WriteAirCommand(tActorCommand& command, bool keepGoing, bool reachGrab, bool fallGrab, bool hang) {
    command.mType = GOAL_FALL;
    command.mFall.mLanded = keepGoing;
    command.mFall.mStop = reachGrab;
    command.mFall.mThirdByte = fallGrab;
    command.mFall.mUpright = hang;
}

tLedgeHang MakeLedgeHang(const tLedgeProbeRecord& ledge, float reach, float sideways, float height) {
    tLedgeHang hang;
    hang.mHeading = WrapTurnAngle(ledge.mEdgeHeading + cAIFallLogic::PI);
    const float s = std::sin(hang.mHeading);
    const float c = std::cos(hang.mHeading);
    const float along = reach - ledge.mDistance;
    hang.mOffset = COORD3{s * along + c * sideways, height, c * along - s * sideways};
    return hang;
}

bool cAIFallLogic::FallStep(cGameActor* actor, tActorCommand* command) {
    (void)actor;
    (void)command;
    return false;
}

bool cAIFallLogic::Step(cGameActor* actor, tActorCommand* command) { return FallStep(actor, command); }

bool cAIFallLogic::IsJumping(const cGameActor& actor) {
    if (!actor.IsPlayer() || actor.GetController().GetMovementState() != cActorController::STATE_JUMPING) return false;
    cScene* scene = SceneFor(actor);
    cPlayerInterface* input = scene != nullptr ? scene->GetPlayerInterface() : nullptr;
    return input != nullptr && input->IsActionPressed(&actor, ACTION_JUMP, false);
}

bool cAIFallLogic::IsAutomatedPlayerOn() const { return gAutomatedPlayerEnabled; }

int32_t cAIFallLogic::HeldPropPhysicsKind(const cGameActor& actor) {
    (void)actor;
    return 0;
}

bool cAIFallLogic::RefusesLedges(const cGameActor& actor, bool hang) {
    if (actor.IsRemote() || actor.GetStatusInfo().IsInAnimStateSet62Alt()) return true;
    if (actor.GetStatusInfo().GetHeldProp() == nullptr) return false;
    const int32_t kind = HeldPropPhysicsKind(actor);
    return kind == PHYSICS_KIND_B || kind == PHYSICS_KIND_E || (hang && kind == PHYSICS_KIND_F);
}

void cAIFallLogic::TakeLedge(cHumanStatusInfo& status, const tLedgeHang& hang, tActorCommand& command, bool reachGrab,
                             bool fallGrab, bool hangFlag) {
    status.mHangHeading = hang.mHeading;
    status.mHangOffset = hang.mOffset;
    status.mHangWord = 0;
    status.ClearAnimRequest();
    WriteAirCommand(command, false, reachGrab, fallGrab, hangFlag);
}

bool cAIFallLogic::TryLedgeGrabFromFall(cGameActor* actor, tActorCommand* command) {
    if (actor == nullptr || command == nullptr) return false;
    cHumanStatusInfo& status = actor->GetStatusInfo();
    if (status.mLedgeGrabOff) return false;
    const bool climbed = TryLedgeClimbUp(actor, command);
    if (climbed || gLedgeClimbOnly) return climbed;
    if (RefusesLedges(*actor, false)) return false;
    const bool jumping = IsJumping(*actor);
    const bool falling = status.IsFalling() || IsAutomatedPlayerOn();
    const tLedgeProbeRecord& ledge = status.mLedgeProbe;
    if (!(jumping || falling) || !status.mLedgeFound || !ledge.mFound || !ledge.mTopFace) return false;
    if (!(ledge.mDistance < FALL_GRAB_DISTANCE)) return false;
    const float clearance = status.mReducedLedgeClearance ? FALL_GRAB_CLEARANCE_REDUCED : FALL_GRAB_CLEARANCE;
    if (!(ledge.mHighClearance >= clearance)) return false;
    const float measured = ledge.mEdgeHeight - actor->GetPosition().y;
    const float high = jumping ? FALL_GRAB_HIGH_JUMPING : FALL_GRAB_HIGH;
    if (!(measured >= FALL_GRAB_LOW && measured <= high)) return false;
    const float reach = status.IsInAnimStateSet158To161() ? FALL_GRAB_REACH_SET_158 : FALL_GRAB_REACH;
    const tLedgeHang hang = MakeLedgeHang(ledge, reach, FALL_GRAB_SIDEWAYS, FALL_GRAB_HANG_HEIGHT - measured);
    // The grab from a fall also counts as a reach.
    TakeLedge(status, hang, *command, true, true, false);
    return true;
}

bool cAIFallLogic::TryLedgeClimbUp(cGameActor* actor, tActorCommand* command) {
    if (actor == nullptr || command == nullptr || RefusesLedges(*actor, false)) return false;
    cHumanStatusInfo& status = actor->GetStatusInfo();
    bool jumping = false;
    if (actor->IsPlayer()) {
        const int32_t state = status.GetCurrentAnimState();
        if (state != 316 && state != 317 && state != 639 && state != 640) return false;
        jumping = IsJumping(*actor);
    } else if (!status.IsFalling()) {
        return false;
    }
    const tLedgeProbeRecord& ledge = status.mLedgeProbe;
    if (!ledge.mFound || !ledge.mTopFace || !(ledge.mDistance < CLIMB_DISTANCE)) return false;
    const float measured = ledge.mEdgeHeight - actor->GetPosition().y;
    const float high = jumping ? CLIMB_HIGH_JUMPING : CLIMB_HIGH;
    if (!(measured >= CLIMB_LOW && measured <= high)) return false;
    TakeLedge(status, MakeLedgeHang(ledge, CLIMB_REACH, 0.0f, CLIMB_HANG_HEIGHT - measured), *command, true, false,
              false);
    return true;
}

bool cAIFallLogic::TryLedgeHang(cGameActor* actor, tActorCommand* command) {
    if (actor == nullptr || command == nullptr) return false;
    cHumanStatusInfo& status = actor->GetStatusInfo();
    if (status.mLedgeGrabOff || status.mLedgeHangBlocked || RefusesLedges(*actor, true)) return false;
    const bool jumping = IsJumping(*actor);
    if (!jumping && !(status.IsFalling() && !status.mLedgeNoHang)) return false;
    const tLedgeProbeRecord& ledge = status.mLedgeProbe;
    if (!ledge.mFound || !ledge.mTopFace || !ledge.mHang) return false;
    const bool carrying = status.mCarrying;
    const float reachLimit = status.IsInAnimStateSet298() && !carrying ? HANG_DISTANCE_SET_298 : HANG_DISTANCE;
    if (!(ledge.mDistance < reachLimit)) return false;
    // While carrying only the low clearance counts, and only its upper bound.
    if (carrying) {
        if (!(ledge.mLowClearance <= HANG_CLEARANCE_HIGH)) return false;
    } else if (!(ledge.mHighClearance >= HANG_CLEARANCE_LOW && ledge.mHighClearance <= HANG_CLEARANCE_HIGH)) {
        return false;
    }
    // A shallow top raises the edge the actor hangs from by half its depth.
    float edge = ledge.mEdgeHeight;
    if (ledge.mDepth > 0.0f && ledge.mDepth < HANG_DEPTH_LIMIT) edge += 0.5f * ledge.mDepth;
    const float base = actor->GetPosition().y;
    const float measured = edge - base;
    const float start = status.IsInAnimStateSet158To161() ? HANG_WINDOW_START_SET_158 : HANG_WINDOW_START;
    if (!(measured >= start && measured <= HANG_WINDOW_END)) return false;
    float height = base - edge;
    if (ledge.mCeiling != 0.0f) height = std::min(height, ledge.mCeiling);
    TakeLedge(status, MakeLedgeHang(ledge, start, 0.0f, height), *command, false, false, true);
    return true;
}
