// The OpenGL device headless, on EGL without a surface (Mesa's llvmpipe here): pixels read back from its
// back buffer, the drawing-thread rule and the uploads of what other threads wrote. Without a context the
// tests skip, except under CI, where a missing context is a failure.
#include "platform/graphics/gldevice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/graphics/blockformats.h"
#include "platform/window/window.h"

namespace {

using graphics::cGlDevice;

bool RunningUnderCi() {
    const char* ci = std::getenv("CI");
    return ci && std::strcmp(ci, "true") == 0;
}

std::unique_ptr<cGlDevice> MakeHeadlessDevice(int32_t width, int32_t height, std::string* reason) {
    // The software rasterizer, so every machine draws the same pixels.
    setenv("GALLIUM_DRIVER", "llvmpipe", 0);
    // Rasterise on the drawing thread: worker threads still running at exit raced the leak
    // checker's stop of the world, which then crashed after a passing test.
    setenv("LP_NUM_THREADS", "0", 0);
    graphics::tGlDeviceOptions options;
    options.mWidth = width;
    options.mHeight = height;
    return std::unique_ptr<cGlDevice>(cGlDevice::Create(options, reason));
}

class GlDevice : public ::testing::Test {
protected:
    static constexpr int32_t WIDTH = 64;
    static constexpr int32_t HEIGHT = 48;
    void SetUp() override {
        std::string reason;
        mDevice = MakeHeadlessDevice(WIDTH, HEIGHT, &reason);
        if (mDevice) return;
        if (RunningUnderCi()) FAIL() << "no OpenGL 3.3 context could be made: " << reason;
        GTEST_SKIP() << "no OpenGL 3.3 context here (" << reason << "); the GL device is not tested";
    }
    uint32_t PixelAt(int32_t x, int32_t y) {
        std::vector<uint32_t> pixel;
        EXPECT_TRUE(mDevice->ReadBackBuffer(x, y, 1, 1, &pixel));
        return pixel.empty() ? 0u : pixel[0];
    }
    std::unique_ptr<cGlDevice> mDevice;
};

TEST_F(GlDevice, ReportsItselfHeadlessAndNeverLost) {
    EXPECT_FALSE(mDevice->PresentsToWindow());
    EXPECT_FALSE(mDevice->GetRendererName().empty());
    EXPECT_EQ(mDevice->TestCooperativeLevel(), graphics::D3D_OK);
    int32_t width = 0, height = 0;
    mDevice->GetBackBufferSize(&width, &height);
    EXPECT_EQ(width, WIDTH);
    EXPECT_EQ(height, HEIGHT);
}

TEST_F(GlDevice, AClearedBackBufferReadsBackItsColour) {
    const uint32_t colours[] = {0xFF00FF00u, 0xFFFF0000u, 0x800000FFu, 0x00000000u, 0xFF123456u};
    for (uint32_t colour : colours) {
        ASSERT_EQ(mDevice->BeginScene(), graphics::D3D_OK);
        EXPECT_EQ(mDevice->Clear(graphics::D3DCLEAR_TARGET | graphics::D3DCLEAR_ZBUFFER, colour, 1.0f, 0),
                  graphics::D3D_OK);
        mDevice->EndScene();
        std::vector<uint32_t> pixels;
        ASSERT_TRUE(mDevice->ReadBackBuffer(0, 0, WIDTH, HEIGHT, &pixels));
        EXPECT_EQ(pixels.size(), static_cast<size_t>(WIDTH * HEIGHT));
        for (uint32_t pixel : pixels) ASSERT_EQ(pixel, colour) << std::hex << colour;
        EXPECT_EQ(mDevice->Present(), graphics::D3D_OK);
    }
    std::vector<uint32_t> outside;
    EXPECT_FALSE(mDevice->ReadBackBuffer(WIDTH - 1, 0, 2, 1, &outside));
}

// Rows count from the top, as the game addresses its targets: a viewport at (8, 4) of 16 x 10 clears
// exactly those pixels, counted from the top-left corner.
TEST_F(GlDevice, AClearFillsOnlyTheViewportRectangle) {
    mDevice->BeginScene();
    mDevice->Clear(graphics::D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    EXPECT_EQ(mDevice->SetViewport({8, 4, 16, 10, 0.0f, 1.0f}), graphics::D3D_OK);
    mDevice->Clear(graphics::D3DCLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0);
    mDevice->EndScene();
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(mDevice->ReadBackBuffer(0, 0, WIDTH, HEIGHT, &pixels));
    int32_t inside = 0;
    for (int32_t y = 0; y < HEIGHT; ++y) {
        for (int32_t x = 0; x < WIDTH; ++x) {
            const bool within = x >= 8 && x < 24 && y >= 4 && y < 14;
            inside += within;
            ASSERT_EQ(pixels[static_cast<size_t>(y * WIDTH + x)], within ? 0xFFFFFFFFu : 0xFF000000u)
                << "at " << x << ", " << y;
        }
    }
    EXPECT_EQ(inside, 160);
    EXPECT_EQ(PixelAt(8, 4), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(7, 4), 0xFF000000u);
}

// A Reset takes the new size; the drawing thread applies it before its next frame, with a full viewport.
TEST_F(GlDevice, AResetResizesTheBackBufferBeforeTheNextFrame) {
    mDevice->SetViewport({0, 0, 4, 4, 0.0f, 1.0f});
    graphics::tPresentParameters parameters;
    parameters.mBackBufferWidth = 32;
    parameters.mBackBufferHeight = 20;
    EXPECT_EQ(mDevice->Reset(parameters), graphics::D3D_OK);
    EXPECT_EQ(mDevice->TestCooperativeLevel(), graphics::D3D_OK);
    ASSERT_EQ(mDevice->BeginScene(), graphics::D3D_OK);
    int32_t width = 0, height = 0;
    mDevice->GetBackBufferSize(&width, &height);
    EXPECT_EQ(width, 32);
    EXPECT_EQ(height, 20);
    mDevice->Clear(graphics::D3DCLEAR_TARGET, 0xFF0000FFu, 1.0f, 0);
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(mDevice->ReadBackBuffer(0, 0, 32, 20, &pixels));
    for (uint32_t pixel : pixels) ASSERT_EQ(pixel, 0xFF0000FFu);
    EXPECT_FALSE(mDevice->ReadBackBuffer(0, 0, WIDTH, HEIGHT, &pixels));
}

TEST_F(GlDevice, EventQueryIsAFenceThatCompletes) {
    const graphics::tObject query = mDevice->CreateQuery(graphics::D3DQUERYTYPE_EVENT);
    ASSERT_NE(query, 0u);
    mDevice->BeginScene();
    mDevice->Clear(graphics::D3DCLEAR_TARGET, 0xFF336699u, 1.0f, 0);
    EXPECT_EQ(mDevice->IssueQuery(query, graphics::D3DISSUE_END), graphics::D3D_OK);
    int32_t result = graphics::S_FALSE;
    // Each flushing poll waits up to a millisecond: a minute bounds a broken driver.
    for (int32_t poll = 0; poll < 60000 && result == graphics::S_FALSE; ++poll)
        result = mDevice->GetQueryData(query, graphics::D3DGETDATA_FLUSH);
    EXPECT_EQ(result, graphics::D3D_OK);
    mDevice->Release(query);
    EXPECT_EQ(mDevice->GetQueryData(query, graphics::D3DGETDATA_FLUSH), graphics::D3DERR_INVALIDCALL);
    EXPECT_EQ(mDevice->CreateQuery(99), 0u);
}

// Loaders write on their own thread; the drawing thread uploads before first use, and a second write
// reaches GL as its dirty range only.
TEST_F(GlDevice, WritesOnAnotherThreadReachGlThroughTheDrawingThread) {
    graphics::tObject texture = 0, buffer = 0;
    std::thread loader([&] {
        texture = mDevice->CreateTexture(4, 2, 1, 0, 21, 1);
        int32_t pitch = 0;
        auto* texels = static_cast<uint8_t*>(mDevice->LockTexture(texture, 0, 0, &pitch));
        ASSERT_NE(texels, nullptr);
        EXPECT_EQ(pitch, 16);
        for (int32_t i = 0; i < 32; ++i) texels[i] = static_cast<uint8_t>(i * 7);
        mDevice->UnlockTexture(texture, 0);
        buffer = mDevice->CreateVertexBuffer(64, 0, 0, 0);
        auto* bytes = static_cast<uint8_t*>(mDevice->LockBuffer(buffer, 0, 0, 0));
        ASSERT_NE(bytes, nullptr);
        for (int32_t i = 0; i < 64; ++i) bytes[i] = static_cast<uint8_t>(i);
        mDevice->UnlockBuffer(buffer);
        EXPECT_EQ(mDevice->LockBuffer(buffer, 60, 8, 0), nullptr);
    });
    loader.join();
    std::vector<uint8_t> read;
    ASSERT_TRUE(mDevice->ReadTextureLevel(texture, 0, &read));
    ASSERT_EQ(read.size(), 32u);
    for (int32_t i = 0; i < 32; ++i) EXPECT_EQ(read[i], static_cast<uint8_t>(i * 7));
    ASSERT_TRUE(mDevice->ReadBufferContents(buffer, &read));
    for (int32_t i = 0; i < 64; ++i) ASSERT_EQ(read[i], static_cast<uint8_t>(i));

    std::thread writer([&] {
        auto* bytes = static_cast<uint8_t*>(mDevice->LockBuffer(buffer, 16, 4, 0));
        ASSERT_NE(bytes, nullptr);
        std::memset(bytes, 0xEE, 4);
        mDevice->UnlockBuffer(buffer);
    });
    writer.join();
    mDevice->BeginScene();
    ASSERT_TRUE(mDevice->ReadBufferContents(buffer, &read));
    for (int32_t i = 0; i < 64; ++i) ASSERT_EQ(read[i], (i >= 16 && i < 20) ? 0xEE : static_cast<uint8_t>(i)) << i;
    mDevice->Release(texture);
    mDevice->Release(buffer);
    EXPECT_FALSE(mDevice->ReadBufferContents(buffer, &read));
    EXPECT_EQ(mDevice->LockTexture(texture, 0, 0, nullptr), nullptr);
}

// The helper library's filter makes the levels below the first from it; GL averages 2 x 2 texels.
TEST_F(GlDevice, FilteredTexturesGetTheirLowerLevelsFromTheFirst) {
    const graphics::tObject texture = mDevice->D3DXCreateTexture(2, 2, 0, 0, graphics::D3DFMT_A8R8G8B8, 1);
    ASSERT_NE(texture, 0u);
    EXPECT_EQ(mDevice->GetLevelCount(texture), 2u);
    int32_t pitch = 0;
    auto* texels = static_cast<uint32_t*>(mDevice->LockTexture(texture, 0, 0, &pitch));
    ASSERT_NE(texels, nullptr);
    EXPECT_EQ(pitch, 8);
    const uint32_t level0[4] = {0xFF000000u, 0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u};
    std::memcpy(texels, level0, sizeof(level0));
    mDevice->UnlockTexture(texture, 0);
    EXPECT_EQ(mDevice->D3DXFilterTexture(texture, graphics::D3DX_DEFAULT, graphics::D3DX_FILTER_BOX), graphics::D3D_OK);
    std::vector<uint8_t> read;
    ASSERT_TRUE(mDevice->ReadTextureLevel(texture, 1, &read));
    ASSERT_EQ(read.size(), 4u);
    // B, G, R, A: each colour channel is one bright texel of four.
    for (int32_t channel = 0; channel < 3; ++channel) EXPECT_NEAR(read[channel], 64, 1) << channel;
    EXPECT_EQ(read[3], 255);
    graphics::tSurfaceDesc desc;
    ASSERT_EQ(mDevice->GetLevelDesc(texture, 1, desc), graphics::D3D_OK);
    EXPECT_EQ(desc.mWidth, 1u);
    EXPECT_EQ(desc.mFormat, graphics::D3DFMT_A8R8G8B8);
    mDevice->Release(texture);
}

// The texels of a level read back as D3DCOLOR values (the device keeps them B, G, R, A in memory).
std::vector<uint32_t> ReadColours(cGlDevice& device, graphics::tObject texture, uint32_t level) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(device.ReadTextureLevel(texture, level, &bytes));
    std::vector<uint32_t> colours(bytes.size() / 4);
    if (!colours.empty()) std::memcpy(colours.data(), bytes.data(), colours.size() * 4);
    return colours;
}

// Drawing into a texture: its surface is bound through a framebuffer of its own, cleared within the
// viewport (which the bind makes the whole surface), and the back buffer is left as it was.
TEST_F(GlDevice, ARenderTargetTextureTakesClearsWithinItsViewport) {
    constexpr uint32_t EDGE = 32;
    const graphics::tObject texture = mDevice->CreateTexture(EDGE, EDGE, 1, graphics::D3DUSAGE_RENDERTARGET,
                                                             graphics::D3DFMT_A8R8G8B8, graphics::D3DPOOL_DEFAULT);
    ASSERT_NE(texture, 0u);
    const graphics::tObject surface = mDevice->GetSurfaceLevel(texture, 0);
    const graphics::tObject backBuffer = mDevice->GetRenderTarget(0);
    const graphics::tObject depth = mDevice->CreateDepthStencilSurface(EDGE, EDGE, graphics::D3DFMT_D24S8, 0, 0, false);
    ASSERT_NE(depth, 0u);
    ASSERT_EQ(mDevice->BeginScene(), graphics::D3D_OK);
    mDevice->Clear(graphics::D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    ASSERT_EQ(mDevice->SetRenderTarget(0, surface), graphics::D3D_OK);
    ASSERT_EQ(mDevice->SetDepthStencilSurface(depth), graphics::D3D_OK);
    EXPECT_EQ(mDevice->Clear(graphics::D3DCLEAR_TARGET | graphics::D3DCLEAR_ZBUFFER | graphics::D3DCLEAR_STENCIL,
                             0xFF336699u, 1.0f, 0),
              graphics::D3D_OK);
    for (uint32_t colour : ReadColours(*mDevice, texture, 0)) ASSERT_EQ(colour, 0xFF336699u);
    // A viewport past the 32 x 32 target is refused; one inside it bounds the next clear.
    EXPECT_EQ(mDevice->SetViewport({40, 0, 4, 4, 0.0f, 1.0f}), graphics::D3DERR_INVALIDCALL);
    ASSERT_EQ(mDevice->SetViewport({4, 10, 12, 6, 0.0f, 1.0f}), graphics::D3D_OK);
    mDevice->Clear(graphics::D3DCLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0);
    const std::vector<uint32_t> texels = ReadColours(*mDevice, texture, 0);
    ASSERT_EQ(texels.size(), static_cast<size_t>(EDGE * EDGE));
    for (uint32_t y = 0; y < EDGE; ++y) {
        for (uint32_t x = 0; x < EDGE; ++x) {
            const bool within = x >= 4 && x < 16 && y >= 10 && y < 16;
            ASSERT_EQ(texels[y * EDGE + x], within ? 0xFFFFFFFFu : 0xFF336699u) << "at " << x << ", " << y;
        }
    }
    // Back to the back buffer (framebuffers cached per pair): it kept its own colour.
    ASSERT_EQ(mDevice->SetRenderTarget(0, backBuffer), graphics::D3D_OK);
    ASSERT_EQ(mDevice->SetDepthStencilSurface(mDevice->GetDepthStencilSurface()), graphics::D3D_OK);
    EXPECT_EQ(PixelAt(5, 12), 0xFF000000u);
    ASSERT_EQ(mDevice->SetRenderTarget(0, surface), graphics::D3D_OK);
    mDevice->Clear(graphics::D3DCLEAR_TARGET, 0xFF00FF00u, 1.0f, 0);
    EXPECT_EQ(ReadColours(*mDevice, texture, 0)[0], 0xFF00FF00u);
    mDevice->EndScene();
    // A depth surface is no colour target, nor a colour surface a depth one.
    EXPECT_EQ(mDevice->SetRenderTarget(0, depth), graphics::D3DERR_INVALIDCALL);
    EXPECT_EQ(mDevice->SetDepthStencilSurface(surface), graphics::D3DERR_INVALIDCALL);
    mDevice->SetRenderTarget(0, backBuffer);
    mDevice->Release(depth);
    mDevice->Release(surface);
    mDevice->Release(texture);
}

// The lower levels of a 256 x 256 chain rebuilt one from the one above by linear StretchRect: alternate
// columns of red average out, and the bright top half (green) and left half (blue) stay where they were.
TEST_F(GlDevice, LinearStretchRectRebuildsAMipChain) {
    constexpr uint32_t EDGE = 256;
    const graphics::tObject texture = mDevice->CreateTexture(EDGE, EDGE, 4, graphics::D3DUSAGE_RENDERTARGET,
                                                             graphics::D3DFMT_A8R8G8B8, graphics::D3DPOOL_DEFAULT);
    ASSERT_NE(texture, 0u);
    ASSERT_EQ(mDevice->GetLevelCount(texture), 4u);
    int32_t pitch = 0;
    auto* texels = static_cast<uint32_t*>(mDevice->LockTexture(texture, 0, 0, &pitch));
    ASSERT_NE(texels, nullptr);
    for (uint32_t y = 0; y < EDGE; ++y) {
        for (uint32_t x = 0; x < EDGE; ++x) {
            texels[y * EDGE + x] =
                0xFF000000u | (x % 2 ? 0xFF0000u : 0u) | (y < EDGE / 2 ? 0xFF00u : 0u) | (x < EDGE / 2 ? 0xFFu : 0u);
        }
    }
    mDevice->UnlockTexture(texture, 0);
    ASSERT_EQ(mDevice->BeginScene(), graphics::D3D_OK);
    for (uint32_t level = 1; level < 4; ++level) {
        const graphics::tObject above = mDevice->GetSurfaceLevel(texture, level - 1);
        const graphics::tObject below = mDevice->GetSurfaceLevel(texture, level);
        ASSERT_EQ(mDevice->StretchRect(above, nullptr, below, nullptr, graphics::D3DTEXF_LINEAR), graphics::D3D_OK);
        mDevice->Release(above);
        mDevice->Release(below);
    }
    mDevice->EndScene();
    for (uint32_t level = 1; level < 4; ++level) {
        const uint32_t edge = EDGE >> level;
        const std::vector<uint32_t> colours = ReadColours(*mDevice, texture, level);
        ASSERT_EQ(colours.size(), static_cast<size_t>(edge * edge)) << level;
        for (uint32_t y = 0; y < edge; ++y) {
            for (uint32_t x = 0; x < edge; ++x) {
                const uint32_t colour = colours[y * edge + x];
                ASSERT_NEAR(static_cast<int32_t>((colour >> 16) & 0xFF), 128, 2) << level << " at " << x << ", " << y;
                ASSERT_EQ((colour >> 8) & 0xFF, y < edge / 2 ? 0xFFu : 0u) << level << " at " << x << ", " << y;
                ASSERT_EQ(colour & 0xFF, x < edge / 2 ? 0xFFu : 0u) << level << " at " << x << ", " << y;
            }
        }
    }
    // Point filtering takes one column of each pair: the red is all or nothing.
    const graphics::tObject top = mDevice->GetSurfaceLevel(texture, 0);
    const graphics::tObject next = mDevice->GetSurfaceLevel(texture, 1);
    mDevice->BeginScene();
    EXPECT_EQ(mDevice->StretchRect(top, nullptr, next, nullptr, graphics::D3DTEXF_POINT), graphics::D3D_OK);
    const graphics::tRect outside{0, 0, 300, 10};
    EXPECT_EQ(mDevice->StretchRect(top, &outside, next, nullptr, graphics::D3DTEXF_LINEAR),
              graphics::D3DERR_INVALIDCALL);
    mDevice->EndScene();
    const uint32_t red = (ReadColours(*mDevice, texture, 1)[0] >> 16) & 0xFF;
    EXPECT_TRUE(red == 0 || red == 255) << red;
    mDevice->Release(top);
    mDevice->Release(next);
    mDevice->Release(texture);
}

// Each face of a cube target is a surface of its own: cleared apart, and copied out by StretchRect.
TEST_F(GlDevice, CubeFacesAreTargetsOfTheirOwn) {
    constexpr uint32_t EDGE = 8;
    const graphics::tObject cube = mDevice->CreateCubeTexture(EDGE, 1, graphics::D3DUSAGE_RENDERTARGET,
                                                              graphics::D3DFMT_A8R8G8B8, graphics::D3DPOOL_DEFAULT);
    const graphics::tObject copy = mDevice->CreateTexture(EDGE, EDGE, 1, graphics::D3DUSAGE_RENDERTARGET,
                                                          graphics::D3DFMT_A8R8G8B8, graphics::D3DPOOL_DEFAULT);
    ASSERT_NE(cube, 0u);
    ASSERT_NE(copy, 0u);
    const graphics::tObject copySurface = mDevice->GetSurfaceLevel(copy, 0);
    const graphics::tObject backBuffer = mDevice->GetRenderTarget(0);
    mDevice->BeginScene();
    std::vector<graphics::tObject> faces;
    for (uint32_t face = 0; face < graphics::NUM_CUBE_FACES; ++face) {
        faces.push_back(mDevice->GetCubeMapSurface(cube, face, 0));
        ASSERT_EQ(mDevice->SetRenderTarget(0, faces.back()), graphics::D3D_OK);
        mDevice->Clear(graphics::D3DCLEAR_TARGET, 0xFF000010u * (face + 1), 1.0f, 0);
    }
    mDevice->SetRenderTarget(0, backBuffer);
    for (uint32_t face = 0; face < graphics::NUM_CUBE_FACES; ++face) {
        ASSERT_EQ(mDevice->StretchRect(faces[face], nullptr, copySurface, nullptr, graphics::D3DTEXF_POINT),
                  graphics::D3D_OK);
        EXPECT_EQ(ReadColours(*mDevice, copy, 0)[EDGE * EDGE - 1], 0xFF000010u * (face + 1)) << face;
    }
    mDevice->EndScene();
    EXPECT_EQ(mDevice->GetCubeMapSurface(cube, graphics::NUM_CUBE_FACES, 0), 0u);
    for (graphics::tObject face : faces) mDevice->Release(face);
    mDevice->Release(copySurface);
    mDevice->Release(copy);
    mDevice->Release(cube);
}

// The context belongs to the thread that draws: another live thread's calls are refused, and once the
// drawing thread ends, the next thread takes the context over.
TEST_F(GlDevice, TheContextStaysWithTheDrawingThreadUntilItEnds) {
    std::thread drawThread([&] {
        EXPECT_EQ(mDevice->BeginScene(), graphics::D3D_OK);
        EXPECT_EQ(mDevice->Clear(graphics::D3DCLEAR_TARGET, 0xFF00FFFFu, 1.0f, 0), graphics::D3D_OK);
        EXPECT_EQ(mDevice->EndScene(), graphics::D3D_OK);
        EXPECT_EQ(mDevice->Present(), graphics::D3D_OK);
        std::thread other([&] { EXPECT_EQ(mDevice->BeginScene(), graphics::D3DERR_INVALIDCALL); });
        other.join();
    });
    drawThread.join();
    EXPECT_EQ(PixelAt(0, 0), 0xFF00FFFFu);
}

// Timestamps are GL's own, counting nanoseconds.
TEST_F(GlDevice, TimestampQueriesCountNanoseconds) {
    const graphics::tObject frequency = mDevice->CreateQuery(graphics::D3DQUERYTYPE_TIMESTAMPFREQ);
    uint64_t value = 0;
    ASSERT_EQ(mDevice->GetQueryData(frequency, &value, sizeof(value), graphics::D3DGETDATA_FLUSH), graphics::D3D_OK);
    EXPECT_EQ(value, 1000000000u);
    const graphics::tObject start = mDevice->CreateQuery(graphics::D3DQUERYTYPE_TIMESTAMP);
    const graphics::tObject end = mDevice->CreateQuery(graphics::D3DQUERYTYPE_TIMESTAMP);
    EXPECT_EQ(mDevice->GetQueryData(start, &value, sizeof(value), 0), graphics::S_FALSE);  // not issued
    mDevice->BeginScene();
    mDevice->IssueQuery(start, graphics::D3DISSUE_END);
    mDevice->Clear(graphics::D3DCLEAR_TARGET, 0xFF808080u, 1.0f, 0);
    mDevice->IssueQuery(end, graphics::D3DISSUE_END);
    uint64_t times[2] = {};
    const graphics::tObject queries[2] = {start, end};
    for (int32_t i = 0; i < 2; ++i) {
        int32_t result = graphics::S_FALSE;
        for (int32_t poll = 0; poll < 1000000 && result == graphics::S_FALSE; ++poll)
            result = mDevice->GetQueryData(queries[i], &times[i], sizeof(times[i]), graphics::D3DGETDATA_FLUSH);
        ASSERT_EQ(result, graphics::D3D_OK);
    }
    EXPECT_GT(times[0], 0u);
    EXPECT_LE(times[0], times[1]);
    for (graphics::tObject query : {frequency, start, end}) mDevice->Release(query);
}

TEST(GlInterface, ReportsShaderModelThreeItsRenderTargetFormatsAndNoIntervalTwo) {
    graphics::cGlInterface gl;
    graphics::tCaps caps;
    ASSERT_EQ(gl.GetDeviceCaps(0, graphics::D3DDEVTYPE_HAL, caps), graphics::D3D_OK);
    EXPECT_GE(graphics::D3DSHADER_VERSION_MAJOR(caps.mVertexShaderVersion), 3u);
    EXPECT_GE(graphics::D3DSHADER_VERSION_MAJOR(caps.mPixelShaderVersion), 3u);
    EXPECT_EQ(caps.mPresentationIntervals & graphics::D3DPRESENT_INTERVAL_TWO, 0u);
    const struct {
        int32_t mFormat;
        uint32_t mUsage;
        int32_t mResult;
    } cases[] = {
        {graphics::D3DFMT_A16B16G16R16F, graphics::D3DUSAGE_RENDERTARGET, graphics::D3D_OK},
        {graphics::D3DFMT_A8R8G8B8, graphics::D3DUSAGE_RENDERTARGET, graphics::D3D_OK},
        {graphics::D3DFMT_L8, graphics::D3DUSAGE_RENDERTARGET, graphics::D3DERR_NOTAVAILABLE},
        {graphics::D3DFMT_D24S8, graphics::D3DUSAGE_DEPTHSTENCIL, graphics::D3D_OK},
        {graphics::D3DFMT_DXT5, 0, graphics::D3D_OK},
        {graphics::D3DFMT_V8U8, 0, graphics::D3DERR_NOTAVAILABLE},
        {graphics::D3DFMT_A4R4G4B4, 0, graphics::D3D_OK},
        {graphics::D3DFMT_D16, 0, graphics::D3D_OK},
        {graphics::D3DFMT_P8, 0, graphics::D3DERR_NOTAVAILABLE},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gl.CheckDeviceFormat(0, graphics::D3DDEVTYPE_HAL, graphics::D3DFMT_X8R8G8B8, c.mUsage,
                                       graphics::D3DRTYPE_TEXTURE, c.mFormat),
                  c.mResult)
            << c.mFormat;
    }
    uint32_t quality = 0;
    EXPECT_EQ(gl.CheckDeviceMultiSampleType(0, graphics::D3DDEVTYPE_HAL, graphics::D3DFMT_X8R8G8B8, true,
                                            graphics::D3DMULTISAMPLE_NONE, &quality),
              graphics::D3D_OK);
    EXPECT_EQ(gl.CheckDeviceMultiSampleType(0, graphics::D3DDEVTYPE_HAL, graphics::D3DFMT_X8R8G8B8, true, 2, nullptr),
              graphics::D3DERR_NOTAVAILABLE);
}

TEST(GraphicsDeviceChoice, ParsesTheStartUpOptionAndDefaultsToNullHeadless) {
    const struct {
        const char* mText;
        bool mValid;
        graphics::eDeviceChoice mChoice;
    } cases[] = {
        {"gl", true, graphics::eDeviceChoice::Gl},
        {"null", true, graphics::eDeviceChoice::Null},
        {"GL", false, graphics::eDeviceChoice::Automatic},
        {"", false, graphics::eDeviceChoice::Automatic},
        {"opengl", false, graphics::eDeviceChoice::Automatic},
    };
    for (const auto& c : cases) {
        graphics::eDeviceChoice choice = graphics::eDeviceChoice::Automatic;
        EXPECT_EQ(graphics::ParseDeviceChoice(c.mText, &choice), c.mValid) << c.mText;
        EXPECT_EQ(choice, c.mChoice) << c.mText;
    }
    EXPECT_FALSE(graphics::ParseDeviceChoice(nullptr, nullptr));
    // The choice installs the interface the device layer creates its device from; with no window at all
    // the automatic choice is the null one.
    const struct {
        graphics::eDeviceChoice mChoice;
        bool mGl;
    } choices[] = {
        {graphics::eDeviceChoice::Gl, true},
        {graphics::eDeviceChoice::Null, false},
        {graphics::eDeviceChoice::Automatic, false},
    };
    for (const auto& c : choices) {
        graphics::SelectDevice(c.mChoice);
        std::unique_ptr<graphics::cInterface> chosen(graphics::CreateInterface(graphics::D3D_SDK_VERSION));
        EXPECT_EQ(dynamic_cast<graphics::cGlInterface*>(chosen.get()) != nullptr, c.mGl);
        EXPECT_EQ(dynamic_cast<graphics::cNullInterface*>(chosen.get()) != nullptr, !c.mGl);
    }
    graphics::SetInterfaceFactory(nullptr);
    window::RequestOpenGlWindows(false);
}

// The vertex layout of each element type, at one location per (usage, index); no context needed.
TEST(GlVertexLayout, EachTypeHasItsFormatAndEachUsageItsLocation) {
    using namespace graphics;
    struct tCase {
        uint8_t mType;
        int32_t mSize;
        uint32_t mType_;
        bool mNormalised;
    };
    const tCase cases[] = {
        {D3DDECLTYPE_FLOAT3, 3, 0x1406, false},   {D3DDECLTYPE_D3DCOLOR, 0x80E1, 0x1401, true},
        {D3DDECLTYPE_UBYTE4, 4, 0x1401, false},   {D3DDECLTYPE_UBYTE4N, 4, 0x1401, true},
        {D3DDECLTYPE_SHORT2N, 2, 0x1402, true},   {D3DDECLTYPE_USHORT4N, 4, 0x1403, true},
        {D3DDECLTYPE_UDEC3, 4, 0x8368, false},    {D3DDECLTYPE_DEC3N, 4, 0x8D9F, true},
        {D3DDECLTYPE_FLOAT16_2, 2, 0x140B, false}, {D3DDECLTYPE_FLOAT16_4, 4, 0x140B, false},
    };
    for (const tCase& c : cases) {
        tGlVertexAttribute attribute;
        ASSERT_TRUE(GetGlVertexAttribute({1, 24, c.mType, 0, D3DDECLUSAGE_TEXCOORD, 2}, &attribute)) << int(c.mType);
        EXPECT_EQ(attribute.mSize, c.mSize) << int(c.mType);
        EXPECT_EQ(attribute.mType, c.mType_) << int(c.mType);
        EXPECT_EQ(attribute.mNormalised, c.mNormalised) << int(c.mType);
        EXPECT_EQ(attribute.mStream, 1u);
        EXPECT_EQ(attribute.mOffset, 24u);
        EXPECT_EQ(attribute.mLocation, 10);
    }
    tGlVertexAttribute attribute;
    EXPECT_FALSE(GetGlVertexAttribute({0, 0, D3DDECLTYPE_UNUSED, 0, D3DDECLUSAGE_POSITION, 0}, &attribute));
    EXPECT_FALSE(GetGlVertexAttribute({0, 0, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 8}, &attribute));
    EXPECT_EQ(GetGlAttributeLocation(D3DDECLUSAGE_POSITION, 0), 0);
    EXPECT_EQ(GetGlAttributeLocation(D3DDECLUSAGE_NORMAL, 0), 3);
    EXPECT_EQ(GetGlAttributeLocation(D3DDECLUSAGE_COLOR, 0), 6);
    EXPECT_EQ(GetGlAttributeLocation(D3DDECLUSAGE_COLOR, 4), 7);
    EXPECT_EQ(GetGlAttributeLocation(D3DDECLUSAGE_FOG, 0), -1);
}

// The benchmarks' raw upload puts a level's bytes straight into GL, the CPU copy left as it was; bytes
// of another size than the level's, or a level past the chain, are refused.
TEST_F(GlDevice, TheRawUploadReachesGlWithoutTheCpuCopy) {
    const graphics::tObject texture = mDevice->CreateTexture(4, 2, 2, 0, graphics::D3DFMT_A8R8G8B8, 1);
    ASSERT_NE(texture, 0u);
    std::vector<uint8_t> level0(32), level1(8);
    for (size_t i = 0; i < level0.size(); ++i) level0[i] = static_cast<uint8_t>(3 * i + 1);
    for (size_t i = 0; i < level1.size(); ++i) level1[i] = static_cast<uint8_t>(200 - i);
    ASSERT_TRUE(mDevice->UploadLevelBytes(texture, 0, 0, level0.data(), level0.size()));
    ASSERT_TRUE(mDevice->UploadLevelBytes(texture, 0, 1, level1.data(), level1.size()));
    EXPECT_FALSE(mDevice->UploadLevelBytes(texture, 0, 1, level1.data(), level1.size() - 1));
    EXPECT_FALSE(mDevice->UploadLevelBytes(texture, 0, 2, level1.data(), level1.size()));
    EXPECT_FALSE(mDevice->UploadLevelBytes(texture, 1, 0, level0.data(), level0.size()));
    mDevice->FinishUploads();
    std::vector<uint8_t> read;
    ASSERT_TRUE(mDevice->ReadTextureLevel(texture, 0, &read));
    EXPECT_EQ(read, level0);
    ASSERT_TRUE(mDevice->ReadTextureLevel(texture, 1, &read));
    EXPECT_EQ(read, level1);
    int32_t pitch = 0;
    const auto* shadow =
        static_cast<const uint8_t*>(mDevice->LockTexture(texture, 0, graphics::D3DLOCK_READONLY, &pitch));
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow[0], 0);
    mDevice->UnlockTexture(texture, 0);
    mDevice->Release(texture);
}

