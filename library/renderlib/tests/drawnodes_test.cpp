// The draw side's node execution on the null device: reset masks between nodes, layer cameras, mirrored
// viewports and the frame dump of each node, asserted as device call sequences.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "library/renderlib/common/commandbuffer.h"
#include "library/renderlib/common/drawdescription.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/texturemanager.h"
#include "library/renderlib/pc/devicestatecache.h"
#include "library/renderlib/testing/rendertesting.h"
#include "library/systemlib/testing/testsupport.h"
#include "platform/graphics/graphics.h"
#include "tools/renderdata/renderdata.h"

namespace {

using graphics::eCall;
using graphics::tCall;

// Commands written straight into the submit half with nodes pointing at them; the frame's end hands
// both to the draw side, whose nodes the tests then run one by one or per viewport.
class DrawNodesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mObject.IsCreated());
        mRender = cDrawRender::DrawInstance();
        mRender->BeginFrame(0.0f);
        for (tLayerInfo& layer : mLayers) layer.Reset();
        mLayers[1].mViewMatrix.SetTranslation(COORD3{0.0f, 0.0f, 5.0f});
        mViewport.mLayers = mLayers;
        mViewport.mLayerCount = 2;
    }
    cCommandWriter& Writer() { return mRender->GetCommandBuffer()->GetWriter(); }
    // A node over the commands written since the last one (ended here), in submission order.
    void Node(uint32_t flags, uint32_t layer = 0) {
        Writer().End();
        mRender->PushDrawNode(MakeDrawNode(flags, 0, 0, layer, mNodes++, mStart));
        mStart = Writer().GetPosition();
    }
    void HandOver() {
        mRender->EndFrame();
        mRender->ResetDrawSideState();
        mRender->BeginDrawNodes();
        mViewport.mNodeCount = mRender->GetDrawSideNodeCount();
        Device().TakeCalls();
    }
    std::vector<tCall> Execute(int32_t n) {
        const tDrawNode& node = mRender->GetDrawSideNodes()[n];
        mRender->ExecuteNode(node, mViewport, static_cast<int32_t>(DrawNodeLayer(node)));
        return Device().TakeCalls();
    }
    graphics::cNullDevice& Device() { return mObject.Device(); }
    int32_t Texture(const char* name) {
        const std::vector<uint8_t> image = renderdata::QztBytes(
            renderdata::MakeTexture(renderdata::QZT_A8R8G8B8, 4, 4, renderdata::SolidPixels(4, 4, 0xFF000000u)));
        return mRender->CreateTextureFromFile(image.data(), image.size(), name, MAP_RENDER, 0, 0);
    }
    graphics::tObject Object(int32_t texture) { return mRender->GetTextureManager()->GetDeviceTexture(texture); }
    // (sampler, object) of every texture bind.
    static std::vector<std::pair<uint32_t, graphics::tObject>> Binds(const std::vector<tCall>& calls) {
        std::vector<std::pair<uint32_t, graphics::tObject>> binds;
        for (const tCall& call : calls)
            if (call.mCall == eCall::SetTexture) binds.emplace_back(call.mArguments[0], call.mObject);
        return binds;
    }
    static std::vector<uint32_t> Values(const std::vector<tCall>& calls, eCall which, uint32_t first) {
        std::vector<uint32_t> values;
        for (const tCall& call : calls)
            if (call.mCall == which && call.mArguments[0] == first) values.push_back(call.mArguments[1]);
        return values;
    }
    // c0-c3 hold the layer's projection x view.
    void ExpectCamera(const tLayerInfo& layer) {
        MATRIX44 product;
        MATRIX44::Multiply(*layer.mProjection, *layer.mView, product);
        for (uint32_t r = 0; r < 4; ++r) {
            float got[4];
            Device().GetVertexShaderConstant(r, got);
            for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(got[i], product.m[4 * r + i]) << r << "," << i;
        }
    }
    static int32_t Count(const std::vector<tCall>& calls, eCall which, uint32_t first) {
        return static_cast<int32_t>(Values(calls, which, first).size());
    }

    rendertesting::cNullRenderObject mObject;
    cDrawRender* mRender = nullptr;
    tLayerInfo mLayers[2];
    cViewportInfo mViewport;
    uint32_t mNodes = 0;
    uint32_t mStart = 0;
};

