/*
 * Reports the position and busy state of the game scene's active players to the session, which
 * reaches the gathering function through the source installed here. Nothing is kept between calls:
 * each one walks from the game to the scene to its actor manager, and a missing link gives a count
 * of 0.
 */
#include "source/common/ai/gameservices/sessionplayerservices.h"

#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"

int32_t GatherGameScenePlayers(tSessionPlayer* out, int32_t capacity) {
    cGame* game = cGame::Instance();
    cScene* scene = game != nullptr ? game->GetGameScene() : nullptr;
    cActorManager* actors = scene != nullptr ? scene->GetActorManager() : nullptr;
    if (actors == nullptr || out == nullptr) return 0;
    int32_t count = 0;
    for (int32_t player = 0; player < MAX_USER_PLAYERS && count < capacity; ++player) {
        const cGameActor* actor = actors->GetActiveActor(player);
        // Absent players leave no gap: with players 0 and 2 active, they fill out[0] and out[1]
        // and the count is 2. An entry's place is therefore not its player index.
        if (actor == nullptr) continue;
        out[count].mPosition = actor->GetPosition();
        out[count].mBusy = IsPlayerBusyForInteraction(actor);
        ++count;
    }
    return count;
}

void InstallSessionPlayerSource() { SetSessionPlayerSource(GatherGameScenePlayers); }

void RemoveSessionPlayerSource() { SetSessionPlayerSource(nullptr); }
