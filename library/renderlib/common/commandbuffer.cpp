// The render command table, the reference regions and the executor's flow control.
#include "library/renderlib/common/commandbuffer.h"

#include <cstring>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/thread.h"
#include "platform/graphics/graphics.h"

namespace {

struct tCommandInfo {
    const char* mName = "CMD_UNDEFINED";
    uint8_t mExtra = 0;
    bool mDefined = false;
};

struct tCommandTable {
    tCommandInfo mInfo[256];
    constexpr tCommandTable() {
#define RENDER_COMMAND_INFO(code, name, extra) mInfo[code] = tCommandInfo{#name, extra, true};
        RENDER_COMMANDS(RENDER_COMMAND_INFO)
#undef RENDER_COMMAND_INFO
    }
};
constexpr tCommandTable COMMAND_TABLE;

struct tRegion {
    const uint32_t* mBase = nullptr;
    uint32_t mWords = 0;
};
tRegion gRegions[MAX_COMMAND_REGIONS];
cSpinLock gRegionLock;

}  // namespace

uint32_t GetCommandExtraWords(uint32_t opcode) { return COMMAND_TABLE.mInfo[opcode & 0xFFu].mExtra; }
const char* GetCommandName(uint32_t opcode) { return COMMAND_TABLE.mInfo[opcode & 0xFFu].mName; }
bool IsCommandDefined(uint32_t opcode) { return COMMAND_TABLE.mInfo[opcode & 0xFFu].mDefined; }

uint32_t GetCommandLength(uint32_t word) {
    const uint32_t opcode = CommandOpcode(word);
    if (opcode == SET_VS_CONST_IMM || opcode == SET_PS_CONST_IMM) return 1 + 4 * CommandRegisterCount(word);
    return 1 + GetCommandExtraWords(opcode);
}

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
    if (!base || words == 0 || words > MAX_COMMAND_REGION_WORDS) return -1;
    cSpinLockHold hold(gRegionLock);
    for (int32_t i = 0; i < MAX_COMMAND_REGIONS; ++i) {
        if (gRegions[i].mBase) continue;
        gRegions[i] = tRegion{static_cast<const uint32_t*>(base), words};
        return i;
    }
    dbPrintf("No room for another command region\n");
    return -1;
}

void UnregisterCommandRegion(int32_t region) {
    if (region < 0 || region >= MAX_COMMAND_REGIONS) return;
    cSpinLockHold hold(gRegionLock);
    gRegions[region] = tRegion{};
}

uint32_t MakeCommandReference(const void* address) {
    const uintptr_t at = reinterpret_cast<uintptr_t>(address);
    cSpinLockHold hold(gRegionLock);
    for (int32_t i = 0; i < MAX_COMMAND_REGIONS; ++i) {
        const tRegion& region = gRegions[i];
        if (!region.mBase) continue;
        const uintptr_t base = reinterpret_cast<uintptr_t>(region.mBase);
        if (at < base || at >= base + static_cast<uintptr_t>(region.mWords) * 4u || (at - base) % 4u != 0) continue;
        return (static_cast<uint32_t>(i) << 24) | static_cast<uint32_t>((at - base) / 4u);
    }
    dbAssert(0 && "address in no registered command region");
    return NO_COMMAND_REFERENCE;
}

namespace {
bool Lookup(uint32_t reference, tRegion* out, uint32_t* offset) {
    if (reference == NO_COMMAND_REFERENCE) return false;
    const uint32_t index = reference >> 24;
    if (index >= static_cast<uint32_t>(MAX_COMMAND_REGIONS)) return false;
    cSpinLockHold hold(gRegionLock);
    *out = gRegions[index];
    *offset = reference & 0xFFFFFFu;
    return out->mBase != nullptr && *offset < out->mWords;
}
}  // namespace

const void* ResolveCommandReference(uint32_t reference, uint32_t bytes) {
    tRegion region;
    uint32_t offset = 0;
    if (!Lookup(reference, &region, &offset)) return nullptr;
    if (static_cast<uint64_t>(offset) * 4u + bytes > static_cast<uint64_t>(region.mWords) * 4u) return nullptr;
    return region.mBase + offset;
}

uint32_t GetCommandReferenceWordsLeft(uint32_t reference) {
    tRegion region;
    uint32_t offset = 0;
    return Lookup(reference, &region, &offset) ? region.mWords - offset : 0;
}

// ---- Writing ----

