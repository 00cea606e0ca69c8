// The texture manager: reference-counted texture records shared by name, the override slots, and the
// render object's texture operations over them.
#include "library/renderlib/common/texturemanager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "library/renderlib/common/debugrender.h"
#include "library/renderlib/common/gpuassetcreationhelper.h"
#include "library/renderlib/common/qztimage.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/texturerangeconstants.h"
#include "library/renderlib/common/texturesetmanager.h"
#include "library/renderlib/common/vertexbuffermanager.h"
#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/chartz.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/hash.h"
#include "platform/graphics/graphics.h"

namespace {

constexpr const char* SOURCE = "library/renderlib/common/texturemanager";

// A name as the records store it: cut to 47 characters.
void CutName(const char* name, char (&stored)[tTexture::NAME_LENGTH]) {
    // A null name is stored as the empty string, so lookups and inserts never see a null pointer.
    SafeStrCopy(stored, name != nullptr ? name : "", sizeof(stored));
}

// Works on the cut name, so both inserting and finding must call CutName first. Two names that
// differ only after the cut hash alike, compare equal and count as one name.
int32_t HashStoredName(const char* stored) { return static_cast<int32_t>(HashDataCrc(stored, std::strlen(stored))); }

}  // namespace

// Both registrations pass this manager as their data pointer, and the static callbacks cast it
// back. The destructor has to undo them with the same function and pointer.
cTextureManager::cTextureManager(cSubmitRender& render, int32_t capacity)
    : tBase(capacity, MAP_RENDER, "cTextureManager"), mRender(render) {
    // As many name entries as there are records, because AllocateTexture inserts one entry for
    // each handle.
    mHashList.Reset(GetCapacity(), MAP_RENDER, "Texture Manager Hash List", 0, MEM_PERM);
    mRender.RegisterManagerCallback(OnDeviceLost, 3, this);
    mRender.RegisterDeviceCallback(OnDeviceReset, 1, this);
}

cTextureManager::~cTextureManager() {
    // Each turn gives up one reference of the first live record, so a texture still held three
    // times takes three turns before its handle leaves the table.
    while (GetCount() > 0) {
        const int32_t handle = GetHandleAt(0);
        // A record whose count is already 0 would never leave: give its index back directly.
        if (GetObject(handle).GetRefCount() <= 0) {
            mIndices.Free(static_cast<int16_t>(handle));
            continue;
        }
        ReleaseTexture(handle, true);
    }
    mHashList.Clear();
    // Without these two calls a later device loss or reset would call into a destroyed manager.
    mRender.UnregisterManagerCallback(OnDeviceLost, this);
    mRender.UnregisterDeviceCallback(OnDeviceReset, this);
}

// A record matches when its name is equal and either its masked category equals value, or owner is
// not 0 and equals the record's key. With mask 0 and value 0 every category matches; with all mask
// bits set the category must be exactly value. Returns -1 when nothing matches.
int32_t cTextureManager::FindTexture(const char* name, uint32_t mask, uint32_t value, bool addReference,
                                     uint32_t owner) {
    char stored[tTexture::NAME_LENGTH];
    CutName(name, stored);
    const int32_t hash = HashStoredName(stored);
    // Held until the reference is added, so a ReleaseTexture that takes the lock cannot free the
    // record between finding it and counting it.
    cMutexLock lock(mLock);
    // Entries with equal hashes lie side by side, so the search starts at the first of them and
    // ends at the first other key.
    for (int32_t position = FirstNameEntry(hash); position != -1 && position < mHashList.GetCount(); ++position) {
        const tHashEntry* entry = mHashList.GetItem(position);
        if (entry->mKey != hash) break;
        const int32_t handle = static_cast<int32_t>(entry->mUser);
        const tTexture& texture = GetObject(handle);
        // Equal hashes of different names must not share a texture.
        if (std::strcmp(texture.mName, stored) != 0) continue;
        // A mismatch only moves on to the next entry: the same name may exist once for each of
        // several categories.
        if ((texture.mCategory & mask) != value && (owner == 0 || owner != texture.mKey)) continue;
        if (addReference) AddReference(handle);
        return handle;
    }
    return -1;
}

// Makes a record without looking for an existing one of the same name; a caller that wants sharing
// calls FindTexture first, as CreateTextureFromFile does.
int32_t cTextureManager::AllocateTexture(const char* name, uint32_t category) {
    cMutexLock lock(mLock);
    const int32_t handle = AllocateHandle();
    if (handle == -1) {
        dbAssertFailed(
            "Handle != INVALID_HANDLE && \"Out of texture handles! Increase the number passed to "
            "cSubmitRender::SetMaxTextures()\"",
            SOURCE, __LINE__);
        return -1;
    }
    tTexture& texture = *GetRecord(handle);
    CutName(name, texture.mName);
    texture.mCategory = category;
    // Records are reused, so whatever an earlier texture left in these words must not show
    // through.
    texture.mHWTexture = tHWTexture{};
    texture.mMipCount = 0;
    texture.mKey = 0;
    // The hash comes from the stored, cut name, because RemoveNameEntry later computes it again
    // from that same text.
    mHashList.Insert(HashStoredName(texture.mName), nullptr, static_cast<uint32_t>(handle));
    return handle;
}

// Wherever in a run of equal keys Find lands, this steps back to its start. With keys 3, 7, 7, 7,
// 9 and a hit at position 2, the result is 1. Returns -1 when the hash is not in the list. Takes
// no lock itself; callers hold mLock around the call and the use of the position.
int32_t cTextureManager::FirstNameEntry(int32_t hash) {
    int32_t position = 0;
    if (!mHashList.Find(hash, &position)) return -1;
    while (position > 0 && mHashList.GetItem(position - 1)->mKey == hash) --position;
    return position;
}

