// The graphics device as the render back end calls it: creation, scenes, presentation, queries,
// textures, buffers, surfaces, clears and markers. Device objects are opaque handles (0 is none) and
// results keep the device's own codes. The null device records every call with its arguments and keeps
// a CPU copy of every resource, so the back end runs and is tested without a display.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/kernel/kernel.h"

namespace graphics {

// Results in the device's own numbering.
constexpr int32_t D3D_OK = 0;
constexpr int32_t S_FALSE = 1;
constexpr int32_t E_FAIL = static_cast<int32_t>(0x80004005u);
constexpr int32_t E_OUTOFMEMORY = static_cast<int32_t>(0x8007000Eu);
constexpr int32_t D3DERR_WASSTILLDRAWING = static_cast<int32_t>(0x8876021Cu);
constexpr int32_t D3DERR_DRIVERINTERNALERROR = static_cast<int32_t>(0x88760827u);
constexpr int32_t D3DERR_NOTFOUND = static_cast<int32_t>(0x88760866u);
constexpr int32_t D3DERR_DEVICELOST = static_cast<int32_t>(0x88760868u);
constexpr int32_t D3DERR_DEVICENOTRESET = static_cast<int32_t>(0x88760869u);
constexpr int32_t D3DERR_NOTAVAILABLE = static_cast<int32_t>(0x8876086Au);
constexpr int32_t D3DERR_INVALIDCALL = static_cast<int32_t>(0x8876086Cu);
constexpr int32_t D3DERR_DEVICEREMOVED = static_cast<int32_t>(0x88760870u);
constexpr int32_t D3DERR_OUTOFVIDEOMEMORY = static_cast<int32_t>(0x8876017Cu);
// The result's name as error reports print it ("D3DERR_INVALIDCALL"); "UNKNOWN" for another code.
const char* GetResultName(int32_t result);

constexpr uint32_t D3D_SDK_VERSION = 32;

// Queries.
constexpr int32_t D3DQUERYTYPE_EVENT = 8;
constexpr int32_t D3DQUERYTYPE_TIMESTAMP = 10;
constexpr int32_t D3DQUERYTYPE_TIMESTAMPDISJOINT = 11;
constexpr int32_t D3DQUERYTYPE_TIMESTAMPFREQ = 12;
constexpr uint32_t D3DISSUE_END = 1u << 0;
constexpr uint32_t D3DISSUE_BEGIN = 1u << 1;
constexpr uint32_t D3DGETDATA_FLUSH = 1u << 0;

constexpr uint32_t D3DCLEAR_TARGET = 1u << 0;
constexpr uint32_t D3DCLEAR_ZBUFFER = 1u << 1;
constexpr uint32_t D3DCLEAR_STENCIL = 1u << 2;

constexpr uint32_t D3DLOCK_READONLY = 0x10u;
constexpr uint32_t D3DLOCK_DISCARD = 0x2000u;
constexpr uint32_t D3DLOCK_NOOVERWRITE = 0x1000u;
constexpr uint32_t D3DLOCK_NOSYSLOCK = 0x800u;

// Formats.
constexpr int32_t D3DFMT_UNKNOWN = 0;
constexpr int32_t D3DFMT_R8G8B8 = 20;
constexpr int32_t D3DFMT_A8R8G8B8 = 21;
constexpr int32_t D3DFMT_X8R8G8B8 = 22;
constexpr int32_t D3DFMT_R5G6B5 = 23;
constexpr int32_t D3DFMT_X1R5G5B5 = 24;
constexpr int32_t D3DFMT_A1R5G5B5 = 25;
constexpr int32_t D3DFMT_A4R4G4B4 = 26;
constexpr int32_t D3DFMT_A8 = 28;
constexpr int32_t D3DFMT_A2B10G10R10 = 31;
constexpr int32_t D3DFMT_A8B8G8R8 = 32;
constexpr int32_t D3DFMT_G16R16 = 34;
constexpr int32_t D3DFMT_A16B16G16R16 = 36;
constexpr int32_t D3DFMT_P8 = 41;  // palette texels: no device here makes textures of them
constexpr int32_t D3DFMT_L8 = 50;
constexpr int32_t D3DFMT_A8L8 = 51;
constexpr int32_t D3DFMT_V8U8 = 60;
constexpr int32_t D3DFMT_Q8W8V8U8 = 63;
constexpr int32_t D3DFMT_D32 = 71;
constexpr int32_t D3DFMT_D24S8 = 75;
constexpr int32_t D3DFMT_D24X8 = 77;
constexpr int32_t D3DFMT_D16 = 80;
constexpr int32_t D3DFMT_L16 = 81;
constexpr int32_t D3DFMT_INDEX16 = 101;
constexpr int32_t D3DFMT_INDEX32 = 102;
constexpr int32_t D3DFMT_R16F = 111;
constexpr int32_t D3DFMT_G16R16F = 112;
constexpr int32_t D3DFMT_A16B16G16R16F = 113;
constexpr int32_t D3DFMT_R32F = 114;
constexpr int32_t D3DFMT_G32R32F = 115;
constexpr int32_t D3DFMT_A32B32G32R32F = 116;
constexpr int32_t D3DFMT_DXT1 = 0x31545844;
constexpr int32_t D3DFMT_DXT3 = 0x33545844;
constexpr int32_t D3DFMT_DXT5 = 0x35545844;
// Bytes a row of `width` texels takes (block formats: a row of 4x4 blocks); 0 for an unknown format.
uint32_t GetRowBytes(int32_t format, uint32_t width);
// Rows of the level as stored (block formats: rows of blocks).
uint32_t GetStoredRows(int32_t format, uint32_t height);
// What both devices keep of a level: its size, the levels of a full chain, and the bytes of a lock
// (an unknown format keeps four bytes a texel, so a lock always has room for what a caller may write).
uint32_t GetLevelSize(uint32_t size, uint32_t level);
uint32_t GetFullChainLevels(uint32_t width, uint32_t height);
uint32_t GetLockRowBytes(int32_t format, uint32_t width);
size_t GetLockLevelBytes(int32_t format, uint32_t width, uint32_t height);

// Pools, usages and resource types.
constexpr int32_t D3DPOOL_DEFAULT = 0;
constexpr int32_t D3DPOOL_MANAGED = 1;
constexpr int32_t D3DPOOL_SYSTEMMEM = 2;
constexpr int32_t D3DPOOL_SCRATCH = 3;
constexpr uint32_t D3DUSAGE_RENDERTARGET = 0x1u;
constexpr uint32_t D3DUSAGE_DEPTHSTENCIL = 0x2u;
constexpr uint32_t D3DUSAGE_WRITEONLY = 0x8u;
constexpr uint32_t D3DUSAGE_SOFTWAREPROCESSING = 0x10u;
constexpr uint32_t D3DUSAGE_DYNAMIC = 0x200u;
constexpr uint32_t D3DUSAGE_AUTOGENMIPMAP = 0x400u;
constexpr int32_t D3DRTYPE_SURFACE = 1;
constexpr int32_t D3DRTYPE_TEXTURE = 3;
constexpr int32_t D3DRTYPE_CUBETEXTURE = 5;
constexpr int32_t D3DRTYPE_VERTEXBUFFER = 6;
constexpr int32_t D3DRTYPE_INDEXBUFFER = 7;

// Cube faces in the device's order.
constexpr uint32_t D3DCUBEMAP_FACE_POSITIVE_X = 0;
constexpr uint32_t D3DCUBEMAP_FACE_NEGATIVE_X = 1;
constexpr uint32_t D3DCUBEMAP_FACE_POSITIVE_Y = 2;
constexpr uint32_t D3DCUBEMAP_FACE_NEGATIVE_Y = 3;
constexpr uint32_t D3DCUBEMAP_FACE_POSITIVE_Z = 4;
constexpr uint32_t D3DCUBEMAP_FACE_NEGATIVE_Z = 5;
constexpr uint32_t NUM_CUBE_FACES = 6;

// Device creation.
constexpr int32_t D3DADAPTER_DEFAULT = 0;
constexpr int32_t D3DDEVTYPE_HAL = 1;
constexpr int32_t D3DDEVTYPE_REF = 2;
constexpr int32_t D3DDEVTYPE_SW = 3;
constexpr uint32_t D3DCREATE_MULTITHREADED = 0x4u;
constexpr uint32_t D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x20u;
constexpr uint32_t D3DCREATE_HARDWARE_VERTEXPROCESSING = 0x40u;
constexpr uint32_t D3DCREATE_MIXED_VERTEXPROCESSING = 0x80u;
constexpr int32_t D3DSWAPEFFECT_DISCARD = 1;
constexpr int32_t D3DSWAPEFFECT_FLIP = 2;
constexpr int32_t D3DSWAPEFFECT_COPY = 3;
constexpr uint32_t D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL = 0x2u;
constexpr uint32_t D3DPRESENT_INTERVAL_DEFAULT = 0x0u;
constexpr uint32_t D3DPRESENT_INTERVAL_ONE = 0x1u;
constexpr uint32_t D3DPRESENT_INTERVAL_TWO = 0x2u;
constexpr uint32_t D3DPRESENT_INTERVAL_THREE = 0x4u;
constexpr uint32_t D3DPRESENT_INTERVAL_FOUR = 0x8u;
constexpr uint32_t D3DPRESENT_INTERVAL_IMMEDIATE = 0x80000000u;
// Multisample types 0 (none) to 16; 1 is the non-maskable type.
constexpr int32_t D3DMULTISAMPLE_NONE = 0;
constexpr int32_t D3DMULTISAMPLE_NONMASKABLE = 1;
constexpr int32_t D3DMULTISAMPLE_16_SAMPLES = 16;

// Texture filters: StretchRect, sampler states and the helper library's filtering.
constexpr uint32_t D3DTEXF_NONE = 0;
constexpr uint32_t D3DTEXF_POINT = 1;
constexpr uint32_t D3DTEXF_LINEAR = 2;
constexpr uint32_t D3DTEXF_ANISOTROPIC = 3;
constexpr uint32_t D3DX_FILTER_NONE = 1u << 0;
constexpr uint32_t D3DX_FILTER_POINT = 2u << 0;
constexpr uint32_t D3DX_FILTER_LINEAR = 3u << 0;
constexpr uint32_t D3DX_FILTER_BOX = 5u << 0;
constexpr uint32_t D3DX_DEFAULT = 0xFFFFFFFFu;

// Render states (the ones the back end sets).
constexpr uint32_t D3DRS_ZENABLE = 7;
constexpr uint32_t D3DRS_FILLMODE = 8;
constexpr uint32_t D3DRS_SHADEMODE = 9;
constexpr uint32_t D3DRS_ZWRITEENABLE = 14;
constexpr uint32_t D3DRS_ALPHATESTENABLE = 15;
constexpr uint32_t D3DRS_SRCBLEND = 19;
constexpr uint32_t D3DRS_DESTBLEND = 20;
constexpr uint32_t D3DRS_CULLMODE = 22;
constexpr uint32_t D3DRS_ZFUNC = 23;
constexpr uint32_t D3DRS_ALPHAREF = 24;
constexpr uint32_t D3DRS_ALPHAFUNC = 25;
constexpr uint32_t D3DRS_DITHERENABLE = 26;
constexpr uint32_t D3DRS_ALPHABLENDENABLE = 27;
constexpr uint32_t D3DRS_FOGENABLE = 28;
constexpr uint32_t D3DRS_STENCILENABLE = 52;
constexpr uint32_t D3DRS_STENCILFAIL = 53;
constexpr uint32_t D3DRS_STENCILZFAIL = 54;
constexpr uint32_t D3DRS_STENCILPASS = 55;
constexpr uint32_t D3DRS_STENCILFUNC = 56;
constexpr uint32_t D3DRS_STENCILREF = 57;
constexpr uint32_t D3DRS_STENCILMASK = 58;
constexpr uint32_t D3DRS_STENCILWRITEMASK = 59;
constexpr uint32_t D3DRS_TEXTUREFACTOR = 60;
constexpr uint32_t D3DRS_CLIPPING = 136;
constexpr uint32_t D3DRS_LIGHTING = 137;
constexpr uint32_t D3DRS_CLIPPLANEENABLE = 152;
constexpr uint32_t D3DRS_MULTISAMPLEANTIALIAS = 161;
constexpr uint32_t D3DRS_COLORWRITEENABLE = 168;
constexpr uint32_t D3DRS_BLENDOP = 171;
constexpr uint32_t D3DRS_SCISSORTESTENABLE = 174;
constexpr uint32_t D3DRS_SLOPESCALEDEPTHBIAS = 175;
constexpr uint32_t D3DRS_TWOSIDEDSTENCILMODE = 185;
constexpr uint32_t D3DRS_CCW_STENCILFAIL = 186;
constexpr uint32_t D3DRS_CCW_STENCILZFAIL = 187;
constexpr uint32_t D3DRS_CCW_STENCILPASS = 188;
constexpr uint32_t D3DRS_CCW_STENCILFUNC = 189;
constexpr uint32_t D3DRS_BLENDFACTOR = 193;
constexpr uint32_t D3DRS_SRGBWRITEENABLE = 194;
constexpr uint32_t D3DRS_DEPTHBIAS = 195;
constexpr uint32_t D3DRS_SEPARATEALPHABLENDENABLE = 206;
constexpr uint32_t D3DRS_SRCBLENDALPHA = 207;
constexpr uint32_t D3DRS_DESTBLENDALPHA = 208;
constexpr uint32_t D3DRS_BLENDOPALPHA = 209;
constexpr uint32_t MAX_RENDER_STATES = 256;

// Sampler states.
constexpr uint32_t D3DSAMP_ADDRESSU = 1;
constexpr uint32_t D3DSAMP_ADDRESSV = 2;
constexpr uint32_t D3DSAMP_ADDRESSW = 3;
constexpr uint32_t D3DSAMP_BORDERCOLOR = 4;
constexpr uint32_t D3DSAMP_MAGFILTER = 5;
constexpr uint32_t D3DSAMP_MINFILTER = 6;
constexpr uint32_t D3DSAMP_MIPFILTER = 7;
constexpr uint32_t D3DSAMP_MIPMAPLODBIAS = 8;
constexpr uint32_t D3DSAMP_MAXMIPLEVEL = 9;
constexpr uint32_t D3DSAMP_MAXANISOTROPY = 10;
constexpr uint32_t D3DSAMP_SRGBTEXTURE = 11;
constexpr uint32_t MAX_SAMPLER_STATES = 14;
// Texture filter caps: anisotropic magnification.
constexpr uint32_t D3DPTFILTERCAPS_MAGFANISOTROPIC = 0x04000000u;
// Samplers 0 to 15 of the pixel shader, then the vertex shader's four.
constexpr uint32_t MAX_SAMPLERS = 16;
constexpr uint32_t D3DVERTEXTEXTURESAMPLER0 = 257;
constexpr uint32_t MAX_SAMPLER_SLOTS = MAX_SAMPLERS + 4;
// The slot a device keeps a sampler's states in: pixel samplers 0-15, then the vertex samplers 257-260;
// -1 for any other number.
int32_t GetSamplerSlot(uint32_t sampler);
// The device's documented defaults of the states the back end compares against (0 where none is listed).
uint32_t GetDefaultRenderState(uint32_t state);
uint32_t GetDefaultSamplerState(uint32_t state);

// Texture stage states of fixed-function mode.
constexpr uint32_t D3DTSS_COLOROP = 1;
constexpr uint32_t D3DTSS_COLORARG1 = 2;
constexpr uint32_t D3DTSS_COLORARG2 = 3;
constexpr uint32_t D3DTSS_ALPHAOP = 4;
constexpr uint32_t D3DTSS_ALPHAARG1 = 5;
constexpr uint32_t D3DTSS_ALPHAARG2 = 6;
constexpr uint32_t D3DTSS_TEXCOORDINDEX = 11;
constexpr uint32_t D3DTSS_TEXTURETRANSFORMFLAGS = 24;
constexpr uint32_t MAX_TEXTURE_STAGE_STATES = 33;
constexpr uint32_t D3DTOP_DISABLE = 1;
constexpr uint32_t D3DTOP_SELECTARG1 = 2;
constexpr uint32_t D3DTOP_MODULATE = 4;
constexpr uint32_t D3DTA_DIFFUSE = 0;
constexpr uint32_t D3DTA_TEXTURE = 2;

// Transforms of fixed-function mode.
constexpr uint32_t D3DTS_VIEW = 2;
constexpr uint32_t D3DTS_PROJECTION = 3;
constexpr uint32_t D3DTS_TEXTURE0 = 16;
constexpr uint32_t D3DTS_WORLD = 256;

// Stream frequencies of instanced drawing.
constexpr uint32_t D3DSTREAMSOURCE_INDEXEDDATA = 1u << 30;
constexpr uint32_t D3DSTREAMSOURCE_INSTANCEDATA = 2u << 30;

// Shader constant registers the device keeps.
constexpr uint32_t MAX_VERTEX_SHADER_CONSTANTS = 256;
constexpr uint32_t MAX_PIXEL_SHADER_CONSTANTS = 224;
constexpr uint32_t MAX_INTEGER_CONSTANTS = 16;
constexpr uint32_t MAX_BOOLEAN_CONSTANTS = 16;
constexpr uint32_t MAX_CLIP_PLANES = 6;

// Vertex declarations: element types and usages.
constexpr uint8_t D3DDECLTYPE_FLOAT1 = 0;
constexpr uint8_t D3DDECLTYPE_FLOAT2 = 1;
constexpr uint8_t D3DDECLTYPE_FLOAT3 = 2;
constexpr uint8_t D3DDECLTYPE_FLOAT4 = 3;
constexpr uint8_t D3DDECLTYPE_D3DCOLOR = 4;
constexpr uint8_t D3DDECLTYPE_UBYTE4 = 5;
constexpr uint8_t D3DDECLTYPE_SHORT2 = 6;
constexpr uint8_t D3DDECLTYPE_SHORT4 = 7;
constexpr uint8_t D3DDECLTYPE_UBYTE4N = 8;
constexpr uint8_t D3DDECLTYPE_SHORT2N = 9;
constexpr uint8_t D3DDECLTYPE_SHORT4N = 10;
constexpr uint8_t D3DDECLTYPE_USHORT2N = 11;
constexpr uint8_t D3DDECLTYPE_USHORT4N = 12;
constexpr uint8_t D3DDECLTYPE_UDEC3 = 13;
constexpr uint8_t D3DDECLTYPE_DEC3N = 14;
constexpr uint8_t D3DDECLTYPE_FLOAT16_2 = 15;
constexpr uint8_t D3DDECLTYPE_FLOAT16_4 = 16;
constexpr uint8_t D3DDECLTYPE_UNUSED = 17;
constexpr uint8_t D3DDECLMETHOD_DEFAULT = 0;
constexpr uint8_t D3DDECLUSAGE_POSITION = 0;
constexpr uint8_t D3DDECLUSAGE_BLENDWEIGHT = 1;
constexpr uint8_t D3DDECLUSAGE_BLENDINDICES = 2;
constexpr uint8_t D3DDECLUSAGE_NORMAL = 3;
constexpr uint8_t D3DDECLUSAGE_PSIZE = 4;
constexpr uint8_t D3DDECLUSAGE_TEXCOORD = 5;
constexpr uint8_t D3DDECLUSAGE_TANGENT = 6;
constexpr uint8_t D3DDECLUSAGE_BINORMAL = 7;
constexpr uint8_t D3DDECLUSAGE_POSITIONT = 9;
constexpr uint8_t D3DDECLUSAGE_COLOR = 10;
constexpr uint8_t D3DDECLUSAGE_FOG = 11;
constexpr uint8_t D3DDECLUSAGE_DEPTH = 12;
constexpr uint32_t MAXD3DDECLLENGTH = 64;  // elements before the end marker

// One element of a vertex declaration; a list ends with D3DDECL_END (stream 0xFF, type unused).
struct tVertexElement {
    uint16_t mStream = 0;
    uint16_t mOffset = 0;
    uint8_t mType = 0;
    uint8_t mMethod = 0;
    uint8_t mUsage = 0;
    uint8_t mUsageIndex = 0;
};
constexpr tVertexElement D3DDECL_END{0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0};
inline bool IsDeclarationEnd(const tVertexElement& element) { return element.mStream == 0xFF; }
// Bytes an element of that type takes; 0 for an unknown type.
uint32_t GetDeclarationTypeSize(uint8_t type);

using tObject = uint32_t;
using tWindow = void*;  // the platform window the device presents into; null headless

struct tRect {
    int32_t mLeft = 0;
    int32_t mTop = 0;
    int32_t mRight = 0;
    int32_t mBottom = 0;
};

struct tViewport {
    uint32_t mX = 0;
    uint32_t mY = 0;
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    float mMinZ = 0.0f;
    float mMaxZ = 1.0f;
};

// A display mode of an adapter.
struct tDisplayMode {
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    uint32_t mRefreshRate = 0;
    int32_t mFormat = D3DFMT_UNKNOWN;
};

// Shader versions as the device encodes them; the major version is bits 8-15.
constexpr uint32_t D3DVS_VERSION(uint32_t major, uint32_t minor) { return 0xFFFE0000u | (major << 8) | minor; }
constexpr uint32_t D3DPS_VERSION(uint32_t major, uint32_t minor) { return 0xFFFF0000u | (major << 8) | minor; }
constexpr uint32_t D3DSHADER_VERSION_MAJOR(uint32_t version) { return (version >> 8) & 0xFFu; }

// What the device can do, in the fields the back end reads.
struct tCaps {
    int32_t mDeviceType = D3DDEVTYPE_HAL;
    uint32_t mAdapterOrdinal = 0;
    uint32_t mCaps = 0;
    uint32_t mCaps2 = 0;
    uint32_t mPresentationIntervals = D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_IMMEDIATE;
    uint32_t mDevCaps = 0;
    uint32_t mRasterCaps = 0;
    uint32_t mTextureCaps = 0;
    uint32_t mTextureFilterCaps = 0;
    uint32_t mStretchRectFilterCaps = 0;
    uint32_t mMaxTextureWidth = 4096;
    uint32_t mMaxTextureHeight = 4096;
    uint32_t mMaxAnisotropy = 16;
    uint32_t mMaxUserClipPlanes = MAX_CLIP_PLANES;
    uint32_t mMaxPrimitiveCount = 0xFFFFFu;
    uint32_t mMaxVertexIndex = 0xFFFFFFu;
    uint32_t mMaxStreams = 16;
    uint32_t mMaxStreamStride = 255;
    uint32_t mVertexShaderVersion = D3DVS_VERSION(3, 0);
    uint32_t mMaxVertexShaderConst = MAX_VERTEX_SHADER_CONSTANTS;
    uint32_t mPixelShaderVersion = D3DPS_VERSION(3, 0);
    uint32_t mNumSimultaneousRTs = 4;
    uint32_t mDeclTypes = 0x3FFu;
};

// The presentation parameters of creation and Reset.
struct tPresentParameters {
    uint32_t mBackBufferWidth = 0;
    uint32_t mBackBufferHeight = 0;
    int32_t mBackBufferFormat = D3DFMT_UNKNOWN;
    uint32_t mBackBufferCount = 0;
    int32_t mMultiSampleType = D3DMULTISAMPLE_NONE;
    uint32_t mMultiSampleQuality = 0;
    int32_t mSwapEffect = D3DSWAPEFFECT_DISCARD;
    tWindow mDeviceWindow = nullptr;
    bool mWindowed = true;
    bool mEnableAutoDepthStencil = false;
    int32_t mAutoDepthStencilFormat = D3DFMT_UNKNOWN;
    uint32_t mFlags = 0;
    uint32_t mFullScreenRefreshRateInHz = 0;
    uint32_t mPresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
};

// The arguments a device was created with.
struct tCreationArguments {
    uint32_t mAdapter = 0;
    int32_t mDeviceType = D3DDEVTYPE_HAL;
    tWindow mFocusWindow = nullptr;
    uint32_t mBehaviorFlags = 0;
};

// A level of a texture or a surface as the device made it.
struct tSurfaceDesc {
    int32_t mFormat = D3DFMT_UNKNOWN;
    int32_t mType = D3DRTYPE_SURFACE;
    uint32_t mUsage = 0;
    int32_t mPool = D3DPOOL_DEFAULT;
    int32_t mMultiSampleType = D3DMULTISAMPLE_NONE;
    uint32_t mMultiSampleQuality = 0;
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
};

enum class eCall : uint8_t {
    BeginScene,
    EndScene,
    Present,
    TestCooperativeLevel,
    Reset,
    CreateQuery,
    IssueQuery,
    GetQueryData,
    ReleaseQuery,
    GetRenderTarget,
    GetDepthStencilSurface,
    ReleaseSurface,
    CreateTexture,
    LockTexture,
    UnlockTexture,
    CreateVertexBuffer,
    CreateIndexBuffer,
    LockBuffer,
    UnlockBuffer,
    Release,
    Clear,
    BeginEvent,
    EndEvent,
    SetTexture,
    SetStreamSource,
    SetIndices,
    SetVertexShader,
    SetPixelShader,
    DrawPrimitive,
    DrawIndexedPrimitive,
    // Of the interface: adapters, modes, caps and checks, creation.
    GetAdapterCount,
    GetAdapterModeCount,
    EnumAdapterModes,
    GetInterfaceCaps,
    CheckDeviceFormat,
    CheckDeviceMultiSampleType,
    CreateDevice,
    // Of the device.
    GetDeviceCaps,
    GetAvailableTextureMem,
    EvictManagedResources,
    CreateCubeTexture,
    LockCubeTexture,
    UnlockCubeTexture,
    GetSurfaceLevel,
    GetCubeMapSurface,
    CreateRenderTargetSurface,
    CreateDepthStencilSurface,
    SetRenderTarget,
    SetDepthStencilSurface,
    StretchRect,
    SetViewport,
    SetScissorRect,
    CreateVertexDeclaration,
    SetVertexDeclaration,
    CreateVertexShader,
    CreatePixelShader,
    SetRenderState,
    SetSamplerState,
    SetTextureStageState,
    SetTransform,
    SetVertexShaderConstantF,
    SetVertexShaderConstantI,
    SetVertexShaderConstantB,
    SetPixelShaderConstantF,
    SetPixelShaderConstantI,
    SetPixelShaderConstantB,
    SetClipPlane,
    SetStreamSourceFreq,
    DrawPrimitiveUP,
    D3DXCreateTexture,
    D3DXFilterTexture,
};

// One recorded call: the object it names and up to four arguments as given.
struct tCall {
    eCall mCall = eCall::BeginScene;
    tObject mObject = 0;
    uint32_t mArguments[4] = {};
};

// A device's lock, held with the system heap in use: what a device records is the driver's memory.
using tDeviceHold = kernel::cSystemMemoryHold<std::mutex>;

class cDevice {
public:
    virtual ~cDevice() = default;

