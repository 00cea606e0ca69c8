// The boss minigame's frame.
#include "source/common/ai/playerai/playeraibossminigamelogic.h"

#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

// Runs one frame of the boss minigame for the scene's local player and stops at the first handler
// that claims the frame. The two stage handlers fetch the player's minigame, each test their own
// flag on it and share HandleStage, which writes the pose and then tells the boss. When neither
// stage claims the frame, the idle pose is tried last, so a false result means that the command
// was left for other logic.
bool cPlayerAIBossMinigameLogic::Step(cGameActor* actor, tActorCommand* command) {
    if (actor == nullptr || command == nullptr) return false;
    if (!actor->GetStatusInfo().mButtonMinigame.mBossGame || !IsActivePlayer(*actor)) return false;
    return HandleBossStageOne(*actor, *command) || HandleBossStageTwo(*actor, *command) ||
           HandleMinigameIdle(*actor, *command);
}

// Compares by pointer, so only the very actor the scene holds for the local user passes; without a
// scene nobody does.
bool cPlayerAIBossMinigameLogic::IsActivePlayer(const cGameActor& actor) const {
    cScene* scene = SceneFor(actor);
    return scene != nullptr && scene->GetPlayer(scene->GetLocalUserPlayer()) == &actor;
}

bool cPlayerAIBossMinigameLogic::HandleBossStageOne(cGameActor& actor, tActorCommand& command) {
    const cButtonMiniGame* game = MiniGameOf(actor);
    return game != nullptr && game->IsStarted() &&
           HandleStage(actor, command, *game, POSE_STAGE_ONE, EVENT_STAGE_ONE, LINE_STAGE_ONE_CLEAR_PENDING_HIT,
                       LINE_STAGE_ONE_EVENT);
}

bool cPlayerAIBossMinigameLogic::HandleBossStageTwo(cGameActor& actor, tActorCommand& command) {
    const cButtonMiniGame* game = MiniGameOf(actor);
    return game != nullptr && game->IsSecondStage() &&
           HandleStage(actor, command, *game, POSE_STAGE_TWO, EVENT_STAGE_TWO, LINE_STAGE_TWO_CLEAR_PENDING_HIT,
                       LINE_STAGE_TWO_EVENT);
}

bool cPlayerAIBossMinigameLogic::HandleStage(cGameActor& actor, tActorCommand& command, const cButtonMiniGame& game,
                                             int32_t pose, int32_t eventState, int32_t clearLine, int32_t eventLine) {
    // Leaves before anything is written or sent, so Step can still fall through to the idle pose.
    if (game.GetCountdown() > 0.0f || game.GetResult() < 0) return false;
    cHumanStatusInfo& status = actor.GetStatusInfo();
    // The result is ignored on purpose: a queued action may take the command instead of the pose,
    // yet the boss is still told below.
    WritePose(actor, command, pose);
    if (status.mPendingHit) SendClearPendingHit(actor, SOURCE_FILE, clearLine);
    // The record keeps the state before its flag: the stage's state goes there, the flag is set.
    cBossMinigameBroadcastEvent event(status.mButtonMinigame.mBoss.Get(), &actor, eventState, true, 0, 0.0f, true);
    Send(actor, event, SOURCE_FILE, eventLine);
    return true;
}