// Finds the entry by the record's name but picks it by handle, since other records may share the
// name. The name must therefore still be intact when this runs. If no entry carries the handle
// nothing changes, so a texture whose name was dropped earlier can still be released.
void cTextureManager::RemoveNameEntry(int32_t handle) {
    const int32_t hash = HashStoredName(GetObject(handle).mName);
    for (int32_t position = FirstNameEntry(hash);
         position != -1 && position < mHashList.GetCount() && mHashList.GetItem(position)->mKey == hash; ++position) {
        if (static_cast<int32_t>(mHashList.GetItem(position)->mUser) != handle) continue;
        // Removing shifts the positions behind it, so the loop ends here instead of going on.
        mHashList.RemoveAt(position);
        return;
    }
}

// Gives up one reference and returns how many are left; at 0 the device objects, range constants
// and name go too. Pass takeLock as false only when the caller already holds mLock. A handle of -1
// does nothing and returns 0.
int32_t cTextureManager::ReleaseTexture(int32_t handle, bool takeLock) {
    if (handle == -1) return 0;
    if (takeLock) mLock.Lock();
    // An overridden texture gets its own words back before anything of it is released.
    for (tOverride& slot : mOverrides) {
        if (slot.mHandle != handle) continue;
        if (tTexture* texture = GetRecord(handle)) texture->mHWTexture = slot.mSaved;
        // The slot still counts in mOverrideCount, but its -1 makes RestoreOverrides pass over it,
        // so stale words are not written into a record that may have been reused.
        slot.mHandle = -1;
    }
    int32_t count = 0;
    tTexture* texture = GetRecord(handle);
    if (texture != nullptr && texture->GetRefCount() > 0) {
        count = Release(handle);
        if (count == 0) {
            // The ranges are keyed by handle, so they must go before the handle serves another
            // texture.
            mRender.GetTextureRangeConstants().Remove(handle);
            // Must come before the name is cleared below, because the entry is found through the
            // name's hash.
            RemoveNameEntry(handle);
            // Whoever set this flag has to clear it through ClearNotCompleted before the last
            // reference goes.
            dbAssert(0 == (texture->mHWTexture.mInternalFlag & HWTEXTURE_FLAG_NOT_COMPLETED) &&
                     "We can't release this texture before it's completed");
            texture->mHWTexture.mMultiSampleType = 0;
            mRender.ReleaseDeviceTextureObjects(texture->mHWTexture);
            texture->mName[0] = '\0';
        }
    } else {
        Release(handle);  // asserts: outside the table or already free
    }
    if (takeLock) mLock.Unlock();
    return count;
}

bool cTextureManager::IsValid(int32_t handle) {
    cMutexLock lock(mLock);
    return tBase::IsValid(handle);
}

// Steps through live textures of a category: start with -1 and pass back each result until -1
// returns. A previous of 4 resumes at handle 5. No reference is added, so the result is only as
// lasting as someone else's hold on it.
int32_t cTextureManager::GetNextTexture(int32_t previous, uint32_t mask, uint32_t value) {
    cMutexLock lock(mLock);
    for (int32_t handle = std::max(previous + 1, 0); handle < GetCapacity(); ++handle) {
        // The base class test is named outright because this class's own IsValid would take mLock
        // a second time.
        if (!tBase::IsValid(handle) || GetObject(handle).GetRefCount() <= 0) continue;
        if ((GetObject(handle).mCategory & mask) == value) return handle;
    }
    return -1;
}

void cTextureManager::ForgetTextures(uint32_t mask, uint32_t value) {
    // The draw thread may still show these textures this frame: their names go now, so nothing finds
    // them, and the last reference is released after the next drawn frame.
    cMutexLock lock(mLock);
    for (int32_t handle = 0; handle < GetCapacity(); ++handle) {
        tTexture* texture = GetRecord(handle);
        if (!tBase::IsValid(handle) || texture->GetRefCount() <= 0 || (texture->mCategory & mask) != value) continue;
        // With three references, the loop below drops two at once and the queue gives up the third
        // after one frame. This also takes away references counted by other holders, so after this
        // call they must treat their handles as gone.
        DropName(handle);
        while (texture->GetRefCount() > 1) texture->ReleaseRef();
        mRender.QueueTextureRelease(handle, 1);
    }
}

// Removes the list entry first, because it is found through the name that is cleared next.
// References and device objects are untouched. The caller holds mLock.
void cTextureManager::DropName(int32_t handle) {
    RemoveNameEntry(handle);
    GetRecord(handle)->mName[0] = '\0';
}

// The texture stays usable through its handle, but a later load of the same name no longer finds
// it and makes a new record.
void cTextureManager::ForgetName(int32_t handle) {
    cMutexLock lock(mLock);
    const tTexture* texture = GetRecord(handle);
    if (tBase::IsValid(handle) && texture->GetRefCount() > 0) DropName(handle);
}

// Clears the flag that ReleaseTexture asserts on when the last reference goes.
void cTextureManager::ClearNotCompleted(int32_t handle) {
    cMutexLock lock(mLock);
    if (tTexture* texture = GetRecord(handle)) texture->mHWTexture.mInternalFlag &= ~HWTEXTURE_FLAG_NOT_COMPLETED;
}

