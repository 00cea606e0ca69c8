// The front-end heaps are real heaps of the memory system; the front-end objects over them are empty.
#include "source/common/fe/fesystem.h"

#include <new>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/memorynanny.h"
#include "source/common/flow/flow.h"

namespace {

struct tFrontEndHeap {
    const char* mName;
    uint32_t mSize;
    void* mBlock;
    int32_t mHeap;
};

tFrontEndHeap gFrontEndHeaps[3] = {
    {"FE Structures Heap", FE_STRUCTURES_HEAP_SIZE, nullptr, -1},
    {"FE Assets Heap", FE_ASSETS_HEAP_SIZE, nullptr, -1},
    {"FE MG Assets Heap", FE_MG_ASSETS_HEAP_SIZE, nullptr, -1},
};

cFESystem* gFESystem = nullptr;
cGameOptionsRecord* gGameOptions = nullptr;

}  // namespace

cFESystem* cFESystem::Instance() { return gFESystem; }

void cFESystem::SetScreenSet(int32_t screenSet) {
    mScreenSet = screenSet;
    mPendingScreenSet = screenSet;
}

void cFESystem::SwitchScreenSet(int32_t screenSet) {
    mScreenSet = screenSet;
    mPendingScreenSet = screenSet;
    OnScreenSetChanged();
}

void cFESystem::Update(float) {
    if (mPendingScreenSet != NO_SCREEN_SET) OnScreenSetChanged();
}

void cFESystem::OnScreenSetChanged() {
    mPendingScreenSet = NO_SCREEN_SET;
    cFlow* flow = cFlow::Instance();
    if (flow == nullptr) return;
    // The screens, packs and loading screen of the other sets come with the front end's screens.
    switch (mScreenSet) {
        case SCREEN_SET_FE_TO_GAME: flow->SetFlow(cFlow::FLOW_FE_TO_GAME); break;
        case SCREEN_SET_FE_TO_GAME_SHOW: flow->SetFlow(cFlow::FLOW_FE_TO_GAME_SHOW); break;
        default: break;
    }
}

void cFESystem::Shutdown() {}

cGameOptionsRecord* cGameOptionsRecord::Instance() { return gGameOptions; }

cGameOptionsRecord* cGameOptionsRecord::Create() {
    if (gGameOptions) return gGameOptions;
    int32_t heap = gFrontEndHeaps[0].mHeap >= 0 ? gFrontEndHeaps[0].mHeap : 0;
    gGameOptions = new (MAP_FE, heap, MEM_PERM) cGameOptionsRecord;
    return gGameOptions;
}

bool CreateFrontEndHeaps(bool swapButtons) {
    bool made = true;
    for (tFrontEndHeap& heap : gFrontEndHeaps) {
        if (heap.mHeap >= 0) continue;
        heap.mBlock = cMemSystem::Allocate(heap.mSize, MEM_PERM, 0, MAP_FE, heap.mName);
        if (!heap.mBlock) {
            dbLog("Could not carve the %s (%u bytes) from the primary heap\n", heap.mName, heap.mSize);
            made = false;
            continue;
        }
        heap.mHeap = cMemSystem::RegisterHeap(heap.mBlock, heap.mSize, heap.mName, 0);
        // The front end keeps its own lifetimes: its heaps are not watched by region.
        if (heap.mHeap > 0) cMemoryNanny::SetHeapUnchecked(heap.mHeap, true);
    }
    if (!gFESystem) {
        int32_t structures = gFrontEndHeaps[0].mHeap >= 0 ? gFrontEndHeaps[0].mHeap : 0;
        gFESystem = new (MAP_FE, structures, MEM_PERM) cFESystem(swapButtons);
    }
    return made && gFESystem;
}

void DestroyFrontEnd() {
    delete gGameOptions;
    gGameOptions = nullptr;
    delete gFESystem;
    gFESystem = nullptr;
    for (tFrontEndHeap& heap : gFrontEndHeaps) {
        if (heap.mHeap > 0) cMemSystem::UnregisterHeap(heap.mHeap);
        if (heap.mBlock) cMemSystem::Free(heap.mBlock);
        heap.mBlock = nullptr;
        heap.mHeap = -1;
    }
}

int32_t GetFrontEndHeap(int32_t index) {
    if (index < 0 || index >= 3) return -1;
    return gFrontEndHeaps[index].mHeap;
}
