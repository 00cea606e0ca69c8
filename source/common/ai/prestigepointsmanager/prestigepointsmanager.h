// The prestige points manager: the players' prestige.
#pragma once

#include "source/common/ai/placeholdermanager.h"

class cDynamicProp;

class cPrestigePointsManager : public cPlaceholderManager {
public:
    using cPlaceholderManager::cPlaceholderManager;

    // The props whose fate the manager follows, each with the two values that depend on it.
    static constexpr int32_t NUM_TRACKED_PROPS = 2;
    struct tTrackedProp {
        const cDynamicProp* mProp = nullptr;
        float mValues[2] = {};
    };
    // A tracked prop thrown about no longer counts for what the manager noted of it.
    void ForgetTrackedProp(const cDynamicProp* prop) {
        if (prop == nullptr) return;
        for (tTrackedProp& tracked : mTracked)
            if (tracked.mProp == prop) tracked.mValues[0] = tracked.mValues[1] = 0.0f;
    }
    // A utility object that starts is followed: it takes the first free place, once; a full pair
    // follows no more. The pointer is only compared, never followed.
    bool TrackProp(const cDynamicProp* prop) {
        if (prop == nullptr) return false;
        for (const tTrackedProp& tracked : mTracked)
            if (tracked.mProp == prop) return true;
        for (tTrackedProp& tracked : mTracked)
            if (tracked.mProp == nullptr) {
                tracked = tTrackedProp();
                tracked.mProp = prop;
                return true;
            }
        return false;
    }
    tTrackedProp mTracked[NUM_TRACKED_PROPS];

    // The player attribute that scales the points a player earns.
    static constexpr int32_t POINTS_ATTRIBUTE = 22;
    // What a held item is worth when an animation awards it: its points value, doubled for a
    // combination item, times 1 + the points attribute, truncated; 0 for an item worth nothing.
    static int32_t HeldItemAwardPoints(int32_t itemPoints, bool combination, float attribute) {
        if (itemPoints <= 0) return 0;
        const float points = static_cast<float>(combination ? 2 * itemPoints : itemPoints) * (1.0f + attribute);
        return points > 0.0f ? static_cast<int32_t>(points) : 0;
    }
    // The points value of an item definition: the definitions carry none yet (the missions' prestige
    // tables), so every item is worth nothing until they do.
    static int32_t GetItemPointsValue(const void* itemDefinition) {
        (void)itemDefinition;
        return 0;
    }
};
