// The character manager's registration table, and the character slots its characters' models load into.
#include "source/common/render/charactermanager.h"

#include <cstdio>
#include <cstring>

#include "library/renderlib/common/factorypools.h"
#include "library/renderlib/common/animationposebuffer.h"
#include "library/renderlib/common/debugrender.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/decompressqueue.h"
#include "library/systemlib/common/timer.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/memorynanny.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/onlineai/onlineai.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/ai/zonemanager/zoneasyncloader.h"
#include "source/common/ai/zonemanager/asyncobjectcreator.h"
#include "source/common/ai/zonemanager/streamingworld.h"
#include "source/common/ai/zonemanager/zoneloadrequest.h"
#include "source/common/ai/zonemanager/zonemanager.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetmanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/level.h"
#include "source/common/core/config.h"
#include "source/common/core/scene.h"

#include <strings.h>

namespace {

// The start states of a finished registration: the marked spawn state with its sub-state, a survivor's,
// everyone else's, and the mode they start in.
constexpr int32_t START_STATE_SPAWN = 536;
constexpr int32_t START_STATE_SPAWN_SUBSTATE = 21;
constexpr int32_t START_STATE_SURVIVOR = 677;
constexpr int32_t START_STATE_DEFAULT = 62;
constexpr int32_t START_STATE_MODE = 3;

// Keeps the low 32 bits of a pointer, enough to tell objects apart in the log. On a 64-bit build
// the upper half is dropped, so the result must not be turned back into a pointer.
uint32_t AddressOf(const void* pointer) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer)); }

// The online AI hears when an actor's character starts and finishes loading on this machine.
void NoteCharacterLoading(cGameActor* actor, cScene* scene, bool finished) {
    // A null scene gives a null AI manager and so no online AI, and the actor is then marked for
    // slot 0 directly. With an online AI, the marking is left to it entirely.
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    if (cOnlineAI* online = ai != nullptr ? ai->GetOnlineAI() : nullptr) {
        online->NoteCharacterLoading(actor, finished);
        return;
    }
    // A scene without one still keeps what this machine has loaded.
    const int32_t slot = scene != nullptr ? scene->GetLocalUserPlayer() : 0;
    if (finished)
        actor->SetLoadedFor(slot);
    else
        actor->ClearLoadedFor(slot);
}

}  // namespace

// ---- Registrations ----

namespace {

// An empty name is treated like a missing one. The text also goes into the registration, so it is
// never null and can be printed as it is.
const char* DisplayName(const cNPCItem* info) {
    const char* name = info != nullptr ? info->GetName() : nullptr;
    return name != nullptr && name[0] != '\0' ? name : "Missing Name";
}

const char* ModelName(const cNPCItem* info) { return info != nullptr ? info->mAssetFilename.GetText() : ""; }

// A definition without a model is legal. Its actor is registered with no slot and later draws with
// an instance of its skeleton model.
bool NamesModel(const cNPCItem* info) {
    const char* name = ModelName(info);
    return name != nullptr && name[0] != '\0';
}

// Tier 0 in a definition reads as tier 1.
int32_t TierOf(const cNPCItem* info) { return info != nullptr && info->mTier == 2 ? 2 : 1; }

// No definition at all reads as row 0, not as NO_SKELETON_SLOT, so such an actor is bound to row 0
// when its registration finishes.
int32_t GameplayRow(const cNPCItem* info) { return info != nullptr ? info->mSkeletonSlot : 0; }
int32_t CinematicRow(const cNPCItem* info) { return info != nullptr ? info->mCinematicSkeletonSlot : 0; }

bool IsRowInTable(int32_t row) { return row >= 0 && row < cAssetManager::NUM_SKELETON_ROWS; }

// A definition that names no row keeps the actor on the skeleton it has; any other row outside the
// table is refused.
bool IsAcceptableRow(int32_t row) { return row == cNPCItem::NO_SKELETON_SLOT || IsRowInTable(row); }

}  // namespace

// Returns the position in the fixed table, or -1. Null has to be turned away first: a free entry
// holds a null actor, so a search for null would hit the first free place and pass it off as a
// registration.
int32_t cCharacterManager::FindRegistrationIndex(const cGameActor* actor) const {
    if (actor == nullptr) return -1;
    for (int32_t i = 0; i < MAX_REGISTRATIONS; ++i)
        if (mRegistrations[i].mActor == actor) return i;
    return -1;
}

// The pointer leads into the table itself. It goes stale in meaning when the actor is
// deregistered, as the entry is cleared and may then be filled for another actor.
const tCharacterRegistration* cCharacterManager::GetRegistration(const cGameActor* actor) const {
    const int32_t index = FindRegistrationIndex(actor);
    return index >= 0 ? &mRegistrations[index] : nullptr;
}

// Returns null for a registration without a model, whose tier and slot index are both -1, and also
// when there is no slot manager.
tCharacterSlot* cCharacterManager::SlotOf(const tCharacterRegistration& registration) {
    return mSlots != nullptr ? mSlots->GetSlot(registration.mTier, registration.mSlotIndex) : nullptr;
}

bool cCharacterManager::IsRegistrationSlotLoaded(const tCharacterRegistration& registration) {
    // A registration without a slot waits for no model.
    if (registration.mSlotIndex < 0) return true;
    // A slot index that leads to no slot counts as not loaded, so a deregistration is then put off
    // and not completed at once.
    const tCharacterSlot* slot = SlotOf(registration);
    return slot != nullptr && slot->mLoaded != 0;
}

// Tells whether a skeleton load still has work to do for the actor. It walks the live part of the
// ring from its oldest entry, wrapping at the end: in a ring of 8 with the oldest at 6 and three
// entries, it looks at 6, 7 and 0.
bool cCharacterManager::HasDeferredEntry(const cGameActor* actor) const {
    if (actor == nullptr) return false;
    for (int32_t n = 0; n < mNumDeferredRegistrations; ++n) {
        const tDeferredRegistration& entry =
            mDeferredRegistrations[(mFirstDeferredRegistration + n) % MAX_DEFERRED_REGISTRATIONS];
        if (entry.mActor == actor && entry.mMode != tDeferredRegistration::MODE_DONE) return true;
    }
    return false;
}

// A row counts as loaded once its full-body shared model can be found. A row whose load is still
// under way reads as not loaded, which is what sends a second request for it down the batch path.
bool cCharacterManager::IsSkeletonRowLoaded(int32_t row) const {
    cAssetManager* assets = cAssetManager::Instance();
    return assets != nullptr && assets->GetSharedModelVariant(row, cAssetManager::PART_FULL_BODY) != nullptr;
}

// Sets which meshes of an instance are shown. Slot instances pass from one actor to the next, so
// the flag is first cleared on each mesh; otherwise parts hidden for the last user would stay
// hidden. With no definition all meshes end up shown.
void cCharacterManager::ApplyPartNames(cModel* instance, const cNPCItem* info) {
    if (instance == nullptr) return;
    for (int32_t mesh = 0; mesh < instance->GetNumMeshes(); ++mesh) {
        tMeshInstanceEntry* entry = instance->GetMeshEntry(mesh);
        const tModelMesh* source = instance->GetMesh(mesh);
        if (entry == nullptr) continue;
        entry->mFlags &= ~tMeshInstanceEntry::HIDDEN;
        if (info == nullptr || source == nullptr || source->mName == nullptr) continue;
        for (int32_t n = 0; n < cNPCItem::NUM_GEO_TO_DISABLE; ++n) {
            const char* part = info->GetGeoToDisable(n);
            // Names are compared without regard to case, and empty entries in the definition's
            // list are passed over.
            if (part != nullptr && part[0] != '\0' && strcasecmp(part, source->mName) == 0)
                entry->mFlags |= tMeshInstanceEntry::HIDDEN;
        }
    }
}

// Counts the ring places a registration may take, from 0 to 2. If the cinematic and gameplay rows
// are the same unloaded row the answer is still 2, because the first request takes an entry for
// the load and the second can take a batch entry that waits on it.
int32_t cCharacterManager::CountSkeletonLoadsNeeded(const cNPCItem* info, bool cinematic) const {
    int32_t needed = 0;
    const auto count = [&](int32_t row) {
        if (row >= FIRST_LOADED_SKELETON_ROW && !IsSkeletonRowLoaded(row)) ++needed;
    };
    if (cinematic) count(CinematicRow(info));
    count(GameplayRow(info));
    return needed;
}