    // ---- Loss, reset and presentation ----
    // D3D_OK, D3DERR_DEVICELOST while lost, D3DERR_DEVICENOTRESET once it can be reset.
    virtual int32_t TestCooperativeLevel() = 0;
    // Default-pool resources must be released first; the parameters take the sizes the device made.
    virtual int32_t Reset(tPresentParameters& parameters) = 0;
    virtual int32_t BeginScene() = 0;
    virtual int32_t EndScene() = 0;
    // The rectangles are of the back buffer and of the window; null means all of it.
    virtual int32_t Present(const tRect* source = nullptr, const tRect* destination = nullptr) = 0;
    virtual int32_t Clear(uint32_t flags, uint32_t colour, float depth, uint32_t stencil) = 0;

    // ---- What the device is ----
    virtual int32_t GetDeviceCaps(tCaps& caps) = 0;
    virtual uint32_t GetAvailableTextureMem() = 0;  // bytes, rounded to the nearest MB
    // Drops the device copies of managed resources; they are made again when next used.
    virtual int32_t EvictManagedResources() = 0;

    // ---- Queries ----
    virtual tObject CreateQuery(int32_t type) = 0;
    virtual int32_t IssueQuery(tObject query, uint32_t flags) = 0;
    // S_FALSE while the work before the query is still under way; D3D_OK with the query's value in
    // data (a BOOL for events, a 64-bit count for timestamps and the frequency).
    virtual int32_t GetQueryData(tObject query, void* data, uint32_t size, uint32_t flags) = 0;
    int32_t GetQueryData(tObject query, uint32_t flags) { return GetQueryData(query, nullptr, 0, flags); }

