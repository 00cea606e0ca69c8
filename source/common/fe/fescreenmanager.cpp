// The screen manager's resident layouts.
#include "source/common/fe/fescreenmanager.h"

#include "source/common/fe/fescreen.h"

cFEScreenManager::cFEScreenManager(int32_t heap) {
    for (int32_t i = 0; i < NUM_RESIDENT; ++i)
        mResident[i] = cFEScreenFactory::CreateScreen(RESIDENT_LAYOUTS[i], heap, cFEScreenFactory::DEFAULT_MODE);
}

cFEScreenManager::~cFEScreenManager() {
    for (int32_t i = 0; i < NUM_RESIDENT; ++i) {
        if (mResident[i] == nullptr) continue;
        cFEScreenFactory::DestroyScreen(mResident[i]);
        mResident[i] = nullptr;
    }
}
