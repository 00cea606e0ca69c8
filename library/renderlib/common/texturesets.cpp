// The submit side's texture sets: loading a set from an archive of .qzt images, its deferred completion
// through the GPU asset creation queue, combined sets and releases; and the texture state handles.
#include <cstring>

#include "library/renderlib/common/gpuassetcreationhelper.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/texturemanager.h"
#include "library/renderlib/common/texturesetmanager.h"
#include "library/renderlib/common/texturesetmanager_local.h"
#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/memory.h"

// A set's load flags go to each texture's creation as they are.
static_assert(cSubmitRender::TEXTURE_SET_DEFERRED == TEXTURE_FLAG_DEFERRED &&
              cSubmitRender::TEXTURE_SET_KEEP_IMAGE == TEXTURE_FLAG_KEEP_IMAGE);

namespace {

// What one deferred load may queue: an upload and a free of a decompressed copy per entry, the free of
// the archive image and the completion callback.
int64_t DeferredEventsFor(const cBigFile& archive) { return 2 * static_cast<int64_t>(archive.GetNumFiles()) + 2; }

bool QueueHasRoomFor(int64_t events) {
    cGpuAssetCreationHelper& queue = GetGPUAssetCreationHelper();
    return static_cast<int64_t>(queue.GetCapacity()) - 1 - queue.GetQueuedCount() >= events;
}

}  // namespace

void cSubmitRender::OnTextureSetCompleted(void* render, void* handle) {
    cSubmitRender& self = *static_cast<cSubmitRender*>(render);
    const uint64_t key = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(handle));
    const int32_t set = static_cast<int32_t>(static_cast<uint32_t>(key));
    const uint32_t generation = static_cast<uint32_t>(key >> 32);
    // A set that went (a release or a new render object) since the load took its reference with it;
    // a set that took the handle since is not this load's.
    cTextureSetManager* sets = self.GetTextureSetManager();
    if (sets == nullptr || generation == 0 || sets->GetGeneration(set) != generation) return;
    if (cTextureSet* textures = sets->GetTextureSet(set)) textures->SetNotCompleted(false);
    // The queue's reference goes once the draw thread is done with the frame.
    self.QueueTextureSetRelease(set);
}

int32_t cSubmitRender::LoadTextureSet(void* image, uint64_t imageSize, const char* name, eMemAnalysisPool pool,
                                      uint32_t category, uint32_t flags) {
    const bool keepImage = (flags & TEXTURE_SET_KEEP_IMAGE) != 0;
    void* ownImage = image != nullptr && !keepImage ? image : nullptr;  // freed here, now or behind the uploads
    const int32_t found = FindLoadedTextureSet(name, ownImage);
    if (found != -1) return found;
    // The archive: the caller's image, the named archive file, or the file found by its last component.
    cBigFile archive;
    bool opened = false;
    if (image != nullptr) {
        opened = archive.SetBuffer(name, image, imageSize, false, false);
    } else if (name != nullptr) {
        const int32_t heap = cMemSystem::GetResourceHeap(RENDER_TEXTURE_HEAP_STACK);
        const uint32_t mode = cMemSystem::GetResourceHeapMode(RENDER_TEXTURE_HEAP_STACK);
        // The image stays this call's, not the archive object's: deferred uploads read it after the object
        // is gone, so its free is queued behind them.
        const char* paths[2] = {(flags & TEXTURE_SET_NO_ARCHIVE_LOAD) == 0 ? name : nullptr,
                                cFileSystem::GetFilenameWithoutPath(name)};
        for (const char* path : paths) {
            if (opened || path == nullptr) continue;
            uint32_t size = 0;
            ownImage = cFileSystem::LoadFile(path, pool, heap, mode, 4, &size);
            if (ownImage == nullptr) continue;
            opened = archive.SetBuffer(name, ownImage, size, false, false);
            if (!opened) {
                delete[] static_cast<uint8_t*>(ownImage);
                ownImage = nullptr;
            }
        }
    }
    if (!opened) {
        dbPrintf("Texture set (%s): no archive could be opened\n", name != nullptr ? name : "");
        if (ownImage != nullptr) delete[] static_cast<uint8_t*>(ownImage);
        return -1;
    }
    return LoadTextureSetFromOpenArchive(archive, name, pool, category, flags, ownImage);
}

int32_t cSubmitRender::FindLoadedTextureSet(const char* name, void* ownImage) {
    cTextureSetManager* sets = GetTextureSetManager();
    char setName[tTextureSetRecord::NAME_LENGTH];
    GetFileBaseNameNoPath(name, setName, sizeof(setName));
    const int32_t found = sets != nullptr ? sets->FindByName(setName) : -1;
    if (found == -1) return -1;
    if (ownImage != nullptr) delete[] static_cast<uint8_t*>(ownImage);
    sets->AddReference(found);
    RecordCall(eSubmitCall::LoadTextureSet, static_cast<uint32_t>(found));
    return found;
}

