// The dynamic renderer on the null device (the vertex bytes it writes, the draws it records, its
// releases by reference) and the guide arrow's marker drawn on the GL device and read back.
#include "library/renderlib/common/dynamicrenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "library/renderlib/common/commandbuffer.h"
#include "library/renderlib/common/gfx.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/shaderconstantset.h"
#include "library/renderlib/common/vertexbuffermanager.h"
#include "library/renderlib/common/vertexdeclaration.h"
#include "library/renderlib/testing/gltesting.h"
#include "library/renderlib/testing/rendertesting.h"
#include "library/systemlib/testing/testsupport.h"
#include "platform/graphics/gldevice.h"
#include "platform/graphics/graphics.h"
#include "tools/renderdata/renderdata.h"
#include "tools/shaderbuild/shaderarchive.h"
#include "tools/shaderbuild/shaderbuild.h"

namespace {

using testsupport::cAssertRecorder;

// The null display, the GL window and the read-back buffer share this size. ReadMarkerFrame takes
// both values as template arguments and the pixel lookup indexes with y * WIDTH + x, so the size
// has to change in one place for all of them.
constexpr int32_t WIDTH = 160;
constexpr int32_t HEIGHT = 120;
constexpr int32_t TARGET = 0;
// The two draw state words handed to the test models and expected back from the SET_DRAW_STATE
// command. The guide arrow's own model is expected to carry the same pair.
constexpr uint32_t DRAW_A = 0xF990u;
constexpr uint32_t DRAW_B = 0x77u;

// Binary mode keeps each "\n" as one byte on Windows too. The temporary stream closes at the end
// of the statement, so the text is on disk before the shader build reads it.
void Put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The sample shaders and two of our own for the layouts no sample draws: position only, and position,
// colour and texture coordinates. Written as archives into the working folder.
bool WriteShaders(shaderbuild::tShaderBuild* build) {
    // A relative path: the copy, the sources added below and the archives land in the folder that
    // is current at the call. The fixture therefore runs BeginFrameTest before this.
    const std::string folder = "shaders";
    std::filesystem::copy(GM_SAMPLE_SHADERS_DIR, folder, std::filesystem::copy_options::recursive);
    // Adds one shader as three chained files: the .shd names the .vsd and the shared colour.psd,
    // the .vsd names the .vsh and lists the vertex streams, and the .vsh writes the expression in
    // `out` to vColour. With "colour * uv.x" as `out`, both extra streams are really read by the
    // vertex shader.
    auto shader = [&](const std::string& name, const std::string& streams, const std::string& out) {
        Put(folder + "/" + name + ".shd", "// " + name + "\nZQT_SHADER\n{\nPC\n{\nPass\n{\nVS {\nDefinitionFile = " +
                                              name + ".vsd\n}\nPS {\nDefinitionFile = colour.psd\n}\n}\n}\n}\n");
        Put(folder + "/" + name + ".vsd",
            "ZQT_VERTEX_SHADER\n{\nSourceFile = " + name + ".vsh\nStreams\n{\nStream0 { " + streams + " }\n}\n}\n");
        Put(folder + "/" + name + ".vsh", "out vec4 vColour;\n\nvec4 VertexMain() {\n    vColour = " + out +
                                              ";\n    return ProjectView(vec4(WorldTransform(0, vec4(position, "
                                              "1.0)), 1.0));\n}\n");
        // Opened to append, because the sample shaders' names have to stay in the list. Truncating
        // it here would drop those names before the build.
        std::ofstream(folder + "/shaderlist.txt", std::ios::app) << name << "\n";
    };
    shader("DynamicPosition", "float3 position : POSITION = Position", "vec4(1.0)");
    shader("DynamicColourUV",
           "float3 position : POSITION = Position float4 colour : COLOR4 = Colour float2 uv : TEXCOORD = Texcoord.xy",
           "colour * uv.x");
    // The archives are written only when the build succeeded, so a false result covers both steps.
    return shaderbuild::BuildShaders(folder, build) && shaderbuild::WriteShaderArchives(".", build->mArchives);
}

// Gives 0 when no built shader has that name. SetUp relies on this and refuses to go on with an id
// of 0.
uint32_t ShaderId(const shaderbuild::tShaderBuild& build, const char* name) {
    for (const shaderbuild::tBuiltShader& built : build.mShaders)
        if (built.mName == name) return built.mId;
    return 0;
}

// The render target the draws go to: one viewport of four layers on the back buffer.
void InitTarget(cDrawRender& render) {
    // The tests give their models layers from 0 to 3, so the viewport needs its four layers.
    // BeginFrame and LastNode use this same target with viewport 0.
    render.InitRenderTarget(TARGET, 1, "dynamic");
    render.SetViewportInfo(TARGET, 0, 4, "scene");
    render.SetRenderTargetInfo(TARGET, 0, -1);
    render.SetRenderTargetTexture(TARGET, -1);
}

// Reads `count` floats starting at byte offset `at`. A range that runs past the end gives `count`
// zeros instead of a read outside the vector, and memcpy spares the byte data any alignment
// demand.
std::vector<float> Floats(const std::vector<uint8_t>& bytes, size_t at, size_t count) {
    std::vector<float> values(count);
    if (at + count * 4 <= bytes.size()) std::memcpy(values.data(), bytes.data() + at, count * 4);
    return values;
}

// The one-word form of Floats, used for packed colours: 0 when fewer than four bytes are left at
// the offset.
uint32_t Word(const std::vector<uint8_t>& bytes, size_t at) {
    uint32_t value = 0;
    if (at + 4 <= bytes.size()) std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

TEST(DynamicRendererColour, PacksClampedComponentsAsARGB) {
    struct tCase {
        COORD4 mColour;
        uint32_t mPacked;
    };
    // The components come in as red, green, blue, alpha and are packed with alpha in the top byte.
    // Each is scaled by 255 and truncated: 0.2, 0.4, 0.6 and 0.8 give 51, 102, 153 and 204, that
    // is 33, 66, 99 and CC, so the word reads CC336699. Values above 1 end at FF, while negative
    // ones and NaN end at 00.
    const tCase cases[] = {
        {{1.0f, 0.0f, 0.0f, 1.0f}, 0xFFFF0000u},
        {{0.0f, 1.0f, 0.0f, 0.5f}, 0x7F00FF00u},  // 127.5 truncated
        {{0.2f, 0.4f, 0.6f, 0.8f}, 0xCC336699u},
        {{1.0f, 1.0f, 1.0f, 1.0f}, 0xFFFFFFFFu},  // white, the colour of vertices given none
        // Outside 0..1 (and not a number) each component stays in its own byte.
        {{2.0f, -1.0f, 0.5f, 1.5f}, 0xFFFF007Fu},
        {{NAN, 0.0f, 1.0f, NAN}, 0x000000FFu},
    };
    for (const tCase& test : cases) EXPECT_EQ(PackColourARGB(test.mColour), test.mPacked) << std::hex << test.mPacked;
}

TEST(DebugVertexWriters, WriteAtTheCursorAndStopAtTheRoomLeft) {
    // The last 8 of the 40 bytes lie outside the room given to the cursor. They keep the 0xAB fill
    // unless a writer runs over its limit.
    uint8_t buffer[40];
    std::memset(buffer, 0xAB, sizeof(buffer));
    EXPECT_FALSE(WriteDebugVertexPosition(COORD3(1.0f, 2.0f, 3.0f)));  // no cursor
    cGFX::LockDebugGeometry();
    // Room for 32 bytes: one textured vertex of 20 bytes and one bare position of 12 fill it
    // exactly.
    cGFX::SetDebugGeometryCursor(buffer, 32);
    EXPECT_TRUE(AppendVertexPositionUV(COORD3(1.0f, 2.0f, 3.0f), 0.25f, 0.75f));
    EXPECT_FALSE(AppendVertexPositionUV(COORD3(4.0f, 5.0f, 6.0f), 1.0f, 1.0f));  // 20 bytes, 12 left
    // The refused vertex must not have moved the cursor or written a part of itself. This position
    // therefore lands at byte 20, directly behind the first vertex, as floats 5 to 7 of the check
    // below.
    EXPECT_TRUE(WriteDebugVertexPosition(COORD3(7.0f, 8.0f, 9.0f)));
    EXPECT_EQ(cGFX::GetDebugGeometryRoom(), 0);
    // With the room at exactly 0 even the smallest vertex is refused.
    EXPECT_FALSE(WriteDebugVertexPosition(COORD3()));
    // The cursor points into a local array, so it is taken away before the array goes out of
    // scope. Otherwise a later write would go to dead stack memory.
    cGFX::SetDebugGeometryCursor(nullptr, 0);
    cGFX::UnlockDebugGeometry();
    const std::vector<uint8_t> bytes(buffer, buffer + sizeof(buffer));
    EXPECT_EQ(Floats(bytes, 0, 8), (std::vector<float>{1.0f, 2.0f, 3.0f, 0.25f, 0.75f, 7.0f, 8.0f, 9.0f}));
    for (size_t i = 32; i < sizeof(buffer); ++i) EXPECT_EQ(buffer[i], 0xAB) << i;
}

// Two textured vertices in a row: vertex n at float 5n, vertex n + 1 at 5n + 5, the room down by both.
TEST(DebugVertexWriters, TwoTexturedVerticesFollowEachOther) {
    // 16 floats: 3 for a leading position, 10 for the two textured vertices, and 3 at the end that
    // must keep their -1.
    float buffer[16];
    std::fill(std::begin(buffer), std::end(buffer), -1.0f);
    cGFX::LockDebugGeometry();
    cGFX::SetDebugGeometryCursor(buffer, sizeof(buffer));
    // The leading position makes the pair start at float 3 rather than at the start of the buffer,
    // so the writers have to work from the cursor and not from the buffer's base.
    ASSERT_TRUE(WriteDebugVertexPosition(COORD3(9.0f, 9.0f, 9.0f)));  // floats 0..2 before them
    const int32_t room = cGFX::GetDebugGeometryRoom();
    EXPECT_TRUE(AppendVertexPositionUV(COORD3(1.0f, 2.0f, 3.0f), 0.1f, 0.2f));
    EXPECT_TRUE(AppendVertexPositionUV(COORD3(4.0f, 5.0f, 6.0f), 0.3f, 0.4f));
    // Two vertices of five floats take 2 * 20 = 40 bytes.
    EXPECT_EQ(cGFX::GetDebugGeometryRoom(), room - 40);
    cGFX::SetDebugGeometryCursor(nullptr, 0);
    cGFX::UnlockDebugGeometry();
    const std::vector<float> written(buffer + 3, buffer + 13);
    EXPECT_EQ(written, (std::vector<float>{1.0f, 2.0f, 3.0f, 0.1f, 0.2f, 4.0f, 5.0f, 6.0f, 0.3f, 0.4f}));
    for (int32_t i = 13; i < 16; ++i) EXPECT_EQ(buffer[i], -1.0f) << i;
}

// The render object on the null device with the shader archives of WriteShaders, the target's pass
// selected in a frame.
class DynamicRendererTest : public ::testing::Test {
protected:
    // The shader archives are written before the render object is created and told their names.
    // The ids come from the build result, not from the renderer. ASSERT_NO_FATAL_FAILURE is needed
    // because an ASSERT inside BeginFrameTest returns from that function alone and would let SetUp
    // carry on.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(rendertesting::BeginFrameTest(mFolder, mHeap, &mSavedFolder));
        ASSERT_TRUE(WriteShaders(&mBuild));
        mPosition = ShaderId(mBuild, "DynamicPosition");
        mTextured = ShaderId(mBuild, "FEDefault");
        mColour = ShaderId(mBuild, "Colour");
        mColourUV = ShaderId(mBuild, "DynamicColourUV");
        // The four shaders stand for the four vertex layouts. An id of 0 would make the later
        // "refused" checks pass for the wrong reason.
        ASSERT_TRUE(mPosition != 0 && mTextured != 0 && mColour != 0 && mColourUV != 0);
        ASSERT_TRUE(CreateRenderObject());
        mRender = cDrawRender::DrawInstance();
        mRender->SetShaderArchiveNames(shaderbuild::gShaderArchiveNames);
        ASSERT_TRUE(rendertesting::InitNullDisplay(*mRender, WIDTH, HEIGHT));
        ASSERT_TRUE(mRender->InitViewportPools(64, cSubmitRender::MAX_DRAW_NODES, 16, 64));
        InitTarget(*mRender);
        mRenderer = mRender->GetDynamicRenderer();
        ASSERT_NE(mRenderer, nullptr);
        // The stray handle test depends on this capacity: 1023 is the last entry and 5000 lies
        // beyond the table.
        EXPECT_EQ(mRenderer->GetCapacity(), 1024);
        EXPECT_STREQ(mRenderer->GetName(), "cDynamicRenderer");
        // Tests start inside an open frame with a pass selected, so they can record draws straight
        // away.
        BeginFrame();
    }
    // The render object goes first, while mHeap and mFolder still exist: gtest destroys the
    // fixture's members after TearDown. Restoring the saved folder comes last.
    void TearDown() override {
        DestroyRenderObject();
        cSubmitRender::Instance().Clear();
        rendertesting::EndFrameTest(mSavedFolder);
    }

    // Selects viewport 0, layer 0 of the target again for the new frame. The ASSERT returns from
    // this helper alone, so a failure here is reported but does not stop the calling test.
    void BeginFrame() {
        mRender->BeginFrame(1.0f / 60.0f);
        ASSERT_TRUE(mRender->SetRenderPass(TARGET, 0, 0, 0, 0, 0, nullptr, nullptr));
    }
    // Ends the frame (drawn at once: no draw thread) and begins the next.
    void NextFrame() {
        // Tests count calls of this function to measure how long a release waits. The first call
        // after a draw ends the frame that recorded it, and the second ends the one after.
        mRender->EndFrame();
        BeginFrame();
    }
    // Returns the handle of a new three-vertex model, or -1 when the renderer refuses. The shader
    // and the vertex type are passed separately so that a test can pair a shader with a type whose
    // size does not fit its layout.
    int32_t Triangle(uint32_t shader, int32_t vertexType, int32_t layer = 1, uint32_t sortDepth = 0x100) {
        const COORD3 positions[3] = {{0.0f, 0.0f, 0.0f}, {3.0f, 0.0f, 0.0f}, {0.0f, 6.0f, 3.0f}};
        const float uvs[6] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f};
        return mRenderer->AddDynamicModel(positions, 3, uvs, shader, 0, vertexType, layer, sortDepth,
                                          PRIM_TRIANGLE_LIST, DRAW_A, DRAW_B);
    }
    // Tests compare this with a count taken at their start, so buffers that exist for other
    // reasons do not matter.
    int32_t LiveBuffers() const { return mRender->GetVertexBufferManager()->GetCount(); }
    // Models with the same layout share a declaration and hold a reference to it, so the tests
    // look at the change in this number and not at its absolute value.
    int32_t DeclarationReferences(int32_t declaration) const {
        return mRender->GetVertexDeclarationManager()->GetObject(declaration).GetRefCount();
    }
    bool BufferLive(int32_t buffer) const { return rendertesting::ReadVertexBuffer(buffer).mValid; }

