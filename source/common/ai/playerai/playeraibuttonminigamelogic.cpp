// The button minigame logics' shared pose and minigame lookup.
#include "source/common/ai/playerai/playeraibuttonminigamelogic.h"

#include "source/common/ai/aimanager.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scene.h"

// Supplies the pose writing and the lookups that button minigame logics build on. A queued action
// is tried first and fills the command itself; the pose is written only when there is none, and
// both paths claim the frame.
bool cPlayerAIButtonMinigameLogic::WritePose(cGameActor& actor, tActorCommand& command, int32_t pose) {
    if (ExecuteQueuedAction(&actor, &command)) return true;
    command.mType = GOAL_BOSSMINIGAME;
    command.mBossMinigame.mStage = pose;
    return true;
}

bool cPlayerAIButtonMinigameLogic::HandleMinigameIdle(cGameActor& actor, tActorCommand& command) {
    // An actor without health gets no pose, and the command stays untouched.
    if (actor.GetStatusInfo().GetHealth() <= 0.0f) return false;
    return WritePose(actor, command, POSE_IDLE);
}

// Any missing link from scene to manager gives null, so callers must test the result before
// reading the minigame.
const cButtonMiniGame* cPlayerAIButtonMinigameLogic::MiniGameOf(const cGameActor& actor) const {
    cScene* scene = SceneFor(actor);
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    const cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
    return minigames != nullptr ? minigames->GetButtonMiniGame(actor.GetPlayerIndex()) : nullptr;
}

float cPlayerAIButtonMinigameLogic::Now(const cGameActor& actor) const {
    const cScene* scene = SceneFor(actor);
    return scene != nullptr ? scene->GetElapsedSeconds() : 0.0f;
}
