// The OpenGL device's draws against the platform's conventions, one small read-back each: depth 0..1,
// the half-pixel offset, target rows top-first with their front face, the alpha test, blending, culling,
// two-sided stencil, BGRA vertex colours and clip planes; then the draw paths (base vertex, instancing,
// draws from memory, vertex arrays re-specified per stream binding, draws past a buffer's end), sampler
// states and the particle draws (streams started at their rows, the motion stream's divisor, clip plane 0). The
// programs are the sample set's own, built by our shader builder with the prelude every program gets. Without a context
// the tests skip, except under CI, where a missing context is a failure.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "library/shaderlib/common/shaderdefine.h"
#include "library/shaderlib/common/shadervalueparser.h"
#include "platform/graphics/gldevice.h"
#include "platform/graphics/shaderprogram.h"
#include "tools/shaderbuild/shaderbuild.h"

namespace {

using namespace graphics;

constexpr int32_t WIDTH = 16;
constexpr int32_t HEIGHT = 12;
constexpr uint32_t BLACK = 0xFF000000u;
constexpr uint32_t TRIANGLES = 3;  // primitive codes of the draws
constexpr uint32_t STRIP = 4;

// A vertex of the sample "Colour" program: a position and a D3DCOLOR.
struct tVertex {
    float mX, mY, mZ;
    uint32_t mColour;
};

// Positions in the target's pixels, as the platform addresses them (rows from the top, pixel centres
// on whole numbers), turned into clip space.
tVertex At(float x, float y, float z, uint32_t colour) {
    return {x / WIDTH * 2.0f - 1.0f, 1.0f - y / HEIGHT * 2.0f, z, colour};
}

// A rectangle of pixels as a strip of two triangles, clockwise on screen.
std::vector<tVertex> Rectangle(float left, float top, float right, float bottom, float z, uint32_t colour) {
    return {At(left, top, z, colour), At(right, top, z, colour), At(left, bottom, z, colour),
            At(right, bottom, z, colour)};
}

class GlDraw : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("GALLIUM_DRIVER", "llvmpipe", 0);
        // Rasterise on the drawing thread: worker threads still running at exit raced the leak
        // checker's stop of the world, which then crashed after a passing test.
        setenv("LP_NUM_THREADS", "0", 0);
        tGlDeviceOptions options;
        options.mWidth = WIDTH;
        options.mHeight = HEIGHT;
        std::string reason;
        mDevice.reset(cGlDevice::Create(options, &reason));
        if (!mDevice) {
            const char* ci = std::getenv("CI");
            if (ci && std::strcmp(ci, "true") == 0) FAIL() << "no OpenGL 3.3 context could be made: " << reason;
            GTEST_SKIP() << "no OpenGL 3.3 context here (" << reason << "); the GL draws are not tested";
        }
        ASSERT_TRUE(shaderbuild::BuildShaders(GM_SAMPLE_SHADERS_DIR, &mBuild));
        mColour = MakePair("Colour");
        mTextured = MakePair("Textured");
        const tVertexElement colourElements[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                                 {0, 12, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 4},
                                                 D3DDECL_END};  // the program's "COLOR4"
        mColourDeclaration = mDevice->CreateVertexDeclaration(colourElements);
        // Projection x view and world matrix 0 as identities; the transparency colour white.
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        mDevice->SetVertexShaderConstantF(0, identity, 4);
        mDevice->SetVertexShaderConstantF(8, identity, 3);
        const float white[4] = {1, 1, 1, 1};
        mDevice->SetPixelShaderConstantF(0, white, 1);
        UseColour();
        mDevice->BeginScene();
        mDevice->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, BLACK, 1.0f, 0);
    }
    void TearDown() override {
        mDevice.reset();
        ShutdownShaderLibStrings();
        ReleaseValidShaderSources();
    }

    struct tPair {
        tObject mVertex = 0;
        tObject mPixel = 0;
    };
    tObject Create(uint32_t hash) {
        for (const shaderbuild::tBuiltProgram& program : mBuild.mPrograms) {
            if (program.mHash != hash) continue;
            const shaderbuild::tBytes bytes = shaderbuild::ShaderProgramBytes(program.mStage, program.mText);
            return program.mStage == SHADER_PROGRAM_STAGE_VERTEX
                       ? mDevice->CreateVertexShader(bytes.data(), static_cast<uint32_t>(bytes.size()))
                       : mDevice->CreatePixelShader(bytes.data(), static_cast<uint32_t>(bytes.size()));
        }
        return 0;
    }
    tPair MakePair(const std::string& name) {
        for (const shaderbuild::tBuiltShader& shader : mBuild.mShaders)
            if (shader.mName == name)
                return {Create(shader.mVertexProgramHashes[0]), Create(shader.mPixelProgramHashes[0])};
        ADD_FAILURE() << "no sample shader " << name;
        return {};
    }
    void UseColour() {
        mDevice->SetVertexShader(mColour.mVertex);
        mDevice->SetPixelShader(mColour.mPixel);
        mDevice->SetVertexDeclaration(mColourDeclaration);
    }
    tObject MakeVertexBuffer(const void* bytes, size_t size) {
        const tObject buffer =
            mDevice->CreateVertexBuffer(static_cast<uint32_t>(size), D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED);
        void* to = mDevice->LockBuffer(buffer, 0, 0, 0);
        EXPECT_NE(to, nullptr);
        if (to) std::memcpy(to, bytes, size);
        mDevice->UnlockBuffer(buffer);
        mBuffers.push_back(buffer);
        return buffer;
    }
    // Draws the vertices as a strip (or a triangle list) from a vertex buffer of their own on stream 0.
    void Draw(const std::vector<tVertex>& vertices, uint32_t primitive = STRIP) {
        const tObject buffer = MakeVertexBuffer(vertices.data(), vertices.size() * sizeof(tVertex));
        mDevice->SetStreamSource(0, buffer, 0, sizeof(tVertex));
        const auto count = static_cast<uint32_t>(vertices.size());
        mDevice->DrawPrimitive(primitive, 0, primitive == STRIP ? count - 2 : count / 3);
    }
    std::vector<uint32_t> Pixels() {
        std::vector<uint32_t> pixels;
        EXPECT_TRUE(mDevice->ReadBackBuffer(0, 0, WIDTH, HEIGHT, &pixels));
        return pixels;
    }
    uint32_t PixelAt(int32_t x, int32_t y) { return Pixels()[static_cast<size_t>(y * WIDTH + x)]; }
    // The pixels of that colour, counted.
    int32_t Count(uint32_t colour) {
        int32_t count = 0;
        for (uint32_t pixel : Pixels()) count += pixel == colour;
        return count;
    }

    std::unique_ptr<cGlDevice> mDevice;
    shaderbuild::tShaderBuild mBuild;
    tPair mColour;
    tPair mTextured;
    tObject mColourDeclaration = 0;
    std::vector<tObject> mBuffers;
};

