/*
 * Encodes render commands into word blocks, runs them through cCommandExecutor and checks what
 * comes out on a null device that records its calls. The first tests take the word encoding, the
 * region references and cCommandWriter on their own. ExecutorTest then follows control flow
 * without resources, while StateCommandTest adds cFakeResources, whose handles map to predictable
 * object numbers and whose state and shader requests are logged as strings. A tBlock must stay
 * alive and keep its storage while commands refer to it, because references resolve through the
 * region it registers. The assertion recorder and gBulkInstanceCount are shared between tests, so
 * tests that touch them put them back.
 */
#include "library/renderlib/common/commandbuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "library/renderlib/common/renderdebugvariables.h"
#include "library/systemlib/common/math.h"
#include "library/systemlib/testing/testsupport.h"
#include "platform/graphics/graphics.h"

namespace {

using graphics::eCall;

// A block of command words registered as a region for the life of the test.
struct tBlock {
    // Every word starts as CMD_END, so execution that runs past the written commands ends there
    // instead of reading leftovers.
    explicit tBlock(uint32_t words) : mWords(words, MakeCommand(CMD_END, 0)) {
        // The region is tied to the vector's current storage. Tests may overwrite the words or
        // assign the same number of them, but growing the vector would move the data away from the
        // registered address.
        mRegion = RegisterCommandRegion(mWords.data(), words);
    }
    ~tBlock() { UnregisterCommandRegion(mRegion); }
    // Each call gives a new writer that starts at word 0, so a second Writer() on the same block
    // overwrites what the first one wrote.
    cCommandWriter Writer() { return cCommandWriter(mWords.data(), static_cast<uint32_t>(mWords.size())); }
    std::vector<uint32_t> mWords;
    int32_t mRegion;
};

TEST(CommandWord, PacksOpcodeArgumentAndSubFields) {
    // The opcode sits in the low 8 bits and the argument in the 24 above: 3 << 8 | 0x07 = 0x307
    // for CMD_DRAW.
    EXPECT_EQ(MakeCommand(CMD_DRAW, 3), 0x307u);
    EXPECT_EQ(CommandOpcode(0x12345608u), 0x08u);
    EXPECT_EQ(CommandArgument(0x12345608u), 0x123456u);
    const uint32_t texture = MakeCommand(SET_TEXTURE, PackSlotHandle(5, 0xBEEF));
    EXPECT_EQ(CommandSlot(texture), 5u);
    EXPECT_EQ(CommandSlotHandle(texture), 0xBEEFu);
    const uint32_t constants = MakeCommand(SET_VS_CONST, PackRegisters(8, 12));
    EXPECT_EQ(CommandFirstRegister(constants), 8u);
    EXPECT_EQ(CommandRegisterCount(constants), 12u);
    // A 24-bit argument of all ones is the "none" handle and has to widen to -1, not to 16777215.
    EXPECT_EQ(CommandHandle(0xFFFFFFu), -1);
    // -16 masked to 24 bits is 0xFFFFF0. Reading it back must extend the sign from bit 23, which
    // backward jumps depend on.
    EXPECT_EQ(CommandSignedArgument(MakeCommand(CMD_REF, static_cast<uint32_t>(-16) & 0xFFFFFFu)), -16);
    // The handle shares the argument with a slot number, so -1 is cut to a narrower field here and
    // still has to read back as -1.
    EXPECT_EQ(CommandSlotHandleValue(MakeCommand(SET_VERTEX_BUFFER, PackSlotHandle(1, 0xFFFFFFFFu))), -1);
    // The arguments are wider than their fields on purpose. The expected sum is 0x53F6, in which
    // bits 0x400 and 0x800 of the 0x1FFF argument are missing: what lies outside a field is masked
    // off and cannot spill into its neighbours.
    EXPECT_EQ(MakeShaderContext(0x16, true, 0x1FFF, 1, true), 0x6u | 0x10u | 0x11E0u | 0x200u | 0x4000u);
}

// Lengths count the command word itself. Immediate constants depend on the argument: 2 registers
// of 4 words make 1 + 8 = 9, and 1 register makes 5. A length that disagrees with what the writer
// emits would make a reader take data words for commands.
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
    // An opcode without a name yields a printable string rather than null, so it can go straight
    // into a log line.
    EXPECT_STREQ(GetCommandName(0x80), "CMD_UNDEFINED");
    EXPECT_STREQ(GetCommandName(SET_DYNAMIC_TEXTURE_AND_STATE), "SET_DYNAMIC_TEXTURE_AND_STATE");
}

TEST(CommandWord, PrimitiveCountsFollowTheCode) {
    // Indexed by primitive code, so it needs an entry for every code up to PRIM_QUAD_LIST. With 12
    // vertices, lists divide (12 / 2 = 6, 12 / 3 = 4, 12 / 4 = 3) and strips lose their lead-in
    // (12 - 1 = 11, 12 - 2 = 10).
    const uint32_t expected[] = {12, 6, 11, 4, 10, 10, 3};
    for (uint32_t code = 0; code <= PRIM_QUAD_LIST; ++code) EXPECT_EQ(GetPrimitiveCount(code, 12), expected[code]);
}

TEST(CommandReference, ResolvesOnlyBytesInsideItsRegion) {
    tBlock block(16);
    const uint32_t reference = MakeCommandReference(&block.mWords[4]);
    ASSERT_NE(reference, NO_COMMAND_REFERENCE);
    // Word 4 of 16 leaves 12 words, which is 48 bytes: exactly 48 resolve, and one byte more gives
    // null instead of a pointer whose tail lies outside the region.
    EXPECT_EQ(ResolveCommandReference(reference, 48), &block.mWords[4]);
    EXPECT_EQ(ResolveCommandReference(reference, 49), nullptr);
    EXPECT_EQ(GetCommandReferenceWordsLeft(reference), 12u);
    // The recorder is static and keeps counting across tests, so it is emptied before the expected
    // assertion and again after it.
    testsupport::cAssertRecorder::Clear();
    uint32_t outside = 0;
    // An address in no registered region cannot be expressed as a reference. The caller gets the
    // NO_COMMAND_REFERENCE value and one assertion is raised.
    EXPECT_EQ(MakeCommandReference(&outside), NO_COMMAND_REFERENCE);
    EXPECT_EQ(testsupport::cAssertRecorder::Count(), 1u);
    testsupport::cAssertRecorder::Clear();
}

TEST(CommandWriter, RefusesACommandThatDoesNotFitWhole) {
    // Five words: a draw takes 3, which leaves 2, too few for a second draw. The refused draw must
    // not move the position, or half a command would stand in the buffer.
    tBlock block(5);
    cCommandWriter writer = block.Writer();
    EXPECT_TRUE(writer.Draw(PRIM_TRIANGLE_LIST, 0, 3));
    EXPECT_FALSE(writer.Draw(PRIM_TRIANGLE_LIST, 0, 3));  // 3 words left
    EXPECT_EQ(writer.GetPosition(), 3u);
    // Pairs go whole or not at all, refused as a full buffer (no assertion).
    testsupport::cAssertRecorder::Clear();
    EXPECT_TRUE(writer.Write(CMD_NOP, 0));
    // SetTexture writes a texture command and a state command. With one word left only the first
    // would fit, so neither is written and the last word stays free for End.
    EXPECT_FALSE(writer.SetTexture(0, 1, 2));
    EXPECT_EQ(writer.GetPosition(), 4u);
    EXPECT_EQ(testsupport::cAssertRecorder::Count(), 0u);
    EXPECT_TRUE(writer.End());
}

// Runs blocks on an executor built without a resources object, which is enough for control flow,
// non-indexed draws, clears and events.
class ExecutorTest : public ::testing::Test {
protected:
    std::vector<eCall> Calls() {
        std::vector<eCall> calls;
        for (const graphics::tCall& call : mDevice.GetCalls()) calls.push_back(call.mCall);
        return calls;
    }
    // Declared before the executor because members are initialised in declaration order and the
    // executor is given a reference to the device.
    graphics::cNullDevice mDevice;
    cCommandExecutor mExecutor{mDevice};
};

// Control goes from word 0 by near call to word 10, and from there by far call into the other
// block. CMD_END there ends the whole execution, unlike a return, which would come back one level.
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
    // Lands on word 10, the target of the near call, because the loop above pads up to it with
    // CMD_NOP.
    writer.CallFar(far.mWords.data());
    writer.Return();
    EXPECT_TRUE(mExecutor.Execute(main.mWords.data(), 0));
    // The one draw is the far block's. A second would mean that the end only unwound a single
    // level and the draw after the call ran.
    EXPECT_EQ(mDevice.CountCalls(eCall::DrawPrimitive), 1);
}

