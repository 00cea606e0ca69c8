// The game's answers to what dynamic prop damage asks of the rest of the game: the player's vehicle
// and its driver, lit explosives, the carrying actor's animation and state, the destruction effect
// and the damaged sound. One set serves every scene: each answer reads the prop's own scene.
#pragma once

#include "source/common/ai/environmentmanager/dynamicpropdamage.h"

class cGamePropDamageServices : public cPropDamageServices {
public:
    const cDynamicProp* GetPlayerVehicleProp(const cScene* scene) override;
    bool HasDriver(const cDynamicProp& prop) override;
    bool IsExplosiveLit(const cDynamicProp& prop) override;
    bool IsAnimationEventActive(const cGameActor& actor, uint32_t event) override;
    bool IsEffectRunning(const cDynamicProp& prop, int32_t code) override;
    bool IsActorBusy(const cGameActor& actor) override;
    bool HasPortableHolder(const cDynamicProp& prop) override;
    void PlayDestructionEffect(cDynamicProp& prop, int32_t player) override;
    // A destroyed television or neon fish pays its collection.
    void NotifyPrestigeOfDestroyedProp(cDynamicProp& prop) override;
    bool HasSecondaryBank(const cDynamicProp& prop) override;
    void PlayDamageSound(cDynamicProp& prop, const char* event, const char* bank) override;
    // Left neutral:
    // - OnChildPropDestroyed: the AI manager member that follows parent and child props is not in
    //   the AI manager yet.
    // - TestSlotMachineBreak: the slot machines give no break test of their own (-1, "does not
    //   apply"), so a broken slot machine takes its damaged texture as any prop does.
    // - GetStreamedDefinitionIndex, MoveStreamedDefinition, GetLevelChannel, QueueTextureLoad: a
    //   dynamic prop takes its model whole at creation and holds no streamed prop definition, so its
    //   texture variants wait for the props' own streaming (zones, 5, with the level's channels).
};

// One process-wide set, in while any scene's services are.
void InstallPropDamageServices();
void RemovePropDamageServices();