    // ---- Surfaces and targets ----
    // Render target 0 and the depth surface as they are now; each returned surface is released once.
    virtual tObject GetRenderTarget(int32_t index) = 0;
    virtual tObject GetDepthStencilSurface() = 0;
    virtual tObject CreateRenderTargetSurface(uint32_t width, uint32_t height, int32_t format, int32_t multiSample,
                                              uint32_t quality, bool lockable) = 0;
    virtual tObject CreateDepthStencilSurface(uint32_t width, uint32_t height, int32_t format, int32_t multiSample,
                                              uint32_t quality, bool discard) = 0;
    // A surface of a texture's level or of a cube face's level; released once by the caller.
    virtual tObject GetSurfaceLevel(tObject texture, uint32_t level) = 0;
    virtual tObject GetCubeMapSurface(tObject cube, uint32_t face, uint32_t level) = 0;
    // Of a texture's level, a cube's level or a surface (level ignored).
    virtual int32_t GetLevelDesc(tObject object, uint32_t level, tSurfaceDesc& desc) = 0;
    // Levels of a texture or cube texture; 0 for anything else.
    virtual uint32_t GetLevelCount(tObject texture) = 0;
    virtual int32_t SetRenderTarget(uint32_t index, tObject surface) = 0;
    virtual int32_t SetDepthStencilSurface(tObject surface) = 0;
    virtual int32_t StretchRect(tObject source, const tRect* sourceRect, tObject destination,
                                const tRect* destinationRect, uint32_t filter) = 0;
    virtual int32_t SetViewport(const tViewport& viewport) = 0;
    virtual int32_t SetScissorRect(const tRect& rect) = 0;

