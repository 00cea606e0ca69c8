// The draw-state and stencil words applied as the device's render states, through the device-side caches.
#include "library/renderlib/pc/devicestatecache.h"

#include "library/renderlib/common/drawstate.h"
#include "library/renderlib/common/texturesetmanager.h"
#include "library/systemlib/common/debug.h"

namespace {

using namespace graphics;

// The device's blend operations by blend mode: add 1, subtract 2, reverse subtract 3, min 4, max 5;
// modes 5 and 6 (blending off) add.
constexpr uint32_t BLEND_OPERATIONS[NUM_BLEND_MODES] = {1, 2, 3, 4, 5, 1, 1};
// The device's blend factors by blend factor code.
constexpr uint32_t BLEND_FACTORS[NUM_BLEND_FACTORS] = {1, 2, 5, 6, 7, 8, 3, 4, 9, 10, 14, 15};
// Compare and stencil operation codes are the device's values less one.
constexpr uint32_t DeviceCompare(uint32_t code) { return (code < NUM_COMPARE_FUNCTIONS ? code : COMPARE_ALWAYS) + 1; }
// Only the low three bits count, so the result stays within 1 to 8 whatever the code: 0 gives 1, 7
// gives 8 and 9 wraps round to 2.
constexpr uint32_t DeviceStencilOperation(uint32_t code) { return (code & 7u) + 1; }
constexpr uint32_t DEVICE_CULL_NONE = 1;
constexpr uint32_t DEVICE_CULL_CLOCKWISE = 2;
constexpr uint32_t DEVICE_CULL_COUNTER_CLOCKWISE = 3;
// Texture stage and sampler values of the restore.
constexpr uint32_t DEVICE_ADDRESSES[3] = {3, 1, 2};  // clamp, wrap, mirror
// The fourth entry repeats point filtering, so the two-bit index DeviceFilter makes (code & 3)
// finds an entry for any code.
constexpr uint32_t DEVICE_FILTERS[4] = {D3DTEXF_POINT, D3DTEXF_LINEAR, D3DTEXF_ANISOTROPIC, D3DTEXF_POINT};

// A code above 2 falls back to wrap, device value 1, instead of reading past the table.
uint32_t DeviceAddress(uint32_t code) { return DEVICE_ADDRESSES[code < 3 ? code : cDeviceStateCache::ADDRESS_WRAP]; }
uint32_t DeviceFilter(uint32_t code) { return DEVICE_FILTERS[code & 3u]; }
uint32_t BlendEnable(uint32_t a) { return DrawStateBlendMode(a) != BLEND_MODE_OFF ? 1u : 0u; }
// The blend mode indexes the table without a range check, so the word must be the default or have
// been through SanitiseDrawState first.
uint32_t BlendOperation(uint32_t a) { return BLEND_OPERATIONS[DrawStateBlendMode(a)]; }
uint32_t AlphaTestEnable(uint32_t b) { return DrawStateAlphaCompare(b) != COMPARE_ALWAYS ? 1u : 0u; }

}  // namespace

// Only the cache changes here; the device is sent nothing. Until RestoreDefaults has run, the
// cached words describe the state wanted, not necessarily the state the device holds. The list of
// logged draw states also survives.
void cDeviceStateCache::Reset() {
    mDrawState[0] = DEFAULT_DRAW_STATE_A;
    mDrawState[1] = DEFAULT_DRAW_STATE_B;
    for (tSampler& sampler : mSamplers) sampler = tSampler{};
    mVertexShader = mPixelShader = 0;
    mStencil[0] = mStencil[1] = mStencil[2] = 0;
    // The zeros above are no record of the device. Without this flag a first stencil state of
    // three zero words would match them and return early, leaving the device's old stencil
    // settings in force.
    mStencilKnown = false;
    mColourWriteMask = 0xFu;
}

