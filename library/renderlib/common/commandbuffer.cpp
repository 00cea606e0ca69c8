// The render command table, the reference regions and the executor's flow control.
#include "library/renderlib/common/commandbuffer.h"

#include <bit>
#include <cstring>
#include <new>

#include "library/renderlib/common/renderdebugvariables.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/math.h"
#include "library/systemlib/common/thread.h"
#include "platform/graphics/graphics.h"

namespace {

// Holds one opcode's entry in the command table. The defaults describe an opcode that
// RENDER_COMMANDS does not list: no extra words, so it measures one word long, and mDefined false,
// on which Run ends.
struct tCommandInfo {
    const char* mName = "CMD_UNDEFINED";
    // Words that follow the command word. GetCommandLength ignores this for the two immediate
    // constant commands, whose size depends on their register count.
    uint8_t mExtra = 0;
    bool mDefined = false;
};

// Maps an opcode to its entry. The constructor overwrites the default entries with those from
// RENDER_COMMANDS, and because the object is constexpr the table is ready before any code runs.
struct tCommandTable {
    // One entry for each value of a byte; the accessors mask the opcode with 0xFF, so no opcode
    // indexes past the end.
    tCommandInfo mInfo[256];
    constexpr tCommandTable() {
#define RENDER_COMMAND_INFO(code, name, extra) mInfo[code] = tCommandInfo{#name, extra, true};
        RENDER_COMMANDS(RENDER_COMMAND_INFO)
#undef RENDER_COMMAND_INFO
    }
};
constexpr tCommandTable COMMAND_TABLE;

// Describes a block of words that references may point into. It does not own the memory, and a
// null mBase marks a free slot.
struct tRegion {
    const uint32_t* mBase = nullptr;
    uint32_t mWords = 0;
};
// A region's slot number is the top byte of the references into it, so an entry must keep its slot
// for as long as such references are in use. Reads and writes go through gRegionLock.
tRegion gRegions[MAX_COMMAND_REGIONS];
cSpinLock gRegionLock;

}  // namespace

uint32_t GetCommandExtraWords(uint32_t opcode) { return COMMAND_TABLE.mInfo[opcode & 0xFFu].mExtra; }
const char* GetCommandName(uint32_t opcode) { return COMMAND_TABLE.mInfo[opcode & 0xFFu].mName; }
bool IsCommandDefined(uint32_t opcode) { return COMMAND_TABLE.mInfo[opcode & 0xFFu].mDefined; }

// Gives the whole length in words, the command word included. An immediate constant command
// carries four words per register, so 3 registers give 1 + 4 * 3 = 13. Writer and executor both
// rely on this function, which keeps them in step on where the next command begins.
uint32_t GetCommandLength(uint32_t word) {
    const uint32_t opcode = CommandOpcode(word);
    if (opcode == SET_VS_CONST_IMM || opcode == SET_PS_CONST_IMM) return 1 + 4 * CommandRegisterCount(word);
    return 1 + GetCommandExtraWords(opcode);
}

// Converts a vertex or index count into the primitive count that the device wants. Leftover
// vertices are dropped: 7 make 2 triangles in a list and 5 in a strip. Strips and fans test the
// count first, since an unsigned 1 - 2 would wrap to a huge number.
uint32_t GetPrimitiveCount(uint32_t primitive, uint32_t count) {
    switch (primitive) {
        case PRIM_POINT_LIST: return count;
        case PRIM_LINE_LIST: return count / 2;
        case PRIM_LINE_STRIP: return count > 0 ? count - 1 : 0;
        case PRIM_TRIANGLE_LIST: return count / 3;
        case PRIM_TRIANGLE_STRIP:
        case PRIM_TRIANGLE_FAN: return count > 1 ? count - 2 : 0;
        case PRIM_QUAD_LIST: return count / 4;
        default: return 0;
    }
}

// ---- References ----

int32_t RegisterCommandRegion(const void* base, uint32_t words) {
    // A reference has only 24 bits for the word offset, so a region's size has to be limited.
    // Callers get -1 for a refused region and for a full table alike.
    if (!base || words == 0 || words > MAX_COMMAND_REGION_WORDS) return -1;
    cSpinLockHold hold(gRegionLock);
    // The first free slot is taken, so a number released by UnregisterCommandRegion is handed out
    // again. A reference kept from the earlier region would then resolve into the new one.
    for (int32_t i = 0; i < MAX_COMMAND_REGIONS; ++i) {
        if (gRegions[i].mBase) continue;
        gRegions[i] = tRegion{static_cast<const uint32_t*>(base), words};
        return i;
    }
    dbPrintf("No room for another command region\n");
    return -1;
}

// Frees the slot and leaves the memory to its owner, who must call this before releasing it. An
// index out of range, such as the -1 of a failed registration, is ignored.
void UnregisterCommandRegion(int32_t region) {
    if (region < 0 || region >= MAX_COMMAND_REGIONS) return;
    cSpinLockHold hold(gRegionLock);
    gRegions[region] = tRegion{};
}

// Does the same search as FindCommandReference, but treats an address outside the regions as a
// caller's mistake and asserts. The caller still has to check for NO_COMMAND_REFERENCE.
uint32_t MakeCommandReference(const void* address) {
    const uint32_t reference = FindCommandReference(address);
    if (reference == NO_COMMAND_REFERENCE) dbAssert(0 && "address in no registered command region");
    return reference;
}

// Turns an address into slot and word offset by searching the registered regions in order. An
// address 40 bytes into region 2 gives 0x0200000A: slot 2 in the top byte, word 10 below it.
uint32_t FindCommandReference(const void* address) {
    const uintptr_t at = reinterpret_cast<uintptr_t>(address);
    cSpinLockHold hold(gRegionLock);
    for (int32_t i = 0; i < MAX_COMMAND_REGIONS; ++i) {
        const tRegion& region = gRegions[i];
        if (!region.mBase) continue;
        const uintptr_t base = reinterpret_cast<uintptr_t>(region.mBase);
        // The end is exclusive, so the address just past the last word does not match. Offsets
        // count whole words, so an address that is not a multiple of 4 bytes from the base cannot
        // be expressed.
        if (at < base || at >= base + static_cast<uintptr_t>(region.mWords) * 4u || (at - base) % 4u != 0) continue;
        return (static_cast<uint32_t>(i) << 24) | static_cast<uint32_t>((at - base) / 4u);
    }
    return NO_COMMAND_REFERENCE;
}

namespace {
// Splits a reference and copies its region out under the lock, so the caller works on a consistent
// base and size. Only the first word is checked here; how far the caller may read from it is for
// the caller to check.
bool Lookup(uint32_t reference, tRegion* out, uint32_t* offset) {
    if (reference == NO_COMMAND_REFERENCE) return false;
    const uint32_t index = reference >> 24;
    if (index >= static_cast<uint32_t>(MAX_COMMAND_REGIONS)) return false;
    cSpinLockHold hold(gRegionLock);
    *out = gRegions[index];
    *offset = reference & 0xFFFFFFu;
    // A free slot has a null base, so a reference into an unregistered region fails here.
    return out->mBase != nullptr && *offset < out->mWords;
}
}  // namespace

// Gives the address only if the whole range of bytes lies inside the region. In a region of 100
// words, word 98 with 8 bytes ends at 400 and passes, while 12 bytes would end at 404 and gives
// null. The lock is no longer held on return, so the region must stay registered while the pointer
// is used.
const void* ResolveCommandReference(uint32_t reference, uint32_t bytes) {
    tRegion region;
    uint32_t offset = 0;
    if (!Lookup(reference, &region, &offset)) return nullptr;
    // The sum is made in 64 bits, so a large byte count cannot wrap round and pass the test.
    if (static_cast<uint64_t>(offset) * 4u + bytes > static_cast<uint64_t>(region.mWords) * 4u) return nullptr;
    return region.mBase + offset;
}