// Claims a table entry and a model instance under the lock, then asks for the skeletons. True
// means the actor is registered, not that it is ready: if a skeleton is still loading, the load
// callback finishes the work later. False means no entry was made.
bool cCharacterManager::RegisterActor(cGameActor* actor, cScene* scene, const COORD3& position, float heading,
                                      int32_t cinematicFlag) {
    if (actor == nullptr) return false;
    const bool cinematic = cinematicFlag != 0;
    const cNPCItem* info = actor->GetSpawnCharacter();
    dbLog("CharacterManager: Register actor 0x%08x (%s)\n", AddressOf(actor), DisplayName(info));
    if (!IsAcceptableRow(GameplayRow(info)) || (cinematic && !IsAcceptableRow(CinematicRow(info)))) {
        dbPrintf("CharacterManager: %s names skeleton rows %d and %d, outside the table; not registered\n",
                 DisplayName(info), GameplayRow(info), CinematicRow(info));
        return false;
    }
    // Done before the table is searched, so the actor's status and position are already the new
    // ones even if it is refused further down. FinishActorRegistration applies the position again
    // once the skeleton is bound.
    actor->GetStatusInfo().Reset();
    actor->SetPosition(position);
    actor->mSpawnPosition = position;
    {
        // The lock covers the search for a free entry, the taking of the slot instance and the
        // filling of the entry, so that two registrations cannot claim the same place. It is let
        // go before the skeleton requests.
        cMutexLock lock(mMutex);
        int32_t index = -1;
        for (int32_t i = 0; i < MAX_REGISTRATIONS && index < 0; ++i)
            if (mRegistrations[i].mActor == nullptr) index = i;
        // A full table or ring refuses the actor before anything is loaded or queued.
        if (index < 0) {
            dbPrintf("CharacterManager: all %d registrations are taken; actor 0x%08x (%s) not registered\n",
                     MAX_REGISTRATIONS, AddressOf(actor), DisplayName(info));
            return false;
        }
        // Room for both skeletons is checked up front, so a registration cannot get half its
        // entries. With one place left, a cinematic registration whose two rows are both unloaded
        // needs 2 and is refused; with one of them loaded it needs 1 and goes on.
        if (mNumDeferredRegistrations + CountSkeletonLoadsNeeded(info, cinematic) > MAX_DEFERRED_REGISTRATIONS) {
            dbPrintf("CharacterManager: the deferred registrations are full (%d); actor 0x%08x (%s) not registered\n",
                     mNumDeferredRegistrations, AddressOf(actor), DisplayName(info));
            return false;
        }
        // Hidden: it neither updates nor draws, but stays a spawned actor that events can name.
        actor->SetInactive(true);
        // These stay at -1 for an actor whose definition names no model. IsRegistrationSlotLoaded
        // reads a negative index as nothing to wait for.
        int32_t tier = -1, slotIndex = -1;
        cModel* instance = nullptr;
        if (NamesModel(info)) {
            dbLog("CharacterManager: Load NPC %s\n", ModelName(info));
            // The result can be ignored here: if no load could be started, no slot carries the
            // name and AcquireModelInstance fails on the next line.
            if (mSlots != nullptr) mSlots->LoadIntoSlot(ModelName(info), TierOf(info), cinematic);
            if (mSlots == nullptr || !mSlots->AcquireModelInstance(&tier, &slotIndex, &instance, ModelName(info))) {
                dbPrintf("CharacterManager: no model instance of %s for actor 0x%08x; not registered\n",
                         ModelName(info), AddressOf(actor));
                // The load reference this call took goes back.
                if (mSlots != nullptr) {
                    // A slot under this name exists when the model is there but all its instances
                    // are taken. LoadIntoSlot had raised its load count, say from 2 to 3, and this
                    // brings it back to 2. The row of -1 tells ReleaseSlot to leave the skeleton
                    // rows alone.
                    tCharacterSlot* slot = mSlots->FindSlotByName(ModelName(info));
                    if (slot != nullptr && slot->mLoadRefCount > 0) mSlots->ReleaseSlot(slot, -1);
                }
                return false;
            }
        }
        tCharacterRegistration& registration = mRegistrations[index];
        // The whole entry is reset first, so that deregistration flags from its last user cannot
        // abort the new actor.
        registration = tCharacterRegistration{};
        registration.mActor = actor;
        registration.mInfo = info;
        // May be null with a valid slot index: the model is still loading, and AssignModelToActors
        // fills the instance in when it is there.
        registration.mInstance = instance;
        registration.mTier = tier;
        registration.mSlotIndex = slotIndex;
        registration.mGameplayRow = GameplayRow(info);
        registration.mCinematicRow = CinematicRow(info);
        // The names are copied, cut to fit if need be, so that logging and unloading can work from
        // the registration alone without reading the definition again.
        std::snprintf(registration.mName, sizeof(registration.mName), "%s", DisplayName(info));
        std::snprintf(registration.mModelName, sizeof(registration.mModelName), "%s", ModelName(info));
        mInstanceDrawn[index] = false;
        if (instance != nullptr) ApplyPartNames(instance, info);
    }
    NoteCharacterLoading(actor, scene, false);
    // The two results are kept apart and tested afterwards. Joined in one condition, a cinematic
    // skeleton still loading would keep the gameplay skeleton from being asked for at all.
    const bool ready1 =
        cinematic ? RequestSkeleton(actor, info, CinematicRow(info), scene, &position, heading, true) : true;
    const bool ready2 = RequestSkeleton(actor, info, GameplayRow(info), scene, &position, heading, false);
    // Reached with both true when there is nothing to wait for. Otherwise one of the ring entries
    // just made carries MODE_FINISH, and the skeleton callback makes this call.
    if (ready1 && ready2) {
        dbLog("CharacterManager:    Skeleton already loaded, finshing registration\n");
        FinishActorRegistration(actor, info, scene, &position, heading);
    }
    return true;
}

// Makes sure one skeleton row is loaded or on its way, and takes a reference on it. True means
// there is nothing to wait for. A null actor asks for the skeleton alone, with no registration to
// finish afterwards.
bool cCharacterManager::RequestSkeleton(cGameActor* actor, const cNPCItem* info, int32_t row, cScene* scene,
                                        const COORD3* position, float heading, bool cinematic) {
    dbLog("CharacterManager: Load %s skeleton %d for %s, actor 0x%08x\n", cinematic ? "cinematic" : "gameplay", row,
          DisplayName(info), AddressOf(actor));
    // Rows below this bound are not loaded per character, so no reference is taken. UnloadNPC
    // tests the same bound, which keeps the references in balance.
    if (row < FIRST_LOADED_SKELETON_ROW) return true;
    cAssetManager* assets = cAssetManager::Instance();
    if (assets == nullptr || !IsRowInTable(row)) return true;
    if (IsSkeletonRowLoaded(row)) {
        dbLog("CharacterManager:    Skeleton already loaded, increment refcount\n");
        // Called even though the row is loaded, for the reference it adds: UnloadNPC or
        // ReleaseSlot gives one back for this actor later.
        assets->LoadBodyPartBanks(row, true);
        return true;
    }
    dbLog("CharacterManager:    Begin async skeleton load\n");
    if (mNumDeferredRegistrations >= MAX_DEFERRED_REGISTRATIONS) {
        // The registration counted the room it needs; a skeleton-only request finds none.
        dbPrintf("CharacterManager: no room for a deferred registration of skeleton %d\n", row);
        // An actor's registration gets true, as no entry was made that could finish it later. A
        // request without an actor gets false.
        return actor != nullptr;
    }
    // The first place behind the live entries. In a ring of 8 with the oldest at 6 and three
    // entries, (6 + 3) % 8 gives 1.
    const int32_t at = (mFirstDeferredRegistration + mNumDeferredRegistrations) % MAX_DEFERRED_REGISTRATIONS;
    // Read before the load call, which may change it. If nothing was started, the old count tells
    // the two reasons apart: above 0 the row is already being loaded for somebody else, at 0 no
    // load exists.
    const int32_t poolsBefore = assets->GetSkeletonRow(row)->mRefCount;
    // The call answers false when it has begun a load, hence the negation. Each load begun this
    // way gets one ring entry that is not marked as batch, and the callback relies on that to find
    // its entry.
    const bool started = !assets->LoadBodyPartBanksAsync(row, true, &mSkeletonCallback);
    if (!started && poolsBefore == 0) {
        // Nothing could be queued (no pool free): nothing will arrive to wait for.
        return true;
    }
    // With no actor there is nothing to do when the running load completes, so no entry is made
    // for it.
    if (actor == nullptr && !started) return false;
    tDeferredRegistration& entry = mDeferredRegistrations[at];
    entry = tDeferredRegistration{};
    entry.mActor = actor;
    entry.mInfo = info;
    entry.mScene = scene;
    // The position is copied because the entry outlives the call and the caller's variable.
    entry.mPosition = position != nullptr ? *position : COORD3(0.0f, 0.0f, 0.0f);
    entry.mHeading = heading;
    // Exactly one entry per registration should finish it. With both rows unloaded, the cinematic
    // entry only builds its skeleton and the gameplay entry, queued behind it, finishes. If the
    // gameplay row is already loaded or needs no load, no entry for it follows, so the cinematic
    // one finishes.
    if (actor == nullptr)
        entry.mMode = tDeferredRegistration::MODE_SKELETON_ONLY;
    else if (cinematic)
        entry.mMode = IsSkeletonRowLoaded(GameplayRow(info)) || GameplayRow(info) < FIRST_LOADED_SKELETON_ROW
                          ? tDeferredRegistration::MODE_FINISH
                          : tDeferredRegistration::MODE_SKELETON_ONLY;
    else
        entry.mMode = tDeferredRegistration::MODE_FINISH;
    entry.mSkeletonRow = row;
    entry.mCinematic = cinematic;
    ++mNumDeferredRegistrations;
    // No load of its own was begun, so no callback will come for this entry. The mark makes the
    // callback skip it when looking for the load that completed, and serve it along with the load
    // it waits on.
    if (actor != nullptr && !started) {
        dbLog("CharacterManager:    Using \"batch process\"\n");
        entry.mBatch = true;
    }
    return false;
}

