// The front-end manager's construction and global.
#include "library/frontendlib/common/femanager.h"

#include <new>

#include "library/systemlib/common/memory.h"

namespace {
cFEManager* gFEManager = nullptr;
}

cFEManager* cFEManager::Create(const tFEStartupWords& words) {
    if (gFEManager != nullptr) return gFEManager;
    gFEManager = new (MAP_FE, words.mHeap, MEM_PERM) cFEManager(words);
    return gFEManager;
}

cFEManager* cFEManager::Instance() { return gFEManager; }

void cFEManager::Destroy() {
    cFEManager* manager = gFEManager;
    gFEManager = nullptr;
    delete manager;
}

cFEManager::cFEManager(const tFEStartupWords& words) : mWords(words) {}
