// The game's stick-it world, installed with the game's services.
#pragma once

void InstallStickItWorld();
