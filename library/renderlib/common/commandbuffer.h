// The render command format: 32-bit words that the main thread writes and the draw thread replays.
// A command is one word, (argument << 8) | opcode, followed by its extra words. Where a command names
// data elsewhere it holds a 32-bit reference (a registered region and a word offset), never an address,
// and every reader resolves it with a bounds check of the bytes it reads.
#pragma once

#include <cstdint>

#include "library/renderlib/common/drawdescription.h"

// Opcode, name, extra words. The one table the writers, the executor, the dump and the walkers share.
#define RENDER_COMMANDS(X)                              \
    X(0x00, CMD_END, 0)                                 \
    X(0x01, CMD_RET, 0)                                 \
    X(0x02, CMD_CALL, 0)                                \
    X(0x03, CMD_CALL_FAR, 1)                            \
    X(0x04, CMD_REF, 0)                                 \
    X(0x05, CMD_REF_FAR, 1)                             \
    X(0x06, CMD_CLEAR, 1)                               \
    X(0x07, CMD_DRAW, 2)                                \
    X(0x08, CMD_DRAW_INDEXED, 5)                        \
    X(0x09, SET_VERTEX_DECL, 0)                         \
    X(0x0A, SET_VERTEX_BUFFER, 0)                       \
    X(0x0B, SET_INDEX_BUFFER, 0)                        \
    X(0x0C, SET_TEXTURE, 0)                             \
    X(0x0D, SET_TEXTURE_STATE, 0)                       \
    X(0x0E, SET_DRAW_STATE, 1)                          \
    X(0x0F, SET_PARTICLE_EMITTER_DATA, 14)              \
    X(0x10, FILL_DYNAMIC_VERTEX_BUFFER, 2)              \
    X(0x11, SET_CONST_COLOR, 4)                         \
    X(0x12, SET_CONST_ALPHA, 0)                         \
    X(0x13, SET_NUM_INSTANCES, 0)                       \
    X(0x14, SET_STREAM_FREQ, 1)                         \
    X(0x15, SET_DEPTH_BIAS, 2)                          \
    X(0x16, SET_SHADER_CONSTANT_STACK_NODE, 0)          \
    X(0x17, SET_IMMEDIATE_BOUND_CONSTANT_SET_HANDLE, 0) \
    X(0x18, SET_VS_CONST, 1)                            \
    X(0x19, SET_PS_CONST, 1)                            \
    X(0x1A, SET_VS_CONST_IMM, 4)                        \
    X(0x1B, SET_PS_CONST_IMM, 4)                        \
    X(0x1C, OVERRIDE_DRAW_STATE, 1)                     \
    X(0x1D, SET_NAMED_EVENT, 8)                         \
    X(0x1E, SET_USER_CLIP_PLANES_ENABLED, 0)            \
    X(0x1F, SET_DIFFUSE, 4)                             \
    X(0x20, SET_SPEC_VARS, 2)                           \
    X(0x21, SET_ENV_REFLECTIVITY, 1)                    \
    X(0x22, SET_UV_OFFSET, 2)                           \
    X(0x23, SET_UV_SCALE, 2)                            \
    X(0x24, OVERRIDE_TEXTURE, 1)                        \
    X(0x25, SET_OFFSET_VERTEX_BUFFER, 1)                \
    X(0x26, SET_PARALLAX_PARAMS, 2)                     \
    X(0x27, SET_SHADER_CONSTANT_SETTING, 2)             \
    X(0x28, SET_PROJ_VIEW, 2)                           \
    X(0x29, SET_TEXTURE_MTX, 1)                         \
    X(0x2A, CMD_SET_STENCIL, 2)                         \
    X(0x2B, SET_SHADER, 1)                              \
    X(0x2C, SET_USER_CLIP_PLANE, 4)                     \
    X(0x2D, SET_CAM_SIDE_VECTOR, 4)                     \
    X(0x2E, SET_LIGHT_TINT, 3)                          \
    X(0x2F, SET_WORLD_TRANSFORM, 1)                     \
    X(0x30, SET_DYNAMIC_TEXTURE, 1)                     \
    X(0x31, SET_DYNAMIC_TEXTURE_STACK_NODE, 0)          \
    X(0x32, SET_BOUND_CONSTANT_SET_HANDLE, 0)           \
    X(0x33, SET_NUM_POINT_LIGHTS, 0)                    \
    X(0x34, SET_SHADER_CONTEXT, 0)                      \
    X(0x35, SET_SHADER_RUNTIME_PASS, 1)                 \
    X(0x36, SET_MIRROR_TEXTURE, 1)                      \
    X(0x37, OVERRIDE_VB_OFFSET, 2)                      \
    X(0x38, SET_BULK_RENDERER_SHADER_RUNTIME_PASS, 1)   \
    X(0x39, SET_SHADER_RUNTIME_Z_PASS_INDEX, 1)         \
    X(0x3A, ADD_TO_DYNAMIC_VERTEX_BUFFER, 3)            \
    X(0x3B, FILL_DYNAMIC_INDEX_BUFFER, 2)               \
    X(0x3C, COPY_DYNAMIC_VERTEX_BUFFER, 3)              \
    X(0x3D, START_BULK_RENDERING, 0)                    \
    X(0x3E, SET_BULK_CSM_PASS_ID, 0)                    \
    X(0x3F, OVERRIDE_DRAW_BULK_INSTANCES, 4)            \
    X(0x40, SET_DYNAMIC_VERTEX_BUFFER, 0)               \
    X(0x41, SET_OFFSET_INDEX_BUFFER, 1)                 \
    X(0x42, SET_DYNAMIC_TEXTURE_AND_STATE, 2)           \
    X(0xFF, CMD_NOP, 0)