// Counts the words from the reference to the end of its region, the referenced word included: word
// 98 of 100 leaves 2. A reference that does not resolve gives 0.
uint32_t GetCommandReferenceWordsLeft(uint32_t reference) {
    tRegion region;
    uint32_t offset = 0;
    return Lookup(reference, &region, &offset) ? region.mWords - offset : 0;
}

// ---- Writing ----

bool cCommandWriter::Fits(uint32_t words) {
    // The 64-bit sum keeps a large request from wrapping below the capacity. A refusal leaves
    // mPosition alone, so a shorter command may still fit afterwards.
    if (static_cast<uint64_t>(mPosition) + words <= mCapacity) return true;
    // The flag limits the message to one per writer, as a full buffer would otherwise log for each
    // dropped command.
    if (!mFullLogged)
        dbPrintf("Command buffer full at word %u of %u: what does not fit is dropped\n", mPosition, mCapacity);
    mFullLogged = true;
    return false;
}

// Appends a whole command or nothing, so a reader walking the buffer by GetCommandLength does not
// meet half a command.
bool cCommandWriter::Write(uint32_t opcode, uint32_t argument, const uint32_t* extra, uint32_t extraCount) {
    const uint32_t word = MakeCommand(opcode, argument);
    // The length that the executor will derive from this word must match what is written, or it
    // would take extra words for commands. For the immediate constant commands it depends on the
    // argument as well as on the opcode.
    if (GetCommandLength(word) != 1 + extraCount || (extraCount > 0 && !extra)) {
        dbAssert(0 && "a command with the wrong number of extra words");
        return false;
    }
    if (!Fits(1 + extraCount)) return false;
    mWords[mPosition++] = word;
    for (uint32_t i = 0; i < extraCount; ++i) mWords[mPosition++] = extra[i];
    return true;
}

// Writes a call by reference, so the buffer must lie in a registered region and stay there until
// the command has run. Execution comes back after this command only if the called buffer ends in
// CMD_RET; a CMD_END there ends the caller too.
bool cCommandWriter::CallFar(const void* buffer) {
    const uint32_t reference = MakeCommandReference(buffer);
    return reference != NO_COMMAND_REFERENCE && Write(CMD_CALL_FAR, 0, &reference, 1);
}

// Like CallFar, but the executor moves over to the other buffer without recursion, so nothing
// after this command is reached by running on from it.
bool cCommandWriter::JumpFar(const void* buffer) {
    const uint32_t reference = MakeCommandReference(buffer);
    return reference != NO_COMMAND_REFERENCE && Write(CMD_REF_FAR, 0, &reference, 1);
}

// Takes a vertex count; the executor turns it into primitives when it draws.
bool cCommandWriter::Draw(uint32_t primitive, uint32_t firstVertex, uint32_t count) {
    const uint32_t extra[2] = {firstVertex, count};
    return Write(CMD_DRAW, primitive, extra, 2);
}

// The order of the extra words is fixed by DrawIndexedPrimitive, which reads them as record[1] to
// record[5]. The first index is record[4], to which the offset of the bound index buffer is added.
bool cCommandWriter::DrawIndexed(uint32_t primitive, uint32_t baseVertex, uint32_t minIndex, uint32_t vertexCount,
                                 uint32_t firstIndex, uint32_t indexCount) {
    const uint32_t extra[5] = {baseVertex, minIndex, vertexCount, firstIndex, indexCount};
    return Write(CMD_DRAW_INDEXED, primitive, extra, 5);
}

bool cCommandWriter::SetTexture(uint32_t sampler, uint32_t texture, uint32_t state) {
    // Reserves room for both one-word commands at once, so a nearly full buffer cannot take the
    // texture without its state.
    if (!Fits(2)) return false;
    return Write(SET_TEXTURE, PackSlotHandle(sampler, texture)) &&
           Write(SET_TEXTURE_STATE, PackSlotHandle(sampler, state));
}

// Copies the values into the buffer behind the command word, so unlike SetSkinning it does not
// need the source to live on until execution.
bool cCommandWriter::SetVertexConstantsImmediate(uint32_t firstRegister, const float* values, uint32_t registers) {
    if (registers == 0 || registers > 0xFFFu || !values) return false;
    const uint32_t word = MakeCommand(SET_VS_CONST_IMM, PackRegisters(firstRegister, registers));
    // The size comes back out of the packed word, so the copy has the length the executor will
    // read: 3 registers give 13 words, of which 12, or 48 bytes, are values.
    const uint32_t length = GetCommandLength(word);
    if (!Fits(length)) return false;
    mWords[mPosition++] = word;
    std::memcpy(mWords + mPosition, values, (length - 1) * 4u);
    mPosition += length - 1;
    return true;
}

// Writes two constant commands that hold references, not values: the matrices from register 8 on
// and the second matrix in registers 4 to 7. The executor reads the memory when it runs the
// commands, so both blocks must stay registered with their contents in place until then.
bool cCommandWriter::SetSkinning(const void* skinningMatrices, uint32_t registers, const void* secondMatrix) {
    dbAssert(skinningMatrices != nullptr && "NULL != skinning_matrices");
    if (!skinningMatrices || !secondMatrix || registers == 0 || registers > 0xFFFu) return false;
    const uint32_t matrices = MakeCommandReference(skinningMatrices);
    const uint32_t second = MakeCommandReference(secondMatrix);
    if (matrices == NO_COMMAND_REFERENCE || second == NO_COMMAND_REFERENCE) return false;
    // Two commands of two words each. Testing for the pair keeps the buffer from getting only the
    // first of them.
    if (!Fits(4)) return false;
    return Write(SET_VS_CONST, PackRegisters(8, registers), &matrices, 1) &&
           Write(SET_VS_CONST, PackRegisters(4, 4), &second, 1);
}

// The record here is six plain words beginning with the primitive type. The executor's records
// differ: their first word is the command word, with the primitive in its argument.
bool cCommandWriter::DrawIndexed(const uint32_t* record) {
    return record && DrawIndexed(record[0], record[1], record[2], record[3], record[4], record[5]);
}

// Packs the name into eight words, which are 32 bytes. The array starts as zeros and at most 31
// characters are copied, so a longer name is cut and still ends in a zero; a null name becomes an
// empty one.
bool cCommandWriter::SetNamedEvent(const char* name) {
    uint32_t extra[8] = {};
    if (name) std::strncpy(reinterpret_cast<char*>(extra), name, 31);
    return Write(SET_NAMED_EVENT, 0, extra, 8);
}

// ---- The frame's two command buffers ----

cRenderCommandBuffer::~cRenderCommandBuffer() { Destroy(); }

// Makes both halves or none: a failed allocation or registration goes through Destroy, which also
// gives back a half that had succeeded. Calling it again replaces the earlier buffers, so
// references into those stop being usable.
bool cRenderCommandBuffer::Create(uint32_t words) {
    Destroy();
    if (words == 0 || words > MAX_COMMAND_REGION_WORDS) {
        dbPrintf("Command buffers of %u words cannot be made\n", words);
        return false;
    }
    for (int32_t i = 0; i < 2; ++i) {
        mHalves[i] = new (std::nothrow) uint32_t[words];
        if (mHalves[i]) {
            // Filling the half with CMD_END before it can be referenced means that running on into
            // words not yet written ends the execution.
            for (uint32_t w = 0; w < words; ++w) mHalves[i][w] = MakeCommand(CMD_END, 0);
            mRegions[i] = RegisterCommandRegion(mHalves[i], words);
        }
        if (!mHalves[i] || mRegions[i] < 0) {
            dbPrintf("Command buffers of %u words cannot be made\n", words);
            Destroy();
            return false;
        }
    }
    mWords = words;
    mSubmit = 0;
    mNodeStart = 0;
    mWriter = cCommandWriter(mHalves[0], words);
    return true;
}

