// The game's answers to what the broadcast handlers ask of the parts they act on. The definitions are
// split by the sections of the handler services, one file per section, so the subsystem that takes a
// section over finds its file: handlerprops.cpp, handlerphysics.cpp, handlerzones.cpp,
// handlerdoors.cpp, handlertriggervolumes.cpp and handlerzombies.cpp. An operation not declared here
// keeps the handler services' own answer (the effects section's are the AI manager's own forwarding).
#pragma once

#include <cstdint>

#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/assets/worldobjects.h"

class cGameHandlerServices : public cHandlerServices {
public:
    static constexpr int32_t NUM_VOLUMES = cEnvironmentManager::MAX_TRIGGER_VOLUMES;

    // ---- Props and their extensions through zombie damage, grapples, riding, creation ----

    // Props and their extensions (handlerprops.cpp).
    // Vehicles answer as vehicles and any other game object as other, besides the base's kinds.
    ePropExtension GetExtension(const cDynamicProp* prop) override;
    // The game object's type id.
    int32_t GetExtensionKind(const cDynamicProp* prop) override;
    void SetThrower(cDynamicProp* prop, cGameActor* thrower) override;
    void ThrowProp(cDynamicProp* prop, const tEventObjectRef& thrower, const COORD3& velocity,
                   const COORD3& spin) override;
    // The environment manager's prop callback of that kind.
    void RunPropOpCode(cDynamicProp* prop, int32_t code) override;
    // The alternate-state prop takes the prop's place.
    void SwapPropState(cDynamicProp* prop) override;
    void DetachLinkedPart(cDynamicProp* prop) override;
    // A player weapon's activation.
    void Activate(cDynamicProp* prop, int32_t kind, cScene* scene, int32_t value) override;
    // The delayed-activation object's activation.
    void ActivateDelayed(cDynamicProp* prop) override;
    void RestartKeyedTimer(cDynamicProp* prop, int32_t code) override;
    void ClearKeyedTimer(cDynamicProp* prop, int32_t code) override;

    // Physics (handlerphysics.cpp).
    void UpdateCollisionFilterOnEntity(cPhysicsObject* object) override;

    // Doors (handlerdoors.cpp): the door's use reaches the AV manager's reactions.
    void NotifyAVDoorUsed(cDynamicProp* door, cGameActor* actor) override;

    // Zones (handlerzones.cpp): the level's zones and the static props of their instances.
    bool IsZoneLoaded(int32_t zone) override;
    int32_t GetZoneStaticPropCount(int32_t zone) override;
    cProp* GetZoneStaticProp(int32_t zone, int32_t index) override;
    uint32_t GetStaticPropRecordFlags(const cProp* prop) override;

    // Trigger volumes (handlertriggervolumes.cpp).
    // A volume of the pool shaped as the event describes it, registered with the scene's environment
    // manager; false when every volume of the pool is registered or the registry is full. The mission
    // link, the required prop and the zombie set's name and rotation have no place on a volume until
    // missions (18) and zombies (11) read them.
    bool CreateTriggerVolume(const tTriggerVolumeSetup& setup) override;
    // The definition's action type.
    int32_t GetTriggerVolumeItemKind(const cTriggerVolumeProp* volume) override;
    // The volume's accepted action of that kind, for the actor.
    void RunTriggerVolumeAction(cTriggerVolumeProp* volume, cGameActor* actor, int32_t kind) override;
    // The pool's volume that a registered trigger volume stands for; null for none.
    const cTriggerVolume* GetPoolVolume(int32_t index) const {
        return index >= 0 && index < NUM_VOLUMES ? &mVolumes[index] : nullptr;
    }

    // Zombies, session, zombie damage, riding and creation (handlerzombies.cpp): the props, items,
    // vehicles and effects these events act on.
    // The machines the session layer counts.
    int32_t GetSessionPlayerCount() override;
    // The AV manager's break effect and sound of a broken portable prop.
    void NotifyAVPropBroke(cDynamicProp* prop) override;
    // The prop of the vehicle the actor is in.
    cDynamicProp* GetRiddenVehicle(cGameActor* actor) override;
    // The world position of a vehicle bone of the prop.
    COORD3 GetVehicleNodePosition(cDynamicProp* prop, int32_t node) override;
    // A timed effect that follows the prop at its vehicle bone.
    void SpawnTimedOnProp(int32_t effect, int32_t actorIndex, cDynamicProp* prop, int32_t locator) override;
    bool IsPlayerWeapon(const cDynamicProp* prop) override;
    void SetPropPosition(cDynamicProp* prop, const COORD3& position) override;
    const cBaseItem* FindItemByHash(uint32_t nameHash) override;
    bool IsPushableItem(const cBaseItem* item) override;
    // Made at once on every machine at the reference prop, with the reference's owner.
    cDynamicProp* SpawnReplacementProp(const char* itemName, cDynamicProp* reference, int32_t kind) override;
    bool HasExplosivePart(const cDynamicProp* prop) override;
    // The scene's clock.
    float GetSceneTime() override;

    // ---- end of the props through zombie creation ----

private:
    // A volume of the pool is free while no registered trigger volume stands for it.
    bool IsInUse(const cEnvironmentManager& environment, const cTriggerVolume& volume) const;
    cEnvironmentManager* Environment() const;

    cTriggerVolume mVolumes[NUM_VOLUMES];
};
