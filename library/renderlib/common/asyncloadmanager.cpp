// Nothing loads asynchronously yet, so the manager is always idle; the count lets callers be observed.
#include "library/renderlib/common/asyncloadmanager.h"

#include "library/systemlib/common/debug.h"

namespace {
int32_t gUpdateCount = 0;
cAsyncLoadManager gAsyncLoadManager;
}  // namespace

bool UpdateAsyncLoadManager() {
    ++gUpdateCount;
    return true;
}

void cAsyncLoadManager::SetHold(bool hold, uint32_t key) {
    if (hold) {
        dbAssert((!mHoldNextFileExecution || mHoldKey == key) && "We can't hold for multiple keys yet!");
        if (mHoldNextFileExecution && mHoldKey != key) return;
        mHoldNextFileExecution = true;
        mHoldKey = key;
        return;
    }
    dbAssert(mHoldKey == key && "Invalid key to unhold!");
    if (mHoldKey != key) return;
    mHoldNextFileExecution = false;
}

cAsyncLoadManager& GetAsyncLoadManager() { return gAsyncLoadManager; }
