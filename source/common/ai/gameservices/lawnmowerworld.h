// The game's lawnmower world, installed with the game's services.
#pragma once

void InstallLawnmowerWorld();