// Clip-space depth runs from 0 to 1 and lands in the depth buffer unchanged: against a cleared 0.5,
// 0.4 passes a less-than test and 0.6 does not; below 0 and above 1 is clipped away.
TEST_F(GlDraw, DepthRunsFromZeroToOne) {
    mDevice->Clear(D3DCLEAR_ZBUFFER, 0, 0.5f, 0);
    mDevice->SetRenderState(D3DRS_ZFUNC, 2);  // less
    Draw(Rectangle(0, 0, 8, 12, 0.4f, 0xFFFF0000u));
    Draw(Rectangle(8, 0, 16, 12, 0.6f, 0xFFFF0000u));
    EXPECT_EQ(PixelAt(3, 5), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(12, 5), BLACK);
    mDevice->SetRenderState(D3DRS_ZFUNC, 8);  // always
    Draw(Rectangle(0, 0, 8, 12, -0.1f, 0xFF00FF00u));
    Draw(Rectangle(8, 0, 16, 12, 1.1f, 0xFF00FF00u));
    EXPECT_EQ(Count(0xFF00FF00u), 0);
    Draw(Rectangle(8, 0, 16, 12, 0.0f, 0xFF0000FFu));
    EXPECT_EQ(PixelAt(12, 5), 0xFF0000FFu);
}

// Pixel centres lie on whole pixel numbers, as on the platform: a square from 5.5 to 6.5 covers pixel
// 6 alone (without the offset it would be pixel 5), and a target-sized square shifted by half a pixel
// covers every pixel once.
TEST_F(GlDraw, PixelCentresLieOnWholeNumbers) {
    mDevice->SetRenderState(D3DRS_ZENABLE, 0);
    Draw(Rectangle(5.5f, 2.5f, 6.5f, 3.5f, 0.5f, 0xFFFFFFFFu));
    const std::vector<uint32_t> pixels = Pixels();
    for (int32_t y = 0; y < HEIGHT; ++y)
        for (int32_t x = 0; x < WIDTH; ++x)
            ASSERT_EQ(pixels[static_cast<size_t>(y * WIDTH + x)], x == 6 && y == 3 ? 0xFFFFFFFFu : BLACK)
                << x << ", " << y;
    mDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    mDevice->SetRenderState(D3DRS_DESTBLEND, 2);  // one: each covering adds
    mDevice->Clear(D3DCLEAR_TARGET, BLACK, 1.0f, 0);
    Draw(Rectangle(-0.5f, -0.5f, WIDTH - 0.5f, HEIGHT - 0.5f, 0.5f, 0x00404040u));
    EXPECT_EQ(Count(0xFF404040u), WIDTH * HEIGHT);
}

// Rows are stored top-first in the back buffer and in textures drawn into, and the platform's front
// faces (clockwise on screen) stay front faces through the flip: the default culling keeps them.
TEST_F(GlDraw, TargetRowsAreTopFirstAndClockwiseFacesStayFront) {
    const std::vector<tVertex> topLeft = {At(0, 0, 0.5f, 0xFFFF0000u), At(8, 0, 0.5f, 0xFFFF0000u),
                                          At(0, 6, 0.5f, 0xFFFF0000u)};
    EXPECT_EQ(mDevice->GetRenderState(D3DRS_CULLMODE), 3u);
    Draw(topLeft, TRIANGLES);
    EXPECT_EQ(PixelAt(1, 1), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(14, 10), BLACK);
    EXPECT_EQ(PixelAt(1, 10), BLACK);

    const tObject texture =
        mDevice->CreateTexture(WIDTH, HEIGHT, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
    const tObject surface = mDevice->GetSurfaceLevel(texture, 0);
    const tObject backBuffer = mDevice->GetRenderTarget(0);
    ASSERT_EQ(mDevice->SetRenderTarget(0, surface), D3D_OK);
    mDevice->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, BLACK, 1.0f, 0);
    Draw(topLeft, TRIANGLES);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(mDevice->ReadTextureLevel(texture, 0, &bytes));
    std::vector<uint32_t> texels(bytes.size() / 4);
    std::memcpy(texels.data(), bytes.data(), texels.size() * 4);
    EXPECT_EQ(texels[1 * WIDTH + 1], 0xFFFF0000u);  // the first rows as a lock gives them
    EXPECT_EQ(texels[10 * WIDTH + 1], BLACK);
    mDevice->SetRenderTarget(0, backBuffer);
    for (tObject object : {surface, backBuffer, texture}) mDevice->Release(object);
}

// The alpha test compares in the platform's 8-bit steps: "equal 255" keeps alpha 255 and drops 254.
TEST_F(GlDraw, AlphaTestEqualTo255KeepsOnlyOpaquePixels) {
    mDevice->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
    mDevice->SetRenderState(D3DRS_ALPHAFUNC, 3);  // equal
    mDevice->SetRenderState(D3DRS_ALPHAREF, 255);
    Draw(Rectangle(0, 0, 8, 12, 0.5f, 0xFFFF0000u));
    Draw(Rectangle(8, 0, 16, 12, 0.5f, 0xFE00FF00u));
    EXPECT_EQ(PixelAt(3, 3), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(12, 3), BLACK);
    // Off, everything is drawn whatever the function.
    mDevice->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
    Draw(Rectangle(8, 0, 16, 12, 0.5f, 0xFE00FF00u));
    EXPECT_EQ(PixelAt(12, 3), 0xFE00FF00u);
}

// Source-alpha blending over the target, and the factor colour of state 193.
TEST_F(GlDraw, SourceAlphaBlendingAndTheFactorColour) {
    mDevice->Clear(D3DCLEAR_TARGET, 0xFF0000FFu, 1.0f, 0);
    mDevice->SetRenderState(D3DRS_ZENABLE, 0);
    mDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    mDevice->SetRenderState(D3DRS_SRCBLEND, 5);   // source alpha
    mDevice->SetRenderState(D3DRS_DESTBLEND, 6);  // one minus source alpha
    Draw(Rectangle(0, 0, 8, 12, 0.5f, 0x80FF0000u));
    const uint32_t blended = PixelAt(3, 3);
    EXPECT_NEAR(static_cast<int32_t>((blended >> 16) & 0xFF), 128, 1);
    EXPECT_EQ((blended >> 8) & 0xFF, 0u);
    EXPECT_NEAR(static_cast<int32_t>(blended & 0xFF), 127, 1);
    mDevice->SetRenderState(D3DRS_SRCBLEND, 14);  // the factor colour
    mDevice->SetRenderState(D3DRS_DESTBLEND, 1);  // zero
    mDevice->SetRenderState(D3DRS_BLENDFACTOR, 0x40402080u);
    EXPECT_EQ(mDevice->GetRenderState(D3DRS_BLENDFACTOR), 0x40402080u);
    Draw(Rectangle(8, 0, 16, 12, 0.5f, 0xFFFFFFFFu));
    EXPECT_EQ(PixelAt(12, 3), 0x40402080u);
}