// A far jump leaves no return address of its own. The return in the far block therefore uses the
// one pushed by the near call at word 0 and continues at word 1, where the draw stands.
TEST_F(ExecutorTest, AFarJumpToABufferEndingInReturnReturnsFromTheJumpingExecution) {
    tBlock main(16);
    tBlock far(8);
    cCommandWriter farWriter = far.Writer();
    farWriter.Return();
    cCommandWriter writer = main.Writer();
    // The target is counted in words from the start of the buffer: the call takes word 0, the draw
    // words 1 to 3 and the end word 4, so the far jump is at word 5.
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
    // The far jump makes word 16 the new base for relative jumps, so -16 resolves to 16 - 16 = 0
    // and not to an offset from the start block.
    startWriter.JumpFar(&block.mWords[16]);
    EXPECT_TRUE(mExecutor.Execute(start.mWords.data(), 0));
    ASSERT_EQ(mDevice.CountCalls(eCall::DrawPrimitive), 1);
    // Argument 1 of the recorded draw is its first vertex. The 7 shows that the draw at word 0 of
    // the block was reached.
    EXPECT_EQ(mDevice.GetCalls()[0].mArguments[1], 7u);
}

// Neither block closes its event, and the inner one stops on an undefined opcode. The executor
// itself has to close whatever is open when it leaves, or the device's event depth would grow with
// every buffer.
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

// 1200 vertices are 300 quads, drawn as 256 and then 44. The second batch moves its base vertex on
// by 4 x 256, from 100 to 1124, so both can use the same indices.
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
    // The primitive count is 6 per quad less 4: 1532 for the full batch and 260 for the 44 quads
    // left over.
    EXPECT_EQ(calls[0].mArguments[3], 6u * 256 - 4);
    EXPECT_EQ(calls[1].mObject, 100u + 4 * 256);
    EXPECT_EQ(calls[1].mArguments[1], 176u);
    EXPECT_EQ(calls[1].mArguments[3], 6u * 44 - 4);
}

// Also shows that an override outlives the execution that set it: it is still there after the
// first Execute and disappears only with the draw in the second.
TEST_F(ExecutorTest, ClearsFollowTheirFlagsAndOverridesEndAtTheNextDraw) {
    tBlock block(32);
    cCommandWriter writer = block.Writer();
    writer.Clear(4, 0);
    writer.Clear(6, 0);
    const uint32_t state = 0xFFFFFFFFu;
    writer.Write(OVERRIDE_TEXTURE, 9, &state, 1);
    writer.End();
    mExecutor.Execute(block.mWords.data(), 0);
    // Of the two clear commands only one device call comes out, and it carries the depth and
    // stencil flags together.
    ASSERT_EQ(mDevice.CountCalls(eCall::Clear), 1);
    EXPECT_EQ(mDevice.GetCalls()[0].mArguments[0], graphics::D3DCLEAR_ZBUFFER | graphics::D3DCLEAR_STENCIL);
    EXPECT_EQ(mExecutor.GetTextureOverride(), 9);
    // A new writer starts at word 0 again, so the draw and its end replace the clears, and the end
    // at word 3 keeps the older words from running.
    cCommandWriter draw = block.Writer();
    draw.Draw(PRIM_TRIANGLE_LIST, 0, 3);
    draw.End();
    mExecutor.Execute(block.mWords.data(), 0);
    EXPECT_EQ(mExecutor.GetTextureOverride(), -1);
}

TEST_F(ExecutorTest, StopsAtTheRegionsEndAndOnEndlessLoops) {
    tBlock open(3);
    // Three words for three words, so the registered storage stays in place. The draw's first word
    // is the last of the region and its operands would lie outside, so it must not run.
    open.mWords = {MakeCommand(CMD_NOP, 0), MakeCommand(CMD_NOP, 0), MakeCommand(CMD_DRAW, 0)};
    // Execute still returns true when it gives up in the middle; Stopped() is what tells a broken
    // buffer from one that ended properly.
    EXPECT_TRUE(mExecutor.Execute(open.mWords.data(), 0));
    EXPECT_TRUE(mExecutor.Stopped());
    EXPECT_EQ(mDevice.CountCalls(eCall::DrawPrimitive), 0);

    // A jump to its own word never leaves the block, so only a limit inside the executor can end
    // it.
    tBlock loop(1);
    loop.mWords[0] = MakeCommand(CMD_REF, 0);
    EXPECT_TRUE(mExecutor.Execute(loop.mWords.data(), 0));
    EXPECT_TRUE(mExecutor.Stopped());

    // A call to itself adds a return level each time round, so this also covers nesting that never
    // unwinds.
    tBlock deep(1);
    deep.mWords[0] = MakeCommand(CMD_CALL, 0);
    EXPECT_TRUE(mExecutor.Execute(deep.mWords.data(), 0));
    EXPECT_TRUE(mExecutor.Stopped());

    // A quad list's batches count as commands: a huge count cannot hold the draw thread.
    tBlock quads(4);
    cCommandWriter writer = quads.Writer();
    // 0xFFFFFFFC vertices are 0x3FFFFFFF quads, or over four million batches from one command.
    // Counting commands alone would let them all through.
    writer.Draw(PRIM_QUAD_LIST, 0, 0xFFFFFFFCu);
    writer.End();
    mExecutor.SetMaxCommands(10);
    const int32_t before = mDevice.CountCalls(eCall::DrawIndexedPrimitive);
    EXPECT_TRUE(mExecutor.Execute(quads.mWords.data(), 0));
    EXPECT_TRUE(mExecutor.Stopped());
    // With a limit of 10 the draw command leaves room for nine batches. The count is taken as a
    // difference because the device keeps its calls from one execution to the next.
    EXPECT_EQ(mDevice.CountCalls(eCall::DrawIndexedPrimitive) - before, 9);
}

}  // namespace

