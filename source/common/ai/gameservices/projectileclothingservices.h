// The game's answer to what the projectile clothing asks of the item definitions: the fireball's.
// Process-wide.
#pragma once

#include "source/common/ai/environmentmanager/projectileclothing.h"

class cGameProjectileClothingServices : public cProjectileClothingServices {
public:
    // The definition the game scene's environment manager spawns by that name; null without one.
    const cBaseItem* FindItem(const char* name) override;
};

void InstallProjectileClothingServices();
void RemoveProjectileClothingServices();
