// The automated player's one-shot steps: picking up, using the interaction target, doors, trigger
// volumes, the two survivor interactions and the walks to party members who need the hero.
#include "source/common/ai/playerai/playeraiautovardo.h"

bool AutoVardo::PickUpItem(cGameActor& actor, tActorCommand& command) {
    (void)actor;
    (void)command;
    return false;
}

COORD3 AutoVardo::NextPickupItem() { return COORD3{0.0f, 0.0f, 0.0f}; }

bool AutoVardo::ActivateItem(cGameActor& actor, tActorCommand& command) {
    (void)actor;
    (void)command;
    return false;
}

bool AutoVardo::OpenDoor(cGameActor& actor, tActorCommand& command) {
    (void)actor;
    (void)command;
    return false;
}

bool AutoVardo::ActivateTrigger(cGameActor& actor, tActorCommand& command) {
    (void)actor;
    (void)command;
    return false;
}

bool AutoVardo::InteractWithLinkedActor(cGameActor& actor, tActorCommand& command) {
    (void)actor;
    (void)command;
    return false;
}

bool AutoVardo::InteractWithJoiningSurvivor(cGameActor& actor, tActorCommand& command) {
    (void)actor;
    (void)command;
    return false;
}

bool AutoVardo::GoToFollowerInTrouble(cGameActor& actor, tActorCommand& command) {
    (void)actor;
    (void)command;
    return false;
}

bool AutoVardo::GoToFlaggedFollower(cGameActor& actor, tActorCommand& command) {
    (void)actor;
    (void)command;
    return false;
}