// Culling by the platform's modes: 1 none, 2 clockwise, 3 counterclockwise faces culled.
TEST_F(GlDraw, CullModesCullTheirWinding) {
    const std::vector<tVertex> clockwise = {At(0, 0, 0.5f, 0xFFFF0000u), At(8, 0, 0.5f, 0xFFFF0000u),
                                            At(0, 12, 0.5f, 0xFFFF0000u)};
    const std::vector<tVertex> counterclockwise = {At(16, 0, 0.5f, 0xFF00FF00u), At(8, 12, 0.5f, 0xFF00FF00u),
                                                   At(16, 12, 0.5f, 0xFF00FF00u)};
    const struct {
        uint32_t mMode;
        bool mClockwiseDrawn;
        bool mCounterclockwiseDrawn;
    } cases[] = {{1, true, true}, {2, false, true}, {3, true, false}};
    for (const auto& c : cases) {
        mDevice->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, BLACK, 1.0f, 0);
        mDevice->SetRenderState(D3DRS_CULLMODE, c.mMode);
        Draw(clockwise, TRIANGLES);
        Draw(counterclockwise, TRIANGLES);
        EXPECT_EQ(PixelAt(1, 1), c.mClockwiseDrawn ? 0xFFFF0000u : BLACK) << c.mMode;
        EXPECT_EQ(PixelAt(14, 10), c.mCounterclockwiseDrawn ? 0xFF00FF00u : BLACK) << c.mMode;
    }
}

// Two-sided stencil: clockwise faces take the first operations, counterclockwise ones the second, with
// the one reference and mask pair; then an equality test shows which values each half holds.
TEST_F(GlDraw, TwoSidedStencilGivesEachWindingItsOperations) {
    mDevice->SetRenderState(D3DRS_CULLMODE, 1);
    mDevice->SetRenderState(D3DRS_STENCILENABLE, 1);
    mDevice->SetRenderState(D3DRS_TWOSIDEDSTENCILMODE, 1);
    mDevice->SetRenderState(D3DRS_STENCILREF, 3);
    mDevice->SetRenderState(D3DRS_STENCILPASS, 3);      // replace
    mDevice->SetRenderState(D3DRS_CCW_STENCILPASS, 7);  // increment
    mDevice->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
    Draw({At(0, 0, 0.5f, 0), At(8, 0, 0.5f, 0), At(0, 12, 0.5f, 0), At(8, 12, 0.5f, 0)}, STRIP);
    Draw({At(8, 0, 0.5f, 0), At(8, 12, 0.5f, 0), At(16, 0, 0.5f, 0)}, TRIANGLES);
    Draw({At(16, 0, 0.5f, 0), At(8, 12, 0.5f, 0), At(16, 12, 0.5f, 0)}, TRIANGLES);
    mDevice->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
    mDevice->SetRenderState(D3DRS_ZENABLE, 0);
    mDevice->SetRenderState(D3DRS_STENCILFUNC, 3);  // equal
    mDevice->SetRenderState(D3DRS_STENCILPASS, 1);
    mDevice->SetRenderState(D3DRS_CCW_STENCILPASS, 1);
    Draw(Rectangle(0, 0, 16, 12, 0.5f, 0xFFFF0000u));
    mDevice->SetRenderState(D3DRS_STENCILREF, 1);
    Draw(Rectangle(0, 0, 16, 12, 0.5f, 0xFF00FF00u));
    EXPECT_EQ(PixelAt(3, 5), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(12, 5), 0xFF00FF00u);
    EXPECT_EQ(Count(0xFFFF0000u) + Count(0xFF00FF00u), WIDTH * HEIGHT);
}

// Vertex colours are D3DCOLOR words (B, G, R, A in memory) and reach the target as they were.
TEST_F(GlDraw, VertexColoursAreBgraWords) {
    Draw(Rectangle(0, 0, 16, 12, 0.5f, 0x80402010u));
    EXPECT_EQ(Count(0x80402010u), WIDTH * HEIGHT);
}

// Clip planes are clip-space planes behind clip distances, each enabled by its bit.
TEST_F(GlDraw, ClipPlanesKeepTheirPositiveSide) {
    const float right[4] = {1, 0, 0, 0}, bottom[4] = {0, -1, 0, 0};
    mDevice->SetClipPlane(0, right);
    mDevice->SetClipPlane(5, bottom);
    mDevice->SetRenderState(D3DRS_CLIPPLANEENABLE, 0x1);
    Draw(Rectangle(0, 0, 16, 12, 0.5f, 0xFFFF0000u));
    EXPECT_EQ(PixelAt(3, 3), BLACK);
    EXPECT_EQ(PixelAt(12, 3), 0xFFFF0000u);
    EXPECT_EQ(Count(0xFFFF0000u), WIDTH * HEIGHT / 2);
    mDevice->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, BLACK, 1.0f, 0);
    mDevice->SetRenderState(D3DRS_CLIPPLANEENABLE, 0x21);
    Draw(Rectangle(0, 0, 16, 12, 0.5f, 0xFFFF0000u));
    EXPECT_EQ(PixelAt(12, 3), BLACK);
    EXPECT_EQ(PixelAt(12, 9), 0xFFFF0000u);
    EXPECT_EQ(Count(0xFFFF0000u), WIDTH * HEIGHT / 4);
    mDevice->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
    Draw(Rectangle(0, 0, 16, 12, 0.5f, 0xFF00FF00u));
    EXPECT_EQ(Count(0xFF00FF00u), WIDTH * HEIGHT);
}

// The scissor rectangle counts rows from the top, as viewports do; setting a target makes it the whole
// surface again.
TEST_F(GlDraw, TheScissorRectangleCountsRowsFromTheTop) {
    mDevice->SetRenderState(D3DRS_SCISSORTESTENABLE, 1);
    ASSERT_EQ(mDevice->SetScissorRect({4, 2, 8, 5}), D3D_OK);
    Draw(Rectangle(0, 0, 16, 12, 0.5f, 0xFFFF0000u));
    EXPECT_EQ(Count(0xFFFF0000u), 12);
    EXPECT_EQ(PixelAt(4, 2), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(7, 4), 0xFFFF0000u);
    const tObject backBuffer = mDevice->GetRenderTarget(0);
    mDevice->SetRenderTarget(0, backBuffer);
    Draw(Rectangle(0, 0, 16, 12, 0.5f, 0xFF00FF00u));
    EXPECT_EQ(Count(0xFF00FF00u), WIDTH * HEIGHT);
    mDevice->Release(backBuffer);
}

