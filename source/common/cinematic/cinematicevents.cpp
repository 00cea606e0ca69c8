// The cinematic events' event operations.
#include "source/common/cinematic/cinematicevents.h"

#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"

void cCineZombieSpawnSpecific::OnStart() {
    cGame* game = cGame::Instance();
    cScene* scene = game != nullptr ? game->GetGameScene() : nullptr;
    Spawn(scene != nullptr ? scene->GetZombieManager() : nullptr);
}

cZombieInfo* cCineZombieSpawnSpecific::Spawn(cZombieManager* zombies) {
    mZombie = nullptr;
    if (zombies == nullptr) return nullptr;
    cCreateZombieBroadcastEvent request;
    const uint64_t number = static_cast<uint64_t>(mZombieNumber);
    request.SetAt(mZombieLocation, mZombieHeading, mBodyType, mShaderVariation, number, 0, 0);
    mZombie = zombies->CreateZombie(request);
    return mZombie;
}

cAssetFactoryObject* CreateCineZombieSpawnSpecific() { return CreateAssetObject<cCineZombieSpawnSpecific>(); }

cAssetFactoryObject* CreateCineAnnotation() { return CreateAssetObject<cCineAnnotation>(); }
