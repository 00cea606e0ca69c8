// The game's pike world, installed with the game's services.
#pragma once

#include <cstdint>

// The pike world and the plant-pike goal's byte: the manager's pike record's adjusting flag of the player.
void InstallPikeWorld();
bool PikeAdjustingByte(const void* minigames, int32_t player);
