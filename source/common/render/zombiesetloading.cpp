// The zombie renderer's loading half: which sets the level wants, reading their files from the zombie
// archive (or loose files) synchronously or with at most two reads in flight, turning each into render
// data in the renderer's own heap, and the per-detail-level bulk renderers once every set is in.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "library/renderlib/common/bulkrenderer.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/modelarchive.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/scalabilityprofile.h"
#include "library/renderlib/common/shaderconstantset.h"
#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/memorynanny.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/timemanager/timemanager.h"
#include "source/common/assets/assetmanager.h"
#include "source/common/assets/assetmanagers/minigamesassetmanager.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/layoutobjects.h"
#include "source/common/assets/level.h"
#include "source/common/assets/levelnames.h"
#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/config.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/render/charactermanager.h"
#include "source/common/render/shaderconstantvariationmap.h"
#include "source/common/render/zombierenderer.h"
#include "source/common/render/zombiespritemanager.h"

namespace {

// The resource heap stacks: models, vertex buffers, index buffers and pose memory go to the zombie
// heap, textures to heap 2.
constexpr int32_t RESOURCE_KINDS_IN_ZOMBIE_HEAP[4] = {0, 1, 3, 4};
constexpr int32_t TEXTURE_RESOURCE_KIND = 2;
constexpr int32_t TEXTURE_HEAP = 2;
// Textures go to their heap where the game has it, else to the primary heap.
int32_t TextureHeap(int32_t primary) { return cMemSystem::GetHeapSize(TEXTURE_HEAP) > 0 ? TEXTURE_HEAP : primary; }
// Zombified survivors are ordinary character slots of this tier. The two character slot callbacks
// below ignore slots of other tiers, since slot numbers are compared without their tier.
constexpr int32_t CHARACTER_TIER = 2;
// The sets a running minigame wants, and the default of a load set matching no entry.
constexpr int32_t MINIGAME_SETS[3] = {2, 0, 15};
constexpr int32_t SKINNY_SET = 2, FAT_SET = 0, FEMALE_SET = 6;
constexpr int32_t GAS_SET = 28;
constexpr const char* EYE_GLOW_CONSTANT = "gSelfIlluminationColour";

// The level the renderer loads for: the scene's, else the one level there is.
const cLevel* LevelOf(cScene* scene) {
    // A null at any step falls through to the next source, so a scene without an AI manager, or
    // one whose AI manager has no level yet, still yields the level instance. The result can be
    // null as well, which is why the callers test it.
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    const cLevel* level = ai != nullptr ? ai->GetLevel() : nullptr;
    return level != nullptr ? level : cLevel::Instance();
}

// The vocal manager hears of the sets whose voices it must have: the gas zombie's and the humans'.
bool HasVocalTalent(int32_t set) { return set == GAS_SET || !cZombieRenderer::IsZombieSet(set); }

// The position (from 1) of the highest bit of the group's bits in the mask; 0 when none is present.
uint8_t GroupCount(uint64_t mask, int32_t firstBit, int32_t bits) {
    // The count is the highest position, not the number of bits, so a gap still counts. With
    // firstBit 16 and bits 16 and 18 set, n = 0 gives 1 and n = 2 gives 3, and the answer is 3.
    uint8_t count = 0;
    for (int32_t n = 0; n < bits; ++n)
        if ((mask >> (firstBit + n)) & 1u) count = static_cast<uint8_t>(n + 1);
    return count;
}

}  // namespace

// Called by the file system when the slot's read ends. It converts nothing, but leaves data and
// outcome for TakeFinishedReads. On failure mData is null, while mBuffer keeps the block so that
// it can still be freed.
void tZombieReadSlot::OnReadDone(const tAsyncFileOperation& operation) {
    const bool done = operation.mStatus == ASYNCFILESTATUS_DONE && operation.mBuffer != nullptr;
    // The set file may land a few bytes into the buffer.
    mData = done ? operation.mBuffer : nullptr;
    mBytes = done ? operation.mBytesDone : 0;
    // The release store comes last: whoever reads this outcome with acquire also sees mData and
    // mBytes as written above. Stored earlier, the outcome could be taken with stale data.
    mOutcome.store(done ? READ_DONE : READ_FAILED, std::memory_order_release);
}

// Runs the conversion on the thread that polls the loading, not in the file system's callback.
// Both handlers put the slot back in the free queue and set mSet to -1, so a finished slot is
// skipped on the next poll.
void cZombieRenderer::TakeFinishedReads() {
    for (tZombieReadSlot& slot : mReadSlots) {
        if (slot.mSet < 0) continue;
        // The exchange takes the outcome and resets it in one step, so one finished read is
        // handled once, even if the conversion below leads to another poll.
        const int32_t outcome = slot.mOutcome.exchange(tZombieReadSlot::READ_PENDING, std::memory_order_acquire);
        if (outcome == tZombieReadSlot::READ_DONE) {
            OnZombieSetLoaded(&slot, slot.mSet, slot.mData, slot.mBytes);
        } else if (outcome == tZombieReadSlot::READ_FAILED) {
            dbAssert(false && "async file system error");
            OnZombieSetFailed(&slot, slot.mSet);
        }
    }
}

cZombieRenderer::cZombieRenderer() {
    // At the start every slot is free. LoadZombieSet takes a slot out for a read, and it returns
    // to the queue when the read fails to start, fails or has been converted.
    mFreeSlots.Init(NUM_READ_SLOTS + 1, MAP_RENDER, 0, MEM_PERM);
    for (tZombieReadSlot& slot : mReadSlots) mFreeSlots.Enqueue(&slot);
}

// Gathers what the choice of sets depends on, so that ChooseWantedSets needs no scene. Missing
// managers leave their fields at the defaults, and without a level the id is 0, which matches no
// load set.
tZombieSetChoice cZombieRenderer::ChoiceOf(cScene* scene) {
    tZombieSetChoice choice;
    const cMinigamesAssetManager* minigames = scene != nullptr ? scene->GetMinigamesAssetManager() : nullptr;
    choice.mMinigameRunning = minigames != nullptr && minigames->IsActiveOrMinigameRunning();
    const cLevel* level = LevelOf(scene);
    choice.mLevelId = level != nullptr ? level->GetLevelId() : 0;
    choice.mLayout = scene != nullptr ? scene->GetLayoutObjectManager() : nullptr;
    const cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    const cTimeManager* clock = ai != nullptr ? ai->GetTimeManager() : nullptr;
    if (clock != nullptr)
        choice.mGameTime = GameTimeSeconds(clock->mDays, clock->mHours, clock->mMinutes, clock->mSeconds);
    return choice;
}

cZombieRenderer::cZombieRenderer(cScene* scene, cBulkMaterialRemap* bulkMaterial, const uint8_t* forcedSets,
                                 bool asynchronous)
    : cZombieRenderer(ChoiceOf(scene), bulkMaterial, forcedSets, asynchronous, scene) {}

