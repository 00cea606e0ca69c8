// The KC counter game's frame.
#include "source/common/ai/playerai/playeraikcminigamelogic.h"

#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"

// Sends the minigame phase to the partner while the counter runs, and falls back to the idle
// handler when HandleKCCounter declines. Without the KC byte neither is tried.
bool cPlayerAIKCMinigameLogic::Step(cGameActor* actor, tActorCommand* command) {
    if (actor == nullptr || command == nullptr) return false;
    if (!actor->GetStatusInfo().mButtonMinigame.mKCGame) return false;
    return HandleKCCounter(*actor, *command) || HandleMinigameIdle(*actor, *command);
}

// Declines while the countdown is above zero or the phase is outside 3 to 5. The queued action may
// fill the command, but its result is ignored: the event is sent and true returned either way.
bool cPlayerAIKCMinigameLogic::HandleKCCounter(cGameActor& actor, tActorCommand& command) {
    const cButtonMiniGame* game = MiniGameOf(actor);
    if (game == nullptr || game->GetCountdown() > 0.0f) return false;
    const int32_t phase = game->GetPhase();
    if (phase < FIRST_PHASE || phase > LAST_PHASE) return false;
    cHumanStatusInfo& status = actor.GetStatusInfo();
    ExecuteQueuedAction(&actor, &command);
    if (status.mPendingHit) SendClearPendingHit(actor, SOURCE_FILE, LINE_CLEAR_PENDING_HIT);
    cKCBroadcastEvent event;
    event.Set(status.mButtonMinigame.mKCPartner.Get(), &actor, phase, true);
    Send(actor, event, SOURCE_FILE, LINE_KC_EVENT);
    return true;
}
