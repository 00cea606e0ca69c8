// The game object of a placed trigger volume: its definition, its name and where it stands, and the
// state its owner sets.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "library/systemlib/common/stringname.h"

class cAssetFactoryObject;

// What a volume does when used: its action number and how it is used.
struct tTriggerVolumeAction {
    int32_t mAction = 0;
    bool mCoop = false;
    bool mLine = false;
    bool mLook = false;
    bool mInteract = false;
};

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
    bool mActive = false;
    bool mHit = false;
    int32_t mIndex = -1;  // in the environment manager's registry
    const tTriggerVolumeAction* mAction = nullptr;
};
