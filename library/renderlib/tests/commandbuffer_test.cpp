#include "library/renderlib/common/commandbuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "library/systemlib/testing/testsupport.h"
#include "platform/graphics/graphics.h"

namespace {

using graphics::eCall;

// A block of command words registered as a region for the life of the test.
struct tBlock {
    explicit tBlock(uint32_t words) : mWords(words, MakeCommand(CMD_END, 0)) {
        mRegion = RegisterCommandRegion(mWords.data(), words);
    }
    ~tBlock() { UnregisterCommandRegion(mRegion); }
    cCommandWriter Writer() { return cCommandWriter(mWords.data(), static_cast<uint32_t>(mWords.size())); }
    std::vector<uint32_t> mWords;
    int32_t mRegion;
};

TEST(CommandWord, PacksOpcodeArgumentAndSubFields) {
    EXPECT_EQ(MakeCommand(CMD_DRAW, 3), 0x307u);
    EXPECT_EQ(CommandOpcode(0x12345608u), 0x08u);
    EXPECT_EQ(CommandArgument(0x12345608u), 0x123456u);
    const uint32_t texture = MakeCommand(SET_TEXTURE, PackSlotHandle(5, 0xBEEF));
    EXPECT_EQ(CommandSlot(texture), 5u);
    EXPECT_EQ(CommandSlotHandle(texture), 0xBEEFu);
    const uint32_t constants = MakeCommand(SET_VS_CONST, PackRegisters(8, 12));
    EXPECT_EQ(CommandFirstRegister(constants), 8u);
    EXPECT_EQ(CommandRegisterCount(constants), 12u);
    EXPECT_EQ(CommandHandle(0xFFFFFFu), -1);
    EXPECT_EQ(CommandSignedArgument(MakeCommand(CMD_REF, static_cast<uint32_t>(-16) & 0xFFFFFFu)), -16);
}

TEST(CommandWord, OneLengthFunctionServesEveryReader) {
    struct tCase {
        uint32_t mWord;
        uint32_t mLength;
    } cases[] = {
        {MakeCommand(CMD_NOP, 0xABCDEF), 1},
        {MakeCommand(CMD_DRAW_INDEXED, 3), 6},
        {MakeCommand(SET_PARTICLE_EMITTER_DATA, 0), 15},
        {MakeCommand(SET_VS_CONST_IMM, PackRegisters(0, 2)), 9},
        {MakeCommand(SET_PS_CONST_IMM, PackRegisters(4, 1)), 5},
        {MakeCommand(SET_CONST_COLOR, 0), 5},
        {MakeCommand(SET_NAMED_EVENT, 0), 9},
        {MakeCommand(0x43, 7), 1},
    };
    for (const tCase& c : cases) EXPECT_EQ(GetCommandLength(c.mWord), c.mLength) << std::hex << c.mWord;
    EXPECT_STREQ(GetCommandName(0x80), "CMD_UNDEFINED");
    EXPECT_STREQ(GetCommandName(SET_DYNAMIC_TEXTURE_AND_STATE), "SET_DYNAMIC_TEXTURE_AND_STATE");
}

TEST(CommandWord, PrimitiveCountsFollowTheCode) {
    const uint32_t expected[] = {12, 6, 11, 4, 10, 10, 3};
    for (uint32_t code = 0; code <= PRIM_QUAD_LIST; ++code) EXPECT_EQ(GetPrimitiveCount(code, 12), expected[code]);
}

TEST(CommandReference, ResolvesOnlyBytesInsideItsRegion) {
    tBlock block(16);
    const uint32_t reference = MakeCommandReference(&block.mWords[4]);
    ASSERT_NE(reference, NO_COMMAND_REFERENCE);
    EXPECT_EQ(ResolveCommandReference(reference, 48), &block.mWords[4]);
    EXPECT_EQ(ResolveCommandReference(reference, 49), nullptr);
    EXPECT_EQ(GetCommandReferenceWordsLeft(reference), 12u);
    testsupport::cAssertRecorder::Clear();
    uint32_t outside = 0;
    EXPECT_EQ(MakeCommandReference(&outside), NO_COMMAND_REFERENCE);
    EXPECT_EQ(testsupport::cAssertRecorder::Count(), 1u);
    testsupport::cAssertRecorder::Clear();
}

TEST(CommandWriter, RefusesACommandThatDoesNotFitWhole) {
    tBlock block(5);
    cCommandWriter writer = block.Writer();
    EXPECT_TRUE(writer.Draw(PRIM_TRIANGLE_LIST, 0, 3));
    EXPECT_FALSE(writer.Draw(PRIM_TRIANGLE_LIST, 0, 3));  // 3 words left
    EXPECT_EQ(writer.GetPosition(), 3u);
    EXPECT_TRUE(writer.End());
}

class ExecutorTest : public ::testing::Test {
protected:
    std::vector<eCall> Calls() {
        std::vector<eCall> calls;
        for (const graphics::tCall& call : mDevice.GetCalls()) calls.push_back(call.mCall);
        return calls;
    }
    graphics::cNullDevice mDevice;
    cCommandExecutor mExecutor{mDevice};
};

TEST_F(ExecutorTest, AnEndUnderAFarCallUnderANearCallEndsAllThree) {
    tBlock main(32);
    tBlock far(8);
    cCommandWriter farWriter = far.Writer();
    farWriter.Draw(PRIM_POINT_LIST, 0, 1);
    farWriter.End();
    cCommandWriter writer = main.Writer();
    writer.Call(10);
    writer.Draw(PRIM_POINT_LIST, 0, 2);  // never reached
    writer.End();
    while (writer.GetPosition() < 10) writer.Write(CMD_NOP, 0);
    writer.CallFar(far.mWords.data());
    writer.Return();
    EXPECT_TRUE(mExecutor.Execute(main.mWords.data(), 0));
    EXPECT_EQ(mDevice.CountCalls(eCall::DrawPrimitive), 1);
}

TEST_F(ExecutorTest, AFarJumpToABufferEndingInReturnReturnsFromTheJumpingExecution) {
    tBlock main(16);
    tBlock far(8);
    cCommandWriter farWriter = far.Writer();
    farWriter.Return();
    cCommandWriter writer = main.Writer();
    writer.Call(5);
    writer.Draw(PRIM_POINT_LIST, 0, 1);  // after the call returned
    writer.End();
    writer.JumpFar(far.mWords.data());
    EXPECT_TRUE(mExecutor.Execute(main.mWords.data(), 0));
    EXPECT_EQ(mDevice.CountCalls(eCall::DrawPrimitive), 1);
}

TEST_F(ExecutorTest, ANegativeJumpLeadsBeforeTheFarBase) {
    tBlock block(64);
    cCommandWriter writer = block.Writer();
    writer.Draw(PRIM_LINE_LIST, 7, 4);  // words 0-2
    writer.End();
    // Entered at word 16 by a far jump: a jump of -16 words continues 64 bytes before it, at word 0.
    block.mWords[16] = MakeCommand(CMD_REF, static_cast<uint32_t>(-16) & 0xFFFFFFu);
    tBlock start(4);
    cCommandWriter startWriter = start.Writer();
    startWriter.JumpFar(&block.mWords[16]);
    EXPECT_TRUE(mExecutor.Execute(start.mWords.data(), 0));
    ASSERT_EQ(mDevice.CountCalls(eCall::DrawPrimitive), 1);
    EXPECT_EQ(mDevice.GetCalls()[0].mArguments[1], 7u);
}

TEST_F(ExecutorTest, NamedEventsCloseOnEveryExit) {
    tBlock main(64);
    tBlock inner(32);
    cCommandWriter innerWriter = inner.Writer();
    innerWriter.SetNamedEvent("Inner");
    innerWriter.Write(0x50, 0);  // undefined: ends as CMD_END
    cCommandWriter writer = main.Writer();
    writer.SetNamedEvent("Outer");
    writer.CallFar(inner.mWords.data());
    EXPECT_TRUE(mExecutor.Execute(main.mWords.data(), 0));
    EXPECT_EQ(mDevice.GetEventDepth(), 0);
    EXPECT_EQ(mDevice.GetEventNames(), (std::vector<std::string>{"Outer", "Inner"}));
}

TEST_F(ExecutorTest, QuadListsDrawInBatchesOf256) {
    tBlock block(8);
    cCommandWriter writer = block.Writer();
    writer.Draw(PRIM_QUAD_LIST, 100, 300 * 4);
    writer.End();
    mExecutor.Execute(block.mWords.data(), 0);
    const std::vector<graphics::tCall> calls = mDevice.GetCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].mObject, 100u);
    EXPECT_EQ(calls[0].mArguments[1], 1024u);
    EXPECT_EQ(calls[0].mArguments[3], 6u * 256 - 4);
    EXPECT_EQ(calls[1].mObject, 100u + 4 * 256);
    EXPECT_EQ(calls[1].mArguments[1], 176u);
    EXPECT_EQ(calls[1].mArguments[3], 6u * 44 - 4);
}

