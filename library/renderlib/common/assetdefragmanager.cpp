// The defragmentation flags. No pass of the program sets the performing flag yet: the flags exist so
// that the render step and zone streaming already honour one.
#include "library/renderlib/common/assetdefragmanager.h"

#include <new>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"

namespace {
cAssetDefragManager* gAssetDefragManager = nullptr;
}  // namespace

cAssetDefragManager::~cAssetDefragManager() {
    if (gAssetDefragManager == this) gAssetDefragManager = nullptr;
}

void cAssetDefragManager::RequestDefragmentation() {
    dbAssert((mMinTimeElapsedSinceLastDefrag && !mDefragmentationRequested && !mPerformingDefragmentation) &&
             "The caller must handle frequent defrag scenarios");
    mDefragmentationRequested = 1;
}

cAssetDefragManager* CreateAssetDefragManager() {
    if (gAssetDefragManager != nullptr) return gAssetDefragManager;
    gAssetDefragManager = new (MAP_RENDER, 0, MEM_PERM) cAssetDefragManager;
    return gAssetDefragManager;
}

void DestroyAssetDefragManager() { delete gAssetDefragManager; }

cAssetDefragManager* GetAssetDefragManager() { return gAssetDefragManager; }

bool IsAssetDefragmentationBusy() { return gAssetDefragManager != nullptr && gAssetDefragManager->IsBusy(); }
