// The automated player's movement: walking to the frame's destination along a requested path, with
// arrival, the stuck vault and the stuck count, and driving the vehicle the hero sits in.
#include "source/common/ai/playerai/playeraiautovardo.h"

bool AutoVardo::GoToPoint(cGameActor& actor, tActorCommand& command, bool arriveOnly) {
    (void)actor;
    (void)command;
    (void)arriveOnly;
    return false;
}

bool AutoVardo::Drive(cGameActor& actor, tActorCommand& command) {
    (void)actor;
    (void)command;
    return false;
}

void AutoVardo::MoveCommandStand(cGameActor& actor, tActorCommand& command) const {
    (void)actor;
    (void)command;
}

AutoVardo::tPathRequest AutoVardo::MakePathRequest(const cGameActor& actor, const COORD3& goal,
                                                   float fallbackTolerance) const {
    (void)actor;
    tPathRequest request;
    request.mGoal = goal;
    request.mTolerance = fallbackTolerance;
    return request;
}

void AutoVardo::RequestPath(cGameActor& actor, const tPathRequest& request) {
    (void)actor;
    (void)request;
}
void AutoVardo::UpdateAgentPathFollow(cGameActor& actor) { (void)actor; }
bool AutoVardo::AgentHasPath(const cGameActor& actor) const {
    (void)actor;
    return false;
}
bool AutoVardo::AgentTrackStale(const cGameActor& actor) const {
    (void)actor;
    return true;
}
COORD3 AutoVardo::PlanPoint(const cGameActor& actor, int32_t index) const {
    (void)actor;
    (void)index;
    return COORD3{0.0f, 0.0f, 0.0f};
}
bool AutoVardo::IsPathObstacleDataPresent() const { return false; }
float AutoVardo::PlayerSize(const cGameActor& actor) const {
    (void)actor;
    return 0.0f;
}
float AutoVardo::VolumeRadius(const cTriggerVolumeProp& volume) const {
    (void)volume;
    return 0.0f;
}
const cTriggerVolumeProp* AutoVardo::CurrentVolume(const cGameActor& actor) const {
    (void)actor;
    return nullptr;
}
int32_t AutoVardo::PartyPositions(COORD3* positions, int32_t capacity) const {
    (void)positions;
    (void)capacity;
    return 0;
}
void AutoVardo::SetVehicleInputs(int32_t playerIndex, float steer, float axis, float throttle, float brake) {
    (void)playerIndex;
    (void)steer;
    (void)axis;
    (void)throttle;
    (void)brake;
}