// Runs when a skeleton load completes: builds the row's data, finishes the actor that asked for
// the load, then the batch entries waiting on the same row, and last takes finished entries off
// the ring.
void cLoadNPCSkeletonCallback::Callback(int32_t heap) {
    cCharacterManager& manager = mOwner;
    if (manager.mNumDeferredRegistrations <= 0) {
        dbAssertFailed("character_manager->mNumDeferredRegistrations > 0", "charactermanager", __LINE__);
        return;
    }
    // The callback is told a heap but not a row, so the load is matched by order: it belongs to
    // the oldest entry not marked as batch. The step count ends the search after one pass over the
    // live entries.
    int32_t at = manager.mFirstDeferredRegistration;
    int32_t stepped = 0;
    while (manager.mDeferredRegistrations[at].mBatch && stepped < manager.mNumDeferredRegistrations) {
        at = (at + 1) % cCharacterManager::MAX_DEFERRED_REGISTRATIONS;
        ++stepped;
    }
    tDeferredRegistration& entry = manager.mDeferredRegistrations[at];
    // Taken out once, because the batch loop below compares the other entries with it after this
    // entry has been marked as done.
    const int32_t row = entry.mSkeletonRow;
    dbLog("CharacterManager: cLoadNPCSkeletonCallback on actor 0x%08x (%s)\n", AddressOf(entry.mActor),
          DisplayName(entry.mInfo));
    // The row's data goes where its parts went.
    cMemSystem::PushResourceHeap(CURRENT_ALLOCATION_HEAP_STACK, heap, MEM_PERM);
    // Has to come before any registration is finished: finishing binds the actor to this row,
    // which needs the row's data in place.
    if (cAssetManager* assets = cAssetManager::Instance()) assets->BuildSkeletonRowData(row);
    if (entry.mActor != nullptr && entry.mMode == tDeferredRegistration::MODE_FINISH)
        manager.FinishActorRegistration(entry.mActor, entry.mInfo, entry.mScene, &entry.mPosition, entry.mHeading);
    // Pairs with the push above. The batch registrations further down are finished after it, so
    // they do not run with this heap on the stack.
    cMemSystem::PopResourceHeap(CURRENT_ALLOCATION_HEAP_STACK);
    // Clearing the actor and marking the entry as done makes HasDeferredEntry stop counting it, so
    // a later deregistration no longer waits. The place in the ring is given back further down.
    entry.mActor = nullptr;
    entry.mInfo = nullptr;
    entry.mMode = tDeferredRegistration::MODE_DONE;
    // One load can serve several actors. If a second actor asks for row 12 while the first one's
    // load of it is running, it gets a batch entry, and the single callback finishes both here.
    for (int32_t n = 0; n < manager.mNumDeferredRegistrations; ++n) {
        tDeferredRegistration& other =
            manager.mDeferredRegistrations[(manager.mFirstDeferredRegistration + n) %
                                           cCharacterManager::MAX_DEFERRED_REGISTRATIONS];
        // A cleared actor means the entry was already served or its actor has been forgotten.
        if (!other.mBatch || other.mActor == nullptr) continue;
        dbLog("CharacterManager:    Batch process for actor 0x%08x (%s)\n", AddressOf(other.mActor),
              DisplayName(other.mInfo));
        const bool mine = GameplayRow(other.mInfo) == row || (CinematicRow(other.mInfo) == row && other.mCinematic);
        if (!mine) continue;
        if (other.mMode == tDeferredRegistration::MODE_FINISH)
            manager.FinishActorRegistration(other.mActor, other.mInfo, other.mScene, &other.mPosition,
                                            other.mHeading);
        other.mActor = nullptr;
        other.mInfo = nullptr;
        other.mMode = tDeferredRegistration::MODE_DONE;
    }
    // A batch entry for another row's load that a skeleton-only request cleared stays until its load.
    while (manager.mNumDeferredRegistrations > 0 &&
           manager.mDeferredRegistrations[manager.mFirstDeferredRegistration].mMode ==
               tDeferredRegistration::MODE_DONE) {
        // Entries leave from the front only, so the live ones keep their places and order. With
        // done, waiting, done in the ring, one entry is taken off and two remain until the waiting
        // one is served.
        manager.mDeferredRegistrations[manager.mFirstDeferredRegistration] = tDeferredRegistration{};
        --manager.mNumDeferredRegistrations;
        manager.mFirstDeferredRegistration =
            (manager.mFirstDeferredRegistration + 1) % cCharacterManager::MAX_DEFERRED_REGISTRATIONS;
    }
}

// Turns a registered actor with its skeleton in place into a running one: binds the skeleton,
// places the actor, makes its physics proxy and sends its start state. If the registration was
// aborted meanwhile, it is taken down here. The actor's model may still be loading at this point.
void cCharacterManager::FinishActorRegistration(cGameActor* actor, const cNPCItem* info, cScene* scene,
                                                const COORD3* position, float heading) {
    const int32_t index = FindRegistrationIndex(actor);
    if (index < 0) {
        dbAssertFailed("false && \"was going to crash... but now not registered...\"", "charactermanager", __LINE__);
        return;
    }
    tCharacterRegistration& registration = mRegistrations[index];
    // Taken from the definition. A row outside the table skips the binding below, which leaves the
    // actor on the skeleton it has.
    const int32_t row = GameplayRow(info);
    // Binding the row starts the actor afresh, its status info too: a spawn state asked for before stands.
    const bool spawnMarked = actor->GetStatusInfo().mSpawnAnimation.mMarker;
    if (IsRowInTable(row)) actor->SetSkeletonKind(row);
    dbLog("CharacterManager: FinishActorRegistration() on actor 0x%08x (%s), skeleton slot %d\n", AddressOf(actor),
          DisplayName(info), row);
    // A proxy from before is let go and its pointer cleared before CreateCharacterProxy makes the
    // new one, so that the old one is not lost and cannot be released twice.
    if (actor->mProxy != nullptr) {
        ReleasePhysicsObject(actor->mProxy, 1);
        actor->mProxy = nullptr;
    }
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    const COORD3 at = position != nullptr ? *position : actor->GetPosition();
    // An actor due to be deregistered as soon as it is finished is neither placed nor started, and
    // gets no proxy: the code below takes its registration down in the same call.
    if (!registration.mDeregisterUponFinishRegistration) {
        // The scene's managers take the actor as it will be: placed and active.
        actor->SetPosition(at);
        actor->mSpawnPosition = at;
        actor->SetInactive(false);
        if (ai != nullptr) ai->OnCharacterRegistered(actor);
        // The proxy's records come from the physics pools, which outlive the slot heaps: heap 0.
        actor->CreateCharacterProxy(0);
        // Filled in after SetSkeletonKind, which starts the status info afresh; anything written
        // earlier would be gone. Hence also the marker that was saved at the top.
        cActorStatusInfo::tSpawnAnimation& start = actor->GetStatusInfo().mSpawnAnimation;
        start.mNameHash = info != nullptr ? HashName(info->GetName()) : 0;
        start.mMarker = spawnMarked;
        // Picks the first state. A marked spawn sends 536, with sub-state 21 stored beforehand so
        // that it is there when the message is handled. Without the mark, an actor in player
        // control state 0 gets 677 and others get 62. The mode sent along is 3 each time.
        if (start.mMarker) {
            start.mSubState = START_STATE_SPAWN_SUBSTATE;
            actor->SendMessage(START_STATE_SPAWN, START_STATE_MODE);
        } else {
            actor->SendMessage(actor->IsPlayerControlState0() ? START_STATE_SURVIVOR : START_STATE_DEFAULT,
                               START_STATE_MODE);
        }
        // The controller is moved as well as the actor, so that both stand at the same point and
        // face the same way from the first update on.
        actor->GetController().Warp(at, heading);
        actor->SetHeading(heading);
    }
    // Kept in a local because CompleteDeregistration clears the registration entry. After that
    // call the reference no longer describes this actor, and the lines below must not read the
    // flags from it.
    bool hidden = false;
    if (registration.mDeregisterPending) {
        hidden = true;
        dbLog("CharacterManager:    Load was aborted, hiding actor 0x%08x (%s)\n", AddressOf(actor),
              DisplayName(info));
        if (registration.mDeregisterUponFinishRegistration) {
            dbLog("CharacterManager:    mDeregisterUponFinishRegistration for actor 0x%08x (%s)\n",
                  AddressOf(actor), DisplayName(info));
            // The entry was marked while its skeleton was loading. The flag of 1 is handed on to
            // the online sync's RemoveActor.
            CompleteDeregistration(actor, index, 1);
        }
    } else if (registration.mDeregisterUponFinishRegistration) {
        // Reached only if the second flag is set without the first. Both DeregisterActor and
        // ProcessDeferredDeregistrations set it on entries that are already pending, so the pair
        // should hold.
        dbAssertFailed("hidden && \"oh oh, we didn't find the character in the loop above??\"", "charactermanager",
                       __LINE__);
    }
    // Ends the hiding that RegisterActor began, or keeps it for an aborted registration. Only a
    // visible actor is announced to the online sync and noted as loaded.
    actor->SetInactive(hidden);
    if (!hidden && ai != nullptr) ai->GetOnlineAISync().AddActor(actor);
    if (!hidden) NoteCharacterLoading(actor, scene, true);
}

// Takes the registration down now, or marks it if a load is still running. True covers both, so
// the caller cannot conclude from it that the slot is already released. False means the actor had
// no registration or its slot did not know the instance.
bool cCharacterManager::DeregisterActor(cGameActor* actor, int32_t flag) {
    const bool deferred = HasDeferredEntry(actor);
    const int32_t found = FindRegistrationIndex(actor);
    dbLog("CharacterManager: Deregister actor 0x%08x (%s) (Deferred = %c)\n", AddressOf(actor),
          found >= 0 ? mRegistrations[found].mName : DisplayName(nullptr), deferred ? 'Y' : 'N');
    cMutexLock lock(mMutex);
    const int32_t index = FindRegistrationIndex(actor);
    if (index < 0) return false;
    tCharacterRegistration& registration = mRegistrations[index];
    // Both halves must be settled, the slot's model and any skeleton entry in the ring. Taking the
    // registration down earlier would leave a running load to complete for an entry that is gone.
    if (IsRegistrationSlotLoaded(registration) && !deferred) return CompleteDeregistration(actor, index, flag);
    dbLog("CharacterManager:    Load in progress, deferring deregistration\n");
    // The two marks are acted on later by FinishActorRegistration, ProcessDeferredDeregistrations
    // or AsyncLoaderTerminated. The caller's flag is not stored: a completion from any of these
    // passes 1.
    registration.mDeregisterPending = true;
    registration.mDeregisterUponFinishRegistration = true;
    return true;
}

