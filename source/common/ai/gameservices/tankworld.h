// The game's tank world, installed with the game's services.
#pragma once

void InstallTankWorld();