cZombieRenderer::cZombieRenderer(const tZombieSetChoice& choice, cBulkMaterialRemap* bulkMaterial,
                                 const uint8_t* forcedSets, bool asynchronous, cScene* scene)
    : cZombieRenderer() {
    // The order of the steps below matters: the heaps must be settled before anything allocates,
    // the wanted sets chosen before the flush looks at them, and the archive opened before the
    // first set is looked up.
    mScene = scene;
    mBulkMaterial = bulkMaterial;
    mVariationMap = choice.mVariations;
    mHasLoadSets = true;
    mPrimaryHeap = choice.mPrimaryHeap;
    mReadHeap = choice.mReadHeap;
    // A negative read heap means that the caller leaves the choice here: the level's load heap if
    // it has one (an index above 0), else the primary heap.
    if (mReadHeap < 0) {
        const cLevel* level = LevelOf(scene);
        const int32_t load = level != nullptr ? level->GetHeapIndex(cLevel::HEAP_LOAD_AND_DECOMP) : 0;
        mReadHeap = load > 0 ? load : mPrimaryHeap;
    }
    // The sets' render data lives in one block of its own, so that loading and unloading a level's
    // zombies cannot fragment the primary heap.
    mZombieHeapBlock = cMemSystem::Allocate(ZOMBIE_HEAP_SIZE, MEM_PERM, mPrimaryHeap, MAP_RENDER, ZOMBIE_HEAP_NAME);
    if (mZombieHeapBlock != nullptr) {
        mZombieHeap = cMemSystem::RegisterHeap(mZombieHeapBlock, ZOMBIE_HEAP_SIZE, ZOMBIE_HEAP_NAME, mPrimaryHeap);
        if (mZombieHeap > 0) cMemoryNanny::SetHeapUnchecked(mZombieHeap, true);
    }
    // Reached when either the allocation or the registration failed. The null block then tells
    // ReleaseLoadSets that mZombieHeap is merely the primary heap, which must not be unregistered.
    if (mZombieHeap <= 0) {
        dbLog("cZombieRenderer: no \"%s\": the zombie sets load into the primary heap\n", ZOMBIE_HEAP_NAME);
        cMemSystem::Free(mZombieHeapBlock);
        mZombieHeapBlock = nullptr;
        mZombieHeap = mPrimaryHeap;
    }
    ChooseWantedSets(forcedSets, choice);
    OpenArchive();
    // Synchronously, the wanted sets are loaded or given up when this returns. Asynchronously, it
    // starts the first reads at most, and LoadWantedSets has to be called again until it returns
    // true.
    FlushZombieSetLoading(asynchronous);
}

// Marks a set for loading without reading anything. Repeated wishes are dropped, so an entry may
// name a set that a config flag has already asked for. The order of the wishes is lost, because
// loading goes by set number.
void cZombieRenderer::Want(int32_t set) {
    if (set < 0 || set >= NUM_SETS) {
        dbLog("cZombieRenderer: a zombie set %d is refused: only sets 0 to 31 exist\n", set);
        return;
    }
    // A set with a record is never read again.
    if (mSets[set] != nullptr || mWanted[set] != 0) return;
    mWanted[set] = 1;
    if (HasVocalTalent(set)) cAudioManager::Instance().SetZombieVocalSetWanted(SET_NAMES[set], true);
}

// The sources are tried in order of precedence, and the first that applies decides alone: forced
// sets, then a running minigame, then the layout's entry for this level and time, and last the
// config flags.
void cZombieRenderer::ChooseWantedSets(const uint8_t* forcedSets, const tZombieSetChoice& choice) {
    if (forcedSets != nullptr) {
        for (int32_t set = 0; set < NUM_SETS; ++set)
            if (forcedSets[set] != 0) Want(set);
        return;
    }
    if (choice.mMinigameRunning) {
        for (int32_t set : MINIGAME_SETS) Want(set);
        return;
    }
    const int32_t levelId = choice.mLevelId;
    const cProtoAssetFactory* layout = choice.mLayout;
    const cAssetFactoryObject* loadSet = nullptr;
    for (cAssetFactoryObject* object = layout != nullptr ? layout->GetNextObject(cZombieLoadSet::TYPE, nullptr)
                                                         : nullptr;
         object != nullptr; object = layout->GetNextObject(cZombieLoadSet::TYPE, object)) {
        const char* name = object->GetName();
        // The load set belongs to the level through its name. The search ends at the first match,
        // so a second load set for the same level has no effect.
        if (levelId > 0 && name != nullptr && GetLevelIdFromName(name) == levelId) {
            loadSet = object;
            break;
        }
    }
    const int32_t time = choice.mGameTime;
    const cZombieLoadSetEntry* match = nullptr;
    if (loadSet != nullptr) {
        dbLog("Loading zombie set for level %s and game time %d, ", GetLevelShortName(levelId), time);
        for (const cAssetFactoryObject* child = loadSet->GetFirstChild(); child != nullptr;
             child = child->GetNextSibling()) {
            if (child->GetType() != cZombieLoadSetEntry::TYPE) continue;
            const cZombieLoadSetEntry* entry = static_cast<const cZombieLoadSetEntry*>(child);
            // The interval includes its start but not its end. With entries (0, 100) and (100,
            // 200), time 99 takes the first and time 100 the second, so adjoining entries do not
            // overlap. Where entries do overlap, the first child wins.
            if (entry->mStart <= time && time < entry->mEnd) {
                match = entry;
                break;
            }
        }
    }
    if (match != nullptr) {
        if (gConfig.force_load_skinny_zombies) Want(SKINNY_SET);
        if (gConfig.force_load_fat_zombies) Want(FAT_SET);
        const char* entryName = match->mName.GetText();
        dbLog("found entry %s (%d, %d)\n", entryName != nullptr ? entryName : "", match->mStart, match->mEnd);
        // The second bound keeps a count larger than the array from reading past mBodyTypes, as
        // mNumber comes from the layout's data. Numbers outside the set range are refused by Want.
        for (int32_t n = 0; n < match->mNumber && n < cZombieLoadSetEntry::NUM_TYPES; ++n) Want(match->mBodyTypes[n]);
        return;
    }
    dbLog("couldn't find a matching entry!\n");
    // Without a match the flags are the one source left. If none of them is on, no set is wanted,
    // and the first LoadWantedSets completes the loading with no sets at all.
    if (gConfig.force_load_skinny_zombies) Want(SKINNY_SET);
    if (gConfig.force_load_fat_zombies) Want(FAT_SET);
    if (gConfig.force_load_female_zombies) Want(FEMALE_SET);
}

// May be called again while the archive is open. False means that there is no archive, which is
// not fatal: LoadZombieSet tests mArchive and still finds loose files.
bool cZombieRenderer::OpenArchive() {
    if (mArchive != nullptr) return true;
    mArchive = new (MAP_RENDER, mPrimaryHeap, MEM_PERM) cBigFile();
    if (mArchive == nullptr || !mArchive->LoadHeader(ARCHIVE_PATH, MAP_RENDER, mPrimaryHeap, MEM_PERM)) {
        // Loose set files may still stand in for the archive.
        delete mArchive;
        mArchive = nullptr;
        return false;
    }
    mArchiveIndex = new (MAP_RENDER, mPrimaryHeap, MEM_PERM) cBigFileNameIndex();
    // The name index is a shortcut that loading can do without: if it cannot be built,
    // LoadZombieSet asks the archive itself through FindFile.
    if (mArchiveIndex != nullptr && !mArchiveIndex->Build(*mArchive, MAP_RENDER, mPrimaryHeap, MEM_PERM)) {
        delete mArchiveIndex;
        mArchiveIndex = nullptr;
    }
    return true;
}

// The index was built from the archive, so it is deleted first. Both pointers become null, which
// lets OpenArchive open the archive afresh and makes a second close do nothing.
void cZombieRenderer::CloseArchive() {
    delete mArchiveIndex;
    mArchiveIndex = nullptr;
    delete mArchive;
    mArchive = nullptr;
}

bool cZombieRenderer::FlushZombieSetLoading(bool asynchronous) {
    dbLog("cZombieRenderer::FlushZombieSetLoading():");
    for (int32_t set = 0; set < NUM_SETS; ++set)
        if (mWanted[set] != 0) dbLog("\t%s", SET_NAMES[set]);
    dbLog("\n");
    // Both marks start at the primary heap's free memory before the first set. mFreeMark then
    // moves on after each conversion, so that a set's cost is the drop since the step before it.
    mFreeMark = mStartMark = cMemSystem::GetTotalFree(mPrimaryHeap);
    dbLog("Before loading zombies: %d remaining in zombie buffer.\n", static_cast<int32_t>(mFreeMark));
    return LoadWantedSets(asynchronous);
}

// True when nothing is wanted. A set that was given up no longer counts, because GiveUpSet clears
// its wish; otherwise one missing file would keep the loading from completing.
bool cZombieRenderer::AllWantedHaveRecords() const {
    for (int32_t set = 0; set < NUM_SETS; ++set)
        if (mWanted[set] != 0 && mSets[set] == nullptr) return false;
    return true;
}