    // The commands of the last draw's node and block.
    struct tRecorded {
        // All bits set marks a command that was not recorded. Zero would not do for these fields,
        // because slot 0, state 0 and pass 0 are values a draw can really record.
        uint32_t mVertexBuffer = 0xFFFFFFFFu;
        uint32_t mDeclaration = 0xFFFFFFFFu;
        uint32_t mTexture = 0xFFFFFFFFu;
        uint32_t mTextureState = 0xFFFFFFFFu;
        uint32_t mDrawStateA = 0;
        uint32_t mDrawStateB = 0;
        uint32_t mShader = 0;
        uint32_t mPass = 0xFFFFFFFFu;
        uint32_t mPrimitive = 0;
        std::vector<uint32_t> mDraw;
        std::vector<float> mWorld;  // the three uploaded rows
    };
    // Walks the command words from `from`, which must be the start of a command; the tests take it
    // from GetWritePosition just before a draw. When a command occurs more than once in that
    // range, the last one wins.
    tRecorded Recorded(uint32_t from) {
        tRecorded recorded;
        cRenderCommandBuffer& buffer = *mRender->GetCommandBuffer();
        const uint32_t* words = buffer.GetSubmitBuffer();
        for (uint32_t at = from; at < buffer.GetWritePosition();) {
            const uint32_t word = words[at];
            const uint32_t argument = CommandArgument(word);
            switch (CommandOpcode(word)) {
                case SET_VERTEX_BUFFER: recorded.mVertexBuffer = argument; break;
                case SET_VERTEX_DECL: recorded.mDeclaration = argument; break;
                case SET_TEXTURE: recorded.mTexture = argument; break;
                case SET_TEXTURE_STATE: recorded.mTextureState = argument; break;
                // A two-word command: the first state word is packed into the command word as its
                // argument and the second follows it. SET_SHADER has the same shape, with the pass
                // as the argument and the shader id behind it.
                case SET_DRAW_STATE:
                    recorded.mDrawStateA = argument;
                    recorded.mDrawStateB = words[at + 1];
                    break;
                case SET_SHADER:
                    recorded.mPass = argument;
                    recorded.mShader = words[at + 1];
                    break;
                case CMD_DRAW:
                    recorded.mPrimitive = argument;
                    // The draw's own words are those after the command word. The end comes from
                    // the command's length, which counts the command word itself.
                    recorded.mDraw.assign(words + at + 1, words + at + GetCommandLength(word));
                    break;
                case SET_VS_CONST:
                    // The constant data is not in the stream; the following word is a reference to
                    // it. 48 bytes are 12 floats, three rows of four. If the reference does not
                    // resolve, mWorld keeps what it had, so a draw without a matrix leaves it
                    // empty and fails the comparison.
                    if (const auto* rows = static_cast<const float*>(ResolveCommandReference(words[at + 1], 48)))
                        recorded.mWorld.assign(rows, rows + 12);
                    break;
                default: break;
            }
            // Unknown commands are stepped over by their length too. A step of any other size
            // would read operands as commands.
            at += GetCommandLength(word);
        }
        return recorded;
    }
    // Returns a copy of the node most recently linked to the viewport, or a default node when
    // nothing has been drawn there.
    tDrawNode LastNode() const {
        const tDrawNode* node = mRender->GetViewportInfo(TARGET, 0)->mLastNode;
        return node ? *node : tDrawNode{};
    }

