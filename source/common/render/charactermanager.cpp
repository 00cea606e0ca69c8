// The character manager's registration table. Models are not loaded yet: a registration is ready at once.
#include "source/common/render/charactermanager.h"

#include "library/renderlib/common/animationposebuffer.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "source/common/ai/aimanager.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetmanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scene.h"

#include <strings.h>

cCharacterManager& cCharacterManager::Instance() {
    static cCharacterManager manager;
    return manager;
}

bool cCharacterManager::RegisterActor(cGameActor* actor, cScene* scene, const COORD3& position, float heading,
                                      int32_t) {
    if (!actor) return false;
    const cNPCItem* character = actor->GetSpawnCharacter();
    dbLog("CharacterManager: Register actor 0x%08x (%s)\n", static_cast<uint32_t>(reinterpret_cast<uintptr_t>(actor)),
          character ? character->GetName() : "");
    for (int32_t i = 0; i < MAX_REGISTRATIONS; ++i) {
        if (mActors[i]) continue;
        actor->GetStatusInfo().Reset();
        actor->SetPosition(position);
        actor->mSpawnPosition = position;
        actor->SetHeading(heading);
        actor->SetDormant(true);
        // No model set needs loading yet, so the character is ready and the actor wakes at once.
        actor->SetDormant(false);
        mActors[i] = actor;
        mStates[i] = 0;
        mSlotTiers[i] = 0;
        mSlotIndices[i] = -1;
        // Ready at once, so the registration has finished: the scene's managers hear of the actor.
        if (cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr) ai->OnNotify115(actor);
        return true;
    }
    return false;
}

void cCharacterManager::DeregisterActor(cGameActor* actor, int32_t) {
    for (int32_t i = 0; i < MAX_REGISTRATIONS; ++i) {
        if (mActors[i] != actor) continue;
        // The registration's reference of its character goes with it.
        if (tCharacterSlot* slot = GetSlot(mSlotTiers[i], mSlotIndices[i]); slot != nullptr && slot->mLoadRefCount > 0)
            ReleaseSlot(slot, -1);
        mActors[i] = nullptr;
        mSlotTiers[i] = 0;
        mSlotIndices[i] = -1;
    }
}

bool cCharacterManager::FindRegistration(const cGameActor* actor, int32_t* state) const {
    if (!actor) return false;
    for (int32_t i = 0; i < MAX_REGISTRATIONS; ++i) {
        if (mActors[i] != actor) continue;
        if (state) *state = mStates[i];
        return true;
    }
    return false;
}

int32_t cCharacterManager::GetCount() const {
    int32_t count = 0;
    for (cGameActor* actor : mActors) count += actor ? 1 : 0;
    return count;
}

void cCharacterManager::Clear() {
    for (int32_t i = 0; i < MAX_REGISTRATIONS; ++i) {
        mActors[i] = nullptr;
        mSlotTiers[i] = 0;
        mSlotIndices[i] = -1;
    }
}

// ---- Character slots ----

void tCharacterSlot::Reset() {
    // The heap stays the slot's: it is the key its next load is found by.
    const int32_t heap = mHeapIndex;
    *this = tCharacterSlot();
    mHeapIndex = heap;
}

void cCharacterManager::ResetSlots() {
    for (tCharacterSlot& slot : mTier1Slots) slot = tCharacterSlot();
    for (tCharacterSlot& slot : mTier2Slots) slot = tCharacterSlot();
}

tCharacterSlot* cCharacterManager::FindSlotByName(const char* name) {
    if (name == nullptr) return nullptr;
    for (tCharacterSlot& slot : mTier1Slots)
        if (slot.mName != nullptr && strcasecmp(slot.mName, name) == 0) return &slot;
    for (tCharacterSlot& slot : mTier2Slots)
        if (slot.mName != nullptr && strcasecmp(slot.mName, name) == 0) return &slot;
    return nullptr;
}