// One step of the loading, to be repeated until it returns true. With sets 0, 2 and 15 wanted
// asynchronously, the first call starts 0 and 2 and stops at 15. Once a later call has converted
// one of them, it can start 15, and the call that converts the last one completes the loading.
bool cZombieRenderer::LoadWantedSets(bool asynchronous) {
    // A poll from inside a set's conversion (a wait there may run the frame's hooks) finds the set
    // half made: loading completes once the conversion is through.
    if (mConverting > 0) return false;
    // Comes before the test below, because a conversion gives its slot back and so makes room for
    // the next read within the same call.
    TakeFinishedReads();
    if (mReadsInFlight > 1) return false;
    bool done = true;
    for (int32_t set = 0; set < NUM_SETS; ++set) {
        if (mWanted[set] == 0 || mSets[set] != nullptr) continue;
        done = false;
        // A set whose read is under way is passed over. False from LoadZombieSet means that there
        // is no room for now, so the pass ends here and later sets wait with this one.
        if (mLoading[set] == 0 && !LoadZombieSet(set, asynchronous)) return false;
    }
    // A set given up while this ran leaves every remaining one in.
    if (!done) done = AllWantedHaveRecords() && mReadsInFlight == 0;
    if (!done) return false;
    // Later polls also reach this point. The flag keeps them from building the sprite manager
    // again, which would throw away the one in use.
    if (!mLoadingComplete) CompleteLoading();
    return true;
}

// Ends the attempts for a set. Clearing the wish stops LoadWantedSets from trying it again and
// lets the loading complete without it.
void cZombieRenderer::GiveUpSet(int32_t set, const char* why) {
    dbLog("cZombieRenderer: zombie set %d (\"%s\") is not loaded: %s\n", set, SET_NAMES[set], why);
    mWanted[set] = 0;
    mLoading[set] = 0;
}

// True means that the caller may go on to the next set: this one is loaded, being read or given
// up. False means that it was put off and must be tried again. So true does not prove that the set
// has a record.
bool cZombieRenderer::LoadZombieSet(int32_t set, bool asynchronous) {
    if (set < 0 || set >= NUM_SETS) return true;
    if (mSets[set] != nullptr) return true;
    char path[128];
    std::snprintf(path, sizeof(path), "%s%s.big", LOOSE_FOLDER, SET_NAMES[set]);
    const uint32_t looseLength = cFileSystem::GetFileLength(path, false);
    char entryName[64];
    std::snprintf(entryName, sizeof(entryName), "%s.big", SET_NAMES[set]);
    int32_t entry = -1;
    // A loose file takes precedence: if it has a length, the archive is not searched. entry stays
    // -1 unless the archive supplies the set, and the code below tells the two sources apart by
    // looseLength.
    if (looseLength == 0 && mArchive != nullptr) {
        if (mArchiveIndex == nullptr || !mArchiveIndex->Find(entryName, &entry)) {
            if (!mArchive->FindFile(entryName, &entry)) entry = -1;
        }
    }
    if (looseLength == 0 && entry < 0) {
        dbAssert(false && "We can't find the zombie asset file!");
        // Nothing to read: the set is dropped, and the level loads without it.
        GiveUpSet(set, "no set file");
        return true;
    }
    if (!asynchronous) {
        uint32_t size = 0;
        void* image = looseLength > 0
                          ? cFileSystem::LoadFile(path, MAP_TEMP, mReadHeap, MEM_TEMP, 4, &size)
                          : mArchive->LoadFileData(entry, &size, MAP_TEMP, mReadHeap, MEM_TEMP, 4, nullptr, false);
        if (image == nullptr) {
            GiveUpSet(set, "the set file cannot be read");
            return true;
        }
        // From here the image belongs to OnZombieSetLoaded, which frees it on every path, so it
        // must not be touched after the call.
        OnZombieSetLoaded(nullptr, set, image, size);
        return true;
    }
    if (mReadsInFlight > 1) return false;
    uint64_t fileSize = looseLength;
    if (looseLength == 0) {
        const tBigFileInfo info = mArchive->GetFileInfo(entry);
        const uint32_t compression = mArchive->GetCompression(entry);
        // The read buffer of a compressed entry must hold the uncompressed size and the margin its
        // compression asks for. The sum is made in 64 bits, so that a size near the 32-bit limit
        // cannot wrap to a small one.
        fileSize = compression != 0 ? static_cast<uint64_t>(info.mUncompressedSize) + GetCompressionMargin(compression)
                                    : info.mStoredSize;
    }
    if (fileSize < 1) {
        dbAssert(0 < fileSize && "We can't load the zombie asset file since we couldn't get the file size!");
        GiveUpSet(set, "its size is 0");
        return true;
    }
    const int32_t levelHeap = mReadHeap;
    // A plain read covers whole sectors, the data landing a little into the buffer: the buffer holds
    // the sectors the read covers.
    uint64_t bufferSize = fileSize;
    if (const cAsyncFileSystem* files = GetAsyncFileSystem()) {
        const uint32_t offset = looseLength > 0 ? 0 : mArchive->GetFileInfo(entry).mDataOffset;
        uint32_t aligned = 0;
        // The range takes a 32-bit size, so a larger one is clamped for the call; the limit at the
        // allocation refuses such a set anyway. As an example, 3000 bytes at offset 2000 with
        // sectors of 2048 cover 0 to 6144, so the buffer needs 6144 bytes.
        files->GetAlignedRange(offset, static_cast<uint32_t>(fileSize < 0xFFFFFFFFu ? fileSize : 0xFFFFFFFFu),
                               files->GetSectorSize(), &aligned, nullptr);
        if (aligned > bufferSize) bufferSize = aligned;
    }
    // A read buffer never leaves the level heap without room for the loads beside it.
    void* buffer = nullptr;
    const uint64_t free = cMemSystem::GetTotalFree(levelHeap);
    if (bufferSize + READ_BUFFER_RESERVE <= free && bufferSize <= 0x7FFFFFFFu)
        buffer = cMemSystem::Allocate(static_cast<size_t>(bufferSize), MEM_TEMP, levelHeap, MAP_TEMP, "zombie set",
                                      nullptr, 0, 4);
    if (buffer == nullptr) {
        // Tells a set that can never fit from one that has to wait. While another read is in
        // flight, its buffer will be freed and may make room, so the set is put off. With none in
        // flight and no free block large enough, it is given up.
        if (mReadsInFlight == 0 && cMemSystem::GetLargestFree(levelHeap, 4) < fileSize + 4096) {
            dbLog("ERROR : Failed to load (%s). It's too large (%d bytes)!\n", path, static_cast<int32_t>(fileSize));
            cMemSystem::DumpHeap(levelHeap);
            dbAssert(0);
            // It never will fit: waiting for it would hold the level's load for ever.
            GiveUpSet(set, "too large");
            return true;
        }
        dbLog("deferring a zombie set\n");
        return false;
    }
    // A lack of slots is a reason to wait, not a failure. The buffer is freed at once, since
    // nothing would remember it until the next try.
    tZombieReadSlot* slot = mFreeSlots.Empty() ? nullptr : mFreeSlots.Dequeue();
    if (slot == nullptr) {
        cMemSystem::Free(buffer);
        return false;
    }
    // The slot is filled in completely before the read starts, because the callback may run before
    // the starting call returns. Setting the outcome to pending afterwards could overwrite a
    // finished result, and the set would stay in loading for good.
    ++mReadsInFlight;
    slot->mOwner = this;
    slot->mSet = set;
    slot->mBuffer = buffer;
    slot->mOutcome.store(tZombieReadSlot::READ_PENDING, std::memory_order_relaxed);
    mLoading[set] = 1;
    dbLog("Loading zombie set %d, \"%s\"\n", set, SET_NAMES[set]);
    bool started = false;
    // Both ways pass the slot as the callback object, so both end in OnReadDone. They report
    // failure differently: the loose read by -1, the archive read by a negative number.
    if (looseLength > 0) {
        cAsyncFileSystemWithCallbacks* callbacks = GetAsyncFileSystemWithCallbacks();
        started = callbacks != nullptr && callbacks->ReadFileInto(path, buffer, slot, 0) != -1;
    } else {
        void* destination = buffer;
        tBigFileRun run;
        started = mArchive->ReadFileAsync(entry, &destination, slot, &run, mArchive->GetCompression(entry) != 0, 0,
                                          static_cast<uint32_t>(bufferSize)) >= 0;
    }
    if (!started) {
        // The read never began: its slot and buffer go back, and the set is tried again later.
        cMemSystem::Free(buffer);
        slot->mBuffer = nullptr;
        slot->mSet = -1;
        mFreeSlots.Enqueue(slot);
        --mReadsInFlight;
        mLoading[set] = 0;
        dbLog("deferring a zombie set\n");
        return false;
    }
    return true;
}

