// The guide arrow's draw: nothing while hidden; when shown, its marker drawn once through the dynamic
// renderer with the arrow's placement matrix, its colour and the final gamma, the caller's layer stack
// left as it was; and the marker read back from the GL device lying flat under a camera looking down.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "library/renderlib/common/commandbuffer.h"
#include "library/renderlib/common/dynamicrenderer.h"
#include "library/renderlib/common/renderdebugvariables.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/shaderconstantset.h"
#include "library/renderlib/testing/gltesting.h"
#include "library/renderlib/testing/rendertesting.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/testing/testsupport.h"
#include "platform/graphics/gldevice.h"
#include "platform/graphics/graphics.h"
#include "tools/renderdata/renderdata.h"
#include "tools/shaderbuild/shaderarchive.h"
#include "tools/shaderbuild/shaderbuild.h"

namespace {

constexpr int32_t WIDTH = 160;
constexpr int32_t HEIGHT = 120;
constexpr int32_t TARGET = 0;
constexpr float OFFSET = std::bit_cast<float>(0x3CD0144Fu);

// The render object on a display of the device chosen, with the sample shaders and "bullseye.qzt" in the
// working folder, and one render target of four layers on the back buffer.
class GuideArrowTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(rendertesting::BeginFrameTest(mFolder, mHeap, &mSavedFolder)); }
    void TearDown() override {
        gAfterEndOfSceneHook = nullptr;
        gFinalGamma = 1.0f;
        DestroyRenderObject();
        cSubmitRender::Instance().Clear();
        rendertesting::EndFrameTest(mSavedFolder);
    }
    // False (with the reason) when no device of the choice could be made.
    bool CreateRender(bool gl) {
        EXPECT_TRUE(renderdata::WriteSampleData("."));
        std::filesystem::copy_file("data/system/bullseye.qzt", "bullseye.qzt");
        shaderbuild::tShaderBuild build;
        EXPECT_TRUE(shaderbuild::BuildShaders(GM_SAMPLE_SHADERS_DIR, &build));
        EXPECT_TRUE(shaderbuild::WriteShaderArchives(".", build.mArchives));
        if (!CreateRenderObject()) return false;
        mRender = cDrawRender::DrawInstance();
        mRender->SetShaderArchiveNames(shaderbuild::gShaderArchiveNames);
        bool made = false;
        if (gl) {
            tDisplaySettings settings;
            settings.mWidth = WIDTH;
            settings.mHeight = HEIGHT;
            mRender->SetDisplaySettings(settings);
            made = mRender->InitDevice(WIDTH, HEIGHT, 0, 0, 0) &&
                   dynamic_cast<graphics::cGlDevice*>(mRender->GetDevice()) != nullptr;
        } else {
            made = rendertesting::InitNullDisplay(*mRender, WIDTH, HEIGHT);
        }
        if (!made) return false;
        EXPECT_TRUE(mRender->InitViewportPools(64, cSubmitRender::MAX_DRAW_NODES, 16, 64));
        mRender->InitRenderTarget(TARGET, 1, "guidearrow");
        mRender->SetViewportInfo(TARGET, 0, 4, "scene");
        mRender->SetRenderTargetInfo(TARGET, 0, -1);
        mRender->SetRenderTargetTexture(TARGET, -1);
        return true;
    }
    // The world matrix rows the draws from this command word on uploaded.
    std::vector<float> RecordedWorld(uint32_t from) const {
        cRenderCommandBuffer& buffer = *mRender->GetCommandBuffer();
        const uint32_t* words = buffer.GetSubmitBuffer();
        std::vector<float> rows;
        for (uint32_t at = from; at < buffer.GetWritePosition(); at += GetCommandLength(words[at]))
            if (CommandOpcode(words[at]) == SET_VS_CONST)
                if (const auto* values = static_cast<const float*>(ResolveCommandReference(words[at + 1], 48)))
                    rows.assign(values, values + 12);
        return rows;
    }
    // The constant as the last pushed set and the sets under it give it, or null.
    const COORD4* ConstantUnderLastSet(const char* name) const {
        const cShaderConstantSetStack* stack = mRender->GetShaderConstantSetStack();
        const int32_t index = mRender->GetShaderConstantNameRegistry()->FindConstantIndex(HashTextCrc(name));
        for (int32_t node = stack->GetNodeCount() - 1; node >= 0 && index != -1;) {
            const auto* entry = stack->GetNode(node);
            if (const cShaderConstantSet* set = stack->GetManager().GetSet(entry->mHandle))
                for (uint16_t i = 0; i < set->mCount; ++i)
                    if (set->mPairs[i].mConstant == index) return set->mPairs[i].mData;
            node = entry->mParent;
        }
        return nullptr;
    }

    testsupport::cTempFolder mFolder;
    testsupport::cTestHeap mHeap{8u << 20, "guide arrow heap"};
    std::filesystem::path mSavedFolder;
    cDrawRender* mRender = nullptr;
};

