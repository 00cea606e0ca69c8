// The texture manager's override slots over the render object's texture records.
#include "library/renderlib/common/texturemanager.h"

#include "library/renderlib/common/renderobject.h"

void cTextureManager::OverrideTexture(int32_t target, int32_t source) {
    if (target == source || mOverrideCount >= MAX_OVERRIDES) return;
    tRenderResource* texture = mRender.GetTextureRecord(target);
    const tRenderResource* substitute = mRender.GetTextureRecord(source);
    if (!texture || !substitute) return;
    mOverrides[mOverrideCount++] = tOverride{target, texture->mDeviceTexture};
    texture->mDeviceTexture = substitute->mDeviceTexture;
}

void cTextureManager::RestoreOverrides() {
    // Latest first, so a texture overridden twice ends with its own object.
    while (mOverrideCount > 0) {
        const tOverride& slot = mOverrides[--mOverrideCount];
        if (tRenderResource* texture = mRender.GetTextureRecord(slot.mHandle)) texture->mDeviceTexture = slot.mSaved;
    }
}

uint32_t cTextureManager::GetDeviceTexture(int32_t texture) const {
    const tRenderResource* record = mRender.GetTextureRecord(texture);
    return record ? record->mDeviceTexture : 0;
}
