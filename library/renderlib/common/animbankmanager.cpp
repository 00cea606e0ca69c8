// Animation banks in nine groups of slots and the five channel indexes over every loaded animation.
// Banks come from outside: every archive is checked when it is attached, and every animation is read
// as a `tAnimation` before it is indexed, so what the indexes hand out can be decoded safely.
#include "library/renderlib/common/animbankmanager.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "library/renderlib/common/animdecompressionbuffer.h"
#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/textscan.h"

// A position in this array is the channel number used throughout: the capacities below, the slots'
// channels and the manager's indexes follow the same order, so reordering the names means changing
// the two constants after them too.
const char* const ANIM_BANK_CHANNEL_NAMES[NUM_ANIM_BANK_CHANNELS] = {"fullbody.big", "root.big", "upperbody.big",
                                                                     "facial.big", "hand.big"};
// One index serves the banks of all nine groups together, so each number limits the animations
// loaded at one time in that channel, not those of a single bank.
const int32_t ANIM_BANK_INDEX_CAPACITIES[NUM_ANIM_BANK_CHANNELS] = {2600, 2600, 128, 128, 256};

// Read by the assertion in AllocateSlot; the replacement of slot 0 goes ahead whichever way it is
// set.
bool gDebugNPCBudget = false;

namespace {
// Has to stay the position of "facial.big" in the name table, since OpenChannels compares it with
// the channel number to honour the skip flag.
constexpr int32_t FACIAL_CHANNEL = 3;
// The order the any-bank lookup tries the channels in: full body and root first, the face last but one.
constexpr int32_t ANY_BANK_CHANNEL_ORDER[NUM_ANIM_BANK_CHANNELS] = {0, 1, 4, 3, 2};
// A lower bound in bytes: Init takes the reader's own alignment instead when that is larger.
constexpr int32_t LOAD_BUFFER_ALIGNMENT = 256;
}  // namespace

// ---- cAnimBankFileInfo ----

cAnimBankFileInfo::~cAnimBankFileInfo() { Free(); }

// The old entries go before the capacity is looked at, so a failed call leaves an index of
// capacity 0, which refuses each Add and finds nothing.
bool cAnimBankFileInfo::Allocate(int32_t capacity) {
    Free();
    if (capacity <= 0) return false;
    mEntries.mData = new (MAP_ANIMATION_DATA, 0, MEM_PERM) tAnimBankEntry[static_cast<size_t>(capacity)];
    if (mEntries.mData == nullptr) return false;
    mEntries.mCapacity = capacity;
    mEntries.mUsed = 0;
    return true;
}

// Resetting the record clears the pointer and both counts, so a second Free, or a Find or Add
// afterwards, meets a plain empty index.
void cAnimBankFileInfo::Free() {
    delete[] mEntries.mData;
    mEntries = tEntries();
}

// Breaks the sorted order that Find relies on, so a caller adds its whole batch and then calls
// Sort once, as IndexSlot does.
bool cAnimBankFileInfo::Add(const tAnimBankEntry& entry) {
    // An index that was not allocated is refused here too, since 0 < 0 fails.
    if (!(mEntries.Used() < mEntries.Size())) {
        dbAssert(mEntries.Used() < mEntries.Size());
        return false;
    }
    mEntries.mData[mEntries.mUsed++] = entry;
    return true;
}

// Removal swaps with the last entry instead of shifting. Take X1, Y, X2 and remove X: X2 moves to
// position 0 and is tested again, Y then takes its place, and one entry is left. The position
// advances only past an entry that stays.
void cAnimBankFileInfo::RemoveSlot(int32_t group, int32_t slot) {
    for (int32_t i = 0; i < mEntries.mUsed;) {
        tAnimBankEntry& entry = mEntries.mData[i];
        if (entry.mGroup != group || entry.mSlot != slot) {
            ++i;
            continue;
        }
        // The last entry takes its place, and is looked at next.
        entry = mEntries.mData[--mEntries.mUsed];
        // The vacated place is blanked so that no pointer into an archive about to be deleted
        // stays behind the used count.
        mEntries.mData[mEntries.mUsed] = tAnimBankEntry();
    }
    // Moving entries from the end has broken the ascending order, and Find would miss hashes
    // without this sort.
    Sort();
}

// The comparison is signed, as in Find; the two must agree. Entries of equal hash, such as one
// animation name in two banks, end up in no guaranteed order, so which of them Find returns is not
// fixed.
void cAnimBankFileInfo::Sort() {
    if (mEntries.mUsed < 2) return;
    std::sort(mEntries.mData, mEntries.mData + mEntries.mUsed,
              [](const tAnimBankEntry& a, const tAnimBankEntry& b) { return a.mNameHash < b.mNameHash; });
}

