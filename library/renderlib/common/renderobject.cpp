// The recording submit side: render targets, buffers, models and textures as the game
// asked for them. The frame cycle is in submitrender.cpp.
#include "library/renderlib/common/renderobject.h"

#include <atomic>
#include <cmath>
#include <cstring>

#include "library/renderlib/common/gfx.h"
#include "library/renderlib/common/modelarchive.h"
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

int32_t cSubmitRender::AddResource(eRenderResourceKind kind, const char* name, uint32_t flags, bool fromArchive,
                                   eSubmitCall call) {
    for (int32_t i = 0; i < MAX_RESOURCES; ++i) {
        tRenderResource& resource = mResources[i];
        if (resource.mKind != eRenderResourceKind::None) continue;
        resource = tRenderResource{};
        resource.mKind = kind;
        SafeStrCopy(resource.mName, name, tRenderResource::NAME_LENGTH);
        resource.mFlags = flags;
        resource.mFromArchive = fromArchive;
        if (kind == eRenderResourceKind::Model) resource.mModel = cModel(0, mScriptedModelNodes);
        RecordCall(call, static_cast<uint32_t>(i));
        return i;
    }
    RecordCall(call, 0xFFFFFFFFu);
    return -1;
}

void cSubmitRender::ReleaseResource(eRenderResourceKind kind, int32_t handle, eSubmitCall call) {
    if (handle < 0 || handle >= MAX_RESOURCES || mResources[handle].mKind != kind) return;
    RecordCall(call, static_cast<uint32_t>(handle));
    // The loader's update thread may add a reference to a resident resource meanwhile.
    if (std::atomic_ref<int32_t>(mResources[handle].mReferences).fetch_sub(1) > 1) return;
    FreeResource(handle);
}

void cSubmitRender::FreeResource(int32_t handle) { mResources[handle] = tRenderResource{}; }

int32_t cSubmitRender::AddCreatedResource(eRenderResourceKind kind, const char* name, uint32_t creationFlags,
                                          uint32_t flags, bool fromArchive, eSubmitCall call) {
    const int32_t handle = AddResource(kind, name, flags, fromArchive, call);
    if (handle < 0) return -1;
    mResources[handle].mCreationFlags = creationFlags;
    mResources[handle].mZoneCreation = mCreationSwitch;
    return handle;
}

// A model's data from its open archive; a file that is there but holds no archive gives an empty model,
// logged, as a model archive without entries would.
void cSubmitRender::LoadModelData(int32_t handle, cBigFile& archive, bool opened, uint32_t flags) {
    tRenderResource& resource = mResources[handle];
    if (!opened) {
        dbPrintf("Model %s is not a model archive: it loads empty\n", resource.mName);
        return;
    }
    // The buffers are filled now: an asynchronous fill would read the archive's image after this call,
    // when the caller may have freed it and the local archive object is gone.
    LoadModelResource(resource.mModel, archive, MAP_RENDER, nullptr, 0, nullptr,
                      flags & ~modelarchive::LOAD_ASYNCHRONOUS);
}

int32_t cSubmitRender::CreateModel(const void* buffer, uint32_t size, const char* name, uint32_t creationFlags,
                                   uint32_t flags) {
    if (buffer == nullptr && size > 0) return -1;
    const int32_t handle =
        AddCreatedResource(eRenderResourceKind::Model, name, creationFlags, flags, false, eSubmitCall::CreateModel);
    if (handle < 0 || buffer == nullptr) return handle;
    // The caller's buffer stays the caller's.
    cBigFile archive;
    const bool opened = archive.SetBuffer(name, const_cast<void*>(buffer), size, false, false);
    LoadModelData(handle, archive, opened, flags | modelarchive::LOAD_CALLER_KEEPS_MEMORY);
    return handle;
}

int32_t cSubmitRender::FindModel(const char* name, bool* complete) const {
    const int32_t handle = FindResource(eRenderResourceKind::Model, name);
    if (complete != nullptr) *complete = handle >= 0 && mResources[handle].mComplete;
    return handle;
}

void cSubmitRender::AddReference(int32_t handle) {
    if (handle >= 0 && handle < MAX_RESOURCES && mResources[handle].mKind != eRenderResourceKind::None)
        std::atomic_ref<int32_t>(mResources[handle].mReferences).fetch_add(1);
}

int32_t cSubmitRender::GetReferences(int32_t handle) const {
    const tRenderResource* resource = GetResource(handle);
    return resource != nullptr ? resource->mReferences : 0;
}

int32_t cSubmitRender::LoadResource(eRenderResourceKind kind, const char* name, const cBigFile* archive,
                                    uint32_t flags) {
    if (kind != eRenderResourceKind::Model) return -1;
    if (archive != nullptr ? !EntryIsThere(*archive, name) : !FileIsThere(name)) return -1;
    const int32_t handle = AddResource(kind, name, flags, archive != nullptr, eSubmitCall::LoadModel);
    if (handle < 0) return -1;
    cBigFile model;
    // The nested entry is read in place (a compressed one is decompressed into a block the nested
    // archive owns); the given archive is not changed.
    const bool opened = archive != nullptr ? model.OpenNested(const_cast<cBigFile*>(archive), name)
                                           : model.Load(name, MAP_RENDER, 0, MEM_PERM);
    LoadModelData(handle, model, opened, flags);
    return handle;
}

cModel* cSubmitRender::GetModel(int32_t handle) {
    if (handle < 0 || handle >= MAX_RESOURCES || mResources[handle].mKind != eRenderResourceKind::Model) return nullptr;
    return &mResources[handle].mModel;
}

void cSubmitRender::ReleaseModel(int32_t handle) {
    ReleaseResource(eRenderResourceKind::Model, handle, eSubmitCall::ReleaseModel);
}

const tRenderResource* cSubmitRender::GetResource(int32_t handle) const {
    if (handle < 0 || handle >= MAX_RESOURCES || mResources[handle].mKind == eRenderResourceKind::None) return nullptr;
    return &mResources[handle];
}

int32_t cSubmitRender::GetLiveResourceCount(eRenderResourceKind kind) const {
    int32_t count = 0;
    for (const tRenderResource& resource : mResources) count += resource.mKind == kind ? 1 : 0;
    return count;
}

int32_t cSubmitRender::FindResource(eRenderResourceKind kind, const char* name) const {
    if (name == nullptr) return -1;
    for (int32_t i = 0; i < MAX_RESOURCES; ++i) {
        if (mResources[i].mKind == kind && std::strcmp(mResources[i].mName, name) == 0) return i;
    }
    return -1;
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
    // Models give back their materials' constant sets while the render object that holds them is whole.
    for (int32_t i = 0; i < MAX_RESOURCES; ++i)
        if (mResources[i].mKind != eRenderResourceKind::None) FreeResource(i);
    *this = cSubmitRender{};
    DropFrameCycleQueues();
}
