// The game's answers to what the zombie hit reaction choice asks of the world: the bike or train a
// blow came from. One set serves every scene.
#pragma once

#include "source/common/ai/combatmanager/zombiehitreaction.h"
#include "source/common/ai/zombiespecialstates.h"

class cGameZombieHitReactionServices : public cZombieHitReactionServices {
public:
    // The source object's vehicle, else the one the attacker rides.
    bool GetHitVehicle(const tHitInfo& hit, float* speedKmh, float* heading) override;
    // The heading of the source object's owner.
    bool GetHitTrainHeading(const tHitInfo& hit, float* heading) override;
};

// The held-zombie tuning of the zombies' special states lerps by the combat rank's factor; every
// other answer stays the zombies' own.
class cGameZombieSpecialStateServices : public cZombieSpecialStateServices {
public:
    float GetHeldZombieLerpFactor() override;
};

// Installs both.
void InstallZombieHitReactionServices();
void RemoveZombieHitReactionServices();
