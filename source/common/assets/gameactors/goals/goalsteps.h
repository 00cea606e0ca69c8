// What the idle, movement and turning goals share: the phone and carrying variants, the idle-state
// choice, the kick guard and the small steps on the actor's heading, position and main controller.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cAnimStateController;
class cGameActor;
class cHumanActor;
class cHumanStatusInfo;

namespace goalsteps {

constexpr int32_t MAIN = 3;  // the main (whole-body) controller
constexpr int32_t NO_STATE = 891;
// The animation event that marks the end of a landing or jump, where the run-to-idle variants start.
constexpr uint32_t EVENT_LAND_TO_IDLE = 0x28966427u;
constexpr float WALK_RUN_SPEED = 0.86f;

// P: a player status info (not an NPC's) whose phone byte is set.
bool OnPhone(const cHumanActor& actor);
// N: the status info is not an NPC's and names a carried NPC.
bool Carrying(const cHumanActor& actor);
// The carried NPC's survivor behaviour is of kind 1 or 2, which keeps its carrier from pivoting.
bool CarriedNPCBlocksPivot(const cHumanActor& actor);
// The casual or injured idle in its carrying and phone variants.
int32_t IdleState(bool carrying, bool phone, bool injured);
// The run-to-idle variant that replaces the idle after a landing or jump while the landing event plays.
int32_t RunToIdleState(bool carrying, bool phone);
bool LandingEventActive(const cHumanActor& actor);
// The turn-on-the-spot state in its variants.
int32_t TurnState(bool carrying, bool phone);
// atan2 of the x and z components.
float HeadingOf(const COORD3& direction);
// The main controller's state graph leads from its current state to its desired one through the kick:
// the desired state is forced instead, with one log line.
void KickGuard(cHumanActor& actor);
// Jumps the main controller to the state at the time (seconds of the current workspace).
void ForceMainStateAt(cHumanActor& actor, int32_t state, float time);
// The current workspace's time of the main controller; 0 without one.
float MainWorkspaceTime(const cHumanActor& actor);
cHumanStatusInfo& Status(cHumanActor& actor);
const cHumanStatusInfo& Status(const cHumanActor& actor);
// The weapon aim of the actor's scene's AI manager, and its cancel.
bool WeaponAimActive(const cHumanActor& actor);
void CancelWeaponAim(cHumanActor& actor);
// The level being played; -1 without one.
int32_t CurrentLevel();
// The frame time of the actor's scene; 0 without one.
float FrameTime(const cHumanActor& actor);
// Turns the actor to the heading. A heading that is not a finite number leaves the actor as it is:
// one bad parameter must not spread into the actor's frame and its proxy.
void Face(cHumanActor& actor, float heading);
// Places the actor and its animation frame at the position (the proxy follows); a position that is
// not finite places nothing.
void PlaceActor(cHumanActor& actor, const COORD3& position);

}  // namespace goalsteps
