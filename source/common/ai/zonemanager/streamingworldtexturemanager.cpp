// The streaming world texture manager: records by name hash with users per level, and the in-place
// reloads between the levels through the zone loader.
#include "source/common/ai/zonemanager/streamingworldtexturemanager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/texturemanager.h"
#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/ai/zonemanager/streamingworld.h"
#include "source/common/ai/zonemanager/zone.h"
#include "source/common/ai/zonemanager/zoneasyncloader.h"
#include "source/common/ai/zonemanager/zonemanager.h"

// Keeps a record per tracked texture name, with a reference count and separate user counts for
// level 0 (full detail) and level 1 (low detail), and moves textures between the two in place.
// Adding or moving users tells the caller whether a texture now sits at the wrong level;
// AddReloadRequest queues such a change. Update issues at most one queued request per call: Issue
// takes a slot and a loader request for each of its files, and OnReloadLoaded frees the slot and
// swaps the loaded contents in. The slots are shared under a mutex.
cStreamingWorldTextureManager::cStreamingWorldTextureManager() {
    mRecords = new tRecord[NUM_ENTRIES];
    mHashList = new tHashEntry[NUM_ENTRIES];
    mPending = new tReloadRequest[MAX_PENDING];
}

cStreamingWorldTextureManager::~cStreamingWorldTextureManager() {
    delete[] mRecords;
    delete[] mHashList;
    delete[] mPending;
}

// A null name hashes to the bare start value, and so does an empty one since no bits are fed in;
// FindHandle relies on this when it turns null into an empty name.
uint32_t cStreamingWorldTextureManager::HashTextureName(const char* name) {
    if (name == nullptr) return HASH_START;
    return ComputeCrcBits(name, std::strlen(name), HASH_START, HASH_POLYNOMIAL);
}

// Binary search for the first entry with the hash, then a walk over its equals. A null name
// accepts the first entry with that hash. The comparison stops at NAME_SIZE - 1 characters because
// AddReference stores names cut to that size.
int32_t cStreamingWorldTextureManager::FindHandle(uint32_t hash, const char* name) const {
    const tHashEntry* begin = mHashList;
    const tHashEntry* end = begin + mHashCount;
    const tHashEntry* at =
        std::lower_bound(begin, end, hash, [](const tHashEntry& e, uint32_t h) { return e.mHash < h; });
    // Different names can share a hash: each keeps its own record, told apart by the name it stores.
    for (; at != end && at->mHash == hash; ++at) {
        if (name == nullptr || std::strncmp(mRecords[at->mHandle].mName, name, NAME_SIZE - 1) == 0) return at->mHandle;
    }
    return -1;
}

int32_t cStreamingWorldTextureManager::FindHandle(const char* name) const {
    return FindHandle(HashTextureName(name), name != nullptr ? name : "");
}

// Keeps the list sorted by hash, which the binary searches in FindHandle and RemoveHash depend on.
// A new entry goes in front of those with the same hash.
void cStreamingWorldTextureManager::InsertHash(uint32_t hash, int32_t handle) {
    tHashEntry* end = mHashList + mHashCount;
    tHashEntry* at =
        std::lower_bound(mHashList, end, hash, [](const tHashEntry& e, uint32_t h) { return e.mHash < h; });
    // The tail is moved from the back so that no entry is overwritten before it has been shifted.
    // The list needs room for one more entry at this point.
    std::move_backward(at, end, end + 1);
    *at = {hash, handle};
    ++mHashCount;
}

// The handle decides which of several equal hashes goes: with handles 3 and 7 both under one hash,
// removing 7 steps past 3 and leaves it in the list. A pair that is not listed changes nothing.
void cStreamingWorldTextureManager::RemoveHash(uint32_t hash, int32_t handle) {
    tHashEntry* end = mHashList + mHashCount;
    tHashEntry* at =
        std::lower_bound(mHashList, end, hash, [](const tHashEntry& e, uint32_t h) { return e.mHash < h; });
    while (at != end && at->mHash == hash && at->mHandle != handle) ++at;
    if (at == end || at->mHash != hash) return;
    std::move(at + 1, end, at);
    --mHashCount;
}

