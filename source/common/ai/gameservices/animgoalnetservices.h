// The game's receive path of the actors' animation goal records: a unit the session received goes to
// the actor of the game scene it names. One path serves every scene.
#pragma once

#include <cstdint>

// The unit's record stored on the actor it names (a player 0 to 3 or an NPC slot 0 to 9); false, and
// logged, for a unit of the wrong size, an unknown sender kind or index, or a refused record.
bool ReceiveGameAnimGoal(const uint8_t* unit, int32_t length, int32_t senderUser);

void InstallAnimGoalNetServices();
void RemoveAnimGoalNetServices();
