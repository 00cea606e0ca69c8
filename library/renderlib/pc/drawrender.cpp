// The draw side's shader binds: the pass a node's runtime state selects, the bind of a pass with its
// constants, texture states on samplers, and the sampler scene code asks to keep bound.
#include "library/renderlib/pc/drawrender.h"

#include "library/renderlib/common/commandbuffer.h"
#include "library/renderlib/common/renderobject.h"

int32_t cDrawRender::SelectRuntimePass(uint32_t, uint32_t, const tCommandRuntimeState&) { return -1; }

bool cDrawRender::BindShaderPass(uint32_t, int32_t, int32_t, int32_t) { return false; }

void cDrawRender::ApplyTextureState(uint32_t, int32_t) {}

void cDrawRender::SetForceShaderVariant(bool force) { GetDrawShaderState().mForceVariant = force; }
bool cDrawRender::GetForceShaderVariant() const { return GetDrawShaderState().mForceVariant; }

void cDrawRender::SetRememberedSampler(int32_t sampler, int32_t texture) {
    tDrawShaderState& state = GetDrawShaderState();
    state.mRememberedSampler = sampler;
    state.mRememberedTexture = texture;
}

void cDrawRender::SetRememberedSamplerJob(int32_t job) { GetDrawShaderState().mRememberedJob = job; }

void cDrawRender::RestoreRememberedSampler() {}
void cDrawRender::ClearRememberedSampler() {}