// ---- Texture formats ----

// The texels of one level (a cube face's level) as a draw samples them: red, green, blue, alpha.
std::vector<float> SampleLevel(cGlDevice& device, graphics::tObject texture, uint32_t face, uint32_t level) {
    std::vector<float> texels;
    EXPECT_TRUE(device.ReadTexels(texture, face, level, &texels));
    return texels;
}

void ExpectTexel(const std::vector<float>& texels, size_t texel, const float (&expected)[4], float tolerance,
                 const std::string& what) {
    ASSERT_GE(texels.size(), texel * 4 + 4) << what;
    for (size_t channel = 0; channel < 4; ++channel)
        EXPECT_NEAR(texels[texel * 4 + channel], expected[channel], tolerance)
            << what << ", texel " << texel << ", channel " << channel;
}

// Fills a level through its lock, row by row at the locked pitch.
void WriteLevel(cGlDevice& device, graphics::tObject texture, uint32_t level, const std::vector<uint8_t>& rows,
                uint32_t rowBytes) {
    int32_t pitch = 0;
    auto* texels = static_cast<uint8_t*>(device.LockTexture(texture, level, 0, &pitch));
    ASSERT_NE(texels, nullptr);
    ASSERT_GE(pitch, static_cast<int32_t>(rowBytes));
    for (size_t row = 0; row * rowBytes < rows.size(); ++row)
        std::memcpy(texels + row * pitch, rows.data() + row * rowBytes, rowBytes);
    device.UnlockTexture(texture, level);
}

