// The looter minigame's frame.
#include "source/common/ai/playerai/playerailooterminigamelogic.h"

#include "source/common/ai/aimanager.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scene.h"
#include "source/common/economy/economyvalues.h"
#include "source/common/flow/flow.h"
#include "source/common/flow/gamestatemanager.h"

namespace {

// Moves the player through the looter states stored in the status's mDropMode, with one handler
// for each part of the way. A queued action goes before all of them, and the first handler that
// returns true ends the step. From playing, a win or the second stage leads back to none; a loss
// goes on to finishing, then waiting, then none. The handlers write either the idle goal or the
// looter stun goal into the command.
void Stand(tActorCommand& command) { command.mType = GOAL_IDLE; }
void Hold(tActorCommand& command) { command.mType = GOAL_LOOTER_STUN; }

}  // namespace

// The order matters: with the countdown over, a started game is taken as won before the second
// stage is looked at. A loss that HandleLooterStage turns into finishing is picked up by
// HandleLooterFinish on a later step, since the former returns true.
bool cPlayerAILooterMinigameLogic::Step(cGameActor* actor, tActorCommand* command) {
    if (actor == nullptr || command == nullptr) return false;
    if (ExecuteQueuedAction(actor, command)) return true;
    return HandleLooterWin(*actor, *command) || HandleLooterStage(*actor, *command) ||
           HandleLooterHold(*actor, *command) || HandleLooterFinish(*actor, *command);
}

void cPlayerAILooterMinigameLogic::HandOver(cGameActor& actor, int32_t mode) {
    actor.GetStatusInfo().DropHeldObject(mode);
}

bool cPlayerAILooterMinigameLogic::HandleLooterWin(cGameActor& actor, tActorCommand& command) {
    const cButtonMiniGame* game = MiniGameOf(actor);
    if (game == nullptr || game->GetCountdown() > 0.0f || !game->IsStarted()) return false;
    if (actor.GetStatusInfo().mDropMode != LOOTER_PLAYING) return false;
    HandOver(actor, LOOTER_NONE);
    NotifyLooter(actor, 1);
    Stand(command);
    return true;
}

// Covers two cases: a second stage reached while playing, which frees the player, and a loss,
// which holds the player.
bool cPlayerAILooterMinigameLogic::HandleLooterStage(cGameActor& actor, tActorCommand& command) {
    const cButtonMiniGame* game = MiniGameOf(actor);
    cHumanStatusInfo& status = actor.GetStatusInfo();
    const int32_t state = status.mDropMode;
    if (game != nullptr && game->IsSecondStage() && game->GetCountdown() <= 0.0f && state == LOOTER_PLAYING) {
        HandOver(actor, LOOTER_NONE);
        NotifyLooter(actor, 0);
        Stand(command);
        return true;
    }
    if (state != LOOTER_LOST && state != LOOTER_LOST_TOO) return false;
    // A lost player is held in any animation state, but the change to finishing waits for state
    // 507. Until then the mode stays 2 or 3 and this branch is entered again.
    if (status.GetCurrentAnimState() == STATE_LOST) {
        HandOver(actor, LOOTER_FINISHING);
        NotifyLooter(actor, 0);
    }
    Hold(command);
    return true;
}

// The counterpart of the win and stage tests: it holds the player while playing and the countdown
// is still above zero.
bool cPlayerAILooterMinigameLogic::HandleLooterHold(cGameActor& actor, tActorCommand& command) {
    const cButtonMiniGame* game = MiniGameOf(actor);
    if (game == nullptr || game->GetCountdown() <= 0.0f || actor.GetStatusInfo().mDropMode != LOOTER_PLAYING)
        return false;
    Hold(command);
    return true;
}

// Finishing does its work in one pass and moves on to waiting at once, so the economy value and
// the loading screen are not asked for again on later steps.
bool cPlayerAILooterMinigameLogic::HandleLooterFinish(cGameActor& actor, tActorCommand& command) {
    cHumanStatusInfo& status = actor.GetStatusInfo();
    if (status.mDropMode == LOOTER_FINISHING) {
        SetLooterMinigameValue(FINISHED_VALUE);
        ActivateLoading();
        // The looter minigame's interface lowers the time once it hands the player back; no time-out
        // of this logic's own takes its place.
        status.mButtonMinigame.mLooterTime = WAIT_UNTIL_LOWERED;
        status.mDropMode = LOOTER_WAITING;
        Hold(command);
        return true;
    }
    if (status.mDropMode != LOOTER_WAITING) return false;
    // With the time at 1e20 this test holds for any ordinary clock value; the player is released
    // once the stored time is no longer ahead of the clock.
    if (Now(actor) < status.mButtonMinigame.mLooterTime) {
        Hold(command);
        return true;
    }
    status.mDropMode = LOOTER_NONE;
    SendClearPendingHit(actor, SOURCE_FILE, LINE_CLEAR_PENDING_HIT);
    Stand(command);
    return true;
}

void cPlayerAILooterMinigameLogic::NotifyLooter(cGameActor& actor, int32_t value) {
    cScene* scene = SceneFor(actor);
    if (cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr) ai->OnLooterNotice(&actor, value);
}

void cPlayerAILooterMinigameLogic::SetLooterMinigameValue(float value) {
    if (cEconomyValues* economy = GetEconomyValues()) economy->SetLooterMinigameValue(value);
}

void cPlayerAILooterMinigameLogic::ActivateLoading() {
    const cFlow* flow = cFlow::Instance();
    if (GamestateMan* state = flow != nullptr ? flow->GetGameStateManager() : nullptr) state->ActivateLoading(0, false);
}
