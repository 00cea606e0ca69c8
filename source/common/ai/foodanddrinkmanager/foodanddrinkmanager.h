// The food and drink manager: the names of what the players eat and drink, sorted once, its tuning,
// and the eight effect slots in a shuffled order.
#pragma once

#include <cstdint>

#include "source/common/ai/placeholdermanager.h"

class cFoodAndDrinkManager : public cPlaceholderManager {
public:
    static constexpr int32_t NUM_FOODS = 41;
    static constexpr int32_t NUM_JUICES = 14;
    static constexpr int32_t NUM_ALCOHOL = 5;
    static constexpr int32_t NUM_SLOTS = 8;
    static constexpr int32_t NUM_TEXT_IDS = 9;
    static constexpr int32_t NUM_SIXTY_WORDS = 6;

    explicit cFoodAndDrinkManager(cScene* scene);
    // Sets the tuning values; the slots were shuffled at construction.
    void Init() override;
    // r + 1 rounds, r from 0 to 2; each round swaps each slot with a random one.
    void ShuffleSlots();

    static const char* const* GetFoods();
    static const char* const* GetJuices();
    static const char* const* GetAlcohol();
    static float sGlobalTuning;

    float mTuning[3] = {};
    float mSixties[NUM_SIXTY_WORDS] = {};
    int32_t mTextIds[NUM_TEXT_IDS] = {};
    int32_t mCount = 0;
    float mTime = 0.0f;
    int32_t mSlots[NUM_SLOTS + 1] = {};  // a permutation of 1..8, then 0

private:
    void SetTuning();
};