// With hashes -5, 3, 9, 20 and a search for 9, the middle is first position 1 (3), which moves lo
// to 2, and then position 2, a match. An empty index starts with hi at -1 and skips the loop. The
// pointer leads into the entry array, so it holds only until entries are next added, removed or
// sorted.
const tAnimBankEntry* cAnimBankFileInfo::Find(int32_t nameHash) const {
    int32_t lo = 0;
    int32_t hi = mEntries.mUsed - 1;
    while (lo <= hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        const int32_t hash = mEntries.mData[mid].mNameHash;
        if (nameHash < hash)
            hi = mid - 1;
        else if (nameHash > hash)
            lo = mid + 1;
        else
            return &mEntries.mData[mid];
    }
    return nullptr;
}

// ---- cAnimBankChannel ----

cAnimBankChannel::~cAnimBankChannel() { Close(); }

// The previous archive is closed first, so each false return leaves the channel closed. A bank
// without the entry is passed over silently, while an entry that is no archive is logged.
bool cAnimBankChannel::Open(cBigFile& bank, const char* entryName) {
    Close();
    int32_t index = -1;
    // The found index serves only as a test of presence; the nested open looks the entry up by
    // name again.
    if (!bank.FindFile(entryName, &index)) return false;
    // Channels open while a level plays, when the main heap takes no permanent blocks: a top-end one.
    cBigFile* archive = new (MAP_ANIMATION_DATA, 0, MEM_TEMP) cBigFile;
    if (archive == nullptr) return false;
    if (!archive->OpenNested(&bank, entryName)) {
        dbLog("Animation bank \"%s\": its \"%s\" is no archive, not opened\n", bank.GetPath(), entryName);
        delete archive;
        return false;
    }
    // Compressed animations are decompressed once, into blocks the channel archive keeps, so that what
    // the index points at lives as long as the channel.
    for (int32_t i = 0; i < archive->GetNumFiles(); ++i) {
        // One entry that would be handed out as a copy is enough to decompress the whole archive,
        // hence the break. An entry that still comes as a copy afterwards is turned away
        // individually by FindEntry and IndexSlot.
        if (!archive->IsFileDataCopied(i)) continue;
        archive->DecompressAllFiles();
        break;
    }
    mArchive = archive;
    mOwnsArchive = true;
    return true;
}

// Index entries hold pointers to names and data of this archive, so the slot has to be taken out
// of the indexes before its channels close. Closing twice does no harm, as the pointer is null
// after the first time.
void cAnimBankChannel::Close() {
    if (mOwnsArchive) delete mArchive;
    mArchive = nullptr;
    mOwnsArchive = false;
    mStreamer = nullptr;
}

const uint8_t* cAnimBankChannel::FindEntry(const char* name, uint32_t* size) const {
    // Cleared first, so that a lookup that ends before the archive is read reports size 0 along
    // with null.
    if (size != nullptr) *size = 0;
    int32_t index = -1;
    if (mArchive == nullptr || name == nullptr || !mArchive->FindFile(name, &index)) return nullptr;
    // An entry that would come as a fresh copy did not decompress when the channel opened.
    if (mArchive->IsFileDataCopied(index)) return nullptr;
    return static_cast<const uint8_t*>(mArchive->GetFileData(index, size));
}

// ---- cAnimBankSlot ----

cAnimBankSlot::~cAnimBankSlot() { Clear(); }

// Judged by the channels and not by the bank archive: a bank in which no channel could be opened
// counts as empty here, although GetName still gives its name and GetBankCount counts it.
bool cAnimBankSlot::IsEmpty() const {
    for (const cAnimBankChannel& channel : mChannels) {
        if (channel.IsOpen()) return false;
    }
    return true;
}

const char* cAnimBankSlot::GetName() const { return mArchive != nullptr ? mArchive->GetPath() : nullptr; }

const uint8_t* cAnimBankSlot::FindEntry(int32_t channel, const char* name, uint32_t* size) const {
    if (channel < 0 || channel >= NUM_ANIM_BANK_CHANNELS) {
        if (size != nullptr) *size = 0;
        return nullptr;
    }
    return mChannels[channel].FindEntry(name, size);
}

void cAnimBankSlot::CloseChannels() {
    for (cAnimBankChannel& channel : mChannels) channel.Close();
}

// Leaves the slot's number, its budget and the index entries alone. The manager has to remove the
// entries beforehand and set the budget itself.
void cAnimBankSlot::Clear() {
    // The channels read the bank's image, so they go first.
    CloseChannels();
    delete mArchive;
    mArchive = nullptr;
    mHeap = 0;
}

// ---- cAnimBankManager ----

