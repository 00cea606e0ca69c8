// The recording submit side: render targets, buffers, models, texture sets and textures as the game
// asked for them. The frame cycle is in submitrender.cpp.
#include "library/renderlib/common/renderobject.h"

#include <atomic>
#include <cmath>
#include <cstring>

#include "library/renderlib/common/gpuassetcreationhelper.h"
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

namespace {
// One debug vertex: position and an ARGB colour.
void PutDebugVertex(uint8_t*& out, float x, float y, float z, uint32_t colour) {
    const float position[3] = {x, y, z};
    std::memcpy(out, position, sizeof(position));
    std::memcpy(out + sizeof(position), &colour, sizeof(colour));
    out += cSubmitRender::DEBUG_SPHERE_VERTEX_SIZE;
}

// segments - 1 latitude bands from pole to pole, each a strip of segments point pairs around the z axis:
// band d joins latitudes d / (segments - 1) x pi and (d + 1) / (segments - 1) x pi, pair j lies at
// longitude j / (segments - 1) x 2 pi. Returns the vertices written.
int32_t WriteDebugSphere(uint8_t* out, const COORD3& centre, float radius, int32_t segments, uint32_t colour) {
    if (segments < 2) return 0;
    const float step = 3.14159265f / static_cast<float>(segments - 1);
    int32_t written = 0;
    for (int32_t band = 0; band < segments - 1; ++band) {
        const float latitudes[2] = {static_cast<float>(band) * step, static_cast<float>(band + 1) * step};
        for (int32_t j = 0; j < segments; ++j) {
            const float longitude = static_cast<float>(j) * 2.0f * step;
            for (const float latitude : latitudes) {
                PutDebugVertex(out, centre.x + radius * std::sin(latitude) * std::cos(longitude),
                               centre.y + radius * std::sin(latitude) * std::sin(longitude),
                               centre.z + radius * std::cos(latitude), colour);
                ++written;
            }
        }
    }
    return written;
}
}  // namespace