TEST_F(DrawNodesTest, EachNodePutsBackWhatThePreviousOneSetAndItDoesNot) {
    const int32_t a = Texture("a");
    const int32_t b = Texture("b");
    const uint32_t frequency = 3;
    // 1: samplers 0, 3 and 9 with stream 1's frequency and clip planes.
    Writer().Write(SET_TEXTURE, PackSlotHandle(0, a));
    Writer().Write(SET_TEXTURE, PackSlotHandle(3, b));
    Writer().Write(SET_TEXTURE, PackSlotHandle(9, a));
    Writer().Write(SET_STREAM_FREQ, 1, &frequency, 1);
    Writer().Write(SET_USER_CLIP_PLANES_ENABLED, 1);
    Node(0x209u | NODE_FLAG_CLIP_PLANES);
    // 2: the same textures in samplers 0 and 3 only.
    Writer().Write(SET_TEXTURE, PackSlotHandle(0, a));
    Writer().Write(SET_TEXTURE, PackSlotHandle(3, b));
    Node(0x9u);
    // 3: bit 31, another texture in sampler 0.
    Writer().Write(SET_TEXTURE, PackSlotHandle(0, b));
    Node(NODE_FLAG_RESET_ALL | 0x1u);
    // 4: nothing of its own after a bit-31 node.
    Node(0);
    HandOver();

    // The frame's first node resets everything, the default stencil included.
    const std::vector<tCall> first = Execute(0);
    EXPECT_GT(Count(first, eCall::SetRenderState, graphics::D3DRS_STENCILENABLE) +
                  Count(first, eCall::SetRenderState, graphics::D3DRS_STENCILFUNC),
              0);
    EXPECT_EQ(Binds(first), (std::vector<std::pair<uint32_t, graphics::tObject>>{
                                {0, Object(a)}, {3, Object(b)}, {9, Object(a)}}));

    // Sampler 3 keeps its texture without a call; sampler 9 stays bound; stream 1 (bit 9) and the clip
    // planes go back.
    const std::vector<tCall> second = Execute(1);
    EXPECT_TRUE(Binds(second).empty());
    std::vector<uint32_t> frequencies;
    for (const tCall& call : second)
        if (call.mCall == eCall::SetStreamSourceFreq) frequencies.push_back(call.mArguments[0] << 8 | call.mArguments[1]);
    EXPECT_EQ(frequencies, (std::vector<uint32_t>{1u << 8 | 1u}));
    EXPECT_EQ(Values(second, eCall::SetRenderState, graphics::D3DRS_CLIPPLANEENABLE), (std::vector<uint32_t>{0}));

    // Bit 31 resets every flagged state: samplers 0 and 3 are unbound before the node binds its own.
    EXPECT_EQ(Binds(Execute(2)),
              (std::vector<std::pair<uint32_t, graphics::tObject>>{{0, 0}, {3, 0}, {0, Object(b)}}));
    // And the node after it resets everything too.
    EXPECT_EQ(Binds(Execute(3)), (std::vector<std::pair<uint32_t, graphics::tObject>>{{0, 0}}));
    EXPECT_EQ(mRender->GetDeviceStateCache().mTextures[9], a);
}

