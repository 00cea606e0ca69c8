// The game's answers to what the board asks of its rider: its ride record, its input slot, the state its
// main animation controller plays and its turn. Process-wide.
#pragma once

#include "source/common/ai/environmentmanager/rideables.h"
#include "source/common/assets/gameactors/gameactor.h"

class cGameRideableServices : public cRideableServices {
public:
    // The ride record the rider's status keeps.
    tRiderStatus* GetRiderStatus(cGameActor& rider) override { return &rider.GetStatusInfo().mRider; }
    // A player's index; -1 for any other rider, which has no input slot.
    int32_t GetInputSlot(const cGameActor& rider) override;
    // The state of the current workspace of the rider's controller of that index; -1 without one.
    int32_t GetAnimState(const cGameActor& rider, int32_t layer) override;
    void Turn(cGameActor& rider, float radians) override;
    // Resets the action's record in the rider's interface slot.
    void ResetAction(cGameActor& rider, int32_t action) override;
    bool IsInAnimStateSet62(const cGameActor& rider) override { return rider.GetStatusInfo().IsInAnimStateSet62(); }
};

void InstallRideableServices();
void RemoveRideableServices();
