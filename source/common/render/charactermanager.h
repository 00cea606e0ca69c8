// The character slots (each a heap of its own) that characters' models and texture sets load into, and
// the character manager: ten registrations of actors whose character models it loads and draws.
#pragma once

#include <cstddef>
#include <cstdint>

#include "library/renderlib/common/asyncloadmanager.h"
#include "library/systemlib/common/math.h"
#include "library/systemlib/common/thread.h"

class cGameActor;
class cModel;
class cNPCItem;
class cScene;

struct tCharacterSlot {
    static constexpr int32_t NUM_MODELS = 6;
    const char* mName = nullptr;  // not copied: the character definition's or the caller's text
    cModel* mInstances[NUM_MODELS] = {};
    uint8_t mInstanceInUse[NUM_MODELS] = {};
    // A tier-2 slot carved from a tier-1 slot's heap: that slot, whose mChildrenInUse counts it.
    tCharacterSlot* mParent = nullptr;
    void* mHeapMemory = nullptr;  // the block the slot's heap was registered over
    int32_t mHeapIndex = -1;      // the key by which load completions find the slot
    void* mLoadScratch = nullptr;  // taken from the slot's heap while it loads
    int32_t mModelHandle = -1;
    int32_t mTextureSetHandle = -1;  // handed to the instances when the slot is loaded
    uint32_t mBytesUsed = 0;         // of the heap, measured when the slot is loaded
    uint32_t mGeometryBytes = 0;
    int32_t mLoadRefCount = 0;
    int32_t mActorRefCount = 0;
    int32_t mChildrenInUse = 0;
    uint8_t mConverted = 0;
    uint8_t mLoaded = 0;
    uint8_t mCinematic = 0;  // releasing it also releases the caller's skeleton row

    // Empty: both handles -1, everything else but the heap (memory, index, parent) cleared.
    void Reset();
};

// The heaps characters' models load into, as slots in two tiers: few large tier-1 slots, and tier-2
// slots of which four have heaps of their own and the others are carved three at a time from a free
// tier-1 slot's heap, which comes back whole when all three are free again.
class cCharacterSlotManager {
public:
    static constexpr int32_t NUM_STANDALONE_TIER2_SLOTS = 4;
    static constexpr uint32_t TIER1_HEAP_SIZE = 0x760000;
    static constexpr uint32_t TIER2_HEAP_SIZE = 0x271000;
    // Each standalone slot's share of the standalone block: its heap and the heap records' overhead.
    static constexpr uint32_t STANDALONE_SLOT_SIZE = 0x272000;
    static constexpr uint32_t LOAD_SCRATCH_SIZE = 6144;
    static constexpr uint32_t HEAP_ALIGNMENT = 4096;
    static constexpr const char* HEAP_NAME = "NPC heap";
    // The file names are built from the name in a buffer of 256 with ".big" or ".tex" after it.
    static constexpr size_t MAX_NAME_LENGTH = 251;
    static constexpr uint32_t REQUEST_FLAGS = 0x42;

    // 3 tier-1 slots; 4 with video capture mode; 10 with the character preview (which wins).
    static int32_t CountTier1Slots();

    // The slot arrays sized from the settings; with heaps, the tier-1 heaps and the standalone block
    // with its four tier-2 heaps are made from the primary heap.
    explicit cCharacterSlotManager(bool makeHeaps = true);
    ~cCharacterSlotManager();
    cCharacterSlotManager(const cCharacterSlotManager&) = delete;
    cCharacterSlotManager& operator=(const cCharacterSlotManager&) = delete;

    int32_t GetNumTier1Slots() const { return mNumTier1Slots; }
    int32_t GetNumTier2Slots() const { return mNumTier2Slots; }
    int32_t GetStandaloneHeap() const { return mStandaloneHeap; }
    // Null for another tier or an index out of range.
    tCharacterSlot* GetSlot(int32_t tier, int32_t index);
    // The slot's index in its tier; -1 when it is none of this manager's.
    int32_t IndexOf(int32_t tier, const tCharacterSlot* slot) const;
    // Tier 2 searches the tier-2 table, any other tier the tier-1 table; null when no slot has that heap.
    tCharacterSlot* FindSlot(int32_t tier, int32_t heapIndex);
    // The first slot named so (ignoring case): the tier-1 slots, then the tier-2 slots; null when none.
    tCharacterSlot* FindSlotByName(const char* name);
    // The tier (1 or 2) the slot is of; 0 when it is none of this manager's.
    int32_t TierOf(const tCharacterSlot* slot) const;