// Also serves a half-finished Create: a region of -1 is ignored and deleting a null pointer does
// nothing.
void cRenderCommandBuffer::Destroy() {
    for (int32_t i = 0; i < 2; ++i) {
        // The region goes before its memory, so that no reference can still resolve to words
        // already freed.
        UnregisterCommandRegion(mRegions[i]);
        mRegions[i] = -1;
        delete[] mHalves[i];
        mHalves[i] = nullptr;
    }
    mWords = 0;
    mSubmit = 0;
    mNodeStart = 0;
    // A writer without capacity refuses each command in Fits and so does not touch its null
    // pointer.
    mWriter = cCommandWriter(nullptr, 0);
}

// Switches to the other half and starts writing it from word 0. The half is not cleared, so words
// beyond the new commands still hold what was written in an earlier round; the new commands need
// an end of their own.
void cRenderCommandBuffer::FlipCommandBuffer() {
    if (!IsCreated()) return;
    mSubmit ^= 1;
    mWriter = cCommandWriter(mHalves[mSubmit], mWords);
    mNodeStart = 0;
}

// ---- Executing ----

void cCommandResources::SetSamplerTexture(graphics::cDevice& device, uint32_t sampler, int32_t texture) {
    device.SetTexture(sampler, GetTexture(texture));
}

void cCommandResources::SetVertexDeclaration(graphics::cDevice& device, int32_t declaration) {
    device.SetVertexDeclaration(GetVertexDeclaration(declaration));
}

// For use without outside resources: the executor refers to its own mNoResources and its own
// cache.
cCommandExecutor::cCommandExecutor(graphics::cDevice& device)
    : mDevice(device), mResources(mNoResources), mCache(mOwnCache) {
    ResetStateCache();
}

cCommandExecutor::cCommandExecutor(graphics::cDevice& device, cCommandResources& resources)
    : mDevice(device), mResources(resources), mCache(mOwnCache) {
    ResetStateCache();
}

// Works on a cache owned by the caller, which must outlive the executor. The reset below clears
// that cache too, so whatever it had recorded about the device is forgotten.
cCommandExecutor::cCommandExecutor(graphics::cDevice& device, cCommandResources& resources, tDeviceStateCache& cache)
    : mDevice(device), mResources(resources), mCache(cache) {
    ResetStateCache();
}

// Drops everything remembered from earlier commands: the cached device state, pending vertex
// offsets, stack nodes, overrides and a waiting bulk request. The bind methods skip device calls
// whose value the cache already holds, so the cache has to agree with the device.
void cCommandExecutor::ResetStateCache() {
    mCache.Reset();
    ClearVertexOffsets();
    mConstantStackNode = mBoundConstantSet = mDynamicTextureStackNode = -1;
    EndOverrides();
    mBulkCount = 0;
}

void cCommandExecutor::ClearVertexOffsets() {
    // -1 stands for no pending offset, because 0 is a real offset.
    for (auto& draw : mVertexOffsets)
        for (int32_t& offset : draw) offset = -1;
    mVertexOffsetsWritten = false;
}

// Gives the pending offset without using it up. An index out of range reads as -1, the same as
// none pending.
int32_t cCommandExecutor::GetVertexOffsetOverride(int32_t draw, int32_t stream) const {
    if (draw < 0 || draw >= OFFSET_DRAWS || stream < 0 || stream >= NUM_STREAMS) return -1;
    return mVertexOffsets[draw][stream];
}

// Only sets a flag and does not leave the running code by itself: Run tests it after each command
// and after each nested call. The first reason is the one logged, until ExecuteReference clears
// the flag.
void cCommandExecutor::Stop(const char* why) {
    if (!mStopped) dbPrintf("Render commands stopped: %s\n", why);
    mStopped = true;
}

// Starts at a word inside a registered buffer. The index is added to the packed reference, so it
// must not carry the 24-bit offset into the region byte. The start word also becomes the base from
// which near calls and jumps are counted.
bool cCommandExecutor::Execute(const uint32_t* words, uint32_t wordIndex) {
    const uint32_t reference = MakeCommandReference(words);
    if (reference == NO_COMMAND_REFERENCE) return true;
    return ExecuteReference(reference + wordIndex);
}

// Clears the stop flag and the command count, so the limit applies to one execution with its
// nested calls. True means that it ended, by CMD_END, by a stop or for want of a reference; false
// means that CMD_RET was reached.
bool cCommandExecutor::ExecuteReference(uint32_t reference) {
    mStopped = false;
    mCommandsRun = 0;
    if (reference == NO_COMMAND_REFERENCE) return true;
    return Run(reference, reference & 0xFFFFFFu, 0);
}

// Runs one node with fresh runtime state, while the device cache carries over from the node
// before. Vertex offsets left unused are dropped afterwards, so they cannot reach the next node's
// draws; the flag saves clearing the table when none were written.
bool cCommandExecutor::ExecuteNode(uint32_t reference) {
    mRuntime = tCommandRuntimeState{};
    mSetProjView = false;
    const bool ended = ExecuteReference(reference);
    if (mVertexOffsetsWritten) ClearVertexOffsets();
    return ended;
}

// Puts the states named in the mask back to their defaults. Bits 0 to 7 stand for samplers and the
// bits from 0x100 up for streams, so bit 9 (0x100 << 1) is stream 1. The device states go through
// the cached setters, so one already at its default costs no device call.
void cCommandExecutor::ResetNodeStates(uint32_t mask) {
    for (uint32_t sampler = 0; sampler < 8; ++sampler)
        if (mask & RESET_SAMPLERS & (1u << sampler)) BindTexture(sampler, -1);
    for (uint32_t stream = 0; stream < static_cast<uint32_t>(NUM_STREAMS); ++stream)
        if (mask & RESET_STREAM_FREQUENCIES & (0x100u << stream)) SetStreamFrequency(stream, 1);
    if (mask & NODE_FLAG_BOUND_CONSTANT_SET) mBoundConstantSet = -1;
    if (mask & NODE_FLAG_STENCIL) SetStencil(gDefaultStencilState.mWords);
    if (mask & NODE_FLAG_CLIP_PLANES) SetClipPlaneMask(0);
    if (mask & NODE_FLAG_DEPTH_BIAS) {
        SetDepthBias(0, 0);
        SetDepthBias(1, 0);
    }
}

using tBuffer = cCommandResources::tBuffer;

namespace {
constexpr uint32_t REGION_MASK = 0xFF000000u;
constexpr uint32_t OFFSET_MASK = 0xFFFFFFu;

// Depth bias is compared by its bits. A float comparison would take 0 and -0 as equal and a NaN as
// different from itself, which would set it again each time.
uint32_t FloatBits(float value) { return std::bit_cast<uint32_t>(value); }
}  // namespace