// Exchanges what two handles show, while names, categories and reference counts stay with their
// handles. Holders of either handle need no change.
bool cTextureManager::SwapContents(int32_t a, int32_t b) {
    cMutexLock lock(mLock);
    tTexture* first = GetRecord(a);
    tTexture* second = GetRecord(b);
    // A missing record, or the same record twice, leaves everything as it is and still returns
    // true.
    if (first == nullptr || second == nullptr || first == second) return true;
    // Each keeps its own usage and pool: they say how the record was made, not what it shows.
    tHWTexture forFirst = second->mHWTexture;
    tHWTexture forSecond = first->mHWTexture;
    forFirst.mUsage = first->mHWTexture.mUsage;
    forFirst.mPool = first->mHWTexture.mPool;
    forSecond.mUsage = second->mHWTexture.mUsage;
    forSecond.mPool = second->mHWTexture.mPool;
    first->mHWTexture = forFirst;
    second->mHWTexture = forSecond;
    // Mip count and key describe the contents, so they travel with the device words.
    std::swap(first->mMipCount, second->mMipCount);
    std::swap(first->mKey, second->mKey);
    // A residual picture's ranges are found by the handle it is drawn under.
    mRender.GetTextureRangeConstants().Exchange(a, b);
    return true;
}

// Makes target show source's device words until RestoreOverrides. Only the words are copied and no
// reference to source is taken, so source must stay alive while the override lasts. When all slots
// are used, or either texture is not live, the call has no effect.
void cTextureManager::OverrideTexture(int32_t target, int32_t source) {
    if (target == source || mOverrideCount >= MAX_OVERRIDES) return;
    tTexture* texture = GetRecord(target);
    const tTexture* substitute = GetRecord(source);
    if (!texture || !substitute || texture->GetRefCount() <= 0 || substitute->GetRefCount() <= 0) return;
    // Slots fill from the bottom like a stack, which is what lets RestoreOverrides undo them in
    // reverse.
    tOverride& slot = mOverrides[mOverrideCount++];
    slot.mHandle = target;
    // Saved before the overwrite below; this is the only copy of the target's own device words.
    slot.mSaved = texture->mHWTexture;
    texture->mHWTexture = substitute->mHWTexture;
}

void cTextureManager::RestoreOverrides() {
    // Latest first, so a texture overridden twice ends with its own words.
    while (mOverrideCount > 0) {
        // If A is overridden by B and then by C, slot 0 holds A's words and slot 1 holds B's.
        // Undoing slot 1 and then slot 0 leaves A's.
        tOverride& slot = mOverrides[--mOverrideCount];
        if (slot.mHandle == -1) continue;  // released meanwhile: restored then
        if (tTexture* texture = GetRecord(slot.mHandle)) texture->mHWTexture = slot.mSaved;
        slot.mHandle = -1;
    }
}

// Returns 0 both for a handle that is not live and for a live texture without a device object.
uint32_t cTextureManager::GetDeviceTexture(int32_t texture) const {
    const tTexture* record = GetRecord(texture);
    return record && record->GetRefCount() > 0 ? record->mHWTexture.mDeviceTexture : 0;
}

// ---- Reports ----

void cTextureManager::PrintTexture(int32_t handle) const {
    const tTexture& texture = GetObject(handle);
    dbPrintf("<%4d>  %4d x %4d  %-13s  %s\n", handle, texture.mHWTexture.mWidth, texture.mHWTexture.mHeight,
             GetTextureFormatName(texture.mHWTexture.mFormat), texture.mName);
}

void cTextureManager::PrintTextureList() const {
    for (int32_t position = 0; position < GetCount(); ++position) PrintTexture(GetHandleAt(position));
}

bool cTextureManager::WriteTextureFile(const char* fileName) const {
    // Only the name given, where the caller points: never a folder outside the game's own.
    if (fileName == nullptr || fileName[0] == '\0') return false;
    const char* path = fileName;
    cTextOutputFile file;
    if (!file.Open(path)) {
        dbPrintf("The texture list could not be written to %s\n", path);
        return false;
    }
    static constexpr char HEADER[] = "Handle,Name,Width,Height,Format,Size,Address,Heap,Pool\n";
    // The length leaves out the terminating zero, which does not belong in the text file.
    bool written = file.Write(HEADER, sizeof(HEADER) - 1);
    for (int32_t handle = 0; handle < GetCapacity(); ++handle) {
        const tTexture& texture = GetObject(handle);
        if (texture.GetRefCount() <= 0) continue;
        char line[256];
        // snprintf returns the length the full text would have had, so the write below is limited
        // to the 255 characters that the buffer can hold.
        const int length = std::snprintf(line, sizeof(line), "%d,%s,%d,%d,%s,%d,0x%08X,%d,%d\n", handle, texture.mName,
                                         texture.mHWTexture.mWidth, texture.mHWTexture.mHeight,
                                         GetTextureFormatName(texture.mHWTexture.mFormat), 0, 0u, 0, 3);
        // The write stands before the && so that later lines are still tried after one fails,
        // while written remembers the failure.
        written = file.Write(line, static_cast<uint32_t>(std::min<int>(length, sizeof(line) - 1))) && written;
    }
    // Close is evaluated first, so the file is closed even when a write has failed.
    return file.Close() && written;
}

// Called when a texture cannot be created or locked: it checks the heap and the buffer and texture
// tables, then lists the live textures to show what was in use.
void cTextureManager::RunResourceCheck() const {
    cMemSystem::CheckHeap(0);
    if (cVertexBufferManager* buffers = mRender.GetVertexBufferManager()) buffers->Validate();
    if (cIndexBufferManager* buffers = mRender.GetIndexBufferManager()) buffers->Validate();
    Validate();
    PrintTextureList();
}

