/*
 * Gives an NPC its command only while a minigame has passed its starting states; a missing link on
 * the way from actor through scene to running minigame ends the step with false.
 */
#include "source/common/ai/npcai/assignments/npcaiminigamelogic.h"

#include "source/common/ai/aimanager.h"
#include "source/common/ai/minigamemanager/minigameinterface.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scene.h"

bool cNPCAIMinigameLogic::Step(cGameActor* actor, tActorCommand* command) {
    if (actor == nullptr || command == nullptr) return false;
    cScene* scene = SceneFor(*actor);
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
    if (minigames == nullptr || minigames->GetCurrentMiniGame() == cMiniGameManager::MINIGAME_NONE) return false;
    const cMiniGameInterface* running = minigames->GetCurrentMiniGameObject();
    if (running == nullptr || running->GetState() <= LAST_STARTING_STATE) return false;
    // A queued action takes the frame first; the on-foot logic runs only when that returns false.
    return ExecuteQueuedAction(actor, command) || mOnFoot.Execute(actor, command);
}
