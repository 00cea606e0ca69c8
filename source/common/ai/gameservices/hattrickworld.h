// The game's hat trick world, installed with the game's services.
#pragma once

void InstallHatTrickWorld();
