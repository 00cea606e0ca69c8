// The game's answers to what the projectile clothing asks of the item definitions (the fireball's) and
// of the actors' poses, and the projectile's gravity to the physics kit. Process-wide.
#pragma once

#include "source/common/ai/environmentmanager/projectileclothing.h"

class cGameProjectileClothingServices : public cProjectileClothingServices {
public:
    // The definition the game scene's environment manager spawns by that name; null without one.
    const cBaseItem* FindItem(const char* name) override;
    // The bone's position in the actor's last built pose; false without the bone or a pose.
    bool GetBoneWorldPosition(const cGameActor& actor, int32_t bone, COORD3& out) override;
    // The factor goes to the rigid body of the projectile's physics object (none: nothing).
    void SetGravityFactor(cDynamicProp& projectile, float factor) override;
};

void InstallProjectileClothingServices();
void RemoveProjectileClothingServices();