// Unlike a read that could not be started, one that failed is not repeated: the set is given up.
// The slot and its buffer are returned first, so that the next set can use them.
void cZombieRenderer::OnZombieSetFailed(tZombieReadSlot* slot, int32_t set) {
    if (slot != nullptr) {
        cMemSystem::Free(slot->mBuffer);
        slot->mBuffer = nullptr;
        slot->mSet = -1;
        mFreeSlots.Enqueue(slot);
        if (mReadsInFlight > 0) --mReadsInFlight;
    }
    if (set >= 0 && set < NUM_SETS) GiveUpSet(set, "the read failed");
}

// Turns a set file in memory into the set's record. Synchronous loads come with a null slot,
// finished reads with theirs. The method owns the memory: each way out frees the block and returns
// the slot, and the failures that concern a new set also give that set up.
void cZombieRenderer::OnZombieSetLoaded(tZombieReadSlot* slot, int32_t set, void* image, uint32_t size) {
    // A read slot's data lies in its read buffer, which is the block to free.
    void* block = slot != nullptr && slot->mBuffer != nullptr ? slot->mBuffer : image;
    // Forgets the buffer without freeing it, so each exit frees block itself. Does nothing for a
    // synchronous load, which has no slot and was not counted in mReadsInFlight.
    auto giveSlotBack = [this, slot] {
        if (slot == nullptr) return;
        slot->mSet = -1;
        slot->mBuffer = nullptr;
        mFreeSlots.Enqueue(slot);
        if (mReadsInFlight > 0) --mReadsInFlight;
    };
    // A set can arrive twice, for example when LoadSetImmediately loads it while its asynchronous
    // read is still in flight. The first record stays, as other tables point into it, and the late
    // image is thrown away.
    if (set < 0 || set >= NUM_SETS || mSets[set] != nullptr) {
        dbAssert(false && "The type of zombie has already been loaded!");
        cMemSystem::Free(block);
        // The slot goes back here too, or duplicates would empty the free queue.
        giveSlotBack();
        if (set >= 0 && set < NUM_SETS) mLoading[set] = 0;
        return;
    }
    // The archive works on the image where it lies. The block must therefore outlive every lookup
    // and load below, and is freed only after Release.
    cBigFile archive;
    if (image == nullptr || size == 0 || !archive.SetBuffer(SET_NAMES[set], image, size, false, false)) {
        dbLog("cZombieRenderer: the set file of zombie set %d (\"%s\") is no archive\n", set, SET_NAMES[set]);
        cMemSystem::Free(block);
        giveSlotBack();
        GiveUpSet(set, "its set file is refused");
        return;
    }
    tZombieSetRecord* record = new (MAP_RENDER, mZombieHeap, MEM_PERM) tZombieSetRecord();
    if (record == nullptr) {
        dbLog("cZombieRenderer: zombie set %d (\"%s\") does not fit the zombie heap\n", set, SET_NAMES[set]);
        archive.Release();
        cMemSystem::Free(block);
        giveSlotBack();
        GiveUpSet(set, "the zombie heap is full");
        return;
    }
    // The record is entered before it is filled, so from here the set counts as loaded and will
    // not be read again. mConverting covers the gap: while it is above 0, LoadWantedSets returns
    // at once.
    mSets[set] = record;
    // Asked after the record is entered, so it is true for the conversion that supplies the last
    // wanted set. That one builds the bulk renderers at its end.
    const bool allIn = AllWantedHaveRecords();
    ++mConverting;
    // From here until the pops, what the render library allocates for models goes to the zombie
    // heap. The pushes must be undone in reverse order, so the loop below leaves a level by
    // continue and must not return from the method.
    for (int32_t kind : RESOURCE_KINDS_IN_ZOMBIE_HEAP) cMemSystem::PushResourceHeap(kind, mZombieHeap, MEM_PERM);
    cMemSystem::PushResourceHeap(TEXTURE_RESOURCE_KIND, TextureHeap(mPrimaryHeap), MEM_PERM);
    // Without a render object the level loop does not run. The set still gets its record, with
    // empty levels, so loading can complete without rendering.
    const bool render = RenderObjectExists();
    cShaderConstantVariationMap* variations = VariationMap();
    for (int32_t lod = 1; lod < NUM_LODS && render; ++lod) {
        cSubmitRender& renderObject = cSubmitRender::Instance();
        tZombieLodModel& model = record->mLods[lod];
        char name[64];
        // File names count one higher than the levels: level 1 reads the model ending in _2 and
        // level 3 the one ending in _4. Level 0 has no model of its own, so the loop starts at 1.
        std::snprintf(name, sizeof(name), "%s_%d.big", SET_NAMES[set], lod + 1);
        int32_t index = -1;
        if (!archive.FindFile(name, &index)) {
            dbAssert(false);
            continue;  // the level stays empty
        }
        model.mModelHandle = renderObject.LoadModel(archive, name, 0);
        model.mModel = model.mModelHandle >= 0 ? renderObject.GetModel(model.mModelHandle) : nullptr;
        if (model.mModel == nullptr) {
            // The handle is valid but yields no model. It is released here and set to -1, so that
            // ReleaseSetRecord does not release it a second time.
            if (model.mModelHandle >= 0) renderObject.ReleaseModel(model.mModelHandle);
            model.mModelHandle = -1;
            dbLog("cZombieRenderer: \"%s\" of zombie set %d is refused\n", name, set);
            continue;
        }
        const int32_t meshes = model.mModel->GetNumMeshes();
        model.mMeshes = meshes > 0 ? new (MAP_RENDER, mZombieHeap, MEM_PERM) tModelMesh[meshes] : nullptr;
        for (int32_t m = 0; model.mMeshes != nullptr && m < meshes; ++m) model.mMeshes[m] = *model.mModel->GetMesh(m);
        // If the array could not be allocated, the count is 0 although the model has meshes.
        // FinishSetLoading and CreateSpriteManager loop by this count and so do not touch the null
        // array.
        model.mNumMeshes = model.mMeshes != nullptr ? meshes : 0;

        // Levels 1 and 2 share one texture set; level 3 has its own.
        char textures[64];
        std::snprintf(textures, sizeof(textures), "%s_%d.tex", SET_NAMES[set], lod == 3 ? 4 : 2);
        uint32_t textureSize = 0;
        void* textureImage =
            archive.FindFile(textures, &index)
                ? archive.CopyFileByName(textures, &textureSize, MAP_RENDER, TextureHeap(mPrimaryHeap), MEM_PERM, 16)
                : nullptr;
        if (textureImage != nullptr) {
            model.mTextureSet = renderObject.LoadTextureSet(textureImage, textureSize, textures, MAP_RENDER, 0, 0);
            if (model.mTextureSet >= 0) model.mModel->ApplyTextureSet(model.mTextureSet, false);
            // The set's alternatives came in with its textures: the map could not find them at start.
            // Level 2 shares level 1's texture set and group, which then have nothing left to take.
            const int32_t taken =
                variations != nullptr && model.mTextureSet >= 0
                    ? variations->TakeSetTextures(set, lod, model.mTextureSet)
                    : 0;
            if (taken > 0) LogTakenAlternatives(set, lod, taken, textures);
        }
        // The eyes' glow is the first eye mesh's material constant of that name.
        cShaderConstantSetManager* sets = renderObject.GetShaderConstantSetManager();
        cShaderConstantNameRegistry* names = renderObject.GetShaderConstantNameRegistry();
        const int32_t glowIndex = names != nullptr ? names->FindConstantIndex(HashTextCrc(EYE_GLOW_CONSTANT)) : -1;
        // Searches for the first mesh with an eye name and stops there, whether or not it found a
        // glow. The materials searched are the whole model's, not that mesh's. Human sets are
        // skipped and keep a null mEyeGlow.
        for (int32_t m = 0; IsZombieSet(set) && model.mEyeGlow == nullptr && m < meshes; ++m) {
            const tModelMesh* mesh = model.mModel->GetMesh(m);
            if (mesh == nullptr || mesh->mName == nullptr ||
                (std::strstr(mesh->mName, "eyeShape") == nullptr && std::strstr(mesh->mName, "eyesShape") == nullptr))
                continue;
            for (int32_t s = 0; sets != nullptr && glowIndex != -1 && s < model.mModel->GetNumHWMaterials(); ++s) {
                const tHWMaterial* material = model.mModel->GetHWMaterial(s);
                const int32_t bound = material != nullptr ? GetMaterialConstantSetIndex(*material) : -1;
                const cShaderConstantSet* constants = bound >= 0 ? sets->GetSet(bound) : nullptr;
                for (uint16_t p = 0; constants != nullptr && p < constants->mCount; ++p)
                    if (constants->mPairs[p].mConstant == glowIndex) {
                        // Keeps a pointer into the constant set's own data, not a copy: a colour
                        // written through it changes what the material uses. It holds only as long
                        // as that constant set does.
                        model.mEyeGlow = const_cast<COORD4*>(constants->mPairs[p].mData);
                        break;
                    }
                if (model.mEyeGlow != nullptr) break;
            }
            break;
        }
        // The instance whose bind pose draws a zombie that has no pose on the set's rig.
        model.mInstance = model.mModel->CreateInstance(true);
        // Applying the texture set fills the materials only; the meshes' own command lists, which the
        // bulk renderer copies and hashes its records from, still name the textures bound at load. A
        // plain instance draws through those lists: re-patched through it, they take the set's textures.
        if (model.mInstance != nullptr && model.mTextureSet >= 0) model.mInstance->RepatchTextures();
        // FinishSetLoading builds the bulk models from these rows. A level abandoned by a continue
        // above does not reach this point, so it gets no new row, while the set's other levels are
        // still drawn.
        tZombieLodEntry& entry = mLodEntries[lod][set];
        entry.mModel = &model;
        entry.mParts = GetZombiePartTable();
        entry.mNumParts = NUM_ZOMBIE_PART_ROWS;
        entry.mVariations = variations != nullptr ? variations->GetGroup(set, lod) : nullptr;
    }
    // Textures were pushed last and so are popped first; the loop then takes the other four from
    // index 3 down to 0. A missing pop would send later, unrelated allocations to the zombie heap.
    cMemSystem::PopResourceHeap(TEXTURE_RESOURCE_KIND);
    for (int32_t k = 3; k >= 0; --k) cMemSystem::PopResourceHeap(RESOURCE_KINDS_IN_ZOMBIE_HEAP[k]);
    archive.Release();
    cMemSystem::Free(block);
    mLoading[set] = 0;
    const uint32_t free = cMemSystem::GetTotalFree(mPrimaryHeap);
    // The cost is the drop in the primary heap's free memory since the last mark: a mark of
    // 5,000,000 and 4,800,000 free now give 200,000, logged as a delta of -200000. The set's read
    // buffer was freed above, so it does not count.
    record->mCost = static_cast<int32_t>(mFreeMark) - static_cast<int32_t>(free);
    dbLog("Zombie set %d (\"%s\") loaded, %d remaining in zombie buffer, delta %d.\n", set, SET_NAMES[set],
          static_cast<int32_t>(free), -record->mCost);
    mFreeMark = free;
    giveSlotBack();
    // Still inside the mConverting guard, so a poll from the building of the renderers does not
    // complete the loading early. Completion is left to LoadWantedSets.
    if (allIn) FinishSetLoading();
    --mConverting;
}

