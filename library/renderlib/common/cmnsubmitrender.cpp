// Draw submission: the draw description's setters, the draw calls that write a draw's command block,
// and the node adders that key each draw by render target, viewport, layer and sort key for the draw
// thread to sort; with the writers of dynamic buffers and the draw-thread vertex buffer requests.
#include <bit>
#include <cstdio>
#include <cstring>
#include <new>

#include "library/renderlib/common/commandbuffer.h"
#include "library/renderlib/common/dynamictextureset.h"
#include "library/renderlib/common/renderdebugvariables.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/shaderconstantset.h"
#include "library/renderlib/common/submitrender_local.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"

namespace {

constexpr int32_t NUM_SAMPLERS = tDrawDescription::NUM_SAMPLERS;
constexpr int32_t NUM_STREAMS = tDrawDescription::NUM_STREAMS;
constexpr int32_t SCENE_TEXTURE_SAMPLER = 7;
constexpr int32_t SCENE_TEXTURE_STATE = 2;
// Bits 30 and 31 of a stream frequency word. In an instanced draw of 10 instances stream 0 gets
// 0x4000000A, and a later stream with frequency 1 gets 0x80000001.
constexpr uint32_t INDEXED_DATA_FREQUENCY = 0x40000000u;
constexpr uint32_t INSTANCE_DATA_FREQUENCY = 0x80000000u;
constexpr uint32_t PARTICLE_FILL = 0x80000000u;
constexpr uint32_t ARGUMENT_MASK = 0xFFFFFFu;

// The most words one draw block takes: four instanced streams with their frequencies, the draw state,
// sixteen textures with their states, declaration, index buffer, the stack nodes, a runtime-pass shader,
// the depth bias, an indexed draw and the return.
// The named event takes a word and eight words of its name.
constexpr uint32_t MAX_BLOCK_WORDS = 9 + 16 + 2 + 2 * NUM_SAMPLERS + 2 + 2 + 3 + 3 + 6 + 1;
// EmitVSConstants writes at most two SET_VS_CONST commands, each a command word and one reference
// word.
constexpr uint32_t MAX_VS_CONSTANT_WORDS = 4;

// The identity's first three rows and a zero row: the constants of a draw without world matrices and
// of a missing second matrix. Registered once, so that commands may point at it.
const COORD4 IDENTITY_BLOCK[4] = {
    {1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}};
uint32_t IdentityReference() {
    // The static makes the registration happen on the first call only, and a failed one is not
    // tried again. The region number fills the top eight bits; the low 24 are zero because the
    // block starts its region.
    static const int32_t region = RegisterCommandRegion(IDENTITY_BLOCK, sizeof(IDENTITY_BLOCK) / 4);
    return region < 0 ? NO_COMMAND_REFERENCE : static_cast<uint32_t>(region) << 24;
}

// One state for the whole process: the setters, draw calls and node adders below all read and
// write this one object, whichever cSubmitRender they are called on.
struct tDrawSubmitState {
    tDrawSubmitSettings mSettings;
    // Per frame parity: records of TEMP_VERTEX_BUFFER_REQUEST_WORDS words.
    uint32_t* mRequests[2] = {};
    int32_t mRequestCounts[2] = {};
    int32_t mMaxRequests = 0;
    cSubmitRender::tShaderVertexSize mVertexSize = nullptr;
    int64_t mScratchUsed = 0;
    int64_t mScratchCapacity = cSubmitRender::DEFAULT_FRAME_SCRATCH_BYTES;
};

tDrawSubmitState& State() {
    static tDrawSubmitState state;
    return state;
}

// Cuts a handle to the 24 bits a command's argument holds. The handle -1 becomes 0xFFFFFF.
uint32_t Handle24(int32_t handle) { return static_cast<uint32_t>(handle) & ARGUMENT_MASK; }

// The stack tops the block and the node carry (0xFFFFFF for none).
uint32_t ConstantStackTop(const cSubmitRender& render) {
    const cShaderConstantSetStack* stack = render.GetShaderConstantSetStack();
    return Handle24(stack ? stack->GetTopNode() : -1);
}
uint32_t DynamicTextureStackTop(const cSubmitRender& render) {
    const cDynamicTextureSetBuilder* builder = render.GetDynamicTextureSetBuilder();
    return Handle24(builder ? builder->GetTopNode() : -1);
}

// SET_TEXTURE and SET_TEXTURE_STATE for each slot holding a texture; slot 0 takes the texture override
// when one is set. The node flag bits of the slots written.
uint32_t WriteTextures(cCommandWriter& writer, const tDrawDescription& description,
                       const tDrawSubmitSettings& settings) {
    uint32_t flags = 0;
    for (int32_t slot = 0; slot < NUM_SAMPLERS; ++slot) {
        int32_t texture = description.mTextures[slot];
        if (texture == -1) continue;
        int32_t state = description.mTextureStates[slot];
        // The override replaces a texture but does not add one: with slot 0 empty the loop has
        // already moved on. Its state replaces the slot's only when it is not -1 itself.
        if (slot == 0 && settings.mTextureOverride != -1) {
            texture = settings.mTextureOverride;
            if (settings.mTextureStateOverride != -1) state = settings.mTextureStateOverride;
        }
        flags |= 1u << slot;
        writer.SetTexture(static_cast<uint32_t>(slot), static_cast<uint32_t>(texture), static_cast<uint32_t>(state));
    }
    return flags;
}

enum class eStreams : uint8_t { Plain, Dynamic, Instanced };

// What tells the kinds of draw call apart for WriteDrawBlock. The two array pointers are read only
// for instanced streams and only during the call, so the caller's arrays need not outlive it.
struct tBlockDraw {
    eStreams mStreams = eStreams::Plain;
    const int32_t* mStreamOffsets = nullptr;  // instanced: four, in vertices
    const int32_t* mFrequencies = nullptr;    // instanced: streams 1 to 3
    bool mRuntimePass = false;
    int32_t mRuntimePassId = 0;
};

// The words the node adders write for one node at most, given what is pending.
uint32_t NodeWords(const tDrawSubmitSettings& settings) {
    // Must cover every command WriteNodeCommands can write, so a command added there needs its
    // words added here. With no offsets and no planes the sum is 14; two offsets and one plane
    // make it 14 + 6 + 5 = 25.
    uint32_t planes = 0;
    for (int32_t i = 0; i < tDrawSubmitSettings::NUM_CLIP_PLANES; ++i) planes += (settings.mClipPlaneMask >> i) & 1u;
    return 2 + 2 + 3 * static_cast<uint32_t>(settings.mVertexOffsetCount) + 1 + 2 + 1 + 3 + 5 * planes + 1 + 2;
}

}  // namespace

void ResetDrawSubmitState() {
    tDrawSubmitState& state = State();
    state.mSettings = tDrawSubmitSettings{};
    // Both pools are freed before the new maximum is read, and deleting null is harmless, so this
    // serves for the first start as well as for later resets. Record pointers handed out earlier
    // are dead afterwards.
    for (uint32_t*& pool : state.mRequests) {
        delete[] pool;
        pool = nullptr;
    }
    state.mRequestCounts[0] = state.mRequestCounts[1] = 0;
    state.mMaxRequests =
        gRenderCapacities.mTempVertexBufferRequests > 0 ? gRenderCapacities.mTempVertexBufferRequests : 0;
    for (uint32_t*& pool : state.mRequests) {
        if (state.mMaxRequests == 0) break;
        // The trailing parentheses zero the words. When the allocation fails the maximum stays
        // set, and the request function tests the pool pointer to refuse requests.
        pool = new (std::nothrow)
            uint32_t[static_cast<size_t>(state.mMaxRequests) * cSubmitRender::TEMP_VERTEX_BUFFER_REQUEST_WORDS]();
        if (!pool) dbPrintf("No pool for %d draw-thread vertex buffer requests\n", state.mMaxRequests);
    }
    state.mScratchUsed = 0;
    state.mScratchCapacity = cSubmitRender::DEFAULT_FRAME_SCRATCH_BYTES;
    ResetVelocitySkinning();
}

