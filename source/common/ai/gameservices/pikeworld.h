// The game's pike world, installed with the game's services.
#pragma once

void InstallPikeWorld();
