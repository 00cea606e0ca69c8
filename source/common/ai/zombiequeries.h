// The zombie side's answers to the player side's questions.
#pragma once

#include <cstdint>

class cGameActor;

// Finds the zombie a hand-to-hand skill move (9, 3, 10, 11 or 13) would take and stores it in the
// actor's status info as the move's target; false when there is none. The zombie queries for players
// search the population here once they are built; until then no zombie is found.
bool FindSkillMoveZombie(cGameActor& actor, int32_t move);