cAnimBankManager::cAnimBankManager() {
    for (tGroup& group : mGroups) {
        for (int32_t i = 0; i < MAX_BANKS_PER_GROUP; ++i) {
            // The slot carries its own number because IndexSlot stamps it on each entry and
            // RemoveFromIndexes later matches on it.
            group.mSlots[i].mIndex = i;
            // -1 marks a free slot: it lies below any request of 0 or more, so AllocateSlot
            // prefers free slots over loaded ones.
            group.mBudgets[i] = -1;
        }
    }
    if (mCustomSurvivor.LoadHeader(CUSTOM_SURVIVOR_PATH, MAP_ANIMATION_DATA, 0, MEM_PERM)) {
        // The result is kept so that the destructor unregisters the archive only if it was in fact
        // registered.
        mCustomSurvivorRegistered = RegisterLoadedBigFile(&mCustomSurvivor);
        if (!mCustomSurvivorRegistered) dbLog("cAnimBankManager: \"%s\" not registered\n", CUSTOM_SURVIVOR_PATH);
    }
}

cAnimBankManager::~cAnimBankManager() {
    // Unloading takes entries out of the indexes, so it comes before the indexes are freed.
    UnloadAll(true);
    for (cAnimBankFileInfo& index : mIndexes) index.Free();
    // Taken off the register before its contents are unloaded, so the register does not go on
    // listing an unloaded archive.
    if (mCustomSurvivorRegistered) UnregisterLoadedBigFile(&mCustomSurvivor);
    mCustomSurvivor.Unload();
}

// Can be called again with other budgets: everything loaded and the old buffers go first, because
// the loop below overwrites the buffer pointers.
void cAnimBankManager::Init(const tAnimBankBudgets& budgets) {
    UnloadAll(true);
    mBudgets = budgets;
    // The order is what ties a record to its group: position 0 is group 3 and position 4 is group
    // 7. So mBulkActor configures ASYNC_GROUP (5) and mSurvivor configures SURVIVOR_GROUP (6).
    const tAnimBankBudget configured[NUM_CONFIGURED_GROUPS] = {budgets.mBoss, budgets.mWeapon, budgets.mBulkActor,
                                                               budgets.mSurvivor, budgets.mShared};
    for (int32_t group = 0; group < NUM_BANK_GROUPS; ++group) {
        tGroup& record = mGroups[group];
        record.mBufferSize = 0;
        record.mBufferHeap = 0;
        // Groups 0 to 2 get all 32 slots and group 8 gets one. Neither kind has load buffers, so
        // their banks go to the memory pool named in the load call.
        if (group < FIRST_CONFIGURED_GROUP) {
            record.mNumSlots = MAX_BANKS_PER_GROUP;
        } else if (group >= FIRST_CONFIGURED_GROUP + NUM_CONFIGURED_GROUPS) {
            record.mNumSlots = 1;
        } else {
            const tAnimBankBudget& config = configured[group - FIRST_CONFIGURED_GROUP];
            int32_t slots = config.mNumSlots;
            if (slots < 0 || slots > MAX_BANKS_PER_GROUP) {
                dbLog("cAnimBankManager::Init: group %d asks for %d slots, %d kept\n", group, slots,
                      slots < 0 ? 0 : MAX_BANKS_PER_GROUP);
                // The slot arrays are fixed at 32, so a count of 40 becomes 32 and one of -1
                // becomes 0.
                slots = slots < 0 ? 0 : MAX_BANKS_PER_GROUP;
            }
            record.mNumSlots = slots;
            // A size of 0 leaves the group with slots but no buffers, which LoadIntoSlot handles
            // by using the caller's memory pool.
            if (config.mBufferSize == 0) continue;
            // The buffers take whole sectors of the asynchronous reader and its read alignment, at least
            // 256. The animation heaps are sized for exactly these buffers, so nothing else is put there.
            const cAsyncFileSystem* files = GetAsyncFileSystem();
            // Without a file system, or with a sector size of 0, the sector counts as 1 and the
            // configured size stays unrounded.
            const uint32_t sector = files != nullptr && files->GetSectorSize() > 0 ? files->GetSectorSize() : 1;
            const uint32_t readAlignment = tAsyncAllocParams().mAlignment;
            const uint32_t alignment = readAlignment > LOAD_BUFFER_ALIGNMENT ? readAlignment : LOAD_BUFFER_ALIGNMENT;
            // For example, 100000 bytes with sectors of 2048 become 49 sectors, or 100352 bytes.
            // This rounded size is also the limit a bank is later checked against.
            const uint64_t size = AlignUp(config.mBufferSize, sector);
            if (size > 0xFFFFFFFFu) continue;
            record.mBufferSize = static_cast<uint32_t>(size);
            record.mBufferHeap = config.mHeap;
            for (int32_t slot = 0; slot < slots; ++slot) {
                record.mBuffers[slot] =
                    new (MAP_ANIMATION_DATA, config.mHeap, MEM_PERM, alignment) uint8_t[static_cast<size_t>(size)];
                // The slot stays usable without its buffer: the null pointer sends its banks to a
                // block of their own.
                if (record.mBuffers[slot] == nullptr)
                    dbLog("cAnimBankManager::Init: no load buffer of %u bytes for slot %d of group %d\n",
                          record.mBufferSize, slot, group);
            }
        }
    }
    for (int32_t channel = 0; channel < NUM_ANIM_BANK_CHANNELS; ++channel) {
        // If this fails, banks still load into their slots, but their animations of that channel
        // cannot be found by hash.
        if (!mIndexes[channel].Allocate(ANIM_BANK_INDEX_CAPACITIES[channel]))
            dbLog("cAnimBankManager::Init: no room for the index of \"%s\"\n", ANIM_BANK_CHANNEL_NAMES[channel]);
    }
}