// Only default-pool textures lose their device objects, since Direct3D 9 cannot reset a device
// while such resources exist. Records, names and references remain, so handles held elsewhere stay
// usable for OnDeviceReset.
void cTextureManager::OnDeviceLost(bool, void* data) {
    auto* manager = static_cast<cTextureManager*>(data);
    for (int32_t position = 0; position < manager->GetCount(); ++position) {
        tTexture* texture = manager->GetRecord(manager->GetHandleAt(position));
        if (texture == nullptr || texture->mHWTexture.mPool != graphics::D3DPOOL_DEFAULT) continue;
        manager->mRender.ReleaseDeviceTextureObjects(texture->mHWTexture);
    }
}

// The counterpart of OnDeviceLost: it picks records by the same pool test and makes their
// resources again under the same handles.
void cTextureManager::OnDeviceReset(void* data) {
    auto* manager = static_cast<cTextureManager*>(data);
    for (int32_t position = 0; position < manager->GetCount(); ++position) {
        tTexture* texture = manager->GetRecord(manager->GetHandleAt(position));
        if (texture == nullptr || texture->mHWTexture.mPool != graphics::D3DPOOL_DEFAULT) continue;
        manager->mRender.RecreateTextureResources(manager->GetHandleAt(position));
    }
}

// ---- The render object's texture operations ----