    // Declared first and so destroyed last, after the heap and the build result.
    testsupport::cTempFolder mFolder;
    testsupport::cTestHeap mHeap{8u << 20, "dynamic renderer heap"};
    std::filesystem::path mSavedFolder;
    shaderbuild::tShaderBuild mBuild;
    // Shader ids from the build, filled by SetUp. By the sizes the tests check, they take vertices
    // of 12, 20, 16 and 24 bytes in the order declared.
    uint32_t mPosition = 0;
    uint32_t mTextured = 0;
    uint32_t mColour = 0;
    uint32_t mColourUV = 0;
    // Borrowed pointers: DestroyRenderObject in TearDown ends the render object, and nothing may
    // use either pointer after that.
    cDrawRender* mRender = nullptr;
    cDynamicRenderer* mRenderer = nullptr;
};

TEST_F(DynamicRendererTest, EachVertexTypeWritesItsLayoutAndTheCentre) {
    const COORD4 tint{1.0f, 0.5f, 0.0f, 1.0f};  // 0xFFFF7F00
    struct tCase {
        // mColourForm picks the overload that takes one colour for the whole model in place of
        // texture coordinates. mBytes is the vertex size: 12 for the position, plus 4 for a packed
        // colour and 8 for a coordinate pair, so type 3 has 12 + 4 + 8 = 24.
        int32_t mType;
        uint32_t* mShader;
        bool mColourForm;
        int32_t mBytes;
    };
    const tCase cases[] = {
        {0, &mPosition, false, 12},
        {1, &mTextured, false, 20},
        {2, &mColour, true, 16},
        {3, &mColourUV, false, 24},  // no colour given: white
    };
    // The centre expected below is the mean of these corners: (0 + 3 + 0) / 3 = 1, (0 + 0 + 6) / 3
    // = 2 and (0 + 0 + 3) / 3 = 1.
    const COORD3 positions[3] = {{0.0f, 0.0f, 0.0f}, {3.0f, 0.0f, 0.0f}, {0.0f, 6.0f, 3.0f}};
    const float uvs[6] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f};
    for (const tCase& test : cases) {
        SCOPED_TRACE(test.mType);
        const int32_t handle = test.mColourForm
                                   ? mRenderer->AddDynamicModel(positions, 3, tint, *test.mShader, 0, test.mType, 2,
                                                                0x40, PRIM_TRIANGLE_LIST, DRAW_A, DRAW_B)
                                   : mRenderer->AddDynamicModel(positions, 3, uvs, *test.mShader, 0, test.mType, 2,
                                                                0x40, PRIM_TRIANGLE_LIST, DRAW_A, DRAW_B);
        ASSERT_NE(handle, -1);
        const tDynamicModel* model = mRenderer->GetModel(handle);
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->GetRefCount(), 1);
        EXPECT_EQ(model->mVertexCount, 3);
        EXPECT_EQ(model->mVertexType, test.mType);
        EXPECT_EQ(model->mCentre, COORD3(1.0f, 2.0f, 1.0f));
        // The declaration's size comes from the shader's streams, while mBytes is what the vertex
        // type writes. The two have to agree or the vertices would be read at the wrong stride.
        EXPECT_EQ(mRender->GetVertexDeclarationSize(model->mVertexDeclaration), test.mBytes);
        const rendertesting::tDeviceVertexBuffer buffer = rendertesting::ReadVertexBuffer(model->mVertexBuffer);
        ASSERT_TRUE(buffer.mValid);
        EXPECT_EQ(buffer.mName, std::string(cDynamicRenderer::ADD_MODEL_NAME).substr(0, 31));  // the record keeps 31
        EXPECT_EQ(buffer.mElementSize, test.mBytes);
        // Checked before the loop, since the loop's offsets assume three whole vertices.
        ASSERT_EQ(buffer.mBytes.size(), static_cast<size_t>(3 * test.mBytes));
        for (int32_t v = 0; v < 3; ++v) {
            const size_t at = static_cast<size_t>(v * test.mBytes);
            EXPECT_EQ(Floats(buffer.mBytes, at, 3),
                      (std::vector<float>{positions[v].x, positions[v].y, positions[v].z}));
            if (test.mType == 1) {
                EXPECT_EQ(Floats(buffer.mBytes, at + 12, 2), std::vector<float>(uvs + 2 * v, uvs + 2 * v + 2));
            }
            if (test.mType == 2) {
                // The colour is packed once per vertex: red 1.0 gives FF, green 0.5 gives 127.5
                // and so 7F, blue gives 00, under an alpha of FF.
                EXPECT_EQ(Word(buffer.mBytes, at + 12), 0xFFFF7F00u);
            }
            if (test.mType == 3) {
                // In type 3 the packed colour sits between position and texture coordinates, which
                // pushes the coordinates from byte 12 to byte 16.
                EXPECT_EQ(Word(buffer.mBytes, at + 12), 0xFFFFFFFFu);
                EXPECT_EQ(Floats(buffer.mBytes, at + 16, 2), std::vector<float>(uvs + 2 * v, uvs + 2 * v + 2));
            }
        }
        // Frees the entry, so `model` must not be used after this line.
        mRenderer->ReleaseDynamicModel(handle);
    }
}

