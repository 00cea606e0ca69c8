// The level's services that the props answer: the item placements of its layout become dynamic props,
// and the props it names are preloaded.
#pragma once

#include <cstdint>

struct tLevelServices;
class cEnvironmentManager;
class cLevel;

// Fills the environment manager's answers into the services of the level (their context).
void AnswerLevelPropServices(tLevelServices& services);

// A prop the level preloads: spawned once out of sight and listed with the environment manager; its
// instance id, or -1 when 16 are listed or the name is no item.
int32_t PreloadLevelProp(cEnvironmentManager& environment, const char* name);

// The level's layout placements spawned through the environment manager, not forced (the level's
// object creation); the number of creation requests sent.
int32_t SpawnLevelItemPlacements(cLevel& level);