enum eRenderCommand : uint8_t {
#define RENDER_COMMAND_ENUM(code, name, extra) name = code,
    RENDER_COMMANDS(RENDER_COMMAND_ENUM)
#undef RENDER_COMMAND_ENUM
};

// Primitive codes of CMD_DRAW and CMD_DRAW_INDEXED.
enum : uint32_t {
    PRIM_POINT_LIST = 0,
    PRIM_LINE_LIST = 1,
    PRIM_LINE_STRIP = 2,
    PRIM_TRIANGLE_LIST = 3,
    PRIM_TRIANGLE_STRIP = 4,
    PRIM_TRIANGLE_FAN = 5,
    PRIM_QUAD_LIST = 6,
};

constexpr uint32_t COMMAND_NO_HANDLE = 0xFFFFFFu;

constexpr uint32_t MakeCommand(uint32_t opcode, uint32_t argument) { return (argument << 8) | (opcode & 0xFFu); }
constexpr uint32_t CommandOpcode(uint32_t word) { return word & 0xFFu; }
constexpr uint32_t CommandArgument(uint32_t word) { return word >> 8; }
// CMD_REF's argument: the whole word shifted right arithmetically.
constexpr int32_t CommandSignedArgument(uint32_t word) { return static_cast<int32_t>(word) >> 8; }
// A handle argument: 0xFFFFFF reads as -1.
constexpr int32_t CommandHandle(uint32_t argument) {
    return argument == COMMAND_NO_HANDLE ? -1 : static_cast<int32_t>(argument);
}
// Packed fields: a stream, sampler or draw index in argument bits 0-7, a 16-bit handle in bits 8-23.
constexpr uint32_t PackSlotHandle(uint32_t slot, uint32_t handle) { return (slot & 0xFFu) | ((handle & 0xFFFFu) << 8); }
constexpr uint32_t CommandSlot(uint32_t word) { return (word >> 8) & 0xFFu; }
constexpr uint32_t CommandSlotHandle(uint32_t word) { return word >> 16; }
// Constant registers: the first in argument bits 0-11, the count in bits 12-23.
constexpr uint32_t PackRegisters(uint32_t first, uint32_t count) { return (first & 0xFFFu) | ((count & 0xFFFu) << 12); }
constexpr uint32_t CommandFirstRegister(uint32_t word) { return (word >> 8) & 0xFFFu; }
constexpr uint32_t CommandRegisterCount(uint32_t word) { return word >> 20; }