// Covers all 32 places of each group, whatever its slot count. Archives read their images straight
// from these buffers, so the banks have to be unloaded first, as UnloadAll does.
void cAnimBankManager::FreeBuffers() {
    for (tGroup& group : mGroups) {
        for (uint8_t*& buffer : group.mBuffers) {
            delete[] buffer;
            buffer = nullptr;
        }
    }
}

// Chooses a slot and records the budget, but unloads nothing: the returned slot may still hold its
// old bank, and the caller must put the old budget back if it leaves that bank in place. With
// budgets 5, -1, 2, -1 and a request of 3, slots 1 to 3 lie below it and slot 1 is taken as the
// first of the lowest.
cAnimBankSlot* cAnimBankManager::AllocateSlot(const char* fileName, int32_t group, void** outBuffer, int32_t budget) {
    if (outBuffer != nullptr) *outBuffer = nullptr;
    if (!IsValidGroup(group) || fileName == nullptr) return nullptr;
    tGroup& record = mGroups[group];
    // 1. Loaded already: here the request's budget is taken over; a copy in group 0 serves as it is.
    const int32_t here = FindBank(group, fileName);
    if (here >= 0) {
        // The bank stays where it is and becomes as hard to displace as the new request asks, even
        // though the caller gets null.
        record.mBudgets[here] = budget;
        return nullptr;
    }
    if (group != 0 && FindBank(0, fileName) >= 0) return nullptr;
    // 2. The least important slot below the request, the first of equals.
    int32_t chosen = -1;
    for (int32_t slot = 0; slot < record.mNumSlots; ++slot) {
        // Strictly below: a bank of the same budget is not displaced by this search.
        if (record.mBudgets[slot] >= budget) continue;
        if (chosen < 0 || record.mBudgets[slot] < record.mBudgets[chosen]) chosen = slot;
    }
    // 3. Nothing below it: slot 0 goes.
    if (chosen < 0) {
        dbAssert(gDebugNPCBudget);
        // A group configured with no slots has not even slot 0 to give up.
        if (record.mNumSlots <= 0) return nullptr;
        chosen = 0;
    }
    if (outBuffer != nullptr) *outBuffer = record.mBuffers[chosen];
    record.mBudgets[chosen] = budget;
    return &record.mSlots[chosen];
}