// Takes the largest factor among the available settings, so the renderers have room for the
// highest count that can be chosen. If 0.5 and 1.0 are available and 2.0 is not, the result is
// 1.0. With none available it is 1.0 too, since 0 would leave no capacity.
float cZombieRenderer::ZombieCountScale() {
    float scale = 0.0f;
    const cScalabilityProfile& profile = cScalabilityProfile::Instance();
    for (int32_t value : {ZOMBIE_COUNTS_HALF, ZOMBIE_COUNTS_ONE, ZOMBIE_COUNTS_TWOFOLD}) {
        const tScalabilityValue* entry = cScalabilityProfile::GetValue(value);
        if (entry != nullptr && profile.IsValueAvailable(value) && entry->mFloat > scale) scale = entry->mFloat;
    }
    return scale > 0.0f ? scale : 1.0f;
}

// Builds the bulk renderers and counts the parts each set offers. It can run more than once, for
// instance when LoadSetImmediately adds a set later, so it first takes down what an earlier run
// built.
void cZombieRenderer::FinishSetLoading() {
    const float scale = ZombieCountScale();
    for (int32_t kind : RESOURCE_KINDS_IN_ZOMBIE_HEAP) cMemSystem::PushResourceHeap(kind, mZombieHeap, MEM_PERM);
    for (int32_t lod = 1; lod < NUM_LODS; ++lod) {
        delete mLodRenderers[lod];
        mLodRenderers[lod] = nullptr;
    }
    // The old renderers were given pointers to these remaps and therefore had to go first.
    // Deleting the remaps puts the models' own textures back, so the new ones below start from
    // unmarked slots.
    ReleaseLodRemaps();
    for (int32_t lod = 1; lod < NUM_LODS; ++lod) {
        // The scaled cap is cut to a whole number and held between 1 and RENDER_LIST_SIZE. A cap
        // of 75 at a scale of 0.5 gives 37, and a product below 1 still gives 1.
        int32_t capacity = static_cast<int32_t>(static_cast<float>(LOD_CAPS[lod]) * scale);
        capacity = capacity < 1 ? 1 : (capacity > RENDER_LIST_SIZE ? RENDER_LIST_SIZE : capacity);
        mLodCapacities[lod] = capacity;
        int32_t models = 0;
        for (int32_t set = 0; set < NUM_SETS; ++set) {
            const tZombieLodEntry& entry = mLodEntries[lod][set];
            cModel* model = entry.mModel != nullptr ? entry.mModel->mModel : nullptr;
            // Each set's own remap over its variation group: its markers are in this model's slots only.
            if (model != nullptr && entry.mVariations != nullptr && entry.mVariations->mRecordCount > 0)
                mLodRemaps[lod][set] = new (MAP_RENDER, mZombieHeap, MEM_PERM)
                    cZombieVariationRemap(model, entry.mVariations, mBulkMaterial, mZombieHeap);
            cBulkMaterialRemap* remap = mLodRemaps[lod][set] != nullptr
                                            ? static_cast<cBulkMaterialRemap*>(mLodRemaps[lod][set])
                                            : mBulkMaterial;
            // The row is written for absent sets too, with a null model. The renderer gets the
            // full table of NUM_SETS rows, so a row's index is the set's number.
            mBulkModels[lod][set] = tBulkModelDescription{model, entry.mParts, entry.mNumParts, remap};
            if (mLodRemaps[lod][set] != nullptr)
                dbLog("Zombie renderer: set %d (\"%s\") level %d draws %d marked textures by %d variations\n", set,
                      SET_NAMES[set], lod, mLodRemaps[lod][set]->GetMarkedCount(),
                      entry.mVariations->GetVariationCount());
            if (mBulkModels[lod][set].mModel != nullptr) ++models;
        }
        // The second count may not exceed the capacity, which a small scale can push below the
        // level's usual value.
        const int32_t second = LOD_SECOND_COUNTS[lod] < capacity ? LOD_SECOND_COUNTS[lod] : capacity;
        // The instances carry their light's set.
        if (models > 0 && RenderObjectExists())
            mLodRenderers[lod] = new (MAP_RENDER, mZombieHeap, MEM_PERM) cBulkRenderer(
                mBulkModels[lod], NUM_SETS, capacity, second, cBulkRenderer::FLAG_INSTANCE_CONSTANT_SETS, lod);
    }
    for (int32_t k = 3; k >= 0; --k) cMemSystem::PopResourceHeap(RESOURCE_KINDS_IN_ZOMBIE_HEAP[k]);
    // The part groups each set offers, over its three models.
    for (int32_t set = 0; set < NUM_SETS; ++set) {
        tZombieSetRecord* record = mSets[set];
        if (record == nullptr) continue;
        // The bits of all meshes on all three levels are merged, so a part counts as offered even
        // if only one level has a mesh for it.
        uint64_t mask = 0;
        for (int32_t lod = 1; lod < NUM_LODS; ++lod) {
            const tZombieLodModel& model = record->mLods[lod];
            for (int32_t m = 0; m < model.mNumMeshes; ++m) {
                const uint64_t bits = model.mMeshes[m].mName != nullptr ? GetZombiePartBits(model.mMeshes[m].mName) : 0;
                // Of the low word only the blackened, skirt-cap and group bits count.
                const uint64_t low = bits & 0xFFFFFFFFull & (0x600ull | 0xFFFF8000ull);
                mask |= (bits & 0xFFFFFFFF00000000ull) | low;
            }
        }
        // Each call reads its own range of the mask, for example bits 16 to 20 for the heads and
        // 37 to 43 for the trousers. The upper body's range, 30 to 35, crosses from the low word
        // into the high one: with bits 30, 31 and 32 set, mUpperBody is 3.
        record->mHeads = GroupCount(mask, 16, 5);
        record->mHeadwear = GroupCount(mask, 25, 5);
        record->mUpperBody = GroupCount(mask, 30, 6);
        record->mTrousers = GroupCount(mask, 37, 7);
        record->mSkirt = GroupCount(mask, 44, 1);
        record->mFeet = GroupCount(mask, 45, 7);
        record->mTallBoots = GroupCount(mask, 52, 1);
        record->mBlackened = GroupCount(mask, 15, 1);
    }
    const uint32_t free = cMemSystem::GetTotalFree(mPrimaryHeap);
    dbLog("Zombie renderer initialized. Left in zombie heap %d, spent for bulk renderers etc. %d\n",
          static_cast<int32_t>(free), static_cast<int32_t>(mFreeMark) - static_cast<int32_t>(free));
    mStartMark += mFreeMark - free;
    mFreeMark = free;
}