tCharacterSlot* cCharacterManager::GetActorSlot(const cGameActor* actor) { return FindActorSlot(actor); }

void cCharacterManager::FreeSlotHeap(tCharacterSlot& slot) {
    // The memory system keeps no per-heap checks of its own to clear: unregistering forgets the heap.
    if (slot.mHeapIndex >= 0) cMemSystem::UnregisterHeap(slot.mHeapIndex);
    slot.mHeapIndex = -1;
    delete[] static_cast<uint8_t*>(slot.mHeapMemory);
    slot.mHeapMemory = nullptr;
}

void cCharacterManager::ReleaseSlot(tCharacterSlot* slot, int32_t skeletonRow) {
    if (slot == nullptr) return;
    if (skeletonRow != -1)
        if (cAssetManager* assets = cAssetManager::Instance()) assets->ReleaseSkeletonRow(skeletonRow);
    if (slot->mLoadRefCount <= 0) {
        // A release more than there were references: the assets went already.
        dbAssertFailed("slot->mLoadRefCount > 0", "charactermanager", __LINE__);
        return;
    }
    if (--slot->mLoadRefCount > 0) {
        dbLog("CharacterManager:    Load refcount at %d, NOT freeing assets\n", slot->mLoadRefCount);
        return;
    }
    dbLog("CharacterManager:    Refcount zero, freeing assets\n");
    for (int32_t n = 0; n < tCharacterSlot::NUM_MODELS; ++n) {
        delete slot->mInstances[n];
        slot->mInstances[n] = nullptr;
        slot->mInstanceInUse[n] = 0;
    }
    if (RenderObjectExists()) {
        cSubmitRender& render = cSubmitRender::Instance();
        if (slot->mModelHandle != -1) render.ReleaseModelDeferred(slot->mModelHandle, 0);
        if (slot->mTextureSetHandle != -1) render.ReleaseTextureSetDeferred(slot->mTextureSetHandle, 0);
    }
    slot->mModelHandle = -1;
    slot->mTextureSetHandle = -1;
    slot->mName = nullptr;
    slot->mFinished = 0;
    tCharacterSlot* tier1 = slot->mTier1;
    if (tier1 == nullptr || tier1->mChildrenInUse <= 0) return;
    if (--tier1->mChildrenInUse > 0) return;
    // The tier-2 heaps lie in the tier-1 slot's memory, which the draw thread may still be reading.
    if (RenderObjectExists()) cDrawRender::WaitForAllDrawsFinished();
    dbLog("CharacterManager:    Converting back to tier 1 slot\n");
    for (tCharacterSlot& child : mTier2Slots) {
        if (child.mTier1 != tier1) continue;
        FreeSlotHeap(child);
        child.mTier1 = nullptr;
    }
    tier1->mConverted = 0;
}

tCharacterSlot* cCharacterManager::FindSlot(int32_t tier, int32_t heapIndex) {
    tCharacterSlot* slots = tier == 2 ? mTier2Slots : mTier1Slots;
    const int32_t count = tier == 2 ? NUM_TIER2_SLOTS : NUM_TIER1_SLOTS;
    for (int32_t i = 0; i < count; ++i)
        if (slots[i].mHeapIndex == heapIndex) return &slots[i];
    return nullptr;
}

tCharacterSlot* cCharacterManager::GetSlot(int32_t tier, int32_t index) {
    if (tier == 1 && index >= 0 && index < NUM_TIER1_SLOTS) return &mTier1Slots[index];
    if (tier == 2 && index >= 0 && index < NUM_TIER2_SLOTS) return &mTier2Slots[index];
    return nullptr;
}

