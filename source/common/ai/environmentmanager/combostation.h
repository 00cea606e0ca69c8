// The combo stations' recipe tables: one of each for the whole program, shared by every station.
// Until a table is loaded every record names "NONE" and holds identity rotations, so a lookup before
// loading finds no recipe.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/environmentmanager/propnametables.h"

struct tComboRecipe {
    uint32_t mResult = gNoneHash;
    uint32_t mIngredientA = gNoneHash;
    uint32_t mIngredientB = gNoneHash;
    QUAT mRotationA;  // identity
    QUAT mRotationB;
};

template <int32_t CAPACITY>
struct tComboRecipeTable {
    static constexpr int32_t MAX_RECIPES = CAPACITY;
    int32_t mCount = 0;
    bool mLoaded = false;
    tComboRecipe mRecipes[CAPACITY];

    // A table that is still unloaded goes back to its start state (a station reset does this).
    void ResetIfNotLoaded() {
        if (mLoaded) return;
        mCount = 0;
        for (tComboRecipe& recipe : mRecipes) recipe = tComboRecipe();
    }
};

constexpr int32_t COMBO_RECIPE_COUNT = 55;    // from the 50 combo cards: workbenches
constexpr int32_t JUICE_RECIPE_COUNT = 1830;  // from "data/datafile/combostation_juices.csv": blenders

extern tComboRecipeTable<COMBO_RECIPE_COUNT> gComboRecipeTable;
extern tComboRecipeTable<JUICE_RECIPE_COUNT> gJuiceRecipeTable;