int32_t cSubmitRender::CreateDebugSphereBuffer(const char* name, float radius) {
    const int32_t buffer =
        CreateVertexBufferForDeclaration(DEBUG_SPHERE_VERTICES, DEBUG_SPHERE_VERTEX_SIZE, 0, name, 0);
    if (buffer == -1) return -1;
    LockRender();
    if (void* vertices = LockVertexBuffer(buffer, 0, 0, 2)) {
        WriteDebugSphere(static_cast<uint8_t*>(vertices), COORD3(0.0f, 0.0f, 0.0f), radius, DEBUG_SPHERE_SEGMENTS,
                         DEBUG_SPHERE_COLOUR);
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

// ---- Models, texture sets and textures ----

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

void cSubmitRender::FreeResource(int32_t handle) {
    tRenderResource& resource = mResources[handle];
    if (resource.mKind == eRenderResourceKind::TextureSet) {
        for (int32_t i = 0; i < MAX_RESOURCES; ++i)
            if (mResources[i].mKind == eRenderResourceKind::Texture && mResources[i].mOwnerSet == handle)
                FreeResource(i);
    }
    if (resource.mMemory != nullptr) cMemSystem::Free(resource.mMemory);
    if (resource.mHardware.mDeviceTexture != 0 && GetDevice()) GetDevice()->Release(resource.mHardware.mDeviceTexture);
    if (resource.mHardware.mSurface != 0 && GetDevice()) GetDevice()->Release(resource.mHardware.mSurface);
    if (resource.mHardware.mMultiSampleSurface != 0 && GetDevice())
        GetDevice()->Release(resource.mHardware.mMultiSampleSurface);
    resource = tRenderResource{};
}

int32_t cSubmitRender::AddCreatedResource(eRenderResourceKind kind, const char* name, uint32_t creationFlags,
                                          uint32_t flags, bool fromArchive, eSubmitCall call) {
    const int32_t handle = AddResource(kind, name, flags, fromArchive, call);
    if (handle < 0) return -1;
    mResources[handle].mCreationFlags = creationFlags;
    mResources[handle].mZoneCreation = mCreationSwitch;
    return handle;
}

int32_t cSubmitRender::AddTexture(const char* name, uint32_t memorySize, uint32_t creationFlags, uint32_t flags,
                                  int32_t ownerSet) {
    const int32_t handle =
        AddCreatedResource(eRenderResourceKind::Texture, name, creationFlags, flags, false, eSubmitCall::CreateTexture);
    if (handle < 0) return -1;
    tRenderResource& texture = mResources[handle];
    texture.mOwnerSet = ownerSet;
    if (memorySize > 0) {
        const int32_t heap = cMemSystem::GetResourceHeap(RENDER_TEXTURE_HEAP_STACK);
        texture.mMemory = cMemSystem::Allocate(memorySize, cMemSystem::GetResourceHeapMode(RENDER_TEXTURE_HEAP_STACK),
                                               heap, MAP_RENDER_MISC_TEX, "texture", nullptr, 0, 16);
        if (texture.mMemory == nullptr)
            dbPrintf("Texture (%s) could not get %u bytes of texture memory\n", name != nullptr ? name : "",
                     memorySize);
        else
            texture.mMemorySize = memorySize;
    }
    // The device's copy: a square of 32-bit texels holding the stated size.
    if (graphics::cDevice* device = GetDevice()) {
        uint32_t side = 1;
        while (side < 4096 && static_cast<uint64_t>(side) * side * 4u < memorySize) side *= 2;
        texture.mHardware.mDeviceTexture = device->CreateTexture(side, side, 1, 0, 21, 1);
    }
    return handle;
}

int32_t cSubmitRender::AddTextures(int32_t set, const cBigFile& archive, uint32_t creationFlags, uint32_t flags) {
    int32_t made = 0;
    for (int32_t e = 0; e < archive.GetNumFiles(); ++e) {
        const tBigFileInfo info = archive.GetFileInfo(e);
        if (AddTexture(info.mName, info.mUncompressedSize, creationFlags, flags, set) >= 0) ++made;
    }
    return made;
}

namespace {
// A texture archive starts with one of the archive signatures; anything else is one texture.
bool LooksLikeArchive(const void* buffer, uint32_t size) {
    if (buffer == nullptr || size < BIG_FILE_HEADER_SIZE) return false;
    const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
    const uint32_t magic = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    return magic == BIG_FILE_MAGIC_VERSION_0 || magic == BIG_FILE_MAGIC_VERSION_1 || magic == BIG_FILE_MAGIC_VERSION_2;
}
}  // namespace

int32_t cSubmitRender::CreateModel(const void* buffer, uint32_t size, const char* name, uint32_t creationFlags,
                                   uint32_t flags) {
    if (buffer == nullptr && size > 0) return -1;
    return AddCreatedResource(eRenderResourceKind::Model, name, creationFlags, flags, false, eSubmitCall::CreateModel);
}

int32_t cSubmitRender::CreateTextureSet(const void* buffer, uint32_t size, const char* name, uint32_t creationFlags,
                                        uint32_t setFlags, uint32_t flags) {
    if (buffer == nullptr && size > 0) return -1;
    const int32_t set = AddCreatedResource(eRenderResourceKind::TextureSet, name, creationFlags, flags, false,
                                           eSubmitCall::CreateTextureSet);
    if (set < 0) return -1;
    mResources[set].mSetFlags = setFlags;
    if (LooksLikeArchive(buffer, size)) {
        cBigFile archive(buffer, size, true);
        if (archive.GetNumFiles() > 0) {
            AddTextures(set, archive, creationFlags, flags);
            return set;
        }
    }
    if (size > 0) AddTexture(name, size, creationFlags, flags, set);
    return set;
}

int32_t cSubmitRender::CreateTexture(const void* buffer, uint32_t size, const char* name, uint32_t creationFlags,
                                     uint32_t flags) {
    (void)buffer;
    return AddTexture(name, size, creationFlags, flags, -1);
}

void cSubmitRender::OnTextureSetUploaded(void* render, void* handle) {
    cSubmitRender* self = static_cast<cSubmitRender*>(render);
    const int32_t set = static_cast<int32_t>(reinterpret_cast<intptr_t>(handle));
    // The helper runs on the loader's update thread: the flag is the one thing it touches.
    if (set >= 0 && set < MAX_RESOURCES) std::atomic_ref<bool>(self->mResources[set].mComplete).store(true);
}

int32_t cSubmitRender::LoadTextureSetFromArchive(const cBigFile& archive, const char* name, uint32_t creationFlags,
                                                 uint32_t setFlags, uint32_t flags) {
    const int32_t set = AddCreatedResource(eRenderResourceKind::TextureSet, name, creationFlags, flags, true,
                                           eSubmitCall::CreateTextureSet);
    if (set < 0) return -1;
    mResources[set].mSetFlags = setFlags;
    AddTextures(set, archive, creationFlags, flags);
    // The uploads read the archive's data: the set is complete once the helper has run them.
    mResources[set].mComplete = false;
    if (!GetGPUAssetCreationHelper().QueueCallback(OnTextureSetUploaded, this,
                                                   reinterpret_cast<void*>(static_cast<intptr_t>(set))))
        mResources[set].mComplete = true;
    return set;
}

int32_t cSubmitRender::MergeTextureSets(const char* name, const int32_t* parts, int32_t count, uint32_t creationFlags) {
    const int32_t set = AddResource(eRenderResourceKind::TextureSet, name, 0, false, eSubmitCall::CreateTextureSet);
    if (set < 0) return -1;
    mResources[set].mCreationFlags = creationFlags;
    for (int32_t p = 0; p < count; ++p) {
        const int32_t part = parts[p];
        if (part < 0 || part >= MAX_RESOURCES || part == set ||
            mResources[part].mKind != eRenderResourceKind::TextureSet)
            continue;
        for (tRenderResource& resource : mResources)
            if (resource.mKind == eRenderResourceKind::Texture && resource.mOwnerSet == part) resource.mOwnerSet = set;
    }
    return set;
}

int32_t cSubmitRender::FindModel(const char* name, bool* complete) const {
    const int32_t handle = FindResource(eRenderResourceKind::Model, name);
    if (complete != nullptr) *complete = handle >= 0 && mResources[handle].mComplete;
    return handle;
}

int32_t cSubmitRender::FindTextureSet(const char* name, bool* complete) const {
    const int32_t handle = FindResource(eRenderResourceKind::TextureSet, name);
    if (complete != nullptr)
        *complete = handle >= 0 && std::atomic_ref<bool>(const_cast<bool&>(mResources[handle].mComplete)).load();
    return handle;
}

int32_t cSubmitRender::FindTexture(const char* name) const { return FindResource(eRenderResourceKind::Texture, name); }

void cSubmitRender::AddReference(int32_t handle) {
    if (handle >= 0 && handle < MAX_RESOURCES && mResources[handle].mKind != eRenderResourceKind::None)
        std::atomic_ref<int32_t>(mResources[handle].mReferences).fetch_add(1);
}

int32_t cSubmitRender::GetReferences(int32_t handle) const {
    const tRenderResource* resource = GetResource(handle);
    return resource != nullptr ? resource->mReferences : 0;
}

int32_t cSubmitRender::GetTextureSetTextureCount(int32_t set) const {
    if (set < 0) return 0;
    int32_t count = 0;
    for (const tRenderResource& resource : mResources)
        count += resource.mKind == eRenderResourceKind::Texture && resource.mOwnerSet == set ? 1 : 0;
    return count;
}

int32_t cSubmitRender::GetTextureSetTexture(int32_t set, int32_t n) const {
    if (set < 0) return -1;
    for (int32_t i = 0; i < MAX_RESOURCES; ++i) {
        if (mResources[i].mKind != eRenderResourceKind::Texture || mResources[i].mOwnerSet != set) continue;
        if (n-- == 0) return i;
    }
    return -1;
}

bool cSubmitRender::ReplaceTexture(int32_t target, int32_t source) {
    if (target == source) return false;
    if (target < 0 || target >= MAX_RESOURCES || mResources[target].mKind != eRenderResourceKind::Texture) return false;
    if (source < 0 || source >= MAX_RESOURCES || mResources[source].mKind != eRenderResourceKind::Texture) return false;
    RecordCall(eSubmitCall::ReplaceTexture, static_cast<uint32_t>(target));
    // The target takes the source's pixels; the source keeps none, so its release frees nothing twice.
    tRenderResource& to = mResources[target];
    tRenderResource& from = mResources[source];
    if (to.mMemory != nullptr) cMemSystem::Free(to.mMemory);
    to.mMemory = from.mMemory;
    to.mMemorySize = from.mMemorySize;
    from.mMemory = nullptr;
    from.mMemorySize = 0;
    return true;
}

int32_t cSubmitRender::LoadResource(eRenderResourceKind kind, const char* name, const cBigFile* archive,
                                    uint32_t flags) {
    if (kind == eRenderResourceKind::None) return -1;
    if (archive != nullptr ? !EntryIsThere(*archive, name) : !FileIsThere(name)) return -1;
    eSubmitCall call = eSubmitCall::LoadModel;
    if (kind == eRenderResourceKind::TextureSet) call = eSubmitCall::LoadTextureSet;
    if (kind == eRenderResourceKind::Texture) call = eSubmitCall::LoadTexture;
    return AddResource(kind, name, flags, archive != nullptr, call);
}

cModel* cSubmitRender::GetModel(int32_t handle) {
    if (handle < 0 || handle >= MAX_RESOURCES || mResources[handle].mKind != eRenderResourceKind::Model) return nullptr;
    return &mResources[handle].mModel;
}

void cSubmitRender::ReleaseModel(int32_t handle) {
    ReleaseResource(eRenderResourceKind::Model, handle, eSubmitCall::ReleaseModel);
}

void cSubmitRender::ReleaseTextureSet(int32_t handle) {
    ReleaseResource(eRenderResourceKind::TextureSet, handle, eSubmitCall::ReleaseTextureSet);
}

tRenderResource* cSubmitRender::GetTextureRecord(int32_t texture) {
    if (texture < 0 || texture >= MAX_RESOURCES || mResources[texture].mKind != eRenderResourceKind::Texture)
        return nullptr;
    return &mResources[texture];
}

void cSubmitRender::ReleaseTexture(int32_t handle) {
    ReleaseResource(eRenderResourceKind::Texture, handle, eSubmitCall::ReleaseTexture);
}

void cSubmitRender::ReleaseNow(eRenderResourceKind kind, int32_t handle) {
    if (kind == eRenderResourceKind::Model) ReleaseModel(handle);
    if (kind == eRenderResourceKind::TextureSet) ReleaseTextureSet(handle);
    if (kind == eRenderResourceKind::Texture) ReleaseTexture(handle);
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
    for (tRenderResource& resource : mResources)
        if (resource.mMemory != nullptr) cMemSystem::Free(resource.mMemory);
    *this = cSubmitRender{};
    DropFrameCycleQueues();
}