bool cCharacterManager::FinishCharacter(int32_t tier, int32_t heapIndex) {
    tCharacterSlot* slot = FindSlot(tier, heapIndex);
    if (slot == nullptr || slot->mModelHandle == -1 || slot->mTextureSetHandle == -1) return false;
    for (cModel* model : slot->mInstances)
        if (model != nullptr) model->SetTextureSet(slot->mTextureSetHandle);
    // The heap's whole size is its budget; what is left is the largest block a page-aligned load could take.
    const uint32_t budget = cMemSystem::GetHeapSize(heapIndex);
    const uint32_t free = cMemSystem::GetLargestFree(heapIndex, 4096);
    const uint32_t used = budget > free ? budget - free : 0;
    slot->mBytesUsed = used;
    dbPrintf("Rendering: NPC character \"%s\" is using %.1fK of its budget of %.1fK, leaving %.1fK unused.\n",
             slot->mName != nullptr ? slot->mName : "", used / 1024.0, budget / 1024.0, free / 1024.0);
    slot->mFinished = 1;
    delete[] static_cast<uint8_t*>(slot->mLoadBuffer);
    slot->mLoadBuffer = nullptr;
    return true;
}

bool cCharacterManager::AssignSlot(const cGameActor* actor, int32_t tier, int32_t index) {
    if (actor == nullptr) return false;
    for (int32_t i = 0; i < MAX_REGISTRATIONS; ++i) {
        if (mActors[i] != actor) continue;
        mSlotTiers[i] = tier;
        mSlotIndices[i] = index;
        return true;
    }
    return false;
}

tCharacterSlot* cCharacterManager::FindActorSlot(const cGameActor* actor) {
    if (actor == nullptr) return nullptr;
    for (int32_t i = 0; i < MAX_REGISTRATIONS; ++i)
        if (mActors[i] == actor) return GetSlot(mSlotTiers[i], mSlotIndices[i]);
    return nullptr;
}

uint32_t cCharacterManager::GetActorCharacterMemory(const cGameActor* actor) {
    const tCharacterSlot* slot = FindActorSlot(actor);
    return slot != nullptr ? slot->mBytesUsed : 0;
}

uint32_t cCharacterManager::GetActorCharacterBudget(const cGameActor* actor) {
    const tCharacterSlot* slot = FindActorSlot(actor);
    return slot != nullptr ? cMemSystem::GetHeapSize(slot->mHeapIndex) : 0;
}

// ---- Model instances ----

cModel* cCharacterManager::RequestModelInstance(const cGameActor* actor, bool* pending) {
    if (pending != nullptr) *pending = false;
    if (actor == nullptr) return nullptr;
    if (tCharacterSlot* slot = FindActorSlot(actor)) {
        if (slot->mFinished && slot->mInstances[0] != nullptr) return slot->mInstances[0];
        // A character still loading is waited for.
        if (slot->mModelHandle != -1 && !slot->mFinished) {
            if (pending != nullptr) *pending = true;
            return nullptr;
        }
    }
    const cAnimationPoseBuffer* pose = actor->GetPoseBuffer();
    const cModel* source = pose != nullptr ? pose->GetModel() : nullptr;
    if (source == nullptr) return nullptr;
    tActorInstance* free = nullptr;
    for (tActorInstance& entry : mActorInstances) {
        if (entry.mActor == actor) {
            if (entry.mSource == source && entry.mInstance != nullptr) return entry.mInstance;
            // The actor's skeleton changed: its body follows.
            delete entry.mInstance;
            entry = tActorInstance{};
            free = &entry;
            break;
        }
        if (free == nullptr && entry.mActor == nullptr) free = &entry;
    }
    if (free == nullptr) {
        dbLog("CharacterManager: no room for another actor's model instance\n");
        return nullptr;
    }
    cModel* instance = source->CreateInstance(true);
    if (instance == nullptr) return nullptr;
    *free = tActorInstance{actor, source, instance};
    return instance;
}

void cCharacterManager::ReleaseModelInstance(const cGameActor* actor) {
    for (tActorInstance& entry : mActorInstances) {
        if (entry.mActor != actor || actor == nullptr) continue;
        delete entry.mInstance;
        entry = tActorInstance{};
    }
}
