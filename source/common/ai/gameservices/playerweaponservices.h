// The game's answers to what the player weapons ask beyond their base answers: the item a weapon's
// breakable spawn category names. One set serves every scene.
#pragma once

#include "source/common/ai/environmentmanager/playerweapon.h"
#include "source/common/assets/gameactors/gameactor.h"

class cGamePlayerWeaponServices : public cPlayerWeaponServices {
public:
    // One of the names registered for the category (the "MissingProp" name for an unknown one).
    int32_t PickBreakableSpawnName(int32_t category) override;
    // The item manager's item of that name hash.
    const cBaseItem* GetBreakableItem(int32_t name) override;
    // The actor's player index: the half of the weapon bank rows its banks live in.
    int32_t GetAnimationGroup(const cGameActor& actor) override { return actor.GetPlayerIndex(); }
    // A human actor's own height; the base's answer for any other.
    float GetActorHeight(const cGameActor& actor) override;
    // The prop leaves the actor's attachment entries and hold slots.
    void DetachFromActor(cGameActor& actor, cDynamicProp& prop) override;
    void ReleaseHeldObject(cGameActor& actor, cDynamicProp& prop) override;
    // The actor's status keeps the pending move.
    void ClearPendingWeaponMove(cGameActor& actor) override;
    // The attachment manager of the actor's scene takes the prop into the actor's hands.
    void AttachItemToActor(cGameActor& actor, cDynamicProp& prop) override;
    // The prop's AI manager hears of the touch as an object hitting the actor, at the contact point.
    void OnPropTouchedActor(cDynamicProp& prop, cGameActor& actor, const tWeaponContact& contact) override;
    // The game scene's minigame manager's current minigame.
    int32_t GetRunningMinigame() override;
    // On the controller slot the actor plays at; nothing for an actor at none.
    void StartRumble(const cGameActor& actor, int32_t pattern) override;
};

void InstallPlayerWeaponServices();
void RemovePlayerWeaponServices();