std::vector<uint8_t> Halves(std::initializer_list<uint16_t> values) {
    std::vector<uint8_t> bytes;
    for (uint16_t value : values)
        bytes.insert(bytes.end(), {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)});
    return bytes;
}

std::vector<uint8_t> Words(std::initializer_list<uint32_t> values) {
    std::vector<uint8_t> bytes;
    for (uint32_t value : values)
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(value >> shift));
    return bytes;
}

std::vector<uint8_t> Floats(std::initializer_list<float> values) {
    std::vector<uint8_t> bytes(values.size() * 4);
    std::memcpy(bytes.data(), values.begin(), bytes.size());
    return bytes;
}

// One texel of each format family, stored as the game locks it, sampled as the device's shaders see it:
// D3DCOLOR order through the reversed types, packed 16-bit texels, one-channel luminance and alpha
// through swizzles, absent channels and alpha as one, 16-bit and float channels, depth in red.
TEST_F(GlDevice, EachFormatFamilySamplesAsStored) {
    using namespace graphics;
    constexpr float EXACT = 1.0f / 512;
    struct tCase {
        int32_t mFormat;
        std::vector<uint8_t> mTexel;
        float mExpected[4];
        float mTolerance;
    };
    const tCase cases[] = {
        {D3DFMT_A8R8G8B8, {0x10, 0x20, 0x30, 0x40}, {0x30 / 255.f, 0x20 / 255.f, 0x10 / 255.f, 0x40 / 255.f}, EXACT},
        {D3DFMT_X8R8G8B8, {0x10, 0x20, 0x30, 0x40}, {0x30 / 255.f, 0x20 / 255.f, 0x10 / 255.f, 1}, EXACT},
        {D3DFMT_R8G8B8, {0x10, 0x20, 0x30}, {0x30 / 255.f, 0x20 / 255.f, 0x10 / 255.f, 1}, EXACT},
        {D3DFMT_A4R4G4B4, Halves({0x4321}), {3 / 15.f, 2 / 15.f, 1 / 15.f, 4 / 15.f}, EXACT},
        {D3DFMT_R5G6B5, Halves({(16 << 11) | (32 << 5) | 8}), {16 / 31.f, 32 / 63.f, 8 / 31.f, 1}, 3 * EXACT},
        {D3DFMT_A1R5G5B5, Halves({0x8000 | (31 << 10) | 16}), {1, 0, 16 / 31.f, 1}, 3 * EXACT},
        {D3DFMT_A1R5G5B5, Halves({8 << 5}), {0, 8 / 31.f, 0, 0}, 3 * EXACT},
        {D3DFMT_X1R5G5B5, Halves({31 << 10}), {1, 0, 0, 1}, 3 * EXACT},
        {D3DFMT_L8, {0x80}, {0x80 / 255.f, 0x80 / 255.f, 0x80 / 255.f, 1}, EXACT},
        {D3DFMT_A8, {0x80}, {0, 0, 0, 0x80 / 255.f}, EXACT},
        {D3DFMT_A8L8, {0x40, 0xC0}, {0x40 / 255.f, 0x40 / 255.f, 0x40 / 255.f, 0xC0 / 255.f}, EXACT},
        {D3DFMT_A16B16G16R16, Halves({0xFFFF, 0x8000, 0, 0x4000}), {1, 0x8000 / 65535.f, 0, 0x4000 / 65535.f}, EXACT},
        {D3DFMT_R16F, Halves({0x3800}), {0.5f, 1, 1, 1}, 0},
        {D3DFMT_G16R16F, Halves({0x3800, 0xC000}), {0.5f, -2, 1, 1}, 0},
        {D3DFMT_A16B16G16R16F, Halves({0x3C00, 0x3800, 0x3400, 0xC000}), {1, 0.5f, 0.25f, -2}, 0},
        {D3DFMT_R32F, Floats({3.5f}), {3.5f, 1, 1, 1}, 0},
        {D3DFMT_A32B32G32R32F, Floats({1.5f, -2, 0.25f, 8}), {1.5f, -2, 0.25f, 8}, 0},
        {D3DFMT_D16, Halves({0x8000}), {0x8000 / 65535.f, 0, 0, 1}, EXACT},
        {D3DFMT_D24S8, Words({(0x400000u << 8) | 0x55}), {0x400000 / 16777215.f, 0, 0, 1}, EXACT},
        {D3DFMT_D24X8, Words({0xC00000u << 8}), {0xC00000 / 16777215.f, 0, 0, 1}, EXACT},
    };
    for (const tCase& c : cases) {
        const std::string what = "format " + std::to_string(c.mFormat);
        const tObject texture = mDevice->CreateTexture(1, 1, 1, 0, c.mFormat, D3DPOOL_MANAGED);
        ASSERT_NE(texture, 0u) << what;
        ASSERT_EQ(GetRowBytes(c.mFormat, 1), c.mTexel.size()) << what;
        WriteLevel(*mDevice, texture, 0, c.mTexel, static_cast<uint32_t>(c.mTexel.size()));
        ExpectTexel(SampleLevel(*mDevice, texture, 0, 0), 0, c.mExpected, c.mTolerance, what);
        mDevice->Release(texture);
    }
    // Palette textures are refused: GL has none.
    EXPECT_EQ(mDevice->CreateTexture(4, 4, 1, 0, D3DFMT_P8, D3DPOOL_MANAGED), 0u);
    EXPECT_EQ(mDevice->CreateCubeTexture(4, 1, 0, D3DFMT_P8, D3DPOOL_MANAGED), 0u);
}