// Reads and runs commands until the buffer ends, recursing for calls and looping for jumps. The
// result tells a calling Run what to do: false after CMD_RET lets it carry on, true ends it as
// well. Draws, overrides and events are handled here and other state goes to RunState.
bool cCommandExecutor::Run(uint32_t buffer, uint32_t index, int32_t depth) {
    // Each call uses a level of the native stack, so a buffer that calls itself has to be cut off.
    if (depth >= MAX_CALL_DEPTH) {
        Stop("calls nested too deep");
        return true;
    }
    // The current buffer: its region and the word its base is at; index counts from the region's start.
    uint32_t region = buffer & REGION_MASK;
    // Near calls and jumps count from this word, not from the command being run, so it changes
    // only when a far jump enters another buffer.
    uint32_t base = buffer & OFFSET_MASK;
    int32_t eventsOpened = 0;
    uint32_t drawsIssued = 0;  // of this execution, for the one-shot vertex offsets
    bool ended = true;
    for (;;) {
        // The count is shared with nested calls and is what ends a jump back onto itself, which
        // the depth limit would not catch.
        if (++mCommandsRun > mMaxCommands) {
            Stop("too many commands");
            break;
        }
        // The mask keeps the index from spilling into the region byte. It would also wrap a too
        // large index to the region's start, which is why the index itself is tested before the
        // reference is resolved.
        const uint32_t at = region | (index & OFFSET_MASK);
        const uint32_t* head =
            index <= OFFSET_MASK ? static_cast<const uint32_t*>(ResolveCommandReference(at, 4)) : nullptr;
        if (!head) {
            Stop("a read past the end of a command region");
            break;
        }
        const uint32_t word = *head;
        const uint32_t length = GetCommandLength(word);
        // The first check covered only the command word. Now that the length is known the whole
        // command is checked, before any extra word is read.
        if (!ResolveCommandReference(at, length * 4u)) {
            Stop("a command runs past the end of its region");
            break;
        }
        const uint32_t* extra = head + 1;
        const uint32_t opcode = CommandOpcode(word);
        const uint32_t argument = CommandArgument(word);
        // Moves on before the command runs, so a call returns to the next command and a jump can
        // simply replace the index.
        index += length;
        if (opcode == CMD_END) break;
        if (opcode == CMD_RET) {
            ended = false;
            break;
        }
        if (opcode == CMD_CALL || opcode == CMD_CALL_FAR) {
            const bool near = opcode == CMD_CALL;
            // A near call keeps this buffer's base for the callee: with base 100 and argument 20
            // it starts at word 120, and its own near jumps still count from 100. A far call
            // starts at the referenced word, which becomes the callee's base.
            const uint32_t target = near ? (region | base) : extra[0];
            const uint32_t start = near ? base + argument : (extra[0] & OFFSET_MASK);
            if (!near && target == NO_COMMAND_REFERENCE) {
                Stop("a call to no buffer");
                break;
            }
            // The callee ended rather than returned, so this buffer ends too, with ended still
            // true for its own caller.
            if (Run(target, start, depth + 1) || mStopped) break;
            continue;
        }
        if (opcode == CMD_REF) {
            // The distance is signed and counted from the base: base 100 with -20 goes to word 80.
            // The 64-bit sum lets a target before the region show up as negative.
            const int64_t next = static_cast<int64_t>(base) + CommandSignedArgument(word);
            if (next < 0 || next > static_cast<int64_t>(OFFSET_MASK)) {
                Stop("a jump outside its region");
                break;
            }
            index = static_cast<uint32_t>(next);
            continue;
        }
        if (opcode == CMD_REF_FAR) {
            if (extra[0] == NO_COMMAND_REFERENCE) {
                Stop("a jump to no buffer");
                break;
            }
            region = extra[0] & REGION_MASK;
            // The target is both the next word and the new base, so later near jumps count from
            // the buffer just entered.
            base = index = extra[0] & OFFSET_MASK;
            continue;
        }
        // An undefined opcode and these three end the run without a log line. As ended stays true,
        // the calling buffers end with it.
        if (!IsCommandDefined(opcode) || opcode == SET_CONST_ALPHA || opcode == SET_NUM_INSTANCES ||
            opcode == SET_WORLD_TRANSFORM)
            break;
        switch (opcode) {
            case CMD_CLEAR: {
                uint32_t flags = 0;
                if (argument & 1u) flags |= graphics::D3DCLEAR_TARGET;
                if (argument & 2u) flags |= graphics::D3DCLEAR_ZBUFFER;
                // Stencil is cleared only together with depth, so bits 1 and 2 must both be set:
                // an argument of 6 clears both, while 4 alone clears nothing.
                if ((argument & 6u) == 6u) flags |= graphics::D3DCLEAR_STENCIL;
                if (flags) mDevice.Clear(flags, extra[0], 1.0f, 0);
                break;
            }
            case CMD_DRAW:
                // No draw while no bind holds: a failed one would leave the previous shader drawing it.
                if (mCache.mShaderUnbound || !mResources.IsShaderBound()) break;
                Draw(head);
                // Counts only draws that were issued, since the number picks the row of one-shot
                // vertex offsets. A nested Run keeps its own count from 0.
                ++drawsIssued;
                break;
            case CMD_DRAW_INDEXED:
                if (DrawIndexedChecked(head)) ++drawsIssued;
                break;
            case OVERRIDE_DRAW_STATE:
                // The words take the place of those in later SET_DRAW_STATE commands until a draw
                // calls EndOverrides. An argument that means no draw state switches the override
                // off again.
                mDrawStateOverride = !DrawStateIsNone(argument);
                mDrawStateWords[0] = argument;
                mDrawStateWords[1] = extra[0];
                break;
            case OVERRIDE_TEXTURE:
                // Applies to whichever sampler the following texture commands name, until a draw
                // ends the overrides. -1 leaves the commands' own handles in use.
                mTextureOverride = CommandHandle(argument);
                mTextureStateOverride = static_cast<int32_t>(extra[0]);
                break;
            case SET_NAMED_EVENT: {
                char name[32];
                std::memcpy(name, extra, 32);
                // The words may hold 32 characters without a zero, so the last byte is forced to
                // one before the name is used as a string.
                name[31] = '\0';
                mDevice.BeginEvent(name);
                ++eventsOpened;
                break;
            }
            default: RunState(opcode, word, extra, &drawsIssued); break;
        }
        // A state command may have stopped the execution without leaving this loop.
        if (mStopped) break;
    }
    // Named events have no end command here, so each lasts until its buffer's run is over. Closing
    // them after the loop keeps begin and end paired on each way out of it.
    for (; eventsOpened > 0; --eventsOpened) mDevice.EndEvent();
    return ended;
}

// Checks that an indexed draw has what it needs and picks the plain or the instanced path. False
// means that nothing was attempted: the caller does not count the draw, and a waiting bulk request
// stays for a later one.
bool cCommandExecutor::DrawIndexedChecked(const uint32_t* record) {
    tBuffer vertices;
    tBuffer indices;
    // Nothing is drawn from buffers that are not valid and loaded, nor while the last shader bind
    // failed; the overrides stay.
    if (!mResources.GetVertexBuffer(mCache.mVertexBuffers[0], &vertices) ||
        !mResources.GetIndexBuffer(mCache.mIndexBuffer, &indices) || mCache.mShaderUnbound ||
        !mResources.IsShaderBound())
        return false;
    if (mBulkCount > 0)
        DrawInstancedBulk(record);
    else
        DrawIndexed(record);
    EndOverrides();
    return true;
}

