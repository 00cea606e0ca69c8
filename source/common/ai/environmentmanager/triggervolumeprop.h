// The game object of a placed trigger volume: its definition, its name and where it stands, and the
// state its owner sets.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "library/systemlib/common/stringname.h"

class cAssetFactoryObject;

class cTriggerVolumeProp {
public:
    virtual ~cTriggerVolumeProp() = default;
    virtual void SetState(int32_t state) { mState = state; }

    const cAssetFactoryObject* mDefinition = nullptr;
    cStringName mName;
    uint32_t mNameHash = 0;
    COORD3 mPosition;
    int32_t mState = 0;
    bool mSpawned = false;
};
