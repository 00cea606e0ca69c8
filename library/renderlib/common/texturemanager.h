// The texture manager's override slots: the draw side shows one texture's device object in place of
// another's while it draws into one render target (the movie textures), and puts every one back after.
#pragma once

#include <cstdint>

class cSubmitRender;

// What the device made of a texture record, and how: size, format code, levels (0: the full chain),
// usage, pool, multisample level and cube flag. Render-target textures keep a depth-stencil surface or
// a separate multisampled surface beside the texture object.
struct tHWTexture {
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    int32_t mFormat = 0;
    int32_t mLevels = 1;
    uint32_t mUsage = 0;
    int32_t mPool = 0;
    int32_t mMultiSampleLevel = 0;
    int32_t mMultiSampleType = 0;  // the device's, from the level
    bool mCube = false;
    uint32_t mCategoryFlags = 0;
    uint32_t mSurface = 0;             // depth-stencil usage: the surface itself
    uint32_t mMultiSampleSurface = 0;  // what a multisampled render target draws into
};

class cTextureManager {
public:
    static constexpr int32_t MAX_OVERRIDES = 8;

    explicit cTextureManager(cSubmitRender& render) : mRender(render) {}
    virtual ~cTextureManager() = default;

    // Nothing when the two are the same texture, either is not a texture, or 8 overrides are active.
    void OverrideTexture(int32_t target, int32_t source);
    // Every overridden texture gets its own device object back.
    void RestoreOverrides();
    int32_t GetOverrideCount() const { return mOverrideCount; }
    // The device object the texture shows now (0 when none).
    uint32_t GetDeviceTexture(int32_t texture) const;

private:
    struct tOverride {
        int32_t mHandle = -1;
        uint32_t mSaved = 0;
    };
    cSubmitRender& mRender;
    tOverride mOverrides[MAX_OVERRIDES];
    int32_t mOverrideCount = 0;
};
