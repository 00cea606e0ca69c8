// The game's answers to what the ball asks of its rider: whether another machine drives it, its pad,
// the way it faces and its character proxy. Process-wide.
#pragma once

#include "source/common/ai/environmentmanager/rollable.h"

class cGameRollableServices : public cRollableServices {
public:
    // The prop in the actor's hands or on its head.
    cDynamicProp* GetHeldProp(const cGameActor& rider) override;
    bool IsRemote(const cGameActor& rider) override;
    int32_t GetControllerSlot(const cGameActor& rider) override;
    // The unit vector of the rider's heading, measured from +z towards +x.
    COORD3 GetForwardVector(const cGameActor& rider) override;
    cPhysicsObject* GetProxyBody(const cGameActor& rider) override;
};

void InstallRollableServices();
void RemoveRollableServices();
