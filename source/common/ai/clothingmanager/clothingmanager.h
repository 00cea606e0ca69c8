// The clothing manager: the actors' clothing changes, and the names of the parts each player wears.
#pragma once

#include <cstdint>

#include "library/systemlib/common/stringname.h"
#include "source/common/ai/clothingmanager/clothingtable.h"
#include "source/common/ai/placeholdermanager.h"

class cClothingManager : public cPlaceholderManager {
public:
    static constexpr int32_t NUM_PLAYERS = 4;
    static constexpr int32_t NUM_PARTS = 7;

    using cPlaceholderManager::cPlaceholderManager;

    bool IsChangePending() const { return mChangePending; }
    // The game object's clear: no change pending and every part of every player named "".
    void Clear() {
        mChangePending = false;
        for (auto& parts : mPartNames)
            for (cStringName& name : parts) name.Set("");
    }
    // Null for a player or part outside the table.
    const cStringName* GetPartName(int32_t player, int32_t part) const {
        return player >= 0 && player < NUM_PLAYERS && part >= 0 && part < NUM_PARTS ? &mPartNames[player][part]
                                                                                    : nullptr;
    }
    void SetPartName(int32_t player, int32_t part, const char* name) {
        if (player >= 0 && player < NUM_PLAYERS && part >= 0 && part < NUM_PARTS) mPartNames[player][part].Set(name);
    }

    cClothingTable& GetOutfitTable() { return mOutfits; }
    const cClothingTable& GetOutfitTable() const { return mOutfits; }

    bool mChangePending = false;

private:
    cClothingTable mOutfits;
    cStringName mPartNames[NUM_PLAYERS][NUM_PARTS];
};
