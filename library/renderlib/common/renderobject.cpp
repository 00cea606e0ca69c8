// The recording submit side: render targets, buffers, models and textures as the game
// asked for them. The frame cycle is in submitrender.cpp.
#include "library/renderlib/common/renderobject.h"

#include <atomic>
#include <cmath>
#include <cstring>

#include "library/renderlib/common/factorypools.h"
#include "library/renderlib/common/gfx.h"
#include "library/renderlib/common/gpuassetcreationhelper.h"
#include "library/renderlib/common/modelarchive.h"
#include "library/renderlib/common/refmanagertable.h"
#include "library/renderlib/common/textureutilities.h"
#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/stringname.h"
#include "platform/graphics/graphics.h"

void cSubmitRender::PushView(int32_t viewIndex, float fieldOfView, float, float, float) {
    if (mViewCount >= MAX_DRAW_VIEWS) return;
    mViews[mViewCount] = viewIndex;
    mViewFieldOfView[mViewCount] = fieldOfView;
    ++mViewCount;
}

int32_t cSubmitRender::CreateDebugSphereBuffer(const char* name, float radius) {
    const int32_t buffer =
        CreateVertexBufferForDeclaration(DEBUG_SPHERE_VERTICES, DEBUG_SPHERE_VERTEX_SIZE, 0, name, 0);
    if (buffer == -1) return -1;
    LockRender();
    if (void* vertices = LockVertexBuffer(buffer, 0, 0, 2)) {
        cGFX::BuildSphereStrips(static_cast<uint8_t*>(vertices), COORD3(0.0f, 0.0f, 0.0f), radius,
                                DEBUG_SPHERE_SEGMENTS, 0.0f, 1.0f, DEBUG_SPHERE_COLOUR);
        UnlockVertexBuffer(buffer);
    }
    UnlockRender();
    return buffer;
}

void cSubmitRender::LockRender() {
    RecordCall(eSubmitCall::LockRender, 0);
    ++mRenderLockDepth;
}

void cSubmitRender::UnlockRender() {
    RecordCall(eSubmitCall::UnlockRender, 0);
    if (mRenderLockDepth > 0) --mRenderLockDepth;
}

void cSubmitRender::EnableRenderLayer(int32_t layer) {
    if (layer < 0 || layer >= NUM_RENDER_LAYERS) return;
    RecordCall(eSubmitCall::EnableRenderLayer, static_cast<uint32_t>(layer));
    mDisabledLayers &= ~(1u << layer);
}

void cSubmitRender::DisableRenderLayer(int32_t layer) {
    if (layer < 0 || layer >= NUM_RENDER_LAYERS) return;
    RecordCall(eSubmitCall::DisableRenderLayer, static_cast<uint32_t>(layer));
    mDisabledLayers |= 1u << layer;
}

bool cSubmitRender::IsRenderLayerEnabled(int32_t layer) const {
    return layer >= 0 && layer < NUM_RENDER_LAYERS && (mDisabledLayers & (1u << layer)) == 0;
}

void cSubmitRender::PushViewRenderState(int32_t view) {
    RecordCall(eSubmitCall::PushViewRenderState, static_cast<uint32_t>(view));
    ++mViewStateDepth;
}

void cSubmitRender::PopViewRenderState() {
    RecordCall(eSubmitCall::PopViewRenderState, 0);
    if (mViewStateDepth > 0) --mViewStateDepth;
}

// ---- Models ----

namespace {
bool FileIsThere(const char* path) { return path != nullptr && cFileSystem::GetFileLength(path, false) != 0; }
bool EntryIsThere(const cBigFile& archive, const char* entry) {
    int32_t index = -1;
    return entry != nullptr && archive.FindFile(entry, &index);
}
}  // namespace

cModelRecordManager& cSubmitRender::GetModelRecordManager() {
    if (!mModels) mModels = std::make_unique<cModelRecordManager>(GetRefTableCapacity(eRefTable::ModelRecords));
    return *mModels;
}

