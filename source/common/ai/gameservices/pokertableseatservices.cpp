// The poker table's range check over the game scene's players.
#include "source/common/ai/gameservices/pokertableseatservices.h"

#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"

namespace {

cGamePokerTableSeatServices gPokerTableSeatServices;

}  // namespace

bool cGamePokerTableSeatServices::ArePlayersWithinRange(const COORD3& point, float range) {
    cGame* game = cGame::Instance();
    cScene* scene = game != nullptr ? game->GetGameScene() : nullptr;
    cActorManager* actors = scene != nullptr ? scene->GetActorManager() : nullptr;
    if (actors == nullptr) return true;
    for (int32_t player = 0; player < MAX_USER_PLAYERS; ++player) {
        const cGameActor* actor = actors->GetActiveActor(player);
        if (actor != nullptr && (actor->GetPosition() - point).LengthSquared() > range * range) return false;
    }
    return true;
}

void InstallPokerTableSeatServices() { SetPokerTableSeatServices(&gPokerTableSeatServices); }

void RemovePokerTableSeatServices() {
    if (&GetPokerTableSeatServices() == &gPokerTableSeatServices) SetPokerTableSeatServices(nullptr);
}
