// The draw side's shader binds: the pass a node's runtime state selects, the bind of a pass with its
// constants, texture states on samplers, and the sampler scene code asks to keep bound.
#include "library/renderlib/pc/drawrender.h"

#include <bit>

#include "library/renderlib/common/commandbuffer.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/nextgen/shaderarchives.h"
#include "library/renderlib/pc/devicestatecache.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/jobmanager.h"
#include "platform/graphics/graphics.h"

namespace {

constexpr uint32_t VARIANT_FULL_CASCADES = 0x20u;
constexpr uint32_t VARIANT_CASCADES = 0x40u | 0x80u | 0x100u;  // one cascade each
constexpr uint32_t VARIANT_CASCADE_FLAGS = VARIANT_FULL_CASCADES | VARIANT_CASCADES;
constexpr uint32_t VARIANT_BULK = 0x1000u;
constexpr uint32_t LIT_BITS = 0x600u;
constexpr uint32_t FLAGGED_BIT = 0x10u;
// What the variant choice rewrites of a code: the flag, the light bits and the variant flags.
constexpr uint32_t CHOSEN_BITS = 0x17F0u;
// The variant a code ends with: the first of these still set.
constexpr uint32_t VARIANT_ORDER[4] = {0x40u, 0x80u, 0x100u, 0x20u};

void AssertAt(bool condition, const char* expression, const char* source, int line) {
    if (!condition) dbAssertFailed(expression, source, line);
}

// Keeps the full-cascades variant in place of any single-cascade one.
uint32_t KeepFullCascades(uint32_t flags) { return (flags & ~VARIANT_CASCADES) | VARIANT_FULL_CASCADES; }

}  // namespace

tRuntimePassCode MakeRuntimePassCode(const tCommandRuntimeState& state, uint32_t runtimePass, bool forceVariant,
                                     bool forceFullCascades) {
    const uint32_t context = state.mShaderContext;
    const uint32_t kind = context & SHADER_CONTEXT_DRAW_TAG;
    // A count of SET_NUM_POINT_LIGHTS stands in for the context's own; the field holds at most 3.
    uint32_t lights = (context & SHADER_CONTEXT_LIGHTS) >> SHADER_CONTEXT_LIGHT_SHIFT;
    if (state.mPointLights >= 0) lights = state.mPointLights > 3 ? 3u : static_cast<uint32_t>(state.mPointLights);
    const bool contextFlag = (context & SHADER_CONTEXT_FLAG) != 0;

    tRuntimePassCode result;
    uint32_t code = ((contextFlag ? 1u : 0u) | runtimePass) << 4 | kind;
    switch (kind) {
        case 0:
        case 5:
        case 7: code |= lights << SHADER_CONTEXT_LIGHT_SHIFT; break;
        case 1: code = 1; break;
        case 2:
            code = 0x12;
            result.mExactKind = true;
            break;
        case 4:
        case 6:
            code = kind;
            result.mExactKind = true;
            break;
        default: break;
    }
    if (kind != 1) {
        const bool lit = (code & LIT_BITS) != 0;
        const bool flagged = (code & FLAGGED_BIT) != 0 && (context & SHADER_CONTEXT_FLAG_14) == 0;
        // Bulk draws carry their variants in the cascade pass id (none until it is set).
        const uint32_t source =
            state.mBulk ? (state.mCascadePass < 0 ? 0u : static_cast<uint32_t>(state.mCascadePass)) : context;
        uint32_t flags = source & (VARIANT_CASCADE_FLAGS | VARIANT_BULK);
        uint32_t out = (lit ? lights << SHADER_CONTEXT_LIGHT_SHIFT : 0u) | (flagged ? FLAGGED_BIT : 0u);
        if (lit && flagged && (flags & VARIANT_CASCADE_FLAGS) != 0) flags = KeepFullCascades(flags);
        if (!flagged)
            flags &= ~VARIANT_CASCADE_FLAGS;
        else if (forceFullCascades || std::popcount(flags & VARIANT_CASCADES) >= 2)
            flags = KeepFullCascades(flags);
        else if ((flags & VARIANT_FULL_CASCADES) != 0)
            flags &= ~VARIANT_CASCADES;
        if (forceVariant) {
            out |= VARIANT_FULL_CASCADES;
        } else {
            for (uint32_t variant : VARIANT_ORDER) {
                if ((flags & variant) == 0) continue;
                out |= variant;
                break;
            }
        }
        if ((flags & VARIANT_BULK) != 0 && state.mBulkByte == 0) out |= VARIANT_BULK;
        code = (code & ~CHOSEN_BITS) | out;
    }
    result.mCode = code;
    return result;
}