    // Starts loading the named model and its texture set into a free slot of the tier (2, else 1), or
    // adds a load reference to a slot holding the name already. False when no slot is free or the
    // request cannot be made.
    bool LoadIntoSlot(const char* name, int32_t tier, bool cinematic);
    // The object creator's completions: the slot's index, -1 when no slot of that tier has the heap (or
    // the slot has its model already).
    int32_t ModelLoaded(int32_t modelHandle, int32_t tier, int32_t heapIndex);
    int32_t TexturesLoaded(int32_t textureSetHandle, int32_t tier, int32_t heapIndex);
    // Once both handles are in: the instances get the texture set, the heap is measured and logged,
    // the slot is loaded and its scratch freed. False when no slot has that heap or a handle is -1.
    bool MarkSlotLoaded(int32_t tier, int32_t heapIndex);
    // One more actor of the slot holding the name: a free instance once the slot is loaded (none yet
    // while it loads). False when no slot holds the name or six actors have it already.
    bool AcquireModelInstance(int32_t* outTier, int32_t* outIndex, cModel** outInstance, const char* name);
    // The instance goes back; false when the slot or the instance is not found.
    bool RemoveSlotUser(int32_t tier, int32_t index, const cModel* instance);
    // One load reference of the slot goes (and the skeleton row of a cinematic slot). At none the
    // slot's models and texture set go at the end of the frame; the last tier-2 slot of a tier-1 slot
    // gives the tier-2 heaps back (after the draw thread is done), the tier-1 slot whole again. A
    // count that would go below zero is asserted and frees nothing. False for no slot.
    bool ReleaseSlot(tCharacterSlot* slot, int32_t skeletonRow);
    // The heap goes from the memory system and its memory is freed; the slot keeps no heap.
    static void FreeSlotHeap(tCharacterSlot& slot);
    // Every slot with load references is loaded.
    bool AreAllSlotsLoaded();
    // Every tier-1 and standalone tier-2 slot holds no model and nothing in its heap.
    bool AreAllSlotsFree();
    bool IsSlotFree(const tCharacterSlot& slot) const;

    // The slot table on the debug display, which the game's debug pass draws while the switch is on.
    static inline bool sDrawSlotDebug = false;
    void DrawSlotDebug();
    float DrawSlotLine(const tCharacterSlot& slot, float y, bool tier1);
    // The table's lines as DrawSlotDebug draws them, from the top.
    int32_t GetSlotDebugLines(char (*lines)[128], int32_t capacity);

private:
    bool MakeHeaps();
    // A heap "NPC heap" of size bytes from the parent heap (0: the primary heap), its budget checks
    // off; false (logged) when the memory or a heap index cannot be had.
    static bool MakeSlotHeap(tCharacterSlot& slot, uint32_t size, int32_t parent);
    tCharacterSlot* ChooseTier2Slot();
    tCharacterSlot* ChooseTier1Slot();
    bool RequestLoad(tCharacterSlot& slot, const char* name, int32_t tier);
    // The tier-2 heaps carved from the slot go; it is a whole tier-1 slot again.
    void RestoreTier1Slot(tCharacterSlot& parent);
    void FormatSlotLine(const tCharacterSlot& slot, bool tier1, char* line, size_t size) const;

    int32_t mNumTier1Slots = 0;
    int32_t mNumTier2Slots = 0;
    tCharacterSlot* mTier1Slots = nullptr;
    tCharacterSlot* mTier2Slots = nullptr;
    void* mStandaloneMemory = nullptr;
    int32_t mStandaloneHeap = -1;
    cMutex mMutex{nullptr};
};

