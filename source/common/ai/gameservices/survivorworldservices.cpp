// The game's survivor world: the behaviours' clock, random draws, banks and reactions from the game
// scene and the asset manager's banks.
#include "source/common/ai/gameservices/survivorworldservices.h"

#include <cmath>

#include "source/common/ai/safehousemanager/safehousemanager.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetmanager.h"
#include "source/common/assets/gameactors/actorstatusinfo/actorstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"

namespace {

cGameSurvivorWorld gWorld;

const cScene* GameScene() {
    const cGame* game = cGame::Instance();
    return game != nullptr ? game->GetGameScene() : nullptr;
}

}  // namespace

float cGameSurvivorWorld::GetFrameTime() {
    const cScene* scene = GameScene();
    return scene != nullptr && scene->GetFrameTime() > 0.0f ? scene->GetFrameTime() : cSurvivorWorld::GetFrameTime();
}

float cGameSurvivorWorld::GetGameTime() {
    const cScene* scene = GameScene();
    return scene != nullptr ? scene->GetElapsedSeconds() : 0.0f;
}

float cGameSurvivorWorld::Random(float low, float high) { return RandomFloatRange(low, high); }

void cGameSurvivorWorld::LoadAnimBank(const char* path, int32_t kind, int32_t flags, int32_t time) {
    cAssetManager* banks = cAssetManager::Instance();
    if (banks == nullptr || path == nullptr || path[0] == '\0') return;
    // A bank already loaded in the group answers false and keeps its slot: nothing to do then.
    int32_t slot = -1;
    banks->Load(path, kind, static_cast<uint32_t>(flags), time, 0, &slot, nullptr, 0, nullptr);
}

void cGameSurvivorWorld::PlayReaction(cGameActor* actor, int32_t animation, int32_t kind, const COORD3& position) {
    if (actor == nullptr) return;
    // The reaction plays as the actor's pending animation, facing the point it reacts to.
    const COORD3 at = actor->GetPosition();
    const float dx = position.x - at.x, dz = position.z - at.z;
    const float heading = dx != 0.0f || dz != 0.0f ? std::atan2(dx, dz) : actor->GetHeading();
    actor->GetStatusInfo().SetAnimRequest(animation, nullptr, nullptr, kind, at.x, at.y, at.z, heading, 0);
}

tSurvivorRecord* cGameSurvivorWorld::GetSurvivorRecord(const cSurvivorItem* survivor) {
    return survivor != nullptr ? survivor->mPersistentInfo : nullptr;
}

void InstallSurvivorWorld() { cSurvivorWorld::Install(&gWorld); }

void RemoveSurvivorWorld() {
    if (&cSurvivorWorld::Get() == &gWorld) cSurvivorWorld::Install(nullptr);
}
