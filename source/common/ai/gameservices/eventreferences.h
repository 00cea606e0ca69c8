// The game's answers to what broadcast events name: the scene's actors and props, its trigger volumes
// by their slot in the environment manager's registry (or by name), and the item definitions by name
// from the item manager, so a creation request rebuilt from its bit stream still names the item it was
// sent with.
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

private:
    cEnvironmentManager* Environment() const;

    cScene* mOwner;
};