uint32_t cDeviceStateCache::GetCullValue(uint32_t cullMode) const {
    switch (cullMode) {
        // Flipping exchanges only the two winding values: clockwise gives 2 normally and 3 when
        // flipped, while no culling gives 1 either way.
        case CULL_CLOCKWISE: return mCullFlipped ? DEVICE_CULL_COUNTER_CLOCKWISE : DEVICE_CULL_CLOCKWISE;
        case CULL_COUNTER_CLOCKWISE: return mCullFlipped ? DEVICE_CULL_CLOCKWISE : DEVICE_CULL_COUNTER_CLOCKWISE;
        default: return DEVICE_CULL_NONE;
    }
}

// Reports each pair of words once, by a linear search of the pairs already logged, so a bad state
// drawn every frame does not flood the output.
void cDeviceStateCache::LogUnknownCodes(uint32_t a, uint32_t b) {
    for (int32_t i = 0; i < mLoggedDrawStateCount; ++i)
        if (mLoggedDrawStates[i][0] == a && mLoggedDrawStates[i][1] == b) return;
    // Once 16 different pairs are stored, new ones are dropped without a message.
    if (mLoggedDrawStateCount >= MAX_LOGGED_DRAW_STATES) return;
    mLoggedDrawStates[mLoggedDrawStateCount][0] = a;
    mLoggedDrawStates[mLoggedDrawStateCount][1] = b;
    ++mLoggedDrawStateCount;
    dbPrintf("Draw state 0x%06x 0x%08x holds codes outside the tables: their defaults are used\n", a, b);
}

void cDeviceStateCache::ApplyDrawState(cDevice& device, uint32_t a, uint32_t b, bool forceClockwise) {
    // SanitiseDrawState changes the words through its pointers, so the originals are kept for the
    // log to show what the caller passed.
    const uint32_t givenA = a;
    const uint32_t givenB = b;
    if (SanitiseDrawState(&a, &b)) LogUnknownCodes(givenA, givenB);
    const uint32_t oldA = mDrawState[0];
    const uint32_t oldB = mDrawState[1];
    // Different modes can share a device value, so enable and operation are compared again on
    // their own. Going from mode 0 to mode 5, for instance, leaves the operation at add (1) and
    // does not send it.
    if (DrawStateBlendMode(a) != DrawStateBlendMode(oldA)) {
        if (BlendEnable(a) != BlendEnable(oldA)) device.SetRenderState(D3DRS_ALPHABLENDENABLE, BlendEnable(a));
        if (BlendOperation(a) != BlendOperation(oldA)) device.SetRenderState(D3DRS_BLENDOP, BlendOperation(a));
    }
    if (DrawStateSourceBlend(a) != DrawStateSourceBlend(oldA))
        device.SetRenderState(D3DRS_SRCBLEND, BLEND_FACTORS[DrawStateSourceBlend(a)]);
    if (DrawStateDestinationBlend(a) != DrawStateDestinationBlend(oldA))
        device.SetRenderState(D3DRS_DESTBLEND, BLEND_FACTORS[DrawStateDestinationBlend(a)]);
    if (DrawStateDepthWrite(a) != DrawStateDepthWrite(oldA))
        device.SetRenderState(D3DRS_ZWRITEENABLE, DrawStateDepthWrite(a) ? 1u : 0u);
    if (DrawStateDepthCompare(b) != DrawStateDepthCompare(oldB))
        device.SetRenderState(D3DRS_ZFUNC, DeviceCompare(DrawStateDepthCompare(b)));
    // Both sides are masked because the device holds only masked channels. With a mask of 0, going
    // from channels 0xF to 0x7 compares 0 with 0 and sends nothing, yet the cache still takes the
    // new channels below.
    if ((DrawStateColourWrites(a) & mColourWriteMask) != (DrawStateColourWrites(oldA) & mColourWriteMask))
        device.SetRenderState(D3DRS_COLORWRITEENABLE, DrawStateColourWrites(a) & mColourWriteMask);
    if (DrawStateAlphaCompare(b) != DrawStateAlphaCompare(oldB)) {
        // Many changes of compare function leave the alpha test on, so the enable is checked
        // against the device and usually needs no call.
        SetIfDifferent(device, D3DRS_ALPHATESTENABLE, AlphaTestEnable(b));
        device.SetRenderState(D3DRS_ALPHAFUNC, DeviceCompare(DrawStateAlphaCompare(b)));
    }
    if (DrawStateAlphaReference(b) != DrawStateAlphaReference(oldB))
        device.SetRenderState(D3DRS_ALPHAREF, DrawStateAlphaReference(b));
    if (forceClockwise) {
        // The word is rewritten before it is stored, so the cache records the cull mode really
        // sent and the next draw state is compared with that, not with the caller's mode.
        a = WithDrawStateCullMode(a, CULL_CLOCKWISE);
        device.SetRenderState(D3DRS_CULLMODE, GetCullValue(CULL_CLOCKWISE));
    } else if (DrawStateCullMode(a) != DrawStateCullMode(oldA)) {
        device.SetRenderState(D3DRS_CULLMODE, GetCullValue(DrawStateCullMode(a)));
    }
    // The sanitised words are stored, with their colour channels unmasked. SetColourWriteMask
    // depends on that to bring the channels back when the mask widens.
    mDrawState[0] = a;
    mDrawState[1] = b;
}