TEST_F(GuideArrowTest, AHiddenArrowDrawsNothing) {
    ASSERT_TRUE(CreateRender(false));
    mRender->BeginFrame(1.0f / 60.0f);
    ASSERT_TRUE(mRender->SetRenderPass(TARGET, 0, 1, 0, 0, 0, nullptr, nullptr));
    cGuideArrow arrow;
    ASSERT_NE(mRender->GetDynamicRenderer()->GetModel(arrow.GetModel()), nullptr);
    arrow.SetPosition(COORD3(1.0f, 2.0f, 3.0f));
    const int32_t nodes = mRender->GetDrawNodeCount();
    const int32_t sets = mRender->GetShaderConstantSetStack()->GetNodeCount();
    arrow.Draw();
    EXPECT_EQ(mRender->GetDrawNodeCount(), nodes);
    EXPECT_EQ(mRender->GetShaderConstantSetStack()->GetNodeCount(), sets);
    mRender->EndFrame();
}

TEST_F(GuideArrowTest, AShownArrowDrawsItsMarkerPlacedScaledRedAndUnderTheFinalGamma) {
    ASSERT_TRUE(CreateRender(false));
    mRender->BeginFrame(1.0f / 60.0f);
    ASSERT_TRUE(mRender->SetRenderPass(TARGET, 0, 1, 0, 0, 0, nullptr, nullptr));
    mRender->GetLayerStackTop().mSortKey = 0x55;
    const int32_t depth = mRender->GetLayerStackDepth();
    gFinalGamma = 2.2f;
    cGuideArrow arrow;
    arrow.SetVisible(true);
    arrow.SetPosition(COORD3(10.0f, 20.0f, 30.0f));
    arrow.mScale = 3.0f;

    const uint32_t from = mRender->GetCommandBuffer()->GetWritePosition();
    const int32_t nodes = mRender->GetDrawNodeCount();
    arrow.Draw();
    ASSERT_EQ(mRender->GetDrawNodeCount(), nodes + 1);
    const tDrawNode* node = mRender->GetViewportInfo(TARGET, 0)->mLastNode;
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(DrawNodeLayer(*node), static_cast<uint32_t>(cGuideArrow::MARKER_LAYER));
    EXPECT_EQ(DrawNodeSortKey(*node), cGuideArrow::MARKER_SORT_DEPTH);
    // Uniform scale 3: the square's x along -z, its y along the up vector x, its face along the
    // direction y; moved to the position and lifted by the offset.
    const float s = 3.0f;
    EXPECT_EQ(RecordedWorld(from), (std::vector<float>{0, s, 0, 10.0f,           //
                                                       0, 0, s, 20.0f + OFFSET,  //
                                                       -s, 0, 0, 30.0f}));
    EXPECT_FLOAT_EQ(OFFSET, 0.025400309f);
    const COORD4* colour = ConstantUnderLastSet("gDiffuseColour");
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(*colour, (COORD4{1.0f, 0.0f, 0.0f, 0.5f}));
    const COORD4* gamma = ConstantUnderLastSet("gFinalGammaParameters");
    ASSERT_NE(gamma, nullptr) << "the marker is drawn under the final gamma set";
    EXPECT_EQ(*gamma, (COORD4{2.2f, 0.0f, 0.0f, 0.0f}));
    // Both sets are popped, and the caller's layer and sort key are back.
    EXPECT_EQ(mRender->GetShaderConstantSetStack()->GetDepth(), 0);
    EXPECT_EQ(mRender->GetLayerStackDepth(), depth);
    EXPECT_EQ(mRender->GetLayerStackTop().mLayer, 1);
    EXPECT_EQ(mRender->GetLayerStackTop().mSortKey, 0x55u);
    mRender->EndFrame();
}