namespace {

// Logs the definition list the first time an unknown shader id is met; later meetings of the same id
// say nothing, so a frame full of draws of one missing shader logs once.
void ReportUnknownShader(tDrawShaderState& state, cShaderArchives& archives, uint32_t shader) {
    for (int32_t i = 0; i < state.mReportedUnknownCount; ++i)
        if (state.mReportedUnknown[i] == shader) return;
    if (state.mReportedUnknownCount >= tDrawShaderState::MAX_REPORTED_UNKNOWN_SHADERS) return;
    state.mReportedUnknown[state.mReportedUnknownCount++] = shader;
    dbPrintf("Shader definition 0x%08X is not loaded: its draws are skipped\n", shader);
    archives.GetDefinitions().DumpDefinitionList();
}

// The device object of a shader table entry; -1 is asserted and entry 0 used in its place.
graphics::tObject DeviceShaderObject(cDeviceShaderManager& shaders, int32_t handle, const char* expression) {
    AssertAt(handle != -1, expression, "library/renderlib/pc/drawrender", __LINE__);
    if (handle == -1) handle = 0;
    return shaders.IsValid(handle) ? shaders.GetObject(handle).mObject : 0;
}

// The last bind succeeded and the device still holds its shaders: a reset or an unbind since then
// takes them away, and the pass must be bound again.
bool HoldsBoundShaders(const tDrawShaderState& state, const cDeviceStateCache& device) {
    return state.mBound && device.mVertexShader == state.mVertexShader && device.mPixelShader == state.mPixelShader;
}

}  // namespace

int32_t cDrawRender::SelectRuntimePass(uint32_t shader, uint32_t runtimePass, const tCommandRuntimeState& state) {
    cShaderArchives* archives = GetShaderArchives();
    if (!archives) return -1;
    if (!archives->FindDefinition(shader)) {
        ReportUnknownShader(GetDrawShaderState(), *archives, shader);
        return -1;
    }
    const tRuntimePassCode code =
        MakeRuntimePassCode(state, runtimePass, GetDrawShaderState().mForceVariant, gForceFullCascades);
    int32_t pass = SelectShaderPass(shader, code.mCode, code.mExactKind);
    if (pass == -1) pass = SelectShaderPass(shader, 0, code.mExactKind);
    AssertAt(pass != -1, "pass_index != -1", "library/renderlib/common/cmndrawrender", __LINE__);
    return pass;
}

bool cDrawRender::BindShaderPass(uint32_t shader, int32_t pass, int32_t node, int32_t boundSet) {
    tDrawShaderState& state = GetDrawShaderState();
    cDeviceStateCache& device = GetDeviceSideStateCache();
    const int32_t frame = GetDrawnFrames();
    if (HoldsBoundShaders(state, device) && state.mFrame == frame && state.mShader == shader && state.mPass == pass &&
        state.mNode == node && state.mBoundSet == boundSet)
        return true;
    state.mBound = false;
    cShaderArchives* archives = GetShaderArchives();
    graphics::cDevice* graphicsDevice = GetDevice();
    if (!archives || !graphicsDevice) return false;
    const cCompiledShaderDefinition* definition = archives->FindDefinition(shader);
    if (!definition) {
        ReportUnknownShader(state, *archives, shader);
        return false;
    }
    // No pass was found for it: nothing to bind, and nothing may be read at a negative index.
    if (pass < 0) return false;
    const int32_t used = pass < definition->GetPassCount() ? pass : 0;
    const tCompiledShaderPass* record = definition->GetPass(used);
    if (!record) return false;

    cCompiledVertexShaderDefinitionManager& vertexDefinitions = archives->GetVertexDefinitions();
    if (!vertexDefinitions.IsValid(record->mVertexShaderDefinition)) {
        AssertAt(false, "0 && \"Shader had a valid vertex shader definition hashname that wasn't found in the table.\"",
                 "library/renderlib/pc/drawrender", __LINE__);
        // Without its vertex program the draws would run the previous shader's: nothing is bound.
        return false;
    }
    ApplyShaderConstants(shader, used, node, boundSet);
    const cCompiledVertexShaderDefinition& vertex = vertexDefinitions.GetObject(record->mVertexShaderDefinition);
    const graphics::tObject vertexShader = DeviceShaderObject(archives->GetVertexShaders(), vertex.GetDeviceShader(),
                                                              "INVALID_HANDLE != bound_vertex_shader_handle");
    if (device.mVertexShader != vertexShader) {
        graphicsDevice->SetVertexShader(vertexShader);
        device.mVertexShader = vertexShader;
    }
    graphics::tObject pixelShader = 0;
    cCompiledPixelShaderDefinitionManager& pixelDefinitions = archives->GetPixelDefinitions();
    if (pixelDefinitions.IsValid(record->mPixelShaderDefinition)) {
        const cCompiledPixelShaderDefinition& pixel = pixelDefinitions.GetObject(record->mPixelShaderDefinition);
        pixelShader = DeviceShaderObject(archives->GetPixelShaders(), pixel.GetDeviceShader(),
                                         "INVALID_HANDLE != bound_pixel_shader_handle");
    }
    if (device.mPixelShader != pixelShader) {
        graphicsDevice->SetPixelShader(pixelShader);
        device.mPixelShader = pixelShader;
    }
    state.mBound = true;
    state.mFrame = frame;
    state.mShader = shader;
    state.mPass = pass;
    state.mNode = node;
    state.mBoundSet = boundSet;
    state.mVertexShader = vertexShader;
    state.mPixelShader = pixelShader;
    return true;
}