// The last step, taken once per load. The archive is closed, the sprite cells are counted, and
// then the sprite manager is built. The flag is set at the end, when the results are in place.
void cZombieRenderer::CompleteLoading() {
    CloseArchive();
    const cShaderConstantVariationMap* variations = VariationMap();
    int32_t total = 0;
    for (int32_t set = 0; set < NUM_SETS; ++set) {
        if (mSets[set] == nullptr) continue;
        // A set needs one cell for each pairing of upper body and variation: 3 upper bodies and 4
        // variations take 12. Missing counts stand as 1, so a loaded set has at least one cell.
        const int32_t appearances = mSets[set]->mUpperBody > 0 ? mSets[set]->mUpperBody : 1;
        const tVariationGroup* group = variations != nullptr ? variations->GetGroup(set, 3) : nullptr;
        const int32_t count = group != nullptr ? group->GetVariationCount() : 1;
        total += appearances * count;
    }
    // Must be stored before CreateSpriteManager runs, which hands the total to the sprite
    // manager's Init.
    mSpriteTotal = total;
    dbLog("Zombie renderer: loading complete, %d sprite cells\n", total);
    CreateSpriteManager();
    mLoadingComplete = true;
}

// Loads one set on the spot, past the list of wanted sets. The archive is opened for this call and
// closed again after it, as CompleteLoading has normally closed it by then.
bool cZombieRenderer::LoadSetImmediately(int32_t set) {
    if (set < 0 || set >= NUM_SETS) {
        dbLog("cZombieRenderer: a zombie set %d is refused: only sets 0 to 31 exist\n", set);
        return false;
    }
    OpenArchive();
    const bool loaded = LoadZombieSet(set, false);
    CloseArchive();
    // The record is checked as well, because LoadZombieSet also returns true for a set it has
    // given up.
    return loaded && mSets[set] != nullptr;
}

// Accepts both kinds of number: real sets by their record, and numbers from FIRST_SURVIVOR_SET on
// by their survivor slot. A survivor counts as loaded once it holds a character slot, even if
// mReady is still false.
bool cZombieRenderer::IsSetLoaded(int32_t set) const {
    if (set >= 0 && set < NUM_SETS) return mSets[set] != nullptr;
    const int32_t slot = set - FIRST_SURVIVOR_SET;
    return slot >= 0 && slot < NUM_SURVIVOR_SLOTS && mSurvivors[slot].mCharacterSlot != -1;
}

// Returns a set number from FIRST_SURVIVOR_SET on, under which the survivor is treated like a set,
// or -1 on failure. Such a number must later go to ReleaseZombifiedSurvivor to free its slot.
int32_t cZombieRenderer::LoadZombifiedSurvivor(const char* survivorModel) {
    int32_t free = -1;
    for (int32_t slot = 0; slot < NUM_SURVIVOR_SLOTS && free < 0; ++slot)
        if (mSurvivors[slot].mCharacterSlot == -1) free = slot;
    if (free < 0 || survivorModel == nullptr) return -1;
    const size_t length = std::strlen(survivorModel);
    // A name that is too long is refused rather than cut, since a shortened name would ask for a
    // different model.
    if (length > static_cast<size_t>(tZombieSurvivorSlot::NAME_ROOM)) {
        dbLog("cZombieRenderer: the survivor model name \"%.32s...\" is too long to zombify\n", survivorModel);
        return -1;
    }
    tZombieSurvivorSlot& slot = mSurvivors[free];
    dbLog("Loading zombified survivor \"%s_zombie\"\n", survivorModel);
    std::snprintf(slot.mName, sizeof(slot.mName), "%.*s_zombie", tZombieSurvivorSlot::NAME_ROOM, survivorModel);
    cCharacterSlotManager* slots = cAssetManager::GetCharacterSlotManager();
    dbAssert(slots != nullptr && "slot_manager");
    if (slots == nullptr || !slots->LoadIntoSlot(slot.mName, CHARACTER_TIER, false)) return -1;
    int32_t tier = 0, index = -1;
    cModel* instance = nullptr;
    tCharacterSlot* character = slots->FindSlotByName(slot.mName);
    if (character == nullptr) return -1;
    // The survivor slot counts as taken from here. The failures above return while mCharacterSlot
    // is still -1, so the slot stays free and the name written into it is overwritten by the next
    // user.
    slot.mCharacterSlot = slots->IndexOf(slots->TierOf(character), character);
    // The model may not be there yet. mInstance then stays null, and OnCharacterSlotLoaded tries
    // again when the slot reports its load.
    if (slots->AcquireModelInstance(&tier, &index, &instance, slot.mName)) slot.mInstance = instance;
    slot.mReady = false;
    return FIRST_SURVIVOR_SET + free;
}

void cZombieRenderer::OnCharacterSlotLoaded(int32_t tier, int32_t characterSlot) {
    if (tier != CHARACTER_TIER) return;
    cCharacterSlotManager* slots = cAssetManager::GetCharacterSlotManager();
    for (tZombieSurvivorSlot& slot : mSurvivors) {
        // Slots that already have an instance are passed over: acquiring a second one would leave
        // a user behind, because the release removes just one.
        if (slot.mCharacterSlot != characterSlot || slot.mInstance != nullptr || slots == nullptr) continue;
        int32_t outTier = 0, index = -1;
        cModel* instance = nullptr;
        if (slots->AcquireModelInstance(&outTier, &index, &instance, slot.mName)) slot.mInstance = instance;
    }
}