// Full detail wins as soon as one user needs it: users of {1, 5} give level 0, {0, 5} give level
// 1, and {0, 0} give -1 for no wish at all.
int32_t cStreamingWorldTextureManager::GetWantedLevel(int32_t handle) const {
    const tRecord* record = GetRecord(handle);
    if (record == nullptr) return -1;
    if (record->mUsers[0].load() > 0) return 0;
    if (record->mUsers[1].load() > 0) return 1;
    return -1;
}

bool cStreamingWorldTextureManager::NeedsSwitch(int32_t handle) const {
    const tRecord* record = GetRecord(handle);
    if (record == nullptr) return false;
    // A forced level overrides the users, even for a record that has none. Without it, a record
    // with no users stays at the level it has.
    if (mForcedLevel >= 0) return record->mLevel != mForcedLevel;
    const int32_t wanted = GetWantedLevel(handle);
    return wanted >= 0 && wanted != record->mLevel;
}

// A negative handle means a new record, so the result of FindHandle can be passed straight in. The
// record's own level is set only when it is new; later users at another level change the counts,
// and the texture itself follows through a reload.
int32_t cStreamingWorldTextureManager::AddReference(int32_t handle, int32_t texture, uint32_t hash, const char* name,
                                                    int32_t level, uint32_t globalId, bool* needsSwitch) {
    if (needsSwitch != nullptr) *needsSwitch = false;
    if (level < 0 || level > 1) return -1;
    const bool fresh = handle < 0;
    if (fresh) {
        handle = mHandles.Allocate();
        if (handle < 0) {
            // Nothing is written: the texture simply is not tracked.
            dbAssert(-1 != handle && "No more free handles! Increase the number");
            return -1;
        }
        tRecord& record = mRecords[handle];
        record.mReferences.store(1);
        SafeStrCopy(record.mName, name != nullptr ? name : "", NAME_SIZE);
        record.mHash = hash;
        record.mTexture = texture;
        // A record may be reused after an earlier texture, so its counts, level and pin are all
        // set again before it enters the hash list.
        record.mUsers[0].store(0);
        record.mUsers[1].store(0);
        record.mLevel = level;
        record.mPinned = false;
        InsertHash(hash, handle);
    } else {
        mRecords[handle].mReferences.fetch_add(1);
    }
    tRecord& record = mRecords[handle];
    // The user count of the level goes up along with the reference count;
    // ReleaseTextureSetReferences takes both down together.
    record.mUsers[level].fetch_add(1);
    // Textures that are not a zone's streamed prop texture never change level.
    const uint32_t kind = GLOBALOBJ_GET_TYPE(globalId);
    bool pin = globalId == 0xFFFFFFFFu || (kind != GLOBALOBJTYPE_STATICGEOMETRY && kind != GLOBALOBJTYPE_ZONEPIECE);
    if (!pin && kind == GLOBALOBJTYPE_STATICGEOMETRY && mWorld != nullptr && mWorld->mZoneManager != nullptr) {
        const tModelInstanceRecord* prop =
            FindStaticPropRecord(*mWorld, static_cast<int32_t>(GLOBALOBJ_GET_ZONEID(globalId)),
                                 static_cast<int32_t>(GLOBALOBJ_GET_INDEX(globalId)));
        // A static prop whose instance carries this flag pins its textures too, though its id is
        // of a kind that may otherwise switch.
        if (prop != nullptr && (prop->mFlags & ZONE_INSTANCE_PROP_MODEL) != 0) pin = true;
    }
    // The pin is only ever set here, not cleared, so one pinning user is enough to hold the
    // texture at its level for the others as well.
    if (pin) record.mPinned = true;
    // A new record already has the level of its only user, so just an existing one can call for a
    // switch.
    if (!fresh && needsSwitch != nullptr && !record.mPinned) *needsSwitch = NeedsSwitch(handle);
    return handle;
}