// The image arrives in one of three ways: from the caller's bytes, from a file read here for a
// load buffer, or through the archive's own Load when there is neither. The third way has no check
// beforehand, so its failure costs the old bank. On false, kept tells the caller whether the old
// bank is still there.
bool cAnimBankManager::LoadIntoSlot(cAnimBankSlot& slot, int32_t group, uint8_t* buffer, uint32_t bufferSize,
                                    int32_t bufferHeap, const char* path, int32_t memoryPool, const void* data,
                                    uint32_t dataSize, bool* kept) {
    *kept = false;
    // A bank for a load buffer, and given bytes, are checked before the old bank goes, so a refused one
    // leaves the slot's bank in place.
    uint8_t* read = nullptr;
    uint32_t size = dataSize;
    if (data != nullptr || buffer != nullptr) {
        if (data == nullptr) {
            // Read through a short-lived block of the main heap: the load buffer's heap has no room beside it.
            read = static_cast<uint8_t*>(cFileSystem::LoadFile(path, MAP_ANIMATION_DATA, 0, MEM_TEMP, 16, &size));
            data = read;
        }
        const char* refusal = nullptr;
        // The order counts: missing data is ruled out before the validation reads it, and the size
        // is compared before anything is copied into the buffer. A bank of exactly the buffer's
        // size fits.
        if (data == nullptr) {
            refusal = "could not be read";
        } else if (buffer != nullptr && size > bufferSize) {
            refusal = "does not fit its load buffer";
        } else if (ValidateBigFileImage(static_cast<const uint8_t*>(data), size, false) == BIG_FILE_VERSION_INVALID) {
            refusal = "is no archive";
        }
        if (refusal != nullptr) {
            dbLog("cAnimBankManager: \"%s\" (%u bytes) %s (load buffer of %u bytes)\n", path != nullptr ? path : "",
                  size, refusal, bufferSize);
            // Null when the bytes were the caller's, so those are left alone; only a block read
            // here is freed.
            delete[] read;
            *kept = true;
            return false;
        }
    }
    // The entries point into the archive that Clear deletes next, so they have to go first.
    RemoveFromIndexes(group, slot.mIndex);
    slot.Clear();
    // The archive object is bookkeeping of the main heap; only the image goes where the caller says.
    // Banks load while a level plays too, when that heap takes no permanent blocks: a top-end one.
    cBigFile* archive = new (MAP_ANIMATION_DATA, 0, MEM_TEMP) cBigFile;
    if (archive == nullptr) {
        delete[] read;
        return false;
    }
    // Attached to the slot before it has loaded, so that the caller's Clear deletes it on each
    // failure below.
    slot.mArchive = archive;
    slot.mHeap = buffer != nullptr ? bufferHeap : memoryPool;
    // Data is null here only if there was neither a buffer nor given bytes, since a failed read
    // has already returned above.
    if (data == nullptr) return archive->Load(path, MAP_ANIMATION_DATA, memoryPool, MEM_PERM);
    uint8_t* image = buffer;
    if (image == nullptr) {
        image = new (MAP_ANIMATION_DATA, memoryPool, MEM_PERM, 16) uint8_t[size > 0 ? size : 1];
        if (image == nullptr) {
            delete[] read;
            return false;
        }
    }
    // The old archive was cleared above, so nothing reads the load buffer while it is overwritten.
    // The caller's bytes are copied and remain the caller's.
    if (size > 0) std::memcpy(image, data, size);
    delete[] read;
    // Only a new block is the archive's own; a refused image is freed by the archive when it owns it.
    return archive->SetBuffer(path, image, size, buffer == nullptr, false);
}

// A channel that does not open simply stays closed, so a bank may carry any subset of the five.
// The channels must be closed on entry for the skipped facial one to count as closed.
void cAnimBankManager::OpenChannels(cAnimBankSlot& slot, uint32_t flags) {
    if (slot.mArchive == nullptr || slot.mArchive->GetNumFiles() <= 0) return;
    for (int32_t channel = 0; channel < NUM_ANIM_BANK_CHANNELS; ++channel) {
        if (channel == FACIAL_CHANNEL && (flags & ANIM_BANK_SKIP_FACIAL) != 0) continue;
        slot.mChannels[channel].Open(*slot.mArchive, ANIM_BANK_CHANNEL_NAMES[channel]);
    }
}

// The entries borrow the name and data pointers of the channel archives, which ties them to the
// life of the slot's channels.
void cAnimBankManager::IndexSlot(const cAnimBankSlot& slot, int32_t group) {
    for (int32_t channel = 0; channel < NUM_ANIM_BANK_CHANNELS; ++channel) {
        cBigFile* archive = slot.mChannels[channel].GetArchive();
        if (archive == nullptr) continue;
        cAnimBankFileInfo& index = mIndexes[channel];
        const int32_t count = archive->GetNumFiles();
        for (int32_t i = 0; i < count; ++i) {
            const char* name = archive->GetFileName(i);
            uint32_t size = 0;
            const uint8_t* data =
                archive->IsFileDataCopied(i) ? nullptr : static_cast<const uint8_t*>(archive->GetFileData(i, &size));
            tAnimation animation;
            // The decoded animation itself is thrown away; the read serves as the check that lets
            // the entry be marked as having its keys checked.
            if (name == nullptr || data == nullptr || !tAnimation::Read(data, size, &animation)) {
                dbLog("Animation bank \"%s\": \"%s\" of \"%s\" is no animation, not indexed\n", slot.GetName(),
                      name != nullptr ? name : "", ANIM_BANK_CHANNEL_NAMES[channel]);
                continue;
            }
            tAnimBankEntry entry;
            // Stored as signed, and the lookups convert their unsigned hash in the same way:
            // 0xFFFFFFFE becomes -2 on both sides.
            entry.mNameHash = static_cast<int32_t>(HashName(name));
            entry.mName = name;
            entry.mData = data;
            entry.mSize = size;
            entry.mGroup = group;
            entry.mSlot = slot.mIndex;
            entry.mKeysChecked = true;
            // A full index asserts for each animation it leaves out.
            if (!index.Add(entry)) continue;
        }
        // Sorted once per archive, after its last entry; until then Find would not work on this
        // index.
        index.Sort();
    }
}