TEST_F(DynamicRendererTest, A2DModelIsAStripOfItsFourCorners) {
    // The first eight numbers are two opposite corners and then their texture coordinates. After
    // the shader come pass 0, vertex type 1, layer 3, sort depth 0x80 and the two draw state
    // words.
    const int32_t handle =
        mRenderer->AddDynamic2DModel(0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, mTextured, 0, 1, 3, 0x80, 1, 2);
    ASSERT_NE(handle, -1);
    const tDynamicModel& model = *mRenderer->GetModel(handle);
    EXPECT_EQ(model.mPrimitive, PRIM_TRIANGLE_STRIP);
    EXPECT_EQ(model.mVertexCount, 4);
    EXPECT_EQ(model.mCentre, COORD3(0.5f, 0.5f, 0.0f));
    EXPECT_EQ(model.mLayer, 3);
    EXPECT_EQ(model.mSortDepth, 0x80u);
    EXPECT_EQ(model.mDrawStateA, 1u);
    EXPECT_EQ(model.mDrawStateB, 2u);
    const rendertesting::tDeviceVertexBuffer buffer = rendertesting::ReadVertexBuffer(model.mVertexBuffer);
    EXPECT_EQ(buffer.mName, std::string(cDynamicRenderer::ADD_2D_MODEL_NAME).substr(0, 31));
    // The corners go left bottom-to-top and then right, taking y as up: (0,0), (0,1), (1,0),
    // (1,1). As a strip, vertices 0, 1, 2 and 1, 2, 3 make the two triangles that share the
    // diagonal; another order would fold the square over itself.
    EXPECT_EQ(Floats(buffer.mBytes, 0, 20), (std::vector<float>{0, 0, 0, 0, 0,  //
                                                                0, 1, 0, 0, 1,  //
                                                                1, 0, 0, 1, 0,  //
                                                                1, 1, 0, 1, 1}));
}

TEST_F(DynamicRendererTest, RefusesWhatItCannotWriteAndMakesNothing) {
    // Compared again after the refusals: a model refused late must not leave behind a buffer made
    // on the way.
    const int32_t buffers = LiveBuffers();
    const COORD3 positions[3] = {};
    // The vertex types run from 0 to 3, so 4 and -1 are the nearest values outside on either side.
    EXPECT_EQ(Triangle(mTextured, 4), -1);
    EXPECT_EQ(Triangle(mTextured, -1), -1);
    EXPECT_EQ(Triangle(mTextured, 0), -1);    // 12 bytes into a 20-byte layout
    EXPECT_EQ(Triangle(mColour, 3), -1);      // 24 bytes into a 16-byte layout
    EXPECT_EQ(Triangle(0x12345678u, 1), -1);  // no such shader: no declaration
    EXPECT_EQ(mRenderer->AddDynamicModel(positions, 0, nullptr, mTextured, 0, 1, 0, 0, PRIM_TRIANGLE_LIST, 0, 0), -1);
    // The null positions are what is refused here. Null texture coordinates are accepted, as the
    // models of the small renderer below show.
    EXPECT_EQ(mRenderer->AddDynamicModel(nullptr, 3, nullptr, mTextured, 0, 1, 0, 0, PRIM_TRIANGLE_LIST, 0, 0), -1);
    EXPECT_EQ(mRenderer->GetCount(), 0);
    EXPECT_EQ(LiveBuffers(), buffers);

    // A full table makes nothing either.
    cDynamicRenderer small(2);
    // This renderer has its own table of two entries, but its buffers come from the manager that
    // LiveBuffers counts.
    const int32_t first = small.AddDynamicModel(positions, 3, nullptr, mTextured, 0, 1, 0, 0, PRIM_TRIANGLE_LIST, 0, 0);
    const int32_t second =
        small.AddDynamicModel(positions, 3, nullptr, mTextured, 0, 1, 0, 0, PRIM_TRIANGLE_LIST, 0, 0);
    EXPECT_NE(first, -1);
    EXPECT_NE(second, -1);
    // The table is full at two. The count below rises by 2 and not by 3, so the refused model left
    // no buffer.
    EXPECT_EQ(small.AddDynamicModel(positions, 3, nullptr, mTextured, 0, 1, 0, 0, PRIM_TRIANGLE_LIST, 0, 0), -1);
    EXPECT_EQ(LiveBuffers(), buffers + 2);
    // Released by hand so that the buffer count can be checked while the renderer still exists.
    small.ReleaseAll();
    EXPECT_EQ(LiveBuffers(), buffers);
}

TEST_F(DynamicRendererTest, ReferencesNeedAsManyReleasesAndStrayHandlesReleaseNothing) {
    const int32_t buffers = LiveBuffers();
    const int32_t handle = Triangle(mTextured, 1);
    ASSERT_EQ(handle, 0);  // entry 0: what stray handles must not reach
    const int32_t other = Triangle(mTextured, 1);
    // A copy, not a reference: the buffer and declaration handles are needed after the last
    // release, when GetModel gives null.
    const tDynamicModel model = *mRenderer->GetModel(handle);
    // Taken while both models hold the declaration, so freeing one of them must lower it by
    // exactly 1.
    const int32_t declarationReferences = DeclarationReferences(model.mVertexDeclaration);
    // A frame drawn before: an undrawn model is still freed at once.
    NextFrame();
    // Shows that the device is not idle. The buffer freed at once below is then freed because its
    // model was never drawn, not because all drawing happened to be done.
    ASSERT_FALSE(mRender->AreAllDrawsFinishedOnGPU());

    const int32_t nodes = mRender->GetDrawNodeCount();
    // -1 is the "no model" value, -7 another negative, 5000 lies past the table's end and 1023 is
    // a valid index with nothing in it. Clamping or wrapping such a handle could hit entry 0,
    // which is in use.
    for (const int32_t stray : {-1, 5000, 1023, -7}) {
        mRenderer->ReleaseDynamicModel(stray);
        mRenderer->Draw(stray, -1, 0, MATRIX44(), COORD4(), 0);
    }
    EXPECT_EQ(mRender->GetDrawNodeCount(), nodes);
    EXPECT_EQ(mRenderer->GetModel(handle)->GetRefCount(), 1);

    // Returns the new count. Two releases are now needed: the first takes it from 2 to 1 and keeps
    // the buffer, the second frees it.
    EXPECT_EQ(mRenderer->AddModelReference(handle), 2);
    mRenderer->ReleaseDynamicModel(handle);
    EXPECT_TRUE(BufferLive(model.mVertexBuffer));
    mRenderer->ReleaseDynamicModel(handle);
    EXPECT_FALSE(BufferLive(model.mVertexBuffer));
    EXPECT_EQ(mRenderer->GetModel(handle), nullptr);
    EXPECT_EQ(DeclarationReferences(model.mVertexDeclaration), declarationReferences - 1);
    // A second release of the freed model touches nothing else.
    mRenderer->ReleaseDynamicModel(handle);
    EXPECT_NE(mRenderer->GetModel(other), nullptr);

    int32_t now = other;
    // Takes the handle by pointer and sets it to -1, so the caller's variable cannot be used for a
    // second release.
    mRender->ReleaseDynamicModelNow(&now);
    EXPECT_EQ(now, -1);
    EXPECT_EQ(mRenderer->GetCount(), 0);
    EXPECT_EQ(LiveBuffers(), buffers);
}

