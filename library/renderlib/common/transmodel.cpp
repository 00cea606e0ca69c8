// Model drawing: an instance's meshes and strips become constant set pushes, node matrix uploads and one
// draw node per strip, keyed for sorting; nothing reaches the device here.
#include "library/renderlib/common/transmodel.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "library/renderlib/common/commandbuffer.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/modelarchive.h"
#include "library/renderlib/common/renderobject.h"

using namespace modeldraw;

uint32_t gVelocityShader = 0;
uint32_t gVelocitySourceShaders[NUM_VELOCITY_SOURCE_SHADERS] = {};
tVelocityPassSwitches gVelocityPassSwitches;
bool gHideTranslucentStrips = false;
bool gHideOpaqueStrips = false;

// ---- Sort keys ----

uint32_t GetFrontToBackSortKey(float depth) {
    if (!std::isfinite(depth)) depth = 1.0f;
    if (depth < 0.0f) return 1;
    return static_cast<uint32_t>(std::min(depth, 1.0f) * DEPTH_KEY_SCALE + 1.0f);
}

uint32_t GetTranslucentGroupSortKey(float groupDepth) {
    float key = (1.0f - groupDepth) * DEPTH_KEY_SCALE;
    // Cut to the range before the conversion, so that no depth gives an undefined key.
    if (!std::isfinite(key)) key = 1.0f;
    key = std::clamp(key, 1.0f, static_cast<float>(MAX_GROUP_KEY));
    return std::min(static_cast<uint32_t>(key), MAX_GROUP_KEY) | TRANSLUCENT_KEY;
}

uint32_t GetStripSortKey(const COORD3& position, int32_t mode) {
    cSubmitRender& render = cSubmitRender::Instance();
    switch (mode) {
        case SORT_NONE:
        case SORT_ZERO: return 0;
        case SORT_FRONT_TO_BACK: return GetFrontToBackSortKey(render.GetViewDepth(position));
        case SORT_BACK_TO_FRONT: return render.GetDepthSortKey(position);
        case SORT_FRONT_TO_BACK_TRANSLUCENT:
            return GetFrontToBackSortKey(render.GetViewDepth(position)) | TRANSLUCENT_KEY;
        case SORT_LAST_TRANSLUCENT: return LAST_TRANSLUCENT_KEY;
        default: return LAST_OPAQUE_KEY;
    }
}

// ---- UV offsets of animated texture slots ----

bool GetTextureSlotUVOffsets(const tHWMaterial& material, float time, float (&pairs)[2 * NUM_UV_SLOTS]) {
    bool any = false;
    for (int32_t slot = 0; slot < NUM_UV_SLOTS; ++slot) {
        float u = 0.0f;
        float v = 0.0f;
        if (material.mTextureSlots && slot < material.mNumTextureSlots) {
            const uint32_t* words = material.mTextureSlots[slot].mTextureState;
            const float uRate = std::bit_cast<float>(words[SLOT_U_RATE]);
            const float vRate = std::bit_cast<float>(words[SLOT_V_RATE]);
            const float uStep = std::bit_cast<float>(words[SLOT_U_STEP]);
            const float vStep = std::bit_cast<float>(words[SLOT_V_STEP]);
            if (words[SLOT_UV_MODE] == 1) {
                u = uRate * uStep * time;
                v = vRate * vStep * time;
                any = true;
            } else if (words[SLOT_UV_MODE] == 2) {
                u = uStep * std::trunc(uRate * time);
                v = vStep * std::trunc(vRate * time);
                any = true;
            }
        }
        pairs[2 * slot] = u;
        pairs[2 * slot + 1] = v;
    }
    return any;
}

// ---- The velocity path's sources ----

tVelocityStripSources ScanVelocityStripSources(uint32_t commands) {
    tVelocityStripSources sources;
    // Bounded by the commands' region: a list is never read past what was registered.
    const uint32_t wordsLeft = GetCommandReferenceWordsLeft(commands);
    const uint32_t* words = static_cast<const uint32_t*>(ResolveCommandReference(commands, wordsLeft * 4u));
    for (uint32_t at = 0; words && at < wordsLeft;) {
        const uint32_t word = words[at];
        const uint32_t opcode = CommandOpcode(word);
        if (opcode == CMD_END || opcode == CMD_RET || opcode == CMD_REF) break;
        const uint32_t length = 1 + GetCommandExtraWords(opcode);
        if (at + length > wordsLeft) break;
        switch (opcode) {
            case SET_VERTEX_BUFFER: sources.mVertexBuffer = CommandSlotHandleValue(word); break;
            case SET_INDEX_BUFFER: sources.mIndexBuffer = CommandHandle(CommandArgument(word)); break;
            case SET_SHADER:
            case SET_SHADER_RUNTIME_PASS:
            case SET_SHADER_RUNTIME_Z_PASS_INDEX: sources.mShader = words[at + 1]; break;
            default: break;
        }
        at += length;
    }
    return sources;
}
