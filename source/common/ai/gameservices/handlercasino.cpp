// The game's answers of the handler services about the casino: the large machines' notices to the
// AV manager's hub.
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/gameservices/handlerservices.h"

// Left neutral here: the poker game's steps, animations, seat values, player count and table
// markers (the poker rules answer them), the player's busy state and game-data records (the player
// and its game data) and the NPC seat marker (NPC AI). The slot machines, the pawn shop display and
// the queen bee answer in the shared services.

void cGameHandlerServices::DispatchAVEventWith(int32_t id, cBroadcastEvent* event) {
    cAVManager* av = SceneAVManager();
    if (av == nullptr) return;
    tAVEventData notice(id);
    notice.mObjects[0] = event;
    av->DispatchEvent(notice);
}