    // ---- Textures ----
    // A level's lock gives its bytes and pitch; null when refused.
    virtual tObject CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, int32_t format,
                                  int32_t pool) = 0;
    virtual void* LockTexture(tObject texture, uint32_t level, uint32_t flags, int32_t* pitch) = 0;
    virtual int32_t UnlockTexture(tObject texture, uint32_t level) = 0;
    virtual tObject CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, int32_t format, int32_t pool) = 0;
    virtual void* LockCubeTexture(tObject cube, uint32_t face, uint32_t level, uint32_t flags, int32_t* pitch) = 0;
    virtual int32_t UnlockCubeTexture(tObject cube, uint32_t face, uint32_t level) = 0;
    // The helper library's creation: levels 0 makes the full chain, a size of 0 becomes 1 and sizes above
    // the caps are cut to them.
    virtual tObject D3DXCreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, int32_t format,
                                      int32_t pool) = 0;
    // Fills the levels below sourceLevel from it (D3DX_DEFAULT: from level 0 with a box filter).
    virtual int32_t D3DXFilterTexture(tObject texture, uint32_t sourceLevel, uint32_t filter) = 0;

    // ---- Buffers ----
    virtual tObject CreateVertexBuffer(uint32_t bytes, uint32_t usage, uint32_t format, int32_t pool) = 0;
    virtual tObject CreateIndexBuffer(uint32_t bytes, uint32_t usage, int32_t format, int32_t pool) = 0;
    // A ranged lock; a size of 0 locks from the offset to the end. Null when refused or out of range.
    virtual void* LockBuffer(tObject buffer, uint32_t offset, uint32_t size, uint32_t flags) = 0;
    virtual int32_t UnlockBuffer(tObject buffer) = 0;

    // ---- Declarations and shaders ----
    // From elements ending in D3DDECL_END; 0 when the list is invalid or too long.
    virtual tObject CreateVertexDeclaration(const tVertexElement* elements) = 0;
    // Copies the elements with their end marker; count in: room, out: elements with the marker.
    virtual int32_t GetDeclaration(tObject declaration, tVertexElement* elements, uint32_t* count) = 0;
    virtual void SetVertexDeclaration(tObject declaration) = 0;
    // From the shader archives' program entries.
    virtual tObject CreateVertexShader(const void* code, uint32_t bytes) = 0;
    virtual tObject CreatePixelShader(const void* code, uint32_t bytes) = 0;

    // Releases any object: queries, surfaces, textures, buffers, declarations and shaders.
    virtual void Release(tObject object) = 0;

    // ---- States ----
    virtual void SetRenderState(uint32_t state, uint32_t value) = 0;
    virtual void SetSamplerState(uint32_t sampler, uint32_t state, uint32_t value) = 0;
    virtual void SetTextureStageState(uint32_t stage, uint32_t state, uint32_t value) = 0;
    virtual void SetTransform(uint32_t state, const float matrix[16]) = 0;
    // The states as the device holds them, so that a caller sets only what differs. A device that keeps
    // no copy of its states answers STATE_UNKNOWN, which no state value equals, so such a caller always sets.
    static constexpr uint32_t STATE_UNKNOWN = 0xFFFFFFFFu;
    virtual uint32_t GetRenderState(uint32_t) const { return STATE_UNKNOWN; }
    virtual uint32_t GetSamplerState(uint32_t, uint32_t) const { return STATE_UNKNOWN; }
    virtual uint32_t GetTextureStageState(uint32_t, uint32_t) const { return STATE_UNKNOWN; }
    // Four values a register.
    virtual void SetVertexShaderConstantF(uint32_t first, const float* values, uint32_t registers) = 0;
    virtual void SetVertexShaderConstantI(uint32_t first, const int32_t* values, uint32_t registers) = 0;
    virtual void SetVertexShaderConstantB(uint32_t first, const int32_t* values, uint32_t count) = 0;
    virtual void SetPixelShaderConstantF(uint32_t first, const float* values, uint32_t registers) = 0;
    virtual void SetPixelShaderConstantI(uint32_t first, const int32_t* values, uint32_t registers) = 0;
    virtual void SetPixelShaderConstantB(uint32_t first, const int32_t* values, uint32_t count) = 0;
    // A plane (a, b, c, d) in clip space; enabled through D3DRS_CLIPPLANEENABLE.
    virtual void SetClipPlane(uint32_t index, const float plane[4]) = 0;

    virtual void SetTexture(uint32_t sampler, tObject texture) = 0;
    virtual void SetStreamSource(uint32_t stream, tObject buffer, uint32_t offset, uint32_t stride) = 0;
    virtual void SetStreamSourceFreq(uint32_t stream, uint32_t setting) = 0;
    virtual void SetIndices(tObject buffer) = 0;
    virtual void SetVertexShader(tObject shader) = 0;
    virtual void SetPixelShader(tObject shader) = 0;

    // Primitive codes: 0 points, 1 lines, 2 line strip, 3 triangles, 4 strip, 5 fan (the command words' codes).
    virtual void DrawPrimitive(uint32_t primitive, uint32_t firstVertex, uint32_t primitives) = 0;
    virtual void DrawIndexedPrimitive(uint32_t primitive, uint32_t baseVertex, uint32_t minIndex, uint32_t vertices,
                                      uint32_t firstIndex, uint32_t primitives) = 0;
    // Vertices from memory, valid for the call only.
    virtual void DrawPrimitiveUP(uint32_t primitive, uint32_t primitives, const void* vertices, uint32_t stride) = 0;

    // Named events around groups of calls, as frame debuggers show them.
    virtual void BeginEvent(const char* name) = 0;
    virtual void EndEvent() = 0;
};