void StartDrawSubmitFrame(int32_t submitParity) {
    tDrawSubmitState& state = State();
    // Only the count of the parity now being submitted is emptied. The other parity's requests
    // stay readable for the frame submitted before. The draw settings are not touched and carry
    // over from frame to frame.
    state.mRequestCounts[submitParity & 1] = 0;
    state.mScratchUsed = 0;
    StartVelocitySkinningFrame(submitParity);
}

tDrawSubmitSettings& cSubmitRender::GetDrawSubmitSettings() { return State().mSettings; }

// ---- The description ----

namespace {
// The setters below use this to log a bad index and leave the description or settings unchanged,
// so an index never reaches the arrays unchecked.
bool CheckIndex(const char* what, int32_t index, int32_t count) {
    if (index >= 0 && index < count) return true;
    dbPrintf("%s: index %d is outside 0 to %d\n", what, index, count - 1);
    return false;
}
}  // namespace

void cSubmitRender::SetTexture(int32_t slot, int32_t texture) {
    if (CheckIndex("SetTexture", slot, NUM_SAMPLERS)) GetDrawDescription().mTextures[slot] = texture;
}

void cSubmitRender::SetTextureState(int32_t slot, int32_t textureState) {
    if (CheckIndex("SetTextureState", slot, NUM_SAMPLERS)) GetDrawDescription().mTextureStates[slot] = textureState;
}

void cSubmitRender::SetStreamSource(int32_t stream, int32_t vertexBuffer) {
    if (CheckIndex("SetStreamSource", stream, NUM_STREAMS)) GetDrawDescription().mVertexBuffers[stream] = vertexBuffer;
}

void cSubmitRender::SetVertexDeclaration(int32_t declaration) { GetDrawDescription().mVertexDeclaration = declaration; }
void cSubmitRender::SetIndexBuffer(int32_t indexBuffer) { GetDrawDescription().mIndexBuffer = indexBuffer; }
void cSubmitRender::SetDrawTag(uint32_t value) { State().mSettings.mDrawTag = value; }
// Only the pointer is kept, so the text must live as long as draws may use it. Each draw block
// repeats the event until another name or null is set.
void cSubmitRender::SetNamedEvent(const char* name) { State().mSettings.mNamedEvent = name; }
const char* cSubmitRender::GetNamedEvent() const { return State().mSettings.mNamedEvent; }
// Any nonzero value is stored as 1, so the context word receives a single bit whatever the caller
// passes.
void cSubmitRender::SetShaderContextFlag(uint32_t flag) { State().mSettings.mShaderContextFlag = flag != 0 ? 1u : 0u; }

// The words take effect in the nodes added afterwards, and only if the resulting state reports
// itself enabled; see WriteNodeCommands.
void cSubmitRender::SetBaseDrawState(uint32_t word0, uint32_t word1, uint32_t word2) {
    State().mSettings.mBaseStencil = cDrawState(word0, word1, word2);
}

void cSubmitRender::ResetBaseDrawState() { State().mSettings.mBaseStencil = gBaseDrawStateDefault; }

void cSubmitRender::SetUserClipPlane(int32_t index, const float* plane) {
    // A null plane is ignored without a log line; a bad index is logged.
    if (!plane || !CheckIndex("SetUserClipPlane", index, tDrawSubmitSettings::NUM_CLIP_PLANES)) return;
    tDrawSubmitSettings& settings = State().mSettings;
    std::memcpy(settings.mClipPlanes[index], plane, sizeof(settings.mClipPlanes[index]));
    // The mask bit is what makes the plane count. Setting planes 0 and 2 leaves a mask of 5, and
    // every later node then carries both planes.
    settings.mClipPlaneMask |= 1u << index;
}

// Clears the bit only. The plane's values stay in the settings but no node writes them.
void cSubmitRender::DisableUserClipPlane(int32_t index) {
    if (CheckIndex("DisableUserClipPlane", index, tDrawSubmitSettings::NUM_CLIP_PLANES))
        State().mSettings.mClipPlaneMask &= ~(1u << index);
}

void cSubmitRender::ResetPassParameters() {
    // Three pairs, each an empty 24-bit handle (-1 cut by Handle24 gives 0xFFFFFF) followed by -1.
    const int32_t none[NUM_PASS_PARAMETERS] = {0xFFFFFF, -1, 0xFFFFFF, -1, 0xFFFFFF, -1};
    SetPassParameters(none);
}

// The overrides are not used up by a node: WriteNodeCommands repeats the whole list for each node
// added while the count stands. The draw index and the stream are stored without a range check.
bool cSubmitRender::AddVertexOffsetOverride(int32_t drawIndex, int32_t stream, int32_t offset) {
    tDrawSubmitSettings& settings = State().mSettings;
    if (settings.mVertexOffsetCount >= tDrawSubmitSettings::MAX_VERTEX_OFFSET_OVERRIDES) {
        dbPrintf("AddVertexOffsetOverride: %d offsets are pending already\n", settings.mVertexOffsetCount);
        return false;
    }
    settings.mVertexOffsets[settings.mVertexOffsetCount++] = tVertexOffsetOverride{drawIndex, stream, offset};
    return true;
}

// ---- Draw calls ----

