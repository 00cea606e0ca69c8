// The game's answer to the asset manager's item model slots: whether a player's actor still holds,
// uses or is about to pick up an object whose model is in a slot.
#pragma once

#include <cstdint>

class cScene;

// The answer the asset manager asks through its slot-use query, for the scene's players.
bool IsItemSlotInUse(cScene& scene, int32_t player, int32_t slot);
void InstallItemSlotServices(cScene& scene);
void RemoveItemSlotServices(cScene& scene);