bool cStreamingWorldTextureManager::AddTextureSetReferences(int32_t textureSet, int32_t level, uint32_t globalId) {
    const cSubmitRender& render = cSubmitRender::Instance();
    const int32_t count = render.GetTextureSetTextureCount(textureSet);
    if (count >= 256) dbAssert(0 && "num_tex < MAX_TEXTURES");
    bool any = false;
    // Every texture of the set is handled, however many it holds.
    for (int32_t n = 0; n < count; ++n) {
        const int32_t texture = render.GetTextureSetTexture(textureSet, n);
        const tTexture* resource = render.GetTexture(texture);
        if (resource == nullptr) continue;
        const uint32_t hash = HashTextureName(resource->mName);
        bool needsSwitch = false;
        AddReference(FindHandle(hash, resource->mName), texture, hash, resource->mName, level, globalId, &needsSwitch);
        // The call above has to run for each texture whatever the earlier ones answered, because
        // it does the counting; only its answer is merged here.
        any = any || needsSwitch;
    }
    return any;
}

void cStreamingWorldTextureManager::ReleaseHandles(const int32_t* handles, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const int32_t handle = handles[i];
        if (GetRecord(handle) == nullptr) continue;
        tRecord& record = mRecords[handle];
        // fetch_sub gives the value before the subtraction, so 1 means this was the last reference
        // and the record is to be cleared.
        if (record.mReferences.fetch_sub(1) != 1) continue;
        RemoveHash(record.mHash, handle);
        record.mName[0] = '\0';
        record.mTexture = -1;
        // The handle is freed last, after the hash entry and the name are gone, so a handle that
        // can be given out again is no longer found under the old name.
        mHandles.Free(static_cast<int16_t>(handle));
    }
}

// The counterpart of AddTextureSetReferences: it must get the level the set's users are counted at
// now, which is the new level after a ChangeSetLevel. It finds the records by the texture names,
// so the set still has to exist.
void cStreamingWorldTextureManager::ReleaseTextureSetReferences(int32_t textureSet, int32_t level) {
    if (level < 0 || level > 1) return;
    const cSubmitRender& render = cSubmitRender::Instance();
    const int32_t count = render.GetTextureSetTextureCount(textureSet);
    if (count >= 256) dbAssert(0 && "num_tex < MAX_TEXTURES");
    for (int32_t n = 0; n < count; ++n) {
        const tTexture* resource = render.GetTexture(render.GetTextureSetTexture(textureSet, n));
        if (resource == nullptr) continue;
        const int32_t handle = FindHandle(resource->mName);
        if (handle < 0) continue;
        // The test keeps a count from going below zero when the level passed in has no users left.
        if (mRecords[handle].mUsers[level].load() > 0) mRecords[handle].mUsers[level].fetch_sub(1);
        ReleaseHandles(&handle, 1);
    }
}

bool cStreamingWorldTextureManager::ChangeLevel(const char* name, int32_t oldLevel, int32_t newLevel) {
    const int32_t handle = FindHandle(name);
    if (handle < 0 || oldLevel < 0 || oldLevel > 1 || newLevel < 0 || newLevel > 1) return false;
    tRecord& record = mRecords[handle];
    // The new level gains its user before the old one loses it, so the record does not pass
    // through a state without users. With equal levels the two steps cancel out. The reference
    // count is not touched.
    record.mUsers[newLevel].fetch_add(1);
    if (record.mUsers[oldLevel].load() > 0) record.mUsers[oldLevel].fetch_sub(1);
    return !record.mPinned && NeedsSwitch(handle);
}

