/*
 * Runs the frame of an NPC that a zombie holds. The on-foot step comes first and ends the frame if
 * it writes; otherwise the NPC takes the grapple goal, and then either the kill timer runs down or
 * a bite may be sent. Without a grappling zombie no goal is written. The timer lives in the
 * actor's grapple info, so it carries over between frames.
 */
#include "source/common/ai/npcai/assignments/npcaisurvivorgrapplelogic.h"

#include <cmath>

#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"

bool cNPCAISurvivorGrappleLogic::Step(cGameActor* actor, tActorCommand* command) {
    if (actor == nullptr || command == nullptr) return false;
    if (OnFootStep(actor, command)) return true;
    if (!FaceAttacker(actor, command)) return false;
    tGrappleInfo& grapple = actor->GetStatusInfo().mGrapple.mInfo;
    // While the timer runs no bite is sent. A timer of 0.05 drops to about 0.017 in the first
    // frame and below 0 in the second, which sends the kill.
    if (grapple.mKillTimer > 0.0f) {
        grapple.mKillTimer -= KILL_STEP;
        if (grapple.mKillTimer > 0.0f) return true;
        // Set to exactly 0 so the kill goes out once; the next frame skips this branch.
        grapple.mKillTimer = 0.0f;
        SendHit(*actor, ATTACK_KILL, KILL_DAMAGE, __LINE__);
        return true;
    }
    const cNPCStatusInfo* status = actor->GetNPCStatusInfo();
    if (status != nullptr && status->ShouldZombieBite()) SendHit(*actor, ATTACK_BITE, BITE_DAMAGE, __LINE__);
    return true;
}

bool cNPCAISurvivorGrappleLogic::OnFootStep(cGameActor* actor, tActorCommand* command) {
    if (actor->GetStatusInfo().mGrapple.GetGrapplingZombie() == nullptr) return false;
    return mOnFoot.Execute(actor, command);
}

bool cNPCAISurvivorGrappleLogic::FaceAttacker(cGameActor* actor, tActorCommand* command) {
    cZombieGrapple& grapple = actor->GetStatusInfo().mGrapple;
    const cZombieInfo* zombie = grapple.GetGrapplingZombie();
    if (zombie == nullptr) return false;
    if (grapple.mInfo.mTurnHeld) {
        command->mZombieGrapple.mUseHeading = false;
    } else {
        float wanted = zombie->GetHeading();
        // An opening angle beyond 90 degrees to either side means the NPC is held the other way
        // round, so the wanted heading is half a turn from the zombie's.
        if (std::fabs(grapple.mInfo.mOpeningAngle) > PI * 0.5f) wanted += PI;
        if (std::fabs(AngleDifference(actor->GetHeading(), wanted)) > TURN_TOLERANCE) {
            command->mZombieGrapple.mUseHeading = true;
            command->mZombieGrapple.mHeading = wanted;
        }
    }
    command->mType = GOAL_ZOMBIEGRAPPLE;
    return true;
}

void cNPCAISurvivorGrappleLogic::SendHit(cGameActor& actor, int32_t attackType, float damage, int32_t line) {
    cZombieHitActorBroadcastEvent hit;
    hit.Set(actor.GetStatusInfo().mGrapple.GetGrapplingZombie(), &actor, attackType, damage, 0.0f);
    Send(actor, hit, SOURCE_FILE, line);
}
