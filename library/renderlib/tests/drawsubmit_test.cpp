/*
 * Checks what the submit side records for draws, clears and buffer fills, and how the recorded
 * nodes are ordered and handed over. The fixture selects a render pass, without which draws write
 * nothing; a test then sets state, draws, and decodes the words written into commands. A plain
 * draw writes a block of commands ending in a return, then a node that sets the draw's
 * surroundings and jumps back to the block. Settings and the draw description carry over from one
 * draw to the next. EndFrame passes the sorted nodes to the draw side, and the next BeginFrame
 * starts with an empty buffer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "library/renderlib/common/commandbuffer.h"
#include "library/renderlib/common/dynamictextureset.h"
#include "library/renderlib/common/renderdebugvariables.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/shaderconstantset.h"
#include "library/renderlib/testing/rendertesting.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/testing/testsupport.h"
#include "platform/graphics/graphics.h"

namespace {

using testsupport::cAssertRecorder;

// One decoded command: its word position, the opcode and argument split from its first word, and
// the words after it. mExtra leaves out the first word, so mExtra[0] is the second word of the
// command.
struct tCommand {
    uint32_t mAt = 0;
    uint32_t mOpcode = 0;
    uint32_t mArgument = 0;
    std::vector<uint32_t> mExtra;
};

constexpr uint32_t DRAW_A = 0xF80E;
constexpr uint32_t DRAW_B = 0x71;
constexpr int32_t SHADER = 0x1234ABCD;

// A fresh render object with render target 2 of two viewports of four layers, and the pass
// (2, 0, layer 0) selected.
class DrawSubmitTest : public ::testing::Test {
protected:
    // The order matters: the pools come first, then the target and its viewports, then the frame,
    // and the pass last, since it names a target, viewport and layer that must exist by then.
    void SetUp() override {
        cAssertRecorder::Clear();
        ASSERT_TRUE(mObject.IsCreated());
        mRender = cDrawRender::DrawInstance();
        ASSERT_TRUE(mRender->InitViewportPools(64, cSubmitRender::MAX_DRAW_NODES, 16, 64));
        mRender->InitRenderTarget(2, 2, "target");
        mRender->SetViewportInfo(2, 0, 4, "first");
        mRender->SetViewportInfo(2, 1, 4, "second");
        mRender->BeginFrame(0.0f);
        ASSERT_TRUE(mRender->SetRenderPass(2, 0, 0, 0, 0, 0, nullptr, nullptr));
    }
    void TearDown() override {
        gDrawVertexBuffers = true;
        cAssertRecorder::Clear();
    }

    cRenderCommandBuffer& Buffer() { return *mRender->GetCommandBuffer(); }
    // The position counts 32-bit words, not bytes, and is where the next command will go. Tests
    // keep it before a call to decode just what that call wrote.
    uint32_t Position() { return Buffer().GetWritePosition(); }
    // The submit half's commands from one word to another.
    std::vector<tCommand> Commands(uint32_t from, uint32_t to) {
        std::vector<tCommand> commands;
        const uint32_t* words = Buffer().GetSubmitBuffer();
        // The step comes from the command's own length, which includes its first word, so from
        // must be the start of a command. A start in the middle would read data as opcodes.
        for (uint32_t at = from; at < to;) {
            tCommand command;
            command.mAt = at;
            command.mOpcode = CommandOpcode(words[at]);
            command.mArgument = CommandArgument(words[at]);
            const uint32_t length = GetCommandLength(words[at]);
            command.mExtra.assign(words + at + 1, words + at + length);
            commands.push_back(command);
            at += length;
        }
        return commands;
    }
    static std::vector<uint32_t> Opcodes(const std::vector<tCommand>& commands) {
        std::vector<uint32_t> opcodes;
        for (const tCommand& command : commands) opcodes.push_back(command.mOpcode);
        return opcodes;
    }
    static int64_t CountOpcode(const std::vector<tCommand>& commands, uint32_t opcode) {
        return std::count_if(commands.begin(), commands.end(),
                             [opcode](const tCommand& command) { return command.mOpcode == opcode; });
    }
    // Draws a plain triangle list and keeps its node.
    const tDrawNode* Draw(int32_t attach = 0) {
        const int32_t before = mRender->GetDrawNodeCount();
        mRender->DrawPrimitives(PRIM_TRIANGLE_LIST, 0, 3, DRAW_A, DRAW_B, SHADER, 0, attach);
        if (mRender->GetDrawNodeCount() == before) return nullptr;
        return mRender->GetViewportInfo(2, mRender->GetCurrentViewportNumber())->mLastNode;
    }
    void SetLayer(int32_t layer, uint32_t sortKey) {
        // Changes the top entry of the layer stack in place without pushing, so it holds for the
        // draws that follow. The values go in uncut; the fields are cut when a node is made.
        mRender->GetLayerStackTop().mLayer = layer;
        mRender->GetLayerStackTop().mSortKey = sortKey;
    }

    // Built anew for each test, so nodes, settings and buffers do not carry over. mRender points
    // at the draw instance behind it and owns nothing.
    rendertesting::cNullRenderObject mObject;
    cDrawRender* mRender = nullptr;
};

TEST(DrawNodeKey, PacksFieldsAndSortsByTargetViewportLayerSortKeyAndPosition) {
    // The 28-bit sort key is split over the two key words. 0xABCDEF1 puts 0x2AF3 in the low 14
    // bits of the high word and 0x1EF1 in the top 14 bits of the low word, above the 18-bit word
    // offset.
    const tDrawNode node = MakeDrawNode(0x9, 84, 127, 15, 0xABCDEF1, 0x2FFFF);
    EXPECT_EQ(node.mKeyHigh, 84u << 25 | 127u << 18 | 15u << 14 | (0xABCDEF1u >> 14));
    EXPECT_EQ(node.mKeyLow, (0xABCDEF1u & 0x3FFFu) << 18 | 0x2FFFFu);
    EXPECT_EQ(DrawNodeRenderTarget(node), 84u);
    EXPECT_EQ(DrawNodeViewport(node), 127u);
    EXPECT_EQ(DrawNodeLayer(node), 15u);
    EXPECT_EQ(DrawNodeSortKey(node), 0xABCDEF1u);
    EXPECT_EQ(DrawNodeWordOffset(node), 0x2FFFFu);
    // Wide values are cut to their fields and never reach their neighbours.
    const tDrawNode wide = MakeDrawNode(0, 1, 2, 0x13, 0x1FFFFFFF, 0x40005);
    // The layer keeps four bits, 0x13 & 0xF = 3, and the offset 18 bits, 0x40005 & 0x3FFFF = 5.
    // The viewport is checked as well, because an uncut layer would spill into it.
    EXPECT_EQ(DrawNodeLayer(wide), 3u);
    EXPECT_EQ(DrawNodeSortKey(wide), 0xFFFFFFFu);
    EXPECT_EQ(DrawNodeWordOffset(wide), 5u);
    EXPECT_EQ(DrawNodeViewport(wide), 2u);

    struct tCase {
        tDrawNode mFirst;
        tDrawNode mSecond;
    };
    // In the last pair sort key 0x3FFF lies wholly in the low word and 0x4000 wholly in the high
    // word. Comparing the low words first would reverse them.
    const tCase cases[] = {
        {MakeDrawNode(0, 0, 0, 0, 0xFFFFFFF, 900), MakeDrawNode(0, 0, 0, 1, 0, 10)},  // layer before sort key
        {MakeDrawNode(0, 0, 0, 2, 77, 10), MakeDrawNode(0, 0, 0, 2, 77, 11)},         // equal keys: submission order
        {MakeDrawNode(0, 0, 3, 15, 0xFFFFFFF, 0), MakeDrawNode(0, 0, 4, 0, 0, 0)},    // viewport before layer
        {MakeDrawNode(0, 5, 127, 0, 0, 0), MakeDrawNode(0, 6, 0, 0, 0, 0)},           // target first
        {MakeDrawNode(0, 84, 0, 0, 0, 0), MakeDrawNode(0, 84, 0, 0, 1, 0)},           // top bit compares unsigned
        {MakeDrawNode(0, 0, 0, 0, 0x3FFF, 0), MakeDrawNode(0, 0, 0, 0, 0x4000, 0)},   // across the split
    };
    for (const tCase& test : cases) {
        // Both directions are checked, because a comparison that is true both ways cannot be used
        // for sorting.
        EXPECT_TRUE(DrawNodeBefore(test.mFirst, test.mSecond));
        EXPECT_FALSE(DrawNodeBefore(test.mSecond, test.mFirst));
    }
}

TEST(DrawState, DefaultAndFieldsPackAsTheStencilWordsSay) {
    const cDrawState fresh;
    // A fresh state has compare code 7 and full masks for both faces; the remaining fields, the
    // enable bit among them, are zero.
    EXPECT_EQ(fresh.mWords[0], 7u << 11);
    EXPECT_EQ(fresh.mWords[1], 7u << 1 | 255u << 13 | 255u << 21);
    EXPECT_EQ(fresh.mWords[2], 255u << 8 | 255u << 16);
    EXPECT_FALSE(fresh.IsEnabled());
    // The counter-clockwise face is spread over three words: its operations sit in word 0, its
    // compare in word 1 from bit 1, and its reference and masks in word 2.
    const cDrawState state(1, 2, 3, 4, 5, 0x80, 0x0F, 0xF0, 1, 6, 7, 1, 2, 9, 10, 11);
    EXPECT_EQ(state.mWords[0], 1u | 1u << 1 | 2u << 2 | 3u << 5 | 4u << 8 | 5u << 11 | 6u << 15 | 7u << 18 | 1u << 21);
    EXPECT_EQ(state.mWords[1], 2u << 1 | 0x80u << 5 | 0x0Fu << 13 | 0xF0u << 21);
    EXPECT_EQ(state.mWords[2], 9u | 10u << 8 | 11u << 16);
    EXPECT_TRUE(state.IsEnabled());
}

TEST_F(DrawSubmitTest, NodeCommandsFollowTheBlockInOrder) {
    cShaderConstantSetStack* stack = mRender->GetShaderConstantSetStack();
    // With a set pushed, the constant stack has a top node to record. The dynamic texture stack is
    // left empty so that the no-handle marker is seen too.
    stack->Push(mRender->GetShaderConstantSetManager()->AllocateHandle(), 0);
    // Streams 0 and 2 are bound with a gap between them; the unbound stream 1 must give no
    // command.
    mRender->SetStreamSource(0, 5);
    mRender->SetStreamSource(2, 6);
    mRender->SetTexture(0, 11);
    mRender->SetTextureState(0, 1);
    mRender->SetTexture(3, 12);
    mRender->SetTextureState(3, 2);
    mRender->SetVertexDeclaration(4);
    mRender->SetIndexBuffer(9);
    tDrawSubmitSettings& settings = mRender->GetDrawSubmitSettings();
    // The texture state override is left unset, so its word in the node will be all ones.
    settings.mTextureOverride = 20;
    settings.mDrawStateOverride[0] = 0x1234;
    settings.mDrawStateOverride[1] = 0x56;
    settings.mShaderVariantFlags = 0x40;
    // The first number ends up as the command's argument and the other two as its extra words, in
    // this order.
    ASSERT_TRUE(mRender->AddVertexOffsetOverride(0, 1, 100));
    ASSERT_TRUE(mRender->AddVertexOffsetOverride(1, 0, 7));
    const cDrawState stencil(1, 0, 0, 2, 2, 8, 255, 255, 0, 0, 0, 0, 7, 0, 255, 255);
    mRender->SetBaseDrawState(stencil.mWords[0], stencil.mWords[1], stencil.mWords[2]);
    const float plane1[4] = {1.0f, 0.0f, 0.0f, -2.0f};
    const float plane4[4] = {0.0f, 0.5f, 0.0f, 3.0f};
    // Plane 4 is set before plane 1, but the node lists them by index.
    mRender->SetUserClipPlane(4, plane4);
    mRender->SetUserClipPlane(1, plane1);
    // The draw tag keeps its low four bits in the shader context, so 0x13 is written as 3. The
    // context flag 5 becomes the single bit 9.
    mRender->SetDrawTag(0x13);
    mRender->SetShaderContextFlag(5);

    mRender->DrawIndexedPrimitives(PRIM_TRIANGLE_LIST, 10, 2, 30, 6, 36, DRAW_A, DRAW_B, SHADER, 2, 0);
    ASSERT_EQ(mRender->GetDrawNodeCount(), 1);
    const cViewportInfo* viewport = mRender->GetViewportInfo(2, 0);
    // Copied by value, so the checks below do not depend on the pool entry.
    const tDrawNode node = *viewport->mLastNode;
    EXPECT_EQ(viewport->mNodeCount, 1);

    const std::vector<tCommand> commands = Commands(0, Position());
    const std::vector<uint32_t> expected = {
        // the block
        SET_VERTEX_BUFFER, SET_VERTEX_BUFFER, SET_DRAW_STATE, SET_TEXTURE, SET_TEXTURE_STATE, SET_TEXTURE,
        SET_TEXTURE_STATE, SET_VERTEX_DECL, SET_INDEX_BUFFER, SET_SHADER_CONSTANT_STACK_NODE,
        SET_DYNAMIC_TEXTURE_STACK_NODE, SET_SHADER, CMD_DRAW_INDEXED, CMD_RET,
        // the node
        SET_VS_CONST, OVERRIDE_TEXTURE, OVERRIDE_DRAW_STATE, OVERRIDE_VB_OFFSET, OVERRIDE_VB_OFFSET, SET_SHADER_CONTEXT,
        SET_SHADER_CONSTANT_STACK_NODE, SET_DYNAMIC_TEXTURE_STACK_NODE, CMD_SET_STENCIL, SET_USER_CLIP_PLANE,
        SET_USER_CLIP_PLANE, SET_USER_CLIP_PLANES_ENABLED, CMD_REF_FAR};
    // Asserted because the checks below address commands by index: 0 to 13 are the block, 14 to 26
    // the node.
    ASSERT_EQ(Opcodes(commands), expected);
    EXPECT_EQ(commands[0].mArgument, PackSlotHandle(0, 5));
    EXPECT_EQ(commands[1].mArgument, PackSlotHandle(2, 6));
    // The draw-state override replaces the description's words.
    EXPECT_EQ(commands[2].mArgument, 0x1234u);
    EXPECT_EQ(commands[2].mExtra[0], 0x56u);
    // Slot 0 binds the override texture with the slot's own state (no override state).
    EXPECT_EQ(commands[3].mArgument, PackSlotHandle(0, 20));
    EXPECT_EQ(commands[4].mArgument, PackSlotHandle(0, 1));
    EXPECT_EQ(commands[5].mArgument, PackSlotHandle(3, 12));
    EXPECT_EQ(commands[6].mArgument, PackSlotHandle(3, 2));
    EXPECT_EQ(commands[7].mArgument, 4u);
    EXPECT_EQ(commands[8].mArgument, 9u);
    EXPECT_EQ(commands[9].mArgument, static_cast<uint32_t>(stack->GetTopNode()));
    // An empty stack writes its command with the no-handle marker instead of leaving the command
    // out.
    EXPECT_EQ(commands[10].mArgument, COMMAND_NO_HANDLE);
    // The argument is the shader pass given to the draw; the shader itself follows as an extra
    // word.
    EXPECT_EQ(commands[11].mArgument, 2u);
    EXPECT_EQ(commands[11].mExtra[0], static_cast<uint32_t>(SHADER));
    EXPECT_EQ(commands[12].mArgument, PRIM_TRIANGLE_LIST);
    EXPECT_EQ(commands[12].mExtra, (std::vector<uint32_t>{10, 2, 30, 6, 36}));
    // The node's constants: the identity's three rows from register 8.
    EXPECT_EQ(CommandFirstRegister(MakeCommand(0, commands[14].mArgument)), 8u);
    // Three registers of four floats are 48 bytes, the size asked for when the reference is
    // resolved below. No world matrices were given, so the identity is used.
    EXPECT_EQ(CommandRegisterCount(MakeCommand(0, commands[14].mArgument)), 3u);
    const float* identity = static_cast<const float*>(ResolveCommandReference(commands[14].mExtra[0], 48));
    ASSERT_NE(identity, nullptr);
    EXPECT_EQ(identity[0], 1.0f);
    EXPECT_EQ(identity[5], 1.0f);
    EXPECT_EQ(identity[10], 1.0f);
    EXPECT_EQ(commands[15].mArgument, 20u);
    EXPECT_EQ(commands[15].mExtra[0], 0xFFFFFFFFu);
    EXPECT_EQ(commands[17].mExtra, (std::vector<uint32_t>{1, 100}));
    EXPECT_EQ(commands[18].mArgument, 1u);
    EXPECT_EQ(commands[18].mExtra, (std::vector<uint32_t>{0, 7}));
    // The tag 3, the variant flags 0x40 and bit 9 together give 0x243.
    EXPECT_EQ(commands[19].mArgument, 3u | 0x40u | 1u << 9);
    EXPECT_EQ(commands[22].mArgument, stencil.mWords[0]);
    EXPECT_EQ(commands[22].mExtra, (std::vector<uint32_t>{stencil.mWords[1], stencil.mWords[2]}));
    EXPECT_EQ(commands[23].mArgument, 1u);
    EXPECT_EQ(commands[24].mArgument, 4u);
    float written[4];
    std::memcpy(written, commands[24].mExtra.data(), sizeof(written));
    EXPECT_EQ(std::vector<float>(written, written + 4), std::vector<float>(plane4, plane4 + 4));
    // One bit per plane: 1 << 1 | 1 << 4 = 0x12.
    EXPECT_EQ(commands[25].mArgument, 0x12u);
    // The jump goes back to word 0, where this draw's block begins.
    EXPECT_EQ(commands[26].mExtra[0], Buffer().GetSubmitReference(0));

    EXPECT_EQ(node.mFlags, 0x1u | 0x8u | NODE_FLAG_STENCIL | NODE_FLAG_CLIP_PLANES);
    EXPECT_EQ(DrawNodeRenderTarget(node), 2u);
    EXPECT_EQ(DrawNodeViewport(node), 0u);
    // The key names the node's first command, after the block. Running from the block's start
    // would skip the overrides and the stencil.
    EXPECT_EQ(DrawNodeWordOffset(node), commands[14].mAt);
    // Once a draw is finished the start mark moves up to the write position, ready for the next
    // one.
    EXPECT_EQ(Buffer().GetNodeStartPosition(), Position());

    // The node runs from its constants through the jump into the block, whose return ends it.
    graphics::cNullDevice device;
    cCommandExecutor executor(device);
    EXPECT_FALSE(executor.ExecuteNode(Buffer().GetSubmitReference(DrawNodeWordOffset(node))));
    EXPECT_FALSE(executor.Stopped());
    EXPECT_EQ(executor.GetConstantStackNode(), stack->GetTopNode());
    EXPECT_EQ(executor.GetVertexOffsetOverride(0, 1), -1);  // emptied after the node
    // Undoes the push at the top of the test.
    stack->Pop(0);
}

TEST_F(DrawSubmitTest, BoundSetsStencilAndBlockNodesDiffer) {
    const cDrawState stencil(1, 0, 0, 2, 2, 8, 255, 255, 0, 0, 0, 0, 7, 0, 255, 255);
    mRender->SetBaseDrawState(stencil.mWords[0], stencil.mWords[1], stencil.mWords[2]);
    tDrawSubmitSettings& settings = mRender->GetDrawSubmitSettings();
    settings.mTextureOverride = 20;
    settings.mBlockDrawStateOverride[0] = 0x77;
    settings.mBlockDrawStateOverride[1] = 0x88;
    // One layer is told to leave the stencil out. The two kinds of node below must answer this
    // differently.
    mRender->GetViewportInfo(2, 0)->mLayers[0].mNoStencil = 1;
    // A prebuilt block of another buffer: its entries, as a model's command list holds them.
    uint32_t block[8] = {};
    for (uint32_t& word : block) word = MakeCommand(CMD_NOP, 0);
    block[7] = MakeCommand(CMD_RET, 0);
    // A reference to the array can only be resolved while its memory is registered as a command
    // region, so this comes before MakeCommandReference.
    const int32_t region = RegisterCommandRegion(block, 8);
    tHWDrawInfo info;
    info.mNodeFlags = 0x3;
    info.mBlockNodeFlags = 0x40;
    info.mCommands = MakeCommandReference(block);
    // Entry 5 lies inside the eight words and is used by the second node alone; the first one
    // jumps to the start of the commands.
    info.mBlockEntry = 5;

    uint32_t start = Position();
    // The last argument is a bound constant set handle, 7 here. It adds a command and a node flag,
    // while -1 below adds neither.
    const tDrawNode* node = mRender->AddDrawNode(info, 0, 7);
    ASSERT_NE(node, nullptr);
    std::vector<tCommand> commands = Commands(start, Position());
    // No stencil in a no-stencil layer; the bound set and the texture override.
    EXPECT_EQ(Opcodes(commands),
              (std::vector<uint32_t>{OVERRIDE_TEXTURE, SET_SHADER_CONTEXT, SET_SHADER_CONSTANT_STACK_NODE,
                                     SET_DYNAMIC_TEXTURE_STACK_NODE, SET_BOUND_CONSTANT_SET_HANDLE, CMD_REF_FAR}));
    EXPECT_EQ(commands[4].mArgument, 7u);
    EXPECT_EQ(commands[5].mExtra[0], info.mCommands);
    // The flags of the draw info are kept and the bound-set flag is added. There is no stencil
    // flag, in line with the missing stencil command.
    EXPECT_EQ(node->mFlags, 0x3u | NODE_FLAG_BOUND_CONSTANT_SET);
    EXPECT_EQ(DrawNodeWordOffset(*node), start);

    start = Position();
    // The settings are unchanged since the first node, so the differences come from this call: it
    // reads the block's own override, flags and entry.
    node = mRender->AddDrawNodeForBlock(info, 0, -1);
    ASSERT_NE(node, nullptr);
    commands = Commands(start, Position());
    // No texture override, the block's draw-state override, the stencil whatever the layer says, and
    // the jump to the block entry.
    EXPECT_EQ(Opcodes(commands),
              (std::vector<uint32_t>{OVERRIDE_DRAW_STATE, SET_SHADER_CONTEXT, SET_SHADER_CONSTANT_STACK_NODE,
                                     SET_DYNAMIC_TEXTURE_STACK_NODE, CMD_SET_STENCIL, CMD_REF_FAR}));
    EXPECT_EQ(commands[0].mArgument, 0x77u);
    // References count in words, so entry 5 is the reference of the commands plus 5.
    EXPECT_EQ(commands[5].mExtra[0], info.mCommands + 5);
    EXPECT_EQ(node->mFlags, 0x40u | NODE_FLAG_STENCIL);

    // A block entry outside the block's commands is refused.
    info.mBlockEntry = 8;
    testing::internal::CaptureStdout();
    // The block has entries 0 to 7, so 8 is the first one past the end. The refusal returns null
    // and logs the entry.
    EXPECT_EQ(mRender->AddDrawNodeForBlock(info, 0, -1), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("block entry 8"), std::string::npos);
    // The region is a local array, so it must be unregistered before the test returns and the
    // memory goes away.
    UnregisterCommandRegion(region);
}

TEST_F(DrawSubmitTest, InstancedDrawsSetFrequenciesAndDepthBiasOnlyWhenNonZero) {
    mRender->SetStreamSource(0, 1);
    mRender->SetStreamSource(2, 3);
    mRender->SetIndexBuffer(4);
    // Offsets are indexed by stream, 0 to 3. Frequencies start at stream 1, so entry 1, the 5,
    // belongs to stream 2.
    const int32_t offsets[4] = {10, 0, 30, 0};
    const int32_t frequencies[3] = {0, 5, 0};
    // Set to a value that must not turn up: an instanced draw writes base vertex 0 whatever the
    // description holds.
    mRender->GetDrawDescription().mFirstVertex = 99;
    mRender->DrawInstancedIndexedPrimitives(PRIM_TRIANGLE_LIST, offsets, frequencies, 24, 36, 7, DRAW_A, DRAW_B, SHADER,
                                            0, 0);
    std::vector<tCommand> commands = Commands(0, Position());
    // With a zero bias the command is left out, not written with zeros.
    EXPECT_EQ(CountOpcode(commands, SET_DEPTH_BIAS), 0);
    ASSERT_GE(commands.size(), 4u);
    EXPECT_EQ(commands[0].mOpcode, SET_OFFSET_VERTEX_BUFFER);
    EXPECT_EQ(commands[0].mExtra[0], 10u);
    EXPECT_EQ(commands[1].mOpcode, SET_OFFSET_VERTEX_BUFFER);
    EXPECT_EQ(commands[1].mArgument, PackSlotHandle(2, 3));
    EXPECT_EQ(commands[1].mExtra[0], 30u);
    EXPECT_EQ(commands[2].mOpcode, SET_STREAM_FREQ);
    EXPECT_EQ(commands[2].mArgument, 0u);
    // Stream 0 carries the instance count 7 with Direct3D's indexed-data bit, 1 << 30.
    EXPECT_EQ(commands[2].mExtra[0], 7u | 0x40000000u);
    EXPECT_EQ(commands[3].mOpcode, SET_STREAM_FREQ);
    EXPECT_EQ(commands[3].mArgument, 2u);
    // Stream 2 carries its frequency 5 with the instance-data bit, the top bit.
    EXPECT_EQ(commands[3].mExtra[0], 5u | 0x80000000u);
    const auto draw =
        std::find_if(commands.begin(), commands.end(), [](const tCommand& c) { return c.mOpcode == CMD_DRAW_INDEXED; });
    ASSERT_NE(draw, commands.end());
    EXPECT_EQ(draw->mExtra, (std::vector<uint32_t>{0, 0, 24, 0, 36}));  // base vertex 0 for instances
    EXPECT_EQ(mRender->GetViewportInfo(2, 0)->mLastNode->mFlags, 0x100u | 0x400u);

    // A depth bias, and the global override that replaces it.
    const uint32_t start = Position();
    mRender->GetDrawDescription().mDepthBias = 0.25f;
    // One nonzero half of the override replaces the pair as a whole: the node gets 0 and 2, and
    // the description's 0.25 does not appear.
    mRender->GetDrawSubmitSettings().mDepthBiasOverride[1] = 2.0f;
    Draw();
    commands = Commands(start, Position());
    const auto bias =
        std::find_if(commands.begin(), commands.end(), [](const tCommand& c) { return c.mOpcode == SET_DEPTH_BIAS; });
    ASSERT_NE(bias, commands.end());
    // Floats are stored in the command words as raw bits, so they are copied back and not
    // converted.
    float values[2];
    std::memcpy(values, bias->mExtra.data(), sizeof(values));
    EXPECT_EQ(values[0], 0.0f);
    EXPECT_EQ(values[1], 2.0f);
    EXPECT_EQ(mRender->GetViewportInfo(2, 0)->mLastNode->mFlags & NODE_FLAG_DEPTH_BIAS, NODE_FLAG_DEPTH_BIAS);
    // The non-indexed call left no index buffer and no instances.
    EXPECT_EQ(mRender->GetDrawDescription().mIndexBuffer, -1);
    // The description is shared between draws. A count left over from the instanced draw would
    // otherwise reach this plain one.
    EXPECT_EQ(mRender->GetDrawDescription().mInstanceCount, 0);
}

TEST_F(DrawSubmitTest, LayersSortKeysAndAttachOrderTheNodes) {
    SetLayer(1, 0);
    const tDrawNode* late = Draw();
    // The largest 28-bit sort key. A node with it in layer 0 must still come before key 0 in layer
    // 1.
    SetLayer(0, 0xFFFFFFF);
    const tDrawNode* early = Draw();
    SetLayer(0, 0xFFFFFFF);
    const tDrawNode* same = Draw();
    ASSERT_TRUE(late && early && same);
    EXPECT_TRUE(DrawNodeBefore(*early, *late));  // layer 1 key 0 after all of layer 0
    EXPECT_TRUE(DrawNodeBefore(*early, *same));  // equal keys keep submission order
    // Attach 16 after a node of another layer: its own layer, that node's sort key.
    SetLayer(0, 500);
    // This draw is there only to be the last node, with sort key 500 in layer 0.
    Draw();
    SetLayer(3, 9);
    // The layer stack now says layer 3 and key 9. The attached node takes the layer from there but
    // 500 from the node before it.
    const tDrawNode* attached = Draw(cSubmitRender::ATTACH_TO_LAST_NODE);
    ASSERT_NE(attached, nullptr);
    EXPECT_EQ(DrawNodeLayer(*attached), 3u);
    EXPECT_EQ(DrawNodeSortKey(*attached), 500u);
    // Wide layer stack values are cut to their fields.
    SetLayer(17, 0x1FFFFFF5);
    // The layer is cut to four bits, 17 & 0xF = 1, and the key to 28, so 0x1FFFFFF5 becomes
    // 0xFFFFFF5. The target field beside them stays 2.
    const tDrawNode* wide = Draw();
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(DrawNodeLayer(*wide), 1u);
    EXPECT_EQ(DrawNodeSortKey(*wide), 0xFFFFFF5u);
    EXPECT_EQ(DrawNodeRenderTarget(*wide), 2u);

    // A particle emitter data node: layer 0, sort key 0, flags 0, before every draw of its viewport.
    const COORD3 values[4] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}};
    const uint32_t start = Position();
    // The layer stack still holds the wide values set above; the data node ignores them and takes
    // layer 0 and key 0.
    const tDrawNode* data = mRender->AddParticleEmitterDataNode(6, 3, 10, values, true);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->mFlags, 0u);
    EXPECT_EQ(DrawNodeLayer(*data), 0u);
    EXPECT_EQ(DrawNodeSortKey(*data), 0u);
    EXPECT_TRUE(DrawNodeBefore(*data, *early));
    const std::vector<tCommand> commands = Commands(start, Position());
    // The node is a single data command and a return. It has no block and no jump, unlike a draw.
    ASSERT_EQ(Opcodes(commands), (std::vector<uint32_t>{SET_PARTICLE_EMITTER_DATA, CMD_RET}));
    EXPECT_EQ(commands[0].mArgument, 3u);
    EXPECT_EQ(commands[0].mExtra[0], 10u);
    // The final argument, true, is carried as the top bit of the word that holds the 6.
    EXPECT_EQ(commands[0].mExtra[1], 6u | 0x80000000u);
    // The four vectors are copied into the command itself from the third extra word on, as twelve
    // floats, so the caller's array need not outlive the call.
    float element[12];
    std::memcpy(element, &commands[0].mExtra[2], sizeof(element));
    EXPECT_EQ(element[0], 1.0f);
    EXPECT_EQ(element[11], 12.0f);
}

TEST_F(DrawSubmitTest, TheDrawSideTakesTheFrameInKeyOrder) {
    const COORD3 values[4] = {};
    SetLayer(1, 0);
    // The nodes are copied because they are compared after EndFrame has moved the frame to the
    // draw side.
    const tDrawNode late = *Draw();
    SetLayer(0, 9);
    const tDrawNode first = *Draw();
    const tDrawNode second = *Draw();
    const tDrawNode data = *mRender->AddParticleEmitterDataNode(6, 0, 4, values, false);
    // Ends the frame, after which the draw side has the four nodes in sorted order.
    mRender->EndFrame();
    ASSERT_EQ(mRender->GetDrawSideNodeCount(), 4);
    const tDrawNode* sorted = mRender->GetDrawSideNodes();
    std::vector<uint32_t> offsets;
    for (int32_t i = 0; i < 4; ++i) offsets.push_back(DrawNodeWordOffset(sorted[i]));
    // Submitted as late, first, second, data. The data node has key 0 and leads; the two with key
    // 9 keep their order; the node of layer 1 comes last although it was recorded first.
    EXPECT_EQ(offsets, (std::vector<uint32_t>{DrawNodeWordOffset(data), DrawNodeWordOffset(first),
                                              DrawNodeWordOffset(second), DrawNodeWordOffset(late)}));
}

TEST_F(DrawSubmitTest, TextureOverrideWithEmptySlotZeroStillTravelsWithTheNode) {
    // Slot 0 stays empty throughout, so the block has nothing there to replace.
    mRender->GetDrawSubmitSettings().mTextureOverride = 20;
    mRender->GetDrawSubmitSettings().mTextureStateOverride = 3;
    mRender->SetTexture(2, 8);
    Draw();
    const std::vector<tCommand> commands = Commands(0, Position());
    std::vector<uint32_t> textures;
    for (const tCommand& command : commands)
        if (command.mOpcode == SET_TEXTURE) textures.push_back(command.mArgument);
    // The block binds slot 2 and writes nothing for the empty slot 0, not even the override
    // texture.
    EXPECT_EQ(textures, (std::vector<uint32_t>{PackSlotHandle(2, 8)}));
    const auto override =
        std::find_if(commands.begin(), commands.end(), [](const tCommand& c) { return c.mOpcode == OVERRIDE_TEXTURE; });
    ASSERT_NE(override, commands.end());
    EXPECT_EQ(override->mArgument, 20u);
    // Here a state override is set, so the second word holds 3 where it would otherwise be all
    // ones.
    EXPECT_EQ(override->mExtra[0], 3u);
    EXPECT_EQ(mRender->GetViewportInfo(2, 0)->mLastNode->mFlags, 0x4u);
}

TEST_F(DrawSubmitTest, RuntimePassCarriesItsIdAndTheContextOfTheBlock) {
    // The tag is cut to four bits, 0x1F & 0xF = 0xF. Its fifth bit must not be mistaken for bit 4,
    // which is set by its own switch.
    mRender->SetDrawTag(0x1F);
    mRender->SetShaderContextFlag(1);
    mRender->GetDrawSubmitSettings().mShaderContextBit4 = true;
    mRender->GetDrawSubmitSettings().mShaderContextBit14 = true;
    mRender->GetDrawSubmitSettings().mShaderVariantFlags = 0x1000;
    mRender->DrawPrimitivesRuntimePass(PRIM_TRIANGLE_STRIP, 4, 8, DRAW_A, DRAW_B, SHADER, 5, 0);
    const std::vector<tCommand> commands = Commands(0, Position());
    const auto runtime = std::find_if(commands.begin(), commands.end(),
                                      [](const tCommand& c) { return c.mOpcode == SET_SHADER_RUNTIME_PASS; });
    ASSERT_NE(runtime, commands.end());
    // In the block the context comes straight before the runtime pass. Its value is 0xF | 0x10 |
    // 0x200 = 0x21F.
    ASSERT_EQ((runtime - 1)->mOpcode, SET_SHADER_CONTEXT);
    // The block's context has the tag, bit 4 and the flag only; the node's has everything.
    EXPECT_EQ((runtime - 1)->mArgument, 0xFu | 0x10u | 1u << 9);
    EXPECT_EQ(runtime->mArgument, 5u);
    EXPECT_EQ(runtime->mExtra[0], static_cast<uint32_t>(SHADER));
    // The search starts behind the runtime pass, because a search from the beginning would find
    // the block's context again.
    const auto last =
        std::find_if(runtime + 1, commands.end(), [](const tCommand& c) { return c.mOpcode == SET_SHADER_CONTEXT; });
    ASSERT_NE(last, commands.end());
    // The node adds the variant flags and bit 14 to the block's value: 0x21F | 0x1000 | 0x4000 =
    // 0x521F.
    EXPECT_EQ(last->mArgument, 0xFu | 0x10u | 0x1000u | 1u << 9 | 1u << 14);
}

TEST_F(DrawSubmitTest, DrawsNeedATargetAndTheVertexBufferSwitch) {
    // The switch is global and is read at the time of the draw; TearDown turns it on again for the
    // tests that follow.
    gDrawVertexBuffers = false;
    Draw();
    mRender->DrawDynamicPrimitives(PRIM_POINT_LIST, 0, 1, DRAW_A, DRAW_B, SHADER, 0, 0);
    // Neither the plain nor the dynamic draw wrote a word, so a blocked draw does not leave a
    // block without a node.
    EXPECT_EQ(Position(), 0u);
    gDrawVertexBuffers = true;
    mRender->DrawDynamicPrimitives(PRIM_POINT_LIST, 0, 1, DRAW_A, DRAW_B, SHADER, 0, 0);
    EXPECT_EQ(mRender->GetDrawNodeCount(), 1);
    // A refused pass leaves no render target: nothing is written.
    testing::internal::CaptureStdout();
    // The viewport has four layers, so layer 9 is refused. The pass selected in SetUp does not
    // survive the refusal.
    EXPECT_FALSE(mRender->SetRenderPass(2, 0, 9, 0, 0, 0, nullptr, nullptr));
    testing::internal::GetCapturedStdout();
    const uint32_t before = Position();
    Draw();
    mRender->DrawIndexedPrimitives(PRIM_TRIANGLE_LIST, 0, 0, 3, 0, 3, DRAW_A, DRAW_B, SHADER, 0, 0);
    // Clears need a render target as well and report its absence with null.
    EXPECT_EQ(mRender->AddClearNode(true, true, false, COORD4{0, 0, 0, 1}), nullptr);
    EXPECT_EQ(Position(), before);
    EXPECT_EQ(mRender->GetDrawNodeCount(), 1);
}

TEST_F(DrawSubmitTest, BadSlotsStreamsPlanesAndTheThirtyThirdOffsetAreRefused) {
    testing::internal::CaptureStdout();
    // The slots just outside the range are tried: textures run from 0 to 15, streams from 0 to 3
    // and clip planes from 0 to 5.
    mRender->SetTexture(16, 3);
    mRender->SetTextureState(-1, 3);
    mRender->SetStreamSource(4, 3);
    const float plane[4] = {1, 2, 3, 4};
    mRender->SetUserClipPlane(6, plane);
    mRender->DisableUserClipPlane(-1);
    EXPECT_FALSE(mRender->EmitDynamicTextureAndState(16, 0x1234, 2));
    // Fills the list of pending offsets to its 32 entries; the next one is refused and the count
    // stays at 32.
    for (int32_t i = 0; i < 32; ++i) EXPECT_TRUE(mRender->AddVertexOffsetOverride(i % 4, i % 4, i));
    EXPECT_FALSE(mRender->AddVertexOffsetOverride(0, 0, 0));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("SetTexture: index 16"), std::string::npos);
    EXPECT_NE(log.find("SetStreamSource: index 4"), std::string::npos);
    EXPECT_NE(log.find("SetUserClipPlane: index 6"), std::string::npos);
    EXPECT_NE(log.find("32 offsets are pending"), std::string::npos);
    EXPECT_EQ(mRender->GetDrawSubmitSettings().mVertexOffsetCount, 32);
    EXPECT_EQ(mRender->GetDrawSubmitSettings().mClipPlaneMask, 0u);
    const tDrawDescription& description = mRender->GetDrawDescription();
    // The refused calls must leave the slots empty, at -1, and not spill into a neighbouring
    // field.
    for (int32_t i = 0; i < tDrawDescription::NUM_SAMPLERS; ++i) EXPECT_EQ(description.mTextures[i], -1);
    for (int32_t i = 0; i < tDrawDescription::NUM_STREAMS; ++i) EXPECT_EQ(description.mVertexBuffers[i], -1);
    // Planes switch on and off by their bits.
    mRender->SetUserClipPlane(5, plane);
    mRender->SetUserClipPlane(0, plane);
    // Bits 5 and 0 were set, giving 0x21; removing bit 5 leaves 1.
    mRender->DisableUserClipPlane(5);
    EXPECT_EQ(mRender->GetDrawSubmitSettings().mClipPlaneMask, 1u);
}

TEST_F(DrawSubmitTest, OutOfDrawNodesLogsEachRefusedDraw) {
    // A clear node needs few words, so the node pool runs out here and not the command buffer.
    for (int32_t i = 0; i < cSubmitRender::MAX_DRAW_NODES; ++i)
        ASSERT_NE(mRender->AddClearNode(false, true, false, COORD4{0, 0, 0, 1}), nullptr) << i;
    testing::internal::CaptureStdout();
    EXPECT_EQ(Draw(), nullptr);
    EXPECT_EQ(Draw(), nullptr);
    const std::string log = testing::internal::GetCapturedStdout();
    const std::string message = "Out of draw nodes on rendertarget 2, viewport 0\n";
    const size_t first = log.find(message);
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(log.find(message, first + 1), std::string::npos);
    // One assertion per refused draw, in step with the two log lines. A full command buffer is
    // different and is logged once a frame.
    EXPECT_EQ(cAssertRecorder::Count(), 2u);
    EXPECT_TRUE(cAssertRecorder::Saw("Out of draw nodes"));
    EXPECT_EQ(mRender->GetDrawNodeCount(), cSubmitRender::MAX_DRAW_NODES);
    EXPECT_EQ(mRender->GetViewportInfo(2, 0)->mNodeCount, cSubmitRender::MAX_DRAW_NODES);
}

// The buffer is bounded from both sides: long enough for a full pool of plain draws, yet no longer
// than the 18-bit offset in a node key can address. Beyond that an offset would wrap and name an
// earlier word, as 0x40005 reads back as 5.
TEST_F(DrawSubmitTest, AFrameHoldsTheWholeNodePoolOfTheSmallestDraws) {
    // The node pool sizes a frame: its command buffer must not fill before the pool does.
    testing::internal::CaptureStdout();
    int32_t drawn = 0;
    // A refused draw returns null and is not counted, so the total equals the pool size only if
    // each draw succeeded.
    for (int32_t i = 0; i < cSubmitRender::MAX_DRAW_NODES; ++i) drawn += Draw() != nullptr ? 1 : 0;
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(drawn, cSubmitRender::MAX_DRAW_NODES);
    EXPECT_EQ(log.find("Command buffer full"), std::string::npos);
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
    // And every node's commands still start where a node key can name them.
    EXPECT_LE(Buffer().GetWords(), DRAW_NODE_WORD_OFFSET_LIMIT);
}

TEST_F(DrawSubmitTest, AFullCommandBufferDropsWholeDrawsLoggedOnceAFrame) {
    // Draws of sixteen textures fill the buffer before the node pool runs out.
    auto fill = [&] {
        // Sets up draws with one stream and sixteen textures, draws until the pool's count is
        // tried, and returns how many succeeded. The output is captured for the whole run so that
        // log lines can be counted.
        mRender->SetStreamSource(0, 1);
        for (int32_t slot = 0; slot < tDrawDescription::NUM_SAMPLERS; ++slot) mRender->SetTexture(slot, 1);
        testing::internal::CaptureStdout();
        int32_t drawn = 0;
        for (int32_t i = 0; i < cSubmitRender::MAX_DRAW_NODES; ++i) drawn += Draw() != nullptr ? 1 : 0;
        // Writers that take no reservation meet the same full buffer and say nothing more.
        mRender->SetSceneTexture(31);
        // A draw that does not fit is dropped whole and can leave some words free. Two hundred
        // small writes use those up and then meet the full buffer themselves.
        for (int32_t i = 0; i < 200; ++i) mRender->EmitSceneTexture();
        // No scene texture again, so the next fill starts under the same conditions.
        mRender->SetSceneTexture(-1);
        EXPECT_EQ(Draw(), nullptr);
        const std::string log = testing::internal::GetCapturedStdout();
        const std::string message = "Command buffer full";
        const size_t first = log.find(message);
        EXPECT_NE(first, std::string::npos);
        // A second search from just behind the first match finds nothing: the many refusals share
        // one message.
        EXPECT_EQ(log.find(message, first + 1), std::string::npos) << log;
        return drawn;
    };
    const int32_t drawn = fill();
    EXPECT_GT(drawn, 0);
    // Fewer draws than the pool holds shows that the buffer was the limit in this test.
    EXPECT_LT(drawn, cSubmitRender::MAX_DRAW_NODES);
    EXPECT_EQ(mRender->GetDrawNodeCount(), drawn);
    // Every node's commands end at the next node's start: nothing half-written is left behind.
    const std::vector<tCommand> commands = Commands(0, Buffer().GetNodeStartPosition());
    // Decoding stops at the node start mark, because the scene texture commands written outside a
    // draw may lie beyond it. The last command before the mark is a node's jump.
    EXPECT_EQ(commands.back().mOpcode, CMD_REF_FAR);
    // A plain draw has one return, at the end of its block, so the count of returns equals the
    // count of complete draws.
    EXPECT_EQ(CountOpcode(commands, CMD_RET), drawn);
    // The next frame starts with an empty buffer and logs once again when it fills.
    mRender->EndFrame();
    mRender->BeginFrame(0.0f);
    EXPECT_EQ(Position(), 0u);
    EXPECT_EQ(Buffer().GetNodeStartPosition(), 0u);
    // The pass has to be selected again in the new frame before draws are accepted.
    ASSERT_TRUE(mRender->SetRenderPass(2, 0, 0, 0, 0, 0, nullptr, nullptr));
    // The same draws cost the same words, so the second frame must hold exactly as many. Fewer
    // would mean that words of the first frame were still taking up room.
    EXPECT_EQ(fill(), drawn);
}

TEST_F(DrawSubmitTest, ClearNodesAndTheOneShotDepthClear) {
    SetLayer(2, 40);
    // The three switches become bits 0, 1 and 2 of the argument: true, false, true gives 1 | 4 =
    // 5.
    const tDrawNode* node = mRender->AddClearNode(true, false, true, COORD4{1.0f, 0.5f, 0.0f, 1.0f});
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(DrawNodeLayer(*node), 2u);
    EXPECT_EQ(DrawNodeSortKey(*node), 40u);
    std::vector<tCommand> commands = Commands(0, Position());
    ASSERT_EQ(Opcodes(commands), (std::vector<uint32_t>{CMD_CLEAR, CMD_RET}));
    EXPECT_EQ(commands[0].mArgument, 5u);
    // The colour is packed as alpha, red, green, blue. The half is cut and not rounded up: 0.5 *
    // 255 = 127.5 gives 0x7F.
    EXPECT_EQ(commands[0].mExtra[0], 0xFFFF7F00u);

    // Without the flag nothing happens; with it one depth clear at the given layer and key.
    mRender->ClearDepthOnce(3, 77);
    // The flag is not set yet, so the call added no node.
    EXPECT_EQ(mRender->GetDrawNodeCount(), 1);
    mRender->GetDrawSubmitSettings().mClearDepthOnce = true;
    const int32_t depth = mRender->GetLayerStackDepth();
    const uint32_t start = Position();
    mRender->ClearDepthOnce(3, 77);
    EXPECT_FALSE(mRender->GetDrawSubmitSettings().mClearDepthOnce);
    // The clear uses layer 3 and key 77 for itself, and afterwards the stack has its old depth and
    // its old top, layer 2.
    EXPECT_EQ(mRender->GetLayerStackDepth(), depth);
    EXPECT_EQ(mRender->GetLayerStackTop().mLayer, 2);
    ASSERT_EQ(mRender->GetDrawNodeCount(), 2);
    const tDrawNode& clear = *mRender->GetViewportInfo(2, 0)->mLastNode;
    EXPECT_EQ(DrawNodeLayer(clear), 3u);
    EXPECT_EQ(DrawNodeSortKey(clear), 77u);
    commands = Commands(start, Position());
    // Bit 1 alone is the depth clear; colour and stencil are left as they are.
    EXPECT_EQ(commands[0].mArgument, 2u);
    EXPECT_EQ(commands[0].mExtra[0], 0xFF000000u);
    mRender->ClearDepthOnce(3, 77);
    // The first call took the flag back, so repeating it adds nothing until the flag is set again.
    EXPECT_EQ(mRender->GetDrawNodeCount(), 2);
}

TEST_F(DrawSubmitTest, SceneTextureAndDynamicBufferWriters) {
    // With no scene texture set, the call writes no words at all.
    mRender->EmitSceneTexture();
    EXPECT_EQ(Position(), 0u);
    mRender->SetSceneTexture(31);
    mRender->GetDrawSubmitSettings().mTextureOverride = 20;  // slot 0 only: the scene texture keeps its own
    mRender->EmitSceneTexture();
    std::vector<tCommand> commands = Commands(0, Position());
    ASSERT_EQ(Opcodes(commands), (std::vector<uint32_t>{SET_TEXTURE, SET_TEXTURE_STATE}));
    // The scene texture goes to slot 7 with state 2, and its handle is 31 although the override
    // says 20.
    EXPECT_EQ(commands[0].mArgument, PackSlotHandle(7, 31));
    EXPECT_EQ(commands[1].mArgument, PackSlotHandle(7, 2));

    // Sixty-four bytes of frame memory. It lies in a registered region, which the fills need in
    // order to store a reference to it.
    COORD4* frame = mRender->AllocateCOORD4s(4);
    ASSERT_NE(frame, nullptr);
    uint32_t start = Position();
    EXPECT_TRUE(mRender->FillDynamicVertexBuffer(3, frame, 64));
    EXPECT_TRUE(mRender->FillDynamicIndexBuffer(4, frame, 32));
    // Starting one vector in leaves three of the four, or 48 bytes, so the source stays inside the
    // allocation.
    EXPECT_TRUE(mRender->AddToDynamicVertexBuffer(5, 128, frame + 1, 48));
    EXPECT_TRUE(mRender->CopyDynamicVertexBuffer(6, 7, 16, 96));
    mRender->SetTexture(2, 9);
    EXPECT_TRUE(mRender->EmitDynamicTextureAndState(2, 0xCAFE, 3));
    // Writing the dynamic texture empties slot 2 of the description. Handle 9 would otherwise be
    // bound over it by the next draw's block.
    EXPECT_EQ(mRender->GetDrawDescription().mTextures[2], -1);
    commands = Commands(start, Position());
    ASSERT_EQ(Opcodes(commands), (std::vector<uint32_t>{FILL_DYNAMIC_VERTEX_BUFFER, FILL_DYNAMIC_INDEX_BUFFER,
                                                        ADD_TO_DYNAMIC_VERTEX_BUFFER, COPY_DYNAMIC_VERTEX_BUFFER,
                                                        SET_DYNAMIC_TEXTURE_AND_STATE}));
    EXPECT_EQ(commands[0].mArgument, 3u);
    EXPECT_EQ(commands[0].mExtra[0], 64u);
    // The command stores a reference to the bytes and not a copy, so the frame memory has to stay
    // unchanged until the command has run.
    EXPECT_EQ(ResolveCommandReference(commands[0].mExtra[1], 64), frame);
    EXPECT_EQ(commands[2].mExtra[0], 128u);
    EXPECT_EQ(commands[2].mExtra[1], 48u);
    EXPECT_EQ(ResolveCommandReference(commands[2].mExtra[2], 48), frame + 1);
    EXPECT_EQ(commands[3].mArgument, 6u);
    EXPECT_EQ(commands[3].mExtra, (std::vector<uint32_t>{7, 16, 96}));
    EXPECT_EQ(commands[4].mArgument, 2u);
    EXPECT_EQ(commands[4].mExtra, (std::vector<uint32_t>{0xCAFE, 3}));

    // Bytes outside every registered region, or running past one, are refused before a word is written.
    uint8_t outside[64] = {};
    start = Position();
    testing::internal::CaptureStdout();
    EXPECT_FALSE(mRender->FillDynamicVertexBuffer(3, outside, 64));
    // Points at the last vector of the pool and asks for 32 bytes, of which 16 lie past the end. A
    // check of the start address alone would let this through.
    EXPECT_FALSE(mRender->AddToDynamicVertexBuffer(3, 0, frame + mRender->GetMaxCOORD4s() - 1, 32));
    testing::internal::GetCapturedStdout();
    // The position has not moved, so the check comes before the first word and no half command is
    // left.
    EXPECT_EQ(Position(), start);
    cAssertRecorder::Clear();
}

TEST_F(DrawSubmitTest, VertexConstantsPointAtTheMatricesOrTheIdentity) {
    COORD4* matrices = mRender->AllocateCOORD4s(6);
    ASSERT_NE(matrices, nullptr);
    COORD4* second = mRender->AllocateCOORD4s(4);
    // The second matrix is written only while this setting is on; the draw at the end of the test
    // turns it off.
    mRender->GetDrawSubmitSettings().mEmitSecondMatrix = true;
    EXPECT_TRUE(mRender->EmitVSConstants(0, matrices, 2, second));
    // Without matrices the identity is used for both commands.
    EXPECT_TRUE(mRender->EmitVSConstants(0, nullptr, 0, nullptr));
    // A first argument of 1 succeeds but writes nothing, so four commands are expected in total.
    EXPECT_TRUE(mRender->EmitVSConstants(1, matrices, 2, second));  // skipped
    const std::vector<tCommand> commands = Commands(0, Position());
    ASSERT_EQ(commands.size(), 4u);
    // Two matrices of three rows fill six registers from register 8, or 96 bytes. The second
    // matrix takes four registers from register 4, or 64 bytes.
    EXPECT_EQ(commands[0].mArgument, PackRegisters(8, 6));
    EXPECT_EQ(ResolveCommandReference(commands[0].mExtra[0], 96), matrices);
    EXPECT_EQ(commands[1].mArgument, PackRegisters(4, 4));
    EXPECT_EQ(ResolveCommandReference(commands[1].mExtra[0], 64), second);
    EXPECT_EQ(commands[2].mArgument, PackRegisters(8, 3));
    EXPECT_EQ(commands[3].mArgument, PackRegisters(4, 4));
    // The missing second matrix: the identity's three rows and a zero row.
    const float* block = static_cast<const float*>(ResolveCommandReference(commands[3].mExtra[0], 64));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::vector<float>(block, block + 16),
              (std::vector<float>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}));
    // Both commands point at one shared block: the first reads its three identity rows, the second
    // the zero row behind them as well.
    EXPECT_EQ(commands[2].mExtra[0], commands[3].mExtra[0]);

    // A draw's world matrices reach its node.
    mRender->GetDrawSubmitSettings().mEmitSecondMatrix = false;
    mRender->GetDrawDescription().mWorldMatrices = matrices;
    mRender->GetDrawDescription().mWorldMatrixCount = 2;
    const tDrawNode* node = Draw();
    // The constants are the first command of a node, so the word at the node's offset can be
    // checked directly.
    ASSERT_NE(node, nullptr);
    const uint32_t* words = Buffer().GetSubmitBuffer() + DrawNodeWordOffset(*node);
    EXPECT_EQ(words[0], MakeCommand(SET_VS_CONST, PackRegisters(8, 6)));
    EXPECT_EQ(ResolveCommandReference(words[1], 96), matrices);
}

TEST_F(DrawSubmitTest, TempVertexBufferRequestsFillThePoolOfTheSubmitParity) {
    // Gives a vertex size of 32 plus the pass for SHADER and 0 for other shaders.
    mRender->SetShaderVertexSizeLookup([](int32_t shader, int32_t pass) { return shader == SHADER ? 32 + pass : 0; });
    const int32_t parity = mRender->GetFrameParity();
    // The return value is the index in the pool of the current frame parity, counted from 0.
    EXPECT_EQ(mRender->RequestDrawThreadTempVertexBuffer(11, SHADER, 2, 21, 22, 23), 0);
    // The lookup gives size 0 for shader 5, and the request still takes an entry.
    EXPECT_EQ(mRender->RequestDrawThreadTempVertexBuffer(12, 5, 0, 0, 0, 0), 1);
    const uint32_t* record = mRender->GetDrawThreadTempVertexBufferRequest(parity, 0);
    ASSERT_NE(record, nullptr);
    // The second word is the looked-up size, 32 + 2 = 34, in place of the shader and pass that
    // were given. The sixth starts as all ones.
    EXPECT_EQ(std::vector<uint32_t>(record, record + 6), (std::vector<uint32_t>{11, 34, 21, 22, 23, 0xFFFFFFFFu}));
    // Entries 0 and 1 are taken, so this fills the pool up to its last index, 127.
    for (int32_t i = 2; i < 128; ++i) EXPECT_EQ(mRender->RequestDrawThreadTempVertexBuffer(0, 0, 0, 0, 0, 0), i);
    // The 129th: asserted, -1, nothing written past the pool.
    EXPECT_EQ(mRender->RequestDrawThreadTempVertexBuffer(0, 0, 0, 0, 0, 0), -1);
    EXPECT_TRUE(cAssertRecorder::Saw("mDrawThreadTempVertexBufferRequestPoolCounts"));
    // The count stays at 128 after the refusal; counting on would make readers walk past the pool.
    EXPECT_EQ(mRender->GetDrawThreadTempVertexBufferRequestCount(parity), 128);
    // The next frame's pool is the other parity's, empty.
    mRender->EndFrame();
    EXPECT_NE(mRender->GetFrameParity(), parity);
    EXPECT_EQ(mRender->GetDrawThreadTempVertexBufferRequestCount(mRender->GetFrameParity()), 0);
    // The pool of the ended frame keeps its requests while the new frame counts from 0 in the
    // other one.
    EXPECT_EQ(mRender->GetDrawThreadTempVertexBufferRequestCount(parity), 128);
    EXPECT_EQ(mRender->RequestDrawThreadTempVertexBuffer(0, 0, 0, 0, 0, 0), 0);
    mRender->SetShaderVertexSizeLookup(nullptr);
}

TEST_F(DrawSubmitTest, DrawNodeInfoHashesTheStripCommandsUpToItsDraw) {
    // A strip's command list: buffers, textures and a shader before the draw; CMD_END does not stop the
    // walk, and what follows the draw is not read.
    uint32_t list[24] = {};
    // The positions of the commands are kept while the list is built, so that the expected hashes
    // can be taken from exactly those words.
    uint32_t n = 0;
    const uint32_t vertexBuffer = n;
    list[n++] = MakeCommand(SET_VERTEX_BUFFER, PackSlotHandle(0, 4));
    const uint32_t offsetBuffer = n;
    list[n++] = MakeCommand(SET_OFFSET_VERTEX_BUFFER, PackSlotHandle(2, 5));
    list[n++] = 12;
    const uint32_t texture = n;
    list[n++] = MakeCommand(SET_TEXTURE, PackSlotHandle(1, 7));
    list[n++] = MakeCommand(CMD_END, 0);
    const uint32_t shader = n;
    list[n++] = MakeCommand(SET_SHADER, 3);
    list[n++] = 0xABCDu;
    const uint32_t indexBuffer = n;
    list[n++] = MakeCommand(SET_INDEX_BUFFER, 2);
    list[n++] = MakeCommand(CMD_DRAW_INDEXED, PRIM_TRIANGLE_LIST);
    for (int32_t i = 0; i < 5; ++i) list[n++] = 1;
    // Slot 2 must affect neither the texture hash nor the expected values below, because the walk
    // ends at the draw.
    list[n++] = MakeCommand(SET_TEXTURE, PackSlotHandle(2, 9));  // after the draw
    list[n++] = MakeCommand(CMD_RET, 0);
    const int32_t region = RegisterCommandRegion(list, n);
    ASSERT_GE(region, 0);
    tHWDrawInfo drawInfo;
    // Bit 12 of the node flags is what Init reports as mTranslucent.
    drawInfo.mNodeFlags = 1u << 12;
    drawInfo.mCommands = MakeCommandReference(list);
    drawInfo.mBlockEntry = n - 1;
    // Init takes the material index from entry 0, the first node matrix from entry 3 and the
    // matrix count from entry 4: here 2, 5 and 3.
    const int32_t strip[7] = {2, 0, 0, 5, 3, 0, static_cast<int32_t>(n - 1)};
    tDrawNodeInfo info;
    ASSERT_TRUE(info.Init(8, 9, drawInfo, strip, 0));

    // Chains the checksum over the listed commands, each result being the start value for the
    // next. The order of the commands therefore matters, and their extra words count too.
    auto hash = [&](std::initializer_list<std::pair<uint32_t, uint32_t>> commands) {
        uint32_t value = 0;
        for (const auto& [at, words] : commands)
            value = ComputeCrcBits(list + at, words * 4u, value, HASH_CRC_POLYNOMIAL);
        return value;
    };
    // The plain, offset and index buffers share one hash in list order. The offset buffer counts
    // with two words, since its offset of 12 belongs to it.
    EXPECT_EQ(info.mBufferHash, hash({{vertexBuffer, 1}, {offsetBuffer, 2}, {indexBuffer, 1}}));
    EXPECT_EQ(info.mTextureHash, hash({{texture, 1}}));
    EXPECT_EQ(info.mShaderHash, hash({{shader, 2}}));
    EXPECT_NE(info.mBufferHash, 0u);
    // Stream 2 comes from the offset buffer command, so both kinds of vertex buffer command are
    // considered.
    EXPECT_EQ(info.mHighestStream, 2u);
    EXPECT_EQ(info.mModelIndex, 8);
    EXPECT_EQ(info.mMeshIndex, 9);
    EXPECT_EQ(info.mMaterialIndex, 2);
    EXPECT_EQ(info.mFirstNodeMatrix, 5);
    EXPECT_EQ(info.mNodeMatrixCount, 3);
    EXPECT_EQ(info.mTranslucent, 1u);
    EXPECT_EQ(info.mMainEntry, drawInfo.mCommands);
    // The entry is turned into a reference by adding it to the reference of the commands; it
    // points at the closing return.
    EXPECT_EQ(info.mBlockEntry, drawInfo.mCommands + n - 1);
    EXPECT_EQ(info.mInstancedVertexBuffer, tDrawNodeInfo::NO_INSTANCED_VERTEX_BUFFER);

    // With a capacity: the instanced vertex buffer of 80-byte elements and two instance arrays.
    tDrawNodeInfo instanced;
    // Capacity 16 takes 16 * 80 = 1280 bytes of vertex buffer. Capacity 0 above created none and
    // left the marker for that.
    ASSERT_TRUE(instanced.Init(0, 0, drawInfo, strip, 16));
    ASSERT_NE(instanced.mInstancedVertexBuffer, tDrawNodeInfo::NO_INSTANCED_VERTEX_BUFFER);
    EXPECT_EQ(mRender->GetVertexBufferElementSize(instanced.mInstancedVertexBuffer), 80);
    EXPECT_EQ(mRender->GetVertexBufferSize(instanced.mInstancedVertexBuffer), 16 * 80);
    EXPECT_NE(instanced.mInstances[0], nullptr);
    EXPECT_NE(instanced.mInstances[1], nullptr);
    // Init with a capacity acquired the buffer and the two arrays, so the owner has to release
    // them; the array pointers become null.
    instanced.Release();
    EXPECT_EQ(instanced.mInstances[0], nullptr);

    // A list with no draw and no return ends at its region's end.
    list[n - 1] = MakeCommand(SET_TEXTURE, 0);
    // With the return overwritten and the draw turned into a no-op, nothing in the list itself
    // stops the walk. The registered length has to.
    for (uint32_t i = 0; i < n; ++i)
        if (CommandOpcode(list[i]) == CMD_DRAW_INDEXED) list[i] = MakeCommand(CMD_NOP, 0);
    tDrawNodeInfo unended;
    EXPECT_TRUE(unended.Init(0, 0, drawInfo, strip, 0));
    // The list is a local array, so its region must not stay registered after the test.
    UnregisterCommandRegion(region);
}

TEST_F(DrawSubmitTest, ResetPassParametersAndBaseDrawState) {
    // The parameters are three pairs of draw-state words. After the reset the first word of a pair
    // is 0xFFFFFF, the marker for no state, and the second is all ones.
    mRender->ResetPassParameters();
    const int32_t* parameters = mRender->GetPassParameters();
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(static_cast<uint32_t>(parameters[2 * i]), 0xFFFFFFu);
        EXPECT_EQ(static_cast<uint32_t>(parameters[2 * i + 1]), 0xFFFFFFFFu);
        EXPECT_EQ(mRender->GetModelDrawStateA(i), 0xFFFFFFu);
    }
    // Stores the three stencil words as given; the reset below puts back the state of a
    // default-constructed cDrawState and not three zeros.
    mRender->SetBaseDrawState(1, 2, 3);
    EXPECT_TRUE(mRender->GetDrawSubmitSettings().mBaseStencil == cDrawState(1, 2, 3));
    mRender->ResetBaseDrawState();
    EXPECT_TRUE(mRender->GetDrawSubmitSettings().mBaseStencil == cDrawState{});
    // A disabled base stencil writes no stencil command.
    Draw();
    // The default state has its enable bit clear, which is what keeps the stencil command out of
    // the node.
    const std::vector<tCommand> commands = Commands(0, Position());
    EXPECT_EQ(CountOpcode(commands, CMD_SET_STENCIL), 0);
}

}  // namespace
