// The game's answers of the handler services about missions and levels.
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/environmenthandlers.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/gameservices/handlerservices.h"
#include "source/common/core/scene.h"

// Left neutral here: the mission triggers, objects, objectives, skills, the clock's ending and the
// safe house (the mission manager answers them), the characters' loading marks and the level
// transition's flag, level step and game data (the level flow and the player's game data answer
// them).

void cGameHandlerServices::EndTheatreVisit(bool watchedCompletely) {
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    if (cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr)
        EndMovie(environment->mTheatre, watchedCompletely);
}
