// The effect spawner: particle effects by id and the timed effects.
#pragma once

#include "source/common/ai/placeholdermanager.h"

class cEffectSpawner : public cPlaceholderManager {
public:
    using cPlaceholderManager::cPlaceholderManager;
};
