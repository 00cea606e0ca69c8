// What every device shares: result names, format and declaration sizes, and the choice of the
// interface a run's device comes from.
#include "platform/graphics/graphics.h"

#include <algorithm>

namespace graphics {

namespace {

struct tResultName {
    int32_t mResult;
    const char* mName;
};

// The search is linear and compares whole codes, so the order of entries is free. A code added to
// the header prints as UNKNOWN until it has an entry here.
constexpr tResultName RESULT_NAMES[] = {
    {D3D_OK, "D3D_OK"},
    {S_FALSE, "S_FALSE"},
    {E_FAIL, "E_FAIL"},
    {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
    {D3DERR_WASSTILLDRAWING, "D3DERR_WASSTILLDRAWING"},
    {D3DERR_DRIVERINTERNALERROR, "D3DERR_DRIVERINTERNALERROR"},
    {D3DERR_NOTFOUND, "D3DERR_NOTFOUND"},
    {D3DERR_DEVICELOST, "D3DERR_DEVICELOST"},
    {D3DERR_DEVICENOTRESET, "D3DERR_DEVICENOTRESET"},
    {D3DERR_NOTAVAILABLE, "D3DERR_NOTAVAILABLE"},
    {D3DERR_INVALIDCALL, "D3DERR_INVALIDCALL"},
    {D3DERR_DEVICEREMOVED, "D3DERR_DEVICEREMOVED"},
    {D3DERR_OUTOFVIDEOMEMORY, "D3DERR_OUTOFVIDEOMEMORY"},
};

// GetRowBytes and GetStoredRows both branch on this test, so a row's bytes and the row count agree
// on whether a row is one of texels or of blocks.
bool IsBlockFormat(int32_t format) { return format == D3DFMT_DXT1 || format == D3DFMT_DXT3 || format == D3DFMT_DXT5; }

// The 0 of the default case also covers the block formats, which have no whole-texel size, so
// GetRowBytes must handle them first.
uint32_t GetTexelBytes(int32_t format) {
    switch (format) {
        case D3DFMT_A8:
        case D3DFMT_L8: return 1;
        case D3DFMT_R5G6B5:
        case D3DFMT_X1R5G5B5:
        case D3DFMT_A1R5G5B5:
        case D3DFMT_A4R4G4B4:
        case D3DFMT_A8L8:
        case D3DFMT_V8U8:
        case D3DFMT_D16:
        case D3DFMT_L16:
        case D3DFMT_INDEX16:
        case D3DFMT_R16F: return 2;
        case D3DFMT_R8G8B8: return 3;
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8:
        case D3DFMT_A2B10G10R10:
        case D3DFMT_A8B8G8R8:
        case D3DFMT_G16R16:
        case D3DFMT_Q8W8V8U8:
        case D3DFMT_D32:
        case D3DFMT_D24S8:
        case D3DFMT_D24X8:
        case D3DFMT_INDEX32:
        case D3DFMT_G16R16F:
        case D3DFMT_R32F: return 4;
        case D3DFMT_A16B16G16R16:
        case D3DFMT_A16B16G16R16F:
        case D3DFMT_G32R32F: return 8;
        case D3DFMT_A32B32G32R32F: return 16;
        default: return 0;
    }
}

// Null selects the null interface. No lock guards the pointer, so it has to be set before another
// thread creates an interface.
tInterfaceFactory gInterfaceFactory = nullptr;

}  // namespace

const char* GetResultName(int32_t result) {
    for (const tResultName& entry : RESULT_NAMES)
        if (entry.mResult == result) return entry.mName;
    return "UNKNOWN";
}

uint32_t GetRowBytes(int32_t format, uint32_t width) {
    // Rounding up keeps a partial block whole: 5 texels of DXT1 are (5 + 3) / 4 = 2 blocks, 16
    // bytes, and a 1-texel level still takes 8.
    if (IsBlockFormat(format)) return ((width + 3) / 4) * (format == D3DFMT_DXT1 ? 8u : 16u);
    return width * GetTexelBytes(format);
}

uint32_t GetStoredRows(int32_t format, uint32_t height) { return IsBlockFormat(format) ? (height + 3) / 4 : height; }

// Shifting a 32-bit value by 32 or more is undefined, hence the early answer. The maximum holds
// the short side at 1: in a 256x64 chain, level 7 has 64 >> 7 = 0, which becomes 1.
uint32_t GetLevelSize(uint32_t size, uint32_t level) { return level >= 32 ? 1u : std::max(1u, size >> level); }

uint32_t GetFullChainLevels(uint32_t width, uint32_t height) {
    uint32_t levels = 1;
    // The longer side decides: 256x64 halves eight times to reach 1, giving 9 levels. A size of 0
    // still gives one level.
    for (uint32_t size = std::max(width, height); size > 1; size /= 2) ++levels;
    return levels;
}

uint32_t GetLockRowBytes(int32_t format, uint32_t width) {
    const uint32_t bytes = GetRowBytes(format, width);
    return bytes != 0 ? bytes : width * 4u;
}

size_t GetLockLevelBytes(int32_t format, uint32_t width, uint32_t height) {
    // Widening before the multiplication avoids a 32-bit wrap: 16384x16384 texels of 16 bytes come
    // to exactly 2^32, which would become 0.
    return static_cast<size_t>(GetLockRowBytes(format, width)) * GetStoredRows(format, height);
}

uint32_t GetDeclarationTypeSize(uint8_t type) {
    // Indexed by the D3DDECLTYPE_ values 0 to 16, so the order must follow them. The sizeof bound
    // equals the entry count only while elements are one byte wide. D3DDECLTYPE_UNUSED, 17, falls
    // outside and gives 0.
    static constexpr uint8_t SIZES[] = {4, 8, 12, 16, 4, 4, 4, 8, 4, 4, 8, 4, 8, 4, 4, 4, 8};
    return type < sizeof(SIZES) ? SIZES[type] : 0;
}

int32_t GetSamplerSlot(uint32_t sampler) {
    if (sampler < MAX_SAMPLERS) return static_cast<int32_t>(sampler);
    // Sampler 257 maps to slot 16 and 260 to slot 19, while 16 to 256 belong to neither range.
    if (sampler >= D3DVERTEXTEXTURESAMPLER0 && sampler < D3DVERTEXTEXTURESAMPLER0 + 4)
        return static_cast<int32_t>(MAX_SAMPLERS + sampler - D3DVERTEXTEXTURESAMPLER0);
    return -1;
}

uint32_t GetDefaultRenderState(uint32_t state) {
    switch (state) {
        case D3DRS_SRCBLEND:
        case D3DRS_SRCBLENDALPHA: return 2;  // one
        case D3DRS_ZENABLE:
        case D3DRS_ZWRITEENABLE:
        case D3DRS_DESTBLEND:  // zero
        case D3DRS_DESTBLENDALPHA:
        case D3DRS_BLENDOP:  // add
        case D3DRS_BLENDOPALPHA:
        case D3DRS_STENCILFAIL:  // keep
        case D3DRS_STENCILZFAIL:
        case D3DRS_STENCILPASS:
        case D3DRS_CCW_STENCILFAIL:
        case D3DRS_CCW_STENCILZFAIL:
        case D3DRS_CCW_STENCILPASS: return 1;
        case D3DRS_CULLMODE: return 3;  // counterclockwise faces culled
        case D3DRS_ZFUNC: return 4;     // less or equal
        case D3DRS_ALPHAFUNC:
        case D3DRS_STENCILFUNC:
        case D3DRS_CCW_STENCILFUNC: return 8;  // always
        case D3DRS_COLORWRITEENABLE: return 0xF;
        case D3DRS_STENCILMASK:
        case D3DRS_STENCILWRITEMASK:
        case D3DRS_BLENDFACTOR: return 0xFFFFFFFFu;
        default: return 0;
    }
}

uint32_t GetDefaultSamplerState(uint32_t state) {
    switch (state) {
        case D3DSAMP_ADDRESSU:
        case D3DSAMP_ADDRESSV:
        case D3DSAMP_ADDRESSW: return 1;  // wrap
        case D3DSAMP_MAGFILTER:
        case D3DSAMP_MINFILTER: return D3DTEXF_POINT;
        case D3DSAMP_MAXANISOTROPY: return 1;
        default: return 0;
    }
}

void SetInterfaceFactory(tInterfaceFactory factory) { gInterfaceFactory = factory; }

cInterface* CreateInterface(uint32_t sdkVersion) {
    if (gInterfaceFactory) return gInterfaceFactory(sdkVersion);
    return new cNullInterface();
}

}  // namespace graphics