// The front end makes and releases a 2D model per shape: the four-vertex buffer of a released one is
// kept with its declaration's reference and written again for the next 2D model of its vertex type.
TEST_F(DynamicRendererTest, A2DModelsBufferIsKeptAtItsLastReleaseAndWrittenAgainForTheNext) {
    const int32_t buffers = LiveBuffers();
    // Makes a quad from (x, 0) to (x + 1, 2). The differing x values tell a rewritten buffer from
    // one with stale contents.
    auto quad = [&](float x, uint32_t shader, int32_t type) {
        return mRenderer->AddDynamic2DModel(x, 0.0f, x + 1.0f, 2.0f, 0.0f, 0.0f, 1.0f, 1.0f, shader, 0, type, 1, 0x10,
                                            DRAW_A, DRAW_B);
    };
    const int32_t first = quad(0.0f, mTextured, 1);
    ASSERT_NE(first, -1);
    // A copy, because the entry is emptied by the release while the spare buffer's handle is still
    // compared further down.
    const tDynamicModel made = *mRenderer->GetModel(first);
    const int32_t declarationReferences = DeclarationReferences(made.mVertexDeclaration);
    // The model was never drawn, so its buffer becomes spare at once, without waiting for a frame.
    mRenderer->ReleaseDynamicModel(first);
    EXPECT_EQ(mRenderer->GetModel(first), nullptr);
    EXPECT_TRUE(BufferLive(made.mVertexBuffer));
    EXPECT_EQ(mRenderer->GetSpareBufferCount(1), 1);
    // The spare still holds the declaration. Dropping the reference here would let the layout go
    // while a buffer made for it waits to be used again.
    EXPECT_EQ(DeclarationReferences(made.mVertexDeclaration), declarationReferences);

    // Another type makes its own; the same type takes the spare, written with its own corners.
    const int32_t other = quad(5.0f, mColourUV, 3);
    ASSERT_NE(other, -1);
    EXPECT_NE(mRenderer->GetModel(other)->mVertexBuffer, made.mVertexBuffer);
    // Spares are kept by vertex type: making a type 3 quad leaves the type 1 spare where it is.
    EXPECT_EQ(mRenderer->GetSpareBufferCount(1), 1);
    const int32_t second = quad(3.0f, mTextured, 1);
    ASSERT_NE(second, -1);
    const tDynamicModel& again = *mRenderer->GetModel(second);
    EXPECT_EQ(again.mVertexBuffer, made.mVertexBuffer);
    EXPECT_EQ(again.mVertexDeclaration, made.mVertexDeclaration);
    // The model's data is computed afresh for the new corners: (3 + 4) / 2 = 3.5 and (0 + 2) / 2 =
    // 1.
    EXPECT_EQ(again.mCentre, COORD3(3.5f, 1.0f, 0.0f));
    EXPECT_EQ(mRenderer->GetSpareBufferCount(1), 0);
    EXPECT_EQ(DeclarationReferences(made.mVertexDeclaration), declarationReferences);
    const rendertesting::tDeviceVertexBuffer buffer = rendertesting::ReadVertexBuffer(again.mVertexBuffer);
    EXPECT_EQ(buffer.mName, std::string(cDynamicRenderer::ADD_2D_MODEL_NAME).substr(0, 31));
    EXPECT_EQ(Floats(buffer.mBytes, 0, 20), (std::vector<float>{3, 0, 0, 0, 0,  //
                                                                3, 2, 0, 0, 1,  //
                                                                4, 0, 0, 1, 0,  //
                                                                4, 2, 0, 1, 1}));

    // A drawn one becomes spare only once the frames that drew it are done.
    NextFrame();
    // From here the buffer is named by recorded commands. Handing it out again too early would
    // overwrite vertices that a frame still has to draw.
    mRenderer->DrawWithMatrixAndColour(second, -1, COORD4(), MATRIX44());
    mRenderer->ReleaseDynamicModel(second);
    EXPECT_EQ(mRenderer->GetSpareBufferCount(1), 0);
    NextFrame();
    EXPECT_EQ(mRenderer->GetSpareBufferCount(1), 0);
    NextFrame();
    EXPECT_EQ(mRenderer->GetSpareBufferCount(1), 1);
    EXPECT_TRUE(BufferLive(made.mVertexBuffer));

    // Models of positions given whole free their buffers as before, four vertices or not.
    const COORD3 corners[4] = {{0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f}};
    // Same vertex type, vertex count and primitive as a quad, but made by AddDynamicModel. It
    // neither takes the waiting spare nor becomes one when released.
    const int32_t plain =
        mRenderer->AddDynamicModel(corners, 4, nullptr, mTextured, 0, 1, 1, 0, PRIM_TRIANGLE_STRIP, DRAW_A, DRAW_B);
    ASSERT_NE(plain, -1);
    const int32_t plainBuffer = mRenderer->GetModel(plain)->mVertexBuffer;
    EXPECT_NE(plainBuffer, made.mVertexBuffer);
    mRenderer->ReleaseDynamicModel(plain);
    EXPECT_FALSE(BufferLive(plainBuffer));
    EXPECT_EQ(mRenderer->GetSpareBufferCount(1), 1);

    // No more than the limit are kept; releasing everything frees the spares and their references.
    mRenderer->ReleaseDynamicModel(other);
    std::vector<int32_t> many;
    // One quad more than the limit. The first takes the spare that is waiting and the rest make
    // new buffers, so on release one buffer too many comes back and has to be freed.
    for (int32_t i = 0; i <= cDynamicRenderer::MAX_SPARE_BUFFERS; ++i) many.push_back(quad(0.0f, mTextured, 1));
    for (int32_t handle : many) {
        ASSERT_NE(handle, -1);
        mRenderer->ReleaseDynamicModel(handle);
    }
    EXPECT_EQ(mRenderer->GetSpareBufferCount(1), cDynamicRenderer::MAX_SPARE_BUFFERS);
    EXPECT_EQ(mRenderer->GetSpareBufferCount(3), 1);
    // The full set of type 1 spares plus the single type 3 spare left by `other`: the limit
    // applies to each type on its own.
    EXPECT_EQ(LiveBuffers(), buffers + cDynamicRenderer::MAX_SPARE_BUFFERS + 1);
    mRenderer->ReleaseAll();
    EXPECT_EQ(mRenderer->GetSpareBufferCount(1), 0);
    EXPECT_EQ(mRenderer->GetSpareBufferCount(3), 0);
    EXPECT_EQ(LiveBuffers(), buffers);
    // The starting count was taken while the first quad was alive and included its reference. With
    // models and spares gone, that one is missing as well.
    EXPECT_EQ(DeclarationReferences(made.mVertexDeclaration), declarationReferences - 1);
}