// The graphics interface a device is created from: adapters, their modes, caps and format checks.
class cInterface {
public:
    virtual ~cInterface() = default;
    virtual uint32_t GetAdapterCount() = 0;
    // Modes of that display format, in the adapter's order.
    virtual uint32_t GetAdapterModeCount(uint32_t adapter, int32_t format) = 0;
    virtual int32_t EnumAdapterModes(uint32_t adapter, int32_t format, uint32_t index, tDisplayMode& mode) = 0;
    virtual int32_t GetDeviceCaps(uint32_t adapter, int32_t deviceType, tCaps& caps) = 0;
    // D3D_OK when a resource of checkFormat with that usage can be made on an adapterFormat display.
    virtual int32_t CheckDeviceFormat(uint32_t adapter, int32_t deviceType, int32_t adapterFormat, uint32_t usage,
                                      int32_t resourceType, int32_t checkFormat) = 0;
    virtual int32_t CheckDeviceMultiSampleType(uint32_t adapter, int32_t deviceType, int32_t format, bool windowed,
                                               int32_t multiSampleType, uint32_t* qualityLevels) = 0;
    // D3D_OK with the new device in device (the caller deletes it), else the failure and null.
    virtual int32_t CreateDevice(uint32_t adapter, int32_t deviceType, tWindow focusWindow, uint32_t behaviorFlags,
                                 tPresentParameters& parameters, cDevice** device) = 0;
};

