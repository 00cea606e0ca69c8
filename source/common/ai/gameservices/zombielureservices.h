// The game's answers to what the zombie lure asks of the level it lies in and of the game scene's
// updating zombies. One set serves every scene.
#pragma once

#include "source/common/ai/environmentmanager/zombielure.h"

class cGameZombieLureServices : public cZombieLureServices {
public:
    // The running level's number; -1 without a level.
    int32_t GetLevel() override;
    // The game scene's updating list; none without a game scene.
    int32_t GetNumUpdatingZombies() override;
    cZombieInfo* GetUpdatingZombie(int32_t n) override;
    // The zombie's network authority is the scene's local player (zombieownershipservices.cpp).
    bool IsOwnedHere(const cZombieInfo& zombie) override;
};

void InstallZombieLureServices();
void RemoveZombieLureServices();