// For an actor that cannot wait for its loads, as when they never arrive. Its ring entries lose
// their pointer to it and its registration is completed straight away, loaded or not, with a flag
// of 0.
void cCharacterManager::ForgetActor(cGameActor* actor) {
    if (actor == nullptr) return;
    // Looks at the whole array and not just the live part. That does no harm, as unused entries
    // hold a null actor and cannot match.
    for (tDeferredRegistration& entry : mDeferredRegistrations) {
        if (entry.mActor != actor) continue;
        // The load goes on; its completion only builds the row now.
        entry.mActor = nullptr;
        if (entry.mMode == tDeferredRegistration::MODE_FINISH) entry.mMode = tDeferredRegistration::MODE_SKELETON_ONLY;
        entry.mBatch = false;
    }
    cMutexLock lock(mMutex);
    const int32_t index = FindRegistrationIndex(actor);
    if (index >= 0) CompleteDeregistration(actor, index, 0);
}

// Gives back what RegisterActor took, in order: the slot instance, the proxy, the sync entry, the
// drawn model, then the skeleton row and load reference. It takes no lock of its own. If the slot
// does not recognise the instance it returns false and the entry stays as it is.
bool cCharacterManager::CompleteDeregistration(cGameActor* actor, int32_t index, int32_t flag) {
    tCharacterRegistration& registration = mRegistrations[index];
    dbLog("CharacterManager: Completing deregistration of actor 0x%08x (%s)\n", AddressOf(actor),
          registration.mName);
    if (mSlots != nullptr && registration.mSlotIndex >= 0 && registration.mInstance != nullptr &&
        !mSlots->RemoveSlotUser(registration.mTier, registration.mSlotIndex, registration.mInstance))
        return false;
    // An actor whose model was still loading has no instance, but AcquireModelInstance counted it
    // all the same. That count is given back here; otherwise the slot would slowly fill with users
    // that no longer exist and refuse new ones.
    if (tCharacterSlot* slot = SlotOf(registration);
        slot != nullptr && registration.mInstance == nullptr && slot->mActorRefCount > 0)
        --slot->mActorRefCount;
    if (actor != nullptr && actor->mProxy != nullptr) {
        ReleasePhysicsObject(actor->mProxy, 1);
        actor->mProxy = nullptr;
    }
    // The actor's own scene: the registration keeps none across frames.
    cScene* scene = actor != nullptr ? actor->GetGameScene() : nullptr;
    // The counterpart of AddActor at the end of FinishActorRegistration. An actor without a scene
    // skips it.
    if (cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr)
        ai->GetOnlineAISync().RemoveActor(actor, flag);
    // The actor's draw lets go of its instance (the slot's, or its skeleton model's, which goes here
    // before the skeleton row that holds the model) and asks again when it draws next.
    if (auto* human = dynamic_cast<cHumanActor*>(actor)) {
        human->mModel = nullptr;
        human->mModelPending = true;
    }
    ReleaseModelInstance(actor);
    // Reads the rows, names and slot out of the registration, so it has to run before the entry is
    // cleared on the next line.
    UnloadNPC(registration);
    registration = tCharacterRegistration{};
    return true;
}

// Returns the gameplay skeleton reference and the slot's load reference. The slot itself may live
// on, if other registrations loaded the same model.
void cCharacterManager::UnloadNPC(const tCharacterRegistration& registration) {
    if (registration.mModelName[0] != '\0') dbLog("CharacterManager: Unload NPC %s\n", registration.mModelName);
    const int32_t row = registration.mGameplayRow;
    cAssetManager* assets = cAssetManager::Instance();
    // The same limits as in RequestSkeleton: rows that took no reference there must not lose one
    // here.
    if (assets != nullptr && row >= FIRST_LOADED_SKELETON_ROW && IsRowInTable(row)) assets->ReleaseSkeletonRow(row);
    tCharacterSlot* slot = SlotOf(registration);
    // The cinematic row is handed over in each case, but ReleaseSlot lets go of it only if the
    // slot was loaded as cinematic.
    if (slot != nullptr && slot->mLoadRefCount > 0) mSlots->ReleaseSlot(slot, registration.mCinematicRow);
}

// Completes the pending deregistrations of one slot. An actor still waiting for a skeleton is left
// to FinishActorRegistration, by way of the flag; one without a ring entry is taken down at once.
void cCharacterManager::ProcessDeferredDeregistrations(int32_t tier, int32_t slotIndex) {
    cMutexLock lock(mMutex);
    for (int32_t i = 0; i < MAX_REGISTRATIONS; ++i) {
        tCharacterRegistration& registration = mRegistrations[i];
        if (registration.mActor == nullptr || !registration.mDeregisterPending) continue;
        if (registration.mTier != tier || registration.mSlotIndex != slotIndex) continue;
        const bool waits = HasDeferredEntry(registration.mActor);
        registration.mDeregisterUponFinishRegistration = waits;
        dbLog("CharacterManager:    Deferred deregistration because of aborted load on actor 0x%08x (%s) (wait = "
              "%c)\n",
              AddressOf(registration.mActor), registration.mName, waits ? 'Y' : 'N');
        if (!waits) CompleteDeregistration(registration.mActor, i, 1);
    }
}

// Hands the slot's instances to the registrations that were made before its model arrived.
// AcquireModelInstance has already counted these actors as users, so the actor count is not raised
// again here.
void cCharacterManager::AssignModelToActors(int32_t tier, int32_t slotIndex) {
    cMutexLock lock(mMutex);
    tCharacterSlot* slot = mSlots != nullptr ? mSlots->GetSlot(tier, slotIndex) : nullptr;
    if (slot == nullptr) return;
    for (tCharacterRegistration& registration : mRegistrations) {
        if (registration.mActor == nullptr || registration.mTier != tier || registration.mSlotIndex != slotIndex)
            continue;
        if (registration.mInstance != nullptr) continue;
        dbLog("CharacterManager:    Assigning cTransModel to actor 0x%08x (%s)\n", AddressOf(registration.mActor),
              registration.mName);
        // Takes the first instance that exists and is not in use. If there is none the
        // registration keeps a null instance, which ApplyPartNames accepts.
        for (int32_t n = 0; n < tCharacterSlot::NUM_MODELS; ++n) {
            if (slot->mInstanceInUse[n] || slot->mInstances[n] == nullptr) continue;
            slot->mInstanceInUse[n] = 1;
            registration.mInstance = slot->mInstances[n];
            break;
        }
        ApplyPartNames(registration.mInstance, registration.mInfo);
    }
}

// Waits for aborted loads to run out, so that their registrations do not outlast the loader. Only
// entries already marked for deregistration are looked at; the others are left as they are.
void cCharacterManager::AsyncLoaderTerminated() {
    dbLog("CharacterManager: AsyncLoaderTerminated()\n");
    for (int32_t i = 0; i < MAX_REGISTRATIONS; ++i) {
        tCharacterRegistration& registration = mRegistrations[i];
        if (registration.mActor == nullptr || !registration.mDeregisterPending) continue;
        // Evaluated afresh at each call, because the work done in the loop can finish this very
        // registration and clear its entry. A null actor therefore counts as settled.
        const auto settled = [&]() {
            return registration.mActor == nullptr ||
                   (IsRegistrationSlotLoaded(registration) && !HasDeferredEntry(registration.mActor));
        };
        if (settled()) continue;
        dbLog("CharacterManager: Entering loop waiting for aborted load (%s) to finished...\n",
              registration.mName);
        const tTicks start = ReadTimer();
        float waited = 0.0f;
        // This thread drives the loading, file and decompression work itself while it waits, so
        // that completions can be delivered inside the loop. The time limit keeps a load that
        // never completes from holding it for ever.
        while (!settled() && waited < mAbortedLoadWaitLimit) {
            UpdateAsyncLoadManager();
            cLevel* level = cLevel::Instance();
            if (cZoneAsyncLoader* loader = level != nullptr ? level->GetAsyncLoader() : nullptr)
                loader->CheckLowMemory();
            if (cAsyncFileSystemWithCallbacks* callbacks = GetAsyncFileSystemWithCallbacks()) callbacks->Update(0, false);
            if (cAsyncDecompressQueue* queue = GetAsyncDecompressQueue()) queue->DispatchCompleted(0, false);
            SleepMs(0, false);
            // Measured from the fixed start and not summed step by step, so slow updates inside
            // the loop count towards the limit.
            waited = TimerDeltaSeconds(start, ReadTimer());
        }
        dbLog("CharacterManager: Done.  Waited for %f seconds.\n", static_cast<double>(waited));
        // Three outcomes are possible: the entry was cleared during the wait and nothing is left
        // to do, the load did not arrive in time, or it arrived and the deregistration is
        // completed here.
        if (registration.mActor != nullptr && !settled()) {
            // The load never came: the registration goes as far as it can, its ring entries forgotten.
            dbPrintf("CharacterManager: the aborted load of actor 0x%08x (%s) did not finish in %.1f seconds\n",
                     AddressOf(registration.mActor), registration.mName,
                     static_cast<double>(mAbortedLoadWaitLimit));
            ForgetActor(registration.mActor);
        } else if (registration.mActor != nullptr) {
            // The lock is taken in this branch alone, since ForgetActor in the other one takes it
            // for itself.
            cMutexLock lock(mMutex);
            CompleteDeregistration(registration.mActor, i, 1);
        }
    }
}