struct tCharacterRegistration {
    cGameActor* mActor = nullptr;     // null: a free record
    const cNPCItem* mInfo = nullptr;  // the actor's character definition
    cModel* mInstance = nullptr;      // null until the slot's model has arrived
    int32_t mTier = -1;
    int32_t mSlotIndex = -1;  // -1: no slot (a character that names no model)
    bool mDeregisterPending = false;
    bool mDeregisterUponFinishRegistration = false;
    // What the deregistration needs of the definition, copied: the definition may go before its actor
    // does.
    static constexpr int32_t NAME_LENGTH = 64;
    int32_t mGameplayRow = -1;
    int32_t mCinematicRow = -1;
    char mName[NAME_LENGTH] = {};
    char mModelName[NAME_LENGTH] = {};
};

struct tDeferredRegistration {
    // The modes of an entry.
    static constexpr int32_t MODE_DONE = 0;
    static constexpr int32_t MODE_FINISH = 1;
    static constexpr int32_t MODE_SKELETON_ONLY = 2;
    cGameActor* mActor = nullptr;  // null for a skeleton-only request
    const cNPCItem* mInfo = nullptr;
    cScene* mScene = nullptr;
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    float mHeading = 0.0f;
    int32_t mMode = MODE_DONE;
    int32_t mSkeletonRow = -1;
    bool mBatch = false;      // waits for a load that another entry started
    bool mCinematic = false;  // the request is for the cinematic row
};

class cCharacterManager;

// Told when a skeleton row's full body has arrived; the load's heap comes in the request's second
// caller value.
class cLoadNPCSkeletonCallback : public cAsyncLoadCompletion {
public:
    explicit cLoadNPCSkeletonCallback(cCharacterManager& owner) : mOwner(owner) {}
    void OnLoadFinished(const tAsyncLoadInfo& info) override { Callback(info.mCallerValue2); }
    void Callback(int32_t heap);

private:
    cCharacterManager& mOwner;
};

class cCharacterManager {
public:
    static constexpr int32_t MAX_REGISTRATIONS = 10;
    static constexpr int32_t MAX_DEFERRED_REGISTRATIONS = 10;
    // Rows below this one are resident from start-up.
    static constexpr int32_t FIRST_LOADED_SKELETON_ROW = 6;
    // The longest a level's shutdown waits for one aborted load, unless told otherwise.
    static constexpr float MAX_ABORTED_LOAD_WAIT_SECONDS = 10.0f;

    // The registrations draw from the slot manager's slots (which may be null: no slots).
    explicit cCharacterManager(cCharacterSlotManager* slots) : mSlots(slots) {}
    cCharacterManager(const cCharacterManager&) = delete;
    cCharacterManager& operator=(const cCharacterManager&) = delete;
    cCharacterSlotManager* GetSlotManager() const { return mSlots; }

    // Starts the actor's character model into a slot, takes a registration and requests its skeleton
    // rows; the registration finishes now when the rows are resident, else when their loads arrive.
    // False when the actor got no registration (its model could not be had, the table or the ring is
    // full, or a skeleton row is outside the table): the caller hides it and gives up the spawn. A
    // character that names no model registers without a slot.
    bool RegisterActor(cGameActor* actor, cScene* scene, const COORD3& position, float heading, int32_t cinematic);
    // Completes the actor's deregistration, or defers it while its model or skeleton still loads. True
    // when completed or deferred; false when the actor has no registration.
    bool DeregisterActor(cGameActor* actor, int32_t flag);
    // An actor that goes while its registration waits: its ring entries stop naming it (their loads
    // still complete) and its registration completes now.
    void ForgetActor(cGameActor* actor);
    // True when the actor holds a registration; outInstance receives its instance once its slot is
    // loaded (null before).
    bool FindRegistration(const cGameActor* actor, cModel** outInstance) const;
    bool IsActorModelLoaded(const cGameActor* actor);
    bool IsModelLoaded(const cNPCItem* info);
    // A slot's model arrived: its registrations take instances.
    void AssignModelToActors(int32_t tier, int32_t slotIndex);
    // A slot's texture set arrived: deregistrations deferred on it complete.
    void ProcessDeferredDeregistrations(int32_t tier, int32_t slotIndex);
    // The level's loading shuts down: waits (bounded) for aborted loads and completes their deregistrations.
    void AsyncLoaderTerminated();
    // Whether the row is there now; false when it was queued (a ring entry waits for it) or, without an
    // actor, when its load is under way already (nothing queued).
    bool RequestSkeleton(cGameActor* actor, const cNPCItem* info, int32_t row, cScene* scene, const COORD3* position,
                         float heading, bool cinematic);
    // The longest AsyncLoaderTerminated waits for one aborted load.
    void SetAbortedLoadWaitLimit(float seconds) { mAbortedLoadWaitLimit = seconds; }
    int32_t GetCount() const;
    int32_t GetNumDeferredRegistrations() const { return mNumDeferredRegistrations; }
    int32_t GetFirstDeferredRegistration() const { return mFirstDeferredRegistration; }
    const tDeferredRegistration& GetDeferredRegistration(int32_t index) const {
        return mDeferredRegistrations[index % MAX_DEFERRED_REGISTRATIONS];
    }
    const tCharacterRegistration* GetRegistration(const cGameActor* actor) const;
    void Clear();