void cZombieRenderer::OnCharacterSlotReady(int32_t tier, int32_t characterSlot) {
    if (tier != CHARACTER_TIER) return;
    for (tZombieSurvivorSlot& slot : mSurvivors)
        if (slot.mCharacterSlot == characterSlot) slot.mReady = true;
}

bool cZombieRenderer::HasFreeSurvivorSlot() const {
    for (const tZombieSurvivorSlot& slot : mSurvivors)
        if (slot.mCharacterSlot == -1) return true;
    return false;
}

// Numbers outside the survivor range are ignored, and a slot that is already free merely has its
// fields reset. That is why ReleaseLoadSets can call this for every slot.
void cZombieRenderer::ReleaseZombifiedSurvivor(int32_t set) {
    const int32_t number = set - FIRST_SURVIVOR_SET;
    if (number < 0 || number >= NUM_SURVIVOR_SLOTS) return;
    tZombieSurvivorSlot& slot = mSurvivors[number];
    cCharacterSlotManager* slots = cAssetManager::GetCharacterSlotManager();
    if (slots != nullptr && slot.mCharacterSlot != -1) {
        // The instance is taken off the character slot's users while the slot is still held. The
        // slot itself is given up after that.
        if (slot.mInstance != nullptr) slots->RemoveSlotUser(CHARACTER_TIER, slot.mCharacterSlot, slot.mInstance);
        slots->ReleaseSlot(slots->GetSlot(CHARACTER_TIER, slot.mCharacterSlot), -1);
    }
    slot.mInstance = nullptr;
    slot.mCharacterSlot = -1;
    slot.mReady = false;
}

// Gives back what OnZombieSetLoaded built for the set. Whatever draws the set's models must be
// gone by then, the variation remaps above all, because their destructors write to the model's
// texture slots.
void cZombieRenderer::ReleaseSetRecord(int32_t set) {
    tZombieSetRecord* record = mSets[set];
    if (record == nullptr) return;
    if (HasVocalTalent(set)) cAudioManager::Instance().SetZombieVocalSetWanted(SET_NAMES[set], false);
    const bool render = RenderObjectExists();
    // The map lets go of the alternatives it took from each of the set's texture sets before it goes.
    if (cShaderConstantVariationMap* variations = VariationMap())
        for (int32_t lod = 1; lod < NUM_LODS; ++lod)
            if (record->mLods[lod].mTextureSet >= 0)
                variations->DropSetTextures(set, lod, record->mLods[lod].mTextureSet);
    for (tZombieLodModel& model : record->mLods) {
        // The instance goes before its model's last reference.
        delete model.mInstance;
        model.mInstance = nullptr;
        // Without a render object there is nothing left to return the handles to, so these
        // releases are skipped, while the record's own memory is still freed.
        if (render && model.mTextureSet >= 0) cSubmitRender::Instance().ReleaseTextureSet(model.mTextureSet);
        if (render && model.mModelHandle >= 0) cSubmitRender::Instance().ReleaseModel(model.mModelHandle);
        delete[] model.mMeshes;
        model = tZombieLodModel();
    }
    delete record;
    mSets[set] = nullptr;
}

void cZombieRenderer::LogTakenAlternatives(int32_t set, int32_t lod, int32_t taken, const char* textureSet) const {
    // The handles of the group's values, in file order (-1: none of that name anywhere).
    char handles[256] = {};
    size_t used = 0;
    const cShaderConstantVariationMap* variations = VariationMap();
    const tVariationGroup* group = variations != nullptr ? variations->GetGroup(set, lod) : nullptr;
    for (int32_t r = 0; group != nullptr && r < group->mRecordCount; ++r)
        for (int32_t v = 0; group->mRecords[r].mReplacements != nullptr && v < group->mRecords[r].mValueCount; ++v) {
            // snprintf returns the length it wanted, not the length it wrote. A number that does
            // not fit leaves used where it was and ends that record's values, so the text stays
            // terminated within the 256 bytes.
            const int written = std::snprintf(handles + used, sizeof(handles) - used, " %d",
                                              group->mRecords[r].mReplacements[v]);
            if (written <= 0 || used + static_cast<size_t>(written) >= sizeof(handles)) break;
            used += static_cast<size_t>(written);
        }
    dbLog("Zombie variations: set %d (\"%s\") level %d takes %d alternatives from \"%s\" (textures%s)\n", set,
          SET_NAMES[set], lod, taken, textureSet, handles);
}

// A map handed in with the choice takes precedence over the game's. The result can be null when
// there is no game either, and the sets are then drawn without variations.
cShaderConstantVariationMap* cZombieRenderer::VariationMap() const {
    if (mVariationMap != nullptr) return mVariationMap;
    return cGame::Instance() != nullptr ? cGame::Instance()->GetVariationMap() : nullptr;
}

void cZombieRenderer::ReleaseLodRemaps() {
    for (auto& level : mLodRemaps)
        for (cZombieVariationRemap*& remap : level) {
            delete remap;
            remap = nullptr;
        }
}

// ---- A set's variation remap ----

cZombieVariationRemap::cZombieVariationRemap(cModel* model, tVariationGroup* group, cBulkMaterialRemap* outer,
                                             int32_t heap)
    : mModel(model), mGroup(group), mOuter(outer) {
    // Without a model or a group the remap stays empty: mSaved is null, so the destructor does not
    // touch the model, and nothing is marked.
    if (mModel == nullptr || mGroup == nullptr) return;
    for (int32_t m = 0; m < mModel->GetNumHWMaterials(); ++m) {
        const tHWMaterial* material = mModel->GetHWMaterial(m);
        if (material != nullptr && material->mTextureSlots != nullptr) mNumSaved += material->mNumTextureSlots;
    }
    mNumBases = mGroup->mRecordCount;
    // One block holds two halves: the original textures first, then the markers, with -1 for a
    // slot left alone. With 10 slots in the model, slot 3 has its texture at index 3 and its
    // marker at 13.
    if (mNumSaved > 0) mSaved = new (MAP_RENDER, heap, MEM_PERM) int32_t[2 * static_cast<size_t>(mNumSaved)];
    if (mNumBases > 0) mBases = new (MAP_RENDER, heap, MEM_PERM) int32_t[mNumBases];
    // If either array is missing, both are dropped before a slot has been changed. The model then
    // keeps its own textures, and the zero counts keep later loops and lookups out of the arrays.
    if ((mNumSaved > 0 && mSaved == nullptr) || (mNumBases > 0 && mBases == nullptr)) {
        dbLog("Zombie variations: no room to mark a set's textures, it draws its base textures\n");
        delete[] mSaved;
        delete[] mBases;
        mSaved = mBases = nullptr;
        mNumSaved = mNumBases = 0;
        return;
    }
    for (int32_t r = 0; r < mNumBases; ++r) mBases[r] = -1;
    int32_t at = 0;
    // This pass, the count above and the destructor skip the same materials, so at means the same
    // slot in all three. A different condition in one of them would put textures back into the
    // wrong slots.
    for (int32_t m = 0; m < mModel->GetNumHWMaterials(); ++m) {
        tHWMaterial* material = mModel->GetHWMaterial(m);
        if (material == nullptr || material->mTextureSlots == nullptr) continue;
        for (int32_t s = 0; s < material->mNumTextureSlots; ++s, ++at) {
            tTextureSlot& slot = material->mTextureSlots[s];
            mSaved[at] = slot.mTexture;
            mSaved[mNumSaved + at] = -1;
            const int32_t marker = mGroup->Register(slot.mTexture);
            // The group hands the handle back unchanged when it has no record for the texture.
            // Such a slot keeps its texture, and its marker entry stays -1.
            if (marker == slot.mTexture || !tVariationGroup::IsMarker(marker)) continue;
            mSaved[mNumSaved + at] = marker;
            // The marker is the record's number with the marker bit added, so clearing the bit
            // gives the index. The texture kept in mBases is this model's own, which Resolve needs
            // later.
            const int32_t record = marker & ~tVariationGroup::MARKER_BIT;
            if (record >= 0 && record < mNumBases) mBases[record] = slot.mTexture;
            slot.mTexture = marker;
            ++mMarked;
        }
    }
}