void cDeviceStateCache::ApplyStencilState(cDevice& device, uint32_t word0, uint32_t word1, uint32_t word2) {
    if (mStencilKnown && word0 == mStencil[0] && word1 == mStencil[1] && word2 == mStencil[2]) return;
    const cDrawState next(word0, word1, word2);
    const cDrawState old(mStencil[0], mStencil[1], mStencil[2]);
    // After a reset the old words mean nothing, so every field is sent once whatever the
    // comparison says.
    const bool all = !mStencilKnown;
    // The values compared are already converted to device values, so two codes that convert to the
    // same value cause no call.
    auto set = [&](uint32_t state, uint32_t value, uint32_t oldValue) {
        if (all || value != oldValue) device.SetRenderState(state, value);
    };
    set(D3DRS_STENCILENABLE, next.IsEnabled() ? 1u : 0u, old.IsEnabled() ? 1u : 0u);
    set(D3DRS_STENCILFAIL, DeviceStencilOperation(next.GetFail()), DeviceStencilOperation(old.GetFail()));
    set(D3DRS_STENCILZFAIL, DeviceStencilOperation(next.GetDepthFail()), DeviceStencilOperation(old.GetDepthFail()));
    set(D3DRS_STENCILPASS, DeviceStencilOperation(next.GetPass()), DeviceStencilOperation(old.GetPass()));
    set(D3DRS_STENCILFUNC, DeviceCompare(next.GetCompare()), DeviceCompare(old.GetCompare()));
    set(D3DRS_STENCILREF, next.GetReference(), old.GetReference());
    set(D3DRS_STENCILMASK, next.GetReadMask(), old.GetReadMask());
    set(D3DRS_STENCILWRITEMASK, next.GetWriteMask(), old.GetWriteMask());
    set(D3DRS_TWOSIDEDSTENCILMODE, next.IsTwoSided() ? 1u : 0u, old.IsTwoSided() ? 1u : 0u);
    set(D3DRS_CCW_STENCILFAIL, DeviceStencilOperation(next.GetCounterClockwiseFail()),
        DeviceStencilOperation(old.GetCounterClockwiseFail()));
    set(D3DRS_CCW_STENCILZFAIL, DeviceStencilOperation(next.GetCounterClockwiseDepthFail()),
        DeviceStencilOperation(old.GetCounterClockwiseDepthFail()));
    set(D3DRS_CCW_STENCILPASS, DeviceStencilOperation(next.GetCounterClockwisePass()),
        DeviceStencilOperation(old.GetCounterClockwisePass()));
    set(D3DRS_CCW_STENCILFUNC, DeviceCompare(next.GetCounterClockwiseCompare()),
        DeviceCompare(old.GetCounterClockwiseCompare()));
    // All three words are kept, including the one that sets nothing, because the early return
    // above compares all three.
    mStencil[0] = word0;
    mStencil[1] = word1;
    mStencil[2] = word2;
    mStencilKnown = true;
}

