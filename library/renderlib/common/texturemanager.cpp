// The texture manager: reference-counted texture records shared by name, the override slots, and the
// render object's texture operations over them.
#include "library/renderlib/common/texturemanager.h"

#include "library/renderlib/common/qztimage.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/texturerangeconstants.h"
#include "library/systemlib/common/debug.h"

cTextureManager::cTextureManager(cSubmitRender& render, int32_t capacity)
    : tBase(capacity, MAP_RENDER, "cTextureManager"), mRender(render) {}

cTextureManager::~cTextureManager() = default;

int32_t cTextureManager::FindTexture(const char*, uint32_t, uint32_t, bool, uint32_t) { return -1; }
int32_t cTextureManager::AllocateTexture(const char*, uint32_t) { return -1; }
int32_t cTextureManager::ReleaseTexture(int32_t, bool) { return 0; }
bool cTextureManager::IsValid(int32_t handle) {
    cMutexLock lock(mLock);
    return tBase::IsValid(handle);
}
int32_t cTextureManager::GetNextTexture(int32_t, uint32_t, uint32_t) { return -1; }
void cTextureManager::ForgetTextures(uint32_t, uint32_t) {}
void cTextureManager::ClearNotCompleted(int32_t) {}
bool cTextureManager::SwapContents(int32_t, int32_t) { return true; }

void cTextureManager::OverrideTexture(int32_t target, int32_t source) {
    if (target == source || mOverrideCount >= MAX_OVERRIDES) return;
    tRenderResource* texture = mRender.GetTextureRecord(target);
    const tRenderResource* substitute = mRender.GetTextureRecord(source);
    if (!texture || !substitute) return;
    tOverride& slot = mOverrides[mOverrideCount++];
    slot.mHandle = target;
    slot.mSaved.mDeviceTexture = texture->mDeviceTexture;
    texture->mDeviceTexture = substitute->mDeviceTexture;
}

void cTextureManager::RestoreOverrides() {
    // Latest first, so a texture overridden twice ends with its own object.
    while (mOverrideCount > 0) {
        const tOverride& slot = mOverrides[--mOverrideCount];
        if (tRenderResource* texture = mRender.GetTextureRecord(slot.mHandle))
            texture->mDeviceTexture = slot.mSaved.mDeviceTexture;
    }
}

uint32_t cTextureManager::GetDeviceTexture(int32_t texture) const {
    const tRenderResource* record = mRender.GetTextureRecord(texture);
    return record ? record->mDeviceTexture : 0;
}

void cTextureManager::ReleaseAllTextures() {}
void cTextureManager::PrintTextureList() const {}
void cTextureManager::PrintTexture(int32_t) const {}
bool cTextureManager::WriteTextureFile(const char*) const { return false; }
void cTextureManager::AddBudgetWarning(const char*, int32_t) { mBudgetWarningPosition = 0; }
void cTextureManager::DrawBudgetWarnings(float) const {}
void cTextureManager::RunResourceCheck() const {}
void cTextureManager::OnDeviceLost(bool, void*) {}
void cTextureManager::OnDeviceReset(void*) {}
void cTextureManager::RemoveNameEntry(int32_t) {}
void cTextureManager::ReleaseDeviceObjects(tHWTexture&) {}

const char* GetTextureFormatName(int32_t) { return "?"; }

// ---- The render object's texture operations ----

void cSubmitRender::GetFileBaseName(const char* path, char* name, int32_t size) {
    if (size > 0) name[0] = '\0';
    (void)path;
}
int32_t cSubmitRender::LoadTexture(const char*, eMemAnalysisPool, uint32_t, uint32_t) { return -1; }
int32_t cSubmitRender::LoadTextureFromArchive(const cBigFile&, const char*, eMemAnalysisPool, uint32_t, uint32_t) {
    return -1;
}
int32_t cSubmitRender::CreateTextureFromFile(const void*, size_t, const char*, eMemAnalysisPool, uint32_t, uint32_t) {
    return -1;
}
int32_t cSubmitRender::CreateTextureFromBuffer(void*, size_t, const char*, eMemAnalysisPool, uint32_t, uint32_t) {
    return -1;
}
bool cSubmitRender::CreateDeviceTexture(int32_t, const tQztImage&, eMemAnalysisPool, uint32_t) { return false; }
void cSubmitRender::UploadTextureLevels(int32_t, const tQztImage&) {}
void cSubmitRender::AddTextureReference(int32_t) {}
int32_t cSubmitRender::FindTexture(const char*, uint32_t, uint32_t) { return -1; }
int32_t cSubmitRender::ReleaseTexture(int32_t* handle, int32_t) {
    if (handle) *handle = -1;
    return 0;
}
int32_t cSubmitRender::ReleaseTextureByName(const char*, uint32_t, uint32_t) { return 0; }
void cSubmitRender::ClearTextureNotCompleted(int32_t) {}
void cSubmitRender::ResolveTextureReference(tTextureReference& reference, const char*) { reference.mHandle = -1; }
bool cSubmitRender::SwapTextureContents(int32_t, int32_t) { return true; }
void cSubmitRender::BlendTextureRegion(int32_t, int32_t, int32_t, int32_t, int32_t) {}
int32_t cSubmitRender::GetMissingTexture() const { return -1; }
void cSubmitRender::LoadSystemTextures() {}
void cSubmitRender::ReleaseSystemTextures() {}
int32_t cSubmitRender::GetSystemTexture(int32_t) const { return -1; }
tTexture* cSubmitRender::GetTexture(int32_t) { return nullptr; }
const tTexture* cSubmitRender::GetTexture(int32_t) const { return nullptr; }
cTextureRangeConstants& cSubmitRender::GetTextureRangeConstants() {
    static cTextureRangeConstants table;
    return table;
}

// ---- Texture states ----

