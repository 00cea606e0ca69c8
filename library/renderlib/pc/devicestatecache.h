// The draw side's device-side caches: what it last sent to the device of the draw state and stencil
// words, per sampler and of the shaders; and how draw-state and stencil
// words become the device's render states. Draw thread only.
#pragma once

#include <cstdint>

#include "platform/graphics/graphics.h"

struct tTextureState;

class cDeviceStateCache {
public:
    static constexpr int32_t NUM_SAMPLERS = 16;
    // Sampler filter codes and address codes as the caches and texture states hold them.
    enum : uint32_t { FILTER_POINT = 0, FILTER_LINEAR = 1, FILTER_ANISOTROPIC = 2, FILTER_POINT_2 = 3 };
    enum : uint32_t { ADDRESS_CLAMP = 0, ADDRESS_WRAP = 1, ADDRESS_MIRROR = 2 };
    static constexpr int32_t MAX_LOGGED_DRAW_STATES = 16;

    struct tSampler {
        uint32_t mAddressU = ADDRESS_WRAP;
        uint32_t mAddressV = ADDRESS_WRAP;
        uint32_t mMinFilter = FILTER_ANISOTROPIC;
        uint32_t mMagFilter = FILTER_ANISOTROPIC;
        uint32_t mMipFilter = FILTER_LINEAR;
    };

    cDeviceStateCache() { Reset(); }

    // At start-up, after a device reset and at the start of every restore of the device defaults: draw
    // state 0xF80E / 0x71, samplers wrap with filters anisotropic / anisotropic / linear, no shaders. The stencil words
    // become unknown, so the next stencil state sets every field. The cull table stays as it is.
    void Reset();

    // Compares each field with the cache and sets only what changed; with forceClockwise the cull state
    // is set to the table's clockwise entry without comparing, and the word is stored with that mode.
    void ApplyDrawState(graphics::cDevice& device, uint32_t a, uint32_t b, bool forceClockwise);
    // Nothing when the three words equal the cache; else each changed field. Word 2 sets nothing.
    void ApplyStencilState(graphics::cDevice& device, uint32_t word0, uint32_t word1, uint32_t word2);
    // What the restore sets after the reset, each state read from the device first and set only when it
    // differs: texture stage 0, the cached draw state with depth test on, clip planes off, and the
    // samplers' addressing and filters. maxAnisotropy 2-16 makes minification anisotropic (magnification
    // too when the device can), anything else linear.
    void RestoreDefaults(graphics::cDevice& device, uint32_t maxAnisotropy, bool anisotropicMagnification);
    // A texture state's addressing and filters on a sampler, each sent only when it differs from the
    // sampler's cached code; anisotropic magnification becomes linear on a device that lacks it.
    void ApplyTextureState(graphics::cDevice& device, uint32_t sampler, const tTextureState& state,
                           bool anisotropicMagnification);
    // Swaps the cull table's clockwise and counter-clockwise entries, then applies the cached draw state
    // again with its cull mode replaced (none by clockwise, anything else by none), so that the next
    // draw state's cull setting goes through the swapped table. Twice restores the table.
    void FlipMirrorCulling(graphics::cDevice& device);
    // The colour channels any draw state may write (0xF all, 0 none: a depth-only target). The device
    // takes the cached draw state's channels under the new mask at once; the draw states after it keep
    // their own channels in the cache, so lifting the mask gives them back.
    void SetColourWriteMask(graphics::cDevice& device, uint32_t mask);

    uint32_t GetDrawStateA() const { return mDrawState[0]; }
    uint32_t GetDrawStateB() const { return mDrawState[1]; }
    const uint32_t* GetStencilWords() const { return mStencil; }
    // The device's cull value of a cull mode through the (possibly flipped) table; none for a code outside it.
    uint32_t GetCullValue(uint32_t cullMode) const;
    bool IsCullingFlipped() const { return mCullFlipped; }

    tSampler mSamplers[NUM_SAMPLERS];
    graphics::tObject mVertexShader = 0;
    graphics::tObject mPixelShader = 0;

private:
    void SetIfDifferent(graphics::cDevice& device, uint32_t state, uint32_t value);
    void LogUnknownCodes(uint32_t a, uint32_t b);

    uint32_t mDrawState[2] = {};
    uint32_t mStencil[3] = {};
    bool mStencilKnown = false;
    bool mCullFlipped = false;
    uint32_t mColourWriteMask = 0xFu;
    uint32_t mLoggedDrawStates[MAX_LOGGED_DRAW_STATES][2] = {};
    int32_t mLoggedDrawStateCount = 0;
};
