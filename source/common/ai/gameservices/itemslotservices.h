// The game's answer to the asset manager's item model slots: whether a player's actor still holds,
// uses or is about to pick up an object whose model is in a slot.
#pragma once

#include <cstdint>

class cDynamicProp;
class cScene;

// The object holds a claim (its instance flag 0x100) and its model's name is in that slot of the player.
bool ObjectUsesSlot(const cDynamicProp* object, int32_t slot, int32_t player);
// The answer the asset manager asks through its slot-use query, for the scene's players.
bool IsItemSlotInUse(cScene& scene, int32_t player, int32_t slot);
void InstallItemSlotServices(cScene& scene);
void RemoveItemSlotServices(cScene& scene);
