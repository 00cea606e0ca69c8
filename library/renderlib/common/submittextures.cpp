// The render object's plain texture creation and its level locks, for callers that fill textures
// themselves (the movie planes, actors' instance data).
#include <algorithm>

#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/texturemanager.h"
#include "library/systemlib/common/debug.h"
#include "platform/graphics/graphics.h"

int32_t cSubmitRender::CreateTexture(int32_t width, int32_t height, int32_t mipLevels, int32_t format, int32_t, int32_t,
                                     const char* name, uint32_t category, int32_t, int32_t, int32_t) {
    cTextureManager* manager = GetTextureManager();
    const int32_t handle = manager != nullptr ? manager->AllocateTexture(name, category) : -1;
    tTexture* texture = handle != -1 ? manager->GetRecord(handle) : nullptr;
    if (texture == nullptr) return -1;
    tHWTexture& hardware = texture->mHWTexture;
    hardware = tHWTexture{};
    hardware.mFormat = format;
    hardware.mWidth = width;
    hardware.mHeight = height;
    hardware.mUsage = 0;
    hardware.mPool = graphics::D3DPOOL_MANAGED;
    hardware.mLevels = mipLevels;
    texture->mMipCount = mipLevels;
    // A record without its device texture would be drawn and locked as if it had one; a format code
    // with no device format makes none.
    if (TextureFormatToD3DFormat(format) == 0 || !CreateDeviceTextureResources(hardware, texture->mName)) {
        dbPrintf("CreateTexture: \"%s\" (%d x %d, format %d) has no device texture\n", texture->mName, width, height,
                 format);
        manager->ReleaseTexture(handle, true);
        return -1;
    }
    return handle;
}

void* cSubmitRender::LockTexture(int32_t texture, int32_t level, int32_t mode) {
    mLockedTextureLevel = level;
    const tTexture* record = GetTexture(texture);
    graphics::cDevice* device = GetDevice();
    if (record == nullptr || device == nullptr || record->mHWTexture.mDeviceTexture == 0 || level < 0) return nullptr;
    const uint32_t flags = (mode & 3) == 1 ? graphics::D3DLOCK_READONLY : 0u;
    int32_t pitch = 0;
    return device->LockTexture(record->mHWTexture.mDeviceTexture, static_cast<uint32_t>(level), flags, &pitch);
}

void cSubmitRender::UnlockTexture(int32_t texture) {
    const tTexture* record = GetTexture(texture);
    graphics::cDevice* device = GetDevice();
    if (record == nullptr || device == nullptr || record->mHWTexture.mDeviceTexture == 0 || mLockedTextureLevel < 0)
        return;
    device->UnlockTexture(record->mHWTexture.mDeviceTexture, static_cast<uint32_t>(mLockedTextureLevel));
}
