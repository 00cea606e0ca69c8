// The economy table; it holds no values until the minigames fill it.
#include "source/common/economy/economyvalues.h"

#include <new>

#include "library/systemlib/common/memory.h"

namespace {
cEconomyValues* gEconomyValues = nullptr;
}

cEconomyValues* cEconomyValues::Create() {
    if (!gEconomyValues) gEconomyValues = new (MAP_MISC, 0, MEM_PERM) cEconomyValues;
    return gEconomyValues;
}

void cEconomyValues::Destroy() {
    delete gEconomyValues;
    gEconomyValues = nullptr;
}

cEconomyValues* GetEconomyValues() { return gEconomyValues; }