// Indexed draws add the base vertex to each 16- or 32-bit index; a range past the index buffer is not
// drawn; a draw from memory leaves stream 0 unset.
TEST_F(GlDraw, IndexedDrawsAddTheBaseVertex) {
    std::vector<tVertex> vertices = Rectangle(0, 0, 8, 12, 0.5f, 0xFFFF0000u);
    const std::vector<tVertex> second = Rectangle(8, 0, 16, 12, 0.5f, 0xFF00FF00u);
    vertices.insert(vertices.end(), second.begin(), second.end());
    const tObject buffer = MakeVertexBuffer(vertices.data(), vertices.size() * sizeof(tVertex));
    for (const int32_t format : {D3DFMT_INDEX16, D3DFMT_INDEX32}) {
        const uint32_t size = format == D3DFMT_INDEX32 ? 4 : 2;
        const tObject indices = mDevice->CreateIndexBuffer(8 * size, 0, format, D3DPOOL_MANAGED);
        auto* to = static_cast<uint8_t*>(mDevice->LockBuffer(indices, 0, 0, 0));
        ASSERT_NE(to, nullptr);
        const uint32_t values[8] = {9, 9, 0, 1, 2, 1, 3, 2};  // two triangles from the third index on
        for (uint32_t i = 0; i < 8; ++i) std::memcpy(to + i * size, &values[i], size);
        mDevice->UnlockBuffer(indices);
        mDevice->Clear(D3DCLEAR_TARGET, BLACK, 1.0f, 0);
        mDevice->SetStreamSource(0, buffer, 0, sizeof(tVertex));
        mDevice->SetIndices(indices);
        mDevice->DrawIndexedPrimitive(TRIANGLES, 4, 0, 4, 2, 2);
        EXPECT_EQ(Count(0xFF00FF00u), WIDTH * HEIGHT / 2) << format;
        EXPECT_EQ(Count(0xFFFF0000u), 0) << format;
        mDevice->DrawIndexedPrimitive(TRIANGLES, 0, 0, 4, 4, 2);  // six indices from the fifth: past the end
        EXPECT_EQ(Count(0xFFFF0000u), 0) << format;
        mDevice->Release(indices);
    }
    // From memory; the stream is unset after, so a draw that reads it is skipped.
    mDevice->DrawPrimitiveUP(STRIP, 2, vertices.data(), sizeof(tVertex));
    EXPECT_EQ(Count(0xFFFF0000u), WIDTH * HEIGHT / 2);
    mDevice->Clear(D3DCLEAR_TARGET, BLACK, 1.0f, 0);
    mDevice->DrawPrimitive(STRIP, 0, 2);
    EXPECT_EQ(Count(BLACK), WIDTH * HEIGHT);
}

// An indexed draw whose indices, with the base vertex added, name a vertex past the end of a geometry
// stream is skipped: GL would read outside the buffer. What a draw may name is kept per index buffer as it
// is filled, so a draw elsewhere in a buffer that also holds a far index still draws, and rewriting that
// index lets the draws that covered it draw again.
TEST_F(GlDraw, IndexedDrawsNamingVerticesPastTheBufferAreSkipped) {
    std::vector<tVertex> vertices = Rectangle(0, 0, 8, 12, 0.5f, 0xFFFF0000u);      // 0 to 3: the left half, red
    const std::vector<tVertex> right = Rectangle(8, 0, 16, 12, 0.5f, 0xFF00FF00u);  // 4 to 7: green
    vertices.insert(vertices.end(), right.begin(), right.end());
    mDevice->SetStreamSource(0, MakeVertexBuffer(vertices.data(), vertices.size() * sizeof(tVertex)), 0,
                             sizeof(tVertex));
    // 1024 indices: quads of the right half up to 512, of the left half after, index 700 naming vertex 100.
    std::vector<uint16_t> values(1024);
    const uint16_t quad[6] = {0, 1, 2, 1, 3, 2};
    for (size_t i = 0; i < 512; ++i) values[i] = static_cast<uint16_t>(quad[i % 6] + 4);
    for (size_t i = 512; i < values.size(); ++i) values[i] = quad[(i - 512) % 6];
    values[700] = 100;
    const tObject indices =
        mDevice->CreateIndexBuffer(static_cast<uint32_t>(values.size() * 2), 0, D3DFMT_INDEX16, D3DPOOL_MANAGED);
    std::memcpy(mDevice->LockBuffer(indices, 0, 0, 0), values.data(), values.size() * 2);
    mDevice->UnlockBuffer(indices);
    mDevice->SetIndices(indices);
    struct tCase {
        const char* mWhat;
        uint32_t mBaseVertex, mFirstIndex, mTriangles;
        uint32_t mDrawn;  // the colour that covers half the target, 0 none
    };
    const tCase cases[] = {
        {"the first quads", 0, 0, 2, 0xFF00FF00u},
        {"the first quads one vertex on: vertex 8", 1, 0, 2, 0},
        {"a whole block of indices and most of the next", 0, 0, 170, 0xFF00FF00u},
        {"the left quads four vertices on", 4, 512, 2, 0xFF00FF00u},
        {"the quad holding index 700", 0, 698, 2, 0},
        {"a run over the whole block holding it", 0, 512, 100, 0},
        {"the quad after it", 0, 704, 2, 0xFFFF0000u},
    };
    for (const tCase& test : cases) {
        mDevice->Clear(D3DCLEAR_TARGET, BLACK, 1.0f, 0);
        mDevice->DrawIndexedPrimitive(TRIANGLES, test.mBaseVertex, 0, 8, test.mFirstIndex, test.mTriangles);
        EXPECT_EQ(Count(BLACK), test.mDrawn ? WIDTH * HEIGHT / 2 : WIDTH * HEIGHT) << test.mWhat;
        if (test.mDrawn) {
            EXPECT_EQ(Count(test.mDrawn), WIDTH * HEIGHT / 2) << test.mWhat;
        }
    }
    // Index 700 written again through a lock of its own bytes: the run over its block draws.
    const uint16_t mended = quad[(700 - 512) % 6];
    std::memcpy(mDevice->LockBuffer(indices, 1400, 2, 0), &mended, 2);
    mDevice->UnlockBuffer(indices);
    mDevice->Clear(D3DCLEAR_TARGET, BLACK, 1.0f, 0);
    mDevice->DrawIndexedPrimitive(TRIANGLES, 0, 0, 8, 512, 100);
    EXPECT_EQ(Count(0xFFFF0000u), WIDTH * HEIGHT / 2);

    // 32-bit indices past what 16 bits hold.
    const uint32_t wide[6] = {0, 1, 2, 1, 3, 70000};
    const tObject wideIndices = mDevice->CreateIndexBuffer(sizeof(wide), 0, D3DFMT_INDEX32, D3DPOOL_MANAGED);
    std::memcpy(mDevice->LockBuffer(wideIndices, 0, 0, 0), wide, sizeof(wide));
    mDevice->UnlockBuffer(wideIndices);
    mDevice->SetIndices(wideIndices);
    mDevice->Clear(D3DCLEAR_TARGET, BLACK, 1.0f, 0);
    mDevice->DrawIndexedPrimitive(TRIANGLES, 0, 0, 8, 0, 1);  // the first triangle alone stays inside
    EXPECT_GT(Count(0xFFFF0000u), 0);
    mDevice->Clear(D3DCLEAR_TARGET, BLACK, 1.0f, 0);
    mDevice->DrawIndexedPrimitive(TRIANGLES, 0, 0, 8, 0, 2);
    EXPECT_EQ(Count(BLACK), WIDTH * HEIGHT);
    for (const tObject object : {indices, wideIndices}) mDevice->Release(object);
}

