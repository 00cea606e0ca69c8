// The radar's blip list: the local player and the co-op partner written from the scene.
#include "source/common/ai/hudbliplist.h"

#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"

void cHudBlipList::WritePlayers(const cScene* scene) {
    for (tPlayerEntry& entry : mPlayers) entry = tPlayerEntry();
    if (scene == nullptr) return;
    auto write = [this, scene](int32_t index) {
        if (index < 0 || index >= NUM_PLAYERS) return;
        cGameActor* player = scene->GetPlayer(index);
        mPlayers[index] = {player, player != nullptr ? KIND_PLAYER : KIND_HIDDEN};
    };
    const int32_t local = scene->GetLocalUserPlayer();
    write(local);
    // The co-op partner, the other of the first two players, plays only in a network session; offline
    // the other player actors stand unused.
    if (IsNetworkSessionActive() && (local == 0 || local == 1)) write(1 - local);
}