namespace {

// Room for the whole draw, or the draw is dropped (the frame's writer logs that once).
bool ReserveDrawWords(cRenderCommandBuffer* buffer, uint32_t words) {
    return buffer && buffer->GetWriter().Reserve(words);
}

// Steps 1-12 of a draw block: the commands at the write position, then the node start moves past them.
void WriteDrawBlock(cSubmitRender& render, cRenderCommandBuffer& buffer, const tBlockDraw& draw, tHWDrawInfo& info) {
    const tDrawDescription& description = render.GetDrawDescription();
    const tDrawSubmitSettings& settings = State().mSettings;
    cCommandWriter& writer = buffer.GetWriter();
    // Starts from zero because the steps below add their bits one by one, while the texture bits
    // are joined in at the end.
    info.mNodeFlags = 0;
    if (settings.mNamedEvent != nullptr) writer.SetNamedEvent(settings.mNamedEvent);
    // An empty stream gets no command. A bound one gets a plain, dynamic or offset command by the
    // kind of draw, with the slot and the handle packed into one argument.
    for (int32_t stream = 0; stream < NUM_STREAMS; ++stream) {
        const int32_t handle = description.mVertexBuffers[stream];
        if (handle == -1) continue;
        const uint32_t packed = PackSlotHandle(static_cast<uint32_t>(stream), static_cast<uint32_t>(handle));
        if (draw.mStreams == eStreams::Instanced) {
            const uint32_t offset = static_cast<uint32_t>(draw.mStreamOffsets[stream]);
            writer.Write(SET_OFFSET_VERTEX_BUFFER, packed, &offset, 1);
        } else {
            writer.Write(draw.mStreams == eStreams::Dynamic ? SET_DYNAMIC_VERTEX_BUFFER : SET_VERTEX_BUFFER, packed);
        }
    }
    // Stream 0 carries the instance count, streams 1 to 3 their own frequency, which is why the
    // frequency array is indexed by stream - 1. Each stream written also sets its node flag bit.
    if (draw.mStreams == eStreams::Instanced) {
        const uint32_t indexed = static_cast<uint32_t>(description.mInstanceCount) | INDEXED_DATA_FREQUENCY;
        writer.Write(SET_STREAM_FREQ, 0, &indexed, 1);
        info.mNodeFlags |= NODE_FLAG_STREAM_FREQUENCY_0;
        for (int32_t stream = 1; stream < NUM_STREAMS; ++stream) {
            if (description.mVertexBuffers[stream] == -1) continue;
            const uint32_t frequency = static_cast<uint32_t>(draw.mFrequencies[stream - 1]) | INSTANCE_DATA_FREQUENCY;
            writer.Write(SET_STREAM_FREQ, static_cast<uint32_t>(stream), &frequency, 1);
            info.mNodeFlags |= NODE_FLAG_STREAM_FREQUENCY_0 << stream;
        }
    }
    // An active override replaces both draw state words together; the description's own words stay
    // stored for later draws.
    const uint32_t* drawState = tDrawSubmitSettings::IsDrawStateOverrideActive(settings.mDrawStateOverride)
                                    ? settings.mDrawStateOverride
                                    : description.mDrawState;
    // The first word travels in the command's 24-bit argument and loses its top eight bits; the
    // second is written whole.
    writer.Write(SET_DRAW_STATE, drawState[0] & ARGUMENT_MASK, &drawState[1], 1);
    const uint32_t textureFlags = WriteTextures(writer, description, settings);
    writer.Write(SET_VERTEX_DECL, Handle24(description.mVertexDeclaration));
    if (description.mIndexBuffer != -1) writer.Write(SET_INDEX_BUFFER, Handle24(description.mIndexBuffer));
    writer.Write(SET_SHADER_CONSTANT_STACK_NODE, ConstantStackTop(render));
    writer.Write(SET_DYNAMIC_TEXTURE_STACK_NODE, DynamicTextureStackTop(render));
    const uint32_t shader = static_cast<uint32_t>(description.mShader);
    if (draw.mRuntimePass) {
        // The node's commands run first and end in the jump into this block, so this context
        // follows the node's own. It carries no variant flags and has bit 14 off.
        writer.Write(SET_SHADER_CONTEXT, MakeShaderContext(settings.mDrawTag, settings.mShaderContextBit4, 0,
                                                           settings.mShaderContextFlag, false));
        // The pass id travels in the argument: the executor selects the pass from it.
        writer.Write(SET_SHADER_RUNTIME_PASS, Handle24(draw.mRuntimePassId), &shader, 1);
    } else {
        writer.Write(SET_SHADER, Handle24(description.mPass), &shader, 1);
    }
    // One nonzero value is enough for the override to replace both numbers: {0, 2} over a
    // description of {1, 1} gives bias 0 and slope 2. An override of {0, 0} counts as none.
    const bool globalBias = settings.mDepthBiasOverride[0] != 0.0f || settings.mDepthBiasOverride[1] != 0.0f;
    const float bias = globalBias ? settings.mDepthBiasOverride[0] : description.mDepthBias;
    const float slope = globalBias ? settings.mDepthBiasOverride[1] : description.mSlopeScaledDepthBias;
    if (bias != 0.0f || slope != 0.0f) {
        const uint32_t words[2] = {std::bit_cast<uint32_t>(bias), std::bit_cast<uint32_t>(slope)};
        writer.Write(SET_DEPTH_BIAS, 0, words, 2);
        info.mNodeFlags |= NODE_FLAG_DEPTH_BIAS;
    }
    const uint32_t primitive = static_cast<uint32_t>(description.mPrimitive) & ARGUMENT_MASK;
    if (description.mIndexed) {
        // An instanced draw starts at base vertex 0, since its start in each stream is given by
        // the stream offsets. This relies on the instance count being zero for all other indexed
        // draws.
        const int32_t baseVertex = description.mInstanceCount > 0 ? 0 : description.mFirstVertex;
        // For indexed draws the description's mVertexCount holds the minimum index and
        // mIndexedVertexCount the vertex count, as StoreIndexed put them.
        writer.DrawIndexed(
            primitive, static_cast<uint32_t>(baseVertex), static_cast<uint32_t>(description.mVertexCount),
            static_cast<uint32_t>(description.mIndexedVertexCount), static_cast<uint32_t>(description.mFirstIndex),
            static_cast<uint32_t>(description.mIndexCount));
    } else {
        writer.Draw(primitive, static_cast<uint32_t>(description.mFirstVertex),
                    static_cast<uint32_t>(description.mVertexCount));
    }
    writer.Return();
    info.mNodeFlags |= textureFlags;
    // The reference starts at the node start, not where this function began to write. Commands
    // written earlier without moving that mark, such as those of EmitSceneTexture, therefore lie
    // at the head of this block. It must be taken before MarkNodeStart moves the mark.
    info.mCommands = buffer.GetSubmitReference(buffer.GetNodeStartPosition());
    info.mBlockEntry = 0;
    buffer.MarkNodeStart();
}

}  // namespace

namespace {
// The shared road of every draw call once the description holds the draw.
void SubmitDraw(cSubmitRender& render, const tBlockDraw& draw, int32_t attach) {
    cRenderCommandBuffer* buffer = render.GetCommandBuffer();
    if (!buffer) return;
    // Room for the block, the constants and the node is asked for at once, before the first word,
    // so that a full buffer drops the whole draw instead of leaving part of one.
    if (!ReserveDrawWords(buffer, MAX_BLOCK_WORDS + MAX_VS_CONSTANT_WORDS + NodeWords(State().mSettings))) return;
    tHWDrawInfo info;
    // The order matters. The block is written and closed first, then the constants, then the
    // node's commands. Since the block moved the node start, the node begins at the constants,
    // runs on through its own commands and jumps back to the block.
    WriteDrawBlock(render, *buffer, draw, info);
    const tDrawDescription& description = render.GetDrawDescription();
    render.EmitVSConstants(0, description.mWorldMatrices, description.mWorldMatrixCount, nullptr);
    render.AddDrawNode(info, attach, -1);
}

// Streams, textures, declaration and matrices are not touched: they stay from earlier setter
// calls, so one setup can serve several draws.
void StoreDraw(tDrawDescription& description, int32_t primitive, uint32_t drawStateA, uint32_t drawStateB,
               int32_t shader, int32_t pass, bool indexed) {
    description.mPrimitive = primitive;
    description.mDrawState[0] = drawStateA;
    description.mDrawState[1] = drawStateB;
    description.mShader = shader;
    description.mPass = pass;
    description.mIndexed = indexed;
}

// A block's entry word, or no reference when the entry lies outside its commands.
uint32_t BlockEntryReference(const tHWDrawInfo& info) {
    // With 10 words left from the start of the commands an entry of 9 is accepted and one of 10 is
    // refused.
    return GetCommandReferenceWordsLeft(info.mCommands) > info.mBlockEntry ? info.mCommands + info.mBlockEntry
                                                                           : NO_COMMAND_REFERENCE;
}

// This drops the index buffer from the description, so an indexed draw after a non-indexed one
// needs SetIndexBuffer again. The instance count is zeroed too, so an instanced caller must set it
// after this call.
void StoreNonIndexed(tDrawDescription& description, int32_t firstVertex, int32_t vertexCount) {
    description.mFirstVertex = firstVertex;
    description.mVertexCount = vertexCount;
    description.mIndexBuffer = -1;
    description.mInstanceCount = 0;
}

// The minimum index goes into mVertexCount, the field that non-indexed draws use for their vertex
// count. The instance count is left for the caller to set.
void StoreIndexed(tDrawDescription& description, int32_t baseVertex, int32_t minIndex, int32_t vertexCount,
                  int32_t firstIndex, int32_t indexCount) {
    description.mFirstVertex = baseVertex;
    description.mVertexCount = minIndex;
    description.mIndexedVertexCount = vertexCount;
    description.mFirstIndex = firstIndex;
    description.mIndexCount = indexCount;
}

// Asked before the description is changed, so a draw that has nowhere to go leaves the stored draw
// as it was.
bool CanDrawNow(const cSubmitRender& render) {
    return render.GetCurrentRenderTargetNumber() != -1 && render.GetCommandBuffer() != nullptr;
}
}  // namespace

