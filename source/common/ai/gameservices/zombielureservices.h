// The game's answers to what the zombie lure asks beyond the zombies: the level it lies in. One set
// serves every scene.
#pragma once

#include "source/common/ai/environmentmanager/zombielure.h"

class cGameZombieLureServices : public cZombieLureServices {
public:
    // The running level's number; -1 without a level.
    int32_t GetLevel() override;
};

void InstallZombieLureServices();
void RemoveZombieLureServices();
