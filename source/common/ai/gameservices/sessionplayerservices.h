// The game's answer to the session's question of where its players stand: the game scene's present
// player actors, with the interface's busy test. Process-wide.
#pragma once

#include <cstdint>

struct tSessionPlayer;

// The present player actors (active, not dormant) of the game scene, into out; the count.
int32_t GatherGameScenePlayers(tSessionPlayer* out, int32_t capacity);

void InstallSessionPlayerSource();
void RemoveSessionPlayerSource();