bool cDrawRender::IsShaderPassBound() const {
    return HoldsBoundShaders(GetDrawShaderState(), GetDeviceSideStateCache());
}

void cDrawRender::ApplyTextureState(uint32_t sampler, int32_t textureState) {
    graphics::cDevice* device = GetDevice();
    const tTextureState* state = GetTextureState(textureState);
    if (!device || !state) return;
    const bool magnification = (GetDeviceCaps().mTextureFilterCaps & graphics::D3DPTFILTERCAPS_MAGFANISOTROPIC) != 0;
    GetDeviceSideStateCache().ApplyTextureState(*device, sampler, *state, magnification);
}

void cDrawRender::SetForceShaderVariant(bool force) { GetDrawShaderState().mForceVariant = force; }

void cDrawRender::SetRememberedSampler(int32_t sampler, int32_t texture) {
    tDrawShaderState& state = GetDrawShaderState();
    state.mRememberedSampler = sampler;
    state.mRememberedTexture = texture;
}

void cDrawRender::SetRememberedSamplerJob(int32_t job) { GetDrawShaderState().mRememberedJob = job; }

namespace {

// Binds a texture and a texture state to the remembered sampler; the command cache learns both, so the
// next command naming that sampler compares with what the device now holds.
void BindRememberedSampler(cDrawRender& draw, int32_t texture, int32_t textureState) {
    const tDrawShaderState& state = draw.GetDrawShaderState();
    const int32_t remembered = state.mRememberedSampler;
    if (remembered < 0 || remembered >= tDrawDescription::NUM_SAMPLERS || state.mRememberedTexture == -1) return;
    const uint32_t sampler = static_cast<uint32_t>(remembered);
    draw.SetSamplerTexture(sampler, texture);
    draw.ApplyTextureState(sampler, textureState);
    tDeviceStateCache& cache = draw.GetDeviceStateCache();
    cache.mTextures[sampler] = texture;
    cache.mTextureStates[sampler] = textureState;
}

}  // namespace

void cDrawRender::RestoreRememberedSampler() {
    cDrawRender* draw = DrawInstance();
    if (!draw) return;
    tDrawShaderState& state = draw->GetDrawShaderState();
    const int32_t job = state.mRememberedJob.Exchange(-1);
    if (job != -1) {
        if (cJobManager* jobs = GetJobManager()) {
            jobs->Wait(job);
            jobs->Release(job);
        }
    }
    // Texture state 1, or 0 while the table holds only the one.
    BindRememberedSampler(*draw, state.mRememberedTexture, draw->GetTextureState(1) ? 1 : 0);
}

void cDrawRender::ClearRememberedSampler() {
    if (cDrawRender* draw = DrawInstance()) BindRememberedSampler(*draw, 0, 0);
}
