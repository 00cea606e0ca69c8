// The arena kill counter: kills made in the arena, or in minigame kind 5, counted into the first word
// of the killer's per-player record of the scene.
#pragma once

#include "source/common/ai/placeholdermanager.h"

class cArenaKillCounter : public cPlaceholderManager {
public:
    static constexpr int32_t COUNTED_MINIGAME_KIND = 5;
    using cPlaceholderManager::cPlaceholderManager;
    // The killer, or without one the last holder of the weapon prop.
    void OnNotify61(cGameActor* killer, cZombieInfo* zombie, cProp* weapon, cZombieInfo* second, tAIWord word) override;
};