// The extra words of an opcode as the table gives them (0 for undefined codes and CMD_NOP).
uint32_t GetCommandExtraWords(uint32_t opcode);
const char* GetCommandName(uint32_t opcode);  // "CMD_UNDEFINED" for the undefined codes
bool IsCommandDefined(uint32_t opcode);
// The one length in words of the command at word: the table's count, and 4 words a register for the
// immediate constant forms. Every reader steps by it.
uint32_t GetCommandLength(uint32_t word);
// The primitive count a draw of that code and vertex or index count gives.
uint32_t GetPrimitiveCount(uint32_t primitive, uint32_t count);

// ---- References ----
// A reference is a region index (bits 24-31) and a word offset in it (bits 0-23). Regions are
// registered by their owners (the command buffers, frame constant memory, model command blocks).
constexpr uint32_t NO_COMMAND_REFERENCE = 0xFFFFFFFFu;
constexpr int32_t MAX_COMMAND_REGIONS = 255;
constexpr uint32_t MAX_COMMAND_REGION_WORDS = 0x1000000u;
// The new region's index, or -1 when the table is full or the region is too large.
int32_t RegisterCommandRegion(const void* base, uint32_t words);
void UnregisterCommandRegion(int32_t region);
// NO_COMMAND_REFERENCE (after the assertion) for an address in no registered region.
uint32_t MakeCommandReference(const void* address);
// The same without the assertion, for owners that register a region of their own when none holds the
// address.
uint32_t FindCommandReference(const void* address);
// The address, or null when the reference does not name bytes words..words+bytes inside its region.
const void* ResolveCommandReference(uint32_t reference, uint32_t bytes);
// The words left in the region from the reference on (0 when it names none).
uint32_t GetCommandReferenceWordsLeft(uint32_t reference);

// ---- Writing ----
// Appends whole commands at a cursor; a command that does not fit is not written and the writer
// reports false (logged once).
class cCommandWriter {
public:
    cCommandWriter(uint32_t* words, uint32_t capacity) : mWords(words), mCapacity(capacity) {}

    // The command word and its extra words; false when the words do not match the command's length.
    bool Write(uint32_t opcode, uint32_t argument, const uint32_t* extra, uint32_t extraCount);
    bool Write(uint32_t opcode, uint32_t argument) { return Write(opcode, argument, nullptr, 0); }
    bool End() { return Write(CMD_END, 0); }
    bool Return() { return Write(CMD_RET, 0); }
    bool Call(uint32_t wordIndex) { return Write(CMD_CALL, wordIndex & 0xFFFFFFu); }
    bool CallFar(const void* buffer);
    bool Jump(int32_t wordIndex) { return Write(CMD_REF, static_cast<uint32_t>(wordIndex) & 0xFFFFFFu); }
    bool JumpFar(const void* buffer);
    bool Clear(uint32_t flags, uint32_t colour) { return Write(CMD_CLEAR, flags, &colour, 1); }
    bool Draw(uint32_t primitive, uint32_t firstVertex, uint32_t count);
    bool DrawIndexed(uint32_t primitive, uint32_t baseVertex, uint32_t minIndex, uint32_t vertexCount,
                     uint32_t firstIndex, uint32_t indexCount);
    bool SetTexture(uint32_t sampler, uint32_t texture, uint32_t state);  // SET_TEXTURE then SET_TEXTURE_STATE
    bool SetVertexConstantsImmediate(uint32_t firstRegister, const float* values, uint32_t registers);
    // SET_VS_CONST from register 8 for the skinning matrices, then from register 4 for four registers
    // of the second matrix; nothing is written for null matrices (asserted).
    bool SetSkinning(const void* skinningMatrices, uint32_t registers, const void* secondMatrix);
    // One CMD_DRAW_INDEXED from a draw record: primitive code, base vertex index, minimum vertex index,
    // vertex count, first index, index count.
    bool DrawIndexed(const uint32_t* record);
    bool SetNamedEvent(const char* name);

    uint32_t GetPosition() const { return mPosition; }
    void Rewind() { mPosition = 0; }
    // Whether that many words still fit; a full buffer is logged once for the writer's life, whoever
    // finds it full first, so a frame that overflows says so once.
    bool Reserve(uint32_t words) { return Fits(words); }

private:
    bool Fits(uint32_t words);

    uint32_t* mWords;
    uint32_t mCapacity;
    uint32_t mPosition = 0;
    bool mFullLogged = false;
};