int32_t cSubmitRender::AddResource(eRenderResourceKind kind, const char* name, uint32_t flags, bool fromArchive,
                                   eSubmitCall call) {
    const int32_t handle = kind == eRenderResourceKind::Model ? GetModelRecordManager().Allocate(name) : -1;
    if (handle < 0) {
        RecordCall(call, 0xFFFFFFFFu);
        return -1;
    }
    tModelRecord& record = *mModels->GetRecord(handle);
    record.mFlags = flags;
    record.mFromArchive = fromArchive;
    ReleaseLoadedModel(record.mModel);
    record.mModel = new (MAP_RENDER, ModelHeap(), ModelHeapMode()) cModel(0, mScriptedModelNodes);
    if (record.mModel == nullptr) {
        dbPrintf("Model %s: no memory for the model; it is not loaded\n", name != nullptr ? name : "(null)");
        mModels->Release(handle);
        RecordCall(call, 0xFFFFFFFFu);
        return -1;
    }
    if (mScriptedChannelInfoSize > 0) {
        tModelArchiveData* data = new tModelArchiveData;
        data->mNumNodes = mScriptedModelNodes;  // the skeleton without node records, as above
        data->mAnimationChannelInfo.mData =
            static_cast<uint8_t*>(AllocateMeshDataCopy(mScriptedChannelInfoSize, 16, MAP_RENDER));
        if (data->mAnimationChannelInfo.mData != nullptr) {
            std::memcpy(data->mAnimationChannelInfo.mData, mScriptedChannelInfo, mScriptedChannelInfoSize);
            data->mAnimationChannelInfo.mSize = mScriptedChannelInfoSize;
        }
        record.mModel->AdoptArchiveData(data);
    }
    RecordCall(call, static_cast<uint32_t>(handle));
    return handle;
}

int32_t cSubmitRender::ShareLoadedModel(const char* name, eSubmitCall call) {
    if (!mModels) return -1;
    // Under the manager's mutex, so that a release on another thread cannot take the record between the
    // lookup and the new reference.
    cMutexLock lock(mModels->GetMutex());
    const int32_t handle = mModels->Find(name);
    if (handle < 0) return -1;
    mModels->AddReference(handle);
    RecordCall(call, static_cast<uint32_t>(handle));
    return handle;
}

void cSubmitRender::ReleaseResource(eRenderResourceKind kind, int32_t handle, eSubmitCall call) {
    if (kind != eRenderResourceKind::Model || !mModels || !mModels->IsValid(handle)) return;
    RecordCall(call, static_cast<uint32_t>(handle));
    mModels->Release(handle);
}

int32_t cSubmitRender::AddCreatedResource(eRenderResourceKind kind, const char* name, uint32_t creationFlags,
                                          uint32_t flags, bool fromArchive, eSubmitCall call) {
    const int32_t handle = AddResource(kind, name, flags, fromArchive, call);
    if (handle < 0) return -1;
    tModelRecord& record = *mModels->GetRecord(handle);
    record.mCreationFlags = creationFlags;
    record.mZoneCreation = mCreationSwitch;
    return handle;
}

// A model's data from its open archive; a file that is there but holds no archive gives an empty model,
// logged, as a model archive without entries would. With asynchronous creation the record holds a
// second reference and stays not completed until the GPU asset creation queue has created what was
// queued before it.
void cSubmitRender::LoadModelData(int32_t handle, cBigFile& archive, bool opened, uint32_t flags) {
    tModelRecord& record = *mModels->GetRecord(handle);
    const bool asynchronous = (flags & modelarchive::LOAD_ASYNCHRONOUS) != 0;
    if (asynchronous) {
        cMutexLock lock(mModels->GetMutex());
        mModels->AddReference(handle);
        record.mNotCompleted = true;
    }
    if (!opened) {
        dbPrintf("Model %s is not a model archive: it loads empty\n", record.mName);
    } else {
        record.mDataSize = static_cast<uint32_t>(archive.GetImageSize());
        // The buffers are filled now: an asynchronous fill would read the archive's image after this
        // call, when the caller may have freed it and the local archive object is gone.
        LoadModelResource(*record.mModel, archive, MAP_RENDER, nullptr, 0, nullptr,
                          flags & ~modelarchive::LOAD_ASYNCHRONOUS);
    }
    if (!asynchronous) return;
    // The handle and the record's generation: a completion that comes after the record went (a release
    // or a Clear) must not reach a record that took the handle again.
    static_assert(sizeof(void*) >= sizeof(uint64_t));
    const uint64_t key = static_cast<uint64_t>(record.mGeneration) << 32 | static_cast<uint32_t>(handle);
    void* data = reinterpret_cast<void*>(static_cast<uintptr_t>(key));
    if (!GetGPUAssetCreationHelper().QueueCallback(OnModelCompleted, this, data)) OnModelCompleted(this, data);
}

