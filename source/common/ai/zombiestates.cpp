// The zombies' own state handlers, as the state machine's handler table names them.
#include "source/common/ai/zombiestatehandlers_local.h"

#include "source/common/ai/zombieinfo.h"
#include "source/common/animation/zombieanimnodes.h"
#include "source/common/assets/assetfactoryobjects/item/zombieitems.h"

namespace {
// Until the core cycle's rules come, entering idle, wander or chase plays the state's animation of
// the zombie's set, so a zombie shows the state it is in and walks on its body.
void PlayStateAnimation(cZombieInfo* zombie, uint32_t key) {
    if (zombie == nullptr) return;
    zombie->PlayAnimation(zombie->GetAnimNode(), key, zombie->mNextAnimStartTime, true);
    zombie->mNextAnimStartTime = 0.0f;
    if (zombie->GetUpdateInfo() != nullptr) zombie->GetUpdateInfo()->mAnimationActive = true;
}
uint32_t SetKey(const cZombieInfo* zombie, int32_t cZombieAnimSetItem::*key, uint32_t fallback) {
    const cZombieAnimSetItem* set = zombie != nullptr ? zombie->GetAnimSetItem() : nullptr;
    return set != nullptr && set->*key != 0 ? static_cast<uint32_t>(set->*key) : fallback;
}
}  // namespace

void ZombieIdleEnter(cZombieInfo* zombie, cScene*, tZombieTransition*) {
    PlayStateAnimation(zombie, SetKey(zombie, &cZombieAnimSetItem::mIdleAnimation, ZOMBIE_KEY_IDLE));
}
void ZombieChaseEnter(cZombieInfo* zombie, cScene*, tZombieTransition*) {
    PlayStateAnimation(zombie, SetKey(zombie, &cZombieAnimSetItem::mChaseAnimation, ZOMBIE_KEY_CHASE));
}
void ZombieWanderEnter(cZombieInfo* zombie, cScene*, tZombieTransition*) {
    if (zombie == nullptr) return;
    zombie->PlayWanderAnimation();
}

// The damage and down states' handlers are in zombiedownstates.cpp.
ZOMBIE_ENTER_HANDLER(ZombieAttackEnter)
ZOMBIE_ENTER_HANDLER(ZombieGrappleEnter)
ZOMBIE_ENTER_HANDLER(ZombieHangingEnter)
ZOMBIE_ENTER_HANDLER(ZombieGasIdle2ChaseEnter)
ZOMBIE_ENTER_HANDLER(ZombieGasDeathEnter)
ZOMBIE_ENTER_HANDLER(ZombieFeastingEnter)
ZOMBIE_ENTER_HANDLER(ZombiePickupEnter)
ZOMBIE_ENTER_HANDLER(ZombieHamstroBallCageEnter)
ZOMBIE_ENTER_HANDLER(ZombieLedgeEnter)
ZOMBIE_ENTER_HANDLER(ZombieGrappleSecondaryEnter)
ZOMBIE_ENTER_HANDLER(ZombieHeldByActorEnter)
ZOMBIE_ENTER_HANDLER(ZombieReachUpEnter)
ZOMBIE_ENTER_HANDLER(ZombieSlotFondlingEnter)
ZOMBIE_ENTER_HANDLER(ZombieBlockedEnter)

ZOMBIE_UPDATE_HANDLER(ZombieIdleUpdate)
ZOMBIE_UPDATE_HANDLER(ZombieChaseUpdate)
ZOMBIE_UPDATE_HANDLER(ZombieAttackUpdate)
ZOMBIE_UPDATE_HANDLER(ZombieGrappleUpdate)
ZOMBIE_UPDATE_HANDLER(ZombieWanderUpdate)
ZOMBIE_UPDATE_HANDLER(ZombieHangingUpdate)
ZOMBIE_UPDATE_HANDLER(ZombieGasIdle2ChaseUpdate)
ZOMBIE_UPDATE_HANDLER(ZombieGasDeathUpdate)
ZOMBIE_UPDATE_HANDLER(ZombieFeastingUpdate)
ZOMBIE_UPDATE_HANDLER(ZombiePickupUpdate)
ZOMBIE_UPDATE_HANDLER(ZombieHamstroBallCageUpdate)
ZOMBIE_UPDATE_HANDLER(ZombieLedgeUpdate)
ZOMBIE_UPDATE_HANDLER(ZombieRidingPushableUpdate)
ZOMBIE_UPDATE_HANDLER(ZombieGrappleSecondaryUpdate)
ZOMBIE_UPDATE_HANDLER(ZombieHeldByActorUpdate)
ZOMBIE_UPDATE_HANDLER(ZombieReachUpUpdate)
ZOMBIE_UPDATE_HANDLER(ZombieSlotFondlingUpdate)
ZOMBIE_UPDATE_HANDLER(ZombieBlockedUpdate)

ZOMBIE_EXIT_HANDLER(ZombieIdleExit)
ZOMBIE_EXIT_HANDLER(ZombieChaseExit)
ZOMBIE_EXIT_HANDLER(ZombieAttackExit)
ZOMBIE_EXIT_HANDLER(ZombieGrappleExit)
ZOMBIE_EXIT_HANDLER(ZombieLedgeExit)
ZOMBIE_EXIT_HANDLER(ZombieSlotFondlingExit)
ZOMBIE_EXIT_HANDLER(ZombieBlockedExit)

ZOMBIE_CAN_LEAVE_HANDLER(ZombieIdleCanLeave)
ZOMBIE_CAN_LEAVE_HANDLER(ZombieChaseCanLeave)
ZOMBIE_CAN_LEAVE_HANDLER(ZombieAttackCanLeave)
ZOMBIE_CAN_LEAVE_HANDLER(ZombieWanderCanLeave)
ZOMBIE_CAN_LEAVE_HANDLER(ZombieFeastingCanLeave)
ZOMBIE_CAN_LEAVE_HANDLER(ZombieBlockedCanLeave)