// Applies one state command. Most cases compare with the cache and go to the device only on a
// change; slots from the command are range-checked before they index the cache's arrays, and a bad
// one stops the execution.
void cCommandExecutor::RunState(uint32_t opcode, uint32_t word, const uint32_t* extra, uint32_t* drawsIssued) {
    const uint32_t argument = CommandArgument(word);
    switch (opcode) {
        case SET_VERTEX_DECL: {
            const int32_t declaration = CommandHandle(argument);
            if (declaration == mCache.mVertexDeclaration) break;
            mCache.mVertexDeclaration = declaration;
            mResources.SetVertexDeclaration(mDevice, declaration);
            break;
        }
        case SET_VERTEX_BUFFER: {
            const uint32_t stream = CommandSlot(word);
            if (stream >= NUM_STREAMS) return Stop("a vertex buffer for a stream out of range");
            const int32_t handle = CommandSlotHandleValue(word);
            if (NeedsPlainBind(stream, handle)) BindVertexBuffer(stream, handle, 0);
            break;
        }
        case SET_DYNAMIC_VERTEX_BUFFER: {
            const uint32_t stream = CommandSlot(word);
            if (stream >= NUM_STREAMS) return Stop("a vertex buffer for a stream out of range");
            int32_t handle = -1;
            // The command holds a request number, not a buffer handle, and the resources translate
            // it. An unknown request stops the execution, while a known one may still give -1.
            if (!mResources.GetDynamicVertexBuffer(CommandSlotHandle(word), &handle))
                return Stop("a temporary vertex buffer request the frame does not hold");
            // For stream 0 without a buffer only the cache entry changes; the device keeps its
            // binding. Other streams go through the normal bind even with -1.
            if (handle == -1 && stream == 0) {
                mCache.mVertexBuffers[0] = -1;
                break;
            }
            if (NeedsPlainBind(stream, handle)) BindVertexBuffer(stream, handle, 0);
            break;
        }
        case SET_OFFSET_VERTEX_BUFFER: {
            const uint32_t stream = CommandSlot(word);
            if (stream >= NUM_STREAMS) return Stop("a vertex buffer for a stream out of range");
            const int32_t handle = CommandSlotHandleValue(word);
            uint32_t offset = extra[0];
            // A pending one-shot offset for this draw of the execution and this stream replaces it.
            if (*drawsIssued < static_cast<uint32_t>(OFFSET_DRAWS) && mVertexOffsets[*drawsIssued][stream] >= 0) {
                offset = static_cast<uint32_t>(mVertexOffsets[*drawsIssued][stream]);
                // The offset is used up here, so running the same command again for this draw
                // takes the offset in the command.
                mVertexOffsets[*drawsIssued][stream] = -1;
            }
            if (handle != mCache.mVertexBuffers[stream] || offset != mCache.mStreamOffsets[stream])
                BindVertexBuffer(stream, handle, offset);
            // The device binding is no longer what a plain SET_VERTEX_BUFFER would make.
            mCache.mStreamRebind[stream] = true;
            break;
        }
        case OVERRIDE_VB_OFFSET: {
            const uint32_t draw = argument;
            const uint32_t stream = extra[0];
            if (draw >= static_cast<uint32_t>(OFFSET_DRAWS) || stream >= static_cast<uint32_t>(NUM_STREAMS))
                return Stop("a vertex offset for a draw or stream out of range");
            // Negative values are folded into -1, the mark for no offset, so this command can also
            // withdraw one set before.
            mVertexOffsets[draw][stream] = static_cast<int32_t>(extra[1]) < 0 ? -1 : static_cast<int32_t>(extra[1]);
            mVertexOffsetsWritten = true;
            break;
        }
        case SET_INDEX_BUFFER:
            BindIndexBuffer(CommandHandle(argument));
            // The offset is not part of the device binding: it is added to the first index at draw
            // time. A plain bind must clear it even when the buffer itself stays the same.
            mCache.mIndexOffset = 0;
            break;
        case SET_OFFSET_INDEX_BUFFER:
            BindIndexBuffer(CommandHandle(argument));
            mCache.mIndexOffset = extra[0];
            break;
        case SET_TEXTURE: {
            const uint32_t sampler = CommandSlot(word);
            if (sampler >= NUM_SAMPLERS) return Stop("a texture for a sampler out of range");
            BindTexture(sampler, mTextureOverride != -1 ? mTextureOverride : CommandSlotHandleValue(word));
            // The override state is applied without consulting the cache, whereas
            // SET_TEXTURE_STATE skips a state already recorded for the sampler.
            if (mTextureStateOverride != -1) ApplyTextureState(sampler, mTextureStateOverride, false);
            break;
        }
        case SET_TEXTURE_STATE: {
            const uint32_t sampler = CommandSlot(word);
            if (sampler >= NUM_SAMPLERS) return Stop("a texture state for a sampler out of range");
            ApplyTextureState(sampler,
                              mTextureStateOverride != -1 ? mTextureStateOverride : CommandSlotHandleValue(word), true);
            break;
        }
        case SET_DYNAMIC_TEXTURE:
        case SET_DYNAMIC_TEXTURE_AND_STATE: {
            if (argument >= NUM_SAMPLERS) return Stop("a texture for a sampler out of range");
            BindTexture(argument, mResources.GetDynamicTexture(mDynamicTextureStackNode, extra[0]));
            if (opcode == SET_DYNAMIC_TEXTURE_AND_STATE)
                ApplyTextureState(argument, static_cast<int32_t>(extra[1]), true);
            break;
        }
        case SET_MIRROR_TEXTURE:
            if (argument >= NUM_SAMPLERS) return Stop("a texture for a sampler out of range");
            BindTexture(argument, mResources.GetMirrorTexture(extra[0]));
            break;
        case SET_DRAW_STATE: {
            uint32_t a = argument;
            uint32_t b = extra[0];
            if (mDrawStateOverride) {
                a = mDrawStateWords[0];
                b = mDrawStateWords[1];
            }
            // Compared after the override is put in, so the cache records the words really applied
            // and the next plain draw state is seen as a change.
            if (a == mCache.mDrawState[0] && b == mCache.mDrawState[1]) break;
            mCache.mDrawState[0] = a;
            mCache.mDrawState[1] = b;
            mResources.ApplyDrawState(mDevice, a, b);
            break;
        }
        case CMD_SET_STENCIL: {
            const uint32_t words[3] = {argument, extra[0], extra[1]};
            SetStencil(words);
            break;
        }
        case SET_PARTICLE_EMITTER_DATA: WriteParticleElements(argument, extra); break;
        case FILL_DYNAMIC_VERTEX_BUFFER:
            // Filling starts at offset 0 with a discarding lock, so the buffer's earlier contents
            // are given up.
            CopyToBuffer(false, CommandHandle(argument), 0, extra[0], extra[1], graphics::D3DLOCK_DISCARD);
            break;
        case ADD_TO_DYNAMIC_VERTEX_BUFFER:
            // Appending uses a no-overwrite lock, a promise to the device that ranges which
            // pending draws still read are left alone. The offset in the command must keep to
            // that.
            CopyToBuffer(false, CommandHandle(argument), extra[0], extra[1], extra[2], graphics::D3DLOCK_NOOVERWRITE);
            break;
        case FILL_DYNAMIC_INDEX_BUFFER:
            CopyToBuffer(true, CommandHandle(argument), 0, extra[0], extra[1], graphics::D3DLOCK_DISCARD);
            break;
        case COPY_DYNAMIC_VERTEX_BUFFER:
            CopyVertexBuffer(CommandHandle(argument), static_cast<int32_t>(extra[0]), extra[1], extra[2]);
            break;
        case SET_CONST_COLOR: mDevice.SetRenderState(graphics::D3DRS_BLENDFACTOR, extra[0]); break;
        case SET_STREAM_FREQ:
            if (argument >= NUM_STREAMS) return Stop("a frequency for a stream out of range");
            SetStreamFrequency(argument, extra[0]);
            break;
        case SET_DEPTH_BIAS:
            SetDepthBias(0, extra[0]);
            SetDepthBias(1, extra[1]);
            break;
        case SET_USER_CLIP_PLANES_ENABLED: SetClipPlaneMask(argument); break;
        case SET_USER_CLIP_PLANE: {
            if (argument >= NUM_CLIP_PLANES) return Stop("a clip plane out of range");
            float plane[4];
            std::memcpy(plane, extra, sizeof(plane));
            mDevice.SetClipPlane(argument, plane);
            break;
        }
        case SET_VS_CONST:
        case SET_PS_CONST:
        case SET_VS_CONST_IMM:
        case SET_PS_CONST_IMM:
        case SET_PROJ_VIEW: RunConstants(opcode, word, extra); break;
        case SET_SHADER_CONSTANT_STACK_NODE:
            // The node is checked when it is set. It has no effect on the device until the next
            // shader bind, where it is part of what BindShader compares.
            if (!mResources.IsConstantStackNode(CommandHandle(argument)))
                return Stop("a shader constant node the frame does not hold");
            mConstantStackNode = CommandHandle(argument);
            break;
        case SET_BOUND_CONSTANT_SET_HANDLE: mBoundConstantSet = CommandHandle(argument); break;
        case SET_IMMEDIATE_BOUND_CONSTANT_SET_HANDLE:
            if (argument != COMMAND_NO_HANDLE) mBoundConstantSet = static_cast<int32_t>(argument);
            // Selects the pass again, now with the new constant set, for the shader stored by
            // SET_BULK_RENDERER_SHADER_RUNTIME_PASS. That command only records its values, so it
            // has to come before this one.
            if (mRuntime.mBulkRuntimePass != -1) SelectRuntimePass(mRuntime.mBulkShader, mRuntime.mBulkRuntimePass);
            break;
        case SET_DYNAMIC_TEXTURE_STACK_NODE:
            if (!mResources.IsDynamicTextureNode(CommandHandle(argument)))
                return Stop("a dynamic texture node the frame does not hold");
            mDynamicTextureStackNode = CommandHandle(argument);
            break;
        case SET_NUM_POINT_LIGHTS: mRuntime.mPointLights = static_cast<int32_t>(argument); break;
        case SET_SHADER_CONTEXT: mRuntime.mShaderContext = argument; break;
        case SET_BULK_CSM_PASS_ID: mRuntime.mCascadePass = static_cast<int32_t>(argument); break;
        case START_BULK_RENDERING:
            // The argument holds two values: 0x305 gives byte 5 and value 3. A zero byte turns
            // bulk mode off.
            mRuntime.mBulkByte = argument & 0xFFu;
            mRuntime.mBulk = mRuntime.mBulkByte != 0;
            mRuntime.mBulkValue = argument >> 8;
            break;
        case SET_BULK_RENDERER_SHADER_RUNTIME_PASS:
            mRuntime.mBulkShader = extra[0];
            mRuntime.mBulkRuntimePass = static_cast<int32_t>(argument);
            break;
        case SET_SHADER: BindShader(extra[0], static_cast<int32_t>(argument)); break;
        case SET_SHADER_RUNTIME_PASS: SelectRuntimePass(extra[0], argument); break;
        case SET_SHADER_RUNTIME_Z_PASS_INDEX:
            BindShader(extra[0], mResources.GetNthMarkedPass(extra[0], argument));
            break;
        case OVERRIDE_DRAW_BULK_INSTANCES:
            // The request is only stored. The next indexed draw that passes its checks uses it and
            // clears it, and a count of 0 means that none is waiting.
            mBulkStreams = extra[0];
            mBulkBuffer = static_cast<int32_t>(extra[1]);
            mBulkRecords = extra[2];
            mBulkCount = extra[3];
            break;
        default: break;  // the material commands and the texture matrix have no effect here
    }
}

