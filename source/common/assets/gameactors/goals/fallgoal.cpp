// The fall goal: the fall, the attack from the air, the vault and the climb that stops it.
#include "source/common/assets/gameactors/goals/fallgoal.h"

#include <cmath>

#include "source/common/animation/animstatecontroller.h"
#include "source/common/assets/gameactors/goals/goalsteps.h"
#include "source/common/assets/gameactors/humanactor.h"

using namespace goalsteps;

void cFallGoal::Enter() {
    if (mActor == nullptr) return;
    // Overwrites the clock and height that came in with the copied parameter block, so values in a
    // request for these two fields do not survive entry.
    mParams.mFallTime = 0.0f;
    mParams.mStartHeight = mActor->GetPosition().y;
}

bool cFallGoal::Update() {
    if (mActor == nullptr) return false;
    cHumanActor& actor = *mActor;
    cHumanStatusInfo& status = Status(actor);
    if (WeaponAimActive(actor)) CancelWeaponAim(actor);
    // This skeleton kind leaves before any fall state is chosen, so its fall time is not counted
    // either.
    if (actor.mSkeletonKind == 1) {
        actor.RequestAnimState(889, MAIN);  // ZombieIdle
        return false;
    }
    if (actor.IsRerodipathNPC()) actor.RequestAnimState(157, MAIN);  // Freefall
    const int32_t current = actor.GetCurrentAnimState(MAIN);
    if (actor.IsSurvivorNPC()) {
        if (mParams.mStop) {
            // The height is stored before the climb is forced, so the status info already holds it
            // when the state changes.
            status.mStopHeight = actor.GetPosition().y;
            actor.ForceAnimState(661, MAIN);  // SClimb
        } else {
            actor.RequestAnimState(738, MAIN);  // SStraightFreeFall
        }
    } else if (current == 160) {  // FreefallAttackToGround
        // Tested ahead of the vault, stop and kind branches, so none of those flags can break off
        // the attack to the ground: 160 is kept until mLanded is set, then 159 follows.
        actor.RequestAnimState(mParams.mLanded ? 159 : 160, MAIN);
    } else if (mParams.mLanded && current == 158) {  // FreefallAttack
        actor.ForceAnimState(318, MAIN);             // JumpC
    } else if (mParams.mVault || status.IsInAnimStateSet746()) {
        actor.RequestAnimState(746, MAIN);  // StandingVault
    } else if (mParams.mStop) {
        actor.RequestAnimState(69, MAIN);  // ClimbFromShinLevel
    } else if (mParams.mFallKind == 1) {
        actor.RequestAnimState(161, MAIN);  // FreefallAttackToIdle
    } else if (mParams.mFallKind == 2) {
        actor.RequestAnimState(160, MAIN);
    } else if (mParams.mFallKind == 3) {
        // Kind 3 is the default of the parameter block. A carried actor or a partner outranks
        // mUpright here.
        if (status.mCarriedActor.Get() != nullptr || status.mPartner.Get() != nullptr) {
            actor.RequestAnimState(641, MAIN);  // RunJumpBWithNPC
        } else if (mParams.mUpright) {
            if (status.TakeFallRecord())
                actor.ForceAnimState(770, MAIN);  // StraightFreefall
            else
                actor.RequestAnimState(770, MAIN);
        } else {
            // An actor already in 316 or 317 goes on with 317; from another state, such as 158, it
            // gets 640.
            actor.RequestAnimState(current == 316 || current == 317 ? 317 : 640, MAIN);  // JumpB, RunJumpB
        }
    } else {
        // Reached by a kind outside 1 to 3, for example 0.
        actor.RequestAnimState(158, MAIN);
    }
    mParams.mFallTime += FrameTime(actor);
    return false;
}
