// The render library's own shader constant sets: texture-coordinate offsets, transparency, mirrored
// texture coordinates and final gamma, each built on the current submit stack and pushed under its set
// id; the game pops them through the render object's matching pop operations.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cShaderConstantNameRegistry;
class cShaderConstantSetStack;

class cRenderLibShaderConstantManager {
public:
    static constexpr int32_t NUM_UV_OFFSET_PAIRS = 6;

    explicit cRenderLibShaderConstantManager(cShaderConstantNameRegistry& registry);
    cRenderLibShaderConstantManager(const cRenderLibShaderConstantManager&) = delete;
    cRenderLibShaderConstantManager& operator=(const cRenderLibShaderConstantManager&) = delete;

    // "gUVOffset01", "gUVOffset23", "gUVOffset45" from six (u, v) pairs (twelve floats; null for all
    // zero), pushed under SCSID_UV_OFFSETS and queued for release at once, so the pop needs none. The
    // handle queued, -1 without a submit stack.
    int32_t SetUVOffsets(const float* pairs);
    // "gTransparencyParameters" under SCSID_TRANSPARENCY; the new stack depth (0 without a stack).
    int32_t PushTransparencyParameters(const COORD4& parameters);
    // "gUVOffset01" = (a, b) and "gMirrorTexCoordMatrix" = the matrix's four rows, under SCSID_DEBUG_RECT.
    void PushMirrorTexCoords(const float a[2], const float b[2], const MATRIX44& matrix);
    // "gFinalGammaParameters" = (gamma, 0, 0, 0) under SCSID_FINAL_GAMMA; the new stack depth.
    int32_t PushFinalGamma(float gamma);

private:
    enum eName : int32_t {
        UV_OFFSET_01,
        UV_OFFSET_23,
        UV_OFFSET_45,
        TRANSPARENCY_PARAMETERS,
        MIRROR_TEX_COORD_MATRIX,
        FINAL_GAMMA_PARAMETERS,
        NUM_NAMES
    };
    struct tName {
        uint32_t mHash = 0;
        int32_t mIndex = -1;
    };
    // The name's hash and registry index, registered on first use. Kept per manager rather than in
    // statics: an index names a record of this registry only, and a render object made again has another.
    const tName& Name(eName name);
    bool AddConstant(cShaderConstantSetStack& stack, eName name, int32_t count, const COORD4* values);
    // The set under construction ended and pushed; the new depth.
    int32_t EndAndPush(cShaderConstantSetStack& stack, int32_t id);

    cShaderConstantNameRegistry& mRegistry;
    tName mNames[NUM_NAMES];
    bool mRegistered[NUM_NAMES] = {};
};
