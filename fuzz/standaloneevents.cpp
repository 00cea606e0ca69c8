// The event sources of the seed tools that write events with the game's own writers: each tool stands
// alone, so nothing is named or sent, no batch gathers anything, and the sending rules see an offline
// game with its minigame managers.
#include "source/common/core/broadcastevents.h"
#include "source/common/online/onlinequit.h"
#include "source/common/online/onlinesession.h"

cEventReferences* GetEventReferences(cScene*) { return nullptr; }
bool BatchDestroyZombie(cScene*, cDestroyZombieBroadcastEvent&) { return true; }
bool BatchMissionAction(cScene*, cMissionActionExecuteBroadcastEvent&) { return true; }
bool IsHostOrOffline() { return true; }
cP2PConnMesh* GetConnectedMesh() { return nullptr; }
bool TakeLocalQuitEvent(const cQuitOnlineBroadcastEvent&) { return false; }
bool HasMinigameManagers(cScene*) { return true; }
int32_t GetArenaMinigameState(cScene*) { return -1; }
bool SendSlicedZombieAsBladcycleKill(cScene*, cZombieTakingDamageBroadcastEvent&) { return true; }