TEST_F(ExecutorTest, ClearsFollowTheirFlagsAndOverridesEndAtTheNextDraw) {
    tBlock block(32);
    cCommandWriter writer = block.Writer();
    writer.Clear(4, 0);
    writer.Clear(6, 0);
    const uint32_t state = 0xFFFFFFFFu;
    writer.Write(OVERRIDE_TEXTURE, 9, &state, 1);
    writer.End();
    mExecutor.Execute(block.mWords.data(), 0);
    ASSERT_EQ(mDevice.CountCalls(eCall::Clear), 1);
    EXPECT_EQ(mDevice.GetCalls()[0].mArguments[0], graphics::D3DCLEAR_ZBUFFER | graphics::D3DCLEAR_STENCIL);
    EXPECT_EQ(mExecutor.GetTextureOverride(), 9);
    cCommandWriter draw = block.Writer();
    draw.Draw(PRIM_TRIANGLE_LIST, 0, 3);
    draw.End();
    mExecutor.Execute(block.mWords.data(), 0);
    EXPECT_EQ(mExecutor.GetTextureOverride(), -1);
}

TEST_F(ExecutorTest, StopsAtTheRegionsEndAndOnEndlessLoops) {
    tBlock open(3);
    open.mWords = {MakeCommand(CMD_NOP, 0), MakeCommand(CMD_NOP, 0), MakeCommand(CMD_DRAW, 0)};
    EXPECT_TRUE(mExecutor.Execute(open.mWords.data(), 0));
    EXPECT_TRUE(mExecutor.Stopped());
    EXPECT_EQ(mDevice.CountCalls(eCall::DrawPrimitive), 0);

    tBlock loop(1);
    loop.mWords[0] = MakeCommand(CMD_REF, 0);
    EXPECT_TRUE(mExecutor.Execute(loop.mWords.data(), 0));
    EXPECT_TRUE(mExecutor.Stopped());

    tBlock deep(1);
    deep.mWords[0] = MakeCommand(CMD_CALL, 0);
    EXPECT_TRUE(mExecutor.Execute(deep.mWords.data(), 0));
    EXPECT_TRUE(mExecutor.Stopped());
}

}  // namespace