TEST_F(DynamicRendererTest, DrawRecordsTheModelWithMatrixTextureColourAndCappedSortKey) {
    // The model is given layer 2 and a sort depth of its own. Draw takes the layer from the model
    // but uses the depth passed to it.
    const int32_t handle = Triangle(mTextured, 1, 2, 0x7FFFFF0);
    const tDynamicModel model = *mRenderer->GetModel(handle);
    // The missing texture serves as a texture handle that is sure to exist without loading a file.
    const int32_t texture = mRender->GetMissingTexture();
    // Three different scales and three different offsets, so that swapped axes or a transposed
    // upload would show in the recorded rows.
    MATRIX44 matrix = MATRIX44::MakeScale(COORD3(2.0f, 3.0f, 4.0f));
    matrix.SetTranslation(COORD3(5.0f, 6.0f, 7.0f));
    const COORD4 colour{0.25f, 0.5f, 0.75f, 0.5f};
    struct tCase {
        uint32_t mSortDepth;
        uint32_t mSortKey;
    };
    // The sort key is capped at 0xFFFFFF0. The second case sits exactly on the cap and passes
    // unchanged, 0xFFFFFFF is 15 above it and comes down to it, and so does the largest 32-bit
    // value.
    for (const tCase test : {tCase{0x7FFFFF0, 0x7FFFFF0}, tCase{0xFFFFFF0, 0xFFFFFF0}, tCase{0xFFFFFFF, 0xFFFFFF0},
                             tCase{0xFFFFFFFF, 0xFFFFFF0}}) {
        SCOPED_TRACE(test.mSortDepth);
        // The write position before the draw marks where its commands start, so Recorded does not
        // pick up those of the previous case.
        const uint32_t from = mRender->GetCommandBuffer()->GetWritePosition();
        const int32_t nodes = mRender->GetDrawNodeCount();
        mRenderer->Draw(handle, texture, 1, matrix, colour, test.mSortDepth);
        ASSERT_EQ(mRender->GetDrawNodeCount(), nodes + 1);
        EXPECT_EQ(DrawNodeLayer(LastNode()), 2u);
        EXPECT_EQ(DrawNodeSortKey(LastNode()), test.mSortKey);
        // The layer stack's top keeps what the draw set.
        EXPECT_EQ(mRender->GetLayerStackTop().mLayer, 2);
        EXPECT_EQ(mRender->GetLayerStackTop().mSortKey, test.mSortKey);
        const tRecorded recorded = Recorded(from);
        EXPECT_EQ(recorded.mVertexBuffer, PackSlotHandle(0, static_cast<uint32_t>(model.mVertexBuffer)));
        EXPECT_EQ(recorded.mDeclaration, static_cast<uint32_t>(model.mVertexDeclaration));
        EXPECT_EQ(recorded.mTexture, PackSlotHandle(0, static_cast<uint32_t>(texture)));
        EXPECT_EQ(recorded.mTextureState, PackSlotHandle(0, 1));
        EXPECT_EQ(recorded.mDrawStateA, DRAW_A);
        EXPECT_EQ(recorded.mDrawStateB, DRAW_B);
        EXPECT_EQ(recorded.mShader, mTextured);
        EXPECT_EQ(recorded.mPass, 0u);
        EXPECT_EQ(recorded.mPrimitive, static_cast<uint32_t>(PRIM_TRIANGLE_LIST));
        // 3 is the model's vertex count.
        EXPECT_EQ(recorded.mDraw, (std::vector<uint32_t>{0, 3}));
        EXPECT_EQ(recorded.mWorld, std::vector<float>(matrix.m, matrix.m + 12));
        // The colour does not travel in the vertices of this type. It is pushed as a shader
        // constant for the draw.
        const COORD4* pushed = rendertesting::LastPushedConstant("gDiffuseColour");
        ASSERT_NE(pushed, nullptr);
        EXPECT_EQ(*pushed, colour);
    }
    // The set was popped again.
    EXPECT_EQ(mRender->GetShaderConstantSetStack()->GetDepth(), 0);

    // The forms with the model's own sort depth and texture state 0.
    mRenderer->SetSortDepth(0x1230, handle);
    mRenderer->DrawWithMatrixAndColour(handle, texture, colour, matrix);
    EXPECT_EQ(DrawNodeSortKey(LastNode()), 0x1230u);
    const uint32_t from = mRender->GetCommandBuffer()->GetWritePosition();
    // Position comes before scale. With the same numbers as `matrix` above it must upload the same
    // twelve floats.
    mRenderer->DrawScaled(handle, texture, COORD3(5.0f, 6.0f, 7.0f), COORD3(2.0f, 3.0f, 4.0f), colour);
    const tRecorded scaled = Recorded(from);
    EXPECT_EQ(scaled.mWorld, std::vector<float>(matrix.m, matrix.m + 12));
    EXPECT_EQ(scaled.mTextureState, PackSlotHandle(0, 0));
    EXPECT_EQ(DrawNodeSortKey(LastNode()), 0x1230u);
}

TEST_F(DynamicRendererTest, RotatedAndTransformedDrawsTurnAboutTheCentre) {
    // A square from (0, 0) to (2, 2): its centre is (1, 1, 0).
    const int32_t handle =
        mRenderer->AddDynamic2DModel(0.0f, 0.0f, 2.0f, 2.0f, 0.0f, 0.0f, 1.0f, 1.0f, mTextured, 0, 1, 0, 0, 0, 0);
    const COORD3 axis(0.0f, 0.0f, 1.0f);
    // A quarter turn about z, which takes (1, 0) to (0, 1).
    const float angle = 1.5707964f;
    const MATRIX44 rotation = MatrixFromAxisAngle(axis, angle);
    // Runs one draw and gives back the world matrix it uploaded. Three rows are uploaded, so the
    // fourth stays as the default constructor left it. If no matrix was recorded, the result is a
    // default matrix and the checks on it fail.
    auto world = [&](auto draw) {
        const uint32_t from = mRender->GetCommandBuffer()->GetWritePosition();
        draw();
        const std::vector<float> rows = Recorded(from).mWorld;
        MATRIX44 matrix;
        if (rows.size() == 12) std::memcpy(matrix.m, rows.data(), sizeof(float) * 12);
        return matrix;
    };
    const MATRIX44 rotated =
        world([&] { mRenderer->DrawRotated(handle, -1, COORD3(10.0f, 0.0f, 0.0f), axis, angle, COORD4()); });
    // position + centre - R centre; the centre itself lands on position + centre.
    const COORD3 expected =
        COORD3(10.0f, 0.0f, 0.0f) + COORD3(1.0f, 1.0f, 0.0f) - rotation.TransformVector(COORD3(1.0f, 1.0f, 0.0f));
    EXPECT_NEAR(rotated.GetTranslation().x, expected.x, 1e-5f);
    EXPECT_NEAR(rotated.GetTranslation().y, expected.y, 1e-5f);
    const COORD3 centre = rotated.TransformPoint(COORD3(1.0f, 1.0f, 0.0f));
    EXPECT_NEAR(centre.x, 11.0f, 1e-5f);
    EXPECT_NEAR(centre.y, 1.0f, 1e-5f);

    // Transformed: the transform after the rotation and the scale, both about the centre.
    const TRANSFORM transform(COORD3(0.0f, 0.0f, 5.0f), QUAT());
    const MATRIX44 transformed = world(
        [&] { mRenderer->DrawTransformed(handle, -1, transform, COORD3(2.0f, 2.0f, 2.0f), axis, angle, COORD4()); });
    // The centre is the fixed point of the scale and the rotation, so the transform's shift of 5
    // along z is the only change to it.
    const COORD3 same = transformed.TransformPoint(COORD3(1.0f, 1.0f, 0.0f));
    EXPECT_NEAR(same.x, 1.0f, 1e-5f);
    EXPECT_NEAR(same.y, 1.0f, 1e-5f);
    EXPECT_NEAR(same.z, 5.0f, 1e-5f);
    // The corner (2, 1) is one unit right of the centre: scaled to two, turned a quarter to (1, 3).
    const COORD3 corner = transformed.TransformPoint(COORD3(2.0f, 1.0f, 0.0f));
    // Step by step: the offset from the centre is (1, 0), scaled (2, 0), turned (0, 2), and with
    // the centre added back (1, 3).
    EXPECT_NEAR(corner.x, 1.0f, 1e-5f);
    EXPECT_NEAR(corner.y, 3.0f, 1e-5f);
    EXPECT_NEAR(corner.z, 5.0f, 1e-5f);
}

