// The recipe tables, in their start state before any code runs (constant initialisation).
#include "source/common/ai/environmentmanager/combostation.h"

constinit tComboRecipeTable<COMBO_RECIPE_COUNT> gComboRecipeTable;
constinit tComboRecipeTable<JUICE_RECIPE_COUNT> gJuiceRecipeTable;