int32_t cSubmitRender::LoadTextureSetFromOpenArchive(cBigFile& archive, const char* name, eMemAnalysisPool pool,
                                                     uint32_t category, uint32_t flags, void* ownImage) {
    cTextureSetManager* sets = GetTextureSetManager();
    char setName[tTextureSetRecord::NAME_LENGTH];
    GetFileBaseNameNoPath(name, setName, sizeof(setName));
    bool deferred = (flags & TEXTURE_SET_DEFERRED) != 0;
    // A deferred set is completed by a callback behind its uploads; the queue must hold all of them, or
    // the set would wait for a callback that never comes.
    if (deferred && !QueueHasRoomFor(DeferredEventsFor(archive))) {
        dbPrintf("Texture set (%s): the GPU asset creation queue is full, its textures are uploaded now\n", setName);
        deferred = false;
    }
    const int32_t handle = sets != nullptr ? sets->AllocateTextureSet(setName, archive.GetNumFiles()) : -1;
    if (handle == -1) {
        if (ownImage != nullptr) delete[] static_cast<uint8_t*>(ownImage);
        return -1;
    }
    cTextureSet& textures = *sets->GetTextureSet(handle);
    textures.SetNotCompleted(deferred);
    AddArchiveTextures(textures, archive, pool, category, deferred ? flags : flags & ~TEXTURE_SET_DEFERRED, deferred);
    if (ownImage != nullptr) {
        if (deferred)
            GetGPUAssetCreationHelper().QueueFree(ownImage);
        else
            delete[] static_cast<uint8_t*>(ownImage);
    }
    if (deferred) {
        sets->AddReference(handle);
        static_assert(sizeof(void*) >= sizeof(uint64_t));
        const uint64_t key = static_cast<uint64_t>(sets->GetGeneration(handle)) << 32 | static_cast<uint32_t>(handle);
        void* data = reinterpret_cast<void*>(static_cast<uintptr_t>(key));
        // Room was there a moment ago; a loader thread may have taken it since.
        if (!GetGPUAssetCreationHelper().QueueCallback(OnTextureSetCompleted, this, data))
            OnTextureSetCompleted(this, data);
    }
    RecordCall(eSubmitCall::LoadTextureSet, static_cast<uint32_t>(handle));
    return handle;
}

void cSubmitRender::AddArchiveTextures(cTextureSet& textures, cBigFile& archive, eMemAnalysisPool pool,
                                       uint32_t category, uint32_t flags, bool deferred) {
    for (int32_t entry = 0; entry < archive.GetNumFiles(); ++entry) {
        const tBigFileInfo info = archive.GetFileInfo(entry);
        int32_t texture = -1;
        if (info.mUncompressedSize > 0) {
            char baseName[tTexture::NAME_LENGTH];
            GetFileBaseName(archive.GetFileName(entry), baseName, sizeof(baseName));
            const bool copied = archive.IsFileDataCopied(entry);
            uint32_t size = 0;
            void* data = archive.GetFileData(entry, &size);
            texture = CreateTextureFromFile(data, size, baseName, pool, category, flags);
            if (copied && data != nullptr) {
                if (deferred)
                    GetGPUAssetCreationHelper().QueueFree(data);
                else
                    delete[] static_cast<uint8_t*>(data);
            }
        }
        textures.AddTexture(texture);
    }
}

int32_t cSubmitRender::LoadTextureSetByName(const char* name, eMemAnalysisPool pool, uint32_t category,
                                            uint32_t flags) {
    return LoadTextureSet(nullptr, 0, name, pool, category, flags);
}

int32_t cSubmitRender::LoadTextureSetFromArchive(cBigFile* archive, const char* name, eMemAnalysisPool pool,
                                                 uint32_t category, uint32_t flags) {
    if (archive == nullptr) return -1;
    // The archive object keeps its image; only the object itself may be the caller's to give up.
    int32_t handle = FindLoadedTextureSet(name, nullptr);
    if (handle == -1) handle = LoadTextureSetFromOpenArchive(*archive, name, pool, category, flags, nullptr);
    if ((flags & TEXTURE_SET_KEEP_IMAGE) == 0) delete archive;
    return handle;
}

int32_t cSubmitRender::FindTextureSet(const char* name, bool addReference, bool* notCompleted) {
    cTextureSetManager* sets = GetTextureSetManager();
    if (sets == nullptr || name == nullptr) return -1;
    char setName[tTextureSetRecord::NAME_LENGTH];
    GetFileBaseNameNoPath(name, setName, sizeof(setName));
    const int32_t handle = sets->FindByName(setName);
    if (handle == -1) return -1;
    if (addReference) sets->AddReference(handle);
    if (notCompleted != nullptr) *notCompleted = sets->GetObject(handle).mTextureSet.GetNotCompleted();
    return handle;
}