void cSubmitRender::DrawPrimitives(int32_t primitive, int32_t firstVertex, int32_t vertexCount, uint32_t drawStateA,
                                   uint32_t drawStateB, int32_t shader, int32_t pass, int32_t attach) {
    // gDrawVertexBuffers switches off this call, the runtime-pass call and the dynamic non-indexed
    // call; the indexed and instanced calls do not look at it.
    if (!gDrawVertexBuffers || !CanDrawNow(*this)) return;
    tDrawDescription& description = GetDrawDescription();
    StoreDraw(description, primitive, drawStateA, drawStateB, shader, pass, false);
    StoreNonIndexed(description, firstVertex, vertexCount);
    SubmitDraw(*this, tBlockDraw{}, attach);
}

void cSubmitRender::DrawPrimitivesRuntimePass(int32_t primitive, int32_t firstVertex, int32_t vertexCount,
                                              uint32_t drawStateA, uint32_t drawStateB, int32_t shader,
                                              int32_t runtimePass, int32_t attach) {
    if (!gDrawVertexBuffers || !CanDrawNow(*this)) return;
    tDrawDescription& description = GetDrawDescription();
    // The stored pass is handed back unchanged, because the runtime pass id travels in the block
    // draw and must not replace the description's pass.
    StoreDraw(description, primitive, drawStateA, drawStateB, shader, description.mPass, false);
    StoreNonIndexed(description, firstVertex, vertexCount);
    SubmitDraw(*this, {.mRuntimePass = true, .mRuntimePassId = runtimePass}, attach);
}

void cSubmitRender::DrawDynamicPrimitives(int32_t primitive, int32_t firstVertex, int32_t vertexCount,
                                          uint32_t drawStateA, uint32_t drawStateB, int32_t shader, int32_t pass,
                                          int32_t attach) {
    if (!gDrawVertexBuffers || !CanDrawNow(*this)) return;
    tDrawDescription& description = GetDrawDescription();
    StoreDraw(description, primitive, drawStateA, drawStateB, shader, pass, false);
    StoreNonIndexed(description, firstVertex, vertexCount);
    // Differs from DrawPrimitives only in the stream command: the handles are written with
    // SET_DYNAMIC_VERTEX_BUFFER.
    SubmitDraw(*this, {.mStreams = eStreams::Dynamic}, attach);
}

void cSubmitRender::DrawIndexedPrimitives(int32_t primitive, int32_t baseVertex, int32_t minIndex, int32_t vertexCount,
                                          int32_t firstIndex, int32_t indexCount, uint32_t drawStateA,
                                          uint32_t drawStateB, int32_t shader, int32_t pass, int32_t attach) {
    if (!CanDrawNow(*this)) return;
    tDrawDescription& description = GetDrawDescription();
    StoreDraw(description, primitive, drawStateA, drawStateB, shader, pass, true);
    StoreIndexed(description, baseVertex, minIndex, vertexCount, firstIndex, indexCount);
    // StoreIndexed leaves the count alone. One left from an instanced draw would make
    // WriteDrawBlock ignore the base vertex.
    description.mInstanceCount = 0;
    SubmitDraw(*this, tBlockDraw{}, attach);
}

void cSubmitRender::DrawDynamicIndexedPrimitives(int32_t primitive, int32_t baseVertex, int32_t minIndex,
                                                 int32_t vertexCount, int32_t firstIndex, int32_t indexCount,
                                                 uint32_t drawStateA, uint32_t drawStateB, int32_t shader, int32_t pass,
                                                 int32_t attach) {
    if (!CanDrawNow(*this)) return;
    tDrawDescription& description = GetDrawDescription();
    StoreDraw(description, primitive, drawStateA, drawStateB, shader, pass, true);
    StoreIndexed(description, baseVertex, minIndex, vertexCount, firstIndex, indexCount);
    // Zeroed for the same reason as in DrawIndexedPrimitives: the base vertex is used only when
    // the count is not above zero.
    description.mInstanceCount = 0;
    SubmitDraw(*this, {.mStreams = eStreams::Dynamic}, attach);
}

void cSubmitRender::DrawInstancedIndexedPrimitives(int32_t primitive, const int32_t* streamOffsets,
                                                   const int32_t* frequencies, int32_t vertexCount, int32_t indexCount,
                                                   int32_t instanceCount, uint32_t drawStateA, uint32_t drawStateB,
                                                   int32_t shader, int32_t pass, int32_t attach) {
    // WriteDrawBlock reads both arrays without a test of its own, so a null one has to stop here.
    // The offsets are indexed by stream from 0, the frequencies from stream 1.
    if (!streamOffsets || !frequencies || !CanDrawNow(*this)) return;
    tDrawDescription& description = GetDrawDescription();
    StoreDraw(description, primitive, drawStateA, drawStateB, shader, pass, true);
    StoreIndexed(description, 0, 0, vertexCount, 0, indexCount);
    description.mInstanceCount = instanceCount;
    SubmitDraw(*this, {.mStreams = eStreams::Instanced, .mStreamOffsets = streamOffsets, .mFrequencies = frequencies},
               attach);
}

void cSubmitRender::DrawInstancedPrimitives(int32_t primitive, const int32_t* streamOffsets, const int32_t* frequencies,
                                            int32_t vertexCount, int32_t instanceCount, uint32_t drawStateA,
                                            uint32_t drawStateB, int32_t shader, int32_t pass, int32_t attach) {
    if (!streamOffsets || !frequencies || !CanDrawNow(*this)) return;
    tDrawDescription& description = GetDrawDescription();
    StoreDraw(description, primitive, drawStateA, drawStateB, shader, pass, false);
    StoreNonIndexed(description, 0, vertexCount);
    // Has to follow StoreNonIndexed, which sets the count to zero.
    description.mInstanceCount = instanceCount;
    SubmitDraw(*this, {.mStreams = eStreams::Instanced, .mStreamOffsets = streamOffsets, .mFrequencies = frequencies},
               attach);
}

// ---- Node adders ----

