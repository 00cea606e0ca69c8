// The bee and maggot manager's larva slots: every larva made on request takes a slot, which counts
// its remaining value down; at night most larvae leap further and keep moving for a while. Gas vents
// made on request are kept in a list of their own.
#pragma once

#include <cstdint>

#include "source/common/ai/placeholdermanager.h"

class cDynamicProp;

class cZombieBeeMaggotManager : public cPlaceholderManager {
public:
    static constexpr int32_t NUM_LARVA_SLOTS = 24;
    static constexpr int32_t MAX_GAS_VENTS = 31;
    static constexpr float LARVA_VALUE = 15.0f;
    static constexpr float REPLACEABLE_BELOW = 16.0f;
    static constexpr float NIGHT_LEAP_CHANCE = 0.6f;
    static constexpr float REPLACED_KILL_SECONDS = 2.0f;
    static constexpr int32_t LARVA_ANIMATION = 3;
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

protected:
    // The replaced larva is removed as a prop hit with no other object removes it.
    virtual void KillLarva(cDynamicProp* larva, float seconds);

private:
    void SetUpSlot(tLarvaSlot& slot, cDynamicProp* larva);

    tLarvaSlot mSlots[NUM_LARVA_SLOTS];
    int32_t mCount = 0;
    cDynamicProp* mGasVents[MAX_GAS_VENTS] = {};
    int32_t mNumGasVents = 0;
};