// The result says whether the actor is registered; the instance is a separate answer and can be
// null when the result is true.
bool cCharacterManager::FindRegistration(const cGameActor* actor, cModel** outInstance) const {
    if (outInstance != nullptr) *outInstance = nullptr;
    const int32_t index = FindRegistrationIndex(actor);
    if (index < 0) return false;
    const tCharacterRegistration& registration = mRegistrations[index];
    const tCharacterSlot* slot =
        mSlots != nullptr ? mSlots->GetSlot(registration.mTier, registration.mSlotIndex) : nullptr;
    // The instances exist as soon as the model arrives, but are held back until the slot is marked
    // loaded, which also needs the textures. An actor thus does not draw with an untextured model.
    if (outInstance != nullptr && slot != nullptr && slot->mLoaded) *outInstance = registration.mInstance;
    return true;
}

// Unlike IsRegistrationSlotLoaded, this answers false for an actor registered without a slot:
// there is no slot model that could be loaded.
bool cCharacterManager::IsActorModelLoaded(const cGameActor* actor) {
    cMutexLock lock(mMutex);
    const int32_t index = FindRegistrationIndex(actor);
    if (index < 0) return false;
    const tCharacterSlot* slot = SlotOf(mRegistrations[index]);
    return slot != nullptr && slot->mLoaded != 0;
}

// Asks by model name, so the answer can be true for a definition whose own actor was never
// registered, if another one loaded the same model.
bool cCharacterManager::IsModelLoaded(const cNPCItem* info) {
    if (mSlots == nullptr || !NamesModel(info)) return false;
    const tCharacterSlot* slot = mSlots->FindSlotByName(ModelName(info));
    return slot != nullptr && slot->mLoaded != 0;
}

// Registrations marked for a later deregistration still count, as they hold their entry until it
// completes.
int32_t cCharacterManager::GetCount() const {
    int32_t count = 0;
    for (const tCharacterRegistration& registration : mRegistrations) count += registration.mActor ? 1 : 0;
    return count;
}

// Only forgets the entries. It releases no slot, instance or skeleton row, and completes no
// registration, so whatever they held must be let go by other means. The instances made for actors
// without a slot are not touched.
void cCharacterManager::Clear() {
    for (tCharacterRegistration& registration : mRegistrations) registration = tCharacterRegistration{};
    for (tDeferredRegistration& entry : mDeferredRegistrations) entry = tDeferredRegistration{};
    mFirstDeferredRegistration = 0;
    mNumDeferredRegistrations = 0;
}

// Changes only where the registration points. The instance and the reference counts of the old and
// new slots stay as they were.
bool cCharacterManager::AssignSlot(const cGameActor* actor, int32_t tier, int32_t index) {
    const int32_t found = FindRegistrationIndex(actor);
    if (found < 0) return false;
    mRegistrations[found].mTier = tier;
    mRegistrations[found].mSlotIndex = index;
    return true;
}

tCharacterSlot* cCharacterManager::FindActorSlot(const cGameActor* actor) {
    const int32_t index = FindRegistrationIndex(actor);
    return index >= 0 ? SlotOf(mRegistrations[index]) : nullptr;
}

tCharacterSlot* cCharacterManager::GetActorSlot(const cGameActor* actor) { return FindActorSlot(actor); }

// Reports the sizes of the actor's slot. Each figure is 0 when the actor has no registration or no
// slot, and either output pointer may be null.
uint32_t cCharacterManager::GetRegisteredSlotUsage(const cGameActor* actor, uint32_t* heapSize,
                                                   uint32_t* geometryBytes) {
    const tCharacterSlot* slot = FindActorSlot(actor);
    if (heapSize != nullptr) *heapSize = slot != nullptr ? cMemSystem::GetHeapSize(slot->mHeapIndex) : 0;
    if (geometryBytes != nullptr) *geometryBytes = slot != nullptr ? slot->mGeometryBytes : 0;
    return slot != nullptr ? slot->mBytesUsed : 0;
}

// ---- Model instances ----

cModel* cCharacterManager::RequestModelInstance(const cGameActor* actor, bool* pending) {
    // Cleared first so that a null result can be read: with the flag set the model is still
    // loading and is worth asking for again, without it there is nothing for this actor to draw at
    // present.
    if (pending != nullptr) *pending = false;
    if (actor == nullptr) return nullptr;
    // A registered character draws with its slot's instance, and waits for it while it loads; an actor
    // with no registration (the players, until their character models come) or whose character names no
    // model draws with an instance of its skeleton model.
    if (const tCharacterRegistration* registration = GetRegistration(actor);
        registration != nullptr && registration->mSlotIndex >= 0) {
        cModel* instance = nullptr;
        FindRegistration(actor, &instance);
        if (instance == nullptr && pending != nullptr) *pending = true;
        // Valid without a check, since the registration was found just above. The flag array runs
        // parallel to the table and limits the message below to the first draw of each
        // registration.
        const int32_t index = FindRegistrationIndex(actor);
        if (instance != nullptr && !mInstanceDrawn[index]) {
            mInstanceDrawn[index] = true;
            dbLog("CharacterManager: actor 0x%08x (%s) draws with its slot's instance 0x%08x\n", AddressOf(actor),
                  registration->mName, AddressOf(instance));
        }
        return instance;
    }
    const cAnimationPoseBuffer* pose = actor->GetPoseBuffer();
    const cModel* source = pose != nullptr ? pose->GetModel() : nullptr;
    if (source == nullptr) return nullptr;
    tActorInstance* free = nullptr;
    // One pass looks for the actor's own entry and remembers the first free one on the way. The
    // own entry wins: it is returned if it was made from the same skeleton model, and otherwise
    // emptied and used again.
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
    cModel* instance = nullptr;
    {
        // Made on the actor's first draw, while its level plays, and gone with the actor: a top-end block.
        cModelHeapScope heap(0, MEM_TEMP);
        instance = source->CreateInstance(true);
    }
    // The table entry is written only once the instance exists, so after a failure the place is
    // still free and the next draw tries again.
    if (instance == nullptr) return nullptr;
    // The skeleton model comes with no texture set of its own: its materials take the loaded textures
    // they name.
    instance->ResolveTexturesByName(0, 0);
    *free = tActorInstance{actor, source, instance};
    return instance;
}

// The null check keeps a call without an actor from matching the free entries, whose actor is null
// too.
void cCharacterManager::ReleaseModelInstance(const cGameActor* actor) {
    for (tActorInstance& entry : mActorInstances) {
        if (entry.mActor != actor || actor == nullptr) continue;
        delete entry.mInstance;
        entry = tActorInstance{};
    }
}

// ---- Character slots ----

void tCharacterSlot::Reset() {
    // The heap stays the slot's: it is the key its next load is found by.
    tCharacterSlot* parent = mParent;
    void* memory = mHeapMemory;
    const int32_t heap = mHeapIndex;
    *this = tCharacterSlot();
    mParent = parent;
    mHeapMemory = memory;
    mHeapIndex = heap;
}

// The later setting wins: with both switched on the count is 10, not 4.
int32_t cCharacterSlotManager::CountTier1Slots() {
    int32_t count = 3;
    if (gConfig.enable_no_zombie_video_capture_mode) count = 4;
    if (gConfig.CharacterPreviewMode) count = 10;
    return count;
}

cCharacterSlotManager::cCharacterSlotManager(bool makeHeaps) {
    mNumTier1Slots = CountTier1Slots();
    // Each tier-1 slot can be carved into three tier-2 slots, so the table has entries for all of
    // them from the start. With 3 tier-1 slots that makes 9 entries beyond the standalone ones,
    // which have no heap until a slot is carved.
    mNumTier2Slots = NUM_STANDALONE_TIER2_SLOTS + 3 * mNumTier1Slots;
    mTier1Slots = new (MAP_RENDER, 0, MEM_PERM) tCharacterSlot[static_cast<size_t>(mNumTier1Slots)];
    mTier2Slots = new (MAP_RENDER, 0, MEM_PERM) tCharacterSlot[static_cast<size_t>(mNumTier2Slots)];
    // Either both tables exist or neither does. With the counts at 0, the loops over the slots and
    // GetSlot treat the manager as empty, so callers need no check of their own.
    if (mTier1Slots == nullptr || mTier2Slots == nullptr) {
        dbPrintf("CharacterManager: no memory for the slot tables\n");
        delete[] mTier1Slots;
        delete[] mTier2Slots;
        mTier1Slots = mTier2Slots = nullptr;
        mNumTier1Slots = mNumTier2Slots = 0;
        return;
    }
    // Without heaps the slots exist but cannot be chosen for a load, as both choosers ask for a
    // heap index above 0.
    if (makeHeaps) MakeHeaps();
}