void cAnimBankManager::RemoveFromIndexes(int32_t group, int32_t slot) {
    for (cAnimBankFileInfo& index : mIndexes) index.RemoveSlot(group, slot);
}

bool cAnimBankManager::Load(const char* path, int32_t group, uint32_t flags, int32_t budget, int32_t memoryPool,
                            int32_t* outSlot, const void* data, uint32_t dataSize, cAnimBankSlot* slot) {
    if (!IsValidGroup(group) || path == nullptr) return false;
    tGroup& record = mGroups[group];
    void* buffer = nullptr;
    // The slot choice writes the request's budget; a refused bank gives its slot the old one back.
    int32_t previous[MAX_BANKS_PER_GROUP];
    std::memcpy(previous, record.mBudgets, sizeof(previous));
    if (slot != nullptr) {
        const int32_t index = slot->mIndex;
        // Comparing addresses catches a slot of another group: slot 4 of group 3 is not mSlots[4]
        // of group 6.
        if (slot != &record.mSlots[index] || index >= record.mNumSlots) {
            dbLog("cAnimBankManager::Load(%s): the slot is not one of group %d\n", path, group);
            return false;
        }
        buffer = record.mBuffers[index];
    } else {
        slot = AllocateSlot(path, group, &buffer, budget);
    }
    // Written before the load is tried, so it names the slot even when the load then fails; it
    // stays untouched when no slot was chosen.
    if (slot != nullptr && outSlot != nullptr) *outSlot = slot->mIndex;
    dbLog("cAnimBankManager::Load(%s)\n", path);
    // Also reached when the bank is already loaded, so false does not always mean that its
    // animations are missing.
    if (slot == nullptr) return false;
    bool kept = false;
    if (!LoadIntoSlot(*slot, group, static_cast<uint8_t*>(buffer), record.mBufferSize, record.mBufferHeap, path,
                      memoryPool, data, dataSize, &kept)) {
        if (kept) {
            // If the slot's bank had budget 1 and this request 5, AllocateSlot has already written
            // 5; the bank that stayed gets its 1 back.
            record.mBudgets[slot->mIndex] = previous[slot->mIndex];
            return false;
        }
        // A bank that did not load leaves a free slot, not one that looks taken.
        dbLog("cAnimBankManager::Load(%s): the bank could not be read\n", path);
        slot->Clear();
        record.mBudgets[slot->mIndex] = -1;
        return false;
    }
    // Channels come before the index, because IndexSlot walks the channel archives that are open.
    OpenChannels(*slot, flags);
    IndexSlot(*slot, group);
    return true;
}

// Entries and channels are dropped before the new file is read, so unlike in the form above a
// refused file costs the slot its old bank.
bool cAnimBankManager::Load(const char* path, int32_t group, uint32_t flags, int32_t slotIndex, int32_t memoryPool) {
    dbLog("cAnimBankManager::Load(%s)\n", path != nullptr ? path : "");
    cAnimBankSlot* slot = GetSlot(group, slotIndex);
    if (slot == nullptr || path == nullptr) return false;
    tGroup& record = mGroups[group];
    RemoveFromIndexes(group, slotIndex);
    slot->CloseChannels();
    cBigFile* archive = slot->mArchive;
    // An empty slot has nothing to read again, and that counts as success.
    if (archive == nullptr) return true;
    bool read = false;
    uint8_t* buffer = record.mBuffers[slotIndex];
    // An image in the load buffer means the bank is replaced within that buffer, under its size
    // limit; otherwise the archive reloads itself.
    if (buffer != nullptr && archive->GetImage() == buffer) {
        // Not looked at afterwards: the channels are already closed, so a refusal ends like any
        // other failure.
        bool kept = false;
        read = LoadIntoSlot(*slot, group, buffer, record.mBufferSize, record.mBufferHeap, path, memoryPool, nullptr, 0,
                            &kept);
    } else {
        read = archive->ReloadInPlace(path);
    }
    if (!read) {
        // The old bank is gone with its channels: the slot is left free rather than holding a name it lost.
        dbLog("cAnimBankManager::Load(%s): the bank could not be read again\n", path);
        slot->Clear();
        record.mBudgets[slotIndex] = -1;
        return false;
    }
    OpenChannels(*slot, flags);
    IndexSlot(*slot, group);
    return true;
}

