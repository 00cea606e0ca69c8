// What the other managers ask of the mission manager about the story that runs: the slot of the
// current story mission, whether the first tutorial runs, and the placement of an actor and the camera
// at a level object.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cGameActor;
class cMissionManager;
class cSpawnPoint;

// The current story mission's slot, as the save record numbers it; -1 without one.
int32_t GetCurrentMissionId(const cMissionManager& missions);
// The story's first tutorial mission ("Tutorial1") is on the active list.
bool IsFirstTutorialActive(cMissionManager& missions);
// The actor stands at the object's first place (moved by the offset) facing its heading; for the local
// player the camera takes the object's start view.
void PlaceCameraForMission(cMissionManager& missions, const cSpawnPoint& object, cGameActor& actor,
                           const COORD3& offset);