TEST_F(GuideArrowTest, AQuarterTurnOfTheHeadingTurnsTheMarkersUpVectorAboutTheVertical) {
    ASSERT_TRUE(CreateRender(false));
    mRender->BeginFrame(1.0f / 60.0f);
    ASSERT_TRUE(mRender->SetRenderPass(TARGET, 0, 1, 0, 0, 0, nullptr, nullptr));
    cGuideArrow arrow;
    arrow.SetVisible(true);
    arrow.SetPosition(COORD3(10.0f, 20.0f, 30.0f));
    arrow.mScale = 2.0f;
    arrow.SetHeading(1.5707964f);
    const uint32_t from = mRender->GetCommandBuffer()->GetWritePosition();
    arrow.Draw();
    // The up vector turns from +x to -z, so the square's x runs along -x; the face still looks up.
    const float s = 2.0f;
    const std::vector<float> expected{-s, 0, 0, 10.0f, 0, 0, s, 20.0f + OFFSET, 0, -s, 0, 30.0f};
    const std::vector<float> world = RecordedWorld(from);
    ASSERT_EQ(world.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(world[i], expected[i], 1e-5f) << i;
    mRender->EndFrame();
}

TEST_F(GuideArrowTest, FullStacksRefuseTheArrowsPushesAndLoseNothingOfTheCallers) {
    ASSERT_TRUE(CreateRender(false));
    cGuideArrow arrow;
    arrow.SetVisible(true);
    for (const bool layersFull : {true, false}) {
        SCOPED_TRACE(layersFull ? "layer stack full" : "constant set stack full");
        testsupport::cAssertRecorder::Clear();
        mRender->BeginFrame(1.0f / 60.0f);
        cShaderConstantSetStack& stack = *mRender->GetShaderConstantSetStack();
        ASSERT_TRUE(mRender->SetRenderPass(TARGET, 0, 1, 0, 0, 0, nullptr, nullptr));
        int32_t layers = 0;
        testing::internal::CaptureStdout();
        if (layersFull)
            while (mRender->PushLayer()) ++layers;
        testing::internal::GetCapturedStdout();
        mRender->GetLayerStackTop().mLayer = 2;
        mRender->GetLayerStackTop().mSortKey = 0x55;
        const int32_t depth = mRender->GetLayerStackDepth();
        // The caller's own set on top of a stack that takes no more.
        stack.BeginSet(__FILE__, __LINE__);
        const int32_t own = stack.EndSet();
        ASSERT_NE(own, -1);
        if (layersFull) {
            stack.Push(own, SCSID_SAMPLE);
        } else {
            while (stack.GetDepth() < stack.GetMaxDepth() - 1) stack.Push(own, SCSID_SAMPLE);
        }
        const int32_t sets = stack.GetDepth();
        const int32_t releases = stack.GetReleaseCount();
        arrow.Draw();
        // Nothing but the refused pushes themselves was reported; the caller's layer, sort key and sets
        // are as they were.
        for (const std::string& assertion : testsupport::cAssertRecorder::Take())
            EXPECT_EQ(assertion, "mStackDepth < mMaxStackDepth - 1");
        EXPECT_EQ(mRender->GetLayerStackDepth(), depth);
        EXPECT_EQ(mRender->GetLayerStackTop().mLayer, 2);
        EXPECT_EQ(mRender->GetLayerStackTop().mSortKey, 0x55u);
        EXPECT_EQ(stack.GetDepth(), sets);
        ASSERT_NE(stack.GetNode(stack.GetTopNode()), nullptr);
        EXPECT_EQ(stack.GetNode(stack.GetTopNode())->mHandle, own);
        // The arrow's own sets go with the frame, pushed or not; the caller's is not among them.
        EXPECT_EQ(stack.GetReleaseCount(), releases + 2);
        while (stack.GetDepth() > 0) stack.Pop(SCSID_SAMPLE);
        for (int32_t i = 0; i < layers; ++i) mRender->PopLayer();
        mRender->EndFrame();
    }
}

std::vector<uint32_t> gArrowReadBack;
const auto ReadArrowFrame = &rendertesting::ReadBackFrame<gArrowReadBack, WIDTH, HEIGHT>;

TEST_F(GuideArrowTest, TheArrowLiesFlatAtItsScaleOnTheGlDevice) {
    setenv("GALLIUM_DRIVER", "llvmpipe", 0);
    // Rasterise on the drawing thread: worker threads still running at exit raced the leak
    // checker's stop of the world, which then crashed after a passing test.
    setenv("LP_NUM_THREADS", "0", 0);
    graphics::SelectDevice(graphics::eDeviceChoice::Gl);
    if (!CreateRender(true)) {
        if (rendertesting::RunningUnderCi()) FAIL() << "no OpenGL 3.3 device for the guide arrow";
        GTEST_SKIP() << "no OpenGL 3.3 device here; the guide arrow is not checked";
    }
    mRender->SetRenderTargetClear(TARGET, true, true, COORD4{0.0f, 0.0f, 0.0f, 1.0f}, 1.0f);
    // A camera at the origin looking straight down (view z = -world y, view y = world z), and the arrow
    // one unit below it: a marker standing on edge would not show at all.
    const MATRIX44 projection = MATRIX44::MakePerspective(60.0f, static_cast<float>(WIDTH) / HEIGHT, 0.5f, 50.0f);
    const MATRIX44 view = MATRIX44::FromAxes(COORD3(1, 0, 0), COORD3(0, 0, -1), COORD3(0, 1, 0), COORD3());
    {
        cGuideArrow arrow;
        ASSERT_NE(arrow.GetTexture(), mRender->GetMissingTexture());
        arrow.SetVisible(true);
        arrow.SetPosition(COORD3(0.0f, -1.0f - OFFSET, 0.0f));
        arrow.mScale = 1.5f;
        gArrowReadBack.clear();
        for (int32_t frame = 0; frame < 3; ++frame) {
            if (frame == 2) gAfterEndOfSceneHook = ReadArrowFrame;
            mRender->BeginFrame(1.0f / 60.0f);
            // The camera of the marker's own layer, which its draw selects.
            ASSERT_TRUE(mRender->SetRenderPass(TARGET, 0, cGuideArrow::MARKER_LAYER, 0, 0, 0, nullptr, nullptr));
            *mRender->GetProjectionMatrix() = projection;
            *mRender->GetViewMatrix() = view;
            arrow.Draw();
            mRender->EndFrame();
        }
        gAfterEndOfSceneHook = nullptr;
    }
    ASSERT_EQ(gArrowReadBack.size(), static_cast<size_t>(WIDTH) * HEIGHT);
    auto red = [&](int32_t x, int32_t y) {
        return static_cast<int32_t>((gArrowReadBack[static_cast<size_t>(y) * WIDTH + x] >> 16) & 0xFFu);
    };
    auto others = [&](int32_t x, int32_t y) {
        return static_cast<int32_t>(gArrowReadBack[static_cast<size_t>(y) * WIDTH + x] & 0xFFFFu);
    };
    // The bullseye's disc has a radius of 0.2 x 1.5 = 0.3 at depth 1: 0.3 / tan(30 degrees) x 60 = 31 pixels.
    // Inside it the rings show tinted red at half strength; past it (and in the square's transparent
    // corners) the clear stays.
    const int32_t cx = WIDTH / 2, cy = HEIGHT / 2;
    int32_t lit = 0;
    for (int32_t d = -26; d <= 26; d += 2) {
        for (const auto& [x, y] : {std::pair{cx + d, cy}, std::pair{cx, cy + d}}) {
            EXPECT_GT(red(x, y), 40) << x << ", " << y;
            EXPECT_LE(red(x, y), 135) << x << ", " << y;
            EXPECT_LE(others(x, y), 0x0202) << x << ", " << y;
            ++lit;
        }
    }
    EXPECT_GT(lit, 0);
    for (int32_t d : {36, 45, 55}) {
        EXPECT_EQ(red(cx + d, cy), 0) << d;
        EXPECT_EQ(red(cx - d, cy), 0) << d;
        EXPECT_EQ(red(cx, cy + d), 0) << d;
        EXPECT_EQ(red(cx, cy - d), 0) << d;
    }
    EXPECT_EQ(red(cx + 26, cy + 26), 0) << "a corner of the square is transparent";
}

}  // namespace