// Sends constants to the device from either source: the words behind the command, or memory named
// by a reference. The constants are not cached, so each valid command reaches the device.
void cCommandExecutor::RunConstants(uint32_t opcode, uint32_t word, const uint32_t* extra) {
    if (opcode == SET_PROJ_VIEW) {
        const void* projection = ResolveCommandReference(extra[0], sizeof(MATRIX44));
        const void* view = ResolveCommandReference(extra[1], sizeof(MATRIX44));
        // Set whether or not the references resolve, so it tells that the command was met, not
        // that matrices were sent.
        mSetProjView = true;
        if (projection && view) SetProjView(static_cast<const float*>(projection), static_cast<const float*>(view));
        return;
    }
    const bool vertex = opcode == SET_VS_CONST || opcode == SET_VS_CONST_IMM;
    const uint32_t first = CommandFirstRegister(word);
    const uint32_t count = CommandRegisterCount(word);
    if (count == 0) return;
    // The sum must stay within the register file, whose size differs between vertex and pixel
    // shaders.
    if (first + count > (vertex ? VERTEX_REGISTERS : PIXEL_REGISTERS)) return Stop("constants past the register file");
    const bool immediate = opcode == SET_VS_CONST_IMM || opcode == SET_PS_CONST_IMM;
    // A register is four floats, or 16 bytes, so 4 registers need 64 bytes in the region. A
    // reference that does not resolve skips the command and lets the execution go on.
    const void* values = immediate ? extra : ResolveCommandReference(extra[0], count * 16u);
    if (!values) return;
    if (vertex)
        mDevice.SetVertexShaderConstantF(first, static_cast<const float*>(values), count);
    else
        mDevice.SetPixelShaderConstantF(first, static_cast<const float*>(values), count);
}

// Sends the two matrices to the fixed-function transforms, or their product to vertex shader
// registers 0 to 3.
void cCommandExecutor::SetProjView(const float* projection, const float* view) {
    MATRIX44 p;
    MATRIX44 v;
    std::memcpy(p.m, projection, sizeof(p.m));
    std::memcpy(v.m, view, sizeof(v.m));
    if (mFixedFunction) {
        // The device's transforms take the matrices transposed.
        float transposed[2][16];
        for (int32_t row = 0; row < 4; ++row)
            for (int32_t column = 0; column < 4; ++column) {
                // Swaps rows and columns: the element at row 1, column 2 goes to index 4 * 2 + 1 =
                // 9.
                transposed[0][4 * column + row] = p.At(row, column);
                transposed[1][4 * column + row] = v.At(row, column);
            }
        mDevice.SetTransform(graphics::D3DTS_PROJECTION, transposed[0]);
        mDevice.SetTransform(graphics::D3DTS_VIEW, transposed[1]);
        return;
    }
    MATRIX44 product;
    MATRIX44::Multiply(p, v, product);
    mDevice.SetVertexShaderConstantF(0, product.m, 4);
}

// A plain bind means offset 0, so the same handle alone is not enough to skip it. Handle 5 bound
// at offset 100 still has to be bound again, as does a stream that SET_OFFSET_VERTEX_BUFFER has
// marked.
bool cCommandExecutor::NeedsPlainBind(uint32_t stream, int32_t handle) const {
    return handle != mCache.mVertexBuffers[stream] || mCache.mStreamOffsets[stream] != 0 ||
           mCache.mStreamRebind[stream];
}

// Binds without comparing; the callers decide whether it is needed. A handle with no usable buffer
// binds an empty tBuffer, yet the handle is recorded so that the cache matches the command.
void cCommandExecutor::BindVertexBuffer(uint32_t stream, int32_t handle, uint32_t offset) {
    tBuffer buffer;
    if (!mResources.GetVertexBuffer(handle, &buffer)) buffer = tBuffer{};
    mCache.mVertexBuffers[stream] = handle;
    mCache.mStreamOffsets[stream] = offset;
    // Cleared here for each bind, so SET_OFFSET_VERTEX_BUFFER has to set its mark after calling
    // this.
    mCache.mStreamRebind[stream] = false;
    // The offset counts elements and the device wants bytes: offset 100 with a stride of 32 gives
    // 3200.
    mDevice.SetStreamSource(stream, buffer.mObject, static_cast<uint32_t>(uint64_t{offset} * buffer.mStride),
                            buffer.mStride);
}

void cCommandExecutor::BindIndexBuffer(int32_t handle) {
    if (handle == mCache.mIndexBuffer) return;
    tBuffer buffer;
    if (!mResources.GetIndexBuffer(handle, &buffer)) buffer = tBuffer{};
    mCache.mIndexBuffer = handle;
    mDevice.SetIndices(buffer.mObject);
}

void cCommandExecutor::SetClipPlaneMask(uint32_t mask) {
    if (mask == mCache.mClipPlaneMask) return;
    mCache.mClipPlaneMask = mask;
    mDevice.SetRenderState(graphics::D3DRS_CLIPPLANEENABLE, mask);
}

