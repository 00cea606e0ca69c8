// Broadcast events name objects by slot, index, instance id or name hash, never by address. These are
// the lookups that turn what travels back into this machine's objects, and the objects into what
// travels. Every lookup answers none for what this machine does not hold, so a reader consumes the
// same bytes whatever the receiving machine has.
#pragma once

#include <cstdint>

class cScene;
class cGameActor;
class cZombieInfo;
class cDynamicProp;
class cTriggerVolumeProp;
class cMission;
class cMissionAction;
class cBaseItem;

class cEventReferences {
public:
    virtual ~cEventReferences() = default;

    // Actors: the player slots 0 to 3 and the NPC slots 0 to 9. The slot of an actor is its index
    // within its group, -1 for none; isNPC tells the group.
    virtual cGameActor* GetPlayer(int32_t) { return nullptr; }
    virtual cGameActor* GetNPC(int32_t) { return nullptr; }
    virtual int32_t GetActorSlot(const cGameActor*, bool& isNPC) {
        isNPC = false;
        return -1;
    }
    // Zombies by the index of their information record; 0xFFFF for none.
    virtual cZombieInfo* GetZombieInfo(int32_t) { return nullptr; }
    virtual int32_t GetZombieIndex(const cZombieInfo*) { return 0xFFFF; }
    // Props by instance id; -1 for none.
    virtual cDynamicProp* GetPropByInstanceId(int32_t) { return nullptr; }
    virtual int32_t GetPropInstanceId(const cDynamicProp*) { return -1; }
    // Trigger volumes: the environment manager's 75 slots, or the first of a name in the scene's
    // volume list. A volume without a slot answers -1 and travels by its name.
    virtual cTriggerVolumeProp* GetTriggerVolume(int32_t) { return nullptr; }
    virtual cTriggerVolumeProp* FindTriggerVolumeByName(const char*) { return nullptr; }
    virtual int32_t GetTriggerVolumeSlot(const cTriggerVolumeProp*) { return -1; }
    virtual const char* GetTriggerVolumeName(const cTriggerVolumeProp*) { return ""; }
    // Missions and their objects by name hash; the class of an object is its type id.
    virtual cMission* FindMissionByHash(uint32_t) { return nullptr; }
    virtual cMissionAction* FindMissionObjectByHash(uint32_t) { return nullptr; }
    virtual uint32_t GetMissionObjectClass(const cMissionAction*) { return 0; }
    virtual cMissionAction* FindMissionNode(cMission*, uint32_t) { return nullptr; }
    virtual uint32_t GetMissionObjectHash(const cMissionAction*) { return 0; }
    virtual const char* GetMissionObjectName(const cMissionAction*) { return ""; }
    // Item definitions by name.
    virtual cBaseItem* FindItemDefinition(const char*) { return nullptr; }
    // An item definition's name ("" for none) and the distance it stays visible at (-1 unknown).
    virtual const char* GetItemDefinitionName(const cBaseItem*) { return ""; }
    virtual float GetItemVisibleDistance(const cBaseItem*) { return -1.0f; }
    // Missions by name hash, as mission objects are.
    virtual uint32_t GetMissionHash(const cMission*) { return 0; }
    virtual const char* GetMissionName(const cMission*) { return ""; }
};

// The references the scene's event readers resolve against; null without a scene.
cEventReferences* GetEventReferences(cScene* scene);

// The game scene's references: actors from its actor manager, zombies from its zombie manager's one
// resolver, dynamic props from its environment manager; the other kinds answer none until their
// managers answer them.
class cSceneEventReferences : public cEventReferences {
public:
    explicit cSceneEventReferences(cScene* scene) : mScene(scene) {}
    cGameActor* GetPlayer(int32_t index) override;
    cGameActor* GetNPC(int32_t slot) override;
    int32_t GetActorSlot(const cGameActor* actor, bool& isNPC) override;
    cZombieInfo* GetZombieInfo(int32_t index) override;
    int32_t GetZombieIndex(const cZombieInfo* zombie) override;
    cDynamicProp* GetPropByInstanceId(int32_t id) override;
    int32_t GetPropInstanceId(const cDynamicProp* prop) override;

private:
    cScene* mScene;
};
