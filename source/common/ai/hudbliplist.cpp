// The radar's blip list: the players written from the scene.
#include "source/common/ai/hudbliplist.h"

#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/scene.h"

void cHudBlipList::WritePlayers(const cScene* scene) {
    for (int32_t index = 0; index < NUM_PLAYERS; ++index) {
        cGameActor* player = scene != nullptr ? scene->GetPlayer(index) : nullptr;
        mPlayers[index].mActor = player;
        mPlayers[index].mKind = player != nullptr ? KIND_PLAYER : KIND_HIDDEN;
    }
}
