// The render command format: 32-bit words that the main thread writes and the draw thread replays.
// A command is one word, (argument << 8) | opcode, followed by its extra words. Where a command names
// data elsewhere it holds a 32-bit reference (a registered region and a word offset), never an address,
// and every reader resolves it with a bounds check of the bytes it reads.
#pragma once

#include <cstdint>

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
    bool SetNamedEvent(const char* name);

    uint32_t GetPosition() const { return mPosition; }
    void Rewind() { mPosition = 0; }
    uint32_t* GetWords() const { return mWords; }

private:
    uint32_t* mWords;
    uint32_t mCapacity;
    uint32_t mPosition = 0;
    bool mFullLogged = false;
};

namespace graphics {
class cDevice;
}

// Replays commands on a device. Every read is bounded by the region of the buffer it reads from, the
// call depth and the number of commands one execution may run; a reader that would leave those bounds
// stops as at CMD_END, logged.
class cCommandExecutor {
public:
    static constexpr int32_t MAX_CALL_DEPTH = 16;
    static constexpr uint32_t MAX_COMMANDS = 1u << 20;
    static constexpr uint32_t QUAD_BATCH = 256;

    explicit cCommandExecutor(graphics::cDevice& device) : mDevice(device) {}
    // Runs the registered buffer that holds words from wordIndex on; true when CMD_END (or a stop) ended it.
    bool Execute(const uint32_t* words, uint32_t wordIndex);
    bool ExecuteReference(uint32_t reference);
    bool HasDrawStateOverride() const { return mDrawStateOverride; }
    int32_t GetTextureOverride() const { return mTextureOverride; }
    uint32_t GetCommandsRun() const { return mCommandsRun; }
    bool Stopped() const { return mStopped; }

private:
    bool Run(uint32_t buffer, uint32_t index, int32_t depth);
    void Stop(const char* why);
    void Draw(uint32_t primitive, uint32_t firstVertex, uint32_t count);
    void EndOverrides();

    graphics::cDevice& mDevice;
    bool mDrawStateOverride = false;
    uint32_t mDrawStateWords[2] = {};
    int32_t mTextureOverride = -1;
    int32_t mTextureStateOverride = -1;
    uint32_t mCommandsRun = 0;
    bool mStopped = false;
};