// Rows go up in the order they are stored, the first row first, from locks whose pitch is the level's
// row; and a cube's faces 0 to 5 are GL's faces in the same order, each sampled through its direction.
TEST_F(GlDevice, RowsAndCubeFacesKeepTheirStoredOrder) {
    using namespace graphics;
    const tObject texture = mDevice->CreateTexture(2, 3, 1, 0, D3DFMT_L8, D3DPOOL_MANAGED);
    ASSERT_NE(texture, 0u);
    WriteLevel(*mDevice, texture, 0, {10, 20, 30, 40, 50, 60}, 2);
    const std::vector<float> plane = SampleLevel(*mDevice, texture, 0, 0);
    for (size_t texel = 0; texel < 6; ++texel) {
        const float value = static_cast<float>((texel + 1) * 10) / 255.f;
        ExpectTexel(plane, texel, {value, value, value, 1}, 1.0f / 512, "L8 2 x 3");
    }
    mDevice->Release(texture);

    constexpr uint32_t EDGE = 4;
    const tObject cube = mDevice->CreateCubeTexture(EDGE, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    ASSERT_NE(cube, 0u);
    ASSERT_EQ(mDevice->GetLevelCount(cube), 2u);
    // Texel (face, level, x, y): red the face, green the level, blue the texel's index in the level.
    for (uint32_t face = 0; face < NUM_CUBE_FACES; ++face) {
        for (uint32_t level = 0; level < 2; ++level) {
            const uint32_t edge = EDGE >> level;
            int32_t pitch = 0;
            auto* texels = static_cast<uint8_t*>(mDevice->LockCubeTexture(cube, face, level, 0, &pitch));
            ASSERT_NE(texels, nullptr);
            ASSERT_EQ(pitch, static_cast<int32_t>(edge * 4));
            for (uint32_t y = 0; y < edge; ++y)
                for (uint32_t x = 0; x < edge; ++x) {
                    const uint32_t colour =
                        0xFF000000u | ((face * 40) << 16) | ((level * 100) << 8) | (y * edge + x) * 10;
                    std::memcpy(texels + y * pitch + x * 4, &colour, 4);
                }
            ASSERT_EQ(mDevice->UnlockCubeTexture(cube, face, level), D3D_OK);
        }
    }
    for (uint32_t face = 0; face < NUM_CUBE_FACES; ++face) {
        for (uint32_t level = 0; level < 2; ++level) {
            const uint32_t edge = EDGE >> level;
            const std::vector<float> texels = SampleLevel(*mDevice, cube, face, level);
            ASSERT_EQ(texels.size(), static_cast<size_t>(edge * edge * 4));
            for (uint32_t texel = 0; texel < edge * edge; ++texel)
                ExpectTexel(texels, texel, {face * 40 / 255.f, level * 100 / 255.f, texel * 10 / 255.f, 1}, 1.0f / 512,
                            "face " + std::to_string(face) + " level " + std::to_string(level));
        }
    }
    std::vector<float> texels;
    EXPECT_FALSE(mDevice->ReadTexels(cube, NUM_CUBE_FACES, 0, &texels));
    EXPECT_FALSE(mDevice->ReadTexels(cube, 0, 2, &texels));
    mDevice->Release(cube);
}

// A block of each DXT format: four colours between red and blue, DXT1's three-colour block with its
// transparent index 3, DXT3's explicit alphas, DXT5's eight interpolated ones.
struct tBlockCase {
    int32_t mFormat;
    std::vector<uint8_t> mBlock;
};
std::vector<tBlockCase> BlockCases() {
    using namespace graphics;
    const std::vector<uint8_t> fourColours = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0xE4, 0xE4, 0xE4};
    const std::vector<uint8_t> threeColours = {0x1F, 0x00, 0x00, 0xF8, 0xE4, 0xE4, 0xE4, 0xE4};
    std::vector<uint8_t> dxt3 = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE};
    dxt3.insert(dxt3.end(), fourColours.begin(), fourColours.end());
    // Indices 0-7 then 0-7 again, three bits each.
    std::vector<uint8_t> dxt5 = {255, 0, 0x88, 0xC6, 0xFA, 0x88, 0xC6, 0xFA};
    dxt5.insert(dxt5.end(), fourColours.begin(), fourColours.end());
    return {{D3DFMT_DXT1, fourColours}, {D3DFMT_DXT1, threeColours}, {D3DFMT_DXT3, dxt3}, {D3DFMT_DXT5, dxt5}};
}

