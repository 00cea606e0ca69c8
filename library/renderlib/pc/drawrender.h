// What the draw side keeps of its shader binds and of the remembered sampler: the last pass bound and
// the frame it was bound in, the unknown shaders already reported, the force-variant flag and the
// sampler scene code asked to keep bound. Draw thread, except where a field says otherwise.
#pragma once

#include <cstdint>

#include "library/renderlib/common/renderdebugvariables.h"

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

    // Each unknown shader id logs the definition list once.
    uint32_t mReportedUnknown[MAX_REPORTED_UNKNOWN_SHADERS] = {};
    int32_t mReportedUnknownCount = 0;

    // Written by the main thread (the cinematic player), read by the draw thread.
    cRelaxedAtomic<bool> mForceVariant{false};

    // Written by scene code while the draw thread is idle.
    int32_t mRememberedSampler = -1;
    int32_t mRememberedTexture = -1;
    int32_t mRememberedJob = -1;  // a job manager handle, -1 none

    void Reset() {
        mBound = false;
        mFrame = -1;
        mShader = 0;
        mPass = mNode = mBoundSet = -1;
        mReportedUnknownCount = 0;
        mForceVariant = false;
        mRememberedSampler = mRememberedTexture = mRememberedJob = -1;
    }
};
