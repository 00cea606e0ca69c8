// Nothing loads asynchronously yet, so the manager is always idle; the count lets callers be observed.
#include "library/renderlib/common/asyncloadmanager.h"

#include <cstdint>

namespace {
int32_t gUpdateCount = 0;
}

bool UpdateAsyncLoadManager() {
    ++gUpdateCount;
    return true;
}
