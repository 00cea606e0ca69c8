// The game's answers to what the minigames ask of the front end: the localised texts of string ids.
#pragma once

#include "source/common/ai/minigamemanager/minigameservices.h"

class cGameMiniGameServices : public cMiniGameServices {
public:
    // The string table's text of the id (" " for an id no table holds).
    const char* GetLocalisedText(int32_t stringId) override;
    // The root screen through the front end's navigation ("GSWrapper").
    void GoToScreen(const char* name) override;
};
