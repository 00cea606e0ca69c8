// The OpenGL 3.3 core device behind the graphics interface, and the choice between it and the null device.
// The context is made on the game's SDL2 window when there is one, else through EGL without a surface,
// drawing into an offscreen framebuffer that stands for the back buffer in both cases. Every GL call runs
// on the one thread that holds the context (the draw thread); creations, locks and releases on other
// threads are recorded (CPU shadows, dirty ranges, queued deletions) and applied by that thread at its
// next device call, before the resource is first used.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/graphics.h"

namespace window {
class cWindow;
}

namespace graphics {

// ---- The device choice ----

// Automatic: GL when the game's window is a real (SDL2) one, the null device headless.
enum class eDeviceChoice { Automatic, Gl, Null };
void SelectDevice(eDeviceChoice choice);
eDeviceChoice GetSelectedDevice();
// "gl" or "null", as the start-up option gives them; false for anything else.
bool ParseDeviceChoice(const char* text, eDeviceChoice* choice);
// The device the render object draws with, by the choice: a GL device that cannot be made is reported
// and replaced by the null device, so the game always has a device. Null only when out of memory.
cDevice* CreateDevice();

// ---- The GL device ----

struct tGlDeviceOptions {
    window::cWindow* mWindow = nullptr;  // an SDL2 window to present into; null (or headless): EGL offscreen
    int32_t mWidth = 0;                  // the back buffer; 0 takes the window's client size
    int32_t mHeight = 0;
};

class cGlDevice final : public cDevice {
public:
    // Null, with the reason, when no 3.3 core context can be made.
    static cGlDevice* Create(const tGlDeviceOptions& options, std::string* reason);
    ~cGlDevice() override;
    cGlDevice(const cGlDevice&) = delete;
    cGlDevice& operator=(const cGlDevice&) = delete;

    int32_t TestCooperativeLevel() override;
    int32_t Reset() override;
    int32_t BeginScene() override;
    int32_t EndScene() override;
    int32_t Present() override;
    int32_t Clear(uint32_t flags, uint32_t colour, float depth, uint32_t stencil) override;
    tObject CreateQuery(int32_t type) override;
    int32_t IssueQuery(tObject query, uint32_t flags) override;
    int32_t GetQueryData(tObject query, uint32_t flags) override;
    tObject GetRenderTarget(int32_t index) override;
    tObject GetDepthStencilSurface() override;
    tObject CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, int32_t format,
                          int32_t pool) override;
    void* LockTexture(tObject texture, uint32_t level, uint32_t flags, int32_t* pitch) override;
    int32_t UnlockTexture(tObject texture, uint32_t level) override;
    tObject CreateVertexBuffer(uint32_t bytes, uint32_t usage, uint32_t format, int32_t pool) override;
    tObject CreateIndexBuffer(uint32_t bytes, uint32_t usage, int32_t format, int32_t pool) override;
    void* LockBuffer(tObject buffer, uint32_t offset, uint32_t size, uint32_t flags) override;
    int32_t UnlockBuffer(tObject buffer) override;
    void Release(tObject object) override;
    void SetTexture(uint32_t sampler, tObject texture) override;
    void SetStreamSource(uint32_t stream, tObject buffer, uint32_t offset, uint32_t stride) override;
    void SetIndices(tObject buffer) override;
    void SetVertexShader(tObject shader) override;
    void SetPixelShader(tObject shader) override;
    void DrawPrimitive(uint32_t primitive, uint32_t firstVertex, uint32_t primitives) override;
    void DrawIndexedPrimitive(uint32_t primitive, uint32_t baseVertex, uint32_t minIndex, uint32_t vertices,
                              uint32_t firstIndex, uint32_t primitives) override;
    void BeginEvent(const char* name) override;
    void EndEvent() override;

    // The viewport in back-buffer pixels, rows counted from the top; a Clear fills only its rectangle.
    void SetViewport(int32_t x, int32_t y, int32_t width, int32_t height, float minZ, float maxZ);
    // The size the next frame draws at: a Reset resizes the back buffer before the draw thread's next call.
    void SetBackBufferSize(int32_t width, int32_t height);
    void GetBackBufferSize(int32_t* width, int32_t* height) const;

    // ---- Read-back, on the thread that draws (tests) ----
    // Back-buffer pixels as D3DCOLOR values (0xAARRGGBB), rows from the top; false outside the buffer.
    bool ReadBackBuffer(int32_t x, int32_t y, int32_t width, int32_t height, std::vector<uint32_t>* pixels);
    // What the GL object of a texture level or a buffer holds now (after the pending uploads).
    bool ReadTextureLevel(tObject texture, uint32_t level, std::vector<uint8_t>* bytes);
    bool ReadBufferContents(tObject buffer, std::vector<uint8_t>* bytes);

    bool PresentsToWindow() const;
    std::string GetRendererName() const;

    struct tImpl;  // the device's state, known to its own source only

private:
    explicit cGlDevice(tImpl* impl);
    tImpl* mImpl;
};

}  // namespace graphics