// The argument of SET_SHADER_CONTEXT: the draw tag in bits 0-3, a context flag in bit 4, the shader
// variant flags in bits 5-8 and 12, the point-light count in bits 9-10 and a further flag in bit 14.
constexpr uint32_t SHADER_CONTEXT_DRAW_TAG = 0xFu;
constexpr uint32_t SHADER_CONTEXT_FLAG = 1u << 4;
constexpr uint32_t SHADER_CONTEXT_VARIANTS = 0x20u | 0x40u | 0x80u | 0x100u | 0x1000u;
constexpr uint32_t SHADER_CONTEXT_LIGHT_SHIFT = 9;
constexpr uint32_t SHADER_CONTEXT_LIGHTS = 3u << SHADER_CONTEXT_LIGHT_SHIFT;
constexpr uint32_t SHADER_CONTEXT_FLAG_14 = 1u << 14;
constexpr uint32_t MakeShaderContext(uint32_t drawTag, bool flag, uint32_t variants, uint32_t lights, bool flag14) {
    return (drawTag & SHADER_CONTEXT_DRAW_TAG) | (flag ? SHADER_CONTEXT_FLAG : 0u) |
           (variants & SHADER_CONTEXT_VARIANTS) | ((lights << SHADER_CONTEXT_LIGHT_SHIFT) & SHADER_CONTEXT_LIGHTS) |
           (flag14 ? SHADER_CONTEXT_FLAG_14 : 0u);
}

// A 16-bit handle packed beside a slot: 0xFFFF reads as -1.
constexpr int32_t CommandSlotHandleValue(uint32_t word) {
    return CommandSlotHandle(word) == 0xFFFFu ? -1 : static_cast<int32_t>(CommandSlotHandle(word));
}

// ---- The frame's two command buffers ----
// The main thread writes the submit half while the draw thread replays the other; the frame swap flips
// them while the draw thread is idle. Both halves are registered regions, so commands may refer to them.
// Each flip starts a new writer, so an overflow is logged once a frame.
class cRenderCommandBuffer {
public:
    cRenderCommandBuffer() = default;
    ~cRenderCommandBuffer();
    cRenderCommandBuffer(const cRenderCommandBuffer&) = delete;
    cRenderCommandBuffer& operator=(const cRenderCommandBuffer&) = delete;

    // Two halves of that many words each, filled with CMD_END; false (nothing kept, logged) when the
    // memory or a region cannot be had.
    bool Create(uint32_t words);
    void Destroy();
    bool IsCreated() const { return mHalves[0] != nullptr; }

    // Makes the other half the submit half and puts its write position at its start.
    void FlipCommandBuffer();

    int32_t GetSubmitIndex() const { return mSubmit; }
    uint32_t GetWords() const { return mWords; }
    uint32_t* GetSubmitBuffer() const { return mHalves[mSubmit]; }
    const uint32_t* GetDrawBuffer() const { return mHalves[mSubmit ^ 1]; }
    const uint32_t* GetBuffer(int32_t index) const { return index == 0 || index == 1 ? mHalves[index] : nullptr; }
    // The writer at the submit half's write position.
    cCommandWriter& GetWriter() { return mWriter; }
    uint32_t GetWritePosition() const { return mWriter.GetPosition(); }
    // Where the next draw node's or block's commands begin: the end of the last one written. Both
    // positions start at the half's start.
    uint32_t GetNodeStartPosition() const { return mNodeStart; }
    void MarkNodeStart() { mNodeStart = mWriter.GetPosition(); }
    // The reference of a word of the submit half, for commands that jump into it.
    uint32_t GetSubmitReference(uint32_t wordIndex) const {
        return IsCreated() && wordIndex < mWords ? static_cast<uint32_t>(mRegions[mSubmit]) << 24 | wordIndex
                                                 : NO_COMMAND_REFERENCE;
    }

private:
    uint32_t* mHalves[2] = {};
    int32_t mRegions[2] = {-1, -1};
    uint32_t mWords = 0;
    int32_t mSubmit = 0;
    uint32_t mNodeStart = 0;
    cCommandWriter mWriter{nullptr, 0};
};

namespace graphics {
class cDevice;
using tObject = uint32_t;
}  // namespace graphics

