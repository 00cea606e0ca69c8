// The clothing manager: the actors' clothing changes, and the names of the parts each player wears.
#pragma once

#include <cstdint>

#include "library/systemlib/common/stringname.h"
#include "source/common/ai/clothingmanager/clothingtable.h"
#include "source/common/ai/placeholdermanager.h"

class cClothingDispenserItem;

// What a player wears from a dispenser, per part: the name the part had before, the dispenser
// definition that gave it and the prompt text id that definition showed before.
struct tClothingSource {
    cStringName mPreviousName;
    cClothingDispenserItem* mGiver = nullptr;
    int32_t mPromptTextId = 0;
};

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

    // ---- Dispensed clothing ----
    // The four part groups, each with its own emote: feet (6), head (1, 2), headwear (0), body (3, 4, 5).
    enum eGroup : int32_t { GROUP_FEET, GROUP_HEAD, GROUP_HEADWEAR, GROUP_BODY, NUM_GROUPS };
    static constexpr int32_t DEFAULT_EMOTE = 0;
    // The prompt a worn dispenser shows: take the clothes off again.
    static constexpr int32_t WORN_PROMPT_TEXT_ID = 50406;
    static constexpr int32_t NUM_PART_FLAGS = 64;
    // Leg flags that make the legs cover the feet.
    static constexpr uint32_t LEG_COVERS_FEET = 0x800 | 0x1000;
    static int32_t GetGroupOfPart(int32_t part);

    // Null for a player or part outside the table.
    const tClothingSource* GetSource(int32_t player, int32_t part) const {
        return player >= 0 && player < NUM_PLAYERS && part >= 0 && part < NUM_PARTS ? &mSources[player][part] : nullptr;
    }
    int32_t GetEmote(int32_t player, int32_t group, bool previous = false) const;
    // Remembers (or, when the player already wears the dispenser's clothing, forgets) which dispenser
    // gave each part of the groups the definition touches, and answers the emote that now applies.
    int32_t RecordClothingSources(cClothingDispenserItem* part, int32_t player);
    // Whether the player wears the definition's clothing: with a whole outfit, every part that has a
    // giver came from it (and one does); otherwise any part did.
    bool IsWearing(const cClothingDispenserItem& part, int32_t player) const;
    // Every part back to the player's default clothing.
    void ResetToDefaults(int32_t player);
    // The whole outfit on the player: every part the outfit names.
    void ApplyOutfit(int32_t player, int32_t outfit);
    // The clothing part table's flags by part name (a name not in it has none).
    uint32_t GetPartFlags(const char* partName) const;
    bool SetPartFlags(const char* partName, uint32_t flags);
    bool mClothingChanged = false;

    // ---- Player actors ----
    // The first free of the four player slots takes the actor: its slot, or -1 (not registered) when
    // all four are taken or the actor already has one.
    int32_t RegisterPlayerActor(const cGameActor* actor);
    // Frees the slot that holds the actor (nothing when none does).
    void UnregisterPlayerActor(const cGameActor* actor);
    // In co-op the slot (0 to 3) of the actor among the registered player actors; 0 otherwise, and 0
    // for an actor that is not registered.
    int32_t GetPlayerSlotOfActor(const cGameActor* actor) const;
    const cGameActor* GetRegisteredPlayerActor(int32_t slot) const {
        return slot >= 0 && slot < NUM_PLAYERS ? mPlayerActors[slot] : nullptr;
    }

    cClothingTable& GetOutfitTable() { return mOutfits; }
    const cClothingTable& GetOutfitTable() const { return mOutfits; }

    bool mChangePending = false;

private:
    const cGameActor* mPlayerActors[NUM_PLAYERS] = {};
    cClothingTable mOutfits;
    cStringName mPartNames[NUM_PLAYERS][NUM_PARTS];
    tClothingSource mSources[NUM_PLAYERS][NUM_PARTS];
    int32_t mEmotes[NUM_PLAYERS][NUM_GROUPS][2] = {};  // current, previous
    struct tPartFlags {
        uint32_t mNameHash = 0;
        uint32_t mFlags = 0;
    };
    tPartFlags mPartFlags[NUM_PART_FLAGS];
    int32_t mPartFlagCount = 0;
};