// The interface of the device this run uses: what SetInterfaceFactory installed (the start-up option
// that picks the device), else a null interface. The caller deletes it.
using tInterfaceFactory = cInterface* (*)(uint32_t sdkVersion);
void SetInterfaceFactory(tInterfaceFactory factory);
cInterface* CreateInterface(uint32_t sdkVersion);

// What the null interface and its devices answer: caps, modes, checks and creation results, the
// cooperative-level sequence, Reset results, query polls, timestamps and scripted failures.
struct tNullScript {
    tCaps mCaps;
    uint32_t mAdapterCount = 1;
    // The headless display's modes (a mode of format unknown counts as X8R8G8B8).
    std::vector<tDisplayMode> mModes{{640, 480, 60, D3DFMT_X8R8G8B8},   {800, 600, 60, D3DFMT_X8R8G8B8},
                                     {1024, 768, 60, D3DFMT_X8R8G8B8},  {1280, 720, 60, D3DFMT_X8R8G8B8},
                                     {1280, 1024, 60, D3DFMT_X8R8G8B8}, {1920, 1080, 60, D3DFMT_X8R8G8B8}};
    tDisplayMode mDesktopMode{1280, 960, 60, D3DFMT_X8R8G8B8};
    // Formats CheckDeviceFormat accepts for render-target usage (any other usage is accepted).
    std::vector<int32_t> mRenderTargetFormats{D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A16B16G16R16F, D3DFMT_R32F,
                                              D3DFMT_G16R16F};
    // Multisample types CheckDeviceMultiSampleType accepts, with one quality level each.
    std::vector<int32_t> mMultiSampleTypes{D3DMULTISAMPLE_NONE, 2, 4};
    // The results of successive CreateDevice calls (then D3D_OK).
    std::vector<int32_t> mCreateResults;
    uint32_t mAvailableTextureMem = 256u << 20;
    uint64_t mTimestampFrequency = 1000000000u;
    uint64_t mTimestampStep = 1000000u;  // what the clock advances at each issued timestamp
};

// The recording device. Every call is logged in order; failures, the number of polls before a query
// is done, the cooperative-level and Reset results and device loss are scripted by the tests. A texture
// lock logs its level (a cube's: face and level), its flags and the pitch it gave.
class cNullDevice final : public cDevice {
public:
    cNullDevice();
    explicit cNullDevice(const tNullScript& script);
    ~cNullDevice() override;

    using cDevice::GetQueryData;

