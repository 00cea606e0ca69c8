// The character manager: ten registrations of actors whose character models it loads and draws, and
// the character slots (each a heap of its own) that the characters' models and texture sets load into.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cGameActor;
class cModel;
class cScene;

struct tCharacterSlot {
    static constexpr int32_t NUM_MODELS = 6;
    const char* mName = nullptr;  // not copied: the character definition's text
    cModel* mInstances[NUM_MODELS] = {};
    uint8_t mInstanceInUse[NUM_MODELS] = {};
    void* mLoadBuffer = nullptr;  // freed when the character is finished
    uint32_t mLoadBufferSize = 0;
    int32_t mHeapIndex = -1;  // the key by which load completions find the slot
    int32_t mModelHandle = -1;
    int32_t mTextureSetHandle = -1;  // handed to the models when the character is finished
    uint32_t mBytesUsed = 0;         // of the heap, measured when the character is finished
    uint32_t mGeometryBytes = 0;
    int32_t mLoadRefCount = 0;
    int32_t mActorRefCount = 0;
    int32_t mChildrenInUse = 0;
    uint8_t mConverted = 0;
    uint8_t mFinished = 0;
    // A tier-2 slot carved from a tier-1 slot's heap: that slot, whose mChildrenInUse counts it.
    tCharacterSlot* mTier1 = nullptr;
    void* mHeapMemory = nullptr;  // the block the slot's heap was registered over (new[] of bytes)

    // Empty: both handles -1, everything else but the heap index cleared.
    void Reset();
};

class cCharacterManager {
public:
    static constexpr int32_t MAX_REGISTRATIONS = 10;
    // Tier 1: few large slots; tier 2: three carved from each tier-1 slot plus the standalone ones.
    static constexpr int32_t NUM_TIER1_SLOTS = 3;
    static constexpr int32_t NUM_STANDALONE_TIER2_SLOTS = 4;
    static constexpr int32_t NUM_TIER2_SLOTS = NUM_STANDALONE_TIER2_SLOTS + 3 * NUM_TIER1_SLOTS;

    static cCharacterManager& Instance();
    // Resets the actor's status, sets its start position, makes it dormant and takes a registration;
    // false when all ten are taken. When the character is ready, the scene's AI manager hears of it
    // (notification 115).
    bool RegisterActor(cGameActor* actor, cScene* scene, const COORD3& position, float heading, int32_t flag);
    void DeregisterActor(cGameActor* actor, int32_t flag);
    // True when the actor holds a registration; state receives the registration's state.
    bool FindRegistration(const cGameActor* actor, int32_t* state) const;
    int32_t GetCount() const;
    void Clear();

    // ---- Character slots ----
    // Tier 2 searches the tier-2 table, any other tier the tier-1 table; null when no slot has that heap.
    tCharacterSlot* FindSlot(int32_t tier, int32_t heapIndex);
    // Null for another tier or an index out of range.
    tCharacterSlot* GetSlot(int32_t tier, int32_t index);
    // Hands the slot's texture set to its models, measures and logs the heap, marks the slot finished and
    // frees its load buffer. False when no slot has that heap or either handle is still -1.
    bool FinishCharacter(int32_t tier, int32_t heapIndex);
    // The slot an actor's registration draws from (tier 1 or 2 and its index; -1 none).
    bool AssignSlot(const cGameActor* actor, int32_t tier, int32_t index);
    // The used size stored in the actor's slot, and its heap's budget; 0 without a registration or slot.
    uint32_t GetActorCharacterMemory(const cGameActor* actor);
    uint32_t GetActorCharacterBudget(const cGameActor* actor);
    // Every slot empty and without a heap.
    void ResetSlots();
    // The first slot named so (ignoring case): the tier-1 slots, then the tier-2 slots; null when none.
    tCharacterSlot* FindSlotByName(const char* name);
    // The slot assigned to the actor's registration; null when it has none.
    tCharacterSlot* GetActorSlot(const cGameActor* actor);
    // The heap goes from the memory system and its memory is freed; the slot keeps no heap.
    static void FreeSlotHeap(tCharacterSlot& slot);
    // One reference of the slot goes (and the skeleton row's, when row is not -1). At none the slot's
    // models and texture set go at the end of the frame; the last tier-2 slot of a tier-1 slot gives
    // the tier-2 heaps back (after the draw thread is done), the tier-1 slot whole again. A count that
    // would go below zero is asserted and frees nothing.
    void ReleaseSlot(tCharacterSlot* slot, int32_t skeletonRow);

    // ---- Model instances ----
    // The model instance an actor draws with: its character slot's first instance once the slot is
    // finished, else an instance of the actor's skeleton model (made once, and again when the actor's
    // skeleton changes), so every actor has a body before character models load. Null, not pending,
    // for an actor without a skeleton model or when no instance can be made.
    cModel* RequestModelInstance(const cGameActor* actor, bool* pending);
    // The instance made for the actor goes (before the actor does).
    void ReleaseModelInstance(const cGameActor* actor);
    static constexpr int32_t MAX_ACTOR_INSTANCES = 32;

private:
    tCharacterSlot* FindActorSlot(const cGameActor* actor);

    cGameActor* mActors[MAX_REGISTRATIONS] = {};
    int32_t mStates[MAX_REGISTRATIONS] = {};
    int32_t mSlotTiers[MAX_REGISTRATIONS] = {};
    int32_t mSlotIndices[MAX_REGISTRATIONS] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    tCharacterSlot mTier1Slots[NUM_TIER1_SLOTS];
    tCharacterSlot mTier2Slots[NUM_TIER2_SLOTS];
    struct tActorInstance {
        const cGameActor* mActor = nullptr;
        const cModel* mSource = nullptr;
        cModel* mInstance = nullptr;
    };
    tActorInstance mActorInstances[MAX_ACTOR_INSTANCES];
};