bool cStreamingWorldTextureManager::ChangeSetLevel(int32_t textureSet, int32_t oldLevel, int32_t newLevel) {
    const cSubmitRender& render = cSubmitRender::Instance();
    const int32_t count = render.GetTextureSetTextureCount(textureSet);
    bool any = false;
    for (int32_t n = 0; n < count; ++n) {
        const tTexture* resource = render.GetTexture(render.GetTextureSetTexture(textureSet, n));
        // The loop does not stop at the first hit, since ChangeLevel moves the user counts of each
        // texture as well as answering.
        if (resource != nullptr && ChangeLevel(resource->mName, oldLevel, newLevel)) any = true;
    }
    return any;
}

int32_t cStreamingWorldTextureManager::FindEntryHandle(const cBigFile& archive, int32_t entry) const {
    // Textures are named by their entry's base name, as the set loader names them.
    char name[tTexture::NAME_LENGTH];
    cSubmitRender::GetFileBaseName(archive.GetFileName(entry), name, sizeof(name));
    return FindHandle(name);
}

bool cStreamingWorldTextureManager::ReloadTexture(tRecord& record, const cBigFile& archive, int32_t entry,
                                                  int32_t level) {
    // A temporary texture made from the entry in the world's texture heap hands its device object to the
    // record's texture, which keeps its handle; the temporary one leaves with the old object a frame
    // later, once the draw thread no longer shows it.
    cSubmitRender& render = cSubmitRender::Instance();
    const tTexture* target = render.GetTexture(record.mTexture);
    if (target == nullptr) return false;
    auto& source = const_cast<cBigFile&>(archive);
    // Asked before the data are fetched, because it decides who owns them: a copied buffer must be
    // deleted here on every way out, while the others belong to the archive.
    const bool copied = source.IsFileDataCopied(entry);
    uint32_t size = 0;
    void* image = source.GetFileData(entry, &size);
    if (image == nullptr || size == 0) {
        if (copied) delete[] static_cast<uint8_t*>(image);
        return false;
    }
    char name[tTexture::NAME_LENGTH];
    // The running number keeps the names apart when the same texture is reloaded again before its
    // last temporary has left.
    std::snprintf(name, sizeof(name), "temp%d_%u", record.mTexture, mTemporaryTextures++);
    // The push covers only the creation below and is undone right after it, so later allocations
    // do not land in the world's texture heap.
    cMemSystem::PushResourceHeap(RENDER_TEXTURE_HEAP_STACK, mWorld != nullptr ? mWorld->Services().GetTextureHeap() : 0,
                                 MEM_PERM);
    int32_t temporary = render.CreateTextureFromFile(image, size, name, MAP_RENDER_MISC_TEX, target->mCategory, 0);
    cMemSystem::PopResourceHeap(RENDER_TEXTURE_HEAP_STACK);
    if (copied) delete[] static_cast<uint8_t*>(image);
    // A refused image gives the missing texture, whose contents must stay its own: the old level stays.
    const bool made = temporary != -1 && temporary != render.GetMissingTexture();
    if (made)
        render.SwapTextureContents(record.mTexture, temporary);
    else
        dbLog("Streaming world textures: %s could not be reloaded from %s\n", record.mName, archive.GetFileName(entry));
    render.ReleaseTexture(&temporary, 1);
    // The level changes only after a successful swap, so after a failure NeedsSwitch still
    // compares against the contents really in place.
    if (made) record.mLevel = level;
    return made;
}

// Goes by the archive's entries: textures that are not tracked, or are at level 0 already, are
// passed over. Users and pins are not consulted.
void cStreamingWorldTextureManager::RestoreFullDetail(const cBigFile& archive) {
    for (int32_t e = 0; e < archive.GetNumFiles(); ++e) {
        const int32_t handle = FindEntryHandle(archive, e);
        if (handle >= 0 && mRecords[handle].mLevel != 0) ReloadTexture(mRecords[handle], archive, e, 0);
    }
}

// ---- Reloads ----