void cCommandExecutor::BindTexture(uint32_t sampler, int32_t texture) {
    if (texture == mCache.mTextures[sampler]) return;
    mCache.mTextures[sampler] = texture;
    mResources.SetSamplerTexture(mDevice, sampler, texture);
}

// With compare false the state is sent even if the cache already has it, and is recorded in both
// cases.
void cCommandExecutor::ApplyTextureState(uint32_t sampler, int32_t state, bool compare) {
    if (compare && state == mCache.mTextureStates[sampler]) return;
    mCache.mTextureStates[sampler] = state;
    mResources.ApplyTextureState(mDevice, sampler, state);
}

void cCommandExecutor::SetStreamFrequency(uint32_t stream, uint32_t frequency) {
    if (frequency == mCache.mStreamFrequencies[stream]) return;
    mCache.mStreamFrequencies[stream] = frequency;
    mDevice.SetStreamSourceFreq(stream, frequency);
}

// The argument must point to at least as many words as mStencil holds, since both the comparison
// and the copy use that size.
void cCommandExecutor::SetStencil(const uint32_t* words) {
    if (std::memcmp(words, mCache.mStencil, sizeof(mCache.mStencil)) == 0) return;
    std::memcpy(mCache.mStencil, words, sizeof(mCache.mStencil));
    mResources.ApplyStencilState(mDevice, mCache.mStencil);
}

// Takes the float's bit pattern, the form in which the device's render state wants it. 0 selects
// the constant bias and any other value the slope-scaled one.
void cCommandExecutor::SetDepthBias(int32_t which, uint32_t bits) {
    float& cached = which == 0 ? mCache.mDepthBias : mCache.mSlopeScaledDepthBias;
    if (FloatBits(cached) == bits) return;
    cached = std::bit_cast<float>(bits);
    mDevice.SetRenderState(which == 0 ? graphics::D3DRS_DEPTHBIAS : graphics::D3DRS_SLOPESCALEDEPTHBIAS, bits);
}

// Binds a pass unless the shader, the pass, the constant node and the bound constant set are all
// as at the last attempt. The last two count because the bind receives them, so a new node calls
// for a new bind of the same pass.
void cCommandExecutor::BindShader(uint32_t shader, int32_t pass) {
    if (mCache.mPass != -1 && static_cast<uint32_t>(mCache.mShader) == shader && pass == mCache.mPass &&
        mConstantStackNode == mCache.mConstantNode && mBoundConstantSet == mCache.mBoundConstantSet) {
        // ExecuteNode clears the runtime state, so the flag has to be restored from the cache even
        // when the bind is skipped.
        mRuntime.mShaderBound = !mCache.mShaderUnbound;
        return;
    }
    // A failed bind is remembered all the same, so the same pair is not tried again and again; its
    // draws are skipped until a bind succeeds.
    const bool bound = mResources.BindShaderPass(mDevice, shader, pass, mConstantStackNode, mBoundConstantSet);
    mCache.mShader = static_cast<int32_t>(shader);
    mCache.mPass = pass;
    mCache.mConstantNode = mConstantStackNode;
    mCache.mBoundConstantSet = mBoundConstantSet;
    mCache.mShaderUnbound = !bound;
    mRuntime.mShaderBound = bound;
}

// Lets the resources choose a pass from the runtime state gathered by earlier commands, so those
// must come first in the buffer.
void cCommandExecutor::SelectRuntimePass(uint32_t shader, uint32_t runtimePass) {
    const int32_t pass = mResources.SelectRuntimePass(shader, runtimePass, mRuntime);
    if (pass < 0) {
        // No pass: nothing is bound and nothing drawn until a bind succeeds, even of the last pair.
        mCache.mPass = -1;
        mCache.mShaderUnbound = true;
        mRuntime.mShaderBound = false;
        return;
    }
    BindShader(shader, pass);
}

// Copies bytes from a command region into a vertex or index buffer. Handle, source range and
// destination range are checked before the lock, and a copy that fails a check is left out whole
// while the execution goes on.
void cCommandExecutor::CopyToBuffer(bool index, int32_t handle, uint32_t offset, uint32_t bytes, uint32_t source,
                                    uint32_t flags) {
    tBuffer buffer;
    const bool valid = index ? mResources.GetIndexBuffer(handle, &buffer) : mResources.GetVertexBuffer(handle, &buffer);
    const void* from = ResolveCommandReference(source, bytes);
    if (!valid || !from || bytes == 0 || uint64_t{offset} + bytes > buffer.mBytes) return;
    void* to = mDevice.LockBuffer(buffer.mObject, offset, bytes, flags);
    if (!to) return;
    std::memcpy(to, from, bytes);
    mDevice.UnlockBuffer(buffer.mObject);
}

// Copies the same byte range from one vertex buffer to another. Two handles of one object are
// refused, since the copy would need to lock that object twice.
void cCommandExecutor::CopyVertexBuffer(int32_t destination, int32_t source, uint32_t offset, uint32_t bytes) {
    tBuffer to;
    tBuffer from;
    if (!mResources.GetVertexBuffer(destination, &to) || !mResources.GetVertexBuffer(source, &from) || bytes == 0 ||
        uint64_t{offset} + bytes > to.mBytes || uint64_t{offset} + bytes > from.mBytes || to.mObject == from.mObject)
        return;
    const void* read = mDevice.LockBuffer(from.mObject, offset, bytes, graphics::D3DLOCK_READONLY);
    if (!read) return;
    void* write = mDevice.LockBuffer(to.mObject, offset, bytes, graphics::D3DLOCK_NOOVERWRITE);
    if (write) {
        std::memcpy(write, read, bytes);
        mDevice.UnlockBuffer(to.mObject);
    }
    // The source was locked first, so it must be unlocked even when the lock of the destination
    // failed.
    mDevice.UnlockBuffer(from.mObject);
}

// Writes one particle element from the command into a vertex buffer that holds two sets of n
// elements. The extra words are n, then the buffer handle with a flag in its top bit, then the
// element itself.
void cCommandExecutor::WriteParticleElements(uint32_t elementIndex, const uint32_t* extra) {
    const uint32_t count = extra[0];
    // The top bit asks for the whole buffer to be filled and the other 31 bits are the handle:
    // 0x80000005 fills buffer 5.
    const bool fill = (extra[1] & 0x80000000u) != 0;
    tBuffer buffer;
    if (!mResources.GetVertexBuffer(static_cast<int32_t>(extra[1] & 0x7FFFFFFFu), &buffer)) return;
    const uint32_t* element = extra + 2;
    const uint64_t size = PARTICLE_ELEMENT_BYTES;
    if (fill) {
        // 2n copies from element 0.
        const uint64_t bytes = 2 * uint64_t{count} * size;
        if (bytes == 0 || bytes > buffer.mBytes) return;
        uint8_t* to = static_cast<uint8_t*>(mDevice.LockBuffer(buffer.mObject, 0, static_cast<uint32_t>(bytes), 0));
        if (!to) return;
        for (uint64_t i = 0; i < 2 * uint64_t{count}; ++i) std::memcpy(to + i * size, element, size);
        mDevice.UnlockBuffer(buffer.mObject);
        return;
    }
    // The element at its index and at index + n: the two halves the particles read in turn.
    const uint64_t at[2] = {uint64_t{elementIndex} * size, (uint64_t{elementIndex} + count) * size};
    for (uint64_t offset : at) {
        // Each copy is checked by itself: for index 3 with n = 10 they are elements 3 and 13, and
        // if only 13 lies past the end, 3 is still written.
        if (offset + size > buffer.mBytes) continue;
        void* to = mDevice.LockBuffer(buffer.mObject, static_cast<uint32_t>(offset), static_cast<uint32_t>(size),
                                      graphics::D3DLOCK_NOOVERWRITE);
        if (!to) continue;
        std::memcpy(to, element, size);
        mDevice.UnlockBuffer(buffer.mObject);
    }
}