    int32_t TestCooperativeLevel() override;
    int32_t Reset(tPresentParameters& parameters) override;
    int32_t BeginScene() override;
    int32_t EndScene() override;
    int32_t Present(const tRect* source = nullptr, const tRect* destination = nullptr) override;
    int32_t Clear(uint32_t flags, uint32_t colour, float depth, uint32_t stencil) override;
    int32_t GetDeviceCaps(tCaps& caps) override;
    uint32_t GetAvailableTextureMem() override;
    int32_t EvictManagedResources() override;
    tObject CreateQuery(int32_t type) override;
    int32_t IssueQuery(tObject query, uint32_t flags) override;
    int32_t GetQueryData(tObject query, void* data, uint32_t size, uint32_t flags) override;
    tObject GetRenderTarget(int32_t index) override;
    tObject GetDepthStencilSurface() override;
    tObject CreateRenderTargetSurface(uint32_t width, uint32_t height, int32_t format, int32_t multiSample,
                                      uint32_t quality, bool lockable) override;
    tObject CreateDepthStencilSurface(uint32_t width, uint32_t height, int32_t format, int32_t multiSample,
                                      uint32_t quality, bool discard) override;
    tObject GetSurfaceLevel(tObject texture, uint32_t level) override;
    tObject GetCubeMapSurface(tObject cube, uint32_t face, uint32_t level) override;
    int32_t GetLevelDesc(tObject object, uint32_t level, tSurfaceDesc& desc) override;
    uint32_t GetLevelCount(tObject texture) override;
    int32_t SetRenderTarget(uint32_t index, tObject surface) override;
    int32_t SetDepthStencilSurface(tObject surface) override;
    int32_t StretchRect(tObject source, const tRect* sourceRect, tObject destination, const tRect* destinationRect,
                        uint32_t filter) override;
    int32_t SetViewport(const tViewport& viewport) override;
    int32_t SetScissorRect(const tRect& rect) override;
    tObject CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, int32_t format,
                          int32_t pool) override;
    void* LockTexture(tObject texture, uint32_t level, uint32_t flags, int32_t* pitch) override;
    int32_t UnlockTexture(tObject texture, uint32_t level) override;
    tObject CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, int32_t format, int32_t pool) override;
    void* LockCubeTexture(tObject cube, uint32_t face, uint32_t level, uint32_t flags, int32_t* pitch) override;
    int32_t UnlockCubeTexture(tObject cube, uint32_t face, uint32_t level) override;
    tObject D3DXCreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, int32_t format,
                              int32_t pool) override;
    int32_t D3DXFilterTexture(tObject texture, uint32_t sourceLevel, uint32_t filter) override;
    tObject CreateVertexBuffer(uint32_t bytes, uint32_t usage, uint32_t format, int32_t pool) override;
    tObject CreateIndexBuffer(uint32_t bytes, uint32_t usage, int32_t format, int32_t pool) override;
    void* LockBuffer(tObject buffer, uint32_t offset, uint32_t size, uint32_t flags) override;
    int32_t UnlockBuffer(tObject buffer) override;
    tObject CreateVertexDeclaration(const tVertexElement* elements) override;
    int32_t GetDeclaration(tObject declaration, tVertexElement* elements, uint32_t* count) override;
    void SetVertexDeclaration(tObject declaration) override;
    tObject CreateVertexShader(const void* code, uint32_t bytes) override;
    tObject CreatePixelShader(const void* code, uint32_t bytes) override;
    void Release(tObject object) override;
    void SetRenderState(uint32_t state, uint32_t value) override;
    void SetSamplerState(uint32_t sampler, uint32_t state, uint32_t value) override;
    void SetTextureStageState(uint32_t stage, uint32_t state, uint32_t value) override;
    void SetTransform(uint32_t state, const float matrix[16]) override;
    void SetVertexShaderConstantF(uint32_t first, const float* values, uint32_t registers) override;
    void SetVertexShaderConstantI(uint32_t first, const int32_t* values, uint32_t registers) override;
    void SetVertexShaderConstantB(uint32_t first, const int32_t* values, uint32_t count) override;
    void SetPixelShaderConstantF(uint32_t first, const float* values, uint32_t registers) override;
    void SetPixelShaderConstantI(uint32_t first, const int32_t* values, uint32_t registers) override;
    void SetPixelShaderConstantB(uint32_t first, const int32_t* values, uint32_t count) override;
    void SetClipPlane(uint32_t index, const float plane[4]) override;
    void SetTexture(uint32_t sampler, tObject texture) override;
    void SetStreamSource(uint32_t stream, tObject buffer, uint32_t offset, uint32_t stride) override;
    void SetStreamSourceFreq(uint32_t stream, uint32_t setting) override;
    void SetIndices(tObject buffer) override;
    void SetVertexShader(tObject shader) override;
    void SetPixelShader(tObject shader) override;
    void DrawPrimitive(uint32_t primitive, uint32_t firstVertex, uint32_t primitives) override;
    void DrawIndexedPrimitive(uint32_t primitive, uint32_t baseVertex, uint32_t minIndex, uint32_t vertices,
                              uint32_t firstIndex, uint32_t primitives) override;
    void DrawPrimitiveUP(uint32_t primitive, uint32_t primitives, const void* vertices, uint32_t stride) override;
    void BeginEvent(const char* name) override;
    void EndEvent() override;

    // ---- Scripting ----
    void ScriptQueryPolls(int32_t polls);        // GetQueryData answers S_FALSE that many times first
    void ScriptLost(bool lost);                  // TestCooperativeLevel answers DEVICELOST, then NOTRESET
    void ScriptCreationFailures(int32_t count);  // the next creations fail
    // The pitch texture locks report (0: the level's row bytes). Another pitch locks a copy of the level
    // with its rows that far apart, put back row by row on unlock.
    void ScriptPitch(int32_t pitch);
    // TestCooperativeLevel answers these first, in order, then as ScriptLost says.
    void ScriptCooperativeLevels(std::vector<int32_t> results);
    // Reset answers these first, in order (a failure leaves the device needing a reset), then D3D_OK.
    void ScriptResetResults(std::vector<int32_t> results);

    // ---- What was recorded ----
    // The log keeps the first MAX_LOGGED_CALLS calls since it was last taken and counts the rest, so a
    // device that runs for ever (the headless game) or a huge draw stays within its memory.
    static constexpr size_t MAX_LOGGED_CALLS = size_t{1} << 18;
    uint64_t GetDroppedCallCount() const;
    std::vector<tCall> TakeCalls();  // returns the log and clears it
    std::vector<tCall> GetCalls() const;
    int32_t CountCalls(eCall call) const;
    // Every shader constant upload with its values as 32-bit words (floats by their bits; booleans one
    // word a register), the first MAX_LOGGED_CALLS of them since they were last taken.
    struct tConstantUpload {
        uint32_t mStage = 0;  // 1 vertex, 2 pixel
        uint32_t mType = 0;   // 0 float, 1 integer, 2 boolean
        uint32_t mRegister = 0;
        uint32_t mCount = 0;
        std::vector<uint32_t> mValues;
    };
    std::vector<tConstantUpload> GetConstantUploads() const;
    std::vector<tConstantUpload> TakeConstantUploads();
    int32_t GetLiveObjectCount() const;
    bool IsLive(tObject object) const;
    std::vector<uint8_t> GetBytes(tObject object) const;  // the CPU copy of a texture's level 0 or a buffer
    // The CPU copy of one level of a texture or one face's level of a cube texture.
    std::vector<uint8_t> GetLevelBytes(tObject object, uint32_t face, uint32_t level) const;
    int32_t GetEventDepth() const;  // open named events
    std::vector<std::string> GetEventNames() const;
    // The parameters of every Reset, in order, and the rectangles of every Present (absent ones as
    // all-zero with the flag clear).
    std::vector<tPresentParameters> GetResets() const;
    struct tPresentRects {
        bool mHasSource = false;
        bool mHasDestination = false;
        tRect mSource;
        tRect mDestination;
    };
    std::vector<tPresentRects> GetPresents() const;
    // The device's state as the calls left it.
    uint32_t GetRenderState(uint32_t state) const override;
    uint32_t GetSamplerState(uint32_t sampler, uint32_t state) const override;
    uint32_t GetTextureStageState(uint32_t stage, uint32_t state) const override;
    void GetVertexShaderConstant(uint32_t reg, float values[4]) const;
    void GetPixelShaderConstant(uint32_t reg, float values[4]) const;
    void GetClipPlane(uint32_t index, float plane[4]) const;
    void GetTransform(uint32_t state, float matrix[16]) const;
    tObject GetCurrentRenderTarget(uint32_t index) const;
    tObject GetCurrentDeclaration() const;
    tViewport GetViewport() const;
    // The code a shader was made from.
    std::vector<uint8_t> GetShaderCode(tObject shader) const;
    int32_t GetEvictionCount() const;