int32_t cStreamingWorldTextureManager::WantedLevelOfObject(uint32_t globalId) const {
    if (mWorld == nullptr || mWorld->mZoneManager == nullptr) return -1;
    const cZone* zone = mWorld->mZoneManager->GetZone(static_cast<int32_t>(GLOBALOBJ_GET_ZONEID(globalId)));
    if (zone == nullptr) return -1;
    // For a zone piece the 0 only says that the zone is loaded; Validate looks at its sign and
    // does not compare it with the requested level.
    if (GLOBALOBJ_GET_TYPE(globalId) == GLOBALOBJTYPE_ZONEPIECE) return 0;
    const int32_t index = static_cast<int32_t>(GLOBALOBJ_GET_INDEX(globalId));
    if (index >= zone->GetNumStaticProps()) return -1;
    return zone->GetTextureLevel(index);
}

bool cStreamingWorldTextureManager::AddReloadRequest(uint32_t globalId, int32_t level, bool keep) {
    // A full list refuses the request and leaves those already waiting as they are; the caller
    // learns of it from the result.
    if (mNumPending >= MAX_PENDING) {
        dbLog("cStreamingWorldTextureManager: %d reloads are waiting, one more is dropped\n", MAX_PENDING);
        return false;
    }
    tReloadRequest& request = mPending[mNumPending++];
    request = tReloadRequest{};
    request.mGlobalId = globalId;
    request.mLevel = static_cast<int16_t>(level);
    request.mKeep = keep ? 1 : 0;
    // The code is also the sort key, so it has to be set before Update sorts the list, and the new
    // entry leaves the list unsorted.
    request.mCode = Validate(request);
    mPendingUnsorted = true;
    return true;
}

// Gives a request the code that ranks it in the list and selects its loader queue. The order of
// the tests matters: a kept request passes before any look at the zone, and a prop whose wanted
// level has changed is gone before memory or priority count.
int32_t cStreamingWorldTextureManager::Validate(const tReloadRequest& request) const {
    if (request.mType != REQUEST_TEXTURE_RELOAD) return VALID_GONE;
    if (request.mKeep) return VALID_KEEP;
    // Without an unloader the memory state is taken as 1, which the tests below treat as no
    // shortage.
    const int32_t state = mWorld != nullptr && mWorld->mUnloader != nullptr ? mWorld->mUnloader->GetMemoryState() : 1;
    const uint32_t kind = GLOBALOBJ_GET_TYPE(request.mGlobalId);
    if (kind == GLOBALOBJTYPE_ZONEPIECE) {
        if (WantedLevelOfObject(request.mGlobalId) < 0) return VALID_GONE;
        return request.mLevel == 1 && state > 1 ? VALID_LOW_DETAIL_SHORT : VALID_COMMON;
    }
    if (kind != GLOBALOBJTYPE_STATICGEOMETRY) return VALID_GONE;
    const int32_t wanted = WantedLevelOfObject(request.mGlobalId);
    if (wanted != request.mLevel) return VALID_GONE;
    // Under a shortage, dropping to low detail gets its own code, since that is the kind of reload
    // CheckForLoader moves to queue 0 and Update counts.
    if (request.mLevel == 1 && state > 1) return VALID_LOW_DETAIL_SHORT;
    // A full detail reload is raised only from priority 8000 up: 8000 gives VALID_FULL_DETAIL,
    // while 7999 falls through and returns the level, 0.
    if (request.mLevel == 0 && mWorld != nullptr &&
        GetStreamingObjectPriority(*mWorld, static_cast<int32_t>(GLOBALOBJ_GET_ZONEID(request.mGlobalId)),
                                   static_cast<int32_t>(GLOBALOBJ_GET_INDEX(request.mGlobalId))) > 7999)
        return VALID_FULL_DETAIL;
    return request.mLevel;
}

int32_t cStreamingWorldTextureManager::RevalidatePending() {
    int32_t short_ = 0;
    // Only the last REVALIDATE_COUNT entries are checked again, the end that Update takes from;
    // this bounds the work per call. Entries further forward keep the code they had.
    for (int32_t i = std::max(0, mNumPending - REVALIDATE_COUNT); i < mNumPending; ++i) {
        mPending[i].mCode = Validate(mPending[i]);
        if (mPending[i].mCode == VALID_LOW_DETAIL_SHORT) ++short_;
    }
    mPendingUnsorted = true;
    return short_;
}