namespace {

// Filled by FindNodePlace before anything is written. FinishNode builds the node's key from it,
// and the node count and last node are updated through mRecord.
struct tNodePlace {
    int32_t mRenderTarget = -1;
    int32_t mViewport = -1;
    cViewportInfo* mRecord = nullptr;
    int32_t mLayer = 0;
    uint32_t mSortKey = 0;
    bool mNoStencil = false;
};

// Where the next node goes: false without a current render target or its viewport record.
bool FindNodePlace(cSubmitRender& render, int32_t attach, tNodePlace& place) {
    place.mRenderTarget = render.GetCurrentRenderTargetNumber();
    if (place.mRenderTarget == -1) return false;
    place.mViewport = render.GetCurrentViewportNumber();
    place.mRecord = render.GetViewportInfo(place.mRenderTarget, place.mViewport);
    if (!place.mRecord) return false;
    const tLayerStackEntry& top = render.GetLayerStackTop();
    place.mLayer = top.mLayer;
    place.mSortKey = top.mSortKey;
    // A layer number outside the viewport's layers is still used for the key, but its flag is not
    // read and the node keeps its stencil.
    if (place.mLayer >= 0 && place.mLayer < place.mRecord->mLayerCount)
        place.mNoStencil = place.mRecord->mLayers[place.mLayer].mNoStencil != 0;
    // Taking the last node's sort key gives both nodes the same key value. The layer still comes
    // from the stack top, not from that node. In a viewport without nodes the stack's key is used.
    if (attach == cSubmitRender::ATTACH_TO_LAST_NODE && place.mRecord->mNodeCount > 0 && place.mRecord->mLastNode)
        place.mSortKey = DrawNodeSortKey(*place.mRecord->mLastNode);
    return true;
}

// Takes a node for the commands that begin at the node start position; null (logged, asserted) when
// the pool is full or the commands lie beyond what a key can name.
tDrawNode* TakeNode(cSubmitRender& render, const cRenderCommandBuffer& buffer, const tNodePlace& place,
                    uint32_t* wordOffset) {
    *wordOffset = buffer.GetNodeStartPosition();
    if (*wordOffset >= DRAW_NODE_WORD_OFFSET_LIMIT) {
        dbPrintf("Draw node commands at word %u are beyond the node key's reach\n", *wordOffset);
        return nullptr;
    }
    // Allocated only after the offset has passed, so a refused offset uses up no node of the pool.
    tDrawNode* node = render.AllocateDrawNode();
    if (!node) {
        dbPrintf("Out of draw nodes on rendertarget %d, viewport %d\n", place.mRenderTarget, place.mViewport);
        dbAssert(false && "Out of draw nodes");
    }
    return node;
}

// Called when the node's commands are complete. The word offset is the start taken by TakeNode,
// and MarkNodeStart then moves the mark so that the next block or node begins after these words.
// The viewport keeps a pointer to the node, not a copy.
void FinishNode(cRenderCommandBuffer& buffer, const tNodePlace& place, tDrawNode& node, uint32_t flags,
                uint32_t wordOffset) {
    node = MakeDrawNode(flags, static_cast<uint32_t>(place.mRenderTarget), static_cast<uint32_t>(place.mViewport),
                        static_cast<uint32_t>(place.mLayer), place.mSortKey, wordOffset);
    buffer.MarkNodeStart();
    place.mRecord->mLastNode = &node;
}

// Step 5 of both adders: the node's own commands, ending in the jump into its block. The node flag
// bits the commands add.
uint32_t WriteNodeCommands(cSubmitRender& render, cCommandWriter& writer, bool forBlock, bool noStencil,
                           int32_t boundConstantSet, uint32_t blockReference) {
    const tDrawSubmitSettings& settings = State().mSettings;
    uint32_t flags = 0;
    // Skipped for block nodes. A state override of -1 is still written, as 0xFFFFFFFF.
    if (!forBlock && settings.mTextureOverride != -1) {
        const uint32_t state = static_cast<uint32_t>(settings.mTextureStateOverride);
        writer.Write(OVERRIDE_TEXTURE, Handle24(settings.mTextureOverride), &state, 1);
    }
    // Block nodes have a draw state override of their own, so setting one kind does not affect the
    // other.
    const uint32_t* drawState = forBlock ? settings.mBlockDrawStateOverride : settings.mDrawStateOverride;
    if (tDrawSubmitSettings::IsDrawStateOverrideActive(drawState))
        writer.Write(OVERRIDE_DRAW_STATE, drawState[0] & ARGUMENT_MASK, &drawState[1], 1);
    // Offset overrides are written in the order they were added, each with its draw index in the
    // argument and the stream and offset behind it.
    for (int32_t i = 0; i < settings.mVertexOffsetCount; ++i) {
        const tVertexOffsetOverride& entry = settings.mVertexOffsets[i];
        const uint32_t words[2] = {static_cast<uint32_t>(entry.mStream), static_cast<uint32_t>(entry.mOffset)};
        writer.Write(OVERRIDE_VB_OFFSET, static_cast<uint32_t>(entry.mDrawIndex) & ARGUMENT_MASK, words, 2);
    }
    writer.Write(SET_SHADER_CONTEXT,
                 MakeShaderContext(settings.mDrawTag, settings.mShaderContextBit4, settings.mShaderVariantFlags,
                                   settings.mShaderContextFlag, settings.mShaderContextBit14));
    writer.Write(SET_SHADER_CONSTANT_STACK_NODE, ConstantStackTop(render));
    writer.Write(SET_DYNAMIC_TEXTURE_STACK_NODE, DynamicTextureStackTop(render));
    if (boundConstantSet != -1) {
        writer.Write(SET_BOUND_CONSTANT_SET_HANDLE, Handle24(boundConstantSet));
        flags |= NODE_FLAG_BOUND_CONSTANT_SET;
    }
    // A layer marked as without stencil suppresses the stencil command for plain nodes only; a
    // block node carries it whenever the base state is enabled.
    if ((forBlock || !noStencil) && settings.mBaseStencil.IsEnabled()) {
        const cDrawState& stencil = settings.mBaseStencil;
        writer.Write(CMD_SET_STENCIL, stencil.mWords[0] & ARGUMENT_MASK, &stencil.mWords[1], 2);
        flags |= NODE_FLAG_STENCIL;
    }
    // Only planes with their bit set are written, then the mask itself. A mask of 5 writes planes
    // 0 and 2 at five words each and one word for the mask. With a zero mask nothing is written
    // and the flag stays off.
    if (settings.mClipPlaneMask != 0) {
        for (int32_t plane = 0; plane < tDrawSubmitSettings::NUM_CLIP_PLANES; ++plane) {
            if ((settings.mClipPlaneMask & (1u << plane)) == 0) continue;
            uint32_t words[4];
            // Copies the bits of the floats unchanged, since command words are unsigned integers.
            std::memcpy(words, settings.mClipPlanes[plane], sizeof(words));
            writer.Write(SET_USER_CLIP_PLANE, static_cast<uint32_t>(plane), words, 4);
        }
        flags |= NODE_FLAG_CLIP_PLANES;
        writer.Write(SET_USER_CLIP_PLANES_ENABLED, settings.mClipPlaneMask);
    }
    // Has to be the last command: it leads into the draw block, and that block's return ends the
    // draw. Anything the block should see must be written before it.
    writer.Write(CMD_REF_FAR, 0, &blockReference, 1);
    return flags;
}

const tDrawNode* AddNode(cSubmitRender& render, const tHWDrawInfo& info, int32_t attach, int32_t boundConstantSet,
                         bool forBlock) {
    tNodePlace place;
    if (!FindNodePlace(render, attach, place)) return nullptr;
    cRenderCommandBuffer* buffer = render.GetCommandBuffer();
    // Asked for here as well as in SubmitDraw, because both adders can be called directly with
    // commands recorded earlier.
    if (!buffer || !ReserveDrawWords(buffer, NodeWords(State().mSettings))) return nullptr;
    // A block node enters the commands at mBlockEntry, a plain node at their first word.
    const uint32_t block = forBlock ? BlockEntryReference(info) : info.mCommands;
    if (block == NO_COMMAND_REFERENCE) {
        dbPrintf("AddDrawNodeForBlock: block entry %u lies outside its commands\n", info.mBlockEntry);
        return nullptr;
    }
    uint32_t wordOffset = 0;
    tDrawNode* node = TakeNode(render, *buffer, place, &wordOffset);
    if (!node) return nullptr;
    // Counted only once a node is really held, and after FindNodePlace, which needs the old count
    // to tell whether there is a last node to attach to.
    ++place.mRecord->mNodeCount;
    const uint32_t flags =
        WriteNodeCommands(render, buffer->GetWriter(), forBlock, place.mNoStencil, boundConstantSet, block);
    // The flags the draw block recorded are joined with those of the node's own commands. Block
    // nodes take the recorded part from mBlockNodeFlags.
    FinishNode(*buffer, place, *node, (forBlock ? info.mBlockNodeFlags : info.mNodeFlags) | flags, wordOffset);
    return node;
}

}  // namespace