cCharacterSlotManager::~cCharacterSlotManager() {
    // The carved heaps lie inside the tier-1 heaps and the standalone heaps inside the block: they go first.
    auto release = [](tCharacterSlot* slots, int32_t count) {
        for (int32_t i = 0; i < count; ++i) {
            // The instances were made inside the slot's heap, so they have to be deleted while
            // that heap still stands.
            for (cModel*& instance : slots[i].mInstances) {
                delete instance;
                instance = nullptr;
            }
            FreeSlotHeap(slots[i]);
        }
    };
    release(mTier2Slots, mNumTier2Slots);
    release(mTier1Slots, mNumTier1Slots);
    if (mStandaloneHeap > 0) {
        cMemoryNanny::SetHeapUnchecked(mStandaloneHeap, false);
        cMemSystem::UnregisterHeap(mStandaloneHeap);
    }
    // The block goes after the tier-2 release above, which gave back the slot heaps cut out of it.
    delete[] static_cast<uint8_t*>(mStandaloneMemory);
    delete[] mTier1Slots;
    delete[] mTier2Slots;
}

// Takes a block out of the parent heap and registers it as a heap of its own. The slot is written
// to only after both steps have worked, so after a failure it is as it was before.
bool cCharacterSlotManager::MakeSlotHeap(tCharacterSlot& slot, uint32_t size, int32_t parent) {
    void* memory = new (MAP_RENDER, parent, MEM_PERM, HEAP_ALIGNMENT) uint8_t[size];
    if (memory == nullptr) {
        dbPrintf("CharacterManager: no memory for a slot heap of %u bytes in heap %d\n", size, parent);
        return false;
    }
    const int32_t heap = cMemSystem::RegisterHeap(memory, size, HEAP_NAME, parent);
    if (heap <= 0) {
        // Without a heap of its own the slot is never chosen.
        dbPrintf("CharacterManager: no heap index free for a slot heap\n");
        delete[] static_cast<uint8_t*>(memory);
        return false;
    }
    cMemoryNanny::SetHeapUnchecked(heap, true);
    slot.mHeapMemory = memory;
    slot.mHeapIndex = heap;
    return true;
}

bool cCharacterSlotManager::MakeHeaps() {
    bool made = true;
    // The call stands before the "&& made", so the remaining heaps are still made after one has
    // failed. The other way round, the first failure would stop the rest.
    for (int32_t i = 0; i < mNumTier1Slots; ++i) made = MakeSlotHeap(mTier1Slots[i], TIER1_HEAP_SIZE, 0) && made;
    // The standalone tier-2 heaps share one block, registered as a heap that serves as their
    // parent. Only the first entries of the tier-2 table get a heap here; the others wait for
    // ChooseTier2Slot to carve one.
    const uint32_t block = STANDALONE_SLOT_SIZE * NUM_STANDALONE_TIER2_SLOTS;
    mStandaloneMemory = new (MAP_RENDER, 0, MEM_PERM, HEAP_ALIGNMENT) uint8_t[block];
    if (mStandaloneMemory != nullptr) {
        mStandaloneHeap = cMemSystem::RegisterHeap(mStandaloneMemory, block, HEAP_NAME, 0);
        if (mStandaloneHeap <= 0) {
            delete[] static_cast<uint8_t*>(mStandaloneMemory);
            mStandaloneMemory = nullptr;
            mStandaloneHeap = -1;
        }
    }
    if (mStandaloneHeap <= 0) {
        dbPrintf("CharacterManager: the standalone tier 2 heaps cannot be made\n");
        return false;
    }
    cMemoryNanny::SetHeapUnchecked(mStandaloneHeap, true);
    for (int32_t i = 0; i < NUM_STANDALONE_TIER2_SLOTS && i < mNumTier2Slots; ++i)
        made = MakeSlotHeap(mTier2Slots[i], TIER2_HEAP_SIZE, mStandaloneHeap) && made;
    return made;
}

// Any other tier or an index out of range gives null. That includes the -1 pair of a registration
// without a slot, so callers can pass its values on unchecked.
tCharacterSlot* cCharacterSlotManager::GetSlot(int32_t tier, int32_t index) {
    if (tier == 1 && index >= 0 && index < mNumTier1Slots) return &mTier1Slots[index];
    if (tier == 2 && index >= 0 && index < mNumTier2Slots) return &mTier2Slots[index];
    return nullptr;
}

// The range test comes before the subtraction, which only means something for a pointer into the
// same array. Every tier other than 2 is looked up as tier 1.
int32_t cCharacterSlotManager::IndexOf(int32_t tier, const tCharacterSlot* slot) const {
    const tCharacterSlot* slots = tier == 2 ? mTier2Slots : mTier1Slots;
    const int32_t count = tier == 2 ? mNumTier2Slots : mNumTier1Slots;
    if (slot == nullptr || slots == nullptr || slot < slots || slot >= slots + count) return -1;
    return static_cast<int32_t>(slot - slots);
}

// Returns 0 for a pointer that belongs to neither table.
int32_t cCharacterSlotManager::TierOf(const tCharacterSlot* slot) const {
    if (IndexOf(1, slot) >= 0) return 1;
    return IndexOf(2, slot) >= 0 ? 2 : 0;
}

// The heap index identifies the slot when its files arrive, because each slot heap has an index of
// its own while it is registered.
tCharacterSlot* cCharacterSlotManager::FindSlot(int32_t tier, int32_t heapIndex) {
    tCharacterSlot* slots = tier == 2 ? mTier2Slots : mTier1Slots;
    const int32_t count = tier == 2 ? mNumTier2Slots : mNumTier1Slots;
    for (int32_t i = 0; i < count; ++i)
        if (slots[i].mHeapIndex == heapIndex) return &slots[i];
    return nullptr;
}

// Matches without regard to case, tier 1 before tier 2. A slot carries its name from the moment
// its load is requested, so one still loading is found as well.
tCharacterSlot* cCharacterSlotManager::FindSlotByName(const char* name) {
    if (name == nullptr) return nullptr;
    for (int32_t i = 0; i < mNumTier1Slots; ++i)
        if (mTier1Slots[i].mName != nullptr && strcasecmp(mTier1Slots[i].mName, name) == 0) return &mTier1Slots[i];
    for (int32_t i = 0; i < mNumTier2Slots; ++i)
        if (mTier2Slots[i].mName != nullptr && strcasecmp(mTier2Slots[i].mName, name) == 0) return &mTier2Slots[i];
    return nullptr;
}

// No name is not enough. ReleaseSlot clears the name at once but hands the model and textures over
// for deferred release, so the heap can stay occupied for a while, and loading into it then would
// run short of room. A slot without a heap counts as free, which is why the choosers test the heap
// index themselves.
bool cCharacterSlotManager::IsSlotFree(const tCharacterSlot& slot) const {
    if (slot.mName != nullptr || slot.mConverted) return false;
    return slot.mHeapIndex <= 0 || cMemSystem::GetTotalUsed(slot.mHeapIndex) == 0;
}

tCharacterSlot* cCharacterSlotManager::ChooseTier1Slot() {
    for (int32_t i = 0; i < mNumTier1Slots; ++i)
        if (mTier1Slots[i].mHeapIndex > 0 && IsSlotFree(mTier1Slots[i])) return &mTier1Slots[i];
    return nullptr;
}

// Prefers a tier-2 heap that already exists, and gives up a free tier-1 slot only when there is
// none. The first such load carves three heaps and takes one; the next two can use the other two
// without carving again.
tCharacterSlot* cCharacterSlotManager::ChooseTier2Slot() {
    for (int32_t i = 0; i < mNumTier2Slots; ++i)
        if (mTier2Slots[i].mHeapIndex > 0 && IsSlotFree(mTier2Slots[i])) return &mTier2Slots[i];
    tCharacterSlot* parent = ChooseTier1Slot();
    if (parent == nullptr) return nullptr;
    tCharacterSlot* chosen = nullptr;
    int32_t carved = 0;
    for (int32_t i = 0; i < mNumTier2Slots && carved < 3; ++i) {
        tCharacterSlot& child = mTier2Slots[i];
        // Entries that have a heap belong to the standalone group or to another parent.
        if (child.mHeapMemory != nullptr) continue;
        // Carving stops at the first heap that does not fit. With one or two made the first is
        // still used; with none made the parent stays a tier-1 slot and the result is null.
        if (!MakeSlotHeap(child, TIER2_HEAP_SIZE, parent->mHeapIndex)) break;
        if (carved == 0) {
            dbLog("CharacterManager:    Converting tier 1 slot into three tier 2s\n");
            parent->mConverted = 1;
            chosen = &child;
        }
        dbLog("CharacterManager:    Allocated Tier 2 heap #%d inside parent Tier 1 heap #%d\n", child.mHeapIndex,
              parent->mHeapIndex);
        // Through this link ReleaseSlot can tell when the last child is empty and the tier-1 slot
        // can be made whole again.
        child.mParent = parent;
        ++carved;
    }
    return chosen;
}

// Makes sure a model is loaded or loading, and adds one load reference that ReleaseSlot must give
// back. False means no reference was taken.
bool cCharacterSlotManager::LoadIntoSlot(const char* name, int32_t tier, bool cinematic) {
    if (name == nullptr || name[0] == '\0') return false;
    if (tCharacterSlot* holding = FindSlotByName(name)) {
        dbLog("CharacterManager:    Incrementing refcount\n");
        // The slot keeps the tier and the cinematic setting of its first load; those passed in now
        // have no effect.
        ++holding->mLoadRefCount;
        return true;
    }
    if (std::strlen(name) > MAX_NAME_LENGTH) {
        dbPrintf("CharacterManager: the character name \"%.32s...\" is longer than %u characters, not loaded\n", name,
                 static_cast<unsigned>(MAX_NAME_LENGTH));
        return false;
    }
    const int32_t slotTier = tier == 2 ? 2 : 1;
    tCharacterSlot* slot = slotTier == 2 ? ChooseTier2Slot() : ChooseTier1Slot();
    if (slot == nullptr) return false;
    if (!RequestLoad(*slot, name, slotTier)) {
        // Nothing was asked for: a tier-1 slot carved for this load alone is whole again.
        if (slot->mParent != nullptr && slot->mParent->mChildrenInUse == 0) RestoreTier1Slot(*slot->mParent);
        return false;
    }
    // Counted only after the load was accepted, since ReleaseSlot takes it back once per emptied
    // slot and restores the parent when it reaches 0.
    if (slot->mParent != nullptr) ++slot->mParent->mChildrenInUse;
    // The pointer is kept and the text is not copied, so the name must stay valid for as long as
    // the slot holds it.
    slot->mName = name;
    slot->mLoadRefCount = 1;
    slot->mActorRefCount = 0;
    slot->mLoaded = 0;
    slot->mCinematic = cinematic ? 1 : 0;
    // A handle of -1 means not yet arrived. ModelLoaded accepts a model only in that state, and
    // MarkSlotLoaded waits until neither handle is -1.
    slot->mModelHandle = -1;
    slot->mTextureSetHandle = -1;
    return true;
}

