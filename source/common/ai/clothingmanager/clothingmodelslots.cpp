// The release of the clothing model slots' render resources and heaps.
#include "source/common/ai/clothingmanager/clothingmodelslots.h"

#include "library/renderlib/common/model.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/memorynanny.h"

void ReleaseClothingModelSlotPieces(tClothingModelSlot* slot) {
    if (slot == nullptr) return;
    cSubmitRender& render = cSubmitRender::Instance();
    for (int32_t piece = 0; piece < tClothingModelSlot::NUM_PIECES; ++piece) {
        // The instance reads its model: it goes first.
        delete slot->mInstances[piece];
        slot->mInstances[piece] = nullptr;
        // At once: the caller has let the draw thread finish with the pieces.
        if (slot->mModels[piece] != -1) render.ReleaseModel(slot->mModels[piece]);
        if (slot->mTextureSets[piece] != -1) render.ReleaseTextureSet(slot->mTextureSets[piece], true);
        slot->mModels[piece] = -1;
        slot->mTextureSets[piece] = -1;
        delete[] slot->mPieceData[piece];
        slot->mPieceData[piece] = nullptr;
    }

    slot->mLoadedPart = tClothingModelSlot::HEAP_STATE_NONE;
    slot->mName.Set("");
    slot->mNumPieces = 0;
}

void ReleaseClothingModelSlot(tClothingModelSlot* slot, bool includeChildren) {
    if (slot == nullptr) return;
    if (includeChildren) ReleaseClothingModelSlot(slot->mFirstChild, true);
    ReleaseClothingModelSlot(slot->mNext, includeChildren);

    ReleaseClothingModelSlotPieces(slot);

    // A child's heap is cut from its parent's: while the first child stays loaded, the parent's heap
    // holds it and must not be freed under it.
    if (!includeChildren && slot->mFirstChild != nullptr && (slot->mHeap != -1 || slot->mHeapBlock != nullptr)) {
        dbLog("Clothing slot heap %d kept: its children are still loaded\n", slot->mHeap);
        return;
    }
    if (slot->mHeap != -1) {
        // Whatever is left in the heap now is a leak of the slot's loads.
        if (cMemSystem::GetTotalUsed(slot->mHeap) > 0) cMemSystem::DumpHeap(slot->mHeap);
        // The heap's place in the table is checked again for whoever takes it next.
        cMemoryNanny::SetHeapUnchecked(slot->mHeap, false);
        cMemSystem::UnregisterHeap(slot->mHeap);
    }
    delete[] slot->mHeapBlock;
    slot->mHeapBlock = nullptr;
    slot->mHeapBlockSize = 0;
    slot->mHeapSize = 0;
    slot->mHeapState = tClothingModelSlot::HEAP_STATE_NONE;
    slot->mHeap = -1;
}
