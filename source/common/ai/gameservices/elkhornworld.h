// The game's elkhorn world, installed with the game's services.
#pragma once

void InstallElkhornWorld();
