#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "library/renderlib/common/commandbuffer.h"
#include "library/renderlib/common/frustum.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/modelarchive.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/transmodel.h"
#include "library/renderlib/testing/rendertesting.h"
#include "library/systemlib/testing/testsupport.h"
#include "platform/window/window.h"

namespace {

using testsupport::cAssertRecorder;

constexpr int32_t TARGET = 2;
constexpr float NEAR_DISTANCE = 1.0f;
constexpr float FAR_DISTANCE = 101.0f;

// A render object on the null device with render target 2 (one viewport of four layers) current, its
// camera at the origin looking down +z with depths 1 to 101.
class ModelDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        cAssertRecorder::Clear();
        window::SelectDriver(window::eDriver::Headless);
        cSubmitRender::Instance().Clear();
        ASSERT_TRUE(CreateRenderObject());
        mRender = cDrawRender::DrawInstance();
        ASSERT_TRUE(rendertesting::InitNullDisplay(*mRender, 640, 480));
        ASSERT_TRUE(mRender->InitViewportPools(64, cSubmitRender::MAX_DRAW_NODES, 16, 64));
        mRender->InitRenderTarget(TARGET, 1, "scene");
        mRender->SetViewportInfo(TARGET, 0, 4, "scene");
        mRender->InitRenderTarget(TARGET + 1, 2, "copy");
        mRender->SetViewportInfo(TARGET + 1, 0, 4, "copy");
        mRender->SetViewportInfo(TARGET + 1, 1, 4, "copy");
        mRender->BeginFrame(0.0f);
        mFrustum.mNear = NEAR_DISTANCE;
        mFrustum.mFar = FAR_DISTANCE;
        ASSERT_TRUE(mRender->SetRenderPass(TARGET, 0, 0, 0, 0, 0, nullptr, &mFrustum));
        mRender->SetCameraProjectionMatrix(MATRIX44{});
    }
    void TearDown() override {
        DestroyRenderObject();
        cSubmitRender::Instance().Clear();
        window::SelectDriver(window::eDriver::Automatic);
        for (const std::string& assertion : cAssertRecorder::Take()) ADD_FAILURE() << assertion;
    }
    // A point at that view depth (0 near, 1 far).
    static COORD3 AtDepth(float depth) {
        return COORD3{0.0f, 0.0f, NEAR_DISTANCE + depth * (FAR_DISTANCE - NEAR_DISTANCE)};
    }

    cDrawRender* mRender = nullptr;
    cFrustum mFrustum;
};

// ---- Sort keys ----

TEST_F(ModelDrawTest, StripSortKeysByMode) {
    const COORD3 half = AtDepth(0.5f);
    const uint32_t frontToBack = static_cast<uint32_t>(0.5f * 134217712.0f + 1.0f);
    const uint32_t backToFront = 0x8000000u | static_cast<uint32_t>(134217710.0 * 0.5);
    const struct {
        int32_t mMode;
        uint32_t mKey;
    } cases[] = {{0, 0u},         {1, 0u},         {2, frontToBack}, {3, backToFront}, {4, frontToBack | 0x8000000u},
                 {5, 0x7FFFFF0u}, {6, 0xFFFFFF0u}, {7, 0x7FFFFF0u}};
    for (const auto& entry : cases) EXPECT_EQ(GetStripSortKey(half, entry.mMode), entry.mKey) << entry.mMode;

    // Depths are cut to 0 .. 1 first, and one that is not a number counts as the farthest.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(GetStripSortKey(AtDepth(-3.0f), 2), 1u);
    EXPECT_EQ(GetStripSortKey(AtDepth(9.0f), 2), GetFrontToBackSortKey(1.0f));
    EXPECT_EQ(GetStripSortKey(COORD3{0.0f, 0.0f, nan}, 2), GetFrontToBackSortKey(1.0f));
    EXPECT_EQ(GetStripSortKey(COORD3{0.0f, 0.0f, nan}, 3), 0x8000000u);
    EXPECT_EQ(mRender->GetViewDepth(COORD3{0.0f, 0.0f, std::numeric_limits<float>::infinity()}), 1.0f);
    EXPECT_EQ(GetFrontToBackSortKey(-0.25f), 1u);
    EXPECT_EQ(GetFrontToBackSortKey(nan), GetFrontToBackSortKey(1.0f));
    EXPECT_EQ(GetFrontToBackSortKey(7.0f), GetFrontToBackSortKey(1.0f));

    // Translucent groups: the nearest strip's depth less the bias; at depth 0 the key is clamped.
    const float group = 0.25f - 0.00001f;
    EXPECT_EQ(GetTranslucentGroupSortKey(group), static_cast<uint32_t>((1.0f - group) * 134217712.0f) | 0x8000000u);
    EXPECT_EQ(GetTranslucentGroupSortKey(0.0f - 0.00001f), 0x7FFFFEFu | 0x8000000u);
    EXPECT_EQ(GetTranslucentGroupSortKey(1.5f), 1u | 0x8000000u);
    EXPECT_EQ(GetTranslucentGroupSortKey(nan), 1u | 0x8000000u);
    EXPECT_EQ(GetTranslucentGroupSortKey(-std::numeric_limits<float>::infinity()), 1u | 0x8000000u);
}