// Queues the two files of a character, model and textures, as one request. It is all or nothing:
// on failure the request row and the scratch block are given back and the slot can be used again.
bool cCharacterSlotManager::RequestLoad(tCharacterSlot& slot, const char* name, int32_t tier) {
    cLevel* level = cLevel::Instance();
    cAsyncObjectCreator* creator = level != nullptr ? level->GetObjectCreator() : nullptr;
    cZoneManager* zones = level != nullptr ? level->GetZoneManager() : nullptr;
    tStreamingWorld* world = level != nullptr ? level->GetStreamingWorld() : nullptr;
    if (creator == nullptr || zones == nullptr || world == nullptr) {
        dbLog("CharacterManager: no streaming world to load \"%s\" through\n", name);
        return false;
    }
    dbLog("CharacterManager:    Loading into slot 0x%08x\n", AddressOf(&slot));
    // Comes out of the slot's own heap. It is freed below if queueing fails, by MarkSlotLoaded
    // when both files are in, or by ReleaseSlot.
    slot.mLoadScratch = new (MAP_TEMP, slot.mHeapIndex, MEM_TEMP) uint8_t[LOAD_SCRATCH_SIZE];
    char model[256];
    char textures[256];
    // The name is cut so that its extension always fits.
    constexpr int NAME_ROOM = static_cast<int>(sizeof(model)) - 5;
    // The name gets at most 256 - 5 = 251 characters; four more for the extension and one for the
    // terminator fill the buffer exactly.
    std::snprintf(model, sizeof(model), "%.*s.big", NAME_ROOM, name);
    std::snprintf(textures, sizeof(textures), "%.*s.tex", NAME_ROOM, name);
    const int32_t heap = slot.mHeapIndex;
    const int32_t row = creator->AddRequest(ASYNCROW_CHARACTER_MODEL, heap, heap, heap, heap, REQUEST_FLAGS);
    bool queued = row >= 0;
    if (queued) {
        // Packs tier and heap index into one number, the pair by which the loaded callbacks find
        // the slot again. Tier 2 with heap 5 gives 0x7002 in the upper half and 0x0005 in the
        // lower, so 0x70020005.
        creator->GetRow(row)->mId = ((static_cast<uint32_t>(tier) & 0x1Fu) | 0x7000u) << 16 |
                                    (static_cast<uint32_t>(heap) & 0xFFFFu);
        creator->AddExpectedAsset(row, ASSETTYPE_MODEL);
        creator->AddExpectedAsset(row, ASSETTYPE_TEXTURESET);
        const uint32_t counter = world->Services().GetLevelCounter();
        // The files are read into the slot's own heap, which holds what the character costs while it loads.
        queued = zones->QueueFileLoad(counter, row, 0, ASSETTYPE_MODEL, model, heap) &&
                 zones->QueueFileLoad(counter, row, 0, ASSETTYPE_TEXTURESET, textures, heap);
        // A row whose files were not all queued would wait for ever: it goes now.
        if (!queued) *creator->GetRow(row) = tAsyncObjectRow{};
    }
    if (!queued) {
        delete[] static_cast<uint8_t*>(slot.mLoadScratch);
        slot.mLoadScratch = nullptr;
    }
    return queued;
}

// Takes the arrived model into its slot and makes the instances. Returns the slot's index within
// its tier, or -1 if no slot has that heap or the slot already holds a model, so a second arrival
// cannot overwrite the first.
int32_t cCharacterSlotManager::ModelLoaded(int32_t modelHandle, int32_t tier, int32_t heapIndex) {
    cMutexLock lock(mMutex);
    tCharacterSlot* slot = FindSlot(tier, heapIndex);
    if (slot == nullptr || slot->mModelHandle != -1) return -1;
    dbLog("CharacterManager: Received ModelLoaded() callback for slot 0x%08x (%s)\n", AddressOf(slot),
          slot->mName != nullptr ? slot->mName : "");
    // Both resource heap stacks are pointed at the slot's heap, so that the instances are made
    // inside it and count against its budget. They are popped in reverse order once the instances
    // are made.
    cMemSystem::PushResourceHeap(0, heapIndex, MEM_PERM);
    cMemSystem::PushResourceHeap(1, heapIndex, MEM_PERM);
    slot->mModelHandle = modelHandle;
    // Without a renderer there are no instances, but the handle is stored all the same, so the
    // slot can still become loaded.
    const cModel* model = RenderObjectExists() ? cSubmitRender::Instance().GetModel(modelHandle) : nullptr;
    for (int32_t n = 0; n < tCharacterSlot::NUM_MODELS && model != nullptr; ++n)
        slot->mInstances[n] = model->CreateInstance(true);
    cMemSystem::PopResourceHeap(1);
    cMemSystem::PopResourceHeap(0);
    MarkSlotLoaded(tier, heapIndex);
    return IndexOf(tier == 2 ? 2 : 1, slot);
}

// The textures may come before or after the model. Whichever is second finds both handles set and
// completes the slot in MarkSlotLoaded.
int32_t cCharacterSlotManager::TexturesLoaded(int32_t textureSetHandle, int32_t tier, int32_t heapIndex) {
    cMutexLock lock(mMutex);
    tCharacterSlot* slot = FindSlot(tier, heapIndex);
    if (slot == nullptr) return -1;
    dbLog("CharacterManager: Received TexturesLoaded() callback for slot 0x%08x (%s)\n", AddressOf(slot),
          slot->mName != nullptr ? slot->mName : "");
    slot->mTextureSetHandle = textureSetHandle;
    MarkSlotLoaded(tier, heapIndex);
    return IndexOf(tier == 2 ? 2 : 1, slot);
}

// Called after each of the two arrivals. The first call finds one handle still at -1 and returns
// false; the second gives the instances their textures and marks the slot as loaded.
bool cCharacterSlotManager::MarkSlotLoaded(int32_t tier, int32_t heapIndex) {
    tCharacterSlot* slot = FindSlot(tier, heapIndex);
    if (slot == nullptr || slot->mModelHandle == -1 || slot->mTextureSetHandle == -1) return false;
    for (cModel* model : slot->mInstances)
        if (model != nullptr) model->SetTextureSet(slot->mTextureSetHandle);
    // The heap's whole size is its budget; what is left is the largest block a page-aligned load could take.
    const uint32_t budget = cMemSystem::GetHeapSize(heapIndex);
    // Only the largest free block counts as left over, so scattered smaller gaps are reported as
    // used. With a budget of 1000K and a largest block of 300K, 700K is in use, even if other
    // small holes exist.
    const uint32_t free = cMemSystem::GetLargestFree(heapIndex, HEAP_ALIGNMENT);
    const uint32_t used = budget > free ? budget - free : 0;
    slot->mBytesUsed = used;
    dbPrintf("Rendering: NPC character \"%s\" is using %.1fK of its budget of %.1fK, leaving %.1fK unused.\n",
             slot->mName != nullptr ? slot->mName : "", used / 1024.0, budget / 1024.0, free / 1024.0);
    slot->mLoaded = 1;
    delete[] static_cast<uint8_t*>(slot->mLoadScratch);
    slot->mLoadScratch = nullptr;
    return true;
}

// Counts one more user of the named slot. True with a null instance means the model is still
// loading and the instance will be assigned later. False means no such slot, or none of its
// instances is free.
bool cCharacterSlotManager::AcquireModelInstance(int32_t* outTier, int32_t* outIndex, cModel** outInstance,
                                                 const char* name) {
    if (outInstance != nullptr) *outInstance = nullptr;
    tCharacterSlot* slot = FindSlotByName(name);
    if (slot == nullptr) return false;
    const int32_t tier = TierOf(slot);
    if (outTier != nullptr) *outTier = tier;
    if (outIndex != nullptr) *outIndex = IndexOf(tier, slot);
    // Users still waiting for the model count too, so no more actors are accepted than there are
    // instances to hand out later.
    if (slot->mActorRefCount > tCharacterSlot::NUM_MODELS - 1) return false;
    ++slot->mActorRefCount;
    // Still loading: the instance comes with the model.
    if (slot->mLoadRefCount <= 0 || slot->mModelHandle == -1) return true;
    for (int32_t n = 0; n < tCharacterSlot::NUM_MODELS; ++n) {
        if (slot->mInstanceInUse[n] || slot->mInstances[n] == nullptr) continue;
        slot->mInstanceInUse[n] = 1;
        if (outInstance != nullptr) *outInstance = slot->mInstances[n];
        return true;
    }
    // Every instance is out: the reference just counted is taken back.
    --slot->mActorRefCount;
    return false;
}