TEST_F(DynamicRendererTest, ALastReleaseAfterADrawWaitsForTheFramesThatDrewIt) {
    // Puts a finished frame behind the test, so that AreAllDrawsFinishedOnGPU is false below and
    // the wait is tested with drawing still outstanding.
    NextFrame();
    const int32_t handle = Triangle(mTextured, 1);
    const int32_t buffer = mRenderer->GetModel(handle)->mVertexBuffer;
    mRenderer->DrawWithMatrixAndColour(handle, -1, COORD4(), MATRIX44());
    ASSERT_FALSE(mRender->AreAllDrawsFinishedOnGPU());
    mRenderer->ReleaseDynamicModel(handle);
    mRenderer->ReleaseDynamicModel(handle);  // listed already: no second release
    EXPECT_TRUE(BufferLive(buffer));
    // 0 means that no reference was added: a model whose last release is listed cannot be brought
    // back by a new reference.
    EXPECT_EQ(mRenderer->AddModelReference(handle), 0);
    // This frame's end hands over the frame that drew it: the buffer is still read.
    NextFrame();
    EXPECT_TRUE(BufferLive(buffer));
    // The second frame end after the draw is the point at which the buffer goes and the model's
    // entry with it.
    NextFrame();
    EXPECT_FALSE(BufferLive(buffer));
    EXPECT_EQ(mRenderer->GetCount(), 0);

    // Waiting for all draws frees a listed model at once.
    const int32_t again = Triangle(mTextured, 1);
    const int32_t againBuffer = mRenderer->GetModel(again)->mVertexBuffer;
    mRenderer->DrawWithMatrixAndColour(again, -1, COORD4(), MATRIX44());
    mRenderer->ReleaseDynamicModel(again);
    EXPECT_TRUE(BufferLive(againBuffer));
    // The draw sits in the frame still being recorded, and the call frees the listed model all the
    // same.
    cDrawRender::WaitForAllDrawsFinished();
    EXPECT_FALSE(BufferLive(againBuffer));
    EXPECT_EQ(mRenderer->GetCount(), 0);
}

// Every earlier draw is finished in the fixture's first frame and after a wait for all draws, but the
// frame being recorded still holds the draw's commands: the buffer must outlive that frame's drawing.
TEST_F(DynamicRendererTest, ALastReleaseInTheFrameOfTheDrawWaitsEvenWhenEarlierDrawsAreFinished) {
    // The first round runs in the fixture's opening frame. It ends two frames itself, so the
    // second round needs the explicit wait to get back to a state with all draws finished.
    for (const bool afterWait : {false, true}) {
        SCOPED_TRACE(afterWait ? "after a wait for all draws" : "the first frame");
        if (afterWait) cDrawRender::WaitForAllDrawsFinished();
        // The opposite precondition to the previous test. If a release looked at this answer
        // alone, it would free the buffer while the open frame still refers to it.
        ASSERT_TRUE(mRender->AreAllDrawsFinishedOnGPU());
        const int32_t handle = Triangle(mTextured, 1);
        const int32_t buffer = mRenderer->GetModel(handle)->mVertexBuffer;
        mRenderer->DrawWithMatrixAndColour(handle, -1, COORD4(), MATRIX44());
        mRenderer->ReleaseDynamicModel(handle);
        EXPECT_TRUE(BufferLive(buffer));
        NextFrame();
        EXPECT_TRUE(BufferLive(buffer));
        NextFrame();
        EXPECT_FALSE(BufferLive(buffer));
        EXPECT_EQ(mRenderer->GetCount(), 0);
    }
}

// A draw in a later frame would be replayed after the flush that frees the listed model.
TEST_F(DynamicRendererTest, AModelWhoseLastReleaseIsListedDrawsNothing) {
    NextFrame();
    const int32_t handle = Triangle(mTextured, 1);
    const int32_t buffer = mRenderer->GetModel(handle)->mVertexBuffer;
    mRenderer->DrawWithMatrixAndColour(handle, -1, COORD4(), MATRIX44());
    mRenderer->ReleaseDynamicModel(handle);
    // One frame on, the model is listed but its buffer still lives. In this window the handle
    // looks usable, so the draws below have to be refused by the listing itself.
    NextFrame();
    ASSERT_TRUE(BufferLive(buffer));
    const uint32_t from = mRender->GetCommandBuffer()->GetWritePosition();
    mRenderer->DrawWithMatrixAndColour(handle, -1, COORD4(), MATRIX44());
    mRenderer->DrawScaled(handle, -1, COORD3(), COORD3(1.0f, 1.0f, 1.0f), COORD4());
    mRenderer->Draw(handle, -1, 0, MATRIX44(), COORD4(), 0x100);
    // An unchanged write position covers the three draw forms at once: not one command word was
    // recorded, neither state nor matrix.
    EXPECT_EQ(mRender->GetCommandBuffer()->GetWritePosition(), from);
    NextFrame();
    EXPECT_FALSE(BufferLive(buffer));
    EXPECT_EQ(mRenderer->GetCount(), 0);
}

TEST_F(DynamicRendererTest, TheGuideArrowMarkerIsSixTexturedVerticesOfTheBullseye) {
    ASSERT_TRUE(renderdata::WriteSampleData("."));
    // Copied to the top of the working folder before the arrow is made, since its constructor
    // loads the texture. The check against the missing texture below tells a loaded file from the
    // fallback.
    std::filesystem::copy_file("data/system/bullseye.qzt", "bullseye.qzt");
    const int32_t buffers = LiveBuffers();
    {
        // The inner scope ends the arrow's life inside the test, so that the checks after it can
        // see what its destructor released.
        cGuideArrow arrow;
        EXPECT_NE(arrow.GetTexture(), -1);
        EXPECT_NE(arrow.GetTexture(), mRender->GetMissingTexture());
        const tDynamicModel* model = mRenderer->GetModel(arrow.GetModel());
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->mShader, mTextured);
        EXPECT_EQ(model->mPass, 0);
        EXPECT_EQ(model->mVertexType, 1);
        EXPECT_EQ(model->mPrimitive, PRIM_TRIANGLE_LIST);
        EXPECT_EQ(model->mLayer, 3);
        EXPECT_EQ(model->mSortDepth, 0x7FFFFF0u);
        EXPECT_EQ(model->mDrawStateA, 0xF990u);
        EXPECT_EQ(model->mDrawStateB, 0x77u);
        // The six vertices lie evenly about the origin, so their mean is zero and turning the
        // marker about its centre does not shift it.
        EXPECT_EQ(model->mCentre, COORD3());
        const rendertesting::tDeviceVertexBuffer buffer = rendertesting::ReadVertexBuffer(model->mVertexBuffer);
        // Two triangles of a square 0.4 wide, as a list and not a strip: the corners on the
        // diagonal are written twice, which makes six vertices of five floats.
        EXPECT_EQ(Floats(buffer.mBytes, 0, 30), (std::vector<float>{-0.2f, -0.2f, 0, 0, 0,  //
                                                                    0.2f,  -0.2f, 0, 1, 0,  //
                                                                    -0.2f, 0.2f,  0, 0, 1,  //
                                                                    -0.2f, 0.2f,  0, 0, 1,  //
                                                                    0.2f,  -0.2f, 0, 1, 0,  //
                                                                    0.2f,  0.2f,  0, 1, 1}));
        EXPECT_FALSE(arrow.IsPositionValid());
        // The form with three floats leaves the position marked as not valid; the COORD3 form
        // below marks it valid. Code that waits for IsPositionValid depends on which of the two
        // was called.
        arrow.SetPosition(1.0f, 2.0f, 3.0f);
        EXPECT_FALSE(arrow.IsPositionValid());
        arrow.SetPosition(COORD3(4.0f, 5.0f, 6.0f));
        EXPECT_TRUE(arrow.IsPositionValid());
        float xyz[3];
        arrow.GetPosition(xyz);
        EXPECT_EQ(std::vector<float>(xyz, xyz + 3), (std::vector<float>{4.0f, 5.0f, 6.0f}));
        EXPECT_EQ(arrow.mScale, 1.0f);
        // One buffer for the marker model; setting positions makes no more.
        EXPECT_EQ(LiveBuffers(), buffers + 1);
    }
    // The model goes at once (never drawn), the texture a frame later.
    EXPECT_EQ(LiveBuffers(), buffers);
    EXPECT_EQ(mRenderer->GetCount(), 0);
    EXPECT_GT(mRender->GetTextureReleaseCount(), 0);
}

