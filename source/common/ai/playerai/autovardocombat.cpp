// The automated player's fighting: the attack step, its gun, swing and throw variants, the strike at
// a prop a mission asks to destroy, and the special input move.
#include "source/common/ai/playerai/playeraiautovardo.h"

bool AutoVardo::AttackZombie(cGameActor& actor, tActorCommand& command) {
    (void)actor;
    (void)command;
    return false;
}

bool AutoVardo::ShootZombie(cGameActor& actor, tActorCommand& command) {
    (void)actor;
    (void)command;
    return false;
}

bool AutoVardo::SwingAtTarget(cGameActor& actor, tActorCommand& command) {
    (void)actor;
    (void)command;
    return false;
}

bool AutoVardo::CanThrowHeldProp(cGameActor& actor) {
    (void)actor;
    return false;
}

bool AutoVardo::ThrowAtTarget(cGameActor& actor, tActorCommand& command) {
    (void)actor;
    (void)command;
    return false;
}

bool AutoVardo::DestroyItem(cGameActor& actor, tActorCommand& command) {
    (void)actor;
    (void)command;
    return false;
}

bool AutoVardo::SpecialMoveInState(cGameActor& actor, tActorCommand& command) {
    (void)actor;
    (void)command;
    return false;
}
