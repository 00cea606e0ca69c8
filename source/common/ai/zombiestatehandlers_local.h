// What the zombie, mercenary and looter state files share: the form of a state's own handler while
// that state's rules are not yet written. Such a handler changes nothing; its can-leave answers as the
// standard one does.
#pragma once

#include "source/common/ai/zombiestatemachine.h"

#define ZOMBIE_ENTER_HANDLER(name) \
    void name(cZombieInfo*, cScene*, tZombieTransition*) {}
#define ZOMBIE_UPDATE_HANDLER(name) \
    void name(cZombieInfo*, cScene*) {}
#define ZOMBIE_EXIT_HANDLER(name) \
    void name(cZombieInfo*, cScene*) {}
#define ZOMBIE_CAN_LEAVE_HANDLER(name)                                                                   \
    bool name(int32_t desiredState, cZombieInfo* zombie, tZombieTransition* transition, cScene* scene) { \
        return StandardCanLeave(desiredState, zombie, transition, scene);                                \
    }
