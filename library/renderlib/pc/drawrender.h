// What the draw side keeps of its shader binds and of the remembered sampler: the last pass bound and
// the frame it was bound in, the unknown shaders already reported, the force-variant flag and the
// sampler scene code asked to keep bound. Draw thread, except where a field says otherwise.
#pragma once

#include <cstdint>

#include "library/renderlib/common/renderdebugvariables.h"

struct tCommandRuntimeState;

// The shader context a runtime pass is looked for with, and whether only its kind must match.
struct tRuntimePassCode {
    uint32_t mCode = 0;
    bool mExactKind = false;
};
// What SET_SHADER_RUNTIME_PASS asks the pass selection for: the node's context kind, light count and
// variant flags turned into a pass code, with the force-variant flag of the render object and the
// full-cascades debug switch.
tRuntimePassCode MakeRuntimePassCode(const tCommandRuntimeState& state, uint32_t runtimePass, bool forceVariant,
                                     bool forceFullCascades);

struct tDrawShaderState {
    static constexpr int32_t MAX_REPORTED_UNKNOWN_SHADERS = 64;

    // The last bind that reached the device; a device reset or unbind makes the devices' shaders
    // differ from these, which the bind compares as well.
    bool mBound = false;
    int32_t mFrame = -1;
    uint32_t mShader = 0;
    int32_t mPass = -1;
    int32_t mNode = -1;
    int32_t mBoundSet = -1;
    uint32_t mVertexShader = 0;  // the device objects it set
    uint32_t mPixelShader = 0;

    // Each unknown shader id logs the definition list once.
    uint32_t mReportedUnknown[MAX_REPORTED_UNKNOWN_SHADERS] = {};
    int32_t mReportedUnknownCount = 0;

    // Written by the main thread (the cinematic player), read by the draw thread.
    cRelaxedAtomic<bool> mForceVariant{false};

    // Written by scene code on the main thread, read by the draw thread.
    cRelaxedAtomic<int32_t> mRememberedSampler{-1};
    cRelaxedAtomic<int32_t> mRememberedTexture{-1};
    cRelaxedAtomic<int32_t> mRememberedJob{-1};  // a job manager handle, -1 none; the draw thread takes it

    void Reset() {
        mBound = false;
        mFrame = -1;
        mShader = 0;
        mPass = mNode = mBoundSet = -1;
        mVertexShader = mPixelShader = 0;
        mReportedUnknownCount = 0;
        mForceVariant = false;
        mRememberedSampler = -1;
        mRememberedTexture = -1;
        mRememberedJob = -1;
    }
};
