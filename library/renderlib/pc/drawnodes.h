// The draw side's node execution: the render object's resources as the command executor sees them,
// and what the draw thread keeps while it runs a frame's sorted nodes (the executor over the draw
// side's one state cache, the flags of the previous node, the read position in the node array).
#pragma once

#include <cstdint>
#include <memory>

#include "library/renderlib/common/commandbuffer.h"

class cDrawRender;

// Handles resolved through the render object's managers; binds, states and shader passes through the
// draw side's own routines, so that their device-side caches see every call.
class cDrawCommandResources final : public cCommandResources {
public:
    explicit cDrawCommandResources(cDrawRender& render) : mRender(render) {}

    bool GetVertexBuffer(int32_t handle, tBuffer* out) override;
    bool GetIndexBuffer(int32_t handle, tBuffer* out) override;
    graphics::tObject GetTexture(int32_t handle) override;
    graphics::tObject GetVertexDeclaration(int32_t handle) override;
    void SetSamplerTexture(graphics::cDevice& device, uint32_t sampler, int32_t texture) override;
    void SetVertexDeclaration(graphics::cDevice& device, int32_t declaration) override;
    void ApplyTextureState(graphics::cDevice& device, uint32_t sampler, int32_t state) override;
    void ApplyDrawState(graphics::cDevice& device, uint32_t a, uint32_t b) override;
    void ApplyStencilState(graphics::cDevice& device, const uint32_t* words) override;
    bool BindShaderPass(graphics::cDevice& device, uint32_t shader, int32_t pass, int32_t node,
                        int32_t boundSet) override;
    bool IsShaderBound() override;
    int32_t SelectRuntimePass(uint32_t shader, uint32_t runtimePass, const tCommandRuntimeState& state) override;
    int32_t GetNthMarkedPass(uint32_t shader, uint32_t n) override;
    bool IsConstantStackNode(int32_t node) override;
    bool IsDynamicTextureNode(int32_t node) override;
    int32_t GetDynamicTexture(int32_t node, uint32_t samplerNameHash) override;
    int32_t GetMirrorTexture(uint32_t key) override;
    bool GetDynamicVertexBuffer(uint32_t request, int32_t* handle) override;
    graphics::tObject GetQuadIndexBuffer() override;
    int32_t AcquireInstancedDeclaration(uint32_t shader, int32_t pass) override;
    void ReleaseInstancedDeclaration(int32_t declaration) override;
    void GetInstanceLights(uint32_t shader, int32_t pass, int32_t node, float* values) override;

private:
    cDrawRender& mRender;
};

struct tDrawExecution {
    static constexpr uint32_t ALL_FLAGS = 0xFFFFFFFFu;

    // Made for the device on first use, and again when the device changes.
    std::unique_ptr<cDrawCommandResources> mResources;
    std::unique_ptr<cCommandExecutor> mExecutor;
    graphics::cDevice* mExecutorDevice = nullptr;
    // All ones before a frame's first node, so that it resets every state a flag names.
    uint32_t mPreviousNodeFlags = ALL_FLAGS;
    // The next node of the sorted draw-side array; it advances across viewports and render targets.
    int32_t mNextNode = 0;

    void BeginFrame() {
        mPreviousNodeFlags = ALL_FLAGS;
        mNextNode = 0;
    }
};