// The decoder on its own: each texel as the block formats define it, the part of a block a small level
// has, and refusals.
TEST(GlBlockFormats, DecodesEachDxtBlockAsDefined) {
    using namespace graphics;
    const std::vector<tBlockCase> cases = BlockCases();
    uint8_t rgba[16 * 4];
    // Four colours: the two end points and the two thirds between them, by column.
    ASSERT_TRUE(DecodeBlockTexels(D3DFMT_DXT1, 4, 4, cases[0].mBlock.data(), 8, rgba));
    const uint8_t fourColours[4][4] = {{255, 0, 0, 255}, {0, 0, 255, 255}, {170, 0, 85, 255}, {85, 0, 170, 255}};
    for (int texel = 0; texel < 16; ++texel)
        for (int channel = 0; channel < 4; ++channel)
            EXPECT_EQ(rgba[texel * 4 + channel], fourColours[texel % 4][channel]) << texel << " " << channel;
    // Three colours: the half-way colour, and index 3 transparent black.
    ASSERT_TRUE(DecodeBlockTexels(D3DFMT_DXT1, 4, 4, cases[1].mBlock.data(), 8, rgba));
    const uint8_t threeColours[4][4] = {{0, 0, 255, 255}, {255, 0, 0, 255}, {127, 0, 127, 255}, {0, 0, 0, 0}};
    for (int texel = 0; texel < 16; ++texel)
        for (int channel = 0; channel < 4; ++channel)
            EXPECT_EQ(rgba[texel * 4 + channel], threeColours[texel % 4][channel]) << texel << " " << channel;
    // DXT3: texel i has alpha i x 17; its colours are always the four-colour ones.
    ASSERT_TRUE(DecodeBlockTexels(D3DFMT_DXT3, 4, 4, cases[2].mBlock.data(), 16, rgba));
    for (int texel = 0; texel < 16; ++texel) {
        EXPECT_EQ(rgba[texel * 4 + 3], texel * 17) << texel;
        EXPECT_EQ(rgba[texel * 4 + 0], fourColours[texel % 4][0]) << texel;
    }
    // DXT5 with the first end point above the second: 255, 0, then sevenths from 255 down.
    ASSERT_TRUE(DecodeBlockTexels(D3DFMT_DXT5, 4, 4, cases[3].mBlock.data(), 16, rgba));
    const uint8_t eightAlphas[8] = {255, 0, 218, 182, 145, 109, 72, 36};
    for (int texel = 0; texel < 16; ++texel) EXPECT_EQ(rgba[texel * 4 + 3], eightAlphas[texel % 8]) << texel;
    // The first not above the second: fifths between them, then 0 and 255.
    std::vector<uint8_t> sixAlphas = cases[3].mBlock;
    sixAlphas[0] = 0;
    sixAlphas[1] = 200;
    ASSERT_TRUE(DecodeBlockTexels(D3DFMT_DXT5, 4, 4, sixAlphas.data(), 16, rgba));
    const uint8_t sixAndEnds[8] = {0, 200, 40, 80, 120, 160, 0, 255};
    for (int texel = 0; texel < 16; ++texel) EXPECT_EQ(rgba[texel * 4 + 3], sixAndEnds[texel % 8]) << texel;
    // A 2 x 2 level is the top-left of its one block.
    uint8_t small[4 * 4];
    ASSERT_TRUE(DecodeBlockTexels(D3DFMT_DXT1, 2, 2, cases[0].mBlock.data(), 8, small));
    for (int texel = 0; texel < 4; ++texel)
        for (int channel = 0; channel < 4; ++channel)
            EXPECT_EQ(small[texel * 4 + channel], fourColours[texel % 2][channel]) << texel << " " << channel;
    // Too few bytes, or a format without blocks: transparent black and false.
    uint8_t tall[4 * 8 * 4];
    EXPECT_FALSE(DecodeBlockTexels(D3DFMT_DXT5, 4, 8, cases[3].mBlock.data(), 16, tall));
    EXPECT_EQ(tall[3], 0);
    EXPECT_FALSE(DecodeBlockTexels(D3DFMT_A8R8G8B8, 1, 1, cases[0].mBlock.data(), 8, rgba));
}