// Returns 0 to remove the request, 1 to leave it where it is and 2 to move it to *newPriority. The
// output may be written even when the answer is 1, so it counts only with 2.
int32_t cStreamingWorldTextureManager::CheckForLoader(int32_t currentPriority, int32_t* newPriority,
                                                      const cZoneLoadRequest& request) const {
    const int32_t slot = static_cast<int32_t>(GLOBALOBJ_GET_INDEX(request.mObjID));
    tReloadRequest copy;
    {
        // The record is copied under the lock and judged after it, so the mutex is not held while
        // Validate asks the zones and the unloader.
        cMutexLock lock(mMutexForTexReloadRecordInProcess);
        if (slot < 0 || slot >= MAX_IN_PROCESS || !mSlotUsed[slot]) return 1;
        copy = mInProcess[slot];
    }
    const int32_t code = Validate(copy);
    int32_t wanted;
    switch (code) {
        case VALID_FULL_DETAIL: wanted = 1; break;
        case VALID_LOW_DETAIL_SHORT: wanted = 0; break;
        case VALID_GONE: return 0;
        case VALID_COMMON:
        case VALID_KEEP: return 1;
        // Reached by the plain level code that Validate ends with, a reload with no special
        // urgency.
        default: wanted = 2; break;
    }
    if (wanted == currentPriority) return 1;
    *newPriority = wanted;
    // A request whose target queue is full stays in its present one.
    if (mWorld != nullptr && mWorld->mLoader != nullptr && mWorld->mLoader->IsQueueFull(wanted, false)) return 1;
    return 2;
}

tLoadRequestValidity cStreamingWorldTextureManager::CheckValidity(const cZoneLoadRequest& request) const {
    int32_t priority = request.mPriority;
    switch (CheckForLoader(request.mPriority, &priority, request)) {
        case 0: return {VALIDITY_REMOVE, 0};
        case 2: return {VALIDITY_MOVE, priority};
        default: return {};
    }
}

int32_t cStreamingWorldTextureManager::GetInProcessCount() {
    cMutexLock lock(mMutexForTexReloadRecordInProcess);
    return mNumInProcess;
}

bool cStreamingWorldTextureManager::CanIssue(bool shortOfMemory) {
    cZoneAsyncLoader* loader = mWorld != nullptr ? mWorld->mLoader : nullptr;
    // The first of several limits: a loader with a long enough queue gets no reloads, however
    // urgent they are.
    if (loader != nullptr && loader->GetNumQueued() >= MAX_QUEUED_REQUESTS) return false;
    const int32_t inProcess = GetInProcessCount();
    // Reloads under way are limited to 5, or 10 when low detail is needed to free memory.
    if (inProcess >= (shortOfMemory ? 10 : 5) || mNumPending == 0) return false;
    const int32_t state = mWorld != nullptr && mWorld->mUnloader != nullptr ? mWorld->mUnloader->GetMemoryState() : 1;
    // Under a shortage the caller's flag alone decides, so in Update's loop reloads go out only
    // while it still counts low detail requests.
    if (state > 1) return shortOfMemory;
    const int32_t queued = loader != nullptr ? loader->GetQueueCount(1) + loader->GetQueueCount(2) : 0;
    const int32_t others = queued - inProcess;
    // Keeps reloads a small share of the work in queues 1 and 2. With 2 in process, 12 queued
    // leaves 10 others and passes (10 >= 5 x 2), 11 leaves 9 and does not, and 2 leaves none, so
    // nothing else is held up.
    return others <= 0 || others >= 5 * inProcess;
}