// One vertex array per declaration, its attributes specified again when a stream's binding changes:
// the same declaration drawn from another buffer, then at another offset, draws the new vertices.
TEST_F(GlDraw, AStreamBindingThatChangesIsReadAgain) {
    const std::vector<tVertex> left = Rectangle(0, 0, 8, 12, 0.5f, 0xFFFF0000u);
    std::vector<tVertex> both = Rectangle(0, 0, 16, 12, 0.5f, 0xFF0000FFu);
    const std::vector<tVertex> right = Rectangle(8, 0, 16, 12, 0.5f, 0xFF00FF00u);
    both.insert(both.end(), right.begin(), right.end());
    // A first draw without its buffer is skipped and leaves the vertex array whole for the next.
    mDevice->DrawPrimitive(STRIP, 0, 2);
    EXPECT_EQ(Count(BLACK), WIDTH * HEIGHT);
    Draw(left);
    EXPECT_EQ(Count(0xFFFF0000u), WIDTH * HEIGHT / 2);
    const tObject buffer = MakeVertexBuffer(both.data(), both.size() * sizeof(tVertex));
    mDevice->SetStreamSource(0, buffer, 0, sizeof(tVertex));
    mDevice->DrawPrimitive(STRIP, 0, 2);
    EXPECT_EQ(Count(0xFF0000FFu), WIDTH * HEIGHT);
    mDevice->SetStreamSource(0, buffer, 4 * sizeof(tVertex), sizeof(tVertex));
    mDevice->DrawPrimitive(STRIP, 0, 2);
    EXPECT_EQ(Count(0xFF00FF00u), WIDTH * HEIGHT / 2);
    // A released declaration draws nothing any more.
    mDevice->Release(mColourDeclaration);
    mDevice->Clear(D3DCLEAR_TARGET, BLACK, 1.0f, 0);
    mDevice->DrawPrimitive(STRIP, 0, 2);
    EXPECT_EQ(Count(BLACK), WIDTH * HEIGHT);
}