const tDrawNode* cSubmitRender::AddDrawNode(const tHWDrawInfo& info, int32_t attach, int32_t boundConstantSet) {
    return AddNode(*this, info, attach, boundConstantSet, false);
}

const tDrawNode* cSubmitRender::AddDrawNodeForBlock(const tHWDrawInfo& info, int32_t attach, int32_t boundConstantSet) {
    return AddNode(*this, info, attach, boundConstantSet, true);
}

const tDrawNode* cSubmitRender::AddClearNode(bool clearColour, bool clearDepth, bool clearStencil,
                                             const COORD4& colour) {
    tNodePlace place;
    if (!FindNodePlace(*this, 0, place)) return nullptr;
    cRenderCommandBuffer* buffer = GetCommandBuffer();
    // Three words: the clear command, its colour and the return. A clear has no draw block, so its
    // node ends in a return instead of a jump.
    if (!buffer || !ReserveDrawWords(buffer, 3)) return nullptr;
    uint32_t wordOffset = 0;
    tDrawNode* node = TakeNode(*this, *buffer, place, &wordOffset);
    if (!node) return nullptr;
    ++place.mRecord->mNodeCount;
    // Colour, depth and stencil are bits 0, 1 and 2: a clear of depth alone gives 2, one of all
    // three gives 7.
    const uint32_t flags = (clearColour ? 1u : 0u) | (clearDepth ? 2u : 0u) | (clearStencil ? 4u : 0u);
    buffer->GetWriter().Clear(flags, PackColour(colour));
    buffer->GetWriter().Return();
    FinishNode(*buffer, place, *node, 0, wordOffset);
    return node;
}

void cSubmitRender::ClearDepthOnce(int32_t layer, uint32_t sortKey) {
    tDrawSubmitSettings& settings = State().mSettings;
    if (!settings.mClearDepthOnce) return;
    // The pushed entry is changed instead of the caller's, so PopLayer brings back the layer and
    // sort key that were current before.
    if (PushLayer()) {
        tLayerStackEntry& top = GetLayerStackTop();
        top.mLayer = layer;
        top.mSortKey = sortKey;
        AddClearNode(false, true, false, COORD4{0.0f, 0.0f, 0.0f, 1.0f});
        PopLayer();
    }
    // One call uses up the request, also when no layer could be pushed.
    settings.mClearDepthOnce = false;
}

const tDrawNode* cSubmitRender::AddParticleEmitterDataNode(int32_t vertexBuffer, uint32_t elementIndex,
                                                           uint32_t elementCount, const COORD3* values, bool fill) {
    // The pointer must lead to four COORD3 values, all of which are read below. They are copied
    // into the command, so the array may go away after the call.
    if (!values) return nullptr;
    tNodePlace place;
    if (!FindNodePlace(*this, 0, place)) return nullptr;
    // Layer 0 with sort key 0: before every draw of the viewport.
    place.mLayer = 0;
    place.mSortKey = 0;
    cRenderCommandBuffer* buffer = GetCommandBuffer();
    if (!buffer || !ReserveDrawWords(buffer, 1 + GetCommandExtraWords(SET_PARTICLE_EMITTER_DATA) + 1)) return nullptr;
    uint32_t wordOffset = 0;
    tDrawNode* node = TakeNode(*this, *buffer, place, &wordOffset);
    if (!node) return nullptr;
    ++place.mRecord->mNodeCount;
    // Two leading words and four times three floats make the 14. Bit 31 of the second word is the
    // fill mark. It is cleared from the handle first, so that handle 5 gives 5 or 0x80000005 and
    // nothing else.
    uint32_t extra[14] = {elementCount,
                          (static_cast<uint32_t>(vertexBuffer) & ~PARTICLE_FILL) | (fill ? PARTICLE_FILL : 0u)};
    // Copied component by component, so the words do not depend on how COORD3 is laid out in
    // memory.
    for (int32_t i = 0; i < 4; ++i) {
        const float element[3] = {values[i].x, values[i].y, values[i].z};
        std::memcpy(&extra[2 + 3 * i], element, sizeof(element));
    }
    buffer->GetWriter().Write(SET_PARTICLE_EMITTER_DATA, elementIndex & ARGUMENT_MASK, extra, 14);
    buffer->GetWriter().Return();
    FinishNode(*buffer, place, *node, 0, wordOffset);
    return node;
}

// ---- Scene texture ----

void cSubmitRender::SetSceneTexture(int32_t texture) { State().mSettings.mSceneTexture = texture; }
void cSubmitRender::SetSceneStage2Texture(int32_t texture) { State().mSettings.mSceneStage2Texture = texture; }
int32_t cSubmitRender::GetSceneStage2Texture() const { return State().mSettings.mSceneStage2Texture; }

void cSubmitRender::EmitSceneTexture() {
    const tDrawSubmitSettings& settings = State().mSettings;
    cRenderCommandBuffer* buffer = GetCommandBuffer();
    if (settings.mSceneTexture == -1 || !buffer) return;
    // A temporary description lets WriteTextures serve for this one sampler without touching the
    // textures of the current draw. The slot 0 override cannot reach it, as the sampler is 7.
    tDrawDescription only;
    ResetDrawDescription(only);
    only.mTextures[SCENE_TEXTURE_SAMPLER] = settings.mSceneTexture;
    only.mTextureStates[SCENE_TEXTURE_SAMPLER] = SCENE_TEXTURE_STATE;
    // The node start is not moved, so these words go in front of whatever is written next and run
    // together with it.
    WriteTextures(buffer->GetWriter(), only, settings);
}

// ---- Writers ----

namespace {
// The reference of bytes the draw thread will read, or NO_COMMAND_REFERENCE (logged) when they do not
// lie whole in a registered region.
uint32_t SourceReference(const char* what, const void* source, uint32_t bytes) {
    const uint32_t reference = source ? MakeCommandReference(source) : NO_COMMAND_REFERENCE;
    // Two tests: the address must belong to a region, and all the bytes must fit in it from there.
    // Only the reference goes into the command, so the source has to stay in place and unchanged
    // until the draw thread has read it.
    if (reference != NO_COMMAND_REFERENCE && ResolveCommandReference(reference, bytes)) return reference;
    dbPrintf("%s: %u bytes that lie in no registered region are refused\n", what, bytes);
    return NO_COMMAND_REFERENCE;
}
}  // namespace