// Undoes the marking, so the model must still exist at this point. ReleaseLoadSets therefore
// deletes the remaps before the set records.
cZombieVariationRemap::~cZombieVariationRemap() {
    int32_t at = 0;
    for (int32_t m = 0; mSaved != nullptr && m < mModel->GetNumHWMaterials(); ++m) {
        tHWMaterial* material = mModel->GetHWMaterial(m);
        if (material == nullptr || material->mTextureSlots == nullptr) continue;
        for (int32_t s = 0; s < material->mNumTextureSlots && at < mNumSaved; ++s, ++at) {
            tTextureSlot& slot = material->mTextureSlots[s];
            const int32_t marker = mSaved[mNumSaved + at];
            if (marker == -1) continue;
            // The group forgets its base; the slot takes back its own handle, not the group's answer,
            // which after the other level's release is -1. A slot bound anew since keeps what it holds.
            mGroup->Unregister(marker);
            if (slot.mTexture == marker) slot.mTexture = mSaved[at];
        }
    }
    delete[] mSaved;
    delete[] mBases;
}

// This remap adds nothing to these three questions but passes them to the outer one, which it
// stands in front of. Without an outer remap the index comes back unchanged.
int32_t cZombieVariationRemap::RemapAtCreation(int32_t index, uint32_t flag) {
    return mOuter != nullptr ? mOuter->RemapAtCreation(index, flag) : index;
}

int32_t cZombieVariationRemap::RestoreAtDestruction(int32_t index) {
    return mOuter != nullptr ? mOuter->RestoreAtDestruction(index) : index;
}

int32_t cZombieVariationRemap::LookUpVariant(int32_t index, int32_t variant) {
    return mOuter != nullptr ? mOuter->LookUpVariant(index, variant) : index;
}

// Turns a marker into the texture for a variant. A handle that is no marker comes back as it is,
// and a marker whose record lies outside this remap's or the group's range gives -1.
int32_t cZombieVariationRemap::Resolve(int32_t marker, int32_t variant) {
    if (mGroup == nullptr || !tVariationGroup::IsMarker(marker)) return marker;
    const int32_t record = marker & ~tVariationGroup::MARKER_BIT;
    if (record < 0 || record >= mNumBases || record >= mGroup->mRecordCount) return -1;
    const int32_t resolved = mGroup->Resolve(marker, variant);
    // Levels can share a group, whose base handle need not be this model's texture, so a base
    // answer is replaced by the model's own. If record 5 has base handle 40, an answer of 40 gives
    // mBases[5], while an answer of 73 is returned as it is.
    return resolved == mGroup->mRecords[record].mBaseHandle ? mBases[record] : resolved;
}

// Builds the sprites from the sets present at this moment, replacing an earlier manager. It relies
// on mSpriteTotal, the records and the coarsest level's remaps, so it belongs after
// FinishSetLoading and the count in CompleteLoading.
void cZombieRenderer::CreateSpriteManager() {
    delete mSpriteManager;
    mSpriteManager = nullptr;
    if (!RenderObjectExists()) return;
    // The arena's many far zombies, or the few of every other level (the zombie manager's limits).
    const cZombieManager* zombies = mScene != nullptr ? mScene->GetZombieManager() : nullptr;
    const int32_t capacity = zombies != nullptr ? zombies->GetMaxSpriteZombies() : DEFAULT_SPRITE_CAPACITY;
    const bool lowSprites = zombies != nullptr ? zombies->GetLowSprites() : true;
    mSpriteManager = new (MAP_RENDER, 0, MEM_PERM) cZombieSpriteManager(capacity, lowSprites);
    cAssetManager* assets = cAssetManager::Instance();
    const cModel* skeleton = assets != nullptr ? assets->GetSharedModelVariant(SPRITE_SKELETON_ROW, 0) : nullptr;
    mSpriteManager->Init(cZombieSpriteManager::RENDER_TARGET, cZombieSpriteManager::CELL_WIDTH,
                         cZombieSpriteManager::CELL_HEIGHT, mSpriteTotal, skeleton);
    if (zombies != nullptr) mSpriteManager->SetPoseSources(zombies->GetPrePosedIdles());
    const cShaderConstantVariationMap* variations = VariationMap();
    for (int32_t set = 0; set < NUM_SETS; ++set) {
        const tZombieSetRecord* record = mSets[set];
        if (record == nullptr) continue;
        const tZombieLodModel& coarsest = record->mLods[SHADOW_LOD];
        // A set whose coarsest model could not be loaded gets no sprites, although its finer
        // levels may still be drawn.
        if (coarsest.mModel == nullptr) continue;
        const tVariationGroup* group = variations != nullptr ? variations->GetGroup(set, SHADOW_LOD) : nullptr;
        const int32_t count = group != nullptr ? group->GetVariationCount() : 1;
        uint64_t parts[cZombieSpriteManager::MAX_HIDDEN_MESHES] = {};
        const int32_t meshes = coarsest.mNumMeshes;
        for (int32_t m = 0; m < meshes && m < cZombieSpriteManager::MAX_HIDDEN_MESHES; ++m)
            parts[m] = coarsest.mMeshes[m].mName != nullptr ? GetZombiePartBits(coarsest.mMeshes[m].mName) : 0;
        mSpriteManager->AddSetSprites(set, count, record->mUpperBody > 0 ? record->mUpperBody : 1, coarsest.mModel,
                                      coarsest.mTextureSet, parts, meshes, mLodRemaps[SHADOW_LOD][set]);
    }
}

// Takes everything down in order of dependence. The sprite manager and the bulk renderers go
// first, as they were given the remaps and models; then the remaps, which restore the models'
// slots; then the records that hold the models.
void cZombieRenderer::ReleaseLoadSets() {
    delete mSpriteManager;
    mSpriteManager = nullptr;
    for (cBulkRenderer*& renderer : mLodRenderers) {
        delete renderer;
        renderer = nullptr;
    }
    ReleaseLodRemaps();
    for (int32_t set = 0; set < NUM_SETS; ++set) ReleaseSetRecord(set);
    for (int32_t slot = 0; slot < NUM_SURVIVOR_SLOTS; ++slot) ReleaseZombifiedSurvivor(FIRST_SURVIVOR_SET + slot);
    // A read still in flight is waited for and its completion taken off the file system, so that
    // neither its data nor its callback lands in freed memory.
    cAsyncFileSystemWithCallbacks* callbacks = GetAsyncFileSystemWithCallbacks();
    cAsyncFileSystem* files = GetAsyncFileSystem();
    for (tZombieReadSlot& slot : mReadSlots) {
        if (slot.mSet < 0) continue;
        const int32_t handle = callbacks != nullptr ? callbacks->FindCallback(&slot, 0) : -1;
        // The wait comes before the callback is removed and the buffer freed, because the file
        // system may be writing into that buffer until the operation ends.
        if (handle >= 0 && files != nullptr) files->WaitForOperation(handle, false);
        if (callbacks != nullptr) callbacks->RemoveCallback(&slot, 0);
        cMemSystem::Free(slot.mBuffer);
        slot.mBuffer = nullptr;
        slot.mSet = -1;
        slot.mOwner = nullptr;
    }
    CloseArchive();
    // Only a heap of its own is given back; without one the sets lived in the primary heap.
    if (mZombieHeapBlock != nullptr && mZombieHeap > 0) {
        // The heap is unregistered before its block is freed, since it lies inside that block. By
        // now the renderers, remaps and records allocated in it have been deleted.
        cMemoryNanny::SetHeapUnchecked(mZombieHeap, false);
        cMemSystem::UnregisterHeap(mZombieHeap);
    }
    mZombieHeap = 0;
    cMemSystem::Free(mZombieHeapBlock);
    mZombieHeapBlock = nullptr;
}
