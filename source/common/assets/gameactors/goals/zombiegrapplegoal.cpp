// The zombie grapple goal: the grapple table's struggle state for the actor, forced when it is not
// current so the struggle starts without a blend; idle, and the zombie told its victim got away, when
// the record names no usable state.
#include "source/common/assets/gameactors/goals/zombiegrapplegoal.h"

#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/assets/gameactors/actorstatusinfo/grapple.h"
#include "source/common/assets/gameactors/goals/goalsteps.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

using namespace goalsteps;

void cZombieGrappleGoal::Enter() {
    if (mActor == nullptr) return;
    if (cDynamicProp* held = Status(*mActor).GetHeldObject()) held->ResetHealth();
}

bool cZombieGrappleGoal::Update() {
    if (mActor == nullptr) return false;
    cHumanActor& actor = *mActor;
    cZombieGrapple& grapple = Status(actor).mGrapple;
    if (mParams.mUseHeading) Face(actor, mParams.mHeading);
    int32_t state = NO_ANIM_STATE;
    if (const tGrappleTableRow* row = GetGrappleTableRow(grapple.GetState()))
        state = actor.IsNPC() ? row->mSurvivorState : row->mPlayerState;
    if (state == IDLE_STATE || state == NO_ANIM_STATE) {
        state = IDLE_STATE;
        if (cZombieInfo* zombie = grapple.GetGrapplingZombie()) {
            cScene* scene = actor.GetGameScene();
            cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
            if (cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr) {
                cZombieGrappledVictimBroadcastEvent released(&actor, zombie, GRAPPLE_RELEASED);
                broadcasts->Broadcast(released, __FILE__, __LINE__);
            }
        }
    }
    if (actor.GetCurrentAnimState(MAIN) == state)
        actor.RequestAnimState(state, MAIN);
    else
        actor.ForceAnimState(state, MAIN);
    return false;
}