bool cSubmitRender::EmitVSConstants(int32_t skip, const COORD4* worldMatrices, int32_t matrixCount,
                                    const COORD4* secondMatrix) {
    cRenderCommandBuffer* buffer = GetCommandBuffer();
    // A skip counts as success even without a command buffer, since nothing was to be written.
    if (skip != 0) return true;
    if (!buffer) return false;
    cCommandWriter& writer = buffer->GetWriter();
    const uint32_t identity = IdentityReference();
    uint32_t registers = 3;
    uint32_t matrices = identity;
    if (worldMatrices) {
        // Three registers of 16 bytes a matrix, worked out in 64 bits so that a large count cannot
        // wrap. 1365 matrices give 4095 registers and pass; 1366 give 4098 and fall back to the
        // identity, as do zero and negative counts.
        const int64_t wanted = 3 * static_cast<int64_t>(matrixCount);
        registers = wanted >= 0 && wanted <= 0xFFF ? static_cast<uint32_t>(wanted) : 0;
        matrices =
            registers > 0 ? SourceReference("EmitVSConstants", worldMatrices, registers * 16u) : NO_COMMAND_REFERENCE;
        // The register count has to go back to 3 together with the reference, because the identity
        // block has only four rows to read.
        if (matrices == NO_COMMAND_REFERENCE) {
            registers = 3;
            matrices = identity;
        }
    }
    bool written = writer.Write(SET_VS_CONST, PackRegisters(8, registers), &matrices, 1);
    if (State().mSettings.mEmitSecondMatrix) {
        // The 64 bytes are four registers of 16, the size of the identity block, which therefore
        // can stand in for a missing or refused matrix.
        uint32_t second = secondMatrix ? SourceReference("EmitVSConstants", secondMatrix, 64) : identity;
        if (second == NO_COMMAND_REFERENCE) second = identity;
        // The write stands before the test of the earlier result, so the second command is tried
        // even when the first failed; both must succeed for true.
        written = writer.Write(SET_VS_CONST, PackRegisters(4, 4), &second, 1) && written;
    }
    return written;
}

bool cSubmitRender::AddToDynamicVertexBuffer(int32_t vertexBuffer, uint32_t byteOffset, const void* source,
                                             uint32_t byteCount) {
    cRenderCommandBuffer* buffer = GetCommandBuffer();
    const uint32_t reference = SourceReference("AddToDynamicVertexBuffer", source, byteCount);
    if (!buffer || reference == NO_COMMAND_REFERENCE) return false;
    // The extra words are the offset in the buffer, the byte count and the reference to the
    // source. The bytes themselves are not copied here.
    const uint32_t extra[3] = {byteOffset, byteCount, reference};
    return buffer->GetWriter().Write(ADD_TO_DYNAMIC_VERTEX_BUFFER, Handle24(vertexBuffer), extra, 3);
}

bool cSubmitRender::CopyDynamicVertexBuffer(int32_t destination, int32_t source, uint32_t byteOffset,
                                            uint32_t byteCount) {
    cRenderCommandBuffer* buffer = GetCommandBuffer();
    if (!buffer) return false;
    // Both ends are buffers, so no memory reference is needed or checked. The source handle
    // travels as a whole word, the destination in the 24-bit argument.
    const uint32_t extra[3] = {static_cast<uint32_t>(source), byteOffset, byteCount};
    return buffer->GetWriter().Write(COPY_DYNAMIC_VERTEX_BUFFER, Handle24(destination), extra, 3);
}

namespace {
// FILL_DYNAMIC_VERTEX_BUFFER and FILL_DYNAMIC_INDEX_BUFFER: the byte count, then the source.
bool WriteFill(cSubmitRender& render, uint32_t opcode, const char* what, int32_t handle, const void* source,
               uint32_t byteCount) {
    cRenderCommandBuffer* buffer = render.GetCommandBuffer();
    // The source is checked even when there is no command buffer, so a bad one is logged in either
    // case.
    const uint32_t reference = SourceReference(what, source, byteCount);
    if (!buffer || reference == NO_COMMAND_REFERENCE) return false;
    const uint32_t extra[2] = {byteCount, reference};
    return buffer->GetWriter().Write(opcode, Handle24(handle), extra, 2);
}
}  // namespace

bool cSubmitRender::FillDynamicVertexBuffer(int32_t vertexBuffer, const void* source, uint32_t byteCount) {
    return WriteFill(*this, FILL_DYNAMIC_VERTEX_BUFFER, "FillDynamicVertexBuffer", vertexBuffer, source, byteCount);
}

bool cSubmitRender::FillDynamicIndexBuffer(int32_t indexBuffer, const void* source, uint32_t byteCount) {
    return WriteFill(*this, FILL_DYNAMIC_INDEX_BUFFER, "FillDynamicIndexBuffer", indexBuffer, source, byteCount);
}

bool cSubmitRender::EmitDynamicTextureAndState(int32_t sampler, uint32_t samplerNameHash, int32_t textureState) {
    cRenderCommandBuffer* buffer = GetCommandBuffer();
    if (!buffer || !CheckIndex("EmitDynamicTextureAndState", sampler, NUM_SAMPLERS)) return false;
    const uint32_t extra[2] = {samplerNameHash, static_cast<uint32_t>(textureState)};
    // The slot is emptied only after the command is in the buffer; when the write fails the
    // description keeps its texture.
    if (!buffer->GetWriter().Write(SET_DYNAMIC_TEXTURE_AND_STATE, static_cast<uint32_t>(sampler), extra, 2))
        return false;
    // So that the next block binds nothing over the dynamic texture.
    GetDrawDescription().mTextures[sampler] = -1;
    return true;
}

// ---- Draw-thread temporary vertex buffers ----

int32_t cSubmitRender::RequestDrawThreadTempVertexBuffer(uint32_t firstValue, int32_t shader, int32_t pass,
                                                         uint32_t second, uint32_t third, uint32_t fourth) {
    tDrawSubmitState& state = State();
    const int32_t frame_index = GetFrameParity() & 1;
    const int32_t* mDrawThreadTempVertexBufferRequestPoolCounts = state.mRequestCounts;
    const int32_t mMaxDrawThreadTempVertexBufferRequests = state.mMaxRequests;
    // The local names above serve this assertion. The test after it repeats the check, so where
    // assertions do not stop the program a full pool gives -1 and writes nothing.
    dbAssert(mDrawThreadTempVertexBufferRequestPoolCounts[frame_index] < mMaxDrawThreadTempVertexBufferRequests);
    uint32_t* pool = state.mRequests[frame_index];
    if (!pool || state.mRequestCounts[frame_index] >= state.mMaxRequests) return -1;
    const int32_t index = state.mRequestCounts[frame_index]++;
    uint32_t* record = pool + static_cast<size_t>(index) * TEMP_VERTEX_BUFFER_REQUEST_WORDS;
    // Looked up now and stored in the record, so whoever reads the request does not need the
    // shader and pass. Without a lookup function the size is 0.
    const int32_t vertexSize = state.mVertexSize ? state.mVertexSize(shader, pass) : 0;
    record[0] = firstValue;
    record[1] = static_cast<uint32_t>(vertexSize);
    record[2] = second;
    record[3] = third;
    record[4] = fourth;
    record[5] = 0xFFFFFFFFu;  // the draw side's vertex buffer handle
    return index;
}

// The pointer leads into the pool itself. Its words are overwritten once a new frame of the same
// parity makes requests. Unlike StartDrawSubmitFrame this takes only 0 or 1 as parity and does not
// mask other values.
const uint32_t* cSubmitRender::GetDrawThreadTempVertexBufferRequest(int32_t parity, int32_t index) const {
    const tDrawSubmitState& state = State();
    if (parity != 0 && parity != 1) return nullptr;
    if (!state.mRequests[parity] || index < 0 || index >= state.mRequestCounts[parity]) return nullptr;
    return state.mRequests[parity] + static_cast<size_t>(index) * TEMP_VERTEX_BUFFER_REQUEST_WORDS;
}

int32_t cSubmitRender::GetDrawThreadTempVertexBufferRequestCount(int32_t parity) const {
    return parity == 0 || parity == 1 ? State().mRequestCounts[parity] : 0;
}