void cSubmitRender::OnModelCompleted(void* render, void* handle) {
    cSubmitRender& self = *static_cast<cSubmitRender*>(render);
    const uint64_t key = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(handle));
    const int32_t model = static_cast<int32_t>(static_cast<uint32_t>(key));
    const uint32_t generation = static_cast<uint32_t>(key >> 32);
    if (!self.mModels) return;
    {
        cMutexLock lock(self.mModels->GetMutex());
        if (!self.mModels->IsValid(model) || self.mModels->GetRecord(model)->mGeneration != generation) return;
        self.mModels->GetRecord(model)->mNotCompleted = false;
    }
    // The creation's reference goes once the draw thread is done with the frame.
    self.QueueModelRelease(model);
}

int32_t cSubmitRender::CreateModel(const void* buffer, uint32_t size, const char* name, uint32_t creationFlags,
                                   uint32_t flags) {
    if (buffer == nullptr && size > 0) return -1;
    // A model file already loaded is shared; the caller's buffer stays the caller's either way.
    const int32_t shared = ShareLoadedModel(name, eSubmitCall::CreateModel);
    if (shared >= 0) return shared;
    const int32_t handle =
        AddCreatedResource(eRenderResourceKind::Model, name, creationFlags, flags, false, eSubmitCall::CreateModel);
    if (handle < 0 || buffer == nullptr) return handle;
    cBigFile archive;
    const bool opened = archive.SetBuffer(name, const_cast<void*>(buffer), size, false, false);
    LoadModelData(handle, archive, opened, flags | modelarchive::LOAD_CALLER_KEEPS_MEMORY);
    return handle;
}

int32_t cSubmitRender::FindModel(const char* name, bool* complete) const {
    const int32_t handle = mModels ? mModels->Find(name) : -1;
    if (complete != nullptr) *complete = handle >= 0 && !mModels->GetRecord(handle)->mNotCompleted;
    return handle;
}

int32_t cSubmitRender::FindModel(const char* name, bool addReference, bool* notCompleted) {
    if (notCompleted != nullptr) *notCompleted = false;
    if (!mModels) return -1;
    cMutexLock lock(mModels->GetMutex());
    const int32_t handle = mModels->Find(name);
    if (handle < 0) return -1;
    if (addReference) mModels->AddReference(handle);
    if (notCompleted != nullptr) *notCompleted = mModels->GetRecord(handle)->mNotCompleted;
    return handle;
}

int32_t cSubmitRender::LoadModelFromArchive(cBigFile& archive, const char* texturePrefix, eMemAnalysisPool pool) {
    const char* name = archive.GetPath() != nullptr ? archive.GetPath() : "";
    const int32_t handle = AddResource(eRenderResourceKind::Model, name, 0, true, eSubmitCall::LoadModel);
    if (handle < 0) return -1;
    tModelRecord& record = *mModels->GetRecord(handle);
    record.mDataSize = static_cast<uint32_t>(archive.GetImageSize());
    LoadModelResource(*record.mModel, archive, pool, nullptr, 0, texturePrefix, 0);
    record.mModel->SetName(ModelFileName(name));
    return handle;
}

cModel* cSubmitRender::CreateModelInstance(int32_t handle) {
    const cModel* model = GetModel(handle);
    return model != nullptr ? model->CreateInstance(true) : nullptr;
}

void cSubmitRender::AddReference(int32_t handle) {
    if (!mModels || !mModels->IsValid(handle)) return;
    cMutexLock lock(mModels->GetMutex());
    mModels->AddReference(handle);
}

int32_t cSubmitRender::GetReferences(int32_t handle) const {
    const tRenderResource* resource = GetResource(handle);
    return resource != nullptr ? resource->GetReferences() : 0;
}