// What the executor needs of the pass selection state that the commands carry; cleared per node.
struct tCommandRuntimeState {
    uint32_t mShaderContext = 0;  // the argument of SET_SHADER_CONTEXT
    int32_t mPointLights = -1;    // SET_NUM_POINT_LIGHTS; -1 until set
    int32_t mCascadePass = -1;    // SET_BULK_CSM_PASS_ID
    bool mBulk = false;           // START_BULK_RENDERING
    uint32_t mBulkByte = 0;
    uint32_t mBulkValue = 0;
    uint32_t mBulkShader = 0;  // SET_BULK_RENDERER_SHADER_RUNTIME_PASS
    int32_t mBulkRuntimePass = -1;
    bool mShaderBound = false;
};

// What the executor needs of the resource managers, the shader tables and the draw-state code: handles
// turned into device objects, textures bound, texture, draw and stencil states applied, shader passes
// chosen and bound, dynamic and mirror textures found. This base knows no resource: every handle reads
// as invalid and nothing is applied, so commands naming resources bind nothing.
class cCommandResources {
public:
    struct tBuffer {
        graphics::tObject mObject = 0;
        uint32_t mStride = 0;  // vertex buffers: the element size
        uint32_t mBytes = 0;
    };
    // The point-light values a bulk instance carries: position x, y, z, the two distances, colour r, g, b.
    static constexpr int32_t INSTANCE_LIGHT_VALUES = 8;
    virtual ~cCommandResources() = default;
    // False for a handle that is not a valid, loaded buffer.
    virtual bool GetVertexBuffer(int32_t, tBuffer*) { return false; }
    virtual bool GetIndexBuffer(int32_t, tBuffer*) { return false; }
    virtual graphics::tObject GetTexture(int32_t) { return 0; }
    virtual graphics::tObject GetVertexDeclaration(int32_t) { return 0; }
    // Binds a texture (-1 none) to a sampler; this base sets GetTexture's object.
    virtual void SetSamplerTexture(graphics::cDevice& device, uint32_t sampler, int32_t texture);
    // Sets a declaration (-1 none); this base sets GetVertexDeclaration's object.
    virtual void SetVertexDeclaration(graphics::cDevice& device, int32_t declaration);
    // The sampler states of a texture state record.
    virtual void ApplyTextureState(graphics::cDevice&, uint32_t, int32_t) {}
    // The two draw-state words and the three stencil words, as their bit layouts say.
    virtual void ApplyDrawState(graphics::cDevice&, uint32_t, uint32_t) {}
    virtual void ApplyStencilState(graphics::cDevice&, const uint32_t*) {}
    // Binds a shader's pass with its constants under the given constant node and bound set; false
    // when nothing could be bound (the executor then draws nothing until a bind succeeds).
    virtual bool BindShaderPass(graphics::cDevice&, uint32_t, int32_t, int32_t, int32_t) { return false; }
    // Whether the device holds the shaders of a bind that succeeded; draws are skipped while not.
    virtual bool IsShaderBound() { return true; }
    // The pass the runtime state selects for a runtime pass id, -1 when none.
    virtual int32_t SelectRuntimePass(uint32_t, uint32_t, const tCommandRuntimeState&) { return -1; }
    // The shader's n-th pass marked as a depth pass, 0 when there is none.
    virtual int32_t GetNthMarkedPass(uint32_t, uint32_t) { return 0; }
    // Whether a node id read from a command names a node of the frame being drawn (-1, none, always
    // does): the shader constant stack's and the dynamic texture stack's.
    virtual bool IsConstantStackNode(int32_t) { return true; }
    virtual bool IsDynamicTextureNode(int32_t) { return true; }
    // The texture the dynamic texture sets give for a sampler name at a stack node, -1 when none.
    virtual int32_t GetDynamicTexture(int32_t, uint32_t) { return -1; }
    // The mirror texture registered under a key for the frame being drawn, else the default one.
    virtual int32_t GetMirrorTexture(uint32_t) { return -1; }
    // The vertex buffer (-1 none) of a draw-thread temporary vertex buffer request of the frame being
    // drawn; false when the frame has no request of that id.
    virtual bool GetDynamicVertexBuffer(uint32_t, int32_t*) { return false; }
    // The device's shared index buffer quad lists draw through (0 none): a device object, not a handle,
    // as the hardware layer makes it outside the index buffer table.
    virtual graphics::tObject GetQuadIndexBuffer() { return 0; }
    // The instanced declaration of a pass's vertex shader with one more reference (-1 none), and its
    // release.
    virtual int32_t AcquireInstancedDeclaration(uint32_t, int32_t) { return -1; }
    virtual void ReleaseInstancedDeclaration(int32_t) {}
    // The point-light values of a pass's vertex shader at a constant node; this base leaves them zero.
    virtual void GetInstanceLights(uint32_t, int32_t, int32_t, float*) {}
};