// Called after a draw and on a reset. This is what limits an override to the next draw instead of
// the rest of the buffer.
void cCommandExecutor::EndOverrides() {
    mDrawStateOverride = false;
    mTextureOverride = -1;
    mTextureStateOverride = -1;
}

// Issues a draw from a command record, whose word 0 holds the primitive in its argument. The
// offset of the bound index buffer moves the first index: 30 with an offset of 600 starts at 630.
void cCommandExecutor::DrawIndexedPrimitive(const uint32_t* record) {
    const uint32_t primitive = CommandArgument(record[0]);
    mDevice.DrawIndexedPrimitive(primitive, record[1], record[2], record[3], record[4] + mCache.mIndexOffset,
                                 GetPrimitiveCount(primitive, record[5]));
}

void cCommandExecutor::DrawIndexed(const uint32_t* record) { DrawIndexedPrimitive(record); }

// Draws the record once per instance: writes the instance elements, sets the stream frequencies
// and the declaration, draws, then puts the frequencies back. Geometry uses streams 0 to k - 1 and
// the instance data stream k, so k must itself be a valid stream.
void cCommandExecutor::DrawInstancedBulk(const uint32_t* record) {
    uint32_t count = mBulkCount;
    const uint32_t k = mBulkStreams;
    // The request is cleared before anything can fail, so a refused one is not picked up by a
    // later draw.
    mBulkCount = 0;
    // A positive gBulkInstanceCount caps the number of instances; zero or less leaves it as
    // requested.
    if (gBulkInstanceCount > 0 && count > static_cast<uint32_t>(gBulkInstanceCount))
        count = static_cast<uint32_t>(gBulkInstanceCount);
    tBuffer instances;
    const uint64_t bytes = uint64_t{count} * BULK_INSTANCE_BYTES;
    const uint32_t* records =
        count <= 0xFFFFFFu
            ? static_cast<const uint32_t*>(ResolveCommandReference(mBulkRecords, count * BULK_RECORD_BYTES))
            : nullptr;
    if (k >= static_cast<uint32_t>(NUM_STREAMS) || !records || !mResources.GetVertexBuffer(mBulkBuffer, &instances) ||
        bytes > instances.mBytes) {
        dbPrintf("An instanced draw of %u instances on stream %u does not fit its buffers\n", count, k);
        return Stop("a bulk instance request out of range");
    }
    const uint32_t shader = static_cast<uint32_t>(mCache.mShader);
    const int32_t pass = mCache.mPass;
    const int32_t declaration = mResources.AcquireInstancedDeclaration(shader, pass);
    // One 80-byte element per instance: its 3x4 world matrix, then the point light of its constant node
    // (position, the first distance, colour, the second distance), zeros without one.
    uint8_t* to = static_cast<uint8_t*>(
        mDevice.LockBuffer(instances.mObject, 0, static_cast<uint32_t>(bytes), graphics::D3DLOCK_DISCARD));
    if (to) {
        // A discarding lock gives memory with undefined contents, and the loop leaves parts
        // unwritten when a matrix does not resolve or an instance has no light.
        std::memset(to, 0, static_cast<size_t>(bytes));
        for (uint32_t i = 0; i < count; ++i) {
            uint8_t* element = to + uint64_t{i} * BULK_INSTANCE_BYTES;
            // A record is three words: word 0 refers to the matrix and word 2 is the constant
            // node, with -1 for none.
            const uint32_t* instance = records + 3 * i;
            if (const void* matrix = ResolveCommandReference(instance[0], 48)) std::memcpy(element, matrix, 48);
            const int32_t lightNode = static_cast<int32_t>(instance[2]);
            if (lightNode == -1 || !mResources.IsConstantStackNode(lightNode)) continue;
            float light[cCommandResources::INSTANCE_LIGHT_VALUES] = {};
            mResources.GetInstanceLights(shader, pass, lightNode, light);
            // The light values come in another order than the element needs: the second distance
            // is value 4 but goes last, after the colour in values 5 to 7. The four copies fill
            // bytes 48 to 79, which completes the 80-byte element.
            std::memcpy(element + 48, light, 12);       // position
            std::memcpy(element + 60, light + 3, 4);    // first distance
            std::memcpy(element + 64, light + 5, 12);   // colour
            std::memcpy(element + 76, light + 4, 4);    // second distance
        }
        mDevice.UnlockBuffer(instances.mObject);
    }
    // The geometry streams are replayed count times, while the frequency set on stream k moves the
    // instance data on by one element per instance.
    for (uint32_t stream = 0; stream < k; ++stream)
        SetStreamFrequency(stream, count | graphics::D3DSTREAMSOURCE_INDEXEDDATA);
    SetStreamFrequency(k, graphics::D3DSTREAMSOURCE_INSTANCEDATA | 1u);
    if (declaration != -1 && declaration != mCache.mVertexDeclaration) {
        // The cache names what the device holds, so the next node's declaration is set again.
        mCache.mVertexDeclaration = declaration;
        mResources.SetVertexDeclaration(mDevice, declaration);
    }
    if (NeedsPlainBind(k, mBulkBuffer)) BindVertexBuffer(k, mBulkBuffer, 0);
    DrawIndexedPrimitive(record);
    // The frequencies stay on the device after the draw, so without this the next ordinary draw
    // would still be instanced.
    for (uint32_t stream = 0; stream <= k; ++stream) SetStreamFrequency(stream, 1);
    // Matches the acquire above and comes after the draw that uses the declaration.
    if (declaration != -1) mResources.ReleaseInstancedDeclaration(declaration);
}

// Draws without the caller's index buffer. Most primitive types go straight to the device; quad
// lists are drawn as indexed strips.
void cCommandExecutor::Draw(const uint32_t* record) {
    const uint32_t primitive = CommandArgument(record[0]);
    const uint32_t firstVertex = record[1];
    const uint32_t count = record[2];
    if (primitive != PRIM_QUAD_LIST) {
        mDevice.DrawPrimitive(primitive, firstVertex, GetPrimitiveCount(primitive, count));
    } else {
        // Indexed strips through the shared quad index buffer, at most QUAD_BATCH quads at a time. It is
        // no handle of the table: the cache holds a value no handle has, so the next SET_INDEX_BUFFER
        // binds again and an indexed draw without one finds no buffer.
        const graphics::tObject quadIndices = mResources.GetQuadIndexBuffer();
        const int32_t cached = quadIndices ? QUAD_INDEX_BUFFER_CACHED : -1;
        // Goes round BindIndexBuffer because there is no handle to look up, so the cache has to be
        // updated here to keep naming what the device holds.
        if (cached != mCache.mIndexBuffer) {
            mDevice.SetIndices(quadIndices);
            mCache.mIndexBuffer = cached;
        }
        // Each batch counts as a command, so a huge count in an outside block cannot hold the draw
        // thread for ever.
        const uint32_t quads = count / 4;
        for (uint32_t k = 0; k < quads; k += QUAD_BATCH) {
            if (++mCommandsRun > mMaxCommands) {
                Stop("too many commands");
                break;
            }
            // The last batch takes what is left. Vertices beyond the last whole quad were already
            // dropped by count / 4.
            const uint32_t q = quads - k < QUAD_BATCH ? quads - k : QUAD_BATCH;
            // Moving the base vertex by four per quad lets each batch use the same indices from 0.
            // A strip of q quads has 4 indices for each and 2 to join neighbours, 6 * q - 2 in
            // total, and so 6 * q - 4 triangles: 2 for one quad and 8 for two.
            mDevice.DrawIndexedPrimitive(PRIM_TRIANGLE_STRIP, firstVertex + 4 * k, 0, 4 * q, 0, 6 * q - 4);
        }
    }
    EndOverrides();
}
