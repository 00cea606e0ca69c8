// The game's hamstro ball world, installed with the game's services.
#pragma once

void InstallHamstroBallWorld();
