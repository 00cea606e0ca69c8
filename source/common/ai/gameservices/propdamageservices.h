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
    // The destroyed child leaves its parent's attachment slot through the parent's attachment manager.
    void OnChildPropDestroyed(cDynamicProp& parent, cDynamicProp& child) override;
    // The level's 7-bit load counter, the channel its streaming requests carry.
    int32_t GetLevelChannel() override;
    // The value kept with the prop's streamed definition in its level (its texture variant); -1 for
    // a prop that streams under none.
    int32_t GetStreamedDefinitionIndex(const cDynamicProp& prop) override;
    // The prop's definition moves to a new id with the variant as its value; the zone lists that held
    // the old id hold the new one. False without a definition or a free id.
    bool MoveStreamedDefinition(cDynamicProp& prop, int32_t index) override;
    // A texture-set row of the level's object creator, its id the request, and the file's streaming
    // load on it; false when no row is free or the load is refused.
    bool QueueTextureLoad(uint32_t request, const char* name, int32_t kind, int32_t resultKind,
                          uint32_t flags) override;
};

// One process-wide set, in while any scene's services are.
void InstallPropDamageServices();
void RemovePropDamageServices();