// Finds the instance by its pointer, marks it free for the next actor and drops one user. An
// instance the slot does not own changes nothing and gives false.
bool cCharacterSlotManager::RemoveSlotUser(int32_t tier, int32_t index, const cModel* instance) {
    tCharacterSlot* slot = GetSlot(tier, index);
    if (slot == nullptr || instance == nullptr) return false;
    for (int32_t n = 0; n < tCharacterSlot::NUM_MODELS; ++n) {
        if (slot->mInstances[n] != instance) continue;
        slot->mInstanceInUse[n] = 0;
        if (slot->mActorRefCount > 0) --slot->mActorRefCount;
        return true;
    }
    return false;
}

void cCharacterSlotManager::FreeSlotHeap(tCharacterSlot& slot) {
    // Only a heap the slot made over its own memory is the slot's to give back.
    if (slot.mHeapMemory == nullptr) return;
    if (slot.mHeapIndex > 0) {
        // Anything still in the heap is written out before it goes, since afterwards there is no
        // way to tell what had been left there.
        if (cMemSystem::GetTotalUsed(slot.mHeapIndex) != 0) cMemSystem::DumpHeap(slot.mHeapIndex);
        cMemoryNanny::SetHeapUnchecked(slot.mHeapIndex, false);
        cMemSystem::UnregisterHeap(slot.mHeapIndex);
    }
    // With no heap, memory or parent the entry counts as uncarved again, and ChooseTier2Slot can
    // give it to any tier-1 slot.
    slot.mHeapIndex = -1;
    delete[] static_cast<uint8_t*>(slot.mHeapMemory);
    slot.mHeapMemory = nullptr;
    slot.mParent = nullptr;
}

// Drops one load reference and empties the slot when the last one goes. Only null gives false; a
// slot that merely lost one of several references also answers true.
bool cCharacterSlotManager::ReleaseSlot(tCharacterSlot* slot, int32_t skeletonRow) {
    if (slot == nullptr) return false;
    // The cinematic skeleton is referenced per registration and not per slot, so it is let go at
    // each release, even while the model stays. A row of -1 leaves it alone.
    if (slot->mCinematic && skeletonRow != -1)
        if (cAssetManager* assets = cAssetManager::Instance()) assets->ReleaseSkeletonRow(skeletonRow);
    if (slot->mLoadRefCount <= 0) {
        // A release more than there were references: the assets went already.
        dbAssertFailed("slot->mLoadRefCount > 0", "charactermanager", __LINE__);
        return true;
    }
    // With two registrations on the same model the first release goes from 2 to 1 and stops here;
    // the second reaches 0 and frees the assets.
    if (--slot->mLoadRefCount > 0) {
        dbLog("CharacterManager:    Load refcount at %d, NOT freeing assets\n", slot->mLoadRefCount);
        return true;
    }
    dbLog("CharacterManager:    Refcount zero, freeing assets\n");
    // The instances go before the model they were made from is handed over for release.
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
    delete[] static_cast<uint8_t*>(slot->mLoadScratch);
    slot->mLoadScratch = nullptr;
    slot->mModelHandle = -1;
    slot->mTextureSetHandle = -1;
    slot->mBytesUsed = 0;
    slot->mGeometryBytes = 0;
    // From here on the name finds no slot, so a new request for the same model starts a fresh
    // load. IsSlotFree keeps this slot out of use until its heap is empty.
    slot->mName = nullptr;
    slot->mLoaded = 0;
    slot->mCinematic = 0;
    slot->mActorRefCount = 0;
    tCharacterSlot* parent = slot->mParent;
    if (parent == nullptr || parent->mChildrenInUse <= 0) return true;
    // With two carved slots in use, emptying one goes from 2 to 1 and leaves the parent converted.
    // Emptying the other reaches 0 and makes it a tier-1 slot again.
    if (--parent->mChildrenInUse > 0) return true;
    RestoreTier1Slot(*parent);
    return true;
}

void cCharacterSlotManager::RestoreTier1Slot(tCharacterSlot& parent) {
    // The tier-2 heaps lie in the tier-1 slot's memory, which the draw thread may still be reading.
    if (RenderObjectExists()) cDrawRender::WaitForAllDrawsFinished();
    dbLog("CharacterManager:    Converting back to tier 1 slot\n");
    // Frees the heaps of all the children, those that never held a character too, as each takes up
    // part of the parent's heap.
    for (int32_t i = 0; i < mNumTier2Slots; ++i)
        if (mTier2Slots[i].mParent == &parent) FreeSlotHeap(mTier2Slots[i]);
    // Cleared last, because IsSlotFree refuses a converted slot: it becomes available only after
    // the heaps inside it are gone.
    parent.mConverted = 0;
}

// Slots nobody holds a reference on are passed over, so the answer is true when nothing is loaded
// at all.
bool cCharacterSlotManager::AreAllSlotsLoaded() {
    cMutexLock lock(mMutex);
    for (int32_t i = 0; i < mNumTier1Slots; ++i)
        if (mTier1Slots[i].mLoadRefCount > 0 && !mTier1Slots[i].mLoaded) return false;
    for (int32_t i = 0; i < mNumTier2Slots; ++i)
        if (mTier2Slots[i].mLoadRefCount > 0 && !mTier2Slots[i].mLoaded) return false;
    return true;
}

// Stricter than having no names: the heaps must be empty too, so releases still under way make it
// false.
bool cCharacterSlotManager::AreAllSlotsFree() {
    cMutexLock lock(mMutex);
    for (int32_t i = 0; i < mNumTier1Slots; ++i) {
        const tCharacterSlot& slot = mTier1Slots[i];
        if (slot.mName != nullptr || (slot.mHeapIndex > 0 && cMemSystem::GetTotalUsed(slot.mHeapIndex) != 0))
            return false;
    }
    // Only the standalone tier-2 slots are checked. A carved one lies inside a tier-1 heap, which
    // the loop above already finds occupied.
    for (int32_t i = 0; i < NUM_STANDALONE_TIER2_SLOTS && i < mNumTier2Slots; ++i) {
        const tCharacterSlot& slot = mTier2Slots[i];
        if (slot.mName != nullptr || (slot.mHeapIndex > 0 && cMemSystem::GetTotalUsed(slot.mHeapIndex) != 0))
            return false;
    }
    return true;
}

// ---- The debug table ----

void cCharacterSlotManager::FormatSlotLine(const tCharacterSlot& slot, bool tier1, char* line, size_t size) const {
    // The cases are tested in order of weight: a held slot shows its counts, a converted tier-1
    // slot its children, and only then does having a heap decide between available and
    // unallocated.
    if (slot.mLoadRefCount > 0)
        std::snprintf(line, size, "   %s, Load refcount: %d, Actor refcount: %d", slot.mName != nullptr ? slot.mName : "",
                      slot.mLoadRefCount, slot.mActorRefCount);
    else if (tier1 && slot.mConverted)
        std::snprintf(line, size, "   Converted to tier 2 slots (%d used)", slot.mChildrenInUse);
    else if (slot.mHeapIndex > 0)
        std::snprintf(line, size, "   Available for use");
    else
        std::snprintf(line, size, "   Unallocated slot");
}

// Returns the height for the next line, so that callers can chain the calls. The height moves on
// even when there is no debug renderer.
float cCharacterSlotManager::DrawSlotLine(const tCharacterSlot& slot, float y, bool tier1) {
    char line[128];
    FormatSlotLine(slot, tier1, line, sizeof(line));
    if (cDebugRender* render = GetDebugRender()) render->DrawText(0.04f, y, 1.0f, 1.0f, 1.0f, 1.0f, line, 0.0f, false, 1.0f);
    return y + 0.015f;
}

// Writes the same table as DrawSlotDebug into text lines. The result is the number of lines the
// table has, which can exceed the capacity; a caller can compare the two to see whether lines were
// left out.
int32_t cCharacterSlotManager::GetSlotDebugLines(char (*lines)[128], int32_t capacity) {
    int32_t count = 0;
    auto add = [&](const char* text) {
        // Lines beyond the capacity are counted but not written.
        if (count < capacity) std::snprintf(lines[count], sizeof(lines[count]), "%s", text);
        ++count;
    };
    char line[128];
    add("Tier 1 Slots");
    for (int32_t i = 0; i < mNumTier1Slots; ++i) {
        FormatSlotLine(mTier1Slots[i], true, line, sizeof(line));
        add(line);
    }
    add("Tier 2 Slots");
    for (int32_t i = 0; i < mNumTier2Slots; ++i) {
        FormatSlotLine(mTier2Slots[i], false, line, sizeof(line));
        add(line);
    }
    return count;
}

void cCharacterSlotManager::DrawSlotDebug() {
    cDebugRender* render = GetDebugRender();
    if (render == nullptr) return;
    render->DrawText(0.04f, 0.27f, 1.0f, 1.0f, 1.0f, 1.0f, "Tier 1 Slots", 0.0f, false, 1.0f);
    // One line step of 0.015 below the heading at 0.27. The second heading has no fixed height: it
    // follows wherever the tier-1 lines end, as their number depends on the configuration.
    float y = 0.285f;
    for (int32_t i = 0; i < mNumTier1Slots; ++i) y = DrawSlotLine(mTier1Slots[i], y, true);
    render->DrawText(0.04f, y, 1.0f, 1.0f, 1.0f, 1.0f, "Tier 2 Slots", 0.0f, false, 1.0f);
    y += 0.015f;
    for (int32_t i = 0; i < mNumTier2Slots; ++i) y = DrawSlotLine(mTier2Slots[i], y, false);
}