int32_t cSubmitRender::LoadResource(eRenderResourceKind kind, const char* name, const cBigFile* archive,
                                    uint32_t flags) {
    if (kind != eRenderResourceKind::Model) return -1;
    if (archive != nullptr ? !EntryIsThere(*archive, name) : !FileIsThere(name)) return -1;
    const int32_t shared = ShareLoadedModel(name, eSubmitCall::LoadModel);
    if (shared >= 0) return shared;
    const int32_t handle = AddResource(kind, name, flags, archive != nullptr, eSubmitCall::LoadModel);
    if (handle < 0) return -1;
    cBigFile model;
    // A model file loaded while a level plays (a prop's) is read on the model heap of its scope.
    // The nested entry is read in place (a compressed one is decompressed into a block the nested
    // archive owns); the given archive is not changed.
    const bool opened = archive != nullptr ? model.OpenNested(const_cast<cBigFile*>(archive), name)
                                           : model.Load(name, MAP_RENDER, ModelHeap(), ModelHeapMode());
    LoadModelData(handle, model, opened, flags);
    return handle;
}

cModel* cSubmitRender::GetModel(int32_t handle) {
    if (!mModels || !mModels->IsValid(handle)) return nullptr;
    return mModels->GetRecord(handle)->mModel;
}

void cSubmitRender::ReleaseModel(int32_t handle) {
    ReleaseResource(eRenderResourceKind::Model, handle, eSubmitCall::ReleaseModel);
}

void cSubmitRender::ReleaseModelDeferred(int32_t handle, int32_t frames) {
    if (handle < 0) return;
    if (frames <= 1)
        QueueModelRelease(handle);
    else
        QueueHandleRelease(HANDLE_RELEASE_MODEL, &handle, frames);
}

bool cSubmitRender::ReloadModel(int32_t handle, cBigFile& archive) {
    if (!mModels || !mModels->IsValid(handle)) return false;
    cMutexLock lock(mModels->GetMutex());
    tModelRecord& record = *mModels->GetRecord(handle);
    if (record.mModel == nullptr || !ReloadModelResource(*record.mModel, archive, nullptr, 0, nullptr)) return false;
    if (archive.GetPath() != nullptr) mModels->Rekey(handle, archive.GetPath());
    record.mDataSize = static_cast<uint32_t>(archive.GetImageSize());
    return true;
}

bool cSubmitRender::ReloadModelFromFile(int32_t handle, const char* path) {
    cBigFile archive;
    if (path == nullptr || !archive.Load(path, MAP_RENDER, 0, MEM_PERM)) {
        dbPrintf("Model reload: %s is not a model archive\n", path != nullptr ? path : "(null)");
        return false;
    }
    return ReloadModel(handle, archive);
}

const tRenderResource* cSubmitRender::GetResource(int32_t handle) const {
    return mModels && mModels->IsValid(handle) ? mModels->GetRecord(handle) : nullptr;
}

int32_t cSubmitRender::GetLiveResourceCount(eRenderResourceKind kind) const {
    return kind == eRenderResourceKind::Model && mModels ? mModels->GetCount() : 0;
}

void cSubmitRender::RecordCall(eSubmitCall call, uint32_t buffer) {
    // A full log keeps the latest calls: tests read the calls of the step they drove.
    if (mCallCount == MAX_CALLS) {
        for (int32_t i = 1; i < MAX_CALLS; ++i) mCalls[i - 1] = mCalls[i];
        --mCallCount;
    }
    mCalls[mCallCount++] = tSubmitCall{call, buffer};
}

const tSubmitCall* cSubmitRender::GetCall(int32_t n) const { return n >= 0 && n < mCallCount ? &mCalls[n] : nullptr; }

int32_t cSubmitRender::CountCalls(eSubmitCall call) const {
    int32_t count = 0;
    for (int32_t i = 0; i < mCallCount; ++i) count += mCalls[i].mCall == call ? 1 : 0;
    return count;
}

void cSubmitRender::Clear() {
    // What waits on the release lists is released, not dropped: after the draws when the object
    // still exists, and again for what the models' own releases queue.
    if (RenderObjectExists())
        cDrawRender::WaitForAllDrawsFinished();
    else
        ReleaseAllQueued();
    // Models give back their materials' constant sets while the render object that holds them is whole.
    if (mModels) {
        // A test may end with a creation still queued; its record goes all the same.
        for (int32_t i = 0; i < mModels->GetCount(); ++i)
            mModels->GetRecord(mModels->GetHandleAt(i))->mNotCompleted = false;
        mModels->ReleaseAll();
    }
    ReleaseAllQueued();
    *this = cSubmitRender{};
    DropFrameCycleQueues();
    DropQueuedTextureClears();
}