// Replays commands on a device. Every read is bounded by the region of the buffer it reads from, the
// call depth and the number of commands one execution may run; a reader that would leave those bounds
// stops as at CMD_END, logged, as does a command whose argument indexes past a fixed table (a sampler,
// stream, clip plane, draw, register, request or node). The cache persists across executions (one
// frame's nodes) and the device is called only when a value changes.
class cCommandExecutor {
public:
    static constexpr int32_t MAX_CALL_DEPTH = 16;
    static constexpr uint32_t MAX_COMMANDS = 1u << 20;
    static constexpr uint32_t QUAD_BATCH = 256;
    // What the cache holds while the quad index buffer is bound: no handle of the table has this value.
    static constexpr int32_t QUAD_INDEX_BUFFER_CACHED = INT32_MIN;
    static constexpr int32_t NUM_SAMPLERS = tDrawDescription::NUM_SAMPLERS;
    static constexpr int32_t NUM_STREAMS = tDrawDescription::NUM_STREAMS;
    static constexpr int32_t NUM_CLIP_PLANES = 6;
    static constexpr int32_t OFFSET_DRAWS = 4;
    static constexpr uint32_t VERTEX_REGISTERS = 256;
    static constexpr uint32_t PIXEL_REGISTERS = 224;
    static constexpr uint32_t PARTICLE_ELEMENT_BYTES = 48;
    static constexpr uint32_t BULK_INSTANCE_BYTES = 80;
    static constexpr uint32_t BULK_RECORD_BYTES = 12;
    // Reset-mask bits the executor puts back itself (the layer's camera, bit 27, is the caller's).
    static constexpr uint32_t RESET_SAMPLERS = 0xFFu;
    static constexpr uint32_t RESET_STREAM_FREQUENCIES = 0xF00u;

    explicit cCommandExecutor(graphics::cDevice& device);
    cCommandExecutor(graphics::cDevice& device, cCommandResources& resources);
    // With the cache someone else owns (the draw side's), reset by its owner as well.
    cCommandExecutor(graphics::cDevice& device, cCommandResources& resources, tDeviceStateCache& cache);
    cCommandExecutor(const cCommandExecutor&) = delete;
    cCommandExecutor& operator=(const cCommandExecutor&) = delete;

    // Runs the registered buffer that holds words from wordIndex on; true when CMD_END (or a stop) ended it.
    bool Execute(const uint32_t* words, uint32_t wordIndex);
    bool ExecuteReference(uint32_t reference);
    // One draw node's commands: the runtime pass state starts cleared, and the vertex-offset table is
    // emptied after the node when it was written.
    bool ExecuteNode(uint32_t reference);
    // Puts back the states a node's reset mask names: samplers (bits 0-7) unbound, stream frequencies
    // (bits 8-11) 1, the bound constant set (bit 13) none, clip planes (bit 14) off, depth bias (bit 15)
    // 0, the default stencil state (bit 16); each device call only when the state is not already so.
    void ResetNodeStates(uint32_t mask);
    // The camera: c0-c3 = projection x view (in fixed-function mode the device's two transforms).
    void SetProjView(const float* projection, const float* view);
    // The draws of a record: the primitive code, then the command's extra words.
    void DrawIndexed(const uint32_t* record);
    void DrawInstancedBulk(const uint32_t* record);
    void Draw(const uint32_t* record);
    // Fixed-function mode (the device layer's): the camera goes to the device's transforms, not to c0-c3.
    void SetFixedFunctionMode(bool on) { mFixedFunction = on; }
    // The commands one execution may run before it stops (MAX_COMMANDS unless set; fuzzing keeps runs short).
    void SetMaxCommands(uint32_t count) { mMaxCommands = count; }
    // Back to values no real command matches, so the first command of each kind reaches the device; the
    // nodes, bound set, overrides and instance request the commands carried are dropped too.
    void ResetStateCache();

