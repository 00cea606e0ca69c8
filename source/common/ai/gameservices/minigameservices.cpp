// The game's answers to the minigames' front-end questions.
#include "source/common/ai/gameservices/minigameservices.h"

#include "library/frontendlib/common/femanager.h"
#include "library/frontendlib/common/festringtable.h"

const char* cGameMiniGameServices::GetLocalisedText(int32_t stringId) { return cFEStringTable::GetString(stringId); }

void cGameMiniGameServices::GoToScreen(const char* name) { cFEManager::GoToScreen(name); }