void cSubmitRender::AddTextureSetReference(int32_t handle) {
    if (handle == -1) return;
    if (cTextureSetManager* sets = GetTextureSetManager()) sets->AddReference(handle);
}

int32_t cSubmitRender::ReleaseTextureSet(int32_t handle, bool takeTextureLock) {
    cTextureSetManager* sets = GetTextureSetManager();
    if (handle == -1 || sets == nullptr) return 0;
    RecordCall(eSubmitCall::ReleaseTextureSet, static_cast<uint32_t>(handle));
    return sets->Release(handle, takeTextureLock);
}

void cSubmitRender::ReleaseTextureSetDeferred(int32_t handle, int32_t frames) {
    if (handle == -1) return;
    if (frames >= 2)
        QueueHandleRelease(HANDLE_RELEASE_TEXTURE_SET, &handle, frames);
    else
        QueueTextureSetRelease(handle);
}

int32_t cSubmitRender::CreateCombinedTextureSet(const char* name, const int32_t* parts, int32_t count) {
    cTextureSetManager* sets = GetTextureSetManager();
    if (sets == nullptr || (count > 0 && parts == nullptr)) return -1;
    int64_t total = 0;
    for (int32_t p = 0; p < count; ++p)
        if (sets->IsValid(parts[p])) total += sets->GetObject(parts[p]).mTextureSet.GetHandleCount();
    if (total > INT32_MAX / static_cast<int64_t>(sizeof(tSortedPair))) return -1;
    char setName[tTextureSetRecord::NAME_LENGTH];
    GetFileBaseNameNoPath(name, setName, sizeof(setName));
    const int32_t handle = sets->AllocateTextureSet(name != nullptr ? setName : nullptr, static_cast<int32_t>(total));
    RecordCall(eSubmitCall::CreateTextureSet, static_cast<uint32_t>(handle));
    if (handle == -1) return -1;
    cTextureSet& combined = *sets->GetTextureSet(handle);
    for (int32_t p = 0; p < count; ++p) {
        if (!sets->IsValid(parts[p]) || parts[p] == handle) continue;
        const cTextureSet& part = sets->GetObject(parts[p]).mTextureSet;
        for (int32_t n = 0; n < part.GetHandleCount(); ++n) {
            const int32_t texture = part.GetTexture(n);
            combined.AddTexture(texture);
            if (texture != -1) AddTextureReference(texture);
        }
    }
    return handle;
}

int32_t cSubmitRender::GetTextureSetTextureCount(int32_t set) const {
    const cTextureSetManager* sets = GetTextureSetManager();
    return sets != nullptr && sets->IsValid(set) ? sets->GetObject(set).mTextureSet.GetHandleCount() : 0;
}

int32_t cSubmitRender::GetTextureSetTexture(int32_t set, int32_t n) const {
    const cTextureSetManager* sets = GetTextureSetManager();
    return sets != nullptr && sets->IsValid(set) ? sets->GetObject(set).mTextureSet.GetTexture(n) : -1;
}

int32_t cSubmitRender::GetTextureSetReferences(int32_t set) const {
    const cTextureSetManager* sets = GetTextureSetManager();
    return sets != nullptr && sets->IsValid(set) ? sets->GetObject(set).GetRefCount() : 0;
}

// ---- What the sets ask of the texture table ----

namespace texturesetlocal {

const char* GetTextureName(int32_t texture) {
    const tTexture* record = cSubmitRender::Instance().GetTexture(texture);
    return record != nullptr ? record->mName : "";
}

uint32_t GetTextureNameHash(int32_t texture) { return HashTextCrc(GetTextureName(texture)); }

void ReleaseTextureUnlocked(int32_t texture) {
    if (cTextureManager* textures = cSubmitRender::Instance().GetTextureManager())
        textures->ReleaseTexture(texture, false);
}

cTextureLockScope::cTextureLockScope(bool take) {
    cTextureManager* textures = take ? cSubmitRender::Instance().GetTextureManager() : nullptr;
    if (textures == nullptr) return;
    mLock = &textures->GetLock();
    mLock->Lock();
}
cTextureLockScope::~cTextureLockScope() {
    if (mLock != nullptr) mLock->Unlock();
}

void AssertTextureSet(bool condition, const char* expression, int line) {
    if (!condition) dbAssertFailed(expression, "library/renderlib/common/texturesetmanager", line);
}

}  // namespace texturesetlocal
