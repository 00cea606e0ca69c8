// The game's wheelbarrow world, installed with the game's services.
#pragma once

void InstallWheelbarrowWorld();
