// The game's answers to what broadcast events name: the scene's actors and props, its trigger volumes
// by their slot in the environment manager's registry (or by name), and the item definitions by name
// from the item manager, so a creation request rebuilt from its bit stream still names the item it was
// sent with; missions and their objects by name hash.
#pragma once

#include "source/common/core/eventreferences.h"

class cEnvironmentManager;

class cGameEventReferences : public cSceneEventReferences {
public:
    explicit cGameEventReferences(cScene* scene) : cSceneEventReferences(scene), mOwner(scene) {}
    cTriggerVolumeProp* GetTriggerVolume(int32_t slot) override;
    cTriggerVolumeProp* FindTriggerVolumeByName(const char* name) override;
    // -1 for a volume this scene's registry does not hold.
    int32_t GetTriggerVolumeSlot(const cTriggerVolumeProp* volume) override;
    const char* GetTriggerVolumeName(const cTriggerVolumeProp* volume) override;
    cBaseItem* FindItemDefinition(const char* name) override;
    const char* GetItemDefinitionName(const cBaseItem* item) override;
    float GetItemVisibleDistance(const cBaseItem* item) override;
    // Missions from the mission manager, their objects from the mission object manager's forest, all
    // by name hash.
    cMission* FindMissionByHash(uint32_t hash) override;
    cMissionAction* FindMissionObjectByHash(uint32_t hash) override;
    uint32_t GetMissionObjectClass(const cMissionAction* object) override;
    cMissionAction* FindMissionNode(cMission* mission, uint32_t hash) override;
    uint32_t GetMissionObjectHash(const cMissionAction* object) override;
    const char* GetMissionObjectName(const cMissionAction* object) override;
    uint32_t GetMissionHash(const cMission* mission) override;
    const char* GetMissionName(const cMission* mission) override;

private:
    cEnvironmentManager* Environment() const;

    cScene* mOwner;
};
