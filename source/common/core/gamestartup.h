// The game's own start-up after the engine, window and audio are up: the changelist, the physics
// library's memory, the game object, the forced configuration values and the build id line.
#pragma once

// False when start-up cannot go on (the physics library's memory cannot be had).
bool GameStartUp();