bool cAnimBankManager::Load(tAnimBankLoadRequest& request) {
    const char* name = request.mScriptName != nullptr ? request.mScriptName : "";
    void* buffer = nullptr;
    tGroup& record = mGroups[ASYNC_GROUP];
    int32_t previous[MAX_BANKS_PER_GROUP];
    std::memcpy(previous, record.mBudgets, sizeof(previous));
    // With budget 0 this takes a slot whose budget is negative, normally a free one, and otherwise
    // slot 0.
    cAnimBankSlot* slot = AllocateSlot(name, ASYNC_GROUP, &buffer, 0);
    dbLog("cAnimBankManager::Load Async script:(%s)\n", name);
    uint8_t* data = request.mData;
    // From here the block belongs to this method, and each way out either frees it or hands it to
    // the archive. Clearing the request's pointer keeps its holder from freeing the block again.
    request.mData = nullptr;
    if (slot == nullptr) {
        delete[] data;
        return false;
    }
    // A completion that does not fit the buffer or is no archive is refused before the slot's bank goes.
    const char* refusal = nullptr;
    if (data == nullptr) {
        refusal = "no data";
    } else if (buffer != nullptr && request.mSize > record.mBufferSize) {
        refusal = "does not fit the load buffer";
    } else if (ValidateBigFileImage(data, request.mSize, false) == BIG_FILE_VERSION_INVALID) {
        refusal = "is no archive";
    }
    if (refusal != nullptr) {
        dbLog("cAnimBankManager::Load Async script:(%s): %u bytes, %s\n", name, request.mSize, refusal);
        delete[] data;
        record.mBudgets[slot->mIndex] = previous[slot->mIndex];
        return false;
    }
    // A bank this replaces may have been indexed by the other forms; its entries go before its memory.
    RemoveFromIndexes(ASYNC_GROUP, slot->mIndex);
    slot->Clear();
    slot->mArchive = new (MAP_ANIMATION_DATA, 0, MEM_PERM) cBigFile;
    bool attached = false;
    if (slot->mArchive != nullptr) {
        if (buffer != nullptr) {
            std::memcpy(buffer, data, request.mSize);
            slot->mHeap = record.mBufferHeap;
            attached = slot->mArchive->SetBuffer(name, buffer, request.mSize, false, false);
            // The archive reads the copy in the load buffer, so the delivered block is no longer
            // needed whether or not the attach worked.
            delete[] data;
        } else {
            // The archive takes the block over, and frees it even when it refuses it.
            attached = slot->mArchive->SetBuffer(name, data, request.mSize, true, false);
        }
    } else {
        delete[] data;
    }
    if (!attached) {
        slot->Clear();
        record.mBudgets[slot->mIndex] = -1;
        return false;
    }
    OpenChannels(*slot, 0);
    return true;
}

int32_t cAnimBankManager::FindBank(int32_t group, const char* fileName) const {
    if (!IsValidGroup(group) || fileName == nullptr) return -1;
    const tGroup& record = mGroups[group];
    // Looks at the counted slots only, and the first match wins.
    for (int32_t slot = 0; slot < record.mNumSlots; ++slot) {
        const char* name = record.mSlots[slot].GetName();
        if (name != nullptr && CompareTextNoCase(name, fileName, 0) == 0) return slot;
    }
    return -1;
}

// Accepts any of the 32 places, beyond the group's count too, which UnloadAll depends on. An empty
// slot passes through without effect, and the load buffer stays for the next bank.
void cAnimBankManager::UnloadBank(int32_t group, int32_t slot) {
    if (!IsValidGroup(group) || slot < 0 || slot >= MAX_BANKS_PER_GROUP) return;
    RemoveFromIndexes(group, slot);
    mGroups[group].mSlots[slot].Clear();
    mGroups[group].mBudgets[slot] = -1;
}

void cAnimBankManager::UnloadGroup(int32_t group) {
    if (!IsValidGroup(group)) return;
    for (int32_t slot = 0; slot < mGroups[group].mNumSlots; ++slot) UnloadBank(group, slot);
}

void cAnimBankManager::UnloadBankByName(const char* fileName) {
    const int32_t slot = FindBank(SURVIVOR_GROUP, fileName);
    if (slot >= 0) UnloadBank(SURVIVOR_GROUP, slot);
}

void cAnimBankManager::UnloadAll(bool freeBuffers) {
    for (int32_t group = 0; group < NUM_BANK_GROUPS; ++group) {
        // Every slot, not only the counted ones: a count may have shrunk since a bank was loaded.
        for (int32_t slot = 0; slot < MAX_BANKS_PER_GROUP; ++slot) UnloadBank(group, slot);
    }
    // Last, because archives without an image of their own read from these buffers until they are
    // deleted.
    if (freeBuffers) FreeBuffers();
}

cAnimBankSlot* cAnimBankManager::GetSlot(int32_t group, int32_t slot) {
    // The limit is the configured count, whereas GetBudget and GetLoadBuffer accept all 32 places.
    if (!IsValidGroup(group) || slot < 0 || slot >= mGroups[group].mNumSlots) return nullptr;
    return &mGroups[group].mSlots[slot];
}

