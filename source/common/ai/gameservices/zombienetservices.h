// The game's receive path of the zombies' dead-reckoning messages: a unit the session received goes,
// through the online AI's synchroniser, to the zombie manager of the game scene. One path serves
// every scene.
#pragma once

#include <cstdint>

// False, and logged by the reader, for a unit that does not read, or when the game scene has no
// zombies or no online AI; otherwise what the zombie manager's cache answers.
bool ReceiveGameZombieDeadReckon(const uint8_t* unit, int32_t length, int32_t senderUser);

void InstallZombieNetServices();
void RemoveZombieNetServices();