// ---- On the GL device ----

std::vector<uint32_t> gMarkerReadBack;
// The buffer and its size are template arguments, which gives a plain function that can be set as
// the hook without captured state. This is also why the vector has to be a global.
const auto ReadMarkerFrame = &rendertesting::ReadBackFrame<gMarkerReadBack, WIDTH, HEIGHT>;

class DynamicRendererGlTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(rendertesting::BeginFrameTest(mFolder, mHeap, &mSavedFolder)); }
    void TearDown() override {
        // Cleared here as well as in the test: a failed ASSERT can leave the test between setting
        // the hook and clearing it, and the hook would then run in later tests.
        gAfterEndOfSceneHook = nullptr;
        DestroyRenderObject();
        cSubmitRender::Instance().Clear();
        rendertesting::EndFrameTest(mSavedFolder);
    }
    testsupport::cTempFolder mFolder;
    testsupport::cTestHeap mHeap{8u << 20, "dynamic renderer GL heap"};
    std::filesystem::path mSavedFolder;
};

TEST_F(DynamicRendererGlTest, TheMarkerIsDrawnTintedAndBlendedOnTheGlDevice) {
    shaderbuild::tShaderBuild build;
    // A null device can mean either a machine without OpenGL or a setup that failed. The
    // HasFailure check sorts out the second before the null is read as a reason to skip.
    graphics::cGlDevice* device = rendertesting::StartSampleGlRender(GM_SAMPLE_SHADERS_DIR, WIDTH, HEIGHT, &build);
    ASSERT_FALSE(HasFailure());
    if (device == nullptr) {
        // On the build machines a missing device is an error, so that the drawing check cannot
        // drop out unnoticed. Elsewhere the test is skipped.
        if (rendertesting::RunningUnderCi()) FAIL() << "no OpenGL 3.3 device for the marker";
        GTEST_SKIP() << "no OpenGL 3.3 device here; the marker is not checked";
    }
    cDrawRender& render = *cDrawRender::DrawInstance();
    std::filesystem::copy_file("data/system/bullseye.qzt", "bullseye.qzt");
    InitTarget(render);
    // Cleared to black, so that whatever shows in the read-back comes from the marker and
    // untouched pixels are exactly 0.
    render.SetRenderTargetClear(TARGET, true, true, COORD4{0.0f, 0.0f, 0.0f, 1.0f}, 1.0f);
    cDynamicRenderer& renderer = *render.GetDynamicRenderer();

    {
        cGuideArrow arrow;
        ASSERT_NE(renderer.GetModel(arrow.GetModel()), nullptr);
        ASSERT_NE(arrow.GetTexture(), render.GetMissingTexture());
        // The 0.4 square one unit in front of the camera fills about a third of the picture's height.
        const MATRIX44 projection = MATRIX44::MakePerspective(60.0f, static_cast<float>(WIDTH) / HEIGHT, 0.5f, 50.0f);
        MATRIX44 world;
        world.SetTranslation(COORD3(0.0f, 0.0f, 1.0f));
        // Emptied first, so the size check after the loop shows that the hook really ran.
        gMarkerReadBack.clear();
        for (int32_t frame = 0; frame < 3; ++frame) {
            // Set before the last of the three frames begins, so the read-back holds that frame
            // and not an earlier one.
            if (frame == 2) gAfterEndOfSceneHook = ReadMarkerFrame;
            render.BeginFrame(1.0f / 60.0f);
            // The marker's own layer, with the camera.
            ASSERT_TRUE(render.SetRenderPass(TARGET, 0, cGuideArrow::MARKER_LAYER, 0, 0, 0, nullptr, nullptr));
            *render.GetProjectionMatrix() = projection;
            *render.GetViewMatrix() = MATRIX44();
            // The guide arrow's colour: red at half strength.
            renderer.DrawWithMatrixAndColour(arrow.GetModel(), arrow.GetTexture(), COORD4{1.0f, 0.0f, 0.0f, 0.5f},
                                             world);
            render.EndFrame();
        }
        gAfterEndOfSceneHook = nullptr;
    }
    ASSERT_EQ(gMarkerReadBack.size(), static_cast<size_t>(WIDTH) * HEIGHT);
    // The mask drops the top byte and leaves red in bits 16 to 23, green in 8 to 15 and blue in 0
    // to 7, which are the shifts used with `channel`.
    auto pixel = [&](int32_t x, int32_t y) { return gMarkerReadBack[static_cast<size_t>(y) * WIDTH + x] & 0xFFFFFFu; };
    auto channel = [](uint32_t p, int32_t shift) { return static_cast<int32_t>((p >> shift) & 0xFFu); };
    // Outside the square: the clear.
    EXPECT_EQ(pixel(2, 2), 0u);
    EXPECT_EQ(pixel(WIDTH - 3, HEIGHT - 3), 0u);
    // Middle column, but row 5: the marker covers roughly rows 39 to 81, so this point catches one
    // that is stretched in height.
    EXPECT_EQ(pixel(WIDTH / 2, 5), 0u);
    // Inside: the rings tinted red and blended at most half over black; no green or blue gets through.
    int32_t red = 0;
    int32_t brightest = 0;
    // The marker is about 0.4 / (2 * tan 30°) = 0.35 of 120 rows high, some 41 pixels, and as
    // wide. 15 pixels to each side of the middle therefore stay inside it, clear of its edges.
    for (int32_t y = HEIGHT / 2 - 15; y < HEIGHT / 2 + 15; ++y) {
        for (int32_t x = WIDTH / 2 - 15; x < WIDTH / 2 + 15; ++x) {
            const uint32_t p = pixel(x, y);
            EXPECT_LE(channel(p, 8), 2) << std::hex << p;
            EXPECT_LE(channel(p, 0), 2) << std::hex << p;
            // A white texel tinted red at alpha 0.5 over black gives 127.5 at most; 130 leaves a
            // little for rounding. Without blending, red would reach 255 and fail here.
            EXPECT_LE(channel(p, 16), 130) << std::hex << p;
            if (channel(p, 16) > 20) ++red;
            brightest = std::max(brightest, channel(p, 16));
        }
    }
    // 30 * 30 = 900 pixels are looked at. The bullseye has dark parts too, so a share of them is
    // enough.
    EXPECT_GT(red, 100) << "the marker does not show in the middle of the frame";
    // Together with the upper limit of 130 this pins the brightest red between 101 and 130, around
    // half of 255. A marker drawn too faintly fails here, one drawn too strongly fails in the
    // loop.
    EXPECT_GT(brightest, 100) << "the marker is not drawn at half strength";
}

}  // namespace
