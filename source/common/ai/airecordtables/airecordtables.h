// The record tables: the game's records kept for the players.
#pragma once

#include "source/common/ai/placeholdermanager.h"

class cAIRecordTables : public cPlaceholderManager {
public:
    using cPlaceholderManager::cPlaceholderManager;
};
