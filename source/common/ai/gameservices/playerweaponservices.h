// The game's answers to what the player weapons ask beyond their base answers: the item a weapon's
// breakable spawn category names. One set serves every scene.
#pragma once

#include "source/common/ai/environmentmanager/playerweapon.h"

class cGamePlayerWeaponServices : public cPlayerWeaponServices {
public:
    // One of the names registered for the category (the "MissingProp" name for an unknown one).
    int32_t PickBreakableSpawnName(int32_t category) override;
    // The item manager's item of that name hash.
    const cBaseItem* GetBreakableItem(int32_t name) override;
    // The radius the actors' proxies are built with.
    float GetActorRadius(const cGameActor& actor) override;
    // A human actor's own height; the base's answer for any other.
    float GetActorHeight(const cGameActor& actor) override;
    // The prop leaves the actor's attachment entries and hold slots.
    void DetachFromActor(cGameActor& actor, cDynamicProp& prop) override;
    void ReleaseHeldObject(cGameActor& actor, cDynamicProp& prop) override;
    // The game scene's minigame manager's current minigame.
    int32_t GetRunningMinigame() override;
    // On the controller slot the actor plays at; nothing for an actor at none.
    void StartRumble(const cGameActor& actor, int32_t pattern) override;
};

void InstallPlayerWeaponServices();
void RemovePlayerWeaponServices();