bool cCommandWriter::Write(uint32_t opcode, uint32_t argument, const uint32_t* extra, uint32_t extraCount) {
    const uint32_t word = MakeCommand(opcode, argument);
    if (GetCommandLength(word) != 1 + extraCount || (extraCount > 0 && !extra)) {
        dbAssert(0 && "a command with the wrong number of extra words");
        return false;
    }
    if (static_cast<uint64_t>(mPosition) + 1 + extraCount > mCapacity) {
        if (!mFullLogged) dbPrintf("Command buffer full: %u words\n", mCapacity);
        mFullLogged = true;
        return false;
    }
    mWords[mPosition++] = word;
    for (uint32_t i = 0; i < extraCount; ++i) mWords[mPosition++] = extra[i];
    return true;
}

bool cCommandWriter::CallFar(const void* buffer) {
    const uint32_t reference = MakeCommandReference(buffer);
    return reference != NO_COMMAND_REFERENCE && Write(CMD_CALL_FAR, 0, &reference, 1);
}

bool cCommandWriter::JumpFar(const void* buffer) {
    const uint32_t reference = MakeCommandReference(buffer);
    return reference != NO_COMMAND_REFERENCE && Write(CMD_REF_FAR, 0, &reference, 1);
}

bool cCommandWriter::Draw(uint32_t primitive, uint32_t firstVertex, uint32_t count) {
    const uint32_t extra[2] = {firstVertex, count};
    return Write(CMD_DRAW, primitive, extra, 2);
}

bool cCommandWriter::DrawIndexed(uint32_t primitive, uint32_t baseVertex, uint32_t minIndex, uint32_t vertexCount,
                                 uint32_t firstIndex, uint32_t indexCount) {
    const uint32_t extra[5] = {baseVertex, minIndex, vertexCount, firstIndex, indexCount};
    return Write(CMD_DRAW_INDEXED, primitive, extra, 5);
}

bool cCommandWriter::SetTexture(uint32_t sampler, uint32_t texture, uint32_t state) {
    if (static_cast<uint64_t>(mPosition) + 2 > mCapacity) return Write(CMD_NOP, 0, nullptr, 1);  // logs full
    return Write(SET_TEXTURE, PackSlotHandle(sampler, texture)) &&
           Write(SET_TEXTURE_STATE, PackSlotHandle(sampler, state));
}

bool cCommandWriter::SetVertexConstantsImmediate(uint32_t firstRegister, const float* values, uint32_t registers) {
    if (registers == 0 || registers > 0xFFFu || !values) return false;
    const uint32_t word = MakeCommand(SET_VS_CONST_IMM, PackRegisters(firstRegister, registers));
    const uint32_t length = GetCommandLength(word);
    if (static_cast<uint64_t>(mPosition) + length > mCapacity) {
        if (!mFullLogged) dbPrintf("Command buffer full: %u words\n", mCapacity);
        mFullLogged = true;
        return false;
    }
    mWords[mPosition++] = word;
    std::memcpy(mWords + mPosition, values, (length - 1) * 4u);
    mPosition += length - 1;
    return true;
}

bool cCommandWriter::SetNamedEvent(const char* name) {
    uint32_t extra[8] = {};
    if (name) std::strncpy(reinterpret_cast<char*>(extra), name, 31);
    return Write(SET_NAMED_EVENT, 0, extra, 8);
}

// ---- Executing ----

void cCommandExecutor::Stop(const char* why) {
    if (!mStopped) dbPrintf("Render commands stopped: %s\n", why);
    mStopped = true;
}

bool cCommandExecutor::Execute(const uint32_t* words, uint32_t wordIndex) {
    const uint32_t reference = MakeCommandReference(words);
    if (reference == NO_COMMAND_REFERENCE) return true;
    return ExecuteReference(reference + wordIndex);
}

bool cCommandExecutor::ExecuteReference(uint32_t reference) {
    mStopped = false;
    mCommandsRun = 0;
    if (reference == NO_COMMAND_REFERENCE) return true;
    return Run(reference, reference & 0xFFFFFFu, 0);
}

namespace {
constexpr uint32_t REGION_MASK = 0xFF000000u;
constexpr uint32_t OFFSET_MASK = 0xFFFFFFu;
}  // namespace

