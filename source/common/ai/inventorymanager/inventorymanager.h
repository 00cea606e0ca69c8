// The inventory manager: what the players carry, twelve slots each, every slot with the item and
// the value it stores.
#pragma once

#include <cstdint>

#include "source/common/ai/placeholdermanager.h"

class cProp;

class cInventoryManager : public cPlaceholderManager {
public:
    static constexpr int32_t NUM_PLAYERS = 4;
    static constexpr int32_t NUM_SLOTS = 12;
    struct tSlot {
        cProp* mItem = nullptr;
        float mValue = 0.0f;
    };

    using cPlaceholderManager::cPlaceholderManager;

    // Null for a player or slot outside the table.
    tSlot* GetSlot(int32_t player, int32_t slot) {
        return player >= 0 && player < NUM_PLAYERS && slot >= 0 && slot < NUM_SLOTS ? &mSlots[player][slot] : nullptr;
    }

    // Set when a hit makes a player let go of what it holds.
    bool mDropHeldItem = false;

private:
    tSlot mSlots[NUM_PLAYERS][NUM_SLOTS];
};