// Sampled DXT texels: through S3TC when the driver has it, and decoded on a device made as if it had
// not; both give the decoder's texels (within a step of the hardware's rounding), down to a 1 x 1 level.
TEST_F(GlDevice, DxtLevelsSampleAsDecodedWithOrWithoutS3tc) {
    using namespace graphics;
    for (const bool decode : {false, true}) {
        if (decode) {
            mDevice.reset();
            graphics::tGlDeviceOptions options;
            options.mWidth = WIDTH;
            options.mHeight = HEIGHT;
            options.mDecodeBlockTextures = true;
            mDevice.reset(cGlDevice::Create(options, nullptr));
            ASSERT_TRUE(mDevice);
            EXPECT_FALSE(mDevice->UploadsBlockFormatsCompressed());
        }
        for (const tBlockCase& c : BlockCases()) {
            const std::string what = std::string(decode ? "decoded " : "") + "format " + std::to_string(c.mFormat);
            // 8 x 8: four blocks of level 0, then one block each for 4 x 4, 2 x 2 and 1 x 1.
            const tObject texture = mDevice->CreateTexture(8, 8, 0, 0, c.mFormat, D3DPOOL_MANAGED);
            ASSERT_NE(texture, 0u) << what;
            ASSERT_EQ(mDevice->GetLevelCount(texture), 4u);
            for (uint32_t level = 0; level < 4; ++level) {
                std::vector<uint8_t> blocks;
                for (int i = 0; i < (level == 0 ? 4 : 1); ++i)
                    blocks.insert(blocks.end(), c.mBlock.begin(), c.mBlock.end());
                // Level 0 is two rows of two blocks.
                WriteLevel(*mDevice, texture, level, blocks,
                           static_cast<uint32_t>(c.mBlock.size()) * (level == 0 ? 2u : 1u));
            }
            uint8_t expected[16 * 4];
            ASSERT_TRUE(DecodeBlockTexels(c.mFormat, 4, 4, c.mBlock.data(), c.mBlock.size(), expected));
            for (uint32_t level = 0; level < 4; ++level) {
                const uint32_t edge = 8 >> level;
                const std::vector<float> texels = SampleLevel(*mDevice, texture, 0, level);
                ASSERT_EQ(texels.size(), static_cast<size_t>(edge * edge * 4)) << what;
                for (uint32_t y = 0; y < edge; ++y)
                    for (uint32_t x = 0; x < edge; ++x) {
                        const uint8_t* texel = expected + ((y % 4) * 4 + x % 4) * 4;
                        ExpectTexel(texels, y * edge + x,
                                    {texel[0] / 255.f, texel[1] / 255.f, texel[2] / 255.f, texel[3] / 255.f},
                                    2.5f / 255, what + " level " + std::to_string(level));
                    }
            }
            mDevice->Release(texture);
        }
    }
}

}  // namespace