bool cStreamingWorldTextureManager::IsStillWanted(const tReloadRequest& request) const {
    // Goes by the stored code from the last Validate and does not work it out anew.
    return request.mType == REQUEST_TEXTURE_RELOAD && request.mCode != VALID_GONE;
}

// Stores a copy of the request, so the entry in the pending list may be overwritten while the load
// runs. The search and the marking happen under one lock, so two callers cannot get the same slot.
int32_t cStreamingWorldTextureManager::TakeSlot(const tReloadRequest& request) {
    cMutexLock lock(mMutexForTexReloadRecordInProcess);
    for (int32_t slot = 0; slot < MAX_IN_PROCESS; ++slot) {
        if (mSlotUsed[slot]) continue;
        mSlotUsed[slot] = true;
        mInProcess[slot] = request;
        ++mNumInProcess;
        return slot;
    }
    return -1;
}

// True once at least one file is on its way, even if a later one found no slot or was refused by
// the loader.
bool cStreamingWorldTextureManager::Issue(const tReloadRequest& request) {
    if (mWorld == nullptr || mWorld->mLoader == nullptr || mWorld->mZoneManager == nullptr) return false;
    const int32_t priority = request.mCode < VALID_FULL_DETAIL ? 2 : 1;
    const int32_t zoneId = static_cast<int32_t>(GLOBALOBJ_GET_ZONEID(request.mGlobalId));
    const cZone* zone = mWorld->mZoneManager->GetZone(zoneId);
    if (zone == nullptr) return false;
    const uint32_t level = mWorld->Services().GetLevelId();
    char names[8][cZoneStreamingLoader::NAME_SIZE];
    int32_t count = 0;
    if (GLOBALOBJ_GET_TYPE(request.mGlobalId) == GLOBALOBJTYPE_STATICGEOMETRY) {
        const int32_t index = static_cast<int32_t>(GLOBALOBJ_GET_INDEX(request.mGlobalId));
        if (index >= zone->GetNumStaticProps()) return false;
        cZoneStreamingLoader::tEntry entry;
        entry.mZoneId = zoneId;
        entry.mObjectId = index;
        cZoneStreamingLoader::tEntryFiles files;
        if (mWorld->mStreamingLoader == nullptr ||
            !mWorld->mStreamingLoader->GetEntryFileNames(entry, request.mLevel == 1, &files))
            return false;
        SafeStrCopy(names[count++], files.mTextureSet, sizeof(names[0]));
    } else if (request.mLevel == 1) {
        SafeStrCopy(names[count++], "COMMON_TEXTURE_LOD.tex", sizeof(names[0]));
    } else {
        SafeStrCopy(names[count++], "COMMON_TEXTURE.tex", sizeof(names[0]));
        // Part 0 is the unnumbered file above. A count of 3 gives COMMON_TEXTURE.tex,
        // COMMON_TEXTURE1.tex and COMMON_TEXTURE2.tex; the cap of 8 matches the size of names.
        const int32_t parts = std::min(mWorld->mZoneManager->GetCommonTexturePartCount(zoneId), 8);
        for (int32_t part = 1; part < parts; ++part)
            std::snprintf(names[count++], sizeof(names[0]), "COMMON_TEXTURE%d.tex", part);
    }
    bool issued = false;
    for (int32_t n = 0; n < count; ++n) {
        const int32_t slot = TakeSlot(request);
        if (slot < 0) break;
        // The id carries the slot in its index field, which is how CheckForLoader and
        // OnLoadFinished find the request again.
        const uint32_t id = MakeGlobalObjectId(GLOBALOBJTYPE_STREAMEDWORLDTEXTURE, level, static_cast<uint32_t>(zoneId),
                                               static_cast<uint32_t>(slot));
        if (mWorld->mLoader->QueueLoadRequest(priority, ASSETTYPE_STREAMEDWORLDTEXTURES, names[n], id, 0, nullptr,
                                              nullptr, 0) == nullptr) {
            // No finish will be reported for a request the loader did not take, so the slot is
            // given back here.
            OnReloadLoaded(nullptr, slot);
            break;
        }
        dbLog("Streaming world textures: reloading %s at level %d\n", names[n], request.mLevel);
        issued = true;
    }
    return issued;
}