const cAnimBankSlot* cAnimBankManager::GetSlot(int32_t group, int32_t slot) const {
    if (!IsValidGroup(group) || slot < 0 || slot >= mGroups[group].mNumSlots) return nullptr;
    return &mGroups[group].mSlots[slot];
}

cAnimBankSlot* cAnimBankManager::FindFreeSlot(int32_t group) {
    if (!IsValidGroup(group)) return nullptr;
    for (int32_t slot = 0; slot < mGroups[group].mNumSlots; ++slot) {
        if (mGroups[group].mSlots[slot].IsEmpty()) return &mGroups[group].mSlots[slot];
    }
    return nullptr;
}

bool cAnimBankManager::IsGroupInUse(int32_t group) const {
    if (!IsValidGroup(group)) return false;
    for (int32_t slot = 0; slot < mGroups[group].mNumSlots; ++slot) {
        if (!mGroups[group].mSlots[slot].IsEmpty()) return true;
    }
    return false;
}

// Unloads nothing: the banks stay loaded and findable, but each now ranks like a free slot, so the
// next requests replace them from slot 0 upwards.
void cAnimBankManager::ResetBudgets(int32_t group) {
    if (!IsValidGroup(group)) return;
    for (int32_t& budget : mGroups[group].mBudgets) budget = -1;
}

int32_t cAnimBankManager::GetBudget(int32_t group, int32_t slot) const {
    if (!IsValidGroup(group) || slot < 0 || slot >= MAX_BANKS_PER_GROUP) return -1;
    return mGroups[group].mBudgets[slot];
}

int32_t cAnimBankManager::GetNumSlots(int32_t group) const {
    return IsValidGroup(group) ? mGroups[group].mNumSlots : 0;
}

const void* cAnimBankManager::GetLoadBuffer(int32_t group, int32_t slot) const {
    if (!IsValidGroup(group) || slot < 0 || slot >= MAX_BANKS_PER_GROUP) return nullptr;
    return mGroups[group].mBuffers[slot];
}

void cAnimBankManager::GetHalfSlotRange(int32_t index, int32_t* first, int32_t* end) {
    int32_t a = 0;
    // Twice 14 is 28, so slots 28 to 31 lie outside each of these ranges.
    int32_t b = 2 * NUM_HALF_SLOTS;
    if (index == 0) {
        b = NUM_HALF_SLOTS;
    } else if (index == 1) {
        a = NUM_HALF_SLOTS;
    }
    if (first != nullptr) *first = a;
    if (end != nullptr) *end = b;
}

int32_t cAnimBankManager::GetBankCount(int32_t group) const {
    if (!IsValidGroup(group)) return 0;
    int32_t count = 0;
    for (int32_t slot = 0; slot < mGroups[group].mNumSlots; ++slot)
        count += mGroups[group].mSlots[slot].GetName() != nullptr ? 1 : 0;
    return count;
}

const cAnimBankSlot* cAnimBankManager::GetBank(int32_t group, int32_t index) const {
    if (!IsValidGroup(group)) return nullptr;
    for (int32_t slot = 0; slot < mGroups[group].mNumSlots; ++slot) {
        if (mGroups[group].mSlots[slot].GetName() == nullptr) continue;
        // Counts down over the occupied slots: with banks in slots 0, 3 and 5, index 1 gives slot
        // 3. A negative index, or one past the last bank, ends in null.
        if (index-- == 0) return &mGroups[group].mSlots[slot];
    }
    return nullptr;
}

const tAnimBankEntry* cAnimBankManager::FindAnimationEntryInBank(int32_t channel, uint32_t nameHash) const {
    if (channel < 0 || channel >= NUM_ANIM_BANK_CHANNELS) return nullptr;
    return mIndexes[channel].Find(static_cast<int32_t>(nameHash));
}

const uint8_t* cAnimBankManager::FindAnimationInBank(int32_t channel, uint32_t nameHash) const {
    // The pointer leads into the loaded bank, so it must not be kept beyond the unloading or
    // replacing of that bank.
    const tAnimBankEntry* entry = FindAnimationEntryInBank(channel, nameHash);
    return entry != nullptr ? entry->mData : nullptr;
}

const char* cAnimBankManager::FindAnimationEntry(int32_t channel, uint32_t nameHash) const {
    const tAnimBankEntry* entry = FindAnimationEntryInBank(channel, nameHash);
    return entry != nullptr ? entry->mName : nullptr;
}

// Tells only whether some index has the hash, not which channel. Banks from the asynchronous load
// are not indexed and so do not count here.
bool cAnimBankManager::FindAnimationAnyBank(uint32_t nameHash) const {
    for (int32_t channel : ANY_BANK_CHANNEL_ORDER) {
        if (mIndexes[channel].Find(static_cast<int32_t>(nameHash)) != nullptr) return true;
    }
    return false;
}