bool cCommandExecutor::Run(uint32_t buffer, uint32_t index, int32_t depth) {
    if (depth >= MAX_CALL_DEPTH) {
        Stop("calls nested too deep");
        return true;
    }
    // The current buffer: its region and the word its base is at; index counts from the region's start.
    uint32_t region = buffer & REGION_MASK;
    uint32_t base = buffer & OFFSET_MASK;
    int32_t eventsOpened = 0;
    bool ended = true;
    for (;;) {
        if (++mCommandsRun > MAX_COMMANDS) {
            Stop("too many commands");
            break;
        }
        const uint32_t at = region | (index & OFFSET_MASK);
        const uint32_t* head =
            index <= OFFSET_MASK ? static_cast<const uint32_t*>(ResolveCommandReference(at, 4)) : nullptr;
        if (!head) {
            Stop("a read past the end of a command region");
            break;
        }
        const uint32_t word = *head;
        const uint32_t length = GetCommandLength(word);
        if (!ResolveCommandReference(at, length * 4u)) {
            Stop("a command runs past the end of its region");
            break;
        }
        const uint32_t* extra = head + 1;
        const uint32_t opcode = CommandOpcode(word);
        const uint32_t argument = CommandArgument(word);
        index += length;
        if (opcode == CMD_END) break;
        if (opcode == CMD_RET) {
            ended = false;
            break;
        }
        if (opcode == CMD_CALL || opcode == CMD_CALL_FAR) {
            const bool near = opcode == CMD_CALL;
            const uint32_t target = near ? (region | base) : extra[0];
            const uint32_t start = near ? base + argument : (extra[0] & OFFSET_MASK);
            if (!near && target == NO_COMMAND_REFERENCE) {
                Stop("a call to no buffer");
                break;
            }
            if (Run(target, start, depth + 1) || mStopped) break;
            continue;
        }
        if (opcode == CMD_REF) {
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
            base = index = extra[0] & OFFSET_MASK;
            continue;
        }
        if (!IsCommandDefined(opcode) || opcode == SET_CONST_ALPHA || opcode == SET_NUM_INSTANCES ||
            opcode == SET_WORLD_TRANSFORM)
            break;
        switch (opcode) {
            case CMD_CLEAR: {
                uint32_t flags = 0;
                if (argument & 1u) flags |= graphics::D3DCLEAR_TARGET;
                if (argument & 2u) flags |= graphics::D3DCLEAR_ZBUFFER;
                if ((argument & 6u) == 6u) flags |= graphics::D3DCLEAR_STENCIL;
                if (flags) mDevice.Clear(flags, extra[0], 1.0f, 0);
                break;
            }
            case CMD_DRAW: Draw(argument, extra[0], extra[1]); break;
            case CMD_DRAW_INDEXED:
                mDevice.DrawIndexedPrimitive(argument, extra[0], extra[1], extra[2], extra[3],
                                             GetPrimitiveCount(argument, extra[4]));
                EndOverrides();
                break;
            case OVERRIDE_DRAW_STATE:
                // Bit 20 of word A set: no override.
                mDrawStateOverride = (argument & (1u << 20)) == 0;
                mDrawStateWords[0] = argument;
                mDrawStateWords[1] = extra[0];
                break;
            case OVERRIDE_TEXTURE:
                mTextureOverride = CommandHandle(argument);
                mTextureStateOverride = static_cast<int32_t>(extra[0]);
                break;
            case SET_NAMED_EVENT: {
                char name[32];
                std::memcpy(name, extra, 32);
                name[31] = '\0';
                mDevice.BeginEvent(name);
                ++eventsOpened;
                break;
            }
            default: break;  // state commands reach the device with the resource managers
        }
    }
    for (; eventsOpened > 0; --eventsOpened) mDevice.EndEvent();
    return ended;
}

void cCommandExecutor::EndOverrides() {
    mDrawStateOverride = false;
    mTextureOverride = -1;
    mTextureStateOverride = -1;
}

void cCommandExecutor::Draw(uint32_t primitive, uint32_t firstVertex, uint32_t count) {
    if (primitive != PRIM_QUAD_LIST) {
        mDevice.DrawPrimitive(primitive, firstVertex, GetPrimitiveCount(primitive, count));
    } else {
        // Indexed strips through the shared quad index buffer, at most QUAD_BATCH quads at a time.
        const uint32_t quads = count / 4;
        for (uint32_t k = 0; k < quads; k += QUAD_BATCH) {
            const uint32_t q = quads - k < QUAD_BATCH ? quads - k : QUAD_BATCH;
            mDevice.DrawIndexedPrimitive(PRIM_TRIANGLE_STRIP, firstVertex + 4 * k, 0, 4 * q, 0, 6 * q - 4);
        }
    }
    EndOverrides();
}