// Instanced draws: stream 0 marked as indexed data gives the instance count, a stream marked as
// instance data advances once per instance (its frequency a divisor).
TEST_F(GlDraw, StreamFrequenciesBecomeInstanceCountsAndDivisors) {
    // A program of our own that places each instance by its own offset (without the prelude, so its
    // picture is upside down in the target and its faces turned: nothing is culled here).
    mDevice->SetRenderState(D3DRS_CULLMODE, 1);
    const std::string vertexText =
        "#version 330\nlayout(location = 0) in vec3 position;\nlayout(location = 8) in vec2 offset;\n"
        "layout(location = 6) in vec4 colour;\nout vec4 vColour;\n"
        "void main() { vColour = colour; gl_Position = vec4(position.xy + offset, 0.5, 1.0); }\n";
    const std::string pixelText = "#version 330\nin vec4 vColour;\nout vec4 c;\nvoid main() { c = vColour; }\n";
    const shaderbuild::tBytes vertexBytes = shaderbuild::ShaderProgramBytes(SHADER_PROGRAM_STAGE_VERTEX, vertexText);
    const shaderbuild::tBytes pixelBytes = shaderbuild::ShaderProgramBytes(SHADER_PROGRAM_STAGE_PIXEL, pixelText);
    mDevice->SetVertexShader(
        mDevice->CreateVertexShader(vertexBytes.data(), static_cast<uint32_t>(vertexBytes.size())));
    mDevice->SetPixelShader(mDevice->CreatePixelShader(pixelBytes.data(), static_cast<uint32_t>(pixelBytes.size())));
    const tVertexElement elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                       {0, 12, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
                                       {1, 0, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                       D3DDECL_END};
    mDevice->SetVertexDeclaration(mDevice->CreateVertexDeclaration(elements));
    // A quad of 4 x 6 pixels, placed up to four times side by side.
    const std::vector<tVertex> quad = Rectangle(0, 0, 4, 6, 0.5f, 0xFFFFFFFFu);
    const uint16_t indices[6] = {0, 1, 2, 1, 3, 2};
    const float offsets[8] = {0, 0, 0.5f, 0, 1.0f, 0, 1.5f, 0};
    const tObject indexBuffer = mDevice->CreateIndexBuffer(sizeof(indices), 0, D3DFMT_INDEX16, D3DPOOL_MANAGED);
    std::memcpy(mDevice->LockBuffer(indexBuffer, 0, 0, 0), indices, sizeof(indices));
    mDevice->UnlockBuffer(indexBuffer);
    mDevice->SetStreamSource(0, MakeVertexBuffer(quad.data(), quad.size() * sizeof(tVertex)), 0, sizeof(tVertex));
    mDevice->SetStreamSource(1, MakeVertexBuffer(offsets, sizeof(offsets)), 0, 2 * sizeof(float));
    mDevice->SetIndices(indexBuffer);
    mDevice->SetStreamSourceFreq(0, D3DSTREAMSOURCE_INDEXEDDATA | 3);
    mDevice->SetStreamSourceFreq(1, D3DSTREAMSOURCE_INSTANCEDATA | 1);
    mDevice->DrawIndexedPrimitive(TRIANGLES, 0, 0, 4, 0, 2);
    EXPECT_EQ(Count(0xFFFFFFFFu), 3 * 24);
    EXPECT_EQ(PixelAt(10, 8), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(14, 8), BLACK);  // the fourth offset is not drawn with three instances
    mDevice->Clear(D3DCLEAR_TARGET, BLACK, 1.0f, 0);
    mDevice->SetStreamSourceFreq(0, D3DSTREAMSOURCE_INDEXEDDATA | 1);
    mDevice->DrawIndexedPrimitive(TRIANGLES, 0, 0, 4, 0, 2);
    EXPECT_EQ(Count(0xFFFFFFFFu), 24);
    EXPECT_EQ(PixelAt(2, 8), 0xFFFFFFFFu);
    // Frequency 1 again: the offsets are per-vertex data once more, one for each corner.
    mDevice->Clear(D3DCLEAR_TARGET, BLACK, 1.0f, 0);
    mDevice->SetStreamSourceFreq(0, 1);
    mDevice->SetStreamSourceFreq(1, 1);
    mDevice->DrawIndexedPrimitive(TRIANGLES, 0, 0, 4, 0, 2);
    EXPECT_EQ(PixelAt(2, 8), BLACK);
    mDevice->Release(indexBuffer);
}

// A draw that would read past the end of a vertex buffer is skipped, as indexed draws past their index
// buffer are: geometry counts from the first vertex and the stream's offset, instance data by instance.
TEST_F(GlDraw, DrawsPastAVertexBufferEndAreSkipped) {
    const std::vector<tVertex> quad = Rectangle(0, 0, 16, 12, 0.5f, 0xFFFF0000u);
    const tObject buffer = MakeVertexBuffer(quad.data(), quad.size() * sizeof(tVertex));
    mDevice->SetStreamSource(0, buffer, 0, sizeof(tVertex));
    mDevice->DrawPrimitive(STRIP, 1, 2);  // vertices 1 to 4 of 0 to 3
    EXPECT_EQ(Count(BLACK), WIDTH * HEIGHT);
    mDevice->SetStreamSource(0, buffer, sizeof(tVertex), sizeof(tVertex));
    mDevice->DrawPrimitive(STRIP, 0, 2);
    EXPECT_EQ(Count(BLACK), WIDTH * HEIGHT);
    mDevice->SetStreamSource(0, buffer, 0, sizeof(tVertex));
    mDevice->DrawPrimitive(STRIP, 0, 2);
    EXPECT_EQ(Count(0xFFFF0000u), WIDTH * HEIGHT);

    // The colour from a stream of instance data with two entries: two instances draw, three do not.
    const tVertexElement elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                       {1, 0, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 4},
                                       D3DDECL_END};
    mDevice->SetVertexDeclaration(mDevice->CreateVertexDeclaration(elements));
    const uint32_t colours[2] = {0xFF00FF00u, 0xFF00FF00u};
    mDevice->SetStreamSource(1, MakeVertexBuffer(colours, sizeof(colours)), 0, sizeof(uint32_t));
    mDevice->SetStreamSourceFreq(1, D3DSTREAMSOURCE_INSTANCEDATA | 1);
    for (const uint32_t instances : {3u, 2u}) {
        mDevice->Clear(D3DCLEAR_TARGET, BLACK, 1.0f, 0);
        mDevice->SetStreamSourceFreq(0, D3DSTREAMSOURCE_INDEXEDDATA | instances);
        mDevice->DrawPrimitive(STRIP, 0, 2);
        EXPECT_EQ(Count(0xFF00FF00u), instances == 2 ? WIDTH * HEIGHT : 0) << instances;
    }
    mDevice->SetStreamSourceFreq(0, 1);
    mDevice->SetStreamSourceFreq(1, 1);
}

