// The game's own start-up after the engine, window and audio are up: the changelist, the game object,
// the forced configuration values and the build id line.
#pragma once

void GameStartUp();
