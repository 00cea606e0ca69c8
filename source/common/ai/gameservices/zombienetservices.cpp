// The zombies' received dead-reckoning messages, read against the game scene's zombie manager.
#include "source/common/ai/gameservices/zombienetservices.h"

#include "source/common/ai/aimanager.h"
#include "source/common/ai/onlineai/onlineai.h"
#include "source/common/ai/onlineai/zombiesync.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"

// A received message is passed on to the online AI's zombie synchroniser, with the zombie manager
// it applies to. Both are looked up from the game scene at each call, so the registered function
// keeps no pointer to a scene that may go away. If either is missing the message is left unread
// and the result is false; otherwise the synchroniser's own result is returned.
bool ReceiveGameZombieDeadReckon(const uint8_t* unit, int32_t length, int32_t senderUser) {
    cGame* game = cGame::Instance();
    cScene* scene = game != nullptr ? game->GetGameScene() : nullptr;
    cZombieManager* zombies = scene != nullptr ? scene->GetZombieManager() : nullptr;
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cOnlineAI* online = ai != nullptr ? ai->GetOnlineAI() : nullptr;
    if (zombies == nullptr || online == nullptr) return false;
    return online->GetZombieSynchroniser().ReceiveZombieDeadReckoning(*zombies, unit, length, senderUser);
}

void InstallZombieNetServices() { SetZombieDeadReckonReceiver(ReceiveGameZombieDeadReckon); }
void RemoveZombieNetServices() { SetZombieDeadReckonReceiver(nullptr); }
