// The game's answers to what the broadcast handlers ask of the parts they act on: the trigger volumes
// that events make at run time. Every other answer stays the handlers' own default.
#pragma once

#include <cstdint>

#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/assets/worldobjects.h"

class cGameHandlerServices : public cHandlerServices {
public:
    static constexpr int32_t NUM_VOLUMES = cEnvironmentManager::MAX_TRIGGER_VOLUMES;

    // A volume of the pool shaped as the event describes it, registered with the scene's environment
    // manager; false when every volume of the pool is registered or the registry is full. The mission
    // link, the required prop and the zombie set's name and rotation have no place on a volume until
    // missions (18) and zombies (11) read them.
    bool CreateTriggerVolume(const tTriggerVolumeSetup& setup) override;
    // The pool's volume that a registered trigger volume stands for; null for none.
    const cTriggerVolume* GetPoolVolume(int32_t index) const {
        return index >= 0 && index < NUM_VOLUMES ? &mVolumes[index] : nullptr;
    }

private:
    // A volume of the pool is free while no registered trigger volume stands for it.
    bool IsInUse(const cEnvironmentManager& environment, const cTriggerVolume& volume) const;

    cTriggerVolume mVolumes[NUM_VOLUMES];
};
