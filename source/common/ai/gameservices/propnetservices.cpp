// The props' network answers, over the session's mesh.
#include "source/common/ai/gameservices/propnetservices.h"

#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/level.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"

namespace {

// Moves prop state units between the props and the session: outgoing ones go to the connected
// mesh, incoming ones reach the game scene's environment manager through a registered receiver.
// Both directions are therefore set up and taken down together. The remaining answers are read
// from the level and the local player at the time of the call.
cGamePropNetServices gServices;

}  // namespace

// The last two parameters are unnamed because the mesh takes only the bytes and their length.
// Without a connected mesh the unit is not kept for later; the caller just gets false.
bool cGamePropNetServices::SendPropState(const uint8_t* unit, int32_t length, int32_t, int32_t) {
    cP2PConnMesh* mesh = GetConnectedMesh();
    return mesh != nullptr && mesh->SendPropStateUnit(unit, length);
}

COORD3 cGamePropNetServices::GetLevelCameraPosition() {
    const cLevel* level = cLevel::Instance();
    return level != nullptr ? level->GetFocus() : COORD3(0.0f, 0.0f, 0.0f);
}

bool cGamePropNetServices::IsLocalPlayerBlocked() {
    const cScene* scene = cGame::CurrentGameScene();
    const cGameActor* player = scene != nullptr ? scene->GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
    return player != nullptr && player->GetStatusInfo().mBlocking != 0;
}

bool ReceiveGamePropState(const uint8_t* unit, int32_t length, int32_t senderUser) {
    cGame* game = cGame::Instance();
    cScene* scene = game != nullptr ? game->GetGameScene() : nullptr;
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    return environment != nullptr && ReceivePropNetUnit(*environment, unit, length, senderUser);
}

void InstallPropNetServices() {
    SetPropNetServices(&gServices);
    SetPropStateReceiver(ReceiveGamePropState);
}

void RemovePropNetServices() {
    // The receiver goes out first, the reverse of installing, so it is never registered while the
    // services are gone.
    SetPropStateReceiver(nullptr);
    SetPropNetServices(nullptr);
}
