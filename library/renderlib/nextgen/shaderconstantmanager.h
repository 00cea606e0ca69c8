// The draw side's shader constant upload: whenever a shader is applied, every constant its compiled
// definitions declare is resolved against the constant name registry at the active stack node and
// written to the device's registers, together with the constants of the draw's bound constant set.
#pragma once

#include <cstdint>

#include "platform/graphics/graphics.h"

class cShaderConstantNameRegistry;
class cShaderConstantSet;
class cHWBoundShaderConstantSet;
struct tShaderConstantDescriptor;

class cShaderConstantManager {
public:
    // The pixel float registers whose last uploaded value address is remembered.
    static constexpr int32_t NUM_CACHED_REGISTERS = 256;
    // The (shader, constant) pairs whose missing value has been reported; further pairs go unreported.
    static constexpr int32_t MAX_REPORTED_MISSING = 512;
    static constexpr uint32_t NO_STACK_NODE = 0xFFFFFFu;

    explicit cShaderConstantManager(cShaderConstantNameRegistry& registry);
    cShaderConstantManager(const cShaderConstantManager&) = delete;
    cShaderConstantManager& operator=(const cShaderConstantManager&) = delete;

    void SetDevice(graphics::cDevice* device) { mDevice = device; }

    // The node of a SET_SHADER_CONSTANT_STACK_NODE word; 0xFFFFFF is none (-1).
    void SetStackNode(uint32_t argument);
    int32_t GetStackNode() const { return mActiveNode; }

    // The pairs of the viewport being drawn (its sort-node record), or null: they override every stacked
    // set in the pixel shaders of that viewport's draws.
    void SetViewportPairs(const cShaderConstantSet* pairs) { mViewportPairs = pairs; }

    // The declared constants of a compiled vertex or pixel definition and the bound set's constants of
    // that stage (set may be null). The shader hash names the shader in the missing-value report.
    void ApplyVertexConstants(const tShaderConstantDescriptor* descriptors, int32_t count,
                              const cHWBoundShaderConstantSet* set, uint32_t shaderHash);
    void ApplyPixelConstants(const tShaderConstantDescriptor* descriptors, int32_t count,
                             const cHWBoundShaderConstantSet* set, uint32_t shaderHash);

    // After the render targets of a frame are drawn: the value stacks emptied, no node, nothing cached,
    // so the first upload of the next frame finds nothing from this one.
    void ResetFrame();
    // The address last uploaded to a pixel float register (0 when none or outside the cache).
    uintptr_t GetCachedRegister(int32_t reg) const;

private:
    enum class eStage : uint8_t { Vertex, Pixel };
    void Apply(eStage stage, const tShaderConstantDescriptor* descriptors, int32_t count,
               const cHWBoundShaderConstantSet* set, uint32_t shaderHash);
    void Activate();
    void ReportMissing(uint32_t shaderHash, uint32_t nameHash);
    // The device write of one value; false when the registers fall outside the stage's file.
    void Upload(eStage stage, uint32_t registerType, uint32_t first, uint32_t registers, const void* values);
    // The cache test of pixel floats: true when any of the registers last received another address.
    bool UpdateCache(uint32_t first, uint32_t registers, const void* values);

    cShaderConstantNameRegistry& mRegistry;
    graphics::cDevice* mDevice = nullptr;
    int32_t mActiveNode = -1;
    const cShaderConstantSet* mViewportPairs = nullptr;
    uintptr_t mRegisterCache[NUM_CACHED_REGISTERS] = {};
    struct tReported {
        uint32_t mShaderHash;
        uint32_t mNameHash;
    };
    tReported mReported[MAX_REPORTED_MISSING] = {};
    int32_t mReportedCount = 0;
};
