// The bee and maggot manager's larva slots: every larva made on request takes a slot, which counts
// its remaining value down; at night most larvae leap further and keep moving for a while. Gas vents
// made on request are kept in a list of their own. Queen bees take its path records while they fly
// home to a vent, and a player's wingman bees stand in its table of five per player.
#pragma once

#include <cstdint>

#include "source/common/ai/placeholdermanager.h"

class cDynamicProp;
class cQueenBee;

// A bee's record while it follows a path home: free while it names no bee.
struct tBeePathRecord {
    cQueenBee* mBee = nullptr;
    int32_t mSteps = 0;  // path steps taken since the record was taken or reset
    void ResetPath() { mSteps = 0; }
};

class cZombieBeeMaggotManager : public cPlaceholderManager {
public:
    static constexpr int32_t NUM_LARVA_SLOTS = 24;
    static constexpr int32_t MAX_GAS_VENTS = 31;
    static constexpr float LARVA_VALUE = 15.0f;
    static constexpr float REPLACEABLE_BELOW = 16.0f;
    static constexpr float NIGHT_LEAP_CHANCE = 0.6f;
    static constexpr float REPLACED_KILL_SECONDS = 2.0f;
    static constexpr int32_t LARVA_ANIMATION = 3;
    static constexpr int32_t NUM_PATH_RECORDS = 10;
    static constexpr int32_t NUM_PLAYER_BEES = 5;
    static constexpr int32_t NUM_PLAYERS = 4;
    struct tLarvaSlot {
        cDynamicProp* mObject = nullptr;
        float mRemaining = 0.0f;
        float mTimer = 0.0f;
        bool mOn = false;
    };

    using cPlaceholderManager::cPlaceholderManager;
    // An item created on request: larvae take a slot, gas vents join their list.
    void OnNotify182(tAIWord object, tAIWord extra) override;

    // False when every slot holds a larva with a remaining value of 16 or more.
    bool TakeLarva(cDynamicProp* larva);
    const tLarvaSlot& GetSlot(int32_t index) const { return mSlots[index]; }
    int32_t GetLarvaCount() const { return mCount; }
    int32_t GetGasVentCount() const { return mNumGasVents; }
    // The vent leaves the list (the last one takes its place); nothing for a prop not listed.
    void RemoveGasVent(const cDynamicProp* vent);

    // ---- Queen bees ----
    // The first free path record, now the bee's; null when all ten are taken.
    tBeePathRecord* AcquirePathSlot(cQueenBee* bee);
    // Frees the record the bee holds.
    void ReleasePathSlot(const cQueenBee* bee);
    const tBeePathRecord& GetPathRecord(int32_t index) const { return mPathRecords[index]; }
    // The bee takes the player's first empty entry; with all five taken the one whose prop has the
    // lowest health is dismissed and its entry reused. The entry, -1 for a player outside 0..3.
    int32_t AddPlayerBee(int32_t player, cQueenBee* bee);
    void RemovePlayerBee(int32_t player, const cQueenBee* bee);
    // Entry 0 to 4 of the player; null outside them.
    cQueenBee* GetPlayerBee(int32_t player, int32_t entry) const;
    // The vent nearest the bee (squared distances, ascending); null without vents.
    cDynamicProp* SortVentsByDistance(const cQueenBee& bee) const;

protected:
    // The replaced larva is removed as a prop hit with no other object removes it.
    virtual void KillLarva(cDynamicProp* larva, float seconds);

private:
    void SetUpSlot(tLarvaSlot& slot, cDynamicProp* larva);

    tLarvaSlot mSlots[NUM_LARVA_SLOTS];
    int32_t mCount = 0;
    cDynamicProp* mGasVents[MAX_GAS_VENTS] = {};
    int32_t mNumGasVents = 0;
    tBeePathRecord mPathRecords[NUM_PATH_RECORDS];
    cQueenBee* mPlayerBees[NUM_PLAYERS][NUM_PLAYER_BEES] = {};
};