// Asks the device rather than the cache, which makes it right even when the cache has just been
// reset and no longer matches the device.
void cDeviceStateCache::SetIfDifferent(cDevice& device, uint32_t state, uint32_t value) {
    if (device.GetRenderState(state) != value) device.SetRenderState(state, value);
}

// Reset must come first, since the cached draw state and samplers serve here as the target values.
// Stencil state is not sent: Reset marked it unknown, so the next ApplyStencilState sends it in
// full.
void cDeviceStateCache::RestoreDefaults(cDevice& device, uint32_t maxAnisotropy, bool anisotropicMagnification) {
    auto stage = [&](uint32_t state, uint32_t value) {
        if (device.GetTextureStageState(0, state) != value) device.SetTextureStageState(0, state, value);
    };
    // Stage 0 multiplies the texture by the diffuse colour, for colour and alpha alike.
    stage(D3DTSS_COLOROP, D3DTOP_MODULATE);
    stage(D3DTSS_COLORARG1, D3DTA_TEXTURE);
    stage(D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    stage(D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    stage(D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    stage(D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);

    const uint32_t a = mDrawState[0];
    const uint32_t b = mDrawState[1];
    // The depth test enable, like the clip planes below, is no part of a draw state, so
    // ApplyDrawState does not set it.
    SetIfDifferent(device, D3DRS_ZENABLE, 1);
    SetIfDifferent(device, D3DRS_ALPHABLENDENABLE, BlendEnable(a));
    SetIfDifferent(device, D3DRS_BLENDOP, BlendOperation(a));
    SetIfDifferent(device, D3DRS_SRCBLEND, BLEND_FACTORS[DrawStateSourceBlend(a)]);
    SetIfDifferent(device, D3DRS_DESTBLEND, BLEND_FACTORS[DrawStateDestinationBlend(a)]);
    SetIfDifferent(device, D3DRS_ZWRITEENABLE, DrawStateDepthWrite(a) ? 1u : 0u);
    SetIfDifferent(device, D3DRS_ZFUNC, DeviceCompare(DrawStateDepthCompare(b)));
    SetIfDifferent(device, D3DRS_ALPHATESTENABLE, AlphaTestEnable(b));
    SetIfDifferent(device, D3DRS_ALPHAFUNC, DeviceCompare(DrawStateAlphaCompare(b)));
    SetIfDifferent(device, D3DRS_ALPHAREF, DrawStateAlphaReference(b));
    SetIfDifferent(device, D3DRS_CULLMODE, GetCullValue(DrawStateCullMode(a)));
    SetIfDifferent(device, D3DRS_COLORWRITEENABLE, DrawStateColourWrites(a) & mColourWriteMask);
    SetIfDifferent(device, D3DRS_CLIPPLANEENABLE, 0);

    // Limits of 0, 1 or 17 give linear filtering; 2 and 16 are both accepted.
    const bool anisotropic = maxAnisotropy >= 2 && maxAnisotropy <= 16;
    const uint32_t minFilter = anisotropic ? FILTER_ANISOTROPIC : FILTER_LINEAR;
    const uint32_t magFilter = anisotropic && anisotropicMagnification ? FILTER_ANISOTROPIC : FILTER_LINEAR;
    for (uint32_t i = 0; i < NUM_SAMPLERS; ++i) {
        tSampler& sampler = mSamplers[i];
        auto set = [&](uint32_t state, uint32_t value) {
            if (device.GetSamplerState(i, state) != value) device.SetSamplerState(i, state, value);
        };
        set(D3DSAMP_ADDRESSU, DeviceAddress(sampler.mAddressU));
        set(D3DSAMP_ADDRESSV, DeviceAddress(sampler.mAddressV));
        // The filters chosen go into the cache as well. Reset left anisotropic codes there, and if
        // the device was given linear instead, a later anisotropic texture state would match the
        // cache and never be sent.
        sampler.mMinFilter = minFilter;
        sampler.mMagFilter = magFilter;
        set(D3DSAMP_MINFILTER, DeviceFilter(minFilter));
        set(D3DSAMP_MAGFILTER, DeviceFilter(magFilter));
        set(D3DSAMP_MIPFILTER, DeviceFilter(sampler.mMipFilter));
        // The limit matters only to anisotropic filtering. ApplyTextureState does not send it, so
        // later texture states rely on the value set here.
        if (minFilter == FILTER_ANISOTROPIC || magFilter == FILTER_ANISOTROPIC)
            set(D3DSAMP_MAXANISOTROPY, maxAnisotropy);
    }
}

void cDeviceStateCache::ApplyTextureState(cDevice& device, uint32_t sampler, const tTextureState& state,
                                          bool anisotropicMagnification) {
    // A sampler number of 16 or more is ignored, which keeps the cache array from being overrun.
    if (sampler >= NUM_SAMPLERS) return;
    tSampler& cached = mSamplers[sampler];
    // The state's codes: address U, address V, magnification, minification, mip filter.
    const uint32_t addressU = static_cast<uint32_t>(state.mCodes[0]);
    const uint32_t addressV = static_cast<uint32_t>(state.mCodes[1]);
    uint32_t magFilter = static_cast<uint32_t>(state.mCodes[2]);
    const uint32_t minFilter = static_cast<uint32_t>(state.mCodes[3]);
    const uint32_t mipFilter = static_cast<uint32_t>(state.mCodes[4]);
    // The code is replaced before it is compared, so the cache holds linear, as the device does,
    // and repeating the same texture state sends nothing.
    if (magFilter == FILTER_ANISOTROPIC && !anisotropicMagnification) magFilter = FILTER_LINEAR;
    // The reference lets one lambda update whichever cached field it is given. It compares and
    // stores the raw code, so codes 0 and 3, both point filtering, still count as a change.
    auto set = [&](uint32_t& code, uint32_t value, uint32_t samplerState, uint32_t deviceValue) {
        if (code == value) return;
        code = value;
        device.SetSamplerState(sampler, samplerState, deviceValue);
    };
    set(cached.mAddressU, addressU, D3DSAMP_ADDRESSU, DeviceAddress(addressU));
    set(cached.mAddressV, addressV, D3DSAMP_ADDRESSV, DeviceAddress(addressV));
    set(cached.mMagFilter, magFilter, D3DSAMP_MAGFILTER, DeviceFilter(magFilter));
    set(cached.mMinFilter, minFilter, D3DSAMP_MINFILTER, DeviceFilter(minFilter));
    set(cached.mMipFilter, mipFilter, D3DSAMP_MIPFILTER, DeviceFilter(mipFilter));
}

void cDeviceStateCache::SetColourWriteMask(cDevice& device, uint32_t mask) {
    mask &= 0xFu;
    const uint32_t writes = DrawStateColourWrites(mDrawState[0]);
    // Only a change in the resulting channels is sent. With cached channels 0x7, narrowing the
    // mask from 0xF to 0x7 sends nothing, while narrowing it to 0 sends 0. The old mask is needed
    // here, so the member is updated afterwards.
    if ((writes & mask) != (writes & mColourWriteMask)) device.SetRenderState(D3DRS_COLORWRITEENABLE, writes & mask);
    mColourWriteMask = mask;
}

void cDeviceStateCache::FlipMirrorCulling(cDevice& device) {
    // The table must flip before the draw state is applied, so that a clockwise mode sent below
    // already uses the new entry.
    mCullFlipped = !mCullFlipped;
    const uint32_t a = mDrawState[0];
    // The cache holds cull modes, not device values, so it cannot notice a flipped table.
    // Replacing the mode forces a difference: if clockwise (2) was cached, none (1) is sent, and
    // the next clockwise state then differs and sends 3. Left as it was, that state would match
    // and the device would keep 2.
    const uint32_t cull = DrawStateCullMode(a) == CULL_NONE ? CULL_CLOCKWISE : CULL_NONE;
    ApplyDrawState(device, WithDrawStateCullMode(a, cull), mDrawState[1], false);
}
