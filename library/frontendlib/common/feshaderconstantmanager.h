// The two shader constants front-end drawing sets around a draw: the material colour ("gMatColour") and
// the texture-coordinate scale ("gUVScale"), each pushed as a set of its own at the front end's place on
// the shader constant set stack and popped after the draw. Also the three front-end materials.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cFEShaderConstantManager {
public:
    enum eMaterial : int32_t { MATERIAL_BITMAP = 0, MATERIAL_TEXT = 1, MATERIAL_METER = 2, NUM_MATERIALS = 3 };
    // The most sets open at once: a set is popped before the next draw's sets are pushed.
    static constexpr int32_t MAX_OPEN = 8;

    static cFEShaderConstantManager& Instance();

    // Looks the materials up by name in the renderer's shader library (0 while it has none).
    void Start();
    uint32_t GetMaterial(int32_t material) const;

    // Push one set holding the constant; false (nothing to pop) without a renderer, a registry index
    // for the constant or room on the stack.
    bool SetMaterialColour(const COORD4& colour);
    bool SetUVScale(float u, float v);
    // Takes the last pushed set off the stack again.
    void PopConstants();
    int32_t GetOpenCount() const { return mOpen; }

private:
    bool Push(uint32_t nameHash, int32_t* index, const COORD4& value, int32_t line);

    uint32_t mMaterials[NUM_MATERIALS] = {};
    const class cShaderConstantNameRegistry* mRegistry = nullptr;
    int32_t mColourIndex = -1;
    int32_t mUVScaleIndex = -1;
    int32_t mSets[MAX_OPEN] = {};
    int32_t mOpen = 0;
};