TEST_F(DrawNodesTest, LayersBringTheirCamerasAndANodesOwnCameraIsPutBack) {
    COORD4* matrices = mRender->AllocateCOORD4s(8);
    ASSERT_NE(matrices, nullptr);
    const MATRIX44 identity;
    std::memcpy(matrices, identity.m, sizeof(identity.m));
    MATRIX44 moved;
    moved.SetTranslation(COORD3{7.0f, 0.0f, 0.0f});
    std::memcpy(matrices + 4, moved.m, sizeof(moved.m));
    const uint32_t camera[2] = {MakeCommandReference(matrices), MakeCommandReference(matrices + 4)};
    Node(0, 0);
    Writer().Write(SET_PROJ_VIEW, 0, camera, 2);
    Node(0, 0);
    Node(0, 0);
    Node(0, 1);
    HandOver();
    float c0[4];
    // The frame's first node resets bit 27 too: its layer's camera.
    EXPECT_EQ(Count(Execute(0), eCall::SetVertexShaderConstantF, 0), 1);
    // Its own camera; the next node in the same layer puts the layer's back.
    EXPECT_EQ(Count(Execute(1), eCall::SetVertexShaderConstantF, 0), 1);
    Device().GetVertexShaderConstant(0, c0);
    EXPECT_EQ(c0[3], 7.0f);
    EXPECT_EQ(Count(Execute(2), eCall::SetVertexShaderConstantF, 0), 1);
    ExpectCamera(mLayers[0]);

    // Through DrawNodes: a camera at each layer change besides the resets (2 + 1 + 1 + 1), the second
    // layer's last.
    mRender->BeginDrawNodes();
    mRender->DrawNodes(tRenderTargetInfo{}, mViewport);
    const std::vector<tCall> calls = Device().TakeCalls();
    EXPECT_EQ(Count(calls, eCall::SetVertexShaderConstantF, 0), 5);
    ExpectCamera(mLayers[1]);
}

TEST_F(DrawNodesTest, AMirroredViewportLeavesTheCullTableAsItWas) {
    const uint32_t culled = MakeDrawStateB(COMPARE_LESS, COMPARE_ALWAYS, 0);
    Writer().Write(SET_DRAW_STATE,
                   MakeDrawStateA(BLEND_MODE_OFF, BLEND_FACTOR_ONE, BLEND_FACTOR_ZERO, true, 0xF, CULL_CLOCKWISE),
                   &culled, 1);
    Node(0);
    HandOver();
    mViewport.mMirrored = 1;
    mRender->DrawNodes(tRenderTargetInfo{}, mViewport);
    const std::vector<tCall> calls = Device().TakeCalls();
    EXPECT_FALSE(mRender->GetDeviceSideStateCache().IsCullingFlipped());
    // Inside the viewport the clockwise mode went through the swapped table.
    const std::vector<uint32_t> culls = Values(calls, eCall::SetRenderState, graphics::D3DRS_CULLMODE);
    ASSERT_FALSE(culls.empty());
    EXPECT_NE(std::find(culls.begin(), culls.end(), 3u), culls.end());  // counter-clockwise
}

TEST_F(DrawNodesTest, ADumpedFramePrintsEveryNodeAndItsCommands) {
    testsupport::cTempFolder folder;
    const std::filesystem::path saved = std::filesystem::current_path();
    std::filesystem::current_path(folder.Path());
    Writer().Write(SET_BOUND_CONSTANT_SET_HANDLE, 4);
    Node(0);
    Node(0, 1);
    HandOver();
    ASSERT_TRUE(mRender->BeginFrameDump());
    mRender->DrawNodes(tRenderTargetInfo{}, mViewport);
    mRender->EndFrameDump();
    std::ifstream file("renderframedump_000.txt");
    std::stringstream text;
    text << file.rdbuf();
    std::filesystem::current_path(saved);
    const std::string dump = text.str();
    EXPECT_NE(dump.find("Layer 0"), std::string::npos);
    EXPECT_NE(dump.find("Layer 1"), std::string::npos);
    EXPECT_NE(dump.find("SET_BOUND_CONSTANT_SET_HANDLE"), std::string::npos);
}

}  // namespace