    bool HasDrawStateOverride() const { return mDrawStateOverride; }
    int32_t GetTextureOverride() const { return mTextureOverride; }
    bool Stopped() const { return mStopped; }
    int32_t GetVertexOffsetOverride(int32_t draw, int32_t stream) const;
    const tCommandRuntimeState& GetRuntimeState() const { return mRuntime; }
    const tDeviceStateCache& GetStateCache() const { return mCache; }
    int32_t GetConstantStackNode() const { return mConstantStackNode; }
    int32_t GetBoundConstantSet() const { return mBoundConstantSet; }
    int32_t GetDynamicTextureStackNode() const { return mDynamicTextureStackNode; }
    // Whether SET_PROJ_VIEW ran since the last node began: the next node then restores its own camera.
    bool HasSetProjView() const { return mSetProjView; }

private:
    bool Run(uint32_t buffer, uint32_t index, int32_t depth);
    void Stop(const char* why);
    void ClearVertexOffsets();
    void RunState(uint32_t opcode, uint32_t word, const uint32_t* extra, uint32_t* drawsIssued);
    void RunConstants(uint32_t opcode, uint32_t word, const uint32_t* extra);
    bool DrawIndexedChecked(const uint32_t* record);
    void DrawIndexedPrimitive(const uint32_t* record);
    void EndOverrides();
    bool NeedsPlainBind(uint32_t stream, int32_t handle) const;
    void BindVertexBuffer(uint32_t stream, int32_t handle, uint32_t offset);
    void BindIndexBuffer(int32_t handle);
    void BindTexture(uint32_t sampler, int32_t texture);
    void SetClipPlaneMask(uint32_t mask);
    void ApplyTextureState(uint32_t sampler, int32_t state, bool compare);
    void SetStreamFrequency(uint32_t stream, uint32_t frequency);
    void SetStencil(const uint32_t* words);
    void SetDepthBias(int32_t which, uint32_t bits);
    void BindShader(uint32_t shader, int32_t pass);
    void SelectRuntimePass(uint32_t shader, uint32_t runtimePass);
    void CopyToBuffer(bool index, int32_t handle, uint32_t offset, uint32_t bytes, uint32_t source, uint32_t flags);
    void WriteParticleElements(uint32_t elementIndex, const uint32_t* extra);
    void CopyVertexBuffer(int32_t destination, int32_t source, uint32_t offset, uint32_t bytes);

    graphics::cDevice& mDevice;
    cCommandResources mNoResources;
    cCommandResources& mResources;
    tDeviceStateCache mOwnCache;
    // What the device was last sent, compared before every call.
    tDeviceStateCache& mCache;
    bool mDrawStateOverride = false;
    uint32_t mDrawStateWords[2] = {};
    int32_t mTextureOverride = -1;
    int32_t mTextureStateOverride = -1;
    uint32_t mCommandsRun = 0;
    uint32_t mMaxCommands = MAX_COMMANDS;
    bool mFixedFunction = false;
    bool mStopped = false;

    // State the commands carry for later commands.
    int32_t mConstantStackNode = -1;
    int32_t mBoundConstantSet = -1;
    int32_t mDynamicTextureStackNode = -1;
    tCommandRuntimeState mRuntime;
    bool mSetProjView = false;

    // One-shot offsets of SET_OFFSET_VERTEX_BUFFER: per draw of an execution and stream, -1 none.
    int32_t mVertexOffsets[OFFSET_DRAWS][NUM_STREAMS];
    bool mVertexOffsetsWritten = false;

    // OVERRIDE_DRAW_BULK_INSTANCES: makes the next indexed draw an instanced one (count 0: none).
    uint32_t mBulkStreams = 0;
    int32_t mBulkBuffer = -1;
    uint32_t mBulkRecords = 0;
    uint32_t mBulkCount = 0;
};