void cSubmitRender::SetDrawThreadTempVertexBuffer(int32_t parity, int32_t index, int32_t handle) {
    tDrawSubmitState& state = State();
    if ((parity != 0 && parity != 1) || !state.mRequests[parity] || index < 0 || index >= state.mRequestCounts[parity])
        return;
    // The handle goes into the last word of the record; the other words of the request are left
    // alone.
    state.mRequests[parity][static_cast<size_t>(index) * TEMP_VERTEX_BUFFER_REQUEST_WORDS +
                            TEMP_VERTEX_BUFFER_REQUEST_WORDS - 1] = static_cast<uint32_t>(handle);
}

// ---- Frame scratch ----

bool cSubmitRender::ReserveFrameScratch(int32_t bytes) {
    tDrawSubmitState& state = State();
    if (bytes < 0) return false;
    // Rounds up to whole blocks of 4096 and adds one more: 0 bytes take 4096, 1 and 4096 both take
    // 8192, and 4097 take 12288. The 64-bit sum cannot overflow for any bytes value.
    const int64_t rounded = (static_cast<int64_t>(bytes) + 4095) / 4096 * 4096 + 4096;
    // The last 32768 bytes are never given out, and reaching that line exactly is refused too.
    // With a capacity of 65536 and 24576 used, 8192 more would make 32768 and fail. A refusal
    // leaves the used count unchanged.
    if (state.mScratchUsed + rounded >= state.mScratchCapacity - 32768) return false;
    state.mScratchUsed += rounded;
    return true;
}

int32_t cSubmitRender::GetFrameScratchUsed() const { return static_cast<int32_t>(State().mScratchUsed); }
// Negative sizes become 0. A capacity of 36864 or less refuses every reservation, since the
// smallest takes 4096 and 32768 stay reserved. What is already used is not changed.
void cSubmitRender::SetFrameScratchCapacity(int32_t bytes) { State().mScratchCapacity = bytes > 0 ? bytes : 0; }

// The function is called while a request is recorded. ResetDrawSubmitState leaves it in place, and
// null switches the lookup off.
void cSubmitRender::SetShaderVertexSizeLookup(tShaderVertexSize lookup) { State().mVertexSize = lookup; }

// ---- tDrawNodeInfo ----

bool tDrawNodeInfo::Init(int32_t modelIndex, int32_t meshIndex, const tHWDrawInfo& drawInfo, const int32_t* renderStrip,
                         int32_t instanceCapacity) {
    mModelIndex = modelIndex;
    mMeshIndex = meshIndex;
    mMainEntry = drawInfo.mCommands;
    mBlockEntry = BlockEntryReference(drawInfo);
    // Without a strip the material and matrix fields keep the values they had.
    if (renderStrip) {
        mMaterialIndex = renderStrip[STRIP_MATERIAL];
        mFirstNodeMatrix = renderStrip[STRIP_FIRST_NODE_MATRIX];
        mNodeMatrixCount = renderStrip[STRIP_NODE_MATRIX_COUNT];
    }
    mTranslucent = (drawInfo.mNodeFlags & (1u << 12)) != 0 ? 1 : 0;
    // Only the field is set here; a buffer held from an earlier Init is given back by Release,
    // which therefore has to come before a second Init.
    mInstancedVertexBuffer = NO_INSTANCED_VERTEX_BUFFER;
    // The walk steps by the table's counts alone and stops at the draw (or a return), never past the
    // commands' region.
    const uint32_t wordsLeft = GetCommandReferenceWordsLeft(mMainEntry);
    // When the commands cannot be resolved this is null, the loop does not run and the hashes and
    // the highest stream stay as they were.
    const uint32_t* words = static_cast<const uint32_t*>(ResolveCommandReference(mMainEntry, wordsLeft * 4u));
    for (uint32_t at = 0; words && at < wordsLeft;) {
        const uint32_t word = words[at];
        const uint32_t opcode = CommandOpcode(word);
        if (opcode == CMD_RET || opcode == CMD_DRAW || opcode == CMD_DRAW_INDEXED) break;
        const uint32_t length = 1 + GetCommandExtraWords(opcode);
        // A command whose extra words would pass the end of the region stops the walk before any
        // of it is hashed.
        if (at + length > wordsLeft) break;
        uint32_t* hash = nullptr;
        switch (opcode) {
            case SET_VERTEX_BUFFER:
            case SET_OFFSET_VERTEX_BUFFER: {
                const uint32_t stream = CommandSlot(word);
                // Only ever raised: with streams 0 and 2 bound the result is 2, whatever the order
                // of the commands.
                if (stream > mHighestStream) mHighestStream = static_cast<uint8_t>(stream);
                hash = &mBufferHash;
                break;
            }
            case SET_INDEX_BUFFER:
            case SET_OFFSET_INDEX_BUFFER: hash = &mBufferHash; break;
            case SET_TEXTURE:
            case SET_TEXTURE_STATE:
            case SET_DYNAMIC_TEXTURE: hash = &mTextureHash; break;
            case SET_SHADER:
            case SET_SHADER_RUNTIME_PASS:
            case SET_SHADER_RUNTIME_Z_PASS_INDEX: hash = &mShaderHash; break;
            // All other commands, such as draw state, constants and dynamic vertex buffers, are
            // stepped over and leave the three hashes alone.
            default: break;
        }
        // Each hash continues from its previous value and covers the command word with its slot as
        // well as the extra words. Two blocks therefore share a hash only if they bind the same
        // things in the same slots and order, collisions aside.
        if (hash) *hash = ComputeCrcBits(words + at, length * 4u, *hash, HASH_CRC_POLYNOMIAL);
        at += length;
    }
    // Without a capacity the node is not instanced, and the work above is all that was asked for.
    if (instanceCapacity <= 0) return true;
    const int32_t buffer = cSubmitRender::Instance().CreateVertexBufferForDeclaration(
        instanceCapacity, INSTANCE_VERTEX_BYTES, MAP_RENDER_BULKRENDERER, "tDrawNodeInfo::mInstancedVertexBuffer", 0);
    // The field has 16 bits and its empty value is a number too, so a handle is stored only when
    // it lies below that value; otherwise Init ends in false.
    if (buffer >= 0 && buffer < NO_INSTANCED_VERTEX_BUFFER) mInstancedVertexBuffer = static_cast<uint16_t>(buffer);
    const size_t bytes = static_cast<size_t>(instanceCapacity) * INSTANCE_RECORD_BYTES;
    for (uint8_t*& instances : mInstances)
        if (!instances) instances = new (MAP_RENDER_BULKRENDERER, 0, MEM_PERM) uint8_t[bytes]();
    // On false, whatever was obtained stays in the fields until Release frees it.
    return mInstancedVertexBuffer != NO_INSTANCED_VERTEX_BUFFER && mInstances[0] && mInstances[1];
}

void tDrawNodeInfo::Release() {
    if (mInstancedVertexBuffer != NO_INSTANCED_VERTEX_BUFFER) {
        // ReleaseVertexBuffer takes a pointer to a 32-bit handle, which the 16-bit field cannot
        // provide, hence the local copy.
        int32_t handle = mInstancedVertexBuffer;
        cSubmitRender::Instance().ReleaseVertexBuffer(&handle);
        // With the field emptied here and the array pointers set to null below, a second Release
        // does nothing.
        mInstancedVertexBuffer = NO_INSTANCED_VERTEX_BUFFER;
    }
    for (uint8_t*& instances : mInstances) {
        delete[] instances;
        instances = nullptr;
    }
}