private:
    enum class eKind : uint8_t { Query, Surface, Texture, CubeTexture, VertexBuffer, IndexBuffer, Declaration, Shader };
    struct tResource {
        tObject mObject = 0;
        eKind mKind = eKind::Query;
        int32_t mQueryType = 0;
        uint64_t mQueryValue = 0;
        uint32_t mWidth = 0;
        uint32_t mHeight = 0;
        int32_t mFormat = D3DFMT_UNKNOWN;
        uint32_t mUsage = 0;
        int32_t mPool = D3DPOOL_DEFAULT;
        int32_t mMultiSample = D3DMULTISAMPLE_NONE;
        int32_t mPollsLeft = 0;
        uint32_t mLevelCount = 0;
        tObject mParent = 0;        // a surface of a texture: the texture
        uint32_t mParentIndex = 0;  // and its face x levels + level
        int32_t mLockedLevel = -1;
        // Cubes: face-major, levels of face 0 first. A texture's level stays empty until it is first touched.
        std::vector<std::vector<uint8_t>> mLevels;
        std::vector<uint8_t> mLockCopy;             // the locked level at a scripted pitch, else empty
        uint32_t mLockPitch = 0;
        std::vector<tVertexElement> mElements;
    };
    void Log(eCall call, tObject object, uint32_t a = 0, uint32_t b = 0, uint32_t c = 0, uint32_t d = 0);
    tObject Add(tResource resource);
    tObject AddBuffer(eKind kind, uint32_t bytes, uint32_t usage, int32_t format, int32_t pool);
    tObject CreateSurface(eCall call, uint32_t usage, uint32_t width, uint32_t height, int32_t format,
                          int32_t multiSample);
    static bool IsBuffer(eKind kind) { return kind == eKind::VertexBuffer || kind == eKind::IndexBuffer; }
    static bool IsTexture(eKind kind) { return kind == eKind::Texture || kind == eKind::CubeTexture; }
    static size_t LevelByteCount(const tResource& resource, size_t index);
    // The level's bytes, made (zeroed) on first use; LevelCopy reads them without making them.
    static std::vector<uint8_t>& LevelStorage(tResource& resource, size_t index);
    static std::vector<uint8_t> LevelCopy(const tResource& resource, size_t index);
    tResource* Find(tObject object);
    const tResource* Find(tObject object) const;
    bool TakeCreationFailure();
    tObject MakeTexture(eKind kind, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, int32_t format,
                        int32_t pool);
    void* LockLevel(tResource* resource, uint32_t index, uint32_t level, int32_t* pitch);
    void UnlockLevel(tResource* resource);
    tObject MakeSurface(tObject parent, uint32_t index, uint32_t width, uint32_t height, int32_t format, uint32_t usage,
                        int32_t multiSample);
    // The back buffer and the depth-stencil surface are the device's own, asked for again every frame:
    // each is made once and handed out again, and lives for its callers while one holds a reference.
    struct tKeptSurface {
        tObject mObject = 0;
        int32_t mReferences = 0;
    };
    tObject HandOutKeptSurface(tKeptSurface& kept, int32_t format, uint32_t usage);
    tKeptSurface* FindKeptSurface(tObject object);
    bool IsReleasedKeptSurface(tObject object) const;
    tObject MakeShader(const void* code, uint32_t bytes);
    template <typename T>
    void StoreConstants(eCall call, T (*table)[4], uint32_t capacity, uint32_t first, const T* values,
                        uint32_t registers);
    void StoreBooleans(eCall call, int32_t* table, uint32_t first, const int32_t* values, uint32_t count);
    void RecordUpload(eCall call, uint32_t first, const void* values, uint32_t count, uint32_t wordsPerRegister);
    std::vector<tConstantUpload> mConstantUploads;

    mutable std::mutex mLock;
    std::vector<tCall> mCalls;
    uint64_t mDroppedCalls = 0;
    std::unordered_map<tObject, tResource> mResources;
    // The last object looked up: a lock and its unlock, or a state and the draw after it, name the
    // same one. Entries keep their place while others come and go, so only its release clears it.
    mutable tObject mFoundObject = 0;
    mutable tResource* mFound = nullptr;
    // Released small buffers' entries, kept with their storage for the next buffers made: a renderer
    // that makes and frees small buffers all the time pays no allocation for their records.
    static constexpr size_t MAX_SPARE_BUFFER_ENTRIES = 64;
    static constexpr size_t MAX_SPARE_BUFFER_BYTES = 4096;
    std::vector<std::unordered_map<tObject, tResource>::node_type> mSpareBufferEntries;
    std::vector<std::string> mEvents;
    std::vector<tPresentParameters> mResets;
    std::vector<tPresentRects> mPresents;
    std::vector<int32_t> mCooperativeLevels;
    std::vector<int32_t> mResetResults;
    tNullScript mScript;
    tObject mNextObject = 1;
    int32_t mEventDepth = 0;
    int32_t mQueryPolls = 0;
    int32_t mCreationFailures = 0;
    int32_t mPitch = 0;
    int32_t mEvictions = 0;
    uint64_t mClock = 0;
    bool mLost = false;
    bool mNeedsReset = false;
    uint32_t mRenderStates[MAX_RENDER_STATES] = {};
    uint32_t mSamplerStates[MAX_SAMPLER_SLOTS][MAX_SAMPLER_STATES] = {};
    uint32_t mTextureStageStates[8][MAX_TEXTURE_STAGE_STATES] = {};
    float mVertexConstants[MAX_VERTEX_SHADER_CONSTANTS][4] = {};
    float mPixelConstants[MAX_PIXEL_SHADER_CONSTANTS][4] = {};
    int32_t mVertexIntegers[MAX_INTEGER_CONSTANTS][4] = {};
    int32_t mPixelIntegers[MAX_INTEGER_CONSTANTS][4] = {};
    int32_t mVertexBooleans[MAX_BOOLEAN_CONSTANTS] = {};
    int32_t mPixelBooleans[MAX_BOOLEAN_CONSTANTS] = {};
    float mClipPlanes[MAX_CLIP_PLANES][4] = {};
    float mTransforms[4][16] = {};  // view, projection, texture 0, world
    tKeptSurface mBackBuffer;
    tKeptSurface mDepthSurface;
    tObject mRenderTargets[4] = {};
    tObject mDepthStencil = 0;
    tObject mDeclaration = 0;
    tViewport mViewport;
};

// The null interface: scripted adapters, modes, caps, checks and creation results; each call and every
// creation's arguments and parameters are recorded.
class cNullInterface final : public cInterface {
public:
    cNullInterface();
    explicit cNullInterface(const tNullScript& script);
    ~cNullInterface() override;

    uint32_t GetAdapterCount() override;
    uint32_t GetAdapterModeCount(uint32_t adapter, int32_t format) override;
    int32_t EnumAdapterModes(uint32_t adapter, int32_t format, uint32_t index, tDisplayMode& mode) override;
    int32_t GetDeviceCaps(uint32_t adapter, int32_t deviceType, tCaps& caps) override;
    int32_t CheckDeviceFormat(uint32_t adapter, int32_t deviceType, int32_t adapterFormat, uint32_t usage,
                              int32_t resourceType, int32_t checkFormat) override;
    int32_t CheckDeviceMultiSampleType(uint32_t adapter, int32_t deviceType, int32_t format, bool windowed,
                                       int32_t multiSampleType, uint32_t* qualityLevels) override;
    int32_t CreateDevice(uint32_t adapter, int32_t deviceType, tWindow focusWindow, uint32_t behaviorFlags,
                         tPresentParameters& parameters, cDevice** device) override;

    struct tCreation {
        tCreationArguments mArguments;
        tPresentParameters mParameters;
        int32_t mResult = D3D_OK;
    };
    std::vector<tCreation> GetCreations() const;
    std::vector<tCall> GetCalls() const;
    // The last device it made (owned by whoever took it).
    cNullDevice* GetLastDevice() const { return mLastDevice; }

private:
    void Log(eCall call, uint32_t a = 0, uint32_t b = 0, uint32_t c = 0, uint32_t d = 0);
    mutable std::mutex mLock;
    tNullScript mScript;
    std::vector<tCreation> mCreations;
    std::vector<tCall> mCalls;
    cNullDevice* mLastDevice = nullptr;
};

}  // namespace graphics
