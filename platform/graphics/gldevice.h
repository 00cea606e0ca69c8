// The OpenGL 3.3 core device behind the graphics interface, and the choice between it and the null device.
// The context is made on the game's SDL2 window when there is one, else through EGL without a surface,
// drawing into an offscreen framebuffer that stands for the back buffer in both cases. Every GL call runs
// on the one thread that holds the context (the draw thread); creations, locks and releases on other
// threads are recorded (CPU shadows, dirty ranges, queued deletions) and applied by that thread at its
// next device call, before the resource is first used.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/graphics/graphics.h"

namespace window {
class cWindow;
}

namespace graphics {

// ---- The device choice ----

// Automatic: GL when the game's window is a real (SDL2) one, the null device headless. Selecting installs
// the interface factory, so the device layer's CreateInterface gives the chosen interface.
enum class eDeviceChoice { Automatic, Gl, Null };
void SelectDevice(eDeviceChoice choice);
// "gl" or "null", as the start-up option gives them; false for anything else.
bool ParseDeviceChoice(const char* text, eDeviceChoice* choice);

// ---- The GL device ----

struct tGlDeviceOptions {
    window::cWindow* mWindow = nullptr;  // an SDL2 window to present into; null (or headless): EGL offscreen
    int32_t mWidth = 0;                  // the back buffer; 0 takes the window's client size
    int32_t mHeight = 0;
    // Block formats decoded to 8-bit RGBA at upload, as on a driver without S3TC (tests of that path).
    bool mDecodeBlockTextures = false;
};

class cGlDevice final : public cDevice {
public:
    // Null, with the reason, when no 3.3 core context can be made.
    static cGlDevice* Create(const tGlDeviceOptions& options, std::string* reason);
    ~cGlDevice() override;
    cGlDevice(const cGlDevice&) = delete;
    cGlDevice& operator=(const cGlDevice&) = delete;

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
    // In back-buffer pixels, rows counted from the top; a Clear fills only the viewport's rectangle.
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
    // The states as set (the device's defaults before), whether or not a draw has applied them yet.
    uint32_t GetRenderState(uint32_t state) const override;
    uint32_t GetSamplerState(uint32_t sampler, uint32_t state) const override;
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

    // The size frames draw at now (a Reset's size once the drawing thread has applied it).
    void GetBackBufferSize(int32_t* width, int32_t* height) const;

    // ---- Read-back, on the thread that draws (tests) ----
    // Back-buffer pixels as D3DCOLOR values (0xAARRGGBB), rows from the top; false outside the buffer.
    bool ReadBackBuffer(int32_t x, int32_t y, int32_t width, int32_t height, std::vector<uint32_t>* pixels);
    // What the GL object of a texture level or a buffer holds now (after the pending uploads).
    bool ReadTextureLevel(tObject texture, uint32_t level, std::vector<uint8_t>* bytes);
    bool ReadBufferContents(tObject buffer, std::vector<uint8_t>* bytes);
    // The program of a shader pair as its first draw builds it (then cached), with the sizes of its
    // active uniforms by name (arrays without "[0]"); false when the pair does not compile or link.
    bool GetProgramUniforms(tObject vertexShader, tObject pixelShader, std::map<std::string, int32_t>* sizes);
    // One uniform element's value as the pair's program holds it now (integers and booleans as floats);
    // false when the pair does not link or the program has no such element.
    bool GetProgramUniformValue(tObject vertexShader, tObject pixelShader, const char* element, float values[4]);

    bool PresentsToWindow() const;
    std::string GetRendererName() const;

    // ---- Texture read-back (tests) and the raw upload (benchmarks), on the thread that draws ----
    // A level of a texture, or of one face of a cube, as a draw samples it: red, green, blue and alpha
    // after the format's swizzles, rows in stored order; false for a texture GL does not hold.
    bool ReadTexels(tObject texture, uint32_t face, uint32_t level, std::vector<float>* rgba);
    // Whether block formats go to GL compressed (S3TC) or decoded to 8-bit RGBA.
    bool UploadsBlockFormatsCompressed() const;

    // The given bytes of one level (one face's level of a cube), laid out as a lock gives them, straight
    // into the texture's GL object: no lock, no CPU copy (which keeps what it had). False when refused.
    bool UploadLevelBytes(tObject texture, uint32_t face, uint32_t level, const void* bytes, size_t size);
    // Returns once GL has done every upload so far, the pending ones applied first.
    void FinishUploads();

    struct tImpl;  // the device's state, known to its own source only

private:
    explicit cGlDevice(tImpl* impl);
    tImpl* mImpl;
};

// ---- Vertex layouts ----

// How the device reads one declaration element from its stream: a vertex array attribute. D3DCOLOR is
// four normalised bytes in BGRA order (size GL_BGRA), UBYTE4 four unnormalised bytes, UDEC3 and DEC3N
// the 2_10_10_10 packed types, FLOAT16 half floats.
struct tGlVertexAttribute {
    uint32_t mStream = 0;
    uint32_t mOffset = 0;
    int32_t mLocation = -1;
    int32_t mSize = 0;  // components, or GL_BGRA
    uint32_t mType = 0;
    bool mNormalised = false;
};
// The one attribute location of a (usage, usage index), shared with the programs' prelude: position 0,
// blend weights 1, blend indices 2, normal 3, tangent 4, binormal 5, colour 0 at 6 and any other
// colour at 7, texture coordinates 0-7 at 8-15; -1 for what has none.
int32_t GetGlAttributeLocation(uint8_t usage, uint8_t usageIndex);
// False for an unknown type or an element without a location (it is not read).
bool GetGlVertexAttribute(const tVertexElement& element, tGlVertexAttribute* attribute);

// The interface the GL device is created from: one adapter, the display's modes, the GL device's caps
// and the formats it renders to and uploads.
class cGlInterface final : public cInterface {
public:
    uint32_t GetAdapterCount() override;
    uint32_t GetAdapterModeCount(uint32_t adapter, int32_t format) override;
    int32_t EnumAdapterModes(uint32_t adapter, int32_t format, uint32_t index, tDisplayMode& mode) override;
    int32_t GetDeviceCaps(uint32_t adapter, int32_t deviceType, tCaps& caps) override;
    int32_t CheckDeviceFormat(uint32_t adapter, int32_t deviceType, int32_t adapterFormat, uint32_t usage,
                              int32_t resourceType, int32_t checkFormat) override;
    int32_t CheckDeviceMultiSampleType(uint32_t adapter, int32_t deviceType, int32_t format, bool windowed,
                                       int32_t multiSampleType, uint32_t* qualityLevels) override;
    // The focus window is the game's platform window (window::cWindow); null takes the first window.
    int32_t CreateDevice(uint32_t adapter, int32_t deviceType, tWindow focusWindow, uint32_t behaviorFlags,
                         tPresentParameters& parameters, cDevice** device) override;
};

}  // namespace graphics