void cStreamingWorldTextureManager::Update() {
    ++mUpdates;
    if (mWorld == nullptr) return;
    cStreamingWorldServices& services = mWorld->Services();
    if (services.IsVacatingLoadHeap()) return;
    const bool shortOfMemory = mWorld->mUnloader != nullptr && mWorld->mUnloader->GetMemoryState() > 1;
    // Counts the low detail requests that a shortage makes urgent. Validating again is skipped
    // when nothing could be issued anyway.
    int32_t n = CanIssue(shortOfMemory) ? RevalidatePending() : 0;
    while (CanIssue(n > 0)) {
        if (mPendingUnsorted) {
            // Ascending by code, and the list is taken from its end, so the highest code goes
            // first. Taking from the end also leaves the rest in order, so one sort lasts for the
            // whole loop.
            std::stable_sort(mPending, mPending + mNumPending,
                             [](const tReloadRequest& a, const tReloadRequest& b) { return a.mCode < b.mCode; });
            mPendingUnsorted = false;
        }
        const tReloadRequest request = mPending[--mNumPending];
        // The request has left the list by now whatever happens. One that is issued ends this
        // update; one that is not makes room for the next.
        if (IsStillWanted(request) && Issue(request)) break;
        --n;
    }
}

// Ends the slot's reload on success and on failure alike, then puts the archive's textures in
// place. The request is copied before the slot is freed, because the slot may be taken again as
// soon as the lock is released.
void cStreamingWorldTextureManager::OnReloadLoaded(const cBigFile* archive, int32_t slot) {
    tReloadRequest request;
    {
        cMutexLock lock(mMutexForTexReloadRecordInProcess);
        if (slot < 0 || slot >= MAX_IN_PROCESS || !mSlotUsed[slot]) return;
        request = mInProcess[slot];
        mSlotUsed[slot] = false;
        --mNumInProcess;
    }
    if (archive == nullptr) return;
    for (int32_t e = 0; e < archive->GetNumFiles(); ++e) {
        const tBigFileInfo info = archive->GetFileInfo(e);
        const int32_t handle = FindEntryHandle(*archive, e);
        if (handle < 0) continue;
        tRecord& record = mRecords[handle];
        // The users may have changed while the file was loading; a texture that now wants the
        // other level, or has no users, keeps its present contents. A kept request goes in
        // regardless.
        if (!request.mKeep && GetWantedLevel(handle) != request.mLevel) continue;
        if (!ReloadTexture(record, *archive, e, request.mLevel)) continue;
        ++mReloadsDone;
        dbLog("Streaming world textures: %s now at level %d (%u bytes)\n", record.mName, record.mLevel,
              info.mUncompressedSize);
    }
}

bool cStreamingWorldTextureManager::IsIdle() {
    // Both the waiting requests and those in the loader's hands count, so idle means that no
    // reload is still to arrive.
    return mPendingTextures == 0 && mPendingLods == 0 && mNumPending == 0 && GetInProcessCount() == 0;
}

void cStreamingWorldTextureManager::Reset() {
    // Only the reference counts are cleared in the records; AddReference writes the other fields
    // anew when it hands a record out.
    for (int32_t i = 0; i < NUM_ENTRIES; ++i) mRecords[i].mReferences.store(0);
    mHandles.Reset();
    mHashCount = 0;
    mNumPending = 0;
    {
        cMutexLock lock(mMutexForTexReloadRecordInProcess);
        // With the slots marked free, a load that finishes after the reset finds its slot unused
        // and OnReloadLoaded returns without touching a texture, unless the slot has been taken
        // again.
        for (bool& used : mSlotUsed) used = false;
        mNumInProcess = 0;
    }
    mPendingTextures = 0;
    mPendingLods = 0;
    ++mResets;
}