namespace {

// Two halves swap roles: one is written while the other is drawn. A flip must leave the written
// half untouched for the draw side and put the writer at the start of the other.
TEST(RenderCommandBuffer, FlipHandsTheWrittenHalfToTheDrawSideAndRestartsTheOther) {
    cRenderCommandBuffer buffers;
    ASSERT_TRUE(buffers.Create(64));
    EXPECT_EQ(buffers.GetSubmitIndex(), 0);
    EXPECT_EQ(buffers.GetBuffer(0), buffers.GetSubmitBuffer());
    buffers.GetWriter().Draw(PRIM_TRIANGLE_LIST, 0, 3);
    EXPECT_EQ(buffers.GetWritePosition(), 3u);
    uint32_t* written = buffers.GetSubmitBuffer();

    buffers.FlipCommandBuffer();
    EXPECT_EQ(buffers.GetSubmitIndex(), 1);
    EXPECT_EQ(buffers.GetDrawBuffer(), written);
    EXPECT_NE(buffers.GetSubmitBuffer(), written);
    EXPECT_EQ(buffers.GetWritePosition(), 0u);
    EXPECT_EQ(CommandOpcode(buffers.GetDrawBuffer()[0]), CMD_DRAW);
    // Both halves are regions: commands in one may call into the other.
    EXPECT_NE(MakeCommandReference(buffers.GetBuffer(0) + 63), NO_COMMAND_REFERENCE);
    EXPECT_NE(MakeCommandReference(buffers.GetBuffer(1) + 63), NO_COMMAND_REFERENCE);

    // Something is written to the second half first, so that the position of 0 after the next flip
    // comes from the restart and not from an unused writer.
    buffers.GetWriter().End();
    buffers.FlipCommandBuffer();
    EXPECT_EQ(buffers.GetSubmitBuffer(), written);
    EXPECT_EQ(buffers.GetWritePosition(), 0u);

    // The regions go with the buffers.
    const uint32_t* first = buffers.GetBuffer(0);
    // Taking a reference fails once the regions are gone. The old pointer is used only as an
    // address here and is never read through.
    buffers.Destroy();
    EXPECT_FALSE(buffers.IsCreated());
    testsupport::cAssertRecorder::Clear();
    EXPECT_EQ(MakeCommandReference(first), NO_COMMAND_REFERENCE);
    testsupport::cAssertRecorder::Clear();
    // Sizes of zero and just above the region limit are both refused and leave the object
    // uncreated, and a flip in that state has to do nothing.
    EXPECT_FALSE(buffers.Create(0));
    EXPECT_FALSE(buffers.Create(MAX_COMMAND_REGION_WORDS + 1));
    buffers.FlipCommandBuffer();  // nothing to flip
    EXPECT_FALSE(buffers.IsCreated());
}

TEST(CommandWriter, WritesSkinningAndDrawRecordsInTheirFixedShape) {
    tBlock block(32);
    tBlock matrices(48);
    cCommandWriter writer = block.Writer();
    // The two matrix sets become two constant loads: 6 registers from register 8 and 4 registers
    // from register 4. The second set starts at word 32 and needs 4 x 4 = 16 words, which is
    // exactly the end of the 48-word block.
    ASSERT_TRUE(writer.SetSkinning(&matrices.mWords[0], 6, &matrices.mWords[32]));
    // The record's first word is the primitive code and goes into the command's argument; the
    // other five follow as they are.
    const uint32_t record[6] = {PRIM_TRIANGLE_LIST, 1, 2, 3, 4, 5};
    ASSERT_TRUE(writer.DrawIndexed(record));
    const uint32_t expected[] = {MakeCommand(SET_VS_CONST, PackRegisters(8, 6)),
                                 MakeCommandReference(&matrices.mWords[0]),
                                 MakeCommand(SET_VS_CONST, PackRegisters(4, 4)),
                                 MakeCommandReference(&matrices.mWords[32]),
                                 MakeCommand(CMD_DRAW_INDEXED, PRIM_TRIANGLE_LIST),
                                 1,
                                 2,
                                 3,
                                 4,
                                 5};
    // Two skinning commands of 2 words and one indexed draw of 6 make 10 words.
    ASSERT_EQ(writer.GetPosition(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(block.mWords[i], expected[i]) << i;

    testsupport::cAssertRecorder::Clear();
    // A null matrix pointer raises an assertion, unlike a full buffer, and leaves the position at
    // 10 so that no half of the pair stays behind.
    EXPECT_FALSE(writer.SetSkinning(nullptr, 6, &matrices.mWords[32]));
    EXPECT_TRUE(testsupport::cAssertRecorder::Saw("NULL != skinning_matrices"));
    testsupport::cAssertRecorder::Clear();
    EXPECT_EQ(writer.GetPosition(), std::size(expected));
}

// Resource handles for the executor: buffers and textures made on the null device, texture, draw and
// stencil states and shader binds recorded in order.
class cFakeResources : public cCommandResources {
public:
    explicit cFakeResources(graphics::cNullDevice& device) : mDevice(device) {}
    // The handle is the index in the list, so the first buffer of each kind has handle 0. Size and
    // stride are kept beside the device object for the executor to turn elements into bytes and to
    // check ranges.
    int32_t AddVertexBuffer(uint32_t bytes, uint32_t stride) {
        mVertexBuffers.push_back({mDevice.CreateVertexBuffer(bytes, 0, 0, 0), stride, bytes});
        return static_cast<int32_t>(mVertexBuffers.size()) - 1;
    }
    int32_t AddIndexBuffer(uint32_t bytes) {
        mIndexBuffers.push_back({mDevice.CreateIndexBuffer(bytes, 0, 101, 0), 0, bytes});
        return static_cast<int32_t>(mIndexBuffers.size()) - 1;
    }
    bool GetVertexBuffer(int32_t handle, tBuffer* out) override { return Get(mVertexBuffers, handle, out); }
    bool GetIndexBuffer(int32_t handle, tBuffer* out) override { return Get(mIndexBuffers, handle, out); }
    // Handle n becomes object 1000 + n, and 2000 + n for declarations, so a test can read the
    // handle from a recorded call: 1040 is texture 40 and 2004 is declaration 4. Negative handles
    // give 0, no object.
    graphics::tObject GetTexture(int32_t handle) override { return handle >= 0 ? 1000u + handle : 0u; }
    graphics::tObject GetVertexDeclaration(int32_t handle) override { return handle >= 0 ? 2000u + handle : 0u; }
    void ApplyTextureState(graphics::cDevice&, uint32_t sampler, int32_t state) override {
        mApplied.push_back("state " + std::to_string(sampler) + ":" + std::to_string(state));
    }
    void ApplyDrawState(graphics::cDevice&, uint32_t a, uint32_t b) override {
        mApplied.push_back("draw " + std::to_string(a) + ":" + std::to_string(b));
    }
    // Words 0 and 2 are logged, word 0 being the command's argument: a command with argument 7 and
    // data {8, 9} shows as "stencil 7:9".
    void ApplyStencilState(graphics::cDevice&, const uint32_t* words) override {
        mApplied.push_back("stencil " + std::to_string(words[0]) + ":" + std::to_string(words[2]));
    }
    // The attempt is logged before the answer is known, so tests can count failed binds as well as
    // successful ones.
    bool BindShaderPass(graphics::cDevice&, uint32_t shader, int32_t pass, int32_t node, int32_t set) override {
        mApplied.push_back("shader " + std::to_string(shader) + ":" + std::to_string(pass) + ":" +
                           std::to_string(node) + ":" + std::to_string(set));
        return shader != UNKNOWN_SHADER;
    }
    // Mixes the requested pass with the low four bits of the shader context, so the logged pass
    // shows that both arrived: pass 2 with context 3 gives 23. The result -1 means that no pass
    // fits.
    int32_t SelectRuntimePass(uint32_t, uint32_t runtimePass, const tCommandRuntimeState& state) override {
        if (runtimePass == NO_RUNTIME_PASS) return -1;
        return static_cast<int32_t>(runtimePass * 10 + (state.mShaderContext & 0xFu));
    }
    // Nodes below 10 are accepted, so 9 is the last good one and 10 the first to be refused.
    bool IsConstantStackNode(int32_t node) override { return node < 10; }
    // Request n stands for vertex buffer n - 1. Request 0 succeeds with the handle -1, and
    // requests from 4 on fail.
    bool GetDynamicVertexBuffer(uint32_t request, int32_t* handle) override {
        *handle = static_cast<int32_t>(request) - 1;
        return request < 4;
    }
    // The counter goes up here and down in the release, so a test that ends at 0 has seen every
    // acquired declaration given back.
    int32_t AcquireInstancedDeclaration(uint32_t, int32_t) override {
        ++mInstancedDeclarations;
        return 42;
    }
    void ReleaseInstancedDeclaration(int32_t declaration) override {
        if (declaration == 42) --mInstancedDeclarations;
    }
    // Value i of node n is 10n + i, which makes each light value recognisable after it has been
    // moved to its place in the instance data.
    void GetInstanceLights(uint32_t, int32_t, int32_t node, float* values) override {
        for (int32_t i = 0; i < INSTANCE_LIGHT_VALUES; ++i) values[i] = static_cast<float>(node * 10 + i);
    }

    static constexpr uint32_t UNKNOWN_SHADER = 0xBAD;
    static constexpr uint32_t NO_RUNTIME_PASS = 9;
    int32_t mInstancedDeclarations = 0;
    // The offset of 100 keeps these passes apart from directly numbered ones in the log: index 1
    // shows as pass 101.
    int32_t GetNthMarkedPass(uint32_t, uint32_t n) override { return static_cast<int32_t>(n) + 100; }
    // Depends on both node and hash, so a wrong stack node changes the texture: hash 1234 at node
    // 2 gives 34 + 2 = 36.
    int32_t GetDynamicTexture(int32_t node, uint32_t hash) override {
        return node < 0 ? -1 : static_cast<int32_t>(hash % 100) + node;
    }
    int32_t GetMirrorTexture(uint32_t key) override { return key == 7 ? 70 : 77; }
    graphics::tObject GetQuadIndexBuffer() override { return mQuadIndexBuffer; }

    std::vector<std::string> mApplied;
    // Stays 0 until a test sets it, so only the test about quad index buffers sees one bound.
    graphics::tObject mQuadIndexBuffer = 0;
    std::vector<tBuffer> mVertexBuffers;
    std::vector<tBuffer> mIndexBuffers;

private:
    // Handles below 0 or past the list return false and leave the output as it was, so the caller
    // must not use it then.
    static bool Get(const std::vector<tBuffer>& buffers, int32_t handle, tBuffer* out) {
        if (handle < 0 || handle >= static_cast<int32_t>(buffers.size())) return false;
        *out = buffers[handle];
        return true;
    }
    graphics::cNullDevice& mDevice;
};

// Fixture for commands that need resources. The executor's state cache lasts for the whole test,
// so a later RunNode sends only what differs from the one before, unless the cache is reset.
class StateCommandTest : public ::testing::Test {
protected:
    // Runs the block as one node and returns the device calls it made (creations left out).
    std::vector<graphics::tCall> RunNode() {
        // Drops the calls made by buffer creation and earlier steps, so the returned list holds
        // this node's calls alone and index 0 is its first.
        mDevice.TakeCalls();
        mExecutor.ExecuteNode(MakeCommandReference(mBlock.mWords.data()));
        return mDevice.TakeCalls();
    }
    static int32_t Count(const std::vector<graphics::tCall>& calls, eCall which) {
        int32_t count = 0;
        for (const graphics::tCall& call : calls) count += call.mCall == which;
        return count;
    }
    // Each member below is built from ones above it: the resources and the executor refer to the
    // device, and the writer points into the block. The declaration order has to stay.
    graphics::cNullDevice mDevice;
    cFakeResources mResources{mDevice};
    cCommandExecutor mExecutor{mDevice, mResources};
    tBlock mBlock{512};
    cCommandWriter mWriter = mBlock.Writer();
};

// The same seven states are written twice in one node, and each must get through once. The cache
// has to compare every part, such as sampler, handle and state for a texture.
TEST_F(StateCommandTest, StatesReachTheDeviceOnlyWhenTheyChange) {
    const uint32_t frequency = 3;
    const uint32_t bias[2] = {0x3F800000u, 0};
    for (int32_t pass = 0; pass < 2; ++pass) {
        mWriter.SetTexture(3, 5, 2);
        mWriter.Write(SET_VERTEX_DECL, 4);
        mWriter.Write(SET_STREAM_FREQ, 1, &frequency, 1);
        mWriter.Write(SET_DEPTH_BIAS, 0, bias, 2);
        mWriter.Write(SET_USER_CLIP_PLANES_ENABLED, 0x21);
        const uint32_t drawB = 0x71;
        mWriter.Write(SET_DRAW_STATE, 0xF80E, &drawB, 1);
        const uint32_t stencil[2] = {8, 9};
        mWriter.Write(CMD_SET_STENCIL, 7, stencil, 2);
    }
    mWriter.End();
    const std::vector<graphics::tCall> calls = RunNode();
    EXPECT_EQ(Count(calls, eCall::SetTexture), 1);
    EXPECT_EQ(Count(calls, eCall::SetVertexDeclaration), 1);
    EXPECT_EQ(Count(calls, eCall::SetStreamSourceFreq), 1);
    // The slope bias asked for is 0, which the cache already holds, so the depth bias command
    // makes one call and not two.
    EXPECT_EQ(Count(calls, eCall::SetRenderState), 2);  // depth bias; clip planes (the slope bias stays 0)
    EXPECT_EQ(mDevice.GetRenderState(graphics::D3DRS_DEPTHBIAS), 0x3F800000u);
    EXPECT_EQ(mDevice.GetRenderState(graphics::D3DRS_CLIPPLANEENABLE), 0x21u);
    EXPECT_EQ(mDevice.GetCurrentDeclaration(), 2004u);
    EXPECT_EQ(mResources.mApplied,
              (std::vector<std::string>{"state 3:2", "draw " + std::to_string(0xF80E) + ":113", "stencil 7:9"}));

    // A fresh cache sends everything again.
    mExecutor.ResetStateCache();
    mResources.mApplied.clear();
    EXPECT_EQ(Count(RunNode(), eCall::SetTexture), 1);
    EXPECT_EQ(mResources.mApplied.size(), 3u);
}

// An override takes the place of what the following commands ask for, and the next draw that is
// carried out removes it. After the draw the same commands get their own values through again.
TEST_F(StateCommandTest, OverridesReplaceTexturesStatesAndDrawStatesUntilTheNextDraw) {
    const uint32_t overrideState = 6;
    mWriter.Write(OVERRIDE_TEXTURE, 40, &overrideState, 1);
    const uint32_t overrideB = 2;
    mWriter.Write(OVERRIDE_DRAW_STATE, 1, &overrideB, 1);
    mWriter.SetTexture(0, 5, 1);  // binds 40 and applies state 6 once
    const uint32_t drawB = 9;
    mWriter.Write(SET_DRAW_STATE, 3, &drawB, 1);
    mWriter.Draw(PRIM_TRIANGLE_LIST, 0, 3);
    mWriter.SetTexture(1, 5, 1);
    mWriter.Write(SET_DRAW_STATE, 3, &drawB, 1);
    mWriter.End();
    const std::vector<graphics::tCall> calls = RunNode();
    ASSERT_EQ(Count(calls, eCall::SetTexture), 2);
    EXPECT_EQ(calls[0].mArguments[0], 0u);
    // Texture 40 was bound instead of the requested 5, and state 6 was applied instead of 1. The
    // command only decides which sampler is meant.
    EXPECT_EQ(calls[0].mObject, 1040u);
    EXPECT_EQ(mResources.mApplied, (std::vector<std::string>{"state 0:6", "draw 1:2", "state 1:1", "draw 3:9"}));
    // An override word A with bit 20 set is no override.
    mBlock.mWords.assign(mBlock.mWords.size(), MakeCommand(CMD_END, 0));
    // Refilling with CMD_END removes the old commands behind the new, shorter ones. The size stays
    // the same, so the storage and its registered region remain valid, and Rewind puts the writer
    // back at word 0.
    mWriter.Rewind();
    mWriter.Write(OVERRIDE_DRAW_STATE, 1u << 20, &overrideB, 1);
    mWriter.End();
    RunNode();
    EXPECT_FALSE(mExecutor.HasDrawStateOverride());
}

// The table is keyed by draw number and stream, with draws counted from 0 within the node. An
// entry replaces the offset of a bind made for that draw and no other.
TEST_F(StateCommandTest, OneShotVertexOffsetsServeTheirDrawAndEmptyAfterTheNode) {
    const int32_t buffer = mResources.AddVertexBuffer(4096, 32);
    const int32_t indices = mResources.AddIndexBuffer(600);
    const uint32_t override1[2] = {0, 10};  // draw 1, stream 0, 10 vertices
    const uint32_t override3[2] = {2, 5};   // draw 3, stream 2: never used
    mWriter.Write(OVERRIDE_VB_OFFSET, 1, override1, 2);
    mWriter.Write(OVERRIDE_VB_OFFSET, 3, override3, 2);
    const uint32_t own = 2;
    mWriter.Write(SET_OFFSET_VERTEX_BUFFER, PackSlotHandle(0, buffer), &own, 1);  // draw 0: its own offset
    mWriter.Write(SET_INDEX_BUFFER, indices);
    mWriter.DrawIndexed(PRIM_TRIANGLE_LIST, 0, 0, 3, 0, 3);
    mWriter.Write(SET_OFFSET_VERTEX_BUFFER, PackSlotHandle(0, buffer), &own, 1);  // draw 1: the table's 10
    mWriter.DrawIndexed(PRIM_TRIANGLE_LIST, 0, 0, 3, 0, 3);
    mWriter.Write(SET_OFFSET_VERTEX_BUFFER, PackSlotHandle(0, buffer), &own, 1);  // draw 2: back to 2
    mWriter.Write(SET_VERTEX_BUFFER, PackSlotHandle(0, buffer));                  // plain: binds again at 0
    mWriter.End();
    const std::vector<graphics::tCall> calls = RunNode();
    std::vector<uint32_t> offsets;
    for (const graphics::tCall& call : calls)
        if (call.mCall == eCall::SetStreamSource) offsets.push_back(call.mArguments[1]);
    // Offsets are vertices times the stride of 32: 2 gives 64, the table's 10 gives 320, then 64
    // again, and the plain bind gives 0. The buffer is the same throughout, so the cache has to
    // compare the offset too.
    EXPECT_EQ(offsets, (std::vector<uint32_t>{64, 320, 64, 0}));
    EXPECT_EQ(mExecutor.GetVertexOffsetOverride(3, 2), -1);  // emptied after the node

    // Within one node the table holds until its draw comes.
    mBlock.mWords.assign(mBlock.mWords.size(), MakeCommand(CMD_END, 0));
    mWriter.Rewind();
    mWriter.Write(OVERRIDE_VB_OFFSET, 3, override3, 2);
    mWriter.End();
    // ExecuteReference runs the words without the clean-up that ExecuteNode does at the end, so
    // the entry for draw 3 can still be read.
    mExecutor.ExecuteReference(MakeCommandReference(mBlock.mWords.data()));
    EXPECT_EQ(mExecutor.GetVertexOffsetOverride(3, 2), 5);
}

// An indexed draw without buffers is skipped and does not count as the draw that ends an override:
// texture override 40 is still set afterwards.
TEST_F(StateCommandTest, IndexedDrawsNeedValidBuffersAndAddTheIndexOffset) {
    const uint32_t offset = 30;
    const uint32_t overrideState = 6;
    mWriter.Write(OVERRIDE_TEXTURE, 40, &overrideState, 1);
    mWriter.DrawIndexed(PRIM_TRIANGLE_LIST, 0, 0, 3, 0, 3);  // nothing bound: skipped, overrides stay
    mWriter.End();
    EXPECT_EQ(Count(RunNode(), eCall::DrawIndexedPrimitive), 0);
    EXPECT_EQ(mExecutor.GetTextureOverride(), 40);

    const int32_t buffer = mResources.AddVertexBuffer(4096, 32);
    const int32_t indices = mResources.AddIndexBuffer(600);
    mBlock.mWords.assign(mBlock.mWords.size(), MakeCommand(CMD_END, 0));
    mWriter.Rewind();
    mWriter.Write(SET_VERTEX_BUFFER, PackSlotHandle(0, buffer));
    mWriter.Write(SET_OFFSET_INDEX_BUFFER, indices, &offset, 1);
    mWriter.DrawIndexed(PRIM_TRIANGLE_STRIP, 1, 2, 40, 5, 12);
    // The buffer is already bound, so the device call is saved, but the remembered offset still
    // has to return to 0. Otherwise the next draw would start at 35 instead of 5.
    mWriter.Write(SET_INDEX_BUFFER, indices);  // same buffer: no device call, the offset back to 0
    mWriter.DrawIndexed(PRIM_TRIANGLE_LIST, 0, 0, 3, 5, 6);
    mWriter.End();
    const std::vector<graphics::tCall> calls = RunNode();
    EXPECT_EQ(Count(calls, eCall::SetIndices), 1);
    std::vector<uint32_t> firstIndices;
    std::vector<uint32_t> primitives;
    for (const graphics::tCall& call : calls) {
        if (call.mCall != eCall::DrawIndexedPrimitive) continue;
        firstIndices.push_back(call.mArguments[2]);
        primitives.push_back(call.mArguments[3]);
    }
    // The first draw begins at 30 + 5 = 35 and the second at 0 + 5. Twelve strip indices make 10
    // triangles and six list indices make 2.
    EXPECT_EQ(firstIndices, (std::vector<uint32_t>{35, 5}));
    EXPECT_EQ(primitives, (std::vector<uint32_t>{10, 2}));
    EXPECT_EQ(mExecutor.GetTextureOverride(), -1);
}

// A quad draw binds the shared index buffer behind the cache's back. The cached index handle has
// to be forgotten, or the same SET_INDEX_BUFFER afterwards would be filtered and later draws would
// read the quad indices.
TEST_F(StateCommandTest, QuadListsBindTheSharedIndexBufferAndLeaveNoneCached) {
    const int32_t indices = mResources.AddIndexBuffer(600);
    const graphics::tObject quads = mResources.mIndexBuffers[mResources.AddIndexBuffer(6 * 256 * 2)].mObject;
    mResources.mQuadIndexBuffer = quads;
    mWriter.Write(SET_INDEX_BUFFER, indices);
    mWriter.Draw(PRIM_QUAD_LIST, 0, 8);
    mWriter.Write(SET_INDEX_BUFFER, indices);  // binds again
    mWriter.End();
    const std::vector<graphics::tCall> calls = RunNode();
    std::vector<graphics::tObject> bound;
    for (const graphics::tCall& call : calls)
        if (call.mCall == eCall::SetIndices) bound.push_back(call.mObject);
    const graphics::tObject ordinary = mResources.mIndexBuffers[indices].mObject;
    EXPECT_EQ(bound, (std::vector<graphics::tObject>{ordinary, quads, ordinary}));
}

// Refused copies do not end the node: two of the commands ask for too much, and the copy after
// them still runs and is checked.
TEST_F(StateCommandTest, DynamicVertexBufferCommandsCopyReferencedBytes) {
    const int32_t target = mResources.AddVertexBuffer(64, 16);
    const int32_t source = mResources.AddVertexBuffer(64, 16);
    const int32_t indices = mResources.AddIndexBuffer(16);
    tBlock data(8);
    // Word i holds the byte i + 1 four times, so any copied byte tells which word it came from.
    for (uint32_t i = 0; i < 8; ++i) data.mWords[i] = 0x01010101u * (i + 1);
    const uint32_t fill[2] = {16, MakeCommandReference(&data.mWords[0])};
    mWriter.Write(FILL_DYNAMIC_VERTEX_BUFFER, target, fill, 2);
    // Offset 32, length 8, then the data: words 6 and 7 hold the bytes 7 and 8, which are expected
    // at 32 and 39.
    const uint32_t add[3] = {32, 8, MakeCommandReference(&data.mWords[6])};
    mWriter.Write(ADD_TO_DYNAMIC_VERTEX_BUFFER, target, add, 3);
    const uint32_t tooLong[3] = {60, 8, MakeCommandReference(&data.mWords[0])};  // past the buffer's end
    mWriter.Write(ADD_TO_DYNAMIC_VERTEX_BUFFER, target, tooLong, 3);
    // From word 6 only two words are left in the region, 8 bytes, while 16 are asked for. Nothing
    // is copied and the index buffer stays zero.
    const uint32_t pastData[2] = {16, MakeCommandReference(&data.mWords[6])};  // past the data's region
    mWriter.Write(FILL_DYNAMIC_INDEX_BUFFER, indices, pastData, 2);
    // The command's argument names the buffer that is written and its first data word the one that
    // is read. The variable called source therefore receives the first 40 bytes of target, and it
    // is the one read back below.
    const uint32_t copy[3] = {static_cast<uint32_t>(target), 0, 40};
    mWriter.Write(COPY_DYNAMIC_VERTEX_BUFFER, source, copy, 3);
    mWriter.End();
    RunNode();
    const std::vector<uint8_t> bytes = mDevice.GetBytes(mResources.mVertexBuffers[source].mObject);
    ASSERT_EQ(bytes.size(), 64u);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[15], 4);
    EXPECT_EQ(bytes[16], 0);
    EXPECT_EQ(bytes[32], 7);
    EXPECT_EQ(bytes[39], 8);
    EXPECT_EQ(bytes[40], 0);  // beyond the copied 40 bytes
    const std::vector<uint8_t> index = mDevice.GetBytes(mResources.mIndexBuffers[indices].mObject);
    EXPECT_EQ(index, std::vector<uint8_t>(16, 0));
}

// One record of 12 words, 48 bytes, goes to element 1 and again to 1 + 4 = 5, where 4 is the size
// of one half. With the top bit set beside the buffer handle, all elements of both halves are
// filled instead.
TEST_F(StateCommandTest, ParticleEmitterDataWritesBothHalvesOrFillsThemAll) {
    const int32_t buffer = mResources.AddVertexBuffer(48 * 8, 48);
    uint32_t extra[14] = {4, static_cast<uint32_t>(buffer)};
    // The marker 0xAB is the top byte of each word, so on a little-endian machine it is byte 3 of
    // the element, the one read below.
    for (uint32_t i = 0; i < 12; ++i) extra[2 + i] = 0xAB000000u + i;
    mWriter.Write(SET_PARTICLE_EMITTER_DATA, 1, extra, 14);  // elements 1 and 5
    mWriter.End();
    RunNode();
    std::vector<uint8_t> bytes = mDevice.GetBytes(mResources.mVertexBuffers[buffer].mObject);
    for (uint32_t element = 0; element < 8; ++element)
        EXPECT_EQ(bytes[element * 48 + 3], element == 1 || element == 5 ? 0xAB : 0) << element;

    extra[0] = 3;
    extra[1] = static_cast<uint32_t>(buffer) | 0x80000000u;  // fill: 6 copies from element 0
    // Half size 3 gives 2 x 3 = 6 copies, elements 0 to 5. The last two of the eight must remain
    // zero.
    mBlock.mWords.assign(mBlock.mWords.size(), MakeCommand(CMD_END, 0));
    mWriter.Rewind();
    mWriter.Write(SET_PARTICLE_EMITTER_DATA, 0, extra, 14);
    mWriter.End();
    RunNode();
    bytes = mDevice.GetBytes(mResources.mVertexBuffers[buffer].mObject);
    for (uint32_t element = 0; element < 8; ++element)
        EXPECT_EQ(bytes[element * 48 + 3], element < 6 ? 0xAB : 0) << element;
    EXPECT_EQ(bytes[7 * 48 + 3], 0);
}

TEST_F(StateCommandTest, ConstantsAndTheCameraReachTheirRegisters) {
    tBlock data(64);
    float* floats = reinterpret_cast<float*>(data.mWords.data());
    // Each word holds its own index, so a register's content shows where it was read. Words 0 to
    // 31 are overwritten by the two matrices further down; the constants come from word 40 on.
    for (int32_t i = 0; i < 64; ++i) floats[i] = static_cast<float>(i);
    const uint32_t values = MakeCommandReference(&data.mWords[40]);
    mWriter.Write(SET_PS_CONST, PackRegisters(20, 2), &values, 1);
    const uint32_t tooMany = MakeCommandReference(&data.mWords[56]);
    mWriter.Write(SET_VS_CONST, PackRegisters(30, 3), &tooMany, 1);  // 48 bytes past 32 left: refused
    // Projection: a scale by 2; view: a translation by (1, 2, 3).
    MATRIX44 projection = MATRIX44::MakeScale(COORD3{2, 2, 2});
    MATRIX44 view = MATRIX44::MakeTranslation(COORD3{1, 2, 3});
    std::memcpy(&data.mWords[0], projection.m, 64);
    std::memcpy(&data.mWords[16], view.m, 64);
    const uint32_t camera[2] = {MakeCommandReference(&data.mWords[0]), MakeCommandReference(&data.mWords[16])};
    // The executor multiplies the two matrices and loads the product into the registers from 0 on.
    // One matrix per row puts the translation in the fourth component: 2 x 1 = 2 in register 0 and
    // 2 x 3 = 6 in register 2.
    mWriter.Write(SET_PROJ_VIEW, 0, camera, 2);
    const float plane[4] = {0, 1, 0, -5};
    uint32_t planeWords[4];
    // Command words are plain 32-bit integers, so floats are carried across as their bit patterns
    // and not converted.
    std::memcpy(planeWords, plane, 16);
    mWriter.Write(SET_USER_CLIP_PLANE, 2, planeWords, 4);
    const uint32_t colour = 0x80FF0000u;
    const uint32_t colourWords[4] = {colour, 0, 0, 0};
    mWriter.Write(SET_CONST_COLOR, 0, colourWords, 4);
    mWriter.End();
    const std::vector<graphics::tCall> calls = RunNode();
    float got[4];
    mDevice.GetPixelShaderConstant(21, got);
    // Registers 20 and 21 take words 40 to 47, so register 21 starts with 44.
    EXPECT_EQ(got[0], 44.0f);
    EXPECT_EQ(Count(calls, eCall::SetVertexShaderConstantF), 1);  // the camera only
    mDevice.GetVertexShaderConstant(0, got);
    EXPECT_EQ(got[0], 2.0f);
    EXPECT_EQ(got[3], 2.0f);  // 2 x the x translation
    mDevice.GetVertexShaderConstant(2, got);
    EXPECT_EQ(got[3], 6.0f);
    EXPECT_TRUE(mExecutor.HasSetProjView());
    mDevice.GetClipPlane(2, got);
    EXPECT_EQ(got[3], -5.0f);
    EXPECT_EQ(mDevice.GetRenderState(graphics::D3DRS_BLENDFACTOR), colour);

    // Fixed-function mode: the two transforms, transposed, and no constants.
    mExecutor.SetFixedFunctionMode(true);
    const std::vector<graphics::tCall> fixed = RunNode();
    EXPECT_EQ(Count(fixed, eCall::SetVertexShaderConstantF), 0);
    float matrix[16];
    mDevice.GetTransform(graphics::D3DTS_VIEW, matrix);
    EXPECT_EQ(matrix[12], 1.0f);
    EXPECT_EQ(matrix[14], 3.0f);
    mDevice.GetTransform(graphics::D3DTS_PROJECTION, matrix);
    EXPECT_EQ(matrix[0], 2.0f);
}

// The log reads shader, pass, constant node and constant set, with -1 for none. A bind is skipped
// only when all four match the last one.
TEST_F(StateCommandTest, ShaderBindsCompareShaderPassNodeAndSet) {
    const uint32_t shader = 0xCAFEu;
    mWriter.Write(SET_SHADER, 1, &shader, 1);
    mWriter.Write(SET_SHADER, 1, &shader, 1);  // same: not bound again
    mWriter.Write(SET_SHADER_CONSTANT_STACK_NODE, 4);
    mWriter.Write(SET_SHADER, 1, &shader, 1);  // another node: bound again
    mWriter.Write(SET_SHADER_CONTEXT, 3);
    mWriter.Write(SET_SHADER_RUNTIME_PASS, 2, &shader, 1);  // pass 2 x 10 + kind 3
    mWriter.Write(SET_SHADER_RUNTIME_Z_PASS_INDEX, 1, &shader, 1);
    // Only remembers the bulk pass and binds nothing by itself, so no entry with set -1 and pass
    // 53 appears. The immediate constant set command below does the binding, with 5 x 10 + 3 = 53.
    mWriter.Write(SET_BULK_RENDERER_SHADER_RUNTIME_PASS, 5, &shader, 1);
    mWriter.Write(SET_BOUND_CONSTANT_SET_HANDLE, 9);
    mWriter.Write(SET_IMMEDIATE_BOUND_CONSTANT_SET_HANDLE, COMMAND_NO_HANDLE);  // keeps 9, reselects 53
    mWriter.End();
    RunNode();
    const std::string s = std::to_string(shader);
    EXPECT_EQ(mResources.mApplied, (std::vector<std::string>{"shader " + s + ":1:-1:-1", "shader " + s + ":1:4:-1",
                                                             "shader " + s + ":23:4:-1", "shader " + s + ":101:4:-1",
                                                             "shader " + s + ":53:4:9"}));
    EXPECT_EQ(mExecutor.GetBoundConstantSet(), 9);
    EXPECT_TRUE(mExecutor.GetRuntimeState().mShaderBound);

    // None handles read as -1; the runtime state starts cleared with every node.
    mBlock.mWords.assign(mBlock.mWords.size(), MakeCommand(CMD_END, 0));
    mWriter.Rewind();
    mWriter.Write(SET_BOUND_CONSTANT_SET_HANDLE, COMMAND_NO_HANDLE);
    mWriter.Write(SET_DYNAMIC_TEXTURE_STACK_NODE, COMMAND_NO_HANDLE);
    mWriter.End();
    RunNode();
    EXPECT_EQ(mExecutor.GetBoundConstantSet(), -1);
    EXPECT_EQ(mExecutor.GetDynamicTextureStackNode(), -1);
    // The context of 3 came from the node before. If it carried over, a node's pass selection
    // would depend on what ran earlier.
    EXPECT_EQ(mExecutor.GetRuntimeState().mShaderContext, 0u);
    EXPECT_FALSE(mExecutor.GetRuntimeState().mShaderBound);
}

// The lookup goes through the resources object and its result through the ordinary texture cache,
// so asking twice for the same hash and state gives one bind and one state.
TEST_F(StateCommandTest, DynamicAndMirrorTexturesBindWhatTheirOwnersGive) {
    mWriter.Write(SET_DYNAMIC_TEXTURE_STACK_NODE, 2);
    const uint32_t hash = 1234;
    mWriter.Write(SET_DYNAMIC_TEXTURE, 1, &hash, 1);  // 34 + 2
    const uint32_t andState[2] = {1250, 3};
    mWriter.Write(SET_DYNAMIC_TEXTURE_AND_STATE, 2, andState, 2);
    mWriter.Write(SET_DYNAMIC_TEXTURE_AND_STATE, 2, andState, 2);  // nothing changes
    const uint32_t key = 7;
    mWriter.Write(SET_MIRROR_TEXTURE, 4, &key, 1);
    mWriter.Write(SET_DYNAMIC_TEXTURE, 99, &hash, 1);  // no such sampler
    mWriter.End();
    const std::vector<graphics::tCall> calls = RunNode();
    std::vector<graphics::tObject> bound;
    for (const graphics::tCall& call : calls)
        if (call.mCall == eCall::SetTexture) bound.push_back(call.mObject);
    // With node 2, hash 1234 gives 34 + 2 = 36 and 1250 gives 50 + 2 = 52; mirror key 7 gives 70.
    // Each has 1000 added as a device object, and sampler 99 adds nothing.
    EXPECT_EQ(bound, (std::vector<graphics::tObject>{1036, 1052, 1070}));
    EXPECT_EQ(mResources.mApplied, (std::vector<std::string>{"state 2:3"}));
}

// The request is held until the next indexed draw, which copies the records into the instance
// buffer, sets the stream frequencies, draws once and puts the frequencies back to 1.
TEST_F(StateCommandTest, BulkInstancesMakeTheNextIndexedDrawInstanced) {
    const int32_t geometry = mResources.AddVertexBuffer(4096, 32);
    const int32_t instances = mResources.AddVertexBuffer(80 * 4, 80);
    const int32_t indices = mResources.AddIndexBuffer(600);
    tBlock data(64);
    float* floats = reinterpret_cast<float*>(data.mWords.data());
    for (int32_t i = 0; i < 24; ++i) floats[i] = static_cast<float>(i + 1);
    // Two records: the matrices at words 0 and 12.
    data.mWords[32] = MakeCommandReference(&data.mWords[0]);
    data.mWords[33] = 0;
    data.mWords[34] = 0xFFFFFFFFu;
    data.mWords[35] = MakeCommandReference(&data.mWords[12]);
    data.mWords[36] = 0;
    data.mWords[37] = 0xFFFFFFFFu;
    mWriter.Write(SET_VERTEX_BUFFER, PackSlotHandle(0, geometry));
    mWriter.Write(SET_INDEX_BUFFER, indices);
    const uint32_t request[4] = {1, static_cast<uint32_t>(instances), MakeCommandReference(&data.mWords[32]), 2};
    mWriter.Write(OVERRIDE_DRAW_BULK_INSTANCES, 0, request, 4);
    mWriter.DrawIndexed(PRIM_TRIANGLE_LIST, 0, 0, 3, 0, 3);
    mWriter.DrawIndexed(PRIM_TRIANGLE_LIST, 0, 0, 3, 0, 3);  // the request is used up
    mWriter.End();
    const std::vector<graphics::tCall> calls = RunNode();
    std::vector<uint32_t> frequencies;
    for (const graphics::tCall& call : calls)
        if (call.mCall == eCall::SetStreamSourceFreq) frequencies.push_back(call.mArguments[1]);
    // Two instances of the indexed stream, one instance step for the other, then both back to 1.
    // The second draw adds nothing because the request is used up.
    EXPECT_EQ(frequencies, (std::vector<uint32_t>{2u | graphics::D3DSTREAMSOURCE_INDEXEDDATA,
                                                  graphics::D3DSTREAMSOURCE_INSTANCEDATA | 1u, 1u, 1u}));
    EXPECT_EQ(Count(calls, eCall::DrawIndexedPrimitive), 2);
    const std::vector<uint8_t> bytes = mDevice.GetBytes(mResources.mVertexBuffers[instances].mObject);
    float second[12];
    // An element is 80 bytes: 12 matrix floats and 8 light floats. Element 1 starts at byte 80 and
    // holds the second matrix, the values 13 to 24.
    std::memcpy(second, bytes.data() + 80, 48);
    EXPECT_EQ(second[0], 13.0f);
    EXPECT_EQ(second[11], 24.0f);
    // Byte 48 is the first after the matrix of element 0. Its record has no lights, so that part
    // is zero.
    EXPECT_EQ(bytes[48], 0);
}

// Each case goes one past the end of a table: streams 0 to 3, samplers 0 to 15, clip planes 0 to
// 5, vertex registers to 255, pixel registers to 223, constant nodes to 9. The node must end
// there, because an index used unchecked would write outside the cached state.
TEST_F(StateCommandTest, ArgumentsPastTheirTablesEndTheNodeLogged) {
    struct tCase {
        const char* mName;
        uint32_t mOpcode;
        uint32_t mArgument;
        std::vector<uint32_t> mExtra;
    };
    const float values[8] = {};
    uint32_t immediate[8];
    std::memcpy(immediate, values, sizeof(immediate));
    const std::vector<tCase> cases = {
        {"stream", SET_VERTEX_BUFFER, PackSlotHandle(4, 0), {}},
        {"offset stream", SET_OFFSET_VERTEX_BUFFER, PackSlotHandle(4, 0), {0}},
        {"dynamic stream", SET_DYNAMIC_VERTEX_BUFFER, PackSlotHandle(4, 1), {}},
        {"request", SET_DYNAMIC_VERTEX_BUFFER, PackSlotHandle(0, 4), {}},
        {"sampler", SET_TEXTURE, PackSlotHandle(16, 1), {}},
        {"state sampler", SET_TEXTURE_STATE, PackSlotHandle(16, 1), {}},
        {"dynamic sampler", SET_DYNAMIC_TEXTURE, 16, {5}},
        {"mirror sampler", SET_MIRROR_TEXTURE, 16, {5}},
        {"frequency", SET_STREAM_FREQ, 4, {2}},
        {"clip plane", SET_USER_CLIP_PLANE, 6, {0, 0, 0, 0}},
        {"offset draw", OVERRIDE_VB_OFFSET, 4, {0, 1}},
        {"offset draw stream", OVERRIDE_VB_OFFSET, 0, {4, 1}},
        {"vertex registers", SET_VS_CONST_IMM, PackRegisters(255, 2), {immediate, immediate + 8}},
        {"pixel registers", SET_PS_CONST_IMM, PackRegisters(223, 2), {immediate, immediate + 8}},
        {"constant node", SET_SHADER_CONSTANT_STACK_NODE, 10, {}},
    };
    for (const tCase& c : cases) {
        mBlock.mWords.assign(mBlock.mWords.size(), MakeCommand(CMD_END, 0));
        mWriter.Rewind();
        ASSERT_TRUE(mWriter.Write(c.mOpcode, c.mArgument, c.mExtra.data(), static_cast<uint32_t>(c.mExtra.size())))
            << c.mName;
        // Stands behind the bad command as a witness: if it is drawn, the executor went on instead
        // of ending the node.
        mWriter.Draw(PRIM_TRIANGLE_LIST, 0, 3);
        mWriter.End();
        // The executor reports on standard output. Each capture has to be closed by
        // GetCapturedStdout before the next one may begin.
        testing::internal::CaptureStdout();
        const std::vector<graphics::tCall> calls = RunNode();
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(mExecutor.Stopped()) << c.mName;
        EXPECT_EQ(Count(calls, eCall::DrawPrimitive), 0) << c.mName;
        EXPECT_NE(log.find("Render commands stopped"), std::string::npos) << c.mName;
    }
    // The last entries of each table are in range.
    mBlock.mWords.assign(mBlock.mWords.size(), MakeCommand(CMD_END, 0));
    mWriter.Rewind();
    const uint32_t frequency = 2;
    mWriter.Write(SET_STREAM_FREQ, 3, &frequency, 1);
    // Register 255 with a count of 1 is the last that fits; the same first register with a count
    // of 2 was refused above.
    mWriter.Write(SET_VS_CONST_IMM, PackRegisters(255, 1), immediate, 4);
    mWriter.Write(SET_DYNAMIC_VERTEX_BUFFER, PackSlotHandle(3, 3));
    mWriter.Write(SET_SHADER_CONSTANT_STACK_NODE, 9);
    mWriter.Draw(PRIM_TRIANGLE_LIST, 0, 3);
    mWriter.End();
    EXPECT_EQ(Count(RunNode(), eCall::DrawPrimitive), 1);
    // The cases before left the executor stopped, so a new node must start with the flag cleared.
    EXPECT_FALSE(mExecutor.Stopped());
}

// Draws pass when no shader command has been given, as other tests show, but a bind that failed
// blocks both kinds of draw. Drawing then would use whatever shader the device still holds.
TEST_F(StateCommandTest, AFailedShaderBindDrawsNothingUntilABindSucceeds) {
    const int32_t vertices = mResources.AddVertexBuffer(4096, 32);
    const int32_t indices = mResources.AddIndexBuffer(600);
    const uint32_t unknown = cFakeResources::UNKNOWN_SHADER;
    const uint32_t known = 0xCAFEu;
    mWriter.Write(SET_VERTEX_BUFFER, PackSlotHandle(0, vertices));
    mWriter.Write(SET_INDEX_BUFFER, indices);
    mWriter.Write(SET_SHADER, 0, &unknown, 1);
    mWriter.Draw(PRIM_TRIANGLE_LIST, 0, 3);
    mWriter.DrawIndexed(PRIM_TRIANGLE_LIST, 0, 0, 3, 0, 3);
    mWriter.Write(SET_SHADER, 0, &unknown, 1);  // the same pair is not tried again
    mWriter.Draw(PRIM_TRIANGLE_LIST, 0, 3);
    mWriter.Write(SET_SHADER, 0, &known, 1);
    mWriter.Draw(PRIM_TRIANGLE_LIST, 0, 3);
    mWriter.DrawIndexed(PRIM_TRIANGLE_LIST, 0, 0, 3, 0, 3);
    // No pass for the runtime state: nothing bound, nothing drawn.
    const uint32_t other = 0xD00Du;
    mWriter.Write(SET_SHADER_RUNTIME_PASS, cFakeResources::NO_RUNTIME_PASS, &other, 1);
    mWriter.Draw(PRIM_TRIANGLE_LIST, 0, 3);
    mWriter.End();
    const std::vector<graphics::tCall> calls = RunNode();
    EXPECT_EQ(Count(calls, eCall::DrawPrimitive), 1);
    EXPECT_EQ(Count(calls, eCall::DrawIndexedPrimitive), 1);
    // One entry for the unknown shader although it was asked for twice: the failed pair is
    // remembered and not tried again. The runtime pass without a match adds none, as it never
    // reaches the bind.
    EXPECT_EQ(mResources.mApplied, (std::vector<std::string>{"shader " + std::to_string(unknown) + ":0:-1:-1",
                                                             "shader " + std::to_string(known) + ":0:-1:-1"}));
    EXPECT_FALSE(mExecutor.GetRuntimeState().mShaderBound);
}

// A failed selection has to forget the cached pair. If it stayed, the repeated SET_SHADER would be
// filtered as unchanged, nothing would be bound, and the last draw would be lost.
TEST_F(StateCommandTest, APairBoundBeforeAFailedSelectionIsBoundAgain) {
    const uint32_t known = 0xCAFEu;
    const uint32_t other = 0xD00Du;
    mWriter.Write(SET_SHADER, 0, &known, 1);
    mWriter.Draw(PRIM_TRIANGLE_LIST, 0, 3);
    mWriter.Write(SET_SHADER_RUNTIME_PASS, cFakeResources::NO_RUNTIME_PASS, &other, 1);
    mWriter.Draw(PRIM_TRIANGLE_LIST, 0, 3);  // skipped: nothing is bound
    mWriter.Write(SET_SHADER, 0, &known, 1);  // the pair the cache held before the failure
    mWriter.Draw(PRIM_TRIANGLE_LIST, 0, 3);
    mWriter.End();
    EXPECT_EQ(Count(RunNode(), eCall::DrawPrimitive), 2);
    EXPECT_EQ(mResources.mApplied, (std::vector<std::string>{"shader " + std::to_string(known) + ":0:-1:-1",
                                                             "shader " + std::to_string(known) + ":0:-1:-1"}));
}

// Handle and sampler slot tell the cache nothing about the offset: both commands name the same
// buffer on stream 0, first at 2 x 32 = 64 bytes and then at 0, so the second must reach the
// device.
TEST_F(StateCommandTest, ATemporaryBufferAfterAnOffsetBindOfTheSameBufferBindsAtZero) {
    const int32_t buffer = mResources.AddVertexBuffer(4096, 32);
    const uint32_t offset = 2;
    mWriter.Write(SET_OFFSET_VERTEX_BUFFER, PackSlotHandle(0, buffer), &offset, 1);
    // The fake's request n names buffer n - 1: the same buffer, now from its start.
    mWriter.Write(SET_DYNAMIC_VERTEX_BUFFER, PackSlotHandle(0, static_cast<uint32_t>(buffer) + 1));
    mWriter.End();
    std::vector<uint32_t> offsets;
    for (const graphics::tCall& call : RunNode())
        if (call.mCall == eCall::SetStreamSource) offsets.push_back(call.mArguments[1]);
    EXPECT_EQ(offsets, (std::vector<uint32_t>{64, 0}));
}

TEST_F(StateCommandTest, BulkInstancesAreLimitedByTheDebugCountAndCarryTheirLights) {
    const int32_t geometry = mResources.AddVertexBuffer(4096, 32);
    const int32_t instances = mResources.AddVertexBuffer(80 * 5, 80);
    const int32_t indices = mResources.AddIndexBuffer(600);
    tBlock data(128);
    float* floats = reinterpret_cast<float*>(data.mWords.data());
    for (int32_t i = 0; i < 48; ++i) floats[i] = static_cast<float>(i + 1);
    // Five records over four matrices; the second has lights at node 2.
    for (uint32_t i = 0; i < 5; ++i) {
        // i % 4 lets the fifth record use the first matrix again, so four matrices of 12 words,
        // words 0 to 47, are enough. The records begin at word 64, clear of them.
        data.mWords[64 + 3 * i] = MakeCommandReference(&data.mWords[12 * (i % 4)]);
        data.mWords[65 + 3 * i] = 0;
        data.mWords[66 + 3 * i] = i == 1 ? 2u : 0xFFFFFFFFu;
    }
    const uint32_t shader = 0xCAFEu;
    mWriter.Write(SET_SHADER, 0, &shader, 1);
    mWriter.Write(SET_VERTEX_DECL, 3);
    mWriter.Write(SET_VERTEX_BUFFER, PackSlotHandle(0, geometry));
    mWriter.Write(SET_INDEX_BUFFER, indices);
    const uint32_t request[4] = {1, static_cast<uint32_t>(instances), MakeCommandReference(&data.mWords[64]), 5};
    mWriter.Write(OVERRIDE_DRAW_BULK_INSTANCES, 0, request, 4);
    mWriter.DrawIndexed(PRIM_TRIANGLE_LIST, 0, 0, 3, 0, 3);
    mWriter.Write(SET_VERTEX_DECL, 3);  // the device holds the instanced one: set again
    mWriter.End();
    // Cuts the five requested instances to three. The variable is global, so it goes back to -1
    // right after the run, before the last part of this test and any other test.
    gBulkInstanceCount = 3;
    const std::vector<graphics::tCall> calls = RunNode();
    gBulkInstanceCount = -1;
    std::vector<uint32_t> frequencies;
    std::vector<graphics::tObject> declarations;
    for (const graphics::tCall& call : calls) {
        if (call.mCall == eCall::SetStreamSourceFreq) frequencies.push_back(call.mArguments[1]);
        if (call.mCall == eCall::SetVertexDeclaration) declarations.push_back(call.mObject);
    }
    EXPECT_EQ(frequencies, (std::vector<uint32_t>{3u | graphics::D3DSTREAMSOURCE_INDEXEDDATA,
                                                  graphics::D3DSTREAMSOURCE_INSTANCEDATA | 1u, 1u, 1u}));
    // Declaration 3 is set, the instanced one (42) takes its place for the draw, and 3 is set
    // again. The cache must know that the device no longer holds 3, or the last command would be
    // dropped.
    EXPECT_EQ(declarations, (std::vector<graphics::tObject>{2003, 2042, 2003}));
    EXPECT_EQ(mResources.mInstancedDeclarations, 0);
    const std::vector<uint8_t> bytes = mDevice.GetBytes(mResources.mVertexBuffers[instances].mObject);
    float element[20];
    std::memcpy(element, bytes.data() + 80, sizeof(element));
    EXPECT_EQ(element[0], 13.0f);  // the second matrix
    EXPECT_EQ(element[11], 24.0f);
    // Position 20-22, distances 23 and 24 at bytes 60 and 76, colour 25-27.
    const float lights[8] = {20, 21, 22, 23, 25, 26, 27, 24};
    for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(element[12 + i], lights[i]) << i;
    float third[20];
    std::memcpy(third, bytes.data() + 160, sizeof(third));
    // The third record has no light node, so its light floats are written as zero and do not
    // repeat those of the second.
    EXPECT_EQ(third[12], 0.0f);
    // Only three were written.
    for (size_t i = 240; i < bytes.size(); ++i) ASSERT_EQ(bytes[i], 0) << i;

    // More instances than the buffer holds end the node.
    mBlock.mWords.assign(mBlock.mWords.size(), MakeCommand(CMD_END, 0));
    mWriter.Rewind();
    // The buffer holds 5 elements of 80 bytes, so 6 cannot fit. The node is ended rather than
    // drawn with fewer instances.
    const uint32_t tooMany[4] = {1, static_cast<uint32_t>(instances), MakeCommandReference(&data.mWords[0]), 6};
    mWriter.Write(OVERRIDE_DRAW_BULK_INSTANCES, 0, tooMany, 4);
    mWriter.DrawIndexed(PRIM_TRIANGLE_LIST, 0, 0, 3, 0, 3);
    mWriter.End();
    // Keeps the executor's message about the stopped node out of the test output; its text is not
    // checked here.
    testing::internal::CaptureStdout();
    EXPECT_EQ(Count(RunNode(), eCall::DrawIndexedPrimitive), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(mExecutor.Stopped());
}

// Every state below is moved away from its default first, so that the reset has something to undo
// and its calls can be counted.
TEST_F(StateCommandTest, NodeResetsPutBackOnlyWhatIsNotAlreadySo) {
    const uint32_t frequency = 3;
    const uint32_t bias[2] = {0x3F800000u, 0x3F800000u};
    mWriter.Write(SET_TEXTURE, PackSlotHandle(2, 5));
    mWriter.Write(SET_TEXTURE, PackSlotHandle(9, 5));
    mWriter.Write(SET_STREAM_FREQ, 2, &frequency, 1);
    mWriter.Write(SET_DEPTH_BIAS, 0, bias, 2);
    mWriter.Write(SET_USER_CLIP_PLANES_ENABLED, 3);
    mWriter.Write(SET_BOUND_CONSTANT_SET_HANDLE, 4);
    mWriter.End();
    RunNode();
    // The log and the recorded calls are emptied so that what follows comes from the reset alone.
    mResources.mApplied.clear();
    mDevice.TakeCalls();
    mExecutor.ResetNodeStates(0xFFFFFFFFu);
    const std::vector<graphics::tCall> calls = mDevice.TakeCalls();
    std::vector<uint32_t> unbound;
    for (const graphics::tCall& call : calls)
        if (call.mCall == eCall::SetTexture) unbound.push_back(call.mArguments[0]);
    EXPECT_EQ(unbound, (std::vector<uint32_t>{2}));  // sampler 9 is no reset bit
    EXPECT_EQ(Count(calls, eCall::SetStreamSourceFreq), 1);
    EXPECT_EQ(Count(calls, eCall::SetRenderState), 3);  // clip planes, both biases
    EXPECT_EQ(mExecutor.GetBoundConstantSet(), -1);
    EXPECT_EQ(mResources.mApplied.size(), 1u);  // the default stencil
    // Sampler 9 keeps texture 5 in the cache even with all reset bits given, and the cache still
    // agrees with the device.
    EXPECT_EQ(mExecutor.GetStateCache().mTextures[9], 5);
    // Everything is as the reset leaves it: a second reset calls nothing.
    mExecutor.ResetNodeStates(0xFFFFFFFFu);
    EXPECT_TRUE(mDevice.TakeCalls().empty());
    EXPECT_EQ(mResources.mApplied.size(), 1u);
}

}  // namespace