// ---- UV offsets of animated slots ----

TEST_F(ModelDrawTest, TextureSlotUVOffsetsScrollAndStep) {
    tTextureSlot slots[7];
    auto animate = [](tTextureSlot& slot, uint32_t mode, float uRate, float vRate, float uStep, float vStep) {
        slot.mTextureState[modeldraw::SLOT_UV_MODE] = mode;
        slot.mTextureState[modeldraw::SLOT_U_RATE] = std::bit_cast<uint32_t>(uRate);
        slot.mTextureState[modeldraw::SLOT_V_RATE] = std::bit_cast<uint32_t>(vRate);
        slot.mTextureState[modeldraw::SLOT_U_STEP] = std::bit_cast<uint32_t>(uStep);
        slot.mTextureState[modeldraw::SLOT_V_STEP] = std::bit_cast<uint32_t>(vStep);
    };
    tHWMaterial material;
    material.mTextureSlots = slots;
    material.mNumTextureSlots = 2;
    float pairs[12];
    EXPECT_FALSE(GetTextureSlotUVOffsets(material, 2.0f, pairs));  // no slot moves
    animate(slots[0], 3, 1.0f, 1.0f, 1.0f, 1.0f);                  // mode 3 moves nothing either
    EXPECT_FALSE(GetTextureSlotUVOffsets(material, 2.0f, pairs));

    animate(slots[1], 1, 0.5f, 2.0f, 0.25f, 1.0f);  // scrolls: rate x step x time
    material.mNumTextureSlots = 7;
    animate(slots[4], 2, 1.5f, 0.7f, 0.125f, 0.5f);  // steps: step x whole (rate x time)
    animate(slots[6], 1, 1.0f, 1.0f, 1.0f, 1.0f);    // the seventh slot is not one of the six
    ASSERT_TRUE(GetTextureSlotUVOffsets(material, 2.0f, pairs));
    const float expected[12] = {0, 0, 0.25f, 4.0f, 0, 0, 0, 0, 0.125f * 3.0f, 0.5f * 1.0f, 0, 0};
    for (int32_t i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(pairs[i], expected[i]) << i;
}

// ---- The velocity path's scan ----

TEST_F(ModelDrawTest, VelocityScanTakesTheLastSourcesBeforeTheListEnds) {
    const uint32_t shaderA = 0xA11CE5u, shaderB = 0xB0B0u;
    // Two vertex buffers (the later one wins, whatever its stream), an index buffer and two shaders, then a
    // CMD_REF: what follows is another list's.
    std::vector<uint32_t> words = {MakeCommand(SET_VERTEX_BUFFER, PackSlotHandle(0, 5)),
                                   MakeCommand(SET_SHADER, 0),
                                   shaderA,
                                   MakeCommand(SET_VERTEX_BUFFER, PackSlotHandle(2, 9)),
                                   MakeCommand(SET_INDEX_BUFFER, 14),
                                   MakeCommand(SET_SHADER_RUNTIME_PASS, 3),
                                   shaderB,
                                   MakeCommand(CMD_REF, 0),
                                   MakeCommand(SET_INDEX_BUFFER, 99),
                                   MakeCommand(CMD_RET, 0)};
    const int32_t region = RegisterCommandRegion(words.data(), static_cast<uint32_t>(words.size()));
    ASSERT_GE(region, 0);
    const tVelocityStripSources sources = ScanVelocityStripSources(FindCommandReference(words.data()));
    EXPECT_EQ(sources.mVertexBuffer, 9);
    EXPECT_EQ(sources.mIndexBuffer, 14);
    EXPECT_EQ(sources.mShader, shaderB);
    // A list without them, and no list at all.
    const tVelocityStripSources none = ScanVelocityStripSources(FindCommandReference(&words[8] + 1));
    EXPECT_EQ(none.mVertexBuffer, -1);
    EXPECT_EQ(none.mIndexBuffer, -1);
    EXPECT_EQ(none.mShader, modeldraw::NO_SHADER);
    EXPECT_EQ(ScanVelocityStripSources(NO_COMMAND_REFERENCE).mVertexBuffer, -1);
    // A list that runs to its region's end without a closing word stops there.
    words[9] = MakeCommand(SET_SHADER, 0);  // its extra word would lie past the end
    EXPECT_EQ(ScanVelocityStripSources(FindCommandReference(&words[8])).mIndexBuffer, 99);
    UnregisterCommandRegion(region);
}

// ---- Frame scratch ----

TEST_F(ModelDrawTest, FrameScratchRoundsAndStopsShortOfItsCapacity) {
    mRender->SetFrameScratchCapacity(65536);
    // 65536 - 32768 = 32768 bytes, never reached: 1 byte takes 8192, 4097 bytes 12288.
    EXPECT_TRUE(mRender->ReserveFrameScratch(1));
    EXPECT_EQ(mRender->GetFrameScratchUsed(), 8192);
    EXPECT_TRUE(mRender->ReserveFrameScratch(4097));
    EXPECT_EQ(mRender->GetFrameScratchUsed(), 20480);
    EXPECT_FALSE(mRender->ReserveFrameScratch(8192));  // 20480 + 12288 would reach 32768
    EXPECT_TRUE(mRender->ReserveFrameScratch(4096));   // 28672 stays below
    EXPECT_FALSE(mRender->ReserveFrameScratch(-1));
    EXPECT_EQ(mRender->GetFrameScratchUsed(), 28672);
    mRender->EndFrame();  // a new submit frame starts empty
    EXPECT_EQ(mRender->GetFrameScratchUsed(), 0);
    EXPECT_TRUE(mRender->ReserveFrameScratch(0));
}

// ---- Mirror views ----

TEST_F(ModelDrawTest, MirrorViewsKeepTheirIdentifierAndTheHeaviest) {
    InitMirrorViews(2);
    const float identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    // In front of the camera, facing it; nearer mirrors weigh more.
    auto mirror = [](float distance, uint32_t identifier) {
        return tSceneMirror{{0.0f, 0.0f, distance}, {0.0f, 0.0f, -1.0f}, 2.0f, 2.0f, identifier};
    };
    const tSceneMirror far1 = mirror(40.0f, 1), far2 = mirror(40.0f, 2), nearer3 = mirror(10.0f, 3);
    const tSceneMirror again1 = mirror(20.0f, 1), behind = {{0.0f, 0.0f, 10.0f}, {0.0f, 0.0f, 1.0f}, 2, 2, 4};
    EXPECT_FALSE(mRender->AddMirrorView(&behind, identity));  // faces away: no weight
    EXPECT_TRUE(mRender->AddMirrorView(&far1, identity));
    EXPECT_TRUE(mRender->AddMirrorView(&far2, identity));
    EXPECT_TRUE(mRender->AddMirrorView(&again1, identity));  // identifier 1 takes its own record
    const tSceneMirror* found = nullptr;
    const float* matrix = nullptr;
    mRender->GetMirrorView(0, &found, &matrix);
    EXPECT_EQ(found, &again1);
    // Full: a heavier mirror takes the lightest record (far2); an equal one does not.
    const tSceneMirror equal5 = mirror(40.0f, 5);
    EXPECT_FALSE(mRender->AddMirrorView(&equal5, identity));
    EXPECT_TRUE(mRender->AddMirrorView(&nearer3, identity));
    mRender->GetMirrorView(1, &found, &matrix);
    EXPECT_EQ(found, &nearer3);
    // Records older than two renders are taken first, whatever their weight.
    for (int32_t i = 0; i < 3; ++i) mRender->AgeMirrorViews();
    EXPECT_EQ(mRender->CountMirrorViews(), 0);
    const tSceneMirror light = mirror(90.0f, 6);
    EXPECT_TRUE(mRender->AddMirrorView(&light, identity));
    EXPECT_EQ(mRender->CountMirrorViews(), 1);
    // The matrix places the mirror: moved behind the camera, the frustum culls it.
    cFrustum ahead;
    ahead.mNear = NEAR_DISTANCE;
    ahead.mFar = FAR_DISTANCE;
    ahead.mPlanes[cFrustum::PLANE_NEAR] = COORD4{0.0f, 0.0f, 1.0f, -1.0f};  // z >= 1
    for (uint32_t& flag : ahead.mCornerFlags[cFrustum::PLANE_NEAR]) flag = 1;
    mRender->SetFrustumOverride(&ahead);
    const float back[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -60.0f};
    const tSceneMirror placed = mirror(40.0f, 7);
    EXPECT_FALSE(mRender->AddMirrorView(&placed, back));
    EXPECT_TRUE(mRender->AddMirrorView(&placed, identity));
    mRender->SetFrustumOverride(nullptr);
}

}  // namespace