namespace {

// As a mask for FindTexture this demands an exact category match.
constexpr uint32_t ALL_CATEGORIES = 0xFFFFFFFFu;

// The missing texture made here when "data/system/missing.qzt" cannot be read: 8 x 8 A8R8G8B8 in
// magenta and black squares of 4, so that a texture that did not load is plain to see.
constexpr int32_t BUILT_IN_MISSING_SIZE = 8;
// The texels follow the header and a single surface entry, as there is one face and one level.
constexpr size_t BUILT_IN_MISSING_DATA = QZT_HEADER_BYTES + QZT_SURFACE_ENTRY_BYTES;
constexpr size_t BUILT_IN_MISSING_BYTES = BUILT_IN_MISSING_DATA + BUILT_IN_MISSING_SIZE * BUILT_IN_MISSING_SIZE * 4;

// Writes the low byte first whatever the machine's order. Magenta 0xFFFF00FF becomes FF 00 FF FF,
// which is blue, green, red, alpha.
void PutWord(uint8_t* bytes, uint32_t value) {
    for (int32_t i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Builds a complete image in memory that goes through the same ReadQztImage checks as a loaded
// file.
void MakeBuiltInMissingImage(uint8_t (&image)[BUILT_IN_MISSING_BYTES]) {
    // Everything not set below relies on being zero.
    std::memset(image, 0, sizeof(image));
    image[1] = image[2] = 1;
    image[4] = image[6] = BUILT_IN_MISSING_SIZE;
    image[8] = 0;  // A8R8G8B8
    image[10] = 1;
    image[11] = 32;
    PutWord(image + 16, QZT_HEADER_BYTES);
    PutWord(image + 20, QZT_NONE);
    // The single surface entry: the offset of its texels, then their length of 8 * 8 * 4 = 256
    // bytes.
    PutWord(image + QZT_HEADER_BYTES, BUILT_IN_MISSING_DATA);
    PutWord(image + QZT_HEADER_BYTES + 4, BUILT_IN_MISSING_SIZE * BUILT_IN_MISSING_SIZE * 4);
    PutWord(image + QZT_HEADER_BYTES + 8, QZT_NONE);
    // The parity of the square's column plus row picks the colour: (0,0) gives 0 and magenta,
    // (4,0) gives 1 and black, (4,4) gives 2 and magenta again.
    for (int32_t y = 0; y < BUILT_IN_MISSING_SIZE; ++y)
        for (int32_t x = 0; x < BUILT_IN_MISSING_SIZE; ++x)
            PutWord(image + BUILT_IN_MISSING_DATA + 4 * (y * BUILT_IN_MISSING_SIZE + x),
                    ((x / 4 + y / 4) & 1) ? 0xFF000000u : 0xFFFF00FFu);
}

// The first entry must stay the missing texture, because LoadSystemTextures takes the fallback
// from slot 0. The second names the same file, so once that file has loaded, slot 1 finds its
// record by name and holds a second reference to it.
constexpr const char* SYSTEM_TEXTURE_PATHS[cSubmitRender::NUM_SYSTEM_TEXTURES] = {
    "data/system/missing.qzt", "data/system/missing.qzt", "data/system/trans100.qzt", "data/system/trans50.qzt",
    "data/system/trans25.qzt", "data/system/trans12.qzt", "data/system/trans0.qzt",
};

// The queued upload of a deferred texture: the image was checked at creation and stays valid until
// the queue has run (its free is queued behind the upload).
void RunQueuedTextureUpload(void* render, const uintptr_t* arguments) {
    // The arguments are in the order CreateDeviceTexture queued them: handle, image address, image
    // size.
    auto* self = static_cast<cSubmitRender*>(render);
    tQztImage image;
    const char* reason = nullptr;
    // The image is parsed again because the description made at creation was a local variable
    // there; only the block's address and size went into the queue.
    if (!ReadQztImage(reinterpret_cast<const void*>(arguments[1]), static_cast<size_t>(arguments[2]), &image, &reason))
        return;
    self->UploadTextureLevels(static_cast<int32_t>(arguments[0]), image);
}

// Every failed load hands out the missing texture with a reference of its own, so callers release
// it like any other texture. While no missing texture exists, -1 passes through uncounted.
int32_t WithMissingReference(cTextureManager* manager, int32_t missing) {
    if (manager != nullptr && missing != -1) manager->AddReference(missing);
    return missing;
}

// A loaded image block goes once its texture no longer needs it: behind a queued upload, or now. File
// and archive loads fall back to the system allocator when no game heap serves them.
void FreeLoadedImage(void* block, uint32_t flags) {
    // The flag decides, not whether an upload was really queued, so the block of a refused image
    // or of a texture uploaded at once also goes through the queue.
    if (flags & TEXTURE_FLAG_DEFERRED)
        GetGPUAssetCreationHelper().QueueFree(block);
    else
        cMemSystem::FreeAnyAddress(block);
}

}  // namespace

void cSubmitRender::GetFileBaseName(const char* path, char* name, int32_t size) {
    // The set names' reduction, cut to what a texture record stores.
    GetFileBaseNameNoPath(path, name, std::min(size, tTexture::NAME_LENGTH));
}

// Adds no reference, unlike the failed loads that return the same handle.
int32_t cSubmitRender::GetMissingTexture() const { return mMissingTexture; }

int32_t cSubmitRender::LoadTexture(const char* path, eMemAnalysisPool pool, uint32_t category, uint32_t flags) {
    return LoadTextureFrom(nullptr, path, pool, category, flags);
}

int32_t cSubmitRender::LoadTextureFromArchive(const cBigFile& archive, const char* path, eMemAnalysisPool pool,
                                              uint32_t category, uint32_t flags) {
    return LoadTextureFrom(&archive, path, pool, category, flags);
}

// Tries an existing record of that name and category first, then a loose file, then an archive,
// and at last falls back to the missing texture. Whatever handle comes back carries a reference
// for the caller, except -1.
int32_t cSubmitRender::LoadTextureFrom(const cBigFile* archive, const char* path, eMemAnalysisPool pool,
                                       uint32_t category, uint32_t flags) {
    cTextureManager* manager = GetTextureManager();
    if (manager == nullptr) return -1;
    char name[tTexture::NAME_LENGTH];
    GetFileBaseName(path, name, sizeof(name));
    // Looked up by base name before anything is read, so two paths with the same base name and
    // category share whichever texture was loaded first.
    const int32_t found = manager->FindTexture(name, ALL_CATEGORIES, category, true, 0);
    if (found != -1) return found;
    const int32_t heap = cMemSystem::GetResourceHeap(RENDER_TEXTURE_HEAP_STACK);
    const uint32_t mode = cMemSystem::GetResourceHeapMode(RENDER_TEXTURE_HEAP_STACK);
    void* block = nullptr;
    uint32_t size = 0;
    const char* entry = path;
    // A loose file wins over the streamed archive. If it exists but fails to load, the archive is
    // not tried and the missing texture is returned.
    if (archive == nullptr && path != nullptr && cFileSystem::DoesFileExist(path, false)) {
        block = cFileSystem::LoadFile(path, pool, heap, mode, 128, &size);
    } else if (archive == nullptr && path != nullptr && mStreamedAssetsArchive != nullptr) {
        archive = mStreamedAssetsArchive;
        // The streamed archive is searched by file name alone, while an archive given by the
        // caller is searched with the path as passed.
        entry = cFileSystem::GetFilenameWithoutPath(path);
    }
    int32_t index = -1;
    if (block == nullptr && archive != nullptr && entry != nullptr && archive->FindFile(entry, &index))
        block = const_cast<cBigFile*>(archive)->LoadFileData(index, &size, pool, heap, mode, 128, nullptr, false);
    if (block == nullptr) return WithMissingReference(manager, mMissingTexture);
    const int32_t handle = CreateTextureFromFile(block, size, name, pool, category, flags);
    // Freed on success and on failure alike, as CreateTextureFromFile never takes the block over.
    FreeLoadedImage(block, flags);
    return handle;
}

// The image stays the caller's. With TEXTURE_FLAG_DEFERRED it must remain valid until the queued
// upload has run, because only its address is queued.
int32_t cSubmitRender::CreateTextureFromFile(const void* image, size_t size, const char* name, eMemAnalysisPool pool,
                                             uint32_t category, uint32_t flags) {
    cTextureManager* manager = GetTextureManager();
    if (manager == nullptr) return -1;
    if (!HasQztSignature(image, size)) return WithMissingReference(manager, mMissingTexture);
    tQztImage read;
    const char* reason = nullptr;
    if (!ReadQztImage(image, size, &read, &reason)) {
        dbPrintf("Texture %s refused: %s\n", name != nullptr ? name : "", reason);
        return WithMissingReference(manager, mMissingTexture);
    }
    // Sharing by key lets a record of the same name but another category be reused when its key
    // equals the image's; 0 turns that route off.
    const uint32_t owner = (flags & TEXTURE_FLAG_SHARE_BY_KEY) ? read.mKey : 0;
    const int32_t found = manager->FindTexture(name, ALL_CATEGORIES, category, true, owner);
    if (found != -1) return found;
    const int32_t handle = manager->AllocateTexture(name, category);
    if (handle == -1) return WithMissingReference(manager, mMissingTexture);
    if (!CreateDeviceTexture(handle, read, pool, flags)) {
        // Nothing may draw or upload into a record without its device texture.
        manager->ReleaseTexture(handle, true);
        return WithMissingReference(manager, mMissingTexture);
    }
    return handle;
}

// Takes the buffer over and frees it even if no texture could be made, unless
// TEXTURE_FLAG_KEEP_IMAGE is set. A caller that combines that flag with a deferred upload must
// keep the buffer until the queue has run.
int32_t cSubmitRender::CreateTextureFromBuffer(void* image, size_t size, const char* name, eMemAnalysisPool pool,
                                               uint32_t category, uint32_t flags) {
    if (image == nullptr) return WithMissingReference(GetTextureManager(), mMissingTexture);
    const int32_t handle = CreateTextureFromFile(image, size, name, pool, category, flags);
    if (!(flags & TEXTURE_FLAG_KEEP_IMAGE)) FreeLoadedImage(image, flags);
    return handle;
}

bool cSubmitRender::CreateDeviceTexture(int32_t handle, const tQztImage& image, eMemAnalysisPool, uint32_t flags) {
    cTextureManager* manager = GetTextureManager();
    tTexture* texture = manager != nullptr ? manager->GetRecord(handle) : nullptr;
    if (texture == nullptr) return false;
    tHWTexture& hardware = texture->mHWTexture;
    // Must precede the reset of the words below, which would otherwise lose the identifiers of
    // objects still held.
    ReleaseDeviceTextureObjects(hardware);
    hardware = tHWTexture{};
    hardware.mFormat = image.mFormat;
    hardware.mWidth = image.mWidth;
    hardware.mHeight = image.mHeight;
    // Managed textures are kept by Direct3D across a device reset, so OnDeviceLost and
    // OnDeviceReset pass over them.
    hardware.mPool = graphics::D3DPOOL_MANAGED;
    hardware.mCube = image.mCube;
    hardware.mLevels = image.mMipCount;
    texture->mKey = image.mKey;
    texture->mMipCount = image.mMipCount;
    // Added before the device texture is made; if that fails, the caller's ReleaseTexture removes
    // the ranges again with the record.
    if (image.mFormat == 31) GetTextureRangeConstants().Add(image.mRangeConstants, handle);
    // Palette textures have no palette to be drawn with: no device makes them.
    const int32_t format = image.mFormat == 5 ? 0 : TextureFormatToD3DFormat(image.mFormat);
    // A format of 0 is tested first, so creation is not attempted for a format without a device
    // counterpart.
    if (format == 0 || !CreateDeviceTextureResources(hardware, texture->mName)) {
        manager->RunResourceCheck();
        dbPrintf("%4d x %4d  %s  %s\n", image.mWidth, image.mHeight, texture->mName,
                 format == 0 ? "D3DERR_INVALIDCALL" : "E_FAIL");
        dbAssertFailed("ERROR: Couldn't create texture.", "library/renderlib/common/texturemanager", __LINE__);
        return false;
    }
    if (flags & TEXTURE_FLAG_DEFERRED) {
        cGpuAssetCreationHelper::tEvent event;
        event.mKind = cGpuAssetCreationHelper::EVENT_TEXTURE_UPLOAD;
        event.mArguments[0] = static_cast<uintptr_t>(handle);
        event.mArguments[1] = reinterpret_cast<uintptr_t>(image.mImage);
        event.mArguments[2] = image.mImageSize;
        // The handler is set before the event is queued, so it is in place whenever the event
        // runs.
        GetGPUAssetCreationHelper().SetTextureUpload(RunQueuedTextureUpload, this);
        // A full queue must not leave the texture without contents: upload now instead.
        if (GetGPUAssetCreationHelper().Queue(event)) return true;
    }
    UploadTextureLevels(handle, image);
    return true;
}

// Gives back the surfaces before the texture. The identifiers become 0 even without a device, so
// calling this again on the same words releases nothing twice.
void cSubmitRender::ReleaseDeviceTextureObjects(tHWTexture& hardware) {
    graphics::cDevice* device = GetDevice();
    for (uint32_t* object : {&hardware.mMultiSampleSurface, &hardware.mSurface, &hardware.mDeviceTexture}) {
        if (*object != 0 && device) device->Release(*object);
        *object = 0;
    }
}

// Copies each level and face of the image into the device texture. Returns quietly when the record
// has no device texture, which can happen if it was released before its queued upload ran.
void cSubmitRender::UploadTextureLevels(int32_t handle, const tQztImage& image) {
    cTextureManager* manager = GetTextureManager();
    graphics::cDevice* device = GetDevice();
    const tTexture* texture = manager != nullptr ? manager->GetRecord(handle) : nullptr;
    if (texture == nullptr || device == nullptr || texture->mHWTexture.mDeviceTexture == 0) return;
    const graphics::tObject object = texture->mHWTexture.mDeviceTexture;
    const int32_t faces = image.mCube ? QZT_CUBE_FACES : 1;
    for (int32_t level = 0; level < image.mMipCount; ++level) {
        const tQztLevelCopy copy =
            GetQztLevelCopy(image.mFormat, image.mWidth, image.mHeight, image.mBitsPerTexel, level);
        const auto mip = static_cast<uint32_t>(level);
        // R8G8B8 files hold three bytes a texel; the device's X8R8G8B8 texels have four.
        const bool widen = image.mFormat == 1;
        // A row of 5 texels takes 15 bytes in the file and 15 / 3 * 4 = 20 on the device.
        const uint32_t lockedRowBytes = widen ? copy.mRowBytes / 3 * 4 : copy.mRowBytes;
        for (int32_t face = 0; face < faces; ++face) {
            // Surfaces are stored level by level with all faces of a level together: face 2 of
            // level 1 in a cube is 1 * 6 + 2 = 8.
            const tQztSurface surface = image.GetSurface(level * faces + face);
            int32_t pitch = 0;
            auto* locked = static_cast<uint8_t*>(
                image.mCube ? device->LockCubeTexture(object, static_cast<uint32_t>(face), mip, 0, &pitch)
                            : device->LockTexture(object, mip, 0, &pitch));
            // A pitch shorter than a row would make each row overwrite the next and the last one
            // run past the surface, so such a level is reported and not copied.
            if (locked == nullptr || pitch < 0 || static_cast<uint32_t>(pitch) < lockedRowBytes) {
                manager->RunResourceCheck();
                dbPrintf("Texture %s: level %d face %d could not be locked for its upload\n", texture->mName, level,
                         face);
            } else {
                // Source rows are tight; the device's rows step by its pitch.
                for (uint32_t row = 0; row < copy.mRows; ++row) {
                    // With 20-byte rows and a pitch of 32, row 3 is read at byte 60 and written at
                    // byte 96.
                    uint8_t* to = locked + static_cast<size_t>(row) * static_cast<uint32_t>(pitch);
                    const uint8_t* from = surface.mData + static_cast<size_t>(row) * copy.mRowBytes;
                    if (!widen) {
                        std::memcpy(to, from, copy.mRowBytes);
                        continue;
                    }
                    for (uint32_t texel = 0; texel < copy.mRowBytes / 3; ++texel) {
                        std::memcpy(to + 4 * texel, from + 3 * texel, 3);
                        // The fourth byte has no source in the file and is set to full.
                        to[4 * texel + 3] = 0xFF;
                    }
                }
            }
            // Only a failed lock skips the unlock; a level locked with too small a pitch must
            // still be unlocked.
            if (locked == nullptr) continue;
            if (image.mCube)
                device->UnlockCubeTexture(object, static_cast<uint32_t>(face), mip);
            else
                device->UnlockTexture(object, mip);
        }
    }
}

void cSubmitRender::AddTextureReference(int32_t handle) {
    if (handle != -1 && GetTextureManager()) GetTextureManager()->AddReference(handle);
}

// Adds no reference, so the handle lasts only as long as another holder keeps the texture.
int32_t cSubmitRender::FindTexture(const char* name, uint32_t mask, uint32_t value) {
    cTextureManager* manager = GetTextureManager();
    return manager != nullptr ? manager->FindTexture(name, mask, value, false, 0) : -1;
}

// Clears the caller's handle first, so the same variable cannot release twice. With frames above 0
// the release is queued and the result is 0 whatever the count; otherwise the result is the number
// of references left.
int32_t cSubmitRender::ReleaseTexture(int32_t* handle, int32_t frames) {
    if (handle == nullptr) return 0;
    const int32_t texture = *handle;
    *handle = -1;
    if (frames > 0 && texture != -1) {
        QueueTextureRelease(texture, frames);
        return 0;
    }
    cTextureManager* manager = GetTextureManager();
    return manager != nullptr ? manager->ReleaseTexture(texture, true) : 0;
}

int32_t cSubmitRender::ReleaseTextureByName(const char* path, uint32_t mask, uint32_t value) {
    char name[tTexture::NAME_LENGTH];
    GetFileBaseName(path, name, sizeof(name));
    // The lookup adds no reference, so the release below gives up one that was already held, on
    // behalf of whoever loaded the texture.
    int32_t handle = FindTexture(name, mask, value);
    if (handle != -1) ReleaseTexture(&handle, 1);
    return 0;
}

void cSubmitRender::ClearTextureNotCompleted(int32_t handle) {
    if (cTextureManager* manager = GetTextureManager()) manager->ClearNotCompleted(handle);
}

void cSubmitRender::ResolveTextureReference(tTextureReference& reference, const char* ownerName) {
    cTextureManager* manager = GetTextureManager();
    if (manager == nullptr) return;
    if (reference.mName[0] == '\0') {
        reference.mHandle = WithMissingReference(manager, mMissingTexture);
        return;
    }
    // Mask 0 with value 0 accepts a texture of any category; only when none has the name is one
    // loaded, under category 0.
    int32_t handle = manager->FindTexture(reference.mName, 0, 0, true, 0);
    if (handle == -1) {
        handle = LoadTexture(reference.mName, MAP_RENDER_PARTICLES, 0, 0);
        // The missing texture is expected at handle 0, and LoadSystemTextures prints a line when
        // it got another.
        if (handle == 0)
            dbPrintf("WARNING: Missing texture %s, referenced by %s\n", reference.mName,
                     ownerName != nullptr ? ownerName : "");
    }
    // The reference now owns one count on the texture, which its holder has to give back.
    reference.mHandle = handle;
}

bool cSubmitRender::SwapTextureContents(int32_t a, int32_t b) {
    cTextureManager* manager = GetTextureManager();
    return manager == nullptr || manager->SwapContents(a, b);
}

// The mask's size and alpha decide which texels change, and x and y place its top left corner in
// the destination. Parts that fall outside the destination or the source are left out.
void cSubmitRender::BlendTextureRegion(int32_t destination, int32_t source, int32_t mask, int32_t x, int32_t y) {
    cTextureManager* manager = GetTextureManager();
    graphics::cDevice* device = GetDevice();
    if (manager == nullptr || device == nullptr) return;
    const tTexture* textures[3] = {GetTexture(destination), GetTexture(source), GetTexture(mask)};
    for (const tTexture* texture : textures) {
        // The blend reads and writes four-byte ARGB texels only.
        if (texture == nullptr || texture->mHWTexture.mDeviceTexture == 0 || texture->mHWTexture.mCube ||
            texture->mHWTexture.mFormat != 0) {
            dbPrintf("BlendTextureRegion: textures %d, %d, %d are not three 32-bit ARGB textures\n", destination,
                     source, mask);
            return;
        }
    }
    int32_t pitches[3] = {};
    uint8_t* bits[3] = {};
    // Only the destination is written; the source and mask are locked for reading.
    const uint32_t lockFlags[3] = {0, graphics::D3DLOCK_READONLY, graphics::D3DLOCK_READONLY};
    for (int32_t i = 0; i < 3; ++i)
        bits[i] = static_cast<uint8_t*>(
            device->LockTexture(textures[i]->mHWTexture.mDeviceTexture, 0, lockFlags[i], &pitches[i]));
    if (bits[0] != nullptr && bits[1] != nullptr && bits[2] != nullptr) {
        const tHWTexture& target = textures[0]->mHWTexture;
        const tHWTexture& from = textures[1]->mHWTexture;
        const tHWTexture& shape = textures[2]->mHWTexture;
        for (int32_t row = 0; row < shape.mHeight; ++row) {
            // Added in 64 bits so that a large offset cannot overflow. With y at -3 the first
            // three mask rows give negative positions and are skipped.
            const int64_t ty = static_cast<int64_t>(y) + row;
            if (ty < 0 || ty >= target.mHeight || ty >= from.mHeight) continue;
            for (int32_t column = 0; column < shape.mWidth; ++column) {
                const int64_t tx = static_cast<int64_t>(x) + column;
                if (tx < 0 || tx >= target.mWidth || tx >= from.mWidth) continue;
                // Byte 3 of an A8R8G8B8 texel in memory is its alpha.
                const uint32_t alpha =
                    bits[2][static_cast<size_t>(row) * pitches[2] + 4 * static_cast<size_t>(column) + 3];
                // Leaves the destination texel wholly alone, its alpha included.
                if (alpha == 0) continue;
                uint8_t* texel = bits[0] + static_cast<size_t>(ty) * pitches[0] + 4 * static_cast<size_t>(tx);
                // The source texel at the same byte offset as the destination's.
                const size_t offset = static_cast<size_t>(texel - bits[0]);
                // Keeps the four-byte read within the source's pitch times height.
                if (offset + 4 > static_cast<size_t>(pitches[1]) * static_cast<size_t>(from.mHeight)) continue;
                const uint8_t* sourceTexel = bits[1] + offset;
                // Both shares are rounded down separately: source 200 over 100 at alpha 128 gives
                // 100 + 49 = 149. Alpha 255 gives the source value exactly, and the sum cannot
                // pass 255.
                for (int32_t channel = 0; channel < 3; ++channel)
                    texel[channel] =
                        static_cast<uint8_t>(sourceTexel[channel] * alpha / 255 + texel[channel] * (255 - alpha) / 255);
                texel[3] = 255;
            }
        }
    }
    // Also runs when one of the locks failed, so those that succeeded are given back.
    for (int32_t i = 0; i < 3; ++i)
        if (bits[i] != nullptr) device->UnlockTexture(textures[i]->mHWTexture.mDeviceTexture, 0);
}

void cSubmitRender::LoadSystemTextures() {
    if (GetTextureManager() == nullptr) return;
    // Cleared first, so that a failed load of slot 0 returns -1 and can be told from a success.
    mMissingTexture = -1;
    for (int32_t i = 0; i < NUM_SYSTEM_TEXTURES; ++i) {
        mSystemTextures[i] = LoadTexture(SYSTEM_TEXTURE_PATHS[i], MAP_RENDER_SYSTEM_TEX, 0, 0);
        // Slot 0 has to be settled before the others load, since their failures return
        // mMissingTexture.
        if (i != 0) continue;
        if (mSystemTextures[0] == -1) {
            // Every failed load hands out the missing texture, so one must exist.
            dbPrintf("%s could not be read: the built-in missing texture is used\n", SYSTEM_TEXTURE_PATHS[0]);
            // A local buffer is enough because no deferred flag is passed: the upload is finished
            // before CreateTextureFromFile returns.
            uint8_t image[BUILT_IN_MISSING_BYTES];
            MakeBuiltInMissingImage(image);
            mSystemTextures[0] = CreateTextureFromFile(image, sizeof(image), "missing", MAP_RENDER_SYSTEM_TEX, 0, 0);
        }
        mMissingTexture = mSystemTextures[0];
        if (mMissingTexture != 0) dbPrintf("The missing texture has handle %d, not 0\n", mMissingTexture);
    }
}

// Each slot gives back its own reference after one frame, also where two slots hold the same
// handle, and ReleaseTexture sets the slot to -1.
void cSubmitRender::ReleaseSystemTextures() {
    for (int32_t& texture : mSystemTextures)
        if (texture != -1) ReleaseTexture(&texture, 1);
    // From here on a failed load returns -1 instead of a handle that is about to go.
    mMissingTexture = -1;
}

int32_t cSubmitRender::GetSystemTexture(int32_t index) const {
    return index >= 0 && index < NUM_SYSTEM_TEXTURES ? mSystemTextures[index] : -1;
}

// Returns null for a record without references, so a stale handle is not mistaken for a live
// texture until its index is reused. The pointer is good only while someone holds the texture.
tTexture* cSubmitRender::GetTexture(int32_t handle) {
    cTextureManager* manager = GetTextureManager();
    tTexture* texture = manager != nullptr ? manager->GetRecord(handle) : nullptr;
    return texture != nullptr && texture->GetRefCount() > 0 ? texture : nullptr;
}

const tTexture* cSubmitRender::GetTexture(int32_t handle) const {
    return const_cast<cSubmitRender*>(this)->GetTexture(handle);
}

// ---- Texture states ----