    // The slot an actor's registration draws from (tier 1 or 2 and its index; -1 none).
    bool AssignSlot(const cGameActor* actor, int32_t tier, int32_t index);
    // The slot assigned to the actor's registration; null when it has none.
    tCharacterSlot* GetActorSlot(const cGameActor* actor);
    // The bytes used of the actor's registered slot, with its heap size and geometry bytes; 0 (and 0s)
    // when the actor is not registered or has no slot.
    uint32_t GetRegisteredSlotUsage(const cGameActor* actor, uint32_t* heapSize, uint32_t* geometryBytes);

    // ---- Model instances ----
    // The model instance an actor draws with: its character slot's first instance once the slot is
    // loaded, else an instance of the actor's skeleton model (made once, and again when the actor's
    // skeleton changes), so every actor has a body before character models load. Null, not pending,
    // for an actor without a skeleton model or when no instance can be made.
    cModel* RequestModelInstance(const cGameActor* actor, bool* pending);
    // The instance made for the actor goes (before the actor does).
    void ReleaseModelInstance(const cGameActor* actor);
    static constexpr int32_t MAX_ACTOR_INSTANCES = 32;

private:
    friend class cLoadNPCSkeletonCallback;
    tCharacterSlot* FindActorSlot(const cGameActor* actor);
    int32_t FindRegistrationIndex(const cGameActor* actor) const;
    tCharacterSlot* SlotOf(const tCharacterRegistration& registration);
    bool IsRegistrationSlotLoaded(const tCharacterRegistration& registration);
    bool HasDeferredEntry(const cGameActor* actor) const;
    // The ring entries the registration's rows would take.
    int32_t CountSkeletonLoadsNeeded(const cNPCItem* info, bool cinematic) const;
    bool IsSkeletonRowLoaded(int32_t row) const;
    void FinishActorRegistration(cGameActor* actor, const cNPCItem* info, cScene* scene, const COORD3* position,
                                 float heading);
    bool CompleteDeregistration(cGameActor* actor, int32_t index, int32_t flag);
    void UnloadNPC(const tCharacterRegistration& registration);
    static void ApplyPartNames(cModel* instance, const cNPCItem* info);

    cCharacterSlotManager* mSlots = nullptr;
    cMutex mMutex{"cCharacterManager"};
    cLoadNPCSkeletonCallback mSkeletonCallback{*this};
    tCharacterRegistration mRegistrations[MAX_REGISTRATIONS];
    tDeferredRegistration mDeferredRegistrations[MAX_DEFERRED_REGISTRATIONS];
    int32_t mFirstDeferredRegistration = 0;
    int32_t mNumDeferredRegistrations = 0;
    float mAbortedLoadWaitLimit = MAX_ABORTED_LOAD_WAIT_SECONDS;
    // Whether a registration's instance has been handed to its actor's draw (logged the first time).
    bool mInstanceDrawn[MAX_REGISTRATIONS] = {};
    struct tActorInstance {
        const cGameActor* mActor = nullptr;
        const cModel* mSource = nullptr;
        cModel* mInstance = nullptr;
    };
    tActorInstance mActorInstances[MAX_ACTOR_INSTANCES];
};