// Each texture unit's sampler states reach its sampler object: point against linear filtering, and
// wrapping against clamping, on a two-texel texture drawn over the whole target.
TEST_F(GlDraw, SamplerStatesReachEachUnit) {
    struct tTexturedVertex {
        float mX, mY, mZ, mU, mV;
    };
    const tVertexElement elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                       {0, 12, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                       D3DDECL_END};
    mDevice->SetVertexDeclaration(mDevice->CreateVertexDeclaration(elements));
    mDevice->SetVertexShader(mTextured.mVertex);
    mDevice->SetPixelShader(mTextured.mPixel);
    const tObject texture = mDevice->CreateTexture(2, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    const uint32_t texels[2] = {0xFFFF0000u, 0xFF0000FFu};
    std::memcpy(mDevice->LockTexture(texture, 0, 0, nullptr), texels, sizeof(texels));
    mDevice->UnlockTexture(texture, 0);
    mDevice->SetTexture(0, texture);
    // u from -1 to 1 across the target: the left half wraps (or clamps) into the texture.
    const tTexturedVertex quad[4] = {{-1.0f - 1.0f / WIDTH, 1.0f + 1.0f / HEIGHT, 0.5f, -1.0f, 0.0f},
                                     {1.0f - 1.0f / WIDTH, 1.0f + 1.0f / HEIGHT, 0.5f, 1.0f, 0.0f},
                                     {-1.0f - 1.0f / WIDTH, -1.0f + 1.0f / HEIGHT, 0.5f, -1.0f, 1.0f},
                                     {1.0f - 1.0f / WIDTH, -1.0f + 1.0f / HEIGHT, 0.5f, 1.0f, 1.0f}};
    mDevice->SetStreamSource(0, MakeVertexBuffer(quad, sizeof(quad)), 0, sizeof(tTexturedVertex));
    mDevice->DrawPrimitive(STRIP, 0, 2);
    // Point filtered and wrapped by default: the texture twice over, in hard halves.
    EXPECT_EQ(PixelAt(1, 5), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(6, 5), 0xFF0000FFu);
    EXPECT_EQ(PixelAt(9, 5), 0xFFFF0000u);
    mDevice->SetSamplerState(0, D3DSAMP_ADDRESSU, 3);  // clamp
    mDevice->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    EXPECT_EQ(mDevice->GetSamplerState(0, D3DSAMP_ADDRESSU), 3u);
    EXPECT_EQ(mDevice->GetSamplerState(1, D3DSAMP_ADDRESSU), 1u);
    mDevice->DrawPrimitive(STRIP, 0, 2);
    EXPECT_EQ(PixelAt(1, 5), 0xFFFF0000u);   // clamped to the first texel
    const uint32_t middle = PixelAt(12, 5);  // linear: between the two texels
    EXPECT_GT((middle >> 16) & 0xFF, 0x20u);
    EXPECT_GT(middle & 0xFF, 0x20u);
    // Another unit's states leave unit 0 as it was.
    mDevice->SetSamplerState(1, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    mDevice->DrawPrimitive(STRIP, 0, 2);
    EXPECT_EQ(PixelAt(12, 5), middle);
    mDevice->Release(texture);
}

// A depth texture's level takes a pass's depth and is then sampled like any texture: its red channel is
// the stored depth (the shadow atlas's lookups).
TEST_F(GlDraw, ADepthTextureLevelIsDrawnIntoThenSampled) {
    const tObject depthTexture =
        mDevice->CreateTexture(WIDTH, HEIGHT, 1, D3DUSAGE_DEPTHSTENCIL, D3DFMT_D24S8, D3DPOOL_DEFAULT);
    const tObject depthSurface = mDevice->GetSurfaceLevel(depthTexture, 0);
    const tObject backDepth = mDevice->GetDepthStencilSurface();
    ASSERT_EQ(mDevice->SetDepthStencilSurface(depthSurface), D3D_OK);
    mDevice->Clear(D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    Draw(Rectangle(0, 0, WIDTH / 2, HEIGHT, 0.25f, 0xFFFF0000u));
    ASSERT_EQ(mDevice->SetDepthStencilSurface(backDepth), D3D_OK);

    struct tTexturedVertex {
        float mX, mY, mZ, mU, mV;
    };
    const tVertexElement elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                       {0, 12, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                       D3DDECL_END};
    mDevice->SetVertexDeclaration(mDevice->CreateVertexDeclaration(elements));
    mDevice->SetVertexShader(mTextured.mVertex);
    mDevice->SetPixelShader(mTextured.mPixel);
    mDevice->SetTexture(0, depthTexture);
    mDevice->SetRenderState(D3DRS_ZENABLE, 0);
    const tTexturedVertex quad[4] = {{-1.0f - 1.0f / WIDTH, 1.0f + 1.0f / HEIGHT, 0.5f, 0.0f, 0.0f},
                                     {1.0f - 1.0f / WIDTH, 1.0f + 1.0f / HEIGHT, 0.5f, 1.0f, 0.0f},
                                     {-1.0f - 1.0f / WIDTH, -1.0f + 1.0f / HEIGHT, 0.5f, 0.0f, 1.0f},
                                     {1.0f - 1.0f / WIDTH, -1.0f + 1.0f / HEIGHT, 0.5f, 1.0f, 1.0f}};
    mDevice->SetStreamSource(0, MakeVertexBuffer(quad, sizeof(quad)), 0, sizeof(tTexturedVertex));
    mDevice->DrawPrimitive(STRIP, 0, 2);
    const uint32_t drawn = (PixelAt(2, 5) >> 16) & 0xFFu;
    const uint32_t cleared = (PixelAt(WIDTH - 2, 5) >> 16) & 0xFFu;
    EXPECT_NEAR(static_cast<double>(drawn), 0.25 * 255.0, 3.0);
    EXPECT_GE(cleared, 0xFCu);
    mDevice->SetTexture(0, 0);
    for (tObject object : {depthSurface, backDepth, depthTexture}) mDevice->Release(object);
}

// The particle programs as particle draws use them: the UV quad on stream 0 indexed by four 32-bit indices,
// the random number stream on stream 1 started at the draw's random offset, and for moving instances the
// motion stream on stream 2 started at the frame base, advanced once every particles-per-frame instances.
class GlParticleDraw : public GlDraw {
protected:
    void SetUp() override {
        GlDraw::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        mDevice->SetRenderState(D3DRS_CULLMODE, 1);
        const uint32_t indices[4] = {0, 1, 2, 3};
        mIndices = mDevice->CreateIndexBuffer(sizeof(indices), 0, D3DFMT_INDEX32, D3DPOOL_MANAGED);
        std::memcpy(mDevice->LockBuffer(mIndices, 0, 0, 0), indices, sizeof(indices));
        mDevice->UnlockBuffer(mIndices);
        const float uvs[8] = {0, 0, 1, 0, 0, 1, 1, 1};
        mDevice->SetStreamSource(0, MakeVertexBuffer(uvs, sizeof(uvs)), 0, 2 * sizeof(float));
        mDevice->SetIndices(mIndices);
        mTexture = mDevice->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
        const uint32_t white = 0xFFFFFFFFu;
        std::memcpy(mDevice->LockTexture(mTexture, 0, 0, nullptr), &white, sizeof(white));
        mDevice->UnlockTexture(mTexture, 0);
        mDevice->SetTexture(0, mTexture);
    }
    void TearDown() override {
        if (mDevice) {
            mDevice->Release(mTexture);
            mDevice->Release(mIndices);
        }
        GlDraw::TearDown();
    }
    // The pass the particle shader table names for the feature flags: its programs and declaration.
    void UseParticleVariant(uint32_t flags) {
        const shaderbuild::tBuiltShader* particle = nullptr;
        for (const shaderbuild::tBuiltShader& shader : mBuild.mShaders)
            if (shader.mName == "Particle") particle = &shader;
        ASSERT_NE(particle, nullptr);
        for (const shaderbuild::tParticleShaderPassRecord& record : mBuild.mArchives.mParticleShaderTable) {
            if (record.mFeatureFlags != flags) continue;
            for (size_t pass = 0; pass < particle->mVertexDefinitionHashes.size(); ++pass) {
                if (particle->mVertexDefinitionHashes[pass] != record.mVertexShaderDefinitionHash) continue;
                mProgram = nullptr;
                for (const shaderbuild::tBuiltProgram& program : mBuild.mPrograms)
                    if (program.mHash == particle->mVertexProgramHashes[pass]) mProgram = &program;
                mDevice->SetVertexShader(Create(particle->mVertexProgramHashes[pass]));
                mDevice->SetPixelShader(Create(particle->mPixelProgramHashes[pass]));
            }
        }
        ASSERT_NE(mProgram, nullptr) << flags;
        const bool moving = (flags & shaderbuild::PARTICLE_FEATURE_MOVING) != 0;
        // The layout of the particle definitions' streams.
        std::vector<tVertexElement> elements = {{0, 0, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                                {1, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_TEXCOORD, 1},
                                                {1, 16, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_TEXCOORD, 2}};
        for (uint16_t i = 0; moving && i < 4; ++i)
            elements.push_back({2, static_cast<uint16_t>(12 * i), D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_TEXCOORD,
                                static_cast<uint8_t>(3 + i)});
        elements.push_back(D3DDECL_END);
        mDevice->SetVertexDeclaration(mDevice->CreateVertexDeclaration(elements.data()));
        // Particles of size 0.5 half a second old, white, lit by white, not fading, at depth 0.5 in front
        // of a camera looking down the z axis; their x velocity from -1 to 1 by the row's fourth value.
        Constant("gParticleTimeIntervals", {1, 0, 0, 0});
        Constant("gParticleBirthParams", {0.5f, 0, 0, 1});
        Constant("gParticleBirthColour", {1, 1, 1, 1});
        Constant("gParticleMisc", {0.5f, 0, 0, 0});
        Constant("gParticleMisc2", {1, 0.999f, 1, 0});
        Constant("gParticleMisc3", {1, 0, 0, 0});
        Constant("gParticleTextureLayout", {1, 1, 30, 1});
        Constant("gParticleEmitter", {0, 0, 0.5f, 10});
        Constant("gParticleVelocityFudgeMin", {-1, 0, 0, 0});
        Constant("gParticleVelocityFudgeMax", {1, 0, 0, 0});
        Constant("gParticleUpVector", {0, 1, 0, 1});
        Constant("gParticleRightVector", {1, 0, 0, 0});
        Constant("gParticleSizeCalcParams", {0, 0, 0, 1});
        Constant("gParticleInstanceSH", {1, 1, 1, 1});
        Constant("gParticleKeyLight", {0, 0, 0, 100});
    }
    // Sets a named constant of the current particle program at the register the builder gave it.
    void Constant(const char* name, std::vector<float> values) {
        for (const shaderbuild::tConstantDescriptor& descriptor : mProgram->mDescriptors) {
            if (descriptor.mName != name) continue;
            values.resize(size_t{4} * descriptor.mRegisterCount, 0.0f);
            mDevice->SetVertexShaderConstantF(descriptor.mFirstRegister, values.data(), descriptor.mRegisterCount);
            return;
        }
        ADD_FAILURE() << "the particle program has no " << name;
    }
    // Rows of the random number stream: six values and the row's own index.
    tObject RandomRows(const std::vector<float>& fourthValues) {
        std::vector<float> rows;
        for (size_t i = 0; i < fourthValues.size(); ++i) {
            const float row[7] = {0, 0, 0, fourthValues[i], 0, 0, static_cast<float>(i)};
            rows.insert(rows.end(), row, row + 7);
        }
        return MakeVertexBuffer(rows.data(), rows.size() * sizeof(float));
    }
    void DrawParticles(uint32_t count) {
        mDevice->SetStreamSourceFreq(0, D3DSTREAMSOURCE_INDEXEDDATA | count);
        mDevice->DrawIndexedPrimitive(STRIP, 0, 0, 4, 0, 2);
    }

    tObject mIndices = 0;
    tObject mTexture = 0;
    const shaderbuild::tBuiltProgram* mProgram = nullptr;
};

// The random stream starts at the draw's random offset: the particle's place in the burst is its row's index
// less that offset, and its random values are that row's. The same particle is cut away by clip plane 0.
TEST_F(GlParticleDraw, TheRandomStreamStartsAtTheRandomOffsetAndClipPlaneZeroCuts) {
    UseParticleVariant(0);
    // Row 5 alone moves right; the draw starts there.
    const tObject rows = RandomRows({0, 0, 0, 0, 0, 1, 0, 0});
    Constant("gParticleMisc", {0.5f, 5, 0, 0});
    mDevice->SetStreamSource(1, rows, 5 * 7 * sizeof(float), 7 * sizeof(float));
    mDevice->SetStreamSourceFreq(1, D3DSTREAMSOURCE_INSTANCEDATA | 1);
    DrawParticles(1);
    EXPECT_EQ(PixelAt(12, 6), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(4, 6), BLACK);
    EXPECT_EQ(Count(0xFFFFFFFFu), 4 * 3);
    // From row 0 the particle moves left.
    mDevice->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, BLACK, 1.0f, 0);
    Constant("gParticleMisc", {0.5f, 0, 0, 0});
    mDevice->SetStreamSource(1, rows, 0, 7 * sizeof(float));
    DrawParticles(1);
    EXPECT_EQ(PixelAt(4, 6), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(12, 6), BLACK);
    // Clip plane 0 keeps the right half only: the particle on the left goes.
    mDevice->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, BLACK, 1.0f, 0);
    const float right[4] = {1, 0, 0, 0};
    mDevice->SetClipPlane(0, right);
    mDevice->SetRenderState(D3DRS_CLIPPLANEENABLE, 0x1);
    DrawParticles(1);
    EXPECT_EQ(Count(0xFFFFFFFFu), 0);
    mDevice->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
    // A particle older than its keys is not drawn.
    Constant("gParticleMisc", {1.5f, 0, 0, 0});
    DrawParticles(1);
    EXPECT_EQ(Count(0xFFFFFFFFu), 0);
    mDevice->SetStreamSourceFreq(0, 1);
    mDevice->SetStreamSourceFreq(1, 1);
}

// A moving instance's particles stand where the instance stood when they were born: the motion stream starts
// at the frame base and gives one row to each particles-per-frame particles.
TEST_F(GlParticleDraw, TheMotionStreamStartsAtTheFrameBaseAndAdvancesPerFrameOfParticles) {
    UseParticleVariant(shaderbuild::PARTICLE_FEATURE_MOVING);
    mDevice->SetStreamSource(1, RandomRows({0, 0}), 0, 7 * sizeof(float));
    mDevice->SetStreamSourceFreq(1, D3DSTREAMSOURCE_INSTANCEDATA | 1);
    // Motion rows of position, step, axis 2 and axis 1: row 3 above the middle, the others below it.
    std::vector<float> motion;
    for (int32_t row = 0; row < 6; ++row) {
        const float element[12] = {0, row == 3 ? 0.5f : -0.5f, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0};
        motion.insert(motion.end(), element, element + 12);
    }
    const tObject stream = MakeVertexBuffer(motion.data(), motion.size() * sizeof(float));
    mDevice->SetStreamSource(2, stream, 3 * 12 * sizeof(float), 12 * sizeof(float));
    // Two particles a frame: both particles of the draw were born in the frame of row 3.
    mDevice->SetStreamSourceFreq(2, D3DSTREAMSOURCE_INSTANCEDATA | 2);
    DrawParticles(2);
    EXPECT_EQ(PixelAt(4, 3), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(4, 9), BLACK);
    // One a frame: the second particle was born a frame later, in row 4's place.
    mDevice->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, BLACK, 1.0f, 0);
    mDevice->SetStreamSourceFreq(2, D3DSTREAMSOURCE_INSTANCEDATA | 1);
    DrawParticles(2);
    EXPECT_EQ(PixelAt(4, 3), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(4, 9), 0xFFFFFFFFu);
    mDevice->SetStreamSourceFreq(0, 1);
    mDevice->SetStreamSourceFreq(1, 1);
    mDevice->SetStreamSourceFreq(2, 1);
}

}  // namespace
